#pragma once

// The commands of the menus, the context menu "RSlownik" and the tool bar,
// in one table: each command's control name with its handler. Commands that
// open windows of parts not built yet have no handler here; another module
// binds them, or they tell the user the function comes in a later version.
// The menu-open handlers of "&Edycja", "&Kartoteka" and "&Narzędzia" are
// set up here as well.

#include <QStringList>

namespace cash { struct RozliczanyWiersz; }

namespace main_window {

class mdiMenu;

// Binds the table into the main window's commands. A command this table
// leaves without a handler keeps the handler another module gave it.
void PoleceniaMenuUstaw(mdiMenu &menu);

// Every command name of the table, in table order.
QStringList PoleceniaMenuNazwy();

// The "&Sumuj" check mark and the "Sumuj" tool bar button follow the sum row
// of the active list window (a child window "kar…"): checked while the row
// is shown; a list window without a sum row turns the button off. Any other
// active child window leaves them as they are.
void SumujOdswiez(mdiMenu &menu);

// The settlements window's transfer hand-over: the chosen transfer register
// made current as the user's choice in the header makes it, then a new
// standard transfer paying the settled document. An open transfer editor
// holding unsaved input is asked about first and then starts afresh; a
// document the transfer cannot pay is reported.
void PrzelewZRozrachunku(mdiMenu &menu, qint32 indrpb, const cash::RozliczanyWiersz &w);

} // namespace main_window
