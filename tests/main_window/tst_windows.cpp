// The window registry and services, the broadcasts' reach, the list-command
// enabling and the dictionary refresh, driven through a real main window.

#include "core/forms/dlgError.h"
#include "core/baza.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "fixtures/mainbridges.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/frmInput.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wollist.h"
#include "platform/controls/wolparam.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QtTest>

using namespace forms_common;
using main_window::mdiMenu;
using platform::controls::WolCombo;

namespace {

// Every call a window received, in order, across all windows.
QStringList g_calls;

// A window answering every broadcast member.
class FullWindow : public QWidget,
                   public WndBaseChange,
                   public WndRejestrChange,
                   public WndNumRejestr,
                   public WndMonthChange,
                   public WndGridRefresh,
                   public WndKarRefresh {
public:
    // The name is set before FormLoaded registers the window, so it can be found by name from the
    // moment it enters the registry. Tests often create these windows without keeping a pointer;
    // cleanup() reaches them through LoadedForms() and deletes them there.
    explicit FullWindow(const QString &name, QWidget *parent = nullptr, Qt::WindowFlags f = {})
        : QWidget(parent, f)
    {
        setObjectName(name);
        setWindowTitle(name);
        FormLoaded(this);
    }
    // The handlers do no work beyond appending "name.Member" to g_calls, so one comparison with an
    // expected list checks who was called, how often and in what order. A window called karKADOK
    // logs "karKADOK.BaseChange", for example.
    void BaseChange() override { g_calls << objectName() + QStringLiteral(".BaseChange"); }
    void RejestrChange() override { g_calls << objectName() + QStringLiteral(".RejestrChange"); }
    void setNumRejestr(qint32 id) override { g_calls << objectName() + QStringLiteral(".NumRejestr=%1").arg(id); }
    void MonthChange() override { g_calls << objectName() + QStringLiteral(".MonthChange"); }
    void GridRefresh() override { g_calls << objectName() + QStringLiteral(".GridRefresh"); }
    // Of the arguments just the filter flag is logged, as 0 or 1; the four strings are dropped, so
    // a test using this log says nothing about them.
    void KarRefresh(bool useFilter, const QString &, const QString &, const QString &, const QString &) override
    {
        g_calls << objectName() + QStringLiteral(".KarRefresh(%1)").arg(useFilter);
    }
    // Set by a test to make the window refuse to close, as an editor with unsaved input might.
    bool refuseClose = false;

protected:
    // Ignoring the event makes QWidget::close() return false and leaves the window open, which is
    // how a caller closing several windows learns of the refusal.
    void closeEvent(QCloseEvent *e) override
    {
        if (refuseClose)
            e->ignore();
        else
            e->accept();
    }
};

// A window with no members at all.
class BareWindow : public QWidget {
public:
    // Registered like FullWindow but implementing none of the Wnd interfaces, so it shows that a
    // broadcast passes over a window that lacks the member instead of failing on it.
    explicit BareWindow(const QString &name, QWidget *parent = nullptr, Qt::WindowFlags f = {})
        : QWidget(parent, f)
    {
        setObjectName(name);
        FormLoaded(this);
    }
};

} // namespace

class TstWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registryFindsByExactNameAndForgetsDestroyed();
    void formCloseAllKeepsOneAndStopsOnRefusal();
    void formOpenLoadsMaximisedThenBringsToFront();
    void formOpenTidiesFloatingWindows();
    void formOpenPutsOwnedWindowAsideWithoutTheMainWindow();
    void registerBroadcastReachesListedWindowsOnly_data();
    void registerBroadcastReachesListedWindowsOnly();
    void monthBroadcastReachesTaggedWindowsWithMember();
    void karGridRefreshAllAndRozrachunkiRefresh();
    void inputTextResult_data();
    void inputTextResult();
    void createFolderAll();
    void printMenuRule_data();
    void printMenuRule();
    void karMenuEnableSwitchesListCommands();
    void filtrStatusShow();
    void comboRefreshBySlownik();
    void comboPopulate();
    void slownikShowReplacesLoadedWindow();
    void mdiSizeSet();
    void mdiSizeSetKeepsFrameOnScreen();

private:
    // Must outlive the main window, whose combos are given a pointer to this environment's
    // database; cleanup() therefore deletes m_mdi first and resets m_env last.
    std::unique_ptr<TestEnv> m_env;
    QPointer<mdiMenu> m_mdi;
};

// Runs before each test and before each data row. g_calls is global and has to be emptied here, or
// calls logged by the previous test would show up in the next comparison.
void TstWindows::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->isValid());
    core::RegPakietKeyCreate();
    g_calls.clear();
    m_mdi = new mdiMenu;
    m_mdi->setComboDatabase(&m_env->db());
    m_mdi->show();
    // Window states, activation and frame geometry settle after the window is really on the
    // screen, so the tests start from an exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi));
}

// Runs even after a failed check, so presenters are reset here: the one installed by
// inputTextResult() captures locals of that test by reference and must not be called after it
// returns.
void TstWindows::cleanup()
{
    core::KomunikatPresenterSet({});
    InputPresenterSet({});
    // Deleting the frame takes its window along, which for an MDI child is the enclosing
    // subwindow. The main window is left for last because it owns many of the others, and the
    // checks that follow prove the registry is empty for the next test.
    for (QWidget *w : LoadedForms())
        if (w != m_mdi)
            delete FormFrame(w);
    delete m_mdi;
    QVERIFY(LoadedForms().isEmpty());
    QVERIFY(MdiMenu() == nullptr);
    m_env.reset();
}

// Names match by exact case, so "DOKSWKON" does not find dokSWKON. The main window counts as a
// loaded form and comes first, which explains the sizes: 2 with the extra window, 1 after it is
// deleted without any explicit unregistering.
void TstWindows::registryFindsByExactNameAndForgetsDestroyed()
{
    auto *w = new BareWindow(QStringLiteral("dokSWKON"));
    QWidget *found = nullptr;
    QVERIFY(FormIsLoaded(QStringLiteral("dokSWKON"), &found));
    QCOMPARE(found, w);
    QVERIFY(!FormIsLoaded(QStringLiteral("DOKSWKON")));
    QCOMPARE(LoadedForms().first(), static_cast<QWidget *>(m_mdi));
    FormLoaded(w);   // a second registration changes nothing
    QCOMPARE(LoadedForms().size(), 2);
    delete w;
    QVERIFY(!FormIsLoaded(QStringLiteral("dokSWKON")));
    QCOMPARE(LoadedForms().size(), 1);
}

// Closing goes in load order: sloSWGKO closes, dlgBazaZab is skipped by name, dokKADOK refuses,
// and dajSWKON behind it is never asked. The call returns false and what was closed before the
// refusal stays closed, so a caller must not expect the earlier windows back.
void TstWindows::formCloseAllKeepsOneAndStopsOnRefusal()
{
    QPointer<QWidget> a = new BareWindow(QStringLiteral("sloSWGKO"), m_mdi, Qt::Tool);
    QPointer<QWidget> keep = new BareWindow(QStringLiteral("dlgBazaZab"), m_mdi, Qt::Dialog);
    QPointer<FullWindow> refusing = new FullWindow(QStringLiteral("dokKADOK"), m_mdi, Qt::Tool);
    QPointer<QWidget> after = new BareWindow(QStringLiteral("dajSWKON"), m_mdi, Qt::Tool);
    for (QWidget *w : {a.data(), keep.data(), static_cast<QWidget *>(refusing.data()), after.data()})
        w->show();
    refusing->refuseClose = true;

    QVERIFY(!FormCloseAll(QStringLiteral("dlgBazaZab")));
    QVERIFY(!FormIsLoaded(QStringLiteral("sloSWGKO")));
    QVERIFY(FormIsLoaded(QStringLiteral("dokKADOK")));
    QVERIFY2(FormIsLoaded(QStringLiteral("dajSWKON")), "the close-all stops at the refusing window");

    refusing->refuseClose = false;
    QVERIFY(FormCloseAll(QStringLiteral("dlgBazaZab")));
    QStringList names;
    for (QWidget *w : LoadedForms())
        names << w->objectName();
    // The main window survives too, although just dlgBazaZab was named as the one to keep.
    QCOMPARE(names, (QStringList{QStringLiteral("mdiMenu"), QStringLiteral("dlgBazaZab")}));
    // Leaving the registry and being destroyed are checked separately: the names above must be
    // right at once, while the objects may go later through the event loop, hence the retry.
    QTRY_VERIFY(a.isNull() && refusing.isNull() && after.isNull());
    QVERIFY(!keep.isNull());
}

// FormOpen takes a factory and runs it just when no window of that name is loaded. The counter
// traces this: 1 after karKADOK, 2 after karSWKON, and still 2 when karKADOK is asked for again,
// which returns the same pointer and makes it the active subwindow.
void TstWindows::formOpenLoadsMaximisedThenBringsToFront()
{
    int made = 0;
    auto make = [&made](const QString &name) {
        // The inner lambda copies the name, since the parameter of the outer one is gone by the
        // time FormOpen runs the factory; the counter is captured by reference so that both
        // factories add to the same number.
        return [&made, name]() -> QWidget * {
            ++made;
            auto *w = new FullWindow(name);
            w->setWindowTitle(name == QLatin1String("karKADOK") ? QStringLiteral("Dokumenty kasowe")
                                                                 : QStringLiteral("Kontrahenci"));
            return w;
        };
    };
    QWidget *kadok = FormOpen(QStringLiteral("karKADOK"), make(QStringLiteral("karKADOK")));
    QVERIFY(kadok);
    QVERIFY(FormIsMdiChild(kadok));
    // The maximised state belongs to the frame around the window, not to the widget itself. The
    // main window's title then takes in the child's title, which is why the factory replaces the
    // default title set by the constructor.
    QTRY_VERIFY(FormFrame(kadok)->isMaximized());
    QTRY_COMPARE(m_mdi->windowTitle(), QStringLiteral("Pelikor - [Dokumenty kasowe]"));

    QWidget *swkon = FormOpen(QStringLiteral("karSWKON"), make(QStringLiteral("karSWKON")));
    QCOMPARE(m_mdi->mdiArea()->activeSubWindow()->widget(), swkon);
    QCOMPARE(made, 2);

    QCOMPARE(FormOpen(QStringLiteral("karKADOK"), make(QStringLiteral("karKADOK"))), kadok);
    QCOMPARE(made, 2);
    QCOMPARE(m_mdi->mdiArea()->activeSubWindow()->widget(), kadok);
}

// Opening a list treats the floating windows in three ways: the find and parameter dialogs are
// closed, the editor is minimised so that its input is kept, and the frameless tool window is left
// as it is.
void TstWindows::formOpenTidiesFloatingWindows()
{
    QPointer<QWidget> znajdz = new BareWindow(QStringLiteral("dlgZnajdz"), m_mdi, Qt::Dialog);
    QPointer<QWidget> par = new BareWindow(QStringLiteral("dlgParRejKasa"), m_mdi, Qt::Dialog);
    QPointer<QWidget> editor = new BareWindow(QStringLiteral("dokKADOK"), m_mdi, Qt::Tool);
    QPointer<QWidget> borderless = new BareWindow(QStringLiteral("frmPasek"), m_mdi,
                                                  Qt::Tool | Qt::FramelessWindowHint);
    for (QWidget *w : {znajdz.data(), par.data(), editor.data(), borderless.data()})
        w->show();
    FormOpen(QStringLiteral("karBADOK"), [] { return new FullWindow(QStringLiteral("karBADOK")); });
    QVERIFY(!FormIsLoaded(QStringLiteral("dlgZnajdz")));
    QVERIFY(!FormIsLoaded(QStringLiteral("dlgParRejKasa")));
    QVERIFY(editor->windowState() & Qt::WindowMinimized);
    QVERIFY(!(borderless->windowState() & Qt::WindowMinimized));
}

// A window manager minimises an owned window together with its owner: the
// main window must not vanish when a list opens over an open editor. The
// editor is put aside with what was typed in it and comes back normal.
void TstWindows::formOpenPutsOwnedWindowAsideWithoutTheMainWindow()
{
    // Qt::Window with a parent gives a top-level window owned by the main window, the case in
    // which minimising one can drag the other along.
    QPointer<QWidget> editor = new BareWindow(QStringLiteral("dokKADOK"), m_mdi, Qt::Window);
    auto *tytul = new QLineEdit(editor);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QTest::keyClicks(tytul, QStringLiteral("Za fakture FV 12"));

    FormOpen(QStringLiteral("karKARAP"), [] { return new FullWindow(QStringLiteral("karKARAP")); });
    QVERIFY(m_mdi->isVisible());
    QVERIFY(!(m_mdi->windowState() & Qt::WindowMinimized));
    // Both checks matter: the editor is hidden, yet its state carries the minimised flag. Hidden
    // alone would not tell it from a closed window, and minimised alone would not show that it has
    // left the screen.
    QVERIFY(!editor->isVisible());
    QVERIFY(editor->windowState() & Qt::WindowMinimized);

    // A second list leaves the editor as it is.
    FormOpen(QStringLiteral("karKADOK"), [] { return new FullWindow(QStringLiteral("karKADOK")); });
    QVERIFY(!editor->isVisible());

    // A plain show() has to be enough to bring the editor back: the minimised flag must be gone,
    // the typed text intact and the main window untouched.
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QVERIFY(!(editor->windowState() & Qt::WindowMinimized));
    QCOMPARE(tytul->text(), QStringLiteral("Za fakture FV 12"));
    QVERIFY(!(m_mdi->windowState() & Qt::WindowMinimized));
}

// The expected lists fix the order as well as the receivers. A parameter dialog gets its register
// number first and RejestrChange second, so that it can react to the new register in the second
// call. The number is 0 because nothing in the test selects a register.
void TstWindows::registerBroadcastReachesListedWindowsOnly_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("kasa") << "cmbKasaRejestr"
                          << QStringList{"karKADOK.RejestrChange", "dlgParRejKasa.NumRejestr=0",
                                         "dlgParRejKasa.RejestrChange", "karKARAP.RejestrChange"};
    QTest::newRow("bank") << "cmbBankRejestr" << QStringList{"dokBAPOZ.RejestrChange", "dlgParRejBank.NumRejestr=0",
                                                            "dlgParRejBank.RejestrChange"};
    QTest::newRow("przelewy") << "cmbPbkRejestr" << QStringList{"karBAPBK.RejestrChange", "dokBAPBK.RejestrChange"};
}

void TstWindows::registerBroadcastReachesListedWindowsOnly()
{
    QFETCH(QString, combo);
    QFETCH(QStringList, expected);
    // All nine windows could answer, so silence proves they were not addressed: karkadok differs
    // from a listed name just by case, karSWKON is not listed, and the windows of the other two
    // registers must stay quiet as well.
    for (const char *n : {"karKADOK", "dlgParRejKasa", "karKARAP", "dokBAPOZ", "dlgParRejBank", "karBAPBK",
                          "dokBAPBK", "karkadok", "karSWKON"})
        new FullWindow(QString::fromLatin1(n));
    new BareWindow(QStringLiteral("dokKADOK"));   // listed, but without the member: passed over
    if (combo == QLatin1String("cmbKasaRejestr"))
        m_mdi->KasaRejestrChange();
    else if (combo == QLatin1String("cmbBankRejestr"))
        m_mdi->BankRejestrChange();
    else
        m_mdi->PbkRejestrChange();
    QCOMPARE(g_calls, expected);
}

// A window needs both the "kartoteka" tag and the MonthChange member. karKADOK and karBAPBK have
// both and are called in load order; karSWKON has just the tag and karBADOK just the member, so
// neither appears in the log.
void TstWindows::monthBroadcastReachesTaggedWindowsWithMember()
{
    auto *kadok = new FullWindow(QStringLiteral("karKADOK"));
    FormTagSet(kadok, QStringLiteral("kartoteka"));
    auto *swkon = new BareWindow(QStringLiteral("karSWKON"));   // tagged, no member
    FormTagSet(swkon, QStringLiteral("kartoteka"));
    auto *untagged = new FullWindow(QStringLiteral("karBADOK"));
    Q_UNUSED(untagged);
    auto *bapbk = new FullWindow(QStringLiteral("karBAPBK"));
    FormTagSet(bapbk, QStringLiteral("kartoteka"));
    m_mdi->OkresChange();
    QCOMPARE(g_calls, (QStringList{"karKADOK.MonthChange", "karBAPBK.MonthChange"}));
    // No period is chosen in this test, so month and year both end at 0. The casts are needed
    // because QCOMPARE wants the same type on both sides.
    QCOMPARE(core::OkresMiesiac, qint16(0));
    QCOMPARE(core::OkresRok, qint16(0));
}

// Four windows implement GridRefresh, but just the kar and daj ones are called; the dok editor and
// the slo dictionary are left alone. karBADOK has a fitting name without the member and is passed
// over.
void TstWindows::karGridRefreshAllAndRozrachunkiRefresh()
{
    for (const char *n : {"karKADOK", "dajSWKON", "dokKADOK", "sloSWGKO"})
        new FullWindow(QString::fromLatin1(n));
    new BareWindow(QStringLiteral("karBADOK"));
    KarGridRefreshAll();
    QCOMPARE(g_calls, (QStringList{"karKADOK.GridRefresh", "dajSWKON.GridRefresh"}));
    g_calls.clear();
    // The settlements refresh addresses karKAROZ, so with that window not loaded it does nothing.
    // Once loaded, the bank variant calls KarRefresh with the filter flag off, logged as 0.
    RozrachunkiRefresh();
    QVERIFY(g_calls.isEmpty());
    new FullWindow(QStringLiteral("karKAROZ"));
    RozrachunkiRefreshBank();
    QCOMPARE(g_calls, (QStringList{"karKAROZ.KarRefresh(0)"}));
}

// Enter and the OK button must be equivalent, both handing back the typed text; Escape, the cancel
// button and the close box share one expectation of their own.
void TstWindows::inputTextResult_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    QTest::newRow("enter") << "enter" << "Nowa nazwa";
    QTest::newRow("ok button") << "ok" << "Nowa nazwa";
    QTest::newRow("escape") << "escape" << "";
    QTest::newRow("anuluj") << "anuluj" << "";
    QTest::newRow("close box") << "close" << "";
}

void TstWindows::inputTextResult()
{
    QFETCH(QString, how);
    QFETCH(QString, expected);
    QString shownCaption, shownPrompt, shownDefault;
    // The presenter runs inside InputText, in place of a user: it notes what the box shows, types,
    // and dismisses it in the way under test. InputText returns after that, so the noted strings
    // are compared at the end, outside the lambda.
    InputPresenterSet([&](frmInput &box) {
        shownCaption = box.windowTitle();
        shownPrompt = box.labOpis->text();
        shownDefault = box.txtInput->text();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.txtInput->setFocus();
        // Selecting the default first makes the typing replace it; otherwise "Nowa nazwa" would be
        // inserted into "Stara" and the accepted rows would not match.
        box.txtInput->selectAll();
        QTest::keyClicks(box.txtInput, QStringLiteral("Nowa nazwa"));
        if (how == QLatin1String("enter"))
            QTest::keyClick(box.txtInput, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box.txtInput, Qt::Key_Escape);
        else if (how == QLatin1String("ok"))
            QTest::mouseClick(box.cmdOk, Qt::LeftButton);
        else if (how == QLatin1String("anuluj"))
            QTest::mouseClick(box.cmdAnuluj, Qt::LeftButton);
        else
            box.close();
        QVERIFY(!box.isVisible());
    });
    QCOMPARE(InputText(QStringLiteral("Podaj nazwę:"), QStringLiteral("Nazwa"), QStringLiteral("Stara"), 1500, 1500),
             expected);
    QCOMPARE(shownCaption, QStringLiteral("Nazwa"));
    QCOMPARE(shownPrompt, QStringLiteral("Podaj nazwę:"));
    QCOMPARE(shownDefault, QStringLiteral("Stara"));
}

// Three missing levels are made in one call, and a folder that already exists counts as success,
// so callers need not check beforehand.
void TstWindows::createFolderAll()
{
    const QString base = m_env->path(QStringLiteral("eksport"));
    QVERIFY(QDir().mkpath(base));
    const QString deep = base + QStringLiteral("/a/b/c");
    QVERIFY(CreateFolderAll(deep));
    QVERIFY(QFileInfo(deep).isDir());
    QVERIFY(CreateFolderAll(base));
    // A file in the way: the folder cannot be made, and that is reported.
    QFile blocker(base + QStringLiteral("/plik"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The failure is reported in an error dialog, which this presenter closes straight away so
    // that the test does not wait for a user. It is taken out again below because cleanup() does
    // not reset this presenter.
    core::ErrorPresenterSet([](core::dlgError &dlg) { dlg.close(); });
    QVERIFY(!CreateFolderAll(base + QStringLiteral("/plik/x")));
    core::ErrorPresenterSet({});
}

// The print commands by the level, whether a list window is active and
// the database: a read-only database takes them from every level but
// "P+W", which keeps them with no list window while a database is open.
void TstWindows::printMenuRule_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<bool>("given");
    QTest::addColumn<int>("baza");   // 0 none open, 1 writable, 2 read-only
    QTest::addColumn<bool>("expected");
    QTest::newRow("E+W, list active") << "E+W" << true << 1 << true;
    QTest::newRow("E+W, no list") << "E+W" << false << 1 << false;
    QTest::newRow("P never") << "P" << true << 1 << false;
    QTest::newRow("P+W, no list") << "P+W" << false << 1 << true;
    QTest::newRow("P+W, list active") << "P+W" << true << 1 << true;
    QTest::newRow("EDW, list active") << "EDW" << true << 1 << true;
    QTest::newRow("E+W, read-only database") << "E+W" << true << 2 << false;
    QTest::newRow("EDW, read-only database") << "EDW" << true << 2 << false;
    QTest::newRow("P+W, read-only database, no list") << "P+W" << false << 2 << true;
    QTest::newRow("P read-only database") << "P" << true << 2 << false;
    QTest::newRow("P+W, no database") << "P+W" << false << 0 << false;
    QTest::newRow("E+W, no database") << "E+W" << true << 0 << false;
}

void TstWindows::printMenuRule()
{
    QFETCH(QString, poziom);
    QFETCH(bool, given);
    QFETCH(int, baza);
    QFETCH(bool, expected);
    fixture::Zalogowany zalogowany(QStringLiteral("JK"), poziom);
    // The guard runs on every way out, including an early return from a failed QVERIFY. Being
    // declared after zalogowany it also runs before it, so the database is disconnected while the
    // test user is still in place.
    auto rozlacz = qScopeGuard([] {
        core::BaseDisconnect();
        core::BazaLista.clear();
    });
    if (baza > 0) {
        QVERIFY(core::BaseConnect(m_env->databasePath(), m_env->password(), baza == 2, false));
        core::BazaLista = {{QStringLiteral("Firma"), m_env->databasePath(), m_env->password(), baza == 2,
                            QStringLiteral("JK")}};
        // The database is already connected above, so the entry is added and selected with click
        // handling blocked, leaving the combo to match the connection.
        m_mdi->cmbBaza->setBlockClick(true);
        m_mdi->cmbBaza->addEntry(QStringLiteral("Firma"), m_env->databasePath());
        m_mdi->cmbBaza->setListIndex(0);
        m_mdi->cmbBaza->setBlockClick(false);
    }
    // Calling with the opposite value first makes sure the final state comes from the second call
    // and was not simply left over. For "P+W" with a writable database both calls must lead to
    // enabled commands.
    PrintMenuEnable(!given);
    PrintMenuEnable(given);
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuBazaDrukuj"))->isEnabled(), expected);
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuRSDrukuj"))->isEnabled(), expected);
    for (QAction *b : m_mdi->toolButtons())
        if (b->toolTip() == QLatin1String("Drukuj..."))
            QCOMPARE(b->isEnabled(), expected);
}

void TstWindows::karMenuEnableSwitchesListCommands()
{
    const QStringList listCommands{"mnuKarZnajdz", "mnuEdycjaZaznaczWiersze", "mnuEdycjaKopiujWiersze",
                                   "mnuKarFiltr", "mnuRSFiltr", "mnuKarSumuj", "mnuRSSumuj"};
    auto sumuj = [this] {
        for (QAction *b : m_mdi->toolButtons())
            if (b->toolTip() == QLatin1String("Sumuj"))
                return b;
        // The cast gives both return statements the same type, which a lambda with a deduced
        // return type requires.
        return static_cast<QAction *>(nullptr);
    };
    for (const QString &c : listCommands)
        QVERIFY2(!m_mdi->menuCommand(c)->isEnabled(), qPrintable(c));

    // The first argument enables the list commands, the second sets the tick on the two sum
    // commands. The toolbar button follows the first but not the second, so it is checked by hand
    // below to see which later call changes it.
    KarMenuEnable(true, true);
    for (const QString &c : listCommands)
        QVERIFY2(m_mdi->menuCommand(c)->isEnabled(), qPrintable(c));
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isChecked());
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuRSSumuj"))->isChecked());
    QVERIFY(sumuj()->isEnabled());
    sumuj()->setChecked(true);

    KarMenuEnable(true, false);
    QVERIFY(!m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isChecked());
    QVERIFY2(sumuj()->isChecked(), "enabling leaves the button as it is");

    // Disabling also releases the sum button, unlike enabling with the sum off, which left it
    // pressed.
    KarMenuEnable(false, false);
    for (const QString &c : listCommands)
        QVERIFY2(!m_mdi->menuCommand(c)->isEnabled(), qPrintable(c));
    QVERIFY(!sumuj()->isEnabled());
    QVERIFY(!sumuj()->isChecked());

    // The settlements window has no filter.
    KarMenuEnable(true, false);
    // Has to follow KarMenuEnable, which switches the filter commands on together with the rest;
    // in the reverse order the filter would end up enabled.
    FiltrMenuEnable(false);
    QVERIFY(!m_mdi->menuCommand(QStringLiteral("mnuKarFiltr"))->isEnabled());
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuKarZnajdz"))->isEnabled());
}

void TstWindows::filtrStatusShow()
{
    // Replaces the bridge for the length of the test to count requests to recalculate the sums.
    // Setting a filter and clearing it both change the listed rows, so the two calls must give 2.
    struct Sumy : MainBridges {
        int odswiezone = 0;
        void SumujRefresh() override { ++odswiezone; }
    } sumy;
    const fixture::MainBridgesScope zakres(sumy);
    auto *list = new FullWindow(QStringLiteral("karSWKON"));
    FiltrStatusShow(QStringLiteral("miasto = 'Warszawa'"), QStringLiteral("Kontrahenci Warszawa"), list);
    QCOMPARE(m_mdi->statusPanel(1)->text(), QStringLiteral("Filtr: Kontrahenci Warszawa"));
    QVERIFY(m_mdi->statusPanel(4)->isEnabled());
    // Repainting of the list must be on again when the call returns, or the list would stay frozen
    // on the screen.
    QVERIFY(list->updatesEnabled());
    FiltrStatusShow(QString(), QString(), list);
    QCOMPARE(m_mdi->statusPanel(1)->text(), QString());
    QVERIFY(!m_mdi->statusPanel(4)->isEnabled());
    QCOMPARE(sumy.odswiezone, 2);
}

void TstWindows::comboRefreshBySlownik()
{
    platform::db::Database &db = m_env->db();
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, NumSzablon, AutoRaport, BlokPopraw, NumAuto, NumEdycja, "
                              "NumMiesieczna) VALUES ('Kasa A', 'Numer', 0, 0, 1, 0, 1)"));
    m_mdi->cmbKasaRejestr->requery();
    QCOMPARE(m_mdi->cmbKasaRejestr->entryCount(), 1);

    auto *editor = new BareWindow(QStringLiteral("dokKADOK"), m_mdi, Qt::Tool);
    auto *oper = new WolCombo(editor);
    oper->setSlownik(QStringLiteral("SWOPK"));
    oper->setDatabase(&db);
    oper->setSource(QStringLiteral("SELECT Indopk, nazwa FROM swopk ORDER BY nazwa"));
    auto *other = new WolCombo(editor);
    other->setSlownik(QStringLiteral("SWWKS"));
    other->setDatabase(&db);
    other->setSource(QStringLiteral("SELECT indwks, nazwa FROM swwks"));
    auto *list = new platform::controls::WolList(editor);
    list->setSlownik(QStringLiteral("swrka"));
    list->setDatabase(&db);
    list->setSource(QStringLiteral("SELECT indrka, nazwa FROM swrka"));
    editor->show();

    // The rows are added after the controls got their sources, so a count can change just through
    // a refresh. Refreshing swrka takes the register combo from 1 to 2 while the operation combo
    // stays at 0 despite its new row; refreshing SWOPK then takes that one to 1.
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, NumSzablon, AutoRaport, BlokPopraw, NumAuto, NumEdycja, "
                              "NumMiesieczna) VALUES ('Kasa B', 'Numer', 0, 0, 1, 0, 1)"));
    db.execute(QStringLiteral("INSERT INTO swopk (nazwa, rodzaj) VALUES ('Wpłata', 'KP')"));
    db.execute(QStringLiteral("INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES ('QX', 'W1', 'Wyr')"));

    ComboRefreshBySlownik(QStringLiteral("swrka"));   // another case than the controls carry
    QCOMPARE(m_mdi->cmbKasaRejestr->entryCount(), 2);
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(oper->entryCount(), 0);
    QCOMPARE(other->entryCount(), 0);

    ComboRefreshBySlownik(QStringLiteral("SWOPK"));
    QCOMPARE(oper->entryCount(), 1);
    QCOMPARE(other->entryCount(), 0);

    ComboRefreshBySlownik(QStringLiteral("SWDNI"));   // bound nowhere: nothing, no failure
}

void TstWindows::comboPopulate()
{
    platform::db::Database &db = m_env->db();
    db.execute(QStringLiteral("INSERT INTO swdni (inddni) VALUES (7), (14), (30)"));
    QComboBox editable;
    editable.setEditable(true);
    ComboPopulate(editable, &db, QStringLiteral("SELECT inddni FROM swdni ORDER BY inddni"), QString());
    QCOMPARE(editable.count(), 3);
    QCOMPARE(editable.itemText(2), QStringLiteral("30"));
    QCOMPARE(editable.currentText(), QString());

    // A list that is not editable can show just its own items. The query returns no rows, so the
    // wanted value "21" has to be added as an item, giving a count of 1.
    QComboBox listOnly;
    ComboPopulate(listOnly, &db, QStringLiteral("SELECT inddni FROM swdni WHERE inddni > 100"), QStringLiteral("21"));
    QCOMPARE(listOnly.count(), 1);
    QCOMPARE(listOnly.currentText(), QStringLiteral("21"));
}

void TstWindows::slownikShowReplacesLoadedWindow()
{
    QPointer<QWidget> slot;
    QPointer<QWidget> left = new BareWindow(QStringLiteral("sloSWDNI"), m_mdi, Qt::Tool);
    left->show();
    QWidget *shown = nullptr;
    bool wasModal = false;
    SlownikShow(slot, QStringLiteral("sloSWDNI"), m_mdi, [&]() -> QWidget * {
        auto *w = new BareWindow(QStringLiteral("sloSWDNI"));
        // The timer fires inside the modal loop that SlownikShow runs, notes the modality and
        // closes the window; without it the call would not return. The captured locals are still
        // alive then because SlownikShow is waiting.
        QTimer::singleShot(0, w, [&, w] {
            shown = w;
            wasModal = w->isModal() || w->windowModality() != Qt::NonModal;
            w->close();
        });
        return w;
    });
    QVERIFY(left.isNull() || !FormIsLoaded(QStringLiteral("sloSWDNI")));
    // Tested just for having been set: the window is closed by now and the pointer must not be
    // followed.
    QVERIFY(shown);
    QVERIFY(wasModal);
    QVERIFY(slot.isNull());
    QVERIFY(!FormIsLoaded(QStringLiteral("sloSWDNI")));
}

void TstWindows::mdiSizeSet()
{
    MdiSizeSet(QStringLiteral("800x600"));
    // The requested size is that of the frame, title bar included, so frameGeometry() is compared
    // and not size().
    QTRY_COMPARE(m_mdi->frameGeometry().size(), QSize(800, 600));
    QVERIFY(!m_mdi->isMaximized());
    MdiSizeSet(QStringLiteral("900x700"));
    QTRY_VERIFY(m_mdi->isMaximized());
}

// The screen size chosen again for a window maximised already (OK in the
// program parameters) leaves the frame, its title bar and the status bar on
// the screen.
void TstWindows::mdiSizeSetKeepsFrameOnScreen()
{
    m_mdi->showMaximized();
    const QRect ekran = m_mdi->screen()->availableGeometry();
    QTRY_VERIFY(m_mdi->isMaximized());
    QTRY_VERIFY(ekran.contains(m_mdi->frameGeometry()));
    QVERIFY(m_mdi->frameGeometry() != m_mdi->geometry());   // the frame is counted
    // Two rounds, because a size computed from the frame instead of the client area could grow a
    // little with each call and still fit after the first.
    for (int i = 0; i < 2; ++i) {
        MdiSizeSet(QString());
        QApplication::processEvents();
        QVERIFY(m_mdi->isMaximized());
        QVERIFY2(ekran.contains(m_mdi->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(m_mdi->frameGeometry().x()).arg(m_mdi->frameGeometry().y())
                                .arg(m_mdi->frameGeometry().width()).arg(m_mdi->frameGeometry().height())));
        QStatusBar *pasek = m_mdi->statusBar();
        QVERIFY(pasek->isVisible());
        // The bar's own position is relative to its parent, so it is mapped to global coordinates
        // before being compared with the screen.
        QVERIFY(ekran.contains(QRect(pasek->mapToGlobal(QPoint()), pasek->size())));
    }
}

QTEST_MAIN(TstWindows)
#include "tst_windows.moc"
