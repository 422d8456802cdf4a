// The main window as the user meets it: start-up without a database, the
// single-instance question, the program context on the demo company, the
// header switches, what closing saves, the pickers and the commands.

#include "core/rozmowa.h"
#include "core/rozmowatest.h"
#include "core/parametrtest.h"
#include "dictionaries/dajSWBIO.h"
#include "dictionaries/dajSWKON.h"
#include "dictionaries/dokSWBIO.h"
#include "dictionaries/dokSWKON.h"
#include "dictionaries/karSWKON.h"
#include "dictionaries/slownikokno.h"
#include "dictionaries/slowniki.h"
#include "transfers/forms/dokBAPBK.h"
#include "transfers/forms/karBAPBK.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"
#include "core/programsettings.h"
#include "core/basepar.h"
#include "core/bazacheck.h"
#include "core/baza.h"
#include "core/forms/dlgError.h"
#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/registry.h"
#include "fixtures/testenv.h"
#include "fixtures/wejscie.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/formservices.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/bazakomendy.h"
#include "main_window/mdiMenu.h"
#include "main_window/startup.h"
#include "platform/controls/wolcombo.h"
#include "numbering/numbering.h"
#include "platform/db/dberror.h"
#include "platform/db/uselock.h"
#include "platform/settings/settingsstore.h"
#include "reports/drukarka.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <csignal>
#include <deque>
#include <optional>

using namespace forms_common;
using main_window::mdiMenu;
using platform::controls::WolCombo;

namespace {

QStringList g_calls;

class DbWindow : public QWidget, public WndBaseChange {
public:
    explicit DbWindow(const QString &name, QWidget *parent = nullptr)
        : QWidget(parent, parent ? Qt::Tool : Qt::WindowFlags())
    {
        setObjectName(name);
        setWindowTitle(name);
        FormLoaded(this);
    }
    void BaseChange() override
    {
        g_calls << objectName() + QStringLiteral(".BaseChange:") + QFileInfo(core::BazaDb.path()).fileName();
    }
};

class MonthList : public QWidget, public WndMonthChange, public WndRejestrChange {
public:
    explicit MonthList(const QString &name)
    {
        setObjectName(name);
        FormTagSet(this, QStringLiteral("kartoteka"));
        FormLoaded(this);
    }
    void MonthChange() override { g_calls << objectName() + QStringLiteral(".MonthChange"); }
    void RejestrChange() override { g_calls << objectName() + QStringLiteral(".RejestrChange"); }
};

QAction *button(mdiMenu &mdi, const QString &tip)
{
    for (QAction *b : mdi.toolButtons())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

qint64 idOf(platform::db::Database &db, const QString &sql)
{
    return db.scalar(sql).toLongLong();
}

// The program itself on the demo company made by the wizard, in a folder of
// its own (HOME and the XDG folders point into it), with the user's choice
// that the program keeps its place at exit.
class ProgramNaDemo {
public:
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString klucz = core::kKluczPakiet + QStringLiteral("\\Pelikor");

    QString bazy() const { return dir.filePath(QStringLiteral("xdg_data_home/Wolvar Software/Bazy")); }
    QString ustawienia() const { return dir.filePath(QStringLiteral("xdg_config_home/Wolvar Software/rejestr.db")); }

    // False when the demo company could not be made.
    bool przygotuj()
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.insert(QString::fromLatin1(name), dir.filePath(QString::fromLatin1(name).toLower()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!dir.isValid() || !QDir().mkpath(bazy()) || wizard({QStringLiteral("--demo"), demo()}) != 0)
            return false;
        platform::settings::SettingsStore(ustawienia()).writeText(klucz, QStringLiteral("Zapisz przy wyjsciu"),
                                                                  QStringLiteral("1"));
        // The login answered as the start-up benchmark does.
        env.insert(QStringLiteral("PELIKOR_START_LOGIN"), QStringLiteral("AD"));
        env.insert(QStringLiteral("PELIKOR_START_HASLO"), QStringLiteral("demo"));
        return true;
    }
    QString demo() const { return QDir(bazy()).filePath(QStringLiteral("Demo.mdb")); }

    // Starts a program in this environment; the process is running once the
    // call returns true.
    bool start(QProcess &p, const QString &program, const QStringList &args = {})
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, args);
        return p.waitForStarted(30000);
    }
    // Its exit code once it ended on its own; -1 for a crash or no end in time.
    static int koniec(QProcess &p)
    {
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Starts the program with PELIKOR_START_QUIT set to `quit`.
    bool startProgram(QProcess &p, const QString &quit)
    {
        env.insert(QStringLiteral("PELIKOR_START_QUIT"), quit);
        return start(p, QStringLiteral(PELIKOR_PROGRAM));
    }
    int wizard(const QStringList &args)
    {
        QProcess p;
        return start(p, QStringLiteral(PELIKOR_BAZOMIR), args) ? koniec(p) : -1;
    }

    // True when no process holds the file at `path` open (its use lock is
    // free for maintenance).
    static bool wolny(const QString &path)
    {
        try {
            platform::db::ExclusiveUse use(path);
            return true;
        } catch (const platform::db::DbError &) {
            return false;
        }
    }

    // The program closed its files: the database's and the settings' use
    // locks are free, the settings' log is empty, and the settings file
    // alone (copied without its "-wal" and "-shm" companions, as a user
    // backs it up) holds "Baza" as the program saved it at its end.
    void sprawdzZamkniete(const QString &baza)
    {
        QVERIFY(wolny(demo()));
        QVERIFY(wolny(ustawienia()));
        QCOMPARE(QFileInfo(ustawienia() + QStringLiteral("-wal")).size(), 0);
        const QString kopia = dir.filePath(QStringLiteral("kopia/rejestr.db"));
        QFile::remove(kopia);
        QVERIFY(QDir().mkpath(QFileInfo(kopia).path()));
        QVERIFY(QFile::copy(ustawienia(), kopia));
        platform::settings::SettingsStore zKopii(kopia);
        QCOMPARE(zKopii.text(klucz, QStringLiteral("Baza")), std::optional<QString>(baza));
        QCOMPARE(zKopii.text(klucz, QStringLiteral("Miesiac")),
                 std::optional<QString>(QString::number(QDate::currentDate().month())));
        QVERIFY(zKopii.keyExists(core::kKluczBazy + QStringLiteral("\\Demo")));
    }
};

// A window opened as the user opens it, with input typed and not saved,
// and the button that closes it with the question.
struct Wpisane {
    QWidget *okno = nullptr;
    QPushButton *zamknij = nullptr;
};

// "dokBAPBK" from the transfer list, "dokSWBIO" from the person picker,
// "dokSWKON" from the contractor list, "sloSWGKO" from the "Słownik" menu.
Wpisane wpisz(mdiMenu &mdi, const QString &nazwa)
{
    if (nazwa == QLatin1String("dokBAPBK")) {
        mdi.runCommand(QStringLiteral("mnuKarPrzelewy"));
        if (!transfers::karBAPBK::Zaladowany())
            return {};
        transfers::karBAPBK::Zaladowany()->cmdNowy->click();
        auto *e = forms_common::DokOkno::Zaladowany<transfers::dokBAPBK>(nazwa);
        if (!e)
            return {};
        QTest::keyClicks(e->txtTytul, QStringLiteral("Test porzucony"));
        QTest::keyClicks(e->txtKwota, QStringLiteral("10"));
        return {e, e->cmdZamknij};
    }
    if (nazwa == QLatin1String("dokSWBIO")) {
        dictionaries::dajSWBIO *picker = dictionaries::dajSWBIO::Otworz(&mdi);
        if (!picker)
            return {};
        picker->cmdNowy->click();
        auto *e = dictionaries::dokSWBIO::zaladowany();
        if (!e)
            return {};
        QTest::keyClicks(e->txtNazwisko, QStringLiteral("Porzucony"));
        return {e, e->cmdAnuluj};
    }
    if (nazwa == QLatin1String("dokSWKON")) {
        dictionaries::karSWKON *lista = dictionaries::KontrahenciOtworz();
        if (!lista)
            return {};
        lista->cmdNowy_Click();
        auto *e = dictionaries::dokSWKON::zaladowany();
        if (!e)
            return {};
        QTest::keyClicks(e->txtNazwa, QStringLiteral("Porzucony"));
        return {e, e->cmdAnuluj};
    }
    dictionaries::SlownikOkno *s = dictionaries::SlownikOtworz(nazwa, &mdi);
    if (!s)
        return {};
    s->cmdNowy_Click();
    auto *pole = qobject_cast<QLineEdit *>(s->focusWidget());
    if (!pole)
        return {};
    QTest::keyClicks(pole, QStringLiteral("Porzucona"));
    return {s, s->cmdZamknij};
}

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { m_zalogowany.emplace(); }
    void cleanup();

    void startWithoutDatabaseDisablesDatabaseCommands();
    void startWithDemoDatabaseLogsIn();
    void startWithUnwritableSettingsSaysSo();
    void programEndsWithSettingsInTheirFile();
    void endSignalEndsProgramAsZakoncz_data();
    void endSignalEndsProgramAsZakoncz();
    void sigtermAsksNothingAndStoresNothingUnsaved();
    void instanceCheck_data();
    void instanceCheck();
    void secondCopyQuestionOverSplash();
    void programBaseInitLoadsContext();
    void registerWithoutTemplateCountsAsNone();
    void nothingRememberedChoosesFirstRegistersAndThisMonth();
    void siblingProgramsShowSettlements_data();
    void siblingProgramsShowSettlements();
    void headerSwitchesUpdateContextAndTellWindows();
    void userChangeKeepsRegisterStillOffered();
    void hiddenRegistersLeftOutOfHeaderCombos();
    void hiddenTransferRegisterLeftOutAtLogin();
    void registerHiddenMeanwhileNeverCurrent_data();
    void registerHiddenMeanwhileNeverCurrent();
    void longUserNameCutInStatusBar();
    void statusBarShowsTextsClean();
    void closingSavesContext_data();
    void closingSavesContext();
    void databaseSwitch_data();
    void databaseSwitch();
    void databaseSwitchWithUnsavedEditor();
    void exitAsksOnlyAboutEditorsOnScreen_data();
    void exitAsksOnlyAboutEditorsOnScreen();
    void exitAsksEveryQuestionFirst_data();
    void exitAsksEveryQuestionFirst();
    void minimisingHidesPickersForGood();
    void documentsOnlyLevel_data();
    void documentsOnlyLevel();
    void commandsAndToolButtons();
    void updaterSaysWhatToDo();
    void wizardCommandSaysHowToUseIt();
    void printCommandsFollowLevelAndDatabase_data();
    void printCommandsFollowLevelAndDatabase();
    void registerRequiredQuestion();
    void statusPanels();

private:
    mdiMenu *openWithDemo(TestEnv &env);
    // The texts of the messages a main window command shows, each answered OK.
    QStringList messagesOf(const QString &command);
    // The demo company as the program opens it for work: on the handy
    // list, writable, the administrator AD logged in.
    void openForWork(TestEnv &env);
    QPointer<mdiMenu> m_mdi;
    std::optional<fixture::Zalogowany> m_zalogowany;   // the user and the context, put back after each test
};

void TstMainWindow::cleanup()
{
    core::KomunikatPresenterSet({});
    main_window::StartConnectSet({});
    for (QWidget *w : LoadedForms())
        if (w != m_mdi)
            delete FormFrame(w);
    delete m_mdi;
    m_zalogowany.reset();
    core::ProgramTytulSet({});
    core::BaseDisconnect();
    core::BazaLista.clear();
    core::KomunikatPresenterSet({});
    g_calls.clear();
}

mdiMenu *TstMainWindow::openWithDemo(TestEnv &env)
{
    core::RegPakietKeyCreate();
    if (!core::BaseConnect(env.databasePath(), env.password(), false, false))
        qFatal("the test database does not open");
    m_mdi = new mdiMenu;
    m_mdi->show();
    return m_mdi;
}

QStringList TstMainWindow::messagesOf(const QString &command)
{
    QStringList shown;
    core::KomunikatPresenterSet([&](core::MessageBox::Icon, const QString &, const QString &text,
                                    core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        shown << text;
        return core::MessageBox::Ok;
    });
    m_mdi->runCommand(command);
    core::KomunikatPresenterSet({});
    return shown;
}

void TstMainWindow::openForWork(TestEnv &env)
{
    openWithDemo(env)->ProgramBaseInit();
    m_zalogowany->uzytkownik(QStringLiteral("AD"), QStringLiteral("E+W"), true, true);
    core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), false, QStringLiteral("AD")}};
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->addEntry(QStringLiteral("Firma"), env.databasePath());
    m_mdi->cmbBaza->setListIndex(0);
    m_mdi->cmbBaza->setBlockClick(false);
}

void TstMainWindow::startWithoutDatabaseDisablesDatabaseCommands()
{
    TestEnv::Options o;
    o.createDatabase = false;
    TestEnv env(o);
    QVERIFY(env.isValid());
    // Mail attachments of earlier runs: the start removes those older than
    // a day and keeps the others for mails not sent yet.
    const QString poczta = env.path(QStringLiteral("cache/pelikor/poczta"));
    QVERIFY(QDir().mkpath(poczta));
    for (const auto &[nazwa, wiek] : {std::pair{"Raport.pdf", -3}, std::pair{"Raport (2).pdf", 0}}) {
        QFile f(poczta + QLatin1Char('/') + QString::fromUtf8(nazwa));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(wiek), QFileDevice::FileModificationTime));
    }
    m_mdi = main_window::Main();
    QVERIFY(m_mdi);
    QVERIFY(m_mdi->isVisible());
    QVERIFY(!QFileInfo::exists(poczta + QStringLiteral("/Raport.pdf")));
    QVERIFY(QFileInfo::exists(poczta + QStringLiteral("/Raport (2).pdf")));
    QVERIFY2(!FormIsLoaded(QStringLiteral("frmSplash")), "the main window's load closes the splash");
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(core::RegRead(core::ProgramKlucz, QStringLiteral("Instancje")), QStringLiteral("1"));
    QCOMPARE(core::RegRead(core::ProgramKlucz, QStringLiteral("Kolor tla")), QStringLiteral("-2147483624"));
    QCOMPARE(core::KolorTla, QStringLiteral("-2147483624"));
    QVERIFY2(main_window::HelpFile().endsWith(QStringLiteral("/Pelikor.html")), qPrintable(main_window::HelpFile()));
    QVERIFY(!m_mdi->mdiTimer->isActive());

    const QStringList off{"mnuBazaNazwa", "mnuNarzOdtworz", "mnuNarzArchiw", "mnuNarzZapisz", "mnuNarzDefrag",
                          "mnuNarzNapraw", "mnuNarzImport", "mnuBazaDrukuj", "mnuBazaUstawStyl", "mnuBazaZab",
                          "mnuBazaUzyt", "mnuNarzZmienUzyt", "mnuKartoteka", "mnuSlownik", "mnuParametry",
                          "mnuRaport", "mnuParRejestr", "mnuNarzKreRejKasa", "mnuNarzKreRejBank",
                          "mnuNarzKreRejPrzel"};
    for (const QString &name : off)
        QVERIFY2(!m_mdi->menuCommand(name)->isEnabled(), qPrintable(name));
    const QStringList on{"mnuBazaOtworz", "mnuNarzKreator", "mnuBazaLista", "mnuBazaUstawDruk", "mnuBazaUstawMarg",
                         "mnuZakoncz", "mnuEdycja", "mnuOkno", "mnuPomoc"};
    for (const QString &name : on)
        QVERIFY2(m_mdi->menuCommand(name)->isEnabled(), qPrintable(name));
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuBazaOtworz"))->text(), QStringLiteral("&Otwórz..."));
    for (QAction *b : m_mdi->toolButtons())
        if (!b->isSeparator())
            QVERIFY2(!b->isEnabled(), qPrintable(b->toolTip()));
    for (const char *c : {"cmbBaza", "cmbKasaRejestr", "cmbBankRejestr", "cmbPbkRejestr", "cmbOkres"})
        QVERIFY2(!m_mdi->headerControl(QString::fromLatin1(c))->isEnabled(), c);
}

// Settings that cannot be written (here: a file stands where their folder
// should be made) are said in a window as the program starts; the program
// still starts, with no database.
void TstMainWindow::startWithUnwritableSettingsSaysSo()
{
    TestEnv::Options o;
    o.createDatabase = false;
    TestEnv env(o);
    QVERIFY(env.isValid());
    {
        QFile f(env.path(QStringLiteral("zajete")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString ustawienia = env.path(QStringLiteral("zajete/Wolvar Software/rejestr.db"));
    platform::settings::SettingsStore::setInstancePath(ustawienia);
    QStringList shown;
    core::KomunikatPresenterSet([&](core::MessageBox::Icon, const QString &, const QString &text,
                                    core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        shown << text;
        return core::MessageBox::Ok;
    });
    m_mdi = main_window::Main();
    QVERIFY(m_mdi);
    QVERIFY(m_mdi->isVisible());
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith(QStringLiteral("Ustawienia programu nie mogą być zapisane w pliku ")
                                 + QDir::toNativeSeparators(ustawienia)),
             qPrintable(shown[0]));
    QVERIFY(shown[0].contains(QStringLiteral("nie zapamięta listy baz danych")));
    QVERIFY(!m_mdi->menuCommand(QStringLiteral("mnuNarzDefrag"))->isEnabled());
    QVERIFY(!QFileInfo::exists(ustawienia));
}

void TstMainWindow::startWithDemoDatabaseLogsIn()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    QVERIFY(env.isValid());
    env.db().execute(QStringLiteral("UPDATE dboso SET haslo = NULL"));
    core::RegBaseKeySave(QStringLiteral("Firma"), env.databasePath());
    // The login answered as the start-up benchmark does.
    qputenv("PELIKOR_START_QUIT", "1");
    qputenv("PELIKOR_START_LOGIN", "AD");
    qputenv("PELIKOR_START_HASLO", "");
    m_mdi = main_window::Main();
    qunsetenv("PELIKOR_START_QUIT");
    qunsetenv("PELIKOR_START_LOGIN");
    qunsetenv("PELIKOR_START_HASLO");
    QVERIFY(m_mdi);
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(core::BazaDb.path(), env.databasePath());
    QCOMPARE(core::UzytkownikId, QStringLiteral("AD"));
    QCOMPARE(m_mdi->cmbBaza->text(), QStringLiteral("Firma"));
    QCOMPARE(m_mdi->statusPanel(2)->text(), core::UzytkownikNazwa + QLatin1Char(' '));
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuKartoteka"))->isEnabled());
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuBazaUzyt"))->isEnabled());
    QVERIFY(!m_mdi->menuCommand(QStringLiteral("mnuBazaDrukuj"))->isEnabled());
    QVERIFY(m_mdi->cmbKasaRejestr->entryCount() > 0);
    QVERIFY(m_mdi->cmbOkres->entryCount() > 0);

    // The numbering and balance routines speak to the user, not only to the log.
    QStringList shown;
    core::KomunikatPresenterSet([&](core::MessageBox::Icon icon, const QString &, const QString &text,
                                    core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        if (icon == core::MessageBox::Warning)
            shown << text;
        return core::MessageBox::Ok;
    });
    // A register that does not exist has no numbering: the user is told.
    qint32 licznik = 0;
    QDate dzien;
    QVERIFY(registers::NumerOstatni(core::BazaDb, QStringLiteral("kadok"), QStringLiteral("swrka"),
                                    QStringLiteral("data"), 999999, QDate(2024, 5, 1), licznik, dzien,
                                    core::RozmowaOkna())
                .isEmpty());
    core::KomunikatPresenterSet({});
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.front().startsWith(QStringLiteral("Brak definicji sposobu numeracji.")));
}

// The program itself, started and ended as the start-up benchmark does it,
// on the demo company: when it has ended, the settings file alone holds
// what the program saved as it closed, and the database is closed (its use
// lock gone).
void TstMainWindow::programEndsWithSettingsInTheirFile()
{
    ProgramNaDemo program;
    QVERIFY(program.przygotuj());
    QProcess p;
    QVERIFY(program.startProgram(p, QStringLiteral("1")));
    QCOMPARE(ProgramNaDemo::koniec(p), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("polaczona=1 uzytkownik=AD okno=1")), qPrintable(out));
    program.sprawdzZamkniete(QStringLiteral("Demo"));
}

namespace {

// Which signals the process `pid` catches and which it ignores, from its
// status in /proc: the masks "SigCgt" and "SigIgn".
std::pair<quint64, quint64> caughtAndIgnored(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    quint64 caught = 0, ignored = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:"))
                caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
            else if (line.startsWith("SigIgn:"))
                ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
        }
    return {caught, ignored};
}

quint64 bit(int sygnal) { return quint64(1) << (sygnal - 1); }

} // namespace

void TstMainWindow::endSignalEndsProgramAsZakoncz_data()
{
    QTest::addColumn<int>("sygnal");
    QTest::addColumn<bool>("ignoredAtStart");
    QTest::newRow("SIGTERM, the session ends") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP) << false;
    QTest::newRow("SIGINT, Ctrl+C in the terminal") << int(SIGINT) << false;
    QTest::newRow("SIGHUP ignored at start (nohup)") << int(SIGHUP) << true;
    QTest::newRow("SIGINT ignored at start (a background job)") << int(SIGINT) << true;
}

// A SIGTERM (the desktop session ending), a SIGHUP (its terminal closed)
// or a SIGINT (Ctrl+C in it) ends the running program as "Zakończ" does:
// normally, with its place kept and the database and the settings file
// closed, as above. A SIGHUP or SIGINT the program was started to ignore
// stays ignored, and a SIGTERM still ends it.
void TstMainWindow::endSignalEndsProgramAsZakoncz()
{
    QFETCH(int, sygnal);
    QFETCH(bool, ignoredAtStart);
    ProgramNaDemo program;
    QVERIFY(program.przygotuj());
    QProcess p;
    p.setChildProcessModifier([sygnal, ignoredAtStart] {
        for (const int s : {SIGHUP, SIGINT})
            ::signal(s, SIG_DFL);
        if (ignoredAtStart)
            ::signal(sygnal, SIG_IGN);
    });
    QVERIFY(program.startProgram(p, QStringLiteral("SIGTERM")));
    QString out;
    while (!out.contains(QLatin1Char('\n')) && p.waitForReadyRead(120000))
        out += QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("polaczona=1 uzytkownik=AD okno=1")), qPrintable(out));
    // Running, with the database and the settings open.
    QCOMPARE(p.state(), QProcess::Running);
    QVERIFY(!ProgramNaDemo::wolny(program.demo()));
    QVERIFY(!ProgramNaDemo::wolny(program.ustawienia()));
    const auto [caught, ignored] = caughtAndIgnored(p.processId());
    QVERIFY(caught & bit(SIGTERM));
    QCOMPARE(bool(caught & bit(sygnal)), !ignoredAtStart);
    QCOMPARE(bool(ignored & bit(sygnal)), ignoredAtStart);

    QCOMPARE(::kill(pid_t(p.processId()), sygnal), 0);
    if (ignoredAtStart)
        QCOMPARE(::kill(pid_t(p.processId()), SIGTERM), 0);
    QCOMPARE(ProgramNaDemo::koniec(p), 0);
    program.sprawdzZamkniete(QStringLiteral("Demo"));
}

// The end on SIGTERM asks nothing and stores nothing a window holds
// unsaved: the editor with typed text is neither asked about nor saved,
// while the program's place is kept as at every end; the event loops are
// told to end.
void TstMainWindow::sigtermAsksNothingAndStoresNothingUnsaved()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    QVERIFY(env.isValid());
    platform::db::Database &db = env.db();
    const QString kontrahenci = QStringLiteral("SELECT count(*) FROM swkon");
    const qint64 przed = idOf(db, kontrahenci);
    core::RegPakietKeyCreate();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("1"));
    main_window::StartConnectSet([&](mdiMenu &mdi) {
        core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), false, QStringLiteral("AD")}};
        mdi.cmbBaza->setBlockClick(true);
        mdi.cmbBaza->addEntry(QStringLiteral("Firma"), env.databasePath());
        mdi.cmbBaza->setListIndex(0);
        mdi.cmbBaza->setBlockClick(false);
        const bool connected = core::BaseConnect(env.databasePath(), QString(), false, false);
        mdi.ProgramBaseInit();
        return connected;
    });
    m_mdi = main_window::Main();
    QVERIFY(m_mdi);
    m_zalogowany->uzytkownik(QStringLiteral("AD"), QStringLiteral("E+W"), true, true);
    Komunikaty boxes;
    boxes.odpowiedz = core::MessageBox::Yes;
    dictionaries::karSWKON *lista = dictionaries::KontrahenciOtworz();
    QVERIFY(lista);
    lista->cmdNowy_Click();
    auto *edytor = dictionaries::dokSWKON::zaladowany();
    QVERIFY(edytor);
    QTest::keyClicks(edytor->txtNazwa, QStringLiteral("Porzucony"));
    QVERIFY(edytor->DaneZmienione());

    main_window::ZakonczenieNaSygnal();
    QVERIFY(!main_window::ZakonczenieBezPytan());
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_VERIFY(main_window::ZakonczenieBezPytan());
    QVERIFY2(boxes.shown.empty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
    QCOMPARE(idOf(db, kontrahenci), przed);
    QCOMPARE(core::RegRead(core::ProgramKlucz, QStringLiteral("Baza")), QStringLiteral("Firma"));
    // The end reached every event loop: one started now returns at once.
    QEventLoop loop;
    QTimer::singleShot(60000, &loop, [&loop] { loop.exit(1); });
    QCOMPARE(loop.exec(), -1);
    // The application's loop takes the request and ends, so the loops of
    // the tests that follow run again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TstMainWindow::instanceCheck_data()
{
    QTest::addColumn<QString>("instancje");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("title");
    QTest::newRow("several allowed") << "1" << true << 0 << false << false << "Pelikor";
    QTest::newRow("none running") << "0" << false << 0 << false << false << "Pelikor";
    QTest::newRow("running, no") << "0" << true << int(core::MessageBox::No) << true << true << "Pelikor";
    QTest::newRow("running, yes") << "0" << true << int(core::MessageBox::Yes) << true << false << "Pelikor(1)";
}

void TstMainWindow::instanceCheck()
{
    QFETCH(QString, instancje);
    QFETCH(bool, running);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, ends);
    QFETCH(QString, title);
    TestEnv::Options o;
    o.createDatabase = false;
    TestEnv env(o);
    core::RegPakietKeyCreate();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Instancje"), instancje);

    // The running copy: a main window answering on the socket.
    m_mdi = new mdiMenu;
    m_mdi->showNormal();
    QLocalServer::removeServer(main_window::InstanceSocketName(QStringLiteral("Pelikor")));
    if (running)
        main_window::InstanceListen();

    QString question, questionTitle;
    core::KomunikatPresenterSet([&](core::MessageBox::Icon, const QString &t, const QString &text,
                                    core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        questionTitle = t;
        question = text;
        return core::MessageBox::StandardButton(answer);
    });
    QCOMPARE(main_window::InstanceCheck(), ends);
    QCOMPARE(!question.isEmpty(), asked);
    if (asked) {
        QCOMPARE(questionTitle, QStringLiteral("Program Pelikor"));
        QCOMPARE(question, QStringLiteral("Aplikacja o nazwie Pelikor została już uruchomiona. "
                                          "Uruchomić drugą kopię aplikacji?"));
    }
    QCOMPARE(core::ProgramTytul(), title);
    if (ends)
        QTRY_VERIFY2(m_mdi->isMaximized(), "the running copy comes to the front maximised");
    QLocalServer::removeServer(main_window::InstanceSocketName(QStringLiteral("Pelikor")));
}

// A second copy started while "Instancje" is "0": its question comes up
// over the splash, seen whole (no window that stays on top covers it), and
// is answered with the mouse; "Nie" ends this copy and brings the running
// one to the front.
void TstMainWindow::secondCopyQuestionOverSplash()
{
    TestEnv::Options o;
    o.createDatabase = false;
    TestEnv env(o);
    core::RegPakietKeyCreate();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Instancje"), QStringLiteral("0"));
    m_mdi = new mdiMenu;
    m_mdi->showNormal();
    QLocalServer::removeServer(main_window::InstanceSocketName(QStringLiteral("Pelikor")));
    main_window::InstanceListen();
    const auto porzadek = qScopeGuard(
        [] { QLocalServer::removeServer(main_window::InstanceSocketName(QStringLiteral("Pelikor"))); });

    QString pytanie, zakryte;
    bool kliknieto = false;
    QTimer obserwator;
    obserwator.setInterval(10);
    connect(&obserwator, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        obserwator.stop();
        pytanie = box->text();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != box && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)
                && w->frameGeometry().intersects(box->frameGeometry()))
                zakryte += w->objectName() + QLatin1Char(' ');
        kliknieto = fixture::kliknijOknem(box->button(QMessageBox::No));
    });
    obserwator.start();
    QPointer<mdiMenu> drugi = main_window::Main();
    obserwator.stop();
    QCOMPARE(pytanie, QStringLiteral("Aplikacja o nazwie Pelikor została już uruchomiona. "
                                     "Uruchomić drugą kopię aplikacji?"));
    QVERIFY2(zakryte.isEmpty(), qPrintable(QStringLiteral("the question is covered by: ") + zakryte));
    QVERIFY(kliknieto);
    QVERIFY(!drugi);
    QVERIFY(!FormIsLoaded(QStringLiteral("frmSplash")));
    QTRY_VERIFY2(m_mdi->isMaximized(), "the running copy comes to the front maximised");
}

void TstMainWindow::programBaseInitLoadsContext()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    QVERIFY(env.isValid());
    platform::db::Database &db = env.db();
    const qint64 kasa = idOf(db, QStringLiteral("SELECT indrka FROM swrka"));
    const qint64 bank = idOf(db, QStringLiteral("SELECT indrba FROM swrba"));
    const qint64 pbk = idOf(db, QStringLiteral("SELECT indrpb FROM swrpb"));
    const qint64 konto = idOf(db, QStringLiteral("SELECT Indrch FROM swrpb"));
    core::RegPakietKeyCreate();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rejestr kasowy"), QString::number(kasa));
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rejestr bankowy"), QString::number(bank));
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rejestr przelewow"), QString::number(pbk));
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Miesiac"), QStringLiteral("3"));
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rok"), QString::number(QDate::currentDate().year()));
    db.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, '4')"),
               {QStringLiteral("Rej%1StartKon").arg(kasa)});

    openWithDemo(env)->ProgramBaseInit();
    QCOMPARE(core::RejestrKasaId, qint32(kasa));
    QCOMPARE(core::RejestrKasaNazwa, QStringLiteral("Kasa główna"));
    QCOMPARE(core::RejestrKasaWaluta, QStringLiteral("PLN"));
    QVERIFY(core::RejestrKasaNumAuto);
    QCOMPARE(core::RejestrKasaStartKon, qint16(4));
    QCOMPARE(core::RejestrBankId, qint32(bank));
    QCOMPARE(core::RejestrBankRodzaj, QStringLiteral("D"));
    QVERIFY(core::RejestrBankNumEdycja);
    QCOMPARE(core::RejestrPbkId, qint32(pbk));
    QCOMPARE(core::RejestrPbkRachunek, QString::number(konto));
    QVERIFY(!core::RejestrPbkZleNazwa.isEmpty());
    QCOMPARE(core::OkresMiesiac, qint16(3));
    QCOMPARE(core::OkresRok, qint16(QDate::currentDate().year()));
    QCOMPARE(m_mdi->cmbOkres->text(), QStringLiteral("03.%1").arg(QDate::currentDate().year()));
    QCOMPARE(m_mdi->cmbKasaRejestr->text(), QStringLiteral("Kasa główna"));
}

void TstMainWindow::registerWithoutTemplateCountsAsNone()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    platform::db::Database &db = env.db();
    const qint64 kasa = idOf(db, QStringLiteral("SELECT indrka FROM swrka"));
    db.execute(QStringLiteral("UPDATE swrka SET NumSzablon = NULL"));
    core::RegPakietKeyCreate();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rejestr kasowy"), QString::number(kasa));
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Miesiac"), QStringLiteral("13"));
    openWithDemo(env)->ProgramBaseInit();
    QCOMPARE(core::RejestrKasaId, 0);
    QCOMPARE(core::RejestrKasaWaluta, QStringLiteral("PLN"));
    QCOMPARE(core::RejestrKasaNazwa, QString());
    QCOMPARE(core::RejestrKasaStartKon, qint16(0));
    // No saved bank register: the first one is chosen.
    QCOMPARE(core::RejestrBankId, qint32(idOf(db, QStringLiteral("SELECT min(indrba) FROM swrba"))));
    QCOMPARE(core::OkresMiesiac, qint16(0));
    QCOMPARE(core::OkresRok, qint16(0));
    QCOMPARE(m_mdi->cmbOkres->listIndex(), -1);
}

// Nothing remembered (the first start, or every start without saving at
// exit): the first register of each kind that the user may see and the
// current month; a remembered register and "all periods" stay.
void TstMainWindow::nothingRememberedChoosesFirstRegistersAndThisMonth()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    platform::db::Database &db = env.db();
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, waluta, NumSzablon, AutoRaport, BlokPopraw, NumAuto, "
                              "NumEdycja, NumMiesieczna) VALUES ('Kasa walutowa', 'EUR', 'Numer', 0, 0, 1, 0, 1)"));
    const qint64 glowna = idOf(db, QStringLiteral("SELECT indrka FROM swrka WHERE nazwa = 'Kasa główna'"));
    const qint64 walutowa = idOf(db, QStringLiteral("SELECT indrka FROM swrka WHERE nazwa = 'Kasa walutowa'"));
    const QDate dzis = QDate::currentDate();
    openWithDemo(env)->ProgramBaseInit();
    QCOMPARE(core::RejestrKasaId, qint32(glowna));
    QCOMPARE(core::RejestrBankId, qint32(idOf(db, QStringLiteral("SELECT indrba FROM swrba"))));
    QCOMPARE(core::RejestrPbkId, qint32(idOf(db, QStringLiteral("SELECT indrpb FROM swrpb"))));
    QCOMPARE(core::OkresMiesiac, qint16(dzis.month()));
    QCOMPARE(core::OkresRok, qint16(dzis.year()));
    QCOMPARE(m_mdi->cmbKasaRejestr->text(), QStringLiteral("Kasa główna"));
    QCOMPARE(m_mdi->cmbOkres->text(), dzis.toString(QStringLiteral("MM.yyyy")));

    // The first register is hidden from the user: the first one shown.
    m_zalogowany->uzytkownik(QStringLiteral("AD"), QStringLiteral("E+W"), true, true);
    core::BaseParSave(core::BazaDb, QStringLiteral("WYKADswrka"), QString::number(glowna) + QLatin1Char(','));
    m_mdi->ProgramBaseInit();
    QCOMPARE(core::RejestrKasaId, qint32(walutowa));
    core::BaseParSave(core::BazaDb, QStringLiteral("WYKADswrka"), QString());

    // Remembered choices are kept.
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rejestr kasowy"), QString::number(walutowa));
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Miesiac"), QStringLiteral("0"));
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rok"), QStringLiteral("0"));
    core::RegPakietKeyCreate();
    m_mdi->ProgramBaseInit();
    QCOMPARE(core::RejestrKasaId, qint32(walutowa));
    QCOMPARE(core::OkresMiesiac, qint16(0));
    QCOMPARE(core::OkresRok, qint16(0));
}

void TstMainWindow::siblingProgramsShowSettlements_data()
{
    QTest::addColumn<QStringList>("siblings");
    QTest::addColumn<bool>("unreadable");   // dbprg cannot be read
    QTest::addColumn<bool>("shown");
    QTest::newRow("none") << QStringList{} << false << false;
    QTest::newRow("contracts") << QStringList{"YQ"} << false << true;
    QTest::newRow("invoicing") << QStringList{"WJ"} << false << true;
    QTest::newRow("programs unreadable") << QStringList{} << true << true;
}

void TstMainWindow::siblingProgramsShowSettlements()
{
    QFETCH(QStringList, siblings);
    QFETCH(bool, unreadable);
    QFETCH(bool, shown);
    TestEnv::Options o;
    o.siblings = siblings;
    TestEnv env(o);
    mdiMenu *mdi = openWithDemo(env);
    if (unreadable)
        core::BazaDb.execute(QStringLiteral("ALTER TABLE dbprg RENAME TO dbprg_"));
    mdi->ProgramBaseInit();
    QCOMPARE(core::PrgUmowy, unreadable || siblings.contains(QStringLiteral("YQ")));
    QCOMPARE(core::PrgFaktury, unreadable || siblings.contains(QStringLiteral("WJ")));
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuKarRoz"))->isEnabled(), shown);
    const QList<QAction *> buttons = m_mdi->toolButtons();
    QCOMPARE(buttons[9]->toolTip(), QStringLiteral("Rozrachunki"));
    QCOMPARE(buttons[9]->isVisible(), shown);
    QVERIFY(buttons[10]->isSeparator());
    QCOMPARE(buttons[10]->isVisible(), shown);
}

void TstMainWindow::headerSwitchesUpdateContextAndTellWindows()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    platform::db::Database &db = env.db();
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, waluta, NumSzablon, AutoRaport, BlokPopraw, NumAuto, "
                              "NumEdycja, NumMiesieczna) VALUES ('Kasa walutowa', 'EUR', 'Numer', 1, 1, 1, 0, 1)"));
    openWithDemo(env)->ProgramBaseInit();
    new MonthList(QStringLiteral("karKADOK"));
    new MonthList(QStringLiteral("karBADOK"));

    // The user picks the euro register.
    WolCombo *kasa = m_mdi->cmbKasaRejestr;
    const int row = kasa->findText(QStringLiteral("Kasa walutowa"));
    QVERIFY(row >= 0);
    kasa->showPopup();
    QTest::qWait(20);
    kasa->setCurrentIndex(row);
    emit kasa->activated(row);
    QCOMPARE(core::RejestrKasaNazwa, QStringLiteral("Kasa walutowa"));
    QCOMPARE(core::RejestrKasaWaluta, QStringLiteral("EUR"));
    QVERIFY(core::RejestrKasaAutoRaport);
    QVERIFY(core::RejestrKasaBlokPopraw);
    QCOMPARE(g_calls, (QStringList{"karKADOK.RejestrChange"}));

    // The user picks a month, then the empty choice.
    g_calls.clear();
    m_mdi->cmbOkres->setListIndex(1);
    QVERIFY(core::OkresMiesiac > 0);
    QCOMPARE(QStringLiteral("%1.%2").arg(core::OkresMiesiac).arg(core::OkresRok), m_mdi->cmbOkres->value().toString());
    QCOMPARE(g_calls, (QStringList{"karKADOK.MonthChange", "karBADOK.MonthChange"}));
    m_mdi->cmbOkres->setListIndex(-1);
    QCOMPARE(core::OkresMiesiac, qint16(0));
    QCOMPARE(core::OkresRok, qint16(0));
    // ... and by keyboard: the combo's first entry, empty, is "all periods".
    m_mdi->cmbOkres->setListIndex(0);
    QVERIFY(core::OkresMiesiac > 0);
    g_calls.clear();
    QTest::keyClick(m_mdi->cmbOkres, Qt::Key_Home);
    QCOMPARE(m_mdi->cmbOkres->currentIndex(), 0);
    QCOMPARE(m_mdi->cmbOkres->currentText(), QString());
    QCOMPARE(core::OkresMiesiac, qint16(0));
    QCOMPARE(core::OkresRok, qint16(0));
    QCOMPARE(g_calls, (QStringList{"karKADOK.MonthChange", "karBADOK.MonthChange"}));

    // A programmatic set-up never switches.
    g_calls.clear();
    m_mdi->ProgramBaseInit();
    QVERIFY(g_calls.isEmpty());
}

void TstMainWindow::userChangeKeepsRegisterStillOffered()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    platform::db::Database &db = env.db();
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, NumSzablon, AutoRaport, BlokPopraw, NumAuto, NumEdycja, "
                              "NumMiesieczna) VALUES ('Kasa druga', 'Numer', 0, 0, 1, 0, 1)"));
    core::RegPakietKeyCreate();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rejestr kasowy"),
                   QString::number(idOf(db, QStringLiteral("SELECT indrka FROM swrka WHERE nazwa = 'Kasa główna'"))));
    openWithDemo(env)->ProgramBaseInit();
    m_mdi->cmbKasaRejestr->setText(QStringLiteral("Kasa druga"));
    QCOMPARE(core::RejestrKasaNazwa, QStringLiteral("Kasa druga"));
    m_mdi->RejestrComboInit(true);
    m_mdi->RejestrOdczyt();
    QCOMPARE(core::RejestrKasaNazwa, QStringLiteral("Kasa druga"));
    // A register that is gone falls back to the saved one.
    db.execute(QStringLiteral("DELETE FROM swrka WHERE nazwa = 'Kasa druga'"));
    m_mdi->RejestrComboInit(true);
    m_mdi->RejestrOdczyt();
    QCOMPARE(core::RejestrKasaNazwa, QStringLiteral("Kasa główna"));
}

void TstMainWindow::hiddenRegistersLeftOutOfHeaderCombos()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    platform::db::Database &db = env.db();
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, NumSzablon, AutoRaport, BlokPopraw, NumAuto, NumEdycja, "
                              "NumMiesieczna) VALUES ('Kasa ukryta', 'Numer', 0, 0, 1, 0, 1)"));
    const qint64 kasa = idOf(db, QStringLiteral("SELECT indrka FROM swrka WHERE nazwa = 'Kasa ukryta'"));
    const qint64 bank = idOf(db, QStringLiteral("SELECT min(indrba) FROM swrba"));
    const qint64 pbk = idOf(db, QStringLiteral("SELECT min(indrpb) FROM swrpb"));
    openWithDemo(env);
    m_zalogowany->uzytkownik(QStringLiteral("AD"), QStringLiteral("E+W"), true, true);
    core::BaseParSave(core::BazaDb, QStringLiteral("WYKADswrka"), QString::number(kasa) + QLatin1Char(','));
    core::BaseParSave(core::BazaDb, QStringLiteral("WYKADswrba"), QString::number(bank) + QLatin1Char(','));
    core::BaseParSave(core::BazaDb, QStringLiteral("WYKADswrpb"), QString::number(pbk) + QLatin1Char(','));
    m_mdi->ProgramBaseInit();
    QVERIFY(m_mdi->cmbKasaRejestr->exists(
        idOf(db, QStringLiteral("SELECT indrka FROM swrka WHERE nazwa = 'Kasa główna'"))));
    QVERIFY(!m_mdi->cmbKasaRejestr->exists(kasa));
    QVERIFY(!m_mdi->cmbBankRejestr->exists(bank));
    QVERIFY(!m_mdi->cmbPbkRejestr->exists(pbk));
}

// The program sets up its header before anybody is logged in; the
// registers hidden from the user who then logs in are left out of every
// register combo, the transfer register's too: the transfer list that
// showed one follows the register now current, and "Parametry rejestru..."
// shows that one.
void TstMainWindow::hiddenTransferRegisterLeftOutAtLogin()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    platform::db::Database &db = env.db();
    db.execute(QStringLiteral("INSERT INTO swrpb (nazwa, NumAuto, NumEdycja, NumMiesieczna, NumSzablon, DuzeLitery) "
                              "VALUES ('Przelewy ukryte', 1, 0, 0, 'Numer', 0)"));
    const qint64 ukryty = idOf(db, QStringLiteral("SELECT indrpb FROM swrpb WHERE nazwa = 'Przelewy ukryte'"));
    // Of the month the program starts in.
    const QDate dzis = QDate::currentDate();
    db.execute(QStringLiteral("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, Kwota, Indoso, "
                              "Datazap) VALUES (?, 'U1', ?, ?, ?, 'Standard', 'Tajny odbiorca', 1000000, 'AD', ?)"),
               {ukryty, dzis, dzis.month(), dzis.year(), QDateTime::currentDateTime()});
    core::RegPakietKeyCreate();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rejestr przelewow"), QString::number(ukryty));
    core::BaseParSave(db, QStringLiteral("WYKADswrpb"), QString::number(ukryty) + QLatin1Char(','));
    m_zalogowany->uzytkownik(QString(), QString(), false);
    openWithDemo(env)->ProgramBaseInit();
    // Nobody logged in yet: the remembered register is current.
    QCOMPARE(core::RejestrPbkId, qint32(ukryty));
    m_mdi->runCommand(QStringLiteral("mnuKarPrzelewy"));
    auto *lista = qobject_cast<transfers::karBAPBK *>(FormFind(QStringLiteral("karBAPBK")));
    QVERIFY(lista);
    QCOMPARE(lista->DataSource()->rowCount(), 1);

    m_zalogowany->uzytkownik(QStringLiteral("AD"), QStringLiteral("E+W"), true, true);
    m_mdi->UzytkownikPokaz();
    QVERIFY(!m_mdi->cmbPbkRejestr->exists(ukryty));
    QVERIFY(m_mdi->cmbPbkRejestr->entryCount() > 0);
    QVERIFY(core::RejestrPbkId > 0);
    QVERIFY(core::RejestrPbkId != ukryty);
    QCOMPARE(core::RejestrPbkNazwa, m_mdi->cmbPbkRejestr->text());
    for (int r = 0; r < lista->DataSource()->rowCount(); ++r)
        QVERIFY(!lista->DataSource()->rowValues(r).contains(QStringLiteral("Tajny odbiorca")));
    // "Parametry rejestru..." over the transfer list: the register current now.
    m_mdi->runCommand(QStringLiteral("mnuParRejestr"));
    auto *parametry = FormFind(QStringLiteral("dlgParRejPbk"));
    QVERIFY(parametry);
    auto *nazwa = parametry->findChild<QLineEdit *>(QStringLiteral("txtNazdzial"));
    QVERIFY(nazwa);
    QCOMPARE(nazwa->text(), core::RejestrPbkNazwa);
    QVERIFY(nazwa->text() != QStringLiteral("Przelewy ukryte"));
}

// The user changes (Ctrl+U) while the cash register he had is hidden from
// him meanwhile: it is not made current again; when his list of hidden
// registers cannot be read, no register is offered and none is current.
void TstMainWindow::registerHiddenMeanwhileNeverCurrent_data()
{
    QTest::addColumn<bool>("nieczytelna");
    QTest::newRow("ukryty w międzyczasie") << false;
    QTest::newRow("lista ukrytych nieczytelna") << true;
}

void TstMainWindow::registerHiddenMeanwhileNeverCurrent()
{
    QFETCH(bool, nieczytelna);
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    platform::db::Database &db = env.db();
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, NumSzablon, AutoRaport, BlokPopraw, NumAuto, NumEdycja, "
                              "NumMiesieczna) VALUES ('Kasa druga', 'Numer', 0, 0, 1, 0, 1)"));
    openWithDemo(env);
    m_zalogowany->uzytkownik(QStringLiteral("AD"), QStringLiteral("E+W"), true, true);
    m_mdi->ProgramBaseInit();
    const qint32 glowna = core::RejestrKasaId;
    QVERIFY(glowna > 0);
    const QString inna = m_mdi->cmbKasaRejestr->entryText(m_mdi->cmbKasaRejestr->entryValue(0).toInt() == glowna ? 1 : 0);
    core::BaseParSave(core::BazaDb, QStringLiteral("WYKADswrka"), QString::number(glowna) + QLatin1Char(','));
    if (nieczytelna)
        ParametrNieczytelny(core::BazaDb, QStringLiteral("WYKADswrka"));
    m_mdi->UzytkownikPokaz();
    QVERIFY(core::RejestrKasaId != glowna);
    QVERIFY(!m_mdi->cmbKasaRejestr->exists(glowna));
    if (nieczytelna) {
        QCOMPARE(m_mdi->cmbKasaRejestr->entryCount(), 0);
        QCOMPARE(core::RejestrKasaId, 0);
    } else {
        QCOMPARE(core::RejestrKasaNazwa, inna);
    }
}

// The status panel of the user's name grows with the name, up to 800
// pixels: a longer name is cut there, and the date beside it stays in the
// window. The panel's tip holds the whole name, also a short one that a
// narrow window cuts.
void TstMainWindow::longUserNameCutInStatusBar()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    openForWork(env);
    m_mdi->resize(1600, 900);
    QLabel *panel = m_mdi->statusPanel(2);
    core::UzytkownikNazwa = QStringLiteral("Jan Kowalski");
    m_mdi->UzytkownikPokaz();
    QCOMPARE(panel->text(), QStringLiteral("Jan Kowalski "));
    QCOMPARE(panel->toolTip(), core::UzytkownikNazwa);
    m_mdi->resize(320, 240);
    QApplication::processEvents();
    QCOMPARE(panel->toolTip(), core::UzytkownikNazwa);
    m_mdi->resize(1600, 900);
    core::UzytkownikNazwa = QStringLiteral("Bardzo Długie Imię ").repeated(20) + QStringLiteral("Nazwisko");
    m_mdi->UzytkownikPokaz();
    QApplication::processEvents();
    QVERIFY(panel->width() <= main_window::kPanelUzytkownikaNajwiecej);
    QVERIFY(panel->text().endsWith(QChar(0x2026)));
    QCOMPARE(panel->toolTip(), core::UzytkownikNazwa);
    QVERIFY(m_mdi->statusPanel(3)->geometry().right() <= m_mdi->width());
}

// The status bar repeats names: a user's name an older file keeps with
// control and direction characters, a file name in the text of a work's end.
// Both are shown as a typed text is stored now; the sentence reads in order.
void TstMainWindow::statusBarShowsTextsClean()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    openForWork(env);
    core::UzytkownikNazwa = QStringLiteral("Ka\x1brol\u202E X\x07");
    m_mdi->UzytkownikPokaz();
    QCOMPARE(m_mdi->statusPanel(2)->text(), QStringLiteral("Karol X "));
    QCOMPARE(m_mdi->statusPanel(2)->toolTip(), QStringLiteral("Karol X"));
    forms_common::StatusText(QStringLiteral("Eksport zakończony: zapisano plik /tmp/Faktura\u202Efdp.csv."));
    QCOMPARE(m_mdi->statusPanel(1)->text(), QStringLiteral("Eksport zakończony: zapisano plik /tmp/Fakturafdp.csv."));
}

void TstMainWindow::closingSavesContext_data()
{
    QTest::addColumn<QString>("zapisz");
    QTest::newRow("saved at exit") << "1";
    QTest::newRow("not saved") << "0";
}

void TstMainWindow::closingSavesContext()
{
    QFETCH(QString, zapisz);
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    core::RegPakietKeyCreate();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Zapisz przy wyjsciu"), zapisz);
    core::RegPakietKeyCreate();
    openWithDemo(env)->ProgramBaseInit();
    m_mdi->cmbKasaRejestr->setListIndex(0);
    m_mdi->cmbOkres->setListIndex(-1);
    QVERIFY(core::RejestrKasaId > 0);
    QVERIFY(m_mdi->close());
    const QString kasa = core::RegRead(core::ProgramKlucz, QStringLiteral("Rejestr kasowy"), QStringLiteral("-"));
    const QString miesiac = core::RegRead(core::ProgramKlucz, QStringLiteral("Miesiac"), QStringLiteral("-"));
    if (zapisz == QLatin1String("1")) {
        QCOMPARE(kasa, QString::number(core::RejestrKasaId));
        QCOMPARE(miesiac, QStringLiteral("0"));
        QCOMPARE(core::RegRead(core::ProgramKlucz, QStringLiteral("Rok")), QStringLiteral("0"));
        QVERIFY(core::RejestrPbkId > 0);
        QCOMPARE(core::RegRead(core::ProgramKlucz, QStringLiteral("Rejestr przelewow")),
                 QString::number(core::RejestrPbkId));
    } else {
        // Only the values read at set-up were written back with their defaults.
        QCOMPARE(kasa, QString());
        QCOMPARE(miesiac, QString());
    }
}

void TstMainWindow::databaseSwitch_data()
{
    QTest::addColumn<QString>("choose");     // "same", "other" or "missing"
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("openAfter");  // file open afterwards, "" when nothing ran
    QTest::newRow("same database: nothing") << "same" << false << "";
    QTest::newRow("same database forced") << "same" << true << "Firma.mdb";
    QTest::newRow("other database") << "other" << false << "Druga.mdb";
    QTest::newRow("failed connect falls back") << "missing" << false << "Firma.mdb";
}

void TstMainWindow::databaseSwitch()
{
    QFETCH(QString, choose);
    QFETCH(bool, force);
    QFETCH(QString, openAfter);
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    const QString druga = env.createDatabase(QStringLiteral("Druga.mdb"));
    const QString brak = env.path(QStringLiteral("Brak.mdb"));
    core::RegPakietKeyCreate();
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Rejestr kasowy"),
                   QString::number(idOf(env.db(), QStringLiteral("SELECT indrka FROM swrka"))));
    openWithDemo(env)->ProgramBaseInit();
    QVERIFY(core::RejestrKasaId > 0);
    core::BazaLista.clear();
    for (const auto &[name, path] : {std::pair{QStringLiteral("Firma"), env.databasePath()},
                                     std::pair{QStringLiteral("Druga"), druga},
                                     std::pair{QStringLiteral("Brak"), brak}}) {
        core::BazaLista.push_back({name, path, QString(), false, QStringLiteral("AD")});
        m_mdi->cmbBaza->addEntry(name, path);
    }
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->setListIndex(0);
    m_mdi->cmbBaza->setBlockClick(false);
    QStringList errors;
    core::ErrorPresenterSet([&](core::dlgError &dlg) {
        errors << dlg.errFunkcja;
        dlg.close();
    });

    for (const char *n : {"karKADOK", "sloSWGKO", "dajSWKON", "dlgParRejKasa"})
        new DbWindow(QString::fromLatin1(n));
    QPointer<QWidget> statementLine = new QWidget;   // no BaseChange member: closed
    statementLine->setObjectName(QStringLiteral("dokBAPOZ"));
    FormLoaded(statementLine);
    QPointer<QWidget> other = new QWidget;           // not a database window: left alone
    other->setObjectName(QStringLiteral("dlgZnajdz"));
    FormLoaded(other);

    const int index = choose == QLatin1String("same") ? 0 : choose == QLatin1String("other") ? 1 : 2;
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->setListIndex(index);
    m_mdi->cmbBaza->setBlockClick(false);
    const bool ok = m_mdi->BaseChangeDo(force);
    core::ErrorPresenterSet({});

    if (openAfter.isEmpty()) {
        QVERIFY(g_calls.isEmpty());
        QVERIFY(statementLine);
        return;
    }
    QCOMPARE(ok, choose != QLatin1String("missing"));
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(QFileInfo(core::BazaDb.path()).fileName(), openAfter);
    const QString b = QStringLiteral(".BaseChange:") + openAfter;
    QCOMPARE(g_calls, (QStringList{"karKADOK" + b, "sloSWGKO" + b, "dajSWKON" + b, "dlgParRejKasa" + b}));
    QTRY_VERIFY(statementLine.isNull());
    QVERIFY(!other.isNull());
    QCOMPARE(m_mdi->cmbBaza->value().toString(), core::BazaDb.path());
    QCOMPARE(core::UzytkownikId, QStringLiteral("AD"));
    QCOMPARE(errors.isEmpty(), choose != QLatin1String("missing"));
    if (openAfter == QLatin1String("Druga.mdb"))
        QCOMPARE(core::RejestrKasaId, 0);   // the new database has no registers
    else
        QVERIFY(core::RejestrKasaId > 0);
    delete other;
}

void TstMainWindow::databaseSwitchWithUnsavedEditor()
{
    TestEnv env;
    const QString druga = env.createDatabase(QStringLiteral("Druga.mdb"));
    openWithDemo(env)->ProgramBaseInit();
    core::BazaLista.clear();
    core::BazaLista.push_back({QStringLiteral("Firma"), env.databasePath(), QString(), false, QStringLiteral("AD")});
    core::BazaLista.push_back({QStringLiteral("Druga"), druga, QString(), false, QStringLiteral("AD")});
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->addEntry(QStringLiteral("Firma"), env.databasePath());
    m_mdi->cmbBaza->addEntry(QStringLiteral("Druga"), druga);
    m_mdi->cmbBaza->setListIndex(0);
    m_mdi->cmbBaza->setBlockClick(false);

    auto *editor = new DbWindow(QStringLiteral("dokSWKON"), m_mdi);
    editor->setWindowTitle(QStringLiteral("Kontrahent"));
    auto *nazwa = new QLineEdit(editor);
    editor->show();
    FormDataChangedSet(editor, false);
    QTest::keyClicks(nazwa, QStringLiteral("Nowy kontrahent"));
    QVERIFY(FormDataChanged(editor));

    QStringList asked;
    core::MessageBox::StandardButton answer = core::MessageBox::No;
    core::KomunikatPresenterSet([&](core::MessageBox::Icon, const QString &, const QString &text,
                                    core::MessageBox::StandardButtons, core::MessageBox::StandardButton def) {
        asked << text;
        return def == core::MessageBox::No ? answer : def;
    });
    // The user picks the other database and calls the switch off.
    m_mdi->cmbBaza->setListIndex(1);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains(QStringLiteral("\"Kontrahent\"")));
    QCOMPARE(core::BazaDb.path(), env.databasePath());
    QCOMPARE(m_mdi->cmbBaza->value().toString(), env.databasePath());
    QVERIFY(g_calls.isEmpty());
    QVERIFY(FormDataChanged(editor));

    answer = core::MessageBox::Yes;
    m_mdi->cmbBaza->setListIndex(1);
    QCOMPARE(core::BazaDb.path(), druga);
    QCOMPARE(g_calls, QStringList{"dokSWKON.BaseChange:Druga.mdb"});
}

// An editor that hides instead of closing, typed in: "Nie" to the question
// of its Zamknij (Anuluj) drops the input for good, so "Zakończ" asks
// nothing more and stores nothing. An editor still on the screen is asked
// about once, under its own caption; "Nie" lets the program end without it.
void TstMainWindow::exitAsksOnlyAboutEditorsOnScreen_data()
{
    QTest::addColumn<QString>("edytor");
    QTest::addColumn<bool>("zamkniety");   // Zamknij -> Nie before the exit
    for (const char *e : {"dokBAPBK", "dokSWBIO", "dokSWKON"}) {
        QTest::addRow("%s zamknięty", e) << QString::fromLatin1(e) << true;
        QTest::addRow("%s na ekranie", e) << QString::fromLatin1(e) << false;
    }
}

void TstMainWindow::exitAsksOnlyAboutEditorsOnScreen()
{
    QFETCH(QString, edytor);
    QFETCH(bool, zamkniety);
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    platform::db::Database &db = env.db();
    const QString wiersze = QStringLiteral("SELECT (SELECT count(*) FROM bapbk) || '/' || (SELECT count(*) FROM swbio) "
                                           "|| '/' || (SELECT count(*) FROM swkon)");
    const QString przed = db.scalar(wiersze).toString();
    openForWork(env);
    Komunikaty boxes;
    boxes.odpowiedz = core::MessageBox::No;

    const auto [okno, zamknij] = wpisz(*m_mdi, edytor);
    QVERIFY(okno && zamknij);
    QVERIFY(okno->isVisible());
    const QString tytul = okno->windowTitle();
    if (zamkniety) {
        zamknij->click();
        QCOMPARE(boxes.shown.size(), std::size_t(1));
        QCOMPARE(boxes.shown.back().text, forms_common::kPytanieZmiany);
        QVERIFY(!okno->isVisible());
    }

    m_mdi->menuCommand(QStringLiteral("mnuZakoncz"))->trigger();
    QVERIFY(!m_mdi->isVisible());
    QCOMPARE(boxes.shown.size(), std::size_t(1));
    QCOMPARE(boxes.shown.back().text, forms_common::kPytanieZmiany);
    if (!zamkniety)
        QCOMPARE(boxes.shown.back().title, tytul);
    QCOMPARE(db.scalar(wiersze).toString(), przed);
}

void TstMainWindow::exitAsksEveryQuestionFirst_data()
{
    QTest::addColumn<QStringList>("okna");        // typed in, in this order
    QTest::addColumn<QList<int>>("odpowiedzi");   // to the questions, in turn
    QTest::addColumn<bool>("koniec");             // the program ended
    using B = core::MessageBox;
    const QStringList przelew{"dokBAPBK"};
    const QStringList trzy{"dokBAPBK", "dokSWKON", "sloSWGKO"};
    QTest::newRow("przelew: Anuluj") << przelew << QList<int>{B::Cancel} << false;
    QTest::newRow("trzy: Anuluj") << trzy << QList<int>{B::Cancel} << false;
    QTest::newRow("trzy: Nie, Anuluj") << trzy << QList<int>{B::No, B::Cancel} << false;
    QTest::newRow("trzy: Nie, Nie, Anuluj") << trzy << QList<int>{B::No, B::No, B::Cancel} << false;
    QTest::newRow("trzy: Nie, Nie, Nie") << trzy << QList<int>{B::No, B::No, B::No} << true;
}

// "Zakończ" asks every window with unsaved input before it closes any:
// "Anuluj" to one question leaves the program, every list and every window
// as they were, what was typed included (the transfer put aside is shown
// for its question and stays shown), and the next "Zakończ" asks each of
// them again; "Nie" to all ends the program storing nothing.
void TstMainWindow::exitAsksEveryQuestionFirst()
{
    QFETCH(QStringList, okna);
    QFETCH(QList<int>, odpowiedzi);
    QFETCH(bool, koniec);
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    platform::db::Database &db = env.db();
    const QString wiersze = QStringLiteral("SELECT (SELECT count(*) FROM bapbk) || '/' || (SELECT count(*) FROM swkon) "
                                           "|| '/' || (SELECT count(*) FROM swgko)");
    const QString przed = db.scalar(wiersze).toString();
    openForWork(env);
    QStringList tytuly;
    for (const QString &nazwa : okna) {
        const Wpisane w = wpisz(*m_mdi, nazwa);
        QVERIFY2(w.okno, qPrintable(nazwa));
        tytuly << w.okno->windowTitle();
    }
    // What is on the screen: every window, shown or not.
    auto stan = [] {
        QStringList out;
        for (QWidget *w : LoadedForms())
            out << w->objectName() + (FormFrame(w)->isVisible() ? QStringLiteral(" widoczne") : QString());
        return out;
    };
    const QStringList naEkranie = stan();
    QVERIFY2(naEkranie.contains(QStringLiteral("karBAPBK widoczne")), qPrintable(naEkranie.join(u',')));

    QStringList pytania;
    std::deque<int> kolejne(odpowiedzi.begin(), odpowiedzi.end());
    core::KomunikatPresenterSet([&](core::MessageBox::Icon, const QString &title, const QString &,
                                    core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        pytania << title;
        if (kolejne.empty())
            return core::MessageBox::No;
        const auto odp = core::MessageBox::StandardButton(kolejne.front());
        kolejne.pop_front();
        return odp;
    });
    m_mdi->menuCommand(QStringLiteral("mnuZakoncz"))->trigger();
    QCOMPARE(pytania, tytuly.mid(0, odpowiedzi.size()));
    QCOMPARE(db.scalar(wiersze).toString(), przed);
    if (koniec) {
        QVERIFY(!m_mdi->isVisible());
        return;
    }
    QVERIFY(m_mdi->isVisible());
    QStringList oczekiwany = naEkranie;
    if (const qsizetype odlozony = oczekiwany.indexOf(QStringLiteral("dokBAPBK")); odlozony >= 0)
        oczekiwany[odlozony] = QStringLiteral("dokBAPBK widoczne");
    QCOMPARE(stan(), oczekiwany);
    auto *przelew = forms_common::DokOkno::Zaladowany<transfers::dokBAPBK>(QStringLiteral("dokBAPBK"));
    QVERIFY(przelew);
    QCOMPARE(przelew->txtTytul->toPlainText(), QStringLiteral("Test porzucony"));

    // Asked again, each of them: "Nie" to all ends the program.
    pytania.clear();
    m_mdi->menuCommand(QStringLiteral("mnuZakoncz"))->trigger();
    QCOMPARE(pytania, tytuly);
    QVERIFY(!m_mdi->isVisible());
    QCOMPARE(db.scalar(wiersze).toString(), przed);
}

namespace {

// Every top-level window shown while it is installed, with the main
// window's state at that moment.
class ShownWindows : public QObject {
public:
    explicit ShownWindows(QWidget *main) : m_main(main) { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (w->isWindow() && w != m_main)
                shown << w->objectName()
                        + (m_main->windowState() & Qt::WindowMinimized ? QStringLiteral(" (minimised)") : QString());
        }
        return false;
    }

private:
    QWidget *m_main;
};

} // namespace

// The main window minimised with the contractor picker open and restored
// the way a window manager does it (the state arrives through the platform
// window, not from the program): the picker hides and stays hidden, no
// window is shown on the way, and the picker's command brings it back as
// it was.
void TstMainWindow::minimisingHidesPickersForGood()
{
    TestEnv env;
    openWithDemo(env);
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi));
    auto *editor = new QWidget(m_mdi, Qt::Tool);
    editor->setObjectName(QStringLiteral("dokSWKON"));
    FormLoaded(editor);
    editor->show();
    dictionaries::dajSWKON *picker = dictionaries::dajSWKON::Pokaz(editor);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QWindow *main = m_mdi->windowHandle();
    QVERIFY(main);

    ShownWindows spy(m_mdi);
    main->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(m_mdi->isMinimized());
    QVERIFY(!picker->isVisible());
    QVERIFY(editor->isVisible());
    main->setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!m_mdi->isMinimized());
    QCoreApplication::processEvents();
    QVERIFY(!picker->isVisible());
    main->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(m_mdi->isMinimized());
    main->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(m_mdi->isMaximized());
    QCoreApplication::processEvents();
    QCOMPARE(spy.shown, QStringList());
    QVERIFY(!picker->isVisible());

    QCOMPARE(dictionaries::dajSWKON::Pokaz(editor), picker);
    QVERIFY(picker->isVisible());
    QCOMPARE(spy.shown, QStringList{QStringLiteral("dajSWKON")});

    StatusText(QStringLiteral("Kopiowanie..."));
    m_mdi->showNormal();
    m_mdi->showMaximized();
    QTRY_COMPARE(m_mdi->statusPanel(1)->text(), QStringLiteral(" "));
    delete picker;   // before its owner, which the clean-up deletes
}

void TstMainWindow::documentsOnlyLevel_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("EDW") << "EDW" << false;
    QTest::newRow("E+W") << "E+W" << true;
}

void TstMainWindow::documentsOnlyLevel()
{
    QFETCH(QString, poziom);
    QFETCH(bool, enabled);
    TestEnv env;
    openWithDemo(env)->MenuUprawnienia(poziom);
    for (const char *n : {"mnuSloGrupyKon", "mnuSloRachBank", "mnuSloFormy", "mnuSloTerminy", "mnuNarzKreRejKasa",
                          "mnuNarzKreRejBank", "mnuNarzKreRejPrzel", "mnuParRejestr"})
        QCOMPARE(m_mdi->menuCommand(QString::fromLatin1(n))->isEnabled(), enabled);
    QVERIFY(m_mdi->menuCommand(QStringLiteral("mnuSloOperKasa"))->isEnabled());
}

void TstMainWindow::commandsAndToolButtons()
{
    TestEnv env;
    openWithDemo(env);
    QStringList shown;
    core::KomunikatPresenterSet([&](core::MessageBox::Icon, const QString &, const QString &text,
                                    core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        shown << text;
        return core::MessageBox::Ok;
    });
    m_mdi->runCommand(QStringLiteral("mnuNarzRepUtworz"));
    QCOMPARE(shown, QStringList{QStringLiteral("Funkcja będzie dostępna w kolejnej wersji programu.")});

    // "Drukarkę...": the platform's printer set-up over the main window;
    // "Anuluj" leaves the program's printer as it was.
    {
        const QString przed = reports::DrukarkaBiezaca();
        NaModalnym<QPrintDialog> dlg([this](QPrintDialog *p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Ustawienia drukarki"));
            QCOMPARE(p->parentWidget(), m_mdi);
            p->reject();
        });
        m_mdi->runCommand(QStringLiteral("mnuBazaUstawDruk"));
        QVERIFY(dlg.zrobione());
        QCOMPARE(reports::DrukarkaBiezaca(), przed);
        QCOMPARE(shown.size(), 1);
    }

    // A dictionary command opens its window modeless over the main window,
    // and the same window again while it is open.
    m_mdi->runCommand(QStringLiteral("mnuSloOkresy"));
    QPointer<QWidget> okresy = forms_common::FormFind(QStringLiteral("sloDBOKO"));
    QVERIFY(okresy);
    QVERIFY(okresy->isVisible());
    QVERIFY(!okresy->isModal());
    QCOMPARE(okresy->parentWidget(), m_mdi);
    m_mdi->runCommand(QStringLiteral("mnuSloOkresy"));
    QCOMPARE(forms_common::FormFind(QStringLiteral("sloDBOKO")), okresy.data());
    okresy->close();
    QTRY_VERIFY(okresy.isNull());

    QStringList ran;
    m_mdi->setCommand(QStringLiteral("mnuKarKasaDok"), [&] { ran << QStringLiteral("kasa"); });
    m_mdi->setCommand(QStringLiteral("mnuSloKontrah"), [&] { ran << QStringLiteral("kontrahenci"); });
    button(*m_mdi, QStringLiteral("Dokumenty kasowe"))->trigger();
    button(*m_mdi, QStringLiteral("Kontrahenci"))->trigger();
    m_mdi->menuCommand(QStringLiteral("mnuKarKasaDok"))->trigger();
    QCOMPARE(ran, (QStringList{"kasa", "kontrahenci", "kasa"}));

    // Captions and shortcuts as the users know them.
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuNarzZmienUzyt"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuKarRoz"))->text(), QStringLiteral("Rozrachunki"));
    QCOMPARE(m_mdi->mnuRSlownik()->title(), QStringLiteral("RSlownik"));
    QVERIFY(!m_mdi->menuCommand(QStringLiteral("mnuEdycjaKopiujAdres"))->isVisible());
    QCOMPARE(m_mdi->toolButtons().size(), 15);

    // Start window: exact values only.
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Okno start"), QStringLiteral("kasa"));
    m_mdi->StartOkno();
    QCOMPARE(ran.size(), 3);
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Okno start"), QStringLiteral("Kasa"));
    m_mdi->StartOkno();
    QCOMPARE(ran.size(), 4);
}

// Without the suite's updater the command says how this program is
// updated, naming its version and folder, not a file it cannot find.
void TstMainWindow::updaterSaysWhatToDo()
{
    TestEnv env;
    openWithDemo(env);
    core::FolderPakiet.clear();
    const QStringList shown = messagesOf(QStringLiteral("mnuNarzWersja"));
    QCOMPARE(shown, QStringList{main_window::KomunikatAktualizacji()});
    QVERIFY(shown[0].contains(core::ProgramWersja()));
    QVERIFY(shown[0].contains(core::ProgramFolder()));
    QVERIFY(shown[0].contains(QStringLiteral("cmake --install")));
    QVERIFY(!shown[0].contains(QStringLiteral("Nie można zlokalizować")));
}

// The wizard's command tells how the wizard is run and how the database it
// made is opened, in whole sentences.
// "Bazomir...": the two commands a new user needs, whole, with the wizard's
// path and the file in the program's databases folder, quoted for the
// terminal ("Wolvar Software" has a blank).
void TstMainWindow::wizardCommandSaysHowToUseIt()
{
    TestEnv env;
    openWithDemo(env);
    const QString wizard = QDir::toNativeSeparators(core::BazomirSciezka());
    QVERIFY(!wizard.isEmpty());
    const QString folder = env.path(QStringLiteral("data/Wolvar Software/Bazy"));
    QCOMPARE(QDir::cleanPath(core::FolderBazDomowy()), QDir::cleanPath(folder));
    const QStringList shown = messagesOf(QStringLiteral("mnuNarzKreator"));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(QStringLiteral("\n%1 --demo '%2/Demo.mdb'\n").arg(wizard, folder)), qPrintable(shown[0]));
    QVERIFY2(shown[0].contains(QStringLiteral("\n%1 --nowa '%2/Firma.mdb'\n").arg(wizard, folder)), qPrintable(shown[0]));
    QVERIFY(shown[0].contains(QStringLiteral("folderze baz: %1 (kreator utworzy go, gdy go nie ma)").arg(folder)));
    QVERIFY(shown[0].endsWith(QStringLiteral("\n\nBazę utworzoną kreatorem otwiera polecenie Otwórz z menu Baza.")));
    QVERIFY(!shown[0].contains(QStringLiteral("....")));

    // Every command the wizard's own help describes is named.
    QProcess pomoc;
    pomoc.start(core::BazomirSciezka(), {QStringLiteral("--pomoc")});
    QVERIFY(pomoc.waitForFinished(60000));
    const QString opis = QString::fromUtf8(pomoc.readAllStandardOutput());
    static const QRegularExpression polecenieOpisu(QStringLiteral("^  bazomir (--[a-z0-9]+)"),
                                                   QRegularExpression::MultilineOption);
    QStringList opisane;
    for (auto it = polecenieOpisu.globalMatch(opis); it.hasNext();)
        opisane << it.next().captured(1);
    QVERIFY2(opisane.size() >= 5, qPrintable(opis));
    for (const QString &p : opisane)
        QVERIFY2(shown[0].contains(p + u' '), qPrintable(p));

    // The command as shown, run in a shell, makes the demo company where
    // the message says, the folder made although a fresh user has none.
    QVERIFY(!QFileInfo::exists(folder));
    QString polecenie;
    for (const QString &wiersz : shown[0].split(QLatin1Char('\n')))
        if (wiersz.contains(QStringLiteral(" --demo ")))
            polecenie = wiersz;
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), polecenie});
    QVERIFY(sh.waitForFinished(60000));
    QVERIFY2(sh.exitCode() == 0, sh.readAllStandardError().constData());
    QVERIFY(QFileInfo(folder + QStringLiteral("/Demo.mdb")).isFile());

    // A databases folder set in the program parameters is the one proposed.
    const QString bazy = env.path(QStringLiteral("Bazy firm"));
    QVERIFY(QDir().mkpath(bazy));
    core::FolderBaza = bazy;
    auto przywroc = qScopeGuard([] { core::FolderBaza.clear(); });
    const QStringList drugi = messagesOf(QStringLiteral("mnuNarzKreator"));
    QVERIFY2(drugi[0].contains(QStringLiteral("\n%1 --nowa '%2/Firma.mdb'\n").arg(wizard, bazy)), qPrintable(drugi[0]));

    // On screen the commands can be selected with the mouse and copied.
    bool zaznaczalny = false;
    QString naEkranie;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        naEkranie = box->text();
        zaznaczalny = box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
        box->button(QMessageBox::Ok)->click();
    });
    m_mdi->runCommand(QStringLiteral("mnuNarzKreator"));
    QCOMPARE(naEkranie, drugi[0]);
    QVERIFY(zaznaczalny);
}

// The print commands by the logged-in user's level and the database: a
// read-only database takes them from every level but "P+W", which has them
// with no list window too; "P" never has them.
void TstMainWindow::printCommandsFollowLevelAndDatabase_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<bool>("tylkoOdczyt");
    QTest::addColumn<bool>("bezListy");    // with no list window active
    QTest::addColumn<bool>("nadLista");    // with the contractor list active
    QTest::newRow("E+W") << "E+W" << false << false << true;
    QTest::newRow("E+W, read-only database") << "E+W" << true << false << false;
    QTest::newRow("EDW, read-only database") << "EDW" << true << false << false;
    QTest::newRow("P+W") << "P+W" << false << true << true;
    QTest::newRow("P+W, read-only database") << "P+W" << true << true << true;
    QTest::newRow("P") << "P" << false << false << false;
}

void TstMainWindow::printCommandsFollowLevelAndDatabase()
{
    QFETCH(QString, poziom);
    QFETCH(bool, tylkoOdczyt);
    QFETCH(bool, bezListy);
    QFETCH(bool, nadLista);
    TestEnv env;
    env.db().execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) "
                                    "VALUES ('JK', 'Kowalski', 'Jan', 0, 1)"));
    env.db().execute(QStringLiteral("INSERT INTO dbupr (Indprg, Indoso, Poziom) VALUES ('PE', 'JK', ?)"), {poziom});
    openForWork(env);
    if (tylkoOdczyt) {
        core::BaseDisconnect();
        QVERIFY(core::BaseConnect(env.databasePath(), env.password(), true, false));
        core::BazaLista.front().TylkoOdczyt = true;
    }
    core::BazaLista.front().Uzytkownik = QStringLiteral("JK");
    core::BaseSetUser(core::BazaDb, QStringLiteral("JK"));
    QCOMPARE(core::UzytkownikPoziom, poziom);
    const auto drukuj = [this](bool wlaczone) {
        QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuBazaDrukuj"))->isEnabled(), wlaczone);
        QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuRSDrukuj"))->isEnabled(), wlaczone);
        int przyciski = 0;
        for (QAction *b : m_mdi->toolButtons())
            if (b->toolTip() == QLatin1String("Drukuj...")) {
                QCOMPARE(b->isEnabled(), wlaczone);
                ++przyciski;
            }
        QCOMPARE(przyciski, 1);
    };
    drukuj(bezListy);

    QPointer<dictionaries::karSWKON> lista = dictionaries::KontrahenciOtworz();
    QVERIFY(lista);
    QTRY_COMPARE(m_mdi->mdiArea()->currentSubWindow() ? m_mdi->mdiArea()->currentSubWindow()->widget() : nullptr,
                 static_cast<QWidget *>(lista.data()));
    QTRY_COMPARE(m_mdi->menuCommand(QStringLiteral("mnuKarZnajdz"))->isEnabled(), true);
    drukuj(nadLista);
    // The user logs in again over the open list: the commands stay as the
    // list and the level have them.
    core::BaseSetUser(core::BazaDb, QStringLiteral("JK"));
    drukuj(nadLista);

    delete forms_common::FormFrame(lista);
    QTRY_COMPARE(m_mdi->menuCommand(QStringLiteral("mnuKarZnajdz"))->isEnabled(), false);
    drukuj(bezListy);
}

void TstMainWindow::registerRequiredQuestion()
{
    TestEnv env;
    openWithDemo(env)->ProgramBaseInit();
    // The wizard is offered to a user who may create registers with it.
    core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), false, QStringLiteral("JK")}};
    m_zalogowany->uzytkownik(QStringLiteral("JK"), QStringLiteral("E+W"));
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->addEntry(QStringLiteral("Firma"), env.databasePath());
    m_mdi->cmbBaza->setListIndex(0);
    m_mdi->cmbBaza->setBlockClick(false);
    bool wizard = false;
    m_mdi->setCommand(QStringLiteral("mnuNarzKreRejKasa"), [&] { wizard = true; });
    QString asked;
    core::KomunikatPresenterSet([&](core::MessageBox::Icon, const QString &, const QString &text,
                                    core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        asked = text;
        return core::MessageBox::Yes;
    });
    QVERIFY(!KasaRejestrWymagany());
    QVERIFY(wizard);
    QCOMPARE(asked, QStringLiteral("Dla wykonania operacji niezbędne jest zdefiniowanie przynajmniej jednego "
                                   "rejestru kasowego. Chcesz zdefiniować rejestr teraz?"));
    core::RejestrBankId = 5;
    QVERIFY(BankRejestrWymagany());
    // Registers there are, none chosen: the user is told to choose one, and
    // no second register is started.
    core::BazaDb.execute(QStringLiteral("INSERT INTO swrka (nazwa, NumAuto, NumSzablon) VALUES ('Kasa główna', 1, "
                                        "'Numer')"));
    wizard = false;
    QVERIFY(!KasaRejestrWymagany());
    QVERIFY(!wizard);
    QCOMPARE(asked, QStringLiteral("Nie wybrano rejestru. Wybierz rejestr kasowy w polu \"Rejestr\" paska narzędzi "
                                   "(Alt+J) i spróbuj ponownie."));
}

void TstMainWindow::statusPanels()
{
    TestEnv env;
    openWithDemo(env);
    QCOMPARE(mdiMenu::StartDateText(QDate(2024, 3, 4)), QStringLiteral("poniedziałek, 4 marca 2024"));
    QCOMPARE(m_mdi->statusPanel(4)->text(), QStringLiteral("FILTR"));
    QVERIFY(!m_mdi->statusPanel(4)->isEnabled());
    QCOMPARE(m_mdi->statusPanel(5)->text(), QStringLiteral("CAPS"));
    QVERIFY(m_mdi->statusPanel(8) == nullptr);
    // Widening a normal window gives panel 1 the room; narrowing keeps it.
    m_mdi->showNormal();
    m_mdi->resize(700, 500);
    m_mdi->resize(1000, 500);
    QTRY_VERIFY(m_mdi->statusPanel(1)->minimumWidth() > 0);
    const int wide = m_mdi->statusPanel(1)->minimumWidth();
    m_mdi->resize(900, 500);
    QCoreApplication::processEvents();   // delivers the window's resize
    QCOMPARE(m_mdi->width(), 900);
    QCOMPARE(m_mdi->statusPanel(1)->minimumWidth(), wide);
}

QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
