// The cash document save: its checks and messages, new documents and their
// numbers, corrections with their questions and the running balance, and a
// failure on the way that leaves nothing written.

#include "cash/saldakasy.h"
#include "cash/zaplacono.h"
#include "kasatest.h"

#include <limits>

using cash::ZapisDokumentuWynik;
using W = ZapisDokumentuWynik;

namespace {

const QDate d0105(2024, 5, 1);
const QDate d0205(2024, 5, 2);
const QDate d1005(2024, 5, 10);

} // namespace

class TestZapisDokumentu : public QObject {
    Q_OBJECT
private slots:
    void odmowy_data();
    void odmowy();
    void brakOperacji_data();
    void brakOperacji();
    void nicDoZapisu();
    void nowyDokument();
    void numerZajety();
    void poprawaPytania_data();
    void poprawaPytania();
    void poprawaOstatniegoBezPytania();
    void odmowyPoprawy_data();
    void odmowyPoprawy();
    void edycjaNumeru();
    void przesuniecieDoInnegoMiesiaca();
    void nieaktualneSaldoPoczatkowe();
    void pierwszyDokumentZachowujeStanKasy();
    void ulamekGroszaWLancuchu_data();
    void ulamekGroszaWLancuchu();
    void rozliczenieZmienione();
    void bladWPolowieNicNieZostawia();
    void zmienionyWMiedzyczasie_data();
    void zmienionyWMiedzyczasie();
    void zmianaSaldInnegoDokumentuNieBlokuje();
    void licznikNumeruPozaZakresem_data();
    void licznikNumeruPozaZakresem();
    void numeracjaZablokowana();
    void tekstDluzszyNizPole_data();
    void tekstDluzszyNizPole();
    void kwotaPozaZakresem_data();
    void kwotaPozaZakresem();
    void saldoKasyPozaZakresem_data();
    void saldoKasyPozaZakresem();
};

// Each case leaves the database as it was and shows one message.
void TestZapisDokumentu::odmowy_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("komunikat");
    QTest::addColumn<int>("fokus");
    QTest::newRow("brak numeru") << "brak numeru" << cash::kWprowadzNumer << int(W::PoleNumer);
    QTest::newRow("brak daty") << "brak daty" << cash::kWprowadzDate << int(W::PoleData);
    // The period is checked before the amount.
    QTest::newRow("poza okresem") << "poza okresem"
                                  << QStringLiteral("Data dokumentu nie należy do zdefiniowanych okresów obliczeniowych "
                                                    "bazy. Zmień datę lub zdefiniuj okres obliczeniowy dla podanej daty. "
                                                    "Definicja okresów obliczeniowych - patrz: menu Słownik polecenie "
                                                    "Okresy obliczeniowe.")
                                  << int(W::PoleData);
    QTest::newRow("brak kwoty") << "brak kwoty" << cash::kWprowadzKwote << int(W::PoleKwota);
    QTest::newRow("zamkniety miesiac") << "zamkniety miesiac" << cash::kZamknietyMiesiac << int(W::BrakPola);
    QTest::newRow("raport blokuje") << "raport blokuje" << cash::KomunikatRaportBlokuje(QStringLiteral("R/7"))
                                    << int(W::BrakPola);
    QTest::newRow("bez raportu") << "bez raportu" << cash::kDokumentyBezRaportu << int(W::BrakPola);
    QTest::newRow("data przed ostatnim") << "data przed ostatnim" << cash::KomunikatBlednaData(d1005)
                                         << int(W::PoleData);
    QTest::newRow("numer zajety") << "numer zajety" << cash::kWprowadzNumer << int(W::PoleNumer);
    QTest::newRow("pole wymagane") << "pole wymagane"
                                   << QStringLiteral("Wymagane jest wprowadzenie danych do pola [INDOPK]. Wprowadź "
                                                     "dane i spróbuj ponownie.")
                                   << int(W::BrakPola);
}

void TestZapisDokumentu::odmowy()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, komunikat);
    QFETCH(int, fokus);
    Kasa k;
    fixture::addCashDoc(k.db(), k.rejestr.id, QStringLiteral("1"), d1005, 1000000, {}, 0, 1000000);
    cash::DokumentKasowy d = Kasa::dokument(QStringLiteral("2"), d1005, zl(50), zl(100));
    if (przypadek == "brak numeru")
        d.numer.clear();
    else if (przypadek == "brak daty")
        d.data = QDate();
    else if (przypadek == "poza okresem") {
        d.data = QDate(2025, 1, 3);
        d.kwota.reset();
    } else if (przypadek == "brak kwoty")
        d.kwota.reset();
    else if (przypadek == "zamkniety miesiac")
        k.db().execute(QStringLiteral("UPDATE kadok SET wskzam = 1"));
    else if (przypadek == "raport blokuje") {
        d.dokNumer = QStringLiteral("1");
        d.dokNumrap = QStringLiteral("R/7");
    } else if (przypadek == "bez raportu")
        k.rejestr.autoRaport = true;
    else if (przypadek == "data przed ostatnim")
        d.data = d0205;
    else if (przypadek == "numer zajety") {
        d.numer = QStringLiteral("1");   // typed, the register's number is editable
        k.rejestr.numEdycja = true;
    } else if (przypadek == "pole wymagane") {
        // The record check follows the table's properties and names the
        // column: an operation key that is no number stores no operation.
        d.indopk = QStringLiteral("x");
    }
    const QStringList przed = k.salda();

    const W w = k.zapisz(d);
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{komunikat});
    QCOMPARE(int(w.fokus), fokus);
    QVERIFY(k.bledy.shown.empty());
    QCOMPARE(k.salda(), przed);
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM karap")), 0);
}

// A document without an operation: where the dictionary offers operations
// of its kind, the save says none was chosen and leaves the dictionary
// closed; where it offers none of that kind, it asks whether to define them.
void TestZapisDokumentu::brakOperacji_data()
{
    QTest::addColumn<QStringList>("slownik");   // the kinds of the dictionary's operations
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<bool>("pytanie");
    QTest::newRow("KP, operacje KP") << QStringList{"KP", "KW"} << "KP" << false;
    QTest::newRow("KW, operacje KW") << QStringList{"KW"} << "KW" << false;
    QTest::newRow("KP, tylko operacje KW") << QStringList{"KW"} << "KP" << true;
    QTest::newRow("pusty słownik") << QStringList{} << "KW" << true;
}

void TestZapisDokumentu::brakOperacji()
{
    QFETCH(QStringList, slownik);
    QFETCH(QString, rodzaj);
    QFETCH(bool, pytanie);
    Kasa k;
    for (const QString &r : slownik)
        k.db().execute(QStringLiteral("INSERT INTO swopk (nazwa, rodzaj) VALUES (?, ?)"),
                       {QStringLiteral("Operacja ") + r, r});
    cash::DokumentKasowy d = Kasa::dokument(QStringLiteral("1"), d0105, zl(10), zl(100), rodzaj);
    d.indopk = QVariant();
    k.rozmowa.tak = {false};
    const W w = k.zapisz(d);
    QVERIFY(!w.ok());
    QVERIFY(!w.otworzOperacje);
    if (pytanie) {
        QCOMPARE(k.rozmowa.pytania, QStringList{cash::kBrakOperacji});
        QVERIFY(k.rozmowa.komunikaty.isEmpty());
    } else {
        QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::kNieWybranoOperacji});
        QVERIFY(k.rozmowa.pytania.isEmpty());
        QCOMPARE(w.stan, W::Odrzucony);
        QCOMPARE(w.fokus, W::PoleOperacja);
    }
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 0);
}

void TestZapisDokumentu::nicDoZapisu()
{
    Kasa k;
    cash::DokumentKasowy d = Kasa::dokument(QStringLiteral("1"), d0105, zl(10));
    d.zmieniony = false;
    d.numer.clear();   // not even checked
    const W w = k.zapisz(d);
    QCOMPARE(w.stan, W::NicDoZapisu);
    QVERIFY(w.ok());
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 0);
    QVERIFY(k.rozmowa.komunikaty.isEmpty());
}

// A receipt and a payout: the amount in its own column, the other Null,
// balances as given, empty texts stored as the empty text, a link without
// a kind stored as no link at all.
void TestZapisDokumentu::nowyDokument()
{
    Kasa k;
    cash::DokumentKasowy kp = Kasa::dokument(QStringLiteral("1"), d0105, zl(100), zl(50));
    kp.dotyczy.clear();
    kp.nazkon = QString(300, u'N');
    kp.zRejestr = 4;      // a register without a kind settles nothing
    kp.zNumer = QStringLiteral("F/1");
    kp.indkon = 0;
    W w = k.zapisz(kp);
    QCOMPARE(w.stan, W::Zapisany);
    QCOMPARE(w.tryb, QStringLiteral("Nowy"));
    QCOMPARE(w.numer, QStringLiteral("1"));

    cash::DokumentKasowy kw = Kasa::dokument(QStringLiteral("2"), d0205, zl(30), zl(150), cash::kKW);
    kw.indkon = 7;
    kw.indwks = QStringLiteral("K1");
    kw.uwagi = QStringLiteral("Uwagi");
    QCOMPARE(k.zapisz(kw).stan, W::Zapisany);

    const platform::db::RecordSet rs = k.db().snapshot(QStringLiteral(
        "SELECT Numer, Inddok, Ma IS NULL, Wn IS NULL, coalesce(Ma, Wn), SaldoPocz, SaldoKonc, wskzam, Numrap, "
        "Dotyczy, length(Nazkon), Indkon, Indwks, Uwagi, ZRodzaj IS NULL, ZRejestr IS NULL, ZNumer IS NULL, Indoso, "
        "miesiac, rok, Data FROM kadok ORDER BY Numer"));
    QCOMPARE(rs.recordCount(), 2);
    const QVariantList a = rs.rows().at(0);
    const QVariantList b = rs.rows().at(1);
    QCOMPARE(a, (QVariantList{"1", "KP", 0, 1, 1000000, 500000, 1500000, 0, "", "", 255, {}, {}, "", 1, 1, 1,
                              "AD", 5, 2024, "2024-05-01"}));
    QCOMPARE(b, (QVariantList{"2", "KW", 1, 0, 300000, 1500000, 1200000, 0, "", "Zaliczka", 0, 7, "K1", "Uwagi", 1,
                              1, 1, "AD", 5, 2024, "2024-05-02"}));
    QVERIFY(k.rozmowa.komunikaty.isEmpty());
}

// The register's proposed number, taken meanwhile by another user, moves on
// to the next free one; a typed number that is stored is refused (odmowy).
void TestZapisDokumentu::numerZajety()
{
    Kasa k;
    fixture::addCashDoc(k.db(), k.rejestr.id, QStringLiteral("1"), d0105, 1000000, {}, 0, 1000000);
    fixture::addCashDoc(k.db(), k.rejestr.id, QStringLiteral("2"), d0205, 500000, {}, 1000000, 1500000);
    cash::DokumentKasowy d = Kasa::dokument(QStringLiteral("2"), d0205, zl(5), zl(100));
    d.numerTylkoDoOdczytu = true;
    const W w = k.zapisz(d);
    QCOMPARE(w.stan, W::Zapisany);
    QCOMPARE(w.numer, QStringLiteral("3"));
    QCOMPARE(k.salda(), (QStringList{"1 0.00/100.00", "2 100.00/150.00", "3 150.00/155.00"}));
}

// Documents 1, 2, 3 with 100, 50 and a payout of 30; document 2 becomes 70.
// Yes recomputes the documents after it; No and Cancel keep everything.
void TestZapisDokumentu::poprawaPytania_data()
{
    QTest::addColumn<int>("odpowiedz");
    QTest::addColumn<QStringList>("salda");
    QTest::newRow("tak") << int(core::MessageBox::Yes)
                         << QStringList{"1 0.00/100.00", "2 100.00/170.00", "3 170.00/140.00"};
    QTest::newRow("nie") << int(core::MessageBox::No)
                         << QStringList{"1 0.00/100.00", "2 100.00/150.00", "3 150.00/120.00"};
    QTest::newRow("anuluj") << int(core::MessageBox::Cancel)
                            << QStringList{"1 0.00/100.00", "2 100.00/150.00", "3 150.00/120.00"};
}

void TestZapisDokumentu::poprawaPytania()
{
    QFETCH(int, odpowiedz);
    QFETCH(QStringList, salda);
    Kasa k;
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    k.dodaj(QStringLiteral("2"), d0105, zl(50), zl(100));
    k.dodaj(QStringLiteral("3"), d0205, zl(30), zl(150), cash::kKW);

    cash::DokumentKasowy d = k.wczytaj(QStringLiteral("2"));
    QCOMPARE(d.saldoPoczatkowe(), zl(100));
    d.kwota = zl(70);
    k.rozmowa.trzy = {core::MessageBox::StandardButton(odpowiedz)};
    const W w = k.zapisz(d);
    QCOMPARE(w.stan, odpowiedz == core::MessageBox::Yes ? W::Zapisany : W::Rezygnacja);
    QCOMPARE(k.rozmowa.pytania, (QStringList{cash::PytanieZapiszZmiany(QStringLiteral("2")), cash::kPrzeliczycPytanie}));
    QCOMPARE(k.salda(), salda);
    if (odpowiedz == core::MessageBox::Yes)
        QCOMPARE(w.tryb, QStringLiteral("Popraw"));
}

void TestZapisDokumentu::poprawaOstatniegoBezPytania()
{
    Kasa k;
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    k.dodaj(QStringLiteral("2"), d0105, zl(50), zl(100));
    cash::DokumentKasowy d = k.wczytaj(QStringLiteral("2"));
    d.kwota = zl(20);
    d.rodzaj = cash::kKW;
    QCOMPARE(k.zapisz(d).stan, W::Zapisany);
    QCOMPARE(k.rozmowa.pytania, QStringList{cash::PytanieZapiszZmiany(QStringLiteral("2"))});
    QCOMPARE(k.salda(), (QStringList{"1 0.00/100.00", "2 100.00/80.00"}));
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Numer = '2' AND Ma IS NULL AND Wn = 200000")), 1);

    // Declining the confirmation keeps the stored document (opened again:
    // the save replaced the row the draft was loaded from).
    d = k.wczytaj(QStringLiteral("2"));
    d.kwota = zl(5);
    k.rozmowa.tak = {false};
    QCOMPARE(k.zapisz(d).stan, W::Rezygnacja);
    QCOMPARE(k.saldo(QStringLiteral("2")), QStringLiteral("100.00/80.00"));
}

void TestZapisDokumentu::odmowyPoprawy_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("komunikat");
    QTest::newRow("zamkniety") << "zamkniety" << cash::KomunikatZamknietyDokument(QStringLiteral("1"));
    QTest::newRow("nie ostatni") << "nie ostatni" << cash::KomunikatNieOstatni(QStringLiteral("1"));
    // The editor loaded it before another user put it into a cash report.
    QTest::newRow("raport w miedzyczasie") << "raport w miedzyczasie"
                                           << cash::KomunikatRaportBlokuje(QStringLiteral("4"));
}

void TestZapisDokumentu::odmowyPoprawy()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, komunikat);
    Kasa k;
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    k.dodaj(QStringLiteral("2"), QDate(2024, 6, 1), zl(50), zl(100));
    cash::DokumentKasowy d = k.wczytaj(QStringLiteral("1"));
    d.kwota = zl(1);
    if (przypadek == "zamkniety") {
        // Moved to an open month, the stored row still belongs to a closed one.
        k.db().execute(QStringLiteral("UPDATE kadok SET wskzam = 1 WHERE miesiac = 5"));
        d.data = QDate(2024, 6, 1);
    }
    else if (przypadek == "nie ostatni")
        k.rejestr.blokPopraw = true;
    else
        k.db().execute(QStringLiteral("UPDATE kadok SET Numrap = '4' WHERE Numer = '1'"));
    const QStringList przed = k.salda();
    const W w = k.zapisz(d);
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{komunikat});
    QVERIFY(k.rozmowa.pytania.isEmpty());
    QCOMPARE(k.salda(), przed);
}

// With number editing on, a renumbered document leaves its old number and
// the whole register is recomputed from its first document.
void TestZapisDokumentu::edycjaNumeru()
{
    Kasa k;
    k.rejestr.numEdycja = true;
    k.dodaj(QStringLiteral("1"), d0105, zl(100), zl(10));
    k.dodaj(QStringLiteral("2"), d0105, zl(50), zl(110));
    k.dodaj(QStringLiteral("3"), d0105, zl(20), zl(160), cash::kKW);
    cash::DokumentKasowy d = k.wczytaj(QStringLiteral("2"));
    d.numer = QStringLiteral("5");
    QCOMPARE(k.zapisz(d).stan, W::Zapisany);
    QCOMPARE(k.salda(), (QStringList{"1 10.00/110.00", "3 110.00/90.00", "5 90.00/140.00"}));

    // A new number that another document bears is refused.
    d = k.wczytaj(QStringLiteral("5"));
    d.numer = QStringLiteral("3");
    QCOMPARE(k.zapisz(d).stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty.last(), cash::kWprowadzNumer);
    QCOMPARE(k.salda(), (QStringList{"1 10.00/110.00", "3 110.00/90.00", "5 90.00/140.00"}));
}

// A correction that moves a document to a later month: the documents it
// passes over follow the chain as well as those after it.
void TestZapisDokumentu::przesuniecieDoInnegoMiesiaca()
{
    Kasa k;
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    k.dodaj(QStringLiteral("2"), d0105, zl(50), zl(100));
    k.dodaj(QStringLiteral("3"), QDate(2024, 6, 3), zl(10), zl(150));
    k.dodaj(QStringLiteral("4"), QDate(2024, 7, 3), zl(1), zl(160));
    cash::DokumentKasowy d = k.wczytaj(QStringLiteral("2"));
    d.data = QDate(2024, 7, 20);
    QCOMPARE(k.zapisz(d).stan, W::Zapisany);
    QCOMPARE(k.salda(), (QStringList{"1 0.00/100.00", "3 100.00/110.00", "2 110.00/160.00", "4 160.00/161.00"}));
}

// The opening balance the editor showed is out of date when another user
// saved a document meanwhile: the stored one follows the chain.
void TestZapisDokumentu::nieaktualneSaldoPoczatkowe()
{
    Kasa k;
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    const cash::DokumentKasowy nasz = Kasa::dokument(QStringLiteral("3"), d0205, zl(10), zl(100));
    k.dodaj(QStringLiteral("2"), d0105, zl(40), zl(100));   // the other user's
    QCOMPARE(k.zapisz(nasz).stan, W::Zapisany);
    QCOMPARE(k.salda(), (QStringList{"1 0.00/100.00", "2 100.00/140.00", "3 140.00/150.00"}));
}

// The register's opening cash stays on its first document: a new document
// saved before the first one takes it over.
void TestZapisDokumentu::pierwszyDokumentZachowujeStanKasy()
{
    Kasa k;
    k.rejestr.numEdycja = true;
    k.dodaj(QStringLiteral("5"), d0105, zl(100), zl(1000));
    k.dodaj(QStringLiteral("2"), d0105, zl(7), zl(1100));
    QCOMPARE(k.salda(), (QStringList{"2 1000.00/1007.00", "5 1007.00/1107.00"}));
}

// A half grosz an earlier version left in the register's chain (an amount
// or the opening cash of four decimals) is not carried into a new
// document: the chain is mended where it carries it, every balance holds
// whole grosze and adds up the figures the list shows.
void TestZapisDokumentu::ulamekGroszaWLancuchu_data()
{
    QTest::addColumn<qint64>("otwarcie");
    QTest::addColumn<qint64>("wplata");
    QTest::addColumn<QStringList>("salda");
    QTest::newRow("kwota 45,5050") << qint64(20954500) << qint64(455050)
                                   << QStringList{"1 2095.45/2140.95", "2 2140.95/2150.95"};
    QTest::newRow("stan kasy 2 095,4550") << qint64(20954550) << qint64(455000)
                                          << QStringList{"1 2095.46/2140.96", "2 2140.96/2150.96"};
}

void TestZapisDokumentu::ulamekGroszaWLancuchu()
{
    QFETCH(qint64, otwarcie);
    QFETCH(qint64, wplata);
    QFETCH(QStringList, salda);
    Kasa k;
    fixture::addCashDoc(k.db(), k.rejestr.id, QStringLiteral("1"), d0105, wplata, {}, otwarcie, otwarcie + wplata);
    QCOMPARE(k.zapisz(Kasa::dokument(QStringLiteral("2"), d0205, zl(10),
                                     Money::fromRaw(otwarcie + wplata)))
                 .stan,
             W::Zapisany);
    QCOMPARE(k.salda(), salda);
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE SaldoPocz % 100 <> 0 OR SaldoKonc % 100 <> 0")),
             0);
}

// A correction that settles another document: the one settled before loses
// the amount, the one settled now gets it.
void TestZapisDokumentu::rozliczenieZmienione()
{
    Kasa k;
    k.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto) VALUES (1, 'FV/1', 2000000), "
                                  "(1, 'FV/2', 2000000)"));
    cash::DokumentKasowy d = Kasa::dokument(QStringLiteral("1"), d0105, zl(100));
    d.zRodzaj = cash::kSprzedaz;
    d.zRejestr = 1;
    d.zNumer = QStringLiteral("FV/1");
    QCOMPARE(k.zapisz(d).stan, W::Zapisany);
    auto zaplacono = [&](const char *numer) {
        return k.db().scalar(QStringLiteral("SELECT Zaplacono FROM fadok WHERE Numer = ?"),
                             {QString::fromLatin1(numer)});
    };
    QCOMPARE(zaplacono("FV/1"), QVariant(1000000));
    d = k.wczytaj(QStringLiteral("1"));
    d.zNumer = QStringLiteral("FV/2");
    QCOMPARE(k.zapisz(d).stan, W::Zapisany);
    QCOMPARE(zaplacono("FV/1"), QVariant(0));
    QCOMPARE(zaplacono("FV/2"), QVariant(1000000));
}

// The settled document cannot be written (another program holds it): the
// correction is undone whole, the old row, its balances and the paid
// amounts as they were, and the failure is reported.
void TestZapisDokumentu::bladWPolowieNicNieZostawia()
{
    Kasa k;
    k.db().execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, WartBrutto) VALUES (2, 'Z''1', 500000)"));
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    cash::DokumentKasowy kw = Kasa::dokument(QStringLiteral("2"), d0105, zl(30), zl(100), cash::kKW);
    kw.zRodzaj = cash::kZakup;
    kw.zRejestr = 2;
    kw.zNumer = QStringLiteral("Z'1");
    QCOMPARE(k.zapisz(kw).stan, W::Zapisany);
    k.dodaj(QStringLiteral("3"), d0205, zl(5), zl(70));
    QCOMPARE(k.db().scalar(QStringLiteral("SELECT Zaplacono FROM zadok")), QVariant(300000));
    k.db().execute(QStringLiteral("CREATE TRIGGER zablokowany BEFORE UPDATE ON zadok "
                                  "BEGIN SELECT RAISE(ABORT, 'dokument zablokowany'); END"));
    const QStringList przed = k.salda();

    cash::DokumentKasowy d = k.wczytaj(QStringLiteral("2"));
    d.kwota = zl(60);
    const W w = k.zapisz(d);
    QCOMPARE(w.stan, W::Blad);
    QVERIFY(!w.ok());
    QCOMPARE(k.bledy.procedures(), QStringList{QStringLiteral("Dokument kasowy:ZapiszDokument")});
    QCOMPARE(k.salda(), przed);
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Numer = '2' AND Wn = 300000")), 1);
    QCOMPARE(k.db().scalar(QStringLiteral("SELECT Zaplacono FROM zadok")), QVariant(300000));
    QVERIFY(!k.db().inTransaction());
}

namespace {

// Register with documents 1..6, receipts of 10..60 zł, closing at 210 zł.
void szescDokumentow(Kasa &k)
{
    Money saldo;
    for (int i = 1; i <= 6; ++i) {
        k.dodaj(QString::number(i), d0105, zl(10 * i), saldo);
        saldo += zl(10 * i);
    }
}

} // namespace

// Two users open document 5; the second one changes it (renumbers it,
// changes its amount, deletes it, or changes the register's opening cash on
// the first document); the first one then saves only new remarks. The later
// save must not bring the document back, duplicate it or undo the other
// user's change: it is refused and nothing changes.
void TestZapisDokumentu::zmienionyWMiedzyczasie_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("numer");       // the document both users opened
    QTest::addColumn<QStringList>("salda");   // the register after both saves
    const QStringList poZmianieNumeru{"1 0.00/10.00",   "2 10.00/30.00",   "3 30.00/60.00",
                                      "4 60.00/100.00", "6 100.00/160.00", "9 160.00/210.00"};
    QTest::newRow("numer zmieniony") << "numer" << "5" << poZmianieNumeru;
    QTest::newRow("dokument usuniety") << "usuniety" << "5"
                                       << QStringList{"1 0.00/10.00", "2 10.00/30.00", "3 30.00/60.00",
                                                      "4 60.00/100.00", "6 100.00/160.00"};
    QTest::newRow("kwota zmieniona") << "kwota" << "5"
                                     << QStringList{"1 0.00/10.00",    "2 10.00/30.00",   "3 30.00/60.00",
                                                    "4 60.00/100.00",  "5 100.00/600.00", "6 600.00/660.00"};
    QTest::newRow("stan kasy zmieniony") << "otwarcie" << "1"
                                         << QStringList{"1 5.00/15.00",    "2 15.00/35.00",   "3 35.00/65.00",
                                                        "4 65.00/105.00",  "5 105.00/155.00", "6 155.00/215.00"};
}

void TestZapisDokumentu::zmienionyWMiedzyczasie()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, numer);
    QFETCH(QStringList, salda);
    Kasa k;
    k.rejestr.numEdycja = true;
    szescDokumentow(k);
    QCOMPARE(k.salda().last(), QStringLiteral("6 150.00/210.00"));

    cash::DokumentKasowy pierwszy = k.wczytaj(numer);
    cash::DokumentKasowy drugi = k.wczytaj(numer);
    if (przypadek == "numer") {
        drugi.numer = QStringLiteral("9");
        QCOMPARE(k.zapisz(drugi).stan, W::Zapisany);
    } else if (przypadek == "kwota") {
        drugi.kwota = zl(500);
        QCOMPARE(k.zapisz(drugi).stan, W::Zapisany);
    } else if (przypadek == "usuniety") {
        k.db().execute(QStringLiteral("DELETE FROM kadok WHERE Numer = '5'"));
        QVERIFY(cash::PrzeliczDokKasy(k.db(), k.rejestr.id, QStringLiteral("1"), true));
    } else {
        // The register's dialog sets a new opening cash on its first document.
        k.db().execute(QStringLiteral("UPDATE kadok SET SaldoPocz = 50000 WHERE Numer = '1'"));
        QVERIFY(cash::PrzeliczDokKasy(k.db(), k.rejestr.id, QStringLiteral("1"), true));
    }
    QCOMPARE(k.salda(), salda);
    k.rozmowa.komunikaty.clear();

    pierwszy.uwagi = QStringLiteral("Sprawdzone");
    const W w = k.zapisz(pierwszy);
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::KomunikatZmienionyWMiedzyczasie(numer)});
    QVERIFY(k.bledy.shown.empty());
    QCOMPARE(k.salda(), salda);
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Uwagi = 'Sprawdzone'")), 0);
    QVERIFY(!k.db().inTransaction());
}

// Balances that the chain rewrote after another user's correction of an
// earlier document are no change of the document itself: its correction
// is saved, on the balances of the chain as it stands.
void TestZapisDokumentu::zmianaSaldInnegoDokumentuNieBlokuje()
{
    Kasa k;
    szescDokumentow(k);
    cash::DokumentKasowy nasz = k.wczytaj(QStringLiteral("5"));
    cash::DokumentKasowy inny = k.wczytaj(QStringLiteral("3"));
    inny.kwota = zl(130);
    QCOMPARE(k.zapisz(inny).stan, W::Zapisany);
    nasz.uwagi = QStringLiteral("Sprawdzone");
    QCOMPARE(k.zapisz(nasz).stan, W::Zapisany);
    QCOMPARE(k.salda(), (QStringList{"1 0.00/10.00", "2 10.00/30.00", "3 30.00/160.00", "4 160.00/200.00",
                                     "5 200.00/250.00", "6 250.00/310.00"}));
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Uwagi = 'Sprawdzone' AND Numer = '5'")), 1);
}

// A typed number whose leading counter leaves no next number for the
// register's automatic numbering is refused, and says why.
void TestZapisDokumentu::licznikNumeruPozaZakresem_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<bool>("przyjety");
    QTest::newRow("2147483646") << "2147483646" << true;
    QTest::newRow("2147483647") << "2147483647" << false;
    QTest::newRow("99999999999") << "99999999999" << false;
    QTest::newRow("1e400") << "1e400" << false;
    QTest::newRow("99999999999/KP") << "99999999999/KP" << false;
}

void TestZapisDokumentu::licznikNumeruPozaZakresem()
{
    QFETCH(QString, numer);
    QFETCH(bool, przyjety);
    Kasa k;
    k.rejestr.numEdycja = true;
    k.dodaj(QStringLiteral("1"), d0105, zl(10));
    const W w = k.zapisz(Kasa::dokument(numer, d0105, zl(1), zl(10)));
    if (przyjety) {
        QCOMPARE(w.stan, W::Zapisany);
        return;
    }
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(int(w.fokus), int(W::PoleNumer));
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::KomunikatLicznikZaDuzy()});
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 1);
    // The register goes on numbering by itself.
    cash::DokumentKasowy d = Kasa::dokument(QString(), d0105, zl(1), zl(10));
    d.numer = QStringLiteral("?");
    d.numerTylkoDoOdczytu = true;
    k.rejestr.numEdycja = false;
    QCOMPARE(k.zapisz(d).numer, QStringLiteral("2"));
}

// A register that already holds such a number (stored before it was
// refused) cannot number the period automatically: the save says which
// number blocks it and lets the user type one.
void TestZapisDokumentu::numeracjaZablokowana()
{
    Kasa k;
    fixture::addCashDoc(k.db(), k.rejestr.id, QStringLiteral("99999999999"), d0105, 100000, {}, 0, 100000);
    cash::DokumentKasowy d = Kasa::dokument(QStringLiteral("?"), d0205, zl(1), zl(10));
    d.numerTylkoDoOdczytu = true;
    W w = k.zapisz(d);
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(int(w.fokus), int(W::PoleNumer));
    QVERIFY(w.numerDoWpisania);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::KomunikatNumeracjaZablokowana(QStringLiteral("99999999999"))});
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 1);

    // The editor opens the number to the user, who types one.
    d.numerTylkoDoOdczytu = false;
    d.numer = QStringLiteral("7");
    w = k.zapisz(d);
    QCOMPARE(w.stan, W::Zapisany);
    // Number 7 comes first and takes over the register's opening cash.
    QCOMPARE(k.salda(), (QStringList{"7 0.00/1.00", "99999999999 1.00/11.00"}));
}

// Texts longer than their columns are refused by the record check, which
// names the field, before anything is written; Polish letters up to the
// size pass and are stored.
void TestZapisDokumentu::tekstDluzszyNizPole_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<int>("dlugosc");
    QTest::addColumn<QString>("komunikat");
    const auto zaDlugi = [](const char *pole, int n) {
        return QStringLiteral("Pole [%1] może zawierać najwyżej %2 znaków. Skróć tekst i spróbuj ponownie.")
            .arg(QLatin1StringView(pole))
            .arg(n);
    };
    QTest::newRow("Numer 20") << "Numer" << 20 << QString();
    QTest::newRow("Numer 21") << "Numer" << 21 << zaDlugi("NUMER", 20);
    QTest::newRow("Dotyczy 255") << "Dotyczy" << 255 << QString();
    QTest::newRow("Dotyczy 256") << "Dotyczy" << 256 << zaDlugi("DOTYCZY", 255);
    QTest::newRow("Uwagi 256") << "Uwagi" << 256 << zaDlugi("UWAGI", 255);
    QTest::newRow("ZNumer 21") << "ZNumer" << 21 << zaDlugi("ZNUMER", 20);
    // The contractor's text is cut to its column.
    QTest::newRow("Nazkon 400") << "Nazkon" << 400 << QString();
}

void TestZapisDokumentu::tekstDluzszyNizPole()
{
    QFETCH(QString, pole);
    QFETCH(int, dlugosc);
    QFETCH(QString, komunikat);
    Kasa k;
    k.rejestr.numEdycja = true;
    k.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto) VALUES (1, 'FV/1', 100)"));
    cash::DokumentKasowy d = Kasa::dokument(QStringLiteral("1"), d0105, zl(10));
    const QString tekst(dlugosc, u'ź');
    if (pole == "Numer")
        d.numer = QStringLiteral("1") + QString(dlugosc - 1, u'ź');
    else if (pole == "Dotyczy")
        d.dotyczy = tekst;
    else if (pole == "Uwagi")
        d.uwagi = tekst;
    else if (pole == "Nazkon")
        d.nazkon = tekst;
    else {
        d.zRodzaj = cash::kSprzedaz;
        d.zRejestr = 1;
        d.zNumer = tekst;
    }
    const W w = k.zapisz(d);
    QVERIFY(k.bledy.shown.empty());
    if (komunikat.isEmpty()) {
        QCOMPARE(w.stan, W::Zapisany);
        QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 1);
        return;
    }
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{komunikat});
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 0);
}

// Amounts and opening balances beyond what a register's balances can carry
// are refused at the save with a plain message, before anything is written.
void TestZapisDokumentu::kwotaPozaZakresem_data()
{
    QTest::addColumn<Money>("kwota");
    QTest::addColumn<Money>("saldoPocz");
    QTest::addColumn<QString>("komunikat");
    QTest::addColumn<int>("fokus");
    const Money max = cash::kKwotaMaks;
    const Money ogromna = Money::fromRaw(std::numeric_limits<qint64>::max() - 10);
    QTest::newRow("kwota najwieksza") << max << Money() << QString() << int(W::BrakPola);
    QTest::newRow("kwota za duza") << max + Money::fromRaw(100) << Money() << cash::KomunikatKwotaZaDuza()
                                   << int(W::PoleKwota);
    QTest::newRow("kwota z zakresu Money") << ogromna << Money() << cash::KomunikatKwotaZaDuza()
                                           << int(W::PoleKwota);
    QTest::newRow("ujemna kwota") << -ogromna << Money() << cash::KomunikatKwotaZaDuza() << int(W::PoleKwota);
    QTest::newRow("saldo za duze") << zl(1) << ogromna << cash::KomunikatSaldoPoczZaDuze() << int(W::BrakPola);
    QTest::newRow("saldo ujemne za duze") << zl(1) << -max - Money::fromRaw(100) << cash::KomunikatSaldoPoczZaDuze()
                                          << int(W::BrakPola);
    // Each within the range, but not the cash after them.
    QTest::newRow("saldo koncowe za duze") << max << zl(1) << cash::KomunikatSaldoKasyZaDuze() << int(W::BrakPola);
}

void TestZapisDokumentu::kwotaPozaZakresem()
{
    QFETCH(Money, kwota);
    QFETCH(Money, saldoPocz);
    QFETCH(QString, komunikat);
    QFETCH(int, fokus);
    Kasa k;
    const W w = k.zapisz(Kasa::dokument(QStringLiteral("1"), d0105, kwota, saldoPocz));
    QVERIFY(k.bledy.shown.empty());
    QVERIFY(k.bledy.shown.empty());
    if (komunikat.isEmpty()) {
        QCOMPARE(w.stan, W::Zapisany);
        return;
    }
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{komunikat});
    QCOMPARE(int(w.fokus), fokus);
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 0);
}

// After a document that takes the cash up to the limit, a receipt that
// would carry the register's balance past it is refused plainly (nothing
// written, no program error), while a payout is saved with the balances of
// the chain; so is a correction of an earlier document that would push the
// later balances past it. The new document comes last in its month, first
// in a month of its own, or before the month's last document.
void TestZapisDokumentu::saldoKasyPozaZakresem_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QStringList>("salda");   // after the payout of 10 zł
    const QString max = cash::kKwotaMaks.toPlainString();
    const QString max10 = (cash::kKwotaMaks - zl(10)).toPlainString();
    QTest::newRow("ostatni w miesiącu") << "8" << d1005
                                        << QStringList{"5 0.00/100.00", "7 100.00/" + max, "8 " + max + u'/' + max10};
    QTest::newRow("pierwszy w nowym miesiącu")
        << "1" << QDate(2024, 6, 3) << QStringList{"5 0.00/100.00", "7 100.00/" + max, "1 " + max + u'/' + max10};
    QTest::newRow("przed ostatnim w miesiącu")
        << "6" << d1005 << QStringList{"5 0.00/100.00", "6 100.00/90.00", "7 90.00/" + max10};
}

void TestZapisDokumentu::saldoKasyPozaZakresem()
{
    QFETCH(QString, numer);
    QFETCH(QDate, data);
    QFETCH(QStringList, salda);
    Kasa k;
    const Money max = cash::kKwotaMaks;
    k.dodaj(QStringLiteral("5"), d0105, zl(100));
    k.dodaj(QStringLiteral("7"), d0205, max - zl(100), zl(100));
    QCOMPARE(k.zapisz(Kasa::dokument(numer, data, zl(10), max)).stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::KomunikatSaldoKasyZaDuze()});
    QVERIFY(k.bledy.shown.empty());
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 2);
    k.dodaj(numer, data, zl(10), max, cash::kKW);
    QCOMPARE(k.salda(), salda);

    k.rozmowa.komunikaty.clear();
    cash::DokumentKasowy d = k.wczytaj(QStringLiteral("5"));
    d.kwota = zl(200);
    QCOMPARE(k.zapisz(d).stan, W::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::KomunikatSaldoKasyZaDuze()});
    QCOMPARE(k.salda(), salda);
    QVERIFY(k.bledy.shown.empty());
}

QTEST_MAIN(TestZapisDokumentu)
#include "tst_zapisdokumentu.moc"
