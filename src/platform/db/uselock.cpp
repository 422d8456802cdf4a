#include "platform/db/uselock.h"

#include "platform/db/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform::db {

namespace {

struct Held {
    int fd = -1;
    int count = 0;
    QString lockPath;
};

// Exclusive locks held by this process, by companion file.
QHash<QString, Held> &held()
{
    static QHash<QString, Held> h;
    return h;
}

// The companion file under its folder's real path (the file itself may not
// exist yet).
QString key(const QString &path)
{
    const QFileInfo fi(path);
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? fi.absolutePath() : dir) + QStringLiteral("/.") + fi.fileName()
        + QStringLiteral(".uzycie");
}

// Creates the missing companion file with the database file's own
// permission bits (never its set-id or sticky bits), whatever the umask, and
// its group (its owner too, made by root), as the engine does for the
// database's journal: whoever may use the database may use its lock, also
// when the companion file of a user whose program was killed stays behind.
// Returns a
// read-write descriptor, or -1 with errno (EEXIST: another user made it
// meanwhile).
int createLockFile(const QString &lockPath, const QString &dbPath)
{
    struct stat db {};
    const bool known = ::stat(QFile::encodeName(dbPath).constData(), &db) == 0;
    const mode_t mode = known ? (db.st_mode & 0777) : 0666;
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 || !known)
        return fd;
    // Only root may give the file away; an ordinary user may still give it
    // a group he belongs to.
    const bool owned = ::fchown(fd, db.st_uid, db.st_gid) == 0 || ::fchown(fd, uid_t(-1), db.st_gid) == 0;
    Q_UNUSED(owned)
    const bool modeSet = ::fchmod(fd, mode) == 0;
    Q_UNUSED(modeSet)
    return fd;
}

enum class Result { Locked, Busy, Barred, NoFile };

// Opens the companion file, creating it when missing: read-only for the
// shared lock (reading it is all a user of the database needs), read-write
// for the exclusive one. -1 with `failure` set: Barred when the file exists
// but may not be opened (another user's lock), NoFile when it is missing and
// cannot be created (a folder without write access).
int openLockFile(const QString &lockPath, const QString &dbPath, bool write, Result &failure)
{
    const QByteArray name = QFile::encodeName(lockPath);
    for (int attempt = 0; attempt < 20; ++attempt) {
        int fd = ::open(name.constData(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (fd >= 0)
            return fd;
        if (errno != ENOENT) {
            failure = Result::Barred;
            return -1;
        }
        fd = createLockFile(lockPath, dbPath);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            failure = Result::NoFile;
            return -1;
        }
    }
    failure = Result::Busy;
    return -1;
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

// True when `fd` is still the file at `lockPath`: the last user removes the
// file, and a lock taken on a file removed meanwhile protects nothing.
bool stillThere(int fd, const QString &lockPath)
{
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(lockPath).constData(), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the companion file and locks it; retries when the file was removed
// between the open and the lock.
Result openLockedOnce(const QString &lockPath, const QString &dbPath, short type, int &fd)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        Result failure = Result::NoFile;
        fd = openLockFile(lockPath, dbPath, type == F_WRLCK, failure);
        if (fd < 0)
            return failure;
        if (!lock(fd, type)) {
            ::close(fd);
            fd = -1;
            return Result::Busy;
        }
        if (stillThere(fd, lockPath))
            return Result::Locked;
        ::close(fd);
        fd = -1;
    }
    return Result::Busy;
}

// The last user leaving takes the lock alone for a moment, to remove the
// file (closeLock): a lock refused meanwhile (or a file that another user
// made and this one may not open, until it goes) is tried again for up to
// half a second before it counts as held, so that opening a database as
// another connection closes never reads as maintenance under way.
Result openLocked(const QString &lockPath, const QString &dbPath, short type, int &fd)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    Result r = openLockedOnce(lockPath, dbPath, type, fd);
    while ((r == Result::Busy || r == Result::Barred) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        r = openLockedOnce(lockPath, dbPath, type, fd);
    }
    return r;
}

// Gives up a lock: the last user (the one that can lock the file
// exclusively) removes the file, so nothing stays beside an unused database.
// A shared lock's read-only descriptor cannot take that lock: a read-write
// one (where this user may write the file) tries once the first is closed.
void closeLock(int fd, const QString &lockPath, bool writable)
{
    if (fd < 0)
        return;
    if (!writable) {
        const int rw = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
        // Given up outright: a copy of the descriptor that a child process
        // inherited would keep it otherwise.
        lock(fd, F_UNLCK);
        ::close(fd);
        if (rw < 0)
            return;
        fd = rw;
    }
    if (lock(fd, F_WRLCK) && stillThere(fd, lockPath))
        ::unlink(QFile::encodeName(lockPath).constData());
    ::close(fd);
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
    int fd = -1;
    const Result r = openLocked(useLockPath(path), path, F_RDLCK, fd);
    if (r == Result::NoFile)
        return;   // a folder without write access: nothing can replace the file
    if (r == Result::Barred) {
        throw DbError(err::Exclusive,
                      QStringLiteral("Nie można teraz otworzyć bazy danych „%1”: używa jej inny użytkownik, "
                                     "a plik blokady „%2” jest dla Ciebie niedostępny. Spróbuj ponownie, gdy ten "
                                     "użytkownik zamknie bazę.")
                          .arg(shown(path), shown(useLockPath(path))));
    }
    if (r == Result::Busy) {
        throw DbError(err::Exclusive,
                      QStringLiteral("Nie można teraz otworzyć bazy danych „%1”: trwa jej kopiowanie, "
                                     "defragmentacja lub odtwarzanie. Spróbuj ponownie za chwilę.")
                          .arg(shown(path)));
    }
    m_fd = fd;
    m_lockPath = useLockPath(path);
}

void SharedUse::release()
{
    closeLock(m_fd, m_lockPath, false);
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
    int fd = -1;
    const Result r = openLocked(useLockPath(path), path, F_WRLCK, fd);
    if (r == Result::NoFile) {
        const int e = errno;
        throw DbError(err::CannotOpen,
                      QStringLiteral("Nie można zablokować bazy danych „%1” na czas operacji. Sprawdź, "
                                     "czy w folderze bazy danych można zapisywać pliki.")
                          .arg(shown(path)),
                      QString::fromLocal8Bit(std::strerror(e)));
    }
    if (r == Result::Busy || r == Result::Barred) {
        throw DbError(err::Exclusive,
                      QStringLiteral("Baza danych „%1” jest otwarta w innym oknie, programie lub przez "
                                     "innego użytkownika. Zamknij ją tam i spróbuj ponownie.")
                          .arg(shown(path)));
    }
    held().insert(m_key, {fd, 1, useLockPath(path)});
}

ExclusiveUse::~ExclusiveUse()
{
    auto it = held().find(m_key);
    if (it == held().end())
        return;
    if (--it->count > 0)
        return;
    closeLock(it->fd, it->lockPath, true);
    held().erase(it);
}

bool holdsExclusiveUse(const QString &path) { return held().contains(key(path)); }

} // namespace platform::db
