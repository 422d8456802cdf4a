#include "admin/konserwacja.h"
#include "admin/konserwacja_wspolne.h"

#include "core/baza.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"

namespace admin {

using namespace konserwacja;

// ---- Compaction -------------------------------------------------------------

void BaseDefrag(const QString &path, const QString &password, bool force, Rozmowa &ask)
{
    const QString nazwa = NazwaBazy(path);
    const QString klucz = KluczBazy(nazwa);
    const QString tytulBledu = QStringLiteral("Błąd defragmentacji bazy");
    const std::optional<QString> potwierdz = decyzja(
        klucz,
        {QStringLiteral("Defragmentacja"), QStringLiteral("Defragmentacja potwierdz"),
         QStringLiteral("Defragmentacja data"), QStringLiteral("Defragmentacja co dni")},
        force,
        QStringLiteral("Wykonana zostanie defragmentacja bazy: ") + nazwa
            + QStringLiteral(". Ostatni raz defragmentacja została wykonana: %1. Wykonać defragmentację teraz?"),
        QStringLiteral("Defragmentacja bazy"), ask);
    if (!potwierdz)
        return;

    StatusKoniec koniec(QStringLiteral("Defragmentacja bazy ") + nazwa);
    core::Klepsydra klepsydra;
    const QString nieUdana = QStringLiteral("Defragmentacja bazy: ") + nazwa + QStringLiteral(" nie powiodła się. ");
    const QString bezZmian = QStringLiteral(" Plik bazy pozostał bez zmian.");
    QString kopia;
    try {
        const platform::db::ExclusiveUse use(path, core::BazaPlikDla(path));
        // A file that could not be replaced is refused before it is copied.
        platform::db::replaceableName(path);
        kopia = KopiaBezpieczenstwa(FolderKopiiRoboczych(), nazwa + QStringLiteral(" przed defrag"), teraz());
        try {
            platform::db::copyDatabase(path, password, kopia);
        } catch (const DbError &e) {
            klepsydra.zwolnij();
            ask.komunikat(core::MessageBox::Warning, tytulBledu,
                          nieUdana + QStringLiteral("Błąd kopiowania pliku. ") + powod(e) + bezZmian);
            return;
        }
        KopieBezpieczenstwaPrzytnij(FolderKopiiRoboczych(), nazwa + QStringLiteral(" przed defrag"));
        try {
            platform::db::compactDatabase(use, password);
        } catch (const DbError &e) {
            klepsydra.zwolnij();
            // The compaction's own message says that it failed, why, and
            // that the file stayed as it was.
            ask.komunikat(core::MessageBox::Warning, tytulBledu, powod(e));
            return;
        }
        // The compacted copy was checked whole before it took the file's
        // place; the file in its place must open, otherwise the copy made
        // before goes back.
        PlikPoKonserwacji(path, use);
        // A file put under the name since the swap is not the compacted
        // one: the program opens it no more than it writes over it.
        const bool naszPlik = platform::db::isFileMeant(path, platform::db::identityOfName(path), use.file());
        const QString problem = naszPlik ? otwieraSie(path, password) : QString();
        if (!problem.isEmpty()) {
            klepsydra.zwolnij();
            QString blad;
            bool przywrocona = false;
            try {
                const platform::db::EngineWriteLock pisarze(use, password);
                platform::db::replaceDatabase(pisarze, kopia);
                przywrocona = true;
            } catch (const DbError &e) {
                blad = e.number() == platform::db::err::DiskFull
                    ? QStringLiteral("za mało miejsca na dysku, na którym leży plik %1").arg(shown(path))
                    : e.message();
            }
            PlikPoKonserwacji(path, use);
            if (przywrocona)
                ask.komunikat(core::MessageBox::Warning, tytulBledu,
                              QStringLiteral("Defragmentacja bazy: ") + nazwa
                                  + QStringLiteral(" nie powiodła się (%1). Przywrócona została wersja bazy sprzed "
                                                   "defragmentacji.")
                                        .arg(problem));
            else
                ask.komunikat(core::MessageBox::Critical, tytulBledu,
                              QStringLiteral("Nie można przywrócić ostatniej wersji bazy (%1). Plik bazy znajduje "
                                             "się w folderze: %2. Sprawdź ilość wolnego miejsca na dysku, usuń "
                                             "przyczynę błędu, a następnie przekopiuj plik do: %3")
                                  .arg(blad, shown(kopia), shown(path)));
            return;
        }
    } catch (const DbError &e) {
        // Refused before anything was copied (another user has the file
        // open, or it cannot be replaced): the reason says what to do.
        klepsydra.zwolnij();
        ask.komunikat(core::MessageBox::Warning, tytulBledu, nieUdana + powod(e) + bezZmian);
        return;
    }
    core::RegWrite(klucz, QStringLiteral("Defragmentacja data"), DataKonserwacjiTekst(teraz()));
    klepsydra.zwolnij();
    if (*potwierdz != QLatin1String("0"))
        ask.komunikat(core::MessageBox::Information, QStringLiteral("Sukces"),
                      QStringLiteral("Defragmentacja bazy: ") + nazwa + QStringLiteral(" została wykonana pomyślnie."));
}

} // namespace admin
