#pragma once

// What the rest of the program reaches of the main window without including
// it: the MDI area, its commands by control name, the tool bar, the status
// bar, the progress bar, and the register operations of the program context
// that need the header combos. The main window registers itself at creation
// and unregisters when it goes; MdiMenu() is nullptr before and after.

#include <QList>
#include <QString>

class QAction;
class QLabel;
class QMainWindow;
class QMdiArea;
class QProgressBar;
class QWidget;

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

} // namespace forms_common
