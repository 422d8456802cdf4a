// Password scrambling: the stored format shared with the suite's programs.

#include "core/haslo.h"
#include "core/coretest.h"
#include "fixtures/testenv.h"

#include <QtTest>

using namespace core;

// Checks password scrambling from the generator up to the database column. Fixed vectors pin the
// encoder's exact output, and a round trip takes passwords through the acceptance check, the
// stored form, a real column and back. The remaining tests cover the edges: letters the encoder
// drops, text that lacks the end marker, the state bits a seed may alter, and the passwords
// refused with a message. Expected lengths follow one layout: scrambled characters, the marker,
// then padding for short passwords.
class TstHaslo : public QObject {
    Q_OBJECT
private slots:
    void knownValues_data();
    void knownValues();
    void roundTripThroughColumn();
    void polishLettersLeftOut();
    void storedTextWithoutMarker();
    void seedChangesMiddleBitsOnly();
    void refusedPasswords_data();
    void refusedPasswords();
};

// Values computed by an independent implementation of the generator, with
// the installation defaults of the key and the reset value.
void TstHaslo::knownValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    const QString k = kHasloKluczDomyslny;
    QTest::newRow("demo") << k << "demo" << QString::fromUtf8("W,TA–Nv.Y^MNg =Yg/Wq-t");
    QTest::newRow("blanks and signs") << k << "Tajne Haslo 123!" << QString::fromUtf8("G(Q@MVGL&Z[\"vilL–c@B;K");
    // Thirty equal letters give 30 differing characters plus the marker, 31 in all: at this length
    // there is no padding.
    QTest::newRow("30 characters") << k << QString(30, QLatin1Char('a'))
                                   << QString::fromUtf8("T(H3I8`LsOMcG9;-kAWtu1p\"rIvdMn–");
    // Only "z" and "a" are scrambled, yet the padding counts all six typed characters: 2 + 1 + 15
    // = 18.
    QTest::newRow("Polish letters") << k << QString::fromUtf8("zażółć") << QString::fromUtf8("m(– 5$=o~6TshKOF;j");
}

void TstHaslo::knownValues()
{
    TestEnv env(settingsOnly());
    QFETCH(QString, key);
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QCOMPARE(HasloKeyHash(kHasloKluczDomyslny), 1445922);
    QCOMPARE(HasloEncode(key, password), stored);
    QCOMPARE(HasloEncode(key, password), stored);   // no state carried between calls
}

// Every length a user can set scrambles into the column and back.
void TstHaslo::roundTripThroughColumn()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    env.db().execute("INSERT INTO dboso (Indoso, Admin, Aktywny) VALUES ('JK', 0, 1)");
    const QString chars = QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCXYZ[\\]^_`abcxyz{|}~");
    for (int n = 0; n <= kHasloMaksDlugosc; ++n) {
        QString password;
        // The step of 7 shares no factor with the 55 characters, so none repeats within a password
        // until all 55 have been used; adding n shifts the start for each length.
        for (int i = 0; i < n; ++i)
            password += chars[(i * 7 + n) % chars.size()];
        QVERIFY(HasloBlad(password).isEmpty());
        const QVariant stored = HasloDoZapisu(password);
        // An empty password is stored as NULL, not as a scrambled marker, and must still read back
        // as empty text.
        if (n == 0) {
            QVERIFY(stored.isNull());
        } else {
            // Padding fills short passwords up to 22: "demo" gives 4 + 1 + 17. From 21 characters
            // on only the marker is added, so 21 gives 22 and 22 gives 23.
            QCOMPARE(stored.toString().size(), n <= 21 ? 22 : n + 1);
            // Decoding stops after the marker and keeps it, so the padding never shows up here.
            QCOMPARE(HasloDecode(HasloKlucz(), stored.toString()), password + kHasloZnacznik);
        }
        env.db().execute("UPDATE dboso SET haslo = ? WHERE Indoso = 'JK'", {stored});
        QCOMPARE(HasloOdczyt(env.db().scalar("SELECT haslo FROM dboso WHERE Indoso = 'JK'")).tekst(), password);
    }
}

void TstHaslo::polishLettersLeftOut()
{
    TestEnv env(settingsOnly());
    // Five characters, two of them Polish letters: three scrambled, the
    // marker, 16 padding characters.
    const QString stored = HasloEncode(HasloKlucz(), QString::fromUtf8("aąbęc"));
    QCOMPARE(stored.size(), 3 + 1 + 16);
    QCOMPARE(stored.indexOf(kHasloZnacznik), 3);
    QCOMPARE(HasloDecode(HasloKlucz(), stored), QStringLiteral("abc") + kHasloZnacznik);
}

void TstHaslo::storedTextWithoutMarker()
{
    TestEnv env(settingsOnly());
    const QString stored = HasloEncode(HasloKlucz(), QStringLiteral("abcdef"));
    // The marker sits at index 6, right after the six scrambled letters; cutting it out leaves 21
    // characters.
    const QString withoutMarker = stored.left(6) + stored.mid(7);
    const QString decoded = HasloDecode(HasloKlucz(), withoutMarker);
    // With no marker to stop at, decoding runs through the padding too, so the password is
    // followed by 15 stray characters.
    QCOMPARE(decoded.size(), withoutMarker.size());
    QVERIFY(decoded.startsWith(QStringLiteral("abcdef")));
    QVERIFY(!decoded.contains(kHasloZnacznik));
}

void TstHaslo::seedChangesMiddleBitsOnly()
{
    HasloGenerator g;
    g.reset(kHasloResetDomyslny);
    const std::uint32_t before = g.state();
    g.seed(double(HasloKeyHash(kHasloKluczDomyslny)));
    // The mask covers the lowest and highest bytes, so a seed may alter only bits 8 to 23.
    QCOMPARE(g.state() & 0xFF0000FFu, before & 0xFF0000FFu);
    QVERIFY(g.state() != before);
    QVERIFY(g.state() < (1u << 24));
}

void TstHaslo::refusedPasswords_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("shown");
    // The message has to quote the first offending character, here the first of four.
    QTest::newRow("all Polish") << QString::fromUtf8("źółć") << QString::fromUtf8("„ź”");
    QTest::newRow("one Polish letter") << QString::fromUtf8("hasło1") << QString::fromUtf8("„ł”");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("„\t”");
    QTest::newRow("euro") << QString::fromUtf8("1€") << QString::fromUtf8("„€”");
    QTest::newRow("too long") << QString(50, QLatin1Char('x')) << QStringLiteral("49 znaków");
}

void TstHaslo::refusedPasswords()
{
    QFETCH(QString, password);
    QFETCH(QString, shown);
    const QString message = HasloBlad(password);
    QVERIFY2(message.contains(shown), qPrintable(message));
    QVERIFY(message.endsWith(QStringLiteral("spróbuj ponownie.")));
}

QTEST_GUILESS_MAIN(TstHaslo)
#include "tst_haslo.moc"
