#pragma once

// The running balance of the documents of one register, for every kind of
// document that carries one (cash documents, bank statements): along the
// document order (registers::kDocumentOrder: year, month, leading number,
// number) each document's opening balance (SaldoPocz) is the closing
// balance (SaldoKonc) of the document before it, and each closing balance
// is its opening balance plus its receipts less its payouts, an empty
// amount counting as 0: each amount as the documents show it, rounded to
// whole grosze (an earlier version may have stored four decimals), and the
// first document's opening balance too, so no balance holds a fraction of
// a grosz and every balance is the sum of the figures shown. Only
// SaldoPocz and SaldoKonc are ever written.

#include "platform/db/database.h"

#include <QString>

namespace cash {

// Where a kind of document keeps its chain, and how its failures read.
// The names are the program's own (checked again before they reach SQL).
struct BalanceChain {
    QString table;             // "kadok"
    QString registerColumn;    // "Indrka"
    QString receiptColumn;     // added: "Ma"
    QString payoutColumn;      // subtracted: "Wn"
    // A walk from the first document still needs `number` to be one of the
    // register's (the caller names the document it saved or kept).
    bool fromFirstNeedsNumber = false;
    // Failures, each with %1: an amount that is not a whole number of
    // ten-thousandths (the stored value), a number the register does not
    // hold (the number); and a pass that did not write every balance.
    QString badAmount;
    QString missingDocument;
    QString notWritten;
    // The table has an index in the document order (its leading number
    // included): the walk reads along it. Without one the walk reads along
    // the index of year, month and number, takes each document's leading
    // number once, and puts each month's documents in order itself: a sort
    // of the whole register by the engine would work the number out many
    // times a document.
    bool documentOrderIndex = false;
};

// Recomputes the chain of register `registerId`: from the document numbered
// `number` (compared exactly) on, starting from its closing balance; with
// `fromFirst` every document from the register's first one, which keeps its
// own opening balance (Null counts as 0, a fraction of a grosz is rounded
// off). A walk from a document whose closing balance holds a fraction of a
// grosz (left by an earlier version) walks from the first document
// instead, so the fraction is mended where the chain carries it. Only rows
// whose balances change are written.
//
// Runs in the caller's transaction when it holds one, else in its own. A
// balance outside the range of Money throws platform::MoneyRangeError before
// anything is written; a number the register does not hold throws
// platform::db::DbError err::NoCurrentRecord with nothing written, and the
// transaction it began is committed (a caller's stays usable); any other
// failure throws as it is, and the caller rolls back. An empty register
// walked from its first document is left as it is.
void WalkBalanceChain(platform::db::Database &db, const BalanceChain &chain, qint32 registerId,
                      const QString &number, bool fromFirst);

} // namespace cash
