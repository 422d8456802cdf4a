// The main window's side of forms_common::MainBridges: each call up from a
// lower library, handed to the main window code or the window that does it.

#include "bank/forms/rsbank.h"
#include "dictionaries/dajSWKON.h"
#include "main_window/gridpopupmenu.h"
#include "main_window/mdiMenu.h"
#include "main_window/polecenia_menu.h"

namespace main_window {

void mdiMenu::GridPopupMenu(const QString &kind, int button, int y, QWidget *window, QTableView *grid,
                            bool sumShown, bool newEnabled)
{
    main_window::GridPopupMenu(kind, button, y, window, grid, sumShown, newEnabled);
}

void mdiMenu::SumujRefresh()
{
    SumujOdswiez(*this);
}

void mdiMenu::KontrahentWybierz(QWidget *owner)
{
    dictionaries::dajSWKON::Pokaz(owner);
}

bool mdiMenu::RozrachunekDoBanku(qint32 rejestr, const cash::RozliczanyWiersz &wiersz)
{
    bank::RSBank(rejestr, wiersz);
    return true;
}

bool mdiMenu::RozrachunekDoPrzelewu(qint32 rejestr, const cash::RozliczanyWiersz &wiersz)
{
    PrzelewZRozrachunku(*this, rejestr, wiersz);
    return true;
}

} // namespace main_window
