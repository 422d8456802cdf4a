#pragma once

// The shape a row must have to be a table's: the kinds of its columns, its
// rowid column, the columns that may not be NULL.

#include "platform/db/database.h"
#include "platform/db/storedpages.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform::db::repair {

// A table as the rows on a loose page must fit it: its columns' kinds, the
// column that is its rowid (stored as NULL), the columns that may not be
// NULL.
struct TableShape {
    QString name;
    bool internal = false;            // the engine's own (sqlite_…): its rows are not copied
    enum Affinity { Text, Numeric, Blob };
    std::vector<Affinity> columns;
    std::vector<bool> notNull;
    int rowidColumn = -1;
};


std::optional<TableShape> tableShape(Database &source, const QString &table);

// Whether a stored record can be a row of the table: as many values as
// columns, none of a kind the column's affinity would have changed (a text
// column holds no numbers), the rowid's column NULL, no NULL where the
// column forbids it.
bool recordFits(const TableShape &shape, const std::vector<stored::Field> &fields);

// The shapes of the engine's own tables, whose pages may lie loose too:
// their rows fit them, not a table of the program's, and are not copied.
std::vector<TableShape> internalShapes();

} // namespace platform::db::repair
