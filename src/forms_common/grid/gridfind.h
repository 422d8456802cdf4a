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
#include <optional>

namespace forms::grid {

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
    // Whether the last search looked through the table in its own order
    // (tests and benchmarks).
    bool lastSearchScanned() const { return m_scanned; }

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

private:
    using Matcher = std::function<bool(const platform::db::Statement &, int firstColumn)>;
    // The table-order look through the rows after `after` (the last row read
    // in the list order, `row`). nullopt: go on in the list order.
    std::optional<FindResult> scan(const FindRequest &request, const QStringList &columns,
                                   const GridModel::Position &after, int row, quint64 generation,
                                   const Matcher &matches);

    QPointer<GridModel> m_model;
    bool m_stop = false;
    bool m_busy = false;
    bool m_scanned = false;
};

} // namespace forms::grid
