#pragma once

// A record about to be written (field names and values in field order), the
// empty text of a control as Null, the check of a record against the
// table's field properties (Required, AllowZeroLength) before it is written,
// and the one way a record becomes an INSERT or an UPDATE.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace platform::db {
class Database;
class RecordSet;
class Statement;
} // namespace platform::db

namespace core {

class Rozmowa;

// A control's value for a field: the empty text becomes Null, anything else
// passes unchanged.
QVariant TextToRst(const QVariant &value);

// `text` without Unicode format characters (category Cf: the bidirectional
// marks, embeddings, overrides and isolates such as U+202E, zero-width
// characters, the byte-order mark): they change what a reader sees without
// being seen, so no text the program stores keeps them.
QString TekstBezZnakowFormatu(const QString &text);
// `text` as a typed or imported text is stored: TekstBezZnakowFormatu, and
// without control characters (ESC, BEL, NUL, …), which the user does not
// see and a printout or a bank file would carry. A tab and a line end
// become a blank; a box of several lines (`wiersze`) keeps its line ends.
QString TekstBezZnakowSterujacych(const QString &text, bool wiersze = false);
// Why `nazwa` (without its extension) cannot name a company file ("" when
// it can): empty, a path separator or one of \ / : * ? " < > |, a control
// character, a format character (TekstBezZnakowFormatu would take it out),
// a leading or trailing blank or dot, longer with ".mdb" than the file layer
// takes (platform::db::kLongestMaintainedName bytes). Every
// name the program takes for a company file passes it: a name given to it
// (the rename, "Zapisz jako") and a file chosen to open or to put on the
// handy list, so that a name is never shown or stored otherwise than the
// file is called.
QString NazwaBazyBlad(const QString &nazwa);
// Whether `field` of `table` (names in any case) holds a text of several
// lines, typed in a box of several lines: its line ends are kept when it is
// stored. Every other text field holds one line.
bool PoleWielowierszowe(const QString &table, const QString &field);
// A value as it is written to `field` of `table`: a text as
// TekstBezZnakowSterujacych leaves it (line ends kept in a field of several
// lines), anything else unchanged. Every record write below passes its
// values through it, and RstCheck checks the values it gives.
QVariant WartoscDoZapisu(const QString &table, const QString &field, const QVariant &value);

// A record about to be written, as field names and values in field order.
using Record = std::vector<std::pair<QString, QVariant>>;

// True when the record may be written to `table` (name in any case): no
// Null in a required field, no empty text where the table forbids it, no
// text longer than its column's size (in characters, as the table's own
// check counts them).
// Otherwise tells `rozmowa` one message naming the first failing field by
// its label in capitals and returns false. A field the table does not have,
// or a missing table, is reported under "RstCheck" and gives false.
bool RstCheck(platform::db::Database &db, const Record &record, const QString &table, Rozmowa &rozmowa);
// The same for the current row of a record set.
bool RstCheck(platform::db::Database &db, const platform::db::RecordSet &rs, const QString &table,
              Rozmowa &rozmowa);
// The message RstCheck would show for the record, without showing it; empty
// when the record passes. Throws (a DbError or core::ProgramError) for a
// field the table does not have or a missing table. For a check inside a
// write transaction, whose message waits for the roll-back.
QString RstCheckOpis(platform::db::Database &db, const Record &record, const QString &table);

// A table or column name from the program's code, checked to be a plain
// name (ASCII letters, digits and '_', not starting with a digit) before it
// goes into SQL text; anything else throws platform::db::DbError
// err::InvalidArgument from the program.
QString SqlName(const QString &name);

// Writing a record. The table and the field names come from the program
// (a table of the schema, the fields a save service puts in its record),
// never from text a user typed: each passes SqlName (a record without
// fields is refused the same way) before any SQL is built. Every value is a
// bound parameter.

// "INSERT INTO table (field, ...) VALUES (?, ...)" for the record's fields,
// for a statement prepared once and run for many records of the same
// fields (RecordInsert below).
QString RecordInsertSql(const QString &table, const Record &record);
// Adds the record to `table` as a new row; the new row's rowid.
qint64 RecordInsert(platform::db::Database &db, const QString &table, const Record &record);
// Runs a statement prepared from RecordInsertSql(table, ...) again with the
// values of `record`, which has the same fields in the same order.
void RecordInsert(platform::db::Statement &insert, const QString &table, const Record &record);
// Sets the record's fields in the rows of `table` that `where` selects (an
// SQL condition with '?' parameters, bound to `whereParams` after the
// record's values); the number of rows changed.
int RecordUpdate(platform::db::Database &db, const QString &table, const Record &record, const QString &where,
                 const QVariantList &whereParams);

} // namespace core
