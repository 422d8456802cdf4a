#include "platform/db/uselock.h"

#include "platform/db/maintenance.h"

#include "platform/db/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::db {

namespace {

// The byte of the use lock: just past the engine's own locks (its pending
// byte at 1 GB, the reserved byte and 510 shared bytes after it). It lies in
// the page the engine keeps free of data for those locks when pages are
// 1 KB or more; with 512-byte pages it is the first byte of the next page,
// which holds data (uselock.h).
constexpr off_t kUseByte = off_t(0x40000000) + 512;

bool lock(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kUseByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether a descriptor other than `fd` holds the use lock (Unknown: the
// file system does not tell).
enum LockHolder { Nobody, Another, Unknown };
LockHolder lockedBy(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kUseByte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return Unknown;
    return fl.l_type == F_UNLCK ? Nobody : Another;
}

// Another holder of the lock (as opposed to a file system without locks).
bool heldElsewhere(int e) { return e == EAGAIN || e == EACCES; }

using Identity = std::pair<dev_t, ino_t>;

Identity identity(const struct stat &st) { return {st.st_dev, st.st_ino}; }

bool identityOf(const QString &path, Identity &id, struct stat *out = nullptr)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id = identity(st);
    if (out)
        *out = st;
    return true;
}

bool identityOf(int fd, Identity &id)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    id = identity(st);
    return true;
}

// True when `fd` is still the file at `path`: one replaced by maintenance
// between the open and the lock is no longer the database.
bool stillThere(int fd, const QString &path)
{
    Identity a, b;
    return identityOf(fd, a) && identityOf(path, b) && a == b;
}

// The files this process's connections hold shared, with how many hold each
// (a child process starts without: what it inherited is its parent's).
// Never destroyed: a connection of a static object closes after the
// program's other statics are gone.
std::map<Identity, int> &sharedHere()
{
    static auto *m = new std::map<Identity, int>;
    static pid_t owner = ::getpid();
    if (owner != ::getpid()) {
        m->clear();
        owner = ::getpid();
    }
    return *m;
}

struct Held {
    int id = 0;
    int count = 0;
    std::vector<int> fds;   // the held file, and each file put in its place
    std::vector<QString> names;   // the names it was taken under, as given and resolved
};

// A name as the system resolves it (links followed), or the name itself
// when nothing stands there.
QString resolvedName(const QString &path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

FileIdentity publicIdentity(const Identity &id) { return {quint64(id.first), quint64(id.second)}; }

// Exclusive locks held by this process (never destroyed, like sharedHere).
std::vector<Held> &held()
{
    static auto *h = new std::vector<Held>;
    return *h;
}

Held *heldFile(const Identity &id)
{
    for (Held &h : held())
        for (const int fd : h.fds) {
            Identity f;
            if (identityOf(fd, f) && f == id)
                return &h;
        }
    return nullptr;
}

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

DbError underMaintenance(const QString &path)
{
    return DbError(err::Exclusive,
                   QStringLiteral("Nie można teraz otworzyć bazy danych „%1”: trwa jej kopiowanie, "
                                  "defragmentacja lub odtwarzanie. Spróbuj ponownie za chwilę.")
                       .arg(shown(path)));
}

DbError inUse(const QString &path)
{
    return DbError(err::Exclusive,
                   QStringLiteral("Baza danych „%1” jest otwarta w innym oknie, programie lub przez "
                                  "innego użytkownika. Zamknij ją tam i spróbuj ponownie.")
                       .arg(shown(path)));
}

DbError cannotLock(const QString &path, int e)
{
    return DbError(err::CannotOpen,
                   QStringLiteral("Nie można zablokować bazy danych „%1” na czas operacji. Sprawdź, "
                                  "czy masz prawo zapisu do pliku bazy danych.")
                       .arg(shown(path)),
                   QString::fromLocal8Bit(std::strerror(e)));
}

DbError missing(const QString &path, int e)
{
    return DbError(e == ENOENT ? err::FileNotFound : err::CannotOpen,
                   e == ENOENT ? QStringLiteral("Nie można odnaleźć pliku bazy danych „%1”.").arg(shown(path))
                               : QStringLiteral("Nie można otworzyć pliku bazy danych „%1”. Sprawdź "
                                                "uprawnienia do pliku i folderu.")
                                     .arg(shown(path)),
                   QString::fromLocal8Bit(std::strerror(e)));
}

} // namespace

DbError replacedSinceOpen(const QString &path)
{
    return DbError(err::General,
                   QStringLiteral("Plik „%1” nie jest już plikiem bazy danych, który był otwarty: w czasie pracy "
                                  "programu ktoś przeniósł bazę albo umieścił pod jej nazwą inny plik. Operację "
                                  "przerwano i żaden plik nie został zmieniony. Sprawdź, który plik jest bazą "
                                  "firmy, i otwórz go ponownie.")
                       .arg(shown(path)));
}

DbError nameLeadsElsewhere(const QString &path, bool finished)
{
    return DbError(err::General,
                   (finished ? QStringLiteral("Operacja na bazie danych została wykonana, ale nazwa „%1” prowadzi "
                                              "teraz do innego pliku niż baza, na której ją wykonano: ktoś przeniósł "
                                              "bazę albo umieścił pod jej nazwą inny plik. ")
                             : QStringLiteral("Nazwa „%1” prowadzi teraz do innego pliku niż baza danych, która była "
                                              "otwarta: ktoś przeniósł bazę albo umieścił pod jej nazwą inny plik. "))
                           .arg(shown(path))
                       + QStringLiteral("Program nie otworzył tego pliku. Sprawdź, który plik jest bazą firmy, i "
                                        "otwórz go ponownie."));
}

FileIdentity identityOfDescriptor(int fd)
{
    Identity id;
    return fd >= 0 && identityOf(fd, id) ? publicIdentity(id) : FileIdentity{};
}

FileIdentity identityOfName(const QString &path)
{
    Identity id;
    return identityOf(path, id) ? publicIdentity(id) : FileIdentity{};
}

bool isFileMeant(const QString &path, const FileIdentity &file, const FileIdentity &expected)
{
    if (expected.valid() && file != expected)
        return false;
    if (!exclusiveUseTakenUnder(path))
        return true;
    return file.valid() && heldFile({dev_t(file.device), ino_t(file.inode)}) != nullptr;
}

void requireFileMeant(const QString &path, const FileIdentity &file, const FileIdentity &expected)
{
    if (!isFileMeant(path, file, expected))
        throw replacedSinceOpen(path);
}

SharedUse::~SharedUse() { release(); }

void SharedUse::acquire(const QString &path, int fd)
{
    release();
    // This process's own maintenance opens its connections inside its lock.
    if (holdsExclusiveUse(path))
        return;
    const bool own = fd < 0;
    if (own) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            throw missing(path, errno);
    }
    const auto giveUp = [&] {
        if (own)
            ::close(fd);
    };
    if (!lock(fd, F_RDLCK)) {
        const int e = errno;
        giveUp();
        if (heldElsewhere(e))
            throw underMaintenance(path);
        // A file system without locks: nothing there can be held either.
        return;
    }
    Identity id;
    if (!stillThere(fd, path) || !identityOf(fd, id)) {
        lock(fd, F_UNLCK);
        giveUp();
        throw underMaintenance(path);
    }
    ++sharedHere()[id];
    m_fd = fd;
    m_ownFd = own;
}

void SharedUse::release()
{
    if (m_fd < 0)
        return;
    Identity id;
    if (identityOf(m_fd, id)) {
        auto it = sharedHere().find(id);
        if (it != sharedHere().end() && --it->second <= 0)
            sharedHere().erase(it);
    }
    // Given up outright: a copy of the descriptor that a child process
    // inherited would keep it otherwise, and the engine may keep its
    // descriptor open for a while after the connection is closed.
    lock(m_fd, F_UNLCK);
    if (m_ownFd)
        ::close(m_fd);
    m_fd = -1;
    m_ownFd = false;
}

bool SharedUse::alone() const
{
    Identity id;
    if (m_fd < 0 || !identityOf(m_fd, id))
        return false;
    const auto it = sharedHere().find(id);
    if (it == sharedHere().end() || it->second != 1)
        return false;
    // A lock of another descriptor (another connection, process or user)
    // would stand in the way of an exclusive one.
    return lockedBy(m_fd) == Nobody;
}

ExclusiveUse::ExclusiveUse(const QString &path, const FileIdentity &expected) : ExclusiveUse(path)
{
    // Checked under the lock: the file locked is the one under the name
    // (the constructor saw to that), so it is the one that was open. The
    // lock goes with the throw: the destructor runs for a delegating
    // constructor that fails.
    requireFileMeant(path, file(), expected);
}

FileIdentity ExclusiveUse::file() const
{
    for (const Held &h : held())
        if (h.id == m_id && !h.fds.empty()) {
            Identity id;
            return identityOf(h.fds.back(), id) ? publicIdentity(id) : FileIdentity{};
        }
    return {};
}

ExclusiveUse::ExclusiveUse(const QString &path) : m_path(path)
{
    Identity id;
    if (!identityOf(path, id))
        throw missing(path, errno);
    if (Held *h = heldFile(id)) {
        ++h->count;
        m_id = h->id;
        for (const QString &name : {QFileInfo(path).absoluteFilePath(), resolvedName(path)})
            if (std::find(h->names.begin(), h->names.end(), name) == h->names.end())
                h->names.push_back(name);
        return;
    }
    // A name a file is held under that leads to another file now: that file
    // was put there since, and is never locked as if it were the one held.
    if (exclusiveUseTakenUnder(path))
        throw replacedSinceOpen(path);
    // A connection of this process has it open: refused before a descriptor
    // of the file is opened (its close would drop that connection's locks).
    if (sharedHere().count(id))
        throw inUse(path);
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            const int e = errno;
            if (e == ENOENT)
                throw missing(path, e);
            throw cannotLock(path, e);
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throw DbError(err::NotDatabase,
                          QStringLiteral("„%1” nie jest zwykłym plikiem, więc nie może być bazą danych.")
                              .arg(shown(path)));
        }
        if (!lock(fd, F_WRLCK)) {
            const int e = errno;
            ::close(fd);
            if (heldElsewhere(e))
                throw inUse(path);
            throw cannotLock(path, e);
        }
        if (stillThere(fd, path)) {
            static int lastId = 0;
            m_id = ++lastId;
            held().push_back({m_id, 1, {fd}, {QFileInfo(path).absoluteFilePath(), resolvedName(path)}});
            return;
        }
        // Replaced between the open and the lock: the file now there.
        lock(fd, F_UNLCK);
        ::close(fd);
    }
    throw inUse(path);
}

ExclusiveUse::~ExclusiveUse()
{
    auto &all = held();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->id != m_id)
            continue;
        if (--it->count > 0)
            return;
        for (const int fd : it->fds) {
            lock(fd, F_UNLCK);
            ::close(fd);
        }
        all.erase(it);
        return;
    }
}

bool usedByProgram(const QString &path)
{
    Identity id;
    if (!identityOf(path, id))
        return false;
    // Known here without a descriptor of the file: closing one would drop
    // the engine's own locks of it.
    if (sharedHere().count(id) || heldFile(id))
        return true;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    Identity opened;
    const bool used = identityOf(fd, opened) && opened == id && lockedBy(fd) == Another;
    ::close(fd);
    return used;
}

bool holdsExclusiveUse(const QString &path)
{
    Identity id;
    return identityOf(path, id) && heldFile(id);
}

bool exclusiveUseTakenUnder(const QString &path)
{
    // The name as given too: a link put under it meanwhile resolves
    // elsewhere.
    for (const QString &name : {QFileInfo(path).absoluteFilePath(), resolvedName(path)})
        for (const Held &h : held())
            if (std::find(h.names.begin(), h.names.end(), name) != h.names.end())
                return true;
    return false;
}

void holdReplacement(const QString &path, int fd)
{
    Identity id;
    if (!identityOf(path, id))
        return;
    Held *h = heldFile(id);
    if (!h)
        return;
    int copy = -1;
    if (!lock(fd, F_WRLCK) || (copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) {
        const int e = errno;
        lock(fd, F_UNLCK);
        throw cannotLock(path, e);
    }
    h->fds.push_back(copy);
}

void dropReplacement(int fd)
{
    Identity id;
    if (!identityOf(fd, id))
        return;
    for (Held &h : held())
        for (auto it = h.fds.begin(); it != h.fds.end(); ++it) {
            Identity f;
            if (it != h.fds.begin() && identityOf(*it, f) && f == id) {
                lock(*it, F_UNLCK);
                ::close(*it);
                h.fds.erase(it);
                return;
            }
        }
}

} // namespace platform::db
