/*
 * Checks the conversions between typed or stored text and values: money amounts, whole numbers,
 * Polish plural forms, dates and Windows-1250 text. The table tests come in pairs: the slot ending
 * in _data declares typed columns and fills rows, then Qt Test runs the slot of the same name once
 * for each row, which fetches the columns by name and compares. The test object holds no data of
 * its own, so no test depends on what another left behind. Amounts are raw 64-bit counts of
 * ten-thousandths, so 1234.56 is written 12345600, and the ends of the 64-bit range are used as
 * amounts too.
 */
#include "platform/values/cp1250.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"
#include "platform/values/numbers.h"

#include <QDateTime>
#include <QtTest>

#include <functional>
#include <limits>

using platform::Money;

// Lets a QVariant carry the callable, which a test column of this type needs. The macro has to
// stand at global scope and before the column is declared, hence the full name platform::Money.
Q_DECLARE_METATYPE(std::function<platform::Money()>)

namespace {
// As an amount this is 922337203685477.5807, so its last four digits, 5807, are the decimals the
// range rows below work with.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Its magnitude is one more than kMax, so its negation fits no qint64; code that takes an absolute
// value first breaks on it.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
}

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// _data slot is not run as a test itself: it is tied to its test by name alone, so the two must be
// renamed together.
class TstValues : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void formatDecimals_data();
    void formatDecimals();
    void plainString_data();
    void plainString();
    void rounding_data();
    void rounding();
    void parseFormatRoundTrip();
    void arithmeticNeverWraps_data();
    void arithmeticNeverWraps();
    void roundToWhole_data();
    void roundToWhole();
    void polishPlural_data();
    void polishPlural();

    void isoDates_data();
    void isoDates();
    void shortDateToIso_data();
    void shortDateToIso();
    void dateTextFromQt();

    void cp1250();
};

// `raw` is in ten-thousandths and only checked when the text is accepted.
void TstValues::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // The streamed values must have exactly the column's type, which is why the literals are
    // wrapped in qint64(): a bare int would not match.
    QTest::addColumn<qint64>("raw");

    // Polish and plain forms
    QTest::newRow("polish grouped") << "1 234,56" << true << qint64(12345600);
    QTest::newRow("plain point") << "1234.56" << true << qint64(12345600);
    QTest::newRow("nbsp grouping") << QString::fromUtf8("1\u00A0234\u00A0567,8") << true << qint64(12345678000);
    QTest::newRow("narrow nbsp") << QString::fromUtf8("12\u202F345") << true << qint64(123450000);
    // With both separators present the last one is the decimal mark and the other groups
    // thousands, so this row and the next give the same amount.
    QTest::newRow("dot groups comma decimal") << "1.234,56" << true << qint64(12345600);
    QTest::newRow("comma groups dot decimal") << "1,234.56" << true << qint64(12345600);
    // Repeated dots pass as grouping here because a comma follows them and each group has three
    // digits; "1.2.3" below has neither.
    QTest::newRow("two dot groups") << "1.234.567,89" << true << qint64(12345678900);
    // A lone comma or dot is a decimal mark even with three digits after it: "1,234" is 1.234, raw
    // 12340, not one thousand two hundred thirty-four.
    QTest::newRow("single comma of three") << "1,234" << true << qint64(12340);
    QTest::newRow("single dot of three") << "1.234" << true << qint64(12340);
    QTest::newRow("integer") << "7" << true << qint64(70000);
    QTest::newRow("plus") << "+7" << true << qint64(70000);
    QTest::newRow("leading comma") << ",5" << true << qint64(5000);
    QTest::newRow("trailing comma") << "5," << true << qint64(50000);
    QTest::newRow("four decimals") << "0,0001" << true << qint64(1);
    QTest::newRow("surrounding blanks") << "  12,30\t" << true << qint64(123000);
    QTest::newRow("leading zeros") << "007,50" << true << qint64(75000);
    // negatives
    QTest::newRow("negative") << "-12,5" << true << qint64(-125000);
    QTest::newRow("negative grouped") << "-1 234,56" << true << qint64(-12345600);
    QTest::newRow("negative fraction") << "-,05" << true << qint64(-500);
    // U+2212, the typographic minus, counts the same as the ASCII hyphen.
    QTest::newRow("minus sign char") << QString::fromUtf8("\u22123,5") << true << qint64(-35000);
    QTest::newRow("minus zero") << "-0" << true << qint64(0);
    // range
    QTest::newRow("largest") << "922337203685477,5807" << true << kMax;
    QTest::newRow("largest negative") << "-922337203685477,5807" << true << -kMax;
    // One ten-thousandth above kMax: the units alone still fit, so the range must be checked again
    // once the decimals are added.
    QTest::newRow("one over largest") << "922337203685477,5808" << false << qint64(0);
    // 922337203685478 * 10000 is 9223372036854780000, which is 4193 more than kMax, so the
    // multiplication itself must be checked.
    QTest::newRow("units over range") << "922337203685478" << false << qint64(0);
    QTest::newRow("huge") << "99999999999999999999999999" << false << qint64(0);
    QTest::newRow("huge negative") << "-99999999999999999999999999,1" << false << qint64(0);
    // junk and ambiguity
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blanks only") << "   " << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    QTest::newRow("separator only") << "," << false << qint64(0);
    QTest::newRow("repeated comma") << "1,2,3" << false << qint64(0);
    QTest::newRow("repeated dot") << "1.2.3" << false << qint64(0);
    QTest::newRow("trailing letter") << "12a" << false << qint64(0);
    QTest::newRow("currency") << QString::fromUtf8("12 zł") << false << qint64(0);
    QTest::newRow("exponent") << "1e5" << false << qint64(0);
    // A fifth decimal is refused, not rounded away, so an accepted text is held exactly.
    QTest::newRow("five decimals") << "1,23456" << false << qint64(0);
    QTest::newRow("two decimal marks") << "1,234.5,6" << false << qint64(0);
    // A group after a blank must have exactly three digits, and the first group at most three, as
    // the next row shows.
    QTest::newRow("short group") << "12 34" << false << qint64(0);
    QTest::newRow("long first group") << "1234 567" << false << qint64(0);
    QTest::newRow("bad dot groups") << "1.2,5" << false << qint64(0);
    QTest::newRow("doubled blank") << "1  234" << false << qint64(0);
    QTest::newRow("blank in decimals") << "1,23 4" << false << qint64(0);
    QTest::newRow("blank after sign") << "- 5" << false << qint64(0);
    QTest::newRow("two signs") << "+-5" << false << qint64(0);
    QTest::newRow("trailing sign") << "5-" << false << qint64(0);
    // Arabic-Indic digits one and two. QChar::isDigit() is true for them, so a parser relying on
    // it would take this text as a number.
    QTest::newRow("non-ascii digits") << QString::fromUtf8("\u0661\u0662") << false << qint64(0);
}

void TstValues::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    const std::optional<Money> m = Money::parse(text);
    // QCOMPARE returns from the function on a mismatch, so m is known to hold a value when it is
    // dereferenced below.
    QCOMPARE(m.has_value(), ok);
    if (ok)
        QCOMPARE(m->raw(), raw);
}

void TstValues::format_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << "0,00";
    QTest::newRow("small") << qint64(500) << "0,05";
    QTest::newRow("hundreds") << qint64(9990000) << "999,00";
    QTest::newRow("thousand") << qint64(10000000) << "1 000,00";
    QTest::newRow("grouped") << qint64(12345600) << "1 234,56";
    QTest::newRow("million") << qint64(12345678900) << "1 234 567,89";
    QTest::newRow("negative") << qint64(-12345600) << "-1 234,56";
    QTest::newRow("negative small") << qint64(-100) << "-0,01";
    // The tie 0.005 lies between 0 and 1 hundredths and goes to the even 0; the next row's 0.015
    // lies between 1 and 2 and goes to 2.
    QTest::newRow("half to even, down") << qint64(50) << "0,00";
    QTest::newRow("half to even, up") << qint64(150) << "0,02";
    QTest::newRow("negative half to even, down") << qint64(-50) << "0,00";
    QTest::newRow("negative half to even, up") << qint64(-1000150) << "-100,02";
    QTest::newRow("over half") << qint64(51) << "0,01";
    QTest::newRow("under half") << qint64(49) << "0,00";
    // The sign follows the rounded figure, not the raw one: -0.0049 shows as 0,00 and never as
    // -0,00.
    QTest::newRow("negative to zero has no sign") << qint64(-49) << "0,00";
    // 9.995 is a tie between 999 and 1000 hundredths; the even 1000 carries into the units.
    QTest::newRow("carry into units") << qint64(99950) << "10,00";
    // 999999.995 rounds to a million, which has one more group, so grouping must follow rounding.
    QTest::newRow("carry into group") << qint64(9999999950) << "1 000 000,00";
    QTest::newRow("largest") << kMax << "922 337 203 685 477,58";
    // The magnitude of kMin does not fit a qint64, so a formatter that simply negates the raw
    // amount fails on this row.
    QTest::newRow("smallest") << kMin << "-922 337 203 685 477,58";
}

void TstValues::format()
{
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    QCOMPARE(Money::fromRaw(raw).format(), text);
}

void TstValues::formatDecimals_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole, grouped") << qint64(12345600) << 0 << "1 235";
    QTest::newRow("four places") << qint64(12345678) << 4 << "1 234,5678";
    // 1.2345 is halfway between 1.234 and 1.235 and takes the even last digit, 4; 1.2355 in the
    // next row goes up to 1.236 by the same rule.
    QTest::newRow("three, half to even") << qint64(12345) << 3 << "1,234";
    QTest::newRow("three, half up to even") << qint64(12355) << 3 << "1,236";
    QTest::newRow("whole, half to even") << qint64(25000) << 0 << "2";
    QTest::newRow("negative to zero has no sign") << qint64(-4999) << 0 << "0";
    // 999999.5 is a tie whose even neighbour is 1000000, so the carry adds a group here as well,
    // with no decimals to write.
    QTest::newRow("carry into a group") << qint64(9999995000) << 0 << "1 000 000";
    QTest::newRow("two as format()") << qint64(-12345600) << 2 << "-1 234,56";
}

void TstValues::formatDecimals()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Money::fromRaw(raw).format(decimals), text);
}

void TstValues::plainString_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // The plain form has a dot and no grouping, whatever the number of decimals.
    QTest::newRow("default two") << qint64(12345600) << 2 << "1234.56";
    QTest::newRow("negative") << qint64(-12345600) << 2 << "-1234.56";
    QTest::newRow("four") << qint64(12345) << 4 << "1.2345";
    QTest::newRow("three, half to even") << qint64(12345) << 3 << "1.234";
    QTest::newRow("none, half to even down") << qint64(25000) << 0 << "2";
    QTest::newRow("none, half to even up") << qint64(35000) << 0 << "4";
    QTest::newRow("negative none, half to even") << qint64(-25000) << 0 << "-2";
    QTest::newRow("none rounds to zero") << qint64(-4999) << 0 << "0";
    // -0.0005 to one place is zero, and the sign goes with it, while the zero decimal stays.
    QTest::newRow("one") << qint64(-5) << 1 << "0.0";
    // Decimals are limited to 0 to 4, the precision an amount holds: 9 acts as 4 here, and -3 in
    // the next row acts as 0, so 1.5 becomes the even 2.
    QTest::newRow("clamped above") << qint64(1) << 9 << "0.0001";
    QTest::newRow("clamped below") << qint64(15000) << -3 << "2";
    // Rounding to units gives a figure beyond what an amount can hold: parse() refuses this very
    // text as "units over range".
    QTest::newRow("largest to units") << kMax << 0 << "922337203685478";
    QTest::newRow("smallest to units") << kMin << 0 << "-922337203685478";
}

void TstValues::plainString()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Money::fromRaw(raw).toPlainString(decimals), text);
}

void TstValues::rounding_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<qint64>("halfEven");

    // 0.005 / 0.015 / 0.025: half-even goes to the even hundredth
    QTest::newRow("0.005") << qint64(50) << qint64(0);
    QTest::newRow("0.015") << qint64(150) << qint64(200);
    QTest::newRow("0.025") << qint64(250) << qint64(200);
    QTest::newRow("-0.005") << qint64(-50) << qint64(0);
    QTest::newRow("-0.015") << qint64(-150) << qint64(-200);
    QTest::newRow("-0.025") << qint64(-250) << qint64(-200);
    QTest::newRow("just under half") << qint64(12349) << qint64(12300);
    QTest::newRow("just over half") << qint64(12351) << qint64(12400);
    QTest::newRow("negative just over half") << qint64(-12351) << qint64(-12400);
    QTest::newRow("already round") << qint64(-12300) << qint64(-12300);
    // 1.005 is 100.5 hundredths and goes down to the even 100; in the next row 299.5 goes up to
    // 300.
    QTest::newRow("1.005") << qint64(10050) << qint64(10000);
    QTest::newRow("2.995") << qint64(29950) << qint64(30000);
    // kMax ends in 5807, so the nearest whole hundredth is 5800, 7 below. kMin ends in 5808 and
    // moves 8 towards zero, so neither end rounds out of the range.
    QTest::newRow("largest") << kMax << kMax - 7;
    QTest::newRow("smallest") << kMin << kMin + 8;
    // Ends in 5799 and so rounds up, to the highest whole hundredth the range has.
    QTest::newRow("near largest up") << kMax - 8 << kMax - 7;
}

void TstValues::rounding()
{
    QFETCH(qint64, raw);
    QFETCH(qint64, halfEven);
    // Two independent checks of one expectation: the rounding itself, then the text of the
    // unrounded amount parsed back, so format() and roundHalfEven2() cannot come to round
    // differently.
    QCOMPARE(Money::fromRaw(raw).roundHalfEven2().raw(), halfEven);
    // The figure shown is the rounded amount, to the grosz.
    QCOMPARE(Money::parse(Money::fromRaw(raw).format()), std::optional(Money::fromRaw(halfEven)));
}

// What format() and toPlainString() write must parse back to the same amount.
void TstValues::parseFormatRoundTrip()
{
    // Each of these is a multiple of 100, because format() writes two decimals and would lose
    // anything finer; kMax - 7 is the largest such amount.
    for (qint64 raw : {qint64(0), qint64(100), qint64(-100), qint64(12345600), qint64(-98765432100),
                       kMax - 7, -(kMax - 7)}) {
        const Money m = Money::fromRaw(raw);
        QCOMPARE(Money::parse(m.format()), std::optional<Money>(m));
        QCOMPARE(Money::parse(m.toPlainString(4)), std::optional<Money>(m));
    }
}

// Arithmetic beyond the range throws; it never wraps to a wrong amount.
void TstValues::arithmeticNeverWraps_data()
{
    // The operation is stored and not its result, so that it runs inside the try block of the
    // test; computed here, it would throw while the table is being built.
    QTest::addColumn<std::function<Money()>>("operation");
    QTest::addColumn<qint64>("result");        // 0 with `throws`
    QTest::addColumn<bool>("throws");
    using F = std::function<Money()>;
    QTest::newRow("max + 1") << F([] { return Money::fromRaw(kMax) + Money::fromRaw(1); }) << qint64(0) << true;
    QTest::newRow("min - 1") << F([] { return Money::fromRaw(kMin) - Money::fromRaw(1); }) << qint64(0) << true;
    // Subtracting a negative amount can pass the top of the range, so a check of the lower end
    // alone is not enough for subtraction.
    QTest::newRow("max - -1") << F([] { return Money::fromRaw(kMax) - Money::fromRaw(-1); }) << qint64(0) << true;
    QTest::newRow("-min") << F([] { return -Money::fromRaw(kMin); }) << qint64(0) << true;
    // kMax - 5 + 6 is one past the top; the -= row mirrors it, ending one below kMin.
    QTest::newRow("+= past max") << F([] { Money m = Money::fromRaw(kMax - 5); m += Money::fromRaw(6); return m; })
                                 << qint64(0) << true;
    QTest::newRow("-= past min") << F([] { Money m = Money::fromRaw(kMin + 5); m -= Money::fromRaw(6); return m; })
                                 << qint64(0) << true;
    // 10^15 units are 10^19 ten-thousandths, above the limit of about 9.22 * 10^18, though the
    // argument itself fits a qint64 easily.
    QTest::newRow("fromUnits too large") << F([] { return Money::fromUnits(1000000000000000); }) << qint64(0) << true;
    QTest::newRow("fromUnits too small") << F([] { return Money::fromUnits(-1000000000000000); }) << qint64(0) << true;
    QTest::newRow("fromGrosze too large") << F([] { return Money::fromGrosze(kMax / 10); }) << qint64(0) << true;
    QTest::newRow("max + 0") << F([] { return Money::fromRaw(kMax) + Money(); }) << kMax << false;
    // Operands at both ends of the range are fine as long as the result fits: the sum is -1.
    QTest::newRow("min + max") << F([] { return Money::fromRaw(kMin) + Money::fromRaw(kMax); }) << qint64(-1) << false;
    // The integer division drops the 5807 ten-thousandths, leaving 922337203685477 units, the most
    // that can be multiplied back without overflow.
    QTest::newRow("largest units") << F([] { return Money::fromUnits(kMax / 10000); }) << kMax / 10000 * 10000 << false;
    QTest::newRow("-max") << F([] { return -Money::fromRaw(kMax); }) << -kMax << false;
}

void TstValues::arithmeticNeverWraps()
{
    QFETCH(std::function<Money()>, operation);
    QFETCH(qint64, result);
    QFETCH(bool, throws);
    // Both outcomes are checked: a result where an exception was due fails at QVERIFY2 and shows
    // the raw amount, and an exception where a result was due fails in the handler.
    try {
        const Money m = operation();
        QVERIFY2(!throws, qPrintable(QString::number(m.raw())));
        QCOMPARE(m.raw(), result);
    } catch (const platform::MoneyRangeError &e) {
        QVERIFY(throws);
        // The message is in Polish and must name the range ("zakres").
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("zakres")));
    }
}

// value as the leading-number reader gives it; lo, hi: the range; whole: -1
// for none (every range here excludes -1).
void TstValues::roundToWhole_data()
{
    // A QVariant, because the input may be an integer, a double or text; qlonglong in the rows
    // makes sure that the integer case is the one tested.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("lo");
    QTest::addColumn<qint64>("hi");
    QTest::addColumn<qint64>("whole");
    const qint64 none = -1;
    QTest::newRow("whole number") << QVariant(qlonglong(42)) << qint64(0) << kMax << qint64(42);
    QTest::newRow("half to even, down") << QVariant(2.5) << qint64(0) << kMax << qint64(2);
    QTest::newRow("half to even, up") << QVariant(3.5) << qint64(0) << kMax << qint64(4);
    // The upper end is -2 so that -1 stays free to mean no value. -2.5 goes to the even -2, and
    // -3.5 in the next row to -4.
    QTest::newRow("negative half to even, up") << QVariant(-2.5) << kMin << qint64(-2) << qint64(-2);
    QTest::newRow("negative half to even, away") << QVariant(-3.5) << kMin << qint64(-2) << qint64(-4);
    QTest::newRow("not a half") << QVariant(2.51) << qint64(0) << kMax << qint64(3);
    // The range applies to the rounded number: 255.4 is above 255 but becomes 255 and passes,
    // while 255.6 becomes 256 and is refused.
    QTest::newRow("top of the range") << QVariant(255.4) << qint64(0) << qint64(255) << qint64(255);
    QTest::newRow("rounds past the top") << QVariant(255.6) << qint64(0) << qint64(255) << none;
    QTest::newRow("whole number past the top") << QVariant(qlonglong(256)) << qint64(0) << qint64(255) << none;
    QTest::newRow("below the bottom") << QVariant(qlonglong(-32769)) << qint64(-32768) << qint64(32767) << none;
    QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << qint64(0) << kMax << none;
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << qint64(0) << kMax << none;
    // Converting a double outside the 64-bit range to qint64 is undefined in C++, so the size has
    // to be checked before the conversion.
    QTest::newRow("beyond 64 bits") << QVariant(9.3e18) << qint64(0) << kMax << none;
    // kMax turned into a double becomes 2^63 exactly, so a check of the form value <= double(kMax)
    // would let this one through.
    QTest::newRow("2^63 itself") << QVariant(9223372036854775808.0) << qint64(0) << kMax << none;
    QTest::newRow("not a number at all") << QVariant(QStringLiteral("x")) << qint64(0) << kMax << none;
}

void TstValues::roundToWhole()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, lo);
    QFETCH(qint64, hi);
    QFETCH(qint64, whole);
    QCOMPARE(platform::roundToWhole(value, lo, hi).value_or(-1), whole);
}

void TstValues::polishPlural_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("form");
    // The singular goes with 1 alone, so 21 and 101 take "wierszy". Otherwise the last digits
    // decide: 2 to 4 give "wiersze" (22, 1024) unless the last two are 12 to 14 (12, 112). The
    // sign does not matter, and the smallest qint64, whose absolute value would overflow, ends in
    // 8 and takes "wierszy".
    for (const auto &[n, form] : std::initializer_list<std::pair<qint64, const char *>>{
             {1, "wiersz"}, {2, "wiersze"}, {4, "wiersze"}, {5, "wierszy"}, {0, "wierszy"},
             {11, "wierszy"}, {12, "wierszy"}, {14, "wierszy"}, {21, "wierszy"}, {22, "wiersze"},
             {101, "wierszy"}, {112, "wierszy"}, {1024, "wiersze"}, {-2, "wiersze"},
             {std::numeric_limits<qint64>::min(), "wierszy"}})
        QTest::newRow(QByteArray::number(n).constData()) << n << QString::fromUtf8(form);
}

void TstValues::polishPlural()
{
    QFETCH(qint64, count);
    QFETCH(QString, form);
    QCOMPARE(platform::polishPlural(count, QStringLiteral("wiersz"), QStringLiteral("wiersze"),
                                    QStringLiteral("wierszy")),
             form);
}

void TstValues::isoDates_data()
{
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shortDate");

    QTest::newRow("date") << "2026-12-14" << QDate(2026, 12, 14) << "14.12.2026";
    // A time after a blank or a T is accepted and dropped, but it has to be a real one: "xx" in
    // its place spoils the whole text.
    QTest::newRow("with time") << "2026-01-05 13:45:00" << QDate(2026, 1, 5) << "05.01.2026";
    QTest::newRow("with T time") << "2026-01-05T13:45" << QDate(2026, 1, 5) << "05.01.2026";
    QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29) << "29.02.2024";
    QTest::newRow("no leap day") << "2025-02-29" << QDate() << "";
    QTest::newRow("month 13") << "2026-13-01" << QDate() << "";
    // Only the padded form is ISO here; shortDateToIso() below is the lenient one and takes
    // "2026-1-5".
    QTest::newRow("one-digit month") << "2026-1-05" << QDate() << "";
    QTest::newRow("bad time") << "2026-01-05 xx" << QDate() << "";
    QTest::newRow("polish form") << "05.01.2026" << QDate() << "";
    QTest::newRow("empty") << "" << QDate() << "";
    QTest::newRow("trailing junk") << "2026-01-05x" << QDate() << "";
}

void TstValues::isoDates()
{
    QFETCH(QString, iso);
    QFETCH(QDate, date);
    QFETCH(QString, shortDate);
    // All four functions must agree on what is a date: a refused text gives an invalid QDate, an
    // empty short form, and 0 for month and year, values no accepted row has.
    QCOMPARE(platform::fromIsoDate(iso), date);
    QCOMPARE(platform::isoToShortDate(iso), shortDate);
    QCOMPARE(platform::monthOf(iso), date.isValid() ? date.month() : 0);
    QCOMPARE(platform::yearOf(iso), date.isValid() ? date.year() : 0);
}

void TstValues::shortDateToIso_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");

    QTest::newRow("polish") << "14.12.2026" << "2026-12-14";
    QTest::newRow("one-digit parts") << "5.1.2026" << "2026-01-05";
    QTest::newRow("dashes") << "14-12-2026" << "2026-12-14";
    QTest::newRow("slashes") << "14/12/2026" << "2026-12-14";
    QTest::newRow("two-digit year") << "14.12.26" << "2026-12-14";
    QTest::newRow("year 00") << "1.1.00" << "2000-01-01";
    // Two-digit years turn between 29 and 30: 29 is 2029, and 30 in the next row is 1930.
    QTest::newRow("year 29 and 30") << "1.1.29" << "2029-01-01";
    QTest::newRow("two-digit year before 2000") << "5.3.30" << "1930-03-05";
    QTest::newRow("typed iso") << "2026-1-5" << "2026-01-05";
    QTest::newRow("with time") << "14.12.2026 10:30" << "2026-12-14";
    QTest::newRow("blanks around") << " 14.12.2026 " << "2026-12-14";
    QTest::newRow("iso passes") << "2026-12-14" << "2026-12-14";
    QTest::newRow("iso with time") << "2026-12-14 08:00:00" << "2026-12-14";
    // Digits without separators are read by position, day first, and only in lengths of eight or
    // six.
    QTest::newRow("digits DDMMYYYY") << "15122026" << "2026-12-15";
    QTest::newRow("digits DDMMYY") << "151226" << "2026-12-15";
    QTest::newRow("digits DDMMYY before 2000") << "010285" << "1985-02-01";
    QTest::newRow("digits no such day") << "31022026" << "";
    // Read day first this is day 20 of month 26, so it is refused; the order is not guessed from
    // the digits.
    QTest::newRow("digits year first") << "20261215" << "";
    QTest::newRow("digits seven") << "1512202" << "";
    QTest::newRow("digits day and month only") << "1512" << "";
    // The separator must be the same in both places.
    QTest::newRow("mixed separators") << "14.12/2026" << "";
    QTest::newRow("three-digit year") << "14.12.202" << "";
    QTest::newRow("day 31 of a 30-day month") << "31.04.2026" << "";
    QTest::newRow("three-digit day") << "014.12.2026" << "";
    QTest::newRow("two parts") << "14.12" << "";
    QTest::newRow("letters") << "14.gru.2026" << "";
    QTest::newRow("empty") << "" << "";
}

void TstValues::shortDateToIso()
{
    QFETCH(QString, text);
    QFETCH(QString, iso);
    QCOMPARE(platform::shortDateToIso(text), iso);
    // parseDate() is held to the same table, so the two functions cannot differ on which texts
    // they accept.
    QCOMPARE(platform::parseDate(text), iso.isEmpty() ? QDate() : QDate::fromString(iso, Qt::ISODate));
}

void TstValues::dateTextFromQt()
{
    QCOMPARE(platform::toIsoDate(QDate(2026, 3, 7)), QStringLiteral("2026-03-07"));
    // An invalid date or time gives empty text, not some placeholder date.
    QCOMPARE(platform::toIsoDate(QDate()), QString());
    QCOMPARE(platform::toIsoDateTime(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1))),
             QStringLiteral("2026-03-07 09:05:01"));
    QCOMPARE(platform::toIsoDateTime(QDateTime()), QString());
}

// Windows-1250 both ways: every defined code comes back as itself, the
// five undefined ones read as U+FFFD, a character the code page lacks is
// one '?' (also one outside the basic plane), and the Polish letters have
// their well-known codes.
void TstValues::cp1250()
{
    QByteArray every;
    for (int code = 0; code < 256; ++code)
        every.append(char(code));
    const QString text = platform::FromCp1250(every);
    // One character for each byte, the undefined codes included, so positions in the text match
    // positions in the bytes.
    QCOMPARE(text.size(), 256);
    const QList<int> undefined{0x81, 0x83, 0x88, 0x90, 0x98};
    // The expected bytes differ from the input at the undefined codes only: these read as U+FFFD,
    // which the code page lacks, and so are written back as '?'.
    QByteArray back = every;
    for (int code : undefined) {
        QCOMPARE(platform::Cp1250Char(code), QChar(0xFFFD));
        back[code] = '?';
    }
    QCOMPARE(platform::ToCp1250(text), back);
    // The undefined codes are left out because all five share U+FFFD, which cannot lead back to
    // one code.
    for (int code = 0; code < 256; ++code)
        if (!undefined.contains(code))
            QCOMPARE(platform::Cp1250Code(platform::Cp1250Char(code)), code);
    // The argument is an int, so values just outside 0 to 255 must give U+FFFD too and not index
    // past a table.
    QCOMPARE(platform::Cp1250Char(-1), QChar(0xFFFD));
    QCOMPARE(platform::Cp1250Char(256), QChar(0xFFFD));
    // These codes also tell Windows-1250 from ISO 8859-2, which has most Polish letters in the
    // same places but puts Ą at A1, not A5, and Ś at A6, not 8C.
    QCOMPARE(platform::ToCp1250(QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż")),
             QByteArray::fromHex("a5c6caa3d1d38c8fafb9e6eab3f1f39c9fbf"));
    // The emoji is two UTF-16 units in a QString but gives a single '?', so a surrogate pair has
    // to be consumed as a whole.
    QCOMPARE(platform::ToCp1250(QStringLiteral("€ 中😀x")), QByteArray::fromHex("80") + " ??x");
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstValues)
#include "tst_values.moc"
