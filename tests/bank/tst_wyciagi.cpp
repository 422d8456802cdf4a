// Bank statements: the balance chain, the save with its checks, questions
// and one transaction, and the deletion; after every change the statements,
// their lines and the paid amounts are checked again in plain SQL.

#include "bank/badoklista.h"
#include "bank/lancuch.h"
#include "bank/pozycjastart.h"
#include "banktest.h"
#include "cash/rozliczenie.h"
#include "core/basepar.h"
#include "core/parametrtest.h"
#include "core/uprawnienia.h"
#include "numbering/numbering.h"

#include <limits>

namespace {

const QDate k1Marca(2016, 3, 1);
const QDate k9Marca(2016, 3, 9);
const QDate k1Kwietnia(2016, 4, 1);

// A statement header written straight into the table; amounts in złote, a
// null QVariant for Null.
void naglowek(platform::db::Database &db, qint32 indrba, const QString &numer, const QDate &data, qint64 pocz,
              const QVariant &ma, const QVariant &wn, qint64 konc = 0, bool zamkniety = false)
{
    auto grosze = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toLongLong() * 10000); };
    db.execute(QStringLiteral("INSERT INTO badok (Indrba, Numer, Data, SaldoPocz, SumaMa, SumaWn, SaldoKonc, miesiac, "
                              "rok, Indoso, Datazap, wskzam) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'AD', "
                              "'2016-01-01 12:00:00', ?)"),
               {indrba, numer, data, pocz * 10000, grosze(ma), grosze(wn), konc * 10000, data.month(), data.year(),
                zamkniety});
}

} // namespace

class TestWyciagi : public QObject {
    Q_OBJECT
private slots:
    void lancuchKolejnosc();
    void lancuchKolejnoscNumerow();
    void lancuchDlugi();
    void lancuchPoOstatnimNicNieZmienia();
    void lancuchBrakWyciagu();

    void nowyOtwieraSaldemOstatniego();
    void numerAutomatycznyPrzyZapisie();
    void odmowy_data();
    void odmowy();
    void dwiePozycjeJednaFaktura();
    void tenSamNumerDwaRejestry();
    void korektaPrzenosiRozliczenie();
    void nadplataPytaZKwotami();
    void zaplataInnegoProgramu();
    void pozycjaZawodziWszystkoWraca();
    void korektaPrzeliczaLancuch_data();
    void korektaPrzeliczaLancuch();
    void korektaPrzenosiWyciag();
    void korektaTylkoWeWlasnymRejestrze();
    void korektaZmienionaWMiedzyczasie();
    void korektaZmienionaPozycja();
    void korektaLancuchPozaZakresem();
    void numerZajety();

    void usuniecieOstatniego();
    void usuniecieNieostatniego();
    void usuniecieOdmowy();

    void startPozycji();
    void listaFiltry_data();
    void listaFiltry();
    void listaSumyIPozycje();
    void operacjeBankowe();
};

// The chain order: 9/03 before 10/03 of the same month, every statement of
// March before every one of April, a new year after the old; a Null sum
// counts as zero, a closed month is rewritten like any other and a typed
// opening balance of a later statement gives way to the chain.
void TestWyciagi::lancuchKolejnosc()
{
    Bank b;
    platform::db::Database &db = b.db();
    const qint32 r = b.rejestr.id;
    naglowek(db, r, QStringLiteral("1/01/2017"), QDate(2017, 1, 5), 999, 10, {});
    naglowek(db, r, QStringLiteral("1/04/2016"), k1Kwietnia, 0, {}, 20, 0, true);
    naglowek(db, r, QStringLiteral("15/03/2016"), QDate(2016, 3, 15), 0, 5, {});
    naglowek(db, r, QStringLiteral("10/03/2016"), QDate(2016, 3, 10), 0, 50, {});
    naglowek(db, r, QStringLiteral("9/03/2016"), k9Marca, 100, {}, 30);
    naglowek(db, r + 1, QStringLiteral("1/03/2016"), k1Marca, 7, 1, {}, 7);   // another register

    const QStringList oczekiwane{"9/03/2016 100.00/70.00", "10/03/2016 70.00/120.00", "15/03/2016 120.00/125.00",
                                 "1/04/2016 125.00/105.00", "1/01/2017 105.00/115.00"};
    QVERIFY(bank::PrzeliczWyciagi(db, r, QString(), true));
    QCOMPARE(b.salda(), oczekiwane);
    // After the first statement: the same.
    db.execute(QStringLiteral("UPDATE badok SET SaldoPocz = 0, SaldoKonc = 0 WHERE Indrba = ? AND Numer <> '9/03/2016'"),
               {r});
    QVERIFY(bank::PrzeliczWyciagi(db, r, QStringLiteral("9/03/2016")));
    QCOMPARE(b.salda(), oczekiwane);
    QCOMPARE(b.salda(r + 1), QStringList{"1/03/2016 7.00/7.00"});
    QVERIFY(b.bledy.shown.empty());
}

// Numbers whose leading numbers tie, have a fraction, or have none: the
// chain follows the document order exactly as the engine sorts it (each
// opening balance is the closing balance of the statement before it in
// that order), walked whole and from a statement in the middle.
void TestWyciagi::lancuchKolejnoscNumerow()
{
    Bank b;
    platform::db::Database &db = b.db();
    const qint32 r = b.rejestr.id;
    const QStringList numery{"2a/03", "10/03", "abc", "2/03", "1.5/03", "02/03", " 3/03", "1/03", "-1/03", "1e1/03"};
    int dzien = 1;
    for (const QString &n : numery)
        naglowek(db, r, n, QDate(2016, 3, dzien++), n == QLatin1String("1/03") ? 100 : 0, 1, {});
    naglowek(db, r, QStringLiteral("0/04"), k1Kwietnia, 0, {}, 1);
    // A damaged month and a damaged year, given as text: the engine sorts
    // them after the numbers, each such month in the order of its numbers.
    for (const QString &n : {QStringLiteral("10/x"), QStringLiteral("9/x"), QStringLiteral("2/y"), QStringLiteral("11/y")})
        naglowek(db, r, n, k1Kwietnia, 0, 1, {});
    // (only a damaged file holds such values: the checks are set aside to write them)
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    db.execute(QStringLiteral("UPDATE badok SET miesiac = 'kwiecień' WHERE Indrba = ? AND Numer LIKE '*/x'"), {r});
    db.execute(QStringLiteral("UPDATE badok SET rok = '2016r' WHERE Indrba = ? AND Numer LIKE '*/y'"), {r});
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    auto wKolejnosci = [&] {
        QStringList out;
        auto st = db.prepare(QStringLiteral("SELECT Numer, SaldoPocz, SaldoKonc FROM badok WHERE Indrba = ? ORDER BY ")
                             + QLatin1StringView(registers::kDocumentOrder));
        st.bindInt(1, r);
        qint64 poprzedni = 0;
        bool pierwszy = true;
        while (st.step()) {
            if (!pierwszy && st.integer(1) != poprzedni)
                out << QStringLiteral("%1: %2 po %3").arg(st.value(0).toString()).arg(st.integer(1)).arg(poprzedni);
            pierwszy = false;
            poprzedni = st.integer(2);
        }
        return out;
    };
    QVERIFY(bank::PrzeliczWyciagi(db, r, QString(), true));
    QCOMPARE(wKolejnosci().join(u'|'), QString());
    QCOMPARE(b.salda().size(), numery.size() + 5);
    db.execute(QStringLiteral("UPDATE badok SET SaldoPocz = 0, SaldoKonc = 0 WHERE Indrba = ? "
                              "AND Numer NOT IN ('abc', '-1/03')"),
               {r});
    db.execute(QStringLiteral("UPDATE badok SET SaldoKonc = 5000000 WHERE Indrba = ? AND Numer = 'abc'"), {r});
    QVERIFY(bank::PrzeliczWyciagi(db, r, QStringLiteral("abc")));
    QCOMPARE(wKolejnosci().join(u'|'), QString());
    QVERIFY(b.bledy.shown.empty());
}

// A long walk that changes most of what it reads writes its balances in one
// pass; the result is the same as row by row.
void TestWyciagi::lancuchDlugi()
{
    Bank b;
    platform::db::Database &db = b.db();
    const qint32 r = b.rejestr.id;
    QStringList oczekiwane;
    {
        platform::db::Transaction tx(db);
        for (int i = 1; i <= 600; ++i) {
            const QDate d(2016, 1 + (i - 1) / 100, 1 + (i - 1) % 100 / 4);
            const QString numer = QStringLiteral("%1/%2/2016").arg((i - 1) % 100 + 1).arg(d.month(), 2, 10, QChar(u'0'));
            naglowek(db, r, numer, d, i == 1 ? 5 : 0, i % 3 ? QVariant(2) : QVariant(), i % 3 ? QVariant() : QVariant(1));
            const qint64 pocz = 5 + (i - 1) * 2 - ((i - 1) / 3) * 3;
            const qint64 konc = pocz + (i % 3 ? 2 : -1);
            oczekiwane << numer + u' ' + Money::fromUnits(pocz).toPlainString() + u'/' + Money::fromUnits(konc).toPlainString();
        }
        tx.commit();
    }
    QVERIFY(bank::PrzeliczWyciagi(db, r, QString(), true));
    QCOMPARE(b.salda(), oczekiwane);
    // A walk from the middle, after one statement changed.
    db.execute(QStringLiteral("UPDATE badok SET SumaMa = 1000000 WHERE Indrba = ? AND Numer = '50/01/2016'"), {r});
    db.execute(QStringLiteral("UPDATE badok SET SaldoKonc = SaldoKonc + 980000 WHERE Indrba = ? AND Numer = '50/01/2016'"),
               {r});
    QVERIFY(bank::PrzeliczWyciagi(db, r, QStringLiteral("50/01/2016")));
    QCOMPARE(b.salda().last(), QStringLiteral("100/06/2016 704.00/703.00"));   // 606/605 before, plus 98
    QVERIFY(b.bledy.shown.empty());
}

void TestWyciagi::lancuchPoOstatnimNicNieZmienia()
{
    Bank b;
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100)}, zl(10));
    b.dodaj(QStringLiteral("2/03/2016"), k9Marca, {Bank::wn(30)});
    const QStringList przed = b.salda();
    const int zmiany = b.ile(QStringLiteral("SELECT total_changes()"));
    QVERIFY(bank::PrzeliczWyciagi(b.db(), b.rejestr.id, QStringLiteral("2/03/2016")));
    QCOMPARE(b.ile(QStringLiteral("SELECT total_changes()")), zmiany);
    QCOMPARE(b.salda(), przed);
    QCOMPARE(b.salda(), (QStringList{"1/03/2016 10.00/110.00", "2/03/2016 110.00/80.00"}));
}

// A number the register does not hold: reported, nothing rewritten.
void TestWyciagi::lancuchBrakWyciagu()
{
    Bank b;
    naglowek(b.db(), b.rejestr.id, QStringLiteral("1/03/2016"), k1Marca, 5, 1, {}, 0);
    QVERIFY(!bank::PrzeliczWyciagi(b.db(), b.rejestr.id, QStringLiteral("2/03/2016")));
    QCOMPARE(b.bledy.procedures(), QStringList{"PrzeliczWyciagi"});
    QCOMPARE(b.salda(), QStringList{"1/03/2016 5.00/0.00"});
}

// Only a register's first statement keeps a typed opening balance; every
// later one opens with the closing balance of the statement before it,
// whatever its month (monthly numbering included).
void TestWyciagi::nowyOtwieraSaldemOstatniego()
{
    Bank b;
    bank::StartWyciagu s = bank::WyciagStart(b.db(), b.rejestr, k1Marca);
    QVERIFY(s.saldoPoczEdycja);
    QVERIFY(!s.saldoPocz);
    QCOMPARE(s.numer, QStringLiteral("1/03/2016"));
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100), Bank::wn(30)}, zl(250));
    s = bank::WyciagStart(b.db(), b.rejestr, QDate(2016, 5, 2));
    QVERIFY(!s.saldoPoczEdycja);
    QCOMPARE(s.saldoPocz, std::optional<Money>(zl(320)));
    QCOMPARE(s.numer, QStringLiteral("1/05/2016"));
    // A typed opening balance on a later statement is not taken.
    b.dodaj(QStringLiteral("1/05/2016"), QDate(2016, 5, 2), {Bank::ma(1)}, zl(999));
    QCOMPARE(b.salda(), (QStringList{"1/03/2016 250.00/320.00", "1/05/2016 320.00/321.00"}));
    // A statement saved before the first one becomes first and takes the
    // register's opening balance with it.
    b.dodaj(QStringLiteral("1/02/2016"), QDate(2016, 2, 10), {Bank::ma(5)}, zl(999));
    QCOMPARE(b.salda(), (QStringList{"1/02/2016 250.00/255.00", "1/03/2016 255.00/325.00", "1/05/2016 325.00/326.00"}));
    b.spojny();
}

// With automatic numbers the user cannot edit, the number is taken at the
// save for the registration date: the next free one of its month, also
// when the date was moved to another year after the number was proposed.
void TestWyciagi::numerAutomatycznyPrzyZapisie()
{
    Bank b;
    bank::WyciagBankowy w = Bank::wyciag(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(10)});
    w.numerTylkoDoOdczytu = true;
    bank::ZapisWyciaguWynik wynik = b.zapisz(w);
    QVERIFY(wynik.ok());
    QCOMPARE(wynik.numer, QStringLiteral("1/03/2016"));
    QCOMPARE(wynik.tryb, QStringLiteral("Nowy"));
    wynik = b.zapisz(w);   // the same proposal, saved again
    QCOMPARE(wynik.numer, QStringLiteral("2/03/2016"));
    w.data = QDate(2017, 1, 3);
    wynik = b.zapisz(w);
    QCOMPARE(wynik.numer, QStringLiteral("1/01/2017"));
    QCOMPARE(b.salda(), (QStringList{"1/03/2016 0.00/10.00", "2/03/2016 10.00/20.00", "1/01/2017 20.00/30.00"}));
    b.spojny();
}

// Each refusal: its message, the field or line it points at, and nothing
// written.
void TestWyciagi::odmowy_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("komunikat");
    QTest::addColumn<int>("pole");
    QTest::addColumn<int>("pozycja");
    using W = bank::ZapisWyciaguWynik;
    QTest::newRow("bez numeru") << "numer" << bank::kWprowadzNumer << int(W::PoleNumer) << 0;
    QTest::newRow("bez daty") << "data" << bank::kWprowadzDate << int(W::PoleData) << 0;
    QTest::newRow("okres nie istnieje") << "okres" << "" << int(W::PoleData) << 0;
    QTest::newRow("bez pozycji") << "pozycje" << bank::kWprowadzPozycje << int(W::PolePozycje) << 0;
    QTest::newRow("kwota zero") << "zero" << bank::KomunikatKwotaPozycji(2) << int(W::PolePozycje) << 2;
    QTest::newRow("kwota ujemna") << "ujemna" << bank::KomunikatKwotaPozycji(2) << int(W::PolePozycje) << 2;
    QTest::newRow("kwota pusta") << "pusta" << bank::KomunikatKwotaPozycji(2) << int(W::PolePozycje) << 2;
    QTest::newRow("ułamek grosza") << "ulamek" << bank::KomunikatKwotaPozycjiGrosze(2) << int(W::PolePozycje) << 2;
    QTest::newRow("bez operacji") << "operacja" << bank::KomunikatOperacjaPozycji(2) << int(W::PolePozycje) << 2;
    QTest::newRow("rodzaj bez dokumentu") << "bez dokumentu" << bank::KomunikatDokumentPozycji(2)
                                          << int(W::PolePozycje) << 2;
    QTest::newRow("rodzaj bez rejestru") << "bez rejestru" << bank::KomunikatDokumentPozycji(2)
                                         << int(W::PolePozycje) << 2;
    QTest::newRow("nieznany rodzaj") << "rodzaj" << bank::KomunikatRodzajPozycji(2) << int(W::PolePozycje) << 2;
    QTest::newRow("przychod za zakup") << "przychod zakup" << bank::KomunikatWplywRozlicza(2) << int(W::PolePozycje)
                                       << 2;
    QTest::newRow("poza zakresem") << "zakres" << bank::kKwotyPozaZakresem << int(W::PolePozycje) << 0;
    QTest::newRow("zamkniety miesiac") << "zamkniety" << bank::kZamknietyMiesiac << int(W::PoleData) << 0;
    QTest::newRow("tylko podglad") << "prawa" << bank::kBrakUprawnien << int(W::BrakPola) << 0;
    // The register may only be viewed ("1p,"), but the list cannot be read.
    QTest::newRow("prawa nieczytelne") << "nieczytelne" << core::KomunikatPrawaNieodczytane() << int(W::BrakPola)
                                       << 0;
}

void TestWyciagi::odmowy()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, komunikat);
    QFETCH(int, pole);
    QFETCH(int, pozycja);
    Bank b(QStringLiteral("Numer/Miesiąc/Rok[4]"), true, false, false,
           przypadek == "prawa" ? QStringLiteral("P+W") : QStringLiteral("E+W"));
    bank::WyciagBankowy w = Bank::wyciag(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(10), Bank::wn(5)});
    bank::PozycjaWyciagu &druga = w.pozycje[1];
    if (przypadek == "numer")
        w.numer.clear();
    else if (przypadek == "data")
        w.data = QDate();
    else if (przypadek == "okres")
        w.data = QDate(2015, 12, 31);
    else if (przypadek == "pozycje")
        w.pozycje.clear();
    else if (przypadek == "zero")
        druga.kwota = Money();
    else if (przypadek == "ujemna")
        druga.kwota = -zl(5);
    else if (przypadek == "pusta")
        druga.kwota.reset();
    else if (przypadek == "ulamek")
        druga.kwota = Money::fromRaw(50050);
    else if (przypadek == "operacja")
        druga.indopb = QVariant();
    else if (przypadek == "bez dokumentu")
        druga = Bank::wn(5, cash::kZakup, 4);
    else if (przypadek == "bez rejestru")
        druga = Bank::wn(5, cash::kZakup, QVariant(), QStringLiteral("ZK/1"));
    else if (przypadek == "rodzaj")
        druga = Bank::wn(5, QStringLiteral("XYZ"), 4, QStringLiteral("ZK/1"));
    else if (przypadek == "przychod zakup")
        druga = Bank::linia(true, zl(5), cash::kZakup, 4, QStringLiteral("ZK/1"));
    else if (przypadek == "zakres")
        w.pozycje = {Bank::linia(true, Money::fromGrosze(std::numeric_limits<qint64>::max() / 200 + 1)),
                     Bank::linia(true, Money::fromGrosze(std::numeric_limits<qint64>::max() / 200 + 1))};
    else if (przypadek == "nieczytelne") {
        core::BaseParSave(b.db(), QStringLiteral("UPRADswrba"), QString::number(b.rejestr.id) + QStringLiteral("p,"));
        ParametrNieczytelny(b.db(), QStringLiteral("UPRADswrba"));
    } else if (przypadek == "zamkniety")
        // March is closed in this register: it holds a closed statement of it.
        b.db().execute(QStringLiteral("INSERT INTO badok (Indrba, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, "
                                      "Indoso, Datazap, wskzam) VALUES (?, 'Z/1', '2016-03-01', 3, 2016, 0, 0, 'AD', "
                                      "'2016-03-01 10:00:00', 1)"),
                       {b.rejestr.id});
    const int wyciagowPrzed = b.ile(QStringLiteral("SELECT count(*) FROM badok"));

    const bank::ZapisWyciaguWynik wynik = b.zapisz(w);
    QCOMPARE(wynik.stan, bank::ZapisWyciaguWynik::Odrzucony);
    QCOMPARE(int(wynik.fokus), pole);
    QCOMPARE(wynik.pozycja, pozycja);
    QCOMPARE(int(b.rozmowa.komunikaty.size()), 1);
    if (!komunikat.isEmpty())
        QCOMPARE(b.rozmowa.komunikaty.front(), komunikat);
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), wyciagowPrzed);
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz")), 0);
    QVERIFY(b.bledy.shown.empty());
}

// Two lines settling one invoice both count; a payout pays a sales document
// back; purchase documents and contract bills count payouts.
void TestWyciagi::dwiePozycjeJednaFaktura()
{
    Bank b;
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca,
            {Bank::ma(100, QStringLiteral("FV/1")), Bank::ma(50, QStringLiteral("FV/1")),
             Bank::wn(20, cash::kSprzedaz, 3, QStringLiteral("FV/3")), Bank::wn(7, cash::kZakup, 4, QStringLiteral("ZK/1")),
             Bank::wn(3, cash::kUmowa, 5, QStringLiteral("R/1"))});
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/1")), QStringLiteral("150.00"));
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/2")), QStringLiteral("-"));
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/3")), QStringLiteral("-20.00"));
    QCOMPARE(b.zaplacono(QStringLiteral("zadok"), QStringLiteral("ZK/1")), QStringLiteral("7.00"));
    QCOMPARE(b.zaplacono(QStringLiteral("umrch"), QStringLiteral("R/1")), QStringLiteral("3.00"));
    // The lines as stored: numbered, one amount column each, texts as typed.
    const platform::db::RecordSet rs = b.db().snapshot(
        QStringLiteral("SELECT Pozycja, Ma, Wn, Dotyczy, Nazkon, Indwks, ZRodzaj, ZRejestr, ZNumer FROM bapoz "
                       "ORDER BY Pozycja"));
    QCOMPARE(rs.recordCount(), 5);
    QCOMPARE(rs.rows()[0], (QVariantList{1, 1000000, QVariant(), "Zapłata", "", "", "SPR", 3, "FV/1"}));
    QCOMPARE(rs.rows()[3], (QVariantList{4, QVariant(), 70000, "Zapłata", "", "", "ZAK", 4, "ZK/1"}));
    b.spojny();
}

// Two invoices of one number in two sales registers, settled by one
// statement: both paid figures are written back, each with its own lines.
void TestWyciagi::tenSamNumerDwaRejestry()
{
    Bank b;
    b.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto) VALUES (6, 'FV/1', 5000000)"));
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca,
            {Bank::ma(100, QStringLiteral("FV/1")), Bank::linia(true, zl(40), cash::kSprzedaz, 6, QStringLiteral("FV/1"))});
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT group_concat(Indrsp || ':' || ifnull(Zaplacono, '-'), ' ') FROM "
                                          "(SELECT Indrsp, Zaplacono FROM fadok WHERE Numer = 'FV/1' ORDER BY Indrsp)"))
                 .toString(),
             QStringLiteral("3:1000000 6:400000"));
}

// A correction moving a line from invoice A to invoice B: A no longer
// counts it, B does; the header's sums follow the lines.
void TestWyciagi::korektaPrzenosiRozliczenie()
{
    Bank b;
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca,
            {Bank::ma(100, QStringLiteral("FV/1")), Bank::ma(50, QStringLiteral("FV/1"))});
    bank::WyciagBankowy w = b.wczytaj(QStringLiteral("1/03/2016"));
    QCOMPARE(w.pozycje.size(), std::size_t(2));
    QCOMPARE(w.pozycje[0].zNumer, QStringLiteral("FV/1"));
    w.pozycje[0].zNumer = QStringLiteral("FV/2");
    w.pozycje.push_back(Bank::wn(0));
    w.pozycje.back().kwota = Money::fromGrosze(50);   // 0,50
    const bank::ZapisWyciaguWynik wynik = b.zapisz(w);
    QVERIFY2(wynik.ok(), qPrintable(b.rozmowa.komunikaty.join(u'|')));
    QCOMPARE(wynik.tryb, QStringLiteral("Popraw"));
    QCOMPARE(b.rozmowa.pytania, QStringList{bank::PytanieZapiszWyciag(QStringLiteral("1/03/2016"))});
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/1")), QStringLiteral("50.00"));
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/2")), QStringLiteral("100.00"));
    QCOMPARE(b.salda(), QStringList{"1/03/2016 0.00/149.50"});
    QCOMPARE(b.ile(QStringLiteral("SELECT SumaWn FROM badok")), 5000);
    b.spojny();
}

// Lines that would pay a settled document more than is left to pay on it
// are saved only after a question with the figures: the lines settling one
// document count together, the stored version's own lines count as
// replaced, the other statements' lines as paid; a payout on a sales
// document pays back and is not asked about.
void TestWyciagi::nadplataPytaZKwotami()
{
    Bank b;
    const auto pytanie = [](const char *dokument, const char *kwota, const char *pozostalo, const char *zaplacono) {
        return QStringLiteral("Kwota %1 przekracza kwotę pozostałą do zapłaty za dokument %2: %3 (wartość 500,00, "
                              "zapłacono %4). Zapisać mimo to?")
            .arg(QLatin1StringView(kwota), QLatin1StringView(dokument), QLatin1StringView(pozostalo),
                 QLatin1StringView(zaplacono));
    };
    // Two lines of 300 and 250 against 500: declined, nothing is stored.
    b.rozmowa.tak = {false};
    bank::ZapisWyciaguWynik wynik = b.zapisz(Bank::wyciag(
        QStringLiteral("1/03/2016"), k1Marca,
        {Bank::wn(20, cash::kSprzedaz, 3, QStringLiteral("FV/2")), Bank::ma(300, QStringLiteral("FV/1")),
         Bank::ma(250, QStringLiteral("FV/1"))}));
    QCOMPARE(wynik.stan, bank::ZapisWyciaguWynik::Rezygnacja);
    QCOMPARE(wynik.pozycja, 2);
    QCOMPARE(b.rozmowa.pytania, QStringList{pytanie("FV/1", "550,00", "500,00", "0,00")});
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 0);
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/1")), QStringLiteral("-"));

    // A statement paying 450 of a purchase; a correction of it keeps its
    // own line out of what is paid, so 500 is not asked about, 501 is.
    b.rozmowa.pytania.clear();
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::wn(450, cash::kZakup, 4, QStringLiteral("ZK/1"))});
    QCOMPARE(b.rozmowa.pytania, QStringList());
    bank::WyciagBankowy w = b.wczytaj(QStringLiteral("1/03/2016"));
    w.pozycje[0].kwota = zl(500);
    QVERIFY(b.zapisz(w).ok());
    QCOMPARE(b.rozmowa.pytania, QStringList{bank::PytanieZapiszWyciag(QStringLiteral("1/03/2016"))});
    b.rozmowa.pytania.clear();
    w = b.wczytaj(QStringLiteral("1/03/2016"));
    w.pozycje[0].kwota = zl(501);
    b.rozmowa.tak = {false};
    QCOMPARE(b.zapisz(w).stan, bank::ZapisWyciaguWynik::Rezygnacja);
    QCOMPARE(b.rozmowa.pytania, QStringList{pytanie("ZK/1", "501,00", "500,00", "0,00")});
    QCOMPARE(b.zaplacono(QStringLiteral("zadok"), QStringLiteral("ZK/1")), QStringLiteral("500.00"));

    // Another statement paying it again: asked with what the first one
    // paid; agreed, it is stored and the paid amount is above the value.
    b.rozmowa.pytania.clear();
    b.dodaj(QStringLiteral("2/03/2016"), k9Marca,
            {Bank::wn(600, cash::kSprzedaz, 3, QStringLiteral("FV/3")), Bank::wn(40, cash::kZakup, 4, QStringLiteral("ZK/1"))});
    QCOMPARE(b.rozmowa.pytania, QStringList{pytanie("ZK/1", "40,00", "0,00", "500,00")});
    QCOMPARE(b.zaplacono(QStringLiteral("zadok"), QStringLiteral("ZK/1")), QStringLiteral("540.00"));
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/3")), QStringLiteral("-600.00"));
    b.spojny();
}

// A document on which the other program recorded payments of its own (no
// line linked): a line filled with what the list shows as due pays it off
// with no question, a grosz more asks naming the list's figures, and
// deleting the statement gives back what the other program recorded.
void TestWyciagi::zaplataInnegoProgramu()
{
    Bank b;
    b.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto, Zaplacono) VALUES "
                                  "(3, 'FV/9', 2000250, 150), (3, 'KF/1', -500000, -200000)"));
    struct Przypadek {
        const char *numer;
        bool wplyw;
        const char *doZaplaty;
        const char *pytanie;
        const char *poZapisie;
        const char *poUsunieciu;
    };
    for (const Przypadek &p : {Przypadek{"FV/9", true, "200,00", ": 200,00 (wartość 200,02, zapłacono 0,02)",
                                         "200.02", "0.02"},
                               Przypadek{"KF/1", false, "30,00", ": 30,00 (wartość -50,00, zapłacono -20,00)",
                                         "-50.00", "-20.00"}}) {
        const QString nr = QString::fromLatin1(p.numer);
        const std::optional<cash::RozliczanyDokument> d =
            cash::RozliczenieOdczyt(b.db(), cash::kSprzedaz, 3, nr, true);
        QVERIFY(d);
        QCOMPARE(d->doZaplaty.format(), QString::fromLatin1(p.doZaplaty));
        b.rozmowa.pytania.clear();
        b.rozmowa.tak = {false};
        QCOMPARE(b.zapisz(Bank::wyciag(QStringLiteral("1/03/2016"), k1Marca,
                                       {Bank::linia(p.wplyw, d->doZaplaty + Money::fromGrosze(1), cash::kSprzedaz, 3,
                                                    nr)}))
                     .stan,
                 bank::ZapisWyciaguWynik::Rezygnacja);
        QCOMPARE(b.rozmowa.pytania.size(), 1);
        QVERIFY2(b.rozmowa.pytania.front().contains(QString::fromUtf8(p.pytanie)),
                 qPrintable(b.rozmowa.pytania.front()));
        b.rozmowa.pytania.clear();
        b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::linia(p.wplyw, d->doZaplaty, cash::kSprzedaz, 3, nr)});
        QCOMPARE(b.rozmowa.pytania, QStringList());
        QCOMPARE(b.zaplacono(QStringLiteral("fadok"), nr), QString::fromLatin1(p.poZapisie));
        QVERIFY(!cash::RozliczenieOdczyt(b.db(), cash::kSprzedaz, 3, nr, true));
        QCOMPARE(b.usun(QStringLiteral("1/03/2016")).stan, bank::UsuniecieWyciaguWynik::Usuniety);
        QCOMPARE(b.zaplacono(QStringLiteral("fadok"), nr), QString::fromLatin1(p.poUsunieciu));
    }
}

// A line failing midway (a title longer than its column on line 3) rolls
// everything back: the stored statement, its lines and the paid amounts.
void TestWyciagi::pozycjaZawodziWszystkoWraca()
{
    Bank b;
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100, QStringLiteral("FV/1"))});
    const QVariantList naglowekPrzed = b.db().snapshot(QStringLiteral("SELECT * FROM badok")).rows().front();
    bank::WyciagBankowy w = b.wczytaj(QStringLiteral("1/03/2016"));
    w.pozycje[0].zNumer = QStringLiteral("FV/2");
    w.pozycje.push_back(Bank::ma(5, QStringLiteral("FV/3")));
    w.pozycje.push_back(Bank::ma(5));
    w.pozycje.back().dotyczy = QString(300, u'x');
    const bank::ZapisWyciaguWynik wynik = b.zapisz(w);
    QVERIFY(!wynik.ok());
    QCOMPARE(int(b.rozmowa.komunikaty.size() + qsizetype(b.bledy.shown.size())), 1);
    QCOMPARE(b.db().snapshot(QStringLiteral("SELECT * FROM badok")).rows().front(), naglowekPrzed);
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz")), 1);
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT ZNumer FROM bapoz")).toString(), QStringLiteral("FV/1"));
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/1")), QStringLiteral("100.00"));
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/2")), QStringLiteral("-"));
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/3")), QStringLiteral("-"));
    b.spojny();
}

// A correction of a statement that others follow: the recomputation
// question when its closing balance changes (also for the last statement
// of its numbering period while later months hold statements); Yes
// recomputes the chain, No and Cancel leave everything as it was.
void TestWyciagi::korektaPrzeliczaLancuch_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<qint64>("nowaKwota");
    QTest::addColumn<int>("odpowiedz");
    QTest::addColumn<int>("pytan");
    QTest::addColumn<QStringList>("salda");
    const QStringList bez{"1/03/2016 0.00/100.00", "2/03/2016 100.00/110.00", "1/04/2016 110.00/105.00"};
    QTest::newRow("tak") << "1/03/2016" << qint64(200) << int(core::MessageBox::Yes) << 2
                         << QStringList{"1/03/2016 0.00/200.00", "2/03/2016 200.00/210.00", "1/04/2016 210.00/205.00"};
    QTest::newRow("nie") << "1/03/2016" << qint64(200) << int(core::MessageBox::No) << 2 << bez;
    QTest::newRow("anuluj") << "1/03/2016" << qint64(200) << int(core::MessageBox::Cancel) << 2 << bez;
    QTest::newRow("ostatni w miesiacu") << "2/03/2016" << qint64(20) << int(core::MessageBox::Yes) << 2
                                        << QStringList{"1/03/2016 0.00/100.00", "2/03/2016 100.00/120.00",
                                                       "1/04/2016 120.00/115.00"};
    QTest::newRow("saldo bez zmian") << "2/03/2016" << qint64(10) << int(core::MessageBox::No) << 1 << bez;
    QTest::newRow("ostatni w rejestrze") << "1/04/2016" << qint64(-50) << int(core::MessageBox::No) << 1
                                         << QStringList{"1/03/2016 0.00/100.00", "2/03/2016 100.00/110.00",
                                                        "1/04/2016 110.00/60.00"};
}

void TestWyciagi::korektaPrzeliczaLancuch()
{
    QFETCH(QString, numer);
    QFETCH(qint64, nowaKwota);
    QFETCH(int, odpowiedz);
    QFETCH(int, pytan);
    QFETCH(QStringList, salda);
    Bank b;
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100)});
    b.dodaj(QStringLiteral("2/03/2016"), k9Marca, {Bank::ma(10)});
    b.dodaj(QStringLiteral("1/04/2016"), k1Kwietnia, {Bank::wn(5)});
    bank::WyciagBankowy w = b.wczytaj(numer);
    w.pozycje[0] = nowaKwota > 0 ? Bank::ma(nowaKwota) : Bank::wn(-nowaKwota);
    b.rozmowa.trzy = {core::MessageBox::StandardButton(odpowiedz)};
    const bank::ZapisWyciaguWynik wynik = b.zapisz(w);
    QCOMPARE(int(b.rozmowa.pytania.size()), pytan);
    if (pytan == 2)
        QCOMPARE(b.rozmowa.pytania.back(), bank::kPrzeliczycPytanie);
    QCOMPARE(wynik.ok(), odpowiedz == core::MessageBox::Yes || pytan == 1);
    QCOMPARE(b.salda(), salda);
    b.spojny();
}

// A correction that moves a statement to another month: the chain is
// recomputed from the earlier of its two places, and the register's opening
// balance stays with whichever statement is first. It cannot move into a
// closed month.
void TestWyciagi::korektaPrzenosiWyciag()
{
    Bank b(QStringLiteral("Numer/Miesiąc/Rok[4]"), true, false, false);
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100)}, zl(40));
    b.dodaj(QStringLiteral("2/03/2016"), k9Marca, {Bank::ma(10)});
    b.dodaj(QStringLiteral("1/04/2016"), k1Kwietnia, {Bank::wn(5)});
    bank::WyciagBankowy w = b.wczytaj(QStringLiteral("1/03/2016"));
    w.data = QDate(2016, 5, 4);
    w.numer = QStringLiteral("1/05/2016");
    QVERIFY2(b.zapisz(w).ok(), qPrintable(b.rozmowa.komunikaty.join(u'|')));
    QCOMPARE(int(b.rozmowa.pytania.size()), 2);
    QCOMPARE(b.salda(), (QStringList{"2/03/2016 40.00/50.00", "1/04/2016 50.00/45.00", "1/05/2016 45.00/145.00"}));
    b.spojny();

    // April closes; May cannot move back into it.
    b.db().execute(QStringLiteral("UPDATE badok SET wskzam = 1 WHERE miesiac = 4"));
    w = b.wczytaj(QStringLiteral("1/05/2016"));
    w.data = QDate(2016, 4, 20);
    b.rozmowa.komunikaty.clear();
    QCOMPARE(b.zapisz(w).stan, bank::ZapisWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{bank::kZamknietyMiesiac});
    // A statement of a closed month is not saved again.
    w = b.wczytaj(QStringLiteral("1/04/2016"));
    w.data = QDate(2016, 5, 20);
    b.rozmowa.komunikaty.clear();
    QCOMPARE(b.zapisz(w).stan, bank::ZapisWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{bank::KomunikatZamknietyWyciag(QStringLiteral("1/04/2016"))});
    QCOMPARE(b.salda(), (QStringList{"2/03/2016 40.00/50.00", "1/04/2016 50.00/45.00", "1/05/2016 45.00/145.00"}));
}

// A correction is saved only into the register it was loaded from.
void TestWyciagi::korektaTylkoWeWlasnymRejestrze()
{
    Bank b;
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100)});
    const bank::RejestrBanku pierwszy = b.rejestr;
    b.rejestr.id = b.dodajRejestr(QStringLiteral("Numer/Miesiąc/Rok[4]"), true, true, false);
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(7)});
    bank::WyciagBankowy w = b.wczytaj(QStringLiteral("1/03/2016"), pierwszy.id);
    w.pozycje[0] = Bank::ma(1);
    QCOMPARE(b.zapisz(w).stan, bank::ZapisWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{bank::kInnyRejestr});
    QCOMPARE(b.salda(), QStringList{"1/03/2016 0.00/7.00"});
    QCOMPARE(b.salda(pierwszy.id), QStringList{"1/03/2016 0.00/100.00"});
}

// A statement changed or deleted by another user after it was loaded is
// not saved over that change, nor brought back.
void TestWyciagi::korektaZmienionaWMiedzyczasie()
{
    Bank b;
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100, QStringLiteral("FV/1"))});
    bank::WyciagBankowy pierwszy = b.wczytaj(QStringLiteral("1/03/2016"));
    bank::WyciagBankowy drugi = b.wczytaj(QStringLiteral("1/03/2016"));
    drugi.pozycje[0] = Bank::ma(500, QStringLiteral("FV/1"));
    QVERIFY(b.zapisz(drugi).ok());
    pierwszy.uwagi = QStringLiteral("tylko uwagi");
    QCOMPARE(b.zapisz(pierwszy).stan, bank::ZapisWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{bank::KomunikatZmienionyWMiedzyczasie(QStringLiteral("1/03/2016"))});
    QCOMPARE(b.salda(), QStringList{"1/03/2016 0.00/500.00"});

    // Deleted meanwhile: refused, not saved as a new statement.
    bank::WyciagBankowy trzeci = b.wczytaj(QStringLiteral("1/03/2016"));
    QVERIFY(b.usun(QStringLiteral("1/03/2016")).ok());
    b.rozmowa.komunikaty.clear();
    QCOMPARE(b.zapisz(trzeci).stan, bank::ZapisWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{bank::KomunikatUsunietyWMiedzyczasie(QStringLiteral("1/03/2016"))});
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 0);
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/1")), QStringLiteral("0.00"));
    b.spojny();
}

// Another save by the same user within the same second may change only a
// line (its title, the document it settles) and leave the header as it
// was: the correction loaded before it is refused all the same.
void TestWyciagi::korektaZmienionaPozycja()
{
    for (const char *zmiana : {"Dotyczy = 'Zwrot zaliczki'", "ZNumer = 'FV/2'"}) {
        Bank b;
        b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100, QStringLiteral("FV/1")), Bank::wn(5)});
        bank::WyciagBankowy w = b.wczytaj(QStringLiteral("1/03/2016"));
        b.db().execute(QStringLiteral("UPDATE bapoz SET %1 WHERE Pozycja = 1").arg(QLatin1StringView(zmiana)));
        const QVariantList linia = b.db().snapshot(QStringLiteral("SELECT * FROM bapoz WHERE Pozycja = 1")).rows().front();
        w.uwagi = QStringLiteral("poprawione");
        QCOMPARE(b.zapisz(w).stan, bank::ZapisWyciaguWynik::Odrzucony);
        QCOMPARE(b.rozmowa.komunikaty,
                 QStringList{bank::KomunikatZmienionyWMiedzyczasie(QStringLiteral("1/03/2016"))});
        QCOMPARE(b.db().snapshot(QStringLiteral("SELECT * FROM bapoz WHERE Pozycja = 1")).rows().front(), linia);
        QVERIFY(b.db().scalar(QStringLiteral("SELECT Uwagi FROM badok")).isNull());
    }
}

// A correction after which a later statement's balance would leave the
// range of amounts is refused with a plain message; nothing is written.
// The same holds for a deletion that would shift the chain out of range.
void TestWyciagi::korektaLancuchPozaZakresem()
{
    Bank b(QStringLiteral("Numer/Miesiąc/Rok[4]"), true, false, true);
    // March opens the register with 1 000,00 and pays it out; April's
    // statement carries an inflow just below what an amount can hold.
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::wn(1000)}, zl(1000));
    b.dodaj(QStringLiteral("1/04/2016"), k1Kwietnia, {Bank::ma(1)});
    const qint64 blisko = std::numeric_limits<qint64>::max() - Money::fromUnits(500).raw();
    b.db().execute(QStringLiteral("UPDATE bapoz SET Ma = ? WHERE Numer = '1/04/2016'"), {blisko});
    b.db().execute(QStringLiteral("UPDATE badok SET SumaMa = ?, SaldoKonc = ? WHERE Numer = '1/04/2016'"),
                   {blisko, blisko});
    const QStringList przed = b.salda();

    // March keeping 990,00 would take April past the range.
    bank::WyciagBankowy w = b.wczytaj(QStringLiteral("1/03/2016"));
    w.pozycje[0] = Bank::wn(10);
    const bank::ZapisWyciaguWynik wynik = b.zapisz(w);
    QCOMPARE(wynik.stan, bank::ZapisWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{bank::kSaldaPozaZakresem});
    QVERIFY(b.bledy.shown.empty());
    QCOMPARE(b.salda(), przed);
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz WHERE Numer = '1/03/2016' AND Wn = 10000000")), 1);

    // Without March, April would open with the register's 1 000,00.
    b.rozmowa.komunikaty.clear();
    QCOMPARE(b.usun(QStringLiteral("1/03/2016")).stan, bank::UsuniecieWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{bank::kSaldaPoUsunieciuPozaZakresem});
    QVERIFY(b.bledy.shown.empty());
    QCOMPARE(b.salda(), przed);
}

// A new statement never replaces a stored one, and a correction cannot take
// another statement's number.
void TestWyciagi::numerZajety()
{
    Bank b(QStringLiteral("Numer/Miesiąc/Rok[4]"), true, false, true);
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100)});
    b.dodaj(QStringLiteral("2/03/2016"), k9Marca, {Bank::ma(10)});
    bank::ZapisWyciaguWynik wynik = b.zapisz(Bank::wyciag(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(1)}));
    QCOMPARE(wynik.stan, bank::ZapisWyciaguWynik::Odrzucony);
    QCOMPARE(wynik.fokus, bank::ZapisWyciaguWynik::PoleNumer);
    bank::WyciagBankowy w = b.wczytaj(QStringLiteral("2/03/2016"));
    w.numer = QStringLiteral("1/03/2016");
    wynik = b.zapisz(w);
    QCOMPARE(wynik.stan, bank::ZapisWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, (QStringList{bank::KomunikatNumerZajety(QStringLiteral("1/03/2016")),
                                                bank::KomunikatNumerZajety(QStringLiteral("1/03/2016"))}));
    QCOMPARE(b.salda(), (QStringList{"1/03/2016 0.00/100.00", "2/03/2016 100.00/110.00"}));
}

// Deleting the register's last statement lowers the paid amounts of the
// documents its lines settled: two lines of one invoice leave neither
// counted.
void TestWyciagi::usuniecieOstatniego()
{
    Bank b;
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(30, QStringLiteral("FV/1"))});
    b.dodaj(QStringLiteral("2/03/2016"), k9Marca,
            {Bank::ma(100, QStringLiteral("FV/1")), Bank::ma(50, QStringLiteral("FV/1")),
             Bank::wn(7, cash::kZakup, 4, QStringLiteral("ZK/1"))});
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/1")), QStringLiteral("180.00"));
    const bank::UsuniecieWyciaguWynik wynik = b.usun(QStringLiteral("2/03/2016"));
    QVERIFY(wynik.ok());
    QCOMPARE(b.rozmowa.pytania, QStringList{bank::PytanieUsunWyciag(QStringLiteral("2/03/2016"))});
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("FV/1")), QStringLiteral("30.00"));
    QCOMPARE(b.zaplacono(QStringLiteral("zadok"), QStringLiteral("ZK/1")), QStringLiteral("0.00"));
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz")), 1);
    QCOMPARE(b.salda(), QStringList{"1/03/2016 0.00/30.00"});
    b.spojny();
}

// A statement that is not the last: without editable numbers the user is
// offered its correction instead; with them a second question lets the
// deletion go on, and the chain is recomputed from the statement before it
// (from the next one, which takes the register's opening balance, when the
// first one goes).
void TestWyciagi::usuniecieNieostatniego()
{
    {
        Bank b;
        b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100)});
        b.dodaj(QStringLiteral("1/04/2016"), k1Kwietnia, {Bank::wn(5)});
        b.rozmowa.tak = {true};
        const bank::UsuniecieWyciaguWynik wynik = b.usun(QStringLiteral("1/03/2016"));
        QCOMPARE(wynik.stan, bank::UsuniecieWyciaguWynik::Rezygnacja);
        QVERIFY(wynik.poprawic);
        QCOMPARE(b.rozmowa.pytania, QStringList{bank::kTylkoOstatni});
        QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 2);
    }
    Bank b(QStringLiteral("Numer/Miesiąc/Rok[4]"), true, false, true);
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100)}, zl(40));
    b.dodaj(QStringLiteral("2/03/2016"), k9Marca, {Bank::ma(10)});
    b.dodaj(QStringLiteral("1/04/2016"), k1Kwietnia, {Bank::wn(5)});
    b.rozmowa.tak = {false};
    QCOMPARE(b.usun(QStringLiteral("2/03/2016")).stan, bank::UsuniecieWyciaguWynik::Rezygnacja);
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 3);
    QVERIFY(b.usun(QStringLiteral("2/03/2016")).ok());
    QCOMPARE(b.rozmowa.pytania.mid(1), (QStringList{bank::kEdycjaNumeruUsun,
                                                    bank::PytanieUsunWyciag(QStringLiteral("2/03/2016"))}));
    QCOMPARE(b.salda(), (QStringList{"1/03/2016 40.00/140.00", "1/04/2016 140.00/135.00"}));
    QVERIFY(b.usun(QStringLiteral("1/03/2016")).ok());
    QCOMPARE(b.salda(), QStringList{"1/04/2016 40.00/35.00"});
    b.spojny();
}

void TestWyciagi::usuniecieOdmowy()
{
    {
        Bank b;
        b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(100)});
        b.db().execute(QStringLiteral("UPDATE badok SET wskzam = 1"));
        QCOMPARE(b.usun(QStringLiteral("1/03/2016")).stan, bank::UsuniecieWyciaguWynik::Odrzucony);
        QCOMPARE(b.rozmowa.komunikaty, QStringList{bank::kZamknietyUsun});
        QCOMPARE(b.usun(QStringLiteral("9/03/2016")).stan, bank::UsuniecieWyciaguWynik::Odrzucony);
        QCOMPARE(b.rozmowa.komunikaty.back(), bank::KomunikatBrakWyciagu(QStringLiteral("9/03/2016")));
    }
    Bank b(QStringLiteral("Numer/Miesiąc/Rok[4]"), true, true, false, QStringLiteral("P+W"));
    naglowek(b.db(), b.rejestr.id, QStringLiteral("1/03/2016"), k1Marca, 0, 1, {}, 1);
    QCOMPARE(b.usun(QStringLiteral("1/03/2016")).stan, bank::UsuniecieWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{bank::kBrakUprawnienUsun});
    QVERIFY(b.rozmowa.pytania.isEmpty());
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 1);

    // An editing level, but the register's rights list cannot be read.
    b.rozmowa.komunikaty.clear();
    b.zalogowany.poziom(QStringLiteral("E+W"));
    core::BaseParSave(b.db(), QStringLiteral("UPRADswrba"), QString::number(b.rejestr.id) + QStringLiteral("p,"));
    ParametrNieczytelny(b.db(), QStringLiteral("UPRADswrba"));
    QCOMPARE(b.usun(QStringLiteral("1/03/2016")).stan, bank::UsuniecieWyciaguWynik::Odrzucony);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{core::KomunikatPrawaNieodczytane()});
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 1);
    QVERIFY(b.bledy.shown.empty());
}

// The line editor's start values: the register's start operations and
// currency, the most frequent titles with those tied at the last place, an
// operation's default marker.
void TestWyciagi::startPozycji()
{
    Bank b;
    bank::StartPozycji s = bank::PozycjaStart(b.db(), b.rejestr.id);
    QVERIFY(s.operacjaPrzychodu.isNull() && s.operacjaRozchodu.isNull());
    QCOMPARE(s.dotLinie, 0);
    QCOMPARE(s.waluta, QStringLiteral("PLN"));
    b.db().execute(QStringLiteral("UPDATE swrba SET StartOperP = 1, StartOperR = 2, StartDotLinie = 2, waluta = 'EUR'"));
    b.db().execute(QStringLiteral("UPDATE swopb SET Indwks = 'W1' WHERE Indopb = 1"));
    s = bank::PozycjaStart(b.db(), b.rejestr.id);
    QCOMPARE(s.operacjaPrzychodu.toInt(), 1);
    QCOMPARE(s.operacjaRozchodu.toInt(), 2);
    QCOMPARE(s.waluta, QStringLiteral("EUR"));
    QCOMPARE(bank::WyroznikOperacji(b.db(), 1), QStringLiteral("W1"));
    QCOMPARE(bank::WyroznikOperacji(b.db(), 2), QString());
    QCOMPARE(bank::WyroznikOperacji(b.db(), QVariant()), QString());

    auto linia = [](const QString &tytul) {
        bank::PozycjaWyciagu p = Bank::ma(1);
        p.dotyczy = tytul;
        return p;
    };
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca,
            {linia("Czynsz"), linia("Czynsz"), linia("Czynsz"), linia("Prąd"), linia("Prąd"), linia("Abonament"),
             linia("Abonament"), linia("Woda"), linia(""), linia(""), linia(""), linia("")});
    QCOMPARE(bank::TytulyCzeste(b.db(), b.rejestr.id, 2), (QStringList{"Czynsz", "Abonament", "Prąd"}));
    QCOMPARE(bank::TytulyCzeste(b.db(), b.rejestr.id, 1), QStringList{"Czynsz"});
    QVERIFY(bank::TytulyCzeste(b.db(), b.rejestr.id, 0).isEmpty());
    QVERIFY(bank::TytulyCzeste(b.db(), b.rejestr.id + 1, 3).isEmpty());
}

namespace {

// The statements of the list in its standard order: their numbers.
QStringList lista(platform::db::Database &db, const forms::grid::ListQuery &q)
{
    QStringList numery;
    const platform::db::RecordSet rs =
        db.snapshot(q.listSql(forms::grid::parseOrderExpressions(q.standardOrder)), q.whereParams());
    for (const QVariantList &r : rs.rows())
        numery << r.at(bank::KolNumer).toString();
    return numery;
}

void wyciagiListy(Bank &b)
{
    const qint32 r = b.rejestr.id;
    const struct {
        const char *numer;
        QDate data;
        const char *uwagi;
    } w[] = {{"1/03/2016", k1Marca, "Przelew O'Brien"}, {"10/03/2016", QDate(2016, 3, 10), "*pilne"},
             {"2/03/2016", QDate(2016, 3, 2), "100% zwrot"}, {"1/04/2016", k1Kwietnia, "ORDER BY 1"},
             {"11/03/2016", QDate(2016, 3, 11), "xpilne"}};
    for (const auto &x : w) {
        naglowek(b.db(), r, QString::fromUtf8(x.numer), x.data, 0, 2, 1, 1);
        b.db().execute(QStringLiteral("UPDATE badok SET Uwagi = ? WHERE Indrba = ? AND Numer = ?"),
                       {QString::fromUtf8(x.uwagi), r, QString::fromUtf8(x.numer)});
    }
    naglowek(b.db(), r + 1, QStringLiteral("1/03/2016"), k1Marca, 0, 5, {}, 5);
}

} // namespace

// The quick filters: the number whole, the remarks a prefix in which
// quotes, "%" and SQL words are plain text and "*" a wildcard, the dates and
// the period (0: every period), each with its description.
void TestWyciagi::listaFiltry_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QString>("uwagi");
    QTest::addColumn<QDate>("od");
    QTest::addColumn<QDate>("do_");
    QTest::addColumn<int>("miesiac");
    QTest::addColumn<QStringList>("numery");
    QTest::addColumn<QString>("opis");
    const QDate brak;
    QTest::newRow("bez filtrow") << "" << "" << brak << brak << 0
                                 << QStringList{"1/04/2016", "11/03/2016", "10/03/2016", "2/03/2016", "1/03/2016"} << "";
    QTest::newRow("okres") << "" << "" << brak << brak << 3
                           << QStringList{"11/03/2016", "10/03/2016", "2/03/2016", "1/03/2016"}
                           << "Okres obliczeniowy = 3.2016; ";
    QTest::newRow("numer caly") << "1/03/2016" << "" << brak << brak << 0 << QStringList{"1/03/2016"}
                                << "Numer = 1/03/2016; ";
    QTest::newRow("numer nie jest poczatkiem") << "1/03" << "" << brak << brak << 0 << QStringList{}
                                               << "Numer = 1/03; ";
    QTest::newRow("apostrof") << "" << "Przelew O'" << brak << brak << 0 << QStringList{"1/03/2016"}
                              << "Uwagi = Przelew O'; ";
    // The user's own wildcards keep their meaning, as in the other lists.
    QTest::newRow("gwiazdka") << "" << "*pilne" << brak << brak << 0 << QStringList{"11/03/2016", "10/03/2016"}
                              << "Uwagi = *pilne; ";
    QTest::newRow("procent dosłownie") << "" << "100%" << brak << brak << 0 << QStringList{"2/03/2016"}
                                       << "Uwagi = 100%; ";
    QTest::newRow("sam procent") << "" << "%" << brak << brak << 0 << QStringList{} << "Uwagi = %; ";
    QTest::newRow("ORDER jako tekst") << "" << "ORDER BY" << brak << brak << 0 << QStringList{"1/04/2016"}
                                      << "Uwagi = ORDER BY; ";
    QTest::newRow("wstrzykniecie") << "' OR 1=1 UNION SELECT" << "' OR ''='" << brak << brak << 0 << QStringList{}
                                   << "Numer = ' OR 1=1 UNION SELECT; Uwagi = ' OR ''='; ";
    QTest::newRow("daty") << "" << "" << QDate(2016, 3, 2) << QDate(2016, 3, 10) << 0
                          << QStringList{"10/03/2016", "2/03/2016"} << "Od daty = 02.03.2016; Do daty = 10.03.2016; ";
}

void TestWyciagi::listaFiltry()
{
    QFETCH(QString, numer);
    QFETCH(QString, uwagi);
    QFETCH(QDate, od);
    QFETCH(QDate, do_);
    QFETCH(int, miesiac);
    QFETCH(QStringList, numery);
    QFETCH(QString, opis);
    Bank b;
    wyciagiListy(b);
    bank::BadokFiltry f;
    f.rejestr = b.rejestr.id;
    f.numer = numer;
    f.uwagi = uwagi;
    f.dataOd = od;
    f.dataDo = do_;
    f.miesiac = miesiac;
    f.rok = miesiac ? 2016 : 0;
    QCOMPARE(lista(b.db(), bank::BadokZapytanie(f)), numery);
    QCOMPARE(bank::BadokOpisWyboru(f), opis);
}

// The sum row's aggregates over the list's conditions equal the sums of the
// listed rows; the lines of a statement include one whose operation is gone
// from the dictionary; the register kind names the date columns.
void TestWyciagi::listaSumyIPozycje()
{
    Bank b;
    wyciagiListy(b);
    bank::BadokFiltry f;
    f.rejestr = b.rejestr.id;
    f.miesiac = 3;
    f.rok = 2016;
    const forms::grid::ListQuery q = bank::BadokZapytanie(f);
    const std::vector<QString> sumy = bank::BadokSumaKolumny();
    const platform::db::RecordSet agregat = b.db().snapshot(
        QStringLiteral("SELECT %1, %2, %3 FROM ").arg(sumy[bank::KolNumer], sumy[bank::KolSumaMa], sumy[bank::KolSumaWn])
            + q.fromSql() + q.whereClause(),
        q.whereParams());
    const platform::db::RecordSet wiersze =
        b.db().snapshot(q.listSql(forms::grid::parseOrderExpressions(q.standardOrder)), q.whereParams());
    qint64 ma = 0;
    qint64 wn = 0;
    for (const QVariantList &r : wiersze.rows()) {
        ma += r.at(bank::KolSumaMa).toLongLong();
        wn += r.at(bank::KolSumaWn).toLongLong();
    }
    QCOMPARE(agregat.rows().front(), (QVariantList{qint64(wiersze.recordCount()), ma, wn}));
    QCOMPARE(wiersze.recordCount(), 4);
    QCOMPARE(q.fields[bank::KolDatawyc].caption, QStringLiteral("Data wyc."));
    QVERIFY(q.fields[bank::KolDatado].hidden);
    f.dzienny = false;
    QCOMPARE(bank::BadokZapytanie(f).fields[bank::KolDatawyc].caption, QStringLiteral("Od dnia"));
    QVERIFY(!bank::BadokZapytanie(f).fields[bank::KolDatado].hidden);

    b.dodaj(QStringLiteral("1/05/2016"), QDate(2016, 5, 2), {Bank::ma(10), Bank::wn(4)});
    b.db().execute(QStringLiteral("DELETE FROM swopb WHERE Indopb = 2"));
    const forms::grid::ListQuery p = bank::BapozWyciaguZapytanie(b.rejestr.id, QStringLiteral("1/05/2016"));
    const platform::db::RecordSet linie =
        b.db().snapshot(p.listSql(forms::grid::parseOrderExpressions(p.standardOrder)), p.whereParams());
    QCOMPARE(linie.recordCount(), 2);
    QCOMPARE(linie.rows()[0].at(1).toString(), QStringLiteral("Wpłata"));
    QCOMPARE(linie.rows()[1].at(1).toString(), QString());
    QCOMPARE(linie.rows()[1].at(3).toLongLong(), qint64(40000));
    const forms::grid::ListQuery pusta = bank::BapozWyciaguZapytanie(b.rejestr.id, QString());
    QCOMPARE(b.db().snapshot(pusta.listSql({}), pusta.whereParams()).recordCount(), 0);
}

// The bank operations list: every line of the register, its filters as
// prefixes, a line whose operation is gone neither listed nor summed, sums
// over the listed rows.
void TestWyciagi::operacjeBankowe()
{
    Bank b;
    b.dodaj(QStringLiteral("1/03/2016"), k1Marca, {Bank::ma(10), Bank::wn(4)});
    b.dodaj(QStringLiteral("10/03/2016"), QDate(2016, 3, 10), {Bank::ma(7)});
    b.dodaj(QStringLiteral("1/04/2016"), k1Kwietnia, {Bank::wn(3)});
    b.db().execute(QStringLiteral("UPDATE bapoz SET Nazkon = 'O''Neil' WHERE Numer = '10/03/2016'"));
    b.db().execute(QStringLiteral("DELETE FROM swopb WHERE Indopb = 2"));
    const auto wiersze = [&](const bank::BapozFiltry &f) {
        const forms::grid::ListQuery q = bank::BapozZapytanie(f);
        QStringList out;
        const platform::db::RecordSet rs =
            b.db().snapshot(q.listSql(forms::grid::parseOrderExpressions(q.standardOrder)), q.whereParams());
        for (const QVariantList &r : rs.rows())
            out << r.at(bank::KolPozNumer).toString() + u'.' + r.at(bank::KolPozPozycja).toString() + u' '
                    + r.at(bank::KolPozOperacja).toString();
        return out;
    };
    bank::BapozFiltry f;
    f.rejestr = b.rejestr.id;
    QCOMPARE(wiersze(f), (QStringList{"10/03/2016.1 Wpłata", "1/03/2016.1 Wpłata"}));
    f.numer = QStringLiteral("1/0");
    QCOMPARE(wiersze(f), QStringList{"1/03/2016.1 Wpłata"});
    f.numer.clear();
    f.nazkon = QStringLiteral("O'N");
    f.operacja = 1;
    f.operacjaNazwa = QStringLiteral("Wpłata");
    QCOMPARE(wiersze(f), QStringList{"10/03/2016.1 Wpłata"});
    QCOMPARE(bank::BapozOpisWyboru(f), QStringLiteral("Nazwa kontrahenta = O'N; Operacja = Wpłata; "));
    bank::BapozFiltry m;
    m.rejestr = b.rejestr.id;
    m.miesiac = 3;
    m.rok = 2016;
    const forms::grid::ListQuery q = bank::BapozZapytanie(m);
    const std::vector<QString> s = bank::BapozSumaKolumny();
    const platform::db::RecordSet rs = b.db().snapshot(
        QStringLiteral("SELECT %1, %2, %3 FROM ").arg(s[bank::KolPozNumer], s[bank::KolPozMa], s[bank::KolPozWn])
            + q.fromSql() + q.whereClause(),
        q.whereParams());
    QCOMPARE(rs.rows().front().at(0), QVariant(qint64(2)));
    QCOMPARE(rs.rows().front().at(1), QVariant(qint64(170000)));
    QVERIFY(rs.rows().front().at(2).isNull());
}

QTEST_MAIN(TestWyciagi)
#include "tst_wyciagi.moc"
