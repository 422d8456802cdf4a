/*
 * Keeps the column widths, row height and band widths of list windows in the registry, in twips.
 * Reading and writing build their keys and value names with the same helpers, so a change there
 * affects both sides and leaves values already stored under the old names unread. A switch value
 * per caption decides whether stored columns are used; the bands have no such switch.
 */
#include "forms_common/grid/gridwidths.h"

#include "core/registry.h"
#include "platform/db/functions.h"
#include "platform/values/numbers.h"


namespace forms::grid {

QString columnsSwitchName(const QString &caption)
{
    return QLatin1String("Kol ") + caption;
}

QString columnsKey(const QString &programKey, const QString &caption, int screenWidth)
{
    return programKey + QLatin1String("\\Kol ") + caption + QLatin1Char('\\') + QString::number(screenWidth);
}

QString barsKey(const QString &programKey, const QString &caption, int screenWidth)
{
    return programKey + QLatin1String("\\Bar ") + caption + QLatin1Char('\\') + QString::number(screenWidth);
}

QString columnWidthName(int column)
{
    return QStringLiteral("Kol %1 Width").arg(column);
}

QString bandWidthName(int band)
{
    return QStringLiteral("Bar %1 Width").arg(band);
}

int readTwips(const QString &text)
{
    // The bounds lie within int, so the cast does not overflow; where rounding gives no value the
    // width reads as 0.
    return int(platform::roundToWhole(platform::db::val(text), -1000000000, 1000000000).value_or(0));
}

ColumnsRestore ColumnsSetWidth(const QString &programKey, const QString &caption,
                               int screenWidth, int columnCount)
{
    ColumnsRestore result;
    if (core::RegRead(programKey, columnsSwitchName(caption), QStringLiteral("0")) != QLatin1String("1"))
        return result;
    result.restore = true;
    const QString key = columnsKey(programKey, caption, screenWidth);
    for (int i = 0; i < columnCount; ++i) {
        // The default "-1" tells a column that was never saved, which stays Designed, from a
        // stored "0", which means hidden.
        const int w = readTwips(core::RegRead(key, columnWidthName(i), QStringLiteral("-1")));
        ColumnWidth c;
        if (w > 0)
            c = {ColumnWidth::Shown, w};
        else if (w == 0)
            c.kind = ColumnWidth::Hidden;
        result.columns.push_back(c);
    }
    const int height = readTwips(core::RegRead(key, rowHeightName(), QStringLiteral("0")));
    // The limit itself is not restored: 226 leaves the height unset, 227 is taken.
    if (height > kRowHeightRestoredAbove)
        result.rowHeightTwips = height;
    return result;
}

void ColumnsSaveWidth(const QString &programKey, const QString &caption,
                      int screenWidth, const QString &option, const std::vector<int> &widthsTwips,
                      const std::vector<bool> &hidden, int rowHeightTwips, int *column)
{
    // The switch is written before the widths. With any option but "1" the widths stored earlier
    // stay in place, but ColumnsSetWidth() no longer reads them.
    core::RegWrite(programKey, columnsSwitchName(caption), option);
    if (option != QLatin1String("1"))
        return;
    const QString key = columnsKey(programKey, caption, screenWidth);
    // The caller's counter is set before each write, so after an exception it names the column
    // that failed.
    for (std::size_t i = 0; i < widthsTwips.size(); ++i) {
        if (column)
            *column = int(i);
        const bool isHidden = i < hidden.size() && hidden[i];
        core::RegWrite(key, columnWidthName(int(i)), QString::number(isHidden ? 0 : widthsTwips[i]));
    }
    core::RegWrite(key, rowHeightName(), QString::number(rowHeightTwips));
}

void ColumnsSetDesigned(const QString &programKey, const QString &caption)
{
    core::RegWrite(programKey, columnsSwitchName(caption), QStringLiteral("0"));
}

std::vector<int> BarsSetWidth(const QString &programKey, const QString &caption,
                              int screenWidth, int bandCount)
{
    std::vector<int> widths;
    const QString key = barsKey(programKey, caption, screenWidth);
    // Bands are named from 1 but returned from index 0, and a negative stored width counts as 0,
    // that is as not saved.
    for (int i = 1; i <= bandCount; ++i)
        widths.push_back(std::max(0, readTwips(core::RegRead(key, bandWidthName(i), QStringLiteral("0")))));
    return widths;
}

void BarsSaveWidth(const QString &programKey, const QString &caption, int screenWidth,
                   const std::vector<int> &widthsTwips)
{
    const QString key = barsKey(programKey, caption, screenWidth);
    for (std::size_t i = 0; i < widthsTwips.size(); ++i)
        core::RegWrite(key, bandWidthName(int(i) + 1), QString::number(widthsTwips[i]));
}

} // namespace forms::grid
