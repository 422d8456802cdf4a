#pragma once

// The band strip over a list window's grid (and over the main window's
// header): rows of bands, each band a frame holding a few controls (the
// quick filters, the New/Edit/Delete buttons, a picker's hand-over button).
// The user drags the handle between two bands to share a row's width between
// them. Band widths are what BarsSetWidth and BarsSaveWidth store (in twips,
// bands counted from 1 across the rows, in the order they were added).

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

    int rowCount() const { return int(m_rows.size()); }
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

private:
    struct Band {
        QWidget *frame = nullptr;
        int row = 0;
        int index = 0;     // within its row
    };
    QSplitter *rowOf(int band) const;
    std::vector<int> wantedWidths(int row) const;

    QVBoxLayout *m_layout = nullptr;
    std::vector<QSplitter *> m_rows;
    std::vector<Band> m_bands;
    // Widths asked for before the strip was laid out (a splitter keeps the
    // sizes only once it has its own width).
    std::vector<int> m_wanted;
};

} // namespace forms_common
