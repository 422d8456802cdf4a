// The handy list read at start-up, the open command and the database combo.

#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/registry.h"
#include "core/coretest.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/maintenance.h"
#include "platform/settings/settingsstore.h"

#include <QSignalSpy>
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>

using namespace core;
using platform::controls::WolCombo;
using platform::db::Database;

namespace {

// A database the check admits without the login window once the program
// allows it (bezLogowania): the default user "KS", no administrator, has no
// password; the administrator "AD" has none either.
QString database(TestEnv &env, const QString &fileName, const QString &password = {})
{
    const QString path = env.createDatabase(fileName, password);
    Database db;
    platform::db::OpenOptions o;
    o.password = password;
    db.open(path, o);
    db.execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) VALUES ('AD', 'Administrator', 'Programu', 1, "
               "1), ('KS', 'Kasjer', 'Kamil', 0, 1)");
    db.execute("INSERT INTO dbupr (Indprg, Indoso, Poziom) VALUES ('PE', 'KS', 'E+W')");
    return path;
}

void bezLogowania()
{
    RegWrite(ProgramKlucz, "Uzytkownik", "KS");
    RegWrite(ProgramKlucz, kBezOknaLogowania, "1");
}

void handyKey(const QString &name, const QString &path, const QString &active,
              const QList<QPair<QString, QString>> &more = {})
{
    const QString key = kKluczBazy + "\\" + name;
    RegWrite(key, "Folder", path);
    RegWrite(key, "Aktywna", active);
    for (const auto &[value, text] : more)
        RegWrite(key, value, text);
}

QStringList entries(const WolCombo &combo)
{
    QStringList list;
    for (int i = 0; i < combo.entryCount(); ++i)
        list << combo.entryText(i) + " = " + QFileInfo(combo.entryValue(i).toString()).fileName();
    return list;
}

class OknoMenu : public OknoTest {
public:
    int menuBase = 0;
    QList<bool> replika;
    void menuBaseEnable(bool on) override { menuBase += on; }
    void replikaMenuEnable(bool on) override { replika << on; }
};

} // namespace

class TstHandyList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void baseListRead();
    void firstDatabase_data();
    void firstDatabase();
    void baseOpen();
    void baseOpenListedMeanwhile_data();
    void baseOpenListedMeanwhile();
    void baseOpenRefused();
    void baseOpenRefusesFormatCharacters_data();
    void baseOpenRefusesFormatCharacters();
    void comboReloadAndReplica();
    void cipherPageSizes();
};

void TstHandyList::init()
{
    ProgramKlucz.clear();
    ParProgNazwy.clear();
    ParProgWartosci.clear();
    BazaLista.clear();
    BazyKlucze.clear();
}

void TstHandyList::cleanup()
{
    BaseDisconnect();
    BazaLista.clear();
}

void TstHandyList::baseListRead()
{
    TestEnv env;
    RegPakietKeyCreate();
    bezLogowania();
    const QString firma = database(env, "Firma2.mdb");
    const QString trzecia = database(env, "Trzecia.mdb");
    QDir().mkpath(env.path("rep"));
    database(env, "rep/Replika Zdalna.mdb");
    handyKey("Firma", firma, "1");
    handyKey("Druga", firma, "1");                      // the same file: one entry
    handyKey("Nieaktywna", env.path("brak1.mdb"), "0"); // missing, inactive: no question
    handyKey("Zgubiona", env.path("brak2.mdb"), "1");   // missing: asked, deleted
    handyKey("BezRepliki", env.path("brak3.mdb"), "1",  // missing replica: nothing
             {{"Replika", "1"}, {"Replika otworz", "1"}, {"Replika folder", env.path("brak")}});
    handyKey("Zdalna", env.path("Zdalna.mdb"), "1",
             {{"Replika", "1"}, {"Replika otworz", "1"}, {"Replika folder", env.path("rep")}});
    handyKey("Trzecia", trzecia, "1");
    RegParProgSave("Baza", "Firma");                    // used last, added before others
    QVERIFY(RegKeyEnum(kKluczBazy, BazyKlucze));

    ErrorCapture errors;
    OknoTest okno;
    RozmowaTest ask;
    ask.odpowiedzi = {true};
    WolCombo combo;
    QSignalSpy clicks(&combo, &WolCombo::clicked);
    QVERIFY(BaseListRead(combo, ask));

    QCOMPARE(entries(combo), (QStringList{"Firma = Firma2.mdb", "Replika Zdalna = Replika Zdalna.mdb",
                                          "Trzecia = Trzecia.mdb"}));
    QCOMPARE(BazaLista.size(), std::size_t(3));
    QCOMPARE(BazaLista[0].Nazwa, QStringLiteral("Firma2"));
    QCOMPARE(BazaLista[1].Nazwa, QStringLiteral("Replika Zdalna.mdb"));
    QCOMPARE(BazaLista[2].Folder, trzecia);
    for (const BazaWpis &w : BazaLista)
        QCOMPARE(w.Uzytkownik, QStringLiteral("KS"));
    QCOMPARE(combo.text(), QStringLiteral("Firma"));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(okno.konserwowane, (QStringList{"Firma2.mdb", "Firma2.mdb", "Trzecia.mdb"}));
    QCOMPARE(ask.pytania, QStringList{"Brak dostępu do pliku bazy: " + QDir::toNativeSeparators(env.path("brak2.mdb"))
                                      + ". Sprawdź plik, dysk lub połączenie sieciowe. Usunąć wskazanie do bazy?"});
    auto &store = platform::settings::SettingsStore::instance();
    QVERIFY(!store.keyExists(kKluczBazy + "\\Zgubiona"));
    QVERIFY(store.keyExists(kKluczBazy + "\\Nieaktywna"));
    QVERIFY(store.keyExists(kKluczBazy + "\\BezRepliki"));
    QCOMPARE(okno.statusy.back(), QString());
    QVERIFY(!BazaPolaczona);
    QVERIFY(errors.shown.empty());
}

// Which database start-up chooses: the one named to open first when it
// passed its check, else the one used last, else the last that passed.
void TstHandyList::firstDatabase_data()
{
    QTest::addColumn<QString>("startowa");
    QTest::addColumn<QString>("ostatnia");
    QTest::addColumn<QString>("wybrana");
    QTest::newRow("neither") << "" << "" << "Trzecia";
    QTest::newRow("used last") << "" << "Pierwsza" << "Pierwsza";
    QTest::newRow("first wins over last") << "Druga" << "Pierwsza" << "Druga";
    QTest::newRow("first not on the list") << "Brak" << "Pierwsza" << "Pierwsza";
    QTest::newRow("first inactive") << "Nieaktywna" << "" << "Trzecia";
}

void TstHandyList::firstDatabase()
{
    QFETCH(QString, startowa);
    QFETCH(QString, ostatnia);
    QFETCH(QString, wybrana);
    TestEnv env;
    RegPakietKeyCreate();
    bezLogowania();
    for (const char *nazwa : {"Pierwsza", "Druga", "Trzecia", "Nieaktywna"})
        handyKey(nazwa, database(env, QString::fromLatin1(nazwa) + ".mdb"),
                 qstrcmp(nazwa, "Nieaktywna") == 0 ? "0" : "1");
    if (!startowa.isEmpty())
        RegWrite(ProgramKlucz, kBazaStartowa, startowa);
    if (!ostatnia.isEmpty())
        RegWrite(ProgramKlucz, "Baza", ostatnia);
    QVERIFY(RegKeyEnum(kKluczBazy, BazyKlucze));
    OknoTest okno;
    RozmowaTest ask;
    WolCombo combo;
    QVERIFY(BaseListRead(combo, ask));
    QCOMPARE(combo.entryCount(), 3);
    QCOMPARE(combo.text(), wybrana);
    QVERIFY(ask.logowania.isEmpty());
}

void TstHandyList::baseOpen()
{
    TestEnv env;
    RegPakietKeyCreate();
    bezLogowania();
    const QString chroniona = database(env, "Chroniona.mdb", "tajne");
    const QString replika = database(env, "Replika Firmy.mdb");
    ErrorCapture errors;
    OknoMenu okno;
    RozmowaTest ask;
    WolCombo combo;
    QSignalSpy clicks(&combo, &WolCombo::clicked);

    // Cancelled: nothing happens.
    QVERIFY(!BaseOpen(combo, ask));
    QCOMPARE(combo.entryCount(), 0);
    QCOMPARE(ask.okna, QStringList{"Wskaż bazę danych programu Pelikor"});

    RozmowaTest open;
    open.plik = chroniona;
    open.hasla = {QStringLiteral("tajne")};
    open.odpowiedzi = {true};
    QVERIFY(BaseOpen(combo, open));
    QCOMPARE(open.pytania, QStringList{"Dodać bazę: Chroniona do podręcznej listy baz?"});
    QCOMPARE(RegRead(kKluczBazy + "\\Chroniona", "Folder"), chroniona);
    QCOMPARE(combo.value().toString(), chroniona);
    QVERIFY(BazaPolaczona);                     // nothing was open: connected
    QCOMPARE(BazaHaslo.tekst(), QStringLiteral("tajne"));
    QCOMPARE(okno.menuBase, 1);

    // A replica is never offered for the handy list; the open database stays.
    open.plik = replika;
    open.pytania.clear();
    QVERIFY(BaseOpen(combo, open));
    QVERIFY(open.pytania.isEmpty());
    QCOMPARE(entries(combo), (QStringList{"Chroniona = Chroniona.mdb", "Replika Firmy = Replika Firmy.mdb"}));
    QCOMPARE(BazaDb.path(), chroniona);

    // Opened again: chosen, not asked about, and the entry takes what the
    // check just found.
    BazaLista[0].Uzytkownik = "XX";
    BazaLista[0].Haslo = "stare";
    open.plik = chroniona;
    open.hasla = {QStringLiteral("tajne")};
    QVERIFY(BaseOpen(combo, open));
    QVERIFY(open.pytania.isEmpty());
    QCOMPARE(combo.entryCount(), 2);
    QCOMPARE(combo.listIndex(), 0);
    QCOMPARE(BazaLista[0].Uzytkownik, QStringLiteral("KS"));
    QCOMPARE(BazaLista[0].Haslo.tekst(), QStringLiteral("tajne"));
    QCOMPARE(clicks.count(), 0);
    QVERIFY(errors.shown.empty());
}

void TstHandyList::baseOpenListedMeanwhile_data()
{
    QTest::addColumn<QString>("folder");   // the key's "Folder": @ is the database's folder
    QTest::addColumn<QString>("aktywna");
    QTest::addColumn<bool>("pytanie");
    // As the wizard writes it: the key named after the file, its absolute path.
    QTest::newRow("na liście") << "@/Demo.mdb" << "1" << false;
    QTest::newRow("na liście, ścieżka z ..") << "@/../%1/Demo.mdb" << "1" << false;
    QTest::newRow("wyłączona z listy") << "@/Demo.mdb" << "0" << true;
    QTest::newRow("inny plik pod tą nazwą") << "@/Inna/Demo.mdb" << "1" << true;
}

// A database the wizard put on the handy list while the program ran (the
// combo, filled at start, does not hold it) is opened without asking to add
// it to the list; one the list does not hold (or holds switched off) is
// asked about.
void TstHandyList::baseOpenListedMeanwhile()
{
    QFETCH(QString, folder);
    QFETCH(QString, aktywna);
    QFETCH(bool, pytanie);
    TestEnv env;
    RegPakietKeyCreate();
    bezLogowania();
    const QString demo = database(env, "Demo.mdb");
    const QFileInfo plik(demo);
    folder.replace("@", plik.absolutePath());
    if (folder.contains("%1"))
        folder = folder.arg(plik.dir().dirName());
    ErrorCapture errors;
    OknoMenu okno;
    WolCombo combo;
    handyKey("Demo", QDir::toNativeSeparators(folder), aktywna);
    RozmowaTest open;
    open.plik = demo;
    open.odpowiedzi = {false};
    QVERIFY(BaseOpen(combo, open));
    QCOMPARE(open.pytania, pytanie ? QStringList{"Dodać bazę: Demo do podręcznej listy baz?"} : QStringList());
    QCOMPARE(entries(combo), QStringList{"Demo = Demo.mdb"});
    QCOMPARE(combo.value().toString(), demo);
    QCOMPARE(RegRead(kKluczBazy + "\\Demo", "Folder"), QDir::toNativeSeparators(folder));
    QVERIFY(errors.shown.empty());
}

// A file that fails its check leaves the combo, the list and the connection.
// A file whose name holds a format character ("Faktura" U+202E
// "fdp.exe" reads as "Fakturaexe.pdf") is refused before anything is asked:
// no login, no "Dodać bazę" question, nothing on the handy list.
void TstHandyList::baseOpenRefusesFormatCharacters_data()
{
    QTest::addColumn<QString>("nazwa");
    QTest::newRow("format character") << QStringLiteral("Faktura\u202Efdp.exe");
    QTest::newRow("control characters") << QStringLiteral("Tab\tX\x1bY");
    QTest::newRow("C1 control") << QStringLiteral("Biuro\u009B2");
}

void TstHandyList::baseOpenRefusesFormatCharacters()
{
    QFETCH(QString, nazwa);
    TestEnv env;
    RegPakietKeyCreate();
    bezLogowania();
    const QString zla = database(env, nazwa + QStringLiteral(".mdb"));
    OknoMenu okno;
    WolCombo combo;
    RozmowaTest open;
    open.plik = zla;
    open.odpowiedzi = {true};
    QVERIFY(!BaseOpen(combo, open));
    QVERIFY(open.pytania.isEmpty());
    QVERIFY(open.logowania.isEmpty());
    QCOMPARE(open.texts(), QStringList{NazwaBazyBlad(nazwa)});
    QCOMPARE(combo.entryCount(), 0);
    QVERIFY(BazaLista.empty());
    QVERIFY(!BazaPolaczona);
    QStringList klucze;
    QVERIFY(!RegKeyEnum(kKluczBazy, klucze));
    QCOMPARE(okno.menuBase, 0);
}

void TstHandyList::baseOpenRefused()
{
    TestEnv env;
    env.db().execute("DELETE FROM dbprg WHERE Indprg = 'PE'");
    RozmowaTest open;
    open.plik = env.databasePath();
    OknoMenu okno;
    WolCombo combo;
    QVERIFY(!BaseOpen(combo, open));
    QCOMPARE(combo.entryCount(), 0);
    QVERIFY(BazaLista.empty());
    QVERIFY(!BazaPolaczona);
    QCOMPARE(open.shown.size(), std::size_t(1));
    QVERIFY(open.shown[0].text.contains("nie posiada struktury danych programu: Pelikor"));
    QCOMPARE(okno.menuBase, 0);

    // A named pipe is refused at once (reading it would wait for a writer
    // for ever; the alarm ends a test that waits).
    const QString kolejka = env.path("Kolejka.mdb");
    QCOMPARE(::mkfifo(QFile::encodeName(kolejka).constData(), 0600), 0);
    ErrorCapture errors;
    RozmowaTest pipe;
    pipe.plik = kolejka;
    ::alarm(60);
    QVERIFY(!BaseOpen(combo, pipe));
    ::alarm(0);
    QCOMPARE(combo.entryCount(), 0);
    QVERIFY(!BazaPolaczona);
    QCOMPARE(errors.shown.size(), std::size_t(1));
    QVERIFY2(errors.shown[0].details.contains(QStringLiteral("nie jest zwykłym plikiem (jest np. kolejką, gniazdem albo "
                                                             "urządzeniem), więc nie może być bazą danych.")),
             qPrintable(errors.shown[0].details));
}

// Encrypted files on 4 KB and on 1 KB cipher pages open through the handy
// list (its record of the page size missing, right or stale) and through
// the open command; each entry ends up recording its file's page size.
void TstHandyList::cipherPageSizes()
{
    TestEnv env;
    RegPakietKeyCreate();
    bezLogowania();
    const QString cztery = database(env, "Cztery.mdb", "tajne");
    const QString jeden = database(env, "Jeden.mdb", "tajne");
    const QString stara = database(env, "Stara.mdb", "tajne");
    platform::db::convertPageSize(jeden, "tajne", 1024);
    platform::db::convertPageSize(stara, "tajne", 1024);
    const QString strona = kRozmiarStrony;
    handyKey("Cztery", cztery, "1");                      // nothing recorded
    handyKey("Jeden", jeden, "1", {{strona, "1024"}});    // recorded
    handyKey("Stara", stara, "1", {{strona, "4096"}});    // recorded wrong
    QVERIFY(RegKeyEnum(kKluczBazy, BazyKlucze));
    auto forget = [&] {
        for (const QString &path : {cztery, jeden, stara})
            platform::db::rememberCipherPageSize(path, 0);
    };
    forget();

    ErrorCapture errors;
    OknoTest okno;
    RozmowaTest ask;
    ask.hasla = {"tajne", "tajne", "tajne"};
    WolCombo combo;
    QVERIFY(BaseListRead(combo, ask));
    QCOMPARE(entries(combo), (QStringList{"Cztery = Cztery.mdb", "Jeden = Jeden.mdb", "Stara = Stara.mdb"}));
    QCOMPARE(RegRead(kKluczBazy + "\\Cztery", strona), QStringLiteral("4096"));
    QCOMPARE(RegRead(kKluczBazy + "\\Jeden", strona), QStringLiteral("1024"));
    QCOMPARE(RegRead(kKluczBazy + "\\Stara", strona), QStringLiteral("1024"));
    const std::pair<QString, int> sizes[] = {{cztery, 4096}, {jeden, 1024}, {stara, 1024}};
    for (const auto &[path, size] : sizes) {
        QVERIFY(BaseConnect(path, "tajne", false, false));
        QCOMPARE(BazaDb.cipherPageSize(), size);
        QCOMPARE(BazaDb.scalar("SELECT count(*) FROM dboso").toInt(), 2);
    }
    BaseDisconnect();

    // The open command, with nothing known of the files in this process.
    RegKeyDeleteTree(kKluczBazy, "Cztery");
    RegKeyDeleteTree(kKluczBazy, "Jeden");
    forget();
    BazaLista.clear();
    WolCombo other;
    for (const auto &[path, size] : sizes) {
        if (path == stara)
            continue;
        RozmowaTest open;
        open.plik = path;
        open.hasla = {"tajne"};
        open.odpowiedzi = {true};
        QVERIFY(BaseOpen(other, open));
        QVERIFY(BaseConnect(path, "tajne", false, false));
        QCOMPARE(BazaDb.cipherPageSize(), size);
        const QString name = QFileInfo(path).completeBaseName();
        QCOMPARE(RegRead(kKluczBazy + "\\" + name, "Folder"), path);
        QCOMPARE(RegRead(kKluczBazy + "\\" + name, strona), QString::number(size));
    }
    QVERIFY(errors.shown.empty());
}

void TstHandyList::comboReloadAndReplica()
{
    TestEnv env;
    OknoMenu okno;
    BazaLista = {{"Firma", env.databasePath(), QString(), false, "AD"}, {"Archiwum.mdb", env.path("Archiwum.mdb"), QString(), false, "AD"}};
    WolCombo combo;
    combo.addEntry("stara", "x");
    combo.setValue("x");
    QSignalSpy clicks(&combo, &WolCombo::clicked);
    BaseComboReload(combo);
    QCOMPARE(entries(combo), (QStringList{"Firma = Firma.mdb", "Archiwum = Archiwum.mdb"}));
    QCOMPARE(combo.listIndex(), -1);
    QCOMPARE(clicks.count(), 0);

    RegWrite(kKluczBazy + "\\Firma", "Replika", "1");
    combo.setValue(env.databasePath());
    QVERIFY(!ReplikaMenuEnable(combo));   // no database open
    QVERIFY(BaseConnect(env.databasePath(), "", false, false));
    QVERIFY(ReplikaMenuEnable(combo));
    combo.setValue(env.path("Archiwum.mdb"));
    QVERIFY(!ReplikaMenuEnable(combo));
    QCOMPARE(okno.replika, (QList<bool>{false, true, false}));
}

QTEST_MAIN(TstHandyList)
#include "tst_handylist.moc"
