// The cash document save: its checks and messages, new documents and their
// numbers, corrections with their questions and the running balance, and a
// failure on the way that leaves nothing written.

#include "cash/zaplacono.h"
#include "kasatest.h"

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
    void rozliczenieZmienione();
    void bladWPolowieNicNieZostawia();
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
    QTest::newRow("tak") << int(QMessageBox::Yes)
                         << QStringList{"1 0.00/100.00", "2 100.00/170.00", "3 170.00/140.00"};
    QTest::newRow("nie") << int(QMessageBox::No)
                         << QStringList{"1 0.00/100.00", "2 100.00/150.00", "3 150.00/120.00"};
    QTest::newRow("anuluj") << int(QMessageBox::Cancel)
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
    k.rozmowa.trzy = {QMessageBox::StandardButton(odpowiedz)};
    const W w = k.zapisz(d);
    QCOMPARE(w.stan, odpowiedz == QMessageBox::Yes ? W::Zapisany : W::Rezygnacja);
    QCOMPARE(k.rozmowa.pytania, (QStringList{cash::PytanieZapiszZmiany(QStringLiteral("2")), cash::kPrzeliczycPytanie}));
    QCOMPARE(k.salda(), salda);
    if (odpowiedz == QMessageBox::Yes)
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

    // Declining the confirmation keeps the stored document.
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

QTEST_MAIN(TestZapisDokumentu)
#include "tst_zapisdokumentu.moc"
