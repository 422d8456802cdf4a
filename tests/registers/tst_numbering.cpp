// The numbering of a register's documents: composing numbers, splitting and
// joining templates, the last and the next number over real document rows,
// the number key, and the closed-month and emptiness questions.

#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "platform/db/functions.h"
#include "platform/values/dates.h"
#include "numbering/numbering.h"
#include "registersfixture.h"

#include <QApplication>
#include <QCursor>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace registers;
using fixture::addCashDoc;
using fixture::addCashRegister;

namespace {

// The full text of the warning that NumerOstatni gives when a register has no template.
// numerOstatniFailures compares it whole, so any change to the wording in the numbering code has
// to be made here too.
const QString kNoNumbering = QStringLiteral(
    "Brak definicji sposobu numeracji. Zdefiniuj sposób numeracji - menu Narzędzia polecenie "
    "Parametry rejestru.");

// Documents given as "number@YYYY-MM-DD" texts.
void addDocs(platform::db::Database &db, qint32 reg, const QStringList &docs)
{
    // Documents go in one by one in list order, so a case also fixes the order in which its rows
    // are stored. That lets a case show that the order of storage does not decide the result.
    for (const QString &d : docs) {
        // The text before the @ is taken as typed, with slashes, blanks and letters kept. The @
        // must be present, because parts[1] is read without a check. "15a/03/24@2024-03-02" gives
        // the number 15a/03/24 dated 2 March 2024.
        const QStringList parts = d.split(u'@');
        addCashDoc(db, reg, parts[0], QDate::fromString(parts[1], Qt::ISODate), 10000);
    }
}

// The numbering tables a case runs over: the cash documents, and the
// transfers given the same register settings and the same numbers.
struct Tables {
    // Table name as the numbering routines and the SQL here take it.
    const char *documents;
    // The name also yields the register column of the document table: without its first two
    // letters and with "ind" in front, swrka gives indrka and swrpb gives indrpb. A pair that
    // breaks this pattern cannot go through periodSql.
    const char *registers;
};
// Both pairs run through the same expectations, so a routine that fits only one table's column
// names fails on the other.
const Tables kCash{"kadok", "swrka"};
const Tables kTransfers{"bapbk", "swrpb"};

// A transfer register with the settings of the cash register `cashReg`,
// holding a transfer for each of its documents (number, date, period,
// closed flag).
qint32 copyToTransfers(platform::db::Database &db, qint32 cashReg)
{
    // The copy reads the settings from the cash register's row instead of taking them as
    // arguments, so both registers number by the same template and flags.
    db.execute("INSERT INTO swrpb (nazwa, NumAuto, NumEdycja, NumMiesieczna, NumSzablon) "
               "SELECT nazwa, NumAuto, NumEdycja, NumMiesieczna, NumSzablon FROM swrka WHERE Indrka = ?",
               {cashReg});
    // Must be read before the next INSERT, which sets a new last id.
    const qint32 reg = qint32(db.lastInsertId());
    // The rows are copied as they stand at this moment. Documents added or altered in kadok
    // afterwards do not reach bapbk, so callers finish preparing the cash register first. miesiac
    // and rok are taken over and not derived from Data, which lets monthsAsStored carry its odd
    // months across.
    db.execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, Kwota, Indoso, Datazap, wskzam) "
               "SELECT ?, Numer, Data, miesiac, rok, 'Standard', 10000, 'AD', Datazap, wskzam FROM kadok "
               "WHERE Indrka = ?",
               {reg, cashReg});
    return reg;
}

// The period's rows of a register as one aggregate reads them: the reference
// the month probes are held to.
QString periodSql(const Tables &t, bool monthly)
{
    // The clause starts at FROM so that callers can put their own SELECT list before it and more
    // conditions after it. For kCash and a month it reads "FROM kadok WHERE indrka = ? AND rok = ?
    // AND miesiac = ?"; for a year the last condition is left out.
    return QStringLiteral("FROM %1 WHERE ind%2 = ? AND rok = ?%3")
        .arg(QLatin1String(t.documents), QLatin1String(t.registers).mid(2),
             monthly ? QStringLiteral(" AND miesiac = ?") : QString());
}

// Values for the placeholders of periodSql, in its order: register, year, month. Both must be
// called with the same `monthly`, or the number of values and placeholders differs. The day of the
// date plays no part.
platform::db::Params periodParams(qint32 reg, const QDate &date, bool monthly)
{
    return monthly ? platform::db::Params{reg, date.year(), date.month()} : platform::db::Params{reg, date.year()};
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so a case
// starts with its own environment and database. A case writes registers and documents, calls the
// numbering routines, and compares the results with literal values; for the next number, the last
// number and closed months it also compares them with one plain aggregate query over the same
// rows. ReportRecorder shows which errors were reported, RozmowaTest which messages were put to
// the user.
class TstNumbering : public QObject {
    Q_OBJECT
private slots:
    // Qt Test knows init and cleanup by name and does not run them as tests.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per row. Renaming one without the other cuts the test off from its
    // rows.
    void numberUtworz_data();
    void numberUtworz();
    void numberUtworzWithoutDate();
    void templateSplitAndJoin_data();
    void templateSplitAndJoin();
    void templateJoin_data();
    void templateJoin();
    void leadingCounter_data();
    void leadingCounter();

    void numerSzablonOdczyt();
    void numerNastepny_data();
    void numerNastepny();
    void numerNastepnyOtherTables();
    void numerOstatni_data();
    void numerOstatni();
    void monthsAsStored();
    void numerOstatniFailures();
    void numerOstatniKartoteki();
    void numerKlucz_data();
    void numerKlucz();

    void zamknietyRejestr();
    void pustaKartoteka();

private:
    // Valid only between init and cleanup, as m_env is null outside them.
    platform::db::Database &db() { return m_env->db(); }
    // Owns the environment of the running case, and with it the database that db() hands out.
    std::unique_ptr<TestEnv> m_env;
};

void TstNumbering::init()
{
    // The new environment is built before the assignment would destroy an old one, so cleanup must
    // already have emptied the pointer, or two would exist at once.
    m_env = std::make_unique<TestEnv>();
    // When this fails, Qt Test skips the test function, so cases need not check the environment
    // again.
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
}

void TstNumbering::cleanup()
{
    // Releases the environment at a fixed point, after the case's own locals are gone and before
    // the next init.
    m_env.reset();
}

// ---- composition ----

void TstNumbering::numberUtworz_data()
{
    QTest::addColumn<QString>("numberTemplate");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("number");
    const QDate march(2024, 3, 15);
    // The plain case: Numer becomes 7, the month is padded to 03, and 2024 is cut to 24.
    QTest::newRow("month and short year") << "Numer/Miesiąc/Rok[2]" << 7 << march << "7/03/24";
    QTest::newRow("year and suffix") << "Numer/Rok[4]/KP" << 12 << march << "12/2024/KP";
    QTest::newRow("counter only") << "Numer" << 12 << march << "12";
    // Counter 0 is composed like any other. NumerOstatni relies on this for a period without
    // documents, where it answers with texts such as 0/03/24.
    QTest::newRow("counter 0") << "Numer/Miesiąc" << 0 << march << "0/03";
    QTest::newRow("both years") << "Numer/Rok[4]/Rok[2]" << 1 << QDate(2005, 11, 1) << "1/2005/05";
    QTest::newRow("year 2000") << "Numer/Rok[2]" << 3 << QDate(2000, 1, 1) << "3/00";
    // The counter replaces the word Numer wherever it stands, not just at the start, so a suffix
    // with that word changes too.
    QTest::newRow("suffix Numer is the counter") << "Numer/Rok[4]/Numer" << 5 << march << "5/2024/5";
    // Once "/Miesiąc" is found, the bare word is replaced throughout, which turns XMiesiąc into
    // X03.
    QTest::newRow("counted token replaced in suffix too") << "Numer/Miesiąc/XMiesiąc" << 7 << march << "7/03/X03";
    // A date token counts only with a slash before it. Here "/Rok[4]" does not occur, so the text
    // stays, while Numer is replaced even with letters right behind it.
    QTest::newRow("token without slash stays") << "NumerRok[4]" << 3 << march << "3Rok[4]";
    // The month stands first and so has no slash before it. It stays as text, and just the counter
    // is filled in.
    QTest::newRow("not built by the join") << "Miesiąc/Numer" << 7 << march << "Miesiąc/7";
    QTest::newRow("case-sensitive tokens") << "Numer/miesiąc/ROK[4]" << 7 << march << "7/miesiąc/ROK[4]";
    // The four-digit year is looked for before the two-digit one replaces.
    QTest::newRow("short year glued to long") << "Numer/Rok[2]Rok[4]" << 7 << march << "7/24Rok[4]";
    // 2147483647 is the top of qint32 and must still compose. It is the step to the following
    // number that fails, as the cases of numerNastepny show.
    QTest::newRow("largest counter") << "Numer/Rok[2]" << 2147483647 << march << "2147483647/24";
}

void TstNumbering::numberUtworz()
{
    QFETCH(QString, numberTemplate);
    QFETCH(int, counter);
    QFETCH(QDate, date);
    QFETCH(QString, number);
    // Set up before the call, so that a report made while composing is caught.
    ReportRecorder notes;
    QCOMPARE(NumberUtworz(counter, date, numberTemplate), number);
    QVERIFY(notes.errors.isEmpty());
}

void TstNumbering::numberUtworzWithoutDate()
{
    ReportRecorder notes;
    // An invalid date does no harm while the template has no date token to fill.
    QCOMPARE(NumberUtworz(4, QDate(), QStringLiteral("Numer/KP")), QStringLiteral("4/KP"));
    QVERIFY(notes.errors.isEmpty());
    // With a date token the missing date gives an error text and a report. The text begins with a
    // question mark, which nextNumberByAggregate looks for to tell a failed composition from a
    // number.
    QCOMPARE(NumberUtworz(4, QDate(), QStringLiteral("Numer/Miesiąc")), QStringLiteral("? - błąd"));
    QCOMPARE(notes.procedures(), QStringList{QStringLiteral("NumberUtworz")});
}

// ---- template editor ----

void TstNumbering::templateSplitAndJoin_data()
{
    QTest::addColumn<QString>("numberTemplate");
    QTest::addColumn<QVariant>("second");   // invalid: no value
    QTest::addColumn<QVariant>("third");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("joined");    // the split joined again
    const QVariant none;
    // Wraps the text as a QVariant holding a QString, the same type asVariant yields below, so
    // that the comparison is between like values. fromUtf8 keeps the Polish letters whole.
    auto v = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
    QTest::newRow("month, short year") << "Numer/Miesiąc/Rok[2]" << v("/Miesiąc") << v("/Rok[2]") << "" << "Numer/Miesiąc/Rok[2]";
    QTest::newRow("long year") << "Numer/Rok[4]" << v("/Rok[4]") << none << "" << "Numer/Rok[4]";
    QTest::newRow("year and suffix") << "Numer/Rok[4]/KP" << v("/Rok[4]") << none << "KP" << "Numer/Rok[4]/KP";
    QTest::newRow("two dates and suffix") << "Numer/Rok[4]/Miesiąc/KP" << v("/Rok[4]") << v("/Miesiąc") << "KP" << "Numer/Rok[4]/Miesiąc/KP";
    QTest::newRow("suffix only") << "Numer/KP" << none << none << "KP" << "Numer/KP";
    QTest::newRow("counter only") << "Numer" << none << none << "" << "Numer";
    // Splitting and joining is not always a round trip. The pieces A and B are put together
    // without their slash, so the suffix comes back as AB.
    QTest::newRow("slashes in suffix lost") << "Numer/Miesiąc/Rok[2]/A/B" << v("/Miesiąc") << v("/Rok[2]") << "AB" << "Numer/Miesiąc/Rok[2]/AB";
    // There are two date positions after the counter. With both taken, a third date falls into the
    // suffix, where it is kept without its slash.
    QTest::newRow("third date is a suffix") << "Numer/Miesiąc/Rok[2]/Rok[4]" << v("/Miesiąc") << v("/Rok[2]") << "Rok[4]" << "Numer/Miesiąc/Rok[2]/Rok[4]";
    QTest::newRow("suffix Numer dropped") << "Numer/Rok[4]/Numer" << v("/Rok[4]") << none << "" << "Numer/Rok[4]";
    // The second piece is not a date, so it becomes the suffix and the split stops looking for
    // dates; the later Rok[4] is lost.
    QTest::newRow("rest after a suffix dropped") << "Numer/KP/Rok[4]" << none << none << "KP" << "Numer/KP";
    // The month fills the second position, then KP ends the search for dates, so Rok[2] does not
    // reach the third position.
    QTest::newRow("second not a date ends") << "Numer/Miesiąc/KP/Rok[2]" << v("/Miesiąc") << none << "KP" << "Numer/Miesiąc/KP";
    // The first piece has no slash before it and is no date component, so it lands in the suffix.
    // The join puts the counter first, which turns the order round: Miesiąc/Numer becomes
    // Numer/Miesiąc.
    QTest::newRow("counter not first") << "Miesiąc/Numer" << none << none << "Miesiąc" << "Numer/Miesiąc";
}

void TstNumbering::templateSplitAndJoin()
{
    QFETCH(QString, numberTemplate);
    QFETCH(QVariant, second);
    QFETCH(QVariant, third);
    QFETCH(QString, suffix);
    QFETCH(QString, joined);
    // The editor shows something else before: every component the template
    // does not hold must come out without a value.
    TemplateParts parts{QStringLiteral("/Rok[2]"), QStringLiteral("/Rok[4]"), QStringLiteral("XYZ")};
    // The split writes into the given record, which is why it is filled with other values
    // beforehand.
    NumerSzablonRozbij(numberTemplate, parts);
    // Turns a missing component into an invalid QVariant, so that "no value" stays distinct from
    // an empty string in the comparison.
    auto asVariant = [](const std::optional<QString> &s) { return s ? QVariant(*s) : QVariant(); };
    QCOMPARE(asVariant(parts.second), second);
    QCOMPARE(asVariant(parts.third), third);
    QCOMPARE(parts.suffix, suffix);
    // Joined here, before the next split, because the expected text belongs to this template.
    QCOMPARE(NumerSzablonZloz(parts), joined);

    // An empty template changes nothing.
    const TemplateParts before = parts;
    // parts still holds the result of the split above, so any component cleared by the empty
    // template shows up against the copy.
    NumerSzablonRozbij(QString(), parts);
    QCOMPARE(parts.second, before.second);
    QCOMPARE(parts.third, before.third);
    QCOMPARE(parts.suffix, before.suffix);
}

void TstNumbering::templateJoin_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("third");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("joined");
    QTest::newRow("month, short year") << "/Miesiąc" << "/Rok[2]" << "" << "Numer/Miesiąc/Rok[2]";
    // An empty second component leaves no gap: the third follows the counter directly, and no
    // double slash remains.
    QTest::newRow("brak, long year, suffix") << "" << "/Rok[4]" << "KP" << "Numer/Rok[4]/KP";
    QTest::newRow("all empty") << "" << "" << "" << "Numer";
    QTest::newRow("suffix only") << "" << "" << "KW" << "Numer/KW";
    // The slash put before the suffix meets the suffix's own. The double slash comes down to one
    // and the slashes at the end go, leaving /A.
    QTest::newRow("slashes of the suffix") << "/Miesiąc" << "" << "/A//" << "Numer/Miesiąc/A";
    // Twice over: five slashes in a row come down to two.
    QTest::newRow("five slashes") << "" << "" << "////X" << "Numer//X";
}

void TstNumbering::templateJoin()
{
    QFETCH(QString, second);
    QFETCH(QString, third);
    QFETCH(QString, suffix);
    QFETCH(QString, joined);
    // The form that takes the four pieces as plain strings; an empty string stands for a component
    // not chosen.
    QCOMPARE(NumerSzablonZloz(QStringLiteral("Numer"), second, third, suffix), joined);
    // The editor's lists offer exactly these values.
    const auto choices = templateDateChoices();
    // The size and the two ends are checked here, so a reordering of the two middle entries would
    // pass unnoticed.
    QCOMPARE(choices.size(), 4);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    QCOMPARE(choices.front(), (QPair<QString, QString>(QStringLiteral("(brak)"), QString())));
    QCOMPARE(choices.back(), (QPair<QString, QString>(QStringLiteral("Rok [4]"), QStringLiteral("/Rok[4]"))));
}

void TstNumbering::leadingCounter_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QVariant>("counter");   // invalid: out of range
    QTest::newRow("composed") << "12/03/24" << QVariant(12);
    QTest::newRow("leading zeros") << "0012/KP" << QVariant(12);
    // Text that does not begin with a number reads as 0, which is a valid counter and differs from
    // the invalid result for a number too large.
    QTest::newRow("letter first") << "KP/12" << QVariant(0);
    QTest::newRow("typed letter after") << "15a/03/24" << QVariant(15);
    QTest::newRow("typed letter before") << "A15" << QVariant(0);
    QTest::newRow("empty") << "" << QVariant(0);
    // Blanks are skipped even between digits, so " 1 2" reads as 12.
    QTest::newRow("blanks") << " 1 2/01" << QVariant(12);
    // Halves go to the even neighbour: 2.5 gives 2 here, while 3.5 in the next row gives 4.
    // Ordinary rounding up would give 3 for this one.
    QTest::newRow("half to even down") << "2.5/01" << QVariant(2);
    QTest::newRow("half to even up") << "3.5/01" << QVariant(4);
    QTest::newRow("negative") << "-3/01" << QVariant(-3);
    // Exponent notation is read as a number, so a typed 1e3 counts as 1000 and can push the next
    // number far up.
    QTest::newRow("exponent") << "1e3/x" << QVariant(1000);
    QTest::newRow("largest") << "2147483647/01" << QVariant(2147483647);
    // One above the qint32 range yields no value. It is neither wrapped round nor cut to the
    // limit.
    QTest::newRow("too large") << "2147483648/01" << QVariant();
    QTest::newRow("far too large") << "99999999999999999999999" << QVariant();
}

void TstNumbering::leadingCounter()
{
    QFETCH(QString, number);
    QFETCH(QVariant, counter);
    // The qualified name is needed because the test slot of the same name hides the function
    // inside this class.
    const std::optional<qint32> c = registers::leadingCounter(number);
    QCOMPARE(c ? QVariant(*c) : QVariant(), counter);
    // The database orders by the same reading.
    if (c && !number.contains(u'.'))
        QCOMPARE(db().scalar(QStringLiteral("SELECT Val(?)"), {number}).toLongLong(), qlonglong(*c));
}

// ---- settings and numbers over the database ----

void TstNumbering::numerSzablonOdczyt()
{
    ReportRecorder notes;
    // The flags after the template are monthly, automatic and editable, in that order. The next
    // two registers set just the middle one, so a mix-up of the columns would show in the checks
    // below.
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer/Miesiąc/Rok[4]"), true, true, true);
    const qint32 empty = addCashRegister(db(), QString(), false, true, false);
    const qint32 nullTemplate = addCashRegister(db(), QVariant(), false, true, false);

    // A null id leaves the record alone.
    NumeracjaRejestru n{true, false, true, QStringLiteral("x")};
    QVERIFY(!NumerSzablonOdczyt(db(), QStringLiteral("swrka"), QVariant(), n));
    QCOMPARE(n.NumSzablon, QStringLiteral("x"));

    // No such register: template "Numer", flags untouched.
    QVERIFY(!NumerSzablonOdczyt(db(), QStringLiteral("swrka"), 999, n));
    QCOMPARE(n.NumSzablon, QStringLiteral("Numer"));
    // These are the values the record was set up with, so a missing register has changed the
    // template and nothing else.
    QVERIFY(n.NumAuto && !n.NumEdycja && n.NumMiesieczna);

    // Reset to the defaults, so that the flags checked next come from the register's row and not
    // from the earlier calls.
    n = {};
    QVERIFY(NumerSzablonOdczyt(db(), QStringLiteral("swrka"), reg, n));
    QVERIFY(n.NumAuto && n.NumEdycja && n.NumMiesieczna);
    QCOMPARE(n.NumSzablon, QStringLiteral("Numer/Miesiąc/Rok[4]"));

    // An empty and a NULL template must behave alike. The result is false although the register
    // exists, and its flags are still read.
    for (qint32 id : {empty, nullTemplate}) {
        // The three flags are set opposite to what the rows hold, so a flag that is not written
        // stays wrong and is caught.
        n = {false, true, true, QStringLiteral("x")};
        QVERIFY(!NumerSzablonOdczyt(db(), QStringLiteral("swrka"), id, n));
        QVERIFY(n.NumAuto && !n.NumEdycja && !n.NumMiesieczna);
        QCOMPARE(n.NumSzablon, QString());
    }
    // Has to stand before the failing read below, as the recorder keeps collecting. None of the
    // false results so far counts as an error.
    QVERIFY(notes.errors.isEmpty());

    // A failing read is reported under the routine and the table.
    QVERIFY(!NumerSzablonOdczyt(db(), QStringLiteral("swrxx"), reg, n));
    QCOMPARE(notes.procedures(), QStringList{QStringLiteral("NumerSzablonOdczyt:swrxx")});
}

void TstNumbering::numerNastepny_data()
{
    QTest::addColumn<QVariant>("numberTemplate");
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QStringList>("docs");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("next");
    const QString md2 = QStringLiteral("Numer/Miesiąc/Rok[2]");
    const QString md4 = QStringLiteral("Numer/Miesiąc/Rok[4]");
    // The numbers have gaps and run on from January to February, so yearly and highest-number
    // counting can be told from counting the rows: four documents, but the highest number is 9.
    const QStringList year24{"1/01/24@2024-01-03", "2/01/24@2024-01-20", "5/02/24@2024-02-01",
                             "9/02/24@2024-02-28"};
    // The counter starts again in April, as monthly numbering leaves it.
    const QStringList months{"1/03/2024@2024-03-01", "2/03/2024@2024-03-05", "3/03/2024@2024-03-09",
                             "1/04/2024@2024-04-02", "2/04/2024@2024-04-03"};
    QTest::newRow("empty register") << QVariant(md2) << false << true << QStringList() << QDate(2024, 3, 15) << "1/03/24";
    // The highest number of 2024 is 9, so the next is 10; the free 3, 4, 6, 7 and 8 are not
    // filled.
    QTest::newRow("yearly, gaps kept") << QVariant(md2) << false << true << year24 << QDate(2024, 3, 15) << "10/03/24";
    QTest::newRow("yearly, next year") << QVariant(md2) << false << true << year24 << QDate(2025, 1, 2) << "1/01/25";
    QTest::newRow("monthly, March") << QVariant(md4) << true << true << months << QDate(2024, 3, 31) << "4/03/2024";
    QTest::newRow("monthly, April") << QVariant(md4) << true << true << months << QDate(2024, 4, 30) << "3/04/2024";
    QTest::newRow("monthly, empty month") << QVariant(md4) << true << true << months << QDate(2024, 5, 1) << "1/05/2024";
    // The template has no year, so numbers of different years can clash. 2025 has no documents and
    // would start at 1, but 1/01 to 5/01 are held since 2024, so the first free one is 6/01.
    QTest::newRow("yearly skips a number of another year")
        << QVariant("Numer/Miesiąc") << false << true
        << QStringList{"1/01@2024-01-02", "2/01@2024-01-03", "3/01@2024-01-04", "4/01@2024-01-05", "5/01@2024-01-06"}
        << QDate(2025, 1, 10) << "6/01";
    // March 2025 is empty and starts at 1. 1/03 and 2/03 are taken by March 2024, so 3/03 comes
    // out.
    QTest::newRow("monthly, same month a year later")
        << QVariant("Numer/Miesiąc") << true << true
        << QStringList{"1/03@2024-03-02", "2/03@2024-03-03", "1/04@2024-04-01"} << QDate(2025, 3, 1) << "3/03";
    QTest::newRow("counter only, new year")
        << QVariant("Numer") << false << true << QStringList{"1@2024-05-01", "2@2024-06-01", "3@2024-12-31"}
        << QDate(2025, 1, 1) << "4";
    // April starts at 1, but without the month in the template 1/2024 to 3/2024 already exist from
    // March. The search for a free number carries on to 4/2024.
    QTest::newRow("monthly without month in template")
        << QVariant("Numer/Rok[4]") << true << true
        << QStringList{"1/2024@2024-03-01", "2/2024@2024-03-02", "3/2024@2024-03-03"} << QDate(2024, 4, 1) << "4/2024";
    QTest::newRow("typed with a letter after") << QVariant(md2) << false << true
        << QStringList{"3/03/24@2024-03-01", "15a/03/24@2024-03-02"} << QDate(2024, 3, 15) << "16/03/24";
    QTest::newRow("typed with a letter first") << QVariant(md2) << false << true
        << QStringList{"A15@2024-03-01"} << QDate(2024, 3, 15) << "1/03/24";
    // 7a and 7 both read as 7, so the next is 8 whichever of the two rows is found first.
    QTest::newRow("equal leading numbers") << QVariant(md2) << false << true
        << QStringList{"7a/03/24@2024-03-01", "7/03/24@2024-03-02"} << QDate(2024, 3, 15) << "8/03/24";
    QTest::newRow("next taken in the same period") << QVariant(md2) << false << true
        << QStringList{"KP/1@2024-03-01", "1/03/24@2024-01-01"} << QDate(2024, 3, 15) << "2/03/24";
    // Switched-off numbering answers with an empty text. The question mark is kept for cases where
    // a number was wanted but could not be made.
    QTest::newRow("numbering off") << QVariant(md2) << false << false << year24 << QDate(2024, 3, 15) << "";
    // 2147483647 has no successor in qint32, so the answer is a question mark instead of a number
    // that has wrapped round.
    QTest::newRow("largest counter used") << QVariant(md2) << false << true
        << QStringList{"2147483647/03/24@2024-03-01"} << QDate(2024, 3, 15) << "?";
    QTest::newRow("leading number past a counter") << QVariant(md2) << false << true
        << QStringList{"99999999999/03@2024-03-01"} << QDate(2024, 3, 15) << "?";
    // An empty template makes NumerSzablonOdczyt return false, and the documents in the register
    // do not matter then.
    QTest::newRow("empty template") << QVariant("") << false << true << year24 << QDate(2024, 3, 15) << "?";
    QTest::newRow("no date") << QVariant(md2) << false << true << year24 << QDate() << "?";
    // Numbers typed by hand or brought from elsewhere: the highest leading
    // number as Val reads it decides, wherever in the period it stands.
    QTest::newRow("gaps") << QVariant(md2) << false << true
        << QStringList{"1/03/24@2024-03-01", "2/03/24@2024-03-02", "7/03/24@2024-03-03"} << QDate(2024, 3, 15) << "8/03/24";
    QTest::newRow("leading zeros in an earlier month") << QVariant(md2) << false << true
        << QStringList{"0012/01/24@2024-01-05", "5/03/24@2024-03-01"} << QDate(2024, 3, 15) << "13/03/24";
    // March reaches 12 at most, but the April document 1e9 reads as 1000000000 and belongs to the
    // same year, so the next is one above it.
    QTest::newRow("fraction, exponent, leading zeros") << QVariant(md2) << false << true
        << QStringList{"1.5/03/24@2024-03-01", "0012/03/24@2024-03-02", "1e9@2024-04-01"} << QDate(2024, 3, 15)
        << "1000000001/03/24";
    QTest::newRow("fraction rounds halves to even") << QVariant(md2) << false << true
        << QStringList{"2.5/03/24@2024-03-01", "1/03/24@2024-03-02"} << QDate(2024, 3, 15) << "3/03/24";
    // 1e2 reads as 100 and gives 101 for March. The 200 dated April must stay out, because the
    // register counts by month.
    QTest::newRow("monthly: exponent in the month, more in the next")
        << QVariant(md2) << true << true
        << QStringList{"1e2/03/24@2024-03-01", "3/03/24@2024-03-02", "200/04/24@2024-04-01"} << QDate(2024, 3, 15)
        << "101/03/24";
    // The highest number, 0041 with a blank, stands in December while the asked date is in
    // February. Months after the asked date count as well, so the next is 42.
    QTest::newRow("yearly: every month counts") << QVariant("Numer/Rok[4]") << false << true
        << QStringList{"40/2024@2024-01-31", "3/2024@2024-06-01", "0041 /2024@2024-12-31", "2/2024@2024-07-01"}
        << QDate(2024, 2, 1) << "42/2024";
}

// The next number read plainly: the highest Val(Numer) of the period in one
// aggregate, then the first composed number the register does not hold.
QString nextNumberByAggregate(platform::db::Database &db, const Tables &t, qint32 reg, const QDate &date)
{
    NumeracjaRejestru numbering;
    // False covers a register that is missing, one without a template and a read that failed; for
    // all of them there is nothing to compose with.
    if (!NumerSzablonOdczyt(db, QLatin1String(t.registers), reg, numbering))
        return QStringLiteral("?");
    // Tested before the date, so that switched-off numbering gives the empty text even when the
    // date is missing.
    if (!numbering.NumAuto)
        return QString();
    if (!date.isValid())
        return QStringLiteral("?");
    const bool monthly = numbering.NumMiesieczna;
    // max over no rows gives NULL, which the next line takes as 0, so an empty period starts at 1.
    const QVariant top = db.scalar("SELECT max(Val(Numer)) " + periodSql(t, monthly), periodParams(reg, date, monthly));
    // Rounded in the same way as leadingCounter, with halves to even: a highest value of 2.5
    // becomes 2 and leads to 3.
    double d = top.isNull() ? 0 : std::nearbyint(top.toDouble());
    // The upper limit is excluded as well, since 1 is added below: 2147483646 still gives
    // 2147483647, but 2147483647 would overflow. The test has to come before the conversion to
    // qint32, which is undefined for values outside its range.
    if (!std::isfinite(d) || d >= double(std::numeric_limits<qint32>::max()) || d < double(std::numeric_limits<qint32>::min()))
        return QStringLiteral("?");
    for (qint32 n = qint32(d) + 1;; ++n) {
        const QString candidate = NumberUtworz(n, date, numbering.NumSzablon);
        // NumberUtworz marks a failure with a text starting with a question mark. No document
        // would hold that text, so without this check it would be returned as a free number.
        if (candidate.contains(QLatin1Char('?')))
            return QStringLiteral("?");
        // Looks through the whole register and not just the period, because a template without
        // year or month can give a number that another period already uses.
        if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE ind%2 = ? AND Numer = ?")
                          .arg(QLatin1String(t.documents), QLatin1String(t.registers).mid(2)),
                      {reg, candidate})
                .toInt() == 0)
            return candidate;
    }
}

void TstNumbering::numerNastepny()
{
    QFETCH(QVariant, numberTemplate);
    QFETCH(bool, monthly);
    QFETCH(bool, automatic);
    QFETCH(QStringList, docs);
    QFETCH(QDate, date);
    QFETCH(QString, next);
    ReportRecorder notes;
    const qint32 cash = addCashRegister(db(), numberTemplate, monthly, automatic);
    // Must come before copyToTransfers, which copies the documents present at that moment.
    addDocs(db(), cash, docs);
    // Another register's documents never count.
    const qint32 otherCash = addCashRegister(db(), numberTemplate, monthly, automatic);
    // Numbers chosen to disturb the cases if the register were ignored: 50 would raise the maximum
    // to 51, while 1/03/24 and 10/03/24 would make expected answers look taken.
    addDocs(db(), otherCash, {QStringLiteral("50/03/24@2024-03-01"), QStringLiteral("1/03/24@2024-03-02"),
                              QStringLiteral("10/03/24@2024-03-03"), QStringLiteral("2/03@2024-03-03")});
    const qint32 transfers = copyToTransfers(db(), cash);
    // The transfers need another register's rows too, or a missing register condition would go
    // unseen in that table.
    copyToTransfers(db(), otherCash);

    for (const auto &[t, reg] : {std::pair{kCash, cash}, std::pair{kTransfers, transfers}}) {
        // One expected value serves both tables, as the transfers carry the same settings and
        // numbers.
        QCOMPARE(NumerNastepny(db(), t.documents, t.registers, QStringLiteral("data"), reg, date), next);
        // The month probes give what one aggregate over the period gives.
        QCOMPARE(nextNumberByAggregate(db(), t, reg, date), next);
    }
    // The question mark answers pass without a report: a counter with no successor, an empty
    // template and a missing date are ordinary results here.
    QVERIFY(notes.errors.isEmpty() && notes.warnings.isEmpty());
}

void TstNumbering::numerNastepnyOtherTables()
{
    ReportRecorder notes;
    // Cash reports count their own sequence beside the documents.
    const qint32 cash = addCashRegister(db(), QStringLiteral("Numer/Rok[4]"));
    addCashDoc(db(), cash, QStringLiteral("7/2024"), QDate(2024, 5, 1), 100);
    // The period is held in miesiac and rok beside Data, so the row sets all three to agree on May
    // 2024.
    db().execute("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, Indoso, Datazap) "
                 "VALUES (?, '2/2024', '2024-05-01', 5, 2024, 0, 0, 'AD', '2024-05-01 10:00:00')", {cash});
    const QDate day(2024, 5, 20);
    // Both tables hang on the same register. Mixing them would give 8/2024 here too, since the
    // documents reach 7 and the reports 2.
    QCOMPARE(NumerNastepny(db(), "karap", "swrka", "Data", cash, day), QStringLiteral("3/2024"));
    QCOMPARE(NumerNastepny(db(), "kadok", "swrka", "data", cash, day), QStringLiteral("8/2024"));

    db().execute("INSERT INTO swrba (nazwa, NumAuto, NumMiesieczna, NumSzablon) VALUES ('Bank', 1, 1, 'Numer/Miesiąc/WB')");
    const qint32 bank = qint32(db().lastInsertId());
    // The register numbers by month and the asked day is in May, so this row counts and leads to
    // 5/05/WB.
    db().execute("INSERT INTO badok (Indrba, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, Indoso, Datazap) "
                 "VALUES (?, '4/05/WB', '2024-05-02', 5, 2024, 0, 0, 'AD', '2024-05-02 10:00:00')", {bank});
    QCOMPARE(NumerNastepny(db(), "badok", "swrba", "Data", bank, day), QStringLiteral("5/05/WB"));

    db().execute("INSERT INTO swrpb (nazwa, NumAuto, NumMiesieczna, NumSzablon) VALUES ('Przelewy', 1, 0, 'Numer/Rok[2]/PB')");
    const qint32 transfers = qint32(db().lastInsertId());
    // This register has no transfers: the next number is 1 and the last, asked below, is composed
    // with 0.
    QCOMPARE(NumerNastepny(db(), "bapbk", "swrpb", "Data", transfers, day), QStringLiteral("1/24/PB"));
    // Starts at -1 so that the expected 0 shows the routine wrote it.
    qint32 counter = -1;
    QDate last;
    RozmowaTest ask;
    QCOMPARE(NumerOstatni(db(), "bapbk", "swrpb", "Data", transfers, day, counter, last, ask),
             QStringLiteral("0/24/PB"));
    QCOMPARE(counter, 0);
    QVERIFY(notes.errors.isEmpty() && ask.shown.empty());
}

void TstNumbering::numerOstatni_data()
{
    QTest::addColumn<QString>("numberTemplate");
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<QStringList>("docs");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QDate>("lastDate");
    const QString md2 = QStringLiteral("Numer/Miesiąc/Rok[2]");
    // The date expected when a period has no document. lastByAggregate takes it from
    // emptyRegisterDate(), so the comparison in numerOstatni also ties that function to this
    // value.
    const QDate empty(2000, 12, 31);
    const QStringList docs{"1/03/24@2024-03-02", "2/03/24@2024-03-09", "10/03/24@2024-03-10",
                           "3/04/24@2024-04-01", "5/01/25@2025-01-20"};
    QTest::newRow("empty register") << md2 << false << QStringList() << QDate(2024, 3, 15) << "0/03/24" << 0 << empty;
    QTest::newRow("empty period") << md2 << true << docs << QDate(2024, 5, 15) << "0/05/24" << 0 << empty;
    // Compared as text, 2/03/24 would stand above 10/03/24, so this row needs the numeric reading.
    // The asked day, 1 March, lies before the document's, which shows that the whole month counts.
    QTest::newRow("monthly: 10 after 9") << md2 << true << docs << QDate(2024, 3, 1) << "10/03/24" << 10 << QDate(2024, 3, 10);
    QTest::newRow("yearly: highest of the year") << md2 << false << docs << QDate(2024, 12, 1) << "10/03/24" << 10 << QDate(2024, 3, 10);
    // The asked date selects the year 2025, but the number is composed with the date of the
    // document found: January, not June.
    QTest::newRow("the document's date, not the given one") << md2 << false << docs << QDate(2025, 6, 1) << "5/01/25" << 5 << QDate(2025, 1, 20);
    // The stored text 10/03/24 is not returned as it is. Its counter 10 and its date go through
    // the register's template, which gives 10/2024.
    QTest::newRow("recomposed with the template") << QStringLiteral("Numer/Rok[4]") << false << docs << QDate(2024, 1, 1) << "10/2024" << 10 << QDate(2024, 3, 10);
    QTest::newRow("typed number") << md2 << false << QStringList{"15a/03/24@2024-03-02", "A99@2024-03-03"}
                                  << QDate(2024, 3, 1) << "15/03/24" << 15 << QDate(2024, 3, 2);
    // Equal leading numbers: the latest month, then the highest number.
    QTest::newRow("equal in two months: the later") << md2 << false
        << QStringList{"7/01/24@2024-01-10", "7/03/24@2024-03-01", "7/02/24@2024-02-05", "6/04/24@2024-04-01"}
        << QDate(2024, 6, 1) << "7/03/24" << 7 << QDate(2024, 3, 1);
    // All three read as 7, so the text decides: 7/ sorts before 7a and 7a before 7b. 7b is dated 1
    // March, and the date is what tells it apart, as the composed number is the same for all
    // three.
    QTest::newRow("equal in a month: the highest number") << md2 << true
        << QStringList{"7/03/24@2024-03-05", "7b/03/24@2024-03-01", "7a/03/24@2024-03-09", "2/03/24@2024-03-20"}
        << QDate(2024, 3, 1) << "7/03/24" << 7 << QDate(2024, 3, 1);
    // 4 and 4.0 are equal as values though not as text, so they tie and the later month, March,
    // wins.
    QTest::newRow("a fraction equal to a whole number, later") << md2 << false
        << QStringList{"4/02/24@2024-02-01", "4.0/03/24@2024-03-01", "3/05/24@2024-05-01"}
        << QDate(2024, 6, 1) << "4/03/24" << 4 << QDate(2024, 3, 1);
    QTest::newRow("a whole number equal to a fraction, later") << md2 << false
        << QStringList{"4.0/02/24@2024-02-01", "4/03/24@2024-03-01", "3/05/24@2024-05-01"}
        << QDate(2024, 6, 1) << "4/03/24" << 4 << QDate(2024, 3, 1);
    // The order goes by the value before rounding: 3.4 beats 3, although both give the counter 3.
    // The date then comes from April, not from the later May document.
    QTest::newRow("a fraction above a whole number") << md2 << false
        << QStringList{"3/03/24@2024-03-01", "3.4/04/24@2024-04-02", "3/05/24@2024-05-01", "2.9e0@2024-06-01"}
        << QDate(2024, 7, 1) << "3/04/24" << 3 << QDate(2024, 4, 2);
    QTest::newRow("the highest in the first month") << QStringLiteral("Numer/Rok[4]") << false
        << QStringList{"900/2024@2024-01-02", "12/2024@2024-02-01", "0013/2024@2024-11-30", "1e2@2024-12-01"}
        << QDate(2024, 12, 31) << "900/2024" << 900 << QDate(2024, 1, 2);
    // All of these read as 0, so the latest month narrows it to March, and there KP sorts above
    // A99. The counter 0 comes from a real document here, hence its date and not the one for an
    // empty period.
    QTest::newRow("no leading number: counter 0, the highest number") << md2 << false
        << QStringList{"KP@2024-03-01", "A99@2024-03-02", "-@2024-02-01"}
        << QDate(2024, 5, 1) << "0/03/24" << 0 << QDate(2024, 3, 1);
    // -5 is the highest of the two. A search that starts from 0 instead of from the rows would
    // miss both.
    QTest::newRow("below zero") << md2 << false << QStringList{"-5/03/24@2024-03-01", "-7/04/24@2024-04-01"}
                                << QDate(2024, 5, 1) << "-5/03/24" << -5 << QDate(2024, 3, 1);
    QTest::newRow("year boundary: the new year alone") << md2 << false
        << QStringList{"30/12/24@2024-12-31", "2/01/25@2025-01-01", "1/01/25@2025-01-02"}
        << QDate(2025, 1, 15) << "2/01/25" << 2 << QDate(2025, 1, 1);
    QTest::newRow("year boundary: the old year alone") << md2 << false
        << QStringList{"30/12/24@2024-12-31", "2/01/25@2025-01-01", "31/01/25@2025-01-02"}
        << QDate(2024, 12, 31) << "30/12/24" << 30 << QDate(2024, 12, 31);
    QTest::newRow("monthly: December, not January after it") << md2 << true
        << QStringList{"3/12/24@2024-12-31", "9/01/25@2025-01-01"}
        << QDate(2024, 12, 1) << "3/12/24" << 3 << QDate(2024, 12, 31);
}

// The last document of the period read plainly, by one aggregate over the
// period, as "number|counter|date".
QString lastByAggregate(platform::db::Database &db, const Tables &t, qint32 reg, const QDate &date)
{
    NumeracjaRejestru numbering;
    // The result is not checked, so this helper suits only registers that exist and have a
    // template, as those in its callers do.
    NumerSzablonOdczyt(db, QLatin1String(t.registers), reg, numbering);
    const bool monthly = numbering.NumMiesieczna;
    const QString period = periodSql(t, monthly);
    // The inner query finds the highest value and the outer one the rows that hold it; ties go to
    // the latest month, then the greatest number text. The period clause occurs twice, so its
    // values are passed twice, in the same order.
    const platform::db::RecordSet rs = db.snapshot(
        "SELECT Numer, Data " + period + " AND Val(Numer) = (SELECT max(Val(Numer)) " + period
            + ") ORDER BY Miesiac DESC, Numer DESC LIMIT 1",
        periodParams(reg, date, monthly) + periodParams(reg, date, monthly));
    // Without a document the number is composed with the asked date, as there is no document date
    // to use.
    if (rs.isEmpty())
        return NumberUtworz(0, date, numbering.NumSzablon) + "|0|" + emptyRegisterDate().toString(Qt::ISODate);
    const QDate last = platform::fromIsoDate(rs.text(QStringLiteral("Data")));
    // Read without a check, so the documents found must have a leading number that fits a counter.
    // The cases using this helper keep to that; the number past a counter is tested in
    // numerOstatniFailures.
    const qint32 counter = *leadingCounter(rs.text(QStringLiteral("Numer")));
    return NumberUtworz(counter, last, numbering.NumSzablon) + u'|' + QString::number(counter) + u'|'
        + last.toString(Qt::ISODate);
}

void TstNumbering::numerOstatni()
{
    QFETCH(QString, numberTemplate);
    QFETCH(bool, monthly);
    QFETCH(QStringList, docs);
    QFETCH(QDate, date);
    QFETCH(QString, number);
    QFETCH(int, counter);
    QFETCH(QDate, lastDate);
    ReportRecorder notes;
    const qint32 cash = addCashRegister(db(), numberTemplate, monthly);
    addDocs(db(), cash, docs);
    const qint32 other = addCashRegister(db(), numberTemplate, monthly);
    // 950 and 990 are above every number in the cases, for 2024 and for 2025, so they would win at
    // once if the register were not part of the query.
    addDocs(db(), other, {QStringLiteral("950/03/24@2024-03-01"), QStringLiteral("990/01/25@2025-01-01")});
    const qint32 transfers = copyToTransfers(db(), cash);
    copyToTransfers(db(), other);

    for (const auto &[t, reg] : {std::pair{kCash, cash}, std::pair{kTransfers, transfers}}) {
        // Neither -1 nor an invalid date is an expected result, so both out-values must be
        // written, also for an empty period.
        qint32 c = -1;
        QDate d;
        RozmowaTest ask;
        QCOMPARE(NumerOstatni(db(), t.documents, t.registers, "data", reg, date, c, d, ask), number);
        QCOMPARE(c, counter);
        QCOMPARE(d, lastDate);
        QVERIFY(ask.shown.empty());
        // The month probes give what one aggregate over the period gives.
        QCOMPARE(lastByAggregate(db(), t, reg, date),
                 number + u'|' + QString::number(counter) + u'|' + lastDate.toString(Qt::ISODate));
    }
    QVERIFY(notes.errors.isEmpty() && notes.warnings.isEmpty());
}

// A year's months are walked as the file holds them: a month stored as a
// fraction or as 0 (a damaged or foreign file) counts like any other, and
// the walk ends.
void TstNumbering::monthsAsStored()
{
    ReportRecorder notes;
    const qint32 cash = addCashRegister(db(), QStringLiteral("Numer/Rok[4]"));
    addDocs(db(), cash, {"5/2024@2024-03-01", "9/2024@2024-03-02", "7/2024@2024-04-01", "2/2024@2024-05-01"});
    // 9 is the highest number of the year. A walk that tried the months 1 to 12 would not meet 3.5
    // and would answer 8/2024, one above the 7 in April.
    db().execute("UPDATE kadok SET miesiac = 3.5 WHERE Indrka = ? AND Numer = '9/2024'", {cash});
    // Month 0 holds the lowest number, so it does not change the answer. It is there to show that
    // a walk down the months gets past it and stops.
    db().execute("UPDATE kadok SET miesiac = 0 WHERE Indrka = ? AND Numer = '2/2024'", {cash});
    // Copied after both updates, so that the transfers hold the same odd months.
    const qint32 transfers = copyToTransfers(db(), cash);
    const QDate day(2024, 6, 1);
    for (const auto &[t, reg] : {std::pair{kCash, cash}, std::pair{kTransfers, transfers}}) {
        QCOMPARE(NumerNastepny(db(), t.documents, t.registers, "data", reg, day), QStringLiteral("10/2024"));
        qint32 c = -1;
        QDate d;
        RozmowaTest ask;
        QCOMPARE(NumerOstatni(db(), t.documents, t.registers, "data", reg, day, c, d, ask), QStringLiteral("9/2024"));
        // The date is taken from the document's Data, so the fraction in miesiac does not affect
        // it.
        QCOMPARE(d, QDate(2024, 3, 2));
        QCOMPARE(lastByAggregate(db(), t, reg, day), QStringLiteral("9/2024|9|2024-03-02"));
    }
    QVERIFY(notes.errors.isEmpty());
}

void TstNumbering::numerOstatniFailures()
{
    ReportRecorder notes;
    const qint32 noTemplate = addCashRegister(db(), QString());
    const qint32 monthly = addCashRegister(db(), QStringLiteral("Numer/Miesiąc"), true);
    const qint32 huge = addCashRegister(db(), QStringLiteral("Numer/Miesiąc"));
    // The leading number is beyond qint32, so no counter can be formed from it.
    addCashDoc(db(), huge, QStringLiteral("99999999999/03"), QDate(2024, 3, 1), 100);
    // Together with the date below, a mark that must survive all the calls in this test; both are
    // checked once at the end.
    qint32 c = -1;
    QDate d(1999, 1, 1);
    const QDate march(2024, 3, 5);

    // No numbering settings: the warning to the caller's Rozmowa, nothing else.
    for (qint32 reg : {noTemplate, qint32(4711)}) {
        // Cleared on each pass, so that the check below speaks for this register alone. 4711 is
        // the id of no register here and must lead to the same warning as an empty template.
        notes.clear();
        RozmowaTest ask;
        QCOMPARE(NumerOstatni(db(), "kadok", "swrka", "data", reg, march, c, d, ask), QString());
        // Exactly one message, with the full text. It goes to the Rozmowa passed in, while the
        // recorder stays empty: missing settings are a matter for the user, not an error report.
        QCOMPARE(ask.texts(), QStringList{kNoNumbering});
        QCOMPARE(ask.shown.front().icon, core::MessageBox::Warning);
        QVERIFY(notes.errors.isEmpty() && notes.warnings.isEmpty());
    }
    // Monthly numbering needs the document's date.
    notes.clear();
    RozmowaTest ask;
    // The register numbers by month, so without a date there is no period to search. Only the
    // beginning of the message is compared below.
    QCOMPARE(NumerOstatni(db(), "kadok", "swrka", "data", monthly, QDate(), c, d, ask), QString());
    QCOMPARE(ask.shown.size(), std::size_t(1));
    QVERIFY(ask.texts().front().startsWith(QStringLiteral("Brak daty dokumentu.")));
    // A leading number past a counter, and a failing query.
    notes.clear();
    // The same object showed the missing-date message above, so it must be emptied before the
    // check that the next two calls show nothing.
    ask.shown.clear();
    QCOMPARE(NumerOstatni(db(), "kadok", "swrka", "data", huge, march, c, d, ask), QString());
    // Only the name of the date column is wrong here, which makes the query itself fail.
    QCOMPARE(NumerOstatni(db(), "kadok", "swrka", "datax", huge, march, c, d, ask), QString());
    QVERIFY(ask.shown.empty());
    // These two failures are reported and not shown. The report names the routine, both tables and
    // the date column, in the order of the calls.
    QCOMPARE(notes.procedures(), (QStringList{QStringLiteral("NumerOstatni:kadok:swrka:data"),
                                             QStringLiteral("NumerOstatni:kadok:swrka:datax")}));
    // The first report belongs to the number past a counter, as that call came first.
    QCOMPARE(notes.errors.front().number, 6);
    // The out-values are untouched by every failure.
    QCOMPARE(c, -1);
    QCOMPARE(d, QDate(1999, 1, 1));
}

void TstNumbering::numerOstatniKartoteki()
{
    ReportRecorder notes;
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer/Miesiąc/Rok[4]"));
    QDate d;
    // Without documents the result is an empty text and not a number composed with 0 as from
    // NumerOstatni; the date is still set.
    QCOMPARE(NumerOstatniKartoteki(db(), "kadok", "swrka", "data", reg, d), QString());
    QCOMPARE(d, emptyRegisterDate());

    // The latest period wins over higher numbers; 10 over 9; equal leading
    // numbers are decided by the number, whatever order they were stored in.
    addDocs(db(), reg, {"99/12/2023@2023-12-31", "9/01/2024@2024-01-05", "10/01/2024@2024-01-04",
                        "10b@2024-01-03", "10a@2024-01-02", "1/01/2024@2024-01-01"});
    // December 2023 loses in spite of its 99. In January 2024 three numbers read as 10, and as
    // text 10b is the greatest of them. It is returned as stored, not composed again from the
    // template.
    QCOMPARE(NumerOstatniKartoteki(db(), "kadok", "swrka", "data", reg, d), QStringLiteral("10b"));
    QCOMPARE(d, QDate(2024, 1, 3));
    // The question mark in the pattern has to match one character, so that 10a and 10b go and
    // 10/01/2024 stays. The next expectation rests on this.
    db().execute("DELETE FROM kadok WHERE Numer LIKE '10?'");
    QCOMPARE(NumerOstatniKartoteki(db(), "kadok", "swrka", "data", reg, d), QStringLiteral("10/01/2024"));
    QCOMPARE(d, QDate(2024, 1, 4));
    QVERIFY(notes.errors.isEmpty());

    // A new mark, because the date now holds the result of the last successful call. A failed
    // query must leave it alone.
    d = QDate(1999, 1, 1);
    QCOMPARE(NumerOstatniKartoteki(db(), "kadokx", "swrka", "data", reg, d), QString());
    QCOMPARE(d, QDate(1999, 1, 1));
    QCOMPARE(notes.procedures(), QStringList{QStringLiteral("NumerOstatniKartoteki:kadokx:swrka:data")});
}

void TstNumbering::numerKlucz_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("key");
    // The key is the year, the month in two digits and the leading number padded to five: 2024, 03
    // and 00007. Keys of this form sort as text by period and then by number.
    QTest::newRow("composed") << "7/03/24" << QDate(2024, 3, 15) << true << "20240300007";
    QTest::newRow("December") << "12/12/24" << QDate(2024, 12, 1) << true << "20241200012";
    // Only five places are kept, so 123456 loses its first digit and gives the same ending as
    // 23456.
    QTest::newRow("last five digits") << "123456/03/24" << QDate(2024, 3, 1) << true << "20240323456";
    QTest::newRow("no leading number") << "KP/1" << QDate(2024, 3, 1) << true << "20240300000";
    // The leading number goes in unrounded and the point takes one of the five places: 1.5 is
    // padded to 001.5.
    QTest::newRow("fraction") << "1.5/03" << QDate(2024, 3, 1) << true << "202403001.5";
    // The year no longer fits the four places of the key, so no key is given although the document
    // exists.
    QTest::newRow("five-digit year") << "7/03" << QDate(10000, 3, 1) << false << "";
}

void TstNumbering::numerKlucz()
{
    QFETCH(QString, number);
    QFETCH(QDate, date);
    QFETCH(bool, found);
    QFETCH(QString, key);
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer/Miesiąc/Rok[2]"));
    addCashDoc(db(), reg, number, date, 100);
    // Document 55 belongs to another register. It makes the later search for 55 depend on the
    // register, since the number does exist in the table.
    addCashDoc(db(), addCashRegister(db(), QStringLiteral("Numer")), QStringLiteral("55"), date, 100);

    // A text that no key can equal, so an untouched out-value is recognised.
    QString k = QStringLiteral("unchanged");
    QCOMPARE(NumerKlucz(db(), "kadok", "swrka", reg, number, k), found);
    // The reports compute the same key in SQL.
    const QString sqlKey = db().scalar(QStringLiteral("SELECT %1 FROM kadok k WHERE Indrka = ?")
                                           .arg(numberKeySql(QStringLiteral("k"))), {reg}).toString();
    if (found) {
        QCOMPARE(k, key);
        QCOMPARE(sqlKey, key);
    } else {
        // No key was made, so the text given in must come back. The SQL result is not compared in
        // this case.
        QCOMPARE(k, QStringLiteral("unchanged"));
    }
    // A number the register does not hold (another register's) leaves the key.
    k = QStringLiteral("unchanged");
    QVERIFY(!NumerKlucz(db(), "kadok", "swrka", reg, QStringLiteral("55"), k));
    // A failing query answers like a number not found: false, with the key left as it was.
    QVERIFY(!NumerKlucz(db(), "kadokx", "swrka", reg, number, k));
    QCOMPARE(k, QStringLiteral("unchanged"));
}

// ---- periods ----

void TstNumbering::zamknietyRejestr()
{
    ReportRecorder notes;
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer"));
    const qint32 other = addCashRegister(db(), QStringLiteral("Numer"));
    // The last argument is the closed flag of the document, the wskzam that the aggregate below
    // reads.
    addCashDoc(db(), reg, "1", QDate(2024, 1, 10), 100, {}, 0, 0, true);     // January: all closed
    addCashDoc(db(), reg, "2", QDate(2024, 1, 11), 100, {}, 0, 0, true);
    addCashDoc(db(), reg, "3", QDate(2024, 2, 1), 100, {}, 0, 0, false);     // February: partly
    addCashDoc(db(), reg, "4", QDate(2024, 2, 2), 100, {}, 0, 0, true);
    addCashDoc(db(), reg, "5", QDate(2024, 3, 1), 100, {}, 0, 0, false);     // March: open
    addCashDoc(db(), reg, "6", QDate(2024, 3, 2), 100, {}, 0, 0, false);
    addCashDoc(db(), reg, "7", QDate(2024, 12, 31), 100, {}, 0, 0, true);    // December closed, January open
    addCashDoc(db(), reg, "8", QDate(2025, 1, 1), 100, {}, 0, 0, false);
    addCashDoc(db(), other, "1", QDate(2024, 4, 1), 100, {}, 0, 0, true);   // April: closed elsewhere
    // The flags are copied with the rows, so the transfers have the same open and closed months.
    const qint32 regTransfers = copyToTransfers(db(), reg);
    const qint32 otherTransfers = copyToTransfers(db(), other);

    // One closed document is enough to close a month, as February shows, and a month without
    // documents is open, as January 2023 and April 2024 in the first register do. December 2024
    // and January 2025 check that the year is compared too. `own` chooses between the two
    // registers.
    struct Case { bool own; int month; int year; bool closed; } cases[] = {
        {true, 1, 2024, true}, {true, 2, 2024, true}, {true, 3, 2024, false}, {true, 4, 2024, false},
        {true, 1, 2023, false}, {true, 12, 2024, true}, {true, 1, 2025, false}, {false, 4, 2024, true},
        {false, 3, 2024, false},
    };
    for (const auto &[t, ids] : {std::pair{kCash, std::pair{reg, other}},
                                 std::pair{kTransfers, std::pair{regTransfers, otherTransfers}}}) {
        for (const Case &c : cases) {
            // April is closed in the second register alone, so the two ids must give different
            // answers for it.
            const qint32 id = c.own ? ids.first : ids.second;
            const QString what = QStringLiteral("%1 %2 %3/%4").arg(t.documents).arg(id).arg(c.month).arg(c.year);
            QVERIFY2(ZamknietyRejestr(db(), t.documents, t.registers, id, c.month, c.year) == c.closed,
                     qPrintable(what));
            // The probes answer as one aggregate over the month's documents.
            const QVariant any = db().scalar("SELECT max(wskzam <> 0) " + periodSql(t, true),
                                             periodParams(id, QDate(c.year, c.month, 1), true));
            // NULL means that the month has no documents, which counts as open and not as an
            // error.
            QVERIFY2((!any.isNull() && any.toInt() != 0) == c.closed, qPrintable(what));
        }
        // A null register id counts as closed, so a caller without a register cannot take the
        // month for open.
        QVERIFY(ZamknietyRejestr(db(), t.documents, t.registers, QVariant(), 3, 2024));
    }
    QVERIFY(notes.errors.isEmpty());

    // A failure counts the month as closed.
    QVERIFY(ZamknietyRejestr(db(), "kadokx", "swrka", reg, 3, 2024));
    QCOMPARE(notes.procedures(), QStringList{QStringLiteral("ZamknietyRejestr:kadokx")});
}

void TstNumbering::pustaKartoteka()
{
    ReportRecorder notes;
    const qint32 reg = addCashRegister(db(), QStringLiteral("Numer"));
    const qint32 other = addCashRegister(db(), QStringLiteral("Numer"));
    addCashDoc(db(), other, "1", QDate(2024, 1, 10), 100);
    addCashDoc(db(), other, "2", QDate(2024, 1, 10), 100);
    qint64 count = -1;

    // A missing register counts as empty.
    QVERIFY(PustaKartoteka(db(), "kadok", "swrka", QVariant(), count));
    QVERIFY(PustaKartoteka(db(), "kadok", "swrka", reg, count));
    // Neither empty answer wrote the count, so callers must not read a 0 from it after a result of
    // true.
    QCOMPARE(count, qint64(-1));
    addCashDoc(db(), reg, "1", QDate(2024, 1, 10), 100);
    QVERIFY(!PustaKartoteka(db(), "kadok", "swrka", reg, count));
    QCOMPARE(count, qint64(1));
    QVERIFY(!PustaKartoteka(db(), "kadok", "swrka", other, count));
    // Two documents in the other register, against one in the first: the count goes by register
    // and not by table.
    QCOMPARE(count, qint64(2));
    QVERIFY(notes.errors.isEmpty());
    QVERIFY(!QApplication::overrideCursor());

    // The hourglass is on while it counts and off after: a view whose rows
    // note the pointer as they are counted.
    static QList<bool> hourglass;
    // The list is static, so the lambda needs no capture and the function registered with the
    // database does not refer to a dead local. It keeps its contents between runs, hence the
    // clearing.
    hourglass.clear();
    db().createFunction(QStringLiteral("kursor"), 0, [](const platform::db::FunctionArgs &) {
        // overrideCursor() is null when no pointer is set, so it is tested before its shape is
        // read.
        hourglass << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        // 1 lets the row pass the view's WHERE, so the count is the same as over kadok itself.
        return QVariant(1);
    });
    // Counting over the view has to evaluate kursor() for its rows, which takes a look at the
    // pointer from inside the running query.
    db().execute(QStringLiteral("CREATE TEMP VIEW kadokk AS SELECT * FROM kadok WHERE kursor()"));
    QVERIFY(!PustaKartoteka(db(), "kadokk", "swrka", other, count));
    QCOMPARE(count, qint64(2));
    // The list must also be non-empty, because an empty one contains no false and would pass
    // without the function ever having run.
    QVERIFY(!hourglass.isEmpty() && !hourglass.contains(false));
    QVERIFY(!QApplication::overrideCursor());

    count = -1;
    // A failed count answers "not empty", so a register is not taken for empty by mistake. The
    // count keeps its -1 and the failure is reported.
    QVERIFY(!PustaKartoteka(db(), "kadokx", "swrka", reg, count));
    QCOMPARE(count, qint64(-1));
    QCOMPARE(notes.procedures(), QStringList{QStringLiteral("ModPrgFun:PustaKartoteka:kadokx")});
    // The pointer must be restored on the failing path too, or the hourglass would stay on after
    // the error.
    QVERIFY(!QApplication::overrideCursor());
}

// Supplies main with the application object that the override pointer in pustaKartoteka depends
// on.
QTEST_MAIN(TstNumbering)
#include "tst_numbering.moc"
