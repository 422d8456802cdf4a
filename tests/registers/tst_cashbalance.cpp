// The cash balance chain over real kadok rows, checked against a plain SQL
// recomputation of the same rows.

#include "fixtures/testenv.h"
#include "cash/saldakasy.h"
#include "registersfixture.h"

#include <QtTest>
#include <limits>
#include <memory>

using cash::PrzeliczDokKasy;
using fixture::addCashDoc;
using fixture::addCashRegister;
using platform::Money;
using platform::db::Database;

namespace {

constexpr qint64 zl = 10000;   // one złoty in ten-thousandths

// Every document of the register whose balances differ from a
// recomputation by SQL alone: the first document's own opening balance plus
// the receipts minus the payouts of every document up to it in the order
// (year, month, leading number, number).
QStringList chainMismatches(Database &db, qint32 reg)
{
    const auto rows = db.snapshot(QStringLiteral(
        "SELECT a.Numer, a.SaldoPocz, a.SaldoKonc, "
        "  Grosze(f.SaldoPocz) + ifnull((SELECT sum(Grosze(ifnull(b.Ma, 0)) - Grosze(ifnull(b.Wn, 0))) FROM kadok b "
        "     WHERE b.Indrka = a.Indrka AND (b.rok, b.miesiac, Val(b.Numer), b.Numer) "
        "                                 < (a.rok, a.miesiac, Val(a.Numer), a.Numer)), 0) AS pocz, "
        "  Grosze(ifnull(a.Ma, 0)) - Grosze(ifnull(a.Wn, 0)) AS ruch "
        "FROM kadok a, (SELECT SaldoPocz FROM kadok WHERE Indrka = ?1 "
        "               ORDER BY rok, miesiac, Val(Numer), Numer LIMIT 1) f "
        "WHERE a.Indrka = ?1"), {reg});
    QStringList bad;
    for (const QVariantList &r : rows.rows()) {
        const qint64 pocz = r[3].toLongLong();
        if (r[1].toLongLong() != pocz || r[2].toLongLong() != pocz + r[4].toLongLong())
            bad << r[0].toString();
    }
    return bad;
}

// Numer -> (SaldoPocz, SaldoKonc) of a register's documents.
QMap<QString, QPair<qint64, qint64>> balances(Database &db, qint32 reg)
{
    QMap<QString, QPair<qint64, qint64>> m;
    const auto rows = db.snapshot(QStringLiteral("SELECT Numer, SaldoPocz, SaldoKonc FROM kadok WHERE Indrka = ?"), {reg});
    for (const QVariantList &r : rows.rows())
        m.insert(r[0].toString(), {r[1].toLongLong(), r[2].toLongLong()});
    return m;
}

// A register whose documents are stored out of order and with wrong
// balances: year and month boundaries, 9 before 10, equal leading numbers,
// Null amounts, amounts below a grosz.
qint32 mixedRegister(Database &db, qint64 opening)
{
    const qint32 reg = addCashRegister(db, QStringLiteral("Numer/Miesiąc/Rok[2]"));
    addCashDoc(db, reg, "1/01/24", QDate(2024, 1, 2), 10 * zl, {}, 7, 7);
    addCashDoc(db, reg, "10/01/24", QDate(2024, 1, 20), {}, 3 * zl + 1, 1, 1);
    addCashDoc(db, reg, "9/01/24", QDate(2024, 1, 19), 12345678, {}, 0, 0);
    addCashDoc(db, reg, "9a/01/24", QDate(2024, 1, 19), {}, {}, 0, 0);
    addCashDoc(db, reg, "2/02/24", QDate(2024, 2, 1), {}, 999 * zl + 9999, 0, 0);
    addCashDoc(db, reg, "1/02/24", QDate(2024, 2, 1), 5, 0, 0, 0);
    addCashDoc(db, reg, "31/12/23", QDate(2023, 12, 31), {}, 20 * zl, 0, 0);
    addCashDoc(db, reg, "1/12/23", QDate(2023, 12, 1), 1 * zl, {}, opening, 0);
    return reg;
}

} // namespace

class TstCashBalance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void afterSavedDocument();
    void afterDocumentAcrossYears_data();
    void afterDocumentAcrossYears();
    void fromFirst_data();
    void fromFirst();
    void afterDocumentInItsMonth_data();
    void afterDocumentInItsMonth();
    void equalLeadingNumbersOneOrder();
    void unknownNumber();
    void amountsRefused_data();
    void amountsRefused();
    void failureMidwayRollsBack_data();
    void failureMidwayRollsBack();
    void runsInCallersTransaction();

private:
    Database &db() { return m_env->db(); }
    std::unique_ptr<TestEnv> m_env;
};

void TstCashBalance::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
}

void TstCashBalance::cleanup()
{
    m_env.reset();
}

void TstCashBalance::afterSavedDocument()
{
    ReportRecorder notes;
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer"));
    const QDate day(2024, 3, 1);
    addCashDoc(db(), reg, "1", day, 100 * zl, {}, 0, 100 * zl);
    // Document 2's receipt went from 50 to 70; the editor saved it with its
    // own balances.
    addCashDoc(db(), reg, "2", day, 70 * zl, {}, 100 * zl, 170 * zl);
    addCashDoc(db(), reg, "3", day, {}, 30 * zl, 100 * zl, 120 * zl);

    QVERIFY(PrzeliczDokKasy(db(), reg, "2", false));
    auto b = balances(db(), reg);
    QCOMPARE(b["1"], qMakePair(0 * zl, 100 * zl));
    QCOMPARE(b["2"], qMakePair(100 * zl, 170 * zl));
    QCOMPARE(b["3"], qMakePair(170 * zl, 140 * zl));

    // From the last document nothing is left to write.
    db().execute("UPDATE kadok SET SaldoPocz = 1, SaldoKonc = 2 WHERE Numer = '1'");
    QVERIFY(PrzeliczDokKasy(db(), reg, "3", false));
    QCOMPARE(balances(db(), reg)["1"], qMakePair(qint64(1), qint64(2)));
    QCOMPARE(balances(db(), reg)["3"], qMakePair(170 * zl, 140 * zl));
    QVERIFY(notes.errors.isEmpty());
}

void TstCashBalance::afterDocumentAcrossYears_data()
{
    // Short walks write row by row, long ones in one pass.
    QTest::addColumn<int>("documents");
    QTest::newRow("short register") << 12;
    QTest::newRow("long register") << 700;
}

void TstCashBalance::afterDocumentAcrossYears()
{
    QFETCH(int, documents);
    ReportRecorder notes;
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer"));
    {
        platform::db::Transaction tx(db());
        for (int i = 1; i <= documents; ++i) {
            const QDate day = QDate(2023, 11, 1).addDays(i * 120 / documents);   // November to February
            if (i % 4 == 0)
                addCashDoc(db(), reg, QString::number(i), day, {}, i * 100, 0, 0);
            else
                addCashDoc(db(), reg, QString::number(i), day, i * 1000, {}, 0, 0);
        }
        tx.commit();
    }
    QVERIFY(PrzeliczDokKasy(db(), reg, "1", true));

    // A December document's receipt grows by 1 zł; the editor saved it with
    // its own new balances.
    const int k = documents / 3 + 1;
    QCOMPARE(db().scalar("SELECT miesiac FROM kadok WHERE Indrka = ? AND Numer = ?", {reg, QString::number(k)}).toInt(), 12);
    db().execute("UPDATE kadok SET Ma = Ma + ?1, SaldoKonc = SaldoKonc + ?1 WHERE Indrka = ?2 AND Numer = ?3",
                 {zl, reg, QString::number(k)});
    // A document before it with balances of its own: the walk must not touch it.
    db().execute("UPDATE kadok SET SaldoPocz = 1, SaldoKonc = 2 WHERE Indrka = ? AND Numer = '2'", {reg});
    auto before = balances(db(), reg);

    QVERIFY(PrzeliczDokKasy(db(), reg, QString::number(k), false));
    QVERIFY(notes.errors.isEmpty());
    const auto after = balances(db(), reg);
    for (int i = 1; i <= documents; ++i) {
        const QString n = QString::number(i);
        if (i <= k)
            QCOMPARE(after[n], before[n]);
        else
            QCOMPARE(after[n], qMakePair(before[n].first + zl, before[n].second + zl));
    }
}

void TstCashBalance::fromFirst_data()
{
    QTest::addColumn<QString>("start");     // the number the walk is given
    QTest::addColumn<qint64>("opening");    // the first document's opening balance
    QTest::newRow("from the first document") << "1/12/23" << 350 * zl;
    QTest::newRow("given a later document") << "10/01/24" << 0LL;
    QTest::newRow("given the last document") << "2/02/24" << -5LL;
}

void TstCashBalance::fromFirst()
{
    QFETCH(QString, start);
    QFETCH(qint64, opening);
    ReportRecorder notes;
    const qint32 reg = mixedRegister(db(), opening);
    const qint32 other = addCashRegister(db(), QStringLiteral("Numer"));
    addCashDoc(db(), other, "1", QDate(2023, 1, 1), 5 * zl, {}, 11, 22);

    QVERIFY(PrzeliczDokKasy(db(), reg, start, true));
    QVERIFY(notes.errors.isEmpty());
    QCOMPARE(chainMismatches(db(), reg), QStringList());
    // The first document keeps its opening balance; the chain runs on
    // across the year and the months in whole grosze, each amount as the
    // documents show it (an amount below a grosz stored by an earlier
    // version counts as it rounds).
    const auto g = [](qint64 v) { return Money::fromRaw(v).roundHalfEven2().raw(); };
    const qint64 o = g(opening);
    auto b = balances(db(), reg);
    QCOMPARE(b["1/12/23"].first, o);
    QCOMPARE(b["31/12/23"].first, o + 1 * zl);
    QCOMPARE(b["1/01/24"].first, o - 19 * zl);
    QCOMPARE(b["9/01/24"].first, o - 9 * zl);
    QCOMPARE(b["9a/01/24"], qMakePair(o - 9 * zl + g(12345678), o - 9 * zl + g(12345678)));
    QCOMPARE(b["10/01/24"].first, o - 9 * zl + g(12345678));
    QCOMPARE(b["2/02/24"].second, o - 9 * zl + g(12345678) - g(3 * zl + 1) + g(5) - g(999 * zl + 9999));
    QCOMPARE(balances(db(), other)["1"], qMakePair(qint64(11), qint64(22)));
}

// A walk from a document reads from it on in its month (never the month's
// documents before it) and then the months after it: the documents after it
// follow its closing balance, the ones before it keep theirs.
void TstCashBalance::afterDocumentInItsMonth_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("after");   // the documents the walk writes
    QTest::newRow("last of a year") << "31/12/23"
                                    << QStringList{"1/01/24", "9/01/24", "9a/01/24", "10/01/24", "1/02/24", "2/02/24"};
    QTest::newRow("first of equal leading numbers") << "9/01/24"
                                                    << QStringList{"9a/01/24", "10/01/24", "1/02/24", "2/02/24"};
    QTest::newRow("second of equal leading numbers") << "9a/01/24" << QStringList{"10/01/24", "1/02/24", "2/02/24"};
    QTest::newRow("10 after 9") << "10/01/24" << QStringList{"1/02/24", "2/02/24"};
    QTest::newRow("first of the last month") << "1/02/24" << QStringList{"2/02/24"};
    QTest::newRow("last document") << "2/02/24" << QStringList{};
}

void TstCashBalance::afterDocumentInItsMonth()
{
    QFETCH(QString, start);
    QFETCH(QStringList, after);
    ReportRecorder notes;
    const qint32 reg = mixedRegister(db(), 350 * zl);
    QVERIFY(PrzeliczDokKasy(db(), reg, "1/12/23", true));
    const auto chained = balances(db(), reg);
    // The start document's amount grows by 1 zł (saved with its own new
    // balances); every document after it holds wrong balances, and so does
    // every document before it, which the walk must leave alone.
    db().execute("UPDATE kadok SET Ma = ifnull(Ma, 0) + ?1, SaldoKonc = SaldoKonc + ?1 WHERE Indrka = ?2 AND Numer = ?3",
                 {zl, reg, start});
    for (auto it = chained.begin(); it != chained.end(); ++it)
        if (it.key() != start)
            db().execute("UPDATE kadok SET SaldoPocz = 1, SaldoKonc = 2 WHERE Indrka = ? AND Numer = ?",
                         {reg, it.key()});

    QVERIFY(PrzeliczDokKasy(db(), reg, start, false));
    QVERIFY(notes.errors.isEmpty());
    const auto walked = balances(db(), reg);
    for (auto it = chained.begin(); it != chained.end(); ++it) {
        if (it.key() == start)
            QCOMPARE(walked[start], qMakePair(it->first, it->second + zl));
        else if (after.contains(it.key()))
            QCOMPARE(walked[it.key()], qMakePair(it->first + zl, it->second + zl));
        else
            QCOMPARE(walked[it.key()], qMakePair(qint64(1), qint64(2)));
    }
}

void TstCashBalance::equalLeadingNumbersOneOrder()
{
    ReportRecorder notes;
    // The same documents stored in two opposite orders get the same balances:
    // numbers with one leading number are walked in the order of the numbers.
    const QStringList numbers{"5", "5 b", "5a", "5A/x", "05c", "6"};
    qint32 regs[2];
    for (int k = 0; k < 2; ++k) {
        regs[k] = addCashRegister(db(), QStringLiteral("Numer"));
        for (int i = 0; i < numbers.size(); ++i) {
            const int j = k == 0 ? i : int(numbers.size()) - 1 - i;
            addCashDoc(db(), regs[k], numbers[j], QDate(2024, 5, 1), (j + 1) * zl, {}, 0, 0);
        }
        QVERIFY(PrzeliczDokKasy(db(), regs[k], "6", true));
        QCOMPARE(chainMismatches(db(), regs[k]), QStringList());
    }
    QCOMPARE(balances(db(), regs[0]), balances(db(), regs[1]));
    QVERIFY(notes.errors.isEmpty());
}

void TstCashBalance::unknownNumber()
{
    ReportRecorder notes;
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer"));
    addCashDoc(db(), reg, "1/KP", QDate(2024, 3, 1), 100 * zl, {}, 0, 5);
    addCashDoc(db(), reg, "2/KP", QDate(2024, 3, 1), 100 * zl, {}, 0, 5);
    const auto before = balances(db(), reg);

    // The number is compared exactly.
    for (const char *number : {"3/KP", "1/kp", ""}) {
        for (bool first : {false, true}) {
            notes.clear();
            QVERIFY(!PrzeliczDokKasy(db(), reg, QString::fromLatin1(number), first));
            QCOMPARE(notes.procedures(), QStringList{QStringLiteral("PrzeliczDokKasy")});
        }
    }
    QVERIFY(!PrzeliczDokKasy(db(), addCashRegister(db(), QStringLiteral("Numer")), "1/KP", true));
    QCOMPARE(balances(db(), reg), before);

    // Nothing was written, so a caller's transaction may still commit.
    platform::db::Transaction tx(db());
    QVERIFY(!PrzeliczDokKasy(db(), reg, "3/KP", false));
    db().execute("UPDATE swrka SET nazwa = 'Kasa A' WHERE Indrka = ?", {reg});
    tx.commit();
    QCOMPARE(db().scalar("SELECT nazwa FROM swrka WHERE Indrka = ?", {reg}).toString(), QStringLiteral("Kasa A"));
}

void TstCashBalance::amountsRefused_data()
{
    QTest::addColumn<QVariant>("receipt");   // Ma of the second document
    QTest::addColumn<int>("number");         // the error reported
    QTest::newRow("balance past the range of money") << QVariant(std::numeric_limits<qint64>::max() - 5) << 6;
    QTest::newRow("amount stored as a fraction") << QVariant(12.5) << 13;
}

void TstCashBalance::amountsRefused()
{
    QFETCH(QVariant, receipt);
    QFETCH(int, number);
    ReportRecorder notes;
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer"));
    addCashDoc(db(), reg, "1", QDate(2024, 3, 1), 10 * zl, {}, 0, 3);
    addCashDoc(db(), reg, "2", QDate(2024, 3, 2), receipt, {}, 0, 0);
    const auto before = balances(db(), reg);
    QVERIFY(!PrzeliczDokKasy(db(), reg, "1", true));
    QCOMPARE(notes.procedures(), QStringList{QStringLiteral("PrzeliczDokKasy")});
    QCOMPARE(notes.errors.front().number, number);
    QCOMPARE(balances(db(), reg), before);
}

void TstCashBalance::failureMidwayRollsBack_data()
{
    // A long register's balances go in through one pass, a short one's row
    // by row: both must fail whole.
    QTest::addColumn<int>("documents");
    QTest::newRow("short register") << 5;
    QTest::newRow("long register") << 700;
}

void TstCashBalance::failureMidwayRollsBack()
{
    QFETCH(int, documents);
    ReportRecorder notes;
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer"));
    const qint32 other = addCashRegister(db(), QStringLiteral("Numer"));
    {
        platform::db::Transaction tx(db());
        for (int i = 1; i <= documents; ++i) {
            addCashDoc(db(), reg, QString::number(i), QDate(2024, 1, 1).addDays(i % 366), 10 * zl, {}, i, i);
            if (i % 100 == 1)
                addCashDoc(db(), other, QString::number(i), QDate(2024, 1, 1), 10 * zl, {}, i, i);
        }
        tx.commit();
    }
    const auto before = balances(db(), reg);
    const auto otherBefore = balances(db(), other);
    // Another user's rule refuses the fourth document's new balances.
    db().execute("CREATE TEMP TRIGGER odmowa BEFORE UPDATE ON main.kadok WHEN new.Numer = '4' "
                 "BEGIN SELECT RAISE(ABORT, 'odmowa zapisu'); END");

    QVERIFY(!PrzeliczDokKasy(db(), reg, "1", true));
    QCOMPARE(notes.procedures(), QStringList{QStringLiteral("PrzeliczDokKasy")});
    QCOMPARE(balances(db(), reg), before);
    QVERIFY(!db().inTransaction());

    // Inside a caller's transaction the failure dooms the whole of it.
    {
        platform::db::Transaction tx(db());
        db().execute("UPDATE kadok SET Ma = 200000 WHERE Indrka = ? AND Numer = '1'", {reg});
        QVERIFY(!PrzeliczDokKasy(db(), reg, "1", true));
        QVERIFY_THROWS_EXCEPTION(platform::db::DbError, tx.commit());
    }
    QCOMPARE(db().scalar("SELECT Ma FROM kadok WHERE Indrka = ? AND Numer = '1'", {reg}).toLongLong(), 10 * zl);
    QCOMPARE(balances(db(), reg), before);

    db().execute("DROP TRIGGER odmowa");
    QVERIFY(PrzeliczDokKasy(db(), reg, "1", true));
    QCOMPARE(chainMismatches(db(), reg), QStringList());
    QCOMPARE(balances(db(), other), otherBefore);
    QVERIFY(notes.errors.size() == 2);
}

void TstCashBalance::runsInCallersTransaction()
{
    ReportRecorder notes;
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer"));
    addCashDoc(db(), reg, "1", QDate(2024, 3, 1), 10 * zl, {}, 0, 10 * zl);
    addCashDoc(db(), reg, "2", QDate(2024, 3, 2), 10 * zl, {}, 0, 0);
    const auto before = balances(db(), reg);
    {
        // The caller gives up after the chain: the chain goes with it.
        platform::db::Transaction tx(db());
        QVERIFY(PrzeliczDokKasy(db(), reg, "1", false));
        QCOMPARE(balances(db(), reg)["2"], qMakePair(10 * zl, 20 * zl));
        QVERIFY(db().inTransaction());
    }
    QCOMPARE(balances(db(), reg), before);
    {
        platform::db::Transaction tx(db());
        QVERIFY(PrzeliczDokKasy(db(), reg, "1", false));
        tx.commit();
    }
    QCOMPARE(balances(db(), reg)["2"], qMakePair(10 * zl, 20 * zl));
    QVERIFY(notes.errors.isEmpty());
}

QTEST_MAIN(TstCashBalance)
#include "tst_cashbalance.moc"
