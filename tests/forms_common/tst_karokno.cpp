// The list-window base driven through the fixture window karTEST inside a
// real main window: sorting by header clicks, marking, keeping the position
// after an edit and a delete, the sum row, saved widths, activation and the
// grid context menu.

#include "core/kontekst.h"
#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "core/forms/dlgError.h"
#include "fixtures/mainbridges.h"
#include "fixtures/testenv.h"
#include "forms_common/query/cellformat.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/grid/gridwidths.h"
#include "forms_common/formservices.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "karTEST.h"
#include "main_window/mdiMenu.h"
#include "platform/settings/settingsstore.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace forms_common;
using fixture::karTEST;
using forms::grid::GridModel;
using main_window::mdiMenu;

namespace {

constexpr int kRows = 300;
const QString kCaption = QString::fromUtf8(karTEST::kCaption);
const QString kStandard = QStringLiteral("fx.data DESC, fx.id DESC ");

QString cell(QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// Types as the user does, Polish letters included.
void typeInto(QWidget *edit, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(edit, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QPoint headerPoint(QTableView *grid, int column)
{
    QHeaderView *h = grid->horizontalHeader();
    return {h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2};
}

QPoint rowPoint(QTableView *grid, int row, int column = 2)
{
    return {grid->columnViewportPosition(column) + 5, grid->rowViewportPosition(row) + 3};
}

} // namespace

class TstKarOkno : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void opensWithColumnsQueryOrderAndFilters();
    void headerClicksSort_data();
    void headerClicksSort();
    void tamperedStoredOrderFallsBack();
    void marksShownInClickOrder();
    void refreshRowKeepsPlaceAfterEditAndDelete();
    void sumRowStandsUnderItsColumns();
    void sumRowOfEmptyListAndColour_data();
    void sumRowOfEmptyListAndColour();
    void savedWidthsPerScreenWidth();
    void bandsRestoredOrSqueezed();
    void rowHeightRule_data();
    void rowHeightRule();
    void gridFontFromSetting();
    void baseChangeReadsTheOtherDatabase();
    void activationSwitchesListCommands();
    void contextMenuHookGetsKindAndState();
    void pickerHandsOverAndClosesFind();

private:
    karTEST *open(bool suma = true, const QString &name = QStringLiteral("karTEST"));

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<core::KontekstStaly> m_kontekst;
    std::unique_ptr<core::KontekstZakres> m_zakres;
    QPointer<mdiMenu> m_mdi;
    QStringList m_errors;
};

void TstKarOkno::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    fixture::createFx(m_env->db(), kRows);
    m_kontekst = std::make_unique<core::KontekstStaly>(&m_env->db());
    m_zakres = std::make_unique<core::KontekstZakres>(*m_kontekst);
}

void TstKarOkno::cleanupTestCase()
{
    m_zakres.reset();
    m_kontekst.reset();
    m_env.reset();
}

void TstKarOkno::init()
{
    // Every test starts from a fresh program key and fixture table.
    platform::settings::SettingsStore::instance().deleteTree(core::ProgramKluczBiezacy());
    core::RegPakietKeyCreate();
    m_errors.clear();
    core::ErrorPresenterSet([this](core::dlgError &dlg) {
        m_errors << dlg.windowTitle();
        dlg.close();
    });
    m_mdi = new mdiMenu;
    m_mdi->setComboDatabase(&m_env->db());
    m_mdi->resize(1000, 700);
    m_mdi->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi));
}

void TstKarOkno::cleanup()
{
    core::ErrorPresenterSet({});
    core::KomunikatPresenterSet({});
    for (QWidget *w : LoadedForms())
        if (w != m_mdi)
            delete FormFrame(w);
    delete m_mdi;
    m_env->db().execute(QStringLiteral("DELETE FROM fx"));
    m_env->db().executeScript(QStringLiteral("DROP TABLE fx;"));
    fixture::createFx(m_env->db(), kRows);
}

karTEST *TstKarOkno::open(bool suma, const QString &name)
{
    auto *w = static_cast<karTEST *>(
        FormOpen(name, [suma, name]() -> QWidget * { return new karTEST(KarOkno::Rodzaj::Kartoteka, name, suma); }));
    if (w)
        QTest::qWait(20);
    return w;
}

// The grid shows field i in column i, hidden key columns stay hidden, the
// standard order applies at first, the quick filter and a saved filter
// narrow the rows (the saved one shows its name) and UseFilter false
// forgets the saved filter.
void TstKarOkno::opensWithColumnsQueryOrderAndFilters()
{
    karTEST *w = open();
    QVERIFY(w);
    QTableView *grid = w->grid();
    QCOMPARE(w->windowTitle(), kCaption);
    QCOMPARE(FormTag(w), QStringLiteral("kartoteka"));
    QCOMPARE(grid->model()->rowCount(), kRows);
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Kwota"));
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(w->SortOrder(), kStandard);
    // Standard order: the latest date first (row 300 has 2026-01-21... the
    // top row holds the greatest data, ties by id descending).
    const QVariant top = m_env->db().scalar(QStringLiteral("SELECT numer FROM fx ORDER BY data DESC, id DESC LIMIT 1"));
    QCOMPARE(cell(grid, 0, 1), top.toString());
    QCOMPARE(w->biezacyWiersz(), 0);
    QCOMPARE(grid->currentIndex().column(), 1);   // the first visible column
    QCOMPARE(cell(grid, 0, 3).right(3), QStringLiteral(",50"));

    // Quick filter: typed and confirmed with Enter.
    typeInto(w->txtNazwa, QStringLiteral("łódź"));
    QTest::keyClick(w->txtNazwa, Qt::Key_Return);
    QCOMPARE(grid->model()->rowCount(), kRows / 3);
    QCOMPARE(w->FiltrOpis(), QStringLiteral("Nazwa = łódź; "));

    // A saved filter on top of it, with its name in the status bar.
    w->KarRefresh(true, QStringLiteral(" And ( fx.uwagi Is Not Null  )"), {}, QStringLiteral("Uwagi niepusta ; "),
                  QStringLiteral("Z uwagami"));
    QCOMPARE(grid->model()->rowCount(), kRows / 15);
    QCOMPARE(w->FiltrOpis(), QStringLiteral("Nazwa = łódź; Uwagi niepusta ; "));
    QCOMPARE(m_mdi->statusPanel(1)->text(), QStringLiteral("Filtr: Z uwagami"));
    w->KarRefresh(true);   // a refresh keeps it
    QCOMPARE(grid->model()->rowCount(), kRows / 15);
    w->KarRefresh(false);
    QCOMPARE(grid->model()->rowCount(), kRows / 3);
    QCOMPARE(m_mdi->statusPanel(1)->text(), QString());

    // A filter the database refuses is reported and dropped.
    w->KarRefresh(true, QStringLiteral(" And ( fx.brak = 1 )"), {}, {}, QStringLiteral("Zły"));
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(!w->Filtr().isActive());
    QCOMPARE(grid->model()->rowCount(), kRows / 3);
}

// Header clicks as the user makes them: plain, Ctrl, and a Shift click
// that selects several columns; the list follows the new order.
void TstKarOkno::headerClicksSort_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("modifiers");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("firstNumer");   // SQL for the expected first row
    QTest::addColumn<int>("arrow");            // the column with the sort arrow
    QTest::addColumn<bool>("descending");

    const int none = int(Qt::NoModifier), ctrl = int(Qt::ControlModifier), shift = int(Qt::ShiftModifier);
    QTest::newRow("plain click sorts by the column") << kStandard << QList<int>{3} << QList<int>{none}
                                                     << "4 ASC" << "ORDER BY kwota ASC, id" << 3 << false;
    QTest::newRow("second plain click descends") << kStandard << QList<int>{3, 3} << QList<int>{none, none}
                                                  << "4 DESC" << "ORDER BY kwota DESC, id" << 3 << true;
    QTest::newRow("standard column gives the ascending twin") << kStandard << QList<int>{4} << QList<int>{none}
                                                              << "fx.data ASC, fx.id ASC " << "ORDER BY data ASC, id ASC" << 4 << false;
    QTest::newRow("standard column back to the standard order")
        << "4 ASC" << QList<int>{4} << QList<int>{none} << kStandard << "ORDER BY data DESC, id DESC" << 4 << true;
    QTest::newRow("ctrl click appends, second toggles")
        << "5 ASC" << QList<int>{2, 2} << QList<int>{ctrl, ctrl} << "5 ASC, 3 DESC"
        << "ORDER BY data ASC, nazwa DESC, id" << 4 << false;
    QTest::newRow("ctrl on the standard column appends it")
        << "3 ASC" << QList<int>{4} << QList<int>{ctrl} << "3 ASC, " + kStandard
        << "ORDER BY nazwa ASC, data DESC, id DESC" << 2 << false;
    QTest::newRow("shift click over several columns changes nothing")
        << "4 ASC" << QList<int>{1, 3} << QList<int>{none, shift} << "2 ASC" << "ORDER BY numer ASC, id" << 1 << false;
}

void TstKarOkno::headerClicksSort()
{
    QFETCH(QString, start);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, modifiers);
    QFETCH(QString, order);
    QFETCH(QString, firstNumer);
    QFETCH(int, arrow);
    QFETCH(bool, descending);

    core::RegParProgSave(QStringLiteral("Order ") + kCaption, start);
    karTEST *w = open();
    QCOMPARE(w->SortOrder(), start);
    QHeaderView *h = w->grid()->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i)
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers[i]),
                          headerPoint(w->grid(), columns[i]));
    QCOMPARE(w->SortOrder(), order);
    const QString expected = m_env->db()
                                 .scalar(QStringLiteral("SELECT numer FROM fx ") + firstNumer + QStringLiteral(" LIMIT 1"))
                                 .toString();
    QCOMPARE(cell(w->grid(), 0, 1), expected);
    // The header shows the order's first column with its direction.
    QVERIFY(h->isSortIndicatorShown());
    QCOMPARE(h->sortIndicatorSection(), arrow);
    QCOMPARE(h->sortIndicatorOrder(), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The order is saved with the settings.
    w->KarSaveParam(QStringLiteral("1"));
    QCOMPARE(core::RegParProgRead(QStringLiteral("Order ") + kCaption), order);
}

// A stored order that is not made of column numbers and the window's own
// order never reaches SQL: the window opens in its standard order.
void TstKarOkno::tamperedStoredOrderFallsBack()
{
    core::RegParProgSave(QStringLiteral("Order ") + kCaption, QStringLiteral("1; DELETE FROM fx"));
    karTEST *w = open();
    QCOMPARE(w->SortOrder(), kStandard);
    QCOMPARE(w->grid()->model()->rowCount(), kRows);
    QVERIFY(m_errors.isEmpty());
}

// Shift/Ctrl/Alt clicks mark rows in click order; marked rows are drawn in
// the highlight colour, others not; a refresh clears the marks.
void TstKarOkno::marksShownInClickOrder()
{
    karTEST *w = open();
    QTableView *grid = w->grid();
    GridModel *model = w->DataSource();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(grid, 4));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(grid, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::AltModifier, rowPoint(grid, 7));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(grid, 9));   // moves only
    const std::vector<qint64> expected{model->rowId(4), model->rowId(1), model->rowId(7)};
    QCOMPARE(model->selection().ids(), expected);
    QCOMPARE(w->biezacyWiersz(), 9);

    const QImage image = grid->viewport()->grab().toImage();
    const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
    auto shade = [&](int row) {
        // Right end of the name cell: no text there.
        const QPoint p(grid->columnViewportPosition(2) + grid->columnWidth(2) - 3, grid->rowViewportPosition(row) + 4);
        const qreal dpr = image.devicePixelRatio();
        return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
    };
    // The record selector points at the current row only.
    const QImage selector = grid->verticalHeader()->viewport()->grab().toImage();
    auto dark = [&](int row) {
        int n = 0;
        const qreal dpr = selector.devicePixelRatio();
        for (int y = grid->rowViewportPosition(row); y < grid->rowViewportPosition(row) + grid->rowHeight(row); ++y)
            for (int x = 0; x < grid->verticalHeader()->width(); ++x)
                n += selector.pixelColor(int(x * dpr), int(y * dpr)).lightness() < 80;
        return n;
    };
    QVERIFY(dark(9) > 5);
    QCOMPARE(dark(4), 0);
    QCOMPARE(shade(4), highlight);
    QCOMPARE(shade(7), highlight);
    QVERIFY(shade(2) != highlight);
    QVERIFY(shade(9) != highlight);

    w->KarRefresh(true);
    QCOMPARE(model->markedCount(), 0);
}

// After an edit the row is current again at its new place, in the same
// place of the window; after a delete the row that took its place is.
void TstKarOkno::refreshRowKeepsPlaceAfterEditAndDelete()
{
    core::RegParProgSave(QStringLiteral("Order ") + kCaption, QStringLiteral("2 ASC"));
    karTEST *w = open();
    QTableView *grid = w->grid();
    GridModel *model = w->DataSource();
    // Down to row 120, five rows under the top of the window.
    grid->verticalScrollBar()->setValue(115);
    w->setBiezacyWiersz(120);
    QCOMPARE(grid->rowAt(0), 115);
    const qint64 edited = w->biezacyId();

    // The editor renames the number so that the row moves up the list.
    m_env->db().execute(QStringLiteral("UPDATE fx SET numer = '0' || numer WHERE id = ?"), {edited});
    w->KarRefreshRow(QStringLiteral("Popraw"), edited);
    QCOMPARE(w->biezacyId(), edited);
    QCOMPARE(w->biezacyWiersz(), 0);
    QCOMPARE(w->biezacyWiersz() - grid->rowAt(0), 0);   // at the top: no room above it

    // Back down: another row in the middle of the window, then a numbering
    // change that keeps it in the middle.
    grid->verticalScrollBar()->setValue(200);
    w->setBiezacyWiersz(206);
    const qint64 second = w->biezacyId();
    const QString numer = cell(grid, 206, 1);
    m_env->db().execute(QStringLiteral("UPDATE fx SET nazwa = 'Zmieniona' WHERE id = ?"), {second});
    w->KarRefreshRow(QStringLiteral("Popraw"), second);
    QCOMPARE(w->biezacyId(), second);
    QCOMPARE(w->biezacyWiersz(), 206);
    QCOMPARE(grid->rowAt(0), 200);
    QCOMPARE(cell(grid, 206, 2), QStringLiteral("Zmieniona"));

    // Deleted: the next row moves into its place, which stays current.
    const qint64 next = model->rowId(207);
    m_env->db().execute(QStringLiteral("DELETE FROM fx WHERE id = ?"), {second});
    w->KarRefreshRow(QStringLiteral("Usun"), second);
    QCOMPARE(model->rowCount(), kRows - 1);
    QCOMPARE(w->biezacyWiersz(), 206);
    QCOMPARE(w->biezacyId(), next);
    QCOMPARE(grid->rowAt(0), 200);
    QVERIFY(cell(grid, 206, 1) != numer);

    // The last row deleted: the new last row is current.
    const int last = model->rowCount() - 1;
    w->setBiezacyWiersz(last);
    const qint64 lastId = w->biezacyId();
    m_env->db().execute(QStringLiteral("DELETE FROM fx WHERE id = ?"), {lastId});
    w->KarRefreshRow(QStringLiteral("Usun"), lastId);
    QCOMPARE(w->biezacyWiersz(), last - 1);

    // Scrolled sideways in a later column: a refresh and a row refresh
    // keep both.
    grid->horizontalHeader()->resizeSection(2, 1200);
    QTest::qWait(50);
    grid->setCurrentIndex(model->index(10, 4));
    grid->horizontalScrollBar()->setValue(250);
    w->KarRefreshRow(QStringLiteral("Popraw"), model->rowId(10));
    QCOMPARE(grid->currentIndex().column(), 4);
    QCOMPARE(grid->horizontalScrollBar()->value(), 250);
    w->KarRefresh(true);
    QCOMPARE(w->biezacyWiersz(), 0);
    QCOMPARE(grid->currentIndex().column(), 4);
    QCOMPARE(grid->horizontalScrollBar()->value(), 250);
    QVERIFY(m_errors.isEmpty());
}

// The sum row: totals by SQL under their columns (the hidden key column
// takes no room), following the quick filter, a widened column and
// sideways scrolling.
void TstKarOkno::sumRowStandsUnderItsColumns()
{
    karTEST *w = open();
    QTableView *grid = w->grid();
    QVERIFY(!w->SumaWidoczna());
    w->KarSumuj(true);
    QVERIFY(w->pboxSuma()->isVisible());
    QTableWidget *s = w->gridSuma();
    QCOMPARE(s->columnCount(), 7);
    QVERIFY(s->isColumnHidden(1));
    QCOMPARE(s->item(0, 2)->text(), QStringLiteral("300"));
    // 300 rows of i,50 zł: 45 150 + 150 zł.
    QCOMPARE(s->item(0, 4)->text(), forms::grid::displayText(forms::grid::ColumnFormat::Money, qint64(453000000)));
    QVERIFY(!s->item(0, 3) || s->item(0, 3)->text().isEmpty());

    auto x = [](QAbstractItemView *v, int column) {
        auto *t = qobject_cast<QTableView *>(v);
        return v->viewport()->mapToGlobal(QPoint(t->columnViewportPosition(column), 0)).x();
    };
    auto aligned = [&] {
        for (int i = 1; i < 6; ++i)
            if (!grid->isColumnHidden(i) && x(s, i + 1) != x(grid, i))
                return false;
        return true;
    };
    QTRY_VERIFY(aligned());
    const int low = w->pboxSuma()->height();

    // The totals follow the list's condition.
    typeInto(w->txtNazwa, QStringLiteral("hurt"));
    QTest::keyClick(w->txtNazwa, Qt::Key_Return);
    QCOMPARE(s->item(0, 2)->text(), QStringLiteral("100"));

    // Widened past the window: the row grows for its scroll bar; a hidden
    // column has no sum column.
    grid->setColumnHidden(5, true);
    grid->horizontalHeader()->resizeSection(2, 1200);
    QVERIFY(s->isColumnHidden(6));
    QCOMPARE(s->columnWidth(3), 1200);
    QTRY_VERIFY(w->pboxSuma()->height() > low);
    QTRY_VERIFY(aligned());

    // Moving right through the cells scrolls both rows alike.
    QTest::qWait(50);   // the grid lays itself out after the resize
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(grid, Qt::Key_Right);
    QTRY_VERIFY(grid->horizontalScrollBar()->value() > 0);
    QCOMPARE(s->horizontalScrollBar()->value(), grid->horizontalScrollBar()->value());
    QTRY_VERIFY(aligned());
    // And the sum row's own scroll bar moves the grid.
    s->horizontalScrollBar()->setValue(0);
    QCOMPARE(grid->horizontalScrollBar()->value(), 0);

    // Hidden, a resize leaves the sum row alone; shown again it takes it.
    w->KarSumuj(false);
    QVERIFY(!w->pboxSuma()->isVisible());
    grid->horizontalHeader()->resizeSection(3, 150);
    QCOMPARE(s->columnWidth(4), 93);
    w->KarSumuj(true);
    QCOMPARE(s->columnWidth(4), 150);
}

// A list without rows counts 0 and sums nothing; the sum row takes the
// disabled-field colour, or the window's with the setting 1.
void TstKarOkno::sumRowOfEmptyListAndColour_data()
{
    QTest::addColumn<QString>("kolor");
    QTest::newRow("window background") << "1";
    QTest::newRow("a colour of its own") << "255";
}

void TstKarOkno::sumRowOfEmptyListAndColour()
{
    QFETCH(QString, kolor);
    const QString before = core::KolorTla;
    core::KolorTla = kolor;
    karTEST *w = open();
    core::KolorTla = before;
    typeInto(w->txtNazwa, QStringLiteral("nikt"));
    QTest::keyClick(w->txtNazwa, Qt::Key_Return);
    QCOMPARE(w->grid()->model()->rowCount(), 0);
    w->KarSumuj(true);
    QTableWidget *s = w->gridSuma();
    QCOMPARE(s->item(0, 2)->text(), QStringLiteral("0"));
    QCOMPARE(s->item(0, 4)->text(), QString());
    const QColor expected = kolor == QLatin1String("1") ? QApplication::palette(s).color(QPalette::Base)
                                                        : SystemColor(kolor.toLongLong());
    QCOMPARE(s->palette().color(QPalette::Base), expected);
    QVERIFY(m_errors.isEmpty());
}

// "Zapisz ustawienia": widths, hidden columns and row height under the
// screen width's key; reopening restores them; a key of another screen
// width is not read; "0" brings the designed widths back next time.
void TstKarOkno::savedWidthsPerScreenWidth()
{
    const QString pk = core::ProgramKluczBiezacy();
    const int screen = KarOkno::SzerokoscEkranu();
    const QString key = forms::grid::columnsKey(pk, kCaption, screen);
    karTEST *w = open();
    QCOMPARE(core::RegRead(pk, QStringLiteral("Kol ") + kCaption), QStringLiteral("0"));
    QTableView *grid = w->grid();
    QCOMPARE(grid->columnWidth(2), 2400 / 15);
    grid->horizontalHeader()->resizeSection(2, 300);
    grid->setColumnHidden(5, true);
    grid->verticalHeader()->setDefaultSectionSize(24);
    w->KarSaveParam(QStringLiteral("1"));
    QCOMPARE(core::RegRead(pk, QStringLiteral("Kol ") + kCaption), QStringLiteral("1"));
    QCOMPARE(core::RegRead(key, QStringLiteral("Kol 2 Width")), QStringLiteral("4500"));
    QCOMPARE(core::RegRead(key, QStringLiteral("Kol 5 Width")), QStringLiteral("0"));
    QCOMPARE(core::RegRead(key, QStringLiteral("Row Height")), QStringLiteral("360"));
    const QString bars = forms::grid::barsKey(pk, kCaption, screen);
    QCOMPARE(core::RegRead(bars, QStringLiteral("Bar 1 Width")).toInt(), w->pasek()->bandWidth(1) * 15);
    // Another screen's widths stay with that screen.
    core::RegWrite(forms::grid::columnsKey(pk, kCaption, screen + 256), QStringLiteral("Kol 3 Width"),
                   QStringLiteral("3000"));
    FormUnload(w);
    QTRY_VERIFY(!FormIsLoaded(QStringLiteral("karTEST")));

    w = open();
    grid = w->grid();
    QCOMPARE(grid->columnWidth(2), 300);
    QVERIFY(grid->isColumnHidden(5));
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(grid->columnWidth(3), 1400 / 15);
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 24);
    QCOMPARE(grid->rowHeight(0), 24);
    QCOMPARE(w->pasek()->bandWidth(1), core::RegRead(bars, QStringLiteral("Bar 1 Width")).toInt() / 15);

    // "0": the standard order now, the designed widths from the next opening.
    QStringList told;
    core::KomunikatPresenterSet([&told](core::MessageBox::Icon, const QString &, const QString &text,
                                        core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        told << text;
        return core::MessageBox::Ok;
    });
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, headerPoint(grid, 1));
    QCOMPARE(w->SortOrder(), QStringLiteral("2 ASC"));
    w->KarSaveParam(QStringLiteral("0"));
    QCOMPARE(w->SortOrder(), kStandard);
    QCOMPARE(told, QStringList{QStringLiteral(
                       "Standardowa szerokość kolumn tablicy zostanie ustawiona po ponownym otwarciu okna.")});
    QCOMPARE(core::RegRead(pk, QStringLiteral("Kol ") + kCaption), QStringLiteral("0"));
    QCOMPARE(grid->columnWidth(2), 300);   // until the window opens again
    FormUnload(w);
    QTRY_VERIFY(!FormIsLoaded(QStringLiteral("karTEST")));
    w = open();
    QCOMPARE(w->grid()->columnWidth(2), 2400 / 15);
    QVERIFY(!w->grid()->isColumnHidden(5));
}

// Band widths: nothing saved gives the last band at least 5000 twips;
// saved widths come back; widths that would wrap the strip into a second
// row give every band its minimum width.
void TstKarOkno::bandsRestoredOrSqueezed()
{
    const QString bars = forms::grid::barsKey(core::ProgramKluczBiezacy(), kCaption, KarOkno::SzerokoscEkranu());
    karTEST *w = open();
    QCOMPARE(w->pasek()->bandCount(), 2);
    QVERIFY(w->pasek()->bandWidth(2) >= forms::grid::kLastBandTwips / 15);
    FormUnload(w);
    QTRY_VERIFY(!FormIsLoaded(QStringLiteral("karTEST")));

    core::RegWrite(bars, QStringLiteral("Bar 1 Width"), QStringLiteral("4500"));
    w = open();
    QCOMPARE(w->pasek()->bandWidth(1), 300);
    FormUnload(w);
    QTRY_VERIFY(!FormIsLoaded(QStringLiteral("karTEST")));

    core::RegWrite(bars, QStringLiteral("Bar 1 Width"), QStringLiteral("12000"));
    core::RegWrite(bars, QStringLiteral("Bar 2 Width"), QStringLiteral("12000"));
    w = open();
    QCOMPARE(w->pasek()->bandWidth(1), w->pasek()->bandMinimumWidth(1));
}

// Saved row heights of 226 twips and less are not restored.
void TstKarOkno::rowHeightRule_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("pixels");   // 0: the designed height
    QTest::newRow("226 kept designed") << "226" << 0;
    QTest::newRow("227 restored") << "227" << 15;
    QTest::newRow("600 restored") << "600" << 40;
}

void TstKarOkno::rowHeightRule()
{
    QFETCH(QString, saved);
    QFETCH(int, pixels);
    const QString pk = core::ProgramKluczBiezacy();
    core::RegWrite(pk, QStringLiteral("Kol ") + kCaption, QStringLiteral("1"));
    core::RegWrite(forms::grid::columnsKey(pk, kCaption, KarOkno::SzerokoscEkranu()), QStringLiteral("Row Height"),
                   saved);
    karTEST *w = open();
    const int designed = std::max(15, w->grid()->fontMetrics().height() + 4);
    QCOMPARE(w->grid()->rowHeight(0), pixels ? pixels : designed);
}

// The grid font size of the program parameters, when set.
void TstKarOkno::gridFontFromSetting()
{
    const QString before = core::RozmiarCzcionkiKartoteki;
    karTEST *w = open();
    const int size = w->grid()->font().pointSize();
    core::RozmiarCzcionkiKartoteki = QStringLiteral("0");
    KarGridRefreshAll();
    QCOMPARE(w->grid()->font().pointSize(), size);
    core::RozmiarCzcionkiKartoteki = QStringLiteral("14");
    KarGridRefreshAll();
    QCOMPARE(w->grid()->font().pointSize(), 14);
    QVERIFY(w->grid()->rowHeight(0) >= QFontMetrics(w->grid()->font()).height());
    core::RozmiarCzcionkiKartoteki = before;
}

// Another database: the window loads again over it, without the saved
// filter it had, its order and widths kept.
void TstKarOkno::baseChangeReadsTheOtherDatabase()
{
    platform::db::Database other;
    other.open(m_env->createDatabase(QStringLiteral("Druga.mdb")));
    fixture::createFx(other, 7);
    core::RegParProgSave(QStringLiteral("Order ") + kCaption, QStringLiteral("2 DESC"));
    karTEST *w = open();
    w->KarSumuj(true);
    w->KarRefresh(true, QStringLiteral(" And ( fx.uwagi Is Not Null  )"), {}, {}, QStringLiteral("Z uwagami"));
    QCOMPARE(w->grid()->model()->rowCount(), kRows / 5);

    {
        core::KontekstStaly druga(&other);
        core::KontekstZakres zakres(druga);
        w->BaseChange();
    }
    QCOMPARE(&w->DataSource()->database(), &other);
    QCOMPARE(w->grid()->model()->rowCount(), 7);
    QVERIFY(!w->Filtr().isActive());
    QCOMPARE(w->SortOrder(), QStringLiteral("2 DESC"));
    QCOMPARE(cell(w->grid(), 0, 1), QStringLiteral("7/2026"));
    QVERIFY(w->grid()->isColumnHidden(0));
    QCOMPARE(w->biezacyWiersz(), 0);
    QVERIFY(m_errors.isEmpty());
    FormUnload(w);
    QTRY_VERIFY(!FormIsLoaded(QStringLiteral("karTEST")));
}

// Activating a list window switches the main window's list commands on
// (with the sum check as the window's sum row shows), another child window
// takes them over, closing the last one switches them off.
void TstKarOkno::activationSwitchesListCommands()
{
    const QStringList commands{"mnuKarZnajdz", "mnuEdycjaZaznaczWiersze", "mnuEdycjaKopiujWiersze", "mnuKarFiltr",
                               "mnuKarSumuj", "mnuRSSumuj"};
    auto sumuj = [this] {
        for (QAction *b : m_mdi->toolButtons())
            if (b->toolTip() == QLatin1String("Sumuj"))
                return b;
        return static_cast<QAction *>(nullptr);
    };
    for (const QString &c : commands)
        QVERIFY2(!m_mdi->menuCommand(c)->isEnabled(), qPrintable(c));

    karTEST *w = open();
    QTRY_VERIFY(w->Aktywne());
    for (const QString &c : commands)
        QVERIFY2(m_mdi->menuCommand(c)->isEnabled(), qPrintable(c));
    QVERIFY(!m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isChecked());

    // The sum command as the main window runs it: KarSumuj, then the sum
    // commands brought into line.
    w->KarSumuj(true);
    MainBridgesGet().SumujRefresh();
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isChecked());
    QVERIFY(sumuj()->isChecked());

    // A list window without a sum row: the commands stay, "Sumuj" goes.
    karTEST *bez = open(false, QStringLiteral("karBEZSUM"));
    QTRY_VERIFY(bez->Aktywne());
    QVERIFY(!w->Aktywne());
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuKarZnajdz"))->isEnabled());
    QVERIFY(!m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isEnabled());
    QVERIFY(!sumuj()->isEnabled());
    QVERIFY(!sumuj()->isChecked());

    // Back to the first: its sum row is still shown.
    m_mdi->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormFrame(w)));
    QTRY_VERIFY(w->Aktywne());
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isChecked());
    QVERIFY(sumuj()->isEnabled());

    FormUnload(bez);
    FormUnload(w);
    QTRY_VERIFY(!FormIsLoaded(QStringLiteral("karTEST")));
    for (const QString &c : commands)
        QVERIFY2(!m_mdi->menuCommand(c)->isEnabled(), qPrintable(c));
}

// A right click hands the window's kind and state to the grid context
// menu; a picker is "daj" with no sum.
void TstKarOkno::contextMenuHookGetsKindAndState()
{
    struct Call {
        QString kind;
        int button, y;
        QWidget *window;
        QTableView *grid;
        bool sum, nowy;
    };
    struct Menu : MainBridges {
        QList<Call> calls;
        void GridPopupMenu(const QString &kind, int button, int y, QWidget *window, QTableView *grid, bool sum,
                           bool nowy) override
        {
            calls.append({kind, button, y, window, grid, sum, nowy});
        }
    } menu;
    const fixture::MainBridgesScope zakres(menu);
    QList<Call> &calls = menu.calls;
    karTEST *w = open();
    w->KarSumuj(true);
    const QPoint p = rowPoint(w->grid(), 3);
    QTest::mouseClick(w->grid()->viewport(), Qt::RightButton, Qt::NoModifier, p);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].kind, QStringLiteral("kardok"));
    QCOMPARE(calls[0].button, 2);
    QCOMPARE(calls[0].y, p.y());
    QCOMPARE(calls[0].window, static_cast<QWidget *>(w));
    QCOMPARE(calls[0].grid, w->grid());
    QVERIFY(calls[0].sum);
    QVERIFY(calls[0].nowy);

    auto *picker = new karTEST(KarOkno::Rodzaj::Wybor, QStringLiteral("dajTEST"), true, m_mdi);
    picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QTest::mouseClick(picker->grid()->viewport(), Qt::RightButton, Qt::NoModifier, rowPoint(picker->grid(), 0));
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[1].kind, QStringLiteral("daj"));
    QVERIFY(!calls[1].sum);
    QVERIFY(!calls[1].nowy);
}

// A picker: two band rows; a double click or Enter hands the current row
// over; the hand-over and closing unload the find dialog.
void TstKarOkno::pickerHandsOverAndClosesFind()
{
    QPointer<karTEST> picker = new karTEST(KarOkno::Rodzaj::Wybor, QStringLiteral("dajTEST"), true, m_mdi);
    picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QCOMPARE(picker->pasek()->rowCount(), 2);
    QVERIFY(picker->isWindow());

    auto *znajdz = new QWidget(m_mdi, Qt::Dialog);
    znajdz->setObjectName(QStringLiteral("dlgZnajdz"));
    FormLoaded(znajdz);
    QTableView *grid = picker->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(grid, 2));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(grid, 2));
    QCOMPARE(picker->wpisano, QList<qint64>{picker->DataSource()->rowId(2)});
    QTRY_VERIFY(!FormIsLoaded(QStringLiteral("dlgZnajdz")));

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(picker->wpisano.size(), 2);
    QCOMPARE(picker->wpisano.last(), picker->DataSource()->rowId(3));

    auto *znajdz2 = new QWidget(m_mdi, Qt::Dialog);
    znajdz2->setObjectName(QStringLiteral("dlgZnajdz"));
    FormLoaded(znajdz2);
    picker->close();
    QTRY_VERIFY(!FormIsLoaded(QStringLiteral("dlgZnajdz")));
    QTRY_VERIFY(picker.isNull());
}

QTEST_MAIN(TstKarOkno)
#include "tst_karokno.moc"
