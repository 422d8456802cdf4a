/*
 * Rounds a QVariant number to a range-checked qint64 and picks the Polish plural form that goes
 * with a count.
 */
#include "platform/values/numbers.h"

#include <cmath>

namespace platform {

std::optional<qint64> roundToWhole(const QVariant &value, qint64 lo, qint64 hi)
{
    qint64 whole = 0;
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        const double r = std::nearbyint(d);   // the default rounding: halves to the even one
        // [-2^63, 2^63): the doubles that convert to a qint64.
        if (r < -9223372036854775808.0 || r >= 9223372036854775808.0)
            return std::nullopt;
        whole = qint64(r);
    } else {
        bool ok = false;
        whole = value.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (whole < lo || whole > hi)
        return std::nullopt;
    return whole;
}

QString polishPlural(qint64 n, const QString &one, const QString &few, const QString &many)
{
    if (n == 1)
        return one;
    // Negated as unsigned, so the smallest qint64, whose magnitude does not fit a qint64, still
    // gives its true digits.
    const quint64 m = n < 0 ? 0 - quint64(n) : quint64(n);
    const quint64 units = m % 10;
    const quint64 tens = m % 100;
    // The teens need both last digits: 22 has units 2 and tens 22, so few; 112 has units 2 but
    // tens 12, so many.
    return units >= 2 && units <= 4 && !(tens >= 12 && tens <= 14) ? few : many;
}

} // namespace platform
