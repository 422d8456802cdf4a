#pragma once

#include <QString>

namespace forms::grid {

// A click on a column header: the list window's new sort-order text.
//
// `order` is the current text; `column` the clicked column (zero-based);
// `selectionFirst`/`selectionLast` the grid's column selection after the
// click (a click that left several columns selected changes nothing);
// `standardColumn` the column that stands for the window's standard order
// (-1 for none) and `standardOrder` its text; `ctrl` whether Ctrl was held.
//
// Plain click on column n (one-based): "n DESC" when the order holds an item
// of n and no "DESC" anywhere, else "n ASC". On the standard column: its
// ascending twin when the order holds "DESC", else the standard order.
// Ctrl-click: toggles the item of n (DESC -> ASC, ASC -> DESC) or appends
// ", n ASC"; on the standard column swaps the standard order and its twin
// or appends ", " and the standard order.
QString GridSortOrder(const QString &order, int column, int selectionFirst, int selectionLast,
                      int standardColumn, const QString &standardOrder, bool ctrl);

} // namespace forms::grid
