#pragma once

// The main window's administration commands bound by this library:
//
//   "mnuParPakiet" ("&Parametry programu..."): the program parameters,
//                  modal over the main window.

#include "admin/dlgParPakiet.h"

#include <QString>
#include <functional>

namespace admin {

using PolecenieBind = std::function<void(const QString &name, std::function<void()> handler)>;

// Binds the commands above; `skutki` is what the main window does when the
// program parameters change.
void AdminPoleceniaPodlacz(const PolecenieBind &bind, ParPakietSkutki skutki);

// "&Parametry programu...": the dialog over the open database; true when it
// was closed with "OK".
bool ParPakietPolecenie(const ParPakietSkutki &skutki);

} // namespace admin
