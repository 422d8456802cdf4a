#pragma once

// Whole numbers from the numbers the program reads out of texts.

#include <QString>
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

// Of the three forms of a Polish word (or phrase) that goes with a count,
// the one for `n`: `one` for 1, `few` for 2-4, 22-24, 32-34, … (not 12-14),
// `many` for the rest ("1 wiersz", "3 wiersze", "5 wierszy", "12 wierszy",
// "22 wiersze"). After a negation, where the count takes the genitive,
// pass the genitive forms ("nie udało się odczytać 1 wiersza", "… 3
// wierszy").
QString polishPlural(qint64 n, const QString &one, const QString &few, const QString &many);

} // namespace platform
