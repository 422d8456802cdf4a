#pragma once

// The running balance of a cash register's documents: each document's
// opening balance (SaldoPocz) is the closing balance (SaldoKonc) of the
// document before it in the document order (year, month, leading number,
// number), and each closing balance is its opening balance plus the receipt
// (Ma) minus the payout (Wn), an empty amount counting as 0.

#include "platform/db/database.h"

#include <QString>

namespace cash {

// Recomputes the balances of the register's documents from the document
// numbered `number` (compared exactly): with `fromFirst` every document from
// the register's first one, which keeps its own opening balance (Null counts
// as 0); without it only the documents after `number`, starting from that
// document's closing balance. Only rows whose balances change are written.
//
// The whole walk is one transaction (the caller's, when it holds one): on
// any failure (a number the register does not hold, a refused write, another
// user's lock) it is reported under "PrzeliczDokKasy", every balance stays
// as it was (a caller's transaction can then no longer commit), and the
// result is false. True when the walk reached the register's last document.
bool PrzeliczDokKasy(platform::db::Database &db, qint32 registerId, const QString &number,
                     bool fromFirst);

} // namespace cash
