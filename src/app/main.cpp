#include "core/baza.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "main_window/mdiMenu.h"
#include "main_window/startup.h"
#include "platform/proces.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Qt's own dialogs format dates and sizes in the system locale (the file
// dialog's date column), which Qt reads from the environment while the
// application starts. The program is Polish whatever the desktop's
// language: the categories Qt reads are Polish while the application is
// made, then the environment and the C library's locale are put back as
// they were (the C library keeps plain numbers, and a Polish locale need
// not be installed for it).
class PolskiRegion {
public:
    PolskiRegion()
    {
        for (const char *name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_MESSAGES"}) {
            m_dawne.emplace_back(name, qEnvironmentVariableIsSet(name), qgetenv(name));
            if (qstrcmp(name, "LC_ALL") == 0)
                qunsetenv(name);
            else
                qputenv(name, "pl_PL.UTF-8");
        }
    }
    // Once the application is made: Qt has read the locale.
    void przywroc()
    {
        (void)QLocale::system();
        for (const auto &[name, set, value] : m_dawne) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        std::setlocale(LC_ALL, "");
    }

private:
    std::vector<std::tuple<const char *, bool, QByteArray>> m_dawne;
};

} // namespace

int main(int argc, char *argv[])
{
    // Before anything holds a password: no core file, no look into the
    // memory from another process of the user.
    platform::ProcesBezZrzutow();
    // Last of all, after the application and its windows have gone: every
    // setting written into the settings file itself.
    const auto ustawienia = qScopeGuard([] { core::RegZamknij(); });
    PolskiRegion region;
    QApplication app(argc, argv);
    // The desktop session or the system ending the program ends it as
    // "Zakończ" without questions, through the same end as below.
    main_window::ZakonczenieNaSygnal();
    region.przywroc();
    QApplication::setApplicationName(core::ProgramTytul());
    QApplication::setOrganizationName(QStringLiteral("Wolvar Software"));
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));

    // Qt's own dialogs and buttons in Polish.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);

    // The start-up benchmark: PELIKOR_START_QUIT=1 ends the program as soon
    // as the start-up has ended, telling what it reached; with
    // PELIKOR_START_QUIT=SIGTERM it tells the same and goes on until a
    // SIGTERM ends it.
    const QString quit = qEnvironmentVariable("PELIKOR_START_QUIT");
    const bool quitAfterStart = quit == QLatin1String("1");
    if (quitAfterStart || quit == QLatin1String("SIGTERM"))
        main_window::StartDoneSet([quitAfterStart](main_window::mdiMenu &mdi) {
            std::printf("polaczona=%d uzytkownik=%s okno=%d\n", core::BazaPolaczona ? 1 : 0,
                        qPrintable(core::UzytkownikId), mdi.isVisible() ? 1 : 0);
            std::fflush(stdout);
            if (!quitAfterStart)
                return;
            QTimer::singleShot(0, &mdi, [&mdi] {
                // When the exit starts, on the monotonic clock the exit
                // benchmark reads too.
                std::printf("zamkniecie=%lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                       std::chrono::steady_clock::now().time_since_epoch())
                                                       .count()));
                std::fflush(stdout);
                mdi.close();
            });
        });

    if (!main_window::Main() || main_window::ZakonczenieBezPytan())
        return 0;
    return app.exec();
}
