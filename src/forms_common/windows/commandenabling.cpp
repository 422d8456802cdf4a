/*
 * Switches the main window's list commands as list windows come and go, and shows the applied
 * filter in the status bar. KarMenuEnable sets the find and copy items itself and hands the rest
 * to the print, sum and filter functions, which can also be called alone. Each command exists as
 * menu items and tool bar buttons, and both are set together so that they agree. Without a main
 * window the menu functions change nothing.
 */
#include "forms_common/windows/commandenabling.h"

#include "core/baza.h"
#include "core/logowanie.h"
#include "core/uprawnienia.h"
#include "forms_common/windows/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace forms_common {

namespace {

void enable(MainFrame *f, const char *name, bool on)
{
    if (QAction *a = f->menuCommand(QString::fromLatin1(name)))
        a->setEnabled(on);
}

void check(MainFrame *f, const char *name, bool on)
{
    if (QAction *a = f->menuCommand(QString::fromLatin1(name)))
        a->setChecked(on);
}

// Every tool bar button with this tool tip (or only the first).
void forButtons(MainFrame *f, const QString &tip, bool firstOnly, const std::function<void(QAction *)> &fn)
{
    for (QAction *a : f->toolButtons()) {
        if (!a->isSeparator() && a->toolTip() == tip) {
            fn(a);
            if (firstOnly)
                return;
        }
    }
}

} // namespace

void KarMenuEnable(bool enabled, bool suma)
{
    if (MainFrame *f = MdiMenu()) {
        enable(f, "mnuKarZnajdz", enabled);
        enable(f, "mnuEdycjaZaznaczWiersze", enabled);
        enable(f, "mnuEdycjaKopiujWiersze", enabled);
        enable(f, "mnuEdycjaKopiujAdres", enabled);
    }
    // These stand outside the block above because each looks up the main window for itself.
    PrintMenuEnable(enabled);
    SumujMenuEnable(enabled, suma);
    FiltrMenuEnable(enabled);
}

void PrintMenuEnable(bool enabled)
{
    MainFrame *f = MdiMenu();
    if (!f)
        return;
    // A user who may only view, or any user of a read-only database, gets
    // no print commands from a list; the level "P+W" keeps them whatever
    // window is active, while a database is open.
    bool on = enabled && !core::UserReadOnly(QString(), 0) && core::UserCanPrint();
    // Comes after the general rule and overrides it: with `enabled` false, `on` is false up to
    // here and turns true for such a user.
    if (core::BazaPolaczona && core::UzytkownikPoziom == QLatin1String("P+W"))
        on = true;
    enable(f, "mnuBazaDrukuj", on);
    enable(f, "mnuRSDrukuj", on);
    forButtons(f, QStringLiteral("Drukuj..."), false, [on](QAction *a) { a->setEnabled(on); });
}

void FiltrMenuEnable(bool enabled)
{
    MainFrame *f = MdiMenu();
    if (!f)
        return;
    enable(f, "mnuKarFiltr", enabled);
    enable(f, "mnuRSFiltr", enabled);
    forButtons(f, QStringLiteral("Filtr..."), false, [enabled](QAction *a) { a->setEnabled(enabled); });
}

void SumujMenuEnable(bool enabled, bool checked)
{
    MainFrame *f = MdiMenu();
    if (!f)
        return;
    enable(f, "mnuKarSumuj", enabled);
    enable(f, "mnuRSSumuj", enabled);
    // Only the first button with this tip is touched. It is released when disabled, but a true
    // `checked` does not press it; that value goes to the menu items alone.
    forButtons(f, QStringLiteral("Sumuj"), true, [enabled](QAction *a) {
        a->setEnabled(enabled);
        if (!enabled)
            a->setChecked(false);
    });
    // A disabled command loses its check mark too: enabled false with checked true gives false.
    check(f, "mnuKarSumuj", enabled && checked);
    check(f, "mnuRSSumuj", enabled && checked);
}

void FiltrStatusShow(const QString &, const QString &nazwa, QWidget *window)
{
    MainFrame *f = MdiMenu();
    if (f) {
        QLabel *panel1 = f->statusPanel(1);
        QLabel *panel4 = f->statusPanel(4);
        if (nazwa.isEmpty()) {
            if (panel1)
                panel1->setText(QString());
            if (panel4)
                panel4->setEnabled(false);
        } else {
            // The list window's painting is held while the events below run, so the status bar can
            // show the filter name before the list repaints.
            if (window)
                window->setUpdatesEnabled(false);
            if (panel4)
                panel4->setEnabled(true);
            if (panel1)
                panel1->setText(QStringLiteral("Filtr: ") + nazwa);
            QApplication::processEvents();
            if (window)
                window->setUpdatesEnabled(true);
        }
    }
    // Runs for a set and a cleared filter alike, and also when there is no main window.
    MainBridgesGet().SumujRefresh();
}

} // namespace forms_common
