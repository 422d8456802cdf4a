// The contractor list and picker over 100,000 contractors in an encrypted
// database: opening the list (count, first page, the visible cells), a
// quick filter by a name prefix, and opening the picker; the list's model
// alone and the real windows (built, loaded and painted offscreen). Each
// runs next to the raw SQL it sends, through the SQLite C API, in the same
// run.
//
//   bench_kontrahenci [--benchmark_filter=...]
//
// The fixture (a wizard-made database with the password "tajne", 100,000
// swkon rows in 40 groups, a few of them outside every group) is made in a
// temporary folder, or kept in $PELIKOR_BENCH_DIR when that is set.

#include "core/kontekst.h"
#include "bazomir/wizard.h"
#include "core/programsettings.h"
#include "dictionaries/dajSWKON.h"
#include "dictionaries/karSWKON.h"
#include "dictionaries/kontrahencilista.h"
#include "forms_common/grid/gridmodel.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/db/pagecipher.h"

#include "benchmain.h"
#include "golatabela.h"
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace forms::grid;
using namespace dictionaries;

namespace {

// PELIKOR_BENCH_ROWS replaces the row count. It is read during static initialisation, so it must
// be in the environment before the program starts. Text that is not a number gives 0. The goals at
// the end are worded for 100,000 rows and mean little with another count.
const int kContractors = qEnvironmentVariableIsSet("PELIKOR_BENCH_ROWS") ? qEnvironmentVariableIntValue("PELIKOR_BENCH_ROWS") : 100000;
constexpr int kGroups = 40;
constexpr int kVisibleRows = 40;
const char *kPassword = "tajne";
const char *kFileName = "Kontrahenci100k.mdb";

// DONE and ROW pass as well as OK, so one helper serves open, exec, prepare and step. Any other
// code prints the connection's last message and aborts, so that nothing is measured on a half-made
// database.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// PELIKOR_BENCH_PAGE=4096: the file on 4 KB cipher pages; 1 KB without it.
int cipherPageSize()
{
    // An unset or unreadable variable gives 0 here, and every value but 4096 ends as 1024: 8192,
    // for example, still means 1 KB pages.
    const int page = qEnvironmentVariableIntValue("PELIKOR_BENCH_PAGE");
    return page == 4096 ? 4096 : 1024;
}

// The 4 KB database has its own name, Kontrahenci100k-4096.mdb, so both kinds can lie side by side
// in a kept folder and neither is opened with the other's page size. The row count is not part of
// the name; Fixture checks that by counting.
QString fileName()
{
    return cipherPageSize() == 1024 ? QString::fromLatin1(kFileName)
                                    : QStringLiteral("Kontrahenci100k-%1.mdb").arg(cipherPageSize());
}

// The caller owns the connection and closes it with sqlite3_close. A failed open ends the program
// in check, so the result needs no test.
sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    // The engine through the page cipher, with nothing of the program's
    // database layer on the way.
    check(platform::db::openEngine(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, kPassword,
                                   cipherPageSize()),
          db);
    // SQLite keeps added functions per connection, so they are registered again here, before any
    // SQL text taken from the grid model runs on it.
    platform::db::registerFunctions(db);
    return db;
}

// Lets the wizard make the schema, then inserts groups and contractors over a raw connection. Each
// value is computed from the row number alone, with no randomness, so every fill with the same row
// count gives the same contractors and the timings stay comparable.
void fill(const QString &path)
{
    std::fprintf(stderr, "bench_kontrahenci: filling %s with %d contractors...\n", qPrintable(path), kContractors);
    bazomir::CreateOptions options;
    options.password = QString::fromLatin1(kPassword);
    // Must be the same size that openRaw passes, since the file is opened again just below.
    options.cipherPageSize = cipherPageSize();
    bazomir::createDatabase(path, options);
    sqlite3 *db = openRaw(path);
    // One transaction around all the inserts. Without it each of the 100,000 rows would be a
    // commit of its own, with its own wait for the disk.
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *g = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO swgko (Indgko, nazwa) VALUES (?, ?)", -1, &g, nullptr), db);
    for (int i = 1; i <= kGroups; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Grupa %02d", i);
        sqlite3_bind_int(g, 1, i);
        // TRANSIENT makes SQLite copy the text at once; the buffer belongs to this turn of the
        // loop only.
        sqlite3_bind_text(g, 2, name, -1, SQLITE_TRANSIENT);
        check(sqlite3_step(g), db);
        // A statement that has been stepped takes new bindings only after a reset.
        sqlite3_reset(g);
    }
    sqlite3_finalize(g);
    sqlite3_stmt *st = nullptr;
    // Ten values are bound, numbered in the order of the question marks: symbol, group, NumIde,
    // name, town, street, house, phone, mail and account. The other columns are the same in every
    // row. A new question mark in the middle shifts the numbers of all the later binds.
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO swkon (Symbol, Aktywny, Indgko, SymIde, NumIde, Nazwa, Kod, Miejscowosc, "
                             "Ulica, Nrdomu, Telefon, Email, Bank, RachLk, RachBank, Rachunek, TerDni, TerPlat, "
                             "Indoso, Datazap) VALUES (?, 1, ?, 'NIP', ?, ?, '90-001', ?, ?, ?, ?, ?, "
                             "'Bank Polski', '12', '10201026', ?, 14, '[data]', 'AD', '2026-12-14 12:00:00')",
                             -1, &st, nullptr),
          db);
    // The first word changes with every row and the second with every tenth, so the pairs repeat
    // after 10 x 11 = 110 rows. The quick filter's expected counts rest on this: changing the
    // words, their order or the number of them changes how many rows each prefix finds.
    static const char *firsts[] = {"Hurtownia", "Zakład", "Przedsiębiorstwo", "Biuro", "Sklep",
                                   "Spółdzielnia", "Kancelaria", "Apteka", "Piekarnia", "Warsztat"};
    static const char *seconds[] = {"Łódź", "Kowalski", "Żuraw", "Nowak", "Wiśniewski", "Lis",
                                    "Zieliński", "Ślusarz", "Dąbrowski", "Mazur", "Kaczmarek"};
    static const char *towns[] = {"Łódź", "Warszawa", "Kraków", "Gdańsk", "Poznań", "Wrocław", "Kielce"};
    static const char *streets[] = {"Piotrkowska", "Marszałkowska", "Długa", "Zielona", "Ogrodowa"};
    for (int i = 0; i < kContractors; ++i) {
        char symbol[24], nip[24], name[96], house[16], phone[24], mail[48], account[24];
        // 7919 has no common factor with 100,000, so the symbols are all different but scattered
        // against the insertion order: row 1 gets K07919 and row 13 gets K02947 (102947 modulo
        // 100000).
        std::snprintf(symbol, sizeof symbol, "K%05d", int((qint64(i) * 7919) % kContractors));
        // The product needs 64 bits: for the last row it is over ten thousand million. The
        // remainder stays below 1,000,000,000, so it fits an int and is padded to ten digits; row
        // 10000 gives 0047290000.
        std::snprintf(nip, sizeof nip, "%010d", int((qint64(i) * 104729) % 1000000000));
        // The row number makes each name unique. Row 20 becomes "Hurtownia Żuraw 20 Sp. z o.o.":
        // 20 % 10 picks the first word 0, and 20 / 10 the second word 2.
        std::snprintf(name, sizeof name, "%s %s %d Sp. z o.o.", firsts[i % 10], seconds[(i / 10) % 11], i);
        std::snprintf(house, sizeof house, "%d/%d", i % 200 + 1, i % 30 + 1);
        std::snprintf(phone, sizeof phone, "42 %03d %02d %02d", i % 1000, i % 97, i % 89);
        std::snprintf(mail, sizeof mail, "biuro%d@firma.pl", i);
        std::snprintf(account, sizeof account, "%016d", i);
        // Every 1000th contractor names a group that is not there.
        sqlite3_bind_text(st, 1, symbol, -1, SQLITE_TRANSIENT);
        // Rows 999, 1999 and so on get group 41, while the groups made above end at 40. That is
        // 100 rows of 100,000; a list that dropped them would fail the row count test in
        // BM_ListOpen_Grid.
        sqlite3_bind_int(st, 2, i % 1000 == 999 ? kGroups + 1 : i % kGroups + 1);
        sqlite3_bind_text(st, 3, nip, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, name, -1, SQLITE_TRANSIENT);
        // The towns and streets are string literals that live as long as the program, so SQLite
        // may keep the pointer; the buffers around them are copied.
        sqlite3_bind_text(st, 5, towns[i % 7], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 6, streets[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 7, house, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, phone, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 9, mail, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 10, account, -1, SQLITE_TRANSIENT);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // If the program is stopped before this point the rows are rolled back, so a kept file falls
    // short of the expected count and Fixture makes it anew on the next run.
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Settles where the database lies and makes sure it is filled. With a temporary folder, temp owns
// it and deletes it with the fixture, so the path holds only while the fixture lives; with a kept
// folder temp stays null.
struct Fixture {
    std::unique_ptr<QTemporaryDir> temp;
    QString path;
    Fixture()
    {
        const QString dir = qEnvironmentVariable("PELIKOR_BENCH_DIR");
        if (dir.isEmpty()) {
            temp = std::make_unique<QTemporaryDir>();
            path = temp->filePath(fileName());
        } else {
            QDir().mkpath(dir);
            path = QDir(dir).filePath(fileName());
        }
        // True only for a kept folder, as a new temporary one is empty.
        if (QFile::exists(path)) {
            platform::db::Database db;
            db.open(path, {QString::fromLatin1(kPassword)});
            // The row count is the only test for using a kept file again. After a change to what
            // fill writes, delete the kept file by hand, or the old rows go on being measured.
            if (db.scalar(QStringLiteral("SELECT count(*) FROM swkon")).toLongLong() == kContractors)
                return;
            // Closed before the removal, because Windows does not delete a file that is still
            // open, and fill makes the new one at the same path.
            db.close();
            QFile::remove(path);
        }
        fill(path);
    }
};

// Built on the first call and shared by all the benchmarks. The call in main makes that happen
// before any measuring, so the time of filling falls into no result.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

platform::db::OpenOptions options()
{
    platform::db::OpenOptions o;
    o.password = QString::fromLatin1(kPassword);
    return o;
}

// Binds the layer's parameters to a raw statement. SQLite counts them from 1 and the list from 0.
// Nulls and strings have their own branches and everything else goes in as a 64-bit integer, so a
// filter with another kind of value needs a branch of its own.
void bindRaw(sqlite3_stmt *st, const platform::db::Params &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        if (v.isNull())
            sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        } else
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
    }
}

// Runs one statement to its end, or to maxRows rows when that is not negative, and returns the
// number of rows read.
int runRaw(sqlite3 *db, const QString &sql, const platform::db::Params &params, int maxRows = -1)
{
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), db);
    bindRaw(st, params);
    int rows = 0;
    while ((maxRows < 0 || rows < maxRows) && sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        // Each column is fetched as text, so the raw side also pays for reading and converting the
        // values and not just for stepping over rows.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    }
    sqlite3_finalize(st);
    return rows;
}

// The list as a window opens it: count, first page, the visible cells.
int openGrid(platform::db::Database &db, const ListQuery &q, const QString &order)
{
    // A new model on each call, so no rows held by the model of an earlier iteration shorten this
    // one.
    GridModel model(db);
    model.setQuery(q);
    model.setSortOrder(order);
    model.refresh();
    const int rows = std::min(kVisibleRows, model.rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            benchmark::DoNotOptimize(model.data(model.index(r, c)));
    return model.rowCount();
}

// The same statements, raw: the count and the first page of the list.
void openRawList(sqlite3 *raw, platform::db::Database &layer, const ListQuery &q, const QString &order)
{
    GridModel shape(layer);   // only for its SQL text
    shape.setQuery(q);
    shape.setSortOrder(order);
    platform::db::Params pageParams;
    // The text and pageParams come from the same call and must be used together. The model is made
    // anew on each call, so building the SQL text counts in the raw time too.
    const QString pageSql = shape.keysetSql(q.selectList(), nullptr, false, false, pageParams)
                            + QStringLiteral(" LIMIT %1 OFFSET 0").arg(shape.pageSize());
    // The count has its own condition and parameters, apart from those of the page; the two pairs
    // must not be mixed.
    const QString countSql = QStringLiteral("SELECT count(*) FROM ") + q.fromSqlFor({q.rowId}) + q.countWhereClause();
    runRaw(raw, countSql, q.countWhereParams());
    runRaw(raw, pageSql, pageParams);
}

// Starts from the view's own query and replaces its conditions with those of a filter that has
// only the name set.
ListQuery filtered(platform::db::Database &db, WidokKontrahentow widok, const QString &name)
{
    ListQuery q = KontrahenciZapytanie(widok);
    SzybkieFiltry f;
    f.nazwa = name;
    q.conditions = KontrahenciFiltry(f, &db).warunki;
    return q;
}

// ---------------------------------------------------------------------------

void BM_ListOpen_Grid(benchmark::State &state)
{
    // Opened outside the loop, so neither the opening nor the password is timed, and the
    // connection's cache stays warm from one iteration to the next.
    platform::db::Database db;
    db.open(fixture().path, options());
    for (auto _ : state)
        if (openGrid(db, KontrahenciZapytanie(WidokKontrahentow::Lista), QStringLiteral("1")) != kContractors)
            state.SkipWithError("wrong row count");
}

void BM_ListOpen_Raw(benchmark::State &state)
{
    // Two connections to one file: the layer only helps to make the SQL text, and the raw one runs
    // it.
    platform::db::Database layer;
    layer.open(fixture().path, options());
    sqlite3 *raw = openRaw(fixture().path);
    for (auto _ : state)
        openRawList(raw, layer, KontrahenciZapytanie(WidokKontrahentow::Lista), QStringLiteral("1"));
    sqlite3_close(raw);
}

// Sorted by name: the whole list ordered by a text column.
void BM_ListOpenByName_Grid(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    for (auto _ : state)
        openGrid(db, KontrahenciZapytanie(WidokKontrahentow::Lista), QStringLiteral("7 ASC"));
}

void BM_ListOpenByName_Raw(benchmark::State &state)
{
    platform::db::Database layer;
    layer.open(fixture().path, options());
    sqlite3 *raw = openRaw(fixture().path);
    for (auto _ : state)
        openRawList(raw, layer, KontrahenciZapytanie(WidokKontrahentow::Lista), QStringLiteral("7 ASC"));
    sqlite3_close(raw);
}

// The name box: "Hurt" (one name in ten begins so), "Hurtownia Ż" (one in
// 110) and "Kowal" (none begins so: every row is looked at for nothing).
const char *const kPrefixes[] = {"Hurt", "Hurtownia Ż", "Kowal"};

void BM_QuickFilterName_Grid(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    // The benchmark's argument is an index into kPrefixes, from 0 to 2 as registered below.
    const QString name = QString::fromUtf8(kPrefixes[state.range(0)]);
    state.SetLabel(kPrefixes[state.range(0)]);
    for (auto _ : state)
        openGrid(db, filtered(db, WidokKontrahentow::Lista, name), QStringLiteral("1"));
}

void BM_QuickFilterName_Raw(benchmark::State &state)
{
    platform::db::Database layer;
    layer.open(fixture().path, options());
    sqlite3 *raw = openRaw(fixture().path);
    const QString name = QString::fromUtf8(kPrefixes[state.range(0)]);
    state.SetLabel(kPrefixes[state.range(0)]);
    for (auto _ : state)
        openRawList(raw, layer, filtered(layer, WidokKontrahentow::Lista, name), QStringLiteral("1"));
    sqlite3_close(raw);
}

void BM_PickerOpen_Grid(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    for (auto _ : state)
        openGrid(db, KontrahenciZapytanie(WidokKontrahentow::Wybor), QStringLiteral("1"));
}

void BM_PickerOpen_Raw(benchmark::State &state)
{
    platform::db::Database layer;
    layer.open(fixture().path, options());
    sqlite3 *raw = openRaw(fixture().path);
    for (auto _ : state)
        openRawList(raw, layer, KontrahenciZapytanie(WidokKontrahentow::Wybor), QStringLiteral("1"));
    sqlite3_close(raw);
}

// The windows as the user opens them: built, loaded (the group combo, the
// saved settings, the first rebuild) and painted once at 1200 x 700.
template <class Okno>
void openWindow(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    // The windows are made without being given a database, so the context is put in place first.
    // It is declared after the database and before the windows, and so goes away in the reverse
    // order.
    core::KontekstStaly kontekst(&db);
    core::KontekstZakres zakres(kontekst);
    double gola = 0;
    for (auto _ : state) {
        auto *w = new Okno;
        w->resize(1200, 700);
        w->show();
        // show() alone leaves the painting to the event loop, which does not run here; grab()
        // paints the window at once, inside the timed part.
        benchmark::DoNotOptimize(w->grab());
        if (w->DataSource()->rowCount() != kContractors)
            state.SkipWithError("wrong row count");
        // Its floor, in turns: a bare table of the same rows.
        state.PauseTiming();
        // Needs the window's model and size, so the window is deleted only afterwards. The timer
        // runs again by then, so taking the window down is part of the result.
        gola += bench::golaTabela(db, *w->DataSource(), w->size());
        state.ResumeTiming();
        delete w;
    }
    // The sum over all the iterations becomes a mean for one opening, comparable with the
    // benchmark's own time.
    state.counters["gola_ms"] = gola / double(state.iterations());
}

void BM_ListWindow_Open(benchmark::State &state)
{
    openWindow<karSWKON>(state);
}

void BM_PickerWindow_Open(benchmark::State &state)
{
    openWindow<dajSWKON>(state);
}

// The list window's quick filter: the name typed, "Wybierz" pressed, the
// rows painted (the filter cleared again, not timed). Its floor by turns
// (`raw_ms`): the filtered list's count and first page as raw SQL.
void BM_ListWindow_QuickFilter(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    core::KontekstStaly kontekst(&db);
    core::KontekstZakres zakres(kontekst);
    // One window serves all the iterations, so only the filtering is measured and not the opening.
    karSWKON w;
    w.resize(1200, 700);
    w.show();
    const QString name = QString::fromUtf8(kPrefixes[state.range(0)]);
    state.SetLabel(kPrefixes[state.range(0)]);
    sqlite3 *raw = openRaw(fixture().path);
    // Made once, outside the turns, so the floor leaves out the making of the filter's conditions.
    const ListQuery q = filtered(db, WidokKontrahentow::Lista, name);
    bench::inTurns(
        state, "raw_ms",
        [&] {
            w.txtNazwa->setText(name);
            w.cmdWybierz->click();
            benchmark::DoNotOptimize(w.grab());
            w.txtNazwa->clear();
            // The second click loads the full list again, so that each turn starts from the same
            // state. It is a whole reload and would swamp the result if it were timed.
            state.PauseTiming();
            w.cmdWybierz->click();
            state.ResumeTiming();
        },
        [&] {
            QElapsedTimer t;
            // The floor keeps its own clock and returns milliseconds: 2,500,000 ns give 2.5.
            t.start();
            openRawList(raw, db, q, QStringLiteral("1"));
            return double(t.nsecsElapsed()) / 1e6;
        });
    sqlite3_close(raw);
}

} // namespace

BENCHMARK(BM_ListWindow_Open)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PickerWindow_Open)->Unit(benchmark::kMillisecond)->UseRealTime();
// One run for each entry of kPrefixes; a prefix added there needs a wider range here and in the
// two BM_QuickFilterName lines.
BENCHMARK(BM_ListWindow_QuickFilter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListOpen_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListOpen_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListOpenByName_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListOpenByName_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickFilterName_Grid)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickFilterName_Raw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PickerOpen_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PickerOpen_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
// The goals find benchmarks and counters by their text names, so renaming a function or a counter
// such as gola_ms means changing it here too.
PELIKOR_GOAL("contractor list window opened and painted, 100,000 contractors",
             (bench::realTime("BM_ListWindow_Open") < 300)
                 .floor("a bare table of its rows, in turns", bench::counter("BM_ListWindow_Open", "gola_ms", "ms"), 5)
                 .beside("raw SQL", bench::realTime("BM_ListOpen_Raw")));
PELIKOR_GOAL("contractor picker opened and painted, 100,000 contractors",
             (bench::realTime("BM_PickerWindow_Open") < 200)
                 .floor("a bare table of its rows, in turns", bench::counter("BM_PickerWindow_Open", "gola_ms", "ms"), 5)
                 .beside("raw SQL", bench::realTime("BM_PickerOpen_Raw")));
// The part after the slash is the argument, so /0 is "Hurt". Its first word falls on every tenth
// row, which gives the 10,000.
PELIKOR_GOAL("contractor quick filter \"Hurt\" (10,000 rows)",
             (bench::realTime("BM_ListWindow_QuickFilter/0") < 40)
                 .floor("raw SQL, in turns", bench::counter("BM_ListWindow_QuickFilter/0", "raw_ms", "ms"), 8));
// Rows 20, 130, 240 and so on, one in each 110, make 909 rows out of 100,000.
PELIKOR_GOAL("contractor quick filter \"Hurtownia Ż\" (909 rows)",
             (bench::realTime("BM_ListWindow_QuickFilter/1") < 100)
                 .floor("raw SQL, in turns", bench::counter("BM_ListWindow_QuickFilter/1", "raw_ms", "ms"), 4));
PELIKOR_GOAL("contractor quick filter \"Kowal\" (no row)",
             (bench::realTime("BM_ListWindow_QuickFilter/2") < 100)
                 .floor("raw SQL, in turns", bench::counter("BM_ListWindow_QuickFilter/2", "raw_ms", "ms"), 120));

int main(int argc, char **argv)
{
    // The windows run offscreen and keep their settings in a scratch store.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the folder is deleted only after the application is
    // gone.
    QTemporaryDir config;
    // Set before anything reads the settings, or the windows would load and save the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    core::RegPakietKeyCreate();
    fixture();
    {
        // A warm-up: summing the name lengths makes SQLite read the contractors' rows, where a
        // bare count could do with an index. The connection's own cache goes when it closes, but
        // the file stays in the system's cache, so the first benchmark does not pay alone for a
        // cold disk.
        sqlite3 *db = openRaw(fixture().path);
        runRaw(db, QStringLiteral("SELECT count(*), sum(length(Nazwa)) FROM swkon"), {});
        sqlite3_close(db);
    }
    return bench::runBenchmarks(argc, argv);
}
