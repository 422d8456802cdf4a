// The consistency test and the repair of a cash register of 100,000
// documents in 1,000 cash reports.
//
//   bench_spojnosc [--benchmark_filter=...]
//
// The database is made by the wizard and opened as the program's database
// with a user who may edit. The register's documents run over four years,
// a hundred to a report.
//   BM_TestClean       the test of the consistent register (all three checks);
//   BM_TestBroken      the test when every document and report is wrong (a
//                      finding for each);
//   BM_RepairAll       the repair after every document's balances, every
//                      report's sums and balances and a hundred report
//                      numbers were spoilt: the whole chain, the sums and the
//                      report chain rewritten in one transaction.

#include "bazomir/wizard.h"
#include "core/baza.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "registers/spojnosc.h"

#include "benchmain.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Fills one cash register with documents and reports whose balances chain without a gap, then
// times the consistency test and the repair on it. The benchmarks share one database, made at the
// first call of fixture() and kept until the process ends, so each must leave the register as
// consistent as it found it. spoil() breaks that state on purpose, and registers::Napraw, fed with
// the findings of registers::TestWykonaj, brings it back.
constexpr int kDocuments = 100000;
constexpr int kReports = 1000;
// The SQL in the fixture and in spoil() writes this register as a literal 1, so a change here must
// be made there too.
constexpr qint32 kRegister = 1;

class Okno : public core::OknoGlowne {
public:
    int bazaIndeks() override { return 0; }
};

// Stands in for the user during a repair: questions are answered yes at once and messages go to
// stderr, so no dialog can stop a timed run.
class Tak : public core::Rozmowa {
public:
    void komunikat(core::MessageBox::Icon, const QString &, const QString &text) override { fprintf(stderr, "%s\n", qPrintable(text)); }
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &, bool) override { return true; }
};

// The object must outlive the benchmarks: core is handed a pointer to okno, and the temporary
// directory holding the open database is deleted with dir.
struct Fixture {
    QTemporaryDir dir;
    Okno okno;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("spojnosc.mdb"));
        bazomir::createDatabase(path);
        core::OknoGlowneSet(&okno);
        core::BaseConnect(path, QString(), false, false);
        core::BazaLista = {{QStringLiteral("Firma"), path, QString(), false, QStringLiteral("JK")}};
        core::UzytkownikId = QStringLiteral("JK");
        core::UzytkownikPoziom = QStringLiteral("E+W");
        core::UzytkownikAktywny = true;
        auto &db = core::BazaDb;
        // One transaction spans the register, its documents and its reports, so the inserts don't
        // commit one by one.
        platform::db::Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumSzablon) "
                                  "VALUES (1, 'Kasa', 1, 'Numer/Miesiąc/Rok[4]')"));
        auto doc = db.prepare(QStringLiteral(
            "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, Nazkon, SaldoPocz, Ma, Wn, "
            "SaldoKonc, Numrap, Indoso, Datazap) VALUES (1, ?, ?, ?, ?, ?, 1, 'Zapłata', 'Hurtownia', ?, ?, ?, ?, ?, "
            "'AD', '2026-12-14 12:00:00')"));
        auto rap = db.prepare(QStringLiteral(
            "INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SumaWn, SumaMa, SaldoKonc, Indoso, "
            "Datazap) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 'AD', '2026-12-14 12:00:00')"));
        const int perReport = kDocuments / kReports;
        // 100,000 / 48 gives 2083, which leaves 16 documents over; they fall into a 49th month,
        // January 2027.
        const int perMonth = kDocuments / 48;
        qint64 balance = 0;
        qint64 reportOpen = 0, reportWn = 0, reportMa = 0;
        for (int i = 0; i < kDocuments; ++i) {
            // The day runs from 1 to 28 and starts again, so it is valid in February too, but
            // dates within a month don't rise with the document order.
            const QDate day = QDate(2023, 1, 1).addMonths(i / perMonth).addDays(i % perMonth % 28);
            const int counter = i % perMonth + 1;
            // Every third document, beginning with the first, is a payout. The amounts 100, 200,
            // 300 and 400 thus give the balances -100, 100, 400 and 0.
            const bool receipt = i % 3 != 0;
            const qint64 amount = qint64(i % 9973 + 1) * 100;
            const qint64 open = balance;
            balance += receipt ? amount : -amount;
            (receipt ? reportMa : reportWn) += amount;
            const int report = i / perReport + 1;
            doc.reset();
            doc.bindText(1, QStringLiteral("%1/%2/%3").arg(counter).arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.year()));
            doc.bindText(2, day.toString(Qt::ISODate));
            doc.bindInt(3, day.month());
            doc.bindInt(4, day.year());
            doc.bindText(5, receipt ? QStringLiteral("KP") : QStringLiteral("KW"));
            doc.bindInt(6, open);
            if (receipt) {
                doc.bindInt(7, amount);
                doc.bindNull(8);
            } else {
                // Both sides are bound for every row, so a document carries one amount only and
                // nothing depends on whether reset() drops the value of the row before.
                doc.bindNull(7);
                doc.bindInt(8, amount);
            }
            doc.bindInt(9, balance);
            doc.bindText(10, QString::number(report));
            doc.exec();
            // Report 1 closes at i = 99 and report 1000 at i = 99,999. kDocuments must stay a
            // multiple of kReports, or the last documents would name a report that has no row.
            if ((i + 1) % perReport == 0) {
                // Reports numbered in one sequence, dated with their last document.
                rap.reset();
                rap.bindText(1, QString::number(report));
                rap.bindText(2, day.toString(Qt::ISODate));
                rap.bindInt(3, day.month());
                rap.bindInt(4, day.year());
                rap.bindInt(5, reportOpen);
                rap.bindInt(6, reportWn);
                rap.bindInt(7, reportMa);
                rap.bindInt(8, balance);
                rap.exec();
                // The next report opens with this one's closing balance, the link that holds the
                // report chain together.
                reportOpen = balance;
                reportWn = reportMa = 0;
            }
        }
        tx.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void spoil()
{
    auto &db = core::BazaDb;
    platform::db::Transaction tx(db);
    // The unequal shifts break each document by itself and its link to the next. The first, 0 to
    // -100, becomes 1 to -98, a change of -99 against an amount of 100, while the second now opens
    // at -99.
    db.execute(QStringLiteral("UPDATE kadok SET SaldoPocz = SaldoPocz + 1, SaldoKonc = SaldoKonc + 2 WHERE Indrka = 1"));
    // SaldoKonc stays as it was, so opening plus SumaMa less SumaWn comes out 2 above the closing
    // balance.
    db.execute(QStringLiteral("UPDATE karap SET SaldoPocz = SaldoPocz + 1, SumaMa = SumaMa + 1 WHERE Indrka = 1"));
    db.execute(QStringLiteral("UPDATE kadok SET Numrap = 'X' || Numrap WHERE Indrka = 1 AND Numer LIKE '1/*'"));
    tx.commit();
}

void BM_TestClean(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        const registers::SpojnoscWynik w = registers::TestWykonaj(core::BazaDb, kRegister, {});
        if (!w.czysty())
            state.SkipWithError("findings in the consistent register");
    }
    state.SetItemsProcessed(state.iterations() * (kDocuments + kReports));
}

void BM_TestBroken(benchmark::State &state)
{
    fixture();
    // Spoilt once, before the timed loop; the test only has to find the errors, so every iteration
    // meets the same broken register.
    spoil();
    for (auto _ : state) {
        const registers::SpojnoscWynik w = registers::TestWykonaj(core::BazaDb, kRegister, {});
        if (w.uwagi.size() < kDocuments)
            state.SkipWithError("too few findings");
    }
    Tak tak;
    // Runs after the loop and so isn't timed; it restores the register for whichever benchmark
    // comes next.
    registers::Napraw(core::BazaDb, registers::TestWykonaj(core::BazaDb, kRegister, {}), {}, tak);
}

void BM_RepairAll(benchmark::State &state)
{
    fixture();
    Tak tak;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration's repair removed the errors, so they are made again with the
        // clock stopped. The test that finds them is untimed as well, which leaves only Napraw in
        // the measurement.
        spoil();
        const registers::SpojnoscWynik test = registers::TestWykonaj(core::BazaDb, kRegister, {});
        state.ResumeTiming();
        if (registers::Napraw(core::BazaDb, test, {}, tak) != registers::WynikNaprawy::Naprawiono)
            state.SkipWithError("the repair failed");
    }
}

} // namespace

// Wall-clock time is measured, so waiting for the disk counts, which matters for the repair's
// commit.
BENCHMARK(BM_TestClean)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TestBroken)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepairAll)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("consistency test, 100,000 documents in 1,000 reports, nothing found",
             (bench::realTime("BM_TestClean") < 300).withoutFloor("the SQL of the same checks is not measured apart"));
PELIKOR_GOAL("consistency test, everything wrong (over 100,000 findings)",
             (bench::realTime("BM_TestBroken") < 300).withoutFloor("the SQL of the same checks is not measured apart"));
PELIKOR_GOAL("repair of everything, committed", (bench::realTime("BM_RepairAll") < 600)
                                                    .withoutFloor("the SQL of the same checks is not measured apart")
                                                    .diskBound());

int main(int argc, char **argv)
{
    // Has to exist before the first benchmark, since that one builds the fixture with its main
    // window object.
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
