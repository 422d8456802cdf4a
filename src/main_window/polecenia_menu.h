#pragma once

// The commands of the menus, the context menu "RSlownik" and the tool bar,
// in one table: each command's control name with its handler. Commands that
// open windows of parts not built yet have no handler here; another module
// binds them, or they tell the user the function comes in a later version.
// The menu-open handlers of "&Edycja", "&Kartoteka" and "&Narzędzia" are
// set up here as well.

#include <QStringList>

class QWidget;

namespace main_window {

class mdiMenu;

// Binds the table into the main window's commands. A command this table
// leaves without a handler keeps the handler another module gave it.
void PoleceniaMenuUstaw(mdiMenu &menu);

// Every command name of the table, in table order.
QStringList PoleceniaMenuNazwy();

// The window the forwarded commands (New, Edit, Delete, sum row, saving the
// window's settings) work on: the program's window that is active when it
// is not the main window (a picker whose context menu was used), otherwise
// the active child window of the main window; nullptr when there is none.
QWidget *OknoAktywne(mdiMenu &menu);

} // namespace main_window
