#pragma once

// The window layer's side of core::Rozmowa and core::ErrorReport: the
// message box, the database password, the login list, the file dialogs,
// the line of text and the error dialog (core::Dialogi, core::ErrorOknoSet).

namespace core {

// Installs them when the application is one with windows (a QApplication);
// nothing otherwise. Every program linking this library runs it as its
// application is made (oknastart.cpp, see CMakeLists.txt), so it need not
// be called.
void DialogiWlacz();

} // namespace core
