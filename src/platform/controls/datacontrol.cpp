/*
 * Finds the data controls and the dictionary-bound controls of a window by walking its child
 * widgets, and compares entry values. Both searches share one recursive template and differ only
 * in the interface they cast to.
 */
#include "platform/controls/datacontrol.h"

#include <QWidget>

namespace platform::controls {

bool DictionaryControl::isBoundTo(QStringView name) const
{
    // Without the empty check, an unbound control would match an empty name.
    return !m_slownik.isEmpty() && QStringView(m_slownik).compare(name, Qt::CaseInsensitive) == 0;
}

namespace {

template <typename T>
void collect(QWidget *parent, QList<T *> &out)
{
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // Skipping a separate window here also skips everything inside it.
        if (!w || w->isWindow())
            continue;
        if (auto *c = dynamic_cast<T *>(w))
            out.append(c);
        // A data control's own parts (cell editors, inner boxes) belong to it.
        if (!dynamic_cast<DataControl *>(w))
            collect(w, out);
    }
}

} // namespace

QList<DataControl *> dataControls(QWidget *window)
{
    QList<DataControl *> out;
    if (window)
        collect(window, out);
    return out;
}

QList<DictionaryControl *> dictionaryControls(QWidget *window)
{
    QList<DictionaryControl *> out;
    if (window)
        collect(window, out);
    return out;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return aNull && bNull;
    if (a.metaType() == b.metaType())
        return a == b;
    // Values of different types are compared by text, so the number 3 equals "3" but not "03".
    // When either text is empty, QVariant's own comparison decides.
    const QString at = a.toString();
    const QString bt = b.toString();
    if (!at.isEmpty() && !bt.isEmpty())
        return at == bt;
    return a == b;
}

} // namespace platform::controls
