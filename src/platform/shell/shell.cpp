#include "platform/shell/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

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

bool open(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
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

bool openWebPage(const QString &address)
{
    const QUrl url = webAddress(address);
    return url.isValid() && open(url);
}

bool openFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    return open(QUrl::fromLocalFile(info.absoluteFilePath()));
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
