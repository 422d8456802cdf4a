#include "platform/db/repair/proof.h"

#include "platform/db/repair/evidence.h"
#include "platform/db/repair/indexes.h"
#include "platform/db/repair/loosepages.h"
#include "platform/db/repair/reading.h"
#include "platform/db/repair/tableshape.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>

namespace platform::db::repair {

using namespace maint;

namespace {

quint32 be32(const QByteArray &b, qsizetype at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
           | quint32(quint8(b[at + 3]));
}

// A tree is never deeper than this; a loop of pages ends here too.
constexpr int kDeepest = 40;

class TreeKeys {
public:
    TreeKeys(const StoredPages &pages, qint64 root) : m_pages(pages), m_usable(pages.usableSize()), m_root(root) {}

    void visit(qint64 n, std::optional<qint64> lo, std::optional<qint64> hi, int depth)
    {
        if (depth > kDeepest || !m_visited.insert(n).second)
            return;
        const std::optional<Page> page = read(n);
        if (!page || page->header.kind != stored::TableInterior)
            return;
        // The children and the keys between them.
        std::vector<qint64> children;
        std::vector<qint64> keys;
        for (const int cell : page->header.cells) {
            const auto key = stored::varint(page->bytes, cell + 4, m_usable);
            if (!key) {
                markBelow(n, 0);
                return;
            }
            children.push_back(be32(page->bytes, cell));
            keys.push_back(qint64(key->first));
        }
        children.push_back(page->header.rightChild);
        // Its own keys within its range, in order.
        for (std::size_t i = 0; i < keys.size(); ++i)
            if ((lo && keys[i] <= *lo) || (hi && keys[i] > *hi) || (i > 0 && keys[i] <= keys[i - 1])) {
                markBelow(n, 0);
                return;
            }
        for (std::size_t i = 0; i < children.size(); ++i) {
            const std::optional<qint64> from = i == 0 ? lo : std::optional<qint64>(keys[i - 1]);
            const std::optional<qint64> to = i < keys.size() ? std::optional<qint64>(keys[i]) : hi;
            const std::optional<Page> child = read(children[i]);
            if (!child)
                continue;
            if (child->header.kind == stored::TableInterior) {
                visit(children[i], from, to, depth + 1);
                continue;
            }
            if (child->header.kind != stored::TableLeaf)
                continue;
            const std::optional<std::vector<qint64>> rowids = stored::leafRowids(child->bytes, child->header, m_usable);
            bool within = rowids.has_value();
            if (rowids)
                for (std::size_t r = 0; r < rowids->size() && within; ++r)
                    within = !(from && (*rowids)[r] <= *from) && !(to && (*rowids)[r] > *to)
                             && !(r > 0 && (*rowids)[r] <= (*rowids)[r - 1]);
            // A leaf showing a rowid another leaf shows too is a page
            // written in another's place, not a rebalance's lost write.
            if (within || (rowids && std::any_of(rowids->begin(), rowids->end(), [&](qint64 id) {
                               const std::map<qint64, int> &shown = this->shown();
                               const auto at = shown.find(id);
                               return at != shown.end() && at->second > 1;
                           })))
                continue;
            // The leaf and those a rebalance rewrites with it.
            const std::size_t first = i >= 2 ? i - 2 : 0;
            for (std::size_t j = first; j <= i + 2 && j < children.size(); ++j)
                markBelow(children[j], depth + 1);
        }
    }

    std::set<qint64> rows;

private:
    struct Page {
        QByteArray bytes;
        stored::PageHeader header;
    };

    std::optional<Page> read(qint64 n) const
    {
        if (n < 1 || n > m_pages.pageCount())
            return std::nullopt;
        std::optional<QByteArray> bytes = m_pages.page(n);
        if (!bytes)
            return std::nullopt;
        const std::optional<stored::PageHeader> h = stored::readHeader(*bytes, n, m_usable);
        if (!h)
            return std::nullopt;
        return Page{std::move(*bytes), *h};
    }


    // Every row of the leaves at and below page `n`.
    void markBelow(qint64 n, int depth)
    {
        if (depth > kDeepest || !m_marked.insert(n).second)
            return;
        const std::optional<Page> page = read(n);
        if (!page)
            return;
        if (page->header.kind == stored::TableLeaf) {
            if (const std::optional<std::vector<qint64>> rowids = stored::leafRowids(page->bytes, page->header, m_usable))
                rows.insert(rowids->begin(), rowids->end());
            return;
        }
        if (page->header.kind != stored::TableInterior)
            return;
        for (const int cell : page->header.cells)
            markBelow(be32(page->bytes, cell), depth + 1);
        markBelow(page->header.rightChild, depth + 1);
    }

    // How many leaves of the tree show each rowid: read once, where a leaf
    // lies outside its parent's keys (rare; the whole tree is read for it).
    const std::map<qint64, int> &shown()
    {
        if (!m_shown) {
            m_shown.emplace();
            stored::walkTableTree(m_pages, m_root, [&](qint64, const QByteArray &bytes, const stored::PageHeader &h) {
                if (h.kind != stored::TableLeaf)
                    return;
                if (const std::optional<std::vector<qint64>> rowids = stored::leafRowids(bytes, h, m_usable))
                    for (const qint64 rowid : *rowids)
                        ++(*m_shown)[rowid];
            });
        }
        return *m_shown;
    }

    const StoredPages &m_pages;
    int m_usable;
    qint64 m_root;
    std::set<qint64> m_visited;
    std::set<qint64> m_marked;
    std::optional<std::map<qint64, int>> m_shown;
};

const SchemaObject *objectNamed(const std::vector<SchemaObject> &objects, const QString &type, const QString &name)
{
    for (const SchemaObject &o : objects)
        if (o.type == type && o.name == name)
            return &o;
    return nullptr;
}

// The rows the new file holds of one table, with the key values one of
// its indexes gives them (`terms`: indexKeyTerms), sorted by rowid; the
// values in one block (a table of 140,000 rows and seven indexes is read
// one index at a time).
struct WrittenKeys {
    std::vector<qint64> rowids;
    KeyList keys;
};

WrittenKeys writtenKeys(Database &target, const QString &table, const QStringList &terms)
{
    WrittenKeys out;
    Statement rows = target.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                                        .arg(terms.join(QStringLiteral(", ")), quoteName(table)));
    QByteArray key;
    while (rows.step()) {
        out.rowids.push_back(rows.integer(0));
        key.clear();
        for (int t = 1; t <= int(terms.size()); ++t)
            key += keyValue(rows, t);
        out.keys.push_back(key);
    }
    return out;
}

QString witnessNote(const QString &text)
{
    return QStringLiteral("Naprawiona kopia nie zgadza się z tym, co pokazuje uszkodzony plik: %1; część wierszy "
                          "mogła zostać utracona albo przepisana w nieaktualnej wersji (porównaj z kopią bazy sprzed "
                          "naprawy).")
        .arg(text);
}

// An index's entries against the rows written: rows they contradict, and
// entries at rowids the new file lacks that nothing explains.
struct EntryWitness {
    std::map<qint64, QString> contradicted;   // rowid: the index
    std::map<QString, std::pair<qint64, qint64>> unexplained;   // index: how many, the first rowid
};

void weighEntries(const StoredPages &pages, const SchemaObject &index, const WrittenKeys &written, int keyTerms,
                  const WrittenTable &table, EntryWitness &witness)
{
    const TableCopy &rows = table.rows;
    const bool lossCounted = rows.lost > 0 || rows.lostAtLeast || rows.treeLost || rows.doubted > 0 || rows.foreign > 0
                             || rows.damagedIndexes.contains(index.name);
    stored::walkIndexTree(pages, index.rootPage, [&](const std::vector<stored::Field> &entry) {
        if (int(entry.size()) != keyTerms + 1)
            return;
        const qint64 rowid = entry.back().integer;
        const auto found = std::lower_bound(written.rowids.begin(), written.rowids.end(), rowid);
        if (found == written.rowids.end() || *found != rowid) {
            if (rows.inDoubt.rows.count(rowid) || lossCounted)
                return;
            auto &[count, first] = witness.unexplained[index.name];
            if (count++ == 0)
                first = rowid;
            return;
        }
        QByteArray key;
        for (int i = 0; i < keyTerms; ++i)
            key += keyValue(entry[std::size_t(i)]);
        if (QByteArrayView(key) != written.keys[std::size_t(found - written.rowids.begin())])
            witness.contradicted.emplace(rowid, index.name);
    });
}

// Every entry of every index of `table` against its rows written (the
// damaged file's indexes read from their pages as stored).
EntryWitness entriesOf(DamagedFile &file, Database &target, const ProofInput &input, const WrittenTable &table)
{
    EntryWitness witness;
    // The whole indexes of column keys the row rule weighed already.
    std::set<QString> weighed;
    if (input.listed)
        for (const IndexRows &index : input.listed->of(table.name).all())
            if (wholeIndex(index, *input.findings) && !index.keyColumns.empty())
                weighed.insert(index.name);
    for (const SchemaObject &o : *input.objects) {
        if (o.type != QLatin1StringView("index") || o.table != table.name || o.rootPage == 0 || weighed.count(o.name))
            continue;
        QStringList terms;
        try {
            terms = indexKeyTerms(file.source, o.name);
        } catch (const DbError &e) {
            readAgain(file.source, e);
        }
        if (terms.isEmpty())
            continue;
        WrittenKeys written;
        try {
            written = writtenKeys(target, table.name, terms);
        } catch (const DbError &e) {
            if (e.number() == err::DiskFull)
                throw;
            continue;   // a term the new file does not compute: nothing to hold the entries against
        }
        weighEntries(file.pages, o, written, int(terms.size()), table, witness);
    }
    return witness;
}


// The rowids the new file holds of `table`, increasing.
std::vector<qint64> writtenRowids(Database &target, const QString &table)
{
    std::vector<qint64> out;
    Statement rows = target.prepare(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoteName(table)));
    while (rows.step())
        out.push_back(rows.integer(0));
    return out;
}

// The leaves of a table's tree on which an index contradicts a row (it
// lists the rowid under other key values, or not at all): the file shows
// them older than the index, and so every row of them.
std::vector<qint64> olderLeaves(const StoredPages &pages, qint64 root, const Doubts &doubts)
{
    std::vector<qint64> out;
    if (doubts.count(Doubt::Unlisted) + doubts.count(Doubt::OtherKeys) == 0)
        return out;
    stored::walkTableTree(pages, root, [&](qint64 page, const QByteArray &bytes, const stored::PageHeader &h) {
        if (h.kind != stored::TableLeaf)
            return;
        const std::optional<std::vector<qint64>> rowids = stored::leafRowids(bytes, h, pages.usableSize());
        if (rowids && std::any_of(rowids->begin(), rowids->end(), [&](qint64 rowid) {
                const auto at = doubts.rows.find(rowid);
                return at != doubts.rows.end() && (at->second == Doubt::Unlisted || at->second == Doubt::OtherKeys);
            }))
            out.push_back(page);
    });
    std::sort(out.begin(), out.end());
    return out;
}

// Whether an index, read from its pages as stored, lists exactly the rows
// written: each at its rowid with the key values the new file gives it, and
// no other entry.
bool listsExactly(DamagedFile &file, Database &target, const SchemaObject &index)
{
    QStringList terms;
    try {
        terms = indexKeyTerms(file.source, index.name);
    } catch (const DbError &e) {
        readAgain(file.source, e);
        return false;
    }
    const qint64 root = index.rootPage;
    if (!file.pagesRead || terms.isEmpty() || root == 0)
        return false;
    WrittenKeys written;
    try {
        written = writtenKeys(target, index.table, terms);
    } catch (const DbError &e) {
        if (e.number() == err::DiskFull)
            throw;
        return false;
    }
    std::vector<bool> listed(written.rowids.size(), false);
    bool exact = true;
    stored::walkIndexTree(file.pages, root, [&](const std::vector<stored::Field> &entry) {
        if (!exact || entry.size() != std::size_t(terms.size()) + 1) {
            exact = false;
            return;
        }
        const auto found = std::lower_bound(written.rowids.begin(), written.rowids.end(), entry.back().integer);
        const std::size_t at = std::size_t(found - written.rowids.begin());
        QByteArray key;
        for (std::size_t i = 0; i + 1 < entry.size(); ++i)
            key += keyValue(entry[i]);
        exact = found != written.rowids.end() && *found == entry.back().integer && !listed[at]
                && QByteArrayView(key) == written.keys[at];
        if (exact)
            listed[at] = true;
    });
    return exact && std::all_of(listed.begin(), listed.end(), [](bool b) { return b; });
}

// The indexes the check names for their entries, by table (the engine's
// own for a key among them), as the file's structure was read.
std::map<QString, std::vector<const SchemaObject *>> indexesChecked(const std::vector<SchemaObject> &objects,
                                                                     const Findings &findings)
{
    std::map<QString, std::vector<const SchemaObject *>> checked;
    for (const SchemaObject &o : objects)
        if (o.type == QLatin1StringView("index")
            && (findings.indexesLacking.contains(o.name) || findings.indexesMiscounted.contains(o.name)))
            checked[o.table].push_back(&o);
    return checked;
}

// Whether the row written (`one`: the new file's row at the rowid, stepped)
// holds the values of `row` as stored.
bool writtenAsStored(const Statement &one, const LooseRow &row, int rowidColumn)
{
    if (one.columnCount() != int(row.fields.size()))
        return false;
    for (int i = 0; i < one.columnCount(); ++i)
        if (i == rowidColumn ? one.type(i) != Statement::Type::Integer || one.integer(i) != row.rowid
                             : !sameField(one, i, row.fields[std::size_t(i)]))
            return false;
    return true;
}

// The pages no tree reaches, weighed by what they hold (proof.h).
struct LooseWeighing {
    std::map<QString, std::vector<qint64>> pagesOf;   // table: the pages holding rows of its shape
    std::vector<qint64> noTable;                       // pages holding no table's rows
    std::set<qint64> weighed;                          // pages held against one table's rows written
};

LooseWeighing weighLoose(DamagedFile &file, Database &target, const ProofInput &input, std::vector<WrittenTable> &tables,
                         RepairReport &report)
{
    LooseWeighing out;
    const Findings &findings = *input.findings;
    if (!file.pagesRead || !findings.pagesUnused || !input.reached || file.pages.textEncoding() != 1)
        return out;
    struct Candidate {
        WrittenTable *table;
        TableShape shape;
    };
    std::vector<Candidate> candidates;
    for (WrittenTable &table : tables) {
        const SchemaObject *o = objectNamed(*input.objects, QStringLiteral("table"), table.name);
        if (!o || isWithoutRowid(o->sql))
            continue;
        try {
            if (std::optional<TableShape> shape = tableShape(file.source, table.name); shape && !shape->internal)
                candidates.push_back({&table, std::move(*shape)});
        } catch (const DbError &e) {
            readAgain(file.source, e);
        }
    }
    // The row written of `c`'s table at `row`'s rowid: whether there is
    // one, and whether it holds the row's values as stored.
    struct Held {
        bool present = false;
        bool same = false;
    };
    std::map<QString, Statement> byRowid;
    auto held = [&](const Candidate &c, const LooseRow &row) {
        auto one = byRowid.find(c.table->name);
        if (one == byRowid.end())
            one = byRowid
                      .emplace(c.table->name, target.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?")
                                                                 .arg(quoteName(c.table->name))))
                      .first;
        Statement &read = one->second;
        read.reset();
        read.bind(1, row.rowid);
        Held result;
        result.present = read.step();
        result.same = result.present && writtenAsStored(read, row, c.shape.rowidColumn);
        read.reset();
        return result;
    };
    const qint64 last = std::min(file.pages.pageCount(), file.pages.pagesPresent());
    for (qint64 n = 2; n <= last; ++n) {
        if (input.reached->count(n))
            continue;
        const std::vector<LooseRow> rows = leafRows(file.pages, n);
        std::vector<Candidate *> fit;
        bool explained = false;   // rows of a table whose tree the check names, or shows none of its rows
        bool own = false;         // ... each of them written into that table as stored
        for (Candidate &c : candidates) {
            if (rows.empty() || !std::all_of(rows.begin(), rows.end(), [&](const LooseRow &row) {
                    return recordFits(c.shape, row.fields);
                }))
                continue;
            if (input.treesNamed.count(c.table->name) || input.treesLost.count(c.table->name)) {
                explained = true;
                own = own || std::all_of(rows.begin(), rows.end(), [&](const LooseRow &row) { return held(c, row).same; });
            } else {
                fit.push_back(&c);
            }
        }
        // A leaf below a damaged page of a tree whose rows were read back
        // into its table, as they stand here, is that tree's own page: no
        // trace of a write lost to a table of the same shape.
        if (own)
            continue;
        if (fit.empty()) {
            // Below a damaged page of a tree, pages nothing uses are its own.
            if (!explained && findings.onPages.empty())
                out.noTable.push_back(n);
            continue;
        }
        for (const Candidate *c : fit)
            out.pagesOf[c->table->name].push_back(n);
        if (fit.size() != 1 || explained)
            continue;
        // The page of one table: each of its rows against the row written
        // at its rowid. Where they differ, or the new file lacks it, nothing
        // tells which version is the last committed one.
        WrittenTable &table = *fit.front()->table;
        out.weighed.insert(n);
        for (const LooseRow &row : rows) {
            if (table.rows.inDoubt.rows.count(row.rowid))
                continue;
            const auto [present, same] = held(*fit.front(), row);
            if (same)
                continue;
            if (present) {
                target.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(table.name)), {row.rowid});
                --table.rows.copied;
                --table.written;
                --report.rowsCopied;
            }
            ++report.rowsInDoubt;
            table.rows.inDoubt.add(Doubt::LooseVersion, row.rowid);
        }
    }
    return out;
}

// Page numbers as a note lists them: "strona 7", "strony 7, 9".
QString pagesText(const std::vector<qint64> &pages)
{
    QStringList numbers;
    for (const qint64 page : pages)
        numbers << QString::number(page);
    return (pages.size() == 1 ? QStringLiteral("strona %1") : QStringLiteral("strony %1"))
        .arg(numbers.join(QStringLiteral(", ")));
}

// The rows written of `table` whose data runs on overflow pages, as its
// tree in the damaged file shows them, sorted.
std::vector<qint64> overflowRowsWritten(DamagedFile &file, Database &target, const SchemaObject &table)
{
    std::vector<qint64> out;
    const std::vector<qint64> written = writtenRowids(target, table.name);
    stored::walkTableTree(file.pages, table.rootPage, [&](qint64 leaf, const QByteArray &, const stored::PageHeader &h) {
        if (h.kind != stored::TableLeaf)
            return;
        for (const LooseRow &row : leafRows(file.pages, leaf))
            if (!row.overflow.empty() && std::binary_search(written.begin(), written.end(), row.rowid))
                out.push_back(row.rowid);
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The one verdict on a table: its rows are vouched for only where nothing
// in its family (its tree, every index of it) is named by the check as
// disagreeing with them or shows them older. An index the check names for
// its entries (rows it lacks or repeats, a count of entries not the
// tree's), unless it lists exactly the rows written (the tree lost them,
// and they were put back from the pages), is a page of the same file
// standing in another state than the table's: rebuilding it says how the
// copy was made, not that the rows are the last committed ones. Returns
// what speaks against the rows (empty: nothing).
// `checked`: the indexes of the table the check names for their entries.
// `loose`: the pages no tree reaches that hold rows of its shape.
QString familyVerdict(DamagedFile &file, Database &target, const ProofInput &input, const WrittenTable &table,
                      const std::vector<const SchemaObject *> &checked, const std::vector<qint64> &loose)
{
    QStringList named;
    for (const SchemaObject *index : checked)
        if (!listsExactly(file, target, *index))
            named << index->name;
    const SchemaObject *tree = objectNamed(*input.objects, QStringLiteral("table"), table.name);
    const std::vector<qint64> older =
        file.pagesRead && tree ? olderLeaves(file.pages, tree->rootPage, table.rows.inDoubt) : std::vector<qint64>{};
    if (named.isEmpty() && older.empty() && loose.empty())
        return {};
    QStringList against;
    if (!loose.empty())
        against << QStringLiteral("%1 pliku, do %2 nie prowadzi drzewo żadnej tabeli, %3 wiersze o kształcie jej "
                                  "wierszy (zapis zmiany, do której %4, dotarł do pliku tylko w części)")
                       .arg(pagesText(loose), loose.size() == 1 ? QStringLiteral("której") : QStringLiteral("których"),
                            loose.size() == 1 ? QStringLiteral("zawiera") : QStringLiteral("zawierają"),
                            loose.size() == 1 ? QStringLiteral("należała") : QStringLiteral("należały"));
    if (!named.isEmpty())
        against << (named.size() == 1
                        ? QStringLiteral("sprawdzenie spójności wskazuje, że indeks %1 nie zgadza się z wierszami "
                                         "tabeli (indeks zbudowano od nowa)")
                        : QStringLiteral("sprawdzenie spójności wskazuje, że indeksy %1 nie zgadzają się z wierszami "
                                         "tabeli (indeksy zbudowano od nowa)"))
                           .arg(named.join(QStringLiteral(", ")));
    if (!older.empty()) {
        QStringList numbers;
        for (const qint64 page : older)
            numbers << QString::number(page);
        against << QStringLiteral("indeks tabeli przeczy wierszowi %1 %2, więc wiersze %3 mogą być starszymi "
                                  "wersjami")
                       .arg(older.size() == 1 ? QStringLiteral("strony") : QStringLiteral("stron"),
                            numbers.join(QStringLiteral(", ")),
                            older.size() == 1 ? QStringLiteral("tej strony") : QStringLiteral("tych stron"));
    }
    return QStringLiteral("Tabela %1: %2; wierszy tabeli nie da się potwierdzić: przepisano je tak, jak pokazuje je "
                          "plik, ale mogą być w starszej wersji, niż zapisano ostatnio, a niektórych może brakować "
                          "(porównaj z kopią bazy sprzed naprawy).")
        .arg(table.name, against.join(QStringLiteral("; ")));
}

} // namespace

std::set<qint64> rowsAgainstTreeKeys(const StoredPages &pages, qint64 root)
{
    TreeKeys walk(pages, root);
    walk.visit(root, std::nullopt, std::nullopt, 0);
    return std::move(walk.rows);
}

Witnesses proveWritten(DamagedFile &file, Database &target, const ProofInput &input, std::vector<WrittenTable> &tables,
                       RepairReport &report)
{
    const Findings &findings = *input.findings;
    const std::vector<SchemaObject> &objects = *input.objects;
    QStringList witnesses;
    QSet<QString> indexesNoted = input.indexesNoted;

    // Every page no tree reaches, by what it holds: a table's rows are held
    // against the rows written.
    const LooseWeighing loose = weighLoose(file, target, input, tables, report);

    // Every entry of every index against the rows written: a row an entry
    // contradicts goes out again, in doubt.
    if (file.pagesRead && !findings.clean && file.pages.textEncoding() == 1) {
        for (WrittenTable &table : tables) {
            const SchemaObject *o = objectNamed(objects, QStringLiteral("table"), table.name);
            if (!o || isWithoutRowid(o->sql))
                continue;
            const EntryWitness witness = entriesOf(file, target, input, table);
            for (const auto &[rowid, index] : witness.contradicted) {
                target.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(table.name)), {rowid});
                --table.rows.copied;
                --table.written;
                --report.rowsCopied;
                ++report.rowsInDoubt;
                table.rows.inDoubt.add(Doubt::OtherKeys, rowid);
                table.rows.inDoubt.otherKeysIndex = index;
                // The index agreed with the rows it listed: not damaged,
                // and what the check says of it the rows in doubt explain.
                table.rows.damagedIndexes.removeAll(index);
                indexesNoted.insert(index);
            }
            for (const auto &[index, count] : witness.unexplained)
                witnesses << witnessNote(QStringLiteral("indeks %1 tabeli %2 wymienia wierszy: %3 (np. nr %4), których "
                                                        "nie ma w naprawionej bazie ani wśród niepewnych, a ich "
                                                        "utraty nie policzono")
                                             .arg(index, table.name)
                                             .arg(count.first)
                                             .arg(count.second));
        }
    }

    // The trees the check names: their interior pages' keys against their
    // leaves, their counters, and the rows the check names in them.
    std::map<qint64, const WrittenTable *> treeOf;   // a page of a named tree: its table
    if (file.pagesRead) {
        const std::set<qint64> structure = stored::reachedPages(file.pages, {});
        for (const WrittenTable &table : tables) {
            if (!input.treesNamed.count(table.name))
                continue;
            const SchemaObject *o = objectNamed(objects, QStringLiteral("table"), table.name);
            if (!o || isWithoutRowid(o->sql))
                continue;
            for (const qint64 page : stored::reachedPages(file.pages, {o->rootPage}))
                if (!structure.count(page))
                    treeOf.emplace(page, &table);
            const std::vector<qint64> written = writtenRowids(target, table.name);
            const std::set<qint64> against = rowsAgainstTreeKeys(file.pages, o->rootPage);
            std::vector<qint64> both;
            std::set_intersection(against.begin(), against.end(), written.begin(), written.end(),
                                  std::back_inserter(both));
            if (!both.empty())
                witnesses << witnessNote(QStringLiteral("klucze stron wewnętrznych drzewa tabeli %1 wykluczają wiersze "
                                                        "jej liści, a przepisano ich: %2 (np. nr %3)")
                                             .arg(table.name)
                                             .arg(both.size())
                                             .arg(both.front()));
            if (const std::optional<qint64> counter = autoincrementCounter(file.source, o->name, o->sql);
                counter && !written.empty() && written.back() > *counter)
                witnesses << witnessNote(QStringLiteral("przepisano wiersz nr %1 tabeli %2, większy niż jej licznik "
                                                        "AUTOINCREMENT (%3)")
                                             .arg(written.back())
                                             .arg(table.name)
                                             .arg(*counter));
        }
    }

    // Every line of the integrity check.
    auto accounted = [](const WrittenTable &table) {
        return table.rows.inDoubt.total() > 0 || table.rows.lost > 0 || table.rows.lostAtLeast || table.rows.treeLost;
    };
    QStringList unexplained;
    if (!input.checkFailure.isEmpty())
        unexplained << QStringLiteral("sprawdzenie spójności nie doszło do końca");
    if (!findings.listed || !findings.pagesKnown)
        unexplained << QStringLiteral("sprawdzenie spójności nie wymieniło wszystkich problemów");
    if (findings.other)
        unexplained << QStringLiteral("sprawdzenie spójności wskazuje problem poza stronami drzew");
    // A second reference to a page that a list of free pages which
    // disagrees with the file names is that list's damage.
    static const QRegularExpression secondReference(QStringLiteral("2nd reference to page (\\d+)"));
    static const QRegularExpression rowidNamed(QStringLiteral("\\bRowid (\\d+)"));
    for (const auto &[page, problem] : findings.onPages) {
        const QRegularExpressionMatch m = secondReference.match(problem);
        if (m.hasMatch() && input.badList.count(m.captured(1).toLongLong()))
            continue;
        if (findings.pageIndex.count(page))
            continue;
        const auto tree = treeOf.find(page);
        // A row the check names in a tree is not one written as the tree
        // shows it.
        if (const QRegularExpressionMatch row = rowidNamed.match(problem); row.hasMatch() && tree != treeOf.end()) {
            const qint64 rowid = row.captured(1).toLongLong();
            if (target.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ?").arg(quoteName(tree->second->name)),
                              {rowid})
                    .toLongLong()
                > 0) {
                unexplained << QStringLiteral("sprawdzenie spójności wskazuje wiersz nr %1 tabeli %2 (%3), a przepisano "
                                              "go")
                                   .arg(rowid)
                                   .arg(tree->second->name, problem);
                continue;
            }
        }
        if (input.countedPages.count(page) || (tree != treeOf.end() && accounted(*tree->second)))
            continue;
        unexplained << QStringLiteral("sprawdzenie spójności wskazuje stronę %1 (%2)%3")
                           .arg(page)
                           .arg(problem,
                                tree != treeOf.end() ? QStringLiteral(" drzewa tabeli %1").arg(tree->second->name)
                                                     : QString());
    }
    for (const QString &table : findings.kindsMisplaced)
        if (!input.misfits.count(table))
            unexplained << QStringLiteral("sprawdzenie spójności wskazuje w tabeli %1 wartości innego rodzaju, niż "
                                          "przyjmują jej kolumny")
                               .arg(table);
    // An index the check names: found damaged, counted against, or its
    // table's rows in doubt or counted lost.
    auto tableOf = [&](const QString &index) -> const WrittenTable * {
        const SchemaObject *o = objectNamed(objects, QStringLiteral("index"), index);
        for (const WrittenTable &table : tables)
            if (o && table.name == o->table)
                return &table;
        return nullptr;
    };
    for (const QSet<QString> *named : {&findings.indexesLacking, &findings.indexesMiscounted})
        for (const QString &index : *named) {
            const WrittenTable *table = tableOf(index);
            if (!indexesNoted.contains(index) && !(table && accounted(*table)))
                unexplained << QStringLiteral("sprawdzenie spójności wskazuje indeks %1").arg(index);
        }
    unexplained.removeDuplicates();
    Witnesses out;
    out.others = witnesses;
    out.weighedPages = loose.weighed;
    // A lost write no table explains: a list of free pages the check names
    // or that disagrees with the file, a page no tree reaches that holds no
    // table's rows. The commit it was part of may have changed any table.
    QStringList lostWrite;
    // (A file cut short lost the pages the list names past its end.)
    if ((findings.freeListNamed || !input.badList.empty()) && !(file.pagesRead && file.pages.cutShort()))
        lostWrite << QStringLiteral("lista wolnych stron nie zgadza się z resztą pliku");
    if (!loose.noTable.empty())
        lostWrite << QStringLiteral("%1, do %2 nie prowadzi drzewo żadnej tabeli, nie %3 wierszy żadnej tabeli")
                         .arg(pagesText(loose.noTable),
                              loose.noTable.size() == 1 ? QStringLiteral("której") : QStringLiteral("których"),
                              loose.noTable.size() == 1 ? QStringLiteral("zawiera") : QStringLiteral("zawierają"));
    if (!lostWrite.isEmpty()) {
        report.olderAny = true;
        out.others << QStringLiteral("Plik nosi ślad zapisu, który dotarł do niego tylko w części (%1). Zmiana, do "
                                     "której należał, mogła dotyczyć każdej tabeli, więc żadnej nie da się potwierdzić: "
                                     "wiersze przepisano tak, jak pokazuje je plik, ale mogą być w starszej wersji, niż "
                                     "zapisano ostatnio (porównaj z kopią bazy sprzed naprawy).")
                          .arg(lostWrite.join(QStringLiteral("; ")));
        // Such a commit may have rewritten a row's overflow pages and not
        // its own page, or the other way round: those rows are proven only
        // with their chains, which nothing here vouches for.
        if (file.pagesRead)
            for (const WrittenTable &table : tables) {
                const SchemaObject *o = objectNamed(objects, QStringLiteral("table"), table.name);
                if (!o || isWithoutRowid(o->sql))
                    continue;
                const std::vector<qint64> rows = overflowRowsWritten(file, target, *o);
                if (rows.empty())
                    continue;
                QStringList numbers;
                for (std::size_t i = 0; i < rows.size() && i < 10; ++i)
                    numbers << QString::number(rows[i]);
                out.tables << QStringLiteral("Tabela %1: wierszy, których dane ciągną się na stronach przepełnienia: "
                                             "%2 (nr %3%4); zapis, który nie dotarł do pliku, mógł zmienić część tych "
                                             "stron, więc dalszy ciąg danych tych wierszy może pochodzić z innej wersji "
                                             "niż ich początek. Przepisano je tak, jak pokazuje je plik; porównaj je z "
                                             "kopią bazy sprzed naprawy.")
                                  .arg(table.name)
                                  .arg(rows.size())
                                  .arg(numbers.join(QStringLiteral(", ")),
                                       rows.size() > 10 ? QStringLiteral(" i inne") : QString());
            }
    }
    // One verdict on each table.
    std::map<QString, std::vector<const SchemaObject *>> checked = indexesChecked(objects, findings);
    for (const WrittenTable &table : tables) {
        const auto pages = loose.pagesOf.find(table.name);
        if (const QString against = familyVerdict(file, target, input, table, checked[table.name],
                                                  pages != loose.pagesOf.end() ? pages->second : std::vector<qint64>{});
            !against.isEmpty()) {
            out.tables << against;
            report.olderTables << table.name;
        }
    }
    for (const QString &line : unexplained)
        out.checkLines << witnessNote(line);
    return out;
}

} // namespace platform::db::repair
