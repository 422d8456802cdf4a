#pragma once

// Finding a text in the rows of a list (the find dialog's search): down from
// the current row, in one column or in all, without regard to case (Polish
// letters too), comparing each value's plain text (cellformat.h). Runs as
// SQL over the list query, reading the rows in order from the start row in
// short statements; no row is loaded into the view on the way. A long list
// that is most of its table is looked through in the table's own order
// once the first rows below the start hold nothing: the list order would
// make SQLite sort every row with all its columns. The rows holding the
// text are then placed in the list order, and the first one below the
// start is the one found, as a read in the list order would find it.
// Decrypting every page of the table is the cost of that look, so it is
// split by rowid ranges between a few read-only connections to the same
// file, each in its own thread (FindReaders: opened at the first look and
// kept by the list's model, so a press pays no key derivation); the hits
// are gathered in rowid order and placed as above.
//
//   GridFinder finder(model);
//   finder.askWrap = [&] { return ask("Osiągnięty został ostatni wiersz ...") == Yes; };
//   finder.pump = [&](int) { QCoreApplication::processEvents(); };   // normal mode
//   FindResult r = finder.find({text, column, fast}, currentRow);
//   // Found: make r.row current (it is marked already); otherwise beep, and
//   // keep r.row as the current row for the next search (past the end:
//   // rowCount, so that the next search asks the wrap question).

#include "forms_common/grid/gridmodel.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace forms::grid {

// The read connections a list's model keeps for the find's look through
// the whole table (GridModel::findReaders()).
struct FindReaders {
    // The main connection's open they were opened from
    // (platform::db::Database::openId()); another open makes them stale.
    quint64 openId = 0;
    std::vector<std::unique_ptr<platform::db::Database>> connections;
    // An open of the main connection the readers could not be opened from,
    // and a statement they failed on: neither is tried again.
    quint64 refusedOpenId = 0;
    QString refusedSql;
    bool busy = false;   // a search is reading through them
};

struct FindRequest {
    QString text;
    int column = -1;      // a grid column, or -1 for all columns
    bool fast = false;    // no pumping: cannot be stopped, nothing redrawn meanwhile
};

struct FindResult {
    enum Outcome { Found, NotFound, Stopped, Failed } outcome = NotFound;
    // Found: the row found; NotFound: the row count (past the last row);
    // Stopped: the row the search was looking at; Failed: -1.
    int row = -1;
    QString error;        // Failed: the database's message
};

class GridFinder {
public:
    explicit GridFinder(GridModel &model);

    // "Osiągnięty został ostatni wiersz tabeli. Chcesz rozpocząć
    // przeszukiwanie od początku tabeli?" Yes: true. Without it: No.
    std::function<bool()> askWrap;
    // Normal mode only: called between the short reads with the row being
    // looked at; lets events run (a stop request arrives here). No statement
    // is open while it runs.
    std::function<void(int row)> pump;

    // `currentRow` is the grid's current row (the row count when the
    // previous search ran past the last row). When nothing is marked, or
    // the current row is the row marked last (the previous find), the
    // search starts at the next row, otherwise at the current row. A found
    // row is marked. A model that is refreshed or destroyed while events
    // run stops the search (Stopped or Failed).
    FindResult find(const FindRequest &request, int currentRow);

    void requestStop() { m_stop = true; }
    bool isBusy() const { return m_busy; }
    // Whether the last search looked through the table in its own order,
    // and whether it did so on the read connections (tests and benchmarks).
    bool lastSearchScanned() const { return m_scanned; }
    bool lastSearchParallel() const { return m_parallel; }

    // Rows read per statement in normal mode: the first read, then doubling
    // up to the largest.
    int firstChunk = 500;
    int largestChunk = 32000;
    // More rows than this below the first read: the rest may be looked
    // through in the table's order (when the list is at least a third of
    // the table and its row identity is the table's rowid).
    int scanThreshold = 20000;
    // More rows than this holding the text: the table-order look stops and
    // the search goes on in the list order (a frequent text).
    int largestHitSet = 4096;
    // Read connections sharing the table-order look (each in a thread of
    // its own); 0: the list's own connection looks alone.
    int readConnections = defaultReadConnections();
    // Rowid ranges per read connection, taken in turn (a connection that is
    // slowed down takes fewer).
    int rangesPerConnection = 8;

    // A few less than the processor's cores, at most 6; 0 on a machine
    // of two cores or fewer.
    static int defaultReadConnections();

private:
    // Whether the searched columns of the statement's current row, from
    // `firstColumn` on, hold the text; `buffer` is the caller's (one per
    // thread).
    using Matcher = std::function<bool(const platform::db::Statement &, int firstColumn,
                                       QByteArray &buffer)>;
    // The table-order look through the rows after `after` (the last row read
    // in the list order, `row`). nullopt: go on in the list order.
    std::optional<FindResult> scan(const FindRequest &request, const QStringList &columns,
                                   const GridModel::Position &after, int row, quint64 generation,
                                   const Matcher &matches);
    // Between two reads: stops at `row` when asked to, otherwise runs the
    // caller's events (normal mode) and stops when they asked to or took
    // the list away. nullopt: go on.
    std::optional<FindResult> pause(int row, quint64 generation);
    enum class Split { Done, Stopped, Gone, TooMany, NotUsed };
    // The look of scan() on the read connections: the rows of rowids
    // `first`..`last` holding the text, in rowid order, into `hits`.
    // NotUsed: no read connection could do it (the list's own looks).
    Split scanSplit(const QString &sqlBase, const platform::db::Params &params, qint64 first,
                    qint64 last, int row, quint64 generation, bool fast, const Matcher &matches,
                    std::vector<qint64> &hits);

    QPointer<GridModel> m_model;
    bool m_stop = false;
    bool m_busy = false;
    bool m_scanned = false;
    bool m_parallel = false;
};

} // namespace forms::grid
