// The list grid's data side: sort-order clicks and stored orders, the lazily
// read model (keyset pages against the plain ORDER BY), marking and
// keeping the row after an edit or delete, copying rows, the sum row, saved
// widths and find.

#include "fixtures/testenv.h"
#include "forms_common/query/cellformat.h"
#include "forms_common/grid/gridcopy.h"
#include "forms_common/grid/gridfind.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/grid/gridsortorder.h"
#include "forms_common/query/gridsum.h"
#include "forms_common/grid/gridwidths.h"
#include "platform/settings/settingsstore.h"

#include <QtTest>

#include <sqlite3.h>

using namespace forms::grid;
using platform::db::Database;

namespace {

const QString kStandard = QStringLiteral("kadok.rok DESC, kadok.miesiac DESC, Val(kadok.numer) DESC ");
const QString kTwin = QStringLiteral("kadok.rok ASC, kadok.miesiac ASC, Val(kadok.numer) ASC ");

// A small cash document list: column 0 (register) and 9 (remarks) hidden.
ListQuery cashList()
{
    ListQuery q;
    q.fields = {
        {QStringLiteral("kadok.Indrka"), QStringLiteral("Rejestr"), ColumnFormat::Number, true},
        {QStringLiteral("kadok.Inddok"), QStringLiteral("Dokument")},
        {QStringLiteral("swopk.nazwa"), QStringLiteral("Operacja")},
        {QStringLiteral("kadok.Numer"), QStringLiteral("Numer")},
        {QStringLiteral("kadok.Data"), QStringLiteral("Data"), ColumnFormat::Date},
        {QStringLiteral("kadok.Nazkon"), QStringLiteral("Kontrahent")},
        {QStringLiteral("kadok.Ma"), QStringLiteral("Wpłata"), ColumnFormat::Money},
        {QStringLiteral("kadok.Wn"), QStringLiteral("Wypłata"), ColumnFormat::Money},
        {QStringLiteral("kadok.wskzam"), QStringLiteral("Zamknięty"), ColumnFormat::YesNo},
        {QStringLiteral("kadok.Uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, true},
    };
    q.from = QStringLiteral("kadok");
    q.lookups = {{QStringLiteral("swopk"), QStringLiteral("kadok.Indopk = swopk.Indopk")}};
    q.conditions = {{QStringLiteral("kadok.Indrka = ?"), {1}}};
    q.rowId = QStringLiteral("kadok.rowid");
    q.standardOrder = kStandard;
    q.standardColumn = 3;
    return q;
}

struct Doc {
    QString numer;
    QString data;            // ISO
    QString nazkon;
    QVariant ma, wn;         // ten-thousandths or Null
    QVariant uwagi = QVariant();
    int indopk = 1;
    int indrka = 1;
};

qint64 insertDoc(Database &db, const Doc &d)
{
    db.execute(QStringLiteral(
                   "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Nazkon, "
                   "SaldoPocz, Ma, Wn, SaldoKonc, Uwagi, Indoso, Datazap) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0, ?, 'AD', '2026-12-14 12:00:00')"),
               {d.indrka, d.numer, d.data, d.data.mid(5, 2).toInt(), d.data.left(4).toInt(),
                d.ma.isNull() ? QStringLiteral("KW") : QStringLiteral("KP"), d.indopk, d.nazkon, d.ma,
                d.wn, d.uwagi});
    return db.lastInsertId();
}

void addRegisterAndOperations(Database &db)
{
    db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa) VALUES (1, 'Kasa'), (2, 'Druga')"));
    db.execute(QStringLiteral("INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (1, 'Wpłata', 'KP'), "
                              "(2, 'Wypłata', 'KW')"));
}

// Sixty documents over three months with repeated numbers' leading digits,
// Null amounts, equal names differing only in case and Polish letters.
void fillMany(Database &db)
{
    addRegisterAndOperations(db);
    static const char *names[] = {"Łukasz", "łukasz", "Lucyna", "Żaneta", "Ala", "ala"};
    platform::db::Transaction tx(db);
    for (int i = 0; i < 60; ++i) {
        Doc d;
        const int month = 10 + i % 3;
        d.numer = QStringLiteral("%1/%2").arg(i % 17 + 1).arg(i);
        d.data = QStringLiteral("2026-%1-%2").arg(month).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        d.nazkon = i % 7 == 0 ? QString() : QString::fromUtf8(names[i % 6]);
        if (i % 4 != 0)
            d.ma = qlonglong((i % 5) * 10000);
        if (i % 3 == 0)
            d.wn = qlonglong(i * 1500);
        d.indopk = i == 13 ? 9 : 1 + i % 2;   // row 13: an operation deleted from the dictionary
        insertDoc(db, d);
    }
    tx.commit();
}

// The list in the plain ORDER BY of the whole query (no keyset, no pages).
std::vector<qint64> orderByIds(Database &db, const ListQuery &q, const std::vector<OrderKey> &order)
{
    QString sql = q.listSql(order);
    sql.replace(QLatin1String("SELECT ") + q.selectList(), QLatin1String("SELECT ") + q.rowId);
    std::vector<qint64> ids;
    auto st = db.prepare(sql);
    st.bindAll(q.whereParams());
    while (st.step())
        ids.push_back(st.value(0).toLongLong());
    return ids;
}

// A second connection that writes at once or fails: proves that the grid
// holds no statement (and so no shared lock) open at that moment.
bool otherCopyCanWrite(const TestEnv &env)
{
    Database other;
    platform::db::OpenOptions o;
    o.busyTimeoutMs = 0;
    other.open(env.databasePath(), o);
    try {
        other.execute(QStringLiteral("UPDATE swrka SET nazwa = nazwa WHERE Indrka = 1"));
        return true;
    } catch (const platform::db::DbError &) {
        return false;
    }
}

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void sortOrderClicks_data();
    void sortOrderClicks();
    void storedSortOrder_data();
    void storedSortOrder();
    void orderItems_data();
    void orderItems();

    void pagesFollowTheOrder_data();
    void pagesFollowTheOrder();
    void pagesHoldNoLockAndStayBounded();
    void deepJumpKeepsNoPagesInCache();
    void cellTexts_data();
    void cellTexts();
    void keepsTheRowAfterEditAndDelete();
    void marksKeepTheirOrder();

    void copyCleansCells_data();
    void copyCleansCells();
    void copyMarkedRowsInMarkingOrder();
    void copyAllRows();
    void copyNothingMarkedOrEmpty();
    void copyStopsOnEscape_data();
    void copyStopsOnEscape();

    void sumRowFollowsColumnsAndFilter();
    void sumRowLayout_data();
    void sumRowLayout();

    void widthsPerScreenWidth();
    void readTwips_data();
    void readTwips();

    void findStartAndWrap();
    void findColumnsCaseAndFormats_data();
    void findColumnsCaseAndFormats();
    void findInEmptyList();
    void findStopsAndSurvivesItsModel();
    void findInTableOrderGivesTheSameRow();
    void findSplitBetweenReadersGivesTheSameRow();
    void findSplitStopsFallsBackAndClosesItsReaders();
};

// ---------------------------------------------------------------------------
// Sort order
// ---------------------------------------------------------------------------

void TestGrid::sortOrderClicks_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("lastSelected");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain toggles to DESC") << "4 ASC" << 3 << 3 << false << "4 DESC";
    QTest::newRow("plain toggles back") << "4 DESC" << 3 << 3 << false << "4 ASC";
    QTest::newRow("other column, whole ordinal") << "12 ASC" << 0 << 0 << false << "1 ASC";
    QTest::newRow("plain with a DESC elsewhere") << "2 ASC, 3 DESC" << 1 << 1 << false << "2 ASC";
    QTest::newRow("ctrl appends") << "3 ASC" << 1 << 1 << true << "3 ASC, 2 ASC";
    QTest::newRow("ctrl toggles its item") << "3 ASC, 2 ASC" << 1 << 1 << true << "3 ASC, 2 DESC";
    QTest::newRow("ctrl toggles DESC back") << "3 ASC, 2 DESC" << 1 << 1 << true << "3 ASC, 2 ASC";
    QTest::newRow("ctrl leaves 12 alone") << "12 DESC" << 1 << 1 << true << "12 DESC, 2 ASC";
    QTest::newRow("standard to twin") << kStandard << 2 << 2 << false << kTwin;
    QTest::newRow("twin to standard") << kTwin << 2 << 2 << false << kStandard;
    QTest::newRow("column to standard") << "5 ASC" << 2 << 2 << false << kStandard;
    QTest::newRow("ctrl appends standard") << "5 ASC" << 2 << 2 << true << "5 ASC, " + kStandard;
    QTest::newRow("ctrl swaps standard in a mix") << "5 ASC, " + kStandard << 2 << 2 << true
                                                  << "5 ASC, " + kTwin;
    QTest::newRow("ctrl swaps twin back") << kTwin + ", 2 ASC" << 2 << 2 << true << kStandard + ", 2 ASC";
    QTest::newRow("selection over columns") << "4 ASC" << 3 << 5 << false << "4 ASC";
}

void TestGrid::sortOrderClicks()
{
    QFETCH(QString, order);
    QFETCH(int, column);
    QFETCH(int, lastSelected);
    QFETCH(bool, ctrl);
    QFETCH(QString, expected);
    // The standard order stands on column 2 here.
    QCOMPARE(GridSortOrder(order, column, column, lastSelected, 2, kStandard, ctrl), expected);
}

void TestGrid::storedSortOrder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("standard") << kStandard << true;
    QTest::newRow("twin") << kTwin << true;
    QTest::newRow("bare column") << "5 " << true;
    QTest::newRow("columns") << "4 ASC, 2 DESC" << true;
    QTest::newRow("mix") << "7 DESC, " + kStandard << true;
    QTest::newRow("twin then column") << kTwin + ", 3 DESC" << true;
    QTest::newRow("statement") << "1; DELETE FROM kadok" << false;
    QTest::newRow("subquery") << "(SELECT haslo FROM dboso) DESC" << false;
    QTest::newRow("beyond the columns") << "11 ASC" << false;
    QTest::newRow("column zero") << "0 ASC" << false;
    QTest::newRow("lower-case direction") << "4 asc" << false;
    QTest::newRow("two directions") << "4 ASC DESC" << false;
    QTest::newRow("part of the standard") << "kadok.rok DESC" << false;
    QTest::newRow("another expression") << "kadok.Nazkon DESC" << false;
    QTest::newRow("comment") << "4 ASC --" << false;
}

void TestGrid::storedSortOrder()
{
    QFETCH(QString, stored);
    QFETCH(bool, accepted);
    TestEnv env;
    QVERIFY(env.isValid());
    fillMany(env.db());
    GridModel model(env.db());
    model.setQuery(cashList());
    const QString used = model.setSortOrder(stored);
    QCOMPARE(used, accepted ? stored : kStandard);
    QCOMPARE(checkedSortOrder(stored, cashList()), used);
    // Whatever was stored, the list opens and is in the order it claims.
    model.refresh();
    QCOMPARE(model.rowCount(), 60);
    std::vector<qint64> ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids.push_back(model.rowId(r));
    QCOMPARE(ids, orderByIds(env.db(), model.query(), model.orderKeys()));
}

// An order's items end at the commas outside quotes and brackets of either
// kind; blanks around an item and empty items go.
void TestGrid::orderItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("plain") << " a DESC ,b,, c " << QStringList{"a DESC", "b", "c"};
    QTest::newRow("function") << "ifnull(a, b) DESC, c" << QStringList{"ifnull(a, b) DESC", "c"};
    QTest::newRow("text") << "ifnull(a, ',') ASC, c" << QStringList{"ifnull(a, ',') ASC", "c"};
    QTest::newRow("quoted name") << "\"Suma, brutto\" DESC, c" << QStringList{"\"Suma, brutto\" DESC", "c"};
    QTest::newRow("bracketed name") << "[Suma, brutto], c DESC" << QStringList{"[Suma, brutto]", "c DESC"};
    QTest::newRow("empty") << "  " << QStringList{};
}

void TestGrid::orderItems()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(splitOrderItems(text), items);
    QCOMPARE(int(parseOrderExpressions(text).size()), int(items.size()));
}

// ---------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------

void TestGrid::pagesFollowTheOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("standard") << kStandard;
    QTest::newRow("twin") << kTwin;
    QTest::newRow("money with Nulls asc") << "7 ASC";
    QTest::newRow("money with Nulls desc") << "7 DESC";
    QTest::newRow("names equal but for case, then money") << "6 ASC, 8 DESC";
    QTest::newRow("lookup name desc") << "3 DESC";
}

void TestGrid::pagesFollowTheOrder()
{
    QFETCH(QString, order);
    TestEnv env;
    QVERIFY(env.isValid());
    fillMany(env.db());
    GridModel model(env.db());
    model.setQuery(cashList());
    QCOMPARE(model.setSortOrder(order), order);
    model.setPageSize(7);
    model.setMaxPages(2);
    model.refresh();
    const std::vector<qint64> expected = orderByIds(env.db(), model.query(), model.orderKeys());
    QCOMPARE(int(expected.size()), 60);   // the row without its operation is listed too
    QCOMPARE(model.rowCount(), 60);

    // Down, up from the end, and jumps that land between known rows.
    std::vector<int> pattern;
    for (int r = 0; r < 60; ++r)
        pattern.push_back(r);
    for (int r = 59; r >= 0; --r)
        pattern.push_back(-1 - r);   // negative: refresh first, then read back
    for (int r : {33, 58, 2, 40, 20, 21, 47, 0, 59, 12, 34})
        pattern.push_back(r);
    std::vector<qint64> got, want;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        int r = pattern[i];
        if (r < 0) {
            r = -1 - r;
            if (r == 59)
                model.refresh();
        }
        if (i == 120)
            model.refresh();
        got.push_back(model.rowId(r));
        want.push_back(expected[std::size_t(r)]);
    }
    QCOMPARE(got, want);
    QVERIFY(model.cachedPages() <= 2);
}

void TestGrid::pagesHoldNoLockAndStayBounded()
{
    TestEnv env;
    QVERIFY(env.isValid());
    fillMany(env.db());
    GridModel model(env.db());
    model.setQuery(cashList());
    model.setPageSize(5);
    model.setMaxPages(3);
    model.refresh();
    for (int r = 0; r < 60; ++r)
        QVERIFY(model.data(model.index(r, 3)).isValid());
    QCOMPARE(model.cachedPages(), 3);
    QVERIFY(otherCopyCanWrite(env));
}

// A jump deep into a long list (the scroll bar's thumb dragged) passes
// over thousands of rows to read one page: the connection's cache keeps
// none of the pages passed over, so dragging through a long list takes no
// memory; a short step keeps them.
void TestGrid::deepJumpKeepsNoPagesInCache()
{
    TestEnv env;
    QVERIFY(env.isValid());
    addRegisterAndOperations(env.db());
    {
        platform::db::Transaction tx(env.db());
        Doc d;
        d.uwagi = QString(200, QLatin1Char('x'));
        for (int i = 0; i < 12000; ++i) {
            d.numer = QString::number(i + 1);
            d.data = QStringLiteral("2026-%1-01").arg(1 + i / 1000, 2, 10, QLatin1Char('0'));
            d.ma = qlonglong(10000);
            insertDoc(env.db(), d);
        }
        tx.commit();
    }
    auto cache = [&] {
        int used = 0, highest = 0;
        sqlite3_db_status(env.db().handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
        return used;
    };
    GridModel model(env.db());
    model.setQuery(cashList());
    model.refresh();
    QCOMPARE(model.rowCount(), 12000);
    sqlite3_db_release_memory(env.db().handle());
    QVERIFY(model.data(model.index(0, 3)).isValid());
    const int poczatek = cache();
    // 6,000 rows of 200-byte remarks lie between: more than 1 MB of pages.
    QVERIFY(model.data(model.index(6000, 3)).isValid());
    QVERIFY2(cache() < poczatek + 256 * 1024, qPrintable(QString::number(cache())));
    // The next page down is a short step: what it read stays.
    const int przed = cache();
    QVERIFY(model.data(model.index(6000 + model.pageSize(), 3)).isValid());
    QVERIFY(cache() > przed);
}

void TestGrid::cellTexts_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("plain");

    QTest::newRow("money") << int(ColumnFormat::Money) << QVariant(qlonglong(12345600)) << "1 234,56"
                           << "1234,56";
    QTest::newRow("money round tens") << int(ColumnFormat::Money) << QVariant(qlonglong(-5000))
                                      << "-0,50" << "-0,50";
    QTest::newRow("money fourth place") << int(ColumnFormat::Money) << QVariant(qlonglong(12345))
                                        << "1,23" << "1,2345";
    QTest::newRow("date") << int(ColumnFormat::Date) << QVariant(QStringLiteral("2026-03-05"))
                          << "05.03.2026" << "05.03.2026";
    QTest::newRow("moment") << int(ColumnFormat::DateTime)
                            << QVariant(QStringLiteral("2026-03-05 07:08:09")) << "05.03.2026 07:08:09"
                            << "05.03.2026 07:08:09";
    QTest::newRow("yes") << int(ColumnFormat::YesNo) << QVariant(qlonglong(1)) << "Tak" << "Tak";
    QTest::newRow("no") << int(ColumnFormat::YesNo) << QVariant(qlonglong(0)) << "Nie" << "Nie";
    QTest::newRow("real") << int(ColumnFormat::Number) << QVariant(1.5) << "1,5" << "1,5";
    QTest::newRow("null") << int(ColumnFormat::Money) << QVariant() << "" << "";
}

void TestGrid::cellTexts()
{
    QFETCH(int, format);
    QFETCH(QVariant, value);
    QFETCH(QString, display);
    QFETCH(QString, plain);
    QCOMPARE(displayText(ColumnFormat(format), value), display);
    QCOMPARE(plainText(ColumnFormat(format), value), plain);
}

void TestGrid::keepsTheRowAfterEditAndDelete()
{
    TestEnv env;
    QVERIFY(env.isValid());
    Database &db = env.db();
    addRegisterAndOperations(db);
    std::vector<qint64> ids;
    for (int i = 1; i <= 30; ++i)
        ids.push_back(insertDoc(db, {QString::number(i), QStringLiteral("2026-12-01"), QStringLiteral("K"),
                                     qlonglong(10000), {}}));
    GridModel model(db);
    model.setQuery(cashList());
    model.setPageSize(4);
    model.refresh();
    // Standard order: number 30 first, so number n stands at row 30 - n.
    QCOMPARE(model.rowId(10), ids[19]);

    // An edit moves the row: it comes back at its new place.
    db.execute(QStringLiteral("UPDATE kadok SET Numer = '2' || Numer WHERE rowid = ?"), {ids[19]});   // 20 -> 220
    model.markRow(3);
    QCOMPARE(model.refreshKeeping(ids[19], 10), 0);
    QCOMPARE(model.rowId(0), ids[19]);
    QCOMPARE(model.markedCount(), 0);   // a refresh keeps no marks

    // A deleted row: the row that took its place.
    const qint64 there = model.rowId(16);
    const qint64 next = model.rowId(17);
    db.execute(QStringLiteral("DELETE FROM kadok WHERE rowid = ?"), {there});
    QCOMPARE(model.refreshKeeping(there, 16), 16);
    QCOMPARE(model.rowId(16), next);

    // The last row deleted: the new last row.
    const qint64 last = model.rowId(model.rowCount() - 1);
    db.execute(QStringLiteral("DELETE FROM kadok WHERE rowid = ?"), {last});
    QCOMPARE(model.refreshKeeping(last, 28), 27);
    QCOMPARE(model.rowCount(), 28);

    // A row of a deep page, with nothing read before it.
    model.refresh();
    QCOMPARE(model.rowOf(ids[1]), 27);     // number 2, now the last row
    QCOMPARE(model.rowId(27), ids[1]);
    QCOMPARE(model.rowOf(-5), -1);
}

void TestGrid::marksKeepTheirOrder()
{
    TestEnv env;
    QVERIFY(env.isValid());
    fillMany(env.db());
    GridModel model(env.db());
    model.setQuery(cashList());
    model.setPageSize(8);
    model.refresh();
    model.markRow(5);
    model.markRow(2);
    model.markRow(9);
    model.markRow(2);   // already marked: stays where it was
    QCOMPARE(model.selection().ids(),
             (std::vector<qint64>{model.rowId(5), model.rowId(2), model.rowId(9)}));
    QVERIFY(model.data(model.index(2, 1), GridModel::MarkedRole).toBool());
    QVERIFY(!model.data(model.index(3, 1), GridModel::MarkedRole).toBool());

    model.markAll();
    QCOMPARE(model.markedCount(), 60);
    QVERIFY(model.isMarked(59));
    model.unmarkRow(10);
    QCOMPARE(model.markedCount(), 59);
    QVERIFY(!model.isMarked(10));
    QVERIFY(model.isMarked(11));
}

// ---------------------------------------------------------------------------
// Copying rows
// ---------------------------------------------------------------------------

void TestGrid::copyCleansCells_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("copied");
    QTest::newRow("CR LF") << "a\r\nb" << "a b";
    QTest::newRow("LF CR") << "a\n\rb" << "a b";
    QTest::newRow("point CR") << "a.\rb" << "a b";
    QTest::newRow("tab") << "a\tb" << "a b";
    QTest::newRow("lone CR") << "a\rb" << "a\rb";
    QTest::newRow("lone LF") << "a\nb" << "a\nb";
    QTest::newRow("CR LF LF CR") << "a\r\n\n\rb" << "a  b";
    // CR LF goes first, so the point before it stays and so does a LF
    // before it (a contractor's name and address are stored with CR LF).
    QTest::newRow("point CR LF") << "x.\r\ny" << "x. y";
    QTest::newRow("LF CR LF") << "a\n\r\nb" << "a\n b";
    QTest::newRow("point LF CR") << "a.\n\rb" << "a. b";
    QTest::newRow("point CR CR LF") << "a.\r\r\nb" << "a  b";
    QTest::newRow("company") << "Hurt Sp. z o.o.\r\nul. Długa 1" << "Hurt Sp. z o.o. ul. Długa 1";
}

void TestGrid::copyCleansCells()
{
    QFETCH(QString, value);
    QFETCH(QString, copied);
    QCOMPARE(cleanCellText(value), copied);

    // The same through a copy, next to a Null cell.
    TestEnv env;
    QVERIFY(env.isValid());
    addRegisterAndOperations(env.db());
    insertDoc(env.db(), {QStringLiteral("1"), QStringLiteral("2026-12-01"), value, qlonglong(10000), {}});
    GridModel model(env.db());
    model.setQuery(cashList());
    model.refresh();
    model.markAll();
    const QStringList lines = KarCopyRows(model).text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], QStringLiteral("1\tKP\tWpłata\t1\t01.12.2026\t") + copied
                           + QStringLiteral("\t1,00\t\tNie\t\t"));
}

void TestGrid::copyMarkedRowsInMarkingOrder()
{
    TestEnv env;
    QVERIFY(env.isValid());
    fillMany(env.db());
    GridModel model(env.db());
    model.setQuery(cashList());
    model.setPageSize(4);
    model.refresh();
    QStringList expected;
    for (int r : {5, 2, 9}) {
        model.markRow(r);
        expected << model.data(model.index(r, 3)).toString();
    }
    int steps = 0, maximum = -1;
    CopyHooks hooks;
    hooks.progressInit = [&](int, int max) { maximum = max; };
    hooks.progressStep = [&] { ++steps; };
    const CopyResult result = KarCopyRows(model, hooks);
    QVERIFY(!result.allRows);
    QStringList lines = result.text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.takeFirst(), QStringLiteral("Rejestr\tDokument\tOperacja\tNumer\tData\tKontrahent\t"
                                               "Wpłata\tWypłata\tZamknięty\tUwagi\t"));
    QCOMPARE(lines.takeLast(), QString());
    QStringList numbers;
    for (const QString &line : lines)
        numbers << line.split(QLatin1Char('\t')).value(3);
    QCOMPARE(numbers, expected);
    QCOMPARE(maximum, 3);
    QCOMPARE(steps, 3);
    QCOMPARE(model.markedCount(), 0);
}

void TestGrid::copyAllRows()
{
    TestEnv env;
    QVERIFY(env.isValid());
    fillMany(env.db());
    // The list's own condition: a document of another register is not copied.
    insertDoc(env.db(), {QStringLiteral("99"), QStringLiteral("2026-12-01"), QStringLiteral("Obcy"),
                         qlonglong(10000), {}, QStringLiteral("ukryta uwaga"), 1, 2});
    env.db().execute(QStringLiteral("UPDATE kadok SET Uwagi = 'ukryta' WHERE Indrka = 1"));
    GridModel model(env.db());
    model.setQuery(cashList());
    model.setSortOrder(QStringLiteral("7 ASC"));
    model.refresh();
    model.markAll();
    const CopyResult result = KarCopyRows(model, {});
    QVERIFY(result.allRows);
    QCOMPARE(result.rows, 60);
    QStringList lines = result.text.split(QStringLiteral("\r\n"));
    lines.removeFirst();
    lines.removeLast();
    QCOMPARE(lines.size(), 60);
    for (int r = 0; r < 60; ++r) {
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 11);                     // ten cells, each with its tab
        QCOMPARE(cells[0], QStringLiteral("1"));        // hidden register column
        QCOMPARE(cells[9], QStringLiteral("ukryta"));   // hidden remarks column
        QCOMPARE(cells[6], model.data(model.index(r, 6), GridModel::PlainTextRole).toString());
    }
    QCOMPARE(model.markedCount(), 0);
}

void TestGrid::copyNothingMarkedOrEmpty()
{
    TestEnv env;
    QVERIFY(env.isValid());
    addRegisterAndOperations(env.db());
    GridModel model(env.db());
    model.setQuery(cashList());
    model.refresh();
    const QString captions = QStringLiteral("Rejestr\tDokument\tOperacja\tNumer\tData\tKontrahent\t"
                                            "Wpłata\tWypłata\tZamknięty\tUwagi\t\r\n");
    model.markAll();   // an empty list: nothing to mark
    QCOMPARE(model.markedCount(), 0);
    QCOMPARE(KarCopyRows(model).text, captions);

    insertDoc(env.db(), {QStringLiteral("1"), QStringLiteral("2026-12-01"), QStringLiteral("A"),
                         qlonglong(1), {}});
    model.refresh();
    const CopyResult result = KarCopyRows(model);
    QVERIFY(!result.allRows);
    QCOMPARE(result.text, captions);
}

void TestGrid::copyStopsOnEscape_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<int>("rows");
    QTest::newRow("Yes stops") << true << 3;
    QTest::newRow("No goes on") << false << 60;
}

void TestGrid::copyStopsOnEscape()
{
    QFETCH(bool, answerYes);
    QFETCH(int, rows);
    TestEnv env;
    QVERIFY(env.isValid());
    fillMany(env.db());
    GridModel model(env.db());
    model.setQuery(cashList());
    model.refresh();
    model.markAll();
    int polled = 0, asked = 0;
    bool writable = false;
    QString lastStatus;
    CopyHooks hooks;
    hooks.escapeHeld = [&] { return ++polled == 3; };
    hooks.askAbort = [&] {
        ++asked;
        writable = otherCopyCanWrite(env);   // no statement open during the question
        return answerYes;
    };
    hooks.status = [&](const QString &s) {
        if (!s.isEmpty())
            lastStatus = s;
    };
    const CopyResult result = KarCopyRows(model, hooks);
    QCOMPARE(asked, 1);
    QVERIFY(writable);
    QCOMPARE(result.aborted, answerYes);
    QCOMPARE(result.rows, rows);
    QCOMPARE(result.text.count(QStringLiteral("\r\n")), rows + 1);
    QCOMPARE(lastStatus, answerYes ? QStringLiteral("Kopiowanie wierszy do schowka 2/60 - naciśnij ESC aby przerwać")
                                   : QStringLiteral("Kopiowanie wierszy do schowka 60/60 - naciśnij ESC aby przerwać"));
    QCOMPARE(model.markedCount(), 0);
}

// ---------------------------------------------------------------------------
// Sum row
// ---------------------------------------------------------------------------

void TestGrid::sumRowFollowsColumnsAndFilter()
{
    TestEnv env;
    QVERIFY(env.isValid());
    addRegisterAndOperations(env.db());
    insertDoc(env.db(), {QStringLiteral("1"), QStringLiteral("2026-12-01"), QStringLiteral("A"),
                         qlonglong(12345600), {}});
    insertDoc(env.db(), {QStringLiteral("2"), QStringLiteral("2026-12-02"), QStringLiteral("B"),
                         qlonglong(100), {}});
    insertDoc(env.db(), {QStringLiteral("3"), QStringLiteral("2026-12-03"), QStringLiteral("B"), {},
                         qlonglong(50000)});
    insertDoc(env.db(), {QStringLiteral("4"), QStringLiteral("2026-12-03"), QStringLiteral("Z"),
                         qlonglong(70000), {}, {}, 1, 2});   // another register
    // Totals under Numer (3), Wpłata (6) and Wypłata (7); the query has fewer
    // fields than the grid has columns.
    const std::vector<QString> sums = {{}, {}, {}, QStringLiteral("count(*)"), {}, {},
                                       QStringLiteral("sum(kadok.Ma)"), QStringLiteral("sum(kadok.Wn)")};
    ListQuery q = cashList();
    QStringList texts = GridSumExecute(env.db(), q, sums);
    QCOMPARE(texts.size(), 10);
    QCOMPARE(texts, (QStringList{{}, {}, {}, "3", {}, {}, "1 234,57", "5,00", {}, {}}));

    // The filter of the list narrows the totals too, also through a lookup.
    q.conditions.push_back({QStringLiteral("kadok.Nazkon = ? AND swopk.nazwa <> ?"),
                            {QStringLiteral("b"), QStringLiteral("x")}});
    texts = GridSumExecute(env.db(), q, sums);
    QCOMPARE(texts.mid(3, 5), (QStringList{"2", {}, {}, "0,01", "5,00"}));

    // Nothing selected: the count shows 0, the money sums nothing.
    q.conditions.push_back({QStringLiteral("kadok.Numer = ?"), {QStringLiteral("nie ma")}});
    texts = GridSumExecute(env.db(), q, sums);
    QCOMPARE(texts.mid(3, 5), (QStringList{"0", {}, {}, {}, {}}));

    // Hidden columns keep their place with width 0: totals stay under theirs.
    const std::vector<int> widths = {600, 700, 800, 900, 1000};
    const std::vector<bool> hidden = {true, false, true, false, false};
    QCOMPARE(sumColumnWidths(240, widths, hidden), (std::vector<int>{240, 0, 700, 0, 900, 1000}));
}

void TestGrid::sumRowLayout_data()
{
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("height");
    // Visible columns add up to 700 + 900 + 1000 = 2600 twips.
    QTest::newRow("fits") << 2871 << kSumRowLowTwips;
    QTest::newRow("exactly the margin short") << 2870 << kSumRowHighTwips;
    QTest::newRow("too narrow") << 2000 << kSumRowHighTwips;
}

void TestGrid::sumRowLayout()
{
    QFETCH(int, stripWidth);
    QFETCH(int, height);
    QCOMPARE(sumRowHeight({600, 700, 800, 900, 1000}, {true, false, true, false, false}, stripWidth),
             height);
}

// ---------------------------------------------------------------------------
// Saved widths
// ---------------------------------------------------------------------------

void TestGrid::widthsPerScreenWidth()
{
    TestEnv env;
    QVERIFY(env.isValid());
    platform::settings::SettingsStore &store = env.settings();
    const QString pk = QStringLiteral("SOFTWARE\\Wolvar Software\\Zenkor\\Pelikor");
    const QString caption = QStringLiteral("Dokumenty kasowe");
    store.createKey(pk);

    // First opening: only the switch, stored as "0".
    ColumnsRestore first = ColumnsSetWidth(pk, caption, 1024, 3);
    QVERIFY(!first.restore);
    QCOMPARE(store.text(pk, QStringLiteral("Kol Dokumenty kasowe")).value_or(QString()), QStringLiteral("0"));
    QVERIFY(!store.keyExists(columnsKey(pk, caption, 1024)));

    ColumnsSaveWidth(pk, caption, 1024, QStringLiteral("1"), {1500, 900, 2000}, {false, true, false}, 227);
    const QString key1024 = pk + QStringLiteral("\\Kol Dokumenty kasowe\\1024");
    QCOMPARE(store.text(key1024, QStringLiteral("Kol 1 Width")).value_or(QString()), QStringLiteral("0"));
    QCOMPARE(store.text(key1024, QStringLiteral("Row Height")).value_or(QString()), QStringLiteral("227"));

    // Reopened on the same screen: widths, the hidden column and the row height.
    ColumnsRestore again = ColumnsSetWidth(pk, caption, 1024, 4);
    QVERIFY(again.restore);
    QCOMPARE(again.columns.size(), std::size_t(4));
    QCOMPARE(again.columns[0].kind, ColumnWidth::Shown);
    QCOMPARE(again.columns[0].twips, 1500);
    QCOMPARE(again.columns[1].kind, ColumnWidth::Hidden);
    QCOMPARE(again.columns[3].kind, ColumnWidth::Designed);   // a column added later
    QCOMPARE(store.text(key1024, QStringLiteral("Kol 3 Width")).value_or(QString()), QStringLiteral("-1"));
    QCOMPARE(again.rowHeightTwips.value_or(0), 227);

    // Another screen width: designed widths, and no key is created for it.
    ColumnsRestore wide = ColumnsSetWidth(pk, caption, 1280, 3);
    QVERIFY(wide.restore);
    for (const ColumnWidth &c : wide.columns)
        QCOMPARE(c.kind, ColumnWidth::Designed);
    QVERIFY(!wide.rowHeightTwips);
    QVERIFY(!store.keyExists(columnsKey(pk, caption, 1280)));

    // A row height of 226 is not restored; saving "0" keeps the widths.
    ColumnsSaveWidth(pk, caption, 1024, QStringLiteral("1"), {1500}, {}, 226);
    QVERIFY(!ColumnsSetWidth(pk, caption, 1024, 1).rowHeightTwips);
    ColumnsSaveWidth(pk, caption, 1024, QStringLiteral("0"), {99}, {}, 400);
    QVERIFY(!ColumnsSetWidth(pk, caption, 1024, 1).restore);
    QCOMPARE(store.text(key1024, QStringLiteral("Kol 0 Width")).value_or(QString()), QStringLiteral("1500"));

    // Bands: nothing saved reads 0; saved widths come back per screen width.
    QCOMPARE(BarsSetWidth(pk, caption, 1024, 2), (std::vector<int>{0, 0}));
    BarsSaveWidth(pk, caption, 1024, {3000, 4500});
    QCOMPARE(store.text(pk + QStringLiteral("\\Bar Dokumenty kasowe\\1024"), QStringLiteral("Bar 2 Width"))
                 .value_or(QString()),
             QStringLiteral("4500"));
    QCOMPARE(BarsSetWidth(pk, caption, 1024, 2), (std::vector<int>{3000, 4500}));
    QCOMPARE(BarsSetWidth(pk, caption, 800, 2), (std::vector<int>{0, 0}));
}

void TestGrid::readTwips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("twips");
    QTest::newRow("decimal comma") << "1094,74" << 1094;
    QTest::newRow("decimal point") << "1094.74" << 1095;
    QTest::newRow("minus one") << "-1" << -1;
    QTest::newRow("no number") << "szeroka" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestGrid::readTwips()
{
    QFETCH(QString, text);
    QFETCH(int, twips);
    QCOMPARE(forms::grid::readTwips(text), twips);
}

// ---------------------------------------------------------------------------
// Find
// ---------------------------------------------------------------------------

void TestGrid::findStartAndWrap()
{
    TestEnv env;
    QVERIFY(env.isValid());
    addRegisterAndOperations(env.db());
    for (int i = 1; i <= 6; ++i)
        insertDoc(env.db(), {QString::number(i), QStringLiteral("2026-12-01"),
                             i == 6 || i == 3 ? QStringLiteral("Szukany") : QStringLiteral("Inny"),
                             qlonglong(10000), {}});
    GridModel model(env.db());
    model.setQuery(cashList());
    model.setPageSize(2);
    model.refresh();
    // Standard order: number 6 at row 0, number 3 at row 3.
    int asked = 0;
    GridFinder finder(model);
    finder.askWrap = [&] { ++asked; return true; };

    // Nothing marked: the search starts below the current row.
    FindResult r = finder.find({QStringLiteral("szukany"), -1, true}, 0);
    QCOMPARE(r.outcome, FindResult::Found);
    QCOMPARE(r.row, 3);
    // The current row is the last found: go on below it; past the end.
    r = finder.find({QStringLiteral("szukany"), -1, true}, 3);
    QCOMPARE(r.outcome, FindResult::NotFound);
    QCOMPARE(r.row, 6);
    QCOMPARE(asked, 0);
    // The next press asks the wrap question, and Yes finds row 0.
    r = finder.find({QStringLiteral("szukany"), -1, true}, r.row);
    QCOMPARE(asked, 1);
    QCOMPARE(r.outcome, FindResult::Found);
    QCOMPARE(r.row, 0);
    QCOMPARE(model.selection().ids(), (std::vector<qint64>{model.rowId(3), model.rowId(0)}));

    // A current row that is not the last found one is looked at itself.
    r = finder.find({QStringLiteral("szukany"), -1, true}, 3);
    QCOMPARE(r.row, 3);

    // No to the wrap question: nothing found.
    finder.askWrap = [&] { ++asked; return false; };
    r = finder.find({QStringLiteral("szukany"), -1, false}, 6);
    QCOMPARE(r.outcome, FindResult::NotFound);
    QCOMPARE(asked, 2);
}

void TestGrid::findColumnsCaseAndFormats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");   // -1: not found

    // Rows in standard order: 0 "Łódź Ab" 1 234,50; 1 "Zenon" with the hidden
    // remark "tajne"; 2 "Kraków" 7,00.
    QTest::newRow("Polish letter, other case") << "łÓDŹ" << -1 << 0;
    QTest::newRow("mixed case") << "aB" << -1 << 0;
    QTest::newRow("hidden column, all columns") << "TAJNE" << -1 << 1;
    QTest::newRow("one column, other column holds it") << "Zenon" << 9 << -1;
    QTest::newRow("one column holding it") << "Zenon" << 5 << 1;
    QTest::newRow("money plain text") << "1234,5" << -1 << 0;
    QTest::newRow("money display format is not searched") << "1 234" << 6 << -1;
    QTest::newRow("date as shown") << "02.12.2026" << -1 << 1;
    QTest::newRow("ISO date is not its text") << "2026-12-02" << -1 << -1;
    QTest::newRow("Yes/No") << "tak" << -1 << 2;
    QTest::newRow("empty text, first non-empty value") << "" << 7 << 1;
    QTest::newRow("e is not ę") << "łodz" << -1 << -1;
}

void TestGrid::findColumnsCaseAndFormats()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, row);
    TestEnv env;
    QVERIFY(env.isValid());
    addRegisterAndOperations(env.db());
    insertDoc(env.db(), {QStringLiteral("1"), QStringLiteral("2026-12-03"), QStringLiteral("Kraków"),
                         qlonglong(70000), {}});
    insertDoc(env.db(), {QStringLiteral("2"), QStringLiteral("2026-12-02"), QStringLiteral("Zenon"), {},
                         qlonglong(30000), QStringLiteral("tajne")});
    insertDoc(env.db(), {QStringLiteral("3"), QStringLiteral("2026-12-01"), QStringLiteral("Łódź Ab"),
                         qlonglong(12345000), {}});
    env.db().execute(QStringLiteral("UPDATE kadok SET wskzam = 1 WHERE Numer = '1'"));
    GridModel model(env.db());
    model.setQuery(cashList());
    model.refresh();
    GridFinder finder(model);
    finder.askWrap = [] { return true; };
    // From past the end: the wrap starts the search at the first row.
    const FindResult r = finder.find({text, column, false}, model.rowCount());
    QCOMPARE(r.outcome, row >= 0 ? FindResult::Found : FindResult::NotFound);
    if (row >= 0)
        QCOMPARE(r.row, row);
}

void TestGrid::findInEmptyList()
{
    TestEnv env;
    QVERIFY(env.isValid());
    addRegisterAndOperations(env.db());
    GridModel model(env.db());
    model.setQuery(cashList());
    model.refresh();
    GridFinder finder(model);
    int asked = 0;
    for (bool yes : {true, false}) {
        finder.askWrap = [&] { ++asked; return yes; };
        QCOMPARE(finder.find({QStringLiteral("x"), -1, false}, 0).outcome, FindResult::NotFound);
    }
    QCOMPARE(asked, 2);
}

void TestGrid::findStopsAndSurvivesItsModel()
{
    TestEnv env;
    QVERIFY(env.isValid());
    fillMany(env.db());
    auto model = std::make_unique<GridModel>(env.db());
    model->setQuery(cashList());
    model->refresh();
    GridFinder finder(*model);
    finder.firstChunk = 10;
    finder.largestChunk = 10;

    // "Anuluj" while searching: stops at the next read, the row looked at.
    int pumps = 0;
    bool writable = false;
    finder.pump = [&](int) {
        writable = otherCopyCanWrite(env);   // no statement open while events run
        if (++pumps == 2)
            finder.requestStop();
    };
    FindResult r = finder.find({QStringLiteral("nie ma takiego"), -1, false}, 0);
    QCOMPARE(r.outcome, FindResult::Stopped);
    QCOMPARE(r.row, 21);
    QVERIFY(writable);
    QVERIFY(!finder.isBusy());

    // The list closed while events ran: the search ends, nothing is touched.
    finder.pump = [&](int) { model.reset(); };
    r = finder.find({QStringLiteral("nie ma takiego"), -1, false}, 0);
    QCOMPARE(r.outcome, FindResult::Stopped);
    QCOMPARE(finder.find({QStringLiteral("x"), -1, false}, 0).outcome, FindResult::Failed);
}

// A long list is looked through in the table's order and its hits placed in
// the list order: every search gives the row, or the end, that the read in
// the list order gives. Texts (frequent, rare, none, empty, a lookup's name,
// formatted values), one column or all, start rows (wrap-around included),
// two sort orders, rows of another register in the same table, searches
// repeated from the row found, and the list-order fallback for a text too
// many rows hold.
void TestGrid::findInTableOrderGivesTheSameRow()
{
    TestEnv env;
    QVERIFY(env.isValid());
    fillMany(env.db());
    {
        // The other register's rows lie between the list's in the table.
        platform::db::Transaction tx(env.db());
        for (int i = 0; i < 25; ++i) {
            Doc d{QStringLiteral("%1/D").arg(i + 1), QStringLiteral("2026-11-%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                  i % 2 ? QStringLiteral("Łukasz Drugi") : QStringLiteral("Obcy Zenon"), qlonglong(10000), {}};
            d.indrka = 2;
            insertDoc(env.db(), d);
        }
        for (int i = 0; i < 20; ++i)
            insertDoc(env.db(), {QStringLiteral("%1/N").arg(i + 100), QStringLiteral("2026-12-%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                                 i == 7 ? QStringLiteral("Rzadki Zenon") : QStringLiteral("Żaneta"), {},
                                 qlonglong(25000 + i)});
        tx.commit();
    }
    const QStringList texts = {"łukasz", "ŁUKASZ", "zenon", "żAN", "ala", "nie ma takiego", "",
                               "Wypłata", "2,5", "10.2026", "/N"};
    const QList<int> columnsTried = {-1, 5, 2};
    for (const QString &order : {kStandard, QStringLiteral("6 ASC")}) {
        GridModel before(env.db());
        GridModel after(env.db());
        for (GridModel *m : {&before, &after}) {
            m->setQuery(cashList());
            m->setSortOrder(order);
            m->refresh();
        }
        const int rows = before.rowCount();
        QCOMPARE(rows, 80);
        int scanned = 0;
        for (const QString &text : texts) {
            for (const int column : columnsTried) {
                for (const int first : {0, 1, 17, 40, 79, rows}) {
                    for (const bool fast : {true, false}) {
                        before.refresh();
                        after.refresh();
                        GridFinder listOrder(before);
                        listOrder.scanThreshold = std::numeric_limits<int>::max();
                        listOrder.askWrap = [] { return true; };
                        GridFinder tableOrder(after);
                        tableOrder.scanThreshold = 0;
                        tableOrder.firstChunk = 3;
                        tableOrder.askWrap = [] { return true; };
                        if (!fast) {
                            listOrder.pump = [](int) {};
                            tableOrder.pump = [](int) {};
                        }
                        // Three presses of "Znajdź", each from the row found.
                        int at = first, at2 = first;
                        for (int press = 0; press < 3; ++press) {
                            const FindResult a = listOrder.find({text, column, fast}, at);
                            const FindResult b = tableOrder.find({text, column, fast}, at2);
                            scanned += tableOrder.lastSearchScanned();
                            const QString what = QStringLiteral("order %1, \"%2\", column %3, from %4, press %5")
                                                     .arg(order, text).arg(column).arg(first).arg(press);
                            QVERIFY2(a.outcome == b.outcome && a.row == b.row,
                                     qPrintable(what + QStringLiteral(": %1/%2 against %3/%4")
                                                           .arg(int(a.outcome)).arg(a.row)
                                                           .arg(int(b.outcome)).arg(b.row)));
                            at = a.row;
                            at2 = b.row;
                        }
                        QCOMPARE(after.selection().ids(), before.selection().ids());
                    }
                }
            }
        }
        QVERIFY(scanned > 100);
    }

    // A text many rows hold: the table-order look gives up at the third
    // hit and the list order goes on, finding the same row.
    GridModel model(env.db());
    model.setQuery(cashList());
    GridModel model2(env.db());
    model2.setQuery(cashList());
    int gaveUp = 0;
    for (int first = 0; first < 80; first += 3) {
        model.refresh();
        model2.refresh();
        GridFinder finder(model);
        finder.scanThreshold = 0;
        finder.firstChunk = 1;
        finder.largestHitSet = 2;
        GridFinder plain(model2);
        plain.scanThreshold = std::numeric_limits<int>::max();
        const FindResult r = finder.find({QStringLiteral("żaneta"), 5, true}, first);
        const FindResult r2 = plain.find({QStringLiteral("żaneta"), 5, true}, first);
        QCOMPARE(int(r.outcome), int(r2.outcome));
        QCOMPARE(r.row, r2.row);
        gaveUp += finder.lastSearchScanned();
    }
    QVERIFY(gaveUp > 0);
}

namespace {

// An encrypted database with the list's rows and another register's rows
// between them, rowids with gaps.
void fillSplitCase(Database &db)
{
    fillMany(db);
    platform::db::Transaction tx(db);
    for (int i = 0; i < 40; ++i) {
        Doc d{QStringLiteral("%1/S").arg(i + 1), QStringLiteral("2026-%1-%2").arg(9 + i % 4).arg(i % 27 + 1, 2, 10, QLatin1Char('0')),
              i % 5 == 0 ? QStringLiteral("Obcy Zenon") : QStringLiteral("Łukasz Rzadki %1").arg(i), qlonglong(10000 + i), {}};
        d.indrka = i % 3 == 0 ? 2 : 1;
        insertDoc(db, d);
    }
    db.execute(QStringLiteral("DELETE FROM kadok WHERE rowid % 11 = 4"));
    tx.commit();
}

} // namespace

// The look through the table split by rowid ranges between read connections
// (each in its thread) finds the row that the list's own connection alone,
// and the read in the list order, find: texts (frequent, rare, none, empty,
// another register's, a lookup's name, formatted values), one column or
// all, start rows with wrap-around, three presses from the row found, fast
// and normal mode, two orders. The readers are opened once for the list
// and kept between presses.
void TestGrid::findSplitBetweenReadersGivesTheSameRow()
{
    TestEnv::Options options;
    options.password = QStringLiteral("Zażółć 7");
    TestEnv env(options);
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    fillSplitCase(env.db());

    const struct {
        const char *text;
        int column;
    } cases[] = {{"łukasz", -1}, {"RZADKI 3", 5},    {"obcy", -1}, {"nie ma takiego", -1}, {"", 9},
                 {"Wypłata", 2}, {"Wypłata", -1},    {"10.2026", -1}, {"/S", 3},          {"2,5", -1},
                 {"żaneta", 5},  {"Łukasz Rzadki 39", -1}};
    int split = 0;
    for (const QString &order : {kStandard, QStringLiteral("6 ASC")}) {
        GridModel listModel(env.db()), aloneModel(env.db()), splitModel(env.db());
        for (GridModel *m : {&listModel, &aloneModel, &splitModel}) {
            m->setQuery(cashList());
            m->setSortOrder(order);
            m->refresh();
        }
        const int rows = listModel.rowCount();
        QVERIFY(rows > 70);
        const platform::db::Database *firstReader = nullptr;
        for (const auto &c : cases) {
            const QString text = QString::fromUtf8(c.text);
            for (const int from : {0, 1, 33, rows - 1, rows}) {
                for (const bool fast : {true, false}) {
                    for (GridModel *m : {&listModel, &aloneModel, &splitModel})
                        m->clearMarks();
                    GridFinder inListOrder(listModel), alone(aloneModel), shared(splitModel);
                    inListOrder.scanThreshold = std::numeric_limits<int>::max();
                    alone.scanThreshold = shared.scanThreshold = 0;
                    alone.firstChunk = shared.firstChunk = 3;
                    alone.readConnections = 0;
                    shared.readConnections = 3;
                    shared.rangesPerConnection = 3;
                    for (GridFinder *f : {&inListOrder, &alone, &shared}) {
                        f->askWrap = [] { return true; };
                        if (!fast)
                            f->pump = [](int) {};
                    }
                    int at[3] = {from, from, from};
                    for (int press = 0; press < 3; ++press) {
                        const FindResult a = inListOrder.find({text, c.column, fast}, at[0]);
                        const FindResult b = alone.find({text, c.column, fast}, at[1]);
                        const FindResult d = shared.find({text, c.column, fast}, at[2]);
                        QVERIFY(!alone.lastSearchParallel());
                        split += shared.lastSearchParallel();
                        const QString what = QStringLiteral("order %1, \"%2\", column %3, from %4, press %5: %6/%7, %8/%9, %10/%11")
                                                 .arg(order, text).arg(c.column).arg(from).arg(press)
                                                 .arg(int(a.outcome)).arg(a.row).arg(int(b.outcome)).arg(b.row)
                                                 .arg(int(d.outcome)).arg(d.row);
                        QVERIFY2(a.outcome == b.outcome && a.row == b.row && b.outcome == d.outcome && b.row == d.row,
                                 qPrintable(what));
                        at[0] = a.row;
                        at[1] = b.row;
                        at[2] = d.row;
                    }
                    QCOMPARE(splitModel.selection().ids(), listModel.selection().ids());
                    // The same connections from the first look on.
                    if (const auto &kept = splitModel.findReaders(); kept && !kept->connections.empty()) {
                        QCOMPARE(int(kept->connections.size()), 3);
                        if (!firstReader)
                            firstReader = kept->connections.front().get();
                        QCOMPARE(kept->connections.front().get(), firstReader);
                        QVERIFY(kept->connections.front()->isReadOnly());
                    }
                }
            }
        }
        QVERIFY(firstReader);
    }
    QVERIFY(split > 200);
}

// A stop request or a list closed while the readers look; a list the readers
// cannot read (a table only the list's connection has) is looked through by
// that connection, with the same row; another open of the database opens
// the readers anew; the readers close with the list's model.
void TestGrid::findSplitStopsFallsBackAndClosesItsReaders()
{
    TestEnv::Options options;
    options.password = QStringLiteral("tajne");
    TestEnv env(options);
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    fillSplitCase(env.db());

    auto model = std::make_unique<GridModel>(env.db());
    model->setQuery(cashList());
    model->refresh();
    auto splitFinder = [](GridModel &m) {
        auto f = std::make_unique<GridFinder>(m);
        f->scanThreshold = 0;
        f->firstChunk = 3;
        f->readConnections = 2;
        f->askWrap = [] { return true; };
        return f;
    };

    // "Anuluj" while the readers look: the row the search stood at.
    {
        auto finder = splitFinder(*model);
        int pumps = 0;   // the first after the rows read in the list order
        finder->pump = [&](int) {
            if (++pumps == 2)
                finder->requestStop();
        };
        const FindResult r = finder->find({QStringLiteral("nie ma takiego"), -1, false}, 0);
        QCOMPARE(r.outcome, FindResult::Stopped);
        QCOMPARE(r.row, 4);
        QVERIFY(finder->lastSearchParallel());
        QVERIFY(!finder->isBusy());
        QVERIFY(!model->findReaders()->busy);
    }
    // Another open of the database: the readers are opened anew from it.
    const quint64 openBefore = model->findReaders()->openId;
    env.reopen();
    model->refresh();
    {
        auto finder = splitFinder(*model);
        QCOMPARE(finder->find({QStringLiteral("nie ma takiego"), -1, true}, 0).outcome, FindResult::NotFound);
        QVERIFY(finder->lastSearchParallel());
        QCOMPARE(model->findReaders()->openId, env.db().openId());
        QVERIFY(model->findReaders()->openId != openBefore);
        QCOMPARE(int(model->findReaders()->connections.size()), 2);
    }
    // The list closed while events run: the search ends; its readers close
    // with it once the search let them go.
    {
        std::weak_ptr<FindReaders> readers = model->findReaders();
        auto finder = splitFinder(*model);
        int pumps = 0;
        finder->pump = [&](int) {
            if (++pumps == 2)
                model.reset();
        };
        const FindResult r = finder->find({QStringLiteral("nie ma takiego"), -1, false}, 0);
        QCOMPARE(r.outcome, FindResult::Stopped);
        QCOMPARE(r.row, -1);
        QVERIFY(readers.expired());
    }

    // A list over a table of its own connection only: the readers fail on
    // it, the list's connection looks, the row is the list order's, and the
    // readers are not tried again for it.
    env.db().executeScript(QStringLiteral(
        "CREATE TEMP TABLE tdok AS SELECT * FROM kadok;"
        "UPDATE tdok SET Nazkon = 'Tylko tu' WHERE rowid = (SELECT max(rowid) FROM tdok WHERE Indrka = 1 AND Numer LIKE '1/*');"));
    ListQuery temp = cashList();
    for (ListField &f : temp.fields)
        f.expr.replace(QLatin1String("kadok."), QLatin1String("tdok."));
    temp.from = QStringLiteral("tdok");
    temp.lookups = {{QStringLiteral("swopk"), QStringLiteral("tdok.Indopk = swopk.Indopk")}};
    temp.conditions = {{QStringLiteral("tdok.Indrka = ?"), {1}}};
    temp.rowId = QStringLiteral("tdok.rowid");
    temp.standardOrder = QString(kStandard).replace(QLatin1String("kadok."), QLatin1String("tdok."));
    GridModel tempModel(env.db()), tempList(env.db());
    for (GridModel *m : {&tempModel, &tempList}) {
        m->setQuery(temp);
        m->refresh();
    }
    for (int press = 0; press < 2; ++press) {
        auto finder = splitFinder(tempModel);
        GridFinder plain(tempList);
        plain.scanThreshold = std::numeric_limits<int>::max();
        const FindResult r = finder->find({QStringLiteral("tylko tu"), -1, true}, 0);
        const FindResult r2 = plain.find({QStringLiteral("tylko tu"), -1, true}, 0);
        QCOMPARE(r.outcome, FindResult::Found);
        QCOMPARE(r.row, r2.row);
        QVERIFY(finder->lastSearchScanned());
        QVERIFY(!finder->lastSearchParallel());
        QVERIFY(tempModel.findReaders()->connections.empty());
    }
}

QTEST_GUILESS_MAIN(TestGrid)
#include "tst_grid.moc"
