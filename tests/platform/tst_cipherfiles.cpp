#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "fixtures/przerwany.h"
#include "fixtures/plikbazy.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::db;

// The encrypted file format is the one the program has always written:
// files the program wrote earlier open and are written in place, and the
// encryption library's own command-line tool (sqlcipher) reads and changes
// what the program writes, and the other way round. No page of an encrypted
// file is written anywhere in the clear.

namespace {

using fixture::fileBytes;

// The rows of the files both sides write: texts with Polish letters, blobs
// of every size up to several pages (overflow pages on both page sizes).
const QString kFill = QStringLiteral(
    "CREATE TABLE t (id INTEGER PRIMARY KEY, tekst TEXT, dane BLOB);"
    "CREATE INDEX t_tekst ON t (tekst);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
    "INSERT INTO t SELECT i, printf('Żółw %03d ąęś', i), "
    "CAST(printf('%.*c', (i * 97) % 9000, char(65 + i % 26)) AS BLOB) FROM n;"
    "PRAGMA user_version = 227;"
    "PRAGMA application_id = 1346850642;");
// What the other side then changes.
const QString kChange = QStringLiteral(
    "DELETE FROM t WHERE id % 7 = 0;"
    "UPDATE t SET tekst = tekst || ' zmieniony', dane = dane || x'00ff' WHERE id % 5 = 0;"
    "INSERT INTO t (tekst, dane) VALUES ('nowy ''wiersz'' łąka', x'000102fffe');");
// Every row byte for byte, and the header fields the program sets.
const QString kDump = QStringLiteral("SELECT id, hex(tekst), hex(dane) FROM t ORDER BY id");

struct Run {
    int code = -1;
    QString out;
    QString err;
};

QString toolPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
}

// The sqlcipher tool on the file with this key and page size.
Run tool(const QString &path, const QString &password, int pageSize, const QString &sql)
{
    QProcess p;
    p.start(toolPath(), {QStringLiteral("-batch"), QStringLiteral("-bail"), path});
    p.write(QStringLiteral("PRAGMA key = %1;\nPRAGMA cipher_page_size = %2;\n%3\n")
                .arg(sqlQuote(password))
                .arg(pageSize)
                .arg(sql)
                .toUtf8());
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

QString toolDump(const QString &path, const QString &password, int pageSize)
{
    const Run r = tool(path, password, pageSize,
                       kDump + QStringLiteral(";\nPRAGMA user_version;\nPRAGMA application_id;\nPRAGMA integrity_check;"));
    return r.code == 0 ? r.out : QStringLiteral("error: ") + r.err;
}

OpenOptions opening(const QString &password)
{
    OpenOptions o;
    o.password = password;
    return o;
}

// The same dump as the tool prints, read by the program, with its check.
QString programDump(const QString &path, const QString &password)
{
    QStringList lines;
    {
        Database db;
        db.open(path, opening(password));
        Statement all = db.prepare(kDump);
        while (all.step())
            lines << QStringLiteral("%1|%2|%3")
                         .arg(all.integer(0))
                         .arg(all.value(1).toString(), all.value(2).toString());
        lines << db.scalar(QStringLiteral("PRAGMA user_version")).toString()
              << db.scalar(QStringLiteral("PRAGMA application_id")).toString();
    }
    const QStringList problems = integrityCheck(path, password);
    lines << (problems.isEmpty() ? QStringLiteral("ok") : problems.join(u'\n'));
    return lines.join(u'\n');
}

} // namespace

class TstCipherFiles : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;
    const QString m_password = QStringLiteral("Zażółć gęślą jaźń 'x' 7");

    QString newPath() { return m_dir.filePath(QStringLiteral("plik%1.mdb").arg(++m_counter)); }
    QString temporaryFolder() const { return m_dir.filePath(QStringLiteral("tmp")); }

    void makeOurs(const QString &path, const QString &password, int pageSize)
    {
        Database db;
        OpenOptions o = opening(password);
        o.create = true;
        o.cipherPageSize = pageSize;
        db.open(path, o);
        db.executeScript(kFill);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The engine's temporary files go to a folder of the test: the
        // engine reads where once, when it starts.
        QVERIFY(QDir().mkpath(temporaryFolder()));
        qputenv("SQLITE_TMPDIR", QFile::encodeName(temporaryFolder()));
        qputenv("TMPDIR", QFile::encodeName(temporaryFolder()));
    }

    // Files the program wrote with the engine it used before (the database
    // layer of December 2026 on SQLCipher 3.4.1: a few tables of the
    // program's own structure, 60 cash documents, the password below) open
    // without their page size being known, read as written, take a new
    // document in place and stay sound, on the same page size, in the
    // format the tool reads.
    void earlierFilesOpenAndChange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("1 KB pages") << "kasa_1k.mdb" << 1024;
        QTest::newRow("4 KB pages") << "kasa_4k.mdb" << 4096;
    }
    void earlierFilesOpenAndChange()
    {
        QFETCH(QString, name);
        QFETCH(int, pageSize);
        const QString password = QStringLiteral("Stare hasło 2026");
        const QString path = newPath();
        QVERIFY(QFile::copy(QStringLiteral(PELIKOR_FIXTURES_DIR "/bazy/") + name, path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        const QString digest = QStringLiteral(
            "SELECT count(*) || '|' || sum(Wn) || '|' || sum(Ma) || '|' || max(SaldoKonc) FROM kadok");
        {
            Database db;
            db.open(path, opening(password));
            QCOMPARE(db.cipherPageSize(), pageSize);
            QCOMPARE(db.scalar(digest).toString(), QStringLiteral("60|120287500|63157500|63140000"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT Dotyczy || '/' || Nazkon || '/' || Uwagi FROM kadok "
                                              "WHERE Numer = 'KW 12/2026'"))
                         .toString(),
                     QStringLiteral("Zapłata za fakturę FV 12/2026 — Łódź, ul. Źródlana 12/"
                                    "Przedsiębiorstwo Handlowe „Żuraw” nr 12/ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(nazwa, ',') FROM swgko")).toString(),
                     QStringLiteral("Odbiorcy,Dostawcy,Urzędy,Pracownicy,Zażółć gęślą"));
            QCOMPARE(db.tableInfo(QStringLiteral("kadok")).field(QStringLiteral("Dotyczy"))->size, 255);
            Transaction tx(db);
            db.execute(QStringLiteral(
                           "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, "
                           "SaldoPocz, Wn, SaldoKonc, Indoso, Datazap) VALUES (1, 'KP 61/2026', '2026-03-21', 3, "
                           "2026, 'KP', 1, ?, 63140000, 10000, 63150000, 'AD', '2026-03-21 12:00:00')"),
                       {QStringLiteral("Wpłata ćwiczebna")});
            db.execute(QStringLiteral("UPDATE swgko SET nazwa = 'Odbiorcy krajowi' WHERE nazwa = 'Odbiorcy'"));
            tx.commit();
        }
        QCOMPARE(integrityCheck(path, password), QStringList());
        Database db;
        db.open(path, opening(password));
        QCOMPARE(db.cipherPageSize(), pageSize);
        QCOMPARE(db.scalar(digest).toString(), QStringLiteral("61|120297500|63157500|63150000"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Dotyczy FROM kadok WHERE Numer = 'KP 61/2026'")).toString(),
                 QStringLiteral("Wpłata ćwiczebna"));
        QCOMPARE(QFileInfo(path).size() % pageSize, 0);
        if (!toolPath().isEmpty()) {
            // (The tool has not the program's collation, which its check
            // of the indexes needs.)
            const Run r = tool(path, password, pageSize, QStringLiteral("SELECT count(*), sum(Wn) FROM kadok;"));
            QCOMPARE(r.out, QStringLiteral("61|120297500"));
        }
    }

    // Both ways with the tool, integrity checked on both sides and every
    // row byte for byte: a file made by the program (on each page size,
    // after each maintenance that writes a new file) is read and changed by
    // the tool and read again by the program; a file made by the tool is
    // read and changed by the program and read again by the tool.
    void toolAndProgramReadEachOthersFiles_data()
    {
        QTest::addColumn<bool>("byProgram");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("maintenance");
        QTest::newRow("program, 4 KB") << true << 4096 << "";
        QTest::newRow("program, 1 KB") << true << 1024 << "";
        QTest::newRow("program, 4 KB, password changed") << true << 4096 << "password";
        QTest::newRow("program, 1 KB, password changed") << true << 1024 << "password";
        QTest::newRow("program, password set on a plain file") << true << 4096 << "set password";
        QTest::newRow("program, 4 KB, compacted") << true << 4096 << "compaction";
        QTest::newRow("program, 1 KB, compacted") << true << 1024 << "compaction";
        QTest::newRow("program, 1 KB rewritten on 4 KB pages") << true << 1024 << "4 KB pages";
        QTest::newRow("program, 4 KB, backup copy") << true << 4096 << "backup";
        QTest::newRow("program, 4 KB, repaired") << true << 4096 << "repair";
        QTest::newRow("tool, 4 KB") << false << 4096 << "";
        QTest::newRow("tool, 1 KB") << false << 1024 << "";
    }
    void toolAndProgramReadEachOthersFiles()
    {
        if (toolPath().isEmpty())
            QSKIP("the sqlcipher command-line tool (Debian package sqlcipher) is not installed");
        QFETCH(bool, byProgram);
        QFETCH(int, pageSize);
        QFETCH(QString, maintenance);
        QString path = newPath();
        QString password = m_password;
        if (!byProgram) {
            const Run r = tool(path, password, pageSize, kFill);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            const QString made = toolDump(path, password, pageSize);
            QVERIFY(made.endsWith(QLatin1String("\n227\n1346850642\nok")));
            QCOMPARE(programDump(path, password), made);
            {
                Database db;
                db.open(path, opening(password));
                QCOMPARE(db.cipherPageSize(), pageSize);
                Transaction tx(db);
                db.executeScript(kChange);
                tx.commit();
            }
            const QString changed = programDump(path, password);
            QVERIFY(changed != made);
            QCOMPARE(toolDump(path, password, pageSize), changed);
            return;
        }

        if (maintenance == QLatin1String("set password")) {
            makeOurs(path, {}, 0);
            changePassword(path, {}, password);
        } else {
            makeOurs(path, password, pageSize);
        }
        if (maintenance == QLatin1String("password")) {
            const QString other = QStringLiteral("nowe hasło");
            changePassword(path, password, other);
            QVERIFY(toolDump(path, password, pageSize).startsWith(QLatin1String("error: ")));
            password = other;
        } else if (maintenance == QLatin1String("compaction")) {
            {
                Database db;
                db.open(path, opening(password));
                db.execute(QStringLiteral("DELETE FROM t WHERE id % 3 = 0"));
            }
            compactDatabase(path, password);
        } else if (maintenance == QLatin1String("4 KB pages")) {
            QCOMPARE(convertPageSize(path, password, 4096), 4096);
            pageSize = 4096;
        } else if (maintenance == QLatin1String("backup")) {
            const QString copy = newPath();
            copyDatabase(path, password, copy);
            path = copy;
        } else if (maintenance == QLatin1String("repair")) {
            const RepairReport report = repairDatabase(path, password, path);
            QVERIFY(report.complete() && report.committed);
        }
        const QString made = programDump(path, password);
        QVERIFY2(made.endsWith(QLatin1String("\nok")), qPrintable(made.right(200)));
        QCOMPARE(made.section(u'\n', -3, -3), QStringLiteral("227"));
        // The repair builds a new file and carries the structure version
        // over, not the application id (which the program does not set).
        if (maintenance != QLatin1String("repair"))
            QCOMPARE(made.section(u'\n', -2, -2), QStringLiteral("1346850642"));
        QCOMPARE(toolDump(path, password, pageSize), made);
        const Run r = tool(path, password, pageSize, kChange);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString changed = toolDump(path, password, pageSize);
        QVERIFY(changed != made);
        QCOMPARE(programDump(path, password), changed);
        Database db;
        db.open(path, opening(password));
        QCOMPARE(db.cipherPageSize(), pageSize);
    }

    // A transaction killed midway (SIGKILL while it is open: its rows
    // written and changed, committed rows changed too, copied into a
    // temporary table, a sort of them under way; the page cache spilling or
    // not): neither the marker text it wrote nor the one of the committed
    // rows it changed (whose pages the journal keeps) is found in any file
    // beside the database, in the temporary folder, or in any file the
    // process holds open, deleted or not, while it runs or after; the
    // database then opens without the transaction.
    void killedTransactionLeavesNoPlainText_data()
    {
        QTest::addColumn<int>("cacheKiB");
        QTest::newRow("the program's page cache") << 0;
        QTest::newRow("a page cache of 40 KB: pages spill, sorts use files") << 40;
    }
    void killedTransactionLeavesNoPlainText()
    {
        QFETCH(int, cacheKiB);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("firma"));
        const QString temporary = temporaryFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Firma.mdb");
        makeOurs(path, m_password, 4096);
        const QByteArray marker = "ZNACZNIK-JAWNY-5f1e";
        const QByteArray committed = "ZAPISANY-JAWNY-83c0";
        {
            Database db;
            db.open(path, opening(m_password));
            db.execute(QStringLiteral("CREATE TABLE y (a TEXT)"));
            Transaction tx(db);
            for (int i = 0; i < 500; ++i)
                db.execute(QStringLiteral("INSERT INTO y VALUES (?)"), {QString::fromLatin1(committed.repeated(10))});
            tx.commit();
        }
        const QByteArray before = fileBytes(path);
        QVERIFY(!before.contains(committed));
        const QString rows = programDump(path, m_password);

        int ready[2], hold[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(hold), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            try {
                Database db;
                db.open(path, opening(m_password));
                if (cacheKiB)
                    db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
                Transaction tx(db);
                db.execute(QStringLiteral("CREATE TABLE z (a TEXT NOT NULL CHECK (length(a) < 100000), b BLOB)"));
                Statement insert = db.prepare(QStringLiteral("INSERT INTO z VALUES (?, ?)"));
                for (int i = 0; i < 3000; ++i) {
                    insert.bindText(1, QString::fromLatin1(marker) + QStringLiteral(" %1").arg(i));
                    insert.bind(2, QByteArray(marker).repeated(64));
                    insert.exec();
                    insert.reset();
                }
                // A statement that may fail midway keeps the pages it
                // changes in a statement journal until the transaction ends.
                db.execute(QStringLiteral("UPDATE z SET a = a || ' ' || rowid"));
                db.execute(QStringLiteral("UPDATE y SET a = ? || a"), {QString::fromLatin1(marker)});
                db.execute(QStringLiteral("CREATE TEMP TABLE lista AS SELECT a, b FROM z ORDER BY b, a DESC"));
                // A sort under way: what it sorts lies in its runs.
                Cursor sorted = db.cursor(QStringLiteral("SELECT a, b FROM z ORDER BY substr(a, 3), b DESC"));
                sorted.next();
                [[maybe_unused]] auto w = ::write(ready[1], "1", 1);
                char c;
                [[maybe_unused]] auto r = ::read(hold[0], &c, 1);   // until killed
            } catch (const DbError &e) {
                QTextStream(stderr) << e.message() << '\n';
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        char c = 0;
        const bool midway = ::read(ready[0], &c, 1) == 1;
        // Every file the child holds open (its descriptors lead to deleted
        // temporary files too), then every file of both folders.
        QStringList holding;
        QStringList seen;
        const auto look = [&](const QString &file, const QString &shown) {
            const QByteArray bytes = QFileInfo(file).isFile() ? fileBytes(file) : QByteArray();
            if (bytes.contains(marker) || bytes.contains(committed))
                holding << shown;
        };
        const QString fds = QStringLiteral("/proc/%1/fd").arg(child);
        for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = fd.symLinkTarget();
            if (target.startsWith(QLatin1Char('/')) && !target.startsWith(QLatin1String("/dev/"))) {
                seen << target;
                look(fd.filePath(), target + QStringLiteral(" (held open)"));
            }
        }
        const auto lookFolders = [&] {
            for (const QString &f : {folder, temporary})
                for (const QFileInfo &file : QDir(f).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                    look(file.filePath(), file.filePath());
        };
        lookFolders();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ::close(hold[1]);
        QVERIFY2(midway, "the child did not get midway");
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // The transaction wrote: the journal beside the database.
        QVERIFY2(QFileInfo::exists(path + QStringLiteral("-journal")) || fileBytes(path) != before,
                 qPrintable(seen.join(u'\n')));
        lookFolders();
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(u'\n')));

        QCOMPARE(programDump(path, m_password), rows);
        QVERIFY(!fileBytes(path).contains(marker) && !fileBytes(path).contains(committed));
        Database db;
        db.open(path, opening(m_password));
        QVERIFY(!db.tableExists(QStringLiteral("z")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM y WHERE a = ?"), {QString::fromLatin1(committed.repeated(10))})
                     .toInt(),
                 500);
    }

    // Maintenance of an encrypted file killed part way (the process ends at
    // the write past its file size limit) and then run whole: no file in
    // the database's folder or the temporary folder, its hidden working
    // copies and their journals included, holds a row's text in the clear.
    void killedMaintenanceLeavesNoPlainText_data()
    {
        QTest::addColumn<QString>("maintenance");
        QTest::addColumn<int>("limit");
        // Past the copy's first pages, before its end.
        const int limit = 64 * 1024;
        QTest::newRow("compaction") << "compaction" << limit;
        QTest::newRow("password change") << "password" << limit;
        QTest::newRow("1 KB pages rewritten on 4 KB") << "4 KB pages" << limit;
        QTest::newRow("backup copy") << "backup" << limit;
        QTest::newRow("repair") << "repair" << limit;
    }
    void killedMaintenanceLeavesNoPlainText()
    {
        QFETCH(QString, maintenance);
        QFETCH(int, limit);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
        const QByteArray marker = "ZNACZNIK-KOPII-a41d";
        {
            Database db;
            OpenOptions o = opening(m_password);
            o.create = true;
            o.cipherPageSize = maintenance == QLatin1String("4 KB pages") ? 1024 : 4096;
            db.open(path, o);
            db.executeScript(kFill);
            Transaction tx(db);
            for (int i = 0; i < 400; ++i)
                db.execute(QStringLiteral("INSERT INTO t (tekst, dane) VALUES (?, ?)"),
                           {QString::fromLatin1(marker) + QString::number(i), QByteArray(marker).repeated(40)});
            tx.commit();
        }
        QVERIFY(QFileInfo(path).size() > 2 * limit);
        const auto run = [&] {
            if (maintenance == QLatin1String("compaction"))
                compactDatabase(path, m_password);
            else if (maintenance == QLatin1String("password"))
                changePassword(path, m_password, QStringLiteral("inne hasło"));
            else if (maintenance == QLatin1String("4 KB pages"))
                convertPageSize(path, m_password, 4096);
            else if (maintenance == QLatin1String("backup"))
                copyDatabase(path, m_password, dir.filePath(QStringLiteral("Kopia.mdb")));
            else
                repairDatabase(path, m_password, path);
        };
        QStringList plain;
        const auto look = [&] {
            for (const QString &folder : {dir.path(), temporaryFolder()})
                for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                    if (fileBytes(file.filePath()).contains(marker))
                        plain << file.fileName();
        };
        const int status = fixture::przerwany(limit, run);
        QVERIFY(status != -1);
        QVERIFY2(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 2),
                 qPrintable(QString::number(status)));
        look();
        QVERIFY2(plain.isEmpty(), qPrintable(QStringLiteral("killed: ") + plain.join(u' ')));
        run();
        look();
        QVERIFY2(plain.isEmpty(), qPrintable(QStringLiteral("whole: ") + plain.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TstCipherFiles)
#include "tst_cipherfiles.moc"
