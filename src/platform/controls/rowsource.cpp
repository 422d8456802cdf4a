/*
 * Turns a row source text into value and text entries, by splitting a fixed list or by running the
 * text as a query. The list prefix is tested first, so a fixed list loads even with no database.
 */
#include "platform/controls/rowsource.h"

#include "platform/db/database.h"

namespace platform::controls {

namespace {
// The trailing space belongs to the prefix: a text starting with "LISTA" is not a fixed list.
constexpr QLatin1StringView kListPrefix("LIST ");
}

bool isListSource(QStringView source)
{
    return source.startsWith(kListPrefix, Qt::CaseInsensitive);
}

std::vector<SourceRow> parseListSource(QStringView source)
{
    std::vector<SourceRow> rows;
    if (!isListSource(source))
        return rows;
    for (const QStringView pair : source.mid(kListPrefix.size()).split(QLatin1Char('|'))) {
        if (pair.isEmpty())
            continue;
        // Only the first semicolon separates, so "A;B;C" gives the value "A" and the text "B;C".
        const qsizetype semi = pair.indexOf(QLatin1Char(';'));
        if (semi < 0)
            rows.push_back({pair.toString(), pair.toString(), {}});
        else
            rows.push_back({pair.left(semi).toString(), pair.mid(semi + 1).toString(), {}});
    }
    return rows;
}

std::vector<SourceRow> loadSource(db::Database *db, const QString &source)
{
    if (isListSource(source))
        return parseListSource(source);
    std::vector<SourceRow> rows;
    if (source.trimmed().isEmpty() || !db || !db->isOpen())
        return rows;
    db::Cursor cursor = db->cursor(source);
    while (cursor.next()) {
        const QVariant value = cursor.value(0);
        // The column count is checked before reading, so a narrower query never asks for a column
        // it lacks.
        const QVariant text = cursor.fieldCount() > 1 ? cursor.value(1) : value;
        rows.push_back({value, text.isNull() ? QString() : text.toString(),
                        cursor.fieldCount() > 2 ? cursor.value(2) : QVariant()});
    }
    return rows;
}

} // namespace platform::controls
