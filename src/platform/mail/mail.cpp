#include "platform/mail/mail.h"

#include "platform/proces.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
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

// Runs `failed` from the event loop, after the code that found the failure
// has returned (a process's signal handler, a click's slot).
void later(Failure failed)
{
    if (failed)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [failed = std::move(failed)] { failed(QString()); }, Qt::QueuedConnection);
}

// xdg-email and xdg-open hand the mail to the desktop and say by their end
// whether they could: with a failure when an argument is refused or no
// mail program or browser takes the address (after trying every launcher
// they know, which may take seconds), with success once a program has
// taken the mail. A mail program that stays in the foreground keeps them
// running: that is the mail prepared, and nobody waits for it.
void startLauncher(const QString &program, const QStringList &arguments, Failure failed)
{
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
            return startLauncher(xdgEmail, xdgEmailArguments(message), std::move(failed));
    }
    // xdg-open, which says whether a program took the address;
    // QDesktopServices only says that a launcher started.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return startLauncher(xdgOpen, {QString::fromLatin1(url)}, std::move(failed));
    if (!QDesktopServices::openUrl(QUrl::fromEncoded(url, QUrl::StrictMode)))
        later(std::move(failed));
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
