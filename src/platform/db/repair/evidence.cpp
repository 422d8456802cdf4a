#include "platform/db/repair/evidence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

std::vector<QByteArray> TableEvidence::keysOf(const KeyOf &keyOf) const
{
    std::vector<QByteArray> keys;
    keys.reserve(m_whole.size());
    for (const IndexRows *whole : m_whole)
        keys.push_back(whole->keyColumns.empty() ? QByteArray() : keyOf(whole->keyColumns));
    return keys;
}

bool TableEvidence::listedElsewhere(qint64 rowid, const std::vector<QByteArray> &keys,
                                    const std::vector<qint64> &shown) const
{
    if (m_byKey.empty()) {
        m_byKey.resize(m_whole.size());
        for (std::size_t i = 0; i < m_whole.size(); ++i)
            if (!m_whole[i]->keyColumns.empty())
                for (std::size_t r = 0; r < m_whole[i]->rowids.size(); ++r)
                    m_byKey[i].emplace(m_whole[i]->keys[r].toByteArray(), m_whole[i]->rowids[r]);
    }
    for (std::size_t i = 0; i < m_whole.size() && i < keys.size(); ++i) {
        if (m_whole[i]->keyColumns.empty())
            continue;
        const auto [from, to] = m_byKey[i].equal_range(keys[i]);
        for (auto it = from; it != to; ++it)
            if (it->second != rowid && !std::binary_search(shown.begin(), shown.end(), it->second))
                return true;
    }
    return false;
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

} // namespace platform::db::repair
