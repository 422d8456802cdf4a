#include "platform/db/uselock.h"

#include "platform/db/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::db {

namespace {

struct Held {
    int fd = -1;
    int count = 0;
};

// Exclusive locks held by this process, by companion file.
QHash<QString, Held> &held()
{
    static QHash<QString, Held> h;
    return h;
}

QString key(const QString &path)
{
    const QString lock = useLockPath(path);
    const QFileInfo fi(lock);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

int openLockFile(const QString &lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    // Readable and writable by whoever may use the database (the umask
    // decides, as for the database's journal).
    return ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

bool lock(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

QString useLockPath(const QString &path)
{
    const QFileInfo fi(path);
    return fi.absoluteDir().filePath(u'.' + fi.fileName() + QStringLiteral(".uzycie"));
}

SharedUse::~SharedUse() { release(); }

void SharedUse::acquire(const QString &path)
{
    release();
    // This process's own maintenance opens its connections inside its lock.
    if (holdsExclusiveUse(path))
        return;
    const int fd = openLockFile(useLockPath(path));
    if (fd < 0)
        return;   // a folder without write access: nothing can replace the file
    if (!lock(fd, F_RDLCK)) {
        ::close(fd);
        throw DbError(err::Exclusive,
                      QStringLiteral("Nie można teraz otworzyć bazy danych „%1”: trwa jej kopiowanie, "
                                     "defragmentacja lub odtwarzanie. Spróbuj ponownie za chwilę.")
                          .arg(shown(path)));
    }
    m_fd = fd;
}

void SharedUse::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

ExclusiveUse::ExclusiveUse(const QString &path)
    : m_key(key(path))
{
    auto it = held().find(m_key);
    if (it != held().end()) {
        ++it->count;
        return;
    }
    const int fd = openLockFile(useLockPath(path));
    if (fd < 0) {
        const int e = errno;
        throw DbError(err::CannotOpen,
                      QStringLiteral("Nie można zablokować bazy danych „%1” na czas operacji. Sprawdź, "
                                     "czy w folderze bazy danych można zapisywać pliki.")
                          .arg(shown(path)),
                      QString::fromLocal8Bit(std::strerror(e)));
    }
    if (!lock(fd, F_WRLCK)) {
        ::close(fd);
        throw DbError(err::Exclusive,
                      QStringLiteral("Baza danych „%1” jest otwarta w innym oknie, programie lub przez "
                                     "innego użytkownika. Zamknij ją tam i spróbuj ponownie.")
                          .arg(shown(path)));
    }
    held().insert(m_key, {fd, 1});
}

ExclusiveUse::~ExclusiveUse()
{
    auto it = held().find(m_key);
    if (it == held().end())
        return;
    if (--it->count > 0)
        return;
    ::close(it->fd);
    held().erase(it);
}

bool holdsExclusiveUse(const QString &path) { return held().contains(key(path)); }

} // namespace platform::db
