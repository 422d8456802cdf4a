#pragma once

// Starting the program: the splash window, the settings, the single-instance
// check, the main window, the databases of the handy list, the program
// context and the logged-in user.

#include <QString>
#include <functional>

class QLocalServer;
class QWidget;

namespace main_window {

class mdiMenu;

// Runs the start-up and returns the main window shown, or nullptr when this
// copy must end (another copy runs and the user declined a second one).
mdiMenu *Main();

// True when this copy must end: "Instancje" is not "1", another copy with
// the same title runs, and the user answered "Nie" (that copy is brought to
// the front, maximised). On "Tak" this copy's title becomes the title
// followed by "(1)". The start's `splash` is hidden before the question.
bool InstanceCheck(QWidget *splash = nullptr);
// Starts answering other copies under the current title (done by Main).
// A copy that is asked brings its main window to the front, maximised.
void InstanceListen();
// The local socket name for a title (per user).
QString InstanceSocketName(const QString &title);

// "Kolor tla" from the program key (default "-2147483624") into KolorTla.
void KolorTlaRead();
// The help file, the manual's HTML form "Pelikor.html": in FolderPomoc when
// it is set; otherwise in the first of the program folder's "Help" (where
// the build puts it) and the installation's "pomoc" in each data folder
// (core::FolderyDanych) that holds it, or the program folder's "Help" when
// none does (the help commands then say the file is missing there).
void HelpFileSet();
QString HelpFile();
// Starts the main window's timer at one tick a minute, or stops it for 0 or less.
void AutoRefreshSet(int minuty);
inline int AutoRefreshLicznik = 0;

// Step of the start-up that reads the handy list, connects to the last used
// database and logs the user in; true when a database is connected (the
// context and user are then set). The program's own step runs unless tests
// set another.
using StartConnect = std::function<bool(mdiMenu &)>;
void StartConnectSet(StartConnect step);

// Runs once the start-up has ended, with the main window shown.
using StartDone = std::function<void(mdiMenu &)>;
void StartDoneSet(StartDone done);

// Ends the program as "Zakończ" does, asking nothing: no window is asked to
// close, so nothing a window holds unsaved is stored and no question is
// shown; the program's parameters are saved as at every end (once the
// start-up has ended: before, nothing of this run is worth keeping), and
// every event loop of the application ends. main() then closes the
// database and the settings file as at every end. Used when the desktop
// session or the system ends the program (SIGTERM), its terminal closes
// (SIGHUP) or Ctrl+C is pressed in it (SIGINT).
void ZakonczBezPytan();
// True once ZakonczBezPytan ran: main() does not go on into the event loop
// when it ran during the start-up.
bool ZakonczenieBezPytan();
// From now on a SIGTERM, SIGHUP or SIGINT runs ZakonczBezPytan on the main
// thread, as soon as an event loop of the application runs (the signal
// handler only writes a byte into a pipe the loop watches); a SIGHUP or
// SIGINT the program was started to ignore stays ignored. main() calls it
// right after making the application; a second call changes nothing.
void ZakonczenieNaSygnal();

} // namespace main_window
