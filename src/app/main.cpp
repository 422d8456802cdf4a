#include "pelikor_version.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(pelikor::kApplicationTitle));
    QApplication::setOrganizationName(QStringLiteral("Wolvar Software"));
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));

    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);

    QMainWindow window;
    window.setWindowTitle(QString::fromLatin1(pelikor::kApplicationTitle));
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
