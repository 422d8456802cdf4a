#include "platform/shell/shell.h"

#include "platform/proces.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace platform::shell {

namespace {

Opener &opener()
{
    static Opener o;
    return o;
}

AssociationLookup &lookup()
{
    static AssociationLookup l;
    return l;
}

// Runs `failed` from the event loop, after the code that found the failure
// has returned (a process's signal handler, a click's slot).
void later(Failure failed)
{
    if (failed)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(failed), Qt::QueuedConnection);
}

// The desktop's default application for a type, through xdg-mime.
Association desktopAssociation(const QString &mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return Association::Unknown;
    QProcess process;
    process.setProgram(xdgMime);
    process.setArguments({QStringLiteral("query"), QStringLiteral("default"), mimeType});
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return Association::Unknown;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return Association::Unknown;
    return process.readAllStandardOutput().trimmed().isEmpty() ? Association::None : Association::Found;
}

} // namespace

QUrl webAddress(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (!t.contains(QLatin1String("://")) && !t.contains(QLatin1Char(':')))
        t.prepend(QLatin1String("http://"));
    QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return {};
    return url;
}

void startLauncher(const QString &program, const QStringList &arguments, Failure failed)
{
    // xdg-open and xdg-email say by their end whether a program took what
    // they were given: with a failure when an argument is refused or no
    // program takes it (after trying every launcher they know, which may
    // take seconds), with success once a program has taken it.
    QProcess *process = ProcesSamodzielny(program, arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    auto once = std::make_shared<Failure>(std::move(failed));
    const auto fail = [once] { later(std::exchange(*once, {})); };
    QObject::connect(process, &QProcess::finished, process, [fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            fail();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [fail](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            fail();
    });
    process->start();
}

void openUrl(const QUrl &url, Failure failed)
{
    if (opener()) {
        if (!opener()(url))
            later(std::move(failed));
        return;
    }
    // xdg-open, which says whether a program took the address;
    // QDesktopServices only says that a launcher started.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return startLauncher(xdgOpen, {QString::fromUtf8(url.toEncoded())}, std::move(failed));
    if (!QDesktopServices::openUrl(url))
        later(std::move(failed));
}

bool openWebPage(const QString &address, Failure failed)
{
    const QUrl url = webAddress(address);
    if (!url.isValid())
        return false;
    openUrl(url, std::move(failed));
    return true;
}

bool openFile(const QString &path, Failure failed)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    openUrl(QUrl::fromLocalFile(info.absoluteFilePath()), std::move(failed));
    return true;
}

Association association(const QString &path)
{
    const QString mimeType = QMimeDatabase().mimeTypeForFile(path).name();
    if (lookup())
        return lookup()(mimeType);
    return desktopAssociation(mimeType);
}

void setOpener(Opener o) { opener() = std::move(o); }

void setAssociationLookup(AssociationLookup l) { lookup() = std::move(l); }

} // namespace platform::shell
