/*
 * Rereads dictionary-bound controls, runs a dictionary window until it closes, and fills and sizes
 * plain combo boxes. The refresh and the window opener work on the registry of loaded windows and
 * let events run, so they hold windows through QPointer. Filling and sizing meet in the combo's
 * model: rows added or removed there set off the width check that ComboDopasujSzerokosc has
 * connected. Exceptions from the refresh, the window and the query are caught here and do not
 * reach the caller.
 */
#include "forms_common/windows/comboservices.h"

#include "core/errorreport.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/datacontrol.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace forms_common {

void ComboRefreshBySlownik(const QString &slownik)
{
    QPointer<QWidget> active = QApplication::activeWindow();
    try {
        QSet<platform::controls::DictionaryControl *> done;
        for (QWidget *w : LoadedForms()) {
            for (platform::controls::DictionaryControl *c : platform::controls::dictionaryControls(w)) {
                // A control reached through more than one loaded window is reread only once.
                if (done.contains(c))
                    continue;
                done.insert(c);
                if (c->isBoundTo(slownik))
                    c->refreshDictionary();
            }
        }
    } catch (...) {
        core::ErrorReport(QStringLiteral("ComboRefreshBySlownik"));
        // Leaving here also skips the SlownikZmiana hook and the return of focus.
        return;
    }
    SlownikZmiana(slownik);
    QApplication::processEvents();
    if (active)
        active->activateWindow();
}

void SlownikShow(QPointer<QWidget> &slot, const QString &name, QWidget *owner,
                 const std::function<QWidget *()> &create)
{
    try {
        if (QWidget *loaded = FormFind(name))
            FormUnload(loaded);
        if (FormIsLoaded(name))
            return;
        QWidget *w = create ? create() : nullptr;
        if (!w)
            return;
        if (w->objectName().isEmpty())
            w->setObjectName(name);
        // setParent with one argument would clear the window flags; passing them on with
        // Qt::Dialog keeps the widget a window of its own instead of a child drawn inside the
        // owner.
        if (owner && w->parentWidget() != owner)
            w->setParent(owner, w->windowFlags() | Qt::Dialog);
        FormLoaded(w);
        slot = w;
        if (auto *dlg = qobject_cast<QDialog *>(w)) {
            dlg->exec();
        } else {
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            // Stands in for exec() when the window is no QDialog. The loop ends when the window is
            // hidden, or deleted, which empties `slot`.
            while (slot && slot->isVisible())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // A window that was deleted or left the registry while closing is not unloaded again.
        if (slot && FormIsLoaded(name))
            FormUnload(slot);
    } catch (...) {
        core::ErrorLog(QStringLiteral("SlownikShow"));
    }
    slot = nullptr;
}

void ComboPopulate(QComboBox &combo, platform::db::Database *db, const QString &sql, const QString &text)
{
    combo.clear();
    if (combo.lineEdit())
        combo.lineEdit()->clear();
    try {
        if (db && db->isOpen()) {
            platform::db::Cursor c = db->cursor(sql);
            while (c.next()) {
                const QVariant v = c.value(0);
                // A Null stops the filling: rows read before it stay in the list, and `text` is
                // still set below.
                if (v.isNull())
                    throw core::ProgramError(core::blad::NiezgodnoscTypow,
                                             QStringLiteral("Nieprawidłowe użycie wartości Null"));
                combo.addItem(v.toString());
            }
        }
    } catch (...) {
        core::ErrorReport(QStringLiteral("ComboPopulate"));
    }
    if (combo.isEditable()) {
        combo.setEditText(text);
    } else {
        // The match is case-sensitive, so "abc" is added beside an existing "ABC"; an empty text
        // not yet in the list becomes an empty entry.
        const int i = combo.findText(text, Qt::MatchExactly);
        if (i >= 0) {
            combo.setCurrentIndex(i);
        } else {
            combo.addItem(text);
            combo.setCurrentIndex(combo.count() - 1);
        }
    }
}

int ComboSzerokoscPozycji(const QComboBox &combo)
{
    const QFontMetrics fm = combo.fontMetrics();
    int text = 0;
    for (int i = 0; i < combo.count(); ++i)
        text = std::max(text, fm.horizontalAdvance(combo.itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(&combo);
    opt.editable = combo.isEditable();
    return combo.style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, fm.height()), &combo).width();
}

void ComboDopasujSzerokosc(QComboBox *combo, std::function<void()> poZmianie)
{
    if (!combo)
        return;
    // Read once, before the first change. With 100 here, entries needing 180 set the minimum to
    // 180, and when they shrink to 120 it goes back to 120; rereading the minimum each time would
    // keep it at 180.
    const int least = combo->minimumWidth();
    auto dopasuj = [combo, least, poZmianie] {
        const int need = std::max(least, ComboSzerokoscPozycji(*combo));
        // An unchanged width ends here, so `poZmianie` runs only on a real change, a narrowing
        // included.
        if (need == combo->minimumWidth())
            return;
        combo->setMinimumWidth(need);
        if (poZmianie)
            poZmianie();
    };
    QAbstractItemModel *model = combo->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, combo, dopasuj);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, combo, dopasuj);
    QObject::connect(model, &QAbstractItemModel::modelReset, combo, dopasuj);
    QObject::connect(model, &QAbstractItemModel::dataChanged, combo, dopasuj);
    dopasuj();
}

} // namespace forms_common
