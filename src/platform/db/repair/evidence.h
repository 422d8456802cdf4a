#pragma once

// What the file vouches for: which of the rows it shows go into the
// repaired table.
//
// A row goes into the repaired table only when the file vouches for it
// there:
//  - the table's own tree shows it, and no whole index of the table
//    contradicts it: every whole index lacking its rowid is a
//    contradiction (a page of the table's tree from before the rows were
//    deleted, which every index got, is likelier than damage of every
//    index at once), and so is a whole index listing its rowid under other
//    key values; or
//  - a page no tree reaches holds it, a whole index of the table lists its
//    rowid with its key values, every overflow page it reads lies outside
//    every tree and the list of free pages, in its chain, and the row
//    decodes whole.
// A whole index reads to its end, lists each rowid once and has no page
// the integrity check names. A table's tree never includes a page that
// another table's tree or index names, and a root that is such a page
// shows none of the table's rows. Everything else the file shows is in
// doubt: not written into the table, counted for it with the reason, and
// the result is not complete (the copy of the file made before the repair
// still holds those rows).
// Where nothing in the file can tell a stale page from a live one (a
// table without a whole index), the rows its tree shows are kept, and so
// are those of a page no tree reaches that fits that table alone and whose
// overflow pages are sound: stale rows of an old page outside every tree
// and the list of free pages in such a table would be put back.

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
