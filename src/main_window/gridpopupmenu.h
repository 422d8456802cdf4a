#pragma once

// The grid context menu of the list windows and pickers: the main window's
// hidden menu mnuRSlownik, adapted to the kind of window for one popup.
//
// A list window calls it (through the main window's forms_common::MainBridges)
// from its grid's mouse press. A right press on a row makes that row current;
// the menu then hides what does not apply to the kind of window ("kardok",
// "pozycje", "slownik", "daj", "dajdok"), shows the cash-report item over the
// cash document list and the settlement items over the settlements list,
// with one item per register the user may see in each register submenu,
// pops up, and is put back afterwards.

#include <QString>

class QTableView;
class QWidget;

namespace main_window {

class mdiMenu;

// `button` 2 is the right button; `y` the press's position in the grid's
// viewport (pixels). The window, grid, sum row's visibility and New's state
// are the caller's.
void GridPopupMenu(const QString &kind, int button, int y, QWidget *window, QTableView *grid, bool sumShown,
                   bool newEnabled);

// Once, when the main window is made: names the context menu's separators
// and lets its register items tell which register was chosen.
void GridPopupMenuInstall(mdiMenu &mdi);

// The tag of the register item chosen last from a register submenu: the
// register's id as decimal text.
QString GridPopupTag();

// While the menu is shown: the window whose grid popped it up (its commands
// act on that window); nullptr otherwise.
QWidget *GridPopupWindow();

} // namespace main_window
