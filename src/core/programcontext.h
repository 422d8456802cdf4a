#pragma once

// The program context: the current cash, bank-statement and transfer
// registers, the current month and the suite programs the open database
// serves. Every window and service reads it; it is written only by the main
// window's context routines (after a database is opened, and when the user
// picks another register or month in the main window's header).
//
// A register group is always whole: either every field comes from the
// register's row, or every field holds its default (no register current).

#include <QString>

namespace core {

// Current cash register (swrka).
inline qint32 RejestrKasaId = 0;
inline QString RejestrKasaNazwa;
inline QString RejestrKasaWaluta;          // "PLN" while no register is current (after the first set-up)
inline bool RejestrKasaNumAuto = false;
inline bool RejestrKasaNumEdycja = false;
inline bool RejestrKasaAutoRaport = false;
inline bool RejestrKasaBlokPopraw = false;
inline qint16 RejestrKasaStartKon = 0;     // initial contractor group, 0 none

// Current bank-statement register (swrba).
inline qint32 RejestrBankId = 0;
inline QString RejestrBankNazwa;
inline QString RejestrBankRodzaj;          // "D" daily statements, else statements for a period
inline QString RejestrBankWaluta;
inline bool RejestrBankNumAuto = false;
inline bool RejestrBankNumEdycja = false;

// Current transfer register (swrpb).
inline qint32 RejestrPbkId = 0;
inline QString RejestrPbkNazwa;
inline QString RejestrPbkRachunek;         // own bank account id (Indrch) as text, "0" when none
inline QString RejestrPbkZleNazwa;
inline QString RejestrPbkZleAdres;
inline bool RejestrPbkNumAuto = false;
inline bool RejestrPbkNumEdycja = false;

// Current period; both 0 mean all periods.
inline qint16 OkresMiesiac = 0;
inline qint16 OkresRok = 0;

// Suite programs the open database serves (dbprg): invoicing "WJ", sales
// "XH", purchases "QD", contracts "YQ".
inline bool PrgFaktury = false;
inline bool PrgSprzedaz = false;
inline bool PrgZakupy = false;
inline bool PrgUmowy = false;

// The defaults of each group (no register current).
void RejestrKasaDefaults();
void RejestrBankDefaults();
void RejestrPbkDefaults();
// Everything back to the state before the first database: zeros, empty
// texts (currencies too), false.
void ProgramContextReset();

// True when the open database serves a program that keeps settled documents.
inline bool PrgRozrachunki() { return PrgFaktury || PrgSprzedaz || PrgZakupy || PrgUmowy; }

} // namespace core
