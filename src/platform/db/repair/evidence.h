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

#include <functional>
#include <map>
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
    FreedOverflow,   // an overflow page it reads was freed: nothing but zeros, or on the list of free pages
};

// The rows in doubt of one table, by reason.
struct Doubts {
    std::map<qint64, Doubt> rows;   // by rowid
    QString otherKeysIndex;         // an index that lists rowids under other key values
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

    // The key values of a row for each whole index (keyOf), and whether a
    // whole index lists them under a rowid that no row of `shown` (sorted)
    // has: an entry whose rowid the damage changed, which lacks the row
    // only in name.
    std::vector<QByteArray> keysOf(const KeyOf &keyOf) const;
    bool listedElsewhere(qint64 rowid, const std::vector<QByteArray> &keys, const std::vector<qint64> &shown) const;

private:
    Doubt weigh(qint64 rowid, const KeyOf &keyOf, QString *index, bool loose) const;
    enum class Listing { Absent, Same, Other, Unknown };
    Listing listing(const IndexRows &index, qint64 rowid, const KeyOf &keyOf) const;
    std::vector<const IndexRows *> m_whole;
    mutable std::vector<std::multimap<QByteArray, qint64>> m_byKey;   // of each whole index, built when first asked
};

// Whether the overflow pages a row of a page no tree reaches read are its
// own: none of them a page of a tree or of the list of free pages
// (`reached`), none read twice, and the last one ends the chain.
bool overflowOwn(const StoredPages &pages, const std::vector<qint64> &overflow, const std::set<qint64> &reached);

} // namespace platform::db::repair
