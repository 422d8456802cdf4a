/*
 * Read-only lookups and arithmetic behind the entry of a cash document: the starting values for a
 * register, the texts it has used most often, and the sums of balance and change.
 */
#include "cash/edytorkasy.h"
#include "core/errorreport.h"

#include "cash/kasa.h"
#include "platform/db/database.h"
#include "numbering/numbering.h"

namespace cash {

using platform::Money;

StartDokumentu DokumentStart(platform::db::Database &db, qint32 indrka)
{
    StartDokumentu s;
    const platform::db::RecordSet r = db.snapshot(
        QStringLiteral("SELECT StartDok, StartOper, StartDotLinie FROM swrka WHERE Indrka = ?"), {indrka});
    if (!r.isEmpty()) {
        s.rodzaj = r.text(QStringLiteral("StartDok"));
        s.operacja = r.value(QStringLiteral("StartOper"));
        s.dotLinie = int(r.integer(QStringLiteral("StartDotLinie")));
    }
    // The reversed document order puts the register's last document first, so its closing balance
    // becomes the starting one; without documents `saldo` keeps its default.
    const platform::db::RecordSet ost = db.snapshot(
        QStringLiteral("SELECT SaldoKonc FROM kadok WHERE Indrka = ? ORDER BY ")
            + QLatin1StringView(registers::kDocumentOrderDesc) + QStringLiteral(" LIMIT 1"),
        {indrka});
    s.pierwszy = ost.isEmpty();
    if (!s.pierwszy)
        s.saldo = Money::fromRaw(ost.integer(QStringLiteral("SaldoKonc")));
    return s;
}

QStringList TytulyCzeste(platform::db::Database &db, qint32 indrka, const QString &rodzaj, int linie)
{
    QStringList t;
    if (linie <= 0)
        return t;
    platform::db::Cursor c = db.cursor(
        QStringLiteral("SELECT Dotyczy, count(*) FROM kadok WHERE Indrka = ? AND Inddok = ? AND Dotyczy IS NOT NULL "
                       "AND Dotyczy <> '' GROUP BY Dotyczy ORDER BY 2 DESC, 1"),
        {indrka, rodzaj});
    qint64 ostatnia = -1;
    while (c.next()) {
        const qint64 ile = c.value(1).toLongLong();
        // Ties with the last text taken are kept, so the list can exceed `linie`: with 2 and
        // counts 5, 3, 3, 1 it returns three texts.
        if (t.size() >= linie && ile != ostatnia)
            break;
        t << c.value(0).toString();
        ostatnia = ile;
    }
    return t;
}

// A missing amount counts as 0, and each kind except kKW adds. A MoneyRangeError is left to the
// caller, unlike in Reszta.
Money StanPoOperacji(const QString &rodzaj, std::optional<Money> przed, std::optional<Money> kwota)
{
    const Money p = przed.value_or(Money());
    const Money k = kwota.value_or(Money());
    return rodzaj == kKW ? p - k : p + k;
}

std::optional<Money> Reszta(std::optional<Money> otrzymano, std::optional<Money> kwota)
{
    // A missing amount gives no result rather than counting as 0; too little received gives a
    // negative one (50 less 80 is -30).
    if (!otrzymano || !kwota)
        return std::nullopt;
    try {
        return *otrzymano - *kwota;
    } catch (const platform::MoneyRangeError &) {
        return std::nullopt;   // out of range: no change shown
    }
}

} // namespace cash
