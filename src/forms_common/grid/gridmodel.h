#pragma once

// GridModel: the rows of a list window, read lazily from the database.
//
// How a list window plugs in:
//   1. It describes its list query as a ListQuery (listquery.h): the select
//      list with captions and formats (column i of the grid is field i), the
//      FROM part with its joins, the conditions with their bound values (its
//      quick filters and the applied saved filter), the row identity and its
//      standard order. It calls setQuery() and setSortOrder() with the
//      window's saved order (checked: an unusable text falls back to the
//      window's own order), then refresh(). A header click goes through
//      GridSortOrder() (gridsortorder.h), setSortOrder() and refresh().
//   2. A view (QTableView) shows the model. Rows are read in pages of
//      pageSize() as the view asks for them; each page is one short
//      statement, finished before data() returns, so no read lock outlives
//      a paint. At most maxPages() pages stay in memory; pages are found by
//      keyset (the order keys and the row identity of a known row), never by
//      counting from the first row, so a page deep in a long list is as
//      quick as the first one.
//   3. Marking: markRow() (KarMarkRow), markAll() (KarMarkAll), unmarkRow(),
//      clearMarks(); the marks are row identities in the order they were
//      marked (selection()), shown through MarkedRole. A refresh keeps no
//      marks: a requery starts the marking afresh.
//   4. After an edit or delete the window calls refreshKeeping() with the
//      identity and the row it had (KarRefreshRow): the row comes back at
//      its new place, or, when it is gone, the row that took its place.
//   5. Sum row (gridsum.h), find (gridfind.h) and copying rows (gridcopy.h)
//      work over this model and its query, with SQL, not over the view.
//   Errors of the database while painting go to the error handler (the
//   window passes ErrorReport); the cell then shows nothing.

#include "forms_common/query/listquery.h"
#include "platform/db/database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace forms::grid {

struct FindReaders;

// The marked rows of a list, in the order they were marked. After markAll
// every row of the list counts as marked without holding its identity.
class RowSelection {
public:
    bool isAll() const { return m_all; }
    bool contains(qint64 id) const { return m_all || m_set.contains(id); }
    // Row identities in marking order (empty while isAll()).
    const std::vector<qint64> &ids() const { return m_ids; }
    qint64 last() const { return m_ids.empty() ? -1 : m_ids.back(); }

private:
    friend class GridModel;
    bool m_all = false;
    std::vector<qint64> m_ids;
    QSet<qint64> m_set;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        PlainTextRole = Qt::UserRole + 1,  // QString: the value as copy and find see it
        RawValueRole,                      // the stored value (ten-thousandths for money)
        RowIdRole,                         // qlonglong: the row's identity
        MarkedRole,                        // bool
    };

    using ErrorHandler = std::function<void(const QString &procedure, const platform::db::DbError &)>;

    explicit GridModel(platform::db::Database &db, QObject *parent = nullptr);
    ~GridModel() override;

    platform::db::Database &database() const { return m_db; }

    // The query; takes effect with the next refresh().
    void setQuery(const ListQuery &query);
    const ListQuery &query() const { return m_query; }

    // The sort-order text (the window's "Order " parameter). A text that
    // parseSortOrder refuses is replaced by the query's initial order; the
    // text used is returned. Takes effect with the next refresh().
    QString setSortOrder(const QString &text);
    const QString &sortOrder() const { return m_sortOrder; }
    // The order keys of the current sort order (without the row identity).
    const std::vector<OrderKey> &orderKeys() const { return m_order; }

    // Counts the rows, forgets every read page and every mark, and resets
    // the model. Throws DbError when the query fails (the list then shows
    // no rows).
    void refresh();
    // refresh(), then the row of `rowId` (its new place after an edit), or,
    // when the row is no longer in the list, `previousRow` kept within the
    // list; -1 for an empty list.
    int refreshKeeping(qint64 rowId, int previousRow);

    // The list's row of an identity; -1 when it is not in the list.
    int rowOf(qint64 rowId);
    // The identity of a row; -1 when the row is out of range or unreadable.
    qint64 rowId(int row) const;

    // Marking.
    void markRow(int row);               // appends (no-op when marked)
    void unmarkRow(int row);
    void markAll();
    void clearMarks();
    bool isMarked(int row) const;
    int markedCount() const;
    const RowSelection &selection() const { return m_selection; }

    // Paging (tests and benchmarks adjust it; the defaults suit a window).
    void setPageSize(int rows);
    int pageSize() const { return m_pageSize; }
    void setMaxPages(int pages);
    int maxPages() const { return m_maxPages; }
    int cachedPages() const { return int(m_pages.size()); }
    int cachedAnchors() const { return int(m_anchors.size()); }
    // Statements run to read pages since the last refresh (tests).
    int pageReads() const { return m_pageReads; }

    // Grows with every refresh; a long operation that let events run checks
    // it to see whether the list changed under it.
    quint64 generation() const { return m_generation; }

    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // --- building blocks for the sum row, find and copy ---

    // The stored values of a row (one per field); empty when unreadable.
    QVariantList rowValues(int row) const;
    // A row's order-key values and identity, for keyset reading.
    struct Position {
        QVariantList keys;   // one per orderKeys() item
        qint64 id = -1;
        bool isValid() const { return id >= 0; }
    };
    Position positionOf(int row) const;
    // Remembers where a row stands (find and refreshKeeping learn positions
    // that the view will soon ask for).
    void notePosition(int row, const Position &position);

    // The SQL parts of keyset reading over the list, in list order or
    // reversed: "SELECT <columns>, <identity>, <order keys> FROM ... WHERE
    // <conditions> [AND <rows after `after`>] ORDER BY ... [LIMIT/OFFSET]".
    // `columns` is a select list (may be empty); the identity and the order
    // keys follow it (keyColumnCount() columns). `inclusive` takes the row of
    // `after` too. `extra`, when given, is one more condition of the
    // program's own (its values follow in `params`). `extraLeads`: `extra`
    // picks a few rows by their identity, and the list's conditions and the
    // keyset only check those (written so that no index is taken for them,
    // which would read every row past `after` to find the few). The caller
    // appends LIMIT/OFFSET. Values go to `params`. Reading on from a row
    // first lets the query index its order (ListQuery::indexOnDemand), so
    // it throws DbError when that fails.
    QString keysetSql(const QString &columns, const Position *after, bool inclusive,
                      bool reversed, platform::db::Params &params,
                      const QString &extra = {}, bool extraLeads = false) const;
    int keyColumnCount() const { return 1 + int(m_order.size()); }

    // The read connections of the find's look through the whole table
    // (gridfind.h), opened at its first look and closed with the model,
    // that is with its window. Null until then.
    std::shared_ptr<FindReaders> &findReaders() { return m_findReaders; }

signals:
    // The marks changed (the view repaints its marked rows).
    void marksChanged();

private:
    struct Row {
        qint64 id = -1;
        QVariantList values;
        QVariantList keys;
    };
    struct Page {
        std::vector<Row> rows;
        quint64 lastUse = 0;
    };

    const Row *rowAt(int row) const;
    void readPage(int page) const;
    // The query's ListQuery::indexOnDemand for the current order, before a
    // read past the list's first page.
    void indexOrder() const;
    void addAnchor(int row, const Row &r) const;
    void trimCache() const;
    bool isNotNull(const QString &expr) const;
    QString countFrom() const;
    QString afterCondition(const Position &after, bool inclusive, bool reversed,
                           platform::db::Params &params) const;
    void reportError(const QString &procedure, const platform::db::DbError &e) const;
    void ensureMaterialised();

    platform::db::Database &m_db;
    ListQuery m_query;
    QString m_sortOrder;
    std::vector<OrderKey> m_order;
    int m_rowCount = 0;
    int m_pageSize = 200;
    int m_maxPages = 16;
    quint64 m_generation = 0;
    ErrorHandler m_onError;
    RowSelection m_selection;

    mutable std::unordered_map<int, Page> m_pages;
    mutable std::map<int, Position> m_anchors;     // row -> where it stands
    mutable quint64 m_useClock = 0;
    mutable int m_pageReads = 0;
    mutable QHash<QString, bool> m_notNull;
    std::shared_ptr<FindReaders> m_findReaders;
};

} // namespace forms::grid
