// The cipher layer seen from below: a file layer of the test's own stands
// under it (registered as the engine's default before anything else uses
// the engine) and records every byte the layer writes, and checks that the
// layer calls it as the engine's own shims call the layer under them.
// Connections are opened with openEngine, the engine alone.

#include "platform/db/pagecipher.h"
#include "platform/db/pagememory.h"

#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

using namespace platform::db;

namespace {

// One write that reached the layer below.
struct Write {
    const void *file = nullptr;
    int flags = 0;            // the file's open flags (its kind)
    qint64 offset = 0;
    QByteArray bytes;
};

// The file layer under the cipher: the engine's own unix layer, each call
// passed on, each write recorded, and each call of a method of the layer
// itself counted when its first argument is not this layer.
struct Below {
    sqlite3_vfs vfs{};
    sqlite3_vfs *unixVfs = nullptr;
    std::atomic<int> foreignCalls{0};
    std::mutex lock;
    std::vector<Write> writes;
};
Below g_below;

struct BelowFile {
    sqlite3_file base;
    int flags;
    sqlite3_file *real;
};

sqlite3_file *realOf(sqlite3_file *f) { return reinterpret_cast<BelowFile *>(f)->real; }

sqlite3_vfs *unixFor(sqlite3_vfs *vfs)
{
    if (vfs != &g_below.vfs)
        ++g_below.foreignCalls;
    return g_below.unixVfs;
}

int fClose(sqlite3_file *f)
{
    sqlite3_file *r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int fRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int fWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    {
        const std::lock_guard<std::mutex> g(g_below.lock);
        g_below.writes.push_back(
            {f, reinterpret_cast<BelowFile *>(f)->flags, o, QByteArray(static_cast<const char *>(b), n)});
    }
    return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int fTruncate(sqlite3_file *f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
int fSync(sqlite3_file *f, int fl) { return realOf(f)->pMethods->xSync(realOf(f), fl); }
int fSize(sqlite3_file *f, sqlite3_int64 *s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int fLock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int fUnlock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int fReserved(sqlite3_file *f, int *o) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), o); }
int fControl(sqlite3_file *f, int op, void *a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int fSector(sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int fDevice(sqlite3_file *f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int fShmMap(sqlite3_file *f, int r, int s, int e, void volatile **o)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), r, s, e, o);
}
int fShmLock(sqlite3_file *f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void fShmBarrier(sqlite3_file *f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int fShmUnmap(sqlite3_file *f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
int fFetch(sqlite3_file *, sqlite3_int64, int, void **p)
{
    *p = nullptr;
    return SQLITE_OK;
}
int fUnfetch(sqlite3_file *, sqlite3_int64, void *) { return SQLITE_OK; }

const sqlite3_io_methods kBelowMethods = {3,       fClose,    fRead,      fWrite,       fTruncate, fSync,   fSize,
                                          fLock,   fUnlock,   fReserved,  fControl,     fSector,   fDevice, fShmMap,
                                          fShmLock, fShmBarrier, fShmUnmap, fFetch, fUnfetch};

constexpr int kBelowHead = int((sizeof(BelowFile) + 15) & ~std::size_t(15));

int vOpen(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *u = unixFor(vfs);
    auto *b = reinterpret_cast<BelowFile *>(file);
    b->base.pMethods = nullptr;
    b->flags = flags;
    b->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + kBelowHead);
    const int rc = u->xOpen(u, name, b->real, flags, outFlags);
    if (rc == SQLITE_OK)
        b->base.pMethods = &kBelowMethods;
    return rc;
}
int vDelete(sqlite3_vfs *v, const char *n, int s) { sqlite3_vfs *u = unixFor(v); return u->xDelete(u, n, s); }
int vAccess(sqlite3_vfs *v, const char *n, int f, int *o) { sqlite3_vfs *u = unixFor(v); return u->xAccess(u, n, f, o); }
int vFull(sqlite3_vfs *v, const char *n, int s, char *o) { sqlite3_vfs *u = unixFor(v); return u->xFullPathname(u, n, s, o); }
void *vDlOpen(sqlite3_vfs *v, const char *n) { sqlite3_vfs *u = unixFor(v); return u->xDlOpen(u, n); }
void vDlError(sqlite3_vfs *v, int n, char *o) { sqlite3_vfs *u = unixFor(v); u->xDlError(u, n, o); }
void (*vDlSym(sqlite3_vfs *v, void *h, const char *s))(void) { sqlite3_vfs *u = unixFor(v); return u->xDlSym(u, h, s); }
void vDlClose(sqlite3_vfs *v, void *h) { sqlite3_vfs *u = unixFor(v); u->xDlClose(u, h); }
int vRandom(sqlite3_vfs *v, int n, char *o) { sqlite3_vfs *u = unixFor(v); return u->xRandomness(u, n, o); }
int vSleep(sqlite3_vfs *v, int us) { sqlite3_vfs *u = unixFor(v); return u->xSleep(u, us); }
int vTime(sqlite3_vfs *v, double *t) { sqlite3_vfs *u = unixFor(v); return u->xCurrentTime(u, t); }
int vLastError(sqlite3_vfs *v, int n, char *o) { sqlite3_vfs *u = unixFor(v); return u->xGetLastError(u, n, o); }
int vTime64(sqlite3_vfs *v, sqlite3_int64 *t) { sqlite3_vfs *u = unixFor(v); return u->xCurrentTimeInt64(u, t); }
int vSetCall(sqlite3_vfs *v, const char *n, sqlite3_syscall_ptr p)
{
    sqlite3_vfs *u = unixFor(v);
    return u->xSetSystemCall(u, n, p);
}
sqlite3_syscall_ptr vGetCall(sqlite3_vfs *v, const char *n) { sqlite3_vfs *u = unixFor(v); return u->xGetSystemCall(u, n); }
const char *vNextCall(sqlite3_vfs *v, const char *n) { sqlite3_vfs *u = unixFor(v); return u->xNextSystemCall(u, n); }

bool registerBelow()
{
    g_below.unixVfs = sqlite3_vfs_find("unix");
    if (!g_below.unixVfs || g_below.unixVfs->iVersion < 3)
        return false;
    sqlite3_vfs &v = g_below.vfs;
    v.iVersion = 3;
    v.szOsFile = kBelowHead + g_below.unixVfs->szOsFile;
    v.mxPathname = g_below.unixVfs->mxPathname;
    v.zName = "pod-szyfrem";
    v.xOpen = vOpen;
    v.xDelete = vDelete;
    v.xAccess = vAccess;
    v.xFullPathname = vFull;
    v.xDlOpen = vDlOpen;
    v.xDlError = vDlError;
    v.xDlSym = vDlSym;
    v.xDlClose = vDlClose;
    v.xRandomness = vRandom;
    v.xSleep = vSleep;
    v.xCurrentTime = vTime;
    v.xGetLastError = vLastError;
    v.xCurrentTimeInt64 = vTime64;
    v.xSetSystemCall = vSetCall;
    v.xGetSystemCall = vGetCall;
    v.xNextSystemCall = vNextCall;
    return sqlite3_vfs_register(&v, 1) == SQLITE_OK;
}

std::vector<Write> takeWrites()
{
    const std::lock_guard<std::mutex> g(g_below.lock);
    std::vector<Write> w;
    w.swap(g_below.writes);
    return w;
}

bool exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        qWarning("%s: %s", sql, error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

QString text(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    QString r;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        r = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return r;
}

const char *const kPassword = "hasło warstwy";
const char *const kFill = "CREATE TABLE t (id INTEGER PRIMARY KEY, tekst TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                          "INSERT INTO t SELECT i, printf('wiersz %05d ', i) || printf('%.*c', 300, 'x') FROM n;";
const char *const kDigest = "SELECT count(*) || '|' || sum(length(tekst)) || '|' || max(tekst) FROM t";

// The IV of each whole page of an encrypted file as stored (its 16 bytes
// at the start of the page's last 48).
std::vector<QByteArray> ivsOf(const QByteArray &file, int pageSize)
{
    std::vector<QByteArray> ivs;
    for (qsizetype at = 0; at + pageSize <= file.size(); at += pageSize)
        ivs.push_back(file.mid(at + pageSize - 48, 16));
    return ivs;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class Tstcipherlayer : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;

    QString newPath() { return m_dir.filePath(QStringLiteral("warstwa%1.mdb").arg(++m_counter)); }

    // A new encrypted file of the known rows; its digest.
    QString makeFile(const QString &path, int pageSize)
    {
        sqlite3 *db = nullptr;
        const QByteArray p = path.toUtf8();
        const int rc = openEngine(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kPassword, pageSize);
        QString digest;
        if (rc == SQLITE_OK && exec(db, kFill))
            digest = text(db, kDigest);
        sqlite3_close_v2(db);
        return digest;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Before the cipher layer is first registered: it stacks over the
        // default layer of that moment.
        QCOMPARE(startEngine(), SQLITE_OK);
        QVERIFY(registerBelow());
        QVERIFY(cipherVfs());
    }

    // Every page is sealed under an IV of its own: no two pages of a file
    // share one, and a page written again gets a new one.
    void everySealHasAFreshIv_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("1 KB") << 1024;
        QTest::newRow("4 KB") << 4096;
    }
    void everySealHasAFreshIv()
    {
        QFETCH(int, pageSize);
        const QString path = newPath();
        QVERIFY(!makeFile(path, pageSize).isEmpty());
        const QByteArray readBefore = readAll(path);
        const std::vector<QByteArray> before = ivsOf(readBefore, pageSize);
        QVERIFY(before.size() > 20);
        const std::set<QByteArray> distinct(before.begin(), before.end());
        QCOMPARE(distinct.size(), before.size());

        sqlite3 *db = nullptr;
        QCOMPARE(openEngine(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, kPassword, pageSize), SQLITE_OK);
        QVERIFY(exec(db, "UPDATE t SET tekst = upper(tekst)"));
        sqlite3_close_v2(db);
        const QByteArray readAfter = readAll(path);
        const std::vector<QByteArray> after = ivsOf(readAfter, pageSize);
        QCOMPARE(after.size(), before.size());
        // A page whose stored bytes changed was sealed anew: under another
        // IV. Most of the file's pages were.
        int rewritten = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const QByteArray was = readBefore.mid(qsizetype(i) * pageSize, pageSize);
            const QByteArray now = readAfter.mid(qsizetype(i) * pageSize, pageSize);
            if (was == now)
                continue;
            ++rewritten;
            QVERIFY2(after[i] != before[i], qPrintable(QStringLiteral("page %1").arg(i + 1)));
        }
        QVERIFY2(rewritten * 2 > int(before.size()), qPrintable(QString::number(rewritten)));
    }

    // Temporary files (a connection that asks for them) reach the disk
    // encrypted: a sort and a temporary table far larger than the cache
    // write no byte of the rows in the clear, and a part of a temporary
    // file written again is not under the key stream it had before.
    void temporaryFilesAreEncrypted_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("plain main file") << false;
        QTest::newRow("encrypted main file") << true;
    }
    void temporaryFilesAreEncrypted()
    {
        QFETCH(bool, encrypted);
        const QString path = newPath();
        sqlite3 *db = nullptr;
        QCOMPARE(openEngine(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            encrypted ? kPassword : "", 4096),
                 SQLITE_OK);
        QVERIFY(exec(db, "PRAGMA temp_store = FILE; PRAGMA cache_size = 10; PRAGMA temp.cache_size = 10"));
        QVERIFY(exec(db, "CREATE TABLE s (id INTEGER PRIMARY KEY, tekst TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                         "INSERT INTO s SELECT i, printf('ZNACZNIK%05d', (i * 7919) % 3000) "
                         "|| printf('%.*c', 200, 'q') FROM n;"));
        takeWrites();
        QCOMPARE(text(db, "SELECT count(*) FROM (SELECT tekst FROM s ORDER BY tekst)"), QStringLiteral("3000"));
        QVERIFY(exec(db, "CREATE TEMP TABLE tt (id INTEGER PRIMARY KEY, tekst TEXT);"
                         "INSERT INTO tt SELECT id, tekst FROM s;"
                         "UPDATE tt SET tekst = tekst || 'a';"
                         "UPDATE tt SET tekst = tekst || 'b';"));
        QCOMPARE(text(db, "SELECT count(*) FROM tt WHERE tekst LIKE 'ZNACZNIK%ab'"), QStringLiteral("3000"));
        sqlite3_close_v2(db);

        const std::vector<Write> writes = takeWrites();
        const int tempKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL
                              | SQLITE_OPEN_TRANSIENT_DB;
        qint64 tempBytes = 0;
        // The last version of each part of a temporary file written, and
        // how alike the versions of a part written again are.
        std::map<std::pair<const void *, qint64>, QByteArray> last;
        qint64 compared = 0;
        qint64 equal = 0;
        for (const Write &w : writes) {
            QVERIFY2(!w.bytes.contains("ZNACZNIK"), "a row in the clear");
            if (!(w.flags & tempKinds))
                continue;
            tempBytes += w.bytes.size();
            auto it = last.find({w.file, w.offset});
            if (it != last.end() && it->second.size() == w.bytes.size()) {
                for (qsizetype i = 0; i < w.bytes.size(); ++i)
                    equal += it->second[i] == w.bytes[i] ? 1 : 0;
                compared += w.bytes.size();
            }
            last[{w.file, w.offset}] = w.bytes;
        }
        QVERIFY2(tempBytes > 1000000, qPrintable(QString::number(tempBytes)));
        QVERIFY2(compared > 100000, qPrintable(QString::number(compared)));
        // Independent key streams leave about one byte in 256 alike.
        QVERIFY2(equal * 20 < compared, qPrintable(QStringLiteral("%1 of %2").arg(equal).arg(compared)));
    }

    // Page 1 of an encrypted file is never written stating another page
    // size or reserve than the cipher's (which the file does not record):
    // the write fails, by the engine (VACUUM to another page size) or by
    // hand, the file keeps its rows, and the error carries no system error
    // of an earlier, unrelated failure.
    void firstPageKeepsTheCipherShape_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("reserve, by hand") << QStringLiteral("reserve");
        QTest::newRow("page size, by hand") << QStringLiteral("page size");
        QTest::newRow("page size, VACUUM") << QStringLiteral("vacuum");
    }
    void firstPageKeepsTheCipherShape()
    {
        QFETCH(QString, change);
        const int pageSize = 4096;
        const QString path = newPath();
        const QString digest = makeFile(path, pageSize);
        QVERIFY(!digest.isEmpty());
        const QByteArray before = readAll(path);
        sqlite3_vfs *layer = sqlite3_vfs_find(cipherVfs());
        QVERIFY(layer);

        // An open that fails for a system reason first (no such folder).
        sqlite3 *missing = nullptr;
        QVERIFY(openEngine(m_dir.filePath(QStringLiteral("brak/plik.mdb")).toUtf8().constData(), &missing,
                           SQLITE_OPEN_READONLY, "", 0)
                != SQLITE_OK);
        QCOMPARE(sqlite3_system_errno(missing), ENOENT);
        sqlite3_close_v2(missing);

        sqlite3 *db = nullptr;
        QCOMPARE(openEngine(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, kPassword, pageSize), SQLITE_OK);
        QCOMPARE(text(db, kDigest), digest);
        if (change == QLatin1String("vacuum")) {
            QVERIFY(exec(db, "PRAGMA page_size = 1024"));
            char *error = nullptr;
            const int rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, &error);
            sqlite3_free(error);
            QCOMPARE(rc & 0xFF, SQLITE_IOERR);
            QCOMPARE(sqlite3_system_errno(db), 0);
        } else {
            sqlite3_file *file = nullptr;
            QCOMPARE(sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);
            QByteArray page(pageSize, '\0');
            QCOMPARE(file->pMethods->xRead(file, page.data(), pageSize, 0), SQLITE_OK);
            QVERIFY(page.startsWith("SQLite format 3"));
            QCOMPARE(int(quint8(page[20])), 48);
            if (change == QLatin1String("reserve"))
                page[20] = 0;
            else
                page[16] = 0x04, page[17] = 0x00;   // 1024
            QCOMPARE(file->pMethods->xWrite(file, page.constData(), pageSize, 0) & 0xFF, SQLITE_IOERR);
            QCOMPARE(layer->xGetLastError(layer, 0, nullptr), 0);
        }
        sqlite3_close_v2(db);

        // (The VACUUM's pages were rolled back: sealed anew, as they were.)
        if (change != QLatin1String("vacuum"))
            QCOMPARE(readAll(path), before);
        QCOMPARE(openEngine(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, kPassword, pageSize), SQLITE_OK);
        QCOMPARE(text(db, kDigest), digest);
        QCOMPARE(text(db, "PRAGMA quick_check"), QStringLiteral("ok"));
        sqlite3_close_v2(db);
    }

    // The layer passes each call it does not handle itself to the layer
    // under it, naming that layer, as the engine's own shims do: a file
    // made, changed with a journal, checked and deleted calls the layer
    // below only with itself.
    void callsTheLayerBelowAsItself()
    {
        g_below.foreignCalls = 0;
        const QString path = newPath();
        QVERIFY(!makeFile(path, 4096).isEmpty());
        sqlite3 *db = nullptr;
        QCOMPARE(openEngine(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, kPassword, 4096), SQLITE_OK);
        QVERIFY(exec(db, "BEGIN; UPDATE t SET tekst = tekst || 'z'; COMMIT;"));
        QVERIFY(exec(db, "SELECT randomblob(16), julianday('now')"));
        sqlite3_close_v2(db);
        sqlite3_vfs *layer = sqlite3_vfs_find(cipherVfs());
        QVERIFY(layer);
        int exists = 1;
        QCOMPARE(layer->xAccess(layer, QFile::encodeName(path + QStringLiteral("-journal")).constData(),
                                SQLITE_ACCESS_EXISTS, &exists),
                 SQLITE_OK);
        QCOMPARE(exists, 0);
        QCOMPARE(layer->xDelete(layer, QFile::encodeName(path).constData(), 0), SQLITE_OK);
        QVERIFY(!QFileInfo::exists(path));
        char buffer[16];
        layer->xRandomness(layer, int(sizeof buffer), buffer);
        layer->xSleep(layer, 0);
        sqlite3_int64 now = 0;
        QCOMPARE(layer->xCurrentTimeInt64(layer, &now), SQLITE_OK);
        QVERIFY(layer->xGetSystemCall(layer, "open") != nullptr);
        QCOMPARE(g_below.foreignCalls.load(), 0);
    }
};

QTEST_GUILESS_MAIN(Tstcipherlayer)
#include "tst_cipherlayer.moc"
