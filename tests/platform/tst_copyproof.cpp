// The proof of a backup copy taken page for page: a copy that is not the
// file as it was read (changed, cut, grown after it was written) never
// takes its name, whatever its bytes still let the engine read, and a
// damaged file is not passed off as a backup; a copy of a sound file is
// the file byte for byte. Plain and encrypted, on files large enough for
// the proof to share its work between threads.

#include "platform/db/copyproof.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "fixtures/plikbazy.h"

#include <QStorageInfo>
#include <QtTest>

#include <map>

using namespace platform::db;
using fixture::fileBytes;
using fixture::withPassword;

namespace {

// What happens to the working copy once it is written, before its proof.
enum Change {
    Nothing,
    LastByteOfAPage,     // plain: a row's text; encrypted: after the page's HMAC
    MiddleOfAPage,       // plain: a row or free room; encrypted: the page's cipher text
    PageCutOut,          // the pages after it one place earlier
    LastPageCutOff,
    CutWithinLastPage,
    PageAdded,           // the last page once more at the end
    PageOfZeros,
    PagesSwapped,        // two leaves of one table change places
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TstCopyProof : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;
    std::map<QString, QString> m_made;   // by password: a sound file, made once

    // A database of some 6 MB (more than the proof reads in one piece on
    // each of its threads), made once per password; each test gets a copy
    // of its own.
    QString database(const QString &password)
    {
        QString &made = m_made[password];
        if (made.isEmpty()) {
            made = m_dir.filePath(QStringLiteral("wzor%1.mdb").arg(m_made.size()));
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = 4096;
            db.open(made, o);
            db.executeScript(QStringLiteral("CREATE TABLE k (Id INTEGER PRIMARY KEY, nazwa TEXT, dane TEXT);"
                                            "CREATE INDEX k_nazwa ON k (nazwa);"));
            Transaction tx(db);
            Statement ins = db.prepare(QStringLiteral("INSERT INTO k (nazwa, dane) VALUES (?, ?)"));
            for (int i = 1; i <= 20000; ++i) {
                ins.bind(1, QStringLiteral("Kontrahent %1").arg(i));
                ins.bind(2, QString(240, QChar(u'a' + i % 26)));
                ins.exec();
                ins.reset();
            }
            tx.commit();
        }
        const QString path = m_dir.filePath(QStringLiteral("baza%1.mdb").arg(++m_counter));
        if (!QFile::copy(made, path))
            return {};
        return path;
    }

    QStringList workingFiles() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral(".*.tmp"), QStringLiteral(".*.tmp-journal")},
                                            QDir::Files | QDir::Hidden);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanup() { maint::PageCopy::copyWritten = nullptr; }

    // The page that holds the engine's lock byte (at 1 GiB) is never
    // written: in a larger encrypted file it is a hole, no sealed page.
    // Such a file's backup copy is taken and proven all the same.
    void encryptedFilePastTheLockByteCopies()
    {
        const qint64 lockByte = qint64(1) << 30;
        if (QStorageInfo(m_dir.path()).bytesAvailable() < 3 * lockByte)
            QSKIP("too little room on the disk for two files of over 1 GiB");
        const QString password = QStringLiteral("hasło dużej bazy");
        const QString path = m_dir.filePath(QStringLiteral("duza.mdb"));
        const int blobs = 1100;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = 4096;
            db.open(path, o);
            db.execute(QStringLiteral("CREATE TABLE b (Id INTEGER PRIMARY KEY, dane BLOB)"));
            Transaction tx(db);
            Statement ins = db.prepare(QStringLiteral("INSERT INTO b (dane) VALUES (zeroblob(1048576))"));
            for (int i = 0; i < blobs; ++i) {
                ins.exec();
                ins.reset();
            }
            tx.commit();
        }
        QVERIFY(QFileInfo(path).size() > lockByte + 4096);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.seek(lockByte));
            QCOMPARE(f.read(4096), QByteArray(4096, '\0'));
        }
        const QString target = m_dir.filePath(QStringLiteral("Kopia duzej.mdb"));
        try {
            copyDatabase(path, password, target);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(QFileInfo(target).size(), QFileInfo(path).size());
        Database copy;
        copy.open(target, withPassword(password));
        QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM b")).toLongLong(), qint64(blobs));
        copy.close();
        QFile::remove(target);
        QFile::remove(path);
    }

    // A backup copy over the copy of an earlier run, changed after it was
    // written: refused, the earlier copy and the database as they were,
    // nothing left of the working copy. Unchanged, it is the file.
    void copyChangedAfterWritingIsRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("change");
        const std::pair<const char *, Change> changes[] = {
            {"nothing changed", Nothing},
            {"last byte of a page", LastByteOfAPage},
            {"byte in the middle of a page", MiddleOfAPage},
            {"page cut out", PageCutOut},
            {"last page cut off", LastPageCutOff},
            {"cut within the last page", CutWithinLastPage},
            {"page added", PageAdded},
            {"page of zeros", PageOfZeros},
            {"two pages swapped", PagesSwapped},
        };
        for (const auto &[name, change] : changes) {
            QTest::addRow("plain, %s", name) << QString() << int(change);
            QTest::addRow("encrypted, %s", name) << QStringLiteral("hasło kopii") << int(change);
        }
    }

    void copyChangedAfterWritingIsRefused()
    {
        QFETCH(QString, password);
        QFETCH(int, change);
        const QString path = database(password);
        QVERIFY(!path.isEmpty());
        const QByteArray original = fileBytes(path);
        const int pageSize = 4096;
        // Leaves of k in the second half of the file: another thread than
        // the first proves them.
        const std::vector<qint64> leaves = fixture::pagesOf(path, password, QStringLiteral("k"), "leaf");
        QVERIFY(leaves.size() > 1000);
        const qint64 leaf = leaves[leaves.size() * 3 / 4];
        const qint64 other = leaves[leaves.size() * 3 / 4 + 7];
        const QString target = m_dir.filePath(QStringLiteral("Kopia %1.mdb").arg(m_counter));
        const QByteArray earlier = QByteArrayLiteral("kopia poprzedniego przebiegu");
        writeFile(target, earlier);

        maint::PageCopy::copyWritten = [&](const QString &copyPath) {
            QByteArray bytes = fileBytes(copyPath);
            QCOMPARE(bytes, original);
            const qint64 at = (leaf - 1) * pageSize;
            switch (Change(change)) {
            case Nothing:
                break;
            case LastByteOfAPage:
                bytes[at + pageSize - 1] = char(bytes[at + pageSize - 1] ^ 0x01);
                break;
            case MiddleOfAPage:
                bytes[at + pageSize / 2] = char(bytes[at + pageSize / 2] ^ 0x01);
                break;
            case PageCutOut:
                bytes.remove(at, pageSize);
                break;
            case LastPageCutOff:
                bytes.chop(pageSize);
                break;
            case CutWithinLastPage:
                bytes.chop(100);
                break;
            case PageAdded:
                bytes += bytes.right(pageSize);
                break;
            case PageOfZeros:
                bytes.replace(at, pageSize, QByteArray(pageSize, '\0'));
                break;
            case PagesSwapped: {
                const QByteArray a = bytes.mid(at, pageSize);
                const qint64 otherAt = (other - 1) * pageSize;
                bytes.replace(at, pageSize, bytes.mid(otherAt, pageSize));
                bytes.replace(otherAt, pageSize, a);
                break;
            }
            }
            // Written in place, as a fault of the disk or of another
            // program would leave it: the working copy stays the same file.
            QFile f(copyPath);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QCOMPARE(f.write(bytes), bytes.size());
            QVERIFY(f.resize(bytes.size()));
        };
        QString message;
        try {
            copyDatabase(path, password, target, true);
        } catch (const DbError &e) {
            message = e.message() + u' ' + e.detail();
        }
        maint::PageCopy::copyWritten = nullptr;
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(workingFiles(), QStringList());
        if (change == Nothing) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(fileBytes(target), original);
            return;
        }
        QVERIFY2(message.contains(QStringLiteral("Kopia bazy danych nie przeszła sprawdzenia")), qPrintable(message));
        QCOMPARE(fileBytes(target), earlier);
    }

    // A database whose own page is damaged is no backup, though its copy
    // is the file byte for byte: an encrypted page that fails its HMAC (a
    // row's value included, which no structure shows), a plain page whose
    // structure the engine cannot read.
    void damagedFileIsNoBackup_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("header");   // the leaf's header, not a row's byte
        QTest::addColumn<QString>("reason");
        QTest::newRow("encrypted, a row's byte") << QStringLiteral("hasło kopii") << false
                                                 << QStringLiteral("pliku bazy danych jest uszkodzona");
        QTest::newRow("encrypted, a leaf's header") << QStringLiteral("hasło kopii") << true
                                                    << QStringLiteral("pliku bazy danych jest uszkodzona");
        QTest::newRow("plain, a leaf's header") << QString() << true << QString();
    }

    void damagedFileIsNoBackup()
    {
        QFETCH(QString, password);
        QFETCH(bool, header);
        QFETCH(QString, reason);
        const QString path = database(password);
        QVERIFY(!path.isEmpty());
        const int pageSize = 4096;
        const std::vector<qint64> leaves = fixture::pagesOf(path, password, QStringLiteral("k"), "leaf");
        const qint64 at = (leaves[leaves.size() / 2] - 1) * pageSize;
        QByteArray bytes = fileBytes(path);
        if (header)
            bytes[at] = char(0x2A);   // no kind of page
        else
            bytes[at + pageSize - 200] = char(bytes[at + pageSize - 200] ^ 0x01);
        writeFile(path, bytes);
        const QString target = m_dir.filePath(QStringLiteral("Kopia %1.mdb").arg(m_counter));
        QString message;
        try {
            copyDatabase(path, password, target);
        } catch (const DbError &e) {
            message = e.message() + u' ' + e.detail();
        }
        QVERIFY2(message.contains(QStringLiteral("Kopia bazy danych nie przeszła sprawdzenia")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(workingFiles(), QStringList());
        QCOMPARE(fileBytes(path), bytes);
    }
};

QTEST_GUILESS_MAIN(TstCopyProof)
#include "tst_copyproof.moc"
