/*
 * Turns a contractor draft and its representatives into rows of swkon and swpko, and stores them.
 * The full save first does everything that can ask, refuse or show a message: the group, the
 * duplicates, the mail addresses and the record checks. Only then does it open one transaction,
 * write the contractor, whose key the representatives need, and write them under it. The same
 * record builders feed both the check and the write, so the two see the same values. Refusals come
 * back as a state or an empty result, while a database failure travels as an exception past the
 * commit.
 */
#include "dictionaries/kontrahent.h"

#include "core/uprawnienia.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/mail/mail.h"
#include "platform/values/numbers.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <limits>

namespace dictionaries {

using core::Record;
using core::TextToRst;
using platform::db::Database;
using platform::db::DbError;
using platform::db::Transaction;

namespace {

// A typed text as stored (the record write cleans it), the empty text as
// Null.
QVariant tekst(const QString &s)
{
    return TextToRst(s);
}

// The stamp every written row carries.
void dopiszZnacznik(Record &r, const QString &uzytkownik, const QDateTime &teraz)
{
    // The time comes from the caller, who reads the clock once, so the rows of one save carry the
    // same Datazap.
    r.emplace_back(QStringLiteral("Indoso"), tekst(uzytkownik));
    r.emplace_back(QStringLiteral("Datazap"), teraz);
}

// Updates one row by its key and treats zero changed rows as an error. The exception leaves the
// caller before its commit, so a row deleted meanwhile cannot end as a save that wrote nothing.
// The key column goes into the condition as text, the key itself as a parameter.
void popraw(Database &db, const QString &table, const QString &keyColumn, qint64 key, const Record &r)
{
    const int n = core::RecordUpdate(db, table, r, keyColumn + QStringLiteral(" = ?"), {key});
    if (n == 0)
        throw DbError(platform::db::err::NoCurrentRecord,
                      QStringLiteral("Brak bieżącego rekordu. Wiersz został w międzyczasie usunięty."));
}

// The column name becomes part of the statement, so pass only fixed names here; the value is bound
// as a parameter.
bool istnieje(Database &db, const QString &column, const QString &value)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM swkon WHERE %1 = ?").arg(column), {value}).toLongLong() > 0;
}

// With zKluczem the row also carries Indkon, as an insert and the record check need. An update
// passes false, so a stored representative keeps the contractor it already has.
Record rekordPrzedstawiciela(const PrzedstawicielDraft &p, qint64 indkon, const QString &uzytkownik,
                             const QDateTime &teraz, bool zKluczem)
{
    Record r;
    if (zKluczem)
        r.emplace_back(QStringLiteral("Indkon"), indkon);
    // The list is a temporary that belongs to this loop alone, so its fields can be moved instead
    // of copied.
    for (auto &f : PrzedstawicielRekord(p))
        r.push_back(std::move(f));
    dopiszZnacznik(r, uzytkownik, teraz);
    return r;
}

} // namespace

std::optional<int> TerDniZTekstu(const QString &text)
{
    // Whole days, a half rounded to even as the column's own conversion does.
    const auto days = platform::roundToWhole(platform::db::val(text), std::numeric_limits<qint16>::min(),
                                             std::numeric_limits<qint16>::max());
    // An empty result means out of range, which is not the same as zero: 40000 ends here, while
    // 2.5 becomes 2 and 3.5 becomes 4.
    if (!days)
        return std::nullopt;
    return int(*days);
}

QString TerPlatDoZapisu(const QString &text)
{
    return text.left(30);
}

Record KontrahentRekord(const KontrahentDraft &d)
{
    // The term is settled before any field is built. KontrahentZapisz calls this ahead of its
    // transaction, so the exception leaves the database untouched.
    const std::optional<int> dni = TerDniZTekstu(d.terDni);
    if (!dni)
        throw core::ProgramError(core::blad::NiezgodnoscTypow,
                                 QStringLiteral("Termin płatności poza zakresem: ") + d.terDni);
    const QVariant symIde = d.symIde.isNull() ? QVariant() : TextToRst(d.symIde.toString());
    // The group and the payment method are tested for Null first because toLongLong turns Null
    // into 0, which would be stored as a key.
    return {
        {QStringLiteral("Symbol"), tekst(d.symbol)},
        {QStringLiteral("Aktywny"), d.aktywny ? 1 : 0},
        {QStringLiteral("Indgko"), d.indgko.isNull() ? QVariant() : QVariant(d.indgko.toLongLong())},
        {QStringLiteral("Poziom"), d.poziom},
        {QStringLiteral("Indfpl"), d.indfpl.isNull() ? QVariant() : QVariant(d.indfpl.toLongLong())},
        {QStringLiteral("SymIde"), symIde},
        {QStringLiteral("NumIde"), tekst(d.numIde)},
        {QStringLiteral("Nazwa"), tekst(d.nazwa)},
        {QStringLiteral("Skrot"), tekst(d.skrot)},
        {QStringLiteral("Kod"), tekst(d.kod)},
        {QStringLiteral("Miejscowosc"), tekst(d.miejscowosc)},
        {QStringLiteral("Ulica"), tekst(d.ulica)},
        {QStringLiteral("Nrdomu"), tekst(d.nrdomu)},
        {QStringLiteral("Bank"), tekst(d.bank)},
        {QStringLiteral("RachLk"), tekst(d.rachLk)},
        {QStringLiteral("RachBank"), tekst(d.rachBank)},
        {QStringLiteral("Rachunek"), tekst(d.rachunek)},
        {QStringLiteral("TerDni"), *dni},
        // The counting text keeps an empty box as the empty text.
        {QStringLiteral("TerPlat"),
         QVariant(TerPlatDoZapisu(core::TekstBezZnakowSterujacych(d.terPlat.isNull() ? QStringLiteral("") : d.terPlat)))},
        {QStringLiteral("NumZew"), tekst(d.numZew)},
        {QStringLiteral("Telefon"), tekst(d.telefon)},
        {QStringLiteral("Faks"), tekst(d.faks)},
        {QStringLiteral("Www"), tekst(d.www)},
        {QStringLiteral("Email"), tekst(d.email)},
        {QStringLiteral("Uwagi"), tekst(d.uwagi)},
    };
}

Record PrzedstawicielRekord(const PrzedstawicielDraft &p)
{
    // Neither the key nor the stamp is included; rekordPrzedstawiciela puts Indkon in front and
    // the stamp behind.
    return {
        {QStringLiteral("Imie"), tekst(p.imie)},
        {QStringLiteral("Nazwisko"), tekst(p.nazwisko)},
        {QStringLiteral("Stanowisko"), tekst(p.stanowisko)},
        {QStringLiteral("Telefon"), tekst(p.telefon)},
        {QStringLiteral("Email"), tekst(p.email)},
    };
}

QString PytanieDuplikatNumeru(const QString &numer)
{
    return QStringLiteral("Kontrahent o podanym numerze identyfikacyjnym: ") + numer
        + QStringLiteral(" istnieje w bazie danych. Zapisać kontrahenta?");
}

QString PytanieDuplikatNazwy(const QString &nazwa)
{
    return QStringLiteral("Kontrahent o podanej nazwie: ") + nazwa
        + QStringLiteral(" istnieje w bazie danych. Zapisać kontrahenta?");
}

namespace {

// An empty address or a plain one; any other is refused with a message.
bool adresyPoprawne(const QString &adres, core::Rozmowa &rozmowa)
{
    // The trimming serves this test only; the caller's text stays as it was.
    const QString a = adres.trimmed();
    if (a.isEmpty() || platform::mail::plainAddress(a))
        return true;
    // The refusal is shown here, so callers only have to end the save and must not report it
    // again.
    rozmowa.komunikat(core::MessageBox::Warning, core::ProgramTytul(), platform::mail::addressRefusal(a));
    return false;
}

} // namespace

void KontrahentZapisz(Database &db, const KontrahentDraft &draft, const QString &uzytkownik,
                      core::Rozmowa &rozmowa, KontrahentWynik &wynik)
{
    // Inside the lambda the parameter tekst hides the helper function of the same name.
    const auto pytanie = [&rozmowa](const QString &tekst, bool domyslnieTak) {
        return rozmowa.pytanie(core::MessageBox::Question, core::ProgramTytul(), tekst, domyslnieTak);
    };
    // The result is an output parameter rather than a return value so that etap can still be read
    // after an exception. It is reset first, so nothing of an earlier save remains in it.
    wynik = KontrahentWynik{};
    wynik.etap = KontrahentWynik::Kontrahent;

    if (draft.indgko.isNull()) {
        wynik.stan = KontrahentWynik::BrakGrupy;
        // A user who may not change the groups is not offered their window.
        if (core::UserSlownikDostepny(QStringLiteral("SWGKO")))
            wynik.otworzGrupy = pytanie(kPytanieBrakGrupy, true);
        else
            rozmowa.komunikat(core::MessageBox::Information, core::ProgramTytul(), kBrakGrupy);
        // Nothing has been written; a Yes reaches the caller only through otworzGrupy.
        return;
    }
    const bool nowy = draft.nowy();
    if (nowy) {
        // The conditions run left to right: an empty number is not looked up, and the question
        // appears only after a hit. Edits skip both lookups, since the count would include the
        // contractor's own row.
        if (!draft.numIde.isEmpty() && istnieje(db, QStringLiteral("NumIde"), draft.numIde)
            && !pytanie(PytanieDuplikatNumeru(draft.numIde), false)) {
            wynik.stan = KontrahentWynik::Rezygnacja;
            return;
        }
        // This is asked even when the number was just accepted, so one save may put both
        // questions.
        if (!draft.nazwa.isEmpty() && istnieje(db, QStringLiteral("Nazwa"), draft.nazwa)
            && !pytanie(PytanieDuplikatNazwy(draft.nazwa), false)) {
            wynik.stan = KontrahentWynik::Rezygnacja;
            return;
        }
    }

    // The addresses are handed to the mail program later: only plain ones
    // are stored.
    if (!adresyPoprawne(draft.email, rozmowa)) {
        wynik.stan = KontrahentWynik::Odrzucony;
        return;
    }
    for (const PrzedstawicielDraft &p : draft.przedstawiciele) {
        // An entry without a name will not be stored, so its address must not block the save.
        if (!p.bezNazwiska() && !adresyPoprawne(p.email, rozmowa)) {
            wynik.stan = KontrahentWynik::Odrzucony;
            return;
        }
    }

    // Every row is checked before the transaction begins: the check shows
    // its message itself.
    const QDateTime teraz = QDateTime::currentDateTime();
    Record kontrahent = KontrahentRekord(draft);
    dopiszZnacznik(kontrahent, uzytkownik, teraz);
    // The stamp is already in the record at this point, so the check covers every column that will
    // be written.
    if (!core::RstCheck(db, kontrahent, QStringLiteral("SWKON"), rozmowa)) {
        wynik.stan = KontrahentWynik::Odrzucony;
        return;
    }
    for (const PrzedstawicielDraft &p : draft.przedstawiciele) {
        if (p.bezNazwiska())
            continue;
        // The contractor's key is not known yet for a new one; any number
        // stands in for the check.
        const Record r = rekordPrzedstawiciela(p, qMax<qint64>(draft.indkon, 0), uzytkownik, teraz, true);
        // Indkon is present even for a stored representative, whose later update leaves it out.
        if (!core::RstCheck(db, r, QStringLiteral("SWPKO"), rozmowa)) {
            wynik.stan = KontrahentWynik::Odrzucony;
            return;
        }
    }

    Transaction tx(db);
    // An edit writes only over the row the editor read.
    if (!nowy && !draft.wersja.aktualna(db)) {
        // The transaction ends before the message opens, so it is not held while the user reads.
        tx.rollback();
        wynik.stan = KontrahentWynik::Zmieniony;
        rozmowa.komunikat(core::MessageBox::Warning, core::ProgramTytul(), KomunikatKontrahentZmieniony(draft));
        return;
    }
    qint64 indkon = draft.indkon;
    if (nowy) {
        // The contractor must be written first: the insert yields the key that the new
        // representatives below are stored under.
        indkon = core::RecordInsert(db, QStringLiteral("swkon"), kontrahent);
    } else {
        popraw(db, QStringLiteral("swkon"), QStringLiteral("Indkon"), indkon, kontrahent);
    }
    // From here on an exception leaves the stage at Przedstawiciel; the normal end sets it back.
    wynik.etap = KontrahentWynik::Przedstawiciel;
    // One entry is added for each draft entry, so positions match. A new one, a nameless one and
    // the stored key 7 give the new key, Null and 7, with dodano true.
    QVariantList klucze;
    bool dodano = false;
    for (const PrzedstawicielDraft &p : draft.przedstawiciele) {
        if (p.bezNazwiska()) {
            klucze << QVariant();
            continue;
        }
        if (p.indpko.isNull()) {
            klucze << core::RecordInsert(db, QStringLiteral("swpko"), rekordPrzedstawiciela(p, indkon, uzytkownik, teraz, true));
            dodano = true;
        } else {
            const qint64 key = p.indpko.toLongLong();
            popraw(db, QStringLiteral("swpko"), QStringLiteral("Indpko"), key,
                   rekordPrzedstawiciela(p, indkon, uzytkownik, teraz, false));
            klucze << key;
        }
    }
    // The version is read after the writes but before the commit, so it describes the row as this
    // save left it, not one that another user changed afterwards.
    const core::WersjaWiersza wersja =
        core::WersjaWiersza::Odczytaj(db, QStringLiteral("swkon"), QStringLiteral("Indkon = ?"), {indkon});
    tx.commit();

    // The result is filled in only once the commit has succeeded. If anything above throws, stan
    // is still its initial Odrzucony.
    wynik.wersja = wersja;
    wynik.stan = KontrahentWynik::Zapisany;
    wynik.nowy = nowy;
    wynik.indkon = indkon;
    wynik.kluczePrzedstawicieli = klucze;
    wynik.dodanoPrzedstawiciela = dodano;
    wynik.etap = KontrahentWynik::Kontrahent;
}

QString KomunikatKontrahentZmieniony(const KontrahentDraft &d)
{
    return core::KomunikatZmienionyWMiedzyczasie(QStringLiteral("Kontrahent ") + d.symbol.trimmed(),
                                                 QStringLiteral("je"));
}

// Follows the order of the full save: address, record check, then a short transaction. An empty
// result means nothing was written; a stored row that has vanished comes out of popraw as an
// exception instead.
std::optional<qint64> PrzedstawicielZapisz(Database &db, qint64 indkon, const PrzedstawicielDraft &p,
                                           const QString &uzytkownik, core::Rozmowa &rozmowa)
{
    // The row needs the key of a stored contractor, so a contractor not yet saved ends here,
    // without a message.
    if (p.bezNazwiska() || indkon <= 0)
        return std::nullopt;
    if (!adresyPoprawne(p.email, rozmowa))
        return std::nullopt;
    const QDateTime teraz = QDateTime::currentDateTime();
    if (!core::RstCheck(db, rekordPrzedstawiciela(p, indkon, uzytkownik, teraz, true), QStringLiteral("SWPKO"),
                        rozmowa))
        return std::nullopt;
    Transaction tx(db);
    qint64 key = 0;
    if (p.indpko.isNull()) {
        key = core::RecordInsert(db, QStringLiteral("swpko"), rekordPrzedstawiciela(p, indkon, uzytkownik, teraz, true));
    } else {
        key = p.indpko.toLongLong();
        popraw(db, QStringLiteral("swpko"), QStringLiteral("Indpko"), key,
               rekordPrzedstawiciela(p, indkon, uzytkownik, teraz, false));
    }
    tx.commit();
    return key;
}

bool PrzedstawicielUsun(Database &db, qint64 indpko)
{
    return db.execute(QStringLiteral("DELETE FROM swpko WHERE Indpko = ?"), {indpko}) > 0;
}

QString PrzedstawicieleZrodlo(qint64 indkon)
{
    // In SQL, joining with Null gives Null, so without ifnull a representative with just one of
    // the two names would show as blank. The key is put straight into the text because the result
    // is one string without parameters; being a number, it can add only digits and a sign.
    return QStringLiteral("SELECT Indpko, ifnull(Nazwisko,'') || ' ' || ifnull(Imie,'') FROM swpko WHERE Indkon = %1 "
                          "ORDER BY Nazwisko")
        .arg(indkon);
}

std::optional<QString> AdresStrony(const QString &text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // A text like localhost:8080 fits the scheme pattern, with localhost read as the scheme, so it
    // is singled out and still gets the prefix.
    if (!scheme.match(s).hasMatch() || s.startsWith(QStringLiteral("localhost:"), Qt::CaseInsensitive))
        s.prepend(QStringLiteral("http://"));
    // Strict mode makes QUrl reject malformed text instead of repairing it.
    const QUrl url(s, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString sc = url.scheme().toLower();
    if ((sc != QLatin1String("http") && sc != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    // The encoded form is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(url.toEncoded());
}


} // namespace dictionaries
