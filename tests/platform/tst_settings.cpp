/*
 * Tests a stored tree of keys and typed values whose names ignore case, and serves as the second
 * process of its own cross-process checks. main() looks at the first argument: after kChildSwitch
 * it hands the rest to childMain(), which runs one store command and reports through its exit code
 * and standard output; otherwise it runs the tests. Each test starts with a new temporary folder
 * and a store in it, both made by init(). Tests that move the default location change
 * XDG_CONFIG_HOME under a guard, because the variable belongs to the whole process and is
 * inherited by children.
 */
#include "platform/settings/settingsstore.h"

#include "fixtures/przerwany.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sched.h>
#include <sys/mount.h>

using platform::settings::SettingsStore;

namespace {

// main() accepts this only as the first argument, so whoever starts a child must put it before the
// command.
const char kChildSwitch[] = "--settings-child";
// Three keys deep, so creating it also shows that the keys on the way are made.
const QString kSuite = QStringLiteral("SOFTWARE\\Wolvar Software\\Zenkor");

// For setValue(), which takes a typed Value; writeText() takes the string itself.
SettingsStore::Value textValue(const QString &t)
{
    SettingsStore::Value v;
    v.type = SettingsStore::Type::Text;
    v.text = t;
    return v;
}

// The other process of the cross-process tests: this same binary started
// with kChildSwitch, a command and a store file ("-" for the default one).
//   write FILE KEY NAME TEXT       writeText
//   read FILE KEY NAME             prints the text, or "<none>"
//   deltree FILE KEY               deleteTree
//   writemany FILE KEY PREFIX N    N values PREFIX0..PREFIXn-1 = their index
// Exit code 0 on success.
int childMain(const QStringList &args)
{
    // The switch has already been taken off: args[0] is the command and args[1] the file. Exit
    // code 2 means a command line that fits no command, 1 an operation that failed.
    if (args.size() < 2)
        return 2;
    const QString &cmd = args[0];
    // Owns a store opened on a named file until childMain() returns; it stays null when the
    // process-wide instance is used.
    std::unique_ptr<SettingsStore> own;
    if (args[1] != QLatin1String("-"))
        own = std::make_unique<SettingsStore>(args[1]);
    SettingsStore &store = own ? *own : SettingsStore::instance();
    QTextStream out(stdout);
    if (cmd == QLatin1String("write") && args.size() == 5) {
        store.writeText(args[2], args[3], args[4]);
        // Reading back makes exit code 0 mean that the value is really there. text() gives an
        // optional, and an empty one is unequal to any string, so a missing value counts as a
        // failure even when the text written was empty.
        return store.text(args[2], args[3]) == args[4] ? 0 : 1;
    }
    if (cmd == QLatin1String("read") && args.size() == 4) {
        // The marker tells a missing value from an empty text. Either way the exit code is 0, so
        // the caller has to look at the output, which is flushed when out is destroyed on return.
        out << store.text(args[2], args[3]).value_or(QStringLiteral("<none>"));
        return 0;
    }
    if (cmd == QLatin1String("deltree") && args.size() == 3)
        return store.deleteTree(args[2]) ? 0 : 1;
    if (cmd == QLatin1String("writemany") && args.size() == 5) {
        const int n = args[4].toInt();
        for (int i = 0; i < n; ++i) {
            store.writeText(args[2], args[3] + QString::number(i), QString::number(i));
            // Looked at after each write, since a later write that succeeds could clear the error
            // of an earlier one.
            if (!store.lastError().isEmpty())
                return 1;
        }
        return 0;
    }
    return 2;
}

// Puts XDG_CONFIG_HOME back as it was when the test is over.
class XdgConfigHomeGuard {
public:
    // qgetenv() gives an empty array both for an unset variable and for one set to nothing, so
    // whether it was set is kept apart.
    XdgConfigHomeGuard() : m_saved(qgetenv("XDG_CONFIG_HOME")), m_wasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {}
    // QVERIFY and QCOMPARE leave the test function by return when they fail, so the variable is
    // put back here and not at the end of a test.
    ~XdgConfigHomeGuard()
    {
        if (m_wasSet)
            qputenv("XDG_CONFIG_HOME", m_saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // A copy would put the variable back a second time, perhaps after someone else had changed it.
    XdgConfigHomeGuard(const XdgConfigHomeGuard &) = delete;
    XdgConfigHomeGuard &operator=(const XdgConfigHomeGuard &) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of
// pathSeparators_data(). Tests therefore share no stored data, and each can be run alone.
class TstSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namesIgnoreCaseKeepCase();
    void pathSeparators_data();
    void pathSeparators();
    void keysWithAndWithoutValues();
    void valueTypes();
    void enumerationInCreationOrder();
    void deleteValue();
    void deleteKey();
    void deleteTree();
    void locationFromXdgConfigHome();
    void unusableFolderWritesNothing();
    void fullDiskSaysSo();
    void notAStoreFileIsLeftAlone();
    void closedFileHoldsEverything();

    void crossProcessVisibility();
    void concurrentWritersLoseNothing();

private:
    // Runs this binary as the child process; returns its exit code, its
    // output in `out`.
    int runChild(const QStringList &args, QString *out = nullptr);

    // Declared before m_store so that, also without cleanup(), the store is destroyed first and
    // the folder after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
};

// The folder "store" does not exist yet, so each test also relies on the store making the folder
// of its file.
void TstSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("store/rejestr.db")));
}

// The store goes first: its file must be closed before the temporary folder is deleted.
void TstSettings::cleanup()
{
    m_store.reset();
    m_dir.reset();
}

// The child's error output goes straight to the test log while its standard output is kept for
// `out`. The result is -1 when the child could not be started, ran for over a minute or crashed,
// which no command of childMain() returns.
int TstSettings::runChild(const QStringList &args, QString *out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), QStringList{QLatin1String(kChildSwitch)} + args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    // After a crash exitCode() has no meaning, so the exit status is asked first.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Lookups ignore case in each part of a path and in value names, but the spelling kept is the one
// first written. The listings show this: they still say "Wolvar Software" and "Zenkor" after
// createKey() has walked the same keys in other letter cases.
void TstSettings::namesIgnoreCaseKeepCase()
{
    SettingsStore &s = *m_store;
    s.createKey(kSuite);
    QVERIFY(s.keyExists(QStringLiteral("software\\WOLVAR SOFTWARE\\zenkor")));
    // Creating along a differently-cased path reuses the existing keys.
    s.createKey(QStringLiteral("software\\wolvar software\\ZENKOR\\Bazy danych"));
    QCOMPARE(s.subkeys(QStringLiteral("SOFTWARE")), QStringList{QStringLiteral("Wolvar Software")});
    QCOMPARE(s.subkeys(QStringLiteral("Software\\Wolvar software")), QStringList{QStringLiteral("Zenkor")});
    QCOMPARE(s.subkeys(kSuite), QStringList{QStringLiteral("Bazy danych")});

    // Polish letters fold too; a rewrite under another case keeps the first name.
    s.writeText(kSuite, QStringLiteral("Zapisz błędy"), QStringLiteral("1"));
    // The expected side is an optional too: QCOMPARE wants equal types, and a missing value then
    // differs from an empty text.
    QCOMPARE(s.text(kSuite, QStringLiteral("ZAPISZ BŁĘDY")), std::optional<QString>(QStringLiteral("1")));
    s.writeText(kSuite.toLower(), QStringLiteral("ZAPISZ BŁĘDY"), QStringLiteral("0"));
    QCOMPARE(s.valueNames(kSuite), QStringList{QStringLiteral("Zapisz błędy")});
    QCOMPARE(s.text(kSuite, QStringLiteral("zapisz BŁĘDY")), std::optional<QString>(QStringLiteral("0")));
    // Letters that merely look alike are different names.
    QVERIFY(!s.text(kSuite, QStringLiteral("Zapisz bledy")));
    // Ł, Ó and Ź lie outside ASCII, so folding only A to Z would miss them. Folding must not go as
    // far as dropping the accents, or "Lodz" would match.
    s.createKey(QStringLiteral("Łódź"));
    QVERIFY(s.keyExists(QStringLiteral("ŁÓDŹ")));
    QVERIFY(!s.keyExists(QStringLiteral("Lodz")));
}

void TstSettings::pathSeparators_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "A\\B";
    QTest::newRow("leading") << "\\A\\B";
    QTest::newRow("trailing") << "A\\B\\";
    QTest::newRow("doubled") << "A\\\\B";
    QTest::newRow("all of them") << "\\\\a\\\\\\b\\\\";
}

void TstSettings::pathSeparators()
{
    QFETCH(QString, path);
    m_store->writeText(path, QStringLiteral("x"), QStringLiteral("1"));
    // An empty path is the root. Only the last row spells its key in lower case, so the first name
    // is "a" there and "A" in the others.
    QCOMPARE(m_store->subkeys(QString()), QStringList{path.contains(QLatin1Char('A')) ? "A" : "a"});
    // Exactly one subkey: a repeated separator must not leave a key with an empty name in between.
    QCOMPARE(m_store->subkeys(QStringLiteral("A")).size(), 1);
    QCOMPARE(m_store->text(QStringLiteral("a\\b"), QStringLiteral("X")),
             std::optional<QString>(QStringLiteral("1")));
}

// Separates three answers that are easily confused: a missing key, a key without the value, and a
// value that is empty. Reads report the first two alike as nothing, while an empty text comes back
// as a value.
void TstSettings::keysWithAndWithoutValues()
{
    SettingsStore &s = *m_store;
    const QString key = kSuite + QStringLiteral("\\Pusty");
    QVERIFY(!s.keyExists(key));
    s.createKey(key);
    QVERIFY(s.keyExists(key));
    QVERIFY(s.keyExists(kSuite));   // every key on the way was made
    QVERIFY(s.valueNames(key).isEmpty());
    QVERIFY(!s.value(key, QStringLiteral("Brak")));

    // An empty text is a value, not a missing one.
    QVERIFY(s.setValue(key, QStringLiteral("Folder"), textValue(QString())));
    QCOMPARE(s.text(key, QStringLiteral("Folder")), std::optional<QString>(QString()));

    // setValue never creates keys; writeText does.
    const QString missing = kSuite + QStringLiteral("\\Nie ma");
    QVERIFY(!s.setValue(missing, QStringLiteral("x"), textValue(QStringLiteral("1"))));
    QVERIFY(!s.keyExists(missing));
    QVERIFY(s.lastError().isEmpty());   // a miss is not a failure
    s.writeText(missing, QStringLiteral("x"), QStringLiteral("1"));
    QCOMPARE(s.text(missing, QStringLiteral("x")), std::optional<QString>(QStringLiteral("1")));

    // Reads of missing keys create nothing.
    QVERIFY(!s.text(QStringLiteral("Inny\\Klucz"), QStringLiteral("x")));
    QVERIFY(s.subkeys(QStringLiteral("Inny")).isEmpty());
    // Asked after the two reads above, which would have made "Inny" if reading created keys.
    QVERIFY(!s.keyExists(QStringLiteral("Inny")));
}

void TstSettings::valueTypes()
{
    using Type = SettingsStore::Type;
    SettingsStore &s = *m_store;
    const QString key = QStringLiteral("Typy");
    s.createKey(key);

    SettingsStore::Value number;
    number.type = Type::Number;
    // The largest 32-bit number. Going through a signed 32-bit type on the way would turn it into
    // -1, and the text form below would not be 4294967295.
    number.number = 0xFFFFFFFFu;
    QVERIFY(s.setValue(key, QStringLiteral("Liczba"), number));
    SettingsStore::Value bin;
    bin.type = Type::Binary;
    // The length is given because the data starts with a zero byte; taken as a C string it would
    // be empty. The zeros at both ends also show that the store keeps the bytes exactly.
    bin.bytes = QByteArray("\x00\x01\xff\x00", 4);
    QVERIFY(s.setValue(key, QStringLiteral("Dane"), bin));
    SettingsStore::Value emptyBin;
    emptyBin.type = Type::Binary;
    QVERIFY(s.setValue(key, QStringLiteral("Puste"), emptyBin));
    QVERIFY(s.setValue(key, QStringLiteral("Tekst"), textValue(QStringLiteral("zażółć gęślą jaźń"))));

    const auto n = s.value(key, QStringLiteral("liczba"));
    // The optional is tested before it is used in the same condition, and a failed QVERIFY
    // returns, so the line after it can read n->number.
    QVERIFY(n && n->type == Type::Number);
    QCOMPARE(n->number, 0xFFFFFFFFu);
    QCOMPARE(s.text(key, QStringLiteral("Liczba")), std::optional<QString>(QStringLiteral("4294967295")));

    const auto b = s.value(key, QStringLiteral("Dane"));
    QVERIFY(b && b->type == Type::Binary);
    QCOMPARE(b->bytes, bin.bytes);
    QVERIFY(!s.text(key, QStringLiteral("Dane")));   // binary has no text
    const auto e = s.value(key, QStringLiteral("Puste"));
    // Empty binary data must come back as a value of its type, neither as a missing value nor as
    // an empty text.
    QVERIFY(e && e->type == Type::Binary && e->bytes.isEmpty());

    QCOMPARE(s.text(key, QStringLiteral("Tekst")), std::optional<QString>(QStringLiteral("zażółć gęślą jaźń")));

    // A rewrite may change the type.
    QVERIFY(s.setValue(key, QStringLiteral("Dane"), textValue(QStringLiteral("7"))));
    QCOMPARE(s.value(key, QStringLiteral("Dane"))->type, Type::Text);
    QCOMPARE(s.text(key, QStringLiteral("Dane")), std::optional<QString>(QStringLiteral("7")));

    // A number that the store does not accept as a type: setValue() has to refuse it and leave no
    // value behind.
    SettingsStore::Value bogus;
    bogus.type = static_cast<Type>(2);
    QVERIFY(!s.setValue(key, QStringLiteral("Zły"), bogus));
    QVERIFY(!s.value(key, QStringLiteral("Zły")));
}

// The names are picked so that sorting would show: by letters the order would be alfa, Beta, Zeta,
// and by character code Beta, Zeta, alfa. Only creation order gives Zeta, alfa, Beta.
void TstSettings::enumerationInCreationOrder()
{
    SettingsStore &s = *m_store;
    for (const char *k : {"Zeta", "alfa", "Beta"})
        s.createKey(QStringLiteral("K\\") + QLatin1String(k));
    QCOMPARE(s.subkeys(QStringLiteral("K")), (QStringList{"Zeta", "alfa", "Beta"}));
    QVERIFY(s.deleteKey(QStringLiteral("K\\ALFA")));
    s.createKey(QStringLiteral("K\\Alfa"));   // re-created: now last, with its new case
    QCOMPARE(s.subkeys(QStringLiteral("K")), (QStringList{"Zeta", "Beta", "Alfa"}));

    for (const char *v : {"z", "a", "m"})
        s.writeText(QStringLiteral("K"), QLatin1String(v), QStringLiteral("1"));
    s.writeText(QStringLiteral("K"), QStringLiteral("Z"), QStringLiteral("2"));   // rewrite keeps place
    // Writing "Z" changed the value of "z" but neither its place nor its spelling.
    QCOMPARE(s.valueNames(QStringLiteral("K")), (QStringList{"z", "a", "m"}));
    // A key without subkeys and a key that does not exist both give an empty list; keyExists() is
    // what tells them apart.
    QVERIFY(s.subkeys(QStringLiteral("K\\Zeta")).isEmpty());
    QVERIFY(s.subkeys(QStringLiteral("Brak")).isEmpty());
    QVERIFY(s.valueNames(QStringLiteral("Brak")).isEmpty());
}

// The result says whether something was removed: the same call again, or the name of a value that
// exists only under another key, returns false. Taking values away leaves the key itself.
void TstSettings::deleteValue()
{
    SettingsStore &s = *m_store;
    s.writeText(QStringLiteral("K"), QStringLiteral("Jeden"), QStringLiteral("1"));
    s.writeText(QStringLiteral("K"), QStringLiteral("Dwa"), QStringLiteral("2"));
    QVERIFY(s.deleteValue(QStringLiteral("k"), QStringLiteral("JEDEN")));
    QVERIFY(!s.deleteValue(QStringLiteral("K"), QStringLiteral("Jeden")));
    QVERIFY(!s.deleteValue(QStringLiteral("Brak"), QStringLiteral("Dwa")));
    QCOMPARE(s.valueNames(QStringLiteral("K")), QStringList{QStringLiteral("Dwa")});
    QVERIFY(s.keyExists(QStringLiteral("K")));
}

void TstSettings::deleteKey()
{
    SettingsStore &s = *m_store;
    s.writeText(QStringLiteral("A\\B"), QStringLiteral("v"), QStringLiteral("1"));
    s.writeText(QStringLiteral("A"), QStringLiteral("w"), QStringLiteral("1"));
    // A refused delete must change nothing, so the subkey and the key's own value are both looked
    // at afterwards.
    QVERIFY(!s.deleteKey(QStringLiteral("A")));   // has a subkey
    QVERIFY(s.keyExists(QStringLiteral("A\\B")));
    QCOMPARE(s.text(QStringLiteral("A"), QStringLiteral("w")), std::optional<QString>(QStringLiteral("1")));

    QVERIFY(s.deleteKey(QStringLiteral("a\\b")));
    QVERIFY(!s.keyExists(QStringLiteral("A\\B")));
    QVERIFY(!s.deleteKey(QStringLiteral("A\\B")));
    s.createKey(QStringLiteral("A\\B"));   // comes back without its old values
    QVERIFY(s.valueNames(QStringLiteral("A\\B")).isEmpty());

    // The root is an empty path, and a lone separator comes to the same once separators are
    // dropped. Both are refused.
    QVERIFY(!s.deleteKey(QString()));      // the root stays
    QVERIFY(!s.deleteKey(QStringLiteral("\\")));
}

// Four values are set up: three at different depths inside Okno, which must all go, and one in its
// neighbour Inne, which must stay. The delete names the key in another case.
void TstSettings::deleteTree()
{
    SettingsStore &s = *m_store;
    const QString base = kSuite + QStringLiteral("\\Filtry");
    s.writeText(base + QStringLiteral("\\Okno\\Filtr 1\\Poziom 3\\Poziom 4"), QStringLiteral("v"),
                QStringLiteral("1"));
    s.writeText(base + QStringLiteral("\\Okno\\Filtr 2"), QStringLiteral("v"), QStringLiteral("2"));
    s.writeText(base + QStringLiteral("\\Okno"), QStringLiteral("v"), QStringLiteral("3"));
    s.writeText(base + QStringLiteral("\\Inne"), QStringLiteral("v"), QStringLiteral("4"));

    QVERIFY(s.deleteTree(base + QStringLiteral("\\OKNO")));
    QVERIFY(!s.keyExists(base + QStringLiteral("\\Okno")));
    QCOMPARE(s.subkeys(base), QStringList{QStringLiteral("Inne")});
    QCOMPARE(s.text(base + QStringLiteral("\\Inne"), QStringLiteral("v")),
             std::optional<QString>(QStringLiteral("4")));
    QVERIFY(!s.deleteTree(base + QStringLiteral("\\Okno")));

    // Nothing of the old tree remains under the same path.
    s.createKey(base + QStringLiteral("\\Okno\\Filtr 1\\Poziom 3"));
    // A store that removed only the top key could leave its descendants behind. Poziom 4 would
    // then show up again here, and the values 3 and 1 could return with their keys.
    QVERIFY(s.subkeys(base + QStringLiteral("\\Okno\\Filtr 1\\Poziom 3")).isEmpty());
    QVERIFY(s.valueNames(base + QStringLiteral("\\Okno")).isEmpty());
    QVERIFY(s.valueNames(base + QStringLiteral("\\Okno\\Filtr 1\\Poziom 3")).isEmpty());

    // An empty path would mean the whole store; deleteTree() refuses it and the other keys stay.
    QVERIFY(!s.deleteTree(QString()));
    QVERIFY(s.keyExists(kSuite));
}

void TstSettings::locationFromXdgConfigHome()
{
    // Both guards also run when a check fails midway. They are destroyed in reverse order, so the
    // instance path is reset first and the variable put back after it.
    const XdgConfigHomeGuard restoreXdg;
    auto restore = qScopeGuard([] { SettingsStore::setInstancePath(QString()); });

    const QString config = m_dir->filePath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString expected = config + QStringLiteral("/Wolvar Software/rejestr.db");
    QCOMPARE(SettingsStore::defaultPath(), expected);

    // The instance follows the default path and creates folder and file.
    SettingsStore::setInstancePath(QString());
    SettingsStore &inst = SettingsStore::instance();
    QCOMPARE(inst.filePath(), expected);
    inst.writeText(kSuite, QStringLiteral("x"), QStringLiteral("1"));
    QVERIFY(QFile::exists(expected));

    // Re-pointing keeps the same object, so references stay good.
    const QString other = m_dir->filePath(QStringLiteral("inny.db"));
    SettingsStore::setInstancePath(other);
    QCOMPARE(&SettingsStore::instance(), &inst);
    QCOMPARE(inst.filePath(), other);
    // The same object now reads the other file, which does not have the key written to the first
    // one.
    QVERIFY(!inst.keyExists(kSuite));

    qunsetenv("XDG_CONFIG_HOME");
    // Without the variable the path falls back to .config in the home folder.
    QCOMPARE(SettingsStore::defaultPath(), QDir::homePath() + QStringLiteral("/.config/Wolvar Software/rejestr.db"));
    qputenv("XDG_CONFIG_HOME", "relative/dir");   // not absolute: ignored
    QCOMPARE(SettingsStore::defaultPath(), QDir::homePath() + QStringLiteral("/.config/Wolvar Software/rejestr.db"));
}

void TstSettings::unusableFolderWritesNothing()
{
    // A plain file where the folder should be: nothing can be created.
    const QString blocker = m_dir->filePath(QStringLiteral("zajete"));
    {
        // The inner block closes the file at its end; its being there is all that matters.
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Set up before the store is built, because Qt Test only swallows a message announced
    // beforehand. The test also fails if no such warning comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Magazyn ustawień")));
    SettingsStore s(blocker + QStringLiteral("/rejestr.db"));   // must not throw
    QVERIFY(!s.lastError().isEmpty());
    QVERIFY(!s.isAvailable());
    // From here each call has to return its plain "nothing" or false while the store cannot be
    // opened, and lastError() must still be set at the end.
    s.writeText(kSuite, QStringLiteral("x"), QStringLiteral("1"));
    s.createKey(kSuite);
    QVERIFY(!s.keyExists(kSuite));
    QVERIFY(!s.text(kSuite, QStringLiteral("x")));
    QVERIFY(!s.setValue(QString(), QStringLiteral("x"), textValue(QStringLiteral("1"))));
    QVERIFY(s.subkeys(QString()).isEmpty());
    QVERIFY(!s.deleteTree(kSuite));
    QVERIFY(!s.lastError().isEmpty());

    // Once the way is free, the next call opens the store.
    QVERIFY(QFile::remove(blocker));
    // The same object recovers: no new SettingsStore is needed, and the write both clears the
    // error and can be read back.
    s.writeText(kSuite, QStringLiteral("x"), QStringLiteral("1"));
    QVERIFY(s.lastError().isEmpty());
    QCOMPARE(s.text(kSuite, QStringLiteral("x")), std::optional<QString>(QStringLiteral("1")));
}

// A full disk under the settings folder (a real one: a small file system of
// the test's own in a mount namespace of a child process; skipped where the
// system allows none), for a settings file still to be made and for one
// made while there was room: the failure names the full disk and the file
// in Polish, never the engine's "disk I/O error".
void TstSettings::fullDiskSaysSo()
{
    const QString folder = m_dir->filePath(QStringLiteral("pelny"));
    QVERIFY(QDir().mkpath(folder));
    const QString plik = folder + QStringLiteral("/Wolvar Software/rejestr.db");
    const auto child = fixture::odpowiedzDziecka([&] {
        const QByteArray dir = QFile::encodeName(folder);
        // The order matters: first a mount namespace of its own, then every mount in it made
        // private, and only then the 1 MB file system. Without the private step the new mount
        // could spread back to the system's own namespace. Any refusal, for instance for lack of
        // rights, answers SKIP.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", dir.constData(), "tmpfs", 0, "size=1m") != 0)
            return QByteArray("SKIP");
        // Everything the disk holds, in a file of its own.
        const auto zapelnij = [&] {
            // Unbuffered, so each write reaches the file system at once and the lack of room shows
            // in its result and not later on closing.
            QFile f(folder + QStringLiteral("/wypelnienie"));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                return;
            const QByteArray kawalek(4096, 'x');
            // Ends at the first write that is cut short or fails, which is when the disk is full.
            while (f.write(kawalek) == kawalek.size()) {
            }
        };
        const auto zwolnij = [&] { QFile::remove(folder + QStringLiteral("/wypelnienie")); };
        QByteArray answer;
        // First case: the disk is full before the store file exists. The block closes the store
        // before the filling is removed.
        zapelnij();
        {
            SettingsStore s(plik);
            s.createKey(kSuite);
            answer += "nowy: " + s.lastError().toUtf8() + '\n';
        }
        zwolnij();
        // Whatever the first case left is removed, so the second one begins with a new file.
        QFile::remove(plik);
        {
            SettingsStore s(plik);
            s.writeText(kSuite, QStringLiteral("Instancje"), QStringLiteral("1"));
            // The second case needs a good file to start from. This answer is a single line, so
            // the parent's count of two lines fails and the count check stops the test.
            if (!s.lastError().isEmpty())
                return "no room to prepare: " + s.lastError().toUtf8();
        }
        zapelnij();
        {
            // Second case: a good file is opened again, now with no room left to write in.
            SettingsStore s(plik);
            s.writeText(kSuite, QStringLiteral("Kolor tla"), QStringLiteral("1"));
            answer += "istniejacy: " + s.lastError().toUtf8() + '\n';
        }
        zwolnij();
        return answer;
    });
    QVERIFY(child);
    if (*child == "SKIP")
        QSKIP("No file system of the test's own can be mounted here.");
    // The answer holds one line for each case, "nowy: ..." and "istniejacy: ...". The newline at
    // its end would give an empty third part, which is skipped.
    const QStringList odpowiedzi = QString::fromUtf8(*child).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(odpowiedzi.size(), 2);
    for (const QString &o : odpowiedzi) {
        // The message has to name the folder that holds the file, written as the system writes
        // paths.
        QVERIFY2(o.contains(QStringLiteral("Brak miejsca na dysku z folderem ")
                            + QDir::toNativeSeparators(QFileInfo(plik).absolutePath())),
                 qPrintable(o));
        QVERIFY2(!o.contains(QStringLiteral("disk I/O error")) && !o.contains(QStringLiteral("Błąd bazy danych")),
                 qPrintable(o));
    }
}

// A file full of the letter x is no store. Writing, reading and deleting must all fail on it, and
// the file must keep every byte, since it may be somebody's data under a wrong name.
void TstSettings::notAStoreFileIsLeftAlone()
{
    const QString path = m_dir->filePath(QStringLiteral("smieci.db"));
    const QByteArray junk(4096, 'x');
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Magazyn ustawień")));
    SettingsStore s(path);
    s.writeText(kSuite, QStringLiteral("x"), QStringLiteral("1"));
    QVERIFY(!s.keyExists(kSuite));
    QVERIFY(!s.deleteKey(kSuite));
    QVERIFY(!s.lastError().isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), junk);
}

// Closing writes every setting into the file itself, also while another
// connection (another program of the suite) still has the file open: a copy
// of the file alone, without its "-wal" and "-shm" companions, holds them
// all. The store opens again on its next call.
void TstSettings::closedFileHoldsEverything()
{
    const QString file = m_store->filePath();
    // Held open on purpose. When the last connection closes, the database engine empties the
    // write-ahead log by itself; with this one still there, close() has to do it.
    SettingsStore inny(file);
    QVERIFY(inny.isAvailable());
    const QString key = kSuite + QStringLiteral("\\Pelikor");
    for (int i = 0; i < 300; ++i)
        m_store->writeText(key, QStringLiteral("Wartość %1").arg(i), QStringLiteral("tekst %1 ").arg(i).repeated(10));
    // Makes sure that there is something to move: were the log empty already, the check after
    // close() would prove nothing.
    QVERIFY(QFileInfo(file + QStringLiteral("-wal")).size() > 0);
    m_store->close();
    // QFileInfo gives size 0 for an empty file and for a missing one, so both ways of ending the
    // log pass.
    QCOMPARE(QFileInfo(file + QStringLiteral("-wal")).size(), 0);

    const QString kopia = m_dir->filePath(QStringLiteral("kopia/rejestr.db"));
    // QFile::copy() does not make folders. The copy gets a folder of its own, where no companion
    // files lie beside it.
    QVERIFY(QDir().mkpath(QFileInfo(kopia).path()));
    QVERIFY(QFile::copy(file, kopia));
    SettingsStore zKopii(kopia);
    QCOMPARE(zKopii.valueNames(key).size(), 300);
    QCOMPARE(zKopii.text(key, QStringLiteral("Wartość 299")),
             std::optional<QString>(QStringLiteral("tekst 299 ").repeated(10)));

    // The closed store opens again for this write, and the connection that was open all along sees
    // the value.
    m_store->writeText(key, QStringLiteral("Po zamknięciu"), QStringLiteral("1"));
    QCOMPARE(inny.text(key, QStringLiteral("Po zamknięciu")), std::optional<QString>(QStringLiteral("1")));
}

void TstSettings::crossProcessVisibility()
{
    // Both sides use the default location, which the child inherits through
    // XDG_CONFIG_HOME; the parent keeps its store open all along.
    const XdgConfigHomeGuard restoreXdg;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("cfg"))));
    SettingsStore s(SettingsStore::defaultPath());
    const QString key = kSuite + QStringLiteral("\\Kreator");

    s.writeText(key, QStringLiteral("Stan"), QStringLiteral("start"));
    QString out;
    // The child asks for "STAN", so the other process must ignore case as well.
    QCOMPARE(runChild({"read", "-", key, "STAN"}, &out), 0);
    QCOMPARE(out, QStringLiteral("start"));

    // The child reads its own write back before it returns 0; the parent's read then shows that a
    // store opened earlier sees the change.
    QCOMPARE(runChild({"write", "-", key, "Stan", QStringLiteral("gotowe ąę")}), 0);
    QCOMPARE(s.text(key, QStringLiteral("Stan")), std::optional<QString>(QStringLiteral("gotowe ąę")));

    QCOMPARE(runChild({"write", "-", key + QStringLiteral("\\Nowy"), "v", "1"}), 0);
    QCOMPARE(s.subkeys(key), QStringList{QStringLiteral("Nowy")});

    QCOMPARE(runChild({"deltree", "-", key}), 0);
    QVERIFY(!s.keyExists(key));
    QVERIFY(s.keyExists(kSuite));

    // The child has deleted this key behind the parent's back. The parent must make it again and
    // not write to something it remembers of the old one.
    s.writeText(key, QStringLiteral("Stan"), QStringLiteral("znowu"));
    QCOMPARE(runChild({"read", "-", key, "Stan"}, &out), 0);
    QCOMPARE(out, QStringLiteral("znowu"));
}

void TstSettings::concurrentWritersLoseNothing()
{
    // Several processes start on a store that does not exist yet and write
    // into one key at the same time; creating the file must not trip any of
    // them, and the busy timeout makes them take turns, so every value lands.
    const QString file = m_dir->filePath(QStringLiteral("nowy/rejestr.db"));
    const QString key = kSuite + QStringLiteral("\\Wspolny");
    constexpr int kChildren = 4;
    constexpr int kEach = 50;
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int c = 0; c < kChildren; ++c) {
        auto p = std::make_unique<QProcess>();
        // The children's output goes straight to the test log; nobody here reads it from a pipe.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QLatin1String(kChildSwitch), "writemany", file, key,
                  QStringLiteral("p%1_").arg(c), QString::number(kEach)});
        procs.push_back(std::move(p));
    }
    // Opened without waiting for the children, so the parent takes part both in the race to create
    // the file and in the writing.
    SettingsStore s(file);
    for (int i = 0; i < kEach; ++i)
        s.writeText(key, QStringLiteral("parent_%1").arg(i), QString::number(i));
    for (auto &p : procs) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    QVERIFY(s.lastError().isEmpty());
    const QStringList names = s.valueNames(key);
    // Four children and the parent with 50 values each: (4 + 1) × 50 = 250. The prefixes p0_ to
    // p3_ and parent_ keep all names apart, so a lower count means a lost write.
    QCOMPARE(names.size(), (kChildren + 1) * kEach);
    for (int c = 0; c < kChildren; ++c)
        QCOMPARE(s.text(key, QStringLiteral("p%1_%2").arg(c).arg(kEach - 1)),
                 std::optional<QString>(QString::number(kEach - 1)));
}

// Written out in place of QTEST_MAIN, because the child mode has to be picked before Qt Test reads
// the command line and rejects a switch it does not know.
int main(int argc, char **argv)
{
    // Needed in both modes; the tests also ask it for the path of this binary to start the
    // children.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QLatin1String(kChildSwitch))
        return childMain(args.mid(2));
    TstSettings tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_settings.moc"
