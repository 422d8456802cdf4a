/*
 * Checks a bank statement draft, asks the user what has to be confirmed and writes the statement
 * with its lines in one transaction. ZapiszDokument runs the checks and holds the dialogues first,
 * then hands over to zapiszWTransakcji, which repeats the checks that another user could have
 * overturned and returns a refusal instead of showing it. A correction is written by deleting the
 * stored rows and inserting the new ones, so whatever is needed from the old version must be read
 * before the delete. After the insert, the paid figures of settled documents and the balances of
 * later statements are brought up to date before the commit. The outcome, the field to focus and
 * the line number travel back in Wynik.
 */
#include "bank/zapiswyciagu.h"

#include "bank/lancuch.h"
#include "bank/rozliczenia.h"
#include "cash/kasa.h"
#include "cash/zaplacono.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/record.h"
#include "core/uprawnienia.h"
#include "core/wersjawiersza.h"
#include "numbering/numbering.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <algorithm>

namespace bank {

using platform::db::Database;
using Wynik = ZapisWyciaguWynik;

QString KomunikatZamknietyWyciag(const QString &numer)
{
    return QStringLiteral("Wyciąg nr ") + numer + QStringLiteral(" należy do zamkniętego miesiąca. Zapis zabroniony.");
}

QString PytanieZapiszWyciag(const QString &numer)
{
    return QStringLiteral("Wyciąg bankowy nr ") + numer
        + QStringLiteral(" został zmieniony. Zapisać aktualną wersję wyciągu?");
}

QString KomunikatNumerZajety(const QString &numer)
{
    return QStringLiteral("Wyciąg bankowy nr ") + numer
        + QStringLiteral(" już istnieje w rejestrze. Wprowadź inny numer i spróbuj ponownie.");
}

// Shares its name with the core function it calls; the core:: qualifier and the second argument
// select the general text, which is given the noun for this kind of document.
QString KomunikatZmienionyWMiedzyczasie(const QString &numer)
{
    return core::KomunikatZmienionyWMiedzyczasie(QStringLiteral("Wyciąg bankowy nr ") + numer,
                                                 QStringLiteral("wyciąg"));
}

QString KomunikatUsunietyWMiedzyczasie(const QString &numer)
{
    return QStringLiteral("Wyciąg bankowy nr ") + numer
        + QStringLiteral(" został w międzyczasie usunięty przez innego użytkownika. Zapis zabroniony.");
}

// The line number in this and the following messages is the one the user sees, counted from 1, not
// the index in the vector.
QString KomunikatKwotaPozycjiGrosze(int pozycja)
{
    return QStringLiteral("Kwota pozycji nr %1 wyciągu może zawierać najwyżej dwa miejsca po przecinku (pełne "
                          "grosze). Popraw pozycję i spróbuj ponownie.")
        .arg(pozycja);
}

QString KomunikatKwotaPozycji(int pozycja)
{
    return QStringLiteral("Kwota pozycji nr %1 wyciągu musi być większa od zera. Popraw pozycję i spróbuj ponownie.")
        .arg(pozycja);
}

QString KomunikatOperacjaPozycji(int pozycja)
{
    return QStringLiteral("Pozycja nr %1 wyciągu nie ma operacji bankowej. Popraw pozycję i spróbuj ponownie.")
        .arg(pozycja);
}

QString KomunikatRodzajPozycji(int pozycja)
{
    return QStringLiteral("Pozycja nr %1 wyciągu ma nieznany rodzaj rozliczanego dokumentu. Popraw pozycję i spróbuj "
                          "ponownie.")
        .arg(pozycja);
}

QString KomunikatDokumentPozycji(int pozycja)
{
    return QStringLiteral("Pozycja nr %1 wyciągu ma rodzaj rozliczenia bez rozliczanego dokumentu. Wybierz dokument "
                          "albo usuń rodzaj rozliczenia i spróbuj ponownie.")
        .arg(pozycja);
}

QString KomunikatWplywRozlicza(int pozycja)
{
    return QStringLiteral("Pozycja nr %1 wyciągu jest przychodem, a przychód może rozliczać tylko dokument sprzedaży. "
                          "Popraw pozycję i spróbuj ponownie.")
        .arg(pozycja);
}

namespace {

// Appended to the window title that the caller passes, to name the place in an error report.
const QString kProcedura = QStringLiteral(":ZapiszDokument");

// The stored version that a correction replaces, as far as the save needs it.
struct Zapisany {
    // Where the old version stood in the chain. A correction may change the date or the number, so
    // this place can differ from the new one and both matter for the recalculation.
    MiejsceWyciagu miejsce;
    // Compared with the new closing balance to decide whether later statements would change.
    Money saldoKonc;
    bool zamkniety = false;
};

// Gives nothing when no such row is stored. That answer serves two purposes: a correction whose
// statement has vanished, and a test whether a number is still free.
std::optional<Zapisany> odczytajZapisany(Database &db, qint32 indrba, const QString &numer)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Numer, rok, miesiac, SaldoKonc, wskzam FROM badok WHERE Indrba = ? AND Numer = ?"),
        {indrba, numer});
    if (rs.isEmpty())
        return std::nullopt;
    Zapisany z;
    z.miejsce = {int(rs.integer(QStringLiteral("rok"))), int(rs.integer(QStringLiteral("miesiac"))),
                 rs.text(QStringLiteral("Numer"))};
    z.saldoKonc = Money::fromRaw(rs.integer(QStringLiteral("SaldoKonc")));
    z.zamkniety = rs.integer(QStringLiteral("wskzam")) != 0;
    return z;
}

// True only for a new statement whose number the register assigns and the user could not edit. The
// number in the draft is then a mere proposal, possibly empty, and the transaction takes a fresh
// one. A correction keeps the number in its draft even in such a register.
bool numerAutomatyczny(const RejestrBanku &rejestr, const WyciagBankowy &w)
{
    return w.nowy() && rejestr.numAuto && !rejestr.numEdycja && w.numerTylkoDoOdczytu;
}

// A null QString would reach the database as Null, so it is turned into an empty text, which is
// what line texts are stored as.
QVariant tekst(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// Zero becomes Null, and so would a negative amount. For an outflow of 25.00, ma() gives zero and
// Ma is stored as Null, while Wn holds 25.00.
QVariant kwotaLubNull(Money m)
{
    return m > Money() ? QVariant::fromValue(m) : QVariant();
}

// Accepts a number held as text as well, so "12" gives 12. An empty or non-numeric text gives Null
// rather than 0, which would look like a real identifier.
QVariant liczbaLubNull(const QVariant &v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return v.isNull() || !ok ? QVariant() : QVariant(n);
}

// The refusal of the first line that cannot be saved, with its number.
struct OdmowaPozycji {
    QString tekst;
    int pozycja = 0;
};

// Stops at the first line that fails and reports it; an empty result means that every line passed.
// The tests use the same conversions as the later write, so a value accepted here is not stored as
// Null.
std::optional<OdmowaPozycji> sprawdzPozycje(const WyciagBankowy &w)
{
    for (std::size_t i = 0; i < w.pozycje.size(); ++i) {
        const PozycjaWyciagu &p = w.pozycje[i];
        const int nr = int(i) + 1;
        if (liczbaLubNull(p.indopb).isNull())
            return OdmowaPozycji{KomunikatOperacjaPozycji(nr), nr};
        // Covers both an amount never typed and one of zero or less. After this check exactly one
        // of Ma and Wn of a line is stored with a value.
        if (!p.kwota || *p.kwota <= Money())
            return OdmowaPozycji{KomunikatKwotaPozycji(nr), nr};
        // A line moves whole grosze (the editor never gives a fraction).
        if (cash::Grosze(*p.kwota) != *p.kwota)
            return OdmowaPozycji{KomunikatKwotaPozycjiGrosze(nr), nr};
        // The kind alone decides whether a line settles something. Without a kind, a leftover
        // register or number is not checked here and is written as Null by pozycja().
        if (p.rozlicza()) {
            if (!RodzajRozliczenia(p.zRodzaj))
                return OdmowaPozycji{KomunikatRodzajPozycji(nr), nr};
            if (liczbaLubNull(p.zRejestr).isNull() || p.zNumer.isEmpty())
                return OdmowaPozycji{KomunikatDokumentPozycji(nr), nr};
            // Only inflows are narrowed to sales documents; an outflow may settle any kind that
            // RodzajRozliczenia accepts.
            if (p.wplyw && p.zRodzaj != cash::kSprzedaz)
                return OdmowaPozycji{KomunikatWplywRozlicza(nr), nr};
        }
    }
    return std::nullopt;
}

// The header as it is written (the opening balance is the save's own).
core::Record naglowek(const WyciagBankowy &w, const RejestrBanku &rejestr, const QString &numer, Money pocz,
                              const QString &uzytkownik)
{
    // The sums come from the lines, while the opening balance comes from the parameter and not
    // from the draft, whose shown balance may be out of date by now. With pocz 1000.00, inflows of
    // 250.00 and outflows of 100.00, SaldoKonc is 1150.00.
    const Money ma = w.sumaMa();
    const Money wn = w.sumaWn();
    // A daily register has no period end, so any datado left in the draft is dropped and Datado is
    // written from a null date.
    const bool dzienny = rejestr.rodzaj == kRejestrDzienny;
    // Year and month are derived from the registration date, not the statement date, and they fix
    // the place in the chain. The closed mark is written as false; a correction gets here only if
    // its stored version was not closed.
    return {
        {QStringLiteral("Indrba"), rejestr.id},
        {QStringLiteral("Numer"), core::TextToRst(numer)},
        {QStringLiteral("Data"), w.data},
        {QStringLiteral("Datawyc"), w.datawyc},
        {QStringLiteral("Datado"), dzienny ? QDate() : w.datado},
        {QStringLiteral("SaldoPocz"), QVariant::fromValue(pocz)},
        {QStringLiteral("SumaMa"), kwotaLubNull(ma)},
        {QStringLiteral("SumaWn"), kwotaLubNull(wn)},
        {QStringLiteral("SaldoKonc"), QVariant::fromValue(pocz + ma - wn)},
        {QStringLiteral("Uwagi"), core::TextToRst(w.uwagi)},
        {QStringLiteral("miesiac"), w.data.month()},
        {QStringLiteral("rok"), w.data.year()},
        {QStringLiteral("Indoso"), core::TextToRst(uzytkownik)},
        {QStringLiteral("Datazap"), QDateTime::currentDateTime()},
        {QStringLiteral("wskzam"), false},
    };
}

// Date, month and year are copied from the header into each line, so a correction that changes the
// registration date carries its lines along. Each record has the same columns in the same order,
// which the single prepared insert relies on.
core::Record pozycja(const WyciagBankowy &w, const PozycjaWyciagu &p, qint32 indrba, const QString &numer,
                             int nr)
{
    return {
        {QStringLiteral("Indrba"), indrba},
        {QStringLiteral("Numer"), core::TextToRst(numer)},
        {QStringLiteral("Pozycja"), nr},
        {QStringLiteral("Data"), w.data},
        {QStringLiteral("Dataopb"), DataOperacji(w, p)},
        {QStringLiteral("Indopb"), liczbaLubNull(p.indopb)},
        {QStringLiteral("Ma"), kwotaLubNull(p.ma())},
        {QStringLiteral("Wn"), kwotaLubNull(p.wn())},
        {QStringLiteral("Dotyczy"), tekst(p.dotyczy)},
        {QStringLiteral("Indkon"), p.indkon},
        {QStringLiteral("Nazkon"), tekst(p.nazkon)},
        {QStringLiteral("Uwagi"), tekst(p.uwagi)},
        {QStringLiteral("Indwks"), tekst(p.indwks)},
        {QStringLiteral("ZRodzaj"), tekst(p.zRodzaj)},
        {QStringLiteral("ZRejestr"), p.rozlicza() ? liczbaLubNull(p.zRejestr) : QVariant()},
        {QStringLiteral("ZNumer"), p.rozlicza() ? tekst(p.zNumer) : QVariant()},
        {QStringLiteral("miesiac"), w.data.month()},
        {QStringLiteral("rok"), w.data.year()},
    };
}

// What the questions before the transaction found about a correction.
struct Pytania {
    // Set at the end of the correction branch, also when the editor had already obtained the
    // user's consent. It stays false for a new statement, which has no such questions.
    bool zadane = false;   // the correction's questions were asked and answered Yes
};

// A refusal met inside the transaction: shown after the roll-back.
struct Przebieg {
    // Empty means that the transaction was committed, since the one return without a refusal comes
    // after the commit.
    std::optional<cash::Odmowa> odmowa;
    Wynik::Pole fokus = Wynik::BrakPola;
    int pozycja = 0;
};

// Whether the statement at `nowe` (a correction: moved from `stare`) has
// statements after the earlier of its two places.
bool nastepneIstnieja(Database &db, qint32 indrba, const MiejsceWyciagu &nowe, const std::optional<Zapisany> &stary)
{
    // The old version is still stored when this is asked. Without leaving it out, a statement
    // moved from March to January would find itself as its own follower.
    const QString pomin = stary ? stary->miejsce.numer : QString();
    if (WyciagNastepnyIstnieje(db, indrba, nowe, pomin))
        return true;
    // The new place alone is not enough: a statement moved from the middle to the end has nothing
    // after it there, but those after its old place still lose its amounts.
    return stary && WyciagNastepnyIstnieje(db, indrba, stary->miejsce, pomin);
}

// The register's opening balance, which stays with its first statement:
// the first statement's before the save, unless that one is the statement
// being replaced (`edytowany`) or the register was empty; then the typed one.
Money otwarcieRejestru(const WyciagBankowy &w, const QString &edytowany,
                       const std::optional<WyciagSaldo> &staryPierwszy)
{
    // For a register opened with 500.00, a new statement dated before the first one also opens
    // with 500.00, whatever the draft shows. The typed balance counts only when the first
    // statement itself is corrected or nothing was stored yet.
    if (staryPierwszy && (edytowany.isEmpty() || staryPierwszy->numer != edytowany))
        return staryPierwszy->saldo;
    return w.saldoPocz.value_or(Money());
}

// The opening balance of the statement saved at `nowe`: the closing balance
// of the statement before it (leaving out `pomin`), else the register's
// opening balance.
Money saldoPoczatkowe(Database &db, qint32 indrba, const WyciagBankowy &w, const MiejsceWyciagu &nowe,
                      const QString &pomin, const QString &edytowany,
                      const std::optional<WyciagSaldo> &staryPierwszy)
{
    // Whatever balance the draft holds is ignored as soon as a statement precedes the place.
    if (const std::optional<WyciagSaldo> przed = WyciagPoprzedni(db, indrba, nowe, pomin))
        return przed->saldo;
    return otwarcieRejestru(w, edytowany, staryPierwszy);
}

// Each return before the commit leaves the transaction to be rolled back, so a refusal is possible
// even after the old rows were deleted. No dialogue may be opened here, because it would hold the
// locks while the user thinks; refusals are returned to the caller.
Przebieg zapiszWTransakcji(Database &db, const WyciagBankowy &w, const RejestrBanku &rejestr,
                           const QString &uzytkownik, const Pytania &pytania, Wynik &wynik)
{
    platform::db::Transaction tx(db);
    // For a correction this is the number it was loaded under, which may differ from the one now
    // typed. For a new statement the same lookup tells whether the typed number is taken.
    const QString klucz = w.nowy() ? w.numer : w.dokNumer;
    const std::optional<Zapisany> zapisany = klucz.isEmpty() ? std::nullopt : odczytajZapisany(db, rejestr.id, klucz);
    QString numer = w.numer;
    std::optional<Zapisany> stary;

    if (!w.nowy()) {
        // The questions were asked on the stored version: it must still be
        // the one the editor loaded.
        if (!zapisany)
            return {cash::Odmowa{core::MessageBox::Warning, KomunikatUsunietyWMiedzyczasie(klucz)}};
        // The stamp is compared again because another user may have saved while the questions were
        // open, and the answers would then refer to other figures.
        if (!pytania.zadane || Stempel(db, rejestr.id, klucz) != w.dokStempel)
            return {cash::Odmowa{core::MessageBox::Warning, KomunikatZmienionyWMiedzyczasie(klucz)}};
        if (zapisany->zamkniety)
            return {cash::Odmowa{core::MessageBox::Warning, KomunikatZamknietyWyciag(klucz)}};
        // Only a changed number needs this test; an unchanged one would find the very statement
        // being replaced.
        if (numer != klucz && odczytajZapisany(db, rejestr.id, numer))
            return {cash::Odmowa{core::MessageBox::Information, KomunikatNumerZajety(numer)}, Wynik::PoleNumer};
        stary = zapisany;
        wynik.tryb = QStringLiteral("Popraw");
    } else {
        // The register's own number is taken here, inside the transaction,
        // so that one taken meanwhile by another user is not reused.
        if (numerAutomatyczny(rejestr, w)) {
            numer = registers::NumerNastepny(db, kBadok, kSwrba, QStringLiteral("data"), rejestr.id, w.data);
            if (numer.isEmpty() || numer == QLatin1String("?"))
                return {cash::Odmowa{core::MessageBox::Information, kBrakNumeracji}, Wynik::PoleNumer};
        } else if (zapisany) {
            return {cash::Odmowa{core::MessageBox::Information, KomunikatNumerZajety(numer)}, Wynik::PoleNumer};
        }
        wynik.tryb = QStringLiteral("Nowy");
    }
    // Month closing may have run since the checks.
    if (registers::ZamknietyRejestr(db, kBadok, kSwrba, rejestr.id, w.data.month(), w.data.year()))
        return {cash::Odmowa{core::MessageBox::Warning, kZamknietyMiesiac}, Wynik::PoleData};

    const MiejsceWyciagu nowe{w.data.year(), w.data.month(), numer};
    // Must be read before the delete and the insert: afterwards the register's original opening
    // balance could no longer be found if its first statement is the one replaced or displaced.
    const std::optional<WyciagSaldo> staryPierwszy = WyciagPierwszy(db, rejestr.id);

    // The paid figures of every document an old or a new line settles, read
    // before any line changes; then the old version goes: its lines, their
    // links, its header.
    cash::ZmianaZaplat zaplaty;
    // The links of the old lines are read from the database, so this has to come before the
    // delete. A document settled only by the old version is thus included and gets its paid figure
    // corrected too.
    if (stary)
        ZaplatyRozliczen(db, RozliczeniaWyciagu(db, rejestr.id, klucz), zaplaty);
    for (const PozycjaWyciagu &p : w.pozycje)
        if (p.rozlicza())
            zaplaty.przed(db, p.zRodzaj, liczbaLubNull(p.zRejestr), p.zNumer);
    if (stary) {
        db.execute(QStringLiteral("DELETE FROM bapoz WHERE Indrba = ? AND Numer = ?"), {rejestr.id, klucz});
        db.execute(QStringLiteral("DELETE FROM badok WHERE Indrba = ? AND Numer = ?"), {rejestr.id, klucz});
    }

    const QString edytowany = stary ? klucz : QString();
    // Nothing is left out of the search, since the old version is already deleted. The estimate
    // made before the questions has to leave it out by number instead.
    const Money pocz = saldoPoczatkowe(db, rejestr.id, w, nowe, QString(), edytowany, staryPierwszy);
    const core::Record wiersz = naglowek(w, rejestr, numer, pocz, uzytkownik);
    // A non-empty text describes why the record cannot be stored; the rows deleted above come back
    // with the roll-back.
    const QString brak = core::RstCheckOpis(db, wiersz, kBadok);
    if (!brak.isEmpty())
        return {cash::Odmowa{core::MessageBox::Information, brak}};
    core::RecordInsert(db, kBadok, wiersz);

    platform::db::Statement wstawPozycje;
    for (std::size_t i = 0; i < w.pozycje.size(); ++i) {
        const int nr = int(i) + 1;
        const core::Record r = pozycja(w, w.pozycje[i], rejestr.id, numer, nr);
        const QString brakPozycji = core::RstCheckOpis(db, r, kBapoz);
        if (!brakPozycji.isEmpty())
            return {cash::Odmowa{core::MessageBox::Information, brakPozycji}, Wynik::PolePozycje, nr};
        // Prepared once from the first line and reused for the others. The list is not empty here,
        // as ZapiszDokument refuses a statement without lines.
        if (i == 0)
            wstawPozycje = db.prepare(core::RecordInsertSql(kBapoz, r));
        core::RecordInsert(wstawPozycje, kBapoz, r);
    }

    // Every document an old or a new line settles, once, now that the
    // lines it counts are written.
    zaplaty.AktualizujZaplacono(db);

    // The chain from the earlier of the old and the new place. The first
    // statement carries the register's opening balance: when the save put
    // another statement first, that one takes it over.
    const std::optional<WyciagSaldo> nowyPierwszy = WyciagPierwszy(db, rejestr.id);
    // This happens when the first statement is moved later. If A, opened with 500.00, goes behind
    // B, B becomes first and must receive the balance now typed for A, because B so far held the
    // closing balance of A. If the saved statement is first, it already has the right balance; if
    // the old first one stays first, it keeps its own.
    if (nowyPierwszy && staryPierwszy && nowyPierwszy->numer != numer && nowyPierwszy->numer != staryPierwszy->numer)
        db.execute(QStringLiteral("UPDATE badok SET SaldoPocz = ? WHERE Indrba = ? AND Numer = ?"),
                   {QVariant::fromValue(otwarcieRejestru(w, edytowany, staryPierwszy)), rejestr.id,
                    nowyPierwszy->numer});
    // The recalculation starts from a statement whose own balance the save has not touched. If a
    // January statement moves to April, the one before its new place may be from March, but the
    // one before its old place is earlier and is taken.
    std::optional<WyciagSaldo> start = WyciagPoprzedni(db, rejestr.id, nowe);
    if (start && stary) {
        const std::optional<WyciagSaldo> przedStarym = WyciagPoprzedni(db, rejestr.id, stary->miejsce);
        if (przedStarym)
            start->numer = WczesniejszyWyciag(db, rejestr.id, start->numer, przedStarym->numer);
        else
            start.reset();
    }
    if (start)
        LancuchWyciagow(db, rejestr.id, start->numer);
    else
        LancuchWyciagow(db, rejestr.id, QString(), true);

    // The number is handed to the caller only after the commit, so a rolled back save does not
    // report a number that was not used.
    tx.commit();
    wynik.numer = numer;
    return {};
}

} // namespace

void ZapiszDokument(Database &db, const WyciagBankowy &w, const RejestrBanku &rejestr, const QString &uzytkownik,
                    core::Rozmowa &rozmowa, Wynik &wynik, const QString &tytulOkna)
{
    // Clears what an earlier attempt left behind, such as a focus or a line number.
    wynik = Wynik{};
    const QString tytul = core::ProgramTytul();
    // Shows the message and records the refusal in one step. It returns void, so callers can write
    // "return odmow(...)" and leave the function at once.
    auto odmow = [&](core::MessageBox::Icon ikona, const QString &tekst, Wynik::Pole fokus = Wynik::BrakPola,
                     int nr = 0) {
        rozmowa.komunikat(ikona, tytul, tekst);
        wynik.stan = Wynik::Odrzucony;
        wynik.fokus = fokus;
        wynik.pozycja = nr;
    };
    // Reads the exception being handled, so it may be called only from inside a catch block.
    auto blad = [&](const QString &procedura) {
        const core::ErrorInfo info = core::ErrorCurrent();
        core::ErrorReport(info, procedura);
        wynik.stan = Wynik::Blad;
    };

    // Checks before the transaction.
    if (!w.nowy() && w.dokIndrba != rejestr.id)
        return odmow(core::MessageBox::Warning, kInnyRejestr);
    if (const core::Prawo prawo = core::UserPrawo(kSwrba, rejestr.id); prawo != core::Prawo::Edycja)
        return odmow(core::MessageBox::Warning, core::OdmowaPrawa(prawo, kBrakUprawnien));
    // An empty number is accepted only where the transaction will take one itself.
    if (w.numer.isEmpty() && !numerAutomatyczny(rejestr, w))
        return odmow(core::MessageBox::Information, kWprowadzNumer, Wynik::PoleNumer);
    if (!w.data.isValid())
        return odmow(core::MessageBox::Information, kWprowadzDate, Wynik::PoleData);
    int rok = 0;
    int miesiac = 0;
    // Also fills rok and miesiac, which the checks below use. The check is given rozmowa itself,
    // so this branch adds no message and only sets the outcome.
    if (!core::OkresSprawdz(db, w.data, rok, miesiac, rozmowa)) {
        wynik.stan = Wynik::Odrzucony;
        wynik.fokus = Wynik::PoleData;
        return;
    }
    if (w.pozycje.empty())
        return odmow(core::MessageBox::Information, kWprowadzPozycje, Wynik::PolePozycje);
    if (const std::optional<OdmowaPozycji> o = sprawdzPozycje(w))
        return odmow(core::MessageBox::Information, o->tekst, Wynik::PolePozycje, o->pozycja);
    // The result is thrown away; the sum is formed only to find totals beyond the money range
    // here, rather than in the middle of the save.
    try {
        (void)w.saldoKoncowe();
    } catch (const platform::MoneyRangeError &) {
        return odmow(core::MessageBox::Information, kKwotyPozaZakresem, Wynik::PolePozycje);
    }
    if (registers::ZamknietyRejestr(db, kBadok, kSwrba, rejestr.id, miesiac, rok))
        return odmow(core::MessageBox::Warning, kZamknietyMiesiac, Wynik::PoleData);

    // A settlement above what is left to pay on a settled document is saved
    // only when the user, shown the figures, says so, and a payout of money
    // to receive not at all: the lines settling one document count together.
    try {
        // Names the stored lines that this save will replace, so that a correction can be told
        // apart from an additional payment. For a new statement the number is empty.
        const cash::WierszeZastepowane poprzednie{"bapoz", "Indrba", rejestr.id, w.dokNumer};
        std::vector<std::size_t> sprawdzone;
        for (std::size_t i = 0; i < w.pozycje.size(); ++i) {
            const PozycjaWyciagu &p = w.pozycje[i];
            if (!p.rozlicza())
                continue;
            const auto tenSam = [&p](const PozycjaWyciagu &q) {
                // Registers are compared as text, so a number 5 and a text "5" count as the same
                // register.
                return q.zRodzaj == p.zRodzaj && q.zNumer == p.zNumer && q.zRejestr.toString() == p.zRejestr.toString();
            };
            if (std::any_of(sprawdzone.begin(), sprawdzone.end(), [&](std::size_t j) { return tenSam(w.pozycje[j]); }))
                continue;
            sprawdzone.push_back(i);
            Money ma;
            Money wn;
            for (const PozycjaWyciagu &q : w.pozycje) {
                if (tenSam(q)) {
                    ma += q.ma();
                    wn += q.wn();
                }
            }
            const cash::ZgodaRozliczenia zgoda =
                cash::ZgodaNaRozliczenie(db, p.zRodzaj, p.zRejestr, p.zNumer, ma, wn, poprzednie, rozmowa, tytul);
            if (zgoda != cash::ZgodaRozliczenia::Tak) {
                // A refusal and the user's own withdrawal end the save alike but are reported as
                // different outcomes.
                wynik.stan = zgoda == cash::ZgodaRozliczenia::Odmowa ? Wynik::Odrzucony : Wynik::Rezygnacja;
                wynik.fokus = Wynik::PolePozycje;
                wynik.pozycja = int(i) + 1;
                return;
            }
        }
    } catch (const platform::MoneyRangeError &) {
        return odmow(core::MessageBox::Information, kKwotyPozaZakresem, Wynik::PolePozycje);
    } catch (...) {
        return blad(tytulOkna + kProcedura);
    }

    // The questions of a correction, asked before any lock is taken; the
    // transaction checks again that the stored version is the one they were
    // asked on.
    Pytania pytania;
    try {
        if (!w.nowy()) {
            const std::optional<Zapisany> zapisany = odczytajZapisany(db, rejestr.id, w.dokNumer);
            if (!zapisany)
                return odmow(core::MessageBox::Warning, KomunikatUsunietyWMiedzyczasie(w.dokNumer));
            if (Stempel(db, rejestr.id, w.dokNumer) != w.dokStempel)
                return odmow(core::MessageBox::Warning, KomunikatZmienionyWMiedzyczasie(w.dokNumer));
            if (zapisany->zamkniety)
                return odmow(core::MessageBox::Warning, KomunikatZamknietyWyciag(w.dokNumer));
            // Skips only this question. The one about recalculating later statements is still
            // asked, as the editor's consent does not cover it.
            if (!w.zapisUzgodniony
                && !rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieZapiszWyciag(w.dokNumer), true)) {
                wynik.stan = Wynik::Rezygnacja;
                return;
            }
            const MiejsceWyciagu nowe{rok, miesiac, w.numer};
            const MiejsceWyciagu &stare = zapisany->miejsce;
            // A change of day within the same month is no move, because the chain order uses only
            // year, month and number.
            const bool przeniesiony = stare.rok != rok || stare.miesiac != miesiac || stare.numer != w.numer;
            if (nastepneIstnieja(db, rejestr.id, nowe, zapisany)) {
                // The old version is still stored, so it is left out by its number; otherwise a
                // statement moved to a later month could take its opening balance from itself.
                const Money pocz = saldoPoczatkowe(db, rejestr.id, w, nowe, w.dokNumer, w.dokNumer,
                                                   WyciagPierwszy(db, rejestr.id));
                const Money nowyKonc = pocz + w.sumaMa() - w.sumaWn();
                // The statements after it are always recomputed, so the
                // question offers Yes (save and recompute) and Cancel only.
                if ((przeniesiony || nowyKonc != zapisany->saldoKonc)
                    && !rozmowa.pytanieTakAnuluj(core::MessageBox::Question, tytul, kPrzeliczycPytanie)) {
                    wynik.stan = Wynik::Rezygnacja;
                    return;
                }
            }
            pytania.zadane = true;
        }
    } catch (const platform::MoneyRangeError &) {
        return odmow(core::MessageBox::Information, kSaldaPozaZakresem, Wynik::PolePozycje);
    } catch (...) {
        return blad(tytulOkna + kProcedura);
    }

    // Created only after the last question, and released on each path below before a message or
    // report is shown.
    core::Klepsydra klepsydra;
    Przebieg przebieg;
    try {
        przebieg = zapiszWTransakcji(db, w, rejestr, uzytkownik, pytania, wynik);
    } catch (const cash::BladProcedury &e) {
        klepsydra.zwolnij();
        // The transaction sets tryb before it is finished, so each failing path clears it again;
        // it remains set only for a statement really saved.
        wynik.tryb.clear();
        wynik.stan = Wynik::Blad;
        core::ErrorReport(e.blad(), e.procedura());
        return;
    } catch (const platform::MoneyRangeError &) {
        // Rolled back: the chain would carry a balance no amount can hold.
        klepsydra.zwolnij();
        wynik.tryb.clear();
        return odmow(core::MessageBox::Information, kSaldaPozaZakresem, Wynik::PolePozycje);
    } catch (...) {
        klepsydra.zwolnij();
        wynik.tryb.clear();
        return blad(tytulOkna + kProcedura);
    }
    klepsydra.zwolnij();
    // The transaction has ended by now, so the message can stay open without blocking other users.
    if (przebieg.odmowa) {
        wynik.tryb.clear();
        return odmow(przebieg.odmowa->ikona, przebieg.odmowa->tekst, przebieg.fokus, przebieg.pozycja);
    }
    wynik.stan = Wynik::Zapisany;
}

} // namespace bank
