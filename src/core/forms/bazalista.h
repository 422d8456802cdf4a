#pragma once

// The handy list of databases read at start-up, the command that opens
// another database file, and the database combo of the main window built
// from BazaLista.

#include <QString>

namespace platform::controls { class WolCombo; }

namespace core {

class Rozmowa;

// The program setting naming the handy-list entry the program opens first
// ("" or missing: the one used last).
inline const QString kBazaStartowa = QStringLiteral("Baza startowa");

// Start-up, while no database is open: every active database of the handy
// list (the subkeys in BazyKlucze) passes the database check and is added to
// the combo and BazaLista; then the database to open first is chosen: the
// entry named by "Baza startowa" when it passed, else the one used last
// ("Baza"), else the last that passed. Each database that passed is handed
// to the main window's periodic maintenance (OknoGlowne::bazaKonserwacja).
// True when at least one database became usable.
bool BaseListRead(platform::controls::WolCombo &cmbBaza, Rozmowa &ask);
bool BaseListRead(platform::controls::WolCombo &cmbBaza);

// The command "&Otwórz...": the user chooses a file, it passes the check,
// it is added to the combo and BazaLista (and, on request, to the handy
// list) and chosen in the combo without a click. When no database is open
// it is connected. True when a database was chosen.
bool BaseOpen(platform::controls::WolCombo &cmbBaza, Rozmowa &ask);
bool BaseOpen(platform::controls::WolCombo &cmbBaza);

// Rebuilds the combo's entries from BazaLista (names without ".mdb");
// nothing is chosen and no click is raised.
void BaseComboReload(platform::controls::WolCombo &cmbBaza);

// Whether the replica commands may be used for the database the combo
// shows; also tells the main window (OknoGlowne::replikaMenuEnable).
bool ReplikaMenuEnable(platform::controls::WolCombo &cmbBaza);

} // namespace core
