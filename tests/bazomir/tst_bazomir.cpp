// The database wizard: the structure it writes, the executable's commands,
// the upgrade with the program's hand-over, and the demo company.

#include "bazomir/cli.h"
#include "bazomir/demo.h"
#include "core/registry.h"
#include "bazomir/schema.h"
#include "bazomir/wizard.h"
#include "core/folderstartowy.h"
#include "core/haslo.h"
#include "core/rachunki.h"
#include "fixtures/testenv.h"
#include "fixtures/plikbazy.h"
#include "pelikor_version.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/db/maintenance.h"
#include "platform/settings/settingsstore.h"
#include "platform/values/money.h"
#include "numbering/numbering.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <QElapsedTimer>

#include <sqlite3.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bazomir;
using platform::db::Database;
using platform::db::DbError;
using platform::db::RecordSet;

namespace {

using fixture::fileBytes;

struct Run {
    int code = -1;
    QString out;
    QString err;
};

QString wizardPath() { return TestEnv::bazomir(); }

Run runWizard(const QStringList &arguments, const QByteArray &input = {},
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProgram(wizardPath());
    p.setArguments(arguments);
    p.start();
    if (!p.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QString status()
{
    return platform::settings::SettingsStore::instance()
        .text(QString::fromLatin1(kStatusKey), QString::fromLatin1(kStatusValue))
        .value_or(QString());
}

void setStatus(const QString &value)
{
    platform::settings::SettingsStore::instance().writeText(
        QString::fromLatin1(kStatusKey), QString::fromLatin1(kStatusValue), value);
}

void setVersion(Database &db, int major, int minor)
{
    db.execute(QStringLiteral("UPDATE dbprg SET VerMajor = ?, VerMinor = ? WHERE Indprg = 'PE'"), {major, minor});
}

// Replaces a table of a fresh (empty) database by an older form of it.
void replaceTable(Database &db, const TableDef &older)
{
    db.execute(QStringLiteral("DROP TABLE ") + older.name);
    db.execute(createTableSql(older));
}

TableDef withoutColumn(const QString &table, const QString &column)
{
    TableDef t = *findTable(table);
    t.columns.erase(std::remove_if(t.columns.begin(), t.columns.end(),
                                   [&](const ColumnDef &c) { return c.name == column; }),
                    t.columns.end());
    t.indexes.clear();
    return t;
}

QString storedSql(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
        .toString();
}

} // namespace

class TstBazomir : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noCompanyIsMadeBesideAnotherFilesLog_data();
    void noCompanyIsMadeBesideAnotherFilesLog();

    void everyTableOfTheSchema();
    void fileMatchesDefinition();
    void columnRules_data();
    void columnRules();
    void refusedValueNamesTheField_data();
    void refusedValueNamesTheField();
    void defaultsAndCounters();

    void createThroughExecutable_data();
    void createThroughExecutable();
    void newCompanyIsMadeAsAnyFile_data();
    void newCompanyIsMadeAsAnyFile();
    void usageErrors_data();
    void usageErrors();
    void usageAsked_data();
    void usageAsked();

    void handOverUpgradesOlderDatabase();
    void siblingTablesAreCompletedNotRebuilt();
    void siblingColumnThatCannotBeAddedFails();
    void foreignFileRefused_data();
    void foreignFileRefused();
    void handOverAnswerNotWritten();
    void handOverWithPassword_data();
    void handOverWithPassword();
    void passwordNotUtf8Refused();
    void passwordWaitOnTerminalIsLimited();
    void createInUnwritableFolderNamesTheFile();
    void longNamesHaveOneLimit_data();
    void longNamesHaveOneLimit();
    void handOverFailedUpgradeLeavesFileAsItWas();
    void handOverVersions_data();
    void handOverVersions();
    void upgradeStepsRunInOrder();
    void upgradeRebuildsIndexesOfAnOlderOrder();
    void revisionUpgradeAddsIndexesKeepsData();

    void demoDatabase();
    void demoWithoutHandyList();
    void programsOwnFolderMadeWhenMissing_data();
    void programsOwnFolderMadeWhenMissing();
    void settingsClosedAtEnd_data();
    void settingsClosedAtEnd();
    void convertToFourKilobytePages();
    void convertThroughDotDotAfterALink();
    void demoThroughFixture();
};

void TstBazomir::initTestCase()
{
    QVERIFY2(QFileInfo(wizardPath()).isExecutable(), "the bazomir executable is missing");
}

// Every table named by the schema document, typed here by hand with its
// number of columns, so a table or column left out of the definition shows.
void TstBazomir::everyTableOfTheSchema()
{
    const QList<QPair<QString, int>> expected = {
        {"dbpar", 2}, {"dbprg", 4}, {"dboso", 8}, {"dbupr", 3}, {"dboko", 3}, {"dbfir", 29},
        {"dbkol", 8}, {"swrka", 13}, {"swrba", 12}, {"swrpb", 12}, {"swrch", 6}, {"swkon", 28},
        {"swpko", 9}, {"swgko", 2}, {"swbio", 36}, {"swusk", 13}, {"swdni", 2}, {"swfpl", 4},
        {"swopk", 4}, {"swopb", 4}, {"swwks", 3}, {"kadok", 23}, {"karap", 17}, {"badok", 15},
        {"bapoz", 18}, {"bapbk", 41}, {"fadok", 18}, {"fapoz", 5}, {"zadok", 21}, {"umrch", 16},
        {"umumo", 4}, {"swrsp", 3}, {"swrza", 2}, {"swrum", 2}, {"swgzb", 2}, {"swpro", 2}};
    QCOMPARE(int(schemaTables().size()), expected.size());
    const QStringList siblingTables{"fadok", "fapoz", "zadok", "umrch", "umumo",
                                    "swrsp", "swrza", "swrum", "swgzb", "swpro"};

    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    for (const auto &[name, columns] : expected) {
        const TableDef *def = findTable(name);
        QVERIFY2(def, qPrintable(name));
        QCOMPARE(def->name, name);
        QCOMPARE(int(def->columns.size()), columns);
        QVERIFY2(def->sibling == siblingTables.contains(name), qPrintable(name));
        RecordSet info = env.db().snapshot(QStringLiteral("PRAGMA table_info(%1)").arg(name));
        QCOMPARE(info.recordCount(), columns);
    }
}

// The file holds exactly what the definition says: column names with their
// case, declared types, NOT NULL, defaults, keys, indexes and dbkol.
void TstBazomir::fileMatchesDefinition()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    Database &db = env.db();

    int propertyRows = 0;
    for (const TableDef &t : schemaTables()) {
        QCOMPARE(db.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                           {t.name}).toString(), t.name);
        QCOMPARE(tableBody(storedSql(db, t.name)), tableBody(createTableSql(t)));

        RecordSet info = db.snapshot(QStringLiteral("PRAGMA table_info(%1)").arg(t.name));
        QStringList keyInFile;
        for (int i = 0; i < int(t.columns.size()); ++i) {
            const ColumnDef &c = t.columns[size_t(i)];
            info.move(i);
            const QString where = t.name + QLatin1Char('.') + c.name;
            QVERIFY2(info.text("name") == c.name, qPrintable(where));
            const char *declared = c.type == ColumnType::Double ? "REAL"
                : c.type == ColumnType::Binary                  ? "BLOB"
                : c.type == ColumnType::Text || c.type == ColumnType::Memo || c.type == ColumnType::Date
                        || c.type == ColumnType::DateTime
                    ? "TEXT"
                    : "INTEGER";
            QVERIFY2(info.text("type") == declared, qPrintable(where));
            QVERIFY2(info.integer("notnull") == (c.type == ColumnType::YesNo
                                                     || (c.required && c.type != ColumnType::Counter)),
                     qPrintable(where));
            QVERIFY2(info.text("dflt_value") == (c.type == ColumnType::YesNo ? "0" : ""), qPrintable(where));
            if (info.integer("pk") > 0)
                keyInFile << QString();   // placeholder, filled in key order below
        }
        for (info.move(0); !info.eof(); info.moveNext())
            if (info.integer("pk") > 0)
                keyInFile[int(info.integer("pk")) - 1] = info.text("name");
        QVERIFY2(keyInFile == t.primaryKey, qPrintable(t.name));

        for (const IndexDef &ix : t.indexes) {
            RecordSet cols = db.snapshot(QStringLiteral("PRAGMA index_info(%1)").arg(ix.name));
            QStringList names;
            for (; !cols.eof(); cols.moveNext())
                names << cols.text("name");
            QStringList expected = ix.columns;   // an expression has no column name
            for (QString &c : expected)
                if (c.contains(QLatin1Char('(')))
                    c.clear();
            QVERIFY2(names == expected, qPrintable(ix.name));
        }

        if (t.name == "dbkol")
            continue;
        const platform::db::TableInfo &props = db.tableInfo(t.name);
        QCOMPARE(int(props.fields.size()), int(t.columns.size()));
        for (const ColumnDef &c : t.columns) {
            const platform::db::FieldInfo *f = props.field(c.name);
            QVERIFY2(f, qPrintable(t.name + '.' + c.name));
            QCOMPARE(f->name, c.name);
            QCOMPARE(f->type, typeName(c.type));
            QCOMPARE(f->size, c.type == ColumnType::Text ? c.maxLength : 0);
            QCOMPARE(f->required, c.required);
            QCOMPARE(f->allowZeroLength, c.allowZeroLength && c.type == ColumnType::Text);
            QVERIFY(f->label.isEmpty());
            ++propertyRows;
        }
    }
    QCOMPARE(db.scalar("SELECT count(*) FROM dbkol").toInt(), propertyRows);

    // The pattern of the schema document's example, word for word, with each
    // rule named after its field.
    const auto squeezed = [](QString sql) { return sql.replace(QRegularExpression("\\s+"), " ").trimmed(); };
    QCOMPARE(squeezed(storedSql(db, "swgko")),
             squeezed("CREATE TABLE swgko (\n"
                      "  Indgko INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                      "  nazwa  TEXT NOT NULL COLLATE PLCI CONSTRAINT \"swgko.nazwa\" CHECK (length(nazwa) BETWEEN 1 AND 20)\n"
                      ")"));
    QCOMPARE(squeezed(storedSql(db, "dboko")),
             squeezed("CREATE TABLE dboko (\n"
                      "  miesiac INTEGER NOT NULL CONSTRAINT \"dboko.miesiac\" CHECK (miesiac BETWEEN 0 AND 255),\n"
                      "  rok     INTEGER NOT NULL CONSTRAINT \"dboko.rok\" CHECK (rok BETWEEN -32768 AND 32767),\n"
                      "  nazwa   TEXT COLLATE PLCI CONSTRAINT \"dboko.nazwa\" CHECK (length(nazwa) <= 20),\n"
                      "  PRIMARY KEY (rok, miesiac)\n"
                      ")"));
    // Dates keep the binary collation.
    QVERIFY(storedSql(db, "kadok").contains("Data TEXT NOT NULL,"));

    // A few properties typed from the schema document.
    const auto &kadok = db.tableInfo("kadok");
    QCOMPARE(kadok.field("Numer")->type, QStringLiteral("Text"));
    QCOMPARE(kadok.field("Numer")->size, 20);
    QVERIFY(kadok.field("Numer")->required);
    QVERIFY(!kadok.field("Numer")->allowZeroLength);
    QCOMPARE(kadok.field("SaldoPocz")->type, QStringLiteral("Currency"));
    QCOMPARE(kadok.field("Datazap")->type, QStringLiteral("DateTime"));
    QCOMPARE(kadok.field("wskzam")->type, QStringLiteral("YesNo"));
    QCOMPARE(kadok.field("Uwagi")->position, 20);
    QVERIFY(db.tableInfo("dbpar").field("wartosc")->allowZeroLength);
    QCOMPARE(db.tableInfo("swkon").field("Indkon")->type, QStringLiteral("Counter"));
    QCOMPARE(db.tableInfo("dboko").field("miesiac")->type, QStringLiteral("Byte"));
    QCOMPARE(db.tableInfo("dbfir").field("Logo")->type, QStringLiteral("Binary"));
    QCOMPARE(db.tableInfo("bapbk").field("ZUSRok")->size, 4);

    // The structure version row.
    RecordSet pe = db.snapshot("SELECT * FROM dbprg");
    QCOMPARE(pe.recordCount(), 1);
    QCOMPARE(pe.text("Indprg"), QStringLiteral("PE"));
    QCOMPARE(pe.text("Nazwa"), QStringLiteral("Pelikor"));
    QCOMPARE(int(pe.integer("VerMajor")), pelikor::kVersionMajor);
    QCOMPARE(int(pe.integer("VerMinor")), pelikor::kVersionMinor);
}

// What the constraints accept and refuse, checked on the real file.
void TstBazomir::columnRules_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("error");     // 0: accepted

    const QString doc = QStringLiteral(
        "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, SaldoKonc, Indoso, Datazap) "
        "VALUES (1, %1, '2026-01-05', 1, 2026, 'KP', 1, 0, 0, 'AD', '2026-01-05 10:00:00')");
    QTest::newRow("kadok.Numer 20 characters") << QStringList() << doc.arg("'12345678901234567890'") << 0;
    QTest::newRow("kadok.Numer 21 characters") << QStringList() << doc.arg("'123456789012345678901'") << 3317;
    QTest::newRow("kadok.Numer empty") << QStringList() << doc.arg("''") << 3317;
    QTest::newRow("kadok.Numer Null") << QStringList() << doc.arg("NULL") << 3314;
    QTest::newRow("kadok key taken") << QStringList{doc.arg("'1/01/2026'")} << doc.arg("'1/01/2026'") << 3022;
    QTest::newRow("dbpar.wartosc empty text")
        << QStringList() << "INSERT INTO dbpar (Indpar, wartosc) VALUES ('RapStandard', '')" << 0;
    QTest::newRow("dbpar.wartosc Null")
        << QStringList() << "INSERT INTO dbpar (Indpar, wartosc) VALUES ('RapStandard', NULL)" << 3314;
    QTest::newRow("swwks key ignores case")
        << QStringList{"INSERT INTO swwks (Indprg, Indwks) VALUES ('QX', 'abc')"}
        << "INSERT INTO swwks (Indprg, Indwks) VALUES ('qx', 'ABC')" << 3022;
    QTest::newRow("swwks key ignores case of Polish letters")
        << QStringList{"INSERT INTO swwks (Indprg, Indwks) VALUES ('BA', 'Łąk')"}
        << "INSERT INTO swwks (Indprg, Indwks) VALUES ('ba', 'łĄK')" << 3022;
    QTest::newRow("Byte above 255")
        << QStringList() << "INSERT INTO dboko (miesiac, rok) VALUES (256, 2026)" << 3317;
    QTest::newRow("Integer below -32768")
        << QStringList() << "INSERT INTO dboko (miesiac, rok) VALUES (1, -32769)" << 3317;
    QTest::newRow("Long above 32 bits")
        << QStringList() << "INSERT INTO swdni (Inddni, nazwa) VALUES (2147483648, 'x')" << 3317;
    QTest::newRow("Yes/No 2")
        << QStringList() << "INSERT INTO swfpl (nazwa, AutoRozlicz) VALUES ('Gotówka', 2)" << 3317;
    QTest::newRow("Yes/No Null")
        << QStringList() << "INSERT INTO swfpl (nazwa, AutoRozlicz) VALUES ('Gotówka', NULL)" << 3314;
    QTest::newRow("dboso.haslo Null")
        << QStringList() << "INSERT INTO dboso (Indoso, haslo) VALUES ('AD', NULL)" << 0;
    QTest::newRow("dbfir without key holds rows")
        << QStringList{"INSERT INTO dbfir (nazwa) VALUES ('A')"} << "INSERT INTO dbfir (nazwa) VALUES ('A')" << 0;
}

void TstBazomir::columnRules()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, statement);
    QFETCH(int, error);

    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    for (const QString &s : setup)
        env.db().execute(s);
    int got = 0;
    try {
        env.db().execute(statement);
    } catch (const DbError &e) {
        got = e.number();
    }
    QCOMPARE(got, error);
}

// A refused value names its field: the label dbkol gives it, else the
// table and the column.
void TstBazomir::refusedValueNamesTheField_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<int>("error");
    QTest::newRow("rule") << "'123456789012345678901'" << 3317;
    QTest::newRow("required") << "NULL" << 3314;
}

void TstBazomir::refusedValueNamesTheField()
{
    QFETCH(QString, numer);
    QFETCH(int, error);
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    const QString insert = QStringLiteral(
        "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, SaldoKonc, Indoso, Datazap) "
        "VALUES (1, %1, '2026-01-05', 1, 2026, 'KP', 1, 0, 0, 'AD', '2026-01-05 10:00:00')").arg(numer);
    auto message = [&] {
        try {
            env.db().execute(insert);
        } catch (const DbError &e) {
            return QStringLiteral("%1 %2").arg(e.number()).arg(e.message());
        }
        return QString();
    };
    QString got = message();
    QVERIFY2(got.startsWith(QString::number(error)) && got.contains(QString::fromUtf8("„kadok.Numer”")),
             qPrintable(got));
    env.db().execute("UPDATE dbkol SET Opis = 'Numer dokumentu' WHERE Tabela = 'kadok' AND Kolumna = 'Numer'");
    got = message();
    QVERIFY2(got.contains(QString::fromUtf8("„Numer dokumentu”")), qPrintable(got));
}

void TstBazomir::defaultsAndCounters()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    Database &db = env.db();

    // A Yes/No column left out reads as No.
    db.execute("INSERT INTO swfpl (nazwa) VALUES ('Przelew')");
    RecordSet rs = db.snapshot("SELECT AutoRozlicz, BezTerminu FROM swfpl");
    QCOMPARE(rs.value("AutoRozlicz").toInt(), 0);
    QCOMPARE(rs.value("BezTerminu").toInt(), 0);

    // A counter never gives a deleted key out again.
    db.execute("INSERT INTO swgko (nazwa) VALUES ('A')");
    db.execute("INSERT INTO swgko (nazwa) VALUES ('B')");
    db.execute("DELETE FROM swgko WHERE Indgko = 2");
    db.execute("INSERT INTO swgko (nazwa) VALUES ('C')");
    QCOMPARE(db.lastInsertId(), qint64(3));

    // Text compares without case, in Polish order; dates compare binary.
    QCOMPARE(db.scalar("SELECT count(*) FROM swgko WHERE nazwa = 'a'").toInt(), 1);
    db.execute("INSERT INTO swgko (nazwa) VALUES ('Łukasz'), ('Lucyna'), ('Mateusz')");
    QCOMPARE(db.scalar("SELECT group_concat(nazwa, ',') FROM (SELECT nazwa FROM swgko "
                       "WHERE Indgko > 3 ORDER BY nazwa)").toString(),
             QStringLiteral("Lucyna,Łukasz,Mateusz"));
}

void TstBazomir::createThroughExecutable_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("siblings");
    QTest::newRow("plain") << QString() << QStringList();
    QTest::newRow("with password") << QStringLiteral("Tajne hasło 1") << QStringList();
    QTest::newRow("with sibling programs") << QString() << QStringList{"WJ", "YQ"};
}

void TstBazomir::createThroughExecutable()
{
    QFETCH(QString, password);
    QFETCH(QStringList, siblings);

    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    QVERIFY(env.isValid());
    const QString file = env.path("Nowa firma.mdb");

    QStringList args{"--nowa", file};
    if (!password.isEmpty())
        args << "--haslo";
    if (!siblings.isEmpty())
        args << "--programy" << siblings.join(',').toLower();
    const Run run = runWizard(args, password.isEmpty() ? QByteArray() : password.toUtf8() + "\n");
    QVERIFY2(run.code == kExitOk, qPrintable(run.err));
    QVERIFY(!run.out.isEmpty());
    // The password never appears on the command line and nothing is left
    // beside the database.
    QCOMPARE(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"Nowa firma.mdb"});

    const QByteArray bytes = fileBytes(file);
    QCOMPARE(bytes.startsWith(QByteArray("SQLite format 3\0", 16)), password.isEmpty());

    Database db;
    if (!password.isEmpty()) {
        try {
            db.open(file);
            QFAIL("a database with a password opened without it");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), int(platform::db::err::WrongPassword));
        }
    }
    platform::db::OpenOptions open;
    open.password = password;
    db.open(file, open);
    QCOMPARE(databaseVersion(db), std::optional<Version>(programVersion()));
    QCOMPARE(db.tableNames().size(), int(schemaTables().size()));
    // The file's mark, which its crash journals carry: the open to write
    // above found it and left the file as the wizard made it.
    QVERIFY(db.scalar("PRAGMA application_id").toLongLong() > 0);
    QCOMPARE(fileBytes(file), bytes);
    RecordSet prg = db.snapshot("SELECT Indprg, Nazwa, VerMajor, VerMinor FROM dbprg WHERE Indprg <> 'PE' ORDER BY Indprg");
    QStringList codes;
    for (; !prg.eof(); prg.moveNext()) {
        codes << prg.text("Indprg");
        QVERIFY(!prg.text("Nazwa").isEmpty());
        QCOMPARE(prg.integer("VerMajor"), qint64(1));
    }
    QStringList sortedSiblings = siblings;
    sortedSiblings.sort();
    QCOMPARE(codes, sortedSiblings);
    db.close();

    // An existing file is never replaced.
    const Run again = runWizard({"--nowa", file});
    QCOMPARE(again.code, kExitFailed);
    QVERIFY(again.err.contains("już istnieje"));
    QCOMPARE(fileBytes(file), bytes);
}

void TstBazomir::newCompanyIsMadeAsAnyFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("mask");
    for (const char *command : {"--nowa", "--demo"})
        for (const int mask : {022, 002, 077})
            QTest::addRow("%s, umask %03o", command, mask) << QString::fromLatin1(command) << mask;
}

// A company made by the wizard in a folder an office shares (its group,
// setgid, 2770) is made as any program makes a file there: mode 0666 less
// the umask and the folder's group, as a plain file made under the same
// umask gets, so a colleague of the group (umask 002) can open it.
void TstBazomir::newCompanyIsMadeAsAnyFile()
{
    QFETCH(QString, command);
    QFETCH(int, mask);
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    QVERIFY(env.isValid());
    const QString folder = env.path("wspolny");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray folderName = QFile::encodeName(folder);
    // Root gives the folder a group of its own; another user the group it
    // is in.
    const gid_t group = ::geteuid() == 0 ? gid_t(4322) : ::getegid();
    QCOMPARE(::chown(folderName.constData(), uid_t(-1), group), 0);
    QCOMPARE(::chmod(folderName.constData(), 02770), 0);

    const mode_t before = ::umask(mode_t(mask));
    QFile plain(folder + "/zwykly.txt");
    const bool plainMade = plain.open(QIODevice::WriteOnly);
    plain.close();
    const QString file = folder + "/Firma.mdb";
    const Run run = runWizard({command, file});
    ::umask(before);
    QVERIFY(plainMade);
    QVERIFY2(run.code == kExitOk, qPrintable(run.err));

    struct stat made {}, asPlain {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &made), 0);
    QCOMPARE(::stat(QFile::encodeName(plain.fileName()).constData(), &asPlain), 0);
    QCOMPARE(int(made.st_mode & 07777), 0666 & ~mask);
    QCOMPARE(int(made.st_mode & 07777), int(asPlain.st_mode & 07777));
    QCOMPARE(made.st_gid, group);
    QCOMPARE(made.st_gid, asPlain.st_gid);
    // Nothing else is left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"Firma.mdb", "zwykly.txt"}));
}

void TstBazomir::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::newRow("nothing") << QStringList() << QByteArray() << kExitUsage;
    QTest::newRow("unknown command") << QStringList{"--zrob"} << QByteArray() << kExitUsage;
    QTest::newRow("no path") << QStringList{"--nowa"} << QByteArray() << kExitUsage;
    QTest::newRow("not .mdb") << QStringList{"--nowa", "@DIR@/firma.db"} << QByteArray() << kExitUsage;
    QTest::newRow("unknown sibling") << QStringList{"--nowa", "@DIR@/a.mdb", "--programy", "WJ,ZZ"}
                                     << QByteArray() << kExitUsage;
    QTest::newRow("password not given") << QStringList{"--nowa", "@DIR@/a.mdb", "--haslo"}
                                        << QByteArray() << kExitFailed;
    QTest::newRow("folder missing") << QStringList{"--nowa", "@DIR@/brak/a.mdb"} << QByteArray() << kExitFailed;
    // Shown as "Fakturaexe.pdf.mdb": no company is named so.
    QTest::newRow("format character, new") << QStringList{"--nowa", "@DIR@/Faktura\u202Efdp.exe.mdb"} << QByteArray()
                                           << kExitUsage;
    QTest::newRow("format character, demo") << QStringList{"--demo", "@DIR@/Demo\u200B.mdb"} << QByteArray()
                                            << kExitUsage;
    // The program's one rule of a company file's name, whichever way the file is made.
    QTest::newRow("control characters, new") << QStringList{"--nowa", "@DIR@/Tab\tX\x1bY.mdb"} << QByteArray()
                                             << kExitUsage;
    QTest::newRow("C1 control, demo") << QStringList{"--demo", "@DIR@/Demo\u0085.mdb"} << QByteArray() << kExitUsage;
    QTest::newRow("forbidden character, new") << QStringList{"--nowa", "@DIR@/Firma*2024.mdb"} << QByteArray()
                                              << kExitUsage;
    QTest::newRow("trailing blank, new") << QStringList{"--nowa", "@DIR@/Firma .mdb"} << QByteArray() << kExitUsage;
}

void TstBazomir::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    for (QString &a : args)
        a.replace("@DIR@", env.dir());
    const Run run = runWizard(args, input);
    QCOMPARE(run.code, code);
    QVERIFY(!run.err.isEmpty());
    if (code == kExitUsage)
        QVERIFY(run.err.contains("Użycie:"));
    QCOMPARE(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TstBazomir::usageAsked_data()
{
    QTest::addColumn<QString>("arg");
    QTest::newRow("--pomoc") << "--pomoc";
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
}

// Asked for, the usage goes to the standard output and the wizard ends
// with success, doing nothing else.
void TstBazomir::usageAsked()
{
    QFETCH(QString, arg);
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    const Run run = runWizard({arg});
    QCOMPARE(run.code, kExitOk);
    QVERIFY2(run.out.contains("Użycie:") && run.out.contains("bazomir --demo PLIK.mdb"), qPrintable(run.out));
    QCOMPARE(run.err, QString());
}

// An older database: a table without a column, a table and an index
// missing, a table with an extra column, dbkol incomplete, version 1.0.
// The hand-over brings it to the definition and keeps every row.
void TstBazomir::handOverUpgradesOlderDatabase()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    Database &db = env.db();

    replaceTable(db, withoutColumn("kadok", "Uwagi"));
    // A column the structure does not know, in the middle of one of our
    // tables (so that the table must be rebuilt), and one at the end of a
    // shared table, as a sibling program adds them.
    TableDef oldGroups = *findTable("swgko");
    oldGroups.columns.insert(oldGroups.columns.begin() + 1, {"Stary", ColumnType::Text, 10, false, true});
    replaceTable(db, oldGroups);
    db.execute("ALTER TABLE swkon ADD COLUMN Obcy INTEGER DEFAULT 7");
    db.execute("DROP TABLE swpro");
    db.execute("DROP INDEX ix_swkon_Nazwa");
    db.execute("DELETE FROM dbkol WHERE Tabela = 'kadok'");
    setVersion(db, 1, 0);

    db.execute("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, Ma, SaldoKonc, "
               "Indoso, Datazap, wskzam) VALUES (1, '1/01/2025', '2025-01-02', 1, 2025, 'KP', 1, 0, 1234567, "
               "1234567, 'AD', '2025-01-02 08:00:00', 1)");
    for (const char *name : {"Odbiorcy", "Dostawcy", "Urzędy"})
        db.execute("INSERT INTO swgko (nazwa, Stary) VALUES (?, 'x')", {QString::fromUtf8(name)});
    db.execute("DELETE FROM swgko WHERE Indgko = 3");
    db.execute("INSERT INTO swkon (Nazwa, Indgko, Aktywny, Indoso, Datazap) "
               "VALUES ('Łódzka', 1, 1, 'AD', '2025-01-02 08:00:00')");
    env.close();

    setStatus("?");
    const Run run = runWizard({" A|" + env.databasePath()});
    QVERIFY2(run.code == kExitOk, qPrintable(run.err));
    QCOMPARE(status(), QStringLiteral("Ok"));

    env.reopen();
    QCOMPARE(databaseVersion(db), std::optional<Version>(programVersion()));
    const QHash<QString, QStringList> extras{
        {"swgko", {columnSql({"Stary", ColumnType::Text, 10, false, true}, "swgko")}},
        {"swkon", {"Obcy INTEGER DEFAULT 7"}}};
    for (const TableDef &t : schemaTables()) {
        QVERIFY2(tableBody(storedSql(db, t.name)) == tableBody(createTableSql(t, {}, extras.value(t.name))),
                 qPrintable(t.name));
        for (const IndexDef &ix : t.indexes)
            QVERIFY2(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                               {ix.name}).toInt() == 1, qPrintable(ix.name));
    }
    QVERIFY(db.tableInfo("kadok").field("Uwagi"));
    // Our own table is rebuilt to the definition and keeps the column it
    // does not know, with its values; the report names it.
    QCOMPARE(db.scalar("SELECT group_concat(Stary, ',') FROM swgko").toString(), QStringLiteral("x,x"));
    QVERIFY2(run.out.contains("swgko.Stary"), qPrintable(run.out));
    QVERIFY(storedSql(db, "swgko").contains("Stary TEXT"));
    QCOMPARE(db.scalar("SELECT Obcy FROM swkon").toInt(), 7);

    RecordSet doc = db.snapshot("SELECT * FROM kadok");
    QCOMPARE(doc.recordCount(), 1);
    QCOMPARE(doc.text("Numer"), QStringLiteral("1/01/2025"));
    QCOMPARE(doc.integer("Ma"), qint64(1234567));
    QCOMPARE(doc.integer("wskzam"), qint64(1));
    QVERIFY(doc.isNull("Uwagi"));
    QCOMPARE(db.scalar("SELECT group_concat(nazwa, ',') FROM swgko").toString(), QStringLiteral("Odbiorcy,Dostawcy"));
    QCOMPARE(db.scalar("SELECT Nazwa FROM swkon WHERE Nazwa = 'ŁÓDZKA'").toString(), QStringLiteral("Łódzka"));
    // The rebuilt table keeps its counter: key 3 was given out before.
    db.execute("INSERT INTO swgko (nazwa) VALUES ('Nowa')");
    QCOMPARE(db.lastInsertId(), qint64(3 + 1));
}

// A database of the suite that another program made: dbprg without the
// "PE" row, and that program's own form of a sibling table (other
// declarations, an extra column and index, some of our columns missing).
// Our structure is added; the sibling table only gets what it lacks.
void TstBazomir::siblingTablesAreCompletedNotRebuilt()
{
    TestEnv::Options options;
    options.siblings = {"WJ"};
    TestEnv env(options);
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    Database &db = env.db();
    db.execute("DELETE FROM dbprg WHERE Indprg = 'PE'");
    db.execute("DROP TABLE kadok");
    db.execute("DROP TABLE fadok");
    db.execute("CREATE TABLE fadok (Indrsp INTEGER NOT NULL, Numer TEXT NOT NULL, Inddok TEXT, Datawyst TEXT, "
               "Terdni INTEGER, Indkon INTEGER, Nazkon TEXT, Adrkon TEXT, WartBrutto INTEGER, Zaplacono INTEGER, "
               "DATAZAP TEXT, rok INTEGER, miesiac INTEGER, Indfpl INTEGER, Datazaplaty TEXT, Obcy TEXT, "
               "PRIMARY KEY (Indrsp, Numer))");
    db.execute("CREATE INDEX fa_obcy ON fadok (Obcy)");
    db.execute("INSERT INTO fadok (Indrsp, Numer, WartBrutto, Obcy) VALUES (1, '1/2025', 1230000, 'cudze')");

    const UpgradeReport report = upgradeDatabase(db);
    QVERIFY(!report.from);
    QCOMPARE(report.createdTables, QStringList{"kadok"});
    QCOMPARE(report.rebuiltTables, QStringList());
    QCOMPARE(report.addedColumns, (QStringList{"fadok.Uwagi", "fadok.Indoso", "fadok.Wskzam"}));
    QCOMPARE(report.keptColumns, QStringList());
    QCOMPARE(databaseVersion(db), std::optional<Version>(programVersion()));
    QCOMPARE(db.scalar("SELECT count(*) FROM dbprg WHERE Indprg = 'WJ'").toInt(), 1);

    RecordSet row = db.snapshot("SELECT * FROM fadok");
    QCOMPARE(row.recordCount(), 1);
    QCOMPARE(row.text("Obcy"), QStringLiteral("cudze"));
    QCOMPARE(row.integer("WartBrutto"), qint64(1230000));
    QCOMPARE(row.integer("Wskzam"), qint64(0));
    QVERIFY(row.isNull("Uwagi"));
    for (const char *index : {"fa_obcy", "ix_fadok_Indrsp_rok_miesiac_Numer", "ix_fadok_Indkon"})
        QVERIFY2(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                           {QString::fromLatin1(index)}).toInt() == 1, index);
}

// A key column missing from a sibling table cannot be added without a
// rebuild: the upgrade fails with nothing changed, also not the columns
// already added to an earlier sibling table.
void TstBazomir::siblingColumnThatCannotBeAddedFails()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    Database &db = env.db();
    replaceTable(db, withoutColumn("fadok", "Uwagi"));
    db.execute("DROP TABLE fapoz");
    db.execute("CREATE TABLE fapoz (Indrsp INTEGER NOT NULL, Numer TEXT NOT NULL, Nazwa TEXT, "
               "PRIMARY KEY (Indrsp, Numer))");
    setVersion(db, 1, 0);
    const QString fapoz = storedSql(db, "fapoz");

    try {
        upgradeDatabase(db);
        QFAIL("a sibling table without a key column was upgraded");
    } catch (const WizardError &e) {
        QVERIFY2(e.message().contains("fapoz") && e.message().contains("Pozycja"), qPrintable(e.message()));
    }
    QCOMPARE(databaseVersion(db), std::optional<Version>(Version{1, 0}));
    QCOMPARE(storedSql(db, "fapoz"), fapoz);
    QVERIFY(!storedSql(db, "fadok").contains("Uwagi"));
}

// A file with tables but no dbprg is not a database of the suite: neither
// command adds our tables to it or rebuilds its table named like ours.
void TstBazomir::foreignFileRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("hand-over") << "A|";
    QTest::newRow("--aktualizuj") << "--aktualizuj";
}

void TstBazomir::foreignFileRefused()
{
    QFETCH(QString, command);
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    QVERIFY(env.isValid());
    const QString file = env.path("Obca.mdb");
    {
        Database db;
        platform::db::OpenOptions open;
        open.create = true;
        db.open(file, open);
        // Data the rebuild of our swgko would accept.
        db.execute("CREATE TABLE swgko (Indgko INTEGER, nazwa TEXT, opis TEXT)");
        db.execute("INSERT INTO swgko VALUES (1, 'Odbiorcy', 'nie nasze')");
    }
    const QByteArray before = fileBytes(file);

    setStatus("?");
    const bool handOver = command == "A|";
    const Run run = runWizard(handOver ? QStringList{"A|" + file} : QStringList{command, file});
    QCOMPARE(run.code, kExitFailed);
    QVERIFY2(run.err.contains("nie jest bazą danych pakietu"), qPrintable(run.err));
    QCOMPARE(status(), handOver ? QStringLiteral("Error") : QStringLiteral("?"));
    QCOMPARE(fileBytes(file), before);
}

// The answer cannot be stored (the settings folder is a plain file): the
// wizard must not report success, or the program waits for nothing.
void TstBazomir::handOverAnswerNotWritten()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    env.close();
    const QString notAFolder = env.path("ustawienia");
    QFile f(notAFolder);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    f.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", notAFolder);
    const Run run = runWizard({"A|" + env.databasePath()}, {}, environment);
    QCOMPARE(run.code, kExitFailed);
    QVERIFY2(run.err.contains("Nie można zapisać wyniku aktualizacji"), qPrintable(run.err));
}

void TstBazomir::handOverWithPassword_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("answer");
    QTest::newRow("password piped") << QByteArray("Hasło bazy\n") << QStringLiteral("Ok");
    QTest::newRow("password without newline") << QByteArray("Hasło bazy") << QStringLiteral("Ok");
    QTest::newRow("no password") << QByteArray() << QStringLiteral("Error");
    QTest::newRow("wrong password") << QByteArray("inne\n") << QStringLiteral("Error");
}

void TstBazomir::handOverWithPassword()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, answer);

    TestEnv::Options options;
    options.password = QStringLiteral("Hasło bazy");
    TestEnv env(options);
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    setVersion(env.db(), 1, 0);
    env.close();
    const QByteArray before = fileBytes(env.databasePath());

    setStatus("?");
    const Run run = runWizard({"A|" + env.databasePath()}, input);
    QCOMPARE(status(), answer);
    QCOMPARE(run.code, answer == "Ok" ? kExitOk : kExitFailed);
    env.reopen();
    QCOMPARE(databaseVersion(env.db()), std::optional<Version>(answer == "Ok" ? programVersion() : Version{1, 0}));
    if (answer != "Ok")
        QCOMPARE(fileBytes(env.databasePath()), before);
}

// A password line that is not UTF-8 is refused with a clear message and
// creates nothing.
void TstBazomir::passwordNotUtf8Refused()
{
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    const QString file = env.path("p.mdb");
    const Run run = runWizard({"--nowa", file, "--haslo"}, QByteArray("h\xe4slo\n"));
    QCOMPARE(run.code, kExitFailed);
    QVERIFY2(run.err.contains("UTF-8"), qPrintable(run.err));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden).filter("p.mdb"), QStringList());

    // Read with replacement characters, "h\xe4slo" and "h\xf6slo" would be
    // one password: a database protected by the one must not open with the other.
    TestEnv::Options protectedDb;
    protectedDb.password = QString::fromUtf8("h\uFFFDslo");
    TestEnv other(protectedDb);
    QVERIFY2(other.isValid(), qPrintable(other.error()));
    setVersion(other.db(), 1, 0);
    other.close();
    setStatus("?");
    const Run handOver = runWizard({"A|" + other.databasePath()}, QByteArray("h\xf6slo\n"));
    QCOMPARE(handOver.code, kExitFailed);
    QCOMPARE(status(), QStringLiteral("Error"));
    QVERIFY2(handOver.err.contains("UTF-8"), qPrintable(handOver.err));
    other.reopen();
    QCOMPARE(databaseVersion(other.db()), std::optional<Version>(Version{1, 0}));
}

// On a terminal, too, the hand-over waits for a password only so long.
void TstBazomir::passwordWaitOnTerminalIsLimited()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(slave >= 0);
    const int savedIn = ::dup(STDIN_FILENO);
    const int savedErr = ::dup(STDERR_FILENO);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDERR_FILENO);   // the prompt goes to the terminal
    QElapsedTimer clock;
    clock.start();
    const std::optional<QString> line = readInputLine(300);
    const qint64 waited = clock.elapsed();
    ::dup2(savedIn, STDIN_FILENO);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedIn);
    ::close(savedErr);
    ::close(slave);
    ::close(master);
    QVERIFY(!line);
    // Given up at its bound: never before it, and not waiting on for the
    // typing that never comes (the slack is for a busy machine).
    QVERIFY2(waited >= 250 && waited < 60000, qPrintable(QString::number(waited)));
}

// A folder that cannot be written: the message names the file asked for,
// not the wizard's hidden temporary one.
void TstBazomir::createInUnwritableFolderNamesTheFile()
{
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    const QString folder = env.path("tylko-odczyt");
    QVERIFY(QDir().mkpath(folder));
    bool immutable = false;
    if (::geteuid() == 0) {
        // Permissions do not stop root; an immutable folder does, where the
        // file system has the attribute.
        immutable = QProcess::execute("chattr", {"+i", folder}) == 0;
        if (!immutable)
            QSKIP("no way to make a folder unwritable for root here");
    } else {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const Run run = runWizard({"--nowa", folder + "/Firma.mdb"});
    if (immutable)
        QProcess::execute("chattr", {"-i", folder});
    else
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(run.code, kExitFailed);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(folder + "/Firma.mdb")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(".bazomir-") && !run.err.contains(".tmp"), qPrintable(run.err));
}

void TstBazomir::longNamesHaveOneLimit_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<int>("bajtow");
    QTest::addColumn<bool>("polskie");
    for (const int n : {225, 226, 233, 234, 235, 240})
        QTest::addRow("--nowa, %d bytes", n) << QStringLiteral("--nowa") << n << false;
    QTest::addRow("--demo, 234 bytes") << QStringLiteral("--demo") << 234 << false;
    QTest::addRow("--demo, 235 bytes") << QStringLiteral("--demo") << 235 << false;
    QTest::addRow("--nowa, 234 bytes with Polish letters") << QStringLiteral("--nowa") << 234 << true;
    QTest::addRow("--nowa, 235 bytes with Polish letters") << QStringLiteral("--nowa") << 235 << true;
}

// Every name up to the limit of a database the program can also maintain
// is made, and every longer one is refused before anything is made, with
// that limit in bytes, whatever the length; the usage text says the same.
void TstBazomir::longNamesHaveOneLimit()
{
    QFETCH(QString, polecenie);
    QFETCH(int, bajtow);
    QFETCH(bool, polskie);
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    // ".mdb" and, with Polish letters, "ż" (2 bytes) filling the name.
    QString name = polskie ? QString((bajtow - 4) / 2, QChar(u'ż')) + QString((bajtow - 4) % 2, u'a')
                           : QString(bajtow - 4, u'a');
    name += QStringLiteral(".mdb");
    QCOMPARE(QFile::encodeName(name).size(), bajtow);
    const QString file = env.path(name);
    const Run run = runWizard({polecenie, file});
    const bool fits = bajtow <= platform::db::kLongestMaintainedName;
    if (fits) {
        QVERIFY2(run.code == kExitOk, qPrintable(run.out + run.err));
        QVERIFY(QFileInfo(file).isFile());
        Database db;
        db.open(file, {QString(), true});
        QVERIFY(db.scalar("SELECT count(*) FROM sqlite_master").toInt() > 0);
    } else {
        QCOMPARE(run.code, kExitFailed);
        QVERIFY2(run.err.contains(QStringLiteral("najwyżej 234 bajty")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("uprawnienia")) && !run.err.contains(QStringLiteral("prawo zapisu")),
                 qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(file));
    }
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden),
             QStringList());
    QVERIFY(usageText().contains(QStringLiteral("najwyżej 234 bajty")));
}

// Data that the current structure refuses (a number longer than 20
// characters in an older, wider table): the answer is "Error" and the file
// stays byte for byte as it was.
void TstBazomir::handOverFailedUpgradeLeavesFileAsItWas()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    Database &db = env.db();
    TableDef wide = *findTable("kadok");
    for (ColumnDef &c : wide.columns)
        if (c.name == "Numer")
            c.maxLength = 40;
    replaceTable(db, wide);
    db.execute("DROP TABLE swpro");
    db.execute("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, SaldoKonc, "
               "Indoso, Datazap) VALUES (1, '1/01/2025/BARDZO-DLUGI-SUFIKS', '2025-01-02', 1, 2025, 'KP', 1, "
               "0, 0, 'AD', '2025-01-02 08:00:00')");
    setVersion(db, 1, 0);
    env.close();
    const QByteArray before = fileBytes(env.databasePath());

    setStatus("?");
    const Run run = runWizard({"A|" + env.databasePath()});
    QCOMPARE(run.code, kExitFailed);
    QCOMPARE(status(), QStringLiteral("Error"));
    QVERIFY(!run.err.isEmpty());
    QCOMPARE(fileBytes(env.databasePath()), before);
    QVERIFY(!QFile::exists(env.databasePath() + "-journal"));
    // The refused value is reported in the real table, not the wizard's own.
    QVERIFY2(run.err.contains("kadok") && !run.err.contains("bazomir_"), qPrintable(run.err));

    // A missing file is an error too.
    setStatus("?");
    QCOMPARE(runWizard({"A|" + env.path("Brak.mdb")}).code, kExitFailed);
    QCOMPARE(status(), QStringLiteral("Error"));
}

// A newer structure is refused; an equal one is left alone and answered "Ok".
void TstBazomir::handOverVersions_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("answer");
    QTest::newRow("newer major") << pelikor::kVersionMajor + 1 << 0 << QStringLiteral("Error");
    QTest::newRow("newer minor") << pelikor::kVersionMajor << pelikor::kVersionMinor + 1 << QStringLiteral("Error");
    QTest::newRow("equal") << pelikor::kVersionMajor << pelikor::kVersionMinor << QStringLiteral("Ok");
}

void TstBazomir::handOverVersions()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, answer);

    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    setVersion(env.db(), major, minor);
    env.db().execute("DROP TABLE swpro");   // would be created by an upgrade
    env.close();
    const QByteArray before = fileBytes(env.databasePath());

    setStatus("?");
    const Run run = runWizard({"A|" + env.databasePath()});
    QCOMPARE(status(), answer);
    QCOMPARE(run.code, answer == "Ok" ? kExitOk : kExitFailed);
    QCOMPARE(fileBytes(env.databasePath()), before);
}

// A database whose text indexes were built in an older order (here: the
// reverse of the bytes) is corrupt for the current one until the upgrade
// rebuilds them; an upgrade of a current version still does that.
void TstBazomir::upgradeRebuildsIndexesOfAnOlderOrder()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    Database &db = env.db();
    for (const char *name : {"Żuraw", "Ørsted", "Ósemka", "Édition", "Abak", "Zenit", "Müller", "Muzyka"})
        db.execute("INSERT INTO swkon (Nazwa, Indgko, Aktywny, Indoso, Datazap) "
                   "VALUES (?, 1, 1, 'AD', '2025-01-02 08:00:00')", {QString::fromUtf8(name)});
    env.close();

    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(env.databasePath()).constData(), &raw), SQLITE_OK);
    auto reversed = [](void *, int an, const void *a, int bn, const void *b) {
        const int c = std::memcmp(a, b, size_t(std::min(an, bn)));
        return c != 0 ? -c : bn - an;
    };
    platform::db::registerFunctions(raw);
    sqlite3_create_collation(raw, "PLCI", SQLITE_UTF8, nullptr, reversed);
    QCOMPARE(sqlite3_exec(raw, "REINDEX PLCI; PRAGMA user_version = 0", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    env.reopen();
    QVERIFY(db.scalar("PRAGMA integrity_check").toString() != "ok");
    env.close();

    setStatus("?");
    const Run run = runWizard({"A|" + env.databasePath()});
    QVERIFY2(run.code == kExitOk, qPrintable(run.err));
    QCOMPARE(status(), QStringLiteral("Ok"));
    env.reopen();
    QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    QCOMPARE(db.scalar("PRAGMA user_version").toInt(), platform::db::kCollationRevision);
    QCOMPARE(db.scalar("SELECT Nazwa FROM swkon WHERE Nazwa = 'ørsted'").toString(), QString::fromUtf8("Ørsted"));
    QCOMPARE(db.scalar("SELECT group_concat(Nazwa, ',') FROM (SELECT Nazwa FROM swkon ORDER BY Nazwa)").toString(),
             QString::fromUtf8("Abak,Édition,Müller,Muzyka,Ørsted,Ósemka,Zenit,Żuraw"));
}

// Per table: its row count and a hash of every row's values, rows taken in
// the order of their values (a rewritten dbkol may give them other rowids).
QMap<QString, QPair<int, QByteArray>> tableChecksums(Database &db)
{
    QMap<QString, QPair<int, QByteArray>> sums;
    RecordSet tables = db.snapshot("SELECT name FROM sqlite_master WHERE type = 'table' "
                                   "AND name NOT LIKE 'sqlite*' ORDER BY name");
    for (; !tables.eof(); tables.moveNext()) {
        const QString name = tables.text("name");
        RecordSet rows = db.snapshot(QStringLiteral("SELECT * FROM \"%1\"").arg(name));
        QStringList lines;
        for (; !rows.eof(); rows.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const QVariant v = rows.value(i);
                cells << (v.isNull() ? QStringLiteral("<null>") : QString::number(v.typeId()) + u':' + v.toString());
            }
            lines << cells.join(QChar(0x1f));
        }
        lines.sort();
        sums.insert(name, {int(lines.size()),
                           QCryptographicHash::hash(lines.join(u'\n').toUtf8(), QCryptographicHash::Sha256)});
    }
    return sums;
}

// A file made before the indexes for the sums, the next number and the
// transfer lists (index order revision 1): the program asks for the wizard, which adds them and
// touches no row; the planner then reads the sums and the next number
// through them.
void TstBazomir::revisionUpgradeAddsIndexesKeepsData()
{
    TestEnv::Options options;
    options.demo = true;
    TestEnv env(options);
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    Database &db = env.db();
    const QStringList added{"ix_kadok_Indrka_rok_miesiac_ValNumer_Numer", "ix_kadok_Indrka_Wn_Ma",
                            "ix_bapbk_Indrpb_rok_miesiac_Rodzaj", "ix_bapbk_Indrpb_Rodzaj",
                            "ix_bapbk_Indrpb_KonNazwa", "ix_bapbk_Indrpb_rok_miesiac_ValNumer_Numer",
                            "ix_kadok_Indrka_rok_miesiac_wskzam", "ix_bapbk_Indrpb_rok_miesiac_wskzam"};
    for (const QString &ix : added)
        db.execute("DROP INDEX " + ix);
    db.execute("PRAGMA user_version = 1");
    QVERIFY(db.scalar("SELECT count(*) FROM kadok").toInt() > 0);
    const auto before = tableChecksums(db);
    env.close();

    setStatus("?");
    const Run run = runWizard({"A|" + env.databasePath()});
    QVERIFY2(run.code == kExitOk, qPrintable(run.err));
    QCOMPARE(status(), QStringLiteral("Ok"));

    env.reopen();
    QCOMPARE(db.scalar("PRAGMA user_version").toInt(), platform::db::kCollationRevision);
    QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    for (const QString &ix : added)
        QVERIFY2(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?", {ix}).toInt() == 1,
                 qPrintable(ix));
    const auto after = tableChecksums(db);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QVERIFY2(after.value(it.key()).first == it.value().first, qPrintable(it.key()));
        QVERIFY2(after.value(it.key()).second == it.value().second, qPrintable(it.key()));
    }

    const auto plan = [&](const QString &sql) {
        QStringList steps;
        RecordSet rs = db.snapshot("EXPLAIN QUERY PLAN " + sql, {1});
        for (; !rs.eof(); rs.moveNext())
            steps << rs.text("detail");
        return steps.join(" | ");
    };
    const QString sums = plan("SELECT count(*), sum(Wn), sum(Ma) FROM kadok WHERE Indrka = ?");
    QVERIFY2(sums.contains("COVERING INDEX ix_kadok_Indrka_Wn_Ma"), qPrintable(sums));
    const QString next = plan("SELECT Val(Numer) FROM kadok WHERE Indrka = ? AND Rok = 2024 AND Miesiac = 3 "
                              "ORDER BY Val(Numer) DESC LIMIT 1");
    QVERIFY2(next.contains("ix_kadok_Indrka_rok_miesiac_ValNumer_Numer") && !next.contains("TEMP B-TREE"),
             qPrintable(next));
    const QString transfer = plan("SELECT Val(Numer), Numer, Data FROM bapbk WHERE Indrpb = ? AND Rok = 2024 "
                                  "AND Miesiac = 3 AND Val(Numer) >= 5 ORDER BY Val(Numer) DESC, Numer DESC LIMIT 1");
    QVERIFY2(transfer.contains("ix_bapbk_Indrpb_rok_miesiac_ValNumer_Numer (Indrpb=? AND rok=? AND miesiac=? AND <expr>>?)")
                 && !transfer.contains("TEMP B-TREE"),
             qPrintable(transfer));
    for (const QString &table : {QStringLiteral("kadok"), QStringLiteral("bapbk")}) {
        const QString reg = table == QLatin1String("kadok") ? QStringLiteral("Indrka") : QStringLiteral("Indrpb");
        const QString closed = plan(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 = ? AND rok = 2024 AND "
                                                   "miesiac = 3 AND wskzam > 0)").arg(table, reg));
        QVERIFY2(closed.contains(QStringLiteral("COVERING INDEX ix_%1_%2_rok_miesiac_wskzam (%2=? AND rok=? AND "
                                                "miesiac=? AND wskzam>?)").arg(table, reg)),
                 qPrintable(closed));
    }

    // A current file is left alone.
    env.close();
    const Run again = runWizard({"A|" + env.databasePath()});
    QVERIFY2(again.code == kExitOk, qPrintable(again.err));
    env.reopen();
    QCOMPARE(tableChecksums(db), after);
}

// The upgrade path runs the steps the database has not reached, in order,
// around the structure change; a failing step undoes everything.
void TstBazomir::upgradeStepsRunInOrder()
{
    QCOMPARE(upgradeSteps().back().to, programVersion());
    QVERIFY(upgradeSteps().front().to <= programVersion());

    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    Database &db = env.db();
    const Version program = programVersion();
    const Version middle{0, 5};
    QVERIFY(middle < program);

    QStringList trace;
    bool failLast = false;
    auto step = [&](Version to, const QString &name) {
        return UpgradeStep{to, name,
                           [&trace, name, &db](Database &) {
                               trace << name + ":before:" + (db.tableExists("swpro") ? "swpro" : "-");
                           },
                           [&trace, name, &failLast, program, to, &db](Database &) {
                               trace << name + ":after:" + (db.tableExists("swpro") ? "swpro" : "-");
                               if (failLast && to == program)
                                   throw DbError(3000, "migracja nie powiodła się");
                           }};
    };
    const std::vector<UpgradeStep> steps{step({0, 1}, "create"), step(middle, "middle"), step(program, "last")};

    db.execute("DROP TABLE swpro");
    setVersion(db, middle.major, middle.minor);

    failLast = true;
    QVERIFY_THROWS_EXCEPTION(DbError, upgradeDatabase(db, steps));
    QCOMPARE(databaseVersion(db), std::optional<Version>(middle));
    QVERIFY(!db.tableExists("swpro"));

    failLast = false;
    trace.clear();
    const UpgradeReport report = upgradeDatabase(db, steps);
    QCOMPARE(trace, (QStringList{"last:before:-", "last:after:swpro"}));
    QCOMPARE(report.stepsRun, QStringList{"last"});
    QCOMPARE(report.createdTables, QStringList{"swpro"});
    QCOMPARE(databaseVersion(db), std::optional<Version>(program));

    // A path that does not lead to the program's version is refused.
    setVersion(db, 0, 1);
    QVERIFY_THROWS_EXCEPTION(WizardError, upgradeDatabase(db, {step({0, 2}, "short")}));
    QCOMPARE(databaseVersion(db), std::optional<Version>(Version{0, 1}));
}

namespace {

// The demo company's documents hold together: the cash balance chain, the
// numbers from the register's template, the statement's sums and balance.
void checkDemo(Database &db)
{
    QCOMPARE(db.scalar("SELECT count(*) FROM dbfir").toInt(), 1);
    RecordSet admin = db.snapshot("SELECT * FROM dboso WHERE Indoso = 'AD'");
    QCOMPARE(admin.recordCount(), 1);
    QCOMPARE(admin.integer("Admin"), qint64(1));
    QCOMPARE(admin.integer("Aktywny"), qint64(1));
    QCOMPARE(core::HasloOdczyt(admin.value("haslo")).tekst(), QString::fromLatin1(bazomir::kDemoAdminPassword));
    QCOMPARE(db.scalar("SELECT Poziom FROM dbupr WHERE Indprg = 'PE' AND Indoso = 'AD'").toString(),
             QStringLiteral("E+W"));
    QCOMPARE(db.scalar("SELECT count(*) FROM dboko").toInt(), 12);
    QCOMPARE(db.scalar("SELECT nazwa FROM dboko WHERE miesiac = 10").toString(), QStringLiteral("Październik"));
    for (const char *t : {"swrka", "swrba", "swrpb", "swrch"})
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toInt(), 1);
    QVERIFY(db.scalar("SELECT count(*) FROM swkon").toInt() >= 3);
    QVERIFY(db.scalar("SELECT count(*) FROM swusk").toInt() >= 2);
    // Transfers of the demo can be saved: the own account and the tax
    // offices' accounts carry right check digits.
    QVERIFY(core::NrbPoprawny(db.scalar("SELECT Rachunek FROM swrch").toString()));
    for (RecordSet us = db.snapshot("SELECT * FROM swusk WHERE DRachLk IS NOT NULL"); !us.eof(); us.moveNext()) {
        QVERIFY(core::NrbPoprawny(us.text("DRachLk") + us.text("DRachBank") + us.text("DRachunek")));
        QVERIFY(core::NrbPoprawny(us.text("VRachLk") + us.text("VRachBank") + us.text("VRachunek")));
    }

    RecordSet reg = db.snapshot("SELECT * FROM swrka");
    const QString numberTemplate = reg.text("NumSzablon");
    QCOMPARE(reg.text("nazwa"), QStringLiteral("Kasa główna"));
    RecordSet docs = db.snapshot(
        "SELECT k.*, o.rodzaj AS oprodzaj FROM kadok k JOIN swopk o ON o.Indopk = k.Indopk "
        "WHERE k.Indrka = ? ORDER BY k.rok, k.miesiac, Val(k.Numer)", {reg.integer("Indrka")});
    QVERIFY(docs.recordCount() >= 4);
    QSet<QString> kinds;
    qint64 previousClosing = 0;
    int counter = 0;
    for (; !docs.eof(); docs.moveNext()) {
        const QDate day = QDate::fromString(docs.text("Data"), Qt::ISODate);
        QVERIFY(day.isValid());
        QCOMPARE(docs.integer("miesiac"), qint64(day.month()));
        QCOMPARE(docs.integer("rok"), qint64(day.year()));
        QCOMPARE(docs.text("Numer"), registers::NumberUtworz(++counter, day, numberTemplate));
        const QString kind = docs.text("Inddok");
        kinds << kind;
        QCOMPARE(docs.text("oprodzaj"), kind);
        QCOMPARE(docs.isNull("Ma"), kind == "KW");
        QCOMPARE(docs.isNull("Wn"), kind == "KP");
        if (docs.position() > 0)
            QCOMPARE(docs.integer("SaldoPocz"), previousClosing);
        QCOMPARE(docs.integer("SaldoKonc"), docs.integer("SaldoPocz") + docs.integer("Ma") - docs.integer("Wn"));
        QCOMPARE(docs.text("Indoso"), QStringLiteral("AD"));
        QVERIFY(!docs.text("Datazap").isEmpty());
        previousClosing = docs.integer("SaldoKonc");
    }
    QCOMPARE(kinds, (QSet<QString>{"KP", "KW"}));

    RecordSet st = db.snapshot("SELECT * FROM badok");
    QCOMPARE(st.recordCount(), 1);
    RecordSet sums = db.snapshot(
        "SELECT sum(Ma) AS ma, sum(Wn) AS wn, count(*) AS n, max(Pozycja) AS last FROM bapoz "
        "WHERE Indrba = ? AND Numer = ? AND rok = ?", {st.integer("Indrba"), st.text("Numer"), st.integer("rok")});
    QVERIFY(sums.integer("n") >= 2);
    QCOMPARE(sums.integer("last"), sums.integer("n"));
    QCOMPARE(st.integer("SumaMa"), sums.integer("ma"));
    QCOMPARE(st.integer("SumaWn"), sums.integer("wn"));
    QCOMPARE(st.integer("SaldoKonc"), st.integer("SaldoPocz") + st.integer("SumaMa") - st.integer("SumaWn"));
    QCOMPARE(db.scalar("SELECT count(*) FROM bapoz b JOIN swopb o ON o.Indopb = b.Indopb "
                       "WHERE (o.rodzaj = 'P' AND b.Wn IS NOT NULL) OR (o.rodzaj = 'R' AND b.Ma IS NOT NULL)").toInt(),
             0);

    // Documents to settle: every paid amount is the sum of the cash and
    // bank lines that settle the document (Null for none); sales invoices
    // unpaid, paid in part and in full, an unpaid purchase and contract bill.
    struct Rodzaj {
        const char *kod, *tabela, *rejestr, *wartosc, *kolumna;
    };
    QMap<QString, int> stany;
    for (const Rodzaj &r : {Rodzaj{"SPR", "fadok", "Indrsp", "WartBrutto", "Ma"},
                            Rodzaj{"ZAK", "zadok", "Indrza", "WartBrutto", "Wn"},
                            Rodzaj{"RUM", "umrch", "Indrum", "WartNetto", "Wn"}}) {
        for (RecordSet d = db.snapshot(QStringLiteral("SELECT %1 AS rej, Numer, %2 AS wartosc, Zaplacono FROM %3")
                                           .arg(r.rejestr, r.wartosc, r.tabela));
             !d.eof(); d.moveNext()) {
            qint64 linie = 0;
            for (const char *t : {"kadok", "bapoz"})
                linie += db.scalar(QStringLiteral("SELECT ifnull(sum(%1), 0) FROM %2 WHERE ZRodzaj = ? AND ZRejestr = ? "
                                                  "AND ZNumer = ?").arg(r.kolumna, t),
                                   {r.kod, d.integer("rej"), d.text("Numer")}).toLongLong();
            QCOMPARE(d.isNull("Zaplacono"), linie == 0);
            QCOMPARE(d.integer("Zaplacono"), linie);
            const QString stan = linie == 0 ? "nie" : linie < d.integer("wartosc") ? "część" : "całość";
            ++stany[QString::fromLatin1(r.kod) + ' ' + stan];
        }
    }
    for (const char *stan : {"SPR nie", "SPR część", "SPR całość", "ZAK nie", "ZAK całość", "RUM nie"})
        QVERIFY2(stany.value(QString::fromUtf8(stan)) > 0, stan);
    // Each sales invoice has its first item; each bill its contract and person.
    QCOMPARE(db.scalar("SELECT count(*) FROM fadok f WHERE NOT EXISTS (SELECT 1 FROM fapoz p WHERE p.Indrsp = "
                       "f.Indrsp AND p.Numer = f.Numer AND p.Pozycja = 1)").toInt(), 0);
    QCOMPARE(db.scalar("SELECT count(*) FROM umrch u JOIN umumo m ON m.Indrum = u.Indrum AND m.Numer = u.Numumo "
                       "JOIN swbio b ON b.Indbio = m.Indbio").toInt(),
             db.scalar("SELECT count(*) FROM umrch").toInt());

    // Addresses in the one form that documents get: postal code, town,
    // street and house number.
    for (RecordSet k = db.snapshot("SELECT k.Nazkon, s.Nazwa, s.Kod, s.Miejscowosc, s.Ulica, s.Nrdomu FROM kadok k "
                                   "JOIN swkon s ON s.Indkon = k.Indkon");
         !k.eof(); k.moveNext())
        QCOMPARE(k.text("Nazkon"), k.text("Nazwa") + "\r\n"
                     + core::AdresLinia(k.text("Kod"), k.text("Miejscowosc"), k.text("Ulica"), k.text("Nrdomu"), {}));
    for (RecordSet f = db.snapshot("SELECT f.Adrkon, s.Kod, s.Miejscowosc, s.Ulica, s.Nrdomu FROM fadok f "
                                   "JOIN swkon s ON s.Indkon = f.Indkon");
         !f.eof(); f.moveNext())
        QCOMPARE(f.text("Adrkon"), core::AdresLinia(f.text("Kod"), f.text("Miejscowosc"), f.text("Ulica"),
                                                    f.text("Nrdomu"), {}));
    QCOMPARE(db.scalar("SELECT ZleAdres FROM swrpb").toString(), QStringLiteral("80-831 Gdańsk Długa 12"));
}

} // namespace

void TstBazomir::demoDatabase()
{
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    const QString file = env.path("Demo.mdb");

    const Run run = runWizard({"--demo", file});
    QVERIFY2(run.code == kExitOk, qPrintable(run.err));
    auto &store = platform::settings::SettingsStore::instance();
    const QString key = "SOFTWARE\\Wolvar Software\\Zenkor\\Bazy danych\\Demo";
    QCOMPARE(store.text(key, "Folder").value_or(QString()), QFileInfo(file).absoluteFilePath());
    QCOMPARE(store.text(key, "Aktywna").value_or(QString()), QStringLiteral("1"));
    // The entry starts with the settings every new entry of the list gets
    // (the copies' folder is the program's backup folder, none here).
    const QString kopie = store.text(core::kKluczPakiet, "Folder archiwum").value_or(QString(QLatin1String("")));
    for (const auto &[nazwa, wartosc] : core::RegBaseKeyDefaults(kopie))
        QCOMPARE(store.text(key, nazwa).value_or(QStringLiteral("(brak)")), wartosc);
    QCOMPARE(store.text(key, "Kopia co dni").value_or(QString()), QStringLiteral("3"));
    {
        Database db;
        db.open(file);
        checkDemo(db);
        // The sibling programs whose documents the demo settles.
        QCOMPARE(db.scalar("SELECT group_concat(Indprg) FROM (SELECT Indprg FROM dbprg WHERE Indprg IN "
                           "('WJ', 'XH', 'QD', 'YQ') ORDER BY Indprg)").toString(),
                 QStringLiteral("QD,XH,YQ"));
    }
    const QByteArray bytes = fileBytes(file);
    QCOMPARE(runWizard({"--demo", file}).code, kExitFailed);
    QCOMPARE(fileBytes(file), bytes);
}

// The databases folder of the program's own data (where the demo company
// goes: "Wolvar Software/Bazy" in the user's data folder) is made when a
// fresh user has none; any other folder that does not exist is refused and
// stays missing.
void TstBazomir::programsOwnFolderMadeWhenMissing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("own");
    QTest::newRow("demo, own folder") << "--demo" << true;
    QTest::newRow("new, own folder") << "--nowa" << true;
    QTest::newRow("demo, another folder") << "--demo" << false;
    QTest::newRow("new, another folder") << "--nowa" << false;
}

void TstBazomir::programsOwnFolderMadeWhenMissing()
{
    QFETCH(QString, command);
    QFETCH(bool, own);
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    QVERIFY(env.isValid());
    const QString folder = own ? env.path("data/Wolvar Software/Bazy") : env.path("Brak/Bazy");
    QCOMPARE(QDir::cleanPath(core::FolderBazDomowy()), QDir::cleanPath(env.path("data/Wolvar Software/Bazy")));
    QVERIFY(!QFileInfo::exists(env.path("data/Wolvar Software")));
    const QString file = folder + "/Firma.mdb";
    const Run run = runWizard({command, file});
    if (own) {
        QVERIFY2(run.code == kExitOk, qPrintable(run.err));
        QVERIFY(QFileInfo(file).isFile());
    } else {
        QCOMPARE(run.code, kExitFailed);
        QVERIFY2(run.err.contains(QStringLiteral("Folder %1 nie istnieje.").arg(folder)), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(folder));
    }
}

// A settings store that cannot be written: the demo database is made but
// the wizard says it is not on the handy list and fails; --dopisz adds it
// later, once, as scripts/run does on its next start.
void TstBazomir::demoWithoutHandyList()
{
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    const QString file = env.path("Demo.mdb");
    const QString storeFile = platform::settings::SettingsStore::defaultPath();
    QVERIFY(QDir().mkpath(QFileInfo(storeFile).absolutePath()));
    QFile::remove(storeFile);
    {
        QFile f(storeFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));   // not a store
    }
    Run run = runWizard({"--demo", file});
    QCOMPARE(run.code, kExitFailed);
    QVERIFY2(run.err.contains("nie dodano jej do podręcznej listy"), qPrintable(run.err));
    QVERIFY(!run.out.contains("dodano ją"));
    QVERIFY(QFile::exists(file));

    QVERIFY(QFile::remove(storeFile));
    run = runWizard({"--dopisz", file});
    QVERIFY2(run.code == kExitOk, qPrintable(run.err));
    auto &store = platform::settings::SettingsStore::instance();
    const QString key = "SOFTWARE\\Wolvar Software\\Zenkor\\Bazy danych\\Demo";
    QCOMPARE(store.text(key, "Folder").value_or(QString()), QFileInfo(file).absoluteFilePath());
    QCOMPARE(store.text(key, "Aktywna").value_or(QString()), QStringLiteral("1"));
    // An entry already there is left as the user set it.
    store.writeText(key, "Aktywna", "0");
    QCOMPARE(runWizard({"--dopisz", file}).code, kExitOk);
    QCOMPARE(store.text(key, "Aktywna").value_or(QString()), QStringLiteral("0"));
    QCOMPARE(runWizard({"--dopisz", env.path("Brak.mdb")}).code, kExitFailed);
}

// Every command that writes settings leaves them in the settings file
// itself as it ends, as the program does: no write-ahead log with content
// stays, and a copy of the file alone holds what was written.
void TstBazomir::settingsClosedAtEnd_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("--demo") << "--demo";
    QTest::newRow("--dopisz") << "--dopisz";
    QTest::newRow("hand-over") << "A|";
}

void TstBazomir::settingsClosedAtEnd()
{
    QFETCH(QString, command);
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    env.close();
    const QString file = command == "--demo" ? env.path("Demo.mdb") : env.databasePath();
    const Run run = runWizard(command == "A|" ? QStringList{"A|" + file} : QStringList{command, file});
    QVERIFY2(run.code == kExitOk, qPrintable(run.err));

    const QString storeFile = platform::settings::SettingsStore::defaultPath();
    QVERIFY(QFileInfo::exists(storeFile));
    QCOMPARE(QFileInfo(storeFile + "-wal").size(), 0);
    const QString copy = env.path("kopia/rejestr.db");
    QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));
    QVERIFY(QFile::copy(storeFile, copy));
    platform::settings::SettingsStore copied(copy);
    if (command == "A|")
        QCOMPARE(copied.text(QString::fromLatin1(kStatusKey), QString::fromLatin1(kStatusValue)),
                 std::optional<QString>("Ok"));
    else
        QCOMPARE(copied.text(handyListKey(file), "Folder"), std::optional<QString>(QFileInfo(file).absoluteFilePath()));
}

// "--strony4k" rewrites an encrypted file of 1 KB pages on 4 KB pages with
// every row, and its handy-list entry records the new size; a file already
// on 4 KB pages and a plain file are left alone; a wrong password or a file
// the program holds open changes nothing.
void TstBazomir::convertToFourKilobytePages()
{
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    const QString file = env.path("Stara.mdb");
    CreateOptions create;
    create.password = "tajne";
    create.cipherPageSize = 1024;
    createDatabase(file, create, [](Database &db) {
        for (int i = 0; i < 500; ++i)
            db.execute("INSERT INTO swgko (nazwa) VALUES (?)", {QStringLiteral("Grupa %1").arg(i)});
    });
    addToHandyList(file);
    auto &store = platform::settings::SettingsStore::instance();
    const QString key = handyListKey(file);
    auto opened = [&](const QString &path, const QString &password = QStringLiteral("tajne")) {
        platform::db::rememberCipherPageSize(path, 0);
        Database db;
        db.open(path, {password, true});
        return QStringLiteral("%1 %2").arg(db.cipherPageSize()).arg(
            db.scalar("SELECT count(*) || ':' || group_concat(nazwa) FROM swgko").toString());
    };
    const QString before = opened(file).section(' ', 1);
    QVERIFY(opened(file).startsWith("1024 "));

    const QByteArray original = fileBytes(file);
    Run run = runWizard({"--strony4k", file}, "zle\n");
    QCOMPARE(run.code, kExitFailed);
    QVERIFY2(run.err.contains("hasło"), qPrintable(run.err));
    {
        Database held;
        held.open(file, {"tajne"});
        run = runWizard({"--strony4k", file}, "tajne\n");
        QCOMPARE(run.code, kExitFailed);
    }
    QCOMPARE(fileBytes(file), original);
    QVERIFY(!store.text(key, "Rozmiar strony"));

    run = runWizard({"--strony4k", file}, "tajne\n");
    QVERIFY2(run.code == kExitOk, qPrintable(run.err));
    QVERIFY2(run.out.contains("przepisana na strony szyfru 4 KB"), qPrintable(run.out));
    QCOMPARE(opened(file), "4096 " + before);
    QCOMPARE(store.text(key, "Rozmiar strony").value_or(QString()), QStringLiteral("4096"));
    QVERIFY(!QFileInfo::exists(file + ".tmp"));

    const QByteArray converted = fileBytes(file);
    run = runWizard({"--strony4k", file}, "tajne\n");
    QVERIFY2(run.code == kExitOk && run.out.contains("ma już strony szyfru 4 KB"), qPrintable(run.out + run.err));
    QCOMPARE(fileBytes(file), converted);

    const QString plain = env.path("Jawna.mdb");
    createDatabase(plain);
    run = runWizard({"--strony4k", plain});
    QVERIFY2(run.code == kExitOk && run.out.contains("nie jest szyfrowana"), qPrintable(run.out + run.err));
}

// "--strony4k home/lk/../Stara.mdb" with lk -> real/sub rewrites
// real/Stara.mdb, the file the system opens under that name; the file the
// text seems to name (home/Stara.mdb, another company) is left alone.
void TstBazomir::convertThroughDotDotAfterALink()
{
    TestEnv::Options options;
    options.createDatabase = false;
    TestEnv env(options);
    QVERIFY(QDir().mkpath(env.path("real/sub")));
    QVERIFY(QDir().mkpath(env.path("home")));
    QVERIFY(QFile::link(env.path("real/sub"), env.path("home/lk")));
    const QString file = env.path("real/Stara.mdb");
    CreateOptions create;
    create.password = "tajne";
    create.cipherPageSize = 1024;
    createDatabase(file, create, [](Database &db) {
        for (int i = 0; i < 200; ++i)
            db.execute("INSERT INTO swgko (nazwa) VALUES (?)", {QStringLiteral("Grupa %1").arg(i)});
    });
    const QString other = env.path("home/Stara.mdb");
    createDatabase(other);
    const QByteArray otherBytes = fileBytes(other);
    const QByteArray original = fileBytes(file);
    platform::db::OpenOptions o;
    o.password = QStringLiteral("tajne");
    o.readOnly = true;
    const QString rows = [&] {
        Database db;
        db.open(file, o);
        return db.scalar("SELECT count(*) || ':' || group_concat(nazwa) FROM swgko").toString();
    }();

    const Run run = runWizard({"--strony4k", env.path("home/lk/../Stara.mdb")}, "tajne\n");
    QVERIFY2(run.code == kExitOk, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains("przepisana na strony szyfru 4 KB"), qPrintable(run.out));
    // The line names the file converted, not the one the text seems to name.
    QVERIFY2(run.out.contains(QDir::toNativeSeparators(QFileInfo(file).canonicalFilePath())), qPrintable(run.out));
    QVERIFY2(!run.out.contains(QDir::toNativeSeparators(other)), qPrintable(run.out));
    QCOMPARE(fileBytes(other), otherBytes);
    QCOMPARE(QDir(env.path("home")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("Stara.mdb")});
    QVERIFY(fileBytes(file) != original);
    platform::db::rememberCipherPageSize(file, 0);
    Database db;
    db.open(file, o);
    QCOMPARE(db.cipherPageSize(), 4096);
    QCOMPARE(db.scalar("SELECT count(*) || ':' || group_concat(nazwa) FROM swgko").toString(), rows);
}

// The same data through the fixture, on the first day of a month (every
// document on one day).
void TstBazomir::demoThroughFixture()
{
    TestEnv::Options demo;
    demo.demo = true;
    demo.demoToday = QDate(2024, 2, 1);
    TestEnv env(demo);
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    checkDemo(env.db());
    QCOMPARE(env.db().scalar("SELECT min(Numer) FROM kadok").toString(), QStringLiteral("1/02/2024"));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM dboko WHERE rok = 2024").toInt(), 12);
}

void TstBazomir::noCompanyIsMadeBesideAnotherFilesLog_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("beside");
    QTest::addColumn<bool>("update");
    for (const char *password : {"", "tajne"})
        for (const char *beside : {"-wal", "-journal", ""})
            QTest::newRow(QByteArray(*password ? "encrypted, " : "plain, ")
                          + (*beside ? QByteArray("another file's ") + beside : "nothing beside"))
                << QString::fromLatin1(password) << QString::fromLatin1(beside) << false;
    for (const char *beside : {"-wal", "-journal", ""})
        QTest::newRow("structure update, " + (*beside ? QByteArray("another file's ") + beside : "nothing beside"))
            << QString() << QString::fromLatin1(beside) << true;
}

// A new company takes its name only while nothing of another file stands
// beside it: another file's write-ahead log or crash journal there would
// be played into it at its first open (or rolled back over it by the next
// writer). The wizard refuses naming that file, makes nothing, and leaves
// the file beside the name as it was; with nothing beside, the company is
// made and reads whole. The same for the structure update the program
// hands an older company to the wizard for: refused, the company as it was.
void TstBazomir::noCompanyIsMadeBesideAnotherFilesLog()
{
    QFETCH(QString, password);
    QFETCH(QString, beside);
    QFETCH(bool, update);
    TestEnv::Options options;
    options.createDatabase = update;
    TestEnv env(options);
    const QString file = update ? env.databasePath() : env.path("Nowa.mdb");
    if (update) {
        setVersion(env.db(), 1, 0);
        env.close();
    }
    const QByteArray company = update ? fileBytes(file) : QByteArray();
    QByteArray neighbour;
    if (!beside.isEmpty()) {
        // Another file's log or journal, taken as its writer leaves it
        // (still open: killed there, its file moved away later).
        const QByteArray other = QFile::encodeName(env.path("Obca.mdb"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(other.constData(), &db), SQLITE_OK);
        const QByteArray mode = beside == QLatin1String("-wal") ? "PRAGMA journal_mode = WAL" : "PRAGMA cache_size = 10";
        for (const QByteArray &sql : {mode, QByteArray("CREATE TABLE obca (t TEXT)"),
                                      QByteArray("INSERT INTO obca SELECT hex(randomblob(400)) FROM (WITH RECURSIVE "
                                                 "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                                 "SELECT i FROM n)"),
                                      QByteArray(beside == QLatin1String("-wal") ? "SELECT 1" : "BEGIN"),
                                      QByteArray(beside == QLatin1String("-wal") ? "SELECT 1" : "UPDATE obca SET t = t || '#'")})
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        neighbour = fileBytes(QFile::decodeName(other) + beside);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QVERIFY(neighbour.size() > 32 && neighbour.at(0) != 0);
        QFile f(file + beside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(neighbour), neighbour.size());
    }
    const QStringList before = QDir(env.dir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QString refused;
    if (update) {
        setStatus("?");
        const Run run = runWizard({"A|" + file});
        QCOMPARE(run.code, beside.isEmpty() ? kExitOk : kExitFailed);
        QCOMPARE(status(), QString::fromLatin1(beside.isEmpty() ? "Ok" : "Error"));
        refused = run.err;
    } else {
        CreateOptions create;
        create.password = password;
        try {
            createDatabase(file, create);
        } catch (const platform::db::DbError &e) {
            refused = e.message();
        } catch (const WizardError &e) {
            refused = e.message();
        }
    }
    if (beside.isEmpty()) {
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        Database db;
        db.open(file, {password, true});
        QVERIFY(db.tableExists("dbprg"));
        if (update)
            QCOMPARE(databaseVersion(db), std::optional<Version>(programVersion()));
        return;
    }
    QVERIFY2(refused.contains(QFileInfo(file).fileName() + beside), qPrintable(refused));
    QCOMPARE(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
    QCOMPARE(fileBytes(file + beside), neighbour);
    if (update)
        QCOMPARE(fileBytes(file), company);
}

QTEST_GUILESS_MAIN(TstBazomir)
#include "tst_bazomir.moc"
