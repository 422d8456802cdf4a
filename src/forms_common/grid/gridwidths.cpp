#include "forms_common/grid/gridwidths.h"

#include "platform/db/functions.h"
#include "platform/settings/settingsstore.h"

#include <cmath>

namespace forms::grid {

QString StoreRegistry::regRead(const QString &key, const QString &name, const QString &defaultValue)
{
    if (auto v = m_store.text(key, name))
        return *v;
    if (m_store.keyExists(key))
        m_store.setValue(key, name, {platform::settings::SettingsStore::Type::Text, defaultValue, 0, {}});
    return defaultValue;
}

void StoreRegistry::regWrite(const QString &key, const QString &name, const QString &value)
{
    m_store.writeText(key, name, value);
}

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
    const QVariant v = platform::db::val(text);
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1e9)
        return 0;
    return int(std::lround(d));
}

ColumnsRestore ColumnsSetWidth(Registry &reg, const QString &programKey, const QString &caption,
                               int screenWidth, int columnCount)
{
    ColumnsRestore result;
    if (reg.regRead(programKey, columnsSwitchName(caption), QStringLiteral("0")) != QLatin1String("1"))
        return result;
    result.restore = true;
    const QString key = columnsKey(programKey, caption, screenWidth);
    for (int i = 0; i < columnCount; ++i) {
        const int w = readTwips(reg.regRead(key, columnWidthName(i), QStringLiteral("-1")));
        ColumnWidth c;
        if (w > 0)
            c = {ColumnWidth::Shown, w};
        else if (w == 0)
            c.kind = ColumnWidth::Hidden;
        result.columns.push_back(c);
    }
    const int height = readTwips(reg.regRead(key, rowHeightName(), QStringLiteral("0")));
    if (height > kRowHeightRestoredAbove)
        result.rowHeightTwips = height;
    return result;
}

void ColumnsSaveWidth(Registry &reg, const QString &programKey, const QString &caption,
                      int screenWidth, const QString &option, const std::vector<int> &widthsTwips,
                      const std::vector<bool> &hidden, int rowHeightTwips)
{
    reg.regWrite(programKey, columnsSwitchName(caption), option);
    if (option != QLatin1String("1"))
        return;
    const QString key = columnsKey(programKey, caption, screenWidth);
    for (std::size_t i = 0; i < widthsTwips.size(); ++i) {
        const bool isHidden = i < hidden.size() && hidden[i];
        reg.regWrite(key, columnWidthName(int(i)), QString::number(isHidden ? 0 : widthsTwips[i]));
    }
    reg.regWrite(key, rowHeightName(), QString::number(rowHeightTwips));
}

void ColumnsSetDesigned(Registry &reg, const QString &programKey, const QString &caption)
{
    reg.regWrite(programKey, columnsSwitchName(caption), QStringLiteral("0"));
}

std::vector<int> BarsSetWidth(Registry &reg, const QString &programKey, const QString &caption,
                              int screenWidth, int bandCount)
{
    std::vector<int> widths;
    const QString key = barsKey(programKey, caption, screenWidth);
    for (int i = 1; i <= bandCount; ++i)
        widths.push_back(std::max(0, readTwips(reg.regRead(key, bandWidthName(i), QStringLiteral("0")))));
    return widths;
}

void BarsSaveWidth(Registry &reg, const QString &programKey, const QString &caption, int screenWidth,
                   const std::vector<int> &widthsTwips)
{
    const QString key = barsKey(programKey, caption, screenWidth);
    for (std::size_t i = 0; i < widthsTwips.size(); ++i)
        reg.regWrite(key, bandWidthName(int(i) + 1), QString::number(widthsTwips[i]));
}

} // namespace forms::grid
