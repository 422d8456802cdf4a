#pragma once

// The print command of the main window ("&Drukuj...", Ctrl+P, the tool bar
// and the grid context menu): by the active list window's caption it
// chooses the print kinds, the print dialog's caption and the print values
// from the window's current row and the program context, and hands them to
// the report entry. The current row's values are read by their columns'
// fields ("kadok.Numer"), not by their positions in the grid.

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class QWidget;

namespace main_window {

struct WydrukOkna {
    QString dok;                    // document print kind
    QString rap;                    // list print kind
    QString caption;
    std::vector<QVariant> par;      // ParRap1 … (the rest absent)
};

// What the window prints; nullopt for a window that prints nothing (another
// caption, a transfer of no known kind).
std::optional<WydrukOkna> WydrukDlaOkna(QWidget *okno);

// The command: the active child window of the main window to ReportPrint.
void DrukujPolecenie(QWidget *mdi, QWidget *aktywne);

} // namespace main_window
