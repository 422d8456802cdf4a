/*
 * Small helpers for reading the damaged file: a schema-text test, a cache limit and a restart of
 * the read transaction.
 */
#include "platform/db/repair/reading.h"

#include <sqlite3.h>

namespace platform::db::repair {


bool isWithoutRowid(const QString &createSql)
{
    return createSql.simplified().contains(QLatin1StringView("WITHOUT ROWID"), Qt::CaseInsensitive);
}

void useRepairCache(Database &db)
{
    // A negative cache_size counts KiB, not pages.
    db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kRepairCacheKiB));
}

void readAgain(Database &source, const DbError &e)
{
    // The low byte is the primary code, so SQLITE_CORRUPT_VTAB (267 & 0xFF = 11) matches too; in
    // autocommit no transaction is open to restart.
    if ((e.engineCode() & 0xFF) == SQLITE_CORRUPT || sqlite3_get_autocommit(source.handle()))
        return;
    try {
        source.execute(QStringLiteral("ROLLBACK"));
        source.execute(QStringLiteral("BEGIN"));
    } catch (const DbError &) {
    }
}

} // namespace platform::db::repair
