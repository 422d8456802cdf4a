/*
 * Gives access to query results in two ways: RecordSet holds its rows in memory and moves a
 * position over them freely, while Cursor steps a Statement forward and reads the row it stands
 * on. Both look fields up through a hash of case-folded names built at construction, and both
 * raise the same errors for a missing row or an unknown name. A Cursor needs a next() that
 * returned true before its values can be read.
 */
#include "platform/db/database.h"

namespace platform::db {

namespace {

DbError noCurrentRecord()
{
    return DbError(err::NoCurrentRecord, QStringLiteral("Brak bieżącego rekordu."));
}

DbError unknownField(const QString &name)
{
    return DbError(err::InvalidArgument,
                   QStringLiteral("Nie znaleziono pola „%1” w zestawie rekordów.").arg(name));
}

// Of names equal but for case the first wins: "Id", "name", "ID" gives id 0 and name 1, so the
// third column is reachable by number only.
QHash<QString, int> indexColumns(const QStringList &names)
{
    QHash<QString, int> index;
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names[i].toCaseFolded();
        if (!index.contains(key))
            index.insert(key, i);
    }
    return index;
}

} // namespace

// ---------------------------------------------------------------------------
// RecordSet
// ---------------------------------------------------------------------------

RecordSet::RecordSet(QStringList columns, std::vector<QVariantList> rows)
    : m_columns(std::move(columns)), m_index(indexColumns(m_columns)), m_rows(std::move(rows))
{
}

void RecordSet::moveFirst()
{
    if (m_rows.empty())
        throw noCurrentRecord();
    m_pos = 0;
}

void RecordSet::moveLast()
{
    if (m_rows.empty())
        throw noCurrentRecord();
    m_pos = int(m_rows.size()) - 1;
}

void RecordSet::moveNext()
{
    if (eof())
        throw noCurrentRecord();
    ++m_pos;
}

// May step off the front: from row 0 the position becomes -1, where reading throws and so does
// another call. From one past the last row it returns to the last.
void RecordSet::movePrevious()
{
    if (m_pos < 0 || m_rows.empty())
        throw noCurrentRecord();
    --m_pos;
}

void RecordSet::move(int position)
{
    // With three rows 0 to 2 pass; a refused move leaves the position as it was.
    if (position < 0 || position >= int(m_rows.size()))
        throw noCurrentRecord();
    m_pos = position;
}

int RecordSet::fieldIndex(const QString &name) const
{
    return m_index.value(name.toCaseFolded(), -1);
}

void RecordSet::requireCurrent() const
{
    if (m_pos < 0 || m_pos >= int(m_rows.size()))
        throw noCurrentRecord();
}

QVariant RecordSet::value(int index) const
{
    requireCurrent();
    if (index < 0 || index >= m_columns.size())
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie ma pola o numerze %1 w zestawie rekordów.").arg(index));
    return m_rows[size_t(m_pos)][index];
}

QVariant RecordSet::value(const QString &name) const
{
    // The name is resolved before the position is checked, so an unknown name is reported as such
    // even without a current record.
    const int index = fieldIndex(name);
    if (index < 0)
        throw unknownField(name);
    return value(index);
}

bool RecordSet::isNull(const QString &name) const
{
    return value(name).isNull();
}

QString RecordSet::text(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString(QLatin1StringView("")) : v.toString();
}

qint64 RecordSet::integer(const QString &name) const
{
    const QVariant v = value(name);
    // NULL reads as 0, like a stored 0 or text that is no number; isNull() tells NULL apart.
    return v.isNull() ? 0 : v.toLongLong();
}

// ---------------------------------------------------------------------------
// Cursor
// ---------------------------------------------------------------------------

Cursor::Cursor(Statement &&stmt) : m_stmt(std::move(stmt))
{
    // Reads m_stmt, as stmt has already been moved from.
    QStringList names;
    for (int i = 0; i < m_stmt.columnCount(); ++i)
        names << m_stmt.columnName(i);
    m_index = indexColumns(names);
}

bool Cursor::next()
{
    // Cleared before stepping, so that if step() throws, value() refuses to read instead of using
    // the earlier row.
    m_onRow = false;
    if (m_atEnd)
        return false;   // SQLite would start the statement over
    m_onRow = m_stmt.step();
    m_atEnd = !m_onRow;
    return m_onRow;
}

int Cursor::fieldCount() const
{
    return m_stmt.columnCount();
}

QString Cursor::fieldName(int index) const
{
    return m_stmt.columnName(index);
}

int Cursor::fieldIndex(const QString &name) const
{
    return m_index.value(name.toCaseFolded(), -1);
}

void Cursor::requireRow() const
{
    if (!m_onRow)
        throw noCurrentRecord();
}

QVariant Cursor::value(int index) const
{
    requireRow();
    return m_stmt.value(index);
}

QVariant Cursor::value(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw unknownField(name);
    return value(index);
}

} // namespace platform::db
