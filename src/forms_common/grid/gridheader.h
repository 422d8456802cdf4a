#pragma once

// The column header of a list grid: which way its sort arrow points and how
// wide a column must be to show its title whole.

#include <QHeaderView>

namespace forms::grid {

// Lets the header's sort arrow point up for an ascending order and down for
// a descending one, as lists on the desktop show it (Qt's own styles draw
// the opposite). The header's sort indicator keeps its real order; only the
// drawing is turned round. The style installed is owned by the header.
void StrzalkaSortowania(QHeaderView *header);

// The least width in pixels at which `column`'s title shows whole in the
// header, with room for the sort arrow when `zeStrzalka`; 0 for a column
// without a title.
int SzerokoscTytulu(const QHeaderView *header, int column, bool zeStrzalka);

// Widens `column` to show its title whole (never narrows it, leaves a hidden
// column alone).
void PoszerzDoTytulu(QHeaderView *header, int column, bool zeStrzalka);

} // namespace forms::grid
