#pragma once

#include <QString>
#include <functional>

namespace core {

// A step of long work done by a rule routine while its window holds the
// user's input (the long-work hold): the routine calls it as the work
// begins, once its questions are answered, with what it does now, and again
// at each stage and now and then within one (kWierszeNaKrok rows).
using KrokPracy = std::function<void(const QString &etap)>;
inline constexpr qint64 kWierszeNaKrok = 1000;

} // namespace core
