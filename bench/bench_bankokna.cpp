// The bank windows over an encrypted database of 100,000 statements with
// 2,000,000 lines (register 1, eight years, monthly numbers): the statement
// list opening on the newest month, the lines grid following a row change,
// the bank operations list opening on that month and its sum row; and over
// register 2, whose one statement holds 500 lines, that statement opened
// for correction and a line added to it through the line editor.
//
//   bench_bankokna [--benchmark_filter=...]
//
// The database is made in a temporary folder, or kept in $PELIKOR_BENCH_DIR
// (filling it takes a few minutes).

#include "bank/badoklista.h"
#include "bank/forms/dokBADOK.h"
#include "bank/forms/dokBAPOZ.h"
#include "bank/forms/karBADOK.h"
#include "bank/forms/karBAPOZ.h"
#include "bankbench.h"
#include "core/programcontext.h"
#include "core/rozmowa.h"
#include "forms_common/flexgrid.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/query/gridsum.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolnumber.h"

#include "benchmain.h"
#include "golatabela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWyciagow = 100000;
constexpr int kPozycji = 20;
constexpr int kFaktur = 500;

struct Fixture {
    QTemporaryDir dir;
    QString sciezka;
    bankbench::Okno okno;
    bankbench::Tak tak;

    Fixture()
    {
        const QString trzymaj = qEnvironmentVariable("PELIKOR_BENCH_DIR");
        sciezka = (trzymaj.isEmpty() ? dir.path() : trzymaj) + QStringLiteral("/bank_okna_bench.mdb");
        if (!QFile::exists(sciezka)) {
            std::fprintf(stderr, "bench_bankokna: filling %s...\n", qPrintable(sciezka));
            bazomir::CreateOptions o;
            o.password = QString::fromLatin1(bankbench::kHaslo);
            bazomir::createDatabase(sciezka, o, [](platform::db::Database &db) {
                bankbench::Slowniki(db, 2019, 2027, kFaktur);
                bankbench::Rejestr(db, 1, true, false);
                bankbench::Wyciagi(db, 1, 2019, 8, kWyciagow, kPozycji, kFaktur);
                bankbench::Rejestr(db, 2, true, false);
                bankbench::Wyciagi(db, 2, 2026, 1, 1, 500, kFaktur);
            });
        }
        bankbench::Zaloguj(okno, sciezka, QString::fromLatin1(bankbench::kHaslo));
        tak.gadatliwy = false;
    }

    // Register `id` current, with its newest month.
    void biezacy(qint32 id)
    {
        const platform::db::RecordSet rs = core::BazaDb.snapshot(
            QStringLiteral("SELECT rok, miesiac FROM badok WHERE Indrba = ? ORDER BY rok DESC, miesiac DESC LIMIT 1"),
            {id});
        core::RejestrBankDefaults();
        core::RejestrBankId = id;
        core::RejestrBankRodzaj = QStringLiteral("D");
        core::RejestrBankWaluta = QStringLiteral("PLN");
        core::RejestrBankNumAuto = true;
        core::OkresRok = qint16(rs.integer(QStringLiteral("rok")));
        core::OkresMiesiac = qint16(rs.integer(QStringLiteral("miesiac")));
    }
};

Fixture &fx()
{
    static Fixture f;
    return f;
}

void BM_ListaWyciagow(benchmark::State &state)
{
    fx().biezacy(1);
    double gola = 0;
    for (auto _ : state) {
        auto w = std::make_unique<bank::karBADOK>();
        w->resize(1366, 700);
        w->show();
        w->repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->dataBAPOZ()->rowCount());
        // Its floor, in turns: bare tables of the statements and of the
        // lines, each of its grid's size.
        state.PauseTiming();
        gola += bench::golaTabela(core::BazaDb, *w->DataSource(), w->size())
            + bench::golaTabela(core::BazaDb, *w->dataBAPOZ(), w->gridBAPOZ()->size());
        state.ResumeTiming();
    }
    state.counters["gola_ms"] = gola / double(state.iterations());
}
BENCHMARK(BM_ListaWyciagow)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("statement list opened and painted with the lines of its first statement",
             (bench::realTime("BM_ListaWyciagow") < 200)
                 .floor("bare tables of its statements and lines, in turns",
                        bench::counter("BM_ListaWyciagow", "gola_ms", "ms"), 5));

// The lines grid following the current row down the list (a held arrow key).
void BM_PozycjeWiersza(benchmark::State &state)
{
    fx().biezacy(1);
    auto w = std::make_unique<bank::karBADOK>();
    w->resize(1366, 700);
    w->show();
    QApplication::processEvents();
    int wiersz = 0;
    double gola = 0;
    for (auto _ : state) {
        w->setBiezacyWiersz(++wiersz % 500);
        w->gridBAPOZ()->repaint();
        benchmark::DoNotOptimize(w->dataBAPOZ()->rowCount());
        state.PauseTiming();
        gola += bench::golaTabela(core::BazaDb, *w->dataBAPOZ(), w->gridBAPOZ()->size());
        state.ResumeTiming();
    }
    state.counters["gola_ms"] = gola / double(state.iterations());
    if (w->dataBAPOZ()->rowCount() != kPozycji)
        state.SkipWithError("the lines grid does not show the statement's lines");
}
BENCHMARK(BM_PozycjeWiersza)->Unit(benchmark::kMillisecond)->Iterations(200);
PELIKOR_GOAL("lines grid following a row change down the statement list",
             (bench::realTime("BM_PozycjeWiersza") < 30)
                 .floor("a bare table of the lines, in turns", bench::counter("BM_PozycjeWiersza", "gola_ms", "ms"), 5));

void BM_ListaOperacji(benchmark::State &state)
{
    fx().biezacy(1);
    bench::oknoIGolaTabela(state, core::BazaDb, [] {
        auto w = std::make_unique<bank::karBAPOZ>();
        w->resize(1366, 700);
        w->show();
        w->repaint();
        QApplication::processEvents();
        return w;
    });
}
BENCHMARK(BM_ListaOperacji)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("bank operations list opened and painted (20,800 lines in the month)",
             (bench::realTime("BM_ListaOperacji") < 300)
                 .floor("a bare table of its rows, in turns", bench::counter("BM_ListaOperacji", "gola_ms", "ms"), 5));

void BM_SumaOperacjiMiesiaca(benchmark::State &state)
{
    fx().biezacy(1);
    auto w = std::make_unique<bank::karBAPOZ>();
    w->resize(1366, 700);
    w->show();
    QApplication::processEvents();
    // Its floor by turns: the sum row's SQL over the list's query, read
    // raw through the connection.
    platform::db::Params params;
    const QString sql = forms::grid::sumSql(w->DataSource()->query(), bank::BapozSumaKolumny(), params);
    bench::inTurns(
        state, "sql_ms",
        [&] {
            w->KarSumuj(true);
            state.PauseTiming();
            w->KarSumuj(false);
            state.ResumeTiming();
        },
        [&] {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(core::BazaDb.snapshot(sql, params));
            return double(t.nsecsElapsed()) / 1e6;
        });
}
BENCHMARK(BM_SumaOperacjiMiesiaca)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("bank operations list's sum row for the month",
             (bench::realTime("BM_SumaOperacjiMiesiaca") < 200)
                 .floor("its SQL, in turns", bench::counter("BM_SumaOperacjiMiesiaca", "sql_ms", "ms"), 3));

// The statement of 500 lines opened for correction (editor shown, lines in
// the grid, totals).
void BM_Poprawa500(benchmark::State &state)
{
    fx().biezacy(2);
    const QString numer = core::BazaDb.scalar(QStringLiteral("SELECT Numer FROM badok WHERE Indrba = 2")).toString();
    QSize rozmiar;
    double gola = 0;
    for (auto _ : state) {
        bank::dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, numer);
        QApplication::processEvents();
        if (w->LiczbaPozycji() != 500)
            state.SkipWithError("not loaded");
        state.PauseTiming();
        rozmiar = w->size();
        delete w;
        // Its floor, in turns: the statement's lines as the editor reads
        // them, in a bare table of the editor's size.
        gola += bench::golaTabela(core::BazaDb,
                                  QStringLiteral("SELECT Pozycja, Data, Dataopb, Indopb, Ma, Wn, Dotyczy, Indkon, "
                                                 "Nazkon, Uwagi, Indwks, ZRodzaj, ZRejestr, ZNumer FROM bapoz WHERE "
                                                 "Indrba = 2 AND Numer = ? ORDER BY Pozycja"),
                                  {numer}, 14, rozmiar);
        state.ResumeTiming();
    }
    state.counters["gola_ms"] = gola / double(state.iterations());
}
BENCHMARK(BM_Poprawa500)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("statement of 500 lines opened for correction",
             (bench::realTime("BM_Poprawa500") < 150)
                 .floor("a bare table of its lines, in turns", bench::counter("BM_Poprawa500", "gola_ms", "ms"), 5));

// A line added to the statement of 500 lines (and more as it goes on).
void BM_DodajPozycje(benchmark::State &state)
{
    fx().biezacy(2);
    const QString numer = core::BazaDb.scalar(QStringLiteral("SELECT Numer FROM badok WHERE Indrba = 2")).toString();
    bank::dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, numer);
    w->cmdPozNowa_Click();
    bank::dokBAPOZ *p = w->EdytorPozycji();
    for (auto _ : state) {
        state.PauseTiming();
        // A new line starts with no kind: a receipt, and the first of its
        // operations.
        p->cmbRodzaj->setValue(QStringLiteral("P"));
        p->cmbIndopb->setValue(p->cmbIndopb->entryValue(0));
        p->txtKwota->setValue(QStringLiteral("12,34"));
        state.ResumeTiming();
        if (!p->DodajPozycje())
            state.SkipWithError("not added");
    }
    if (w->LiczbaPozycji() != 500 + int(state.iterations()))
        state.SkipWithError("lines missing");
    delete w;
}
BENCHMARK(BM_DodajPozycje)->Unit(benchmark::kMillisecond)->Iterations(200);
PELIKOR_GOAL("a line added through the line editor to 500 and more",
             (bench::realTime("BM_DodajPozycje") < 20).withoutFloor("an editor's work in memory: no query of its own"));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A message box would wait for a click nobody gives: its text goes to
    // the log, and the step it ends fails.
    core::KomunikatPresenterSet([](core::MessageBox::Icon, const QString &, const QString &text,
                                   core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        std::fprintf(stderr, "komunikat: %s\n", qPrintable(text));
        return core::MessageBox::Cancel;
    });
    return bench::runBenchmarks(argc, argv, [] { fx(); });
}
