/*
 * Binds the general balance-chain walk to the cash documents in kadok and turns its exceptions
 * into a reported false, so a caller must test the result to learn that the balances were not
 * recomputed.
 */
#include "cash/saldakasy.h"

#include "cash/balancechain.h"
#include "numbering/sqlnames.h"

namespace cash {

using platform::db::Database;
using platform::db::DbError;

namespace {

const BalanceChain kCashChain{
    QStringLiteral("kadok"),
    QStringLiteral("Indrka"),
    QStringLiteral("Ma"),
    QStringLiteral("Wn"),
    true,
    QStringLiteral("Nieprawidłowa kwota w dokumencie kasowym: %1."),
    QStringLiteral("Brak dokumentu kasowego o numerze \"%1\" w rejestrze."),
    QStringLiteral("Salda dokumentów kasowych nie zostały zapisane w całości."),
    true,
};

} // namespace

bool PrzeliczDokKasy(Database &db, qint32 registerId, const QString &number, bool fromFirst)
{
    try {
        WalkBalanceChain(db, kCashChain, registerId, number, fromFirst);
        return true;
    } catch (const DbError &e) {
        // A DbError is reported as it stands, while another standard exception goes through
        // programError first. Both end as false.
        registers::reportError(QStringLiteral("PrzeliczDokKasy"), e);
        return false;
    } catch (const std::exception &e) {
        registers::reportError(QStringLiteral("PrzeliczDokKasy"), registers::programError(e));
        return false;
    }
}

} // namespace cash
