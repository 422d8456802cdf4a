#include "platform/db/database.h"
#include "dberrors.h"
#include "platform/db/maintenance.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/pagecipher.h"
#include "platform/db/mappedread.h"
#include "platform/db/storedpages.h"
#include "platform/db/uselock.h"
#include "platform/files/zapispliku.h"
#include "fixtures/stronybazy.h"
#include "fixtures/przerwany.h"
#include "fixtures/szyfrstron.h"
#include "fixtures/plikbazy.h"

#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <limits>
#include <map>
#include <functional>
#include <optional>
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

using fixture::fileBytes;
using fixture::withPassword;

// The operations that put a new file in a database's place.
enum Operation { Compaction, Password, Repair, Restore };

// Where a maintenance run is killed: at a write past its file size limit,
// just before or just after its new file takes the database's name.
enum Kill { AtTheLimit, BeforeTheRename, AfterTheRename };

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
    // A repair of the file `bytes` written at `path` that refuses it: its
    // message, and whether the file was left as it was.
    struct Refusal {
        QString message;
        bool untouched = false;
    };
    static Refusal refusedRepair(const QString &path, const QString &password, const QByteArray &bytes)
    {
        Refusal out;
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return out;
        }
        try {
            repairDatabase(path, password, path, [](const RepairReport &) { return true; });
        } catch (const DbError &e) {
            out.message = e.message();
        }
        out.untouched = fileBytes(path) == bytes;
        return out;
    }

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
            "PRAGMA user_version = 227;"
            "PRAGMA application_id = 4711;"));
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

    // A test's rows: a plain database and an encrypted one.
    static void plainAndEncrypted()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("tajne");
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

    // Every row of t, as one text.
    static QString content4343(const QString &path)
    {
        Database db;
        db.open(path);
        return db.scalar(QStringLiteral("SELECT count(*) || ':' || sum(Kwota) || ':' || group_concat(Id || Opis, '|') "
                                        "FROM (SELECT * FROM t ORDER BY Id)"))
            .toString();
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

        const auto child = fixture::odpowiedzDziecka([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            QByteArray answer = "0|";
            try {
                compactDatabase(path, {});
            } catch (const DbError &e) {
                answer = QByteArray::number(e.number()) + '|' + e.message().toUtf8();
            }
            return answer;
        });
        QVERIFY(child);
        const QByteArray answer = *child;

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

    // A folder whose entries cannot be written to the disk after a copy
    // took its name (the system's fsync of the folder fails): the change
    // of names is no success, it is undone, and the message names the
    // machine's fault in Polish.
    void folderNotSyncedIsAFailure_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("sentence");
        const QString io = QStringLiteral("Błąd wejścia-wyjścia dysku");
        QTest::newRow("compaction, EIO") << QStringLiteral("compaction") << EIO << io;
        QTest::newRow("compaction, full disk") << QStringLiteral("compaction") << ENOSPC
                                               << QStringLiteral("mało miejsca na dysku");
        QTest::newRow("backup over the last copy, EIO") << QStringLiteral("backup over") << EIO << io;
        QTest::newRow("backup under a new name, EIO") << QStringLiteral("backup") << EIO << io;
        QTest::newRow("file copy over a file, EIO") << QStringLiteral("copy over") << EIO << io;
    }

    void folderNotSyncedIsAFailure()
    {
        QFETCH(QString, operation);
        QFETCH(int, error);
        QFETCH(QString, sentence);
        const QString path = makeDatabase({}, 300);
        const QString target = m_dir.filePath(QStringLiteral("kopia%1.mdb").arg(m_counter));
        if (operation != QLatin1String("backup"))
            copyDatabase(path, {}, target);
        const QByteArray before = fileBytes(path);
        const QByteArray old = fileBytes(target);
        const auto run = [&] {
            if (operation == QLatin1String("compaction"))
                compactDatabase(path, {});
            else if (operation == QLatin1String("copy over"))
                copyFile(path, target, true);
            else
                copyDatabase(path, {}, target, operation == QLatin1String("backup over"));
        };
        platform::files::UstawUsterkeZapisu([&](const QString &, qint64 offset, qint64) { return offset < 0 ? error : 0; });
        QString message;
        int number = 0;
        try {
            run();
        } catch (const DbError &e) {
            message = e.message();
            number = e.number();
        }
        platform::files::UstawUsterkeZapisu({});
        QVERIFY2(number != 0, "reported as done");
        QCOMPARE(number == err::DiskFull, error == ENOSPC);
        QVERIFY2(message.contains(sentence), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Input/output")) && !message.contains(QStringLiteral("No space")),
                 qPrintable(message));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(fileBytes(target), old);
        QCOMPARE(QFileInfo::exists(target), operation != QLatin1String("backup"));
        QCOMPARE(leftovers(), QStringList());
        // The folder written again: the same run succeeds.
        run();
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(leftovers(), QStringList());
    }

    // The long steps give their progress, coarse and within the whole; the
    // answer to stop ends each of them at any of its steps with nothing
    // changed: the database and the file a copy was to replace byte for
    // byte, no working copy left.
    void progressStepsAndStop_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("what");
        for (const char *op : {"backup over", "compaction", "copy over", "integrity check"})
            QTest::newRow(op) << QString::fromLatin1(op)
                              << (QLatin1String(op) == QLatin1String("compaction")
                                      ? QStringLiteral("zapisywanie nowej kopii bazy")
                                  : QLatin1String(op) == QLatin1String("integrity check")
                                      ? QStringLiteral("sprawdzanie spójności bazy")
                                      : QStringLiteral("kopiowanie pliku"));
    }

    void progressStepsAndStop()
    {
        QFETCH(QString, operation);
        QFETCH(QString, what);
        const QString path = makeDatabase(QStringLiteral("tajne"), 2000);
        const QString target = m_dir.filePath(QStringLiteral("kopia%1.mdb").arg(m_counter));
        copyDatabase(path, QStringLiteral("tajne"), target);
        const auto run = [&] {
            if (operation == QLatin1String("compaction"))
                compactDatabase(path, QStringLiteral("tajne"));
            else if (operation == QLatin1String("copy over"))
                copyFile(path, target, true);
            else if (operation == QLatin1String("integrity check"))
                QVERIFY(integrityCheck(path, QStringLiteral("tajne")).isEmpty());
            else
                copyDatabase(path, QStringLiteral("tajne"), target, true);
        };
        QStringList seen;
        bool within = true;
        {
            const MaintenanceProgress progress([&](qint64 done, qint64 total, const QString &step) {
                seen << step;
                within = within && done >= 0 && (total == 0 || done <= total);
                return true;
            });
            run();
        }
        QVERIFY2(seen.contains(what), qPrintable(seen.join(u'|')));
        QVERIFY(within);
        QVERIFY2(seen.size() < 200, qPrintable(QString::number(seen.size())));
        const QByteArray before = fileBytes(path);
        const QByteArray old = fileBytes(target);
        // Stopped at its first step, and at its last.
        for (const qsizetype stopAt : {qsizetype(1), seen.size()}) {
            qsizetype steps = 0;
            const MaintenanceProgress progress([&](qint64, qint64, const QString &) { return ++steps < stopAt; });
            QCOMPARE(errorNumber(run), err::Interrupted);
            QCOMPARE(steps, stopAt);
            QCOMPARE(fileBytes(path), before);
            QCOMPARE(fileBytes(target), old);
            QCOMPARE(leftovers(), QStringList());
        }
        // Without a progress nothing is asked.
        run();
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
    // past its file size limit), or killed just before or just after the
    // new file takes the database's name: no file half written stands under
    // a name a user sees, a file of the user's named like a working copy
    // stays byte for byte, the database stays byte for byte (or, killed
    // after the rename, is the new file, whole), and the next run (or open)
    // clears the killed run's hidden copy and succeeds. On plain and on
    // encrypted databases.
    void killedAtAnyWriteLeavesNoVisibleFile_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("kill");
        QTest::addColumn<QString>("password");
        for (const QString &password : {QString(), QStringLiteral("tajne")}) {
            const QByteArray kind = password.isEmpty() ? QByteArray() : QByteArrayLiteral(", encrypted");
            const auto rows = [&](const QByteArray &at, int limit, Kill kill) {
                QTest::newRow("compaction " + at + kind) << int(Compaction) << limit << int(kill) << password;
                QTest::newRow("password " + at + kind) << int(Password) << limit << int(kill) << password;
                QTest::newRow("repair " + at + kind) << int(Repair) << limit << int(kill) << password;
                QTest::newRow("restore " + at + kind) << int(Restore) << limit << int(kill) << password;
            };
            for (const int limit : {8 * 1024, 160 * 1024})
                rows("at " + QByteArray::number(limit / 1024) + " KB", limit, AtTheLimit);
            rows("just before the new file takes the name", 1 << 30, BeforeTheRename);
            rows("just after the new file takes the name", 1 << 30, AfterTheRename);
        }
    }

    void killedAtAnyWriteLeavesNoVisibleFile()
    {
        QFETCH(int, operation);
        QFETCH(int, limit);
        QFETCH(int, kill);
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
        QVERIFY(kill != AtTheLimit || original.size() > 2 * limit);
        const QString mine = path + QStringLiteral(".tmp");
        {
            QFile f(mine);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mój plik");
        }
        const QStringList visible = QDir(dir.path()).entryList(QDir::Files);
        const QString rows = operation == Restore ? content(other, password) : content(path, password);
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
        const int status = fixture::przerwany(limit, [&] {
            if (kill != AtTheLimit)
                maint::TempCopy::atRename = [kill](const QString &, bool renamed) {
                    if (renamed == (kill == AfterTheRename))
                        ::raise(SIGKILL);
                };
            run();
        });
        QVERIFY(status != -1);
        QVERIFY2(kill == AtTheLimit ? WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 2)
                                    : WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QString::number(status)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), visible);
        QCOMPARE(fileBytes(mine), QByteArray("mój plik"));
        if (kill == AfterTheRename) {
            QVERIFY(fileBytes(path) != original);
        } else {
            QCOMPARE(fileBytes(path), original);
            run();
        }
        QCOMPARE(content(path, after), rows);   // (after the rename: the next open)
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
        // The repaired file keeps the file's mark.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA application_id")).toLongLong(), 4711);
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
        // The walk meets no damage (the search back from the leaf after it
        // lands on the copy's rows, all before it), but the table's own
        // count shows more rows than were read.
        QTest::newRow("leaf <- an earlier leaf, no index")
            << plain << bare << QStringList{"wczesniejsza"} << qlonglong(1);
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
        QTest::newRow("a zeroed run, an intact leaf, a copy of the first leaf, no index")
            << plain << bare << QStringList{"daleko za kopia"} << qlonglong(1);
        QTest::newRow("copies of a later leaf, an intact leaf, a zeroed run from that later leaf, rowids below 0, "
                      "no index")
            << plain << bare << QStringList{"kopie przed zerami"} << qlonglong(-1);
        QTest::newRow("two zeroed runs reached only through the index")
            << plain << indexed << QStringList{"przebiegi, rzadko"} << qlonglong(1);
        QTest::newRow("last page, every 7919th rowid, no index")
            << plain << bare << QStringList{"ostatnia"} << qlonglong(7919);
        // A run of zeroed leaves longer than the single reads past damage
        // and the searches from below reach, one intact leaf, a shorter
        // run: the searches from above find the intact leaf.
        QTest::newRow("120 leaves zeroed, 1 intact, 6 zeroed, no index")
            << plain << bare << QStringList{"120-1-6"} << qlonglong(1);
        // A search from the leaf lands 3 leaves on, and the search back
        // from there fails on the damaged leaf before it: the intact leaf
        // between is read all the same.
        QTest::newRow("leaf <- the leaf 3 on, the leaf 2 on garbage, no index")
            << plain << bare << QStringList{"kopia3", "strona2"} << qlonglong(1);
        // An older version of a leaf (the same rowids, other texts) written
        // two leaves on, or two leaves back.
        QTest::newRow("leaf 2 on <- an older version of a leaf, no index")
            << plain << bare << QStringList{"starsza"} << qlonglong(1);
        // A search from the first of them lands on the older rows, and the
        // search back from there on the earlier leaf's rows: only a read
        // of the row alone tells that the older one is not the row.
        QTest::newRow("leaf <- an older version of the leaf 2 on, the leaf between <- an earlier leaf, no index")
            << plain << bare << QStringList{"starsza<-", "miedzy<-"} << qlonglong(1);
        // The largest rowid the tree shows is too low: a copy of an earlier
        // leaf stands in the last one's place, and a search past it lands
        // on rows that go on, or fails on the damaged leaf after it.
        QTest::newRow("last leaf <- an earlier leaf, no index")
            << plain << bare << QStringList{"ostatnia<-"} << qlonglong(1);
        QTest::newRow("last leaf <- an earlier leaf, the leaf after that one garbage, no index")
            << plain << bare << QStringList{"ostatnia<-", "za kopia"} << qlonglong(1);
        QTest::newRow("last leaf <- an earlier leaf, the leaf after that one garbage")
            << plain << indexed << QStringList{"ostatnia<-", "za kopia"} << qlonglong(1);
        // Three runs of rowids 10^12 apart (200, 8,500 and 300 rows); every
        // leaf of the second zeroed but one, three quarters in, further on
        // than the table's budget of single reads and searches reaches: the
        // whole one is reached through the keys of the page above it.
        QTest::newRow("an intact leaf inside a zeroed run, rowids in runs 10^12 apart, no index")
            << plain << bare << QStringList{"samotna"} << qlonglong(0);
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
        const bool runs = damages.contains(QStringLiteral("samotna"));
        const int rowsW = damages.contains(QStringLiteral("120-1-6"))     ? 6000
                          : damages.contains(QStringLiteral("przebiegi")) ? 2500
                          : runs                                         ? 9000
                                                                         : 1500;
        auto rowidW = [&](int i) {
            return runs ? qlonglong(i <= 200 ? 0 : i <= 8700 ? 1 : 2) * 1000000000000LL + i : i * gap;
        };
        // The rowids of p: 1 up, or 1,000 apart for its first 600 rows and
        // then 1 apart (where the searches past damage step as the rows
        // before it, only the rowids its index lists lead to its rows).
        const bool sparseP = damages.contains(QStringLiteral("przebiegi, rzadko"));
        auto pRowid = [&](int i) -> qlonglong { return !sparseP ? i : i <= 600 ? i * 1000LL : 600000LL + i - 600; };
        const QString path = m_dir.filePath(QStringLiteral("uszkodzona%1.mdb").arg(++m_counter));
        qint64 root = 0;
        qint64 rootS = 0;
        QByteArray older;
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
                "CREATE INDEX s_wartosc ON s (Val(Nazwa), Nazwa);"
                "CREATE TABLE p (Indrba INTEGER, Numer INTEGER, Pozycja INTEGER, Opis TEXT, Kwota INTEGER,"
                " PRIMARY KEY (Indrba, Numer, Pozycja));"
                "CREATE TABLE w (Id INTEGER PRIMARY KEY, Opis TEXT);"
                "INSERT INTO s VALUES (1, 'Rachunek firmy');"));
            Transaction tx(db);
            for (int i = 1; i <= rowsP; ++i)
                db.execute(QStringLiteral("INSERT INTO p (rowid, Indrba, Numer, Pozycja, Opis, Kwota) "
                                          "VALUES (?, 1, ?, ?, ?, ?)"),
                           {pRowid(i), i / 10, i % 10, QString(600, QChar(u'a' + i % 26)) + QString::number(i), i * 7});
            for (int i = 1; i <= rowsW; ++i)
                db.execute(QStringLiteral("INSERT INTO w VALUES (?, ?)"),
                           {rowidW(i), QStringLiteral("Wiersz %1 ").arg(i) + QString(80, QChar(u'k'))});
            tx.commit();
            if (damages.contains(QStringLiteral("starsza")) || damages.contains(QStringLiteral("starsza<-"))) {
                // The rows as they were before their texts changed (a leaf's
                // lost writes), each page where it stood.
                older = fileBytes(path);
                db.execute(QStringLiteral("UPDATE w SET Opis = replace(Opis, 'k', 'm')"));
            }
            root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table})
                       .toLongLong();
            rootS = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 's'")).toLongLong();
        }
        constexpr int pageSize = 4096;
        QByteArray bytes = fileBytes(path);
        const QByteArray original = bytes;
        const QString before = path + QStringLiteral(".przed");
        QVERIFY(QFile::copy(path, before));
        const qint64 pages = bytes.size() / pageSize;
        // The garbage depends on the row alone, whichever rows ran before it.
        QRandomGenerator random(quint32(qHash(QByteArrayView(QTest::currentDataTag()))));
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
            // The rowid of a leaf's first cell.
            auto firstRowid = [&](qsizetype leaf) {
                qsizetype at = (leaves[leaf] - 1) * pageSize;
                at += fixture::detail::be(bytes, at + 8, 2);
                while (quint8(bytes[at++]) & 0x80) {   // the payload's size
                }
                qint64 rowid = 0;
                for (int i = 0; i < 9; ++i) {
                    const quint8 b = quint8(bytes[at + i]);
                    rowid = i == 8 ? (rowid << 8) | b : (rowid << 7) | (b & 0x7F);
                    if (i < 8 && !(b & 0x80))
                        break;
                }
                return rowid;
            };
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
                } else if (damage == QLatin1StringView("ostatnia<-"))
                    copyPage(leaves[n / 10], leaves.back());
                else if (damage == QLatin1StringView("za kopia"))
                    garbage(leaves[n / 10 + 1], 0, pageSize);
                else if (damage == QLatin1StringView("starsza"))
                    bytes.replace((leaves[n / 10 + 2] - 1) * pageSize, pageSize,
                                  older.mid((leaves[n / 10] - 1) * pageSize, pageSize));
                else if (damage == QLatin1StringView("starsza<-"))
                    bytes.replace((leaves[n / 10] - 1) * pageSize, pageSize,
                                  older.mid((leaves[n / 10 + 2] - 1) * pageSize, pageSize));
                else if (damage == QLatin1StringView("miedzy<-"))
                    copyPage(leaves[n / 10 - 3], leaves[n / 10 + 1]);
                else if (damage == QLatin1StringView("kopia3"))
                    copyPage(leaves[n / 10 + 3], leaves[n / 10]);
                else if (damage == QLatin1StringView("strona2"))
                    garbage(leaves[n / 10 + 2], 0, pageSize);
                else if (damage == QLatin1StringView("120-1-6")) {
                    QVERIFY(n > 129 + 3);
                    for (qsizetype i = 2; i < 129; ++i)
                        if (i != 122)
                            zero(leaves[i]);
                } else if (damage == QLatin1StringView("wczesniejsza"))
                    copyPage(leaves[n / 10 - 2], leaves[n / 2]);
                else if (damage == QLatin1StringView("kopia2"))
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
                else if (damage == QLatin1StringView("daleko za kopia")) {
                    // From the third leaf a zeroed run past the single reads
                    // after it (1,024 rowids), then an intact leaf that no
                    // search at a doubling distance from there meets, then a
                    // copy of the first leaf, whose rows all lie before the
                    // run: the searches land past the copy, and the search
                    // back from there, through the copy, passes the intact
                    // leaf without a row.
                    const qint64 next = firstRowid(2) + 1024;
                    auto pointIn = [&](qint64 from, qint64 to) {   // a search's point in [from, to)
                        for (qint64 bit = 1; bit <= (qint64(1) << 40); bit <<= 1)
                            if ((next + bit >= from && next + bit < to) || (bit >= from && bit < to))
                                return true;
                        return false;
                    };
                    qsizetype intact = 3;
                    while (intact + 3 < n
                           && (firstRowid(intact) - next < 64 || pointIn(firstRowid(intact), firstRowid(intact + 1))))
                        ++intact;
                    QVERIFY(intact + 3 < n);
                    for (qsizetype i = 2; i < intact; ++i)
                        zero(leaves[i]);
                    copyPage(leaves[0], leaves[intact + 1]);
                } else if (damage == QLatin1StringView("kopie przed zerami")) {
                    // From the third leaf a run of copies of a later leaf,
                    // longer than the single reads after it (1,024 rowids),
                    // an intact leaf, then a zeroed run from that later
                    // leaf on: a search from anywhere in the copies lands
                    // on its first row, whose own read fails. No search at
                    // a doubling distance meets the intact leaf, neither
                    // from past the copies' start nor down from past the
                    // zeroed run (rowids below 0, so that the bound of the
                    // searches from below is too): only those that step up
                    // from the copies one by one come to it.
                    const qint64 next = firstRowid(2) + 1024;
                    auto meets = [&](qint64 from, qint64 to, qint64 hi) {   // a point in [from, to)
                        for (qint64 bit = 1; bit <= (qint64(1) << 40); bit <<= 1)
                            if ((next + bit >= from && next + bit < to) || (-bit >= from && -bit < to)
                                || (bit < hi - next && hi - bit >= from && hi - bit < to))
                                return true;
                        return false;
                    };
                    qsizetype intact = 0;
                    qsizetype end = 0;
                    for (qsizetype x = 3; x + 4 < n && !intact && firstRowid(x) - next <= 2000; ++x) {
                        if (firstRowid(x) - next < 64)
                            continue;
                        for (qsizetype z = x + 2; z + 2 < n; ++z)
                            if (!meets(firstRowid(x), firstRowid(x + 1), firstRowid(z))) {
                                intact = x;
                                end = z;
                                break;
                            }
                    }
                    QVERIFY(intact > 0);
                    for (qsizetype i = 2; i < intact; ++i)
                        copyPage(leaves[intact + 1], leaves[i]);
                    for (qsizetype i = intact + 1; i < end; ++i)
                        zero(leaves[i]);
                } else if (damage == QLatin1StringView("przebiegi, rzadko")) {
                    // From a leaf of the rows 1,000 apart, every leaf zeroed
                    // but two among the rows 1 apart.
                    const qsizetype first = n / 10;
                    const qsizetype kept = n / 2;
                    for (qsizetype i = first; i < n; ++i)
                        if (i != kept && i != kept + 1)
                            zero(leaves[i]);
                } else if (damage == QLatin1StringView("przebiegi")) {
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
                } else if (damage == QLatin1StringView("samotna")) {
                    // The leaves of rows 300 to 8,600, all within the second run.
                    const qsizetype first = n / 30;
                    const qsizetype last = n * 86 / 90;
                    const qsizetype whole = first + (last - first) * 3 / 4;
                    for (qsizetype i = first; i < last; ++i)
                        if (i != whole)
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
        auto readable = [&](const QString &name, int rows, const std::function<qlonglong(int)> &rowidOf) {
            QStringList found;
            Database db;
            db.open(path, withPassword(password));
            Statement one = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(name));
            for (int i = 1; i <= rows; ++i) {
                one.reset();
                one.bind(1, rowidOf(i));
                try {
                    if (one.step())
                        found << asText(one);
                } catch (const DbError &) {
                }
            }
            found.sort();
            return found;
        };
        const auto each = [](int i) { return qlonglong(i); };
        QStringList readableS = readable(QStringLiteral("s"), 1, each);
        QStringList readableP = readable(QStringLiteral("p"), rowsP, pRowid);
        QStringList readableW = readable(QStringLiteral("w"), rowsW, rowidW);
        QVERIFY(readableS.size() + readableP.size() + readableW.size() < 1 + rowsP + rowsW);
        // Rows present in the file besides: those of every leaf the damage
        // left as it was, whether a tree still reaches it or not.
        if (password.isEmpty()) {
            Database sound;
            sound.open(before);
            for (auto &[name, found] : {std::pair<QString, QStringList *>{QStringLiteral("p"), &readableP},
                                        std::pair<QString, QStringList *>{QStringLiteral("w"), &readableW}}) {
                const qint64 treeRoot =
                    sound.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {name}).toLongLong();
                Statement one = sound.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(name));
                for (const qint64 leaf : fixture::stronyTabeli(original, treeRoot, pageSize).liscie) {
                    const qsizetype start = (leaf - 1) * pageSize;
                    if (bytes.mid(start, pageSize) != original.mid(start, pageSize))
                        continue;
                    for (const qint64 rowid : fixture::rowidyLiscia(original, leaf, pageSize)) {
                        one.reset();
                        one.bind(1, rowid);
                        QVERIFY(one.step());
                        if (!found->contains(asText(one)))
                            found->append(asText(one));
                    }
                }
                found->sort();
            }
        }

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
        // A table that no damage touched has no note, nor has its index on
        // an expression.
        if (!damages.contains(QStringLiteral("mala")))
            for (const QString &note : notes)
                QVERIFY2(!note.startsWith(QStringLiteral("Tabela s:")), qPrintable(notes.join(u'\n')));
        // Complete only when every row is there (a damaged page that held
        // no rows, whose rows lie on leaves read from the pages).
        QVERIFY2(!notes.contains(QStringLiteral("complete"))
                     || (keptS.size() == 1 && keptP.size() == rowsP && keptW.size() == rowsW),
                 qPrintable(notes.join(u'\n')));
        // Each table that lost rows says how many: exactly (always, with an
        // index to count against), or a number they reach, or that it is
        // not known; a loss that no table's count shows (its own count, by
        // a scan of its pages, is the rows kept) is told as damage that the
        // rows read do not explain.
        auto ownCount = [&](const QString &name) -> qlonglong {
            try {
                Database db;
                db.open(path, withPassword(password));
                return db.scalar(QStringLiteral("SELECT count(rowid) FROM %1 NOT INDEXED").arg(name)).toLongLong();
            } catch (const DbError &) {
                return -1;
            }
        };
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
            if (said.isEmpty() && name != QLatin1StringView("p") && ownCount(name) == left) {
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
                                            "CREATE TABLE d (Id INTEGER PRIMARY KEY, Numer TEXT);"
                                            "CREATE INDEX d_numer ON d (Val(Numer), Numer);"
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
            for (int i = 1; i <= 500; ++i)
                db.execute(QStringLiteral("INSERT INTO d VALUES (?, ?)"), {i, QStringLiteral("%1/KP/2026").arg(i)});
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
        // An index entry vouches only for the row at its own rowid: the row
        // whose entry names another rowid is held in doubt (named), never
        // written on that entry's word.
        const qint64 held = said == QLatin1StringView("indeks") ? 1 : 0;
        QCOMPARE(report.rowsInDoubt, held);
        QCOMPARE(count(db, QStringLiteral("k")), readable - held);
        QVERIFY(integrityCheck(target, {}).isEmpty());
        // The table no damage touched has no note, nor has its index on an
        // expression.
        QVERIFY2(!notes.contains(QStringLiteral("Tabela d:")), qPrintable(notes));
        QCOMPARE(count(db, QStringLiteral("d")), 500);
        const QString head = QStringLiteral("Tabela k: przepisano wierszy: %1; ").arg(readable - held);
        if (said == QLatin1StringView("indeks")) {
            // The entry's row, which no row of the file is at, is counted
            // lost, at least: the row's leaf, which the index contradicts,
            // may be older for all its rows. The result is not complete.
            QVERIFY(!report.complete());
            QCOMPARE(report.rowsLost, 1);
            QVERIFY(report.lostAtLeast);
            QVERIFY2(notes.contains(QStringLiteral("mogą być starszymi wersjami")), qPrintable(notes));
            QVERIFY2(notes.contains(QStringLiteral("W tabeli k wierszy niepewnych: 1: plik pokazuje je w drzewie tabeli")),
                     qPrintable(notes));
            QVERIFY2(notes.contains(head + QStringLiteral("nie udało się odczytać wierszy: 1 (uszkodzony plik).")),
                     qPrintable(notes));
        } else if (said.isEmpty()) {
            // Every row the file shows is there, and no note says that rows
            // were not read. The rowid the damaged index names and no row
            // has may have been a row lost, or the damage: the copy is not
            // called complete then, nor the table read whole.
            QCOMPARE(report.complete(), said.isEmpty());
            QCOMPARE(report.rowsLost, 0);
            QVERIFY(!report.lostAtLeast);
            QCOMPARE(report.rowsDoubted, said.isEmpty() ? 0 : 1);
            QVERIFY2(!notes.contains(QStringLiteral("nie udało się odczytać")), qPrintable(notes));
            QVERIFY2(!notes.contains(QStringLiteral("których nie wyjaśniają")), qPrintable(notes));
            QVERIFY2(!notes.contains(QStringLiteral("w całości")), qPrintable(notes));
            if (said.isEmpty())
                QVERIFY2(report.notes.contains(QStringLiteral("Lista wolnych stron pliku była uszkodzona; nie należą "
                                                              "do niej żadne wiersze, a w naprawionej bazie utworzono "
                                                              "ją od nowa.")),
                         qPrintable(notes));
            else
                QVERIFY2(report.notes.contains(QStringLiteral("Tabela k: indeks k_nazwa wymienia 1 wiersz, którego nie "
                                                              "ma w tabeli: mógł zostać utracony albo uszkodzony jest "
                                                              "sam indeks (nie da się tego ustalić). Przepisano "
                                                              "wierszy: %1, a indeks zbudowano od nowa; plik w stanie "
                                                              "sprzed naprawy zawiera kopia bazy sprzed naprawy.")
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

    // The last leaf of a table lost its last write: an older version with
    // fewer rows stands there, and the table's index still lists the rows
    // written after it. The tree reads without damage; the rows the whole
    // index lists and the table lacks were lost, counted, and the table is
    // named: its leaf is older, so the count is at least that.
    void repairCountsRowsOfALostWrite_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("hasło");
    }

    void repairCountsRowsOfALostWrite()
    {
        QFETCH(QString, password);
        constexpr int pageSize = 4096;
        constexpr int rows = 1000;
        constexpr int later = 7;
        const QString path = m_dir.filePath(QStringLiteral("stary_lisc%1.mdb").arg(++m_counter));
        auto lastLeaf = [](Database &db) {
            return db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'k' AND pagetype = 'leaf' "
                                            "ORDER BY path DESC LIMIT 1"))
                .toLongLong();
        };
        qint64 leaf = 0;
        QByteArray older;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = password.isEmpty() ? 0 : pageSize;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.executeScript(QStringLiteral("CREATE TABLE k (Id INTEGER PRIMARY KEY, nazwa TEXT);"
                                            "CREATE INDEX k_nazwa ON k (nazwa);"));
            Transaction tx(db);
            for (int i = 1; i <= rows; ++i)
                db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?)"), {i, QStringLiteral("n%1").arg(i)});
            tx.commit();
            leaf = lastLeaf(db);
            older = fileBytes(path).mid((leaf - 1) * pageSize, pageSize);
            for (int i = rows + 1; i <= rows + later; ++i)
                db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?)"), {i, QStringLiteral("n%1").arg(i)});
            QCOMPARE(lastLeaf(db), leaf);   // the later rows went into the same leaf
        }
        QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.mid((leaf - 1) * pageSize, pageSize) != older);
        bytes.replace((leaf - 1) * pageSize, pageSize, older);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, password, target);
        const QString notes = report.notes.join(u'\n');
        Database db;
        db.open(target, withPassword(password));
        QCOMPARE(count(db, QStringLiteral("k")), rows);
        QVERIFY2(!report.complete(), qPrintable(notes));
        QCOMPARE(report.rowsLost, later);
        QVERIFY2(report.lostAtLeast, qPrintable(notes));
        QVERIFY2(notes.contains(QStringLiteral("Tabela k: sprawdzenie spójności wskazuje, że indeks k_nazwa nie zgadza "
                                               "się z wierszami tabeli")),
                 qPrintable(notes));
        QVERIFY2(report.notes.contains(QStringLiteral("Tabela k: przepisano wierszy: %1; nie udało się odczytać "
                                                      "wierszy: %2 (uszkodzony plik).")
                                           .arg(rows)
                                           .arg(later)),
                 qPrintable(notes));
        QVERIFY2(!notes.contains(QStringLiteral("w całości")), qPrintable(notes));
    }

    // An encrypted file whose table root is an older version of itself
    // (a lost write from before rows moved between its leaves), and one of
    // the table's two indexes damaged: the walk's searches disagree where
    // the rows moved, and the indexes are first read there. The failure of
    // the damaged one leaves the other whole, so the rows the walk could
    // not reach are counted exactly against it.
    void repairCountsAgainstTheIndexThatReads()
    {
        const QString password = QStringLiteral("hasło");
        const QString path = m_dir.filePath(QStringLiteral("starszy_korzen%1.mdb").arg(++m_counter));
        constexpr int pageSize = 4096;
        constexpr int rows = 2000;
        qint64 root = 0;
        qint64 damagedIndex = 0;
        QByteArray olderRoot;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = pageSize;
            db.open(path, o);
            db.executeScript(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
                                            "CREATE INDEX t_a ON t (a);"
                                            "CREATE INDEX t_b ON t (b);"));
            Transaction tx(db);
            for (int i = 1; i <= rows; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                           {i, QStringLiteral("a%1").arg(i, 5, 10, QChar(u'0')),
                            QStringLiteral("b%1 ").arg(i) + QString(60, QChar(u'x'))});
            tx.commit();
            root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't'")).toLongLong();
            damagedIndex = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't_b'")).toLongLong();
            olderRoot = fileBytes(path).mid((root - 1) * pageSize, pageSize);
            // Most rows of a leaf go: the engine fills it again from its
            // neighbours, and the keys of the root move.
            db.execute(QStringLiteral("DELETE FROM t WHERE Id BETWEEN 1001 AND 1036"));
        }
        QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.mid((root - 1) * pageSize, pageSize) != olderRoot);
        bytes.replace((root - 1) * pageSize, pageSize, olderRoot);
        for (int i = 0; i < 16; ++i)
            bytes[(damagedIndex - 1) * pageSize + 200 + i] = char(0xA5 ^ i);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        qint64 readable = 0;
        {
            Database db;
            db.open(path, withPassword(password));
            Statement one = db.prepare(QStringLiteral("SELECT count(*) FROM t WHERE Id = ?"));
            for (int id = 1; id <= rows; ++id) {
                one.reset();
                one.bind(1, id);
                try {
                    if (one.step())
                        readable += one.integer(0);
                } catch (const DbError &) {
                }
            }
        }
        const qint64 present = rows - 36;
        QVERIFY2(readable < present, qPrintable(QString::number(readable)));

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, password, target);
        const QString notes = report.notes.join(u'\n');
        // Every row a read of its rowid returns, and every row of the
        // leaves the older root leads to (where a search of its own rowid
        // goes astray), is kept or, where the root's keys exclude it (the
        // file does not tell the root's version from the leaves'), in
        // doubt; none is lost, counted against the index that reads.
        Database db;
        db.open(target, withPassword(password));
        const qint64 kept = count(db, QStringLiteral("t"));
        QVERIFY2(kept + report.rowsInDoubt >= readable, qPrintable(QString::number(kept)));
        QCOMPARE(kept + report.rowsInDoubt, present);
        QVERIFY2(!notes.contains(QStringLiteral("nie udało się odczytać")), qPrintable(notes));
        QCOMPARE(report.rowsLost, 0);
        QVERIFY(!report.lostAtLeast);
    }

    // The repair reads the file's pages themselves. Rows on leaves that no
    // tree reaches go back into the one table that fits them (a root page
    // written over by a copy of one of its own leaves; a root whose last
    // write was lost); rows that fit two tables are counted and left, and
    // the result is not called complete; a file cut short is read as far
    // as it goes, and one cut by free pages only is repaired whole.
    void repairReadsTheFilesPages_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("indexed");     // w has an index of its texts
        QTest::addColumn<QString>("outcome");  // "complete"; "all" (every row, no count to call it
                                               // complete); "left" (rows left); "cut" (what the pages hold)
        QTest::addColumn<bool>("counter");     // w's ids AUTOINCREMENT: its counter equals its last row
        const QString plain;
        const QString password = QStringLiteral("hasło");
        QTest::newRow("root <- a copy of its own leaf") << plain << "korzen" << false << "all" << false;
        QTest::newRow("root <- a copy of its own leaf, indexed") << plain << "korzen" << true << "complete" << false;
        QTest::newRow("the root's last write lost after 60 rows, indexed")
            << plain << "zapis" << true << "complete" << false;
        QTest::newRow("two tables of one shape, both roots lost")
            << plain << "blizniak" << false << "left" << false;
        // A leaf of v (three values a row) over w's root: w's tree shows
        // none of w's rows, and none of v's is taken for w's.
        QTest::newRow("root <- a leaf of another table") << plain << "obca" << false << "all" << false;
        // The tree that shows a copy of a loose leaf is the one that lost it.
        QTest::newRow("root <- a copy of its own leaf, a table of the same shape beside")
            << plain << "blizniak, korzen" << false << "all" << false;
        QTest::newRow("cut by 3 free pages") << plain << "wolne" << false << "complete" << false;
        QTest::newRow("cut at half of w's leaves") << plain << "polowa" << true << "cut" << false;
        QTest::newRow("cut within a page") << plain << "w stronie" << false << "cut" << false;
        // An encrypted page written at another page's place fails its check
        // there: the root is lost, its leaves read as stored.
        QTest::newRow("encrypted, root <- a copy of its own leaf, indexed")
            << password << "korzen" << true << "complete" << false;
        QTest::newRow("encrypted, cut by 3 free pages") << password << "wolne" << false << "complete" << false;
        // A tree the check names whose last row equals its counter, the
        // normal state: the counter is no witness against it.
        QTest::newRow("root <- a copy of its own leaf, indexed, counted")
            << plain << "korzen" << true << "complete" << true;
        QTest::newRow("encrypted, root <- a copy of its own leaf, indexed, counted")
            << password << "korzen" << true << "complete" << true;
        QTest::newRow("encrypted, cut within a page") << password << "w stronie" << true << "cut" << false;
    }

    void repairReadsTheFilesPages()
    {
        QFETCH(QString, password);
        QFETCH(QString, damage);
        QFETCH(bool, indexed);
        QFETCH(QString, outcome);
        QFETCH(bool, counter);
        constexpr int pageSize = 4096;
        constexpr int rows = 1500;
        const QString path = m_dir.filePath(QStringLiteral("strony%1.mdb").arg(++m_counter));
        auto text = [](const char *table, int i) {
            return QStringLiteral("%1 %2 ").arg(QLatin1StringView(table)).arg(i) + QString(80, QChar(u'k'));
        };
        qint64 rootW = 0;
        qint64 rootV = 0;
        QByteArray oldRoot;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = pageSize;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            // v is of w's shape only beside the twin; elsewhere its rows
            // have three values.
            const bool twin = damage.startsWith(QLatin1StringView("blizniak"));
            db.executeScript(QStringLiteral("CREATE TABLE w (Id INTEGER PRIMARY KEY%2, Opis TEXT);"
                                            "CREATE TABLE v (Id INTEGER PRIMARY KEY, Opis TEXT%1);"
                                            "CREATE TABLE f (x BLOB);")
                                 .arg(twin ? QString() : QStringLiteral(", Kwota INTEGER"),
                                      counter ? QStringLiteral(" AUTOINCREMENT") : QString()));
            if (indexed)
                db.execute(QStringLiteral("CREATE INDEX w_opis ON w (Opis)"));
            rootW = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'w'")).toLongLong();
            rootV = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'v'")).toLongLong();
            const bool lostWrite = damage == QLatin1StringView("zapis");
            auto fill = [&](const char *table, int from, int to) {
                Transaction tx(db);
                for (int i = from; i <= to; ++i)
                    db.execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(QLatin1StringView(table)),
                               {i, text(table, i)});
                tx.commit();
            };
            fill("w", 1, lostWrite ? rows - 60 : rows);
            if (lostWrite) {
                db.close();
                oldRoot = fileBytes(path).mid((rootW - 1) * pageSize, pageSize);
                db.open(path, o);
                fill("w", rows - 59, rows);
            }
            // The twin's rowids lie apart from w's: nothing w's tree shows
            // tells its rows from w's.
            if (twin)
                fill("v", 100001, 100000 + rows);
            if (damage == QLatin1StringView("obca")) {
                Transaction tx(db);
                for (int i = 1; i <= rows; ++i)
                    db.execute(QStringLiteral("INSERT INTO v VALUES (?, ?, ?)"), {i, text("v", i), i * 7});
                tx.commit();
            }
            // The file's last pages go to the list of free pages.
            Transaction tx(db);
            for (int i = 0; i < 30; ++i)
                db.execute(QStringLiteral("INSERT INTO f VALUES (?)"), {QByteArray(3000, 'f')});
            tx.commit();
            db.execute(QStringLiteral("DROP TABLE f"));
        }
        QByteArray bytes = fileBytes(path);
        const qint64 pages = bytes.size() / pageSize;
        // The leaves of w as the plain file lays them out; in an encrypted
        // file, those of the same rows in a plain twin.
        fixture::StronyTabeli tree;
        if (password.isEmpty()) {
            tree = fixture::stronyTabeli(bytes, rootW, pageSize);
        } else {
            for (qint64 n = rootW + 1; n < pages - 30; ++n)
                tree.liscie.push_back(n);
        }
        QVERIFY(tree.liscie.size() > 30);
        auto copyPage = [&](qint64 from, qint64 to) {
            bytes.replace((to - 1) * pageSize, pageSize, bytes.mid((from - 1) * pageSize, pageSize));
        };
        qsizetype length = bytes.size();
        if (damage.endsWith(QLatin1StringView("korzen")))
            copyPage(tree.liscie[10], rootW);
        else if (damage == QLatin1StringView("obca"))
            copyPage(fixture::stronyTabeli(bytes, rootV, pageSize).liscie[5], rootW);
        else if (damage == QLatin1StringView("blizniak")) {
            bytes.replace((rootW - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
            bytes.replace((rootV - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        }
        else if (damage == QLatin1StringView("zapis"))
            bytes.replace((rootW - 1) * pageSize, pageSize, oldRoot);
        else if (damage == QLatin1StringView("wolne"))
            length = (pages - 3) * pageSize;
        else if (damage == QLatin1StringView("polowa"))
            length = (tree.liscie[tree.liscie.size() / 2] - 1) * pageSize;
        else if (damage == QLatin1StringView("w stronie"))
            length = (tree.liscie[tree.liscie.size() / 2] - 1) * pageSize + 1000;
        bytes.truncate(length);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        // What the file holds: every row written, or for a file cut short,
        // the rows a read of each rowid returns from the pages that are
        // there (whole pages, the rest empty).
        QStringList presentW;
        for (int i = 1; i <= rows; ++i)
            presentW << QStringLiteral("%1|%2").arg(i).arg(text("w", i));
        // Rows that fit two tables and nothing tells whose: in neither.
        if (outcome == QLatin1StringView("left"))
            presentW.clear();
        if (outcome == QLatin1StringView("cut")) {
            const QString padded = m_dir.filePath(QStringLiteral("dopelniona%1.mdb").arg(m_counter));
            QFile f(padded);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes.left(bytes.size() / pageSize * pageSize));
            f.write(QByteArray((pages - bytes.size() / pageSize) * pageSize, '\0'));
            f.close();
            Database db;
            db.open(padded, withPassword(password));
            presentW.clear();
            for (int i = 1; i <= rows; ++i) {
                try {
                    const QVariant opis = db.scalar(QStringLiteral("SELECT Opis FROM w WHERE Id = ?"), {i});
                    if (!opis.isNull())
                        presentW << QStringLiteral("%1|%2").arg(i).arg(opis.toString());
                } catch (const DbError &) {
                }
            }
            QVERIFY(presentW.size() > 100 && presentW.size() < rows);
        }
        presentW.sort();

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        RepairReport report;
        try {
            report = repairDatabase(path, password, target);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const QString notes = report.notes.join(u'\n');
        QCOMPARE(fileBytes(path), bytes);   // the damaged file is left alone
        QVERIFY2(integrityCheck(target, password).isEmpty(), qPrintable(notes));
        Database db;
        db.open(target, withPassword(password));
        QStringList keptW;
        Statement all = db.prepare(QStringLiteral("SELECT Id, Opis FROM w"));
        while (all.step())
            keptW << QStringLiteral("%1|%2").arg(all.integer(0)).arg(all.value(1).toString());
        keptW.sort();
        QCOMPARE(keptW, presentW);
        QVERIFY2(!notes.contains(QStringLiteral("odczytano w całości")), qPrintable(notes));
        const QString left = QStringLiteral("Na stronach pliku, do których nie prowadzi drzewo żadnej tabeli, "
                                            "pozostało wierszy: %1 (nie pasują do żadnej tabeli albo pasują do "
                                            "kilku); nie przepisano ich, zawiera je kopia bazy sprzed naprawy.");
        if (outcome == QLatin1StringView("complete")) {
            QVERIFY2(report.complete(), qPrintable(notes));
        } else if (outcome == QLatin1StringView("all")) {
            QVERIFY2(!report.complete(), qPrintable(notes));
            QCOMPARE(report.rowsLeft, 0);
        } else if (outcome == QLatin1StringView("left")) {
            // The leaves of both fit both: each row is left, counted.
            QCOMPARE(count(db, QStringLiteral("v")), 0);
            QCOMPARE(report.rowsLeft, 2 * rows);
            QVERIFY2(report.notes.contains(left.arg(2 * rows)), qPrintable(notes));
            QVERIFY(!report.complete());
        } else {
            QVERIFY2(!report.complete(), qPrintable(notes));
        }
        if (damage.endsWith(QLatin1StringView("korzen")) || damage == QLatin1StringView("zapis")) {
            QVERIFY(report.rowsPutBack > 0);
            QVERIFY2(!notes.contains(QStringLiteral("Lista wolnych stron")), qPrintable(notes));
        }
    }

    // A file's pages are read as input from others: pages of random bytes
    // under the header of each kind of tree page, with cell counts,
    // pointers, overflow chains and child pages that lead anywhere (round
    // in circles, past the file's end), are read without a crash or a
    // loop; a file cut short within a page lacks that page.
    void storedPagesReadHostilePages()
    {
        constexpr int pageSize = 1024;
        constexpr int garbagePages = 400;
        const QString path = m_dir.filePath(QStringLiteral("smieci%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 1024"));
            db.execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)"));
        }
        QByteArray bytes = fileBytes(path).left(pageSize);
        QRandomGenerator random(20261216);
        const char kinds[] = {2, 5, 10, 13};
        for (int n = 0; n < garbagePages; ++n) {
            QByteArray page(pageSize, '\0');
            for (char &b : page)
                b = char(random.bounded(256));
            if (n % 5 != 4)
                page[0] = kinds[n % 4];
            // Mostly small cell counts, pointers inside the page, children
            // and overflow pages within the file or just past it.
            if (n % 3 != 0) {
                const int cells = int(random.bounded(40));
                page[3] = 0;
                page[4] = char(cells);
                for (int c = 0; c < cells; ++c) {
                    const int at = 12 + int(random.bounded(pageSize - 16));
                    page[8 + 2 * c] = char(at >> 8);
                    page[9 + 2 * c] = char(at & 0xFF);
                    const quint32 child = random.bounded(garbagePages + 10);
                    for (int k = 0; k < 4; ++k)
                        page[at + k] = char(child >> (24 - 8 * k));
                }
            }
            bytes += page;
        }
        const quint32 total = garbagePages + 1;
        for (int k = 0; k < 4; ++k) {
            bytes[28 + k] = char(total >> (24 - 8 * k));
            bytes[92 + k] = bytes[24 + k];
            bytes[32 + k] = char(quint32(7) >> (24 - 8 * k));   // a free-list trunk among the garbage
        }
        for (const qsizetype length : {bytes.size(), bytes.size() - pageSize - 500}) {
            {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                QCOMPARE(f.write(bytes.left(length)), length);
            }
            StoredPages pages;
            QVERIFY(pages.open(path));
            QCOMPARE(pages.pageSize(), pageSize);
            QCOMPARE(pages.pageCount(), qint64(total));
            QCOMPARE(pages.pagesPresent(), qint64(length / pageSize));
            QCOMPARE(pages.cutShort(), length < bytes.size());
            QCOMPARE(bool(pages.page(total)), !pages.cutShort());
            QVERIFY(!pages.page(0) && !pages.page(total + 1));
            std::vector<qint64> roots;
            for (qint64 n = 2; n <= total; ++n)
                roots.push_back(n);
            const std::set<qint64> reached = stored::reachedPages(pages, roots);
            QVERIFY(reached.count(1) && *reached.rbegin() <= pages.pagesPresent());
            qint64 cells = 0;
            for (qint64 n = 1; n <= total; ++n) {
                QVERIFY(stored::childStarts(pages, n).size() <= std::size_t(pageSize));
                const std::optional<QByteArray> page = pages.page(n);
                if (!page)
                    continue;
                const auto header = stored::readHeader(*page, n, pages.usableSize());
                if (!header)
                    continue;
                for (const int cell : header->cells) {
                    std::vector<qint64> overflow;
                    if (const auto row = stored::readLeafCell(pages, *page, cell, &overflow)) {
                        ++cells;
                        QVERIFY(overflow.size() <= std::size_t(total));
                        stored::decodeRecord(row->payload);
                    }
                }
            }
            QVERIFY(cells > 0);
        }
        // Records of random bytes, and of a header that claims more than
        // the payload holds.
        for (int i = 0; i < 2000; ++i) {
            QByteArray payload(int(random.bounded(64)), '\0');
            for (char &b : payload)
                b = char(random.bounded(256));
            if (const auto fields = stored::decodeRecord(payload))
                QVERIFY(fields->size() <= std::size_t(payload.size()));
        }
        QVERIFY(!stored::decodeRecord(QByteArray("\x03\x81\x00", 3)));
        const auto one = stored::decodeRecord(QByteArray("\x03\x01\x0F" "\xFF" "a", 5));
        QVERIFY(one && one->size() == 2 && one->at(0).integer == -1 && one->at(1).bytes == "a");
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
            const EngineWriteLock settled(use, password);
            replaceDatabase(settled, other);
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

    void nameThatNoLongerLeadsToTheFileIsRefused_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("a database held for maintenance") << true;
        QTest::newRow("a file nobody holds") << false;
    }

    // The name a file is replaced under must still lead to the file it led
    // to when the copy began (and, for a database held for maintenance, to
    // the file held) when the new one is ready: a file put in its place
    // meanwhile (the first one moved away) is not replaced, and neither is
    // the one moved.
    void nameThatNoLongerLeadsToTheFileIsRefused()
    {
        QFETCH(bool, held);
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
            std::optional<ExclusiveUse> use;
            std::optional<EngineWriteLock> settled;
            const QString other = makeDatabase({}, 10);
            const auto moveAway = [&](const QString &) {
                QVERIFY(QFile::rename(path, moved));
                QVERIFY(QFile::copy(newcomer, path));
            };
            try {
                if (held) {
                    use.emplace(path);
                    settled.emplace(*use, QString());
                    replaceDatabase(*settled, other, moveAway);
                } else {
                    copyFile(other, path, true, moveAway);
                }
            } catch (const DbError &e) {
                message = e.message();
            }
        }
        QVERIFY2(message.contains(QStringLiteral("nie prowadzi już do pliku")), qPrintable(message));
        QCOMPARE(fileBytes(path), theirs);
        QCOMPARE(fileBytes(moved), mine);
        QCOMPARE(everyFile(dir.path()), (QStringList{QStringLiteral("Firma.mdb"), QStringLiteral("Przeniesiona.mdb")}));
    }

    void workingCopyReplacesOnlyTheFileOpened_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("link");
        QTest::newRow("compaction") << int(WCompaction) << false;
        QTest::newRow("password change") << int(WPassword) << false;
        QTest::newRow("page size") << int(WPageSize) << false;
        QTest::newRow("repair in place") << int(WRepair) << false;
        QTest::newRow("repair in place, a link put under the name") << int(WRepair) << true;
    }

    // Another program moves the database away while its maintenance reads
    // it and puts a file of its own under the name just before the working
    // copy is made: the maintenance fails and says so, the other file stays
    // byte for byte and the database moved away is as it was.
    void workingCopyReplacesOnlyTheFileOpened()
    {
        QFETCH(int, operation);
        QFETCH(bool, link);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString password = operation == WPageSize ? QStringLiteral("hasło") : QString();
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        const QString moved = dir.filePath(QStringLiteral("Przeniesiona.mdb"));
        const QString elsewhere = dir.filePath(QStringLiteral("Inna.mdb"));
        QVERIFY(QFile::copy(makeDatabase(password, 200, operation == WPageSize ? 1024 : 0), path));
        QVERIFY(QFile::copy(makeDatabase({}, 7), elsewhere));
        const QByteArray mine = fileBytes(path);
        const QByteArray theirs = fileBytes(elsewhere);
        int swaps = 0;
        maint::TempCopy::beforeCopy = [&](const QString &) {
            if (swaps++)
                return;
            QVERIFY(QFile::rename(path, moved));
            QVERIFY(link ? QFile::link(elsewhere, path) : QFile::copy(elsewhere, path));
        };
        QString message;
        try {
            switch (operation) {
            case WCompaction: compactDatabase(path, password); break;
            case WPassword: changePassword(path, password, QStringLiteral("nowe")); break;
            case WPageSize: convertPageSize(path, password, 4096); break;
            case WRepair: repairDatabase(path, password, path); break;
            }
        } catch (const DbError &e) {
            message = e.message();
        }
        maint::TempCopy::beforeCopy = {};
        QCOMPARE(swaps, 1);
        QVERIFY2(message.contains(QStringLiteral("nie prowadzi już do pliku")), qPrintable(message));
        QCOMPARE(fileBytes(path), theirs);
        QCOMPARE(fileBytes(elsewhere), theirs);
        QCOMPARE(QFileInfo(path).isSymLink(), link);
        QCOMPARE(fileBytes(moved), mine);
        QCOMPARE(everyFile(dir.path()).filter(QStringLiteral(".tmp")), QStringList());
    }

    void fileRenamedOntoTheNameAfterTheExchangeStays_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("movedBefore");
        for (const bool movedBefore : {true, false})
            for (const char *kind : {"plain", "encrypted"})
                QTest::addRow("%s, %s", kind,
                              movedBefore ? "the database moved away before, another file renamed on after"
                                          : "another file renamed onto the name just after the exchange")
                    << (qstrcmp(kind, "plain") == 0 ? QString() : QStringLiteral("tajne")) << movedBefore;
    }

    // Another program renames its own file onto the database's name just
    // after the working copy and the name were exchanged (a sync tool that
    // saves by renaming). Whether the database had been moved away and
    // another file put there before (the program exchanges the names back)
    // or not (the original, under the copy's name, would go): no file is
    // removed that is not the copy's own. Each one stays under a name, the
    // message names where, and the database moved away is whole.
    void fileRenamedOntoTheNameAfterTheExchangeStays()
    {
        QFETCH(QString, password);
        QFETCH(bool, movedBefore);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        const QString moved = dir.filePath(QStringLiteral("Przeniesiona.mdb"));
        QVERIFY(QFile::copy(makeDatabase(password, 200), path));
        const QString first = makeDatabase({}, 7);
        const QString second = makeDatabase({}, 9);
        const QByteArray mine = fileBytes(path);
        const QByteArray firstBytes = fileBytes(first);
        const QByteArray secondBytes = fileBytes(second);
        maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
            if (!movedBefore || renamed || QFileInfo(to).fileName() != QStringLiteral("Firma.mdb"))
                return;
            QVERIFY(QFile::rename(path, moved));
            QVERIFY(QFile::copy(first, path));
        };
        maint::TempCopy::afterExchange = [&](const QString &) {
            const QString beside = path + QStringLiteral(".nowa");
            QVERIFY(QFile::copy(second, beside));
            QCOMPARE(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);
        };
        QString message;
        try {
            compactDatabase(path, password);
        } catch (const DbError &e) {
            message = e.message();
        }
        maint::TempCopy::atRename = {};
        maint::TempCopy::afterExchange = {};
        QVERIFY2(!message.isEmpty(), "the compaction said nothing");
        // The file kept has a name of its own, which no clearing of
        // leftover working copies takes; the message names it.
        const QStringList keptNames = everyFile(dir.path()).filter(QStringLiteral("zachowany"));
        QCOMPARE(keptNames, QStringList{QStringLiteral("Firma (zachowany 1).mdb")});
        const QString kept = dir.filePath(keptNames.constFirst());
        QVERIFY2(message.contains(keptNames.constFirst()), qPrintable(message));
        QCOMPARE(everyFile(dir.path()).filter(QStringLiteral(".tmp")), QStringList());
        if (movedBefore) {
            // The first file went back under the name; the one renamed on
            // last lies under the copy's name.
            QCOMPARE(fileBytes(path), firstBytes);
            QCOMPARE(fileBytes(kept), secondBytes);
            QCOMPARE(fileBytes(moved), mine);
        } else {
            // The database, as it was, under the copy's name; the other
            // file under the name.
            QCOMPARE(fileBytes(path), secondBytes);
            QCOMPARE(fileBytes(kept), mine);
            QVERIFY(!content(kept, password).isEmpty());
        }
        QCOMPARE(fileBytes(first), firstBytes);
    }

    // In a shared folder with the sticky bit a user may not rename another
    // user's file: the rename says no, and the file gets no second hard
    // name on the way (one that user could not remove either, which would
    // then block every step that replaces the file).
    void stickyFolderRefusesARenameWhole()
    {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        const QString renamed = dir.filePath(QStringLiteral("Biuro.mdb"));
        QVERIFY(QFile::copy(makeDatabase({}, 10), path));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            try {
                ::_exit(renameNoReplace(path, renamed) ? 1 : 0);
            } catch (const DbError &) {
                ::_exit(2);
            }
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(!QFileInfo::exists(renamed));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_nlink, nlink_t(1));
    }

    // Under a name this process holds for maintenance, a file put there by
    // another program is never read nor moved: the copy of the file
    // (either way), its copy byte for byte and its rename refuse it, and
    // leave both files as they were and nothing written.
    void heldNameReadsAndRenamesOnlyTheFileHeld()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        const QString moved = dir.filePath(QStringLiteral("Przeniesiona.mdb"));
        QVERIFY(QFile::copy(makeDatabase({}, 200), path));
        const QByteArray mine = fileBytes(path);
        const QByteArray theirs = fileBytes(makeDatabase({}, 7));
        const ExclusiveUse use(path);
        QVERIFY(QFile::rename(path, moved));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(theirs), theirs.size());
        }
        const QString copy = dir.filePath(QStringLiteral("Kopia.mdb"));
        const QString renamed = dir.filePath(QStringLiteral("Biuro.mdb"));
        for (const auto &step : std::vector<std::function<void()>>{
                 [&] { copyDatabase(path, {}, copy); },
                 [&] { copyFile(path, copy, false); },
                 [&] {
                     const EngineWriteLock settled(use, {});
                     renameDatabase(settled, renamed);
                 },
             }) {
            QString message;
            try {
                step();
            } catch (const DbError &e) {
                message = e.message();
            }
            QVERIFY2(message.contains(QStringLiteral("nie jest już plikiem bazy danych, który był otwarty")),
                     qPrintable(message));
        }
        QCOMPARE(fileBytes(path), theirs);
        QCOMPARE(fileBytes(moved), mine);
        QCOMPARE(everyFile(dir.path()), (QStringList{QStringLiteral("Firma.mdb"), QStringLiteral("Przeniesiona.mdb")}));
        // The file held, under its name again, is copied and renamed.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(moved, path));
        copyDatabase(path, {}, copy);
        {
            const EngineWriteLock settled(use, {});
            QVERIFY(renameDatabase(settled, renamed));
        }
        QCOMPARE(fileBytes(renamed), mine);
        QVERIFY(!fileBytes(copy).isEmpty());
    }

    void heldNameLeadingElsewhereIsNeverTakenAgain_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("atSwap");
        for (const QString &password : {QString(), QStringLiteral("hasło")}) {
            const QByteArray kind = password.isEmpty() ? "plain, " : "encrypted, ";
            QTest::newRow(kind + "a second use of the name") << password << -1 << false;
            QTest::newRow(kind + "compaction") << password << int(Compaction) << false;
            QTest::newRow(kind + "password") << password << int(Password) << false;
            QTest::newRow(kind + "repair") << password << int(Repair) << false;
            QTest::newRow(kind + "compaction, at the swap") << password << int(Compaction) << true;
            QTest::newRow(kind + "password, at the swap") << password << int(Password) << true;
            QTest::newRow(kind + "repair, at the swap") << password << int(Repair) << true;
        }
    }

    // A file held for maintenance is moved away and another file put under
    // its name, before a step below the holder runs or just as its new file
    // takes the name: a second use taken under that name, and every step
    // given the name, refuse that other file (it is never locked, read,
    // rewritten or replaced as if it were the one held), and both files
    // stay byte for byte.
    void heldNameLeadingElsewhereIsNeverTakenAgain()
    {
        QFETCH(QString, password);
        QFETCH(int, step);
        QFETCH(bool, atSwap);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        const QString moved = dir.filePath(QStringLiteral("Przeniesiona.mdb"));
        QVERIFY(QFile::copy(makeDatabase(password, 200), path));
        const QString theirsPath = makeDatabase(password, 7);
        const QByteArray mine = fileBytes(path);
        const QByteArray theirs = fileBytes(theirsPath);
        const auto replace = [&] {
            QVERIFY(QFile::rename(path, moved));
            QVERIFY(QFile::copy(theirsPath, path));
        };
        QString message;
        {
            const ExclusiveUse use(path);
            if (!atSwap)
                replace();
            maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
                if (atSwap && !renamed && QFileInfo(to).fileName() == QStringLiteral("Firma.mdb")
                    && !QFileInfo::exists(moved))
                    replace();
            };
            try {
                switch (step) {
                case -1: {
                    const ExclusiveUse again(path);
                    break;
                }
                case Compaction: compactDatabase(path, password); break;
                case Password: changePassword(path, password, QStringLiteral("nowe")); break;
                case Repair: repairDatabase(path, password, path); break;
                }
            } catch (const DbError &e) {
                message = e.message();
            }
            maint::TempCopy::atRename = {};
            // The name leads to a file the use does not stand for.
            QVERIFY(!isFileMeant(path, identityOfName(path)));
        }
        QVERIFY2(message.contains(QStringLiteral("nie jest już plikiem bazy danych, który był otwarty"))
                     || message.contains(QStringLiteral("nie prowadzi już do pliku bazy danych")),
                 qPrintable(message));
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
                    const EngineWriteLock settled(use, {});
                    replaceDatabase(settled, other);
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

    // ---- A crashed or shared file -------------------------------------------

    // A change of every row of k that a crash cut short.
    static void leaveUnfinishedChange(const QString &path, const QString &password)
    {
        QVERIFY(fixture::przerwanaZmiana(path, password,
                                         QStringLiteral("UPDATE k SET dane = 'zmiana przerwana', nazwa = nazwa || ' x'")));
        QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
    }

    // After a crash the journal is rolled back before a check, a repair or
    // a read-only look at the file: each reads the rows as they were
    // committed, and none blames the file's permissions.
    void crashedFileIsRolledBackBeforeCheckAndRepair_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("operation");
        for (const QString &password : {QString(), QStringLiteral("tajne")}) {
            const QByteArray kind = password.isEmpty() ? QByteArrayLiteral("plain") : QByteArrayLiteral("encrypted");
            for (const char *operation : {"check", "repair in place", "repair into a new file", "read-only open"})
                QTest::newRow(kind + ", " + operation) << password << QString::fromLatin1(operation);
        }
    }

    void crashedFileIsRolledBackBeforeCheckAndRepair()
    {
        QFETCH(QString, password);
        QFETCH(QString, operation);
        const QString path = makeDatabase(password, 2000);
        const QString committed = content(path, password);
        const QByteArray before = fileBytes(path);
        leaveUnfinishedChange(path, password);
        QVERIFY(fileBytes(path) != before);   // the change reached the file itself

        try {
            if (operation == QLatin1StringView("check")) {
                const QStringList problems = integrityCheck(path, password);
                QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
            } else if (operation == QLatin1StringView("repair in place")) {
                const RepairReport report = repairDatabase(path, password, path);
                QVERIFY2(report.complete() && report.committed, qPrintable(report.notes.join(u'\n')));
            } else if (operation == QLatin1StringView("repair into a new file")) {
                const QString target = m_dir.filePath(QStringLiteral("po_awarii%1.mdb").arg(m_counter));
                const RepairReport report = repairDatabase(path, password, target);
                QVERIFY2(report.complete(), qPrintable(report.notes.join(u'\n')));
                QCOMPARE(content(target, password), committed);
            } else {
                OpenOptions o = withPassword(password);
                o.readOnly = true;
                Database db;
                db.open(path, o);
                QCOMPARE(count(db, QStringLiteral("k")), 2000);
                QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM k WHERE dane = 'zmiana przerwana'")).toLongLong(),
                         0);
            }
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
        QCOMPARE(content(path, password), committed);
        QCOMPARE(leftovers(), QStringList());
    }

    // A crashed file that may not be written: its journal cannot be rolled
    // back, and the check says that the database was not closed properly;
    // nothing is changed. Writable again, it is checked as committed.
    void crashedReadOnlyFileSaysItWasNotClosed_data() { plainAndEncrypted(); }

    void crashedReadOnlyFileSaysItWasNotClosed()
    {
        QFETCH(QString, password);
        const QString path = makeDatabase(password, 2000);
        const QString committed = content(path, password);
        leaveUnfinishedChange(path, password);
        const QByteArray crashed = fileBytes(path);
        const QByteArray journal = fileBytes(path + QStringLiteral("-journal"));
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chmod(name.constData(), 0444), 0);
        QString message;
        try {
            integrityCheck(path, password);
        } catch (const DbError &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("Baza danych „%1” nie została poprawnie zamknięta")
                                        .arg(QDir::toNativeSeparators(path))),
                 qPrintable(message));
        QCOMPARE(fileBytes(path), crashed);
        QCOMPARE(fileBytes(path + QStringLiteral("-journal")), journal);
        QCOMPARE(::chmod(name.constData(), 0644), 0);
        QVERIFY(integrityCheck(path, password).isEmpty());
        QCOMPARE(content(path, password), committed);
    }

    // Another program in the middle of a write (the engine's write lock
    // held, a row inserted, no commit yet): a repair in place says the file
    // is busy and replaces nothing, and the writer's row is kept once it
    // commits.
    void repairInPlaceWaitsForAnotherProgramsWrite_data() { plainAndEncrypted(); }

    void repairInPlaceWaitsForAnotherProgramsWrite()
    {
        QFETCH(QString, password);
        const QString path = makeDatabase(password, 300);
        {
            Database db;
            db.open(path, withPassword(password));
            db.execute(QStringLiteral("CREATE TABLE notatki (tresc TEXT)"));
        }
        const QString identity = fileUnder(path);
        // Another program: the engine alone, without the program's use lock
        // (nor its collation: it writes a table that needs none).
        sqlite3 *other = nullptr;
        const QByteArray key = password.toUtf8();
        QCOMPARE(openEngine(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE,
                            std::string_view(key.constData(), std::size_t(key.size())), password.isEmpty() ? 0 : 4096),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO notatki VALUES ('wiersz obcy')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        {
            const DefaultBusyTimeout quick(50);
            QCOMPARE(errorNumber([&] { repairDatabase(path, password, path); }), err::Exclusive);
        }
        QCOMPARE(fileUnder(path), identity);
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(leftovers(), QStringList());
        Database db;
        db.open(path, withPassword(password));
        QCOMPARE(count(db, QStringLiteral("k")), 300);
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(tresc) FROM notatki")).toString(),
                 QStringLiteral("wiersz obcy"));
    }

    // Another program that begins to write while a repair in place of a
    // plain file runs (here as the new file is about to take the name) is
    // kept out to the end: reading the file's header, also to mend one that
    // lies, must not drop the repair's lock on it.
    void repairInPlaceKeepsLaterWritersOut_data()
    {
        QTest::addColumn<bool>("lyingHeader");
        QTest::newRow("sound header") << false;
        QTest::newRow("header counting 2^32-1 pages") << true;
    }

    void repairInPlaceKeepsLaterWritersOut()
    {
        QFETCH(bool, lyingHeader);
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (tool.isEmpty())
            QSKIP("the sqlcipher tool is not installed (scripts/deps.sh installs it)");
        const QString path = makeDatabase({}, 300);
        if (lyingHeader) {
            QByteArray bytes = fileBytes(path);
            bytes.replace(28, 4, QByteArray(4, '\xff'));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        QString answer;
        maint::TempCopy::atRename = [&](const QString &, bool renamed) {
            if (renamed || !answer.isEmpty())
                return;
            // Another process: the stock tool, no waiting for the lock.
            QProcess other;
            other.setProcessChannelMode(QProcess::MergedChannels);
            other.start(tool, {QStringLiteral("-bail"), QStringLiteral("-batch"), path});
            other.write(".timeout 0\nBEGIN IMMEDIATE;\nSELECT 'zaczal';\nROLLBACK;\n");
            other.closeWriteChannel();
            other.waitForFinished(60000);
            answer = QString::fromUtf8(other.readAll()).trimmed();
        };
        const RepairReport report = repairDatabase(path, {}, path);
        maint::TempCopy::atRename = nullptr;
        QVERIFY(report.committed);
        QVERIFY2(answer.contains(QStringLiteral("locked")) && !answer.contains(QStringLiteral("zaczal")),
                 qPrintable(answer));
        QVERIFY(integrityCheck(path, {}).isEmpty());
    }

    // A repair of a file cut short killed midway (as it writes the copy
    // padded to the header's length, or as the new file takes the name):
    // the damaged file stays byte for byte, nothing of an encrypted file
    // lies anywhere in the clear, and the next open of the file, which
    // fails on the cut file, removes what the killed run left.
    void killedRepairOfACutFileLeavesNothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("kill");
        for (const QString &password : {QString(), QStringLiteral("tajne")}) {
            const QByteArray kind = password.isEmpty() ? QByteArrayLiteral("plain") : QByteArrayLiteral("encrypted");
            QTest::newRow(kind + ", killed writing the padded copy") << password << QStringLiteral("padded");
            QTest::newRow(kind + ", killed as the new file takes the name") << password << QStringLiteral("rename");
        }
    }

    void killedRepairOfACutFileLeavesNothing()
    {
        QFETCH(QString, password);
        QFETCH(QString, kill);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        QVERIFY(QFile::copy(makeDatabase(password, 3000), path));
        QByteArray bytes = fileBytes(path);
        bytes.truncate(bytes.size() / 2 + 1000);   // cut within a page, half of it gone
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        const QByteArray rowText = QStringLiteral("Łódź 1").toUtf8();
        QCOMPARE(bytes.contains(rowText), password.isEmpty());
        const int status = fixture::przerwany(kill == QLatin1StringView("padded") ? bytes.size() / 2 : (1 << 30), [&] {
            if (kill == QLatin1StringView("rename"))
                maint::TempCopy::atRename = [](const QString &, bool) { ::raise(SIGKILL); };
            repairDatabase(path, password, path);
        });
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
        QCOMPARE(fileBytes(path), bytes);
        const QStringList left = QDir(dir.path()).entryList({QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden);
        QVERIFY(!left.isEmpty());
        if (!password.isEmpty())
            for (const QString &file : everyFile(dir.path()))
                QVERIFY2(!fileBytes(dir.filePath(file)).contains(rowText), qPrintable(file));

        // The program's next open of the file: it fails on the cut file,
        // and the killed run's files go.
        const int refused = errorNumber([&] {
            Database db;
            db.open(path, withPassword(password));
        });
        QCOMPARE(refused, err::Corrupt);
        QCOMPARE(everyFile(dir.path()), QStringList{QStringLiteral("Firma.mdb")});
        QCOMPARE(fileBytes(path), bytes);
    }

    // ---- The page reader at its bounds ---------------------------------------

    // A cell of a b-tree page starts past the page's header and its cell
    // pointers, and leaves room for its first bytes before the usable end:
    // a pointer into the header (of page 1, the file's header too) or the
    // pointer area makes the page no page to read cells from.
    void storedPageCellPointersStayInTheCellArea_data()
    {
        QTest::addColumn<int>("number");   // page 1 has its header 100 bytes in
        QTest::addColumn<int>("pointer");  // the second cell's
        QTest::addColumn<bool>("read");
        for (const int number : {2, 1}) {
            const int header = number == 1 ? 100 : 0;
            const QByteArray page = "page " + QByteArray::number(number) + ", ";
            if (number == 1)
                QTest::newRow(page + "into the file's header") << number << 40 << false;
            QTest::newRow(page + "the page header's first byte") << number << header << false;
            QTest::newRow(page + "into the page header") << number << header + 3 << false;
            QTest::newRow(page + "the first pointer") << number << header + 8 << false;
            QTest::newRow(page + "the last byte of the pointers") << number << header + 11 << false;
            QTest::newRow(page + "just past the pointers") << number << header + 12 << true;
            QTest::newRow(page + "4 bytes before the end") << number << 1024 - 4 << true;
            QTest::newRow(page + "3 bytes before the end") << number << 1024 - 3 << false;
        }
    }

    void storedPageCellPointersStayInTheCellArea()
    {
        QFETCH(int, number);
        QFETCH(int, pointer);
        QFETCH(bool, read);
        const int header = number == 1 ? 100 : 0;
        QByteArray page(1024, '\0');
        page[header] = char(stored::TableLeaf);
        page[header + 4] = 2;   // two cells
        page[header + 8] = char(600 >> 8);
        page[header + 9] = char(600 & 0xFF);
        page[header + 10] = char(pointer >> 8);
        page[header + 11] = char(pointer & 0xFF);
        const std::optional<stored::PageHeader> h = stored::readHeader(page, number, 1024);
        QCOMPARE(bool(h), read);
        if (read)
            QCOMPARE(h->cells, (std::vector<int>{600, pointer}));
    }

    // A cell that claims about 1 GB whose overflow chain runs round two
    // pages, in a file whose header claims 1 GB of pages: the reader
    // refuses the cell after the chain's second page, holding no more than
    // the file's pages.
    void storedPagesRefuseAnOverflowChainInALoop()
    {
        constexpr int pageSize = 1024;
        const QString path = m_dir.filePath(QStringLiteral("petla%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 1024"));
            db.execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b BLOB)"));
        }
        QByteArray bytes = fileBytes(path).left(pageSize);
        const quint32 claimed = quint32(1) << 20;   // pages of 1 KB: 1 GB
        for (int k = 0; k < 4; ++k) {
            bytes[28 + k] = char(claimed >> (24 - 8 * k));
            bytes[92 + k] = bytes[24 + k];   // the count is current
        }
        // Page 2: a table leaf of one cell. Of a payload that large the
        // engine keeps the least part on the page: (1024 - 12) * 32 / 255 -
        // 23 = 104 bytes when the size less 104 is a multiple of 1020.
        const quint64 size = 104 + quint64(1020) * 1052000;   // 1,073,040,104 bytes
        QVERIFY(size < (quint64(1) << 30));
        QByteArray leaf(pageSize, '\0');
        leaf[0] = char(stored::TableLeaf);
        leaf[4] = 1;
        leaf[8] = 0;
        leaf[9] = char(100);
        QByteArray cell;
        for (int shift = 28; shift > 0; shift -= 7)
            cell += char(0x80 | ((size >> shift) & 0x7F));
        cell += char(size & 0x7F);
        cell += char(1);   // rowid 1
        cell += QByteArray(104, 'x');
        cell += QByteArray("\0\0\0\3", 4);   // the chain starts at page 3
        leaf.replace(100, cell.size(), cell);
        QByteArray third(pageSize, 'y');
        third.replace(0, 4, QByteArray("\0\0\0\4", 4));
        QByteArray fourth(pageSize, 'z');
        fourth.replace(0, 4, QByteArray("\0\0\0\3", 4));   // back to page 3
        bytes += leaf + third + fourth;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        StoredPages pages;
        QVERIFY(pages.open(path));
        QCOMPARE(pages.pageCount(), qint64(claimed));
        QCOMPARE(pages.pagesPresent(), 4);
        const std::optional<QByteArray> page = pages.page(2);
        QVERIFY(page);
        const std::optional<stored::PageHeader> h = stored::readHeader(*page, 2, pages.usableSize());
        QVERIFY(h && h->cells.size() == 1);
        std::vector<qint64> overflow;
        const std::optional<stored::LeafRow> row = stored::readLeafCell(pages, *page, h->cells.front(), &overflow);
        QVERIFY(overflow.size() <= std::size_t(pages.pagesPresent()));
        QVERIFY(!row);
    }

    // Rows whose payload is just at and just past what a table leaf keeps
    // on the page (the usable size less 35 bytes), and rowids whose varint
    // takes all nine bytes (2^56 and above, every negative one), read from
    // the pages as stored give back exactly the engine's rows.
    void storedPagesReadRowsAsTheEngineWroteThem_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("plain, 1 KB pages") << QString() << 1024;
        QTest::newRow("plain, 4 KB pages") << QString() << 4096;
        QTest::newRow("encrypted, 4 KB pages (48 bytes reserved)") << QStringLiteral("tajne") << 4096;
        QTest::newRow("encrypted, 1 KB pages (48 bytes reserved)") << QStringLiteral("tajne") << 1024;
    }

    void storedPagesReadRowsAsTheEngineWroteThem()
    {
        QFETCH(QString, password);
        QFETCH(int, pageSize);
        const int usable = pageSize - (password.isEmpty() ? 0 : 48);
        const QString path = m_dir.filePath(QStringLiteral("graniczne%1.mdb").arg(++m_counter));
        const qint64 big = qint64(1) << 56;
        const std::vector<qint64> rowids{1,       2,       3,      4,  5,  big, big + 1, big * 100, -1, -2, -big,
                                         std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
        std::map<qint64, QByteArray> written;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = pageSize;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
            db.execute(QStringLiteral("CREATE TABLE q (Id INTEGER PRIMARY KEY, b BLOB)"));
            // A record of NULL and a BLOB of n bytes (n < 8,192) is n + 4
            // bytes long: its header's size, 0 for the NULL, two bytes of type.
            for (std::size_t i = 0; i < rowids.size(); ++i) {
                const int payload = usable - 37 + int(i % 5);   // usable-37 … usable-33
                QByteArray blob(payload - 4, '\0');
                for (qsizetype b = 0; b < blob.size(); ++b)
                    blob[b] = char((b * 7 + qsizetype(i)) % 251);
                db.execute(QStringLiteral("INSERT INTO q VALUES (?, ?)"), {rowids[i], blob});
                written[rowids[i]] = blob;
            }
            for (const int payload : {usable - 35, usable - 34})
                QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM q WHERE length(b) + 4 = ?"), {payload})
                            .toLongLong()
                        >= 2);
        }
        StoredPages pages;
        QVERIFY(pages.open(path, password, pageSize));
        QCOMPARE(pages.usableSize(), usable);
        std::map<qint64, QByteArray> read;
        for (qint64 n = 2; n <= pages.pagesPresent(); ++n) {
            const std::optional<QByteArray> page = pages.page(n);
            QVERIFY(page);
            const std::optional<stored::PageHeader> h = stored::readHeader(*page, n, usable);
            if (!h || h->kind != stored::TableLeaf)
                continue;
            for (const int cell : h->cells) {
                const std::optional<stored::LeafRow> row = stored::readLeafCell(pages, *page, cell);
                QVERIFY2(row, qPrintable(QStringLiteral("page %1, cell at %2").arg(n).arg(cell)));
                const std::optional<std::vector<stored::Field>> fields = stored::decodeRecord(row->payload);
                QVERIFY(fields && fields->size() == 2 && fields->at(1).kind == stored::Field::Blob);
                read[row->rowid] = fields->at(1).bytes;
            }
        }
        QVERIFY(read == written);
    }

    // A record ends with its last value: bytes after it make it no record.
    void storedRecordEndsWithItsBody()
    {
        const auto seven = stored::decodeRecord(QByteArray("\x02\x01\x07", 3));
        QVERIFY(seven && seven->size() == 1 && seven->front().integer == 7);
        QVERIFY(!stored::decodeRecord(QByteArray("\x02\x01\x07\x00", 4)));
        const auto two = stored::decodeRecord(QByteArray("\x03\x01\x11\x07" "ab", 6));
        QVERIFY(two && two->size() == 2 && two->back().bytes == "ab");
        QVERIFY(!stored::decodeRecord(QByteArray("\x03\x01\x11\x07" "abc", 7)));
    }

    // ---- Which table the rows of pages no tree reaches go back to --------------

    // One file of tables whose shapes nearly fit one another: the same
    // rowids and the same indexed key values, each table unlike another in
    // one point only (a value more; a number where the other has a text;
    // the rowid's column holding a value; NOT NULL; rowids of nine-byte
    // varints; the same shape with other rowids; the same shape and rowids
    // under other key values). Their leaves come loose (the roots zeroed,
    // or an interior page below an intact root), beside a table whose tree
    // shows other rows at the same rowids and key values, a table with
    // a damaged second index, an unindexed table of the same shape and the
    // leaves of a dropped table on the list of free pages. Every loose row
    // goes back to its own table, and to no other.
    void loosePagesGoBackToTheirOwnTables()
    {
        constexpr int pageSize = 512;
        constexpr int rows = 300;    // a, b, c, d, e, i, l, x
        constexpr int many = 3000;   // f, g, h: three levels of tree
        const QString path = m_dir.filePath(QStringLiteral("ksztalty%1.mdb").arg(++m_counter));
        const QStringList tables{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "l"};
        // Each row's values with their types; with its rowid where a column
        // holds it (the others' rowids are no values of the row: a copy may
        // number them anew).
        auto tableRows = [](Database &db, const QString &table) {
            const bool ownRowid = table != QLatin1StringView("d") && table != QLatin1StringView("h");
            QStringList out;
            Statement s = db.prepare(QStringLiteral("SELECT rowid, * FROM %1").arg(table));
            while (s.step()) {
                QString line = ownRowid ? QString::number(s.integer(0)) : QString();
                for (int c = 1; c < s.columnCount(); ++c)
                    line += QStringLiteral("|%1:%2").arg(int(s.type(c))).arg(s.value(c).toString());
                out << line;
            }
            out.sort();
            return out;
        };
        std::map<QString, QStringList> before;
        QByteArray staleLeaf;    // a leaf of h from before its rows there changed
        qint64 staleRows = 0;
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 512"));
            db.executeScript(QStringLiteral(
                "CREATE TABLE a (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE b (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT, m INTEGER);"
                "CREATE TABLE c (Id INTEGER PRIMARY KEY, k TEXT, n TEXT, t INTEGER);"
                "CREATE TABLE d (Id INTEGER NOT NULL, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE e (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE f (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE g (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE h (k TEXT, n INTEGER);"
                "CREATE TABLE i (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE j (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE l (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE x (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE INDEX a_k ON a (k); CREATE INDEX b_k ON b (k); CREATE INDEX c_k ON c (k);"
                "CREATE INDEX d_k ON d (k); CREATE INDEX e_k ON e (k); CREATE INDEX f_k ON f (k);"
                "CREATE INDEX g_k ON g (k); CREATE INDEX i_k ON i (k); CREATE INDEX i_n ON i (n);"
                "CREATE INDEX l_k ON l (k);"));
            Transaction tx(db);
            const qint64 big = qint64(1) << 56;
            for (int r = 1; r <= rows; ++r) {
                const QString k = QStringLiteral("k %1").arg(r);
                const QString t = QStringLiteral("tekst %1").arg(r);
                db.execute(QStringLiteral("INSERT INTO a VALUES (?, ?, ?, ?)"), {r, k, r, t});
                db.execute(QStringLiteral("INSERT INTO b VALUES (?, ?, ?, ?, ?)"), {r, k, r, t, r});
                db.execute(QStringLiteral("INSERT INTO c VALUES (?, ?, ?, ?)"), {r, k, t, r});
                db.execute(QStringLiteral("INSERT INTO d (rowid, Id, k, n, t) VALUES (?, ?, ?, ?, ?)"), {r, r, k, r, t});
                db.execute(QStringLiteral("INSERT INTO e VALUES (?, ?, ?, ?)"), {r % 2 ? big + r : -r, k, r, t});
                db.execute(QStringLiteral("INSERT INTO i VALUES (?, ?, ?, ?)"), {30000 + r, k, r, t});
                db.execute(QStringLiteral("INSERT INTO l VALUES (?, ?, ?, ?)"),
                           {r, QStringLiteral("l %1").arg(r), r, QStringLiteral("inny %1").arg(r)});
                db.execute(QStringLiteral("INSERT INTO x VALUES (?, ?, ?, ?)"), {40000 + r, k, r, t});
            }
            for (int r = 1; r <= many; ++r) {
                const QString k = QStringLiteral("k %1").arg(r);
                db.execute(QStringLiteral("INSERT INTO f VALUES (?, ?, ?, ?)"),
                           {10000 + r, k, r, QStringLiteral("tekst %1").arg(r)});
                db.execute(QStringLiteral("INSERT INTO g VALUES (?, ?, ?, ?)"),
                           {10000 + r, k, -r, QStringLiteral("inny %1").arg(r)});
                db.execute(QStringLiteral("INSERT INTO h (rowid, k, n) VALUES (?, ?, ?)"), {20000 + r, k, r});
            }
            for (int r = 1; r <= 10; ++r)
                db.execute(QStringLiteral("INSERT INTO j VALUES (?, ?, ?, ?)"),
                           {50000 + r, QStringLiteral("k %1").arg(r), r, QStringLiteral("tekst %1").arg(r)});
            tx.commit();
            {
                // h's last leaf as it was, before its rows' numbers changed.
                const QByteArray now = fileBytes(path);
                const qint64 rootH =
                    db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'h'")).toLongLong();
                const qint64 leaf = fixture::stronyTabeli(now, rootH, pageSize).liscie.back();
                staleLeaf = now.mid((leaf - 1) * pageSize, pageSize);
                const std::vector<qint64> rowids = fixture::rowidyLiscia(now, leaf, pageSize);
                staleRows = qint64(rowids.size());
                QVERIFY(staleRows > 0);
                for (const qint64 rowid : rowids)
                    db.execute(QStringLiteral("UPDATE h SET n = -n WHERE rowid = ?"), {rowid});
            }
            for (const QString &table : tables)
                before[table] = tableRows(db, table);
            // Dropped as the old engine dropped tables: its pages keep their rows.
            db.execute(QStringLiteral("PRAGMA secure_delete = 0"));
            db.execute(QStringLiteral("DROP TABLE x"));
        }
        QByteArray bytes = fileBytes(path);
        std::map<QString, qint64> root;
        {
            Database db;
            db.open(path);
            Cursor c = db.cursor(QStringLiteral("SELECT name, rootpage FROM sqlite_master"));
            while (c.next())
                root[c.value(0).toString()] = c.value(1).toLongLong();
        }
        auto zero = [&](qint64 page) { bytes.replace((page - 1) * pageSize, pageSize, QByteArray(pageSize, '\0')); };
        for (const char *table : {"a", "b", "c", "d", "e", "i", "l"})
            zero(root[QString::fromLatin1(table)]);
        for (const char *table : {"f", "h"}) {
            const fixture::StronyTabeli tree = fixture::stronyTabeli(bytes, root[QString::fromLatin1(table)], pageSize);
            QVERIFY(!tree.wewnetrzne.empty());
            zero(tree.wewnetrzne.front());
        }
        {
            // The second index of i breaks off after its first leaves.
            std::vector<qint64> leaves;
            for (const fixture::StronaDrzewa &page : fixture::stronyDrzewa(bytes, root[QStringLiteral("i_n")], pageSize))
                if (page.lisc())
                    leaves.push_back(page.numer);
            QVERIFY(leaves.size() >= 3);
            std::sort(leaves.begin(), leaves.end());
            zero(leaves[leaves.size() / 2]);
        }
        {
            // The old copy of h's leaf, on a page past the last that nothing
            // uses: h's tree shows other rows at its rowids, and no other
            // table of the file has its shape.
            const quint32 count = fixture::detail::be(bytes, 28, 4) + 1;
            bytes.append(staleLeaf);
            for (int i = 0; i < 4; ++i)
                bytes[28 + i] = char(count >> (24 - 8 * i));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const QString target = m_dir.filePath(QStringLiteral("ksztalty_naprawiona%1.mdb").arg(m_counter));
        RepairReport report;
        try {
            report = repairDatabase(path, {}, target);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const QString notes = report.notes.join(u'\n');
        QVERIFY(report.rowsPutBack > 0);
        // Each loose row has its table, but for the old copy of h's leaf,
        // whose rows no table takes: they are counted as left over. None is
        // in doubt.
        QCOMPARE(report.rowsLeft, staleRows);
        QCOMPARE(report.rowsInDoubt, 0);
        Database db;
        db.open(target);
        for (const QString &table : tables) {
            const QStringList kept = tableRows(db, table);
            QStringList lost;
            QStringList added;
            for (const QString &row : before[table])
                if (!kept.contains(row))
                    lost << row;
            for (const QString &row : kept)
                if (!before[table].contains(row))
                    added << row;
            QVERIFY2(lost.isEmpty() && added.isEmpty(),
                     qPrintable(QStringLiteral("%1: lost %2 (%3), added %4 (%5)\n%6")
                                    .arg(table)
                                    .arg(lost.size())
                                    .arg(lost.mid(0, 3).join(u' '))
                                    .arg(added.size())
                                    .arg(added.mid(0, 3).join(u' '))
                                    .arg(notes)));
        }
        QVERIFY(!db.tableExists(QStringLiteral("x")));
    }


    // What the file vouches for, against what it merely shows: three tables
    // of one shape (a, b and c, their rowids 1…, 100001… and 200001…),
    // damaged as a lost write, an older root, a page of one table written
    // over another's root, two roots swapped, an old leaf whose overflow
    // pages were freed. The repaired a holds the rows the file vouches for
    // (with an index: exactly the rows the sound file held); no row of b or c
    // is in a, nor one of a in b or c; a deleted row comes back only where
    // no index of its table can tell it from a live one; a row the file
    // shows but does not vouch for is counted in doubt, named, and the
    // result is not complete (so the user is asked).
    void repairTakesOnlyRowsTheFileVouchesFor_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<int>("rows");       // of a
        QTest::addColumn<QString>("outcome"); // "exact" (a as the sound file held it, the rest in doubt);
                                              // "newer" (a's rows as the sound file holds them, or in doubt);
                                              // "limit" (the deleted rows back: nothing tells them);
                                              // "apart" (no row of another table; a named)
                                              // "doubt" (a's rows as the sound file holds them, the
                                              // rest in doubt; a named)
        const QString plain;
        const QString password = QStringLiteral("hasło");
        QTest::newRow("a leaf's lost write after 6 deletes, indexed") << plain << "lisc" << true << 1000 << "exact";
        QTest::newRow("encrypted, a leaf's lost write after 6 deletes, indexed")
            << password << "lisc" << true << 1000 << "exact";
        QTest::newRow("a leaf's lost write after 6 deletes, no index") << plain << "lisc" << false << 1000 << "limit";
        QTest::newRow("an older root alone, no index") << plain << "korzen" << false << 3000 << "exact";
        QTest::newRow("an older root alone, indexed") << plain << "korzen" << true << 3000 << "keys";
        QTest::newRow("encrypted, an older root alone, indexed") << password << "korzen" << true << 3000 << "keys";
        QTest::newRow("an older root with its older leaves, indexed") << plain << "korzen+liscie" << true << 3000
                                                                      << "exact";
        QTest::newRow("encrypted, an older root with its older leaves, indexed")
            << password << "korzen+liscie" << true << 3000 << "exact";
        QTest::newRow("an older root with its older leaves, rows renamed since, indexed")
            << plain << "korzen+liscie+zmiana" << true << 3000 << "newer";
        QTest::newRow("root <- a leaf of a table of its shape, indexed") << plain << "obcy" << true << 1500 << "apart";
        QTest::newRow("root <- a leaf of a table of its shape, no index") << plain << "obcy" << false << 1500
                                                                         << "apart";
        QTest::newRow("two roots of one shape swapped, indexed") << plain << "zamiana" << true << 1500 << "apart";
        QTest::newRow("an old leaf outside every tree, its overflow pages freed, no index")
            << plain << "nadmiar" << false << 300 << "exact";
        QTest::newRow("an old leaf outside every tree, its overflow pages freed, indexed")
            << plain << "nadmiar" << true << 300 << "exact";
        // The engine zeroes the pages it frees: an old leaf's rows read
        // their overflow pages as zeros where nothing lists those pages as
        // free any more (a lost write of the first page) ...
        QTest::newRow("an old leaf outside every tree, its overflow pages freed and unlisted, no index")
            << plain << "nadmiar+wolne" << false << 300 << "exact";
        QTest::newRow("an old leaf outside every tree, its overflow pages freed and unlisted, indexed")
            << plain << "nadmiar+wolne" << true << 300 << "exact";
        // ... or where the tree itself still shows them (a leaf's lost write).
        QTest::newRow("a leaf's lost write after deletes of long rows, no index")
            << plain << "lisc+nadmiar" << false << 300 << "exact";
        QTest::newRow("encrypted, a leaf's lost write after deletes of long rows, no index")
            << password << "lisc+nadmiar" << false << 300 << "exact";
        // An index leaf's lost write: the index lists rows under the values
        // they had before.
        QTest::newRow("an index leaf's lost write after 6 renames") << plain << "indeks" << true << 1000 << "doubt";
        QTest::newRow("encrypted, an index leaf's lost write after 6 renames")
            << password << "indeks" << true << 1000 << "doubt";
        // More sizes of the same shapes, for a table of trials
        // (PELIKOR_PROBY_NAPRAWY=1); each line a test like the rows above.
        if (!qEnvironmentVariableIsSet("PELIKOR_PROBY_NAPRAWY"))
            return;
        for (const int n : {300, 5000, 20000})
            for (const QString &pw : {plain, password})
                QTest::addRow("trial: %s, a leaf's lost write, %d rows, indexed", pw.isEmpty() ? "plain" : "encrypted", n)
                    << pw << "lisc" << true << n << "exact";
        for (const int n : {2000, 6000})
            for (const QString &pw : {plain, password})
                for (const bool ix : {false, true})
                    QTest::addRow("trial: %s, an older root, %d rows%s", pw.isEmpty() ? "plain" : "encrypted", n,
                                  ix ? ", indexed" : ", no index")
                        << pw << "korzen" << ix << n << "exact";
        for (const int n : {2000, 6000})
            for (const QString &pw : {plain, password})
                QTest::addRow("trial: %s, an older root and leaves, %d rows, indexed", pw.isEmpty() ? "plain" : "encrypted",
                              n)
                    << pw << "korzen+liscie" << true << n << "exact";
        for (const int n : {500, 5000})
            for (const bool ix : {false, true})
                QTest::addRow("trial: root <- a leaf of a table of its shape, %d rows%s", n, ix ? ", indexed" : ", no index")
                    << plain << "obcy" << ix << n << "apart";
        for (const int n : {500, 5000})
            QTest::addRow("trial: two roots of one shape swapped, %d rows, indexed", n) << plain << "zamiana" << true << n
                                                                                      << "apart";
    }

    void repairTakesOnlyRowsTheFileVouchesFor()
    {
        QFETCH(QString, password);
        QFETCH(QString, shape);
        QFETCH(bool, indexed);
        QFETCH(int, rows);
        QFETCH(QString, outcome);
        constexpr int pageSize = 4096;
        const QString path = m_dir.filePath(QStringLiteral("rekojmia%1.mdb").arg(++m_counter));
        const bool big = shape.startsWith(QLatin1StringView("nadmiar")) || shape == QLatin1StringView("lisc+nadmiar");
        OpenOptions o = withPassword(password);
        o.create = true;
        o.cipherPageSize = password.isEmpty() ? 0 : pageSize;
        auto text = [](const char *table, qint64 i) {
            return QStringLiteral("%1 %2 ").arg(QLatin1StringView(table)).arg(i) + QString(30, QChar(u'x'));
        };
        {
            Database db;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            for (const char *table : {"a", "b", "c"})
                db.execute(QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY, Nazwa TEXT, Kwota INTEGER)")
                               .arg(QLatin1StringView(table)));
            if (indexed)
                db.executeScript(QStringLiteral("CREATE INDEX a_nazwa ON a (Nazwa); CREATE INDEX a_kwota ON a (Kwota);"
                                                "CREATE INDEX b_nazwa ON b (Nazwa); CREATE INDEX b_kwota ON b (Kwota);"));
            Transaction tx(db);
            for (const auto &[table, first, count] : {std::tuple{"a", 1, rows}, std::tuple{"b", 100001, 1500},
                                                      std::tuple{"c", 200001, 1500}})
                for (qint64 i = first; i < first + count; ++i)
                    db.execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(QLatin1StringView(table)),
                               {i, text(table, i), i * 100});
            // Rows whose text takes overflow pages, on a's last leaves.
            if (big)
                for (qint64 i = 1001; i <= 1010; ++i)
                    db.execute(QStringLiteral("INSERT INTO a VALUES (?, ?, ?)"),
                               {i, QStringLiteral("a %1 ").arg(i) + QString(6000, QChar(u'D')), i * 100});
            tx.commit();
        }
        auto pagesOf = [&](const char *name, const char *kind) {
            return fixture::pagesOf(path, password, QString::fromLatin1(name), kind);
        };
        auto rootOf = [&](const char *name) { return fixture::rootOf(path, password, QString::fromLatin1(name)); };
        auto page = [&](const QByteArray &bytes, qint64 n) { return bytes.mid((n - 1) * pageSize, pageSize); };
        auto setPage = [&](QByteArray &bytes, qint64 n, const QByteArray &content) {
            bytes.replace((n - 1) * pageSize, pageSize, content);
        };
        const QByteArray before = fileBytes(path);
        const std::vector<qint64> leavesBefore = pagesOf("a", "leaf");
        const std::vector<qint64> indexLeavesBefore = indexed ? pagesOf("a_nazwa", "leaf") : std::vector<qint64>{};
        const qint64 rootA = rootOf("a");
        const qint64 rootB = rootOf("b");
        // What changes the file after the damage-to-be: rows deleted.
        QList<qint64> deleted;
        if (shape == QLatin1StringView("lisc"))
            deleted = {rows / 2, rows / 2 + 1, rows / 2 + 2, rows / 2 + 3, rows / 2 + 4, rows / 2 + 5};
        else if (shape.startsWith(QLatin1StringView("korzen")) && !shape.endsWith(QLatin1StringView("zmiana")))
            for (qint64 i = 1001; i <= 1400; ++i)
                deleted << i;
        else if (shape == QLatin1StringView("lisc+nadmiar"))
            // Every other one: each leaf keeps a row and is written again.
            deleted = {1001, 1003, 1005, 1007, 1009};
        else if (big)
            for (qint64 i = 1001; i <= 1010; ++i)
                deleted << i;
        if (!deleted.isEmpty()) {
            Database db;
            db.open(path, withPassword(password));
            Transaction tx(db);
            for (const qint64 id : deleted)
                db.execute(QStringLiteral("DELETE FROM a WHERE Id = ?"), {id});
            tx.commit();
        }
        if (shape == QLatin1StringView("indeks")) {
            Database db;
            db.open(path, withPassword(password));
            db.execute(QStringLiteral("UPDATE a SET Nazwa = Nazwa || 'z' WHERE Id BETWEEN 500 AND 505"));
        }
        if (shape.endsWith(QLatin1StringView("zmiana"))) {
            // Longer names: the leaves split, and part of the renamed rows
            // move to new pages that the older tree does not reach.
            Database db;
            db.open(path, withPassword(password));
            db.execute(QStringLiteral("UPDATE a SET Nazwa = Nazwa || ? WHERE Id BETWEEN 1001 AND 1400"),
                       {QString(60, QChar(u'z'))});
        }
        // The sound file's rows: what the repair is to give back.
        auto rowsOf = [&](const QString &file, const QString &table) {
            Database db;
            db.open(file, withPassword(password));
            QStringList out;
            Statement all = db.prepare(QStringLiteral("SELECT Id, Nazwa, Kwota FROM %1").arg(table));
            while (all.step())
                out << QStringLiteral("%1|%2|%3").arg(all.integer(0)).arg(all.value(1).toString()).arg(all.integer(2));
            out.sort();
            return out;
        };
        const QStringList soundA = rowsOf(path, QStringLiteral("a"));
        const QStringList soundB = rowsOf(path, QStringLiteral("b"));
        const QStringList soundC = rowsOf(path, QStringLiteral("c"));

        QByteArray bytes = fileBytes(path);
        QList<qint64> shown;   // deleted rows the damaged file shows
        if (shape != QLatin1StringView("korzen") && !big)
            shown = deleted;
        if (shape == QLatin1StringView("indeks")) {
            // The write of a_nazwa's leaves that the renames changed never
            // reached the disk.
            int lost = 0;
            for (const qint64 leaf : indexLeavesBefore)
                if (page(bytes, leaf) != page(before, leaf)) {
                    setPage(bytes, leaf, page(before, leaf));
                    ++lost;
                }
            QVERIFY(lost >= 1 && lost <= 2);
        } else if (shape == QLatin1StringView("lisc+nadmiar")) {
            // The writes of a's leaves that the deletes changed never
            // reached the disk; the long rows' overflow pages are free and
            // zeroed.
            for (const qint64 leaf : leavesBefore)
                if (page(bytes, leaf) != page(before, leaf))
                    setPage(bytes, leaf, page(before, leaf));
            if (password.isEmpty())
                for (const qint64 leaf : fixture::stronyTabeli(bytes, rootA, pageSize).liscie)
                    for (const qint64 rowid : fixture::rowidyLiscia(bytes, leaf, pageSize))
                        shown << rowid;
            else
                shown = deleted;
            shown.erase(std::remove_if(shown.begin(), shown.end(), [&](qint64 r) { return !deleted.contains(r); }),
                        shown.end());
            QVERIFY(!shown.isEmpty());
        } else if (shape == QLatin1StringView("lisc")) {
            // The write of a's leaves that the deletes changed never reached the disk.
            int lost = 0;
            for (const qint64 leaf : leavesBefore)
                if (page(bytes, leaf) != page(before, leaf)) {
                    setPage(bytes, leaf, page(before, leaf));
                    ++lost;
                }
            QVERIFY(lost >= 1 && lost <= 2);
        } else if (shape == QLatin1StringView("korzen")) {
            QVERIFY(page(bytes, rootA) != page(before, rootA));
            setPage(bytes, rootA, page(before, rootA));
        } else if (shape.startsWith(QLatin1StringView("korzen+liscie"))) {
            setPage(bytes, rootA, page(before, rootA));
            for (const qint64 leaf : leavesBefore)
                setPage(bytes, leaf, page(before, leaf));
        } else if (shape == QLatin1StringView("obcy")) {
            const std::vector<qint64> leavesB = pagesOf("b", "leaf");
            setPage(bytes, rootA, page(bytes, leavesB[leavesB.size() / 2]));
        } else if (shape == QLatin1StringView("zamiana")) {
            const QByteArray a = page(bytes, rootA);
            setPage(bytes, rootA, page(bytes, rootB));
            setPage(bytes, rootB, a);
        } else if (big) {
            // The leaf that held the long rows, as it was, on a page past
            // the last that nothing uses: its overflow pages are free now.
            qint64 held = 0;
            for (const qint64 leaf : leavesBefore)
                if (page(before, leaf).contains(QByteArrayLiteral("a 1001 DDD")))
                    held = leaf;
            QVERIFY(held > 0);
            if (password.isEmpty())
                for (const qint64 rowid : fixture::rowidyLiscia(before, held, pageSize))
                    if (deleted.contains(rowid))
                        shown << rowid;
            const quint32 pages = fixture::detail::be(bytes, 28, 4) + 1;
            bytes.append(page(before, held));
            for (int i = 0; i < 4; ++i)
                bytes[28 + i] = char(pages >> (24 - 8 * i));
            // The first page's write that listed the freed pages was lost.
            if (shape.endsWith(QLatin1StringView("wolne")))
                bytes.replace(32, 8, QByteArray(8, '\0'));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        bool asked = false;
        QElapsedTimer clock;
        clock.start();
        RepairReport report;
        try {
            report = repairDatabase(path, password, target, [&](const RepairReport &) {
                asked = true;
                return true;
            });
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const qint64 ms = clock.elapsed();
        const QString notes = report.notes.join(u'\n');
        QVERIFY2(integrityCheck(target, password).isEmpty(), qPrintable(notes));
        const QStringList keptA = rowsOf(target, QStringLiteral("a"));
        const QStringList keptB = rowsOf(target, QStringLiteral("b"));
        const QStringList keptC = rowsOf(target, QStringLiteral("c"));
        // Rows of one table in another, and deleted rows that came back.
        auto idOf = [](const QString &row) { return row.section(u'|', 0, 0).toLongLong(); };
        qint64 foreign = 0;
        for (const QString &row : keptA)
            foreign += idOf(row) >= 100001;
        for (const QString &row : keptB + keptC)
            foreign += idOf(row) < 100001;
        for (const QString &row : keptB)
            foreign += idOf(row) >= 200001;
        qint64 resurrected = 0;
        for (const QString &row : keptA)
            resurrected += deleted.contains(idOf(row));
        qint64 presentInA = 0;
        for (const QString &row : keptA)
            presentInA += soundA.contains(row);
        qInfo().noquote() << QStringLiteral("TABELA|%1|%2|%3/%4|%5|%6|%7|%8%9|%10|%11")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()), password.isEmpty() ? "plain" : "enc")
                                 .arg(presentInA)
                                 .arg(soundA.size())
                                 .arg(report.rowsInDoubt)
                                 .arg(foreign)
                                 .arg(resurrected)
                                 .arg(report.lostAtLeast ? "≥" : "")
                                 .arg(report.rowsLost)
                                 .arg(report.complete() ? "yes" : "no")
                                 .arg(double(ms) / 1000.0, 0, 'f', 2);
        QCOMPARE(foreign, 0);
        QVERIFY2(std::none_of(keptA.begin(), keptA.end(), [](const QString &row) { return row.contains(QChar(0)); }),
                 qPrintable(notes));
        if (outcome == QLatin1StringView("limit")) {
            // Nothing in the file tells the old leaf from a live one.
            QCOMPARE(resurrected, qint64(deleted.size()));
            QCOMPARE(report.rowsInDoubt, 0);
        } else if (outcome == QLatin1StringView("newer")) {
            // The older tree's version of a renamed row is one the indexes
            // contradict; the renamed rows on the pages it does not reach
            // come back as they are now, the others are in doubt.
            QCOMPARE(presentInA, qint64(keptA.size()));
            QCOMPARE(qint64(keptA.size()) + report.rowsInDoubt, qint64(soundA.size()));
            QVERIFY(report.rowsPutBack > 0);
            QCOMPARE(keptB, soundB);
            QCOMPARE(keptC, soundC);
        } else if (outcome == QLatin1StringView("doubt")) {
            QCOMPARE(presentInA, qint64(keptA.size()));
            QCOMPARE(qint64(keptA.size()) + report.rowsInDoubt, qint64(soundA.size()));
            QVERIFY(report.rowsInDoubt > 0);
            QCOMPARE(keptB, soundB);
            QCOMPARE(keptC, soundC);
            // Which index disagrees with which rows, and where their values are.
            QVERIFY2(notes.contains(QStringLiteral("indeks a_nazwa nie zgadza się z wierszami tabeli o numerach "
                                                   "500, 501, 502, 503, 504, 505")),
                     qPrintable(notes));
            QVERIFY2(notes.contains(QStringLiteral("zawiera je kopia bazy sprzed naprawy")), qPrintable(notes));
        } else if (outcome == QLatin1StringView("keys")) {
            // The root's keys exclude rows of the leaves it leads to (or of
            // the leaves a rebalance rewrote with them): which of the two
            // is older, the file does not tell. Those rows are in doubt,
            // none is lost, none taken from elsewhere.
            QCOMPARE(presentInA, qint64(keptA.size()));
            QCOMPARE(qint64(keptA.size()) + report.rowsInDoubt, qint64(soundA.size()));
            QVERIFY(report.rowsInDoubt > 0);
            QCOMPARE(report.rowsLost, 0);
            QVERIFY2(notes.contains(QStringLiteral("których wierszy nie obejmują klucze strony nadrzędnej")),
                     qPrintable(notes));
            QCOMPARE(keptB, soundB);
            QCOMPARE(keptC, soundC);
        } else if (outcome == QLatin1StringView("exact")) {
            QCOMPARE(keptA, soundA);
            QCOMPARE(keptB, soundB);
            QCOMPARE(keptC, soundC);
        } else {
            QVERIFY2(notes.contains(QStringLiteral("Tabela a:")) || notes.contains(QStringLiteral("W tabeli a ")),
                     qPrintable(notes));
            QCOMPARE(keptC, soundC);
            // Complete only with every row back in its own table.
            if (report.complete()) {
                QCOMPARE(keptA, soundA);
                QCOMPARE(keptB, soundB);
            }
        }
        // The rows the file showed and does not vouch for: counted, named,
        // not complete, asked about.
        if (resurrected == 0 && !shown.isEmpty()) {
            // Rows of a page that fits several tables and that none can
            // claim are left on it, counted.
            QCOMPARE(report.rowsInDoubt + report.rowsLeft, qint64(shown.size()));
            if (report.rowsLeft == 0)
                QVERIFY2(notes.contains(QStringLiteral("W tabeli a wierszy niepewnych: %1: plik pokazuje je")
                                            .arg(shown.size())),
                         qPrintable(notes));
            QVERIFY2(notes.contains(QStringLiteral("zawiera je kopia bazy sprzed naprawy")), qPrintable(notes));
        }
        if (report.rowsInDoubt > 0) {
            QVERIFY(!report.complete());
            QVERIFY(asked);
        }
        QVERIFY2(!notes.contains(QStringLiteral("odczytano w całości")), qPrintable(notes));
    }

    // A plain file whose header lies about its page size or its page count:
    // the repair reads the pages as they are (every row), or refuses without
    // replacing anything and without sending the user back to the repair.
    void repairReadsPastHeaderLies_data()
    {
        QTest::addColumn<int>("at");          // the header field's offset
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("page size 1 (65,536) on 4 KB pages") << 16 << QByteArray::fromHex("0001");
        QTest::newRow("page size 1,024 on 4 KB pages") << 16 << QByteArray::fromHex("0400");
        QTest::newRow("page count 2^32-1") << 28 << QByteArray::fromHex("ffffffff");
        QTest::newRow("page count 2^30-1") << 28 << QByteArray::fromHex("3fffffff");
    }

    void repairReadsPastHeaderLies()
    {
        QFETCH(int, at);
        QFETCH(QByteArray, value);
        const QString path = m_dir.filePath(QStringLiteral("naglowek%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.executeScript(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, Opis TEXT, Kwota INTEGER);"
                                            "CREATE INDEX t_opis ON t (Opis);"));
            Transaction tx(db);
            for (int i = 1; i <= 4343; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                           {i, QStringLiteral("opis %1 ").arg(i) + QString(40, QChar(u'o')), i * 7});
            tx.commit();
        }
        const QString sound = content4343(path);
        QByteArray bytes = fileBytes(path);
        bytes.replace(at, value.size(), value);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        RepairReport report;
        QElapsedTimer clock;
        clock.start();
        try {
            report = repairDatabase(path, {}, path);
            qInfo().noquote() << QStringLiteral("TABELA|%1|plain|%2/4343|%3|0|0|%4%5|%6|%7")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()))
                                     .arg(report.rowsCopied)
                                     .arg(report.rowsInDoubt)
                                     .arg(report.lostAtLeast ? "≥" : "")
                                     .arg(report.rowsLost)
                                     .arg(report.complete() ? "yes" : "no")
                                     .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 2);
        } catch (const DbError &e) {
            // A refusal leaves the file and does not send the user back here.
            QCOMPARE(fileBytes(path), bytes);
            QVERIFY2(!e.message().contains(QStringLiteral("Napraw")), qPrintable(e.message()));
            QFAIL(qPrintable(QStringLiteral("refused: ") + e.message()));
        }
        const QString notes = report.notes.join(u'\n');
        QVERIFY2(report.committed, qPrintable(notes));
        QCOMPARE(content4343(path), sound);
        QVERIFY2(notes.contains(QStringLiteral("Nagłówek pliku bazy danych podaje")), qPrintable(notes));
        QVERIFY(integrityCheck(path, {}).isEmpty());
    }

    // A file cut by the pages that held the end of a row's overflow chain:
    // the row is lost and counted, and no byte of a page the file lacks
    // reaches any row (the engine read them as zeros from the padded copy).
    void repairLosesTheRowOfAMissingOverflowPage_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("indexed");
        QTest::newRow("plain, indexed") << QString() << true;
        QTest::newRow("encrypted, indexed") << QStringLiteral("hasło") << true;
        QTest::newRow("plain, no index") << QString() << false;
        QTest::newRow("encrypted, no index") << QStringLiteral("hasło") << false;
    }

    void repairLosesTheRowOfAMissingOverflowPage()
    {
        QFETCH(QString, password);
        QFETCH(bool, indexed);
        constexpr int pageSize = 4096;
        const QString path = m_dir.filePath(QStringLiteral("ucieta%1.mdb").arg(++m_counter));
        OpenOptions o = withPassword(password);
        o.create = true;
        o.cipherPageSize = password.isEmpty() ? 0 : pageSize;
        constexpr qint64 longRow = 6;
        const QString shortText(40, QChar(u'o'));
        {
            Database db;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.execute(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, Nazwa TEXT, Opis TEXT)"));
            db.execute(QStringLiteral("CREATE TABLE u (Id INTEGER PRIMARY KEY, Nazwa TEXT, Opis TEXT)"));
            if (indexed)
                db.execute(QStringLiteral("CREATE INDEX u_nazwa ON u (Nazwa)"));
            Transaction tx(db);
            for (qint64 i = 1; i <= 300; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {i, QStringLiteral("t %1").arg(i), shortText});
            for (qint64 i = 1; i < longRow; ++i)
                db.execute(QStringLiteral("INSERT INTO u VALUES (?, ?, ?)"), {i, QStringLiteral("u %1").arg(i), shortText});
            tx.commit();
            // Its text takes two overflow pages, the last ones of the file.
            db.execute(QStringLiteral("INSERT INTO u VALUES (?, ?, ?)"),
                       {longRow, QStringLiteral("u %1").arg(longRow), QString(9000, QChar(u'D'))});
        }
        qint64 lastOverflow = 0, pages = 0;
        {
            Database db;
            db.open(path, withPassword(password));
            lastOverflow = db.scalar(QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = 'u' AND "
                                                    "pagetype = 'overflow'"))
                               .toLongLong();
            pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        }
        QCOMPARE(lastOverflow, pages);
        QByteArray bytes = fileBytes(path);
        bytes.truncate((pages - 1) * pageSize);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        const QString target = m_dir.filePath(QStringLiteral("ucieta-naprawiona%1.mdb").arg(m_counter));
        bool asked = false;
        QElapsedTimer clock;
        clock.start();
        const RepairReport report = repairDatabase(path, password, target, [&](const RepairReport &) {
            asked = true;
            return true;
        });
        const QString notes = report.notes.join(u'\n');
        Database db;
        db.open(target, withPassword(password));
        const qint64 kept = db.scalar(QStringLiteral("SELECT count(*) FROM u")).toLongLong();
        qInfo().noquote() << QStringLiteral("TABELA|cut within a row's overflow chain%1|%2|%3/%4|%5|0|0|%6%7|%8|%9")
                                 .arg(indexed ? ", indexed" : ", no index", password.isEmpty() ? "plain" : "enc")
                                 .arg(kept)
                                 .arg(longRow)
                                 .arg(report.rowsInDoubt)
                                 .arg(report.lostAtLeast ? "≥" : "")
                                 .arg(report.rowsLost)
                                 .arg(report.complete() ? "yes" : "no")
                                 .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 2);
        // No row holds a byte of the missing page; every other row is whole.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM u WHERE instr(Opis, char(0)) > 0 OR Id = ?"), {longRow})
                     .toLongLong(),
                 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM u WHERE Opis = ?"), {shortText}).toLongLong(),
                 longRow - 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE Opis = ?"), {shortText}).toLongLong(), 300);
        QVERIFY(!report.complete());
        QVERIFY(asked);
        QCOMPARE(report.rowsLost, 1);
        // Exactly where an index lists the rows; at least one without.
        QCOMPARE(report.lostAtLeast, !indexed);
        QVERIFY2(notes.contains(QStringLiteral("Tabela u: przepisano wierszy: 5; nie udało się odczytać wierszy: %1")
                                    .arg(indexed ? QStringLiteral("1 ") : QStringLiteral("co najmniej 1"))),
                 qPrintable(notes));
    }

    // An encrypted file whose first page, sealed with a valid check, states
    // a page size or a page count its pages belie: the repair says it
    // cannot read the file and points to the backup copy, leaving the file
    // as it is (never sending the user back to the repair).
    void repairOfAnEncryptedFileWhoseHeaderLies_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("page size 1,024 on 4 KB pages") << 16 << QByteArray::fromHex("0400");
        QTest::newRow("page size 1 (65,536) on 4 KB pages") << 16 << QByteArray::fromHex("0001");
        QTest::newRow("page count 2^32-1") << 28 << QByteArray::fromHex("ffffffff");
        QTest::newRow("page count 2^30-1") << 28 << QByteArray::fromHex("3fffffff");
    }

    void repairOfAnEncryptedFileWhoseHeaderLies()
    {
        QFETCH(int, at);
        QFETCH(QByteArray, value);
        constexpr int pageSize = 4096;
        const QString password = QStringLiteral("hasło");
        const QString path = makeDatabase(password, 400, pageSize);
        const fixture::SzyfrStron cipher(password.toUtf8(), fileBytes(path).left(16), pageSize);
        std::optional<QByteArray> image = cipher.odszyfruj(fileBytes(path));
        QVERIFY(image);
        image->replace(at, value.size(), value);
        const QByteArray bytes = cipher.zaszyfruj(*image);
        const Refusal refusal = refusedRepair(path, password, bytes);
        QVERIFY(refusal.untouched);
        const QString &message = refusal.message;
        QVERIFY2(message.contains(QStringLiteral("Ta naprawa nie może odczytać pliku bazy danych")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("z kopii zapasowej")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Napraw")) && !message.contains(QStringLiteral("naprawa odczyta")),
                 qPrintable(message));
    }

    // Random bytes over a page of the list of tables and indexes past
    // page 1, the header and page 1 sound: the repair says which part it
    // cannot read, not the header, and leaves the file as it is.
    void repairOfAFileWhoseListOfTablesIsDamaged_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("hasło");
    }

    void repairOfAFileWhoseListOfTablesIsDamaged()
    {
        QFETCH(QString, password);
        constexpr int pageSize = 4096;
        const QString path = makeDatabase(password, 50, password.isEmpty() ? 0 : pageSize);
        qint64 listPage = 0;
        {
            Database db;
            db.open(path, withPassword(password));
            for (int i = 1; i <= 60; ++i)
                db.execute(QStringLiteral("CREATE TABLE tabela_%1 (Id INTEGER PRIMARY KEY, %2 TEXT)")
                               .arg(i)
                               .arg(QStringLiteral("opis_o_dlugiej_nazwie_kolumny_%1").arg(i)));
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong(), pageSize);
            listPage = db.scalar(QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name IN ('sqlite_master', "
                                                "'sqlite_schema') AND pagetype = 'leaf'"))
                           .toLongLong();
        }
        QVERIFY(listPage > 1);
        std::optional<fixture::SzyfrStron> cipher;
        QByteArray image = fileBytes(path);
        if (!password.isEmpty()) {
            cipher.emplace(password.toUtf8(), image.left(16), pageSize);
            image = cipher->odszyfruj(image).value_or(QByteArray());
            QVERIFY(!image.isEmpty());
        }
        QRandomGenerator random(116);
        for (qsizetype i = 0; i < pageSize; ++i)
            image[(listPage - 1) * pageSize + i] = char(random.bounded(256));
        const Refusal refusal = refusedRepair(path, password, cipher ? cipher->zaszyfruj(image) : image);
        QVERIFY(refusal.untouched);
        const QString &message = refusal.message;
        QVERIFY2(message.contains(QStringLiteral("uszkodzony jest spis jego tabel i indeksów")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("nagłówek albo pierwsza strona")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("z kopii zapasowej")), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(Tstmaintenance)
#include "tst_maintenance.moc"
