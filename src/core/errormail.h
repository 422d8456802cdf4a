#pragma once

// Mail to the maker's support mailboxes: the report of an error shown in the
// error dialog, and a question. Each opens a message in the mail program for
// the user to complete and send, by the channel of the setting "Bez MAPI".

#include <QString>

namespace core {

// The error report: N number, S source, P Polish description (as the user
// may have edited it), D the component's own text.
void MailBladWyslij(const QString &numer, const QString &zrodlo, const QString &opisPolski,
                    const QString &opis);
void MailPytanie();

} // namespace core
