#include "platform/db/repair/tableshape.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/reading.h"

namespace platform::db::repair {

using namespace maint;

namespace {

// The order of the tests decides: INT wins over everything after it, so "POINT" is Numeric and
// "VARCHAR(20)" is Text. REAL and unknown names share Numeric.
TableShape::Affinity affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1StringView("INT")))
        return TableShape::Numeric;
    if (t.contains(QLatin1StringView("CHAR")) || t.contains(QLatin1StringView("CLOB"))
        || t.contains(QLatin1StringView("TEXT")))
        return TableShape::Text;
    if (t.isEmpty() || t.contains(QLatin1StringView("BLOB")))
        return TableShape::Blob;
    return TableShape::Numeric;
}

} // namespace

std::optional<TableShape> tableShape(Database &source, const QString &table)
{
    TableShape shape;
    shape.name = table;
    shape.internal = table.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive);
    int keys = 0;
    int integerKey = -1;
    try {
        Cursor c = source.cursor(QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table)));
        // cid, name, type, notnull, dflt_value, pk
        while (c.next()) {
            shape.columns.push_back(affinityOf(c.value(2).toString()));
            shape.notNull.push_back(c.value(3).toLongLong() != 0);
            if (c.value(5).toLongLong() != 0) {
                ++keys;
                // Only the exact type INTEGER can make a key the rowid; a key declared INT is an
                // ordinary column with its own stored value.
                if (c.value(2).toString().compare(QLatin1StringView("INTEGER"), Qt::CaseInsensitive) == 0)
                    integerKey = int(shape.columns.size()) - 1;
            }
        }
    } catch (const DbError &e) {
        readAgain(source, e);
        return std::nullopt;
    }
    if (shape.columns.empty())
        return std::nullopt;
    // A key of several columns never stands for the rowid, even with an INTEGER among them.
    if (keys == 1)
        shape.rowidColumn = integerKey;
    return shape;
}

bool recordFits(const TableShape &shape, const std::vector<stored::Field> &fields)
{
    if (fields.size() != shape.columns.size())
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const stored::Field::Kind kind = fields[i].kind;
        if (int(i) == shape.rowidColumn) {
            if (kind != stored::Field::Null)
                return false;
            continue;
        }
        if (kind == stored::Field::Null && shape.notNull[i])
            return false;
        // A blob passes here, because text affinity converts numbers only.
        if (shape.columns[i] == TableShape::Text
            && (kind == stored::Field::Integer || kind == stored::Field::Real))
            return false;
    }
    return true;
}

std::vector<TableShape> internalShapes()
{
    auto shape = [](const char *name, std::vector<TableShape::Affinity> columns, std::vector<bool> notNull) {
        TableShape t;
        t.name = QString::fromLatin1(name);
        t.internal = true;
        t.columns = std::move(columns);
        t.notNull = std::move(notNull);
        return t;
    };
    using A = TableShape::Affinity;
    return {shape("sqlite_master", {A::Text, A::Text, A::Text, A::Numeric, A::Text}, {true, true, true, true, false}),
            shape("sqlite_sequence", {A::Text, A::Numeric}, {true, true}),
            shape("sqlite_stat1", {A::Text, A::Text, A::Text}, {true, false, true})};
}

} // namespace platform::db::repair
