#pragma once

// The sum row under a list grid: totals computed by one SQL aggregate over
// the list's own FROM and conditions (so they follow every filter), each
// shown under its column in that column's format, and the layout rules of
// the sum strip.
//
//   // one aggregate per grid column, as far as the window has totals;
//   // an empty text stands for a column without a total (Null)
//   const std::vector<QString> sums = {{}, {}, {}, "count(*)", {}, {}, {}, {},
//                                      {}, "sum(kadok.Ma)", "sum(kadok.Wn)"};
//   QStringList texts = GridSumExecute(db, model.query(), sums);
//   // texts[i] goes under grid column i (sum-strip column i + 1)

#include "forms_common/query/listquery.h"

#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

namespace forms::grid {

// "SELECT Null, count(*), sum(...) FROM <from> WHERE <conditions>" with the
// list query's values in `params`.
QString sumSql(const ListQuery &query, const std::vector<QString> &aggregates,
               platform::db::Params &params);

// Runs the sum query of a list and formats its values: one text per grid
// column (query.fieldCount() of them); field i of the sums goes under column
// i in that column's format, a Null and a column beyond the sums are empty.
// Throws DbError when the query fails (the window reports "GridSumExecute"
// and keeps the totals it showed).
QStringList GridSumExecute(platform::db::Database &db, const ListQuery &query,
                           const std::vector<QString> &aggregates);
// The same for a sum query of the window's own (totals over the parts of a
// union): `formats` are the grid's column formats.
QStringList GridSumExecute(platform::db::Database &db, const QString &sql,
                           const platform::db::Params &params,
                           const std::vector<ColumnFormat> &formats);

// The aggregates of a list of `kolumn` grid columns: each pair of `sumy`
// gives a column that has a total and its aggregate ("count(*)",
// "sum(kadok.Ma)"); the other columns have none.
std::vector<QString> SumyKolumn(int kolumn, std::initializer_list<std::pair<int, QString>> sumy);

// Layout of the sum strip, in twips.
inline constexpr int kSumRowLowTwips = 260;     // every visible column fits
inline constexpr int kSumRowHighTwips = 490;    // room for a horizontal scroll bar
inline constexpr int kSumRowMarginTwips = 270;

// Widths of the sum strip's columns: column 0 is `marginTwips` (the data
// grid's row-selector area), column i + 1 has data column i's width, or 0
// when that column is hidden.
std::vector<int> sumColumnWidths(int marginTwips, const std::vector<int> &columnWidths,
                                 const std::vector<bool> &hidden);
// The strip's height: low when the visible columns' widths add up to less
// than the strip's width less the margin, high otherwise (GridSumHight).
int sumRowHeight(const std::vector<int> &columnWidths, const std::vector<bool> &hidden,
                 int stripWidthTwips);

} // namespace forms::grid
