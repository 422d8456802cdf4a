/*
 * Computes the totals under a list grid and the measurements of the strip that shows them. An
 * aggregate list with one slot per column goes through sumSql, and the row that comes back is
 * formatted slot by slot, so position alone ties a total to its column. The strip functions are
 * plain arithmetic and treat a column past the end of `hidden` as visible.
 */
#include "forms_common/query/gridsum.h"
#include "forms_common/query/cellformat.h"

#include <algorithm>

namespace forms::grid {

QString sumSql(const ListQuery &query, const std::vector<QString> &aggregates,
               platform::db::Params &params)
{
    QStringList items;
    // A blank aggregate still takes a place as Null, so {"", "count(*)"} gives "SELECT Null,
    // count(*)" and the count stays under column 1.
    for (const QString &a : aggregates)
        items << (a.trimmed().isEmpty() ? QStringLiteral("Null") : a);
    if (items.isEmpty())
        items << QStringLiteral("Null");
    // Values are appended, so whatever `params` already holds is bound before the WHERE values.
    params += query.whereParams();
    return QLatin1String("SELECT ") + items.join(QLatin1String(", ")) + QLatin1String(" FROM ")
           + query.fromSqlFor(items) + query.whereClause();
}

QStringList GridSumExecute(platform::db::Database &db, const QString &sql,
                           const platform::db::Params &params,
                           const std::vector<ColumnFormat> &formats)
{
    QStringList texts;
    for (std::size_t i = 0; i < formats.size(); ++i)
        texts << QString();
    auto st = db.prepare(sql);
    st.bindAll(params);
    if (!st.step())
        return texts;   // no row: every total empty
    // Stops at the shorter side; grid columns beyond the sums keep their empty text.
    const int n = std::min(st.columnCount(), int(formats.size()));
    for (int i = 0; i < n; ++i)
        texts[i] = displayText(formats[std::size_t(i)], st.value(i));
    return texts;
}

QStringList GridSumExecute(platform::db::Database &db, const ListQuery &query,
                           const std::vector<QString> &aggregates)
{
    platform::db::Params params;
    const QString sql = sumSql(query, aggregates, params);
    std::vector<ColumnFormat> formats;
    for (const ListField &f : query.fields)
        formats.push_back(f.format);
    return GridSumExecute(db, sql, params, formats);
}

std::vector<int> sumColumnWidths(int marginTwips, const std::vector<int> &columnWidths,
                                 const std::vector<bool> &hidden)
{
    std::vector<int> widths;
    widths.reserve(columnWidths.size() + 1);
    widths.push_back(marginTwips);
    for (std::size_t i = 0; i < columnWidths.size(); ++i)
        widths.push_back(i < hidden.size() && hidden[i] ? 0 : columnWidths[i]);
    return widths;
}

int sumRowHeight(const std::vector<int> &columnWidths, const std::vector<bool> &hidden,
                 int stripWidthTwips)
{
    qint64 total = 0;
    for (std::size_t i = 0; i < columnWidths.size(); ++i)
        if (!(i < hidden.size() && hidden[i]))
            total += columnWidths[i];
    // An exact fit counts as too wide: a 5270 strip leaves 5000, so columns adding up to 4999 give
    // 260 and 5000 gives 490.
    return stripWidthTwips - kSumRowMarginTwips > total ? kSumRowLowTwips : kSumRowHighTwips;
}

std::vector<QString> SumyKolumn(int kolumn, std::initializer_list<std::pair<int, QString>> sumy)
{
    std::vector<QString> s(std::size_t(std::max(0, kolumn)));
    // Pairs outside the grid are dropped, and a later pair for the same column replaces the
    // earlier one.
    for (const auto &[kolumna, agregat] : sumy)
        if (kolumna >= 0 && kolumna < kolumn)
            s[std::size_t(kolumna)] = agregat;
    return s;
}

} // namespace forms::grid
