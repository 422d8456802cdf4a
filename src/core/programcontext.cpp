/*
 * Puts the shared register, period and program-flag variables of the header back to their
 * defaults. Each group function assigns every field of its group, so nothing of a previous
 * register stays behind. The full reset builds on those three functions and then overrides some of
 * what they set.
 */
#include "core/programcontext.h"

namespace core {

void RejestrKasaDefaults()
{
    RejestrKasaId = 0;
    RejestrKasaNazwa.clear();
    RejestrKasaWaluta = QStringLiteral("PLN");
    RejestrKasaNumAuto = false;
    RejestrKasaNumEdycja = false;
    RejestrKasaAutoRaport = false;
    RejestrKasaBlokPopraw = false;
    RejestrKasaStartKon = 0;
}

void RejestrBankDefaults()
{
    RejestrBankId = 0;
    RejestrBankNazwa.clear();
    RejestrBankRodzaj.clear();
    RejestrBankWaluta = QStringLiteral("PLN");
    RejestrBankNumAuto = false;
    RejestrBankNumEdycja = false;
}

void RejestrPbkDefaults()
{
    RejestrPbkId = 0;
    RejestrPbkNazwa.clear();
    RejestrPbkRachunek = QStringLiteral("0");
    RejestrPbkZleNazwa.clear();
    RejestrPbkZleAdres.clear();
    RejestrPbkNumAuto = false;
    RejestrPbkNumEdycja = false;
}

void ProgramContextReset()
{
    RejestrKasaDefaults();
    RejestrBankDefaults();
    RejestrPbkDefaults();
    // Has to follow the group defaults, which have just set "PLN" and "0"; in the other order
    // those texts would come back.
    RejestrKasaWaluta.clear();
    RejestrBankWaluta.clear();
    RejestrPbkRachunek.clear();
    OkresMiesiac = 0;
    OkresRok = 0;
    PrgFaktury = PrgSprzedaz = PrgZakupy = PrgUmowy = false;
}

} // namespace core
