/*
 * Builds the choices for settling a sales document, a purchase document or a contract bill, and
 * reads the one chosen. The choice narrows step by step: the kinds on offer, the SQL for the
 * registers of a kind, the documents of a register, then the full data of one document. The kind
 * code and the register key from the earlier steps are the arguments of the later ones. Nothing is
 * kept between calls, so a document listed earlier can be gone when it is read, and that read then
 * returns nothing.
 */
#include "cash/rozliczenie.h"

#include "cash/kasa.h"
#include "cash/zaplacono.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rachunki.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "platform/values/dates.h"

namespace cash {

using platform::db::Database;

// The values are matched by position, so their order must follow the fields of ProgramySiostrzane.
ProgramySiostrzane ProgramySiostrzaneBiezace()
{
    using namespace core;
    return {PrgFaktury, PrgSprzedaz, PrgZakupy, PrgUmowy};
}

// Sales can be offered for every `rodzaj`, purchases and contracts only for kKW. With `umowy`
// alone set, kKW gets one entry and any other value gets an empty list.
std::vector<PozycjaListy> RozliczenieRodzaje(const QString &rodzaj, const ProgramySiostrzane &p)
{
    std::vector<PozycjaListy> l;
    if (p.faktury || p.sprzedaz)
        l.push_back({kSprzedaz, QStringLiteral("Sprzedaż")});
    if (rodzaj == kKW) {
        if (p.sprzedaz || p.zakupy)
            l.push_back({kZakup, QStringLiteral("Zakupy")});
        if (p.umowy)
            l.push_back({kUmowa, QStringLiteral("Umowy")});
    }
    return l;
}

QString RozliczenieRejestrySql(const QString &zRodzaj)
{
    // The ifnull keeps registers whose Dokumenty is Null: comparing Null with <> gives Null, and
    // WHERE would drop the row.
    if (zRodzaj == kSprzedaz)
        return QStringLiteral("SELECT Indrsp, Nazwa FROM swrsp WHERE ifnull(Dokumenty, '') <> 'FPRO;' ORDER BY nazwa");
    if (zRodzaj == kZakup)
        return QStringLiteral("SELECT Indrza, Nazwa FROM swrza ORDER BY nazwa");
    if (zRodzaj == kUmowa)
        return QStringLiteral("SELECT Indrum, Nazwa FROM swrum ORDER BY nazwa");
    // An unknown kind gives an empty string, so the caller must check it before running it as a
    // query.
    return {};
}

namespace {

// A Null amount counts as zero; any other value is taken as Money's raw integer, without scaling
// here.
Money kwota(const QVariant &v)
{
    return v.isNull() ? Money() : Money::fromRaw(v.toLongLong());
}

QString dzien(const QVariant &v)
{
    return platform::isoToShortDate(v.toString());
}

} // namespace

std::vector<PozycjaListy> RozliczenieDokumenty(Database &db, const QString &zRodzaj, qint64 zRejestr,
                                               const QString &rodzaj, bool nowy, qint64 indkon)
{
    QString sql;
    platform::db::Params p{zRejestr};
    // A document whose contractor row, or a bill whose contract or person
    // row, is gone is never listed: it would settle a party that names
    // nothing.
    if (zRodzaj == kSprzedaz) {
        // All three queries return the same five columns, because the loop below reads them by
        // index: key, number shown, value, paid, party. Sales and bills therefore select Numer
        // twice, while purchases show Numdok but are still identified by Numer.
        sql = QStringLiteral("SELECT d.Numer, d.Numer, d.WartBrutto, d.Zaplacono, s.Symbol FROM fadok d "
                             "JOIN swkon s ON s.Indkon = d.Indkon WHERE d.Indrsp = ? AND ")
            + KierunekSql(zRodzaj, QStringLiteral("d.WartBrutto"), KierunekDokumentu(rodzaj));
    } else if (zRodzaj == kZakup) {
        sql = QStringLiteral("SELECT d.Numer, d.Numdok, d.WartBrutto, d.Zaplacono, s.Symbol FROM zadok d "
                             "JOIN swkon s ON s.Indkon = d.Indkon WHERE d.Indrza = ? AND ")
            + KierunekSql(zRodzaj, QStringLiteral("d.WartBrutto"), KierunekDokumentu(rodzaj));
    } else if (zRodzaj == kUmowa) {
        sql = QStringLiteral("SELECT d.Numer, d.Numer, d.WartNetto, d.Zaplacono, b.Nazwisko FROM umrch d "
                             "JOIN umumo m ON m.Indrum = d.Indrum AND m.Numer = d.Numumo "
                             "JOIN swbio b ON b.Indbio = m.Indbio WHERE d.Indrum = ? AND ")
            + KierunekSql(zRodzaj, QStringLiteral("d.WartNetto"), KierunekDokumentu(rodzaj));
    } else {
        return {};
    }
    // A bill's party is a person from swbio, not a contractor, so this filter does not apply to
    // contracts. The key is appended second because its placeholder follows the register's; the
    // text from KierunekSql must therefore add no placeholder of its own.
    if (indkon > 0 && zRodzaj != kUmowa) {
        sql += QStringLiteral(" AND d.Indkon = ?");
        p.push_back(indkon);
    }
    // Val comes before the plain number so that 9 sorts ahead of 10, which text order would
    // reverse.
    sql += QStringLiteral(" ORDER BY d.rok, d.miesiac, Val(d.Numer), d.Numer");

    std::vector<PozycjaListy> l;
    platform::db::Cursor c = db.cursor(sql, p);
    while (c.next()) {
        const Money doZaplaty = Pozostalo(zRodzaj, kwota(c.value(2)), kwota(c.value(3)));
        // Only a new entry hides documents with nothing left to pay; otherwise they stay in the
        // list.
        if (nowy && !DoZaplaty(doZaplaty))
            continue;
        l.push_back({c.value(0).toString(), c.value(1).toString() + QStringLiteral("  ") + doZaplaty.format()
                                                + QStringLiteral("  [") + c.value(4).toString() + QLatin1Char(']')});
    }
    return l;
}

QString TytulPrzyciety(const QString &tytul)
{
    // Text of 255 characters passes unchanged; 256 becomes the first 252 plus three dots, again
    // 255.
    return tytul.size() > 255 ? tytul.left(252) + QStringLiteral("...") : tytul;
}

// Returns nothing for an unknown kind, a missing document, a missing payment figure or, with
// `niezaplacony`, a document with nothing left to pay.
std::optional<RozliczanyDokument> RozliczenieOdczyt(Database &db, const QString &zRodzaj, qint64 zRejestr,
                                                    const QString &zNumer, bool niezaplacony)
{
    RozliczanyDokument d;
    QString szczegol;
    if (zRodzaj == kSprzedaz || zRodzaj == kZakup) {
        const bool sprzedaz = zRodzaj == kSprzedaz;
        // The aliases Nr and Dzien let the code below read both tables alike. Dotyczy is selected
        // for purchases only, so it must not be read for sales.
        const platform::db::RecordSet rs = db.snapshot(
            sprzedaz ? QStringLiteral("SELECT Inddok, Numer AS Nr, Datawyst AS Dzien, Indkon, Nazkon, Adrkon FROM fadok "
                                      "WHERE Indrsp = ? AND Numer = ?")
                     : QStringLiteral("SELECT Inddok, Numdok AS Nr, Data AS Dzien, Indkon, Nazkon, Adrkon, Dotyczy FROM "
                                      "zadok WHERE Indrza = ? AND Numer = ?"),
            {zRejestr, zNumer});
        if (rs.isEmpty())
            return std::nullopt;
        d.indkon = rs.integer(QStringLiteral("Indkon"));
        d.nazkon = rs.text(QStringLiteral("Nazkon")) + QStringLiteral("\r\n") + rs.text(QStringLiteral("Adrkon"));
        d.dotyczy = rs.text(QStringLiteral("Inddok")) + QStringLiteral(" Nr ") + rs.text(QStringLiteral("Nr"))
            + QStringLiteral(" z dnia ") + dzien(rs.value(QStringLiteral("Dzien")));
        // A sales document is described by the name of its first item, a purchase by its own
        // Dotyczy.
        if (sprzedaz)
            szczegol = db.scalar(QStringLiteral("SELECT Nazwa FROM fapoz WHERE Indrsp = ? AND Numer = ? AND Pozycja = 1"),
                                 {zRejestr, zNumer})
                           .toString();
        else
            szczegol = rs.text(QStringLiteral("Dotyczy"));
    } else if (zRodzaj == kUmowa) {
        const platform::db::RecordSet rs = db.snapshot(
            QStringLiteral("SELECT u.Numer, u.Data, m.Przedmiot, b.Indbio, b.Nazwisko, "
                           "b.Imie, b.Kod, b.Miejscowosc, b.ulica, b.Nrdomu FROM umrch u "
                           "LEFT JOIN umumo m ON m.Indrum = u.Indrum AND m.Numer = u.Numumo "
                           "LEFT JOIN swbio b ON b.Indbio = m.Indbio WHERE u.Indrum = ? AND u.Numer = ?"),
            {zRejestr, zNumer});
        if (rs.isEmpty())
            return std::nullopt;
        // For a bill, `indkon` carries the person's Indbio, so its meaning depends on the kind.
        d.indkon = rs.integer(QStringLiteral("Indbio"));
        d.nazkon = rs.text(QStringLiteral("Nazwisko")) + QLatin1Char(' ') + rs.text(QStringLiteral("Imie"))
            + QStringLiteral("\r\n")
            + core::AdresLinia(rs.text(QStringLiteral("Kod")), rs.text(QStringLiteral("Miejscowosc")),
                               rs.text(QStringLiteral("ulica")), rs.text(QStringLiteral("Nrdomu")), QString());
        d.dotyczy = QStringLiteral("Rachunek Nr ") + rs.text(QStringLiteral("Numer")) + QStringLiteral(" z dnia ")
            + dzien(rs.value(QStringLiteral("Data")));
        szczegol = rs.text(QStringLiteral("Przedmiot"));
    } else {
        return std::nullopt;
    }
    // The one paid figure, as the lists show it.
    const std::optional<ZaplataDokumentu> z = Zaplata(db, zRodzaj, zRejestr, zNumer);
    if (!z)
        return std::nullopt;
    d.doZaplaty = z->pozostalo();
    if (niezaplacony && !DoZaplaty(d.doZaplaty))
        return std::nullopt;
    if (!szczegol.isEmpty())
        d.dotyczy += QStringLiteral(" - ") + szczegol;
    // The cut comes after the detail is appended, so the limit covers the whole text and the
    // number and date at the front outlast the detail.
    d.dotyczy = TytulPrzyciety(d.dotyczy);
    return d;
}

// Only shows the message; the caller must reload the list itself for the text to be true.
void KomunikatRozliczanyNieIstnieje(core::Rozmowa &rozmowa)
{
    rozmowa.komunikat(core::MessageBox::Information, core::ProgramTytul(),
                      QStringLiteral("Wybrany dokument do rozliczenia nie jest już dostępny (został usunięty lub "
                                     "rozliczony). Lista dokumentów została odświeżona; wybierz dokument ponownie."));
}

} // namespace cash
