/*
 * Stacks one splitter per line and stands the framed bands in them, so that dragging a handle
 * shares a line's width between neighbours. A band keeps its designed row for good, while the line
 * it stands on is worked out afresh from the strip's width and the bands' minimum widths when the
 * strip is shown, resized or given a band while visible. Widths asked for are kept apart from the
 * splitters' sizes, so they outlast both the time before the first layout and a spell of wrapping.
 */
#include "forms_common/list/karpasek.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>
#include <functional>

namespace forms_common {

namespace {

constexpr int kUchwyt = 4;   // the handle between two bands, pixels

// Re-applies the asked widths once the splitter has a width of its own.
class PasekRzad : public QSplitter {
public:
    using QSplitter::QSplitter;
    // Holds at most one pending call; setting it again replaces the earlier one.
    std::function<void()> onFirstResize;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QSplitter::resizeEvent(e);
        if (onFirstResize && width() > 0) {
            // Emptied before the call, so f runs once and may leave a new callback behind.
            auto f = std::move(onFirstResize);
            onFirstResize = nullptr;
            f();
        }
    }
};

} // namespace

// At least one row is made, which keeps the clamp in addBand valid (0 to rowCount() - 1).
KarPasek::KarPasek(int rows, QWidget *parent) : QWidget(parent), m_rowCount(std::max(1, rows))
{
    setObjectName(QStringLiteral("CoolBar"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 1, 0, 1);
    m_layout->setSpacing(1);
    for (int r = 0; r < m_rowCount; ++r)
        addLine();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Lines are only appended; zawin hides the surplus ones, so a line number stays valid as an index.
QSplitter *KarPasek::addLine()
{
    auto *line = new PasekRzad(Qt::Horizontal, this);
    // Dragging stops at a band's minimum width instead of folding the band away.
    line->setChildrenCollapsible(false);
    line->setHandleWidth(kUchwyt);
    m_layout->addWidget(line);
    m_lines.push_back(line);
    return line;
}

QWidget *KarPasek::addBand(QWidget *content, int row)
{
    row = std::clamp(row, 0, rowCount() - 1);
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto *lay = new QHBoxLayout(frame);
    lay->setContentsMargins(6, 2, 4, 2);
    lay->setSpacing(4);
    lay->addWidget(content);
    lay->addStretch(1);   // a wider band leaves its controls as they are
    // bandMinimumWidth reads this value back, and all wrapping is reckoned from it, frame margins
    // included.
    frame->setMinimumWidth(frame->minimumSizeHint().width());
    // m_bands and m_wanted grow together, one entry per band. Line -1 means not placed yet, width
    // -1 means none asked for.
    m_bands.push_back({frame, row, -1, 0});
    m_wanted.push_back(-1);
    // The band goes to the end of its row's last line.
    int line = row;
    for (const Band &b : m_bands)
        if (b.row == row && b.line >= 0)
            line = b.line;
    place(int(m_bands.size()), line);
    if (isVisible())
        zawin(width());
    updateGeometry();
    return frame;
}

// `band` counts from 1, `line` from 0. The place is the number of other bands already standing on
// that line: with two there, the new one gets index 2, the second loses its stretch and the new
// one takes it.
void KarPasek::place(int band, int line)
{
    Band &b = m_bands[std::size_t(band - 1)];
    QSplitter *split = m_lines[std::size_t(line)];
    int index = 0;
    for (const Band &o : m_bands)
        if (&o != &b && o.line == line && o.frame->parentWidget() == split)
            ++index;
    // The last band of a line takes what the line gains when it widens.
    if (index > 0)
        split->setStretchFactor(index - 1, 0);
    // Inserting also takes the frame out of the splitter it stood in before, or moves it within
    // the same one.
    split->insertWidget(index, b.frame);
    split->setStretchFactor(index, 1);
    b.line = line;
    b.index = index;
}

QWidget *KarPasek::band(int band) const
{
    return band >= 1 && band <= bandCount() ? m_bands[std::size_t(band - 1)].frame : nullptr;
}

QSplitter *KarPasek::rowOf(int band) const
{
    return m_lines[std::size_t(m_bands[std::size_t(band - 1)].line)];
}

int KarPasek::bandWidth(int band) const
{
    if (band < 1 || band > bandCount())
        return 0;
    QSplitter *split = rowOf(band);
    const int wanted = m_wanted[std::size_t(band - 1)];
    // A splitter not laid out yet has no meaningful sizes, so the asked width answers for it.
    if (wanted >= 0 && (!split->isVisible() || split->width() <= 0))
        return wanted;
    const QList<int> sizes = split->sizes();
    const int i = m_bands[std::size_t(band - 1)].index;
    return i < sizes.size() ? sizes[i] : 0;
}

// The widths come in band order, which is also the order within the line, as setSizes needs. While
// the strip is wrapped the minimum wins over an asked width, but m_wanted is left untouched and
// counts again once the rows fit.
std::vector<int> KarPasek::wantedWidths(int line) const
{
    std::vector<int> widths;
    for (int b = 1; b <= bandCount(); ++b)
        if (m_bands[std::size_t(b - 1)].line == line) {
            const int wanted = m_wanted[std::size_t(b - 1)];
            widths.push_back(m_zawiniety ? bandMinimumWidth(b) : wanted >= 0 ? wanted : bandWidth(b));
        }
    return widths;
}

void KarPasek::setBandWidth(int band, int pixels)
{
    if (band < 1 || band > bandCount())
        return;
    // Asking for 50 where the minimum is 80 stores 80.
    pixels = std::max(pixels, bandMinimumWidth(band));
    m_wanted[std::size_t(band - 1)] = pixels;
    applyWidths(m_bands[std::size_t(band - 1)].line);
}

void KarPasek::applyWidths(int line)
{
    auto *split = static_cast<PasekRzad *>(m_lines[std::size_t(line)]);
    // The widths are read when this runs, not when it is stored, so a delayed call also sees
    // widths asked for in the meantime.
    auto apply = [this, split, line] {
        const std::vector<int> w = wantedWidths(line);
        split->setSizes(QList<int>(w.begin(), w.end()));
    };
    if (split->isVisible() && split->width() > 0)
        apply();
    else
        split->onFirstResize = apply;
}

int KarPasek::bandMinimumWidth(int band) const
{
    QWidget *f = this->band(band);
    return f ? f->minimumWidth() : 0;
}

// Only calculates; nothing is moved. With a strip of 300 and widths 150, 100 and 80, the first two
// take 150 + 4 + 100 = 254, the third would reach 338, so the row takes 2 lines. A row without
// bands still counts as one.
int KarPasek::occupiedRows(int width, const std::vector<int> &widths) const
{
    int rows = 0;
    for (int r = 0; r < rowCount(); ++r) {
        int line = 0;
        int taken = 1;
        for (int b = 1; b <= bandCount(); ++b) {
            if (m_bands[std::size_t(b - 1)].row != r)
                continue;
            const int given = b - 1 < int(widths.size()) ? widths[std::size_t(b - 1)] : 0;
            const int w = given > 0 ? given : bandWidth(b);
            if (line > 0 && line + kUchwyt + w > width) {
                ++taken;
                line = 0;
            }
            line += (line > 0 ? kUchwyt : 0) + w;
        }
        rows += taken;
    }
    return rows;
}

int KarPasek::lineCount() const
{
    int lines = 0;
    // Tested with isHidden because isVisible is false for every line while the strip itself is not
    // shown.
    for (QSplitter *s : m_lines)
        lines += s->isHidden() ? 0 : 1;
    return lines;
}

QSize KarPasek::minimumSizeHint() const
{
    // The strip wraps its bands into more lines rather than be wider than
    // its window: only the widest band sets its least width.
    QSize size = QWidget::minimumSizeHint();
    int widest = 0;
    for (int b = 1; b <= bandCount(); ++b)
        widest = std::max(widest, bandMinimumWidth(b));
    size.setWidth(widest);
    return size;
}

void KarPasek::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A strip not shown yet has no width of its own (its bands are added
    // before the window is laid out): it wraps once it is shown.
    if (isVisible())
        zawin(width());
}

void KarPasek::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    zawin(width());
}

void KarPasek::zawin(int width)
{
    if (width <= 0 || m_bands.empty())
        return;
    // Each designed row on as few lines as hold its bands at their least
    // widths; a row that fits keeps one line and the widths asked for.
    std::vector<int> lines(m_bands.size(), 0);
    int next = 0;
    bool wrapped = false;
    for (int r = 0; r < rowCount(); ++r) {
        int used = 0;
        bool empty = true;
        for (std::size_t b = 0; b < m_bands.size(); ++b) {
            if (m_bands[b].row != r)
                continue;
            const int w = bandMinimumWidth(int(b) + 1);
            if (!empty && used + kUchwyt + w > width) {
                ++next;
                used = 0;
                wrapped = true;
            }
            used += (empty ? 0 : kUchwyt) + w;
            empty = false;
            lines[b] = next;
        }
        ++next;
    }
    // An unchanged arrangement returns early, so a plain resize does not overwrite the widths the
    // user has dragged.
    bool same = wrapped == m_zawiniety;
    for (std::size_t b = 0; same && b < m_bands.size(); ++b)
        same = lines[b] == m_bands[b].line;
    if (same && next == lineCount())
        return;
    m_zawiniety = wrapped;
    while (int(m_lines.size()) < next)
        addLine();
    // All lines are cleared before any band is placed: place counts the bands on a line, and a
    // leftover number would shift the index.
    for (std::size_t b = 0; b < m_bands.size(); ++b)
        m_bands[b].line = -1;
    for (std::size_t b = 0; b < m_bands.size(); ++b)
        place(int(b) + 1, lines[b]);
    for (int l = 0; l < int(m_lines.size()); ++l) {
        m_lines[std::size_t(l)]->setVisible(l < next);
        if (l < next)
            applyWidths(l);
    }
    updateGeometry();
}

} // namespace forms_common
