// Maintenance of a large encrypted database beside a plain copy of the same
// file, measured in one run: the backup copy (platform::db::copyDatabase:
// the file's pages copied inside a read transaction, then read back once)
// and the compaction (compactDatabase: a compacted copy, verified, put in
// the file's place), each against QFile::copy of the same file. Goals:
// the backup within 3 times and the compaction within 6 times the plain
// copy.
//
//   PELIKOR_BENCH_MB   size of the database in megabytes (default 256;
//                      the goal is stated for 1024)
//   PELIKOR_BENCH_PAGE cipher page size of the database: 4096 (the size of
//                      new databases, default) or 1024 (older files)

#include "goals.h"

#include "platform/db/database.h"
#include "platform/db/maintenance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace platform::db;

PELIKOR_GOAL("backup copy ÷ plain copy of the same file",
             (bench::value("backup_ratio", "×") <= 3).beside("backup", bench::value("backup_s", "s"))
                 .beside("plain copy", bench::value("plain_s", "s")));
PELIKOR_GOAL("compaction ÷ plain copy of the same file",
             (bench::value("compaction_ratio", "×") <= 6).beside("compaction", bench::value("compaction_s", "s"))
                 .beside("plain copy", bench::value("plain_s", "s")));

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
                                        "CREATE INDEX t_nazwa ON t (nazwa);"));
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral("INSERT INTO t (nazwa, dane) VALUES (?, ?)"));
        const qint64 rows = qint64(mb) * 1024 * 1024 / 1100;
        for (qint64 i = 0; i < rows; ++i) {
            ins.bindText(1, QStringLiteral("Kontrahent %1").arg(i));
            ins.bindText(2, QString(1000, QChar(u'a' + int(i % 26))));
            ins.exec();
            ins.reset();
        }
        tx.commit();
    }
    const double size = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    // Each operation three times, the best run counted: on a shared machine
    // the other processes' load only ever adds time.
    auto best = [](const std::function<void(int)> &run) {
        double fastest = 0;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            run(i);
            const double s = t.nsecsElapsed() / 1e9;
            if (i == 0 || s < fastest)
                fastest = s;
        }
        return fastest;
    };
    const double plain = best([&](int i) {
        QFile::copy(path, dir.filePath(QStringLiteral("kopia%1.bin").arg(i)));
    });
    const double backup = best([&](int i) {
        copyDatabase(path, password, dir.filePath(QStringLiteral("Kopia Duza %1.mdb").arg(i)));
    });
    const double compact = best([&](int) { compactDatabase(path, password); });

    std::printf("database %.0f MB (encrypted, %d-byte cipher pages); best of 3 runs\n", size,
                knownCipherPageSize(path));
    std::printf("plain file copy   %7.2f s\n", plain);
    std::printf("backup copy       %7.2f s  %.2fx\n", backup, backup / plain);
    std::printf("compaction        %7.2f s  %.2fx\n", compact, compact / plain);
    bench::record("plain_s", plain);
    bench::record("backup_s", backup);
    bench::record("compaction_s", compact);
    bench::record("backup_ratio", backup / plain);
    bench::record("compaction_ratio", compact / plain);
    // The goals' lines say what was met; the exit code only tells a failure.
    bench::reportGoals();
    return 0;
}
