// Maintenance: repair of a damaged file, what it counts and asks, and its
// safety copy.

#include "konserwacjatest.h"

#include "admin/dlgBazaWlas.h"
#include "admin/konserwacja.h"
#include "core/baza.h"
#include "core/foldery.h"
#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "fixtures/plikbazy.h"
#include "fixtures/przerwany.h"
#include "fixtures/stronybazy.h"
#include "fixtures/testenv.h"
#include "fixtures/wejscie.h"
#include "fixtures/zalogowany.h"
#include "forms_common/windows/dlugapraca.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "main_window/bazakomendy.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/uselock.h"
#include "platform/dberrors.h"
#include "platform/files/zapispliku.h"
#include "platform/settings/settingsstore.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <map>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace admin;
using namespace konserwacjatest;
using platform::db::Database;

class TstKonserwacja : public QObject {
    Q_OBJECT
private slots:
    void repairRebuildsDamagedFile();
    void repairAsksAboutRowsInDoubt();
    void repairHoldsDeletedStatementsInDoubt_data();
    void repairHoldsDeletedStatementsInDoubt();
    void repairNamesTablesShowingTheSameLeaf();
    void repairAsksBeforeLeavingRowsOut();
    void repairReadsFileCutShort_data();
    void repairReadsFileCutShort();
    void repairCountsRowsInPolish_data();
    void repairCountsRowsInPolish();
    void repairOnFullDiskSaysSo();
    void repairSafetyCopyIsOfTheSettledFile_data();
    void repairSafetyCopyIsOfTheSettledFile();
    void repairGoesOnPastEsc();
};

void TstKonserwacja::repairRebuildsDamagedFile()
{
    Program p;
    // Damage a page in the middle of the file.
    {
        QFile f(p.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        QVERIFY(size > 8 * 4096);
        f.seek((size / 4096 / 2) * 4096 + 100);
        f.write(QByteArray(2000, '\xA5'));
    }
    const QByteArray uszkodzony = bajty(p.path());
    const QString dostep = wspolny(p.path());
    QVERIFY(p.polacz());
    Rozmowa ask;
    BaseReapir(p.path(), ask);
    QCOMPARE(ask.pytania.constFirst(),
             QStringLiteral("Wykonana zostanie próba naprawy bazy danych Firma.mdb. Naprawić bazę danych?"));
    QVERIFY2(ask.zawiera(QStringLiteral("Operacja naprawy bazy: Firma.mdb zakończyła się sukcesem.")),
             qPrintable(ask.texts().join('|')));
    // The success came after the reconnection; the file is sound.
    QVERIFY(core::BazaPolaczona);
    QVERIFY(platform::db::integrityCheck(p.path(), {}).isEmpty());
    // The group that shares the file keeps it.
    QCOMPARE(wlasciciel(p.path()), dostep);
    // The damaged file as it was is kept in the work folder.
    QCOMPARE(p.robocze().size(), 1);
    QCOMPARE(bajty(FolderKopiiRoboczych() + u'/' + p.robocze().constFirst()), uszkodzony);

    // A file that is no database at all: the failure, the file untouched.
    core::BaseDisconnect();
    {
        QFile f(p.path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'z'));
    }
    Rozmowa bad;
    BaseReapir(p.path(), bad);
    QVERIFY(bad.zawiera(QStringLiteral("Naprawa bazy: Firma.mdb nie powiodła się.")));
    QVERIFY(!bad.zawiera(QStringLiteral("sukcesem")));
    QCOMPARE(bajty(p.path()), QByteArray(8192, 'z'));
    // A missing file: nothing at all.
    Rozmowa gone;
    BaseReapir(p.env.path(QStringLiteral("Brak.mdb")), gone);
    QVERIFY(gone.shown.empty());
}

// A leaf of swgko written before 5 of its rows were deleted (the write that
// deleted them never reached the disk; its index got the delete): the
// repaired copy lacks the 5 rows, and the question says that the damaged
// file shows rows it does not vouch for, and that the leaf showing them,
// older, may hold older versions of its other rows (counted "at least").
// No leaves the file as it was.
void TstKonserwacja::repairAsksAboutRowsInDoubt()
{
    Program p;
    qint64 root = 0;
    int strona = 0;
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("CREATE INDEX swgko_nazwa_proba ON swgko (nazwa)"));
        root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'swgko'")).toLongLong();
        strona = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
    }
    const QByteArray przed = bajty(p.path());
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("DELETE FROM swgko WHERE nazwa IN ('Grupa 150', 'Grupa 151', 'Grupa 152', "
                                  "'Grupa 153', 'Grupa 154')"));
    }
    QByteArray plik = bajty(p.path());
    int stare = 0;
    for (const qint64 lisc : fixture::stronyTabeli(przed, root, strona).liscie)
        if (plik.mid((lisc - 1) * strona, strona) != przed.mid((lisc - 1) * strona, strona)) {
            plik.replace((lisc - 1) * strona, strona, przed.mid((lisc - 1) * strona, strona));
            ++stare;
        }
    QCOMPARE(stare, 1);
    {
        QFile f(p.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(plik), plik.size());
    }

    QVERIFY(p.polacz());
    Rozmowa nie;
    nie.odpowiedzi = {true, false};
    BaseReapir(p.path(), nie);
    QCOMPARE(nie.pytania.size(), 2);
    QVERIFY2(nie.pytania.at(1).startsWith(QStringLiteral("Naprawiona baza danych Firma.mdb nie zawiera wszystkiego, "
                                                         "co zawierał uszkodzony plik: wiersze tabeli swgko mogą być w "
                                                         "starszej wersji, niż zapisano ostatnio; części wierszy może "
                                                         "brakować (ich liczby nie można ustalić); 5 wierszy, które "
                                                         "plik pokazuje, ale za które nie ręczy")),
             qPrintable(nie.pytania.at(1)));
    QVERIFY2(nie.pytania.at(1).contains(QStringLiteral("Tabela swgko: indeks tabeli przeczy wierszowi strony")),
             qPrintable(nie.pytania.at(1)));
    QVERIFY2(nie.pytania.at(1).contains(QStringLiteral("W tabeli swgko wierszy niepewnych: 5: plik pokazuje je w "
                                                       "drzewie tabeli, ale nie wymienia ich któryś z całych indeksów tabeli")),
             qPrintable(nie.pytania.at(1)));
    QVERIFY(!nie.zawiera(QStringLiteral("sukcesem")));
    QCOMPARE(bajty(p.path()), plik);
    QVERIFY(core::BazaPolaczona);
}

// Statements of a company made by the wizard, 400 of them deleted since
// the write of one badok leaf that the deletes changed, which never reached
// the disk (its older version stands there): the deleted statements that
// leaf shows are held in doubt, although badok's index on the month lists
// lost statements of their months; the question says so, and the copy
// that takes the database's place holds none of them.
void TstKonserwacja::repairHoldsDeletedStatementsInDoubt_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QString();
    QTest::newRow("encrypted") << QStringLiteral("tajne");
}

void TstKonserwacja::repairHoldsDeletedStatementsInDoubt()
{
    QFETCH(QString, password);
    Program p(password);
    platform::db::OpenOptions haslo;
    haslo.password = password;
    auto wyciagi = [&] {
        Database db;
        db.open(p.path(), haslo);
        QStringList out;
        platform::db::Statement s = db.prepare(QStringLiteral("SELECT Indrba, Numer, rok, miesiac, SaldoKonc FROM badok"));
        while (s.step())
            out << QStringLiteral("%1/%2 %3-%4 %5").arg(s.integer(0)).arg(s.value(1).toString()).arg(s.integer(2))
                       .arg(s.integer(3)).arg(s.integer(4));
        out.sort();
        return out;
    };
    std::vector<qint64> liscie;
    int strona = 0;
    {
        Database db;
        db.open(p.path(), haslo);
        platform::db::Transaction tx(db);
        for (int i = 1; i <= 3000; ++i) {
            const QDate data = QDate(2025, 1, 1).addDays(i / 4);
            db.execute(QStringLiteral("INSERT INTO badok (Indrba, Numer, Data, SaldoPocz, SaldoKonc, miesiac, rok, Indoso, "
                                      "Datazap, wskzam) VALUES (?, ?, ?, 0, ?, ?, ?, 'AD', '2025-01-01 12:00:00', 0)"),
                       {1 + i % 2, QString::number(i), data.toString(Qt::ISODate), qint64(i) * 10000, data.month(),
                        data.year()});
        }
        tx.commit();
        strona = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        platform::db::Statement s =
            db.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'badok' AND pagetype = 'leaf'"));
        while (s.step())
            liscie.push_back(s.integer(0));
    }
    const QByteArray przed = bajty(p.path());
    QStringList usuniete;
    {
        Database db;
        db.open(p.path(), haslo);
        platform::db::Transaction tx(db);
        for (int i = 1001; i <= 1400; ++i) {
            db.execute(QStringLiteral("DELETE FROM badok WHERE Numer = ?"), {QString::number(i)});
            usuniete << QStringLiteral("/%1 ").arg(i);
        }
        tx.commit();
    }
    const QStringList zdrowe = wyciagi();
    // The write of the first leaf the deletes changed that then showed
    // some of the deleted statements never reached the disk.
    const QByteArray po = bajty(p.path());
    QByteArray plik;
    auto zapisz = [&](const QByteArray &bajty) {
        QFile f(p.path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bajty), bajty.size());
    };
    for (const qint64 lisc : liscie) {
        if (po.mid((lisc - 1) * strona, strona) == przed.mid((lisc - 1) * strona, strona))
            continue;
        plik = po;
        plik.replace((lisc - 1) * strona, strona, przed.mid((lisc - 1) * strona, strona));
        zapisz(plik);
        Database db;
        db.open(p.path(), haslo);
        if (db.scalar(QStringLiteral("SELECT count(*) FROM badok NOT INDEXED WHERE rowid BETWEEN 1001 AND 1400"))
                .toLongLong()
            > 0)
            break;
        plik.clear();
    }
    QVERIFY(!plik.isEmpty());

    QVERIFY(p.polacz());
    Rozmowa tak;
    tak.odpowiedzi = {true, true};
    BaseReapir(p.path(), tak);
    QCOMPARE(tak.pytania.size(), 2);
    QVERIFY2(tak.pytania.at(1).contains(QStringLiteral("które plik pokazuje, ale za które nie ręczy")),
             qPrintable(tak.pytania.at(1)));
    QVERIFY2(tak.pytania.at(1).contains(QStringLiteral("W tabeli badok wierszy niepewnych: ")), qPrintable(tak.pytania.at(1)));
    QVERIFY(tak.zawiera(QStringLiteral("Operacja naprawy bazy: Firma.mdb zakończyła się sukcesem.")));
    core::BaseDisconnect();
    const QStringList naprawione = wyciagi();
    for (const QString &w : naprawione) {
        QVERIFY2(zdrowe.contains(w), qPrintable(w));
        for (const QString &numer : usuniete)
            QVERIFY2(!(w.contains(numer)), qPrintable(w));
    }
}

// Two one-page dictionaries of one shape, the cash operations (swopk)
// overwritten by the bank operations' page (swopb); the integrity check
// finds nothing, and nothing else in the file names damage in either
// tree: the file is what two sound dictionaries holding the same rows
// are, and is repaired as it stands (each table keeps the rows its tree
// shows), complete, with no question about it. A sound company repairs
// complete, with no such pair.
void TstKonserwacja::repairNamesTablesShowingTheSameLeaf()
{
    Program p;
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("DELETE FROM swopk"));
        db.execute(QStringLiteral("DELETE FROM swopb"));
        for (int i = 1; i <= 7; ++i) {
            db.execute(QStringLiteral("INSERT INTO swopk (nazwa, rodzaj) VALUES (?, ?)"),
                       {QStringLiteral("Kasa %1").arg(i), i % 2 ? QStringLiteral("KP") : QStringLiteral("KW")});
            db.execute(QStringLiteral("INSERT INTO swopb (nazwa, rodzaj) VALUES (?, ?)"),
                       {QStringLiteral("Bank %1").arg(i), i % 2 ? QStringLiteral("P") : QStringLiteral("R")});
        }
    }
    const platform::db::RepairReport zdrowa =
        platform::db::repairDatabase(p.path(), {}, p.env.path(QStringLiteral("zdrowa.mdb")));
    QVERIFY2(zdrowa.complete() && zdrowa.sameLeaves.isEmpty(), qPrintable(zdrowa.notes.join(u'\n')));
    qint64 k = 0;
    qint64 b = 0;
    int strona = 0;
    {
        Database db;
        db.open(p.path());
        k = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'swopk'")).toLongLong();
        b = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'swopb'")).toLongLong();
        strona = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
    }
    QByteArray plik = bajty(p.path());
    plik.replace((k - 1) * strona, strona, plik.mid((b - 1) * strona, strona));
    {
        QFile f(p.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(plik), plik.size());
    }
    QVERIFY(platform::db::integrityCheck(p.path(), {}).isEmpty());

    QVERIFY(p.polacz());
    Rozmowa nie;
    nie.odpowiedzi = {true, false};
    BaseReapir(p.path(), nie);
    QCOMPARE(nie.pytania.size(), 1);
    QVERIFY(!nie.zawiera(QStringLiteral("pokazują tę samą stronę pliku")));
    QVERIFY(nie.zawiera(QStringLiteral("sukcesem")));
}

// A repaired copy that lacks rows of a damaged page takes the database's
// place only after a question that says how many: No keeps the damaged
// file as it was, Yes puts the copy in its place.
void TstKonserwacja::repairAsksBeforeLeavingRowsOut()
{
    Program p;
    qint64 root = 0;
    int strona = 0;
    {
        Database db;
        db.open(p.path());
        root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'swgko'")).toLongLong();
        strona = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
    }
    QByteArray plik = bajty(p.path());
    const fixture::StronyTabeli strony = fixture::stronyTabeli(plik, root, strona);
    QVERIFY(strony.liscie.size() >= 2);
    plik.replace((strony.liscie.front() - 1) * strona, strona, QByteArray(strona, '\x5A'));
    {
        QFile f(p.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(plik), plik.size());
    }
    // The rows the damaged file still gives, each read alone.
    qlonglong czytelne = 0;
    {
        Database db;
        db.open(p.path());
        for (int id = 1; id <= 300; ++id) {
            try {
                czytelne += db.scalar(QStringLiteral("SELECT count(*) FROM swgko WHERE rowid = ?"), {id}).toLongLong();
            } catch (const platform::db::DbError &) {
            }
        }
    }
    QVERIFY(czytelne > 0 && czytelne < 300);
    // The table has no index and its first page is gone: nothing tells
    // whether rowids below the first one read were ever given, so the
    // number lost is not known (a rowid that fails to read is no row).
    const QString pytanie = QStringLiteral("Naprawiona baza danych Firma.mdb nie zawiera wszystkiego, co zawierał "
                                           "uszkodzony plik: części wierszy nie udało się odczytać (ich liczby nie "
                                           "można ustalić).");

    QVERIFY(p.polacz());
    Rozmowa nie;
    nie.odpowiedzi = {true, false};
    BaseReapir(p.path(), nie);
    QCOMPARE(nie.pytania.size(), 2);
    QVERIFY2(nie.pytania.at(1).startsWith(pytanie), qPrintable(nie.pytania.at(1)));
    QVERIFY(nie.pytania.at(1).contains(QStringLiteral("Tabela swgko: przepisano wierszy: %1; części wierszy nie "
                                                      "udało się odczytać (uszkodzony plik).")
                                           .arg(czytelne)));
    QVERIFY(nie.pytania.at(1).contains(QStringLiteral("Zastąpić bazę danych naprawioną kopią?")));
    QVERIFY(!nie.zawiera(QStringLiteral("sukcesem")));
    QCOMPARE(bajty(p.path()), plik);
    QVERIFY(core::BazaPolaczona);

    Rozmowa tak;
    BaseReapir(p.path(), tak);
    QCOMPARE(tak.pytania.size(), 2);
    QVERIFY(tak.zawiera(QStringLiteral("Operacja naprawy bazy: Firma.mdb zakończyła się sukcesem.")));
    QVERIFY(core::BazaPolaczona);
    core::BaseDisconnect();
    QCOMPARE(liczba(p.path()), czytelne);
    QVERIFY(platform::db::integrityCheck(p.path(), {}).isEmpty());
}

// A file cut short (a copy or transfer cut off) is repaired from the
// pages that are there: cut by free pages only, every row is kept and the
// repair succeeds without a question; cut within the rows, the question
// says what is missing, and Yes puts the repaired file in place.
void TstKonserwacja::repairReadsFileCutShort_data()
{
    QTest::addColumn<bool>("rowsCut");
    QTest::newRow("by 3 free pages") << false;
    QTest::newRow("within swgko's rows") << true;
}

void TstKonserwacja::repairReadsFileCutShort()
{
    QFETCH(bool, rowsCut);
    Program p;
    qint64 root = 0;
    int strona = 0;
    {
        Database db;
        db.open(p.path());
        root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'swgko'")).toLongLong();
        strona = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        // The file's last pages go to the list of free pages.
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 20; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(3000, QChar(u'x'))});
        tx.commit();
        db.execute(QStringLiteral("DROP TABLE balast"));
    }
    QByteArray plik = bajty(p.path());
    const fixture::StronyTabeli strony = fixture::stronyTabeli(plik, root, strona);
    QVERIFY(strony.liscie.size() >= 2);
    // swgko's rows lie on leaves before the file's last pages.
    QVERIFY(strony.liscie.back() * strona < plik.size() - 3 * strona);
    plik.truncate(rowsCut ? (strony.liscie.back() - 1) * strona + 100 : plik.size() - 3 * strona);
    {
        QFile f(p.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(plik), plik.size());
    }
    Rozmowa ask;
    ask.odpowiedzi = {true, true};
    BaseReapir(p.path(), ask);
    QVERIFY2(ask.zawiera(QStringLiteral("Operacja naprawy bazy: Firma.mdb zakończyła się sukcesem.")),
             qPrintable(ask.texts().join('|')));
    QVERIFY(p.errors.shown.empty());
    QCOMPARE(ask.pytania.size(), rowsCut ? 2 : 1);
    if (rowsCut)
        QVERIFY2(ask.pytania.at(1).startsWith(QStringLiteral("Naprawiona baza danych Firma.mdb nie zawiera "
                                                             "wszystkiego, co zawierał uszkodzony plik: ")),
                 qPrintable(ask.pytania.at(1)));
    core::BaseDisconnect();
    QVERIFY(platform::db::integrityCheck(p.path(), {}).isEmpty());
    const qlonglong kept = liczba(p.path());
    QVERIFY2(rowsCut ? kept > 0 && kept < 300 : kept == 300, qPrintable(QString::number(kept)));
    // The file as it was cut is kept in the work folder.
    QCOMPARE(p.robocze().size(), 1);
    QCOMPARE(bajty(FolderKopiiRoboczych() + u'/' + p.robocze().constFirst()), plik);
}

// The question counts the rows that could not be read in the form Polish
// gives each number: "1 wiersza", "2 wierszy", "5 wierszy".
void TstKonserwacja::repairCountsRowsInPolish_data()
{
    QTest::addColumn<int>("lost");
    QTest::addColumn<QString>("said");
    QTest::newRow("1") << 1 << QStringLiteral("nie udało się odczytać 1 wiersza.");
    QTest::newRow("2") << 2 << QStringLiteral("nie udało się odczytać 2 wierszy.");
    QTest::newRow("5") << 5 << QStringLiteral("nie udało się odczytać 5 wierszy.");
}

void TstKonserwacja::repairCountsRowsInPolish()
{
    QFETCH(int, lost);
    QFETCH(QString, said);
    Program p;
    // Rows whose content fills overflow pages of their own, counted by an
    // index; the first overflow page of each lost row points past the
    // file's end.
    int strona = 0;
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("CREATE TABLE zalaczniki (Id INTEGER PRIMARY KEY, Nazwa TEXT, Dane BLOB)"));
        db.execute(QStringLiteral("CREATE INDEX zalaczniki_nazwa ON zalaczniki (Nazwa)"));
        platform::db::Transaction tx(db);
        for (int i = 1; i <= 20; ++i)
            db.execute(QStringLiteral("INSERT INTO zalaczniki VALUES (?, ?, ?)"),
                       {i, QStringLiteral("Plik %1").arg(i), QByteArray(20000, char(0x40 + i))});
        tx.commit();
        strona = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
    }
    QByteArray plik = bajty(p.path());
    for (int row = 1; row <= lost; ++row) {
        qsizetype page = 1;
        while (page * strona < plik.size()
               && plik.mid(page * strona + 4, strona - 4) != QByteArray(strona - 4, char(0x40 + row)))
            ++page;
        QVERIFY2(page * strona < plik.size(), "no overflow page found");
        plik.replace(page * strona, 4, QByteArray("\x7f\xff\xff\xff", 4));
    }
    {
        QFile f(p.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(plik), plik.size());
    }
    QVERIFY(p.polacz());
    Rozmowa nie;
    nie.odpowiedzi = {true, false};
    BaseReapir(p.path(), nie);
    QCOMPARE(nie.pytania.size(), 2);
    QVERIFY2(nie.pytania.at(1).startsWith(QStringLiteral("Naprawiona baza danych Firma.mdb nie zawiera wszystkiego, "
                                                         "co zawierał uszkodzony plik: ")
                                          + said),
             qPrintable(nie.pytania.at(1)));
    QCOMPARE(bajty(p.path()), plik);
}

// A repair that finds the disk full says so, and the file stays as it was.
void TstKonserwacja::repairOnFullDiskSaysSo()
{
    Program p;
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 400; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(1000, QChar(u'x'))});
        tx.commit();
    }
    const QByteArray przed = bajty(p.path());
    QVERIFY(p.polacz());
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{128 * 1024, 128 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Rozmowa inChild;
        BaseReapir(p.path(), inChild);
        const bool ok = inChild.zawiera(QStringLiteral("Brak miejsca na dysku"))
            && inChild.zawiera(QStringLiteral("Plik bazy pozostał bez zmian."))
            && !inChild.zawiera(QStringLiteral("sukcesem"));
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(inChild.texts().join('|')));
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    core::BaseDisconnect();
    QCOMPARE(bajty(p.path()), przed);
    QVERIFY(p.robocze().isEmpty());
}

void TstKonserwacja::repairSafetyCopyIsOfTheSettledFile_data() { zwyklaISzyfrowana(); }

// Another program changes every row of two tables, the change spills into
// the file, and it is killed before its commit: its journal stands beside
// the file. The repair rolls the change back before it copies anything:
// the safety copy ("Plik bazy sprzed naprawy") and the repaired file are
// the file as the last commit left it, whole, without a row of the half
// change, and no journal is left beside either.
void TstKonserwacja::repairSafetyCopyIsOfTheSettledFile()
{
    QFETCH(QString, haslo);
    Program p(haslo);
    int strona = 0;
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(p.path(), o);
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 1000; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(500, QChar(u'a' + i % 26))});
        tx.commit();
        strona = db.cipherPageSize();
    }
    {
        InnyProgram inny;
        if (!inny.start(p.path(), haslo, strona, 0))
            QSKIP("python3 (plain files) or the sqlcipher tool (encrypted ones) is not installed");
        QCOMPARE(inny.wykonaj(QStringLiteral("PRAGMA cache_size = 10")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("BEGIN IMMEDIATE")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("UPDATE swgko SET nazwa = nazwa || ' zmieniona'")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("UPDATE balast SET t = t || '#'")), QString());
        inny.zabij();
    }
    QVERIFY(bajty(p.path() + QStringLiteral("-journal")).left(1) != QByteArray(1, '\0'));
    // The program has no connection open (one would roll the change back
    // as it opened): the repair finds the journal.
    Rozmowa ask;
    BaseReapir(p.path(), ask);
    core::BaseDisconnect();
    const QString texts = ask.texts().join('|');
    QVERIFY2(texts.contains(QStringLiteral("zakończyła się sukcesem")), qPrintable(texts));
    QCOMPARE(p.robocze().size(), 1);
    const QString kopia = FolderKopiiRoboczych() + u'/' + p.robocze().constFirst();
    for (const QString &plik : {kopia, p.path()}) {
        QVERIFY2(platform::db::integrityCheck(plik, haslo).isEmpty(), qPrintable(plik));
        QCOMPARE(liczba(plik, haslo), qlonglong(300));
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        o.readOnly = true;
        db.open(plik, o);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM swgko WHERE instr(nazwa, ' zmieniona') > 0")).toLongLong(),
                 qlonglong(0));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM balast WHERE substr(t, -1) = '#'")).toLongLong(),
                 qlonglong(0));
        QVERIFY(!QFileInfo::exists(plik + QStringLiteral("-journal")));
    }
}

// A repair cannot stop halfway: its status says so, and Esc given during it
// (as a user's key arrives) stops nothing: the repair ends as it would.
void TstKonserwacja::repairGoesOnPastEsc()
{
    Program p;
    QVERIFY(p.polacz());
    main_window::mdiMenu mdi;
    core::OknoGlowneSet(&p.okno);
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    int kroki = 0;
    QStringList teksty;
    const auto porzadek = qScopeGuard([] { forms_common::DlugaPraca::KrokTestowy() = {}; });
    forms_common::DlugaPraca::KrokTestowy() = [&](forms_common::DlugaPraca &dluga) {
        ++kroki;
        teksty << mdi.statusPanel(1)->text();
        QVERIFY(!dluga.przycisk());
        fixture::klawiszOknem(&mdi, Qt::Key_Escape);
    };
    Rozmowa ask;
    BaseReapir(p.path(), ask);
    forms_common::DlugaPraca::KrokTestowy() = {};
    QVERIFY(kroki > 1);
    for (const QString &t : std::as_const(teksty))
        QVERIFY2(t.startsWith(QStringLiteral("Naprawa bazy Firma.mdb: "))
                     && t.endsWith(QStringLiteral(" (tej pracy nie można przerwać)")),
                 qPrintable(t));
    QVERIFY2(ask.zawiera(QStringLiteral("Operacja naprawy bazy: Firma.mdb zakończyła się sukcesem.")),
             qPrintable(ask.texts().join('|')));
    QVERIFY(mdi.statusPanel(1)->text().startsWith(QStringLiteral("Naprawa bazy Firma.mdb zakończona.")));
    QVERIFY(p.errors.shown.empty());
}

QTEST_MAIN(TstKonserwacja)
#include "tst_konserwacja_napraw.moc"
