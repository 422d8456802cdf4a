#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace platform {

// An amount out of the range of Money (about ±922 biliony złotych): thrown
// by arithmetic that would overflow, which never wraps. what() is a Polish
// sentence in UTF-8.
class MoneyRangeError : public std::range_error {
public:
    MoneyRangeError();
};

// An exact amount of money in 64-bit ten-thousandths (four decimal places,
// the precision of every amount column), stored in the database as INTEGER.
// Never a float.
class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t tenThousandths) { Money m; m.m_raw = tenThousandths; return m; }
    // Whole złote and grosze; MoneyRangeError when the amount does not fit.
    static constexpr Money fromUnits(std::int64_t units) { return fromRaw(checkedMul(units, kScale)); }
    static constexpr Money fromGrosze(std::int64_t grosze) { return fromRaw(checkedMul(grosze, 100)); }

    constexpr std::int64_t raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }

    // Parses Polish and plain input: "1 234,56", "1234.56", "-12,5", "1.234,56",
    // "+7", ",5". Blanks (also non-breaking) group thousands. Up to four decimal
    // places; more places, letters or an amount out of range give nullopt.
    // An empty text gives nullopt.
    static std::optional<Money> parse(QStringView text);

    // "1 234,56": two decimal places, a blank between thousands, a comma
    // before the decimals. A value with more places is shown as
    // roundHalfEven2 rounds it (0,0050 as 0,00, 0,0150 as 0,02): every figure
    // the program shows, prints or writes in a file names the whole grosze
    // it fills, compares and stores.
    QString format() const;
    // The same with `decimals` places, 0 to 4 ("1 234,5678", "1 235"), an
    // exact half to the even neighbour.
    QString format(int decimals) const;
    // "1234.56" with a point, for SQL text and files; `decimals` 0 to 4.
    QString toPlainString(int decimals = 2) const;

    // Rounding to two decimal places, an exact half to the even neighbour:
    // the one rule of whole grosze (cash::Grosze, the SQL function Grosze,
    // the amount in words and the shown figures all round by it, through one
    // routine).
    Money roundHalfEven2() const;

    // Arithmetic throws MoneyRangeError instead of overflowing.
    constexpr Money operator-() const { return fromRaw(checkedSub(0, m_raw)); }
    constexpr Money operator+(Money o) const { return fromRaw(checkedAdd(m_raw, o.m_raw)); }
    constexpr Money operator-(Money o) const { return fromRaw(checkedSub(m_raw, o.m_raw)); }
    constexpr Money &operator+=(Money o) { m_raw = checkedAdd(m_raw, o.m_raw); return *this; }
    constexpr Money &operator-=(Money o) { m_raw = checkedSub(m_raw, o.m_raw); return *this; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    static constexpr std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r))
            throw MoneyRangeError();
        return r;
    }
    static constexpr std::int64_t checkedSub(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            throw MoneyRangeError();
        return r;
    }
    static constexpr std::int64_t checkedMul(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r))
            throw MoneyRangeError();
        return r;
    }

    std::int64_t m_raw = 0;
};

// What is left to pay on a document of value `wartosc` with `zaplacono`
// paid, each rounded to whole grosze first: the value less the paid amount;
// for a negative value paid back (`zwrot`, unless told otherwise: a
// correction whose paid amount goes below zero as it is paid back) the paid
// amount less the value. Above
// 0 while something is due, 0 when paid, below 0 when overpaid; a negative
// value not paid back (money to receive) stays below 0. cash::Pozostalo and
// the SQL function Pozostalo both give it.
Money pozostaloDoZaplaty(Money wartosc, Money zaplacono, bool zwrot = true);

} // namespace platform

Q_DECLARE_METATYPE(platform::Money)
