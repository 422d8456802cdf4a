#include "admin/konserwacja.h"
#include "admin/konserwacja_wspolne.h"

#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"

#include <QFileInfo>

namespace admin {

using namespace konserwacja;

// ---- Rename ------------------------------------------------------------------------

QString SciezkaPoZmianieNazwy(const QString &path, const QString &newName)
{
    return QFileInfo(path).absoluteDir().filePath(newName + QStringLiteral(".mdb"));
}

QString NazwaZmianaBlad(const QString &path, const QString &oldName, const QString &newName)
{
    const QString zla = NazwaBazyBlad(newName);
    if (!zla.isEmpty())
        return zla;
    QStringList klucze;
    core::RegKeyEnum(core::kKluczBazy, klucze);
    for (const QString &k : std::as_const(klucze))
        if (!k.isEmpty() && k.compare(oldName, Qt::CaseInsensitive) != 0 && k.compare(newName, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Na podręcznej liście baz jest już baza o nazwie: ") + k
                + QStringLiteral(". Podaj inną nazwę.");
    const QString newPath = SciezkaPoZmianieNazwy(path, newName);
    // The file itself under the new name only when the name differs in case
    // alone (a file system that ignores case); a second name of the file (a
    // hard link) is another file's name here.
    if (QFileInfo::exists(newPath)
        && !(TenSamPlik(newPath, path) && newPath.compare(path, Qt::CaseInsensitive) == 0))
        return QStringLiteral("Baza danych o nazwie: ") + newName
            + QStringLiteral(" istnieje na dysku. Nazwa bazy nie została zmieniona: podaj inną nazwę albo przenieś "
                             "istniejący plik.");
    return QString();
}

namespace {

// The program settings naming a handy-list entry follow its new name: the
// database opened first and the one used last (stored and cached).
void nazwaWUstawieniach(const QString &oldName, const QString &newName)
{
    const QString klucz = core::ProgramKluczBiezacy();
    for (const QString &nazwa : {core::kBazaStartowa, QStringLiteral("Baza")})
        if (core::RegValueQuery(klucz, nazwa).toString().compare(oldName, Qt::CaseInsensitive) == 0)
            core::RegWrite(klucz, nazwa, newName);
    if (core::RegParProgRead(QStringLiteral("Baza"), QString()).compare(oldName, Qt::CaseInsensitive) == 0)
        core::RegParProgSave(QStringLiteral("Baza"), newName);
}

// The one rename of a database file, the open company's and a handy-list
// entry's alike: the file `expected` (when valid) held, so that nobody
// opens it meanwhile, and settled (platform::db::HeldTarget), so that no
// other program writes it from before its safety copy to the rename (its
// change would go on into the file under the new name while its journal or
// log kept the old one; a log is played into the file first, through
// `haslo`, or the rename is refused as busy); the new name weighed the
// same way (a log or journal another program left beside it is refused:
// the engine would read it with the company the moment it opens the new
// name); the safety copy in the work folder; then the new name. The locks
// are the file's own: they go with the file to its new name. True when
// renamed; false when the rename itself failed. Throws DbError (a wrong
// password too: the caller may ask).
bool zmienNazwePliku(const QString &path, const platform::db::FileIdentity &expected, const QString &haslo,
                     const QString &oldName, const QString &newPath)
{
    const platform::db::HeldTarget plik(path, expected, haslo);
    // A file under the new name is refused by the rename itself (nothing
    // is replaced); only the company's own name, in another letter case,
    // may stand there.
    if (!QFileInfo::exists(newPath)) {
        const platform::db::HeldTarget nowa(newPath, haslo);
    }
    const QString folder = FolderKopiiRoboczych();
    const QString base = oldName + QStringLiteral(" przed zmianą nazwy");
    const QString kopia = KopiaBezpieczenstwa(folder, base, teraz());
    platform::db::copyDatabase(path, haslo, kopia, false, plik.use().file());
    KopieBezpieczenstwaPrzytnij(folder, base);
    if (!platform::db::renameDatabase(plik.settled(), newPath))
        return false;
    PlikPoKonserwacji(path, plik.use(), newPath);
    return true;
}

QString nieZmieniona(const QString &oldName)
{
    return QStringLiteral("Błąd zmiany nazwy bazy: ") + oldName
        + QStringLiteral(". Sprawdź uprawnienia do folderu bazy. Baza pozostała pod dawną nazwą.");
}

} // namespace

bool WpisZmienNazwe(const QString &path, const QString &oldName, const QString &newName, Rozmowa &ask)
{
    if (oldName == newName)
        return true;
    const QString tytul = kZmianaNazwyTytul;
    if (core::BazaPolaczona && TenSamPlik(core::BazaDb.path(), path)) {
        ask.komunikat(core::MessageBox::Information, tytul,
                      QStringLiteral("Baza: ") + oldName
                          + QStringLiteral(" jest otwarta w programie. Nazwę otwartej bazy zmienisz poleceniem "
                                           "Właściwości w menu Baza."));
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        ask.komunikat(core::MessageBox::Warning, tytul,
                      QStringLiteral("Brak dostępu do pliku bazy: ") + shown(path)
                          + QStringLiteral(". Nazwa bazy nie została zmieniona."));
        return false;
    }
    const QString zla = NazwaZmianaBlad(path, oldName, newName);
    if (!zla.isEmpty()) {
        ask.komunikat(core::MessageBox::Warning, tytul, zla);
        return false;
    }
    const QString newPath = SciezkaPoZmianieNazwy(path, newName);
    // The entry's password: the file's log, when another program left one
    // beside it, is played into the file through it.
    core::HasloBazy haslo;
    for (const core::BazaWpis &w : std::as_const(core::BazaLista))
        if (TenSamPlik(w.Folder, path))
            haslo = w.Haslo;
    QString blad;
    bool zmieniona = false;
    for (bool zapytano = false;;) {
        try {
            core::Klepsydra klepsydra;
            zmieniona = zmienNazwePliku(path, {}, haslo.tekst(), oldName, newPath);
            if (!zmieniona)
                blad = nieZmieniona(oldName);
        } catch (const DbError &e) {
            if (e.number() == platform::db::err::WrongPassword && !zapytano) {
                zapytano = true;
                haslo = ask.hasloBazy(core::PlikNazwa(path));
                if (!haslo.isEmpty())
                    continue;
            }
            blad = QStringLiteral("Błąd zmiany nazwy bazy: ") + oldName + QStringLiteral(". ") + e.message();
        }
        break;
    }
    if (!zmieniona) {
        ask.komunikat(core::MessageBox::Warning, tytul, blad);
        return false;
    }
    core::RegBaseKeyRename(oldName, newName, newPath);
    nazwaWUstawieniach(oldName, newName);
    // A database of the main window's combo (not the open one) keeps its
    // place there under the new name.
    for (core::BazaWpis &w : core::BazaLista)
        if (TenSamPlik(w.Folder, path) || w.Folder == path) {
            w.Nazwa = newName;
            w.Folder = newPath;
            if (platform::controls::WolCombo *combo = core::OknoGlowneGet().cmbBaza()) {
                const QString wybrana = combo->value().toString();
                core::BaseComboReload(*combo);
                const bool blocked = combo->blockClick();
                combo->setBlockClick(true);
                combo->setValue(wybrana == path ? newPath : wybrana);
                combo->setBlockClick(blocked);
            }
        }
    return true;
}

bool BaseRename(const QString &path, const QString &oldName, const QString &newName, Rozmowa &ask)
{
    if (oldName == newName)
        return true;
    const QString tytul = kZmianaNazwyTytul;
    const QString zla = NazwaZmianaBlad(path, oldName, newName);
    if (!zla.isEmpty()) {
        ask.komunikat(core::MessageBox::Warning, tytul, zla);
        return false;
    }
    const QString newPath = SciezkaPoZmianieNazwy(path, newName);
    core::BaseDisconnect();
    core::Klepsydra klepsydra;
    core::BazaWpis *w = wpisBiezacy();
    const core::HasloJawne haslo = w ? w->Haslo.tekst() : core::HasloJawne();
    QString blad;
    bool zmieniona = false;
    try {
        // The file that was opened, not another one put under its name
        // since: its safety copy, its rename and its opening again go only
        // to that file.
        zmieniona = zmienNazwePliku(path, core::BazaPlikDla(path), haslo, oldName, newPath);
        if (!zmieniona)
            blad = nieZmieniona(oldName);
    } catch (const DbError &e) {
        blad = QStringLiteral("Błąd zmiany nazwy bazy: ") + oldName + QStringLiteral(". ") + e.message();
    }
    if (zmieniona) {
        core::RegBaseKeyRename(oldName, newName, newPath);
        nazwaWUstawieniach(oldName, newName);
        if (w) {
            w->Nazwa = newName;
            w->Folder = newPath;
        }
        if (platform::controls::WolCombo *combo = core::OknoGlowneGet().cmbBaza()) {
            core::BaseComboReload(*combo);
            const bool blocked = combo->blockClick();
            combo->setBlockClick(true);
            combo->setValue(newPath);
            combo->setBlockClick(blocked);
        }
    }
    klepsydra.zwolnij();
    if (!blad.isEmpty())
        ask.komunikat(core::MessageBox::Warning, tytul, blad);
    BazaPolaczPonownie(zmieniona ? QStringLiteral("Ponowne otwarcie bazy po zmianie nazwy nie powiodło się. Zamknij i "
                                                  "uruchom program ponownie.")
                                 : QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program "
                                                  "ponownie."),
                       ask);
    return zmieniona;
}

} // namespace admin
