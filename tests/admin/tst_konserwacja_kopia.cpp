// Maintenance: backup copies with their names and the daily copy, save as;
// a failed or killed copy keeps the last good one and leaves no half copy.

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
    void backupCopiesAndDailyCopy();
    void bothCipherPageSizesAsBackupSource_data();
    void bothCipherPageSizesAsBackupSource();
    void failedBackupKeepsLastGoodCopy();
    void saveAsRefusesSameFileAndAsksBeforeReplacing();
    void backupWhileOthersWork();
    void killedCopiesLeaveNoHalfCopy_data();
    void killedCopiesLeaveNoHalfCopy();
    void safetyCopiesKeepOnlyTheLastFew();
    void saveAsNeverOverwritesAnotherDatabase();
    void backupCommandChecksFolderBeforeClosingWindows_data();
    void backupCommandChecksFolderBeforeClosingWindows();
    void backupOfAFileWithAStalePageKeepsTheGoodCopy_data();
    void backupOfAFileWithAStalePageKeepsTheGoodCopy();
    void backupHoldsAndSettlesThePreviousCopy_data();
    void backupHoldsAndSettlesThePreviousCopy();
    void backupRefusesAHandyListFileAsItsCopy();
    void saveAsOverAnEncryptedLogFileAsksNoPassword_data();
    void saveAsOverAnEncryptedLogFileAsksNoPassword();
    void backupSaysItsEndAfterItsWork_data();
    void backupSaysItsEndAfterItsWork();
    void aCopyReplacesOnlyItsPreviousCopy_data();
    void aCopyReplacesOnlyItsPreviousCopy();
};

void TstKonserwacja::backupCopiesAndDailyCopy()
{
    Program p(QStringLiteral("tajne"));
    const QString folder = core::FolderArchiwum;

    // No folder anywhere: the warning, nothing written.
    core::FolderArchiwum.clear();
    core::RegWrite(klucz(), QStringLiteral("Kopia folder"), QString());
    Rozmowa none;
    BaseToArchiw(p.path(), QStringLiteral("tajne"), true, none);
    QVERIFY(none.zawiera(QStringLiteral("Ustaw folder kopiowania. Menu Baza, polecenie Właściwości, zakładka Kopia bazy.")));
    QCOMPARE(wartosc(QStringLiteral("Kopia data")), QString());

    // The folder of the key; daily copies on.
    core::RegWrite(klucz(), QStringLiteral("Kopia folder"), folder);
    core::RegWrite(klucz(), QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    Rozmowa ask;
    BaseToArchiw(p.path(), QStringLiteral("tajne"), true, ask);
    QCOMPARE(ask.pytania, QStringList{QStringLiteral("Wykonana zostanie kopia bazy: Firma. Ostatni raz kopia została "
                                                     "wykonana: ?. Wykonać kopię teraz?")});
    QVERIFY(ask.zawiera(QStringLiteral("Kopia bazy: Firma została wykonana poprawnie. Kopia znajduje się w katalogu: ")
                        + folder));
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{"Kopia Firma z dnia 05-03-2026.mdb", "Kopia Firma.mdb"}));
    QCOMPARE(liczba(KopiaBiezaca(folder, "Firma"), QStringLiteral("tajne")), liczba(p.path(), QStringLiteral("tajne")));
    QCOMPARE(wartosc(QStringLiteral("Kopia data")), QStringLiteral("2026-03-05 14:30:00"));

    // The same day again: one daily copy, replaced; the next day adds one.
    BaseToArchiw(p.path(), QStringLiteral("tajne"), true, ask);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    KonserwacjaZegar = [] { return kTeraz.addDays(1); };
    // Periodic with interval "1" and confirmation "0": due, silent.
    core::RegWrite(klucz(), QStringLiteral("Kopia"), QStringLiteral("1"));
    core::RegWrite(klucz(), QStringLiteral("Kopia co dni"), QStringLiteral("1"));
    Rozmowa quiet;
    BaseToArchiw(p.path(), QStringLiteral("tajne"), false, quiet);
    QVERIFY(quiet.shown.empty());
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{"Kopia Firma z dnia 05-03-2026.mdb", "Kopia Firma z dnia 06-03-2026.mdb", "Kopia Firma.mdb"}));
    QCOMPARE(wartosc(QStringLiteral("Kopia data")), QStringLiteral("2026-03-06 14:30:00"));
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::bothCipherPageSizesAsBackupSource_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("4 KB") << 4096;
    QTest::newRow("1 KB") << 1024;
}

// A database of either cipher page size is copied and compacted, and the
// copy and the compacted file keep the size and every row.
void TstKonserwacja::bothCipherPageSizesAsBackupSource()
{
    QFETCH(int, pageSize);
    const QString haslo = QStringLiteral("tajne");
    Program p(haslo);
    platform::db::convertPageSize(p.path(), haslo, pageSize);
    const qlonglong wierszy = liczba(p.path(), haslo);
    auto rozmiar = [&](const QString &path) {
        platform::db::rememberCipherPageSize(path, 0);
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        o.readOnly = true;
        db.open(path, o);
        return db.cipherPageSize();
    };
    QCOMPARE(rozmiar(p.path()), pageSize);

    Rozmowa ask;
    BaseToArchiw(p.path(), haslo, true, ask);
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, "Firma");
    QVERIFY2(QFileInfo::exists(kopia), qPrintable(ask.texts().join('|')));
    QCOMPARE(rozmiar(kopia), pageSize);
    QCOMPARE(liczba(kopia, haslo), wierszy);

    Rozmowa defrag;
    BaseDefrag(p.path(), haslo, true, defrag);
    QVERIFY2(defrag.zawiera(QStringLiteral("pomyślnie")), qPrintable(defrag.texts().join('|')));
    QCOMPARE(rozmiar(p.path()), pageSize);
    QCOMPARE(liczba(p.path(), haslo), wierszy);
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::failedBackupKeepsLastGoodCopy()
{
    Program p;
    const QString folder = core::FolderArchiwum;
    Rozmowa ask;
    BaseToArchiw(p.path(), {}, true, ask);
    const QString biezaca = KopiaBiezaca(folder, "Firma");
    const QByteArray dobra = bajty(biezaca);
    QVERIFY(!dobra.isEmpty());

    // A folder that does not exist: the warning, no date.
    core::RegWrite(klucz(), QStringLiteral("Kopia folder"), p.env.path(QStringLiteral("brak")));
    core::RegWrite(klucz(), QStringLiteral("Kopia data"), QStringLiteral("2026-03-01 08:00:00"));
    Rozmowa missing;
    BaseToArchiw(p.path(), {}, true, missing);
    QVERIFY(missing.zawiera(QStringLiteral("Kopiowanie bazy: Firma nie powiodło się.")));
    QCOMPARE(wartosc(QStringLiteral("Kopia data")), QStringLiteral("2026-03-01 08:00:00"));

    // The disk fills up while the new copy is written (a file size limit
    // in a child process): the copy of the last good run stays whole.
    core::RegWrite(klucz(), QStringLiteral("Kopia folder"), folder);
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 400; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(1000, QChar(u'x'))});
        tx.commit();
    }
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{128 * 1024, 128 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Rozmowa inChild;
        BaseToArchiw(p.path(), {}, true, inChild);
        ::_exit(inChild.zawiera(QStringLiteral("Poprzednia kopia pozostała bez zmian.")) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(bajty(biezaca), dobra);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Kopia Firma.mdb"});
    QCOMPARE(wartosc(QStringLiteral("Kopia data")), QStringLiteral("2026-03-01 08:00:00"));
}

void TstKonserwacja::saveAsRefusesSameFileAndAsksBeforeReplacing()
{
    Program p(QStringLiteral("tajne"));
    QVERIFY(p.polacz());

    // Cancel: nothing.
    Rozmowa cancel;
    BaseSaveAs(p.path(), cancel);
    QCOMPARE(cancel.tytulyPlikow, QStringList{QStringLiteral("Zapisz bazę: Firma jako...")});
    QVERIFY(cancel.shown.empty());

    // The open file under another spelling: refused, nothing closed.
    Rozmowa same;
    same.wybor = p.env.dir() + QStringLiteral("/./Firma");
    BaseSaveAs(p.path(), same);
    QCOMPARE(same.texts(), QStringList{QStringLiteral("Nie można zapisać bazy w miejsce istniejącej bazy: ") + p.path()});
    QVERIFY(core::BazaPolaczona);

    // A new name without extension: the copy opens with the password, the
    // program stays on its database.
    Rozmowa ask;
    ask.wybor = p.env.path(QStringLiteral("Kopia robocza"));
    BaseSaveAs(p.path(), ask);
    const QString cel = p.env.path(QStringLiteral("Kopia robocza.mdb"));
    QCOMPARE(liczba(cel, QStringLiteral("tajne")), liczba(p.path(), QStringLiteral("tajne")));
    QVERIFY(ask.zawiera(QStringLiteral("została zapisana w pliku: ") + cel));
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(core::BazaDb.path(), p.path());

    // A name holding a format character (shown as "Kopiaexe.pdf"): refused,
    // nothing written.
    Rozmowa ukryty;
    ukryty.wybor = p.env.path(QStringLiteral("Kopia\u202Efdp.exe"));
    BaseSaveAs(p.path(), ukryty);
    QVERIFY(ukryty.zawiera(QStringLiteral("niewidocznych znaków formatujących")));
    QVERIFY(!QFileInfo::exists(p.env.path(QStringLiteral("Kopia\u202Efdp.exe.mdb"))));
    QVERIFY(core::BazaPolaczona);

    // Over an existing file: one question; No keeps it.
    QFile stary(cel);
    const QByteArray kopia = bajty(cel);
    Rozmowa no;
    no.wybor = cel;
    no.odpowiedzi = {false};
    BaseSaveAs(p.path(), no);
    QCOMPARE(no.pytania, QStringList{QStringLiteral("Plik o nazwie ") + cel
                                     + QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?")});
    QCOMPARE(bajty(cel), kopia);
    QVERIFY(p.errors.shown.empty());
}

// Another user keeps the database open, even in the middle of a write:
// the backup copy is made all the same, from what was committed, and the
// other user's work goes on.
void TstKonserwacja::backupWhileOthersWork()
{
    Program p(QStringLiteral("tajne"));
    const QString haslo = QStringLiteral("tajne");
    const qlonglong wierszy = liczba(p.path(), haslo);
    Database inna;
    platform::db::OpenOptions o;
    o.password = haslo;
    inna.open(p.path(), o);
    inna.execute(QStringLiteral("BEGIN IMMEDIATE"));
    inna.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('w toku')"));

    Rozmowa ask;
    BaseToArchiw(p.path(), haslo, true, ask);
    QVERIFY2(ask.zawiera(QStringLiteral("została wykonana poprawnie")), qPrintable(ask.texts().join('|')));
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, "Firma");
    QCOMPARE(liczba(kopia, haslo), wierszy);
    QVERIFY(platform::db::integrityCheck(kopia, haslo).isEmpty());
    inna.execute(QStringLiteral("COMMIT"));
    QCOMPARE(liczba(p.path(), haslo), wierszy + 1);

    // Idle, between two writes: the same.
    BaseToArchiw(p.path(), haslo, true, ask);
    QCOMPARE(liczba(kopia, haslo), wierszy + 1);
    QCOMPARE(wartosc(QStringLiteral("Kopia data")), QStringLiteral("2026-03-05 14:30:00"));
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::killedCopiesLeaveNoHalfCopy_data()
{
    QTest::addColumn<int>("operacja");
    QTest::newRow("compaction's safety copy") << 0;
    QTest::newRow("rename's safety copy") << 1;
    QTest::newRow("restore") << 2;
    QTest::newRow("repair's copy of the damaged file") << 3;
    QTest::newRow("backup copy and daily copy") << 4;
}

// A run killed while it writes a copy (the file size limit kills the
// process at the write that passes it): every file that stands under a
// copy's name is a whole database, so no restore can take a half copy;
// the database itself is as it was.
void TstKonserwacja::killedCopiesLeaveNoHalfCopy()
{
    QFETCH(int, operacja);
    Program p;
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 3000; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(1000, QChar(u'a' + i % 26))});
        tx.commit();
    }
    const qlonglong wierszy = liczba(p.path(), {}, QStringLiteral("balast"));
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    core::RegWrite(klucz(), QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    const QByteArray przed = bajty(p.path());
    QVERIFY(przed.size() > 3 * 1024 * 1024);
    QVERIFY(p.polacz());

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{1024 * 1024, 1024 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Rozmowa inChild;
        inChild.wybor = KopiaBiezaca(core::FolderArchiwum, "Firma");
        switch (operacja) {
        case 0: core::BaseDisconnect(); BaseDefrag(p.path(), {}, true, inChild); break;
        case 1: BaseRename(p.path(), "Firma", "Nowa", inChild); break;
        case 2: BaseFromArchiw(p.path(), inChild); break;
        case 3: BaseReapir(p.path(), inChild); break;
        case 4: core::BaseDisconnect(); BaseToArchiw(p.path(), {}, true, inChild); break;
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ, "the run was not stopped by the file size limit");
    core::BaseDisconnect();

    QCOMPARE(bajty(p.path()), przed);
    for (const QString &folder : {FolderKopiiRoboczych(), core::FolderArchiwum, p.env.dir()}) {
        for (const QString &plik : QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files)) {
            const QString sciezka = QDir(folder).filePath(plik);
            QVERIFY2(platform::db::integrityCheck(sciezka, {}).isEmpty(), qPrintable(sciezka));
            QCOMPARE(liczba(sciezka, {}, QStringLiteral("balast")), wierszy);
        }
    }
}

// Each database keeps the newest few safety copies of each kind; the copies
// of other kinds and of other databases stay.
void TstKonserwacja::safetyCopiesKeepOnlyTheLastFew()
{
    Program p;
    const QString folder = FolderKopiiRoboczych();
    const QStringList obce{QStringLiteral("Firma przed naprawą 2026-01-01 080000.mdb"),
                           QStringLiteral("Firmax przed defrag 2026-01-01 080000.mdb"),
                           QStringLiteral("Inna przed defrag 2026-01-01 080000.mdb")};
    for (const QString &plik : obce) {
        QFile f(QDir(folder).filePath(plik));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    for (int i = 0; i < 5; ++i) {
        KonserwacjaZegar = [i] { return kTeraz.addSecs(60 * i); };
        Rozmowa ask;
        BaseDefrag(p.path(), {}, true, ask);
        QVERIFY2(ask.zawiera(QStringLiteral("pomyślnie")), qPrintable(ask.texts().join('|')));
    }
    QStringList oczekiwane = obce;
    oczekiwane << QStringLiteral("Firma przed defrag 2026-03-05 143200.mdb")
               << QStringLiteral("Firma przed defrag 2026-03-05 143300.mdb")
               << QStringLiteral("Firma przed defrag 2026-03-05 143400.mdb");
    oczekiwane.sort();
    QStringList jest = p.robocze();
    jest.sort();
    QCOMPARE(jest, oczekiwane);
}

// "Zapisz jako" never writes over a database of the handy list (opened at
// start-up or not) nor over a file someone has open; a file it replaces
// is kept in the work folder first.
void TstKonserwacja::saveAsNeverOverwritesAnotherDatabase()
{
    Program p;
    const QString inna = p.env.createDatabase(QStringLiteral("Inna.mdb"));
    core::RegBaseKeySave(QStringLiteral("Inna"), inna);
    core::RegWrite(KluczBazy(QStringLiteral("Inna")), QStringLiteral("Aktywna"), QStringLiteral("0"));
    const QString zajeta = p.env.createDatabase(QStringLiteral("Zajeta.mdb"));
    Database uzytkownik;
    uzytkownik.open(zajeta);
    const QByteArray innaPrzed = bajty(inna);
    const QByteArray zajetaPrzed = bajty(zajeta);
    QVERIFY(p.polacz());

    for (const QString &cel : {inna, zajeta}) {
        Rozmowa ask;
        ask.wybor = cel;
        BaseSaveAs(p.path(), ask);
        QVERIFY2(ask.pytania.isEmpty(), qPrintable(ask.pytania.join('|')));
        QCOMPARE(ask.shown.size(), std::size_t(1));
        QVERIFY(core::BazaPolaczona);
    }
    Rozmowa lista;
    lista.wybor = inna;
    BaseSaveAs(p.path(), lista);
    QCOMPARE(lista.texts(), QStringList{QStringLiteral("Plik %1 jest bazą z podręcznej listy baz (Inna). Wskaż inną "
                                                       "nazwę pliku.").arg(inna)});
    QCOMPARE(bajty(inna), innaPrzed);
    QCOMPARE(bajty(zajeta), zajetaPrzed);
    QVERIFY(p.robocze().isEmpty());

    // Any other file: one question, and what it held is kept.
    const QString stary = p.env.path(QStringLiteral("Stary.mdb"));
    {
        QFile f(stary);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dawna zawartość");
    }
    Rozmowa ask;
    ask.wybor = stary;
    BaseSaveAs(p.path(), ask);
    QCOMPARE(ask.pytania.size(), 1);
    QCOMPARE(liczba(stary), liczba(p.path()));
    QCOMPARE(p.robocze(), QStringList{QStringLiteral("Stary przed zastąpieniem 2026-03-05 143000.mdb")});
    QCOMPARE(bajty(FolderKopiiRoboczych() + QStringLiteral("/Stary przed zastąpieniem 2026-03-05 143000.mdb")),
             QByteArray("dawna zawartość"));
    QVERIFY(ask.zawiera(QStringLiteral("Poprzednia zawartość pliku została zachowana w pliku: ")));
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::backupCommandChecksFolderBeforeClosingWindows_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("no folder set") << "";
    QTest::newRow("a folder that is not there") << "brak";
}

// "Utwórz kopię" with nowhere to put the copy says so before it closes
// any window or the database.
void TstKonserwacja::backupCommandChecksFolderBeforeClosingWindows()
{
    QFETCH(QString, folder);
    Program p;
    core::FolderArchiwum.clear();
    core::RegWrite(klucz(), QStringLiteral("Kopia folder"), folder.isEmpty() ? QString() : p.env.path(folder));
    QVERIFY(p.polacz());
    auto *okno = new QWidget;
    okno->setObjectName(QStringLiteral("karTest"));
    forms_common::FormLoaded(okno);
    okno->show();
    Rozmowa ask;
    main_window::KonserwacjaTeraz(false, ask);
    QVERIFY2(ask.pytania.isEmpty(), qPrintable(ask.pytania.join('|')));
    QCOMPARE(ask.shown.size(), std::size_t(1));
    QCOMPARE(ask.shown.front().title, QStringLiteral("Błąd kopiowania bazy"));
    if (folder.isEmpty())
        QCOMPARE(ask.shown.front().text, kUstawFolderKopii);
    else
        QVERIFY(ask.shown.front().text.contains(p.env.path(folder)));
    QVERIFY(forms_common::FormIsLoaded(QStringLiteral("karTest")));
    QVERIFY(core::BazaPolaczona);
    QVERIFY(QDir(p.env.path(QStringLiteral("kopie"))).isEmpty());
    delete okno;
}

void TstKonserwacja::backupOfAFileWithAStalePageKeepsTheGoodCopy_data() { zwyklaISzyfrowana(); }

// A good backup copy stands; the program then deletes five rows, and one
// page of the file is found at its version from before (a write the disk
// lost, whose page still passes its own check: an encrypted page keeps a
// valid authentication code). The quick check passes, the full one finds
// the index and the table disagree. The backup refuses the file, says why
// and that the previous copy stayed, and advises a repair; the good copy
// stays byte for byte, and nothing is left in the copies' folder.
void TstKonserwacja::backupOfAFileWithAStalePageKeepsTheGoodCopy()
{
    QFETCH(QString, haslo);
    Program p(haslo);
    int strona = 0;
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(p.path(), o);
        db.execute(QStringLiteral("CREATE INDEX swgko_nazwa_proba ON swgko (nazwa)"));
        strona = haslo.isEmpty() ? int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong())
                                 : db.cipherPageSize();
    }
    Rozmowa prep;
    BaseToArchiw(p.path(), haslo, true, prep);
    const QString biezaca = KopiaBiezaca(core::FolderArchiwum, "Firma");
    const QByteArray dobra = bajty(biezaca);
    QVERIFY2(!dobra.isEmpty(), qPrintable(prep.texts().join('|')));
    const QByteArray przed = bajty(p.path());
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(p.path(), o);
        db.execute(QStringLiteral("DELETE FROM swgko WHERE nazwa IN ('Grupa 150', 'Grupa 151', 'Grupa 152', "
                                  "'Grupa 153', 'Grupa 154')"));
    }
    const QByteArray po = bajty(p.path());
    // One changed page (not the first) back at its older version, such that
    // the quick check still passes and the full check does not.
    bool znaleziona = false;
    for (qint64 at = strona; at + strona <= std::min(przed.size(), po.size()) && !znaleziona; at += strona) {
        if (przed.mid(at, strona) == po.mid(at, strona))
            continue;
        QByteArray plik = po;
        plik.replace(at, strona, przed.mid(at, strona));
        {
            QFile f(p.path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(plik), plik.size());
        }
        try {
            Database db;
            platform::db::OpenOptions o;
            o.password = haslo;
            o.readOnly = true;
            db.open(p.path(), o);
            znaleziona = db.scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok")
                && !platform::db::integrityCheck(p.path(), haslo).isEmpty();
        } catch (const platform::db::DbError &) {
        }
    }
    QVERIFY(znaleziona);
    const QByteArray stara = bajty(p.path());
    Rozmowa ask;
    BaseToArchiw(p.path(), haslo, true, ask);
    const QString texts = ask.texts().join('|');
    QVERIFY2(texts.contains(QStringLiteral("Kopiowanie bazy: Firma nie powiodło się.")), qPrintable(texts));
    QVERIFY2(texts.contains(QStringLiteral("Napraw bazę danych")), qPrintable(texts));
    QVERIFY2(texts.endsWith(QStringLiteral("Poprzednia kopia pozostała bez zmian.")), qPrintable(texts));
    QVERIFY2(!texts.contains(QStringLiteral("wolnego miejsca")), qPrintable(texts));
    QVERIFY(!texts.contains(QStringLiteral("wykonana poprawnie")));
    QCOMPARE(bajty(biezaca), dobra);
    QCOMPARE(bajty(p.path()), stara);
    QCOMPARE(QDir(core::FolderArchiwum).entryList(QDir::Files | QDir::Hidden), QStringList{"Kopia Firma.mdb"});
}

void TstKonserwacja::backupHoldsAndSettlesThePreviousCopy_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<QString>("stan");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")}) {
        const QByteArray kind = haslo.isEmpty() ? "plain" : "encrypted";
        for (const char *stan : {"a write held", "a log, the program alive", "a log, the program killed",
                                 "a crash journal", "a crash journal, daily copy"})
            QTest::newRow(kind + ", " + stan) << haslo << QString::fromLatin1(stan);
    }
}

// The previous backup copy is a company file too: another program that
// holds a write in it, or keeps it in write-ahead-log mode, makes the
// backup refuse as busy, with the copy, its log and the other program's
// commit kept; a log that program left when it was killed is played into
// the copy first (a plain one: the program reads no log of an encrypted
// file, and says so, asking nothing); a crash journal is rolled back
// first, also before the daily copy is read from the new copy. Whatever
// the backup leaves, no log or journal stands beside the new copy, which
// holds the company's newest row, read by the program or the stock tool.
void TstKonserwacja::backupHoldsAndSettlesThePreviousCopy()
{
    QFETCH(QString, haslo);
    QFETCH(QString, stan);
    Program p(haslo);
    const int strona = zBalastem(p);
    Rozmowa prep;
    BaseToArchiw(p.path(), haslo, true, prep);
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, "Firma");
    QVERIFY2(QFileInfo::exists(kopia), qPrintable(prep.texts().join('|')));
    const bool dzienna = stan.endsWith(QLatin1String("daily copy"));
    if (dzienna)
        core::RegWrite(klucz(), QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(p.path(), o);
        db.execute(QStringLiteral("INSERT INTO notatki VALUES ('najnowszy')"));
    }
    InnyProgram inny;
    if (!inny.start(kopia, haslo, strona, 0))
        QSKIP("python3 (plain files) or the sqlcipher tool (encrypted ones) is not installed");
    QCOMPARE(inny.wykonaj(QStringLiteral("SELECT count(*) FROM sqlite_master")), QString());
    if (stan == QLatin1String("a write held")) {
        QCOMPARE(inny.wykonaj(QStringLiteral("BEGIN IMMEDIATE")), QString());
        QCOMPARE(inny.wykonaj(QStringLiteral("INSERT INTO notatki VALUES ('obcy')")), QString());
    } else if (stan.startsWith(QLatin1String("a log"))) {
        inny.wykonaj(QStringLiteral("PRAGMA journal_mode = WAL"));
        for (int i = 0; i < 40; ++i)
            QCOMPARE(inny.wykonaj(QStringLiteral("INSERT INTO notatki VALUES ('obcy')")), QString());
        QVERIFY(QFileInfo(kopia + QStringLiteral("-wal")).size() > 0);
        if (stan.endsWith(QLatin1String("killed")))
            inny.zabij();
    } else {
        QVERIFY(zabityWTrakcie(inny, kopia));
    }
    const QByteArray przed = bajty(kopia);
    const QByteArray logPrzed = bajty(kopia + QStringLiteral("-wal"));
    Rozmowa ask;
    BaseToArchiw(p.path(), haslo, true, ask);
    const QString texts = ask.texts().join('|');
    QVERIFY2(!texts.contains(QStringLiteral("Podaj hasło")), qPrintable(texts));
    QVERIFY(ask.opisy.isEmpty());
    QVERIFY(p.errors.shown.empty());
    const bool udana = texts.contains(QStringLiteral("została wykonana poprawnie"));
    const bool zywy = stan == QLatin1String("a write held") || stan.endsWith(QLatin1String("alive"));
    if (zywy || (stan.startsWith(QLatin1String("a log")) && !haslo.isEmpty())) {
        QVERIFY2(!udana, qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("Poprzednia kopia pozostała bez zmian")), qPrintable(texts));
        if (stan.startsWith(QLatin1String("a log")) && !haslo.isEmpty())
            QVERIFY2(texts.contains(QStringLiteral("dziennik zapisu z wyprzedzeniem")), qPrintable(texts));
        else
            QVERIFY2(texts.contains(QStringLiteral("inny program lub użytkownik właśnie z niej korzysta")),
                     qPrintable(texts));
        QCOMPARE(bajty(kopia), przed);
        QCOMPARE(bajty(kopia + QStringLiteral("-wal")), logPrzed);
        if (stan == QLatin1String("a write held")) {
            // Its commit goes into the copy that is still there.
            QCOMPARE(inny.wykonaj(QStringLiteral("COMMIT")), QString());
            QCOMPARE(inny.wykonaj(jeden(QStringLiteral("obcy"))), QString());
        }
        return;
    }
    QVERIFY2(udana, qPrintable(texts));
    QStringList kopie{kopia};
    if (dzienna)
        kopie << KopiaDzienna(core::FolderArchiwum, "Firma", kTeraz.date());
    for (const QString &k : std::as_const(kopie)) {
        QVERIFY2(obok(k).isEmpty(), qPrintable(obok(k).join(' ')));
        QVERIFY(platform::db::integrityCheck(k, haslo).isEmpty());
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        o.readOnly = true;
        db.open(k, o);
        QCOMPARE(db.snapshot(QStringLiteral("SELECT tresc FROM notatki")).rows(),
                 std::vector<QVariantList>{QVariantList{QStringLiteral("najnowszy")}});
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM balast WHERE substr(t, -1) = '#'")).toLongLong(),
                 qlonglong(0));
        db.close();
        // Read by the stock tool under its name: the same.
        InnyProgram narzedzie;
        QVERIFY(narzedzie.start(k, haslo, strona, 0));
        QCOMPARE(narzedzie.wykonaj(jeden(QStringLiteral("najnowszy"))), QString());
    }
    QCOMPARE(QDir(core::FolderArchiwum).entryList(QDir::Files | QDir::Hidden).size(), kopie.size());
}

// A file of the handy list under the name of the backup copy (a company
// named "Kopia Firma" kept in the backup folder) is never replaced by the
// copy: the backup says so, as "Zapisz jako" does, and the file stays.
void TstKonserwacja::backupRefusesAHandyListFileAsItsCopy()
{
    Program p;
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, "Firma");
    QVERIFY(QFile::copy(p.env.createDatabase(QStringLiteral("Inna.mdb")), kopia));
    core::RegBaseKeySave(QStringLiteral("Kopia Firma"), kopia);
    const QByteArray przed = bajty(kopia);
    Rozmowa ask;
    BaseToArchiw(p.path(), {}, true, ask);
    const QString texts = ask.texts().join('|');
    QVERIFY2(texts.contains(QStringLiteral("jest bazą z podręcznej listy baz (Kopia Firma)")), qPrintable(texts));
    QVERIFY(!texts.contains(QStringLiteral("została wykonana poprawnie")));
    QCOMPARE(bajty(kopia), przed);
    QCOMPARE(wartosc(QStringLiteral("Kopia data")), QString());
}

void TstKonserwacja::saveAsOverAnEncryptedLogFileAsksNoPassword_data()
{
    QTest::addColumn<bool>("zywy");
    QTest::newRow("the other program alive") << true;
    QTest::newRow("the other program killed") << false;
}

// "Zapisz jako" over an encrypted file that another program keeps in
// write-ahead-log mode (its log beside it): the program reads no such log,
// so the file is not replaced, and the message says why without asking
// for a password; the file and its log stay byte for byte.
void TstKonserwacja::saveAsOverAnEncryptedLogFileAsksNoPassword()
{
    QFETCH(bool, zywy);
    Program p(QStringLiteral("tajne"));
    const int strona = zBalastem(p);
    const QString cel = p.env.path(QStringLiteral("Archiwum.mdb"));
    QVERIFY(QFile::copy(p.path(), cel));
    InnyProgram inny;
    if (!inny.start(cel, QStringLiteral("tajne"), strona, 0))
        QSKIP("the sqlcipher tool is not installed");
    inny.wykonaj(QStringLiteral("PRAGMA journal_mode = WAL"));
    for (int i = 0; i < 40; ++i)
        QCOMPARE(inny.wykonaj(QStringLiteral("INSERT INTO notatki VALUES ('obcy')")), QString());
    QVERIFY(QFileInfo(cel + QStringLiteral("-wal")).size() > 0);
    if (!zywy)
        inny.zabij();
    const QByteArray przed = bajty(cel);
    const QByteArray logPrzed = bajty(cel + QStringLiteral("-wal"));
    QVERIFY(p.polacz());
    Rozmowa ask;
    ask.wybor = cel;
    BaseSaveAs(p.path(), ask);
    const QString texts = ask.texts().join('|');
    QVERIFY(ask.opisy.isEmpty());
    QVERIFY2(!texts.contains(QStringLiteral("hasło"), Qt::CaseInsensitive), qPrintable(texts));
    QVERIFY2(texts.contains(QStringLiteral("dziennik zapisu z wyprzedzeniem")), qPrintable(texts));
    QVERIFY(!texts.contains(QStringLiteral("została zapisana w pliku")));
    QVERIFY(core::BazaPolaczona);
    core::BaseDisconnect();
    QCOMPARE(bajty(cel), przed);
    QCOMPARE(bajty(cel + QStringLiteral("-wal")), logPrzed);
    QCOMPARE(p.robocze(), QStringList());
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::backupSaysItsEndAfterItsWork_data()
{
    QTest::addColumn<bool>("poprzednia");   // the folder holds the copy of an earlier run
    QTest::addColumn<bool>("pelny");        // the disk with the folder is full
    QTest::addColumn<QString>("tekst");     // the message says so
    QTest::addColumn<QString>("nie");       // and not so
    QTest::newRow("pełny dysk, poprzednia kopia") << true << true << "Poprzednia kopia pozostała bez zmian."
                                                 << "Kopia nie została utworzona.";
    QTest::newRow("pełny dysk, pierwsza kopia") << false << true << "Kopia nie została utworzona."
                                                << "Poprzednia kopia";
    QTest::newRow("udana") << true << false << "została wykonana poprawnie" << "nie powiodło się";
}

// A backup copy says how it ended in a message only once its work has
// ended (its progress and "Przerwij" gone), and the message is true: a full
// disk keeps the copy of the last run where there was one, and says that
// no copy was made where there was none.
void TstKonserwacja::backupSaysItsEndAfterItsWork()
{
    QFETCH(bool, poprzednia);
    QFETCH(bool, pelny);
    QFETCH(QString, tekst);
    QFETCH(QString, nie);
    Program p;
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, QStringLiteral("Firma"));
    if (poprzednia) {
        Rozmowa prep;
        BaseToArchiw(p.path(), {}, true, prep);
        QVERIFY(QFileInfo::exists(kopia));
    }
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 400; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(1000, QChar(u'x'))});
        tx.commit();
    }
    const QByteArray stara = bajty(kopia);
    // The disk fills up while the new copy is written (a file size limit
    // in a child process).
    const std::optional<QByteArray> odpowiedz = fixture::odpowiedzDziecka([&] {
        if (pelny) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{128 * 1024, 128 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        RozmowaPoPracy ask;
        ask.odpowiedzi = {true};
        BaseToArchiw(p.path(), {}, true, ask);
        return (ask.texts().join(u'|') + u'#' + ask.wTrakcie.join(u'|')).toUtf8();
    });
    QVERIFY(odpowiedz);
    const QStringList czesci = QString::fromUtf8(*odpowiedz).split(u'#');
    QCOMPARE(czesci.size(), 2);
    const QString teksty = czesci[0];
    QVERIFY2(teksty.contains(tekst) && !teksty.contains(nie), qPrintable(teksty));
    // Nothing was said while the work still held the program.
    QCOMPARE(czesci[1], QString());
    if (pelny) {
        QCOMPARE(bajty(kopia), stara);
        QCOMPARE(QFileInfo::exists(kopia), poprzednia);
    }
}

void TstKonserwacja::aCopyReplacesOnlyItsPreviousCopy_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<QString>("droga");
    QTest::addColumn<QString>("pod");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")}) {
        const QByteArray kind = haslo.isEmpty() ? "plain" : "encrypted";
        for (const char *droga : {"backup", "daily copy"})
            for (const char *pod : {"a text file", "a link to another company", "a folder", "its previous copy"})
                QTest::newRow(kind + ", " + droga + " over " + pod) << haslo << QString::fromLatin1(droga)
                                                                  << QString::fromLatin1(pod);
    }
}

// The backup copy and the daily copy take the place of what stands under
// their names only when it is a previous copy of the same company (the
// mark the program gives a company's file, which its copies carry): a file
// of the user's under that name, or a link to another company, is refused
// with a sentence naming it and stays as it was; a folder is told as no
// file. Over its own previous copy the copy is made as before.
void TstKonserwacja::aCopyReplacesOnlyItsPreviousCopy()
{
    QFETCH(QString, haslo);
    QFETCH(QString, droga);
    QFETCH(QString, pod);
    Program p(haslo);
    platform::db::OpenOptions o;
    o.password = haslo;
    {
        Database db;
        db.open(p.path(), o);
        db.markFile();
    }
    const qlonglong wierszy = liczba(p.path(), haslo);
    const bool dzienna = droga == QLatin1String("daily copy");
    if (dzienna)
        core::RegWrite(klucz(), QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    const QString cel = dzienna ? KopiaDzienna(core::FolderArchiwum, "Firma", kTeraz.date())
                                : KopiaBiezaca(core::FolderArchiwum, "Firma");
    const QString inna = p.env.path(QStringLiteral("Inna.mdb"));
    if (pod == QLatin1String("its previous copy")) {
        Rozmowa prep;
        BaseToArchiw(p.path(), haslo, true, prep);
        QVERIFY2(QFileInfo::exists(cel), qPrintable(prep.texts().join('|')));
        Database db;
        db.open(p.path(), o);
        db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('po kopii')"));
    } else if (pod == QLatin1String("a text file")) {
        QFile f(cel);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Notatki u\xc5\xbcytkownika, nie baza.\n");
    } else if (pod == QLatin1String("a folder")) {
        QVERIFY(QDir().mkpath(cel));
    } else {
        platform::db::OpenOptions nowa = o;
        nowa.create = true;
        Database db;
        db.open(inna, nowa);
        db.execute(QStringLiteral("CREATE TABLE t (x INTEGER)"));
        for (int i = 0; i < 150; ++i)
            db.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {i});
        db.markFile();
        db.close();
        QVERIFY(QFile::link(inna, cel));
    }
    const QByteArray przed = bajty(cel);
    const QByteArray innaPrzed = bajty(inna);
    Rozmowa ask;
    BaseToArchiw(p.path(), haslo, true, ask);
    const QString texts = ask.texts().join('|');
    QVERIFY(p.errors.shown.empty());
    const qlonglong poKopii = liczba(p.path(), haslo);
    if (pod == QLatin1String("its previous copy")) {
        QVERIFY2(texts.contains(QStringLiteral("została wykonana poprawnie")), qPrintable(texts));
        QCOMPARE(poKopii, wierszy + 1);
        QCOMPARE(liczba(cel, haslo), poKopii);
        return;
    }
    QVERIFY2(!texts.contains(QStringLiteral("została wykonana poprawnie")), qPrintable(texts));
    QVERIFY2(texts.contains(QDir::toNativeSeparators(cel)), qPrintable(texts));
    if (pod == QLatin1String("a folder")) {
        QVERIFY2(texts.contains(QStringLiteral("nie jest plikiem")), qPrintable(texts));
        QVERIFY(QFileInfo(cel).isDir());
    } else {
        QCOMPARE(bajty(cel), przed);
        QCOMPARE(bajty(inna), innaPrzed);
    }
    if (pod == QLatin1String("a link to another company"))
        QVERIFY(QFileInfo(cel).isSymLink());
    // A refused daily copy leaves the current copy made.
    if (dzienna)
        QCOMPARE(liczba(KopiaBiezaca(core::FolderArchiwum, "Firma"), haslo), wierszy);
}

QTEST_MAIN(TstKonserwacja)
#include "tst_konserwacja_kopia.moc"
