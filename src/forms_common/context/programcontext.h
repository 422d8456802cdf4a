#pragma once

// What windows do around the program context (core/programcontext.h): the
// question that offers the register wizard when no register of a kind is
// current, and the refresh of the settlements list.

#include "core/programcontext.h"

#include <QString>

namespace forms_common {

// True when a register of the kind is current. Otherwise false: where the
// user may see registers of the kind, he is told to choose one in the main
// window's "Rejestr" box; where there is none, "Dla wykonania operacji
// niezbędne jest zdefiniowanie…" asks whether to define one now and runs the
// main window's register wizard on "Tak".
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
