// The list commands as the user meets them in the main window: find in a
// grid, marking and copying rows, the progress bar, and the grid context
// menu, over a small list window of a fixture table.

#include "core/baza.h"
#include "core/basepar.h"
#include "core/forms/dlgError.h"
#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "testlista.h"
#include "../forms_common/karTEST.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/dlgZnajdz.h"
#include "forms_common/windows/listservices.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/gridpopupmenu.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>

using namespace forms_common;
using forms::grid::ColumnFormat;
using forms::grid::GridModel;
using forms::grid::ListQuery;
using main_window::mdiMenu;

namespace {

// A window without a grid.
class Bare : public QWidget {
public:
    // The object name matches the name under which the test registers or opens the window; there
    // is no grid child, so list commands run on it take their failure path.
    explicit Bare(const QString &name) { setObjectName(name); }
};

// One call of the message presenter installed in init(). The set of offered buttons is not
// recorded, so a test can check the icon, title, text and default button but not which buttons
// were there.
struct Asked {
    core::MessageBox::Icon icon;
    QString title;
    QString text;
    core::MessageBox::StandardButton defaultButton;
};

// Gives object names in menu order, so comparing with an expected list checks the order as well. A
// submenu counts as one entry, under the name of its action. It has to be called while the menu is
// open, because GridPopupMenu shows the hidden items again before it returns.
QStringList visibleItems(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a->objectName();
    return out;
}

// Packs the state of an action into one string: its text, then " [off]" if disabled, then "#" and
// the "tag" property if one is set. A register with tag 3 reads "Kasa A#3", a disabled placeholder
// "(brak) [off]". Unlike visibleItems() it filters nothing, so a leftover hidden item would show
// up too.
QStringList captions(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" [off]"))
                   + (a->property("tag").isValid() ? QLatin1Char('#') + a->property("tag").toString() : QString());
    return out;
}

// Expected clipboard text: a tab follows every cell, the last one included, and each line ends
// with CR LF. "Uwagi" is hidden in the grid but is still copied.
const QString kCaptionLine = QStringLiteral("Rodzaj\tNazwa\tKwota\tData\tUwagi\t\r\n");
// The rows of the fixture table in list order. Row 0 holds id 1 and row 3 holds id 4, so ids in
// the checks below are one higher than row numbers. The amount has no thousands space here, unlike
// in the grid.
const QString kRow1 = QStringLiteral("SPR\tŁukasz Nowak\t1234,50\t01.12.2026\tklucz-7\t\r\n");
const QString kRow2 = QStringLiteral("SPZ\tZofia Ala\t5,00\t02.12.2026\t\t\r\n");
// An amount that is missing gives an empty cell, hence the two tabs in a row after the name.
const QString kRow3 = QStringLiteral("UMW\tłódź\t\t30.11.2026\tx\t\r\n");
const QString kRow4 = QStringLiteral("SPR\tAla\t1,00\t03.12.2026\t\t\r\n");

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row of the
// _data tables, so every case starts with a new database, a new main window, no recorded questions
// and no queued answers.
class TstListServices : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findStartRowAndWrap();
    void findColumns_data();
    void findColumns();
    void findStoppedWhileSearching();
    void findTargetClosed();
    void findTargetIsVisiblePicker();

    void copyRows_data();
    void copyRows();
    void copyEscape_data();
    void copyEscape();
    void markAll();
    void progressBar();

    void popupItemsPerKind_data();
    void popupItemsPerKind();
    void popupSettlements_data();
    void popupSettlements();
    void popupNotShown_data();
    void popupNotShown();

    void realListWindow();

private:
    TestList *openList(const QString &name = QStringLiteral("karTEST"));
    // Runs the context menu of `list`, `inside` running while it is shown.
    void popup(TestList *list, const QString &kind, int row, const std::function<void(QMenu *)> &inside,
               bool sumShown = false, bool newEnabled = true);
    void logIn();
    std::unique_ptr<QTimer> watchMenu(bool &shown, const std::function<void(QMenu *)> &inside);

    std::optional<fixture::Zalogowany> m_zalogowany;   // the user of each test, put back after it
    // Provides the database path used by init() and logIn(). It is held by pointer so that
    // cleanup() can let it go after the connection is closed.
    std::unique_ptr<TestEnv> m_env;
    QPointer<mdiMenu> m_mdi;
    // Every question put to the user since init(), oldest first; its size tells whether a question
    // was asked at all.
    QList<Asked> m_asked;
    // Answers are used from the front, one per question. They must be queued before the action
    // that asks, since the presenter replies at once; with none left the reply is No.
    QList<core::MessageBox::StandardButton> m_answers;
    int m_beeps = 0;
};

// The order matters: the environment gives the path, the connection needs the path, fillLista()
// needs the connection, and the main window is built on the open database. A failed QVERIFY here
// leaves init() early, and Qt Test then skips the test itself.
void TstListServices::init()
{
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->isValid());
    core::RegPakietKeyCreate();
    QVERIFY(core::BaseConnect(m_env->databasePath(), QString(), false, false));
    fillLista(core::BazaDb);
    m_mdi = new mdiMenu;
    m_mdi->setComboDatabase(&core::BazaDb);
    m_mdi->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi));
    m_asked.clear();
    m_answers.clear();
    m_beeps = 0;
    // Beep is a static hook, so this replacement outlives the test unless cleanup() puts the real
    // beep back. It captures this, as does the presenter below.
    dlgZnajdz::Beep = [this] { ++m_beeps; };
    core::KomunikatPresenterSet([this](core::MessageBox::Icon icon, const QString &title, const QString &text,
                                       core::MessageBox::StandardButtons, core::MessageBox::StandardButton def) {
        m_asked << Asked{icon, title, text, def};
        // No as the reply to an unexpected question keeps a test from hanging on a message box;
        // the question still lands in m_asked, where a size check finds it.
        return m_answers.isEmpty() ? core::MessageBox::No : m_answers.takeFirst();
    });
}

// Undoes init() from the outside in: hooks first, then the windows, the main window, the
// connection and at last the environment. The presenters go first because some tests install
// lambdas that refer to their own local variables, which no longer exist by now.
void TstListServices::cleanup()
{
    core::KomunikatPresenterSet({});
    core::ErrorPresenterSet({});
    dlgZnajdz::Beep = [] { QApplication::beep(); };
    // Puts back the value that the stop and close tests lower to 2; being static, it would
    // otherwise carry over to the next test.
    dlgZnajdz::PierwszaPorcja = 500;
    // The main window is left out here and deleted after the loop, once the windows that work
    // inside it are gone.
    for (QWidget *w : LoadedForms())
        if (w != m_mdi)
            delete FormFrame(w);
    delete m_mdi;
    // Comes after the windows, because the list windows were built on core::BazaDb.
    core::BaseDisconnect();
    core::BazaLista.clear();
    m_zalogowany.reset();
    m_env.reset();
}

// The cast holds only while the window known under this name is a TestList. The pending events are
// run before returning, so that the grid is laid out when a test asks for the pixel position of a
// row.
TestList *TstListServices::openList(const QString &name)
{
    auto *list = static_cast<TestList *>(FormOpen(name, [&] { return new TestList(name, core::BazaDb); }));
    QApplication::processEvents();
    return list;
}

// Makes "JK" the current user of the fixture database and selects that database in the main
// window's combo. The user code matters to popupSettlements(), whose parameter names contain it:
// WYKJKswrka and UPRJKswrka.
void TstListServices::logIn()
{
    core::BazaLista = {{QStringLiteral("Firma"), m_env->databasePath(), QString(), false, QStringLiteral("JK")}};
    m_zalogowany->uzytkownik(QStringLiteral("JK"), QStringLiteral("E+W"));
    // Blocking is switched on around the filling and selecting, and must be switched off again, or
    // the combo stays blocked for the rest of the test.
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->addEntry(QStringLiteral("Firma"), m_env->databasePath());
    m_mdi->cmbBaza->setListIndex(0);
    m_mdi->cmbBaza->setBlockClick(false);
}

// A shown context menu holds up its caller until it closes, so the test cannot look at it in the
// following line; a timer that fires while the menu is open does it instead. The caller must keep
// the returned timer until the popup call is over, and `shown` must outlive the timer because it
// is captured by reference.
std::unique_ptr<QTimer> TstListServices::watchMenu(bool &shown, const std::function<void(QMenu *)> &inside)
{
    // Waits for the menu to be on the screen, looks at it, closes it.
    QMenu *menu = m_mdi->mnuRSlownik();
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QTimer *t = timer.get();
    connect(t, &QTimer::timeout, menu, [menu, t, &shown, inside] {
        if (!menu->isVisible())
            return;
        // Stopped before `inside` runs: that callback may let events through, and a second tick
        // would then enter it again.
        t->stop();
        shown = true;
        inside(menu);
        // Closing the menu is what lets the waiting GridPopupMenu call return to the test.
        menu->close();
    });
    timer->start();
    return timer;
}

// Simulates a right press at a point of the grid and returns after the menu has closed, so values
// filled by `inside` can be checked right after the call. A failed check in here leaves only this
// helper; the calling test carries on.
void TstListServices::popup(TestList *list, const QString &kind, int row,
                            const std::function<void(QMenu *)> &inside, bool sumShown, bool newEnabled)
{
    // Declared before the timer, so it is destroyed after it and the captured reference stays
    // valid.
    bool shown = false;
    const auto watch = watchMenu(shown, inside);
    // For a row, a point 2 pixels below its top edge; for -1, a point 2 pixels above the bottom of
    // the viewport, which lies below the last row as long as the list is shorter than the
    // viewport.
    const int y = row >= 0 ? list->view->rowViewportPosition(row) + 2 : list->view->viewport()->height() - 2;
    // The menu is watched on m_mdi, so the bridge that opens it has to be that same main window.
    QCOMPARE(&MainBridgesGet(), static_cast<MainBridges *>(m_mdi));
    MainBridgesGet().GridPopupMenu(kind, 2, y, list, list->view, sumShown, newEnabled);
    // Fails if the menu never came up, in which case `inside` did not run and the variables it
    // fills still hold their starting values.
    QVERIFY(shown);
}

// ---------------------------------------------------------------------------
// Find
// ---------------------------------------------------------------------------

void TstListServices::findStartRowAndWrap()
{
    TestList *list = openList();
    // The match for "zofia" is the current row itself. A search that starts one row lower sees
    // only rows 2 and 3 and cannot find it without wrapping.
    list->view->setCurrentIndex(list->model->index(1, 1));   // "Zofia Ala"
    m_mdi->runCommand(QStringLiteral("mnuKarZnajdz"));
    auto *dlg = qobject_cast<dlgZnajdz *>(FormFind(QStringLiteral("dlgZnajdz")));
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    // The dialog stays open beside the list, which is why the test can change the text and search
    // repeatedly without reopening it.
    QVERIFY(!dlg->isModal());
    QCOMPARE(dlg->parentWidget(), m_mdi.data());
    QCOMPARE(dlg->target(), static_cast<QWidget *>(list));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Znajdź w tablicy"));
    QCOMPARE(dlg->cmbKolumna->text(), QStringLiteral("... (wszystkie)"));
    // Entry 0 stands for all columns and the five columns follow, so column n of the model is
    // entry n + 1 and "Uwagi", column 4, is entry 5.
    QCOMPARE(dlg->cmbKolumna->entryCount(), 6);
    QCOMPARE(dlg->cmbKolumna->entryText(5), QStringLiteral("Uwagi"));   // hidden columns are offered too
    QVERIFY(!dlg->cbUkryj->isChecked());

    // Nothing marked: the search starts below the current row, runs to the
    // end and beeps; the next one asks the wrap question, and Yes finds it.
    dlg->txtSzukaj->setText(QStringLiteral("zofia"));
    QTest::mouseClick(dlg->cmdSzukaj, Qt::LeftButton);
    // The first miss gives just a beep. The question about starting over comes with the next
    // search, after the user has learned that the end was reached.
    QCOMPARE(m_beeps, 1);
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(list->model->markedCount(), 0);
    m_answers << core::MessageBox::Yes;
    // Return in the text field starts the search as the button does.
    QTest::keyClick(dlg->txtSzukaj, Qt::Key_Return);
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked[0].text, QStringLiteral("Osiągnięty został ostatni wiersz tabeli. Chcesz rozpocząć "
                                             "przeszukiwanie od początku tabeli?"));
    QCOMPARE(m_asked[0].title, core::ProgramTytul());
    QCOMPARE(m_asked[0].icon, core::MessageBox::Question);
    // After the wrap the search begins at row 0 and stops at row 1, the row that the first search
    // had skipped.
    QCOMPARE(list->view->currentIndex().row(), 1);
    QVERIFY(list->model->isMarked(1));

    // Again: the next matching row; both stay marked, in the order found.
    dlg->txtSzukaj->setText(QStringLiteral("ALA"));
    QTest::mouseClick(dlg->cmdSzukaj, Qt::LeftButton);
    // Row 1, "Zofia Ala", also contains "ala" but is the current row, so the search goes on below
    // it: row 2 does not match, row 3 does. Upper and lower case make no difference.
    QCOMPARE(list->view->currentIndex().row(), 3);
    // Ids, not row numbers: rows 1 and 3 hold ids 2 and 4.
    QCOMPARE(list->model->selection().ids(), (std::vector<qint64>{2, 4}));
    // Past the last match: No to the wrap question ends with a beep.
    QTest::mouseClick(dlg->cmdSzukaj, Qt::LeftButton);
    // Row 3 is the last one, so this search has nothing below it and asks straight away. No answer
    // is queued, which makes the presenter reply No.
    QCOMPARE(m_asked.size(), 2);
    QCOMPARE(m_beeps, 2);
    QCOMPARE(list->view->currentIndex().row(), 3);

    // Fast mode is kept among the program parameters when the dialog goes.
    dlg->cbUkryj->setChecked(true);
    // The dialog is destroyed after it closes, not inside the key press, so its end is awaited
    // through a QPointer.
    QPointer<dlgZnajdz> guard(dlg);
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(core::RegParProgRead(QStringLiteral("Szybkie wyszukiwanie")), QStringLiteral("1"));
    // The item of the grid menu opens the same dialog as the command of the list menu; the new
    // instance reads the stored parameter back.
    m_mdi->runCommand(QStringLiteral("mnuRSZnajdz"));
    dlg = qobject_cast<dlgZnajdz *>(FormFind(QStringLiteral("dlgZnajdz")));
    QVERIFY(dlg && dlg->cbUkryj->isChecked());
}

// The column is the value of a combo entry: -1 for all columns, otherwise the model column counted
// from 0. Rows are those of the fixture list, so 0 is "Łukasz Nowak" and 2 is "łódź".
void TstListServices::findColumns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("found");   // row, -1 for none
    QTest::newRow("ł finds Ł") << "ł" << -1 << 0;
    QTest::newRow("ŁÓDŹ finds łódź") << "ŁÓDŹ" << -1 << 2;
    QTest::newRow("only in a hidden column, all columns") << "KLUCZ-7" << -1 << 0;
    // "klucz" stands in "Uwagi" of row 0, but the search is limited to column 1, the name.
    QTest::newRow("one column: another column's text is not found") << "klucz" << 1 << -1;
    QTest::newRow("one column: its own text") << "spz" << 0 << 1;
    // Money is compared as text with a decimal comma and no thousands space. "1234,5" therefore
    // matches the amount of row 0, while "1 234,50" as the grid writes it matches nothing.
    QTest::newRow("money in its plain text") << "1234,5" << -1 << 0;
    QTest::newRow("money not in the grid's format") << "1 234,50" << 2 << -1;
    QTest::newRow("date in its plain text") << "30.11" << 3 << 2;
    // An empty text does not stop the search; it stops at the first row that has a value, which is
    // row 0 after the wrap.
    QTest::newRow("empty text: the next non-empty value") << "" << -1 << 0;
}

void TstListServices::findColumns()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, found);
    TestList *list = openList();
    m_mdi->runCommand(QStringLiteral("mnuKarZnajdz"));
    auto *dlg = qobject_cast<dlgZnajdz *>(FormFind(QStringLiteral("dlgZnajdz")));
    QVERIFY(dlg);
    dlg->txtSzukaj->setText(text);
    dlg->cmbKolumna->setValue(column);
    // From the last row the search wraps to the first one.
    list->view->setCurrentIndex(list->model->index(3, 1));
    // Starting on the last row, the search asks at once and, with Yes, goes through the list from
    // row 0. That is why each case expects exactly one question and why `found` is the first match
    // in the whole list.
    m_answers << core::MessageBox::Yes;
    dlg->cmdSzukaj_Click();
    QCOMPARE(m_asked.size(), 1);
    if (found >= 0) {
        QCOMPARE(list->view->currentIndex().row(), found);
        QCOMPARE(list->model->markedCount(), 1);
        QVERIFY(list->model->isMarked(found));
        QCOMPARE(m_beeps, 0);
    } else {
        QCOMPARE(list->model->markedCount(), 0);
        // After a wrap a miss ends with a beep and does not ask the question a second time.
        QCOMPARE(m_beeps, 1);
    }
}

void TstListServices::findStoppedWhileSearching()
{
    // The table is joined with itself three times: 4 x 4 x 4 = 64 rows. With the 4 it had and the
    // "koniec" row added next, the list has 69.
    core::BazaDb.execute(QStringLiteral("INSERT INTO lista (kod, nazwa) SELECT 'ZZZ', 'wiersz' FROM lista a, "
                                        "lista b, lista c"));   // 64 rows more, none with "koniec"
    core::BazaDb.execute(QStringLiteral("INSERT INTO lista (kod, nazwa) VALUES ('ZZZ', 'koniec')"));
    // Lowered from the usual 500 to a value far below the 69 rows, and set before the search
    // starts.
    dlgZnajdz::PierwszaPorcja = 2;
    TestList *list = openList();
    m_mdi->runCommand(QStringLiteral("mnuKarZnajdz"));
    QPointer<dlgZnajdz> dlg = qobject_cast<dlgZnajdz *>(FormFind(QStringLiteral("dlgZnajdz")));
    QVERIFY(dlg);
    dlg->txtSzukaj->setText(QStringLiteral("koniec"));

    // While it searches, the close box and the main window's closing are
    // refused; "Anuluj" stops the search at the next row.
    bool busySeen = false;
    // Posted before the click, the callback cannot run until the search lets events through, so it
    // acts in the middle of the search. `busySeen` proves this: run before or after the search, it
    // would read false.
    QTimer::singleShot(0, dlg, [&] {
        busySeen = dlg->isBusy();
        dlg->close();
        // The same button has two meanings: during a search it stops the search and leaves the
        // dialog open, otherwise it closes the dialog.
        QTest::mouseClick(dlg->cmdAnuluj, Qt::LeftButton);
    });
    QTest::mouseClick(dlg->cmdSzukaj, Qt::LeftButton);
    QVERIFY(busySeen);
    // The pointer would be null if the close request sent during the search had destroyed the
    // dialog.
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->isBusy());
    QCOMPARE(m_beeps, 1);
    // The "koniec" row was not reached before the stop, so nothing was marked.
    QCOMPARE(list->model->markedCount(), 0);
    QVERIFY(m_mdi->isVisible());

    // Fast mode cannot be stopped: it finds the row.
    dlg->cbUkryj->setChecked(true);
    QTest::mouseClick(dlg->cmdSzukaj, Qt::LeftButton);
    // The current cell may be in another column, so the name is read from column 1 of the found
    // row.
    QCOMPARE(list->model->data(list->view->currentIndex().siblingAtColumn(1)).toString(), QStringLiteral("koniec"));

    // A second "Anuluj" while idle closes the dialog.
    QTest::mouseClick(dlg->cmdAnuluj, Qt::LeftButton);
    QTRY_VERIFY(dlg.isNull());
}

// Covers three ways for the dialog to lose its target: the list closes while the dialog is idle,
// another list opens, and the list is destroyed in the middle of a search.
void TstListServices::findTargetClosed()
{
    core::BazaDb.execute(QStringLiteral("INSERT INTO lista (kod, nazwa) SELECT 'ZZZ', 'wiersz' FROM lista a, "
                                        "lista b, lista c"));
    dlgZnajdz::PierwszaPorcja = 2;
    // The target closes while the dialog waits: the dialog closes with it.
    TestList *list = openList();
    m_mdi->runCommand(QStringLiteral("mnuKarZnajdz"));
    QPointer<dlgZnajdz> dlg = qobject_cast<dlgZnajdz *>(FormFind(QStringLiteral("dlgZnajdz")));
    QVERIFY(dlg);
    // True means that the list agreed to close; the dialog follows later through the event loop,
    // hence the wait on the next line.
    QVERIFY(FormUnload(list));
    QTRY_VERIFY(dlg.isNull());

    // Opening another list window unloads the dialog.
    openList(QStringLiteral("karPIERWSZY"));
    m_mdi->runCommand(QStringLiteral("mnuKarZnajdz"));
    dlg = qobject_cast<dlgZnajdz *>(FormFind(QStringLiteral("dlgZnajdz")));
    QVERIFY(dlg);
    openList(QStringLiteral("karDRUGI"));
    QTRY_VERIFY(dlg.isNull());

    // The target closes while a search lets events run: the search stops
    // and the dialog closes when it has.
    list = openList();
    QPointer<TestList> target(list);
    m_mdi->runCommand(QStringLiteral("mnuKarZnajdz"));
    dlg = qobject_cast<dlgZnajdz *>(FormFind(QStringLiteral("dlgZnajdz")));
    QVERIFY(dlg);
    // The two lists opened above are still there, so this makes sure that the dialog works on the
    // list about to be deleted.
    QCOMPARE(dlg->target(), static_cast<QWidget *>(list));
    dlg->txtSzukaj->setText(QStringLiteral("nie ma"));
    // Runs inside the search, when that lets events through, and destroys the list under it. The
    // text "nie ma" occurs in no row, so the search cannot end early with a match before the list
    // is gone.
    QTimer::singleShot(0, list, [&] { delete FormFrame(target); });
    dlg->cmdSzukaj_Click();
    // Reached only if the search came back without using the destroyed list; the dialog itself
    // must live until the search has returned and goes afterwards.
    QVERIFY(target.isNull());
    QTRY_VERIFY(dlg.isNull());
}

void TstListServices::findTargetIsVisiblePicker()
{
    TestList *list = openList();
    auto *picker = new TestList(QStringLiteral("dajTEST"), core::BazaDb);
    // setParent() with window flags leaves a widget hidden, so the picker does not count as
    // visible until show() is called below.
    picker->setParent(m_mdi, Qt::Tool);
    FormLoaded(picker);
    // Registered after the first picker and never shown, so the choice cannot simply fall on the
    // picker loaded last.
    auto *hidden = new TestList(QStringLiteral("dajUKRYTY"), core::BazaDb);
    FormLoaded(hidden);
    // The hidden picker is passed over; the visible one wins over the list.
    picker->show();
    QCOMPARE(ZnajdzCel(LoadedForms(), list), static_cast<QWidget *>(picker));
    picker->hide();
    QCOMPARE(ZnajdzCel(LoadedForms(), list), static_cast<QWidget *>(list));

    // A target without a grid: the search reports "Znajdź", the dialog stays.
    auto *bare = new Bare(QStringLiteral("karGOLY"));
    FormLoaded(bare);
    QString reported;
    // Stands in for the error dialog: notes which function reported the error and closes the
    // dialog at once, so that the test does not wait for a user.
    core::ErrorPresenterSet([&](core::dlgError &d) {
        reported = d.errFunkcja;
        d.close();
    });
    // Built directly with its target, because the choice made by ZnajdzCel() is not the point
    // here.
    auto *dlg = new dlgZnajdz(bare, m_mdi);
    dlg->show();
    dlg->cmdSzukaj_Click();
    QCOMPARE(reported, QStringLiteral("Znajdź"));
    QVERIFY(dlg->isVisible());
    // The error path has to end the busy state too; a dialog left busy would refuse to close.
    QVERIFY(!dlg->isBusy());
    delete hidden;
}

// ---------------------------------------------------------------------------
// Mark and copy rows
// ---------------------------------------------------------------------------

void TstListServices::copyRows_data()
{
    QTest::addColumn<QList<int>>("marked");   // rows in marking order; {-1}: every row
    QTest::addColumn<QString>("expected");
    // The order of marking decides, not the order in the list: rows 3, 0, 2 give the fourth, first
    // and third line.
    QTest::newRow("marked rows in marking order") << QList<int>{3, 0, 2} << kCaptionLine + kRow4 + kRow1 + kRow3;
    QTest::newRow("every row marked: all in list order")
        << QList<int>{-1} << kCaptionLine + kRow1 + kRow2 + kRow3 + kRow4;
    // The current row, which copyRows() sets to 1, does not stand in for missing marks.
    QTest::newRow("nothing marked: the caption line") << QList<int>{} << kCaptionLine;
}

void TstListServices::copyRows()
{
    QFETCH(QList<int>, marked);
    QFETCH(QString, expected);
    TestList *list = openList();
    list->view->setCurrentIndex(list->model->index(1, 1));
    for (int row : marked)
        if (row < 0)
            m_mdi->runCommand(QStringLiteral("mnuEdycjaZaznaczWiersze"));
        else
            list->model->markRow(row);
    // Known earlier content shows that the clipboard is replaced even when the caption line is all
    // there is to copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("poprzednia zawartość"));
    m_mdi->runCommand(QStringLiteral("mnuEdycjaKopiujWiersze"));
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    // Copying uses up the marks but does not move the current row. The checks below see that the
    // status text, the progress bar and the wait cursor are back as they were.
    QCOMPARE(list->model->markedCount(), 0);
    QCOMPARE(list->view->currentIndex().row(), 1);
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(m_mdi->statusPanel(1)->text(), QString());
    QCOMPARE(m_mdi->Probar->value(), m_mdi->Probar->minimum());
    QVERIFY(!QApplication::overrideCursor());
}

void TstListServices::copyEscape_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("expected");
    // The key is noticed after the first row has been added, so Yes leaves the caption and one row
    // on the clipboard, not an empty text.
    QTest::newRow("Yes keeps the rows copied so far") << true << kCaptionLine + kRow1;
    QTest::newRow("No goes on") << false << kCaptionLine + kRow1 + kRow2 + kRow3 + kRow4;
}

void TstListServices::copyEscape()
{
    QFETCH(bool, yes);
    QFETCH(QString, expected);
    TestList *list = openList();
    list->model->markAll();
    m_answers << (yes ? core::MessageBox::Yes : core::MessageBox::No);
    // Esc goes down as the copying starts.
    QCoreApplication::postEvent(list->view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    KarCopyRows(list);
    // One key press leads to one question; after No the copying runs to the end without asking
    // again.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked[0].text, QStringLiteral("Przerwać kopiowanie wierszy?"));
    QCOMPARE(m_asked[0].title, QStringLiteral("kopiowanie wierszy do schowka"));
    QCOMPARE(m_asked[0].icon, core::MessageBox::Question);
    QCOMPARE(m_asked[0].defaultButton, core::MessageBox::No);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    // The marks are cleared after an interrupted copy as well as after a complete one.
    QCOMPARE(list->model->markedCount(), 0);
}

void TstListServices::markAll()
{
    TestList *list = openList();
    list->view->setCurrentIndex(list->model->index(2, 1));
    m_mdi->runCommand(QStringLiteral("mnuEdycjaZaznaczWiersze"));
    QCOMPARE(list->model->markedCount(), 4);
    QCOMPARE(list->view->currentIndex().row(), 2);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_mdi->statusPanel(1)->text(), QString());

    // The row under the mouse joins the marks.
    list->model->clearMarks();
    // The offset of 1 puts the point just inside the row. The row also becomes current, and marks
    // keep the order of the calls: row 3, then row 0, gives ids 4 and 1.
    KarMarkRow(list->view, list->view->rowViewportPosition(3) + 1);
    KarMarkRow(list->view, list->view->rowViewportPosition(0) + 1);
    QCOMPARE(list->view->currentIndex().row(), 0);
    QCOMPARE(list->model->selection().ids(), (std::vector<qint64>{4, 1}));
    // Below the last row the current row is marked.
    list->model->clearMarks();
    // The bottom pixel of the viewport belongs to no row as long as the four rows do not fill it.
    // Row 0 is still current from the call before, so id 1 is marked.
    KarMarkRow(list->view, list->view->viewport()->height() - 1);
    QCOMPARE(list->model->selection().ids(), (std::vector<qint64>{1}));

    // A list window without a grid is reported under "KarMarkAll".
    auto *bare = new Bare(QStringLiteral("karGOLY"));
    FormOpen(QStringLiteral("karGOLY"), [bare] { return bare; });
    QString reported;
    core::ErrorPresenterSet([&](core::dlgError &d) {
        reported = d.errFunkcja;
        d.close();
    });
    m_mdi->runCommand(QStringLiteral("mnuEdycjaZaznaczWiersze"));
    QCOMPARE(reported, QStringLiteral("KarMarkAll"));
    // The wait cursor must go away on the error path too.
    QVERIFY(!QApplication::overrideCursor());
    // Copying from it ends silently.
    reported.clear();
    // The presenter is still installed, so an error from copying would fill `reported` again.
    m_mdi->runCommand(QStringLiteral("mnuEdycjaKopiujWiersze"));
    QVERIFY(reported.isEmpty());
    QCOMPARE(m_mdi->statusPanel(1)->text(), QString());
}

// The bar shows the counter as it stood before the step, so it runs one behind: after
// ProgressInit(0, 10) three steps show 0, 1, 2 while the counter stands at 3.
void TstListServices::progressBar()
{
    QProgressBar *bar = m_mdi->Probar;
    ProgressInit(0, 10);
    for (int i = 0; i < 3; ++i)
        ProgressStep();
    QCOMPARE(bar->value(), 2);
    QCOMPARE(ProgressLicznik(), 3);
    // A maximum not above the minimum leaves the bar as it was.
    ProgressInit(5, 5);
    QCOMPARE(bar->maximum(), 10);
    QCOMPARE(bar->value(), 2);
    // A value beyond the maximum is not shown; the counter goes on.
    ProgressInit(0, 2);
    for (int i = 0; i < 5; ++i)
        ProgressStep();
    QCOMPARE(bar->value(), 2);
    QCOMPARE(ProgressLicznik(), 5);
    ProgressReset();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(ProgressLicznik(), 0);
    // Counts above 16 bits are shown as they are.
    ProgressInit(0, 100000);
    for (int i = 0; i < 40001; ++i)
        ProgressStep();
    QCOMPARE(bar->value(), 40000);
}

// ---------------------------------------------------------------------------
// Grid context menu
// ---------------------------------------------------------------------------

void TstListServices::popupItemsPerKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("newEnabled");
    QTest::addColumn<QStringList>("items");
    // In the order of the menu, since the lists are compared entry by entry.
    const QStringList all{"mnuRSNowy",  "mnuRSPopraw", "mnuRSUsun",   "mnuRSDrukuj",  "mnuRSZnajdz",
                          "mnuRSFiltr", "mnuRSSumuj",  "mnuRSZaznacz", "mnuRSKopiuj", "mnuRSZapisz"};
    QTest::newRow("kardok") << "kardok" << true << all;
    // "Nowy" is in the list although newEnabled is false: the flag greys the item out and does not
    // hide it.
    QTest::newRow("dajdok") << "dajdok" << false << all;
    QTest::newRow("pozycje: no New, Edit, Delete")
        << "pozycje" << false
        << QStringList{"mnuRSDrukuj", "mnuRSZnajdz", "mnuRSFiltr", "mnuRSSumuj", "mnuRSZaznacz", "mnuRSKopiuj",
                       "mnuRSZapisz"};
    QTest::newRow("slownik: no sum")
        << "slownik" << true
        << QStringList{"mnuRSNowy",  "mnuRSPopraw",  "mnuRSUsun",   "mnuRSDrukuj", "mnuRSZnajdz",
                       "mnuRSFiltr", "mnuRSZaznacz", "mnuRSKopiuj", "mnuRSZapisz"};
    QTest::newRow("daj: no delete, print, sum, mark, copy")
        << "daj" << true << QStringList{"mnuRSNowy", "mnuRSPopraw", "mnuRSZnajdz", "mnuRSFiltr", "mnuRSZapisz"};
}

void TstListServices::popupItemsPerKind()
{
    QFETCH(QString, kind);
    QFETCH(bool, newEnabled);
    QFETCH(QStringList, items);
    TestList *list = openList();
    // A marked row is what keeps the copy item enabled for "kardok"; the end of the test clears
    // the marks to see it disabled.
    list->model->markRow(2);
    QStringList shown;
    bool nowyOn = false, kopiujOn = false, sumujChecked = false;
    popup(list, kind, 1, [&](QMenu *menu) {
        shown = visibleItems(menu);
        // Read while the menu is open, as these states belong to this one popup and can change
        // with the next.
        nowyOn = m_mdi->menuCommand(QStringLiteral("mnuRSNowy"))->isEnabled();
        kopiujOn = m_mdi->menuCommand(QStringLiteral("mnuRSKopiuj"))->isEnabled();
        sumujChecked = m_mdi->menuCommand(QStringLiteral("mnuRSSumuj"))->isChecked();
    }, true, newEnabled);
    QCOMPARE(shown, items);
    QCOMPARE(nowyOn, newEnabled);
    // The row under the press becomes the current one before any command can act on it.
    QCOMPARE(list->view->currentIndex().row(), 1);
    if (kind == QLatin1String("kardok")) {
        QVERIFY(kopiujOn);
        QVERIFY(sumujChecked);
    }
    // Afterwards the items hidden for the kind are back.
    for (const char *n : {"mnuRSNowy", "mnuRSUsun", "mnuRSDrukuj", "mnuRSSumuj", "mnuRSZaznacz", "mnuRSKopiuj"})
        QVERIFY2(m_mdi->menuCommand(QString::fromLatin1(n))->isVisible(), n);

    // A command chosen from the menu runs on the window that popped it up.
    if (kind == QLatin1String("kardok")) {
        // Triggered while the menu is open, as a click would do it; all four rows of the list get
        // marked.
        popup(list, kind, 0, [&](QMenu *) { m_mdi->menuCommand(QStringLiteral("mnuRSZaznacz"))->trigger(); });
        QCOMPARE(list->model->markedCount(), 4);
        // With every row marked copy stays on; with none, a "kardok" popup turns it off.
        list->model->clearMarks();
        popup(list, kind, 0, [&](QMenu *) {
            kopiujOn = m_mdi->menuCommand(QStringLiteral("mnuRSKopiuj"))->isEnabled();
        });
        QVERIFY(!kopiujOn);
    }
}

// On "karKAROZ" the items depend on the kind of the row's document: SPR in row 0 takes money in,
// SPZ in row 1 and UMW in row 2 pay it out and so offer a transfer as well. The captions change
// with the direction. Empty captions mean that the test does not check them.
void TstListServices::popupSettlements_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("items");      // the items between Raport and Drukuj
    QTest::addColumn<QString>("kasa");
    QTest::addColumn<QString>("bank");
    QTest::newRow("sales document") << "karKAROZ" << 0 << QStringList{"mnuRSKasa", "mnuRSBank"}
                                    << "Przyjmij gotówkę..." << "Uznaj wpłatę na rachunek...";
    QTest::newRow("purchase document") << "karKAROZ" << 1 << QStringList{"mnuRSKasa", "mnuRSBank", "mnuRSPrzelew"}
                                       << "Wypłać z kasy..." << "Uznaj wypłatę z rachunku...";
    QTest::newRow("contract bill") << "karKAROZ" << 2 << QStringList{"mnuRSKasa", "mnuRSBank", "mnuRSPrzelew"}
                                   << "Wypłać z kasy..." << "Uznaj wypłatę z rachunku...";
    QTest::newRow("cash document list") << "karKADOK" << 0 << QStringList{"mnuRSRaport"} << QString() << QString();
    QTest::newRow("another list") << "karTEST" << 0 << QStringList{} << QString() << QString();
}

void TstListServices::popupSettlements()
{
    QFETCH(QString, child);
    QFETCH(int, row);
    QFETCH(QStringList, items);
    QFETCH(QString, kasa);
    QFETCH(QString, bank);
    auto &db = core::BazaDb;
    // The ids do not follow the names, so a menu in name order differs from one in id order: Kasa
    // A is 3 and Kasa B is 1.
    db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa) VALUES (1, 'Kasa B'), (2, 'Kasa ukryta'), "
                              "(3, 'Kasa A'), (4, 'Kasa podgląd')"));
    db.execute(QStringLiteral("INSERT INTO swrba (Indrba, nazwa) VALUES (7, 'Bank')"));
    logIn();
    // The parameter holds ids separated by commas. "2," hides register 2 from user JK, while "4p,"
    // marks register 4 as view-only, which does not keep it out of the menu.
    core::BaseParSave(db, QStringLiteral("WYKJKswrka"), QStringLiteral("2,"));
    core::BaseParSave(db, QStringLiteral("UPRJKswrka"), QStringLiteral("4p,"));

    TestList *list = openList(child);
    QStringList shown, kasaItems, bankItems, przelewItems;
    QString kasaCaption, bankCaption;
    popup(list, QStringLiteral("pozycje"), row, [&](QMenu *menu) {
        const QStringList all = visibleItems(menu);
        // Leaves just the settlement items, so that the items every "pozycje" popup has do not
        // need repeating in the data table.
        for (const QString &n : all)
            if (n == QLatin1String("mnuRSRaport") || n.startsWith(QLatin1String("mnuRSKasa"))
                || n.startsWith(QLatin1String("mnuRSBank")) || n.startsWith(QLatin1String("mnuRSPrzelew")))
                shown << n;
        kasaCaption = m_mdi->menuCommand(QStringLiteral("mnuRSKasa"))->text();
        bankCaption = m_mdi->menuCommand(QStringLiteral("mnuRSBank"))->text();
        // The submenus are filled for the popup and emptied after it, so their contents must be
        // read inside the callback.
        kasaItems = captions(m_mdi->menu(QStringLiteral("mnuRSKasa")));
        bankItems = captions(m_mdi->menu(QStringLiteral("mnuRSBank")));
        przelewItems = captions(m_mdi->menu(QStringLiteral("mnuRSPrzelew")));
    });
    QCOMPARE(shown, items);
    if (!kasa.isEmpty()) {
        QCOMPARE(kasaCaption, kasa);
        QCOMPARE(bankCaption, bank);
        // In name order, the hidden register left out, the view-only one
        // offered like the others.
        QCOMPARE(kasaItems, (QStringList{"Kasa A#3", "Kasa B#1", "Kasa podgląd#4"}));
        QCOMPARE(bankItems, QStringList{"Bank#7"});
        // With nothing to offer, the submenu keeps a disabled "(brak)" item. It is checked for the
        // sales document too, where the transfer submenu itself is not visible.
        QCOMPARE(przelewItems, QStringList{"(brak) [off]"});
    }
    // After the popup only the design items stay.
    for (const char *m : {"mnuRSKasa", "mnuRSBank", "mnuRSPrzelew"})
        QCOMPARE(m_mdi->menu(QString::fromLatin1(m))->actions().size(), 1);

    if (child == QLatin1String("karKAROZ") && row == 1) {
        // Choosing a register tells its id to the hand-over command.
        QString chosen;
        // Replaces the command behind the register items with one that notes the tag. The tag is
        // read while the command runs, at the moment a real handler would need it.
        m_mdi->setCommand(QStringLiteral("mnuRSKasaElement"), [&] { chosen = main_window::GridPopupTag(); });
        popup(list, QStringLiteral("pozycje"), row, [&](QMenu *) {
            // Position 1 in name order is "Kasa B", whose id is 1; position 0, used next, is "Kasa
            // A" with id 3.
            m_mdi->menu(QStringLiteral("mnuRSKasa"))->actions().at(1)->trigger();
        });
        QCOMPARE(chosen, QStringLiteral("1"));
        popup(list, QStringLiteral("pozycje"), row, [&](QMenu *) {
            m_mdi->menu(QStringLiteral("mnuRSKasa"))->actions().at(0)->trigger();
        });
        QCOMPARE(chosen, QStringLiteral("3"));
        // A register deleted since: the next popup shows one item fewer.
        db.execute(QStringLiteral("DELETE FROM swrka WHERE Indrka = 1"));
        popup(list, QStringLiteral("pozycje"), row,
              [&](QMenu *) { kasaItems = captions(m_mdi->menu(QStringLiteral("mnuRSKasa"))); });
        QCOMPARE(kasaItems, (QStringList{"Kasa A#3", "Kasa podgląd#4"}));
    }
}

// The buttons are numbers: 2 is the right one, as popup() passes it, and 1 the left one.
void TstListServices::popupNotShown_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("button");
    QTest::newRow("right press on an empty grid") << true << 2;
    QTest::newRow("left press on a row") << false << 1;
}

void TstListServices::popupNotShown()
{
    QFETCH(bool, empty);
    QFETCH(int, button);
    // Done before the window opens, so that its model loads no rows.
    if (empty)
        core::BazaDb.execute(QStringLiteral("DELETE FROM lista"));
    TestList *list = openList();
    int shows = 0;
    connect(m_mdi->mnuRSlownik(), &QMenu::aboutToShow, this, [&] { ++shows; });
    // A register item left from elsewhere goes in the clean-up (not on an empty grid).
    QAction *left = m_mdi->menu(QStringLiteral("mnuRSKasa"))->addAction(QStringLiteral("pozostały"));
    QPointer<QAction> guard(left);
    MainBridgesGet().GridPopupMenu(QStringLiteral("kardok"), button, 2, list, list->view, false, true);
    QCOMPARE(shows, 0);
    QApplication::processEvents();
    // processEvents() alone does not carry out deleteLater() here, so the deferred deletions are
    // forced before looking at the menu.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // On an empty grid the item is still there, otherwise it is gone. `left` may point to a
    // deleted action by now; it is compared as an address and not dereferenced.
    QCOMPARE(m_mdi->menu(QStringLiteral("mnuRSKasa"))->actions().contains(left), empty);

    // A right press below the last row of a short list shows the menu and
    // leaves the current row.
    if (!empty) {
        list->view->setCurrentIndex(list->model->index(2, 1));
        popup(list, QStringLiteral("kardok"), -1, [](QMenu *) {});
        // The counter is still connected, so 1 means this popup alone and confirms that the
        // earlier call showed nothing.
        QCOMPARE(shows, 1);
        QCOMPARE(list->view->currentIndex().row(), 2);
    }
}

// ---------------------------------------------------------------------------
// The list-window base
// ---------------------------------------------------------------------------

void TstListServices::realListWindow()
{
    // Fills the table behind the fixture window with 30 rows, so row 2 for the press and id 9 for
    // the search both exist.
    fixture::createFx(core::BazaDb, 30);
    auto *kar = static_cast<fixture::karTEST *>(
        FormOpen(QStringLiteral("karTEST"), [] { return new fixture::karTEST; }));
    QVERIFY(kar);
    QTableView *grid = kar->grid();
    GridModel *model = kar->DataSource();

    // A right press on a row of the grid: the row becomes current, our menu shows.
    QStringList shown;
    bool seen = false;
    {
        // The block ends the life of the timer before the checks, and with it the reference to
        // `seen`.
        const auto watch = watchMenu(seen, [&](QMenu *menu) { shown = visibleItems(menu); });
        // A real mouse event instead of a bridge call: this tests the way from the grid through
        // the list window to the menu. The press returns once the watcher has closed the menu.
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, QPoint(20, grid->rowViewportPosition(2) + 2));
    }
    QVERIFY(seen);
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(shown.contains(QStringLiteral("mnuRSZaznacz")));

    // Find in it, then copy the row found.
    m_mdi->runCommand(QStringLiteral("mnuKarZnajdz"));
    auto *dlg = qobject_cast<dlgZnajdz *>(FormFind(QStringLiteral("dlgZnajdz")));
    QVERIFY(dlg);
    QCOMPARE(dlg->target(), static_cast<QWidget *>(kar));
    QCOMPARE(dlg->cmbKolumna->entryText(1), QStringLiteral("Id"));
    dlg->txtSzukaj->setText(QStringLiteral("ŁÓDŹ HURT 9"));
    // Queued in case the search reaches the end of the list and asks; the test does not check
    // whether it did.
    m_answers << core::MessageBox::Yes;
    dlg->cmdSzukaj_Click();
    // The id of the found row is compared, not its position in the grid.
    QCOMPARE(model->rowId(grid->currentIndex().row()), 9);
    QCOMPARE(model->markedCount(), 1);
    m_mdi->runCommand(QStringLiteral("mnuEdycjaKopiujWiersze"));
    // The search marked the row it found, so copying takes exactly that one, without a separate
    // marking step.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Id\tNumer\tNazwa\tKwota\tData\tUwagi\t\r\n9\t9/2026\tŁódź Hurt 9\t9,50\t10.10.2026\t\t\r\n"));
    QCOMPARE(model->markedCount(), 0);
}

// Creates the QApplication the widgets need and runs the private slots. The moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstListServices)
#include "tst_listservices.moc"
