/*
 * Shows a list of tickable rows, filled from a source or by the program, with each row's value
 * kept in the item beside its text. Code that moves the current row, rebuilds the list or sets a
 * tick raises m_program first, and the itemChanged handler sets the change flag while that counter
 * is 0. The counter nests, as refresh() calls addRow() inside its own raised section.
 */
#include "platform/controls/wollistcheck.h"

namespace platform::controls {

namespace {
constexpr int kValueRole = Qt::UserRole;

// Reads the tick column: Null, blank text, "0" and "false" in either case mean unticked, and other
// text means ticked, so "0.00" ticks the row.
bool truthy(const QVariant &v)
{
    if (v.isNull())
        return false;
    const QString t = v.toString().trimmed();
    return !(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}
}

WolListCheck::WolListCheck(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // A tick set by the program still raises checkChanged; the counter holds back the change flag
    // alone.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_program == 0)
            markEdited();
        emit checkChanged(row(item));
    });
    connect(this, &QListWidget::currentRowChanged, this, [this](int) { emit rowChanged(); });
}

void WolListCheck::refresh()
{
    if (m_source.trimmed().isEmpty())
        return;
    // A third column gives the tick of a row not shown before.
    const std::vector<SourceRow> rows = loadSource(m_db, m_source);
    // Ticks and the current value are remembered by value, since row numbers may shift on reload.
    // The new rows are already loaded here, so a throwing query leaves the list untouched.
    QVariantList ticked;
    QVariantList known;
    for (int i = 0; i < count(); ++i) {
        known.append(valueAt(i));
        if (isChecked(i))
            ticked.append(valueAt(i));
    }
    const QVariant current = value();
    ++m_program;
    QListWidget::clear();
    int currentIndex = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        bool tick = truthy(rows[i].extra);
        for (const QVariant &k : known)
            if (sameValue(k, rows[i].value)) {
                // A value already listed keeps the user's choice over the third column. With 1
                // unticked and 2 ticked before, new rows 1, 2, 3 that all carry "1" come out
                // unticked, ticked, ticked.
                tick = false;
                for (const QVariant &t : ticked)
                    tick = tick || sameValue(t, rows[i].value);
                break;
            }
        addRow(rows[i].text, rows[i].value, tick);
        if (currentIndex < 0 && !current.isNull() && sameValue(current, rows[i].value))
            currentIndex = int(i);
    }
    setCurrentRow(currentIndex);
    --m_program;
}

void WolListCheck::addRow(const QString &text, const QVariant &value, bool checked)
{
    ++m_program;
    // The item is set up before addItem, so its tick raises no itemChanged.
    auto *item = new QListWidgetItem(text);
    item->setData(kValueRole, value);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    addItem(item);
    --m_program;
}

void WolListCheck::clearRows()
{
    ++m_program;
    QListWidget::clear();
    --m_program;
}

QVariant WolListCheck::valueAt(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->data(kValueRole) : QVariant();
}

QString WolListCheck::textAt(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

bool WolListCheck::isChecked(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void WolListCheck::setChecked(int index, bool checked)
{
    QListWidgetItem *it = item(index);
    if (!it)
        return;
    ++m_program;
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    --m_program;
}

QVariantList WolListCheck::checkedValues() const
{
    QVariantList out;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i))
            out.append(valueAt(i));
    return out;
}

void WolListCheck::setListIndex(int index)
{
    ++m_program;
    setCurrentRow(index >= 0 && index < count() ? index : -1);
    --m_program;
}

void WolListCheck::setDataValue(const QVariant &v)
{
    // The first match becomes current, and no match leaves no current row; ticks are not touched.
    for (int i = 0; i < count(); ++i)
        if (sameValue(valueAt(i), v)) {
            setListIndex(i);
            return;
        }
    setListIndex(-1);
}

void WolListCheck::setDataText(const QString &t)
{
    for (int i = 0; i < count(); ++i)
        if (textAt(i) == t) {
            setListIndex(i);
            return;
        }
    setListIndex(-1);
}

} // namespace platform::controls
