#pragma once

// Values as the engine holds them, for copies of rows that must keep every
// value as it was stored: its type and its bytes. A row read through
// Statement::value() gives a text as a QString, which turns bytes that are
// no valid UTF-8 (a single-byte code page's letters) into U+FFFD; these
// keep them.

#include "platform/db/database.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

namespace platform::db {

// A TEXT value's bytes as stored, valid UTF-8 or not (a NUL inside one
// too). Statement::bind() binds it as that text.
struct StoredText {
    QByteArray bytes;
};

// Column `column` of the current row as stored: an integer, a real number
// (-0.0 stays -0.0), a StoredText, a BLOB as its bytes (an empty one stays
// an empty BLOB), or NULL. Bound to a statement it is the same value again.
QVariant storedValue(const Statement &row, int column);

// Whether two columns hold the same value as stored: the same type and
// the same bytes (a real number the same bits).
bool sameStoredValue(const Statement &a, int columnA, const Statement &b, int columnB);

} // namespace platform::db

Q_DECLARE_METATYPE(platform::db::StoredText)
