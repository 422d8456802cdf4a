#pragma once

#include "forms_common/query/filtry.h"
#include "forms_common/windows/windowmembers.h"

#include <QList>
#include <QString>

class QWidget;

namespace forms_common {

// What a list window or a picker offers to the filter chooser and the filter
// editor. A window that can be filtered implements it next to its QWidget
// base; the dialogs reach it with dynamic_cast and hold it through a guarded
// pointer to the widget.
class FiltrCel : public WndKarRefresh {
public:
    virtual ~FiltrCel() = default;

    // The window's section of saved filters ("Dokumenty kasowe", "Kontrahenci", ...).
    virtual QString RegSection() const = 0;

    // The grid columns in grid order: caption, the select-list item of the
    // list query behind the column (grid column i shows item i) and its kind.
    virtual QList<KolumnaFiltra> KolumnyFiltra() const = 0;

    // KarRefresh (WndKarRefresh) with or without a saved filter. UseFilter
    // true keeps every non-empty text given (Query is appended to the list
    // query's WHERE clause, which always has one; opisFiltr and nazwaFiltr are
    // kept for the printouts and the status bar) and requeries; UseFilter
    // false alone forgets the applied filter and requeries. QueryHaving is
    // accepted and may be ignored by windows without grouping.
};

// The window the filter command works on: the first visible picker (a window
// whose objectName begins with "daj") among the loaded windows, in the order
// they were loaded; otherwise the active window. Nullptr when that window
// cannot be filtered.
QWidget *FiltrCelWybierz(const QList<QWidget *> &loadedWindows, QWidget *activeWindow);

} // namespace forms_common
