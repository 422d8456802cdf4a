#pragma once

// rapExport: "Zapisz, wyślij raport", the report chosen in the print dialog
// saved to a file in one of fifteen formats and, when asked, attached to a
// new mail of the desktop's mail program. It remembers the format, the
// folder and its two check boxes (settings "Raporty\Eksport"), only after
// an export that succeeded. rapExppar ("Parametry") holds the options of
// the chosen format; without it the format's defaults apply.

#include "reports/eksport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QLineEdit;

namespace platform::controls { class WolClick; class WolCombo; class WolNumber; }
namespace platform::db { class Database; }

namespace reports {

class rapPrint;

// A report's file (`plik`) attached to a new mail of the desktop's mail
// program, to `adresat` (may be empty), with the body of every report mail,
// "Poczta z załącznikiem"; the channel is the program's (the setting
// "Bez MAPI"). When no mail program opens, the user is told where the file
// is, over `okno` while it is open, whenever the desktop says so. Both the
// export's "Wyślij pocztą" and the print dialog's "Wyślij" send this way.
void WyslijZalacznik(QWidget *okno, const QString &adresat, const QString &temat, const QString &plik);

class rapExppar : public QDialog {
    Q_OBJECT
public:
    explicit rapExppar(QWidget *parent);
    // Only the tabs that fit the format, one of them chosen.
    void UstawOkno(int format);
    ParametryEksportu wartosci() const;

    QTabWidget *tabParam = nullptr;
    QRadioButton *obWszystkie = nullptr;
    QRadioButton *obZakres = nullptr;
    QSpinBox *txtOdStrony = nullptr;
    QSpinBox *txtDostrony = nullptr;
    QLineEdit *txtSeparator = nullptr;
    QLineEdit *txtDelimiter = nullptr;
    QCheckBox *cbFormatLiczbe = nullptr;
    QCheckBox *cbFormatDate = nullptr;
    QCheckBox *cbNaglowki = nullptr;
    QCheckBox *cbFunkcje = nullptr;
    QRadioButton *obSzerRaport = nullptr;
    QRadioButton *obSzerStala = nullptr;
    platform::controls::WolNumber *txtSzerKolumn = nullptr;
    QRadioButton *obWierszRaport = nullptr;
    QRadioButton *obWierszTabular = nullptr;
    QCheckBox *cbHLMLStrony = nullptr;
    QCheckBox *cbHTMLNawigator = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAnuluj = nullptr;
};

class rapExport : public QDialog {
    Q_OBJECT
public:
    // `eksportuj` produces and exports the report with the options set
    // (the print dialog's RepPrint "Export" with the no-logo flag); false
    // when it could not (it has said why).
    using Eksportuj = std::function<bool(bool bezLogo)>;
    rapExport(platform::db::Database &db, Eksportuj eksportuj, QWidget *parent);
    ~rapExport() override;

    // The recipient from a contractor ("swkon" and its id): its address,
    // else the first address of its representatives.
    void ExpUstawEmail(const QString &opcja, int id);
    // Shown modal over its owner until "Anuluj" or an export that
    // succeeded: after a failed one (its reason told) it is there again for
    // another try, with its settings as they were.
    int Pokaz();
    // "OK": checks, export, mail, the settings remembered.
    void cmdOK_Click();
    void cmdParametry_Click();
    // The chosen format's number.
    int format() const;
    void ustawFormat(int numer);
    QString bazowaNazwa() const { return m_bazowa; }
    // The parameter dialog, while it is loaded.
    rapExppar *parametry() const { return m_parametry.get(); }

    platform::controls::WolCombo *cmbFormat = nullptr;
    QPushButton *cmdParametry = nullptr;
    platform::controls::WolClick *txtPlik = nullptr;
    QCheckBox *cbBezLogo = nullptr;
    QCheckBox *cbMail = nullptr;
    platform::controls::WolCombo *cmbAdresat = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAnuluj = nullptr;

    // Where an export goes when the dialog remembers no folder and no report
    // folder is set: the user's documents folder (the home folder without
    // one); a mail attachment always goes to the program's mail folder
    // (core::FolderPoczty), which the user alone may read and which only an
    // attachment makes, under a name no earlier file there has.
    static QString FolderDomyslny(bool poczta);

private:
    void formatWybrany();
    void przegladaj();
    // The mail box changed: a file box still in the folder of the other
    // choice moves to the export folder or the mail folder.
    void pocztaZmieniona(bool poczta);

    platform::db::Database &m_db;
    Eksportuj m_eksportuj;
    QString m_bazowa;
    std::unique_ptr<rapExppar> m_parametry;
    QString m_folderEksportu;   // where an export without a mail goes
    bool m_wPetli = false;      // shown by Pokaz()
    bool m_znowu = false;       // the export failed: Pokaz() shows the dialog again
};

} // namespace reports
