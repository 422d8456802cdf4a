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

TableEvidence::ColumnKeys TableEvidence::columnKeys(const KeyOf &keyOf) const
{
    ColumnKeys keys;
    keys.reserve(m_whole.size());
    for (const IndexRows *whole : m_whole) {
        std::vector<QByteArray> columns;
        columns.reserve(whole->keyColumns.size());
        for (const int c : whole->keyColumns)
            columns.push_back(c < 0 ? QByteArray() : keyOf({c}));
        keys.push_back(std::move(columns));
    }
    return keys;
}

namespace {

// The key values an entry at `rowid` holds for a row of these column keys
// (a key column that is the rowid holds the entry's own).
QByteArray keyAt(const std::vector<QByteArray> &columns, const std::vector<int> &keyColumns, qint64 rowid)
{
    QByteArray key;
    for (std::size_t c = 0; c < columns.size() && c < keyColumns.size(); ++c)
        key += keyColumns[c] < 0 ? integerKey(rowid) : columns[c];
    return key;
}

} // namespace

std::vector<std::optional<qint64>> TableEvidence::lostEntries(const std::vector<ColumnKeys> &rows,
                                                              const std::vector<qint64> &shown) const
{
    std::vector<std::optional<qint64>> out(rows.size());
    if (rows.empty())
        return out;
    // The indexes that can identify an entry by the row's values: keyed on
    // its columns alone (an index holding the rowid in its key holds the
    // entry's old one there, not the row's).
    std::vector<std::size_t> identifying;
    for (std::size_t i = 0; i < m_whole.size(); ++i) {
        const std::vector<int> &columns = m_whole[i]->keyColumns;
        if (!columns.empty() && std::none_of(columns.begin(), columns.end(), [](int c) { return c < 0; }))
            identifying.push_back(i);
    }
    // Of each such index: its lost entries by key values, and how many of
    // the rows have each key value.
    std::vector<std::multimap<QByteArray, qint64>> lost(m_whole.size());
    std::vector<std::map<QByteArray, int>> rowsWith(m_whole.size());
    for (const std::size_t i : identifying) {
        const IndexRows &index = *m_whole[i];
        for (std::size_t r = 0; r < index.rowids.size(); ++r)
            if (!std::binary_search(shown.begin(), shown.end(), index.rowids[r]))
                lost[i].emplace(index.keys[r].toByteArray(), index.rowids[r]);
        for (const ColumnKeys &row : rows)
            ++rowsWith[i][keyAt(row[i], index.keyColumns, 0)];
    }
    std::map<qint64, int> claims;
    for (std::size_t u = 0; u < rows.size(); ++u) {
        std::optional<qint64> entry;
        bool agree = true;
        for (const std::size_t i : identifying) {
            const QByteArray key = keyAt(rows[u][i], m_whole[i]->keyColumns, 0);
            if (rowsWith[i][key] != 1)
                continue;
            const auto [from, to] = lost[i].equal_range(key);
            if (from == to || std::next(from) != to)
                continue;
            agree = agree && (!entry || *entry == from->second);
            entry = from->second;
        }
        if (!entry || !agree)
            continue;
        bool everyIndex = true;
        for (std::size_t j = 0; j < m_whole.size() && everyIndex; ++j) {
            const IndexRows &index = *m_whole[j];
            const auto at = std::lower_bound(index.rowids.begin(), index.rowids.end(), *entry);
            everyIndex = at != index.rowids.end() && *at == *entry
                         && (index.keyColumns.empty()
                             || index.keys[std::size_t(at - index.rowids.begin())]
                                    == keyAt(rows[u][j], index.keyColumns, *entry));
        }
        if (everyIndex) {
            out[u] = entry;
            ++claims[*entry];
        }
    }
    for (std::optional<qint64> &entry : out)
        if (entry && claims[*entry] > 1)
            entry.reset();
    return out;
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
