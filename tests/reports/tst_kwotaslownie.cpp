/*
 * Checks how amounts of money are spelled out in Polish words, at three levels: the word for one
 * digit, a group of up to three digits with a text behind it, and the whole phrase with grosze and
 * currency. Each table is filled by a slot ending in _data, and Qt Test then runs its partner once
 * per row, which fetches the columns by name and compares complete strings, blanks included. A
 * further table sets the words beside the printed figure of the same amount, so that the two
 * cannot round differently. No state is shared between the tests, so their order does not matter.
 */
#include "reports/kwotaslownie.h"

#include <QtTest>
#include <limits>

using platform::Money;
using namespace reports;

namespace {

// Ends the run through qFatal when the text is no amount, so a typing error in a table stops the
// program instead of being tested as some other value. The dereference after the check therefore
// has a value to read.
Money kwota(const char *text)
{
    const auto m = Money::parse(QString::fromUtf8(text));
    if (!m)
        qFatal("bad amount in the test table: %s", text);
    return *m;
}

} // namespace

class TstKwotaSlownie : public QObject {
    Q_OBJECT
private slots:
    void kwotaSlownie_data();
    void kwotaSlownie();
    void slowaCyfr_data();
    void slowaCyfr();
    void grupa_data();
    void grupa();
    void kazdeSlowoMaJedenBlankZObuStron();
    void slowaZgodneZLiczba_data();
    void slowaZgodneZLiczba();
};

// The double blanks in the expected texts are deliberate: a word brings one blank on each side, so
// two neighbours stand two blanks apart. 1000 is " jeden " followed by " tysiąc ", and the phrase
// loses its leading blank, giving "jeden  tysiąc 0/100 PLN".
void TstKwotaSlownie::kwotaSlownie_data()
{
    QTest::addColumn<Money>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("expected");

    const QString pln = QStringLiteral("PLN");
    // Values must be streamed in the order in which the columns were added, since Qt Test checks
    // their types against the columns by position.
    const auto row = [&](const char *name, Money m, const char *expected, const QString &cur) {
        QTest::newRow(name) << m << cur << QString::fromUtf8(expected);
    };
    // The amount's text doubles as the row name, so a failure names the amount directly.
    const auto r = [&](const char *text, const char *expected) {
        row(text, kwota(text), expected, pln);
    };

    // A whole part of 0 reads "zero", whichever the sign; what rounds to
    // no grosz is zero without a sign.
    r("0", "zero 0/100 PLN");
    r("0.50", "zero 50/100 PLN");
    r("0.01", "zero 1/100 PLN");
    r("0.985", "zero 98/100 PLN");   // halves to the even grosz, as the figure
    r("-0.99", "minus  zero 99/100 PLN");
    r("-0.01", "minus  zero 1/100 PLN");
    r("-0.0001", "zero 0/100 PLN");

    r("1", "jeden 0/100 PLN");
    r("2", "dwa 0/100 PLN");
    r("5", "pięć 0/100 PLN");
    r("10", "dziesięć 0/100 PLN");
    r("11", "jedenaście 0/100 PLN");
    r("12", "dwanaście 0/100 PLN");
    r("13", "trzynaście 0/100 PLN");
    r("14", "czternaście 0/100 PLN");
    r("15", "piętnaście 0/100 PLN");
    r("16", "szesnaście 0/100 PLN");
    r("17", "siedemnaście 0/100 PLN");
    r("18", "osiemnaście 0/100 PLN");
    r("19", "dziewiętnaście 0/100 PLN");
    r("20", "dwadzieścia 0/100 PLN");
    r("100", "sto 0/100 PLN");
    r("1000", "jeden  tysiąc 0/100 PLN");
    r("1001", "jeden  tysiąc  jeden 0/100 PLN");
    // The thousands word has three forms: 1 takes "tysiąc", endings 2 to 4 take "tysiące" and the
    // rest "tysięcy". The teens belong to the rest although 12 ends in 2, which is why 12000.05
    // expects "tysięcy" and 22000 "tysiące".
    r("2000", "dwa  tysiące 0/100 PLN");
    r("5000", "pięć  tysięcy 0/100 PLN");
    r("12345", "dwanaście  tysięcy  trzysta  czterdzieści  pięć 0/100 PLN");
    r("1234.56", "jeden  tysiąc  dwieście  trzydzieści  cztery 56/100 PLN");
    r("-15", "minus  piętnaście 0/100 PLN");
    r("12000.05", "dwanaście  tysięcy 5/100 PLN");
    r("19000", "dziewiętnaście  tysięcy 0/100 PLN");
    r("21000", "dwadzieścia  jeden  tysięcy 0/100 PLN");
    r("22000", "dwadzieścia  dwa  tysiące 0/100 PLN");
    r("25000", "dwadzieścia  pięć  tysięcy 0/100 PLN");
    r("104000", "sto  cztery  tysiące 0/100 PLN");
    // A group worth more than one takes the plural even when it ends in 01.
    r("101000", "sto  jeden  tysięcy 0/100 PLN");
    r("201000000", "dwieście  jeden  milionów 0/100 PLN");
    r("1000000", "jeden  milion 0/100 PLN");
    r("1001000", "jeden  milion  jeden  tysiąc 0/100 PLN");
    r("5000123", "pięć  milionów  sto  dwadzieścia  trzy 0/100 PLN");
    r("7654321.99",
      "siedem  milionów  sześćset  pięćdziesiąt  cztery  tysiące  trzysta  dwadzieścia  jeden 99/100 PLN");
    r("123456789", "sto  dwadzieścia  trzy  miliony  czterysta  pięćdziesiąt  sześć  tysięcy  "
                   "siedemset  osiemdziesiąt  dziewięć 0/100 PLN");
    r("999999999.99", "dziewięćset  dziewięćdziesiąt  dziewięć  milionów  dziewięćset  "
                      "dziewięćdziesiąt  dziewięć  tysięcy  dziewięćset  dziewięćdziesiąt  dziewięć 99/100 PLN");

    // Above the millions: miliardy and biliony, with empty groups between.
    r("2500870000.67", "dwa  miliardy  pięćset  milionów  osiemset  siedemdziesiąt  tysięcy 67/100 PLN");
    r("1000000000068", "jeden  bilion  sześćdziesiąt  osiem 0/100 PLN");
    // The raw value counts ten-thousandths, so the largest 64-bit number 9223372036854775807 is
    // 922337203685477.5807. Its fraction rounds to 58 grosze.
    row("largest", Money::fromRaw(std::numeric_limits<qint64>::max()),
        "dziewięćset  dwadzieścia  dwa  biliony  trzysta  trzydzieści  siedem  miliardów  dwieście  "
        "trzy  miliony  sześćset  osiemdziesiąt  pięć  tysięcy  czterysta  siedemdziesiąt  siedem 58/100 PLN",
        pln);
    // The smallest 64-bit number has no positive counterpart in the same type, so a plain change
    // of sign would overflow. Its fraction .5808 also rounds to 58, and the words differ from the
    // row above by "minus" alone.
    row("most negative", Money::fromRaw(std::numeric_limits<qint64>::min()),
        "minus  dziewięćset  dwadzieścia  dwa  biliony  trzysta  trzydzieści  siedem  miliardów  dwieście  "
        "trzy  miliony  sześćset  osiemdziesiąt  pięć  tysięcy  czterysta  siedemdziesiąt  siedem 58/100 PLN",
        pln);

    // Hundredths: one digit below 10, halves to the even grosz as the printed
    // figure rounds them, and a rounding up to a whole złoty carried into the
    // words.
    r("1.01", "jeden 1/100 PLN");
    r("1.05", "jeden 5/100 PLN");
    r("1.99", "jeden 99/100 PLN");
    r("1.125", "jeden 12/100 PLN");
    r("100.005", "sto 0/100 PLN");
    r("123.445", "sto  dwadzieścia  trzy 44/100 PLN");
    r("55.545", "pięćdziesiąt  pięć 54/100 PLN");
    r("77.775", "siedemdziesiąt  siedem 78/100 PLN");
    r("1.135", "jeden 14/100 PLN");
    // Just above the half: 112.51 grosze go up to 113, while the exact half 112.5 of 1.125 stays
    // at the even 112.
    r("1.1251", "jeden 13/100 PLN");
    r("1.995", "dwa 0/100 PLN");
    r("0.995", "jeden 0/100 PLN");
    r("-1.995", "minus  dwa 0/100 PLN");
    // The 99.5 grosze round to 100, and the carry runs through nine nines into a group that the
    // unrounded amount does not have.
    r("999999999.995", "jeden  miliard 0/100 PLN");

    // The currency text as the register holds it.
    row("EUR", kwota("1234.56"), "jeden  tysiąc  dwieście  trzydzieści  cztery 56/100 EUR",
        QStringLiteral("EUR"));
    row("USD", kwota("-2"), "minus  dwa 0/100 USD", QStringLiteral("USD"));
    // Without a currency the phrase ends at "100", with no blank left behind it.
    row("no currency", kwota("3.10"), "trzy 10/100", QString());
}

void TstKwotaSlownie::kwotaSlownie()
{
    QFETCH(Money, amount);
    QFETCH(QString, currency);
    QFETCH(QString, expected);
    QCOMPARE(KwotaSlownie(amount, currency), expected);
}

// The expected texts end in "|", the tail handed to the function, which shows that the word is put
// in front of the tail. Anything but a single digit (empty, a letter, a blank, a minus, two
// digits) gives no word and returns the tail unchanged.
void TstKwotaSlownie::slowaCyfr_data()
{
    QTest::addColumn<int>("column");   // 0 units, 1 teens, 2 tens, 3 hundreds
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("expected");

    const auto r = [](const char *name, int column, const char *digit, const char *expected) {
        QTest::newRow(name) << column << QString::fromUtf8(digit) << QString::fromUtf8(expected);
    };
    r("units 0", 0, "0", "|");
    r("units 1", 0, "1", " jeden |");
    r("units 9", 0, "9", " dziewięć |");
    r("units empty", 0, "", "|");
    r("units letter", 0, "a", "|");
    r("units two digits", 0, "12", "|");
    r("units blank", 0, " ", "|");
    // Zero has a word in this column, unlike the other three, because here the digit is the units
    // digit of a number from 10 to 19.
    r("teens 0", 1, "0", " dziesięć |");
    r("teens 4", 1, "4", " czternaście |");
    r("teens empty", 1, "", "|");
    r("tens 0", 2, "0", "|");
    // A tens digit of 1 gives nothing here: 10 to 19 are single words and come from the teens
    // column.
    r("tens 1", 2, "1", "|");
    r("tens 2", 2, "2", " dwadzieścia |");
    r("tens 6", 2, "6", " sześćdziesiąt |");
    r("hundreds 0", 3, "0", "|");
    r("hundreds 1", 3, "1", " sto |");
    r("hundreds 2", 3, "2", " dwieście |");
    r("hundreds 4", 3, "4", " czterysta |");
    r("hundreds minus", 3, "-", "|");
}

void TstKwotaSlownie::slowaCyfr()
{
    QFETCH(int, column);
    QFETCH(QString, digit);
    QFETCH(QString, expected);
    const QString tail = QStringLiteral("|");
    QString got;
    // The column number from the table picks the function; whatever is not 0, 1 or 2 goes to the
    // hundreds.
    switch (column) {
    case 0: got = SlownieJednosci(digit, tail); break;
    case 1: got = SlownieNascie(digit, tail); break;
    case 2: got = SlownieDziesiatki(digit, tail); break;
    default: got = SlownieSetki(digit, tail); break;
    }
    QCOMPARE(got, expected);
}

// Digits are given from the units upwards, the reverse of how a number is written: u "3" with t
// "4" is 43. An empty text stands for a digit the number does not have and counts like a zero.
void TstKwotaSlownie::grupa_data()
{
    QTest::addColumn<QString>("u");
    QTest::addColumn<QString>("t");
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("expected");

    const auto r = [](const char *name, const char *u, const char *t, const char *h,
                      const char *tail, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(u) << QString::fromUtf8(t) << QString::fromUtf8(h)
                            << QString::fromUtf8(tail) << QString::fromUtf8(expected);
    };
    r("one digit", "7", "", "", "", " siedem ");
    // With 1 in the tens the units digit selects a teens word: 5 gives "piętnaście", not a tens
    // word followed by "pięć".
    r("teens", "5", "1", "", "", " piętnaście ");
    r("ten", "0", "1", "", "", " dziesięć ");
    r("tens and units", "3", "4", "", "", " czterdzieści  trzy ");
    // The tail brings its own blanks, so it joins the last word with the same double blank as two
    // words do.
    r("hundreds, tens, tail", "0", "2", "1", " tysięcy ", " sto  dwadzieścia  tysięcy ");
    r("hundreds, zero tens", "8", "0", "9", "", " dziewięćset  osiem ");
    r("zeros keep the tail", "0", "0", "0", "T", "T");
    r("absent digits keep the tail", "", "", "", "T", "T");
}

void TstKwotaSlownie::grupa()
{
    QFETCH(QString, u);
    QFETCH(QString, t);
    QFETCH(QString, h);
    QFETCH(QString, tail);
    QFETCH(QString, expected);
    QCOMPARE(KwotaSlownieGrupa(u, t, h, tail), expected);
}

// The printed spacing depends on every word carrying exactly one blank on
// each side.
void TstKwotaSlownie::kazdeSlowoMaJedenBlankZObuStron()
{
    // One array for all four columns works because they share a signature; a new column with that
    // signature can be added here and is checked at once.
    QString (*const kolumny[])(QStringView, const QString &) = {
        SlownieJednosci, SlownieNascie, SlownieDziesiatki, SlownieSetki};
    for (auto f : kolumny) {
        for (char c = '0'; c <= '9'; ++c) {
            const QString w = f(QString(QLatin1Char(c)), QString());
            // With an empty tail an empty result means that the digit has no word in this column,
            // as for 0 in the units or 1 in the tens.
            if (w.isEmpty())
                continue;
            // The length check keeps a text of blanks alone from passing, and the middle part must
            // be free of blanks, which rules out two words in one entry.
            QVERIFY2(w.size() > 2 && w.startsWith(u' ') && w.endsWith(u' ')
                         && !w.mid(1, w.size() - 2).contains(u' '),
                     qPrintable(w));
        }
    }
}

// A printed cash document shows the amount as a figure (Money::format) and in
// words; on an amount with a half grosz both name the same grosze, the half
// rounded to the even grosz.
void TstKwotaSlownie::slowaZgodneZLiczba_data()
{
    QTest::addColumn<Money>("amount");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("words");
    const auto r = [](const char *text, const char *figure, const char *words) {
        QTest::newRow(text) << kwota(text) << QString::fromUtf8(figure) << QString::fromUtf8(words);
    };
    // The rows come in pairs around the even grosz: 100.5 grosze go down to 100, but 101.5 go up
    // to 102. Rounding halves upwards would break the first and cutting off the fraction the
    // second.
    r("1.0050", "1,00", "jeden 0/100 PLN");
    r("1.0150", "1,02", "jeden 2/100 PLN");
    r("1.1250", "1,12", "jeden 12/100 PLN");
    r("1.1350", "1,14", "jeden 14/100 PLN");
    r("2.0050", "2,00", "dwa 0/100 PLN");
    r("12.3450", "12,34", "dwanaście 34/100 PLN");
    r("12.3550", "12,36", "dwanaście 36/100 PLN");
    r("0.9950", "1,00", "jeden 0/100 PLN");
    r("10.9950", "11,00", "jedenaście 0/100 PLN");
    r("1234.5650", "1 234,56", "jeden  tysiąc  dwieście  trzydzieści  cztery 56/100 PLN");
    r("999999999.9950", "1 000 000 000,00", "jeden  miliard 0/100 PLN");
    r("-1.1250", "-1,12", "minus  jeden 12/100 PLN");
    r("-2.0050", "-2,00", "minus  dwa 0/100 PLN");
    r("-0.9950", "-1,00", "minus  jeden 0/100 PLN");
    r("0.0050", "0,00", "zero 0/100 PLN");
    r("0.0150", "0,02", "zero 2/100 PLN");
    r("-0.5000", "-0,50", "minus  zero 50/100 PLN");
}

// The amount goes through format() and KwotaSlownie separately, then the expected figure is parsed
// back and spelled again. That figure has whole grosze, so the second spelling has nothing left to
// round; it also needs parse() to accept the decimal comma and the blanks between thousands.
void TstKwotaSlownie::slowaZgodneZLiczba()
{
    QFETCH(Money, amount);
    QFETCH(QString, figure);
    QFETCH(QString, words);
    const QString pln = QStringLiteral("PLN");
    QCOMPARE(amount.format(), figure);
    QCOMPARE(KwotaSlownie(amount, pln), words);
    // The words of the amount are the words of the figure printed above them.
    QCOMPARE(KwotaSlownie(*Money::parse(figure), pln), words);
}

// No application object is created, as the tests handle only strings and amounts.
QTEST_APPLESS_MAIN(TstKwotaSlownie)
#include "tst_kwotaslownie.moc"
