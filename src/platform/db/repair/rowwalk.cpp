#include "platform/db/repair/rowwalk.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/reading.h"
#include "platform/db/storedvalue.h"

#include <algorithm>
#include <limits>
#include <set>

namespace platform::db::repair {

using namespace maint;

namespace {

constexpr qint64 lowestRowid = std::numeric_limits<qint64>::min();
constexpr qint64 highestRowid = std::numeric_limits<qint64>::max();

// What each row a table shows (taken, or listed by an index) adds to its
// budget of single reads past damage.
constexpr qint64 readsPerRow = 2;

// Reads the rows of one table with rowids in rowid order, each through a
// search from the table's root (not the link from page to page that a scan
// follows, which a damaged page breaks or sends back over rows already
// read). The walk keeps one invariant: a rowid is given up only when a read
// of it failed or found nothing, or when a search from below and a search
// from above both show that no row lies between. It keeps one position:
// every rowid below it is settled so. The position starts below the
// smallest rowid a table can hold (rowids may be 0 or negative) and moves
// in these steps:
//  - seek: the first row at or past the position. A row at the position is
//    taken at once. A row further on is taken, and the rowids between count
//    as settled, only when a read of its own rowid gives the same row (a
//    damaged page's garbage cell may name any rowid) and a search back from
//    it finds no row at or past the position (a page written in the wrong
//    place, a copy of a later page of the same table, sends the search past
//    rows that the tree still holds; the search back finds them). Past the
//    largest rowid known, only a seek that finds no row ends the table: a
//    row there, a seek that fails or one that gives a row below the
//    position doubts that rowid (a copy of an earlier leaf in the last
//    one's place shows one too low), and the walk goes on as past damage.
//  - past damage, where a seek fails or is doubted:
//    1. every rowid an index lists from the position on is read, until one
//       gives a row: a landing; then, before any landing found so, a seek
//       at the start of each child that an intact interior page of the
//       tree names (one past the key before it, as the file stores the
//       page), until one finds a row read alike by its own rowid: a
//       landing, reached through the parent's keys however damaged the
//       children around it are;
//    2. the rowids from the position are read alone, one by one, up to a
//       page's worth of cells spaced as the rows last taken: a row read is
//       taken and the walk seeks on from past it;
//    3. without a landing yet, searches at doubling distances ahead, at 0
//       and at the powers of two either side of it, then at the largest
//       rowid where known (the tree's end, an index, the AUTOINCREMENT
//       counter), look for one (a row read alike by its own rowid); none:
//       the table ends;
//    4. from the landing a search goes back, row by row, to the position:
//       the walk resumes at the lowest row it reaches. Where it fails on
//       damage before the position, searches look in between for a row of
//       an undamaged page, from below at points spaced as the rows around,
//       and from above at distances doubling down from the lowest row
//       reached; from each row found the search back goes again, and the
//       walk resumes at the lowest row reached.
// Single reads and searches past damage come from the table's own budget
// (so one table's damage leaves every other table its reads), which grows
// with the rows the table shows. The rowids the invariant does not settle
// are only those between such searches, all of which failed, or past the
// budget; they count as damage, so the table's loss is then no exact number
// unless an index lists its rows.
// The rows go to `take` in increasing rowid order; the walk neither copies
// them nor counts what was lost (see countLosses).
class RowWalk {
public:
    using Found = RowsFound;

    RowWalk(Database &source, const QString &table, qint64 budget, ListedRowids &listed,
            std::function<void(const Statement &row, int offset)> take)
        : m_source(source), m_name(quoteName(table)), m_budget(budget), m_listed(listed), m_take(std::move(take))
    {
        m_seek = source.prepare(
            QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(m_name));
        m_one = source.prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(m_name));
        m_back = source.prepare(
            QStringLiteral("SELECT rowid FROM %1 WHERE rowid < ? ORDER BY rowid DESC LIMIT 1").arg(m_name));
        m_columns = m_one.columnCount();
        try {
            m_pageSize = std::max<qint64>(512, source.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        } catch (const DbError &e) {
            readAgain(source, e);
        }
        findEnds(table);
    }

    // Where the children of the tree's interior pages begin
    // (stored::childStarts), sorted: asked for at the first damage.
    void seekInto(std::function<std::vector<qint64>()> starts) { m_startsOf = std::move(starts); }

    Found run()
    {
        for (;;) {
            const Step step = seek();
            if (step == Step::End)
                break;
            if (step == Step::Damage) {
                m_found.damaged = true;
                if (!pastDamage())
                    break;
            }
        }
        return std::move(m_found);
    }

private:
    enum class Step { Taken, Damage, End };

    // The largest rowid: from the tree's end, else from an index, else from
    // the table's AUTOINCREMENT counter; a failed read of either end is
    // damage.
    void findEnds(const QString &table)
    {
        bool endsRead = true;
        auto bound = [&](const char *sql) -> std::optional<qint64> {
            try {
                const QVariant v = m_source.scalar(QString::fromLatin1(sql).arg(m_name));
                if (!v.isNull())
                    return v.toLongLong();
            } catch (const DbError &e) {
                readAgain(m_source, e);
                endsRead = false;
            }
            return std::nullopt;
        };
        m_ceiling = bound("SELECT max(rowid) FROM %1");
        bound("SELECT min(rowid) FROM %1");
        if (endsRead)
            return;
        m_found.damaged = true;
        if (const auto &rowids = listedRowids(); rowids && !rowids->empty() && !m_ceiling)
            m_ceiling = rowids->back();
        if (!m_ceiling) {
            try {
                if (m_source.tableExists(QStringLiteral("sqlite_sequence"))) {
                    const QVariant seq =
                        m_source.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
                    if (!seq.isNull())
                        m_ceiling = seq.toLongLong();
                }
            } catch (const DbError &e) {
                readAgain(m_source, e);
            }
        }
    }

    // The first row at or past the position: taken, or damage there, or
    // the table's end.
    Step seek()
    {
        if (m_done)
            return Step::End;
        if (m_ceiling && m_at > *m_ceiling) {
            // The largest rowid may come from a damaged page (a copy of an
            // earlier leaf in the last one's place): only a search past it
            // that finds no row ends the table. A row past it means the
            // table goes on; a search that fails, or that gives a row below
            // where it started, met damage like any other.
            const Got past = read(m_seek, m_at);
            if (past == Got::None)
                return Step::End;
            m_found.damaged = true;
            m_ceiling.reset();
            if (past == Got::Failed || m_seek.integer(0) < m_at)
                return Step::Damage;
        }
        const Got got = read(m_seek, m_at);
        if (got == Got::None)
            return m_ceiling ? Step::Damage : Step::End;
        if (got == Got::Failed)
            return Step::Damage;
        const qint64 r = m_seek.integer(0);
        if (r < m_at || (m_ceiling && r > *m_ceiling) || (r > m_at && !jumpHolds(r)))
            return Step::Damage;
        take(m_seek);
        return Step::Taken;
    }

    // Whether the row a seek found at `r`, past the position, is the next
    // row the table holds.
    bool jumpHolds(qint64 r)
    {
        if (!sameRow(r))
            return false;
        const Got back = read(m_back, r);
        return back == Got::None || (back == Got::Row && m_back.integer(0) < m_at);
    }

    // The row the seek found is the one a read of its rowid gives: every
    // value of the same type and bytes.
    bool sameRow(qint64 rowid)
    {
        if (read(m_one, rowid) != Got::Row)
            return false;
        for (int i = 0; i < m_columns; ++i)
            if (!sameStoredValue(m_one, i, m_seek, i))
                return false;
        return true;
    }

    // Past the damage met at the position: true when the walk goes on
    // (from a row taken, or from the position moved to a row that the
    // searches reached), false when the table ends.
    bool pastDamage()
    {
        qint64 next = m_at;
        std::optional<qint64> landing;
        if (const auto known = m_landings.lower_bound(next); known != m_landings.end())
            landing = *known;
        if (const std::optional<qint64> listed = listedLanding(next, landing))
            landing = listed;
        if (const std::optional<qint64> child = childLanding(next, landing))
            landing = child;
        const qint64 alone = misses();
        for (qint64 n = 0; n < alone && m_budget > 0; ++n) {
            if ((landing && next >= *landing) || (m_ceiling && next > *m_ceiling))
                break;
            --m_budget;
            if (readOne(next) == Got::Row) {
                take(m_one);
                return !m_done;
            }
            if (next == highestRowid)
                return false;
            ++next;
        }
        m_at = next;   // every rowid before was read alone
        if (!landing)
            landing = leap(next);
        std::optional<Reach> resume;
        if (landing)
            resume = reachBack(next, *landing);
        // Rows between, down to the position, each search below the lowest
        // row reached so far.
        while (!resume || !resume->clear) {
            const qint64 step = m_found.rowids.size() >= 2 ? spacing() : resume ? resume->spacing : 1;
            const std::optional<qint64> between =
                search(next, resume ? std::optional(resume->row) : std::nullopt, step);
            if (!between)
                break;
            resume = reachBack(next, *between);
        }
        if (!resume)
            return false;
        if (resume->row == next) {
            // The searches came back to the position itself: its row is
            // read alone, so that the walk moves on however the seek fares.
            if (readOne(next) == Got::Row) {
                take(m_one);
                return !m_done;
            }
            if (next == highestRowid)
                return false;
            ++next;
        } else {
            next = resume->row;
        }
        m_at = next;
        return true;
    }

    // The first rowid an index lists at or past `from`, and before `to`
    // where given, that a read of its own gives a row (each one before it
    // was read and gave none).
    std::optional<qint64> listedLanding(qint64 from, std::optional<qint64> to)
    {
        const auto &rowids = listedRowids();
        if (!rowids)
            return std::nullopt;
        if (!m_listedCounted) {
            m_budget += readsPerRow * qint64(rowids->size());
            m_listedCounted = true;
        }
        for (auto it = std::lower_bound(rowids->begin(), rowids->end(), from);
             it != rowids->end() && (!to || *it < *to); ++it)
            if (readOne(*it) == Got::Row)
                return *it;
        return std::nullopt;
    }

    // The first row a seek at the start of a child reaches, past `from`
    // and before `to` where given, read alike by its own rowid.
    std::optional<qint64> childLanding(qint64 from, std::optional<qint64> to)
    {
        if (m_startsOf) {
            m_starts = m_startsOf();
            m_startsOf = nullptr;
        }
        for (auto it = std::upper_bound(m_starts.begin(), m_starts.end(), from);
             it != m_starts.end() && (!to || *it < *to) && (!m_ceiling || *it <= *m_ceiling) && m_budget > 0; ++it) {
            --m_budget;
            if (read(m_seek, *it) != Got::Row)
                continue;
            const qint64 r = m_seek.integer(0);
            if (r >= *it && (!to || r < *to) && (!m_ceiling || r <= *m_ceiling) && sameRow(r))
                return r;
        }
        return std::nullopt;
    }

    // How many rowids the walk reads alone past damage before it searches:
    // as many as the cells of a page (each takes at least four bytes),
    // spaced as the rows last taken, and a quarter of its budget at most.
    qint64 misses() const
    {
        const qint64 cells = m_pageSize / 4;
        const qint64 step = spacing();
        const qint64 most = std::max<qint64>(1, m_budget / 4);
        return step > most / cells ? most : std::min(most, cells * step);
    }

    // The rowids between the last rows taken (up to a page's worth), on
    // average: how far apart rows lie around the damage.
    qint64 spacing() const
    {
        const std::vector<qint64> &r = m_found.rowids;
        const std::size_t n = std::min<std::size_t>(r.size(), std::size_t(m_pageSize / 4));
        if (n < 2)
            return 1;
        return std::max<qint64>(1, qint64((quint64(r.back()) - quint64(r[r.size() - n])) / (n - 1)));
    }

    // The first row that a search from a point past `from` reaches, read
    // alike by its own rowid. The points lie at doubling distances from
    // `from` and at 0 and every power of two either side of it (rows keep
    // near 0 whatever the rowid they started from), in increasing order;
    // the largest rowid, where known, is the last.
    std::optional<qint64> leap(qint64 from)
    {
        std::vector<qint64> points;
        for (quint64 gap = 1; gap != 0 && quint64(highestRowid) - quint64(from) >= gap; gap <<= 1)
            points.push_back(qint64(quint64(from) + gap));
        points.push_back(0);
        for (int bit = 0; bit < 63; ++bit) {
            points.push_back(qint64(1) << bit);
            points.push_back(-(qint64(1) << bit));
        }
        if (m_ceiling)
            points.push_back(*m_ceiling);
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        for (auto at = std::upper_bound(points.begin(), points.end(), from); at != points.end(); ++at) {
            if (m_ceiling && *at > *m_ceiling)
                break;
            if (read(m_seek, *at) == Got::Row) {
                const qint64 r = m_seek.integer(0);
                if (r >= *at && (!m_ceiling || r <= *m_ceiling) && sameRow(r))
                    return r;
            }
        }
        return std::nullopt;
    }

    // Where a search back from the row `from` ends: the lowest row it
    // reaches at or past `lo`, each read alike by its own rowid; `clear`
    // when no row lies between `lo` and it, shown by the search back and
    // by a search from `lo`; `spacing`, how far apart the rows it reached
    // lie on average (1 for one row).
    struct Reach {
        qint64 row;
        bool clear;
        qint64 spacing;
    };
    Reach reachBack(qint64 lo, qint64 from)
    {
        qint64 row = from;
        qint64 rows = 1;
        auto reached = [&](bool clear) {
            if (!clear)
                m_landings.insert(row);
            return Reach{row, clear, rows < 2 ? 1 : std::max<qint64>(1, qint64((quint64(from) - quint64(row)) / quint64(rows - 1)))};
        };
        for (;;) {
            if (row <= lo)
                return reached(true);
            const Got back = read(m_back, row);
            if (back == Got::None || (back == Got::Row && m_back.integer(0) < lo))
                return reached(read(m_seek, lo) == Got::Row && m_seek.integer(0) == row);
            if (back == Got::Failed)
                break;
            const qint64 q = m_back.integer(0);
            if (q >= row || q < lo || readOne(q) != Got::Row)
                break;
            row = q;
            ++rows;
        }
        return reached(false);
    }

    // A row between `lo` and `hi` (or past `lo`), each read alike by its
    // own rowid, while the budget lasts: searches from below at points
    // `step` apart up from `lo`, and below `hi` at distances that double
    // from `step` down, by turns.
    std::optional<qint64> search(qint64 lo, std::optional<qint64> hi, qint64 step)
    {
        // The row `r` a search from `at` found (taken from the statement
        // before the read of its own rowid, which resets it when it fails).
        auto between = [&](qint64 at, qint64 r) -> std::optional<qint64> {
            if (r >= at && (!hi || r < *hi) && (!m_ceiling || r <= *m_ceiling) && sameRow(r))
                return r;
            return std::nullopt;
        };
        qint64 up = lo;
        bool upEnded = false;
        quint64 down = quint64(step);
        bool downEnded = !hi;
        while (m_budget > 0 && !(upEnded && downEnded)) {
            if (!downEnded) {
                if (down >= quint64(*hi) - quint64(lo)) {
                    downEnded = true;
                } else {
                    const qint64 at = qint64(quint64(*hi) - down);
                    --m_budget;
                    if (read(m_seek, at) == Got::Row)
                        if (const auto r = between(at, m_seek.integer(0)))
                            return r;
                    downEnded = down > quint64(highestRowid) / 2;
                    down <<= 1;
                }
            }
            if (!upEnded) {
                if ((hi && up >= *hi) || (m_ceiling && up > *m_ceiling)) {
                    upEnded = true;
                    continue;
                }
                --m_budget;
                const Got got = read(m_seek, up);
                if (got == Got::None && !hi)
                    upEnded = true;   // no row at or past it
                if (got == Got::Row) {
                    const qint64 found = m_seek.integer(0);
                    if (const auto r = between(up, found))
                        return r;
                    if (hi && found >= *hi)
                        upEnded = true;   // none between, seen from below
                }
                if (quint64(highestRowid) - quint64(up) < quint64(step))
                    upEnded = true;
                else
                    up = qint64(quint64(up) + quint64(step));
            }
        }
        return std::nullopt;
    }

    Got readOne(qint64 rowid) { return read(m_one, rowid); }

    // The rowids the table's indexes list. Their first read may fail and
    // start the read transaction again (readAgain), which ends it only
    // when no statement holds a row: none of the walk's does then.
    const std::optional<std::vector<qint64>> &listedRowids()
    {
        m_seek.reset();
        m_one.reset();
        m_back.reset();
        return m_listed.get();
    }

    // Runs a read of one row at `at`; a damaged page makes it fail, not
    // throw. After a failure none of the walk's statements holds a page, so
    // that the read transaction can start again (readAgain).
    Got read(Statement &stmt, qint64 at)
    {
        stmt.reset();
        stmt.bind(1, at);
        try {
            return stmt.step() ? Got::Row : Got::None;
        } catch (const DbError &e) {
            m_seek.reset();
            m_one.reset();
            m_back.reset();
            readAgain(m_source, e);
            return Got::Failed;
        }
    }

    void take(const Statement &row)
    {
        const qint64 r = row.integer(0);
        m_found.rowids.push_back(r);
        m_take(row, 1);
        m_budget += readsPerRow;
        if (r == highestRowid)
            m_done = true;
        else
            m_at = r + 1;
    }

    Database &m_source;
    const QString m_name;
    qint64 m_budget;
    ListedRowids &m_listed;
    std::function<void(const Statement &, int)> m_take;
    Statement m_seek;   // the first row at or past a rowid
    Statement m_one;    // the row of one rowid
    Statement m_back;   // the rowid of the last row before a rowid
    int m_columns = 0;
    qint64 m_pageSize = 4096;
    std::optional<qint64> m_ceiling;   // the largest rowid, as far as known
    std::set<qint64> m_landings;       // rows reached ahead, not taken yet
    std::vector<qint64> m_starts;      // where the tree's children begin
    std::function<std::vector<qint64>()> m_startsOf;
    bool m_listedCounted = false;      // the rows an index lists added to the budget
    qint64 m_at = lowestRowid;
    bool m_done = false;
    Found m_found;
};

} // namespace

RowsFound walkRows(Database &source, const QString &table, qint64 budget, ListedRowids &listed,
                   std::function<void(const Statement &row, int offset)> take,
                   std::function<std::vector<qint64>()> childStarts)
{
    RowWalk walk(source, table, budget, listed, std::move(take));
    walk.seekInto(std::move(childStarts));
    return walk.run();
}

} // namespace platform::db::repair
