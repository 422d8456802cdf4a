/*
 * Lays a band report out into pages and draws them to a printer, a PDF or an image. paginate runs
 * runPage without a painter and keeps a Checkpoint of the state at the start of each page.
 * drawPage and print open the rows anew, skip to a checkpoint's position, restore it and call the
 * same runPage with a painter. Layout and drawing thus share one code path, and they agree as long
 * as the rows and the event handlers give the same results each time.
 */
#include "platform/report/report.h"
#include "platform/report/reportpaint.h"

#include "platform/files/zapispliku.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::report {

namespace {

// One event of the band sequence: a section to lay out, or (section -1) the
// start of a group level that has no header section (its sums restart).
struct Event {
    int section = -1;
    int group = 0;           // the group level a group header starts
    bool previousRow = false;  // shows the row before the current one (a group footer mid-way)
};

// Running totals of one level, the whole report or one group. The three vectors run parallel to
// Pass::sumColumns.
struct Sums {
    std::vector<qint64> whole;    // per summed column: integers (money in ten-thousandths)
    std::vector<double> real;     // per summed column: real values
    std::vector<bool> isReal;
    qint64 count = 0;
};

} // namespace

// The state that layout carries from page to page. It is copied at every page start and restored
// to draw that page alone, so a new value that changes during layout and affects later pages
// belongs here; kept in Pass, it would be lost when a page is drawn by itself.
struct Report::Checkpoint {
    qint64 rowsRead = 0;          // rows fetched from the source (the look-ahead included)
    bool started = false;         // the report header's events were issued
    bool ended = false;           // the closing events were issued
    bool done = false;
    bool haveCurrent = false, haveAhead = false, havePrevious = false;
    QVariantList current, ahead, previous;
    std::vector<Event> pending;
    size_t position = 0;
    std::vector<Sums> sums;       // level 0 the report, n the group n
    int page = 0;
    bool breakPending = false;    // a section asked for a new page after it
};

// One forward run through the rows: the source, the moving state and lookups fixed at the start.
// The lookups go by the position of sections and objects, so the design must not gain, lose or
// reorder them while a pass is in use.
struct Report::Pass {
    std::unique_ptr<RowSource> rows;
    Checkpoint st;
    // Bindings: per section, per object, the column index (-1 none).
    std::vector<std::vector<int>> columnOf;
    // Per section, per object: the index into the summed columns (-1 none).
    std::vector<std::vector<int>> sumOf;
    std::vector<int> sumColumns;  // column index per summed column
    // Per summed column: an amount of money, whose total adds the figures
    // the rows show (each rounded to the grosz), so that a total is always
    // the sum of the figures printed above it.
    std::vector<bool> sumMoney;
    // Holds -1 for a group whose column is not among the rows' columns; its value is then null in
    // every row, so it never starts a new group by itself.
    std::vector<int> groupColumns;
    int pages = 0;                // known total (0 while paginating)
    // Keyed by fontKey. metricsFor fills this and the metrics together.
    QHash<QString, QFont> fonts;
    QHash<QString, std::shared_ptr<QFontMetricsF>> metrics;
    QString printDate;
};

QString formatFieldValue(const ReportObject &o, const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (o.format) {
    case FieldFormat::Money: {
        // A double is taken as an amount in units, an integer as ten-thousandths: 12.5 and 125000
        // are the same money.
        if (v.typeId() == QMetaType::Double)
            return QLocale(QLocale::Polish).toString(v.toDouble(), 'f', 2);
        const qint64 raw = v.toLongLong();
        if (o.blankWhenZero && raw == 0)
            return {};
        return Money::fromRaw(raw).format();
    }
    case FieldFormat::Number:
        if (o.blankWhenZero && v.toDouble() == 0)
            return {};
        return v.typeId() == QMetaType::Double ? QLocale(QLocale::Polish).toString(v.toDouble(), 'g', 15)
                                               : v.toString();
    case FieldFormat::Date: {
        const QString t = v.toString();
        const QString s2 = isoToShortDate(t);
        // A text that does not convert to a short date is shown unchanged rather than lost.
        return s2.isEmpty() ? t : s2;
    }
    case FieldFormat::YesNo: return v.toLongLong() != 0 ? QStringLiteral("Tak") : QStringLiteral("Nie");
    case FieldFormat::Text: break;
    }
    return v.toString();
}

// Opens a source of its own, so it does not disturb a pass in progress. The CurrentRow points to a
// list that is refilled for each row; a callback must copy what it wants to keep.
void Report::forEachRow(const std::function<void(const CurrentRow &row)> &f)
{
    std::unique_ptr<RowSource> rows = m_open ? m_open() : nullptr;
    if (!rows)
        return;
    QVariantList v;
    const int n = rows->columnCount();
    // The row count is known only after pagination; until then 0 is reported as the total.
    const qint64 wszystkie = m_paginated ? m_rowCount : 0;
    qint64 przeczytane = 0;
    while (rows->next()) {
        if (++przeczytane % 256 == 0)
            zglos(Etap::Wiersze, przeczytane, wszystkie);
        v.clear();
        for (int i = 0; i < n; ++i)
            v << rows->value(i);
        f(CurrentRow(rows.get(), &v));
    }
}

qint64 Report::rowsBeforePage(int page)
{
    ensurePaginated();
    if (page <= 0)
        return 0;
    if (page >= int(m_pages.size()))
        return m_rowCount;
    const Checkpoint &cp = m_pages[size_t(page)];
    // Uses the rows printed and not rowsRead, which runs ahead. If 40 rows are printed, the 41st
    // did not fit and the 42nd is read ahead, count is 40 and rowsRead 42.
    return cp.sums.empty() ? 0 : cp.sums[0].count;
}

QVariant CurrentRow::value(const QString &name) const
{
    if (!isValid())
        return {};
    const int i = m_source->find(name);
    return i < 0 ? QVariant() : m_values->value(i);
}

Report::Report(ReportDesign design)
    : m_design(std::move(design))
{
}

Report::~Report() = default;

// Changes the text in the design and keeps the existing pagination: page starts already stored are
// not worked out again. False when no object has the name.
bool Report::setText(const QString &name, const QString &text)
{
    ReportObject *o = object(name);
    if (!o)
        return false;
    o->text = text;
    return true;
}

void Report::invalidate()
{
    // The row count and the last sums keep their old values until a pass reaches the report's end
    // again.
    m_paginated = false;
    m_pages.clear();
}

std::unique_ptr<Report::Pass> Report::startPass()
{
    auto pass = std::make_unique<Pass>();
    if (m_open)
        pass->rows = m_open();
    // With no source an empty one takes its place, so the layout code needs no null checks and
    // still prints headers and footers.
    if (!pass->rows)
        pass->rows = std::make_unique<VectorRows>(QStringList{}, std::vector<QVariantList>{});
    RowSource &rows = *pass->rows;

    for (const QString &g : m_design.groups)
        pass->groupColumns.push_back(rows.find(g));
    pass->columnOf.resize(m_design.sections.size());
    pass->sumOf.resize(m_design.sections.size());
    for (size_t s = 0; s < m_design.sections.size(); ++s) {
        const Section &sec = m_design.sections[s];
        for (const ReportObject &o : sec.objects) {
            int col = -1, sum = -1;
            if (o.kind == ObjectKind::Field && (o.source == FieldSource::Column || o.source == FieldSource::Sum))
                col = rows.find(o.column);
            if (o.kind == ObjectKind::Field && o.source == FieldSource::Sum && col >= 0) {
                const auto it = std::find(pass->sumColumns.begin(), pass->sumColumns.end(), col);
                // The position is taken before push_back, which may invalidate the iterator. For a
                // new column, the distance to the end is just the index it is about to get, and
                // objects that sum the same column share one slot.
                sum = int(it - pass->sumColumns.begin());
                if (it == pass->sumColumns.end()) {
                    pass->sumColumns.push_back(col);
                    pass->sumMoney.push_back(false);
                }
                // One money field is enough to make the shared slot add rounded amounts, also for
                // the other fields using it.
                if (o.format == FieldFormat::Money)
                    pass->sumMoney[size_t(sum)] = true;
            }
            // Every object gets an entry, also one that needs no column, so that the object's
            // index fits both lists.
            pass->columnOf[s].push_back(col);
            pass->sumOf[s].push_back(sum);
        }
    }
    // Level 0 is the report and the groups follow from 1, so two groups need three levels.
    const size_t levels = m_design.groups.size() + 1;
    pass->st.sums.resize(levels);
    for (Sums &s : pass->st.sums) {
        s.whole.assign(pass->sumColumns.size(), 0);
        s.real.assign(pass->sumColumns.size(), 0.0);
        s.isReal.assign(pass->sumColumns.size(), false);
    }
    pass->printDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    return pass;
}

int Report::paginate()
{
    m_pages.clear();
    m_paginated = false;
    std::unique_ptr<Pass> pass = startPass();
    for (;;) {
        // The copy is taken before the page is laid out, since runPage changes the state as it
        // goes. At least one page results, even without rows.
        m_pages.push_back(pass->st);
        zglos(Etap::Uklad, qint64(m_pages.size()), 0);
        if (!runPage(*pass, nullptr))
            break;
    }
    // Set only when all pages are done. A stop from the progress callback leaves by exception
    // before this, and the next use paginates from the beginning.
    m_paginated = true;
    return int(m_pages.size());
}

void Report::ensurePaginated()
{
    if (!m_paginated)
        paginate();
}

int Report::pageCount()
{
    ensurePaginated();
    return int(m_pages.size());
}

// Gives the whole-number total stored by the last pass that reached the report's end; values added
// as doubles are not in it. Names are compared in lower case, and an unknown column gives 0.
qint64 Report::reportSum(const QString &column) const
{
    const auto it = m_lastSums.find(column.toLower());
    return it == m_lastSums.end() ? 0 : it->second;
}

// Lays out (and with a painter draws) the page that the pass stands at.
// Returns true when another page follows.
bool Report::runPage(Pass &pass, QPainter *painter)
{
    Checkpoint &st = pass.st;
    const ReportDesign &d = m_design;
    const QSize page = d.pageTwips();
    const int left = d.marginLeft;
    const int groupCount = int(d.groups.size());

    // Creates font and metrics on first use. The metrics sit behind a shared pointer, so a
    // returned reference stays good when the hash grows.
    auto metricsFor = [&pass](const ReportObject &o) -> const QFontMetricsF & {
        const QString key = fontKey(o);
        auto it = pass.metrics.find(key);
        if (it == pass.metrics.end()) {
            const QFont f = fontOf(o);
            pass.fonts.insert(key, f);
            it = pass.metrics.insert(key, std::make_shared<QFontMetricsF>(f));
        }
        return *it.value();
    };

    // Picks the row a section shows. A footer of a group just closed needs the row before the
    // current one; the first page header is laid out before any row is current and takes the one
    // read ahead.
    auto rowFor = [&st](bool previous) -> const QVariantList * {
        if (previous && st.havePrevious)
            return &st.previous;
        if (st.haveCurrent)
            return &st.current;
        if (st.haveAhead)
            return &st.ahead;
        return nullptr;
    };

    auto valueText = [&](int s, size_t i, const ReportObject &o, const QVariantList *row) -> QString {
        switch (o.source) {
        case FieldSource::PageNumber: return QString::number(st.page + 1);
        case FieldSource::PageCount: return QString::number(pass.pages > 0 ? pass.pages : st.page + 1);
        case FieldSource::PageNofM:
            return pageNofM.arg(st.page + 1).arg(pass.pages > 0 ? pass.pages : st.page + 1);
        case FieldSource::PrintDate: return pass.printDate;
        case FieldSource::Count: {
            const int level = std::clamp(o.level, 0, groupCount);
            return QString::number(st.sums[size_t(level)].count);
        }
        case FieldSource::Sum: {
            const int k = pass.sumOf[size_t(s)][i];
            if (k < 0)
                return {};
            const Sums &sums = st.sums[size_t(std::clamp(o.level, 0, groupCount))];
            // Both parts are added because a column may bring doubles in some rows and integers in
            // others.
            if (sums.isReal[size_t(k)])
                return QLocale(QLocale::Polish).toString(sums.real[size_t(k)] + double(sums.whole[size_t(k)]), 'f', 2);
            const qint64 v = sums.whole[size_t(k)];
            if (o.blankWhenZero && v == 0)
                return {};
            if (o.format == FieldFormat::Money)
                return Money::fromRaw(v).format();
            return QString::number(v);
        }
        case FieldSource::Column: break;
        }
        const int col = pass.columnOf[size_t(s)][i];
        if (col < 0 || !row)
            return {};
        return formatFieldValue(o, row->value(col));
    };

    auto objectText = [&](int s, size_t i, const ReportObject &o, const QVariantList *row) -> QString {
        const QString t = o.kind == ObjectKind::Text ? o.text : valueText(s, i, o, row);
        if (o.textFrom <= 0 && o.textLength <= 0)
            return t;
        // textFrom counts from 0, and a length of 0 takes the rest: from 2 with length 3 turns
        // ABCDEF into CDE.
        return t.mid(std::max(o.textFrom, 0), o.textLength > 0 ? o.textLength : -1);
    };

    // The height of a section for the row (grown by its growing objects).
    auto heightOf = [&](int s, const QVariantList *row) -> int {
        const Section &sec = d.sections[size_t(s)];
        if (sec.suppress)
            return 0;
        int h = sec.height;
        for (size_t i = 0; i < sec.objects.size(); ++i) {
            const ReportObject &o = sec.objects[i];
            if (!o.canGrow || o.suppress || (o.kind != ObjectKind::Text && o.kind != ObjectKind::Field))
                continue;
            const QString t = objectText(s, i, o, row);
            if (t.isEmpty())
                continue;
            const QFontMetricsF &fm = metricsFor(o);
            // Wraps the text to the object's width in a rectangle of practically endless height.
            // Vertical alignment is masked out because only the height matters here.
            QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, o.width), 1e7), textFlags(o) & ~Qt::AlignVertical_Mask, t);
            double th = r.height();
            if (o.maxLines > 0)
                th = std::min(th, fm.lineSpacing() * o.maxLines);
            // Keeps the space below the object. In a section of 300 with an object at 50 of height
            // 200, a text of 500 needs 50 + 500 + 50 = 600. The tallest need of all growing
            // objects wins.
            const int need = o.top + int(std::ceil(std::max<double>(th, o.height))) + (sec.height - o.top - o.height);
            h = std::max(h, need);
        }
        return h;
    };

    auto drawObject = [&](int s, size_t i, const ReportObject &o, const QVariantList *row, int x0, int y0, int grown) {
        if (o.suppress)
            return;
        const QRectF rect(x0 + o.left, y0 + o.top, o.width, o.height);
        // A true result means the object was dealt with as a shape and has no text to draw.
        if (drawShape(painter, o, rect, grown, m_logo, logoObjects))
            return;
        QRectF r = rect;
        if (o.canGrow)
            r.setHeight(r.height() + grown);
        const QString t = objectText(s, i, o, row);
        if (!t.isEmpty()) {
            const QString key = fontKey(o);
            // Must come before the font is read from pass.fonts, because this call puts it there.
            const QFontMetricsF &fm = metricsFor(o);
            drawText(painter, o, r, t, pass.fonts.value(key), fm);
        }
        drawBorders(painter, o, r);
    };

    auto drawSection = [&](int s, const QVariantList *row, int y, int h) {
        const Section &sec = d.sections[size_t(s)];
        // Without a painter this is pagination: heights still count, but nothing is drawn.
        if (!painter || sec.suppress)
            return;
        const int grown = h - sec.height;
        // In three layers, each in the design's order: the boxes' shadows
        // and fills, then the pictures (a logo lies on its header frame's
        // fill, a background picture under the texts), then the lines, the
        // boxes' frames, the texts and the fields.
        for (const ReportObject &o : sec.objects)
            if (!o.suppress)
                drawBoxFill(painter, o, QRectF(left + o.left, y + o.top, o.width, o.height), grown);
        for (int pictures = 1; pictures >= 0; --pictures)
            for (size_t i = 0; i < sec.objects.size(); ++i)
                if ((sec.objects[i].kind == ObjectKind::Picture) == bool(pictures))
                    drawObject(s, i, sec.objects[i], row, left, y, grown);
    };

    // Group 0 stands for sections of any group, as real group levels start at 1. The design's
    // order is kept.
    auto sectionsOf = [&](SectionKind kind, int group = 0) {
        std::vector<int> out;
        for (size_t s = 0; s < d.sections.size(); ++s)
            if (d.sections[s].kind == kind && (group == 0 || d.sections[s].group == group))
                out.push_back(int(s));
        return out;
    };

    auto readRow = [&pass]() {
        QVariantList v;
        const int n = pass.rows->columnCount();
        v.reserve(n);
        for (int i = 0; i < n; ++i)
            v << pass.rows->value(i);
        return v;
    };

    // Reads one row beyond the current one. rowsRead counts the rows actually got, so skipping
    // that many in a fresh source puts it just behind the saved ahead row.
    auto fetchAhead = [&]() {
        st.haveAhead = pass.rows->next();
        if (st.haveAhead) {
            ++st.rowsRead;
            st.ahead = readRow();
        } else {
            st.ahead.clear();
        }
    };

    auto groupValue = [&](const QVariantList &row, int level) {
        const int col = pass.groupColumns[size_t(level - 1)];
        return col < 0 ? QVariant() : row.value(col);
    };

    // Issues the next group of events; false when the report is done.
    auto advance = [&]() -> bool {
        st.pending.clear();
        st.position = 0;
        if (st.haveAhead) {
            // The shift goes from oldest to newest; in another order a row would be overwritten
            // before it was passed on.
            st.previous = st.current;
            st.havePrevious = st.haveCurrent;
            st.current = st.ahead;
            st.haveCurrent = true;
            fetchAhead();
            // For the very first row all groups open, and there is no footer to print.
            int changed = 1;   // the outermost level that starts anew
            if (st.havePrevious) {
                // One past the innermost level means no change. The search runs from the outermost
                // group, and a change there restarts all the groups inside it too.
                changed = groupCount + 1;
                for (int g = 1; g <= groupCount; ++g)
                    if (groupValue(st.previous, g) != groupValue(st.current, g)) {
                        changed = g;
                        break;
                    }
                // Footers close from the innermost group outwards, headers open the other way:
                // with three groups and a change in the second, the order is footers 3 and 2, then
                // headers 2 and 3. The footers are marked previous because current is already the
                // new group's row.
                for (int g = groupCount; g >= changed; --g)
                    for (int s : sectionsOf(SectionKind::GroupFooter, g))
                        st.pending.push_back({s, g, true});
            }
            for (int g = changed; g <= groupCount; ++g) {
                // Stands after the footers and before the header, so the closing footers still
                // print the old group's sums.
                st.pending.push_back({-1, g, false});
                for (int s : sectionsOf(SectionKind::GroupHeader, g))
                    st.pending.push_back({s, g, false});
            }
            for (int s : sectionsOf(SectionKind::Detail))
                st.pending.push_back({s, 0, false});
            return true;
        }
        if (!st.ended) {
            st.ended = true;
            // With no rows at all no group was opened, so only the report footer follows.
            // Otherwise current is still the last row, and the footers need no previous mark.
            if (st.haveCurrent)
                for (int g = groupCount; g >= 1; --g)
                    for (int s : sectionsOf(SectionKind::GroupFooter, g))
                        st.pending.push_back({s, g, false});
            for (int s : sectionsOf(SectionKind::ReportFooter))
                st.pending.push_back({s, 0, false});
            return true;
        }
        st.done = true;
        return false;
    };

    auto accumulate = [&]() {
        // One row is added to every level at once, and only the restart events set the groups
        // apart.
        for (Sums &sums : st.sums) {
            ++sums.count;
            for (size_t k = 0; k < pass.sumColumns.size(); ++k) {
                const QVariant v = st.current.value(pass.sumColumns[k]);
                if (v.isNull())
                    continue;
                if (v.typeId() == QMetaType::Double) {
                    sums.real[k] += v.toDouble();
                    sums.isReal[k] = true;
                } else if (pass.sumMoney[k]) {
                    // Rounds before adding: two amounts of 0.3333 total 0.66, as the two printed
                    // 0.33 do, and not 0.67.
                    sums.whole[k] += Money::fromRaw(v.toLongLong()).roundHalfEven2().raw();
                } else {
                    sums.whole[k] += v.toLongLong();
                }
            }
        }
    };

    // Runs before the section is measured, so a changed text or suppress flag takes effect at
    // once. It runs again when a section moves to the next page, and once more in each drawing
    // pass; a handler must therefore give the same result every time.
    auto runEvent = [&](int s, const QVariantList *row) {
        auto it = m_events.find(d.sections[size_t(s)].name);
        if (it != m_events.end() && it->second)
            it->second(*this, m_design.sections[size_t(s)], CurrentRow(pass.rows.get(), row));
    };

    // ---- the page -----------------------------------------------------------
    // The first row is read before the first page header, which may show it.
    if (!st.started) {
        st.started = true;
        fetchAhead();
        for (int s : sectionsOf(SectionKind::ReportHeader))
            st.pending.push_back({s, 0, false});
    }
    const std::vector<int> details = sectionsOf(SectionKind::Detail);
    // Only the first detail section adds the row to the sums, so a record printed by several
    // detail sections counts once. -2 matches no section.
    const int firstDetail = details.empty() ? -2 : details.front();
    const std::vector<int> headers = sectionsOf(SectionKind::PageHeader);
    const std::vector<int> footers = sectionsOf(SectionKind::PageFooter);
    int footerHeight = 0;
    // The footers' room is set aside before the body is laid out, with the row known at the page's
    // start.
    for (int s : footers)
        footerHeight += heightOf(s, rowFor(false));
    // The lowest position the body may reach: a height of 16838, a margin of 567 and footers of
    // 400 leave 15871.
    const int bottom = page.height() - d.marginBottom - footerHeight;
    int y = d.marginTop;
    for (int s : headers) {
        runEvent(s, rowFor(false));
        const int h = heightOf(s, rowFor(false));
        drawSection(s, rowFor(false), y, h);
        y += h;
    }
    const int bodyTop = y;
    st.breakPending = false;

    auto finishPage = [&]() {
        int fy = page.height() - d.marginBottom - footerHeight;
        for (int s : footers) {
            runEvent(s, rowFor(false));
            const int h = heightOf(s, rowFor(false));
            drawSection(s, rowFor(false), fy, h);
            fy += h;
        }
        // Raised after the footers, which still print this page's number.
        ++st.page;
    };

    for (;;) {
        // The pending events are used up, so the next row or the closing sections are fetched. The
        // new list may be empty, hence the return to this check.
        if (st.position >= st.pending.size()) {
            if (!advance()) {
                finishPage();
                // The totals are stored whenever the end is reached, in pagination and when the
                // last page is drawn.
                m_lastSums.clear();
                m_rowCount = st.sums.empty() ? 0 : st.sums[0].count;
                for (size_t k = 0; k < pass.sumColumns.size(); ++k)
                    m_lastSums[pass.rows->columnName(pass.sumColumns[k]).toLower()] = st.sums[0].whole[k];
                return false;
            }
            continue;
        }
        const Event ev = st.pending[st.position];
        if (ev.section < 0) {
            // A group starts: its sums start from nothing.
            Sums &sums = st.sums[size_t(ev.group)];
            std::fill(sums.whole.begin(), sums.whole.end(), 0);
            std::fill(sums.real.begin(), sums.real.end(), 0.0);
            // isReal is not reset, so a column that has once held a double keeps the two-decimal
            // form in later groups.
            sums.count = 0;
            ++st.position;
            continue;
        }
        const Section &sec = d.sections[size_t(ev.section)];
        const QVariantList *row = rowFor(ev.previousRow);
        runEvent(ev.section, row);
        const int h = heightOf(ev.section, row);
        // A section moves on when it does not fit or a break is pending, but never when nothing
        // stands above it in the body; one taller than the page would otherwise move on forever. A
        // section of height 0 does not use up a pending break. position stays put, so the next
        // page begins with this same event, and its row is not yet in the sums.
        if (((y + h > bottom) || (st.breakPending && h > 0)) && y > bodyTop) {
            finishPage();
            return true;
        }
        // Comes before drawing, so a running sum or count in the detail includes its own row.
        if (ev.section == firstDetail)
            accumulate();
        drawSection(ev.section, row, y, h);
        y += h;
        ++st.position;
        // The next section that prints starts a new page.
        if (sec.newPageAfter && !sec.suppress)
            st.breakPending = true;
    }
}

void Report::drawPage(QPainter &painter, int page)
{
    ensurePaginated();
    if (page < 0 || page >= int(m_pages.size()))
        return;
    std::unique_ptr<Pass> pass = startPass();
    // Now the total is known, and page count fields print it instead of the current page's number.
    pass->pages = int(m_pages.size());
    const Checkpoint &cp = m_pages[size_t(page)];
    // The source must stand behind the saved ahead row before the state is replaced; startPass
    // supplies the lookups and the checkpoint everything that moves.
    pass->rows->skip(cp.rowsRead);
    pass->st = cp;
    runPage(*pass, &painter);
}

// The PDF writer builds every page in a buffer of a few hundred kilobytes
// and frees it after the page. With the allocator's defaults each such
// buffer is mapped from the system and returned to it page after page
// (every page paying for fresh, zeroed memory, half the time of a long
// report); keeping freed memory of up to 64 MB in the process avoids it.
void keepLargeBuffers()
{
#if defined(__GLIBC__)
    // The allocator's settings hold for the whole process, so the static makes later prints skip
    // the calls.
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)once;
#endif
}

void Report::print(QPagedPaintDevice &device, int from, int to, int copies, bool collate)
{
    keepLargeBuffers();
    ensurePaginated();
    const int count = int(m_pages.size());
    // A negative or too large end means the last page.
    if (to < 0 || to >= count)
        to = count - 1;
    from = std::clamp(from, 0, count - 1);
    // The device gets no margins because runPage already counts the design's own; the layout must
    // be set before the painter starts the first page.
    QPageLayout layout(QPageSize(m_design.paper), m_design.orientation, QMarginsF(0, 0, 0, 0));
    device.setPageLayout(layout);
    QPainter painter(&device);
    if (!painter.isActive())
        throw std::runtime_error("Nie można rozpocząć wydruku.");
    // Layout is in twips, 1440 to the inch; a 600 dpi printer gets a factor of about 0.417.
    const double scale = device.logicalDpiX() / 1440.0;
    painter.scale(scale, device.logicalDpiY() / 1440.0);
    copies = std::max(1, copies);
    qint64 drawn = 0;
    const qint64 total = qint64(to - from + 1) * copies;
    bool first = true;
    auto pageOut = [&](Pass &pass) {
        // Starting the painter already opens the first page, so a new one is asked for only
        // between pages.
        if (!first)
            device.newPage();
        first = false;
        runPage(pass, &painter);
        // A stopped print is not handed to the printer.
        try {
            zglos(Etap::Strony, ++drawn, total);
        } catch (const Przerwano &) {
            if (auto *printer = dynamic_cast<QPrinter *>(&device))
                printer->abort();
            throw;
        }
    };
    // Two pages in three copies come out as 1 2 1 2 1 2 when collated, with three full passes, and
    // as 1 1 1 2 2 2 otherwise, with each page repeated in place.
    const int outer = collate ? copies : 1;
    const int inner = collate ? 1 : copies;
    for (int c = 0; c < outer; ++c) {
        // One forward pass over the rows for the whole range.
        std::unique_ptr<Pass> pass = startPass();
        pass->pages = count;
        pass->rows->skip(m_pages[size_t(from)].rowsRead);
        pass->st = m_pages[size_t(from)];
        // runPage leaves the pass at the start of the next page, so moving on needs no new source.
        for (int p = from; p <= to; ++p) {
            for (int k = 0; k < inner; ++k) {
                if (k > 0) {
                    // The same page again: back to its start.
                    pass = startPass();
                    pass->pages = count;
                    pass->rows->skip(m_pages[size_t(p)].rowsRead);
                    pass->st = m_pages[size_t(p)];
                }
                pageOut(*pass);
            }
        }
    }
    painter.end();
}

bool Report::writePdf(const QString &path, int from, int to, QString *error, int copies, bool collate)
{
    files::ZapisPliku plik(path);
    bool dobrze = plik.open();
    if (dobrze) {
        {
            // The inner block destroys the writer before commit, so nothing writes to the device
            // afterwards. An exception from print skips the commit.
            QPdfWriter writer(plik.device());
            // At 1440 dots per inch one device dot equals one twip, and print scales by 1.
            writer.setResolution(1440);
            writer.setCreator(QStringLiteral("Pelikor"));
            writer.setTitle(m_design.comments);
            print(writer, from, to, copies, collate);
        }
        dobrze = plik.commit();
    }
    if (!dobrze && error)
        *error = plik.errorText();
    return dobrze;
}

// Reports a step. A callback returning false stops the work through an exception, which passes
// through runs of any depth; without a callback the work simply goes on.
void Report::zglos(Etap etap, qint64 zrobione, qint64 wszystkie)
{
    if (m_postep && !m_postep(etap, zrobione, wszystkie))
        throw Przerwano();
}

QImage Report::pageImage(int page, double dpi)
{
    const QSize t = m_design.pageTwips();
    const double scale = dpi / 1440.0;
    // Rounded up, so a partly covered last pixel is kept: 11906 twips at 96 dpi are 793.7 and give
    // 794.
    QImage img(int(std::ceil(t.width() * scale)), int(std::ceil(t.height() * scale)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    // A new QImage has undefined contents, so it is filled first. For a page number out of range
    // drawPage draws nothing and the image stays white.
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    drawPage(painter, page);
    painter.end();
    return img;
}

} // namespace platform::report
