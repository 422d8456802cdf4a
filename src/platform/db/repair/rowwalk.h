#pragma once

// The walk that reads a table's rows through searches from its root, past
// whatever damage lies between them.

#include "platform/db/database.h"
#include "platform/db/repair/indexes.h"

#include <QString>

#include <functional>
#include <vector>

namespace platform::db::repair {

// The rows a walk took.
struct RowsFound {
    std::vector<qint64> rowids;   // the rows taken, increasing
    bool damaged = false;         // a read or search failed, or a search was doubted
};

// Reads the rows of the table with rowids in rowid order, each through a
// search from the table's root, and gives each to `take` (the statement
// holding it and where its values start). Past damage the walk seeks into
// the children that `childStarts` names (asked for at the first damage)
// and spends at most `budget` single reads, to which each row it shows
// adds. How the walk goes is described where it is built.
RowsFound walkRows(Database &source, const QString &table, qint64 budget, ListedRowids &listed,
                   std::function<void(const Statement &row, int offset)> take,
                   std::function<std::vector<qint64>()> childStarts);

} // namespace platform::db::repair
