/*
 * Makes a QTableWidget addressable by header text and by row numbers in which 0 is the header, so
 * data row r lives in widget row r - 1. The cell functions at the end look a column up in row 0
 * and then work on the grid's current row, so setRow has to come before FlexCellSet or
 * FlexCellGet. Widths and alignments are kept in two vectors beside the widget, resized together
 * with the columns.
 */
#include "forms_common/flexgrid.h"

#include <QHeaderView>

namespace forms_common {

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kDefaultWidth = 960;   // twips, a new column's width

// Index of the leftmost column whose header is `key` (exact); -1 when none.
int columnOf(const FlexGrid &grid, const QString &key)
{
    for (int c = 0; c < grid.cols(); ++c)
        if (grid.textMatrix(0, c) == key)
            return c;
    return -1;
}

} // namespace

FlexGrid::FlexGrid(QWidget *parent) : QTableWidget(parent)
{
    setRowCount(1);
    setColumnCount(0);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setMinimumSectionSize(0);
    // The signal carries widget rows: the first data row arrives as 0 and is kept as 1. A negative
    // row means no current cell and leaves m_row as it was.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (r >= 0)
            m_row = r + 1;
    });
}

void FlexGrid::setRows(int n)
{
    // n counts the header: 2 leaves one widget row, 1 or less leaves none, and m_row may then fall
    // back to the header row.
    setRowCount(std::max(0, n - 1));
    if (m_row >= rows())
        m_row = rows() - 1;
}

void FlexGrid::setCols(int n)
{
    const int old = columnCount();
    setColumnCount(std::max(0, n));
    m_alignment.resize(std::size_t(columnCount()), kFlexLewo);
    m_width.resize(std::size_t(columnCount()), kDefaultWidth);
    // Only columns beyond the old count are set up. Their empty header is what FlexColumnAdd looks
    // for when it takes a column.
    for (int c = old; c < columnCount(); ++c) {
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        setColWidth(c, kDefaultWidth);
    }
}

void FlexGrid::setRow(int r)
{
    if (r < 0 || r >= rows())
        return;
    m_row = r;
    if (r >= 1) {
        // The header has no widget cell, so for row 0 only m_row moves. Signals are blocked to
        // keep a move made by code from reaching listeners of currentCellChanged.
        const QSignalBlocker block(this);
        setCurrentCell(r - 1, std::max(0, currentColumn()));
    }
}

QString FlexGrid::textMatrix(int r, int c) const
{
    if (c < 0 || c >= columnCount() || r < 0 || r >= rows())
        return {};
    const QTableWidgetItem *it = r == 0 ? horizontalHeaderItem(c) : item(r - 1, c);
    return it ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int r, int c, const QString &text)
{
    if (c < 0 || c >= columnCount() || r < 0 || r >= rows())
        return;
    if (r == 0) {
        if (QTableWidgetItem *h = horizontalHeaderItem(c))
            h->setText(text);
        else
            setHorizontalHeaderItem(c, new QTableWidgetItem(text));
        return;
    }
    QTableWidgetItem *it = item(r - 1, c);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(alignmentOf(c));
        setItem(r - 1, c, it);
    }
    it->setText(text);
}

int FlexGrid::colWidth(int c) const
{
    return c >= 0 && c < int(m_width.size()) ? m_width[std::size_t(c)] : 0;
}

void FlexGrid::setColWidth(int c, int twips)
{
    if (c < 0 || c >= columnCount())
        return;
    // Twips are kept as given, since whole pixels drop the remainder: 1000 becomes 66 pixels while
    // colWidth still answers 1000.
    m_width[std::size_t(c)] = std::max(0, twips);
    setColumnHidden(c, twips <= 0);
    if (twips > 0)
        setColumnWidth(c, twips / kTwipsPerPixel);
}

int FlexGrid::colAlignment(int c) const
{
    return c >= 0 && c < int(m_alignment.size()) ? m_alignment[std::size_t(c)] : kFlexLewo;
}

void FlexGrid::setColAlignment(int c, int alignment)
{
    if (c < 0 || c >= columnCount())
        return;
    m_alignment[std::size_t(c)] = alignment;
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem *it = item(r, c))
            it->setTextAlignment(alignmentOf(c));
}

Qt::Alignment FlexGrid::alignmentOf(int c) const
{
    switch (colAlignment(c)) {
    case kFlexSrodek: return Qt::AlignHCenter | Qt::AlignVCenter;
    case kFlexPrawo: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void FlexColumnAdd(FlexGrid &grid, const QString &key, int width, int alignment)
{
    int c = columnOf(grid, QString());
    if (c < 0) {
        grid.setCols(grid.cols() + 1);
        c = grid.cols() - 1;
    }
    grid.setTextMatrix(0, c, key);
    grid.setColWidth(c, width);
    grid.setColAlignment(c, alignment);
}

void FlexCellSet(FlexGrid &grid, const QString &key, const QString &text)
{
    const int c = columnOf(grid, key);
    if (c >= 0)
        grid.setTextMatrix(grid.row(), c, text);
}

QString FlexCellGet(const FlexGrid &grid, const QString &key)
{
    const int c = columnOf(grid, key);
    return c >= 0 ? grid.textMatrix(grid.row(), c) : QString();
}

platform::Money FlexColumnSum(const FlexGrid &grid, const QString &key)
{
    platform::Money sum;
    const int c = columnOf(grid, key);
    if (c < 0)
        return sum;
    for (int r = 1; r < grid.rows(); ++r) {
        const QString text = grid.textMatrix(r, c).trimmed();
        if (text.isEmpty())
            continue;
        if (const std::optional<platform::Money> m = platform::Money::parse(text))
            sum += *m;
    }
    return sum;
}

void FlexClear(FlexGrid &grid)
{
    // The first data row survives setRows with its items and their alignment, so its texts have to
    // be blanked one by one.
    grid.setRows(2);
    for (int c = 0; c < grid.cols(); ++c)
        grid.setTextMatrix(1, c, QString());
    grid.setRow(1);
}

} // namespace forms_common
