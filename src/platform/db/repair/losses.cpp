#include "platform/db/repair/losses.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/reading.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace platform::db::repair {

using namespace maint;

Losses countLosses(Database &source, const QString &table, const RowsFound &found, ListedRowids &listed,
                   const Findings &findings, const std::vector<qint64> &doubt)
{
    // A sound file (every index agrees with its table) read without damage.
    if (!found.damaged && findings.clean)
        return {};
    const QString name = quoteName(table);
    const std::vector<IndexRows> &indexes = listed.all();
    // The rows taken and those in doubt: every row the file showed.
    std::vector<qint64> accounted;
    accounted.reserve(found.rowids.size() + doubt.size());
    std::set_union(found.rowids.begin(), found.rowids.end(), doubt.begin(), doubt.end(),
                   std::back_inserter(accounted));
    auto notTaken = [&](const IndexRows &index) {
        qint64 n = 0;
        auto taken = accounted.begin();
        for (const qint64 rowid : index.rowids) {
            while (taken != accounted.end() && *taken < rowid)
                ++taken;
            if (taken == accounted.end() || *taken != rowid)
                ++n;
        }
        return n;
    };
    auto listsEveryTaken = [&](const IndexRows &index) {
        return std::includes(index.rowids.begin(), index.rowids.end(), found.rowids.begin(), found.rowids.end());
    };
    // A page of the index that the check names.
    auto pagesDamaged = [&](const QString &index) { return indexPagesDamaged(findings, index); };
    // The check names the index for rows it lacks other than those in
    // doubt, or for a count of entries that the rows in doubt do not
    // account for.
    auto lacking = [&](const IndexRows &index) { return indexLacksRows(findings, index, doubt); };
    auto miscounted = [&](const QString &index) {
        return doubt.empty() && findings.indexesMiscounted.contains(index);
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
               && !lacking(index) && !pagesDamaged(index.name);
    };

    bool tableWhole = !found.damaged && findings.listed && !findings.other && findings.pagesKnown;
    for (const auto &onPage : findings.onPages)
        tableWhole = tableWhole && findings.pageIndex.count(onPage.first) > 0;
    if (tableWhole && !indexes.empty() && tableCount() == qint64(accounted.size())) {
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
            Losses unsure;
            unsure.doubting = naming;
            unsure.doubted = named;
            return unsure;
        }
        if (named == 0) {
            Losses none;
            // An index that no scan of its own reads is damaged only where
            // the check names it.
            for (const IndexRows &index : indexes)
                if (lacking(index) || miscounted(index.name)
                    || pagesDamaged(index.name) || (index.scanned && (!index.whole || index.repeated || !listsEveryTaken(index))))
                    none.indexes << index.name;
            return none;
        }
    }

    // Every whole index is a witness of how many rows the table had: one
    // that lists rowids no row has may be the stale one, or the table's
    // leaves and the indexes that agree with them may be (a lost write of
    // the same commit). Which, the file does not tell: the loss is the most
    // any of them lists, and where they disagree, at least that.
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
        const bool bound = !agree;
        const qint64 lost = std::max(*exact, least);
        return {lost, bound || least > *exact, found.damaged || lost > 0 || bound, {}, {}, 0};
    }
    if (least > 0)
        return {least, true, true, {}, {}, 0};
    if (!found.damaged && tableCount() == qint64(accounted.size()))
        return {};
    qint64 scanned = 0;
    try {
        Statement scan = source.prepare(QStringLiteral("SELECT rowid FROM %1 NOT INDEXED").arg(name));
        auto taken = accounted.begin();
        bool sound = true;
        std::optional<qint64> previous;
        qint64 rest = 0;
        while (sound && scan.step()) {
            const qint64 rowid = scan.integer(0);
            sound = (!previous || rowid > *previous) && (taken == accounted.end() || *taken >= rowid);
            previous = rowid;
            if (taken != accounted.end() && *taken == rowid)
                ++taken;
            else
                ++rest;
        }
        if (sound && taken == accounted.end())
            scanned = rest;
    } catch (const DbError &e) {
        readAgain(source, e);
    }
    return {scanned, true, true, {}, {}, 0};
}

} // namespace platform::db::repair
