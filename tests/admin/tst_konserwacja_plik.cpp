// Maintenance of the file held: every operation refuses while the file is
// open elsewhere, keeps to the file it opened (through links, a name
// replaced meanwhile), settles a write-ahead log or a crash journal, and
// weighs a name with what stands beside it.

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
    void everyOperationRefusesWhileOpen_data();
    void everyOperationRefusesWhileOpen();
    void maintenanceThroughALink_data();
    void maintenanceThroughALink();
    void maintenanceThroughDotDotAfterALink_data();
    void maintenanceThroughDotDotAfterALink();
    void fileReplacedSinceOpenIsRefused_data();
    void fileReplacedSinceOpenIsRefused();
    void everyStepKeepsToTheFileHeld_data();
    void everyStepKeepsToTheFileHeld();
    void writeAheadLogFileIsMaintainedWhole_data();
    void writeAheadLogFileIsMaintainedWhole();
    void killedCopyLeftoverGoneAtStart_data();
    void killedCopyLeftoverGoneAtStart();
    void anotherFileWithAJournalIsRefusedBeforeItIsRead_data();
    void anotherFileWithAJournalIsRefusedBeforeItIsRead();
    void aNameIsWeighedWithWhatStandsBesideIt_data();
    void aNameIsWeighedWithWhatStandsBesideIt();
    void aFileReadIsWeighedWithWhatStandsBesideIt_data();
    void aFileReadIsWeighedWithWhatStandsBesideIt();
    void theLastStepWeighsTheNameAgain_data();
    void theLastStepWeighsTheNameAgain();
    void aSourceIsReadNeverWritten_data();
    void aSourceIsReadNeverWritten();
};

void TstKonserwacja::everyOperationRefusesWhileOpen_data()
{
    QTest::addColumn<int>("operacja");
    QTest::newRow("compaction") << 0;
    QTest::newRow("repair") << 3;
    QTest::newRow("restore") << 4;
    QTest::newRow("rename") << 5;
}

void TstKonserwacja::everyOperationRefusesWhileOpen()
{
    QFETCH(int, operacja);
    Program p;
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('po kopii')"));
    }
    const QByteArray przed = bajty(p.path());
    const QString cel = p.env.path(QStringLiteral("Zapis.mdb"));

    // Another copy of the program (or another window) keeps the file open,
    // idle: no lock of the engine is held, yet nothing may replace it.
    Database inna;
    inna.open(p.path());
    QVERIFY(p.polacz());
    Rozmowa ask;
    ask.wybor = operacja == 2 ? cel : KopiaBiezaca(core::FolderArchiwum, "Firma");
    bool renamed = true;
    switch (operacja) {
    case 0: core::BaseDisconnect(); BaseDefrag(p.path(), {}, true, ask); break;
    case 3: BaseReapir(p.path(), ask); break;
    case 4: BaseFromArchiw(p.path(), ask); break;
    case 5: renamed = BaseRename(p.path(), "Firma", "Nowa", ask); break;
    }
    QVERIFY2(ask.zawiera(QStringLiteral("jest otwarta w innym oknie, programie lub przez innego użytkownika")),
             qPrintable(ask.texts().join('|')));
    QVERIFY(!ask.zawiera(QStringLiteral("pomyślnie")) && !ask.zawiera(QStringLiteral("poprawnie"))
            && !ask.zawiera(QStringLiteral("sukcesem")));
    // What happened, said once: nothing was copied, and the advice is the
    // refusal's own.
    const QString said = ask.texts().join('|');
    QVERIFY2(!said.contains(QStringLiteral("Błąd kopiowania")) && !said.contains(QStringLiteral("Sprawdź czy baza"))
                 && said.count(QStringLiteral("otwarta")) == 1 && said.count(QStringLiteral("nie powiodła")) <= 1,
             qPrintable(said));
    QCOMPARE(bajty(p.path()), przed);
    QVERIFY(!QFileInfo::exists(cel));
    QCOMPARE(inna.scalar(QStringLiteral("SELECT count(*) FROM swgko WHERE nazwa = 'po kopii'")).toInt(), 1);
    if (operacja == 5) {
        QVERIFY(!renamed);
        QCOMPARE(core::BazaLista[0].Folder, p.path());
    }
    // The program's own connection is back where the routine closed it.
    if (operacja >= 2)
        QVERIFY(core::BazaPolaczona);
    QVERIFY(p.errors.shown.empty());
    // The use lock goes with the last connection.
    QCOMPARE(errorNumber([&] { const platform::db::ExclusiveUse use(p.path()); }), int(platform::db::err::Exclusive));
    inna.close();
    core::BaseDisconnect();
    QCOMPARE(errorNumber([&] { const platform::db::ExclusiveUse use(p.path()); }), 0);
}

void TstKonserwacja::maintenanceThroughALink_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<int>("operacja");
    QTest::newRow("compaction through a symbolic link") << "symbolic" << 0;
    QTest::newRow("password change through a symbolic link") << "symbolic" << 1;
    QTest::newRow("restore through a symbolic link") << "symbolic" << 2;
    QTest::newRow("compaction through a hard link") << "hard" << 0;
    QTest::newRow("compaction of a file with a hard link") << "hard" << 3;
}

// Maintenance started under a symbolic link works on the file the link
// names and leaves the link a link; a file with a second hard name is never
// replaced (a new file would take only one of its names), and stays as it
// was.
void TstKonserwacja::maintenanceThroughALink()
{
    QFETCH(QString, rodzaj);
    QFETCH(int, operacja);
    Program p;
    balast(p.path());
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("DELETE FROM balast"));
        db.execute(QStringLiteral("DELETE FROM swgko WHERE rowid > 100"));
    }
    const QString link = drugaNazwa(p, rodzaj);
    QVERIFY(!link.isEmpty());
    const QString plik = plikPod(p.path());
    const QByteArray przed = bajty(p.path());
    const qlonglong wierszy = liczba(p.path());
    const QString name = operacja == 3 ? p.path() : link;
    Rozmowa ask;
    ask.wybor = KopiaBiezaca(core::FolderArchiwum, "Firma");
    QString blad;
    switch (operacja) {
    case 0:
    case 3: BaseDefrag(name, {}, true, ask); break;
    case 1:
        try {
            platform::db::changePassword(name, {}, QStringLiteral("nowe"));
        } catch (const platform::db::DbError &e) {
            blad = e.message();
        }
        break;
    case 2: BaseFromArchiw(name, ask); break;
    }
    const QString texts = ask.texts().join('|') + blad;
    if (rodzaj == QLatin1String("hard")) {
        QVERIFY2(texts.contains(QStringLiteral("dowiązania twarde")), qPrintable(texts));
        QVERIFY(!texts.contains(QStringLiteral("pomyślnie")));
        // Refused before anything was copied, and said once.
        QVERIFY2(p.robocze().filter(QStringLiteral("przed defrag")).isEmpty(), qPrintable(p.robocze().join('|')));
        QVERIFY2(texts.count(QStringLiteral("nie powiodła")) <= 1, qPrintable(texts));
        QCOMPARE(plikPod(link), plik);
        QCOMPARE(bajty(p.path()), przed);
    } else {
        QVERIFY2(QFileInfo(link).isSymLink(), qPrintable(texts));
        QCOMPARE(QFileInfo(link).canonicalFilePath(), QFileInfo(p.path()).canonicalFilePath());
        QVERIFY(plikPod(p.path()) != plik);
        if (operacja != 2)
            QVERIFY(bajty(p.path()).size() < przed.size());
        QVERIFY(platform::db::integrityCheck(p.path(), operacja == 1 ? QStringLiteral("nowe") : QString()).isEmpty());
        if (operacja == 1)
            QCOMPARE(liczba(p.path(), QStringLiteral("nowe")), wierszy);
        else if (operacja == 2)
            QCOMPARE(liczba(p.path()), qlonglong(300));
        else
            QCOMPARE(liczba(p.path()), wierszy);
        QVERIFY2(!texts.contains(QStringLiteral("nie powiodła")), qPrintable(texts));
        // Nothing was left beside the link either.
        QCOMPARE(QDir(QFileInfo(link).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QFileInfo(link).fileName()});
    }
    QCOMPARE(p.pozostalosci(), QStringList());
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::maintenanceThroughDotDotAfterALink_data()
{
    QTest::addColumn<int>("operacja");
    QTest::newRow("compaction") << 0;
    QTest::newRow("repair") << 1;
    QTest::newRow("restore") << 2;
    QTest::newRow("save as") << 3;
}

// The database named through a folder link followed by ".." ("dom/lk/..",
// lk -> the database's folder's subfolder) is the file the system opens:
// maintenance works on it, and the file the text seems to name (another
// company's, in "dom") is left alone.
void TstKonserwacja::maintenanceThroughDotDotAfterALink()
{
    QFETCH(int, operacja);
    Program p;
    balast(p.path());
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("DELETE FROM balast"));
        db.execute(QStringLiteral("DELETE FROM swgko WHERE rowid > 100"));
    }
    const QString folder = QFileInfo(p.path()).absolutePath();
    const QString dom = p.env.path(QStringLiteral("dom"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/pod")));
    QVERIFY(QDir().mkpath(dom));
    QVERIFY(QFile::link(folder + QStringLiteral("/pod"), dom + QStringLiteral("/lk")));
    const QString nazwa = dom + QStringLiteral("/lk/../") + QFileInfo(p.path()).fileName();
    QCOMPARE(plikPod(nazwa), plikPod(p.path()));
    // Another company under the name the text seems to give.
    const QString inna = dom + u'/' + QFileInfo(p.path()).fileName();
    QVERIFY(QFile::copy(p.path(), inna));
    const QByteArray innaPrzed = bajty(inna);
    const QString plik = plikPod(p.path());
    Rozmowa ask;
    ask.wybor = operacja == 3 ? dom + QStringLiteral("/lk/../Zapis.mdb") : KopiaBiezaca(core::FolderArchiwum, "Firma");
    switch (operacja) {
    case 0: BaseDefrag(nazwa, {}, true, ask); break;
    case 1: QVERIFY(p.polacz()); BaseReapir(nazwa, ask); break;
    case 2: QVERIFY(p.polacz()); BaseFromArchiw(nazwa, ask); break;
    case 3: QVERIFY(p.polacz()); BaseSaveAs(nazwa, ask); break;
    }
    core::BaseDisconnect();
    const QString texts = ask.texts().join('|');
    QVERIFY2(!texts.contains(QStringLiteral("nie powiodła")) && !texts.contains(QStringLiteral("Błąd")), qPrintable(texts));
    QCOMPARE(bajty(inna), innaPrzed);
    QCOMPARE(QDir(dom).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QFileInfo(inna).fileName()});
    if (operacja == 3) {
        QCOMPARE(liczba(folder + QStringLiteral("/Zapis.mdb")), qlonglong(100));
    } else {
        QVERIFY(plikPod(p.path()) != plik);
        QVERIFY(platform::db::integrityCheck(p.path(), {}).isEmpty());
        QCOMPARE(liczba(p.path()), qlonglong(operacja == 2 ? 300 : 100));
    }
    QCOMPARE(p.pozostalosci(), QStringList());
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::fileReplacedSinceOpenIsRefused_data()
{
    QTest::addColumn<int>("operacja");
    QTest::addColumn<bool>("poKonserwacji");
    QTest::newRow("compaction, replaced before it") << 0 << false;
    QTest::newRow("repair, replaced before it") << 1 << false;
    QTest::newRow("password, replaced before it") << 2 << false;
    QTest::newRow("restore, replaced before it") << 3 << false;
    QTest::newRow("rename, replaced before it") << 4 << false;
    QTest::newRow("save as, replaced before it") << 5 << false;
    QTest::newRow("backup copy, replaced before it") << 6 << false;
    QTest::newRow("compaction, replaced once it finished") << 0 << true;
    QTest::newRow("repair, replaced once it finished") << 1 << true;
    QTest::newRow("password, replaced once it finished") << 2 << true;
    QTest::newRow("restore, replaced once it finished") << 3 << true;
    QTest::newRow("rename, replaced once it finished") << 4 << true;
}

// Another program moves the open database away and puts its own file under
// the name: every maintenance step refuses that file and says why, and the
// program never copies it, renames it or opens it in the database's stead.
// A file replaced once the step finished (as its file took the name) is
// not opened either, and the user hears that the step was done.
void TstKonserwacja::fileReplacedSinceOpenIsRefused()
{
    QFETCH(int, operacja);
    QFETCH(bool, poKonserwacji);
    Program p;
    const QString przeniesiona = p.env.path(QStringLiteral("przeniesiona.mdb"));
    const QString obca = p.env.path(QStringLiteral("obca.mdb"));
    const QString nowa = p.env.path(QStringLiteral("Biuro.mdb"));
    const QString zapis = p.env.path(QStringLiteral("Zapis.mdb"));
    QVERIFY(QFile::copy(p.path(), obca));
    Rozmowa ask;
    if (operacja == 3) {
        Rozmowa prep;
        BaseToArchiw(p.path(), {}, true, prep);
        ask.wybor = KopiaBiezaca(core::FolderArchiwum, "Firma");
    } else if (operacja == 5) {
        ask.wybor = zapis;
    }
    {
        Database db;
        db.open(obca);
        db.execute(QStringLiteral("DELETE FROM swgko WHERE rowid > 5"));
    }
    const QByteArray obcaPrzed = bajty(obca);
    QVERIFY(p.polacz());
    // The name the step leaves the database under.
    const QString nazwa = operacja == 4 && poKonserwacji ? nowa : p.path();
    const auto podmien = [&] {
        QVERIFY(QFile::rename(nazwa, przeniesiona));
        QVERIFY(QFile::copy(obca, nazwa));
    };
    if (!poKonserwacji)
        podmien();
    const QByteArray naszaPrzed = poKonserwacji ? QByteArray() : bajty(przeniesiona);
    // Once the step's own file took the name.
    platform::db::maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
        if (poKonserwacji && renamed && QFileInfo(to).fileName() == QFileInfo(nazwa).fileName()
            && !QFileInfo::exists(przeniesiona))
            podmien();
    };
    core::BaseDisconnect();
    QString blad;
    switch (operacja) {
    case 0: BaseDefrag(p.path(), {}, true, ask); break;
    case 1: BaseReapir(p.path(), ask); break;
    case 2:
        // As the password command of the database's properties does.
        try {
            const platform::db::ExclusiveUse use(p.path(), core::BazaPlikDla(p.path()));
            platform::db::changePassword(p.path(), {}, QStringLiteral("nowe"));
            PlikPoKonserwacji(p.path(), use);
        } catch (const platform::db::DbError &e) {
            blad = e.message();
        }
        break;
    case 3: BaseFromArchiw(p.path(), ask); break;
    case 4: BaseRename(p.path(), "Firma", "Biuro", ask); break;
    case 5: BaseSaveAs(p.path(), ask); break;
    case 6: BaseToArchiw(p.path(), {}, true, ask); break;
    }
    platform::db::maint::TempCopy::atRename = {};
    if (operacja == 0 || operacja == 2 || operacja == 6)
        BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy nie powiodło się."), ask);
    const QString texts = ask.texts().join('|') + blad;
    if (poKonserwacji) {
        QVERIFY2(texts.contains(QStringLiteral("Operacja na bazie danych została wykonana, ale nazwa")),
                 qPrintable(texts));
        QVERIFY2(!texts.contains(QStringLiteral("Operację przerwano")), qPrintable(texts));
    } else {
        QVERIFY2(texts.contains(QStringLiteral("nie jest już plikiem bazy danych, który był otwarty")),
                 qPrintable(texts));
        QVERIFY2(!texts.contains(QStringLiteral("pomyślnie"))
                     && !texts.contains(QStringLiteral("Operacja na bazie danych została wykonana")),
                 qPrintable(texts));
        QVERIFY(!texts.contains(QStringLiteral("została odtworzona z kopii")));
        QVERIFY(!texts.contains(QStringLiteral("została zapisana")));
        QCOMPARE(bajty(przeniesiona), naszaPrzed);
        QVERIFY(!QFileInfo::exists(nowa));
        QVERIFY(!QFileInfo::exists(zapis));
        QVERIFY(!QFileInfo::exists(KopiaBiezaca(core::FolderArchiwum, "Firma")) || operacja == 3);
        // No copy of the other file was kept as the database's.
        for (const QString &kopia : p.robocze())
            QVERIFY2(liczba(FolderKopiiRoboczych() + u'/' + kopia) == 300, qPrintable(kopia));
    }
    QVERIFY(!texts.contains(QStringLiteral("sukcesem")));
    QVERIFY(!core::BazaPolaczona);
    QCOMPARE(bajty(nazwa), obcaPrzed);
    QCOMPARE(liczba(przeniesiona, operacja == 2 && poKonserwacji ? QStringLiteral("nowe") : QString()), qlonglong(300));
    QCOMPARE(p.pozostalosci(), QStringList());
}

void TstKonserwacja::everyStepKeepsToTheFileHeld_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<int>("operacja");
    QTest::addColumn<bool>("przyPodmianie");
    QTest::addColumn<QString>("rodzaj");
    const char *nazwy[] = {"compaction", "repair", "password change"};
    for (const QString &haslo : {QString(), QStringLiteral("tajne")})
        for (int operacja = 0; operacja < 3; ++operacja)
            for (const bool przyPodmianie : {false, true})
                for (const char *rodzaj : {"copy", "symbolic", "renamed"}) {
                    // A password change makes no safety copy: its first
                    // copy is its new file, which refuses a name leading
                    // elsewhere as it begins.
                    if (operacja == 2 && !przyPodmianie)
                        continue;
                    QTest::addRow("%s, %s, %s, %s", haslo.isEmpty() ? "plain" : "encrypted", nazwy[operacja],
                                  przyPodmianie ? "as the new file takes the name" : "at the first copy", rodzaj)
                        << haslo << operacja << przyPodmianie << QString::fromLatin1(rodzaj);
                }
}

// Another program (a colleague on the share) moves the database away and
// puts another file under its name while a step that replaces the file
// runs: as its first copy is made (the safety copy of compaction and
// repair, the new file of a password change), or just as its new file
// takes the name. The step works on the file it holds or on none: it
// refuses and says why, the other file stays under the name and the
// database where it was moved, both byte for byte, nothing is left beside
// them, and nothing says that the step was done.
void TstKonserwacja::everyStepKeepsToTheFileHeld()
{
    QFETCH(QString, haslo);
    QFETCH(int, operacja);
    QFETCH(bool, przyPodmianie);
    QFETCH(QString, rodzaj);
    Program p(haslo);
    fixture::Zalogowany zalogowany;
    Rozmowa ask;
    core::KontekstProgramu kontekst{&ask};
    core::KontekstZakres zakres{kontekst};
    const QString przeniesiona = p.env.path(QStringLiteral("przeniesiona.mdb"));
    const QString obca = p.env.path(QStringLiteral("obca.mdb"));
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
    platform::db::maint::TempCopy::beforeCopy = [&](const QString &) {
        if (!przyPodmianie && naszaPrzed.isEmpty())
            podmien();
    };
    platform::db::maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
        if (przyPodmianie && !renamed && QFileInfo(to).fileName() == QStringLiteral("Firma.mdb") && naszaPrzed.isEmpty())
            podmien();
    };
    QVERIFY(p.polacz());
    switch (operacja) {
    case 0:
        core::BaseDisconnect();
        BaseDefrag(p.path(), haslo, true, ask);
        break;
    case 1: BaseReapir(p.path(), ask); break;
    case 2: {
        // The password command of the database's properties: a plain file
        // gets one, an encrypted one loses it.
        core::BaseSetUser(core::BazaDb, QStringLiteral("AD"));
        dlgBazaWlas dlg;
        ask.nowe = {QStringLiteral("nowe")};
        ask.odpowiedzi = {true};
        dlg.HasloZmiana();
        break;
    }
    }
    platform::db::maint::TempCopy::beforeCopy = {};
    platform::db::maint::TempCopy::atRename = {};
    core::BaseDisconnect();
    const QString texts = ask.texts().join('|');
    QVERIFY2(!naszaPrzed.isEmpty(), qPrintable(texts));
    QVERIFY2(texts.contains(QStringLiteral("nie jest już plikiem bazy danych, który był otwarty"))
                 || texts.contains(QStringLiteral("nie prowadzi już do pliku bazy danych, który został otwarty")),
             qPrintable(texts));
    for (const char *done : {"pomyślnie", "sukcesem", "Operacja na bazie danych została wykonana",
                             "zostało usunięte", "zabezpieczona nowym hasłem"})
        QVERIFY2(!texts.contains(QString::fromUtf8(done)), qPrintable(texts));
    QCOMPARE(QFileInfo(p.path()).isSymLink(), rodzaj == QLatin1String("symbolic"));
    QCOMPARE(bajty(p.path()), obcaPrzed);
    QCOMPARE(bajty(obca), obcaPrzed);
    QCOMPARE(bajty(przeniesiona), naszaPrzed);
    QCOMPARE(liczba(przeniesiona, haslo), qlonglong(300));
    QCOMPARE(core::BazaLista[0].Haslo.tekst(), haslo);
    QCOMPARE(p.pozostalosci(), QStringList());
    QCOMPARE(QFileInfo(obca).absoluteDir().entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TstKonserwacja::writeAheadLogFileIsMaintainedWhole_data()
{
    QTest::addColumn<int>("krok");
    QTest::addColumn<bool>("otwarta");
    const char *kroki[] = {"restore", "rename", "handy list's rename", "repair"};
    for (int krok = 0; krok < 4; ++krok) {
        QTest::addRow("%s, the other program keeps the file open", kroki[krok]) << krok << true;
        QTest::addRow("%s, the other program killed, its log beside the file", kroki[krok]) << krok << false;
    }
}

// Another program sets the database to write-ahead-log mode and commits 40
// rows, which stand in its log beside the file. While that program keeps
// the file open, the restore, the renames and the repair refuse as busy
// and change nothing; once it is gone (killed, its log left beside the
// file), they bring the file back to a rollback journal first: the rows are
// in the safety copy (and, renamed or repaired, in the file), no log is
// left under the name to be played over another file, and every file is
// whole. A write it tries during the safety copy is told the file is busy.
void TstKonserwacja::writeAheadLogFileIsMaintainedWhole()
{
    QFETCH(int, krok);
    QFETCH(bool, otwarta);
    const bool odtworzenie = krok == 0;
    const bool zListy = krok == 2;
    const bool naprawa = krok == 3;
    Program p;
    Rozmowa prep;
    BaseToArchiw(p.path(), {}, true, prep);
    QVERIFY2(QFileInfo::exists(KopiaBiezaca(core::FolderArchiwum, "Firma")), qPrintable(prep.texts().join('|')));
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("CREATE TABLE notatki (tresc TEXT)"));
    }
    const QString nowa = p.env.path(QStringLiteral("Biuro.mdb"));
    InnyProgram inny;
    if (!inny.start(p.path(), {}, 0, 0))
        QSKIP("python3 is not installed");
    QCOMPARE(inny.wykonaj(QStringLiteral("PRAGMA journal_mode = WAL")), QString());
    for (int i = 0; i < 40; ++i)
        QCOMPARE(inny.wykonaj(QStringLiteral("INSERT INTO notatki VALUES ('wiersz obcy')")), QString());
    QVERIFY(QFileInfo::exists(p.path() + QStringLiteral("-wal")));
    if (!otwarta) {
        inny.zabij();
        QVERIFY(QFileInfo(p.path() + QStringLiteral("-wal")).size() > 0);
    }
    QVERIFY(p.polacz());
    core::BaseDisconnect();
    const QByteArray przed = bajty(p.path());
    const QByteArray logPrzed = bajty(p.path() + QStringLiteral("-wal"));
    const QString robocze = QFileInfo(FolderKopiiRoboczych()).canonicalFilePath();
    QStringList odpowiedzi;
    platform::db::maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
        if (otwarta || renamed || !wFolderze(to, robocze) || !odpowiedzi.isEmpty())
            return;
        InnyProgram kolejny;
        if (kolejny.start(p.path(), {}, 0, 0))
            for (const QString &sql : {QStringLiteral("BEGIN IMMEDIATE"),
                                       QStringLiteral("INSERT INTO notatki VALUES ('drugi obcy')"),
                                       QStringLiteral("COMMIT")})
                odpowiedzi << kolejny.wykonaj(sql);
    };
    Rozmowa ask;
    ask.wybor = KopiaBiezaca(core::FolderArchiwum, "Firma");
    bool zrobione = false;
    if (odtworzenie) {
        BaseFromArchiw(p.path(), ask);
    } else if (zListy) {
        zrobione = WpisZmienNazwe(p.path(), "Firma", "Biuro", ask);
    } else if (naprawa) {
        QVERIFY(p.polacz());
        BaseReapir(p.path(), ask);
        zrobione = ask.zawiera(QStringLiteral("zakończyła się sukcesem"));
    } else {
        zrobione = BaseRename(p.path(), "Firma", "Biuro", ask);
    }
    platform::db::maint::TempCopy::atRename = {};
    core::BaseDisconnect();
    const QString texts = ask.texts().join('|');
    if (otwarta) {
        QVERIFY2(texts.contains(QStringLiteral("inny program lub użytkownik właśnie z niej korzysta")), qPrintable(texts));
        QVERIFY(!texts.contains(QStringLiteral("została odtworzona z kopii")));
        QVERIFY(!zrobione);
        QVERIFY(!QFileInfo::exists(nowa));
        QCOMPARE(bajty(p.path()), przed);
        QCOMPARE(bajty(p.path() + QStringLiteral("-wal")), logPrzed);
        QCOMPARE(p.robocze(), QStringList());
        // The other program goes on: its row is still there.
        QCOMPARE(inny.wykonaj(QStringLiteral("SELECT count(*) FROM notatki")), QString());
        return;
    }
    // Both renames make a safety copy.
    QCOMPARE(odpowiedzi.size(), 3);
    QVERIFY2(odpowiedzi[0].contains(QStringLiteral("locked")), qPrintable(odpowiedzi.join('|')));
    const QString plik = odtworzenie || naprawa ? p.path() : nowa;
    if (odtworzenie)
        QVERIFY2(texts.contains(QStringLiteral("została odtworzona z kopii")), qPrintable(texts));
    else
        QVERIFY2(zrobione, qPrintable(texts));
    for (const QString &name : {p.path(), nowa})
        for (const char *beside : {"-wal", "-shm", "-journal"})
            QVERIFY2(!QFileInfo::exists(name + QString::fromLatin1(beside)), qPrintable(name + beside));
    QVERIFY(!platform::db::isWriteAheadLogFile(plik));
    QVERIFY(platform::db::integrityCheck(plik, {}).isEmpty());
    // The committed rows: in the safety copy, and in the renamed or
    // repaired file.
    QCOMPARE(p.robocze().size(), 1);
    {
        const QString kopia = robocze + u'/' + p.robocze().constFirst();
        QVERIFY(platform::db::integrityCheck(kopia, {}).isEmpty());
        QCOMPARE(liczba(kopia, {}, QStringLiteral("notatki")), qlonglong(40));
    }
    if (!odtworzenie)
        QCOMPARE(liczba(plik, {}, QStringLiteral("notatki")), qlonglong(40));
    QCOMPARE(liczba(plik), qlonglong(300));
}

void TstKonserwacja::killedCopyLeftoverGoneAtStart_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<bool>("zapiszJako");
    QTest::addColumn<bool>("innyFolder");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")}) {
        const QByteArray kind = haslo.isEmpty() ? "plain" : "encrypted";
        QTest::newRow(kind + ", backup copy") << haslo << false << false;
        QTest::newRow(kind + ", save as") << haslo << true << false;
        QTest::newRow(kind + ", save as into a folder of the user's") << haslo << true << true;
    }
}

// A backup copy or a save as killed while it writes its copy leaves the
// copy's hidden working file beside its target: the program's next start
// clears it (with the periodic compaction and copy off), and leaves
// another program's working file that is still being written.
void TstKonserwacja::killedCopyLeftoverGoneAtStart()
{
    QFETCH(QString, haslo);
    QFETCH(bool, zapiszJako);
    QFETCH(bool, innyFolder);
    Program p(haslo);
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = haslo;
        db.open(p.path(), o);
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 3000; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(1000, QChar(u'a' + i % 26))});
        tx.commit();
    }
    const QString inny = p.env.path(QStringLiteral("dokumenty"));
    QVERIFY(QDir().mkpath(inny));
    const QString zapis = innyFolder ? inny + QStringLiteral("/Zapis.mdb") : p.env.path(QStringLiteral("Zapis.mdb"));
    const QString folder = innyFolder ? inny
        : zapiszJako               ? QFileInfo(p.path()).absolutePath()
                                   : core::FolderArchiwum;
    const auto ukryte = [&] {
        return QDir(folder).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
    };
    QVERIFY(p.polacz());
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{1024 * 1024, 1024 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Rozmowa inChild;
        inChild.wybor = zapis;
        if (zapiszJako) {
            BaseSaveAs(p.path(), inChild);
        } else {
            core::BaseDisconnect();
            BaseToArchiw(p.path(), haslo, true, inChild);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ, "the run was not stopped by the file size limit");
    core::BaseDisconnect();
    QCOMPARE(ukryte().size(), 1);
    // Another program's copy being written, locked by its writer.
    const QString pisana = QDir(folder).filePath(QStringLiteral(".Inna.mdb.abc123.tmp"));
    {
        QFile f(pisana);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const int fd = ::open(QFile::encodeName(pisana).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    QVERIFY(::fcntl(fd, F_OFD_SETLK, &fl) == 0);
    // The next start: the periodic compaction and copy are off.
    main_window::KonserwacjaOkresowa(p.path(), haslo);
    QCOMPARE(ukryte(), QStringList{QStringLiteral(".Inna.mdb.abc123.tmp")});
    ::close(fd);
    QVERIFY(!QFileInfo::exists(zapis));
    QCOMPARE(liczba(p.path(), haslo), qlonglong(300));
}

void TstKonserwacja::anotherFileWithAJournalIsRefusedBeforeItIsRead_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<bool>("kopia");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")}) {
        const QByteArray kind = haslo.isEmpty() ? "plain" : "encrypted";
        QTest::newRow(kind + ", reconnect") << haslo << false;
        QTest::newRow(kind + ", backup copy") << haslo << true;
    }
}

// Another file, with a crash journal of its own beside it, is put under
// the company's name while it is closed (a copy of the company, so that
// the journal fits it as well as it fits the company): opening it again
// and copying it refuse it before anything of it is read; neither the
// file nor its journal changes, and no copy is made.
void TstKonserwacja::anotherFileWithAJournalIsRefusedBeforeItIsRead()
{
    QFETCH(QString, haslo);
    QFETCH(bool, kopia);
    Program p(haslo);
    const int strona = zBalastem(p);
    QVERIFY(p.polacz());
    const platform::db::FileIdentity plik = core::BazaPlikDla(p.path());
    core::BaseDisconnect();
    const QString obca = p.env.path(QStringLiteral("Obca.mdb"));
    QVERIFY(QFile::copy(p.path(), obca));
    {
        InnyProgram inny;
        if (!inny.start(obca, haslo, strona, 0))
            QSKIP("python3 (plain files) or the sqlcipher tool (encrypted ones) is not installed");
        QVERIFY(zabityWTrakcie(inny, obca));
    }
    QVERIFY(QFile::rename(p.path(), p.env.path(QStringLiteral("Przeniesiona.mdb"))));
    QVERIFY(QFile::rename(obca, p.path()));
    QVERIFY(QFile::rename(obca + QStringLiteral("-journal"), p.path() + QStringLiteral("-journal")));
    const QByteArray przed = bajty(p.path());
    const QByteArray dziennik = bajty(p.path() + QStringLiteral("-journal"));
    if (kopia) {
        const QString cel = KopiaBiezaca(core::FolderArchiwum, "Firma");
        try {
            platform::db::copyDatabase(p.path(), haslo, cel, true, plik);
            QFAIL("copied");
        } catch (const platform::db::DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("nie jest już plikiem bazy danych")), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(cel));
    } else {
        QString inny;
        QVERIFY(!core::BaseConnectSame(p.path(), haslo, false, plik, inny));
        QVERIFY2(inny.contains(QStringLiteral("prowadzi teraz do innego pliku")), qPrintable(inny));
        QVERIFY(!core::BazaPolaczona);
    }
    QCOMPARE(bajty(p.path()), przed);
    QCOMPARE(bajty(p.path() + QStringLiteral("-journal")), dziennik);
    QVERIFY(p.errors.shown.empty());
}

void TstKonserwacja::aNameIsWeighedWithWhatStandsBesideIt_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<QString>("droga");
    QTest::addColumn<QString>("obok");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")}) {
        const QByteArray kind = haslo.isEmpty() ? "plain" : "encrypted";
        for (const char *droga : {"rename", "rename from the handy list", "backup", "daily copy", "save as",
                                  "backup over the previous copy"}) {
            for (const char *obok : {"-wal", "-journal", ""})
                QTest::newRow(kind + ", " + droga + ", " + (*obok ? QByteArray("another file's ") + obok : "nothing beside"))
                    << haslo << QString::fromLatin1(droga) << QString::fromLatin1(obok);
            if (QByteArray(droga) == "rename" || QByteArray(droga) == "backup")
                QTest::newRow(kind + ", " + droga + ", another program's journal in PERSIST mode")
                    << haslo << QString::fromLatin1(droga) << QStringLiteral("-journal, zeroed");
        }
    }
}

// Every name the program renames or copies a company to is weighed with
// what stands beside it, whether or not a file stands under it: another
// file's log or crash journal there would be read with the company the
// moment the name is opened (played into it, or rolled back over it). The
// rename, the backup copy, the daily copy and "Zapisz jako" are refused
// with a sentence naming that file: the company stays under its name byte
// for byte, the file beside the name is untouched, no copy takes the name
// and nothing is left in the folder. A previous backup copy beside a log
// or journal that is not its own is refused the same way. With nothing
// beside the name, or a journal whose header another program cleared (it
// keeps its journals in PERSIST mode), each step is done, and the company
// under its new name or the copy reads whole.
void TstKonserwacja::aNameIsWeighedWithWhatStandsBesideIt()
{
    QFETCH(QString, haslo);
    QFETCH(QString, droga);
    QFETCH(QString, obok);
    const QString suffix = obok.section(u',', 0, 0);
    const QByteArray dziennik = obok.isEmpty() ? QByteArray() : obcyDziennik(obok);
    if (!obok.isEmpty() && dziennik.isEmpty())
        QSKIP("python3 is not installed");
    Program p(haslo);
    const qlonglong wierszy = liczba(p.path(), haslo);
    const bool zmiana = droga.startsWith(QLatin1String("rename"));
    QString cel = zmiana ? SciezkaPoZmianieNazwy(p.path(), QStringLiteral("Nowa"))
                         : droga == QLatin1String("save as") ? p.env.path(QStringLiteral("Archiwum.mdb"))
                         : droga == QLatin1String("daily copy") ? KopiaDzienna(core::FolderArchiwum, "Firma", kTeraz.date())
                                                                : KopiaBiezaca(core::FolderArchiwum, "Firma");
    if (droga == QLatin1String("daily copy"))
        core::RegWrite(klucz(), QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    QByteArray poprzednia;
    if (droga == QLatin1String("backup over the previous copy")) {
        Rozmowa prep;
        BaseToArchiw(p.path(), haslo, true, prep);
        poprzednia = bajty(cel);
        QVERIFY(!poprzednia.isEmpty());
    }
    if (!suffix.isEmpty()) {
        QFile f(cel + suffix);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(dziennik), dziennik.size());
    }
    const QByteArray firma = bajty(p.path());
    const QStringList folderPrzed = QDir(QFileInfo(cel).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    Rozmowa ask;
    if (droga == QLatin1String("rename")) {
        QVERIFY(p.polacz());
        BaseRename(p.path(), "Firma", "Nowa", ask);
    } else if (zmiana) {
        WpisZmienNazwe(p.path(), "Firma", "Nowa", ask);
    } else if (droga == QLatin1String("save as")) {
        QVERIFY(p.polacz());
        ask.wybor = cel;
        BaseSaveAs(p.path(), ask);
    } else {
        BaseToArchiw(p.path(), haslo, true, ask);
    }
    core::BaseDisconnect();
    const QString texts = ask.texts().join('|');
    QVERIFY(p.errors.shown.empty());
    QVERIFY2(!texts.contains(QStringLiteral("Podaj hasło")), qPrintable(texts));
    if (obok.isEmpty() || obok.endsWith(QLatin1String("zeroed"))) {
        QVERIFY2(!texts.contains(QStringLiteral("nie powiodło")) && !texts.contains(QStringLiteral("Błąd")),
                 qPrintable(texts));
        QVERIFY2(obok.isEmpty() || bajty(cel + suffix) == dziennik || !QFileInfo::exists(cel + suffix),
                 qPrintable(cel + suffix));
        if (zmiana)
            QVERIFY(!QFileInfo::exists(p.path()));
        QCOMPARE(liczba(cel, haslo), wierszy);
        QVERIFY(platform::db::integrityCheck(cel, haslo).isEmpty());
        return;
    }
    // Refused, the file beside the name named.
    QVERIFY2(texts.contains(QFileInfo(cel).fileName() + suffix), qPrintable(texts));
    QVERIFY2(!texts.contains(QStringLiteral("została wykonana poprawnie"))
                 && !texts.contains(QStringLiteral("została zapisana w pliku")),
             qPrintable(texts));
    QCOMPARE(bajty(cel + suffix), dziennik);
    QCOMPARE(bajty(p.path()), firma);
    QCOMPARE(liczba(p.path(), haslo), wierszy);
    if (poprzednia.isEmpty())
        QVERIFY(!QFileInfo::exists(cel));
    else
        QCOMPARE(bajty(cel), poprzednia);
    // The current copy stands beside a refused daily copy; nothing else
    // came into the folder.
    QStringList folderPo = QDir(QFileInfo(cel).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    if (droga == QLatin1String("daily copy"))
        QVERIFY(folderPo.removeOne(QFileInfo(KopiaBiezaca(core::FolderArchiwum, "Firma")).fileName()));
    QCOMPARE(folderPo, folderPrzed);
}

void TstKonserwacja::aFileReadIsWeighedWithWhatStandsBesideIt_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<QString>("droga");
    QTest::addColumn<QString>("obok");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")}) {
        const QByteArray kind = haslo.isEmpty() ? "plain" : "encrypted";
        for (const char *droga : {"open", "open read-only", "handy list", "log put beside the open company",
                                  "compaction", "backup", "restore", "repair", "password change",
                                  "page-size change"}) {
            for (const char *obok : {"-wal", ""}) {
                if ((QByteArray(droga) == "log put beside the open company" && !*obok)
                    || (QByteArray(droga) == "page-size change" && haslo.isEmpty()))
                    continue;
                QTest::newRow(kind + ", " + droga + ", " + (*obok ? QByteArray("another file's ") + obok : "nothing beside"))
                    << haslo << QString::fromLatin1(droga) << QString::fromLatin1(obok);
            }
        }
    }
}

// Every file the program reads (the company at an ordinary open, the
// source of a compaction or a backup, the copy a restore is given, the
// company a repair, a password change or a page-size change rewrites) is
// weighed with what stands beside its name before the engine reads it:
// another file's write-ahead log there (its writer killed, its own file
// moved away) would be played into the file and removed. The step is
// refused with a sentence naming the log; the company, the copy and the
// log stay byte for byte. A log put beside the company while it is open is
// refused as the engine finds it. With nothing beside, each step is done,
// and a restore leaves the copy it was given as it was.
void TstKonserwacja::aFileReadIsWeighedWithWhatStandsBesideIt()
{
    QFETCH(QString, haslo);
    QFETCH(QString, droga);
    QFETCH(QString, obok);
    const QByteArray dziennik = obok.isEmpty() ? QByteArray() : obcyDziennik(obok);
    if (!obok.isEmpty() && dziennik.isEmpty())
        QSKIP("python3 is not installed");
    Program p(haslo);
    zBalastem(p);
    const qlonglong wierszy = liczba(p.path(), haslo);
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, "Firma");
    if (droga == QLatin1String("restore")) {
        Rozmowa prep;
        BaseToArchiw(p.path(), haslo, true, prep);
        QVERIFY2(QFileInfo::exists(kopia), qPrintable(prep.texts().join('|')));
    }
    const QString czytany = droga == QLatin1String("restore") ? kopia : p.path();
    Database otwarta;
    platform::db::OpenOptions o;
    o.password = haslo;
    if (droga == QLatin1String("log put beside the open company")) {
        otwarta.open(p.path(), o);
        QCOMPARE(otwarta.scalar(QStringLiteral("SELECT count(*) FROM swgko")).toLongLong(), wierszy);
    }
    // A repair begins from the company the program has open.
    if (droga == QLatin1String("repair"))
        QVERIFY(p.polacz());
    if (!obok.isEmpty()) {
        QFile f(czytany + obok);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(dziennik), dziennik.size());
    }
    const QByteArray firma = bajty(p.path());
    const QByteArray czytanyPrzed = bajty(czytany);
    Rozmowa ask;
    ask.hasla = {haslo, haslo};
    QString blad;
    const auto wiersze = [&](platform::db::OpenOptions opcje) {
        try {
            Database db;
            db.open(p.path(), opcje);
            return db.scalar(QStringLiteral("SELECT count(*) FROM swgko")).toLongLong();
        } catch (const platform::db::DbError &e) {
            blad = e.message();
            return qlonglong(-1);
        }
    };
    bool zrobione = false;
    if (droga == QLatin1String("open")) {
        zrobione = wiersze(o) == wierszy;
    } else if (droga == QLatin1String("open read-only")) {
        o.readOnly = true;
        zrobione = wiersze(o) == wierszy;
    } else if (droga == QLatin1String("handy list")) {
        zrobione = p.polacz();
    } else if (droga == QLatin1String("log put beside the open company")) {
        try {
            otwarta.scalar(QStringLiteral("SELECT count(*) FROM swgko"));
            zrobione = true;
        } catch (const platform::db::DbError &e) {
            blad = e.message();
        }
        otwarta.close();
    } else if (droga == QLatin1String("compaction")) {
        BaseDefrag(p.path(), haslo, true, ask);
        zrobione = ask.zawiera(QStringLiteral("została wykonana pomyślnie"));
    } else if (droga == QLatin1String("backup")) {
        BaseToArchiw(p.path(), haslo, true, ask);
        zrobione = ask.zawiera(QStringLiteral("została wykonana poprawnie"));
    } else if (droga == QLatin1String("repair")) {
        BaseReapir(p.path(), ask);
        zrobione = ask.zawiera(QStringLiteral("zakończyła się sukcesem"));
    } else if (droga == QLatin1String("password change") || droga == QLatin1String("page-size change")) {
        const QString inne = QStringLiteral("inne");
        try {
            if (droga == QLatin1String("page-size change")) {
                zrobione = platform::db::convertPageSize(p.path(), haslo, 1024) == 1024;
            } else {
                platform::db::changePassword(p.path(), haslo, inne);
                platform::db::changePassword(p.path(), inne, haslo);
                zrobione = true;
            }
        } catch (const platform::db::DbError &e) {
            blad = e.message();
        }
    } else {
        QVERIFY(p.polacz());
        ask.wybor = kopia;
        BaseFromArchiw(p.path(), ask);
        zrobione = ask.zawiera(QStringLiteral("została odtworzona z kopii"));
    }
    core::BaseDisconnect();
    QString texts = ask.texts().join('|') + u'|' + blad;
    for (const ShownError &e : p.errors.shown)
        texts += u'|' + e.polish + u'|' + e.details;
    if (obok.isEmpty()) {
        QVERIFY2(zrobione, qPrintable(texts));
        QVERIFY(p.errors.shown.empty());
        QCOMPARE(liczba(p.path(), haslo), wierszy);
        // The copy restored from is read, never written.
        if (droga == QLatin1String("restore"))
            QCOMPARE(bajty(kopia), czytanyPrzed);
        return;
    }
    QVERIFY2(!zrobione, qPrintable(texts));
    QVERIFY2(texts.contains(QFileInfo(czytany).fileName() + obok), qPrintable(texts));
    QVERIFY2(!texts.contains(QStringLiteral("pozostał bez zmian")) || texts.contains(obok), qPrintable(texts));
    QCOMPARE(bajty(czytany + obok), dziennik);
    QCOMPARE(bajty(czytany), czytanyPrzed);
    QCOMPARE(bajty(p.path()), firma);
    QFile::remove(czytany + obok);
    QCOMPARE(liczba(p.path(), haslo), wierszy);
}

void TstKonserwacja::theLastStepWeighsTheNameAgain_data()
{
    QTest::addColumn<QString>("droga");
    QTest::addColumn<QString>("obok");
    for (const char *droga : {"backup", "rename"})
        for (const char *obok : {"-wal", "-journal"})
            QTest::newRow(QByteArray(droga) + ", another file's " + obok) << QString::fromLatin1(droga)
                                                                         << QString::fromLatin1(obok);
}

// The name was free and nothing stood beside it when the step began; another
// program's log or journal put beside it just before the copy (or the
// company) takes it is found by the last weighing, made as the name is taken:
// refused by name, nothing under the name, the file beside it as it was.
void TstKonserwacja::theLastStepWeighsTheNameAgain()
{
    QFETCH(QString, droga);
    QFETCH(QString, obok);
    const QByteArray dziennik = obcyDziennik(obok);
    if (dziennik.isEmpty())
        QSKIP("python3 is not installed");
    Program p;
    const bool zmiana = droga == QLatin1String("rename");
    const QString cel = zmiana ? SciezkaPoZmianieNazwy(p.path(), QStringLiteral("Nowa"))
                               : KopiaBiezaca(core::FolderArchiwum, "Firma");
    const QByteArray firma = bajty(p.path());
    bool polozony = false;
    const auto porzadek = qScopeGuard([] { platform::db::maint::TempCopy::atRename = {}; });
    platform::db::maint::TempCopy::atRename = [&](const QString &finalPath, bool renamed) {
        if (renamed || polozony || QFileInfo(finalPath).fileName() != QFileInfo(cel).fileName())
            return;
        QFile f(finalPath + obok);
        polozony = f.open(QIODevice::WriteOnly) && f.write(dziennik) == dziennik.size();
    };
    Rozmowa ask;
    if (zmiana) {
        QVERIFY(p.polacz());
        BaseRename(p.path(), "Firma", "Nowa", ask);
        core::BaseDisconnect();
    } else {
        BaseToArchiw(p.path(), {}, true, ask);
    }
    platform::db::maint::TempCopy::atRename = {};
    QVERIFY(polozony);
    const QString texts = ask.texts().join('|');
    QVERIFY2(texts.contains(QFileInfo(cel).fileName() + obok), qPrintable(texts));
    QVERIFY(!QFileInfo::exists(cel));
    QCOMPARE(bajty(cel + obok), dziennik);
    QCOMPARE(bajty(p.path()), firma);
}

void TstKonserwacja::aSourceIsReadNeverWritten_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<QString>("droga");
    QTest::addColumn<bool>("log");   // another program keeps the company in write-ahead-log mode
    QTest::newRow("plain, compaction, another program reads meanwhile") << QString() << "compaction" << false;
    QTest::newRow("encrypted, compaction, another program reads meanwhile") << QStringLiteral("tajne") << "compaction"
                                                                            << false;
    QTest::newRow("plain, backup, its own log beside") << QString() << "backup" << true;
    QTest::newRow("plain, compaction, its own log beside") << QString() << "compaction" << true;
}

// The file a backup or a compaction copies is only read. Another program
// goes on reading it up to the moment the compacted file takes its place
// (none may begin to write, or its commit would go into the file then
// replaced); a
// company another program keeps in write-ahead-log mode is backed up with
// what its log holds, and the company and its log stay byte for byte. A
// compaction, which replaces the file, keeps every row of it.
void TstKonserwacja::aSourceIsReadNeverWritten()
{
    QFETCH(QString, haslo);
    QFETCH(QString, droga);
    QFETCH(bool, log);
    Program p(haslo);
    const int strona = zBalastem(p);
    const bool kompakcja = droga == QLatin1String("compaction");
    if (log) {
        InnyProgram inny;
        if (!inny.start(p.path(), haslo, strona, 0))
            QSKIP("python3 is not installed");
        QCOMPARE(inny.wykonaj(QStringLiteral("PRAGMA journal_mode = WAL")), QString());
        for (int i = 0; i < 40; ++i)
            QCOMPARE(inny.wykonaj(QStringLiteral("INSERT INTO notatki VALUES ('z dziennika')")), QString());
        inny.zabij();
        QVERIFY(QFileInfo(p.path() + QStringLiteral("-wal")).size() > 0);
    }
    const QByteArray firma = bajty(p.path());
    const QByteArray dziennik = bajty(p.path() + QStringLiteral("-wal"));
    const qlonglong wierszy = liczba(p.path(), haslo, QStringLiteral("balast"));
    // Another program, at the moment the new file is to take its name.
    QStringList odpowiedzi;
    bool brak = false;
    const QString cel = kompakcja ? p.path() : KopiaBiezaca(core::FolderArchiwum, "Firma");
    const auto porzadek = qScopeGuard([] { platform::db::maint::TempCopy::atRename = {}; });
    if (!log)
        platform::db::maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
            if (renamed || !odpowiedzi.isEmpty() || QFileInfo(to).fileName() != QFileInfo(cel).fileName())
                return;
            InnyProgram inny;
            if (!inny.start(p.path(), haslo, strona, 0)) {
                brak = true;
                return;
            }
            odpowiedzi << inny.wykonaj(QStringLiteral("SELECT count(*) FROM balast"))
                       << inny.wykonaj(QStringLiteral("BEGIN IMMEDIATE"));
        };
    Rozmowa ask;
    bool zrobione = false;
    if (kompakcja) {
        BaseDefrag(p.path(), haslo, true, ask);
        zrobione = ask.zawiera(QStringLiteral("została wykonana pomyślnie"));
    } else {
        BaseToArchiw(p.path(), haslo, true, ask);
        zrobione = ask.zawiera(QStringLiteral("została wykonana poprawnie"));
    }
    platform::db::maint::TempCopy::atRename = {};
    if (brak)
        QSKIP("python3 (plain files) or the sqlcipher tool (encrypted ones) is not installed");
    QVERIFY2(zrobione, qPrintable(ask.texts().join('|')));
    QVERIFY(p.errors.shown.empty());
    if (!log) {
        // Read as the copy was written; a write refused at once.
        QCOMPARE(odpowiedzi.size(), 2);
        QCOMPARE(odpowiedzi[0], QString());
        QVERIFY2(odpowiedzi[1].contains(QStringLiteral("locked")), qPrintable(odpowiedzi.join('|')));
    }
    QCOMPARE(liczba(cel, haslo, QStringLiteral("balast")), wierszy);
    QVERIFY(platform::db::integrityCheck(cel, haslo).isEmpty());
    if (log)
        QCOMPARE(liczba(cel, haslo, QStringLiteral("notatki")), qlonglong(40));
    if (!kompakcja) {
        QCOMPARE(bajty(p.path()), firma);
        QCOMPARE(bajty(p.path() + QStringLiteral("-wal")), dziennik);
    }
}

QTEST_MAIN(TstKonserwacja)
#include "tst_konserwacja_plik.moc"
