#include "platform/db/maintenance.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/mappedread.h"
#include "platform/db/storedpages.h"
#include "platform/db/storedvalue.h"
#include "platform/db/uselock.h"
#include "platform/values/numbers.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::db {

using namespace maint;

namespace {

// The new file of a repair cannot grow: not a damaged row.
struct TargetFull {
    DbError error;
};

bool isWithoutRowid(const QString &createSql)
{
    return createSql.simplified().contains(QLatin1StringView("WITHOUT ROWID"), Qt::CaseInsensitive);
}

// What the row copy of one table found: `read` rows came back from the
// damaged file, `copied` of them went into the new one; `lost` rows the file
// held could not be read: exactly, or when `lostAtLeast` at least as many
// (0: how many is not known).
struct TableCopy {
    qint64 read = 0;
    qint64 copied = 0;
    qint64 refused = 0;
    qint64 putBack = 0;   // of `read`: rows of pages no tree reaches
    qint64 lost = 0;
    bool lostAtLeast = false;
    bool damaged = false;
    QStringList damagedIndexes;   // of a table whose rows were all read
    QStringList countedIndexes;   // whole indexes the rows put back were counted against
    QString doubtingIndex;        // a damaged index that names `doubted` rowids no row has
    qint64 doubted = 0;
};

enum class Got { Row, None, Failed };

// After a read that failed. A damaged page (malformed, or an encrypted one
// that fails its check: both "database disk image is malformed") fails
// only the reads that need it: the read transaction stays, and every
// other page reads on. Any other failure (of the disk) may leave the pager
// in its error state until the read transaction ends, so the repair's read
// transaction starts again.
void readAgain(Database &source, const DbError &e)
{
    if ((e.engineCode() & 0xFF) == SQLITE_CORRUPT || sqlite3_get_autocommit(source.handle()))
        return;
    try {
        source.execute(QStringLiteral("ROLLBACK"));
        source.execute(QStringLiteral("BEGIN"));
    } catch (const DbError &) {
    }
}

// What the integrity check of the damaged file found, sorted by where it
// lies: on a page of a tree (a table's or an index's: which, the pages of
// the indexes tell), in an index that lacks or repeats an entry of a row
// its table holds, in the list of free pages.
struct Findings {
    QStringList lines;
    bool clean = false;    // the check ran to its end and found nothing
    bool listed = false;   // every problem on a page is among the lines
    std::vector<std::pair<qint64, QString>> onPages;   // a page and its problem
    QSet<QString> indexesLacking;     // "row … missing from index", "non-unique entry in index"
    QSet<QString> indexesMiscounted;  // "wrong # of entries in index"
    bool freeList = false;            // the list of free pages, or pages nothing uses alone
    bool pagesUnused = false;         // "Page … is never used"
    bool other = false;               // a problem of no page (NULL in a NOT NULL column)
    std::map<qint64, QString> pageIndex;   // a page of onPages that an index occupies: its name
    bool pagesKnown = false;               // pageIndex holds every such page
};

constexpr int mostProblems = 100000;

Findings readFindings(Database &source, QString &failure)
{
    // A page of an encrypted file that fails its check is named once
    // ("Page …: unable to get the page"), like a malformed page of a
    // plain file, and the check goes on.
    Findings f;
    bool stopped = false;   // its comparison of indexes cut short: the repair makes its own
    try {
        f.lines = integrityLines(source, false, mostProblems, &stopped);
    } catch (const DbError &e) {
        failure = e.detail();
        return f;
    }
    // The check lists the problems of every tree's pages first; a damaged
    // page that stops it later only cuts short its comparison of indexes
    // with their tables, which the repair makes itself.
    f.listed = f.lines.size() < mostProblems;
    f.clean = !stopped && f.lines.isEmpty();
    static const QRegularExpression lacking(QStringLiteral("^(?:row -?\\d+ missing from|non-unique entry in) index (.+)$"));
    static const QRegularExpression miscounted(QStringLiteral("^wrong # of entries in index (.+)$"));
    static const QRegularExpression unused(QStringLiteral("^Page \\d+ is never used$"));
    static const QRegularExpression page(QStringLiteral("\\b[Pp]age (\\d+)"));
    for (const QString &line : f.lines) {
        QRegularExpressionMatch m;
        if ((m = lacking.match(line)).hasMatch())
            f.indexesLacking.insert(m.captured(1));
        else if ((m = miscounted.match(line)).hasMatch())
            f.indexesMiscounted.insert(m.captured(1));
        else if (line.startsWith(QLatin1StringView("Main freelist: ")))
            f.freeList = true;
        else if (unused.match(line).hasMatch())
            f.pagesUnused = true;
        else if ((m = page.match(line)).hasMatch())
            f.onPages.emplace_back(m.captured(1).toLongLong(), line);
        else
            f.other = true;
    }
    // Pages that nothing uses lie outside every tree (the list of free
    // pages lost them); below a damaged page of a tree they are its own.
    f.freeList = f.freeList || (f.pagesUnused && f.onPages.empty());
    return f;
}

// The terms of an index's column list as its CREATE INDEX text writes
// them (each expression with its collation and direction); empty when the
// text has no such list.
QStringList indexTerms(const QString &createSql)
{
    QStringList terms;
    QString term;
    int depth = 0;
    QChar quote;   // the quote or bracket a name or text is closed by
    for (const QChar c : createSql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'(') {
            if (++depth == 1)
                continue;
        } else if (c == u')') {
            if (--depth == 0) {
                terms << term.trimmed();
                return terms;
            }
        } else if (c == u',' && depth == 1) {
            terms << term.trimmed();
            term.clear();
            continue;
        }
        if (depth >= 1)
            term += c;
    }
    return {};
}

// A whole index scan: its own columns in its own order, so that the engine
// reads the index alone (a scan without an order finds no plan for an
// index as wide as its table's rows). An index on an expression is ordered
// by its terms as written, which the engine matches to the index; empty
// when they cannot be read.
QString indexScan(Database &db, const QString &table, const QString &index)
{
    QStringList order;
    bool expression = false;
    Cursor columns = db.cursor(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteName(index)));
    // seqno, cid, name, desc, coll, key
    while (columns.next()) {
        if (columns.value(5).toLongLong() == 0)
            continue;
        if (columns.value(1).toLongLong() < 0) {
            expression = true;
            continue;
        }
        QString term = quoteName(columns.value(2).toString());
        if (!columns.value(4).isNull())
            term += QStringLiteral(" COLLATE ") + quoteName(columns.value(4).toString());
        if (columns.value(3).toLongLong() != 0)
            term += QStringLiteral(" DESC");
        order << term;
    }
    if (expression)
        order = indexTerms(
            db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {index})
                .toString());
    if (order.isEmpty() || order.contains(QString()))
        return {};
    return QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2 ORDER BY %3")
        .arg(quoteName(table), quoteName(index), order.join(QStringLiteral(", ")));
}

// The indexes of a table that cover every row (no partial ones).
std::vector<QString> wholeIndexes(Database &db, const QString &table)
{
    std::vector<QString> indexes;
    Cursor list = db.cursor(QStringLiteral("PRAGMA index_list(%1)").arg(quoteName(table)));
    // seq, name, unique, origin, partial
    while (list.next())
        if (list.value(4).toLongLong() == 0)
            indexes.push_back(list.value(1).toString());
    return indexes;
}

// Which index each page that a problem names belongs to: every index of
// the file is read once through a connection whose reads are noted
// (mappedread.h). Page 1 (the file's header and the structure's root) is
// nobody's.
void findIndexPages(Database &reader, const std::vector<QString> &tables, Findings &f)
{
    if (f.onPages.empty()) {
        f.pagesKnown = true;
        return;
    }
    if (!mappedReadVfs())
        return;
    int pageSize = 0;
    try {
        pageSize = int(reader.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        reader.execute(QStringLiteral("BEGIN"));
    } catch (const DbError &) {
        return;
    }
    for (const QString &table : tables) {
        std::vector<QString> indexes;
        try {
            indexes = wholeIndexes(reader, table);
        } catch (const DbError &) {
            continue;
        }
        for (const QString &index : indexes) {
            PagesRead read(pageSize);
            try {
                const QString sql = indexScan(reader, table, index);
                if (!sql.isEmpty()) {
                    Statement scan = reader.prepare(sql);
                    while (scan.step()) {
                    }
                }
            } catch (const DbError &e) {
                // The pages read up to the damage are the index's too.
                readAgain(reader, e);
            }
            for (const auto &onPage : f.onPages)
                if (onPage.first != 1 && read.pages().count(onPage.first))
                    f.pageIndex.emplace(onPage.first, index);
        }
    }
    try {
        reader.execute(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
    }
    f.pagesKnown = true;
}

// One index of a table as it reads: the rowids it lists, sorted.
struct IndexRows {
    QString name;
    bool scanned = true;             // a scan of it alone could be formed
    bool whole = false;              // read to its end
    bool repeated = false;           // a rowid listed more than once
    std::vector<qint64> rowids;      // each once
};

// Every index of the table (but partial ones) as it reads. Pages of an
// index lie apart from those of its table, so it still counts the rows of
// a damaged table page.
std::vector<IndexRows> readIndexes(Database &source, const QString &table)
{
    std::vector<IndexRows> result;
    std::vector<QString> indexes;
    try {
        indexes = wholeIndexes(source, table);
    } catch (const DbError &e) {
        readAgain(source, e);
        return result;
    }
    for (const QString &index : indexes) {
        IndexRows rows;
        rows.name = index;
        try {
            const QString sql = indexScan(source, table, index);
            if (!sql.isEmpty()) {
                Statement scan = source.prepare(sql);
                while (scan.step())
                    rows.rowids.push_back(scan.integer(0));
                rows.whole = true;
            } else {
                rows.scanned = false;
            }
        } catch (const DbError &e) {
            readAgain(source, e);
        }
        std::sort(rows.rowids.begin(), rows.rowids.end());
        const auto end = std::unique(rows.rowids.begin(), rows.rowids.end());
        rows.repeated = end != rows.rowids.end();
        rows.rowids.erase(end, rows.rowids.end());
        result.push_back(std::move(rows));
    }
    return result;
}

// The indexes of one table (readIndexes), read when first asked for; get()
// gives the rowids of the first that reads to its end.
class ListedRowids {
public:
    ListedRowids(Database &source, QString table) : m_source(source), m_table(std::move(table)) {}
    const std::optional<std::vector<qint64>> &get()
    {
        read();
        return m_rowids;
    }
    const std::vector<IndexRows> &all()
    {
        read();
        return m_indexes;
    }

private:
    void read()
    {
        if (m_read)
            return;
        m_read = true;
        m_indexes = readIndexes(m_source, m_table);
        for (const IndexRows &index : m_indexes)
            if (index.whole) {
                m_rowids = index.rowids;
                break;
            }
    }

    Database &m_source;
    QString m_table;
    bool m_read = false;
    std::vector<IndexRows> m_indexes;
    std::optional<std::vector<qint64>> m_rowids;
};

// ---- Rows on pages no tree reaches ------------------------------------------

// A table as the rows on a loose page must fit it: its columns' kinds, the
// column that is its rowid (stored as NULL), the columns that may not be
// NULL.
struct TableShape {
    QString name;
    bool internal = false;            // the engine's own (sqlite_…): its rows are not copied
    enum Affinity { Text, Numeric, Blob };
    std::vector<Affinity> columns;
    std::vector<bool> notNull;
    int rowidColumn = -1;
};

TableShape::Affinity affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1StringView("INT")))
        return TableShape::Numeric;
    if (t.contains(QLatin1StringView("CHAR")) || t.contains(QLatin1StringView("CLOB"))
        || t.contains(QLatin1StringView("TEXT")))
        return TableShape::Text;
    if (t.isEmpty() || t.contains(QLatin1StringView("BLOB")))
        return TableShape::Blob;
    return TableShape::Numeric;
}

std::optional<TableShape> tableShape(Database &source, const QString &table)
{
    TableShape shape;
    shape.name = table;
    shape.internal = table.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive);
    int keys = 0;
    int integerKey = -1;
    try {
        Cursor c = source.cursor(QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table)));
        // cid, name, type, notnull, dflt_value, pk
        while (c.next()) {
            shape.columns.push_back(affinityOf(c.value(2).toString()));
            shape.notNull.push_back(c.value(3).toLongLong() != 0);
            if (c.value(5).toLongLong() != 0) {
                ++keys;
                if (c.value(2).toString().compare(QLatin1StringView("INTEGER"), Qt::CaseInsensitive) == 0)
                    integerKey = int(shape.columns.size()) - 1;
            }
        }
    } catch (const DbError &e) {
        readAgain(source, e);
        return std::nullopt;
    }
    if (shape.columns.empty())
        return std::nullopt;
    if (keys == 1)
        shape.rowidColumn = integerKey;
    return shape;
}

// Whether a stored record can be a row of the table: as many values as
// columns, none of a kind the column's affinity would have changed (a text
// column holds no numbers), the rowid's column NULL, no NULL where the
// column forbids it.
bool recordFits(const TableShape &shape, const std::vector<stored::Field> &fields)
{
    if (fields.size() != shape.columns.size())
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const stored::Field::Kind kind = fields[i].kind;
        if (int(i) == shape.rowidColumn) {
            if (kind != stored::Field::Null)
                return false;
            continue;
        }
        if (kind == stored::Field::Null && shape.notNull[i])
            return false;
        if (shape.columns[i] == TableShape::Text
            && (kind == stored::Field::Integer || kind == stored::Field::Real))
            return false;
    }
    return true;
}

// Whether the table's root page, as stored, is a leaf of another table
// (written over the root): rows of which none fits the table.
bool rootOfOtherTable(const StoredPages &pages, qint64 root, const TableShape &shape)
{
    const std::optional<QByteArray> page = pages.page(root);
    if (!page)
        return false;
    const std::optional<stored::PageHeader> header = stored::readHeader(*page, root, pages.usableSize());
    if (!header || header->kind != stored::TableLeaf)
        return false;
    int records = 0;
    for (const int cell : header->cells) {
        const std::optional<stored::LeafRow> leaf = stored::readLeafCell(pages, *page, cell);
        const std::optional<std::vector<stored::Field>> fields =
            leaf ? stored::decodeRecord(leaf->payload) : std::nullopt;
        if (!fields)
            continue;
        if (recordFits(shape, *fields))
            return false;
        ++records;
    }
    return records > 0;
}

// A stored value as a value to bind: the same type and bytes.
QVariant boundValue(const stored::Field &f)
{
    switch (f.kind) {
    case stored::Field::Integer: return QVariant(qlonglong(f.integer));
    case stored::Field::Real: return QVariant(f.real);
    case stored::Field::Text: return QVariant::fromValue(StoredText{f.bytes});
    case stored::Field::Blob: return QVariant(f.bytes.isNull() ? QByteArray("") : f.bytes);
    case stored::Field::Null: break;
    }
    return QVariant();
}

// Whether the row read at `row`'s column `column` holds the stored value.
bool sameField(const Statement &row, int column, const stored::Field &f)
{
    switch (row.type(column)) {
    case Statement::Type::Null: return f.kind == stored::Field::Null;
    case Statement::Type::Integer: return f.kind == stored::Field::Integer && row.integer(column) == f.integer;
    case Statement::Type::Real: {
        const double x = row.real(column);
        // A whole number in a REAL column is stored as an integer.
        if (f.kind == stored::Field::Integer)
            return x == double(f.integer);
        if (f.kind != stored::Field::Real)
            return false;
        return std::memcmp(&x, &f.real, sizeof x) == 0;
    }
    case Statement::Type::Text:
    case Statement::Type::Blob: {
        if (f.kind != (row.type(column) == Statement::Type::Text ? stored::Field::Text : stored::Field::Blob))
            return false;
        const QByteArrayView bytes = row.utf8(column);
        return bytes == QByteArrayView(f.bytes);
    }
    }
    return false;
}

// One row found on a page that no tree reaches.
struct LooseRow {
    qint64 rowid = 0;
    std::vector<stored::Field> fields;
};

// The rows of a table leaf as stored: each cell that reads whole, with
// its overflow pages, and holds a record.
std::vector<LooseRow> leafRows(const StoredPages &pages, qint64 n)
{
    std::vector<LooseRow> rows;
    const std::optional<QByteArray> page = pages.page(n);
    if (!page)
        return rows;
    const std::optional<stored::PageHeader> header = stored::readHeader(*page, n, pages.usableSize());
    if (!header || header->kind != stored::TableLeaf)
        return rows;
    for (const int cell : header->cells) {
        const std::optional<stored::LeafRow> leaf = stored::readLeafCell(pages, *page, cell);
        if (!leaf)
            continue;
        std::optional<std::vector<stored::Field>> fields = stored::decodeRecord(leaf->payload);
        if (fields)
            rows.push_back({leaf->rowid, std::move(*fields)});
    }
    return rows;
}

// What the pages no tree reaches hold: the rows that went to one table
// (to be written unless the tree showed their rowid), and those that fit
// no table or several.
struct LoosePages {
    bool read = false;                       // the file's pages were read
    qint64 pagesWithRows = 0;                // pages no tree reaches that hold row cells
    std::map<QString, std::vector<qint64>> pages;   // the pages whose rows went to a table, by table
    qint64 left = 0;                         // rows that fit no table, or several
};


// The indexes of each table, read once when first asked for.
class ListedByTable {
public:
    explicit ListedByTable(Database &source) : m_source(source) {}
    ListedRowids &of(const QString &table)
    {
        auto &listed = m_tables[table];
        if (!listed)
            listed = std::make_unique<ListedRowids>(m_source, table);
        return *listed;
    }

private:
    Database &m_source;
    std::map<QString, std::unique_ptr<ListedRowids>> m_tables;
};

// The shapes of the engine's own tables, whose pages may lie loose too:
// their rows fit them, not a table of the program's, and are not copied.
std::vector<TableShape> internalShapes()
{
    auto shape = [](const char *name, std::vector<TableShape::Affinity> columns, std::vector<bool> notNull) {
        TableShape t;
        t.name = QString::fromLatin1(name);
        t.internal = true;
        t.columns = std::move(columns);
        t.notNull = std::move(notNull);
        return t;
    };
    using A = TableShape::Affinity;
    return {shape("sqlite_master", {A::Text, A::Text, A::Text, A::Numeric, A::Text}, {true, true, true, true, false}),
            shape("sqlite_sequence", {A::Text, A::Numeric}, {true, true}),
            shape("sqlite_stat1", {A::Text, A::Text, A::Text}, {true, false, true})};
}

// Reads every page of the file that no tree reaches (nor the list of free
// pages) and that is a leaf of a table's tree, and gives its rows to the
// one table that fits them all: a row fits a table with as many columns of
// the kinds its values are (TableShape), whose every whole index lists its
// rowid, and whose tree shows no other row at any of their rowids. Where
// several tables fit, the one of them whose index names the rows takes
// them, else the one whose tree shows some of the rows as they are stored
// here (a copy of its own page), else the one whose tree is damaged
// (its tree `lost`: its root no page of its tree, or another table's leaf;
// or a page of its tree a copy of a loose page); else the rows are left,
// and counted. A table whose tree is lost shows no rows.
LoosePages readLoosePages(const StoredPages &pages, Database &source, const std::vector<qint64> &roots,
                          const std::vector<TableShape> &shapes, ListedByTable &listed,
                          const std::set<QString> &lost)
{
    struct Candidates {
        qint64 page;
        qint64 rows;
        std::vector<const TableShape *> fit;
        const TableShape *owner;
    };
    std::vector<Candidates> undecided;
    std::set<QString> damagedTrees = lost;
    LoosePages out;
    if (pages.textEncoding() != 1)
        return out;
    out.read = true;
    QSet<QString> tableNames;
    for (const TableShape &shape : shapes)
        tableNames.insert(shape.name);
    const std::set<qint64> reached = stored::reachedPages(pages, roots);
    for (qint64 n = 2; n <= std::min(pages.pageCount(), pages.pagesPresent()); ++n) {
        if (reached.count(n))
            continue;
        const std::vector<LooseRow> rows = leafRows(pages, n);
        if (rows.empty())
            continue;
        ++out.pagesWithRows;
        std::vector<const TableShape *> fit;
        std::vector<const TableShape *> named;   // of `fit`: a whole index names every row
        std::vector<const TableShape *> showing; // of `fit`: its tree shows a row as stored here
        for (const TableShape &shape : shapes) {
            bool all = true;
            for (const LooseRow &row : rows)
                all = all && recordFits(shape, row.fields)
                      && (shape.name != QLatin1StringView("sqlite_sequence")
                          || tableNames.contains(QString::fromUtf8(row.fields[0].bytes)));
            bool indexed = false;
            if (all && !shape.internal)
                for (const IndexRows &index : listed.of(shape.name).all()) {
                    if (!index.whole)
                        continue;
                    indexed = true;
                    for (const LooseRow &row : rows)
                        all = all && std::binary_search(index.rowids.begin(), index.rowids.end(), row.rowid);
                }
            // A rowid the table's tree shows with another row is taken:
            // the table keeps the row its tree shows, and these rows are
            // not its own. One it shows as stored here is its own, kept once.
            bool shows = false;
            if (all && !shape.internal && !lost.count(shape.name)) {
                try {
                    Statement one = source.prepare(
                        QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteName(shape.name)));
                    for (const LooseRow &row : rows) {
                        if (!all)
                            break;
                        one.reset();
                        one.bind(1, row.rowid);
                        try {
                            if (!one.step())
                                continue;
                        } catch (const DbError &e) {
                            one.reset();
                            readAgain(source, e);
                            continue;
                        }
                        bool same = one.columnCount() == int(row.fields.size());
                        for (int i = 0; i < one.columnCount() && same; ++i)
                            same = i == shape.rowidColumn
                                       ? one.type(i) == Statement::Type::Integer && one.integer(i) == row.rowid
                                       : sameField(one, i, row.fields[std::size_t(i)]);
                        shows = shows || same;
                        all = same;
                    }
                } catch (const DbError &e) {
                    readAgain(source, e);
                }
            }
            if (all)
                fit.push_back(&shape);
            if (all && indexed)
                named.push_back(&shape);
            if (all && shows)
                showing.push_back(&shape);
        }
        const TableShape *owner = fit.size() == 1       ? fit.front()
                                  : named.size() == 1   ? named.front()
                                  : showing.size() == 1 ? showing.front()
                                                        : nullptr;
        for (const TableShape *shape : showing)
            damagedTrees.insert(shape->name);
        undecided.push_back({n, qint64(rows.size()), std::move(fit), owner});
    }
    // Of several tables that fit, the one whose tree is damaged (its root
    // unreadable or another table's leaf, or a page of its tree a copy of
    // a page no tree reaches) lost the page.
    for (Candidates &page : undecided) {
        const TableShape *owner = page.owner;
        if (!owner) {
            std::vector<const TableShape *> damaged;
            for (const TableShape *shape : page.fit)
                if (damagedTrees.count(shape->name))
                    damaged.push_back(shape);
            if (damaged.size() == 1)
                owner = damaged.front();
        }
        if (!owner) {
            out.left += page.rows;
            continue;
        }
        if (!owner->internal)
            out.pages[owner->name].push_back(page.page);
    }
    return out;
}

constexpr qint64 lowestRowid = std::numeric_limits<qint64>::min();
constexpr qint64 highestRowid = std::numeric_limits<qint64>::max();

// What each row a table shows (taken, or listed by an index) adds to its
// budget of single reads past damage.
constexpr qint64 readsPerRow = 2;

// Reads the rows of one table with rowids in rowid order, each through a
// search from the table's root (not the link from page to page that a scan
// follows, which a damaged page breaks or sends back over rows already
// read). The walk keeps one invariant: a rowid is given up only when a read
// of it failed or found nothing, or when a search from below and a search
// from above both show that no row lies between. It keeps one position:
// every rowid below it is settled so. The position starts below the
// smallest rowid a table can hold (rowids may be 0 or negative) and moves
// in these steps:
//  - seek: the first row at or past the position. A row at the position is
//    taken at once. A row further on is taken, and the rowids between count
//    as settled, only when a read of its own rowid gives the same row (a
//    damaged page's garbage cell may name any rowid) and a search back from
//    it finds no row at or past the position (a page written in the wrong
//    place, a copy of a later page of the same table, sends the search past
//    rows that the tree still holds; the search back finds them). Past the
//    largest rowid known, only a seek that finds no row ends the table: a
//    row there, a seek that fails or one that gives a row below the
//    position doubts that rowid (a copy of an earlier leaf in the last
//    one's place shows one too low), and the walk goes on as past damage.
//  - past damage, where a seek fails or is doubted:
//    1. every rowid an index lists from the position on is read, until one
//       gives a row: a landing; then, before any landing found so, a seek
//       at the start of each child that an intact interior page of the
//       tree names (one past the key before it, as the file stores the
//       page), until one finds a row read alike by its own rowid: a
//       landing, reached through the parent's keys however damaged the
//       children around it are;
//    2. the rowids from the position are read alone, one by one, up to a
//       page's worth of cells spaced as the rows last taken: a row read is
//       taken and the walk seeks on from past it;
//    3. without a landing yet, searches at doubling distances ahead, at 0
//       and at the powers of two either side of it, then at the largest
//       rowid where known (the tree's end, an index, the AUTOINCREMENT
//       counter), look for one (a row read alike by its own rowid); none:
//       the table ends;
//    4. from the landing a search goes back, row by row, to the position:
//       the walk resumes at the lowest row it reaches. Where it fails on
//       damage before the position, searches look in between for a row of
//       an undamaged page, from below at points spaced as the rows around,
//       and from above at distances doubling down from the lowest row
//       reached; from each row found the search back goes again, and the
//       walk resumes at the lowest row reached.
// Single reads and searches past damage come from the table's own budget
// (so one table's damage leaves every other table its reads), which grows
// with the rows the table shows. The rowids the invariant does not settle
// are only those between such searches, all of which failed, or past the
// budget; they count as damage, so the table's loss is then no exact number
// unless an index lists its rows.
// The rows go to `take` in increasing rowid order; the walk neither copies
// them nor counts what was lost (see countLosses).
class RowWalk {
public:
    struct Found {
        std::vector<qint64> rowids;   // the rows taken, increasing
        bool damaged = false;         // a read or search failed, or a search was doubted
    };

    RowWalk(Database &source, const QString &table, qint64 budget, ListedRowids &listed,
            std::function<void(const Statement &row, int offset)> take)
        : m_source(source), m_name(quoteName(table)), m_budget(budget), m_listed(listed), m_take(std::move(take))
    {
        m_seek = source.prepare(
            QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(m_name));
        m_one = source.prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(m_name));
        m_back = source.prepare(
            QStringLiteral("SELECT rowid FROM %1 WHERE rowid < ? ORDER BY rowid DESC LIMIT 1").arg(m_name));
        m_columns = m_one.columnCount();
        try {
            m_pageSize = std::max<qint64>(512, source.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        } catch (const DbError &e) {
            readAgain(source, e);
        }
        findEnds(table);
    }

    // Where the children of the tree's interior pages begin
    // (stored::childStarts), sorted: asked for at the first damage.
    void seekInto(std::function<std::vector<qint64>()> starts) { m_startsOf = std::move(starts); }

    Found run()
    {
        for (;;) {
            const Step step = seek();
            if (step == Step::End)
                break;
            if (step == Step::Damage) {
                m_found.damaged = true;
                if (!pastDamage())
                    break;
            }
        }
        return std::move(m_found);
    }

private:
    enum class Step { Taken, Damage, End };

    // The largest rowid: from the tree's end, else from an index, else from
    // the table's AUTOINCREMENT counter; a failed read of either end is
    // damage.
    void findEnds(const QString &table)
    {
        bool endsRead = true;
        auto bound = [&](const char *sql) -> std::optional<qint64> {
            try {
                const QVariant v = m_source.scalar(QString::fromLatin1(sql).arg(m_name));
                if (!v.isNull())
                    return v.toLongLong();
            } catch (const DbError &e) {
                readAgain(m_source, e);
                endsRead = false;
            }
            return std::nullopt;
        };
        m_ceiling = bound("SELECT max(rowid) FROM %1");
        bound("SELECT min(rowid) FROM %1");
        if (endsRead)
            return;
        m_found.damaged = true;
        if (const auto &rowids = listedRowids(); rowids && !rowids->empty() && !m_ceiling)
            m_ceiling = rowids->back();
        if (!m_ceiling) {
            try {
                if (m_source.tableExists(QStringLiteral("sqlite_sequence"))) {
                    const QVariant seq =
                        m_source.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
                    if (!seq.isNull())
                        m_ceiling = seq.toLongLong();
                }
            } catch (const DbError &e) {
                readAgain(m_source, e);
            }
        }
    }

    // The first row at or past the position: taken, or damage there, or
    // the table's end.
    Step seek()
    {
        if (m_done)
            return Step::End;
        if (m_ceiling && m_at > *m_ceiling) {
            // The largest rowid may come from a damaged page (a copy of an
            // earlier leaf in the last one's place): only a search past it
            // that finds no row ends the table. A row past it means the
            // table goes on; a search that fails, or that gives a row below
            // where it started, met damage like any other.
            const Got past = read(m_seek, m_at);
            if (past == Got::None)
                return Step::End;
            m_found.damaged = true;
            m_ceiling.reset();
            if (past == Got::Failed || m_seek.integer(0) < m_at)
                return Step::Damage;
        }
        const Got got = read(m_seek, m_at);
        if (got == Got::None)
            return m_ceiling ? Step::Damage : Step::End;
        if (got == Got::Failed)
            return Step::Damage;
        const qint64 r = m_seek.integer(0);
        if (r < m_at || (m_ceiling && r > *m_ceiling) || (r > m_at && !jumpHolds(r)))
            return Step::Damage;
        take(m_seek);
        return Step::Taken;
    }

    // Whether the row a seek found at `r`, past the position, is the next
    // row the table holds.
    bool jumpHolds(qint64 r)
    {
        if (!sameRow(r))
            return false;
        const Got back = read(m_back, r);
        return back == Got::None || (back == Got::Row && m_back.integer(0) < m_at);
    }

    // The row the seek found is the one a read of its rowid gives: every
    // value of the same type and bytes.
    bool sameRow(qint64 rowid)
    {
        if (read(m_one, rowid) != Got::Row)
            return false;
        for (int i = 0; i < m_columns; ++i)
            if (!sameStoredValue(m_one, i, m_seek, i))
                return false;
        return true;
    }

    // Past the damage met at the position: true when the walk goes on
    // (from a row taken, or from the position moved to a row that the
    // searches reached), false when the table ends.
    bool pastDamage()
    {
        qint64 next = m_at;
        std::optional<qint64> landing;
        if (const auto known = m_landings.lower_bound(next); known != m_landings.end())
            landing = *known;
        if (const std::optional<qint64> listed = listedLanding(next, landing))
            landing = listed;
        if (const std::optional<qint64> child = childLanding(next, landing))
            landing = child;
        const qint64 alone = misses();
        for (qint64 n = 0; n < alone && m_budget > 0; ++n) {
            if ((landing && next >= *landing) || (m_ceiling && next > *m_ceiling))
                break;
            --m_budget;
            if (readOne(next) == Got::Row) {
                take(m_one);
                return !m_done;
            }
            if (next == highestRowid)
                return false;
            ++next;
        }
        m_at = next;   // every rowid before was read alone
        if (!landing)
            landing = leap(next);
        std::optional<Reach> resume;
        if (landing)
            resume = reachBack(next, *landing);
        // Rows between, down to the position, each search below the lowest
        // row reached so far.
        while (!resume || !resume->clear) {
            const qint64 step = m_found.rowids.size() >= 2 ? spacing() : resume ? resume->spacing : 1;
            const std::optional<qint64> between =
                search(next, resume ? std::optional(resume->row) : std::nullopt, step);
            if (!between)
                break;
            resume = reachBack(next, *between);
        }
        if (!resume)
            return false;
        if (resume->row == next) {
            // The searches came back to the position itself: its row is
            // read alone, so that the walk moves on however the seek fares.
            if (readOne(next) == Got::Row) {
                take(m_one);
                return !m_done;
            }
            if (next == highestRowid)
                return false;
            ++next;
        } else {
            next = resume->row;
        }
        m_at = next;
        return true;
    }

    // The first rowid an index lists at or past `from`, and before `to`
    // where given, that a read of its own gives a row (each one before it
    // was read and gave none).
    std::optional<qint64> listedLanding(qint64 from, std::optional<qint64> to)
    {
        const auto &rowids = listedRowids();
        if (!rowids)
            return std::nullopt;
        if (!m_listedCounted) {
            m_budget += readsPerRow * qint64(rowids->size());
            m_listedCounted = true;
        }
        for (auto it = std::lower_bound(rowids->begin(), rowids->end(), from);
             it != rowids->end() && (!to || *it < *to); ++it)
            if (readOne(*it) == Got::Row)
                return *it;
        return std::nullopt;
    }

    // The first row a seek at the start of a child reaches, past `from`
    // and before `to` where given, read alike by its own rowid.
    std::optional<qint64> childLanding(qint64 from, std::optional<qint64> to)
    {
        if (m_startsOf) {
            m_starts = m_startsOf();
            m_startsOf = nullptr;
        }
        for (auto it = std::upper_bound(m_starts.begin(), m_starts.end(), from);
             it != m_starts.end() && (!to || *it < *to) && (!m_ceiling || *it <= *m_ceiling) && m_budget > 0; ++it) {
            --m_budget;
            if (read(m_seek, *it) != Got::Row)
                continue;
            const qint64 r = m_seek.integer(0);
            if (r >= *it && (!to || r < *to) && (!m_ceiling || r <= *m_ceiling) && sameRow(r))
                return r;
        }
        return std::nullopt;
    }

    // How many rowids the walk reads alone past damage before it searches:
    // as many as the cells of a page (each takes at least four bytes),
    // spaced as the rows last taken, and a quarter of its budget at most.
    qint64 misses() const
    {
        const qint64 cells = m_pageSize / 4;
        const qint64 step = spacing();
        const qint64 most = std::max<qint64>(1, m_budget / 4);
        return step > most / cells ? most : std::min(most, cells * step);
    }

    // The rowids between the last rows taken (up to a page's worth), on
    // average: how far apart rows lie around the damage.
    qint64 spacing() const
    {
        const std::vector<qint64> &r = m_found.rowids;
        const std::size_t n = std::min<std::size_t>(r.size(), std::size_t(m_pageSize / 4));
        if (n < 2)
            return 1;
        return std::max<qint64>(1, qint64((quint64(r.back()) - quint64(r[r.size() - n])) / (n - 1)));
    }

    // The first row that a search from a point past `from` reaches, read
    // alike by its own rowid. The points lie at doubling distances from
    // `from` and at 0 and every power of two either side of it (rows keep
    // near 0 whatever the rowid they started from), in increasing order;
    // the largest rowid, where known, is the last.
    std::optional<qint64> leap(qint64 from)
    {
        std::vector<qint64> points;
        for (quint64 gap = 1; gap != 0 && quint64(highestRowid) - quint64(from) >= gap; gap <<= 1)
            points.push_back(qint64(quint64(from) + gap));
        points.push_back(0);
        for (int bit = 0; bit < 63; ++bit) {
            points.push_back(qint64(1) << bit);
            points.push_back(-(qint64(1) << bit));
        }
        if (m_ceiling)
            points.push_back(*m_ceiling);
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        for (auto at = std::upper_bound(points.begin(), points.end(), from); at != points.end(); ++at) {
            if (m_ceiling && *at > *m_ceiling)
                break;
            if (read(m_seek, *at) == Got::Row) {
                const qint64 r = m_seek.integer(0);
                if (r >= *at && (!m_ceiling || r <= *m_ceiling) && sameRow(r))
                    return r;
            }
        }
        return std::nullopt;
    }

    // Where a search back from the row `from` ends: the lowest row it
    // reaches at or past `lo`, each read alike by its own rowid; `clear`
    // when no row lies between `lo` and it, shown by the search back and
    // by a search from `lo`; `spacing`, how far apart the rows it reached
    // lie on average (1 for one row).
    struct Reach {
        qint64 row;
        bool clear;
        qint64 spacing;
    };
    Reach reachBack(qint64 lo, qint64 from)
    {
        qint64 row = from;
        qint64 rows = 1;
        auto reached = [&](bool clear) {
            if (!clear)
                m_landings.insert(row);
            return Reach{row, clear, rows < 2 ? 1 : std::max<qint64>(1, qint64((quint64(from) - quint64(row)) / quint64(rows - 1)))};
        };
        for (;;) {
            if (row <= lo)
                return reached(true);
            const Got back = read(m_back, row);
            if (back == Got::None || (back == Got::Row && m_back.integer(0) < lo))
                return reached(read(m_seek, lo) == Got::Row && m_seek.integer(0) == row);
            if (back == Got::Failed)
                break;
            const qint64 q = m_back.integer(0);
            if (q >= row || q < lo || readOne(q) != Got::Row)
                break;
            row = q;
            ++rows;
        }
        return reached(false);
    }

    // A row between `lo` and `hi` (or past `lo`), each read alike by its
    // own rowid, while the budget lasts: searches from below at points
    // `step` apart up from `lo`, and below `hi` at distances that double
    // from `step` down, by turns.
    std::optional<qint64> search(qint64 lo, std::optional<qint64> hi, qint64 step)
    {
        // The row `r` a search from `at` found (taken from the statement
        // before the read of its own rowid, which resets it when it fails).
        auto between = [&](qint64 at, qint64 r) -> std::optional<qint64> {
            if (r >= at && (!hi || r < *hi) && (!m_ceiling || r <= *m_ceiling) && sameRow(r))
                return r;
            return std::nullopt;
        };
        qint64 up = lo;
        bool upEnded = false;
        quint64 down = quint64(step);
        bool downEnded = !hi;
        while (m_budget > 0 && !(upEnded && downEnded)) {
            if (!downEnded) {
                if (down >= quint64(*hi) - quint64(lo)) {
                    downEnded = true;
                } else {
                    const qint64 at = qint64(quint64(*hi) - down);
                    --m_budget;
                    if (read(m_seek, at) == Got::Row)
                        if (const auto r = between(at, m_seek.integer(0)))
                            return r;
                    downEnded = down > quint64(highestRowid) / 2;
                    down <<= 1;
                }
            }
            if (!upEnded) {
                if ((hi && up >= *hi) || (m_ceiling && up > *m_ceiling)) {
                    upEnded = true;
                    continue;
                }
                --m_budget;
                const Got got = read(m_seek, up);
                if (got == Got::None && !hi)
                    upEnded = true;   // no row at or past it
                if (got == Got::Row) {
                    const qint64 found = m_seek.integer(0);
                    if (const auto r = between(up, found))
                        return r;
                    if (hi && found >= *hi)
                        upEnded = true;   // none between, seen from below
                }
                if (quint64(highestRowid) - quint64(up) < quint64(step))
                    upEnded = true;
                else
                    up = qint64(quint64(up) + quint64(step));
            }
        }
        return std::nullopt;
    }

    Got readOne(qint64 rowid) { return read(m_one, rowid); }

    // The rowids the table's indexes list. Their first read may fail and
    // start the read transaction again (readAgain), which ends it only
    // when no statement holds a row: none of the walk's does then.
    const std::optional<std::vector<qint64>> &listedRowids()
    {
        m_seek.reset();
        m_one.reset();
        m_back.reset();
        return m_listed.get();
    }

    // Runs a read of one row at `at`; a damaged page makes it fail, not
    // throw. After a failure none of the walk's statements holds a page, so
    // that the read transaction can start again (readAgain).
    Got read(Statement &stmt, qint64 at)
    {
        stmt.reset();
        stmt.bind(1, at);
        try {
            return stmt.step() ? Got::Row : Got::None;
        } catch (const DbError &e) {
            m_seek.reset();
            m_one.reset();
            m_back.reset();
            readAgain(m_source, e);
            return Got::Failed;
        }
    }

    void take(const Statement &row)
    {
        const qint64 r = row.integer(0);
        m_found.rowids.push_back(r);
        m_take(row, 1);
        m_budget += readsPerRow;
        if (r == highestRowid)
            m_done = true;
        else
            m_at = r + 1;
    }

    Database &m_source;
    const QString m_name;
    qint64 m_budget;
    ListedRowids &m_listed;
    std::function<void(const Statement &, int)> m_take;
    Statement m_seek;   // the first row at or past a rowid
    Statement m_one;    // the row of one rowid
    Statement m_back;   // the rowid of the last row before a rowid
    int m_columns = 0;
    qint64 m_pageSize = 4096;
    std::optional<qint64> m_ceiling;   // the largest rowid, as far as known
    std::set<qint64> m_landings;       // rows reached ahead, not taken yet
    std::vector<qint64> m_starts;      // where the tree's children begin
    std::function<std::vector<qint64>()> m_startsOf;
    bool m_listedCounted = false;      // the rows an index lists added to the budget
    qint64 m_at = lowestRowid;
    bool m_done = false;
    Found m_found;
};

// What a table lost, counted apart from the copying.
struct Losses {
    qint64 rows = 0;
    bool atLeast = false;   // `rows` is the least number (0: not known)
    bool damaged = false;
    QStringList indexes;    // indexes found damaged in a table read whole
    QString doubting;       // a damaged index naming `doubted` rowids no row has,
    qint64 doubted = 0;     // where no whole index tells whether they were rows
};

// The rows of a table that the walk did not take.
//  - A file the integrity check found sound, read without damage: none.
//  - The table read whole (the walk met no damage, the integrity check
//    names no page of it, as far as the pages of the indexes tell, and its
//    own count is the rows taken): none. A rowid an index lists and no read
//    returned is then a damaged entry of the index (which the new file
//    builds anew), not a row.
//  - Against an index that is whole, exactly: each rowid it lists that was
//    not taken (so even rows that no read missed, as those of a page whose
//    cell count was lowered). Whole: it reads to its end, lists every row
//    taken and each once, and the integrity check names no page of it and
//    no row of its table it lacks.
//  - Against an index that reads to its end and lists every row taken but
//    is not whole otherwise: at least the rowids it lists that were not
//    taken (it may have lost entries of rows lost too).
//  - Without such an index, where the walk met no damage and the table's
//    own count equals the rows taken: none. Otherwise the least number the
//    file shows: the rowids a scan of the table's pages lists and the walk
//    did not take, when the scan reads to its end in increasing rowids
//    through every row taken (so that a page of another table or a
//    repeated page is not counted); 0 when nothing shows how many (a rowid
//    whose read failed may never have been given: failed reads count no
//    rows).
Losses countLosses(Database &source, const QString &table, const RowWalk::Found &found, ListedRowids &listed,
                   const Findings &findings)
{
    // A sound file (every index agrees with its table) read without damage.
    if (!found.damaged && findings.clean)
        return {};
    const QString name = quoteName(table);
    const std::vector<IndexRows> &indexes = listed.all();
    auto notTaken = [&](const IndexRows &index) {
        qint64 n = 0;
        auto taken = found.rowids.begin();
        for (const qint64 rowid : index.rowids) {
            while (taken != found.rowids.end() && *taken < rowid)
                ++taken;
            if (taken == found.rowids.end() || *taken != rowid)
                ++n;
        }
        return n;
    };
    auto listsEveryTaken = [&](const IndexRows &index) {
        return std::includes(index.rowids.begin(), index.rowids.end(), found.rowids.begin(), found.rowids.end());
    };
    // A page of the index that the check names.
    auto pagesDamaged = [&](const QString &index) {
        if (!findings.pagesKnown)
            return !findings.onPages.empty();
        for (const auto &onPage : findings.onPages) {
            const auto owner = findings.pageIndex.find(onPage.first);
            if (owner != findings.pageIndex.end() && owner->second == index)
                return true;
        }
        return false;
    };
    auto tableCount = [&]() -> std::optional<qint64> {
        try {
            // count(rowid), not count(*): the engine counts the entries
            // of an index for count(*), NOT INDEXED or not.
            return source.scalar(QStringLiteral("SELECT count(rowid) FROM %1 NOT INDEXED").arg(name)).toLongLong();
        } catch (const DbError &e) {
            readAgain(source, e);
            return std::nullopt;
        }
    };

    // Whole: read to its end, each rowid once, every row taken among them,
    // no page of it damaged and no row of the table missing from it.
    auto whole = [&](const IndexRows &index) {
        return index.whole && !index.repeated && listsEveryTaken(index)
               && !findings.indexesLacking.contains(index.name) && !pagesDamaged(index.name);
    };

    bool tableWhole = !found.damaged && findings.listed && !findings.other && findings.pagesKnown;
    for (const auto &onPage : findings.onPages)
        tableWhole = tableWhole && findings.pageIndex.count(onPage.first) > 0;
    if (tableWhole && !indexes.empty() && tableCount() == qint64(found.rowids.size())) {
        // Rowids an index lists and no row has: rows of a write of the
        // table's pages that never reached the file (its tree then reads
        // without damage), or entries that the index's own damage made
        // up. A whole index counts them as lost (below); a damaged one
        // cannot tell which they are.
        qint64 named = 0;
        QString naming;
        for (const IndexRows &index : indexes)
            if (const qint64 n = notTaken(index); n > named) {
                named = n;
                naming = index.name;
            }
        if (named > 0 && std::none_of(indexes.begin(), indexes.end(), whole)) {
            Losses doubt;
            doubt.doubting = naming;
            doubt.doubted = named;
            return doubt;
        }
        if (named == 0) {
            Losses none;
            // An index that no scan of its own reads is damaged only where
            // the check names it.
            for (const IndexRows &index : indexes)
                if (findings.indexesLacking.contains(index.name) || findings.indexesMiscounted.contains(index.name)
                    || pagesDamaged(index.name) || (index.scanned && (!index.whole || index.repeated || !listsEveryTaken(index))))
                    none.indexes << index.name;
            return none;
        }
    }

    std::optional<qint64> exact;
    bool agree = true;
    qint64 least = 0;
    for (const IndexRows &index : indexes) {
        if (!index.whole || !listsEveryTaken(index))
            continue;
        const qint64 n = notTaken(index);
        if (whole(index)) {
            if (exact && *exact != n)
                agree = false;
            exact = std::max(exact.value_or(0), n);
        } else {
            least = std::max(least, n);
        }
    }
    if (exact) {
        // Two whole indexes that disagree: one of them is not whole after all.
        const bool bound = !agree || least > *exact;
        const qint64 lost = std::max(*exact, least);
        return {lost, bound, found.damaged || lost > 0 || bound, {}, {}, 0};
    }
    if (least > 0)
        return {least, true, true, {}, {}, 0};
    if (!found.damaged && tableCount() == qint64(found.rowids.size()))
        return {};
    qint64 scanned = 0;
    try {
        Statement scan = source.prepare(QStringLiteral("SELECT rowid FROM %1 NOT INDEXED").arg(name));
        auto taken = found.rowids.begin();
        bool sound = true;
        std::optional<qint64> previous;
        qint64 rest = 0;
        while (sound && scan.step()) {
            const qint64 rowid = scan.integer(0);
            sound = (!previous || rowid > *previous) && (taken == found.rowids.end() || *taken >= rowid);
            previous = rowid;
            if (taken != found.rowids.end() && *taken == rowid)
                ++taken;
            else
                ++rest;
        }
        if (sound && taken == found.rowids.end())
            scanned = rest;
    } catch (const DbError &e) {
        readAgain(source, e);
    }
    return {scanned, true, true, {}, {}, 0};
}

// Copies the readable rows of one table: a table with rowids through the
// row walk, then what it lost counted; a table without rowids by a scan,
// which a damaged page ends.
// What the rows of one table may take from the file's pages: where its
// tree's children begin, and the rows found for it on pages no tree
// reaches (its rowid column, -1 for none, stored as NULL there).
struct FromPages {
    std::function<std::vector<qint64>()> childStarts;
    const StoredPages *stored = nullptr;
    const std::vector<qint64> *loose = nullptr;   // pages of stored
    int rowidColumn = -1;
    bool treeLost = false;   // its root is another table's leaf or no page of a tree: it shows no row of its own
};

TableCopy copyRows(Database &source, Database &target, const SchemaObject &table, qint64 budget,
                   const Findings &findings, ListedRowids &listed, const FromPages &pages)
{
    const QString name = quoteName(table.name);
    Statement probe = source.prepare(QStringLiteral("SELECT * FROM %1").arg(name));
    const int columns = probe.columnCount();
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    Statement insert = target.prepare(
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, marks.join(u',')));

    TableCopy result;
    // Writes the row bound to `insert`. A full disk ends the repair (past
    // the reading's own catches, which take any DbError for damage); a row
    // the new file refuses (e.g. a key repeated by the damage) is counted.
    auto write = [&] {
        try {
            insert.exec();
            ++result.copied;
        } catch (const DbError &e) {
            if (e.number() == err::DiskFull)
                throw TargetFull{e};
            ++result.refused;
        }
        insert.reset();
    };
    auto put = [&](const Statement &from, int offset) {
        ++result.read;
        for (int i = 0; i < columns; ++i)
            insert.bind(i + 1, storedValue(from, i + offset));
        write();
    };

    if (isWithoutRowid(table.sql)) {
        try {
            while (probe.step())
                put(probe, 0);
        } catch (const DbError &e) {
            probe.reset();
            readAgain(source, e);
            result.damaged = true;
            result.lostAtLeast = true;
        }
        return result;
    }

    RowWalk walk(source, table.name, budget, listed, put);
    walk.seekInto(pages.childStarts);
    RowWalk::Found found;
    if (pages.treeLost)
        found.damaged = true;
    else
        found = walk.run();
    if (pages.loose && !pages.loose->empty()) {
        // Rows of pages no tree reaches: each rowid the tree did not show,
        // once; a row the tree shows is kept as the tree shows it.
        found.damaged = true;
        std::set<qint64> added;
        for (const qint64 page : *pages.loose) {
            for (const LooseRow &row : leafRows(*pages.stored, page)) {
                if (std::binary_search(found.rowids.begin(), found.rowids.end(), row.rowid)
                    || !added.insert(row.rowid).second)
                    continue;
                ++result.read;
                ++result.putBack;
                for (int i = 0; i < columns; ++i)
                    insert.bind(i + 1, i == pages.rowidColumn ? QVariant(qlonglong(row.rowid))
                                                              : boundValue(row.fields[std::size_t(i)]));
                write();
            }
        }
        std::vector<qint64> all;
        all.reserve(found.rowids.size() + added.size());
        std::merge(found.rowids.begin(), found.rowids.end(), added.begin(), added.end(), std::back_inserter(all));
        found.rowids = std::move(all);
    }
    const Losses losses = countLosses(source, table.name, found, listed, findings);
    result.lost = losses.rows;
    result.lostAtLeast = losses.atLeast;
    result.damaged = losses.damaged;
    result.damagedIndexes = losses.indexes;
    result.doubtingIndex = losses.doubting;
    result.doubted = losses.doubted;
    // An index that names rows the tree no longer reached, all of them
    // read from the pages, disagreed with the tree, not with the rows.
    if (result.putBack > 0 && !losses.atLeast)
        for (const IndexRows &index : listed.all())
            if (index.whole)
                result.countedIndexes << index.name;
    return result;
}

// What the report says of one table's copy: nothing when every row it
// held was read and written and its indexes were sound.
QStringList tableNotes(const QString &table, const TableCopy &rows)
{
    QStringList notes;
    if (rows.putBack > 0)
        notes << QStringLiteral("Tabela %1: wierszy odczytanych ze stron pliku, do których nie prowadzi drzewo "
                                "tabeli: %2.")
                     .arg(table)
                     .arg(rows.putBack);
    if (rows.damaged && (rows.lost > 0 || rows.lostAtLeast || rows.putBack == 0)) {
        if (!rows.lostAtLeast)
            notes << QStringLiteral("Tabela %1: przepisano wierszy: %2; nie udało się odczytać "
                                    "wierszy: %3 (uszkodzony plik).")
                         .arg(table)
                         .arg(rows.copied)
                         .arg(rows.lost);
        else if (rows.lost > 0)
            notes << QStringLiteral("Tabela %1: przepisano wierszy: %2; nie udało się odczytać "
                                    "wierszy: co najmniej %3 (uszkodzony plik).")
                         .arg(table)
                         .arg(rows.copied)
                         .arg(rows.lost);
        else
            notes << QStringLiteral("Tabela %1: przepisano wierszy: %2; części wierszy nie udało "
                                    "się odczytać (uszkodzony plik).")
                         .arg(table)
                         .arg(rows.copied);
    }
    for (const QString &index : rows.damagedIndexes)
        notes << QStringLiteral("Tabela %1: indeks %2 był uszkodzony; wiersze tabeli odczytano w całości "
                                "(przepisano wierszy: %3), a indeks zbudowano od nowa.")
                     .arg(table, index)
                     .arg(rows.copied);
    if (rows.doubted > 0)
        notes << QStringLiteral("Tabela %1: indeks %2 wymienia %3 %4 nie ma w tabeli: %5 albo uszkodzony jest sam "
                                "indeks (nie da się tego ustalić). Przepisano wierszy: %6, a indeks zbudowano od "
                                "nowa; plik w stanie sprzed naprawy zawiera kopia bazy sprzed naprawy.")
                     .arg(table, rows.doubtingIndex)
                     .arg(rows.doubted)
                     .arg(platform::polishPlural(rows.doubted, QStringLiteral("wiersz, którego"),
                                                 QStringLiteral("wiersze, których"),
                                                 QStringLiteral("wierszy, których")),
                          platform::polishPlural(rows.doubted, QStringLiteral("mógł zostać utracony"),
                                                 QStringLiteral("mogły zostać utracone"),
                                                 QStringLiteral("mogły zostać utracone")))
                     .arg(rows.copied);
    if (rows.refused)
        notes << QStringLiteral("Tabela %1: %2 %3 przy zapisie (powtórzony klucz lub niedozwolona wartość).")
                     .arg(table)
                     .arg(rows.refused)
                     .arg(platform::polishPlural(rows.refused, QStringLiteral("wiersz odrzucony"),
                                                 QStringLiteral("wiersze odrzucone"),
                                                 QStringLiteral("wierszy odrzuconych")));
    return notes;
}

} // namespace

RepairReport repairDatabase(const QString &path, const QString &password, const QString &targetPath,
                            const std::function<bool(const RepairReport &)> &confirm)
{
    const bool inPlace = sameFile(targetPath, path);
    if (!inPlace && QFileInfo::exists(targetPath))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Plik „%1” już istnieje. Wskaż nazwę nowego pliku dla "
                                     "naprawionej bazy danych.")
                          .arg(shown(targetPath)));
    // In place, nobody may use the file until the new one stands there, and
    // a file that could not be replaced is refused before it is read.
    std::optional<ExclusiveUse> use;
    if (inPlace) {
        use.emplace(path);
        replaceableName(path);
    }
    RepairReport report;
    QStringList &notes = report.notes;
    // The file's pages as stored, read beside the engine: rows on pages no
    // tree reaches, where the tree's children begin, a file cut short.
    StoredPages pages;
    const bool pagesRead = pages.open(path, password, knownCipherPageSize(path));
    // A file shorter than its header says is read through a copy padded
    // with empty pages to that length (the engine refuses a file that
    // lacks pages): every page that is there is read, the missing ones are
    // damage like any other. The damaged file itself is never written.
    std::optional<TempCopy> padded;
    QString readPath = path;
    // A header that claims far more pages than the file holds (garbage, or
    // a file that is mostly gone) is not padded: the engine's check would
    // go through every page it claims.
    if (pagesRead && pages.cutShort() && pages.pageCount() <= pages.pagesPresent() * 64 + 262144) {
        padded.emplace(targetPath, path);
        for (qint64 n = 1; n <= pages.pagesPresent(); ++n) {
            const std::optional<QByteArray> page = pages.page(n);
            padded->write(page ? page->constData() : QByteArray(pages.pageSize(), '\0').constData(), pages.pageSize());
        }
        padded->extendTo(pages.pageCount() * pages.pageSize());
        readPath = padded->path();
        notes << QStringLiteral("Plik bazy danych jest krótszy, niż podaje jego nagłówek: brakuje stron: %1 z %2. "
                                "Odczytano strony, które są w pliku.")
                     .arg(pages.pageCount() - pages.pagesPresent())
                     .arg(pages.pageCount());
    }
    Database source;
    OpenOptions sourceOptions = maintenanceOptions(password, true, false);
    if (pages.encrypted())
        sourceOptions.cipherPageSize = pages.pageSize();
    source.open(readPath, sourceOptions);

    QString checkFailure;
    Findings findings = readFindings(source, checkFailure);
    if (!checkFailure.isEmpty())
        notes << QStringLiteral("Sprawdzenie spójności przerwane: %1").arg(checkFailure);
    else if (!findings.lines.isEmpty())
        notes << QStringLiteral("Sprawdzenie spójności znalazło problemy (%1), np.: %2")
                     .arg(findings.lines.size())
                     .arg(findings.lines.first());

    std::vector<SchemaObject> objects;
    try {
        Cursor c = source.cursor(QStringLiteral(
            "SELECT type, name, tbl_name, sql, rootpage FROM sqlite_master WHERE sql IS NOT NULL"));
        while (c.next())
            objects.push_back({c.value(0).toString(), c.value(1).toString(), c.value(2).toString(),
                               c.value(3).toString(), c.value(4).toLongLong()});
    } catch (const DbError &e) {
        if (objects.empty())
            throw DbError(err::Corrupt,
                          QStringLiteral("Nie można odczytać struktury bazy danych „%1”; naprawa "
                                         "jest niemożliwa. Odtwórz bazę z kopii zapasowej.")
                              .arg(shown(path)),
                          e.detail(), e.engineCode());
        notes << QStringLiteral("Nie udało się odczytać całej struktury bazy danych: %1").arg(e.detail());
        report.partsLost = true;
    }

    // Whose pages the problems lie on: a second connection that notes the
    // pages it reads goes through every index once.
    {
        std::vector<QString> tables;
        for (const SchemaObject &o : objects)
            if (o.type == QLatin1StringView("table") && o.rootPage != 0)
                tables.push_back(o.name);
        try {
            Database reader;
            OpenOptions read = maintenanceOptions(password, true, false);
            read.mappedReads = true;
            read.cipherPageSize = source.cipherPageSize();
            reader.open(readPath, read);
            findIndexPages(reader, tables, findings);
        } catch (const DbError &) {
        }
    }
    // Pages no tree reaches, which the integrity check shows as never used
    // (or which it may not have come to): their rows go back into their
    // tables (readLoosePages).
    ListedByTable listed(source);
    LoosePages loose;
    std::map<QString, int> rowidColumns;
    std::set<QString> lost;   // tables whose tree shows no row of their own
    if (pagesRead && (findings.pagesUnused || !findings.listed || !checkFailure.isEmpty() || padded)) {
        // One read transaction, so that each read starts from the pages in
        // memory (a read of its own would check the file's header again).
        try {
            source.execute(QStringLiteral("BEGIN"));
        } catch (const DbError &) {
        }
        std::vector<qint64> roots;
        std::vector<TableShape> shapes = internalShapes();
        try {
            Cursor c = source.cursor(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE rootpage > 0"));
            while (c.next())
                roots.push_back(c.value(0).toLongLong());
        } catch (const DbError &e) {
            readAgain(source, e);
        }
        for (const SchemaObject &o : objects) {
            if (o.type != QLatin1StringView("table") || o.rootPage == 0 || isWithoutRowid(o.sql))
                continue;
            roots.push_back(o.rootPage);
            if (std::optional<TableShape> shape = tableShape(source, o.name)) {
                rowidColumns[o.name] = shape->rowidColumn;
                if (rootOfOtherTable(pages, o.rootPage, *shape))
                    lost.insert(o.name);
                if (!shape->internal)
                    shapes.push_back(std::move(*shape));
            }
        }
        // Tables whose root page is no page of a table's tree (or another
        // table's leaf): their tree is lost, and shows none of their rows
        // (each search starts at the root).
        for (const SchemaObject &o : objects) {
            if (o.type != QLatin1StringView("table") || o.rootPage == 0 || isWithoutRowid(o.sql))
                continue;
            const std::optional<QByteArray> root = pages.page(o.rootPage);
            const std::optional<stored::PageHeader> header =
                root ? stored::readHeader(*root, o.rootPage, pages.usableSize()) : std::nullopt;
            if (!header || (header->kind != stored::TableLeaf && header->kind != stored::TableInterior))
                lost.insert(o.name);
        }
        loose = readLoosePages(pages, source, roots, shapes, listed, lost);
        try {
            if (!source.autocommit())
                source.execute(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
        }
    }
    // The integrity check names pages that nothing uses as damage of the
    // list of free pages: so only where they hold no rows.
    if (findings.freeList && (!loose.read || loose.pagesWithRows == 0))
        notes << QStringLiteral("Lista wolnych stron pliku była uszkodzona; nie należą do niej żadne wiersze, "
                                "a w naprawionej bazie utworzono ją od nowa.");

    // The new file keeps the password (a plain file stays plain).
    const QString targetPassword = hasPlainHeader(path) ? QString() : password;
    OpenOptions create = maintenanceOptions(targetPassword, false, false);
    create.create = true;
    create.cipherPageSize = source.cipherPageSize();   // the damaged file's page size
    // The new file is written beside its target, with the damaged file's
    // owner, group and permission bits, and takes its name once whole.
    TempCopy temp(targetPath, path);
    Database target;
    try {
        target.open(temp.path(), create);
        auto run = [&](const SchemaObject &o) {
            try {
                target.execute(o.sql);
            } catch (const DbError &e) {
                if (e.number() == err::DiskFull)
                    throw;
                notes << QStringLiteral("Nie udało się odtworzyć obiektu %1: %2").arg(o.name, e.detail());
                report.partsLost = true;
            }
        };
        auto internal = [](const SchemaObject &o) {
            return o.name.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive);
        };
        {
            Transaction tx(target);
            for (const SchemaObject &o : objects)
                if (o.type == QLatin1StringView("table") && !internal(o))
                    run(o);
            // Each table's own budget of single reads past damage, to which
            // every row it shows adds (RowWalk), so that the repair ends in
            // a time that follows the file's size whatever its rowids, and
            // one table's damage leaves the others their reads.
            const qint64 readsPerTable = 4096;
            // One read transaction: each row's search starts from the
            // pages in memory.
            source.execute(QStringLiteral("BEGIN"));
            std::vector<std::pair<QString, qint64>> written;
            QSet<QString> indexesNoted;   // damaged indexes of tables read whole
            std::set<qint64> countedPages;  // pages of tables counted against a whole index
            for (const SchemaObject &o : objects) {
                if (o.type != QLatin1StringView("table") || internal(o) || o.rootPage == 0)
                    continue;
                try {
                    FromPages from;
                    if (pagesRead)
                        from.childStarts = [&pages, root = o.rootPage] { return stored::childStarts(pages, root); };
                    from.treeLost = lost.count(o.name) > 0;
                    if (const auto looseOf = loose.pages.find(o.name); looseOf != loose.pages.end()) {
                        from.stored = &pages;
                        from.loose = &looseOf->second;
                        from.rowidColumn = rowidColumns[o.name];
                    }
                    const TableCopy rows = copyRows(source, target, o, readsPerTable, findings, listed.of(o.name), from);
                    report.rowsPutBack += rows.putBack;
                    written.emplace_back(o.name, rows.copied);
                    report.rowsCopied += rows.copied;
                    report.rowsRefused += rows.refused;
                    report.rowsLost += rows.lost;
                    report.rowsDoubted += rows.doubted;
                    report.lostAtLeast = report.lostAtLeast || rows.lostAtLeast;
                    notes << tableNotes(o.name, rows);
                    indexesNoted += QSet<QString>(rows.damagedIndexes.begin(), rows.damagedIndexes.end());
                    indexesNoted += QSet<QString>(rows.countedIndexes.begin(), rows.countedIndexes.end());
                    // The problems on the pages of such a table's tree are
                    // what its count against the index accounts for.
                    if (!rows.countedIndexes.isEmpty()) {
                        const std::set<qint64> base = stored::reachedPages(pages, {});
                        for (const qint64 page : stored::reachedPages(pages, {o.rootPage}))
                            if (!base.count(page))
                                countedPages.insert(page);
                    }
                } catch (const TargetFull &full) {
                    throw full.error;
                } catch (const DbError &e) {
                    if (e.number() == err::DiskFull)
                        throw;
                    notes << QStringLiteral("Tabela %1: nie udało się odczytać wierszy (%2).")
                                 .arg(o.name, e.detail());
                    report.partsLost = true;
                }
            }
            try {
                source.execute(QStringLiteral("COMMIT"));
            } catch (const DbError &) {
            }
            if (loose.left > 0) {
                report.rowsLeft = loose.left;
                notes << QStringLiteral("Na stronach pliku, do których nie prowadzi drzewo żadnej tabeli, pozostało "
                                        "wierszy: %1 (nie pasują do żadnej tabeli albo pasują do kilku); nie "
                                        "przepisano ich, zawiera je kopia bazy sprzed naprawy.")
                             .arg(loose.left);
            }
            // Damage that no count of rows accounts for (a page's cells cut
            // short in a table without an index lists no rowid that failed):
            // how many rows it took is not known, so the copy is short.
            // Damage of an index's pages or of the list of free pages
            // loses no row: the new file has both anew.
            bool unexplained = !checkFailure.isEmpty() || !findings.listed || findings.other
                               || !findings.pagesKnown;
            for (const auto &onPage : findings.onPages)
                unexplained = unexplained
                              || (findings.pageIndex.count(onPage.first) == 0 && !countedPages.count(onPage.first));
            for (const QSet<QString> *named : {&findings.indexesLacking, &findings.indexesMiscounted})
                for (const QString &index : *named)
                    unexplained = unexplained || !indexesNoted.contains(index);
            if (unexplained && report.complete()) {
                report.lostAtLeast = true;
                notes << QStringLiteral("Sprawdzenie spójności wykazało uszkodzenia, których nie wyjaśniają "
                                        "odczytane wiersze: część wierszy mogła zostać utracona (ich liczby nie "
                                        "można ustalić).");
            }
            // AUTOINCREMENT counters: never below what the old file gave out.
            try {
                Cursor seq = source.cursor(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
                while (seq.next()) {
                    if (target.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) "
                                                      "WHERE name = ?"),
                                       {seq.value(1), seq.value(0)})
                        == 0
                        && target.tableExists(QStringLiteral("sqlite_sequence")))
                        target.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) "
                                                      "VALUES (?, ?)"),
                                       {seq.value(0), seq.value(1)});
                }
            } catch (const DbError &) {
                // No AUTOINCREMENT table, or its counters are unreadable: the
                // counters then follow the highest id copied.
            }
            for (const char *type : {"index", "view", "trigger"})
                for (const SchemaObject &o : objects)
                    if (o.type == QLatin1StringView(type) && !internal(o))
                        run(o);
            try {
                target.execute(QStringLiteral("PRAGMA user_version = %1")
                                   .arg(source.scalar(QStringLiteral("PRAGMA user_version")).toLongLong()));
            } catch (const DbError &) {
            }
            tx.commit();
            // The new file holds every row written into it.
            for (const auto &[table, rows] : written)
                if (target.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(table))).toLongLong()
                    != rows)
                    throw DbError(err::Corrupt,
                                  QStringLiteral("Naprawiona kopia nie zawiera wszystkich przepisanych wierszy "
                                                 "tabeli %1.")
                                      .arg(table));
        }
        const QStringList problems = integrityLines(target);
        if (!problems.isEmpty())
            throw DbError(err::Corrupt,
                          QStringLiteral("Naprawiona kopia nie przeszła sprawdzenia (%1).").arg(problems.first()));
        target.close();
        source.close();
        temp.finishWriting();
        // A new file without some of what the damaged one held takes its
        // name only when the caller, told what it lacks, agrees.
        if (!report.complete() && confirm && !confirm(report))
            return report;
        temp.commit(inPlace);
        report.committed = true;
    } catch (...) {
        target.close();
        throw;
    }
    return report;
}

} // namespace platform::db
