#pragma once

// Whole numbers from the numbers the program reads out of texts.

#include <QVariant>
#include <QtGlobal>
#include <limits>
#include <optional>

namespace platform {

// The nearest whole number to `value` (a whole number, or a double as the
// leading-number reader platform::db::val gives a fraction), a half going
// to the even neighbour as every stored value's conversion does: 2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2. Empty when the value is not a finite number or its
// whole number falls outside [lo, hi].
std::optional<qint64> roundToWhole(const QVariant &value,
                                   qint64 lo = std::numeric_limits<qint64>::min(),
                                   qint64 hi = std::numeric_limits<qint64>::max());

} // namespace platform
