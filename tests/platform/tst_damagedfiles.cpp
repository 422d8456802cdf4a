#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "fixtures/stronybazy.h"
#include "fixtures/szyfrstron.h"
#include "fixtures/plikbazy.h"

#include <QtTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::db;

// Damaged database files are input from others (a company file lives in a
// shared folder): whatever a page holds, opening and listing the file gives
// the "damaged database" message (or the file reads as sound), and the
// integrity check and the repair end. A few hundred small files, damaged at
// test time from a fixed seed, plain and encrypted, are each opened,
// listed, checked and repaired in a child process, so that a crash or a
// hang shows as that file's row and not as a dead test.

namespace {

using fixture::fileBytes;

// What is done to a sound file. Content damage of an encrypted file is done
// to the decrypted pages, which are then encrypted again with valid HMACs:
// the engine reads the damaged content itself. Ciphertext damage only fails
// the pages' authentication.
enum class Damage {
    Bytes,          // a random range of random bytes
    TableLeafCell,  // garbage over a cell of a table's leaf
    IndexLeafCell,  // garbage over a cell of an index's leaf
    InteriorCell,   // garbage over a cell of an interior page (table or index)
    CellCount,      // a page's cell count lies
    PayloadSize,    // a cell's payload size lies
    IndexLeafFF,    // 16 bytes of 0xFF over a cell of a leaf of the index ti_b
    Ciphertext,     // a random range of the encrypted file's bytes changed
};

const char *damageName(Damage d)
{
    switch (d) {
    case Damage::Bytes: return "random bytes";
    case Damage::TableLeafCell: return "garbage cell, table leaf";
    case Damage::IndexLeafCell: return "garbage cell, index leaf";
    case Damage::InteriorCell: return "garbage cell, interior page";
    case Damage::CellCount: return "lying cell count";
    case Damage::PayloadSize: return "lying payload size";
    case Damage::IndexLeafFF: return "0xFF over an index leaf cell";
    case Damage::Ciphertext: return "ciphertext";
    }
    return "";
}

// The rows of every file: a rowid table with a unique index, a few rows
// spilling onto overflow pages, and a table with an index of its own.
const QString kFill = QStringLiteral(
    "CREATE TABLE t (id INTEGER PRIMARY KEY, nazwa TEXT, dane BLOB);"
    "CREATE UNIQUE INDEX t_nazwa ON t (nazwa);"
    "CREATE TABLE ti (a INTEGER, b TEXT);"
    "CREATE INDEX ti_b ON ti (b);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 153) "
    "INSERT INTO t SELECT i, printf('Łódź %05d', i), "
    "CAST(printf('%.*c', CASE WHEN i > 150 THEN 6000 ELSE 20 + i % 60 END, char(65 + i % 26)) AS BLOB) FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
    "INSERT INTO ti SELECT i, printf('b%05d %s', (i * 7919) % 400, substr('abcdefghij', 1, i % 10)) FROM n;");

struct Base {
    QString label;
    QString password;
    int pageSize = 0;
    QByteArray file;                          // as written
    QByteArray image;                         // its plain pages
    std::optional<fixture::SzyfrStron> cipher;
    std::vector<fixture::StronaDrzewa> pages;  // every tree page
    std::vector<fixture::StronaDrzewa> tiB;    // the pages of the index ti_b
};

struct Case {
    QString path;
    QString password;
    int cipherPageSize = 0;
    QString label;
    Damage damage = Damage::Bytes;
};

// What a child found for one file.
struct Row {
    bool done = false;
    QString listed;     // "sound", "damaged" or the other error
    QString checked;    // "ok", "problems" or "error <number>"
    QString repaired;   // "complete", "partial" or "error <number>"
    double repairMs = 0;
    QString ended;      // how the child ended at this file, when it did not finish it
};

// The file read and listed as the program lists it, every row and every
// value, and in the order of both indexes.
QString listed(const Case &c)
{
    try {
        Database db;
        OpenOptions o;
        o.password = c.password;
        o.cipherPageSize = c.cipherPageSize;
        db.open(c.path, o);
        const QStringList tables = db.tableNames();
        QStringList queries;
        for (const QString &table : {QStringLiteral("t"), QStringLiteral("ti")})
            if (tables.contains(table))
                queries << QStringLiteral("SELECT * FROM ") + table;
        const RecordSet indexes = db.snapshot(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        for (const QVariantList &index : indexes.rows()) {
            if (index.value(0).toString() == QLatin1String("ti_b"))
                queries << QStringLiteral("SELECT rowid FROM ti INDEXED BY ti_b ORDER BY b");
            if (index.value(0).toString() == QLatin1String("t_nazwa"))
                queries << QStringLiteral("SELECT id, nazwa FROM t INDEXED BY t_nazwa ORDER BY nazwa");
        }
        for (const QString &sql : std::as_const(queries)) {
            Cursor rows = db.cursor(sql);
            while (rows.next())
                for (int i = 0; i < rows.fieldCount(); ++i)
                    rows.value(i);
        }
        return QStringLiteral("sound");
    } catch (const DbError &e) {
        if ((e.number() == err::Corrupt || e.number() == err::NotDatabase)
            && e.message().contains(QLatin1String("uszkodzony")))
            return QStringLiteral("damaged");
        return QStringLiteral("error %1: %2").arg(e.number()).arg(e.message());
    }
}

QString checked(const Case &c)
{
    try {
        return integrityCheck(c.path, c.password).isEmpty() ? QStringLiteral("ok") : QStringLiteral("problems");
    } catch (const DbError &e) {
        return QStringLiteral("error %1").arg(e.number());
    }
}

QString repaired(const Case &c)
{
    try {
        const RepairReport report = repairDatabase(c.path, c.password, c.path + QStringLiteral(".naprawiona.mdb"));
        return report.complete() ? QStringLiteral("complete") : QStringLiteral("partial");
    } catch (const DbError &e) {
        return QStringLiteral("error %1").arg(e.number());
    }
}

// The bound of one file's work in a child: a file takes milliseconds, so
// only a hang reaches it, however loaded the machine.
constexpr unsigned kSecondsPerFile = 120;
// The address space a child may add to what it has when it starts (the
// page memory's reserved range is in that already): a block asked for on
// the word of a garbage cell fails instead of taking the machine's memory.
constexpr rlim_t kMoreAddressSpace = rlim_t(2) << 30;
// The children working at once, each through its share of the files.
constexpr std::size_t kChildren = 4;

long vmSizeKb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stol(line.substr(7));
    return 0;
}

[[noreturn]] void childWork(const std::vector<Case> &cases, const std::vector<std::size_t> &todo, int out)
{
    // A crash ends the child at once, without the test library's handler.
    for (const int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGALRM})
        std::signal(sig, SIG_DFL);
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlim_t space = rlim_t(vmSizeKb()) * 1024 + kMoreAddressSpace;
    rlimit addressSpace{space, space};
    ::setrlimit(RLIMIT_AS, &addressSpace);
    for (const std::size_t i : todo) {
        const Case &c = cases[i];
        if (c.cipherPageSize)
            rememberCipherPageSize(c.path, c.cipherPageSize);
        ::alarm(kSecondsPerFile);
        const QString l = listed(c);
        const QString k = checked(c);
        const auto started = std::chrono::steady_clock::now();
        const QString r = repaired(c);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        const QByteArray line = QByteArray::number(qulonglong(i)) + '\t' + l.toUtf8().replace('\n', ' ') + '\t'
                                + k.toUtf8() + '\t' + r.toUtf8() + '\t' + QByteArray::number(ms) + '\n';
        for (qsizetype at = 0; at < line.size();) {
            const ssize_t n = ::write(out, line.constData() + at, size_t(line.size() - at));
            if (n <= 0)
                ::_exit(3);
            at += n;
        }
    }
    ::_exit(0);
}

// Runs every case in children working at once, each through its share; a
// child that ends at a file without finishing it (a signal: a crash, the
// time bound's SIGALRM, the memory bound) marks that file, and a new child
// goes on after it.
std::vector<Row> runAll(const std::vector<Case> &cases)
{
    std::vector<Row> rows(cases.size());
    std::vector<std::vector<std::size_t>> shares(kChildren);
    for (std::size_t i = 0; i < cases.size(); ++i)
        shares[i % kChildren].push_back(i);
    struct Child {
        pid_t pid = -1;
        int fd = -1;
        QByteArray out;
        std::vector<std::size_t> *share = nullptr;
    };
    for (;;) {
        std::vector<Child> children;
        for (auto &share : shares) {
            if (share.empty())
                continue;
            int fds[2];
            if (::pipe(fds) != 0)
                qFatal("pipe");
            const pid_t pid = ::fork();
            if (pid < 0)
                qFatal("fork");
            if (pid == 0) {
                ::close(fds[0]);
                childWork(cases, share, fds[1]);
            }
            ::close(fds[1]);
            children.push_back({pid, fds[0], {}, &share});
        }
        if (children.empty())
            break;
        for (std::size_t open = children.size(); open > 0;) {
            std::vector<pollfd> polled;
            for (const Child &c : children)
                polled.push_back({c.fd, POLLIN, 0});
            if (::poll(polled.data(), polled.size(), -1) < 0)
                continue;
            for (std::size_t k = 0; k < children.size(); ++k) {
                if (children[k].fd < 0 || !(polled[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buf[4096];
                const ssize_t n = ::read(children[k].fd, buf, sizeof buf);
                if (n > 0) {
                    children[k].out.append(buf, n);
                } else {
                    ::close(children[k].fd);
                    children[k].fd = -1;
                    --open;
                }
            }
        }
        for (Child &c : children) {
            int status = 0;
            ::waitpid(c.pid, &status, 0);
            for (const QByteArray &line : c.out.split('\n')) {
                const QList<QByteArray> f = line.split('\t');
                if (f.size() != 5)
                    continue;
                Row &row = rows[std::size_t(f[0].toULongLong())];
                row.done = true;
                row.listed = QString::fromUtf8(f[1]);
                row.checked = QString::fromUtf8(f[2]);
                row.repaired = QString::fromUtf8(f[3]);
                row.repairMs = f[4].toDouble();
            }
            std::vector<std::size_t> &share = *c.share;
            const auto first = std::find_if(share.begin(), share.end(), [&](std::size_t i) { return !rows[i].done; });
            if (first != share.end())
                rows[*first].ended = WIFSIGNALED(status)
                    ? QStringLiteral("killed by signal %1 (%2)").arg(WTERMSIG(status)).arg(QString::fromUtf8(strsignal(WTERMSIG(status))))
                    : QStringLiteral("exit %1").arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            share.erase(share.begin(), first == share.end() ? share.end() : first + 1);
        }
    }
    return rows;
}

// A varint of `length` bytes (1 to 9) holding the largest value it can.
QByteArray largestVarint(int length)
{
    QByteArray v(length, char(0xFF));
    if (length < 9)
        v[length - 1] = char(0x7F);
    return v;
}

int varintLength(const QByteArray &image, qsizetype at)
{
    int n = 1;
    while (n < 9 && at + n - 1 < image.size() && (quint8(image.at(at + n - 1)) & 0x80))
        ++n;
    return n;
}

} // namespace

class TstDamagedFiles : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::mt19937_64 m_random{20261216};

    // The generator's own numbers (not a distribution of the standard
    // library, which may differ from one library to another): the same
    // files everywhere.
    quint64 below(quint64 n) { return m_random() % n; }

    QByteArray randomBytes(int n)
    {
        QByteArray b(n, '\0');
        for (char &c : b)
            c = char(below(256));
        return b;
    }

    Base makeBase(const QString &label, const QString &password, int pageSize)
    {
        Base b;
        b.label = label;
        b.password = password;
        b.pageSize = pageSize;
        const QString path = m_dir.filePath(label + QStringLiteral(".mdb"));
        QStringList roots;
        {
            Database db;
            OpenOptions o;
            o.password = password;
            o.create = true;
            o.cipherPageSize = password.isEmpty() ? 0 : pageSize;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
            db.executeScript(kFill);
            const RecordSet r = db.snapshot(QStringLiteral("SELECT name, rootpage FROM sqlite_master WHERE rootpage > 0"));
            for (const QVariantList &row : r.rows())
                roots << row.value(0).toString() + QLatin1Char(':') + row.value(1).toString();
        }
        b.file = fileBytes(path);
        if (password.isEmpty()) {
            b.image = b.file;
        } else {
            b.cipher.emplace(password.toUtf8(), b.file, pageSize);
            b.image = b.cipher->odszyfruj(b.file).value_or(QByteArray());
        }
        if (b.image.isEmpty())
            return b;
        b.pages = fixture::stronyDrzewa(b.image, 1, pageSize);
        for (const QString &root : std::as_const(roots)) {
            const auto tree = fixture::stronyDrzewa(b.image, root.section(u':', 1).toLongLong(), pageSize);
            b.pages.insert(b.pages.end(), tree.begin(), tree.end());
            if (root.section(u':', 0, 0) == QLatin1String("ti_b"))
                b.tiB = tree;
        }
        return b;
    }

    // A random page of the kinds `accept` takes that has a cell.
    template <typename F>
    const fixture::StronaDrzewa &pageOf(const std::vector<fixture::StronaDrzewa> &pages, F accept)
    {
        std::vector<const fixture::StronaDrzewa *> fit;
        for (const auto &p : pages)
            if (accept(p) && !p.komorki.empty())
                fit.push_back(&p);
        Q_ASSERT(!fit.empty());
        return *fit[below(fit.size())];
    }

    // Overwrites the image from `at` with `bytes`, within the page's content
    // (never its reserve, nor past the file's end).
    void put(const Base &b, QByteArray &image, qsizetype at, const QByteArray &bytes)
    {
        const qsizetype pageEnd = (at / b.pageSize + 1) * b.pageSize - (b.cipher ? fixture::SzyfrStron::kZapas : 0);
        const qsizetype n = std::min<qsizetype>(bytes.size(), pageEnd - at);
        if (n > 0)
            image.replace(at, n, bytes.left(n));
    }

    // The damaged file of `b`.
    QByteArray damaged(const Base &b, Damage d)
    {
        if (d == Damage::Ciphertext) {
            QByteArray file = b.file;
            // Never the salt: a file whose salt changed cannot be told from
            // a wrong password.
            const qsizetype at = qsizetype(16 + below(quint64(file.size() - 16)));
            const qsizetype n = std::min<qsizetype>(qsizetype(1 + below(64)), file.size() - at);
            for (qsizetype i = 0; i < n; ++i)
                file[at + i] = char(file.at(at + i) ^ char(1 + below(255)));
            return file;
        }
        QByteArray image = b.image;
        const auto cellOf = [&](const fixture::StronaDrzewa &p) { return p.komorki[below(p.komorki.size())]; };
        switch (d) {
        case Damage::Bytes: {
            // Not the file's first 16 bytes: without them a plain file looks
            // like an encrypted one, and an encrypted file's are its salt.
            const qsizetype at = qsizetype(16 + below(quint64(image.size() - 16)));
            put(b, image, at, randomBytes(int(1 + below(200))));
            break;
        }
        case Damage::TableLeafCell:
            put(b, image, cellOf(pageOf(b.pages, [](const auto &p) { return p.rodzaj == 0x0D; })),
                randomBytes(int(4 + below(21))));
            break;
        case Damage::IndexLeafCell:
            put(b, image, cellOf(pageOf(b.pages, [](const auto &p) { return p.rodzaj == 0x0A; })),
                randomBytes(int(4 + below(21))));
            break;
        case Damage::InteriorCell:
            put(b, image, cellOf(pageOf(b.pages, [](const auto &p) { return !p.lisc(); })),
                randomBytes(int(4 + below(21))));
            break;
        case Damage::CellCount: {
            const auto &p = pageOf(b.pages, [](const auto &) { return true; });
            const quint64 count = p.komorki.size();
            const quint64 lie = below(2) ? count + 1 + below(5) : count + 1 + below(0xFFFF - count);
            put(b, image, p.naglowek + 3, QByteArray{char(lie >> 8), char(lie & 0xFF)});
            break;
        }
        case Damage::PayloadSize: {
            // Leaves of either tree and interior pages of an index hold a
            // payload size, after the child's page number on the latter.
            const auto &p = pageOf(b.pages, [](const auto &q) { return q.rodzaj != 0x05; });
            const qsizetype at = cellOf(p) + (p.lisc() ? 0 : 4);
            const int length = varintLength(image, at);
            switch (below(3)) {
            case 0: put(b, image, at, largestVarint(length)); break;   // as large as its bytes hold
            case 1: put(b, image, at, largestVarint(4)); break;        // about 256 MB
            default: put(b, image, at, largestVarint(9)); break;       // the largest of all
            }
            break;
        }
        case Damage::IndexLeafFF: {
            const auto &p = pageOf(b.tiB, [](const auto &q) { return q.rodzaj == 0x0A; });
            put(b, image, cellOf(p), QByteArray(16, char(0xFF)));
            break;
        }
        case Damage::Ciphertext:
            break;
        }
        return b.cipher ? b.cipher->zaszyfruj(image) : image;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void damagedFilesGiveTheMessageAndRepairEnds()
    {
        const QString password = QStringLiteral("Zażółć gęślą jaźń 7");
        std::vector<Base> bases;
        bases.push_back(makeBase(QStringLiteral("plain 1 KB"), {}, 1024));
        bases.push_back(makeBase(QStringLiteral("plain 4 KB"), {}, 4096));
        bases.push_back(makeBase(QStringLiteral("encrypted 1 KB"), password, 1024));
        bases.push_back(makeBase(QStringLiteral("encrypted 4 KB"), password, 4096));
        for (const Base &b : bases) {
            QVERIFY2(!b.image.isEmpty(), qPrintable(b.label));
            // Every kind of tree page is there: the damage reaches interior
            // pages and leaves of tables and of indexes.
            for (const quint8 kind : {0x02, 0x05, 0x0A, 0x0D})
                QVERIFY2(std::any_of(b.pages.begin(), b.pages.end(), [&](const auto &p) { return p.rodzaj == kind; }),
                         qPrintable(b.label + QStringLiteral(": page kind %1").arg(kind)));
        }

        std::vector<Case> cases;
        for (const Base &b : bases) {
            std::vector<Damage> kinds{Damage::Bytes,     Damage::TableLeafCell, Damage::IndexLeafCell,
                                      Damage::InteriorCell, Damage::CellCount,  Damage::PayloadSize,
                                      Damage::IndexLeafFF};
            if (b.cipher)
                kinds.push_back(Damage::Ciphertext);
            const int files = b.cipher ? 24 : 100;
            for (int i = 0; i < files; ++i) {
                Case c;
                c.damage = kinds[std::size_t(i) % kinds.size()];
                c.label = QStringLiteral("%1 #%2, %3").arg(b.label).arg(i).arg(QLatin1String(damageName(c.damage)));
                c.path = m_dir.filePath(QStringLiteral("%1 %2.mdb").arg(b.label).arg(i));
                c.password = b.password;
                c.cipherPageSize = b.cipher ? b.pageSize : 0;
                QFile f(c.path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                QVERIFY(f.write(damaged(b, c.damage)) > 0);
                cases.push_back(c);
            }
        }

        const std::vector<Row> rows = runAll(cases);
        QStringList failures;
        int sound = 0, damagedMessage = 0, crashes = 0;
        double slowest = 0;
        QString slowestLabel;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            const Row &r = rows[i];
            if (!r.done) {
                ++crashes;
                failures << c.label + QStringLiteral(": ") + (r.ended.isEmpty() ? QStringLiteral("not run") : r.ended);
                continue;
            }
            if (r.repairMs > slowest) {
                slowest = r.repairMs;
                slowestLabel = c.label;
            }
            sound += r.listed == QLatin1String("sound");
            damagedMessage += r.listed == QLatin1String("damaged");
            if (r.listed != QLatin1String("sound") && r.listed != QLatin1String("damaged"))
                failures << c.label + QStringLiteral(": listed: ") + r.listed;
            // What the list found damaged the check finds too.
            else if (r.listed == QLatin1String("damaged") && r.checked == QLatin1String("ok"))
                failures << c.label + QStringLiteral(": the list found damage, the check none");
            // The index's damaged cell is read by the ordered list.
            else if (c.damage == Damage::IndexLeafFF && r.listed != QLatin1String("damaged"))
                failures << c.label + QStringLiteral(": read as sound");
        }
        qInfo("%zu files: %d read as sound, %d gave the damaged database message; %d ended their child (crash or "
              "bound); slowest repair %.0f ms (%s)",
              cases.size(), sound, damagedMessage, crashes, slowest, qPrintable(slowestLabel));
        for (const QString &f : std::as_const(failures))
            qWarning("%s", qPrintable(f));
        QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + QStringLiteral(" files failed (listed above)")));
    }
};

QTEST_GUILESS_MAIN(TstDamagedFiles)
#include "tst_damagedfiles.moc"
