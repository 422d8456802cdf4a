#pragma once

// What the rest of the program reaches of the main window without including
// it: the MDI area, its commands by control name, the tool bar, the status
// bar, the progress bar, and the register operations of the program context
// that need the header combos. The main window registers itself at creation
// and unregisters when it goes; MdiMenu() is nullptr before and after.
//
// MainBridges, below, is the other half: the calls a window makes up into the
// main window for what only the main window can do.

#include <QList>
#include <QString>

class QAction;
class QLabel;
class QMainWindow;
class QMdiArea;
class QProgressBar;
class QTableView;
class QWidget;

namespace cash { struct RozliczanyWiersz; }   // the settled row (cash/rozrachunki.h)

namespace forms_common {

class MainFrame {
public:
    virtual ~MainFrame() = default;

    virtual QMainWindow *frameWindow() = 0;
    virtual QMdiArea *mdiArea() = 0;
    // A menu command by its control name ("mnuKarZnajdz", "mnuRSDrukuj"), or
    // the whole top-level menu ("mnuKartoteka"); nullptr when there is none.
    virtual QAction *menuCommand(const QString &name) = 0;
    // The tool bar's buttons in order, separators included; a button is
    // matched by its tool tip.
    virtual QList<QAction *> toolButtons() = 0;
    // Status bar panel 1..7; nullptr outside that range.
    virtual QLabel *statusPanel(int index) = 0;
    virtual QProgressBar *progressBar() = 0;
    // A header control by name: "cmbBaza", "cmbKasaRejestr", "cmbBankRejestr",
    // "cmbPbkRejestr", "cmbOkres".
    virtual QWidget *headerControl(const QString &name) = 0;

    // Brings the register combo of a list window's kind to the front of the
    // header ("cmbKasaRejestr", "cmbBankRejestr", "cmbPbkRejestr").
    virtual void RejestrComboShow(const QString &name) = 0;

    // Runs a menu command as if the user chose it (by control name).
    virtual void runCommand(const QString &name) = 0;

    // Register groups of the program context, loaded from the header combos.
    virtual void OdczytKasaRejestr() = 0;
    virtual void OdczytBankRejestr() = 0;
    virtual void OdczytPbkRejestr() = 0;
    // A register changed: reload its group and tell the windows of its kind.
    virtual void KasaRejestrChange() = 0;
    virtual void BankRejestrChange() = 0;
    virtual void PbkRejestrChange() = 0;
};

// The main window, or nullptr.
MainFrame *MdiMenu();
void MdiMenuSet(MainFrame *frame);
// The main window as a widget (nullptr when there is none).
QWidget *MdiMenuWidget();

// The calls up into the main window: what a window of a lower library needs
// done by code that lies above it (the main window's menus, or a window of a
// library it does not link). Every call of this kind goes through here; a
// lower library keeps no hook of its own for one.
//
// The main window implements the members and installs itself
// (MainBridgesSet) when it is made, beside MdiMenuSet, and uninstalls itself
// when it goes. Each member does nothing by default, and MainBridgesGet()
// gives such a do-nothing one while none is installed, so a caller needs no
// check and a test installs a double of just the calls it watches.
//
// What the core routines need of the main window, below the widgets, is
// core::OknoGlowne (core/rozmowa.h).
class MainBridges {
public:
    virtual ~MainBridges() = default;

    // The grid context menu. A list window calls it from its grid's mouse
    // press with its kind ("kardok", "pozycje", "slownik", "daj", "dajdok"),
    // the mouse button (2 = right), the press's vertical position in the
    // grid's viewport (pixels), itself, its grid, whether its sum row is shown
    // and whether its New command is enabled.
    virtual void GridPopupMenu(const QString &kind, int button, int y, QWidget *window, QTableView *grid,
                               bool sumShown, bool newEnabled);
    // Brings the main window's sum commands ("&Sumuj" and its tool bar
    // button) into line with the active list window's sum row.
    virtual void SumujRefresh();
    // The contractor picker over `owner`, which takes the contractor chosen
    // (WndWpiszSWKON): the print dialog's "Kontrahent" parameter.
    virtual void KontrahentWybierz(QWidget *owner);
    // The settlements window's hand-overs of its current row into register
    // `rejestr` of an editor above the cash windows: a new bank statement
    // line, a new transfer. False when nothing took the row (the window then
    // tells the user).
    virtual bool RozrachunekDoBanku(qint32 rejestr, const cash::RozliczanyWiersz &wiersz);
    virtual bool RozrachunekDoPrzelewu(qint32 rejestr, const cash::RozliczanyWiersz &wiersz);
};

// The installed bridges, or a do-nothing one.
MainBridges &MainBridgesGet();
// Installs `bridges` (nullptr: none) and returns what was installed before
// (nullptr: none).
MainBridges *MainBridgesSet(MainBridges *bridges);

} // namespace forms_common
