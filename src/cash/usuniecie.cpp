/*
 * Deletes one cash document and repairs what depended on it: the running balances after it, the
 * paid amount of the document it settled and the cash reports. The checks and questions come
 * first, and the row they saw is handed to a transactional part that reads it again and compares
 * its report and period. There the balance chain is recomputed after the delete and before the
 * reports, which read its results. A refusal comes back as a value and is shown once the
 * transaction has ended, whereas failures travel as exceptions.
 */
#include "cash/usuniecie.h"

#include "cash/raportdzienny.h"
#include "cash/zaplacono.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "platform/values/dates.h"
#include "cash/saldakasy.h"
#include "numbering/numbering.h"

#include <map>

namespace cash {

using platform::Money;
using platform::db::Database;
using Wynik = UsuniecieDokumentu;

QString PytanieTylkoOstatni(const QString &ostatni)
{
    return QStringLiteral("Usunięty może zostać tylko ostatni dokument (") + ostatni
        + QStringLiteral("). Możesz poprawić dokument z niezamkniętego miesiąca. Chcesz poprawić dokument teraz?");
}

QString KomunikatTylkoOstatniBezPoprawy(const QString &ostatni, const QString &powod)
{
    return QStringLiteral("Usunięty może zostać tylko ostatni dokument (") + ostatni + QStringLiteral("). ") + powod;
}

QString KomunikatUsunRaport(const QString &numrap)
{
    return QStringLiteral("Dokument należy do raportu kasowego nr ") + numrap
        + QStringLiteral(". Usuń raport kasowy i spróbuj ponownie.");
}

QString PytanieUsunDokument(const QString &rodzaj, const QString &numer)
{
    return QStringLiteral("Dokument: ") + rodzaj + QStringLiteral(" Nr ") + numer
        + QStringLiteral(" zostanie usunięty. Usunąć dokument?");
}

// UsunDokumentKasowy also compares a refusal's text with this one to tell a missing document from
// other refusals, so both sides must keep building it here.
QString KomunikatDokumentUsuniety(const QString &numer)
{
    return QStringLiteral("Dokumentu kasowego nr ") + numer
        + QStringLiteral(" nie ma już w rejestrze. Mógł go usunąć inny użytkownik.");
}

namespace {

// The stored row as far as the delete needs it.
struct Wiersz {
    QString rodzaj;
    QDate data;
    int rok = 0;
    int miesiac = 0;
    // Empty when the document belongs to no cash report.
    QString numrap;
    bool zamkniety = false;
    // Passed on to the next document when the register's first one is deleted.
    Money saldoPocz;
    QVariant zRodzaj;
    QVariant zRejestr;
    QVariant zNumer;
};

// Called once for the questions and again inside the transaction. An empty result means the
// register holds no such number.
std::optional<Wiersz> odczytaj(Database &db, qint32 indrka, const QString &numer)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Inddok, Data, rok, miesiac, Numrap, wskzam, SaldoPocz, ZRodzaj, ZRejestr, ZNumer "
                       "FROM kadok WHERE Indrka = ? AND Numer = ?"),
        {indrka, numer});
    if (rs.isEmpty())
        return std::nullopt;
    Wiersz w;
    w.rodzaj = rs.text(QStringLiteral("Inddok"));
    w.data = platform::fromIsoDate(rs.text(QStringLiteral("Data")));
    w.rok = int(rs.integer(QStringLiteral("rok")));
    w.miesiac = int(rs.integer(QStringLiteral("miesiac")));
    w.numrap = rs.text(QStringLiteral("Numrap"));
    w.zamkniety = rs.integer(QStringLiteral("wskzam")) != 0;
    w.saldoPocz = Money::fromRaw(rs.integer(QStringLiteral("SaldoPocz")));
    // The three settlement fields are taken together or not at all: with a Null or empty ZRodzaj
    // all of them stay null, whatever ZRejestr and ZNumer hold.
    if (!rs.isNull(QStringLiteral("ZRodzaj")) && !rs.text(QStringLiteral("ZRodzaj")).isEmpty()) {
        w.zRodzaj = rs.value(QStringLiteral("ZRodzaj"));
        w.zRejestr = rs.value(QStringLiteral("ZRejestr"));
        w.zNumer = rs.value(QStringLiteral("ZNumer"));
    }
    return w;
}

// The register's last document in the document order, whatever its
// numbering period.
QString ostatni(Database &db, qint32 indrka)
{
    return db.scalar(QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ? ORDER BY ")
                         + QLatin1StringView(registers::kDocumentOrderDesc) + QStringLiteral(" LIMIT 1"),
                     {indrka})
        .toString();
}

QString pierwszy(Database &db, qint32 indrka)
{
    return db.scalar(QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ? ORDER BY ")
                         + QLatin1StringView(registers::kDocumentOrder) + QStringLiteral(" LIMIT 1"),
                     {indrka})
        .toString();
}

// Why a document that is not the register's last may not be corrected
// either: the editor opens it for viewing only, or the register lets only
// its last document be corrected. Empty when a correction can be saved.
QString powodBezPoprawy(Database &db, const RejestrKasy &rejestr, const QString &numer)
{
    // The read-only reasons (closed month, cash report) take precedence over the last-document
    // rule, so the user is told the more specific cause.
    if (const QString powod = PowodTylkoDoOdczytu(db, rejestr, numer); !powod.isEmpty())
        return powod;
    // Filled in by NumerOstatniKartoteki and not used here; only the returned number matters.
    QDate data;
    if (rejestr.blokPopraw
        && registers::NumerOstatniKartoteki(db, QStringLiteral("kadok"), QStringLiteral("swrka"),
                                            QStringLiteral("Data"), rejestr.id, data)
            != numer)
        return KomunikatNieOstatni(numer);
    return {};
}

// A failure that the routine meeting it has reported already.
struct ZgloszonyBlad {};

// The part inside the transaction: a refusal is returned, a failure thrown.
std::optional<Odmowa> usunWTransakcji(Database &db, const RejestrKasy &rejestr, const QString &numer,
                                      const Wiersz &zapytany, const QString &uzytkownik, Wynik &wynik)
{
    // Each return before tx.commit(), like each exception, gives up the whole transaction, so a
    // refusal may still be returned after rows have been changed.
    platform::db::Transaction tx(db);
    // What the questions were asked on, read again under the write lock.
    const std::optional<Wiersz> w = odczytaj(db, rejestr.id, numer);
    if (!w)
        return Odmowa{core::MessageBox::Information, KomunikatDokumentUsuniety(numer)};
    if (w->zamkniety)
        return Odmowa{core::MessageBox::Warning, kUsunZamkniety};
    if (!w->numrap.isEmpty() && !rejestr.autoRaport)
        return Odmowa{core::MessageBox::Warning, KomunikatUsunRaport(w->numrap)};
    // The user agreed to a delete from a particular report and month. The later steps use the row
    // just read, w, and zapytany serves only for this comparison.
    if (w->numrap != zapytany.numrap || w->rok != zapytany.rok || w->miesiac != zapytany.miesiac)
        return Odmowa{core::MessageBox::Warning, KomunikatZmienionyWMiedzyczasie(numer)};
    // Has to be settled while the row still exists: after the DELETE another number would be last
    // and the comparison would fail even for the last document.
    const bool bylOstatni = ostatni(db, rejestr.id) == numer;
    const QString przed = bylOstatni ? QString() : DokumentPoprzedni(db, rejestr.id, w->rok, w->miesiac, numer);

    ZmianaZaplat zaplaty;
    // The paid figures are read before the row goes and written back after the DELETE, so the
    // three calls must keep this order.
    zaplaty.przed(db, w->zRodzaj, w->zRejestr, w->zNumer);
    db.execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = ? AND Numer = ?"), {rejestr.id, numer});
    zaplaty.AktualizujZaplacono(db);

    if (!bylOstatni) {
        // The documents after it follow the one before it; when it was the
        // first, the next one takes over the register's opening cash.
        bool ok = true;
        // Say A closes at 100, B receives 50 and C pays out 30, closing at 120. Deleting B
        // restarts the walk from A's closing balance, so C opens at 100 and closes at 70; A itself
        // is not touched.
        if (!przed.isEmpty()) {
            ok = PrzeliczDokKasy(db, rejestr.id, przed, false);
        } else if (const QString nowyPierwszy = pierwszy(db, rejestr.id); !nowyPierwszy.isEmpty()) {
            // Must precede the walk, which lets the first document keep its own opening balance.
            // If the deleted first document opened at 20 and the next one receives 50, that one
            // now opens at 20 and closes at 70.
            db.execute(QStringLiteral("UPDATE kadok SET SaldoPocz = ? WHERE Indrka = ? AND Numer = ?"),
                       {QVariant::fromValue(w->saldoPocz), rejestr.id, nowyPierwszy});
            ok = PrzeliczDokKasy(db, rejestr.id, nowyPierwszy, true);
        }
        // PrzeliczDokKasy has already reported the cause, so the bare marker type abandons the
        // transaction without a second report.
        if (!ok)
            throw ZgloszonyBlad{};
    }
    // Runs after the chain, so the report is rebuilt from documents that already carry their new
    // balances.
    if (rejestr.autoRaport && !w->numrap.isEmpty()) {
        if (std::optional<Odmowa> o = RaportPoOdejsciuDokumentu(db, rejestr.id, w->numrap, uzytkownik))
            return o;
    }
    // Removing the last document changes no other document's balance, so the remaining reports
    // need adjusting only in the other case.
    if (!bylOstatni)
        RaportySaldaPrzelicz(db, rejestr.id, w->rok, w->miesiac);
    tx.commit();
    // Set only after the commit, so a refused or failed delete leaves numrap empty.
    wynik.numrap = w->numrap;
    return std::nullopt;
}

} // namespace

Wynik UsunDokumentKasowy(Database &db, const RejestrKasy &rejestr, const QString &numer, const QString &uzytkownik,
                         bool tylkoOdczyt, core::Rozmowa &rozmowa, const QString &tytulOkna)
{
    Wynik wynik;
    const QString tytul = kTytulKomunikatu;
    // Shows the message before returning, so a caller receiving this result need not tell the user
    // again.
    auto stop = [&](Wynik::Stan stan, core::MessageBox::Icon ikona, const QString &tekst) {
        rozmowa.komunikat(ikona, tytul, tekst);
        wynik.stan = stan;
        return wynik;
    };
    // Used only inside catch blocks, where the exception being handled is still there for
    // core::ErrorCurrent() to pick up.
    auto blad = [&](const QString &procedura) {
        core::ErrorReport(core::ErrorCurrent(), procedura);
        wynik.stan = Wynik::Blad;
        return wynik;
    };
    // With the default window title this gives "Dokumenty kasowe:UsunClick".
    const QString nazwaBledu = tytulOkna + QStringLiteral(":UsunClick");

    // The right is checked here, not only on the buttons.
    if (tylkoOdczyt || rejestr.id <= 0)
        return stop(Wynik::Odrzucony, core::MessageBox::Warning, kBrakPrawaKasa);

    // Outlives the try block because the transaction compares its own reading with this one.
    Wiersz w;
    try {
        const std::optional<Wiersz> odczyt = odczytaj(db, rejestr.id, numer);
        if (!odczyt)
            return stop(Wynik::Brak, core::MessageBox::Information, KomunikatDokumentUsuniety(numer));
        w = *odczyt;
        if (w.zamkniety)
            return stop(Wynik::Odrzucony, core::MessageBox::Warning, kUsunZamkniety);
        const QString ost = ostatni(db, rejestr.id);
        // Without numEdycja this branch always returns, offering a correction at most. With it, a
        // Yes only lets the checks continue, and the user still has to confirm the delete itself
        // below.
        if (ost != numer) {
            if (!rejestr.numEdycja) {
                // The correction is offered only where the editor could
                // save it; otherwise the user is told why it cannot.
                if (const QString powod = powodBezPoprawy(db, rejestr, numer); !powod.isEmpty())
                    return stop(Wynik::Odrzucony, core::MessageBox::Information,
                                KomunikatTylkoOstatniBezPoprawy(ost, powod));
                wynik.stan = rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieTylkoOstatni(ost), false)
                    ? Wynik::Popraw
                    : Wynik::Rezygnacja;
                return wynik;
            }
            if (!rozmowa.pytanie(core::MessageBox::Information, tytul, kUsunEdycjaNumeru, false)) {
                wynik.stan = Wynik::Rezygnacja;
                return wynik;
            }
        }
        if (!w.numrap.isEmpty() && !rejestr.autoRaport)
            return stop(Wynik::Odrzucony, core::MessageBox::Warning, KomunikatUsunRaport(w.numrap));
        if (!rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieUsunDokument(w.rodzaj, numer), true)) {
            wynik.stan = Wynik::Rezygnacja;
            return wynik;
        }
    } catch (...) {
        return blad(nazwaBledu);
    }

    // Created after the last question, and released below before an error report or a message is
    // put up.
    core::Klepsydra klepsydra;
    std::optional<Odmowa> odmowa;
    try {
        odmowa = usunWTransakcji(db, rejestr, numer, w, uzytkownik, wynik);
    } catch (const ZgloszonyBlad &) {
        wynik.stan = Wynik::Blad;
        return wynik;
    } catch (const BladProcedury &e) {
        // This exception brings its own error and routine name, which are reported in place of the
        // window's name.
        klepsydra.zwolnij();
        core::ErrorReport(e.blad(), e.procedura());
        wynik.stan = Wynik::Blad;
        return wynik;
    } catch (...) {
        klepsydra.zwolnij();
        return blad(nazwaBledu);
    }
    klepsydra.zwolnij();
    // Odmowa carries only an icon and a text, so the state is derived from the text. The message
    // appears after usunWTransakcji has returned, so no write lock is held while the user reads
    // it.
    if (odmowa)
        return stop(odmowa->tekst == KomunikatDokumentUsuniety(numer) ? Wynik::Brak : Wynik::Odrzucony,
                    odmowa->ikona, odmowa->tekst);
    wynik.stan = Wynik::Usuniety;
    return wynik;
}

// Works in two passes: the first collects the reports to correct, the second totals their
// documents in memory, after which each report gets one conditional UPDATE.
void RaportySaldaPrzelicz(Database &db, qint32 indrka, int odRok, int odMiesiac)
{
    // The reports that hold a document of the month or later.
    const platform::db::RecordSet dotkniete = db.snapshot(
        QStringLiteral("SELECT DISTINCT Numrap FROM kadok WHERE Indrka = ? AND Numrap IS NOT NULL AND Numrap <> '' "
                       "AND (rok > ? OR (rok = ? AND miesiac >= ?))"),
        {indrka, odRok, odRok, odMiesiac});
    if (dotkniete.isEmpty())
        return;
    struct Stan {
        bool jest = false;
        Money saldoPocz;
        Money ma;
        Money wn;
    };
    std::map<QString, Stan> raporty;
    // Indexing alone creates an empty entry for each affected report; the pass below skips reports
    // without one.
    for (const QVariantList &r : dotkniete.rows())
        raporty[r.at(0).toString()];

    // Their documents in the document order: the first gives the opening
    // balance.
    platform::db::Cursor c = db.cursor(
        QStringLiteral("SELECT Numrap, SaldoPocz, Ma, Wn FROM kadok WHERE Indrka = ? AND Numrap IS NOT NULL "
                       "AND Numrap <> '' ORDER BY ")
            + QLatin1StringView(registers::kDocumentOrder),
        {indrka});
    // The cursor covers the whole register, not just the given month onwards, because an affected
    // report may also hold earlier documents, and its sums and opening balance need them.
    while (c.next()) {
        const auto it = raporty.find(c.value(0).toString());
        if (it == raporty.end())
            continue;
        Stan &s = it->second;
        // Relies on the cursor's document order: only the first row met for a report sets its
        // opening balance.
        if (!s.jest) {
            s.jest = true;
            s.saldoPocz = Money::fromRaw(c.value(1).toLongLong());
        }
        // A Null Ma or Wn converts to 0 and leaves its sum unchanged.
        s.ma += Money::fromRaw(c.value(2).toLongLong());
        s.wn += Money::fromRaw(c.value(3).toLongLong());
    }
    // The sums are stored as Null when zero, but the opening and closing balances are written as
    // 0.
    const auto kwotaLubNull = [](const Money &m) { return m == Money() ? QVariant() : QVariant::fromValue(m); };
    for (const auto &[numrap, s] : raporty) {
        // For example, an opening balance of 100 with receipts of 50 and no payouts is stored as
        // 100, 50, Null and 150.
        const Money konc = s.saldoPocz + s.ma - s.wn;
        // IS treats two Nulls as equal. With = a Null sum would make the comparison Null, and NOT
        // of that is not true, so a report that needs correcting could be passed over.
        db.execute(QStringLiteral("UPDATE karap SET SaldoPocz = ?1, SumaMa = ?2, SumaWn = ?3, SaldoKonc = ?4 "
                                  "WHERE Indrka = ?5 AND Numer = ?6 AND NOT (SaldoPocz IS ?1 AND SumaMa IS ?2 "
                                  "AND SumaWn IS ?3 AND SaldoKonc IS ?4)"),
                   {QVariant::fromValue(s.saldoPocz), kwotaLubNull(s.ma), kwotaLubNull(s.wn),
                    QVariant::fromValue(konc), indrka, numrap});
    }
}

} // namespace cash
