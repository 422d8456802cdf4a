/*
 * Decodes stored texts and database rows into the fields of a Przelew, and composes account
 * numbers and titles from their parts. The "LIST v;t" texts are split in one place, and the
 * lookups between kind codes, stored kind texts and title texts go through it. An account number
 * passes one chain: digits are filtered, their count is checked, then the check digits.
 * PrzelewOdczyt reads a bapbk row and hands it to PrzelewPola, which settles the kind first
 * because the kind decides which columns are read. Nothing here writes to the database or keeps
 * state between calls.
 */
#include "transfers/przelew.h"

#include "platform/db/database.h"
#include "core/rachunki.h"

namespace transfers {

using platform::db::Database;
using platform::db::RecordSet;

QString RodzajTekst(const QString &kod)
{
    return ListaTekst(kListaRodzaj, kod);
}

QString RodzajKod(const QString &tekst)
{
    // The comparison is exact, so "Podatek" gives "P" but "podatek" gives "". PrzelewPola then
    // treats a row with an unknown kind text like a standard one, and ZapiszPrzelew refuses it
    // until a kind is chosen.
    for (const auto &[wartosc, opis] : ListaWpisy(kListaRodzaj))
        if (opis == tekst)
            return wartosc;
    return {};
}

QList<QPair<QString, QString>> ListaWpisy(const QString &lista)
{
    QList<QPair<QString, QString>> wpisy;
    QString s = lista;
    if (s.startsWith(QLatin1String("LIST ")))
        s.remove(0, 5);
    // Only the first semicolon of an entry separates value from text: "51;51 Ub.społeczne" gives
    // ("51", "51 Ub.społeczne"). Later semicolons stay in the text, and empty entries between bars
    // are dropped.
    for (const QString &wpis : s.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype sr = wpis.indexOf(QLatin1Char(';'));
        // An entry without a semicolon serves as both its value and its text.
        if (sr < 0)
            wpisy.append({wpis, wpis});
        else
            wpisy.append({wpis.left(sr), wpis.mid(sr + 1)});
    }
    return wpisy;
}

QString ListaTekst(const QString &lista, const QString &wartosc)
{
    if (wartosc.isEmpty())
        return {};
    for (const auto &[w, t] : ListaWpisy(lista))
        if (w == wartosc)
            return t;
    return {};
}

// ---- account numbers ----

QString Rachunek3::tekst() const
{
    return lk + QLatin1Char(' ') + bank + QLatin1Char(' ') + rachunek;
}

namespace {

// Digits only, after the country prefix the one account routine strips.
QString cyfry(const QString &numer)
{
    QString s;
    // QChar::isDigit also accepts decimal digits of other scripts; the limit of 128 keeps just
    // 0-9, so the count of 26 below means plain digits.
    for (const QChar c : core::NrbCyfry(numer))
        if (c.isDigit() && c.unicode() < 128)
            s += c;
    return s;
}

} // namespace

std::optional<Rachunek3> RachunekCyfry(const QString &numer)
{
    const QString s = cyfry(numer);
    if (s.size() != 26)
        return std::nullopt;
    // Positions 0-1 are the check digits, 2-9 the bank number and 10-25 the account, which gives
    // parts of 2, 8 and 16 digits.
    return Rachunek3{s.left(2), s.mid(2, 8), s.mid(10)};
}

std::optional<Rachunek3> RachunekRozbij(const QString &numer)
{
    const std::optional<Rachunek3> r = RachunekCyfry(numer);
    // The check gets the parts rejoined without blanks, in the order they were split.
    if (!r || !core::NrbPoprawny(r->lk + r->bank + r->rachunek))
        return std::nullopt;
    return r;
}

bool RachunekPoprawny(const Rachunek3 &r)
{
    // Joining and splitting again judges the digits as a whole: 26 right digits pass even if they
    // are spread over the three parts in other lengths than 2, 8 and 16.
    return RachunekRozbij(r.tekst()).has_value();
}

// ---- social-insurance accounts ----

namespace {

// The accounts the institution published for the three kinds; a company
// whose payments go elsewhere keeps its own numbers in dbpar.
QString zusKontoStandard(const QString &konto)
{
    // The blanks in these numbers are for reading; RachunekCyfry drops them when the number is
    // split.
    if (konto == QLatin1String("51"))
        return QStringLiteral("83 1010 1023 0000 2613 9510 0000");
    if (konto == QLatin1String("52"))
        return QStringLiteral("78 1010 1023 0000 2613 9520 0000");
    if (konto == QLatin1String("53"))
        return QStringLiteral("73 1010 1023 0000 2613 9530 0000");
    return {};
}

} // namespace

QString ZusKontoParametr(const QString &konto)
{
    return QStringLiteral("ZUS konto ") + konto;
}

QString ZusKontoNumer(Database &db, const QString &konto)
{
    // An unknown kind stops here, before a parameter name is built from it.
    if (!kZusKonta.contains(konto))
        return {};
    const QVariant v =
        db.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {ZusKontoParametr(konto)});
    // A missing row and a value of blanks both end up empty, so either one falls back to the
    // standard number.
    const QString s = v.toString().trimmed();
    return s.isEmpty() ? zusKontoStandard(konto) : s;
}

std::optional<Rachunek3> ZusKontoRachunek(Database &db, const QString &konto)
{
    const QString numer = ZusKontoNumer(db, konto);
    if (numer.isEmpty())
        return std::nullopt;
    return RachunekRozbij(numer);
}

QString ZusKontoZRachunku(Database &db, const Rachunek3 &r)
{
    // A match with the kinds' current accounts comes first; the written suffix is tried after it.
    // The first pass needs a valid number, so a text such as "...-51" that is no full account goes
    // straight to the second.
    if (const std::optional<Rachunek3> stored = RachunekRozbij(r.tekst())) {
        for (const QString &konto : kZusKonta) {
            const std::optional<Rachunek3> k = ZusKontoRachunek(db, konto);
            // Check digits are left out of the comparison, since both numbers have already passed
            // the check. If two kinds share an account, the earlier one in kZusKonta wins.
            if (k && k->bank == stored->bank && k->rachunek == stored->rachunek)
                return konto;
        }
    }
    for (const QString &konto : kZusKonta)
        if (r.rachunek.endsWith(QLatin1Char('-') + konto))
            return konto;
    return {};
}

// ---- titles ----

QString TytulPodatek(const QString &form, const QString &rok, const QString &typ, const QString &num)
{
    return form + QLatin1Char(' ') + rok + typ + num;
}

QString TytulZus(const QString &typWp, const QString &rok, const QString &mies, const QString &numDek,
                 const QString &konto)
{
    // For "S", "2005", "03", "1" and "51" this gives "Składka za 1 m-c 2005M03-1 [51]". An unknown
    // payment type adds no text, so the title then starts with a blank.
    return ListaTekst(kListaZusTypWp, typWp) + QLatin1Char(' ') + rok + QLatin1Char('M') + mies + QLatin1Char('-')
        + numDek + QStringLiteral(" [") + konto + QLatin1Char(']');
}

QString Tytul(const Przelew &p)
{
    if (p.rodzaj == kPodatek)
        return TytulPodatek(p.podForm, p.podRok, p.podTyp, p.podNum);
    if (p.rodzaj == kZus)
        return TytulZus(p.zusTypWp, p.zusRok, p.zusMies, p.zusNumDek, p.zusKonto);
    // Reached for the standard kind and also for an empty or unknown one.
    return p.tytul;
}

// ---- filling ----

Zleceniodawca ZleceniodawcaRejestru(Database &db, const QString &indrch, const QString &zleNazwa,
                                    const QString &zleAdres)
{
    // Name and address are returned whatever happens to the account; the returns below differ in
    // the account alone.
    Zleceniodawca z{zleNazwa, zleAdres, {}};
    bool ok = false;
    const qint64 id = indrch.toLongLong(&ok);
    if (!ok || id <= 0)
        return z;
    const QVariant numer = db.scalar(QStringLiteral("SELECT Rachunek FROM swrch WHERE Indrch = ?"), {id});
    // An account that fails the check leaves the three parts empty, which ZapiszPrzelew later
    // refuses as a missing payer account.
    if (const std::optional<Rachunek3> r = RachunekRozbij(numer.toString()))
        z.rachunek = *r;
    return z;
}

QString OdczytNIP(Database &db)
{
    const RecordSet rs = db.snapshot(QStringLiteral("SELECT NIP FROM dbfir LIMIT 1"));
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("NIP"));
}

QString NipBezKresek(const QString &nip)
{
    QString s = nip;
    s.remove(QLatin1Char('-'));
    return s;
}

namespace {

QString pole(const RecordSet &rs, const char *nazwa)
{
    // A column absent from the record set reads as empty text instead of being looked up by a
    // negative index.
    const int i = rs.fieldIndex(QString::fromLatin1(nazwa));
    return i < 0 ? QString() : rs.value(i).toString();
}

} // namespace

Odbiorca OdbiorcaKontrahent(const RecordSet &swkon)
{
    // The account parts are taken as stored, without a check; that is left to the save.
    return {pole(swkon, "Nazwa"),
            core::AdresLinia(pole(swkon, "Kod"), pole(swkon, "Miejscowosc"), pole(swkon, "Ulica"),
                             pole(swkon, "Nrdomu"), QString(), core::PustaCzesc::Zostaw),
            {pole(swkon, "RachLk"), pole(swkon, "RachBank"), pole(swkon, "Rachunek")}};
}

Odbiorca OdbiorcaPracownik(const RecordSet &swbio)
{
    return {pole(swbio, "Nazwisko") + QLatin1Char(' ') + pole(swbio, "Imie"),
            core::AdresLinia(pole(swbio, "Kod"), pole(swbio, "Miejscowosc"), pole(swbio, "Ulica"),
                             pole(swbio, "Nrdomu"), pole(swbio, "Nrlokalu"), core::PustaCzesc::Zostaw),
            {pole(swbio, "RachLk"), pole(swbio, "RachBank"), pole(swbio, "Rachunek")}};
}

void PrzelewPola(Database &db, const RecordSet &rs, Przelew &p)
{
    p.rodzaj = RodzajKod(rs.text(QStringLiteral("Rodzaj")));
    p.dataPbk = rs.value(QStringLiteral("Datapbk")).toDate();
    // 0 stands for no contractor; wiersz turns it back into NULL when the row is written.
    p.indkon = rs.isNull(QStringLiteral("Indkon")) ? 0 : qint32(rs.integer(QStringLiteral("Indkon")));
    p.konNazwa = rs.text(QStringLiteral("KonNazwa"));
    p.konAdres = rs.text(QStringLiteral("KonAdres"));
    p.konRachunek = {rs.text(QStringLiteral("KonRachLk")), rs.text(QStringLiteral("KonRachBank")),
                     rs.text(QStringLiteral("KonRachunek"))};
    // Cleared for each kind, so that a title from an earlier filling of the same object does not
    // stay behind in a tax or social-insurance transfer.
    p.tytul.clear();
    if (p.rodzaj == kPodatek) {
        // The NIP column serves two kinds: it goes to nip here and to zusNip below.
        p.nip = rs.text(QStringLiteral("NIP"));
        p.podTypId = rs.text(QStringLiteral("PodTypId"));
        p.podRok = rs.text(QStringLiteral("PodRok"));
        p.podTyp = rs.text(QStringLiteral("PodTyp"));
        p.podNum = rs.text(QStringLiteral("PodNum"));
        p.podForm = rs.text(QStringLiteral("PodForm"));
        p.podDecyzja = rs.text(QStringLiteral("PodDecyzja"));
    } else if (p.rodzaj == kZus) {
        p.zusNip = rs.text(QStringLiteral("NIP"));
        p.zusTypId = rs.text(QStringLiteral("ZUSTypId"));
        p.zusIdent = rs.text(QStringLiteral("ZUSIdent"));
        p.zusTypWp = rs.text(QStringLiteral("ZUSTypWp"));
        p.zusRok = rs.text(QStringLiteral("ZUSRok"));
        p.zusMies = rs.text(QStringLiteral("ZUSMies"));
        p.zusNumDek = rs.text(QStringLiteral("ZUSNumDek"));
        // Needs konRachunek, which is filled above; the kind of account has no column of its own
        // in the row that wiersz writes.
        p.zusKonto = ZusKontoZRachunku(db, p.konRachunek);
    } else {
        p.tytul = rs.text(QStringLiteral("Tytulem"));
    }
    const QVariant kwota = rs.value(QStringLiteral("Kwota"));
    // A NULL amount stays empty rather than becoming zero. The column is read as the raw integer
    // of Money, not as a decimal number.
    p.kwota = kwota.isNull() ? std::nullopt : std::optional<Money>(Money::fromRaw(kwota.toLongLong()));
}

std::optional<Przelew> PrzelewOdczyt(Database &db, qint32 indrpb, const QString &numer)
{
    const RecordSet rs =
        db.snapshot(QStringLiteral("SELECT * FROM bapbk WHERE Indrpb = ? AND Numer = ?"), {indrpb, numer});
    if (rs.isEmpty())
        return std::nullopt;
    Przelew p;
    // The number is taken from the row, not from the argument, so the version below and the later
    // replacement use the key as it is stored.
    p.numerPoprawiany = rs.text(QStringLiteral("Numer"));
    p.rejestrPoprawiany = indrpb;
    p.wersja = core::WersjaWiersza::Odczytaj(db, QStringLiteral("bapbk"), QStringLiteral("Indrpb = ? AND Numer = ?"),
                                             {indrpb, p.numerPoprawiany});
    p.numer = p.numerPoprawiany;
    p.data = rs.value(QStringLiteral("Data")).toDate();
    p.zRodzaj = rs.text(QStringLiteral("ZRodzaj"));
    p.zRejestr = rs.value(QStringLiteral("ZRejestr"));
    p.zNumer = rs.text(QStringLiteral("ZNumer"));
    PrzelewPola(db, rs, p);
    // A new Przelew starts as changed; one just loaded equals its row, so the flag is turned off
    // last.
    p.zmieniony = false;
    return p;
}

} // namespace transfers
