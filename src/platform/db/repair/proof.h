#pragma once

// The last step of every repair: the new file, once every table's rows are
// written, held against every witness of the damaged one. "Complete" is
// what this step proves, not what no clause of the row rule objected to:
//  - every line of the integrity check: each page, tree, row and index it
//    names is explained by a row in doubt, a row counted lost, rows put
//    back and counted against a whole index, or an index rebuilt because
//    it was damaged;
//  - every entry of every index, whole or not: a whole index of column
//    keys the row rule weighed each row against (and counted its entries
//    at rowids no row has), every other one (on an expression, read part
//    way, with a page the check names) is read here from its pages as
//    stored: an entry that contradicts the row written (other key values
//    at its rowid) puts that row in doubt (it goes out of the new file
//    again); an entry at a rowid the new file does not hold is explained
//    by a row in doubt, a loss counted, or its index found damaged;
//  - the interior pages' keys of each tree the check names against its
//    leaves: no row of a leaf they exclude (nor of the leaves a rebalance
//    rewrites with it) is written;
//  - the AUTOINCREMENT counter of each tree the check names: no row
//    written above it;
//  - every page no tree reaches (where the check names such pages), by
//    what it holds: a leaf whose rows fit one table (in its shape alone)
//    whose tree the check does not name is a page of that table a lost
//    write left behind: each of its rows is held against the row written
//    at its rowid, and one that differs or that the new file lacks is in
//    doubt (the row written goes out again); every table whose shape
//    fits the page is named. A leaf whose rows all stand written, as the
//    page holds them, in a table whose tree the check names (or that
//    shows none of its rows) is that tree's own page, below its damage:
//    it names no other table. A page that holds no table's rows, like a
//    list of free pages the check names or one that disagrees with the
//    file, is a lost write that no table explains: the commit it was part
//    of may have changed any table, so none is vouched for, and the rows
//    whose data runs on overflow pages (which such a commit may have
//    rewritten in part) are named;
//  - one verdict on each table: nothing in its family (its tree, every
//    index of it, a page no tree reaches holding its rows) is named by the
//    check or shows its rows older. An index the check names, rebuilt,
//    explains how the copy was made, never why its table's rows are the
//    last committed ones; a leaf on which an index contradicts one row is
//    older for all its rows (named).
// A witness nothing explains leaves the copy not complete, and the notes
// say which witness disagreed.

#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/damagedfile.h"
#include "platform/db/repair/findings.h"
#include "platform/db/repair/indexes.h"
#include "platform/db/repair/tablecopy.h"
#include "platform/db/storedpages.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <set>
#include <utility>
#include <vector>

namespace platform::db::repair {

// The rowids of the leaves of the table tree rooted at `root` whose rows
// lie outside the range their parent's keys give them (or out of order),
// and of the leaves beside each of them under the same parent, two on
// each side: a rebalance rewrites a leaf with its siblings, so a lost
// write of them next to a written parent shows the old rows so. A leaf
// that shows a rowid another leaf shows too is a page written in another's
// place (weighed as such elsewhere), not told here. A row in
// a leaf its parent agrees with is not told from its current version
// here (a stale leaf whose unindexed columns alone changed).
std::set<qint64> rowsAgainstTreeKeys(const StoredPages &pages, qint64 root);

// One table as written: its copy and the rows written into the new file.
struct WrittenTable {
    QString name;
    TableCopy rows;
    qint64 written = 0;
};

// What the repair knows besides the tables' copies when the last step runs.
struct ProofInput {
    const std::vector<maint::SchemaObject> *objects = nullptr;
    const Findings *findings = nullptr;
    QString checkFailure;
    std::set<qint64> badList;            // a list of free pages that disagrees with the file
    std::set<qint64> countedPages;       // pages of trees whose rows were counted against a whole index
    std::set<QString> misfits;           // tables whose tree showed values of a kind their columns refuse
    QSet<QString> indexesNoted;          // indexes named damaged, counted against, or explained by rows in doubt
    std::set<QString> treesNamed;        // tables a page of whose tree the check names (treesWithNamedPages)
    std::set<QString> treesLost;         // tables whose tree shows none of their rows (lostTrees)
    const std::set<qint64> *reached = nullptr;   // the pages every tree and the list of free pages reach, where
                                                 // the pages no tree reaches were weighed (LooseEvidence)
    ListedByTable *listed = nullptr;     // each table's indexes as they read: whole ones of column keys the row
                                         // rule weighed every row against already
};

// The witnesses nothing explains, a note for each: lines of the integrity
// check, and the others (index entries, trees' keys, counters); and the
// tables whose family speaks against their rows (the one verdict on a
// table, below). Any of them leaves the copy not complete.
struct Witnesses {
    QStringList checkLines;
    QStringList others;
    QStringList tables;
    std::set<qint64> weighedPages;   // pages no tree reaches whose rows were held against one table's
    bool any() const { return !checkLines.isEmpty() || !others.isEmpty() || !tables.isEmpty(); }
};

// The last step: rows an index entry contradicts go out of `target` into
// doubt (their tables' copies and `report` told); returns the witnesses
// nothing explains. Runs inside the new file's write transaction, before
// its indexes are made.
Witnesses proveWritten(DamagedFile &file, Database &target, const ProofInput &input, std::vector<WrittenTable> &tables,
                  RepairReport &report);

} // namespace platform::db::repair
