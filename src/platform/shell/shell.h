#pragma once

// Opening files and web pages with the desktop's own programs.
//
// Nothing here goes through a command interpreter: a file is handed to the
// desktop as a file address, a web page as an http or https address, and the
// desktop's file-type lookup runs as a program with an argument list.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace platform::shell {

// An address for the browser from a setting or a field: "http://…" and
// "https://…" as they are, an address without a scheme ("www.firma.pl") as
// http. Any other scheme (file:, mailto:, javascript:, a program path…) or an
// address without a host gives an invalid QUrl.
QUrl webAddress(const QString &text);

// What the caller tells the user when the desktop opened nothing.
using Failure = std::function<void()>;

// Every hand-over to the desktop (a web page, a file, a mail) goes through
// here and returns at once: the window's thread never waits for the
// desktop's launcher (xdg-open, xdg-email), which may walk many programs
// before it gives up. `failed` runs once, from the event loop, when nothing
// took what was handed over: the launcher cannot be started or ends with a
// failure. A program that keeps the launcher running while its window is
// open has taken it: nothing runs then.
void startLauncher(const QString &program, const QStringList &arguments, Failure failed);

// Hands `url` to the desktop's program for it (xdg-open; without it, the
// desktop's own lookup), as startLauncher does.
void openUrl(const QUrl &url, Failure failed);

// Opens a web page in the desktop's browser; false at once when the address
// is not a web address (see webAddress), else `failed` runs if nothing
// opened it.
bool openWebPage(const QString &address, Failure failed);

// Opens a local file with the program the desktop keeps for its type; false
// at once when the file does not exist, else `failed` runs if nothing opened
// it.
bool openFile(const QString &path, Failure failed);

// Whether the desktop has a program for a file's type.
enum class Association {
    Found,
    None,      // the desktop knows no program for the type
    Unknown,   // the desktop cannot be asked; opening is left to try
};
Association association(const QString &path);

// Test hooks; an empty function restores the desktop. The opener answers
// whether the address was taken (false: `failed` runs).
using Opener = std::function<bool(const QUrl &)>;
void setOpener(Opener opener);
using AssociationLookup = std::function<Association(const QString &mimeType)>;
void setAssociationLookup(AssociationLookup lookup);

} // namespace platform::shell
