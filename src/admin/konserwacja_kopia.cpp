#include "admin/konserwacja.h"
#include "admin/konserwacja_wspolne.h"

#include "core/baza.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace admin {

using namespace konserwacja;

// ---- Backup copies -------------------------------------------------------------

namespace {

// The mark the program gave the database file at `path` (0: none yet),
// read with `password`; -1 when the file is no database that opens with it.
// A refusal of what stands beside it is said as it is.
qint64 znakPliku(const QString &path, const QString &password)
{
    try {
        platform::db::Database db;
        platform::db::OpenOptions o;
        o.password = platform::db::isPlainDatabaseFile(path) ? QString() : password;
        o.readOnly = true;
        o.useLock = false;
        db.open(path, o);
        return db.scalar(QStringLiteral("PRAGMA application_id")).toLongLong();
    } catch (const DbError &e) {
        if (e.number() == platform::db::err::CannotOpen || e.number() == platform::db::err::Exclusive)
            throw;
        return -1;
    }
}

// What stands under the copy's name `cel` is replaced only when it is a
// previous copy of the database `path`: a database that opens with its
// password and bears its mark. A folder, a file of the user's, another
// company (a link to it too) is refused by name, and stays as it is; where
// nothing tells (a database with no mark yet, made before the program
// marked its files; an encrypted file that does not open with the
// password, made before the password was changed, or another company's)
// only when the user, asked by its name, does not agree.
void tylkoPoprzedniaKopia(const QString &path, const QString &password, const QString &cel, Rozmowa &ask)
{
    const QFileInfo fi(cel);
    if (!fi.exists())
        return;
    if (!fi.isFile())
        throw DbError(platform::db::err::InvalidArgument,
                      QStringLiteral("%1 nie jest plikiem: kopia nie może go zastąpić. Przenieś go w inne miejsce "
                                     "albo wskaż inny folder kopii.")
                          .arg(shown(cel)));
    const qint64 znak = znakPliku(cel, password);
    const qint64 znakBazy = znakPliku(path, password);
    if (znak >= 0 && znak == znakBazy)
        return;
    // Whole pages with no plain header: an encrypted database's shape.
    const bool zaszyfrowany = znak < 0 && fi.size() > 0 && fi.size() % platform::db::kOldCipherPageSize == 0
                              && !platform::db::isPlainDatabaseFile(cel);
    const QString watpliwy = zaszyfrowany
        ? QStringLiteral("zaszyfrowany plik, którego nie można odczytać hasłem bazy: może to być jej poprzednia kopia "
                         "sprzed zmiany hasła, ale też inna baza")
        : znak == 0 ? QStringLiteral("baza danych bez znaku, który program nadaje bazie i jej kopiom: może to być "
                                     "poprzednia kopia tej bazy, ale też inna baza")
                    : QString();
    if (!watpliwy.isEmpty()
        && ask.pytanie(core::MessageBox::Question, QStringLiteral("Kopia bazy"),
                       QStringLiteral("Pod nazwą kopii %1 stoi %2. Zastąpić ten plik nową kopią?").arg(shown(cel), watpliwy),
                       false))
        return;
    throw DbError(platform::db::err::InvalidArgument,
                  QStringLiteral("Pod nazwą kopii %1 stoi plik, który nie jest poprzednią kopią tej bazy (%2): kopia "
                                 "nie może go zastąpić i pozostał bez zmian. Przenieś ten plik w inne miejsce albo "
                                 "wskaż inny folder kopii.")
                      .arg(shown(cel), znak < 0 ? QStringLiteral("nie jest bazą danych otwieraną hasłem tej bazy")
                                                : QStringLiteral("to inna baza danych")));
}

// A copy of the database `path` (the file `expected`, when valid) that
// takes the place of the copy `cel` made before: refused for a file of the
// handy list, as "Zapisz jako" refuses it, and for what is not a previous
// copy of it (tylkoPoprzedniaKopia); otherwise the name is weighed first
// (platform::db::HeldTarget): the file there held and settled, so that no
// other program's write goes into a file that is then replaced, and no log
// or journal of the old file stays beside the new one; beside a name under
// which no copy stands yet, another program's log or journal is refused.
void kopiujNaMiejsce(const QString &path, const QString &password, const QString &cel,
                     const platform::db::FileIdentity &expected, Rozmowa &ask)
{
    if (const QString wpis = WpisListyBaz(cel); !wpis.isEmpty())
        throw DbError(platform::db::err::InvalidArgument,
                      QStringLiteral("Plik %1 jest bazą z podręcznej listy baz (%2): kopia nie może go zastąpić. "
                                     "Wskaż inny folder kopii.")
                          .arg(shown(cel), wpis));
    tylkoPoprzedniaKopia(path, password, cel, ask);
    const platform::db::HeldTarget zastepowany(cel, password);
    platform::db::copyDatabase(path, password, cel, true, expected);
}

} // namespace

void BaseToArchiw(const QString &path, const QString &password, bool force, Rozmowa &ask)
{
    const QString nazwa = NazwaBazy(path);
    const QString klucz = KluczBazy(nazwa);
    const QString tytulBledu = QStringLiteral("Błąd kopiowania bazy");
    const std::optional<QString> potwierdz = decyzja(
        klucz,
        {QStringLiteral("Kopia"), QStringLiteral("Kopia potwierdz"), QStringLiteral("Kopia data"),
         QStringLiteral("Kopia co dni")},
        force,
        QStringLiteral("Wykonana zostanie kopia bazy: ") + nazwa
            + QStringLiteral(". Ostatni raz kopia została wykonana: %1. Wykonać kopię teraz?"),
        QStringLiteral("Archiwizacja bazy"), ask);
    if (!potwierdz)
        return;

    StatusKoniec koniec(QStringLiteral("Kopiowanie bazy ") + nazwa, true);
    const QString folder = FolderKopii(nazwa);
    if (folder.isEmpty()) {
        koniec.koniec(QString());
        ask.komunikat(core::MessageBox::Warning, tytulBledu, kUstawFolderKopii);
        return;
    }
    core::Klepsydra klepsydra;
    const QDateTime chwila = teraz();
    const QString biezaca = KopiaBiezaca(folder, nazwa);
    const QString blad = QStringLiteral("Kopiowanie bazy: ") + nazwa + QStringLiteral(" nie powiodło się. ");
    // What a copy that did not stand leaves: the copy of the last run, or none.
    const bool byla = QFileInfo::exists(biezaca);
    try {
        if (TenSamPlik(biezaca, path))
            throw DbError(platform::db::err::InvalidArgument,
                          QStringLiteral("Kopia nie może zastąpić samej bazy: wskaż inny folder kopii."));
        if (!QFileInfo(folder).isDir())
            throw DbError(platform::db::err::FileNotFound,
                          QStringLiteral("Folder kopii %1 nie istnieje.").arg(shown(folder)));
        // Read inside a read transaction: other users of the database keep
        // working. The copy of the last good run is replaced only by a copy
        // written whole and verified, and only while it is held and settled
        // as every database file the program writes over.
        kopiujNaMiejsce(path, password, biezaca, core::BazaPlikDla(path), ask);
    } catch (const DbError &e) {
        klepsydra.zwolnij();
        if (przerwano(e)) {
            koniec.koniec(QStringLiteral("Przerwano kopiowanie bazy ") + nazwa
                          + (byla ? QStringLiteral("; poprzednia kopia pozostała bez zmian.")
                                  : QStringLiteral("; kopia nie została utworzona.")));
            return;
        }
        // The error says itself what to do: free room on a full disk,
        // repair a damaged file, wait for another user.
        koniec.koniec(blad.trimmed());
        ask.komunikat(core::MessageBox::Warning, tytulBledu,
                      blad + powod(e)
                          + (byla ? QStringLiteral(" Poprzednia kopia pozostała bez zmian.")
                                  : QStringLiteral(" Kopia nie została utworzona.")));
        return;
    }
    if (core::RegRead(klucz, QStringLiteral("Kopia dzienna"), QString()) == QLatin1String("1")) {
        const QString dzienna = KopiaDzienna(folder, nazwa, chwila.date());
        try {
            kopiujNaMiejsce(biezaca, password, dzienna, {}, ask);
        } catch (const DbError &e) {
            klepsydra.zwolnij();
            if (przerwano(e)) {
                koniec.koniec(QStringLiteral("Przerwano kopię dzienną bazy ") + nazwa
                              + QStringLiteral("; kopia bieżąca została zapisana: ") + shown(biezaca));
                return;
            }
            koniec.koniec(QStringLiteral("Kopiowanie pliku dziennego bazy ") + nazwa
                          + QStringLiteral(" nie powiodło się; kopia bieżąca została zapisana."));
            ask.komunikat(core::MessageBox::Warning, tytulBledu,
                          QStringLiteral("Kopiowanie pliku dziennego bazy: ") + nazwa
                              + QStringLiteral(" nie powiodło się (%1). Kopia bieżąca została zapisana: %2")
                                    .arg(e.message(), shown(biezaca)));
            return;
        }
    }
    core::RegWrite(klucz, QStringLiteral("Kopia data"), DataKonserwacjiTekst(chwila));
    klepsydra.zwolnij();
    koniec.koniec(QStringLiteral("Kopia bazy ") + nazwa + QStringLiteral(" zakończona: ") + shown(biezaca));
    if (*potwierdz == QLatin1String("1"))
        ask.komunikat(core::MessageBox::Information, QStringLiteral("Sukces"),
                      QStringLiteral("Kopia bazy: ") + nazwa
                          + QStringLiteral(" została wykonana poprawnie. Kopia znajduje się w katalogu: ")
                          + shown(folder));
}

// ---- Save as ------------------------------------------------------------------

QString WpisListyBaz(const QString &path)
{
    QStringList klucze;
    core::RegKeyEnum(core::kKluczBazy, klucze);
    for (const QString &k : std::as_const(klucze)) {
        if (k.isEmpty())
            continue;
        const QString folder = core::RegValueQuery(KluczBazy(k), QStringLiteral("Folder")).toString();
        if (!folder.isEmpty() && TenSamPlik(path, folder))
            return k;
    }
    for (const core::BazaWpis &w : core::BazaLista)
        if (TenSamPlik(path, w.Folder))
            return w.Nazwa;
    return QString();
}

void BaseSaveAs(const QString &path, Rozmowa &ask)
{
    const QFileInfo fi(path);
    const QString nazwa = NazwaBazy(path);
    QString cel = ask.plikWybierz(QStringLiteral("Zapisz bazę: ") + nazwa + QStringLiteral(" jako..."), path, true,
                                  core::PlikiBazy());
    if (cel.isEmpty())
        return;
    cel = QDir(fi.absolutePath()).absoluteFilePath(ZRozszerzeniem(cel));
    const QString tytul = core::ProgramTytul();
    if (const QString zla = core::NazwaBazyBlad(NazwaBazy(cel)); !zla.isEmpty()) {
        ask.komunikat(core::MessageBox::Information, tytul, zla);
        return;
    }
    if (TenSamPlik(cel, path)) {
        ask.komunikat(core::MessageBox::Information, tytul,
                      QStringLiteral("Nie można zapisać bazy w miejsce istniejącej bazy: ") + shown(path));
        return;
    }
    // Another company's database is never overwritten: every entry of the
    // handy list counts, whether it was opened at start-up or not.
    if (const QString wpis = WpisListyBaz(cel); !wpis.isEmpty()) {
        ask.komunikat(core::MessageBox::Information, tytul,
                      QStringLiteral("Plik %1 jest bazą z podręcznej listy baz (%2). Wskaż inną nazwę pliku.")
                          .arg(shown(cel), wpis));
        return;
    }
    const bool zastap = QFileInfo::exists(cel);
    if (zastap && !QFileInfo(cel).isFile()) {
        ask.komunikat(core::MessageBox::Information, tytul,
                      QStringLiteral("%1 nie jest plikiem. Wskaż inną nazwę pliku.").arg(shown(cel)));
        return;
    }
    if (zastap) {
        // A file someone has open is not replaced.
        try {
            const platform::db::ExclusiveUse use(cel);
        } catch (const DbError &e) {
            ask.komunikat(core::MessageBox::Information, tytul, e.message() + QStringLiteral(" Wskaż inną nazwę pliku."));
            return;
        }
    }
    if (zastap
        && !ask.pytanie(core::MessageBox::Question, tytul,
                        QStringLiteral("Plik o nazwie ") + shown(cel)
                            + QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"),
                        true))
        return;
    if (!OknaZamknij(QStringLiteral("Przed zapisaniem bazy wymagane jest zamknięcie wszystkich okien programu. "
                                    "Zamknąć okna i kontynuować?"),
                     ask))
        return;
    core::BaseDisconnect();
    StatusKoniec koniec(QStringLiteral("Zapisywanie bazy ") + nazwa, true);
    core::Klepsydra klepsydra;
    const core::BazaWpis *w = wpisBiezacy();
    const core::HasloJawne haslo = w ? w->Haslo.tekst() : core::HasloJawne();
    QString blad;
    QString kopia;
    bool przerwany = false;
    QString folderKopii, nazwaKopii;
    try {
        // Nobody may open the file being replaced meanwhile, nor may
        // another program write it (a log or journal of its own would stay
        // under the name, to be played over the new file); what it held is
        // kept as a safety copy first. A file with a journal or log is
        // settled through the company's password, the one an earlier copy
        // of it has. Under a new name, a log or journal another program
        // left there refuses the copy before anything is written.
        const platform::db::HeldTarget zastepowany(cel, haslo);
        if (zastepowany.held()) {
            folderKopii = FolderKopiiRoboczych();
            nazwaKopii = QFileInfo(cel).completeBaseName() + QStringLiteral(" przed zastąpieniem");
            kopia = KopiaBezpieczenstwa(folderKopii, nazwaKopii, teraz());
            QString powodKopii;
            if (!kopiujPlik(cel, kopia, powodKopii))
                throw DbError(platform::db::err::General,
                              QStringLiteral("Nie można zapisać kopii zastępowanego pliku %1: %2 Plik pozostał bez "
                                             "zmian.")
                                  .arg(shown(cel), powodKopii));
        }
        // The folder the copy is written in, until it stands: a run killed
        // meanwhile leaves its hidden working copy there, which the
        // program's next start clears (PozostalosciKopiiUsun).
        core::RegWrite(KluczBazy(nazwa), kZapisFolder, QFileInfo(cel).absolutePath());
        // The database that was open, not a file put under its name since.
        platform::db::copyDatabase(path, haslo, cel, zastap, core::BazaPlikDla(path));
        core::RegWrite(KluczBazy(nazwa), kZapisFolder, QString());
        // Older safety copies of the file replaced go once this one stands.
        if (!kopia.isEmpty())
            KopieBezpieczenstwaPrzytnij(folderKopii, nazwaKopii);
    } catch (const DbError &e) {
        core::RegWrite(KluczBazy(nazwa), kZapisFolder, QString());
        // Nothing was replaced: the safety copy of this run is not needed.
        if (!kopia.isEmpty())
            QFile::remove(kopia);
        kopia.clear();
        przerwany = przerwano(e);
        if (!przerwany)
            blad = e.message();
        if (zajeta(e))
            blad += QStringLiteral(" Aby wykonać kopię bazy wymagane jest zamknięcie innych aplikacji korzystających z "
                                   "bazy.");
    }
    klepsydra.zwolnij();
    if (!blad.isEmpty())
        ask.komunikat(core::MessageBox::Warning, QStringLiteral("Błąd kopiowania pliku: ") + shown(cel), blad);
    if (przerwany)
        koniec.koniec(QStringLiteral("Przerwano zapisywanie bazy ") + nazwa + QStringLiteral("; plik ") + shown(cel)
                      + (zastap ? QStringLiteral(" pozostał bez zmian.") : QStringLiteral(" nie został utworzony.")));
    if (!BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy po zapisaniu nie powiodło się. Zamknij i uruchom "
                                           "program ponownie."),
                            ask))
        return;
    if (przerwany || !blad.isEmpty())
        return;
    koniec.koniec(QStringLiteral("Zapisywanie bazy ") + nazwa + QStringLiteral(" zakończone: ") + shown(cel));
    if (blad.isEmpty())
        ask.komunikat(core::MessageBox::Information, QStringLiteral("Komunikat"),
                      QStringLiteral("Baza: ") + nazwa + QStringLiteral(" została zapisana w pliku: ") + shown(cel)
                          + QStringLiteral(". Program nadal pracuje na bazie: ") + nazwa + u'.'
                          + (kopia.isEmpty() ? QString()
                                             : QStringLiteral(" Poprzednia zawartość pliku została zachowana w pliku: ")
                                     + shown(kopia)));
}

} // namespace admin
