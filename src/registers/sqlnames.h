#pragma once

// Helpers shared by the routines of the registers: table and column names
// put into SQL text, and the program's own errors.

#include "pelikor_version.h"
#include "platform/db/dberror.h"

#include <QString>

namespace registers {

// Source of the errors the program raises itself (not the database engine):
// the application title, under which the error descriptions list them.
inline const QString kProgramSource = QString::fromLatin1(pelikor::kApplicationTitle);
// Numbers the original run-time gave these errors.
inline constexpr int kErrOverflow = 6;
inline constexpr int kErrTypeMismatch = 13;
inline constexpr int kErrInvalidNull = 94;

// A table or column name from the program's code, checked to be a plain
// name before it goes into SQL text; anything else throws.
QString checkedName(const QString &name);
// The register column of a register table: "ind" + its last three letters
// ("swrka" -> "indrka").
QString registerColumn(const QString &registerTable);

platform::db::DbError overflowError();
platform::db::DbError missingDateError();

} // namespace registers
