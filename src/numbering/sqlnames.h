#pragma once

// Helpers shared by the routines of the registers: table and column names
// put into SQL text, and the program's own errors.

#include "pelikor_version.h"
#include "platform/db/dberror.h"

#include <QString>
#include <exception>

namespace registers {

// Source of the errors the program raises itself (not the database engine):
// the application title, under which the error descriptions list them.
inline const QString kProgramSource = QString::fromLatin1(pelikor::kApplicationTitle);
// Numbers the original run-time gave these errors.
inline constexpr int kErrOther = 5;        // any other failure of the program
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
// Any other failure as the error reporter takes it: an amount out of the
// range of money as an overflow, the rest as a failure of the program.
platform::db::DbError programError(const std::exception &e);
platform::db::DbError missingDateError();

} // namespace registers
