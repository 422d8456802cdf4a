/*
 * Connects menu commands to dictionary windows through one table that pairs a command name with a
 * window name. SlownikKomendyUstaw binds a handler to each row, and SlownikKomendyUprawnienia
 * walks the same rows to switch commands on or off for an access level. A row added to the table
 * is therefore covered by both.
 */
#include "main_window/slownikkomendy.h"

#include "dictionaries/karSWKON.h"
#include "dictionaries/slowniki.h"
#include "main_window/mdiMenu.h"
#include "core/uprawnienia.h"

#include <QAction>

namespace main_window {

namespace {

struct Komenda {
    const char *polecenie;
    const char *okno;
    const char *kod;   // accounting markers: the program code
};
// Two commands may share a window: sloSWWKS is opened with "QX" or "BA", and the code tells them
// apart.
constexpr Komenda komendy[] = {
    {"mnuSloGrupyKon", "sloSWGKO", ""}, {"mnuSloFormy", "sloSWFPL", ""},   {"mnuSloTerminy", "sloSWDNI", ""},
    {"mnuSloOperKasa", "sloSWOPK", ""}, {"mnuSloRachBank", "sloSWRCH", ""}, {"mnuSloOperBank", "sloSWOPB", ""},
    {"mnuSloWyrKas", "sloSWWKS", "QX"}, {"mnuSloWyrBan", "sloSWWKS", "BA"}, {"mnuSloOkresy", "sloDBOKO", ""},
};

// "sloSWGKO" -> "SWGKO"
QString slownikOkna(const char *okno)
{
    return QString::fromLatin1(okno).mid(3);
}

} // namespace

void SlownikKomendyUprawnienia(mdiMenu &menu, const QString &poziom)
{
    for (const Komenda &k : komendy) {
        const QString slownik = slownikOkna(k.okno);
        // Only the commands a level can take away; the others keep what the
        // open database gave them.
        if (core::PoziomSlownikDostepny(QStringLiteral("D"), slownik))
            continue;
        if (QAction *a = menu.menuCommand(QString::fromLatin1(k.polecenie)))
            a->setEnabled(core::PoziomSlownikDostepny(poziom, slownik));
    }
}

void SlownikKomendyUstaw(mdiMenu &menu)
{
    for (const Komenda &k : komendy) {
        const QString okno = QString::fromLatin1(k.okno);
        const QString kod = QString::fromLatin1(k.kod);
        // The texts are copied into the handler but the menu is held by reference, so it must
        // outlive its commands.
        menu.setCommand(QString::fromLatin1(k.polecenie),
                        [&menu, okno, kod] { dictionaries::SlownikOtworz(okno, &menu, kod); });
    }
    dictionaries::KontrahenciKomendyPodlacz([&menu](const QString &n, std::function<void()> h) { menu.setCommand(n, std::move(h)); });
}

} // namespace main_window
