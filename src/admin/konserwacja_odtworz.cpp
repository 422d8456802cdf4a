#include "admin/konserwacja.h"
#include "admin/konserwacja_wspolne.h"

#include "core/baza.h"
#include "core/bazacheck.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"

#include <QFile>
#include <QFileInfo>

namespace admin {

using namespace konserwacja;

// ---- Restore from a copy ---------------------------------------------------------

void BaseFromArchiw(const QString &path, Rozmowa &ask)
{
    const QString nazwa = NazwaBazy(path);
    // Where the backup copies of this database are made, with the name of
    // its current copy; the database's folder when no copies folder is set.
    QString folderKopii = FolderKopii(nazwa);
    if (folderKopii.isEmpty() || !QFileInfo(folderKopii).isDir())
        folderKopii = QFileInfo(path).absolutePath();
    const QString wybrana = ask.plikWybierz(QStringLiteral("Odtwórz z kopi: ") + nazwa,
                                            KopiaBiezaca(folderKopii, nazwa), false, core::PlikiBazy());
    if (wybrana.isEmpty())
        return;
    const QString tytul = core::ProgramTytul();
    if (TenSamPlik(wybrana, path)) {
        ask.komunikat(core::MessageBox::Information, tytul,
                      QStringLiteral("Baza archiwalna nie może być aktualną wersją bazy: ") + shown(path));
        return;
    }
    if (!QFileInfo(wybrana).isFile()) {
        ask.komunikat(core::MessageBox::Information, tytul, QStringLiteral("Nie ma pliku: ") + shown(wybrana));
        return;
    }
    if (!OknaZamknij(QStringLiteral("Przed odtworzeniem bazy wymagane jest zamknięcie wszystkich okien programu. "
                                    "Zamknąć okna i kontynuować?"),
                     ask))
        return;
    QString folder;
    try {
        folder = FolderKopiiRoboczych();
    } catch (const DbError &e) {
        ask.komunikat(core::MessageBox::Warning, QStringLiteral("Komunikat"), e.message());
        return;
    }
    const QString dnia = QFileInfo(wybrana).lastModified().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
    if (!ask.pytanie(core::MessageBox::Question, QStringLiteral("Komunikat"),
                     QStringLiteral("Aktualna wersja bazy: ") + shown(path) + QStringLiteral(" zostanie zastąpiona kopią: ")
                         + shown(wybrana) + QStringLiteral(" z dnia ") + dnia
                         + QStringLiteral(". Przed zastąpieniem aktualna wersja bazy zostanie skopiowana do folderu "
                                          "kopii bezpieczeństwa: ")
                         + shown(folder) + QStringLiteral(". Zastąpić aktualną wersję bazy kopią?"),
                     false))
        return;

    // The copy must be a database this program can use: its password, its
    // structure and a user who logs in.
    // It is only read: a backup copy stays as it was made, whatever the
    // restore's end (an older structure is updated in the restored file).
    QString haslo, uzytkownik;
    const core::TekstWytrzyjNaKoncu wytrzyj(haslo);
    bool tylkoOdczyt = false;
    bool aktualizuj = false;
    if (!core::BaseCheck(wybrana, haslo, tylkoOdczyt, uzytkownik, false, true, true, ask, &aktualizuj))
        return;

    core::BazaWpis *w = wpisBiezacy();
    const core::HasloJawne hasloBiezace = w ? w->Haslo.tekst() : core::HasloJawne();
    core::BaseDisconnect();
    StatusKoniec koniec(QStringLiteral("Odtwarzanie bazy ") + nazwa, true);
    core::Klepsydra klepsydra;
    // The chosen copy is copied beside the database and checked there, as
    // it will stand, before anything is replaced; the database as it was
    // goes to the work folder first.
    QString kopia;
    QString blad;
    bool podmieniona = false;
    bool przerwane = false;
    {
        std::optional<platform::db::HeldTarget> plik;
        try {
            // The file that was opened, not another one put under its name
            // since: that one is never copied nor written over. A file that
            // could not be replaced is refused before anything is copied.
            // Nor may another program write the file from before its
            // safety copy to the swap: a row it committed meanwhile would
            // be in neither file. It commits before (the row is in the
            // safety copy) or waits and is told the file is busy. A file
            // another program keeps in write-ahead-log mode goes back to a
            // rollback journal first (its log would be played over the
            // restored file), or the restore is refused as busy.
            plik.emplace(path, core::BazaPlikDla(path), hasloBiezace);
        } catch (const DbError &e) {
            blad = e.message() + QStringLiteral(" Baza nie została odtworzona.");
        }
        if (blad.isEmpty()) {
            enum { Kopiowanie, Sprawdzenie, KopiaBiezacej, Podmiana } etap = Kopiowanie;
            QString problem;
            try {
                platform::db::replaceDatabase(plik->settled(), wybrana, [&](const QString &robocza) {
                    etap = Sprawdzenie;
                    // A copy another program keeps in write-ahead-log mode
                    // holds its last commits in the log beside it, which
                    // the copy of the file lacks.
                    if (QFileInfo(wybrana + QStringLiteral("-wal")).size() > 0) {
                        problem = QStringLiteral("obok kopii leży dziennik „%1” z jej ostatnimi zmianami, których "
                                                 "plik kopii jeszcze nie zawiera: inny program ma ją otwartą albo "
                                                 "został zamknięty w trakcie pracy. Zamknij program, który korzysta "
                                                 "z kopii, i spróbuj ponownie")
                                      .arg(shown(wybrana + QStringLiteral("-wal")));
                        throw DbError(platform::db::err::Exclusive, problem);
                    }
                    problem = sprawdzKopie(robocza, haslo);
                    if (!problem.isEmpty())
                        throw DbError(platform::db::err::Corrupt, problem);
                    etap = KopiaBiezacej;
                    const QString base = nazwa;
                    kopia = KopiaBezpieczenstwa(folder, base, teraz());
                    platform::db::copyDatabase(path, hasloBiezace, kopia);
                    etap = Podmiana;
                });
                podmieniona = true;
                PlikPoKonserwacji(path, plik->use());
                // Older safety copies go only once this one stands for the
                // file replaced.
                KopieBezpieczenstwaPrzytnij(folder, nazwa);
            } catch (const DbError &e) {
                przerwane = przerwano(e);
                switch (przerwane ? Podmiana : etap) {
                case Kopiowanie:
                case Sprawdzenie:
                    blad = QStringLiteral("Kopia: ") + shown(wybrana)
                        + (etap == Kopiowanie && e.number() == platform::db::err::DiskFull
                               ? QStringLiteral(" nie może zostać odtworzona. Za mało miejsca na dysku: potrzeba co "
                                                "najmniej tyle wolnego miejsca, ile zajmuje kopia. Zwolnij miejsce i "
                                                "spróbuj ponownie.")
                               : QStringLiteral(" nie może zostać odtworzona (%1).")
                                     .arg(etap == Sprawdzenie ? problem : e.message()))
                        + QStringLiteral(" Aktualna wersja bazy pozostała bez zmian.");
                    break;
                case KopiaBiezacej:
                    blad = QStringLiteral("Błąd kopiowania pliku bazy: ") + shown(path) + QStringLiteral(". ")
                        + e.message() + QStringLiteral(" Baza nie została odtworzona.");
                    break;
                case Podmiana:
                    blad = QStringLiteral("Błąd kopiowania pliku z archiwum: ") + shown(wybrana) + QStringLiteral(" (")
                        + e.message() + QStringLiteral("). Aktualna wersja bazy pozostała bez zmian.");
                    break;
                }
                if (przerwane)
                    blad.clear();
                // The database stayed as it was: its safety copy of this
                // run is not needed.
                if (!kopia.isEmpty())
                    QFile::remove(kopia);
            }
        }
    }
    if (podmieniona && w) {
        w->Haslo = haslo;
        w->TylkoOdczyt = tylkoOdczyt;
        w->Uzytkownik = uzytkownik;
    }
    klepsydra.zwolnij();
    if (przerwane) {
        koniec.koniec(QStringLiteral("Przerwano odtwarzanie bazy ") + nazwa
                      + QStringLiteral("; aktualna wersja bazy pozostała bez zmian."));
        BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."),
                           ask);
        return;
    }
    if (!blad.isEmpty()) {
        ask.komunikat(core::MessageBox::Warning, QStringLiteral("Komunikat"), blad);
        BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."),
                           ask);
        return;
    }
    const QString odtworzona = QStringLiteral("Baza: ") + nazwa + QStringLiteral(" została odtworzona z kopii: ")
        + shown(wybrana) + QStringLiteral(". Poprzednia wersja bazy znajduje się w pliku: ") + shown(kopia);
    // Only the file the restore put under the name is opened, its
    // structure updated first where the user agreed to it.
    QString inny;
    const bool zaktualizowana = !aktualizuj || core::BaseStructUpdate(path, QFileInfo(path).fileName(), haslo, ask);
    if (w && zaktualizowana && core::BaseConnectSame(w->Folder, w->Haslo.tekst(), w->TylkoOdczyt, core::BazaPlikDla(w->Folder), inny)) {
        core::BaseSetUser(core::BazaDb, w->Uzytkownik);
        koniec.koniec(QStringLiteral("Odtwarzanie bazy ") + nazwa + QStringLiteral(" zakończone."));
        ask.komunikat(core::MessageBox::Information, QStringLiteral("Komunikat"), odtworzona);
        return;
    }
    if (!inny.isEmpty()) {
        // Restored, and then another file was put under the name: that one
        // is neither opened nor written over.
        ask.komunikat(core::MessageBox::Critical, QStringLiteral("Błąd otwarcia bazy"), odtworzona + u'\n' + u'\n' + inny);
        core::OknoGlowneGet().menuBaseEnable(false);
        return;
    }
    // The restored file does not open: the previous one goes back.
    QString powodKopii;
    bool cofnieta = false;
    try {
        const platform::db::HeldTarget plik(path, core::BazaPlikDla(path), haslo);
        platform::db::replaceDatabase(plik.settled(), kopia);
        cofnieta = true;
        PlikPoKonserwacji(path, plik.use());
    } catch (const DbError &e) {
        powodKopii = e.message();
    }
    if (w) {
        w->Haslo = hasloBiezace;
    }
    if (!cofnieta) {
        ask.komunikat(core::MessageBox::Critical, QStringLiteral("Komunikat"),
                      QStringLiteral("Baza nie została odtworzona: %1 Ostatnia wersja bazy znajduje się w pliku: %2.")
                          .arg(powodKopii, shown(kopia)));
        core::OknoGlowneGet().menuBaseEnable(false);
        return;
    }
    ask.komunikat(core::MessageBox::Warning, QStringLiteral("Komunikat"),
                  QStringLiteral("Odtworzonej bazy nie można otworzyć. Przywrócona została poprzednia wersja bazy."));
    BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."),
                       ask);
}

} // namespace admin
