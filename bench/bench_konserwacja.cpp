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

#include "platform/db/database.h"
#include "platform/db/maintenance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace platform::db;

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
    QElapsedTimer t;

    t.start();
    QFile::copy(path, dir.filePath(QStringLiteral("kopia.bin")));
    const double plain = t.elapsed() / 1000.0;

    t.restart();
    copyDatabase(path, password, dir.filePath(QStringLiteral("Kopia Duza.mdb")));
    const double backup = t.elapsed() / 1000.0;

    t.restart();
    compactDatabase(path, password);
    const double compact = t.elapsed() / 1000.0;

    std::printf("database %.0f MB (encrypted, %d-byte cipher pages)\n", size, knownCipherPageSize(path));
    std::printf("plain file copy   %7.2f s\n", plain);
    std::printf("backup copy       %7.2f s  %.2fx\n", backup, backup / plain);
    std::printf("compaction        %7.2f s  %.2fx\n", compact, compact / plain);
    return 0;
}
