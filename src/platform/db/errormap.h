#pragma once

// Inside the database layer: how an engine error becomes the program's
// DbError. Only the layer's own files include this.

#include "platform/db/dberror.h"

#include <QString>

#include <optional>

namespace platform::db {

// Statements whose first word says they only read.
bool looksLikeWrite(const QString &sql);

// Maps an engine error onto the program's database error numbers (err).
DbError mapError(int rc, int ext, const QString &detail, bool write, bool readOnlyConnection,
                 const QString &field = QString());

// The folder of the database file `path` lies on a disk or share mounted
// read-only.
bool onReadOnlyDisk(const QString &path);

// The refusal of a change to the database file `path` on such a disk
// (`number`: err::CannotOpen when the file is refused as it is opened).
DbError readOnlyDisk(const QString &path, const QString &detail = {}, int ext = 0,
                     int number = err::ReadOnlyDatabase);

// The refusal (neighbourRefusal) of what the cipher layer found beside the
// database file `path` as it opened it or a log beside it (pagecipher.h,
// refusedNeighbour); none when it refused nothing beside that file.
std::optional<DbError> neighbourRefusedBeside(const QString &path);

// "Baza danych nie jest otwarta."
DbError notOpen();

} // namespace platform::db
