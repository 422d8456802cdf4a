#pragma once

// Composing an e-mail in the desktop's mail program, for the user to
// complete and send. Nothing is sent by the program itself.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform::mail {

struct Message {
    QString to;              // address; may be empty
    QString toName;          // display name of the recipient; may be empty
    QString subject;
    QString body;
    QStringList attachments; // file paths
};

enum class Route {
    MailtoUrl,   // a mailto address opened by the desktop (xdg-open; no
                 // attachments)
    MailClient,  // the desktop's mail program through xdg-email (attachments
                 // too); a mailto address when xdg-email is not installed
};

// The one channel rule of every mail the program composes (the error mail,
// a contractor's address, a report sent or exported): the program setting
// "Bez MAPI" = "1" opens a mailto address, any other value hands the
// message to the desktop's mail program.
Route routeForSetting(const QString &bezMapi);

// "mailto:" + address + "?subject=" + subject + "&<bodyField>=" + body, and
// "&attachment=file://" + path for each attachment (mail programs that know
// the field attach the file), every part percent-encoded (UTF-8), so no
// text can add header fields or cut the body. An empty body leaves the body
// field out.
QByteArray mailtoUrl(const Message &message, const QString &bodyField = QStringLiteral("body"));

// The files of an attachment text: one path, or several each followed by
// ";" (or separated by it); every non-empty piece is a file, in order.
QStringList attachmentList(const QString &text);

// The arguments given to xdg-email for a message.
QStringList xdgEmailArguments(const Message &message);

// True for a plain address the program may hand to the mail program: one
// local part, "@" and a domain with a dot; no scheme ("mailto:"), no blank,
// control or format character, nothing that could start a further header
// field or address ("?", "&", ",", ";", "<", …) and no leading "-" (an
// option to the mail program). Every address typed, imported or handed on
// is checked by this one rule.
bool plainAddress(const QString &address);
// The refusal of an address that is not plain, naming it.
QString addressRefusal(const QString &address);

// What the caller tells the user when the mail was not prepared: `refusal`
// is addressRefusal() for an address refused, empty when no mail program
// could be opened.
using Failure = std::function<void(const QString &refusal)>;

// Hands the message to the desktop and returns at once: the window's thread
// never waits for the desktop's launcher (xdg-email, xdg-open), which may
// walk many launchers and browsers before it gives up. `failed` runs once
// when the mail was not prepared: at once for an address that is neither
// empty nor plain (it never reaches the mail program), from the event loop
// whenever the launcher cannot be started or ends with a failure. A mail
// program that keeps the launcher running while its window is open is the
// mail prepared: nothing runs then.
void compose(const Message &message, Route route, const QString &bodyField, Failure failed);

// The sentence for a mail that no mail program could be opened for.
QString noMailProgramText();

// Replaces the hand-over (tests); an empty function restores it.
using Composer = std::function<bool(const Message &, Route, const QByteArray &mailto)>;
void setComposer(Composer composer);

} // namespace platform::mail
