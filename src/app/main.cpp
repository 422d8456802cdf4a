#include "core/baza.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "main_window/mdiMenu.h"
#include "main_window/startup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
    // as the start-up has ended, telling what it reached.
    const bool quitAfterStart = qEnvironmentVariable("PELIKOR_START_QUIT") == QLatin1String("1");
    if (quitAfterStart)
        main_window::StartDoneSet([](main_window::mdiMenu &mdi) {
            std::printf("polaczona=%d uzytkownik=%s okno=%d\n", core::BazaPolaczona ? 1 : 0,
                        qPrintable(core::UzytkownikId), mdi.isVisible() ? 1 : 0);
            std::fflush(stdout);
            QTimer::singleShot(0, &mdi, [&mdi] { mdi.close(); });
        });

    if (!main_window::Main())
        return 0;
    return app.exec();
}
