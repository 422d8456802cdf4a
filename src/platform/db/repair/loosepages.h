#pragma once

// Rows on pages that no tree of the file reaches any more: which table, if
// any, they belong to.

#include "platform/db/database.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/evidence.h"
#include "platform/db/repair/findings.h"
#include "platform/db/repair/indexes.h"
#include "platform/db/repair/tableshape.h"
#include "platform/db/storedpages.h"

#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::db::repair {

// Whether the table's root page, as stored, is a leaf of another table
// (written over the root): rows of which none fits the table.
bool rootOfOtherTable(const StoredPages &pages, qint64 root, const TableShape &shape);

// A stored value as a value to bind: the same type and bytes.
QVariant boundValue(const stored::Field &f);

// Whether the row read at `row`'s column `column` holds the stored value.
bool sameField(const Statement &row, int column, const stored::Field &f);

// One row found on a page that no tree reaches.
struct LooseRow {
    qint64 rowid = 0;
    std::vector<stored::Field> fields;
    std::vector<qint64> overflow;   // the overflow pages its payload was read from
};

// The rows of a table leaf as stored: each cell that reads whole, with
// its overflow pages, and holds a record.
std::vector<LooseRow> leafRows(const StoredPages &pages, qint64 n);

// What the pages no tree reaches hold: the rows that went to one table
// (to be written unless the tree showed their rowid), and those that fit
// no table or several.
struct LoosePages {
    bool read = false;                       // the file's pages were read
    qint64 pagesWithRows = 0;                // pages no tree reaches that hold row cells
    std::map<QString, std::vector<qint64>> pages;   // the pages whose rows went to a table, by table
    std::map<qint64, qint64> left;           // pages whose rows fit no table, or several: how many rows
    qint64 rowsLeft(const std::set<qint64> &weighed = {}) const;   // on them, but for the pages `weighed`
};

// Reads every page of the file that no tree reaches (nor the list of free
// pages) and that is a leaf of a table's tree, and gives its rows to the
// table they go to by the rule evidence.h states (pages and tables); else
// leaves them, counted. `lost`: tables whose tree is lost (its root no page
// of its tree, or another table's leaf); `checkNamed`: tables a page of
// whose tree the integrity check names; both, and a table whose tree shows
// a copy of a loose page, count as damaged trees there. A table whose tree
// is lost shows no rows.
LoosePages readLoosePages(const StoredPages &pages, Database &source, const std::set<qint64> &reached,
                          const std::vector<TableShape> &shapes, ListedByTable &listed,
                          const std::set<QString> &lost, const std::set<QString> &checkNamed,
                          const Findings &findings);

// The loose pages of the file weighed for every table of `objects`: the
// tables whose tree is lost (their root no page of a table's tree, or
// another table's leaf), each table's rowid column, and the loose pages
// whose rows go to a table (readLoosePages).
struct LooseEvidence {
    LoosePages loose;
    std::set<qint64> reached;   // the pages every tree and the list of free pages reach
    std::map<QString, int> rowidColumns;
    std::set<QString> lost;   // tables whose tree shows no row of their own
    std::map<QString, ForeignRows> foreign;   // rows of leaves of a table's tree that are another table's
    std::map<QString, SharedLeaves> shared;   // rows of leaves two tables' trees show (sameLeaves)
};
// Whether the table's tree shows any of the rows as stored (the same
// rowid, every value of the same type and bytes), and any of their rowids
// with another row that the file vouches for there (`evidence`: no whole
// index of the table contradicts it). A table holds one row per rowid: one
// whose tree shows another sound row at the rowid is not the row's table.
struct TreeShows {
    bool same = false;
    bool other = false;
};
TreeShows treeShows(Database &source, const TableShape &shape, const std::vector<LooseRow> &rows,
                    const TableEvidence *evidence = nullptr);

// Whether the table's root, as stored, is a leaf of rows of another table
// of its shape: a whole index of that table names one of them with its key
// values, or (without one) that table's tree shows one as stored here; and
// no whole index of this table names any.
bool rootHoldsOtherTable(const StoredPages &pages, Database &source, qint64 root, const TableShape &shape,
                         const std::vector<TableShape> &shapes, ListedByTable &listed, const Findings &findings);

// The rows of a table leaf as stored, where every cell reads whole and
// their rowids increase as the engine keeps them: nothing otherwise.
std::optional<std::vector<LooseRow>> wholeLeafRows(const StoredPages &pages, qint64 n);

// The key values of a row of a page as stored (its rowid column stored
// as NULL holds the rowid), for TableEvidence.
KeyOf looseKey(const LooseRow &row, int rowidColumn);

// The tables whose tree shows none of their rows: its root is no page of a
// table's tree, or a leaf of rows none of which fits the table.
std::set<QString> lostTrees(const StoredPages &pages, Database &source, const std::vector<maint::SchemaObject> &objects);

// The tables whose tree holds a page the integrity check names (and no
// index does): a tree that lost pages.
std::set<QString> treesWithNamedPages(const StoredPages &pages, const std::vector<maint::SchemaObject> &objects,
                                      const Findings &findings);

// The tables in whose tree the file names damage: the integrity check
// names a page of the tree (`checked`, treesWithNamedPages) or an index of
// the table for rows it lacks, or the tree is lost (`lost`).
std::set<QString> damageNamed(const std::set<QString> &checked, const std::vector<maint::SchemaObject> &objects,
                              const Findings &findings, const std::set<QString> &lost);

// The leaves holding rows that the trees of two tables both show, byte for
// byte (the same page, or a copy of one table's page written over the
// other's), where one of the two tables is of `damaged` (damageNamed): by
// table, the rowids of their rows and the other tables. Two sound tables
// may hold the same rows; only tables with as many columns as another are
// compared.
std::map<QString, SharedLeaves> sameLeaves(const StoredPages &pages, Database &source,
                                           const std::vector<maint::SchemaObject> &objects,
                                           const std::set<QString> &damaged);

// `checked`: treesWithNamedPages; `lost`: lostTrees.
LooseEvidence weighLoosePages(const StoredPages &pages, Database &source, const std::vector<maint::SchemaObject> &objects,
                              ListedByTable &listed, const Findings &findings, const std::set<QString> &checked,
                              const std::set<QString> &lost);

} // namespace platform::db::repair
