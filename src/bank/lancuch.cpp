/*
 * Binds the balance-chain walk shared with the cash code to the bank statements in badok, where
 * SumaMa raises a balance and SumaWn lowers it. LancuchWyciagow runs the walk and lets failures
 * travel as exceptions, for callers that hold a larger transaction; PrzeliczWyciagi calls it,
 * reports the failure and answers with a bool.
 */
#include "bank/lancuch.h"

#include "cash/balancechain.h"
#include "cash/kasa.h"
#include "core/errorreport.h"

namespace bank {

using platform::db::Database;

namespace {

const QString kProcedura = QStringLiteral("PrzeliczWyciagi");

const cash::BalanceChain kLancuchWyciagow{
    QStringLiteral("badok"),
    QStringLiteral("Indrba"),
    QStringLiteral("SumaMa"),
    QStringLiteral("SumaWn"),
    false,
    QStringLiteral("Nieprawidłowa kwota w wyciągu bankowym: %1."),
    QStringLiteral("Brak wyciągu bankowego o numerze \"%1\" w rejestrze."),
    QStringLiteral("Salda wyciągów bankowych nie zostały zapisane w całości."),
};

} // namespace

void LancuchWyciagow(Database &db, qint32 indrba, const QString &numer, bool odPierwszego)
{
    try {
        cash::WalkBalanceChain(db, kLancuchWyciagow, indrba, numer, odPierwszego);
    } catch (const platform::MoneyRangeError &) {
        // Passed on unwrapped, so that a caller can tell a balance out of range from the failures
        // the next handler turns into BladProcedury.
        throw;
    } catch (...) {
        cash::RzucBladProcedury(kProcedura);
    }
}

bool PrzeliczWyciagi(Database &db, qint32 indrba, const QString &numer, bool odPierwszego)
{
    try {
        LancuchWyciagow(db, indrba, numer, odPierwszego);
        return true;
    } catch (const cash::BladProcedury &e) {
        core::ErrorReport(e.blad(), e.procedura());
        return false;
    } catch (const platform::MoneyRangeError &) {
        core::ErrorReport(kProcedura);
        return false;
    }
}

} // namespace bank
