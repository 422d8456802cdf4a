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
//    and that table's tree shows none of their rowids (neither the same
//    row nor another its indexes do not contradict: a copy of a table with
//    a column changed since has its own). A root holds another table's
//    rows only where the file names damage of the tree or pages nobody
//    uses: two sound tables may hold the same rows.
//  - Two tables whose trees show the same leaf byte for byte, where the
//    file names damage in one of the two trees (the check names a page of
//    it, an index of it lacks rows, its root is another table's), cannot
//    both be right, and nothing tells which: its rows are in doubt in
//    both. Without such damage the leaves are two sound tables holding the
//    same rows.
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
// Rows (tablecopy): every row the file shows for a table, whether the
// walk of its tree took it, a leaf of its tree that no search reached
// shows it, or a page no tree reaches that went to the table holds it,
// passes through one rule (RowRule), whose clauses apply in this order:
//  1. A row of a leaf of its tree that is another table's page is not its
//     row: neither written nor in doubt.
//  2. An AUTOINCREMENT table's counter is written with every insert: a row
//     whose rowid is above it, or one of a leaf of its tree that shows such
//     a rowid, is another table's row: in doubt, the table named as lost
//     (how many of its rows, the file does not tell), and so is a table of
//     its shape whose counter covers those rows and whose root is not that
//     very page (roots swapped). Where the rows fit the counter, nothing in
//     the file tells them from the table's own.
//  3. A row of a leaf two tables' trees show byte for byte, where the file
//     names damage in one of the two trees (sameLeaves), is in doubt.
//  4. A row of its tree whose values are of a kind the table's columns
//     refuse (a number in a text column), where the check names such
//     values in the table, is another table's row: in doubt.
//  5. A row whose overflow chain reads a freed page is in doubt, whatever
//     its indexes list. A page is freed where the file says so: it is on
//     the list of free pages (or a trunk of it), and that list agrees with
//     the file (it holds as many pages as the header counts, each once).
//     A page a tree reaches that a list which disagrees names is damage of
//     the list, not a freed page; and a page of zeros a chain reaches is
//     what a BLOB may hold. A text holding a zero byte is evidence only for
//     a row the file does not otherwise vouch for: one of a page no tree
//     reaches, or one of its tree whose overflow chain reads a page another
//     tree reaches as well (texts the program stores may hold zero bytes; a
//     row of a tree whose chain is its own is vouched for).
//  6. A row of a page no tree reaches is in doubt unless every overflow
//     page it reads lies outside every tree and the list of free pages,
//     none twice, the last ending the chain.
//  7. A row of a leaf of a tree the check names whose rows its parent's
//     keys exclude, or of a leaf a rebalance rewrites with such a one
//     (rowsAgainstTreeKeys: the leaves' writes lost, the parent's made), is
//     in doubt.
//  8. In a table with a whole index, a row goes in only where every whole
//     index lists it, at its rowid, with its key values (an index on an
//     expression: at its rowid); a row any whole index omits, or lists
//     under other key values, is in doubt (the program edits a row by
//     deleting it and inserting the new version under a new rowid with the
//     same key values: a lost write of the table's leaf and of one index's
//     shows both versions, each listed by some indexes only). A row of a
//     page no tree reaches takes the place of a
//     row in doubt that the tree shows at its rowid, never of one written.
//     An entry whose row the file shows at no rowid is lost and counted.
// Rows (tablecopy), in every table, at the one place the shared-key
// verdict is reached (RowWriter::write):
//  - Two rows the file shows with one unique key (the new file refuses the
//    second): neither goes in; both are in doubt, and so is any further
//    row with that key. So is a row whose unique key values a whole unique
//    index lists under another rowid as well (TableEvidence::sharedKeys).
//  - A row the new file refuses for a value it does not take is lost,
//    counted as such.
//  - No byte past the pages a cut file holds reaches a row: the engine's
//    reads there fail as on a damaged page, and StoredPages gives no such
//    page, so a row whose overflow chain runs there is lost and counted.
// Everything else the file shows is in doubt: not written into the table,
// counted for it with the reason, and the result is not complete (the copy
// of the file made before the repair still holds those rows). The copy is
// complete only where no witness disagreed.
// Where nothing in the file can tell a stale page from a live one (a
// table without a whole index, nor a counter its rows exceed), the rows
// its tree shows are kept, and so are those of a page no tree reaches that
// goes to it and whose overflow pages are sound: stale rows of an old page
// outside every tree and the list of free pages in such a table would be
// put back, but for those whose overflow pages were freed. A table whose
// tree leads to another table's pages lost at least the rows that table's
// tree shows and its whole indexes do not vouch for (newfile); one whose
// root another table's page took lost at least the rows of its root, how
// many is not known.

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
#include <utility>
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
    Unlisted,        // a whole index does not list its rowid (from the table's tree)
    OtherKeys,       // a whole index lists its rowid under other key values
    NotNamed,        // from a page no tree reaches: not every whole index lists it with its key values
    LooseOverflow,   // from a page no tree reaches: its overflow pages are not its own
    SameLeaf,        // from a leaf that another table's tree shows byte for byte as well
    FreedOverflow,   // an overflow page it reads is on the list of free pages, or a text it reads holds a zero byte
    Foreign,         // from a leaf of its tree that is another table's page: not its row (neither written nor in doubt)
    Misfit,          // from its tree, where the check names values of a kind the table's columns refuse: one of them
    SharedKey,       // another row the file shows has its unique key values
    Sequence,        // its rowid, or another of its leaf, is above the table's AUTOINCREMENT counter
    TreeKeys,        // its leaf, or one a rebalance rewrites with it, holds rows its parent's keys exclude
    LooseVersion,    // a page no tree reaches shows another version of it, or it alone (proveWritten)
};

// The rows in doubt of one table, by reason.
struct Doubts {
    std::map<qint64, Doubt> rows;   // by rowid
    QString otherKeysIndex;         // an index that lists rowids under other key values
    QString sharedKeyIndex;         // a unique index that lists one key under two rowids
    QStringList sameLeafTables;     // the tables whose trees show the same leaf as this one's
    QStringList misfitTables;       // the tables of its shape whose rows the misfits may be
    qint64 total() const { return qint64(rows.size()); }
    qint64 count(Doubt why) const;
    std::vector<qint64> rowids() const;   // sorted
    void add(Doubt why, qint64 rowid) { rows.emplace(rowid, why); }
    void remove(qint64 rowid) { rows.erase(rowid); }
};

// The key values a row has for the table's columns `columns` (-1: the
// rowid), as keyValue gives them, one after another.
using KeyOf = std::function<QByteArray(const std::vector<int> &columns)>;

// Whether an index is whole: it reads to its end through a scan of its
// own, lists each rowid once, and has no page the integrity check names.
bool wholeIndex(const IndexRows &index, const Findings &findings);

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

    // The rowids a whole unique index lists under key values it lists
    // under another rowid as well, and that index (RowWriter weighs them
    // with the rows that claim one unique key).
    const std::set<qint64> &sharedKeys() const { return m_sharedKeys; }
    const QString &sharedKeyIndex() const { return m_sharedKeyIndex; }

    // The whole indexes list another row at its rowid: a unique one lists
    // it under other key values, or one does and none with the row's own.
    bool listsAnother(qint64 rowid, const KeyOf &keyOf) const;

private:
    Doubt weigh(qint64 rowid, const KeyOf &keyOf, QString *index, bool loose) const;
    enum class Listing { Absent, Same, Other, Unknown };
    Listing listing(const IndexRows &index, qint64 rowid, const KeyOf &keyOf) const;
    std::vector<const IndexRows *> m_whole;
    std::set<qint64> m_sharedKeys;   // rowids a whole unique index lists under another's key values too
    QString m_sharedKeyIndex;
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

// The pages no row's overflow chain may read: the structure's own pages
// (page 1's tree, the lock page, pointer maps) and the list of free pages,
// its trunks and leaves, where that list agrees with the file
// (`disagreeing`: stored::disagreeingFreeList). A list that disagrees (a
// lost write of a trunk leaves it naming pages the trees took since) names
// no freed page.
std::set<qint64> freedPages(const StoredPages &pages, const std::set<qint64> &disagreeing);

// The pages each tree of the file reaches (a table's or an index's: its
// pages and the overflow pages its cells read), walked at the first
// question: only a row whose text holds a zero byte asks.
class TreePages {
public:
    TreePages(const StoredPages &pages, std::vector<qint64> roots) : m_pages(pages), m_roots(std::move(roots)) {}
    // Whether a tree other than the one at `root` reaches `page`.
    bool another(qint64 root, qint64 page) const;

private:
    const StoredPages &m_pages;
    std::vector<qint64> m_roots;
    mutable std::optional<std::map<qint64, qint64>> m_owner;   // page: the root of its tree, 0 where two reach it
};

// Where a row the file shows was found.
enum class Shown {
    Tree,       // the walk of its table's tree took it
    TreeLeaf,   // a leaf of its table's tree that no search reached shows it
    Loose,      // a page no tree reaches, which went to its table, holds it
};

// One row the file shows for a table, as the rule weighs it.
struct ShownRow {
    Shown where = Shown::Tree;
    qint64 rowid = 0;
    const std::vector<qint64> *overflow = nullptr;   // the overflow pages it reads (none: nullptr)
    bool textWhole = true;                           // no text value of it holds a zero byte
    bool fits = true;                                // its values are of kinds the table's columns take
    KeyOf key;
};

// The rule every row the file shows for one table passes through (the
// clauses above, in their order): Doubt::None where the row goes in,
// Doubt::Foreign where it is another table's, else why it is in doubt
// (`index`: the index that lists its rowid under other key values).
class RowRule {
public:
    struct Context {
        const TableEvidence *evidence = nullptr;
        const ForeignRows *foreign = nullptr;
        const SharedLeaves *shared = nullptr;
        const std::set<qint64> *freed = nullptr;     // freedPages
        const StoredPages *pages = nullptr;
        const std::set<qint64> *reached = nullptr;   // every tree's pages and the list of free pages
        const TreePages *trees = nullptr;            // where the check names damage: whose each page is
        qint64 root = 0;                             // the table's tree
        std::optional<qint64> sequence;               // the table's AUTOINCREMENT counter as the file keeps it
        const std::set<qint64> *beyondSequence = nullptr;   // rowids of its tree's leaves that show one above it
        const std::set<qint64> *againstKeys = nullptr;      // rows of leaves its interior pages' keys exclude
    };
    explicit RowRule(const Context &context) : m_c(context) {}
    Doubt weigh(const ShownRow &row, QString *index = nullptr) const;

private:
    Context m_c;
};

} // namespace platform::db::repair
