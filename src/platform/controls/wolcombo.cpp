/*
 * Maps combo rows to entries that each carry a value, with row 0 set aside for Null when allowNull
 * is on; firstEntryRow() and noChoiceRow() hold that shift by one. The setters choose through
 * chooseRow(), and reloads go through refill(). Two pieces of state sort the signals: m_reloading
 * silences index moves made while rows are rebuilt, and m_movedSinceActivation lets activated()
 * tell a real change by the user from a repeated pick.
 */
#include "platform/controls/wolcombo.h"

#include <QKeyEvent>

namespace platform::controls {

WolCombo::WolCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    setMaxVisibleItems(16);
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_reloading)
            return;
        // Recorded even while blockClick is on, so a user's choice still counts as an edit when
        // clicked() is held back.
        m_movedSinceActivation = true;
        if (!m_blockClick)
            emit clicked();
    });
    // activated() follows the change a user's choice made (mouse, keys, wheel).
    connect(this, &QComboBox::activated, this, [this](int) {
        // Picking the entry already chosen raises activated() with no index change, and that is no
        // edit.
        if (m_movedSinceActivation)
            markEdited();
        m_movedSinceActivation = false;
    });
}

void WolCombo::setAllowNull(bool allow)
{
    if (allow == m_allowNull)
        return;
    // Value and choice are read before m_allowNull flips, since firstEntryRow() depends on it.
    // With row 1 chosen and Null now allowed, the entry moves to row 2 and is found there by its
    // value.
    const QVariant current = value();
    const bool chosen = currentIndex() >= firstEntryRow();
    ++m_reloading;
    if (allow) {
        insertItem(0, m_nullText);
        m_allowNull = true;
    } else {
        removeItem(0);
        m_allowNull = false;
    }
    setPlaceholderText(m_allowNull ? QString() : m_nullText);
    setCurrentIndex(chosen ? rowOfValue(current) : noChoiceRow());
    --m_reloading;
}

void WolCombo::setNullText(const QString &text)
{
    m_nullText = text;
    if (m_allowNull)
        setItemText(0, text);
    else
        setPlaceholderText(text);
}

int WolCombo::rowOfValue(const QVariant &value) const
{
    if (value.isNull())
        return noChoiceRow();
    for (int row = firstEntryRow(); row < count(); ++row)
        if (sameValue(itemData(row), value))
            return row;
    return noChoiceRow();
}

void WolCombo::chooseRow(int row)
{
    m_movedSinceActivation = false;
    setCurrentIndex(row);
    // setCurrentIndex() may just have set the flag through the signal; left on, the user's next
    // pick of that same row would be marked as an edit.
    m_movedSinceActivation = false;
}

void WolCombo::refill(const std::vector<SourceRow> &rows)
{
    const QVariant before = value();
    const bool hadEntry = listIndex() >= 0;
    ++m_reloading;
    // The base clear() is named because WolCombo::clear() calls refill() and would recurse.
    QComboBox::clear();
    if (m_allowNull)
        addItem(m_nullText);
    for (const SourceRow &row : rows)
        addItem(row.text, row.value);
    const int row = hadEntry ? rowOfValue(before) : noChoiceRow();
    setCurrentIndex(row);
    --m_reloading;
    m_movedSinceActivation = false;
    // Compares values, not rows: an entry that only moved from row 2 to row 5 stays silent, while
    // a lost one turns the value to Null and raises clicked() once.
    if (!sameValue(before, value()) && !m_blockClick)
        emit clicked();
}

void WolCombo::requery()
{
    if (m_source.trimmed().isEmpty())
        return;
    refill(loadSource(m_db, m_source));   // throws before anything changed
}

void WolCombo::addEntry(const QString &text, const QVariant &value)
{
    ++m_reloading;
    const bool wasEmpty = count() == 0;
    addItem(text, value);
    if (wasEmpty)
        setCurrentIndex(-1);   // adding never chooses
    --m_reloading;
}

void WolCombo::clear()
{
    refill({});
}

bool WolCombo::exists(const QVariant &value) const
{
    if (value.isNull())
        return false;
    for (int row = firstEntryRow(); row < count(); ++row)
        if (sameValue(itemData(row), value))
            return true;
    return false;
}

QVariant WolCombo::value() const
{
    const int row = currentIndex();
    return row >= firstEntryRow() ? itemData(row) : QVariant();
}

void WolCombo::setValue(const QVariant &value)
{
    chooseRow(rowOfValue(value));
}

QString WolCombo::text() const
{
    const int row = currentIndex();
    return row >= firstEntryRow() ? itemText(row) : QString();
}

void WolCombo::setText(const QString &text)
{
    if (text.isEmpty()) {
        chooseRow(noChoiceRow());
        return;
    }
    for (int row = firstEntryRow(); row < count(); ++row) {
        if (itemText(row) == text) {
            chooseRow(row);
            return;
        }
    }
}

int WolCombo::listIndex() const
{
    const int row = currentIndex();
    return row >= firstEntryRow() ? row - firstEntryRow() : -1;
}

void WolCombo::setListIndex(int index)
{
    // With 3 entries, index 3 chooses none; index 0 becomes row 1 when row 0 is the Null row.
    if (index < 0 || index >= entryCount())
        chooseRow(noChoiceRow());
    else
        chooseRow(index + firstEntryRow());
}

int WolCombo::entryCount() const
{
    return count() - firstEntryRow();
}

QVariant WolCombo::entryValue(int index) const
{
    return index >= 0 && index < entryCount() ? itemData(index + firstEntryRow()) : QVariant();
}

QString WolCombo::entryText(int index) const
{
    return index >= 0 && index < entryCount() ? itemText(index + firstEntryRow()) : QString();
}

void WolCombo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        emit insertPressed();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_allowNull) {
        // Delete chooses "no value" where the combo allows it.
        if (currentIndex() != 0) {
            m_movedSinceActivation = false;
            setCurrentIndex(0);
            // setCurrentIndex() raises no activated(), so it is sent by hand, after the index
            // change has set the flag that makes it an edit.
            emit activated(0);
        }
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace platform::controls
