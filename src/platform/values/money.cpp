#include "platform/values/money.h"

#include <limits>

namespace platform {

MoneyRangeError::MoneyRangeError()
    : std::range_error("Kwota przekracza dopuszczalny zakres (922 337 203 685 477,5807 zł); "
                       "działanie nie zostało wykonane.")
{
}

namespace {

using u64 = std::uint64_t;
constexpr u64 kMaxMagnitude = u64(std::numeric_limits<std::int64_t>::max());

// Blanks that may group thousands: space, no-break space, figure space,
// narrow no-break space (what spreadsheets and the Polish locale produce).
bool isGroupBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\u00A0' || u == u'\u2007' || u == u'\u202F';
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isBlank(QChar c)
{
    return isGroupBlank(c) || c == QLatin1Char('\t');
}

u64 magnitude(std::int64_t raw)
{
    return raw < 0 ? u64(0) - u64(raw) : u64(raw);
}

// Units and the first `decimals` decimal digits of |raw|, rounded as
// roundHalfEven2 rounds: an exact half goes to the even neighbour. Unsigned,
// so even the extreme values round without overflow.
struct Parts {
    u64 units;
    u64 fraction;
};

Parts roundedParts(std::int64_t raw, int decimals)
{
    static constexpr u64 kPow10[] = {1, 10, 100, 1000, 10000};
    const u64 mag = magnitude(raw);
    u64 units = mag / u64(Money::kScale);
    const u64 rest = mag % u64(Money::kScale);
    const u64 step = kPow10[4 - decimals];
    u64 fraction = rest / step;
    const u64 over = (rest % step) * 2;
    const bool odd = decimals > 0 ? (fraction & 1) != 0 : (units & 1) != 0;
    if (over > step || (over == step && odd))
        ++fraction;
    if (fraction == kPow10[decimals]) {
        fraction = 0;
        ++units;
    }
    return {units, fraction};
}

QString fractionText(u64 fraction, int decimals)
{
    return QStringLiteral("%1").arg(fraction, decimals, 10, QLatin1Char('0'));
}

} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;

    bool negative = false;
    const QChar first = text[begin];
    if (first == QLatin1Char('-') || first == QChar(0x2212)) {
        negative = true;
        ++begin;
    } else if (first == QLatin1Char('+')) {
        ++begin;
    }
    const QStringView body = text.mid(begin, end - begin);
    if (body.isEmpty())
        return std::nullopt;

    // Which of '.' and ',' separates the decimals: the last one when both
    // appear (the other then groups thousands), the only one when just one
    // appears once. One kind repeated with nothing else ("1,2,3") is
    // ambiguous and refused.
    const qsizetype lastDot = body.lastIndexOf(QLatin1Char('.'));
    const qsizetype lastComma = body.lastIndexOf(QLatin1Char(','));
    const qsizetype dots = body.count(QLatin1Char('.'));
    const qsizetype commas = body.count(QLatin1Char(','));
    qsizetype decimalPos = -1;
    QChar groupPunct;   // null when no punctuation groups thousands
    if (dots > 0 && commas > 0) {
        const bool commaDecimal = lastComma > lastDot;
        decimalPos = commaDecimal ? lastComma : lastDot;
        if ((commaDecimal ? commas : dots) != 1)
            return std::nullopt;
        groupPunct = commaDecimal ? QLatin1Char('.') : QLatin1Char(',');
    } else if (dots + commas == 1) {
        decimalPos = dots ? lastDot : lastComma;
    } else if (dots + commas > 1) {
        return std::nullopt;
    }

    const QStringView intPart = decimalPos < 0 ? body : body.left(decimalPos);
    const QStringView fracPart = decimalPos < 0 ? QStringView() : body.mid(decimalPos + 1);

    // Integer part: digits, optionally in groups of three after a first
    // group of one to three, separated by a blank or the grouping mark.
    u64 units = 0;
    qsizetype groupLen = 0;
    bool grouped = false;
    bool afterSeparator = false;
    for (const QChar c : intPart) {
        if (isDigit(c)) {
            if (units > (kMaxMagnitude / u64(kScale)) / 10 + 1)
                return std::nullopt;   // far out of range; keep the arithmetic safe
            units = units * 10 + u64(c.unicode() - u'0');
            ++groupLen;
            afterSeparator = false;
            continue;
        }
        if (!(isGroupBlank(c) || (!groupPunct.isNull() && c == groupPunct)))
            return std::nullopt;
        if (afterSeparator || groupLen == 0)
            return std::nullopt;   // leading or doubled separator
        if (grouped ? groupLen != 3 : groupLen > 3)
            return std::nullopt;
        grouped = true;
        groupLen = 0;
        afterSeparator = true;
    }
    if (afterSeparator || (grouped && groupLen != 3))
        return std::nullopt;
    const bool hasIntDigits = !intPart.isEmpty();

    if (fracPart.size() > 4)
        return std::nullopt;
    u64 fraction = 0;
    for (const QChar c : fracPart) {
        if (!isDigit(c))
            return std::nullopt;
        fraction = fraction * 10 + u64(c.unicode() - u'0');
    }
    for (qsizetype i = fracPart.size(); i < 4; ++i)
        fraction *= 10;
    if (!hasIntDigits && fracPart.isEmpty())
        return std::nullopt;   // a lone separator

    if (units > (kMaxMagnitude - fraction) / u64(kScale))
        return std::nullopt;
    const u64 mag = units * u64(kScale) + fraction;
    const std::int64_t raw = std::int64_t(mag);
    return fromRaw(negative ? -raw : raw);
}

QString Money::format() const
{
    return format(2);
}

QString Money::format(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const Parts p = roundedParts(m_raw, decimals);
    const QString digits = QString::number(p.units);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 6);
    if (m_raw < 0 && (p.units != 0 || p.fraction != 0))
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits[i];
    }
    if (decimals > 0) {
        out += QLatin1Char(',');
        out += fractionText(p.fraction, decimals);
    }
    return out;
}

QString Money::toPlainString(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const Parts p = roundedParts(m_raw, decimals);
    QString out;
    if (m_raw < 0 && (p.units != 0 || p.fraction != 0))
        out += QLatin1Char('-');
    out += QString::number(p.units);
    if (decimals > 0) {
        out += QLatin1Char('.');
        out += fractionText(p.fraction, decimals);
    }
    return out;
}

Money Money::roundHalfEven2() const
{
    // The same rounding as every shown figure: whole hundredths of the
    // magnitude, the sign put back. The result always fits, because the
    // extremes of int64 end in ...07 and ...08 and so round toward zero.
    const Parts p = roundedParts(m_raw, 2);
    const std::int64_t mag = std::int64_t(p.units * u64(kScale) + p.fraction * 100);
    return fromRaw(m_raw < 0 ? -mag : mag);
}

Money pozostaloDoZaplaty(Money wartosc, Money zaplacono, bool zwrot)
{
    const Money w = wartosc.roundHalfEven2();
    const Money z = zaplacono.roundHalfEven2();
    return zwrot && w < Money() ? z - w : w - z;
}

} // namespace platform
