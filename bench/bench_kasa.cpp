// The cash desk's windows and writes over an encrypted database: the cash
// document list over a register of 1,000,000 documents opening on the
// current month, the editor opening on a new document, saving the last
// document, and saving or deleting one in the middle of 100,000 (the chain
// after it rewritten). Each runs next to the SQL it sends, in the same run.
//
//   bench_kasa [--benchmark_filter=...]
//
// Registers: 1 with 1,000,000 documents over ten years (monthly numbers),
// 2 and 3 with 100,000 each over four years (3 lets the user edit numbers,
// which the delete of a document before the last needs). The database is
// made in a temporary folder, or kept in $PELIKOR_BENCH_DIR.

#include "bazomir/wizard.h"
#include "cash/forms/dokKADOK.h"
#include "cash/forms/karKADOK.h"
#include "cash/usuniecie.h"
#include "cash/zapisdokumentu.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/db/database.h"
#include "numbering/numbering.h"

#include "benchmain.h"
#include "golatabela.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using platform::Money;

namespace {

// Used both to create the database and to connect to it, so a file kept in $PELIKOR_BENCH_DIR from
// an earlier run opens only while this value stays the same.
const QString kHaslo = QStringLiteral("tajne");
// Both sizes count only when the database is filled; a kept file keeps the sizes it was made with.
// The benchmarks on registers 2 and 3 are written for 100,000: number 50000 is named outright in
// their SQL and calls.
constexpr int kMilion = 1000000;
constexpr int kSto = 100000;

// The smallest main window core can be given. Index 0 points to the one entry the fixture puts in
// core::BazaLista, so the two must change together.
class Okno : public core::OknoGlowne {
public:
    int bazaIndeks() override { return 0; }
};

// Stands in for the user: every question is answered yes at once, so a save or delete that asks
// for confirmation goes on without a dialog that would block the run or add to its time.
class Tak : public core::Rozmowa {
public:
    void komunikat(core::MessageBox::Icon, const QString &, const QString &text) override
    {
        // The text goes to stderr, so a message shown during a save or delete can be read next to
        // the benchmark's "not saved" or "not deleted".
        std::fprintf(stderr, "komunikat: %s\n", qPrintable(text));
    }
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &, bool) override { return true; }
    core::MessageBox::StandardButton pytanieTakNieAnuluj(core::MessageBox::Icon, const QString &, const QString &,
                                                    core::MessageBox::StandardButton) override
    {
        return core::MessageBox::Yes;
    }
    bool pytanieTakAnuluj(core::MessageBox::Icon, const QString &, const QString &) override { return true; }
};

// Adds one register and its chain of documents: the balance runs through the loop, so each
// document opens with the closing balance of the one before. Only register 3 gets NumEdycja set.
void wypelnij(platform::db::Database &db, qint32 rejestr, int ile, int lata, const char *szablon, bool miesieczna)
{
    db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, waluta, NumAuto, NumEdycja, NumMiesieczna, "
                              "NumSzablon) VALUES (?, ?, 'PLN', 1, ?, ?, ?)"),
               {rejestr, QStringLiteral("Kasa %1").arg(rejestr), rejestr == 3, miesieczna,
                QString::fromUtf8(szablon)});
    auto st = db.prepare(QStringLiteral(
        "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, Nazkon, SaldoPocz, Ma, Wn, "
        "SaldoKonc, Numrap, Indoso, Datazap, wskzam) VALUES (?, ?, ?, ?, ?, ?, ?, 'Zapłata', 'Hurtownia Łódź', ?, ?, "
        "?, ?, '', 'AD', '2026-12-14 12:00:00', 0)"));
    // The 1 added makes up for the integer division, so that all documents fit into lata * 12
    // months. For 1,000,000 over ten years: 1000000 / 120 + 1 = 8334 a month, and the last index,
    // 999999 / 8334 = 119, is still the 120th month. The last month is a little short, with 8,254
    // documents.
    const int naMiesiac = ile / (lata * 12) + 1;
    qint64 saldo = 0;
    for (int i = 0; i < ile; ++i) {
        const int m = i / naMiesiac;
        // Counts back so that the last month is December 2026: with lata = 10, m = 0 gives January
        // 2017 and m = 119 gives 2017 + 9 and month 12.
        const int rok = 2026 - lata + 1 + m / 12, miesiac = m % 12 + 1;
        // With monthly numbering the counter starts at 1 again each month; otherwise it runs
        // through the whole register, so document i = 49999 has the number 50000.
        const int licznik = miesieczna ? i % naMiesiac + 1 : i + 1;
        // Two documents in three are receipts, so the balance grows over the register, though it
        // starts below zero: i = 0 is a KW of 100.
        const bool kp = i % 3 != 0;
        const qint64 kwota = qint64(i % 9973 + 1) * 100;
        // Taken before the balance moves; it is the previous document's SaldoKonc, and the link of
        // the chain that the save and delete benchmarks make the program rewrite.
        const qint64 pocz = saldo;
        saldo += kp ? kwota : -kwota;
        st.reset();
        st.bindInt(1, rejestr);
        // The text has to agree with the szablon the caller passes: "1/01/2017" for the monthly
        // register, a bare "1" for the others.
        st.bindText(2, miesieczna ? QStringLiteral("%1/%2/%3").arg(licznik).arg(miesiac, 2, 10, QLatin1Char('0')).arg(rok)
                                  : QString::number(licznik));
        // Spreads the month's documents over days 1 to 28, valid in February too, and never going
        // back as the number grows. Multiplying before dividing keeps the fraction: position 4167
        // of 8334 gives 4167 * 28 / 8334 = 14, the 15th.
        st.bindText(3, QStringLiteral("%1-%2-%3").arg(rok).arg(miesiac, 2, 10, QLatin1Char('0'))
                           .arg(std::min(28, 1 + (i % naMiesiac) * 28 / naMiesiac), 2, 10, QLatin1Char('0')));
        st.bindInt(4, miesiac);
        st.bindInt(5, rok);
        st.bindText(6, kp ? QStringLiteral("KP") : QStringLiteral("KW"));
        // The keys of the two swopk rows the fixture inserts before it calls this function.
        st.bindInt(7, kp ? 1 : 2);
        st.bindInt(8, pocz);
        // The statement is shared by all rows, so both amount columns are bound each time, the
        // unused one to null, and nothing of the previous document can stay in it.
        if (kp) {
            st.bindInt(9, kwota);
            st.bindNull(10);
        } else {
            st.bindNull(9);
            st.bindInt(10, kwota);
        }
        st.bindInt(11, saldo);
        st.exec();
    }
}

// Makes or reopens the database and sets the global state of core that the windows and writes
// read. The main window is handed to core by pointer, so it is a member here and lives as long as
// the fixture.
struct Fixture {
    QTemporaryDir dir;
    QString sciezka;
    Okno okno;
    Tak tak;

    Fixture()
    {
        const QString trzymaj = qEnvironmentVariable("PELIKOR_BENCH_DIR");
        sciezka = (trzymaj.isEmpty() ? dir.path() : trzymaj) + QStringLiteral("/kasa_bench.mdb");
        // Only the file's presence is checked. After a change to the filling below, a kept file
        // has to be deleted for the change to take effect.
        if (!QFile::exists(sciezka)) {
            std::fprintf(stderr, "bench_kasa: filling %s...\n", qPrintable(sciezka));
            bazomir::CreateOptions o;
            o.password = kHaslo;
            bazomir::createDatabase(sciezka, o, [](platform::db::Database &db) {
                // The periods start with 2017, the first year of the ten-year register, and go one
                // year past the last documents.
                for (int r = 2017; r <= 2027; ++r)
                    for (int m = 1; m <= 12; ++m)
                        db.execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, ?)"), {m, r});
                db.execute(QStringLiteral("INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (1, 'Wpłata', 'KP'), "
                                          "(2, 'Wypłata', 'KW')"));
                // The template and the last argument go together: a template with the month needs
                // the counter that restarts monthly.
                wypelnij(db, 1, kMilion, 10, "Numer/Miesiąc/Rok[4]", true);
                wypelnij(db, 2, kSto, 4, "Numer", false);
                wypelnij(db, 3, kSto, 4, "Numer", false);
            });
        }
        core::OknoGlowneSet(&okno);
        core::BaseConnect(sciezka, kHaslo, false, false);
        // The same path and password as the connection above, at the index Okno::bazaIndeks()
        // returns.
        core::BazaLista = {{QStringLiteral("Firma"), sciezka, kHaslo, false, QStringLiteral("JK")}};
        core::UzytkownikId = QStringLiteral("JK");
        core::UzytkownikPoziom = QStringLiteral("E+W");
        core::UzytkownikAktywny = true;
    }
    platform::db::Database &db() { return core::BazaDb; }

    // Makes a register the current one, with the period of its latest documents (December 2026 in
    // a fresh database). The state is global and stays from one benchmark to the next, so each one
    // that opens a window or reads RejestrKasyBiezacy() calls this first.
    void biezacy(qint32 rejestr)
    {
        const platform::db::RecordSet rs = db().snapshot(
            QStringLiteral("SELECT NumAuto, NumEdycja, rok, miesiac FROM swrka JOIN kadok USING (Indrka) "
                           "WHERE Indrka = ? ORDER BY rok DESC, miesiac DESC LIMIT 1"),
            {rejestr});
        // Called before the assignments, so that the values read from the database are the ones
        // that remain.
        core::RejestrKasaDefaults();
        core::RejestrKasaId = rejestr;
        core::RejestrKasaWaluta = QStringLiteral("PLN");
        core::RejestrKasaNumAuto = rs.integer(QStringLiteral("NumAuto")) != 0;
        core::RejestrKasaNumEdycja = rs.integer(QStringLiteral("NumEdycja")) != 0;
        core::OkresRok = qint16(rs.integer(QStringLiteral("rok")));
        core::OkresMiesiac = qint16(rs.integer(QStringLiteral("miesiac")));
    }
};

Fixture &fx()
{
    // Built on the first call, not at program start: the fixture holds a window object, which
    // needs the QApplication made in main().
    static Fixture f;
    return f;
}

// ---- the list ------------------------------------------------------------------

void BM_ListaMiesiaca(benchmark::State &state)
{
    fx().biezacy(1);
    bench::oknoIGolaTabela(state, core::BazaDb, [] {
        auto w = std::make_unique<cash::karKADOK>();
        // A fixed size, so that the same area is painted in each run.
        w->resize(1366, 700);
        w->show();
        // repaint() paints at once instead of queueing it, and processEvents() then runs what the
        // window has posted for later; both belong to the time until the user sees the list.
        w->repaint();
        QApplication::processEvents();
        return w;
    });
}
BENCHMARK(BM_ListaMiesiaca)->Unit(benchmark::kMillisecond)->Iterations(10);

// The SQL the list sends for it: the month's count and its first page.
void BM_ListaMiesiacaSql(benchmark::State &state)
{
    fx().biezacy(1);
    // Read after biezacy(), which sets the period; the order is that of the placeholders in both
    // queries.
    const QVariantList p{1, core::OkresMiesiac, core::OkresRok};
    for (auto _ : state) {
        benchmark::DoNotOptimize(fx().db().scalar(
            QStringLiteral("SELECT count(*) FROM kadok WHERE Indrka = ? AND miesiac = ? AND rok = ?"), p));
        platform::db::Cursor c = fx().db().cursor(
            QStringLiteral("SELECT kadok.*, swopk.Nazwa, swrka.Waluta FROM kadok LEFT JOIN swopk ON kadok.Indopk = "
                           "swopk.Indopk LEFT JOIN swrka ON kadok.Indrka = swrka.Indrka WHERE kadok.Indrka = ? AND "
                           "kadok.miesiac = ? AND kadok.rok = ? ORDER BY kadok.rok DESC, kadok.miesiac DESC, "
                           "Val(kadok.Numer) DESC, kadok.rowid DESC LIMIT 200"),
            p);
        int n = 0;
        // Walks through the whole page, so that fetching the rows is timed and not just starting
        // the query.
        while (c.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ListaMiesiacaSql)->Unit(benchmark::kMillisecond)->Iterations(10);
// The benchmarks are named here by text, so renaming one of the functions means changing its goal
// too.
PELIKOR_GOAL("cash document list opened on the current month and painted (1,000,000 in the register)",
             (bench::realTime("BM_ListaMiesiaca") < 200)
                 .floor("a bare table of its rows, in turns", bench::counter("BM_ListaMiesiaca", "gola_ms", "ms"), 5)
                 .beside("its SQL", bench::realTime("BM_ListaMiesiacaSql")));

// ---- the editor -----------------------------------------------------------------

void BM_EdytorNowy(benchmark::State &state)
{
    fx().biezacy(1);
    for (auto _ : state) {
        cash::dokKADOK *w = cash::DokumentKasowyOtworz(nullptr, QString());
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->txtNumer);
        // Closing the editor is not part of the goal, so its destruction is left out of the time.
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EdytorNowy)->Unit(benchmark::kMillisecond)->Iterations(20);

// Its SQL: the register's last document's balance and the next number.
void BM_EdytorNowySql(benchmark::State &state)
{
    fx().biezacy(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fx().db().scalar(QStringLiteral(
            "SELECT SaldoKonc FROM kadok WHERE Indrka = 1 ORDER BY rok DESC, miesiac DESC, Val(Numer) DESC, Numer "
            "DESC LIMIT 1")));
        // The date lies in the last month filled, so the number is looked for among existing
        // documents.
        benchmark::DoNotOptimize(registers::NumerNastepny(fx().db(), QStringLiteral("kadok"), QStringLiteral("swrka"),
                                                          QStringLiteral("data"), 1, QDate(2026, 12, 20)));
    }
}
BENCHMARK(BM_EdytorNowySql)->Unit(benchmark::kMillisecond)->Iterations(20);
PELIKOR_GOAL("cash document editor opened on a new document",
             (bench::realTime("BM_EdytorNowy") < 100).floor("its SQL", bench::realTime("BM_EdytorNowySql"), 50));

// ---- saving -----------------------------------------------------------------------

cash::DokumentKasowy nowyDokument(qint32 rejestr)
{
    cash::DokumentKasowy d;
    // The day of the last documents filled, so the new one is not dated before them. It is set
    // before the number is asked for, which depends on it.
    d.data = QDate(2026, 12, 28);
    d.rodzaj = cash::kKP;
    d.indopk = 1;
    d.kwota = Money::fromUnits(10);
    d.numerTylkoDoOdczytu = true;
    d.numer = registers::NumerNastepny(fx().db(), QStringLiteral("kadok"), QStringLiteral("swrka"),
                                       QStringLiteral("data"), rejestr, d.data);
    d.dotyczy = QStringLiteral("Bench");
    return d;
}

// A new last document saved; by turns before and after each save, its
// floor: one row inserted in one transaction, committed (and deleted
// again, not timed, so that every save stays the last), `sql_ms`; and the
// disk's reference, one synced commit.
void BM_ZapiszOstatni(benchmark::State &state)
{
    fx().biezacy(1);
    // Taken after biezacy(), from the globals it has set, and used for all saves of the run.
    const cash::RejestrKasy r = cash::RejestrKasyBiezacy();
    bench::inTurns(
        state, "sql_ms",
        [&] {
            cash::ZapisDokumentuWynik w;
            // The document is built anew for each save, so each gets the next free number and the
            // register grows by one.
            cash::ZapiszDokument(fx().db(), nowyDokument(1), r, QStringLiteral("JK"), fx().tak, w);
            if (w.stan != cash::ZapisDokumentuWynik::Zapisany)
                state.SkipWithError("not saved");
        },
        [] {
            QElapsedTimer t;
            t.start();
            {
                // The inner block ends the transaction object before the clock is read, so the
                // measured time covers the insert, the commit and the clean-up.
                platform::db::Transaction tx(fx().db());
                fx().db().execute(QStringLiteral("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, "
                                                 "Indopk, SaldoPocz, Ma, SaldoKonc, Numrap, Indoso, Datazap, wskzam) "
                                                 "VALUES (1, 'sql-1', '2026-12-29', 12, 2026, 'KP', 1, 0, 100000, "
                                                 "100000, '', 'JK', '2026-12-29 12:00:00', 0)"));
                tx.commit();
            }
            const double ms = double(t.nsecsElapsed()) / 1e6;
            fx().db().execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = 1 AND Numer = 'sql-1'"));
            return ms;
        },
        bench::Disk::InTurns);
}
BENCHMARK(BM_ZapiszOstatni)->Unit(benchmark::kMillisecond)->Iterations(20);
PELIKOR_GOAL("save of a new last cash document",
             (bench::realTime("BM_ZapiszOstatni") < 50)
                 .floor("one insert committed alone, in turns", bench::counter("BM_ZapiszOstatni", "sql_ms", "ms"), 5)
                 .diskBound());

// A correction of document 50,000 of 100,000: the 50,000 after it follow.
void BM_ZapiszSrodek(benchmark::State &state)
{
    fx().biezacy(2);
    const cash::RejestrKasy r = cash::RejestrKasyBiezacy();
    int krok = 0;
    for (auto _ : state) {
        // Read again in each round, since the save before has changed it. Registers numbered
        // without months have plain numbers, so "50000" is the 50,000th document and 50001 to
        // 100000 follow it.
        std::optional<cash::DokumentKasowy> d = cash::DokumentKasowyOdczyt(fx().db(), 2, QStringLiteral("50000"));
        d->zmieniony = true;
        // Adds one grosz in odd rounds and takes it back in even ones: every save has a real
        // difference to carry down the chain, and after the six rounds the amount is what it was.
        d->kwota = *d->kwota + Money::fromGrosze(++krok % 2 ? 1 : -1);
        cash::ZapisDokumentuWynik w;
        cash::ZapiszDokument(fx().db(), *d, r, QStringLiteral("JK"), fx().tak, w);
        if (w.stan != cash::ZapisDokumentuWynik::Zapisany)
            state.SkipWithError("not saved");
    }
}
BENCHMARK(BM_ZapiszSrodek)->Unit(benchmark::kMillisecond)->Iterations(6);

// Its SQL alone: one UPDATE pass over the same 50,000 rows' balances.
void BM_ZapiszSrodekSql(benchmark::State &state)
{
    int krok = 0;
    for (auto _ : state) {
        platform::db::Transaction tx(fx().db());
        // The cast compares numbers, not text, where "6" would come after "50000". The shift
        // alternates like the one above; an even number of rounds is needed for the balances after
        // document 50,000 to fit it again.
        fx().db().execute(QStringLiteral("UPDATE kadok SET SaldoPocz = SaldoPocz + ?1, SaldoKonc = SaldoKonc + ?1 "
                                         "WHERE Indrka = 2 AND CAST(Numer AS INTEGER) > 50000"),
                          {++krok % 2 ? 100 : -100});
        tx.commit();
    }
}
BENCHMARK(BM_ZapiszSrodekSql)->Unit(benchmark::kMillisecond)->Iterations(6);
PELIKOR_GOAL("correction of document 50,000 of 100,000, the chain after it rewritten",
             (bench::realTime("BM_ZapiszSrodek") < 1000)
                 .floor("one SQL UPDATE pass over the 50,000 balances after it", bench::realTime("BM_ZapiszSrodekSql"), 2)
                 .diskBound());

// Deleting a document in the middle of 100,000 (number editing on): the
// documents after it follow the one before it.
void BM_UsunSrodek(benchmark::State &state)
{
    // Register 3, the one filled with NumEdycja on.
    fx().biezacy(3);
    const cash::RejestrKasy r = cash::RejestrKasyBiezacy();
    for (auto _ : state) {
        // Finding the document sorts the register, which is the benchmark's own work and not the
        // delete's, so the clock stands still for it.
        state.PauseTiming();
        // The middle document as the register now stands (a kept database
        // has lost some already).
        const QString numer = fx().db().scalar(QStringLiteral(
            "SELECT Numer FROM kadok WHERE Indrka = 3 ORDER BY rok, miesiac, Val(Numer) LIMIT 1 OFFSET "
            "(SELECT count(*) / 2 FROM kadok WHERE Indrka = 3)")).toString();
        state.ResumeTiming();
        const cash::UsuniecieDokumentu u =
            cash::UsunDokumentKasowy(fx().db(), r, numer, QStringLiteral("JK"), false, fx().tak);
        if (u.stan != cash::UsuniecieDokumentu::Usuniety)
            state.SkipWithError("not deleted");
    }
}
BENCHMARK(BM_UsunSrodek)->Unit(benchmark::kMillisecond)->Iterations(6);
PELIKOR_GOAL("delete of a document in the middle of 100,000, the chain after it",
             (bench::realTime("BM_UsunSrodek") < 1000)
                 .floor("one SQL UPDATE pass over 50,000 balances of a register as large",
                        bench::realTime("BM_ZapiszSrodekSql"), 2)
                 .diskBound());

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed; with
    // "offscreen" the windows are painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fixture is built through this callback, after QApplication exists. BM_ZapiszSrodekSql
    // first calls fx() inside its timed loop, so when run alone it relies on the database being
    // ready by then.
    return bench::runBenchmarks(argc, argv, [] { fx(); });
}
