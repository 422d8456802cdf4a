// Maintenance: restore from a copy; the copy is checked before anything is
// replaced, and a refused copy leaves the database as it was.

#include "konserwacjatest.h"

#include "admin/dlgBazaWlas.h"
#include "admin/konserwacja.h"
#include "core/baza.h"
#include "core/bazacheck.h"
#include "core/foldery.h"
#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "fixtures/plikbazy.h"
#include "fixtures/procesy.h"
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
    void restoreReplacesAndKeepsPrevious();
    void restoreOfCopyWithUnknownPassword();
    void restoreRefusesCopyThatFailsItsCheck_data();
    void restoreRefusesCopyThatFailsItsCheck();
    void restoreDialogStartsAtTheCopy();
    void restoreOnFullDiskSaysSo();
    void restoreKeepsAnotherProgramsWrite_data();
    void restoreKeepsAnotherProgramsWrite();
    void restoreRefusesACopyWithALiveLog();
    void restoreRollsBackACopysHalfChange_data();
    void restoreRollsBackACopysHalfChange();
    void restoreOfAnOlderCopyUpdatesTheRestoredFile_data();
    void restoreOfAnOlderCopyUpdatesTheRestoredFile();
};

void TstKonserwacja::restoreReplacesAndKeepsPrevious()
{
    Program p;
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    const qlonglong wKopii = liczba(p.path());
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("DELETE FROM swgko"));
    }
    const QString dostep = wspolny(p.path());
    QVERIFY(p.polacz());

    // Choosing the open file itself: refused.
    Rozmowa same;
    same.wybor = p.path();
    BaseFromArchiw(p.path(), same);
    QCOMPARE(same.texts(), QStringList{QStringLiteral("Baza archiwalna nie może być aktualną wersją bazy: ") + p.path()});

    // No at the replacement question: nothing replaced.
    Rozmowa no;
    no.wybor = KopiaBiezaca(core::FolderArchiwum, "Firma");
    no.odpowiedzi = {false};
    BaseFromArchiw(p.path(), no);
    QCOMPARE(no.tytulyPlikow, QStringList{QStringLiteral("Odtwórz z kopi: Firma")});
    QCOMPARE(liczba(p.path()), 0);
    QVERIFY(core::BazaPolaczona);

    Rozmowa ask;
    ask.wybor = KopiaBiezaca(core::FolderArchiwum, "Firma");
    BaseFromArchiw(p.path(), ask);
    QVERIFY2(ask.zawiera(QStringLiteral("została odtworzona z kopii")), qPrintable(ask.texts().join('|')));
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM swgko")).toLongLong(), wKopii);
    QCOMPARE(core::UzytkownikId, QStringLiteral("AD"));
    // The group that shares the file keeps it.
    QCOMPARE(wlasciciel(p.path()), dostep);
    // The replaced file is kept in the program's data folder (not in the
    // cache, which desktop cleaners empty), named in the question and in
    // the closing message.
    QCOMPARE(p.robocze().size(), 1);
    const QString kopia = FolderKopiiRoboczych() + u'/' + p.robocze().constFirst();
    QCOMPARE(liczba(kopia), 0);
    QVERIFY2(kopia.startsWith(core::FolderDanychProgramu() + u'/'), qPrintable(kopia));
    QVERIFY(!kopia.startsWith(core::FolderRoboczyBiezacy()));
    QVERIFY(no.pytania.constFirst().contains(QStringLiteral("do folderu kopii bezpieczeństwa: ")
                                             + FolderKopiiRoboczych()));
    QVERIFY2(ask.zawiera(kopia), qPrintable(ask.texts().join('|')));
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::restoreOfCopyWithUnknownPassword()
{
    Program p;
    const QString obca = p.env.createDatabase(QStringLiteral("Obca.mdb"), QStringLiteral("inne"));
    const QByteArray przed = bajty(p.path());
    QVERIFY(p.polacz());
    // The copy asks for its password; cancelled, nothing is replaced.
    Rozmowa ask;
    ask.wybor = obca;
    BaseFromArchiw(p.path(), ask);
    QCOMPARE(ask.opisy.size(), 1);
    QVERIFY(!ask.zawiera(QStringLiteral("została odtworzona")));
    QCOMPARE(bajty(p.path()), przed);
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(core::BazaDb.path(), p.path());
}

void TstKonserwacja::restoreRefusesCopyThatFailsItsCheck_data()
{
    QTest::addColumn<QString>("uszkodzenie");
    QTest::newRow("a damaged page") << "page";
    QTest::newRow("cut off halfway") << "half";
}

// The chosen copy is checked in full before anything happens to the
// database: a copy that fails is refused and no file changes.
void TstKonserwacja::restoreRefusesCopyThatFailsItsCheck()
{
    QFETCH(QString, uszkodzenie);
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
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, "Firma");
    {
        QFile f(kopia);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        if (uszkodzenie == "page") {
            // The last page, far from the suite's tables at the start.
            f.seek(size - 4096 + 200);
            f.write(QByteArray(3000, '\x5A'));
        } else {
            QVERIFY(f.resize(size / 4096 / 2 * 4096));
        }
    }
    const QByteArray przed = bajty(p.path());
    QVERIFY(p.polacz());
    Rozmowa ask;
    ask.wybor = kopia;
    BaseFromArchiw(p.path(), ask);
    // A damaged page shows only in the full check; a file cut off already
    // fails to open, as a damaged file.
    if (uszkodzenie == "page")
        QVERIFY2(ask.zawiera(QStringLiteral("nie może zostać odtworzona")), qPrintable(ask.texts().join('|')));
    else
        QVERIFY2(ask.zawiera(QStringLiteral("jest uszkodzony: nie można odczytać struktury jego danych")),
                 qPrintable(ask.texts().join('|')));
    QVERIFY(p.errors.shown.empty());
    QVERIFY(!ask.zawiera(QStringLiteral("została odtworzona z kopii")));
    QCOMPARE(bajty(p.path()), przed);
    QVERIFY(p.robocze().isEmpty());
    QCOMPARE(p.pozostalosci(), QStringList());
    QVERIFY(core::BazaPolaczona);
}

// The restore's own file dialog opens where this database's copies are
// made, on the name of its current copy.
void TstKonserwacja::restoreDialogStartsAtTheCopy()
{
    Program p;
    const QString kopie = core::FolderArchiwum;
    core::FolderArchiwum.clear();
    core::RegWrite(klucz(), QStringLiteral("Kopia folder"), kopie);
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    QVERIFY(QFileInfo::exists(KopiaBiezaca(kopie, "Firma")));
    QVERIFY(p.polacz());

    QString katalog, nazwa, tytul;
    std::function<void()> zajrzyj = [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg) {
            QTimer::singleShot(20, zajrzyj);
            return;
        }
        katalog = dlg->directory().absolutePath();
        tytul = dlg->windowTitle();
        if (auto *pole = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nazwa = pole->text();
        dlg->reject();
    };
    QTimer::singleShot(0, zajrzyj);
    core::Rozmowa okna;
    BaseFromArchiw(p.path(), okna);
    QCOMPARE(tytul, QStringLiteral("Odtwórz z kopi: Firma"));
    QCOMPARE(katalog, QDir(kopie).absolutePath());
    QCOMPARE(nazwa, QStringLiteral("Kopia Firma.mdb"));
    QVERIFY(core::BazaPolaczona);
}

// A restore that finds the disk full names it as every other operation
// does, and the file stays as it was, byte for byte.
void TstKonserwacja::restoreOnFullDiskSaysSo()
{
    Program p;
    balast(p.path());
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("DELETE FROM swgko"));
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
        inChild.wybor = KopiaBiezaca(core::FolderArchiwum, "Firma");
        BaseFromArchiw(p.path(), inChild);
        const bool ok = inChild.zawiera(QStringLiteral("Kopia: ") + inChild.wybor
                                        + QStringLiteral(" nie może zostać odtworzona. Za mało miejsca na dysku"))
            && inChild.zawiera(QStringLiteral("Aktualna wersja bazy pozostała bez zmian."))
            && !inChild.zawiera(QStringLiteral("Nie można zapisać kopii"))
            && !inChild.zawiera(QStringLiteral("została odtworzona z kopii"));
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
    QCOMPARE(p.pozostalosci(), QStringList());
}

void TstKonserwacja::restoreKeepsAnotherProgramsWrite_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<bool>("odPoczatku");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")}) {
        const QByteArray kind = haslo.isEmpty() ? "plain (python3's sqlite3)" : "encrypted (the sqlcipher tool)";
        QTest::newRow(kind + ", a write held as the restore starts") << haslo << true;
        QTest::newRow(kind + ", a write begun at the safety copy") << haslo << false;
    }
}

// Another program, which knows nothing of the program's use lock, writes
// the database while it is restored from a copy: a write it holds as the
// restore starts makes the restore say the file is busy and replace
// nothing (the write commits afterwards, its row in the database); one it
// begins while the safety copy is made is told the file is busy. A row
// committed is never in neither file.
void TstKonserwacja::restoreKeepsAnotherProgramsWrite()
{
    QFETCH(QString, haslo);
    QFETCH(bool, odPoczatku);
    Program p(haslo);
    Rozmowa prep;
    prep.hasla = {haslo};
    BaseToArchiw(p.path(), haslo, true, prep);
    int strona = 0;
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(p.path(), o);
        // A table the other program writes without the program's collation.
        db.execute(QStringLiteral("CREATE TABLE notatki (tresc TEXT)"));
        strona = db.cipherPageSize();
    }
    InnyProgram inny;
    if (!inny.start(p.path(), haslo, strona, 0))
        QSKIP("python3 (plain files) or the sqlcipher tool (encrypted ones) is not installed");
    QCOMPARE(inny.wykonaj(QStringLiteral("SELECT count(*) FROM sqlite_master")), QString());
    QVERIFY(p.polacz());
    const QString plik = plikPod(p.path());
    QByteArray przed;
    if (odPoczatku) {
        QCOMPARE(inny.wykonaj(QStringLiteral("BEGIN IMMEDIATE")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("INSERT INTO notatki VALUES ('wiersz obcy')")), QString());
        przed = bajty(p.path());
    }
    const QString robocze = QFileInfo(FolderKopiiRoboczych()).canonicalFilePath();
    QStringList odpowiedzi;
    platform::db::maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
        if (odPoczatku || renamed || !wFolderze(to, robocze) || !odpowiedzi.isEmpty())
            return;
        for (const QString &sql : {QStringLiteral("BEGIN IMMEDIATE"),
                                   QStringLiteral("INSERT INTO notatki VALUES ('wiersz obcy')"), QStringLiteral("COMMIT")})
            odpowiedzi << inny.wykonaj(sql);
    };
    Rozmowa ask;
    ask.wybor = KopiaBiezaca(core::FolderArchiwum, "Firma");
    ask.hasla = {haslo};
    BaseFromArchiw(p.path(), ask);
    platform::db::maint::TempCopy::atRename = {};
    core::BaseDisconnect();
    const QString texts = ask.texts().join('|');
    if (odPoczatku) {
        QVERIFY2(texts.contains(QStringLiteral("inny program lub użytkownik właśnie z niej korzysta"))
                     && texts.contains(QStringLiteral("Baza nie została odtworzona")),
                 qPrintable(texts));
        QCOMPARE(plikPod(p.path()), plik);
        QCOMPARE(bajty(p.path()), przed);
        QCOMPARE(p.robocze(), QStringList());
        QCOMPARE(inny.wykonaj(QStringLiteral("COMMIT")), QString());
        QCOMPARE(liczba(p.path(), haslo, QStringLiteral("notatki")), qlonglong(1));
    } else {
        QVERIFY2(texts.contains(QStringLiteral("została odtworzona z kopii")), qPrintable(texts));
        QCOMPARE(odpowiedzi.size(), 3);
        // Told that the file is busy: nothing it wrote was committed.
        QVERIFY2(odpowiedzi[0].contains(QStringLiteral("locked")), qPrintable(odpowiedzi.join('|')));
        QVERIFY2(!odpowiedzi[2].isEmpty(), qPrintable(odpowiedzi.join('|')));
        QCOMPARE(p.robocze().size(), 1);
        QCOMPARE(liczba(robocze + u'/' + p.robocze().constFirst(), haslo, QStringLiteral("notatki")), qlonglong(0));
    }
    QVERIFY(platform::db::integrityCheck(p.path(), haslo).isEmpty());
    QCOMPARE(p.pozostalosci(), QStringList());
}

// A copy that another program keeps open in write-ahead-log mode holds its
// last commits in the log beside it: the restore refuses it, saying so,
// and the database stays byte for byte.
void TstKonserwacja::restoreRefusesACopyWithALiveLog()
{
    Program p;
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, "Firma");
    QVERIFY2(QFileInfo::exists(kopia), qPrintable(prep.texts().join('|')));
    InnyProgram inny;
    if (!inny.start(kopia, {}, 0, 0))
        QSKIP("python3 is not installed");
    QCOMPARE(inny.wykonaj(QStringLiteral("PRAGMA journal_mode = WAL")), QString());
    QCOMPARE(inny.wykonaj(QStringLiteral("CREATE TABLE notatki (tresc TEXT)")), QString());
    for (int i = 0; i < 40; ++i)
        QCOMPARE(inny.wykonaj(QStringLiteral("INSERT INTO notatki VALUES ('wiersz')")), QString());
    QVERIFY(QFileInfo(kopia + QStringLiteral("-wal")).size() > 0);
    QVERIFY(p.polacz());
    const QByteArray przed = bajty(p.path());
    Rozmowa ask;
    ask.wybor = kopia;
    BaseFromArchiw(p.path(), ask);
    core::BaseDisconnect();
    const QString texts = ask.texts().join('|');
    QVERIFY2(texts.contains(QStringLiteral("nie może zostać odtworzona")) && texts.contains(QStringLiteral("-wal")),
             qPrintable(texts));
    QVERIFY(!texts.contains(QStringLiteral("została odtworzona z kopii")));
    QCOMPARE(bajty(p.path()), przed);
    QCOMPARE(p.robocze(), QStringList());
    QCOMPARE(p.pozostalosci(), QStringList());
}

void TstKonserwacja::restoreRollsBackACopysHalfChange_data() { zwyklaISzyfrowana(); }

// Another program changes every row of a copy, the change spills into the
// copy's file, and it is killed before its commit: the copy's file holds
// part of a change, its journal beside it the pages from before. The
// restore's first reading of the copy rolls the change back (the journal
// is the copy's own): the database restored holds the copy as its last
// commit left it, whole, and no journal is left beside either file.
void TstKonserwacja::restoreRollsBackACopysHalfChange()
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
    Rozmowa prep;
    prep.hasla = {haslo};
    BaseToArchiw(p.path(), haslo, true, prep);
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, "Firma");
    QVERIFY2(QFileInfo::exists(kopia), qPrintable(prep.texts().join('|')));
    {
        InnyProgram inny;
        if (!inny.start(kopia, haslo, strona, 0))
            QSKIP("python3 (plain files) or the sqlcipher tool (encrypted ones) is not installed");
        QCOMPARE(inny.wykonaj(QStringLiteral("PRAGMA cache_size = 10")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("BEGIN IMMEDIATE")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("UPDATE balast SET t = t || '#'")), QString());
        inny.zabij();
    }
    QVERIFY(bajty(kopia + QStringLiteral("-journal")).left(1) != QByteArray(1, '\0'));
    QVERIFY(p.polacz());
    Rozmowa ask;
    ask.wybor = kopia;
    ask.hasla = {haslo};
    BaseFromArchiw(p.path(), ask);
    core::BaseDisconnect();
    const QString texts = ask.texts().join('|');
    QVERIFY2(texts.contains(QStringLiteral("została odtworzona z kopii")), qPrintable(texts));
    for (const QString &plik : {kopia, p.path()}) {
        QVERIFY2(platform::db::integrityCheck(plik, haslo).isEmpty(), qPrintable(plik));
        QVERIFY(!QFileInfo::exists(plik + QStringLiteral("-journal")));
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        o.readOnly = true;
        db.open(plik, o);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM balast")).toLongLong(), qlonglong(1000));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM balast WHERE substr(t, -1) = '#'")).toLongLong(),
                 qlonglong(0));
    }
}

void TstKonserwacja::restoreOfAnOlderCopyUpdatesTheRestoredFile_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<bool>("kreator");   // the wizard updates the structure; false: it fails
    QTest::newRow("plain, updated") << QString() << true;
    QTest::newRow("encrypted, updated") << QStringLiteral("tajne") << true;
    QTest::newRow("plain, the update fails") << QString() << false;
}

// A copy of an older structure, restored with the user's agreement to
// update it: the structure is updated in the restored company (the wizard
// run on it), never in the copy, which stays byte for byte. An update that
// fails puts the previous company back, and says so.
void TstKonserwacja::restoreOfAnOlderCopyUpdatesTheRestoredFile()
{
    QFETCH(QString, haslo);
    QFETCH(bool, kreator);
    Program p(haslo);
    const auto wersja = [&](const QString &path) {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        o.readOnly = true;
        db.open(path, o);
        const auto rs = db.snapshot(QStringLiteral("SELECT VerMajor, VerMinor FROM dbprg WHERE Indprg = 'PE'"));
        return QStringLiteral("%1.%2").arg(rs.integer(QStringLiteral("VerMajor"))).arg(rs.integer(QStringLiteral("VerMinor")));
    };
    const QString biezaca = wersja(p.path());
    Rozmowa prep;
    BaseToArchiw(p.path(), haslo, true, prep);
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, "Firma");
    QVERIFY2(QFileInfo::exists(kopia), qPrintable(prep.texts().join('|')));
    const qlonglong wKopii = liczba(p.path(), haslo);
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(kopia, o);
        db.execute(QStringLiteral("UPDATE dbprg SET VerMajor = 1, VerMinor = 9 WHERE Indprg = 'PE'"));
        db.close();
        db.open(p.path(), o);
        db.execute(QStringLiteral("DELETE FROM swgko"));
    }
    const QByteArray kopiaPrzed = bajty(kopia);
    // A wizard that fails, in place of the real one.
    const QByteArray dawny = qgetenv("PELIKOR_BAZOMIR");
    const auto przywroc = qScopeGuard([&] { qputenv("PELIKOR_BAZOMIR", dawny); });
    if (!kreator) {
        const QString skrypt = p.env.path(QStringLiteral("bazomir.sh"));
        QFile f(skrypt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 1\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PELIKOR_BAZOMIR", QFile::encodeName(skrypt));
    }
    const fixture::KoniecProcesow koniec(60000);
    core::BaseStructUpdateLimitMs = 120000;
    const auto limit = qScopeGuard([] { core::BaseStructUpdateLimitMs = 30000; });
    QVERIFY(p.polacz());
    Rozmowa ask;
    ask.hasla = {haslo, haslo};
    ask.wybor = kopia;
    BaseFromArchiw(p.path(), ask);
    const QString texts = ask.texts().join('|');
    // Asked whether to update, by the copy's version.
    QVERIFY2(texts.contains(QStringLiteral("posiada strukturę danych w wersji: 1.9")), qPrintable(texts));
    QCOMPARE(bajty(kopia), kopiaPrzed);
    QCOMPARE(wersja(kopia), QStringLiteral("1.9"));
    if (kreator) {
        QVERIFY2(texts.contains(QStringLiteral("została odtworzona z kopii")), qPrintable(texts));
        QVERIFY(core::BazaPolaczona);
        QCOMPARE(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM swgko")).toLongLong(), wKopii);
        core::BaseDisconnect();
        QCOMPARE(wersja(p.path()), biezaca);
    } else {
        QVERIFY2(texts.contains(QStringLiteral("Aktualizacja bazy: Firma.mdb nie powiodła się")), qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("Przywrócona została poprzednia wersja bazy")), qPrintable(texts));
        core::BaseDisconnect();
        QCOMPARE(liczba(p.path(), haslo), qlonglong(0));
        QCOMPARE(wersja(p.path()), biezaca);
    }
    QVERIFY(p.errors.shown.empty());
}

QTEST_MAIN(TstKonserwacja)
#include "tst_konserwacja_odtworz.moc"
