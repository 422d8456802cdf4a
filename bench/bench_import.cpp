// Importing 100,000 contractors from a delimited text file as the import
// window does it: the file read and decoded, its records read and checked
// (the simulation: cleaning, the differences test) and the rows kept for
// the import, which stores them in one transaction, on a wizard-made
// database.
// The figures are the time of each step and the peak memory of the process
// (VmHWM); the file is written line by line beforehand, so that only what
// the import holds counts.
//
//   PELIKOR_BENCH_WIERSZY  contractors in the file (default 100,000; the
//                          goals are stated for 100,000)

#include "admin/importkontrahentow.h"
#include "bazomir/wizard.h"
#include "platform/db/database.h"

#include "goals.h"
#include "pamiec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using bench::peakKb;

} // namespace

PELIKOR_GOAL("100,000 contractors imported: file read, simulation and import",
             (bench::value("total_s", "s") < 5)
                 .withoutFloor("the plain insert of the same rows is not measured here")
                 .diskBound());
PELIKOR_GOAL("100,000 contractors imported: peak memory of the process",
             (bench::value("peak_MB", "MB") < 100).withoutFloor("memory"));

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = qEnvironmentVariableIsSet("PELIKOR_BENCH_WIERSZY") ? qEnvironmentVariableIntValue("PELIKOR_BENCH_WIERSZY")
                                                                      : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Import.mdb"));
    bazomir::createDatabase(path);
    platform::db::Database db;
    db.open(path);
    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Odbiorcy')"));
    const qint64 grupa = db.lastInsertId();

    const QString plik = dir.filePath(QStringLiteral("kontrahenci.txt"));
    {
        QFile out(plik);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < n; ++i)
            out.write(QStringLiteral("\"Kontrahent %1, sp. z o.o.\";K%1;S%1;00-%2;Łódź;Piotrkowska;%3;;;;;;14;"
                                     "biuro%1@example.pl;;;Z%1\r\n")
                          .arg(i)
                          .arg(i % 1000, 3, 10, QChar(u'0'))
                          .arg(i % 300)
                          .toUtf8());
    }
    const long przed = peakKb();

    QElapsedTimer t;
    t.start();
    double czytanie = 0;
    admin::Symulacja s;
    int rekordy = 0;
    {
        // What the import window holds while it simulates.
        QFile f(plik);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QString tekst = admin::TekstPliku(f.readAll(), admin::Kodowanie::Wykryj);
        czytanie = t.elapsed() / 1000.0;
        t.restart();
        s = admin::SymulacjaImportu(db, tekst, QStringLiteral(";"), true);
        rekordy = int(s.wiersze.size() + s.odrzucone.size() + s.pominiete.size());
    }
    const double symulacja = t.elapsed() / 1000.0;
    t.restart();
    admin::ParametryImportu p;
    p.grupa = grupa;
    p.uzytkownik = QStringLiteral("AD");
    const int zapisane = admin::ImportKontrahentow(db, s.wiersze, p);
    const double import = t.elapsed() / 1000.0;
    const double szczyt = peakKb() / 1024.0;

    std::printf("file %.1f MB, records %d, stored %d\n", QFileInfo(plik).size() / (1024.0 * 1024.0), rekordy,
                zapisane);
    std::printf("reading %.2f s, simulation %.2f s, import %.2f s, total %.2f s\n", czytanie, symulacja, import,
                czytanie + symulacja + import);
    std::printf("peak memory %.1f MB (%.1f MB before the file was read)\n", szczyt, przed / 1024.0);
    if (zapisane != n)
        return 1;
    bench::record("total_s", czytanie + symulacja + import);
    bench::record("peak_MB", szczyt);
    bench::reportGoals();
    return 0;
}
