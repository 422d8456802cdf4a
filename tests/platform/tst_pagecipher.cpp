#include "platform/db/database.h"
#include "dberrors.h"
#include "platform/db/maintenance.h"
#include "platform/db/pagecipher.h"

#include <QProcess>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace platform::db;

// The library's provider as its own set-up fills it, and the one in use.
extern "C" {
int sqlcipher_openssl_setup(void *provider);
void *sqlcipher_get_provider(void);
}

namespace {

const char kChildSwitch[] = "--instalacja";
constexpr std::size_t kDeclaredProvider = 20 * sizeof(void *);

// The rows szyfr_biblioteki writes, and the digest it prints of them.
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

// szyfr_biblioteki: the file through the encryption library alone.
Run library(const QString &command, const QString &path, const QString &password, int pageSize)
{
    QProcess p;
    p.start(QStringLiteral(SZYFR_BIBLIOTEKI), {command, path, password, QString::number(pageSize)});
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

// Whether this run keeps the library's own provider (the switch).
bool libraryCipherKept()
{
    return qgetenv(kLibraryCipherVariable) == "1";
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

// The other process of the install tests: this binary started with
// kChildSwitch, the library the install is to see and a new file. It puts
// that library in place before its first encrypted connection (the install
// runs once per process), writes the known rows into the file and prints
// "zainstalowany=<0|1> wlasny=<0|1> <digest>": whether the page cipher
// serves, whether the provider in use is the library's own, byte for byte,
// and the digest of the rows read back.
//   biblioteka     the library as it is
//   wersja         a library reporting cipher version 4.5.6
//   bez-wersji     a library reporting no cipher version
//   za-duzy        a set-up that fills one function more than declared
//   nieudany       a set-up that fails
int childMain(const QStringList &args)
{
    if (args.size() != 3)
        return 2;
    const QString &kind = args[0];
    if (kind == QLatin1String("wersja"))
        pageCipherLibrarySet([] { return std::string("4.5.6 community"); }, nullptr);
    else if (kind == QLatin1String("bez-wersji"))
        pageCipherLibrarySet([] { return std::string(); }, nullptr);
    else if (kind == QLatin1String("za-duzy"))
        pageCipherLibrarySet(nullptr, [](void *p) {
            const int rc = sqlcipher_openssl_setup(p);
            void *extra = p;
            std::memcpy(static_cast<char *>(p) + kDeclaredProvider, &extra, sizeof extra);
            return rc;
        });
    else if (kind == QLatin1String("nieudany"))
        pageCipherLibrarySet(nullptr, [](void *p) {
            sqlcipher_openssl_setup(p);
            return SQLITE_ERROR;
        });
    else if (kind != QLatin1String("biblioteka"))
        return 2;
    try {
        Database db;
        db.open(args[1], opening(args[2], true, 4096));
        db.executeScript(kFill);
        const QString digest = db.scalar(kDigest).toString();
        // While the connection is open the provider is active.
        alignas(void *) unsigned char own[kDeclaredProvider] = {};
        const void *inUse = sqlcipher_get_provider();
        const bool isOwn = sqlcipher_openssl_setup(own) == SQLITE_OK && inUse
                           && std::memcmp(inUse, own, kDeclaredProvider) == 0;
        QTextStream(stdout) << "zainstalowany=" << int(pageCipherInstalled()) << " wlasny=" << int(isOwn) << ' '
                            << digest;
        return 0;
    } catch (const DbError &e) {
        QTextStream(stderr) << e.message();
        return 1;
    }
}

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

    // The program's connections go through its page cipher (the library's
    // version, the room of its set-up and the self-test passed), unless
    // the switch keeps the library's own: then every test here runs on it.
    void pageCipherServesConnections()
    {
        makeOurs(newPath(), 4096);
        QCOMPARE(pageCipherInstalled(), !libraryCipherKept());
    }

    // The install itself, on a library it was not written for (another
    // cipher version, a set-up that writes past the provider as declared
    // here or fails), keeps the library's own provider in use, untouched;
    // on this library it puts the page cipher in its place. The file is
    // written and read either way, in the library's format.
    void installKeepsLibraryProviderOnAnotherLibrary_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("installed");
        QTest::newRow("this library") << "biblioteka" << !libraryCipherKept();
        QTest::newRow("cipher version 4.5.6") << "wersja" << false;
        QTest::newRow("no cipher version") << "bez-wersji" << false;
        QTest::newRow("set-up past the provider") << "za-duzy" << false;
        QTest::newRow("failed set-up") << "nieudany" << false;
    }
    void installKeepsLibraryProviderOnAnotherLibrary()
    {
        QFETCH(QString, kind);
        QFETCH(bool, installed);
        const QString path = newPath();
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChildSwitch), kind, path, m_password});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(out.section(QLatin1Char(' '), 0, 1),
                 QStringLiteral("zainstalowany=%1 wlasny=%2").arg(int(installed)).arg(int(!installed)));
        const QString digest = out.section(QLatin1Char(' '), 2);
        QVERIFY2(digest.startsWith(QLatin1String("400|80200|")), qPrintable(out));
        const Run r = library(QStringLiteral("czytaj"), path, m_password, 4096);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, digest);
    }

    // Only a library of cipher version 3.4.x gets the page cipher.
    void cipherVersionChecked_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("writtenFor");
        QTest::newRow("3.4.1") << QByteArray("3.4.1") << true;
        QTest::newRow("3.4.2") << QByteArray("3.4.2") << true;
        QTest::newRow("3.40.0") << QByteArray("3.40.0") << false;
        QTest::newRow("3.4 alone") << QByteArray("3.4") << false;
        QTest::newRow("3.3.1") << QByteArray("3.3.1") << false;
        QTest::newRow("4.5.6 community") << QByteArray("4.5.6 community") << false;
        QTest::newRow("none reported") << QByteArray() << false;
    }
    void cipherVersionChecked()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, writtenFor);
        QCOMPARE(pageCipherWrittenFor(version.constData()), writtenFor);
        QVERIFY(!pageCipherWrittenFor(nullptr));
    }

    // A set-up that writes past the provider as declared here (a library of
    // another layout) is refused before anything is called through it.
    void providerSetupWritingPastItRefused_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("every declared byte") << 0 << true;
        QTest::newRow("one byte past") << 1 << false;
        QTest::newRow("one more function") << 2 << false;
        QTest::newRow("a zero far past") << 3 << false;
        QTest::newRow("a failed set-up") << 4 << false;
    }
    void providerSetupWritingPastItRefused()
    {
        QFETCH(int, setup);
        QFETCH(bool, accepted);
        static constexpr std::size_t kDeclared = 20 * sizeof(void *);
        static const ProviderSetup setups[] = {
            [](void *p) { std::memset(p, 0x11, kDeclared); return SQLITE_OK; },
            [](void *p) { std::memset(p, 0x11, kDeclared + 1); return SQLITE_OK; },
            [](void *p) {
                std::memset(p, 0x11, kDeclared);
                void *extra = p;
                std::memcpy(static_cast<char *>(p) + kDeclared, &extra, sizeof extra);
                return SQLITE_OK;
            },
            [](void *p) {
                std::memset(p, 0x11, kDeclared);
                static_cast<char *>(p)[kDeclared * 2 + 8] = 0;
                return SQLITE_OK;
            },
            [](void *p) { std::memset(p, 0x11, kDeclared); return SQLITE_ERROR; },
        };
        QCOMPARE(providerSetupStaysWithin(setups[setup]), accepted);
    }

    // The file format stays the library's: what the program writes the
    // library reads page by page, and the other way round, on both page
    // sizes, also after a compaction and a change of password.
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

        // A change of password (the library's export into a new file).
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

    // Key material lives in the cipher's contexts only while connections
    // are open: closing one wipes them, and the others go on reading.
    void closingWipesKeyMaterial()
    {
        const QString a = newPath();
        const QString b = newPath();
        const QString digest = makeOurs(a, 4096);
        makeOurs(b, 1024);
        QCOMPARE(pageCipherContextsHoldingKeys(), std::size_t(0));
        // The library's own provider keeps no contexts of the page cipher.
        const bool ours = !libraryCipherKept();
        Database first;
        first.open(a, opening(m_password));
        {
            Database second;
            second.open(b, opening(m_password));
            QCOMPARE(second.scalar(kDigest).toString(), digest);
            QCOMPARE(pageCipherContextsHoldingKeys() > 0, ours);
        }
        QCOMPARE(pageCipherContextsHoldingKeys(), std::size_t(0));
        QCOMPARE(first.scalar(kDigest).toString(), digest);
        QCOMPARE(pageCipherContextsHoldingKeys() > 0, ours);
        first.close();
        QCOMPARE(pageCipherContextsHoldingKeys(), std::size_t(0));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QLatin1String(kChildSwitch))
        return childMain(args.mid(2));
    Tstpagecipher tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_pagecipher.moc"
