#pragma once

#include <QIcon>
#include <QString>

namespace main_window {

// The tool bar's pictures, drawn in code: "kasa", "raporty", "drukuj",
// "bank", "operacje", "przelewy", "rozrachunki", "kontrahenci", "sumuj",
// "filtr". An unknown name gives an empty icon.
QIcon ToolIcon(const QString &name);

// The program's icon (window and splash).
QIcon ProgramIcon();

} // namespace main_window
