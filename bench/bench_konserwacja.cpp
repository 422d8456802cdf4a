// Maintenance of a large encrypted database beside a plain copy of the same
// file, measured in one run: the backup copy (platform::db::copyDatabase:
// the file's pages copied inside a read transaction, compared with the file
// byte for byte and every page's HMAC checked inside the same transaction,
// flushed) and the compaction (compactDatabase: a compacted copy, flushed,
// verified, put in the file's place), each against a plain copy of the same
// file flushed to the disk (QFile::copy and fsync), as both operations flush
// theirs; and the backup copy over the previous copy (which the full
// integrity check of the new copy must pass first) against that plain copy
// plus the integrity check alone of the file. Beside the compaction, the engine's own export of the same file
// alone (VACUUM INTO a new file through the page cipher, flushed, nothing
// verified): the floor of any compaction through this engine. Then the
// repair (repairDatabase into a new file) of a copy of the file whose one
// damaged page is the only page of a small table without an index, and of
// a copy whose damaged page is the last of a table of 3,001 rows 7,919
// rowids apart, and of a copy whose damaged page is that table's root
// (every row then read from pages no tree reaches), and of a copy whose
// damaged page is an interior page of the large indexed table, each
// against the repair of the same file undamaged.
//
//   PELIKOR_BENCH_MB   size of the database in megabytes (default 256)
//   PELIKOR_BENCH_PAGE cipher page size of the database: 4096 (the size of
//                      new databases, default) or 1024 (older files)

#include "goals.h"

#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/pagecipher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace platform::db;

// The backup copies the file as the plain copy does and reads both files
// once more for its proof (the comparison and the pages' HMAC, shared
// between threads), while the disk takes the copy: within twice the copy.
PELIKOR_GOAL("backup copy",
             bench::shown(bench::value("backup_s", "s"))
                 .floor("plain copy of the same file, both flushed; the middle ratio of the rounds",
                        bench::value("plain_s", "s"), 2, bench::value("backup_ratio", "×")));
// A backup copy that takes the place of the previous one must pass the
// full integrity check first (every index compared with its table): the
// check decrypts and reads every page once more, which no copy avoids.
// So the backup over its previous copy is held to the flushed plain copy
// plus the program's integrity check alone of the same file, within 1.3×
// that sum. Beside it, the same ratio of the processor time the process
// spent (all its threads): the work itself, which a loaded machine does not
// change. The wall ratio rises above it under load, since the proof's
// threads, which an idle machine's free cores hide, then wait for a
// processor as every other thread does.
PELIKOR_GOAL("backup over the previous copy",
             bench::shown(bench::value("backup_over_s", "s"))
                 .floor("plain copy + the integrity check alone of the same file; the middle ratio of the rounds",
                        bench::value("plain_and_check_s", "s"), 1.3, bench::value("backup_over_ratio", "×"))
                 .beside("processor time ratio", bench::value("backup_over_cpu_ratio", "×"))
                 .beside("plain copy", bench::value("plain_s", "s"))
                 .beside("integrity check", bench::value("check_s", "s")));
// The compaction cannot come near a plain copy: it decrypts every page,
// rebuilds every table and index and encrypts every page again in the
// engine's export (VACUUM INTO through the page cipher), in one thread: the
// encryption alone (AES-256-CBC and HMAC-SHA1 of every page, twice) costs
// several times the flushed copy, the b-trees are built anew besides, and
// a loaded machine widens the gap, since the export waits for a processor
// and the copy for the disk. So the goal holds the compaction to what the
// engine allows: the export of the same file in the same run, plus what the
// compaction adds to it (one verifying read of the new file, every page
// decrypted and checked, and the row counts of both files), within twice
// the export. The ratio to the plain copy stands beside it.
PELIKOR_GOAL("compaction",
             bench::shown(bench::value("compaction_s", "s"))
                 .floor("the engine's own export alone of the same file, in turns; the middle ratio of the rounds",
                        bench::value("export_s", "s"), 2, bench::value("compaction_export_ratio", "×"))
                 .beside("compaction ÷ plain copy", bench::value("compaction_ratio", "×"))
                 .beside("plain copy", bench::value("plain_s", "s")));

// Reading past one damaged page of a table that holds a few rows costs
// about what that table holds, not the file's budget of single reads: the
// repair then takes little more than one of the file undamaged (which reads
// every row, writes and checks the new file).
PELIKOR_GOAL("repair with one damaged page of a small table without an index",
             bench::shown(bench::value("repair_damaged_s", "s"))
                 .floor("repair of the same file undamaged, in turns; the middle ratio of the rounds",
                        bench::value("repair_s", "s"), 2, bench::value("repair_damaged_ratio", "×")));

// Past the damaged last page of a table whose rows lie far apart the walk
// reads only as far as its own budget allows, which follows the rows the
// table shows, not the rowids that could lie beyond.
PELIKOR_GOAL("repair with the last page of a table of 3,001 rows 7,919 apart damaged",
             bench::shown(bench::value("repair_sparse_s", "s"))
                 .floor("repair of the same file undamaged, in turns; the middle ratio of the rounds",
                        bench::value("repair_s", "s"), 2, bench::value("repair_sparse_ratio", "×")));

// A damaged root page leaves every other page of its table outside any
// tree: the repair finds them among the file's pages as stored (each read,
// decrypted and checked once) and puts their rows back; that costs about
// one more read of the file, not a search per row.
PELIKOR_GOAL("repair with the root page of a table of 3,001 rows damaged (its rows read from pages no tree reaches)",
             bench::shown(bench::value("repair_loose_s", "s"))
                 .floor("repair of the same file undamaged, in turns; the middle ratio of the rounds",
                        bench::value("repair_s", "s"), 2, bench::value("repair_loose_ratio", "×")));

// An interior page of a large table with an index damaged: the rows of
// its leaves are read past it, and each read that needs the page fails
// alone (the read transaction goes on).
PELIKOR_GOAL("repair with an interior page of the large indexed table damaged",
             bench::shown(bench::value("repair_interior_s", "s"))
                 .floor("repair of the same file undamaged, in turns; the middle ratio of the rounds",
                        bench::value("repair_s", "s"), 2, bench::value("repair_interior_ratio", "×")));

namespace {

// Writes what the file at `path` holds to the disk.
void flush(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int mb = qEnvironmentVariableIsSet("PELIKOR_BENCH_MB") ? qEnvironmentVariableIntValue("PELIKOR_BENCH_MB") : 256;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Duza.mdb"));
    const QString password = QStringLiteral("haslo bazy");
    {
        Database db;
        OpenOptions o;
        o.password = password;
        o.create = true;
        o.cipherPageSize = qEnvironmentVariableIntValue("PELIKOR_BENCH_PAGE") == 1024 ? 1024 : 4096;
        db.open(path, o);
        db.executeScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nazwa TEXT COLLATE PLCI, dane TEXT);"
                                        "CREATE INDEX t_nazwa ON t (nazwa);"
                                        "CREATE TABLE r (id INTEGER PRIMARY KEY, numer TEXT, bank TEXT);"
                                        "INSERT INTO r VALUES (1, '12 1020 0000 0000 0000 0000 0001', 'Bank');"));
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral("INSERT INTO t (nazwa, dane) VALUES (?, ?)"));
        const qint64 rows = qint64(mb) * 1024 * 1024 / 1100;
        for (qint64 i = 0; i < rows; ++i) {
            ins.bindText(1, QStringLiteral("Kontrahent %1").arg(i));
            ins.bindText(2, QString(1000, QChar(u'a' + int(i % 26))));
            ins.exec();
            ins.reset();
        }
        // Written last, so that the file's last page is the last page of
        // this table's rows.
        db.execute(QStringLiteral("CREATE TABLE rzadka (id INTEGER PRIMARY KEY, nazwa TEXT)"));
        Statement sparse = db.prepare(QStringLiteral("INSERT INTO rzadka VALUES (?, ?)"));
        for (qint64 i = 1; i <= 3001; ++i) {
            sparse.bindInt(1, i * 7919);
            sparse.bindText(2, QStringLiteral("Pozycja %1 ").arg(i) + QString(80, QChar(u'p')));
            sparse.exec();
            sparse.reset();
        }
        tx.commit();
    }
    const double size = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    // Operations compared with each other run in turns, three rounds of
    // each in the same order, so that each ratio compares runs made under
    // the same load: the seconds of each run, operation by operation. The
    // time shown is the best run (on a shared machine the other processes'
    // load only ever adds time), the ratio judged the middle one of the
    // rounds (middleRatio).
    auto inTurns = [](const std::vector<std::function<void(int)>> &runs) {
        std::vector<std::vector<double>> seconds(runs.size());
        for (int i = 0; i < 3; ++i)
            for (std::size_t k = 0; k < runs.size(); ++k) {
                QElapsedTimer t;
                t.start();
                runs[k](i);
                seconds[k].push_back(t.nsecsElapsed() / 1e9);
            }
        return seconds;
    };
    const auto best = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    const int pageSize = knownCipherPageSize(path);
    // The backup and what it is held to run in turns, round after round,
    // so that each ratio compares runs made under the same load: the
    // ratio of each round, the middle one of three counted (the times
    // shown are the best of each).
    const QString previous = dir.filePath(QStringLiteral("Kopia Duza.mdb"));
    copyDatabase(path, password, previous);
    double plain = 0, backup = 0, backupOver = 0, check = 0;
    std::vector<double> backupRatios, backupOverRatios, backupOverCpuRatios;
    for (int i = 0; i < 3; ++i) {
        double cpu = 0;   // the processor time of the last run timed
        const auto timed = [&cpu](const std::function<void()> &run) {
            const auto processor = [] {
                struct rusage u {};
                ::getrusage(RUSAGE_SELF, &u);
                return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
            };
            const double before = processor();
            QElapsedTimer t;
            t.start();
            run();
            cpu = processor() - before;
            return t.nsecsElapsed() / 1e9;
        };
        const double p = timed([&] {
            const QString copy = dir.filePath(QStringLiteral("kopia%1.bin").arg(i));
            QFile::copy(path, copy);
            flush(copy);
        });
        const double pCpu = cpu;
        const double b = timed([&] { copyDatabase(path, password, dir.filePath(QStringLiteral("Kopia Duza %1.mdb").arg(i))); });
        // The backup over the previous copy: the copy of the last run
        // stands, and is held and settled first, as the program does.
        const double o = timed([&] {
            const HeldTarget held(previous, password);
            copyDatabase(path, password, previous, true);
        });
        const double oCpu = cpu;
        const double c = timed([&] {
            if (!integrityCheck(path, password).isEmpty())
                std::fprintf(stderr, "the integrity check found the file damaged\n");
        });
        backupOverCpuRatios.push_back(oCpu / (pCpu + cpu));
        plain = i == 0 ? p : std::min(plain, p);
        backup = i == 0 ? b : std::min(backup, b);
        backupOver = i == 0 ? o : std::min(backupOver, o);
        check = i == 0 ? c : std::min(check, c);
        backupRatios.push_back(b / p);
        backupOverRatios.push_back(o / (p + c));
    }
    const auto middle = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto middleRatio = [&middle](const std::vector<double> &a, const std::vector<double> &b) {
        std::vector<double> r;
        for (std::size_t i = 0; i < a.size(); ++i)
            r.push_back(a[i] / b[i]);
        return middle(r);
    };
    const double backupRatio = middle(backupRatios);
    const double backupOverRatio = middle(backupOverRatios);
    const auto exportAndCompaction = inTurns({[&](int i) {
        const QString target = dir.filePath(QStringLiteral("eksport%1.mdb").arg(i));
        Database source;
        OpenOptions o;
        o.password = password;
        source.open(path, o);
        source.execute(QStringLiteral("PRAGMA cache_size = -2000"));
        // The new file encrypted with the same key and page size.
        const KeyForOpen key(target.toUtf8().constData(), password.toStdString(), pageSize);
        source.execute(QStringLiteral("PRAGMA main.page_size = %1").arg(pageSize));
        int reserve = kCipherReserve;
        sqlite3_file_control(source.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
        source.execute(QStringLiteral("PRAGMA main.synchronous = OFF"));
        source.execute(QStringLiteral("VACUUM INTO ?"), {target});
        source.close();
        flush(target);
    }, [&](int) { compactDatabase(path, password); }});
    const double exported = best(exportAndCompaction[0]);
    const double compact = best(exportAndCompaction[1]);
    const double compactionExportRatio = middleRatio(exportAndCompaction[1], exportAndCompaction[0]);
    // A copy of the file whose only page of r is damaged: any changed byte
    // makes an encrypted page fail its check.
    const QString damaged = dir.filePath(QStringLiteral("Uszkodzona.mdb"));
    {
        qint64 root = 0;
        {
            Database db;
            OpenOptions o;
            o.password = password;
            db.open(path, o);
            root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'r'")).toLongLong();
        }
        QFile::copy(path, damaged);
        QFile f(damaged);
        if (!f.open(QIODevice::ReadWrite) || !f.seek((root - 1) * pageSize + 200) || f.write("\xA5\xA5\xA5\xA5", 4) != 4)
            return 1;
    }
    // A copy whose last page, the last of rzadka's rows, is damaged.
    const QString sparseDamaged = dir.filePath(QStringLiteral("Rzadka.mdb"));
    {
        QFile::copy(path, sparseDamaged);
        QFile f(sparseDamaged);
        if (!f.open(QIODevice::ReadWrite) || !f.seek(f.size() - pageSize + 200) || f.write("\xA5\xA5\xA5\xA5", 4) != 4)
            return 1;
    }
    // A copy whose root page of rzadka is damaged: its leaves lie outside
    // every tree.
    const QString looseDamaged = dir.filePath(QStringLiteral("Korzen.mdb"));
    {
        qint64 root = 0;
        {
            Database db;
            OpenOptions o;
            o.password = password;
            db.open(path, o);
            root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'rzadka'")).toLongLong();
        }
        QFile::copy(path, looseDamaged);
        QFile f(looseDamaged);
        if (!f.open(QIODevice::ReadWrite) || !f.seek((root - 1) * pageSize + 200) || f.write("\xA5\xA5\xA5\xA5", 4) != 4)
            return 1;
    }
    // A copy whose interior page of t in the middle of its tree is damaged:
    // the rows of every leaf below it are reached only through t's index,
    // each read alone, and each of the index's rowids under the page fails.
    const QString interiorDamaged = dir.filePath(QStringLiteral("Wewnetrzna.mdb"));
    {
        qint64 interior = 0;
        {
            Database db;
            OpenOptions o;
            o.password = password;
            db.open(path, o);
            const qint64 children = db.scalar(QStringLiteral("SELECT count(*) FROM dbstat WHERE name = 't' "
                                                             "AND pagetype = 'internal' AND length(path) = 5"))
                                        .toLongLong();
            interior = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 't' AND pagetype = 'internal' "
                                                "AND length(path) = 5 ORDER BY path LIMIT 1 OFFSET ?"),
                                 {children / 2})
                           .toLongLong();
        }
        if (interior <= 1) {
            std::fprintf(stderr, "t has no interior page below its root\n");
            return 1;
        }
        QFile::copy(path, interiorDamaged);
        QFile f(interiorDamaged);
        if (!f.open(QIODevice::ReadWrite) || !f.seek((interior - 1) * pageSize + 200)
            || f.write("\xA5\xA5\xA5\xA5", 4) != 4)
            return 1;
    }
    {
        // The damage is where it is meant to be: rzadka's largest rowid
        // cannot be read, its first rows can.
        Database db;
        OpenOptions o;
        o.password = password;
        db.open(sparseDamaged, o);
        if (db.scalar(QStringLiteral("SELECT nazwa FROM rzadka WHERE id = 7919")).isNull())
            return 1;
        bool lastRead = true;
        try {
            db.scalar(QStringLiteral("SELECT max(id) FROM rzadka"));
        } catch (const DbError &) {
            lastRead = false;
        }
        if (lastRead) {
            std::fprintf(stderr, "the last page of the file is not rzadka's last\n");
            return 1;
        }
    }
    auto repairInto = [&](const QString &from, int i) {
        const QString target = dir.filePath(QStringLiteral("Naprawiona%1.mdb").arg(i));
        const RepairReport report = repairDatabase(from, password, target);
        QFile::remove(target);
        return report;
    };
    RepairReport damagedReport, sparseReport, looseReport, interiorReport;
    const auto repairs = inTurns({[&](int i) { repairInto(path, i); },
                                  [&](int i) { damagedReport = repairInto(damaged, i); },
                                  [&](int i) { sparseReport = repairInto(sparseDamaged, i); },
                                  [&](int i) { looseReport = repairInto(looseDamaged, i); },
                                  [&](int i) { interiorReport = repairInto(interiorDamaged, i); }});
    const double repair = best(repairs[0]);
    const double repairDamaged = best(repairs[1]);
    const double repairSparse = best(repairs[2]);
    const double repairLoose = best(repairs[3]);
    const double repairInterior = best(repairs[4]);
    if (interiorReport.rowsLost != 0 || interiorReport.lostAtLeast) {
        std::fprintf(stderr, "rows of t's leaves below the damaged interior page were lost (%lld)\n",
                     interiorReport.rowsLost);
        return 1;
    }
    if (looseReport.rowsPutBack != 3001) {
        std::fprintf(stderr, "the rows of rzadka's leaves were not put back (%lld)\n", looseReport.rowsPutBack);
        return 1;
    }

    std::printf("database %.0f MB (encrypted, %d-byte cipher pages); best of 3 runs\n", size, pageSize);
    std::printf("plain file copy, flushed   %7.2f s\n", plain);
    std::printf("backup copy                %7.2f s  %.2fx (the middle ratio of the rounds)\n", backup, backupRatio);
    std::printf("integrity check alone      %7.2f s  %.2fx\n", check, check / plain);
    std::printf("backup over previous copy  %7.2f s  %.2fx the plain copy and the check (the middle ratio of the "
                "rounds)\n",
                backupOver, backupOverRatio);
    std::printf("the engine's export alone  %7.2f s  %.2fx\n", exported, exported / plain);
    std::printf("compaction                 %7.2f s  %.2fx\n", compact, compact / plain);
    std::printf("repair                     %7.2f s  %.2fx\n", repair, repair / plain);
    std::printf("repair, one page of a small table damaged %7.2f s  %.2fx the undamaged (%lld rows copied, "
                "%lld lost%s)\n",
                repairDamaged, repairDamaged / repair, damagedReport.rowsCopied, damagedReport.rowsLost,
                damagedReport.lostAtLeast ? " at least" : "");
    std::printf("repair, last page of 3,001 rows 7,919 apart damaged %7.2f s  %.2fx the undamaged (%lld rows "
                "copied, %lld lost%s)\n",
                repairSparse, repairSparse / repair, sparseReport.rowsCopied, sparseReport.rowsLost,
                sparseReport.lostAtLeast ? " at least" : "");
    std::printf("repair, root page of 3,001 rows damaged %7.2f s  %.2fx the undamaged (%lld rows copied, %lld put "
                "back from pages no tree reaches, %lld lost%s)\n",
                repairLoose, repairLoose / repair, looseReport.rowsCopied, looseReport.rowsPutBack,
                looseReport.rowsLost, looseReport.lostAtLeast ? " at least" : "");
    std::printf("repair, an interior page of t damaged (rows below it read through its index) %7.2f s  %.2fx the "
                "undamaged (%lld rows copied, %lld put back from pages no tree reaches, %lld lost%s)\n",
                repairInterior, repairInterior / repair, interiorReport.rowsCopied, interiorReport.rowsPutBack,
                interiorReport.rowsLost, interiorReport.lostAtLeast ? " at least" : "");
    bench::record("plain_s", plain);
    bench::record("backup_s", backup);
    bench::record("export_s", exported);
    bench::record("compaction_s", compact);
    bench::record("backup_ratio", backupRatio);
    bench::record("backup_over_s", backupOver);
    bench::record("check_s", check);
    bench::record("backup_over_ratio", backupOverRatio);
    bench::record("plain_and_check_s", plain + check);
    bench::record("backup_over_cpu_ratio", middle(backupOverCpuRatios));
    bench::record("compaction_ratio", compact / plain);
    bench::record("repair_s", repair);
    bench::record("repair_damaged_s", repairDamaged);
    bench::record("repair_sparse_s", repairSparse);
    bench::record("repair_loose_s", repairLoose);
    bench::record("repair_interior_s", repairInterior);
    bench::record("compaction_export_ratio", compactionExportRatio);
    bench::record("repair_damaged_ratio", middleRatio(repairs[1], repairs[0]));
    bench::record("repair_sparse_ratio", middleRatio(repairs[2], repairs[0]));
    bench::record("repair_loose_ratio", middleRatio(repairs[3], repairs[0]));
    bench::record("repair_interior_ratio", middleRatio(repairs[4], repairs[0]));
    // The goals' lines say what was met; the exit code only tells a failure.
    bench::reportGoals();
    return 0;
}
