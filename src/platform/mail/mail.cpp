#include "platform/mail/mail.h"

#include "platform/shell/shell.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <utility>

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

// A failure of the hand-over: the mail program could not be opened.
shell::Failure nieOtwarto(Failure failed)
{
    if (!failed)
        return {};
    return [failed = std::move(failed)] { failed(QString()); };
}

} // namespace

bool plainAddress(const QString &address)
{
    if (address.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar ch : address) {
        const QChar::Category c = ch.category();
        if (c == QChar::Other_Control || c == QChar::Other_Format || c == QChar::Other_Surrogate
            || c == QChar::Other_NotAssigned || c == QChar::Other_PrivateUse || ch.isSpace())
            return false;
    }
    // One "@"; a scheme's ":" and "/" and every character that starts a
    // header field, a parameter or a second address are refused.
    static const QRegularExpression re(
        QStringLiteral(R"(^[^@<>()\[\]\\,;:"?&#%/]+@[^@<>()\[\]\\,;:"?&#%/.][^@<>()\[\]\\,;:"?&#%/]*\.[^@<>()\[\]\\,;:"?&#%/.]+$)"));
    return re.match(address).hasMatch();
}

QString addressRefusal(const QString &address)
{
    return QStringLiteral("Adres poczty elektronicznej „%1” nie jest pojedynczym adresem w postaci nazwa@domena "
                          "(bez „mailto:”, „?”, „&”, odstępów i kilku adresów). Popraw adres i spróbuj ponownie.")
        .arg(address);
}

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
    // xdg-email refuses an option with an empty text: a mail without a
    // subject or a body leaves the option out.
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString &file : message.attachments)
        args << QStringLiteral("--attach") << file;
    // An address that looks like an option would be taken for one.
    if (!message.to.isEmpty() && !message.to.startsWith(QLatin1Char('-')))
        args << message.to;
    return args;
}

void compose(const Message &message, Route route, const QString &bodyField, Failure failed)
{
    // Checked again here, on the one way out: an address stored by another
    // program or an older version never reaches the mail program unchecked.
    if (!message.to.isEmpty() && !plainAddress(message.to)) {
        if (failed)
            failed(addressRefusal(message.to));
        return;
    }
    const QByteArray url = mailtoUrl(message, bodyField);
    if (composerOverride()) {
        if (!composerOverride()(message, route, url) && failed)
            failed(QString());
        return;
    }
    if (route == Route::MailClient) {
        const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (!xdgEmail.isEmpty())
            return shell::startLauncher(xdgEmail, xdgEmailArguments(message), nieOtwarto(std::move(failed)));
    }
    shell::openUrl(QUrl::fromEncoded(url, QUrl::StrictMode), nieOtwarto(std::move(failed)));
}

QString noMailProgramText()
{
    return QStringLiteral("Nie można otworzyć programu pocztowego. Sprawdź, czy w systemie jest zainstalowany "
                          "i ustawiony jako domyślny program pocztowy.");
}

void setComposer(Composer composer)
{
    composerOverride() = std::move(composer);
}

} // namespace platform::mail
