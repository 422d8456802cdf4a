#pragma once

// The loaded windows of the program, by name.
//
// Every window of the program (the main window, list windows, pickers,
// editors, dictionaries, dialogs) joins the registry when it is created,
// under its objectName ("karKADOK", "dokSWKON", "mdiMenu"), and leaves it
// when it is destroyed or unloaded. The registry keeps them in load order;
// lookups by name are exact and case-sensitive. A window that is destroyed
// leaves at once, so nothing ever reaches a dead window through it.
//
// A window placed inside the main window's MDI area is registered as its
// inner widget; unloading closes and deletes its QMdiSubWindow frame.

#include <QList>
#include <QString>

class QWidget;

namespace forms_common {

// Adds a window (under its objectName) at the end of the loaded windows.
// Adding it again changes nothing.
void FormLoaded(QWidget *form);
// The live loaded windows, in load order.
QList<QWidget *> LoadedForms();
// True, with `form` set, when a loaded window has exactly this name.
bool FormIsLoaded(const QString &name, QWidget **form = nullptr);
// The loaded window of this name, or nullptr.
QWidget *FormFind(const QString &name);
// Unloads a window: asks it to close (its close event may refuse) and, when
// it agreed, removes it from the registry and deletes it later. True when
// the window is gone from the registry afterwards.
bool FormUnload(QWidget *form);

// The top-level frame of a window: its QMdiSubWindow when it is a child of
// the main window, else the window itself.
QWidget *FormFrame(QWidget *form);
// True when the window is a child window of the main window's MDI area.
bool FormIsMdiChild(const QWidget *form);

} // namespace forms_common
