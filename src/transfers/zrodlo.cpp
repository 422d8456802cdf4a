/*
 * Offers the documents a transfer can be made for and reads the chosen one into the values the
 * transfer takes over. The list query is first built as text with its bound values, then run and
 * turned into entries; the number kept in an entry is what the single-document read looks up. Both
 * paths take the amount due from the cash module, so the list and the filled-in amount follow one
 * rule. The code only reads, and each lookup is a query of its own.
 */
#include "transfers/zrodlo.h"

#include "cash/zaplacono.h"
#include "core/programcontext.h"
#include "platform/db/database.h"
#include "platform/values/dates.h"

namespace transfers {

using platform::db::Database;
using platform::db::RecordSet;

QList<QPair<QString, QString>> ZrodloRodzaje(bool faktury, bool sprzedaz, bool zakupy, bool umowy)
{
    QList<QPair<QString, QString>> r;
    if (sprzedaz || faktury)
        r.append({kZrodloSprzedaz, QStringLiteral("Sprzedaż")});
    if (sprzedaz || zakupy)
        r.append({kZrodloZakupy, QStringLiteral("Zakupy")});
    if (umowy)
        r.append({kZrodloUmowy, QStringLiteral("Umowy")});
    return r;
}

// The program flags are read at each call, so a list built earlier does not follow a later change
// of them.
QList<QPair<QString, QString>> ZrodloRodzajeBiezace()
{
    using namespace core;
    return ZrodloRodzaje(PrgFaktury, PrgSprzedaz, PrgZakupy, PrgUmowy);
}

ZapytanieZrodla ZrodloDokumentySql(const QString &rodzaj, qint64 rejestr, bool poprawa, qint32 indkon,
                                   qint32 indbio)
{
    ZapytanieZrodla z;
    // The register is the first placeholder in both query texts, and the payee filter adds the
    // second one after it. Values must be appended in the order their question marks appear.
    z.params << rejestr;
    QString sql;
    // Every list of settled documents offers by one rule: documents paid by
    // payouts, in a new transfer and a corrected one alike; a new transfer
    // only those with something left to pay.
    const auto kolumnaDoZaplaty = [&](const QString &wartosc, const QString &zaplacono) {
        // The kind goes in as a quoted literal because this expression also stands in the column
        // list, ahead of the register's placeholder; a bound value there would shift the order. It
        // is called only in the branches that have already matched a known kind.
        return cash::PozostaloSql(platform::db::sqlQuote(rodzaj), wartosc, zaplacono);
    };
    // The direction condition holds for every list. The amount-due condition is left out for a
    // correction, so a document already paid in full can still be found there.
    const auto warunki = [&](const QString &wartosc, const QString &zaplacono) {
        QString w = QStringLiteral(" AND ") + cash::KierunekSql(rodzaj, wartosc, cash::Kierunek::Wyplaty);
        if (!poprawa)
            w += QStringLiteral(" AND ") + cash::DoZaplatySql(kolumnaDoZaplaty(wartosc, zaplacono));
        return w;
    };
    if (rodzaj == kZrodloSprzedaz || rodzaj == kZrodloZakupy) {
        const bool spr = rodzaj == kZrodloSprzedaz;
        const QString tabela = spr ? QStringLiteral("fadok") : QStringLiteral("zadok");
        const QString brutto = tabela + QStringLiteral(".WartBrutto");
        const QString zaplacono = tabela + QStringLiteral(".Zaplacono");
        // The four-argument arg() fills all places in one pass, so the inserted SQL is not
        // searched for place markers again. The inner join leaves out documents whose contractor
        // has no record in swkon.
        sql = QStringLiteral("SELECT %1.Numer, %1.%2, %3, swkon.Symbol FROM %1, swkon WHERE %1.Indkon = "
                             "swkon.Indkon AND %1.%4 = ?")
                  .arg(tabela, spr ? QStringLiteral("Numer") : QStringLiteral("Numdok"),
                       kolumnaDoZaplaty(brutto, zaplacono), spr ? QStringLiteral("Indrsp") : QStringLiteral("Indrza"))
            + warunki(brutto, zaplacono);
        if (indkon > 0) {
            sql += QStringLiteral(" AND swkon.Indkon = ?");
            z.params << indkon;
        }
        // Val sorts by numeric value, so 9 comes before 10, where text order would put "10" first.
        // The plain number then orders those with equal values.
        sql += QStringLiteral(" ORDER BY %1.rok, %1.miesiac, Val(%1.Numer), %1.Numer").arg(tabela);
    } else if (rodzaj == kZrodloUmowy) {
        const QString netto = QStringLiteral("umrch.WartNetto");
        const QString zaplacono = QStringLiteral("umrch.Zaplacono");
        // Numer is selected twice to keep the same four column positions as the other query, since
        // the rows are read by position. A bill reaches its person through the contract, matched
        // by both register and number.
        sql = QStringLiteral("SELECT umrch.Numer, umrch.Numer, %1, swbio.Nazwisko FROM umrch, umumo, swbio WHERE "
                             "umrch.Indrum = umumo.Indrum AND umrch.Numumo = umumo.Numer AND umumo.Indbio = "
                             "swbio.Indbio AND umrch.Indrum = ?")
                  .arg(kolumnaDoZaplaty(netto, zaplacono))
            + warunki(netto, zaplacono);
        if (indbio > 0) {
            sql += QStringLiteral(" AND swbio.Indbio = ?");
            z.params << indbio;
        }
        sql += QStringLiteral(" ORDER BY umrch.rok, umrch.miesiac, Val(umrch.Numer), umrch.Numer");
    } else {
        // The register was already added, so it is removed to return a wholly empty query.
        z.params.clear();
        return z;
    }
    z.sql = sql;
    return z;
}

std::vector<ZrodloWpis> ZrodloDokumenty(Database &db, const QString &rodzaj, qint64 rejestr, bool poprawa,
                                        qint32 indkon, qint32 indbio)
{
    std::vector<ZrodloWpis> wpisy;
    const ZapytanieZrodla z = ZrodloDokumentySql(rodzaj, rejestr, poprawa, indkon, indbio);
    if (z.sql.isEmpty())
        return wpisy;
    const RecordSet rs = db.snapshot(z.sql, z.params);
    for (const QVariantList &row : rs.rows()) {
        // The column holds ten-thousandths, so a raw 1234500 is 123.45.
        const Money due = Money::fromRaw(row.at(2).toLongLong());
        // Column 0 is the key for reading the document later, column 1 what the user sees. For
        // purchases they differ: Numer against Numdok.
        wpisy.push_back({row.at(0).toString(), row.at(1).toString() + QStringLiteral("  ") + due.format()
                                                   + QStringLiteral("  [") + row.at(3).toString()
                                                   + QLatin1Char(']')});
    }
    return wpisy;
}

namespace {

// A null date gives an empty text, and the title then ends after "z dnia".
QString dzien(const QVariant &v)
{
    return v.toDate().toString(QLatin1StringView(platform::kShortDateFormat));
}

} // namespace

std::optional<ZrodloDokument> ZrodloDokumentOdczyt(Database &db, const QString &rodzaj, qint64 rejestr,
                                                   const QString &numer)
{
    ZrodloDokument d;
    // What is still due: the one paid figure, as the document lists show it.
    const std::optional<cash::ZaplataDokumentu> zaplata = cash::Zaplata(db, rodzaj, rejestr, numer);
    if (!zaplata)
        return std::nullopt;
    if (rodzaj == kZrodloSprzedaz || rodzaj == kZrodloZakupy) {
        const bool spr = rodzaj == kZrodloSprzedaz;
        // The aliases Nr and Dzien give both tables the same column names, so one piece of code
        // below builds the title. A purchase is found by Numer but titled with Numdok.
        const RecordSet rs = db.snapshot(
            spr ? QStringLiteral("SELECT Indkon, Nazkon, Adrkon, Inddok, Numer AS Nr, Datawyst AS Dzien FROM fadok "
                                 "WHERE Indrsp = ? AND Numer = ?")
                : QStringLiteral("SELECT Indkon, Nazkon, Adrkon, Inddok, Numdok AS Nr, Data AS Dzien FROM zadok "
                                 "WHERE Indrza = ? AND Numer = ?"),
            {rejestr, numer});
        // The paid figure came from an earlier read, so the row is checked again here.
        if (rs.isEmpty())
            return std::nullopt;
        d.kwota = zaplata->pozostalo();
        d.indkon = qint32(rs.integer(QStringLiteral("Indkon")));
        d.nazwa = rs.text(QStringLiteral("Nazkon"));
        d.adres = rs.text(QStringLiteral("Adrkon"));
        d.tytul = rs.text(QStringLiteral("Inddok")) + QStringLiteral(" Nr ") + rs.text(QStringLiteral("Nr"))
            + QStringLiteral(" z dnia ") + dzien(rs.value(QStringLiteral("Dzien")));
        // The name and address from the document stay only when there is no contractor number or
        // no record for it. The account has no such fallback and stays unset.
        if (d.indkon > 0) {
            const RecordSet k = db.snapshot(QStringLiteral("SELECT * FROM swkon WHERE Indkon = ?"), {d.indkon});
            if (!k.isEmpty()) {
                const Odbiorca o = OdbiorcaKontrahent(k);
                d.nazwa = o.nazwa;
                d.adres = o.adres;
                d.rachunek = o.rachunek;
            }
        }
        return d;
    }
    if (rodzaj == kZrodloUmowy) {
        const RecordSet rs = db.snapshot(
            QStringLiteral("SELECT swbio.Indbio, "
                           "swbio.Nazwisko, swbio.Imie, swbio.Kod, swbio.Miejscowosc, swbio.Ulica, swbio.Nrdomu, "
                           "umrch.Numer AS Nr, umrch.Data AS Dzien FROM umrch, umumo, swbio WHERE umrch.Indrum = ? "
                           "AND umrch.Numer = ? AND umrch.Indrum = umumo.Indrum AND umrch.Numumo = umumo.Numer "
                           "AND umumo.Indbio = swbio.Indbio"),
            {rejestr, numer});
        if (rs.isEmpty())
            return std::nullopt;
        d.kwota = zaplata->pozostalo();
        d.indbio = qint32(rs.integer(QStringLiteral("Indbio")));
        d.tytul = QStringLiteral("Rachunek Nr ") + rs.text(QStringLiteral("Nr")) + QStringLiteral(" z dnia ")
            + dzien(rs.value(QStringLiteral("Dzien")));
        const RecordSet b = db.snapshot(QStringLiteral("SELECT * FROM swbio WHERE Indbio = ?"), {d.indbio});
        // The joined row carries the name and address columns too, so it can stand in when the
        // person's full record is not found. It has no account columns, which is why the account
        // is taken only from the full record.
        const Odbiorca o = OdbiorcaPracownik(b.isEmpty() ? rs : b);
        d.nazwa = o.nazwa;
        d.adres = o.adres;
        if (!b.isEmpty())
            d.rachunek = o.rachunek;
        return d;
    }
    // Reached by a kind that has a paid figure but no branch above.
    return std::nullopt;
}

} // namespace transfers
