#pragma once

namespace main_window {

class mdiMenu;

// The main window's list commands: find ("mnuKarZnajdz", "mnuRSZnajdz"),
// mark rows ("mnuEdycjaZaznaczWiersze", "mnuRSZaznacz") and copy rows
// ("mnuEdycjaKopiujWiersze", "mnuRSKopiuj"), and the grid context menu.
void ListaKomendyUstaw(mdiMenu &mdi);

} // namespace main_window
