#include "main_window/slownikkomendy.h"

#include "dictionaries/karSWKON.h"
#include "dictionaries/slowniki.h"
#include "main_window/mdiMenu.h"

namespace main_window {

void SlownikKomendyUstaw(mdiMenu &menu)
{
    struct Komenda {
        const char *polecenie;
        const char *okno;
        const char *kod;   // accounting markers: the program code
    };
    static const Komenda komendy[] = {
        {"mnuSloGrupyKon", "sloSWGKO", ""}, {"mnuSloFormy", "sloSWFPL", ""},   {"mnuSloTerminy", "sloSWDNI", ""},
        {"mnuSloOperKasa", "sloSWOPK", ""}, {"mnuSloRachBank", "sloSWRCH", ""}, {"mnuSloOperBank", "sloSWOPB", ""},
        {"mnuSloWyrKas", "sloSWWKS", "QX"}, {"mnuSloWyrBan", "sloSWWKS", "BA"}, {"mnuSloOkresy", "sloDBOKO", ""},
    };
    for (const Komenda &k : komendy) {
        const QString okno = QString::fromLatin1(k.okno);
        const QString kod = QString::fromLatin1(k.kod);
        menu.setCommand(QString::fromLatin1(k.polecenie),
                        [&menu, okno, kod] { dictionaries::SlownikOtworz(okno, &menu, kod); });
    }
    dictionaries::KontrahenciKomendyPodlacz([&menu](const QString &n, std::function<void()> h) { menu.setCommand(n, std::move(h)); });
}

} // namespace main_window
