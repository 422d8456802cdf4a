#include "platform/db/repair/tablecopy.h"

#include "platform/db/repair/loosepages.h"
#include "platform/db/repair/losses.h"
#include "platform/db/repair/reading.h"
#include "platform/db/repair/rowwalk.h"
#include "platform/db/storedvalue.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace platform::db::repair {

using namespace maint;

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

    RowsFound found;
    if (pages.treeLost)
        found.damaged = true;
    else
        found = walkRows(source, table.name, budget, listed, put, pages.childStarts);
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

} // namespace platform::db::repair
