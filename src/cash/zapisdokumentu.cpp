#include "cash/zapisdokumentu.h"

#include "cash/raportdzienny.h"
#include "cash/saldakasy.h"
#include "cash/zaplacono.h"
#include "core/errorreport.h"
#include "core/okres.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/rozmowa.h"
#include "core/wersjawiersza.h"
#include "numbering/numbering.h"
#include "platform/db/database.h"
#include "platform/values/dates.h"

#include <QDateTime>

#include <limits>

namespace cash {

using platform::Money;
using platform::db::Database;
using platform::db::DbError;
using Wynik = ZapisDokumentuWynik;

RejestrKasy RejestrKasyBiezacy()
{
    using namespace core;
    return {RejestrKasaId, RejestrKasaNumAuto, RejestrKasaNumEdycja, RejestrKasaAutoRaport, RejestrKasaBlokPopraw};
}

QString KomunikatRaportBlokuje(const QString &numrap)
{
    return QStringLiteral("Dokument należy do raportu kasowego nr ") + numrap
        + QStringLiteral(". Zapis zabroniony. Jeżeli chcesz poprawić dokument musisz wcześniej usunąć raport "
                         "kasowy.");
}

QString KomunikatZamknietyDokument(const QString &numer)
{
    return QStringLiteral("Dokument kasowy nr ") + numer
        + QStringLiteral(" należy do zamkniętego miesiąca. Zapis zabroniony.");
}

QString KomunikatNieOstatni(const QString &numer)
{
    return QStringLiteral("Dokument kasowy nr ") + numer + QStringLiteral(" nie jest ostatnim dokumentem. Zapis zabroniony.");
}

QString PytanieZapiszZmiany(const QString &numer)
{
    return QStringLiteral("Dokument nr ") + numer + QStringLiteral(" został zmieniony. Zapisać zmiany?");
}

QString KomunikatBlednaData(const QDate &ostatnia)
{
    return QStringLiteral("Błędna data dokumentu. Ostatni dokument został wystawiony z datą ")
        + ostatnia.toString(QLatin1StringView(platform::kShortDateFormat))
        + QStringLiteral(". Zmień datę dokumentu i spróbuj ponownie.");
}

QString KomunikatZmienionyWMiedzyczasie(const QString &numer)
{
    return core::KomunikatZmienionyWMiedzyczasie(QStringLiteral("Dokument kasowy nr ") + numer,
                                                 QStringLiteral("dokument"));
}

QString KomunikatLicznikZaDuzy()
{
    return QStringLiteral("Numer dokumentu nie może zaczynać się od liczby większej niż %1: po takim numerze "
                          "rejestr nie nadałby automatycznie następnego numeru. Wprowadź numer dokumentu i spróbuj "
                          "ponownie.")
        .arg(std::numeric_limits<qint32>::max() - 1);
}

QString KomunikatNumeracjaZablokowana(const QString &numer)
{
    return QStringLiteral("Rejestr nie może nadać automatycznie następnego numeru dokumentu: numer dokumentu nr %1 "
                          "zaczyna się od liczby większej niż %2. Wprowadź numer dokumentu i spróbuj ponownie.")
        .arg(numer)
        .arg(std::numeric_limits<qint32>::max() - 1);
}

namespace {

QString granice()
{
    return QStringLiteral("od -%1 do %1").arg(kKwotaMaks.format());
}

} // namespace

QString KomunikatKwotaZaDuza()
{
    return QStringLiteral("Kwota dokumentu musi mieścić się w granicach ") + granice()
        + QStringLiteral(". Wprowadź kwotę i spróbuj ponownie.");
}

QString KomunikatSaldoPoczZaDuze()
{
    return QStringLiteral("Saldo początkowe dokumentu musi mieścić się w granicach ") + granice()
        + QStringLiteral(". Popraw saldo początkowe i spróbuj ponownie.");
}

QString KomunikatSaldoKasyZaDuze()
{
    return QStringLiteral("Po zapisaniu dokumentu stan kasy wyszedłby poza granice ") + granice()
        + QStringLiteral(". Zapis zabroniony.");
}

QString TytulWydruku(const QString &rodzaj, const QString &numer)
{
    return QStringLiteral("Wydruk dokumentu ") + rodzaj + QLatin1Char(' ') + numer;
}

namespace {

const QString kKadok = QStringLiteral("kadok");
const QString kSwrka = QStringLiteral("swrka");

// The stored row that an edit replaces, as far as the save needs it.
struct Zapisany {
    QString numer;
    Money saldoKonc;
    bool zamkniety = false;
    QString numrap;
    int rok = 0;
    int miesiac = 0;
    QVariant zRodzaj;
    QVariant zRejestr;
    QVariant zNumer;
};

std::optional<Zapisany> odczytajZapisany(Database &db, qint32 indrka, const QString &numer)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Numer, SaldoKonc, wskzam, Numrap, rok, miesiac, ZRodzaj, ZRejestr, ZNumer FROM kadok "
                       "WHERE Indrka = ? AND Numer = ?"),
        {indrka, numer});
    if (rs.isEmpty())
        return std::nullopt;
    Zapisany z;
    z.numer = rs.text(QStringLiteral("Numer"));
    z.saldoKonc = Money::fromRaw(rs.integer(QStringLiteral("SaldoKonc")));
    z.zamkniety = rs.integer(QStringLiteral("wskzam")) != 0;
    z.numrap = rs.text(QStringLiteral("Numrap"));
    z.rok = int(rs.integer(QStringLiteral("rok")));
    z.miesiac = int(rs.integer(QStringLiteral("miesiac")));
    z.zRodzaj = rs.value(QStringLiteral("ZRodzaj"));
    z.zRejestr = rs.value(QStringLiteral("ZRejestr"));
    z.zNumer = rs.value(QStringLiteral("ZNumer"));
    return z;
}

QString ostatniNumer(Database &db, qint32 indrka, QDate &data)
{
    return registers::NumerOstatniKartoteki(db, kKadok, kSwrka, QStringLiteral("Data"), indrka, data);
}

// What forbids replacing the stored document: its cash report (without
// automatic daily reports), its closed month, or the rule that only the
// register's last document may be corrected.
std::optional<Odmowa> zakazPoprawy(Database &db, const RejestrKasy &rejestr, const QString &klucz,
                                   const Zapisany &z)
{
    if (!rejestr.autoRaport && !z.numrap.isEmpty())
        return Odmowa{core::MessageBox::Information, KomunikatRaportBlokuje(z.numrap)};
    if (z.zamkniety)
        return Odmowa{core::MessageBox::Warning, KomunikatZamknietyDokument(klucz)};
    if (rejestr.blokPopraw) {
        QDate data;
        if (ostatniNumer(db, rejestr.id, data) != klucz)
            return Odmowa{core::MessageBox::Warning, KomunikatNieOstatni(klucz)};
    }
    return std::nullopt;
}

} // namespace

QString PowodTylkoDoOdczytu(Database &db, const RejestrKasy &rejestr, const QString &numer)
{
    const std::optional<Zapisany> z = odczytajZapisany(db, rejestr.id, numer);
    if (!z)
        return QString();
    if (z->zamkniety || registers::ZamknietyRejestr(db, kKadok, kSwrka, rejestr.id, z->miesiac, z->rok))
        return QStringLiteral("Dokument kasowy nr ") + numer
            + QStringLiteral(" należy do zamkniętego miesiąca i nie może zostać zmieniony.");
    if (!z->numrap.isEmpty() && !rejestr.autoRaport)
        return QStringLiteral("Dokument należy do raportu kasowego nr ") + z->numrap
            + QStringLiteral(" i nie może zostać zmieniony. Jeżeli chcesz poprawić dokument musisz wcześniej usunąć "
                             "raport kasowy.");
    if (!z->numrap.isEmpty()) {
        QDate data;
        if (registers::NumerOstatniKartoteki(db, QStringLiteral("karap"), kSwrka, QStringLiteral("Data"), rejestr.id,
                                             data)
            != z->numrap)
            return QStringLiteral("Dokument należy do raportu kasowego nr ") + z->numrap
                + QStringLiteral(" i nie może zostać zmieniony: przy automatycznym tworzeniu dziennych raportów "
                                 "kasowych zmieniać można tylko dokumenty ostatniego raportu kasowego.");
    }
    return QString();
}

namespace {

bool numerAutomatyczny(const RejestrKasy &rejestr, const DokumentKasowy &d)
{
    return rejestr.numAuto && !rejestr.numEdycja && d.numerTylkoDoOdczytu;
}

// True when the leading counter of `numer` leaves the automatic numbering
// no next number.
bool licznikBlokuje(const QString &numer)
{
    const std::optional<qint32> c = registers::leadingCounter(numer);
    return !c || *c == std::numeric_limits<qint32>::max();
}

// Why the register gave no automatic number for a document dated `data`:
// the number of its period that blocks the numbering, when one does.
Odmowa bezNumeruAutomatycznego(Database &db, qint32 indrka, const QDate &data)
{
    registers::NumeracjaRejestru n;
    if (registers::NumerSzablonOdczyt(db, kSwrka, indrka, n) && n.NumAuto && data.isValid()) {
        const QVariant ostatni = db.scalar(
            QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ? AND rok = ? AND (? = 0 OR miesiac = ?) "
                           "ORDER BY Val(Numer) DESC, Numer DESC LIMIT 1"),
            {indrka, data.year(), n.NumMiesieczna ? 1 : 0, data.month()});
        if (!ostatni.isNull() && licznikBlokuje(ostatni.toString()))
            return Odmowa{core::MessageBox::Information, KomunikatNumeracjaZablokowana(ostatni.toString())};
    }
    return Odmowa{core::MessageBox::Information, kWprowadzNumer};
}

// True when the stored row `d` was loaded from is gone or is no longer what
// was loaded. Its opening balance counts only on the register's first
// document, where it is the cash the user typed; elsewhere the chain keeps
// it.
bool zmienionyWMiedzyczasie(Database &db, qint32 indrka, const DokumentKasowy &d, bool pierwszy)
{
    const std::optional<QVariantList> teraz = StanDokumentu(db, indrka, d.dokNumer);
    if (!teraz || teraz->size() != d.dokWiersz.size())
        return true;
    const qsizetype n = pierwszy ? teraz->size() : teraz->size() - 1;
    for (qsizetype i = 0; i < n; ++i)
        if (teraz->at(i) != d.dokWiersz.at(i))
            return true;
    return false;
}

// True when a balance of the register's documents from the period (rok,
// miesiac) on, or of all of them when `rok` is 0, lies beyond kKwotaMaks.
// The period is one row value, which the index of the document order takes
// as its range (the last document's save reads its month, not its year).
bool saldaPozaZakresem(Database &db, qint32 indrka, int rok, int miesiac)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM kadok WHERE Indrka = ?1 AND (rok, miesiac) >= (?2, ?3) AND "
                                     "(SaldoPocz NOT BETWEEN ?4 AND ?5 OR SaldoKonc NOT BETWEEN ?4 AND ?5) LIMIT 1"),
                      {indrka, rok, miesiac, QVariant::fromValue(-kKwotaMaks), QVariant::fromValue(kKwotaMaks)})
                .isNull();
}

bool pozaZakresem(const Money &m)
{
    return m > kKwotaMaks || m < -kKwotaMaks;
}

QVariant tekstPusty(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QVariant tekstLubNull(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty() ? QVariant() : QVariant(v.toString());
}

QVariant liczbaLubNull(const QVariant &v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return v.isNull() || !ok ? QVariant() : QVariant(n);
}

core::Record wierszDokumentu(const DokumentKasowy &d, qint32 indrka, const QString &numer,
                                     const QString &numrap, const QString &uzytkownik)
{
    const bool wplata = d.rodzaj == kKP;
    const QVariant kwota = QVariant::fromValue(d.kwota.value_or(Money()));
    const QVariant zRodzaj = tekstLubNull(d.zRodzaj);
    return {
        {QStringLiteral("Indrka"), indrka},
        {QStringLiteral("Numer"), numer},
        {QStringLiteral("Data"), d.data},
        {QStringLiteral("Numrap"), tekstPusty(numrap)},
        {QStringLiteral("Inddok"), d.rodzaj},
        {QStringLiteral("Indopk"), liczbaLubNull(d.indopk)},
        {QStringLiteral("Dotyczy"), tekstPusty(d.dotyczy)},
        {QStringLiteral("Indkon"), d.indkon >= 1 ? QVariant(d.indkon) : QVariant()},
        {QStringLiteral("Nazkon"), tekstPusty(d.nazkon.left(255))},
        {QStringLiteral("SaldoPocz"), QVariant::fromValue(d.saldoPoczatkowe())},
        {QStringLiteral("Ma"), wplata ? kwota : QVariant()},
        {QStringLiteral("Wn"), wplata ? QVariant() : kwota},
        {QStringLiteral("SaldoKonc"), QVariant::fromValue(d.saldoKoncowe())},
        {QStringLiteral("miesiac"), d.data.month()},
        {QStringLiteral("rok"), d.data.year()},
        {QStringLiteral("Indoso"), core::TextToRst(uzytkownik)},
        {QStringLiteral("Datazap"), QDateTime::currentDateTime()},
        {QStringLiteral("Indwks"), tekstLubNull(d.indwks)},
        {QStringLiteral("ZRodzaj"), zRodzaj},
        {QStringLiteral("ZRejestr"), zRodzaj.isNull() ? QVariant() : liczbaLubNull(d.zRejestr)},
        {QStringLiteral("ZNumer"), zRodzaj.isNull() ? QVariant() : tekstLubNull(d.zNumer)},
        {QStringLiteral("Uwagi"), tekstPusty(d.uwagi)},
    };
}

struct Pierwszy {
    QString numer;
    Money saldoPocz;
};

std::optional<Pierwszy> pierwszyDokument(Database &db, qint32 indrka)
{
    const platform::db::RecordSet rs =
        db.snapshot(QStringLiteral("SELECT Numer, SaldoPocz FROM kadok WHERE Indrka = ? ORDER BY ")
                        + QLatin1StringView(registers::kDocumentOrder) + QStringLiteral(" LIMIT 1"),
                    {indrka});
    if (rs.isEmpty())
        return std::nullopt;
    return Pierwszy{rs.text(QStringLiteral("Numer")), Money::fromRaw(rs.integer(QStringLiteral("SaldoPocz")))};
}

// The document right before `numer` (of `rok` and `miesiac`) in the
// document order.
std::optional<QString> poprzedni(Database &db, qint32 indrka, int rok, int miesiac, const QString &numer)
{
    const QString v = DokumentPoprzedni(db, indrka, rok, miesiac, numer);
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

// The running balance after the stored document `numer`. The register's
// opening cash stays on whichever document is first: when the save put
// another document first, that one takes it over. A document that moved in
// the order (another month) recomputes the whole register, so the documents
// between its old and its new place follow too; any other saved document
// takes its opening balance from the document before it, so a balance shown
// to the cashier before another user's save cannot break the chain.
bool przelicz(Database &db, const RejestrKasy &rejestr, const DokumentKasowy &d, const QString &numer,
              const std::optional<Pierwszy> &staryPierwszy, const std::optional<Zapisany> &stary,
              bool &odPierwszego)
{
    const std::optional<Pierwszy> nowyPierwszy = pierwszyDokument(db, rejestr.id);
    if (!nowyPierwszy)
        return false;
    odPierwszego = true;
    if (staryPierwszy && staryPierwszy->numer != nowyPierwszy->numer) {
        const bool bylPierwszy = stary && stary->numer == staryPierwszy->numer;
        const Money otwarcie = bylPierwszy ? d.saldoPoczatkowe() : staryPierwszy->saldoPocz;
        db.execute(QStringLiteral("UPDATE kadok SET SaldoPocz = ? WHERE Indrka = ? AND Numer = ?"),
                   {QVariant::fromValue(otwarcie), rejestr.id, nowyPierwszy->numer});
        return PrzeliczDokKasy(db, rejestr.id, nowyPierwszy->numer, true);
    }
    if (rejestr.numEdycja)
        return PrzeliczDokKasy(db, rejestr.id, numer, true);
    if (stary && (stary->rok != d.data.year() || stary->miesiac != d.data.month()))
        return PrzeliczDokKasy(db, rejestr.id, nowyPierwszy->numer, true);
    odPierwszego = false;
    const std::optional<QString> przed = poprzedni(db, rejestr.id, d.data.year(), d.data.month(), numer);
    return PrzeliczDokKasy(db, rejestr.id, przed.value_or(numer), false);
}

// A failure that the routine meeting it has reported already (the balance
// chain reports its own): the save only rolls back.
struct ZgloszonyBlad {};

// The part of the save inside its transaction. A refusal is returned (the
// transaction then rolls back); a failure is thrown.
struct Przebieg {
    std::optional<Odmowa> odmowa;
    Wynik::Pole fokus = Wynik::BrakPola;
    bool numerDoWpisania = false;
};

Przebieg zapiszWTransakcji(Database &db, const DokumentKasowy &d, const RejestrKasy &rejestr,
                           const QString &uzytkownik, bool zapytano, Wynik &wynik)
{
    platform::db::Transaction tx(db);
    const QString klucz = d.dokNumer.isEmpty() ? d.numer : d.dokNumer;
    const std::optional<Zapisany> zapisany = odczytajZapisany(db, rejestr.id, klucz);
    const std::optional<Pierwszy> staryPierwszy = pierwszyDokument(db, rejestr.id);
    QString numer = d.numer;
    QString numrap = d.dokNumrap;
    std::optional<Zapisany> stary;
    // The paid figures of the documents the old and the new version settle,
    // read before either row changes.
    ZmianaZaplat zaplaty;
    if (zapisany && !d.dokNumer.isEmpty())
        zaplaty.przed(db, zapisany->zRodzaj, zapisany->zRejestr, zapisany->zNumer);
    zaplaty.przed(db, d.zRodzaj, d.zRejestr, d.zNumer);

    if (!d.dokNumer.isEmpty()) {
        // Replace the stored document: only the very row that was loaded,
        // never one renumbered, deleted or changed by another user since.
        const bool pierwszy = staryPierwszy && staryPierwszy->numer == klucz;
        if (!zapisany || !zapytano || zmienionyWMiedzyczasie(db, rejestr.id, d, pierwszy))
            return {Odmowa{core::MessageBox::Warning, KomunikatZmienionyWMiedzyczasie(klucz)}};
        if (std::optional<Odmowa> o = zakazPoprawy(db, rejestr, klucz, *zapisany))
            return {o};
        if (numer != klucz && odczytajZapisany(db, rejestr.id, numer))
            return {Odmowa{core::MessageBox::Information, kWprowadzNumer}, Wynik::PoleNumer};
        stary = zapisany;
        numrap = zapisany->numrap;
        db.execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = ? AND Numer = ?"), {rejestr.id, klucz});
        wynik.tryb = QStringLiteral("Popraw");
    } else {
        // A new document never replaces a stored one: it takes the next
        // free number when the number is the register's own, else it is
        // refused. The number is taken again here, inside the transaction,
        // so that one taken meanwhile by another user is not reused.
        if (zapisany && !numerAutomatyczny(rejestr, d))
            return {Odmowa{core::MessageBox::Information, kWprowadzNumer}, Wynik::PoleNumer};
        if (numerAutomatyczny(rejestr, d)) {
            numer = registers::NumerNastepny(db, kKadok, kSwrka, QStringLiteral("data"), rejestr.id, d.data);
            if (numer.isEmpty() || numer == QLatin1String("?"))
                return {bezNumeruAutomatycznego(db, rejestr.id, d.data), Wynik::PoleNumer, true};
        }
        if (!rejestr.numEdycja) {
            QDate ostatnia;
            if (!ostatniNumer(db, rejestr.id, ostatnia).isEmpty() && d.data < ostatnia)
                return {Odmowa{core::MessageBox::Information, KomunikatBlednaData(ostatnia)}, Wynik::PoleData};
        }
        wynik.tryb = QStringLiteral("Nowy");
    }

    const core::Record wiersz = wierszDokumentu(d, rejestr.id, numer, numrap, uzytkownik);
    const QString brak = core::RstCheckOpis(db, wiersz, kKadok);
    if (!brak.isEmpty())
        return {Odmowa{core::MessageBox::Information, brak}};
    core::RecordInsert(db, QStringLiteral("kadok"), wiersz);

    bool odPierwszego = true;
    if (!przelicz(db, rejestr, d, numer, staryPierwszy, stary, odPierwszego))
        throw ZgloszonyBlad{};
    {
        // The balances the chain just wrote, from the earliest period it
        // may have changed on.
        int rok = d.data.year();
        int miesiac = d.data.month();
        if (stary && (stary->rok < rok || (stary->rok == rok && stary->miesiac < miesiac))) {
            rok = stary->rok;
            miesiac = stary->miesiac;
        }
        if (odPierwszego)
            rok = miesiac = 0;
        if (saldaPozaZakresem(db, rejestr.id, rok, miesiac))
            return {Odmowa{core::MessageBox::Information, KomunikatSaldoKasyZaDuze()}};
    }
    zaplaty.AktualizujZaplacono(db);

    if (rejestr.autoRaport) {
        if (std::optional<Odmowa> o = ZapiszRaportKasowy(db, rejestr.id, d.rodzaj, numer, d.data, uzytkownik,
                                                         stary ? stary->numrap : QString()))
            return {o};
        numrap = db.scalar(QStringLiteral("SELECT Numrap FROM kadok WHERE Indrka = ? AND Numer = ?"),
                           {rejestr.id, numer})
                     .toString();
        // The report the edited document left is rebuilt without it.
        QStringList przebudowane{numrap};
        if (stary && !stary->numrap.isEmpty() && stary->numrap != numrap) {
            if (std::optional<Odmowa> o = RaportPoOdejsciuDokumentu(db, rejestr.id, stary->numrap, uzytkownik))
                return {o};
            przebudowane << stary->numrap;
        }
        // The reports from the earliest one rebuilt on still chain.
        if (std::optional<Odmowa> o = RaportyWCiagu(db, rejestr.id, przebudowane))
            return {o};
    }
    tx.commit();
    wynik.numer = numer;
    wynik.numrap = numrap;
    return {};
}

} // namespace

void ZapiszDokument(Database &db, const DokumentKasowy &d, const RejestrKasy &rejestr, const QString &uzytkownik,
                    core::Rozmowa &rozmowa, Wynik &wynik, const QString &tytulOkna)
{
    wynik = Wynik{};
    const QString tytul = core::ProgramTytul();
    auto odmow = [&](core::MessageBox::Icon ikona, const QString &tekst, Wynik::Pole fokus = Wynik::BrakPola) {
        rozmowa.komunikat(ikona, tytul, tekst);
        wynik.stan = Wynik::Odrzucony;
        wynik.fokus = fokus;
    };
    auto blad = [&](const QString &procedura) {
        const core::ErrorInfo info = core::ErrorCurrent();
        core::ErrorReport(info, procedura);
        wynik.stan = Wynik::Blad;
    };

    // Checks before the transaction.
    if (!d.zmieniony) {
        wynik.stan = Wynik::NicDoZapisu;
        return;
    }
    if (!rejestr.autoRaport && !d.dokNumrap.isEmpty())
        return odmow(core::MessageBox::Information, KomunikatRaportBlokuje(d.dokNumrap));
    if (d.numer.isEmpty())
        return odmow(core::MessageBox::Information, kWprowadzNumer, Wynik::PoleNumer);
    if (rejestr.numAuto && !numerAutomatyczny(rejestr, d) && d.numer != d.dokNumer && licznikBlokuje(d.numer))
        return odmow(core::MessageBox::Information, KomunikatLicznikZaDuzy(), Wynik::PoleNumer);
    if (!d.data.isValid())
        return odmow(core::MessageBox::Information, kWprowadzDate, Wynik::PoleData);
    int rok = 0;
    int miesiac = 0;
    if (!core::OkresSprawdz(db, d.data, rok, miesiac, rozmowa)) {
        wynik.stan = Wynik::Odrzucony;
        wynik.fokus = Wynik::PoleData;
        return;
    }
    if (!d.kwota)
        return odmow(core::MessageBox::Information, kWprowadzKwote, Wynik::PoleKwota);
    if (pozaZakresem(*d.kwota))
        return odmow(core::MessageBox::Information, KomunikatKwotaZaDuza(), Wynik::PoleKwota);
    if (Grosze(*d.kwota) != *d.kwota)
        return odmow(core::MessageBox::Information, kKwotaPelneGrosze, Wynik::PoleKwota);
    if (pozaZakresem(d.saldoPoczatkowe()))
        return odmow(core::MessageBox::Information, KomunikatSaldoPoczZaDuze());
    if (registers::ZamknietyRejestr(db, kKadok, kSwrka, rejestr.id, miesiac, rok))
        return odmow(core::MessageBox::Warning, kZamknietyMiesiac);
    if (d.indopk.isNull() || d.indopk.toString().isEmpty()) {
        // Operations of the document's kind are there to choose from: none
        // was chosen. Only a dictionary without them is offered for editing.
        bool saOperacje = false;
        try {
            saOperacje = db.scalar(QStringLiteral("SELECT count(*) FROM swopk WHERE rodzaj = ?"), {d.rodzaj})
                             .toLongLong()
                > 0;
        } catch (...) {
            core::ErrorLog(QStringLiteral("ZapiszDokument"));
        }
        if (saOperacje)
            return odmow(core::MessageBox::Information, kNieWybranoOperacji, Wynik::PoleOperacja);
        wynik.otworzOperacje = rozmowa.pytanie(core::MessageBox::Question, tytul, kBrakOperacji, false);
        wynik.stan = Wynik::Rezygnacja;
        return;
    }
    if (rejestr.autoRaport) {
        bool bezRaportu = false;
        try {
            bezRaportu = DokumentyBezRaportu(db, rejestr.id);
        } catch (...) {
            // A check that cannot run is passed over; the save's own writes
            // meet the same failure.
            core::ErrorLog(QStringLiteral("ZapiszDokument"));
        }
        if (bezRaportu)
            return odmow(core::MessageBox::Warning, kDokumentyBezRaportu);
    }
    if (d.rodzaj != kKP && d.rodzaj != kKW) {
        try {
            throw core::ProgramError(core::blad::NieprawidlowyArgument,
                                     QStringLiteral("Nieznany rodzaj dokumentu kasowego: ") + d.rodzaj);
        } catch (...) {
            return blad(tytulOkna + QStringLiteral(":ZapiszDokument"));
        }
    }

    // A settlement above what is left to pay on the settled document is
    // saved only when the user, shown the figures, says so; a payout of
    // money to receive is not saved.
    try {
        const Money kwota = *d.kwota;
        const WierszeZastepowane poprzedni{"kadok", "Indrka", rejestr.id, d.dokNumer};
        const ZgodaRozliczenia zgoda =
            ZgodaNaRozliczenie(db, d.zRodzaj, d.zRejestr, d.zNumer, d.rodzaj == kKP ? kwota : Money(),
                               d.rodzaj == kKW ? kwota : Money(), poprzedni, rozmowa, tytul);
        if (zgoda != ZgodaRozliczenia::Tak) {
            wynik.stan = zgoda == ZgodaRozliczenia::Odmowa ? Wynik::Odrzucony : Wynik::Rezygnacja;
            wynik.fokus = Wynik::PoleKwota;
            return;
        }
    } catch (...) {
        return blad(tytulOkna + QStringLiteral(":ZapiszDokument"));
    }

    // The questions of a correction, asked before any lock is taken; the
    // transaction checks again what they were asked on.
    bool zapytano = false;
    try {
        const QString klucz = d.dokNumer.isEmpty() ? d.numer : d.dokNumer;
        const std::optional<Zapisany> zapisany =
            d.dokNumer.isEmpty() ? std::nullopt : odczytajZapisany(db, rejestr.id, klucz);
        if (!d.dokNumer.isEmpty()) {
            const std::optional<Pierwszy> pierwszy = pierwszyDokument(db, rejestr.id);
            if (!zapisany
                || zmienionyWMiedzyczasie(db, rejestr.id, d, pierwszy && pierwszy->numer == klucz))
                return odmow(core::MessageBox::Warning, KomunikatZmienionyWMiedzyczasie(klucz));
        }
        if (zapisany) {
            if (std::optional<Odmowa> o = zakazPoprawy(db, rejestr, klucz, *zapisany))
                return odmow(o->ikona, o->tekst);
            if (!d.zapisUzgodniony
                && !rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieZapiszZmiany(klucz), true)) {
                wynik.stan = Wynik::Rezygnacja;
                return;
            }
            QDate data;
            if (ostatniNumer(db, rejestr.id, data) != d.numer && d.saldoKoncowe() != zapisany->saldoKonc) {
                // The following documents are always recomputed, so the
                // question offers Yes (save and recompute) and Cancel only.
                if (!rozmowa.pytanieTakAnuluj(core::MessageBox::Question, tytul, kPrzeliczycPytanie)) {
                    wynik.stan = Wynik::Rezygnacja;
                    return;
                }
            }
            zapytano = true;
        }
    } catch (...) {
        return blad(tytulOkna + QStringLiteral(":ZapiszDokument"));
    }

    core::Klepsydra klepsydra;
    Przebieg przebieg;
    try {
        przebieg = zapiszWTransakcji(db, d, rejestr, uzytkownik, zapytano, wynik);
    } catch (const ZgloszonyBlad &) {
        klepsydra.zwolnij();
        wynik.tryb.clear();
        wynik.stan = Wynik::Blad;
        return;
    } catch (const BladProcedury &e) {
        klepsydra.zwolnij();
        wynik.tryb.clear();
        wynik.stan = Wynik::Blad;
        core::ErrorReport(e.blad(), e.procedura());
        return;
    } catch (...) {
        klepsydra.zwolnij();
        wynik.tryb.clear();
        return blad(tytulOkna + QStringLiteral(":ZapiszDokument"));
    }
    klepsydra.zwolnij();
    if (przebieg.odmowa) {
        wynik.tryb.clear();
        wynik.numerDoWpisania = przebieg.numerDoWpisania;
        return odmow(przebieg.odmowa->ikona, przebieg.odmowa->tekst, przebieg.fokus);
    }
    wynik.stan = Wynik::Zapisany;
}

} // namespace cash
