#pragma once

#include <QString>

namespace main_window {

class mdiMenu;

// Binds the dictionary commands of the "&Słownik" menu: each opens its
// dictionary window modeless over the main window, or brings the open one
// forward.
void SlownikKomendyUstaw(mdiMenu &menu);
// Enables the dictionary commands that a level may lose (see
// core::PoziomSlownikDostepny) for the access level `poziom`.
void SlownikKomendyUprawnienia(mdiMenu &menu, const QString &poziom);

} // namespace main_window
