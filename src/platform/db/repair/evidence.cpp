#include "platform/db/repair/evidence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace platform::db::repair {

namespace {

QByteArray tagged(char tag, const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 5);
    out += tag;
    const quint32 n = quint32(bytes.size());
    out.append(reinterpret_cast<const char *>(&n), sizeof n);
    out += bytes;
    return out;
}

QByteArray integerKey(qint64 v)
{
    QByteArray out(1, 'i');
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
    return out;
}

QByteArray realKey(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && v >= -9.2e18 && v <= 9.2e18)
        return integerKey(qint64(v));
    QByteArray out(1, 'r');
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
    return out;
}

// Whether key values as keyValue gives them, one after another, hold a
// NULL (which a unique index lets any number of rows have).
bool holdsNull(QByteArrayView key)
{
    qsizetype at = 0;
    while (at < key.size()) {
        switch (key[at]) {
        case 'n': return true;
        case 'i':
        case 'r': at += 9; break;
        default: {
            quint32 n = 0;
            if (at + 5 > key.size())
                return false;
            std::memcpy(&n, key.data() + at + 1, sizeof n);
            at += 5 + qsizetype(n);
        }
        }
    }
    return false;
}

} // namespace

QByteArray keyValue(const Statement &row, int column)
{
    switch (row.type(column)) {
    case Statement::Type::Null: return QByteArray(1, 'n');
    case Statement::Type::Integer: return integerKey(row.integer(column));
    case Statement::Type::Real: return realKey(row.real(column));
    case Statement::Type::Text: return tagged('t', row.utf8(column).toByteArray());
    case Statement::Type::Blob: return tagged('b', row.utf8(column).toByteArray());
    }
    return QByteArray(1, 'n');
}

QByteArray keyValue(const stored::Field &field)
{
    switch (field.kind) {
    case stored::Field::Null: return QByteArray(1, 'n');
    case stored::Field::Integer: return integerKey(field.integer);
    case stored::Field::Real: return realKey(field.real);
    case stored::Field::Text: return tagged('t', field.bytes);
    case stored::Field::Blob: return tagged('b', field.bytes);
    }
    return QByteArray(1, 'n');
}

qint64 Doubts::count(Doubt why) const
{
    qint64 n = 0;
    for (const auto &row : rows)
        n += row.second == why;
    return n;
}

std::vector<qint64> Doubts::rowids() const
{
    std::vector<qint64> out;
    out.reserve(rows.size());
    for (const auto &row : rows)
        out.push_back(row.first);
    return out;
}

bool wholeIndex(const IndexRows &index, const Findings &findings)
{
    return index.scanned && index.whole && !index.repeated && !indexPagesDamaged(findings, index.name);
}

TableEvidence::TableEvidence(const std::vector<IndexRows> &indexes, const Findings &findings)
{
    for (const IndexRows &index : indexes)
        if (wholeIndex(index, findings))
            m_whole.push_back(&index);
    // The rowids a whole unique index lists under key values it lists
    // under another rowid as well.
    for (const IndexRows *index : m_whole) {
        if (!index->unique || index->keyColumns.empty())
            continue;
        std::vector<std::size_t> byKey(index->rowids.size());
        for (std::size_t i = 0; i < byKey.size(); ++i)
            byKey[i] = i;
        std::sort(byKey.begin(), byKey.end(),
                  [&](std::size_t a, std::size_t b) { return index->keys[a] < index->keys[b]; });
        for (std::size_t i = 1; i < byKey.size(); ++i)
            if (index->keys[byKey[i]] == index->keys[byKey[i - 1]] && !holdsNull(index->keys[byKey[i]])) {
                m_sharedKeys.insert(index->rowids[byKey[i]]);
                m_sharedKeys.insert(index->rowids[byKey[i - 1]]);
                m_sharedKeyIndex = index->name;
            }
    }
}

TableEvidence::Listing TableEvidence::listing(const IndexRows &index, qint64 rowid, const KeyOf &keyOf) const
{
    const auto at = std::lower_bound(index.rowids.begin(), index.rowids.end(), rowid);
    if (at == index.rowids.end() || *at != rowid)
        return Listing::Absent;
    if (index.keyColumns.empty())
        return Listing::Unknown;
    return index.keys[std::size_t(at - index.rowids.begin())] == keyOf(index.keyColumns) ? Listing::Same
                                                                                          : Listing::Other;
}

Doubt TableEvidence::weigh(qint64 rowid, const KeyOf &keyOf, QString *index, bool loose) const
{
    if (m_whole.empty())
        return Doubt::None;
    // Every whole index lists it, at its rowid, with its key values.
    bool named = false;   // with its key values, by one at least
    for (const IndexRows *whole : m_whole) {
        switch (listing(*whole, rowid, keyOf)) {
        case Listing::Absent:
            return loose ? Doubt::NotNamed : Doubt::Unlisted;
        case Listing::Other:
            if (index)
                *index = whole->name;
            return Doubt::OtherKeys;
        case Listing::Same:
            named = true;
            break;
        case Listing::Unknown:
            break;
        }
    }
    return loose && !named ? Doubt::NotNamed : Doubt::None;
}

bool TableEvidence::listsAnother(qint64 rowid, const KeyOf &keyOf) const
{
    bool other = false;
    bool same = false;
    for (const IndexRows *whole : m_whole)
        switch (listing(*whole, rowid, keyOf)) {
        case Listing::Same: same = true; break;
        case Listing::Other:
            // A unique key other than the row's is another row's.
            if (whole->unique)
                return true;
            other = true;
            break;
        default: break;
        }
    return other && !same;
}

bool overflowOwn(const StoredPages &pages, const std::vector<qint64> &overflow, const std::set<qint64> &reached)
{
    std::set<qint64> seen;
    for (const qint64 page : overflow)
        if (reached.count(page) || !seen.insert(page).second)
            return false;
    if (overflow.empty())
        return true;
    const std::optional<QByteArray> last = pages.page(overflow.back());
    return last && last->size() >= 4 && last->startsWith(QByteArray(4, '\0'));
}

std::set<qint64> freedPages(const StoredPages &pages, const std::set<qint64> &disagreeing)
{
    // The structure's own pages and the list as the header and its trunks
    // give it, less a list that disagrees.
    std::set<qint64> freed = stored::reachedPages(pages, {});
    for (const qint64 page : disagreeing)
        freed.erase(page);
    return freed;
}

bool TreePages::another(qint64 root, qint64 page) const
{
    if (!m_owner) {
        m_owner.emplace();
        const std::set<qint64> structure = stored::reachedPages(m_pages, {});
        for (const qint64 tree : m_roots)
            for (const qint64 n : stored::reachedPages(m_pages, {tree}))
                if (!structure.count(n))
                    if (const auto [at, first] = m_owner->emplace(n, tree); !first && at->second != tree)
                        at->second = 0;
    }
    const auto at = m_owner->find(page);
    return at != m_owner->end() && at->second != root;
}

Doubt RowRule::weigh(const ShownRow &row, QString *index) const
{
    // 1. Another table's page in its tree.
    if (row.where != Shown::Loose && m_c.foreign && m_c.foreign->rowids.count(row.rowid))
        return Doubt::Foreign;
    // 2. The table's AUTOINCREMENT counter: every insert writes it, so a
    //    rowid above it, or a leaf of its tree that shows one, is not its own.
    if ((m_c.sequence && row.rowid > *m_c.sequence)
        || (row.where != Shown::Loose && m_c.beyondSequence && m_c.beyondSequence->count(row.rowid)))
        return Doubt::Sequence;
    // 3. A leaf two trees show, one of them named damaged.
    if (row.where != Shown::Loose && m_c.shared && m_c.shared->rowids.count(row.rowid))
        return Doubt::SameLeaf;
    // 4. Values of a kind the table's columns refuse.
    if (!row.fits)
        return Doubt::Misfit;
    // 5. A freed page in its overflow chain; a text holding a zero byte
    //    on a page no tree reaches, or read through another tree's page.
    if (!row.textWhole
        && (row.where == Shown::Loose
            || (row.overflow && m_c.trees && std::any_of(row.overflow->begin(), row.overflow->end(), [&](qint64 page) {
                    return m_c.trees->another(m_c.root, page);
                }))))
        return Doubt::FreedOverflow;
    if (row.overflow && m_c.freed
        && std::any_of(row.overflow->begin(), row.overflow->end(), [&](qint64 page) { return m_c.freed->count(page); }))
        return Doubt::FreedOverflow;
    // 6. A page no tree reaches: its overflow pages its own.
    if (row.where == Shown::Loose && m_c.pages && m_c.reached
        && !overflowOwn(*m_c.pages, row.overflow ? *row.overflow : std::vector<qint64>{}, *m_c.reached))
        return Doubt::LooseOverflow;
    // 7. A leaf its parent's keys exclude, or one rewritten with it.
    if (row.where != Shown::Loose && m_c.againstKeys && m_c.againstKeys->count(row.rowid))
        return Doubt::TreeKeys;
    // 8. The table's whole indexes: every one lists it.
    if (!m_c.evidence)
        return Doubt::None;
    return row.where == Shown::Loose ? m_c.evidence->looseRow(row.rowid, row.key, index)
                                     : m_c.evidence->treeRow(row.rowid, row.key, index);
}

} // namespace platform::db::repair
