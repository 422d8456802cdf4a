#include "platform/db/repair/indexes.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/reading.h"

#include <QStringList>

#include <algorithm>

namespace platform::db::repair {

using namespace maint;

namespace {

// The terms of an index's column list as its CREATE INDEX text writes
// them (each expression with its collation and direction); empty when the
// text has no such list.
QStringList indexTerms(const QString &createSql)
{
    QStringList terms;
    QString term;
    int depth = 0;
    QChar quote;   // the quote or bracket a name or text is closed by
    for (const QChar c : createSql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'(') {
            if (++depth == 1)
                continue;
        } else if (c == u')') {
            if (--depth == 0) {
                terms << term.trimmed();
                return terms;
            }
        } else if (c == u',' && depth == 1) {
            terms << term.trimmed();
            term.clear();
            continue;
        }
        if (depth >= 1)
            term += c;
    }
    return {};
}

} // namespace

QString indexScan(Database &db, const QString &table, const QString &index)
{
    QStringList order;
    bool expression = false;
    Cursor columns = db.cursor(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteName(index)));
    // seqno, cid, name, desc, coll, key
    while (columns.next()) {
        if (columns.value(5).toLongLong() == 0)
            continue;
        if (columns.value(1).toLongLong() < 0) {
            expression = true;
            continue;
        }
        QString term = quoteName(columns.value(2).toString());
        if (!columns.value(4).isNull())
            term += QStringLiteral(" COLLATE ") + quoteName(columns.value(4).toString());
        if (columns.value(3).toLongLong() != 0)
            term += QStringLiteral(" DESC");
        order << term;
    }
    if (expression)
        order = indexTerms(
            db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {index})
                .toString());
    if (order.isEmpty() || order.contains(QString()))
        return {};
    return QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2 ORDER BY %3")
        .arg(quoteName(table), quoteName(index), order.join(QStringLiteral(", ")));
}

std::vector<QString> wholeIndexes(Database &db, const QString &table)
{
    std::vector<QString> indexes;
    Cursor list = db.cursor(QStringLiteral("PRAGMA index_list(%1)").arg(quoteName(table)));
    // seq, name, unique, origin, partial
    while (list.next())
        if (list.value(4).toLongLong() == 0)
            indexes.push_back(list.value(1).toString());
    return indexes;
}

std::vector<IndexRows> readIndexes(Database &source, const QString &table)
{
    std::vector<IndexRows> result;
    std::vector<QString> indexes;
    try {
        indexes = wholeIndexes(source, table);
    } catch (const DbError &e) {
        readAgain(source, e);
        return result;
    }
    for (const QString &index : indexes) {
        IndexRows rows;
        rows.name = index;
        try {
            const QString sql = indexScan(source, table, index);
            if (!sql.isEmpty()) {
                Statement scan = source.prepare(sql);
                while (scan.step())
                    rows.rowids.push_back(scan.integer(0));
                rows.whole = true;
            } else {
                rows.scanned = false;
            }
        } catch (const DbError &e) {
            readAgain(source, e);
        }
        std::sort(rows.rowids.begin(), rows.rowids.end());
        const auto end = std::unique(rows.rowids.begin(), rows.rowids.end());
        rows.repeated = end != rows.rowids.end();
        rows.rowids.erase(end, rows.rowids.end());
        result.push_back(std::move(rows));
    }
    return result;
}

} // namespace platform::db::repair
