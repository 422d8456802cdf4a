#include "platform/db/maintenance.h"

#include "platform/db/maintenance_shared.h"

#include "platform/db/copyproof.h"

#include "platform/db/database.h"
#include "platform/db/mappedread.h"
#include "platform/db/neighbours.h"
#include "platform/db/pagecipher.h"
#include "platform/db/repair/damagedfile.h"
#include "platform/db/uselock.h"
#include "platform/files/zapispliku.h"

#include <sqlite3.h>

#include <openssl/crypto.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::db {

using namespace maint;

namespace {

void removeCopy(const QString &copyPath)
{
    const QFileInfo fi(copyPath);
    if (fi.exists() && fi.isFile())
        QFile::remove(copyPath);
    // What the engine left beside it as the copy was checked.
    for (const char *beside : {"-journal", "-wal", "-shm"})
        QFile::remove(copyPath + QLatin1StringView(beside));
}

// Makes a change of the names in the folder of `path` durable: the
// folder's entries are written too. The system error of a failure (0:
// none): until the folder is on the disk, a crash may bring the old names
// back.
int syncFolder(const QString &path)
{
    return platform::files::SynchronizujFolder(QFileInfo(path).absolutePath());
}

bool noRoom(int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT; }

} // namespace

namespace maint {

// A file maintenance writes (its copy, under the name `path` it is to
// take) that the system refused: the machine's fault said in one Polish
// sentence (a full disk, a read-only disk, no right to write, a folder
// gone, an input/output error) with what to do.
DbError writeError(int e, const QString &path)
{
    return DbError(noRoom(e) ? err::DiskFull : e == EROFS ? err::ReadOnlyDatabase : err::General,
                   platform::files::BladZapisu(path, e, false), QString::fromLocal8Bit(std::strerror(e)));
}

} // namespace maint

namespace {

// Creates the empty working copy with the original's owner, group and
// permission bits (not its set-id or sticky bits): it takes the original's
// place, and a file shared by a group (0660) must stay shared, a private one
// (0600) private. It starts as 0600 so that nobody else can read it before
// its bits are set.
int createCopyLike(const QString &originalPath, const QString &copyPath, const QString &finalPath)
{
    const QByteArray name = QFile::encodeName(copyPath);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw writeError(errno, finalPath);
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
        // then gets the same fixed permissions as the file it copies.
        const bool modeSet = ::fchmod(fd, original.st_mode & 0777) == 0;
        Q_UNUSED(modeSet)
    }
    return fd;
}

DbError fileError(int e, const QString &message)
{
    return DbError(noRoom(e) ? err::DiskFull : err::General, message,
                   QString::fromLocal8Bit(std::strerror(e)));
}

// A change of names whose folder did not reach the disk (it was undone).
DbError folderNotSynced(int e, const QString &path)
{
    return writeError(e, path);
}

// The same when the new file could not be taken back from the name.
DbError replacedNotSynced(int e, const QString &path)
{
    return DbError(err::General,
                   QStringLiteral("Nowa kopia bazy danych zastąpiła plik „%1”, ale zmiany w folderze nie udało się "
                                  "zapisać na dysku: ")
                           .arg(shown(path))
                       + platform::files::BladZapisu(path, e, false),
                   QString::fromLocal8Bit(std::strerror(e)));
}

using Identity = std::pair<dev_t, ino_t>;

void swapIn(int copyFd, const QString &copyPath, const QString &path, const Identity &target, bool &copyNameTaken);

std::optional<Identity> identityOf(const QString &path, struct stat *out = nullptr)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    if (out)
        *out = st;
    return Identity{st.st_dev, st.st_ino};
}

std::optional<Identity> identityOfFd(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

DbError nameMoved(const QString &path)
{
    return DbError(err::General,
                   QStringLiteral("Nazwa „%1” nie prowadzi już do pliku bazy danych, który został otwarty: plik "
                                  "lub jeden z folderów na jego ścieżce przeniesiono albo zastąpiono innym. Otwórz "
                                  "bazę danych ponownie i powtórz operację.")
                       .arg(shown(path)));
}

// A name as the system resolves it when it opens the file: every symbolic
// link followed, each ".." taken after the link before it ("a/link/../F.mdb"
// is the F.mdb beside the folder the link names, never "a/F.mdb"). A name
// that stands for no file yet (a new copy) is resolved up to its folder.
// When a file stands under `path`, the resolved name must lead to that very
// file (device and inode).
QString realName(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    const auto resolved = [](const QByteArray &name) -> std::optional<QString> {
        char *r = ::realpath(name.constData(), nullptr);
        if (!r)
            return std::nullopt;
        const QString result = QFile::decodeName(r);
        std::free(r);
        return result;
    };
    if (::lstat(local.constData(), &st) == 0) {
        const std::optional<QString> name = resolved(local);
        if (!name && S_ISLNK(st.st_mode))
            throw DbError(err::FileNotFound,
                          QStringLiteral("Plik „%1” jest dowiązaniem symbolicznym do pliku, którego nie ma.")
                              .arg(shown(path)));
        if (!name)
            throw nameMoved(path);
        const std::optional<Identity> given = identityOf(path);
        if (given && identityOf(*name) != given)
            throw nameMoved(path);
        return *name;
    }
    // No file of that name: its folder resolved, the name kept.
    const qsizetype slash = local.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : local.left(slash);
    const QByteArray last = local.mid(slash + 1);
    const std::optional<QString> where = resolved(folder);
    if (!where || last.isEmpty() || last == "." || last == "..")
        throw DbError(err::CannotOpen,
                      QStringLiteral("Nie można zapisać pliku „%1”: jego folder nie istnieje albo nie można go "
                                     "odczytać.")
                          .arg(shown(path)));
    return QDir(*where).filePath(QFile::decodeName(last));
}

// A file of this process's maintenance, held exclusively, is replaced only
// under its one name: a new file under one of several hard names would
// leave the old database under the others.
void refuseOtherNames(const QString &path, const struct stat &st)
{
    if (st.st_nlink > 1)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Plik bazy danych „%1” ma także inne nazwy (dowiązania twarde): nowy plik "
                                     "zastąpiłby go tylko pod tą nazwą, a pod pozostałymi zostałaby dawna "
                                     "baza. Zostaw plikowi bazy jedną nazwę (inne miejsca mogą go wskazywać "
                                     "dowiązaniem symbolicznym) i spróbuj ponownie.")
                          .arg(shown(path)));
}

void checkMaintainedName(const QString &resolved)
{
    if (QFile::encodeName(QFileInfo(resolved).fileName()).size() > kLongestMaintainedName)
        throw nameTooLong(resolved, kLongestMaintainedName);
}

} // namespace

namespace maint {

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

} // namespace maint

namespace {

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

} // namespace

namespace {

// Removes the working copies in `dir` whose names match `prefix` + "*.tmp"
// (and, when `accept` is given, that it accepts) that nobody writes any
// more, and the journals of copies that are gone.
void removeUnlockedCopies(const QDir &dir, const QString &prefix,
                          const std::function<bool(const QString &name)> &accept = {})
{
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    // A copy's writer holds its lock while it lives: a copy whose lock can
    // be taken was left by a run that was killed.
    for (const QString &copy : dir.entryList({prefix + QStringLiteral("*.tmp")}, files)) {
        if (accept && !accept(copy))
            continue;
        const QByteArray leftover = QFile::encodeName(dir.filePath(copy));
        const int fd = ::open(leftover.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (lockFile(fd))
            removeCopy(dir.filePath(copy));
        ::close(fd);
    }
    // A journal or log whose copy is gone (its run was killed as it
    // removed them).
    for (const QString &beside : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        for (const QString &left : dir.entryList({prefix + QStringLiteral("*.tmp") + beside}, files)) {
            const QString copyName = left.chopped(beside.size());
            if (accept && !accept(copyName))
                continue;
            if (!QFileInfo::exists(dir.filePath(copyName)))
                QFile::remove(dir.filePath(left));
        }
    }
}

} // namespace

bool holdWorkingFile(int fd)
{
    return lockFile(fd);
}

void removeLeftoverCopies(const QString &path)
{
    QString name;
    try {
        name = realName(path);
    } catch (const DbError &) {
        return;
    }
    const QFileInfo fi(name);
    removeUnlockedCopies(fi.absoluteDir(), u'.' + fi.fileName() + u'.');
}

void removeLeftoverCopiesIn(const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    // Only the copies' own names: ".<name>.mdb.<letters and digits>.tmp".
    static const QRegularExpression copyName(QStringLiteral("^\\..+\\.mdb\\.[0-9a-z]+\\.tmp$"),
                                             QRegularExpression::CaseInsensitiveOption);
    removeUnlockedCopies(dir, QStringLiteral("."), [](const QString &name) { return copyName.match(name).hasMatch(); });
}

QString replaceableName(const QString &path)
{
    const QString name = realName(path);
    struct stat st {};
    if (!identityOf(name, &st) || !holdsExclusiveUse(name))
        throw nameMoved(path);
    checkMaintainedName(name);
    refuseOtherNames(name, st);
    return name;
}

namespace maint {

TempCopy::TempCopy(const QString &finalPath, const QString &likePath)
    : m_final((beforeCopy ? beforeCopy(finalPath) : void(), realName(finalPath)))
{
    checkMaintainedName(m_final);
    // A name this process's maintenance locked a file under: whatever file
    // stands there now, the copy may replace only the file that was locked.
    m_heldName = exclusiveUseTakenUnder(finalPath) || exclusiveUseTakenUnder(m_final);
    struct stat st {};
    if (const std::optional<Identity> id = identityOf(m_final, &st)) {
        m_target = {quint64(id->first), quint64(id->second)};
        m_replacing = true;
        // A database this process holds for maintenance: refused now, before
        // anything is written, when it could not be replaced.
        m_held = holdsExclusiveUse(m_final);
        if (m_held)
            refuseOtherNames(m_final, st);
    }
    if (m_heldName && !m_held)
        throw nameMoved(finalPath);
    removeLeftoverCopies(m_final);
    const QFileInfo fi(m_final);
    const QDir dir = fi.absoluteDir();
    const QString prefix = u'.' + fi.fileName() + u'.';
    do {
        m_path = dir.filePath(prefix + QString::number(QRandomGenerator::system()->generate(), 36)
                              + QStringLiteral(".tmp"));
    } while (QFileInfo::exists(m_path));
    m_fd = createCopyLike(likePath, m_path, m_final);
    if (!lockFile(m_fd)) {
        const int e = errno;
        ::close(m_fd);
        m_fd = -1;
        ::unlink(QFile::encodeName(m_path).constData());
        throw fileError(e, QStringLiteral("Nie można zablokować kopii roboczej „%1”.").arg(shown(m_path)));
    }
}

TempCopy::~TempCopy()
{
    // Only a name that still leads to this copy goes: a file another
    // program put under it (through the exchange of two names) stays.
    if (!m_committed && identityOf(m_path) == identityOfFd(m_fd))
        removeCopy(m_path);
    if (m_fd >= 0)
        ::close(m_fd);
}

void TempCopy::write(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw writeError(n < 0 ? errno : ENOSPC, m_final);
        m_written += n;
        data += n;
        size -= n;
    }
    progressed();
}

void TempCopy::progressed()
{
    if (m_total <= 0 || m_written < m_nextStep)
        return;
    m_nextStep = m_written + strideOf(m_total);
    step(m_written, m_total, QStringLiteral("kopiowanie pliku"));
}

void TempCopy::extendTo(qint64 size)
{
    if (size > m_written && ::ftruncate(m_fd, off_t(size)) != 0)
        throw writeError(errno, m_final);
}

qint64 TempCopy::copyFrom(int fd, qint64 size)
{
    m_total = std::max(m_total, size);
    progressed();
    // In pieces of a step each: the progress sees the copy grow.
    const qint64 stride = strideOf(size);
    loff_t from = m_written;
    while (from < size) {
        const ssize_t n =
            ::copy_file_range(fd, &from, m_fd, nullptr, size_t(std::min<qint64>(size - from, stride)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)))
            break;
        if (n < 0)
            throw writeError(errno, m_final);
        m_written += n;
        progressed();
    }
    return m_written;
}

void TempCopy::startWriting() { startWriteback(m_fd); }
void TempCopy::finishWriting()
{
    if (::fdatasync(m_fd) != 0)
        throw writeError(errno, m_final);
}

void TempCopy::commit(bool replace)
{
    if (replace && m_replacing) {
        // The name must still lead to the file it led to when the copy
        // began (the one this process holds, for a database).
        struct stat st {};
        const std::optional<Identity> now = identityOf(m_final, &st);
        if (!now || quint64(now->first) != m_target.first || quint64(now->second) != m_target.second)
            throw nameMoved(m_final);
        if (m_heldName && !m_held)
            throw nameMoved(m_final);
        if (m_held) {
            if (!holdsExclusiveUse(m_final))
                throw nameMoved(m_final);
            refuseOtherNames(m_final, st);
        }
        if (atRename)
            atRename(m_final, false);
        bool copyNameTaken = false;
        try {
            swapIn(m_fd, m_path, m_final, {dev_t(m_target.first), ino_t(m_target.second)}, copyNameTaken);
        } catch (const DbError &) {
            m_committed = copyNameTaken;
            throw;
        }
    } else {
        // Nothing stood under the name when the copy began (or none is to
        // be replaced): the copy takes it only while that is still so,
        // and only while nothing of another file stands beside it.
        if (atRename)
            atRename(m_final, false);
        if (!renameNoReplace(m_path, m_final))
            throw DbError(err::InvalidArgument,
                          QStringLiteral("Plik „%1” już istnieje.").arg(shown(m_final)));
    }
    m_committed = true;
    if (atRename)
        atRename(m_final, true);
}

} // namespace maint

namespace {

DbError cannotReplace(int e)
{
    return DbError(e == ENOSPC ? err::DiskFull : err::General,
                   QStringLiteral("Nie można zastąpić pliku bazy danych jego nową kopią."),
                   QString::fromLocal8Bit(std::strerror(e)));
}

// The copy takes the original's place in one step: the two names are
// exchanged, so that the file that stood under the name is never gone
// before it is known to be `target` (the file the name led to when the
// copy began: the one held). Any other file put under the name meanwhile
// comes back under it and the swap is refused; the original, out of the
// name, goes. The exclusive use of the original, held by this process,
// passes to the copy first. A file system that cannot exchange two names
// (some network shares) gets the rename over the name, checked just
// before it.
bool renameUnchecked(const QString &from, const QString &to);

// A file that stands under a working copy's name but is not the copy (a
// database, another program's file) gets a name of its own beside the
// database, so that no clearing of leftover copies ever takes it for one:
// "<name> (zachowany N).<extension>". The name it has in the end.
QString keepUnderOwnName(const QString &copyPath, const QString &path)
{
    const QFileInfo fi(path);
    for (int n = 1; n < 100; ++n) {
        const QString kept = fi.absoluteDir().filePath(
            QStringLiteral("%1 (zachowany %2).%3").arg(fi.completeBaseName()).arg(n).arg(fi.suffix()));
        if (renameUnchecked(copyPath, kept))
            return kept;
        if (!QFileInfo::exists(kept))
            break;
    }
    return copyPath;
}

void swapIn(int copyFd, const QString &copyPath, const QString &path, const Identity &target, bool &copyNameTaken)
{
    holdReplacement(path, copyFd);
    const QByteArray from = QFile::encodeName(copyPath);
    const QByteArray to = QFile::encodeName(path);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
        const int e = errno;
        if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) {
            dropReplacement(copyFd);
            throw cannotReplace(e);
        }
        if (identityOf(path) != std::optional<Identity>(target)) {
            dropReplacement(copyFd);
            throw nameMoved(path);
        }
        if (::rename(from.constData(), to.constData()) != 0) {
            const int e2 = errno;
            dropReplacement(copyFd);
            throw cannotReplace(e2);
        }
        // The original is gone from the name already: the copy has it.
        if (const int e3 = syncFolder(path)) {
            copyNameTaken = true;
            throw replacedNotSynced(e3, path);
        }
        return;
    }
    if (TempCopy::afterExchange)
        TempCopy::afterExchange(path);
    if (identityOf(copyPath) != std::optional<Identity>(target)) {
        // Another file stood under the name: it goes back there.
        const bool back =
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0;
        if (back && identityOf(copyPath) != identityOfFd(copyFd)) {
            // The name was replaced once more between the two exchanges:
            // the file put there last now lies under the copy's name, and
            // stays there (the copy's own file is gone with its name).
            copyNameTaken = true;
            dropReplacement(copyFd);
            const QString kept = keepUnderOwnName(copyPath, path);
            syncFolder(path);
            throw DbError(err::General,
                          QStringLiteral("Pod nazwą „%1” stał inny plik niż baza danych, która była otwarta: ktoś "
                                         "przeniósł bazę albo umieścił pod jej nazwą inny plik, a potem jeszcze "
                                         "jeden. Baza danych nie została zmieniona. Plik umieszczony pod nazwą "
                                         "jako ostatni leży teraz w pliku „%2”. Sprawdź, który plik jest bazą "
                                         "firmy, i otwórz go ponownie.")
                              .arg(shown(path), shown(kept)));
        }
        if (!back) {
            const int e = errno;
            // The copy's name holds the other file now: it stays.
            copyNameTaken = true;
            const QString kept = keepUnderOwnName(copyPath, path);
            throw DbError(err::General,
                          QStringLiteral("Pod nazwą „%1” stał inny plik niż baza danych, która była otwarta: ktoś "
                                         "przeniósł bazę albo umieścił pod jej nazwą inny plik. Nowej kopii bazy "
                                         "nie można było zabrać spod tej nazwy: stoi tam teraz nowa kopia bazy, a "
                                         "plik, który stał pod nazwą, leży w pliku „%2”. Sprawdź, który plik jest "
                                         "bazą firmy, i otwórz go ponownie.")
                              .arg(shown(path), shown(kept)),
                          QString::fromLocal8Bit(std::strerror(e)));
        }
        dropReplacement(copyFd);
        syncFolder(path);
        throw nameMoved(path);
    }
    if (identityOf(path) != identityOfFd(copyFd)) {
        // Another file was renamed onto the name just after the exchange:
        // the original, now under the copy's name, stays there.
        copyNameTaken = true;
        dropReplacement(copyFd);
        const QString kept = keepUnderOwnName(copyPath, path);
        syncFolder(path);
        throw DbError(err::General,
                      QStringLiteral("W chwili zastępowania bazy danych „%1” inny program umieścił pod jej nazwą "
                                     "inny plik. Baza danych w poprzedniej postaci leży teraz w pliku „%2”; plik "
                                     "pod nazwą „%1” nie jest nią. Sprawdź, który plik jest bazą firmy, i otwórz "
                                     "go ponownie.")
                          .arg(shown(path), shown(kept)));
    }
    // The exchange on the disk before the original goes: when the folder
    // cannot be written, the original comes back under its name (the copy
    // goes with its object).
    if (const int e = syncFolder(path)) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0
            && identityOf(path) == std::optional<Identity>(target)) {
            dropReplacement(copyFd);
            throw folderNotSynced(e, path);
        }
        copyNameTaken = true;
        throw replacedNotSynced(e, path);
    }
    // The original, now under the copy's name. A crash before its removal
    // reaches the disk leaves it as a leftover copy, which the next
    // opening clears: so the removal is not waited for. (Each sync of the
    // folder waits for the file system's journal, which on a busy disk
    // carries every other program's writes too: the wait grows with the
    // machine's load, and this one would buy nothing.)
    ::unlink(from.constData());
}

DbError busyElsewhere(const QString &path, const QString &detail, int rc)
{
    return DbError(err::Exclusive,
                   QStringLiteral("Nie można użyć bazy danych „%1” na wyłączność: inny program lub użytkownik "
                                  "właśnie z niej korzysta. Poczekaj, aż skończy, albo zamknij ją tam, i spróbuj "
                                  "ponownie.")
                       .arg(shown(path)),
                   detail, rc);
}

} // namespace

namespace maint {

// A file in write-ahead-log mode, or with such a log beside it (which the
// engine plays over whatever file it opens under the name), is brought
// back to a rollback journal before maintenance copies, renames or
// replaces it: the mode set back, by which the engine plays the log into
// the file and removes it. The engine allows that only to a connection
// that has the file to itself: while another program has it open, refused
// as busy, with nothing changed. `name`, the file's resolved name, must lead to
// `expected`.
void leaveWriteAheadLog(const QString &name, const QString &password, const FileIdentity &expected)
{
    const QString log = name + QStringLiteral("-wal");
    if (!isWriteAheadLogFile(name) && !QFileInfo::exists(log))
        return;
    // The open below weighs the log first (neighbours.h): one the file does
    // not keep (beside a file that keeps a rollback journal, of another page
    // size, beside an encrypted file, which keeps none) is refused by name,
    // with nothing played into the file and the log left as it is.
    try {
        Database db;
        OpenOptions options = maintenanceOptions(password, false, false);
        options.file = expected;
        db.open(name, options);
        requireFileMeant(name, db.fileIdentity(), expected);
        // The engine leaves the mode only under the file's exclusive lock,
        // refused while anyone else has it open; under it, it plays the log
        // into the file and removes it.
        const QString mode = db.scalar(QStringLiteral("PRAGMA journal_mode = DELETE")).toString();
        if (mode.compare(QLatin1StringView("delete"), Qt::CaseInsensitive) != 0)
            throw busyElsewhere(name, QStringLiteral("journal_mode = ") + mode, SQLITE_BUSY);
        db.close();
    } catch (const DbError &e) {
        const int primary = e.engineCode() & 0xFF;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw busyElsewhere(name, e.detail(), e.engineCode());
        throw;
    }
    if (isWriteAheadLogFile(name) || QFileInfo::exists(log))
        throw busyElsewhere(name, QStringLiteral("-wal"), SQLITE_BUSY);
}

} // namespace maint

bool isPlainDatabaseFile(const QString &path)
{
    return hasPlainHeader(path);
}

bool isWriteAheadLogFile(const QString &path)
{
    return fileHeader(QFile::encodeName(path).constData()).keepsLog();
}

namespace {

// The file `f` opened under `path`: its descriptor's, or (another file
// layer) the name's.
FileIdentity identityOfOpened(const EngineFile &f, const QString &path)
{
    return f.descriptor() >= 0 ? identityOfDescriptor(f.descriptor()) : identityOfName(path);
}

bool renameUnchecked(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) {
        if (const int e = syncFolder(to)) {
            // The new name might not outlive a crash: the file goes back
            // under its old one.
            (void)::renameat2(AT_FDCWD, b.constData(), AT_FDCWD, a.constData(), RENAME_NOREPLACE);
            (void)syncFolder(from);
            throw folderNotSynced(e, to);
        }
        return true;
    }
    // Only a file system without that rename gets the second way: any
    // other refusal (no right to the folder, a sticky folder's file of
    // another user) is the answer.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A hard link fails when `to` exists, and the old name goes only after
    // the new one stands.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    if (::unlink(a.constData()) != 0) {
        const int e = errno;
        if (::unlink(b.constData()) != 0)
            throw DbError(err::General,
                          QStringLiteral("Pliku „%1” nie udało się przenieść pod nazwę „%2”, a drugiej nazwy, którą "
                                         "plik przy tym dostał, nie udało się usunąć: plik ma teraz obie nazwy. Usuń "
                                         "nazwę „%2” (plik pozostanie pod nazwą „%1”) albo poproś o to "
                                         "administratora.")
                              .arg(shown(from), shown(to)),
                          QString::fromLocal8Bit(std::strerror(errno)));
        errno = e;
        return false;
    }
    if (const int e = syncFolder(to)) {
        // Back under the old name, as above.
        if (::link(b.constData(), a.constData()) == 0)
            ::unlink(b.constData());
        (void)syncFolder(from);
        throw folderNotSynced(e, to);
    }
    return true;
}

// The rename of the database file held for maintenance: only that file
// moves. A file put under the name between this check and the rename is
// found under the new name, and goes back.
bool renameHeld(const QString &from, const QString &to, const FileIdentity &held)
{
    requireFileMeant(from, identityOfName(from), held);
    if (TempCopy::atRename)
        TempCopy::atRename(to, false);
    // A log or journal beside the new name would be read with the file
    // the moment it is opened under it: weighed last before the rename.
    refuseStrayNeighbours(realName(to), to);
    if (!renameUnchecked(from, to))
        return false;
    if (!isFileMeant(from, identityOfName(to), held)) {
        if (!renameUnchecked(to, from))
            throw DbError(err::General,
                          QStringLiteral("Pod nazwą „%1” stał inny plik niż baza danych, która była otwarta: ktoś "
                                         "przeniósł bazę albo umieścił pod jej nazwą inny plik. Ten plik dostał "
                                         "nazwę „%2” i nie udało się przywrócić mu dawnej nazwy: leży teraz w "
                                         "pliku „%2”. Baza danych nie została zmieniona. Sprawdź, który plik jest "
                                         "bazą firmy, i otwórz go ponownie.")
                              .arg(shown(from), shown(to)),
                          QString::fromLocal8Bit(std::strerror(errno)));
        throw replacedSinceOpen(from);
    }
    if (TempCopy::atRename)
        TempCopy::atRename(to, true);
    return true;
}

} // namespace

bool renameNoReplace(const QString &from, const QString &to)
{
    if (exclusiveUseTakenUnder(from))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Plik bazy danych „%1” zajęty na czas operacji można przenieść tylko razem z "
                                     "blokadą zapisu innych programów.")
                          .arg(shown(from)));
    // A new database file takes its name only while nothing of another file
    // stands beside it: it would be read with the file the moment the name
    // is opened.
    refuseStrayNeighbours(realName(to), to);
    return renameUnchecked(from, to);
}

namespace {

// The engine's journal at `journal` is one it would play back: there, not
// empty, its header not cleared (the engine's own test of a hot journal).
// Read through a descriptor of its own: no lock of this process lies on
// the journal.
bool journalStands(const QString &journal)
{
    const int fd = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    char first = 0;
    const bool stands = ::pread(fd, &first, 1, 0) == 1 && first != 0;
    ::close(fd);
    return stands;
}

} // namespace

namespace maint {

DbError strayNeighbour(const QString &path, const QString &neighbour)
{
    return neighbourRefusal(path, neighbour);
}

void refuseStrayNeighbours(const QString &name, const QString &path)
{
    const QByteArray local = QFile::encodeName(name);
    const std::string engine = engineName(local.constData());
    if (const StrayNeighbour stray = strayNeighbourOf(engine.empty() ? local.toStdString() : engine))
        throw neighbourRefusal(path, QFile::decodeName(QByteArray::fromStdString(stray.name)), stray.besideEncrypted);
}

} // namespace maint

EngineWriteLock::EngineWriteLock(const ExclusiveUse &held, const QString &password, UnfinishedChange unfinished,
                                 bool alone)
    : m_held(held), m_file(std::make_unique<EngineFile>())
{
    const QString &path = held.path();
    requireFileMeant(path, identityOfName(path), held.file());
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString name = real.isEmpty() ? path : real;
    const QString journal = name + QStringLiteral("-journal");
    // A repair rolls another program's unfinished change back first
    // (through a connection that may write, checked to open the file held
    // before it reads anything): what it then copies and reads is the file
    // as that program's last commit left it.
    if (unfinished != RefuseUnfinished)
        repair::rollBackCrashedChange(name, password, held.file());
    // Writers of a file in write-ahead-log mode lock another file: the
    // file goes back to a rollback journal first, while nobody else has it
    // open. A damaged file a repair reads as it stands, still in the mode
    // (repair::playLogToRead), is held under the file's exclusive lock:
    // nobody else has it open meanwhile.
    bool exclusively = false;
    if (unfinished == RollBackUnfinished)
        exclusively = repair::playLogToRead(name, password, held.file());
    else
        leaveWriteAheadLog(name, password, held.file());
    if (const int e = m_file->open(QFile::encodeName(path).constData(), true); e != 0)
        throw DbError(err::CannotOpen,
                      QStringLiteral("Nie można otworzyć pliku bazy danych „%1” do zapisu. Sprawdź uprawnienia "
                                     "do pliku i folderu.")
                          .arg(shown(path)),
                      QString::fromLocal8Bit(std::strerror(e)));
    requireFileMeant(path, identityOfOpened(*m_file, path), held.file());
    const QDeadlineTimer deadline(maintenanceOptions({}, false, false).busyTimeoutMs);
    auto lock = [&] {
        if (exclusively)
            return m_file->lockExclusively();
        if (!alone)
            return m_file->lockForWriting();
        // Through the exclusive lock (nobody else reads), back to the
        // shared one and on to the write lock.
        int rc = m_file->lockExclusively();
        if (rc == SQLITE_OK) {
            sqlite3_file *f = m_file->handle();
            f->pMethods->xUnlock(f, SQLITE_LOCK_SHARED);
            rc = m_file->lockForWriting();
        }
        return rc;
    };
    int rc = lock();
    while (rc == SQLITE_BUSY && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rc = lock();
    }
    if (rc != SQLITE_OK)
        throw busyElsewhere(path, QString::fromUtf8(sqlite3_errstr(rc)), rc);
    // Under the write lock nobody writes: a journal beside the file is a
    // change another program began and never finished (it was killed), and
    // the file holds part of it. Copied or renamed now, the file would keep
    // the half change, or the journal would stay behind under the old name.
    // The program's next opening of the file rolls it back. (A journal a
    // repair's rollback left, one the engine does not play over this file,
    // is the damage the repair reads the file through.)
    if (unfinished == SettleUnfinished && journalStands(journal))
        throw DbError(err::Exclusive,
                      QStringLiteral("Obok pliku „%1” leży dziennik „%2”, którego nie można wycofać do tego pliku "
                                     "(należy do innego pliku, jest uszkodzony albo plik ma inne hasło). Nowa kopia "
                                     "pod tą nazwą byłaby czytana razem z nim, więc plik nie został zastąpiony. "
                                     "Przenieś ten dziennik w inne miejsce i spróbuj ponownie.")
                          .arg(shown(path), shown(journal)));
    if (unfinished == RefuseUnfinished && journalStands(journal))
        throw DbError(err::Exclusive,
                      QStringLiteral("Obok bazy danych „%1” leży dziennik „%2” zmiany, której inny program nie "
                                     "dokończył (został zamknięty w jej trakcie), a plik bazy zawiera jej część. "
                                     "Otwórz bazę w programie (zmiana zostanie wtedy wycofana) i spróbuj ponownie.")
                          .arg(shown(path), shown(journal)));
}

EngineWriteLock::~EngineWriteLock() = default;

HeldTarget::HeldTarget(const QString &path, const QString &password)
{
    // The name as the engine will open it: a link followed to its file.
    const QString name = realName(path);
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0) {
        refuseStrayNeighbours(name, path);
        return;
    }
    hold(path, {}, password, EngineWriteLock::SettleUnfinished);
}

HeldTarget::HeldTarget(const QString &path, const FileIdentity &expected, const QString &password,
                       EngineWriteLock::UnfinishedChange unfinished)
{
    hold(path, expected, password, unfinished);
}

void HeldTarget::hold(const QString &path, const FileIdentity &expected, const QString &password,
                      EngineWriteLock::UnfinishedChange unfinished)
{
    m_use = std::make_unique<ExclusiveUse>(path, expected);
    // A file that could not be replaced is refused before it is settled.
    replaceableName(path);
    m_lock = std::make_unique<EngineWriteLock>(*m_use, password, unfinished);
}

HeldTarget::~HeldTarget()
{
    // The write lock before the use lock it stands on.
    m_lock.reset();
    m_use.reset();
}

namespace {

void copyBytes(const QString &path, const QString &targetPath, bool replaceExisting,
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
    requireFileMeant(path, identityOfOpened(file, path));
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

} // namespace

void copyFile(const QString &path, const QString &targetPath, bool replaceExisting,
              const std::function<void(const QString &copyPath)> &beforeCommit)
{
    if (replaceExisting && holdsExclusiveUse(targetPath))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Plik bazy danych „%1” zajęty na czas operacji można zastąpić tylko razem z "
                                     "blokadą zapisu innych programów.")
                          .arg(shown(targetPath)));
    copyBytes(path, targetPath, replaceExisting, beforeCommit);
}

void replaceDatabase(const EngineWriteLock &settled, const QString &from,
                     const std::function<void(const QString &copyPath)> &beforeCommit)
{
    const ExclusiveUse &held = settled.held();
    requireFileMeant(held.path(), identityOfName(held.path()), held.file());
    copyBytes(from, held.path(), true, beforeCommit);
}

bool renameDatabase(const EngineWriteLock &settled, const QString &to)
{
    const QString &from = settled.held().path();
    const FileIdentity file = settled.held().file();
    // The same file under a name that differs in the letters' case alone
    // (a file system that ignores case): through a name of its own.
    if (sameFile(from, to) && identityOfName(to) == file) {
        const QString between = from + QStringLiteral(".zmiana.tmp");
        if (!renameHeld(from, between, file))
            return false;
        if (renameHeld(between, to, file))
            return true;
        if (!renameHeld(between, from, file))
            throw DbError(err::General,
                          QStringLiteral("Nie udało się zmienić nazwy bazy danych „%1” ani przywrócić jej dawnej "
                                         "nazwy: plik bazy leży teraz pod nazwą „%2”.")
                              .arg(shown(from), shown(between)));
        return false;
    }
    return renameHeld(from, to, file);
}

} // namespace platform::db
