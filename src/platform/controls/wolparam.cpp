/*
 * Builds a two-column grid in which each parameter row has a caption item and a live editor widget
 * chosen by the row's kind. m_rows runs parallel to the table rows and holds each row's spec and
 * editor; public row numbers start at 1, so row n is entry n - 1 in both. Reads and writes go
 * through at() and then branch on the editor's class. User edits come back through userChanged(),
 * which finds the row from the editor, and an event filter on the editors keeps the current row in
 * step with the focus.
 */
#include "platform/controls/wolparam.h"

#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolnumber.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>

namespace platform::controls {

namespace {

bool kindIs(const QString &kind, const char *name)
{
    return kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

WolParam::WolParam(QWidget *parent)
    : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({tr("Parametr"), tr("Wartość")});
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 12);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Values are changed in the cell widgets, so the table's own in-place editing stays off.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnWidth(0, 160);
}

void WolParam::setDatabase(db::Database *db)
{
    m_db = db;
    // Only hands the database on; the lists already loaded stay until cmbRefresh() runs the
    // queries again.
    for (Row &r : m_rows)
        if (auto *combo = qobject_cast<WolCombo *>(r.editor))
            combo->setDatabase(db);
}

void WolParam::setColumnTitles(const QString &caption, const QString &value)
{
    setHorizontalHeaderLabels({caption, value});
}

void WolParam::setCaptionColumnWidth(int pixels)
{
    setColumnWidth(0, pixels);
}

// The kind is matched without regard to case, and a kind that matches none of the four names gets
// a plain text box. Initial values are set before the edit signals are connected, so filling a row
// does not count as a user change.
int WolParam::addRow(const RowSpec &wiersz)
{
    QWidget *editor = nullptr;
    const QString &kind = wiersz.kind;
    if (kindIs(kind, "COMBO")) {
        auto *combo = new WolCombo;
        combo->setDatabase(m_db);
        combo->setNullText(wiersz.nullText);
        combo->setAllowNull(!wiersz.nullText.isEmpty());
        combo->setSource(wiersz.source);
        combo->setBlockClick(true);
        try {
            // The combo has no parent yet, so it must be deleted here if the query throws. Neither
            // the table nor m_rows has been touched at this point, which keeps the two in step.
            combo->requery();
        } catch (...) {
            delete combo;
            throw;
        }
        combo->setValue(wiersz.value);
        combo->setBlockClick(false);
        connect(combo, &WolCombo::userEdited, this, [this, combo] { userChanged(combo); });
        editor = combo;
    } else if (kindIs(kind, "NUMBER")) {
        auto *number = new WolNumber;
        // Decimals and maximum length go in before the value, because WolNumber rounds to the
        // decimals when the value is set and shows "#" when the text is too long. With two
        // decimals, 250,1250 is held as 250,12.
        number->setDecimals(wiersz.decimals);
        number->setMinimum(wiersz.minimum);
        number->setMaximum(wiersz.maximum);
        if (wiersz.maxLength > 0)
            number->setMaxLength(wiersz.maxLength);
        number->setValue(wiersz.value);
        connect(number, &WolNumber::userEdited, this, [this, number] { userChanged(number); });
        editor = number;
    } else if (kindIs(kind, "DATE")) {
        auto *date = new WolDate;
        date->setAccessibleName(wiersz.caption);   // the field a message about its text names
        date->setValue(wiersz.value);
        connect(date, &WolDate::userEdited, this, [this, date] { userChanged(date); });
        editor = date;
    } else if (kindIs(kind, "CLICK")) {
        auto *click = new WolClick;
        click->setButtonText(wiersz.buttonText.isEmpty() ? QStringLiteral("...") : wiersz.buttonText);
        click->setTextEditable(false);
        click->setValue(wiersz.value);
        click->setText(wiersz.text);
        connect(click, &WolClick::buttonClicked, this, [this, click] {
            // The row is looked up at the time of the click, and made current before the signal,
            // so a slot can use row() as well as the argument.
            const int r = rowOfEditor(click);
            setRow(r);
            emit buttonClicked(r);
        });
        editor = click;
    } else {
        auto *line = new QLineEdit;
        if (wiersz.maxLength > 0)
            line->setMaxLength(wiersz.maxLength);
        line->setText(wiersz.value.isNull() ? QString() : wiersz.value.toString());
        connect(line, &QLineEdit::textEdited, this, [this, line] { userChanged(line); });
        editor = line;
    }
    // A cell widget without its own background lets the cell beneath, with its selection colour,
    // show through.
    editor->setAutoFillBackground(true);

    // The table's row count equals the size of m_rows here, so the new table row and the new entry
    // get the same index. The first row added has index 0 and is returned as 1.
    const int tableRow = rowCount();
    insertRow(tableRow);
    auto *caption = new QTableWidgetItem(wiersz.caption);
    caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    caption->setToolTip(wiersz.caption);
    setItem(tableRow, 0, caption);
    setCellWidget(tableRow, 1, editor);
    m_rows.push_back({wiersz, editor});
    watch(editor);
    return tableRow + 1;
}

void WolParam::clearRows()
{
    // Both must be emptied together: m_rows holds plain pointers to editors the table owns, and a
    // leftover entry would shift the numbering of rows added later.
    setRowCount(0);   // deletes the cell editors
    m_rows.clear();
}

// Turns a public row number into its entry, or nullptr when out of range: with three rows, 1 to 3
// are valid, and 0 (the header) and 4 are not. The pointer holds only until m_rows next changes.
const WolParam::Row *WolParam::at(int row) const
{
    return row >= 1 && row <= int(m_rows.size()) ? &m_rows[std::size_t(row - 1)] : nullptr;
}

int WolParam::row() const
{
    const int r = currentRow();
    return r >= 0 && r < int(m_rows.size()) ? r + 1 : 0;
}

void WolParam::setRow(int row)
{
    // Row 0 or a number out of range clears the current cell, after which row() gives 0.
    if (at(row))
        setCurrentCell(row - 1, 0);
    else
        setCurrentCell(-1, -1);
}

QString WolParam::rowCaption(int row) const { const Row *r = at(row); return r ? r->wiersz.caption : QString(); }
QString WolParam::rowKey(int row) const { const Row *r = at(row); return r ? r->wiersz.key : QString(); }
QString WolParam::rowGroup(int row) const { const Row *r = at(row); return r ? r->wiersz.group : QString(); }
QString WolParam::rowKind(int row) const { const Row *r = at(row); return r ? r->wiersz.kind : QString(); }
QString WolParam::rowValueType(int row) const { const Row *r = at(row); return r ? r->wiersz.valueType : QString(); }
QWidget *WolParam::rowEditor(int row) const { const Row *r = at(row); return r ? r->editor : nullptr; }

// The editor's class, not the kind text, decides how the value is read. WolNumber is itself a
// QLineEdit, so it has to be tested first, or its value would come back as formatted text. An
// empty text box gives Null.
QVariant WolParam::rowValue(int row) const
{
    const Row *r = at(row);
    if (!r)
        return {};
    QVariant v;
    if (auto *combo = qobject_cast<WolCombo *>(r->editor))
        v = combo->value();
    else if (auto *number = qobject_cast<WolNumber *>(r->editor))
        v = number->value();
    else if (auto *date = qobject_cast<WolDate *>(r->editor))
        v = date->value();
    else if (auto *click = qobject_cast<WolClick *>(r->editor))
        v = click->value();
    else if (auto *line = qobject_cast<QLineEdit *>(r->editor))
        v = line->text().isEmpty() ? QVariant() : QVariant(line->text());
    // A list may hold its numbers as texts: "7" becomes the integer 7 in a NUMBER row. Text that
    // is not a whole number, such as "12,5", is returned unchanged.
    if (kindIs(r->wiersz.valueType, "NUMBER") && v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return v;
}

void WolParam::setRowValue(int row, const QVariant &value)
{
    const Row *r = at(row);
    if (!r)
        return;
    if (auto *combo = qobject_cast<WolCombo *>(r->editor)) {
        // The previous block state is put back afterwards, so a caller that had already blocked
        // the combo finds it still blocked.
        const bool block = combo->blockClick();
        combo->setBlockClick(true);
        combo->setValue(value);
        combo->setBlockClick(block);
    } else if (auto *number = qobject_cast<WolNumber *>(r->editor)) {
        number->setValue(value);
    } else if (auto *date = qobject_cast<WolDate *>(r->editor)) {
        date->setValue(value);
    } else if (auto *click = qobject_cast<WolClick *>(r->editor)) {
        click->setValue(value);
    } else if (auto *line = qobject_cast<QLineEdit *>(r->editor)) {
        line->setText(value.isNull() ? QString() : value.toString());
    }
}

QString WolParam::rowText(int row) const
{
    const Row *r = at(row);
    if (!r)
        return {};
    if (auto *combo = qobject_cast<WolCombo *>(r->editor))
        return combo->text();
    if (auto *date = qobject_cast<WolDate *>(r->editor))
        return date->dateText();
    if (auto *click = qobject_cast<WolClick *>(r->editor))
        return click->text();
    // A number row therefore gives its text as displayed, with grouping blanks, or "#" signs when
    // the value does not fit.
    if (auto *line = qobject_cast<QLineEdit *>(r->editor))   // WolNumber too
        return line->text();
    return {};
}

void WolParam::setRowText(int row, const QString &text)
{
    const Row *r = at(row);
    if (!r)
        return;
    if (auto *click = qobject_cast<WolClick *>(r->editor))
        click->setText(text);
}

int WolParam::findRow(const QString &key) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].wiersz.key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

void WolParam::cmbRefresh()
{
    for (Row &r : m_rows) {
        auto *combo = qobject_cast<WolCombo *>(r.editor);
        if (!combo)
            continue;
        const bool block = combo->blockClick();
        combo->setBlockClick(true);
        // The block state is restored before the exception goes on. Combos ahead of the failing
        // one keep their reloaded lists, and those after it are not queried.
        try {
            combo->requery();
        } catch (...) {
            combo->setBlockClick(block);
            throw;
        }
        combo->setBlockClick(block);
    }
}

int WolParam::rowOfEditor(const QObject *object) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const QWidget *editor = m_rows[i].editor;
        // Climbs from the object through its parents, since an event may come from a widget nested
        // inside an editor. Gives 0 when no row's editor is on the way up.
        for (const QObject *o = object; o; o = o->parent())
            if (o == editor)
                return int(i) + 1;
    }
    return 0;
}

void WolParam::watch(QWidget *editor)
{
    editor->installEventFilter(this);
    // Focus and mouse events go to the inner widget of a composite editor, so its children are
    // watched too. The children are collected once, so the editor must be fully built before this
    // call.
    for (QWidget *child : editor->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool WolParam::eventFilter(QObject *watched, QEvent *event)
{
    // Working in a cell makes its row the current one.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        const int r = rowOfEditor(watched);
        if (r > 0 && r != row())
            setRow(r);
    }
    // The event is passed on rather than consumed, so the click or focus still reaches the editor.
    return QTableWidget::eventFilter(watched, event);
}

void WolParam::userChanged(QWidget *editor)
{
    // The control is marked as edited before rowEdited goes out, so slots run after the mark.
    const int r = rowOfEditor(editor);
    markEdited();
    emit rowEdited(r);
}

} // namespace platform::controls
