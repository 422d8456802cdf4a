#pragma once

// The damaged file as the repair reads it: what a failed read leaves of the
// read transaction, and what ends the repair rather than one table.

#include "platform/db/database.h"
#include "platform/db/dberror.h"

#include <QString>

namespace platform::db::repair {

// The new file of a repair cannot grow: not a damaged row.
struct TargetFull {
    DbError error;
};

bool isWithoutRowid(const QString &createSql);

// The page cache of each of the repair's connections, in KiB. The repair
// reads a table's rows in rowid order, each through a search from the root
// (the interior pages stay cached), writes them in that order, and scans
// each index once: a few megabytes serve that as well as the program's
// usual cache, and the repair's peak memory stays the same whatever the
// file's size (its caches, and the entries of one table's indexes).
inline constexpr int kRepairCacheKiB = 8 * 1024;
// Sets it on `db`.
void useRepairCache(Database &db);

enum class Got { Row, None, Failed };

// After a read that failed. A damaged page (malformed, or an encrypted one
// that fails its check: both "database disk image is malformed") fails
// only the reads that need it: the read transaction stays, and every
// other page reads on. Any other failure (of the disk) may leave the pager
// in its error state until the read transaction ends, so the repair's read
// transaction starts again.
void readAgain(Database &source, const DbError &e);

} // namespace platform::db::repair
