#pragma once

// "Znajdź w tablicy": finds a text in the rows of a list window or picker,
// in one column or in all, without regard to case, going down from the
// current row, and marks the row it finds. Modeless over the main window;
// it stays open between searches, so "Znajdź" again finds the next row.
//
// The target is fixed when the dialog is made: the first visible loaded
// picker ("daj…"), else the active list window. The dialog holds it through
// a guarded pointer: when the target closes, the dialog closes with it (a
// running search stops first), and a search never reaches a closed window.
// While a search runs, "Anuluj", Escape and every request to close the
// dialog only ask the search to stop.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::controls { class WolCombo; }
namespace forms::grid { class GridFinder; }

namespace forms_common {

class dlgZnajdz : public QDialog {
    Q_OBJECT
public:
    // `owner` is the main window; `target` the window searched (see
    // ZnajdzCel). The dialog joins the window registry as "dlgZnajdz".
    dlgZnajdz(QWidget *target, QWidget *owner);
    ~dlgZnajdz() override;

    QLabel *labSzukaj;
    QLineEdit *txtSzukaj;
    QLabel *labKolumna;
    platform::controls::WolCombo *cmbKolumna;
    QCheckBox *cbUkryj;
    QPushButton *cmdSzukaj;
    QPushButton *cmdAnuluj;

    void cmdSzukaj_Click();
    void cmdAnuluj_Click();

    QWidget *target() const { return m_cel.data(); }
    bool isBusy() const { return m_busy; }
    bool stopRequested() const { return m_stop; }

    // Sounds the beep of a search that found nothing (tests count it).
    static std::function<void()> Beep;
    // Rows a normal-mode search reads before it first lets events run
    // (tests make it small).
    static int PierwszaPorcja;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Znajdz();
    void celZamkniety();
    void zapiszUstawienia();

    QPointer<QWidget> m_cel;
    bool m_busy = false;
    bool m_stop = false;
    bool m_zamknijPoSzukaniu = false;
    bool m_zapisane = false;
    // The previous search ran past the last row while this row was current.
    int m_zaKoncemOd = -2;
    forms::grid::GridFinder *m_finder = nullptr;
};

// The window the find command searches: the first visible loaded window
// whose name begins with "daj", else `activeWindow`.
QWidget *ZnajdzCel(const QList<QWidget *> &loadedWindows, QWidget *activeWindow);

// The find command of the main window ("&Znajdź", "&Znajdź..."): shows the
// loaded find dialog, or makes one for ZnajdzCel and shows it modeless over
// the main window. Returns the dialog.
dlgZnajdz *ZnajdzPolecenie();

} // namespace forms_common
