#pragma once

// The main window's list commands (find, mark and copy rows, print, sum,
// filter) are on only while a list window is active: each list window
// switches them on when activated and off when deactivated. Menu items are
// found by control name, tool bar buttons by their tool tip (exactly).
// Every assignment is tried on its own; a missing item is skipped.

#include <QString>

class QWidget;

namespace forms_common {

// Find, mark rows, copy rows and copy address, then PrintMenuEnable,
// SumujMenuEnable(enabled, suma) and FiltrMenuEnable, in this order.
void KarMenuEnable(bool enabled, bool suma);
// Print commands: on while a list window is active (`enabled`), the user
// may change data (UserReadOnly of no table is false: a read-only database
// turns them off for every level) and may print (UserCanPrint); a user of
// the level exactly "P+W" has them on whatever window is active, while a
// database is open.
void PrintMenuEnable(bool enabled);
void FiltrMenuEnable(bool enabled);
// Sum commands with their check marks; disabling also releases the "Sumuj"
// button.
void SumujMenuEnable(bool enabled, bool checked);
// The applied filter in the status bar: "Filtr: " + name in panel 1 and the
// "FILTR" panel enabled, or both cleared when `nazwa` is empty. Then the
// main window's sum commands are brought up to date (MainBridges::SumujRefresh).
void FiltrStatusShow(const QString &filtr, const QString &nazwa, QWidget *window);

} // namespace forms_common
