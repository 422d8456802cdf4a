#pragma once

// An independent check, in plain SQL, of what the bank statement services
// keep: every statement's sums are the sums of its lines (Null for zero),
// its closing balance is its opening balance plus the sums, its opening
// balance is the closing balance of the statement before it in the chain
// order, its lines are numbered 1..n and carry its date, month and year,
// and every sales, purchase and contract document has the paid amount that
// the cash documents and statement lines linked to it give. Used by the
// tests and by the kill -9 soak; each fault found is one line of text.

#include "platform/db/database.h"

#include <QStringList>

namespace spojnosc {

inline QStringList wiersze(platform::db::Database &db, const QString &opis, const QString &sql)
{
    QStringList out;
    const platform::db::RecordSet rs = db.snapshot(sql);
    for (const QVariantList &r : rs.rows()) {
        QStringList pola;
        for (const QVariant &v : r)
            pola << (v.isNull() ? QStringLiteral("Null") : v.toString());
        out << opis + QStringLiteral(": ") + pola.join(QLatin1Char(' '));
    }
    return out;
}

inline QStringList Bledy(platform::db::Database &db)
{
    QStringList b;
    b += wiersze(db, QStringLiteral("sumy"), QStringLiteral(
        "SELECT d.Indrba, d.Numer, d.SumaMa, d.SumaWn FROM badok d WHERE "
        "ifnull(d.SumaMa, -1) <> ifnull((SELECT nullif(sum(ifnull(p.Ma, 0)), 0) FROM bapoz p "
        "  WHERE p.Indrba = d.Indrba AND p.Numer = d.Numer), -1) "
        "OR ifnull(d.SumaWn, -1) <> ifnull((SELECT nullif(sum(ifnull(p.Wn, 0)), 0) FROM bapoz p "
        "  WHERE p.Indrba = d.Indrba AND p.Numer = d.Numer), -1)"));
    b += wiersze(db, QStringLiteral("saldo"), QStringLiteral(
        "SELECT Indrba, Numer, SaldoPocz, SaldoKonc FROM badok "
        "WHERE SaldoPocz IS NULL OR SaldoKonc IS NULL "
        "OR SaldoKonc <> SaldoPocz + ifnull(SumaMa, 0) - ifnull(SumaWn, 0)"));
    b += wiersze(db, QStringLiteral("lancuch"), QStringLiteral(
        "SELECT d.Indrba, d.Numer, d.SaldoPocz FROM badok d WHERE d.SaldoPocz <> ("
        "  SELECT p.SaldoKonc FROM badok p WHERE p.Indrba = d.Indrba AND (p.rok < d.rok OR (p.rok = d.rok AND "
        "  (p.miesiac < d.miesiac OR (p.miesiac = d.miesiac AND (Val(p.Numer) < Val(d.Numer) OR "
        "  (Val(p.Numer) = Val(d.Numer) AND p.Numer < d.Numer)))))) "
        "  ORDER BY p.rok DESC, p.miesiac DESC, Val(p.Numer) DESC, p.Numer DESC LIMIT 1)"));
    b += wiersze(db, QStringLiteral("pozycje"), QStringLiteral(
        "SELECT d.Indrba, d.Numer, count(p.Pozycja), min(p.Pozycja), max(p.Pozycja) FROM badok d "
        "LEFT JOIN bapoz p ON p.Indrba = d.Indrba AND p.Numer = d.Numer "
        "GROUP BY d.Indrba, d.Numer HAVING count(p.Pozycja) = 0 OR min(p.Pozycja) <> 1 "
        "OR max(p.Pozycja) <> count(p.Pozycja)"));
    b += wiersze(db, QStringLiteral("naglowek pozycji"), QStringLiteral(
        "SELECT p.Indrba, p.Numer, p.Pozycja FROM bapoz p LEFT JOIN badok d ON d.Indrba = p.Indrba "
        "AND d.Numer = p.Numer WHERE d.Numer IS NULL OR p.Data <> d.Data OR p.rok <> d.rok OR p.miesiac <> d.miesiac "
        "OR (p.Ma IS NULL) = (p.Wn IS NULL) OR ifnull(p.Ma, 1) <= 0 OR ifnull(p.Wn, 1) <= 0"));
    // What the linked rows pay, for a sales document receipts less
    // payouts, else payouts; amounts are whole grosze here, so the rounding
    // to two places changes nothing.
    const auto placi = [](const char *rodzaj, const char *rejestr, bool sprzedaz) {
        const QString kwota = sprzedaz ? QStringLiteral("ifnull(x.Ma, 0) - ifnull(x.Wn, 0)")
                                       : QStringLiteral("ifnull(x.Wn, 0)");
        QString s;
        for (const char *t : {"kadok", "bapoz"})
            s += QStringLiteral(" + ifnull((SELECT sum(%1) FROM %2 x WHERE x.ZRodzaj = '%3' AND x.ZRejestr = d.%4 "
                                "AND x.ZNumer = d.Numer), 0)")
                     .arg(kwota, QLatin1StringView(t), QLatin1StringView(rodzaj), QLatin1StringView(rejestr));
        return QStringLiteral("0") + s;
    };
    const auto linked = [](const char *rodzaj, const char *rejestr) {
        QString s;
        for (const char *t : {"kadok", "bapoz"})
            s += QStringLiteral(" OR EXISTS (SELECT 1 FROM %1 x WHERE x.ZRodzaj = '%2' AND x.ZRejestr = d.%3 "
                                "AND x.ZNumer = d.Numer)")
                     .arg(QLatin1StringView(t), QLatin1StringView(rodzaj), QLatin1StringView(rejestr));
        return QStringLiteral("(d.Zaplacono IS NOT NULL") + s + QStringLiteral(")");
    };
    for (const auto &[tabela, rodzaj, rejestr, sprzedaz] :
         {std::tuple{"fadok", "SPR", "Indrsp", true}, std::tuple{"zadok", "ZAK", "Indrza", false},
          std::tuple{"umrch", "RUM", "Indrum", false}}) {
        b += wiersze(db, QStringLiteral("zaplacono ") + QLatin1StringView(tabela),
                     QStringLiteral("SELECT d.%1, d.Numer, d.Zaplacono, %2 FROM %3 d WHERE %4 AND ifnull(d.Zaplacono, 0) <> %2")
                         .arg(QLatin1StringView(rejestr), placi(rodzaj, rejestr, sprzedaz), QLatin1StringView(tabela),
                              linked(rodzaj, rejestr)));
    }
    return b;
}

} // namespace spojnosc
