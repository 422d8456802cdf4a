#pragma once

// Row services of the list windows and pickers, as the main window's
// commands run them: marking every row, marking the row under the mouse,
// copying rows to the clipboard, and the main window's progress bar.
//
// They reach a window through its WndGrid member (windowmembers.h); a
// window without it is not served. The work itself is done by the grid
// model (gridmodel.h, gridcopy.h); these routines add the window side: the
// hourglass, the status texts, the Esc question, the clipboard and the
// progress bar.

#include <QString>
#include <functional>

class QTableView;
class QWidget;

namespace forms_common {

// The window the list commands act on: the active child window of the main
// window, or, when it has none, the application's active window (nullptr
// when that is the main window itself or there is none).
QWidget *ActiveListWindow();

// Marks every row of the window's list (the active list window when null),
// keeping the visible rows and the current row where they were. A window
// without a grid is reported under "KarMarkAll".
void KarMarkAll(QWidget *window = nullptr);

// Makes the row at `y` (pixels in the grid's viewport) the current row and
// marks it; with no row there, the current row is marked. Errors are ignored.
void KarMarkRow(QTableView *grid, int y);

// Copies the caption line and the marked rows (in the order they were
// marked) or, when every row is marked, all rows of the window (the active
// list window when null) to the clipboard as tab-separated text, and clears
// the marks. While all rows are copied, Esc held asks "Przerwać kopiowanie
// wierszy?"; Yes keeps the rows copied so far. A window without a grid ends
// the command silently.
void KarCopyRows(QWidget *window = nullptr);

// The main window's progress bar with its counter.
// ProgressInit: the counter and the bar's minimum to `minimum`, the bar's
// value to its minimum, its maximum to `maximum` (a maximum not above the
// minimum leaves the bar as it was). ProgressStep: the bar shows the counter
// (a value beyond the maximum is not shown), then the counter grows by one.
// ProgressReset: the counter and the bar's value to the bar's minimum.
void ProgressInit(int minimum, int maximum);
void ProgressStep();
void ProgressReset();
int ProgressLicznik();

} // namespace forms_common
