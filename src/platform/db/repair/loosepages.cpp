#include "platform/db/repair/loosepages.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/reading.h"
#include "platform/db/storedvalue.h"

#include <QHashFunctions>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace platform::db::repair {

using namespace maint;

namespace {

// The rowid as a stored value (an INTEGER PRIMARY KEY column holds it).
stored::Field rowidField(qint64 rowid)
{
    stored::Field f;
    f.kind = stored::Field::Integer;
    f.integer = rowid;
    return f;
}

// Whether the root of `table` holds what the page `root` holds: where no
// index tells whose the rows are, two tables showing the same rows from
// their roots say nothing of which is whose (two sound tables may hold the
// same rows; a copy of one's page written over the other's is weighed as
// such, sameLeaves).
bool sameRoot(const StoredPages &pages, Database &source, qint64 root, const QString &table)
{
    qint64 other = 0;
    try {
        other = source.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
                    .toLongLong();
    } catch (const DbError &e) {
        readAgain(source, e);
        return false;
    }
    const std::optional<QByteArray> one = pages.page(root);
    const std::optional<QByteArray> two = other > 0 && other != root ? pages.page(other) : std::nullopt;
    return one && two && one->left(pages.usableSize()) == two->left(pages.usableSize());
}

} // namespace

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
        std::vector<qint64> overflow;
        const std::optional<stored::LeafRow> leaf = stored::readLeafCell(pages, *page, cell, &overflow);
        if (!leaf)
            continue;
        std::optional<std::vector<stored::Field>> fields = stored::decodeRecord(leaf->payload);
        if (fields)
            rows.push_back({leaf->rowid, std::move(*fields), std::move(overflow)});
    }
    return rows;
}

TreeShows treeShows(Database &source, const TableShape &shape, const std::vector<LooseRow> &rows,
                    const TableEvidence *evidence)
{
    TreeShows seen;
    try {
        Statement one = source.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteName(shape.name)));
        for (const LooseRow &row : rows) {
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
                same = i == shape.rowidColumn ? one.type(i) == Statement::Type::Integer && one.integer(i) == row.rowid
                                              : sameField(one, i, row.fields[std::size_t(i)]);
            if (same) {
                seen.same = true;
                continue;
            }
            // A row of the tree that a whole index contradicts (a stale
            // page's) does not hold the rowid against the row found here.
            const KeyOf shown = [&one, &row](const std::vector<int> &columns) {
                QByteArray key;
                for (const int c : columns)
                    key += c < 0 ? keyValue(rowidField(row.rowid)) : keyValue(one, c);
                return key;
            };
            seen.other = !evidence || evidence->treeRow(row.rowid, shown) == Doubt::None;
            if (seen.other)
                break;
        }
    } catch (const DbError &e) {
        readAgain(source, e);
    }
    return seen;
}

bool rootHoldsOtherTable(const StoredPages &pages, Database &source, qint64 root, const TableShape &shape,
                         const std::vector<TableShape> &shapes, ListedByTable &listed, const Findings &findings)
{
    const std::optional<std::vector<LooseRow>> rows = wholeLeafRows(pages, root);
    if (!rows || rows->empty())
        return false;
    const TableEvidence own(listed.of(shape.name).all(), findings);
    if (own.indexed())
        for (const LooseRow &row : *rows)
            if (own.looseRow(row.rowid, looseKey(row, shape.rowidColumn)) == Doubt::None)
                return false;
    for (const TableShape &other : shapes) {
        if (other.internal || other.name == shape.name)
            continue;
        bool fits = true;
        for (const LooseRow &row : *rows)
            fits = fits && recordFits(other, row.fields);
        if (!fits)
            continue;
        const TableEvidence theirs(listed.of(other.name).all(), findings);
        if (theirs.indexed()) {
            for (const LooseRow &row : *rows)
                if (theirs.looseRow(row.rowid, looseKey(row, other.rowidColumn)) == Doubt::None)
                    return true;
        } else if (!sameRoot(pages, source, root, other.name) && treeShows(source, other, *rows).same) {
            return true;
        }
    }
    return false;
}

LoosePages readLoosePages(const StoredPages &pages, Database &source, const std::set<qint64> &reached,
                          const std::vector<TableShape> &shapes, ListedByTable &listed,
                          const std::set<QString> &lost, const std::set<QString> &checkNamed,
                          const Findings &findings)
{
    struct Candidates {
        qint64 page;
        qint64 rows;
        std::vector<const TableShape *> fit;
        const TableShape *owner;
    };
    std::vector<Candidates> undecided;
    std::set<QString> damagedTrees = lost;
    damagedTrees.insert(checkNamed.begin(), checkNamed.end());
    LoosePages out;
    if (pages.textEncoding() != 1)
        return out;
    out.read = true;
    QSet<QString> tableNames;
    for (const TableShape &shape : shapes)
        tableNames.insert(shape.name);
    for (qint64 n = 2; n <= std::min(pages.pageCount(), pages.pagesPresent()); ++n) {
        if (reached.count(n))
            continue;
        const std::vector<LooseRow> rows = leafRows(pages, n);
        if (rows.empty())
            continue;
        ++out.pagesWithRows;
        std::vector<const TableShape *> fit;
        int unnamed = 0;                         // tables of their shape whose whole index names none
        std::vector<const TableShape *> named;   // of `fit`: a whole index names a row with its keys
        std::vector<const TableShape *> showing; // of `fit`: its tree shows a row as stored here
        for (const TableShape &shape : shapes) {
            bool all = true;
            for (const LooseRow &row : rows)
                all = all && recordFits(shape, row.fields)
                      && (shape.name != QLatin1StringView("sqlite_sequence")
                          || tableNames.contains(QString::fromUtf8(row.fields[0].bytes)));
            // A whole index of the table names a row with its key values:
            // the page is the table's; its rows no whole index names are in
            // doubt there (copyRows).
            bool isNamed = false;
            bool indexed = false;
            std::optional<TableEvidence> evidence;
            if (all && !shape.internal) {
                evidence.emplace(listed.of(shape.name).all(), findings);
                indexed = evidence->indexed();
                for (const LooseRow &row : rows)
                    isNamed = isNamed
                              || (indexed && evidence->looseRow(row.rowid, looseKey(row, shape.rowidColumn)) == Doubt::None);
                if (indexed && !isNamed && !lost.count(shape.name)) {
                    all = false;
                    ++unnamed;
                }
            }
            // A rowid the table's tree shows with another row, one no whole
            // index of the table contradicts, is taken: the table keeps the
            // row its tree shows, and these rows are not its own, whatever
            // its indexes say of their key values (another table's row may
            // have the same). One it shows as stored here is its own, kept
            // once.
            bool shows = false;
            if (all && evidence && !lost.count(shape.name)) {
                const TreeShows seen = treeShows(source, shape, rows, &*evidence);
                shows = seen.same;
                all = !seen.other;
            }
            if (all)
                fit.push_back(&shape);
            if (all && isNamed)
                named.push_back(&shape);
            if (all && shows)
                showing.push_back(&shape);
        }
        // A table that fits only because no other row stands at those
        // rowids in its tree has no claim while a table whose whole index
        // names none of them (their rows may be its deleted ones) fits
        // them as well.
        const TableShape *owner = fit.size() == 1 && unnamed == 0 ? fit.front()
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
            out.left.emplace(page.page, page.rows);
            continue;
        }
        if (!owner->internal)
            out.pages[owner->name].push_back(page.page);
    }
    return out;
}

qint64 LoosePages::rowsLeft(const std::set<qint64> &weighed) const
{
    qint64 n = 0;
    for (const auto &[page, rows] : left)
        if (!weighed.count(page))
            n += rows;
    return n;
}

std::optional<std::vector<LooseRow>> wholeLeafRows(const StoredPages &pages, qint64 n)
{
    const std::optional<QByteArray> page = pages.page(n);
    if (!page)
        return std::nullopt;
    const std::optional<stored::PageHeader> header = stored::readHeader(*page, n, pages.usableSize());
    if (!header || header->kind != stored::TableLeaf)
        return std::nullopt;
    std::vector<LooseRow> rows = leafRows(pages, n);
    if (rows.size() != header->cells.size())
        return std::nullopt;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].rowid <= rows[i - 1].rowid)
            return std::nullopt;
    return rows;
}

KeyOf looseKey(const LooseRow &row, int rowidColumn)
{
    return [&row, rowidColumn](const std::vector<int> &columns) {
        QByteArray key;
        for (const int c : columns) {
            if (c < 0 || c == rowidColumn) {
                key += keyValue(rowidField(row.rowid));
            } else if (std::size_t(c) < row.fields.size()) {
                key += keyValue(row.fields[std::size_t(c)]);
            } else {
                key += QByteArray(1, 'n');
            }
        }
        return key;
    };
}

std::set<QString> lostTrees(const StoredPages &pages, Database &source, const std::vector<SchemaObject> &objects)
{
    std::set<QString> lost;
    for (const SchemaObject &o : objects) {
        if (o.type != QLatin1StringView("table") || o.rootPage == 0 || isWithoutRowid(o.sql))
            continue;
        const std::optional<QByteArray> root = pages.page(o.rootPage);
        const std::optional<stored::PageHeader> header =
            root ? stored::readHeader(*root, o.rootPage, pages.usableSize()) : std::nullopt;
        if (!header || (header->kind != stored::TableLeaf && header->kind != stored::TableInterior)) {
            lost.insert(o.name);
            continue;
        }
        try {
            if (const std::optional<TableShape> shape = tableShape(source, o.name))
                if (rootOfOtherTable(pages, o.rootPage, *shape))
                    lost.insert(o.name);
        } catch (const DbError &e) {
            readAgain(source, e);
        }
    }
    return lost;
}

std::set<QString> treesWithNamedPages(const StoredPages &pages, const std::vector<SchemaObject> &objects,
                                      const Findings &findings)
{
    std::set<QString> damaged;
    std::set<qint64> named;
    for (const auto &onPage : findings.onPages)
        if (!findings.pageIndex.count(onPage.first))
            named.insert(onPage.first);
    if (named.empty())
        return damaged;
    const std::set<qint64> base = stored::reachedPages(pages, {});
    for (const SchemaObject &o : objects) {
        if (o.type != QLatin1StringView("table") || o.rootPage == 0 || isWithoutRowid(o.sql))
            continue;
        for (const qint64 page : stored::reachedPages(pages, {o.rootPage}))
            if (!base.count(page) && named.count(page)) {
                damaged.insert(o.name);
                break;
            }
    }
    return damaged;
}

std::set<QString> damageNamed(const std::set<QString> &checked, const std::vector<SchemaObject> &objects,
                              const Findings &findings, const std::set<QString> &lost)
{
    std::set<QString> damaged = checked;
    damaged.insert(lost.begin(), lost.end());
    for (const SchemaObject &o : objects)
        if (o.type == QLatin1StringView("index")
            && (findings.indexesLacking.contains(o.name) || findings.rowsLacking.count(o.name)))
            damaged.insert(o.table);
    return damaged;
}

std::map<QString, SharedLeaves> sameLeaves(const StoredPages &pages, Database &source,
                                           const std::vector<SchemaObject> &objects, const std::set<QString> &damaged)
{
    std::map<QString, SharedLeaves> shared;
    if (damaged.empty())
        return shared;
    // The tables by their number of columns: only tables of the same
    // number can show the same rows.
    std::map<std::size_t, std::vector<const SchemaObject *>> byColumns;
    for (const SchemaObject &o : objects) {
        if (o.type != QLatin1StringView("table") || o.rootPage == 0 || isWithoutRowid(o.sql)
            || o.name.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive))
            continue;
        try {
            if (const std::optional<TableShape> shape = tableShape(source, o.name))
                byColumns[shape->columns.size()].push_back(&o);
        } catch (const DbError &e) {
            readAgain(source, e);
        }
    }
    for (const auto &[columns, tables] : byColumns) {
        if (tables.size() < 2
            || std::none_of(tables.begin(), tables.end(), [&](const SchemaObject *t) { return damaged.count(t->name); }))
            continue;
        // Each leaf with rows, by a hash of its bytes: (table, page).
        std::multimap<std::size_t, std::pair<const SchemaObject *, qint64>> leaves;
        for (const SchemaObject *table : tables)
            stored::walkTableTree(pages, table->rootPage, [&](qint64 leaf, const QByteArray &page,
                                                             const stored::PageHeader &header) {
                if (header.kind != stored::TableLeaf || header.cells.empty())
                    return;
                // Its content: an encrypted page's reserve differs from copy to copy.
                const QByteArray content = page.left(pages.usableSize());
                const std::size_t hash = qHash(content);
                for (auto [at, end] = leaves.equal_range(hash); at != end; ++at) {
                    const auto &[other, otherLeaf] = at->second;
                    if (!damaged.count(table->name) && !damaged.count(other->name))
                        continue;
                    const std::optional<QByteArray> otherPage = other == table ? std::nullopt : pages.page(otherLeaf);
                    if (!otherPage || otherPage->left(pages.usableSize()) != content)
                        continue;
                    for (const auto &[one, two, onPage] : {std::tuple{table, other, leaf}, std::tuple{other, table, otherLeaf}}) {
                        SharedLeaves &rows = shared[one->name];
                        rows.with.insert(two->name);
                        for (const LooseRow &row : leafRows(pages, onPage))
                            rows.rowids.insert(row.rowid);
                    }
                }
                leaves.emplace(hash, std::pair{table, leaf});
            });
    }
    return shared;
}

LooseEvidence weighLoosePages(const StoredPages &pages, Database &source, const std::vector<SchemaObject> &objects,
                              ListedByTable &listed, const Findings &findings, const std::set<QString> &checked,
                              const std::set<QString> &lost)
{
    LooseEvidence evidence;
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
            evidence.rowidColumns[o.name] = shape->rowidColumn;
            if (!shape->internal)
                shapes.push_back(std::move(*shape));
        }
    }
    // Tables whose root page is no page of a table's tree (or another
    // table's leaf): their tree is lost, and shows none of their rows
    // (each search starts at the root).
    evidence.lost = lost;
    const std::set<QString> damageShown = damageNamed(checked, objects, findings, {});
    // A root that holds another table's rows (a leaf of a table of the
    // same shape written over it) shows none of this table's rows.
    for (const SchemaObject &o : objects) {
        if (o.type != QLatin1StringView("table") || o.rootPage == 0 || evidence.lost.count(o.name))
            continue;
        const auto shape = std::find_if(shapes.begin(), shapes.end(),
                                        [&](const TableShape &t) { return !t.internal && t.name == o.name; });
        // Only where the file names damage of the tree, or pages no tree
        // reaches: two sound tables may hold the same rows.
        if (shape != shapes.end() && (damageShown.count(o.name) || findings.pagesUnused)
            && rootHoldsOtherTable(pages, source, o.rootPage, *shape, shapes, listed, findings))
            evidence.lost.insert(o.name);
    }
    evidence.reached = stored::reachedPages(pages, roots);
    // A table's tree never includes a page that another table's whole
    // index names: a leaf of its tree whose rows another table of their
    // shape lists with their key values is that table's page (two roots
    // swapped, a page written in another's place). It counts as a page no
    // tree reaches, and this table's tree shows none of its rows. A table
    // with a whole index of its own gives the leaf up only where its own
    // indexes name none of the rows and the check names rows they lack; a
    // table without one, only where the other table's whole index names
    // every row of the leaf and that table's tree shows none of them as
    // stored here (it lost them).
    for (const SchemaObject &o : objects) {
        const auto shape = std::find_if(shapes.begin(), shapes.end(),
                                        [&](const TableShape &t) { return !t.internal && t.name == o.name; });
        if (o.type != QLatin1StringView("table") || o.rootPage == 0 || shape == shapes.end()
            || evidence.lost.count(o.name))
            continue;
        const TableEvidence own(listed.of(o.name).all(), findings);
        if (own.indexed()) {
            bool lacking = false;
            for (const IndexRows &index : listed.of(o.name).all())
                lacking = lacking || findings.rowsLacking.count(index.name);
            if (!lacking)
                continue;
        }
        // The other tables of the shape that have a whole index.
        std::vector<std::pair<const TableShape *, TableEvidence>> others;
        for (const TableShape &other : shapes)
            if (!other.internal && other.name != o.name && other.columns.size() == shape->columns.size())
                if (TableEvidence theirs(listed.of(other.name).all(), findings); theirs.indexed())
                    others.emplace_back(&other, std::move(theirs));
        if (others.empty())
            continue;
        for (const qint64 leaf : stored::tableLeaves(pages, o.rootPage)) {
            const std::optional<std::vector<LooseRow>> rows = wholeLeafRows(pages, leaf);
            if (!rows || rows->empty())
                continue;
            bool ownNamed = false;
            for (const LooseRow &row : *rows)
                ownNamed = ownNamed
                           || (own.indexed() && own.looseRow(row.rowid, looseKey(row, shape->rowidColumn)) == Doubt::None);
            if (ownNamed)
                continue;
            const TableShape *owner = nullptr;
            for (const auto &[other, theirs] : others) {
                qint64 named = 0;
                for (const LooseRow &row : *rows)
                    named += recordFits(*other, row.fields)
                             && theirs.looseRow(row.rowid, looseKey(row, other->rowidColumn)) == Doubt::None;
                // Without a whole index of its own, the leaf is the other
                // table's only where that table's tree shows none of its
                // rowids (it lost them): a table holds one row per rowid,
                // and one whose tree shows a row there (the same or
                // another, as a copy of a table with a column changed
                // since does) has its own.
                bool gives = own.indexed() ? named > 0 : named == qint64(rows->size());
                if (gives && !own.indexed()) {
                    const TreeShows seen = treeShows(source, *other, *rows, &theirs);
                    gives = !seen.same && !seen.other;
                }
                if (gives) {
                    owner = other;
                    break;
                }
            }
            if (!owner)
                continue;
            evidence.reached.erase(leaf);
            ForeignRows &foreign = evidence.foreign[o.name];
            foreign.owners.insert(owner->name);
            for (const LooseRow &row : *rows) {
                foreign.rowids.insert(row.rowid);
                for (const qint64 page : row.overflow)
                    evidence.reached.erase(page);
            }
        }
    }
    // Tables whose tree holds a page the integrity check names (and no
    // index does): a tree that lost pages.
    evidence.loose =
        readLoosePages(pages, source, evidence.reached, shapes, listed, evidence.lost, checked, findings);
    try {
        if (!source.autocommit())
            source.execute(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
    }
    return evidence;
}

} // namespace platform::db::repair
