/*
 * Builds the tab-separated text of a list as UTF-8 bytes in one buffer and converts it to a
 * QString at the end. After the caption line, one of two roads fills the buffer: the whole list is
 * walked in keyset chunks, or the marked rows are looked up by identity in batches. Both read the
 * list's fields first and the row identity right after them, so appendLine serves both and the
 * identity stays out of the text. The marks are cleared only once the reading is over.
 */
#include "forms_common/grid/gridcopy.h"
#include "forms_common/query/cellformat.h"
#include "forms_common/grid/gridmodel.h"

#include <QHash>

namespace forms::grid {

using platform::db::Params;

namespace {

// One row's cells, cleaned, each followed by a tab, then CR LF.
void appendLine(const platform::db::Statement &st, const ListQuery &q, QByteArray &out)
{
    // The statement must give the list's fields as its first n columns, in field order; what
    // follows them (identity, sort keys) is not written.
    const int n = q.fieldCount();
    for (int c = 0; c < n; ++c) {
        appendCleanText(q.fields[std::size_t(c)].format, CellValue::fromColumn(st, c), out);
        out.append('\t');
    }
    out.append("\r\n", 2);
}

QString progressText(int count, int total)
{
    return QStringLiteral("Kopiowanie wierszy do schowka %1/%2 - naciśnij ESC aby przerwać")
        .arg(count)
        .arg(total);
}

} // namespace

// The marked rows of one batch, looked up by identity: the identities lead
// the join (CROSS JOIN keeps them outside), so each row is one key lookup,
// whatever index the list's conditions could use.
QString markedRowsSql(const ListQuery &q, int count)
{
    QString values;
    // Five characters per row is the length of ", (?)"; three rows give "(?), (?), (?)", 13
    // characters within the 15 reserved.
    values.reserve(count * 5);
    for (int i = 0; i < count; ++i)
        values += i ? QLatin1String(", (?)") : QLatin1String("(?)");
    QString sql = QLatin1String("WITH marked(id) AS (VALUES ") + values + QLatin1String(") SELECT ")
                  + q.selectList() + QLatin1String(", ") + q.rowId
                  + QLatin1String(" FROM marked CROSS JOIN ") + q.fromSql() + QLatin1String(" WHERE ")
                  + q.rowId + QLatin1String(" = marked.id");
    // The list's own conditions still apply, so a marked row that no longer meets them is not
    // returned. Their placeholders stand after those of the identities, and the values must be
    // bound in that order.
    const QString fixed = q.whereSql();
    if (!fixed.isEmpty())
        sql += QLatin1String(" AND ") + fixed;
    return sql;
}

CopyResult KarCopyRows(GridModel &model, const CopyHooks &hooks)
{
    // Hooks may be left unset, and calling an empty std::function throws, hence the test before
    // each call.
    if (hooks.status)
        hooks.status(QStringLiteral("Kopiowanie wierszy do schowka...."));
    const ListQuery &q = model.query();
    auto &db = model.database();
    CopyResult result;
    QByteArray out;
    for (const ListField &f : q.fields) {
        out.append(f.caption.toUtf8());
        out.append('\t');
    }
    out.append("\r\n", 2);

    const int total = model.rowCount();
    result.allRows = model.markedCount() == total;
    if (result.allRows) {
        if (hooks.progressInit)
            hooks.progressInit(0, total);
        GridModel::Position from;
        bool stop = false;
        // The byte offset in `chunk` where each line ends, so that the lines can be handed out
        // singly after the statement is gone.
        std::vector<qsizetype> lineEnds;
        while (!stop) {
            // Read a chunk with a short statement, then hand its rows out
            // one by one, so that no statement stays open across a question.
            Params params;
            QString sql = model.keysetSql(q.selectList(), from.isValid() ? &from : nullptr, false,
                                          false, params);
            sql += QLatin1String(" LIMIT ?");
            params << kCopyChunk;
            QByteArray chunk;
            lineEnds.clear();
            {
                auto st = db.prepare(sql);
                st.bindAll(params);
                const int n = q.fieldCount();
                while (st.step()) {
                    appendLine(st, q, chunk);
                    lineEnds.push_back(chunk.size());
                    // Only the last row of a full chunk is remembered as the place to go on after.
                    // The identity is column n and counts as the first key column, so the other
                    // keys start at n + 1.
                    if (int(lineEnds.size()) == kCopyChunk) {
                        from = {};
                        from.id = st.integer(n);
                        for (int k = 1; k < model.keyColumnCount(); ++k)
                            from.keys << st.value(n + k);
                    }
                }
            }
            qsizetype begin = 0;
            for (const qsizetype end : lineEnds) {
                out.append(chunk.constData() + begin, end - begin);
                begin = end;
                if (hooks.progressStep)
                    hooks.progressStep();
                ++result.rows;
                // The row just added stays in the text and in the count when the user aborts. The
                // question is asked only while Esc is held, and without either hook the copy
                // cannot be stopped.
                if (hooks.escapeHeld && hooks.escapeHeld() && hooks.askAbort && hooks.askAbort()) {
                    result.aborted = true;
                    stop = true;
                    break;
                }
                if (hooks.status)
                    hooks.status(progressText(result.rows, total));
            }
            // A short chunk means the list has ended: 1500 rows are read as 1000 and 500. With
            // exactly 2000 rows a third read finds nothing and ends the loop.
            if (int(lineEnds.size()) < kCopyChunk)
                break;
        }
    } else {
        const std::vector<qint64> ids = model.selection().ids();
        if (hooks.progressInit)
            hooks.progressInit(0, int(ids.size()));
        // 1200 marked rows make batches of 500, 500 and 200; the statement is built anew for each
        // batch because its number of placeholders follows the batch size.
        for (std::size_t at = 0; at < ids.size(); at += kCopyBatch) {
            const std::size_t end = std::min(ids.size(), at + kCopyBatch);
            Params params;
            const QString sql = markedRowsSql(q, int(end - at));
            for (std::size_t i = at; i < end; ++i)
                params << ids[i];
            params += q.whereParams();
            // The statement has no ORDER BY, so its rows are kept by identity here and written out
            // below in the order of `ids`.
            QHash<qint64, QByteArray> lines;
            lines.reserve(int(end - at));
            {
                auto st = db.prepare(sql);
                st.bindAll(params);
                while (st.step()) {
                    QByteArray line;
                    appendLine(st, q, line);
                    lines.insert(st.integer(q.fieldCount()), line);
                }
            }
            for (std::size_t i = at; i < end; ++i) {
                // A marked row that left the list since (deleted) is passed over.
                if (const auto it = lines.constFind(ids[i]); it != lines.constEnd()) {
                    out.append(*it);
                    ++result.rows;
                }
                // Steps for passed-over rows too, since the range was set from the number of
                // marks; `rows` may therefore end lower than the progress.
                if (hooks.progressStep)
                    hooks.progressStep();
            }
        }
    }
    // Reached after an abort as well, so the marks go even when only part of the list was copied.
    model.clearMarks();
    result.text = QString::fromUtf8(out);
    if (hooks.progressReset)
        hooks.progressReset();
    if (hooks.status)
        hooks.status(QString());
    return result;
}

} // namespace forms::grid
