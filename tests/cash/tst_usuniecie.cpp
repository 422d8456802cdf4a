// The delete of a cash document: the refusals and questions in their order,
// the last document of the register, a document in the middle with the
// chain after it, the first document, the cash report it belonged to, the
// paid amount of the document it settled, and a view-only user. Each case
// checks the database in plain SQL afterwards: every chain, every report
// and every paid amount.

#include "cash/usuniecie.h"
#include "kasatest.h"

using cash::UsuniecieDokumentu;
using U = UsuniecieDokumentu;

namespace {

const QDate d0105(2024, 5, 1);
const QDate d0205(2024, 5, 2);
const QDate d0305(2024, 5, 3);
const QDate d0106(2024, 6, 1);

// "" when every document's opening balance is the closing balance of the
// one before it and every row balances; otherwise the first fault.
QString lancuch(platform::db::Database &db, qint32 indrka)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Numer, SaldoPocz, ifnull(Ma, 0), ifnull(Wn, 0), SaldoKonc FROM kadok WHERE Indrka = ? "
                       "ORDER BY rok, miesiac, Val(Numer), Numer"),
        {indrka});
    qint64 poprzedni = 0;
    bool pierwszy = true;
    for (const QVariantList &r : rs.rows()) {
        const qint64 pocz = r[1].toLongLong();
        if (!pierwszy && pocz != poprzedni)
            return QStringLiteral("saldo początkowe ") + r[0].toString();
        if (r[4].toLongLong() != pocz + r[2].toLongLong() - r[3].toLongLong())
            return QStringLiteral("saldo wiersza ") + r[0].toString();
        poprzedni = r[4].toLongLong();
        pierwszy = false;
    }
    return {};
}

// "" when every cash report's sums and balances are those of its documents.
QString raporty(platform::db::Database &db, qint32 indrka)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT r.Numer, ifnull(r.SumaMa, 0) = ifnull((SELECT sum(Ma) FROM kadok k WHERE k.Indrka = r.Indrka "
                       "AND k.Numrap = r.Numer), 0) AND ifnull(r.SumaWn, 0) = ifnull((SELECT sum(Wn) FROM kadok k "
                       "WHERE k.Indrka = r.Indrka AND k.Numrap = r.Numer), 0) AND r.SaldoPocz = (SELECT SaldoPocz FROM "
                       "kadok k WHERE k.Indrka = r.Indrka AND k.Numrap = r.Numer ORDER BY rok, miesiac, Val(Numer), "
                       "Numer LIMIT 1) AND r.SaldoKonc = r.SaldoPocz + ifnull(r.SumaMa, 0) - ifnull(r.SumaWn, 0) "
                       "FROM karap r WHERE r.Indrka = ?"),
        {indrka});
    for (const QVariantList &r : rs.rows())
        if (r[1].toLongLong() != 1)
            return QStringLiteral("raport ") + r[0].toString();
    return {};
}

} // namespace

class TestUsuniecie : public QObject {
    Q_OBJECT
private slots:
    void odmowyIPytania_data();
    void odmowyIPytania();
    void ostatni();
    void srodkowyPrzeliczaLancuch();
    void pierwszyPrzekazujeStanKasy();
    void ostatniWRejestrzeNieWOkresie();
    void raportDzienny_data();
    void raportDzienny();
    void rozliczenie();
    void usunietyWMiedzyczasie();
};

// The checks come in their order: the right, the closed month, the last
// document, the cash report, the confirmation. Nothing changes.
void TestUsuniecie::odmowyIPytania_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<int>("stan");
    QTest::addColumn<QStringList>("pokazane");
    const QString tylko2 = cash::PytanieTylkoOstatni(QStringLiteral("2"));
    QTest::newRow("tylko do odczytu") << "tylko do odczytu" << "2" << int(U::Odrzucony)
                                      << QStringList{cash::kBrakPrawaKasa};
    // Closed before not-last: the closed-month message even for the last.
    QTest::newRow("zamkniety ostatni") << "zamkniety" << "2" << int(U::Odrzucony)
                                       << QStringList{cash::kUsunZamkniety};
    QTest::newRow("nie ostatni, nie") << "nie" << "1" << int(U::Rezygnacja) << QStringList{tylko2};
    QTest::newRow("nie ostatni, popraw") << "tak" << "1" << int(U::Popraw) << QStringList{tylko2};
    QTest::newRow("edycja numeru, nie") << "edycja nie" << "1" << int(U::Rezygnacja)
                                        << QStringList{cash::kUsunEdycjaNumeru};
    // With daily reports the correction is offered only for a document of
    // the last report: one of an earlier day's report opens for viewing only,
    // so the user is told why instead.
    QTest::newRow("raport dzienny, ostatni raport") << "dzienny" << "1" << int(U::Popraw) << QStringList{tylko2};
    QTest::newRow("raport dzienny, wczesniejszy raport")
        << "dzienny wczesniejszy" << "1" << int(U::Odrzucony)
        << QStringList{cash::KomunikatTylkoOstatniBezPoprawy(
               QStringLiteral("2"),
               QStringLiteral("Dokument należy do raportu kasowego nr 1 i nie może zostać zmieniony: przy "
                              "automatycznym tworzeniu dziennych raportów kasowych zmieniać można tylko dokumenty "
                              "ostatniego raportu kasowego."))};
    // A register whose last document alone may be corrected.
    QTest::newRow("tylko ostatni poprawiany") << "blokada poprawy" << "1" << int(U::Odrzucony)
                                              << QStringList{cash::KomunikatTylkoOstatniBezPoprawy(
                                                     QStringLiteral("2"), cash::KomunikatNieOstatni(QStringLiteral("1")))};
    // The last-document question comes before the report refusal.
    QTest::newRow("w raporcie") << "raport" << "2" << int(U::Odrzucony)
                                << QStringList{cash::KomunikatUsunRaport(QStringLiteral("R1"))};
    QTest::newRow("potwierdzenie nie") << "potwierdzenie nie" << "2" << int(U::Rezygnacja)
                                       << QStringList{cash::PytanieUsunDokument(QStringLiteral("KW"),
                                                                                QStringLiteral("2"))};
}

void TestUsuniecie::odmowyIPytania()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, numer);
    QFETCH(int, stan);
    QFETCH(QStringList, pokazane);
    Kasa k;
    k.rejestr.autoRaport = przypadek.startsWith(QLatin1String("dzienny"));
    k.rejestr.blokPopraw = przypadek == "blokada poprawy";
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    k.dodaj(QStringLiteral("2"), przypadek == "dzienny" ? d0105 : d0205, zl(30), zl(100), cash::kKW);
    bool tylkoOdczyt = false;
    if (przypadek == "tylko do odczytu")
        tylkoOdczyt = true;
    else if (przypadek == "zamkniety")
        k.db().execute(QStringLiteral("UPDATE kadok SET wskzam = 1"));
    else if (przypadek == "nie" || przypadek == "potwierdzenie nie")
        k.rozmowa.tak = {false};
    else if (przypadek == "edycja nie") {
        k.rejestr.numEdycja = true;
        k.rozmowa.tak = {false};
    } else if (przypadek == "raport")
        k.db().execute(QStringLiteral("UPDATE kadok SET Numrap = 'R1' WHERE Numer = '2'"));
    const QStringList przed = k.salda();

    const U w = cash::UsunDokumentKasowy(k.db(), k.rejestr, numer, QStringLiteral("AD"), tylkoOdczyt, k.rozmowa);
    QCOMPARE(int(w.stan), stan);
    QCOMPARE(k.rozmowa.komunikaty + k.rozmowa.pytania, pokazane);
    QCOMPARE(k.salda(), przed);
    QVERIFY(k.bledy.shown.empty());
}

void TestUsuniecie::ostatni()
{
    Kasa k;
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    k.dodaj(QStringLiteral("2"), d0205, zl(30), zl(100), cash::kKW);
    const U w = cash::UsunDokumentKasowy(k.db(), k.rejestr, QStringLiteral("2"), QStringLiteral("AD"), false, k.rozmowa);
    QCOMPARE(w.stan, U::Usuniety);
    QCOMPARE(k.rozmowa.pytania, QStringList{cash::PytanieUsunDokument(QStringLiteral("KW"), QStringLiteral("2"))});
    QCOMPARE(k.salda(), QStringList{QStringLiteral("1 0.00/100.00")});
}

// With number editing the user may delete a document before the last one:
// the documents after it follow the one before it, in the same transaction.
void TestUsuniecie::srodkowyPrzeliczaLancuch()
{
    Kasa k;
    k.rejestr.numEdycja = true;
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    k.dodaj(QStringLiteral("2"), d0205, zl(50), zl(100));
    k.dodaj(QStringLiteral("3"), d0305, zl(30), zl(150), cash::kKW);
    k.dodaj(QStringLiteral("4"), d0106, zl(5), zl(120));
    k.rozmowa.pytania.clear();
    const U w = cash::UsunDokumentKasowy(k.db(), k.rejestr, QStringLiteral("2"), QStringLiteral("AD"), false, k.rozmowa);
    QCOMPARE(w.stan, U::Usuniety);
    QCOMPARE(k.rozmowa.pytania.size(), 2);   // number editing, then the confirmation
    // The question says what the delete will do: no mismatch is left.
    QCOMPARE(k.rozmowa.pytania.first(),
             QStringLiteral("Ustawiona jest opcja edycji numeru przez użytkownika. Program nie może stwierdzić czy "
                            "usuwany dokument jest ostatnim dokumentem w rejestrze. Jeżeli nie jest ostatnim, stany "
                            "kasy dokumentów następujących po nim i raportów kasowych, do których należą, zostaną "
                            "przeliczone. Usunąć dokument?"));
    QCOMPARE(k.salda(), (QStringList{"1 0.00/100.00", "3 100.00/70.00", "4 70.00/75.00"}));
    QCOMPARE(lancuch(k.db(), k.rejestr.id), QString());
}

void TestUsuniecie::pierwszyPrzekazujeStanKasy()
{
    Kasa k;
    k.rejestr.numEdycja = true;
    k.dodaj(QStringLiteral("1"), d0105, zl(100), zl(500));
    k.dodaj(QStringLiteral("2"), d0205, zl(30), zl(600), cash::kKW);
    const U w = cash::UsunDokumentKasowy(k.db(), k.rejestr, QStringLiteral("1"), QStringLiteral("AD"), false, k.rozmowa);
    QCOMPARE(w.stan, U::Usuniety);
    QCOMPARE(k.salda(), QStringList{QStringLiteral("2 500.00/470.00")});
}

// With monthly numbering the last document of May's numbering is not the
// register's last when June has one: it is not deleted as the last.
void TestUsuniecie::ostatniWRejestrzeNieWOkresie()
{
    Kasa k(QStringLiteral("Numer/Miesiąc"));
    k.db().execute(QStringLiteral("UPDATE swrka SET NumMiesieczna = 1"));
    k.dodaj(QStringLiteral("1/05"), d0105, zl(100));
    k.dodaj(QStringLiteral("1/06"), d0106, zl(30), zl(100), cash::kKW);
    k.rozmowa.tak = {false};
    const U w =
        cash::UsunDokumentKasowy(k.db(), k.rejestr, QStringLiteral("1/05"), QStringLiteral("AD"), false, k.rozmowa);
    QCOMPARE(w.stan, U::Rezygnacja);
    QCOMPARE(k.rozmowa.pytania, QStringList{cash::PytanieTylkoOstatni(QStringLiteral("1/06"))});
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 2);
}

// With automatic daily reports: the day's only document takes its report
// with it; one of several leaves the report rebuilt; one of an earlier day
// (number editing) leaves the later reports' balances following.
void TestUsuniecie::raportDzienny_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QStringList>("raportyPo");   // report: opening/receipts/payouts/closing
    QTest::newRow("jedyny dnia") << "3" << QStringList{"1 0.00/150.00/0.00/150.00"};
    QTest::newRow("jeden z dwoch") << "2" << QStringList{"1 0.00/100.00/0.00/100.00", "2 100.00/0.00/30.00/70.00"};
    QTest::newRow("wczesniejszy dzien") << "1"
                                        << QStringList{"1 0.00/50.00/0.00/50.00", "2 50.00/0.00/30.00/20.00"};
}

void TestUsuniecie::raportDzienny()
{
    QFETCH(QString, numer);
    QFETCH(QStringList, raportyPo);
    Kasa k(QStringLiteral("Numer"));
    k.rejestr.autoRaport = true;
    k.rejestr.numEdycja = true;
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    k.dodaj(QStringLiteral("2"), d0105, zl(50), zl(100));
    k.dodaj(QStringLiteral("3"), d0205, zl(30), zl(150), cash::kKW);
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM karap")), 2);

    const U w = cash::UsunDokumentKasowy(k.db(), k.rejestr, numer, QStringLiteral("AD"), false, k.rozmowa);
    QCOMPARE(w.stan, U::Usuniety);
    QStringList stan;
    const platform::db::RecordSet rs = k.db().snapshot(
        QStringLiteral("SELECT Numer, SaldoPocz, ifnull(SumaMa, 0), ifnull(SumaWn, 0), SaldoKonc FROM karap ORDER BY Numer"));
    for (const QVariantList &r : rs.rows())
        stan << r[0].toString() + u' ' + Money::fromRaw(r[1].toLongLong()).toPlainString() + u'/'
                + Money::fromRaw(r[2].toLongLong()).toPlainString() + u'/'
                + Money::fromRaw(r[3].toLongLong()).toPlainString() + u'/'
                + Money::fromRaw(r[4].toLongLong()).toPlainString();
    QCOMPARE(stan, raportyPo);
    QCOMPARE(lancuch(k.db(), k.rejestr.id), QString());
    QCOMPARE(raporty(k.db(), k.rejestr.id), QString());
}

// The sales document the deleted receipt settled keeps only what the other
// rows paid.
void TestUsuniecie::rozliczenie()
{
    Kasa k;
    k.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto) VALUES (3, 'F1', 2000000)"));
    for (const char *nr : {"1", "2"}) {
        cash::DokumentKasowy d = Kasa::dokument(QString::fromLatin1(nr), d0105, zl(nr[0] == '1' ? 50 : 70),
                                                nr[0] == '1' ? zl(0) : zl(50));
        d.zRodzaj = cash::kSprzedaz;
        d.zRejestr = 3;
        d.zNumer = QStringLiteral("F1");
        QCOMPARE(k.zapisz(d).stan, cash::ZapisDokumentuWynik::Zapisany);
    }
    QCOMPARE(k.ile(QStringLiteral("SELECT Zaplacono FROM fadok")), 1200000);
    const U w = cash::UsunDokumentKasowy(k.db(), k.rejestr, QStringLiteral("2"), QStringLiteral("AD"), false, k.rozmowa);
    QCOMPARE(w.stan, U::Usuniety);
    QCOMPARE(k.ile(QStringLiteral("SELECT Zaplacono FROM fadok")), 500000);
}

// Deleted by another user between the list and the question: told, nothing
// else happens.
void TestUsuniecie::usunietyWMiedzyczasie()
{
    Kasa k;
    k.dodaj(QStringLiteral("1"), d0105, zl(100));
    const U w = cash::UsunDokumentKasowy(k.db(), k.rejestr, QStringLiteral("7"), QStringLiteral("AD"), false, k.rozmowa);
    QCOMPARE(w.stan, U::Brak);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::KomunikatDokumentUsuniety(QStringLiteral("7"))});
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 1);
}

QTEST_GUILESS_MAIN(TestUsuniecie)
#include "tst_usuniecie.moc"
