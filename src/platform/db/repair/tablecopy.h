#pragma once

// The copy of one table's rows into the new file.

#include "platform/db/database.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/evidence.h"
#include "platform/db/repair/findings.h"
#include "platform/db/repair/indexes.h"
#include "platform/db/storedpages.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace platform::db::repair {

// What the row copy of one table found: `read` rows came back from the
// damaged file, `copied` of them went into the new one; `lost` rows the file
// held could not be read: exactly, or when `lostAtLeast` at least as many
// (0: how many is not known).
struct TableCopy {
    qint64 read = 0;
    qint64 copied = 0;
    qint64 refused = 0;
    qint64 putBack = 0;   // of `read`: rows of pages no tree reaches
    qint64 fromTreePages = 0;   // of `read`: rows of the tree's leaves that no search reached
    qint64 lost = 0;
    bool lostAtLeast = false;
    bool damaged = false;
    QStringList damagedIndexes;   // of a table whose rows were all read
    QStringList countedIndexes;   // whole indexes the rows put back were counted against
    QString doubtingIndex;        // a damaged index that names `doubted` rowids no row has
    qint64 doubted = 0;
    Doubts inDoubt;               // rows the file shows but does not vouch for: not written
    QStringList explainedIndexes; // indexes the check names only for rows in doubt
    qint64 treeUnvouched = 0;     // rows its tree shows that its whole indexes do not vouch for (another's, maybe)
    bool treeLost = false;        // its root is another table's page or no page of a tree
    qint64 foreign = 0;           // rows its tree shows on other tables' pages: not written
    QStringList foreignOwners;    // those tables
    std::optional<qint64> sequence;   // its AUTOINCREMENT counter, where its tree shows a rowid above it
    QStringList sequenceOwners;       // then, the tables of its shape whose counters cover those rows
};

// What the rows of one table may take from the file's pages: where its
// tree's children begin, and the rows found for it on pages no tree
// reaches (its rowid column, -1 for none, stored as NULL there).
struct FromPages {
    std::function<std::vector<qint64>()> childStarts;
    const StoredPages *stored = nullptr;
    const std::vector<qint64> *loose = nullptr;   // pages of stored
    const std::set<qint64> *reached = nullptr;    // the pages of every tree and of the list of free pages
    const std::set<qint64> *freed = nullptr;      // the list of free pages (and the structure's own pages): no row's overflow
    const TreePages *trees = nullptr;             // whose each page is, where the check names damage
    const ForeignRows *foreign = nullptr;         // rows of leaves of its tree that are another table's
    const SharedLeaves *shared = nullptr;         // rows of leaves of its tree that another table's tree shows too
    const std::set<qint64> *againstKeys = nullptr;   // rows of leaves its interior pages' keys exclude (rowsAgainstTreeKeys)
    int rowidColumn = -1;
    bool treeNamed = false;  // the integrity check names a page of its tree
    bool treeLost = false;   // its root is another table's leaf or no page of a tree: it shows no row of its own
};

// The AUTOINCREMENT counter the file keeps for `table` (0 where it gave
// none yet); nothing for a table without AUTOINCREMENT, or where the
// counters do not read (no evidence then).
std::optional<qint64> autoincrementCounter(Database &source, const QString &table, const QString &sql);

// Copies the readable rows of one table: a table with rowids through the
// row walk, then what it lost counted; a table without rowids by a scan,
// which a damaged page ends.
TableCopy copyRows(Database &source, Database &target, const maint::SchemaObject &table, qint64 budget,
                   const Findings &findings, ListedRowids &listed, const FromPages &pages);

} // namespace platform::db::repair
