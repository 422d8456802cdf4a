// Bazomir: the database wizard of Pelikor. See bazomir --pomoc.

#include "bazomir/cli.h"
#include "platform/settings/settingsstore.h"

#include <QCoreApplication>
#include <QScopeGuard>

int main(int argc, char *argv[])
{
    // As the program does at its end: every setting the wizard wrote (the
    // handy list, the hand-over's answer) into the settings file itself,
    // and the file's use lock given back.
    const auto settings = qScopeGuard([] { platform::settings::SettingsStore::closeInstance(); });
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Bazomir"));
    return bazomir::runCommandLine(QCoreApplication::arguments().mid(1));
}
