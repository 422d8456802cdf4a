#pragma once

// Maintenance of database files: compaction, backup copies, save as,
// repair, restore from a copy and rename.
//
// Every routine works on copies and puts a file in place only by a rename
// once the copy was verified; the file it replaces is kept as a safety copy
// in the private work folder. Each takes the database's exclusive use lock
// (platform/db/uselock.h) first and refuses, with a message, while any other
// connection has the file open. The routines talk to the user through the
// Rozmowa given and reach the main window through core::OknoGlowneGet() (the
// status text, closing the other windows, the database combo).
//
// BaseDefrag and BaseToArchiw expect the database to be closed (their
// callers close and reopen it). BaseSaveAs, BaseReapir, BaseFromArchiw and
// BaseRename close the program's database themselves and reopen the one
// the database combo shows, with the password, read-only flag and user of
// its entry in core::BazaLista.

#include "core/record.h"
#include "platform/db/uselock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace core { class Rozmowa; }

namespace admin {

// ---- The run decision of the periodic compaction and copy -------------------

// The text a last-run date is stored as: "yyyy-MM-dd HH:mm:ss".
QString DataKonserwacjiTekst(const QDateTime &when);
// The date of a stored last-run text: the stored form, or an older text
// written as "dd.MM.yyyy", "dd-MM-yyyy" or "yyyy-MM-dd" with or without a
// time; nullopt for anything else (an empty text too).
std::optional<QDate> DataKonserwacjiCzytaj(const QString &text);
// The leading number of an interval text ("30", "1.5 dni"); 0 without one.
double DniOdstepu(const QString &text);
// Whether a run is due at `now`: forced, or the date of the last run plus
// the interval (in days, from midnight) lies before `now`; an unreadable
// last run makes it due.
bool KonserwacjaNalezna(const QString &ostatnio, const QString &coDni, bool wymuszona, const QDateTime &now);

// ---- Names and folders -------------------------------------------------------

// The database name of a path: its file name without the last four
// characters (".mdb").
QString NazwaBazy(const QString &path);
// The registry key of a database's settings.
QString KluczBazy(const QString &nazwa);
// True when the two paths name one file (symbolic links, "./", "..", a
// file not yet existing in an existing folder).
bool TenSamPlik(const QString &a, const QString &b);
// A chosen file name with the extension ".mdb": a name ending in ".mdb" in
// any case gets it in small letters, any other gets it appended.
QString ZRozszerzeniem(const QString &fileName);
// The one rule of a company file's name (core::NazwaBazyBlad); the copies'
// names are built from the name without format characters.
using core::NazwaBazyBlad;
// The current copy and the daily copy of the backup folder.
QString KopiaBiezaca(const QString &folder, const QString &nazwa);
QString KopiaDzienna(const QString &folder, const QString &nazwa, const QDate &dzien);
// The folder of the safety copies: "Kopie bezpieczeństwa" in the program's
// data folder (core::FolderDanychProgramu, ~/.local/share/pelikor), mode
// 0700, owned by the user.
// Throws DbError with a Polish message when it cannot be made safely.
QString FolderKopiiRoboczych();
// A file name not yet taken in `folder`: base + " " + date and time + ".mdb".
QString KopiaBezpieczenstwa(const QString &folder, const QString &base, const QDateTime &when);
// How many safety copies of one kind (base) each database keeps.
inline constexpr int kKopieBezpieczenstwaIle = 3;
// Removes from `folder` all but the newest `ile` safety copies named by
// KopiaBezpieczenstwa with this `base`, and hidden working files of such
// copies left by a run that was stopped an hour or more ago.
void KopieBezpieczenstwaPrzytnij(const QString &folder, const QString &base, int ile = kKopieBezpieczenstwaIle);
// The backup folder of the database `nazwa`: its "Kopia folder", else the
// backup-folder setting; empty when neither is set.
QString FolderKopii(const QString &nazwa);
// Why a backup of `nazwa` cannot start ("" when it can): no backup folder
// set (kUstawFolderKopii), or a folder that does not exist.
QString FolderKopiiBlad(const QString &nazwa);
// The backup copies of `nazwa` in its backup folder (the current, the
// set-aside and the daily copies) that open without a password: made
// before the database had one.
QStringList KopieBezHasla(const QString &nazwa);
inline const QString kUstawFolderKopii =
    QStringLiteral("Ustaw folder kopiowania. Menu Baza, polecenie Właściwości, zakładka Kopia bazy.");

// ---- The routines ------------------------------------------------------------

// The periodic ("Defragmentacja…") or forced compaction.
void BaseDefrag(const QString &path, const QString &password, bool force, core::Rozmowa &ask);
// The periodic ("Kopia…") or forced backup copy. The copy of the last run
// (and a daily copy made earlier the same day) is replaced only while it is
// held and settled (platform::db::HeldTarget), and never when it is a file
// of the handy list.
void BaseToArchiw(const QString &path, const QString &password, bool force, core::Rozmowa &ask);
// "Zapisz &jako...": a copy under a name the user chooses. Refused for a
// file of the handy list (WpisListyBaz), one someone has open, or a name
// beside which another file's log or journal stands (platform::db::
// HeldTarget); a file it replaces is kept in the work folder first.
void BaseSaveAs(const QString &path, core::Rozmowa &ask);
// The handy-list entry whose database file `path` is (any entry, active or
// not, or one of the database combo); "" when none.
QString WpisListyBaz(const QString &path);
// "&Napraw...": rebuilds the file from what can be read.
void BaseReapir(const QString &path, core::Rozmowa &ask);
// Start-up, for a database of the handy list: clears the hidden copies
// (".<name>.mdb.<x>.tmp") that a killed backup copy or save as left where
// the program writes them: the database's backup folder (its own "Kopia
// folder" and the backup-folder setting), the database's folder, where a
// save as starts, and the folder of a save as that did not end (any folder
// the user chose). Copies being written (locked) stay.
void PozostalosciKopiiUsun(const QString &path);
// "&Otwórz kopię...": replaces the file by a copy the user chooses.
void BaseFromArchiw(const QString &path, core::Rozmowa &ask);
// "Zmień nazwę..." of the database properties: true when the file has the
// new name (or the names are equal).
bool BaseRename(const QString &path, const QString &oldName, const QString &newName, core::Rozmowa &ask);
inline const QString kZmianaNazwyTytul = QStringLiteral("Błąd zmiany nazwy bazy danych");
// The file a database named `newName` has beside `path`.
QString SciezkaPoZmianieNazwy(const QString &path, const QString &newName);
// Why the database `path` of the handy-list entry `oldName` cannot be
// renamed `newName` ("" when it can): a bad name (NazwaBazyBlad), another
// entry of that name in any letter case, another file of that name beside it.
QString NazwaZmianaBlad(const QString &path, const QString &oldName, const QString &newName);
// "Zmień &nazwę..." of the handy list, for a database not open in the
// program: the file and its entry get the new name together (the entry's
// key is the file's name), every value of the entry kept, the program
// settings naming the entry (the database opened first, the one used last)
// following it. Refused, with the reason told, for the open database (its
// properties rename it), a missing file, a name NazwaZmianaBlad refuses,
// a file someone has open, or one another program writes or left half
// written (platform::db::HeldTarget: its write-ahead log is played into
// the file first, through the password of the database list, asked for
// when it does not open the file), or a new name beside which another
// file's log or journal stands; nothing then changes. The rename is
// the one of BaseRename, with its safety copy in the work folder. True
// when renamed (or the names are equal).
bool WpisZmienNazwe(const QString &path, const QString &oldName, const QString &newName, core::Rozmowa &ask);

// Closes every window but the main window and `keep` after `pytanie`
// (Yes/No, No the default, caption "Komunikat"); true at once when no other
// window is loaded; false when the user said No or a window refused.
bool OknaZamknij(const QString &pytanie, core::Rozmowa &ask, QWidget *keep = nullptr);
// Reconnects the database the combo shows with its entry's password and
// read-only flag; on failure shows `blad` ("Błąd otwarcia bazy"). True when
// connected.
bool BazaPolaczPonownie(const QString &blad, core::Rozmowa &ask);
// A maintenance step on the open database finished: the file it put or
// left under `path` while holding `use` (under `nowaNazwa`, when it renamed
// the file) is the one to open again (BazaPolaczPonownie opens nothing
// else, and says that the step was done when the name leads elsewhere).
void PlikPoKonserwacji(const QString &path, const platform::db::ExclusiveUse &use,
                       const QString &nowaNazwa = QString());

// The clock of the routines; the system clock when empty (tests set it).
inline std::function<QDateTime()> KonserwacjaZegar;

} // namespace admin
