#pragma once

// The rows a report reads: forward only, one row at a time, columns by name.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace platform::report {

class RowSource {
public:
    virtual ~RowSource() = default;
    // Moves to the next row; false after the last.
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int index) const = 0;
    // The current row's value (a null QVariant for Null).
    virtual QVariant value(int index) const = 0;
    // Skips `rows` rows; false when the rows ended first.
    virtual bool skip(qint64 rows);

    // The column of `name`: an exact match (case ignored) first, then a
    // column "table.name" for a name without a table, then the column
    // "name" for "table.name"; -1 when none.
    int find(const QString &name) const;
};

using RowSourceFactory = std::function<std::unique_ptr<RowSource>()>;

// Rows held in memory (tests, small sources).
class VectorRows : public RowSource {
public:
    VectorRows(QStringList columns, std::vector<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    bool next() override { return ++m_pos < qint64(m_rows.size()); }
    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int index) const override { return m_columns.value(index); }
    QVariant value(int index) const override;
private:
    QStringList m_columns;
    std::vector<QVariantList> m_rows;
    qint64 m_pos = -1;
};

// A query's rows through a forward cursor of the database layer.
class QueryRows : public RowSource {
public:
    QueryRows(db::Database &database, const QString &sql, const db::Params &params);
    bool next() override { return m_cursor.next(); }
    int columnCount() const override { return m_cursor.fieldCount(); }
    QString columnName(int index) const override { return m_cursor.fieldName(index); }
    QVariant value(int index) const override { return m_cursor.value(index); }
private:
    db::Cursor m_cursor;
};

// A factory that runs the query anew for each pass. The database must
// outlive the report.
RowSourceFactory queryRows(db::Database &database, const QString &sql, const db::Params &params = {});

} // namespace platform::report
