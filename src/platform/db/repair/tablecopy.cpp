#include "platform/db/repair/tablecopy.h"

#include "platform/db/repair/loosepages.h"
#include "platform/db/repair/losses.h"
#include "platform/db/repair/reading.h"
#include "platform/db/repair/rowwalk.h"
#include "platform/db/repair/tableshape.h"
#include "platform/db/storedvalue.h"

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

// The rowids of a table leaf's cells as stored; nothing where a cell's
// size or rowid does not read.
std::optional<std::vector<qint64>> cellRowids(const QByteArray &page, const stored::PageHeader &h, int usable)
{
    std::vector<qint64> rowids;
    rowids.reserve(h.cells.size());
    for (const int cell : h.cells) {
        const auto size = stored::varint(page, cell, usable);
        const auto rowid = size ? stored::varint(page, cell + size->second, usable) : std::nullopt;
        if (!rowid)
            return std::nullopt;
        rowids.push_back(qint64(rowid->first));
    }
    return rowids;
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

} // namespace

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

    // A file the integrity check finds sound has every index agree with
    // its table: nothing there contradicts a row, and its indexes need no
    // reading.
    std::optional<TableEvidence> weighed;
    if (!findings.clean)
        weighed.emplace(listed.all(), findings);
    const TableEvidence none({}, findings);
    const TableEvidence &evidence = weighed ? *weighed : none;
    // Every row the file shows passes through one rule (evidence.h).
    RowRule::Context context;
    context.evidence = &evidence;
    context.foreign = pages.foreign;
    context.shared = pages.shared;
    context.freed = pages.freed;
    context.pages = pages.stored;
    context.reached = pages.reached;
    const RowRule rule(context);
    std::vector<qint64> written;   // the rowids written, increasing
    std::vector<qint64> others;    // rows of another table's leaves in the tree: neither written nor in doubt
    // Where the rule holds a row in doubt: counted with its reason.
    auto doubt = [&](Doubt why, qint64 rowid, const QString &index) {
        result.inDoubt.add(why, rowid);
        if (!index.isEmpty())
            result.inDoubt.otherKeysIndex = index;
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
        QString index;
        const Doubt why = rule.weigh(row, &index);
        if (why == Doubt::Foreign) {
            others.push_back(row.rowid);
            return;
        }
        if (why != Doubt::None) {
            doubt(why, row.rowid, index);
            if (why == Doubt::Unlisted || why == Doubt::OtherKeys)
                ++result.treeUnvouched;
            return;
        }
        put(from, offset);
        written.push_back(row.rowid);
    };
    // A row of a page as stored.
    auto storedRow = [&](Shown where, const LooseRow &row, int rowidColumn) {
        ShownRow shown;
        shown.where = where;
        shown.rowid = row.rowid;
        if (!row.overflow.empty()) {
            shown.overflow = &row.overflow;
            shown.textWhole = !textHoldsZero(row.fields);
        }
        shown.key = looseKey(row, rowidColumn);
        return shown;
    };
    // A row as stored: its rowid column, stored as NULL, holds the rowid.
    auto putStored = [&](const LooseRow &row, int rowidColumn) {
        ++result.read;
        for (int i = 0; i < columns; ++i)
            insert.bind(i + 1, i == rowidColumn ? QVariant(qlonglong(row.rowid)) : boundValue(row.fields[std::size_t(i)]));
        write();
    };

    if (pages.shared)
        for (const QString &other : pages.shared->with)
            result.inDoubt.sameLeafTables << other;
    if (kinds)
        result.inDoubt.misfitTables = tablesOfShape(source, table.name, columns);
    RowsFound found;
    if (pages.treeLost)
        found.damaged = true;
    else
        found = walkRows(source, table.name, budget, listed, fromTree, pages.childStarts);
    std::set<qint64> added;   // rows written from the pages as stored
    if (found.damaged && !pages.treeLost && pages.stored) {
        // Rows on the leaves of the table's tree that no search reached
        // (a root from before its rows moved sends searches elsewhere):
        // the tree shows them all the same, where the leaf reads whole.
        // A rowid two leaves show (a copy of a leaf in another's place) is
        // vouched for by neither.
        const std::optional<TableShape> shape = tableShape(source, table.name);
        auto taken = [&](qint64 rowid) { return std::binary_search(found.rowids.begin(), found.rowids.end(), rowid); };
        // How many whole leaves show each rowid the walk did not take (a
        // rowid it took is never added below, so a leaf of only such
        // rowids needs no reading of its rows).
        std::map<qint64, int> shown;
        std::vector<std::vector<LooseRow>> candidates;   // leaves holding rows the walk did not take
        stored::walkTableTree(*pages.stored, table.rootPage,
                              [&](qint64 page, const QByteArray &bytes, const stored::PageHeader &h) {
            if (h.kind != stored::TableLeaf)
                return;
            if (const std::optional<std::vector<qint64>> rowids = cellRowids(bytes, h, pages.stored->usableSize());
                rowids && std::all_of(rowids->begin(), rowids->end(), taken))
                return;
            std::optional<std::vector<LooseRow>> leaf = wholeLeafRows(*pages.stored, page);
            if (!leaf)
                return;
            bool untaken = false;
            for (const LooseRow &row : *leaf) {
                ++shown[row.rowid];
                untaken = untaken || !taken(row.rowid);
            }
            if (untaken)
                candidates.push_back(std::move(*leaf));
        });
        for (const std::vector<LooseRow> &leaf : candidates) {
            for (const LooseRow &row : leaf) {
                if (!shape || !recordFits(*shape, row.fields) || shown[row.rowid] > 1 || taken(row.rowid))
                    continue;
                QString index;
                const Doubt why = rule.weigh(storedRow(Shown::TreeLeaf, row, shape->rowidColumn), &index);
                if (why == Doubt::Foreign)
                    continue;
                if (why != Doubt::None) {
                    doubt(why, row.rowid, index);
                    continue;
                }
                added.insert(row.rowid);
                ++result.fromTreePages;
                putStored(row, shape->rowidColumn);
            }
        }
    }
    if (pages.loose && !pages.loose->empty()) {
        // Rows of pages no tree reaches: each rowid the tree did not give
        // a row for, once, where the file vouches for it.
        found.damaged = true;
        for (const qint64 page : *pages.loose) {
            for (const LooseRow &row : leafRows(*pages.stored, page)) {
                if (std::binary_search(written.begin(), written.end(), row.rowid) || added.count(row.rowid))
                    continue;
                QString index;
                const Doubt why = rule.weigh(storedRow(Shown::Loose, row, pages.rowidColumn), &index);
                if (why != Doubt::None) {
                    // Where the tree gave this rowid, its row stands (in doubt or not).
                    if (!result.inDoubt.rows.count(row.rowid)
                        && !std::binary_search(found.rowids.begin(), found.rowids.end(), row.rowid))
                        result.inDoubt.add(why, row.rowid);
                    if (!index.isEmpty())
                        result.inDoubt.otherKeysIndex = index;
                    continue;
                }
                result.inDoubt.remove(row.rowid);
                added.insert(row.rowid);
                ++result.putBack;
                putStored(row, pages.rowidColumn);
            }
        }
    }
    // The rows written, and those the walk took: a tree row it took and no
    // page put back is in doubt or written already.
    RowsFound kept;
    kept.damaged = found.damaged;
    kept.rowids.reserve(written.size() + added.size());
    std::merge(written.begin(), written.end(), added.begin(), added.end(), std::back_inserter(kept.rowids));
    const std::vector<qint64> doubted = result.inDoubt.rowids();
    // The rows of another table's leaves are accounted for as those in doubt are.
    std::vector<qint64> accounted;
    std::sort(others.begin(), others.end());
    std::set_union(doubted.begin(), doubted.end(), others.begin(), others.end(), std::back_inserter(accounted));
    const Losses losses = countLosses(source, table.name, kept, listed, findings, accounted);
    result.lost = losses.rows;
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
