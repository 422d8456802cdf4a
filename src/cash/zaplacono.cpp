#include "cash/zaplacono.h"

#include "cash/kasa.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"

#include <QDate>

namespace cash {

using platform::Money;
using platform::db::Database;
using platform::db::DbError;

namespace {

// One settled table: its name, register column, value column, how its
// program shows its number, and whether receipts (Ma) or payouts (Wn) pay
// it. A sales document is paid by receipts and paid back by payouts (a
// correction invoice of a negative value is settled by a payout), so its
// paid amount is the receipts less the payouts.
struct Rozliczany {
    const char *tabela;
    const char *rejestr;
    const char *wartosc;
    const char *dokument;
    bool wplaty;
};

std::optional<Rozliczany> rozliczany(const QString &rodzaj)
{
    if (rodzaj == kSprzedaz)
        return Rozliczany{"fadok", "Indrsp", "WartBrutto", "ifnull(Inddok || ' ', '') || Numer", true};
    if (rodzaj == kZakup)
        return Rozliczany{"zadok", "Indrza", "WartBrutto", "ifnull(Inddok || ' ', '') || ifnull(Numdok, Numer)",
                          false};
    if (rodzaj == kUmowa)
        return Rozliczany{"umrch", "Indrum", "WartNetto", "'RU ' || Numer", false};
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

// What the rows of `tabela` linked to the document pay, each row's amount
// as its list shows it (in grosze, an older row stored with a fraction
// too): for a sales document their receipts less their payouts, for the
// others their payouts. Only the rows of `tylko` (in the same table) when
// given.
Money sumaPowiazanych(Database &db, const char *tabela, bool wplaty, const QString &rodzaj, qint64 rejestr,
                      const QString &numer, const WierszeZastepowane *tylko = nullptr)
{
    QString sql = QStringLiteral("SELECT sum(%2), sum(%3) FROM %1 WHERE ZRodzaj = ? AND ZRejestr = ? AND ZNumer = ?")
                      .arg(QLatin1StringView(tabela), GroszeSql(QStringLiteral("Ma")), GroszeSql(QStringLiteral("Wn")));
    QVariantList parametry{rodzaj, rejestr, numer};
    if (tylko) {
        if (qstrcmp(tylko->tabela, tabela) != 0 || tylko->numer.isEmpty())
            return Money();
        sql += QStringLiteral(" AND %1 = ? AND Numer = ?").arg(QLatin1StringView(tylko->kolumna));
        parametry << tylko->rejestr << tylko->numer;
    }
    const platform::db::RecordSet rs = db.snapshot(sql, parametry);
    const Money ma = suma(rs.value(0));
    const Money wn = suma(rs.value(1));
    return wplaty ? ma - wn : wn;
}

Money powiazane(Database &db, const ZaplataDokumentu &z, const WierszeZastepowane *tylko = nullptr)
{
    return sumaPowiazanych(db, "kadok", z.wplaty, z.rodzaj, z.rejestr, z.numer, tylko)
        + sumaPowiazanych(db, "bapoz", z.wplaty, z.rodzaj, z.rejestr, z.numer, tylko);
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

Kierunek KierunekZaplaty(const QString &rodzaj, Money wartosc)
{
    const std::optional<Rozliczany> r = rozliczany(rodzaj.toUpper());
    const Money w = Grosze(wartosc);
    if (!r || w == Money())
        return Kierunek::Brak;
    // A sale's paid amount is receipts less payouts: its correction is paid
    // back by payouts. A purchase or a bill counts payouts only.
    if (r->wplaty)
        return w > Money() ? Kierunek::Wplaty : Kierunek::Wyplaty;
    return w > Money() ? Kierunek::Wyplaty : Kierunek::Brak;
}

Kierunek KierunekDokumentu(const QString &rodzaj)
{
    return rodzaj == kKP ? Kierunek::Wplaty : Kierunek::Wyplaty;
}

QString KierunekSql(const QString &rodzaj, const QString &wartosc, Kierunek k)
{
    const std::optional<Rozliczany> r = rozliczany(rodzaj.toUpper());
    if (!r || k == Kierunek::Brak || (!r->wplaty && k == Kierunek::Wplaty))
        return QStringLiteral("0");
    return GroszeSql(wartosc) + (k == Kierunek::Wplaty || !r->wplaty ? QStringLiteral(" > 0") : QStringLiteral(" < 0"));
}

Money Pozostalo(const QString &rodzaj, Money wartosc, Money zaplacono)
{
    const std::optional<Rozliczany> r = rozliczany(rodzaj.toUpper());
    return platform::pozostaloDoZaplaty(wartosc, zaplacono, r && r->wplaty);
}

QString PozostaloSql(const QString &rodzaj, const QString &wartosc, const QString &zaplacono)
{
    // The connection's own function, which works it out by Pozostalo itself;
    // the negative value paid back is that of a kind paid by receipts, as
    // the table of settled kinds says (a kind in any case).
    QStringList wplatami;
    for (const QString &k : {kSprzedaz, kZakup, kUmowa})
        if (rozliczany(k)->wplaty)
            wplatami << platform::db::sqlQuote(k);
    return QStringLiteral("Pozostalo(%1, %2, %3 COLLATE NOCASE IN (%4))")
        .arg(wartosc, zaplacono, rodzaj, wplatami.join(QStringLiteral(", ")));
}

QString DoZaplatySql(const QString &pozostalo)
{
    return QStringLiteral("%1 > 0").arg(pozostalo);
}

Money ZaplataDokumentu::obce() const
{
    return Grosze(zapisano) - powiazane;
}

Money ZaplataDokumentu::zaplaconoPrzy(Money powiazanePo) const
{
    return Grosze(obce() + powiazanePo);
}

Money ZaplataDokumentu::pozostalo() const
{
    return Pozostalo(rodzaj, wartosc, zaplacono());
}

std::optional<ZaplataDokumentu> Zaplata(Database &db, const QVariant &rodzaj, const QVariant &rejestr,
                                        const QVariant &numer, const WierszeZastepowane *zastepowane)
{
    if (rodzaj.isNull() || rodzaj.toString().isEmpty())
        return std::nullopt;
    const std::optional<Rozliczany> cel = rozliczany(rodzaj.toString().toUpper());
    // A kind chosen without its register or document settles nothing yet.
    bool liczba = false;
    const qint64 idRejestru = rejestr.toLongLong(&liczba);
    if (!cel || rejestr.isNull() || !liczba || numer.isNull() || numer.toString().isEmpty())
        return std::nullopt;
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Numer, %1, Zaplacono, %2 FROM %3 WHERE %4 = ? AND Numer = ?")
            .arg(QLatin1StringView(cel->wartosc), QLatin1StringView(cel->dokument), QLatin1StringView(cel->tabela),
                 QLatin1StringView(cel->rejestr)),
        {idRejestru, numer.toString()});
    if (rs.isEmpty())
        return std::nullopt;
    ZaplataDokumentu z;
    // The links name the document as the user chose it; the database
    // compares kinds and numbers as it compares them everywhere.
    z.rodzaj = rodzaj.toString();
    z.tabela = QString::fromLatin1(cel->tabela);
    z.kolumnaRejestru = QString::fromLatin1(cel->rejestr);
    z.rejestr = idRejestru;
    z.numer = rs.value(0).toString();
    z.wplaty = cel->wplaty;
    z.dokument = rs.value(3).toString().trimmed();
    z.wartosc = Grosze(suma(rs.value(1)));
    z.zapisano = suma(rs.value(2));
    z.powiazane = powiazane(db, z);
    if (zastepowane)
        z.zastepowane = powiazane(db, z, zastepowane);
    return z;
}

void ZmianaZaplat::przed(Database &db, const QVariant &rodzaj, const QVariant &rejestr, const QVariant &numer)
{
    const QString link = rodzaj.toString().toLower() + QLatin1Char('\n') + rejestr.toString() + QLatin1Char('\n')
        + numer.toString().toLower();
    if (m_linki.contains(link))
        return;
    m_linki.insert(link);
    std::optional<ZaplataDokumentu> z = Zaplata(db, rodzaj, rejestr, numer);
    if (!z)
        return;
    for (const ZaplataDokumentu &d : m_dokumenty)
        if (d.tabela == z->tabela && d.rejestr == z->rejestr && d.numer == z->numer)
            return;
    m_dokumenty.push_back(std::move(*z));
}

void ZmianaZaplat::AktualizujZaplacono(Database &db, const core::KrokPracy &krok) const
{
    const QString etap = QStringLiteral("zapisywanie zapłat rozliczonych dokumentów");
    if (krok)
        krok(etap);
    qint64 zapisane = 0;
    for (const ZaplataDokumentu &d : m_dokumenty) {
        if (krok && ++zapisane % core::kWierszeNaKrok == 0)
            krok(etap);
        const Money po = powiazane(db, d);
        db.execute(QStringLiteral("UPDATE %1 SET Zaplacono = ?, datazap = ? WHERE %2 = ? AND Numer = ?")
                       .arg(d.tabela, d.kolumnaRejestru),
                   {QVariant::fromValue(d.zaplaconoPrzy(po)), QDate::currentDate(), d.rejestr, d.numer});
    }
}

ZgodaRozliczenia ZgodaNaRozliczenie(Database &db, const QVariant &rodzaj, const QVariant &rejestr,
                                    const QVariant &numer, Money ma, Money wn, const WierszeZastepowane &zastepowane,
                                    core::Rozmowa &rozmowa, const QString &tytul)
{
    const std::optional<ZaplataDokumentu> z = Zaplata(db, rodzaj, rejestr, numer, &zastepowane);
    if (!z)
        return ZgodaRozliczenia::Tak;
    const Money kwota = z->wplaty ? ma - wn : wn;
    // Each figure stays on one line of the box: its thousands are grouped by
    // a non-breaking space.
    const auto kwotaTekst = [](Money m) { return m.format().replace(u' ', QChar(0x00A0)); };
    const Money zaplacono = z->zaplaconoBezZastepowanych();
    const Money pozostalo = Pozostalo(z->rodzaj, z->wartosc, zaplacono);
    const QString figury =
        QStringLiteral("(wartość %1, zapłacono %2)").arg(kwotaTekst(z->wartosc), kwotaTekst(zaplacono));
    const Kierunek kierunek = KierunekZaplaty(z->rodzaj, z->wartosc);
    if (kierunek == Kierunek::Brak && z->wartosc != Money()) {
        // Money to receive: what our rows paid on it stays as it was.
        if (kwota == z->zastepowane)
            return ZgodaRozliczenia::Tak;
        rozmowa.komunikat(core::MessageBox::Warning, tytul,
                          QStringLiteral("Dokumentu %1 nie rozlicza się wypłatą: do zapłaty %2 %3 to kwota do "
                                         "otrzymania. Wybierz inny dokument albo usuń rozliczenie.")
                              .arg(z->dokument, kwotaTekst(pozostalo), figury));
        return ZgodaRozliczenia::Odmowa;
    }
    // Beyond what is due: the rows pay towards the document (they lessen
    // what is left on it) and leave it below zero, both told by the one rule
    // of what is left, in the document's own direction.
    const Money poZapisie = z->zaplaconoPrzy(z->powiazane - z->zastepowane + kwota);
    const bool ponad = Pozostalo(z->rodzaj, z->wartosc, kwota) < Pozostalo(z->rodzaj, z->wartosc, Money())
        && Pozostalo(z->rodzaj, z->wartosc, poZapisie) < Money();
    if (!ponad)
        return ZgodaRozliczenia::Tak;
    const QString pytanie = QStringLiteral("Kwota %1 przekracza kwotę pozostałą do zapłaty za dokument %2: %3 %4. "
                                           "Zapisać mimo to?")
                                .arg(kwotaTekst(kwota < Money() ? -kwota : kwota), z->dokument, kwotaTekst(pozostalo),
                                     figury);
    return rozmowa.pytanie(core::MessageBox::Question, tytul, pytanie, false) ? ZgodaRozliczenia::Tak
                                                                               : ZgodaRozliczenia::Rezygnacja;
}

} // namespace cash
