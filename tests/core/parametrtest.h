#pragma once

// A database parameter that cannot be read, for the tests of what the
// program does when a user's rights or the archive flag cannot be read.

#include "platform/db/database.h"

#include <QString>

// Makes reading the database parameter `nazwa` (a user's rights list, the
// archive flag) fail with a database error, as it does under another
// user's lock or on a damaged page; every other parameter reads as before.
// The change stays in the file until ParametrNaprawiony puts the
// parameters' table back.
inline void ParametrNieczytelny(platform::db::Database &db, const QString &nazwa)
{
    db.execute(QStringLiteral("ALTER TABLE dbpar RENAME TO dbpar_nieczytelny"));
    // abs() of the smallest integer is an integer overflow: an error raised
    // while the row is read.
    db.execute(QStringLiteral("CREATE VIEW dbpar AS SELECT Indpar, CASE WHEN Indpar = '%1' "
                              "THEN abs(-9223372036854775807 - 1) ELSE wartosc END AS wartosc "
                              "FROM dbpar_nieczytelny")
                   .arg(QString(nazwa).replace(QLatin1Char('\''), QStringLiteral("''"))));
}
inline void ParametrNaprawiony(platform::db::Database &db)
{
    db.execute(QStringLiteral("DROP VIEW dbpar"));
    db.execute(QStringLiteral("ALTER TABLE dbpar_nieczytelny RENAME TO dbpar"));
}
