#pragma once

// The indexes of a table as they read: a scan of each alone, and the rowids
// it lists.

#include "platform/db/database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::db::repair {

// A whole index scan: its own columns in its own order, so that the engine
// reads the index alone (a scan without an order finds no plan for an
// index as wide as its table's rows). An index on an expression is ordered
// by its terms as written, which the engine matches to the index; empty
// when they cannot be read. Each row gives the rowid, then the index's key
// values as the index holds them, of the table's columns `keyColumns` names
// (-1: the rowid); an index on an expression gives the rowid alone.
QString indexScan(Database &db, const QString &table, const QString &index, std::vector<int> *keyColumns = nullptr);

// The terms of an index's key as a query of its table computes them, one
// for each key column in order: a column, the rowid, or an expression as
// the index's text writes it; empty when they cannot be read.
QStringList indexKeyTerms(Database &db, const QString &index);

// The indexes of a table that cover every row (no partial ones), with
// whether each is unique.
std::vector<std::pair<QString, bool>> wholeIndexes(Database &db, const QString &table);

// The key values of an index's entries, one after another in one block.
// The repair reads every index of a table at once: a QByteArray of its own
// for each entry took some 90 bytes besides its values' (over 100 MB for a
// cash register of 160,000 documents and its seven indexes).
class KeyList {
public:
    void push_back(QByteArrayView key)
    {
        m_bytes.append(key);
        m_ends.push_back(m_bytes.size());
    }
    QByteArrayView operator[](std::size_t i) const
    {
        const qsizetype from = i == 0 ? 0 : m_ends[i - 1];
        return QByteArrayView(m_bytes.constData() + from, m_ends[i] - from);
    }
    std::size_t size() const { return m_ends.size(); }
    void reserve(std::size_t entries, qsizetype bytes)
    {
        m_ends.reserve(entries);
        m_bytes.reserve(bytes);
    }
    qsizetype bytes() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends;
};

// One index of a table as it reads: the rowids it lists, sorted.
struct IndexRows {
    QString name;
    bool scanned = true;             // a scan of it alone could be formed
    bool whole = false;              // read to its end
    bool repeated = false;           // a rowid listed more than once
    bool unique = false;             // no two rows may have its key values
    std::vector<qint64> rowids;      // each once
    std::vector<int> keyColumns;     // the table's columns its keys hold (-1: the rowid); none: an expression
    KeyList keys;                    // of each rowid: the key values it lists (keyOf), where keyColumns are known
};

// Every index of the table (but partial ones) as it reads. Pages of an
// index lie apart from those of its table, so it still counts the rows of
// a damaged table page.
std::vector<IndexRows> readIndexes(Database &source, const QString &table);

// The indexes of one table (readIndexes), read when first asked for; get()
// gives the rowids of the first that reads to its end.
class ListedRowids {
public:
    ListedRowids(Database &source, QString table) : m_source(source), m_table(std::move(table)) {}
    const std::optional<std::vector<qint64>> &get()
    {
        read();
        return m_rowids;
    }
    const std::vector<IndexRows> &all()
    {
        read();
        return m_indexes;
    }

private:
    void read()
    {
        if (m_read)
            return;
        m_read = true;
        m_indexes = readIndexes(m_source, m_table);
        for (const IndexRows &index : m_indexes)
            if (index.whole) {
                m_rowids = index.rowids;
                break;
            }
    }

    Database &m_source;
    QString m_table;
    bool m_read = false;
    std::vector<IndexRows> m_indexes;
    std::optional<std::vector<qint64>> m_rowids;
};

// The indexes of each table, read once when first asked for.
class ListedByTable {
public:
    explicit ListedByTable(Database &source) : m_source(source) {}
    ListedRowids &of(const QString &table)
    {
        auto &listed = m_tables[table];
        if (!listed)
            listed = std::make_unique<ListedRowids>(m_source, table);
        return *listed;
    }

private:
    Database &m_source;
    std::map<QString, std::unique_ptr<ListedRowids>> m_tables;
};

} // namespace platform::db::repair
