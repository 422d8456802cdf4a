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

// Whether a row reads an overflow page that was freed: one that holds
// nothing but zeros (`empty`: the engine zeroes every page it frees), or
// one on the list of free pages.
bool freedOverflow(bool empty, const std::vector<qint64> &overflow, const std::set<qint64> *freed)
{
    return empty
           || (freed && std::any_of(overflow.begin(), overflow.end(), [&](qint64 page) { return freed->count(page); }));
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
    std::vector<qint64> written;   // the rowids written, increasing
    // Rows of the tree that no whole index lists by their rowid.
    struct Unlisted {
        qint64 rowid;
        std::vector<QVariant> values;
    };
    std::vector<Unlisted> unlisted;
    std::vector<TableEvidence::ColumnKeys> unlistedKeys;   // of each of `unlisted`
    // A row the walk takes from the table's tree goes in unless a whole
    // index contradicts it.
    std::vector<qint64> others;   // rows of another table's leaves in the tree: neither written nor in doubt
    auto fromTree = [&](const Statement &from, int offset) {
        const qint64 rowid = from.integer(0);
        if (pages.foreign && pages.foreign->rowids.count(rowid)) {
            others.push_back(rowid);
            return;
        }
        if (pages.shared && pages.shared->rowids.count(rowid)) {
            result.inDoubt.add(Doubt::SameLeaf, rowid);
            return;
        }
        // A row long enough to go on overflow pages reads them as the tree
        // stores them: one that reads a freed (zeroed) page is in doubt.
        if (pages.stored && mayOverflow(from, offset, columns, pages.stored->usableSize())) {
            std::vector<qint64> overflow;
            const std::optional<stored::LeafRow> cell =
                stored::treeRow(*pages.stored, table.rootPage, rowid, &overflow);
            if (cell && freedOverflow(cell->emptyOverflow, overflow, pages.freed)) {
                result.inDoubt.add(Doubt::FreedOverflow, rowid);
                return;
            }
        }
        const KeyOf key = [&](const std::vector<int> &keyColumns) {
            QByteArray k;
            for (const int c : keyColumns)
                k += keyValue(from, c < 0 ? 0 : c + offset);
            return k;
        };
        QString index;
        const Doubt why = evidence.treeRow(rowid, key, &index);
        if (why == Doubt::Unlisted) {
            // Weighed once every row of the tree is known.
            std::vector<QVariant> values;
            values.reserve(std::size_t(columns));
            for (int i = 0; i < columns; ++i)
                values.push_back(storedValue(from, i + offset));
            unlisted.push_back({rowid, std::move(values)});
            unlistedKeys.push_back(evidence.columnKeys(key));
            return;
        }
        if (why != Doubt::None) {
            result.inDoubt.add(why, rowid);
            if (!index.isEmpty())
                result.inDoubt.otherKeysIndex = index;
            return;
        }
        put(from, offset);
        written.push_back(rowid);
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
    RowsFound found;
    if (pages.treeLost)
        found.damaged = true;
    else
        found = walkRows(source, table.name, budget, listed, fromTree, pages.childStarts);
    std::set<qint64> added;   // rows written from the pages as stored
    std::vector<qint64> looseShown;   // rowids of the rows of pages no tree reaches
    if (found.damaged && !pages.treeLost && pages.stored) {
        // Rows on the leaves of the table's tree that no search reached
        // (a root from before its rows moved sends searches elsewhere):
        // the tree shows them all the same, where the leaf reads whole.
        // A rowid two leaves show (a copy of a leaf in another's place) is
        // vouched for by neither.
        const std::optional<TableShape> shape = tableShape(source, table.name);
        std::map<qint64, int> shown;
        std::vector<std::vector<LooseRow>> candidates;   // leaves holding rows the walk did not take
        for (const qint64 page : stored::tableLeaves(*pages.stored, table.rootPage)) {
            std::optional<std::vector<LooseRow>> leaf = wholeLeafRows(*pages.stored, page);
            if (!leaf)
                continue;
            bool untaken = false;
            for (const LooseRow &row : *leaf) {
                ++shown[row.rowid];
                untaken = untaken || !std::binary_search(found.rowids.begin(), found.rowids.end(), row.rowid);
            }
            if (untaken)
                candidates.push_back(std::move(*leaf));
        }
        for (const std::vector<LooseRow> &leaf : candidates) {
            for (const LooseRow &row : leaf) {
                if (!shape || !recordFits(*shape, row.fields) || shown[row.rowid] > 1
                    || (pages.foreign && pages.foreign->rowids.count(row.rowid))
                    || std::binary_search(found.rowids.begin(), found.rowids.end(), row.rowid))
                    continue;
                QString index;
                const Doubt why = pages.shared && pages.shared->rowids.count(row.rowid) ? Doubt::SameLeaf
                                  : freedOverflow(row.emptyOverflow, row.overflow, pages.freed)
                                      ? Doubt::FreedOverflow
                                      : evidence.treeRow(row.rowid, looseKey(row, shape->rowidColumn), &index);
                if (why != Doubt::None) {
                    result.inDoubt.add(why, row.rowid);
                    if (!index.isEmpty())
                        result.inDoubt.otherKeysIndex = index;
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
                looseShown.push_back(row.rowid);
                if (std::binary_search(written.begin(), written.end(), row.rowid) || added.count(row.rowid))
                    continue;
                QString index;
                Doubt why = row.emptyOverflow ? Doubt::FreedOverflow
                            : pages.reached && !overflowOwn(*pages.stored, row.overflow, *pages.reached)
                                ? Doubt::LooseOverflow
                                : evidence.looseRow(row.rowid, looseKey(row, pages.rowidColumn), &index);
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
    // A row of the tree no whole index lists by its rowid goes in only
    // where the entries whose rowid no row shows hold one that the damage
    // changed from the row's own (TableEvidence::lostEntries); a row a page
    // no tree reaches put back at its rowid stands instead. Any other is in
    // doubt.
    {
        std::vector<qint64> shown = found.rowids;
        shown.insert(shown.end(), looseShown.begin(), looseShown.end());
        shown.insert(shown.end(), added.begin(), added.end());
        // Rows held in doubt are shown too (a leaf no search reached shows them).
        const std::vector<qint64> doubted = result.inDoubt.rowids();
        shown.insert(shown.end(), doubted.begin(), doubted.end());
        std::sort(shown.begin(), shown.end());
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
        const std::vector<std::optional<qint64>> entries = evidence.lostEntries(unlistedKeys, shown);
        for (std::size_t u = 0; u < unlisted.size(); ++u) {
            const Unlisted &row = unlisted[u];
            if (added.count(row.rowid))
                continue;
            if (!entries[u]) {
                result.inDoubt.add(Doubt::Unlisted, row.rowid);
                continue;
            }
            ++result.read;
            for (int i = 0; i < columns; ++i)
                insert.bind(i + 1, row.values[std::size_t(i)]);
            write();
            written.insert(std::upper_bound(written.begin(), written.end(), row.rowid), row.rowid);
        }
    }
    // The rows written, and those the walk took: a tree row it took and no
    // page put back is in doubt or written already.
    RowsFound kept;
    kept.damaged = found.damaged;
    kept.rowids.reserve(written.size() + added.size());
    std::merge(written.begin(), written.end(), added.begin(), added.end(), std::back_inserter(kept.rowids));
    const std::vector<qint64> doubt = result.inDoubt.rowids();
    // The rows of another table's leaves are accounted for as those in doubt are.
    std::vector<qint64> accounted;
    std::sort(others.begin(), others.end());
    std::set_union(doubt.begin(), doubt.end(), others.begin(), others.end(), std::back_inserter(accounted));
    const Losses losses = countLosses(source, table.name, kept, listed, findings, accounted);
    result.lost = losses.rows;
    result.lostAtLeast = losses.atLeast;
    result.damaged = losses.damaged;
    result.damagedIndexes = losses.indexes;
    result.doubtingIndex = losses.doubting;
    result.doubted = losses.doubted;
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
