// The settlements list without its window: which parts the programs and
// the kind choice take, what each state, period and quick filter lists
// (run against fixture tables of the other programs), the due date and the
// days past it, the amounts still to pay, and the description.

#include "cash/rozrachunki.h"
#include "fixtures/testenv.h"
#include "rozrachunkitest.h"

#include <QtTest>

using cash::ProgramySiostrzane;
using cash::RozrachunkiFiltry;

namespace {

const QDate d2003(2024, 3, 20);

ProgramySiostrzane wszystkie()
{
    return {true, true, true, true};
}

RozrachunkiFiltry filtry(const ProgramySiostrzane &p = wszystkie())
{
    RozrachunkiFiltry f;
    f.programy = p;
    f.dzis = d2003;
    return f;
}

// "kind:number" of the list, in kind and number order: the table filled,
// the list's condition (the state) applied.
QStringList lista(platform::db::Database &db, const RozrachunkiFiltry &f)
{
    cash::RozrachunkiWypelnij(db, f);
    QStringList out;
    const forms::grid::ListQuery q = cash::RozrachunkiZapytanie(f);
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Rodzaj, Numer FROM temp.karoz_lista") + q.whereClause()
            + QStringLiteral(" ORDER BY CASE Rodzaj WHEN 'SPR' THEN 0 WHEN 'RUM' THEN 1 ELSE 2 END, Numer"),
        q.whereParams());
    for (const QVariantList &r : rs.rows())
        out << r.at(0).toString() + u':' + r.at(1).toString();
    return out;
}

} // namespace

class TestRozrachunki : public QObject {
    Q_OBJECT
private slots:
    void czesci_data();
    void czesci();
    void lista_data();
    void lista();
    void terminy();
    void doZaplaty();
    void opis();
};

// Each part only with a program that keeps such documents; the kind choice
// picks parts.
void TestRozrachunki::czesci_data()
{
    QTest::addColumn<int>("programy");   // bits: 1 WJ, 2 XH, 4 QD, 8 YQ
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QStringList>("czesci");
    QTest::addColumn<QStringList>("rodzaje");
    QTest::newRow("żadnego programu") << 0 << "" << QStringList{} << QStringList{};
    QTest::newRow("tylko umowy") << 8 << "ZOB" << QStringList{"RUM"} << QStringList{"ZOB", "RUM"};
    QTest::newRow("tylko umowy, wszystkie") << 8 << "" << QStringList{"RUM"} << QStringList{"ZOB", "RUM"};
    QTest::newRow("sprzedaż XH") << 2 << "" << QStringList{"SPR", "ZAK"} << QStringList{"NAL", "ZOB", "SPR", "ZAK"};
    QTest::newRow("faktury i zakupy, zobowiązania") << 5 << "ZOB" << QStringList{"ZAK"}
                                                   << QStringList{"NAL", "ZOB", "SPR", "ZAK"};
    QTest::newRow("wszystkie, należności") << 15 << "NAL" << QStringList{"SPR"}
                                           << QStringList{"NAL", "ZOB", "SPR", "ZAK", "RUM"};
    QTest::newRow("rodzaj bez programu") << 1 << "RUM" << QStringList{} << QStringList{"NAL", "SPR"};
}

void TestRozrachunki::czesci()
{
    QFETCH(int, programy);
    QFETCH(QString, rodzaj);
    QFETCH(QStringList, czesci);
    QFETCH(QStringList, rodzaje);
    const ProgramySiostrzane p{(programy & 1) != 0, (programy & 2) != 0, (programy & 4) != 0, (programy & 8) != 0};
    RozrachunkiFiltry f = filtry(p);
    f.rodzaj = rodzaj;
    QStringList c;
    for (const cash::CzescRozrachunkow &x : cash::RozrachunkiCzesci(f))
        c << x.rodzaj;
    QCOMPARE(c, czesci);
    QStringList r;
    for (const cash::PozycjaListy &x : cash::RozrachunkiRodzaje(p))
        r << x.wartosc.toString();
    QCOMPARE(r, rodzaje);
    // The union keeps the typed text out of the SQL.
    f.rodzaj.clear();
    f.numer = QStringLiteral("x' OR 1=1 --");
    platform::db::Params v;
    const QString sql = cash::RozrachunkiUnia(cash::RozrachunkiCzesci(f), v);
    QVERIFY(!sql.contains(QStringLiteral("OR 1=1")));
    QCOMPARE(v.count(QVariant(QStringLiteral("x' OR 1=1 --*"))), qsizetype(cash::RozrachunkiCzesci(f).size()));
}

// What each choice lists.
void TestRozrachunki::lista_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("stan");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QString>("nazkon");
    QTest::addColumn<QString>("dotyczy");
    QTest::addColumn<int>("miesiac");
    QTest::addColumn<QStringList>("wynik");
    const QStringList wszystko{"SPR:F1", "SPR:F2", "SPR:F3", "SPR:F4", "SPR:K1", "RUM:R1", "ZAK:Z1"};
    QTest::newRow("wszystko") << "" << "" << "" << "" << "" << 0 << wszystko;
    // Never paid counts as unpaid; a correction is unpaid by its absolute
    // amount; paid after rounding and overpaid are not.
    QTest::newRow("niezapłacone") << "" << "NW" << "" << "" << "" << 0
                                  << QStringList{"SPR:F1", "SPR:K1", "RUM:R1", "ZAK:Z1"};
    QTest::newRow("przeterminowane") << "" << "NP" << "" << "" << "" << 0
                                     << QStringList{"SPR:F1", "RUM:R1", "ZAK:Z1"};
    QTest::newRow("zapłacone") << "" << "ZA" << "" << "" << "" << 0 << QStringList{"SPR:F2", "SPR:F3"};
    QTest::newRow("zobowiązania") << "ZOB" << "" << "" << "" << "" << 0 << QStringList{"RUM:R1", "ZAK:Z1"};
    QTest::newRow("okres 3.2024") << "" << "" << "" << "" << "" << 3
                                  << QStringList{"SPR:F1", "SPR:F3", "SPR:F4", "SPR:K1", "RUM:R1", "ZAK:Z1"};
    QTest::newRow("numer z apostrofem") << "" << "" << "fv/o'b" << "" << "" << 0 << QStringList{"ZAK:Z1"};
    QTest::newRow("nazwisko") << "" << "" << "" << "Kowal" << "" << 0 << QStringList{"RUM:R1"};
    QTest::newRow("nazwisko i imię razem") << "" << "" << "" << "KowalskiJ" << "" << 0 << QStringList{"RUM:R1"};
    QTest::newRow("nazwisko spacja imię") << "" << "" << "" << "Kowalski Jan" << "" << 0 << QStringList{};
    QTest::newRow("kontrahent") << "" << "" << "" << "alfa" << "" << 0
                                << QStringList{"SPR:F1", "SPR:F2", "SPR:F3", "SPR:F4", "SPR:K1", "ZAK:Z1"};
    QTest::newRow("dotyczy") << "" << "" << "" << "" << "proj" << 0 << QStringList{"RUM:R1"};
    QTest::newRow("dotyczy pozycji 1") << "" << "" << "" << "" << "Towar B" << 0 << QStringList{};
}

void TestRozrachunki::lista()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, stan);
    QFETCH(QString, numer);
    QFETCH(QString, nazkon);
    QFETCH(QString, dotyczy);
    QFETCH(int, miesiac);
    QFETCH(QStringList, wynik);
    TestEnv env;
    rozrachunkiDokumenty(env.db());
    RozrachunkiFiltry f = filtry();
    f.rodzaj = rodzaj;
    f.stan = stan;
    f.numer = numer;
    f.nazkon = nazkon;
    f.dotyczy = dotyczy;
    f.miesiac = miesiac;
    f.rok = miesiac ? 2024 : 0;
    QCOMPARE(::lista(env.db(), f), wynik);
}

// The due date is the issue date plus the days (a stored date for
// purchases); the days past it and the overdue state both count to the
// day of the refresh.
void TestRozrachunki::terminy()
{
    TestEnv env;
    rozrachunkiDokumenty(env.db());
    RozrachunkiFiltry f = filtry();
    auto termin = [&env](const QString &numer) {
        const platform::db::RecordSet rs = env.db().snapshot(
            QStringLiteral("SELECT Termin, Termindni FROM temp.karoz_lista WHERE Numer = ?"), {numer});
        return rs.text(QStringLiteral("Termin")) + u' ' + rs.text(QStringLiteral("Termindni"));
    };
    cash::RozrachunkiWypelnij(env.db(), f);
    QCOMPARE(termin(QStringLiteral("R1")), QStringLiteral("2024-03-15 5"));
    QCOMPARE(termin(QStringLiteral("F1")), QStringLiteral("2024-03-15 5"));
    QCOMPARE(termin(QStringLiteral("F2")), QStringLiteral("2024-03-05 15"));   // 20.02 + 14 in a leap year
    QCOMPARE(termin(QStringLiteral("Z1")), QStringLiteral("2024-03-10 10"));
    f.dzis = QDate(2024, 3, 10);
    cash::RozrachunkiWypelnij(env.db(), f);
    QCOMPARE(termin(QStringLiteral("R1")), QStringLiteral("2024-03-15 -5"));
    f.stan = QStringLiteral("NP");
    f.dzis = QDate(2024, 3, 16);
    QCOMPARE(::lista(env.db(), f), (QStringList{"SPR:F1", "RUM:R1", "ZAK:Z1"}));
    QCOMPARE(termin(QStringLiteral("R1")), QStringLiteral("2024-03-15 1"));
    // On the due date itself: 0 days, not overdue.
    f.dzis = QDate(2024, 3, 15);
    QCOMPARE(::lista(env.db(), f), QStringList{"ZAK:Z1"});
}

// What is still to pay: never Null, a correction's without its sign, the
// small remainder of an amount with more than two decimals.
void TestRozrachunki::doZaplaty()
{
    TestEnv env;
    rozrachunkiDokumenty(env.db());
    cash::RozrachunkiWypelnij(env.db(), filtry());
    const platform::db::RecordSet rs = env.db().snapshot(QStringLiteral(
        "SELECT Numer, Przychod, Rozchod, Zaplacono, DoZaplaty, Nazwa FROM temp.karoz_lista ORDER BY Numer"));
    QStringList out;
    for (const QVariantList &r : rs.rows())
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(r.at(0).toString(), r.at(1).isNull() ? QStringLiteral("-") : r.at(1).toString(),
                        r.at(2).isNull() ? QStringLiteral("-") : r.at(2).toString(),
                        r.at(3).isNull() ? QStringLiteral("-") : r.at(3).toString(),
                        r.at(4).isNull() ? QStringLiteral("-") : r.at(4).toString(), r.at(5).toString());
    QCOMPARE(out, (QStringList{"F1 12300000 - - 12300000 Przelew", "F2 1000000 - 1000000 0 Przelew",
                               "F3 100050 - 100000 50 Przelew", "F4 500000 - 600000 -100000 Przelew",
                               "K1 -2000000 - - 2000000 Przelew", "R1 - 3000000 - 3000000 Przelew",
                               "Z1 - 5000000 2000000 3000000 "}));
}

void TestRozrachunki::opis()
{
    RozrachunkiFiltry f = filtry();
    QCOMPARE(cash::RozrachunkiOpisWyboru(f), QString());
    f.numer = QStringLiteral("F");
    f.dotyczy = QStringLiteral("Tow");
    f.nazkon = QStringLiteral("Al");
    f.stan = QStringLiteral("NW");
    f.stanTekst = QStringLiteral("Niezapłacone");
    f.miesiac = 3;
    f.rok = 2024;
    f.rodzaj = QStringLiteral("NAL");
    f.rodzajTekst = QStringLiteral("Należności");
    QCOMPARE(cash::RozrachunkiOpisWyboru(f),
             QStringLiteral("Numer = F; Dotyczy = Tow; Nazwa kontrahenta = Al; Stan = Niezapłacone; Okres "
                            "obliczeniowy = 3.2024; Rodzaj = Należności; "));
}

QTEST_GUILESS_MAIN(TestRozrachunki)
#include "tst_rozrachunki.moc"
