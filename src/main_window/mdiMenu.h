#pragma once

// The main window: an MDI frame holding the list windows, with the menu bar,
// the hidden grid context menu, the tool bar, the header with the database,
// register and month combos and the progress bar, and the status bar.
//
// Every command (menu item, context-menu item, tool bar button) is an entry
// of one command table keyed by the item's control name ("mnuKarKasaDok");
// setCommand() binds a handler. A command without a handler tells the user it
// comes in a later version. Tool bar buttons run the command of the first
// menu item whose role their tool tip names.

#include "forms_common/windows/mainframe.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QKeySequence;
class QLabel;
class QMenu;
class QMdiArea;
class QProgressBar;
class QTableView;
class QTimer;
class QToolBar;

namespace platform::controls { class WolCombo; }
namespace platform::db { class Database; }

namespace main_window {

// The widest the status panel of the user's name grows (pixels).
inline constexpr int kPanelUzytkownikaNajwiecej = 800;

class mdiMenu : public QMainWindow, public forms_common::MainFrame, public forms_common::MainBridges {
    Q_OBJECT
public:
    explicit mdiMenu(QWidget *parent = nullptr);
    ~mdiMenu() override;

    // MainFrame
    QMainWindow *frameWindow() override { return this; }
    QMdiArea *mdiArea() override { return m_mdi; }
    QAction *menuCommand(const QString &name) override;
    QList<QAction *> toolButtons() override;
    QLabel *statusPanel(int index) override;
    QProgressBar *progressBar() override { return Probar; }
    QWidget *headerControl(const QString &name) override;
    void runCommand(const QString &name) override;
    void OdczytKasaRejestr() override;
    void OdczytBankRejestr() override;
    void OdczytPbkRejestr() override;
    void KasaRejestrChange() override;
    void BankRejestrChange() override;
    void PbkRejestrChange() override;

    // MainBridges
    void GridPopupMenu(const QString &kind, int button, int y, QWidget *window, QTableView *grid, bool sumShown,
                       bool newEnabled) override;
    void SumujRefresh() override;
    void KontrahentWybierz(QWidget *owner) override;
    bool RozrachunekDoBanku(qint32 rejestr, const cash::RozliczanyWiersz &wiersz) override;
    bool RozrachunekDoPrzelewu(qint32 rejestr, const cash::RozliczanyWiersz &wiersz) override;

    // Binds a handler to a command by control name (replacing any earlier one).
    void setCommand(const QString &name, std::function<void()> handler);
    bool hasCommand(const QString &name) const { return m_commands.contains(name); }
    // Every command of the menus, in menu order (separators and submenus excluded).
    QStringList commandNames() const;

    // The grid context menu (never in the menu bar).
    QMenu *mnuRSlownik() const { return m_mnuRSlownik; }
    // A top-level menu or submenu by control name.
    QMenu *menu(const QString &name) const { return m_menus.value(name); }

    // Header combos.
    platform::controls::WolCombo *cmbBaza = nullptr;
    platform::controls::WolCombo *cmbKasaRejestr = nullptr;
    platform::controls::WolCombo *cmbBankRejestr = nullptr;
    platform::controls::WolCombo *cmbPbkRejestr = nullptr;
    platform::controls::WolCombo *cmbOkres = nullptr;
    QProgressBar *Probar = nullptr;
    QToolBar *toolMenu = nullptr;
    QTimer *mdiTimer = nullptr;

    // The register combo shown in the header ("cmbKasaRejestr",
    // "cmbBankRejestr" or "cmbPbkRejestr"): a list window brings its own kind
    // to the front when it becomes active.
    void RejestrComboShow(const QString &name) override;
    // Enables or disables the commands that need an open database.
    void MenuBaseEnable(bool enabled);
    // The settlements command and its tool bar buttons follow the sibling programs.
    void RozrachunkiMenuShow(bool shown);
    // The documents-only rule on the dictionary and register menus.
    void MenuUprawnienia(const QString &poziom);

    // The database the header's register and period combos read.
    void setComboDatabase(platform::db::Database *db);
    platform::db::Database *comboDatabase() const { return m_db; }

    // Program context. Set-up after a database was connected: binds the
    // register and period combos to it, reads the sibling programs, restores
    // the registers and the month from the settings and loads the context.
    void ProgramBaseInit();
    // Narrows the cash, bank and transfer register combos to the user's registers and
    // restores their values from the settings. With keepCurrent (a change of
    // user) a register still offered after the narrowing stays chosen.
    void RejestrComboInit(bool keepCurrent = false);
    // OdczytKasaRejestr, OdczytBankRejestr, then OdczytPbkRejestr.
    void RejestrOdczyt();
    // Month and year from the period combo (0 and 0 when none is chosen).
    void OkresOdczyt();
    // The month switch: OkresOdczyt, then MonthChange to the list windows.
    void OkresChange();

    // The database switch: connects to the database chosen in cmbBaza (with
    // its list entry's password, read-only flag and user), rebuilds the
    // context and tells the windows. Without `force` nothing happens when it
    // is the open database. A database that cannot be opened brings the open
    // one back. Editors holding unsaved input are named first (the switch can
    // be called off); windows that cannot follow another database are closed
    // before it. True when the chosen database is open afterwards.
    bool BaseChangeDo(bool force);
    // The command "&Otwórz...": a database file chosen and checked is added
    // to the header's list and the program switches to it.
    void BaseOtworz();
    // The logged-in user in the status bar and the menus that follow the user.
    void UzytkownikPokaz();
    void ReplikaMenuEnable(bool enabled);

    // The status panel 3 text for a date: "poniedziałek, 14 grudnia 2026".
    static QString StartDateText(const QDate &date);

    // Opens the start window named by the setting "Okno start" ("Kasa",
    // "Bank", "Przelewy", "Kontrahenci"; any other text opens nothing).
    void StartOkno();

    // Runs at unload: the context into the parameter cache, the cache to the
    // settings (when "Zapisz przy wyjsciu" is "1").
    void SaveOnUnload();

signals:
    // The database combo was chosen by the user (the database switch runs).
    void bazaClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Okno;
    // Opens the menu bar's menu whose title has the access letter `key`;
    // false when none has.
    bool menuLitery(const QKeySequence &key);
    // F10: the menu bar takes the keys as after Alt alone (again: gives
    // them back).
    void pasekMenuKlawiatura();
    void oknoGlowneInstall();
    void oknoGlowneRemove();
    void buildMenus();
    void buildToolBar();
    void buildHeader();
    void buildStatusBar();
    void bindDefaultCommands();
    void updateCaption();
    void fillWindowMenu();
    void onToolButton(QAction *button);
    // The focus into the grid of the active list window (none: unchanged).
    void siatkaListyFokus();
    // Loads a register group from a combo; false when none is current.
    void rejestrBroadcast(const QStringList &windows, const QString &dialog, qint32 id);

    QMdiArea *m_mdi = nullptr;
    QMenu *m_mnuRSlownik = nullptr;
    QHash<QString, QAction *> m_actions;        // menu items by control name
    QHash<QString, QMenu *> m_menus;            // menus and submenus by control name
    QStringList m_order;                        // command names in menu order
    QHash<QString, std::function<void()>> m_commands;
    QList<QLabel *> m_panels;                   // status panels 1..7
    QList<QAction *> m_windowListActions;
    QHash<QString, QWidget *> m_headerBoxes;    // pboxBaza, pboxDzial, pboxMiesiac
    bool m_insertMode = false;
    bool m_capsLock = false;
    bool m_numLock = false;
    bool m_unloadSaved = false;
    // A header combo's entry was changed by a key in the closed combo (an
    // arrow, a letter): the focus stays there for the next key.
    bool m_wyborKlawiszem = false;
    platform::db::Database *m_db = nullptr;
    std::unique_ptr<Okno> m_okno;
};

} // namespace main_window
