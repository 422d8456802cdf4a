#include "forms_common/grid/gridfind.h"
#include "forms_common/query/cellformat.h"
#include "forms_common/grid/gridmodel.h"

#include "platform/db/functions.h"
#include "platform/db/threadtraces.h"

#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace forms::grid {

using platform::db::DbError;
using platform::db::Params;

GridFinder::GridFinder(GridModel &model) : m_model(&model) {}

namespace {

struct Searched {
    int field;
    ColumnFormat format;
};

FindResult result(FindResult::Outcome outcome, int row)
{
    FindResult r;
    r.outcome = outcome;
    r.row = row;
    return r;
}

bool looksIso(const CellValue &v)
{
    return v.type == CellValue::Text && v.bytes >= 10 && v.text[4] == '-' && v.text[7] == '-';
}

// The main table of a row identity "table.rowid"; empty for any other.
QString rowidTable(const QString &rowId)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*(\\w+)\\.(?:rowid|_rowid_|oid)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = plain.match(rowId);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Hits placed in list order per statement (bound values of one IN list).
constexpr int kPlacedPerStatement = 400;

} // namespace

FindResult GridFinder::find(const FindRequest &request, int currentRow)
{
    if (!m_model)
        return result(FindResult::Failed, -1);
    struct Busy {
        bool &b;
        explicit Busy(bool &flag) : b(flag) { b = true; }
        ~Busy() { b = false; }
    } busy(m_busy);
    m_stop = false;
    m_scanned = false;
    m_parallel = false;

    GridModel &model = *m_model;
    const int rowCount = model.rowCount();
    const quint64 generation = model.generation();

    // Where to start.
    int start = std::max(currentRow, 0);
    if (currentRow >= rowCount) {
        start = rowCount;
    } else {
        const RowSelection &sel = model.selection();
        const bool none = model.markedCount() == 0;
        const qint64 lastMarked = sel.isAll() ? model.rowId(rowCount - 1) : sel.last();
        if (none || (currentRow >= 0 && lastMarked >= 0 && model.rowId(currentRow) == lastMarked))
            start = currentRow + 1;
    }
    if (start >= rowCount) {
        if (!(askWrap && askWrap()))
            return result(FindResult::NotFound, rowCount);
        if (!m_model || m_model->generation() != generation)
            return result(FindResult::Stopped, -1);
        start = 0;
        if (rowCount == 0)
            return result(FindResult::NotFound, 0);
    }

    // The columns to look at. Money, number and Yes/No values cannot hold a
    // text with characters outside their plain alphabet: skip them then.
    const platform::db::TextSearch needle(request.text);
    const bool emptyNeedle = request.text.isEmpty();
    const ListQuery &q = model.query();
    std::vector<Searched> searched;
    std::vector<bool> dateSkippable;
    QStringList columns;
    for (int f = 0; f < q.fieldCount(); ++f) {
        if (request.column >= 0 && f != request.column)
            continue;
        const ColumnFormat format = q.fields[std::size_t(f)].format;
        const QString alphabet = plainAlphabet(format);
        const bool impossible = !alphabet.isEmpty() && needle.needsOtherThan(alphabet);
        if (impossible && (format == ColumnFormat::Money || format == ColumnFormat::Number
                           || format == ColumnFormat::YesNo))
            continue;
        searched.push_back({f, format});
        dateSkippable.push_back(impossible);
        columns << q.fields[std::size_t(f)].expr;
    }
    const int nCols = int(searched.size());

    // Whether the searched columns of the current row, from column `first`
    // of the statement on, hold the text (as the grid shows it in plain).
    auto matches = [&](const platform::db::Statement &st, int first, QByteArray &buf) {
        for (int c = 0; c < nCols; ++c) {
            const CellValue v = CellValue::fromColumn(st, first + c);
            if (v.type == CellValue::Null)
                continue;
            if (dateSkippable[std::size_t(c)] && looksIso(v))
                continue;
            const char *text;
            int bytes;
            if (v.type == CellValue::Text && searched[std::size_t(c)].format == ColumnFormat::Text) {
                text = v.text;
                bytes = v.bytes;
            } else {
                buf.clear();
                appendPlainText(searched[std::size_t(c)].format, v, buf);
                text = buf.constData();
                bytes = int(buf.size());
            }
            if (emptyNeedle ? bytes > 0 : needle.foundInUtf8(text, bytes))
                return true;
        }
        return false;
    };

    // A long rest of the list is looked through in the table's own order
    // (scan() below): the list order makes SQLite sort every row with all
    // its columns first. The first rows below the start are read in the
    // list order all the same, where a frequent text is found at once.
    const bool mayScan = nCols > 0 && rowCount - start > scanThreshold
                         && !rowidTable(q.rowId).isEmpty();

    GridModel::Position from = model.positionOf(start);
    if (!from.isValid() && start > 0)
        return result(FindResult::Failed, -1);
    bool inclusive = true;
    int row = start;
    int chunk = request.fast ? 0 : std::max(1, firstChunk);
    if (mayScan && chunk == 0)
        chunk = std::max(1, firstChunk);
    bool scanTried = false;
    QByteArray buffer;
    try {
        for (;;) {
            Params params;
            QString sql = model.keysetSql(columns.join(QLatin1String(", ")),
                                          from.isValid() ? &from : nullptr, inclusive, false, params);
            if (chunk > 0) {
                sql += QLatin1String(" LIMIT ?");
                params << chunk;
            }
            int read = 0;
            bool found = false;
            GridModel::Position last;
            {
                auto st = model.database().prepare(sql);
                st.bindAll(params);
                const int keyCount = model.keyColumnCount();
                while (st.step()) {
                    ++read;
                    found = matches(st, 0, buffer);
                    if (found || (chunk > 0 && read == chunk)) {
                        // Remember where this row stands: the found row, or
                        // the last row of the chunk to go on after.
                        last = {};
                        last.id = st.integer(nCols);
                        for (int k = 1; k < keyCount; ++k)
                            last.keys << st.value(nCols + k);
                    }
                    if (found)
                        break;
                    ++row;
                }
            }   // the statement is finished here
            if (found && row >= rowCount)
                return result(FindResult::NotFound, rowCount);   // a row added since the count
            if (found) {
                model.notePosition(row, last);
                model.markRow(row);
                return result(FindResult::Found, row);
            }
            if (chunk == 0 || read < chunk || row >= rowCount)
                return result(FindResult::NotFound, rowCount);
            if (const auto stopped = pause(row, generation))
                return *stopped;
            from = last;
            inclusive = false;
            if (mayScan && !scanTried) {
                scanTried = true;
                std::optional<FindResult> scanned = scan(request, columns, from, row, generation, matches);
                if (scanned)
                    return *scanned;
                // Too many rows hold the text: on in the list order.
            }
            chunk = request.fast ? 0 : std::min(chunk * 2, std::max(chunk, largestChunk));
        }
    } catch (const DbError &e) {
        FindResult failed = result(FindResult::Failed, -1);
        failed.error = e.message();
        return failed;
    }
}

std::optional<FindResult> GridFinder::pause(int row, quint64 generation)
{
    if (m_stop)
        return result(FindResult::Stopped, row);
    if (pump) {
        pump(row);
        if (!m_model || m_model->generation() != generation)
            return result(FindResult::Stopped, -1);
        if (m_stop)
            return result(FindResult::Stopped, row);
    }
    return std::nullopt;
}

std::optional<FindResult> GridFinder::scan(const FindRequest &request, const QStringList &columns,
                                           const GridModel::Position &after, int row,
                                           quint64 generation, const Matcher &matches)
{
    GridModel &model = *m_model;
    const ListQuery &q = model.query();
    platform::db::Database &db = model.database();
    const QString table = rowidTable(q.rowId);

    // Worth it only when the list is a large part of its table: the scan
    // reads every row of the table, the list's or not.
    const platform::db::RecordSet bounds = db.snapshot(
        // Each bound in a statement of its own: one end of the table each,
        // where min() and max() side by side would read the whole table.
        QStringLiteral("SELECT lo, hi, hi - lo + 1 FROM (SELECT (SELECT min(rowid) FROM %1) AS lo, "
                       "(SELECT max(rowid) FROM %1) AS hi)")
            .arg(table));
    if (bounds.isEmpty() || bounds.value(0).isNull())
        return result(FindResult::NotFound, model.rowCount());   // no row left in the table
    {
        const QVariant span = bounds.value(2);
        if (span.typeId() != QMetaType::LongLong
            || span.toLongLong() > qint64(model.rowCount() - row) * 3)
            return std::nullopt;
    }

    m_scanned = true;
    // Every row of the table in rowid order, with whether it belongs to the
    // list (the list's conditions as a column, so that no index of theirs
    // takes the read out of the table's order).
    QStringList names = columns;
    for (const Condition &c : q.conditions)
        names << c.sql;
    const QString where = q.whereSql();
    const QString sqlBase = QLatin1String("SELECT ") + q.rowId + QLatin1String(", ")
                            + (where.isEmpty() ? QStringLiteral("1")
                                               : QLatin1String("CASE WHEN ") + where
                                                     + QLatin1String(" THEN 1 ELSE 0 END"))
                            + QLatin1String(", ") + columns.join(QLatin1String(", "))
                            + QLatin1String(" FROM ") + q.fromSqlFor(names);
    std::vector<qint64> hits;
    switch (scanSplit(sqlBase, q.whereParams(), bounds.value(0).toLongLong(),
                      bounds.value(1).toLongLong(), row, generation, request.fast, matches, hits)) {
    case Split::Done:
        break;
    case Split::Stopped:
        return result(FindResult::Stopped, row);
    case Split::Gone:
        return result(FindResult::Stopped, -1);
    case Split::TooMany:
        return std::nullopt;
    case Split::NotUsed: {
        // The list's own connection looks alone, in short reads.
        hits.clear();
        QByteArray buffer;
        std::optional<qint64> lastId;
        int chunk = request.fast ? 0 : std::max(1, firstChunk) * 4;
        for (;;) {
            Params params = q.whereParams();
            QString sql = sqlBase;
            if (lastId) {
                sql += QLatin1String(" WHERE ") + q.rowId + QLatin1String(" > ?");
                params << *lastId;
            }
            sql += QLatin1String(" ORDER BY ") + q.rowId;
            if (chunk > 0) {
                sql += QLatin1String(" LIMIT ?");
                params << chunk;
            }
            int read = 0;
            {
                auto st = db.prepare(sql);
                st.bindAll(params);
                while (st.step()) {
                    ++read;
                    lastId = st.integer(0);
                    if (st.integer(1) == 0 || !matches(st, 2, buffer))
                        continue;
                    hits.push_back(*lastId);
                    if (int(hits.size()) > largestHitSet)
                        return std::nullopt;
                }
            }   // the statement is finished here
            if (chunk == 0 || read < chunk)
                break;
            if (const auto stopped = pause(row, generation))
                return stopped;
            chunk = std::min(chunk * 2, std::max(chunk, largestChunk * 4));
        }
        break;
    }
    }

    // The first hit after the rows read in the list order: the first of
    // each group of hits, then the first of those.
    auto firstOf = [&](const std::vector<qint64> &ids, std::size_t begin, std::size_t end) -> qint64 {
        QStringList marks;
        Params values;
        for (std::size_t i = begin; i < end; ++i) {
            marks << QStringLiteral("?");
            values << ids[i];
        }
        Params params;
        QString sql = model.keysetSql(QString(), &after, false, false, params,
                                      q.rowId + QLatin1String(" IN (") + marks.join(u',') + u')',
                                      true);
        params += values;
        sql += QLatin1String(" LIMIT 1");
        const QVariant id = db.scalar(sql, params);
        return id.isNull() ? -1 : id.toLongLong();
    };
    if (hits.empty())
        return result(FindResult::NotFound, model.rowCount());
    std::vector<qint64> firsts = std::move(hits);
    do {
        std::vector<qint64> next;
        for (std::size_t i = 0; i < firsts.size(); i += kPlacedPerStatement) {
            const qint64 id = firstOf(firsts, i, std::min(firsts.size(), i + kPlacedPerStatement));
            if (id >= 0)
                next.push_back(id);
        }
        firsts = std::move(next);
    } while (firsts.size() > 1);
    if (firsts.empty())
        return result(FindResult::NotFound, model.rowCount());
    const int found = model.rowOf(firsts.front());
    if (found < 0)
        return result(FindResult::NotFound, model.rowCount());   // gone, or added since the count
    model.markRow(found);
    return result(FindResult::Found, found);
}

int GridFinder::defaultReadConnections()
{
    const int cores = QThread::idealThreadCount();
    return cores <= 2 ? 0 : std::min(cores - 2, 6);
}

GridFinder::Split GridFinder::scanSplit(const QString &sqlBase, const Params &params, qint64 first,
                                        qint64 last, int row, quint64 generation, bool fast,
                                        const Matcher &matches, std::vector<qint64> &hits)
{
    GridModel &model = *m_model;
    platform::db::Database &db = model.database();
    const int wanted = readConnections;
    // Not while the list's connection is inside a transaction (the readers
    // would not see its rows), nor for a database in memory.
    if (wanted <= 0 || first > last || !db.isOpen() || db.inTransaction() || !db.autocommit()
        || db.path().isEmpty() || db.path().startsWith(u':'))
        return Split::NotUsed;

    const QString sql = sqlBase + QLatin1String(" WHERE ") + model.query().rowId
                        + QLatin1String(" BETWEEN ? AND ?");
    // The model's connections, opened at its first look and kept.
    std::shared_ptr<FindReaders> &kept = model.findReaders();
    if (!kept)
        kept = std::make_shared<FindReaders>();
    if (kept->busy || kept->refusedOpenId == db.openId() || kept->refusedSql == sql)
        return Split::NotUsed;   // (busy: a search started from events of another)
    if (kept->openId != db.openId() || int(kept->connections.size()) != wanted) {
        kept->connections.clear();
        kept->openId = 0;
        std::vector<platform::db::Database *> opening;
        for (int i = 0; i < wanted; ++i) {
            kept->connections.push_back(std::make_unique<platform::db::Database>());
            opening.push_back(kept->connections.back().get());
        }
        try {
            db.openReaders(opening);
        } catch (const DbError &) {
            // The list's own connection looks, as it would with none.
            kept->connections.clear();
            kept->refusedOpenId = db.openId();
            return Split::NotUsed;
        }
        kept->openId = db.openId();
    }
    // Held while the threads read: the window may close while events run.
    const std::shared_ptr<FindReaders> readers = kept;
    struct InUse {
        bool &busy;
        explicit InUse(bool &flag) : busy(flag) { busy = true; }
        ~InUse() { busy = false; }
    } inUse(readers->busy);
    m_parallel = true;

    // The rowid ranges, taken in turn by the threads.
    const quint64 span = quint64(last) - quint64(first) + 1;
    const int ranges = int(std::clamp<quint64>(span, 1, quint64(wanted) * quint64(std::max(1, rangesPerConnection))));
    // The first and the last range are open: rows added since the bounds
    // were read are looked at too, as the list's own read would.
    auto rangeStart = [&](int i) {
        if (i == 0)
            return std::numeric_limits<qint64>::min();
        return qint64(quint64(first) + span / quint64(ranges) * quint64(i)
                      + std::min<quint64>(quint64(i), span % quint64(ranges)));
    };
    auto rangeEnd = [&](int i) {
        return i + 1 == ranges ? std::numeric_limits<qint64>::max() : rangeStart(i + 1) - 1;
    };
    struct Shared {
        std::atomic<bool> stop{false};
        std::atomic<bool> tooMany{false};
        std::atomic<bool> failed{false};
        std::atomic<int> next{0};
        std::atomic<int> hitCount{0};
        std::mutex mutex;
        std::condition_variable done;
        int finished = 0;
        std::vector<std::vector<qint64>> hits;   // per range
    } shared;
    shared.hits.resize(std::size_t(ranges));
    const int hitLimit = largestHitSet;

    auto work = [&](platform::db::Database *reader) {
        QByteArray buffer;
        try {
            auto st = reader->prepare(sql);
            for (;;) {
                const int range = shared.next++;
                if (range >= ranges || shared.stop)
                    break;
                Params bound = params;
                bound << rangeStart(range) << rangeEnd(range);
                st.reset();
                st.bindAll(bound);
                std::vector<qint64> &mine = shared.hits[std::size_t(range)];
                int read = 0;
                while (st.step()) {
                    if ((++read & 1023) == 0 && shared.stop)
                        break;
                    if (st.integer(1) == 0 || !matches(st, 2, buffer))
                        continue;
                    mine.push_back(st.integer(0));
                    if (shared.hitCount.fetch_add(1) + 1 > hitLimit) {
                        shared.tooMany = true;
                        shared.stop = true;
                        break;
                    }
                }
                st.reset();   // no read lock kept between ranges
            }
        } catch (...) {
            shared.failed = true;
            shared.stop = true;
        }
        // The rows this thread read leave nothing on its stack, which the
        // C library keeps for a later thread.
        platform::db::burnThreadTraces();
        const std::lock_guard lock(shared.mutex);
        ++shared.finished;
        shared.done.notify_all();
    };
    const int threadCount = std::min(wanted, ranges);
    std::vector<std::thread> threads;
    struct Joiner {
        std::vector<std::thread> &threads;
        std::atomic<bool> &stop;
        ~Joiner()
        {
            stop = true;
            for (std::thread &t : threads)
                if (t.joinable())
                    t.join();
        }
    } joiner{threads, shared.stop};
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back(work, readers->connections[std::size_t(i)].get());

    // Events run while the threads read (normal mode), at once and then
    // every 50 ms: a stop request or a closed list stops the threads at
    // their next thousand rows. The first round runs even when the threads
    // are done already, so a stop asked for while they read is never lost
    // to how fast they were.
    Split outcome = Split::Done;
    const bool pumping = pump && !fast;
    {
        std::unique_lock lock(shared.mutex);
        bool waited = false;
        while ((pumping && !waited) || shared.finished < threadCount) {
            if (!pumping || outcome != Split::Done) {
                shared.done.wait(lock);
                continue;
            }
            if (waited && shared.done.wait_for(lock, std::chrono::milliseconds(50), [&] {
                    return shared.finished == threadCount;
                }))
                break;
            waited = true;
            lock.unlock();
            if (!m_stop)
                pump(row);
            if (!m_model || m_model->generation() != generation)
                outcome = Split::Gone;
            else if (m_stop)
                outcome = Split::Stopped;
            if (outcome != Split::Done)
                shared.stop = true;
            lock.lock();
        }
    }
    for (std::thread &t : threads)
        t.join();
    threads.clear();
    if (outcome != Split::Done)
        return outcome;
    if (shared.failed) {
        // A statement the readers cannot run (a table of the list's own
        // connection, a changed password): closed, and the list's own
        // connection looks this time and for this statement from now on.
        readers->connections.clear();
        readers->openId = 0;
        readers->refusedSql = sql;
        m_parallel = false;
        return Split::NotUsed;
    }
    if (shared.tooMany)
        return Split::TooMany;
    if (m_stop)
        return Split::Stopped;
    for (const std::vector<qint64> &part : shared.hits)
        hits.insert(hits.end(), part.begin(), part.end());
    return Split::Done;
}

} // namespace forms::grid
