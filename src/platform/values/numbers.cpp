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

} // namespace platform
