// The help menu over the manual as an installation leaves it: CTest installs
// the manual's component into a folder of its own and names that folder's
// "share" in XDG_DATA_DIRS, as /usr/local/share and /usr/share are named for
// a program installed there. With the help folder setting empty, the
// commands find the files by the program's own search and hand them to the
// desktop (recorded here instead of starting a browser).
#include "core/baza.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "main_window/startup.h"
#include "platform/shell/shell.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using main_window::mdiMenu;

namespace {

const QString kInstalled = QStringLiteral(PELIKOR_INSTALLED_HELP);

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TstPomoc : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandsOpenTheInstalledManual_data();
    void commandsOpenTheInstalledManual();
    void desktopWithoutOpenerSaysWhereTheManualIs_data();
    void desktopWithoutOpenerSaysWhereTheManualIs();
    void failingOpenerIsTold_data();
    void failingOpenerIsTold();
    void installedManualIsWhole();

private:
    // Opens the main window over the test's database and runs its menu
    // command `command`; false when the command is not there to run.
    bool polecenie(const QString &command)
    {
        if (!core::BaseConnect(m_env->databasePath(), m_env->password(), false, false))
            return false;
        m_mdi = new mdiMenu;
        m_mdi->show();
        QAction *item = m_mdi->menuCommand(command);
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        return true;
    }

    std::optional<fixture::Zalogowany> m_zalogowany;   // the context of each test, put back after it
    std::unique_ptr<TestEnv> m_env;
    QPointer<mdiMenu> m_mdi;
    QStringList m_shown;
    QList<QUrl> m_opened;
};

void TstPomoc::init()
{
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->isValid());
    core::RegPakietKeyCreate();
    core::FolderPomoc.clear();
    m_shown.clear();
    m_opened.clear();
    core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &title, const QString &text,
                                       core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        m_shown << title + QStringLiteral(": ") + text;
        return core::MessageBox::Ok;
    });
    platform::shell::setOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    platform::shell::setAssociationLookup([](const QString &) { return platform::shell::Association::Found; });
}

void TstPomoc::cleanup()
{
    core::KomunikatPresenterSet({});
    platform::shell::setOpener({});
    platform::shell::setAssociationLookup({});
    delete m_mdi;
    m_zalogowany.reset();
    core::BaseDisconnect();
    m_env.reset();
}

void TstPomoc::commandsOpenTheInstalledManual_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");

    QTest::newRow("contents") << "mnuPomocSpis" << "Pelikor.html";
    QTest::newRow("index") << "mnuPomocIndeks" << "Indeks.html";
    QTest::newRow("manual (pdf)") << "mnuPomocPodrecznik" << "Pelikor.pdf";
}

void TstPomoc::commandsOpenTheInstalledManual()
{
    QFETCH(QString, command);
    QFETCH(QString, file);

    QVERIFY2(QFile::exists(QDir(kInstalled).filePath(file)), "CTest installs the manual before this test");
    QVERIFY(!QFile::exists(QDir(core::ProgramFolder()).filePath(QStringLiteral("Help"))));
    QVERIFY(polecenie(command));

    QCOMPARE(m_shown, QStringList());
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(QDir(kInstalled).filePath(file))});
    QCOMPARE(main_window::HelpFile(), QDir(kInstalled).filePath(QStringLiteral("Pelikor.html")));
}

void TstPomoc::desktopWithoutOpenerSaysWhereTheManualIs_data()
{
    commandsOpenTheInstalledManual_data();
}

// A desktop without xdg-open (nor xdg-mime): the command cannot hand the
// manual to any program and says so, naming the file to open by hand. The
// desktop is the real one, with no such programs on the search path.
void TstPomoc::desktopWithoutOpenerSaysWhereTheManualIs()
{
    QFETCH(QString, command);
    QFETCH(QString, file);

    platform::shell::setOpener({});
    platform::shell::setAssociationLookup({});
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_env->dir()));
    auto sciezka = qScopeGuard([&path] { qputenv("PATH", path); });
    QVERIFY(QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty());
    QVERIFY(polecenie(command));

    QTRY_COMPARE(m_shown.size(), 1);
    QVERIFY2(m_shown.first().contains(QDir(kInstalled).filePath(file)), qPrintable(m_shown.first()));
    QVERIFY2(m_shown.first().contains(QStringLiteral("Podręcznik użytkownika znajduje się w pliku")),
             qPrintable(m_shown.first()));
}

void TstPomoc::failingOpenerIsTold_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("said");   // the start of what the user is told
    QTest::newRow("web page") << "mnuPomocInternet" << "Nie można otworzyć strony internetowej https://www.firma.pl.";
    QTest::newRow("manual") << "mnuPomocSpis" << "Nie można otworzyć pliku pomocy";
}

// The desktop's own launcher, xdg-open, is there but opens nothing (it ends
// with 3, as it does when no program takes the address): the user is told,
// once it has ended; the command itself returns at once.
void TstPomoc::failingOpenerIsTold()
{
    QFETCH(QString, command);
    QFETCH(QString, said);
    platform::shell::setOpener({});
    QTemporaryDir bin;
    const QString zapis = bin.filePath(QStringLiteral("adres.txt"));
    {
        QFile s(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\nprintf '%s\\n' \"$1\" > \"" + QFile::encodeName(zapis) + "\"\nexit 3\n");
        QVERIFY(s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    auto sciezka = qScopeGuard([&path] { qputenv("PATH", path); });
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Strona internetowa"), QStringLiteral("https://www.firma.pl"));
    QVERIFY(polecenie(command));
    QTRY_COMPARE_WITH_TIMEOUT(m_shown.size(), 1, 60000);
    QVERIFY2(m_shown.first().startsWith(core::ProgramTytul() + QStringLiteral(": ") + said), qPrintable(m_shown.first()));
    QVERIFY(QFile::exists(zapis));
}

// Every picture and page the installed manual names is installed with it,
// every link of the index leads to a heading of the manual, and the PDF form
// has pages.
void TstPomoc::installedManualIsWhole()
{
    const QDir folder(kInstalled);
    const QString manual = readText(folder.filePath(QStringLiteral("Pelikor.html")));
    const QString index = readText(folder.filePath(QStringLiteral("Indeks.html")));
    QVERIFY(manual.size() > 1000);
    QVERIFY(index.size() > 100);

    QSet<QString> ids;
    static const QRegularExpression id(QStringLiteral(R"re(\sid="([^"]+)")re"));
    for (auto it = id.globalMatch(manual); it.hasNext();)
        ids << it.next().captured(1);

    static const QRegularExpression ref(QStringLiteral(R"re(\s(?:src|href)="([^"]+)")re"));
    int pictures = 0;
    int indexLinks = 0;
    for (const auto &[name, text] : {std::pair{QStringLiteral("Pelikor.html"), manual},
                                     std::pair{QStringLiteral("Indeks.html"), index}}) {
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.startsWith(QLatin1String("http")) || target.startsWith(QLatin1String("mailto:")))
                continue;
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            if (!file.isEmpty())
                QVERIFY2(folder.exists(file), qPrintable(name + QStringLiteral(" names ") + target));
            if (!anchor.isEmpty() && (file == QLatin1String("Pelikor.html") || (file.isEmpty() && name == QLatin1String("Pelikor.html"))))
                QVERIFY2(ids.contains(anchor), qPrintable(name + QStringLiteral(" links to ") + target));
            pictures += target.endsWith(QLatin1String(".png"));
            indexLinks += name == QLatin1String("Indeks.html") && file == QLatin1String("Pelikor.html");
        }
    }
    QVERIFY2(pictures >= 3, "the manual shows the windows it describes");
    QVERIFY2(indexLinks >= 20, "the index leads into the manual");

    QFile pdf(folder.filePath(QStringLiteral("Pelikor.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    QVERIFY(data.startsWith("%PDF-"));
    QVERIFY2(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page ") >= 5,
             "the PDF form holds the whole manual");
}

QTEST_MAIN(TstPomoc)
#include "tst_pomoc.moc"
