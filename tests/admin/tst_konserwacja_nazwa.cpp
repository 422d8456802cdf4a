// Maintenance: rename of the database, its settings moved with it, and the
// file renamed only while it is the file opened.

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
    void renameMovesFileAndSettings();
    void renameRefusals();
    void renameKeepsToTheFileOpened_data();
    void renameKeepsToTheFileOpened();
    void renameKeepsAnotherProgramsWrite_data();
    void renameKeepsAnotherProgramsWrite();
    void passwordRemovedThenNameReplaced_data();
    void passwordRemovedThenNameReplaced();
};

void TstKonserwacja::renameMovesFileAndSettings()
{
    Program p(QStringLiteral("tajne"));
    core::RegWrite(klucz(), QStringLiteral("Kopia data"), QStringLiteral("2026-03-01 08:00:00"));
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja data"), QStringLiteral("2026-02-01 08:00:00"));
    core::RegWrite(klucz(), QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    core::RegBaseKeySave(QStringLiteral("Inna"), p.env.path(QStringLiteral("Inna.mdb")));
    const qlonglong wierszy = liczba(p.path(), QStringLiteral("tajne"));
    QVERIFY(p.polacz());

    // The same name: true at once, nothing touched.
    Rozmowa same;
    QVERIFY(BaseRename(p.path(), "Firma", "Firma", same));
    QVERIFY(same.shown.empty());

    Rozmowa ask;
    QVERIFY(BaseRename(p.path(), "Firma", "Biuro 2026", ask));
    const QString nowa = p.env.path(QStringLiteral("Biuro 2026.mdb"));
    QVERIFY(!QFileInfo::exists(p.path()));
    QCOMPARE(liczba(nowa, QStringLiteral("tajne")), wierszy);
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(core::BazaDb.path(), nowa);
    QCOMPARE(core::BazaLista[0].Nazwa, QStringLiteral("Biuro 2026"));
    QCOMPARE(core::BazaLista[0].Folder, nowa);
    QVERIFY(!core::RegKeyExists(klucz()));
    const QString k = KluczBazy(QStringLiteral("Biuro 2026"));
    QCOMPARE(core::RegRead(k, "Folder"), nowa);
    // The settings move; the dates of the last copy and compaction and the
    // daily copy do not.
    QCOMPARE(core::RegValueQuery(k, "Kopia data").toString(), QString());
    QCOMPARE(core::RegValueQuery(k, "Defragmentacja data").toString(), QString());
    QVERIFY(!core::RegValueQuery(k, "Kopia dzienna").isValid());
    QCOMPARE(core::RegRead(KluczBazy("Inna"), "Folder"), p.env.path(QStringLiteral("Inna.mdb")));
    // The safety copy stays in the work folder.
    QCOMPARE(p.robocze().size(), 1);
    QVERIFY(p.robocze().constFirst().startsWith(QStringLiteral("Firma przed zmianą nazwy")));
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::renameRefusals()
{
    Program p;
    core::RegBaseKeySave(QStringLiteral("Inna"), p.env.path(QStringLiteral("gdzies/Inna.mdb")));
    QFile zajety(p.env.path(QStringLiteral("Zajeta.mdb")));
    QVERIFY(zajety.open(QIODevice::WriteOnly));
    zajety.write("dane");
    zajety.close();
    // A second (hard) name of the database is a name taken too.
    QCOMPARE(::link(QFile::encodeName(p.path()).constData(),
                    QFile::encodeName(p.env.path(QStringLiteral("Druga.mdb"))).constData()),
             0);
    QVERIFY(p.polacz());
    const QByteArray przed = bajty(p.path());
    for (const char *bad : {"a/b", "a:b", "", " Firma", "Inna", "inna", "Zajeta", "Druga"}) {
        Rozmowa ask;
        QVERIFY2(!BaseRename(p.path(), "Firma", QString::fromUtf8(bad), ask), bad);
        QCOMPARE(ask.shown.size(), std::size_t(1));
        QCOMPARE(ask.shown.front().title, QStringLiteral("Błąd zmiany nazwy bazy danych"));
        QVERIFY(core::BazaPolaczona);
    }
    QCOMPARE(bajty(p.path()), przed);
    QCOMPARE(bajty(p.env.path(QStringLiteral("Zajeta.mdb"))), QByteArray("dane"));
    QVERIFY(core::RegKeyExists(klucz()));
}

void TstKonserwacja::renameKeepsToTheFileOpened_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<QString>("chwila");
    QTest::addColumn<QString>("rodzaj");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")})
        for (const char *chwila : {"after it was opened", "at the safety copy", "at the rename"})
            for (const char *rodzaj : {"copy", "symbolic", "hard", "renamed"})
                QTest::addRow("%s, %s, %s", haslo.isEmpty() ? "plain" : "encrypted", chwila, rodzaj)
                    << haslo << QString::fromLatin1(chwila) << QString::fromLatin1(rodzaj);
}

// Another program (a colleague on the share) moves the open database away
// and puts another file under its name, before the rename, while its safety
// copy is made, or as the file takes its new name: the rename refuses and
// says why, the other file stays under the name and the database where it
// was moved, both byte for byte, and the program opens neither.
void TstKonserwacja::renameKeepsToTheFileOpened()
{
    QFETCH(QString, haslo);
    QFETCH(QString, chwila);
    QFETCH(QString, rodzaj);
    Program p(haslo);
    const QString przeniesiona = p.env.path(QStringLiteral("przeniesiona.mdb"));
    const QString obca = p.env.path(QStringLiteral("obca.mdb"));
    const QString nowa = p.env.path(QStringLiteral("Biuro.mdb"));
    QVERIFY(QFile::copy(p.path(), obca));
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(obca, o);
        db.execute(QStringLiteral("DELETE FROM swgko WHERE rowid > 5"));
    }
    const QByteArray obcaPrzed = bajty(obca);
    QByteArray naszaPrzed;
    const auto podmien = [&] {
        naszaPrzed = bajty(p.path());
        QVERIFY(podmienNazwe(p.path(), przeniesiona, obca, rodzaj));
    };
    QVERIFY(p.polacz());
    if (chwila == QLatin1String("after it was opened"))
        podmien();
    const QString robocze = QFileInfo(FolderKopiiRoboczych()).canonicalFilePath();
    platform::db::maint::TempCopy::beforeCopy = [&](const QString &final) {
        if (chwila == QLatin1String("at the safety copy") && wFolderze(final, robocze)
            && naszaPrzed.isEmpty())
            podmien();
    };
    platform::db::maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
        if (chwila == QLatin1String("at the rename") && !renamed && QFileInfo(to).fileName() == QStringLiteral("Biuro.mdb")
            && naszaPrzed.isEmpty())
            podmien();
    };
    Rozmowa ask;
    const bool zmieniona = BaseRename(p.path(), "Firma", "Biuro", ask);
    platform::db::maint::TempCopy::beforeCopy = {};
    platform::db::maint::TempCopy::atRename = {};
    const QString texts = ask.texts().join('|');
    QVERIFY2(!zmieniona, qPrintable(texts));
    QVERIFY2(texts.contains(QStringLiteral("nie jest już plikiem bazy danych, który był otwarty")), qPrintable(texts));
    QVERIFY(!naszaPrzed.isEmpty());
    QVERIFY(!QFileInfo::exists(nowa));
    QCOMPARE(QFileInfo(p.path()).isSymLink(), rodzaj == QLatin1String("symbolic"));
    QCOMPARE(bajty(p.path()), obcaPrzed);
    QCOMPARE(bajty(przeniesiona), naszaPrzed);
    QCOMPARE(liczba(przeniesiona, haslo), qlonglong(300));
    // Nothing was opened, and the entry still names the file by its name.
    QVERIFY(!core::BazaPolaczona);
    QCOMPARE(core::BazaLista[0].Nazwa, QStringLiteral("Firma"));
    QCOMPARE(core::BazaLista[0].Folder, p.path());
    QVERIFY(core::RegKeyExists(klucz()));
    // A safety copy, when one was made, is of the database.
    for (const QString &kopia : p.robocze())
        QCOMPARE(liczba(robocze + u'/' + kopia, haslo), qlonglong(300));
    QCOMPARE(p.pozostalosci(), QStringList());
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::renameKeepsAnotherProgramsWrite_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<bool>("odPoczatku");
    QTest::addColumn<bool>("zabity");
    QTest::addColumn<bool>("zListy");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")}) {
        const QByteArray kind = haslo.isEmpty() ? "plain (python3's sqlite3)" : "encrypted (the sqlcipher tool)";
        QTest::newRow(kind + ", a write held as the rename starts") << haslo << true << false << false;
        QTest::newRow(kind + ", a write begun at the safety copy") << haslo << false << false << false;
        QTest::newRow(kind + ", a write killed before its commit") << haslo << true << true << false;
        // The handy list's rename, of a database not open in the program.
        QTest::newRow(kind + ", handy list, a write held as the rename starts") << haslo << true << false << true;
        QTest::newRow(kind + ", handy list, a write killed before its commit") << haslo << true << true << true;
    }
}

// Another program, which knows nothing of the program's use lock, writes
// the database while it is renamed: a write it holds as the rename starts
// makes the rename say the file is busy and change nothing (the write
// commits afterwards, into the file under its old name); one it begins
// while the safety copy is made is told the file is busy, and the renamed
// file is whole. A write killed before its commit, part of it in the file
// and its journal beside it, makes the rename refuse too: the program's
// next opening rolls it back.
void TstKonserwacja::renameKeepsAnotherProgramsWrite()
{
    QFETCH(QString, haslo);
    QFETCH(bool, odPoczatku);
    QFETCH(bool, zabity);
    QFETCH(bool, zListy);
    Program p(haslo);
    int strona = 0;
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(p.path(), o);
        db.execute(QStringLiteral("CREATE TABLE notatki (tresc TEXT)"));
        // Rows enough that a change of them all spills into the file
        // before its commit.
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 1000; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(500, QChar(u'a' + i % 26))});
        tx.commit();
        strona = db.cipherPageSize();
    }
    InnyProgram inny;
    if (!inny.start(p.path(), haslo, strona, 0))
        QSKIP("python3 (plain files) or the sqlcipher tool (encrypted ones) is not installed");
    QCOMPARE(inny.wykonaj(QStringLiteral("SELECT count(*) FROM sqlite_master")), QString());
    QVERIFY(p.polacz());
    const QString nowa = p.env.path(QStringLiteral("Biuro.mdb"));
    QByteArray przed;
    if (odPoczatku) {
        // A small cache: the change spills into the file before its commit.
        QCOMPARE(inny.wykonaj(QStringLiteral("PRAGMA cache_size = 10")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("BEGIN IMMEDIATE")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("UPDATE swgko SET nazwa = nazwa || ' zmieniona'")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("UPDATE balast SET t = t || '#'")), QString());
        if (zabity) {
            // Killed while the program's connection is closed (any
            // opening of the file rolls the change back); its journal,
            // whose header says the file was written, stays.
            core::BaseDisconnect();
            inny.zabij();
            QVERIFY(bajty(p.path() + QStringLiteral("-journal")).left(1) != QByteArray(1, '\0'));
        }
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
    if (zListy)
        core::BaseDisconnect();
    const bool zmieniona =
        zListy ? WpisZmienNazwe(p.path(), "Firma", "Biuro", ask) : BaseRename(p.path(), "Firma", "Biuro", ask);
    platform::db::maint::TempCopy::atRename = {};
    core::BaseDisconnect();
    const QString texts = ask.texts().join('|');
    if (zabity) {
        QVERIFY2(!zmieniona, qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("zmiany, której inny program nie dokończył")), qPrintable(texts));
        QVERIFY(!QFileInfo::exists(nowa));
        // Opened again, the change is rolled back: the file as it was.
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(p.path(), o);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM swgko WHERE instr(nazwa, ' zmieniona') > 0")).toLongLong(),
                 qlonglong(0));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM balast WHERE substr(t, -1) = '#'")).toLongLong(), qlonglong(0));
        db.close();
        QVERIFY(platform::db::integrityCheck(p.path(), haslo).isEmpty());
        QCOMPARE(liczba(p.path(), haslo), qlonglong(300));
    } else if (odPoczatku) {
        QVERIFY2(!zmieniona, qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("inny program lub użytkownik właśnie z niej korzysta")), qPrintable(texts));
        QVERIFY(!QFileInfo::exists(nowa));
        QCOMPARE(bajty(p.path()), przed);
        QCOMPARE(inny.wykonaj(QStringLiteral("COMMIT")), QString());
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        o.readOnly = true;
        db.open(p.path(), o);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM swgko WHERE instr(nazwa, ' zmieniona') > 0")).toLongLong(),
                 qlonglong(300));
        QVERIFY(platform::db::integrityCheck(p.path(), haslo).isEmpty());
    } else {
        QVERIFY2(zmieniona, qPrintable(texts));
        QCOMPARE(odpowiedzi.size(), 3);
        QVERIFY2(odpowiedzi[0].contains(QStringLiteral("locked")), qPrintable(odpowiedzi.join('|')));
        QVERIFY(!QFileInfo::exists(p.path()));
        QVERIFY(platform::db::integrityCheck(nowa, haslo).isEmpty());
        QCOMPARE(liczba(nowa, haslo, QStringLiteral("notatki")), qlonglong(0));
        QCOMPARE(liczba(nowa, haslo), qlonglong(300));
    }
    QCOMPARE(QFileInfo(p.path()).absoluteDir().entryList({QStringLiteral("*-journal"), QStringLiteral("*-wal")},
                                                         QDir::Files | QDir::Hidden),
             QStringList());
}

void TstKonserwacja::passwordRemovedThenNameReplaced_data()
{
    QTest::addColumn<QString>("rodzaj");
    for (const char *rodzaj : {"copy", "symbolic", "renamed"})
        QTest::newRow(rodzaj) << QString::fromLatin1(rodzaj);
}

// The password of an encrypted company is removed, and just after the new
// file took the name another program puts another file (an encrypted one)
// under it: the user hears that the password was removed and that the
// name leads elsewhere now, never that it was not changed; the company's
// file, moved away, opens without a password, and the other file is
// neither opened nor changed.
void TstKonserwacja::passwordRemovedThenNameReplaced()
{
    QFETCH(QString, rodzaj);
    const QString haslo = QStringLiteral("tajne");
    Program p(haslo);
    fixture::Zalogowany zalogowany;
    Rozmowa ask;
    core::KontekstProgramu kontekst{&ask};
    core::KontekstZakres zakres{kontekst};
    const QString przeniesiona = p.env.path(QStringLiteral("przeniesiona.mdb"));
    const QString obca = p.env.path(QStringLiteral("obca.mdb"));
    QVERIFY(QFile::copy(p.path(), obca));
    const QByteArray obcaPrzed = bajty(obca);
    bool podmieniona = false;
    platform::db::maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
        if (renamed && QFileInfo(to).fileName() == QStringLiteral("Firma.mdb") && !podmieniona)
            podmieniona = podmienNazwe(p.path(), przeniesiona, obca, rodzaj);
    };
    QVERIFY(p.polacz());
    core::BaseSetUser(core::BazaDb, QStringLiteral("AD"));
    {
        dlgBazaWlas dlg;
        ask.odpowiedzi = {true};
        dlg.HasloZmiana();
    }
    platform::db::maint::TempCopy::atRename = {};
    core::BaseDisconnect();
    QVERIFY(podmieniona);
    const QString texts = ask.texts().join('|');
    QVERIFY2(texts.contains(QStringLiteral("Operacja na bazie danych została wykonana, ale nazwa")), qPrintable(texts));
    QVERIFY2(!texts.contains(QStringLiteral("nie zostało zmienione")), qPrintable(texts));
    QCOMPARE(core::BazaLista[0].Haslo.tekst(), QString());
    QCOMPARE(liczba(przeniesiona), qlonglong(300));
    QCOMPARE(bajty(p.path()), obcaPrzed);
    QCOMPARE(bajty(obca), obcaPrzed);
}

QTEST_MAIN(TstKonserwacja)
#include "tst_konserwacja_nazwa.moc"
