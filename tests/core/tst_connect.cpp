// Opening a database: the connection, the database check with its password
// loop, structure tables, program row and version, the hand-over to the
// database wizard, and the password dialog.

#include "core/baza.h"
#include "core/bazacheck.h"
#include "core/basepar.h"
#include "core/forms/dlgBazaHaslo.h"
#include "core/haslo.h"
#include "core/parametrtest.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/coretest.h"
#include "core/rozmowatest.h"
#include "fixtures/procesy.h"
#include "fixtures/przerwany.h"
#include "fixtures/stronybazy.h"
#include "fixtures/testenv.h"
#include "platform/db/functions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <type_traits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace core;
using platform::db::Database;

namespace {

// The registry value under kKluczBazomir where the wizard's answer is looked for. The hand-over
// tests plant "Ok" in it before the check starts.
const QString kStatusValue = QStringLiteral("Aktualizacja status");

QString programKey()
{
    return kKluczPakiet + QStringLiteral("\\Pelikor");
}

// An active administrator "AD" without a password, offered first at login
// (never admitted without the login list: the tests answer it).
void seedAdministrator(Database &db, const QString &defaultUser = QStringLiteral("AD"))
{
    db.execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) VALUES ('AD', 'Administrator', 'Programu', 1, 1)");
    // An empty defaultUser is written as well, so the value is set in either case and not left
    // over from an earlier test.
    RegWrite(programKey(), "Uzytkownik", defaultUser);
}

// Changes only the PE row and adds none: with that row deleted, the call has no effect. The
// numbers are bound as parameters, so a minor of -1 goes through as it stands.
void setVersion(Database &db, int major, int minor)
{
    db.execute("UPDATE dbprg SET VerMajor = ?, VerMinor = ? WHERE Indprg = 'PE'", {major, minor});
}

// Reads through a connection of its own instead of BazaDb, so the pair is what the file itself
// holds after the check, whatever state the program's connection is in. An encrypted file needs
// its password here; the default suits a plain one.
QPair<qint64, qint64> version(const QString &path, const QString &password = {})
{
    Database db;
    platform::db::OpenOptions o;
    o.password = password;
    db.open(path, o);
    const auto rs = db.snapshot("SELECT VerMajor, VerMinor FROM dbprg WHERE Indprg = 'PE'");
    return {rs.integer("VerMajor"), rs.integer("VerMinor")};
}

// Makes a stand-alone program out of a shell body, to be started in place of the wizard. A body
// that begins with "exec" replaces the shell, so the started process is the command itself and
// ending it leaves no child behind.
QString writeScript(TestEnv &env, const QString &name, const QString &body)
{
    const QString file = env.path(name);
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    // A newly written file has no execute permission; without this step the script could not be
    // started.
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return file;
}

// Points the wizard look-up at `file` while it lives.
class WizardOverride {
public:
    // The old value is saved in the initialiser, before the body overwrites it. The destructor
    // puts it back also when a failed QVERIFY leaves the test early.
    explicit WizardOverride(const QString &file) : m_old(qgetenv("PELIKOR_BAZOMIR")) { qputenv("PELIKOR_BAZOMIR", file.toUtf8()); }
    ~WizardOverride() { qputenv("PELIKOR_BAZOMIR", m_old); }
private:
    QByteArray m_old;
};

TestEnv::Options withPassword(const QString &password)
{
    TestEnv::Options o;
    o.password = password;
    return o;
}

} // namespace

// The database tests share one pattern: a TestEnv makes the file, the test seeds or damages it and
// closes its own connection, then BaseConnect or BaseCheck opens it. RozmowaTest supplies the
// answers to questions, passwords and the login list and records what was shown; ErrorCapture
// records reported errors. A function with a _data partner runs once for each row.
class TstConnect : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. These are program globals
    // that tests change: handOverFails sets the limit to 700 for one row, and a later upgrade by
    // the real wizard could be given up too soon if that value stayed.
    void init() { ProgramKlucz.clear(); FolderPakiet.clear(); BaseStructUpdateLimitMs = 30000; }

    void connectAndDisconnect();
    void passwordHeldMasked();
    void connectionMarksTheFile();
    void baseCheck_data();
    void baseCheck();
    void readOnlyFolderSaysSo();
    void baseCheckPaths_data();
    void baseCheckPaths();
    void passwordLoop_data();
    void passwordLoop();
    void exclusiveFile();
    void handOver_data();
    void handOver();
    void handOverFails_data();
    void handOverFails();
    void baseHasPrg();

    void passwordDialog_data();
    void passwordDialog();
    void passwordDialogModes();
};

namespace {

// True when the process's readable memory holds `needle`, given XOR-ed with
// 0x5A so that the search's own copy of it never matches.
bool pamiecZawiera(const QByteArray &needleXor)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QFile mem(QStringLiteral("/proc/self/mem"));
    if (!maps.open(QIODevice::ReadOnly) || !mem.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // The list of memory areas is read whole before any area is searched. A line starts like
    // "7f00-7f20 r--p": the range in hexadecimal, then the permissions.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    const qsizetype n = needleXor.size();
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        // The text after the last newline is an empty line with fewer than two parts. Areas
        // without read permission are passed over, and so are the kernel's own pages, which cannot
        // be read through this file like ordinary memory.
        if (parts.size() < 2 || !parts[1].startsWith('r') || line.contains("[vvar") || line.contains("[vsyscall"))
            continue;
        const QList<QByteArray> range = parts[0].split('-');
        bool ok1 = false, ok2 = false;
        // The addresses carry no 0x prefix, so base 16 is given outright. When the dash is
        // missing, value(1) yields an empty array, the conversion reports failure and the area is
        // skipped.
        const quint64 from = range.value(0).toULongLong(&ok1, 16);
        const quint64 to = range.value(1).toULongLong(&ok2, 16);
        // In /proc/self/mem the file position is the virtual address itself.
        if (!ok1 || !ok2 || !mem.seek(qint64(from)))
            continue;
        // A short or failed read yields fewer bytes, and the loop is bounded by what was read, not
        // by the range. This copy may turn up in an area searched later, but it can hold the
        // needle only if the present area did, and then the function has already returned.
        const QByteArray bytes = mem.read(qint64(to - from));
        for (qsizetype i = 0; i + n <= bytes.size(); ++i) {
            qsizetype j = 0;
            // The memory byte is masked for the comparison, not the needle unmasked, so the clear
            // text is never put together here. For 'P', 0x50 ^ 0x5A gives 0x0A, which is what the
            // masked needle holds.
            while (j < n && char(bytes[i + j] ^ 0x5A) == needleXor[j])
                ++j;
            if (j == n)
                return true;
        }
    }
    return false;
}

} // namespace

// After an open, the password is nowhere in the process's memory as text:
// the open database's password and the handy list's entry hold it masked.
void TstConnect::passwordHeldMasked()
{
    // Checked when the test is compiled: turning either password back into a plain QString stops
    // the build, before any memory is searched.
    static_assert(std::is_same_v<decltype(BazaWpis::Haslo), HasloBazy>);
    static_assert(std::is_same_v<std::remove_cv_t<decltype(BazaHaslo)>, HasloBazy>);
    TestEnv env;
    // Random in each run, so a match cannot come from a string in the program or from another
    // test. In base 36 a 64-bit number has at most 13 digits, so the password is at most 16
    // characters.
    QString haslo = QStringLiteral("Pw-") + QString::number(QRandomGenerator::global()->generate64(), 36);
    const QString path = env.createDatabase(QStringLiteral("Tajna.mdb"), haslo);
    // The pattern is the UTF-16 form in which a QString keeps its text; size() counts 16-bit
    // units, hence the doubling. At most 16 characters give 32 bytes.
    QByteArray wzorzec(reinterpret_cast<const char *>(haslo.utf16()), haslo.size() * 2);
    // Masked in place. Building a second, masked array would leave the clear bytes of the first
    // one in memory for the scan to find.
    for (char &c : wzorzec)
        c = char(c ^ 0x5A);
    ErrorCapture errors;
    QVERIFY(BaseConnect(path, haslo, false, false));
    BazaLista = {{QStringLiteral("Tajna"), path, haslo, false, QStringLiteral("AD")}};
    // Held (the clear text is asked for nowhere before the scan).
    QVERIFY(!BazaLista[0].Haslo.isEmpty());
    QVERIFY(!BazaHaslo.isEmpty());
    // The test's own copy wiped (in place, unless a holder shares it).
    std::fill(haslo.data(), haslo.data() + haslo.size(), QChar(u'#'));
    // data() detaches a string that is still shared. If a holder had kept the QString itself, the
    // '#' characters would have gone into a new copy, the clear text would have stayed with the
    // holder, and this scan would find it.
    QVERIFY(!pamiecZawiera(wzorzec));
    // The list and the connection are program globals, so they are emptied for the tests that
    // follow.
    BazaLista.clear();
    BaseDisconnect();
}

void TstConnect::connectAndDisconnect()
{
    TestEnv env(withPassword("tajne"));
    QVERIFY(env.isValid());
    // The fixture's own connection is closed first, so that the one under test is the only one on
    // the file.
    env.close();
    ErrorCapture errors;
    // The third argument asks for a read-only connection. Both the program's flag and the state of
    // the database object itself are checked below, since either could be wrong alone.
    QVERIFY(BaseConnect(env.databasePath(), "tajne", true, false));
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaHaslo.tekst(), QStringLiteral("tajne"));
    QVERIFY(BazaTylkoOdczyt);
    QVERIFY(BazaDb.isReadOnly());
    QVERIFY(BazaDb.scalar("SELECT COUNT(*) FROM dbprg").toInt() > 0);

    // A failed connection leaves nothing open and never shows the password.
    QVERIFY(!BaseConnect(env.path("Brak.mdb"), "tajne", false, false));
    QVERIFY(!BazaPolaczona);
    QVERIFY(!BazaDb.isOpen());
    // Compared before the second failure below, while the list holds exactly one entry.
    QCOMPARE(errors.procedures(), QStringList{"BaseConnect"});
    // The file exists here and only the password is wrong, so the number shown must be the one for
    // a bad password. back() picks the newest entry, past the one for the missing file.
    QVERIFY(!BaseConnect(env.databasePath(), "zle", false, false));
    QVERIFY(!BazaPolaczona);
    QCOMPARE(errors.shown.back().number, QStringLiteral("3031"));
    // A good connection after two failed ones shows that a failure leaves nothing behind that
    // hinders the next attempt. Disconnecting must then empty the password as well as close the
    // database.
    QVERIFY(BaseConnect(env.databasePath(), "tajne", false, false));
    BaseDisconnect();
    QVERIFY(!BazaPolaczona);
    QVERIFY(!BazaDb.isOpen());
    QVERIFY(BazaHaslo.isEmpty());
    for (const ShownError &e : errors.shown)
        QVERIFY(!e.details.contains("tajne"));
}

// A company file made by an older version has no mark: the program's
// connection opened to write gives it one, which stays; read-only, the
// file is left as it is.
void TstConnect::connectionMarksTheFile()
{
    TestEnv env;
    QVERIFY(env.isValid());
    // Zero is what SQLite reports for a file whose application_id was never set, so this puts the
    // file in the state without a mark.
    env.db().execute("PRAGMA application_id = 0");
    env.close();
    const QString mark = QStringLiteral("PRAGMA application_id");
    QVERIFY(BaseConnect(env.databasePath(), QString(), true, false));
    QCOMPARE(BazaDb.scalar(mark).toLongLong(), 0);
    // There is no BaseDisconnect between the calls: each BaseConnect has to take over from the
    // connection before it, and the mark is then read through the new one.
    QVERIFY(BaseConnect(env.databasePath(), QString(), false, false));
    const qint64 given = BazaDb.scalar(mark).toLongLong();
    QVERIFY(given > 0);
    // A second connection for writing must find the mark and keep it; a value written anew each
    // time would differ from the first or at least be needless.
    QVERIFY(BaseConnect(env.databasePath(), QString(), false, false));
    QCOMPARE(BazaDb.scalar(mark).toLongLong(), given);
    BaseDisconnect();
}

// prepare: what the database lacks or holds; flags: closeWindows,
// showNoProgram, fullCheck; the default user is empty, so every login goes
// through the list (answered "AD").
void TstConnect::baseCheck_data()
{
    // The word in this column is turned into a state of the database by baseCheck. The answer in
    // answerYes matters only in rows where a question is asked, and logins counts how often the
    // login list was shown.
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<bool>("closeWindows");
    QTest::addColumn<bool>("showNoProgram");
    QTest::addColumn<bool>("fullCheck");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("messages");   // beginnings of what was shown, in order
    QTest::addColumn<int>("logins");

    const QStringList none;
    QTest::newRow("current, start-up") << "" << true << false << true << true << true << false << none << 1;
    QTest::newRow("read-only flag") << "readonly" << true << true << true << true << true << true << none << 1;
    // A flag that cannot be read never opens an archive for writing.
    QTest::newRow("read-only flag unreadable")
        << "unreadable" << true << true << true << true << true << true
        << QStringList{"Nie można odczytać ustawień dostępu do bazy Firma.mdb. Baza zostanie otwarta tylko do odczytu."}
        << 1;
    QTest::newRow("no PE row, start-up: silent") << "noPE" << true << false << true << true << false << false << none << 0;
    // The same database as in the row above; only showNoProgram differs. The refusal is the same,
    // but now it is explained to the user.
    QTest::newRow("no PE row, open command")
        << "noPE" << true << true << true << true << false << false
        << QStringList{"Baza: %1 nie posiada struktury danych programu: Pelikor. Baza nie może"} << 0;
    // Here the check succeeds without any login, so the user identifier handed in must come back
    // unchanged.
    QTest::newRow("no PE row, handy-list dialog: no login")
        << "noPE" << false << false << false << true << true << false << none << 0;
    QTest::newRow("older, handy-list dialog: no version test")
        << "v1.9" << false << false << false << true << true << false << none << 1;
    // The login takes place and yet the result is false, because the upgrade was refused. The
    // chosen user must not reach the caller in that case.
    QTest::newRow("older, upgrade declined: login still shown")
        << "v1.9" << true << false << true << false << false << false
        << QStringList{"Baza: Firma.mdb posiada strukturę danych w wersji: 1.9. Wymagana jest struktura bazy w wersji: 2.0."}
        << 1;
    // The version is the program's; only the indexes are of an older text
    // order: the question says so instead of asking to go from 2.0 to 2.0.
    QTest::newRow("indexes of an older text order, upgrade declined")
        << "oldIndexes" << true << false << true << false << false << false
        << QStringList{"Baza: Firma.mdb posiada strukturę danych w wymaganej wersji: 2.0, ale jej indeksy zostały "
                       "zbudowane według dawnego porządku sortowania tekstów"}
        << 1;
    QTest::newRow("3.0 is not older") << "v3.0" << true << false << true << true << true << false << none << 1;
    // The minor number -1 is below the required 0, but the major 3 is above 2 and decides first.
    // Comparing the minors on their own would call this database older.
    QTest::newRow("later major with a lower minor is not older")
        << "v3.-1" << true << false << true << true << true << false << none << 1;
    // Damage is called by its name, with the way out.
    QTest::newRow("settings table damaged")
        << "damagedSettings" << true << true << true << true << true << true
        << QStringList{"Plik bazy danych Firma.mdb jest uszkodzony: nie można odczytać ustawień dostępu do bazy. Baza "
                       "zostanie otwarta tylko do odczytu. Napraw bazę (menu Baza, polecenie Napraw) albo odtwórz ją z "
                       "kopii zapasowej (menu Baza, polecenie Otwórz kopię)."}
        << 1;
    QTest::newRow("schema damaged")
        << "damagedSchema" << true << true << true << true << false << false
        << QStringList{"Plik bazy danych %1 jest uszkodzony: nie można odczytać struktury jego danych. Baza nie może "
                       "zostać otwarta. Odtwórz ją z kopii zapasowej."}
        << 0;
    QTest::newRow("no users table")
        << "noDboso" << true << false << true << true << false << false
        << QStringList{"Baza: %1 nie posiada struktury danych dla programu: Pelikor. Baza nie może zostać otwarta. Program może otworzyć tylko bazy utworzone przez program Bazomir."}
        << 0;
}

void TstConnect::baseCheck()
{
    QFETCH(QString, prepare);
    QFETCH(bool, closeWindows);
    QFETCH(bool, showNoProgram);
    QFETCH(bool, fullCheck);
    QFETCH(bool, answerYes);
    QFETCH(bool, result);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, messages);
    QFETCH(int, logins);

    TestEnv env;
    QVERIFY(env.isValid());
    Database &db = env.db();
    seedAdministrator(db, QString());
    // For "v1.9", mid(1) leaves "1.9", whose first section is 1, and the section after the dot is
    // 9; "v3.-1" gives 3 and -1. An empty word and the words beginning with "damaged" match no
    // branch, and the database stays whole at this point.
    if (prepare == "readonly")
        BaseParSave(db, "BaseReadOnly", "1");
    else if (prepare == "unreadable") {
        BaseParSave(db, "BaseReadOnly", "1");
        ParametrNieczytelny(db, "BaseReadOnly");
    }
    else if (prepare == "noPE")
        db.execute("DELETE FROM dbprg WHERE Indprg = 'PE'");
    else if (prepare == "noDboso")
        db.execute("DROP TABLE dboso");
    else if (prepare == "oldIndexes")
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(platform::db::kCollationRevision - 1));
    else if (prepare.startsWith('v'))
        setVersion(db, prepare.mid(1).section('.', 0, 0).toInt(), prepare.section('.', 1).toInt());
    // The page size and the root page of the settings table are asked for while the database is
    // still open. The damage is done to the raw bytes after closing, when SQL can no longer tell
    // where the table lies.
    const int pageSize = int(db.scalar("PRAGMA page_size").toLongLong());
    const qint64 settingsRoot = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'dbpar'").toLongLong();
    env.close();
    if (prepare.startsWith("damaged")) {
        QFile f(env.databasePath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        if (prepare == "damagedSettings") {
            // Every page of the settings table, garbage.
            const fixture::StronyTabeli pages = fixture::stronyTabeli(bytes, settingsRoot, pageSize);
            // SQLite numbers its pages from 1: with pages of 4096 bytes, page 3 starts at byte
            // 8192. The replacement has the length of the page, so the other pages keep their
            // places.
            for (const qint64 page : pages.liscie)
                bytes.replace((page - 1) * pageSize, pageSize, QByteArray(pageSize, '\xA7'));
        } else {
            // The cell pointers of the schema's page that describes the users' table.
            const qsizetype at = bytes.indexOf("CREATE TABLE dboso");
            QVERIFY(at > 0);
            // Whole division gives the page counted from 0: a match at byte 9000 with pages of
            // 4096 bytes lies in page 2, which starts at byte 8192.
            const qsizetype page = at / pageSize;
            // The first page of an SQLite file begins with the 100-byte file header, and its page
            // header comes only after that. The file header is left intact, so the damage is met
            // when the schema is read.
            const qsizetype header = page * pageSize + (page == 0 ? 100 : 0);
            // A table leaf page (type 0x0D) has a header of 8 bytes, an inner page one of 12, and
            // the cell pointers follow it. Each pointer takes two bytes, so 16 bytes spoil the
            // first eight.
            bytes.replace(header + (bytes.at(header) == 0x0D ? 8 : 12), 16, QByteArray(16, '\xE3'));
        }
        // readAll left the position at the end of the file. Without the seek the damaged bytes
        // would be appended and the original ones would stay.
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    ErrorCapture errors;
    OknoTest okno;
    RozmowaTest ask;
    ask.odpowiedzi = {answerYes};
    ask.wybory = {QStringLiteral("AD")};
    // Starting values that the check must visibly deal with: the password has to be emptied in
    // every row, the flag cleared where false is expected, and "zz" left alone unless a login
    // succeeded.
    QString password = "x", userId = "zz";
    bool ro = true;
    QCOMPARE(BaseCheck(env.databasePath(), password, ro, userId, closeWindows, showNoProgram, fullCheck, ask),
             result);
    // The counts are compared first, so the loop below cannot index past the messages that were
    // really shown.
    QCOMPARE(ask.shown.size(), std::size_t(messages.size()));
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(ask.shown[std::size_t(i)].text.startsWith(QString(messages[i]).replace("%1", QDir::toNativeSeparators(env.databasePath()))),
                 qPrintable(ask.shown[std::size_t(i)].text));
    QCOMPARE(ask.logowania.size(), logins);
    // The windows are closed once a login was shown and closing was asked for, even when the check
    // then fails, as in the row with the declined upgrade. A refusal before the login leaves them
    // open.
    QCOMPARE(okno.zamkniecia, logins && closeWindows ? 1 : 0);
    QCOMPARE(ro, readOnly);
    QCOMPARE(userId, result && logins ? QStringLiteral("AD") : QStringLiteral("zz"));
    QCOMPARE(password, QString());
    QVERIFY(errors.shown.empty());
    QVERIFY(!BazaPolaczona);
    // The check closed its connection: the file can be opened exclusively.
    if (prepare == "damagedSchema")
        return;   // (nothing opens it)
    // An exclusive open succeeds only when no other connection is left on the file.
    Database again;
    platform::db::OpenOptions exclusive;
    exclusive.exclusive = true;
    again.open(env.databasePath(), exclusive);
}

// A company folder the user may not write in (his own database file in
// it): the check says that of the folder, in the engine's sentence for it,
// not that the settings cannot be read. Run as an ordinary user (a child
// process that gives up the root's rights; skipped where it cannot).
void TstConnect::readOnlyFolderSaysSo()
{
    TestEnv env;
    QVERIFY(env.isValid());
    seedAdministrator(env.db(), QString());
    env.close();
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString folder = top.filePath(QStringLiteral("firma"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Firma.mdb");
    QVERIFY(QFile::copy(env.databasePath(), path));
    // A QTemporaryDir is created for its owner alone. The child runs as another user and could not
    // even reach the folder inside without this.
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    // The folder can be read and entered, but no file can be created in it, and SQLite needs to
    // create its journal beside the database. The permission is given back before the checks below
    // can end the test, so that the temporary folder can be removed.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    // The rights are given up in the child, so the test process keeps its own. The outcome comes
    // back as one line of bytes and is judged only in the parent.
    const auto child = fixture::odpowiedzDziecka([&] {
        QByteArray answer = "SKIP";
        const uid_t nobody = 65534;
        // The order matters. The file is given away while the process may still do so, and the
        // group is changed before the user, because after setuid the right to change the group is
        // gone. access() comes last and tests the new user. When a step fails, the answer stays
        // "SKIP".
        if (::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0 && ::setgid(nobody) == 0
            && ::setuid(nobody) == 0 && ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
            ErrorCapture errors;
            OknoTest okno;
            RozmowaTest ask;
            ask.wybory = {QStringLiteral("AD")};
            QString password, userId;
            bool ro = false;
            const bool ok = BaseCheck(path, password, ro, userId, true, true, true, ask);
            // The answer reads like "ok ro|first message|second message". The flag started as
            // false, so "ro" can only come from the check.
            answer = QByteArray(ok ? "ok" : "refused") + (ro ? " ro" : " rw");
            for (const auto &shown : ask.shown)
                answer += '|' + shown.text.toUtf8();
            for (const auto &e : errors.shown)
                answer += '|' + e.polish.toUtf8();
        }
        return answer;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QVERIFY(child);
    const QByteArray answer = *child;
    if (answer == "SKIP")
        QSKIP("No ordinary user to run as.");
    const QString text = QString::fromUtf8(answer);
    QVERIFY2(!text.contains(QStringLiteral("Nie można odczytać ustawień")), answer.constData());
    QVERIFY2(text.contains(QStringLiteral("w folderze bazy danych nie masz prawa zapisu")), answer.constData());
    // The check must succeed, switch to read-only and show at least one message, which the bar
    // after "ro" proves.
    QVERIFY2(text.startsWith(QStringLiteral("ok ro|")), answer.constData());
}

void TstConnect::baseCheckPaths_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("reported");
    // This file really exists, copied by the test, so the refusal is due to its name. Both this
    // row and the pattern are refused silently; only a missing file is reported as an error.
    QTest::newRow("capital extension") << "Firma.MDB" << 0;
    QTest::newRow("the dialog's pattern") << "*.mdb" << 0;
    QTest::newRow("missing file") << "Brak.mdb" << 1;
}

void TstConnect::baseCheckPaths()
{
    QFETCH(QString, file);
    QFETCH(int, reported);
    TestEnv env;
    QFile::copy(env.databasePath(), env.path("Firma.MDB"));
    ErrorCapture errors;
    RozmowaTest ask;
    QString password, userId;
    bool ro = false;
    // The pattern is passed bare, as it would come from the dialog, and not joined to the test's
    // folder.
    const QString path = file.startsWith('*') ? file : env.path(file);
    QVERIFY(!BaseCheck(path, password, ro, userId, true, true, true, ask));
    QVERIFY(ask.shown.empty());
    QCOMPARE(int(errors.shown.size()), reported);
    if (reported)
        QCOMPARE(errors.procedures(), QStringList{"BaseCheck"});
}

void TstConnect::passwordLoop_data()
{
    // Each entry answers one password prompt, and an empty one stands for cancelling.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("firstPageDamaged");
    QTest::newRow("right at once") << QStringList{"tajne"} << true << false;
    // "TAJNE" must fail: letter case counts in a database password.
    QTest::newRow("wrong, wrong, right") << QStringList{"zle", "TAJNE", "tajne"} << true << false;
    QTest::newRow("wrong, then cancelled") << QStringList{"zle", ""} << false << false;
    QTest::newRow("cancelled") << QStringList{""} << false << false;
    // The right password is not asked for again: the damage is named.
    QTest::newRow("first page damaged") << QStringList{"zle", "tajne"} << false << true;
}

void TstConnect::passwordLoop()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, result);
    QFETCH(bool, firstPageDamaged);
    TestEnv env(withPassword("tajne"));
    seedAdministrator(env.db());
    env.close();
    if (firstPageDamaged) {
        // Past the salt, inside the encrypted part of the first page.
        QFile f(env.databasePath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Bytes 200 to 263 are overwritten. SQLite's smallest page has 512 bytes, so they belong
        // to the first page whatever the page size.
        QVERIFY(f.seek(200));
        QCOMPARE(f.write(QByteArray(64, '\x3C')), 64);
    }
    ErrorCapture errors;
    RozmowaTest ask;
    for (const QString &t : typed)
        ask.hasla.push_back(t);
    ask.wybory = {QStringLiteral("AD")};
    // The "x" must be gone whenever the check fails, so that a caller does not go on with an old
    // password.
    QString password = "x", userId;
    bool ro = false;
    QCOMPARE(BaseCheck(env.databasePath(), password, ro, userId, true, false, true, ask), result);
    // Each wrong password asks again; the dialog names the database.
    QCOMPARE(ask.opisy, QStringList(typed.size(), "Firma"));
    // The number of prompts above equals the number of typed entries, so the loop neither stops
    // early nor asks once more. In the damaged row the last entry was the right password, yet it
    // is not handed back because the check failed.
    QCOMPARE(password, result ? QStringLiteral("tajne") : QString());
    QCOMPARE(userId, result ? QStringLiteral("AD") : QString());
    if (firstPageDamaged)
        QCOMPARE(ask.texts(), QStringList{QStringLiteral("Plik bazy danych %1 jest uszkodzony: nie można odczytać "
                                                         "struktury jego danych. Baza nie może zostać otwarta. "
                                                         "Odtwórz ją z kopii zapasowej.")
                                              .arg(QDir::toNativeSeparators(env.databasePath()))});
    else
        QVERIFY(ask.shown.empty());
    QVERIFY(errors.shown.empty());
}

void TstConnect::exclusiveFile()
{
    TestEnv env;
    seedAdministrator(env.db());
    env.close();
    Database holder;
    platform::db::OpenOptions exclusive;
    exclusive.exclusive = true;
    // The holder stays open to the end of the test, so the check meets the lock at every attempt.
    holder.open(env.databasePath(), exclusive);
    const platform::db::DefaultBusyTimeout quick(50);   // the lock is never released
    ErrorCapture errors;
    RozmowaTest ask;
    QString password, userId;
    bool ro = false;
    QVERIFY(!BaseCheck(env.databasePath(), password, ro, userId, true, false, true, ask));
    QCOMPARE(ask.texts(), QStringList{"Baza: Firma.mdb została otwarta w trybie wyłączności przez innego "
                                      "użytkownika. W tej sesji baza nie zostanie dołączona do listy podręcznej. "
                                      "Możesz otworzyć bazę później wybierając z menu Baza polecenie Otwórz."});
    // A database in use by someone else is an expected state: the user gets a plain message and
    // nothing is recorded as an error.
    QVERIFY(errors.shown.empty());
}

// The real wizard upgrades an older database; an encrypted one gets its
// password on the wizard's standard input.
void TstConnect::handOver_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("oldTextOrder");
    QTest::newRow("plain") << "" << false;
    QTest::newRow("encrypted") << "tajne" << false;
    // Current structure, but indexes built in an older text order.
    QTest::newRow("old text order") << "" << true;
}

void TstConnect::handOver()
{
    QFETCH(QString, password);
    QFETCH(bool, oldTextOrder);
    TestEnv env(withPassword(password));
    seedAdministrator(env.db());
    // Each row gives exactly one reason for an upgrade: indexes of another text order with a
    // current version, or version 1.9 with current indexes.
    if (oldTextOrder)
        env.db().execute("PRAGMA user_version = 0");
    else
        setVersion(env.db(), 1, 9);
    env.close();
    RegWrite(kKluczBazomir, kStatusValue, "Ok");   // an answer left from an earlier run

    ErrorCapture errors;
    OknoTest okno;
    RozmowaTest ask;
    if (!password.isEmpty())
        ask.hasla.push_back(password);
    ask.wybory = {QStringLiteral("AD")};
    bool ticked = false;
    // The timer fires only if events are processed inside BaseCheck. If the check blocked while
    // waiting for the wizard, ticked would still be false right after it returns.
    QTimer::singleShot(20, [&] { ticked = true; });   // the windows keep running meanwhile
    QString out, userId;
    bool ro = false;
    QVERIFY(BaseCheck(env.databasePath(), out, ro, userId, true, false, true, ask));
    QVERIFY(ticked);
    // One question and one text shown in all: the question itself was the only message, so the
    // success is silent.
    QCOMPARE(ask.pytania.size(), 1);
    QCOMPARE(ask.shown.size(), std::size_t(1));
    QCOMPARE(RegRead(kKluczBazomir, kStatusValue), QStringLiteral("Ok"));
    QCOMPARE(version(env.databasePath(), password), qMakePair(qint64(2), qint64(0)));
    {
        Database db;
        platform::db::OpenOptions o;
        o.password = password;
        db.open(env.databasePath(), o);
        // Checked in all rows, not just the one with the old text order: an upgrade of the
        // structure must leave the index revision current too.
        QCOMPARE(db.scalar("PRAGMA user_version").toInt(), platform::db::kCollationRevision);
    }
    QCOMPARE(userId, QStringLiteral("AD"));
    // The caller gets back the password that was typed, ready for the connection that follows; for
    // a plain database both are empty.
    QCOMPARE(out, password);
    // The empty second text clears the status line once the wizard is done, otherwise the upgrade
    // would seem to go on.
    QCOMPARE(okno.statusy, (QStringList{"Aktualizacja struktury bazy: Firma.mdb...", ""}));
    QVERIFY(errors.shown.empty());
}

// A wizard that is missing, fails, stays silent, or answers "Ok" without
// upgrading: the check fails with the messages the user needs.
void TstConnect::handOverFails_data()
{
    // Either one of the words "missing" and "ok", which handOverFails treats specially, or the
    // body of a shell script to run as the wizard.
    QTest::addColumn<QString>("wizard");
    QTest::addColumn<QStringList>("messages");
    const QString failed = "Aktualizacja bazy: Firma.mdb nie powiodła się. Aby sprawdzić przyczynę błędu uruchom "
                           "program Bazomir, wybierz opcję: Aktualizuj, napraw bazę.";
    QTest::newRow("missing") << "missing"
                             << QStringList{"Nie można zlokalizować programu Bazomir (bazomir). Plik ten powinien "
                                            "znajdować się w katalogu programów pakietu ZNK: %pakiet"};
    QTest::newRow("fails without an answer") << "exit 1" << QStringList{failed};
    // The script runs for 20 seconds, far beyond the 700 that handOverFails sets in
    // BaseStructUpdateLimitMs for this row.
    QTest::newRow("silent") << "exec sleep 20" << QStringList{failed};
    QTest::newRow("Ok, but the structure stays")
        << "ok" << QStringList{"Struktura bazy: Firma.mdb  nie została zaktualizowana. Sprawdź wersję pliku: Pelikor.stb"};
}

void TstConnect::handOverFails()
{
    QFETCH(QString, wizard);
    QFETCH(QStringList, messages);
    TestEnv env;
    seedAdministrator(env.db());
    setVersion(env.db(), 1, 9);
    env.close();
    // This old "Ok" must not be taken for the answer of the present run. If it were, the row "exit
    // 1" would be told that the structure was not updated, instead of that the upgrade failed.
    RegWrite(kKluczBazomir, kStatusValue, "Ok");
    QString script;
    if (wizard == "missing") {
        script = env.path("brak/bazomir");
    } else if (wizard == "ok") {
        // The real wizard, on another (current) database.
        const QString other = env.createDatabase("Inna.mdb");
        // The path of the real wizard has to be read here, before WizardOverride replaces it
        // below; afterwards the script would start itself. Both paths are filled in by one arg()
        // call, so a "%2" inside the first path would not be replaced.
        script = writeScript(env, "wizard.sh", QStringLiteral("exec \"%1\" \"A|%2\"")
                                                   .arg(qEnvironmentVariable("PELIKOR_BAZOMIR"), other));
    } else {
        script = writeScript(env, "wizard.sh", wizard);
    }
    WizardOverride use(script);
    FolderPakiet = env.path("pakiet");
    // Only the silent wizard needs the short wait; the others end by
    // themselves, and a loaded machine may take a long while to start them.
    const bool silent = wizard.startsWith("exec sleep");
    // The silent wizard given up is ended with the test; the others are
    // awaited.
    const fixture::KoniecProcesow koniec(silent ? 0 : 60000);
    BaseStructUpdateLimitMs = silent ? 700 : 120000;

    ErrorCapture errors;
    RozmowaTest ask;
    QString password, userId;
    bool ro = false;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!BaseCheck(env.databasePath(), password, ro, userId, true, false, true, ask));
    // The silent wizard is given up at the bound, not waited for.
    if (silent)
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QStringList shown = ask.texts();
    QCOMPARE(ask.pytania.size(), 1);
    shown.removeFirst();   // the question
    QCOMPARE(shown.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        // The folders where the wizard was looked for, as they are.
        const QString expected = QString(messages[i])
                                     .replace("%pakiet", QDir::toNativeSeparators(FolderPakiet))
                                     .replace("%program", QDir::toNativeSeparators(ProgramFolder()));
        QVERIFY2(shown[i].startsWith(expected), qPrintable(shown[i]));
    }
    // In every row the file must still be at 1.9: a failed hand-over leaves the version as it was.
    QCOMPARE(version(env.databasePath()), qMakePair(qint64(1), qint64(9)));
    QVERIFY(errors.shown.empty());
}

void TstConnect::baseHasPrg()
{
    TestEnv::Options o;
    o.siblings = {"WJ"};
    TestEnv env(o);
    ErrorCapture errors;
    QVERIFY(BaseHasPrg(env.db(), "PE"));
    QVERIFY(BaseHasPrg(env.db(), "WJ"));
    QVERIFY(!BaseHasPrg(env.db(), "XH"));
    // The quote would break a statement put together from text, and a query that fails answers
    // true, as the end of this test shows. The false here means that the code was looked up as a
    // value.
    QVERIFY(!BaseHasPrg(env.db(), "X'"));
    QVERIFY(errors.shown.empty());
    // A dbprg that cannot be read answers true, without a message, for any
    // code: the sibling programs' commands stay.
    env.db().execute("DROP TABLE dbprg");
    // With the table gone, the answer for "XH" turns from false to true: the same code was denied
    // above while the table could be read.
    QVERIFY(BaseHasPrg(env.db(), "PE"));
    QVERIFY(BaseHasPrg(env.db(), "XH"));
    QVERIFY(errors.shown.empty());
}

// The dialog driven as the user drives it: mode, what is typed into the two
// boxes, the button; then Zapisz, the password and the message shown.
void TstConnect::passwordDialog_data()
{
    // True selects the mode for a new password with two boxes to fill; false the mode that asks
    // for the password of an existing database. The column haslo is what the lower box holds
    // afterwards, not only what a caller would take.
    QTest::addColumn<bool>("nowe");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("zapisz");
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<QString>("message");
    const QString differ = "Hasła wprowadzone w polach: 'Wprowadź' i 'Potwierdź' muszą być identyczne. Popraw hasło i spróbuj ponownie.";
    QTest::newRow("new: equal") << true << "Abc1" << "Abc1" << "cmdOK" << true << "Abc1" << "";
    QTest::newRow("new: both empty") << true << "" << "" << "cmdOK" << true << "" << "";
    // The dialog stays open after a refusal and keeps what was typed, so the lower box still reads
    // "ABC". After a cancel it is emptied instead.
    QTest::newRow("new: case differs") << true << "abc" << "ABC" << "cmdOK" << false << "ABC" << differ;
    QTest::newRow("new: cancelled") << true << "abc" << "abc" << "cmdAnuluj" << false << "" << "";
    QTest::newRow("database: any text") << false << "" << "zle" << "cmdOK" << true << "zle" << "";
    QTest::newRow("database: empty")
        << false << "" << "" << "cmdOK" << false << "" << "Wprowadź haslo dostępu do bazy lub naciśnij Anuluj.";
    QTest::newRow("database: cancelled") << false << "" << "tajne" << "cmdAnuluj" << false << "" << "";
}

void TstConnect::passwordDialog()
{
    QFETCH(bool, nowe);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(QString, button);
    QFETCH(bool, zapisz);
    QFETCH(QString, haslo);
    QFETCH(QString, message);
    Komunikaty shown;
    dlgBazaHaslo dlg;
    // The mode is set before the dialog is shown, because it decides which boxes accept typing.
    dlg.NoweHaslo(nowe);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClicks(dlg.txtOpis, upper);
    QTest::keyClicks(dlg.txtHaslo, lower);
    QTest::mouseClick(dlg.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(dlg.Zapisz, zapisz);
    QCOMPARE(dlg.txtHaslo->text(), haslo);
    QCOMPARE(shown.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    // The dialog remains visible exactly when it had something to complain about; a good answer
    // and a cancel both close it.
    QCOMPARE(dlg.isVisible(), !message.isEmpty());
}

void TstConnect::passwordDialogModes()
{
    {
        dlgBazaHaslo dlg;
        dlg.NoweHaslo(true);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Wprowadź hasło bazy"));
        QCOMPARE(dlg.cmdOK->text(), QStringLiteral("Zapisz"));
        QCOMPARE(dlg.labOpis->text(), QStringLiteral("Wprowadź"));
        QCOMPARE(dlg.labHaslo->text(), QStringLiteral("Potwierdź"));
        dlg.show();
        // Fifteen and seventeen characters are typed, and fourteen of each are kept. The limit
        // holds for each box on its own.
        QTest::keyClicks(dlg.txtOpis, "123456789012345");
        QTest::keyClicks(dlg.txtHaslo, "abcdefghijklmnopq");
        QCOMPARE(dlg.txtOpis->text(), QStringLiteral("12345678901234"));   // the fifteenth is refused
        QCOMPARE(dlg.txtHaslo->text(), QStringLiteral("abcdefghijklmn"));
        QCOMPARE(dlg.txtOpis->echoMode(), QLineEdit::Password);
        // A maximum length set on the QLineEdit would cut this text too, so the limit of fourteen
        // applies to typing only.
        dlg.txtHaslo->setText("a text put here by a caller");   // not cut
        QCOMPARE(dlg.txtHaslo->text().size(), 27);
        // The box is now above the limit, and Backspace must still work there: 27 characters
        // become 26. Refusing every key at that length would trap the user.
        QTest::keyClick(dlg.txtHaslo, Qt::Key_Backspace);
        QCOMPARE(dlg.txtHaslo->text().size(), 26);
        // Escape must do what the cancel button does: close the dialog, leave Zapisz false and
        // empty the password.
        QTest::keyClick(dlg.txtHaslo, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.Zapisz);
        QVERIFY(dlg.txtHaslo->text().isEmpty());
    }
    dlgBazaHaslo dlg;
    dlg.NoweHaslo(false);
    // In this mode the upper box shows which database is meant. It is disabled but readable, and a
    // name of 40 characters is not cut to the fourteen allowed for typing.
    dlg.txtOpis->setText(QString(40, 'F'));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Podaj hasło"));
    QCOMPARE(dlg.cmdOK->text(), QStringLiteral("OK"));
    QCOMPARE(dlg.labOpis->text(), QStringLiteral("Baza"));
    QCOMPARE(dlg.labHaslo->text(), QStringLiteral("Haslo"));
    QVERIFY(!dlg.txtOpis->isEnabled());
    QCOMPARE(dlg.txtOpis->echoMode(), QLineEdit::Normal);
    QCOMPARE(dlg.txtOpis->text().size(), 40);
    dlg.show();
    QTest::keyClicks(dlg.txtHaslo, "tajne");
    QTest::keyClick(dlg.txtHaslo, Qt::Key_Return);   // OK is the default button
    QVERIFY(dlg.Zapisz);
    QVERIFY(!dlg.isVisible());
}

// Supplies main() with the application object the dialog tests need. The .moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstConnect)
#include "tst_connect.moc"
