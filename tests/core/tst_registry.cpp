// The settings routines over the settings store, the program settings with
// the parameter cache, and the database parameters.

#include "core/basepar.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/coretest.h"
#include "fixtures/testenv.h"
#include "pelikor_version.h"
#include "platform/settings/settingsstore.h"

#include <QtTest>

using namespace core;
using platform::settings::SettingsStore;

namespace {

const QString kTest = QStringLiteral("SOFTWARE\\Test");

// Reads the store directly, past RegRead and the parameter cache. RegRead can write a default
// while reading, so checking with it could create the very value under test.
std::optional<QString> stored(const QString &path, const QString &name)
{
    return SettingsStore::instance().text(path, name);
}

// The program settings and the cache are globals that outlive a test. Left filled, a name cached
// by one test would be answered from memory in the next, whose store may hold something else.
void resetProgramSettings()
{
    ProgramKlucz.clear();
    ParProgNazwy.clear();
    // Names and values are parallel lists matched by index, so they have to be emptied together.
    ParProgWartosci.clear();
    for (QString *s : {&FolderPakiet, &FolderBaza, &FolderArchiwum, &FolderRoboczy, &FolderPomoc,
                       &FolderDokumenty, &FolderRaport})
        s->clear();
}

} // namespace

class TstRegistry : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before each test function and again before each data row, so rows start
    // from cleared globals too.
    void init() { resetProgramSettings(); }

    void regRead_data();
    void regRead();
    void regKeyEnum();
    void regKeyDeleteTree_data();
    void regKeyDeleteTree();
    void baseKeySaveAndRename();
    void baseKeyRenameCaseOnly();
    void printKeys();

    void firstStart();
    void cacheReadsOnceAndWritesDefaultAtOnce();
    void saveAllFollowsTheStoredFlag();
    void cacheNamesAreCaseSensitive();

    void baseParReadInsertsDefault();
    void baseParNamesAndValuesCut();
    void baseParReadOnlyDatabase();
    void baseParErrorsReported();
};

// What the key holds before RegRead: "missing key", "missing value",
// "empty text", "text", "number", "binary".
void TstRegistry::regRead_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("after");      // stored text afterwards; "<none>" when nothing
    QTest::newRow("missing key") << "missing key" << "dflt" << "<none>";
    QTest::newRow("missing value") << "missing value" << "dflt" << "dflt";
    QTest::newRow("empty text kept") << "empty text" << "" << "";
    QTest::newRow("text") << "text" << "abc" << "abc";
    QTest::newRow("number as decimal") << "number" << "4294967295" << "4294967295";
    QTest::newRow("binary replaced") << "binary" << "dflt" << "dflt";
}

void TstRegistry::regRead()
{
    TestEnv env(settingsOnly());
    QFETCH(QString, before);
    QFETCH(QString, result);
    QFETCH(QString, after);
    SettingsStore &s = SettingsStore::instance();
    if (before != QLatin1String("missing key"))
        s.createKey(kTest);
    SettingsStore::Value v;
    if (before == QLatin1String("empty text")) {
        v.text = QString(QLatin1String(""));
        s.setValue(kTest, "V", v);
    } else if (before == QLatin1String("text")) {
        v.text = "abc";
        s.setValue(kTest, "V", v);
    } else if (before == QLatin1String("number")) {
        v.type = SettingsStore::Type::Number;
        // The largest unsigned 32-bit number. The row expects "4294967295"; a conversion through a
        // signed 32-bit integer would give "-1".
        v.number = 0xFFFFFFFFu;
        s.setValue(kTest, "V", v);
    } else if (before == QLatin1String("binary")) {
        v.type = SettingsStore::Type::Binary;
        v.bytes = QByteArray("\x01\x02", 2);
        s.setValue(kTest, "V", v);
    }
    // Asks for "v" although the rows store "V": value names are matched without regard to case. In
    // the "missing value" row the default is likewise written as "v" and found below as "V".
    QCOMPARE(RegRead(kTest, "v", "dflt"), result);
    const std::optional<QString> now = stored(kTest, "V");
    QCOMPARE(now ? *now : QStringLiteral("<none>"), after);
    // Reading must not create the key. That is why the default of the "missing key" row is
    // returned but stored nowhere, while the "missing value" row, whose key exists, has it
    // written.
    QCOMPARE(s.keyExists(kTest), before != QLatin1String("missing key"));
}

void TstRegistry::regKeyEnum()
{
    TestEnv env(settingsOnly());
    // Filled beforehand to show that a failed enumeration returns false and leaves the caller's
    // list as it was.
    QStringList names{"kept"};
    QVERIFY(!RegKeyEnum(kTest, names));           // missing key
    RegKeyCreate(kTest);
    QVERIFY(!RegKeyEnum(kTest, names));           // no subkeys
    QCOMPARE(names, QStringList{"kept"});
    for (const char *k : {"Firma", "Archiwum", "Zoo"})
        RegKeyCreate(kTest + "\\" + k);
    QVERIFY(RegKeyEnum(kTest, names));
    // Success replaces the old content, so "kept" is gone. Names come in creation order, not
    // sorted, and an empty entry closes the list: three subkeys give four entries.
    QCOMPARE(names, (QStringList{"Firma", "Archiwum", "Zoo", QString()}));
}

void TstRegistry::regKeyDeleteTree_data()
{
    QTest::addColumn<QStringList>("keys");     // below kTest
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("left");     // keys under kTest afterwards
    // A missing parent counts as success, since nothing is left to delete, but a missing key below
    // an existing parent is a failure, as the next row shows.
    QTest::newRow("parent missing") << QStringList{} << "SOFTWARE\\Brak" << true << QStringList{};
    QTest::newRow("key missing") << QStringList{"Inny"} << kTest << false << QStringList{"Inny"};
    // Levels are counted below the deleted key: K\A\B\C has three and still goes, K\B\C\D\E in the
    // last row has four and is refused. The sibling "Inny" must survive.
    QTest::newRow("three levels")
        << QStringList{"K\\A\\B\\C", "K\\A\\D", "K\\E", "Inny"} << kTest << true << QStringList{"Inny"};
    // A fourth level: nothing at all is deleted.
    QTest::newRow("four levels, all or nothing")
        << QStringList{"K\\A", "K\\B\\C\\D\\E"} << kTest << false << QStringList{"K"};
}

void TstRegistry::regKeyDeleteTree()
{
    TestEnv env(settingsOnly());
    QFETCH(QStringList, keys);
    QFETCH(QString, parent);
    QFETCH(bool, result);
    QFETCH(QStringList, left);
    for (const QString &k : keys)
        RegKeyCreate(kTest + "\\" + k);
    QCOMPARE(RegKeyDeleteTree(parent, "K"), result);
    QCOMPARE(SettingsStore::instance().subkeys(kTest), left);
    // Holds for the four-level row alone; "key missing" also expects false, but has no K left to
    // look into.
    if (!result && left.contains("K")) {
        // K\A is shallow enough to be deleted on its own. Finding it shows that the depth was
        // established before the first deletion, not on the way down.
        QVERIFY(RegKeyExists(kTest + "\\K\\A"));
        QVERIFY(RegKeyExists(kTest + "\\K\\B\\C\\D\\E"));
    }
}

// Prepares a key in which moved, defaulted and dropped values can be told apart, renames it, and
// compares the complete content of the new key.
void TstRegistry::baseKeySaveAndRename()
{
    TestEnv env(settingsOnly());
    ErrorCapture errors;
    FolderArchiwum = "/kopie";
    RegBaseKeySave("Firma", "/dane/Firma.mdb");
    const QString oldKey = kKluczBazy + "\\Firma";
    // The names are compared in the order the save wrote them. No "Replika" value is among them;
    // the rename adds those.
    QCOMPARE(SettingsStore::instance().valueNames(oldKey),
             (QStringList{"Folder", "Aktywna", "Defragmentacja", "Defragmentacja potwierdz",
                          "Defragmentacja co dni", "Defragmentacja data", "Kopia", "Kopia potwierdz",
                          "Kopia co dni", "Kopia data", "Kopia folder"}));
    QCOMPARE(*stored(oldKey, "Kopia folder"), QStringLiteral("/kopie"));
    RegWrite(oldKey, "Defragmentacja", "1");
    RegWrite(oldKey, "Defragmentacja data", "2026-11-30 09:00:00");
    RegWrite(oldKey, "Kopia data", "2026-12-01 10:00:00");
    RegWrite(oldKey, "Kopia dzienna", "1");
    // An empty text is a stored value like others: it must arrive empty and not be taken for a
    // missing one.
    RegWrite(oldKey, "Kopia potwierdz", "");
    RegWrite(oldKey, "Replika zapis", "1");
    RegWrite(oldKey, "Inny program", "x");
    RegWrite(oldKey, kRozmiarStrony, "1024");
    // Removed so that the rename has to supply the default; it reappears below as "3".
    QVERIFY(SettingsStore::instance().deleteValue(oldKey, "Kopia co dni"));
    // Changed between save and rename to tell a moved folder from a new default. "Kopia folder"
    // was stored earlier and keeps "/kopie"; "Replika folder" was never stored and takes "/kopie
    // nowe".
    FolderArchiwum = "/kopie nowe";

    RegBaseKeyRename("Firma", "Nowa", "/dane/Nowa.mdb");
    QVERIFY(!RegKeyExists(oldKey));
    const QString newKey = kKluczBazy + "\\Nowa";
    // The settings move, a value the old key lacked as its default; the
    // dates of the last compaction and copy start empty, the daily copy and
    // values of other programs stay behind. The file's page size goes with
    // the file.
    const QList<std::pair<const char *, const char *>> oczekiwane = {
        {"Folder", "/dane/Nowa.mdb"},
        {"Aktywna", "1"},
        {"Defragmentacja", "1"},
        {"Defragmentacja potwierdz", "0"},
        {"Defragmentacja co dni", "30"},
        {"Defragmentacja data", ""},
        {"Kopia", "0"},
        {"Kopia potwierdz", ""},
        {"Kopia co dni", "3"},
        {"Kopia data", ""},
        {"Kopia folder", "/kopie"},
        {"Replika", ""},
        {"Replika folder", "/kopie nowe"},
        {"Replika aktualizacja", ""},
        {"Replika aktualizacja potwierdz", ""},
        {"Replika zapis", "1"},
        {"Replika zapis potwierdz", ""},
        {"Replika otworz", ""},
        {"Rozmiar strony", "1024"},
    };
    QStringList nazwy;
    for (const auto &[nazwa, wartosc] : oczekiwane) {
        nazwy << QString::fromUtf8(nazwa);
        // "<brak>" stands for an absent value, since several expected values are empty texts.
        QCOMPARE(stored(newKey, nazwa).value_or("<brak>"), QString::fromUtf8(wartosc));
    }
    QStringList zapisane = SettingsStore::instance().valueNames(newKey);
    std::sort(zapisane.begin(), zapisane.end());
    std::sort(nazwy.begin(), nazwy.end());
    // The loop above proves that the expected values are there; comparing the names proves that
    // nothing else is, such as "Kopia dzienna" or "Inny program". Both lists are sorted because
    // the order does not matter here.
    QCOMPARE(zapisane, nazwy);
    QVERIFY(errors.shown.empty());
}

// A new name that differs only in case names the same key: it is renamed in
// place and keeps its values.
void TstRegistry::baseKeyRenameCaseOnly()
{
    TestEnv env(settingsOnly());
    ErrorCapture errors;
    RegBaseKeySave("firma", "/dane/firma.mdb");
    // Set to something other than the "0" a fresh save stores, so a key deleted and created anew
    // would be noticed.
    RegWrite(kKluczBazy + "\\firma", "Kopia", "1");
    RegBaseKeyRename("firma", "Firma", "/dane/Firma.mdb");
    // QStringList compares with case, so this checks the new spelling as well as that no second
    // key appeared.
    QCOMPARE(SettingsStore::instance().subkeys(kKluczBazy), QStringList{"Firma"});
    QCOMPARE(*stored(kKluczBazy + "\\Firma", "Folder"), QStringLiteral("/dane/Firma.mdb"));
    QCOMPARE(*stored(kKluczBazy + "\\Firma", "Kopia"), QStringLiteral("1"));
    QVERIFY(errors.shown.empty());
    // The store never renames a key onto another one.
    RegBaseKeySave("Inna", "/dane/Inna.mdb");
    // "FIRMA" matches the existing "Firma" despite its case, so the rename is refused and "Inna"
    // keeps its values.
    QVERIFY(!SettingsStore::instance().renameKey(kKluczBazy + "\\Inna", "FIRMA"));
    QCOMPARE(*stored(kKluczBazy + "\\Inna", "Folder"), QStringLiteral("/dane/Inna.mdb"));
}

void TstRegistry::printKeys()
{
    TestEnv env(settingsOnly());
    ErrorCapture errors;
    // The start value -1 is no default, so it shows which outputs a call has assigned.
    int standard = -1, top = -1, bottom = -1, left = -1;
    // Without a stored key the answer is false, yet the four outputs are still filled with
    // defaults, so a caller can use them either way.
    QVERIFY(!RegPrintKeyRead("HP", "A4", standard, top, bottom, left));
    QCOMPARE((QList<int>{standard, top, bottom, left}), (QList<int>{1, 15, 15, 20}));
    QVERIFY(!RegKeyExists(kKluczDrukarki));   // nothing written

    RegPrintKeySave("HP", "A4", 0, 10, 12, 25);
    QVERIFY(RegPrintKeyRead("HP", "A4", standard, top, bottom, left));
    QCOMPARE((QList<int>{standard, top, bottom, left}), (QList<int>{0, 10, 12, 25}));

    // Not a whole number: reported, the values before it are converted.
    RegWrite(kKluczDrukarki + "\\HP\\A4", "Margines dolny", "abc");
    standard = top = bottom = left = -1;
    // Still true, because the key exists; a value that cannot be converted shows up in the error
    // report, not in the result.
    QVERIFY(RegPrintKeyRead("HP", "A4", standard, top, bottom, left));
    // Values are converted in turn and the first failure ends the work: standard 0 and top 10 are
    // set, bottom fails on "abc", and left stays -1 although 25 is stored.
    QCOMPARE((QList<int>{standard, top, bottom, left}), (QList<int>{0, 10, -1, -1}));
    QCOMPARE(errors.procedures(), QStringList{"RegPrintKeyRead"});
    QCOMPARE(errors.shown[0].number, QStringLiteral("13"));

    RepReportKeySave("Kasa", "Wzor", "rapKADOK1");
    QCOMPARE(RegReportKeyRead("Kasa", "Wzor"), QStringLiteral("rapKADOK1"));
    QCOMPARE(RegReportKeyRead("Kasa", "Brak"), QString());
}

void TstRegistry::firstStart()
{
    TestEnv env(settingsOnly());
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    QCOMPARE(ProgramKlucz, QStringLiteral("SOFTWARE\\Wolvar Software\\Zenkor\\Pelikor"));
    for (const QString &k : {kKluczPakiet, kKluczBazy, kKluczFiltry, kKluczRaporty, ProgramKlucz})
        QVERIFY2(RegKeyExists(k), qPrintable(k));
    const QStringList expected{"Zapisz przy wyjsciu", "Folder baza", "Folder archiwum", "Folder roboczy",
                               "Folder pomoc", "Folder dokumenty", "Folder raport", "Folder pakiet",
                               "Popraw2Click", "Nie zamykaj", "Bez MAPI", "Auto Refresh",
                               "Rozmiar czcionki kartoteki", "Rozmiar czcionki slownika", "Rozmiar MDI",
                               "Adres bledow", "Adres pytan", "Wersja"};
    // Compares order as well as content: a first start writes the exit flag first and the version
    // last.
    QCOMPARE(SettingsStore::instance().valueNames(ProgramKlucz), expected);
    QCOMPARE(*stored(ProgramKlucz, "Wersja"), QStringLiteral("%1.%2.%3")
                                                  .arg(pelikor::kVersionMajor)
                                                  .arg(pelikor::kVersionMinor)
                                                  .arg(pelikor::kVersionRevision));
    QCOMPARE(*stored(ProgramKlucz, "Popraw2Click"), QStringLiteral("1"));
    QCOMPARE(PoprawDwuklik, QStringLiteral("1"));
    QCOMPARE(RozmiarCzcionkiKartoteki, QStringLiteral("8"));
    QCOMPARE(AdresBledow, kAdresBledowDomyslny);
    // The flag "Zapisz przy wyjsciu" takes slot 0 of the cache, and an empty entry closes both
    // lists. RegParProgSaveAll relies on that slot being special.
    QCOMPARE(ParProgNazwy, (QStringList{"Zapisz przy wyjsciu", QString()}));
    QCOMPARE(ParProgWartosci, (QStringList{"0", QString()}));

    // A second start reads what is stored.
    RegWrite(ProgramKlucz, "Folder pakiet", "/opt/zenkor");
    RegWrite(ProgramKlucz, "Bez MAPI", "1");
    // Opening again replaces the globals with what the key holds now. The save below depends on
    // it: "Folder pakiet" reaches the package key from the reloaded global.
    RegPakietKeyOpen();
    QCOMPARE(FolderPakiet, QStringLiteral("/opt/zenkor"));
    QCOMPARE(BezMapi, QStringLiteral("1"));

    FolderBaza = "/bazy";
    // Folders are written twice, to the program's own key and to the package key.
    RegPakietKeySave();
    QCOMPARE(*stored(ProgramKlucz, "Folder baza"), QStringLiteral("/bazy"));
    QCOMPARE(*stored(kKluczPakiet, "Folder baza"), QStringLiteral("/bazy"));
    QCOMPARE(*stored(kKluczPakiet, "Folder pakiet"), QStringLiteral("/opt/zenkor"));
}

void TstRegistry::cacheReadsOnceAndWritesDefaultAtOnce()
{
    TestEnv env(settingsOnly());
    RegPakietKeyCreate();
    // First read of a missing name: the default lands in the key at once,
    // although "Zapisz przy wyjsciu" is "0".
    QCOMPARE(RegParProgRead("Order Kasa", "1"), QStringLiteral("1"));
    QCOMPARE(*stored(ProgramKlucz, "Order Kasa"), QStringLiteral("1"));
    // Later reads come from the cache, whatever the key says meanwhile.
    RegWrite(ProgramKlucz, "Order Kasa", "5");
    QCOMPARE(RegParProgRead("Order Kasa", "1"), QStringLiteral("1"));
    // A saved value is read back without the store.
    RegParProgSave("Baza", "Firma");
    QCOMPARE(RegParProgRead("Baza"), QStringLiteral("Firma"));
    // RegParProgSave changes the cache alone; the value waits there for RegParProgSaveAll.
    QVERIFY(!stored(ProgramKlucz, "Baza"));
    // Names keep the order of their first use, and the empty closing entry moves behind each new
    // one.
    QCOMPARE(ParProgNazwy, (QStringList{"Zapisz przy wyjsciu", "Order Kasa", "Baza", QString()}));
}

void TstRegistry::saveAllFollowsTheStoredFlag()
{
    TestEnv env(settingsOnly());
    RegPakietKeyCreate();
    // Puts "3" into both the cache and the key, so the "7" written below makes the two disagree.
    QCOMPARE(RegParProgRead("Miesiac", "3"), QStringLiteral("3"));
    RegParProgSave("Baza", "Firma");
    RegWrite(ProgramKlucz, "Miesiac", "7");   // another copy wrote meanwhile

    RegParProgSaveAll();                       // flag "0": nothing written
    QVERIFY(!stored(ProgramKlucz, "Baza"));
    QCOMPARE(*stored(ProgramKlucz, "Miesiac"), QStringLiteral("7"));

    // Switched on while the program runs: the cache counted at start says
    // "0", the key says "1", and the key decides.
    RegWrite(ProgramKlucz, "Zapisz przy wyjsciu", "1");
    RegParProgSaveAll();
    QCOMPARE(*stored(ProgramKlucz, "Baza"), QStringLiteral("Firma"));
    // The cache wins over the key for names that were merely read: the "7" written meanwhile is
    // replaced by the cached "3".
    QCOMPARE(*stored(ProgramKlucz, "Miesiac"), QStringLiteral("3"));   // only read, written too
    // Slot 0 still holds the "0" from the start. Writing it would switch the flag off again right
    // after the user switched it on.
    QCOMPARE(*stored(ProgramKlucz, "Zapisz przy wyjsciu"), QStringLiteral("1"));   // slot 0 not written
}

void TstRegistry::cacheNamesAreCaseSensitive()
{
    TestEnv env(settingsOnly());
    RegPakietKeyCreate();
    // Goes to the cache and not to the key, so the next read tests the cache's own comparison; the
    // store, which ignores case, has no "Rok" to offer for "ROK".
    RegParProgSave("Rok", "2026");
    QCOMPARE(RegParProgRead("ROK", "x"), QStringLiteral("x"));
    QCOMPARE(RegParProgRead("Rok", "x"), QStringLiteral("2026"));
}

void TstRegistry::baseParReadInsertsDefault()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    ErrorCapture errors;
    auto &db = env.db();
    QCOMPARE(BaseParRead(db, "BaseReadOnly", "0"), QStringLiteral("0"));
    QCOMPARE(db.scalar("SELECT wartosc FROM dbpar WHERE Indpar = 'BaseReadOnly'").toString(), QStringLiteral("0"));
    // The first read inserted "0", so the different default "1" no longer has an effect.
    QCOMPARE(BaseParRead(db, "BaseReadOnly", "1"), QStringLiteral("0"));
    QCOMPARE(BaseParRead(db, "UPRO'Bswrka", ""), QString());   // a quote in the user id
    QVERIFY(BaseParSave(db, "UPRO'Bswrka", "1e,2p,"));
    QVERIFY(BaseParSave(db, "UPRO'Bswrka", "3e,"));
    QCOMPARE(BaseParRead(db, "UPRO'Bswrka", ""), QStringLiteral("3e,"));
    // The read inserted the row and both saves updated it, so one row remains. In the SQL text the
    // quote of the id is doubled.
    QCOMPARE(db.scalar("SELECT count(*) FROM dbpar WHERE Indpar = 'UPRO''Bswrka'").toInt(), 1);
    QCOMPARE(db.scalar("SELECT wartosc FROM dbpar WHERE Indpar = 'UPRO''Bswrka'").toString(), QStringLiteral("3e,"));
    QVERIFY(errors.shown.empty());
}

// Long names are cut to 50 characters when read as when saved, values to 255.
void TstRegistry::baseParNamesAndValuesCut()
{
    TestEnv env;
    ErrorCapture errors;
    auto &db = env.db();
    // 60 characters, of which the first 50 are all "N". The cut name is therefore the same as the
    // plain 50-character name read further down.
    const QString longName = QString(50, QLatin1Char('N')) + "0123456789";
    QVERIFY(BaseParSave(db, longName, QString(300, QLatin1Char('w'))));
    QCOMPARE(db.scalar("SELECT length(Indpar) FROM dbpar").toInt(), 50);
    // If the read did not cut the name as the save does, it would miss the row, return "x" and
    // insert a second one; the count at the end would then be 2.
    QCOMPARE(BaseParRead(db, longName, "x"), QString(255, QLatin1Char('w')));
    QCOMPARE(BaseParRead(db, QString(50, QLatin1Char('N')), "x"), QString(255, QLatin1Char('w')));
    QCOMPARE(db.scalar("SELECT count(*) FROM dbpar").toInt(), 1);
    QVERIFY(errors.shown.empty());
}

void TstRegistry::baseParReadOnlyDatabase()
{
    TestEnv env;
    ErrorCapture errors;
    QVERIFY(BaseParSave(env.db(), "Jest", "tak"));
    // The row is stored while the database is writable; the same file is then opened again
    // read-only.
    env.close();
    platform::db::Database ro;
    platform::db::OpenOptions options;
    options.readOnly = true;
    ro.open(env.databasePath(), options);
    QCOMPARE(BaseParRead(ro, "Jest", "nie"), QStringLiteral("tak"));
    QCOMPARE(BaseParRead(ro, "BaseReadOnly", "0"), QStringLiteral("0"));   // no insertion tried
    QVERIFY(errors.shown.empty());
    QVERIFY(!BaseParSave(ro, "Jest", "inna"));                             // a write is refused
    QCOMPARE(errors.procedures(), QStringList{"BaseParSave"});
    QCOMPARE(errors.shown[0].source, QStringLiteral("DAO"));
    QCOMPARE(BaseParRead(ro, "Jest", "nie"), QStringLiteral("tak"));
}

void TstRegistry::baseParErrorsReported()
{
    TestEnv env;
    ErrorCapture errors;
    env.db().execute("DROP TABLE dbpar");
    // A failed read gives an empty text, not the default "0", so a caller must not take the result
    // for a stored or default setting.
    QCOMPARE(BaseParRead(env.db(), "BaseReadOnly", "0"), QString());
    QVERIFY(!BaseParSave(env.db(), "BaseReadOnly", "1"));
    // Each failing call reports once, under its own name and in call order.
    QCOMPARE(errors.procedures(), (QStringList{"BaseParRead", "BaseParSave"}));
}

// Supplies main(). The moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TstRegistry)
#include "tst_registry.moc"
