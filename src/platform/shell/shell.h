#pragma once

// Opening files and web pages with the desktop's own programs.
//
// Nothing here goes through a command interpreter: a file is handed to the
// desktop as a file address, a web page as an http or https address, and the
// desktop's file-type lookup runs as a program with an argument list.

#include <QString>
#include <QUrl>
#include <functional>

namespace platform::shell {

// An address for the browser from a setting or a field: "http://…" and
// "https://…" as they are, an address without a scheme ("www.firma.pl") as
// http. Any other scheme (file:, mailto:, javascript:, a program path…) or an
// address without a host gives an invalid QUrl.
QUrl webAddress(const QString &text);

// Opens a web page in the desktop's browser; false when the address is not a
// web address (see webAddress) or nothing could be opened.
bool openWebPage(const QString &address);

// Opens a local file with the program the desktop keeps for its type; false
// when the file does not exist or nothing could be opened.
bool openFile(const QString &path);

// Whether the desktop has a program for a file's type.
enum class Association {
    Found,
    None,      // the desktop knows no program for the type
    Unknown,   // the desktop cannot be asked; opening is left to try
};
Association association(const QString &path);

// Test hooks; an empty function restores the desktop.
using Opener = std::function<bool(const QUrl &)>;
void setOpener(Opener opener);
using AssociationLookup = std::function<Association(const QString &mimeType)>;
void setAssociationLookup(AssociationLookup lookup);

} // namespace platform::shell
