#pragma once

// The band strip over a list window's grid (and over the main window's
// header): rows of bands, each band a frame holding a few controls (the
// quick filters, the New/Edit/Delete buttons, a picker's hand-over button).
// The user drags the handle between two bands to share a row's width between
// them. Band widths are what BarsSetWidth and BarsSaveWidth store (in twips,
// bands counted from 1 across the rows, in the order they were added).
// A row whose bands are together wider than the strip wraps into more
// lines, every band then at its minimum width, so no band is ever out of
// reach; the strip is never wider than its widest band requires.

#include <QWidget>
#include <vector>

class QSplitter;
class QVBoxLayout;

namespace forms_common {

class KarPasek : public QWidget {
    Q_OBJECT
public:
    // `rows`: the rows the strip has as designed (1 for a list window, 2 for
    // a picker).
    explicit KarPasek(int rows = 1, QWidget *parent = nullptr);

    // Adds a band holding `content` at the end of row `row` (0-based). The
    // band's minimum width is the content's minimum size hint. Returns the
    // band's frame.
    QWidget *addBand(QWidget *content, int row = 0);

    // The rows as designed; lineCount() the lines they take now.
    int rowCount() const { return m_rowCount; }
    int lineCount() const;
    int bandCount() const { return int(m_bands.size()); }
    // Band numbers count from 1. Widths in pixels.
    QWidget *band(int band) const;
    int bandWidth(int band) const;
    void setBandWidth(int band, int pixels);
    int bandMinimumWidth(int band) const;
    // The rows the bands would take in a strip of `width` pixels with the
    // given widths (one per band; 0 or less: the band's present width): a
    // row whose bands together are wider than the strip wraps into more.
    int occupiedRows(int width, const std::vector<int> &widths) const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    struct Band {
        QWidget *frame = nullptr;
        int row = 0;       // the designed row
        int line = 0;      // the line it stands on now
        int index = 0;     // within its line
    };
    QSplitter *addLine();
    // Puts `band` at the end of `line`.
    void place(int band, int line);
    QSplitter *rowOf(int band) const;
    std::vector<int> wantedWidths(int line) const;
    void applyWidths(int line);
    // Lays the rows out on the lines a strip `width` pixels wide needs.
    void zawin(int width);

    int m_rowCount = 1;
    bool m_zawiniety = false;   // a row wraps: every band at its minimum width
    QVBoxLayout *m_layout = nullptr;
    std::vector<QSplitter *> m_lines;
    std::vector<Band> m_bands;
    // Widths asked for before the strip was laid out (a splitter keeps the
    // sizes only once it has its own width).
    std::vector<int> m_wanted;
};

} // namespace forms_common
