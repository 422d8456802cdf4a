// Importing 100,000 contractors from a delimited text file: reading the
// records, the simulation (cleaning, the differences test) and the import
// in one transaction, on a wizard-made database.

#include "admin/importkontrahentow.h"
#include "bazomir/wizard.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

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

    QString tekst;
    tekst.reserve(n * 120);
    for (int i = 0; i < n; ++i)
        tekst += QStringLiteral("\"Kontrahent %1, sp. z o.o.\";K%1;S%1;00-%2;Łódź;Piotrkowska;%3;;;;;;14;biuro%1@example.pl;;;Z%1\r\n")
                     .arg(i)
                     .arg(i % 1000, 3, 10, QChar(u'0'))
                     .arg(i % 300);
    QElapsedTimer t;
    t.start();
    const auto rekordy = admin::RekordyPliku(tekst, QStringLiteral(";"));
    const double czytanie = t.elapsed() / 1000.0;
    t.restart();
    const admin::Symulacja s = admin::SymulacjaImportu(db, rekordy, true);
    const double symulacja = t.elapsed() / 1000.0;
    t.restart();
    admin::ParametryImportu p;
    p.grupa = grupa;
    p.uzytkownik = QStringLiteral("AD");
    const int zapisane = admin::ImportKontrahentow(db, s.wiersze, p);
    const double import = t.elapsed() / 1000.0;
    std::printf("records %d, stored %d\n", int(rekordy.size()), zapisane);
    std::printf("reading %.2f s, simulation %.2f s, import %.2f s, total %.2f s\n", czytanie, symulacja, import,
                czytanie + symulacja + import);
    return 0;
}
