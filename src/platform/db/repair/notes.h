#pragma once

// What the repair's report says of each table.

#include "platform/db/repair/tablecopy.h"

#include <QString>
#include <QStringList>

namespace platform::db::repair {

// The rows of a table in doubt, a line for each reason.
QStringList doubtNotes(const QString &table, const Doubts &doubts);

// What the report says of one table's copy: nothing when every row it
// held was read and written and its indexes were sound.
QStringList tableNotes(const QString &table, const TableCopy &rows);

} // namespace platform::db::repair
