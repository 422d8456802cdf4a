#include "main_window/listkomendy.h"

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
    const auto find = [] {
        try {
            forms_common::ZnajdzPolecenie();
        } catch (...) {
        }
    };
    mdi.setCommand(QStringLiteral("mnuKarZnajdz"), find);
    mdi.setCommand(QStringLiteral("mnuRSZnajdz"), find);
    mdi.setCommand(QStringLiteral("mnuEdycjaZaznaczWiersze"), [] {
        try {
            forms_common::KarMarkAll(focusedActiveWindow());
        } catch (...) {
        }
    });
    mdi.setCommand(QStringLiteral("mnuRSZaznacz"), [] {
        try {
            forms_common::KarMarkAll(contextWindow());
        } catch (...) {
        }
    });
    mdi.setCommand(QStringLiteral("mnuEdycjaKopiujWiersze"), [] {
        try {
            forms_common::KarCopyRows(focusedActiveWindow());
        } catch (...) {
        }
    });
    mdi.setCommand(QStringLiteral("mnuRSKopiuj"), [] {
        try {
            forms_common::KarCopyRows(contextWindow());
        } catch (...) {
        }
    });
}

} // namespace main_window
