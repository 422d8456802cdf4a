/*
 * Maps a worker draft to a row of swbio, saves it, reads a birth date out of a PESEL number and
 * builds the query of the workers' list. The save asks about a duplicate NIP and runs the record
 * check before it opens a transaction. Inside the transaction an edit is first compared with the
 * version the editor read, then the row is written and its new version is read back. Each way out
 * leaves its outcome in the result object, except an exception, which leaves the state at what the
 * reset gave it.
 */
#include "dictionaries/pracownik.h"

#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "dictionaries/slownikusluga.h"
#include "platform/db/database.h"

#include <QDateTime>

namespace dictionaries {

using core::Record;
using core::TextToRst;
using platform::db::Database;

namespace {

QVariant tekst(const QString &s)
{
    return TextToRst(s);
}

// A text kept as typed: the empty text stays the empty text, never Null.
QVariant jakWpisano(const QString &s)
{
    // A null QString is swapped for an empty one that is not null, so the stored value does not
    // depend on how a null string would be bound.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QVariant klucz(const QVariant &v)
{
    // Null is tested first because toLongLong would turn it into 0, a key like any other.
    return v.isNull() ? QVariant() : QVariant(v.toLongLong());
}

QVariant kod(const QVariant &v)
{
    return v.isNull() ? QVariant() : TextToRst(v.toString());
}

// The number that the leading digits of a trimmed pair form; 0 when none.
int liczbaZPary(const QString &para)
{
    // Reading stops at the first character that is not a digit: "7a" gives 7 and "a7" gives 0. The
    // callers pass two characters at most, so the number cannot exceed 99.
    int n = 0;
    for (const QChar ch : para.trimmed()) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            break;
        n = n * 10 + (ch.unicode() - '0');
    }
    return n;
}

} // namespace

QStringList Wojewodztwa()
{
    // The names stand in Polish alphabetical order, with blanks around the hyphen. A province text
    // spelled otherwise will not equal its entry here.
    return {
        QStringLiteral("dolnośląskie"),   QStringLiteral("kujawsko - pomorskie"), QStringLiteral("lubelskie"),
        QStringLiteral("lubuskie"),       QStringLiteral("łódzkie"),              QStringLiteral("małopolskie"),
        QStringLiteral("mazowieckie"),    QStringLiteral("opolskie"),             QStringLiteral("podkarpackie"),
        QStringLiteral("podlaskie"),      QStringLiteral("pomorskie"),            QStringLiteral("śląskie"),
        QStringLiteral("świętokrzyskie"), QStringLiteral("warmińsko - mazurskie"), QStringLiteral("wielkopolskie"),
        QStringLiteral("zachodniopomorskie"),
    };
}

// Takes the first six characters as year, month and day, with the century hidden in the month. For
// "022708" the month code 27 lies in the range that starts at 21, so the year is 2000 + 2, the
// month 27 - 21 + 1 = 7, and the result is 8 July 2002. The rest of the number, its check digit
// included, is not examined.
std::optional<QDate> DataUrodzeniaZPesel(const QString &pesel)
{
    if (pesel.size() < 6)
        return std::nullopt;
    const int yy = liczbaZPary(pesel.mid(0, 2));
    const int mm = liczbaZPary(pesel.mid(2, 2));
    const int dd = liczbaZPary(pesel.mid(4, 2));
    struct Stulecie {
        int od;
        int rok;
    };
    // The month code's first range and the century it stands for.
    static constexpr Stulecie stulecia[] = {{1, 1900}, {21, 2000}, {41, 2100}, {61, 2200}, {81, 1800}};
    for (const Stulecie &s : stulecia) {
        // Each range is twelve codes wide, for example 21 to 32. Codes between the ranges, such as
        // 0, 13 or 40, match none and end in the empty result below the loop.
        if (mm < s.od || mm > s.od + 11)
            continue;
        const int rok = s.rok + yy;
        const int miesiac = mm - s.od + 1;
        // QDate refuses a day the month does not have; nothing is carried over.
        const QDate data(rok, miesiac, dd);
        // "990230" stops here, as February 1999 has no 30th day; so does a pair without digits,
        // which reads as day 0.
        if (!data.isValid())
            return std::nullopt;
        return data;
    }
    return std::nullopt;
}

Record PracownikRekord(const PracownikDraft &d)
{
    // Wojewodztwo and Email go through jakWpisano and keep an empty text, while the other typed
    // texts go through tekst. Keys and codes have helpers of their own that let Null through.
    return {
        {QStringLiteral("NIP"), tekst(d.nip)},
        {QStringLiteral("Indgzb"), klucz(d.indgzb)},
        {QStringLiteral("Nazwisko"), tekst(d.nazwisko)},
        {QStringLiteral("Imie"), tekst(d.imie)},
        {QStringLiteral("rodzaj"), kod(d.rodzaj)},
        {QStringLiteral("DokRodzaj"), kod(d.dokRodzaj)},
        {QStringLiteral("DokNumer"), tekst(d.dokNumer)},
        {QStringLiteral("PESEL"), tekst(d.pesel)},
        {QStringLiteral("Zawod"), tekst(d.zawod)},
        {QStringLiteral("ImieOjca"), tekst(d.imieOjca)},
        {QStringLiteral("ImieMatki"), tekst(d.imieMatki)},
        {QStringLiteral("Dataur"), d.dataur.isNull() ? QVariant() : QVariant(d.dataur.toDate())},
        {QStringLiteral("Miejsceur"), tekst(d.miejsceur)},
        {QStringLiteral("Kraj"), tekst(d.kraj)},
        {QStringLiteral("Wojewodztwo"), jakWpisano(d.wojewodztwo)},
        {QStringLiteral("Powiat"), tekst(d.powiat)},
        {QStringLiteral("Kod"), tekst(d.kod)},
        {QStringLiteral("Miejscowosc"), tekst(d.miejscowosc)},
        {QStringLiteral("Gmina"), tekst(d.gmina)},
        {QStringLiteral("Ulica"), tekst(d.ulica)},
        {QStringLiteral("Nrdomu"), tekst(d.nrdomu)},
        {QStringLiteral("Nrlokalu"), tekst(d.nrlokalu)},
        {QStringLiteral("Poczta"), tekst(d.poczta)},
        {QStringLiteral("Indusk"), klucz(d.indusk)},
        {QStringLiteral("Bank"), tekst(d.bank)},
        {QStringLiteral("RachLk"), tekst(d.rachLk)},
        {QStringLiteral("RachBank"), tekst(d.rachBank)},
        {QStringLiteral("Rachunek"), tekst(d.rachunek)},
        {QStringLiteral("Telefon"), tekst(d.telefon)},
        {QStringLiteral("Faks"), tekst(d.faks)},
        {QStringLiteral("Email"), jakWpisano(d.email)},
        {QStringLiteral("Uwagi"), tekst(d.uwagi)},
        {QStringLiteral("Aktywny"), d.aktywny ? 1 : 0},
    };
}

QString PytanieDuplikatNip(const QString &nip)
{
    return QStringLiteral("Zleceniobiorca o podanym numerze NIP: ") + nip
        + QStringLiteral(" istnieje w bazie danych. Zapisać zleceniobiorcę?");
}

void PracownikZapisz(Database &db, const PracownikDraft &draft, const QString &uzytkownik, core::Rozmowa &rozmowa,
                     PracownikWynik &wynik)
{
    // The reset comes first so that no key or version from an earlier save can pass for the result
    // of this one.
    wynik = PracownikWynik{};
    const bool nowy = draft.nowy();
    // The order of the conditions matters: the database is asked only for a new worker with a NIP,
    // and the user only if that NIP is found. An edit is left out because its own row would be
    // counted. The final false makes No the default answer.
    if (nowy && !draft.nip.isEmpty()
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM swbio WHERE NIP = ?"), {draft.nip}).toLongLong() > 0
        && !rozmowa.pytanie(core::MessageBox::Question, core::ProgramTytul(), PytanieDuplikatNip(draft.nip), false)) {
        wynik.stan = PracownikWynik::Rezygnacja;
        return;
    }

    // The record is built and stamped once; the same object is checked and then written.
    Record r = PracownikRekord(draft);
    r.emplace_back(QStringLiteral("Indoso"), tekst(uzytkownik));
    r.emplace_back(QStringLiteral("Datazap"), QDateTime::currentDateTime());
    // The check shows its own message, before any transaction begins.
    if (!core::RstCheck(db, r, QStringLiteral("SWBIO"), rozmowa)) {
        wynik.stan = PracownikWynik::Odrzucony;
        return;
    }
    static const SlownikTabela tabela{QStringLiteral("swbio"), {QStringLiteral("Indbio")}, true};
    platform::db::Transaction tx(db);
    // An edit writes only over the row the editor read.
    if (!nowy && !draft.wersja.aktualna(db)) {
        // The roll-back comes before the message, so no transaction stays open while the window
        // waits for the user.
        tx.rollback();
        wynik.stan = PracownikWynik::Zmieniony;
        rozmowa.komunikat(core::MessageBox::Warning, core::ProgramTytul(), KomunikatPracownikZmieniony(draft));
        return;
    }
    // A new row is passed a Null key and an edit its own. The first value returned is taken as
    // Indbio in both cases, so the steps below need not tell them apart.
    const QVariantList k = WierszZapisz(db, tabela, nowy, {nowy ? QVariant() : QVariant(draft.indbio)}, r);
    const qint64 indbio = k.value(0).toLongLong();
    // The version is read inside the transaction, so it belongs to the row just written, even if
    // another user changes it right after the commit.
    wynik.wersja = core::WersjaWiersza::Odczytaj(db, QStringLiteral("swbio"), QStringLiteral("Indbio = ?"), {indbio});
    tx.commit();
    // These fields are set only after the commit, so Zapisany is never reported for a row that
    // failed to be committed.
    wynik.stan = PracownikWynik::Zapisany;
    wynik.nowy = nowy;
    wynik.indbio = indbio;
}

QString KomunikatPracownikZmieniony(const PracownikDraft &d)
{
    // Trimming the joined name removes the stray blank when one part is missing: an empty last
    // name and "Jan" give "Jan".
    return core::KomunikatZmienionyWMiedzyczasie(
        QStringLiteral("Pracownik ") + (d.nazwisko + QLatin1Char(' ') + d.imie).trimmed(), QStringLiteral("je"));
}

// Describes the list as data: columns, source tables, row key and one condition for each filter in
// use. It does not touch the database itself.
forms::grid::ListQuery PracownicyZapytanie(const PracownicyFiltry &f)
{
    using forms::grid::ColumnFormat;
    forms::grid::ListQuery q;
    // The house number column joins the flat after a slash, so 12 and 3 show as 12/3. With a Null
    // or empty flat the length test is not true, the ELSE branch adds nothing and 12 stands alone.
    q.fields = {
        {QStringLiteral("swbio.Indbio"), QStringLiteral("Numer"), ColumnFormat::Number, false, 700},
        {QStringLiteral("swbio.Aktywny"), QStringLiteral("Aktywny"), ColumnFormat::YesNo, false, 700},
        {QStringLiteral("swgzb.nazwa"), QStringLiteral("Grupa"), ColumnFormat::Text, false, 1400},
        {QStringLiteral("swbio.NIP"), QStringLiteral("NIP"), ColumnFormat::Text, false, 1400},
        {QStringLiteral("swbio.PESEL"), QStringLiteral("PESEL"), ColumnFormat::Text, false, 1400},
        // A missing part joins as the empty text, never empties the whole.
        {QStringLiteral("(ifnull(swbio.Nazwisko,'') || ' ' || ifnull(swbio.Imie,'')) COLLATE PLCI"),
         QStringLiteral("Nazwisko, imie"), ColumnFormat::Text, false, 2400},
        {QStringLiteral("swbio.Kod"), QStringLiteral("Kod"), ColumnFormat::Text, false, 800},
        {QStringLiteral("swbio.Miejscowosc"), QStringLiteral("Miejscowość"), ColumnFormat::Text, false, 1600},
        {QStringLiteral("swbio.Ulica"), QStringLiteral("Ulica"), ColumnFormat::Text, false, 1600},
        {QStringLiteral("(ifnull(swbio.Nrdomu,'') || CASE WHEN length(swbio.Nrlokalu) > 0 "
                        "THEN '/' || swbio.Nrlokalu ELSE '' END) COLLATE PLCI"),
         QStringLiteral("Nr domu"), ColumnFormat::Text, false, 800},
        {QStringLiteral("swbio.Telefon"), QStringLiteral("Telefon"), ColumnFormat::Text, false, 1400},
        {QStringLiteral("swbio.Dataur"), QStringLiteral("Data urodzenia"), ColumnFormat::Date, false, 1200},
        {QStringLiteral("swbio.Bank"), QStringLiteral("Nazwa banku"), ColumnFormat::Text, false, 1600},
        {QStringLiteral("swbio.Rachunek"), QStringLiteral("Nr rachunku bankowego"), ColumnFormat::Text, false, 2400},
        {QStringLiteral("swbio.Uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, false, 2000},
        {QStringLiteral("swbio.Indoso"), QStringLiteral("Wprowadzil"), ColumnFormat::Text, false, 800},
    };
    // Being an inner join, this lists only workers whose Indgzb matches a group; a row with Null
    // there does not appear.
    q.from = QStringLiteral("swbio INNER JOIN swgzb ON swbio.Indgzb = swgzb.Indgzb");
    q.rowId = QStringLiteral("swbio.Indbio");
    q.defaultOrder = QStringLiteral("1");
    const QString gwiazdka = QStringLiteral("*");
    // An empty filter adds no condition at all. What the user typed is bound as a parameter and
    // never becomes part of the statement text.
    if (!f.nip.isEmpty())
        q.conditions.push_back({QStringLiteral("swbio.NIP LIKE ?"), {f.nip + gwiazdka}});
    if (!f.nazwa.isEmpty())
        q.conditions.push_back(
            {QStringLiteral("ifnull(swbio.Nazwisko,'') || ifnull(swbio.Imie,'') LIKE ?"), {f.nazwa + gwiazdka}});
    if (!f.miejscowosc.isEmpty())
        q.conditions.push_back({QStringLiteral("swbio.Miejscowosc LIKE ?"), {f.miejscowosc + gwiazdka}});
    // The group is compared by its exact key, unlike the text filters; Null means that no group
    // was chosen.
    if (!f.grupa.isNull())
        q.conditions.push_back({QStringLiteral("swbio.Indgzb = ?"), {f.grupa.toLongLong()}});
    return q;
}

} // namespace dictionaries
