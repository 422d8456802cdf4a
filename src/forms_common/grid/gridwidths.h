#pragma once

// Saved column and band widths of list windows and pickers, per window
// caption and per screen width (in pixels), under the program key:
//
//   PK                                  "Kol " + caption   "1": restore columns
//   PK\Kol <caption>\<screen width>     "Kol <i> Width"    twips, "0" hidden
//                                       "Row Height"       twips
//   PK\Bar <caption>\<screen width>     "Bar <i> Width"    twips, bands from 1
//
// The routines here read and write those values through RegRead and
// RegWrite (core/registry.h); the window applies what they return to its
// grid and band strip (15 twips to a pixel) and passes the program key
// (core::ProgramKluczBiezacy()).

#include <QString>
#include <optional>
#include <vector>

namespace forms::grid {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kLastBandTwips = 5000;          // the last band when nothing was restored
inline constexpr int kRowHeightRestoredAbove = 226;  // lower saved row heights are not restored

QString columnsSwitchName(const QString &caption);                    // "Kol " + caption
QString columnsKey(const QString &programKey, const QString &caption, int screenWidth);
QString barsKey(const QString &programKey, const QString &caption, int screenWidth);
QString columnWidthName(int column);                                  // "Kol 3 Width"
QString bandWidthName(int band);                                      // "Bar 1 Width"
inline QString rowHeightName() { return QStringLiteral("Row Height"); }

// A stored width: its leading number with a point as the only decimal
// separator, rounded ("1094,74" -> 1094, "12.5" -> 13); 0 without a number.
int readTwips(const QString &text);

// What ColumnsSetWidth found for one column.
struct ColumnWidth {
    enum Kind { Designed, Shown, Hidden } kind = Designed;
    int twips = 0;                                   // Shown: the width
};
struct ColumnsRestore {
    bool restore = false;                            // the window's switch is "1"
    std::vector<ColumnWidth> columns;                // one per grid column when restoring
    std::optional<int> rowHeightTwips;               // only above kRowHeightRestoredAbove
};
ColumnsRestore ColumnsSetWidth(const QString &programKey, const QString &caption,
                               int screenWidth, int columnCount);
// Writes the switch; with option "1" also every column's width (0 for a
// hidden one) and the row height under the screen width's key. `column`,
// when given, follows the column being written (0 before the first), so a
// failure can name it.
void ColumnsSaveWidth(const QString &programKey, const QString &caption,
                      int screenWidth, const QString &option, const std::vector<int> &widthsTwips,
                      const std::vector<bool> &hidden, int rowHeightTwips, int *column = nullptr);
// After a failure while restoring or saving: the window opens with its
// designed widths from then on.
void ColumnsSetDesigned(const QString &programKey, const QString &caption);

// Saved band widths, one per band (bands counted from 1, returned from index
// 0); 0 where nothing was saved.
std::vector<int> BarsSetWidth(const QString &programKey, const QString &caption,
                              int screenWidth, int bandCount);
void BarsSaveWidth(const QString &programKey, const QString &caption, int screenWidth,
                   const std::vector<int> &widthsTwips);

} // namespace forms::grid
