// A list window over a million cash documents in an encrypted database:
// opening it (count and first page), a page deep in the list, the sum row,
// finding a text that no row holds (every row looked at), copying 100,000
// marked rows, and scrolling to the end with the memory it takes. Each grid
// operation runs next to the raw SQL it sends, through the SQLite C API, in
// the same run.
//
//   bench_grid [--benchmark_filter=...]
//
// The fixture (a wizard-made database with the password "tajne" and
// 1,000,000 kadok rows of one register) is made in a temporary folder, or
// kept in $PELIKOR_BENCH_DIR when that is set (made there once).
// PELIKOR_BENCH_PAGE=4096 makes and reads it with 4 KB cipher pages.
// PELIKOR_BENCH_READERS=N has the find look through the table on N read
// connections (0: on the list's own connection alone).
//
// The peak memory of the list window (BM_Memory_*) is measured in a process
// of its own that does nothing else: the program runs itself with
// PELIKOR_BENCH_MEMORY=window (opened, then scrolled to the end) or =find
// (opened, then a text no row holds looked for), on the file the parent
// made, and prints its peak resident memory (VmHWM) after each step; with
// =closed it does both, closes the window and then the database, and prints
// the resident memory it keeps after each beyond what it held before.

#include "core/kontekst.h"
#include "bazomir/wizard.h"
#include "forms_common/query/cellformat.h"
#include "forms_common/grid/gridcopy.h"
#include "forms_common/grid/gridfind.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/query/gridsum.h"
#include "forms_common/list/karokno.h"
#include "platform/settings/settingsstore.h"
#include "platform/db/database.h"
#include "pamiec.h"
#include "platform/db/functions.h"
#include "platform/db/pagecipher.h"

#include "benchmain.h"
#include <sqlite3.h>

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QTableView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

using namespace forms::grid;

namespace {

constexpr int kDocuments = 1000000;
constexpr int kYears = 10;
constexpr int kMarked = 100000;
const char *kPassword = "tajne";

// The cash document list as a window would describe it.
ListQuery kadokList()
{
    ListQuery q;
    q.fields = {
        {QStringLiteral("kadok.Indrka"), QStringLiteral("Rejestr"), ColumnFormat::Number, true},
        {QStringLiteral("kadok.Inddok"), QStringLiteral("Dokument")},
        {QStringLiteral("swopk.nazwa"), QStringLiteral("Operacja")},
        {QStringLiteral("kadok.Numer"), QStringLiteral("Numer")},
        {QStringLiteral("kadok.Data"), QStringLiteral("Data"), ColumnFormat::Date},
        {QStringLiteral("kadok.Dotyczy"), QStringLiteral("Dotyczy")},
        {QStringLiteral("kadok.Nazkon"), QStringLiteral("Kontrahent")},
        {QStringLiteral("kadok.Numrap"), QStringLiteral("Raport")},
        {QStringLiteral("kadok.SaldoPocz"), QStringLiteral("Saldo pocz."), ColumnFormat::Money},
        {QStringLiteral("kadok.Ma"), QStringLiteral("Wpłata"), ColumnFormat::Money},
        {QStringLiteral("kadok.Wn"), QStringLiteral("Wypłata"), ColumnFormat::Money},
        {QStringLiteral("kadok.SaldoKonc"), QStringLiteral("Saldo końc."), ColumnFormat::Money},
        {QStringLiteral("kadok.ZRodzaj"), QStringLiteral("Rozrach.")},
        {QStringLiteral("kadok.ZNumer"), QStringLiteral("Numer rozrach.")},
        {QStringLiteral("kadok.Uwagi"), QStringLiteral("Uwagi")},
        {QStringLiteral("kadok.wskzam"), QStringLiteral("Zamknięty"), ColumnFormat::YesNo},
        {QStringLiteral("kadok.Datazap"), QStringLiteral("Zapisano"), ColumnFormat::DateTime},
        {QStringLiteral("kadok.Indoso"), QStringLiteral("Wprowadził")},
    };
    q.from = QStringLiteral("kadok");
    q.lookups = {{QStringLiteral("swopk"), QStringLiteral("kadok.Indopk = swopk.Indopk")}};
    q.conditions = {{QStringLiteral("kadok.Indrka = ?"), {1}}};
    q.rowId = QStringLiteral("kadok.rowid");
    q.standardOrder = QStringLiteral("kadok.rok DESC, kadok.miesiac DESC, Val(kadok.numer) DESC ");
    q.standardColumn = 3;
    return q;
}

const std::vector<QString> kSums = {{}, {}, {}, QStringLiteral("count(*)"), {}, {}, {}, {}, {},
                                    QStringLiteral("sum(kadok.Ma)"), QStringLiteral("sum(kadok.Wn)")};

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// PELIKOR_BENCH_PAGE=4096 runs everything on cipher pages of that size;
// without it the file has 1 KB pages, as databases made before new files
// got 4 KB pages: the fixture is made and every connection of the run
// opened with it.
int cipherPageSize()
{
    const int page = qEnvironmentVariableIntValue("PELIKOR_BENCH_PAGE");
    return page == 4096 ? 4096 : 1024;
}

sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    // The engine through the page cipher, with nothing of the program's
    // database layer on the way.
    check(platform::db::openEngine(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, kPassword,
                                   cipherPageSize()),
          db);
    platform::db::registerFunctions(db);
    return db;
}

void fill(const QString &path)
{
    std::fprintf(stderr, "bench_grid: filling %s with %d documents...\n", qPrintable(path), kDocuments);
    QElapsedTimer clock;
    clock.start();
    bazomir::CreateOptions options;
    options.password = QString::fromLatin1(kPassword);
    options.cipherPageSize = cipherPageSize();
    bazomir::createDatabase(path, options);
    sqlite3 *db = openRaw(path);
    check(sqlite3_exec(db,
                       "BEGIN IMMEDIATE;"
                       "INSERT INTO swrka (Indrka, nazwa, waluta) VALUES (1, 'Kasa główna', 'PLN');"
                       "INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (1, 'Wpłata gotówki', 'KP');"
                       "INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (2, 'Wypłata zaliczki', 'KW');",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, "
                             "Dotyczy, Nazkon, SaldoPocz, Ma, Wn, SaldoKonc, Numrap, Indoso, Datazap, "
                             "wskzam) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'AD', ?, 0)",
                             -1, &st, nullptr),
          db);
    static const char *names[] = {"Hurtownia Łódź Sp. z o.o.", "Jan Kowalski", "Zakład Usług Ślusarskich",
                                  "Przedsiębiorstwo Handlowe Żuraw", "Anna Nowak", "Biuro Rachunkowe Lis"};
    static const char *titles[] = {"Zapłata za fakturę FV/%d/%d", "Zaliczka na zakupy nr %d/%d",
                                   "Zwrot zaliczki %d/%d", "Wpłata utargu %d/%d"};
    const int perMonth = kDocuments / (kYears * 12) + 1;
    qint64 balance = 0;
    for (int i = 0; i < kDocuments; ++i) {
        const int monthIndex = i / perMonth;
        const int year = 2017 + monthIndex / 12, month = monthIndex % 12 + 1;
        const int counter = i % perMonth + 1;
        const bool receipt = i % 3 != 0;
        const qint64 amount = qint64(i % 9973 + 1) * 100;
        const qint64 open = balance;
        balance += receipt ? amount : -amount;
        char number[32], date[16], title[64], stamp[40], report[40];
        std::snprintf(number, sizeof number, "%d/%02d/%d", counter, month, year);
        std::snprintf(date, sizeof date, "%d-%02d-%02d", year, month, counter % 28 + 1);
        std::snprintf(title, sizeof title, titles[i % 4], i % 977, year);
        std::snprintf(stamp, sizeof stamp, "%s 12:00:00", date);
        std::snprintf(report, sizeof report, "RK %d/%d", month, year);
        sqlite3_bind_text(st, 1, number, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, month);
        sqlite3_bind_int(st, 4, year);
        sqlite3_bind_text(st, 5, receipt ? "KP" : "KW", 2, SQLITE_STATIC);
        sqlite3_bind_int(st, 6, receipt ? 1 : 2);
        sqlite3_bind_text(st, 7, title, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, names[i % 6], -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 9, open);
        if (receipt) {
            sqlite3_bind_int64(st, 10, amount);
            sqlite3_bind_null(st, 11);
        } else {
            sqlite3_bind_null(st, 10);
            sqlite3_bind_int64(st, 11, amount);
        }
        sqlite3_bind_int64(st, 12, balance);
        sqlite3_bind_text(st, 13, report, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 14, stamp, -1, SQLITE_TRANSIENT);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    // The cost side of the page size: the bulk insert and the file size.
    std::fprintf(stderr, "bench_grid: %d documents inserted in %.1f s, file %.0f MB (%d-byte cipher pages)\n",
                 kDocuments, clock.elapsed() / 1000.0, QFileInfo(path).size() / 1e6, cipherPageSize());
}

QString fileName()
{
    const int page = cipherPageSize();
    return page != 1024 ? QStringLiteral("Milion-%1.mdb").arg(page) : QStringLiteral("Milion.mdb");
}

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
        if (QFile::exists(path)) {
            platform::db::Database db;
            db.open(path, {QString::fromLatin1(kPassword)});
            if (db.scalar(QStringLiteral("SELECT count(*) FROM kadok")).toLongLong() == kDocuments)
                return;
            db.close();
            QFile::remove(path);
        }
        fill(path);
    }
};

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

using bench::rssKb;

// Binds a QVariant list to a raw statement the way the layer does.
void bindRaw(sqlite3_stmt *st, const platform::db::Params &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        if (v.isNull())
            sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i + 1, v.toDouble());
        else
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
    }
}

// Steps a raw statement to the end, touching every column; returns the rows.
int runRaw(sqlite3 *db, const QString &sql, const platform::db::Params &params)
{
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), db);
    bindRaw(st, params);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    }
    sqlite3_finalize(st);
    return rows;
}

// ---------------------------------------------------------------------------
// Opening: count and first page, then the view reads the visible cells.
// ---------------------------------------------------------------------------

// Raw statements of the same work as the grid's, through a raw connection
// of their own: the floor, run alone or in turns with the grid's work.
struct RawSql {
    sqlite3 *db = openRaw(fixture().path);
    std::vector<std::pair<QString, platform::db::Params>> statements;

    RawSql() = default;
    RawSql(const RawSql &) = delete;
    RawSql &operator=(const RawSql &) = delete;
    ~RawSql() { sqlite3_close(db); }

    // The rows of the last statement.
    int run()
    {
        int rows = 0;
        for (const auto &[sql, params] : statements)
            rows = runRaw(db, sql, params);
        return rows;
    }
    // Milliseconds.
    double timed()
    {
        QElapsedTimer t;
        t.start();
        run();
        return double(t.nsecsElapsed()) / 1e6;
    }
};

// The count and the first page (200 rows) of `q`.
void firstPageSql(RawSql &raw, const ListQuery &q)
{
    platform::db::Database layer;
    layer.open(fixture().path, options());
    GridModel shape(layer);   // only for its SQL text
    shape.setQuery(q);
    platform::db::Params pageParams;
    const QString pageSql = shape.keysetSql(q.selectList(), nullptr, false, false, pageParams)
                            + QLatin1String(" LIMIT 200 OFFSET 0");
    raw.statements = {{QLatin1String("SELECT count(*) FROM ") + q.fromSqlFor({q.rowId}) + q.whereClause(), q.whereParams()},
                      {pageSql, pageParams}};
}

// The sums of the grid's sum row over `q`.
void sumsSql(RawSql &raw, const ListQuery &q)
{
    platform::db::Params params;
    const QString sql = sumSql(q, kSums, params);
    raw.statements = {{sql, params}};
}

void BM_OpenFirstPage_Grid(benchmark::State &state)
{
    const QString path = fixture().path;
    platform::db::Database db;
    db.open(path, options());
    RawSql raw;
    firstPageSql(raw, kadokList());
    double rawMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rawMs += raw.timed();
        state.ResumeTiming();
        GridModel model(db);
        model.setQuery(kadokList());
        model.refresh();
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
        if (model.rowCount() != kDocuments)
            state.SkipWithError("wrong row count");
    }
    state.counters["raw_ms"] = rawMs / double(state.iterations());
}

void openFirstPageRaw(benchmark::State &state, const ListQuery &q)
{
    RawSql raw;
    firstPageSql(raw, q);
    for (auto _ : state)
        if (raw.run() != 200)
            state.SkipWithError("wrong page");
}

void BM_OpenFirstPage_Raw(benchmark::State &state)
{
    openFirstPageRaw(state, kadokList());
}

// ---------------------------------------------------------------------------
// A page deep in the list, reached by keyset from the page before it.
// ---------------------------------------------------------------------------

void BM_DeepPage_Grid(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    GridModel model(db);
    model.setQuery(kadokList());
    model.refresh();
    const int page = model.pageSize();
    int row = 700000;
    benchmark::DoNotOptimize(model.rowId(row));   // the jump, outside the timing
    for (auto _ : state) {
        row += page;
        benchmark::DoNotOptimize(model.data(model.index(row, 5)));
    }
}

void BM_DeepPage_Raw(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    GridModel model(db);
    model.setQuery(kadokList());
    model.refresh();
    const GridModel::Position at = model.positionOf(700000);
    sqlite3 *raw = openRaw(fixture().path);
    platform::db::Params params;
    const QString sql = model.keysetSql(model.query().selectList(), &at, false, false, params)
                        + QStringLiteral(" LIMIT 200");
    for (auto _ : state)
        runRaw(raw, sql, params);
    sqlite3_close(raw);
}

// ---------------------------------------------------------------------------
// Sum row
// ---------------------------------------------------------------------------

void BM_Sum_Grid(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    const ListQuery q = kadokList();
    RawSql raw;
    sumsSql(raw, q);
    double rawMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rawMs += raw.timed();
        state.ResumeTiming();
        const QStringList texts = GridSumExecute(db, q, kSums);
        if (texts.value(3) != QLatin1String("1000000"))
            state.SkipWithError("wrong count");
    }
    state.counters["raw_ms"] = rawMs / double(state.iterations());
}

void sumRaw(benchmark::State &state, const ListQuery &q)
{
    RawSql raw;
    sumsSql(raw, q);
    for (auto _ : state)
        raw.run();
}

void BM_Sum_Raw(benchmark::State &state)
{
    sumRaw(state, kadokList());
}

// ---------------------------------------------------------------------------
// Find through every row (no row holds the text)
// ---------------------------------------------------------------------------

// The processor time of the whole process, every thread's (the look
// through the table is split between threads).
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The statement of the look through the table: every row in rowid order
// with the list's condition as a column and the searched columns.
void tableOrderSql(RawSql &raw, const ListQuery &q)
{
    QStringList columns;
    for (const ListField &f : q.fields)
        if (f.format == ColumnFormat::Text || f.format == ColumnFormat::Date
            || f.format == ColumnFormat::DateTime)
            columns << f.expr;
    raw.statements = {{QLatin1String("SELECT ") + q.rowId + QLatin1String(", CASE WHEN ") + q.whereSql()
                           + QLatin1String(" THEN 1 ELSE 0 END, ") + columns.join(QLatin1String(", "))
                           + QLatin1String(" FROM ") + q.fromSql() + QLatin1String(" ORDER BY ") + q.rowId,
                       q.whereParams()}};
}

// Every press of "Znajdź" over the whole register. The read connections are
// opened at the first press and kept by the list's model; that press is
// measured apart (`first_ms`, key derivations included), the benchmark's
// time is of the presses after it. In fast mode, by turns beside each
// press, its floor: the look through the table's rows as raw SQL
// (`raw_ms`).
void findAll(benchmark::State &state, bool fast)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    GridModel model(db);
    model.setQuery(kadokList());
    model.refresh();
    GridFinder finder(model);
    if (qEnvironmentVariableIsSet("PELIKOR_BENCH_READERS"))   // read connections to try
        finder.readConnections = qEnvironmentVariableIntValue("PELIKOR_BENCH_READERS");
    int pumps = 0;
    finder.pump = [&](int) { ++pumps; };
    QElapsedTimer first;
    first.start();
    if (finder.find({QStringLiteral("Żółw"), -1, fast}, 0).outcome != FindResult::NotFound)
        state.SkipWithError("found something");
    const qint64 firstMs = first.elapsed();
    pumps = 0;
    RawSql raw;
    tableOrderSql(raw, kadokList());
    double cpuPaused = 0;
    const double cpuBefore = processCpuMs();
    bench::inTurns(
        state, "raw_ms",
        [&] {
            const FindResult r = finder.find({QStringLiteral("Żółw"), -1, fast}, 0);
            if (r.outcome != FindResult::NotFound)
                state.SkipWithError("found something");
        },
        [&] {
            if (!fast)
                return 0.0;
            const double cpu = processCpuMs();
            const double ms = raw.timed();
            cpuPaused += processCpuMs() - cpu;
            return ms;
        });
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["pumps"] = pumps / n;
    state.counters["cpu_all_ms"] = (processCpuMs() - cpuBefore - cpuPaused) / n;
    state.counters["first_ms"] = double(firstMs);
    state.counters["table_order"] = finder.lastSearchScanned();
    state.counters["threads"] = finder.lastSearchParallel() ? finder.readConnections : 1;
}

// A text only documents of the oldest month hold (their numbers end in
// "1/01/2017"): the first of them in the list order lies past row 990,000.
// The look through the table finds about 830 rows, places them in the list
// order and counts the rows before the first.
void BM_FindNearEnd_Grid_Fast(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    GridModel model(db);
    model.setQuery(kadokList());
    model.refresh();
    int row = -1;
    bool scanned = false;
    for (auto _ : state) {
        state.PauseTiming();
        model.clearMarks();
        GridFinder finder(model);
        state.ResumeTiming();
        const FindResult r = finder.find({QStringLiteral("1/01/2017"), -1, true}, 0);
        if (r.outcome != FindResult::Found)
            state.SkipWithError("not found");
        row = r.row;
        scanned = finder.lastSearchScanned();
    }
    state.counters["row"] = row;
    state.counters["table_order"] = scanned;
}

void BM_FindAll_Grid_Fast(benchmark::State &state) { findAll(state, true); }
void BM_FindAll_Grid_Normal(benchmark::State &state) { findAll(state, false); }

// The statement a search in the list order runs: the text columns of every
// row after the first, in the list order.
void listOrderSql(RawSql &raw, const GridModel &model)
{
    QStringList columns;
    for (const ListField &f : model.query().fields)
        if (f.format == ColumnFormat::Text || f.format == ColumnFormat::Date
            || f.format == ColumnFormat::DateTime)
            columns << f.expr;
    const GridModel::Position first = model.positionOf(1);
    platform::db::Params params;
    const QString sql = model.keysetSql(columns.join(QLatin1String(", ")), &first, true, false, params);
    raw.statements = {{sql, params}};
}

void BM_FindAll_Raw(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    GridModel model(db);
    model.setQuery(kadokList());
    model.refresh();
    RawSql raw;
    listOrderSql(raw, model);
    for (auto _ : state)
        raw.run();
}

// ---------------------------------------------------------------------------
// Copying 100,000 marked rows
// ---------------------------------------------------------------------------

void markEvery(GridModel &model, int step)
{
    for (int r = 0; r < kMarked * step; r += step)
        model.markRow(r);
}

// The floor of a copy: the batches of marked rows looked up by identity
// through a raw connection, each row's columns appended as text; in
// milliseconds.
double copyRaw(sqlite3 *raw, const GridModel &model)
{
    const std::vector<qint64> &ids = model.selection().ids();
    const ListQuery &q = model.query();
    const QString sql = markedRowsSql(q, kCopyBatch);
    QElapsedTimer t;
    t.start();
    QByteArray out;
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &st, nullptr), raw);
    for (std::size_t at = 0; at < ids.size(); at += kCopyBatch) {
        for (int i = 0; i < kCopyBatch; ++i)
            sqlite3_bind_int64(st, i + 1, at + std::size_t(i) < ids.size() ? ids[at + std::size_t(i)] : -1);
        sqlite3_bind_int64(st, kCopyBatch + 1, 1);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < q.fieldCount(); ++c) {
                const auto *text = sqlite3_column_text(st, c);
                if (text)
                    out.append(reinterpret_cast<const char *>(text), sqlite3_column_bytes(st, c));
                out.append('\t');
            }
            out.append("\r\n");
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(out);
    return double(t.nsecsElapsed()) / 1e6;
}

// A third of the rows marked (not timed), then copied; by turns before and
// after each copy, its floor (copyRaw over the same marks, `raw_ms`).
void BM_Copy100k_Grid(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    GridModel model(db);
    model.setQuery(kadokList());
    model.refresh();
    sqlite3 *raw = openRaw(fixture().path);
    int steps = 0;
    CopyHooks hooks;
    hooks.progressInit = [](int, int) {};
    hooks.progressStep = [&] { ++steps; };
    qsizetype bytes = 0;
    double rawMs = 0;
    bool rawFirst = false;
    for (auto _ : state) {
        state.PauseTiming();
        markEvery(model, 3);
        if (rawFirst)
            rawMs += copyRaw(raw, model);
        state.ResumeTiming();
        const CopyResult r = KarCopyRows(model, hooks);
        bytes = r.text.size();
        if (r.rows != kMarked)
            state.SkipWithError("wrong row count");
        if (!rawFirst) {
            state.PauseTiming();
            markEvery(model, 3);
            rawMs += copyRaw(raw, model);
            state.ResumeTiming();
        }
        rawFirst = !rawFirst;
    }
    sqlite3_close(raw);
    state.counters["MB"] = double(bytes) * 2 / 1e6;
    state.counters["raw_ms"] = rawMs / double(state.iterations());
}

// ---------------------------------------------------------------------------
// Scrolling to the end: every page read once, page after page.
// ---------------------------------------------------------------------------

void BM_LastPage_Grid(benchmark::State &state)
{
    // Ctrl+End right after opening: the last page is read from the end.
    platform::db::Database db;
    db.open(fixture().path, options());
    for (auto _ : state) {
        GridModel model(db);
        model.setQuery(kadokList());
        model.refresh();
        for (int r = model.rowCount() - 40; r < model.rowCount(); ++r)
            benchmark::DoNotOptimize(model.data(model.index(r, 5)));
    }
}

void BM_ScrollThrough_Grid(benchmark::State &state)
{
    // The scroll bar's thumb dragged from the top to the end in 200 steps of
    // 5,000 rows, each step painting 40 rows; memory before and after.
    platform::db::Database db;
    db.open(fixture().path, options());
    long before = 0, after = 0;
    int pages = 0, anchors = 0, reads = 0;
    for (auto _ : state) {
        GridModel model(db);
        model.setQuery(kadokList());
        model.refresh();
        for (int r = 0; r < 40; ++r)
            benchmark::DoNotOptimize(model.data(model.index(r, 5)));
        before = rssKb();
        for (int top = 5000; top < model.rowCount(); top += 5000)
            for (int r = top; r < top + 40 && r < model.rowCount(); ++r)
                benchmark::DoNotOptimize(model.data(model.index(r, 5)));
        for (int r = model.rowCount() - 40; r < model.rowCount(); ++r)
            benchmark::DoNotOptimize(model.data(model.index(r, 5)));
        after = rssKb();
        pages = model.cachedPages();
        anchors = model.cachedAnchors();
        reads = model.pageReads();
    }
    state.counters["rss_growth_MB"] = double(after - before) / 1024.0;
    state.counters["pages_kept"] = pages;
    state.counters["anchors_kept"] = anchors;
    state.counters["page_reads"] = reads;
}

// The cash document list as it opens: one month of the register (about
// 8,300 of the million documents).
ListQuery monthList()
{
    ListQuery q = kadokList();
    q.conditions.push_back({QStringLiteral("kadok.rok = ? AND kadok.miesiac = ?"), {2026, 6}});
    return q;
}

// Each with its floor by turns (`raw_ms`): the count and first page, the
// sums, and the searched columns of every row in the list order.
void BM_Month_Open_Grid(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    RawSql raw;
    firstPageSql(raw, monthList());
    bench::inTurns(
        state, "raw_ms",
        [&] {
            GridModel model(db);
            model.setQuery(monthList());
            model.refresh();
            for (int r = 0; r < 50; ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    benchmark::DoNotOptimize(model.data(model.index(r, c)));
        },
        [&] { return raw.timed(); });
}

void BM_Month_Sum_Grid(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    RawSql raw;
    sumsSql(raw, monthList());
    bench::inTurns(
        state, "raw_ms", [&] { benchmark::DoNotOptimize(GridSumExecute(db, monthList(), kSums)); },
        [&] { return raw.timed(); });
}

void BM_Month_FindAll_Grid(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    GridModel model(db);
    model.setQuery(monthList());
    model.refresh();
    GridFinder finder(model);
    RawSql raw;
    listOrderSql(raw, model);
    bench::inTurns(
        state, "raw_ms",
        [&] {
            if (finder.find({QStringLiteral("Żółw"), -1, true}, 0).outcome != FindResult::NotFound)
                state.SkipWithError("found something");
        },
        [&] { return raw.timed(); });
}

// ---------------------------------------------------------------------------
// The list window itself: made, laid out and painted over the million rows
// (count, first page, the cells on screen), and its scroll bar dragged to
// the end. The raw figure for it is BM_OpenFirstPage_Raw.
// ---------------------------------------------------------------------------

class karBENCH : public forms_common::KarOkno {
public:
    karBENCH() : KarOkno(QStringLiteral("karBENCH"), QStringLiteral("Dokumenty kasowe"), Rodzaj::Kartoteka)
    {
        KarLoad();
    }
    QString RegSection() const override { return QStringLiteral("Dokumenty kasowe"); }
    ListQuery ListaZapytanie() const override { return kadokList(); }
    std::vector<QString> SumaKolumny() const override { return kSums; }
};

void BM_Window_OpenPaint(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    core::KontekstStaly kontekst(&db);
    core::KontekstZakres zakres(kontekst);
    RawSql raw;
    firstPageSql(raw, kadokList());
    double rawMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rawMs += raw.timed();
        state.ResumeTiming();
        karBENCH w;
        w.resize(1024, 700);
        w.show();
        QApplication::processEvents();
        w.grid()->viewport()->repaint();
        if (w.DataSource()->rowCount() != kDocuments)
            state.SkipWithError("wrong row count");
    }
    state.counters["raw_ms"] = rawMs / double(state.iterations());
}

void BM_Window_SumRow(benchmark::State &state)
{
    platform::db::Database db;
    db.open(fixture().path, options());
    core::KontekstStaly kontekst(&db);
    core::KontekstZakres zakres(kontekst);
    karBENCH w;
    w.resize(1024, 700);
    w.show();
    QApplication::processEvents();
    RawSql raw;
    sumsSql(raw, kadokList());
    double rawMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rawMs += raw.timed();
        state.ResumeTiming();
        w.KarSumuj(true);
        QApplication::processEvents();
        w.KarSumuj(false);
    }
    state.counters["raw_ms"] = rawMs / double(state.iterations());
}

void BM_Window_ScrollToEnd(benchmark::State &state)
{
    // The thumb dragged from the top to the end in 200 steps, each step
    // painted; memory after the first screen and at the end.
    platform::db::Database db;
    db.open(fixture().path, options());
    core::KontekstStaly kontekst(&db);
    core::KontekstZakres zakres(kontekst);
    long before = 0, half = 0, after = 0;
    int pages = 0;
    for (auto _ : state) {
        karBENCH w;
        w.resize(1024, 700);
        w.show();
        QApplication::processEvents();
        w.grid()->viewport()->repaint();
        before = rssKb();
        QScrollBar *bar = w.grid()->verticalScrollBar();
        for (int step = 1; step <= 200; ++step) {
            bar->setValue(int(qint64(bar->maximum()) * step / 200));
            w.grid()->viewport()->repaint();
            if (step == 100)
                half = rssKb();
        }
        after = rssKb();
        pages = w.DataSource()->cachedPages();
        if (bar->value() != bar->maximum())
            state.SkipWithError("not at the end");
    }
    state.counters["rss_growth_MB"] = double(after - before) / 1024.0;
    state.counters["rss_growth_2nd_half_MB"] = double(after - half) / 1024.0;
    state.counters["pages_kept"] = pages;
}

// ---------------------------------------------------------------------------
// Peak memory of a process showing the list window over the million rows.
// ---------------------------------------------------------------------------

using bench::peakKb;

// The child process: the window over the file at `path`, then what `what`
// asks for; prints "opened=" and "scrolled=" or "found=" with the peak in
// KB. "closed" scrolls to the end and finds, closes the window and then the
// database, and prints the process's own memory then (resident and not
// backed by a file: the code of the libraries it loaded meanwhile is not
// counted) beyond what it held before: "list_closed=" (the database still
// open, its page cache kept) and "db_closed=", both in KB.
int memoryChild(const QString &what, const QString &path)
{
    auto ownKb = [] { return bench::statusKb("RssAnon"); };
    const long start = ownKb();
    platform::db::Database db;
    db.open(path, options());
    core::KontekstStaly kontekst(&db);
    core::KontekstZakres zakres(kontekst);
    auto w = std::make_unique<karBENCH>();
    w->resize(1024, 700);
    w->show();
    QApplication::processEvents();
    w->grid()->viewport()->repaint();
    std::printf("opened=%ld\n", peakKb());
    const bool closing = what == QLatin1String("closed");
    if (what == QLatin1String("window") || closing) {
        QScrollBar *bar = w->grid()->verticalScrollBar();
        for (int step = 1; step <= 200; ++step) {
            bar->setValue(int(qint64(bar->maximum()) * step / 200));
            w->grid()->viewport()->repaint();
        }
        if (bar->value() != bar->maximum())
            return 1;
        std::printf("scrolled=%ld\n", peakKb());
    }
    if (what == QLatin1String("find") || closing) {
        GridFinder finder(*w->DataSource());
        if (finder.find({QStringLiteral("Żółw"), -1, true}, 0).outcome != FindResult::NotFound)
            return 1;
        std::printf("found=%ld\n", peakKb());
    }
    if (closing) {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        std::printf("list_closed=%ld\n", ownKb() - start);
        db.close();
        std::printf("db_closed=%ld\n", ownKb() - start);
    }
    return 0;
}

// Runs the child and reads its figures into the counters (in MB).
void memoryOf(benchmark::State &state, const char *what, const QStringList &figures)
{
    const QString path = fixture().path;
    std::map<QString, double> mb;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELIKOR_BENCH_MEMORY"), QString::fromLatin1(what));
        env.insert(QStringLiteral("PELIKOR_BENCH_MEMORY_FILE"), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                mb[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toDouble() / 1024.0;
        }
    }
    for (const QString &f : figures) {
        if (!mb.count(f)) {
            state.SkipWithError("the measuring process gave no figure");
            return;
        }
        state.counters[(f.endsWith(QLatin1String("closed")) ? "" : "peak_") + f.toStdString() + "_MB"] = mb[f];
    }
}

void BM_Memory_Window(benchmark::State &state)
{
    memoryOf(state, "window", {QStringLiteral("opened"), QStringLiteral("scrolled")});
}

void BM_Memory_Find(benchmark::State &state)
{
    memoryOf(state, "find", {QStringLiteral("opened"), QStringLiteral("found")});
}

void BM_Memory_Closed(benchmark::State &state)
{
    memoryOf(state, "closed", {QStringLiteral("list_closed"), QStringLiteral("db_closed")});
}

} // namespace

BENCHMARK(BM_OpenFirstPage_Grid)->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenFirstPage_Raw)->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("whole register of 1,000,000: grid opened (count, first page, 50 rows × 18 cells)",
             (bench::realTime("BM_OpenFirstPage_Grid") < 300)
                 .floor("raw SQL, in turns", bench::counter("BM_OpenFirstPage_Grid", "raw_ms", "ms"), 1.5));
BENCHMARK(BM_DeepPage_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepPage_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sum_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sum_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("whole register: sum row (count and two money sums)",
             (bench::realTime("BM_Sum_Grid") < 200)
                 .floor("raw SQL, in turns", bench::counter("BM_Sum_Grid", "raw_ms", "ms"), 1.5));
BENCHMARK(BM_FindAll_Grid_Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindAll_Grid_Normal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindAll_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("whole register: find a text no row holds, fast mode",
             (bench::realTime("BM_FindAll_Grid_Fast") < 600)
                 .floor("raw SQL in the table's order, in turns",
                        bench::counter("BM_FindAll_Grid_Fast", "raw_ms", "ms"), 1.5));
BENCHMARK(BM_FindNearEnd_Grid_Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Copy100k_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("whole register: copy 100,000 marked rows",
             (bench::realTime("BM_Copy100k_Grid") < 2000)
                 .floor("raw SQL, in turns", bench::counter("BM_Copy100k_Grid", "raw_ms", "ms"), 4));
BENCHMARK(BM_Month_Open_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("one month (8,300 of the million): grid opened",
             (bench::realTime("BM_Month_Open_Grid") < 300)
                 .floor("raw SQL, in turns", bench::counter("BM_Month_Open_Grid", "raw_ms", "ms"), 3));
BENCHMARK(BM_Month_Sum_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("one month: sum row",
             (bench::realTime("BM_Month_Sum_Grid") < 500)
                 .floor("raw SQL, in turns", bench::counter("BM_Month_Sum_Grid", "raw_ms", "ms"), 2));
BENCHMARK(BM_Month_FindAll_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("one month: find a text no row holds",
             (bench::realTime("BM_Month_FindAll_Grid") < 1000)
                 .floor("raw SQL of the searched columns in the list order, in turns",
                        bench::counter("BM_Month_FindAll_Grid", "raw_ms", "ms"), 3));
BENCHMARK(BM_LastPage_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollThrough_Grid)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("whole register: grid scrolled to the end in 200 steps, memory gained (flat)",
             (bench::counter("BM_ScrollThrough_Grid", "rss_growth_MB", "MB") < 2).withoutFloor("memory: no plainer way holds the same rows"));
BENCHMARK(BM_Window_OpenPaint)->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("list window over 1,000,000 opened, laid out and painted",
             (bench::realTime("BM_Window_OpenPaint") < 300)
                 .floor("raw SQL of the grid's count and first page, in turns",
                        bench::counter("BM_Window_OpenPaint", "raw_ms", "ms"), 2));
BENCHMARK(BM_Window_SumRow)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("list window: sum row switched on",
             (bench::realTime("BM_Window_SumRow") < 200)
                 .floor("raw SQL of the sums, in turns", bench::counter("BM_Window_SumRow", "raw_ms", "ms"), 2));
BENCHMARK(BM_Window_ScrollToEnd)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("list window scrolled to the end, memory gained in the second half (flat)",
             (bench::counter("BM_Window_ScrollToEnd", "rss_growth_2nd_half_MB", "MB") < 1).withoutFloor("memory: no plainer way holds the same rows"));
BENCHMARK(BM_Memory_Window)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("list window over 1,000,000 opened: peak memory of the process",
             (bench::counter("BM_Memory_Window", "peak_opened_MB", "MB") < 100).withoutFloor("memory: no plainer way holds the same rows"));
PELIKOR_GOAL("list window over 1,000,000 scrolled to the end: peak memory of the process",
             (bench::counter("BM_Memory_Window", "peak_scrolled_MB", "MB") < 100).withoutFloor("memory: no plainer way holds the same rows"));
BENCHMARK(BM_Memory_Find)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("list window over 1,000,000, a text no row holds found: peak memory of the process",
             (bench::counter("BM_Memory_Find", "peak_found_MB", "MB") < 100).withoutFloor("memory: no plainer way holds the same rows"));
// The pages the list read go back to the system as their memory falls
// free: while the database is open its connection's cache keeps up to
// 32 MB of pages (36 MB of page memory with their headers); once it is
// closed, the page memory keeps two free regions of 2 MB of each page size
// and the C library's heap what it keeps. Before pages were given back,
// every page the list had read stayed: the 49 MB of page memory the window
// held after its find, where 8 MB stay now.
BENCHMARK(BM_Memory_Closed)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("list window over 1,000,000 scrolled to the end, a find, closed: memory kept, database open",
             (bench::counter("BM_Memory_Closed", "list_closed_MB", "MB") < 64).withoutFloor("memory: no plainer way holds the same rows"));
PELIKOR_GOAL("the same, then the database closed: memory kept",
             (bench::counter("BM_Memory_Closed", "db_closed_MB", "MB") < 24).withoutFloor("memory: no plainer way holds the same rows"));

int main(int argc, char **argv)
{
    // The list window is drawn off screen, its settings kept in a scratch
    // store.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    platform::settings::SettingsStore::setInstancePath(settings.filePath(QStringLiteral("rejestr.db")));
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("PELIKOR_BENCH_MEMORY"))
        return memoryChild(qEnvironmentVariable("PELIKOR_BENCH_MEMORY"), qEnvironmentVariable("PELIKOR_BENCH_MEMORY_FILE"));
    return bench::runBenchmarks(argc, argv, [] {
        // Warm the file into the system's cache first, so that the first
        // benchmark does not pay for the disk alone.
        fixture();
        {
            sqlite3 *db = openRaw(fixture().path);
            runRaw(db, QStringLiteral("SELECT count(*), sum(length(Dotyczy)) FROM kadok"), {});
            sqlite3_close(db);
        }
    });
}
