#include "cash/zaplacono.h"

#include "cash/kasa.h"
#include "platform/db/database.h"

#include <QDate>

namespace cash {

using platform::Money;
using platform::db::Database;
using platform::db::DbError;

namespace {

// One settled table: its name, register column, and whether receipts (Ma)
// or payouts (Wn) pay it. A sales document is paid by receipts and paid
// back by payouts (a correction invoice of a negative value is settled by
// a payout), so its paid amount is the receipts less the payouts.
struct Rozliczany {
    const char *tabela;
    const char *rejestr;
    bool wplaty;
};

std::optional<Rozliczany> rozliczany(const QString &rodzaj)
{
    if (rodzaj == kSprzedaz)
        return Rozliczany{"fadok", "Indrsp", true};
    if (rodzaj == kZakup)
        return Rozliczany{"zadok", "Indrza", false};
    if (rodzaj == kUmowa)
        return Rozliczany{"umrch", "Indrum", false};
    return std::nullopt;
}

Money suma(const QVariant &v)
{
    if (v.isNull())
        return Money();
    if (v.typeId() != QMetaType::LongLong)
        throw DbError(platform::db::err::General,
                      QStringLiteral("Nieprawidłowa kwota w pozycjach rozliczających dokument: %1.")
                          .arg(v.toString()));
    return Money::fromRaw(v.toLongLong());
}

// What the rows of `tabela` linked to the document pay: for a sales
// document their receipts less their payouts, for the others their payouts.
// The rows of `pomijane` (in the same table) are left out.
Money sumaPowiazanych(Database &db, const char *tabela, bool wplaty, const QString &rodzaj, qint64 rejestr,
                      const QString &numer, const WierszeZastepowane *pomijane = nullptr)
{
    QString sql = QStringLiteral("SELECT sum(Ma), sum(Wn) FROM %1 WHERE ZRodzaj = ? AND ZRejestr = ? AND ZNumer = ?")
                      .arg(QLatin1StringView(tabela));
    QVariantList parametry{rodzaj, rejestr, numer};
    if (pomijane && qstrcmp(pomijane->tabela, tabela) == 0 && !pomijane->numer.isEmpty()) {
        sql += QStringLiteral(" AND NOT (%1 = ? AND Numer = ?)").arg(QLatin1StringView(pomijane->kolumna));
        parametry << pomijane->rejestr << pomijane->numer;
    }
    const platform::db::RecordSet rs = db.snapshot(sql, parametry);
    const Money ma = suma(rs.value(0));
    const Money wn = suma(rs.value(1));
    return wplaty ? ma - wn : wn;
}

} // namespace

Money Grosze(Money kwota)
{
    return kwota.roundHalfEven2();
}

QString GroszeSql(const QString &kolumna)
{
    // The connection's own function, which rounds by Grosze itself.
    return QStringLiteral("Grosze(%1)").arg(kolumna);
}

Money Pozostalo(Money wartosc, Money zaplacono)
{
    const Money w = Grosze(wartosc);
    const Money z = Grosze(zaplacono);
    return w < Money() ? z - w : w - z;
}

QString PozostaloSql(const QString &wartoscGrosze, const QString &zaplaconoGrosze)
{
    const QString w = QStringLiteral("ifnull(%1, 0)").arg(wartoscGrosze);
    const QString z = QStringLiteral("ifnull(%1, 0)").arg(zaplaconoGrosze);
    return QStringLiteral("(CASE WHEN %1 < 0 THEN %2 - %1 ELSE %1 - %2 END)").arg(w, z);
}

bool AktualizujZaplacono(Database &db, const QString &opcja, const QVariant &rodzaj, const QVariant &rejestr,
                         const QVariant &numer, Money kwota)
{
    if (rodzaj.isNull() || rodzaj.toString().isEmpty())
        return true;
    const std::optional<Rozliczany> cel = rozliczany(rodzaj.toString().toUpper());
    // A kind chosen without its register or document settles nothing yet.
    bool liczba = false;
    const qint64 idRejestru = rejestr.toLongLong(&liczba);
    if (!cel || rejestr.isNull() || !liczba || numer.isNull() || numer.toString().isEmpty())
        return true;
    const QString kod = rodzaj.toString();
    const QString nr = numer.toString();

    Money zaplacono = opcja == kOpcjaZapisz ? Money() : kwota;
    zaplacono += sumaPowiazanych(db, "kadok", cel->wplaty, kod, idRejestru, nr);
    zaplacono += sumaPowiazanych(db, "bapoz", cel->wplaty, kod, idRejestru, nr);
    db.execute(QStringLiteral("UPDATE %1 SET Zaplacono = ?, datazap = ? WHERE %2 = ? AND Numer = ?")
                   .arg(QLatin1StringView(cel->tabela), QLatin1StringView(cel->rejestr)),
               {QVariant::fromValue(Grosze(zaplacono)), QDate::currentDate(), idRejestru, nr});
    return true;
}

std::optional<Nadplata> NadplataRozliczenia(Database &db, const QVariant &rodzaj, const QVariant &rejestr,
                                            const QVariant &numer, Money ma, Money wn,
                                            const WierszeZastepowane &zastepowane)
{
    if (rodzaj.isNull() || rodzaj.toString().isEmpty())
        return std::nullopt;
    const std::optional<Rozliczany> cel = rozliczany(rodzaj.toString().toUpper());
    bool liczba = false;
    const qint64 idRejestru = rejestr.toLongLong(&liczba);
    if (!cel || rejestr.isNull() || !liczba || numer.isNull() || numer.toString().isEmpty())
        return std::nullopt;
    const QString kod = rodzaj.toString();
    const QString nr = numer.toString();
    const bool umowa = qstrcmp(cel->tabela, "umrch") == 0;
    const bool zakup = qstrcmp(cel->tabela, "zadok") == 0;
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND Numer = ?")
            .arg(umowa ? QStringLiteral("WartNetto") : QStringLiteral("WartBrutto"),
                 umowa ? QStringLiteral("'RU ' || Numer")
                       : zakup ? QStringLiteral("ifnull(Inddok || ' ', '') || ifnull(Numdok, Numer)")
                               : QStringLiteral("ifnull(Inddok || ' ', '') || Numer"),
                 QLatin1StringView(cel->tabela), QLatin1StringView(cel->rejestr)),
        {idRejestru, nr});
    if (rs.isEmpty())
        return std::nullopt;
    Nadplata n;
    n.dokument = rs.value(1).toString().trimmed();
    n.wartosc = Grosze(suma(rs.value(0)));
    n.kwota = cel->wplaty ? ma - wn : wn;
    n.zaplacono = sumaPowiazanych(db, "kadok", cel->wplaty, kod, idRejestru, nr, &zastepowane)
        + sumaPowiazanych(db, "bapoz", cel->wplaty, kod, idRejestru, nr, &zastepowane);
    const bool ujemny = n.wartosc < Money();
    const Money poZapisie = n.zaplacono + n.kwota;
    const bool ponad = ujemny ? n.kwota < Money() && poZapisie < n.wartosc
                              : n.kwota > Money() && poZapisie > n.wartosc;
    if (!ponad)
        return std::nullopt;
    return n;
}

QString PytanieNadplata(const Nadplata &n)
{
    // Each figure stays on one line of the box: its thousands are grouped by
    // a non-breaking space.
    const auto bezZnaku = [](Money m) { return (m < Money() ? -m : m).format().replace(u' ', QChar(0x00A0)); };
    return QStringLiteral("Kwota %1 przekracza kwotę pozostałą do zapłaty za dokument %2: %3 (wartość %4, zapłacono "
                          "%5). Zapisać mimo to?")
        .arg(bezZnaku(n.kwota), n.dokument, bezZnaku(n.pozostalo()), bezZnaku(n.wartosc), bezZnaku(n.zaplacono));
}

} // namespace cash
