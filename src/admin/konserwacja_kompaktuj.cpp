#include "admin/konserwacja.h"
#include "admin/konserwacja_wspolne.h"

#include "core/baza.h"
#include "core/okres.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace admin {

using namespace konserwacja;

namespace {

// The room a compaction needs, said when a disk was too full for it: the
// safety copy (the file byte for byte) in the work folder and the new,
// compacted copy beside the database (at most the file's size), on one
// disk or two, each with the room free now.
QString MiejsceDefragmentacji(const QString &path, const QString &folderKopii)
{
    const qint64 plik = QFileInfo(path).size();
    const QStorageInfo baza(QFileInfo(path).absolutePath());
    const QStorageInfo kopie(folderKopii);
    const bool jedenDysk = baza.isValid() && kopie.isValid() && baza.rootPath() == kopie.rootPath()
        && baza.device() == kopie.device();
    if (jedenDysk)
        return QStringLiteral("Za mało miejsca na dysku: defragmentacja potrzebuje do %1 wolnego miejsca na dysku z "
                              "bazą danych (folder %2): na kopię bezpieczeństwa pliku bazy i na jego nową kopię, "
                              "każdą do %3; wolne jest %4. Zwolnij miejsce i spróbuj ponownie.")
            .arg(core::LogoRozmiar(2 * plik), shown(QFileInfo(path).absolutePath()), core::LogoRozmiar(plik),
                 core::LogoRozmiar(baza.bytesAvailable()));
    return QStringLiteral("Za mało miejsca na dysku: defragmentacja potrzebuje do %1 wolnego miejsca na dysku z bazą "
                          "danych (folder %2, wolne jest %3) na nową kopię pliku bazy i do %1 na dysku z folderem "
                          "kopii bezpieczeństwa (%4, wolne jest %5). Zwolnij miejsce i spróbuj ponownie.")
        .arg(core::LogoRozmiar(plik), shown(QFileInfo(path).absolutePath()), core::LogoRozmiar(baza.bytesAvailable()),
             shown(folderKopii), core::LogoRozmiar(kopie.bytesAvailable()));
}

} // namespace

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

    StatusKoniec koniec(QStringLiteral("Defragmentacja bazy ") + nazwa, true);
    core::Klepsydra klepsydra;
    const QString nieUdana = QStringLiteral("Defragmentacja bazy: ") + nazwa + QStringLiteral(" nie powiodła się. ");
    const QString bezZmian = QStringLiteral(" Plik bazy pozostał bez zmian.");
    QString kopia;
    QString folderKopii;
    // A run that did not compact leaves nothing of its own: its safety
    // copy goes (the file stayed as it was).
    const auto nieWykonana = [&](const DbError &e, const QString &tekst) {
        if (!kopia.isEmpty())
            QFile::remove(kopia);
        klepsydra.zwolnij();
        if (przerwano(e)) {
            koniec.koniec(QStringLiteral("Przerwano defragmentację bazy ") + nazwa
                          + QStringLiteral("; plik bazy pozostał bez zmian."));
            return;
        }
        koniec.koniec(nieUdana.trimmed());
        ask.komunikat(core::MessageBox::Warning, tytulBledu,
                      e.number() == platform::db::err::DiskFull
                          ? nieUdana + MiejsceDefragmentacji(path, folderKopii) + bezZmian
                          : tekst);
    };
    try {
        const platform::db::ExclusiveUse use(path, core::BazaPlikDla(path));
        // A file that could not be replaced is refused before it is copied.
        platform::db::replaceableName(path);
        folderKopii = FolderKopiiRoboczych();
        kopia = KopiaBezpieczenstwa(folderKopii, nazwa + QStringLiteral(" przed defrag"), teraz());
        try {
            platform::db::copyDatabase(path, password, kopia, false, use.file());
        } catch (const DbError &e) {
            nieWykonana(e, nieUdana + QStringLiteral("Błąd kopiowania pliku. ") + powod(e) + bezZmian);
            return;
        }
        try {
            platform::db::compactDatabase(use, password);
        } catch (const DbError &e) {
            // The compaction's own message says that it failed, why, and
            // that the file stayed as it was.
            nieWykonana(e, powod(e));
            return;
        }
        // Older safety copies go once this one stands for the file
        // compacted.
        KopieBezpieczenstwaPrzytnij(folderKopii, nazwa + QStringLiteral(" przed defrag"));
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
                blad = e.message();
            }
            PlikPoKonserwacji(path, use);
            koniec.koniec(nieUdana.trimmed());
            if (przywrocona)
                ask.komunikat(core::MessageBox::Warning, tytulBledu,
                              QStringLiteral("Defragmentacja bazy: ") + nazwa
                                  + QStringLiteral(" nie powiodła się (%1). Przywrócona została wersja bazy sprzed "
                                                   "defragmentacji.")
                                        .arg(problem));
            else
                ask.komunikat(core::MessageBox::Critical, tytulBledu,
                              QStringLiteral("Nie można przywrócić ostatniej wersji bazy: %1 Plik bazy sprzed "
                                             "defragmentacji znajduje się w folderze: %2. Usuń przyczynę błędu, a "
                                             "następnie przekopiuj plik do: %3")
                                  .arg(blad, shown(kopia), shown(path)));
            return;
        }
    } catch (const DbError &e) {
        // Refused before anything was copied (another user has the file
        // open, or it cannot be replaced): the reason says what to do.
        klepsydra.zwolnij();
        koniec.koniec(nieUdana.trimmed());
        ask.komunikat(core::MessageBox::Warning, tytulBledu, nieUdana + powod(e) + bezZmian);
        return;
    }
    core::RegWrite(klucz, QStringLiteral("Defragmentacja data"), DataKonserwacjiTekst(teraz()));
    klepsydra.zwolnij();
    koniec.koniec(QStringLiteral("Defragmentacja bazy ") + nazwa + QStringLiteral(" zakończona."));
    if (*potwierdz != QLatin1String("0"))
        ask.komunikat(core::MessageBox::Information, QStringLiteral("Sukces"),
                      QStringLiteral("Defragmentacja bazy: ") + nazwa + QStringLiteral(" została wykonana pomyślnie."));
}

} // namespace admin
