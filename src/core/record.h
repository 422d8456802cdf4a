#pragma once

// A record about to be written (field names and values in field order), the
// empty text of a control as Null, and the check of a record against the
// table's field properties (Required, AllowZeroLength) before it is written.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace platform::db {
class Database;
class RecordSet;
} // namespace platform::db

namespace core {

// A control's value for a field: the empty text becomes Null, anything else
// passes unchanged.
QVariant TextToRst(const QVariant &value);

// A record about to be written, as field names and values in field order.
using Record = std::vector<std::pair<QString, QVariant>>;

// True when the record may be written to `table` (name in any case): no
// Null in a required field, no empty text where the table forbids it, no
// text longer than its column's size (in characters, as the table's own
// check counts them).
// Otherwise shows one message naming the first failing field by its label
// in capitals and returns false. A field the table does not have, or a
// missing table, is reported under "RstCheck" and gives false.
bool RstCheck(platform::db::Database &db, const Record &record, const QString &table);
// The same for the current row of a record set.
bool RstCheck(platform::db::Database &db, const platform::db::RecordSet &rs, const QString &table);
// The message RstCheck would show for the record, without showing it; empty
// when the record passes. Throws (a DbError or core::ProgramError) for a
// field the table does not have or a missing table. For a check inside a
// write transaction, whose message waits for the roll-back.
QString RstCheckOpis(platform::db::Database &db, const Record &record, const QString &table);

} // namespace core
