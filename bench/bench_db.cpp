// Cash documents at scale: inserting a million documents in one transaction
// and reading the newest hundred in the list order, each through our
// database layer and through the raw SQLite C API in the same run.
//
//   bench_db [--benchmark_filter=...]
//
// Both sides work on a database made by the wizard (the real kadok table with
// its collation, checks and indexes).

#include "bazomir/wizard.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/values/money.h"

#include "benchmain.h"
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kDocuments = 1000000;
constexpr int kYears = 10;           // 2017..2026, about 8,300 documents a month
constexpr qint64 kRegister = 1;

const char *kInsertSql =
    "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, "
    "Nazkon, SaldoPocz, Ma, Wn, SaldoKonc, Indoso, Datazap, wskzam) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)";

const char *kNewestSql =
    "SELECT Indrka, Numer, Data, Inddok, Dotyczy, Nazkon, SaldoPocz, Ma, Wn, SaldoKonc "
    "FROM kadok WHERE Indrka = ? "
    "ORDER BY Indrka, rok DESC, miesiac DESC, Val(Numer) DESC LIMIT 100";

// The i-th document: its period, number within the month and amounts.
struct Doc {
    int year, month, day, counter;
    bool receipt;
    qint64 amount;      // ten-thousandths
};

Doc document(int i)
{
    const int perMonth = kDocuments / (kYears * 12) + 1;
    const int monthIndex = i / perMonth;
    Doc d;
    d.year = 2017 + monthIndex / 12;
    d.month = monthIndex % 12 + 1;
    d.counter = i % perMonth + 1;
    d.day = d.counter % 28 + 1;
    d.receipt = (i % 3) != 0;
    d.amount = qint64(i % 9973 + 1) * 100;   // whole grosze
    return d;
}

// Number and date texts, formatted the same cheap way on both sides so the
// comparison measures the database access, not the text formatting.
int formatNumber(const Doc &d, char *out, std::size_t size)
{
    return std::snprintf(out, size, "%d/%02d/%d", d.counter, d.month, d.year);
}

int formatDate(const Doc &d, char *out, std::size_t size)
{
    return std::snprintf(out, size, "%d-%02d-%02d", d.year, d.month, d.day);
}

struct Files {
    QTemporaryDir dir;
    QString layer() const { return dir.filePath(QStringLiteral("warstwa.mdb")); }
    QString raw() const { return dir.filePath(QStringLiteral("surowe.mdb")); }
    Files()
    {
        bazomir::createDatabase(layer());
        bazomir::createDatabase(raw());
    }
};

Files &files()
{
    static Files f;
    return f;
}

void BM_InsertLayer(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(files().layer());
        bazomir::createDatabase(files().layer());
        platform::db::Database db;
        db.open(files().layer());
        state.ResumeTiming();

        platform::db::Transaction tx(db);
        auto st = db.prepare(QString::fromLatin1(kInsertSql));
        qint64 balance = 0;
        const QString kp = QStringLiteral("KP"), kw = QStringLiteral("KW");
        const QString title = QStringLiteral("Zapłata za fakturę");
        const QString contractor = QStringLiteral("Hurtownia Łódź Sp. z o.o.");
        const QString user = QStringLiteral("AD");
        const QString moment = QStringLiteral("2026-12-14 12:00:00");
        for (int i = 0; i < kDocuments; ++i) {
            const Doc d = document(i);
            const qint64 open = balance;
            balance += d.receipt ? d.amount : -d.amount;
            char number[32], date[16];
            const int numberLength = formatNumber(d, number, sizeof number);
            const int dateLength = formatDate(d, date, sizeof date);
            st.bindInt(1, kRegister);
            st.bindText(2, QString::fromLatin1(number, numberLength));
            st.bindText(3, QString::fromLatin1(date, dateLength));
            st.bindInt(4, d.month);
            st.bindInt(5, d.year);
            st.bindText(6, d.receipt ? kp : kw);
            st.bindInt(7, d.receipt ? 1 : 2);
            st.bindText(8, title);
            st.bindText(9, contractor);
            st.bindMoney(10, platform::Money::fromRaw(open));
            const auto amount = platform::Money::fromRaw(d.amount);
            if (d.receipt) {
                st.bindMoney(11, amount);
                st.bindNull(12);
            } else {
                st.bindNull(11);
                st.bindMoney(12, amount);
            }
            st.bindMoney(13, platform::Money::fromRaw(balance));
            st.bindText(14, user);
            st.bindText(15, moment);
            st.exec();
            st.reset();
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// The indexes kadok has for the register's sums and the next number; the
// cost benchmark inserts without them for comparison.
const char *const kDropSumAndNumberIndexes =
    "DROP INDEX ix_kadok_Indrka_Wn_Ma; DROP INDEX ix_kadok_Indrka_rok_miesiac_ValNumer_Numer";

// Inserts every document through the raw C API into a new wizard database
// (optionally without the indexes for the sums and the next number).
void insertRaw(const QString &path, benchmark::State *state, bool withoutSumAndNumberIndexes = false)
{
    QFile::remove(path);
    bazomir::createDatabase(path);
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    platform::db::registerFunctions(db);
    if (withoutSumAndNumberIndexes)
        check(sqlite3_exec(db, kDropSumAndNumberIndexes, nullptr, nullptr, nullptr), db);
    if (state)
        state->ResumeTiming();

    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, kInsertSql, -1, &st, nullptr), db);
    qint64 balance = 0;
    const char *title = "Zapłata za fakturę";
    const char *contractor = "Hurtownia Łódź Sp. z o.o.";
    for (int i = 0; i < kDocuments; ++i) {
        const Doc d = document(i);
        const qint64 open = balance;
        balance += d.receipt ? d.amount : -d.amount;
        char number[32], date[16];
        formatNumber(d, number, sizeof number);
        formatDate(d, date, sizeof date);
        sqlite3_bind_int64(st, 1, kRegister);
        sqlite3_bind_text(st, 2, number, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, d.month);
        sqlite3_bind_int(st, 5, d.year);
        sqlite3_bind_text(st, 6, d.receipt ? "KP" : "KW", 2, SQLITE_STATIC);
        sqlite3_bind_int(st, 7, d.receipt ? 1 : 2);
        sqlite3_bind_text(st, 8, title, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 9, contractor, -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 10, open);
        if (d.receipt) {
            sqlite3_bind_int64(st, 11, d.amount);
            sqlite3_bind_null(st, 12);
        } else {
            sqlite3_bind_null(st, 11);
            sqlite3_bind_int64(st, 12, d.amount);
        }
        sqlite3_bind_int64(st, 13, balance);
        sqlite3_bind_text(st, 14, "AD", 2, SQLITE_STATIC);
        sqlite3_bind_text(st, 15, "2026-12-14 12:00:00", -1, SQLITE_STATIC);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    if (state)
        state->PauseTiming();
    sqlite3_close(db);
    if (state)
        state->ResumeTiming();
}

// Arg 0: the wizard's structure; arg 1: the same without the indexes for
// the sums and the next number (their cost: time and file size).
void BM_InsertRaw(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        insertRaw(files().raw(), &state, state.range(0) == 1);
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
    state.counters["file_MB"] = double(QFileInfo(files().raw()).size()) / (1024.0 * 1024.0);
    if (state.range(0) == 1)
        QFile::remove(files().raw());   // the reads need the full structure
}

// The reads need filled files; run on their own, they fill them first.
void ensureFilled(const QString &path)
{
    if (QFileInfo::exists(path)) {
        platform::db::Database db;
        db.open(path);
        if (db.scalar(QStringLiteral("SELECT count(*) FROM kadok")).toLongLong() == kDocuments)
            return;
    }
    insertRaw(path, nullptr);
}

// The newest 100 through our layer; the number of rows.
int newestLayer(platform::db::Database &db)
{
    auto rows = db.snapshot(QString::fromLatin1(kNewestSql), {kRegister});
    benchmark::DoNotOptimize(rows);
    return rows.recordCount();
}

// The same through the raw C API, every column read as the layer does,
// converted to Qt values.
int newestRaw(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, kNewestSql, -1, &st, nullptr), db);
    sqlite3_bind_int64(st, 1, kRegister);
    int rows = 0;
    QVariantList values;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: values.append(qlonglong(sqlite3_column_int64(st, c))); break;
            case SQLITE_TEXT:
                values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                sqlite3_column_bytes(st, c)));
                break;
            case SQLITE_NULL: values.append(QVariant()); break;
            default: values.append(sqlite3_column_double(st, c)); break;
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(values);
    return rows;
}

sqlite3 *openRawFilled()
{
    ensureFilled(files().raw());
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(files().raw()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    platform::db::registerFunctions(db);
    return db;
}

// The newest 100 through our layer and through the raw C API by turns within each iteration (which goes first alternates), so
// that the load of a shared machine falls on both alike: the iteration time
// is the layer's; the counters give each side's mean and their ratio.
void BM_NewestInTurns(benchmark::State &state)
{
    ensureFilled(files().layer());
    platform::db::Database layer;
    layer.open(files().layer());
    sqlite3 *raw = openRawFilled();
    double layerMs = 0, rawMs = 0;
    bool layerFirst = true;
    for (auto _ : state) {
        QElapsedTimer t;
        double l = 0, r = 0;
        for (int side = 0; side < 2; ++side) {
            t.start();
            const bool isLayer = (side == 0) == layerFirst;
            const int rows = isLayer ? newestLayer(layer) : newestRaw(raw);
            (isLayer ? l : r) = double(t.nsecsElapsed()) / 1e6;
            if (rows != 100)
                state.SkipWithError("expected 100 rows");
        }
        layerFirst = !layerFirst;
        state.SetIterationTime(l / 1000);
        layerMs += l;
        rawMs += r;
    }
    sqlite3_close(raw);
    const double n = double(state.iterations());
    state.counters["layer_ms"] = layerMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = rawMs > 0 ? layerMs / rawMs : 0.0;
}

} // namespace

BENCHMARK(BM_InsertLayer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertRaw)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NewestInTurns)->Iterations(2000)->Unit(benchmark::kMillisecond)->UseManualTime();
PELIKOR_GOAL("insert 1,000,000 documents in one transaction through our layer",
             bench::shown(bench::realTime("BM_InsertLayer"))
                 .floor("raw C API", bench::realTime("BM_InsertRaw/0"), 1.2));
PELIKOR_GOAL("the same through the raw C API, with the sums' and next number's indexes (CPU)",
             bench::shown(bench::cpuTime("BM_InsertRaw/0"))
                 .floor("without those indexes", bench::cpuTime("BM_InsertRaw/1"), 1.5));
PELIKOR_GOAL("newest 100 documents in the list order",
             (bench::counter("BM_NewestInTurns", "layer_ms", "ms") < 10)
                 .floor("raw C API, in turns", bench::counter("BM_NewestInTurns", "raw_ms", "ms"), 1.3,
                        bench::counter("BM_NewestInTurns", "ratio", "×")));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
