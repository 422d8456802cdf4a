#include "platform/mail/mail.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform::mail {

namespace {

Composer &composerOverride()
{
    static Composer composer;
    return composer;
}

// Everything but the unreserved characters is encoded; in the address the
// '@' may stay as it is.
QByteArray encode(const QString &text, const QByteArray &keep = {})
{
    return QUrl::toPercentEncoding(text, keep);
}

} // namespace

Route routeForSetting(const QString &bezMapi)
{
    return bezMapi == QLatin1String("1") ? Route::MailtoUrl : Route::MailClient;
}

QByteArray mailtoUrl(const Message &message, const QString &bodyField)
{
    QByteArray url = "mailto:" + encode(message.to, "@") + "?subject=" + encode(message.subject);
    if (!message.body.isEmpty())
        url += '&' + encode(bodyField) + '=' + encode(message.body);
    for (const QString &file : message.attachments)
        url += "&attachment=" + encode(QStringLiteral("file://") + file);
    return url;
}

QStringList attachmentList(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(';')))
        if (!piece.trimmed().isEmpty())
            out << piece.trimmed();
    return out;
}

QStringList xdgEmailArguments(const Message &message)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject};
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString &file : message.attachments)
        args << QStringLiteral("--attach") << file;
    // An address that looks like an option would be taken for one.
    if (!message.to.isEmpty() && !message.to.startsWith(QLatin1Char('-')))
        args << message.to;
    return args;
}

bool compose(const Message &message, Route route, const QString &bodyField)
{
    const QByteArray url = mailtoUrl(message, bodyField);
    if (composerOverride())
        return composerOverride()(message, route, url);
    if (route == Route::MailClient) {
        const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (!xdgEmail.isEmpty() && QProcess::startDetached(xdgEmail, xdgEmailArguments(message)))
            return true;
    }
    return QDesktopServices::openUrl(QUrl::fromEncoded(url, QUrl::StrictMode));
}

void setComposer(Composer composer)
{
    composerOverride() = std::move(composer);
}

} // namespace platform::mail
