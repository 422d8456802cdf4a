#pragma once

// The folders of the program: those an installation shares with every user
// (read only), and those the program writes its own files to. Each folder
// written belongs to the user who runs the program; none is the program's
// own folder, which an installed program's users cannot write (and which
// several users share).
//
//   work folder     "Folder roboczy", else $XDG_CACHE_HOME/pelikor
//                   (~/.cache/pelikor): temporary copies of databases, the
//                   logo handed to the picture loader; in its folder
//                   "poczta" the attachments of mails, kept a day at least
//   error log       "Folder pakiet" while it can be written, else
//                   $XDG_DATA_HOME/pelikor (~/.local/share/pelikor)
//   exports         the folder remembered by the export dialog, "Folder
//                   raport", else the user's documents folder

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace core {

// The folders an installation keeps its shared files in (the error
// descriptions, the manual), first found first: "pelikor" in $XDG_DATA_HOME
// and in each of $XDG_DATA_DIRS, then the "share/pelikor" of the prefix the
// program runs from.
QStringList FolderyDanych();

// The work folder: "Folder roboczy" when it names an existing folder (an
// absolute path), else the user's cache folder of the program
// ($XDG_CACHE_HOME/pelikor, by default ~/.cache/pelikor), made on first use
// and readable by the user alone. Without a usable cache folder (no home
// folder) the system's temporary folder holds a folder named after the
// user's id (pelikor-<uid>), made and checked the same way. Never fails: a
// folder that cannot be made is still returned, and the write into it
// reports the failure naming it.
QString FolderRoboczyBiezacy();

// The user's data folder of the program ($XDG_DATA_HOME/pelikor, by default
// ~/.local/share/pelikor), made on first use.
QString FolderDanychProgramu();

// The folder where the attachments of the mails the program composes wait
// for the mail program: "poczta" in the work folder. Only its path: a
// sender makes it (FolderPrywatny) as it writes an attachment, so nothing
// but a mail makes it.
QString FolderPoczty();

// Removes what mails left in the mail folder before `granica` (a file or a
// mail's own folder, whose every entry is that old), and the work folder's
// mail folders "pelikor-poczta-*" of earlier versions as old as that; what
// is newer stays, for a mail program may read an attachment only when the
// mail is sent. The start of the program calls it with a day before now.
// The number of entries removed.
int PocztaUsunStare(const QDateTime &granica);

// A folder of the current user alone: made with mode 0700 when missing;
// false when `folder` is not a real folder (a link, a file) owned by the
// user, or cannot be made or restricted. `blad` then says why, in Polish.
bool FolderPrywatny(const QString &folder, QString *blad = nullptr);

// Whether files can be made in the existing folder `folder`.
bool FolderZapisywalny(const QString &folder);

// The error log "Error.log": in FolderPakiet while files can be made there,
// else in FolderDanychProgramu, so an installed program's log is written
// all the same.
QString ErrorLogPath();

} // namespace core
