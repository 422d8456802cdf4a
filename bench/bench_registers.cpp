// Numbering and the cash balance chain on registers of 100,000 documents:
// the next number of a register, and the chain recomputed from the first
// document, beside one SQL pass over the same rows in the same run.
//
//   bench_registers [--benchmark_filter=...]
//
// The database is made by the wizard (the real kadok table with its
// collation, checks and indexes) and holds three cash registers of 100,000
// documents each:
//   1  yearly numbering "Numer/Rok[4]", over eight years (12,500 a year);
//   2  monthly numbering "Numer/Miesiąc/Rok[4]", over eight years (about
//      1,040 a month);
//   3  yearly numbering, all 100,000 documents in one year: the whole
//      register is one numbering period, the hardest case.

#include "bazomir/wizard.h"
#include "platform/db/database.h"
#include "platform/values/money.h"
#include "cash/saldakasy.h"
#include "numbering/numbering.h"

#include "benchmain.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The expected numbers in the BM_NextNumber benchmarks and the document named in
// BM_ChainAfterSavedDocument are literals worked out from this count and kYears; change them
// together.
constexpr int kDocuments = 100000;
constexpr qint32 kYearly = 1;
constexpr qint32 kMonthly = 2;
constexpr qint32 kOneYear = 3;
constexpr int kYears = 8;     // 2019..2026

// Fills the three registers once, and all the benchmarks then share them. Some of them change
// balances but none adds, removes or renumbers a document, so the next numbers do not depend on
// the order in which the benchmarks run.
struct Fixture {
    QTemporaryDir dir;
    platform::db::Database db;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("rejestry.mdb"));
        bazomir::createDatabase(path);
        db.open(path);
        // One transaction spans all 300,000 inserts, so the fill does not pay for a commit per
        // row.
        platform::db::Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumMiesieczna, NumSzablon) "
                                  "VALUES (1, 'Roczna', 1, 0, 'Numer/Rok[4]'), "
                                  "(2, 'Miesięczna', 1, 1, 'Numer/Miesiąc/Rok[4]'), "
                                  "(3, 'Jeden rok', 1, 0, 'Numer/Rok[4]')"));
        auto st = db.prepare(QStringLiteral(
            "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, Nazkon, "
            "SaldoPocz, Ma, Wn, SaldoKonc, Indoso, Datazap) "
            "VALUES (?, ?, ?, ?, ?, ?, 1, 'Zapłata za fakturę', 'Hurtownia Łódź', ?, ?, ?, ?, 'AD', "
            "'2026-12-14 12:00:00')"));
        // 100,000 / 96 is 1,041, and the added one makes it 1,042 so that 96 months hold all the
        // documents. With 1,041 they would hold 99,936, and the other 64 would spill into January
        // 2027.
        const int perMonth = kDocuments / (kYears * 12) + 1;
        const int perYear = kDocuments / kYears;
        for (qint32 reg : {kYearly, kMonthly, kOneYear}) {
            // Each register has a balance chain of its own, starting from zero.
            qint64 balance = 0;
            for (int i = 0; i < kDocuments; ++i) {
                QDate day;
                int counter;
                if (reg == kOneYear) {
                    // Scales the index to day offsets 0 to 364: the last document gives 99,999 *
                    // 365 / 100,000 = 364, which is 31 December 2026, so the whole register stays
                    // within one year.
                    day = QDate(2026, 1, 1).addDays(qint64(i) * 365 / kDocuments);
                    counter = i + 1;
                } else if (reg == kYearly) {
                    // Document 12,500 starts 2020 with counter 1. The offset within a year again
                    // ends at 364, the last day of an ordinary year and 30 December in a leap
                    // year.
                    day = QDate(2019 + i / perYear, 1, 1).addDays(qint64(i % perYear) * 365 / perYear);
                    counter = i % perYear + 1;
                } else {
                    // The month comes from i / 1,042 and the day stays within 1 to 28, so it never
                    // runs into the next month. The last document is in month 95, December 2026,
                    // with counter 99,999 - 95 * 1,042 + 1 = 1,010.
                    day = QDate(2019, 1, 1).addMonths(i / perMonth).addDays(i % perMonth % 28);
                    counter = i % perMonth + 1;
                }
                // The text follows the register's NumSzablon, with the month padded to two digits:
                // 5/03/2019 in the monthly register, 5/2019 in the yearly one.
                const QString number = reg != kMonthly
                    ? QStringLiteral("%1/%2").arg(counter).arg(day.year())
                    : QStringLiteral("%1/%2/%3").arg(counter).arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.year());
                const bool receipt = i % 3 != 0;
                const auto amount = platform::Money::fromRaw(qint64(i % 9973 + 1) * 100);
                // The opening balance is taken before the amount is applied, so it equals the
                // previous document's closing balance. The filled chain is therefore already
                // consistent.
                const qint64 open = balance;
                balance += receipt ? amount.raw() : -amount.raw();
                st.reset();
                st.bindInt(1, reg);
                st.bindText(2, number);
                st.bindText(3, day.toString(Qt::ISODate));
                st.bindInt(4, day.month());
                st.bindInt(5, day.year());
                st.bindText(6, receipt ? QStringLiteral("KP") : QStringLiteral("KW"));
                st.bindMoney(7, platform::Money::fromRaw(open));
                // The column that does not apply is bound to null, so the previous row's amount
                // cannot stay in the reused statement.
                if (receipt) {
                    st.bindMoney(8, amount);
                    st.bindNull(9);
                } else {
                    st.bindNull(8);
                    st.bindMoney(9, amount);
                }
                st.bindMoney(10, platform::Money::fromRaw(balance));
                st.exec();
            }
        }
        tx.commit();
    }
};

Fixture &fixture()
{
    // Created by the first benchmark that asks for it, before its timing loop starts, so the fill
    // is in no measured time. The temporary folder goes away with it at exit.
    static Fixture f;
    return f;
}

void nextNumber(benchmark::State &state, qint32 reg, const QDate &day, const QString &expected)
{
    auto &db = fixture().db;
    for (auto _ : state) {
        // The number is read but no document is saved under it, so each iteration must get the
        // same answer. The comparison keeps a fast but wrong result from passing as a good time.
        const QString n = registers::NumerNastepny(db, QStringLiteral("kadok"), QStringLiteral("swrka"),
                                                   QStringLiteral("data"), reg, day);
        if (n != expected)
            state.SkipWithError(qPrintable(QStringLiteral("unexpected number ") + n));
        benchmark::DoNotOptimize(n);
    }
}

void BM_NextNumberYearly(benchmark::State &state)
{
    // 2026 holds 12,500 documents, numbered from 1, so the next is 12,501.
    nextNumber(state, kYearly, QDate(2026, 12, 31), QStringLiteral("12501/2026"));
}

void BM_NextNumberOneYear(benchmark::State &state)
{
    // All 100,000 documents belong to 2026, so the search faces the longest period of the three
    // registers.
    nextNumber(state, kOneYear, QDate(2026, 12, 31), QStringLiteral("100001/2026"));
}

void BM_NextNumberMonthly(benchmark::State &state)
{
    // December 2026 is the last, partly filled month: 95 full months take 98,990 documents and
    // leave 1,010, so the next is 1,011.
    nextNumber(state, kMonthly, QDate(2026, 12, 31), QStringLiteral("1011/12/2026"));
}

// Every iteration changes the first document's opening balance, so the chain
// rewrites every one of the register's 100,000 documents.
void BM_ChainFromFirst(benchmark::State &state)
{
    auto &db = fixture().db;
    // The sort order is put into the SQL text because a bound parameter would be a constant value,
    // not columns to sort by. Using the shared constant keeps this first document the same one the
    // ordered read starts with.
    const QString first = db.scalar(QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ? ORDER BY %1 LIMIT 1")
                                        .arg(QLatin1StringView(registers::kDocumentOrder)), {kMonthly}).toString();
    qint64 opening = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The filled value is 0, so the first iteration writes 10,000 and the next goes back to 0.
        // Writing the same value twice would leave the chain nothing to correct and time a mere
        // read.
        opening = opening == 0 ? 10000 : 0;
        db.execute(QStringLiteral("UPDATE kadok SET SaldoPocz = ? WHERE Indrka = ? AND Numer = ?"),
                   {opening, kMonthly, first});
        state.ResumeTiming();
        if (!cash::PrzeliczDokKasy(db, kMonthly, first, true))
            state.SkipWithError("chain failed");
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}

// The save of a document in the register's last month: the walk after it
// (the caller's own balances changed by a grosz each time).
void BM_ChainAfterSavedDocument(benchmark::State &state)
{
    auto &db = fixture().db;
    // Document 500 of the 1,010 in December 2026, so 510 documents of the month come after it.
    const QString saved = QStringLiteral("500/12/2026");
    qint64 delta = 100;
    for (auto _ : state) {
        state.PauseTiming();
        db.execute(QStringLiteral("UPDATE kadok SET SaldoKonc = SaldoKonc + ? WHERE Indrka = ? AND Numer = ?"),
                   {delta, kMonthly, saved});
        // Flipping the sign moves the closing balance up and then back down, so the documents
        // after it are out of step at the start of each walk and the balance does not drift.
        delta = -delta;
        state.ResumeTiming();
        if (!cash::PrzeliczDokKasy(db, kMonthly, saved, false))
            state.SkipWithError("chain failed");
    }
}

// The same walk over a register whose balances are already right: the
// reading and the comparison alone, nothing is written.
void BM_ChainNothingToWrite(benchmark::State &state)
{
    auto &db = fixture().db;
    const QString first = db.scalar(QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ? ORDER BY %1 LIMIT 1")
                                        .arg(QLatin1StringView(registers::kDocumentOrder)), {kMonthly}).toString();
    // Earlier benchmarks may have left balances that need correcting. This untimed pass settles
    // them, so the loop finds nothing to write.
    cash::PrzeliczDokKasy(db, kMonthly, first, true);
    for (auto _ : state) {
        if (!cash::PrzeliczDokKasy(db, kMonthly, first, true))
            state.SkipWithError("chain failed");
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}

// One UPDATE statement rewriting both balances of the same rows.
void BM_SqlUpdatePass(benchmark::State &state)
{
    auto &db = fixture().db;
    qint64 delta = 1;
    for (auto _ : state) {
        // The commit is inside the measured time, so the floor includes making the change durable.
        platform::db::Transaction tx(db);
        // Shifting both balances by the same amount keeps every document in step with its
        // neighbours, so the chain remains consistent after the pass.
        db.execute(QStringLiteral("UPDATE kadok SET SaldoPocz = SaldoPocz + ?1, SaldoKonc = SaldoKonc + ?1 "
                                  "WHERE Indrka = ?2"), {delta, kMonthly});
        tx.commit();
        delta = -delta;
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}

// One SELECT of the same rows in the document order.
void BM_SqlOrderedRead(benchmark::State &state)
{
    auto &db = fixture().db;
    for (auto _ : state) {
        // Prepared anew in each iteration, so the time covers preparing the statement as well as
        // reading and sorting.
        auto st = db.prepare(QStringLiteral("SELECT rowid, Numer, SaldoPocz, Wn, Ma, SaldoKonc FROM kadok "
                                            "WHERE Indrka = ? ORDER BY %1")
                                 .arg(QLatin1StringView(registers::kDocumentOrder)));
        st.bindInt(1, kMonthly);
        int rows = 0;
        while (st.step())
            ++rows;
        // Confirms that the whole register was read, which the items-per-second figure below takes
        // for granted.
        if (rows != kDocuments)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}

} // namespace

BENCHMARK(BM_NextNumberYearly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextNumberMonthly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextNumberOneYear)->Unit(benchmark::kMillisecond)->UseRealTime();
// The fixed, even count ends the run with the opening balance back at 0.
BENCHMARK(BM_ChainFromFirst)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainAfterSavedDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainNothingToWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
// Eight passes alternate +1 and -1, so the balances end where they began.
BENCHMARK(BM_SqlUpdatePass)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqlOrderedRead)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("next number, yearly numbering, 100,000 documents over 8 years",
             (bench::realTime("BM_NextNumberYearly") < 1).withoutFloor("a few index reads, below any plainer query"));
PELIKOR_GOAL("next number, monthly numbering, 100,000 documents over 8 years",
             (bench::realTime("BM_NextNumberMonthly") < 1).withoutFloor("a few index reads, below any plainer query"));
PELIKOR_GOAL("next number, 100,000 documents in one numbering period",
             (bench::realTime("BM_NextNumberOneYear") < 1).withoutFloor("a few index reads, below any plainer query"));
// Compares two benchmarks by name, so a run filtered to one of them lacks a side of the
// comparison. Both cover the 100,000 documents of the monthly register.
PELIKOR_GOAL("balance chain from the first of 100,000 documents, every row rewritten",
             (bench::realTime("BM_ChainFromFirst") < 1000)
                 .floor("one SQL UPDATE pass over the same rows", bench::realTime("BM_SqlUpdatePass"), 2)
                 .diskBound());

int main(int argc, char **argv)
{
    // Nothing here opens a window, so the core application object is enough and no display
    // platform has to be chosen.
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
