#include "platform/db/maintenance.h"

#include "platform/db/database.h"
#include "platform/db/mappedread.h"
#include "platform/db/uselock.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::db {

namespace {

// Connections used here keep SQLite's own LIKE: they run only the engine's
// copying SQL (sqlcipher_export), which is written for '%' and '_'. The PLCI
// collation (and Val, DateValue) is registered as on every connection, since
// the tables and indexes are declared with it.
OpenOptions maintenanceOptions(const QString &password, bool readOnly, bool exclusive)
{
    OpenOptions o;
    o.password = password;
    o.readOnly = readOnly;
    o.exclusive = exclusive;
    o.wildcardLike = false;
    // Maintenance needs the file to itself; when another user has it, say
    // so soon rather than wait.
    o.busyTimeoutMs = std::min(1000, defaultBusyTimeoutMs());
    // Copies and checks are no users of the file; the file being replaced
    // is guarded by the caller's ExclusiveUse.
    o.useLock = false;
    return o;
}

QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(u'"', QLatin1StringView("\"\""));
    return u'"' + q + u'"';
}

bool hasPlainHeader(const QString &path)
{
    EngineFile f;
    char head[16];
    return f.open(QFile::encodeName(path).constData()) == 0 && f.read(head, 16, 0) == 16
           && std::memcmp(head, "SQLite format 3\0", 16) == 0;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void removeCopy(const QString &copyPath)
{
    const QFileInfo fi(copyPath);
    if (fi.exists() && fi.isFile())
        QFile::remove(copyPath);
    QFile::remove(copyPath + QLatin1StringView("-journal"));
}

// Makes the rename of a file durable: the folder's entry is written too.
void syncFolder(const QString &path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Creates the empty working copy with the original's owner, group and
// permission bits (not its set-id or sticky bits): it takes the original's
// place, and a file shared by a group (0660) must stay shared, a private one
// (0600) private. It starts as 0600 so that nobody else can read it before
// its bits are set.
int createCopyLike(const QString &originalPath, const QString &copyPath)
{
    const QByteArray name = QFile::encodeName(copyPath);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int e = errno;
        throw DbError(e == ENOSPC ? err::DiskFull : err::CannotOpen,
                      QStringLiteral("Nie można utworzyć kopii roboczej „%1”. Sprawdź, czy w "
                                     "folderze bazy danych można zapisywać pliki.")
                          .arg(shown(copyPath)),
                      QString::fromLocal8Bit(std::strerror(e)));
    }
    struct stat original {};
    if (::stat(QFile::encodeName(originalPath).constData(), &original) == 0) {
        // Only root may give the file away; an ordinary user may still give
        // it a group he belongs to. Where neither is allowed (or the file
        // system has no owners) the copy stays the user's own.
        const bool owned = ::fchown(fd, original.st_uid, original.st_gid) == 0
                           || ::fchown(fd, uid_t(-1), original.st_gid) == 0;
        Q_UNUSED(owned)
        // The permission bits only: never the set-id or sticky bits. A file
        // system without Unix permissions refuses or ignores this; the copy
        // then gets the same fixed permissions as the original has.
        const bool modeSet = ::fchmod(fd, original.st_mode & 0777) == 0;
        Q_UNUSED(modeSet)
    }
    return fd;
}

bool noRoom(int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT; }

DbError fileError(int e, const QString &message)
{
    return DbError(noRoom(e) ? err::DiskFull : err::General, message,
                   QString::fromLocal8Bit(std::strerror(e)));
}

void swapIn(int copyFd, const QString &copyPath, const QString &path);

// The name a copy takes in place of `path`: the file a symbolic link names,
// never the link itself (a file put in the link's place would leave the
// database it named as it was, under its own name).
QString realName(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isSymLink())
        return fi.absoluteFilePath();
    const QString target = fi.canonicalFilePath();
    if (target.isEmpty())
        throw DbError(err::FileNotFound,
                      QStringLiteral("Plik „%1” jest dowiązaniem symbolicznym do pliku, którego nie ma.")
                          .arg(shown(path)));
    return target;
}

// Asks the kernel to start writing the file's changed pages to the disk
// without waiting for them: the copy's check, which reads them from memory,
// runs meanwhile. Only a head start: fdatasync() still decides.
void startWriteback(int fd)
{
    const int started = ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    Q_UNUSED(started)
}

void startWriteback(const QString &path)
{
    EngineFile f;
    if (f.open(QFile::encodeName(path).constData()) == 0 && f.descriptor() >= 0)
        startWriteback(f.descriptor());
}

// The lock of a copy being written: its first byte, which the engine
// never locks (its own locks lie at 1 GB), so that the copy can be opened
// for its check while the lock is held.
bool lockFile(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A copy being written: a new file in the folder of its final name, under
// a hidden name of its own (".<final name>.<random>.tmp"), so that nothing
// half written ever stands under a name a user or a restore would take for
// a copy, and no file of the user's is ever removed to make room for it.
// It has the owner, group and permission bits of `likePath` (the file it
// replaces, as a rule). It is locked while it is written; a run that finds
// an unlocked one of the same final name removes it (its writer was
// killed). It gets its final name only through commit(), once written whole
// and verified; otherwise it goes, with a journal the engine left beside
// it, when the object does. A final name that is a symbolic link stands for
// the file the link names: the copy is written beside that file and takes
// its name, and the link stays a link. Every file that maintenance writes
// and renames is written this way.
class TempCopy {
public:
    TempCopy(const QString &finalPath, const QString &likePath)
        : m_final(realName(finalPath))
    {
        const QFileInfo fi(m_final);
        const QDir dir = fi.absoluteDir();
        const QString prefix = u'.' + fi.fileName() + u'.';
        for (const QString &name :
             dir.entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System)) {
            const QByteArray leftover = QFile::encodeName(dir.filePath(name));
            const int fd = ::open(leftover.constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (lockFile(fd))
                removeCopy(dir.filePath(name));
            ::close(fd);
        }
        do {
            m_path = dir.filePath(prefix + QString::number(QRandomGenerator::system()->generate(), 36)
                                  + QStringLiteral(".tmp"));
        } while (QFileInfo::exists(m_path));
        m_fd = createCopyLike(likePath, m_path);
        if (!lockFile(m_fd)) {
            const int e = errno;
            ::close(m_fd);
            m_fd = -1;
            ::unlink(QFile::encodeName(m_path).constData());
            throw fileError(e, QStringLiteral("Nie można zablokować kopii roboczej „%1”.").arg(shown(m_path)));
        }
    }
    ~TempCopy()
    {
        if (!m_committed)
            removeCopy(m_path);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TempCopy(const TempCopy &) = delete;
    TempCopy &operator=(const TempCopy &) = delete;

    const QString &path() const { return m_path; }
    qint64 pages() const { return m_pages; }
    void setPages(qint64 pages) { m_pages = pages; }

    void write(const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw fileError(n < 0 ? errno : ENOSPC,
                                QStringLiteral("Nie można zapisać kopii bazy danych „%1”.").arg(shown(m_final)));
            m_written += n;
            data += n;
            size -= n;
        }
    }
    // Copies the first `size` bytes of the file open as `fd` by the
    // kernel's own copy, from where the copy stands; returns how far it got
    // (less when the file systems do not allow it: the rest is written
    // through write()).
    qint64 copyFrom(int fd, qint64 size)
    {
        loff_t from = m_written;
        while (from < size) {
            const ssize_t n = ::copy_file_range(fd, &from, m_fd, nullptr, size_t(size - from), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)))
                break;
            if (n < 0)
                throw fileError(errno,
                                QStringLiteral("Nie można zapisać kopii bazy danych „%1”.").arg(shown(m_final)));
            m_written += n;
        }
        return m_written;
    }
    // The disk starts taking what was written while the copy is read back
    // for its check (finishWriting then waits for less).
    void startWriting() { startWriteback(m_fd); }
    // Everything written is on the disk.
    void finishWriting()
    {
        if (::fdatasync(m_fd) != 0)
            throw fileError(errno, QStringLiteral("Nie można zapisać kopii bazy danych „%1”.").arg(shown(m_final)));
    }
    // The copy takes its final name: replacing a file of that name, or
    // never (err::InvalidArgument when one exists).
    void commit(bool replace)
    {
        if (replace) {
            swapIn(m_fd, m_path, m_final);
        } else if (!renameNoReplace(m_path, m_final)) {
            throw DbError(err::InvalidArgument,
                          QStringLiteral("Plik „%1” już istnieje.").arg(shown(m_final)));
        }
        m_committed = true;
    }

private:
    QString m_final;
    QString m_path;
    int m_fd = -1;
    qint64 m_written = 0;
    qint64 m_pages = 0;
    bool m_committed = false;
};

// Writes what the file holds to the disk.
void flushFile(const QString &path)
{
    EngineFile f;
    int e = f.open(QFile::encodeName(path).constData());
    if (e == 0)
        e = f.sync();
    if (e != 0)
        throw fileError(e, QStringLiteral("Nie można zapisać kopii bazy danych „%1”.").arg(shown(path)));
}

struct SchemaObject {
    QString type;
    QString name;
    QString table;
    QString sql;
    qint64 rootPage = 0;
};

std::vector<SchemaObject> schemaObjects(Database &db)
{
    std::vector<SchemaObject> objects;
    Cursor c = db.cursor(QStringLiteral(
        "SELECT type, name, tbl_name, sql, rootpage FROM sqlite_master ORDER BY type, name"));
    while (c.next())
        objects.push_back({c.value(0).toString(), c.value(1).toString(), c.value(2).toString(),
                           c.value(3).toString(), c.value(4).toLongLong()});
    return objects;
}

// The integrity check; `quick` leaves out the comparison of every index
// with its table, and still reads every page in use.
QStringList integrityLines(Database &db, bool quick = false)
{
    QStringList lines;
    Statement stmt = db.prepare(quick ? QStringLiteral("PRAGMA quick_check")
                                      : QStringLiteral("PRAGMA integrity_check"));
    // One row per problem, though one row may hold several lines.
    while (stmt.step())
        for (const QString &line : stmt.value(0).toString().split(u'\n', Qt::SkipEmptyParts))
            // "*** in database main ***" only heads the problems that follow.
            if (!(line.startsWith(QLatin1StringView("*** in database "))
                  && line.endsWith(QLatin1StringView(" ***"))))
                lines << line;
    if (lines == QStringList{QStringLiteral("ok")})
        lines.clear();
    return lines;
}

DbError verificationFailed(const QString &what)
{
    return DbError(err::General,
                   QStringLiteral("Kopia bazy danych nie przeszła sprawdzenia (%1).").arg(what));
}

// Writes `source` (open, exclusive) into a new file `copyPath` encrypted with
// `newPassword` (plain when empty), checks the copy and returns once it is
// on the disk. The checks: integrity, the same objects, the same number of
// rows in every table, the same AUTOINCREMENT counters and the same
// user_version. An encrypted copy gets `pageSize` (0: the source's page
// size; a plain source's encrypted copy gets the size of new files).
void writeVerifiedCopy(Database &source, const QString &copyPath, const QString &newPassword,
                       int pageSize = 0)
{
    if (!isCipherPageSize(pageSize))
        pageSize = source.cipherPageSize() ? source.cipherPageSize() : kNewCipherPageSize;
    // `copyPath` is the empty file of a TempCopy: ATTACH takes the main
    // file's open flags, which do not allow creating a file, and an empty
    // file is a new database to SQLite.
    source.execute(QStringLiteral("ATTACH DATABASE ? AS kopia KEY ?"),
                   {copyPath, newPassword.isEmpty() ? QStringLiteral("") : newPassword});
    try {
        // The copy is empty yet: its page size is set before its first page
        // is written (SQLCipher takes the library's default otherwise).
        if (!newPassword.isEmpty())
            source.execute(QStringLiteral("PRAGMA kopia.cipher_page_size = %1").arg(pageSize));
        // The main file is held exclusively; the copy keeps normal locking
        // so that its journal goes away with each transaction.
        source.execute(QStringLiteral("PRAGMA kopia.locking_mode = NORMAL"));
        // A copy that fails is thrown away, never rolled back: no journal,
        // and one flush of the whole file at the end instead of one per
        // table.
        source.execute(QStringLiteral("PRAGMA kopia.journal_mode = OFF"));
        source.execute(QStringLiteral("PRAGMA kopia.synchronous = OFF"));
        source.execute(QStringLiteral("BEGIN"));
        source.scalar(QStringLiteral("SELECT sqlcipher_export('kopia')"));
        // sqlcipher_export leaves out the header fields the program sets.
        const qlonglong userVersion = source.scalar(QStringLiteral("PRAGMA main.user_version")).toLongLong();
        const qlonglong appId = source.scalar(QStringLiteral("PRAGMA main.application_id")).toLongLong();
        source.execute(QStringLiteral("PRAGMA kopia.user_version = %1").arg(userVersion));
        source.execute(QStringLiteral("PRAGMA kopia.application_id = %1").arg(appId));
        source.execute(QStringLiteral("COMMIT"));
        source.execute(QStringLiteral("DETACH DATABASE kopia"));
        startWriteback(copyPath);
    } catch (...) {
        try {
            if (!sqlite3_get_autocommit(source.handle()))
                source.execute(QStringLiteral("ROLLBACK"));
            source.execute(QStringLiteral("DETACH DATABASE kopia"));
        } catch (const DbError &) {
        }
        throw;
    }

    Database copy;
    OpenOptions copyOptions = maintenanceOptions(newPassword, true, false);
    copyOptions.cipherPageSize = pageSize;
    // The copy is this run's own until it takes its final name: read from
    // memory.
    copyOptions.mappedReads = true;
    copy.open(copyPath, copyOptions);
    // One pass over the pages: the library's small cache serves it.
    copy.execute(QStringLiteral("PRAGMA cache_size = -2000"));
    if (!newPassword.isEmpty() && copy.cipherPageSize() != pageSize)
        throw verificationFailed(QStringLiteral("rozmiar strony"));
    // Every page in use read back into a sound structure; the engine built
    // each index from its table just now, and the row counts below compare
    // the tables with the original's.
    QStringList problems;
    try {
        problems = integrityLines(copy, true);
    } catch (const DbError &e) {
        throw verificationFailed(e.detail().isEmpty() ? e.message() : e.detail());
    }
    if (!problems.isEmpty())
        throw verificationFailed(problems.first());

    const auto before = schemaObjects(source);
    const auto after = schemaObjects(copy);
    if (before.size() != after.size())
        throw verificationFailed(QStringLiteral("różna liczba obiektów"));
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].type != after[i].type || before[i].name != after[i].name)
            throw verificationFailed(QStringLiteral("brak obiektu %1").arg(before[i].name));
        if (before[i].type != QLatin1StringView("table") || before[i].rootPage == 0)
            continue;
        const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(before[i].name));
        if (source.scalar(count).toLongLong() != copy.scalar(count).toLongLong())
            throw verificationFailed(QStringLiteral("różna liczba wierszy w tabeli %1").arg(before[i].name));
    }
    if (source.tableExists(QStringLiteral("sqlite_sequence"))) {
        const QString seq = QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name");
        if (source.snapshot(seq).rows() != copy.snapshot(seq).rows())
            throw verificationFailed(QStringLiteral("liczniki AUTOINCREMENT"));
    }
    const QString version = QStringLiteral("PRAGMA user_version");
    if (source.scalar(version) != copy.scalar(version))
        throw verificationFailed(QStringLiteral("wersja struktury"));
    copy.close();
    flushFile(copyPath);
}

// The descriptor under the engine's handle of a file of its unix file
// layer; -1 unless it is a descriptor of the file at `path` (the same device
// and inode). It is only read from, never closed.
int engineDescriptor(sqlite3_file *file, const QString &path)
{
    return unixDescriptor(file, QFile::encodeName(path).constData());
}

// Copies the file of `source`, inside its read transaction, page for page
// as it lies on the disk (an encrypted file stays encrypted: nothing is
// decrypted or encrypted again). Read through the engine's own file handle:
// a second descriptor of the file, closed, would drop the engine's locks.
void copyPages(Database &source, TempCopy &temp)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(source.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        throw DbError(err::General, QStringLiteral("Nie można odczytać pliku bazy danych „%1”.")
                                        .arg(shown(source.path())));
    const qint64 pages = source.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size <= 0)
        throw DbError(err::General, QStringLiteral("Nie można odczytać pliku bazy danych „%1”.")
                                        .arg(shown(source.path())));
    qint64 at = 0;
    // The kernel copies between the two files without a pass through this
    // process where it can.
    if (const int fd = engineDescriptor(file, source.path()); fd >= 0)
        at = temp.copyFrom(fd, size);
    constexpr qint64 chunk = 1 << 20;
    std::vector<char> buffer(chunk);
    while (at < size) {
        const int n = int(std::min<qint64>(chunk, size - at));
        const int rc = file->pMethods->xRead(file, buffer.data(), n, at);
        if (rc != SQLITE_OK)
            throw DbError(err::General, QStringLiteral("Błąd odczytu pliku bazy danych „%1”.")
                                            .arg(shown(source.path())),
                          QString::fromUtf8(sqlite3_errstr(rc)), rc);
        temp.write(buffer.data(), n);
        at += n;
    }
    temp.setPages(pages);
}

// The page copy opens with the password and the page size of its source,
// holds as many pages, and each page in use reads back (an encrypted page
// only with its authentication code intact) into a sound structure.
void verifyPageCopy(const QString &copyPath, const QString &password, int pageSize, qint64 pages)
{
    Database copy;
    OpenOptions options = maintenanceOptions(password, true, false);
    options.cipherPageSize = pageSize;
    options.mappedReads = true;
    copy.open(copyPath, options);
    // One pass over the pages: the library's small cache serves it (a large
    // one costs the fresh memory of every page read once).
    copy.execute(QStringLiteral("PRAGMA cache_size = -2000"));
    if (copy.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() != pages)
        throw verificationFailed(QStringLiteral("liczba stron"));
    QStringList problems;
    try {
        problems = integrityLines(copy, true);
    } catch (const DbError &e) {
        throw verificationFailed(e.detail().isEmpty() ? e.message() : e.detail());
    }
    if (!problems.isEmpty())
        throw verificationFailed(problems.first());
    copy.close();
}

// The copy takes the original's place in one step; the original stays
// whole until then. The exclusive use of the original, held by this
// process, passes to the copy first.
void swapIn(int copyFd, const QString &copyPath, const QString &path)
{
    holdReplacement(path, copyFd);
    const QByteArray from = QFile::encodeName(copyPath);
    const QByteArray to = QFile::encodeName(path);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int e = errno;
        throw DbError(e == ENOSPC ? err::DiskFull : err::General,
                      QStringLiteral("Nie można zastąpić pliku bazy danych jego nową kopią."),
                      QString::fromLocal8Bit(std::strerror(e)));
    }
    syncFolder(path);
}

// Compaction and a change of password: copy, verify, swap. Any failure
// removes the copy and leaves the original untouched.
void rewrite(const QString &path, const QString &oldPassword, const QString &newPassword,
             const QString &failurePrefix, int pageSize = 0)
{
    // Exclusive: nobody may change the file while it is copied, and nobody
    // may hold it open when the copy takes its place.
    const ExclusiveUse use(path);
    Database source;
    source.open(path, maintenanceOptions(oldPassword, false, true));
    // The copy reads every page once: the library's small cache serves it.
    source.execute(QStringLiteral("PRAGMA cache_size = -2000"));
    try {
        TempCopy temp(path, path);
        writeVerifiedCopy(source, temp.path(), newPassword, pageSize);
        temp.commit(true);
        if (!newPassword.isEmpty())
            rememberCipherPageSize(path, isCipherPageSize(pageSize) ? pageSize
                                         : source.cipherPageSize() ? source.cipherPageSize()
                                                                   : kNewCipherPageSize);
    } catch (const DbError &e) {
        const QString kept = QStringLiteral(" Plik bazy danych pozostał bez zmian.");
        if (e.number() == err::DiskFull)
            throw DbError(err::DiskFull,
                          failurePrefix
                              + QStringLiteral(" Za mało miejsca na dysku: potrzeba co najmniej "
                                               "tyle wolnego miejsca, ile zajmuje plik bazy "
                                               "danych. Zwolnij miejsce i spróbuj ponownie.")
                              + kept,
                          e.detail(), e.engineCode());
        throw DbError(e.number(), failurePrefix + u' ' + e.message() + kept, e.detail(),
                      e.engineCode(), e.source());
    }
    source.close();
}

// The new file of a repair cannot grow: not a damaged row.
struct TargetFull {
    DbError error;
};

bool isWithoutRowid(const QString &createSql)
{
    return createSql.simplified().contains(QLatin1StringView("WITHOUT ROWID"), Qt::CaseInsensitive);
}

// What the row copy of one table found: `read` rows came back from the
// damaged file, `copied` of them went into the new one; `lost` rows the file
// held could not be read: exactly, or when `lostAtLeast` at least as many
// (0: how many is not known).
struct TableCopy {
    qint64 read = 0;
    qint64 copied = 0;
    qint64 refused = 0;
    qint64 lost = 0;
    bool lostAtLeast = false;
    bool damaged = false;
};

enum class Got { Row, None, Failed };

// After a read that failed on a damaged page: the engine's pager keeps the
// error of an encrypted page that fails its check, or any error but a
// malformed page of a plain file, until its read transaction ends, so the
// repair's read transaction starts again.
void readAgain(Database &source, const DbError &e)
{
    if (((e.engineCode() & 0xFF) == SQLITE_CORRUPT && source.cipherPageSize() == 0)
        || sqlite3_get_autocommit(source.handle()))
        return;
    try {
        source.execute(QStringLiteral("ROLLBACK"));
        source.execute(QStringLiteral("BEGIN"));
    } catch (const DbError &) {
    }
}

// The rowids that an index of the table lists, one for each row the table
// holds, sorted: the first whole index (not a partial one) that reads to
// its end. Pages of an index lie apart from those of its table, so it
// still counts the rows of a damaged table page. nullopt when none reads.
std::optional<std::vector<qint64>> indexedRowids(Database &source, const QString &table)
{
    std::vector<QString> indexes;
    try {
        Cursor list = source.cursor(QStringLiteral("PRAGMA index_list(%1)").arg(quoteName(table)));
        // seq, name, unique, origin, partial
        while (list.next())
            if (list.value(4).toLongLong() == 0)
                indexes.push_back(list.value(1).toString());
    } catch (const DbError &e) {
        readAgain(source, e);
        return std::nullopt;
    }
    for (const QString &index : indexes) {
        std::vector<qint64> rowids;
        try {
            Statement scan = source.prepare(QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2")
                                                .arg(quoteName(table), quoteName(index)));
            while (scan.step())
                rowids.push_back(scan.integer(0));
        } catch (const DbError &e) {
            readAgain(source, e);
            continue;
        }
        std::sort(rowids.begin(), rowids.end());
        rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
        return rowids;
    }
    return std::nullopt;
}

// The rowids an index of one table lists (indexedRowids), read when first
// asked for.
class ListedRowids {
public:
    ListedRowids(Database &source, QString table) : m_source(source), m_table(std::move(table)) {}
    const std::optional<std::vector<qint64>> &get()
    {
        if (!m_read) {
            m_rowids = indexedRowids(m_source, m_table);
            m_read = true;
        }
        return m_rowids;
    }

private:
    Database &m_source;
    QString m_table;
    bool m_read = false;
    std::optional<std::vector<qint64>> m_rowids;
};

constexpr qint64 lowestRowid = std::numeric_limits<qint64>::min();
constexpr qint64 highestRowid = std::numeric_limits<qint64>::max();

// Reads the rows of one table with rowids in rowid order, each through a
// search from the table's root (not the link from page to page that a scan
// follows, which a damaged page breaks or sends back over rows already
// read). The walk keeps one position: every rowid below it is settled, its
// row taken or a read of it alone found none or failed. It moves in three
// kinds of step:
//  - seek: the first row at or past the position. A row at the position is
//    taken at once. A row further on is taken, and the rowids between count
//    as settled, only when a read of its own rowid gives the same row (a
//    damaged page's garbage cell may name any rowid) and a search back from
//    it finds no row at or past the position (a page written in the wrong
//    place, a copy of a later page of the same table, sends the search past
//    rows that the tree still holds; the search back finds them).
//  - one by one: where a seek fails or may have skipped rows, the rowids
//    are read alone from the position until one reads.
//  - leap: after as many misses in a row as one page can hold cells (spaced
//    as the rows taken so far), searches ahead in doubling steps tell
//    whether any row lies further on; with none the table ends there (so a
//    damaged page of a small table costs about what it held), with one the
//    reading goes on to it. The largest rowid, where known (the tree's end,
//    an index, the AUTOINCREMENT counter), ends the walk too.
//    Past the repair's budget of single reads (`steps`, shared by every
//    table) only the rowids an index lists are read on the way.
// The rows go to `take` in increasing rowid order; the walk neither copies
// them nor counts what was lost (see countLosses).
class RowWalk {
public:
    struct Found {
        std::vector<qint64> rowids;   // the rows taken, increasing
        bool damaged = false;         // a read or search failed, or a search was doubted
    };

    RowWalk(Database &source, const QString &table, qint64 &steps, ListedRowids &listed,
            std::function<void(const Statement &row, int offset)> take)
        : m_source(source), m_name(quoteName(table)), m_steps(steps), m_listed(listed), m_take(std::move(take))
    {
        m_seek = source.prepare(
            QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(m_name));
        m_one = source.prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(m_name));
        m_back = source.prepare(
            QStringLiteral("SELECT rowid FROM %1 WHERE rowid < ? ORDER BY rowid DESC LIMIT 1").arg(m_name));
        m_columns = m_one.columnCount();
        try {
            m_pageSize = std::max<qint64>(512, source.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        } catch (const DbError &e) {
            readAgain(source, e);
        }
        findEnds(table);
    }

    Found run()
    {
        for (;;) {
            const Step step = seek();
            if (step == Step::End)
                break;
            if (step == Step::Damage) {
                m_found.damaged = true;
                if (!oneByOne())
                    break;
            }
        }
        return std::move(m_found);
    }

private:
    enum class Step { Taken, Damage, End };

    // The smallest and the largest rowid: from the tree's ends, else from
    // an index, and the largest else from the table's AUTOINCREMENT counter.
    void findEnds(const QString &table)
    {
        bool endsRead = true;
        auto bound = [&](const char *sql) -> std::optional<qint64> {
            try {
                const QVariant v = m_source.scalar(QString::fromLatin1(sql).arg(m_name));
                if (!v.isNull())
                    return v.toLongLong();
            } catch (const DbError &e) {
                readAgain(m_source, e);
                endsRead = false;
            }
            return std::nullopt;
        };
        m_ceiling = bound("SELECT max(rowid) FROM %1");
        m_first = bound("SELECT min(rowid) FROM %1");
        if (endsRead)
            return;
        m_found.damaged = true;
        if (const auto &rowids = m_listed.get(); rowids && !rowids->empty()) {
            if (!m_ceiling)
                m_ceiling = rowids->back();
            if (!m_first)
                m_first = rowids->front();
        }
        if (!m_ceiling) {
            try {
                if (m_source.tableExists(QStringLiteral("sqlite_sequence"))) {
                    const QVariant seq =
                        m_source.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
                    if (!seq.isNull())
                        m_ceiling = seq.toLongLong();
                }
            } catch (const DbError &e) {
                readAgain(m_source, e);
            }
        }
    }

    // The first row at or past the position: taken, or damage there, or
    // the table's end.
    Step seek()
    {
        if (m_done)
            return Step::End;
        if (m_ceiling && m_at > *m_ceiling) {
            // The largest rowid may come from a damaged page: a row past it
            // means the table goes on.
            if (read(m_seek, m_at) != Got::Row || m_seek.integer(0) < m_at)
                return Step::End;
            m_found.damaged = true;
            m_ceiling.reset();
        }
        const Got got = read(m_seek, m_at);
        if (got == Got::None)
            return m_ceiling ? Step::Damage : Step::End;
        if (got == Got::Failed)
            return Step::Damage;
        const qint64 r = m_seek.integer(0);
        if (r < m_at || (m_ceiling && r > *m_ceiling) || (r > m_at && !jumpHolds(r)))
            return Step::Damage;
        take(m_seek);
        return Step::Taken;
    }

    // Whether the row a seek found at `r`, past the position, is the next
    // row the table holds.
    bool jumpHolds(qint64 r)
    {
        if (!sameRow(r))
            return false;
        const Got back = read(m_back, r);
        return back == Got::None || (back == Got::Row && m_back.integer(0) < m_at);
    }

    // The row the seek found is the one a read of its rowid gives.
    bool sameRow(qint64 rowid)
    {
        if (read(m_one, rowid) != Got::Row)
            return false;
        for (int i = 0; i < m_columns; ++i)
            if (m_one.value(i) != m_seek.value(i))
                return false;
        return true;
    }

    // Reads the rowids alone from the position until one reads (true: the
    // walk goes on from past it) or the table ends (false).
    bool oneByOne()
    {
        qint64 next = m_at;
        if (next == lowestRowid)
            next = m_first ? std::min<qint64>(*m_first, 1) : 1;
        const qint64 patience = misses();
        qint64 missed = 0;
        std::optional<qint64> landing;   // a row a search reaches further on
        for (;;) {
            if (m_ceiling && next > *m_ceiling)
                return false;
            if (!landing && missed >= patience) {
                landing = leap(next);
                if (!landing)
                    return false;
            }
            if (m_steps <= 0) {
                if (!landing)
                    landing = leap(next);
                readListed(next, landing);
                if (!landing)
                    return false;
                m_at = *landing;
                return true;
            }
            --m_steps;
            if (read(m_one, next) == Got::Row) {
                take(m_one);
                return !m_done;
            }
            ++missed;
            if (next == highestRowid)
                return false;
            ++next;
        }
    }

    // How many rowids in a row may be missed before the walk asks whether
    // the table goes on: as many as the cells of a page (each takes at
    // least four bytes), spaced as the rows taken so far.
    qint64 misses() const
    {
        const qint64 cells = m_pageSize / 4;
        const std::vector<qint64> &r = m_found.rowids;
        qint64 spacing = 1;
        if (r.size() >= 2)
            spacing = std::max<qint64>(1, qint64((quint64(r.back()) - quint64(r.front())) / (r.size() - 1)));
        return spacing > highestRowid / cells ? highestRowid : cells * spacing;
    }

    // The first row that a search from a point past `from` reaches (the
    // points double their distance), read alike by its own rowid.
    std::optional<qint64> leap(qint64 from)
    {
        for (quint64 gap = 1; gap != 0; gap <<= 1) {
            if (quint64(highestRowid) - quint64(from) < gap)
                break;
            qint64 ahead = qint64(quint64(from) + gap);
            if (m_ceiling && ahead > *m_ceiling) {
                if (from >= *m_ceiling)
                    break;
                ahead = *m_ceiling;
            }
            if (read(m_seek, ahead) == Got::Row) {
                const qint64 r = m_seek.integer(0);
                if (r >= ahead && (!m_ceiling || r <= *m_ceiling) && sameRow(r))
                    return r;
            }
            if (m_ceiling && ahead == *m_ceiling)
                break;
        }
        return std::nullopt;
    }

    // Reads the rowids an index lists in [from, to).
    void readListed(qint64 from, std::optional<qint64> to)
    {
        const auto &rowids = m_listed.get();
        if (!rowids)
            return;
        for (auto it = std::lower_bound(rowids->begin(), rowids->end(), from);
             it != rowids->end() && (!to || *it < *to); ++it)
            if (read(m_one, *it) == Got::Row)
                take(m_one);
    }

    // Runs a read of one row at `at`; a damaged page makes it fail, not
    // throw. After a failure none of the walk's statements holds a page, so
    // that the read transaction can start again (readAgain).
    Got read(Statement &stmt, qint64 at)
    {
        stmt.reset();
        stmt.bind(1, at);
        try {
            return stmt.step() ? Got::Row : Got::None;
        } catch (const DbError &e) {
            m_seek.reset();
            m_one.reset();
            m_back.reset();
            readAgain(m_source, e);
            return Got::Failed;
        }
    }

    void take(const Statement &row)
    {
        const qint64 r = row.integer(0);
        m_found.rowids.push_back(r);
        m_take(row, 1);
        if (r == highestRowid)
            m_done = true;
        else
            m_at = r + 1;
    }

    Database &m_source;
    const QString m_name;
    qint64 &m_steps;
    ListedRowids &m_listed;
    std::function<void(const Statement &, int)> m_take;
    Statement m_seek;   // the first row at or past a rowid
    Statement m_one;    // the row of one rowid
    Statement m_back;   // the rowid of the last row before a rowid
    int m_columns = 0;
    qint64 m_pageSize = 4096;
    std::optional<qint64> m_first;
    std::optional<qint64> m_ceiling;   // the largest rowid, as far as known
    qint64 m_at = lowestRowid;
    bool m_done = false;
    Found m_found;
};

// What a table lost, counted apart from the copying.
struct Losses {
    qint64 rows = 0;
    bool atLeast = false;   // `rows` is the least number (0: not known)
    bool damaged = false;
};

// The rows of a table that the walk did not take. Against an index that
// reads whole, exactly: each rowid it lists that was not taken (so even
// rows that no read missed, as those of a page whose cell count was
// lowered). Without one, where the walk met no damage and the table's own
// count equals the rows taken: none. Otherwise the least number the file
// shows: the rowids a scan of the table's pages lists and the walk did not
// take, when the scan reads to its end in increasing rowids through every
// row taken (so that a page of another table or a repeated page is not
// counted); 0 when nothing shows how many (a rowid whose read failed may
// never have been given: failed reads count no rows).
Losses countLosses(Database &source, const QString &table, const RowWalk::Found &found, ListedRowids &listed)
{
    const QString name = quoteName(table);
    if (const auto &rowids = listed.get()) {
        qint64 lost = 0;
        auto taken = found.rowids.begin();
        for (const qint64 rowid : *rowids) {
            while (taken != found.rowids.end() && *taken < rowid)
                ++taken;
            if (taken == found.rowids.end() || *taken != rowid)
                ++lost;
        }
        return {lost, false, found.damaged || lost > 0};
    }
    if (!found.damaged) {
        try {
            if (source.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(name)).toLongLong()
                == qint64(found.rowids.size()))
                return {};
        } catch (const DbError &e) {
            readAgain(source, e);
        }
    }
    qint64 scanned = 0;
    try {
        Statement scan = source.prepare(QStringLiteral("SELECT rowid FROM %1 NOT INDEXED").arg(name));
        auto taken = found.rowids.begin();
        bool sound = true;
        std::optional<qint64> previous;
        qint64 notTaken = 0;
        while (sound && scan.step()) {
            const qint64 rowid = scan.integer(0);
            sound = (!previous || rowid > *previous) && (taken == found.rowids.end() || *taken >= rowid);
            previous = rowid;
            if (taken != found.rowids.end() && *taken == rowid)
                ++taken;
            else
                ++notTaken;
        }
        if (sound && taken == found.rowids.end())
            scanned = notTaken;
    } catch (const DbError &e) {
        readAgain(source, e);
    }
    return {scanned, true, true};
}

// Copies the readable rows of one table: a table with rowids through the
// row walk, then what it lost counted; a table without rowids by a scan,
// which a damaged page ends.
TableCopy copyRows(Database &source, Database &target, const SchemaObject &table, qint64 &steps)
{
    const QString name = quoteName(table.name);
    Statement probe = source.prepare(QStringLiteral("SELECT * FROM %1").arg(name));
    const int columns = probe.columnCount();
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    Statement insert = target.prepare(
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, marks.join(u',')));

    TableCopy result;
    auto put = [&](const Statement &from, int offset) {
        ++result.read;
        for (int i = 0; i < columns; ++i)
            insert.bind(i + 1, from.value(i + offset));
        try {
            insert.exec();
            ++result.copied;
        } catch (const DbError &e) {
            // A full disk ends the repair (past the reading's own catches,
            // which take any DbError for damage); a row the new file
            // refuses (e.g. a key repeated by the damage) is counted.
            if (e.number() == err::DiskFull)
                throw TargetFull{e};
            ++result.refused;
        }
        insert.reset();
    };

    if (isWithoutRowid(table.sql)) {
        try {
            while (probe.step())
                put(probe, 0);
        } catch (const DbError &e) {
            probe.reset();
            readAgain(source, e);
            result.damaged = true;
            result.lostAtLeast = true;
        }
        return result;
    }

    ListedRowids listed(source, table.name);
    const RowWalk::Found found = RowWalk(source, table.name, steps, listed, put).run();
    const Losses losses = countLosses(source, table.name, found, listed);
    result.lost = losses.rows;
    result.lostAtLeast = losses.atLeast;
    result.damaged = losses.damaged;
    return result;
}

} // namespace

bool isPlainDatabaseFile(const QString &path)
{
    return hasPlainHeader(path);
}

void copyDatabase(const QString &path, const QString &password, const QString &targetPath,
                  bool replaceExisting)
{
    if (!replaceExisting && QFileInfo::exists(targetPath))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Plik „%1” już istnieje.").arg(shown(targetPath)));
    // Other users keep working: the copy is read inside a read transaction
    // (a writer's commit waits for its end), not from a file held alone.
    // Only this program's own maintenance of the file (the use lock's
    // exclusive side) keeps it out.
    OpenOptions options = maintenanceOptions(password, false, false);
    options.useLock = true;
    options.busyTimeoutMs = defaultBusyTimeoutMs();
    Database source;
    try {
        source.open(path, options);
    } catch (const DbError &e) {
        // A file the user may only read is copied all the same.
        if (e.number() != err::CannotOpen || !QFileInfo(path).isReadable())
            throw;
        options.readOnly = true;
        source.open(path, options);
    }
    TempCopy temp(targetPath, path);
    try {
        bool raw = false;
        {
            source.execute(QStringLiteral("BEGIN"));
            // The first read takes the read lock, kept until the end.
            source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            const QString mode = source.scalar(QStringLiteral("PRAGMA journal_mode")).toString();
            if (mode.compare(QLatin1StringView("wal"), Qt::CaseInsensitive) != 0) {
                copyPages(source, temp);
                raw = true;
            }
            source.execute(QStringLiteral("COMMIT"));
        }
        const int pageSize = source.cipherPageSize();
        source.close();
        if (raw) {
            temp.startWriting();
            verifyPageCopy(temp.path(), password, pageSize, temp.pages());
            temp.finishWriting();
        } else {
            // A write-ahead log holds committed pages outside the file: the
            // engine copies them, from the file held alone.
            const ExclusiveUse use(path);
            source.open(path, maintenanceOptions(password, false, true));
            writeVerifiedCopy(source, temp.path(), password);
            source.close();
        }
        temp.commit(replaceExisting);
    } catch (const DbError &e) {
        if (e.number() == err::DiskFull)
            throw DbError(err::DiskFull,
                          QStringLiteral("Za mało miejsca na dysku, by zapisać kopię bazy danych "
                                         "„%1”. Zwolnij miejsce i spróbuj ponownie.")
                              .arg(shown(targetPath)),
                          e.detail(), e.engineCode());
        throw;
    }
}

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) {
        syncFolder(to);
        return true;
    }
    if (errno == EEXIST)
        return false;
    // A file system without that rename: a hard link fails when `to`
    // exists, and the old name goes only after the new one stands.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    if (::unlink(a.constData()) != 0) {
        ::unlink(b.constData());
        return false;
    }
    syncFolder(to);
    return true;
}

void compactDatabase(const QString &path, const QString &password, int pageSize)
{
    rewrite(path, password, password,
            QStringLiteral("Zagęszczanie bazy danych „%1” nie powiodło się.").arg(shown(path)),
            pageSize);
}

int convertPageSize(const QString &path, const QString &password, int pageSize)
{
    const QString failed =
        QStringLiteral("Zmiana rozmiaru strony bazy danych „%1” nie powiodła się.").arg(shown(path));
    if (!isCipherPageSize(pageSize))
        throw DbError(err::InvalidArgument,
                      failed + QStringLiteral(" Rozmiar strony może wynosić 1024 albo 4096 bajtów."));
    if (hasPlainHeader(path))
        throw DbError(err::InvalidArgument,
                      failed + QStringLiteral(" Baza nie ma hasła, więc nie jest szyfrowana; rozmiar "
                                              "strony szyfru jej nie dotyczy."));
    if (password.isEmpty())
        throw DbError(err::WrongPassword,
                      QStringLiteral("Baza danych „%1” jest chroniona hasłem. Podaj hasło bazy "
                                     "danych.").arg(shown(path)));
    {
        // Already of that size: nothing to rewrite.
        Database probe;
        probe.open(path, maintenanceOptions(password, true, false));
        if (probe.cipherPageSize() == pageSize)
            return pageSize;
    }
    rewrite(path, password, password, failed, pageSize);
    return pageSize;
}

void changePassword(const QString &path, const QString &oldPassword, const QString &newPassword)
{
    rewrite(path, oldPassword, newPassword,
            QStringLiteral("Zmiana hasła bazy danych „%1” nie powiodła się.").arg(shown(path)));
}

QStringList integrityCheck(const QString &path, const QString &password)
{
    Database db;
    try {
        db.open(path, maintenanceOptions(password, true, false));
    } catch (const DbError &e) {
        if (e.number() == err::Corrupt)
            return {e.message() + QStringLiteral(" (") + e.detail() + u')'};
        throw;
    }
    try {
        return integrityLines(db);
    } catch (const DbError &e) {
        if (e.number() == err::Corrupt || e.number() == err::NotDatabase)
            return {e.message() + QStringLiteral(" (") + e.detail() + u')'};
        throw;
    }
}

RepairReport repairDatabase(const QString &path, const QString &password, const QString &targetPath,
                            const std::function<bool(const RepairReport &)> &confirm)
{
    const QFileInfo targetInfo(targetPath);
    const bool inPlace = targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(path).canonicalFilePath();
    if (targetInfo.exists() && !inPlace)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Plik „%1” już istnieje. Wskaż nazwę nowego pliku dla "
                                     "naprawionej bazy danych.")
                          .arg(shown(targetPath)));
    // In place, nobody may use the file until the new one stands there.
    std::optional<ExclusiveUse> use;
    if (inPlace)
        use.emplace(path);
    Database source;
    source.open(path, maintenanceOptions(password, true, false));
    RepairReport report;
    QStringList &notes = report.notes;

    bool problemsFound = true;
    try {
        const QStringList problems = integrityLines(source);
        problemsFound = !problems.isEmpty();
        if (problemsFound)
            notes << QStringLiteral("Sprawdzenie spójności znalazło problemy (%1), np.: %2")
                         .arg(problems.size())
                         .arg(problems.first());
    } catch (const DbError &e) {
        notes << QStringLiteral("Sprawdzenie spójności przerwane: %1").arg(e.detail());
    }

    std::vector<SchemaObject> objects;
    try {
        Cursor c = source.cursor(QStringLiteral(
            "SELECT type, name, tbl_name, sql, rootpage FROM sqlite_master WHERE sql IS NOT NULL"));
        while (c.next())
            objects.push_back({c.value(0).toString(), c.value(1).toString(), c.value(2).toString(),
                               c.value(3).toString(), c.value(4).toLongLong()});
    } catch (const DbError &e) {
        if (objects.empty())
            throw DbError(err::Corrupt,
                          QStringLiteral("Nie można odczytać struktury bazy danych „%1”; naprawa "
                                         "jest niemożliwa. Odtwórz bazę z kopii zapasowej.")
                              .arg(shown(path)),
                          e.detail(), e.engineCode());
        notes << QStringLiteral("Nie udało się odczytać całej struktury bazy danych: %1").arg(e.detail());
        report.partsLost = true;
    }

    // The new file keeps the password (a plain file stays plain).
    const QString targetPassword = hasPlainHeader(path) ? QString() : password;
    OpenOptions create = maintenanceOptions(targetPassword, false, false);
    create.create = true;
    create.cipherPageSize = source.cipherPageSize();   // the damaged file's page size
    // The new file is written beside its target, with the damaged file's
    // owner, group and permission bits, and takes its name once whole.
    TempCopy temp(targetPath, path);
    Database target;
    try {
        target.open(temp.path(), create);
        auto run = [&](const SchemaObject &o) {
            try {
                target.execute(o.sql);
            } catch (const DbError &e) {
                if (e.number() == err::DiskFull)
                    throw;
                notes << QStringLiteral("Nie udało się odtworzyć obiektu %1: %2").arg(o.name, e.detail());
                report.partsLost = true;
            }
        };
        auto internal = [](const SchemaObject &o) {
            return o.name.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive);
        };
        {
            Transaction tx(target);
            for (const SchemaObject &o : objects)
                if (o.type == QLatin1StringView("table") && !internal(o))
                    run(o);
            // Rows read one at a time past damage: at most as many as the
            // file could hold, so that the repair ends in a time that
            // follows the file's size whatever its rowids.
            qint64 steps = QFileInfo(path).size() / 8 + 65536;
            // One read transaction: each row's search starts from the
            // pages in memory.
            source.execute(QStringLiteral("BEGIN"));
            std::vector<std::pair<QString, qint64>> written;
            for (const SchemaObject &o : objects) {
                if (o.type != QLatin1StringView("table") || internal(o) || o.rootPage == 0)
                    continue;
                try {
                    const TableCopy rows = copyRows(source, target, o, steps);
                    written.emplace_back(o.name, rows.copied);
                    report.rowsCopied += rows.copied;
                    report.rowsRefused += rows.refused;
                    report.rowsLost += rows.lost;
                    report.lostAtLeast = report.lostAtLeast || rows.lostAtLeast;
                    if (rows.damaged) {
                        if (!rows.lostAtLeast)
                            notes << QStringLiteral("Tabela %1: przepisano wierszy: %2; nie udało się odczytać "
                                                    "wierszy: %3 (uszkodzony plik).")
                                         .arg(o.name)
                                         .arg(rows.copied)
                                         .arg(rows.lost);
                        else if (rows.lost > 0)
                            notes << QStringLiteral("Tabela %1: przepisano wierszy: %2; nie udało się odczytać "
                                                    "wierszy: co najmniej %3 (uszkodzony plik).")
                                         .arg(o.name)
                                         .arg(rows.copied)
                                         .arg(rows.lost);
                        else
                            notes << QStringLiteral("Tabela %1: przepisano wierszy: %2; części wierszy nie udało "
                                                    "się odczytać (uszkodzony plik).")
                                         .arg(o.name)
                                         .arg(rows.copied);
                    }
                    if (rows.refused)
                        notes << QStringLiteral("Tabela %1: %2 wierszy odrzuconych przy zapisie (powtórzony klucz "
                                                "lub niedozwolona wartość).")
                                     .arg(o.name)
                                     .arg(rows.refused);
                } catch (const TargetFull &full) {
                    throw full.error;
                } catch (const DbError &e) {
                    if (e.number() == err::DiskFull)
                        throw;
                    notes << QStringLiteral("Tabela %1: nie udało się odczytać wierszy (%2).")
                                 .arg(o.name, e.detail());
                    report.partsLost = true;
                }
            }
            try {
                source.execute(QStringLiteral("COMMIT"));
            } catch (const DbError &) {
            }
            // Damage that no count of rows accounts for (a page's cells cut
            // short in a table without an index lists no rowid that failed):
            // how many rows it took is not known, so the copy is short.
            if (problemsFound && report.complete()) {
                report.lostAtLeast = true;
                notes << QStringLiteral("Sprawdzenie spójności wykazało uszkodzenia, których nie wyjaśniają "
                                        "odczytane wiersze: część wierszy mogła zostać utracona (ich liczby nie "
                                        "można ustalić).");
            }
            // AUTOINCREMENT counters: never below what the old file gave out.
            try {
                Cursor seq = source.cursor(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
                while (seq.next()) {
                    if (target.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) "
                                                      "WHERE name = ?"),
                                       {seq.value(1), seq.value(0)})
                        == 0
                        && target.tableExists(QStringLiteral("sqlite_sequence")))
                        target.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) "
                                                      "VALUES (?, ?)"),
                                       {seq.value(0), seq.value(1)});
                }
            } catch (const DbError &) {
                // No AUTOINCREMENT table, or its counters are unreadable: the
                // counters then follow the highest id copied.
            }
            for (const char *type : {"index", "view", "trigger"})
                for (const SchemaObject &o : objects)
                    if (o.type == QLatin1StringView(type) && !internal(o))
                        run(o);
            try {
                target.execute(QStringLiteral("PRAGMA user_version = %1")
                                   .arg(source.scalar(QStringLiteral("PRAGMA user_version")).toLongLong()));
            } catch (const DbError &) {
            }
            tx.commit();
            // The new file holds every row written into it.
            for (const auto &[table, rows] : written)
                if (target.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(table))).toLongLong()
                    != rows)
                    throw DbError(err::Corrupt,
                                  QStringLiteral("Naprawiona kopia nie zawiera wszystkich przepisanych wierszy "
                                                 "tabeli %1.")
                                      .arg(table));
        }
        const QStringList problems = integrityLines(target);
        if (!problems.isEmpty())
            throw DbError(err::Corrupt,
                          QStringLiteral("Naprawiona kopia nie przeszła sprawdzenia (%1).").arg(problems.first()));
        target.close();
        source.close();
        temp.finishWriting();
        // A new file without some of what the damaged one held takes its
        // name only when the caller, told what it lacks, agrees.
        if (!report.complete() && confirm && !confirm(report))
            return report;
        temp.commit(inPlace);
        report.committed = true;
    } catch (...) {
        target.close();
        throw;
    }
    return report;
}

void copyFile(const QString &path, const QString &targetPath, bool replaceExisting,
              const std::function<void(const QString &copyPath)> &beforeCommit)
{
    // Read through the engine: a connection of this process may hold the
    // file's locks.
    EngineFile file;
    const int opened = file.open(QFile::encodeName(path).constData());
    const qint64 size = opened == 0 ? file.size() : -1;
    if (size < 0) {
        const int e = opened ? opened : errno;
        throw DbError(e == ENOENT ? err::FileNotFound : err::CannotOpen,
                      QStringLiteral("Nie można odczytać pliku „%1”.").arg(shown(path)),
                      QString::fromLocal8Bit(std::strerror(e)));
    }
    if (!replaceExisting && QFileInfo::exists(targetPath))
        throw DbError(err::InvalidArgument, QStringLiteral("Plik „%1” już istnieje.").arg(shown(targetPath)));
    TempCopy temp(targetPath, QFileInfo::exists(targetPath) ? targetPath : path);
    // The kernel's copy first; what it leaves (another file system, or a
    // file that grew meanwhile) is read and written here.
    qint64 at = file.descriptor() >= 0 ? temp.copyFrom(file.descriptor(), size) : 0;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 n = file.read(buffer.data(), qint64(buffer.size()), at);
        if (n < 0)
            throw fileError(errno, QStringLiteral("Nie można odczytać pliku „%1”.").arg(shown(path)));
        if (n == 0)
            break;
        temp.write(buffer.data(), n);
        at += n;
    }
    temp.finishWriting();
    if (beforeCommit)
        beforeCommit(temp.path());
    temp.commit(replaceExisting);
}

} // namespace platform::db
