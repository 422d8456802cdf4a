#pragma once

// Helpers shared by the routines of the registers: register columns put
// into SQL text (names checked by core::SqlName), and the program's own
// errors. The program's own errors
// carry the application title as their source and a number of core::blad
// (core/errorreport.h), so the error dialog describes them from the
// "Program" section of the error descriptions.

#include "platform/db/dberror.h"

#include <QString>
#include <exception>

namespace registers {

// An error the program raises itself: number `number` of core::blad.
platform::db::DbError programFailure(int number, const QString &message);

// The register column of a register table: "ind" + its last three letters
// ("swrka" -> "indrka").
QString registerColumn(const QString &registerTable);

platform::db::DbError overflowError();
// Any other failure as the error reporter takes it: an amount out of the
// range of money as an overflow, the rest as a failure of the program.
platform::db::DbError programError(const std::exception &e);
platform::db::DbError missingDateError();

// Shows `error` in the common error dialog under `procedure` (held by a
// core::ErrorHold while one lives).
void reportError(const QString &procedure, const platform::db::DbError &error);

} // namespace registers
