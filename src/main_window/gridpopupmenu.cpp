#include "main_window/gridpopupmenu.h"
#include "cash/forms/karKAROZ.h"
#include "core/errorreport.h"
#include "main_window/mdiMenu.h"

#include "core/baza.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowmembers.h"
#include "platform/db/database.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>

namespace main_window {

namespace {

QString g_tag;
QPointer<QWidget> g_window;
// The menu is being made ready or is shown. The context-menu key reaches
// the grid twice, as its key press and as the context-menu event the
// desktop sends with it, and the second arrives while the first is being
// made ready (the pending events run once the current row is set): it
// opens no second menu, which would pop up after the first, over whatever
// the command chosen from the first has opened. Once the menu hides, a
// command chosen from it runs free of this (a right click that closed the
// menu opens it again on its own row).
bool g_zajete = false;

// The separators of mnuRSlownik in menu order.
const char *const kSeparators[] = {"mnuRSSep1", "mnuRSSep10", "mnuRSSep12", "mnuRSSep11",
                                   "mnuRSSep2", "mnuRSSep3",  "mnuRSSep4",  "mnuRSSep5"};

// The register submenus: submenu, its design item, table and key column.
struct RegisterMenu {
    const char *menu;
    const char *element;
    const char *table;
    const char *key;
};
const RegisterMenu kBank{"mnuRSBank", "mnuRSBankElement", "swrba", "indrba"};
const RegisterMenu kKasa{"mnuRSKasa", "mnuRSKasaElement", "swrka", "indrka"};
const RegisterMenu kPrzelew{"mnuRSPrzelew", "mnuRSPrzelewElement", "swrpb", "indrpb"};

QAction *item(mdiMenu &mdi, const char *name)
{
    const QString n = QString::fromLatin1(name);
    if (QAction *a = mdi.menuCommand(n))
        return a;
    return mdi.mnuRSlownik()->findChild<QAction *>(n, Qt::FindDirectChildrenOnly);
}

void show(mdiMenu &mdi, std::initializer_list<const char *> names, bool visible)
{
    for (const char *n : names)
        if (QAction *a = item(mdi, n))
            a->setVisible(visible);
}

void enable(mdiMenu &mdi, std::initializer_list<const char *> names, bool enabled)
{
    for (const char *n : names)
        if (QAction *a = item(mdi, n))
            a->setEnabled(enabled);
}

// Rows of the grid on the screen, a row cut by the lower edge included.
int visibleRows(QTableView *grid)
{
    const int count = grid->model() ? grid->model()->rowCount() : 0;
    if (count == 0)
        return 0;
    const int top = grid->rowAt(0);
    if (top < 0)
        return 0;
    int bottom = grid->rowAt(grid->viewport()->height() - 1);
    if (bottom < 0)
        bottom = count - 1;
    return bottom - top + 1;
}

// The row at `y` counted from the first visible row; -1 when none.
int rowContaining(QTableView *grid, int y)
{
    const int row = grid->rowAt(y);
    return row < 0 ? -1 : row - grid->rowAt(0);
}

// Where the menu opens: at the pointer when it stands on the row at `y` (a
// right click), otherwise on that row itself (the context-menu key or
// Shift+F10 with the pointer anywhere).
QPoint menuPosition(QTableView *grid, int y)
{
    QWidget *viewport = grid->viewport();
    const QPoint pointer = viewport->mapFromGlobal(QCursor::pos());
    if (viewport->rect().contains(pointer) && grid->rowAt(pointer.y()) == grid->rowAt(y))
        return QCursor::pos();
    const QRect cell = grid->visualRect(grid->currentIndex());
    const int x = cell.isValid() ? std::clamp(cell.left() + 20, 0, viewport->width() - 1) : 20;
    return viewport->mapToGlobal(QPoint(x, std::clamp(y, 0, viewport->height() - 1)));
}

QWidget *activeChild(mdiMenu &mdi)
{
    QMdiSubWindow *sub = mdi.mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

// The items of a register submenu but its design item.
void clearRegisters(mdiMenu &mdi, const RegisterMenu &r)
{
    QMenu *sub = mdi.menu(QString::fromLatin1(r.menu));
    QAction *first = mdi.menuCommand(QString::fromLatin1(r.element));
    if (!sub)
        return;
    for (QAction *a : sub->actions()) {
        if (a == first)
            continue;
        sub->removeAction(a);
        a->deleteLater();
    }
}

// One item per register, in name order: caption the name, tag the id; every
// item enabled. The user's hidden registers are left out, as the header
// combos leave them out; a register the user may only view is offered like
// any other (the register's list opens, and the document it would take the
// settlement into is refused to him as every change in that register is).
void fillRegisters(mdiMenu &mdi, const RegisterMenu &r)
{
    QMenu *sub = mdi.menu(QString::fromLatin1(r.menu));
    QAction *first = mdi.menuCommand(QString::fromLatin1(r.element));
    if (!sub || !first)
        return;
    try {
        const QString table = QString::fromLatin1(r.table);
        const QString key = QString::fromLatin1(r.key);
        QString sql = QStringLiteral("SELECT %1, nazwa FROM %2 ORDER BY nazwa").arg(key, table);
        sql = core::ComboWykFilterSql(sql, core::UserWykLista(table), key);
        const platform::db::RecordSet rs = core::BazaOkien().snapshot(sql);
        if (rs.isEmpty()) {
            first->setText(QStringLiteral("(brak)"));
            first->setProperty("tag", QVariant());
            first->setEnabled(false);
            return;
        }
        const QString command = QString::fromLatin1(r.element);
        int index = 0;
        for (const QVariantList &row : rs.rows()) {
            const qint64 id = row.value(0).toLongLong();
            QAction *a = first;
            if (index > 0) {
                a = sub->addAction(QString());
                a->setObjectName(command);
                QObject::connect(a, &QAction::triggered, &mdi, [&mdi, a, command] {
                    g_tag = a->property("tag").toString();
                    mdi.runCommand(command);
                });
            }
            a->setText(row.value(1).toString());
            a->setProperty("tag", QString::number(id));
            a->setProperty("index", index);
            a->setEnabled(true);
            ++index;
        }
    } catch (...) {
        // Registers hidden from the user unknown: offer none.
        core::ErrorLog(QStringLiteral("fillRegisters"));
        first->setText(QStringLiteral("(brak)"));
        first->setProperty("tag", QVariant());
        first->setEnabled(false);
    }
}

} // namespace

QString GridPopupTag() { return g_tag; }

QWidget *GridPopupWindow() { return g_window.data(); }

void GridPopupMenuInstall(mdiMenu &mdi)
{
    QMenu *menu = mdi.mnuRSlownik();
    int n = 0;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator())
            continue;
        if (n < int(std::size(kSeparators)))
            a->setObjectName(QString::fromLatin1(kSeparators[n]));
        ++n;
    }
    // The design item of each register submenu reports its tag, as the
    // items added for a popup do.
    for (const RegisterMenu &r : {kKasa, kBank, kPrzelew}) {
        const QString command = QString::fromLatin1(r.element);
        QAction *first = mdi.menuCommand(command);
        if (!first)
            continue;
        QObject::disconnect(first, &QAction::triggered, &mdi, nullptr);
        QObject::connect(first, &QAction::triggered, &mdi, [&mdi, first, command] {
            g_tag = first->property("tag").toString();
            mdi.runCommand(command);
        });
    }
}

void GridPopupMenu(const QString &kind, int button, int y, QWidget *window, QTableView *grid, bool sumShown,
                   bool newEnabled)
{
    auto *mdi = dynamic_cast<mdiMenu *>(forms_common::MdiMenu());
    if (!mdi || !grid || g_zajete)
        return;
    g_zajete = true;
    const auto wolne = qScopeGuard([] { g_zajete = false; });
    QPointer<QTableView> view(grid);
    int visible = 0;
    try {
        visible = visibleRows(grid);
    } catch (...) {
        core::ErrorLog(QStringLiteral("GridPopupMenu"));
    }
    if (visible < 1)
        return;

    // A click below the last row leaves the current row current: the menu
    // opens for it, with the list's own commands.
    const int row = rowContaining(grid, y);
    if (button == 2 && row < visible) {
        core::Klepsydra hourglass;
        if (row >= 0) {
            const int absolute = grid->rowAt(y);
            const int column = std::max(grid->currentIndex().column(), 0);
            grid->setCurrentIndex(grid->model()->index(absolute, column));
            QApplication::processEvents();
            if (!view) {
                for (const RegisterMenu &r : {kKasa, kBank, kPrzelew})
                    clearRegisters(*mdi, r);
                return;
            }
        }

        // Common items by the kind of window.
        show(*mdi, {"mnuRSSep4"}, false);
        if (kind == QLatin1String("pozycje"))
            show(*mdi, {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun", "mnuRSSep1"}, false);
        enable(*mdi, {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun"}, newEnabled);
        if (kind == QLatin1String("daj"))
            show(*mdi,
                 {"mnuRSUsun", "mnuRSDrukuj", "mnuRSZaznacz", "mnuRSKopiuj", "mnuRSSumuj", "mnuRSSep2",
                  "mnuRSSep3", "mnuRSSep4"},
                 false);
        if (kind == QLatin1String("slownik"))
            show(*mdi, {"mnuRSSep3", "mnuRSSumuj"}, false);

        // The cash report item over the cash document list.
        QWidget *child = activeChild(*mdi);
        const QString childName = child ? child->objectName() : QString();
        show(*mdi, {"mnuRSSep10", "mnuRSRaport"}, childName == QLatin1String("karKADOK"));

        // The settlement items over the settlements list.
        if (childName == QLatin1String("karKAROZ")) {
            show(*mdi, {"mnuRSSep11", "mnuRSKasa"}, true);
            QTableView *rozGrid = grid;
            if (auto *m = forms_common::FormMember<forms_common::WndGrid>(child); m && m->grid())
                rozGrid = m->grid();
            QString rodzaj;
            bool przelewem = false;
            try {
                const int current = rozGrid->currentIndex().row();
                if (current >= 0)
                    rodzaj = rozGrid->model()->index(current, 0).data().toString();
                // The settled row's own direction; a row of a list that
                // does not say is paid out unless it is a sale.
                if (auto *roz = qobject_cast<cash::karKAROZ *>(child))
                    przelewem = roz->Biezacy().przelewem();
                else
                    przelewem = rodzaj != cash::kSprzedaz;
            } catch (...) {
                core::ErrorLog(QStringLiteral("GridPopupMenu"));
            }
            const bool sprzedaz = rodzaj == cash::kSprzedaz;
            QAction *kasa = item(*mdi, "mnuRSKasa");
            QAction *bank = item(*mdi, "mnuRSBank");
            kasa->setText(sprzedaz ? QStringLiteral("Przyjmij gotówkę...") : QStringLiteral("Wypłać z kasy..."));
            // A transfer is offered for what is paid out only: a purchase,
            // a contract bill, a sales correction's refund; never for a
            // credit (a supplier's credit note), which is received.
            show(*mdi, {"mnuRSPrzelew", "mnuRSSep11"}, przelewem);
            show(*mdi, {"mnuRSSep12", "mnuRSBank"}, true);
            bank->setText(sprzedaz ? QStringLiteral("Uznaj wpłatę na rachunek...")
                                   : QStringLiteral("Uznaj wypłatę z rachunku..."));
            fillRegisters(*mdi, kBank);
            fillRegisters(*mdi, kKasa);
            fillRegisters(*mdi, kPrzelew);
        } else {
            show(*mdi, {"mnuRSSep11", "mnuRSKasa", "mnuRSPrzelew", "mnuRSSep12", "mnuRSBank"}, false);
        }

        if (kind == QLatin1String("kardok")) {
            show(*mdi, {"mnuRSSep4"}, true);
            int marked = 0;
            auto *model = qobject_cast<forms::grid::GridModel *>(grid->model());
            if (auto *m = forms_common::FormMember<forms_common::WndGrid>(window); !model && m)
                model = m->DataSource();
            if (model)
                marked = model->markedCount();
            enable(*mdi, {"mnuRSKopiuj"}, marked > 0);
            if (QAction *sumuj = item(*mdi, "mnuRSSumuj"))
                sumuj->setChecked(sumShown);
        }

        hourglass.zwolnij();
        g_window = window;
        QMenu *menu = mdi->mnuRSlownik();
        const QMetaObject::Connection ukryte =
            QObject::connect(menu, &QMenu::aboutToHide, menu, [] { g_zajete = false; });
        menu->exec(menuPosition(grid, y));
        QObject::disconnect(ukryte);
        g_window = nullptr;
        show(*mdi,
             {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun", "mnuRSSep1", "mnuRSDrukuj", "mnuRSFiltr", "mnuRSZaznacz",
              "mnuRSKopiuj", "mnuRSSumuj", "mnuRSSep2", "mnuRSSep3", "mnuRSSep4"},
             true);
    }
    for (const RegisterMenu &r : {kKasa, kBank, kPrzelew})
        clearRegisters(*mdi, r);
}

} // namespace main_window
