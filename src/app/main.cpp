#include "core/programsettings.h"
#include "main_window/mdiMenu.h"
#include "main_window/startup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

    if (!main_window::Main())
        return 0;
    return app.exec();
}
