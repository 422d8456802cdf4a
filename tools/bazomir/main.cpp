// Bazomir: the database wizard of Pelikor. See bazomir --pomoc.

#include "bazomir/cli.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Bazomir"));
    return bazomir::runCommandLine(QCoreApplication::arguments().mid(1));
}
