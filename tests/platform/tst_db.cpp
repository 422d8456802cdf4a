#include "platform/db/database.h"
#include "platform/db/pagecipher.h"
#include "dberrors.h"
#include "platform/db/functions.h"
#include "platform/db/maintenance.h"
#include "platform/db/pagememory.h"
#include "platform/db/uselock.h"
#include "platform/values/money.h"
#include "fixtures/pamiec.h"
#include "fixtures/plikbazy.h"
#include "fixtures/przerwany.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <stdexcept>
#include <string>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace platform::db;

namespace {

OpenOptions creating(const QString &password = {})
{
    OpenOptions o;
    o.create = true;
    o.password = password;
    return o;
}

int readInt(int fd)
{
    int value = -1;
    return ::read(fd, &value, sizeof value) == ssize_t(sizeof value) ? value : -1;
}

void writeInt(int fd, int value)
{
    [[maybe_unused]] const auto n = ::write(fd, &value, sizeof value);
}

// Another process's write transaction: this program run again with
// TST_DB_WRITE_LOCK naming a database (and TST_DB_WRITE_LOCK_SQL the
// statements that key it, if encrypted) tries BEGIN EXCLUSIVE on it
// without waiting and ends at once, before any Qt is set up: 0 when it got
// the lock, 5 (SQLITE_BUSY) when refused, 1 otherwise.
const int g_writeLockProbe = [] {
    const char *path = std::getenv("TST_DB_WRITE_LOCK");
    if (!path)
        return 0;
    const char *key = std::getenv("TST_DB_WRITE_LOCK_KEY");
    const char *page = std::getenv("TST_DB_WRITE_LOCK_PAGE");
    sqlite3 *db = nullptr;
    int rc = platform::db::openEngine(path, &db, SQLITE_OPEN_READWRITE, key ? key : "", page ? std::atoi(page) : 0);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA busy_timeout = 0; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::_Exit(rc == SQLITE_OK ? 0 : rc == SQLITE_BUSY ? SQLITE_BUSY : 1);
}();

int writeLockInAnotherProcess(const QString &path, const QString &password = {}, int pageSize = 0)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_DB_WRITE_LOCK"), path);
    if (!password.isEmpty()) {
        env.insert(QStringLiteral("TST_DB_WRITE_LOCK_KEY"), password);
        env.insert(QStringLiteral("TST_DB_WRITE_LOCK_PAGE"), QString::number(pageSize));
    }
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationFilePath(), {});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit)
        return -1;
    return probe.exitCode();
}

// What this process holds of the file `file` describes, one word for each
// thing: "deskryptor" for a descriptor of it (/proc/self/fd), "mapa" for a
// map of it (/proc/self/maps), "blokada" for a record lock anyone holds on
// it (/proc/locks). Empty when nothing.
QString heldOf(const struct stat &file)
{
    QStringList held;
    if (DIR *fds = ::opendir("/proc/self/fd")) {
        while (const dirent *e = ::readdir(fds)) {
            struct stat st {};
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            if (e->d_name[0] != '.' && ::stat(link.c_str(), &st) == 0 && st.st_dev == file.st_dev
                && st.st_ino == file.st_ino)
                held << QStringLiteral("deskryptor");
        }
        ::closedir(fds);
    }
    char mapped[64], locked[64];
    std::snprintf(mapped, sizeof mapped, " %02x:%02x %lu ", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long>(file.st_ino));
    std::snprintf(locked, sizeof locked, " %02x:%02x:%lu ", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long>(file.st_ino));
    for (const auto &[name, key, word] : {std::tuple{"/proc/self/maps", mapped, "mapa"},
                                          std::tuple{"/proc/locks", locked, "blokada"}}) {
        std::ifstream lines(name);
        for (std::string line; std::getline(lines, line);)
            if ((line + ' ').find(key) != std::string::npos)
                held << QString::fromLatin1(word);
    }
    return held.join(QLatin1Char(' '));
}

// A process that opens a database, reads it and closes it again: this
// program run again with TST_DB_CLOSE naming the file (TST_DB_CLOSE_HASLO
// its password, TST_DB_CLOSE_JAK how it is opened: "zapis", "odczyt
// mapowany" or "czytelnicy") does it before any Qt is set up, so that the
// open is the process's first use of the engine, as in the program. It
// prints what it holds of the file while open ("otwarta=") and once closed
// ("zamknieta="), and whether the page memory serves the engine
// ("pamiec="), then waits for its input to end, holding nothing, so that
// another process can try the file meanwhile.
const int g_closeProbe = [] {
    const char *path = std::getenv("TST_DB_CLOSE");
    if (!path)
        return 0;
    const QString how = QString::fromUtf8(std::getenv("TST_DB_CLOSE_JAK"));
    struct stat file {};
    if (::stat(path, &file) != 0)
        std::_Exit(1);
    try {
        OpenOptions options;
        options.password = QString::fromUtf8(std::getenv("TST_DB_CLOSE_HASLO"));
        options.readOnly = how == QLatin1String("odczyt mapowany");
        options.mappedReads = options.readOnly;
        const QString sum = QStringLiteral("SELECT sum(length(nazwa)) FROM t");
        Database db;
        db.open(QString::fromLocal8Bit(path), options);
        db.scalar(sum);
        Database first, second;
        if (how == QLatin1String("czytelnicy")) {
            db.openReaders({&first, &second});
            first.scalar(sum);
            second.scalar(sum);
        }
        std::printf("otwarta=%s\n", qPrintable(heldOf(file)));
        first.close();
        second.close();
        db.close();
        std::printf("pamiec=%d\nzamknieta=%s\n", int(pageMemoryStats().installed), qPrintable(heldOf(file)));
        std::fflush(stdout);
    } catch (...) {
        std::_Exit(2);
    }
    char rest[64];
    while (::read(0, rest, sizeof rest) > 0) {
    }
    std::_Exit(0);
}();

// A database in write-ahead-log mode of `pageSize`, written by the stock
// engine; the bytes its log held before its last close (as a killed writer
// leaves them beside the file).
QByteArray logOfNewFile(const QString &path, int pageSize)
{
    // The engine started as the program starts it (its page memory in
    // place) before a connection of its own opens.
    if (startEngine() != SQLITE_OK)
        return {};
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        return {};
    const QByteArray sql = "PRAGMA page_size = " + QByteArray::number(pageSize)
        + "; PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; CREATE TABLE w (x); INSERT INTO w VALUES (1);";
    QByteArray log;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        QFile f(path + QStringLiteral("-wal"));
        if (f.open(QIODevice::ReadOnly))
            log = f.readAll();
    }
    sqlite3_close(db);
    return log;
}

bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class Tstdb : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;
    QString newPath() { return m_dir.filePath(QStringLiteral("db%1.mdb").arg(++m_counter)); }
    // A fresh plain database with one table; `extra` adds statements.
    QString makeDatabase(const QString &password = {}, const QString &extra = {})
    {
        const QString path = newPath();
        Database db;
        db.open(path, creating(password));
        db.executeScript(QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, "
            "  nazwa TEXT COLLATE PLCI UNIQUE, "
            "  kwota INTEGER NOT NULL DEFAULT 0 CHECK (kwota >= 0));") + extra);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ---- what stands beside a name -------------------------------------

    void everyShapeBesideANameIsWeighed_data()
    {
        QTest::addColumn<QString>("obok");
        QTest::newRow("its own log (control)") << "own log";
        QTest::newRow("a log of another page size beside a file in write-ahead-log mode") << "log of another page size";
        QTest::newRow("a link named as the log, to its own log") << "link -wal";
        QTest::newRow("a folder named as the log") << "folder -wal";
        QTest::newRow("a link named as the log's index") << "link -shm";
        QTest::newRow("a folder named as the journal") << "folder -journal";
        QTest::newRow("another file's index, no file under the name") << "index, no file";
        QTest::newRow("nothing, no file under the name (control)") << "nothing, no file";
    }

    // Each shape of what may stand beside a database name, weighed by the
    // one rule as the engine opens the name: a log the file keeps opens with
    // it; a log of another page size, a link or a folder under any of the
    // three names, an index with no file under the name are refused by
    // name (err::CannotOpen), and the file and what stands beside it stay
    // as they were; with nothing beside, a new file is made.
    void everyShapeBesideANameIsWeighed()
    {
        QFETCH(QString, obok);
        const QString path = newPath();
        const bool noFile = obok.endsWith(QLatin1String("no file"));
        QString neighbour;
        if (!noFile) {
            const QByteArray log = logOfNewFile(path, 4096);
            QVERIFY(!log.isEmpty());
            if (obok == QLatin1String("own log") || obok == QLatin1String("link -shm")) {
                QVERIFY(putBytes(path + QStringLiteral("-wal"), log));
            } else if (obok == QLatin1String("log of another page size")) {
                neighbour = path + QStringLiteral("-wal");
                QVERIFY(putBytes(neighbour, logOfNewFile(newPath(), 1024)));
            } else if (obok == QLatin1String("link -wal")) {
                neighbour = path + QStringLiteral("-wal");
                QVERIFY(putBytes(path + QStringLiteral(".log"), log));
                QVERIFY(QFile::link(path + QStringLiteral(".log"), neighbour));
            } else if (obok.startsWith(QLatin1String("folder"))) {
                neighbour = path + obok.section(u' ', 1);
                QVERIFY(QDir().mkdir(neighbour));
            }
            if (obok == QLatin1String("link -shm")) {
                neighbour = path + QStringLiteral("-shm");
                QVERIFY(putBytes(path + QStringLiteral(".idx"), QByteArray(32768, '\0')));
                QVERIFY(QFile::link(path + QStringLiteral(".idx"), neighbour));
            }
        } else if (obok.startsWith(QLatin1String("index"))) {
            neighbour = path + QStringLiteral("-shm");
            QVERIFY(putBytes(neighbour, QByteArray(32768, '\x18')));
        }
        const QByteArray file = QFile::exists(path) ? fixture::fileBytes(path) : QByteArray();
        const QByteArray beside = QFileInfo(neighbour).isFile() ? fixture::fileBytes(neighbour) : QByteArray();
        Database db;
        QString message;
        try {
            db.open(path, noFile ? creating() : OpenOptions());
            if (!noFile)
                QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM w")).toLongLong(), qlonglong(1));
        } catch (const DbError &e) {
            QCOMPARE(e.number(), int(err::CannotOpen));
            message = e.message();
        }
        db.close();
        if (neighbour.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QVERIFY(QFileInfo::exists(path));
            return;
        }
        QVERIFY2(message.contains(QFileInfo(neighbour).fileName()), qPrintable(message));
        QCOMPARE(QFile::exists(path) ? fixture::fileBytes(path) : QByteArray(), file);
        QVERIFY(QFileInfo(neighbour).exists() || QFileInfo(neighbour).isSymLink());
        if (!beside.isEmpty())
            QCOMPARE(fixture::fileBytes(neighbour), beside);
    }

    // ---- transactions ----------------------------------------------------

    // Inside a guard, a transaction statement run past it is refused, and
    // the guard's work stays one transaction.
    void transactionControlRefusedInsideGuard_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("script");
        QTest::newRow("commit") << "COMMIT" << false;
        QTest::newRow("end") << "end transaction" << false;
        QTest::newRow("rollback") << "ROLLBACK" << false;
        QTest::newRow("begin") << "BEGIN" << false;
        QTest::newRow("after a comment") << "  /* koniec */ -- tu\n Commit" << false;
        QTest::newRow("in a script") << "INSERT INTO t (nazwa) VALUES ('s'); COMMIT;" << true;
    }

    void transactionControlRefusedInsideGuard()
    {
        QFETCH(QString, sql);
        QFETCH(bool, script);
        Database db;
        db.open(makeDatabase());
        {
            Transaction tx(db);
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('a')"));
            QCOMPARE(errorNumber([&] { script ? db.executeScript(sql) : void(db.execute(sql)); }),
                     err::InvalidArgument);
            QVERIFY(db.inTransaction());
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), script ? 2 : 1);
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('b')"));
            // The guard is left without commit: nothing of it remains.
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);
        // Without a guard the statements are the caller's own business.
        db.execute(QStringLiteral("BEGIN"));
        db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('c')"));
        db.execute(QStringLiteral("COMMIT"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 1);
    }

    void transactionRollsBackOnException()
    {
        Database db;
        db.open(makeDatabase());
        try {
            Transaction tx(db);
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('a')"));
            {
                Transaction inner(db);   // joins
                db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('b')"));
                inner.commit();
            }
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('A')"));   // duplicate under PLCI
            tx.commit();
            QFAIL("the duplicate was accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), err::DuplicateKey);
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);

        // Any exception, not only a database one.
        try {
            Transaction tx(db);
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('c')"));
            throw std::runtime_error("przerwano");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);

        // Nested guards that all commit keep the work.
        {
            Transaction tx(db);
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('d')"));
            {
                Transaction inner(db);
                db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('e')"));
                inner.commit();
            }
            QVERIFY(db.inTransaction());
            tx.commit();
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 2);
    }

    void innerFailureMakesOuterCommitFail()
    {
        const QString path = makeDatabase();
        Database db;
        db.open(path);
        {
            Transaction tx(db);
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('a')"));
            {
                Transaction inner(db);
                db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('b')"));
                // destroyed without commit
            }
            QVERIFY(errorNumber([&] { tx.commit(); }) != 0);
        }
        QVERIFY(!db.inTransaction());
        // Nothing reached the file: another connection sees no rows.
        Database other;
        other.open(path);
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);
        // The connection is usable again.
        Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('c')"));
        tx.commit();
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 1);
    }

    // A full disk makes SQLite give the whole transaction up; what the caller
    // runs after catching that error must not be committed on its own.
    void transactionLostAfterDiskFull()
    {
        const QString path = makeDatabase();
        Database db;
        db.open(path);
        db.executeScript(QStringLiteral("CREATE TABLE big (b BLOB)"));
        const qlonglong pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        db.executeScript(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
        {
            Transaction tx(db);
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('pierwszy')"));
            QCOMPARE(errorNumber([&] { db.execute(QStringLiteral("INSERT INTO big VALUES (zeroblob(100000))")); }),
                     err::DiskFull);
            QVERIFY(errorNumber([&] { db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('drugi')")); }) != 0);
            QVERIFY(errorNumber([&] { Transaction inner(db); }) != 0);
            QVERIFY(errorNumber([&] { tx.commit(); }) != 0);
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);
        // The connection goes on working once there is room again.
        db.executeScript(QStringLiteral("PRAGMA max_page_count = 1000000"));
        Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('trzeci')"));
        tx.commit();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 1);
    }

    // Another program (one that takes no use lock) compacted the file while
    // this connection stayed open: its next write says so instead of blaming
    // file permissions.
    void fileReplacedUnderConnection()
    {
        const QString path = makeDatabase();
        Database db;
        OpenOptions foreign;
        foreign.useLock = false;
        db.open(path, foreign);
        compactDatabase(path, {});
        try {
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('x')"));
            QFAIL("write on a replaced file succeeded");
        } catch (const DbError &e) {
            QVERIFY2(e.number() != err::ReadOnlyDatabase && e.message().contains(QStringLiteral("zastąpiony")),
                     qPrintable(e.message()));
        }
        db.close();
        db.open(path);
        QCOMPARE(db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('x')")), 1);
    }

    // The file moved away from its name (deleted, moved, its share gone)
    // while the connection stayed open: the next write says the file is
    // gone, not that another user replaced it or that permissions forbid it.
    void fileVanishedUnderConnection()
    {
        const QString path = makeDatabase();
        Database db;
        db.open(path);
        QVERIFY(QFile::rename(path, path + QStringLiteral(".przeniesiony")));
        try {
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('x')"));
            QFAIL("write on a vanished file succeeded");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), err::FileNotFound);
            QVERIFY2(e.message().contains(QStringLiteral("zniknął w czasie pracy"))
                         && e.message().contains(QDir::toNativeSeparators(path)),
                     qPrintable(e.message()));
        }
        db.close();
    }

    // ---- opening ---------------------------------------------------------

    void encryptedFile()
    {
        const QString path = makeDatabase(QStringLiteral("tajne hasło"));
        {
            Database db;
            db.open(path, creating(QStringLiteral("tajne hasło")));
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES (?)"), {QStringLiteral("Łódź")});
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        QVERIFY(!content.startsWith(QByteArray("SQLite format 3\0", 16)));
        QVERIFY(!content.contains("CREATE TABLE"));
        f.close();

        Database db;
        OpenOptions o;
        o.password = QStringLiteral("tajne hasło");
        db.open(path, o);
        QCOMPARE(db.scalar(QStringLiteral("SELECT nazwa FROM t")).toString(), QStringLiteral("Łódź"));
        db.close();

        o.password = QStringLiteral("Tajne hasło");
        QCOMPARE(errorNumber([&] { db.open(path, o); }), err::WrongPassword);
        QCOMPARE(errorNumber([&] { db.open(path); }), err::WrongPassword);
        QVERIFY(!db.isOpen());

        // A plain file opens whatever password is given.
        const QString plain = makeDatabase();
        db.open(plain, o);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);
    }

    // Read connections opened from a connection: on its file with its
    // password and page size (4 KB, 1 KB, plain), read-only, with the LIKE
    // and functions of the program, usable from another thread, a number of
    // their own open; refused for a closed or an exclusive connection.
    void readersOfTheSameFile_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("4 KB pages") << QStringLiteral("Zażółć gęślą") << 4096;
        QTest::newRow("1 KB pages") << QStringLiteral("tajne") << 1024;
        QTest::newRow("plain file") << QString() << 0;
    }

    void readersOfTheSameFile()
    {
        QFETCH(QString, password);
        QFETCH(int, pageSize);
        const QString path = newPath();
        {
            Database db;
            OpenOptions o = creating(password);
            o.cipherPageSize = pageSize;
            db.open(path, o);
            db.executeScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nazwa TEXT);"
                                            "INSERT INTO t (nazwa) VALUES ('Łódź'), ('Kraków'), ('10/2026');"));
        }
        // The page size is not remembered from the creation: the readers
        // must get it from the connection.
        rememberCipherPageSize(path, 0);
        Database db;
        OpenOptions o;
        o.password = password;
        o.cipherPageSize = pageSize;
        db.open(path, o);
        QCOMPARE(db.cipherPageSize(), pageSize);
        rememberCipherPageSize(path, 0);
        Database a, b;
        db.openReaders({&a, &b});
        for (Database *r : {&a, &b}) {
            QVERIFY(r->isOpen());
            QVERIFY(r->isReadOnly());
            QCOMPARE(r->cipherPageSize(), pageSize);
            QVERIFY(r->openId() != 0 && r->openId() != db.openId());
            QCOMPARE(errorNumber([&] { r->execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('x')")); }),
                     err::ReadOnlyDatabase);
        }
        QVERIFY(a.openId() != b.openId());
        // A row committed by the connection is seen; the program's LIKE and
        // Val answer in another thread.
        db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('Łomża')"));
        QVariant like, val;
        std::thread([&] {
            like = b.scalar(QStringLiteral("SELECT count(*) FROM t WHERE nazwa LIKE 'ł*'"));
            val = b.scalar(QStringLiteral("SELECT Val(nazwa) FROM t WHERE id = 3"));
        }).join();
        QCOMPARE(like.toLongLong(), 2);
        QCOMPARE(val.toDouble(), 10.0);

        // A reader of an earlier open stays as it was; a closed or an
        // exclusive connection opens none.
        const quint64 first = db.openId();
        db.close();
        QCOMPARE(db.openId(), quint64(0));
        Database c;
        QCOMPARE(errorNumber([&] { db.openReaders({&c}); }), err::General);
        QVERIFY(!c.isOpen());
        QCOMPARE(a.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 4);
        o.exclusive = true;
        db.open(path, o);
        QVERIFY(db.openId() > first);
        QCOMPARE(errorNumber([&] { db.openReaders({&c}); }), err::Exclusive);
        QVERIFY(!c.isOpen());
    }

    void openErrors_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("number");
        QTest::newRow("missing file") << "missing" << err::FileNotFound;
        QTest::newRow("text file") << "text" << err::NotDatabase;
        QTest::newRow("empty file") << "empty" << err::NotDatabase;
        QTest::newRow("folder") << "folder" << err::NotDatabase;
        QTest::newRow("read-only file for writing") << "readonly" << err::CannotOpen;
        QTest::newRow("Jet database file") << "jet" << err::NotDatabase;
        // Whole pages, as an encrypted file has, but no salt or only text.
        QTest::newRow("page of zeros") << "zeros" << err::NotDatabase;
        QTest::newRow("page of letters") << "letters" << err::NotDatabase;
        QTest::newRow("pages of Polish text") << "polish" << err::NotDatabase;
        QTest::newRow("zero salt before random bytes") << "zero salt" << err::NotDatabase;
        QTest::newRow("random page") << "random" << err::WrongPassword;
    }

    void openErrors()
    {
        QFETCH(QString, setup);
        QFETCH(int, number);
        QString path = newPath();
        if (setup == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("To nie jest baza danych.\r\nDruga linia.\r\n");
        } else if (setup == "empty") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (setup == "jet") {
            // A Jet database header, padded to whole pages as such files are.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray page(4096, '\0');
            page.replace(0, 19, QByteArray("\0\1\0\0Standard Jet DB", 19));
            f.write(page);
        } else if (setup == "zeros" || setup == "letters" || setup == "polish" || setup == "zero salt"
                   || setup == "random") {
            QByteArray page;
            if (setup == "zeros")
                page = QByteArray(4096, '\0');
            else if (setup == "letters")
                page = QByteArray(4096, 'a');
            else if (setup == "polish")
                page = QStringLiteral("Zażółć gęślą jaźń.\n").repeated(512).toUtf8().left(8192);
            else {
                for (int i = 0; i < 4096; ++i)
                    page.append(char(QRandomGenerator::global()->bounded(256)));
                if (setup == "zero salt")
                    page.replace(0, 16, QByteArray(16, '\0'));
                else
                    page[0] = char(0xFF);   // never a zero salt
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(page);
        } else if (setup == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (setup == "readonly") {
            path = makeDatabase();
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                    | QFileDevice::ReadOther));
        }
        const QByteArray before = QFileInfo(path).isFile() ? [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }() : QByteArray();

        Database db;
        try {
            db.open(path);
            QFAIL("opened");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), number);
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        }
        QVERIFY(!db.isOpen());
        if (setup == "missing")
            QVERIFY(!QFileInfo::exists(path));   // never created
        if (QFileInfo(path).isFile()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
    }

    void readOnly()
    {
        const QString path = makeDatabase();
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        Database db;
        OpenOptions o;
        o.readOnly = true;
        db.open(path, o);
        QVERIFY(db.isReadOnly());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);
        QCOMPARE(errorNumber([&] { db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('x')")); }),
                 err::ReadOnlyDatabase);
    }

    // A database on a disk mounted read-only (a real one: a file system of
    // the test's own in a mount namespace of a child process; skipped where
    // the system allows none): opened to be changed, it is refused with the
    // sentence that names the read-only disk, not the file's permissions or
    // the folder's rights; opened to be read, it reads.
    void readOnlyDiskSaysSo()
    {
        const QString folder = m_dir.filePath(QStringLiteral("tylkoodczyt"));
        QVERIFY(QDir().mkpath(folder));
        const auto child = fixture::odpowiedzDziecka([&] {
            const QByteArray dir = QFile::encodeName(folder);
            const QString path = folder + QStringLiteral("/Firma.mdb");
            QByteArray answer = "SKIP";
            if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("tmpfs", dir.constData(), "tmpfs", 0, "size=4m") == 0) {
                {
                    Database db;
                    OpenOptions o;
                    o.create = true;
                    db.open(path, o);
                    db.execute(QStringLiteral("CREATE TABLE t (a)"));
                    db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
                }
                if (::mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) {
                    try {
                        Database db;
                        db.open(path, OpenOptions{});
                        answer = "opened";
                    } catch (const DbError &e) {
                        answer = QByteArray::number(e.number()) + '|' + e.message().toUtf8();
                    }
                    try {
                        Database db;
                        OpenOptions o;
                        o.readOnly = true;
                        db.open(path, o);
                        answer += "|read " + QByteArray::number(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong());
                    } catch (const DbError &e) {
                        answer += "|not read: " + e.message().toUtf8();
                    }
                }
            }
            return answer;
        });
        QVERIFY(child);
        const QByteArray answer = *child;
        if (answer == "SKIP")
            QSKIP("No file system of the test's own can be mounted here.");
        const QString text = QString::fromUtf8(answer);
        QVERIFY2(text.contains(QStringLiteral("Dysk lub udział z bazą danych (folder ") + folder
                               + QStringLiteral(") jest dostępny tylko do odczytu")),
                 answer.constData());
        QVERIFY2(!text.contains(QStringLiteral("Zdejmij atrybut")) && !text.contains(QStringLiteral("nie masz prawa")),
                 answer.constData());
        QVERIFY2(text.endsWith(QStringLiteral("|read 1")), answer.constData());
    }

    void locks()
    {
        const QString path = makeDatabase();
        OpenOptions quick;
        quick.busyTimeoutMs = 50;

        // A file held exclusively is refused at open.
        {
            Database holder;
            OpenOptions ex;
            ex.exclusive = true;
            holder.open(path, ex);
            Database second;
            QCOMPARE(errorNumber([&] { second.open(path, quick); }), err::Exclusive);
            QVERIFY(!second.isOpen());
            // Options naming no wait take the default, which a test may shorten.
            {
                const DefaultBusyTimeout shorter(50);
                QCOMPARE(defaultBusyTimeoutMs(), 50);
                QCOMPARE(errorNumber([&] { second.open(path); }), err::Exclusive);
            }
            QCOMPARE(defaultBusyTimeoutMs(), 5000);
        }
        // Once it is closed, the file opens again.
        Database reader;
        reader.open(path, quick);

        // Locked while the other connection commits: a read is 3261, a
        // write 3218.
        Database writer;
        writer.open(path);
        writer.executeScript(QStringLiteral("BEGIN EXCLUSIVE"));
        QCOMPARE(errorNumber([&] { reader.scalar(QStringLiteral("SELECT count(*) FROM t")); }),
                 err::TableLocked);
        QCOMPARE(errorNumber([&] { reader.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('x')")); }),
                 err::CouldNotUpdate);
        QCOMPARE(errorNumber([&] { Transaction tx(reader); }), err::CouldNotUpdate);
        writer.executeScript(QStringLiteral("COMMIT"));
        QCOMPARE(reader.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('x')")), 1);
    }

    // The program's own reads of a database file (a second connection's
    // look at its header, a check of a password, readers of a connection, a
    // copy, maintenance's look at the header) while a connection of this process holds the engine's read or
    // write lock of it: the lock stays, and another process cannot write
    // the file until the transaction ends.
    void ownReadsKeepTheEnginesLocks_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("writing");
        for (const char *op :
             {"second connection", "wrong password", "readers", "file copy", "page size of a plain file"}) {
            QTest::addRow("%s, read lock", op) << QString::fromLatin1(op) << false;
            QTest::addRow("%s, write lock", op) << QString::fromLatin1(op) << true;
        }
    }

    void ownReadsKeepTheEnginesLocks()
    {
        QFETCH(QString, operation);
        QFETCH(bool, writing);
        const QString password =
            operation == QLatin1StringView("wrong password") ? QStringLiteral("tajne") : QString();
        const QString path = makeDatabase(password);
        Database a;
        OpenOptions o;
        o.password = password;
        a.open(path, o);
        QCOMPARE(writeLockInAnotherProcess(path, password, a.cipherPageSize()), 0);
        if (writing) {
            a.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
            a.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('a')"));
        } else {
            a.executeScript(QStringLiteral("BEGIN"));
            QCOMPARE(a.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);
        }
        QCOMPARE(writeLockInAnotherProcess(path, password, a.cipherPageSize()), SQLITE_BUSY);

        if (operation == QLatin1StringView("second connection")) {
            Database b;
            b.open(path);
            QCOMPARE(b.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);
            b.close();
        } else if (operation == QLatin1StringView("wrong password")) {
            Database b;
            OpenOptions wrong;
            wrong.password = QStringLiteral("inne");
            QCOMPARE(errorNumber([&] { b.open(path, wrong); }), err::WrongPassword);
        } else if (operation == QLatin1StringView("readers")) {
            Database r1, r2;
            a.openReaders({&r1, &r2});
            QCOMPARE(r1.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 0);
            r1.close();
            r2.close();
        } else if (operation == QLatin1StringView("file copy")) {
            const QString target = newPath();
            copyFile(path, target, false);
            QVERIFY(QFileInfo(target).size() >= 512);
        } else {
            // Refused at the look at the header, before the file is used.
            QCOMPARE(errorNumber([&] { convertPageSize(path, QString(), 4096); }), err::InvalidArgument);
        }
        QCOMPARE(writeLockInAnotherProcess(path, password, a.cipherPageSize()), SQLITE_BUSY);
        a.executeScript(QStringLiteral("COMMIT"));
        QCOMPARE(writeLockInAnotherProcess(path, password, a.cipherPageSize()), 0);
        QCOMPARE(a.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), writing ? 1 : 0);
    }

    // Two operating-system users of one database in a shared folder: the
    // second (an unprivileged uid in a child process, a member of the
    // database's group) gets a real lock on the file or is refused, never an
    // open without a lock, whichever name it opens the file by: its own, a
    // symbolic link in another folder or a hard link beside it. While it
    // holds the file under that name, maintenance of the real name is
    // refused. Nothing is written beside the database. Run as root only (the
    // suite's machines).
    void useLockOfTwoUsers_data()
    {
        QTest::addColumn<int>("databaseMode");
        QTest::addColumn<QString>("name");         // how the other user names the file
        QTest::addColumn<bool>("firstHolds");      // root holds the lock while the other tries
        QTest::addColumn<int>("childExclusive");   // what the other user's exclusive lock gives
        QTest::addColumn<int>("childShared");      // and its shared lock
        const int busy = int(err::Exclusive);
        const int barred = int(err::CannotOpen);
        QTest::newRow("database 0666") << 0666 << "own" << true << busy << 0;
        QTest::newRow("database 0660 of the group") << 0660 << "own" << true << busy << 0;
        QTest::newRow("through a symbolic link") << 0660 << "symbolic" << true << busy << 0;
        QTest::newRow("through a hard link") << 0660 << "hard" << true << busy << 0;
        QTest::newRow("alone, through a symbolic link") << 0660 << "symbolic" << false << 0 << 0;
        QTest::newRow("alone, through a hard link") << 0660 << "hard" << false << 0 << 0;
        QTest::newRow("database the other user may only read") << 0640 << "own" << true << barred << 0;
        QTest::newRow("database the other user may not read") << 0600 << "own" << true << barred << barred;
    }

    void useLockOfTwoUsers()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to act as a second user");
        QFETCH(int, databaseMode);
        QFETCH(QString, name);
        QFETCH(bool, firstHolds);
        QFETCH(int, childExclusive);
        QFETCH(int, childShared);
        constexpr uid_t other = 65534;
        constexpr gid_t group = 4322;
        QTemporaryDir shared, home;
        QVERIFY(shared.isValid() && home.isValid());
        QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0777), 0);
        const QString path = shared.filePath(QStringLiteral("Firma.mdb"));
        const QByteArray fileName = QFile::encodeName(path);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(::chown(fileName.constData(), 0, group), 0);
        QCOMPARE(::chmod(fileName.constData(), mode_t(databaseMode)), 0);
        QString childPath = path;
        if (name == QLatin1StringView("symbolic")) {
            childPath = home.filePath(QStringLiteral("Moja firma.mdb"));
            QVERIFY(QFile::link(path, childPath));
        } else if (name == QLatin1StringView("hard")) {
            childPath = shared.filePath(QStringLiteral("Firma-link.mdb"));
            QCOMPARE(::link(fileName.constData(), QFile::encodeName(childPath).constData()), 0);
        }
        const QStringList before = QDir(shared.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        auto first = std::make_unique<SharedUse>();
        if (firstHolds)
            first->acquire(path);

        int results[2], go[2];
        QCOMPARE(::pipe(results), 0);
        QCOMPARE(::pipe(go), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Another user's process shares no descriptor (and so no lock)
            // with this one.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != results[1] && fd != go[0])
                    ::close(fd);
            if (::setgroups(1, &group) != 0 || ::setgid(other) != 0 || ::setuid(other) != 0)
                ::_exit(3);
            writeInt(results[1], errorNumber([&] { const ExclusiveUse use(childPath); }));
            SharedUse second;
            writeInt(results[1], errorNumber([&] { second.acquire(childPath); }));
            readInt(go[0]);
            second.release();
            ::_exit(0);
        }
        ::close(results[1]);
        ::close(go[0]);
        const int childExclusiveGot = readInt(results[0]);
        const int childSharedGot = readInt(results[0]);
        // The other user now holds the file (or was refused): with the first
        // user gone, maintenance of the real name is refused only while the
        // other holds it.
        first.reset();
        const int exclusiveWhileOtherHolds = errorNumber([&] { const ExclusiveUse use(path); });
        writeInt(go[1], 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(results[0]);
        ::close(go[1]);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(childExclusiveGot, childExclusive);
        QCOMPARE(childSharedGot, childShared);
        QCOMPARE(exclusiveWhileOtherHolds, childShared == 0 ? int(err::Exclusive) : 0);
        // Once nobody uses the database, maintenance takes it by either name,
        // and nothing was left beside it.
        QCOMPARE(errorNumber([&] { const ExclusiveUse use(path); }), 0);
        QCOMPARE(errorNumber([&] { const ExclusiveUse use(childPath); }), 0);
        QCOMPARE(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
    }

    // One process's connections and maintenance under different names of
    // one file: a connection through any name keeps maintenance of every
    // other name out, and maintenance under one name lets its own
    // connections in under any other.
    void useLockIsTheFilesWhateverItsName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("symbolic link") << "symbolic";
        QTest::newRow("hard link") << "hard";
        QTest::newRow("through a linked folder") << "folder";
    }

    void useLockIsTheFilesWhateverItsName()
    {
        QFETCH(QString, name);
        const QString path = makeDatabase();
        QTemporaryDir other;
        QVERIFY(other.isValid());
        QString alias;
        if (name == QLatin1StringView("symbolic")) {
            alias = other.filePath(QStringLiteral("Moja firma.mdb"));
            QVERIFY(QFile::link(path, alias));
        } else if (name == QLatin1StringView("hard")) {
            alias = QFileInfo(path).absoluteDir().filePath(QStringLiteral("Firma-link%1.mdb").arg(m_counter));
            QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(alias).constData()), 0);
        } else {
            QVERIFY(QFile::link(QFileInfo(path).absolutePath(), other.filePath(QStringLiteral("folder"))));
            alias = other.filePath(QStringLiteral("folder/") + QFileInfo(path).fileName());
        }
        for (const auto &[opened, maintained] : {std::pair{alias, path}, std::pair{path, alias}}) {
            Database user;
            user.open(opened);
            QCOMPARE(errorNumber([&] { const ExclusiveUse use(maintained); }), int(err::Exclusive));
            user.close();
            const ExclusiveUse use(maintained);
            QVERIFY(holdsExclusiveUse(opened));
            Database own;
            own.open(opened);
            QCOMPARE(own.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
        }
        QVERIFY(!holdsExclusiveUse(path) && !holdsExclusiveUse(alias));
        if (name == QLatin1StringView("hard"))
            QFile::remove(alias);
    }

    // Users come and go all the time, as another process and this one: a
    // user arriving while another one leaves is never refused, and the lock
    // it gets is on the file that stands there, so that maintenance (a lock
    // of another open file of the database) is kept out.
    void useLockWhileTheLastUserLeaves()
    {
        const QString path = makeDatabase();
        const QByteArray fileName = QFile::encodeName(path);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            int refused = 0;
            for (int i = 0; i < 3000; ++i) {
                SharedUse use;
                refused += errorNumber([&] { use.acquire(path); }) != 0;
            }
            ::_exit(refused ? 1 : 0);
        }
        int refused = 0, unprotected = 0;
        for (int i = 0; i < 1000; ++i) {
            SharedUse use;
            if (errorNumber([&] { use.acquire(path); }) != 0) {
                ++refused;
                continue;
            }
            // The byte the use lock takes in the file (just past the
            // engine's lock bytes): another open file of the database
            // cannot lock it for writing.
            const int probe = ::open(fileName.constData(), O_RDWR);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = off_t(0x40000000) + 512;
            fl.l_len = 1;
            if (probe < 0 || ::fcntl(probe, F_OFD_SETLK, &fl) == 0)
                ++unprotected;
            if (probe >= 0)
                ::close(probe);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(refused, 0);
        QCOMPARE(unprotected, 0);
    }

    // A database closed lets go of its file: the process that closed it
    // keeps no descriptor, map or lock of it, and another process can then
    // take it whole: maintenance's exclusive use, the engine's write lock
    // and a write lock over the whole file. The engine's memory is the page
    // memory even when the first use of the engine is the open of a file
    // that exists (its header read first), so the pages of the closed
    // connection go back to the system.
    void closedDatabaseLetsGoOfTheFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "zapis" << QString();
        QTest::newRow("encrypted") << "zapis" << "tajne";
        QTest::newRow("read-only, mapped reads") << "odczyt mapowany" << "tajne";
        QTest::newRow("with readers") << "czytelnicy" << "tajne";
    }

    void closedDatabaseLetsGoOfTheFile()
    {
        QFETCH(QString, how);
        QFETCH(QString, password);
        const QString path = makeDatabase(
            password, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                     "INSERT INTO t (nazwa) SELECT printf('%08d', i) || hex(randomblob(100)) FROM n;"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TST_DB_CLOSE"), path);
        env.insert(QStringLiteral("TST_DB_CLOSE_JAK"), how);
        env.insert(QStringLiteral("TST_DB_CLOSE_HASLO"), password);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(60000));
        QString out;
        while (!out.contains(QStringLiteral("zamknieta=")) || !out.endsWith(QLatin1Char('\n'))) {
            if (!child.waitForReadyRead(60000))
                break;
            out += QString::fromUtf8(child.readAllStandardOutput());
        }
        QMap<QString, QString> seen;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            seen[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
        QVERIFY2(seen.contains(QStringLiteral("zamknieta")), qPrintable(out + child.readAllStandardError()));
        // While open, the look finds what the connection holds.
        const QStringList whileOpen = seen.value(QStringLiteral("otwarta")).split(QLatin1Char(' '));
        QVERIFY2(whileOpen.contains(QStringLiteral("deskryptor")) && whileOpen.contains(QStringLiteral("blokada")),
                 qPrintable(out));
        if (how == QLatin1String("odczyt mapowany"))
            QVERIFY2(whileOpen.contains(QStringLiteral("mapa")), qPrintable(out));
        QCOMPARE(seen.value(QStringLiteral("zamknieta")), QString());
        QCOMPARE(seen.value(QStringLiteral("pamiec")), QStringLiteral("1"));

        // The child still runs: the file is free for anyone else.
        QCOMPARE(child.state(), QProcess::Running);
        QCOMPARE(errorNumber([&] { ExclusiveUse use(path); }), 0);
        QCOMPARE(writeLockInAnotherProcess(path, password, password.isEmpty() ? 0 : kNewCipherPageSize), 0);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        const int locked = ::fcntl(fd, F_OFD_SETLK, &whole);
        ::close(fd);
        QCOMPARE(locked, 0);

        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    void nameTooLongForTheFilesBeside_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("polish");
        QTest::newRow("234 bytes") << 234 << false;
        QTest::newRow("235 bytes") << 235 << false;
        QTest::newRow("247 bytes") << 247 << false;
        QTest::newRow("248 bytes") << 248 << false;
        QTest::newRow("255 bytes") << 255 << false;
        QTest::newRow("248 bytes of Polish letters") << 248 << true;
    }

    // A database name leaves room for the engine's journal ("-journal")
    // beside it: a longer one is refused at open, saying the limit, and
    // only read-only opens go on; maintenance, whose working copy and its
    // journal lie beside the file too, refuses a longer name than its own
    // limit before it copies anything.
    void nameTooLongForTheFilesBeside()
    {
        QFETCH(int, bytes);
        QFETCH(bool, polish);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString stem = polish ? QString((bytes - 4) / 2, QChar(u'ż')) : QString();
        stem += QString(bytes - 4 - QFile::encodeName(stem).size(), QChar(u'a'));
        const QString path = dir.filePath(stem + QStringLiteral(".mdb"));
        QCOMPARE(QFile::encodeName(QFileInfo(path).fileName()).size(), bytes);
        QVERIFY(QFile::copy(makeDatabase(), path));
        const auto bytesOf = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QString message;
        try {
            Database db;
            db.open(path);
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('zapis')"));
        } catch (const DbError &e) {
            message = e.message();
        }
        if (bytes > kLongestDatabaseName) {
            QVERIFY2(message.contains(QStringLiteral("jest za długa")) && message.contains(QStringLiteral("247 bajtów")),
                     qPrintable(message));
            // Nor is such a file made.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("nowy")));
            const QString fresh = dir.filePath(QStringLiteral("nowy/") + stem + QStringLiteral(".mdb"));
            QCOMPARE(errorNumber([&] { Database db; db.open(fresh, creating()); }), err::CannotOpen);
            QVERIFY(!QFileInfo::exists(fresh));
            // Read only, it is read.
            Database db;
            OpenOptions o;
            o.readOnly = true;
            db.open(path, o);
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
            return;
        }
        QVERIFY2(message.isEmpty(), qPrintable(message));
        const QByteArray before = bytesOf();
        try {
            compactDatabase(path, {});
        } catch (const DbError &e) {
            message = e.message();
        }
        if (bytes > kLongestMaintainedName) {
            QVERIFY2(message.contains(QStringLiteral("jest za długa")) && message.contains(QStringLiteral("234 bajty")),
                     qPrintable(message));
            QCOMPARE(bytesOf(), before);
        } else {
            QVERIFY2(message.isEmpty(), qPrintable(message));
        }
        QVERIFY(integrityCheck(path, {}).isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void leftoversOfKilledMaintenanceGoAtOpen_data()
    {
        QTest::addColumn<QString>("who");
        QTest::newRow("the only user") << "alone";
        QTest::newRow("while another connection has it open") << "another";
        QTest::newRow("read only") << "readonly";
        QTest::newRow("a copy still being written") << "writing";
    }

    // A maintenance killed midway leaves its hidden copy beside the
    // database; whoever opens the file next as its only user, able to write
    // it, removes such copies (and their journals) that nobody writes any
    // more. A copy whose writer lives, and files that are no copies of this
    // database, stay.
    void leftoversOfKilledMaintenanceGoAtOpen()
    {
        QFETCH(QString, who);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        {
            Database db;
            db.open(path, creating());
            db.execute(QStringLiteral("CREATE TABLE t (x TEXT)"));
            Transaction tx(db);
            for (int i = 0; i < 300; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {QString(500, QChar(u'a' + i % 26))});
            tx.commit();
        }
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit size{16 * 1024, 16 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &size);
            try {
                compactDatabase(path, {});
            } catch (const DbError &) {
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        const auto hidden = [&] {
            return QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden, QDir::Name);
        };
        // The copy, and the journal its writer had begun.
        const QStringList killed = hidden();
        QVERIFY2(!killed.isEmpty() && killed.size() <= 2 && killed.first().endsWith(QLatin1String(".tmp"))
                     && (killed.size() == 1 || killed.last() == killed.first() + QLatin1String("-journal")),
                 qPrintable(killed.join(u' ')));
        const auto make = [&](const QString &name) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write("kopia") == 5;
        };
        // A copy with its journal, a journal whose copy went, a copy of
        // another database, and a file of the user's.
        for (const char *name : {".Firma.mdb.zz1.tmp", ".Firma.mdb.zz1.tmp-journal", ".Firma.mdb.zz2.tmp-journal",
                                 ".Inna.mdb.zz3.tmp", "Firma.mdb.tmp"})
            QVERIFY(make(QString::fromLatin1(name)));
        const QStringList others{QStringLiteral(".Inna.mdb.zz3.tmp"), QStringLiteral("Firma.mdb"),
                                 QStringLiteral("Firma.mdb.tmp")};
        const auto all = [&] {
            return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        };

        int writer = -1;
        Database another;
        if (who == QLatin1String("writing")) {
            // Its writer holds the copy's lock.
            writer = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".Firma.mdb.zz1.tmp"))).constData(), O_RDWR);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = 0;
            fl.l_len = 1;
            QCOMPARE(::fcntl(writer, F_OFD_SETLK, &fl), 0);
        } else if (who == QLatin1String("another")) {
            OpenOptions o;
            o.readOnly = true;
            another.open(path, o);
        }
        {
            Database db;
            OpenOptions o;
            o.readOnly = who == QLatin1String("readonly");
            db.open(path, o);
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 300);
        }
        if (who == QLatin1String("alone")) {
            QCOMPARE(all(), others);
        } else if (who == QLatin1String("writing")) {
            QCOMPARE(all(), (QStringList{QStringLiteral(".Firma.mdb.zz1.tmp"), QStringLiteral(".Firma.mdb.zz1.tmp-journal")}
                             + others));
            ::close(writer);
        } else {
            QStringList kept = others + killed
                + QStringList{QStringLiteral(".Firma.mdb.zz1.tmp"), QStringLiteral(".Firma.mdb.zz1.tmp-journal"),
                              QStringLiteral(".Firma.mdb.zz2.tmp-journal")};
            kept.sort();
            QCOMPARE(all(), kept);
            another.close();
            // The next user alone clears them.
            Database db;
            db.open(path);
            QCOMPARE(all(), others);
        }
    }

    // ---- statements and errors --------------------------------------------

    void statementErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::newRow("unique, other case") << "INSERT INTO t (nazwa) VALUES ('łÓDŹ')" << err::DuplicateKey;
        QTest::newRow("primary key") << "INSERT INTO t (id, nazwa) VALUES (1, 'x')" << err::DuplicateKey;
        QTest::newRow("not null") << "INSERT INTO t (nazwa, kwota) VALUES ('x', NULL)" << err::FieldRequired;
        QTest::newRow("check") << "INSERT INTO t (nazwa, kwota) VALUES ('x', -1)" << err::ValidationRule;
        QTest::newRow("syntax") << "SELEC * FROM t" << err::SyntaxError;
        QTest::newRow("syntax before an order by") << "SELECT * FROM t WHERE ORDER BY nazwa" << err::SyntaxError;
        QTest::newRow("order by unknown column") << "SELECT * FROM t ORDER BY brak DESC" << err::OrderBySyntax;
        QTest::newRow("order by damaged") << "SELECT * FROM t ORDER BY nazwa,, id" << err::OrderBySyntax;
        QTest::newRow("last order by") << "SELECT * FROM (SELECT * FROM t ORDER BY id) ORDER BY 1 +" << err::OrderBySyntax;
        QTest::newRow("unknown table") << "SELECT * FROM brak" << err::General;
        QTest::newRow("two statements") << "SELECT 1; SELECT 2" << err::InvalidArgument;
    }

    void statementErrors()
    {
        QFETCH(QString, sql);
        QFETCH(int, number);
        Database db;
        db.open(makeDatabase());
        db.execute(QStringLiteral("INSERT INTO t (id, nazwa) VALUES (1, 'Łódź')"));
        try {
            db.execute(sql);
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), number);
            QVERIFY(!e.message().isEmpty());
            if (number != err::InvalidArgument)
                QVERIFY(!e.detail().isEmpty() && e.engineCode() != 0);
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 1);
    }

    void binding_data()
    {
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("out");
        QTest::newRow("null") << QVariant() << "null" << QVariant();
        QTest::newRow("null string") << QVariant(QString()) << "null" << QVariant();
        QTest::newRow("empty string") << QVariant(QStringLiteral("")) << "text" << QVariant(QStringLiteral(""));
        QTest::newRow("text") << QVariant(QStringLiteral("Zażółć gęślą jaźń")) << "text"
                              << QVariant(QStringLiteral("Zażółć gęślą jaźń"));
        QTest::newRow("true") << QVariant(true) << "integer" << QVariant(qlonglong(1));
        QTest::newRow("int") << QVariant(-7) << "integer" << QVariant(qlonglong(-7));
        QTest::newRow("int64") << QVariant(qlonglong(1) << 40) << "integer" << QVariant(qlonglong(1) << 40);
        QTest::newRow("double") << QVariant(2.5) << "real" << QVariant(2.5);
        QTest::newRow("blob") << QVariant(QByteArray("\0\1\2", 3)) << "blob" << QVariant(QByteArray("\0\1\2", 3));
        QTest::newRow("date") << QVariant(QDate(2026, 3, 9)) << "text" << QVariant(QStringLiteral("2026-03-09"));
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7))) << "text"
                                       << QVariant(QStringLiteral("2026-03-09 08:05:07"));
        QTest::newRow("money") << QVariant::fromValue(platform::Money::fromRaw(123400)) << "integer"
                               << QVariant(qlonglong(123400));
        QTest::newRow("outside the basic plane") << QVariant(QStringLiteral("a\U0001F600b")) << "text"
                                                 << QVariant(QStringLiteral("a\U0001F600b"));
        QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xD800))) << "text"
                                        << QVariant(QString(QChar(0xFFFD)));
        QTest::newRow("largest unsigned that fits")
            << QVariant(quint64(std::numeric_limits<qint64>::max())) << "integer"
            << QVariant(std::numeric_limits<qlonglong>::max());
    }

    // An unsigned number above the signed range is refused, not wrapped.
    void unsignedOutOfRange()
    {
        Database db;
        db.open(newPath(), creating());
        const quint64 big = quint64(std::numeric_limits<qint64>::max()) + 1;
        QCOMPARE(errorNumber([&] { db.scalar(QStringLiteral("SELECT ?"), {QVariant(big)}); }),
                 err::InvalidArgument);
        QCOMPARE(errorNumber([&] { db.scalar(QStringLiteral("SELECT ?"), {QVariant::fromValue(~0ul)}); }),
                 err::InvalidArgument);
    }

    // The typed binds of bulk loops give what the QVariant bind gives.
    void typedBinding()
    {
        Database db;
        db.open(newPath(), creating());
        Statement st = db.prepare(QStringLiteral("SELECT ?1, ?2, ?3, ?4, typeof(?4), ?5"));
        st.bindInt(1, -(qlonglong(1) << 40));
        st.bindText(2, QStringLiteral("Łódź \U0001F600"));
        st.bindMoney(3, platform::Money::fromRaw(-123456));
        st.bindNull(4);
        st.bindText(5, QStringView());
        QVERIFY(st.step());
        QCOMPARE(st.value(0), QVariant(-(qlonglong(1) << 40)));
        QCOMPARE(st.value(1), QVariant(QStringLiteral("Łódź \U0001F600")));
        QCOMPARE(st.value(2), QVariant(qlonglong(-123456)));
        QCOMPARE(st.value(4).toString(), QStringLiteral("null"));
        QVERIFY(st.value(5).isNull());
    }

    void binding()
    {
        QFETCH(QVariant, in);
        QFETCH(QString, type);
        QFETCH(QVariant, out);
        Database db;
        db.open(newPath(), creating());
        Statement st = db.prepare(QStringLiteral("SELECT typeof(:v) AS typ, :v AS wartosc"));
        st.bind(QStringLiteral("v"), in);
        QVERIFY(st.step());
        QCOMPARE(st.value(0).toString(), type);
        const QVariant v = st.value(1);
        QCOMPARE(v.typeId(), out.typeId());
        QCOMPARE(v, out);
        QCOMPARE(v.isNull(), out.isNull());
    }

    void recordSetPositions()
    {
        Database db;
        db.open(makeDatabase());
        for (const char *name : {"b", "a", "c"})
            db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES (?)"), {QString::fromLatin1(name)});

        RecordSet rs = db.snapshot(QStringLiteral("SELECT id, nazwa AS Nazwa FROM t ORDER BY nazwa"));
        QCOMPARE(rs.recordCount(), 3);
        QVERIFY(!rs.eof() && !rs.bof());
        QCOMPARE(rs.text(QStringLiteral("NAZWA")), QStringLiteral("a"));   // on the first row
        rs.moveLast();
        QCOMPARE(rs.value(1).toString(), QStringLiteral("c"));
        rs.moveNext();
        QVERIFY(rs.eof());
        QCOMPARE(errorNumber([&] { rs.value(QStringLiteral("nazwa")); }), err::NoCurrentRecord);
        QCOMPARE(errorNumber([&] { rs.moveNext(); }), err::NoCurrentRecord);
        rs.moveFirst();
        QCOMPARE(errorNumber([&] { rs.value(QStringLiteral("brak")); }), err::InvalidArgument);
        rs.movePrevious();
        QVERIFY(rs.bof());
        QCOMPARE(errorNumber([&] { rs.value(0); }), err::NoCurrentRecord);

        RecordSet empty = db.snapshot(QStringLiteral("SELECT * FROM t WHERE id < 0"));
        QVERIFY(empty.eof() && empty.bof() && empty.isEmpty());
        QCOMPARE(empty.fieldCount(), 3);
        QCOMPARE(errorNumber([&] { empty.value(QStringLiteral("id")); }), err::NoCurrentRecord);
        QCOMPARE(errorNumber([&] { empty.moveFirst(); }), err::NoCurrentRecord);
    }

    void cursorReadsForward()
    {
        Database db;
        db.open(makeDatabase());
        {
            Transaction tx(db);
            Statement ins = db.prepare(QStringLiteral("INSERT INTO t (nazwa, kwota) VALUES (?, ?)"));
            for (int i = 0; i < 100; ++i) {
                ins.bind(1, QStringLiteral("n%1").arg(i));
                ins.bind(2, i);
                ins.exec();
                ins.reset();
            }
            tx.commit();
        }
        QCOMPARE(db.lastInsertId(), 100);
        Cursor c = db.cursor(QStringLiteral("SELECT kwota FROM t WHERE kwota >= ? ORDER BY kwota"), {90});
        QCOMPARE(errorNumber([&] { c.value(0); }), err::NoCurrentRecord);
        qlonglong sum = 0;
        int rows = 0;
        while (c.next()) {
            sum += c.value(QStringLiteral("KWOTA")).toLongLong();
            ++rows;
        }
        QCOMPARE(rows, 10);
        QCOMPARE(sum, 945);
        QVERIFY(!c.next());
        QCOMPARE(errorNumber([&] { c.value(0); }), err::NoCurrentRecord);
    }

    // ---- registered functions -------------------------------------------

    void valFunction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("number/year") << "12/2026" << QVariant(qlonglong(12));
        QTest::newRow("leading blank") << " 7a" << QVariant(qlonglong(7));
        QTest::newRow("letters") << "abc" << QVariant(qlonglong(0));
        QTest::newRow("empty") << "" << QVariant(qlonglong(0));
        QTest::newRow("blanks inside") << " 1 2" << QVariant(qlonglong(12));
        QTest::newRow("tab and newline") << "\t3\n4x" << QVariant(qlonglong(34));
        QTest::newRow("negative fraction") << "-3.5x" << QVariant(-3.5);
        QTest::newRow("plus") << "+8" << QVariant(qlonglong(8));
        QTest::newRow("comma stops") << "1,5" << QVariant(qlonglong(1));
        QTest::newRow("second sign stops") << "--5" << QVariant(qlonglong(0));
        QTest::newRow("leading point") << ".25" << QVariant(0.25);
        QTest::newRow("polish letter") << "ż12" << QVariant(qlonglong(0));
        QTest::newRow("huge") << "123456789012345678901234" << QVariant(1.2345678901234568e23);
        QTest::newRow("exponent") << "1e3/KP" << QVariant(qlonglong(1000));
        QTest::newRow("negative exponent") << "25E-1" << QVariant(2.5);
        QTest::newRow("letter without exponent") << "12e" << QVariant(qlonglong(12));
        QTest::newRow("template suffix") << "0012/KP" << QVariant(qlonglong(12));
        // At the ends of the integer range: exact while it fits, a double
        // beyond, never wrapped.
        QTest::newRow("largest integer") << "9223372036854775807" << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("smallest integer") << "-9223372036854775808" << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("past the largest") << "9223372036854775808" << QVariant(9223372036854775808.0);
        QTest::newRow("past the smallest") << "-9223372036854775809" << QVariant(-9223372036854775808.0);
        QTest::newRow("exponent past the range") << "1e19" << QVariant(1e19);
    }

    void valOutOfRange()
    {
        QVERIFY(qIsInf(val(u"1e400").toDouble()) && val(u"1e400").toDouble() > 0);
        QVERIFY(qIsInf(val(u"-1e400").toDouble()) && val(u"-1e400").toDouble() < 0);
        QCOMPARE(val(u"1e-400"), QVariant(0.0));
    }

    void valFunction()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        QCOMPARE(val(text), expected);
        Database db;
        db.open(newPath(), creating());
        QCOMPARE(db.scalar(QStringLiteral("SELECT Val(?)"), {text}), expected);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Val(NULL)")), QVariant(qlonglong(0)));
    }

    void valOrdersNumbers()
    {
        Database db;
        db.open(newPath(), creating());
        db.executeScript(QStringLiteral("CREATE TABLE d (Numer TEXT COLLATE PLCI);"
                                        "INSERT INTO d VALUES ('10/2026'), ('9/2026'), ('100/2026'), ('2a');"));
        QStringList order;
        Cursor c = db.cursor(QStringLiteral("SELECT Numer FROM d ORDER BY Val(Numer) DESC"));
        while (c.next())
            order << c.value(0).toString();
        QCOMPARE(order, (QStringList{"100/2026", "10/2026", "9/2026", "2a"}));
    }

    void dateValueFunction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("iso") << "2026-03-09" << "2026-03-09";
        QTest::newRow("iso with time") << "2026-03-09 12:30:00" << "2026-03-09";
        QTest::newRow("polish") << "09.03.2026" << "2026-03-09";
        QTest::newRow("short polish") << "9.3.2026" << "2026-03-09";
        QTest::newRow("dashes") << "09-03-2026" << "2026-03-09";
        QTest::newRow("leap day") << "29.02.2024" << "2024-02-29";
        QTest::newRow("no leap day") << "29.02.2026" << QString();
        QTest::newRow("month 13") << "2026-13-01" << QString();
        QTest::newRow("mixed separators") << "09.03-2026" << QString();
        QTest::newRow("two-digit year") << "09.03.26" << "2026-03-09";
        QTest::newRow("two-digit year of the last century") << "05.03.85" << "1985-03-05";
        QTest::newRow("typed iso") << "2026-3-9" << "2026-03-09";
        QTest::newRow("slashes") << "01/02/26" << "2026-02-01";
        QTest::newRow("words") << "wczoraj" << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void dateValueFunction()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(dateValue(text), expected);
        Database db;
        db.open(newPath(), creating());
        const QVariant v = db.scalar(QStringLiteral("SELECT DateValue(?)"), {text});
        QCOMPARE(v.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(v.toString(), expected);
    }

    void likeOperator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("star") << "Kowalski" << "Kow*" << true;
        QTest::newRow("star inside") << "Kowalski" << "K*ski" << true;
        QTest::newRow("star needs all") << "Kowalski" << "*ska" << false;
        QTest::newRow("question") << "Kot" << "K?t" << true;
        QTest::newRow("question is one") << "Kot" << "K?" << false;
        QTest::newRow("hash digit") << "FV12" << "FV##" << true;
        QTest::newRow("hash not letter") << "FVA2" << "FV##" << false;
        QTest::newRow("case") << "kowalski" << "KOWALSKI" << true;
        QTest::newRow("polish case") << "ŁÓDŹ" << "łódź" << true;
        QTest::newRow("polish letter is not ascii") << "Lodz" << "Łódź" << false;
        QTest::newRow("set") << "b" << "[abc]" << true;
        QTest::newRow("set miss") << "d" << "[abc]" << false;
        QTest::newRow("negated set") << "d" << "[!abc]" << true;
        QTest::newRow("negated set miss") << "A" << "[!abc]" << false;
        QTest::newRow("range") << "M" << "[a-z]" << true;
        QTest::newRow("range with polish") << "ś" << "[r-t]" << true;
        QTest::newRow("range excludes digit") << "5" << "[a-z]" << false;
        QTest::newRow("literal star") << "a*b" << "a[*]b" << true;
        QTest::newRow("percent is literal") << "abc" << "a%" << false;
        QTest::newRow("percent matches itself") << "a%" << "a%" << true;
        QTest::newRow("underscore is literal") << "ab" << "a_" << false;
        QTest::newRow("unclosed bracket") << "[a" << "[a" << true;
        QTest::newRow("empty") << "" << "*" << true;
        QTest::newRow("backtracking") << "aXbXc" << "*X*c" << true;
        // Canonically equal texts match; accents are not ignored.
        QTest::newRow("decomposed text") << QString::fromUtf8("Ło\u0301dz\u0301") << "łódź" << true;
        QTest::newRow("decomposed pattern") << "Łódź" << QString::fromUtf8("*o\u0301dz\u0301") << true;
        QTest::newRow("decomposed in a set") << "ą" << QString::fromUtf8("[a\u0328]") << true;
        QTest::newRow("accent is not the base") << "Müller" << "mu*" << false;
        QTest::newRow("accented letter is one") << "Müller" << "m?ller" << true;
        QTest::newRow("accented in a range") << "Édition" << "[a-e]*" << true;
        QTest::newRow("polish letter past the range") << "ęa" << "[a-e]*" << false;
    }

    void likeOperator()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        QCOMPARE(likeMatch(pattern, text), match);
        Database db;
        db.open(newPath(), creating());
        QCOMPARE(db.scalar(QStringLiteral("SELECT ? LIKE ?"), {text, pattern}).toLongLong(), match ? 1 : 0);
    }

    void polishCollation_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("case") << "Łódź" << "łódź" << 0;
        QTest::newRow("ascii case") << "KOWALSKI" << "kowalski" << 0;
        QTest::newRow("ł after l") << "Łukasz" << "Lucyna" << 1;
        QTest::newRow("ł before m") << "łza" << "Maria" << -1;
        QTest::newRow("ć after c") << "Ćma" << "Cyk" << 1;
        QTest::newRow("ż after ź") << "żaba" << "źrebię" << 1;
        QTest::newRow("ź after z") << "źle" << "zzz" << 1;
        QTest::newRow("ó after o") << "ósmy" << "ozon" << 1;
        QTest::newRow("prefix first") << "Kot" << "Kotek" << -1;
        QTest::newRow("digits before letters") << "9" << "a" << -1;
        QTest::newRow("blank before digits") << "a b" << "a1" << -1;
        QTest::newRow("foreign case") << "É" << "é" << 0;
        // Accented letters the alphabet lacks sort with their base letter;
        // the accent breaks ties only and keeps them unequal.
        QTest::newRow("é after e") << "é" << "e" << 1;
        QTest::newRow("é before f") << "é" << "f" << -1;
        QTest::newRow("é before ę") << "é" << "ę" << -1;
        QTest::newRow("accent only breaks ties") << "éa" << "eb" << -1;
        QTest::newRow("Škoda with s") << "Škoda Auto" << "Sowa" << -1;
        QTest::newRow("Škoda before ś") << "Škoda Auto" << "Śruba" << -1;
        QTest::newRow("Ørsted with o") << "Ørsted" << "Ola" << 1;
        QTest::newRow("Ørsted before p") << "Ørsted" << "Pan" << -1;
        QTest::newRow("Österreich before ó") << "Österreich" << "Ósma" << -1;
        QTest::newRow("Édition before ż") << "Édition" << "Żaba" << -1;
        QTest::newRow("Müller before Muz") << "Müller" << "Muzyka" << -1;
        QTest::newRow("Müller is not Muller") << "Müller" << "Muller" << 1;
        QTest::newRow("MÜLLER case") << "MÜLLER" << "müller" << 0;
        QTest::newRow("ß as ss") << "Straße" << "Strassf" << -1;
        QTest::newRow("ß is not ss") << "Straße" << "Strasse" << 1;
        QTest::newRow("æ as ae") << "Æsir" << "Af" << -1;
        QTest::newRow("other scripts after ż") << "Ωmega" << "żaba" << 1;
        QTest::newRow("Cyrillic й is a letter of its own") << "йа" << "иб" << 1;
        // Canonically equal texts are equal.
        QTest::newRow("decomposed Łódź") << QString::fromUtf8("Ło\u0301dz\u0301") << "łódź" << 0;
        QTest::newRow("decomposed ą") << QString::fromUtf8("A\u0328") << "ą" << 0;
        QTest::newRow("mark order") << QString::fromUtf8("a\u0328\u0301") << QString::fromUtf8("a\u0301\u0328") << 0;
        QTest::newRow("singleton") << QString::fromUtf8("\u212B") << "å" << 0;
        QTest::newRow("decomposed ą after az") << QString::fromUtf8("a\u0328") << "az" << 1;
        QTest::newRow("decomposed ą before b") << QString::fromUtf8("xa\u0328") << "xb" << -1;
        QTest::newRow("decomposed é before f") << QString::fromUtf8("e\u0301") << "f" << -1;
        QTest::newRow("lone mark breaks a tie") << QString::fromUtf8("q\u0301") << "q" << 1;
        QTest::newRow("lone mark has no letter weight") << QString::fromUtf8("q\u0301") << "qa" << -1;
        QTest::newRow("symbol beyond the BMP before letters")
            << QString::fromUcs4(U"\U0001F600") << "a" << -1;
        QTest::newRow("punctuation beyond the BMP before digits")
            << QString::fromUcs4(U"\U00010100") << "0" << -1;
    }

    void polishCollation()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        auto sgn = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sgn(polishCompare(a, b)), sign);
        QCOMPARE(sgn(polishCompare(b, a)), -sign);
        Database db;
        db.open(newPath(), creating());
        const int viaSql = int(db.scalar(QStringLiteral("SELECT CASE WHEN ? = ? COLLATE PLCI THEN 0 "
                                                        "WHEN ? < ? COLLATE PLCI THEN -1 ELSE 1 END"),
                                         {a, b, a, b})
                                   .toLongLong());
        QCOMPARE(viaSql, sign);
    }

    // Random texts of letters, accents and combining marks: the order is
    // the same over UTF-8 and UTF-16, antisymmetric and transitive, and a
    // text equals its decomposed and composed forms.
    void polishOrderIsConsistent()
    {
        const QStringList pieces{"a", "A", "ą", "a\u0328", "e", "é", "e\u0301", "E\u0301", "ę", "z", "ż",
                                 "z\u0307", "ź", "s", "ss", "ß", "o", "ó", "Ø", "ö", "\u0301", "\u0328",
                                 "b", "1", " ", "-", "Ω", "q\u0301"};
        QRandomGenerator random(20261214);
        QStringList texts;
        for (int i = 0; i < 300; ++i) {
            QString t;
            const int n = random.bounded(5);
            for (int k = 0; k < n; ++k)
                t += pieces[random.bounded(int(pieces.size()))];
            texts << t;
        }
        auto sgn = [](int v) { return (v > 0) - (v < 0); };
        auto viaUtf8 = [](const QString &a, const QString &b) {
            const QByteArray x = a.toUtf8(), y = b.toUtf8();
            return polishCompareUtf8(x.constData(), int(x.size()), y.constData(), int(y.size()));
        };
        for (const QString &a : texts) {
            QCOMPARE(polishCompare(a, a.normalized(QString::NormalizationForm_D)), 0);
            QCOMPARE(viaUtf8(a, a.normalized(QString::NormalizationForm_C)), 0);
            for (const QString &b : texts) {
                const int ab = sgn(polishCompare(a, b));
                QCOMPARE(sgn(viaUtf8(a, b)), ab);
                QCOMPARE(sgn(polishCompare(b, a)), -ab);
            }
        }
        std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return polishCompare(a, b) < 0; });
        for (qsizetype i = 0; i < texts.size(); ++i)
            for (qsizetype j = i + 1; j < texts.size(); ++j)
                QVERIFY2(polishCompare(texts[i], texts[j]) <= 0, qPrintable(texts[i] + " | " + texts[j]));
    }

    void polishOrderBy()
    {
        const QStringList sorted{"", " x", "10", "9a", "ala", "Ąbc", "Cyk", "Ćma", "Edam", "Édition",
                                 "ęą", "Lucyna", "Łukasz", "Muller", "Müller", "Muzyka", "nowak",
                                 "Ńa", "Ola", "Ørsted", "Österreich", "Ósma", "Škoda Auto", "Sowa",
                                 "Śruba", "zebra", "Źdźbło", "Żaba", "Ωmega"};
        QStringList shuffled = sorted;
        std::reverse(shuffled.begin(), shuffled.end());
        std::swap(shuffled[3], shuffled[11]);
        Database db;
        db.open(newPath(), creating());
        db.executeScript(QStringLiteral("CREATE TABLE n (nazwa TEXT COLLATE PLCI PRIMARY KEY)"));
        for (const QString &s : shuffled)
            db.execute(QStringLiteral("INSERT INTO n VALUES (?)"), {s});
        QStringList got;
        Cursor c = db.cursor(QStringLiteral("SELECT nazwa FROM n ORDER BY nazwa"));
        while (c.next())
            got << c.value(0).toString();
        QCOMPARE(got, sorted);
        // The index serves '=' without regard to case.
        QCOMPARE(db.scalar(QStringLiteral("SELECT nazwa FROM n WHERE nazwa = ?"), {QStringLiteral("ŻABA")}).toString(),
                 QStringLiteral("Żaba"));
        // ... and a pasted, decomposed spelling finds the row and is a duplicate.
        const QString pasted = QString::fromUtf8("Z\u0307aba");
        QCOMPARE(db.scalar(QStringLiteral("SELECT nazwa FROM n WHERE nazwa = ?"), {pasted}).toString(),
                 QStringLiteral("Żaba"));
        QCOMPARE(errorNumber([&] { db.execute(QStringLiteral("INSERT INTO n VALUES (?)"), {pasted}); }),
                 err::DuplicateKey);
    }

    // ---- field properties -------------------------------------------------

    void tableInfoFromDbkol()
    {
        Database db;
        db.open(makeDatabase());
        QCOMPARE(errorNumber([&] { db.tableInfo(QStringLiteral("t")); }), err::InvalidArgument);
        db.executeScript(QStringLiteral(
            "CREATE TABLE dbkol (Tabela TEXT COLLATE PLCI NOT NULL, Kolumna TEXT COLLATE PLCI NOT NULL,"
            " Pozycja INTEGER NOT NULL, Typ TEXT NOT NULL, Rozmiar INTEGER NOT NULL,"
            " Wymagane INTEGER NOT NULL DEFAULT 0, PustyTekst INTEGER NOT NULL DEFAULT 0, Opis TEXT,"
            " PRIMARY KEY (Tabela, Kolumna));"
            "INSERT INTO dbkol VALUES ('t', 'kwota', 3, 'Currency', 0, 1, 0, 'Kwota');"
            "INSERT INTO dbkol VALUES ('t', 'id', 1, 'Counter', 0, 1, 0, NULL);"
            "INSERT INTO dbkol VALUES ('t', 'nazwa', 2, 'Text', 50, 0, 1, 'Nazwa kontrahenta');"));
        QVERIFY(db.tableExists(QStringLiteral("DBKOL")));
        QCOMPARE(db.tableNames(), (QStringList{"dbkol", "t"}));
        const TableInfo &info = db.tableInfo(QStringLiteral("T"));
        QCOMPARE(int(info.fields.size()), 3);
        QCOMPARE(info.fields[0].name, QStringLiteral("id"));
        QCOMPARE(info.fields[0].type, QStringLiteral("Counter"));
        QCOMPARE(info.fields[2].name, QStringLiteral("kwota"));
        const FieldInfo *nazwa = info.field(QStringLiteral("NAZWA"));
        QVERIFY(nazwa);
        QCOMPARE(nazwa->position, 2);
        QCOMPARE(nazwa->size, 50);
        QVERIFY(!nazwa->required);
        QVERIFY(nazwa->allowZeroLength);
        QCOMPARE(nazwa->label, QStringLiteral("Nazwa kontrahenta"));
        QVERIFY(info.fields[2].required);
        QVERIFY(info.fields[0].label.isEmpty());
        QVERIFY(!info.field(QStringLiteral("brak")));
        QCOMPARE(&db.tableInfo(QStringLiteral("t")), &info);   // cached
        QCOMPARE(errorNumber([&] { db.tableInfo(QStringLiteral("brak")); }), err::InvalidArgument);
    }

    // A function of the program's own: its arguments and results of every
    // kind, an error of it failing the statement, replaced under the same
    // name, refused while a statement of the connection runs (the one there
    // stays), gone with the connection.
    void ownFunction()
    {
        Database db;
        db.open(makeDatabase());
        db.createFunction(QStringLiteral("wynik"), -1, [](const platform::db::FunctionArgs &a) -> QVariant {
            const QString what = a.value(0).toString();
            if (what == QStringLiteral("liczba"))
                return a.integer(1) * 2;
            if (what == QStringLiteral("kwota"))
                return QVariant::fromValue(platform::Money::fromGrosze(a.integer(1)));
            if (what == QStringLiteral("tekst"))
                return a.value(1).toString() + QStringLiteral("ż");
            if (what == QStringLiteral("ułamek"))
                return a.value(1).toDouble() / 4;
            if (what == QStringLiteral("pusty"))
                return a.isNull(1) ? QVariant() : QVariant(a.count());
            if (what == QStringLiteral("poza"))
                return a.integer(5);
            if (what == QStringLiteral("wyjątek"))
                throw std::runtime_error("zepsute");
            return QVariant(QDate(2026, 1, 1));
        });
        const auto call = [&](const char *what, const QVariant &arg) {
            return db.scalar(QStringLiteral("SELECT wynik(?, ?)"), {QString::fromUtf8(what), arg});
        };
        QCOMPARE(call("liczba", 21), QVariant(qlonglong(42)));
        QCOMPARE(call("kwota", 1234), QVariant(qlonglong(123400)));
        QCOMPARE(call("tekst", QStringLiteral("Łó")), QVariant(QStringLiteral("Łóż")));
        QCOMPARE(call("ułamek", 3), QVariant(0.75));
        QCOMPARE(call("pusty", QVariant()), QVariant());
        QCOMPARE(call("pusty", 1), QVariant(qlonglong(2)));
        QCOMPARE(errorNumber([&] { call("poza", 1); }), err::General);
        QCOMPARE(errorNumber([&] { call("data", 1); }), err::General);
        try {
            call("wyjątek", 1);
            QFAIL("the function's error was not reported");
        } catch (const DbError &e) {
            QVERIFY2(e.detail().contains(QLatin1String("zepsute")), qPrintable(e.detail()));
        }

        db.execute(QStringLiteral("INSERT INTO t (nazwa) VALUES ('a'), ('b')"));
        db.createFunction(QStringLiteral("jeden"), 0, [](const platform::db::FunctionArgs &) { return QVariant(1); },
                          true);
        {
            platform::db::Statement running = db.prepare(QStringLiteral("SELECT jeden() FROM t"));
            QVERIFY(running.step());
            QVERIFY(errorNumber([&] {
                db.createFunction(QStringLiteral("jeden"), 0,
                                  [](const platform::db::FunctionArgs &) { return QVariant(2); });
            }) != 0);
            QCOMPARE(running.value(0), QVariant(qlonglong(1)));
            QVERIFY(running.step());
            QCOMPARE(running.value(0), QVariant(qlonglong(1)));
        }
        db.createFunction(QStringLiteral("jeden"), 0, [](const platform::db::FunctionArgs &) { return QVariant(2); });
        QCOMPARE(db.scalar(QStringLiteral("SELECT jeden()")), QVariant(qlonglong(2)));

        const QString path = db.path();
        db.close();
        QCOMPARE(errorNumber([&] {
            db.createFunction(QStringLiteral("x"), 0, [](const platform::db::FunctionArgs &) { return QVariant(); });
        }), err::General);
        db.open(path);
        QCOMPARE(errorNumber([&] { db.scalar(QStringLiteral("SELECT jeden()")); }), err::General);
    }

    // Autocommit: off inside a guard and inside a transaction begun by a
    // statement of its own; on otherwise and on a closed connection.
    void autocommit()
    {
        Database db;
        QVERIFY(db.autocommit());
        db.open(makeDatabase());
        QVERIFY(db.autocommit());
        {
            Transaction tx(db);
            QVERIFY(!db.autocommit());
            tx.commit();
        }
        QVERIFY(db.autocommit());
        db.execute(QStringLiteral("BEGIN"));
        QVERIFY(!db.autocommit());
        QVERIFY(!db.inTransaction());
        db.execute(QStringLiteral("ROLLBACK"));
        QVERIFY(db.autocommit());
    }

    void quoting()
    {
        const QString text = QStringLiteral("O'Brien ' OR '1'='1");
        QCOMPARE(sqlQuote(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
        Database db;
        db.open(newPath(), creating());
        QCOMPARE(db.scalar(QStringLiteral("SELECT ") + sqlQuote(text)).toString(), text);
    }

    // Every connection, however opened, keeps up to kPageCacheKiB of pages
    // and does not zero the freed pages of its temporary tables; the file's
    // own freed pages are still zeroed.
    void connectionSettings_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("exclusive");
        QTest::newRow("plain") << QString() << false << false;
        QTest::newRow("encrypted") << QStringLiteral("tajne") << false << false;
        QTest::newRow("read-only") << QStringLiteral("tajne") << true << false;
        QTest::newRow("exclusive") << QString() << false << true;
    }

    void connectionSettings()
    {
        QFETCH(QString, password);
        QFETCH(bool, readOnly);
        QFETCH(bool, exclusive);
        const QString path = makeDatabase(password);
        OpenOptions o;
        o.password = password;
        o.readOnly = readOnly;
        o.exclusive = exclusive;
        Database db;
        db.open(path, o);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), -qlonglong(kPageCacheKiB));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA temp.secure_delete")).toLongLong(), 0);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA main.secure_delete")).toLongLong(), 1);
        // Still so once a temporary table has come and gone.
        db.execute(QStringLiteral("CREATE TEMP TABLE x (a)"));
        db.execute(QStringLiteral("DROP TABLE temp.x"));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA temp.secure_delete")).toLongLong(), 0);
        // The readers of a look through a whole table keep the library's
        // 2 MB: they read each page once.
        if (!exclusive) {
            Database reader;
            db.openReaders({&reader});
            QCOMPARE(reader.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), -2000);
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), -qlonglong(kPageCacheKiB));
        }
    }

    // Pages of 4 KB and 1 KB files and of temporary tables come from the
    // page memory; a page freed is used again, and the rows written through
    // it read back whole, in the main thread and in readers' threads.
    void pageMemoryServesAndReusesPages_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("4 KB pages") << 4096;
        QTest::newRow("1 KB pages") << 1024;
    }

    void pageMemoryServesAndReusesPages()
    {
#if !defined(__linux__)
        QSKIP("the page memory is kept on Linux only");
#endif
        QFETCH(int, pageSize);
        const QString path = newPath();
        OpenOptions o = creating(QStringLiteral("tajne"));
        o.cipherPageSize = pageSize;
        Database db;
        db.open(path, o);
        QVERIFY(pageMemoryStats().installed);
        const QString fill = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO %1 SELECT i, printf('%2-%08d-', i) || hex(randomblob(60)) FROM n");
        db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT)"));
        db.execute(fill.arg(QStringLiteral("t"), QStringLiteral("plik")));
        const QString check = QStringLiteral("SELECT count(*), sum(id), sum(length(txt)), "
                                             "sum(substr(txt, 6, 8) + 0 = id) FROM %1");
        const QVariantList whole{20000, 200010000LL, 20000 * 134, 20000};
        auto rowOf = [&db](const QString &sql) {
            const platform::db::RecordSet rs = db.snapshot(sql);
            QVariantList r;
            for (const QVariant &v : rs.rows().at(0))
                r << v.toLongLong();
            return r;
        };
        const std::size_t before = pageMemoryStats().chunksInUse;
        std::size_t touched = 0;
        for (int round = 0; round < 3; ++round) {
            db.execute(QStringLiteral("CREATE TEMP TABLE x (id INTEGER PRIMARY KEY, txt TEXT)"));
            db.execute(fill.arg(QStringLiteral("temp.x"), QStringLiteral("temp")));
            const PageMemoryStats filled = pageMemoryStats();
            // ≈3 MB of rows: hundreds of pages.
            QVERIFY2(filled.chunksInUse > before + 500, qPrintable(QString::number(filled.chunksInUse)));
            QCOMPARE(rowOf(check.arg(QStringLiteral("temp.x"))), whole);
            db.execute(QStringLiteral("DROP TABLE temp.x"));
            if (round == 0)
                touched = filled.bytesTouched;
            else   // the second and third fills take the pages freed by the drop
                QVERIFY2(filled.bytesTouched <= touched + 64 * 4608,
                         qPrintable(QStringLiteral("%1 %2").arg(filled.bytesTouched).arg(touched)));
        }
        // The file's own pages, read again by two readers at once.
        Database a, b;
        db.openReaders({&a, &b});
        QVariantList ra, rb;
        std::thread ta([&] { ra = a.snapshot(check.arg(QStringLiteral("t"))).rows().at(0); });
        std::thread tb([&] { rb = b.snapshot(check.arg(QStringLiteral("t"))).rows().at(0); });
        ta.join();
        tb.join();
        for (QVariantList *r : {&ra, &rb}) {
            for (QVariant &v : *r)
                v = v.toLongLong();
            QCOMPARE(*r, whole);
        }
        a.close();
        b.close();
        db.close();
        QVERIFY(pageMemoryStats().chunksInUse <= before);
    }

    // The decrypted pages of a closed connection do not stay in memory:
    // every page kept for reuse is zeroed, those of the file, of a sort and
    // of a dropped temporary table alike, on either page size.
    void pageMemoryWipesFreedPages_data() { pageMemoryServesAndReusesPages_data(); }

    void pageMemoryWipesFreedPages()
    {
#if !defined(__linux__)
        QSKIP("the page memory is kept on Linux only");
#endif
        QFETCH(int, pageSize);
        const QString path = newPath();
        const std::size_t before = pageMemoryStats().chunksInUse;
        {
            OpenOptions o = creating(QStringLiteral("tajne"));
            o.cipherPageSize = pageSize;
            Database db;
            db.open(path, o);
            db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT)"));
            db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                      "INSERT INTO t SELECT i, printf('Kontrahent %08d ', i) || hex(randomblob(40)) "
                                      "FROM n"));
            db.execute(QStringLiteral("CREATE TEMP TABLE x AS SELECT * FROM t ORDER BY txt DESC"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM temp.x WHERE substr(txt, 1, 10) = 'Kontrahent'"))
                         .toInt(),
                     5000);
            QVERIFY(pageMemoryStats().chunksInUse > before + 100);
            db.execute(QStringLiteral("DROP TABLE temp.x"));
        }
        QVERIFY(pageMemoryStats().chunksInUse <= before);
        QVERIFY(pageMemoryFreedWiped());
    }

    // Nothing of a row read through the engine stays in the process once
    // its connection is closed: not in the pages, nor in the engine's own
    // blocks (records being sorted, texts being built). The rows carry a
    // marker the engine made, so the program holds no copy of it but one;
    // a child process reads them and looks through its own memory after
    // the close.
    void closedConnectionLeavesNoRowInMemory()
    {
#if !defined(__linux__)
        QSKIP("the page memory is kept on Linux only");
#endif
        const QString path = newPath();
        const OpenOptions o = creating(QStringLiteral("tajne"));
        QByteArray needle;
        {
            Database db;
            db.open(path, o);
            db.execute(QStringLiteral("CREATE TABLE m (v TEXT)"));
            db.execute(QStringLiteral("INSERT INTO m VALUES ('Znacznik' || hex(randomblob(12)))"));
            db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT)"));
            db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                      "INSERT INTO t SELECT i, printf('%05d ', i) || (SELECT v FROM m) || ' koniec' "
                                      "FROM n"));
            // Only the marker's hexadecimal form comes out of the engine.
            needle = QByteArray::fromHex(db.scalar(QStringLiteral("SELECT hex(v) FROM m")).toString().toLatin1());
        }
        QCOMPARE(needle.size(), 8 + 24);
        const int copies = fixture::copiesLeftInChild([&] {
            Database db;
            db.open(path, o);
            db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT txt FROM t ORDER BY substr(txt, 7) DESC, id)"));
            db.scalar(QStringLiteral("SELECT length(group_concat(upper(txt), '|')) FROM t"));
            db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE instr(txt, (SELECT v FROM m)) > 0"));
            db.close();
            return QList<QByteArray>{needle};
        });
        QVERIFY2(copies == 0, qPrintable(QStringLiteral("%1%2 copies of the marker in memory after the close")
                                             .arg(copies)
                                             .arg(copies >= 250 ? QStringLiteral(" or more") : QString())));
    }

    // Freed pages go back to the system: tens of megabytes of a temporary
    // table, dropped, and the file's pages of a closed connection leave no
    // more of the page memory in the process than the two free regions of
    // 2 MB each page size keeps; the next fill is served again.
    void pageMemoryGivesFreedRegionsBack_data() { pageMemoryServesAndReusesPages_data(); }

    void pageMemoryGivesFreedRegionsBack()
    {
#if !defined(__linux__)
        QSKIP("the page memory is kept on Linux only");
#endif
        QFETCH(int, pageSize);
        constexpr std::size_t kMB = 1024 * 1024;
        const std::size_t kept = 2 * 2 * 2 * kMB;   // two regions of each of the two sizes
        const QString path = newPath();
        const std::size_t before = pageMemoryStats().chunksInUse;
        OpenOptions o = creating(QStringLiteral("tajne"));
        o.cipherPageSize = pageSize;
        const QString fill = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO %1 SELECT i, hex(randomblob(100)) FROM n");
        for (int round = 0; round < 2; ++round) {
            Database db;
            db.open(path, o);
            db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, txt TEXT)"));
            if (round == 0)
                db.execute(fill.arg(QStringLiteral("t")));
            db.execute(QStringLiteral("CREATE TEMP TABLE x (id INTEGER PRIMARY KEY, txt TEXT)"));
            db.execute(fill.arg(QStringLiteral("temp.x")));
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM temp.x JOIN t USING (id)")).toInt(), 100000);
            QVERIFY2(pageMemoryResidentBytes() > 20 * kMB, qPrintable(QString::number(pageMemoryResidentBytes())));
            db.execute(QStringLiteral("DROP TABLE temp.x"));
            db.close();
            QVERIFY(pageMemoryStats().chunksInUse <= before);
            QVERIFY2(pageMemoryResidentBytes() <= kept, qPrintable(QString::number(pageMemoryResidentBytes())));
        }
        QVERIFY(pageMemoryStats().regionsReturned > 0);
        QVERIFY(pageMemoryFreedWiped());
    }

    // A large block the engine asks for (a damaged cell may claim hundreds
    // of megabytes) costs only the pages it touches, grown or not, and goes
    // back to the system whole when freed: nothing of it stays readable and
    // nothing untouched is brought in to be zeroed.
    void pageMemoryLargeBlockCostsWhatItTouches()
    {
#if !defined(__linux__)
        QSKIP("the page memory is kept on Linux only");
#endif
        QCOMPARE(startEngine(), SQLITE_OK);
        const auto resident = [] {
            QFile statm(QStringLiteral("/proc/self/statm"));
            if (!statm.open(QIODevice::ReadOnly))
                return qint64(-1);
            return statm.readAll().split(' ').value(1).toLongLong() * qint64(::sysconf(_SC_PAGESIZE));
        };
        constexpr qint64 kMB = 1024 * 1024;
        const qint64 before = resident();
        auto *block = static_cast<char *>(sqlite3_malloc64(512 * kMB));
        QVERIFY(block);
        QVERIFY(sqlite3_msize(block) >= sqlite3_uint64(512 * kMB));
        std::memcpy(block, "początek", 9);
        std::memcpy(block + 300 * kMB, "środek", 8);
        block = static_cast<char *>(sqlite3_realloc64(block, 768 * kMB));
        QVERIFY(block);
        QCOMPARE(QByteArray(block), QByteArray("początek"));
        QCOMPARE(QByteArray(block + 300 * kMB), QByteArray("środek"));
        QVERIFY2(resident() - before < 64 * kMB, qPrintable(QString::number(resident() - before)));
        const auto page = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(::sysconf(_SC_PAGESIZE) - 1);
        sqlite3_free(block);
        // Unmapped: no page of it is there any more.
        unsigned char in = 0;
        QCOMPARE(::mincore(reinterpret_cast<void *>(page), 1, &in), -1);
        QCOMPARE(errno, ENOMEM);
    }
};

QTEST_GUILESS_MAIN(Tstdb)
#include "tst_db.moc"
