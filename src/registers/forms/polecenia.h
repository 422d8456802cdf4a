#pragma once

// The main window's commands of the register windows and the program
// context as the register dialogs see it.
//
//   "mnuParRejestr"  ("Parametry &rejestru..."): the parameter dialog of the
//                    active list window's register kind, modeless;
//   "mnuNarzZamMies" ("&Zamknięcie miesiąca..."): month closing, modal;
//   "mnuNarzKreRejKasa", "mnuNarzKreRejBank", "mnuNarzKreRejPrzel": the
//                    register wizards, modal, a fresh window each time;
//   "mnuParTestSpojnosci" ("Test spójności rejestru..."): the consistency
//                    test of the current cash register, modeless.

#include "registers/parrej.h"

#include <QString>
#include <functional>

namespace registers {

class dlgParRej;

using PolecenieBind = std::function<void(const QString &name, std::function<void()> handler)>;
// Binds the commands above into the main window's command table.
void RejestryPoleceniaPodlacz(const PolecenieBind &bind);

// "Parametry &rejestru...": chooses the dialog by the active list window's
// caption; nothing when no list window of a register kind is active or no
// register of that kind is current (the user is asked to define one).
void ParRejestrPolecenie();
// Shows the parameter dialog of `rodzaj` for the current register,
// modeless and owned by the main window; an open one is reused.
dlgParRej *ParRejestrPokaz(RodzajRejestru rodzaj);
// The register wizards' modify path: closes an open dialog of the kind and
// shows a new one for `id`, modal. True when it was closed with "OK".
bool ParRejestrModalnie(RodzajRejestru rodzaj, qint32 id);
// "&Zamknięcie miesiąca...".
void ZamMiesPolecenie();
// The register wizard of `rodzaj`, modal over the main window; when the
// user chose a register to change, its parameter dialog opens after the
// wizard has closed.
void KreatorPolecenie(RodzajRejestru rodzaj);
// "Test spójności rejestru...": needs a current cash register; an open
// test window is shown again.
void TestSpojnosciPolecenie();

// Installs the program context of the main window (the current registers,
// their broadcasts and the refresh of the register combos) for the register
// dialogs. Done by RejestryPoleceniaPodlacz.
void ParRejKontekstProgramu();

} // namespace registers
