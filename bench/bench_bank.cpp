// Bank statements over an encrypted register of 10,000 statements (30,000
// lines over eight years): a new statement of 200 lines saved at the end of
// the register, and the register's whole balance chain recomputed beside
// one SQL pass that rewrites the same rows, measured in the same run.
//
//   bench_bank [--benchmark_filter=...]
//
// The save is the statement editor's: checks, the user's right, the next
// number taken inside the transaction, header and lines, the paid amounts of
// the fifty documents its lines settle and the chain after it, committed.
// After each save the statement is deleted again (not timed).

#include "bank/lancuch.h"
#include "bank/usunwyciag.h"
#include "bank/zapiswyciagu.h"
#include "bankbench.h"

#include "benchmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

constexpr int kWyciagow = 10000;
constexpr int kPozycji = 3;
constexpr int kFaktur = 500;
constexpr qint32 kRejestr = 1;

struct Fixture {
    QTemporaryDir dir;
    bankbench::Okno okno;
    bankbench::Tak tak;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("bank.mdb"));
        bazomir::CreateOptions o;
        o.password = QString::fromLatin1(bankbench::kHaslo);
        bazomir::createDatabase(path, o, [](platform::db::Database &db) {
            bankbench::Slowniki(db, 2019, 2027, kFaktur);
            bankbench::Rejestr(db, kRejestr, true, false);
            bankbench::Wyciagi(db, kRejestr, 2019, 8, kWyciagow, kPozycji, kFaktur);
        });
        bankbench::Zaloguj(okno, path, QString::fromLatin1(bankbench::kHaslo));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

bank::WyciagBankowy wyciag200()
{
    bank::WyciagBankowy w;
    w.numerTylkoDoOdczytu = true;
    w.numer = QStringLiteral("?");
    w.data = QDate(2026, 12, 30);
    w.datawyc = w.data;
    for (int p = 1; p <= 200; ++p) {
        bank::PozycjaWyciagu l;
        l.wplyw = p % 2 == 0;
        l.indopb = l.wplyw ? 1 : 2;
        l.kwota = platform::Money::fromGrosze(p * 137 + 1);
        l.dotyczy = QStringLiteral("Zapłata za fakturę %1").arg(p);
        l.nazkon = QStringLiteral("Hurtownia Łódź");
        if (p % 4 == 0) {
            l.zRodzaj = l.wplyw ? QStringLiteral("SPR") : QStringLiteral("ZAK");
            l.zRejestr = l.wplyw ? 3 : 4;
            l.zNumer = QStringLiteral("%1/%2").arg(l.wplyw ? "FV" : "ZK").arg(p % kFaktur + 1);
        }
        w.pozycje.push_back(l);
    }
    return w;
}

// The floor of the save: its header and its 200 lines inserted alone in
// one transaction, committed (then deleted again, not timed); milliseconds.
double wstawieniaSamej(platform::db::Database &db, const bank::WyciagBankowy &w)
{
    QElapsedTimer t;
    t.start();
    {
        platform::db::Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO badok (Indrba, Numer, Data, Datawyc, SaldoPocz, SumaMa, SumaWn, "
                                  "SaldoKonc, miesiac, rok, Indoso, Datazap, wskzam) VALUES (?, 'podloga', ?, ?, 0, 0, "
                                  "0, 0, ?, ?, 'AD', '2026-12-30 12:00:00', 0)"),
                   {kRejestr, w.data, w.datawyc, w.data.month(), w.data.year()});
        auto linia = db.prepare(QStringLiteral(
            "INSERT INTO bapoz (Indrba, Numer, Pozycja, Data, Dataopb, Indopb, Ma, Wn, Dotyczy, Nazkon, ZRodzaj, "
            "ZRejestr, ZNumer, miesiac, rok) VALUES (?, 'podloga', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        int p = 0;
        for (const bank::PozycjaWyciagu &l : w.pozycje) {
            linia.reset();
            linia.bindAll({kRejestr, ++p, w.data, w.data, l.indopb, l.wplyw ? QVariant::fromValue(l.ma()) : QVariant(),
                           l.wplyw ? QVariant() : QVariant::fromValue(l.wn()), l.dotyczy, l.nazkon,
                           l.rozlicza() ? QVariant(l.zRodzaj) : QVariant(), l.rozlicza() ? l.zRejestr : QVariant(),
                           l.rozlicza() ? QVariant(l.zNumer) : QVariant(), w.data.month(), w.data.year()});
            linia.exec();
        }
        tx.commit();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    platform::db::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM bapoz WHERE Indrba = ? AND Numer = 'podloga'"), {kRejestr});
    db.execute(QStringLiteral("DELETE FROM badok WHERE Indrba = ? AND Numer = 'podloga'"), {kRejestr});
    tx.commit();
    return ms;
}

void BM_ZapisWyciagu200(benchmark::State &state)
{
    Fixture &f = fixture();
    auto &db = core::BazaDb;
    const bank::RejestrBanku rejestr = *bank::RejestrBankuOdczyt(db, kRejestr);
    const bank::WyciagBankowy w = wyciag200();
    double podloga = 0;
    for (auto _ : state) {
        bank::ZapisWyciaguWynik wynik;
        bank::ZapiszDokument(db, w, rejestr, QStringLiteral("AD"), f.tak, wynik);
        state.PauseTiming();
        podloga += wstawieniaSamej(db, w);
        if (!wynik.ok()) {
            state.SkipWithError("save failed");
            break;
        }
        bank::UsuniecieWyciaguWynik usuniecie;
        bank::UsunWyciag(db, rejestr, wynik.numer, f.tak, usuniecie);
        if (!usuniecie.ok()) {
            state.SkipWithError("delete failed");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["sql_ms"] = podloga / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_ZapisWyciagu200)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
PELIKOR_GOAL("save of a statement of 200 lines at the end of 10,000",
             (bench::realTime("BM_ZapisWyciagu200") < 100)
                 .floor("its header and lines inserted alone, committed, in turns",
                        bench::counter("BM_ZapisWyciagu200", "sql_ms", "ms"), 5)
                 .diskBound());

// Every statement's balances spoilt (not timed), then the chain from the
// register's first statement rewrites all 10,000, committed; beside it one
// UPDATE rewrites both balances of the same rows, committed. The iteration
// time is the chain's; `pass_ms` and `ratio` give the pass and chain ÷ pass
// of this run.
void BM_LancuchCalegoRejestru(benchmark::State &state)
{
    fixture();
    auto &db = core::BazaDb;
    double chain = 0;
    double pass = 0;
    for (auto _ : state) {
        db.execute(QStringLiteral("UPDATE badok SET SaldoPocz = 0, SaldoKonc = 0 WHERE Indrba = ?"), {kRejestr});
        QElapsedTimer t;
        t.start();
        if (!bank::PrzeliczWyciagi(db, kRejestr, QString(), true)) {
            state.SkipWithError("chain failed");
            break;
        }
        const double c = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        {
            platform::db::Transaction tx(db);
            db.execute(QStringLiteral("UPDATE badok SET SaldoPocz = SaldoPocz + 1, SaldoKonc = SaldoKonc + 1 "
                                      "WHERE Indrba = ?"),
                       {kRejestr});
            tx.commit();
        }
        const double p = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(c / 1000);
        chain += c;
        pass += p;
    }
    const auto n = double(state.iterations());
    state.counters["chain_ms"] = chain / n;
    state.counters["pass_ms"] = pass / n;
    state.counters["ratio"] = chain / pass;
}
BENCHMARK(BM_LancuchCalegoRejestru)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
PELIKOR_GOAL("bank balance chain of the whole register (10,000 statements)",
             bench::shown(bench::counter("BM_LancuchCalegoRejestru", "chain_ms", "ms"))
                 .floor("one SQL UPDATE pass, in turns", bench::counter("BM_LancuchCalegoRejestru", "pass_ms", "ms"), 2,
                        bench::counter("BM_LancuchCalegoRejestru", "ratio", "×")));

// The whole chain when no balance changes: reading the register in the
// chain order and comparing.
void BM_LancuchBezZmian(benchmark::State &state)
{
    fixture();
    auto &db = core::BazaDb;
    if (!bank::PrzeliczWyciagi(db, kRejestr, QString(), true))
        state.SkipWithError("chain failed");
    for (auto _ : state)
        if (!bank::PrzeliczWyciagi(db, kRejestr, QString(), true))
            state.SkipWithError("chain failed");
}
BENCHMARK(BM_LancuchBezZmian)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chain after the register's last statement (nothing to rewrite).
void BM_LancuchPoOstatnim(benchmark::State &state)
{
    fixture();
    auto &db = core::BazaDb;
    const QString ostatni = bank::WyciagOstatni(db, kRejestr)->numer;
    for (auto _ : state)
        if (!bank::PrzeliczWyciagi(db, kRejestr, ostatni))
            state.SkipWithError("chain failed");
}
BENCHMARK(BM_LancuchPoOstatnim)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
