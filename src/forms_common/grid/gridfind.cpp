#include "forms_common/grid/gridfind.h"
#include "forms_common/grid/cellformat.h"
#include "forms_common/grid/gridmodel.h"

#include "platform/db/functions.h"

namespace forms::grid {

using platform::db::DbError;
using platform::db::Params;

GridFinder::GridFinder(GridModel &model) : m_model(&model) {}

namespace {

struct Searched {
    int field;
    ColumnFormat format;
};

FindResult result(FindResult::Outcome outcome, int row)
{
    FindResult r;
    r.outcome = outcome;
    r.row = row;
    return r;
}

bool looksIso(const CellValue &v)
{
    return v.type == CellValue::Text && v.bytes >= 10 && v.text[4] == '-' && v.text[7] == '-';
}

} // namespace

FindResult GridFinder::find(const FindRequest &request, int currentRow)
{
    if (!m_model)
        return result(FindResult::Failed, -1);
    struct Busy {
        bool &b;
        explicit Busy(bool &flag) : b(flag) { b = true; }
        ~Busy() { b = false; }
    } busy(m_busy);
    m_stop = false;

    GridModel &model = *m_model;
    const int rowCount = model.rowCount();
    const quint64 generation = model.generation();

    // Where to start.
    int start = std::max(currentRow, 0);
    if (currentRow >= rowCount) {
        start = rowCount;
    } else {
        const RowSelection &sel = model.selection();
        const bool none = model.markedCount() == 0;
        const qint64 lastMarked = sel.isAll() ? model.rowId(rowCount - 1) : sel.last();
        if (none || (currentRow >= 0 && lastMarked >= 0 && model.rowId(currentRow) == lastMarked))
            start = currentRow + 1;
    }
    if (start >= rowCount) {
        if (!(askWrap && askWrap()))
            return result(FindResult::NotFound, rowCount);
        if (!m_model || m_model->generation() != generation)
            return result(FindResult::Stopped, -1);
        start = 0;
        if (rowCount == 0)
            return result(FindResult::NotFound, 0);
    }

    // The columns to look at. Money, number and Yes/No values cannot hold a
    // text with characters outside their plain alphabet: skip them then.
    const platform::db::TextSearch needle(request.text);
    const bool emptyNeedle = request.text.isEmpty();
    const ListQuery &q = model.query();
    std::vector<Searched> searched;
    std::vector<bool> dateSkippable;
    QStringList columns;
    for (int f = 0; f < q.fieldCount(); ++f) {
        if (request.column >= 0 && f != request.column)
            continue;
        const ColumnFormat format = q.fields[std::size_t(f)].format;
        const QString alphabet = plainAlphabet(format);
        const bool impossible = !alphabet.isEmpty() && needle.needsOtherThan(alphabet);
        if (impossible && (format == ColumnFormat::Money || format == ColumnFormat::Number
                           || format == ColumnFormat::YesNo))
            continue;
        searched.push_back({f, format});
        dateSkippable.push_back(impossible);
        columns << q.fields[std::size_t(f)].expr;
    }
    const int nCols = int(searched.size());

    GridModel::Position from = model.positionOf(start);
    if (!from.isValid() && start > 0)
        return result(FindResult::Failed, -1);
    bool inclusive = true;
    int row = start;
    int chunk = request.fast ? 0 : std::max(1, firstChunk);
    QByteArray buf;
    try {
        for (;;) {
            Params params;
            QString sql = model.keysetSql(columns.join(QLatin1String(", ")),
                                          from.isValid() ? &from : nullptr, inclusive, false, params);
            if (chunk > 0) {
                sql += QLatin1String(" LIMIT ?");
                params << chunk;
            }
            int read = 0;
            bool found = false;
            GridModel::Position last;
            {
                auto st = model.database().prepare(sql);
                st.bindAll(params);
                const int keyCount = model.keyColumnCount();
                while (st.step()) {
                    ++read;
                    for (int c = 0; c < nCols && !found; ++c) {
                        const CellValue v = CellValue::fromColumn(st, c);
                        if (v.type == CellValue::Null)
                            continue;
                        if (dateSkippable[std::size_t(c)] && looksIso(v))
                            continue;
                        const char *text;
                        int bytes;
                        if (v.type == CellValue::Text && searched[std::size_t(c)].format == ColumnFormat::Text) {
                            text = v.text;
                            bytes = v.bytes;
                        } else {
                            buf.clear();
                            appendPlainText(searched[std::size_t(c)].format, v, buf);
                            text = buf.constData();
                            bytes = int(buf.size());
                        }
                        found = emptyNeedle ? bytes > 0 : needle.foundInUtf8(text, bytes);
                    }
                    if (found || (chunk > 0 && read == chunk)) {
                        // Remember where this row stands: the found row, or
                        // the last row of the chunk to go on after.
                        last = {};
                        last.id = st.integer(nCols);
                        for (int k = 1; k < keyCount; ++k)
                            last.keys << st.value(nCols + k);
                    }
                    if (found)
                        break;
                    ++row;
                }
            }   // the statement is finished here
            if (found && row >= rowCount)
                return result(FindResult::NotFound, rowCount);   // a row added since the count
            if (found) {
                model.notePosition(row, last);
                model.markRow(row);
                return result(FindResult::Found, row);
            }
            if (chunk == 0 || read < chunk || row >= rowCount)
                return result(FindResult::NotFound, rowCount);
            if (m_stop)
                return result(FindResult::Stopped, row);
            if (pump) {
                pump(row);
                if (!m_model || m_model->generation() != generation)
                    return result(FindResult::Stopped, -1);
                if (m_stop)
                    return result(FindResult::Stopped, row);
            }
            from = last;
            inclusive = false;
            chunk = std::min(chunk * 2, std::max(chunk, largestChunk));
        }
    } catch (const DbError &e) {
        FindResult failed = result(FindResult::Failed, -1);
        failed.error = e.message();
        return failed;
    }
}

} // namespace forms::grid
