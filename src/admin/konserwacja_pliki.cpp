/*
 * Copies closed database files and checks whether a file can be used as a database of this
 * program. The checks answer with text: an empty string means passed, anything else is the reason
 * to show. sprawdzKopie builds on sprawdzPlik, then opens the file itself to look at its contents.
 * A user's stop during a copy or an integrity check leaves as a DbError, so callers need a catch
 * as well as a test of the result.
 */
#include "admin/konserwacja_wspolne.h"

#include "core/programsettings.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "pelikor_version.h"

namespace admin::konserwacja {

bool kopiujPlik(const QString &from, const QString &to, QString &blad)
{
    try {
        platform::db::copyFile(from, to, true);
        return true;
    } catch (const DbError &e) {
        // A stop is no fault of the file: returning false here would make callers report it as a
        // failed copy.
        if (przerwano(e))
            throw;
        // The error's own sentence names the fault of the machine and what
        // to do; the system's English stays with the details.
        blad = e.message();
        return false;
    }
}

QString sprawdzPlik(const QString &path, const QString &password)
{
    try {
        const QStringList problems = platform::db::integrityCheck(path, password);
        // Only the first finding is passed on; one is enough to reject the file.
        return problems.isEmpty() ? QString() : problems.first();
    } catch (const DbError &e) {
        if (przerwano(e))
            throw;
        return e.message();
    }
}

namespace {

// Opens a file only to look at it: read-only, with `password`, without
// taking the use lock.
void otworzDoSprawdzenia(platform::db::Database &db, const QString &path, const QString &password)
{
    platform::db::OpenOptions o;
    o.password = password;
    o.readOnly = true;
    o.useLock = false;
    db.open(path, o);
}

} // namespace

QString sprawdzKopie(const QString &path, const QString &password)
{
    // Called outside the try below, so a stop during the long integrity check reaches the caller
    // instead of becoming a reason text.
    if (const QString problem = sprawdzPlik(path, password); !problem.isEmpty())
        return problem;
    try {
        platform::db::Database db;
        otworzDoSprawdzenia(db, path, password);
        for (const QString &tabela : {QStringLiteral("dbprg"), QStringLiteral("dboso")})
            if (!db.tableExists(tabela))
                return QStringLiteral("brak tabeli %1: plik nie ma struktury danych programu").arg(tabela);
        if (db.scalar(QStringLiteral("SELECT count(*) FROM dbprg WHERE Indprg = ?"),
                      {QString::fromLatin1(pelikor::kProgramCode)})
                .toLongLong()
            == 0)
            return QStringLiteral("brak danych programu %1 w tabeli dbprg").arg(core::ProgramTytul());
        return QString();
    } catch (const DbError &e) {
        return e.message();
    }
}

QString otwieraSie(const QString &path, const QString &password)
{
    try {
        platform::db::Database db;
        otworzDoSprawdzenia(db, path, password);
        // SQLite can put off reading a file until the first statement, so a wrong password may
        // show only here; the count itself is not used.
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return QString();
    } catch (const DbError &e) {
        return e.message();
    }
}

} // namespace admin::konserwacja
