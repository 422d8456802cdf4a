/*
 * Repairs a damaged database file and tells the user what the repair could not save. BaseReapir
 * gets the user's agreement, has the windows closed, disconnects, takes hold of the file, writes a
 * safety copy and only then starts repairDatabase. The repair hands its report back through a
 * callback; BrakiNaprawy turns it into a question, and the answer goes back to the repair. A
 * DbError ends as text in blad, so success, failure and refusal all meet at the reopening of the
 * database, which comes after the hold has ended.
 */
#include "admin/konserwacja.h"
#include "admin/konserwacja_wspolne.h"

#include "core/baza.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"
#include "platform/values/numbers.h"

#include <QFileInfo>

namespace admin {

using namespace konserwacja;

namespace {

// What the repaired copy lacks, said plainly before it replaces the database.
QString BrakiNaprawy(const QString &plik, const platform::db::RepairReport &raport, const QString &kopia)
{
    // After the negation the count takes the genitive: "1 wiersza", "3 wierszy".
    auto wierszy = [](qint64 n, const QString &jednego, const QString &wielu) {
        return QString::number(n) + u' ' + platform::polishPlural(n, jednego, wielu, wielu);
    };
    // Each kind of loss adds one clause, and the clauses are later joined with "; " into a single
    // sentence, so a new one must start in lower case and carry no full stop.
    QStringList braki;
    // Rows written as the file shows them, which may be older than last
    // saved, are said first and apart from the rows that did not read.
    const bool starsze = raport.olderAny || !raport.olderTables.isEmpty();
    // A doubt about the whole file covers every table, so tables are named only when olderAny is
    // false.
    if (raport.olderAny)
        braki << QStringLiteral("wiersze każdej tabeli mogą być w starszej wersji, niż zapisano ostatnio (plik nosi "
                                "ślad zapisu, który dotarł do niego tylko w części)");
    else if (!raport.olderTables.isEmpty())
        braki << QStringLiteral("wiersze %1 %2 mogą być w starszej wersji, niż zapisano ostatnio")
                     .arg(raport.olderTables.size() == 1 ? QStringLiteral("tabeli") : QStringLiteral("tabel"),
                          raport.olderTables.join(QStringLiteral(", ")));
    // The rows the new file refused are among those lost, said apart.
    const qint64 nieodczytane = raport.rowsLost - raport.rowsRefused;
    // With rowsLost 15 and rowsRefused 3, nieodczytane is 12: lostAtLeast gives "co najmniej 12
    // wierszy", otherwise plain "12 wierszy". With 3 and 3 it is 0, so lostAtLeast gives a clause
    // without a number, worded more mildly when older rows were already reported, and without
    // lostAtLeast nothing is added.
    if (raport.lostAtLeast && nieodczytane == 0 && starsze)
        braki << QStringLiteral("części wierszy może brakować (ich liczby nie można ustalić)");
    else if (raport.lostAtLeast && nieodczytane == 0)
        braki << QStringLiteral("części wierszy nie udało się odczytać (ich liczby nie można ustalić)");
    else if (raport.lostAtLeast)
        braki << QStringLiteral("nie udało się odczytać co najmniej %1 (dokładnej liczby nie można ustalić)")
                     .arg(wierszy(nieodczytane, QStringLiteral("wiersza"), QStringLiteral("wierszy")));
    else if (nieodczytane > 0)
        braki << QStringLiteral("nie udało się odczytać %1")
                     .arg(wierszy(nieodczytane, QStringLiteral("wiersza"), QStringLiteral("wierszy")));
    // The number stands after a colon, so it needs no plural form; it is not taken into
    // nieodczytane.
    if (raport.rowsDoubted > 0)
        braki << QStringLiteral("w tabelach brakuje wierszy, które wymieniają ich indeksy: %1 (mogły zostać utracone "
                                "albo uszkodzone są same indeksy)")
                     .arg(raport.rowsDoubted);
    if (raport.rowsInDoubt > 0)
        braki << QStringLiteral("%1, które plik pokazuje, ale za które nie ręczy (np. wiersze usunięte albo innej "
                                "tabeli), nie przepisano")
                     .arg(wierszy(raport.rowsInDoubt, QStringLiteral("wiersza"), QStringLiteral("wierszy")));
    for (const QString &tabele : raport.sameLeaves)
        braki << QStringLiteral("tabele %1 pokazują tę samą stronę pliku (jedna z nich ma w miejscu swojej strony "
                                "stronę drugiej), więc wierszy z tej strony nie przepisano do żadnej z nich")
                     .arg(tabele);
    if (raport.rowsLeft > 0)
        braki << QStringLiteral("%1 na stronach pliku, do których nie prowadzi drzewo żadnej tabeli, nie dało się "
                                "przypisać do jednej tabeli")
                     .arg(wierszy(raport.rowsLeft, QStringLiteral("wiersza"), QStringLiteral("wierszy")));
    // These rows were subtracted from rowsLost above, so the message does not count them twice.
    if (raport.rowsRefused > 0)
        braki << QStringLiteral("%1 nie dało się zapisać (są utracone)")
                     .arg(wierszy(raport.rowsRefused, QStringLiteral("odczytanego wiersza"),
                                  QStringLiteral("odczytanych wierszy")));
    if (raport.partsLost)
        braki << QStringLiteral("części struktury bazy nie udało się odtworzyć");
    // The arg call binds to the last literal alone, so a percent sign in the file name or in a
    // table name joined before it is left as it stands.
    QString tekst = QStringLiteral("Naprawiona baza danych ") + plik
                    + QStringLiteral(" nie zawiera wszystkiego, co zawierał uszkodzony plik: ")
                    + braki.join(QStringLiteral("; ")) + QStringLiteral(". Przepisano wierszy: %1.").arg(raport.rowsCopied);
    // At most ten notes, to keep the question readable; mid returns the whole list when it is
    // shorter.
    if (!raport.notes.isEmpty())
        tekst += QStringLiteral("\n\n") + raport.notes.mid(0, 10).join(u'\n');
    // The safety copy named here is already on disk: BaseReapir writes it before the repair can
    // ask.
    tekst += QStringLiteral("\n\nZastąpić bazę danych naprawioną kopią? Uszkodzony plik zostanie zachowany jako: ")
             + shown(kopia) + QStringLiteral(". Nie: baza pozostanie bez zmian.");
    return tekst;
}

} // namespace

// ---- Repair -------------------------------------------------------------------

void BaseReapir(const QString &path, Rozmowa &ask)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QString plik = core::PlikNazwa(path);
    if (!ask.pytanie(core::MessageBox::Question, core::ProgramTytul(),
                     QStringLiteral("Wykonana zostanie próba naprawy bazy danych ") + plik
                         + QStringLiteral(". Naprawić bazę danych?"),
                     true))
        return;
    if (!OknaZamknij(QStringLiteral("Przed wykonaniem naprawy bazy wymagane jest zamknięcie wszystkich okien "
                                    "programu. Zamknąć okna i kontynuować?"),
                     ask))
        return;
    // The returns above leave the database connected; any return added below must come after
    // BazaPolaczPonownie.
    core::BaseDisconnect();
    StatusKoniec koniec(QStringLiteral("Naprawa bazy ") + plik);
    core::Klepsydra klepsydra;
    // With no current entry the repair goes on with a default HasloJawne.
    const core::BazaWpis *w = wpisBiezacy();
    const core::HasloJawne haslo = w ? w->Haslo.tekst() : core::HasloJawne();
    QString blad;
    QString kopia;
    QStringList uwagi;
    // Tells a repair that was not committed from one that failed: it shows neither the error nor
    // the success message.
    bool zaniechana = false;
    try {
        // The file settled before anything is copied: another program's
        // log played into it, its unfinished change rolled back, and no
        // program may write it until the repaired file takes its place.
        const platform::db::HeldTarget naprawiany(path, core::BazaPlikDla(path), haslo,
                                                  platform::db::EngineWriteLock::RollBackUnfinished);
        // The damaged file as it was, byte for byte.
        const QString folder = FolderKopiiRoboczych();
        // The same folder and base name both the new copy and the series trimmed below, so the two
        // calls must keep using the same pair.
        const QString base = NazwaBazy(path) + QStringLiteral(" przed naprawą");
        kopia = KopiaBezpieczenstwa(folder, base, teraz());
        QString powodKopii;
        if (!kopiujPlik(path, kopia, powodKopii))
            throw DbError(platform::db::err::General,
                          QStringLiteral("Nie można zapisać kopii bazy przed naprawą: %1").arg(powodKopii));
        // Trimmed only after the new copy is written: a failed copy throws above and costs no
        // older one.
        KopieBezpieczenstwaPrzytnij(folder, base);
        // The new file is written beside the damaged one, checked, and only
        // then takes its place, with its owner, group and permissions.
        // A copy without some of the rows takes the database's place only
        // when the user, told how many, agrees.
        const platform::db::RepairReport raport =
            platform::db::repairDatabase(naprawiany.settled(), haslo, [&](const platform::db::RepairReport &r) {
                // The question appears while repairDatabase is still running, so the hourglass is
                // released here first; the release after the try block is then a second one.
                klepsydra.zwolnij();
                return ask.pytanie(core::MessageBox::Warning, core::ProgramTytul(), BrakiNaprawy(plik, r, kopia), true);
            });
        uwagi = raport.notes;
        zaniechana = !raport.committed;
        // Needs the hold, so it must stay inside the try block, where naprawiany still lives.
        PlikPoKonserwacji(path, naprawiany.use());
    } catch (const DbError &e) {
        blad = e.message();
    }
    klepsydra.zwolnij();
    if (!blad.isEmpty()) {
        koniec.koniec(QStringLiteral("Naprawa bazy ") + plik + QStringLiteral(" nie powiodła się."));
        ask.komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                      QStringLiteral("Naprawa bazy: ") + plik + QStringLiteral(" nie powiodła się. ") + blad
                          + QStringLiteral(" Plik bazy pozostał bez zmian."));
    }
    // The reopening stands first in the condition because || stops at the first true operand: with
    // blad or zaniechana tested before it, a failed or abandoned repair would leave the program
    // disconnected.
    if (!BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy po naprawie nie powiodło się. Zamknij i uruchom "
                                           "program ponownie."),
                            ask)
        || !blad.isEmpty() || zaniechana)
        return;
    QString tekst = QStringLiteral("Operacja naprawy bazy: ") + plik + QStringLiteral(" zakończyła się sukcesem.");
    if (!uwagi.isEmpty())
        tekst += QStringLiteral("\n\nUwagi:\n") + uwagi.mid(0, 10).join(u'\n');
    tekst += QStringLiteral("\n\nPlik bazy sprzed naprawy: ") + shown(kopia);
    koniec.koniec(QStringLiteral("Naprawa bazy ") + plik + QStringLiteral(" zakończona."));
    ask.komunikat(core::MessageBox::Information, QStringLiteral("Komunikat"), tekst);
}

} // namespace admin
