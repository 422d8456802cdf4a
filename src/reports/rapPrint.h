#pragma once

// rapPrint: the print dialog, the one window through which everything is
// printed, previewed, exported or sent. The report entry (ReportPrint)
// opens it with a prepared print (ZadanieWydruku); it lists the templates
// of the kind, shows the report parameters on a second tab, and produces
// the chosen template (RepPrint) to the preview, the printer, a file or a
// mail. It is one window at a time, modeless, blocking the main window
// while it is open (window modal), deleted when it closes. While it shows
// it is the active window: the window it blocks, activated by anything
// else (an editor handing the keys back to its list as it closes, a
// window manager), hands the keys on to it. Closing, it gives the keys
// back to the main window and then runs what waited for the printout
// (PoZamknieciu).

#include "platform/report/report.h"
#include "reports/wydruk.h"
#include "forms_common/windows/windowmembers.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QPrinter;

namespace platform::controls { class WolParam; }

namespace reports {

class rapExport;

class rapPrint : public QDialog, public forms_common::WndWpiszSWKON {
    Q_OBJECT
public:
    // The open dialog, or a new one over `owner`, given the print; shown
    // unless noShow.
    static rapPrint *Otworz(QWidget *owner, ZadanieWydruku zadanie, bool noShow);
    static rapPrint *Otwarty();
    // What waits for the printout: `krok` runs once the dialog open now has
    // closed and the main window has the keys again (true: it waits); at
    // once when no dialog shows (false). A save that printed brings its
    // window back this way. Nothing runs for a dialog deleted without
    // closing.
    static bool PoZamknieciu(std::function<void()> krok);

    ~rapPrint() override;

    // The print as the entry prepared it, with the kind listed now.
    ZadanieWydruku &zadanie() { return m_zadanie; }
    // The template chosen in the list; empty when none is.
    QString Szablon() const;
    void setSzablon(const QString &klucz);

    // UstawPrintSzablony: the templates of "Dokument" or "Raport".
    void UstawPrintSzablony(const QString &opcja);
    // RepPrint: produces the template and shows ("Podglad"), prints
    // ("Drukuj") or exports ("Export": the format and file of the export
    // options, EksportOpcjeProgramu) it. False when the
    // report could not be made (its message shown) or the output failed.
    bool RepPrint(const QString &opcja, const QString &szablon, bool &powtorz, bool bezlogo, int liczbaKopii,
                  bool sortuj, int odStrony, int doStrony);
    // WyslijPDF: the selected template as "Dokument.pdf" or "Raport.pdf" in
    // a folder of that mail alone in the mail folder (core::FolderPoczty),
    // attached to a new mail of the desktop's mail program. The file stays
    // when the dialog closes and the program ends, for the mail program may
    // attach it only when the mail is sent; the program's start removes it
    // after a day (core::PocztaUsunStare).
    void WyslijPDF();
    // The picker's hand-over: the contractor into the current parameter row.
    void WpiszSWKON(platform::db::RecordSet &rst) override;

    // The preview's print: the selected template on the printer the
    // platform's print dialog has just set up and made current (a PDF goes
    // to the file chosen there), with its copies, collation and pages.
    bool DrukujUstawiona(int liczbaKopii, bool sortuj, int odStrony, int doStrony);

    // The report of the last RepPrint.
    platform::report::Report *objReport() const { return m_report.get(); }

    // Tests: a printer to print on instead of the program's current one
    // (a PDF printer), and the preview's replacement.
    static std::function<void(QPrinter &)> &DrukarkaTestowa();
    static std::function<void(platform::report::Report &)> &PodgladTestowy();
    // Tests: drives the export dialog instead of showing it.
    static std::function<void(rapExport &)> &OknoEksportuTestowe();

    // The controls.
    QComboBox *cmbPrinter = nullptr;
    QPushButton *cmdUstaw = nullptr;
    QToolButton *cmdUstawMenu = nullptr;
    QTabWidget *tabPrint = nullptr;
    QToolButton *toolDokument = nullptr;
    QToolButton *toolRaport = nullptr;
    QToolButton *toolKartoteka = nullptr;
    QListWidget *lstSzablon = nullptr;
    platform::controls::WolParam *parParam = nullptr;
    QSpinBox *upLiczbaKopi = nullptr;
    QProgressBar *barDruk = nullptr;
    QPushButton *cmdWyslij = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdPodglad = nullptr;
    QPushButton *cmdDrukuj = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QMenu *mnuUstaw = nullptr;
    QAction *mnuUstawIdent = nullptr;

    // The program's current printer and the installed printers
    // (reports/drukarka.h); the printer list offers them and a PDF file.
    static QString &DrukarkaBiezaca();
    static std::function<QStringList()> &DrukarkiZainstalowane();

    // The buttons' handlers (the tests press the buttons).
    void cmdDrukuj_Click();
    void cmdPodglad_Click();
    void cmdExport_Click();
    void ZapamietajUstawienia();
    // "Identyfikatory raportów...": rapIdent over the listed templates.
    void Identyfikatory();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc is "Anuluj": the window closes (and goes), as by its button.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit rapPrint(QWidget *owner);
    void zbuduj();
    // The parts of zbuduj: the printer row, the two tabs, the copies and the buttons.
    void zbudujDrukarke(QVBoxLayout *glowny);
    void zbudujSzablony();
    void zbudujParametry();
    void zbudujPrzyciski(QVBoxLayout *glowny);
    void przygotuj(ZadanieWydruku zadanie);
    void RepPrintSetWindow();
    // Drukuj, "..." and Podgląd: on while a template is chosen.
    void poleceniaPokaz();
    void wypelnijListe();
    // Prints on the current printer (a PDF into its file); `zacznij` runs once
    // the file is chosen, before the pages are laid out.
    bool drukuj(platform::report::Report &r, int kopie, bool sortuj, int od, int doStrony,
                const std::function<void()> &zacznij, QString &koniec);
    void parametrKlik(int row);
    // The dialog has closed: the main window takes the keys, then the
    // steps that waited for it run.
    void zamkniety();
public:
    // The printer list shows the program's current printer (the margins
    // dialog, the printer set-up or the preview's print may have chosen
    // another).
    void drukarkaPokaz();

private:

    ZadanieWydruku m_zadanie;
    std::unique_ptr<platform::report::Report> m_report;
    QString m_drukarkaPrzed;
    bool m_laduje = false;
    bool m_raportowy = false;      // the second template button shown, not the third
    bool m_plikWybrany = false;    // the platform's print dialog chose the PDF's file
    bool m_anulowany = false;      // the user cancelled the PDF's file
    bool m_podglad = false;        // a preview shows m_report
    QPointer<QWidget> m_blokowane;  // the window the dialog blocks (its owner's)
    std::vector<std::function<void()>> m_poZamknieciu;
};

} // namespace reports
