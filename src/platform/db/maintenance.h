#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

// Maintenance of a closed database file. None of these touches the original
// file until a verified copy exists; on any failure the original stays as it
// was and a DbError with a Polish message is thrown.

// Writes a compacted copy beside the file, verifies it (integrity check and
// equal row counts) and only then puts it in the original's place.
void compactDatabase(const QString &path, const QString &password);

// Sets (old empty), changes, or removes (new empty) the file's password.
void changePassword(const QString &path, const QString &oldPassword,
                    const QString &newPassword);

// Runs the integrity check; returns the problems found (empty when sound).
QStringList integrityCheck(const QString &path, const QString &password);

// Rebuilds the database into `targetPath` from everything that can still be
// read (schema, then the rows of each table). Returns notes on what could not
// be read. The damaged file is left as it is.
QStringList repairDatabase(const QString &path, const QString &password,
                           const QString &targetPath);

} // namespace platform::db
