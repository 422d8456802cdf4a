#pragma once

#include <QString>
#include <Qt>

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

// The column (zero-based) and direction the header's sort arrow shows for
// an order text: its first item's column ("n", "n ASC", "n DESC"; one-based
// in the text), or the standard column when the text starts with the
// standard order (its first item's direction) or its ascending twin. The
// column is -1 when the text starts with neither.
struct SortArrow {
    int column = -1;
    Qt::SortOrder direction = Qt::AscendingOrder;
};
SortArrow GridSortArrow(const QString &order, int standardColumn, const QString &standardOrder);

} // namespace forms::grid
