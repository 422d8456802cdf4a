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

TableEvidence::TableEvidence(const std::vector<IndexRows> &indexes, const Findings &findings)
{
    for (const IndexRows &index : indexes)
        if (index.scanned && index.whole && !index.repeated && !indexPagesDamaged(findings, index.name))
            m_whole.push_back(&index);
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
    bool listed = false;   // by its rowid (from the tree) or with its key values (from a loose page)
    for (const IndexRows *whole : m_whole) {
        const Listing l = listing(*whole, rowid, keyOf);
        if (l == Listing::Other) {
            if (index)
                *index = whole->name;
            return Doubt::OtherKeys;
        }
        listed = listed || (loose ? l == Listing::Same : l != Listing::Absent);
    }
    return listed ? Doubt::None : loose ? Doubt::NotNamed : Doubt::Unlisted;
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

Doubt RowRule::weigh(const ShownRow &row, QString *index) const
{
    // 1. Another table's page in its tree.
    if (row.where != Shown::Loose && m_c.foreign && m_c.foreign->rowids.count(row.rowid))
        return Doubt::Foreign;
    // 2. A leaf two trees show, one of them named damaged.
    if (row.where != Shown::Loose && m_c.shared && m_c.shared->rowids.count(row.rowid))
        return Doubt::SameLeaf;
    // 3. Values of a kind the table's columns refuse.
    if (!row.fits)
        return Doubt::Misfit;
    // 4. A freed page in its overflow chain, or a text no row holds.
    if (!row.textWhole)
        return Doubt::FreedOverflow;
    if (row.overflow && m_c.freed
        && std::any_of(row.overflow->begin(), row.overflow->end(), [&](qint64 page) { return m_c.freed->count(page); }))
        return Doubt::FreedOverflow;
    // 5. A page no tree reaches: its overflow pages its own.
    if (row.where == Shown::Loose && m_c.pages && m_c.reached
        && !overflowOwn(*m_c.pages, row.overflow ? *row.overflow : std::vector<qint64>{}, *m_c.reached))
        return Doubt::LooseOverflow;
    // 6. The table's whole indexes.
    if (!m_c.evidence)
        return Doubt::None;
    return row.where == Shown::Loose ? m_c.evidence->looseRow(row.rowid, row.key, index)
                                     : m_c.evidence->treeRow(row.rowid, row.key, index);
}

} // namespace platform::db::repair
