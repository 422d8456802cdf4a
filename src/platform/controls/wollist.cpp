/*
 * Keeps a keyed list whose value is the current row, and tells the user's moves from the program's
 * by m_program. While that is above zero, a row change may raise rowChanged() but marks no edit;
 * it is a counter so that nested calls, such as addRow() inside fill(), keep it up. The setters
 * end in selectRow(), and refresh() loads the source before fill() replaces the rows. Where
 * passing states must not be heard, the list's signals are blocked as well.
 */
#include "platform/controls/wollist.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QMetaMethod>

namespace platform::controls {

namespace {
constexpr int kKeyRole = Qt::UserRole;
}

WolList::WolList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (m_program == 0)
            markEdited();
        else
            m_przestawiony = true;
        emit rowChanged();
    });
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *) { emit rowActivated(); });
}

void WolList::focusInEvent(QFocusEvent *event)
{
    if (currentIndex().isValid()) {
        QListWidget::focusInEvent(event);
        return;
    }
    // The view would make its first row current (not selected, but framed),
    // which changes the value behind the user's back.
    ++m_program;
    {
        // Holds back rowChanged() while the base class makes a row current and the lines below
        // undo it.
        const QSignalBlocker quiet(this);
        QListWidget::focusInEvent(event);
        if (currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    --m_program;
}

void WolList::mousePressEvent(QMouseEvent *event)
{
    // A click makes its row current and only then selects the row under the
    // mouse; when the program moved the current row meanwhile (a window
    // asked about unsaved edits and showed the entry it saved), the
    // highlight goes back to the current row: what is highlighted and what
    // the window acts on stay one row.
    m_przestawiony = false;
    QListWidget::mousePressEvent(event);
    if (!m_przestawiony || currentRow() < 0)
        return;
    const QList<QListWidgetItem *> selected = selectedItems();
    if (selected.size() == 1 && selected.front() == currentItem())
        return;
    ++m_program;
    // If a click on row 4 led the program to row 2, the base class may have highlighted 4 by now;
    // this leaves 2 as the one selected.
    setCurrentRow(currentRow(), QItemSelectionModel::ClearAndSelect);
    --m_program;
}

void WolList::keyPressEvent(QKeyEvent *event)
{
    static const QMetaMethod activated = QMetaMethod::fromSignal(&WolList::rowActivated);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Returning here skips the base handler, which could raise itemActivated and so rowActivated()
    // a second time. With no listener or no current row, Enter goes on to the base class.
    if (enter && currentIndex().isValid() && isSignalConnected(activated)) {
        event->accept();
        emit rowActivated();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void WolList::selectRow(int row)
{
    ++m_program;
    setCurrentRow(row);
    // Dropping the current row is not the same as dropping the highlight, so both are done.
    if (row < 0)
        clearSelection();
    --m_program;
}

void WolList::fill(const std::vector<SourceRow> &rows)
{
    const bool had = hasRow();
    const QVariant before = key();
    ++m_program;
    {
        const QSignalBlocker quiet(this);
        QListWidget::clear();
        for (const SourceRow &row : rows)
            addRow(row.text, row.value);
    }
    int row = -1;
    if (had) {
        for (int i = 0; i < count() && row < 0; ++i)
            if (sameValue(keyAt(i), before))
                row = i;
    }
    // Keys 1, 2, 3 with 2 current: a reload giving 3, 2 makes row 1 current, one giving 3, 4 falls
    // back to row 0. An empty list keeps -1.
    if (row < 0 && count() > 0)
        row = 0;
    {
        const QSignalBlocker quiet(this);
        setCurrentRow(row);
    }
    --m_program;
    // hasRow() is compared too, because a row whose key is Null gives the same key() as no row.
    if (had != hasRow() || !sameValue(before, key()))
        emit rowChanged();
}

void WolList::refresh()
{
    if (m_source.trimmed().isEmpty())
        return;
    fill(loadSource(m_db, m_source));
}

void WolList::addRow(const QString &text, const QVariant &key)
{
    auto *item = new QListWidgetItem(text);
    item->setData(kKeyRole, key);
    ++m_program;
    addItem(item);
    --m_program;
}

void WolList::removeRow(int index)
{
    if (index < 0 || index >= count())
        return;
    ++m_program;
    // takeItem() hands the item over to the caller, so it must be deleted here.
    delete takeItem(index);
    --m_program;
}

void WolList::clearRows()
{
    ++m_program;
    QListWidget::clear();
    --m_program;
}

QVariant WolList::key() const
{
    const QListWidgetItem *item = currentItem();
    return item ? item->data(kKeyRole) : QVariant();
}

void WolList::setKey(const QVariant &key)
{
    for (int i = 0; i < count(); ++i) {
        if (sameValue(keyAt(i), key)) {
            selectRow(i);
            return;
        }
    }
    selectRow(-1);
}

QString WolList::text() const
{
    const QListWidgetItem *item = currentItem();
    return item ? item->text() : QString();
}

void WolList::setText(const QString &text)
{
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text() == text) {
            selectRow(i);
            return;
        }
    }
    // Unlike WolCombo::setText(), an unknown text drops the current row.
    selectRow(-1);
}

void WolList::setListIndex(int index)
{
    selectRow(index >= 0 && index < count() ? index : -1);
}

QVariant WolList::keyAt(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->data(kKeyRole) : QVariant();
}

QString WolList::textAt(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

} // namespace platform::controls
