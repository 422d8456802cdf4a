#pragma once

// What the file vouches for: which of the rows it shows go into the
// repaired table. The rule, as the repair applies it (each part is built
// where named):
//
// A whole index of a table reads to its end through a scan of its own,
// lists each rowid once, and has no page the integrity check names
// (TableEvidence). Only whole indexes speak for or against a row.
//
// Pages and tables (loosepages):
//  - A table's tree never includes a page that another table's tree or
//    whole index names. A root that is another table's leaf shows none of
//    the table's rows. A leaf of a table's tree whose rows another table
//    of their shape lists in a whole index with their key values is that
//    table's page, read as a page no tree reaches: for a table with a
//    whole index of its own, where its own whole indexes name none of the
//    leaf's rows and the check names rows they lack; for a table without
//    one, where the other table's whole index names every row of the leaf
//    and that table's tree shows none of them as stored there.
//  - Two tables whose trees show the same leaf byte for byte cannot both
//    be right, and nothing tells which: its rows are in doubt in both.
//  - A page no tree reaches (nor the list of free pages) goes to the one
//    table that fits all its rows (as many columns of the kinds the values
//    are). A table with a whole index fits only where one of them names a
//    row of the page with its key values. No table fits whose tree shows
//    another row at one of the page's rowids that no whole index of that
//    table contradicts (a table holds one row per rowid, whatever key
//    values its indexes list). A table without a whole index takes the
//    page only where no table of the shape with a whole index fits the
//    rows apart from that index (which names none of them: they may be
//    that table's deleted rows). Of several tables that fit, the page goes
//    to the one whose whole index names its rows, else to the one whose
//    tree shows some of them as stored here, else to the one whose tree is
//    damaged; else its rows are left on it, counted.
//
// Rows (tablecopy), in a table with a whole index:
//  - A row its own tree shows goes in where a whole index lists its rowid
//    and none lists that rowid under other key values.
//  - A row its tree shows that no whole index lists by its rowid goes in
//    only where the damage changed that rowid alone (lostEntries): an
//    entry whose rowid no row of the file shows, which a whole index keyed
//    on the row's columns identifies (the only such entry with the row's
//    key values, no other such row with them), which every whole index
//    lists with the row's key values, and which no other row claims. An
//    index of few distinct values (a month) identifies no entry among
//    several of the same month, and one that names a live row names no
//    lost one: neither vouches for a deleted row.
//  - A row of a page no tree reaches goes in where a whole index lists its
//    rowid with its key values, every overflow page it reads lies outside
//    every tree and the list of free pages, none twice, the last ending the
//    chain, and the row decodes whole; it takes the place of a row in
//    doubt that the tree shows at its rowid, never of one written.
//  - A row of a leaf of its tree that is another table's page is not its
//    row; a row of a leaf two tables' trees show is in doubt.
// Rows (tablecopy), in every table:
//  - A row whose overflow chain reads a page the engine freed (nothing but
//    zeros: it zeroes every page it frees) or a page of the list of free
//    pages is in doubt, whether its tree shows it or a page no tree reaches
//    holds it, and whatever its indexes list: no text holds zero bytes.
//  - No byte past the pages a cut file holds reaches a row: the engine's
//    reads there fail as on a damaged page, and StoredPages gives no such
//    page, so a row whose overflow chain runs there is lost and counted.
// Everything else the file shows is in doubt: not written into the table,
// counted for it with the reason, and the result is not complete (the copy
// of the file made before the repair still holds those rows).
// Where nothing in the file can tell a stale page from a live one (a
// table without a whole index), the rows its tree shows are kept, and so
// are those of a page no tree reaches that goes to it and whose overflow
// pages are sound: stale rows of an old page outside every tree and the
// list of free pages in such a table would be put back, but for those
// whose overflow pages were freed. A table without a whole index whose
// tree leads to another table's page lost what that page replaced, how
// much is not known.

#include "platform/db/database.h"
#include "platform/db/repair/findings.h"
#include "platform/db/repair/indexes.h"
#include "platform/db/storedpages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::db::repair {

// A value as an index compares it: the same value gives the same bytes,
// whether read from the index, from the table, or from a page as stored (a
// whole number in a REAL column is stored as an integer).
QByteArray keyValue(const Statement &row, int column);
QByteArray keyValue(const stored::Field &field);

// Why the file does not vouch for a row.
enum class Doubt {
    None,
    Unlisted,        // no whole index lists its rowid (from the table's tree)
    OtherKeys,       // a whole index lists its rowid under other key values
    NotNamed,        // from a page no tree reaches: no whole index lists it with its key values
    LooseOverflow,   // from a page no tree reaches: its overflow pages are not its own
    SameLeaf,        // from a leaf that another table's tree shows byte for byte as well
    FreedOverflow,   // an overflow page it reads was freed: nothing but zeros, or on the list of free pages
};

// The rows in doubt of one table, by reason.
struct Doubts {
    std::map<qint64, Doubt> rows;   // by rowid
    QString otherKeysIndex;         // an index that lists rowids under other key values
    QStringList sameLeafTables;     // the tables whose trees show the same leaf as this one's
    qint64 total() const { return qint64(rows.size()); }
    qint64 count(Doubt why) const;
    std::vector<qint64> rowids() const;   // sorted
    void add(Doubt why, qint64 rowid) { rows.emplace(rowid, why); }
    void remove(qint64 rowid) { rows.erase(rowid); }
};

// The key values a row has for the table's columns `columns` (-1: the
// rowid), as keyValue gives them, one after another.
using KeyOf = std::function<QByteArray(const std::vector<int> &columns)>;

// The whole indexes of one table, against which each row is weighed.
class TableEvidence {
public:
    TableEvidence(const std::vector<IndexRows> &indexes, const Findings &findings);

    // The table has a whole index.
    bool indexed() const { return !m_whole.empty(); }

    // A row the table's tree shows.
    Doubt treeRow(qint64 rowid, const KeyOf &keyOf, QString *index = nullptr) const
    {
        return weigh(rowid, keyOf, index, false);
    }
    // A row of a page no tree reaches.
    Doubt looseRow(qint64 rowid, const KeyOf &keyOf, QString *index = nullptr) const
    {
        return weigh(rowid, keyOf, index, true);
    }

    // The key values of a row of the tree that no whole index lists by its
    // rowid, kept to weigh it against the entries whose rowid no row shows
    // (lostEntries): for each whole index, each of its key columns' value
    // (empty for the rowid, which the entry's own rowid gives).
    using ColumnKeys = std::vector<std::vector<QByteArray>>;
    ColumnKeys columnKeys(const KeyOf &keyOf) const;

    // For each row of `rows` (rows of the tree no whole index lists by
    // their rowid), the rowid of the entry that the damage changed from its
    // own, or nothing (the row is in doubt). `shown` (sorted) holds every
    // rowid the file shows a row at (the tree, pages no tree reaches).
    // Such an entry is one whose rowid no row shows (a lost one), which:
    //  - a whole index keyed on the row's columns alone identifies: of that
    //    index's entries with the row's key values it is the only lost
    //    one, and no other row of `rows` has those key values there; and
    //  - every whole index lists under that rowid, each with the row's key
    //    values (an index the damage left whole has every entry of a row
    //    whose rowid alone changed, so one that lacks it, or lists other
    //    values there, speaks against it); and
    //  - is claimed by no other row of `rows`.
    // An index of few distinct values (a month) identifies no lost entry
    // among several of the same month, and one that names a live row does
    // not name a lost one: neither vouches for a deleted row.
    std::vector<std::optional<qint64>> lostEntries(const std::vector<ColumnKeys> &rows,
                                                   const std::vector<qint64> &shown) const;

private:
    Doubt weigh(qint64 rowid, const KeyOf &keyOf, QString *index, bool loose) const;
    enum class Listing { Absent, Same, Other, Unknown };
    Listing listing(const IndexRows &index, qint64 rowid, const KeyOf &keyOf) const;
    std::vector<const IndexRows *> m_whole;
};

// The rows of the leaves of a table's tree that are other tables' pages
// (their whole index names the rows): neither written nor in doubt there.
struct ForeignRows {
    std::set<qint64> rowids;
    std::set<QString> owners;   // the tables whose pages they are
};

// The rows of the leaves of a table's tree that another table's tree shows
// byte for byte as well: one of the two has the other's page in its tree
// (written over its own), and nothing in the file tells which.
struct SharedLeaves {
    std::set<qint64> rowids;
    std::set<QString> with;   // the other tables
};

// Whether the overflow pages a row of a page no tree reaches read are its
// own: none of them a page of a tree or of the list of free pages
// (`reached`), none read twice, and the last one ends the chain.
bool overflowOwn(const StoredPages &pages, const std::vector<qint64> &overflow, const std::set<qint64> &reached);

} // namespace platform::db::repair
