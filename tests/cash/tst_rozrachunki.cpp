// The settlements list without its window: which parts the programs and
// the kind choice take, what each state, period and quick filter lists
// (run against fixture tables of the other programs), the due date and the
// days past it, the amounts still to pay, and the description.

#include "cash/rozrachunki.h"
#include "fixtures/testenv.h"
#include "forms_common/grid/gridmodel.h"
#include "platform/db/functions.h"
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
    void zaokraglenie_data();
    void zaokraglenie();
    void porzadekStandardowy();
    void porzadekPoPierwszejStronie_data();
    void porzadekPoPierwszejStronie();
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
    // As the list shows them.
    auto termin = [&env, &f](const QString &numer) {
        const forms::grid::ListQuery q = cash::RozrachunkiZapytanie(f);
        const platform::db::RecordSet rs = env.db().snapshot(
            QStringLiteral("SELECT %1, %2 FROM temp.karoz_lista WHERE Numer = ?")
                .arg(q.fields[cash::KolRozTermin].expr, q.fields[cash::KolRozTermindni].expr),
            {numer});
        return rs.rows().at(0).at(0).toString() + u' ' + rs.rows().at(0).at(1).toString();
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

// What is still to pay: never Null, a correction's without its sign; the
// amounts as they are shown, in whole grosze (10,0050 as 10,00, nothing
// left when 10,00 is paid).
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
                               "F3 100000 - 100000 0 Przelew", "F4 500000 - 600000 -100000 Przelew",
                               "K1 -2000000 - - 2000000 Przelew", "R1 - 3000000 - 3000000 Przelew",
                               "Z1 - 5000000 2000000 3000000 "}));
}

// The states compare the amount rounded to grosze (halves to the even
// digit, a correction by its absolute value) with the amount paid.
void TestRozrachunki::zaokraglenie_data()
{
    QTest::addColumn<QVariant>("wartosc");
    QTest::addColumn<QVariant>("zaplacono");
    QTest::addColumn<QString>("stan");   // "NW", "ZA" or "" (neither)
    QTest::newRow("pół grosza do parzystej w dół") << QVariant(100050) << QVariant(100000) << "ZA";
    QTest::newRow("pół grosza do parzystej w górę") << QVariant(100150) << QVariant(100200) << "ZA";
    QTest::newRow("pół grosza w górę, zapłacono mniej") << QVariant(100150) << QVariant(100100) << "NW";
    QTest::newRow("ponad pół grosza") << QVariant(100051) << QVariant(100100) << "ZA";
    QTest::newRow("poniżej pół grosza") << QVariant(100049) << QVariant(100000) << "ZA";
    QTest::newRow("korekta, pół grosza w dół") << QVariant(-100050) << QVariant(-100000) << "ZA";
    QTest::newRow("korekta, pół grosza w górę") << QVariant(-100150) << QVariant(-100200) << "ZA";
    QTest::newRow("korekta, zapłacono mniej") << QVariant(-100150) << QVariant(-100100) << "NW";
    QTest::newRow("korekta nigdy nie zapłacona") << QVariant(-100) << QVariant() << "NW";
    QTest::newRow("zero, nigdy nie zapłacony") << QVariant(0) << QVariant() << "ZA";
    QTest::newRow("bez wartości") << QVariant() << QVariant() << "";
    // A paid amount with a fraction of a grosz counts as it is shown.
    QTest::newRow("zapłacono pół grosza") << QVariant(1000250) << QVariant(50) << "NW";
    QTest::newRow("zapłacono z ułamkiem, w całości") << QVariant(1000150) << QVariant(1000250) << "ZA";
    QTest::newRow("zapłacono prawie wszystko") << QVariant(1000150) << QVariant(1000049) << "NW";
}

void TestRozrachunki::zaokraglenie()
{
    QFETCH(QVariant, wartosc);
    QFETCH(QVariant, zaplacono);
    QFETCH(QString, stan);
    TestEnv env;
    rozrachunkiDokumenty(env.db());
    env.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, WartBrutto, Zaplacono, "
                                    "rok, miesiac, Datawyst, Terdni, Indfpl, Indoso, Wskzam) VALUES (3, 'X1', 'FV', 1, "
                                    "'Alfa', ?, ?, 2024, 3, '2024-03-01', 14, 1, 'AD', 0)"),
                     {wartosc, zaplacono});
    env.db().execute(QStringLiteral("INSERT INTO fapoz (Indrsp, Numer, Pozycja, Nazwa, wskkor) VALUES (3, 'X1', 1, "
                                    "'Towar', 0)"));
    RozrachunkiFiltry f = filtry();
    f.numer = QStringLiteral("X");
    QStringList stany;
    for (const char *s : {"NW", "ZA"}) {
        f.stan = QString::fromLatin1(s);
        if (::lista(env.db(), f) == QStringList{QStringLiteral("SPR:X1")})
            stany << f.stan;
    }
    QCOMPARE(stany.join(u'+'), stan);
}

// The list opens in its standard order, in every state: the document
// number in the Polish order (the table's own collation, with no index of
// it), read page by page through the grid, every row of the state once.
void TestRozrachunki::porzadekStandardowy()
{
    TestEnv env;
    rozrachunkiDokumenty(env.db());
    for (const char *stan : {"", "NW", "NP", "ZA"}) {
        RozrachunkiFiltry f = filtry();
        f.stan = QString::fromLatin1(stan);
        cash::RozrachunkiWypelnij(env.db(), f);
        forms::grid::GridModel model(env.db());
        model.setPageSize(2);
        model.setQuery(cash::RozrachunkiZapytanie(f));
        QCOMPARE(model.setSortOrder(model.query().initialOrder()), cash::kPorzadekRozrachunkow);
        model.refresh();
        QCOMPARE(model.rowCount(), ::lista(env.db(), f).size());
        for (int i = 1; i < model.rowCount(); ++i) {
            const QString a = model.rowValues(i - 1).at(cash::KolRozNumdok).toString();
            const QString b = model.rowValues(i).at(cash::KolRozNumdok).toString();
            QVERIFY2(platform::db::polishCompare(a, b) <= 0, qPrintable(a + QStringLiteral(" > ") + b));
        }
    }
}

// Read page by page in a column's order, the list gives the rows as SQL
// orders them; the table is indexed in that order only once the list is
// read past its first page, and only for a column the table holds (never
// for an amount worked out as the row is read).
void TestRozrachunki::porzadekPoPierwszejStronie_data()
{
    QTest::addColumn<QString>("porzadek");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("indeks");
    QTest::newRow("numer dokumentu") << cash::kPorzadekRozrachunkow << "Numdok" << true;
    QTest::newRow("numer dokumentu malejąco") << "5 DESC" << "Numdok DESC" << true;
    QTest::newRow("kontrahent i numer w rejestrze") << "9 ASC, 4 DESC" << "Nazkon, Numer DESC" << true;
    QTest::newRow("należności") << "13 DESC" << "Przychod DESC" << false;
}

void TestRozrachunki::porzadekPoPierwszejStronie()
{
    QFETCH(QString, porzadek);
    QFETCH(QString, sql);
    QFETCH(bool, indeks);
    TestEnv env;
    rozrachunkiDokumenty(env.db());
    const QString indeksy = QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'index' AND "
                                           "tbl_name = 'karoz_dane'");
    for (const char *stan : {"", "NW"}) {
        RozrachunkiFiltry f = filtry();
        f.stan = QString::fromLatin1(stan);
        cash::RozrachunkiWypelnij(env.db(), f);
        forms::grid::GridModel model(env.db());
        model.setPageSize(1);
        model.setQuery(cash::RozrachunkiZapytanie(f));
        QCOMPARE(model.setSortOrder(porzadek), porzadek);
        model.refresh();
        QVERIFY(model.rowCount() > 2);
        model.rowId(0);
        QCOMPARE(env.db().scalar(indeksy).toInt(), 0);
        QList<qint64> wiersze;
        for (int i = 0; i < model.rowCount(); ++i)
            wiersze << model.rowId(i);
                QCOMPARE(env.db().scalar(indeksy).toInt(), indeks ? 1 : 0);
        const forms::grid::ListQuery q = model.query();
        const platform::db::RecordSet rs = env.db().snapshot(
            QStringLiteral("SELECT id FROM temp.karoz_lista") + q.whereClause() + QStringLiteral(" ORDER BY ") + sql
                + QStringLiteral(", id"),
            q.whereParams());
        QList<qint64> oczekiwane;
        for (const QVariantList &r : rs.rows())
            oczekiwane << r.at(0).toLongLong();
        QCOMPARE(wiersze, oczekiwane);
        // The place of a row (after an edit) is found in the same order.
        QCOMPARE(model.rowOf(oczekiwane.last()), int(oczekiwane.size()) - 1);
    }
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
