#include "admin/konserwacja_wspolne.h"

#include "core/programsettings.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"
#include "pelikor_version.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace admin::konserwacja {

void usunRoboczy(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(platform::db::useLockPath(path));
}

bool kopiujPlik(const QString &from, const QString &to, QString &blad)
{
    const QFileInfo cel(to);
    const QString robocza = cel.absoluteDir().filePath(u'.' + cel.fileName() + QStringLiteral(".kopia.tmp"));
    QFile::remove(robocza);
    QFile in(from);
    QFile out(robocza);
    const auto niePowiodlo = [&](const QString &powod) {
        blad = powod;
        out.close();
        QFile::remove(robocza);
        return false;
    };
    const auto zapisBlad = [&]() {
        const int e = errno;
        if (e == ENOSPC || e == EFBIG || e == EDQUOT)
            return QStringLiteral("za mało miejsca na dysku, na którym leży plik %1").arg(shown(to));
        return QStringLiteral("nie można zapisać pliku %1: %2").arg(shown(to), out.errorString());
    };
    if (!in.open(QIODevice::ReadOnly)) {
        blad = QStringLiteral("nie można odczytać pliku %1: %2").arg(shown(from), in.errorString());
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return niePowiodlo(QStringLiteral("nie można utworzyć pliku %1: %2").arg(shown(robocza), out.errorString()));
    QByteArray buf;
    for (;;) {
        buf = in.read(4 << 20);
        if (buf.isEmpty())
            break;
        errno = 0;
        if (out.write(buf) != buf.size() || !out.flush())
            return niePowiodlo(zapisBlad());
    }
    if (in.error() != QFileDevice::NoError)
        return niePowiodlo(QStringLiteral("nie można odczytać pliku %1: %2").arg(shown(from), in.errorString()));
    errno = 0;
    if (::fsync(out.handle()) != 0)
        return niePowiodlo(zapisBlad());
    out.close();
    try {
        platform::db::replaceFile(robocza, to);
    } catch (const DbError &e) {
        QFile::remove(robocza);
        blad = e.message();
        return false;
    }
    return true;
}

QString sprawdzPlik(const QString &path, const QString &password)
{
    try {
        const QStringList problems = platform::db::integrityCheck(path, password);
        return problems.isEmpty() ? QString() : problems.first();
    } catch (const DbError &e) {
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
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return QString();
    } catch (const DbError &e) {
        return e.message();
    }
}

} // namespace admin::konserwacja
