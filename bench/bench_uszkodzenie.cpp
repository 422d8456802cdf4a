// The integrity check and the repair of a small file (0.68 MB, plain) with
// one 9,000-byte damage over a leaf of a table: random bytes, the first of
// them a cell that claims a text of almost 1 GB whose pages do not exist.
// An engine that takes a block of that size for the text on the cell's
// word, and a page memory that zeroes all of it when it is freed, bring
// every page of the block into memory: seconds and a gigabyte for a file
// of less than a megabyte. Each run is a child process of its own, so its
// time and peak memory are its own (and a crash is a failed goal, not a
// lost run); the undamaged file's check stands beside the damaged one's.
//
// Then the repair of a company file of about 50 MB made by the wizard, its
// cash register holding 140,000 documents, with one leaf of `kadok`
// overwritten by random bytes: its time against the repair of the same
// file undamaged, and the process's peak memory (a repair whose caches, or
// whose copies of the indexes' entries, grow with the file would grow
// past it).

#include "goals.h"

#include "bazomir/wizard.h"
#include "fixtures/stronybazy.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/pagememory.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::db;

// The stock command-line tools check this file in about 0.02 s and 5 MB.
PELIKOR_GOAL("integrity check of a 0.68 MB file with a 9,000-byte damage",
             (bench::value("check_damaged_s", "s") < 0.3)
                 .floor("the check of the file undamaged", bench::value("check_s", "s"), 3));
PELIKOR_GOAL("the same check: peak memory of the process",
             bench::shown(bench::value("check_damaged_MB", "MB"))
                 .floor("that of the check of the file undamaged", bench::value("check_MB", "MB"), 2));
PELIKOR_GOAL("repair of the same file: peak memory of the process",
             (bench::value("repair_damaged_MB", "MB") < 64)
                 .withoutFloor("the file undamaged is not repaired in this run")
                 .beside("time", bench::value("repair_damaged_s", "s")));
PELIKOR_GOAL("repair of a company file of 50 MB with one damaged leaf of kadok",
             bench::shown(bench::value("company_repair_damaged_s", "s"))
                 .floor("the repair of the file undamaged", bench::value("company_repair_s", "s"), 2));
PELIKOR_GOAL("the same repair: peak memory of the process",
             (bench::value("company_repair_damaged_MB", "MB") < 128)
                 .floor("that of the repair of the file undamaged", bench::value("company_repair_MB", "MB"), 3));
// The same on the engine's own word: a block of 900 MB taken from the
// engine's memory, one byte of it written, and given back.
PELIKOR_GOAL("a block of 900 MB taken from the engine, one byte written, given back: peak memory of the process",
             (bench::value("block_MB", "MB") < 64).withoutFloor("the process's own memory; nothing plainer takes the block"));

namespace {

// `work` in a child process: its wall time in seconds and peak memory in
// MB; a negative time when it did not end normally.
std::pair<double, double> inChild(const std::function<void()> &work)
{
    std::fflush(stdout);
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(600);
        try {
            work();
        } catch (const DbError &) {
        }
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the child ended with status %d\n", status);
        return {-1, -1};
    }
    return {seconds, double(usage.ru_maxrss) / 1024};
}

void putVarint(QByteArray &out, quint64 v)
{
    QByteArray bytes;
    bytes.prepend(char(v & 0x7F));
    for (v >>= 7; v; v >>= 7)
        bytes.prepend(char(0x80 | (v & 0x7F)));
    out.append(bytes);
}

// A company file made by the wizard whose cash register holds `documents`
// documents in reports of a hundred, over four years.
void makeCompany(const QString &path, int documents)
{
    bazomir::createDatabase(path);
    Database db;
    db.open(path);
    Transaction tx(db);
    db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumSzablon) "
                              "VALUES (1, 'Kasa', 1, 'Numer/Miesiąc/Rok[4]')"));
    Statement doc = db.prepare(QStringLiteral(
        "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, Nazkon, SaldoPocz, Ma, Wn, "
        "SaldoKonc, Numrap, Indoso, Datazap, Uwagi) VALUES (1, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, 'AD', "
        "'2026-12-14 12:00:00', '')"));
    Statement rap = db.prepare(QStringLiteral(
        "INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SumaWn, SumaMa, SaldoKonc, Indoso, "
        "Datazap) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 'AD', '2026-12-14 12:00:00')"));
    const int perMonth = documents / 48;
    qint64 balance = 0, reportOpen = 0, reportWn = 0, reportMa = 0;
    for (int i = 0; i < documents; ++i) {
        const QDate day = QDate(2023, 1, 1).addMonths(i / perMonth).addDays(i % perMonth % 28);
        const bool receipt = i % 3 != 0;
        const qint64 amount = qint64(i % 9973 + 1) * 100;
        const qint64 open = balance;
        balance += receipt ? amount : -amount;
        (receipt ? reportMa : reportWn) += amount;
        const int report = i / 100 + 1;
        doc.reset();
        doc.bindText(1, QStringLiteral("%1/%2/%3").arg(i % perMonth + 1).arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.year()));
        doc.bindText(2, day.toString(Qt::ISODate));
        doc.bindInt(3, day.month());
        doc.bindInt(4, day.year());
        doc.bindText(5, receipt ? QStringLiteral("KP") : QStringLiteral("KW"));
        doc.bindText(6, QStringLiteral("Zapłata za fakturę FV/%1/%2").arg(i).arg(day.year()));
        doc.bindText(7, QStringLiteral("Hurtownia Łódź nr %1\r\nul. Piotrkowska %2, 90-001 Łódź").arg(i % 977).arg(i % 300));
        doc.bindInt(8, open);
        if (receipt) {
            doc.bindInt(9, amount);
            doc.bindNull(10);
        } else {
            doc.bindNull(9);
            doc.bindInt(10, amount);
        }
        doc.bindInt(11, balance);
        doc.bindText(12, QString::number(report));
        doc.exec();
        if ((i + 1) % 100 == 0) {
            rap.reset();
            rap.bindText(1, QString::number(report));
            rap.bindText(2, day.toString(Qt::ISODate));
            rap.bindInt(3, day.month());
            rap.bindInt(4, day.year());
            rap.bindInt(5, reportOpen);
            rap.bindInt(6, reportWn);
            rap.bindInt(7, reportMa);
            rap.bindInt(8, balance);
            rap.exec();
            reportOpen = balance;
            reportWn = reportMa = 0;
        }
    }
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
    qint64 root = 0;
    {
        Database db;
        OpenOptions o;
        o.create = true;
        db.open(path, o);
        db.executeScript(QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, nazwa TEXT, dane BLOB);"
            "CREATE UNIQUE INDEX t_nazwa ON t (nazwa);"
            "CREATE TABLE ti (a INTEGER, b TEXT);"
            "CREATE INDEX ti_b ON ti (b);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1600) "
            "INSERT INTO t SELECT i, printf('Łódź %05d', i), "
            "CAST(printf('%.*c', 20 + i % 120, char(65 + i % 26)) AS BLOB) FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO ti SELECT i, printf('b%06d %s', (i * 7919) % 10000, substr('abcdefghij', 1, i % 10)) FROM n;"));
        root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't'")).toLongLong();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray sound = f.readAll();
    f.close();
    constexpr int kPage = 4096;
    const fixture::StronyTabeli pages = fixture::stronyTabeli(sound, root, kPage);
    const qint64 leaf = pages.liscie[pages.liscie.size() / 2];
    const qsizetype header = (leaf - 1) * kPage;
    const qsizetype cell = header + ((quint8(sound.at(header + 8)) << 8) | quint8(sound.at(header + 9)));

    // The damage: 9,000 random bytes from the leaf's first cell on, the
    // cell itself a row whose name is a text of 999,000,000 bytes.
    std::mt19937_64 random(9000);
    QByteArray damage;
    for (int i = 0; i < 9000; ++i)
        damage.append(char(random() & 0xFF));
    constexpr quint64 kPayload = 999000000;
    QByteArray row;
    putVarint(row, kPayload);
    putVarint(row, 5);                               // the rowid
    QByteArray types;
    putVarint(types, 0);                             // id: the rowid
    putVarint(types, 2 * (kPayload - 8) + 13);      // nazwa: a text of the rest
    putVarint(types, 0);                             // dane: NULL
    putVarint(row, quint64(types.size() + 1));
    row.append(types);
    damage.replace(0, row.size(), row);
    QByteArray damaged = sound;
    damaged.replace(cell, damage.size(), damage);
    const QString damagedPath = dir.filePath(QStringLiteral("Uszkodzona.mdb"));
    QFile d(damagedPath);
    if (!d.open(QIODevice::WriteOnly) || d.write(damaged) != damaged.size())
        return 1;
    d.close();
    std::printf("file %lld bytes, damage at %lld (page %lld)\n", qlonglong(sound.size()), qlonglong(cell), qlonglong(leaf));

    const auto check = inChild([&] { integrityCheck(path, {}); });
    const auto checkDamaged = inChild([&] { integrityCheck(damagedPath, {}); });
    const auto repairDamaged = inChild([&] { repairDatabase(damagedPath, {}, dir.filePath(QStringLiteral("Naprawiona.mdb"))); });
    const auto block = inChild([] {
        if (startEngine() != SQLITE_OK)
            ::_exit(1);
        auto *p = static_cast<char *>(sqlite3_malloc64(900000000));
        if (!p)
            ::_exit(1);
        p[0] = 1;
        sqlite3_free(p);
    });
    std::printf("a block of 900 MB: %.1f MB\n", block.second);
    std::printf("check: %.3f s, %.1f MB; damaged: %.3f s, %.1f MB; its repair %.3f s, %.1f MB\n", check.first,
                check.second, checkDamaged.first, checkDamaged.second, repairDamaged.first, repairDamaged.second);
    const auto record = [](const char *name, double v) {
        if (v >= 0)
            bench::record(name, v);
        else
            bench::measured()[name].error = "the child process did not end normally";
    };
    record("check_s", check.first);
    record("check_MB", check.second);
    record("check_damaged_s", checkDamaged.first);
    record("check_damaged_MB", checkDamaged.second);
    record("repair_damaged_s", repairDamaged.first);
    record("repair_damaged_MB", repairDamaged.second);
    record("block_MB", block.second);

    // The company file, and a copy of it with one leaf of kadok (a third of
    // the way through its tree) overwritten by random bytes from its
    // header's end on; made in a child process, so that the repairs start
    // from the memory of a process that holds nothing of them.
    const QString company = dir.filePath(QStringLiteral("Firma50.mdb"));
    const QString companyDamaged = dir.filePath(QStringLiteral("Firma50 uszkodzona.mdb"));
    const auto made = inChild([&] {
        makeCompany(company, 140000);
        QFile c(company);
        if (!c.open(QIODevice::ReadOnly))
            ::_exit(1);
        QByteArray companyBytes = c.readAll();
        c.close();
        qint64 kadokRoot = 0;
        int companyPage = 0;
        {
            Database db;
            db.open(company);
            kadokRoot = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'kadok'")).toLongLong();
            companyPage = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        }
        const fixture::StronyTabeli kadok = fixture::stronyTabeli(companyBytes, kadokRoot, companyPage);
        const qint64 kadokLeaf = kadok.liscie[kadok.liscie.size() / 3];
        for (int i = 8; i < companyPage; ++i)
            companyBytes[qsizetype(kadokLeaf - 1) * companyPage + i] = char(random() & 0xFF);
        QFile cd(companyDamaged);
        if (!cd.open(QIODevice::WriteOnly) || cd.write(companyBytes) != companyBytes.size())
            ::_exit(1);
        cd.close();
        std::printf("company file %.1f MB, kadok leaf %lld of %zu damaged\n", double(companyBytes.size()) / 1e6,
                    qlonglong(kadokLeaf), kadok.liscie.size());
        std::fflush(stdout);
    });
    if (made.first < 0)
        return 1;
    const auto companyRepair =
        inChild([&] { repairDatabase(company, {}, dir.filePath(QStringLiteral("Firma50 naprawiona.mdb"))); });
    const auto companyRepairDamaged = inChild([&] {
        const RepairReport report = repairDatabase(companyDamaged, {},
                                                   dir.filePath(QStringLiteral("Firma50 uszkodzona naprawiona.mdb")));
        std::printf("the damaged company file's repair: %lld rows copied, %lld lost, %lld in doubt\n",
                    qlonglong(report.rowsCopied), qlonglong(report.rowsLost), qlonglong(report.rowsInDoubt));
        std::fflush(stdout);
    });
    std::printf("company repair: %.3f s, %.1f MB; damaged: %.3f s, %.1f MB\n", companyRepair.first,
                companyRepair.second, companyRepairDamaged.first, companyRepairDamaged.second);
    record("company_repair_s", companyRepair.first);
    record("company_repair_MB", companyRepair.second);
    record("company_repair_damaged_s", companyRepairDamaged.first);
    record("company_repair_damaged_MB", companyRepairDamaged.second);
    bench::reportGoals();
    return 0;
}
