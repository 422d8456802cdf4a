#include "admin/konserwacja.h"
#include "admin/konserwacja_wspolne.h"

#include "core/baza.h"
#include "core/bazacheck.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"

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
    const QString wybrana = ask.plikWybierz(QStringLiteral("Odtwórz z kopii: ") + nazwa,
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
                         + QStringLiteral(". Przed zastąpieniem aktualna wersja bazy zostanie skopiowana do katalogu "
                                          "roboczego: ")
                         + shown(folder) + QStringLiteral(". Zastąpić aktualną wersję bazy kopią?"),
                     false))
        return;

    // The copy must be a database this program can use: its password, its
    // structure and a user who logs in.
    QString haslo, uzytkownik;
    bool tylkoOdczyt = false;
    if (!core::BaseCheck(wybrana, haslo, tylkoOdczyt, uzytkownik, false, true, true, ask))
        return;

    core::BazaWpis *w = wpisBiezacy();
    const QString hasloBiezace = w ? w->Haslo : QString();
    core::BaseDisconnect();
    StatusKoniec koniec;
    status(QStringLiteral("Odtwarzanie bazy ") + nazwa + QStringLiteral("..."));
    core::Klepsydra klepsydra;
    // The chosen copy is copied beside the database and checked there, as
    // it will stand, before anything is replaced; the database as it was
    // goes to the work folder first.
    QString kopia;
    QString blad;
    bool podmieniona = false;
    {
        std::optional<platform::db::ExclusiveUse> use;
        try {
            // The file that was opened, not another one put under its name
            // since: that one is never written over.
            use.emplace(path, core::BazaPlikDla(path));
            // A file that could not be replaced is refused before anything
            // is copied.
            platform::db::replaceableName(path);
        } catch (const DbError &e) {
            blad = e.message() + QStringLiteral(" Baza nie została odtworzona.");
        }
        if (blad.isEmpty()) {
            enum { Kopiowanie, Sprawdzenie, KopiaBiezacej, Podmiana } etap = Kopiowanie;
            QString problem;
            try {
                platform::db::copyFile(wybrana, path, true, [&](const QString &robocza) {
                    etap = Sprawdzenie;
                    problem = sprawdzKopie(robocza, haslo);
                    if (!problem.isEmpty())
                        throw DbError(platform::db::err::Corrupt, problem);
                    etap = KopiaBiezacej;
                    const QString base = nazwa;
                    kopia = KopiaBezpieczenstwa(folder, base, teraz());
                    platform::db::copyDatabase(path, hasloBiezace, kopia);
                    KopieBezpieczenstwaPrzytnij(folder, base);
                    etap = Podmiana;
                });
                podmieniona = true;
            } catch (const DbError &e) {
                switch (etap) {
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
            }
        }
    }
    if (podmieniona && w) {
        w->Haslo = haslo;
        w->TylkoOdczyt = tylkoOdczyt;
        w->Uzytkownik = uzytkownik;
    }
    klepsydra.zwolnij();
    if (!blad.isEmpty()) {
        ask.komunikat(core::MessageBox::Warning, QStringLiteral("Komunikat"), blad);
        BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."),
                           ask);
        return;
    }
    if (w && core::BaseConnect(w->Folder, w->Haslo, w->TylkoOdczyt, false)) {
        core::BaseSetUser(core::BazaDb, w->Uzytkownik);
        ask.komunikat(core::MessageBox::Information, QStringLiteral("Komunikat"),
                      QStringLiteral("Baza: ") + nazwa + QStringLiteral(" została odtworzona z kopii: ") + shown(wybrana)
                          + QStringLiteral(". Poprzednia wersja bazy znajduje się w pliku: ") + shown(kopia));
        return;
    }
    // The restored file does not open: the previous one goes back.
    QString powodKopii;
    bool cofnieta = false;
    try {
        const platform::db::ExclusiveUse use(path);
        cofnieta = kopiujPlik(kopia, path, powodKopii);
    } catch (const DbError &e) {
        powodKopii = e.message();
    }
    if (w) {
        w->Haslo = hasloBiezace;
    }
    if (!cofnieta) {
        ask.komunikat(core::MessageBox::Critical, QStringLiteral("Komunikat"),
                      QStringLiteral("Baza nie została odtworzona (%1). Ostatnia wersja bazy znajduje się w pliku: %2.")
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
