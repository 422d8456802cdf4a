#pragma once

// Shared window services: opening a list window in the main window, closing
// or hiding groups of windows, re-applying grid settings, sizing the main
// window, the main status text, the one-line input box, checking that a
// document can be opened, choosing and creating folders.
//
// Positions given in twips convert at 15 twips per pixel.

#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace forms_common {

inline constexpr int kTwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }
// A control's place given in twips, in pixels.
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

// Opens a list window in the main window. When a window of that name is
// loaded it is brought to the front as it is (its rows, its filter);
// otherwise `create` makes it (with that objectName; it joins the registry
// here if it did not itself) and it is shown maximised inside the main
// window. Either way a list window has the keys in its grid. Then the
// floating windows are tidied: the find dialog and the register parameter
// dialogs ("dlgPar…") are unloaded, other framed windows minimised. Returns
// the window (nullptr when it could not be made).
QWidget *FormOpen(const QString &name, const std::function<QWidget *()> &create);

// Unloads every loaded window except the main window and the one named
// `keep` (none when empty), in load order. The windows that ask about
// unsaved input (WndZamkniecie) are all asked first: "Anuluj" to any of
// them closes nothing and gives false. A window that still refuses to close
// stops the unloading there (false); the windows closed before stay closed.
bool FormCloseAll(const QString &keep = {});

// Shows or hides every loaded window but the main window whose name
// contains `text` (case-sensitive).
void FormVisibleByName(const QString &text, bool visible);

// Calls GridRefresh on every loaded window whose name begins with "kar" or "daj".
void KarGridRefreshAll();

// Sizes the main window: "640x480", "800x600" or "1024x768" give a normal
// window of that many pixels at its position; anything else maximises it.
void MdiSizeSet(const QString &rozmiar);

// Puts a text into the first panel of the main window's status bar.
void StatusText(const QString &text);

// Asks for one line of text in the box frmInput placed at left/top (twips,
// screen). The typed text after "OK"; the empty text after "Anuluj", Escape
// or the close box.
QString InputText(const QString &prompt, const QString &caption, const QString &defaultText,
                  int left, int top);

// True when the file in the folder can be opened: it is there, readable and
// the desktop has a program for its type (or cannot be asked). Otherwise
// tells the user why ("Błąd otwarcia pliku") and gives false; `extra` is
// added to the message when the file is there but cannot be opened.
bool FileCanOpen(const QString &fileName, const QString &folder, const QString &extra);

// Opens the web page `adres` (platform::shell::openWebPage) and tells the
// user, over `okno` while it is open, when the desktop opened nothing;
// false at once for an address that is not a web address.
bool StronaOtworz(QWidget *okno, const QString &adres);

// Lets the user choose a folder (Rozmowa::folderWybierz of the window
// context, over `owner`), starting at `startFolder` (the home folder when it
// names none). The chosen folder, also stored into `startFolder`; the start
// folder unchanged when the user cancelled.
QString FolderBrowse(QWidget *owner, const QString &title, QString &startFolder);

// Creates the folder with every missing parent; true when it exists afterwards.
// A folder that cannot be created is reported under "CreateFolderAll".
bool CreateFolderAll(const QString &path);

// How the input box is shown: tests install a driver that fills and closes
// it; the default runs it modal.
class frmInput;
using InputPresenter = std::function<void(frmInput &)>;
void InputPresenterSet(InputPresenter presenter);

} // namespace forms_common
