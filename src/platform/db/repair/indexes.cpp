#include "platform/db/repair/indexes.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/evidence.h"
#include "platform/db/repair/reading.h"

#include <QRegularExpression>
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
    // For "CREATE INDEX i ON t(a, lower(b) DESC)" this gives "a" and "lower(b) DESC": only a comma
    // at depth 1 parts terms, and the list ends where depth falls back to 0, so a WHERE after it
    // is not read. Brackets and commas inside quotes count for nothing. A doubled quote closes and
    // opens again at once, which leaves the text whole.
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

QString indexScan(Database &db, const QString &table, const QString &index, std::vector<int> *keyColumns)
{
    QStringList order;
    QStringList keys;
    std::vector<int> cids;
    bool expression = false;
    Cursor columns = db.cursor(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteName(index)));
    // seqno, cid, name, desc, coll, key
    while (columns.next()) {
        if (columns.value(5).toLongLong() == 0)
            continue;
        if (columns.value(1).toLongLong() == -1) {
            // The table's INTEGER PRIMARY KEY, which is its rowid.
            keys << QStringLiteral("rowid");
            cids.push_back(-1);
            order << QStringLiteral("rowid") + QString::fromLatin1(columns.value(3).toLongLong() != 0 ? " DESC" : "");
            continue;
        }
        if (columns.value(1).toLongLong() < 0) {
            expression = true;
            continue;
        }
        keys << quoteName(columns.value(2).toString());
        cids.push_back(int(columns.value(1).toLongLong()));
        QString term = quoteName(columns.value(2).toString());
        // The engine can take the order from the index only if collation and direction match it. A
        // descending key on a gives ORDER BY a COLLATE BINARY DESC, quotes aside.
        if (!columns.value(4).isNull())
            term += QStringLiteral(" COLLATE ") + quoteName(columns.value(4).toString());
        if (columns.value(3).toLongLong() != 0)
            term += QStringLiteral(" DESC");
        order << term;
    }
    // One expression replaces the whole order, because the loop skipped its term and the rest
    // would no longer match the index.
    if (expression)
        order = indexTerms(
            db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {index})
                .toString());
    // Returns before `keyColumns` is written, so the caller's vector stays as it was.
    if (order.isEmpty() || order.contains(QString()))
        return {};
    // An expression's value belongs to no column of the table, so the scan gives the rowid alone,
    // and an empty `keyColumns` tells the caller so.
    if (expression) {
        keys.clear();
        cids.clear();
    }
    if (keyColumns)
        *keyColumns = cids;
    // The rowid takes result column 0, so key i stands at i + 1, where readIndexes reads it.
    keys.prepend(QStringLiteral("rowid"));
    // The four names go in by one call of arg: in a chain of calls, a table name holding "%2"
    // would itself be filled in.
    return QStringLiteral("SELECT %4 FROM %1 INDEXED BY %2 ORDER BY %3")
        .arg(quoteName(table), quoteName(index), order.join(QStringLiteral(", ")), keys.join(QStringLiteral(", ")));
}

QStringList indexKeyTerms(Database &db, const QString &index)
{
    QStringList terms;
    QStringList written;   // the index's text's terms, read at the first expression
    Cursor columns = db.cursor(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteName(index)));
    // seqno, cid, name, desc, coll, key
    while (columns.next()) {
        if (columns.value(5).toLongLong() == 0)
            continue;
        const qint64 cid = columns.value(1).toLongLong();
        if (cid >= 0) {
            terms << quoteName(columns.value(2).toString());
            continue;
        }
        if (cid == -1) {
            terms << QStringLiteral("rowid");
            continue;
        }
        if (written.isEmpty())
            written = indexTerms(
                db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {index})
                    .toString());
        // Each key column before this one added exactly one term, so the count so far is this
        // column's place in the written list. A text that could not be split leaves `written`
        // empty and ends here with no terms.
        const qsizetype at = terms.size();
        if (at >= written.size())
            return {};
        // The term without its direction (a query takes none).
        static const QRegularExpression direction(QStringLiteral("\\s+(ASC|DESC)\\s*$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // "lower(b) DESC" becomes "lower(b)"; a COLLATE before the direction stays.
        terms << QString(written[at]).remove(direction);
    }
    return terms;
}

std::vector<std::pair<QString, bool>> wholeIndexes(Database &db, const QString &table)
{
    std::vector<std::pair<QString, bool>> indexes;
    Cursor list = db.cursor(QStringLiteral("PRAGMA index_list(%1)").arg(quoteName(table)));
    // seq, name, unique, origin, partial
    while (list.next())
        if (list.value(4).toLongLong() == 0)
            indexes.emplace_back(list.value(1).toString(), list.value(2).toLongLong() != 0);
    return indexes;
}

std::vector<IndexRows> readIndexes(Database &source, const QString &table)
{
    std::vector<IndexRows> result;
    std::vector<std::pair<QString, bool>> indexes;
    try {
        indexes = wholeIndexes(source, table);
    } catch (const DbError &e) {
        // Without the list of indexes there is nothing to scan, so the table shows none.
        readAgain(source, e);
        return result;
    }
    for (const auto &[index, unique] : indexes) {
        IndexRows rows;
        rows.name = index;
        rows.unique = unique;
        // Each entry's rowid and where its keys lie in `scanned`, in the
        // index's order.
        std::vector<std::pair<qint64, std::size_t>> entries;
        KeyList scanned;
        // Each index has its own try: an error in one keeps the entries read so far, leaves
        // `whole` false and lets the next index be read.
        try {
            const QString sql = indexScan(source, table, index, &rows.keyColumns);
            if (!sql.isEmpty()) {
                Statement scan = source.prepare(sql);
                QByteArray key;
                while (scan.step()) {
                    const qint64 rowid = scan.integer(0);
                    key.clear();
                    for (int i = 0; i < int(rows.keyColumns.size()); ++i)
                        key += keyValue(scan, i + 1);
                    // The position is taken before the key is added, so it is the key's own index
                    // in `scanned`.
                    entries.emplace_back(rowid, scanned.size());
                    scanned.push_back(key);
                }
                // Reached only when step() ended without an error; an empty index counts as whole
                // too.
                rows.whole = true;
            } else {
                rows.scanned = false;
            }
        } catch (const DbError &e) {
            readAgain(source, e);
        }
        // Stable, so that among entries of one rowid the first in the index's order comes first
        // and is the one kept.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        rows.rowids.reserve(entries.size());
        rows.keys.reserve(entries.size(), scanned.bytes());
        for (const auto &[rowid, at] : entries) {
            // Rowids read as 7, 3, 7 are sorted to 3, 7, 7 and kept as 3, 7 with `repeated` set.
            // Rowids and keys are added together, so the same position in both means the same
            // entry; for an index on an expression the key is empty but still added.
            if (!rows.rowids.empty() && rows.rowids.back() == rowid) {
                rows.repeated = true;
                continue;
            }
            rows.rowids.push_back(rowid);
            rows.keys.push_back(scanned[at]);
        }
        result.push_back(std::move(rows));
    }
    return result;
}

} // namespace platform::db::repair
