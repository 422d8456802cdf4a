/*
 * Recomputes the chain of opening and closing balances of one cash register inside one
 * transaction. The register's rows are read in document order and the named document is located
 * among them; then each later row opens with the closing balance of the row before it. Failures go
 * to the notifier and come back to the caller as false.
 */
#include "registers/cashbalance.h"

#include "registers/notifier.h"
#include "registers/numbering.h"
#include "registers/sqlnames.h"

#include <vector>

namespace registers {

using platform::Money;
using platform::db::Database;
using platform::db::DbError;

namespace {

// One document as stored, kept in memory so that the write loop can tell which rows really differ.
struct ChainRow {
    qint64 rowid;
    bool openingNull;
    Money opening;
    Money payout;     // Wn
    Money receipt;    // Ma
    Money closing;
};

// An amount column: Null counts as 0 (and is told apart where it matters);
// anything but a whole number of ten-thousandths is refused.
Money amount(const QVariant &v, bool *isNull = nullptr)
{
    if (isNull)
        *isNull = v.isNull();
    if (v.isNull())
        return Money();
    if (v.typeId() != QMetaType::LongLong)
        throw DbError(kErrTypeMismatch,
                      QStringLiteral("Nieprawidłowa kwota w dokumencie kasowym: %1.").arg(v.toString()),
                      {}, 0, kProgramSource);
    return Money::fromRaw(v.toLongLong());
}

} // namespace

bool PrzeliczDokKasy(Database &db, qint32 registerId, const QString &number, bool fromFirst)
{
    try {
        platform::db::Transaction tx(db);

        // The register's documents in the document order, read whole before
        // anything is written.
        auto read = db.prepare(QStringLiteral(
            "SELECT rowid, Numer, SaldoPocz, Wn, Ma, SaldoKonc FROM kadok WHERE Indrka = ? ORDER BY ")
            + QLatin1StringView(kDocumentOrder));
        read.bindInt(1, registerId);
        std::vector<ChainRow> rows;
        qsizetype found = -1;
        while (read.step()) {
            // The first match wins if a number occurs twice in the register.
            if (found < 0 && read.value(1).toString() == number)
                found = qsizetype(rows.size());
            ChainRow r;
            r.rowid = read.value(0).toLongLong();
            r.opening = amount(read.value(2), &r.openingNull);
            r.payout = amount(read.value(3));
            r.receipt = amount(read.value(4));
            r.closing = amount(read.value(5));
            rows.push_back(r);
        }
        if (found < 0) {
            tx.commit();   // nothing was written: a caller's transaction stays usable
            throw DbError(platform::db::err::NoCurrentRecord,
                          QStringLiteral("Brak dokumentu kasowego o numerze \"%1\" w rejestrze.").arg(number),
                          {}, 0, kProgramSource);
        }

        std::size_t start = std::size_t(found) + 1;
        // Without fromFirst the named document is the anchor: its stored closing balance is taken
        // as it is, and only the documents after it are recomputed.
        Money running = rows[std::size_t(found)].closing;
        if (fromFirst) {
            start = 0;
            // The very first opening balance has no predecessor to come from, so it is kept, a
            // Null counting as 0.
            running = rows.front().opening;
        }

        auto write = db.prepare(QStringLiteral("UPDATE kadok SET SaldoPocz = ?, SaldoKonc = ? WHERE rowid = ?"));
        for (std::size_t i = start; i < rows.size(); ++i) {
            const ChainRow &r = rows[i];
            // Opening 100,00 with payout 30,00 and receipt 50,00 closes at 120,00. Money throws
            // when a sum leaves its range, which ends in the second catch below.
            const Money closing = running - r.payout + r.receipt;
            // A Null opening reads as 0, so comparing amounts alone would leave the Null in place
            // whenever the running balance is 0.
            if (r.openingNull || r.opening != running || r.closing != closing) {
                write.reset();
                write.bindMoney(1, running);
                write.bindMoney(2, closing);
                write.bindInt(3, r.rowid);
                write.exec();
            }
            running = closing;
        }
        tx.commit();
        return true;
    } catch (const DbError &e) {
        notifier().reportError(QStringLiteral("PrzeliczDokKasy"), e);
        return false;
    } catch (const std::exception &e) {
        // e.g. an amount out of the range of money
        notifier().reportError(QStringLiteral("PrzeliczDokKasy"),
                               DbError(kErrOverflow, QString::fromUtf8(e.what()), {}, 0, kProgramSource));
        return false;
    }
}

} // namespace registers
