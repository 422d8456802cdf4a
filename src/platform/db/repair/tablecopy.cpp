#include "platform/db/repair/tablecopy.h"

#include "platform/db/repair/loosepages.h"
#include "platform/db/repair/losses.h"
#include "platform/db/repair/reading.h"
#include "platform/db/repair/rowwalk.h"
#include "platform/db/repair/tableshape.h"
#include "platform/db/storedvalue.h"

#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace platform::db::repair {

using namespace maint;

namespace {

// Whether the row `from` holds (its values from `offset` on) may be too
// long for its leaf's cell: the most its record can take against what a
// cell of a table's leaf keeps on the page.
bool mayOverflow(const Statement &from, int offset, int columns, int usable)
{
    qint64 most = 9;   // the record's header size
    for (int i = 0; i < columns; ++i) {
        // The type first: a text read of a BLOB would convert it where it
        // stands.
        switch (from.type(i + offset)) {
        case Statement::Type::Text:
            most += from.utf8(i + offset).size();
            break;
        case Statement::Type::Blob:
            most += storedValue(from, i + offset).toByteArray().size();
            break;
        default:
            break;
        }
        most += 9;
    }
    return most > usable - 35;
}

// Whether a text value of the row holds a zero byte.
bool textHoldsZero(const Statement &from, int offset, int columns)
{
    for (int i = 0; i < columns; ++i)
        if (from.type(i + offset) == Statement::Type::Text && from.utf8(i + offset).contains('\0'))
            return true;
    return false;
}

bool textHoldsZero(const std::vector<stored::Field> &fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const stored::Field &f) {
        return f.kind == stored::Field::Text && f.bytes.contains('\0');
    });
}

// The other tables with as many columns as `table`.
QStringList tablesOfShape(Database &source, const QString &table, int columns)
{
    QStringList out;
    try {
        Cursor tables = source.cursor(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                     "'sqlite_%' AND name <> ? ORDER BY name"),
                                      {table});
        while (tables.next()) {
            const QString name = tables.value(0).toString();
            if (const std::optional<TableShape> shape = tableShape(source, name);
                shape && int(shape->columns.size()) == columns)
                out << name;
        }
    } catch (const DbError &e) {
        readAgain(source, e);
    }
    return out;
}

// The unique keys of a table in the new file (its primary key and UNIQUE
// constraints; its indexes come after its rows): which row already
// written holds the key values of a row it refused.
class UniqueKeys {
public:
    UniqueKeys(Database &target, const QString &table, bool rowids) : m_target(target), m_table(quoteName(table))
    {
        if (!rowids)
            return;
        Cursor list = target.cursor(QStringLiteral("PRAGMA index_list(%1)").arg(m_table));
        // seq, name, unique, origin, partial
        std::vector<QString> names;
        while (list.next())
            if (list.value(2).toLongLong() != 0 && list.value(4).toLongLong() == 0)
                names.push_back(list.value(1).toString());
        for (const QString &index : names) {
            Key key;
            QStringList where;
            Cursor info = target.cursor(QStringLiteral("PRAGMA index_info(%1)").arg(quoteName(index)));
            // seqno, cid, name
            while (info.next()) {
                key.columns.push_back(int(info.value(1).toLongLong()));
                where << QStringLiteral("%1 = ?").arg(quoteName(info.value(2).toString()));
            }
            key.holder = QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(m_table, where.join(QStringLiteral(" AND ")));
            if (!key.columns.empty() && std::all_of(key.columns.begin(), key.columns.end(), [](int c) { return c >= 0; }))
                m_keys.push_back(std::move(key));
        }
    }

    // The key values of `values` (a row of the table) for each unique key.
    QByteArray keyOf(const QVariantList &values) const
    {
        QByteArray out;
        for (const Key &key : m_keys)
            for (const int c : key.columns)
                out += QByteArray(values[c].typeName()) + '\x1f' + values[c].toString().toUtf8() + '\x1e';
        return out;
    }

    // The rowid of the row written before that holds a unique key of `values`.
    std::optional<qint64> holder(const QVariantList &values)
    {
        for (const Key &key : m_keys) {
            QVariantList bound;
            for (const int c : key.columns)
                bound << values[c];
            const QVariant rowid = m_target.scalar(key.holder, bound);
            if (rowid.isValid() && !rowid.isNull())
                return rowid.toLongLong();
        }
        return std::nullopt;
    }

    void remove(qint64 rowid)
    {
        m_target.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_table), {rowid});
    }

private:
    Database &m_target;
    QString m_table;
    struct Key {
        std::vector<int> columns;   // the table's
        QString holder;             // the rowid of the row holding its values
    };
    std::vector<Key> m_keys;
};


// Whether two pages hold the same content (an encrypted page's reserve,
// which its number seals, apart).
bool samePage(const StoredPages &pages, qint64 a, qint64 b)
{
    const std::optional<QByteArray> one = pages.page(a);
    const std::optional<QByteArray> two = pages.page(b);
    return one && two && one->left(pages.usableSize()) == two->left(pages.usableSize());
}

// The largest rowid the table's tree shows (0: none, or it does not read).
qint64 lastRowid(Database &source, const QString &quotedName)
{
    try {
        return source.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(quotedName)).toLongLong();
    } catch (const DbError &e) {
        readAgain(source, e);
        return 0;
    }
}

// Whether every row the tree at `root` shows, as stored, can be a row of
// `table` (recordFits).
bool treeFits(Database &source, const StoredPages &pages, qint64 root, const QString &table)
{
    const std::optional<TableShape> shape = tableShape(source, table);
    bool fits = shape.has_value();
    stored::walkTableTree(pages, root, [&](qint64 page, const QByteArray &, const stored::PageHeader &h) {
        if (!fits || h.kind != stored::TableLeaf)
            return;
        const std::optional<std::vector<LooseRow>> rows = wholeLeafRows(pages, page);
        fits = rows && std::all_of(rows->begin(), rows->end(),
                                   [&](const LooseRow &row) { return recordFits(*shape, row.fields); });
    });
    return fits;
}

// The other tables of `table`'s shape with rowids, each with its
// statement and root page, but one whose root shows the very page
// `table`'s root shows (written over it).
struct Sibling {
    QString name;
    QString sql;
    qint64 root = 0;
};

std::vector<Sibling> siblings(Database &source, const SchemaObject &table, int columns, const StoredPages *pages)
{
    std::vector<Sibling> out;
    for (const QString &other : tablesOfShape(source, table.name, columns)) {
        Sibling s{other, {}, 0};
        try {
            Cursor o = source.cursor(
                QStringLiteral("SELECT sql, rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"), {other});
            if (o.next()) {
                s.sql = o.value(0).toString();
                s.root = o.value(1).toLongLong();
            }
        } catch (const DbError &e) {
            readAgain(source, e);
        }
        if (!isWithoutRowid(s.sql) && !(pages && samePage(*pages, s.root, table.rootPage)))
            out.push_back(std::move(s));
    }
    return out;
}

// The tables of `table`'s shape whose tree may lead to its pages in turn
// (roots swapped), where its tree shows rows up to `highest` above its
// counter `counter`: those whose AUTOINCREMENT counter covers them, and
// those without one whose rows all fit under `counter`, their root not the
// page `table`'s root shows.
QStringList counterOwners(Database &source, const SchemaObject &table, int columns, qint64 highest, qint64 counter,
                          const StoredPages *pages)
{
    QStringList owners;
    for (const Sibling &other : siblings(source, table, columns, pages)) {
        const std::optional<qint64> otherCounter = autoincrementCounter(source, other.name, other.sql);
        if (otherCounter ? *otherCounter >= highest : lastRowid(source, quoteName(other.name)) <= counter)
            owners << other.name;
    }
    return owners;
}

// Whether a table of `table`'s shape shows the mirror of a swap of their
// roots, where `table`'s tree shows rows up to `highest` above its counter
// `counter`: its own counter (if any) covers those rows, and its tree
// shows rows (an empty tree shows none) that all fit under `counter`, each
// of them a row of `table` by its kinds of values, as each row `table`'s
// tree shows is one of its own.
bool mirrorShown(Database &source, const SchemaObject &table, int columns, qint64 highest, qint64 counter,
                 const StoredPages *pages)
{
    if (!pages)
        return false;
    for (const Sibling &other : siblings(source, table, columns, pages)) {
        const std::optional<qint64> otherCounter = autoincrementCounter(source, other.name, other.sql);
        const qint64 otherLast = lastRowid(source, quoteName(other.name));
        if ((!otherCounter || *otherCounter >= highest) && otherLast >= 1 && otherLast <= counter
            && treeFits(source, *pages, other.root, table.name) && treeFits(source, *pages, table.rootPage, other.name))
            return true;
    }
    return false;
}

// Whether a table of `table`'s shape shows the page its root shows.
bool rootShownElsewhere(Database &source, const SchemaObject &table, int columns, const StoredPages *pages)
{
    if (!pages)
        return false;
    for (const QString &other : tablesOfShape(source, table.name, columns))
        try {
            const qint64 root =
                source.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"), {other})
                    .toLongLong();
            if (root != table.rootPage && samePage(*pages, root, table.rootPage))
                return true;
        } catch (const DbError &e) {
            readAgain(source, e);
        }
    return false;
}

// The AUTOINCREMENT counter as a witness of a table's tree: the counter,
// whether the tree's last rowid is above it, and then the rowids of the
// leaves that show one above it (rows that are not the table's).
struct CounterWitness {
    std::optional<qint64> counter;
    bool exceeded = false;
    std::set<qint64> beyond;
};

// A counter is evidence against a tree the integrity check names, or one
// whose place a table of its shape shows the mirror of (its tree shows
// rows that all fit this counter, and its counter, if any, covers this
// tree's rows; or its root shows the same page): another program's SQL may
// leave a sound table's rows above its counter (the counter's row deleted
// or lowered, a key updated above it).
CounterWitness counterWitness(Database &source, const SchemaObject &table, int columns, const FromPages &pages)
{
    CounterWitness w;
    w.counter = autoincrementCounter(source, table.name, table.sql);
    const qint64 last = w.counter && !pages.treeLost ? lastRowid(source, quoteName(table.name)) : 0;
    if (!w.counter || pages.treeLost || last <= *w.counter)
        return w;
    if (!pages.treeNamed && !mirrorShown(source, table, columns, last, *w.counter, pages.stored)
        && !rootShownElsewhere(source, table, columns, pages.stored)) {
        w.counter.reset();
        return w;
    }
    w.exceeded = true;
    if (pages.stored)
        stored::walkTableTree(*pages.stored, table.rootPage,
                              [&](qint64, const QByteArray &bytes, const stored::PageHeader &h) {
            if (h.kind != stored::TableLeaf)
                return;
            const std::optional<std::vector<qint64>> rowids = stored::leafRowids(bytes, h, pages.stored->usableSize());
            if (rowids && std::any_of(rowids->begin(), rowids->end(), [&](qint64 id) { return id > *w.counter; }))
                w.beyond.insert(rowids->begin(), rowids->end());
        });
    return w;
}

// The rows on the leaves of a table's tree that no search reached (a root
// from before its rows moved sends searches elsewhere), where the leaf
// reads whole and no other leaf shows the same rowid (a copy of a leaf in
// another's place vouches for neither), and the walk (`taken`, sorted) did
// not take them.
struct UnreachedRows {
    std::vector<LooseRow> rows;
    int rowidColumn = -1;
};

UnreachedRows unreachedLeafRows(Database &source, const SchemaObject &table, const StoredPages &pages,
                                const std::vector<qint64> &taken)
{
    UnreachedRows out;
    const std::optional<TableShape> shape = tableShape(source, table.name);
    if (!shape)
        return out;
    out.rowidColumn = shape->rowidColumn;
    auto took = [&](qint64 rowid) { return std::binary_search(taken.begin(), taken.end(), rowid); };
    // How many whole leaves show each rowid the walk did not take (a leaf
    // of only rowids it took needs no reading of its rows).
    std::map<qint64, int> shown;
    std::vector<std::vector<LooseRow>> candidates;
    stored::walkTableTree(pages, table.rootPage, [&](qint64 page, const QByteArray &bytes, const stored::PageHeader &h) {
        if (h.kind != stored::TableLeaf)
            return;
        if (const std::optional<std::vector<qint64>> rowids = stored::leafRowids(bytes, h, pages.usableSize());
            rowids && std::all_of(rowids->begin(), rowids->end(), took))
            return;
        std::optional<std::vector<LooseRow>> leaf = wholeLeafRows(pages, page);
        if (!leaf)
            return;
        bool untaken = false;
        for (const LooseRow &row : *leaf) {
            ++shown[row.rowid];
            untaken = untaken || !took(row.rowid);
        }
        if (untaken)
            candidates.push_back(std::move(*leaf));
    });
    for (std::vector<LooseRow> &leaf : candidates)
        for (LooseRow &row : leaf)
            if (recordFits(*shape, row.fields) && shown[row.rowid] == 1 && !took(row.rowid))
                out.rows.push_back(std::move(row));
    return out;
}

// Writes the rows of one table into the new file. A full disk ends the
// repair (past the reading's own catches, which take any DbError for
// damage); a row the new file refuses for a value it does not take is
// lost, counted. Two rows with one unique key: neither goes in (the one
// written before goes out again, `unwritten` told), both are in doubt,
// and so is any further row with that key.
class RowWriter {
public:
    // `hiddenRowid`: the table's rowid is no column of it; the row keeps
    // it all the same, so that the new file's rows stand at the rowids the
    // damaged file's indexes list them at.
    RowWriter(Database &target, const SchemaObject &table, int columns, bool hiddenRowid, TableCopy &result)
        : m_insert(target.prepare(
              hiddenRowid ? QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (?, %3)")
                                .arg(quoteName(table.name), columnNames(target, table.name).join(u','),
                                     QStringList(columns, QStringLiteral("?")).join(u','))
                          : QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                .arg(quoteName(table.name), QStringList(columns, QStringLiteral("?")).join(u',')))),
          m_hiddenRowid(hiddenRowid), m_unique(target, table.name, !isWithoutRowid(table.sql)), m_result(result)
    {
    }

    // The whole indexes whose unique keys a row is weighed against too.
    void weighAgainst(const TableEvidence *evidence) { m_evidence = evidence; }

    // The shared-key verdict, from either witness: a whole unique index
    // that lists the row's key under another rowid too, or another row
    // the file shows with its unique key (the new file refuses the second).
    bool write(qint64 rowid, const QVariantList &values, const std::function<void(qint64)> &unwritten)
    {
        ++m_result.read;
        if (m_evidence && m_evidence->sharedKeys().count(rowid)) {
            m_result.inDoubt.add(Doubt::SharedKey, rowid);
            m_result.inDoubt.sharedKeyIndex = m_evidence->sharedKeyIndex();
            return false;
        }
        if (!m_disputed.empty() && m_disputed.count(m_unique.keyOf(values))) {
            m_result.inDoubt.add(Doubt::SharedKey, rowid);
            return false;
        }
        const int first = m_hiddenRowid ? 2 : 1;
        if (m_hiddenRowid)
            m_insert.bind(1, rowid);
        for (int i = 0; i < int(values.size()); ++i)
            m_insert.bind(i + first, values[i]);
        try {
            m_insert.exec();
            m_insert.reset();
            ++m_result.copied;
            return true;
        } catch (const DbError &e) {
            m_insert.reset();
            if (e.number() == err::DiskFull)
                throw TargetFull{e};
            const std::optional<qint64> other =
                e.number() == err::DuplicateKey ? m_unique.holder(values) : std::nullopt;
            if (!other) {
                ++m_result.refused;
                return false;
            }
            m_unique.remove(*other);
            --m_result.copied;
            unwritten(*other);
            m_result.inDoubt.add(Doubt::SharedKey, *other);
            m_result.inDoubt.add(Doubt::SharedKey, rowid);
            m_disputed.insert(m_unique.keyOf(values));
            return false;
        }
    }

private:
    static QStringList columnNames(Database &target, const QString &table)
    {
        QStringList names;
        Cursor info = target.cursor(QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table)));
        while (info.next())
            names << quoteName(info.value(1).toString());
        return names;
    }

    Statement m_insert;
    bool m_hiddenRowid = false;
    const TableEvidence *m_evidence = nullptr;
    UniqueKeys m_unique;
    TableCopy &m_result;
    std::set<QByteArray> m_disputed;   // unique key values two rows claim
};

} // namespace

std::optional<qint64> autoincrementCounter(Database &source, const QString &table, const QString &sql)
{
    static const QRegularExpression autoincrement(QStringLiteral("\\bAUTOINCREMENT\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (!autoincrement.match(sql).hasMatch())
        return std::nullopt;
    try {
        // Counters that do not read at all say nothing of this table's.
        if (source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_sequence")).toLongLong() == 0)
            return std::nullopt;
        const QVariant seq =
            source.scalar(QStringLiteral("SELECT max(seq) FROM sqlite_sequence WHERE name = ?"), {table});
        return seq.isNull() ? 0 : seq.toLongLong();
    } catch (const DbError &e) {
        readAgain(source, e);
        return std::nullopt;
    }
}

TableCopy copyRows(Database &source, Database &target, const SchemaObject &table, qint64 budget,
                   const Findings &findings, ListedRowids &listed, const FromPages &pages)
{
    const QString name = quoteName(table.name);
    Statement probe = source.prepare(QStringLiteral("SELECT * FROM %1").arg(name));
    const int columns = probe.columnCount();

    TableCopy result;
    std::vector<qint64> written;   // the rowids written (or refused), increasing
    std::map<qint64, Shown> added;   // rows written from the pages as stored
    const bool hiddenRowid = !isWithoutRowid(table.sql) && [&] {
        const std::optional<TableShape> shape = tableShape(source, table.name);
        return shape && shape->rowidColumn < 0;
    }();
    RowWriter writer(target, table, columns, hiddenRowid, result);
    // A row written before that two rows with one unique key take out again.
    auto unwritten = [&](qint64 rowid) {
        if (const auto at = std::lower_bound(written.begin(), written.end(), rowid); at != written.end() && *at == rowid)
            written.erase(at);
        if (const auto page = added.find(rowid); page != added.end()) {
            --(page->second == Shown::Loose ? result.putBack : result.fromTreePages);
            added.erase(page);
        }
    };
    auto write = [&](qint64 rowid, const QVariantList &values) { return writer.write(rowid, values, unwritten); };
    auto put = [&](const Statement &from, int offset) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values << storedValue(from, i + offset);
        return write(from.integer(0), values);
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

    // A file the integrity check finds sound has every index agree with
    // its table: nothing there contradicts a row, and its indexes need no
    // reading.
    std::optional<TableEvidence> weighed;
    if (!findings.clean)
        weighed.emplace(listed.all(), findings);
    const TableEvidence none({}, findings);
    const TableEvidence &evidence = weighed ? *weighed : none;
    writer.weighAgainst(&evidence);
    // Every row the file shows passes through one rule (evidence.h).
    RowRule::Context context;
    context.evidence = &evidence;
    context.foreign = pages.foreign;
    context.shared = pages.shared;
    context.freed = pages.freed;
    context.pages = pages.stored;
    context.reached = pages.reached;
    context.trees = pages.trees;
    context.root = table.rootPage;
    // The tree's own keys are weighed where whole indexes speak for the
    // rows: in a table without one, the rows its tree shows are kept.
    if (evidence.indexed())
        context.againstKeys = pages.againstKeys;
    const CounterWitness counter = counterWitness(source, table, columns, pages);
    context.sequence = counter.counter;
    if (counter.exceeded) {
        result.sequence = counter.counter;
        context.beyondSequence = &counter.beyond;
    }
    const RowRule rule(context);
    std::vector<qint64> others;    // rows of another table's leaves in the tree: neither written nor in doubt
    RowsFound found;               // the rowids the walk of the tree took
    qint64 versionsLost = 0;       // versions the whole indexes list at a rowid where the tree shows another row
    // The rule's verdict on one row the file shows: true where it goes in;
    // else the row is another table's, or in doubt with its reason. A row
    // of a page no tree reaches leaves the tree's row at its rowid standing.
    auto admitted = [&](const ShownRow &row) {
        QString index;
        const Doubt why = rule.weigh(row, &index);
        if (why == Doubt::None)
            return true;
        if (!index.isEmpty())
            (why == Doubt::SharedKey ? result.inDoubt.sharedKeyIndex : result.inDoubt.otherKeysIndex) = index;
        if (why == Doubt::Foreign)
            others.push_back(row.rowid);
        else if (row.where != Shown::Loose)
            result.inDoubt.add(why, row.rowid);
        else if (!result.inDoubt.rows.count(row.rowid)
                 && !std::binary_search(found.rowids.begin(), found.rowids.end(), row.rowid))
            result.inDoubt.add(why, row.rowid);
        if (row.where != Shown::Loose && (why == Doubt::Unlisted || why == Doubt::OtherKeys))
            ++result.treeUnvouched;
        // Where every whole index lists its rowid under other key values,
        // the version they list (the engine gave a new version the rowid
        // of a deleted row) is one the file shows nowhere: lost.
        if (why != Doubt::Foreign && row.where != Shown::Loose && evidence.listsAnother(row.rowid, row.key))
            ++versionsLost;
        return false;
    };
    // Where the check names values of a kind the table's columns refuse,
    // each row of its tree is weighed against the table's shape.
    std::optional<TableShape> kinds;
    if (findings.kindsMisplaced.contains(table.name))
        kinds = tableShape(source, table.name);
    auto fromTree = [&](const Statement &from, int offset) {
        ShownRow row;
        row.rowid = from.integer(0);
        if (kinds)
            for (int i = 0; i < columns && row.fits; ++i)
                row.fits = i == kinds->rowidColumn || kinds->columns[std::size_t(i)] != TableShape::Text
                           || (from.type(i + offset) != Statement::Type::Integer
                               && from.type(i + offset) != Statement::Type::Real);
        // A row long enough to go on overflow pages reads them as the tree
        // stores them.
        std::vector<qint64> overflow;
        if (pages.stored && mayOverflow(from, offset, columns, pages.stored->usableSize())
            && stored::treeRow(*pages.stored, table.rootPage, row.rowid, &overflow) && !overflow.empty()) {
            row.overflow = &overflow;
            row.textWhole = !textHoldsZero(from, offset, columns);
        }
        row.key = [&](const std::vector<int> &keyColumns) {
            QByteArray k;
            for (const int c : keyColumns)
                k += keyValue(from, c < 0 ? 0 : c + offset);
            return k;
        };
        if (admitted(row) && (put(from, offset) || !result.inDoubt.rows.count(row.rowid)))
            written.push_back(row.rowid);
    };
    // A row of a page as stored (its rowid column, stored as NULL, holds
    // the rowid), where the rule admits it.
    auto fromPage = [&](Shown where, const LooseRow &row, int rowidColumn) {
        ShownRow shown;
        shown.where = where;
        shown.rowid = row.rowid;
        if (!row.overflow.empty()) {
            shown.overflow = &row.overflow;
            shown.textWhole = !textHoldsZero(row.fields);
        }
        shown.key = looseKey(row, rowidColumn);
        if (!admitted(shown))
            return;
        result.inDoubt.remove(row.rowid);   // a row in doubt the tree shows at its rowid
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values << (i == rowidColumn ? QVariant(qlonglong(row.rowid)) : boundValue(row.fields[std::size_t(i)]));
        if (write(row.rowid, values) || !result.inDoubt.rows.count(row.rowid)) {
            added.emplace(row.rowid, where);
            ++(where == Shown::Loose ? result.putBack : result.fromTreePages);
        }
    };

    if (pages.shared)
        for (const QString &other : pages.shared->with)
            result.inDoubt.sameLeafTables << other;
    if (kinds)
        result.inDoubt.misfitTables = tablesOfShape(source, table.name, columns);
    if (pages.treeLost)
        found.damaged = true;
    else
        found = walkRows(source, table.name, budget, listed, fromTree, pages.childStarts);
    if (found.damaged && !pages.treeLost && pages.stored) {
        // Rows on the leaves of the table's tree that no search reached
        // (a root from before its rows moved sends searches elsewhere):
        // the tree shows them all the same, where the leaf reads whole.
        // A rowid two leaves show (a copy of a leaf in another's place) is
        // vouched for by neither.
        const UnreachedRows unreached = unreachedLeafRows(source, table, *pages.stored, found.rowids);
        for (const LooseRow &row : unreached.rows)
            fromPage(Shown::TreeLeaf, row, unreached.rowidColumn);
    }
    if (pages.loose && !pages.loose->empty()) {
        // Rows of pages no tree reaches: each rowid the tree did not give
        // a row for, once, where the file vouches for it.
        found.damaged = true;
        for (const qint64 page : *pages.loose)
            for (const LooseRow &row : leafRows(*pages.stored, page))
                if (!std::binary_search(written.begin(), written.end(), row.rowid) && !added.count(row.rowid))
                    fromPage(Shown::Loose, row, pages.rowidColumn);
    }
    // The rows written, and those the walk took: a tree row it took and no
    // page put back is in doubt or written already.
    RowsFound kept;
    kept.damaged = found.damaged;
    std::vector<qint64> fromPages;
    for (const auto &row : added)
        fromPages.push_back(row.first);
    kept.rowids.reserve(written.size() + fromPages.size());
    std::merge(written.begin(), written.end(), fromPages.begin(), fromPages.end(), std::back_inserter(kept.rowids));
    const std::vector<qint64> doubted = result.inDoubt.rowids();
    // The rows of another table's leaves are accounted for as those in doubt are.
    std::vector<qint64> accounted;
    std::sort(others.begin(), others.end());
    std::set_union(doubted.begin(), doubted.end(), others.begin(), others.end(), std::back_inserter(accounted));
    const Losses losses = countLosses(source, table.name, kept, listed, findings, accounted);
    // A row the new file refused is lost as much as one that did not read.
    result.lost = losses.rows + result.refused + versionsLost;
    result.lostAtLeast = losses.atLeast;
    result.damaged = losses.damaged;
    result.damagedIndexes = losses.indexes;
    result.doubtingIndex = losses.doubting;
    result.doubted = losses.doubted;
    if (pages.treeLost) {
        // Its tree shows another table's rows, or none: what a scan of it
        // lists is not its rows, and without a whole index nothing tells
        // how many it had.
        result.treeLost = true;
        result.damaged = true;
        if (!evidence.indexed()) {
            result.lost = 0;
            result.lostAtLeast = true;
        }
    }
    if (result.inDoubt.count(Doubt::Sequence) > 0) {
        // Its own rows were where its tree shows another table's: how many,
        // the file does not tell. A table of its shape whose counter covers
        // those rows may be whose they are, its tree leading to this
        // table's pages in turn (roots swapped), unless its root is the
        // very page this tree shows (written over this table's).
        result.damaged = true;
        result.lostAtLeast = true;
        result.sequenceOwners = counterOwners(source, table, columns, result.inDoubt.rows.rbegin()->first,
                                              result.sequence.value_or(0), pages.stored);
    }
    if (!others.empty()) {
        result.foreign = qint64(others.size());
        for (const QString &owner : pages.foreign->owners)
            result.foreignOwners << owner;
        // Without a whole index of its own nothing tells how many of its
        // rows the other table's pages took the place of.
        if (!evidence.indexed()) {
            result.damaged = true;
            result.lostAtLeast = true;
        }
    }
    // An index that names rows the tree no longer reached, all of them
    // read from the pages, disagreed with the tree, not with the rows.
    if ((result.putBack > 0 || result.fromTreePages > 0) && !losses.atLeast)
        for (const IndexRows &index : listed.all())
            if (index.whole)
                result.countedIndexes << index.name;
    // The check names an index for rows it lacks: rows in doubt, which
    // the count of them accounts for.
    if (!accounted.empty())
        for (const IndexRows &index : listed.all())
            if (!indexLacksRows(findings, index, accounted))
                result.explainedIndexes << index.name;
    return result;
}

} // namespace platform::db::repair
