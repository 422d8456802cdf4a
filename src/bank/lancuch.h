#pragma once

// The balance chain of a bank-statement register: along the chain order
// (registers::kDocumentOrder) each statement's opening balance (SaldoPocz)
// is the closing balance (SaldoKonc) of the statement before it, and each
// closing balance is the opening balance plus SumaMa less SumaWn, a Null
// sum counting as 0. Only SaldoPocz and SaldoKonc are rewritten: the sums,
// the lines, the user and the save time stay as stored. Statements of
// closed months are rewritten like any other.

#include "platform/db/database.h"

#include <QString>

namespace bank {

// Recomputes the chain of register `indrba` after the statement numbered
// `numer` (compared exactly), starting from its closing balance; with
// `odPierwszego` every statement from the register's first one, which
// keeps its own opening balance (Null counts as 0) and gets its closing
// balance recomputed. Only rows whose balances change are written.
//
// Runs in the caller's transaction when it holds one, else in its own.
// A balance that would leave the range of Money throws
// platform::MoneyRangeError as it is, before anything is written, for the
// caller to refuse with a plain message; any other failure (a number the
// register does not hold, a refused write, another user's lock) throws
// cash::BladProcedury under "PrzeliczWyciagi". The caller rolls back.
void LancuchWyciagow(platform::db::Database &db, qint32 indrba, const QString &numer, bool odPierwszego = false);

// The same, reporting a failure itself through the error reporter under
// "PrzeliczWyciagi" (and then, inside a caller's transaction, leaving that
// transaction unable to commit). True when the chain was rewritten to the
// register's last statement.
bool PrzeliczWyciagi(platform::db::Database &db, qint32 indrba, const QString &numer, bool odPierwszego = false);

} // namespace bank
