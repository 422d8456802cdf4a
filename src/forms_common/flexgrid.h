#pragma once

// A small table of text cells whose columns are found by their header text.
// Row 0 is the header row (shown as the column headers); rows 1 to rows()-1
// hold the data. A window sets its columns up once with FlexColumnAdd,
// empties the rows with FlexClear, fills a row by moving the current row and
// calling FlexCellSet per key, reads the chosen row with FlexCellGet and totals
// money columns with FlexColumnSum.

#include "platform/values/money.h"

#include <QString>
#include <QTableWidget>
#include <vector>

namespace forms_common {

// Cell alignments (vertically centred): left, centred, right.
inline constexpr int kFlexLewo = 1;
inline constexpr int kFlexSrodek = 4;
inline constexpr int kFlexPrawo = 7;

class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);

    int rows() const { return rowCount() + 1; }     // with the header row
    void setRows(int rows);                          // at least 1
    int cols() const { return columnCount(); }
    void setCols(int cols);

    // The current row, 0 to rows()-1; it follows the user's choice of a data row.
    int row() const { return m_row; }
    void setRow(int row);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    int colWidth(int col) const;                      // twips
    void setColWidth(int col, int twips);             // 0 hides the column
    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);

private:
    Qt::Alignment alignmentOf(int col) const;
    std::vector<int> m_alignment;
    std::vector<int> m_width;
    int m_row = 1;
};

// Takes the leftmost column with an empty header, or adds one at the right
// end, and gives it the key, the width (twips) and the alignment.
void FlexColumnAdd(FlexGrid &grid, const QString &key, int width, int alignment);
// Writes the text into the current row's cell of the key's column; nothing
// when no header holds the key. The leftmost column with the key is used.
void FlexCellSet(FlexGrid &grid, const QString &key, const QString &text);
// The current row's cell of the key's column; empty when no header holds the key.
QString FlexCellGet(const FlexGrid &grid, const QString &key);
// Sum of the key's column over the data rows, read as Polish amounts
// ("1 234,50"); empty cells count as 0, cells that are not amounts are left
// out; 0 when no header holds the key.
platform::Money FlexColumnSum(const FlexGrid &grid, const QString &key);
// Leaves the header row and one empty data row; the columns stay.
void FlexClear(FlexGrid &grid);

} // namespace forms_common
