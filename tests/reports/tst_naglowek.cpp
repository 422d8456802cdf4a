// The company header lines of reports, read from the company row.

#include "reports/naglowek.h"

#include "fixtures/testenv.h"

#include <QtTest>

using namespace reports;

// Each test builds its own TestEnv, so a row inserted or a table dropped in one is not seen by the
// next.
class TstNaglowek : public QObject {
    Q_OBJECT
private slots:
    void linie_data();
    void linie();
    void zmianaWidocznaOdRazu();
    void brakTabeli();
};

// The result has four slots, and line n of the header sits at index n; slot 0 stays empty. A Null
// column gives an empty text in its own slot, and the lines after it do not move up.
void TstNaglowek::linie_data()
{
    QTest::addColumn<QVariantList>("rows");        // each: Naglowek1..3 (null QVariant: Null)
    QTest::addColumn<QStringList>("expected");     // slots 0 … 3

    const QVariant null;
    QTest::newRow("no company row") << QVariantList() << QStringList{"", "", "", ""};
    // The explicit QVariant around the inner list keeps it one row; bare nested braces can be
    // taken as a copy of the inner list, which would make three rows of its cells.
    QTest::newRow("only the second line")
        << QVariantList{QVariant(QVariantList{null, QStringLiteral("ul. Długa 12, 80-831 Gdańsk"), null})}
        << QStringList{"", "", QStringLiteral("ul. Długa 12, 80-831 Gdańsk"), ""};
    QTest::newRow("all three")
        << QVariantList{QVariant(QVariantList{QStringLiteral("Łódzka Spółka „Żuraw”"),
                                              QStringLiteral("ul. O'Hary 1"), QStringLiteral("tel. 42 111")})}
        << QStringList{"", QStringLiteral("Łódzka Spółka „Żuraw”"), QStringLiteral("ul. O'Hary 1"),
                       QStringLiteral("tel. 42 111")};
    // The second row has a "2" where the first has Null, and the slot is still expected empty:
    // gaps are not filled from later rows.
    QTest::newRow("the first of two rows")
        << QVariantList{QVariant(QVariantList{QStringLiteral("Pierwsza"), null, QStringLiteral("3")}),
                        QVariant(QVariantList{QStringLiteral("Druga"), QStringLiteral("2"), null})}
        << QStringList{"", QStringLiteral("Pierwsza"), "", QStringLiteral("3")};
}

void TstNaglowek::linie()
{
    QFETCH(QVariantList, rows);
    QFETCH(QStringList, expected);

    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    // With an empty table of rows the loop does nothing, which is the case of no company row.
    for (const QVariant &row : rows)
        env.db().execute(QStringLiteral("INSERT INTO dbfir (OsobaFizyczna, Naglowek1, Naglowek2, Naglowek3) "
                                        "VALUES (0, ?, ?, ?)"),
                         row.toList());

    // Whatever the caller's array held is replaced.
    QStringList naglowek{"stare", "linie", "z", "poprzedniego", "raportu"};
    RepNaglowekRead(env.db(), naglowek);
    // Five entries went in and exactly four must come out, so leftovers past the last slot would
    // fail here too.
    QCOMPARE(naglowek, expected);
}

// The lines are read for every report: a change in the company data shows
// on the next one.
void TstNaglowek::zmianaWidocznaOdRazu()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    env.db().execute(QStringLiteral("INSERT INTO dbfir (OsobaFizyczna, Naglowek1) VALUES (0, ?)"),
                     {QStringLiteral("Przed")});
    QStringList naglowek;
    RepNaglowekRead(env.db(), naglowek);
    // value() returns an empty text for an index out of range, so a list that is too short fails
    // the comparison instead of stopping the program.
    QCOMPARE(naglowek.value(1), QStringLiteral("Przed"));

    env.db().execute(QStringLiteral("UPDATE dbfir SET Naglowek1 = ?, Naglowek3 = ?"),
                     {QStringLiteral("Po"), QStringLiteral("Nowy telefon")});
    RepNaglowekRead(env.db(), naglowek);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(naglowek, (QStringList{"", QStringLiteral("Po"), "", QStringLiteral("Nowy telefon")}));
}

// A database without the company table prints without a header instead of
// failing.
void TstNaglowek::brakTabeli()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    env.db().execute(QStringLiteral("DROP TABLE dbfir"));
    QStringList naglowek{"stare"};
    RepNaglowekRead(env.db(), naglowek);
    QCOMPARE(naglowek, (QStringList{"", "", "", ""}));
}

QTEST_GUILESS_MAIN(TstNaglowek)
#include "tst_naglowek.moc"
