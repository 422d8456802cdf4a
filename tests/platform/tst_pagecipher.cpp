// The test replaces OpenSSL's random source with one that fails.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "platform/db/database.h"
#include "dberrors.h"
#include "platform/db/maintenance.h"
#include "platform/db/ciphercontexts.h"
#include "platform/db/pagecipher.h"
#include "platform/db/storedpages.h"

#include <openssl/rand.h>

#include <QProcess>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace platform::db;

namespace {

// The rows both sides write, and the digest of them.
const QString kFill = QStringLiteral(
    "CREATE TABLE t (id INTEGER PRIMARY KEY, tekst TEXT, dane BLOB);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
    "INSERT INTO t SELECT i, printf('wiersz %05d', i), "
    "CAST(printf('%.*c', 1500 + i * 7, char(65 + i % 26)) AS BLOB) FROM n;");
const QString kDigest = QStringLiteral(
    "SELECT count(*) || '|' || sum(id) || '|' || sum(length(dane)) || '|' || max(tekst) || '|' "
    "|| hex(substr(max(dane), 1, 4)) FROM t");

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The file through the encryption library's own command-line tool
// (sqlcipher): "zapisz" writes the known rows into a new file, "czytaj"
// checks every page; either prints the rows' digest.
Run library(const QString &command, const QString &path, const QString &password, int pageSize)
{
    QString script = QStringLiteral("PRAGMA key = %1;\nPRAGMA cipher_page_size = %2;\n")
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

// Whether the file's check finds something wrong (or cannot be run at all).
bool checkFails(const QString &path, const QString &password)
{
    try {
        return !integrityCheck(path, password).isEmpty();
    } catch (const DbError &) {
        return true;
    }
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

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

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
