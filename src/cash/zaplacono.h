#pragma once

// The paid amount of a document of another program of the suite that cash
// documents and bank statement lines settle: a sales document (fadok,
// "SPR"), a purchase document (zadok, "ZAK") or a contract bill (umrch,
// "RUM"). After every save and delete of a linked row its paid amount
// (Zaplacono) is recomputed from every row linked to it at that moment, in
// every cash and bank register, and written back with the day of the change
// (datazap).

#include "platform/values/money.h"

#include <QString>
#include <QVariant>

namespace platform::db { class Database; }

namespace cash {

inline const QString kOpcjaZapisz = QStringLiteral("zapisz");
inline const QString kOpcjaUsun = QStringLiteral("usun");

// Recomputes and writes the paid amount of the document the link (`rodzaj`,
// `rejestr`, `numer`) names: for "SPR" the receipts (Ma) less the payouts
// (Wn) of the linked cash documents and statement lines, whatever the
// document's value (a correction of a negative value paid out gets a paid
// amount below zero; money paid back on an invoice lowers its paid amount),
// for "ZAK" and "RUM" their payouts (Wn);
// plus `kwota` unless `opcja` is "zapisz" (the bank statement delete takes
// its lines out of the sums this way before it deletes them); rounded to
// two places, halves to the even digit.
//
// Writes nothing for an empty kind, an unknown kind, a link without a
// register or number, or a document that no longer exists. Runs inside the
// caller's transaction and traps nothing: a database failure is thrown to
// the caller, who rolls back. Always true when it returns.
bool AktualizujZaplacono(platform::db::Database &db, const QString &opcja, const QVariant &rodzaj,
                         const QVariant &rejestr, const QVariant &numer,
                         platform::Money kwota = platform::Money());

} // namespace cash
