#include "platform/db/database.h"
#include "dberrors.h"
#include "platform/db/maintenance.h"
#include "platform/db/pagecipher.h"
#include "platform/db/mappedread.h"
#include "platform/db/uselock.h"
#include "fixtures/stronybazy.h"

#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <tuple>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::db;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

OpenOptions withPassword(const QString &password)
{
    OpenOptions o;
    o.password = password;
    return o;
}

// The operations that put a new file in a database's place.
enum Operation { Compaction, Password, Repair, Restore };

// Operations that write a database file under a name a user gave.
enum Writer { WCompaction, WPassword, WPageSize, WRepair, WRestore, WSaveAs, WSaveOver };

// Device and inode of the file a name leads to; empty when there is none.
QString fileUnder(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QString::asprintf("%llu:%llu", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
}

// Every file of a folder, hidden ones too.
QStringList everyFile(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class Tstmaintenance : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;

    // A database with an AUTOINCREMENT table of `rows` rows, an index, a view
    // and a structure version, as the wizard would leave it.
    QString makeDatabase(const QString &password, int rows, int pageSize = 0)
    {
        const QString path = m_dir.filePath(QStringLiteral("baza%1.mdb").arg(++m_counter));
        Database db;
        OpenOptions o = withPassword(password);
        o.create = true;
        o.cipherPageSize = pageSize;
        db.open(path, o);
        db.executeScript(QStringLiteral(
            "CREATE TABLE k (Id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa TEXT COLLATE PLCI, dane TEXT);"
            "CREATE UNIQUE INDEX k_nazwa ON k (nazwa);"
            "CREATE VIEW k_widok AS SELECT nazwa FROM k;"
            "CREATE TABLE m (kod TEXT COLLATE PLCI PRIMARY KEY, opis TEXT);"
            "PRAGMA user_version = 227;"));
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral("INSERT INTO k (nazwa, dane) VALUES (?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            ins.bind(1, QStringLiteral("Łódź %1").arg(i));
            ins.bind(2, QString(200, QChar(u'a' + i % 26)));
            ins.exec();
            ins.reset();
        }
        for (int i = 1; i <= 10; ++i)
            db.execute(QStringLiteral("INSERT INTO m VALUES (?, ?)"), {QStringLiteral("K%1").arg(i), i});
        tx.commit();
        return path;
    }

    // Working files of maintenance left in the test folder (hidden or not).
    QStringList leftovers() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")},
                                            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static qlonglong count(Database &db, const QString &table)
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }

    // What the rows of both tables hold, as one text.
    static QString content(const QString &path, const QString &password)
    {
        Database db;
        db.open(path, withPassword(password));
        return db.scalar(QStringLiteral("SELECT group_concat(Id || nazwa || dane, '|') FROM k")).toString()
            + db.scalar(QStringLiteral("SELECT group_concat(kod || opis, '|') FROM m")).toString();
    }

    // Whether the library alone reads the file with this key and page size
    // (no guessing of ours on the way).
    static bool readsWithPageSize(const QString &path, const QString &password, int pageSize)
    {
        sqlite3 *raw = nullptr;
        const QByteArray key = password.toUtf8();
        int rc = openEngine(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY,
                            std::string_view(key.constData(), std::size_t(key.size())), pageSize);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return rc == SQLITE_OK;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void compactionKeepsDataAndIds_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("hasło");
    }

    void compactionKeepsDataAndIds()
    {
        QFETCH(QString, password);
        const QString path = makeDatabase(password, 3000);
        {
            Database db;
            db.open(path, withPassword(password));
            // The highest ids go too: they must not come back.
            db.execute(QStringLiteral("DELETE FROM k WHERE Id % 10 <> 0 OR Id > 2500"));
        }
        const qint64 before = QFileInfo(path).size();

        compactDatabase(path, password);

        QVERIFY(QFileInfo(path).size() < before / 2);
        QCOMPARE(leftovers(), QStringList());
        QVERIFY(!QFileInfo::exists(path + "-journal"));
        QCOMPARE(fileBytes(path).startsWith(QByteArray("SQLite format 3\0", 16)), password.isEmpty());
        QVERIFY(integrityCheck(path, password).isEmpty());

        Database db;
        db.open(path, withPassword(password));
        QCOMPARE(count(db, QStringLiteral("k")), 250);
        QCOMPARE(count(db, QStringLiteral("m")), 10);
        QCOMPARE(db.scalar(QStringLiteral("SELECT nazwa FROM k WHERE Id = 2500")).toString(),
                 QStringLiteral("Łódź 2500"));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong(), 227);
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                                          "WHERE type IN ('index', 'view') ORDER BY name)"))
                     .toString(),
                 QStringLiteral("k_nazwa,k_widok,sqlite_autoindex_m_1"));
        // The unique index still works under the collation.
        QCOMPARE(errorNumber([&] {
                     db.execute(QStringLiteral("INSERT INTO k (nazwa) VALUES ('ŁÓDŹ 10')"));
                 }),
                 err::DuplicateKey);
        db.execute(QStringLiteral("INSERT INTO k (nazwa) VALUES ('nowy')"));
        QCOMPARE(db.lastInsertId(), 3001);
    }

    void failedCompactionLeavesOriginal()
    {
        const QString path = makeDatabase(QStringLiteral("hasło"), 200);
        const QByteArray original = fileBytes(path);

        // A wrong password or a file held by another user: nothing happens.
        QCOMPARE(errorNumber([&] { compactDatabase(path, QStringLiteral("zle")); }), err::WrongPassword);
        {
            Database other;
            other.open(path, withPassword(QStringLiteral("hasło")));
            other.executeScript(QStringLiteral("BEGIN EXCLUSIVE"));
            const DefaultBusyTimeout quick(50);   // the lock is held until the check is done
            QCOMPARE(errorNumber([&] { changePassword(path, QStringLiteral("hasło"), {}); }),
                     err::Exclusive);
            other.executeScript(QStringLiteral("ROLLBACK"));
        }
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(leftovers(), QStringList());
    }

    // The disk fills up while the compacted copy is written: simulated in a
    // child process with a file size limit, which the file system reports
    // like a full disk.
    void diskFullDuringCompaction()
    {
        const QString path = makeDatabase({}, 2000);
        const QByteArray original = fileBytes(path);
        QVERIFY(original.size() > 256 * 1024);

        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(fds[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            QByteArray answer = "0|";
            try {
                compactDatabase(path, {});
            } catch (const DbError &e) {
                answer = QByteArray::number(e.number()) + '|' + e.message().toUtf8();
            }
            [[maybe_unused]] auto written = ::write(fds[1], answer.constData(), size_t(answer.size()));
            ::_exit(0);
        }
        ::close(fds[1]);
        QByteArray answer;
        char buf[512];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            answer.append(buf, n);
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);

        const qsizetype bar = answer.indexOf('|');
        QVERIFY2(bar > 0, answer.constData());
        QCOMPARE(answer.left(bar).toInt(), err::DiskFull);
        const QString message = QString::fromUtf8(answer.mid(bar + 1));
        QVERIFY2(message.contains(QStringLiteral("Za mało miejsca na dysku"))
                     && message.contains(QStringLiteral("bez zmian")),
                 qPrintable(message));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(leftovers(), QStringList());
    }

    void passwordRoundTrip()
    {
        const QString path = makeDatabase({}, 50);
        auto rowsWith = [&](const QString &password) {
            Database db;
            db.open(path, withPassword(password));
            return count(db, QStringLiteral("k"));
        };

        changePassword(path, {}, QStringLiteral("pierwsze"));
        QVERIFY(!fileBytes(path).startsWith("SQLite format 3"));
        QCOMPARE(errorNumber([&] { rowsWith({}); }), err::WrongPassword);
        QCOMPARE(rowsWith(QStringLiteral("pierwsze")), 50);

        QCOMPARE(errorNumber([&] { changePassword(path, QStringLiteral("inne"), QStringLiteral("drugie")); }),
                 err::WrongPassword);
        changePassword(path, QStringLiteral("pierwsze"), QStringLiteral("drugie"));
        QCOMPARE(errorNumber([&] { rowsWith(QStringLiteral("pierwsze")); }), err::WrongPassword);
        QCOMPARE(rowsWith(QStringLiteral("drugie")), 50);

        changePassword(path, QStringLiteral("drugie"), {});
        QVERIFY(fileBytes(path).startsWith(QByteArray("SQLite format 3\0", 16)));
        QCOMPARE(rowsWith({}), 50);
        QVERIFY(integrityCheck(path, {}).isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }

    // The file replaced by compaction, a change of password, a repair in
    // place, or a copy put in its place (a restore, a roll-back) keeps its
    // permission bits (and, where the user may set them, owner and group),
    // whatever the umask: a file a group shares must stay shared. Set-id
    // and sticky bits are never passed on.

    void replacedFileKeepsPermissions_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kept");
        QTest::newRow("compaction, shared by a group") << int(Compaction) << 0660 << 0660;
        QTest::newRow("compaction, private") << int(Compaction) << 0600 << 0600;
        QTest::newRow("compaction, set-id and sticky") << int(Compaction) << 07660 << 0660;
        QTest::newRow("password, shared by a group") << int(Password) << 0660 << 0660;
        QTest::newRow("repair, shared by a group") << int(Repair) << 0660 << 0660;
        QTest::newRow("repair, set-group-id") << int(Repair) << 02660 << 0660;
        QTest::newRow("restore, shared by a group") << int(Restore) << 0660 << 0660;
        QTest::newRow("restore, private") << int(Restore) << 0600 << 0600;
    }

    void replacedFileKeepsPermissions()
    {
        QFETCH(int, operation);
        QFETCH(int, mode);
        QFETCH(int, kept);
        const QString path = makeDatabase({}, 20);
        const QString other = makeDatabase({}, 30);
        const QByteArray name = QFile::encodeName(path);
        // As root, an owner and group other than the process's own.
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(name.constData(), 4321, 4322), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        const mode_t oldMask = ::umask(022);
        switch (operation) {
        case Compaction:
            compactDatabase(path, {});
            break;
        case Password:
            changePassword(path, {}, QStringLiteral("hasło"));
            break;
        case Repair:
            repairDatabase(path, {}, path);
            break;
        case Restore:
            copyFile(other, path, true);
            break;
        }
        ::umask(oldMask);

        struct stat st {};
        QCOMPARE(::stat(name.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), kept);
        if (root) {
            QCOMPARE(st.st_uid, uid_t(4321));
            QCOMPARE(st.st_gid, gid_t(4322));
        }
        QVERIFY(integrityCheck(path, operation == Password ? QStringLiteral("hasło") : QString()).isEmpty());
        Database db;
        db.open(path, withPassword(operation == Password ? QStringLiteral("hasło") : QString()));
        QCOMPARE(count(db, QStringLiteral("k")), operation == Restore ? 30 : 20);
        QCOMPARE(leftovers(), QStringList());
    }

    // Each maintenance write killed part way (the process ends at a write
    // past its file size limit): no file half written stands under a name a
    // user sees, the database and a file of the user's named like a working
    // copy stay byte for byte, and the next run clears the killed run's
    // hidden copy and succeeds. On plain and on encrypted databases.
    void killedAtAnyWriteLeavesNoVisibleFile_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("password");
        for (const QString &password : {QString(), QStringLiteral("tajne")}) {
            const QByteArray kind = password.isEmpty() ? QByteArray() : QByteArrayLiteral(", encrypted");
            for (const int limit : {8 * 1024, 160 * 1024}) {
                const QByteArray at = QByteArray::number(limit / 1024) + " KB" + kind;
                QTest::newRow("compaction at " + at) << int(Compaction) << limit << password;
                QTest::newRow("password at " + at) << int(Password) << limit << password;
                QTest::newRow("repair at " + at) << int(Repair) << limit << password;
                QTest::newRow("restore at " + at) << int(Restore) << limit << password;
            }
        }
    }

    void killedAtAnyWriteLeavesNoVisibleFile()
    {
        QFETCH(int, operation);
        QFETCH(int, limit);
        QFETCH(QString, password);
        // The password the operation leaves the database with.
        const QString after = operation != Password ? password
                              : password.isEmpty()  ? QStringLiteral("hasło")
                                                    : QString();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        const QString other = makeDatabase(password, 1500);
        QVERIFY(QFile::copy(makeDatabase(password, 2000), path));
        const QByteArray original = fileBytes(path);
        QVERIFY(original.size() > 2 * limit);
        const QString mine = path + QStringLiteral(".tmp");
        {
            QFile f(mine);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mój plik");
        }
        const QStringList visible = QDir(dir.path()).entryList(QDir::Files);
        const auto run = [&] {
            switch (operation) {
            case Compaction:
                compactDatabase(path, password);
                break;
            case Password:
                changePassword(path, password, after);
                break;
            case Repair:
                repairDatabase(path, password, path);
                break;
            case Restore:
                copyFile(other, path, true);
                break;
            }
        };
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit size{rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_FSIZE, &size);
            try {
                run();
            } catch (const DbError &) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY2(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 2),
                 qPrintable(QString::number(status)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), visible);
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(fileBytes(mine), QByteArray("mój plik"));

        run();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), visible);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(fileBytes(mine), QByteArray("mój plik"));
        QVERIFY(integrityCheck(path, after).isEmpty());
    }

    void repairRecoversReadableRows_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("hasło");
    }

    void repairRecoversReadableRows()
    {
        QFETCH(QString, password);
        const QString path = makeDatabase(password, 3000);
        int pageSize = 0;
        {
            Database db;
            db.open(path, withPassword(password));
            pageSize = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        }
        // Overwrite one page two thirds into the file (a leaf of k's rows).
        QByteArray bytes = fileBytes(path);
        const qsizetype pages = bytes.size() / pageSize;
        QVERIFY(pages > 30);
        const qsizetype page = pages * 2 / 3;
        bytes.replace(page * pageSize, pageSize, QByteArray(pageSize, '\xFF'));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        QVERIFY(!integrityCheck(path, password).isEmpty());

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const QStringList notes = repairDatabase(path, password, target).notes;
        QVERIFY(!notes.isEmpty());
        QCOMPARE(fileBytes(path), bytes);   // the damaged file is left alone

        QVERIFY2(integrityCheck(target, password).isEmpty(), qPrintable(notes.join('\n')));
        Database db;
        db.open(target, withPassword(password));
        const qlonglong recovered = count(db, QStringLiteral("k"));
        QVERIFY2(recovered > 2800 && recovered < 3000, qPrintable(QString::number(recovered)));
        QCOMPARE(count(db, QStringLiteral("m")), 10);
        // The rows after the damaged page were found too.
        QCOMPARE(db.scalar(QStringLiteral("SELECT max(Id) FROM k")).toLongLong(), 3000);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong(), 227);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('k_nazwa', 'k_widok')"))
                     .toLongLong(),
                 2);
        db.execute(QStringLiteral("INSERT INTO k (nazwa) VALUES ('nowy')"));
        QCOMPARE(db.lastInsertId(), 3001);

        // A target that exists is refused.
        QCOMPARE(errorNumber([&] { repairDatabase(path, password, target); }), err::InvalidArgument);
    }

    // Every row that a read of its own rowid returns is kept, whatever kind
    // of damage lies around it (a page written where another belongs among
    // them), the note counts the rows that could not be read exactly, or as
    // a number they reach, or says it is not known (never more than were
    // lost), a copy without rows is never called complete, and the repair
    // ends (two minutes are far more than the second it takes; a repair
    // that goes round in circles never ends).
    void repairKeepsEveryReadableRow_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("damages");
        QTest::addColumn<qlonglong>("gap");   // between the rowids of w
        const QString plain;
        const QString indexed = QStringLiteral("p");   // its key is an index of its own
        const QString bare = QStringLiteral("w");      // rowids only
        QTest::newRow("cell pointers") << plain << indexed << QStringList{"wskazniki"} << qlonglong(1);
        QTest::newRow("cell pointers, no index") << plain << bare << QStringList{"wskazniki"} << qlonglong(1);
        QTest::newRow("garbage content") << plain << indexed << QStringList{"tresc"} << qlonglong(1);
        QTest::newRow("garbage content, no index") << plain << bare << QStringList{"tresc"} << qlonglong(1);
        QTest::newRow("page of garbage") << plain << indexed << QStringList{"strona"} << qlonglong(1);
        QTest::newRow("page of garbage, no index") << plain << bare << QStringList{"strona"} << qlonglong(1);
        QTest::newRow("first and last page") << plain << indexed << QStringList{"pierwsza", "ostatnia"} << qlonglong(1);
        QTest::newRow("interior page") << plain << indexed << QStringList{"wewnetrzna"} << qlonglong(1);
        QTest::newRow("every kind at once") << plain << indexed
                                            << QStringList{"wskazniki", "tresc", "strona", "wewnetrzna"} << qlonglong(1);
        QTest::newRow("encrypted, two pages") << QStringLiteral("hasło") << indexed << QStringList{"szyfr"} << qlonglong(1);
        QTest::newRow("encrypted, two pages, every 2nd rowid, no index")
            << QStringLiteral("hasło") << bare << QStringList{"szyfr"} << qlonglong(2);
        QTest::newRow("leaf <- the leaf 2 on") << plain << indexed << QStringList{"kopia2"} << qlonglong(1);
        QTest::newRow("leaf <- the leaf 30 on") << plain << indexed << QStringList{"kopia30"} << qlonglong(1);
        QTest::newRow("leaf <- the leaf 2 on, no index") << plain << bare << QStringList{"kopia2"} << qlonglong(1);
        QTest::newRow("leaf <- the leaf 30 on, no index") << plain << bare << QStringList{"kopia30"} << qlonglong(1);
        QTest::newRow("interior page <- a later one") << plain << indexed << QStringList{"wewnetrzna<-"} << qlonglong(1);
        QTest::newRow("cell count lowered") << plain << indexed << QStringList{"komorki"} << qlonglong(1);
        QTest::newRow("cell count lowered, no index") << plain << bare << QStringList{"komorki"} << qlonglong(1);
        // A scan of the pages lists more rowids there than were lost.
        QTest::newRow("leaf <- an earlier leaf of more cells, no index")
            << plain << bare << QStringList{"pelniejsza"} << qlonglong(1);
        QTest::newRow("page of garbage, every 2nd rowid") << plain << bare << QStringList{"strona"} << qlonglong(2);
        QTest::newRow("page of garbage, every 10th rowid") << plain << bare << QStringList{"strona"} << qlonglong(10);
        QTest::newRow("page of garbage, every 1000th rowid") << plain << bare << QStringList{"strona"} << qlonglong(1000);
        QTest::newRow("last page, every 10th rowid") << plain << bare << QStringList{"ostatnia"} << qlonglong(10);
        QTest::newRow("leaf <- the leaf 2 on, every 10th rowid") << plain << bare << QStringList{"kopia2"} << qlonglong(10);
        QTest::newRow("cell count lowered, every 1000th rowid") << plain << bare << QStringList{"komorki"} << qlonglong(1000);
        // A table of one page before it, damaged: reading past that page
        // leaves the rest of the repair its reads.
        QTest::newRow("a small table's page, then a page of garbage, no index")
            << plain << bare << QStringList{"mala", "strona"} << qlonglong(1);
        // Rowids below 0 only, the smallest on the damaged first leaf.
        QTest::newRow("first page, rowids -1000 down to -1,500,000, no index")
            << plain << bare << QStringList{"pierwsza"} << qlonglong(-1000);
        QTest::newRow("first and last page, rowids -2^40 down to -1500 * 2^40, no index")
            << plain << bare << QStringList{"pierwsza", "ostatnia"} << -(qlonglong(1) << 40);
        // Rowids so far apart that the reads around one damaged page go far
        // past what the whole file could hold.
        QTest::newRow("page of garbage, every 2^40th rowid, no index")
            << plain << bare << QStringList{"strona"} << (qlonglong(1) << 40);
        QTest::newRow("two zeroed runs, no index") << plain << bare << QStringList{"przebiegi"} << qlonglong(1);
        QTest::newRow("two zeroed runs") << plain << indexed << QStringList{"przebiegi"} << qlonglong(1);
        QTest::newRow("last page, every 7919th rowid, no index")
            << plain << bare << QStringList{"ostatnia"} << qlonglong(7919);
    }

    void repairKeepsEveryReadableRow()
    {
        QFETCH(QString, password);
        QFETCH(QString, table);
        QFETCH(QStringList, damages);
        QFETCH(qlonglong, gap);
        // A page copied over an interior page skips rows only with another
        // interior page between them: a tree of three below its root.
        const int rowsP = damages.contains(QStringLiteral("wewnetrzna<-")) ? 10000 : 4000;
        const int rowsW = damages.contains(QStringLiteral("przebiegi")) ? 2500 : 1500;
        const QString path = m_dir.filePath(QStringLiteral("uszkodzona%1.mdb").arg(++m_counter));
        qint64 root = 0;
        qint64 rootS = 0;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = 4096;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            // Statement lines: six to a page, so that the tree has interior
            // pages below its root.
            db.executeScript(QStringLiteral(
                "CREATE TABLE s (Id INTEGER PRIMARY KEY, Nazwa TEXT);"
                "CREATE TABLE p (Indrba INTEGER, Numer INTEGER, Pozycja INTEGER, Opis TEXT, Kwota INTEGER,"
                " PRIMARY KEY (Indrba, Numer, Pozycja));"
                "CREATE TABLE w (Id INTEGER PRIMARY KEY, Opis TEXT);"
                "INSERT INTO s VALUES (1, 'Rachunek firmy');"));
            Transaction tx(db);
            for (int i = 1; i <= rowsP; ++i)
                db.execute(QStringLiteral("INSERT INTO p VALUES (1, ?, ?, ?, ?)"),
                           {i / 10, i % 10, QString(600, QChar(u'a' + i % 26)) + QString::number(i), i * 7});
            for (int i = 1; i <= rowsW; ++i)
                db.execute(QStringLiteral("INSERT INTO w VALUES (?, ?)"),
                           {i * gap, QStringLiteral("Wiersz %1 ").arg(i) + QString(80, QChar(u'k'))});
            tx.commit();
            root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table})
                       .toLongLong();
            rootS = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 's'")).toLongLong();
        }
        constexpr int pageSize = 4096;
        QByteArray bytes = fileBytes(path);
        const qint64 pages = bytes.size() / pageSize;
        QRandomGenerator random(m_counter);
        auto garbage = [&](qint64 page, int offset, int size) {
            for (int i = 0; i < size; ++i)
                bytes[(page - 1) * pageSize + offset + i] = char(random.bounded(256));
        };
        auto zero = [&](qint64 page) { bytes.replace((page - 1) * pageSize, pageSize, QByteArray(pageSize, '\0')); };
        // A page written where another belongs (a disk's misdirected write).
        auto copyPage = [&](qint64 from, qint64 to) {
            bytes.replace((to - 1) * pageSize, pageSize, bytes.mid((from - 1) * pageSize, pageSize));
        };
        if (password.isEmpty()) {
            const fixture::StronyTabeli tree = fixture::stronyTabeli(bytes, root, pageSize);
            const auto &leaves = tree.liscie;
            const qsizetype n = qsizetype(leaves.size());
            QVERIFY(n > 35);
            for (const QString &damage : damages) {
                if (damage == QLatin1StringView("wskazniki"))
                    garbage(leaves[n / 2], 8, 16);   // the cell-pointer array after the leaf's header
                else if (damage == QLatin1StringView("tresc"))
                    garbage(leaves[n / 3], pageSize / 2, 300);
                else if (damage == QLatin1StringView("strona"))
                    garbage(leaves[2 * n / 3], 0, pageSize);
                else if (damage == QLatin1StringView("pierwsza"))
                    garbage(leaves.front(), 0, pageSize);
                else if (damage == QLatin1StringView("ostatnia"))
                    garbage(leaves.back(), 0, pageSize);
                else if (damage == QLatin1StringView("wewnetrzna")) {
                    QVERIFY(tree.wewnetrzne.size() >= 2);
                    garbage(tree.wewnetrzne.back(), 0, pageSize);
                } else if (damage == QLatin1StringView("wewnetrzna<-")) {
                    QVERIFY(tree.wewnetrzne.size() >= 3);
                    copyPage(tree.wewnetrzne.back(), tree.wewnetrzne.front());
                } else if (damage == QLatin1StringView("kopia2"))
                    copyPage(leaves[n / 10 + 2], leaves[n / 10]);
                else if (damage == QLatin1StringView("kopia30"))
                    copyPage(leaves[n / 10 + 30], leaves[n / 10]);
                else if (damage == QLatin1StringView("komorki")) {
                    // The leaf's cell count (its header's bytes 3 and 4) halved.
                    const qsizetype header = (leaves[n / 2] - 1) * pageSize;
                    const int cells = (quint8(bytes[header + 3]) << 8) | quint8(bytes[header + 4]);
                    QVERIFY(cells >= 4);
                    bytes[header + 3] = char((cells / 2) >> 8);
                    bytes[header + 4] = char((cells / 2) & 0xFF);
                } else if (damage == QLatin1StringView("pelniejsza")) {
                    auto cells = [&](qint64 page) {
                        const qsizetype header = (page - 1) * pageSize;
                        return (quint8(bytes[header + 3]) << 8) | quint8(bytes[header + 4]);
                    };
                    const qint64 replaced = leaves[n / 2];
                    qsizetype from = 0;
                    while (from < n / 2 - 1 && cells(leaves[from]) <= cells(replaced))
                        ++from;
                    QVERIFY2(from < n / 2 - 1, "no earlier leaf holds more cells");
                    copyPage(leaves[from], replaced);
                } else if (damage == QLatin1StringView("mala"))
                    garbage(rootS, 0, pageSize);
                else if (damage == QLatin1StringView("przebiegi")) {
                    // A run of zeroed leaves holding more rowids than a page
                    // holds cells (40 leaves of w, 1,100 rowids of p), two
                    // leaves left whole, then every leaf to the table's end
                    // zeroed.
                    const bool indexed = table == QLatin1StringView("p");
                    const qsizetype first = indexed ? n / 10 : 2;
                    const qsizetype run = indexed ? (1100 * n + rowsP - 1) / rowsP : 40;
                    QVERIFY(first + run + 3 < n);
                    for (qsizetype i = first; i < n; ++i)
                        if (i < first + run || i >= first + run + 2)
                            zero(leaves[i]);
                }
            }
        } else if (table == QLatin1StringView("w")) {
            // Any changed byte makes an encrypted page unreadable as a whole;
            // the rows of w, written last, fill the file's last pages.
            garbage(pages - 8, 100, 16);
            garbage(pages - 20, 100, 16);
        } else {
            garbage(pages / 3, 100, 16);
            garbage(2 * pages / 3, 100, 16);
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        // The rows that a read of each rowid alone returns, as sorted texts
        // (a table without its own integer key may renumber its rowids).
        auto asText = [](const Statement &row) {
            QStringList values;
            for (int i = 0; i < row.columnCount(); ++i)
                values << row.value(i).toString();
            return values.join(u'|');
        };
        // Rows of w lie only on its rowids (a page of garbage names none:
        // its header is no page of the tree).
        auto readable = [&](const QString &name, int rows, qlonglong step) {
            QStringList found;
            Database db;
            db.open(path, withPassword(password));
            Statement one = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(name));
            for (int i = 1; i <= rows; ++i) {
                one.reset();
                one.bind(1, i * step);
                try {
                    if (one.step())
                        found << asText(one);
                } catch (const DbError &) {
                }
            }
            found.sort();
            return found;
        };
        const QStringList readableS = readable(QStringLiteral("s"), 1, 1);
        const QStringList readableP = readable(QStringLiteral("p"), rowsP, 1);
        const QStringList readableW = readable(QStringLiteral("w"), rowsW, gap);
        QVERIFY(readableS.size() + readableP.size() + readableW.size() < 1 + rowsP + rowsW);

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const QString notesFile = target + QStringLiteral(".uwagi");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::alarm(120);
            int code = 0;
            try {
                const RepairReport report = repairDatabase(path, password, target);
                QFile f(notesFile);
                if (!f.open(QIODevice::WriteOnly)
                    || f.write((report.notes.join(u'\n') + (report.complete() ? "\ncomplete" : "")).toUtf8()) < 0)
                    code = 3;
            } catch (const DbError &) {
                code = 2;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY2(WIFEXITED(status), "the repair did not end within two minutes");
        QCOMPARE(WEXITSTATUS(status), 0);
        const QStringList notes = QString::fromUtf8(fileBytes(notesFile)).split(u'\n');
        QVERIFY2(!notes.contains(QStringLiteral("complete")), qPrintable(notes.join(u'\n')));

        Database repaired;
        repaired.open(target, withPassword(password));
        auto kept = [&](const QString &name) {
            QStringList found;
            Statement all = repaired.prepare(QStringLiteral("SELECT * FROM %1").arg(name));
            while (all.step())
                found << asText(all);
            found.sort();
            return found;
        };
        // The rows that differ, for the failure's message.
        auto differ = [](const QStringList &a, const QStringList &b) {
            QStringList d;
            for (const QString &row : a)
                if (!b.contains(row))
                    d << QStringLiteral("+") + row.left(12) + row.right(12);
            for (const QString &row : b)
                if (!a.contains(row))
                    d << QStringLiteral("-") + row.left(12) + row.right(12);
            return d.mid(0, 10).join(u' ') + QStringLiteral(" (%1 in all)").arg(d.size());
        };
        const QStringList keptS = kept(QStringLiteral("s"));
        const QStringList keptP = kept(QStringLiteral("p"));
        const QStringList keptW = kept(QStringLiteral("w"));
        QVERIFY2(keptS == readableS, qPrintable(differ(keptS, readableS) + u'\n' + notes.join(u'\n')));
        QVERIFY2(keptP == readableP, qPrintable(differ(keptP, readableP) + u'\n' + notes.join(u'\n')));
        QVERIFY2(keptW == readableW, qPrintable(differ(keptW, readableW) + u'\n' + notes.join(u'\n')));
        // Each table that lost rows says how many: exactly (always, with an
        // index to count against), or a number they reach, or that it is
        // not known; a loss that no table's count shows is told as damage
        // that the rows read do not explain.
        const QRegularExpression atLeast(QStringLiteral("^nie udało się odczytać wierszy: co najmniej (\\d+) "
                                                        "\\(uszkodzony plik\\)\\.$"));
        for (const auto &[name, left, all] : {std::tuple{QStringLiteral("s"), readableS.size(), 1},
                                              std::tuple{QStringLiteral("p"), readableP.size(), rowsP},
                                              std::tuple{QStringLiteral("w"), readableW.size(), rowsW}}) {
            if (left == all)
                continue;
            const qsizetype lost = all - left;
            const QString head = QStringLiteral("Tabela %1: przepisano wierszy: %2; ").arg(name).arg(left);
            QStringList said;
            for (const QString &note : notes)
                if (note.startsWith(head))
                    said << note.mid(head.size());
            if (said.isEmpty() && name != QLatin1StringView("p")) {
                QVERIFY2(notes.contains(QStringLiteral("Sprawdzenie spójności wykazało uszkodzenia, których nie "
                                                       "wyjaśniają odczytane wiersze: część wierszy mogła zostać "
                                                       "utracona (ich liczby nie można ustalić).")),
                         qPrintable(notes.join(u'\n')));
                continue;
            }
            QCOMPARE(said.size(), 1);
            const QString &count = said.constFirst();
            const QRegularExpressionMatch least = atLeast.match(count);
            const bool exact =
                count == QStringLiteral("nie udało się odczytać wierszy: %1 (uszkodzony plik).").arg(lost);
            const bool bound = least.hasMatch() && least.captured(1).toLongLong() >= 1
                               && least.captured(1).toLongLong() <= lost;
            const bool unknown = count == QStringLiteral("części wierszy nie udało się odczytać (uszkodzony plik).");
            QVERIFY2(exact || (name != QLatin1StringView("p") && (bound || unknown)),
                     qPrintable(QStringLiteral("%1 lost %2: ").arg(name).arg(lost) + notes.join(u'\n')));
        }
    }

    // Rows whose content cannot be read (a broken overflow chain) cost only
    // themselves: every other row is copied, before and after them.
    void repairSkipsUnreadableRows_data()
    {
        QTest::addColumn<QList<int>>("damaged");
        QTest::newRow("first row") << QList<int>{1};
        QTest::newRow("one in the middle") << QList<int>{10};
        QTest::newRow("two side by side") << QList<int>{10, 11};
        QTest::newRow("last row") << QList<int>{50};
    }

    void repairSkipsUnreadableRows()
    {
        QFETCH(QList<int>, damaged);
        const QString path = m_dir.filePath(QStringLiteral("nadmiar%1.mdb").arg(++m_counter));
        int pageSize = 0;
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b BLOB)"));
            Transaction tx(db);
            // Each blob fills whole overflow pages with its own byte.
            for (int i = 1; i <= 50; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i, QByteArray(10000, char(i))});
            tx.commit();
            pageSize = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        }
        // The first overflow page of a damaged row points past the file's end.
        QByteArray bytes = fileBytes(path);
        for (int row : damaged) {
            qsizetype page = 1;
            while (page * pageSize < bytes.size()
                   && bytes.mid(page * pageSize + 4, pageSize - 4) != QByteArray(pageSize - 4, char(row)))
                ++page;
            QVERIFY2(page * pageSize < bytes.size(), "no overflow page found");
            bytes.replace(page * pageSize, 4, QByteArray("\x7f\xff\xff\xff", 4));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const QStringList notes = repairDatabase(path, {}, target).notes;
        Database db;
        db.open(target);
        QList<int> missing;
        for (int i = 1; i <= 50; ++i)
            if (db.scalar(QStringLiteral("SELECT length(b) FROM t WHERE a = ? AND b = ?"),
                          {i, QByteArray(10000, char(i))})
                    .isNull())
                missing << i;
        QCOMPARE(missing, damaged);

        // The integrity check's heading is no problem of its own.
        QVERIFY(!notes.isEmpty());
        for (const QString &note : notes)
            QVERIFY2(!note.contains(QStringLiteral("*** in database")), qPrintable(note));
        // Without an index, the count is the cells that a scan of the
        // table's pages lists and no read returned: a number the loss
        // reaches (other cells may be gone from the pages unseen).
        QVERIFY2(notes.contains(QStringLiteral("Tabela t: przepisano wierszy: %1; nie udało się "
                                               "odczytać wierszy: co najmniej %2 (uszkodzony plik).")
                                    .arg(50 - damaged.size())
                                    .arg(damaged.size())),
                 qPrintable(notes.join('\n')));
    }

    // What the repair says of damage it can tell apart: an index entry
    // naming a rowid no row has, or a list of free pages, loses no row and
    // is said as such (the copy is complete); an index that lost entries
    // itself gives no exact count; an index as wide as its table's rows
    // still counts the rows of a damaged table page.
    void repairCountsOnlyWhatIsKnown_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");   // the table's note: "indeks", "dokladnie" (exact), "co najmniej"
        QTest::addColumn<bool>("wide");      // rows wider than the index's entries
        QTest::newRow("index entry names a rowid no row has")
            << QStringLiteral("wpis") << QStringLiteral("indeks") << false;
        QTest::newRow("free-page list damaged") << QStringLiteral("wolne") << QString() << false;
        QTest::newRow("index lost an entry, a table leaf zeroed")
            << QStringLiteral("wpis usuniety, lisc") << QStringLiteral("co najmniej") << true;
        QTest::newRow("index lost an entry, a table leaf zeroed, narrow rows")
            << QStringLiteral("wpis usuniety, lisc") << QStringLiteral("co najmniej") << false;
        QTest::newRow("a table leaf zeroed, the index as wide as the rows")
            << QStringLiteral("lisc") << QStringLiteral("dokladnie") << false;
        QTest::newRow("a table leaf zeroed") << QStringLiteral("lisc") << QStringLiteral("dokladnie") << true;
    }

    void repairCountsOnlyWhatIsKnown()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        QFETCH(bool, wide);
        constexpr int rows = 3000;
        constexpr int pageSize = 4096;
        const QString path = m_dir.filePath(QStringLiteral("liczby%1.mdb").arg(++m_counter));
        qint64 tableRoot = 0;
        qint64 indexRoot = 0;
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.executeScript(QStringLiteral("CREATE TABLE k (Id INTEGER PRIMARY KEY, nazwa TEXT%1);"
                                            "CREATE INDEX k_nazwa ON k (nazwa);"
                                            "CREATE TABLE f (x BLOB);")
                                 .arg(wide ? QStringLiteral(", dane TEXT") : QString()));
            Transaction tx(db);
            for (int i = 1; i <= rows; ++i) {
                const QString name = QStringLiteral("n%1").arg(i, 6, 10, QChar(u'0'));
                if (wide)
                    db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?, ?)"), {i, name, QString(40, u'd')});
                else
                    db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?)"), {i, name});
            }
            for (int i = 0; i < 100; ++i)
                db.execute(QStringLiteral("INSERT INTO f VALUES (?)"), {QByteArray(3000, 'f')});
            tx.commit();
            // The pages of f go to the list of free pages.
            db.execute(QStringLiteral("DROP TABLE f"));
            tableRoot = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'k'")).toLongLong();
            indexRoot = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'k_nazwa'")).toLongLong();
        }
        QByteArray bytes = fileBytes(path);
        auto be = [&](qsizetype at, int n) { return fixture::detail::be(bytes, at, n); };
        auto varint = [&](qsizetype &at) {
            quint64 v = 0;
            for (int i = 0; i < 9; ++i) {
                const quint8 b = quint8(bytes[at++]);
                if (i == 8)
                    return (v << 8) | b;
                v = (v << 7) | (b & 0x7F);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        // The leaves of the index: pages of type 10 below its root.
        std::vector<qint64> indexLeaves;
        std::function<void(qint64)> walkIndex = [&](qint64 page) {
            const qsizetype header = (page - 1) * pageSize;
            if (quint8(bytes[header]) == 0x0A) {
                indexLeaves.push_back(page);
                return;
            }
            QCOMPARE(int(quint8(bytes[header])), 0x02);
            for (quint32 i = 0; i < be(header + 3, 2); ++i)
                walkIndex(be(header + be(header + 12 + 2 * i, 2), 4));
            walkIndex(be(header + 8, 4));
        };
        walkIndex(indexRoot);
        // The cell of an index leaf that holds the entry of `name`: its
        // number in the leaf and where its rowid's bytes lie.
        auto indexEntry = [&](const QByteArray &name) -> std::tuple<qint64, int, qsizetype> {
            for (const qint64 leaf : indexLeaves) {
                const qsizetype header = (leaf - 1) * pageSize;
                for (quint32 i = 0; i < be(header + 3, 2); ++i) {
                    qsizetype at = header + be(header + 8 + 2 * i, 2);
                    varint(at);   // the payload's size
                    const qsizetype record = at;
                    const quint64 headerSize = varint(at);
                    varint(at);   // the text's serial type
                    varint(at);   // the rowid's
                    const qsizetype text = record + qsizetype(headerSize);
                    if (bytes.mid(text, name.size()) == name)
                        return {leaf, int(i), text + name.size()};
                }
            }
            return {0, 0, 0};
        };
        const fixture::StronyTabeli table = fixture::stronyTabeli(bytes, tableRoot, pageSize);
        const qint64 zeroed = table.liscie[table.liscie.size() / 2];
        if (damage == QLatin1StringView("wpis")) {
            // The rowid of n001500's entry (two bytes) names 32767.
            const auto [leaf, cell, rowid] = indexEntry("n001500");
            QVERIFY(leaf != 0);
            QCOMPARE(be(rowid, 2), 1500u);
            bytes[rowid] = char(0x7F);
            bytes[rowid + 1] = char(0xFF);
        } else if (damage == QLatin1StringView("wolne")) {
            // The first trunk page of the list says it lists far more pages.
            const quint32 trunk = be(32, 4);
            QVERIFY(trunk > 0);
            bytes[(trunk - 1) * pageSize + 6] = char(0x0F);
        } else {
            if (damage.startsWith(QLatin1StringView("wpis usuniety"))) {
                // The entry of a row of the leaf zeroed below leaves its
                // index leaf: its cell pointer goes and the count drops.
                qsizetype at = (zeroed - 1) * pageSize + be((zeroed - 1) * pageSize + 8, 2);
                varint(at);
                const quint64 rowid = varint(at);
                const auto [leaf, cell, unused] =
                    indexEntry(QStringLiteral("n%1").arg(rowid + 1, 6, 10, QChar(u'0')).toLatin1());
                Q_UNUSED(unused);
                QVERIFY(leaf != 0);
                const qsizetype header = (leaf - 1) * pageSize;
                const int cells = int(be(header + 3, 2));
                bytes.remove(header + 8 + 2 * cell, 2);
                bytes.insert(header + 8 + 2 * (cells - 1), QByteArray(2, '\0'));
                bytes[header + 3] = char((cells - 1) >> 8);
                bytes[header + 4] = char((cells - 1) & 0xFF);
            }
            bytes.replace((zeroed - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        QVERIFY(!integrityCheck(path, {}).isEmpty());
        qint64 readable = 0;
        {
            Database db;
            db.open(path);
            for (int id = 1; id <= rows; ++id) {
                try {
                    readable += db.scalar(QStringLiteral("SELECT count(*) FROM k WHERE rowid = ?"), {id}).toLongLong();
                } catch (const DbError &) {
                }
            }
        }
        const qint64 lost = rows - readable;
        QCOMPARE(lost == 0, said.isEmpty() || said == QLatin1StringView("indeks"));

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, {}, target);
        const QString notes = report.notes.join(u'\n');
        Database db;
        db.open(target);
        QCOMPARE(count(db, QStringLiteral("k")), readable);
        QVERIFY(integrityCheck(target, {}).isEmpty());
        const QString head = QStringLiteral("Tabela k: przepisano wierszy: %1; ").arg(readable);
        if (said.isEmpty() || said == QLatin1StringView("indeks")) {
            // Every row is there: the copy is complete, and no note says
            // that rows were not read.
            QVERIFY2(report.complete(), qPrintable(notes));
            QCOMPARE(report.rowsLost, 0);
            QVERIFY2(!notes.contains(QStringLiteral("nie udało się odczytać")), qPrintable(notes));
            QVERIFY2(!notes.contains(QStringLiteral("których nie wyjaśniają")), qPrintable(notes));
            if (said.isEmpty())
                QVERIFY2(report.notes.contains(QStringLiteral("Lista wolnych stron pliku była uszkodzona; nie należą "
                                                              "do niej żadne wiersze, a w naprawionej bazie utworzono "
                                                              "ją od nowa.")),
                         qPrintable(notes));
            else
                QVERIFY2(report.notes.contains(QStringLiteral("Tabela k: indeks k_nazwa był uszkodzony; wiersze tabeli "
                                                              "odczytano w całości (przepisano wierszy: %1), a indeks "
                                                              "zbudowano od nowa.")
                                                   .arg(rows)),
                         qPrintable(notes));
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM k INDEXED BY k_nazwa WHERE nazwa = 'n001500'"))
                         .toLongLong(),
                     1);
        } else if (said == QLatin1StringView("dokladnie")) {
            QVERIFY2(report.notes.contains(head + QStringLiteral("nie udało się odczytać wierszy: %1 (uszkodzony plik).")
                                                      .arg(lost)),
                     qPrintable(notes));
            QCOMPARE(report.rowsLost, lost);
            QVERIFY(!report.lostAtLeast);
        } else {
            // The index lists one row of the leaf fewer than it held: the
            // rows it lists and no read gave are a least number.
            QVERIFY2(report.notes.contains(
                         head + QStringLiteral("nie udało się odczytać wierszy: co najmniej %1 (uszkodzony plik).")
                                    .arg(lost - 1)),
                     qPrintable(notes));
            QVERIFY(report.lostAtLeast);
            QVERIFY(!report.complete());
        }
    }

    // Every value goes into the repaired file as the damaged one holds
    // it: its type and its bytes, whatever they are.
    void repairCopiesValuesAsStored_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");   // text and BLOB
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");
        QTest::newRow("text not valid UTF-8 (CP-1250 \"ęł\")") << SQLITE_TEXT << QByteArray("\xCA\xE6\xB3") << 0LL << 0.0;
        QTest::newRow("NUL inside a text") << SQLITE_TEXT << QByteArray("a\0b", 3) << 0LL << 0.0;
        QTest::newRow("empty text") << SQLITE_TEXT << QByteArray("") << 0LL << 0.0;
        QTest::newRow("empty BLOB") << SQLITE_BLOB << QByteArray("") << 0LL << 0.0;
        QTest::newRow("BLOB of every byte") << SQLITE_BLOB << [] {
            QByteArray b;
            for (int i = 0; i < 256; ++i)
                b.append(char(i));
            return b;
        }() << 0LL << 0.0;
        QTest::newRow("2^63-1") << SQLITE_INTEGER << QByteArray() << std::numeric_limits<qint64>::max() << 0.0;
        QTest::newRow("-2^63") << SQLITE_INTEGER << QByteArray() << std::numeric_limits<qint64>::min() << 0.0;
        QTest::newRow("-0.0") << SQLITE_FLOAT << QByteArray() << 0LL << -0.0;
        QTest::newRow("1e308") << SQLITE_FLOAT << QByteArray() << 0LL << 1e308;
        QTest::newRow("NULL") << SQLITE_NULL << QByteArray() << 0LL << 0.0;
    }

    void repairCopiesValuesAsStored()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, integer);
        QFETCH(double, real);
        const QString path = m_dir.filePath(QStringLiteral("wartosci%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            // A column of no type and a TEXT one (a text stays text there).
            db.execute(QStringLiteral("CREATE TABLE v (Id INTEGER PRIMARY KEY, a, b TEXT)"));
        }
        // Written through the engine alone, as another program may have.
        {
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            sqlite3_stmt *ins = nullptr;
            QCOMPARE(sqlite3_prepare_v2(raw, "INSERT INTO v VALUES (1, ?, ?)", -1, &ins, nullptr), SQLITE_OK);
            for (int column = 1; column <= 2; ++column) {
                if (column == 2 && type != SQLITE_TEXT)
                    sqlite3_bind_null(ins, column);
                else if (type == SQLITE_TEXT)
                    sqlite3_bind_text(ins, column, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                else if (type == SQLITE_BLOB)
                    sqlite3_bind_blob(ins, column, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                else if (type == SQLITE_INTEGER)
                    sqlite3_bind_int64(ins, column, integer);
                else if (type == SQLITE_FLOAT)
                    sqlite3_bind_double(ins, column, real);
                else
                    sqlite3_bind_null(ins, column);
            }
            QCOMPARE(sqlite3_step(ins), SQLITE_DONE);
            sqlite3_finalize(ins);
            sqlite3_close(raw);
        }
        // Each value as the engine holds it: its type and bytes.
        auto stored = [](const QString &file) {
            QStringList values;
            sqlite3 *raw = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt *sel = nullptr;
            sqlite3_prepare_v2(raw, "SELECT a, b FROM v", -1, &sel, nullptr);
            while (sqlite3_step(sel) == SQLITE_ROW)
                for (int i = 0; i < 2; ++i) {
                    const int t = sqlite3_column_type(sel, i);
                    QByteArray b;
                    if (t == SQLITE_INTEGER) {
                        b = QByteArray::number(sqlite3_column_int64(sel, i));
                    } else if (t == SQLITE_FLOAT) {
                        const double d = sqlite3_column_double(sel, i);
                        b = QByteArray(reinterpret_cast<const char *>(&d), sizeof d).toHex();
                    } else if (t == SQLITE_TEXT) {
                        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(sel, i));
                        b = QByteArray(p, sqlite3_column_bytes(sel, i)).toHex();
                    } else if (t == SQLITE_BLOB) {
                        const auto *p = static_cast<const char *>(sqlite3_column_blob(sel, i));
                        b = QByteArray(p, sqlite3_column_bytes(sel, i)).toHex();
                    }
                    values << QStringLiteral("%1:%2").arg(t).arg(QString::fromLatin1(b));
                }
            sqlite3_finalize(sel);
            sqlite3_close(raw);
            return values;
        };
        const QStringList before = stored(path);
        QCOMPARE(before.size(), 2);
        QVERIFY(before.first().startsWith(QString::number(type) + u':'));

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, {}, target);
        QVERIFY2(report.complete(), qPrintable(report.notes.join(u'\n')));
        QCOMPARE(stored(target), before);
    }

    // A read-only connection reading from a memory map of the file (the
    // checks of the copies maintenance writes) reads what the engine reads:
    // the same rows, rows another connection added after the file was
    // mapped, and a damaged page of an encrypted file as damage.
    void mappedReadsReadWhatTheFileHolds()
    {
        const QString password = QStringLiteral("tajne");
        const QString path = makeDatabase(password, 400);
        const QString expected = content(path, password);
        OpenOptions mapped = withPassword(password);
        mapped.readOnly = true;
        mapped.mappedReads = true;
        {
            Database reader;
            reader.open(path, mapped);
            QCOMPARE(reader.scalar(QStringLiteral("SELECT group_concat(Id || nazwa || dane, '|') FROM k")).toString()
                         + reader.scalar(QStringLiteral("SELECT group_concat(kod || opis, '|') FROM m")).toString(),
                     expected);
            // The file grows past its map: the new pages come through the engine.
            const qint64 before = QFileInfo(path).size();
            {
                Database writer;
                writer.open(path, withPassword(password));
                Transaction tx(writer);
                for (int i = 401; i <= 800; ++i)
                    writer.execute(QStringLiteral("INSERT INTO k (nazwa, dane) VALUES (?, ?)"),
                                   {QStringLiteral("Łódź %1").arg(i), QString(200, QChar(u'x'))});
                tx.commit();
            }
            QVERIFY(QFileInfo(path).size() > before);
            QCOMPARE(count(reader, QStringLiteral("k")), 800);
            QCOMPARE(reader.scalar(QStringLiteral("SELECT dane FROM k WHERE Id = 800")).toString(),
                     QString(200, QChar(u'x')));
            QVERIFY(integrityCheck(path, password).isEmpty());
        }
        // One byte of a page in the middle of the file changed.
        QByteArray bytes = fileBytes(path);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        Database reader;
        reader.open(path, mapped);
        bool damageSeen = false;
        try {
            damageSeen = reader.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1StringView("ok");
        } catch (const DbError &) {
            damageSeen = true;
        }
        QVERIFY(damageSeen);
    }

    // A file cut short by someone else while a mapped read goes through it:
    // the read that meets a page cut off fails with an error, as does every
    // later read of that connection, and the program goes on (the map's
    // fault is no SIGBUS that ends it), plain and encrypted.
    void fileShortenedUnderTheMapIsAnError_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("encrypted") << QStringLiteral("tajne");
        QTest::newRow("plain") << QString();
    }
    void fileShortenedUnderTheMapIsAnError()
    {
        QFETCH(QString, password);
        const QString path = makeDatabase(password, 3000);
        const qint64 size = QFileInfo(path).size();
        QVERIFY(size > 512 * 1024);
        OpenOptions mapped = withPassword(password);
        mapped.readOnly = true;
        mapped.mappedReads = true;
        Database reader;
        reader.open(path, mapped);
        Statement rows = reader.prepare(QStringLiteral("SELECT dane FROM k ORDER BY Id"));
        QVERIFY(rows.step());
        // Cut at a page of memory: the pages after it are gone from the map.
        QCOMPARE(::truncate(QFile::encodeName(path).constData(), size / 4 / 4096 * 4096), 0);
        int read = 1;
        const int code = errorNumber([&] {
            while (rows.step())
                ++read;
        });
        QVERIFY2(code != 0, qPrintable(QString::number(read)));
        QVERIFY(read < 3000);
        QVERIFY(errorNumber([&] { reader.scalar(QStringLiteral("SELECT count(*) FROM k")); }) != 0);
    }

    // The descriptor under the engine's file handle counts only while it is
    // a descriptor of the file at the path given: another file, a file put
    // in its place by a rename, a missing path give none.
    void engineDescriptorIsTheNamedFile_data()
    {
        QTest::addColumn<QString>("named");
        QTest::newRow("its own path") << QStringLiteral("own");
        QTest::newRow("another database") << QStringLiteral("other");
        QTest::newRow("replaced by a rename") << QStringLiteral("renamed");
        QTest::newRow("missing") << QStringLiteral("missing");
    }
    void engineDescriptorIsTheNamedFile()
    {
        QFETCH(QString, named);
        const QString path = makeDatabase(QString(), 10);
        const QString other = makeDatabase(QString(), 10);
        Database db;
        db.open(path);
        QCOMPARE(count(db, QStringLiteral("k")), 10);
        sqlite3_file *file = nullptr;
        QCOMPARE(sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);
        QString given = path;
        if (named == QLatin1StringView("other")) {
            given = other;
        } else if (named == QLatin1StringView("renamed")) {
            QVERIFY(QFile::copy(other, path + QStringLiteral(".nowy")));
            QCOMPARE(::rename(QFile::encodeName(path + QStringLiteral(".nowy")).constData(),
                              QFile::encodeName(path).constData()),
                     0);
        } else if (named == QLatin1StringView("missing")) {
            given = path + QStringLiteral(".brak");
        }
        const int fd = unixDescriptor(file, QFile::encodeName(given).constData());
        if (named != QLatin1StringView("own")) {
            QCOMPARE(fd, -1);
            return;
        }
        QVERIFY(fd >= 0);
        struct stat held {}, onDisk {};
        QCOMPARE(::fstat(fd, &held), 0);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &onDisk), 0);
        QCOMPARE(held.st_ino, onDisk.st_ino);
    }

    // Files of both cipher page sizes open whatever the caller knows of
    // them: nothing, the right size, or a wrong one (a stale record). The
    // copies maintenance writes keep the size; a new file gets 4 KB pages.
    void bothCipherPageSizesOpenAndKeepTheirSize_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("1 KB, as older files") << 1024;
        QTest::newRow("4 KB") << 4096;
        QTest::newRow("new file, the default") << 0;
    }

    void bothCipherPageSizesOpenAndKeepTheirSize()
    {
        QFETCH(int, pageSize);
        const QString password = QStringLiteral("hasło");
        const QString path = makeDatabase(password, 300, pageSize);
        const int expected = pageSize ? pageSize : kNewCipherPageSize;
        QVERIFY(readsWithPageSize(path, password, expected));
        QVERIFY(!readsWithPageSize(path, password, expected == 1024 ? 4096 : 1024));
        const QString rows = content(path, password);

        for (const int hint : {0, 1024, 4096}) {
            rememberCipherPageSize(path, 0);   // nothing known in this process
            Database db;
            OpenOptions o = withPassword(password);
            o.cipherPageSize = hint;
            db.open(path, o);
            QCOMPARE(db.cipherPageSize(), expected);
            QCOMPARE(count(db, QStringLiteral("k")), 300);
            QCOMPARE(knownCipherPageSize(path), expected);
        }
        rememberCipherPageSize(path, 0);
        QCOMPARE(errorNumber([&] {
                     Database db;
                     db.open(path, withPassword(QStringLiteral("zle")));
                 }),
                 err::WrongPassword);

        // The backup copy, compaction and repair keep the page size.
        const QString copy = m_dir.filePath(QStringLiteral("kopia%1.mdb").arg(m_counter));
        copyDatabase(path, password, copy);
        QVERIFY(readsWithPageSize(copy, password, expected));
        QCOMPARE(content(copy, password), rows);
        compactDatabase(path, password);
        QVERIFY(readsWithPageSize(path, password, expected));
        QCOMPARE(content(path, password), rows);
        const QString repaired = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        repairDatabase(path, password, repaired);
        QVERIFY(readsWithPageSize(repaired, password, expected));
        QCOMPARE(content(repaired, password), rows);
    }

    // A copy of what is no regular file is refused at once, and nothing is
    // left in the target's folder (reading a named pipe would wait for a
    // writer for ever; the alarm ends a test that waits).
    void copyOfNoRegularFileRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("number");
        QTest::newRow("named pipe") << QStringLiteral("pipe") << int(err::CannotOpen);
        QTest::newRow("folder") << QStringLiteral("folder") << int(err::CannotOpen);
        QTest::newRow("missing") << QStringLiteral("missing") << int(err::FileNotFound);
    }

    void copyOfNoRegularFileRefused()
    {
        QFETCH(QString, kind);
        QFETCH(int, number);
        QTemporaryDir dir(m_dir.filePath(QStringLiteral("niezwykly-XXXXXX")));
        QVERIFY(dir.isValid());
        const QString source = dir.filePath(QStringLiteral("zrodlo.mdb"));
        if (kind == QLatin1StringView("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        else if (kind == QLatin1StringView("folder"))
            QVERIFY(QDir().mkdir(source));
        const QString target = dir.filePath(QStringLiteral("kopia.mdb"));
        ::alarm(60);
        const int got = errorNumber([&] { copyFile(source, target, false); });
        ::alarm(0);
        QCOMPARE(got, number);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 kind == QLatin1StringView("missing") ? QStringList() : QStringList{QStringLiteral("zrodlo.mdb")});
    }

    // A backup copy while another connection writes all the time: each
    // copy is a whole database holding exactly what was committed when it
    // was read (every write is one row more in both tables, so the two
    // counts agree), and every write of the other connection succeeds.
    void copyWhileAnotherWrites()
    {
        const QString password = QStringLiteral("hasło");
        const QString path = makeDatabase(password, 3000);
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        QString writerError;
        std::thread writer([&] {
            try {
                Database db;
                db.open(path, withPassword(password));
                while (!stop) {
                    Transaction tx(db);
                    const int n = written + 1;
                    db.execute(QStringLiteral("INSERT INTO k (nazwa, dane) VALUES (?, 'w')"),
                               {QStringLiteral("Nowy %1").arg(n)});
                    db.execute(QStringLiteral("INSERT INTO m VALUES (?, 'w')"), {QStringLiteral("N%1").arg(n)});
                    tx.commit();
                    written = n;
                    // A user's pace, not a loop that never lets a reader in.
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            } catch (const DbError &e) {
                writerError = e.message() + u' ' + e.detail();
            }
        });
        QStringList problems;
        for (int i = 0; i < 4; ++i) {
            const QString copy = m_dir.filePath(QStringLiteral("wtoku%1_%2.mdb").arg(m_counter).arg(i));
            try {
                copyDatabase(path, password, copy);
                if (!integrityCheck(copy, password).isEmpty())
                    problems << copy + QStringLiteral(": integrity");
                Database db;
                db.open(copy, withPassword(password));
                if (count(db, QStringLiteral("k")) - 3000 != count(db, QStringLiteral("m")) - 10)
                    problems << copy + QStringLiteral(": counts");
            } catch (const DbError &e) {
                problems << e.message() + u' ' + e.detail();
            }
        }
        stop = true;
        writer.join();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('|')));
        QVERIFY(written > 0);
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
        Database db;
        db.open(path, withPassword(password));
        QCOMPARE(count(db, QStringLiteral("k")), 3000 + written);
        // Nothing of the copies' working files is left beside them.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A repair whose new file cannot grow (a full disk) fails as a full
    // disk: no rows are taken for damaged, no partial file is left.
    void repairOnFullDiskFails()
    {
        const QString path = makeDatabase({}, 3000);
        const QString target = m_dir.filePath(QStringLiteral("pelny%1.mdb").arg(m_counter));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{256 * 1024, 256 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            int code = 1;
            try {
                repairDatabase(path, {}, target);
            } catch (const DbError &e) {
                code = e.number() == err::DiskFull ? 0 : 2;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(!QFileInfo::exists(target));
    }

    void writtenFileIsTheFileOpened_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("compaction") << int(WCompaction);
        QTest::newRow("password change") << int(WPassword);
        QTest::newRow("page size") << int(WPageSize);
        QTest::newRow("repair in place") << int(WRepair);
        QTest::newRow("restore") << int(WRestore);
        QTest::newRow("save as a new file") << int(WSaveAs);
        QTest::newRow("save as over a file") << int(WSaveOver);
    }

    // A name with ".." after a folder that is a symbolic link
    // ("home/lk/../Firma.mdb", lk -> real/sub) leads to real/Firma.mdb, as
    // the system opens it: that file is the one written, and the file the
    // text seems to name (home/Firma.mdb, another company) is left alone.
    void writtenFileIsTheFileOpened()
    {
        QFETCH(int, operation);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString real = dir.filePath(QStringLiteral("real"));
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(real + QStringLiteral("/sub")));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QFile::link(real + QStringLiteral("/sub"), home + QStringLiteral("/lk")));
        const QString password = operation == WPageSize ? QStringLiteral("hasło") : QString();
        const QString mine = real + QStringLiteral("/Firma.mdb");
        const QString theirs = home + QStringLiteral("/Firma.mdb");
        QVERIFY(QFile::copy(makeDatabase(password, 300, operation == WPageSize ? 1024 : 0), mine));
        QVERIFY(QFile::copy(makeDatabase({}, 50), theirs));
        {
            Database db;
            db.open(mine, withPassword(password));
            db.execute(QStringLiteral("DELETE FROM k WHERE Id > 20"));
        }
        const QString path = home + QStringLiteral("/lk/../Firma.mdb");
        QCOMPARE(fileUnder(path), fileUnder(mine));
        const QString rows = content(mine, password);
        const QString other = makeDatabase({}, 30);
        QString target = path;
        if (operation == WSaveAs || operation == WSaveOver) {
            target = home + QStringLiteral("/lk/../Kopia.mdb");
            if (operation == WSaveOver) {
                QVERIFY(QFile::copy(makeDatabase({}, 5), real + QStringLiteral("/Kopia.mdb")));
                QVERIFY(QFile::copy(makeDatabase({}, 7), home + QStringLiteral("/Kopia.mdb")));
            }
        }
        const QByteArray theirsBefore = fileBytes(theirs);
        const QByteArray theirCopyBefore = fileBytes(home + QStringLiteral("/Kopia.mdb"));
        const QString mineBefore = fileUnder(mine);
        const QStringList homeBefore = everyFile(home);
        switch (operation) {
        case WCompaction: compactDatabase(path, password); break;
        case WPassword: changePassword(path, password, QStringLiteral("nowe")); break;
        case WPageSize: QCOMPARE(convertPageSize(path, password, 4096), 4096); break;
        case WRepair: QVERIFY(repairDatabase(path, password, path).committed); break;
        case WRestore: {
            const ExclusiveUse use(path);
            copyFile(other, path, true);
            break;
        }
        case WSaveAs:
        case WSaveOver: copyDatabase(path, password, target, operation == WSaveOver); break;
        }
        // The other company's files are as they were, and nothing was added
        // beside them.
        QCOMPARE(fileBytes(theirs), theirsBefore);
        QCOMPARE(fileBytes(home + QStringLiteral("/Kopia.mdb")), theirCopyBefore);
        QCOMPARE(everyFile(home), homeBefore);
        const QString written = operation == WSaveAs || operation == WSaveOver ? real + QStringLiteral("/Kopia.mdb")
                                                                               : mine;
        const QString newPassword = operation == WPassword ? QStringLiteral("nowe") : password;
        if (operation != WSaveAs && operation != WSaveOver)
            QVERIFY(fileUnder(mine) != mineBefore);
        QVERIFY(integrityCheck(written, newPassword).isEmpty());
        QCOMPARE(content(written, newPassword), operation == WRestore ? content(other, {}) : rows);
        if (operation == WPassword)
            QCOMPARE(errorNumber([&] { content(mine, {}); }), err::WrongPassword);
        if (operation == WPageSize)
            QVERIFY(readsWithPageSize(mine, password, 4096));
        QCOMPARE(everyFile(real).filter(QStringLiteral(".tmp")), QStringList());
    }

    // The name a file is replaced under must still lead to the file held
    // when the new one is ready: a file put in its place meanwhile (the
    // held one moved away) is not replaced, and neither is the one moved.
    void nameThatNoLongerLeadsToTheFileIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        const QString moved = dir.filePath(QStringLiteral("Przeniesiona.mdb"));
        QVERIFY(QFile::copy(makeDatabase({}, 40), path));
        const QString newcomer = makeDatabase({}, 3);
        const QByteArray mine = fileBytes(path);
        const QByteArray theirs = fileBytes(newcomer);
        QString message;
        {
            const ExclusiveUse use(path);
            try {
                copyFile(makeDatabase({}, 10), path, true, [&](const QString &) {
                    QVERIFY(QFile::rename(path, moved));
                    QVERIFY(QFile::copy(newcomer, path));
                });
            } catch (const DbError &e) {
                message = e.message();
            }
        }
        QVERIFY2(message.contains(QStringLiteral("nie prowadzi już do pliku bazy danych")), qPrintable(message));
        QCOMPARE(fileBytes(path), theirs);
        QCOMPARE(fileBytes(moved), mine);
        QCOMPARE(everyFile(dir.path()), (QStringList{QStringLiteral("Firma.mdb"), QStringLiteral("Przeniesiona.mdb")}));
    }

    void fileWithSecondNameRefusedBeforeAnyCopy_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("compaction") << int(Compaction);
        QTest::newRow("password") << int(Password);
        QTest::newRow("repair") << int(Repair);
        QTest::newRow("restore") << int(Restore);
    }

    // A database with a second hard name is refused before anything is
    // copied: the process may not write even a few kilobytes (a copy would
    // end it at its first write past the limit), and says why once.
    void fileWithSecondNameRefusedBeforeAnyCopy()
    {
        QFETCH(int, operation);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        const QString other = makeDatabase({}, 100);
        QVERIFY(QFile::copy(makeDatabase({}, 300), path));
        const QString second = dir.filePath(QStringLiteral("Druga.mdb"));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
        const QByteArray original = fileBytes(path);
        QVERIFY(original.size() > 64 * 1024);
        int out[2];
        QCOMPARE(::pipe(out), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(out[0]);
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit size{8 * 1024, 8 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &size);
            try {
                switch (operation) {
                case Compaction: compactDatabase(path, {}); break;
                case Password: changePassword(path, {}, QStringLiteral("hasło")); break;
                case Repair: repairDatabase(path, {}, path); break;
                case Restore: {
                    const ExclusiveUse use(path);
                    copyFile(other, path, true);
                    break;
                }
                }
            } catch (const DbError &e) {
                const QByteArray text = e.message().toUtf8();
                [[maybe_unused]] auto n = ::write(out[1], text.constData(), size_t(text.size()));
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(out[1]);
        QByteArray said;
        char buffer[4096];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, n);
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 2, qPrintable(QString::number(status)));
        const QString message = QString::fromUtf8(said);
        QVERIFY2(message.contains(QStringLiteral("dowiązania twarde")), qPrintable(message));
        QVERIFY2(message.count(QStringLiteral("nie powiodła się")) <= 1, qPrintable(message));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(fileUnder(second), fileUnder(path));
        QCOMPARE(everyFile(dir.path()), (QStringList{QStringLiteral("Druga.mdb"), QStringLiteral("Firma.mdb")}));
    }

    // A file another program reads (no lock of this program's) is not
    // compacted, and the message says someone uses it, not that it is held
    // alone.
    void compactionWhileAnotherProgramReads()
    {
        const QString path = makeDatabase({}, 50);
        const QByteArray original = fileBytes(path);
        const DefaultBusyTimeout shortWait(50);
        sqlite3 *reader = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);
        QString message;
        try {
            compactDatabase(path, {});
        } catch (const DbError &e) {
            message = e.message();
        }
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        QVERIFY2(message.contains(QStringLiteral("inny program lub użytkownik właśnie z niej korzysta")),
                 qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("otwarta na wyłączność")), qPrintable(message));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(leftovers(), QStringList());
    }

    // A 1 KB file is rewritten on 4 KB pages with every row, index and
    // structure version; a plain file and a size the library does not use
    // are refused; a conversion that fails midway (the disk fills up while
    // the new copy is written) leaves the file as it was.
    void conversionToFourKilobytePages()
    {
        const QString password = QStringLiteral("hasło");
        const QString path = makeDatabase(password, 400, 1024);
        const QString rows = content(path, password);
        QCOMPARE(convertPageSize(path, password, 4096), 4096);
        QVERIFY(readsWithPageSize(path, password, 4096));
        QCOMPARE(content(path, password), rows);
        QVERIFY(integrityCheck(path, password).isEmpty());
        {
            Database db;
            db.open(path, withPassword(password));
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong(), 227);
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'k_nazwa'")).toLongLong(), 1);
        }
        QCOMPARE(leftovers(), QStringList());
        // Again: nothing to do, the file is not touched.
        const QByteArray converted = fileBytes(path);
        QCOMPARE(convertPageSize(path, password, 4096), 4096);
        QCOMPARE(fileBytes(path), converted);

        const QString plain = makeDatabase({}, 10);
        QCOMPARE(errorNumber([&] { convertPageSize(plain, {}, 4096); }), err::InvalidArgument);
        QCOMPARE(errorNumber([&] { convertPageSize(path, password, 2048); }), err::InvalidArgument);
        QCOMPARE(errorNumber([&] { convertPageSize(path, QStringLiteral("zle"), 1024); }), err::WrongPassword);
        QCOMPARE(fileBytes(path), converted);

        const QString big = makeDatabase(password, 2000, 1024);
        const QByteArray original = fileBytes(big);
        QVERIFY(original.size() > 256 * 1024);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{128 * 1024, 128 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            int code = 1;
            try {
                convertPageSize(big, password, 4096);
            } catch (const DbError &e) {
                code = e.number() == err::DiskFull && e.message().contains(QStringLiteral("bez zmian")) ? 0 : 2;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(fileBytes(big), original);
        QCOMPARE(leftovers(), QStringList());
        QVERIFY(readsWithPageSize(big, password, 1024));
    }
};

QTEST_GUILESS_MAIN(Tstmaintenance)
#include "tst_maintenance.moc"
