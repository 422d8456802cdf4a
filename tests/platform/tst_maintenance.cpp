// Compaction, a new password, a new page size and every writer of a database
// file under a name a user gave: what each leaves behind whatever way it
// ends, and a file a crash left unfinished or another program holds.

#include "maintenancefixture.h"

using namespace platform::db;
using namespace maintenance_fixture;

namespace {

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

class Tstmaintenance : public MaintenanceTest {
    Q_OBJECT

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
};

QTEST_GUILESS_MAIN(Tstmaintenance)
#include "tst_maintenance.moc"
