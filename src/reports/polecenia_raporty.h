#pragma once

// The main window's commands bound by the reports library: the menu
// "&Raport" opens the four reports with parameters through the report entry.
//
//   "mnuRapOperacje"    "Raport - dokumenty kasowe"               (RPDOK)
//   "mnuRapZestaw"      "Raport - Zestawienie raportów kasowych"  (RPZES)
//   "mnuRapZestawbank"  "Raport - dokumenty bankowe"              (RPDOB)
//   "mnuRapOperbank"    "Raport - operacje bankowe"               (RPOPB)
// and "&Baza": "mnuBazaUstawDruk" the printer set-up, "mnuBazaUstawMarg" the
// margins dialog, "mnuBazaUstawStyl" the report style dialog.

#include <QString>
#include <functional>

namespace reports {

using PolecenieBind = std::function<void(const QString &name, std::function<void()> handler)>;

void RaportyPoleceniaPodlacz(const PolecenieBind &bind);

} // namespace reports
