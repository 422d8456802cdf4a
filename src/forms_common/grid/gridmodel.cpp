/*
 * Serves a long query result to Qt views page by page, holding only the row count, the pages used
 * last, the marks and some known row positions (anchors). setQuery() and setSortOrder() only
 * record what to read; refresh() must follow, as it counts the rows and drops what was cached.
 * After that data(), rowId() and the other row getters go through rowAt(), which calls readPage()
 * when the page is not held. readPage() starts from the nearest anchor, with SQL from keysetSql()
 * and afterCondition(), and leaves new anchors for later reads.
 */
#include "forms_common/grid/gridmodel.h"
#include "forms_common/query/cellformat.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace forms::grid {

using platform::db::DbError;
using platform::db::Params;

namespace {

constexpr int kMaxAnchors = 4096;
// Rows a page read may pass over and still leave their pages in the
// connection's cache (a step of the scroll bar's arrows or a page down).
constexpr int kPominieteBezPamieci = 1000;

} // namespace

GridModel::GridModel(platform::db::Database &db, QObject *parent)
    : QAbstractTableModel(parent), m_db(db)
{
}

GridModel::~GridModel() = default;

// Keeps the order chosen earlier when it still parses against the new query. A null order means
// none was set yet, so the query's initial order is taken. The not-null answers belong to the old
// query's expressions and must go with it.
void GridModel::setQuery(const ListQuery &query)
{
    m_query = query;
    m_notNull.clear();
    if (m_sortOrder.isNull())
        setSortOrder(m_query.initialOrder());
    else
        setSortOrder(m_sortOrder);
}

// Returns the order really in force, which differs from `text` when that does not parse. If the
// initial order fails too, the key list is empty and the rows are ordered by row id alone. Cached
// pages and anchors still follow the old order until refresh().
QString GridModel::setSortOrder(const QString &text)
{
    auto keys = parseSortOrder(text, m_query);
    if (keys) {
        m_sortOrder = text;
        m_order = std::move(*keys);
    } else {
        m_sortOrder = m_query.initialOrder();
        auto fallback = parseSortOrder(m_sortOrder, m_query);
        m_order = fallback ? std::move(*fallback) : std::vector<OrderKey>{};
    }
    return m_sortOrder;
}

void GridModel::refresh()
{
    beginResetModel();
    // A changed number tells a caller that kept the old one that its row numbers and positions no
    // longer apply.
    ++m_generation;
    m_pages.clear();
    // Anchors pair row numbers with positions in one order of one state of the list, so they
    // cannot outlive a recount.
    m_anchors.clear();
    m_pageReads = 0;
    m_selection = RowSelection();
    m_rowCount = 0;
    try {
        const QString sql = QLatin1String("SELECT count(*) FROM ") + countFrom() + m_query.countWhereClause();
        m_rowCount = int(std::min<qlonglong>(m_db.scalar(sql, m_query.countWhereParams()).toLongLong(),
                                             std::numeric_limits<int>::max()));
    } catch (...) {
        // The reset has to be closed before the exception leaves, or attached views would stay in
        // the middle of it. The model is then a valid empty list with no marks.
        endResetModel();
        emit marksChanged();
        throw;
    }
    endResetModel();
    emit marksChanged();
}

// A negative `id` means there is no row to look for. When the row is gone, the nearest row number
// still in the list is used: previous row 10 with 8 rows left gives 7. An empty list gives -1, and
// a failed count throws out of refresh().
int GridModel::refreshKeeping(qint64 id, int previousRow)
{
    refresh();
    if (m_rowCount == 0)
        return -1;
    const int row = id >= 0 ? rowOf(id) : -1;
    if (row >= 0)
        return row;
    return std::clamp(previousRow, 0, m_rowCount - 1);
}

// Finds the row number without loading a page. The first statement fetches the row's order keys,
// the second counts the rows strictly before it; with 3 rows before it the row number is 3.
// Database errors go to the caller.
int GridModel::rowOf(qint64 id)
{
    // Where the row stands in the order, then how many rows come before it.
    QStringList keyExprs;
    for (const OrderKey &k : m_order)
        keyExprs << k.expr;
    QString sql = QLatin1String("SELECT ") + m_query.rowId;
    if (!keyExprs.isEmpty())
        sql += QLatin1String(", ") + keyExprs.join(QLatin1String(", "));
    sql += QLatin1String(" FROM ") + countFrom() + QLatin1String(" WHERE ");
    const QString where = m_query.whereSql();
    if (!where.isEmpty())
        sql += where + QLatin1String(" AND ");
    sql += QLatin1Char('(') + m_query.rowId + QLatin1String(" = ?)");
    Params params = m_query.whereParams();
    params << id;
    Position pos;
    {
        auto st = m_db.prepare(sql);
        st.bindAll(params);
        // No row here means the id is gone or the list's own conditions leave it out.
        if (!st.step())
            return -1;
        pos.id = st.value(0).toLongLong();
        for (int i = 0; i < int(m_order.size()); ++i)
            pos.keys << st.value(i + 1);
    }
    indexOrder();
    Params countParams = m_query.whereParams();
    QString countSql = QLatin1String("SELECT count(*) FROM ") + countFrom() + QLatin1String(" WHERE ");
    if (!where.isEmpty())
        countSql += where + QLatin1String(" AND ");
    // Reversed and not inclusive: the rows before the position, without the row itself.
    countSql += afterCondition(pos, false, true, countParams);
    const int row = int(m_db.scalar(countSql, countParams).toLongLong());
    // The list has grown since refresh() counted it, so this row lies beyond what the views know.
    if (row >= m_rowCount)
        return -1;
    // The page around this row is likely to be read next and can now start from here.
    notePosition(row, pos);
    return row;
}

// Reads the row's page if it is not held. The answer is -1 both for a row number out of range and
// for a row that could not be read.
qint64 GridModel::rowId(int row) const
{
    const Row *r = rowAt(row);
    return r ? r->id : -1;
}

QVariantList GridModel::rowValues(int row) const
{
    const Row *r = rowAt(row);
    return r && r->id >= 0 ? r->values : QVariantList();
}

// The keys come in the order of m_order, as afterCondition() expects them, so a position is only
// good until the sort order changes.
GridModel::Position GridModel::positionOf(int row) const
{
    const Row *r = rowAt(row);
    if (!r || r->id < 0)
        return {};
    return {r->keys, r->id};
}

// The caller vouches that `position` really stands at `row` in the current order: page reads count
// their offset from it, and a wrong pair would shift all rows of a page.
void GridModel::notePosition(int row, const Position &position)
{
    if (row < 0 || row >= m_rowCount || !position.isValid())
        return;
    m_anchors[row] = position;
    trimCache();
}

// ---------------------------------------------------------------------------
// Marks
// ---------------------------------------------------------------------------

void GridModel::markRow(int row)
{
    // With everything marked there is no id list to add to.
    if (m_selection.m_all)
        return;
    const qint64 id = rowId(row);
    if (id < 0 || m_selection.m_set.contains(id))
        return;
    // The vector keeps the order in which rows were marked, the set answers lookups; both must
    // hold the same ids.
    m_selection.m_ids.push_back(id);
    m_selection.m_set.insert(id);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {MarkedRole});
    emit marksChanged();
}

// Turns the "all rows" flag into a real list of ids, in list order, so that single rows can be
// taken out of it. The ids are gathered in a local selection, so a database error on the way
// leaves the marks as they were.
void GridModel::ensureMaterialised()
{
    if (!m_selection.m_all)
        return;
    RowSelection all;
    Params params;
    // With no columns asked for, the row id is the first column of the result.
    const QString sql = keysetSql(QString(), nullptr, false, false, params);
    auto st = m_db.prepare(sql);
    st.bindAll(params);
    while (st.step()) {
        const qint64 id = st.value(0).toLongLong();
        all.m_ids.push_back(id);
        all.m_set.insert(id);
    }
    m_selection = std::move(all);
}

void GridModel::unmarkRow(int row)
{
    const qint64 id = rowId(row);
    if (id < 0 || !m_selection.contains(id))
        return;
    // A failed read is reported and the row stays marked.
    try {
        ensureMaterialised();
    } catch (const DbError &e) {
        reportError(QStringLiteral("KarMarkRow"), e);
        return;
    }
    m_selection.m_set.remove(id);
    m_selection.m_ids.erase(std::find(m_selection.m_ids.begin(), m_selection.m_ids.end(), id));
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {MarkedRole});
    emit marksChanged();
}

// Sets only a flag, whatever the length of the list; no ids are read until a row is unmarked.
// Marks set one by one before are replaced. In an empty list the flag stays off.
void GridModel::markAll()
{
    m_selection = RowSelection();
    m_selection.m_all = m_rowCount > 0;
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1), {MarkedRole});
    emit marksChanged();
}

void GridModel::clearMarks()
{
    // Taken before the selection is emptied, to spare the views a repaint when nothing was marked.
    const bool any = markedCount() > 0;
    m_selection = RowSelection();
    if (any && m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1), {MarkedRole});
    emit marksChanged();
}

bool GridModel::isMarked(int row) const
{
    // The first two cases are answered without rowId(), which might have to read a page.
    if (m_selection.m_all)
        return row >= 0 && row < m_rowCount;
    if (m_selection.m_ids.empty())
        return false;
    const qint64 id = rowId(row);
    return id >= 0 && m_selection.m_set.contains(id);
}

int GridModel::markedCount() const
{
    return m_selection.m_all ? m_rowCount : int(m_selection.m_ids.size());
}

// ---------------------------------------------------------------------------
// Paging
// ---------------------------------------------------------------------------

void GridModel::setPageSize(int rows)
{
    // A page's number depends on the page size, so the held pages become useless. Anchors are kept
    // by row number and stay good.
    beginResetModel();
    // rowAt() divides by the page size, so it must not be zero.
    m_pageSize = std::max(1, rows);
    m_pages.clear();
    endResetModel();
}

void GridModel::setMaxPages(int pages)
{
    // At least one page must stay, since rowAt() looks up the page it has just had read.
    m_maxPages = std::max(1, pages);
    trimCache();
}

QString GridModel::countFrom() const
{
    // The order keys may name a lookup (a click on its column).
    QStringList keys;
    for (const OrderKey &k : m_order)
        keys << k.expr;
    keys << m_query.rowId;
    return m_query.fromSqlFor(keys);
}

// Tells whether an order expression can never be Null. In doubt the answer is false, which costs
// only an extra Null test and the leading index bound; a wrong true would lose the Null rows in a
// descending order. Answers are kept per expression until the next setQuery().
bool GridModel::isNotNull(const QString &expr) const
{
    if (const auto it = m_notNull.constFind(expr); it != m_notNull.constEnd())
        return *it;
    bool notNull = false;
    // Only a plain "table.column" can be looked up; other expressions count as nullable.
    static const QRegularExpression column(QStringLiteral("^(\\w+)\\.(\\w+)$"));
    const QString e = expr.trimmed();
    if (e.compare(m_query.rowId, Qt::CaseInsensitive) == 0
        || e.startsWith(QLatin1String("Val("), Qt::CaseInsensitive)) {
        notNull = true;   // Val of anything is a number, never Null
    } else if (const auto m = column.match(e); m.hasMatch()) {
        bool lookup = false;   // a LEFT JOIN gives Null where the row is missing
        for (const Lookup &l : m_query.lookups)
            lookup = lookup || l.name().compare(m.captured(1), Qt::CaseInsensitive) == 0;
        if (lookup) {
            notNull = false;
        } else if (m.captured(2).compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) {
            notNull = true;
        } else {
            try {
                // In the rows of table_info, value 1 is the column's name and value 3 its NOT NULL
                // flag.
                auto st = m_db.prepare(QLatin1String("PRAGMA table_info(")
                                       + platform::db::sqlQuote(m.captured(1)) + QLatin1Char(')'));
                while (st.step())
                    if (st.value(1).toString().compare(m.captured(2), Qt::CaseInsensitive) == 0)
                        notNull = st.value(3).toInt() != 0;
            } catch (const DbError &) {
                notNull = false;   // not a table name (an alias): treat as nullable
            }
        }
    }
    m_notNull.insert(expr, notNull);
    return notNull;
}

// The rows after (or before, `reversed`) a position in the list order: a
// chain "k1 after v1 OR (k1 = v1 AND (k2 after v2 OR (...(id > vid))))" that
// knows where SQLite puts Nulls (first when ascending), led by a plain bound
// on the first key that an index can serve.
QString GridModel::afterCondition(const Position &after, bool inclusive, bool reversed,
                                  Params &params) const
{
    // For one nullable ascending key k and a position with k = 5 and id 7, the result is "(k > ?
    // OR (k = ? AND id > ?))" with 5, 5, 7. If k can never be Null, "k >= ? AND" comes in front,
    // with one more 5 ahead of the others.
    const int m = int(m_order.size());
    QString lead;
    Params leadParams;
    QStringList parts;      // built from the innermost level outwards
    Params inner;
    {
        // Only the row id comparison depends on `inclusive`, because it alone decides between rows
        // with equal keys. The row id ascends whatever the direction of the keys.
        const char *op = reversed ? (inclusive ? " <= ?" : " < ?") : (inclusive ? " >= ?" : " > ?");
        parts << m_query.rowId + QLatin1String(op);
        inner << after.id;
    }
    QString chain = parts.first();
    for (int i = m - 1; i >= 0; --i) {
        const OrderKey &k = m_order[std::size_t(i)];
        const QVariant &v = after.keys.value(i);
        // Reading backwards turns each key's direction round.
        const bool desc = k.descending != reversed;
        const bool notNull = isNotNull(k.expr);
        QString afterPart, eqPart;
        Params afterParams, eqParams;
        // Ascending, every value comes after a Null. Descending, Nulls stand last, so nothing but
        // other Nulls can follow and afterPart stays empty.
        if (v.isNull()) {
            eqPart = k.expr + QLatin1String(" IS NULL");
            if (!desc && !notNull)
                afterPart = k.expr + QLatin1String(" IS NOT NULL");
            else if (!desc)
                afterPart = QStringLiteral("1");
        } else {
            eqPart = k.expr + QLatin1String(" = ?");
            eqParams << v;
            if (!desc) {
                afterPart = k.expr + QLatin1String(" > ?");
            } else if (notNull) {
                afterPart = k.expr + QLatin1String(" < ?");
            } else {
                // Descending, the Nulls come after all values; a bare "<" would leave them out.
                afterPart = QLatin1Char('(') + k.expr + QLatin1String(" < ? OR ") + k.expr
                            + QLatin1String(" IS NULL)");
            }
            afterParams << v;
            // The bound follows from the chain, so it removes no row. It is kept to keys that
            // cannot be Null, as a descending "<=" would drop the Nulls.
            if (i == 0 && notNull) {
                lead = k.expr + (desc ? QLatin1String(" <= ?") : QLatin1String(" >= ?"));
                leadParams << v;
            }
        }
        if (afterPart.isEmpty()) {
            chain = QLatin1Char('(') + eqPart + QLatin1String(" AND ") + chain + QLatin1Char(')');
            inner = eqParams + inner;
        } else {
            chain = QLatin1Char('(') + afterPart + QLatin1String(" OR (") + eqPart
                    + QLatin1String(" AND ") + chain + QLatin1String("))");
            // Each level wraps the one before, so its values go in front to match the order of the
            // question marks.
            inner = afterParams + eqParams + inner;
        }
    }
    if (!lead.isEmpty()) {
        params += leadParams;
        params += inner;
        return lead + QLatin1String(" AND ") + chain;
    }
    params += inner;
    return chain;
}

// The result's columns are `columns`, then the row id, then the order keys; callers read them by
// that layout. Values are appended to `params` in the order of the text, and those for
// placeholders in `extra`, which stands last, are left for the caller to add.
QString GridModel::keysetSql(const QString &columns, const Position *after, bool inclusive,
                             bool reversed, Params &params, const QString &extra,
                             bool extraLeads) const
{
    if (after && after->isValid())
        indexOrder();
    QStringList select;
    if (!columns.isEmpty())
        select << columns;
    select << m_query.rowId;
    QStringList order;
    for (const OrderKey &k : m_order) {
        select << k.expr;
        order << k.expr + ((k.descending != reversed) ? QLatin1String(" DESC") : QLatin1String(" ASC"));
    }
    // The row id makes the order total. Without it, rows with equal keys could change places
    // between two reads and show up twice or not at all.
    order << m_query.rowId + (reversed ? QLatin1String(" DESC") : QLatin1String(" ASC"));

    QString sql = QLatin1String("SELECT ") + select.join(QLatin1String(", ")) + QLatin1String(" FROM ")
                  + (columns.isEmpty() ? countFrom() : m_query.fromSql());
    QStringList where;
    // A term under a unary plus is only checked, never looked up by index.
    const QString checkOnly = extraLeads ? QStringLiteral("+") : QString();
    const QString fixed = m_query.whereSql();
    if (!fixed.isEmpty()) {
        where << (extraLeads ? checkOnly + QLatin1Char('(') + fixed + QLatin1Char(')') : fixed);
        params += m_query.whereParams();
    }
    if (after && after->isValid())
        where << checkOnly + QLatin1Char('(') + afterCondition(*after, inclusive, reversed, params)
                     + QLatin1Char(')');
    if (!extra.isEmpty())
        where << QLatin1Char('(') + extra + QLatin1Char(')');
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where.join(QLatin1String(" AND "));
    sql += QLatin1String(" ORDER BY ") + order.join(QLatin1String(", "));
    return sql;
}

// The pointer is good only until the next call that may read or drop pages, as it points into the
// page cache.
const GridModel::Row *GridModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    const int page = row / m_pageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        readPage(page);
        it = m_pages.find(page);
        if (it == m_pages.end())
            return nullptr;
    }
    it->second.lastUse = ++m_useClock;
    // With pages of 100, row 250 is entry 50 of page 2.
    const std::size_t at = std::size_t(row - page * m_pageSize);
    return at < it->second.rows.size() ? &it->second.rows[at] : nullptr;
}

void GridModel::readPage(int page) const
{
    const int first = page * m_pageSize;
    const int end = std::min(first + m_pageSize, m_rowCount);
    const int count = end - first;
    Page result;
    result.rows.resize(std::size_t(std::max(count, 0)));

    // The cheapest way in: from the list's start or end, or from a known row
    // before the page (reading on) or after it (reading back).
    enum class From { Start, End, Before, After } from = From::Start;
    // The cost is the number of rows OFFSET has to step over. For rows 800 to 899 of 1000 it is
    // 800 from the start and 100 from the end.
    qint64 cost = first;
    const Position *anchor = nullptr;
    if (m_rowCount - end < cost) {
        from = From::End;
        cost = m_rowCount - end;
    }
    // The last anchor at or before the page. The read includes the anchor's own row, so from row
    // 799 an offset of 1 leads to row 800.
    auto below = m_anchors.upper_bound(first);
    if (below != m_anchors.begin()) {
        --below;
        if (first - below->first < cost) {
            from = From::Before;
            cost = first - below->first;
            anchor = &below->second;
        }
    }
    // The first anchor past the page. Its own row is left out: from row 950 the backward read
    // begins at 949, and an offset of 50 leads to row 899, the page's last.
    auto above = m_anchors.lower_bound(end);
    if (above != m_anchors.end() && above->first - end < cost) {
        from = From::After;
        cost = above->first - end;
        anchor = &above->second;
    }

    const bool reversed = from == From::End || from == From::After;
    const int n = m_query.fieldCount();
    const int m = int(m_order.size());
    try {
        // Past the first rows of either end (from a known row, or counting
        // rows off).
        if (!anchor && cost > 0)
            indexOrder();
        Params params;
        QString sql = keysetSql(m_query.selectList(), anchor, from == From::Before, reversed, params);
        sql += QLatin1String(" LIMIT ? OFFSET ?");
        params << count << cost;
        ++m_pageReads;
        auto st = m_db.prepare(sql);
        st.bindAll(params);
        int j = 0;
        while (j < count && st.step()) {
            // Reading back gives the page's rows last first.
            const int at = reversed ? count - 1 - j : j;
            Row &r = result.rows[std::size_t(at)];
            r.values.reserve(n);
            for (int c = 0; c < n; ++c)
                r.values << st.value(c);
            r.id = st.value(n).toLongLong();
            r.keys.reserve(m);
            for (int c = 0; c < m; ++c)
                r.keys << st.value(n + 1 + c);
            ++j;
        }
        // Fewer rows than counted: the list changed since; the missing rows
        // stay empty until the next refresh. Reading back fills from the end,
        // so shift what was read to the page's start.
        if (reversed && j < count)
            std::rotate(result.rows.begin(), result.rows.begin() + (count - j), result.rows.end());
        // Closes the read first, so that it is not open when the cache is released.
        st = platform::db::Statement();
        // A jump deep into the list passed over many rows' pages to reach
        // one page of rows: the connection's cache keeps none of them, so
        // dragging the scroll bar through a long list takes no memory.
        if (cost > qint64(kPominieteBezPamieci))
            m_db.releaseCache();
    } catch (const DbError &e) {
        // The page is still stored, with empty rows, so a failing query is not repeated and
        // reported for each cell a view paints.
        reportError(QStringLiteral("GridModel"), e);
        result.rows.assign(result.rows.size(), Row());
    }
    result.lastUse = ++m_useClock;
    if (!result.rows.empty() && result.rows.front().id >= 0)
        addAnchor(first, result.rows.front());
    // With the first and last rows known, scrolling on is cheap: after rows 300 to 399, the next
    // page costs 1 and the one before costs 0.
    for (int i = int(result.rows.size()) - 1; i >= 0; --i)
        if (result.rows[std::size_t(i)].id >= 0) {
            addAnchor(first + i, result.rows[std::size_t(i)]);
            break;
        }
    m_pages[page] = std::move(result);
    trimCache();
}

void GridModel::indexOrder() const
{
    if (m_query.indexOnDemand)
        m_query.indexOnDemand(m_db, m_order);
}

void GridModel::addAnchor(int row, const Row &r) const
{
    m_anchors[row] = Position{r.keys, r.id};
}

void GridModel::trimCache() const
{
    // Pages go by last use, found by a plain search through the few held.
    while (int(m_pages.size()) > m_maxPages) {
        auto oldest = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        m_pages.erase(oldest);
    }
    // Of 4097 anchors, 2049 stay, the first among them.
    if (int(m_anchors.size()) > kMaxAnchors) {
        // Keep every other known row: jumps stay short, memory stays flat.
        bool drop = false;
        for (auto it = m_anchors.begin(); it != m_anchors.end();) {
            it = drop ? m_anchors.erase(it) : std::next(it);
            drop = !drop;
        }
    }
}

void GridModel::reportError(const QString &procedure, const DbError &e) const
{
    if (m_onError)
        m_onError(procedure, e);
}

// ---------------------------------------------------------------------------
// QAbstractTableModel
// ---------------------------------------------------------------------------

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_query.fieldCount();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_query.fieldCount())
        return {};
    const ListField &field = m_query.fields[std::size_t(index.column())];
    // Alignment and marks are answered before rowAt(), so asking for them does not fetch the row's
    // values.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment((isNumeric(field.format) ? Qt::AlignRight : Qt::AlignLeft)
                                                 | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != PlainTextRole && role != RawValueRole && role != RowIdRole
        && role != MarkedRole)
        return {};
    if (role == MarkedRole)
        return isMarked(index.row());
    // This may run a query while a view paints. A row that could not be read gives empty values.
    const Row *r = rowAt(index.row());
    if (!r || r->id < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole: return displayText(field.format, r->values.value(index.column()));
    case PlainTextRole: return plainText(field.format, r->values.value(index.column()));
    case RawValueRole: return r->values.value(index.column());
    case RowIdRole: return qlonglong(r->id);
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_query.fieldCount())
        return m_query.fields[std::size_t(section)].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace forms::grid
