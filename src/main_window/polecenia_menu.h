#pragma once

// The commands of the menus, the context menu "RSlownik" and the tool bar,
// in one table: each command's control name with its handler. Commands that
// open windows of parts not built yet have no handler here; another module
// binds them, or they tell the user the function comes in a later version.
// The menu-open handlers of "&Edycja", "&Kartoteka" and "&Narzędzia" are
// set up here as well.

#include <QStringList>

namespace main_window {

class mdiMenu;

// Binds the table into the main window's commands. A command this table
// leaves without a handler keeps the handler another module gave it.
void PoleceniaMenuUstaw(mdiMenu &menu);

// Every command name of the table, in table order.
QStringList PoleceniaMenuNazwy();

} // namespace main_window
