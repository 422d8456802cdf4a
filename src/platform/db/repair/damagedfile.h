#pragma once

// The damaged file opened for the repair's reads: its pages as stored, read
// beside the engine, and the engine's read-only connection to it, through a
// copy padded to its header's length when the file is cut short.

#include "platform/db/database.h"
#include "platform/db/keyforopen.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/storedpages.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db::repair {

struct DamagedFile {
    StoredPages pages;
    bool pagesRead = false;           // the pages could be read beside the engine
    std::optional<maint::TempCopy> corrected;   // a plain file whose header lies, with the header mended
    std::optional<maint::TempCopy> padded;   // the padded copy of a file cut short
    // The padded copy is read only as far as the pages the file holds:
    // every read of the engine past them fails as a damaged page does, so
    // that no byte of a page the file lacks reaches a row (the pages read
    // as stored stop there too: StoredPages::page).
    std::optional<ReadLimitForOpen> held;
    QString readPath;                 // what the engine reads: the file or its padded copy
    Database source;
};

// A change a crash left unfinished in the file at `path` (its journal
// beside it) is rolled back, before anything of the file is read; refused
// (Database::open's message) when that cannot be done. The file opened
// must be the one meant (`expected`, when valid: isFileMeant), checked
// before the engine reads it.
void rollBackCrashedChange(const QString &path, const QString &password, const FileIdentity &expected = {});

// A write-ahead log beside the file at `name` (its resolved name) played
// into it before anything of the file is read (leaveWriteAheadLog), so
// that the engine's reads and those of the pages as stored see the same
// last commit. A damaged file the engine refuses cannot leave the mode:
// where a log beside it holds anything, the repair is refused (the file's
// last changes cannot be read with it; file and log left as they are);
// otherwise it is read as it stands, and nothing is written into it.
// Returns whether the file stays in write-ahead-log mode (a repair in
// place then keeps others out by the file's exclusive lock). `expected`,
// when valid, is the file meant (isFileMeant).
bool playLogToRead(const QString &name, const QString &password, const FileIdentity &expected = {});

// Opens the file at `path` into `file`; a note says what a file cut short
// lacks, and what its header said that its pages belie. The copies it
// reads through are written beside `targetPath`.
void openDamaged(DamagedFile &file, const QString &path, const QString &password, const QString &targetPath,
                 QStringList &notes);

} // namespace platform::db::repair
