// The test replaces OpenSSL's random source with one that fails.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "platform/db/database.h"
#include "dberrors.h"
#include "platform/db/maintenance.h"
#include "platform/db/ciphercontexts.h"
#include "platform/db/pagecipher.h"
#include "platform/db/pagememory.h"
#include "platform/db/storedpages.h"
#include "fixtures/pamiec.h"
#include "fixtures/plikbazy.h"

#include <openssl/rand.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace platform::db;

namespace {

using fixture::fileBytes;

// The rows both sides write, and the digest of them.
const QString kFill = QStringLiteral(
    "CREATE TABLE t (id INTEGER PRIMARY KEY, tekst TEXT, dane BLOB);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
    "INSERT INTO t SELECT i, printf('wiersz %05d', i), "
    "CAST(printf('%.*c', 1500 + i * 7, char(65 + i % 26)) AS BLOB) FROM n;");
const QString kDigest = QStringLiteral(
    "SELECT count(*) || '|' || sum(id) || '|' || sum(length(dane)) || '|' || max(tekst) || '|' "
    "|| hex(substr(max(dane), 1, 4)) FROM t");

// A change of many pages, page 1 among them, that a crash leaves half done.
const QString kCrashedChange = QStringLiteral(
    "PRAGMA cache_size = 5; BEGIN; UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane)) "
    "WHERE id % 3 = 0; INSERT INTO t (tekst, dane) SELECT 'nowy', randomblob(600) FROM t WHERE id <= 50;");

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The file through the encryption library's own command-line tool
// (sqlcipher; a plain file, without a password): "zapisz" writes the known
// rows into a new file, "czytaj" checks every page; either prints the
// rows' digest.
Run library(const QString &command, const QString &path, const QString &password, int pageSize)
{
    // Without a password, a plain file: the tool is then the library's own.
    QString script = password.isEmpty() ? QString()
                                        : QStringLiteral("PRAGMA key = %1;\nPRAGMA cipher_page_size = %2;\n")
                                              .arg(sqlQuote(password))
                                              .arg(pageSize);
    if (command == QLatin1String("zapisz"))
        script += kFill + u'\n';
    else
        script += QStringLiteral("PRAGMA integrity_check;\n");
    script += kDigest + QStringLiteral(";\n");
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-bail"), QStringLiteral("-batch"), path});
    Run r;
    if (!p.waitForStarted(30000))
        return r;
    p.write(script.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // The check's one line "ok" before the digest.
    if (command != QLatin1String("zapisz") && r.code == 0) {
        if (lines.size() != 2 || lines.first() != QLatin1String("ok")) {
            r.code = 1;
            r.err = lines.join(u' ');
        } else {
            lines.removeFirst();
        }
    }
    r.out = lines.join(u'\n');
    if (r.code == 0 && !r.err.isEmpty())
        r.code = 1;
    return r;
}

OpenOptions opening(const QString &password, bool create = false, int pageSize = 0)
{
    OpenOptions o;
    o.password = password;
    o.create = create;
    o.cipherPageSize = pageSize;
    return o;
}

QString digestOf(const QString &path, const QString &password)
{
    Database db;
    OpenOptions o = opening(password);
    o.readOnly = true;
    db.open(path, o);
    return db.scalar(kDigest).toString();
}

// The rows' digest of a file opened to be written, or the error the open
// or the read gave.
QString writableDigest(const QString &path, const QString &password)
{
    try {
        Database db;
        db.open(path, opening(password));
        return db.scalar(kDigest).toString();
    } catch (const DbError &e) {
        return QStringLiteral("błąd %1: %2 (%3)").arg(e.number()).arg(e.message(), e.detail());
    }
}

// The rows' digest of a file opened read-only, or the message the open or
// the read gave.
QString readOnlyDigest(const QString &path, const QString &password)
{
    try {
        return digestOf(path, password);
    } catch (const DbError &e) {
        return e.message();
    }
}

// Whether the file's check finds something wrong (or cannot be run at all).
bool checkFails(const QString &path, const QString &password)
{
    try {
        return !integrityCheck(path, password).isEmpty();
    } catch (const DbError &) {
        return true;
    }
}

void overwrite(const QString &path, qint64 at, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The engine's unix layer reads files with pread64; in its place, a read
// that fails, when armed, the `nth` read of the 4 bytes at `failAt` of a
// rollback journal (the number of a record the engine reads back).
struct ReadFault {
    sqlite3_syscall_ptr pread64 = nullptr;
    std::atomic<qint64> failAt{-1};
    std::atomic<int> nth{2};
    std::atomic<int> reads{0};
    std::atomic<int> failed{0};
};
ReadFault g_fault;

// The file a descriptor of this process is open on ends in "-journal".
bool isJournal(int fd)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)).endsWith(QLatin1String("-journal"));
}

ssize_t faultyPread64(int fd, void *buffer, size_t count, off_t offset)
{
    if (count == 4 && offset == g_fault.failAt.load()) {
        if (isJournal(fd) && ++g_fault.reads == g_fault.nth.load()) {
            ++g_fault.failed;
            errno = EIO;
            return -1;
        }
    }
    return reinterpret_cast<ssize_t (*)(int, void *, size_t, off_t)>(g_fault.pread64)(fd, buffer, count, offset);
}

// From now on the engine cannot let go of a rollback journal in any of
// its modes: deleting it, cutting it to nothing or zeroing its header
// fails, so a commit ends with every page written and its journal whole.
void keepJournals()
{
    static sqlite3_syscall_ptr unlinkCall, truncateCall, writeCall;
    sqlite3_vfs *unix = sqlite3_vfs_find("unix");
    unlinkCall = unix->xGetSystemCall(unix, "unlink");
    truncateCall = unix->xGetSystemCall(unix, "ftruncate");
    writeCall = unix->xGetSystemCall(unix, "pwrite64");
    unix->xSetSystemCall(unix, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(+[](const char *name) {
                             if (QByteArray(name).endsWith("-journal")) {
                                 errno = EACCES;
                                 return -1;
                             }
                             return reinterpret_cast<int (*)(const char *)>(unlinkCall)(name);
                         }));
    unix->xSetSystemCall(unix, "ftruncate", reinterpret_cast<sqlite3_syscall_ptr>(+[](int fd, off_t size) {
                             if (isJournal(fd)) {
                                 errno = EIO;
                                 return -1;
                             }
                             return reinterpret_cast<int (*)(int, off_t)>(truncateCall)(fd, size);
                         }));
    unix->xSetSystemCall(unix, "pwrite64",
                         reinterpret_cast<sqlite3_syscall_ptr>(+[](int fd, const void *b, size_t n, off_t at) {
                             if (n == 28 && at == 0 && isJournal(fd)) {
                                 errno = EIO;
                                 return ssize_t(-1);
                             }
                             return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(writeCall)(
                                 fd, b, n, at);
                         }));
}

// The end of a writer at an exact I/O event: in a child process, every
// write, cut and deletion the engine's unix layer makes (pwrite64,
// ftruncate, unlink) is an event; the child ends (as a killed process
// ends: what it wrote stays, nothing more) just before event number
// `g_kill.at`, or, with -1, runs to its end and tells its events.
struct IoEvent {
    char what = 'w';        // 'w' write, 't' cut, 'u' deletion
    bool journal = false;   // of a file whose name ends in "-journal"
    qint64 size = 0;        // the bytes written; the size cut to
    qint64 at = 0;          // where written
};
struct KillSwitch {
    sqlite3_syscall_ptr write = nullptr, truncate = nullptr, unlink = nullptr;
    long at = -1;
    std::vector<IoEvent> events;
};
KillSwitch g_kill;

void ioEvent(const IoEvent &e)
{
    if (g_kill.at >= 0 && long(g_kill.events.size()) == g_kill.at)
        ::_exit(0);
    g_kill.events.push_back(e);
}

void installKillSwitch(long endAt)
{
    sqlite3_vfs *unix = sqlite3_vfs_find("unix");
    g_kill.at = endAt;
    g_kill.events.clear();
    g_kill.write = unix->xGetSystemCall(unix, "pwrite64");
    g_kill.truncate = unix->xGetSystemCall(unix, "ftruncate");
    g_kill.unlink = unix->xGetSystemCall(unix, "unlink");
    unix->xSetSystemCall(unix, "pwrite64",
                         reinterpret_cast<sqlite3_syscall_ptr>(+[](int fd, const void *b, size_t n, off_t at) {
                             ioEvent({'w', isJournal(fd), qint64(n), qint64(at)});
                             return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(g_kill.write)(
                                 fd, b, n, at);
                         }));
    unix->xSetSystemCall(unix, "ftruncate", reinterpret_cast<sqlite3_syscall_ptr>(+[](int fd, off_t size) {
                             ioEvent({'t', isJournal(fd), qint64(size), 0});
                             return reinterpret_cast<int (*)(int, off_t)>(g_kill.truncate)(fd, size);
                         }));
    unix->xSetSystemCall(unix, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(+[](const char *name) {
                             ioEvent({'u', QByteArray(name).endsWith("-journal"), 0, 0});
                             return reinterpret_cast<int (*)(const char *)>(g_kill.unlink)(name);
                         }));
}

// What the stock engine's own tool makes of a file and the journal beside
// it (on copies of both): the rows' digest after a check that finds
// nothing wrong, else "błąd" and what it said. Plain: the sqlite3 tool of
// the engine the program links; encrypted: the sqlcipher tool.
QString stockResult(const QString &path, const QString &password, int pageSize)
{
    const QString copy = path + QStringLiteral(".stock");
    for (const QString &suffix : {QString(), QStringLiteral("-journal")}) {
        QFile::remove(copy + suffix);
        if (QFileInfo::exists(path + suffix) && !QFile::copy(path + suffix, copy + suffix))
            return QStringLiteral("błąd kopii");
    }
    QString script = password.isEmpty() ? QString()
                                        : QStringLiteral("PRAGMA key = %1;\nPRAGMA cipher_page_size = %2;\n")
                                              .arg(sqlQuote(password))
                                              .arg(pageSize);
    script += QStringLiteral("PRAGMA integrity_check;\n") + kDigest + QStringLiteral(";\n");
    QProcess p;
    p.start(password.isEmpty() ? QStringLiteral("sqlite3") : QStringLiteral("sqlcipher"),
            {QStringLiteral("-bail"), QStringLiteral("-batch"), copy});
    if (!p.waitForStarted(30000))
        return QStringLiteral("błąd: brak narzędzia");
    p.write(script.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return QStringLiteral("błąd: narzędzie nie skończyło");
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    for (const QString &suffix : {QString(), QStringLiteral("-journal")})
        QFile::remove(copy + suffix);
    if (p.exitCode() != 0 || !err.isEmpty() || lines.size() != 2 || lines.first() != QLatin1String("ok"))
        return QStringLiteral("błąd: %1 %2").arg(lines.join(u' '), err);
    return lines.last();
}

void installReadFault()
{
    QCOMPARE(startEngine(), SQLITE_OK);
    sqlite3_vfs *unix = sqlite3_vfs_find("unix");
    QVERIFY(unix && unix->xGetSystemCall && unix->xSetSystemCall);
    g_fault.pread64 = unix->xGetSystemCall(unix, "pread64");
    QVERIFY(g_fault.pread64);
    QCOMPARE(unix->xSetSystemCall(unix, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(faultyPread64)),
             SQLITE_OK);
}

// A 4-byte number of a journal (most significant byte first).
quint32 journalWord(const QByteArray &journal, qint64 at)
{
    return (quint32(quint8(journal[at])) << 24) | (quint32(quint8(journal[at + 1])) << 16)
           | (quint32(quint8(journal[at + 2])) << 8) | quint32(quint8(journal[at + 3]));
}

// Where the first record of a journal begins: after a header of the sector
// size it states.
qint64 firstRecordAt(const QByteArray &journal)
{
    return journal.size() >= 28 ? qint64(journalWord(journal, 20)) : -1;
}

// Whether a journal holds a record of page `number`, read header by header
// as the engine reads it.
bool journalHoldsPage(const QByteArray &journal, quint32 number, int pageSize)
{
    const qint64 sector = firstRecordAt(journal);
    const qint64 record = pageSize + 8;
    for (qint64 header = 0; sector > 0 && header + 28 <= journal.size();) {
        qint64 records = journalWord(journal, header + 8);
        qint64 at = header + sector;
        if (records == 0xffffffff)
            records = (journal.size() - at) / record;
        for (; records > 0 && at + record <= journal.size(); --records, at += record)
            if (journalWord(journal, at) == number)
                return true;
        header = (at + sector - 1) / sector * sector;
    }
    return false;
}

// Where the page number of the first record of a journal whose page is not
// page 1 stands.
qint64 recordOfALaterPage(const QByteArray &journal, int pageSize)
{
    for (qint64 at = firstRecordAt(journal); at >= 0 && at + 8 + pageSize <= journal.size(); at += 8 + pageSize)
        if (journalWord(journal, at) != 1)
            return at;
    return -1;
}

void alterByte(const QString &path, qint64 at)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    char c = 0;
    QVERIFY(f.getChar(&c));
    QVERIFY(f.seek(at));
    QVERIFY(f.putChar(char(c ^ 0x5a)));
}

// While it stands, OpenSSL's random bytes cannot be had.
class RandomFails {
public:
    RandomFails() : m_before(RAND_get_rand_method()) { RAND_set_rand_method(&kFailing); }
    ~RandomFails() { RAND_set_rand_method(m_before); }
    RandomFails(const RandomFails &) = delete;
    RandomFails &operator=(const RandomFails &) = delete;

private:
    static int fail(unsigned char *, int) { return 0; }
    static int status() { return 0; }
    static constexpr RAND_METHOD kFailing = {nullptr, fail, nullptr, nullptr, fail, status};
    const RAND_METHOD *m_before;
};

} // namespace

class Tstpagecipher : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;
    const QString m_password = QStringLiteral("Zażółć gęślą jaźń 7");

    QString newPath() { return m_dir.filePath(QStringLiteral("szyfr%1.mdb").arg(++m_counter)); }

    // A file of the known rows written by this program; its digest.
    QString makeOurs(const QString &path, int pageSize)
    {
        Database db;
        db.open(path, opening(m_password, true, pageSize));
        db.executeScript(kFill);
        return db.scalar(kDigest).toString();
    }

    // A plain file of `rows` rows on pages of `pageSize`, written in
    // `commits` transactions (its change counter counts them), each row's
    // text beginning with `word`; its digest.
    QString makePlain(const QString &path, int pageSize, int rows, int commits,
                      const QString &word = QStringLiteral("wiersz"))
    {
        Database db;
        db.open(path, opening(QString(), true));
        db.execute(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
        db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, tekst TEXT, dane BLOB)"));
        for (int c = 0; c < commits; ++c)
            db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                      "INSERT INTO t SELECT i, printf('%3 %05d', i), randomblob(300) FROM n")
                           .arg(rows * c / commits + 1)
                           .arg(rows * (c + 1) / commits)
                           .arg(word));
        if (db.scalar(QStringLiteral("PRAGMA page_size")).toInt() != pageSize)
            return QString();
        return db.scalar(kDigest).toString();
    }

    // The keys of the encrypted file `file` (its bytes) under m_password.
    std::unique_ptr<PageKeys> keysOf(const QByteArray &file)
    {
        const QByteArray password = m_password.toUtf8();
        return std::make_unique<PageKeys>(std::string_view(password.constData(), std::size_t(password.size())),
                                          reinterpret_cast<const unsigned char *>(file.constData()));
    }

    // The change counter of page 1 of the encrypted file at `path`, in the
    // clear (0 when it does not open).
    quint32 firstPageCounter(const QString &path, int pageSize)
    {
        QByteArray page = fileBytes(path).left(pageSize);
        auto *bytes = reinterpret_cast<unsigned char *>(page.data());
        return page.size() == pageSize && keysOf(page)->openPage(bytes, bytes, pageSize, 1) ? journalWord(page, 24)
                                                                                             : 0;
    }

    // Page 1 of the encrypted file at `path` sealed anew under its keys
    // with the change counter `counter` in the clear.
    void setFirstPageCounter(const QString &path, int pageSize, quint32 counter)
    {
        QByteArray page = fileBytes(path).left(pageSize);
        QCOMPARE(page.size(), pageSize);
        auto *bytes = reinterpret_cast<unsigned char *>(page.data());
        const auto keys = keysOf(page);
        QVERIFY(keys->openPage(bytes, bytes, pageSize, 1));
        for (int i = 0; i < 4; ++i)
            bytes[24 + i] = static_cast<unsigned char>(counter >> (24 - 8 * i));
        QVERIFY(keys->sealPage(bytes, bytes, pageSize, 1));
        overwrite(path, 0, page);
    }

    // A writer killed in the middle of `script` on the file at `path`
    // (encrypted on pages of `pageSize`; 0: plain), opened with `uriQuery`
    // (the engine's options of the file): the file and the journal it
    // leaves. `afterItsPages`: killed once its commit wrote every page
    // (page 1 too) into the file, before the journal was let go of.
    void killedWriter(const QString &path, int pageSize, const QString &script, const QString &uriQuery = {},
                      bool afterItsPages = false)
    {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const QByteArray name = path.toUtf8();
            const QByteArray pass = m_password.toUtf8();
            std::optional<KeyForOpen> key;
            if (pageSize != 0)
                key.emplace(name.constData(), std::string_view(pass.constData(), std::size_t(pass.size())), pageSize);
            const QByteArray uri = "file:" + name + (uriQuery.isEmpty() ? QByteArray() : "?" + uriQuery.toUtf8());
            sqlite3 *db = nullptr;
            int rc = openEngine(uri.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, key ? &*key : nullptr,
                                false);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK && afterItsPages) {
                keepJournals();
                rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? SQLITE_ERROR : SQLITE_OK;
            }
            ::_exit(rc == SQLITE_OK ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
    }

    // A writer of `script` on the file at `path` (encrypted on pages of
    // `pageSize`; 0: plain) in a child process, ended just before its I/O
    // event number `at` (-1: run to its end): the events it made (all of
    // them with -1; none otherwise).
    std::vector<IoEvent> writerEndedAt(const QString &path, int pageSize, const QString &script, long at)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            const QByteArray name = path.toUtf8();
            const QByteArray pass = m_password.toUtf8();
            std::optional<KeyForOpen> key;
            if (pageSize != 0)
                key.emplace(name.constData(), std::string_view(pass.constData(), std::size_t(pass.size())), pageSize);
            sqlite3 *db = nullptr;
            int rc = openEngine(name.constData(), &db, SQLITE_OPEN_READWRITE, key ? &*key : nullptr, false);
            installKillSwitch(at);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_close(db);
            const auto bytes = qint64(g_kill.events.size() * sizeof(IoEvent));
            const bool told = ::write(pipeEnds[1], g_kill.events.data(), std::size_t(bytes)) == bytes;
            ::_exit(rc == SQLITE_OK && told ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        QByteArray told;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            told.append(buffer, n);
        ::close(pipeEnds[0]);
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {};
        std::vector<IoEvent> events(std::size_t(told.size()) / sizeof(IoEvent));
        std::memcpy(events.data(), told.constData(), events.size() * sizeof(IoEvent));
        return events;
    }

    // After an open refused beside a journal: the file and the journal byte
    // for byte as they were, and so after the file's check too.
    void bothKept(const QString &path, const QString &journal, const QByteArray &file, const QByteArray &left,
                  const QString &password)
    {
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
        QCOMPARE(integrityCheck(path, password), QStringList());
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
    }

    // The same with the stock engine's own tool as the writer (encrypted:
    // the sqlcipher tool; plain: the sqlite3 tool), ended by a library of
    // the test's own loaded into it.
    std::vector<IoEvent> toolEndedAt(const QString &path, int pageSize, const QString &script, long at)
    {
        const QString log = path + QStringLiteral(".zdarzenia");
        QFile::remove(log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PELIKOR_TEST_KILLPOINT));
        if (at >= 0)
            env.insert(QStringLiteral("PELIKOR_KILL_AT"), QString::number(at));
        else
            env.insert(QStringLiteral("PELIKOR_KILL_LOG"), log);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(pageSize ? QStringLiteral("sqlcipher") : QStringLiteral("sqlite3"),
                {QStringLiteral("-bail"), QStringLiteral("-batch"), path});
        if (!p.waitForStarted(30000))
            return {};
        const QString key = pageSize ? QStringLiteral("PRAGMA key = %1;\nPRAGMA cipher_page_size = %2;\n")
                                           .arg(sqlQuote(m_password))
                                           .arg(pageSize)
                                     : QString();
        p.write((key + script + u'\n').toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0
            || !p.readAllStandardError().isEmpty())
            return {};
        std::vector<IoEvent> events;
        QFile f(log);
        if (at < 0 && f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n')) {
                const QList<QByteArray> w = line.split(' ');
                if (w.size() == 4)
                    events.push_back({w[0].at(0), w[1] == "J", w[2].toLongLong(), w[3].toLongLong()});
            }
        }
        QFile::remove(log);
        return events;
    }

    // The stock tool of the file's kind ended in the middle of
    // kCrashedChange and its commit on the file at `path` (encrypted on
    // pages of `pageSize`; 0: plain): once its commit wrote page 1
    // (`pageOneWritten`), else just before it let go of its journal.
    void toolCrashed(const QString &path, int pageSize, bool pageOneWritten)
    {
        const QString script = kCrashedChange + QStringLiteral("COMMIT;");
        const QByteArray before = fileBytes(path);
        const std::vector<IoEvent> events = toolEndedAt(path, pageSize, script, -1);
        const auto at = std::find_if(events.begin(), events.end(), [&](const IoEvent &e) {
            return pageOneWritten ? e.what == 'w' && !e.journal && e.at == 0 : e.what == 'u' && e.journal;
        });
        QVERIFY(at != events.end());
        QVERIFY(QFile::resize(path, 0));
        overwrite(path, 0, before);
        QVERIFY(toolEndedAt(path, pageSize, script, long(at - events.begin()) + pageOneWritten).empty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        installReadFault();
    }

    // A writer killed once its small cache and its commit had written its
    // pages, page 1 among them, into the file, and then a torn write in the
    // middle of page 1: the journal holds page 1 as it was, so the open
    // rolls the file back to its rows of before. The engine's journal in each of its modes that
    // keep a file, and with a sector larger than a 1 KB page (the journal's
    // header then fills a whole sector).
    void tornFirstPageIsRolledBack_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("uriQuery");
        for (const int pageSize : {1024, 4096})
            for (const char *mode : {"DELETE", "PERSIST", "TRUNCATE"})
                QTest::addRow("%d B, %s", pageSize, mode) << pageSize << QString::fromLatin1(mode) << QString();
        QTest::newRow("1024 B under a 4 KB sector, DELETE") << 1024 << "DELETE" << "psow=0";
        QTest::newRow("1024 B under a 4 KB sector, PERSIST") << 1024 << "PERSIST" << "psow=0";
        QTest::newRow("4096 B under a 4 KB sector, TRUNCATE") << 4096 << "TRUNCATE" << "psow=0";
    }
    void tornFirstPageIsRolledBack()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, mode);
        QFETCH(QString, uriQuery);
        const QString path = newPath();
        const QString digest = makeOurs(path, pageSize);
        const QByteArray before = fileBytes(path);
        killedWriter(path, pageSize,
                     QStringLiteral("PRAGMA journal_mode = %1; UPDATE t SET tekst = tekst WHERE id = 1;"
                                    "PRAGMA cache_size = 5; BEGIN; CREATE TABLE u (a);"
                                    "UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));")
                         .arg(mode),
                     uriQuery, true);
        const QByteArray journal = fileBytes(path + QStringLiteral("-journal"));
        QCOMPARE(firstRecordAt(journal), uriQuery.isEmpty() ? 512 : 4096);
        QVERIFY(fileBytes(path).left(pageSize) != before.left(pageSize));
        overwrite(path, pageSize / 2, QByteArray(100, char(0xA5)));

        QCOMPARE(writableDigest(path, m_password), digest);
        QCOMPARE(integrityCheck(path, m_password), QStringList());
        const Run r = library(QStringLiteral("czytaj"), path, m_password, pageSize);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, digest);
    }

    // A torn page 1 beside the journal of another file: the journal cannot
    // mend it and is not played; the message says so and names it, and
    // neither file changes.
    void tornFirstPageBesideAnotherFilesJournal()
    {
        const QString path = newPath();
        const QString other = newPath();
        const QString journal = path + QStringLiteral("-journal");
        makeOurs(path, 4096);
        makeOurs(other, 4096);
        killedWriter(other, 4096,
                     QStringLiteral("PRAGMA cache_size = 5; BEGIN; CREATE TABLE u (a);"
                                    "UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));"),
                     {}, true);
        QVERIFY(QFile::rename(other + QStringLiteral("-journal"), journal));
        overwrite(path, 2048, QByteArray(100, char(0xA5)));
        const QByteArray file = fileBytes(path);
        const QByteArray left = fileBytes(journal);
        const QString opened = writableDigest(path, m_password);
        QVERIFY2(opened.startsWith(QStringLiteral("błąd %1").arg(err::Corrupt))
                     && opened.contains(QStringLiteral("pierwszej strony"))
                     && opened.contains(QDir::toNativeSeparators(journal)),
                 qPrintable(opened));
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
    }

    // A hot journal is played back only when its first page image opens
    // under the keys that open the file. The file's own journal gives the
    // rows of before, whichever password was tried first; the journal of
    // another file of the same size, or of a smaller one, never changes the
    // file (nor cuts it short), stays as it is, and is named when the file
    // is opened to be written; read-only, the file opens as it is.
    void journalIsPlayedOnlyWhenItIsTheFiles_data()
    {
        QTest::addColumn<QString>("journalOf");
        QTest::addColumn<QString>("firstPassword");
        QTest::addColumn<int>("pageSize");
        for (const int pageSize : {1024, 4096})
            for (const char *of : {"own", "same size", "smaller"})
                for (const char *first : {"right", "empty", "wrong"})
                    QTest::addRow("%s journal, %s password first, %d B", of, first, pageSize)
                        << QString::fromLatin1(of) << QString::fromLatin1(first) << pageSize;
    }
    void journalIsPlayedOnlyWhenItIsTheFiles()
    {
        QFETCH(QString, journalOf);
        QFETCH(QString, firstPassword);
        QFETCH(int, pageSize);
        const QString change = QStringLiteral(
            "PRAGMA cache_size = 5; BEGIN; UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));");
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        const QString digest = makeOurs(path, pageSize);
        if (journalOf == QLatin1String("own")) {
            killedWriter(path, pageSize, change);
        } else {
            const QString other = newPath();
            makeOurs(other, pageSize);
            if (journalOf == QLatin1String("smaller")) {
                {
                    Database db;
                    db.open(other, opening(m_password));
                    db.execute(QStringLiteral("DELETE FROM t WHERE id > 100"));
                }
                compactDatabase(other, m_password);
                QVERIFY(QFileInfo(other).size() * 2 < QFileInfo(path).size());
            } else {
                QCOMPARE(QFileInfo(other).size(), QFileInfo(path).size());
            }
            killedWriter(other, pageSize, change);
            QVERIFY(QFile::rename(other + QStringLiteral("-journal"), journal));
        }
        const QByteArray file = fileBytes(path);
        const QByteArray left = fileBytes(journal);
        rememberCipherPageSize(path, 0);

        // A first try without the password, or with a wrong one: the file
        // and the journal as they were.
        if (firstPassword != QLatin1String("right")) {
            Database db;
            const QString tried = firstPassword == QLatin1String("empty") ? QString() : QStringLiteral("inne hasło");
            QCOMPARE(errorNumber([&] { db.open(path, opening(tried)); }), err::WrongPassword);
            QVERIFY(fileBytes(path) == file);
            QVERIFY(fileBytes(journal) == left);
        }
        if (journalOf == QLatin1String("own")) {
            QCOMPARE(writableDigest(path, m_password), digest);
            QCOMPARE(integrityCheck(path, m_password), QStringList());
            QVERIFY(!QFileInfo::exists(journal) || QFileInfo(journal).size() == 0);
            return;
        }
        Database db;
        try {
            db.open(path, opening(m_password));
            QFAIL("opened to be written beside another file's journal");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), err::CannotOpen);
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(journal)), qPrintable(e.message()));
        }
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
        QCOMPARE(readOnlyDigest(path, m_password), digest);
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
    }

    // A file with the hot journal of a killed writer: a reader that was
    // open as the writer died names the journal that must be played back
    // first, not a permission the file has; a read-only open after it
    // plays the journal back first, and the file is whole again.
    void readOnlyOpenNamesTheHotJournal()
    {
        const QString path = newPath();
        const QString digest = makeOurs(path, 4096);
        Database reader;
        OpenOptions o = opening(m_password);
        o.readOnly = true;
        reader.open(path, o);
        QCOMPARE(reader.scalar(kDigest).toString(), digest);
        killedWriter(path, 4096,
                     QStringLiteral("PRAGMA cache_size = 5; BEGIN;"
                                    "UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));"));
        const QString journal = path + QStringLiteral("-journal");
        // A reader that was open as the writer died.
        try {
            reader.scalar(kDigest);
            QFAIL("read beside a hot journal");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("dziennik niedokończonej zmiany")), qPrintable(e.message()));
            QVERIFY2(!e.message().contains(QStringLiteral("uprawnie")), qPrintable(e.message()));
        }
        reader.close();
        // A new read-only open (a check, a backup) rolls the change back
        // first, through a connection that may write, and reads the rows of
        // before.
        QVERIFY(QFile::exists(journal));
        QCOMPARE(digestOf(path, m_password), digest);
        QCOMPARE(writableDigest(path, m_password), digest);
    }

    // A plain file vouches for its own hot journal, whose images are plain
    // pages of its page size, and rolls it back; the journal of an
    // encrypted file of the same name beside it is kept and never written
    // into it.
    void plainFileJournal_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("its own journal") << true;
        QTest::newRow("an encrypted file's journal") << false;
    }
    void plainFileJournal()
    {
        QFETCH(bool, own);
        const QString change = QStringLiteral(
            "PRAGMA cache_size = 5; BEGIN; UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));");
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        QString digest;
        {
            Database db;
            db.open(path, opening(QString(), true));
            db.executeScript(kFill);
            digest = db.scalar(kDigest).toString();
        }
        if (own) {
            killedWriter(path, 0, change);
        } else {
            const QString other = newPath();
            makeOurs(other, 4096);
            killedWriter(other, 4096, change);
            QVERIFY(QFile::rename(other + QStringLiteral("-journal"), journal));
        }
        const QByteArray file = fileBytes(path);
        const QByteArray left = fileBytes(journal);
        const QString opened = writableDigest(path, QString());
        if (own)
            QCOMPARE(opened, digest);
        else
            QVERIFY2(opened.startsWith(QStringLiteral("błąd %1").arg(err::CannotOpen)) && opened.contains(journal),
                     qPrintable(opened));
        QCOMPARE(integrityCheck(path, QString()), QStringList());
        if (!own) {
            QVERIFY(fileBytes(path) == file);
            QVERIFY(fileBytes(journal) == left);
            QCOMPARE(digestOf(path, QString()), digest);
        }
    }

    // The hot journal of another plain file of the same page size beside a
    // plain file (one copied or restored over the name while a crashed
    // writer's journal stayed): its image of page 1 does not fit the file's
    // page 1, so nothing of it reaches the file, which is not cut short
    // either; the journal stays as it was, the open to write names it, and
    // read-only the file opens as it is. The file's own journal, written
    // before the commit wrote page 1 or after, still rolls it back.
    void plainFileTakesOnlyItsOwnJournal_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("journalOf");
        for (const int pageSize : {1024, 4096})
            for (const char *of : {"same size", "smaller", "own, page 1 as it was", "own, page 1 written"})
                QTest::addRow("%d B, %s", pageSize, of) << pageSize << QString::fromLatin1(of);
    }
    void plainFileTakesOnlyItsOwnJournal()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, journalOf);
        const QString change = QStringLiteral(
            "PRAGMA cache_size = 5; BEGIN; INSERT INTO t (tekst, dane) SELECT 'nowy', randomblob(300) FROM t "
            "WHERE id <= 200; UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));");
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        const QString digest = makePlain(path, pageSize, 3000, 6);
        if (journalOf.startsWith(QLatin1String("own"))) {
            killedWriter(path, 0, change, {}, journalOf.endsWith(QLatin1String("written")));
            QVERIFY(journalHoldsPage(fileBytes(journal), 1, pageSize));
            QCOMPARE(writableDigest(path, QString()), digest);
            QCOMPARE(integrityCheck(path, QString()), QStringList());
            return;
        }
        const QString other = newPath();
        makePlain(other, pageSize, journalOf == QLatin1String("smaller") ? 800 : 3000, 1, QStringLiteral("innyyy"));
        if (journalOf == QLatin1String("smaller"))
            QVERIFY(QFileInfo(other).size() * 2 < QFileInfo(path).size());
        else
            QCOMPARE(QFileInfo(other).size(), QFileInfo(path).size());
        killedWriter(other, 0, change, {}, true);
        QVERIFY(QFile::rename(other + QStringLiteral("-journal"), journal));
        const QByteArray file = fileBytes(path);
        const QByteArray left = fileBytes(journal);
        QVERIFY(journalHoldsPage(left, 1, pageSize));

        const QString opened = writableDigest(path, QString());
        QVERIFY2(opened.startsWith(QStringLiteral("błąd %1").arg(err::CannotOpen)) && opened.contains(journal)
                     && opened.contains(QStringLiteral("nie należy do tej bazy")),
                 qPrintable(opened));
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
        QCOMPARE(digestOf(path, QString()), digest);
        QCOMPARE(integrityCheck(path, QString()), QStringList());
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
    }

    // A plain file whose first bytes a torn write took (100 bytes of
    // garbage, or its first 512-byte sector zeroed) beside its own hot
    // journal, written after the commit wrote page 1: the journal's page
    // size and its image of page 1, of which the file still holds the rest,
    // make it the file's; the open rolls the file back to its rows of
    // before, as the library's own tool does.
    void tornPlainHeaderIsRolledBack_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("sectorZeroed");
        for (const int pageSize : {1024, 4096})
            for (const char *mode : {"DELETE", "TRUNCATE"})
                for (const bool zeroed : {false, true})
                    QTest::addRow("%d B, %s, %s", pageSize, mode, zeroed ? "first sector zeroed" : "100 B of garbage")
                        << pageSize << QString::fromLatin1(mode) << zeroed;
    }
    void tornPlainHeaderIsRolledBack()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, mode);
        QFETCH(bool, sectorZeroed);
        const QString path = newPath();
        const QString digest = makePlain(path, pageSize, 3000, 3);
        killedWriter(path, 0,
                     QStringLiteral("PRAGMA journal_mode = %1; PRAGMA cache_size = 5; BEGIN;"
                                    "UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));")
                         .arg(mode),
                     {}, true);
        overwrite(path, 0, sectorZeroed ? QByteArray(512, '\0') : QByteArray(100, char(0xA5)));
        const QString copy = newPath();
        QVERIFY(QFile::copy(path, copy));
        QVERIFY(QFile::copy(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
        const Run stock = library(QStringLiteral("czytaj"), copy, QString(), 0);
        QVERIFY2(stock.code == 0, qPrintable(stock.err));
        QCOMPARE(stock.out, digest);

        QCOMPARE(writableDigest(path, QString()), digest);
        QCOMPARE(integrityCheck(path, QString()), QStringList());
    }

    // A journal of the file itself whose header is whole and whose records
    // are gone (cut off, or zeroed): nothing in it can be judged or played
    // back. The open to write says the journal is damaged and what to do,
    // and neither the file nor the journal changes; plain and encrypted.
    void journalWithoutRecordsIsDamaged_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<bool>("cut");
        for (const int pageSize : {0, 1024, 4096})
            for (const bool cut : {true, false})
                QTest::addRow("%s, records %s", pageSize ? qPrintable(QStringLiteral("encrypted %1 B").arg(pageSize))
                                                         : "plain",
                              cut ? "cut off" : "zeroed")
                    << pageSize << cut;
    }
    void journalWithoutRecordsIsDamaged()
    {
        QFETCH(int, pageSize);
        QFETCH(bool, cut);
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        const QString password = pageSize ? m_password : QString();
        if (pageSize)
            makeOurs(path, pageSize);
        else
            makePlain(path, 4096, 3000, 3);
        killedWriter(path, pageSize,
                     QStringLiteral("PRAGMA cache_size = 5; BEGIN;"
                                    "UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));"));
        QByteArray bytes = fileBytes(journal);
        const qint64 sector = firstRecordAt(bytes);
        QVERIFY(sector > 0 && bytes.size() > sector && bytes[0] != '\0');
        if (cut)
            bytes.truncate(sector);
        else
            std::fill(bytes.begin() + sector, bytes.end(), '\0');
        {
            QFile f(journal);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        const QByteArray file = fileBytes(path);
        const QString opened = writableDigest(path, password);
        QVERIFY2(opened.startsWith(QStringLiteral("błąd %1").arg(err::CannotOpen)) && opened.contains(journal)
                     && opened.contains(QStringLiteral("uszkodzony"))
                     && !opened.contains(QStringLiteral("nie należy")),
                 qPrintable(opened));
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == bytes);
    }

    // An encrypted file shorter than one page holds no page to check a
    // password on: with the right password or a wrong one, the open says
    // the file is too short, never that the password is wrong.
    void encryptedFileShorterThanAPage_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("rightPassword");
        for (const int size : {512, 1000, 1023, 1024, 2048, 4095})
            for (const bool right : {true, false})
                QTest::addRow("%d B, %s password", size, right ? "right" : "wrong") << size << right;
    }
    void encryptedFileShorterThanAPage()
    {
        QFETCH(int, size);
        QFETCH(bool, rightPassword);
        const QString path = newPath();
        makeOurs(path, 4096);
        {
            QFile f(path);
            QVERIFY(f.resize(size));
        }
        rememberCipherPageSize(path, 0);
        Database db;
        try {
            db.open(path, opening(rightPassword ? m_password : QStringLiteral("inne hasło")));
            QFAIL("a file shorter than a page opened");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), err::Corrupt);
            QVERIFY2(e.message().contains(QStringLiteral("pierwszą stronę"))
                         && e.message().contains(QStringLiteral("niezależnie od hasła")),
                     qPrintable(e.message()));
        }
        QCOMPARE(QFileInfo(path).size(), qint64(size));
    }

    // A writer ended at each I/O event of a change from the moment the
    // file itself is written (its journal complete and synced before it)
    // to the last: the open gives the rows the stock engine's tool gives
    // from the same file and journal, at every point. A VACUUM that
    // changes the page size either way (its journal keeps the page size of
    // before, and page 1 states the new one once written), a switch to a
    // write-ahead log and back (which rewrites page 1's bytes 18-19), and
    // a writer without syncs (synchronous OFF) ended once the number of
    // its first record is written: the engine counts whole records from
    // the journal's size, finds none and opens the rows of before; and an
    // encrypted file's own journal of a change with cache spills and a
    // structure change, at a dozen points. The sqlcipher tool as the
    // writer of an encrypted file, ended at points from the moment its
    // commit writes page 1 (whose change counter that engine does not
    // count on from the one before): its own journal is rolled back as
    // the tool rolls it back.
    void writerEndedAtEachPoint_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<int>("cipher");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("points");
        const QString deletion = QStringLiteral("DELETE FROM t WHERE id % 3 = 0;");
        for (const int cipher : {1024, 4096})
            QTest::addRow("the sqlcipher tool, a DELETE, encrypted %d B", cipher)
                << true << cipher << 0 << deletion << "page 1 written";
        QTest::newRow("the sqlcipher tool, a VACUUM, encrypted 4096 B")
            << true << 4096 << 0 << "DELETE FROM t WHERE id % 2 = 0; VACUUM;" << "page 1 written";
        QTest::newRow("VACUUM 1 KB to 4 KB") << false << 0 << 1024 << "PRAGMA page_size = 4096; VACUUM;" << "file written";
        QTest::newRow("VACUUM 4 KB to 1 KB") << false << 0 << 4096 << "PRAGMA page_size = 1024; VACUUM;" << "file written";
        QTest::newRow("write-ahead log on and off, 4 KB")
            << false << 0 << 4096 << "PRAGMA journal_mode = WAL; PRAGMA journal_mode = DELETE;" << "file written";
        QTest::newRow("write-ahead log on and off, 1 KB")
            << false << 0 << 1024 << "PRAGMA journal_mode = WAL; PRAGMA journal_mode = DELETE;" << "file written";
        QTest::newRow("synchronous OFF, the first record's number")
            << false << 0 << 4096 << "PRAGMA synchronous = OFF; UPDATE t SET tekst = 'zmieniony';" << "first number";
        const QString spills = QStringLiteral(
            "PRAGMA cache_size = 5; BEGIN; CREATE TABLE u (a); UPDATE t SET tekst = 'zmieniony', "
            "dane = zeroblob(length(dane)); COMMIT;");
        QTest::newRow("encrypted 4 KB, cache spills and a structure change") << false << 4096 << 0 << spills << "sample";
        QTest::newRow("encrypted 1 KB, cache spills and a structure change") << false << 1024 << 0 << spills << "sample";
        // Every point of more shapes, for the table of a closing report:
        // minutes, not run by default.
        if (!qEnvironmentVariableIsSet("PELIKOR_KILL_SWEEP"))
            return;
        const QList<QPair<const char *, QString>> shapes = {
            {"one row", QStringLiteral("UPDATE t SET tekst = 'zmieniony' WHERE id = 7;")},
            {"cache spills", QStringLiteral("PRAGMA cache_size = 5; UPDATE t SET tekst = 'zmieniony', "
                                            "dane = zeroblob(length(dane));")},
            {"structure", QStringLiteral("BEGIN; CREATE TABLE u (a); CREATE INDEX ti ON t (tekst); COMMIT;")},
            {"growing", QStringLiteral("INSERT INTO t (tekst, dane) SELECT 'nowy', randomblob(900) FROM t;")},
            {"shrinking VACUUM", QStringLiteral("DELETE FROM t WHERE id % 2 = 0; VACUUM;")},
            {"synchronous OFF", QStringLiteral("PRAGMA synchronous = OFF; PRAGMA cache_size = 5; UPDATE t SET "
                                               "tekst = 'zmieniony', dane = zeroblob(length(dane));")},
            {"TRUNCATE", QStringLiteral("PRAGMA journal_mode = TRUNCATE; UPDATE t SET tekst = 'zmieniony' "
                                        "WHERE id < 50;")},
            {"incremental vacuum", QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL; VACUUM; DELETE FROM t WHERE "
                                                  "id % 2 = 0; PRAGMA incremental_vacuum;")},
        };
        for (const bool tool : {false, true})
            for (const auto &[name, script] : shapes)
                for (const int cipher : {0, 1024, 4096})
                    for (const int pageSize : cipher ? QList<int>{0} : QList<int>{1024, 4096})
                        QTest::addRow("sweep: %s, %s, %s", tool ? "the tool" : "the program", name,
                                      qPrintable(cipher ? QStringLiteral("encrypted %1 B").arg(cipher)
                                                        : QStringLiteral("plain %1 B").arg(pageSize)))
                            << tool << cipher << pageSize << script << "all";
        for (const int pageSize : {1024, 4096, 65536})
            QTest::addRow("sweep: VACUUM to %d B, plain", pageSize)
                << false << 0 << (pageSize == 4096 ? 1024 : 4096)
                << QStringLiteral("PRAGMA page_size = %1; VACUUM;").arg(pageSize) << "all";
        for (const int pageSize : {1024, 4096})
            QTest::addRow("sweep: write-ahead log on and off, plain %d B", pageSize)
                << false << 0 << pageSize << "PRAGMA journal_mode = WAL; PRAGMA journal_mode = DELETE;" << "all";
    }
    void writerEndedAtEachPoint()
    {
        QFETCH(bool, tool);
        QFETCH(int, cipher);
        QFETCH(int, pageSize);
        QFETCH(QString, script);
        QFETCH(QString, points);
        const QString password = cipher ? m_password : QString();
        const QString base = newPath();
        const QString digest = cipher ? makeOurs(base, cipher) : makePlain(base, pageSize, 240, 4);
        QVERIFY(!digest.isEmpty());
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        const auto fresh = [&] {
            for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                          QStringLiteral("-shm")})
                QFile::remove(path + suffix);
            return QFile::copy(base, path);
        };
        QVERIFY(fresh());
        const auto endedAt = [&](long point) {
            return tool ? toolEndedAt(path, cipher, script, point) : writerEndedAt(path, cipher, script, point);
        };
        const std::vector<IoEvent> events = endedAt(-1);
        QVERIFY(!events.empty());
        std::vector<long> at;
        for (long i = 0; i < long(events.size()); ++i) {
            const IoEvent &e = events[std::size_t(i)];
            if (qEnvironmentVariableIsSet("PELIKOR_TEST_EVENTS"))
                qInfo("%ld %c %s %lld %lld", i, e.what, e.journal ? "J" : "F", e.size, e.at);
            if (points == QLatin1String("first number")) {
                if (i > 0 && events[std::size_t(i) - 1].journal && events[std::size_t(i) - 1].size == 4 && at.empty())
                    at.push_back(i);
            } else if (points == QLatin1String("all") || !at.empty()
                       || (e.what == 'w' && !e.journal && (points != QLatin1String("page 1 written") || e.at == 0))) {
                at.push_back(i);
            }
        }
        // A sweep too long for the time at hand: every n-th point, and the
        // last 40 (the commit's end) all.
        const long stride = qEnvironmentVariableIntValue("PELIKOR_KILL_SWEEP_STRIDE");
        if (points == QLatin1String("all") && stride > 1) {
            std::vector<long> some;
            for (std::size_t i = 0; i < at.size(); ++i)
                if (at[i] % stride == 0 || i + 40 >= at.size())
                    some.push_back(at[i]);
            at = some;
        }
        const std::size_t most = points == QLatin1String("sample") ? 12 : points == QLatin1String("all") ? 0 : 24;
        if (most && at.size() > most) {
            // Each point costs a writer, the stock tool and an open (two
            // key derivations when encrypted): some of them, spread, the
            // last two among them.
            std::vector<long> some;
            for (std::size_t i = 0; i < at.size() - 2; i += at.size() / (most - 2))
                some.push_back(at[i]);
            some.insert(some.end(), at.end() - 2, at.end());
            at = some;
        }
        QVERIFY(!at.empty());
        // Every point of a sweep gives the stock tool's rows or a refusal
        // that leaves both files byte for byte; the chosen points of the
        // default rows give the stock tool's rows.
        QStringList differing;
        int hot = 0;
        int asTheTool = 0;
        int refused = 0;
        for (const long point : at) {
            QVERIFY(fresh());
            QVERIFY(endedAt(point).empty());
            if (QFileInfo(journal).size() == 0 || fileBytes(journal).at(0) == '\0')
                continue;
            ++hot;
            const QString stock = stockResult(path, password, cipher);
            rememberCipherPageSize(path, 0);
            const QByteArray file = fileBytes(path);
            const QByteArray left = fileBytes(journal);
            const QString opened = writableDigest(path, password);
            if (opened == stock && !stock.startsWith(QStringLiteral("błąd"))) {
                ++asTheTool;
            } else if (points == QLatin1String("all") && opened.startsWith(QStringLiteral("błąd"))
                       && fileBytes(path) == file && fileBytes(journal) == left) {
                ++refused;
            } else {
                differing << QStringLiteral("%1: %2 / %3").arg(point).arg(opened, stock);
            }
            if (points == QLatin1String("all") && hot % 100 == 0)
                qInfo("so far, to event %ld of %zu: %d points, %d as the stock tool, %d refused, %lld other", point,
                      events.size(), hot, asTheTool, refused, qint64(differing.size()));
        }
        qInfo("%s: %d points, %d as the stock tool, %d refused", QTest::currentDataTag(), hot, asTheTool, refused);
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(u'\n')));
        if (points != QLatin1String("all"))
            QVERIFY(hot > 0);
    }

    // A journal of another version of the file, or of another file whose
    // page 1 has the same change counter: the journal's image of page 1
    // (decrypted, for an encrypted file) does not fit the file's page 1, so
    // nothing of it reaches the file. The crash journal of a file beside a
    // copy of it two commits older (a backup put back by hand), the file's
    // own journal put back after two later commits, and another plain file
    // with as many commits but another page count: the open to write
    // refuses, naming the journal, and neither file changes.
    void journalOfAnotherVersionIsRefused_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("how");
        for (const int pageSize : {4096, 1024, 0})
            for (const char *how : {"beside a copy 2 commits older", "put back after 2 commits"})
                QTest::addRow("%s, %s", pageSize ? qPrintable(QStringLiteral("encrypted %1 B").arg(pageSize)) : "plain",
                              how)
                    << pageSize << QString::fromLatin1(how);
        QTest::newRow("plain, another file with an equal counter") << 0 << "equal counter";
    }
    void journalOfAnotherVersionIsRefused()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, how);
        const QString password = pageSize ? m_password : QString();
        const QString change = QStringLiteral(
            "PRAGMA cache_size = 5; BEGIN; INSERT INTO t (tekst, dane) SELECT 'nowy', randomblob(300) FROM t "
            "WHERE id <= 200; UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));");
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        if (pageSize)
            makeOurs(path, pageSize);
        else
            makePlain(path, 4096, 400, 4);
        const auto commits = [&](int n) {
            Database db;
            db.open(path, opening(password));
            for (int i = 0; i < n; ++i)
                db.execute(QStringLiteral("UPDATE t SET tekst = tekst || '+' WHERE id <= 10"));
        };
        if (how == QLatin1String("beside a copy 2 commits older")) {
            const QString copy = newPath();
            QVERIFY(QFile::copy(path, copy));
            commits(2);
            killedWriter(path, pageSize, change);
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::copy(copy, path));
        } else if (how == QLatin1String("put back after 2 commits")) {
            killedWriter(path, pageSize, change);
            const QByteArray stale = fileBytes(journal);
            QVERIFY(!writableDigest(path, password).startsWith(QStringLiteral("błąd")));
            commits(2);
            QFile f(journal);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(stale), stale.size());
        } else {
            const QString other = newPath();
            makePlain(other, 4096, 300, 4, QStringLiteral("innyyy"));
            QCOMPARE(fileBytes(other).mid(24, 4), fileBytes(path).mid(24, 4));
            QVERIFY(fileBytes(other).mid(28, 4) != fileBytes(path).mid(28, 4));
            killedWriter(other, 0, change);
            QVERIFY(QFile::rename(other + QStringLiteral("-journal"), journal));
        }
        const QByteArray file = fileBytes(path);
        const QByteArray left = fileBytes(journal);
        QVERIFY(journalHoldsPage(left, 1, pageSize ? pageSize : 4096));
        const QString opened = writableDigest(path, password);
        // The keys open an encrypted file's journal: it may be the file's
        // own, and the message never tells to move it away.
        QVERIFY2(opened.startsWith(QStringLiteral("błąd %1").arg(err::CannotOpen)) && opened.contains(journal)
                     && opened.contains(pageSize ? QStringLiteral("zapis awarii tej bazy")
                                                 : QStringLiteral("nie należy do tej bazy"))
                     && (!pageSize || !opened.contains(QStringLiteral("przenieś ten plik"))),
                 qPrintable(opened));
        bothKept(path, journal, file, left, password);
    }

    // A crash journal beside a file it does not fit, where the file's
    // counter or the keys alone would take it: another company file made
    // alike, one commit ahead, copied over the name (its mark is not the
    // journal's); and a journal without an image of page 1 beside an older
    // copy of its file put back by hand (page 1 does not show the page
    // count the journal's header records). The open to write refuses,
    // naming the journal, and neither file changes; an encrypted file's
    // journal, which its keys open, is never called another's to move away.
    void journalTiedToItsFile_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("how");
        QTest::newRow("plain, another file one commit ahead") << 0 << "one ahead";
        for (const int pageSize : {0, 4096})
            QTest::addRow("%s, no image of page 1, an older copy",
                          pageSize ? "encrypted 4096 B" : "plain")
                << pageSize << "older copy";
        // The copy also cut within its last page: damaged, "shorter than
        // its pages", and the journal beside it named, not moved away.
        QTest::newRow("encrypted 4096 B, no image of page 1, an older copy cut short") << 4096 << "older copy cut";
        // An older copy of as many pages: the program's journal says which
        // page 1 its change began from.
        for (const int pageSize : {1024, 4096})
            QTest::addRow("encrypted %d B, no image of page 1, an older copy of as many pages", pageSize)
                << pageSize << "older copy, as many pages";
    }
    void journalTiedToItsFile()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, how);
        const QString password = pageSize ? m_password : QString();
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        const auto make = [&](const QString &at) {
            if (pageSize)
                makeOurs(at, pageSize);
            else
                makePlain(at, 4096, 400, 4);
            // The program's connection gives a company file its mark.
            Database db;
            db.open(at, opening(password));
            db.markFile();
            return db.scalar(QStringLiteral("PRAGMA application_id")).toLongLong();
        };
        const auto commit = [&](const QString &at, const QString &sql) {
            Database db;
            db.open(at, opening(password));
            db.execute(sql);
        };
        const QString other = newPath();
        QVERIFY(make(path) != 0);
        if (how == QLatin1String("one ahead")) {
            QVERIFY(make(other) != 0);
            commit(other, QStringLiteral("UPDATE t SET tekst = tekst || '+' WHERE id <= 10"));
            const quint32 counter = journalWord(fileBytes(path), 24);
            QCOMPARE(journalWord(fileBytes(other), 24), counter + 1);
            killedWriter(path, pageSize,
                         QStringLiteral("PRAGMA cache_size = 5; BEGIN; UPDATE t SET tekst = 'zmieniony', "
                                        "dane = zeroblob(length(dane));"),
                         {}, true);
            QVERIFY(journalHoldsPage(fileBytes(journal), 1, 4096));
        } else {
            QVERIFY(QFile::copy(path, other));
            if (how.endsWith(QLatin1String("as many pages"))) {
                commit(path, QStringLiteral("UPDATE t SET tekst = upper(tekst)"));
                QCOMPARE(fileBytes(path).size(), fileBytes(other).size());
            } else {
                commit(path, QStringLiteral("INSERT INTO t (tekst, dane) SELECT 'nowy', randomblob(900) FROM t"));
            }
            killedWriter(path, pageSize,
                         QStringLiteral("PRAGMA cache_size = 5; BEGIN; UPDATE t SET tekst = printf('zmiana "
                                        "%05d', id) WHERE id > 100;"));
            QVERIFY(!journalHoldsPage(fileBytes(journal), 1, pageSize ? pageSize : 4096));
        }
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(other, path));
        const bool cut = how.endsWith(QLatin1String("cut"));
        if (cut)
            QVERIFY(QFile::resize(path, QFileInfo(path).size() - 100));
        const QByteArray file = fileBytes(path);
        const QByteArray left = fileBytes(journal);
        rememberCipherPageSize(path, 0);
        const QString opened = writableDigest(path, password);
        QVERIFY2(opened.startsWith(QStringLiteral("błąd %1").arg(cut ? err::Corrupt : err::CannotOpen))
                     && opened.contains(journal),
                 qPrintable(opened));
        if (pageSize)
            QVERIFY2(!opened.contains(QStringLiteral("przenieś ten plik")) && !opened.contains(QStringLiteral("Napraw")),
                     qPrintable(opened));
        if (!cut) {
            bothKept(path, journal, file, left, password);
            return;
        }
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
    }

    // An older copy of a company, put back under the name beside the crash
    // journal of the newer file (a backup restored by hand after a crash).
    // Writers in order, T the stock tool of the file's kind and P the
    // program: those before the copy, those between the copy and the
    // crash, and the crash: the program's (its commit would have counted
    // the change counter on); the tool's, ended once its commit wrote page
    // 1, right after a tool's commit (the journal's counter is the copy's
    // stored bytes one ahead); or ended just before it let go of its
    // journal, after commits of the program (the journal's page 1 is the
    // program's, its counter the copy's in the clear or, after one commit
    // of the tool, the copy's stored bytes, counted on once a commit; a
    // plain file's counter is always in the clear). Beside the file it was
    // written for, the journal is rolled back as the stock tool rolls it
    // back; beside the copy a read-only open reads the copy, the open to
    // write refuses, naming the journal, and neither file changes.
    void olderCopyBesideANewerJournal_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("crash");
        const QList<std::pair<const char *, const char *>> chains = {
            {"TTTT", "PP"}, {"TTTTT", "P"}, {"TTTT", "TP"}, {"TTT", "PPP"}};
        for (const int pageSize : {1024, 4096}) {
            for (const char *after : {"T", "TTT"})
                QTest::addRow("%s | %s | the program's crash, %d B", "T", after, pageSize)
                    << pageSize << "T" << after << "program";
            QTest::addRow("T | T | the tool's crash, page 1 written, %d B", pageSize)
                << pageSize << "T" << "T" << "page 1 written";
            for (const auto &[before, after] : chains)
                QTest::addRow("%s | %s | the tool's crash, before the unlink, %d B", before, after, pageSize)
                    << pageSize << before << after << "before the unlink";
        }
        for (const auto &[before, after] : chains.mid(0, 3))
            QTest::addRow("%s | %s | the tool's crash, before the unlink, plain", before, after)
                << 0 << before << after << "before the unlink";
    }
    void olderCopyBesideANewerJournal()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, crash);
        const QString password = pageSize ? m_password : QString();
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        if (pageSize)
            makeOurs(path, pageSize);
        else
            makePlain(path, 4096, 400, 4);
        {
            Database db;
            db.open(path, opening(password));
            db.markFile();
            QVERIFY(db.scalar(QStringLiteral("PRAGMA application_id")).toLongLong() != 0);
        }
        const QString commit = QStringLiteral("UPDATE t SET tekst = tekst || '+' WHERE id <= 10;");
        const auto commits = [&](const QString &writers) {
            for (const QChar writer : writers) {
                if (writer == u'T') {
                    QVERIFY(toolEndedAt(path, pageSize, commit, -1).size() > 0);
                } else {
                    Database db;
                    db.open(path, opening(password));
                    db.execute(commit);
                }
            }
        };
        commits(before);
        const QString copy = newPath();
        QVERIFY(QFile::copy(path, copy));
        const QString copied = digestOf(copy, password);
        commits(after);
        if (crash == QLatin1String("program"))
            killedWriter(path, pageSize, kCrashedChange);
        else
            toolCrashed(path, pageSize, crash == QLatin1String("page 1 written"));
        QVERIFY(journalHoldsPage(fileBytes(journal), 1, pageSize ? pageSize : 4096));
        // Beside its own file.
        const QString own = newPath();
        for (const QString &suffix : {QString(), QStringLiteral("-journal")})
            QVERIFY(QFile::copy(path + suffix, own + suffix));
        const QString stock = stockResult(own, password, pageSize);
        QVERIFY2(!stock.startsWith(QStringLiteral("błąd")), qPrintable(stock));
        QCOMPARE(writableDigest(own, password), stock);
        // Beside the copy.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(copy, path));
        const QByteArray file = fileBytes(path);
        const QByteArray left = fileBytes(journal);
        rememberCipherPageSize(path, 0);
        QCOMPARE(readOnlyDigest(path, password), copied);
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
        const QString opened = writableDigest(path, password);
        QVERIFY2(opened.startsWith(QStringLiteral("błąd %1").arg(err::CannotOpen)) && opened.contains(journal)
                     && opened.contains(pageSize ? QStringLiteral("zapis awarii tej bazy")
                                                 : QStringLiteral("nie należy do tej bazy")),
                 qPrintable(opened));
        bothKept(path, journal, file, left, password);
    }

    // The stock tool's crash once its commit wrote page 1, beside its own
    // file, the journal's image of page 1 the tool's too: that tool counts
    // the change counter on from page 1's stored bytes, so page 1's counter
    // now may lie anywhere against the image's. Where it lies 2 to 4096
    // behind (page 1 re-encrypted with such a counter), the image is as far
    // ahead of it as commits of this program would take it; but only an
    // image this program wrote is followed that way: the journal is rolled
    // back as the stock tool rolls it back.
    void toolsImageIsNoLaterCommitOfTheProgram_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("behind");
        for (const int pageSize : {1024, 4096})
            for (const int behind : {2, 4096})
                QTest::addRow("%d B, page 1's counter %d behind the image's", pageSize, behind) << pageSize << behind;
    }
    void toolsImageIsNoLaterCommitOfTheProgram()
    {
        QFETCH(int, pageSize);
        QFETCH(int, behind);
        const QString path = newPath();
        makeOurs(path, pageSize);
        QVERIFY(toolEndedAt(path, pageSize, QStringLiteral("UPDATE t SET tekst = tekst || '+' WHERE id <= 10;"), -1)
                    .size() > 0);
        const quint32 imageCounter = firstPageCounter(path, pageSize);
        toolCrashed(path, pageSize, true);
        QVERIFY(journalHoldsPage(fileBytes(path + QStringLiteral("-journal")), 1, pageSize));
        setFirstPageCounter(path, pageSize, imageCounter - quint32(behind));
        const QString stock = stockResult(path, m_password, pageSize);
        QVERIFY2(!stock.startsWith(QStringLiteral("błąd")), qPrintable(stock));
        QCOMPARE(writableDigest(path, m_password), stock);
    }

    // The file's own journal of a change that set or cleared the file's
    // mark, the writer ended once its commit wrote page 1 (with the new
    // mark): the other program (the stock tool of the file's kind) or this
    // one. The open rolls it back as the stock tool does.
    void ownJournalOfAChangedMark_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<int>("cipher");
        QTest::addColumn<QString>("mark");
        for (const bool tool : {true, false})
            for (const int cipher : {0, 1024, 4096})
                for (const char *mark : {"0", "12345"})
                    QTest::addRow("%s, %s, mark set to %s", tool ? "the stock tool" : "the program",
                                  qPrintable(cipher ? QStringLiteral("encrypted %1 B").arg(cipher)
                                                    : QStringLiteral("plain")),
                                  mark)
                        << tool << cipher << QString::fromLatin1(mark);
    }
    void ownJournalOfAChangedMark()
    {
        QFETCH(bool, tool);
        QFETCH(int, cipher);
        QFETCH(QString, mark);
        const QString password = cipher ? m_password : QString();
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        const QString digest = cipher ? makeOurs(path, cipher) : makePlain(path, 4096, 400, 4);
        {
            Database db;
            db.open(path, opening(password));
            db.markFile();
            QVERIFY(db.scalar(QStringLiteral("PRAGMA application_id")).toLongLong() != 0);
        }
        const QString script = QStringLiteral("BEGIN; PRAGMA application_id = %1; UPDATE t SET tekst = 'zmieniony' "
                                              "WHERE id % 3 = 0; COMMIT;")
                                   .arg(mark);
        const QByteArray before = fileBytes(path);
        const auto endedAt = [&](long point) {
            return tool ? toolEndedAt(path, cipher, script, point) : writerEndedAt(path, cipher, script, point);
        };
        const std::vector<IoEvent> events = endedAt(-1);
        const auto first = std::find_if(events.begin(), events.end(),
                                        [](const IoEvent &e) { return e.what == 'w' && !e.journal && e.at == 0; });
        QVERIFY(first != events.end());
        QVERIFY(QFile::resize(path, 0));
        overwrite(path, 0, before);
        QVERIFY(endedAt(long(first - events.begin()) + 1).empty());
        QVERIFY(QFileInfo(journal).size() > 0);
        QVERIFY(fileBytes(path).left(16) == before.left(16));
        const QString stock = stockResult(path, password, cipher);
        QCOMPARE(stock, digest);
        rememberCipherPageSize(path, 0);
        QCOMPARE(writableDigest(path, password), digest);
        QCOMPARE(integrityCheck(path, password), QStringList());
    }

    // A plain file's own crash journal, written after the commit wrote
    // page 1, and a torn write of the header's bytes 20-27 (the reserve,
    // the payload fractions, the change counter), its first 16 bytes
    // whole: the open rolls the file back as the stock tool does, or
    // refuses with both files unchanged, saying the journal may mend it;
    // never that the journal is another's to move away, nor that the file
    // is no database.
    void tornHeaderFieldsBesideItsOwnJournal_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        for (const auto &[from, length] : {std::pair{20, 8}, {20, 1}, {21, 3}, {24, 4}, {26, 2}})
            QTest::addRow("bytes %d-%d", from, from + length - 1) << from << length;
    }
    void tornHeaderFieldsBesideItsOwnJournal()
    {
        QFETCH(int, from);
        QFETCH(int, length);
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        const QString digest = makePlain(path, 4096, 3000, 3);
        killedWriter(path, 0,
                     QStringLiteral("PRAGMA cache_size = 5; BEGIN;"
                                    "UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));"),
                     {}, true);
        overwrite(path, from, QByteArray(length, char(0xA5)));
        const QByteArray file = fileBytes(path);
        const QByteArray left = fileBytes(journal);
        const QString stock = stockResult(path, QString(), 0);
        const QString opened = writableDigest(path, QString());
        if (opened == stock && opened == digest)
            return;
        QVERIFY2(opened.startsWith(QStringLiteral("błąd")) && opened.contains(journal)
                     && opened.contains(QStringLiteral("nie usuwaj ani nie przenoś"))
                     && !opened.contains(QStringLiteral("przenieś ten plik"))
                     && !opened.contains(QStringLiteral("nie jest bazą")),
                 qPrintable(opened + QStringLiteral(" / ") + stock));
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(journal) == left);
    }

    // A plain file whose header a torn write took, beside a hot journal
    // that is no proof of being its own: nothing is played back, the file
    // and the journal stay byte for byte, and the message says the first
    // page is damaged, names the journal and what to do, never that the
    // file is encrypted or no database. Another file's journal (of the
    // same rows' structure, so that page 1 past its first sector is the
    // same) where the tear left the change counter readable: not this
    // file's. The file's own journal of a change that also rewrote page
    // 1's structure rows, the first sector zeroed, or the whole 4 KB page
    // 1: nothing past the tear to judge it by; it may mend the file, and
    // the message does not tell to move it away.
    void tornHeaderBesideAJournalItCannotJudge_data()
    {
        QTest::addColumn<QString>("journalOf");
        QTest::addColumn<int>("tear");
        QTest::newRow("another file's, the counter left") << "other" << 16;
        QTest::newRow("its own, structure rewritten, first sector zeroed") << "own" << 512;
        QTest::newRow("its own, structure rewritten, the whole 4 KB page zeroed") << "own" << 4096;
    }
    void tornHeaderBesideAJournalItCannotJudge()
    {
        QFETCH(QString, journalOf);
        QFETCH(int, tear);
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        const QString digest = makePlain(path, 4096, 3000, 3);
        if (journalOf == QLatin1String("own")) {
            killedWriter(path, 0,
                         QStringLiteral("PRAGMA cache_size = 5; BEGIN; CREATE TABLE u (a);"
                                        "UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));"),
                         {}, true);
        } else {
            const QString other = newPath();
            makePlain(other, 4096, 3000, 5, QStringLiteral("innyyy"));
            killedWriter(other, 0,
                         QStringLiteral("PRAGMA cache_size = 5; BEGIN;"
                                        "UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));"),
                         {}, true);
            QVERIFY(QFile::rename(other + QStringLiteral("-journal"), journal));
        }
        overwrite(path, 0, journalOf == QLatin1String("own") ? QByteArray(tear, '\0') : QByteArray(tear, char(0xA5)));
        const QByteArray file = fileBytes(path);
        const QByteArray left = fileBytes(journal);
        for (const QString &password : {QString(), m_password}) {
            const QString opened = writableDigest(path, password);
            QVERIFY2(opened.startsWith(QStringLiteral("błąd %1").arg(err::Corrupt))
                         && opened.contains(QStringLiteral("Pierwsza strona")) && opened.contains(journal)
                         && opened.contains(QStringLiteral("kopii zapasowej")),
                     qPrintable(opened));
            if (journalOf == QLatin1String("own"))
                QVERIFY2(opened.contains(QStringLiteral("może ją naprawić"))
                             && opened.contains(QStringLiteral("nie usuwaj ani nie przenoś")),
                         qPrintable(opened));
            else
                QVERIFY2(opened.contains(QStringLiteral("nie należy do tej bazy")), qPrintable(opened));
            QVERIFY(fileBytes(path) == file);
            QVERIFY(fileBytes(journal) == left);
        }
        Q_UNUSED(digest);
    }

    // A new file whose first change a writer did not finish, ended at I/O
    // events from the first write of the file itself: the journal says
    // the file had no page before, so nothing was ever committed there. The
    // open refuses, saying the file was being created and holds nothing
    // committed, and changes neither file.
    void newFileCutShortIsToldSo_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("plain") << 0;
        QTest::newRow("encrypted 4 KB") << 4096;
    }
    void newFileCutShortIsToldSo()
    {
        QFETCH(int, pageSize);
        const QString password = pageSize ? m_password : QString();
        const QString path = newPath();
        const QString journal = path + QStringLiteral("-journal");
        const auto fresh = [&] {
            QFile::remove(path);
            QFile::remove(journal);
            QFile f(path);
            return f.open(QIODevice::WriteOnly);
        };
        const QString first = QStringLiteral("BEGIN;") + kFill + QStringLiteral("COMMIT;");
        QVERIFY(fresh());
        const std::vector<IoEvent> events = writerEndedAt(path, pageSize, first, -1);
        QVERIFY(!events.empty());
        int hot = 0;
        int refused = 0;
        long from = 0;
        while (from < long(events.size()) && (events[std::size_t(from)].journal || events[std::size_t(from)].what != 'w'))
            ++from;
        // The first and the last point, and some between (each costs a
        // writer that fills the file up to it).
        std::vector<long> points;
        for (long point = from; point < long(events.size()); point += std::max(1L, (long(events.size()) - from) / 8))
            points.push_back(point);
        points.push_back(long(events.size()) - 1);
        for (const long point : points) {
            QVERIFY(fresh());
            QVERIFY(writerEndedAt(path, pageSize, first, point).empty());
            if (QFileInfo(journal).size() == 0 || fileBytes(journal).at(0) == '\0')
                continue;
            ++hot;
            const QByteArray file = fileBytes(path);
            const QByteArray left = fileBytes(journal);
            rememberCipherPageSize(path, 0);
            const QString opened = writableDigest(path, password);
            QVERIFY2(opened.startsWith(QStringLiteral("błąd")) && opened.contains(QStringLiteral("tworzona"))
                         && opened.contains(QStringLiteral("nie zatwierdzono")),
                     qPrintable(QStringLiteral("%1: %2").arg(point).arg(opened)));
            QVERIFY(fileBytes(path) == file);
            QVERIFY(fileBytes(journal) == left);
            ++refused;
        }
        QVERIFY(hot > 0);
        qInfo("%s: %d points, %d refused", QTest::currentDataTag(), hot, refused);
    }

    // A repair of an encrypted file leaves no copy of its password in the
    // clear in the process, whether it fails (its new file cannot be
    // written, its first page is damaged) or ends well; nor does the
    // reader of its stored pages, which opens it first, whether the first
    // page opens or not. A child process makes a file under a password of
    // its own, reads it, lets its own copy of the password go and looks
    // through its memory for the password's bytes (UTF-8 and UTF-16).
    void repairLeavesNoClearPassword_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("repair: its new file cannot be written") << QStringLiteral("repair, target");
        QTest::newRow("repair: its first page damaged") << QStringLiteral("repair, page 1");
        QTest::newRow("repair that ends well") << QStringLiteral("repair");
        QTest::newRow("stored pages") << QStringLiteral("pages");
        QTest::newRow("stored pages, first page damaged") << QStringLiteral("pages, page 1");
    }
    void repairLeavesNoClearPassword()
    {
        QFETCH(QString, how);
        const QString path = newPath();
        const QString target = how.endsWith(QLatin1String("target"))
            ? m_dir.filePath(QStringLiteral("brak/naprawiona.mdb"))
            : newPath();
        const int copies = fixture::copiesLeftInChild([&] {
            // Long: a block of its size is not taken again for the lines of
            // the memory map read while looking.
            QString password = QStringLiteral("Hasło bazy");
            for (int i = 0; i < 16; ++i)
                password +=
                    QStringLiteral(" %1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
            const QByteArray utf8 = password.toUtf8();
            const QByteArray utf16(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
            {
                Database db;
                db.open(path, opening(password, true, 4096));
                db.executeScript(kFill);
            }
            const bool damaged = how.endsWith(QLatin1String("page 1"));
            if (damaged)
                overwrite(path, 2048, QByteArray(100, char(0x5a)));
            if (how.startsWith(QLatin1String("repair"))) {
                bool failed = false;
                try {
                    repairDatabase(path, password, target);
                } catch (const DbError &) {
                    failed = true;
                }
                if (failed != (how != QLatin1String("repair")))
                    throw std::runtime_error("the repair did not end as it should");
            } else {
                StoredPages pages;
                if (pages.open(path, password, 4096) == damaged)
                    throw std::runtime_error("the pages did not open as they should");
            }
            for (QChar &c : password)
                c = QChar(0);
            return QList<QByteArray>{utf8, utf16};
        });
        QVERIFY2(copies == 0, qPrintable(QStringLiteral("%1 copies of the password in memory afterwards").arg(copies)));
    }

    // A read of a journal record's page number that fails, the first of
    // that number or a later one, never lets the stored (encrypted) image
    // pass for the page: the open fails, or the file is whole.
    void failedRecordNumberReadIsNoPage_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("nth");
        for (const int pageSize : {4096, 1024})
            for (const int nth : {1, 2})
                QTest::addRow("%d B, read %d fails", pageSize, nth) << pageSize << nth;
    }
    void failedRecordNumberReadIsNoPage()
    {
        QFETCH(int, pageSize);
        QFETCH(int, nth);
        const QString path = newPath();
        const QString digest = makeOurs(path, pageSize);
        killedWriter(path, pageSize,
                     QStringLiteral("PRAGMA cache_size = 5; BEGIN;"
                                    "UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));"));
        g_fault.reads = 0;
        g_fault.failed = 0;
        g_fault.nth = nth;
        g_fault.failAt = recordOfALaterPage(fileBytes(path + QStringLiteral("-journal")), pageSize);
        QVERIFY(g_fault.failAt > 0);
        // Whether this open fails or not, the next one finds the file whole
        // (the journal, when the open failed, waits for one that can read it).
        const QString first = writableDigest(path, m_password);
        g_fault.failAt = -1;
        QVERIFY(g_fault.failed <= 1);
        QVERIFY2(first == digest || first.startsWith(QStringLiteral("błąd")), qPrintable(first));
        QCOMPARE(writableDigest(path, m_password), digest);
        QVERIFY(!checkFails(path, m_password));
    }

    // The file format stays the encryption library's: what the program
    // writes its tool reads page by page, and the other way round, on both
    // page sizes, also after a compaction and a change of password.
    void filesReadBothWays_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("4 KB") << 4096;
        QTest::newRow("1 KB") << 1024;
    }
    void filesReadBothWays()
    {
        QFETCH(int, pageSize);
        const QString ours = newPath();
        const QString digest = makeOurs(ours, pageSize);
        QVERIFY(digest.startsWith(QLatin1String("400|80200|")));
        Run r = library(QStringLiteral("czytaj"), ours, m_password, pageSize);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, digest);

        const QString theirs = newPath();
        r = library(QStringLiteral("zapisz"), theirs, m_password, pageSize);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, digest);
        QCOMPARE(integrityCheck(theirs, m_password), QStringList());
        QCOMPARE(digestOf(theirs, m_password), digest);

        // A change of password (a new file written by the engine's copy).
        const QString other = QStringLiteral("inne hasło");
        changePassword(theirs, m_password, other);
        r = library(QStringLiteral("czytaj"), theirs, other, pageSize);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, digest);
        QVERIFY(library(QStringLiteral("czytaj"), theirs, m_password, pageSize).code != 0);

        // Rows written into the library's file, then the file compacted.
        {
            Database db;
            db.open(theirs, opening(other));
            db.execute(QStringLiteral("DELETE FROM t WHERE id % 3 = 0"));
            db.execute(QStringLiteral("UPDATE t SET tekst = tekst || ' zmieniony' WHERE id % 5 = 0"));
        }
        const QString changed = digestOf(theirs, other);
        QVERIFY(changed != digest);
        compactDatabase(theirs, other);
        r = library(QStringLiteral("czytaj"), theirs, other, pageSize);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, changed);
        // A backup copy is the file page for page: the library reads it too.
        const QString copy = newPath();
        copyDatabase(ours, m_password, copy);
        r = library(QStringLiteral("czytaj"), copy, m_password, pageSize);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, digest);
    }

    // A wrong password is refused and an altered page fails its
    // authentication, whoever wrote the file.
    void wrongPasswordAndAlteredPageFail_data()
    {
        QTest::addColumn<bool>("byLibrary");
        QTest::newRow("written by the program") << false;
        QTest::newRow("written by the library") << true;
    }
    void wrongPasswordAndAlteredPageFail()
    {
        QFETCH(bool, byLibrary);
        const int pageSize = 4096;
        const QString path = newPath();
        if (byLibrary)
            QCOMPARE(library(QStringLiteral("zapisz"), path, m_password, pageSize).code, 0);
        else
            makeOurs(path, pageSize);
        QVERIFY(QFileInfo(path).size() > 20 * pageSize);
        QCOMPARE(errorNumber([&] { digestOf(path, QStringLiteral("Zażółć gęślą jaźń 8")); }), err::WrongPassword);
        QVERIFY(!checkFails(path, m_password));

        // One bit pattern changed in the data of a page in the middle, and
        // in the stored IV of another.
        for (const qint64 at : {qint64(QFileInfo(path).size() / pageSize / 2) * pageSize + 700,
                                qint64(3) * pageSize + pageSize - 40}) {
            const QString altered = newPath();
            QVERIFY(QFile::copy(path, altered));
            alterByte(altered, at);
            QVERIFY(checkFails(altered, m_password));
            QVERIFY(library(QStringLiteral("czytaj"), altered, m_password, pageSize).code != 0);
        }
    }

    // A page that fails its check fails only the reads that need it: the
    // read transaction stays open and every other page reads, however often
    // the damaged one was asked for, and the integrity check names that page
    // once and goes on.
    void damagedPageFailsOnlyItsOwnReads()
    {
        const int pageSize = 4096;
        const QString path = newPath();
        makeOurs(path, pageSize);
        qint64 leaf = 0;
        {
            Database db;
            db.open(path, opening(m_password));
            leaf = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 't' AND pagetype = 'leaf' "
                                            "ORDER BY path LIMIT 1 OFFSET 3"))
                       .toLongLong();
        }
        QVERIFY(leaf > 1);
        QByteArray sound;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly) && f.seek((leaf - 1) * pageSize));
            sound = f.read(pageSize);
        }
        alterByte(path, (leaf - 1) * pageSize + 700);

        Database db;
        db.open(path, opening(m_password));
        db.execute(QStringLiteral("BEGIN"));
        Statement one = db.prepare(QStringLiteral("SELECT length(dane) FROM t WHERE id = ?"));
        int failed = 0;
        int readAfterFailure = 0;
        for (int round = 0; round < 2; ++round)
            for (int id = 1; id <= 400; ++id) {
                one.reset();
                one.bind(1, id);
                try {
                    QVERIFY(one.step());
                    readAfterFailure += failed > 0 ? 1 : 0;
                } catch (const DbError &e) {
                    QCOMPARE(e.engineCode() & 0xFF, SQLITE_CORRUPT);
                    ++failed;
                }
                QVERIFY(!db.autocommit());
            }
        QVERIFY(failed > 0 && failed < 400);
        QVERIFY(readAfterFailure > 400);
        one.reset();
        db.execute(QStringLiteral("ROLLBACK"));

        // The check's problems come as one row before it fails on the rows
        // of the damaged page.
        QStringList lines;
        Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
        try {
            while (check.step())
                lines << check.value(0).toString().split(u'\n');
        } catch (const DbError &) {
        }
        const QStringList unreadable = lines.filter(QStringLiteral("unable to get the page"));
        QCOMPARE(unreadable.size(), 1);
        QVERIFY2(unreadable.first().contains(QStringLiteral("Page %1:").arg(leaf)), qPrintable(lines.join(u'\n')));

        // The page written back as it was reads again through the same
        // connection: a page that failed is checked anew once it changes.
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek((leaf - 1) * pageSize));
            QCOMPARE(f.write(sound), qint64(pageSize));
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(length(dane)) FROM t")).toLongLong(), 400);
    }

    // Connections of several threads at once, each closing its own while
    // the others read (a close wipes every thread's contexts).
    void threadsReadWhileOthersClose()
    {
        const QString path = newPath();
        const QString digest = makeOurs(path, 4096);
        std::atomic<int> failures{0};
        std::atomic<int> reads{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 5; ++i) {
                    try {
                        Database db;
                        OpenOptions o = opening(m_password);
                        o.readOnly = true;
                        db.open(path, o);
                        if (db.scalar(kDigest).toString() != digest
                            || db.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
                            ++failures;
                        ++reads;
                    } catch (const DbError &) {
                        ++failures;
                    }
                }
            });
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(reads.load(), 20);
    }

    // A transaction killed after some of its pages reached the file leaves
    // its journal: whichever side left it (the program or the library's
    // tool), the other rolls it back on its next open, and the journal
    // holds no page in plain text.
    void journalLeftByEitherIsRolledBack_data()
    {
        QTest::addColumn<bool>("byLibrary");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("left by the program, 4 KB") << false << 4096;
        QTest::newRow("left by the program, 1 KB") << false << 1024;
        QTest::newRow("left by the library, 4 KB") << true << 4096;
        QTest::newRow("left by the library, 1 KB") << true << 1024;
    }
    void journalLeftByEitherIsRolledBack()
    {
        QFETCH(bool, byLibrary);
        QFETCH(int, pageSize);
        const QString path = newPath();
        const QString digest = makeOurs(path, pageSize);
        const QString journal = path + QStringLiteral("-journal");
        const auto bytes = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        const QString change = QStringLiteral(
            "PRAGMA cache_size = 5; BEGIN; UPDATE t SET tekst = 'zmieniony', dane = zeroblob(length(dane));");
        if (byLibrary) {
            // The tool waits for the rest of its script: killed midway.
            QProcess p;
            p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
            QVERIFY(p.waitForStarted(30000));
            p.write(QStringLiteral("PRAGMA key = %1;\nPRAGMA cipher_page_size = %2;\n%3\n"
                                   "SELECT 'zmieniono';\n")
                        .arg(sqlQuote(m_password))
                        .arg(pageSize)
                        .arg(change)
                        .toUtf8());
            QVERIFY(p.waitForReadyRead(60000));
            QVERIFY(p.readAllStandardOutput().contains("zmieniono"));
            p.kill();
            QVERIFY(p.waitForFinished(30000));
        } else {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                try {
                    Database db;
                    db.open(path, opening(m_password));
                    db.executeScript(change);
                    ::_exit(0);
                } catch (...) {
                }
                ::_exit(1);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        QFile f(journal);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray left = f.readAll();
        f.close();
        QVERIFY(left.size() > 10 * pageSize);
        QVERIFY(!left.contains("wiersz") && !left.contains("CREATE TABLE"));
        // The file holds changed pages: the journal is what makes it whole.
        QVERIFY(bytes() != before);
        if (byLibrary) {
            // A wrong password leaves the journal as it is, and so does the
            // wrong page size tried first when the size is not known.
            Database wrong;
            QCOMPARE(errorNumber([&] { wrong.open(path, opening(QStringLiteral("inne hasło"))); }),
                     err::WrongPassword);
            QFile again(journal);
            QVERIFY(again.open(QIODevice::ReadOnly));
            QCOMPARE(again.readAll(), left);
            rememberCipherPageSize(path, 0);
            {
                Database db;
                db.open(path, opening(m_password));
                QCOMPARE(db.scalar(kDigest).toString(), digest);
            }
            QCOMPARE(integrityCheck(path, m_password), QStringList());
        } else {
            const Run r = library(QStringLiteral("czytaj"), path, m_password, pageSize);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QCOMPARE(r.out, digest);
        }
        QVERIFY(!QFileInfo::exists(journal) || QFileInfo(journal).size() == 0);
    }

    // An encrypted file cut short, whether by whole pages or within one:
    // the right password is never called wrong. A first page that opens
    // under it says the file is damaged (shorter than its pages), and the
    // repair reads it as a file cut short.
    void cutFileIsNoWrongPassword_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("cut");
        for (const int pageSize : {1024, 4096})
            for (const int cut : std::set<int>{100, 512, 1024, pageSize})
                QTest::addRow("%d B pages, %d B cut off", pageSize, cut) << pageSize << cut;
    }
    void cutFileIsNoWrongPassword()
    {
        QFETCH(int, pageSize);
        QFETCH(int, cut);
        const QString path = newPath();
        makeOurs(path, pageSize);
        {
            QFile f(path);
            QVERIFY(f.resize(f.size() - cut));
        }
        rememberCipherPageSize(path, 0);
        Database db;
        try {
            db.open(path, opening(m_password));
            QFAIL("a file cut short opened");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), err::Corrupt);
            QVERIFY2(e.message().contains(QStringLiteral("krótszy")), qPrintable(e.message()));
        }
        // Without a password the file asks for one.
        QCOMPARE(errorNumber([&] { db.open(path, opening(QString())); }), err::WrongPassword);

        const QString repaired = newPath();
        RepairReport report;
        try {
            report = repairDatabase(path, m_password, repaired);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY2(report.notes.join(u' ').contains(QStringLiteral("krótszy")), qPrintable(report.notes.join(u'\n')));
        QVERIFY(report.committed);
        QCOMPARE(integrityCheck(repaired, m_password), QStringList());
        Database fixed;
        fixed.open(repaired, opening(m_password));
        const qint64 rows = fixed.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong();
        QVERIFY2(rows > 350 && rows <= 400, qPrintable(QString::number(rows)));
    }

    // The last page of a file cut within it is damage, never a page of
    // zeros: a row whose last overflow page it is fails to read.
    void partialLastPageIsDamage()
    {
        const int pageSize = 4096;
        const QString path = newPath();
        makeOurs(path, pageSize);
        {
            Database db;
            db.open(path, opening(m_password));
            db.execute(QStringLiteral("INSERT INTO t VALUES (401, 'ostatni', randomblob(3 * 4096))"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT pagetype FROM dbstat WHERE pageno = "
                                              "(SELECT max(pageno) FROM dbstat)"))
                         .toString(),
                     QStringLiteral("overflow"));
        }
        {
            QFile f(path);
            QVERIFY(f.resize(f.size() - 512));
        }
        const QByteArray name = path.toUtf8();
        const QByteArray pass = m_password.toUtf8();
        sqlite3 *db = nullptr;
        QCOMPARE(openEngine(name.constData(), &db, SQLITE_OPEN_READONLY,
                            std::string_view(pass.constData(), std::size_t(pass.size())), pageSize),
                 SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT hex(dane) FROM t WHERE id = 401", -1, &stmt, nullptr),
                 SQLITE_OK);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        sqlite3_close_v2(db);
        QCOMPARE(rc, SQLITE_CORRUPT);
    }

    // An encrypted file that another program switched to a write-ahead log:
    // the open says so (the program keeps encrypted files on a rollback
    // journal), and neither the file nor its log is touched.
    void writeAheadLogFileIsNamed()
    {
        const int pageSize = 4096;
        const QString path = newPath();
        QCOMPARE(library(QStringLiteral("zapisz"), path, m_password, pageSize).code, 0);
        {
            // The tool is killed before it moves its log into the file.
            QProcess p;
            p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
            QVERIFY(p.waitForStarted(30000));
            p.write(QStringLiteral("PRAGMA key = %1;\nPRAGMA cipher_page_size = %2;\nPRAGMA journal_mode = WAL;\n"
                                   "UPDATE t SET tekst = 'zmieniony' WHERE id < 50;\nSELECT 'zmieniono';\n")
                        .arg(sqlQuote(m_password))
                        .arg(pageSize)
                        .toUtf8());
            QByteArray out;
            while (!out.contains("zmieniono") && p.waitForReadyRead(60000))
                out += p.readAllStandardOutput();
            QVERIFY2(out.contains("zmieniono"), out.constData());
            p.kill();
            QVERIFY(p.waitForFinished(30000));
        }
        const QString wal = path + QStringLiteral("-wal");
        QVERIFY(QFileInfo(wal).size() > pageSize);
        const QByteArray file = fileBytes(path);
        const QByteArray log = fileBytes(wal);
        for (const bool readOnly : {false, true}) {
            Database db;
            OpenOptions o = opening(m_password);
            o.readOnly = readOnly;
            try {
                db.open(path, o);
                QFAIL("opened");
            } catch (const DbError &e) {
                QCOMPARE(e.number(), err::CannotOpen);
                QVERIFY2(e.message().contains(QStringLiteral("WAL")), qPrintable(e.message()));
                QVERIFY2(!e.message().contains(QStringLiteral("tylko do odczytu")), qPrintable(e.message()));
                QVERIFY(!e.detail().isEmpty());
            }
        }
        QVERIFY(fileBytes(path) == file);
        QVERIFY(fileBytes(wal) == log);
    }

    // The program never switches an encrypted file to a write-ahead log:
    // the file stays on its rollback journal, and opens and reads as before.
    void writeAheadLogIsRefused()
    {
        const QString path = newPath();
        const QString digest = makeOurs(path, 4096);
        {
            Database db;
            db.open(path, opening(m_password));
            try {
                QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString().toLower(),
                         QStringLiteral("delete"));
            } catch (const DbError &) {
            }
            db.execute(QStringLiteral("UPDATE t SET tekst = tekst WHERE id = 1"));
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("delete"));
        }
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        QCOMPARE(digestOf(path, m_password), digest);
        const Run r = library(QStringLiteral("czytaj"), path, m_password, 4096);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, digest);
    }

    // Key material lives in the cipher's contexts only while the
    // connection whose file they serve is open: closing one wipes its own,
    // and the others go on reading with theirs.
    void closingWipesKeyMaterial()
    {
        const QString a = newPath();
        const QString b = newPath();
        const QString digest = makeOurs(a, 4096);
        makeOurs(b, 1024);
        QCOMPARE(pageCipherContextsHoldingKeys(), std::size_t(0));
        Database first;
        first.open(a, opening(m_password));
        {
            Database second;
            second.open(b, opening(m_password));
            QCOMPARE(second.scalar(kDigest).toString(), digest);
            QCOMPARE(pageCipherContextsHoldingKeys(), std::size_t(2));
        }
        QCOMPARE(pageCipherContextsHoldingKeys(), std::size_t(1));
        QCOMPARE(first.scalar(kDigest).toString(), digest);
        first.close();
        QCOMPARE(pageCipherContextsHoldingKeys(), std::size_t(0));
    }

    // A company read and closed leaves no piece of a row in the process:
    // not in the heap, nor in the frames its reads left on the main
    // thread's stack, on either page size (a row of 3,000 random bytes:
    // overflow pages on 1 KB pages, a cell of its own on 4 KB), also when
    // the open rolled a crash journal back first; read to be written and
    // read-only, sorted and joined. A child process makes the file (this
    // process's random source never gives the row), another reads it (the
    // program never holds the row) and looks through its own memory after
    // the close for every 8-byte piece of the row.
    // Each row also runs in a new run of this program with the C library's
    // copy routines of 256-bit vectors chosen where the processor has
    // AVX-512 (the choice it makes on most processors of that kind: their
    // routines leave the last bytes copied in registers other code seldom
    // touches, ymm16-ymm31), whatever this processor would choose.
    void closedCompanyLeavesNoPieceOfARow_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<bool>("journal");
        QTest::addColumn<bool>("vex256");
        for (const bool vex256 : {false, true})
            for (const int pageSize : {1024, 4096})
                for (const bool journal : {false, true})
                    QTest::addRow("%d B%s%s", pageSize, journal ? ", a journal rolled back" : "",
                                  vex256 ? ", 256-bit copy routines" : "")
                        << pageSize << journal << vex256;
    }
    void closedCompanyLeavesNoPieceOfARow()
    {
        QFETCH(int, pageSize);
        QFETCH(bool, journal);
        QFETCH(bool, vex256);
        static const char *const kRoutines = "glibc.cpu.hwcaps=Prefer_No_AVX512";
        if (vex256 && qgetenv("GLIBC_TUNABLES") != kRoutines) {
            QProcess run;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(kRoutines));
            run.setProcessEnvironment(env);
            run.setProcessChannelMode(QProcess::MergedChannels);
            run.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("closedCompanyLeavesNoPieceOfARow:") + QString::fromUtf8(QTest::currentDataTag())});
            QVERIFY(run.waitForStarted(60000));
            const bool ended = run.waitForFinished(240000);
            const QByteArray said = run.readAll();
            QVERIFY2(ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, said.constData());
            QVERIFY2(said.contains("PASS   : Tstpagecipher::closedCompanyLeavesNoPieceOfARow("), said.constData());
            return;
        }
        const QString path = newPath();
        const pid_t maker = ::fork();
        QVERIFY(maker >= 0);
        if (maker == 0) {
            try {
                Database db;
                db.open(path, opening(m_password, true, pageSize));
                db.executeScript(kFill);
                db.execute(QStringLiteral("UPDATE t SET dane = randomblob(3000) WHERE id = 77"));
                ::_exit(0);
            } catch (...) {
            }
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(maker, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QByteArray needle;
        {
            Database db;
            db.open(path, opening(m_password));
            needle = QByteArray::fromHex(
                db.scalar(QStringLiteral("SELECT hex(dane) FROM t WHERE id = 77")).toString().toLatin1());
        }
        QCOMPARE(needle.size(), 3000);
        if (journal)
            killedWriter(path, pageSize,
                         QStringLiteral("PRAGMA cache_size = 5; BEGIN; UPDATE t SET tekst = 'zmieniony', "
                                        "dane = zeroblob(length(dane)) WHERE id % 2 = 0;"));
        const int pieces = fixture::copiesLeftInChild(
            [&] {
                {
                    Database db;
                    db.open(path, opening(m_password));
                    db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE instr(dane, x'00ff00') > 0"));
                    db.scalar(kDigest);
                    db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT dane FROM t ORDER BY dane DESC)"));
                    db.scalar(QStringLiteral("SELECT length(group_concat(dane)) FROM t"));
                }
                digestOf(path, m_password);
                return QList<QByteArray>{needle};
            },
            [](const QByteArray &n) { return fixture::piecesInMemory(n, 8); });
        QVERIFY2(pieces == 0, qPrintable(QStringLiteral("%1 pieces of a row in memory after the close").arg(pieces)));
    }

    // A reader of the stored pages (a repair) leaves no key material in the
    // cipher's contexts once it is gone, though no encrypted connection
    // closed meanwhile.
    void storedPagesLeaveNoKeyMaterial()
    {
        const QString path = newPath();
        makeOurs(path, 4096);
        QCOMPARE(pageCipherContextsHoldingKeys(), std::size_t(0));
        {
            StoredPages pages;
            QVERIFY(pages.open(path, m_password, 4096));
            QVERIFY(pages.encrypted());
            QVERIFY(pages.page(2).has_value());
        }
        QCOMPARE(pageCipherContextsHoldingKeys(), std::size_t(0));
    }

    // A page whose decryption fails at its last step leaves what it was to
    // be written into as it was, also when that is the stored page itself,
    // which then opens at the next try.
    void failedDecryptionLeavesTheOutputAsItWas_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("page 1") << 1 << false;
        QTest::newRow("page 1 in place") << 1 << true;
        QTest::newRow("page 7") << 7 << false;
        QTest::newRow("page 7 in place") << 7 << true;
    }
    void failedDecryptionLeavesTheOutputAsItWas()
    {
        QFETCH(int, pageNumber);
        QFETCH(bool, inPlace);
        const int pageSize = 4096;
        const unsigned char salt[kCipherSaltSize] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
        const QByteArray password = m_password.toUtf8();
        const PageKeys keys(std::string_view(password.constData(), std::size_t(password.size())), salt);
        QVERIFY(keys.valid());
        std::vector<unsigned char> plain(pageSize, 'p');
        std::memcpy(plain.data(), "SQLite format 3", 16);
        std::vector<unsigned char> stored(pageSize);
        QVERIFY(keys.sealPage(plain.data(), stored.data(), pageSize, std::uint32_t(pageNumber)));
        const std::vector<unsigned char> sealed = stored;
        std::vector<unsigned char> out(pageSize, 0x55);
        const std::vector<unsigned char> before = inPlace ? stored : out;
        unsigned char *target = inPlace ? stored.data() : out.data();

        failNextDecryptionsForTests(1);
        QVERIFY(!keys.openPage(stored.data(), target, pageSize, std::uint32_t(pageNumber)));
        failNextDecryptionsForTests(0);
        QVERIFY(std::equal(before.begin(), before.end(), target));
        QVERIFY(stored == sealed);
        QVERIFY(keys.openPage(stored.data(), out.data(), pageSize, std::uint32_t(pageNumber)));
        QVERIFY(std::equal(plain.begin(), plain.end() - kCipherReserve, out.begin()));
    }

    // Without random bytes the password cannot be held masked: the open
    // fails (not as a wrong password), and opens again once they come.
    void noRandomBytesFailsTheOpen()
    {
        const QString path = newPath();
        const QString digest = makeOurs(path, 4096);
        bool failed = false;
        {
            const RandomFails noRandom;
            Database db;
            try {
                db.open(path, opening(m_password, false, 4096));
            } catch (const DbError &e) {
                failed = true;
                QVERIFY2(e.number() != err::WrongPassword, qPrintable(e.message()));
            }
        }
        QVERIFY(failed);
        QCOMPARE(digestOf(path, m_password), digest);
    }
};

QTEST_GUILESS_MAIN(Tstpagecipher)
#include "tst_pagecipher.moc"
