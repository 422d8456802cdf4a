/*
 * Keeps one program-wide notifier pointer, looked up at each notifier() call, with a static logger
 * standing in while it is null. setNotifier() takes no ownership, so an installed object must stay
 * alive until it is replaced.
 */
#include "numbering/notifier.h"

#include "platform/db/dberror.h"

#include <QDebug>

namespace registers {

namespace {

class LogNotifier : public Notifier {
public:
    void reportError(const QString &procedure, const platform::db::DbError &error) override
    {
        qWarning().noquote() << procedure << error.number() << error.message() << error.detail();
    }
    void warning(const QString &message) override { qWarning().noquote() << message; }
};

LogNotifier g_log;
Notifier *g_installed = nullptr;

} // namespace

Notifier &notifier()
{
    return g_installed ? *g_installed : g_log;
}

Notifier *setNotifier(Notifier *n)
{
    Notifier *previous = g_installed;
    g_installed = n;
    return previous;
}

} // namespace registers
