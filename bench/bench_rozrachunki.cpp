// The settlements window over an encrypted database of 100,000 documents of
// the other programs (50,000 sales documents, 35,000 purchase documents,
// 15,000 contract bills over 2025) and 300,000 cash payments settling them:
// the window opening on every period and on one month, scrolling it after
// the opening, the sum row, and a switch of the state filter.
//
//   bench_rozrachunki [--benchmark_filter=...]
//
// The database is made in a temporary folder, or kept in $PELIKOR_BENCH_DIR.
// PELIKOR_BENCH_PAGE=1024 makes it on 1 KB cipher pages (files made before
// 4 KB pages became the default); 4 KB otherwise.

#include "bazomir/wizard.h"
#include "cash/forms/karKAROZ.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/rozmowa.h"
#include "forms_common/grid/gridmodel.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"

#include "benchmain.h"
#include "golatabela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const QString kHaslo = QStringLiteral("tajne");
constexpr int kSprzedaz = 50000;
constexpr int kZakupy = 35000;
constexpr int kRachunki = 15000;
constexpr int kWplaty = 300000;

class Okno : public core::OknoGlowne {
public:
    int bazaIndeks() override { return 0; }
};

QString data(int i)
{
    return QStringLiteral("2025-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
}

void wypelnij(platform::db::Database &db)
{
    db.execute(QStringLiteral("INSERT INTO swfpl (Indfpl, Nazwa) VALUES (1, 'Przelew')"));
    db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, waluta) VALUES (1, 'Kasa', 'PLN')"));
    db.execute(QStringLiteral("INSERT INTO swrsp (Indrsp, Nazwa) VALUES (1, 'Sprzedaż')"));
    db.execute(QStringLiteral("INSERT INTO swrza (Indrza, Nazwa) VALUES (1, 'Zakupy')"));
    db.execute(QStringLiteral("INSERT INTO swrum (Indrum, Nazwa) VALUES (1, 'Umowy')"));
    auto kon = db.prepare(QStringLiteral("INSERT INTO swkon (Indkon, Indgko, Symbol, Nazwa, Indoso, Datazap) VALUES "
                                         "(?, 1, ?, ?, 'AD', '2025-01-01 12:00:00')"));
    for (int i = 1; i <= 2000; ++i) {
        kon.reset();
        kon.bindInt(1, i);
        kon.bindText(2, QStringLiteral("K%1").arg(i));
        kon.bindText(3, QStringLiteral("Kontrahent %1 sp. z o.o.").arg(i));
        kon.exec();
    }
    auto bio = db.prepare(QStringLiteral("INSERT INTO swbio (Indbio, Nazwisko, Imie, Indoso, Datazap) VALUES (?, ?, "
                                         "'Jan', 'AD', '2025-01-01 12:00:00')"));
    for (int i = 1; i <= 500; ++i) {
        bio.reset();
        bio.bindInt(1, i);
        bio.bindText(2, QStringLiteral("Nowak%1").arg(i));
        bio.exec();
    }
    auto fa = db.prepare(QStringLiteral(
        "INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, WartBrutto, Zaplacono, rok, miesiac, Datawyst, "
        "Terdni, Indfpl, Indoso, Wskzam) VALUES (1, ?, 'FV', ?, ?, ?, ?, 2025, ?, ?, 14, 1, 'AD', 0)"));
    auto fp = db.prepare(QStringLiteral("INSERT INTO fapoz (Indrsp, Numer, Pozycja, Nazwa, wskkor) VALUES (1, ?, 1, "
                                        "'Towar', 0)"));
    for (int i = 0; i < kSprzedaz; ++i) {
        const QString numer = QStringLiteral("FV/%1").arg(i + 1);
        const qint64 wartosc = qint64(i % 9973 + 1) * 10000;
        fa.reset();
        fa.bindText(1, numer);
        fa.bindInt(2, i % 2000 + 1);
        fa.bindText(3, QStringLiteral("Kontrahent %1 sp. z o.o.").arg(i % 2000 + 1));
        fa.bindInt(4, wartosc);
        if (i % 3 == 0)
            fa.bindNull(5);
        else
            fa.bindInt(5, i % 3 == 1 ? wartosc : wartosc / 2);
        fa.bindInt(6, i % 12 + 1);
        fa.bindText(7, data(i));
        fa.exec();
        fp.reset();
        fp.bindText(1, numer);
        fp.exec();
    }
    auto za = db.prepare(QStringLiteral(
        "INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Indkon, Nazkon, Dotyczy, WartBrutto, Zaplacono, rok, "
        "miesiac, Data, Datawyst, TerPlat, Indfpl, Indoso, Wskzam) VALUES (1, ?, ?, 'FZ', ?, ?, 'Materiały', ?, ?, "
        "2025, ?, ?, ?, ?, 1, 'AD', 0)"));
    for (int i = 0; i < kZakupy; ++i) {
        const qint64 wartosc = qint64(i % 7919 + 1) * 10000;
        za.reset();
        za.bindText(1, QStringLiteral("Z/%1").arg(i + 1));
        za.bindText(2, QStringLiteral("FV %1/2025").arg(i + 1));
        za.bindInt(3, i % 2000 + 1);
        za.bindText(4, QStringLiteral("Kontrahent %1 sp. z o.o.").arg(i % 2000 + 1));
        za.bindInt(5, wartosc);
        if (i % 2)
            za.bindInt(6, wartosc);
        else
            za.bindNull(6);
        za.bindInt(7, i % 12 + 1);
        za.bindText(8, data(i));
        za.bindText(9, data(i));
        za.bindText(10, data(i + 1));
        za.exec();
    }
    auto um = db.prepare(QStringLiteral("INSERT INTO umumo (Indrum, Numer, Indbio, Przedmiot) VALUES (1, ?, ?, "
                                        "'Projekt')"));
    auto rc = db.prepare(QStringLiteral(
        "INSERT INTO umrch (Indrum, Numer, Numumo, Inddok, Data, Dniplat, WartNetto, Zaplacono, rok, miesiac, Indfpl, "
        "Indoso, wskzam) VALUES (1, ?, ?, 'RU', ?, 14, ?, NULL, 2025, ?, 1, 'AD', 0)"));
    for (int i = 0; i < kRachunki; ++i) {
        const QString umowa = QStringLiteral("U/%1").arg(i + 1);
        um.reset();
        um.bindText(1, umowa);
        um.bindInt(2, i % 500 + 1);
        um.exec();
        rc.reset();
        rc.bindText(1, QStringLiteral("R/%1").arg(i + 1));
        rc.bindText(2, umowa);
        rc.bindText(3, data(i));
        rc.bindInt(4, qint64(i % 4001 + 1) * 10000);
        rc.bindInt(5, i % 12 + 1);
        rc.exec();
    }
    // The payments: cash documents each settling a sales or purchase document.
    auto kp = db.prepare(QStringLiteral(
        "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, Ma, Wn, SaldoKonc, Numrap, "
        "ZRodzaj, ZRejestr, ZNumer, Indoso, Datazap, wskzam) VALUES (1, ?, ?, ?, 2025, ?, 1, 0, ?, ?, 0, '', ?, 1, ?, "
        "'AD', '2025-01-01 12:00:00', 0)"));
    for (int i = 0; i < kWplaty; ++i) {
        const bool sprzedaz = i % 3 != 0;
        kp.reset();
        kp.bindText(1, QString::number(i + 1));
        kp.bindText(2, data(i));
        kp.bindInt(3, i % 12 + 1);
        kp.bindText(4, sprzedaz ? QStringLiteral("KP") : QStringLiteral("KW"));
        if (sprzedaz) {
            kp.bindInt(5, 10000);
            kp.bindNull(6);
        } else {
            kp.bindNull(5);
            kp.bindInt(6, 10000);
        }
        kp.bindText(7, sprzedaz ? QStringLiteral("SPR") : QStringLiteral("ZAK"));
        kp.bindText(8, sprzedaz ? QStringLiteral("FV/%1").arg(i % kSprzedaz + 1) : QStringLiteral("Z/%1").arg(i % kZakupy + 1));
        kp.exec();
    }
}

struct Fixture {
    QTemporaryDir dir;
    QString sciezka;
    Okno okno;

    Fixture()
    {
        const QString trzymaj = qEnvironmentVariable("PELIKOR_BENCH_DIR");
        const int strona = qEnvironmentVariableIntValue("PELIKOR_BENCH_PAGE") == 1024 ? 1024 : 4096;
        sciezka = (trzymaj.isEmpty() ? dir.path() : trzymaj)
            + (strona == 1024 ? QStringLiteral("/rozrachunki_bench_1k.mdb") : QStringLiteral("/rozrachunki_bench.mdb"));
        if (!QFile::exists(sciezka)) {
            std::fprintf(stderr, "bench_rozrachunki: filling %s...\n", qPrintable(sciezka));
            bazomir::CreateOptions o;
            o.password = kHaslo;
            o.cipherPageSize = strona;
            bazomir::createDatabase(sciezka, o, [](platform::db::Database &db) { wypelnij(db); });
        }
        core::OknoGlowneSet(&okno);
        core::BaseConnect(sciezka, kHaslo, false, false);
        core::BazaLista = {{QStringLiteral("Firma"), sciezka, kHaslo, false, QStringLiteral("JK")}};
        core::UzytkownikId = QStringLiteral("JK");
        core::UzytkownikPoziom = QStringLiteral("E+W");
        core::UzytkownikAktywny = true;
        core::PrgSprzedaz = true;
        core::PrgUmowy = true;
        // The program's main window is painted before any list opens: the
        // fonts and the style are loaded before the first timed opening, as
        // they are when the user opens the window.
        QStandardItemModel model(30, cash::KolumnRozrachunkow);
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("Należność %1").arg(r * c)));
        QTableView widok;
        widok.setModel(&model);
        widok.resize(1366, 700);
        widok.show();
        widok.repaint();
        QApplication::processEvents();
    }
};

Fixture &fx()
{
    static Fixture f;
    return f;
}

std::unique_ptr<cash::karKAROZ> otworz()
{
    auto w = std::make_unique<cash::karKAROZ>();
    w->resize(1366, 700);
    w->show();
    w->repaint();
    QApplication::processEvents();
    return w;
}

// The query the window's list is made of: the union of the period's
// documents written into a temporary table, as the refresh writes it (with
// the amounts rounded), in milliseconds.
double zapytanie(int miesiac)
{
    cash::RozrachunkiFiltry f;
    f.programy = cash::ProgramySiostrzaneBiezace();
    f.dzis = QDate(2025, 12, 31);
    f.miesiac = miesiac;
    f.rok = miesiac ? 2025 : 0;
    platform::db::Params p;
    const QString sql = cash::RozrachunkiUnia(cash::RozrachunkiCzesci(f), p);
    QElapsedTimer t;
    t.start();
    core::BazaDb.execute(QStringLiteral("DROP TABLE IF EXISTS temp.karoz_pomiar"));
    core::BazaDb.execute(QStringLiteral("CREATE TEMP TABLE karoz_pomiar AS ") + sql, p);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    core::BazaDb.execute(QStringLiteral("DROP TABLE temp.karoz_pomiar"));
    return ms;
}

// The window opened and painted; closing it (which drops its list) is not
// timed. The first opening of the process (the window's first making, fresh
// memory for the list) counts as one of the openings a user makes; the
// counters give it and the mean of the openings after it apart. Beside each opening
// (not timed) the window's query alone, its floor, before the opening and
// after it by turns: `zapytanie_ms` is its mean. The query runs once before
// the first opening (not counted), so that both read the documents' pages
// from the connection's cache, neither the first read of the file.
void okno(benchmark::State &state, int miesiac)
{
    fx();
    core::OkresMiesiac = qint16(miesiac);
    core::OkresRok = qint16(miesiac ? 2025 : 0);
    double pierwsze = -1, kolejne = 0, samo = 0;
    int ile = 0;
    zapytanie(miesiac);
    bool przed = false;
    for (auto _ : state) {
        if (przed) {
            state.PauseTiming();
            samo += zapytanie(miesiac);
            state.ResumeTiming();
        }
        QElapsedTimer t;
        t.start();
        auto w = otworz();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (pierwsze < 0) {
            pierwsze = ms;
        } else {
            kolejne += ms;
            ++ile;
        }
        state.PauseTiming();
        w.reset();
        if (!przed)
            samo += zapytanie(miesiac);
        przed = !przed;
        state.ResumeTiming();
    }
    state.counters["pierwsze_ms"] = pierwsze;
    state.counters["kolejne_ms"] = ile ? kolejne / ile : 0.0;
    state.counters["zapytanie_ms"] = samo / double(state.iterations());
}

// Every period: all 100,000 documents.
void BM_OknoWszystkie(benchmark::State &state)
{
    okno(state, 0);
}
BENCHMARK(BM_OknoWszystkie)->Unit(benchmark::kMillisecond)->Iterations(12);
PELIKOR_GOAL("settlements window opened and painted, every period (100,000 documents)",
             (bench::realTime("BM_OknoWszystkie") < 300)
                 .floor("its query, in turns", bench::counter("BM_OknoWszystkie", "zapytanie_ms", "ms"), 1.5));

void BM_OknoMiesiac(benchmark::State &state)
{
    okno(state, 6);
}
BENCHMARK(BM_OknoMiesiac)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("settlements window opened on one month (8,300 documents)",
             (bench::realTime("BM_OknoMiesiac") < 300)
                 .floor("its query, in turns", bench::counter("BM_OknoMiesiac", "zapytanie_ms", "ms"), 4));

// Scrolling after the opening over every period: a jump to the middle of
// the list and one to its end, each painted; the first read past the first
// page indexes the list's order (once per refresh). Its floor, in turns:
// the same index built alone over the list's table, right after the
// opening (and dropped).
void BM_Przewijanie(benchmark::State &state)
{
    fx();
    core::OkresMiesiac = 0;
    core::OkresRok = 0;
    double indeks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = otworz();
        QElapsedTimer t;
        t.start();
        core::BazaDb.execute(QStringLiteral("CREATE INDEX temp.karoz_pomiar_indeks ON karoz_dane (Numdok, id)"));
        indeks += double(t.nsecsElapsed()) / 1e6;
        core::BazaDb.execute(QStringLiteral("DROP INDEX temp.karoz_pomiar_indeks"));
        forms::grid::GridModel *m = w->DataSource();
        state.ResumeTiming();
        w->grid()->scrollTo(m->index(m->rowCount() / 2, 0));
        w->repaint();
        QApplication::processEvents();
        w->grid()->scrollToBottom();
        w->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        if (m->pageReads() < 3)
            state.SkipWithError("the list was not read past its first page");
        w.reset();
        state.ResumeTiming();
    }
    state.counters["indeks_ms"] = indeks / double(state.iterations());
}
BENCHMARK(BM_Przewijanie)->Unit(benchmark::kMillisecond)->Iterations(6);
PELIKOR_GOAL("settlements: a jump to the middle and to the end after the opening, every period",
             (bench::realTime("BM_Przewijanie") < 300)
                 .floor("the list's order indexed alone, in turns", bench::counter("BM_Przewijanie", "indeks_ms", "ms"),
                        2));

// The sum row over every period (both sums).
void BM_Sumy(benchmark::State &state)
{
    fx();
    core::OkresMiesiac = 0;
    core::OkresRok = 0;
    auto w = otworz();
    bool pokaz = true;
    double samo = 0;
    for (auto _ : state) {
        w->KarSumuj(pokaz);
        pokaz = !pokaz;
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(core::BazaDb.snapshot(
            QStringLiteral("SELECT count(*), sum(Przychod), sum(Rozchod) FROM ") + cash::kTabelaRozrachunkow));
        samo += double(t.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["sql_ms"] = samo / double(state.iterations());
}
BENCHMARK(BM_Sumy)->Unit(benchmark::kMillisecond)->Iterations(10);
PELIKOR_GOAL("settlements: sums of the parts (sum row shown)",
             (bench::realTime("BM_Sumy") < 300)
                 .floor("their SQL over the list's table, in turns", bench::counter("BM_Sumy", "sql_ms", "ms"), 3));

// The state filter switched over every period: unpaid, overdue, paid, any
// (the documents read at the opening filtered anew).
void BM_Stan(benchmark::State &state)
{
    fx();
    core::OkresMiesiac = 0;
    core::OkresRok = 0;
    auto w = otworz();
    const QVariant stany[] = {QStringLiteral("NW"), QStringLiteral("NP"), QStringLiteral("ZA"), QVariant()};
    int i = 0;
    double gola = 0;
    for (auto _ : state) {
        w->cmbStan->setValue(stany[i++ % 4]);
        w->repaint();
        QApplication::processEvents();
        // Its floor, in turns: a bare table of the rows of the state.
        state.PauseTiming();
        gola += bench::golaTabela(core::BazaDb, *w->DataSource(), w->size());
        state.ResumeTiming();
    }
    state.counters["gola_ms"] = gola / double(state.iterations());
}
BENCHMARK(BM_Stan)->Unit(benchmark::kMillisecond)->Iterations(8);
PELIKOR_GOAL("settlements: state filter switched, every period",
             (bench::realTime("BM_Stan") < 200)
                 .floor("a bare table of the rows of the state, in turns", bench::counter("BM_Stan", "gola_ms", "ms"), 3));

// "Wybierz" over every period: the documents read again and the list
// painted.
void BM_Wybierz(benchmark::State &state)
{
    fx();
    core::OkresMiesiac = 0;
    core::OkresRok = 0;
    auto w = otworz();
    for (auto _ : state) {
        w->cmdWybierz->click();
        w->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Wybierz)->Unit(benchmark::kMillisecond)->Iterations(5);

// The refresh without the window: the union of every period written into
// the temporary table.
void BM_Wypelnij(benchmark::State &state)
{
    fx();
    cash::RozrachunkiFiltry f;
    f.programy = cash::ProgramySiostrzaneBiezace();
    f.dzis = QDate(2025, 12, 31);
    for (auto _ : state)
        cash::RozrachunkiWypelnij(core::BazaDb, f);
}
BENCHMARK(BM_Wypelnij)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the rounding to whole grosze costs the list's query: the union of
// every period written into a table as the refresh writes it, with the
// amounts rounded (Grosze) and the same query without the rounding, in
// turn within each iteration, so that the load of a shared machine falls on
// both alike. The iteration time is both; the counters give each and their
// ratio.
void BM_Zaokraglenie(benchmark::State &state)
{
    fx();
    cash::RozrachunkiFiltry f;
    f.programy = cash::ProgramySiostrzaneBiezace();
    f.dzis = QDate(2025, 12, 31);
    platform::db::Params p;
    const QString z = cash::RozrachunkiUnia(cash::RozrachunkiCzesci(f), p);
    QString bez = z;
    bez.replace(QStringLiteral("Grosze("), QStringLiteral("("));
    if (bez == z)
        state.SkipWithError("the query rounds nothing");
    const auto zapisz = [&p](const QString &sql) {
        QElapsedTimer t;
        t.start();
        core::BazaDb.execute(QStringLiteral("DROP TABLE IF EXISTS temp.karoz_pomiar"));
        core::BazaDb.execute(QStringLiteral("CREATE TEMP TABLE karoz_pomiar AS ") + sql, p);
        return double(t.nsecsElapsed()) / 1e6;
    };
    double zMs = 0;
    double bezMs = 0;
    for (auto _ : state) {
        zMs += zapisz(z);
        bezMs += zapisz(bez);
    }
    core::BazaDb.execute(QStringLiteral("DROP TABLE IF EXISTS temp.karoz_pomiar"));
    const double n = double(state.iterations());
    state.counters["z_ms"] = zMs / n;
    state.counters["bez_ms"] = bezMs / n;
    state.counters["ratio"] = bezMs > 0 ? zMs / bezMs : 0.0;
}
BENCHMARK(BM_Zaokraglenie)->Unit(benchmark::kMillisecond)->Iterations(6);
PELIKOR_GOAL("settlements query rounded to grosze",
             bench::shown(bench::counter("BM_Zaokraglenie", "z_ms", "ms"))
                 .floor("the same without rounding, in turns", bench::counter("BM_Zaokraglenie", "bez_ms", "ms"), 1.2,
                        bench::counter("BM_Zaokraglenie", "ratio", "×")));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] { fx(); });
}
