/*
 * Saves a transfer order into bapbk, either as a new row or in place of the one being corrected.
 * ZapiszPrzelew first checks the right, the period and the fields, then puts its questions to the
 * user, and then lets zapiszWTransakcji write the row. The answers travel to the transaction in
 * Uzgodnione, because rows may change between question and write; the transaction checks them
 * again and refuses what the user did not agree to. Refusals inside it come back as Odmowa and are
 * shown after it has ended. The outcome, the number used and the box to focus are reported through
 * wynik.
 */
#include "transfers/zapisprzelewu.h"

#include "cash/kasa.h"
#include "core/errorreport.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/rachunki.h"
#include "core/rozmowa.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "core/record.h"
#include "core/recordetykiety.h"
#include "core/uprawnienia.h"
#include "platform/db/database.h"
#include "platform/values/dates.h"
#include "numbering/numbering.h"

#include <QDateTime>

namespace transfers {

using platform::db::Database;
using platform::db::RecordSet;
using Wynik = ZapisPrzelewuWynik;

RejestrPrzelewow RejestrPbkBiezacy()
{
    using namespace core;
    // The global register settings are gathered into one value; the save gets it as a parameter
    // and reads the register from there.
    RejestrPrzelewow r;
    r.id = RejestrPbkId;
    r.numAuto = RejestrPbkNumAuto;
    r.numEdycja = RejestrPbkNumEdycja;
    r.rachunek = RejestrPbkRachunek;
    r.zleNazwa = RejestrPbkZleNazwa;
    r.zleAdres = RejestrPbkZleAdres;
    return r;
}

namespace {

QString data(const QDate &d)
{
    // An invalid date gives an empty text.
    return d.toString(QLatin1StringView(platform::kShortDateFormat));
}

} // namespace

QString KomunikatRachunekOdbiorcy(const Rachunek3 &r)
{
    // Separates an account not entered at all from one entered wrongly; only the second has a
    // number worth showing.
    if (r.pusty())
        return QStringLiteral("Wprowadź numer rachunku odbiorcy i spróbuj ponownie.");
    return QStringLiteral("Numer rachunku odbiorcy (%1) jest nieprawidłowy: wymagane jest 26 cyfr. Popraw numer i "
                          "spróbuj ponownie.")
        .arg(r.tekst().simplified());
}

QString PytanieRachunekOdbiorcy(const Rachunek3 &r)
{
    // Meant for a number that has its 26 digits but fails the check; the shorter or longer ones
    // get KomunikatRachunekOdbiorcy.
    return QStringLiteral("Numer rachunku odbiorcy (%1) ma nieprawidłowe cyfry kontrolne: sprawdź, czy nie ma w nim "
                          "pomyłki.\n\n[Tak] - zapisanie przelewu\n[Nie] - powrót do poprawy")
        .arg(r.tekst().simplified());
}

QString KomunikatKwotaPrzelewuZaDuza()
{
    return QStringLiteral("Kwota przelewu musi mieścić się w granicach od 0,01 do %1. Wprowadź kwotę i spróbuj "
                          "ponownie.")
        .arg(cash::kKwotaMaks.format());
}

QString PytanieWczesniejszaData(const QDate &ostatnia)
{
    return QStringLiteral("Data dokumentu jest wcześniejsza od daty ostatnio zarejestrowanego dokumentu. Ostatni "
                          "dokument zapisano w dniu: ")
        + data(ostatnia) + QStringLiteral(". Zapisać dokument?");
}

QString KomunikatWczesniejszaData(const QDate &ostatnia)
{
    return QStringLiteral("Data dokumentu jest wcześniejsza od daty ostatnio zarejestrowanego dokumentu, który "
                          "zapisano w międzyczasie z datą ")
        + data(ostatnia) + QStringLiteral(". Sprawdź datę i spróbuj ponownie.");
}

QString KomunikatZamknietyDokument(const QString &numer)
{
    return QStringLiteral("Dokument nr ") + numer + QStringLiteral(" należy do zamkniętego miesiąca. Zapis zabroniony.");
}

QString PytanieZapiszAktualna(const QString &numer)
{
    return QStringLiteral("Dokument nr ") + numer
        + QStringLiteral(" został zmieniony. Zapisać aktualną wersję dokumentu?");
}

QString KomunikatNumerZajety(const QString &numer)
{
    return QStringLiteral("Przelew nr ") + numer
        + QStringLiteral(" jest już zapisany w rejestrze. Zmień numer i spróbuj ponownie.");
}

QString KomunikatZmienionyWMiedzyczasie(const QString &numer)
{
    return core::KomunikatZmienionyWMiedzyczasie(QStringLiteral("Przelew nr ") + numer, QStringLiteral("przelew"));
}

QString KomunikatInnyRejestr(const QString &numer)
{
    return QStringLiteral("Poprawiany przelew nr ") + numer
        + QStringLiteral(" należy do innego rejestru niż bieżący. Zapis zabroniony. Zamknij okno i otwórz przelew "
                         "ponownie.");
}

QString PytanieIdentyfikator(const QString &nazwa, const QString &wartosc)
{
    return nazwa + QStringLiteral(" (") + wartosc
        + QStringLiteral(") ma nieprawidłowe cyfry kontrolne lub niewłaściwą liczbę cyfr.\n\n"
                         "[Tak] - zapisanie przelewu\n[Nie] - powrót do poprawy");
}

QString WydrukRodzaj(const QString &rodzaj)
{
    if (rodzaj == kStandard)
        return QStringLiteral("BAPBS");
    if (rodzaj == kPodatek)
        return QStringLiteral("BAPBP");
    if (rodzaj == kZus)
        return QStringLiteral("BAPBZ");
    // A kind outside the three has no printout and gives an empty name.
    return {};
}

QString WydrukTytul(const QString &rodzaj)
{
    // For "P" the title is "Drukuj - Przelew [Podatek]"; an unknown kind has no text and therefore
    // no title.
    const QString t = RodzajTekst(rodzaj);
    return t.isEmpty() ? QString() : QStringLiteral("Drukuj - Przelew [") + t + QLatin1Char(']');
}

namespace {

const QString kBapbk = QStringLiteral("bapbk");
const QString kSwrpb = QStringLiteral("swrpb");

// A refusal found inside the transaction, carried out as data so that its message box does not
// open while the transaction is still held.
struct Odmowa {
    core::MessageBox::Icon ikona = core::MessageBox::Information;
    QString tekst;
    Wynik::Pole fokus = Wynik::BrakPola;
};

// The stored row a correction replaces, as far as the save needs it.
struct Zapisany {
    // True when wskzam of the row is not zero; such a row may not be replaced.
    bool zamkniety = false;
};

std::optional<Zapisany> odczytajZapisany(Database &db, qint32 indrpb, const QString &numer)
{
    const RecordSet rs = db.snapshot(
        QStringLiteral("SELECT wskzam FROM bapbk WHERE Indrpb = ? AND Numer = ?"), {indrpb, numer});
    // No row gives nullopt, so callers also use this function to ask whether a number is already
    // taken in the register.
    if (rs.isEmpty())
        return std::nullopt;
    return Zapisany{rs.integer(QStringLiteral("wskzam")) != 0};
}

bool numerAutomatyczny(const RejestrPrzelewow &r)
{
    // A register that numbers by itself but lets the user edit the number does not count as
    // automatic: there the typed number is kept and has to be free.
    return r.numAuto && !r.numEdycja;
}

QString numerNastepny(Database &db, const RejestrPrzelewow &r, const QDate &d)
{
    // Callers treat an empty result and "?" alike, as no number available, and ask the user to
    // enter one.
    return registers::NumerNastepny(db, kBapbk, kSwrpb, QStringLiteral("data"), r.id, d);
}

// The date of the register's last transfer of the numbering period of `d`;
// null when the period holds none. A register without numbering settings is
// told through `rozmowa`.
QDate ostatniaData(Database &db, const RejestrPrzelewow &r, const QDate &d, core::Rozmowa &rozmowa)
{
    qint32 licznik = 0;
    QDate ostatnia;
    registers::NumerOstatni(db, kBapbk, kSwrpb, QStringLiteral("data"), r.id, d, licznik, ostatnia, rozmowa);
    // The counter decides, not the date: with a counter of 0 the result is null whatever the call
    // left in ostatnia.
    return licznik > 0 ? ostatnia : QDate();
}

QVariant tekstLubNull(const QString &s)
{
    // For columns where an empty value means none, such as the value of a list box; tekst() below
    // is for those that store an empty text.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant tekst(const QString &s)
{
    // A null QString is replaced by an empty one, so that the column gets '' and not NULL.
    return s.isNull() ? QStringLiteral("") : s;
}

qint64 rachunekId(const RejestrPrzelewow &r)
{
    bool ok = false;
    const qint64 id = r.rachunek.toLongLong(&ok);
    // 0 covers both an empty and a non-numeric account reference; ZapiszPrzelew refuses such a
    // register before any row is built.
    return ok ? id : 0;
}

core::Record wiersz(const Przelew &p, qint32 indrpb, const QString &numer, const QString &uzytkownik,
                            const RejestrPrzelewow &rejestr)
{
    // The payee is split by digit count alone, since the user may have agreed to wrong check
    // digits, while the payer must pass the full check. Splitting again stores digits typed across
    // the boxes in parts of 2, 8 and 16. If a split fails, the parts are stored as they stand.
    const Rachunek3 odbiorca = RachunekCyfry(p.konRachunek.tekst()).value_or(p.konRachunek);
    const Rachunek3 platnik = RachunekRozbij(p.rachunek.tekst()).value_or(p.rachunek);
    core::Record r{
        {QStringLiteral("Indrpb"), indrpb},
        {QStringLiteral("Numer"), tekstLubNull(numer)},
        {QStringLiteral("Data"), p.data},
        {QStringLiteral("Rodzaj"), RodzajTekst(p.rodzaj)},
        {QStringLiteral("Indkon"), p.indkon >= 1 ? QVariant(p.indkon) : QVariant()},
        {QStringLiteral("KonNazwa"), tekst(p.konNazwa)},
        {QStringLiteral("KonAdres"), tekst(p.konAdres)},
        {QStringLiteral("KonRachLk"), tekst(odbiorca.lk)},
        {QStringLiteral("KonRachBank"), tekst(odbiorca.bank)},
        {QStringLiteral("KonRachunek"), tekst(odbiorca.rachunek)},
        {QStringLiteral("Kwota"), QVariant::fromValue(p.kwota.value_or(Money()))},
        {QStringLiteral("Indrch"), rachunekId(rejestr) > 0 ? QVariant(rachunekId(rejestr)) : QVariant()},
        {QStringLiteral("RachLk"), tekst(platnik.lk)},
        {QStringLiteral("RachBank"), tekst(platnik.bank)},
        {QStringLiteral("Rachunek"), tekst(platnik.rachunek)},
        {QStringLiteral("Nazwa"), tekst(p.nazwa)},
        {QStringLiteral("Adres"), tekst(p.adres)},
    };
    // Columns of the other kinds are left out of the record altogether, so details still held in p
    // from another kind are not written.
    if (p.rodzaj == kPodatek) {
        r.insert(r.end(), {
            {QStringLiteral("NIP"), tekst(p.nip)},
            {QStringLiteral("PodTypId"), tekstLubNull(p.podTypId)},
            {QStringLiteral("PodRok"), tekst(p.podRok)},
            {QStringLiteral("PodTyp"), tekstLubNull(p.podTyp)},
            {QStringLiteral("PodNum"), tekst(p.podNum)},
            {QStringLiteral("PodForm"), tekst(p.podForm)},
            {QStringLiteral("PodDecyzja"), tekst(p.podDecyzja)},
        });
    } else if (p.rodzaj == kZus) {
        // The same NIP column as for tax, here filled from zusNip; PrzelewPola reads it back by
        // the kind.
        r.insert(r.end(), {
            {QStringLiteral("NIP"), tekst(p.zusNip)},
            {QStringLiteral("ZUSTypId"), tekstLubNull(p.zusTypId)},
            {QStringLiteral("ZUSIdent"), tekst(p.zusIdent)},
            {QStringLiteral("ZUSTypWp"), tekstLubNull(p.zusTypWp)},
            {QStringLiteral("ZUSRok"), tekst(p.zusRok)},
            {QStringLiteral("ZUSMies"), tekst(p.zusMies)},
            {QStringLiteral("ZUSNumDek"), tekst(p.zusNumDek)},
        });
    }
    // The title is composed here from the kind's fields, so for tax and social insurance p.tytul
    // plays no part. Month and year are derived from the record date, which must be valid by now:
    // a date of 2005-03-14 gives miesiac 3 and rok 2005.
    r.insert(r.end(), {
        {QStringLiteral("Tytulem"), tekstLubNull(Tytul(p))},
        {QStringLiteral("Datapbk"), p.dataPbk.isValid() ? QVariant(p.dataPbk) : QVariant()},
        {QStringLiteral("miesiac"), p.data.month()},
        {QStringLiteral("rok"), p.data.year()},
        {QStringLiteral("Indoso"), core::TextToRst(uzytkownik)},
        {QStringLiteral("Datazap"), QDateTime::currentDateTime()},
        {QStringLiteral("ZRodzaj"), tekstLubNull(p.zRodzaj)},
    });
    // Register and number of the source document are written only together with its kind.
    if (!p.zRodzaj.isEmpty()) {
        bool ok = false;
        const qint64 zr = p.zRejestr.toLongLong(&ok);
        // A source register that is null or not a number is stored as NULL, not as the 0 that the
        // failed conversion returns.
        r.insert(r.end(), {
            {QStringLiteral("ZRejestr"), ok && !p.zRejestr.isNull() ? QVariant(zr) : QVariant()},
            {QStringLiteral("ZNumer"), tekstLubNull(p.zNumer)},
        });
    }
    return r;
}

// The fields of a transfer as the editor names them, for the messages of
// the record check.
const QHash<QString, QString> &etykiety()
{
    // Keys are column names in lower case, "konnazwa" for KonNazwa; keep new ones that way. The
    // three parts of an account share one label.
    static const QHash<QString, QString> e{
        {QStringLiteral("numer"), QStringLiteral("Lp. rejestru")},
        {QStringLiteral("konnazwa"), QStringLiteral("Nazwa odbiorcy")},
        {QStringLiteral("konadres"), QStringLiteral("Adres odbiorcy")},
        {QStringLiteral("konrachlk"), QStringLiteral("Nr rachunku odbiorcy")},
        {QStringLiteral("konrachbank"), QStringLiteral("Nr rachunku odbiorcy")},
        {QStringLiteral("konrachunek"), QStringLiteral("Nr rachunku odbiorcy")},
        {QStringLiteral("rachlk"), QStringLiteral("Nr rachunku zleceniodawcy")},
        {QStringLiteral("rachbank"), QStringLiteral("Nr rachunku zleceniodawcy")},
        {QStringLiteral("rachunek"), QStringLiteral("Nr rachunku zleceniodawcy")},
        {QStringLiteral("nazwa"), QStringLiteral("Nazwa zleceniodawcy")},
        {QStringLiteral("adres"), QStringLiteral("Adres zleceniodawcy")},
        {QStringLiteral("tytulem"), QStringLiteral("Tytułem")},
        {QStringLiteral("nip"), QStringLiteral("NIP")},
        {QStringLiteral("podrok"), QStringLiteral("Rok okresu")},
        {QStringLiteral("podnum"), QStringLiteral("Nr okresu")},
        {QStringLiteral("podform"), QStringLiteral("Symbol formularza")},
        {QStringLiteral("poddecyzja"), QStringLiteral("Identyfikacja zobowiązania")},
        {QStringLiteral("zusident"), QStringLiteral("Identyfikator uzupełniający")},
        {QStringLiteral("zusrok"), QStringLiteral("Rok deklaracji")},
        {QStringLiteral("zusmies"), QStringLiteral("Miesiąc deklaracji")},
        {QStringLiteral("zusnumdek"), QStringLiteral("Nr deklaracji")},
        {QStringLiteral("znumer"), QStringLiteral("Numer dokumentu źródłowego")},
    };
    return e;
}

// What the questions before the transaction were answered on.
struct Uzgodnione {
    bool poprawa = false;       // the correction's row was there and the user agreed to replace it
    QDate ostatnia;             // the last date the user agreed to save before (null: none asked)
};

std::optional<Odmowa> zapiszWTransakcji(Database &db, const Przelew &p, const RejestrPrzelewow &rejestr,
                                        const QString &uzytkownik, const Uzgodnione &uzg, core::Rozmowa &rozmowa,
                                        Wynik &wynik)
{
    // Each refusal below returns before tx.commit(), so what was done up to that point, the DELETE
    // included, is not committed.
    platform::db::Transaction tx(db);
    // The key of the row to replace is the number it was loaded with, which may differ from the
    // number now in the box.
    const QString klucz = p.nowy() ? p.numer : p.numerPoprawiany;
    // Can still be replaced by a freshly drawn number, so the code below must use this variable
    // and not p.numer.
    QString numer = p.numer;
    if (p.nowy() && numerAutomatyczny(rejestr)) {
        // Taken again under the write lock, so that a number another user
        // saved meanwhile is skipped.
        numer = numerNastepny(db, rejestr, p.data);
        if (numer.isEmpty() || numer == QLatin1String("?"))
            return Odmowa{core::MessageBox::Information, kWprowadzNumer, Wynik::PoleNumer};
    }
    // One lookup with two meanings: for a new transfer a row found here means the number is taken,
    // for a correction it is the row to be replaced.
    const std::optional<Zapisany> zapisany =
        odczytajZapisany(db, rejestr.id, p.nowy() ? numer : klucz);

    if (zapisany && !p.nowy()) {
        // Without uzg.poprawa the row was missing when the questions were asked and has appeared
        // since, so the user has not agreed to replace it. With it, the version tells whether the
        // row is still the one the editor loaded.
        if (!uzg.poprawa || !p.wersja.aktualna(db))
            return Odmowa{core::MessageBox::Warning, KomunikatZmienionyWMiedzyczasie(klucz)};
        // Checked again, because the answer from before the transaction may be out of date.
        if (zapisany->zamkniety)
            return Odmowa{core::MessageBox::Warning, KomunikatZamknietyDokument(klucz)};
        // Matters only when the number was changed: moving 5 to 7 needs 7 to be free, while with
        // an unchanged number the lookup would find the corrected row itself.
        if (numer != klucz && odczytajZapisany(db, rejestr.id, numer))
            return Odmowa{core::MessageBox::Information, KomunikatNumerZajety(numer), Wynik::PoleNumer};
        // A correction is a delete followed by the insert below. Both belong to one transaction,
        // and the delete has to come first, as the new row may carry the same key.
        db.execute(QStringLiteral("DELETE FROM bapbk WHERE Indrpb = ? AND Numer = ?"), {rejestr.id, klucz});
        wynik.tryb = QStringLiteral("Popraw");
    } else {
        if (zapisany)
            return Odmowa{core::MessageBox::Information, KomunikatNumerZajety(numer), Wynik::PoleNumer};
        if (!p.nowy()) {
            // The corrected row was deleted meanwhile: saved as a new
            // transfer, under a new number when the register gives them.
            if (numerAutomatyczny(rejestr)) {
                // The number drawn at the top was for new transfers; a correction whose row is
                // gone gets its own here.
                numer = numerNastepny(db, rejestr, p.data);
                if (numer.isEmpty() || numer == QLatin1String("?"))
                    return Odmowa{core::MessageBox::Information, kWprowadzNumer, Wynik::PoleNumer};
            }
            // The lookup above used the old key, so the number that will really be written is
            // checked separately.
            if (odczytajZapisany(db, rejestr.id, numer))
                return Odmowa{core::MessageBox::Information, KomunikatNumerZajety(numer), Wynik::PoleNumer};
        }
        const QDate ostatnia = ostatniaData(db, rejestr, p.data, rozmowa);
        // The earlier answer holds up to the date it was given for. If the user agreed to save the
        // 8th after a last date of the 10th, a last date of the 10th or earlier passes now; a new
        // transfer dated the 12th refuses the save, because the user has not been asked about it.
        if (ostatnia.isValid() && p.data < ostatnia && !(uzg.ostatnia.isValid() && ostatnia <= uzg.ostatnia))
            return Odmowa{core::MessageBox::Information, KomunikatWczesniejszaData(ostatnia), Wynik::PoleData};
        wynik.tryb = QStringLiteral("Nowy");
    }

    const core::Record r = wiersz(p, rejestr.id, numer, uzytkownik, rejestr);
    // The finished row is checked before the insert; a non-empty text describes what is wrong and
    // becomes the message, with the labels of etykiety() for its fields.
    const QString brak = core::RstCheckOpisEtykiety(db, r, kBapbk, etykiety());
    if (!brak.isEmpty())
        return Odmowa{core::MessageBox::Information, brak};
    core::RecordInsert(db, QStringLiteral("bapbk"), r);
    tx.commit();
    // Set after the commit, so the caller gets the number really stored, which may differ from the
    // one shown in the editor.
    wynik.numer = numer;
    return std::nullopt;
}

// The identifiers of a tax or social-insurance transfer whose check digits
// are wrong, as (name, value).
QList<QPair<QString, QString>> zleIdentyfikatory(const Przelew &p)
{
    QList<QPair<QString, QString>> zle;
    // The list value picks the check: N, R or P. The other types, 1 and 2, are passed over, and so
    // is an empty value. nipGdyBrak says what a missing type means: a NIP for the tax kind,
    // nothing to check for the additional social-insurance identifier.
    auto sprawdz = [&](const QString &typ, const QString &wartosc, bool nipGdyBrak) {
        if (wartosc.trimmed().isEmpty())
            return;
        if (typ == QLatin1String("N") || (typ.isEmpty() && nipGdyBrak)) {
            if (!core::NipPoprawny(wartosc))
                zle.append({QStringLiteral("NIP"), wartosc});
        } else if (typ == QLatin1String("R")) {
            if (!core::RegonPoprawny(wartosc))
                zle.append({QStringLiteral("REGON"), wartosc});
        } else if (typ == QLatin1String("P")) {
            if (!core::PeselPoprawny(wartosc))
                zle.append({QStringLiteral("PESEL"), wartosc});
        }
    };
    if (p.rodzaj == kPodatek) {
        sprawdz(p.podTypId, p.nip, true);
    } else if (p.rodzaj == kZus) {
        // A social-insurance transfer has two identifiers, so it can yield two entries and thus
        // two questions.
        sprawdz(QStringLiteral("N"), p.zusNip, true);
        sprawdz(p.zusTypId, p.zusIdent, false);
    }
    return zle;
}

} // namespace

void ZapiszPrzelew(Database &db, const Przelew &p, const RejestrPrzelewow &rejestr, const QString &uzytkownik,
                   core::Rozmowa &rozmowa, Wynik &wynik, const QString &tytulOkna)
{
    // Clears what an earlier attempt left in the same object, so no old number, mode or focus
    // survives an early return.
    wynik = Wynik{};
    const QString tytul = core::ProgramTytul();
    // Shows the message and records the refusal in one step. It returns nothing, which lets the
    // checks below leave with "return odmow(...)".
    auto odmow = [&](core::MessageBox::Icon ikona, const QString &tekst, Wynik::Pole fokus = Wynik::BrakPola) {
        rozmowa.komunikat(ikona, tytul, tekst);
        wynik.stan = Wynik::Odrzucony;
        wynik.fokus = fokus;
    };
    // Both uses stand inside a catch block, while the exception is still being handled; keep it
    // so, as ErrorCurrent() is called here. The mode is cleared because the transaction may have
    // set it before failing.
    auto blad = [&]() {
        core::ErrorReport(core::ErrorCurrent(), tytulOkna + QStringLiteral(":ZapiszDokument"));
        wynik.stan = Wynik::Blad;
        wynik.tryb.clear();
    };

    // Checks before the transaction.
    // The user's right to change the register's transfers; any doubt refuses.
    bool tylkoOdczyt = true;
    // The flag starts as true and is lowered only by a successful answer, so an exception leaves
    // the register read-only. An id of 0 or less refuses without asking for the right.
    try {
        tylkoOdczyt = rejestr.id <= 0 || core::KontekstOkien().tylkoOdczyt(kSwrpb, rejestr.id);
    } catch (...) {
        core::ErrorLog(QStringLiteral("ZapiszPrzelew:tylkoOdczyt"));
    }
    if (tylkoOdczyt)
        return odmow(core::MessageBox::Warning, core::OdmowaZmiany(kSwrpb, rejestr.id, kBrakPrawa));
    // Numbers are looked up within a register, so the same number in the current one could be a
    // different transfer, and the correction would replace that.
    if (!p.nowy() && p.rejestrPoprawiany != rejestr.id)
        return odmow(core::MessageBox::Warning, KomunikatInnyRejestr(p.numerPoprawiany));
    // Required even when the register numbers automatically, although the transaction then draws
    // the number anew.
    if (p.numer.isEmpty())
        return odmow(core::MessageBox::Information, kWprowadzNumer, Wynik::PoleNumer);
    // Has to precede the period check, the last-date lookup and the building of the row, which all
    // work from this date.
    if (!p.data.isValid())
        return odmow(core::MessageBox::Information, kWprowadzDate, Wynik::PoleData);
    int rok = 0;
    int miesiac = 0;
    // The call is given rozmowa itself, so no further message is added here. The year and month it
    // fills in are used by the closed-month check that follows.
    if (!core::OkresSprawdz(db, p.data, rok, miesiac, rozmowa)) {
        wynik.stan = Wynik::Odrzucony;
        wynik.fokus = Wynik::PoleData;
        return;
    }
    if (registers::ZamknietyRejestr(db, kBapbk, kSwrpb, rejestr.id, miesiac, rok))
        return odmow(core::MessageBox::Warning, kZamknietyMiesiac);
    if (p.rodzaj != kStandard && p.rodzaj != kPodatek && p.rodzaj != kZus)
        return odmow(core::MessageBox::Information, kWybierzRodzaj, Wynik::PoleRodzaj);
    // The empty amount is tested first, since the comparison and the checks below dereference it.
    if (!p.kwota || *p.kwota <= Money())
        return odmow(core::MessageBox::Information, kKwotaDodatnia, Wynik::PoleKwota);
    // Bounded as cash amounts are, so that no sum of a register's transfers
    // leaves the range of its column; a transfer moves whole grosze.
    if (*p.kwota > cash::kKwotaMaks)
        return odmow(core::MessageBox::Information, KomunikatKwotaPrzelewuZaDuza(), Wynik::PoleKwota);
    // kScale / 100 is one grosz in raw units. With a scale of 10000, for instance, 12.34 is 123400
    // and passes, while 12.345 is 123450, leaves a remainder of 50 and is refused.
    if (p.kwota->raw() % (Money::kScale / 100) != 0)
        return odmow(core::MessageBox::Information, kKwotaGrosze, Wynik::PoleKwota);
    // The payer's own account gets no question: a missing reference or wrong check digits refuse
    // the save outright.
    if (rachunekId(rejestr) <= 0 || !RachunekPoprawny(p.rachunek))
        return odmow(core::MessageBox::Warning, kBrakRachunkuZleceniodawcy);
    // A payee account needs its 26 digits; wrong check digits are asked
    // about, so a typing slip is caught and a real account never blocked.
    if (!RachunekCyfry(p.konRachunek.tekst()))
        return odmow(core::MessageBox::Information, KomunikatRachunekOdbiorcy(p.konRachunek), Wynik::PoleRachunekOdbiorcy);
    // The question is reached only when the check digits are wrong, as the digit count was settled
    // just above.
    if (!RachunekPoprawny(p.konRachunek)
        && !rozmowa.pytanie(core::MessageBox::Warning, tytul, PytanieRachunekOdbiorcy(p.konRachunek), false)) {
        wynik.stan = Wynik::Rezygnacja;
        wynik.fokus = Wynik::PoleRachunekOdbiorcy;
        return;
    }
    // One question for each wrong identifier; the first No ends the save and sends the user back
    // to the box.
    for (const auto &[nazwa, wartosc] : zleIdentyfikatory(p)) {
        if (!rozmowa.pytanie(core::MessageBox::Warning, tytul, PytanieIdentyfikator(nazwa, wartosc), false)) {
            wynik.stan = Wynik::Rezygnacja;
            wynik.fokus = Wynik::PoleIdentyfikator;
            return;
        }
    }

    // The questions, asked before any lock is taken.
    Uzgodnione uzg;
    try {
        // A correction whose row has been deleted gives nullopt too, and from here on is treated
        // like a new transfer.
        const std::optional<Zapisany> zapisany =
            p.nowy() ? std::nullopt : odczytajZapisany(db, rejestr.id, p.numerPoprawiany);
        if (zapisany) {
            if (zapisany->zamkniety)
                return odmow(core::MessageBox::Warning, KomunikatZamknietyDokument(p.numerPoprawiany));
            if (p.numer != p.numerPoprawiany && odczytajZapisany(db, rejestr.id, p.numer))
                return odmow(core::MessageBox::Information, KomunikatNumerZajety(p.numer), Wynik::PoleNumer);
            // An answer already given in the editor skips this question but not the checks above
            // it.
            if (!p.zapisUzgodniony
                && !rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieZapiszAktualna(p.numerPoprawiany), true)) {
                wynik.stan = Wynik::Rezygnacja;
                return;
            }
            uzg.poprawa = true;
        } else {
            // An automatic number is not compared here, because the transaction replaces it
            // anyway; a typed one is refused early, before the user answers a question in vain.
            if (!numerAutomatyczny(rejestr) && odczytajZapisany(db, rejestr.id, p.numer))
                return odmow(core::MessageBox::Information, KomunikatNumerZajety(p.numer), Wynik::PoleNumer);
            const QDate ostatnia = ostatniaData(db, rejestr, p.data, rozmowa);
            if (ostatnia.isValid() && p.data < ostatnia) {
                if (!rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieWczesniejszaData(ostatnia), false)) {
                    wynik.stan = Wynik::Rezygnacja;
                    wynik.fokus = Wynik::PoleData;
                    return;
                }
                // Remembers the date the user saw, not a bare yes, so the transaction can tell
                // whether the agreement still covers the register's last date.
                uzg.ostatnia = ostatnia;
            }
        }
    } catch (...) {
        return blad();
    }

    // Held for the transaction alone: every way out releases it before a message is shown or an
    // error reported.
    core::Klepsydra klepsydra;
    std::optional<Odmowa> odmowa;
    try {
        odmowa = zapiszWTransakcji(db, p, rejestr, uzytkownik, uzg, rozmowa, wynik);
    } catch (...) {
        klepsydra.zwolnij();
        return blad();
    }
    klepsydra.zwolnij();
    if (odmowa) {
        // The transaction sets the mode before its last check, so a refusal there would otherwise
        // leave "Popraw" or "Nowy" for a transfer that was not saved.
        wynik.tryb.clear();
        return odmow(odmowa->ikona, odmowa->tekst, odmowa->fokus);
    }
    // Reached only when the transaction returned no refusal, which it does after its commit.
    wynik.stan = Wynik::Zapisany;
}

} // namespace transfers
