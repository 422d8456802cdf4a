#include "platform/db/maintenance.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/neighbours.h"

#include "platform/db/copyproof.h"

#include "platform/db/database.h"
#include "platform/db/mappedread.h"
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

// The progress of the maintenance this thread runs (MaintenanceProgress).
thread_local MaintenanceStep *t_step = nullptr;

bool stepsWanted() { return t_step && *t_step; }

// The engine's instructions between two looks of its progress handler.
constexpr int kEngineStride = 50000;

} // namespace

MaintenanceProgress::MaintenanceProgress(MaintenanceStep step) : m_step(std::move(step)), m_previous(t_step)
{
    t_step = &m_step;
}

MaintenanceProgress::~MaintenanceProgress() { t_step = m_previous; }

namespace maint {

qint64 strideOf(qint64 total) { return std::max<qint64>(qint64(16) << 20, total / 50); }

DbError interrupted()
{
    return DbError(err::Interrupted, QStringLiteral("Operację przerwano na żądanie użytkownika."));
}

void step(qint64 done, qint64 total, const QString &what)
{
    if (stepsWanted() && !(*t_step)(done, total, what))
        throw interrupted();
}

EngineSteps::EngineSteps(Database &db, QString what, QString growing, qint64 total)
    : m_db(db), m_what(std::move(what)), m_growing(QFile::encodeName(growing)), m_total(total)
{
    if (stepsWanted() && db.handle())
        sqlite3_progress_handler(db.handle(), kEngineStride, &EngineSteps::handler, this);
}

EngineSteps::~EngineSteps()
{
    if (m_db.handle())
        sqlite3_progress_handler(m_db.handle(), 0, nullptr, nullptr);
}

int EngineSteps::handler(void *p)
{
    auto *self = static_cast<EngineSteps *>(p);
    if (self->m_stopped)
        return 1;
    if (!stepsWanted())
        return 0;
    qint64 done = 0;
    if (!self->m_growing.isEmpty()) {
        struct stat st {};
        if (::stat(self->m_growing.constData(), &st) == 0)
            done = qint64(st.st_size);
        if (done < self->m_next)
            return 0;
        self->m_next = done + strideOf(self->m_total);
    } else if (self->m_calls++ % 64 != 0) {
        return 0;
    }
    // Nothing may be thrown through the engine: a failing step stops it.
    try {
        self->m_stopped = !(*t_step)(done, self->m_growing.isEmpty() ? 0 : self->m_total, self->m_what);
    } catch (...) {
        self->m_stopped = true;
    }
    return self->m_stopped ? 1 : 0;
}

DbError EngineSteps::rethrown(const DbError &e) const { return m_stopped ? interrupted() : e; }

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

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool hasPlainHeader(const QString &path)
{
    return fileHeader(QFile::encodeName(path).constData()).plain();
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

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

QStringList integrityLines(Database &db, bool quick, int most, bool *stopped)
{
    QStringList lines;
    QString sql = quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check");
    if (most > 0)
        sql += QStringLiteral("(%1)").arg(most);
    Statement stmt = db.prepare(sql);
    if (stopped)
        *stopped = false;
    const QString what = QStringLiteral("sprawdzanie spójności bazy");
    step(0, 0, what);
    const EngineSteps steps(db, what);
    // One row per problem, though one row may hold several lines.
    bool rows = false;
    for (;;) {
        try {
            if (!stmt.step())
                break;
        } catch (const DbError &e) {
            if (const DbError own = steps.rethrown(e); own.number() == err::Interrupted)
                throw own;
            if (!stopped || !rows)
                throw;
            *stopped = true;
            break;
        }
        rows = true;
        for (const QString &line : stmt.value(0).toString().split(u'\n', Qt::SkipEmptyParts))
            // "*** in database main ***" only heads the problems that follow.
            if (!(line.startsWith(QLatin1StringView("*** in database "))
                  && line.endsWith(QLatin1StringView(" ***"))))
                lines << line;
    }
    if (lines == QStringList{QStringLiteral("ok")})
        lines.clear();
    return lines;
}

} // namespace maint

namespace {

// Writes what the file holds to the disk.
void flushFile(const QString &path)
{
    EngineFile f;
    int e = f.open(QFile::encodeName(path).constData());
    if (e == 0)
        e = f.sync();
    if (e != 0)
        throw writeError(e, path);
}

// Writes `source` (open, exclusive) into a new file `copyPath` encrypted with
// `newPassword` (plain when empty), checks the copy and returns once it is
// on the disk. The checks: integrity, the same objects, the same number of
// rows in every table, the same AUTOINCREMENT counters and the same header
// fields the program sets (user_version, application_id). An encrypted copy
// gets `pageSize` (0: the source's page size; a plain source's encrypted
// copy gets the size of new files); a plain copy of an encrypted file gets
// the page size of new plain files.
void writeVerifiedCopy(Database &source, const QString &copyPath, const QString &newPassword,
                       int pageSize = 0)
{
    const bool encrypted = !newPassword.isEmpty();
    if (!isCipherPageSize(pageSize))
        pageSize = source.cipherPageSize() ? source.cipherPageSize() : kNewCipherPageSize;
    {
        // The engine's own copy (VACUUM INTO) writes every table and index
        // anew into `copyPath`, the empty file of a TempCopy, with the
        // header fields of the source; the copy is opened through the page
        // cipher under the key named here. Its page size and reserve are
        // the ones the source's connection asks for: the page size first,
        // since asking for one asks for no reserve.
        std::optional<KeyForOpen> key;
        if (encrypted) {
            QByteArray pass = newPassword.toUtf8();
            key.emplace(copyPath.toUtf8().constData(), std::string_view(pass.constData(), std::size_t(pass.size())),
                        pageSize);
            OPENSSL_cleanse(pass.data(), std::size_t(pass.size()));
        }
        if (encrypted || source.cipherPageSize())
            source.execute(QStringLiteral("PRAGMA main.page_size = %1")
                               .arg(encrypted ? pageSize : kNewPlainPageSize));
        if (encrypted) {
            // The room at the end of each page for its cipher data: a copy
            // written without it could not be encrypted.
            int reserve = kCipherReserve;
            if (const int rc = sqlite3_file_control(source.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
                rc != SQLITE_OK)
                throw DbError(err::General,
                              QStringLiteral("Nie można przygotować zaszyfrowanej kopii bazy danych „%1”: silnik "
                                             "bazy danych nie zostawił na stronach kopii miejsca na dane szyfru.")
                                  .arg(shown(source.path())),
                              QString::fromUtf8(sqlite3_errstr(rc)), rc);
        }
        // A copy that fails is thrown away: one flush of the whole file at
        // the end, after its check.
        source.execute(QStringLiteral("PRAGMA main.synchronous = OFF"));
        // The new copy grows towards the size of the file (less what
        // compaction leaves out).
        const QString what = QStringLiteral("zapisywanie nowej kopii bazy");
        const qint64 total = QFileInfo(source.path()).size();
        step(0, total, what);
        const EngineSteps steps(source, what, copyPath, total);
        try {
            source.execute(QStringLiteral("VACUUM INTO ?"), {copyPath});
        } catch (const DbError &e) {
            throw steps.rethrown(e);
        }
        startWriteback(copyPath);
    }

    Database copy;
    openCopyForCheck(copy, copyPath, newPassword, pageSize);
    if (!newPassword.isEmpty() && copy.cipherPageSize() != pageSize)
        throw verificationFailed(QStringLiteral("rozmiar strony"));
    // The engine built each index from its table just now, and the row
    // counts below compare the tables with the original's.
    checkCopyIntegrity(copy);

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
    const QString application = QStringLiteral("PRAGMA application_id");
    if (source.scalar(version) != copy.scalar(version) || source.scalar(application) != copy.scalar(application))
        throw verificationFailed(QStringLiteral("wersja struktury"));
    copy.close();
    flushFile(copyPath);
}

// Compaction and a change of password: copy, verify, swap. Any failure
// removes the copy and leaves the original untouched.
void rewrite(const ExclusiveUse &held, const QString &oldPassword, const QString &newPassword,
             const QString &failurePrefix, int pageSize = 0)
{
    const QString &path = held.path();
    const QString kept = QStringLiteral(" Plik bazy danych pozostał bez zmian.");
    const auto failed = [&](const DbError &e) {
        if (e.number() == err::DiskFull)
            return DbError(err::DiskFull,
                           failurePrefix
                               + QStringLiteral(" Za mało miejsca na dysku: potrzeba co najmniej "
                                                "tyle wolnego miejsca, ile zajmuje plik bazy "
                                                "danych. Zwolnij miejsce i spróbuj ponownie.")
                               + kept,
                           e.detail(), e.engineCode());
        return DbError(e.number(), failurePrefix + u' ' + e.message() + kept, e.detail(), e.engineCode(),
                       e.source());
    };
    // The file held, and only that file: refused before anything is copied
    // when the name leads elsewhere now, or when the file cannot be replaced
    // under the name that leads to it. Settled (EngineWriteLock): its own
    // log and crash journal are behind it; refused while another program
    // is reading or writing it; and from here to the swap no other program
    // may begin to write it (one that did would commit into the file the
    // copy replaces), though it may read. The file itself is only read:
    // opened read-only, its shared lock kept to the end.
    QString name;
    Database source;
    std::optional<EngineWriteLock> settled;
    try {
        requireFileMeant(path, identityOfName(path), held.file());
        name = replaceableName(path);
        settled.emplace(held, oldPassword, EngineWriteLock::SettleUnfinished, true);
        // The file the engine opens is the one held.
        OpenOptions options = maintenanceOptions(oldPassword, true, true);
        options.file = held.file();
        source.open(name, options);
    } catch (const DbError &e) {
        throw failed(e);
    }
    // The copy reads every page once: the library's small cache serves it.
    source.execute(QStringLiteral("PRAGMA cache_size = -2000"));
    std::optional<TempCopy> temp;
    try {
        temp.emplace(name, name);
        writeVerifiedCopy(source, temp->path(), newPassword, pageSize);
        temp->commit(true);
        if (!newPassword.isEmpty())
            rememberCipherPageSize(path, isCipherPageSize(pageSize) ? pageSize
                                         : source.cipherPageSize() ? source.cipherPageSize()
                                                                   : kNewCipherPageSize);
    } catch (const DbError &e) {
        // A new file that took the name and then failed says so itself:
        // the file did not stay as it was.
        if (temp && temp->committed())
            throw DbError(e.number(), failurePrefix + u' ' + e.message(), e.detail(), e.engineCode(), e.source());
        throw failed(e);
    }
    source.close();
}

} // namespace

void copyDatabase(const QString &path, const QString &password, const QString &targetPath,
                  bool replaceExisting, const FileIdentity &expected)
{
    if (!replaceExisting && QFileInfo::exists(targetPath))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Plik „%1” już istnieje.").arg(shown(targetPath)));
    // Other users keep working: the copy is read inside a read transaction
    // (a writer's commit waits for its end), not from a file held alone.
    // Only this program's own maintenance of the file (the use lock's
    // exclusive side) keeps it out. The file copied is read, never written:
    // opened read-only (what stands beside it was weighed as it opened).
    OpenOptions options = maintenanceOptions(password, true, false);
    options.useLock = true;
    options.busyTimeoutMs = defaultBusyTimeoutMs();
    // The file meant, checked on the engine's descriptor before the first
    // read: another file put under the name is refused before a journal
    // beside it is played into it.
    options.file = expected;
    Database source;
    source.open(path, options);
    // The file the engine opened is the one meant, not one put under the
    // name meanwhile.
    const FileIdentity opened = source.fileIdentity();
    requireFileMeant(path, opened, expected);
    // A copy that takes the place of a file (the last good copy) passes
    // the full check first.
    const bool replacing = replaceExisting && QFileInfo::exists(targetPath);
    TempCopy temp(targetPath, path);
    try {
        std::optional<PageCopy> pages;
        {
            source.execute(QStringLiteral("BEGIN"));
            // The first read takes the read lock, kept until the end.
            source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            const QString mode = source.scalar(QStringLiteral("PRAGMA journal_mode")).toString();
            if (mode.compare(QLatin1StringView("wal"), Qt::CaseInsensitive) != 0)
                pages.emplace(source, temp, password);
            source.execute(QStringLiteral("COMMIT"));
        }
        source.close();
        if (pages) {
            pages->finish(replacing);
        } else {
            // A write-ahead log holds committed pages outside the file: the
            // engine copies them, while no other connection of this program
            // has the file. The log is read and left as it is (a read-only
            // connection cannot hold such a file alone); the copy is the
            // state one read saw, and a commit of another program that
            // changes what the copy's check counts fails the check.
            const ExclusiveUse use(path, opened);
            OpenOptions alone = maintenanceOptions(password, true, false);
            alone.file = opened;
            source.open(path, alone);
            requireFileMeant(path, source.fileIdentity(), opened);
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

void compactDatabase(const ExclusiveUse &held, const QString &password, int pageSize)
{
    rewrite(held, password, password,
            QStringLiteral("Defragmentacja bazy danych „%1” nie powiodła się.").arg(shown(held.path())), pageSize);
}

void compactDatabase(const QString &path, const QString &password, int pageSize)
{
    const ExclusiveUse use(path);
    compactDatabase(use, password, pageSize);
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
    const ExclusiveUse use(path);
    rewrite(use, password, password, failed, pageSize);
    return pageSize;
}

void changePassword(const ExclusiveUse &held, const QString &oldPassword, const QString &newPassword)
{
    rewrite(held, oldPassword, newPassword,
            QStringLiteral("Zmiana hasła bazy danych „%1” nie powiodła się.").arg(shown(held.path())));
}

void changePassword(const QString &path, const QString &oldPassword, const QString &newPassword)
{
    const ExclusiveUse use(path);
    changePassword(use, oldPassword, newPassword);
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
} // namespace platform::db
