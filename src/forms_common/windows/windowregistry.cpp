/*
 * Keeps the program's loaded windows in one list of guarded pointers, in load order. FormLoaded
 * adds a window, and its destruction or a successful FormUnload takes it out. The lookups by name
 * walk the copy that LoadedForms makes after pruning, so the list itself may change while a caller
 * loops over that copy.
 */
#include "forms_common/windows/windowregistry.h"

#include "forms_common/windows/literydostepu.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace forms_common {

namespace {

QList<QPointer<QWidget>> &forms()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

void prune()
{
    forms().removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
}

void remove(QWidget *form)
{
    // Null entries go too: Qt clears guarded pointers before it emits destroyed, so a dying window
    // no longer matches by address.
    forms().removeIf([form](const QPointer<QWidget> &p) { return p.isNull() || p.data() == form; });
}

} // namespace

void FormLoaded(QWidget *form)
{
    if (!form)
        return;
    // Every window of the program follows one rule for shared access letters.
    LiteryDostepuWlacz();
    prune();
    for (const QPointer<QWidget> &p : forms())
        if (p.data() == form)
            return;
    forms().append(form);
    QObject::connect(form, &QObject::destroyed, form, [form] { remove(form); },
                     Qt::DirectConnection);
}

QList<QWidget *> LoadedForms()
{
    prune();
    QList<QWidget *> out;
    out.reserve(forms().size());
    for (const QPointer<QWidget> &p : forms())
        out.append(p.data());
    return out;
}

bool FormIsLoaded(const QString &name, QWidget **form)
{
    for (QWidget *w : LoadedForms()) {
        if (w->objectName() == name) {
            if (form)
                *form = w;
            return true;
        }
    }
    return false;
}

QWidget *FormFind(const QString &name)
{
    QWidget *w = nullptr;
    return FormIsLoaded(name, &w) ? w : nullptr;
}

QWidget *FormFrame(QWidget *form)
{
    if (!form)
        return nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        return sub;
    return form;
}

bool FormIsMdiChild(const QWidget *form)
{
    return form && qobject_cast<QMdiSubWindow *>(form->parentWidget()) != nullptr;
}

bool FormUnload(QWidget *form)
{
    if (!form)
        return true;
    // Closing can delete the window or its frame, so both are watched; a window that died counts
    // as unloaded even when close() returned false.
    QPointer<QWidget> guard(form);
    QPointer<QWidget> frame(FormFrame(form));
    // The frame of an MDI child asks its widget first; a refusal keeps both.
    if (!frame->close())
        return guard.isNull();
    // Deletion may wait for the event loop, so the name is freed here at once.
    remove(form);
    if (frame && !frame->testAttribute(Qt::WA_DeleteOnClose))
        frame->deleteLater();
    return true;
}

} // namespace forms_common
