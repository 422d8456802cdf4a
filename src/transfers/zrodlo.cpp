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

QList<QPair<QString, QString>> ZrodloRodzajeBiezace()
{
    using namespace core;
    return ZrodloRodzaje(PrgFaktury, PrgSprzedaz, PrgZakupy, PrgUmowy);
}

QString ZrodloRejestrySql(const QString &rodzaj)
{
    if (rodzaj == kZrodloSprzedaz)
        return QStringLiteral("SELECT Indrsp, Nazwa FROM swrsp WHERE Dokumenty <> 'FPRO;' ORDER BY Nazwa");
    if (rodzaj == kZrodloZakupy)
        return QStringLiteral("SELECT Indrza, Nazwa FROM swrza ORDER BY Nazwa");
    if (rodzaj == kZrodloUmowy)
        return QStringLiteral("SELECT Indrum, Nazwa FROM swrum ORDER BY Nazwa");
    return {};
}

ZapytanieZrodla ZrodloDokumentySql(const QString &rodzaj, qint64 rejestr, bool poprawa, qint32 indkon,
                                   qint32 indbio)
{
    ZapytanieZrodla z;
    z.params << rejestr;
    QString sql;
    // What is left to pay and whether a new transfer may still be made for
    // the document, by the rule every list of settled documents follows.
    const auto doZaplaty = [](const QString &wartosc, const QString &zaplacono) {
        return cash::PozostaloSql(wartosc, zaplacono);
    };
    // A purchase or a bill of a negative value is the supplier's or the
    // person's to pay back, never one a transfer pays.
    const auto niezaplacony = [&doZaplaty](const QString &wartosc, const QString &zaplacono) {
        return QStringLiteral(" AND ") + cash::DoZaplatySql(doZaplaty(wartosc, zaplacono));
    };
    const auto dodatni = [](const QString &wartosc) {
        return QStringLiteral(" AND %1 >= 0").arg(cash::GroszeSql(wartosc));
    };
    if (rodzaj == kZrodloSprzedaz) {
        const QString brutto = QStringLiteral("fadok.WartBrutto");
        const QString zaplacono = QStringLiteral("fadok.Zaplacono");
        // A correction's refund still due, as a positive amount: what was
        // paid back (below zero) less its value.
        sql = QStringLiteral("SELECT fadok.Numer, fadok.Numer, %1, swkon.Symbol FROM fadok, swkon WHERE "
                             "fadok.Indkon = swkon.Indkon AND fadok.Indrsp = ? AND %2")
                  .arg(doZaplaty(brutto, zaplacono), cash::ZnakWartosciSql(brutto, true));
        if (!poprawa)
            sql += niezaplacony(brutto, zaplacono);
        if (indkon > 0) {
            sql += QStringLiteral(" AND swkon.Indkon = ?");
            z.params << indkon;
        }
        sql += QStringLiteral(" ORDER BY fadok.rok, fadok.miesiac, Val(fadok.Numer), fadok.Numer");
    } else if (rodzaj == kZrodloZakupy) {
        const QString brutto = QStringLiteral("zadok.WartBrutto");
        const QString zaplacono = QStringLiteral("zadok.Zaplacono");
        sql = QStringLiteral("SELECT zadok.Numer, zadok.Numdok, %1, swkon.Symbol FROM zadok, swkon WHERE "
                             "zadok.Indkon = swkon.Indkon AND zadok.Indrza = ?")
                  .arg(doZaplaty(brutto, zaplacono));
        if (!poprawa)
            sql += niezaplacony(brutto, zaplacono) + dodatni(brutto);
        if (indkon > 0) {
            sql += QStringLiteral(" AND swkon.Indkon = ?");
            z.params << indkon;
        }
        sql += QStringLiteral(" ORDER BY zadok.rok, zadok.miesiac, Val(zadok.Numer), zadok.Numer");
    } else if (rodzaj == kZrodloUmowy) {
        const QString netto = QStringLiteral("umrch.WartNetto");
        const QString zaplacono = QStringLiteral("umrch.Zaplacono");
        sql = QStringLiteral("SELECT umrch.Numer, umrch.Numer, %1, swbio.Nazwisko FROM umrch, umumo, swbio WHERE "
                             "umrch.Indrum = umumo.Indrum AND umrch.Numumo = umumo.Numer AND umumo.Indbio = "
                             "swbio.Indbio AND umrch.Indrum = ?")
                  .arg(doZaplaty(netto, zaplacono));
        if (!poprawa)
            sql += niezaplacony(netto, zaplacono) + dodatni(netto);
        if (indbio > 0) {
            sql += QStringLiteral(" AND swbio.Indbio = ?");
            z.params << indbio;
        }
        sql += QStringLiteral(" ORDER BY umrch.rok, umrch.miesiac, Val(umrch.Numer), umrch.Numer");
    } else {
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
        const Money due = Money::fromRaw(row.at(2).toLongLong());
        wpisy.push_back({row.at(0).toString(), row.at(1).toString() + QStringLiteral("  ") + due.format()
                                                   + QStringLiteral("  [") + row.at(3).toString()
                                                   + QLatin1Char(']')});
    }
    return wpisy;
}

namespace {

QString dzien(const QVariant &v)
{
    return v.toDate().toString(QLatin1StringView(platform::kShortDateFormat));
}

// What is still due: the one paid figure, as the document lists show it
// (for a sales correction the refund still due, above zero while unpaid).
Money doZaplaty(Database &db, const QString &rodzaj, qint64 rejestr, const QString &numer, const RecordSet &rs)
{
    if (const std::optional<cash::ZaplataDokumentu> z = cash::Zaplata(db, rodzaj, rejestr, numer))
        return z->pozostalo();
    return cash::Pozostalo(Money::fromRaw(rs.integer(QStringLiteral("Wartosc"))),
                           Money::fromRaw(rs.integer(QStringLiteral("Zaplacono"))));
}

} // namespace

std::optional<ZrodloDokument> ZrodloDokumentOdczyt(Database &db, const QString &rodzaj, qint64 rejestr,
                                                   const QString &numer)
{
    ZrodloDokument d;
    if (rodzaj == kZrodloSprzedaz || rodzaj == kZrodloZakupy) {
        const bool spr = rodzaj == kZrodloSprzedaz;
        const RecordSet rs = db.snapshot(
            spr ? QStringLiteral("SELECT WartBrutto AS Wartosc, ifnull(Zaplacono, 0) AS Zaplacono, Indkon, Nazkon, "
                                 "Adrkon, Inddok, Numer AS Nr, Datawyst AS Dzien FROM fadok WHERE Indrsp = ? AND "
                                 "Numer = ?")
                : QStringLiteral("SELECT WartBrutto AS Wartosc, ifnull(Zaplacono, 0) AS Zaplacono, Indkon, Nazkon, "
                                 "Adrkon, Inddok, Numdok AS Nr, Data AS Dzien FROM zadok WHERE Indrza = ? AND "
                                 "Numer = ?"),
            {rejestr, numer});
        if (rs.isEmpty())
            return std::nullopt;
        d.kwota = doZaplaty(db, rodzaj, rejestr, numer, rs);
        d.indkon = qint32(rs.integer(QStringLiteral("Indkon")));
        d.nazwa = rs.text(QStringLiteral("Nazkon"));
        d.adres = rs.text(QStringLiteral("Adrkon"));
        d.tytul = rs.text(QStringLiteral("Inddok")) + QStringLiteral(" Nr ") + rs.text(QStringLiteral("Nr"))
            + QStringLiteral(" z dnia ") + dzien(rs.value(QStringLiteral("Dzien")));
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
            QStringLiteral("SELECT umrch.WartNetto AS Wartosc, ifnull(umrch.Zaplacono, 0) AS Zaplacono, swbio.Indbio, "
                           "swbio.Nazwisko, swbio.Imie, swbio.Kod, swbio.Miejscowosc, swbio.Ulica, swbio.Nrdomu, "
                           "umrch.Numer AS Nr, umrch.Data AS Dzien FROM umrch, umumo, swbio WHERE umrch.Indrum = ? "
                           "AND umrch.Numer = ? AND umrch.Indrum = umumo.Indrum AND umrch.Numumo = umumo.Numer "
                           "AND umumo.Indbio = swbio.Indbio"),
            {rejestr, numer});
        if (rs.isEmpty())
            return std::nullopt;
        d.kwota = doZaplaty(db, rodzaj, rejestr, numer, rs);
        d.indbio = qint32(rs.integer(QStringLiteral("Indbio")));
        d.tytul = QStringLiteral("Rachunek Nr ") + rs.text(QStringLiteral("Nr")) + QStringLiteral(" z dnia ")
            + dzien(rs.value(QStringLiteral("Dzien")));
        const RecordSet b = db.snapshot(QStringLiteral("SELECT * FROM swbio WHERE Indbio = ?"), {d.indbio});
        const Odbiorca o = OdbiorcaPracownik(b.isEmpty() ? rs : b);
        d.nazwa = o.nazwa;
        d.adres = o.adres;
        if (!b.isEmpty())
            d.rachunek = o.rachunek;
        return d;
    }
    return std::nullopt;
}

} // namespace transfers
