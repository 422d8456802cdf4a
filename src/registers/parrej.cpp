/*
 * Loads a register's parameters into a draft, turns a draft back into a table row and saves it.
 * One table of names per register kind drives the SQL, so cash, bank and transfer registers share
 * the same read and save path. A save runs its checks and questions first, on plain reads, and
 * only then opens one transaction for the row, the database parameter and the balances. Cash
 * registers add the balance path: the first document's opening balance is changed, the chain is
 * recalculated from it, and the cash reports are refreshed from the recalculated documents.
 */
#include "registers/parrej.h"

#include "cash/saldakasy.h"
#include "core/record.h"
#include "core/basepar.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "pelikor_version.h"

#include <QStringList>

namespace registers {

using platform::Money;
using platform::db::Database;
using platform::db::RecordSet;
using platform::db::Transaction;

const QString kKomunikatMiesieczna = QStringLiteral(
    "Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby w numerze dokumentu zawarty był "
    "numer miesiąca. Zmień sposób numeracji i spróbuj ponownie.");

// Both places are filled by a single two-argument arg() call, which replaces them in one pass, so
// an account name that itself contains "%2" is not substituted again.
const QString kKomunikatNrb = QStringLiteral(
    "Numer rachunku bankowego \"%1\" (%2) ma nieprawidłowe cyfry kontrolne lub niewłaściwą liczbę cyfr. "
    "Numer ten będzie drukowany na przelewach.\n\n"
    "[Tak] - zapisanie parametrów z tym rachunkiem\n[Nie] - powrót do poprawy");

namespace {

const QString kBrakPrawa = QStringLiteral(
    "Nie posiadasz uprawnień do zmiany parametrów tego rejestru.");
// Shown as information only: the save goes on after it with the other parameters and leaves the
// balance alone.
const QString kSaldoBrakDokumentu = QStringLiteral(
    "Zmiana salda początkowego wymaga istnienia przynajmniej jednego dokumentu kasowego. Wprowadź saldo "
    "początkowe do pierwszego numeru kasowego.");

QString tytul()
{
    return QString::fromLatin1(pelikor::kApplicationTitle);
}

// Keeps a NULL column apart from a zero amount: NULL gives nullopt, while a stored 0 gives a Money
// of zero. The column holds the raw integer form of Money, so no decimal conversion happens here.
std::optional<Money> money(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Money::fromRaw(v.toLongLong());
}

} // namespace

// The entries are function-local statics, so the returned reference stays valid for the rest of
// the program. Their table and key names are pasted into SQL text by the callers, which is why
// they must remain fixed names and never come from input.
const TabeleRejestru &tabeleRejestru(RodzajRejestru rodzaj)
{
    static const TabeleRejestru kasa{QStringLiteral("swrka"), QStringLiteral("kadok"), QStringLiteral("indrka"),
                                     QStringLiteral("Parametry rejestru kasowego")};
    static const TabeleRejestru bank{QStringLiteral("swrba"), QStringLiteral("badok"), QStringLiteral("indrba"),
                                     QStringLiteral("Parametry rejestru dokumentów bankowych")};
    static const TabeleRejestru pbk{QStringLiteral("swrpb"), QStringLiteral("bapbk"), QStringLiteral("indrpb"),
                                    QStringLiteral("Parametry rejestru przelewów")};
    // Pbk leaves the switch for the final return, so every path returns an entry.
    switch (rodzaj) {
    case RodzajRejestru::Kasa: return kasa;
    case RodzajRejestru::Bank: return bank;
    case RodzajRejestru::Pbk: break;
    }
    return pbk;
}

// The component must equal "/Miesiąc" exactly, slash included; a component without a value counts
// as empty and does not match. The free text after the components is not looked at, so a month
// typed there does not satisfy the check.
bool NumeracjaMiesiecznaPoprawna(bool miesieczna, const TemplateParts &parts)
{
    if (!miesieczna)
        return true;
    const QString m = QStringLiteral("/Miesiąc");
    return parts.second.value_or(QString()) == m || parts.third.value_or(QString()) == m;
}

std::optional<QString> RachunekWlasny(Database &db, const QVariant &indrch)
{
    if (indrch.isNull() || !indrch.isValid())
        return std::nullopt;
    const RecordSet rs = db.snapshot(
        QStringLiteral("SELECT RachLk, RachBank, Rachunek FROM swrch WHERE indrch = ?"), {indrch.toLongLong()});
    if (rs.isEmpty())
        return std::nullopt;
    // The two blanks are added even around empty parts: "12", "" and "345" give "12  345" with two
    // blanks. ZapiszRejestr collapses them only for its message.
    return rs.text(QStringLiteral("RachLk")) + QLatin1Char(' ') + rs.text(QStringLiteral("RachBank"))
        + QLatin1Char(' ') + rs.text(QStringLiteral("Rachunek"));
}

// The account and the company data are read in separate try blocks, so a failed account query
// still lets the name and address be filled in.
void ZleceniodawcaUzupelnij(Database &db, const QVariant &indrch, Zleceniodawca &z)
{
    // Without an account the name and address are left untouched, and the company row is not read.
    if (indrch.isNull() || !indrch.isValid()) {
        z.rachunek.clear();
        return;
    }
    try {
        if (const std::optional<QString> r = RachunekWlasny(db, indrch))
            z.rachunek = *r;
    } catch (...) {
        // skipped: the box keeps what it showed
        core::ErrorLog(QStringLiteral("ZleceniodawcaUzupelnij"));
    }
    try {
        const RecordSet f = db.snapshot(
            QStringLiteral("SELECT nazwa, Kod, Miejscowosc, Ulica, Nrdomu, Nrlokalu FROM dbfir LIMIT 1"));
        if (f.isEmpty())
            return;
        // Only empty boxes are filled, so a second call after another account is picked changes
        // the number but keeps the name and address already there.
        if (z.nazwa.isEmpty())
            z.nazwa = f.text(QStringLiteral("nazwa"));
        if (z.adres.isEmpty())
            z.adres = ZleceniodawcaAdres(f.text(QStringLiteral("Kod")), f.text(QStringLiteral("Miejscowosc")),
                                         f.text(QStringLiteral("Ulica")), f.text(QStringLiteral("Nrdomu")),
                                         f.text(QStringLiteral("Nrlokalu")));
    } catch (...) {
        // skipped: the boxes keep what they hold
        core::ErrorLog(QStringLiteral("ZleceniodawcaUzupelnij"));
    }
}

std::optional<RejestrDraft> RejestrOdczyt(Database &db, RodzajRejestru rodzaj, qint32 id)
{
    const TabeleRejestru &t = tabeleRejestru(rodzaj);
    // The kinds have different columns, hence SELECT *; the columns are then picked by name. Only
    // the names from tabeleRejestru go into the text, the id is bound.
    const RecordSet rs = db.snapshot(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(t.rejestr, t.klucz), {id});
    if (rs.isEmpty())
        return std::nullopt;
    RejestrDraft d;
    // Each column is read on its own: one that cannot be read is skipped.
    const auto krok = [](auto &&czytaj) {
        try {
            czytaj();
        } catch (...) {
            core::ErrorLog(QStringLiteral("RejestrOdczyt"));
        }
    };
    // Any non-zero value counts as set, so a stored -1 reads as true, and RejestrRekord writes it
    // back as 1.
    const auto flaga = [&rs](const char *kolumna) { return rs.integer(QLatin1String(kolumna)) != 0; };
    krok([&] { d.nazwa = rs.text(QStringLiteral("nazwa")); });
    krok([&] { d.numAuto = flaga("NumAuto"); });
    krok([&] { d.numEdycja = flaga("NumEdycja"); });
    // Takes the stored template apart into the components that RejestrRekord later joins again;
    // the two calls must agree on the format.
    krok([&] { NumerSzablonRozbij(rs.text(QStringLiteral("NumSzablon")), d.szablon); });
    krok([&] { d.numMiesieczna = flaga("NumMiesieczna"); });
    switch (rodzaj) {
    case RodzajRejestru::Kasa:
        krok([&] { d.rodzaj = rs.value(QStringLiteral("rodzaj")); });
        krok([&] { d.waluta = rs.value(QStringLiteral("waluta")); });
        krok([&] { d.autoRaport = flaga("AutoRaport"); });
        krok([&] { d.blokPopraw = flaga("BlokPopraw"); });
        krok([&] { d.startDok = rs.value(QStringLiteral("StartDok")); });
        krok([&] { d.startOper = rs.value(QStringLiteral("StartOper")); });
        krok([&] { d.startDotLinie = int(rs.integer(QStringLiteral("StartDotLinie"))); });
        // The group is not a column of swrka but a database parameter keyed by the register: id 7
        // uses "Rej7StartKon". Text that is not a number converts to 0, which means no group.
        // ZapiszRejestr must build the same key.
        krok([&] {
            d.startKon = qint32(
                core::BaseParRead(db, QStringLiteral("Rej%1StartKon").arg(id), QStringLiteral("0")).toLongLong());
        });
        break;
    case RodzajRejestru::Bank:
        krok([&] { d.rodzaj = rs.value(QStringLiteral("rodzaj")); });
        krok([&] { d.indrch = rs.value(QStringLiteral("Indrch")); });
        krok([&] { d.waluta = rs.value(QStringLiteral("waluta")); });
        krok([&] { d.startOperP = rs.value(QStringLiteral("startOperP")); });
        krok([&] { d.startOperR = rs.value(QStringLiteral("startOperR")); });
        krok([&] { d.startDotLinie = int(rs.integer(QStringLiteral("StartDotLinie"))); });
        break;
    case RodzajRejestru::Pbk:
        krok([&] { d.indrch = rs.value(QStringLiteral("Indrch")); });
        krok([&] { d.zleNazwa = rs.text(QStringLiteral("ZleNazwa")); });
        krok([&] { d.zleAdres = rs.text(QStringLiteral("ZleAdres")); });
        krok([&] { d.startRodz = rs.value(QStringLiteral("StartRodz")); });
        break;
    }
    return d;
}

// Builds the row but touches no database. The cash group startKon is left out because it lives in
// a database parameter, which ZapiszRejestr writes separately.
core::Record RejestrRekord(RodzajRejestru rodzaj, const RejestrDraft &d)
{
    using core::TextToRst;
    // The leading "Numer" is not held in the draft, so it is put back here. A component without a
    // value is joined as empty text.
    const QVariant szablon = NumerSzablonZloz(QStringLiteral("Numer"), d.szablon.second.value_or(QString()),
                                              d.szablon.third.value_or(QString()), d.szablon.suffix);
    const auto flaga = [](bool b) { return QVariant(b ? 1 : 0); };
    switch (rodzaj) {
    case RodzajRejestru::Kasa:
        return {
            {QStringLiteral("nazwa"), TextToRst(d.nazwa)},
            {QStringLiteral("rodzaj"), TextToRst(d.rodzaj)},
            {QStringLiteral("waluta"), TextToRst(d.waluta)},
            {QStringLiteral("AutoRaport"), flaga(d.autoRaport)},
            {QStringLiteral("BlokPopraw"), flaga(d.blokPopraw)},
            {QStringLiteral("NumAuto"), flaga(d.numAuto)},
            {QStringLiteral("NumEdycja"), flaga(d.numEdycja)},
            {QStringLiteral("NumSzablon"), szablon},
            {QStringLiteral("NumMiesieczna"), flaga(d.numMiesieczna)},
            {QStringLiteral("StartDok"), TextToRst(d.startDok)},
            {QStringLiteral("StartOper"), d.startOper},
            {QStringLiteral("StartDotLinie"), d.startDotLinie},
        };
    case RodzajRejestru::Bank:
        return {
            {QStringLiteral("nazwa"), TextToRst(d.nazwa)},
            {QStringLiteral("rodzaj"), TextToRst(d.rodzaj)},
            {QStringLiteral("Indrch"), d.indrch},
            {QStringLiteral("waluta"), TextToRst(d.waluta)},
            {QStringLiteral("NumAuto"), flaga(d.numAuto)},
            {QStringLiteral("NumEdycja"), flaga(d.numEdycja)},
            {QStringLiteral("NumSzablon"), szablon},
            {QStringLiteral("NumMiesieczna"), flaga(d.numMiesieczna)},
            {QStringLiteral("startOperP"), d.startOperP},
            {QStringLiteral("startOperR"), d.startOperR},
            {QStringLiteral("StartDotLinie"), d.startDotLinie},
        };
    // Leaves the switch for the transfer row below, which needs the wpisany helper for its payer
    // texts.
    case RodzajRejestru::Pbk:
        break;
    }
    // The payer boxes are stored as typed, an empty one as the empty text.
    const auto wpisany = [](const QString &t) { return QVariant(t.isNull() ? QString(QLatin1String("")) : t); };
    return {
        {QStringLiteral("nazwa"), TextToRst(d.nazwa)},
        {QStringLiteral("Indrch"), d.indrch},
        {QStringLiteral("ZleNazwa"), wpisany(d.zleNazwa)},
        {QStringLiteral("ZleAdres"), wpisany(d.zleAdres)},
        {QStringLiteral("NumAuto"), flaga(d.numAuto)},
        {QStringLiteral("NumEdycja"), flaga(d.numEdycja)},
        {QStringLiteral("NumSzablon"), szablon},
        {QStringLiteral("NumMiesieczna"), flaga(d.numMiesieczna)},
        {QStringLiteral("StartRodz"), TextToRst(d.startRodz)},
    };
}

// ZapiszRejestr calls this twice: once before the transaction to decide whether to ask, and again
// inside it to get the document that is really changed.
std::optional<PierwszyDokument> PierwszyDokumentKasy(Database &db, qint32 indrka)
{
    const RecordSet rs = db.snapshot(QStringLiteral("SELECT Numer, SaldoPocz FROM kadok WHERE Indrka = ? ORDER BY ")
                                         + QLatin1String(kDocumentOrder) + QStringLiteral(" LIMIT 1"),
                                     {indrka});
    if (rs.isEmpty())
        return std::nullopt;
    return PierwszyDokument{rs.text(QStringLiteral("Numer")), money(rs.value(QStringLiteral("SaldoPocz")))};
}

// Returns up to two lines of text, closed months first, then cash reports, ready to be placed in
// the question. The closed months are listed in full, each as month.year with its document count
// in brackets; only the reports are capped.
QString SaldoZmianaSkutki(Database &db, qint32 indrka)
{
    constexpr int kPokaz = 12;
    QStringList parts;
    const RecordSet months = db.snapshot(
        QStringLiteral("SELECT miesiac, rok, count(*) FROM kadok WHERE Indrka = ? AND wskzam <> 0 "
                       "GROUP BY rok, miesiac ORDER BY rok, miesiac"),
        {indrka});
    if (!months.isEmpty()) {
        QStringList list;
        for (const auto &row : months.rows())
            list << QStringLiteral("%1.%2 [%3]").arg(row[0].toInt()).arg(row[1].toInt()).arg(row[2].toLongLong());
        parts << QStringLiteral("- dokumenty zamkniętych miesięcy: ") + list.join(QStringLiteral(", "));
    }
    // EXISTS keeps only reports that have at least one document, the same condition the balance
    // refresh in ZapiszRejestr uses. Sorting by Val before the text puts number 9 ahead of 10.
    const RecordSet reports = db.snapshot(
        QStringLiteral("SELECT r.Numer FROM karap r WHERE r.Indrka = ? AND EXISTS (SELECT 1 FROM kadok k "
                       "WHERE k.Indrka = r.Indrka AND k.Numrap = r.Numer) ORDER BY r.rok, r.miesiac, Val(r.Numer), r.Numer"),
        {indrka});
    if (!reports.isEmpty()) {
        QStringList list;
        for (const auto &row : reports.rows()) {
            // Tested before adding, so exactly 12 reports are listed without a tail, while 15 give
            // 12 numbers and "i 3 innych".
            if (list.size() == kPokaz) {
                list << QStringLiteral("i %1 innych").arg(reports.recordCount() - kPokaz);
                break;
            }
            list << row[0].toString();
        }
        parts << QStringLiteral("- dokumenty ujęte w raportach kasowych: ") + list.join(QStringLiteral(", "));
    }
    // With no parts the join gives an empty string, which ZapiszRejestr takes as nothing to ask
    // about.
    return parts.join(QLatin1Char('\n'));
}

// The order matters: every refusal and question comes before the Transaction, so no dialog waits
// while the write lock is held and a refusal has nothing to undo.
WynikZapisu ZapiszRejestr(Database &db, const ZapisRejestru &zapis, core::Rozmowa &ask)
{
    const TabeleRejestru &t = tabeleRejestru(zapis.rodzaj);
    const QString zrodlo = t.podpis + QStringLiteral(":Zapisz");

    const RejestrDraft &d = zapis.szkic;
    if (!NumeracjaMiesiecznaPoprawna(d.numMiesieczna, d.szablon)) {
        ask.komunikat(core::MessageBox::Information, tytul(), kKomunikatMiesieczna);
        return WynikZapisu::Odmowa;
    }
    // Anything other than Edycja refuses, including rights that could not be read; OdmowaPrawa
    // picks the message from the right found.
    if (const core::Prawo prawo = core::UserPrawo(t.rejestr, zapis.id); prawo != core::Prawo::Edycja) {
        ask.komunikat(core::MessageBox::Information, tytul(), core::OdmowaPrawa(prawo, kBrakPrawa));
        return WynikZapisu::Odmowa;
    }
    // The same record is checked by RstCheck and later written by RecordUpdate, so what passed the
    // rules is what gets stored.
    const core::Record wiersz = RejestrRekord(zapis.rodzaj, d);
    if (!core::RstCheck(db, wiersz, t.rejestr, ask))
        return WynikZapisu::Odmowa;

    bool saldoZmiana = false;
    try {
        if (!zapis.rachunekSprawdz.isNull() && zapis.rachunekSprawdz.isValid()) {
            const std::optional<QString> nr = RachunekWlasny(db, zapis.rachunekSprawdz);
            // An account for which NrbCyfry finds nothing is let through without a question; only
            // a number that is present and fails the check is asked about.
            if (nr && !NrbCyfry(*nr).isEmpty() && !NrbPoprawny(*nr)) {
                const QString nazwa = db.scalar(QStringLiteral("SELECT nazwa FROM swrch WHERE indrch = ?"),
                                                {zapis.rachunekSprawdz.toLongLong()})
                                          .toString();
                // Answering no ends the save before anything is written; answering yes keeps the
                // number as it is.
                if (!ask.pytanie(core::MessageBox::Warning, tytul(), kKomunikatNrb.arg(nazwa, nr->simplified()), false))
                    return WynikZapisu::Odmowa;
            }
        }
        // Both sides are optionals. An emptied box is no change and leaves the stored balance
        // alone; a balance read as empty and now entered as 0 is a change, because nullopt differs
        // from zero.
        if (zapis.rodzaj == RodzajRejestru::Kasa && zapis.saldo && zapis.saldo != zapis.saldoOdczytane) {
            const std::optional<PierwszyDokument> first = PierwszyDokumentKasy(db, zapis.id);
            if (!first) {
                ask.komunikat(core::MessageBox::Information, tytul(), kSaldoBrakDokumentu);
            } else {
                // Set only where zapis.saldo is known to hold a value, which is what allows it to
                // be dereferenced inside the transaction.
                saldoZmiana = true;
                const QString skutki = SaldoZmianaSkutki(db, zapis.id);
                // The question appears only when closed months or cash reports are affected;
                // otherwise the change goes ahead unasked.
                if (!skutki.isEmpty()
                    && !ask.pytanie(core::MessageBox::Question, tytul(),
                                    QStringLiteral("Zmiana salda początkowego zmieni salda także tych dokumentów:\n")
                                        + skutki
                                        + QStringLiteral("\n\nCzy zmienić saldo początkowe kasy?"),
                                    false))
                    return WynikZapisu::Odmowa;
            }
        }
    } catch (...) {
        // Only reads have run up to here, so there is nothing to roll back.
        core::ErrorReport(zrodlo);
        return WynikZapisu::Blad;
    }

    bool brakWiersza = false;
    try {
        // The transaction is declared inside the try block, so an exception destroys it,
        // uncommitted, before the handler reports the failure.
        Transaction tx(db);
        // Checked inside the transaction because the register may have been deleted since the
        // dialog loaded it. Without this, a "Rej…StartKon" parameter could be written for a
        // register that no longer exists.
        const bool exists = !db.snapshot(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(t.rejestr, t.klucz),
                                         {zapis.id})
                                 .isEmpty();
        if (!exists) {
            brakWiersza = true;
        } else {
            core::RecordUpdate(db, t.rejestr, wiersz, t.klucz + QStringLiteral(" = ?"), {zapis.id});
            if (zapis.rodzaj == RodzajRejestru::Kasa) {
                // BaseParSave signals failure by returning false; turning that into an exception
                // makes the register row roll back with it.
                if (!core::BaseParSave(db, QStringLiteral("Rej%1StartKon").arg(zapis.id),
                                       QString::number(d.startKon)))
                    throw core::ProgramError(core::blad::NieprawidlowyArgument,
                                             QStringLiteral("Nie zapisano grupy kontrahentów rejestru."));
                if (saldoZmiana) {
                    // The first document as it is now, under the write lock.
                    const std::optional<PierwszyDokument> first = PierwszyDokumentKasy(db, zapis.id);
                    // If the register's documents have gone since the question, the balance step
                    // is skipped and the other parameters are still saved.
                    if (first) {
                        db.execute(QStringLiteral("UPDATE kadok SET SaldoPocz = ? WHERE Indrka = ? AND Numer = ?"),
                                   {QVariant::fromValue(*zapis.saldo), zapis.id, first->numer});
                        // Must run after the new SaldoPocz is stored and before the reports are
                        // updated: it carries the balance on from this document, and the report
                        // update copies the documents' SaldoPocz and SaldoKonc.
                        if (!cash::PrzeliczDokKasy(db, zapis.id, first->numer, true))
                            throw core::ProgramError(core::blad::NieprawidlowyArgument,
                                                     QStringLiteral("Nie przeliczono sald dokumentów kasowych."));
                        // The cash reports open with their first document's
                        // opening balance and close with their last one's.
                        db.execute(QStringLiteral(
                                       "UPDATE karap SET "
                                       "SaldoPocz = (SELECT k.SaldoPocz FROM kadok k WHERE k.Indrka = karap.Indrka "
                                       "AND k.Numrap = karap.Numer ORDER BY k.rok, k.miesiac, Val(k.Numer), k.Numer LIMIT 1), "
                                       "SaldoKonc = (SELECT k.SaldoKonc FROM kadok k WHERE k.Indrka = karap.Indrka "
                                       "AND k.Numrap = karap.Numer ORDER BY k.rok DESC, k.miesiac DESC, Val(k.Numer) DESC, "
                                       "k.Numer DESC LIMIT 1) "
                                       "WHERE Indrka = ? AND EXISTS (SELECT 1 FROM kadok k WHERE k.Indrka = karap.Indrka "
                                       "AND k.Numrap = karap.Numer)"),
                                   {zapis.id});
                    }
                }
            }
        }
        // Reached for a missing register too; nothing was written then, and the result below is
        // Blad.
        tx.commit();
    } catch (...) {
        core::ErrorReport(zrodlo);
        return WynikZapisu::Blad;
    }
    return brakWiersza ? WynikZapisu::Blad : WynikZapisu::Zapisany;
}

} // namespace registers
