// Cash reports made by hand over an encrypted register of 100,000 documents
// and 1,000 reports: the report list opening (every period, and the
// current month), the report editor opening on the last month's 2,000
// free documents, and the save of that report (its range, sums and
// balances computed in its transaction, the 2,000 documents linked).
//
//   bench_raporty_kasowe [--benchmark_filter=...]
//
// The database is made in a temporary folder, or kept in $PELIKOR_BENCH_DIR.

#include "bazomir/wizard.h"
#include "cash/forms/dokKARAP.h"
#include "cash/forms/karKARAP.h"
#include "cash/raportkasowy.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/db/database.h"

#include "benchmain.h"
#include "golatabela.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using platform::Money;

namespace {

// The database is created and opened with this same value, so a file kept from an earlier run
// opens only while the value stays unchanged.
const QString kHaslo = QStringLiteral("tajne");
constexpr int kDokumentow = 100000;
constexpr int kRaportow = 1000;
constexpr int kWolnych = 2000;   // the last month's documents, in no report

// Index 0 is the place of the single entry that the fixture puts into BazaLista.
class Okno : public core::OknoGlowne {
public:
    int bazaIndeks() override { return 0; }
};

// Answers questions without a dialog, so a save or a delete cannot stop to wait for a user.
// Messages go to stderr, where an unexpected refusal shows up beside the results.
class Tak : public core::Rozmowa {
public:
    void komunikat(core::MessageBox::Icon, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "komunikat: %s\n", qPrintable(text));
    }
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &, bool) override { return true; }
};

// 98,000 documents over 2022-2025 in 1,000 reports, then 2,000 free ones in
// January 2026.
void wypelnij(platform::db::Database &db)
{
    db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, waluta, NumAuto, NumEdycja, NumMiesieczna, "
                              "NumSzablon) VALUES (1, 'Kasa', 'PLN', 1, 0, 0, 'Numer/Rok[4]')"));
    auto dok = db.prepare(QStringLiteral(
        "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, Nazkon, SaldoPocz, Ma, Wn, "
        "SaldoKonc, Numrap, Indoso, Datazap, wskzam) VALUES (1, ?, ?, ?, ?, ?, ?, 'Zapłata', 'Hurtownia Łódź', ?, ?, "
        "?, ?, ?, 'AD', '2026-01-01 12:00:00', 0)"));
    auto rap = db.prepare(QStringLiteral(
        "INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, Numerod, Numerdo, Dataod, Datado, SaldoPocz, SumaMa, "
        "SumaWn, SaldoKonc, Indoso, Datazap, wskzam) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'AD', "
        "'2026-01-01 12:00:00', 0)"));
    const int wRaportach = kDokumentow - kWolnych;
    // 98,000 / 1,000 gives 98 documents to a report with no remainder. Counts that do not divide
    // evenly change the number of reports: 98,500 would still give 98, and the loop would then
    // write 1,005 of them.
    const int naRaport = wRaportach / kRaportow;
    qint64 saldo = 0;
    qint64 rapPocz = 0, rapMa = 0, rapWn = 0;
    QString rapOd;
    QString rapDataOd;
    for (int i = 0; i < kDokumentow; ++i) {
        const bool wolny = i >= wRaportach;
        // Integer division spreads the reported documents over months 0 to 47, counted from
        // January 2022, so document 97,999 falls in December 2025. The free ones are fixed at 48,
        // which gives 2022 + 48 / 12 = 2026 and 48 % 12 + 1 = 1.
        const int m = wolny ? 48 : i * 48 / wRaportach;
        const int rok = 2022 + m / 12, miesiac = m % 12 + 1;
        // Days stay within 1 to 28, so the date exists in any month. The 98 documents of a report
        // are three and a half such cycles: it runs from day 1 to day 14 or from day 15 to day 28,
        // which keeps its first date before its last.
        const QString data = QStringLiteral("%1-%2-%3").arg(rok).arg(miesiac, 2, 10, QLatin1Char('0'))
                                 .arg(1 + (i % 28), 2, 10, QLatin1Char('0'));
        // The counter does not restart with the year: the first free document is 98001/2026.
        const QString numer = QStringLiteral("%1/%2").arg(i + 1).arg(rok);
        const bool kp = i % 3 != 0;
        const qint64 kwota = qint64(i % 9973 + 1) * 100;
        const qint64 pocz = saldo;
        // One balance runs through all the documents, reported and free, so each opens where the
        // one before it closed. Document 0 is a payout of 100 and takes the balance from 0 to
        // -100.
        saldo += kp ? kwota : -kwota;
        const int raport = i / naRaport;
        // The first document of a report fixes its opening balance, number and date. The sums are
        // cleared before this document's amount is added below; clearing them afterwards would
        // lose that amount.
        if (!wolny && i % naRaport == 0) {
            rapPocz = pocz;
            rapMa = rapWn = 0;
            rapOd = numer;
            rapDataOd = data;
        }
        (kp ? rapMa : rapWn) += kwota;
        dok.reset();
        dok.bindText(1, numer);
        dok.bindText(2, data);
        dok.bindInt(3, miesiac);
        dok.bindInt(4, rok);
        dok.bindText(5, kp ? QStringLiteral("KP") : QStringLiteral("KW"));
        dok.bindInt(6, kp ? 1 : 2);
        dok.bindInt(7, pocz);
        // Both amount columns are bound in either branch, so nothing of the previous row is left
        // in the reused statement.
        if (kp) {
            dok.bindInt(8, kwota);
            dok.bindNull(9);
        } else {
            dok.bindNull(8);
            dok.bindInt(9, kwota);
        }
        dok.bindInt(10, saldo);
        // The same raport + 1 names the report row written below, and that text is what ties a
        // document to its report.
        dok.bindText(11, wolny ? QString() : QStringLiteral("R%1").arg(raport + 1));
        dok.exec();
        // The report row waits for its last document: i = 97 closes R1, i = 195 closes R2. Its
        // month is that of the last document, so R21, made of documents 1,960 to 2,057, starts in
        // January 2022 but is stored under February.
        if (!wolny && i % naRaport == naRaport - 1) {
            rap.reset();
            rap.bindText(1, QStringLiteral("R%1").arg(raport + 1));
            rap.bindText(2, data);
            rap.bindInt(3, miesiac);
            rap.bindInt(4, rok);
            rap.bindText(5, rapOd);
            rap.bindText(6, numer);
            rap.bindText(7, rapDataOd);
            rap.bindText(8, data);
            rap.bindInt(9, rapPocz);
            rap.bindInt(10, rapMa);
            rap.bindInt(11, rapWn);
            rap.bindInt(12, saldo);
            rap.exec();
        }
    }
}

struct Fixture {
    QTemporaryDir dir;
    QString sciezka;
    Okno okno;
    Tak tak;

    Fixture()
    {
        const QString trzymaj = qEnvironmentVariable("PELIKOR_BENCH_DIR");
        sciezka = (trzymaj.isEmpty() ? dir.path() : trzymaj) + QStringLiteral("/raporty_bench.mdb");
        // A kept file is used as it stands, so a change to the counts or to wypelnij shows only
        // after that file is removed.
        if (!QFile::exists(sciezka)) {
            std::fprintf(stderr, "bench_raporty_kasowe: filling %s...\n", qPrintable(sciezka));
            bazomir::CreateOptions o;
            o.password = kHaslo;
            bazomir::createDatabase(sciezka, o, [](platform::db::Database &db) {
                for (int r = 2022; r <= 2026; ++r)
                    for (int m = 1; m <= 12; ++m)
                        db.execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, ?)"), {m, r});
                // Ids 1 and 2 are the ones wypelnij binds as Indopk for KP and KW.
                db.execute(QStringLiteral("INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (1, 'Wpłata', 'KP'), "
                                          "(2, 'Wypłata', 'KW')"));
                wypelnij(db);
            });
        }
        core::OknoGlowneSet(&okno);
        core::BaseConnect(sciezka, kHaslo, false, false);
        core::BazaLista = {{QStringLiteral("Firma"), sciezka, kHaslo, false, QStringLiteral("JK")}};
        core::UzytkownikId = QStringLiteral("JK");
        core::UzytkownikPoziom = QStringLiteral("E+W");
        core::UzytkownikAktywny = true;
        // The defaults come first so that the register values set below are not overwritten.
        core::RejestrKasaDefaults();
        core::RejestrKasaId = 1;
        core::RejestrKasaWaluta = QStringLiteral("PLN");
        core::RejestrKasaNumAuto = true;
    }
    // The program's global database, which the windows under test use as well, not a connection of
    // the fixture's own.
    platform::db::Database &db() { return core::BazaDb; }
};

Fixture &fx()
{
    // Built on the first call, made from inside a benchmark, when main has already created the
    // QApplication. Later benchmarks share its database and the global state it set.
    static Fixture f;
    return f;
}

void lista(benchmark::State &state, int miesiac, int rok)
{
    fx();
    // The period is global and outlives a benchmark, so both parts are set here before the window
    // is made.
    core::OkresMiesiac = qint16(miesiac);
    core::OkresRok = qint16(rok);
    bench::oknoIGolaTabela(state, core::BazaDb, [] {
        auto w = std::make_unique<cash::karKARAP>();
        w->resize(1366, 700);
        w->show();
        // repaint() draws at once instead of queueing a paint event, so the drawing falls inside
        // the measured time.
        w->repaint();
        QApplication::processEvents();
        return w;
    });
}

// Every period: 1,000 reports.
void BM_ListaRaportow(benchmark::State &state)
{
    lista(state, 0, 0);
}
BENCHMARK(BM_ListaRaportow)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("cash report list opened and painted, every period (1,000 reports)",
             (bench::realTime("BM_ListaRaportow") < 200)
                 .floor("a bare table of its rows, in turns", bench::counter("BM_ListaRaportow", "gola_ms", "ms"), 5));

// December 2025 is the last month with reports. It holds 21 of them, R980 to R1000, since a report
// counts in the month of its last document.
void BM_ListaRaportowMiesiaca(benchmark::State &state)
{
    lista(state, 12, 2025);
}
BENCHMARK(BM_ListaRaportowMiesiaca)->Unit(benchmark::kMillisecond)->Iterations(10);

// The editor opening as a new report: the last report, the 2,000 free
// documents in both range combos and in the grid, the totals.
void BM_EdytorRaportu(benchmark::State &state)
{
    fx();
    for (auto _ : state) {
        cash::dokKARAP *w = cash::RaportKasowyOtworz(nullptr, QString());
        QApplication::processEvents();
        // A short list would make the opening look faster than it is. The count also relies on
        // BM_ZapiszRaport freeing its documents again.
        if (w->liczbaDokumentow() != kWolnych)
            state.SkipWithError("documents not listed");
        // The window has no parent, so it is deleted here, with the clock stopped to measure the
        // opening alone.
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EdytorRaportu)->Unit(benchmark::kMillisecond)->Iterations(10);

// Its reads alone: the start values and the 2,000 documents.
void BM_EdytorRaportuSql(benchmark::State &state)
{
    fx();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cash::RaportStart(fx().db(), 1));
        benchmark::DoNotOptimize(cash::RaportDokumenty(fx().db(), 1, QString(), QString()));
    }
}
BENCHMARK(BM_EdytorRaportuSql)->Unit(benchmark::kMillisecond)->Iterations(10);
// The floor comes from a separate benchmark, so both must run for this goal. They are found by
// name: renaming either function means changing these strings too.
PELIKOR_GOAL("cash report editor opened on 2,000 free documents",
             (bench::realTime("BM_EdytorRaportu") < 200)
                 .floor("its reads", bench::realTime("BM_EdytorRaportuSql"), 25));

// The save of a report over the 2,000 documents (deleted again between
// runs, untimed), its questions answered Yes.
void BM_ZapiszRaport(benchmark::State &state)
{
    fx();
    const cash::RejestrKasy rejestr = cash::RejestrKasyBiezacy();
    cash::RaportKasowy r;
    // The filled reports are called R1 to R1000, so N1 clashes with none of them.
    r.numer = QStringLiteral("N1");
    r.data = QDate(2026, 1, 31);
    const std::vector<cash::DokumentRaportu> dok = cash::RaportDokumenty(fx().db(), 1, QString(), QString());
    // The range is the first and last document in the order RaportDokumenty returns them; front()
    // and back() need at least one free document.
    r.numerOd = dok.front().numer;
    r.numerDo = dok.back().numer;
    r.liczba = int(dok.size());
    // A document has either a receipt or a payout, and the missing amount counts as zero.
    for (const cash::DokumentRaportu &d : dok) {
        r.sumaMa += d.ma.value_or(Money());
        r.sumaWn += d.wn.value_or(Money());
    }
    for (auto _ : state) {
        cash::ZapisRaportuWynik w;
        cash::RaportKasowyZapisz(fx().db(), r, rejestr, QStringLiteral("JK"), fx().tak, w);
        if (!w.ok())
            state.SkipWithError("not saved");
        // Deleting the report frees the documents for the next save, and after the last iteration
        // leaves the database as it was found for other benchmarks or a later run on a kept file.
        state.PauseTiming();
        if (cash::RaportKasowyUsun(fx().db(), rejestr, QStringLiteral("N1"), false, fx().tak).stan
            != cash::UsuniecieRaportu::Usuniety)
            state.SkipWithError("not deleted");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZapiszRaport)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("save of a cash report over 2,000 documents",
             (bench::realTime("BM_ZapiszRaport") < 200).withoutFloor("its SQL is not measured apart").diskBound());


} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
