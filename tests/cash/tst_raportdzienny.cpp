// The automatic daily cash report, driven through the cash document save of
// a register that keeps one: the day's report created and rebuilt, its
// refusals, which undo the whole save, and the report a corrected document
// leaves.

#include "cash/raportdzienny.h"
#include "cash/usuniecie.h"
#include "kasatest.h"

using W = cash::ZapisDokumentuWynik;

namespace {

const QDate d0305(2024, 5, 3);
const QDate d0405(2024, 5, 4);
const QDate d0505(2024, 5, 5);

struct KasaRaport : Kasa {
    explicit KasaRaport(const QString &szablon = QStringLiteral("Numer/Rok[4]"), bool miesieczna = false)
        : Kasa(szablon)
    {
        rejestr.autoRaport = true;
        if (miesieczna)
            db().execute(QStringLiteral("UPDATE swrka SET NumMiesieczna = 1"));
    }

    // "number day from-to opening +receipts -payouts closing" of each
    // report, Null sums shown as "null".
    QStringList raporty()
    {
        QStringList out;
        const platform::db::RecordSet rs = db().snapshot(QStringLiteral(
            "SELECT Numer, Data, Numerod, Numerdo, Dataod, Datado, SaldoPocz, SumaMa, SumaWn, SaldoKonc, Indoso "
            "FROM karap WHERE Indrka = ? ORDER BY rok, miesiac, Val(Numer), Numer"),
            {rejestr.id});
        auto kwota = [](const QVariant &v) {
            return v.isNull() ? QStringLiteral("null") : Money::fromRaw(v.toLongLong()).toPlainString();
        };
        for (const QVariantList &r : rs.rows()) {
            out << QStringLiteral("%1 %2 %3-%4 %5 +%6 -%7 %8")
                       .arg(r.at(0).toString(), r.at(1).toString().mid(5), r.at(2).toString(), r.at(3).toString(),
                            kwota(r.at(6)), kwota(r.at(7)), kwota(r.at(8)), kwota(r.at(9)));
        }
        return out;
    }
    // "document:report" of each document.
    QStringList linki()
    {
        QStringList out;
        const platform::db::RecordSet rs = db().snapshot(
            QStringLiteral("SELECT Numer, ifnull(Numrap, 'null') FROM kadok ORDER BY Val(Numer)"));
        for (const QVariantList &r : rs.rows())
            out << r.at(0).toString() + u':' + r.at(1).toString();
        return out;
    }
};

} // namespace

class TestRaportDzienny : public QObject {
    Q_OBJECT
private slots:
    void raportDnia();
    void odmowy_data();
    void odmowy();
    void przebudowaZachowujeUwagi();
    void przeniesienieNaPozniejszyDzien();
    void bezNumeracji();
    void numeryBezLuk_data();
    void numeryBezLuk();
    void zmianaDatyTylkoWOstatnimRaporcie_data();
    void zmianaDatyTylkoWOstatnimRaporcie();
    void przeniesienieNieOstatniegoDokumentu_data();
    void przeniesienieNieOstatniegoDokumentu();
};

// The first document of a day opens its report under the next report
// number; the day's further documents join it. A day of receipts only has
// no sum of payouts.
void TestRaportDzienny::raportDnia()
{
    KasaRaport k;
    k.dodaj(QStringLiteral("10"), d0305, zl(100), zl(500));
    k.dodaj(QStringLiteral("9"), d0305, zl(30), zl(600), cash::kKW);
    // Document 9 comes first and takes over the register's opening cash.
    QCOMPARE(k.raporty(), QStringList{"1/2024 05-03 9-10 500.00 +100.00 -30.00 570.00"});
    k.dodaj(QStringLiteral("11"), d0405, zl(5), zl(570));
    QCOMPARE(k.raporty(), (QStringList{"1/2024 05-03 9-10 500.00 +100.00 -30.00 570.00",
                                      "2/2024 05-04 11-11 570.00 +5.00 -null 575.00"}));
    QCOMPARE(k.linki(), (QStringList{"9:1/2024", "10:1/2024", "11:2/2024"}));
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM karap WHERE Indoso = 'AD' AND wskzam = 0 AND Dataod = Data "
                                  "AND Datado = Data AND miesiac = 5 AND rok = 2024")),
             2);
    QCOMPARE(fixture::cashReportFindings(k.db(), k.rejestr.id), QStringList());
}

// Each refusal undoes the whole save: no document, no report change.
void TestRaportDzienny::odmowy_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("komunikat");
    QTest::newRow("dzien przed ostatnim raportem") << "wczesniej" << cash::kRaportWczesniejszaData;
    // The last report was made by hand over two days.
    QTest::newRow("raport z innymi datami") << "reczny" << cash::kRaportInnaData;
    // The document's day already has a report, though not the last one.
    QTest::newRow("raport dnia nie ostatni") << "dzien ma raport" << cash::kRaportDniaIstnieje;
}

void TestRaportDzienny::odmowy()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, komunikat);
    KasaRaport k;
    QDate data = d0305;
    if (przypadek == "wczesniej") {
        k.rejestr.numEdycja = true;   // the save's own date order would refuse it first
        k.dodaj(QStringLiteral("1"), d0405, zl(100));
    } else if (przypadek == "reczny") {
        k.dodaj(QStringLiteral("1"), d0305, zl(100));
        k.dodaj(QStringLiteral("2"), d0405, zl(5), zl(100));
        k.db().execute(QStringLiteral("DELETE FROM karap WHERE Numer = '2/2024'"));
        k.db().execute(QStringLiteral("UPDATE karap SET Data = '2024-05-04' WHERE Numer = '1/2024'"));
        k.db().execute(QStringLiteral("UPDATE kadok SET Numrap = '1/2024'"));
        data = d0405;
    } else {
        // Report 0/2024 of day 5 is not the last one (by number); the last
        // is of day 3.
        k.dodaj(QStringLiteral("1"), d0305, zl(100));
        k.db().execute(QStringLiteral("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, "
                                      "Indoso, Datazap) VALUES (?, '0/2024', '2024-05-05', 5, 2024, 0, 0, 'AD', "
                                      "'2024-05-05 10:00:00')"),
                       {k.rejestr.id});
        data = d0505;
    }
    const QStringList raporty = k.raporty();
    const QStringList linki = k.linki();
    k.rozmowa.komunikaty.clear();

    const W w = k.zapisz(Kasa::dokument(QStringLiteral("5"), data, zl(1), zl(105)));
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{komunikat});
    QCOMPARE(k.raporty(), raporty);
    QCOMPARE(k.linki(), linki);
}

// Rebuilding a report keeps its remarks and its day; the rebuilt figures
// follow the edited document.
void TestRaportDzienny::przebudowaZachowujeUwagi()
{
    KasaRaport k;
    k.dodaj(QStringLiteral("1"), d0305, zl(100));
    k.dodaj(QStringLiteral("2"), d0305, zl(50), zl(100));
    k.db().execute(QStringLiteral("UPDATE karap SET Uwagi = 'Sprawdzony'"));
    cash::DokumentKasowy d = k.wczytaj(QStringLiteral("1"));
    d.kwota = zl(80);
    QCOMPARE(k.zapisz(d).stan, W::Zapisany);
    QCOMPARE(k.raporty(), QStringList{"1/2024 05-03 1-2 0.00 +130.00 -null 130.00"});
    QCOMPARE(k.db().scalar(QStringLiteral("SELECT Uwagi FROM karap")).toString(), QStringLiteral("Sprawdzony"));
    QCOMPARE(fixture::cashReportFindings(k.db(), k.rejestr.id), QStringList());
}

// A document of the last report moved to a later day goes into that day's
// new report; the report it left is rebuilt without it, or deleted when it
// held nothing else.
void TestRaportDzienny::przeniesienieNaPozniejszyDzien()
{
    KasaRaport k;
    k.dodaj(QStringLiteral("1"), d0305, zl(100));
    k.dodaj(QStringLiteral("2"), d0305, zl(50), zl(100));
    cash::DokumentKasowy d = k.wczytaj(QStringLiteral("2"));
    d.data = d0405;
    QCOMPARE(k.zapisz(d).stan, W::Zapisany);
    QCOMPARE(k.raporty(), (QStringList{"1/2024 05-03 1-1 0.00 +100.00 -null 100.00",
                                      "2/2024 05-04 2-2 100.00 +50.00 -null 150.00"}));
    d = k.wczytaj(QStringLiteral("2"));
    QCOMPARE(d.dokNumrap, QStringLiteral("2/2024"));
    d.data = d0505;
    QCOMPARE(k.zapisz(d).stan, W::Zapisany);
    QCOMPARE(k.raporty(), (QStringList{"1/2024 05-03 1-1 0.00 +100.00 -null 100.00",
                                      "2/2024 05-05 2-2 100.00 +50.00 -null 150.00"}));
    QCOMPARE(k.linki(), (QStringList{"1:1/2024", "2:2/2024"}));
    QCOMPARE(fixture::cashReportFindings(k.db(), k.rejestr.id), QStringList());
}

// Receipts on 10, 11 and 12 December, one a day: reports 1, 2 and 3. The
// report numbers stay 1..n without a gap whatever happens to the last day.
void TestRaportDzienny::numeryBezLuk_data()
{
    QTest::addColumn<QString>("krok");
    QTest::addColumn<QStringList>("raporty");   // "number day" in the report order
    QTest::addColumn<QStringList>("linki");
    QTest::newRow("jedyny dokument ostatniego dnia na później")
        << "przenies" << QStringList{"1/2024 12-10", "2/2024 12-11", "3/2024 12-13"}
        << QStringList{"1:1/2024", "2:2/2024", "3:3/2024"};
    QTest::newRow("nowy dzień") << "dodaj" << QStringList{"1/2024 12-10", "2/2024 12-11", "3/2024 12-12", "4/2024 12-13"}
                                << QStringList{"1:1/2024", "2:2/2024", "3:3/2024", "4:4/2024"};
    QTest::newRow("usunięty jedyny dokument ostatniego dnia")
        << "usun" << QStringList{"1/2024 12-10", "2/2024 12-11"} << QStringList{"1:1/2024", "2:2/2024"};
    QTest::newRow("usunięty, potem nowy dzień")
        << "usun+dodaj" << QStringList{"1/2024 12-10", "2/2024 12-11", "3/2024 12-13"}
        << QStringList{"1:1/2024", "2:2/2024", "4:3/2024"};
}

void TestRaportDzienny::numeryBezLuk()
{
    QFETCH(QString, krok);
    QFETCH(QStringList, raporty);
    QFETCH(QStringList, linki);
    KasaRaport k;
    k.dodaj(QStringLiteral("1"), QDate(2024, 12, 10), zl(100));
    k.dodaj(QStringLiteral("2"), QDate(2024, 12, 11), zl(50), zl(100));
    k.dodaj(QStringLiteral("3"), QDate(2024, 12, 12), zl(20), zl(150));
    const QDate d1312(2024, 12, 13);
    if (krok == "przenies") {
        cash::DokumentKasowy d = k.wczytaj(QStringLiteral("3"));
        d.data = d1312;
        QCOMPARE(k.zapisz(d).stan, W::Zapisany);
    }
    if (krok.startsWith("usun")) {
        QCOMPARE(cash::UsunDokumentKasowy(k.db(), k.rejestr, QStringLiteral("3"), QStringLiteral("AD"), false,
                                          k.rozmowa)
                     .stan,
                 cash::UsuniecieDokumentu::Usuniety);
    }
    if (krok.endsWith("dodaj"))
        k.dodaj(QStringLiteral("4"), d1312, zl(5), krok == "dodaj" ? zl(170) : zl(150));
    QStringList numery;
    for (const QString &r : k.raporty())
        numery << r.section(u' ', 0, 1);
    QCOMPARE(numery, raporty);
    QCOMPARE(k.linki(), linki);
    QCOMPARE(fixture::cashReportFindings(k.db(), k.rejestr.id), QStringList());
}

// A register that numbers nothing by itself cannot give the day's report a
// number: the save is refused rather than storing a report without one.
void TestRaportDzienny::bezNumeracji()
{
    KasaRaport k;
    k.db().execute(QStringLiteral("UPDATE swrka SET NumAuto = 0"));
    const W w = k.zapisz(Kasa::dokument(QStringLiteral("1"), d0305, zl(1)));
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::kRaportBezNumeru});
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 0);
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM karap")), 0);
}

// Monthly numbering: KP 100 on 5 April (report 1/04), KP 50 on 10 April
// (report 2/04). Only a document of the last report may change its date,
// and not to a day before that report's: the rule holds for the document's
// stored report as well as for its new date.
void TestRaportDzienny::zmianaDatyTylkoWOstatnimRaporcie_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("komunikat");   // empty: saved
    QTest::addColumn<QStringList>("raporty");
    const QStringList przed{"1/04 04-05 1/04-1/04 0.00 +100.00 -null 100.00",
                            "2/04 04-10 2/04-2/04 100.00 +50.00 -null 150.00"};
    QTest::newRow("wczesniejszy raport na pozniejszy miesiac")
        << "1/04" << QDate(2024, 6, 1) << cash::kRaportDniaIstnieje << przed;
    QTest::newRow("wczesniejszy raport na dzien ostatniego")
        << "1/04" << QDate(2024, 4, 10) << cash::kRaportDniaIstnieje << przed;
    QTest::newRow("wczesniejszy raport bez zmiany daty")
        << "1/04" << QDate(2024, 4, 5) << cash::kRaportWczesniejszaData << przed;
    QTest::newRow("ostatni raport na wczesniejszy dzien")
        << "2/04" << QDate(2024, 4, 7) << cash::kRaportWczesniejszaData << przed;
    QTest::newRow("ostatni raport na pozniejszy miesiac")
        << "2/04" << QDate(2024, 6, 1) << QString()
        << QStringList{"1/04 04-05 1/04-1/04 0.00 +100.00 -null 100.00",
                       "1/06 06-01 2/04-2/04 100.00 +50.00 -null 150.00"};
}

void TestRaportDzienny::zmianaDatyTylkoWOstatnimRaporcie()
{
    QFETCH(QString, numer);
    QFETCH(QDate, data);
    QFETCH(QString, komunikat);
    QFETCH(QStringList, raporty);
    KasaRaport k(QStringLiteral("Numer/Miesiąc"), true);
    k.dodaj(QStringLiteral("1/04"), QDate(2024, 4, 5), zl(100));
    k.dodaj(QStringLiteral("2/04"), QDate(2024, 4, 10), zl(50), zl(100));
    QCOMPARE(k.linki(), (QStringList{"1/04:1/04", "2/04:2/04"}));

    cash::DokumentKasowy d = k.wczytaj(numer);
    d.data = data;
    const W w = k.zapisz(d);
    QCOMPARE(w.stan, komunikat.isEmpty() ? W::Zapisany : W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, komunikat.isEmpty() ? QStringList() : QStringList{komunikat});
    QCOMPARE(k.raporty(), raporty);
    QCOMPARE(fixture::cashReportFindings(k.db(), k.rejestr.id), QStringList());
}

// Receipts 1, 2, 3 of 100, 50 and 20 on 3 May. Moving one of them to a
// later day of the month keeps its number, so it stays before the other
// documents of 3 May in the running balance: only the register's last
// document can move without breaking the chain of the reports; any other
// move is refused whole.
void TestRaportDzienny::przeniesienieNieOstatniegoDokumentu_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QString>("komunikat");   // empty: saved
    QTest::addColumn<QStringList>("raporty");
    QTest::newRow("srodkowy") << "2" << cash::kRaportyRozerwane
                              << QStringList{"1/2024 05-03 1-3 0.00 +170.00 -null 170.00"};
    QTest::newRow("pierwszy") << "1" << cash::kRaportyRozerwane
                              << QStringList{"1/2024 05-03 1-3 0.00 +170.00 -null 170.00"};
    QTest::newRow("ostatni") << "3" << QString()
                             << QStringList{"1/2024 05-03 1-2 0.00 +150.00 -null 150.00",
                                            "2/2024 05-04 3-3 150.00 +20.00 -null 170.00"};
}

void TestRaportDzienny::przeniesienieNieOstatniegoDokumentu()
{
    QFETCH(QString, numer);
    QFETCH(QString, komunikat);
    QFETCH(QStringList, raporty);
    KasaRaport k;
    k.dodaj(QStringLiteral("1"), d0305, zl(100));
    k.dodaj(QStringLiteral("2"), d0305, zl(50), zl(100));
    k.dodaj(QStringLiteral("3"), d0305, zl(20), zl(150));
    const QStringList salda = k.salda();

    cash::DokumentKasowy d = k.wczytaj(numer);
    d.data = d0405;
    const W w = k.zapisz(d);
    QCOMPARE(w.stan, komunikat.isEmpty() ? W::Zapisany : W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, komunikat.isEmpty() ? QStringList() : QStringList{komunikat});
    QCOMPARE(k.raporty(), raporty);
    QCOMPARE(k.salda(), salda);
    QCOMPARE(fixture::cashReportFindings(k.db(), k.rejestr.id), QStringList());
}

QTEST_MAIN(TestRaportDzienny)
#include "tst_raportdzienny.moc"
