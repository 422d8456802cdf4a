/*
 * Implements the shared parts of the row sources: skipping, finding a column by name, reading rows
 * held in memory, and creating query-backed sources on demand.
 */
#include "platform/report/rowsource.h"

namespace platform::report {

bool RowSource::skip(qint64 rows)
{
    for (qint64 i = 0; i < rows; ++i)
        if (!next())
            return false;
    return true;
}

int RowSource::find(const QString &name) const
{
    // Exact names are tried over all columns first, so "Numer" picks a column "Numer" even when
    // "kadok.Numer" stands before it.
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        // "Numer" finds "kadok.Numer".
        for (int i = 0; i < n; ++i) {
            const QString c = columnName(i);
            const qsizetype d = c.lastIndexOf(QLatin1Char('.'));
            if (d >= 0 && QStringView(c).mid(d + 1).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    // "kadok.Numer" finds "Numer".
    const QString bare = name.mid(dot + 1);
    // Only a column without a table matches here: "kadok.Numer" never finds "inny.Numer".
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(bare, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant VectorRows::value(int index) const
{
    // The position is -1 until the first next(), and past the end after the last; both read as
    // Null.
    if (m_pos < 0 || m_pos >= qint64(m_rows.size()))
        return {};
    return m_rows[size_t(m_pos)].value(index);
}

QueryRows::QueryRows(db::Database &database, const QString &sql, const db::Params &params)
    : m_cursor(database.cursor(sql, params))
{
}

RowSourceFactory queryRows(db::Database &database, const QString &sql, const db::Params &params)
{
    // The query text and parameters are copied into the factory, the database is only referenced.
    return [&database, sql, params]() -> std::unique_ptr<RowSource> {
        return std::make_unique<QueryRows>(database, sql, params);
    };
}

} // namespace platform::report
