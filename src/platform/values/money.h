#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace platform {

// An exact amount of money in ten-thousandths (the original currency type),
// stored in the database as INTEGER. Never a float.
class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t tenThousandths) { Money m; m.m_raw = tenThousandths; return m; }
    static constexpr Money fromUnits(std::int64_t units) { return fromRaw(units * kScale); }
    static constexpr Money fromGrosze(std::int64_t grosze) { return fromRaw(grosze * 100); }

    constexpr std::int64_t raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }

    // Parses Polish and plain input: "1 234,56", "1234.56", "-12,5", "1.234,56",
    // "+7", ",5". Blanks (also non-breaking) group thousands. Up to four decimal
    // places; more places, letters or an amount out of range give nullopt.
    // An empty text gives nullopt.
    static std::optional<Money> parse(QStringView text);

    // "1 234,56": two decimal places (rounded half away from zero when the
    // value has more), a blank between thousands, a comma before the decimals.
    QString format() const;
    // "1234.56" with a point, for SQL text and files; `decimals` 0 to 4.
    QString toPlainString(int decimals = 2) const;

    // Rounding to two decimal places.
    Money roundHalfEven2() const;
    Money roundHalfAwayFromZero2() const;

    constexpr Money operator-() const { return fromRaw(-m_raw); }
    constexpr Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    constexpr Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Money)
