#include "main_window/listkomendy.h"

#include "core/errorreport.h"
#include "forms_common/windows/dlgZnajdz.h"
#include "forms_common/windows/listservices.h"
#include "main_window/gridpopupmenu.h"
#include "main_window/mdiMenu.h"

namespace main_window {

namespace {

// The window a context-menu command acts on: the one whose grid popped the
// menu up, else the active list window.
QWidget *contextWindow()
{
    QWidget *w = GridPopupWindow();
    return w ? w : forms_common::ActiveListWindow();
}

// A menu command first gives the focus to the active list window.
QWidget *focusedActiveWindow()
{
    QWidget *w = forms_common::ActiveListWindow();
    if (w)
        w->setFocus();
    return w;
}

} // namespace

void ListaKomendyUstaw(mdiMenu &mdi)
{
    GridPopupMenuInstall(mdi);
    // The list commands ignore their failures.
    const auto set = [&mdi](const char *name, void (*command)()) {
        mdi.setCommand(QString::fromLatin1(name), [command] {
            try {
                command();
            } catch (...) {
                core::ErrorLog(QStringLiteral("ListaKomendyUstaw"));
            }
        });
    };
    set("mnuKarZnajdz", [] { forms_common::ZnajdzPolecenie(); });
    set("mnuRSZnajdz", [] { forms_common::ZnajdzPolecenie(); });
    set("mnuEdycjaZaznaczWiersze", [] { forms_common::KarMarkAll(focusedActiveWindow()); });
    set("mnuRSZaznacz", [] { forms_common::KarMarkAll(contextWindow()); });
    set("mnuEdycjaKopiujWiersze", [] { forms_common::KarCopyRows(focusedActiveWindow()); });
    set("mnuRSKopiuj", [] { forms_common::KarCopyRows(contextWindow()); });
}

} // namespace main_window
