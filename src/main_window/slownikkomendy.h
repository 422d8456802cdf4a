#pragma once

namespace main_window {

class mdiMenu;

// Binds the dictionary commands of the "&Słownik" menu: each opens its
// dictionary window modeless over the main window, or brings the open one
// forward.
void SlownikKomendyUstaw(mdiMenu &menu);

} // namespace main_window
