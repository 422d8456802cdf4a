#pragma once

// What windows do around the program context (core/programcontext.h): the
// question that offers the register wizard when no register of a kind is
// current, and the refresh of the settlements list.

#include "core/programcontext.h"

#include <QString>

namespace forms_common {

// "Dla wykonania operacji niezbędne jest zdefiniowanie…": true when a
// register of the kind is current; otherwise asks whether to define one now,
// runs the main window's register wizard on "Tak", and gives false either way.
bool KasaRejestrWymagany();
bool BankRejestrWymagany();
bool PbkRejestrWymagany();

// Refreshes the settlements list window ("karKAROZ") when it is open,
// without re-applying its filter.
void RozrachunkiRefresh();
void RozrachunkiRefreshBank();

// Hooks kept for the callers that run them; they do nothing here.
void SlownikZmiana(const QString &slownik);
void KontaktZmiana();
bool ReplikaUtworz(const QString &tryb, bool &flaga, const QString &bazaPath, const QString &replikaPath,
                   const QString &haslo);

} // namespace forms_common
