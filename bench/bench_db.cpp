// Cash documents at scale: inserting a million documents in one transaction
// and reading the newest hundred in the list order, each through our
// database layer and through the raw SQLite C API in turns in the same run.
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

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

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

// One writer of the documents: a new wizard database opened and one
// transaction begun; insert() adds documents in their order, commit() ends
// the transaction.
class Writer {
public:
    virtual ~Writer() = default;
    virtual void insert(int from, int to) = 0;
    virtual void commit() = 0;
};

// Through our layer.
class LayerWriter : public Writer {
public:
    explicit LayerWriter(const QString &path)
    {
        QFile::remove(path);
        bazomir::createDatabase(path);
        m_db.open(path);
        m_tx = std::make_unique<platform::db::Transaction>(m_db);
        m_st = m_db.prepare(QString::fromLatin1(kInsertSql));
    }
    void insert(int from, int to) override
    {
        const QString kp = QStringLiteral("KP"), kw = QStringLiteral("KW");
        const QString title = QStringLiteral("Zapłata za fakturę");
        const QString contractor = QStringLiteral("Hurtownia Łódź Sp. z o.o.");
        const QString user = QStringLiteral("AD");
        const QString moment = QStringLiteral("2026-12-14 12:00:00");
        for (int i = from; i < to; ++i) {
            const Doc d = document(i);
            const qint64 open = m_balance;
            m_balance += d.receipt ? d.amount : -d.amount;
            char number[32], date[16];
            const int numberLength = formatNumber(d, number, sizeof number);
            const int dateLength = formatDate(d, date, sizeof date);
            m_st.bindInt(1, kRegister);
            m_st.bindText(2, QString::fromLatin1(number, numberLength));
            m_st.bindText(3, QString::fromLatin1(date, dateLength));
            m_st.bindInt(4, d.month);
            m_st.bindInt(5, d.year);
            m_st.bindText(6, d.receipt ? kp : kw);
            m_st.bindInt(7, d.receipt ? 1 : 2);
            m_st.bindText(8, title);
            m_st.bindText(9, contractor);
            m_st.bindMoney(10, platform::Money::fromRaw(open));
            const auto amount = platform::Money::fromRaw(d.amount);
            if (d.receipt) {
                m_st.bindMoney(11, amount);
                m_st.bindNull(12);
            } else {
                m_st.bindNull(11);
                m_st.bindMoney(12, amount);
            }
            m_st.bindMoney(13, platform::Money::fromRaw(m_balance));
            m_st.bindText(14, user);
            m_st.bindText(15, moment);
            m_st.exec();
            m_st.reset();
        }
    }
    void commit() override
    {
        m_st = {};
        m_tx->commit();
    }

private:
    platform::db::Database m_db;
    std::unique_ptr<platform::db::Transaction> m_tx;
    platform::db::Statement m_st;
    qint64 m_balance = 0;
};

// Through the raw C API (optionally without the indexes for the sums and
// the next number).
class RawWriter : public Writer {
public:
    RawWriter(const QString &path, bool withoutSumAndNumberIndexes)
    {
        QFile::remove(path);
        bazomir::createDatabase(path);
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), m_db);
        platform::db::registerFunctions(m_db);
        if (withoutSumAndNumberIndexes)
            check(sqlite3_exec(m_db, kDropSumAndNumberIndexes, nullptr, nullptr, nullptr), m_db);
        check(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), m_db);
        check(sqlite3_prepare_v2(m_db, kInsertSql, -1, &m_st, nullptr), m_db);
    }
    ~RawWriter() override
    {
        sqlite3_finalize(m_st);
        sqlite3_close(m_db);
    }
    void insert(int from, int to) override
    {
        const char *title = "Zapłata za fakturę";
        const char *contractor = "Hurtownia Łódź Sp. z o.o.";
        for (int i = from; i < to; ++i) {
            const Doc d = document(i);
            const qint64 open = m_balance;
            m_balance += d.receipt ? d.amount : -d.amount;
            char number[32], date[16];
            formatNumber(d, number, sizeof number);
            formatDate(d, date, sizeof date);
            sqlite3_bind_int64(m_st, 1, kRegister);
            sqlite3_bind_text(m_st, 2, number, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(m_st, 3, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(m_st, 4, d.month);
            sqlite3_bind_int(m_st, 5, d.year);
            sqlite3_bind_text(m_st, 6, d.receipt ? "KP" : "KW", 2, SQLITE_STATIC);
            sqlite3_bind_int(m_st, 7, d.receipt ? 1 : 2);
            sqlite3_bind_text(m_st, 8, title, -1, SQLITE_STATIC);
            sqlite3_bind_text(m_st, 9, contractor, -1, SQLITE_STATIC);
            sqlite3_bind_int64(m_st, 10, open);
            if (d.receipt) {
                sqlite3_bind_int64(m_st, 11, d.amount);
                sqlite3_bind_null(m_st, 12);
            } else {
                sqlite3_bind_null(m_st, 11);
                sqlite3_bind_int64(m_st, 12, d.amount);
            }
            sqlite3_bind_int64(m_st, 13, m_balance);
            sqlite3_bind_text(m_st, 14, "AD", 2, SQLITE_STATIC);
            sqlite3_bind_text(m_st, 15, "2026-12-14 12:00:00", -1, SQLITE_STATIC);
            check(sqlite3_step(m_st), m_db);
            sqlite3_reset(m_st);
        }
    }
    void commit() override
    {
        sqlite3_finalize(m_st);
        m_st = nullptr;
        check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), m_db);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_st = nullptr;
    qint64 m_balance = 0;
};

// Inserts every document through the raw C API into a new wizard database.
void insertRaw(const QString &path)
{
    RawWriter w(path, false);
    w.insert(0, kDocuments);
    w.commit();
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The million documents inserted in one transaction each by three writers
// in turns: our layer, the raw C API, the raw C API without the indexes for
// the sums and the next number. Each round inserts the next 50,000
// documents through each writer, the order of the three turning from round
// to round, and a last round commits the three; so a load swinging meanwhile
// meets all three alike. Each round gives the ratios of its slices (the
// layer's wall time to the raw one's, the raw processor time with the
// indexes to the one without); the counters give the whole of each side and
// the middle ratio of the rounds.
void BM_InsertInTurns(benchmark::State &state)
{
    constexpr int kSlice = 50000;
    const QString bare = files().dir.filePath(QStringLiteral("bez_indeksow.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Writer> writers[3] = {std::make_unique<LayerWriter>(files().layer()),
                                              std::make_unique<RawWriter>(files().raw(), false),
                                              std::make_unique<RawWriter>(bare, true)};
        state.ResumeTiming();
        double wall[3] = {}, cpu[3] = {};
        std::vector<double> layerRatios, indexRatios;
        for (int round = 0, from = 0; from <= kDocuments; ++round, from += kSlice) {
            double roundWall[3] = {}, roundCpu[3] = {};
            for (int k = 0; k < 3; ++k) {
                const int w = (round + k) % 3;
                QElapsedTimer t;
                t.start();
                const double c = threadCpuMs();
                if (from < kDocuments)
                    writers[w]->insert(from, std::min(from + kSlice, kDocuments));
                else
                    writers[w]->commit();
                roundCpu[w] = threadCpuMs() - c;
                roundWall[w] = double(t.nsecsElapsed()) / 1e6;
            }
            for (int w = 0; w < 3; ++w) {
                wall[w] += roundWall[w];
                cpu[w] += roundCpu[w];
            }
            layerRatios.push_back(roundWall[1] > 0 ? roundWall[0] / roundWall[1] : 0.0);
            indexRatios.push_back(roundCpu[2] > 0 ? roundCpu[1] / roundCpu[2] : 0.0);
        }
        state.PauseTiming();
        for (auto &w : writers)
            w.reset();
        state.ResumeTiming();
        state.counters["layer_ms"] = wall[0];
        state.counters["raw_ms"] = wall[1];
        state.counters["layer_ratio"] = bench::Reference::median(layerRatios);
        state.counters["indexed_cpu_ms"] = cpu[1];
        state.counters["bare_cpu_ms"] = cpu[2];
        state.counters["index_ratio"] = bench::Reference::median(indexRatios);
        state.counters["file_MB"] = double(QFileInfo(files().raw()).size()) / (1024.0 * 1024.0);
        state.counters["bare_file_MB"] = double(QFileInfo(bare).size()) / (1024.0 * 1024.0);
    }
    QFile::remove(bare);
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
    insertRaw(path);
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

BENCHMARK(BM_InsertInTurns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NewestInTurns)->Iterations(2000)->Unit(benchmark::kMillisecond)->UseManualTime();
PELIKOR_GOAL("insert 1,000,000 documents in one transaction through our layer",
             bench::shown(bench::counter("BM_InsertInTurns", "layer_ms", "ms"))
                 .floor("raw C API, in turns (middle ratio of 21 rounds)",
                        bench::counter("BM_InsertInTurns", "raw_ms", "ms"), 1.2,
                        bench::counter("BM_InsertInTurns", "layer_ratio", "×")));
PELIKOR_GOAL("the same through the raw C API, with the sums' and next number's indexes (CPU)",
             bench::shown(bench::counter("BM_InsertInTurns", "indexed_cpu_ms", "ms"))
                 .floor("without those indexes, in turns (middle ratio of 21 rounds)",
                        bench::counter("BM_InsertInTurns", "bare_cpu_ms", "ms"), 1.5,
                        bench::counter("BM_InsertInTurns", "index_ratio", "×")));
PELIKOR_GOAL("newest 100 documents in the list order",
             (bench::counter("BM_NewestInTurns", "layer_ms", "ms") < 10)
                 .floor("raw C API, in turns", bench::counter("BM_NewestInTurns", "raw_ms", "ms"), 1.3,
                        bench::counter("BM_NewestInTurns", "ratio", "×")));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
