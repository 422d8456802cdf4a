#include "forms_common/list/karpasek.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>
#include <functional>

namespace forms_common {

namespace {

// Re-applies the asked widths once the splitter has a width of its own.
class PasekRzad : public QSplitter {
public:
    using QSplitter::QSplitter;
    std::function<void()> onFirstResize;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QSplitter::resizeEvent(e);
        if (onFirstResize && width() > 0) {
            auto f = std::move(onFirstResize);
            onFirstResize = nullptr;
            f();
        }
    }
};

} // namespace

KarPasek::KarPasek(int rows, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CoolBar"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 1, 0, 1);
    m_layout->setSpacing(1);
    for (int r = 0; r < std::max(1, rows); ++r) {
        auto *row = new PasekRzad(Qt::Horizontal, this);
        row->setChildrenCollapsible(false);
        row->setHandleWidth(4);
        m_layout->addWidget(row);
        m_rows.push_back(row);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    QSplitter *split = m_rows[std::size_t(row)];
    const int index = split->count();
    // The last band of a row takes what the row gains when it widens.
    if (index > 0)
        split->setStretchFactor(index - 1, 0);
    split->addWidget(frame);
    split->setStretchFactor(index, 1);
    frame->setMinimumWidth(frame->minimumSizeHint().width());
    m_bands.push_back({frame, row, index});
    m_wanted.push_back(-1);
    return frame;
}

QWidget *KarPasek::band(int band) const
{
    return band >= 1 && band <= bandCount() ? m_bands[std::size_t(band - 1)].frame : nullptr;
}

QSplitter *KarPasek::rowOf(int band) const
{
    return m_rows[std::size_t(m_bands[std::size_t(band - 1)].row)];
}

int KarPasek::bandWidth(int band) const
{
    if (band < 1 || band > bandCount())
        return 0;
    QSplitter *split = rowOf(band);
    const int wanted = m_wanted[std::size_t(band - 1)];
    if (wanted >= 0 && (!split->isVisible() || split->width() <= 0))
        return wanted;
    const QList<int> sizes = split->sizes();
    const int i = m_bands[std::size_t(band - 1)].index;
    return i < sizes.size() ? sizes[i] : 0;
}

std::vector<int> KarPasek::wantedWidths(int row) const
{
    std::vector<int> widths;
    for (int b = 1; b <= bandCount(); ++b)
        if (m_bands[std::size_t(b - 1)].row == row)
            widths.push_back(bandWidth(b));
    return widths;
}

void KarPasek::setBandWidth(int band, int pixels)
{
    if (band < 1 || band > bandCount())
        return;
    pixels = std::max(pixels, bandMinimumWidth(band));
    m_wanted[std::size_t(band - 1)] = pixels;
    const int row = m_bands[std::size_t(band - 1)].row;
    auto *split = static_cast<PasekRzad *>(m_rows[std::size_t(row)]);
    auto apply = [this, split, row] {
        const std::vector<int> w = wantedWidths(row);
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

int KarPasek::occupiedRows(int width, const std::vector<int> &widths) const
{
    int rows = 0;
    for (int r = 0; r < rowCount(); ++r) {
        int line = 0;
        int taken = 1;
        const int handle = m_rows[std::size_t(r)]->handleWidth();
        for (int b = 1; b <= bandCount(); ++b) {
            if (m_bands[std::size_t(b - 1)].row != r)
                continue;
            const int given = b - 1 < int(widths.size()) ? widths[std::size_t(b - 1)] : 0;
            const int w = given > 0 ? given : bandWidth(b);
            if (line > 0 && line + handle + w > width) {
                ++taken;
                line = 0;
            }
            line += (line > 0 ? handle : 0) + w;
        }
        rows += taken;
    }
    return rows;
}

} // namespace forms_common
