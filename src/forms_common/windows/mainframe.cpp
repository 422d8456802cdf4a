/*
 * Holds two global pointers it does not own, the main window and its bridges, and keeps each
 * window's tag as a dynamic property; with nothing installed the main window reads as nullptr,
 * while the bridges fall back to a do-nothing object.
 */
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowmembers.h"

#include <QMainWindow>
#include <QWidget>
#include <utility>

namespace forms_common {

namespace {
MainFrame *g_frame = nullptr;
MainBridges *g_bridges = nullptr;
}

MainFrame *MdiMenu() { return g_frame; }
void MdiMenuSet(MainFrame *frame) { g_frame = frame; }
QWidget *MdiMenuWidget() { return g_frame ? g_frame->frameWindow() : nullptr; }

void MainBridges::GridPopupMenu(const QString &, int, int, QWidget *, QTableView *, bool, bool) {}
void MainBridges::SumujRefresh() {}
void MainBridges::KontrahentWybierz(QWidget *) {}
bool MainBridges::RozrachunekDoBanku(qint32, const cash::RozliczanyWiersz &) { return false; }
bool MainBridges::RozrachunekDoPrzelewu(qint32, const cash::RozliczanyWiersz &) { return false; }

MainBridges &MainBridgesGet()
{
    static MainBridges none;
    return g_bridges ? *g_bridges : none;
}

MainBridges *MainBridgesSet(MainBridges *bridges)
{
    // The old pointer goes back to the caller, who can reinstall it later: with none installed,
    // setting A returns nullptr, and setting nullptr after that returns A.
    return std::exchange(g_bridges, bridges);
}

QString FormTag(const QWidget *window)
{
    return window ? window->property("tag").toString() : QString();
}

void FormTagSet(QWidget *window, const QString &tag)
{
    if (window)
        window->setProperty("tag", tag);
}

} // namespace forms_common
