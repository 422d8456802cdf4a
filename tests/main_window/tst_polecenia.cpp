// The commands of the menus and the tool bar as the user reaches them: the
// edit commands on a focused field, the commands forwarded to the active
// window, the sum row, the register menu that follows the window's caption,
// the start window, the help menu and the about box, and the table that
// gives every command a handler.

#include "core/baza.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "fixtures/testenv.h"
#include "../forms_common/karTEST.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/frmAbout.h"
#include "main_window/mdiMenu.h"
#include "main_window/polecenia_menu.h"
#include "platform/mail/mail.h"
#include "platform/shell/shell.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>

using namespace forms_common;
using main_window::mdiMenu;

namespace {

// Shared log of the calls that reach a ListWindow, written as object name, dot, member, such as
// "karLista.KarSumuj(1)". It lives at file scope, so it outlasts a single test: cleanup() empties
// it, and a test with several parts clears it before each new part.
QStringList g_calls;

// A list window answering the forwarded members.
class ListWindow : public QWidget, public WndRecordCommands, public WndKarSumuj, public WndKarSaveParam {
public:
    // The parent and flags let one class stand in for two kinds of window: with no parent it is
    // handed to child() and becomes an MDI child, and with the main window and Qt::Tool it is a
    // picker floating above the main window.
    explicit ListWindow(const QString &name, const QString &caption, QWidget *parent = nullptr,
                        Qt::WindowFlags f = {})
        : QWidget(parent, f)
    {
        // The name must be set here, before child() runs, because child() passes objectName() to
        // FormOpen. It is also the prefix of each entry in g_calls.
        setObjectName(name);
        setWindowTitle(caption);
        // The sum row as a list window has it: the grid "gridSuma" in a frame
        // shown while the row is on.
        m_suma = new QWidget(this);
        (new QWidget(m_suma))->setObjectName(QStringLiteral("gridSuma"));
        // Qt shows child widgets together with their parent unless they were hidden explicitly, so
        // without this the sum row would already be on when the window opens.
        m_suma->hide();
    }
    void cmdNowy_Click() override { g_calls << objectName() + QStringLiteral(".Nowy"); }
    void cmdPopraw_Click() override { g_calls << objectName() + QStringLiteral(".Popraw"); }
    void cmdUsun_Click() override { g_calls << objectName() + QStringLiteral(".Usun"); }
    void KarSumuj(bool s) override
    {
        // The frame's visibility is the only record of whether the row is on, so it has to change
        // along with the log entry.
        m_suma->setVisible(s);
        g_calls << objectName() + QStringLiteral(".KarSumuj(%1)").arg(s);
    }
    // The argument is text and is logged as it comes: "1" after the answer Tak and "0" after Nie,
    // as saveWindowSettings expects.
    void KarSaveParam(const QString &o) override { g_calls << objectName() + QStringLiteral(".KarSaveParam(") + o + ')'; }

private:
    QWidget *m_suma;
};

// A child window with a field and none of the members.
class FieldWindow : public QWidget {
public:
    explicit FieldWindow(const QString &name, const QString &caption)
    {
        setObjectName(name);
        setWindowTitle(caption);
        auto *lay = new QVBoxLayout(this);
        field = new QLineEdit(this);
        lay->addWidget(field);
        lay->addWidget(new QLineEdit(this));
    }
    // Owned by the window through its Qt parent, so the pointer is good only while the window
    // lives.
    QLineEdit *field;
};

// Finds a tool bar action by its exact tool tip and returns the first match, or null when no
// button has that tip. The separators are searched too.
QAction *button(mdiMenu &mdi, const QString &tip)
{
    for (QAction *b : mdi.toolButtons())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

// Every command item of a menu and its submenus.
void collect(QMenu *menu, QList<QAction *> &items)
{
    // Walks depth first and appends to items without clearing it, so the caller can gather several
    // menus into one list. The menu must not be null, which means each entry of the menu bar has
    // to carry a menu.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // An action that opens a submenu is not counted itself; only the entries below it are
        // commands.
        if (a->menu())
            collect(a->menu(), items);
        else
            items << a;
    }
}

// One message as the presenter from init() caught it. The icon and the buttons are not kept, so a
// test that checks those installs a presenter of its own.
struct Shown {
    QString title;
    QString text;
};

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of its data, so
// every row starts with a new environment and no main window. The messages and opened addresses
// are caught by process-wide hooks that write into the members here. Tests call open() themselves,
// which lets them prepare data or settings first.
class TstPolecenia : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyCommandHasAHandler();
    void editCommands_data();
    void editCommands();
    void editMenuOpening_data();
    void editMenuOpening();
    void forwardedCommandsReachTheActiveWindow();
    void sumRowFollowsTheCheckMarks();
    void sumButtonOnAListWindow();
    void saveWindowSettings_data();
    void saveWindowSettings();
    void registerMenuFollowsTheCaption_data();
    void registerMenuFollowsTheCaption();
    void startWindow_data();
    void startWindow();
    void bankButtonsOpenTheBankLists();
    void helpFiles_data();
    void helpFiles();
    void webPage_data();
    void webPage();
    void questionMail();
    void noBrowserNoMailProgram();
    void aboutBox_data();
    void aboutBox();

private:
    // Without a connection the window is shown with no database open; the "no database" row of
    // startWindow needs that.
    mdiMenu *open(bool connect = true);
    template <class W>
    W *child(W *window);

    // Optional, so that it can be built in init() and ended at a chosen point of cleanup(), after
    // the main window has gone.
    std::optional<fixture::Zalogowany> m_zalogowany;   // the level and the context, put back after each test
    std::unique_ptr<TestEnv> m_env;
    // Becomes null when the window is destroyed and stays null if a test ends before open(), so
    // cleanup() can delete it in either case.
    QPointer<mdiMenu> m_mdi;
    QList<Shown> m_shown;
    QList<QUrl> m_opened;
};

void TstPolecenia::init()
{
    // Taken before anything else in the test can change the user level or the context.
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    core::RegPakietKeyCreate();
    m_shown.clear();
    m_opened.clear();
    // Answers Ok to each message at once and records it, so no real box waits for a user. Tests
    // then read m_shown, where an empty list means the user was told nothing.
    core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &title, const QString &text,
                                       core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        m_shown << Shown{title, text};
        return core::MessageBox::Ok;
    });
    // Returning true reports the address as opened, so no browser or file viewer is started. Tests
    // of a failing desktop put in an opener that returns false.
    platform::shell::setOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    // Every file counts as having a program to open it, whatever its name. helpFiles() replaces
    // this to cover the opposite case.
    platform::shell::setAssociationLookup([](const QString &) { return platform::shell::Association::Found; });
    // The clipboard belongs to the whole application, so text left by one row would otherwise be
    // there at the start of the next.
    QGuiApplication::clipboard()->clear();
}

// Runs after a failed test as well, so everything a test may have left is undone here. The order
// matters: hooks first, then the windows, then the connection, and the environment that holds the
// database last.
void TstPolecenia::cleanup()
{
    // Some tests install hooks that capture their own local variables, which no longer exist by
    // now. They are removed before the windows are deleted, so that nothing happening while a
    // window closes can call into them.
    core::KomunikatPresenterSet({});
    platform::shell::setOpener({});
    platform::shell::setAssociationLookup({});
    platform::mail::setComposer({});
    // Deletes the frame and not just the window: for an MDI child that is the QMdiSubWindow around
    // it. The main window is left out because it owns the MDI area these frames sit in, and it is
    // deleted afterwards.
    for (QWidget *w : LoadedForms())
        if (w != m_mdi)
            delete FormFrame(w);
    delete m_mdi;
    m_zalogowany.reset();
    // The connection is closed before m_env is reset, while the database it was opened on still
    // exists.
    core::BaseDisconnect();
    core::FolderPomoc.clear();
    g_calls.clear();
    m_env.reset();
}

mdiMenu *TstPolecenia::open(bool connect)
{
    // A database that does not open stops the whole program through qFatal, since the tests after
    // it would have nothing to work on. An inactive main window only gives a warning, and the
    // checks that depend on focus then report the failure themselves.
    if (connect && !core::BaseConnect(m_env->databasePath(), m_env->password(), false, false))
        qFatal("the test database does not open");
    m_mdi = new mdiMenu;
    m_mdi->show();
    m_mdi->activateWindow();
    if (!QTest::qWaitForWindowActive(m_mdi))
        qWarning("the main window is not active");
    return m_mdi;
}

// Opens a window as a maximised child of the main window (it joins the
// loaded windows there).
template <class W>
W *TstPolecenia::child(W *window)
{
    // FormOpen expects a function that creates the window, so it gets one that hands over the
    // window already built. This is why the caller has to set the object name first and why the
    // typed pointer can be returned unchanged.
    FormOpen(window->objectName(), [window] { return window; });
    return window;
}

// Checks the handler table against the menus in both directions, then the tool bar against the
// table. The lists are compared as sorted lists and not as sets, so a name that occurs twice on
// one side only is a failure too.
void TstPolecenia::everyCommandHasAHandler()
{
    open();
    // The table names exactly the commands of the menus.
    QStringList table = main_window::PoleceniaMenuNazwy();
    QStringList menus = m_mdi->commandNames();
    table.sort();
    menus.sort();
    QCOMPARE(table, menus);

    QList<QAction *> items;
    for (QAction *top : m_mdi->menuBar()->actions())
        collect(top->menu(), items);
    // The context menu of the lists does not hang on the menu bar, so its commands are collected
    // separately into the same list.
    collect(m_mdi->mnuRSlownik(), items);
    // Equal counts mean that no menu item is left over without a command name and no name without
    // an item. The loop then looks up each item by its object name.
    QCOMPARE(items.size(), m_mdi->commandNames().size());
    for (QAction *a : std::as_const(items))
        QVERIFY2(m_mdi->hasCommand(a->objectName()), qPrintable(a->text()));

    // Each captioned tool bar button runs one command of the table.
    QStringList ran;
    // Every handler is replaced by one that only notes its name, so triggering the buttons below
    // opens no windows. The name is captured by value because the loop variable is gone by the
    // time the handler runs.
    for (const QString &name : m_mdi->commandNames())
        m_mdi->setCommand(name, [&ran, name] { ran << name; });
    for (QAction *b : m_mdi->toolButtons()) {
        if (b->isSeparator())
            continue;
        ran.clear();
        // QAction::trigger() does nothing on a disabled action, so a button that is greyed out at
        // this moment would look as if it had no command. Clearing the list first makes its size
        // count this button alone.
        b->setEnabled(true);
        b->trigger();
        QVERIFY2(ran.size() == 1, qPrintable(b->toolTip()));
    }
}

void TstPolecenia::editCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("readOnly");
    // start and length count characters of "Kowalski Jan", which has 12. A start of 9 with length
    // 3 selects "Jan"; 3 with 3 selects "als" and leaves "Kowki Jan" when cut. Length 0 selects
    // nothing and puts the caret at start.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("clipboardBefore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");

    // The field holds "Kowalski Jan".
    QTest::newRow("copy the selection") << "mnuEdycjaKopiuj" << false << false << 0 << 3 << "x"
                                        << "Kowalski Jan" << "Kow";
    QTest::newRow("cut the selection") << "mnuEdycjaWytnij" << false << false << 9 << 3 << "x"
                                       << "Kowalski " << "Jan";
    QTest::newRow("cut in the middle") << "mnuEdycjaWytnij" << false << false << 3 << 3 << "x"
                                       << "Kowki Jan" << "als";
    // Position 8 is right after "Kowalski", so the pasted text brings its own leading space and
    // the one before "Jan" stays: "Kowalski Adam Jan".
    QTest::newRow("paste at the caret") << "mnuEdycjaWklej" << false << false << 8 << 0 << " Adam"
                                        << "Kowalski Adam Jan" << " Adam";
    QTest::newRow("paste over the selection") << "mnuEdycjaWklej" << false << false << 9 << 3 << "Piotr"
                                              << "Kowalski Piotr" << "Piotr";
    // With nothing selected the cut must leave the clipboard alone as well as the field, so "x" is
    // still there. The refused password and read-only rows use their starting clipboard text in
    // the same way.
    QTest::newRow("cut without a selection") << "mnuEdycjaWytnij" << false << false << 4 << 0 << "x"
                                             << "Kowalski Jan" << "x";
    QTest::newRow("password not copied") << "mnuEdycjaKopiuj" << true << false << 0 << 12 << "x"
                                         << "Kowalski Jan" << "x";
    QTest::newRow("password not cut") << "mnuEdycjaWytnij" << true << false << 0 << 12 << "x"
                                      << "Kowalski Jan" << "x";
    QTest::newRow("read-only not cut") << "mnuEdycjaWytnij" << false << true << 0 << 3 << "x"
                                       << "Kowalski Jan" << "x";
    QTest::newRow("read-only not pasted") << "mnuEdycjaWklej" << false << true << 0 << 3 << "Nowak"
                                          << "Kowalski Jan" << "Nowak";
}

void TstPolecenia::editCommands()
{
    QFETCH(QString, command);
    QFETCH(bool, password);
    QFETCH(bool, readOnly);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, clipboardBefore);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);

    open();
    auto *w = child(new FieldWindow(QStringLiteral("dokTest"), QStringLiteral("Test")));
    QLineEdit *field = w->field;
    field->setText(QStringLiteral("Kowalski Jan"));
    field->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    field->setReadOnly(readOnly);
    field->setFocus();
    // The edit commands act on the focused field, and focus may arrive only after some events, so
    // the test waits for it before selecting text and triggering the command.
    QTRY_COMPARE(QApplication::focusWidget(), field);
    if (length > 0)
        field->setSelection(start, length);
    else
        field->setCursorPosition(start);
    QGuiApplication::clipboard()->setText(clipboardBefore);

    m_mdi->menuCommand(command)->trigger();
    QCOMPARE(field->text(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // A refused command, such as a cut from a password field, has to stay silent.
    QVERIFY(m_shown.isEmpty());
}

// Cut needs a selection in a field that is neither read-only nor a password. Copy needs a
// selection and no password, so it stays available in a read-only field. Paste depends on the
// clipboard alone: it is enabled for the read-only field too, where editCommands shows that
// triggering it changes nothing.
void TstPolecenia::editMenuOpening_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("paste");

    QTest::newRow("empty clipboard, nothing selected") << "" << 0 << false << false << false << false << false;
    QTest::newRow("text on the clipboard") << "abc" << 0 << false << false << false << false << true;
    QTest::newRow("three characters selected") << "" << 3 << false << false << true << true << false;
    QTest::newRow("read-only field") << "abc" << 3 << false << true << false << true << true;
    QTest::newRow("password field") << "abc" << 3 << true << false << false << false << true;
}

void TstPolecenia::editMenuOpening()
{
    QFETCH(QString, clipboard);
    QFETCH(int, selected);
    QFETCH(bool, password);
    QFETCH(bool, readOnly);
    QFETCH(bool, cut);
    QFETCH(bool, copy);
    QFETCH(bool, paste);

    open();
    auto *w = child(new FieldWindow(QStringLiteral("dokTest"), QStringLiteral("Test")));
    w->field->setText(QStringLiteral("Kowalski"));
    w->field->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    w->field->setReadOnly(readOnly);
    w->field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w->field);
    w->field->setSelection(0, selected);
    // clear() leaves no text entry on the clipboard, whereas setting an empty string could leave
    // an entry that is merely empty.
    if (clipboard.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(clipboard);

    QMenu *edycja = m_mdi->menu(QStringLiteral("mnuEdycja"));
    // popup() emits aboutToShow and returns at once, unlike exec(), which would block until the
    // menu closed. The states can therefore be read while the menu is open.
    edycja->popup(QPoint(0, 0));
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuEdycjaWytnij"))->isEnabled(), cut);
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuEdycjaKopiuj"))->isEnabled(), copy);
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuEdycjaWklej"))->isEnabled(), paste);
    edycja->hide();
}

void TstPolecenia::forwardedCommandsReachTheActiveWindow()
{
    open();
    auto *lista = child(new ListWindow(QStringLiteral("karLista"), QStringLiteral("Lista")));
    auto *pole = child(new FieldWindow(QStringLiteral("karPole"), QStringLiteral("Pole")));
    QMdiArea *area = m_mdi->mdiArea();

    // The field window was opened last, so the list window has to be made active explicitly before
    // commands are sent to it. FormFrame gives the MDI frame, which is what the area activates.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormFrame(lista)));
    for (const char *c : {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun"})
        m_mdi->menuCommand(QString::fromLatin1(c))->trigger();
    QCOMPARE(g_calls, (QStringList{"karLista.Nowy", "karLista.Popraw", "karLista.Usun"}));

    // A window without the members is passed over, silently.
    g_calls.clear();
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormFrame(pole)));
    // mnuRSZapisz is included here because on a list window it asks a question first. On a window
    // without the member not even the question may appear, which the empty m_shown proves.
    for (const char *c : {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun", "mnuRSZapisz"})
        m_mdi->menuCommand(QString::fromLatin1(c))->trigger();
    QVERIFY(g_calls.isEmpty());
    QVERIFY(m_shown.isEmpty());

    // The context menu of a picker's grid works on the picker, not on the
    // list window behind it.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormFrame(lista)));
    auto *picker = new ListWindow(QStringLiteral("dajLista"), QStringLiteral("Wybór"), m_mdi, Qt::Tool);
    // The picker is a tool window created directly and not through FormOpen, so it has to be
    // entered among the loaded windows by hand. The list window stays the active MDI child behind
    // it, which makes a command sent to the wrong window visible in g_calls.
    FormLoaded(picker);
    auto *view = new QTableView(picker);
    QStandardItemModel model(3, 2);
    view->setModel(&model);
    view->resize(300, 200);
    picker->resize(320, 220);
    picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QMenu *menu = m_mdi->mnuRSlownik();
    bool shown = false;
    QTimer timer;
    timer.setInterval(5);
    // The menu is up only during the GridPopupMenu call below, so the test acts from a timer that
    // fires while that call is running. Every 5 ms it checks for the menu; once visible, it
    // triggers the command and closes the menu, which lets the call return. The flag proves that
    // this happened.
    connect(&timer, &QTimer::timeout, menu, [&] {
        if (!menu->isVisible())
            return;
        timer.stop();
        shown = true;
        m_mdi->menuCommand(QStringLiteral("mnuRSNowy"))->trigger();
        menu->close();
    });
    timer.start();
    QCOMPARE(&MainBridgesGet(), static_cast<MainBridges *>(m_mdi));
    // rowViewportPosition(1) is the top of the second of the three rows, and 2 pixels more lands
    // inside it, so the position given is that of a record and not of the empty area below.
    MainBridgesGet().GridPopupMenu(QStringLiteral("daj"), 2, view->rowViewportPosition(1) + 2, picker, view, false, true);
    QVERIFY(shown);
    QCOMPARE(g_calls, QStringList{"dajLista.Nowy"});
    // The picker goes before the last part, which needs a main window with no other window to
    // receive the command.
    delete picker;

    // No child window at all: nothing happens.
    g_calls.clear();
    // subWindowList() returns a list of its own, so deleting the frames does not disturb the loop.
    for (QMdiSubWindow *s : area->subWindowList())
        delete s;
    m_mdi->activateWindow();
    m_mdi->menuCommand(QStringLiteral("mnuRSUsun"))->trigger();
    QVERIFY(g_calls.isEmpty());
    QVERIFY(m_shown.isEmpty());
}

void TstPolecenia::sumRowFollowsTheCheckMarks()
{
    open();
    auto *lista = child(new ListWindow(QStringLiteral("karLista"), QStringLiteral("Lista")));
    SumujMenuEnable(true, false);
    QAction *menuItem = m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"));
    QAction *contextItem = m_mdi->menuCommand(QStringLiteral("mnuRSSumuj"));
    QAction *sumButton = button(*m_mdi, QStringLiteral("Sumuj"));
    // Reads the three marks in a fixed order: menu bar, context menu, tool bar button.
    const auto checks = [&] {
        return QList<bool>{menuItem->isChecked(), contextItem->isChecked(), sumButton->isChecked()};
    };

    // Each of the three entries is used once in turn, and whichever is used, all three marks must
    // move together. On, off, on gives the logged arguments 1, 0, 1.
    sumButton->trigger();
    QCOMPARE(checks(), (QList<bool>{true, true, true}));
    menuItem->trigger();
    QCOMPARE(checks(), (QList<bool>{false, false, false}));
    contextItem->trigger();
    QCOMPARE(checks(), (QList<bool>{true, true, true}));
    QCOMPARE(g_calls, (QStringList{"karLista.KarSumuj(1)", "karLista.KarSumuj(0)", "karLista.KarSumuj(1)"}));
    // The main window must be left repainting after the row is switched; with updates still
    // disabled it would look frozen.
    QVERIFY(m_mdi->updatesEnabled());

    // A window without a sum row: the marks stay as they were.
    g_calls.clear();
    auto *pole = child(new FieldWindow(QStringLiteral("karPole"), QStringLiteral("Pole")));
    m_mdi->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormFrame(pole)));
    // A checkable action flips its own mark before its handler runs. For the marks to stay ticked
    // here, the mark has to be put back once it turns out that the active window has no sum row.
    menuItem->trigger();
    QCOMPARE(checks(), (QList<bool>{true, true, true}));
    QVERIFY(g_calls.isEmpty());
    Q_UNUSED(lista);
}

// Two clicks on "Sumuj" show and hide the sum row of a real list window,
// and the marks follow; the record commands reach it too.
void TstPolecenia::sumButtonOnAListWindow()
{
    fixture::createFx(m_env->db(), 12);
    open();
    // The cast is sound because the function passed in creates a karTEST and no other window is
    // loaded under this name in a fresh test.
    auto *w = static_cast<fixture::karTEST *>(
        FormOpen(QStringLiteral("karTEST"), []() -> QWidget * { return new fixture::karTEST; }));
    QVERIFY(w);
    // The window becomes active only as events are processed, and the state of the Sumuj button is
    // checked right after this.
    QTRY_VERIFY(w->Aktywne());
    QAction *sumButton = button(*m_mdi, QStringLiteral("Sumuj"));
    QVERIFY(sumButton->isEnabled());
    QVERIFY(!w->SumaWidoczna());

    sumButton->trigger();
    QVERIFY(w->SumaWidoczna());
    QVERIFY(sumButton->isChecked());
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isChecked());
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuRSSumuj"))->isChecked());

    sumButton->trigger();
    QVERIFY(!w->SumaWidoczna());
    QVERIFY(!sumButton->isChecked());
    QVERIFY(!m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isChecked());
    QVERIFY(!m_mdi->menuCommand(QStringLiteral("mnuRSSumuj"))->isChecked());

    // The "&Kartoteka" menu shows the window's state when it drops down.
    w->KarSumuj(true);
    QMenu *kartoteka = m_mdi->menu(QStringLiteral("mnuKartoteka"));
    kartoteka->popup(QPoint(0, 0));
    // The last command left this mark unticked and the row was then switched on by calling the
    // window directly, not through a command. A tick now shows that the mark agrees with the
    // window again.
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isChecked());
    kartoteka->hide();

    // "&Popraw" of the context menu reaches the list window's own command.
    m_mdi->menuCommand(QStringLiteral("mnuRSPopraw"))->trigger();
    // Exactly 1: the command must arrive, and only once.
    QCOMPARE(w->poprawiono, 1);
}

void TstPolecenia::saveWindowSettings_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("Tak") << int(core::MessageBox::Yes) << QStringList{"karLista.KarSaveParam(1)"};
    QTest::newRow("Nie") << int(core::MessageBox::No) << QStringList{"karLista.KarSaveParam(0)"};
    // Cancelling makes no call at all, which differs from Nie, where the window is called with "0"
    // to go back to the standard settings.
    QTest::newRow("Anuluj") << int(core::MessageBox::Cancel) << QStringList{};
}

void TstPolecenia::saveWindowSettings()
{
    QFETCH(int, answer);
    QFETCH(QStringList, calls);
    open();
    child(new ListWindow(QStringLiteral("karLista"), QStringLiteral("Lista")));
    QString asked;
    core::MessageBox::StandardButtons buttons;
    core::MessageBox::Icon icon = core::MessageBox::NoIcon;
    // Takes the place of the presenter from init() because the answer varies by row and the icon
    // and buttons are checked too. It refers to local variables, so it must not outlive this test;
    // cleanup() removes it.
    core::KomunikatPresenterSet([&](core::MessageBox::Icon i, const QString &, const QString &text,
                                    core::MessageBox::StandardButtons b, core::MessageBox::StandardButton) {
        icon = i;
        asked = text;
        buttons = b;
        return core::MessageBox::StandardButton(answer);
    });
    m_mdi->menuCommand(QStringLiteral("mnuRSZapisz"))->trigger();
    QCOMPARE(asked, QStringLiteral("Ustawienia wyglądu okna, takie jak: szerokość pól wyboru, porządek sortowania "
                                   "oraz szerokość kolumn tablicy zostaną zapisane.\r\n"
                                   "[Tak] - zapisanie ustawień użytkownika\r\n"
                                   "[Nie] - przywrócenie ustawień standardowych\r\n"
                                   "[Anuluj] - rezygnacja z zapisu ustawień"));
    QCOMPARE(icon, core::MessageBox::Question);
    QCOMPARE(buttons, core::MessageBox::Yes | core::MessageBox::No | core::MessageBox::Cancel);
    QCOMPARE(g_calls, calls);
}

// The register command is available for the cash, bank and transfer captions, while the
// consistency test is available for cash documents alone. The last row shows that the level counts
// as well: with the same caption, "EDW" loses the register command but keeps the test. An empty
// caption means that no child window is opened.
void TstPolecenia::registerMenuFollowsTheCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<bool>("parametry");
    QTest::addColumn<bool>("test");

    QTest::newRow("cash documents") << "Dokumenty kasowe" << "E+W" << true << true;
    QTest::newRow("bank statements") << "Dokumenty bankowe (wyciągi)" << "E+W" << true << false;
    QTest::newRow("transfers") << "Kartoteka przelewów" << "E+W" << true << false;
    QTest::newRow("settlements") << "Rozrachunki" << "E+W" << false << false;
    QTest::newRow("contractors") << "Kontrahenci" << "E+W" << false << false;
    QTest::newRow("no child window") << "" << "E+W" << false << false;
    QTest::newRow("documents-only user") << "Dokumenty kasowe" << "EDW" << false << true;
}

void TstPolecenia::registerMenuFollowsTheCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, poziom);
    QFETCH(bool, parametry);
    QFETCH(bool, test);

    open();
    // The level is set both in the logged-in context and in the menus, so the two agree before the
    // menu is opened.
    m_zalogowany->poziom(poziom);
    m_mdi->MenuUprawnienia(poziom);
    if (!caption.isEmpty()) {
        child(new FieldWindow(QStringLiteral("karOkno"), caption));
        // A maximised MDI child adds its caption to the main window's title, so "Rozrachunki"
        // gives the program title followed by " - [Rozrachunki]". Waiting for it makes sure the
        // caption the menu depends on is in place.
        QTRY_COMPARE(m_mdi->windowTitle(), core::ProgramTytul() + QStringLiteral(" - [") + caption + ']');
    }
    QMenu *narzedzia = m_mdi->menu(QStringLiteral("mnuParametry"));
    narzedzia->popup(QPoint(0, 0));
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuParRejestr"))->isEnabled(), parametry);
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuParTestSpojnosci"))->isEnabled(), test);
    narzedzia->hide();
}

void TstPolecenia::startWindow_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QVariant>("value");   // invalid: no value stored
    QTest::addColumn<QStringList>("ran");

    QTest::newRow("Kasa") << true << QVariant("Kasa") << QStringList{"mnuKarKasaDok"};
    QTest::newRow("Bank") << true << QVariant("Bank") << QStringList{"mnuKarBankDok"};
    QTest::newRow("Przelewy") << true << QVariant("Przelewy") << QStringList{"mnuKarPrzelewy"};
    QTest::newRow("Kontrahenci") << true << QVariant("Kontrahenci") << QStringList{"mnuSloKontrah"};
    // The stored word has to match exactly: a different case or a trailing blank starts nothing,
    // and no message or fallback window is expected.
    QTest::newRow("lower case") << true << QVariant("kasa") << QStringList{};
    QTest::newRow("trailing blank") << true << QVariant("Kasa ") << QStringList{};
    QTest::newRow("no value") << true << QVariant() << QStringList{};
    // Here a valid word is stored but the database is not open, so the missing connection alone
    // must keep the window from starting.
    QTest::newRow("no database") << false << QVariant("Kasa") << QStringList{};
}

void TstPolecenia::startWindow()
{
    QFETCH(bool, connected);
    QFETCH(QVariant, value);
    QFETCH(QStringList, ran);

    open(connected);
    QStringList run;
    for (const char *c : {"mnuKarKasaDok", "mnuKarBankDok", "mnuKarPrzelewy", "mnuSloKontrah"}) {
        const QString name = QString::fromLatin1(c);
        // Set after open() and before StartOkno(), so the chosen command is only noted and no real
        // list opens.
        m_mdi->setCommand(name, [&run, name] { run << name; });
    }
    if (value.isValid())
        core::RegWrite(core::ProgramKlucz, QStringLiteral("Okno start"), value.toString());
    m_mdi->StartOkno();
    QCOMPARE(run, ran);
    // QVariant(QString()) is a valid value holding an empty string, unlike the invalid QVariant
    // that means nothing is stored. The check therefore proves that the setting now exists.
    if (connected && !value.isValid())   // an absent value is created empty
        QCOMPARE(core::RegValueQuery(core::ProgramKlucz, QStringLiteral("Okno start")), QVariant(QString()));
}

// "Bank" and "Operacje" of the tool bar open the statement list and the bank
// operations list as children of the main window, once each.
void TstPolecenia::bankButtonsOpenTheBankLists()
{
    open();
    for (const auto &[tip, name] : {std::pair{"Wyciągi bankowe", "karBADOK"}, std::pair{"Operacje bankowe", "karBAPOZ"}}) {
        QAction *button = nullptr;
        for (QAction *b : m_mdi->toolButtons())
            if (b->toolTip() == QString::fromUtf8(tip))
                button = b;
        QVERIFY(button);
        // Triggering a disabled action does nothing, so the button is enabled first whatever its
        // current state.
        button->setEnabled(true);
        button->trigger();
        // The second press must bring back the window already loaded; a second copy would raise
        // the count below to 2.
        button->trigger();
        QWidget *w = FormFind(QString::fromLatin1(name));
        QVERIFY2(w, name);
        QVERIFY(FormIsMdiChild(w));
        int n = 0;
        for (QWidget *f : LoadedForms())
            n += f->objectName() == QLatin1String(name);
        QCOMPARE(n, 1);
    }
    QVERIFY(m_shown.isEmpty());
}

// Two failures are told apart. A missing file points the user to the program's folders, even
// though a program to open it exists. A file that is there but has no program to open it gets
// advice on what to install, worded for a PDF reader or a browser depending on the file. The
// remaining rows open the file and show no message.
void TstPolecenia::helpFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");          // written into the help folder ("" none)
    QTest::addColumn<bool>("associated");
    QTest::addColumn<QString>("title");         // of the message ("" none)
    QTest::addColumn<QString>("textEnd");
    QTest::addColumn<QString>("opened");        // file opened ("" none)

    const QString missing = QStringLiteral(" jest dostępny. Sprawdź foldery programu - menu Narzędzia, "
                                           "polecenie Parametry programu.");
    const QString manual = QStringLiteral("Aby otworzyć podręcznik użytkownika, wymagana jest przeglądarka plików "
                                          "PDF: zainstaluj ją z pakietów systemu (na przykład evince lub okular).");
    const QString help = QStringLiteral("Aby otworzyć pomoc, wymagana jest przeglądarka internetowa: zainstaluj ją z "
                                        "pakietów systemu (na przykład firefox-esr lub chromium).");
    QTest::newRow("contents, help folder empty") << "mnuPomocSpis" << "" << true << "Błąd otwarcia pliku"
                                                 << "Pelikor.html" + missing << "";
    QTest::newRow("index, help folder empty") << "mnuPomocIndeks" << "" << true << "Błąd otwarcia pliku"
                                              << "Indeks.html" + missing << "";
    QTest::newRow("manual missing") << "mnuPomocPodrecznik" << "" << true << "Błąd otwarcia pliku"
                                    << "Pelikor.pdf" + missing << "";
    QTest::newRow("manual without a reader") << "mnuPomocPodrecznik" << "Pelikor.pdf" << false
                                             << "Błąd otwarcia pliku [31]" << manual << "";
    QTest::newRow("help without a browser") << "mnuPomocSpis" << "Pelikor.html" << false
                                            << "Błąd otwarcia pliku [31]" << help << "";
    QTest::newRow("manual opens") << "mnuPomocPodrecznik" << "Pelikor.pdf" << true << "" << ""
                                  << "Pelikor.pdf";
    QTest::newRow("contents opens") << "mnuPomocSpis" << "Pelikor.html" << true << "" << "" << "Pelikor.html";
    QTest::newRow("index opens") << "mnuPomocIndeks" << "Indeks.html" << true << "" << "" << "Indeks.html";
}

void TstPolecenia::helpFiles()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(bool, associated);
    QFETCH(QString, title);
    QFETCH(QString, textEnd);
    QFETCH(QString, opened);

    const QString folder = m_env->path(QStringLiteral("Pomoc"));
    // The folder is created even when no file goes into it, so the "missing" rows are about the
    // file and not the folder.
    QVERIFY(QDir().mkpath(folder));
    core::FolderPomoc = folder;
    if (!file.isEmpty()) {
        QFile f(QDir(folder).filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    // Replaces the answer set in init() for this row and captures the flag by value.
    platform::shell::setAssociationLookup([associated](const QString &) {
        return associated ? platform::shell::Association::Found : platform::shell::Association::None;
    });
    open();
    m_mdi->menuCommand(command)->trigger();

    if (title.isEmpty()) {
        QVERIFY(m_shown.isEmpty());
    } else {
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0].title, title);
        QVERIFY2(m_shown[0].text.startsWith(QStringLiteral("Sprawdź czy plik: ") + folder), qPrintable(m_shown[0].text));
        QVERIFY2(m_shown[0].text.endsWith(textEnd), qPrintable(m_shown[0].text));
    }
    if (opened.isEmpty())
        QVERIFY(m_opened.isEmpty());
    else
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(QDir(folder).filePath(opened))});
}

// Only web addresses are opened: a value with no scheme gets the plain http one, and any other
// scheme or a program path is dropped without a message. An absent setting falls back to the
// built-in page, while one stored as empty opens nothing.
void TstPolecenia::webPage_data()
{
    QTest::addColumn<QVariant>("setting");   // invalid: none stored
    QTest::addColumn<QString>("opened");     // "" nothing

    QTest::newRow("default") << QVariant() << "https://www.wolvar.example/pelikor";
    QTest::newRow("https") << QVariant("https://www.firma.pl/pelikor?a=1") << "https://www.firma.pl/pelikor?a=1";
    QTest::newRow("no scheme") << QVariant("www.firma.pl") << "http://www.firma.pl";
    QTest::newRow("file") << QVariant("file:///etc/passwd") << "";
    QTest::newRow("script") << QVariant("javascript:alert(1)") << "";
    QTest::newRow("program path") << QVariant("C:\\Windows\\calc.exe") << "";
    QTest::newRow("ftp") << QVariant("ftp://www.firma.pl") << "";
    QTest::newRow("empty") << QVariant("") << "";
}

void TstPolecenia::webPage()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, opened);
    open();
    if (setting.isValid())
        core::RegWrite(core::ProgramKlucz, QStringLiteral("Strona internetowa"), setting.toString());
    m_mdi->menuCommand(QStringLiteral("mnuPomocInternet"))->trigger();
    if (opened.isEmpty())
        QVERIFY(m_opened.isEmpty());
    else
        QCOMPARE(m_opened, QList<QUrl>{QUrl(opened)});
    QVERIFY(m_shown.isEmpty());
}

void TstPolecenia::questionMail()
{
    open();
    core::AdresPytan = QStringLiteral("pomoc@firma.pl");
    core::BezMapi = QStringLiteral("0");
    QList<platform::mail::Message> sent;
    // Stands in for the mail program: it keeps the message and returns true to report that it was
    // taken, so nothing is sent.
    platform::mail::setComposer([&](const platform::mail::Message &m, platform::mail::Route, const QByteArray &) {
        sent << m;
        return true;
    });
    m_mdi->menuCommand(QStringLiteral("mnuPomocPytanie"))->trigger();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].to, QStringLiteral("pomoc@firma.pl"));
    // The subject carries the program version, so whoever answers can see which one the question
    // is about.
    QVERIFY(sent[0].subject.contains(core::ProgramWersja()));
}

// A desktop without a browser or a mail program: the user is told, not
// left with nothing happening.
void TstPolecenia::noBrowserNoMailProgram()
{
    open();
    platform::shell::setOpener([](const QUrl &) { return false; });
    m_mdi->menuCommand(QStringLiteral("mnuPomocInternet"))->trigger();
    // The desktop's answer is awaited without holding the window.
    QTRY_COMPARE(m_shown.size(), 1);
    // No page is stored in this test, so the message names the built-in address.
    QCOMPARE(m_shown[0].text, QStringLiteral("Nie można otworzyć strony internetowej https://www.wolvar.example/pelikor. "
                                             "Sprawdź, czy w systemie jest zainstalowana przeglądarka internetowa."));
    core::AdresPytan = QStringLiteral("pomoc@firma.pl");
    // Both settings have to end in the same advice when the mail cannot be composed, so the user
    // still learns where to write.
    for (const QString &bezMapi : {QStringLiteral("0"), QStringLiteral("1")}) {
        // Emptied in each pass, so the size of 1 checked below counts this pass's message alone.
        m_shown.clear();
        core::BezMapi = bezMapi;
        platform::mail::setComposer(
            [](const platform::mail::Message &, platform::mail::Route, const QByteArray &) { return false; });
        m_mdi->menuCommand(QStringLiteral("mnuPomocPytanie"))->trigger();
        QCOMPARE(m_shown.size(), 1);
        QVERIFY2(m_shown[0].text.endsWith(QStringLiteral("wyślij pytanie na adres pomoc@firma.pl.")),
                 qPrintable(m_shown[0].text));
    }
    // A busy cursor set during the attempts must be taken off after a failure too, or it would
    // stay over the whole program.
    QVERIFY(!QApplication::overrideCursor());
}

void TstPolecenia::aboutBox_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void TstPolecenia::aboutBox()
{
    QFETCH(int, key);
    open();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Strona internetowa"), QStringLiteral("https://www.firma.pl"));
    bool seen = false;
    // The about box is modal, so trigger() at the end does not return until it closes. The checks
    // are queued beforehand and run inside the box's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<main_window::frmAbout *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // A failed check returns from this lambda early and would leave the box open, with
        // trigger() waiting forever. The guard closes the box on every way out and does nothing if
        // the key has already closed it.
        const auto closer = qScopeGuard([box] { if (box->isVisible()) box->reject(); });
        seen = true;
        QCOMPARE(box->windowTitle(), QStringLiteral("O programie"));
        QCOMPARE(box->parentWidget(), m_mdi.data());
        QCOMPARE(box->labTitle->text(), QStringLiteral("ZNK Pelikor"));
        QCOMPARE(box->Label2->text(), QStringLiteral("program pakietu Zenkor"));
        // The version the build was made with.
        QCOMPARE(box->lblVersion->text(), QStringLiteral("Wersja: " PELIKOR_PROJECT_VERSION));
        QCOMPARE(box->labInternet->toolTip(), QStringLiteral("https://www.firma.pl"));
        // The link opens the page; a browser that fails is told, and leaves
        // the box as it was.
        QTest::mouseClick(box->labInternet, Qt::LeftButton);
        // This click goes to the opener from init(), which reports success, so it leaves one
        // recorded address and no message. The next click goes to one that fails and records
        // nothing.
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://www.firma.pl"))});
        platform::shell::setOpener([](const QUrl &) { return false; });
        QTest::mouseClick(box->labInternet, Qt::LeftButton);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(box->isVisible());
        QTest::keyClick(box, Qt::Key(key));
    });
    m_mdi->menuCommand(QStringLiteral("mnuPomocOprog"))->trigger();
    // A failure inside the lambda ends only the lambda, so this flag is what shows that the box
    // was found and its checks began.
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
    // Exactly one message is expected: the first click succeeded and only the second failed. It
    // may arrive after the box has closed, so it is awaited here.
    QTRY_COMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Nie można otworzyć strony internetowej https://www.firma.pl. "
                                             "Sprawdź, czy w systemie jest zainstalowana przeglądarka internetowa."));
}

// Creates the QApplication the windows need and runs the class. The moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TstPolecenia)
#include "tst_polecenia.moc"
