// Maintenance of database files on real temporary files: the run decision
// of the periodic compaction and copy, compaction, backup copies with their
// names and the daily copy, save as, repair of a damaged file, restore from
// a copy, rename; every operation that replaces or renames the file refuses
// while another connection has it open (a backup copy is made all the
// same), and failures (a full disk, a process killed midway, a wrong
// password, a bad name, a file in the way) leave the database whole and no
// half-written copy under a copy's name.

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
using platform::db::Database;

namespace {

const QDateTime kTeraz(QDate(2026, 3, 5), QTime(14, 30, 0));

QString klucz() { return KluczBazy(QStringLiteral("Firma")); }

// A table of some 400 KB, for a file that fills a small disk or that
// compaction makes smaller once its rows are deleted.
void balast(const QString &path, int wierszy = 400)
{
    Database db;
    db.open(path);
    db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
    platform::db::Transaction tx(db);
    for (int i = 0; i < wierszy; ++i)
        db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(1000, QChar(u'a' + i % 26))});
    tx.commit();
}

// Device and inode of the file a name leads to; empty when there is none.
QString plikPod(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QString::asprintf("%llu:%llu", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
}

QString wartosc(const QString &name)
{
    const QVariant v = core::RegValueQuery(klucz(), name);
    return v.isValid() ? v.toString() : QStringLiteral("<brak>");
}

qlonglong liczba(const QString &path, const QString &password = {}, const QString &table = QStringLiteral("swgko"))
{
    Database db;
    platform::db::OpenOptions o;
    o.password = password;
    o.readOnly = true;
    db.open(path, o);
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

// The database file shared by a group (as root, another owner and group
// too); what an operation that replaces it must keep.
QString wspolny(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::geteuid() == 0 && ::chown(name.constData(), 4321, 4322) != 0)
        return QStringLiteral("chown");
    if (::chmod(name.constData(), 0660) != 0)
        return QStringLiteral("chmod");
    struct stat st {};
    ::stat(name.constData(), &st);
    return QString::asprintf("%o %u:%u", st.st_mode & 07777, st.st_uid, st.st_gid);
}

QString wlasciciel(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QString::asprintf("%o %u:%u", st.st_mode & 07777, st.st_uid, st.st_gid);
}

QByteArray bajty(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A test's own answers. The administrator has no password, so checking a
// copy shows the login list: AD is chosen there.
class Rozmowa : public RozmowaTest {
public:
    Rozmowa() { wybory = {QStringLiteral("AD"), QStringLiteral("AD")}; }
    bool zawiera(const QString &fragment) const
    {
        for (const QString &t : texts())
            if (t.contains(fragment))
                return true;
        return false;
    }
};

// The program with one open database: the settings store, the handy-list
// key, the database list entry, the work and backup folders, the clock.
struct Program {
    TestEnv env;
    OknoTest okno;
    ErrorCapture errors;

    explicit Program(const QString &password = {})
        : env([&] {
              TestEnv::Options o;
              o.password = password;
              return o;
          }())
    {
        env.db().execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) "
                                        "VALUES ('AD', 'Administrator', 'Programu', 1, 1)"));
        platform::db::Transaction tx(env.db());
        for (int i = 0; i < 300; ++i)
            env.db().execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES (?)"), {QStringLiteral("Grupa %1").arg(i)});
        tx.commit();
        env.close();
        core::RegWrite(core::ProgramKluczBiezacy(), QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        core::FolderRoboczy = env.path(QStringLiteral("robocze"));
        core::FolderArchiwum = env.path(QStringLiteral("kopie"));
        QDir().mkpath(core::FolderRoboczy);
        QDir().mkpath(core::FolderArchiwum);
        core::RegBaseKeySave(QStringLiteral("Firma"), env.databasePath());
        core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), password, false, QStringLiteral("AD")}};
        okno.indeks = 0;
        KonserwacjaZegar = [] { return kTeraz; };
    }
    ~Program()
    {
        core::BaseDisconnect();
        core::BazaLista.clear();
        KonserwacjaZegar = {};
        core::FolderRoboczy.clear();
        core::FolderArchiwum.clear();
    }
    const QString &path() const { return env.databasePath(); }
    bool polacz() { return core::BaseConnect(path(), env.password(), false, false); }
    QStringList robocze() const
    {
        return QDir(FolderKopiiRoboczych()).entryList(QDir::Files);
    }
    // Working files of maintenance left beside the database.
    QStringList pozostalosci() const
    {
        return QFileInfo(path()).absoluteDir().entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")},
                                                        QDir::Files | QDir::Hidden);
    }
};

// A second name of the database: a symbolic link in another folder (the
// user's own), or a hard link beside it.
QString drugaNazwa(const Program &p, const QString &rodzaj)
{
    if (rodzaj == QLatin1String("hard")) {
        const QString link = QFileInfo(p.path()).absoluteDir().filePath(QStringLiteral("Firma-link.mdb"));
        return ::link(QFile::encodeName(p.path()).constData(), QFile::encodeName(link).constData()) == 0 ? link
                                                                                                          : QString();
    }
    const QString dom = p.env.path(QStringLiteral("dom"));
    QDir().mkpath(dom);
    const QString link = QDir(dom).filePath(QStringLiteral("Moja firma.mdb"));
    return QFile::link(p.path(), link) ? link : QString();
}

// True when the file `path` lies in the folder `folder` (its real name).
bool wFolderze(const QString &path, const QString &folder)
{
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() == folder;
}

// Another program puts its own file `obca` under the name `path`, the
// database moved to `przeniesiona` first: a copy of its file, a symbolic
// link to it, a second hard name of it, or a copy of it renamed onto the
// name.
bool podmienNazwe(const QString &path, const QString &przeniesiona, const QString &obca, const QString &rodzaj)
{
    if (!QFile::rename(path, przeniesiona))
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (rodzaj == QLatin1String("copy"))
        return QFile::copy(obca, path);
    if (rodzaj == QLatin1String("symbolic"))
        return QFile::link(obca, path);
    if (rodzaj == QLatin1String("hard"))
        return ::link(QFile::encodeName(obca).constData(), name.constData()) == 0;
    const QString obok = obca + QStringLiteral(".nowa");
    return QFile::copy(obca, obok) && ::rename(QFile::encodeName(obok).constData(), name.constData()) == 0;
}

// Another program writing the database outside the program's use lock:
// Python's sqlite3 on a plain file, the sqlcipher tool on an encrypted one.
// Each statement's answer is what the program printed for it (an error, or
// nothing).
class InnyProgram {
public:
    // `czekaj`: how long a statement waits for another's lock, in ms.
    bool start(const QString &path, const QString &haslo, int strona, int czekaj)
    {
        m_proces.setProcessChannelMode(QProcess::MergedChannels);
        if (haslo.isEmpty()) {
            const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
            if (python.isEmpty())
                return false;
            m_proces.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=int(sys.argv[2]) / 1000, isolation_level=None)
for line in sys.stdin:
    try:
        c.execute(line).fetchall()
    except Exception as e:
        print(e)
    print("gotowe", flush=True)
)"),
                                    path, QString::number(czekaj)});
        } else {
            const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
            if (tool.isEmpty())
                return false;
            m_zaKazdym = QStringLiteral("SELECT 'gotowe';\n");
            m_proces.start(tool, {QStringLiteral("-batch"), path});
            m_proces.write(QStringLiteral(".timeout %1\nPRAGMA key = '%2';\nPRAGMA cipher_page_size = %3;\n")
                               .arg(czekaj)
                               .arg(haslo)
                               .arg(strona)
                               .toUtf8());
        }
        return m_proces.waitForStarted(60000);
    }
    QString wykonaj(const QString &sql)
    {
        m_proces.write((sql + QStringLiteral(";\n") + m_zaKazdym).toUtf8());
        QByteArray out;
        while (!out.contains("gotowe\n")) {
            if (!m_proces.waitForReadyRead(60000))
                return QStringLiteral("?");
            out += m_proces.readAll();
        }
        out.truncate(out.indexOf("gotowe\n"));
        // The tool's answers to the key and to a query ("ok", a count) are
        // no errors.
        QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString &l) {
            bool number = false;
            l.trimmed().toLongLong(&number);
            return number || l.trimmed() == QLatin1String("ok");
        });
        return lines.join(u' ');
    }
    // The program killed where it stands: a write it holds is never
    // finished, and what it keeps beside the file stays there.
    void zabij()
    {
        m_proces.kill();
        m_proces.waitForFinished(60000);
    }
    ~InnyProgram()
    {
        m_proces.closeWriteChannel();
        m_proces.waitForFinished(60000);
    }

private:
    QProcess m_proces;
    QString m_zaKazdym;
};

// A test's rows: a plain database and an encrypted one (another program
// writes the first with python3's sqlite3, the second with the sqlcipher
// tool).
void zwyklaISzyfrowana()
{
    QTest::addColumn<QString>("haslo");
    QTest::newRow("plain") << QString();
    QTest::newRow("encrypted") << QStringLiteral("tajne");
}

} // namespace

class TstKonserwacja : public QObject {
    Q_OBJECT
private slots:
    void dueRule_data();
    void dueRule();
    void namesAndPaths();
    void compactionForcedAndPeriodic();
    void backupCopiesAndDailyCopy();
    void bothCipherPageSizesAsBackupSource_data();
    void bothCipherPageSizesAsBackupSource();
    void failedBackupKeepsLastGoodCopy();
    void everyOperationRefusesWhileOpen_data();
    void everyOperationRefusesWhileOpen();
    void saveAsRefusesSameFileAndAsksBeforeReplacing();
    void repairRebuildsDamagedFile();
    void repairAsksBeforeLeavingRowsOut();
    void repairAsksAboutRowsInDoubt();
    void repairHoldsDeletedStatementsInDoubt_data();
    void repairHoldsDeletedStatementsInDoubt();
    void repairNamesTablesShowingTheSameLeaf();
    void repairReadsFileCutShort_data();
    void repairReadsFileCutShort();
    void repairCountsRowsInPolish_data();
    void repairCountsRowsInPolish();
    void restoreReplacesAndKeepsPrevious();
    void restoreOfCopyWithUnknownPassword();
    void renameMovesFileAndSettings();
    void renameRefusals();
    void killedCompactionLeavesDatabaseWhole();
    void backupWhileOthersWork();
    void killedCopiesLeaveNoHalfCopy_data();
    void killedCopiesLeaveNoHalfCopy();
    void restoreRefusesCopyThatFailsItsCheck_data();
    void restoreRefusesCopyThatFailsItsCheck();
    void safetyCopiesKeepOnlyTheLastFew();
    void saveAsNeverOverwritesAnotherDatabase();
    void repairOnFullDiskSaysSo();
    void backupCommandChecksFolderBeforeClosingWindows_data();
    void backupCommandChecksFolderBeforeClosingWindows();
    void restoreDialogStartsAtTheCopy();
    void restoreOnFullDiskSaysSo();
    void compactionWhileAnotherUsesItUnderAnotherName_data();
    void compactionWhileAnotherUsesItUnderAnotherName();
    void maintenanceThroughALink_data();
    void maintenanceThroughALink();
    void maintenanceThroughDotDotAfterALink_data();
    void maintenanceThroughDotDotAfterALink();
    void fileReplacedSinceOpenIsRefused_data();
    void fileReplacedSinceOpenIsRefused();
    void renameKeepsToTheFileOpened_data();
    void renameKeepsToTheFileOpened();
    void restoreKeepsAnotherProgramsWrite_data();
    void restoreKeepsAnotherProgramsWrite();
    void everyStepKeepsToTheFileHeld_data();
    void everyStepKeepsToTheFileHeld();
    void renameKeepsAnotherProgramsWrite_data();
    void renameKeepsAnotherProgramsWrite();
    void writeAheadLogFileIsMaintainedWhole_data();
    void writeAheadLogFileIsMaintainedWhole();
    void passwordRemovedThenNameReplaced_data();
    void passwordRemovedThenNameReplaced();
    void killedCopyLeftoverGoneAtStart_data();
    void killedCopyLeftoverGoneAtStart();
    void repairSafetyCopyIsOfTheSettledFile_data();
    void repairSafetyCopyIsOfTheSettledFile();
    void backupOfAFileWithAStalePageKeepsTheGoodCopy_data();
    void backupOfAFileWithAStalePageKeepsTheGoodCopy();
    void restoreRefusesACopyWithALiveLog();
    void restoreRollsBackACopysHalfChange_data();
    void restoreRollsBackACopysHalfChange();
    void backupHoldsAndSettlesThePreviousCopy_data();
    void backupHoldsAndSettlesThePreviousCopy();
    void backupRefusesAHandyListFileAsItsCopy();
    void saveAsOverAnEncryptedLogFileAsksNoPassword_data();
    void saveAsOverAnEncryptedLogFileAsksNoPassword();
    void anotherFileWithAJournalIsRefusedBeforeItIsRead_data();
    void anotherFileWithAJournalIsRefusedBeforeItIsRead();
    void compactionOnFullDiskSaysTheRoomItNeeds();
    void longWorkShowsStepsAndStops_data();
    void longWorkShowsStepsAndStops();
    void aNameIsWeighedWithWhatStandsBesideIt_data();
    void aNameIsWeighedWithWhatStandsBesideIt();
    void backupSaysItsEndAfterItsWork_data();
    void backupSaysItsEndAfterItsWork();
    void repairGoesOnPastEsc();
};

void TstKonserwacja::dueRule_data()
{
    QTest::addColumn<QString>("ostatnio");
    QTest::addColumn<QString>("coDni");
    QTest::addColumn<bool>("wymuszona");
    QTest::addColumn<bool>("nalezna");
    const QString dzis = QStringLiteral("2026-03-05 09:00:00");
    const QString wczoraj = QStringLiteral("2026-03-04 23:59:00");
    QTest::newRow("never, empty interval") << "" << "" << false << true;
    QTest::newRow("today, empty interval") << dzis << "" << false << true;
    QTest::newRow("today, 0") << dzis << "0" << false << true;
    QTest::newRow("today, abc") << dzis << "abc" << false << true;
    QTest::newRow("today, 30") << dzis << "30" << false << false;
    QTest::newRow("yesterday, 30") << wczoraj << "30" << false << false;
    QTest::newRow("today, 1: until midnight") << dzis << "1" << false << false;
    QTest::newRow("yesterday, 1") << wczoraj << "1" << false << true;
    QTest::newRow("30 days ago, 30") << "2026-02-03 08:00:00" << "30" << false << true;
    QTest::newRow("29 days ago, 30") << "2026-02-04 08:00:00" << "30" << false << false;
    QTest::newRow("older form dd.MM.yyyy") << "01.03.2026 10:00:00" << "3" << false << true;
    QTest::newRow("older form, not yet") << "03.03.2026" << "3" << false << false;
    QTest::newRow("unreadable date") << "kiedyś" << "30" << false << true;
    QTest::newRow("forced, today, 30") << dzis << "30" << true << true;
    QTest::newRow("fraction of a day") << dzis << "0.9 dnia" << false << false;
}

void TstKonserwacja::dueRule()
{
    QFETCH(QString, ostatnio);
    QFETCH(QString, coDni);
    QFETCH(bool, wymuszona);
    QFETCH(bool, nalezna);
    QCOMPARE(KonserwacjaNalezna(ostatnio, coDni, wymuszona, kTeraz), nalezna);
}

void TstKonserwacja::namesAndPaths()
{
    QCOMPARE(DataKonserwacjiTekst(kTeraz), QStringLiteral("2026-03-05 14:30:00"));
    QCOMPARE(KopiaBiezaca(QStringLiteral("/k"), QStringLiteral("Biuro")), QStringLiteral("/k/Kopia Biuro.mdb"));
    QCOMPARE(KopiaDzienna(QStringLiteral("/k"), QStringLiteral("Biuro"), QDate(2024, 3, 5)),
             QStringLiteral("/k/Kopia Biuro z dnia 05-03-2024.mdb"));
    QCOMPARE(ZRozszerzeniem(QStringLiteral("/a/Nowa")), QStringLiteral("/a/Nowa.mdb"));
    QCOMPARE(ZRozszerzeniem(QStringLiteral("/a/Nowa.MDB")), QStringLiteral("/a/Nowa.mdb"));
    // Only the suffix: ".mdb" inside a name stays.
    QCOMPARE(ZRozszerzeniem(QStringLiteral("/a/stara.mdb kopia")), QStringLiteral("/a/stara.mdb kopia.mdb"));
    for (const char *bad : {"", "  ", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", " a", "a.", ".a"})
        QVERIFY2(!NazwaBazyBlad(QString::fromUtf8(bad)).isEmpty(), bad);
    QVERIFY(NazwaBazyBlad(QStringLiteral("Biuro 2026 Łódź")).isEmpty());

    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("Firma.mdb"));
    QFile(plik).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("pod"));
    QFile::link(plik, dir.filePath(QStringLiteral("link.mdb")));
    QVERIFY(TenSamPlik(plik, dir.filePath(QStringLiteral("link.mdb"))));
    QVERIFY(TenSamPlik(plik, dir.path() + QStringLiteral("/pod/../Firma.mdb")));
    QVERIFY(TenSamPlik(plik, dir.path() + QStringLiteral("/./Firma.mdb")));
    QVERIFY(!TenSamPlik(plik, dir.filePath(QStringLiteral("Inna.mdb"))));
    QVERIFY(TenSamPlik(dir.filePath(QStringLiteral("nowy.mdb")), dir.path() + QStringLiteral("/pod/../nowy.mdb")));
}

void TstKonserwacja::compactionForcedAndPeriodic()
{
    Program p(QStringLiteral("tajne"));
    const qlonglong wierszy = liczba(p.path(), QStringLiteral("tajne"));

    // Off ("0"): a periodic call does nothing and shows nothing.
    Rozmowa ask;
    BaseDefrag(p.path(), QStringLiteral("tajne"), false, ask);
    QVERIFY(ask.shown.empty());
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QString());

    // Forced: the question with "?" for the last time of a first run, the success message,
    // the ISO date, a safety copy in the private work folder.
    ask.odpowiedzi = {true};
    BaseDefrag(p.path(), QStringLiteral("tajne"), true, ask);
    QCOMPARE(ask.pytania, QStringList{QStringLiteral("Wykonana zostanie defragmentacja bazy: Firma. Ostatni raz "
                                                     "defragmentacja została wykonana: ?. Wykonać defragmentację "
                                                     "teraz?")});
    QVERIFY2(ask.zawiera(QStringLiteral("Defragmentacja bazy: Firma została wykonana pomyślnie.")),
             qPrintable(ask.texts().join('|')));
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QStringLiteral("2026-03-05 14:30:00"));
    QCOMPARE(liczba(p.path(), QStringLiteral("tajne")), wierszy);
    QCOMPARE(p.robocze().size(), 1);
    QVERIFY(p.robocze().constFirst().startsWith(QStringLiteral("Firma przed defrag 2026-03-05")));
    QCOMPARE(liczba(FolderKopiiRoboczych() + u'/' + p.robocze().constFirst(), QStringLiteral("tajne")), wierszy);
    QCOMPARE(QFileInfo(FolderKopiiRoboczych()).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(p.pozostalosci(), QStringList());

    // Periodic, on, no confirmation value: due (last run 30 days before),
    // no question, the success message all the same.
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja"), QStringLiteral("1"));
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja potwierdz"), QString());
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja data"), QStringLiteral("2026-02-03 10:00:00"));
    Rozmowa periodic;
    BaseDefrag(p.path(), QStringLiteral("tajne"), false, periodic);
    QVERIFY(periodic.pytania.isEmpty());
    QCOMPARE(periodic.shown.size(), std::size_t(1));
    // Not due again today; "0" shows nothing at all.
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja potwierdz"), QStringLiteral("0"));
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja data"), QStringLiteral("2026-02-04 10:00:00"));
    Rozmowa quiet;
    BaseDefrag(p.path(), QStringLiteral("tajne"), false, quiet);
    QVERIFY(quiet.shown.empty());
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QStringLiteral("2026-02-04 10:00:00"));

    // Answer No: nothing written.
    Rozmowa no;
    no.odpowiedzi = {false};
    BaseDefrag(p.path(), QStringLiteral("tajne"), true, no);
    QCOMPARE(no.shown.size(), std::size_t(1));
    QCOMPARE(no.pytania, QStringList{QStringLiteral("Wykonana zostanie defragmentacja bazy: Firma. Ostatni raz "
                                                    "defragmentacja została wykonana: 2026-02-04 10:00:00. Wykonać "
                                                    "defragmentację teraz?")});
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QStringLiteral("2026-02-04 10:00:00"));

    // A wrong password: the file stays as it was, no date.
    const QByteArray przed = bajty(p.path());
    Rozmowa wrong;
    BaseDefrag(p.path(), QStringLiteral("zle"), true, wrong);
    QVERIFY(wrong.zawiera(QStringLiteral("nie powiodła się")));
    QVERIFY(wrong.zawiera(QStringLiteral("bez zmian")));
    QCOMPARE(bajty(p.path()), przed);
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QStringLiteral("2026-02-04 10:00:00"));
    QVERIFY(p.errors.shown.empty());
}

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

// A compaction killed at any moment: the database file is the old one or
// the compacted one, whole either way, and opens.
void TstKonserwacja::killedCompactionLeavesDatabaseWhole()
{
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
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(fds[0]);
            [[maybe_unused]] auto n = ::write(fds[1], "s", 1);
            for (;;) {
                Rozmowa inChild;
                BaseDefrag(p.path(), {}, true, inChild);
            }
        }
        ::close(fds[1]);
        char c = 0;
        QCOMPARE(::read(fds[0], &c, 1), ssize_t(1));
        ::close(fds[0]);
        // Let it run a little (any moment will do), then kill it.
        for (int i = 0; i < (round + 1) * 200000; ++i)
            QCoreApplication::processEvents();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        QCOMPARE(liczba(p.path(), {}, QStringLiteral("balast")), wierszy);
        QVERIFY(platform::db::integrityCheck(p.path(), {}).isEmpty());
    }
    // The next run clears what the killed one left and succeeds.
    Rozmowa ask;
    BaseDefrag(p.path(), {}, true, ask);
    QVERIFY2(ask.zawiera(QStringLiteral("pomyślnie")), qPrintable(ask.texts().join('|')));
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

void TstKonserwacja::compactionWhileAnotherUsesItUnderAnotherName_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::newRow("symbolic link") << "symbolic";
    QTest::newRow("hard link") << "hard";
}

// Another user (another process) has the database open under a second name
// of the file: a compaction under its own name is refused and changes
// nothing, and what the other user saves afterwards goes into the one file
// both names lead to.
void TstKonserwacja::compactionWhileAnotherUsesItUnderAnotherName()
{
    QFETCH(QString, rodzaj);
    Program p;
    balast(p.path());
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("DELETE FROM balast"));
    }
    const QString link = drugaNazwa(p, rodzaj);
    QVERIFY(!link.isEmpty());
    const qlonglong wierszy = liczba(p.path());
    int ready[2], go[2];
    QCOMPARE(::pipe(ready), 0);
    QCOMPARE(::pipe(go), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        int saved = 0;
        try {
            Database b;
            b.open(link);
            [[maybe_unused]] auto n = ::write(ready[1], "r", 1);
            char c = 0;
            n = ::read(go[0], &c, 1);
            saved = b.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('zapis B')"));
        } catch (const platform::db::DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        }
        ::_exit(saved == 1 ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    const QByteArray przed = bajty(p.path());
    Rozmowa ask;
    BaseDefrag(p.path(), {}, true, ask);
    const bool bezZmian = bajty(p.path()) == przed;
    [[maybe_unused]] auto n = ::write(go[1], "g", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(go[1]);
    QVERIFY2(ask.zawiera(QStringLiteral("jest otwarta w innym oknie, programie lub przez innego użytkownika")),
             qPrintable(ask.texts().join('|')));
    QVERIFY(!ask.zawiera(QStringLiteral("pomyślnie")));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // One file under both names, holding the other user's row.
    QCOMPARE(plikPod(link), plikPod(p.path()));
    QCOMPARE(liczba(p.path()), wierszy + 1);
    QCOMPARE(liczba(link), wierszy + 1);
    // The compaction changed no byte of it.
    QVERIFY(bezZmian);
    QCOMPARE(p.pozostalosci(), QStringList());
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

// A compaction that finds the disk with the database full as its new file
// takes the name: the message says how much room the whole run needs (its
// safety copy and the new file, each up to the file's size) and what is
// free, and the safety copy of the run is gone with it; the file is as it
// was.
void TstKonserwacja::compactionOnFullDiskSaysTheRoomItNeeds()
{
    Program p;
    balast(p.path());
    const QByteArray baza = bajty(p.path());
    const QStringList robocze = p.robocze();
    const QString folder = QFileInfo(p.path()).absolutePath();
    platform::files::UstawUsterkeZapisu(
        [&](const QString &path, qint64 offset, qint64) { return offset < 0 && path == folder ? ENOSPC : 0; });
    const auto porzadek = qScopeGuard([] { platform::files::UstawUsterkeZapisu({}); });
    Rozmowa ask;
    ask.odpowiedzi = {true};
    BaseDefrag(p.path(), QString(), true, ask);
    const QString tekst = ask.texts().join(u'|');
    QVERIFY2(ask.zawiera(QStringLiteral("defragmentacja potrzebuje do ") + core::LogoRozmiar(2 * baza.size())),
             qPrintable(tekst));
    QVERIFY2(tekst.contains(QStringLiteral("wolne jest ")) && tekst.contains(QStringLiteral("pozostał bez zmian")),
             qPrintable(tekst));
    QVERIFY(!ask.zawiera(QStringLiteral("pomyślnie")));
    QCOMPARE(bajty(p.path()), baza);
    QCOMPARE(p.robocze(), robocze);
    QCOMPARE(p.pozostalosci(), QStringList());
}

void TstKonserwacja::longWorkShowsStepsAndStops_data()
{
    QTest::addColumn<QString>("praca");    // "kopia", "defragmentacja" or "zapis" (save as over a file)
    QTest::addColumn<QString>("stop");     // "" (to the end), "Przerwij" or "Esc" at the first step
    QTest::addColumn<QString>("koniec");   // the status text at the end begins so
    QTest::addColumn<bool>("modalny");     // the routine runs under an application-modal window
    QTest::newRow("backup to the end") << "kopia" << "" << "Kopia bazy Firma zakończona" << false;
    QTest::newRow("backup, Przerwij") << "kopia" << "Przerwij" << "Przerwano kopiowanie bazy Firma" << false;
    QTest::newRow("compaction to the end") << "defragmentacja" << "" << "Defragmentacja bazy Firma zakończona" << false;
    QTest::newRow("compaction, Przerwij") << "defragmentacja" << "Przerwij" << "Przerwano defragmentację bazy Firma"
                                          << false;
    QTest::newRow("compaction, Esc") << "defragmentacja" << "Esc" << "Przerwano defragmentację bazy Firma" << false;
    QTest::newRow("save as to the end") << "zapis" << "" << "Zapisywanie bazy Firma zakończone" << false;
    QTest::newRow("save as, Przerwij") << "zapis" << "Przerwij" << "Przerwano zapisywanie bazy Firma" << false;
    QTest::newRow("save as under a modal window, Przerwij")
        << "zapis" << "Przerwij" << "Przerwano zapisywanie bazy Firma" << true;
    QTest::newRow("backup under a modal window, Esc") << "kopia" << "Esc" << "Przerwano kopiowanie bazy Firma" << true;
}

// A backup copy, a compaction and a save as stepped by the long work's own
// seam with the real main window: each step in its progress bar and status
// text; a click and Enter given meanwhile start nothing, then or
// afterwards; "Przerwij" or Esc, given through the window system as a
// user's are, also where the routine runs under an application-modal
// window, stop the work with the company file, the last copy and the file
// to be replaced byte for byte and nothing of the run left; the end is said
// in the status bar, and the program takes a click again.
void TstKonserwacja::longWorkShowsStepsAndStops()
{
    QFETCH(QString, praca);
    QFETCH(QString, stop);
    QFETCH(QString, koniec);
    QFETCH(bool, modalny);
    const QString haslo = QStringLiteral("tajne");
    Program p(haslo);
    core::RegWrite(klucz(), QStringLiteral("Kopia folder"), core::FolderArchiwum);
    Rozmowa pierwsza;
    pierwsza.odpowiedzi = {true};
    BaseToArchiw(p.path(), haslo, true, pierwsza);
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, QStringLiteral("Firma"));
    QVERIFY(QFileInfo::exists(kopia));
    {
        Database db;
        db.open(p.path(), fixture::withPassword(haslo));
        db.execute(QStringLiteral("DELETE FROM swgko WHERE rowid % 2 = 0"));
    }
    const QByteArray baza = bajty(p.path());
    const QByteArray stara = bajty(kopia);
    const QStringList robocze = p.robocze();
    const QString cel = p.env.path(QStringLiteral("Stary.mdb"));
    {
        QFile f(cel);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dawna zawartość");
    }
    if (praca == QLatin1String("zapis"))
        QVERIFY(p.polacz());

    main_window::mdiMenu mdi;
    // The routines ask the test's own main window which database is open.
    core::OknoGlowneSet(&p.okno);
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    int klikniec = 0;
    QPushButton inna(QStringLiteral("Kopia bazy"));
    connect(&inna, &QPushButton::clicked, [&klikniec] { ++klikniec; });
    inna.show();
    int kroki = 0;
    QStringList teksty;
    int pasekMax = 0;
    const auto porzadek = qScopeGuard([] { forms_common::DlugaPraca::KrokTestowy() = {}; });
    forms_common::DlugaPraca::KrokTestowy() = [&](forms_common::DlugaPraca &dluga) {
        ++kroki;
        teksty << mdi.statusPanel(1)->text();
        pasekMax = std::max(pasekMax, mdi.progressBar()->maximum());
        // What a waiting user does: the command again, Enter.
        fixture::kliknijOknem(&inna);
        fixture::klawiszOknem(&mdi, Qt::Key_Return);
        if (kroki == 1 && stop == QLatin1String("Przerwij")) {
            QVERIFY(dluga.przycisk() && dluga.przycisk()->isVisible());
            QVERIFY(fixture::kliknijOknem(dluga.przycisk()));
        }
        if (kroki == 1 && stop == QLatin1String("Esc"))
            fixture::klawiszOknem(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &mdi,
                                  Qt::Key_Escape);
    };
    Rozmowa ask;
    ask.odpowiedzi = {true};
    ask.wybor = cel;
    const auto uruchom = [&] {
        if (praca == QLatin1String("kopia"))
            BaseToArchiw(p.path(), haslo, true, ask);
        else if (praca == QLatin1String("zapis"))
            BaseSaveAs(p.path(), ask);
        else
            BaseDefrag(p.path(), haslo, true, ask);
    };
    if (modalny) {
        // A dialog whose routine runs the work: the rest of the program is
        // blocked by it meanwhile.
        QDialog okno(&mdi);
        okno.setWindowModality(Qt::ApplicationModal);
        QTimer::singleShot(0, &okno, [&] {
            uruchom();
            okno.accept();
        });
        okno.exec();
    } else {
        uruchom();
    }
    forms_common::DlugaPraca::KrokTestowy() = {};
    QCoreApplication::processEvents();

    QCOMPARE(klikniec, 0);
    // The program takes input again.
    QVERIFY(fixture::kliknijOknem(&inna));
    QCOMPARE(klikniec, 1);
    QVERIFY2(kroki >= (stop.isEmpty() ? 2 : 1), qPrintable(teksty.join(u'|')));
    const QString opis = praca == QLatin1String("kopia")   ? QStringLiteral("Kopiowanie bazy Firma: ")
        : praca == QLatin1String("zapis")                  ? QStringLiteral("Zapisywanie bazy Firma: ")
                                                           : QStringLiteral("Defragmentacja bazy Firma: ");
    for (const QString &t : std::as_const(teksty))
        QVERIFY2(t.startsWith(opis), qPrintable(t));
    QVERIFY2(mdi.statusPanel(1)->text().startsWith(koniec), qPrintable(mdi.statusPanel(1)->text()));
    QCOMPARE(mdi.progressBar()->value(), 0);
    QVERIFY(!forms_common::DlugaPraca::Biezaca());
    QString bledy;
    for (const auto &b : p.errors.shown)
        bledy += b.procedure + u' ' + b.polish + u' ' + b.details + u'|';
    QVERIFY2(!ask.zawiera(QStringLiteral("nie powiod")), qPrintable(ask.texts().join(u'|') + bledy));
    QCOMPARE(p.pozostalosci(), QStringList());
    QCOMPARE(QDir(core::FolderArchiwum).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
    if (stop.isEmpty()) {
        // The copy of the file is counted against its whole.
        QCOMPARE(pasekMax, 1000);
        QVERIFY(praca == QLatin1String("kopia")   ? bajty(kopia) != stara
                : praca == QLatin1String("zapis") ? liczba(cel, haslo) == liczba(p.path(), haslo)
                                                  : bajty(p.path()) != baza);
        return;
    }
    QCOMPARE(kroki, 1);
    QCOMPARE(bajty(p.path()), baza);
    QCOMPARE(bajty(kopia), stara);
    QCOMPARE(bajty(cel), QByteArray("dawna zawartość"));
    QCOMPARE(QDir(p.env.dir()).entryList({QStringLiteral(".Stary*")}, QDir::Files | QDir::Hidden), QStringList());
    // A stopped compaction or save as leaves no safety copy of its own.
    QCOMPARE(p.robocze(), robocze);
}

namespace {

// The company's file with rows enough that a change of them all spills
// into the file before its commit, and a table for notes; its cipher page
// size (0 for a plain file).
int zBalastem(const Program &p)
{
    Database db;
    platform::db::OpenOptions o;
    o.password = p.env.password();
    db.open(p.path(), o);
    db.execute(QStringLiteral("CREATE TABLE notatki (tresc TEXT)"));
    db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
    platform::db::Transaction tx(db);
    for (int i = 0; i < 1000; ++i)
        db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(500, QChar(u'a' + i % 26))});
    tx.commit();
    return db.cipherPageSize();
}

// Another program changes every row of the file it has open and is killed
// before its commit: part of the change is in the file, its journal beside.
bool zabityWTrakcie(InnyProgram &inny, const QString &path)
{
    for (const QString &sql : {QStringLiteral("PRAGMA cache_size = 10"), QStringLiteral("BEGIN IMMEDIATE"),
                               QStringLiteral("UPDATE balast SET t = t || '#'")})
        if (!inny.wykonaj(sql).isEmpty())
            return false;
    inny.zabij();
    return bajty(path + QStringLiteral("-journal")).left(1) != QByteArray(1, '\0');
}

// A query for another program that fails (an integer overflow) unless
// the notes hold exactly one row `tresc`: its answer is empty then.
QString jeden(const QString &tresc)
{
    return QStringLiteral("SELECT CASE WHEN count(*) = 1 THEN 0 ELSE abs(-9223372036854775807 - 1) END FROM notatki "
                          "WHERE tresc = '%1'")
        .arg(tresc);
}

QStringList obok(const QString &path)
{
    QStringList names;
    for (const char *beside : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(path + QString::fromLatin1(beside)))
            names << QFileInfo(path).fileName() + QString::fromLatin1(beside);
    return names;
}

} // namespace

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

namespace {

// Another program's write-ahead log ("-wal") or crash journal ("-journal")
// of a file of its own, which the user then moved away: the bytes such a
// file leaves beside its name. Made once, by the other program itself; a
// "-journal, zeroed" is a journal that program keeps in PERSIST mode, its
// header cleared after its last commit. Empty when the program is missing.
QByteArray obcyDziennik(const QString &rodzaj)
{
    static QTemporaryDir dir;
    static std::map<QString, QByteArray> made;
    if (const auto it = made.find(rodzaj); it != made.end())
        return it->second;
    const QString obca = dir.filePath(QStringLiteral("Obca %1.mdb").arg(made.size()));
    InnyProgram inny;
    if (!inny.start(obca, {}, 0, 0))
        return {};
    for (const QString &sql : {QStringLiteral("CREATE TABLE balast (t TEXT)"),
                               QStringLiteral("INSERT INTO balast SELECT hex(randomblob(400)) FROM (WITH RECURSIVE n(i) AS "
                                              "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) SELECT i FROM n)")})
        if (!inny.wykonaj(sql).isEmpty())
            return {};
    QString suffix = QStringLiteral("-journal");
    if (rodzaj == QLatin1String("-wal")) {
        suffix = rodzaj;
        inny.wykonaj(QStringLiteral("PRAGMA journal_mode = WAL"));
        for (int i = 0; i < 20; ++i)
            inny.wykonaj(QStringLiteral("INSERT INTO balast VALUES ('obcy')"));
        inny.zabij();
    } else if (rodzaj == QLatin1String("-journal")) {
        if (!zabityWTrakcie(inny, obca))
            return {};
    } else {
        inny.wykonaj(QStringLiteral("PRAGMA journal_mode = PERSIST"));
        inny.wykonaj(QStringLiteral("INSERT INTO balast VALUES ('obcy')"));
        inny.zabij();
    }
    const QByteArray bytes = bajty(obca + suffix);
    made[rodzaj] = bytes;
    return bytes;
}

} // namespace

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

namespace {
// Notes each message shown while long work still holds the program (its
// progress, its "Przerwij" on the screen).
class RozmowaPoPracy : public Rozmowa {
public:
    QStringList wTrakcie;
    void komunikat(core::MessageBox::Icon icon, const QString &title, const QString &text) override
    {
        if (forms_common::DlugaPraca::Biezaca())
            wTrakcie << text;
        Rozmowa::komunikat(icon, title, text);
    }
};
} // namespace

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
#include "tst_konserwacja.moc"
