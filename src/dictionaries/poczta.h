#pragma once

// The "Wyślij..." button beside an e-mail address in the editors: a new
// message to that address in the desktop's mail program, by the mail
// channel of the program's parameters ("1" a mailto address opened by the
// desktop, any other value the mail program itself).

#include <QString>

class QWidget;

namespace dictionaries {

// Nothing for an empty address. An address that is not one mailbox is
// refused with a message; otherwise it travels percent-encoded, so no text
// can add a header field. A mail program that cannot be opened is told to
// the user whenever the desktop says so; nothing is stored.
void PocztaDoAdresu(const QString &adres, QWidget *owner);

} // namespace dictionaries
