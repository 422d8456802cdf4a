// The save of a transfer into a register of 200,000 transfers, and the
// transfer windows over it (the editor opening on a new transfer, the list
// opening on the current month, the picker opening on the register, a quick
// filter of the list), in an encrypted database.
//
//   bench_przelewy [--benchmark_filter=...]
//
// The database is made by the wizard with a password and holds one transfer
// register of 200,000 transfers over eight years (25,000 a year, yearly
// numbering). Each iteration
// saves one new standard transfer through the save service, as the editor's
// "Zapisz" does: the checks (rights, period, closed month, accounts), the
// earlier-date look-up, and the transaction that takes the next number and
// inserts the row.

#include "bazomir/wizard.h"
#include "core/baza.h"
#include "core/logowanie.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "core/rozmowa.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/grid/gridmodel.h"
#include "platform/db/database.h"
#include "numbering/numbering.h"
#include "transfers/forms/dajBAPBK.h"
#include "transfers/forms/dokBAPBK.h"
#include "transfers/forms/karBAPBK.h"
#include "transfers/zapisprzelewu.h"

#include "benchmain.h"
#include "golatabela.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

constexpr int kTransfers = 200000;
constexpr int kNaRok = kTransfers / 8;
const QString kHaslo = QStringLiteral("Tajne-haslo-1");

struct Cisza : core::Rozmowa {
    void komunikat(core::MessageBox::Icon, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "komunikat: %s\n", qPrintable(text));
    }
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &, bool) override { return true; }
    core::MessageBox::StandardButton pytanieTakNieAnuluj(core::MessageBox::Icon, const QString &, const QString &,
                                                    core::MessageBox::StandardButton) override
    {
        return core::MessageBox::No;
    }
};

// The main window's database combo points at the one database of the list.
struct Okno : core::OknoGlowne {
    int bazaIndeks() override { return 0; }
};

struct Fixture {
    QTemporaryDir dir;
    Okno okno;
    transfers::RejestrPrzelewow rejestr;
    transfers::Przelew przelew;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("przelewy.mdb"));
        bazomir::createDatabase(path, {kHaslo, {}}, [](platform::db::Database &db) {
            for (int m = 1; m <= 12; ++m)
                db.execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, 2026)"), {m});
            db.execute(QStringLiteral("INSERT INTO swrch (Indrch, nazwa, Rachunek) VALUES (1, 'Firmowy', "
                                      "'61 1090 1014 0000 0712 1981 2874')"));
            db.execute(QStringLiteral("INSERT INTO swrpb (Indrpb, nazwa, Indrch, ZleNazwa, NumAuto, NumEdycja, "
                                      "NumMiesieczna, NumSzablon, DuzeLitery) VALUES (1, 'Przelewy', 1, 'Firma', 1, "
                                      "0, 0, 'Numer/Rok[4]', 0)"));
            auto st = db.prepare(QStringLiteral(
                "INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, KonRachLk, KonRachBank, "
                "KonRachunek, Kwota, Indrch, Nazwa, Tytulem, Indoso, Datazap) VALUES (1, ?, ?, ?, ?, 'Standard', "
                "'Hurtownia Łódź', '60', '10201026', '0000042270201111', ?, 1, 'Firma', 'Faktura', 'AD', "
                "'2026-12-14 12:00:00')"));
            for (int i = 0; i < kTransfers; ++i) {
                const int rok = 2019 + i / kNaRok;
                const QDate day = QDate(rok, 1, 1).addDays(qint64(i % kNaRok) * 330 / kNaRok);
                st.reset();
                st.bindText(1, QStringLiteral("%1/%2").arg(i % kNaRok + 1).arg(rok));
                st.bindText(2, day.toString(Qt::ISODate));
                st.bindInt(3, day.month());
                st.bindInt(4, day.year());
                st.bindMoney(5, platform::Money::fromRaw(qint64(i % 9973 + 1) * 100));
                st.exec();
            }
        });
        core::OknoGlowneSet(&okno);
        if (!core::BaseConnect(path, kHaslo, false, false))
            std::abort();
        core::BazaLista = {{QStringLiteral("Przelewy"), path, kHaslo, false, QStringLiteral("AD")}};
        core::UzytkownikId = QStringLiteral("AD");
        core::UzytkownikPoziom = QStringLiteral("E+W");
        core::UzytkownikAktywny = true;
        rejestr = {1, true, false, QStringLiteral("1"), QStringLiteral("Firma"), QString()};
        // The program context the windows read: the register current, the
        // last month of the register as the period.
        core::RejestrPbkId = 1;
        core::RejestrPbkNazwa = QStringLiteral("Przelewy");
        core::RejestrPbkRachunek = QStringLiteral("1");
        core::RejestrPbkZleNazwa = QStringLiteral("Firma");
        core::RejestrPbkNumAuto = true;
        core::RejestrPbkNumEdycja = false;
        core::OkresMiesiac = 11;
        core::OkresRok = 2026;
        przelew.numer = QStringLiteral("1/2026");
        przelew.numerTylkoDoOdczytu = true;
        przelew.data = QDate(2026, 12, 1);
        przelew.rodzaj = transfers::kStandard;
        przelew.kwota = platform::Money::fromUnits(123);
        przelew.konNazwa = QStringLiteral("Odbiorca");
        przelew.konRachunek = *transfers::RachunekRozbij(QStringLiteral("60 1020 1026 0000 0422 7020 1111"));
        przelew.nazwa = QStringLiteral("Firma");
        przelew.rachunek = *transfers::RachunekRozbij(QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
        przelew.tytul = QStringLiteral("Faktura 1/2026");
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// A transfer saved; by turns before and after each save, its floor: one
// row of the register inserted in one transaction, committed (and deleted
// again, not timed), `sql_ms`.
void BM_ZapiszPrzelew(benchmark::State &state)
{
    Fixture &f = fixture();
    Cisza rozmowa;
    bench::inTurns(
        state, "sql_ms",
        [&] {
            transfers::ZapisPrzelewuWynik w;
            transfers::ZapiszPrzelew(core::BazaDb, f.przelew, f.rejestr, QStringLiteral("AD"), rozmowa, w);
            if (!w.ok())
                state.SkipWithError("not saved");
            benchmark::DoNotOptimize(w);
        },
        [] {
            QElapsedTimer t;
            t.start();
            {
                platform::db::Transaction tx(core::BazaDb);
                core::BazaDb.execute(QStringLiteral(
                    "INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, KonRachLk, KonRachBank, "
                    "KonRachunek, Kwota, Indrch, Nazwa, Tytulem, Indoso, Datazap) VALUES (1, 'sql/1', '2026-12-01', "
                    "12, 2026, 'Standard', 'Odbiorca', '60', '10201026', '0000042270201111', 12300, 1, 'Firma', "
                    "'Faktura 1/2026', 'AD', '2026-12-14 12:00:00')"));
                tx.commit();
            }
            const double ms = double(t.nsecsElapsed()) / 1e6;
            core::BazaDb.execute(QStringLiteral("DELETE FROM bapbk WHERE Indrpb = 1 AND Numer = 'sql/1'"));
            return ms;
        },
        bench::Disk::InTurns);
}
BENCHMARK(BM_ZapiszPrzelew)->Unit(benchmark::kMillisecond)->Iterations(50);
PELIKOR_GOAL("save of one transfer, 200,000 in the register, encrypted",
             (bench::realTime("BM_ZapiszPrzelew") < 50)
                 .floor("one insert committed alone, in turns", bench::counter("BM_ZapiszPrzelew", "sql_ms", "ms"), 3)
                 .diskBound());

// The parts of the save that read the register: the next number and the
// last one of the year, and whether a month is closed (November, about
// 2,100 transfers), beside the read of that month's flags by one aggregate
// (`miesiac_ms`, in turns).
void BM_NumerNastepny(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(registers::NumerNastepny(core::BazaDb, QStringLiteral("bapbk"),
                                                          QStringLiteral("swrpb"), QStringLiteral("data"), 1,
                                                          QDate(2026, 12, 1)));
}
BENCHMARK(BM_NumerNastepny)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_NumerOstatni(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        qint32 c = 0;
        QDate d;
        benchmark::DoNotOptimize(registers::NumerOstatni(core::BazaDb, QStringLiteral("bapbk"),
                                                         QStringLiteral("swrpb"), QStringLiteral("data"), 1,
                                                         QDate(2026, 12, 1), c, d, core::RozmowaOkna()));
    }
}
BENCHMARK(BM_NumerOstatni)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ZamknietyRejestr(benchmark::State &state)
{
    fixture();
    bench::inTurns(
        state, "miesiac_ms",
        [] {
            benchmark::DoNotOptimize(registers::ZamknietyRejestr(core::BazaDb, QStringLiteral("bapbk"),
                                                                 QStringLiteral("swrpb"), 1, 11, 2026));
        },
        [] {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(core::BazaDb.scalar(
                QStringLiteral("SELECT max(wskzam <> 0) FROM bapbk WHERE Indrpb = 1 AND rok = 2026 AND miesiac = 11")));
            return double(t.nsecsElapsed()) / 1e6;
        });
}
BENCHMARK(BM_ZamknietyRejestr)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- the windows ----------------------------------------------------------------

// The editor made and shown on a new transfer: the payer, the next number
// of the year, the start kind.
void BM_EdytorNowy(benchmark::State &state)
{
    Cisza cisza;
    core::KontekstStaly kontekst(&core::BazaDb, false, &cisza);
    core::KontekstZakres zakres(kontekst);
    for (auto _ : state) {
        auto w = std::make_unique<transfers::dokBAPBK>();
        w->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->txtNumer->text());
    }
}
BENCHMARK(BM_EdytorNowy)->Unit(benchmark::kMillisecond)->Iterations(20);
PELIKOR_GOAL("transfer editor opened on a new transfer",
             (bench::realTime("BM_EdytorNowy") < 100).withoutFloor("an editor: its reads are not measured apart"));

// The list made and shown on the current month (about 2,000 transfers).
void BM_ListaPrzelewow(benchmark::State &state)
{
    Cisza cisza;
    core::KontekstStaly kontekst(&core::BazaDb, false, &cisza);
    core::KontekstZakres zakres(kontekst);
    bench::oknoIGolaTabela(state, core::BazaDb, [] {
        auto w = std::make_unique<transfers::karBAPBK>();
        w->resize(1366, 700);
        w->show();
        w->repaint();
        QApplication::processEvents();
        return w;
    });
}
BENCHMARK(BM_ListaPrzelewow)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("transfer list opened on a month",
             (bench::realTime("BM_ListaPrzelewow") < 200)
                 .floor("a bare table of its rows, in turns", bench::counter("BM_ListaPrzelewow", "gola_ms", "ms"), 5));

// The picker made over an editor and shown on the register: every one of
// its 200,000 transfers, in the default order.
void BM_WyborPrzelewu(benchmark::State &state)
{
    Cisza cisza;
    core::KontekstStaly kontekst(&core::BazaDb, false, &cisza);
    core::KontekstZakres zakres(kontekst);
    transfers::dokBAPBK edytor;
    double gola = 0;
    for (auto _ : state) {
        transfers::dajBAPBK *w = transfers::dajBAPBK::Otworz(&edytor, 1);
        w->repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->DataSource());
        // Its floor, in turns: a bare table of the same rows.
        state.PauseTiming();
        gola += bench::golaTabela(core::BazaDb, *w->DataSource(), w->size());
        state.ResumeTiming();
        delete w;
    }
    state.counters["gola_ms"] = gola / double(state.iterations());
}
BENCHMARK(BM_WyborPrzelewu)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("transfer picker opened on 200,000 transfers",
             (bench::realTime("BM_WyborPrzelewu") < 150)
                 .floor("a bare table of its rows, in turns", bench::counter("BM_WyborPrzelewu", "gola_ms", "ms"), 5));

// A quick filter of the open list: the payee-name prefix, with the period
// left out so that it runs over all 200,000.
void BM_FiltrSzybki(benchmark::State &state)
{
    Cisza cisza;
    core::KontekstStaly kontekst(&core::BazaDb, false, &cisza);
    core::KontekstZakres zakres(kontekst);
    const qint16 miesiac = core::OkresMiesiac;
    core::OkresMiesiac = 0;
    transfers::karBAPBK w;
    w.resize(1366, 700);
    w.show();
    QApplication::processEvents();
    int i = 0;
    // Its floor by turns: a bare table of the rows filtered.
    bench::inTurns(
        state, "gola_ms",
        [&] {
            w.txtNazkon->setText(i++ % 2 ? QStringLiteral("Hurt") : QStringLiteral("Hurtownia Ł"));
            w.cmdWybierz_Click();
            w.repaint();
            QApplication::processEvents();
            benchmark::DoNotOptimize(w.DataSource());
        },
        [&] { return bench::golaTabela(core::BazaDb, *w.DataSource(), w.size()); });
    core::OkresMiesiac = miesiac;
}
BENCHMARK(BM_FiltrSzybki)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("quick payee filter over 200,000 transfers",
             (bench::realTime("BM_FiltrSzybki") < 100)
                 .floor("a bare table of the rows filtered, in turns", bench::counter("BM_FiltrSzybki", "gola_ms", "ms"),
                        5));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fixture();
    return bench::runBenchmarks(argc, argv);
}
