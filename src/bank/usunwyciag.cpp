/*
 * Deletes a bank statement in two phases. UsunWyciag first checks the user's right, reads the
 * statement and asks its questions with no transaction of its own open; usunWTransakcji then
 * repeats the checks on the stored row, deletes, writes back the paid amounts and repairs the
 * balance chain in a single transaction. A refusal travels back as a cash::Odmowa and a failure as
 * an exception, so messages about them appear after the transaction has ended. The outcome reaches
 * the caller through wynik.
 */
#include "bank/usunwyciag.h"

#include "bank/lancuch.h"
#include "bank/rozliczenia.h"
#include "cash/kasa.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "platform/db/database.h"

namespace bank {

using platform::db::Database;
using Wynik = UsuniecieWyciaguWynik;

QString PytanieUsunWyciag(const QString &numer)
{
    return QStringLiteral("Dokument: ") + numer + QStringLiteral(" zostanie usunięty. Usunąć dokument?");
}

QString KomunikatBrakWyciagu(const QString &numer)
{
    return QStringLiteral("Wyciąg bankowy nr ") + numer
        + QStringLiteral(" nie istnieje w rejestrze: mógł zostać usunięty przez innego użytkownika.");
}

namespace {

// What the deletion must remember of the header: its place in the chain, to find its neighbours,
// and its opening balance, which may have to be handed on once the row is gone.
struct Usuwany {
    MiejsceWyciagu miejsce;
    Money saldoPocz;
    bool zamkniety = false;
};

std::optional<Usuwany> odczytaj(Database &db, qint32 indrba, const QString &numer)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Numer, rok, miesiac, SaldoPocz, wskzam FROM badok WHERE Indrba = ? AND Numer = ?"),
        {indrba, numer});
    if (rs.isEmpty())
        return std::nullopt;
    Usuwany u;
    u.miejsce = {int(rs.integer(QStringLiteral("rok"))), int(rs.integer(QStringLiteral("miesiac"))),
                 rs.text(QStringLiteral("Numer"))};
    u.saldoPocz = Money::fromRaw(rs.integer(QStringLiteral("SaldoPocz")));
    u.zamkniety = rs.integer(QStringLiteral("wskzam")) != 0;
    return u;
}

// The part inside the transaction; a refusal is returned (the transaction
// then rolls back), a failure thrown.
std::optional<cash::Odmowa> usunWTransakcji(Database &db, qint32 indrba, const QString &numer,
                                            const core::KrokPracy &krok)
{
    const auto etap = [&](const QString &co) {
        if (krok)
            krok(co);
    };
    etap(QStringLiteral("usuwanie wyciągu"));
    platform::db::Transaction tx(db);
    // Read again here because the statement may have been deleted, or its month closed, while the
    // questions stood on the screen.
    const std::optional<Usuwany> u = odczytaj(db, indrba, numer);
    if (!u)
        return cash::Odmowa{core::MessageBox::Warning, KomunikatBrakWyciagu(numer)};
    if (u->zamkniety)
        return cash::Odmowa{core::MessageBox::Warning, kZamknietyUsun};
    // Empty when the statement is the register's first; that decides below how the chain is
    // repaired.
    const std::optional<WyciagSaldo> przed = WyciagPoprzedni(db, indrba, u->miejsce, numer);

    cash::ZmianaZaplat zaplaty;
    // Must come before the deletes: the links are read from the lines about to go, and the paid
    // figures have to be noted while those lines still count.
    ZaplatyRozliczen(db, RozliczeniaWyciagu(db, indrba, numer), zaplaty);
    db.execute(QStringLiteral("DELETE FROM bapoz WHERE Indrba = ? AND Numer = ?"), {indrba, numer});
    db.execute(QStringLiteral("DELETE FROM badok WHERE Indrba = ? AND Numer = ?"), {indrba, numer});
    // Runs after the deletes, so the removed lines no longer count towards what was paid.
    zaplaty.AktualizujZaplacono(db, krok);

    etap(QStringLiteral("przeliczanie sald wyciągów"));
    // With closing balances A 150, B 170, C 200, deleting B restarts from A: C now opens at 150
    // and, with its own 30 added, closes at 180. When the deleted statement was the only one,
    // neither branch runs.
    if (przed) {
        LancuchWyciagow(db, indrba, przed->numer);
    } else if (const std::optional<WyciagSaldo> pierwszy = WyciagPierwszy(db, indrba)) {
        // The first statement went: the register's opening balance moves
        // to the one that is first now.
        db.execute(QStringLiteral("UPDATE badok SET SaldoPocz = ? WHERE Indrba = ? AND Numer = ?"),
                   {QVariant::fromValue(u->saldoPocz), indrba, pierwszy->numer});
        // The number is left empty because the walk starts from the register's first statement,
        // whose opening balance has just been set.
        LancuchWyciagow(db, indrba, QString(), true);
    }
    tx.commit();
    return std::nullopt;
}

} // namespace

void UsunWyciag(Database &db, const RejestrBanku &rejestr, const QString &numer, core::Rozmowa &rozmowa,
                Wynik &wynik, const QString &tytulOkna, const core::KrokPracy &krok)
{
    wynik = Wynik{};
    // Shows the refusal and records it; returns nothing, so the checks can leave the function with
    // "return odmow(...)".
    auto odmow = [&](core::MessageBox::Icon ikona, const QString &tekst) {
        rozmowa.komunikat(ikona, kTytulUsun, tekst);
        wynik.stan = Wynik::Odrzucony;
    };
    const QString procedura = tytulOkna + QStringLiteral(":UsunClick");

    if (const core::Prawo prawo = core::UserPrawo(kSwrba, rejestr.id); prawo != core::Prawo::Edycja)
        return odmow(core::MessageBox::Warning, core::OdmowaPrawa(prawo, kBrakUprawnienUsun));
    try {
        const std::optional<Usuwany> u = odczytaj(db, rejestr.id, numer);
        if (!u)
            return odmow(core::MessageBox::Warning, KomunikatBrakWyciagu(numer));
        if (u->zamkniety)
            return odmow(core::MessageBox::Warning, kZamknietyUsun);
        if (WyciagNastepnyIstnieje(db, rejestr.id, u->miejsce, numer)) {
            if (!rejestr.numEdycja) {
                // Agreeing to correct the statement still ends as Rezygnacja, since nothing is
                // deleted; the caller has to look at poprawic to learn of the wish.
                wynik.poprawic = rozmowa.pytanie(core::MessageBox::Question, kTytulUsun, kTylkoOstatni, false);
                wynik.stan = Wynik::Rezygnacja;
                return;
            }
            if (!rozmowa.pytanie(core::MessageBox::Information, kTytulUsun, kEdycjaNumeruUsun, false)) {
                wynik.stan = Wynik::Rezygnacja;
                return;
            }
        }
        if (!rozmowa.pytanie(core::MessageBox::Question, kTytulUsun, PytanieUsunWyciag(numer), true)) {
            wynik.stan = Wynik::Rezygnacja;
            return;
        }
    } catch (...) {
        core::ErrorReport(core::ErrorCurrent(), procedura);
        wynik.stan = Wynik::Blad;
        return;
    }

    // Created after the last question. Every path below releases it before a message or an error
    // report comes up.
    core::Klepsydra klepsydra;
    std::optional<cash::Odmowa> odmowa;
    try {
        odmowa = usunWTransakcji(db, rejestr.id, numer, krok);
    } catch (const cash::BladProcedury &e) {
        klepsydra.zwolnij();
        core::ErrorReport(e.blad(), e.procedura());
        wynik.stan = Wynik::Blad;
        return;
    } catch (const platform::MoneyRangeError &) {
        // Balances out of range are a refusal with a plain message, not a reported error; leaving
        // usunWTransakcji by the exception has already undone the deletes.
        klepsydra.zwolnij();
        return odmow(core::MessageBox::Information, kSaldaPoUsunieciuPozaZakresem);
    } catch (...) {
        klepsydra.zwolnij();
        core::ErrorReport(core::ErrorCurrent(), procedura);
        wynik.stan = Wynik::Blad;
        return;
    }
    klepsydra.zwolnij();
    if (odmowa)
        return odmow(odmowa->ikona, odmowa->tekst);
    wynik.stan = Wynik::Usuniety;
}

} // namespace bank
