// Cash reports made by hand: what a new report starts from, the save (new,
// correction, renumbering, the refusals and the questions) and the delete
// of the register's last report. Every stored report is checked against
// its documents recomputed in plain SQL.

#include "cash/raportkasowy.h"
#include "cash/usuniecie.h"
#include "kasatest.h"

using cash::RaportKasowy;
using W = cash::ZapisRaportuWynik;
using U = cash::UsuniecieRaportu;

namespace {

const QDate d0305(2024, 5, 3);
const QDate d0405(2024, 5, 4);
const QDate d0505(2024, 5, 5);
const QDate d0605(2024, 5, 6);
const QDate d1005(2024, 5, 10);

// Four documents: KP 100 (opening 50), KW 30, KP 20, KW 40.
struct KasaRaporty : Kasa {
    explicit KasaRaporty(const QString &szablon = QStringLiteral("Numer"), bool dokumenty = true)
        : Kasa(szablon)
    {
        if (!dokumenty)
            return;
        dodaj(QStringLiteral("1"), d0305, zl(100), zl(50));
        dodaj(QStringLiteral("2"), d0305, zl(30), Money(), cash::kKW);
        dodaj(QStringLiteral("3"), d0405, zl(20));
        dodaj(QStringLiteral("4"), d0505, zl(40), Money(), cash::kKW);
    }

    // The report as the editor holds it after choosing `doNumeru`: the
    // grid's count and sums from the documents it lists.
    RaportKasowy szkic(const QString &numer, const QDate &data, const QString &doNumeru,
                       const QString &dokNumer = QString())
    {
        RaportKasowy r;
        if (!dokNumer.isEmpty())
            r = *cash::RaportKasowyOdczyt(db(), rejestr.id, dokNumer);
        r.numer = numer;
        r.data = data;
        r.numerDo = doNumeru;
        const std::vector<cash::DokumentRaportu> dok = cash::RaportDokumenty(db(), rejestr.id, dokNumer, doNumeru);
        r.numerOd = dok.empty() ? QString() : dok.front().numer;
        r.liczba = int(dok.size());
        r.sumaMa = r.sumaWn = Money();
        for (const cash::DokumentRaportu &d : dok) {
            r.sumaMa += d.ma.value_or(Money());
            r.sumaWn += d.wn.value_or(Money());
        }
        if (!dok.empty()) {
            r.dataOd = dok.front().data;
            r.dataDo = dok.back().data;
        }
        return r;
    }

    W zapiszRaport(const RaportKasowy &r)
    {
        W w;
        cash::RaportKasowyZapisz(db(), r, rejestr, QStringLiteral("AD"), rozmowa, w);
        return w;
    }

    // "number from-to opening +receipts -payouts closing", Null sums "null".
    QStringList raporty()
    {
        QStringList out;
        const platform::db::RecordSet rs = db().snapshot(QStringLiteral(
            "SELECT Numer, Numerod, Numerdo, SaldoPocz, SumaMa, SumaWn, SaldoKonc FROM karap WHERE Indrka = ? "
            "ORDER BY rok, miesiac, Val(Numer), Numer"),
            {rejestr.id});
        auto kwota = [](const QVariant &v) {
            return v.isNull() ? QStringLiteral("null") : Money::fromRaw(v.toLongLong()).toPlainString();
        };
        for (const QVariantList &r : rs.rows())
            out << QStringLiteral("%1 %2-%3 %4 +%5 -%6 %7")
                       .arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), kwota(r.at(3)),
                            kwota(r.at(4)), kwota(r.at(5)), kwota(r.at(6)));
        return out;
    }
    QStringList linki()
    {
        QStringList out;
        const platform::db::RecordSet rs = db().snapshot(
            QStringLiteral("SELECT Numer, ifnull(nullif(Numrap, ''), 'null') FROM kadok ORDER BY Val(Numer)"));
        for (const QVariantList &r : rs.rows())
            out << r.at(0).toString() + u':' + r.at(1).toString();
        return out;
    }
    // The reports agree with their documents, recomputed in plain SQL.
    void zgodne()
    {
        const QStringList f = fixture::cashReportFindings(db(), rejestr.id);
        QVERIFY2(f.isEmpty(), qPrintable(f.join(u'|')));
    }
};

} // namespace

class TestRaportKasowy : public QObject {
    Q_OBJECT
private slots:
    void pierwszyIKolejny();
    void sumyZeroweINull();
    void poprawaZawezaZakres();
    void poprawaZeZmianaNumeru();
    void numerZajety();
    void odmowy_data();
    void odmowy();
    void dokumentyZmienioneWMiedzyczasie();
    void wczesniejszaData();
    void usuniecie();
};

// The first report opens at its first document's opening balance; the next
// at the last report's closing balance; each takes the free documents up to
// the chosen one.
void TestRaportKasowy::pierwszyIKolejny()
{
    KasaRaporty k;
    cash::StartRaportu s = cash::RaportStart(k.db(), k.rejestr.id);
    QVERIFY(s.ostatni.isEmpty());
    QCOMPARE(s.saldoPocz, std::optional<Money>(zl(50)));
    QCOMPARE(s.dokumenty, (QStringList{"1", "2", "3"} << "4"));

    W w = k.zapiszRaport(k.szkic(QStringLiteral("1"), d0405, QStringLiteral("2")));
    QCOMPARE(w.stan, W::Zapisany);
    QCOMPARE(w.tryb, QStringLiteral("Nowy"));
    QCOMPARE(k.raporty(), QStringList{"1 1-2 50.00 +100.00 -30.00 120.00"});
    QCOMPARE(k.linki(), (QStringList{"1:1", "2:1", "3:null", "4:null"}));

    // A document whose link was cleared to Null counts as free like one
    // with an empty text.
    k.db().execute(QStringLiteral("UPDATE kadok SET Numrap = '' WHERE Numer = '3'"));
    s = cash::RaportStart(k.db(), k.rejestr.id);
    QCOMPARE(s.ostatni, QStringLiteral("1"));
    QCOMPARE(s.saldoPocz, std::optional<Money>(zl(120)));
    QCOMPARE(s.dokumenty, (QStringList{"3", "4"}));
    w = k.zapiszRaport(k.szkic(QStringLiteral("2"), d0605, QStringLiteral("4")));
    QCOMPARE(w.stan, W::Zapisany);
    QCOMPARE(k.raporty(), (QStringList{"1 1-2 50.00 +100.00 -30.00 120.00", "2 3-4 120.00 +20.00 -40.00 100.00"}));
    k.zgodne();
    QCOMPARE(k.db().scalar(QStringLiteral("SELECT Indoso FROM karap WHERE Numer = '2'")).toString(),
             QStringLiteral("AD"));
    QCOMPARE(k.rozmowa.komunikaty, QStringList());
}

// Sums of 0 are stored as Null; a closing balance of 0 and a negative sum
// are stored as they are.
void TestRaportKasowy::sumyZeroweINull()
{
    KasaRaporty kr(QStringLiteral("Numer"), false);
    kr.dodaj(QStringLiteral("1"), d0305, zl(50), Money());
    kr.dodaj(QStringLiteral("2"), d0405, zl(50), Money(), cash::kKW);
    // A receipt stored negative by another program.
    fixture::addCashDoc(kr.db(), kr.rejestr.id, QStringLiteral("3"), d0505, -200000, QVariant(), 0, -200000);
    QCOMPARE(kr.zapiszRaport(kr.szkic(QStringLiteral("1"), d0305, QStringLiteral("1"))).stan, W::Zapisany);
    QCOMPARE(kr.zapiszRaport(kr.szkic(QStringLiteral("2"), d0405, QStringLiteral("2"))).stan, W::Zapisany);
    QCOMPARE(kr.zapiszRaport(kr.szkic(QStringLiteral("3"), d0505, QStringLiteral("3"))).stan, W::Zapisany);
    QCOMPARE(kr.raporty(), (QStringList{"1 1-1 0.00 +50.00 -null 50.00", "2 2-2 50.00 +null -50.00 0.00",
                                        "3 3-3 0.00 +-20.00 -null -20.00"}));
}

// Correcting the last report with an earlier last document lets the
// documents after it go, for the next report.
void TestRaportKasowy::poprawaZawezaZakres()
{
    KasaRaporty k;
    QCOMPARE(k.zapiszRaport(k.szkic(QStringLiteral("1"), d0405, QStringLiteral("4"))).stan, W::Zapisany);
    const RaportKasowy r = k.szkic(QStringLiteral("1"), d0405, QStringLiteral("2"), QStringLiteral("1"));
    QCOMPARE(r.liczba, 2);
    const W w = k.zapiszRaport(r);
    QCOMPARE(w.stan, W::Zapisany);
    QCOMPARE(w.tryb, QStringLiteral("Popraw"));
    QCOMPARE(k.rozmowa.pytania, QStringList{cash::PytanieRaportZmieniony(QStringLiteral("1"))});
    QCOMPARE(k.raporty(), QStringList{"1 1-2 50.00 +100.00 -30.00 120.00"});
    QCOMPARE(k.linki(), (QStringList{"1:1", "2:1", "3:null", "4:null"}));
    QCOMPARE(cash::RaportStart(k.db(), k.rejestr.id).dokumenty, (QStringList{"3", "4"}));
    k.zgodne();

    // "No" keeps everything.
    k.rozmowa.tak = {false};
    QCOMPARE(k.zapiszRaport(k.szkic(QStringLiteral("1"), d0405, QStringLiteral("4"), QStringLiteral("1"))).stan,
             W::Rezygnacja);
    QCOMPARE(k.linki(), (QStringList{"1:1", "2:1", "3:null", "4:null"}));
}

// With editable numbers a correction may renumber: the old row goes and its
// documents follow the new number.
void TestRaportKasowy::poprawaZeZmianaNumeru()
{
    KasaRaporty k;
    k.rejestr.numEdycja = true;
    QCOMPARE(k.zapiszRaport(k.szkic(QStringLiteral("1"), d0405, QStringLiteral("3"))).stan, W::Zapisany);
    const W w = k.zapiszRaport(k.szkic(QStringLiteral("7"), d0405, QStringLiteral("3"), QStringLiteral("1")));
    QCOMPARE(w.stan, W::Zapisany);
    QCOMPARE(w.numer, QStringLiteral("7"));
    QCOMPARE(k.raporty(), QStringList{"7 1-3 50.00 +120.00 -30.00 140.00"});
    QCOMPARE(k.linki(), (QStringList{"1:7", "2:7", "3:7", "4:null"}));
    k.zgodne();
}

// A new report typed with a stored report's number is refused; with the
// register's own locked numbering the next free number is taken instead.
void TestRaportKasowy::numerZajety()
{
    KasaRaporty k(QStringLiteral("Numer/Rok[4]"));
    QCOMPARE(k.zapiszRaport(k.szkic(QStringLiteral("1/2024"), d0305, QStringLiteral("2"))).stan, W::Zapisany);
    RaportKasowy r = k.szkic(QStringLiteral("1/2024"), d0405, QStringLiteral("3"));
    W w = k.zapiszRaport(r);
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(w.fokus, W::PoleNumer);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::kWprowadzNumerRaportu});
    QCOMPARE(k.linki(), (QStringList{"1:1/2024", "2:1/2024", "3:null", "4:null"}));

    r.numerTylkoDoOdczytu = true;
    w = k.zapiszRaport(r);
    QCOMPARE(w.stan, W::Zapisany);
    QCOMPARE(w.numer, QStringLiteral("2/2024"));
    QCOMPARE(k.linki(), (QStringList{"1:1/2024", "2:1/2024", "3:2/2024", "4:null"}));
    k.zgodne();
}

// Refusals: nothing is written and the user is told why.
void TestRaportKasowy::odmowy_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("komunikat");
    QTest::addColumn<int>("fokus");
    QTest::newRow("bez numeru") << "bez numeru" << cash::kWprowadzNumerRaportu << int(W::PoleNumer);
    QTest::newRow("bez daty") << "bez daty" << cash::kWprowadzDateRaportu << int(W::PoleData);
    QTest::newRow("bez dokumentów") << "bez dokumentow" << cash::kRaportBezDokumentow << int(W::BrakPola);
    QTest::newRow("zamknięty") << "zamkniety" << cash::KomunikatRaportZamkniety(QStringLiteral("1"))
                               << int(W::BrakPola);
    QTest::newRow("nie ostatni przy blokadzie")
        << "blokada" << cash::KomunikatRaportNieOstatni(QStringLiteral("1")) << int(W::BrakPola);
    QTest::newRow("zakres nie ostatniego") << "zakres" << cash::KomunikatRaportZakres(QStringLiteral("1"))
                                           << int(W::BrakPola);
    QTest::newRow("numer innego raportu") << "numer innego" << cash::kWprowadzNumerRaportu << int(W::PoleNumer);
}

void TestRaportKasowy::odmowy()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, komunikat);
    QFETCH(int, fokus);
    KasaRaporty k;
    k.rejestr.numEdycja = true;
    QCOMPARE(k.zapiszRaport(k.szkic(QStringLiteral("1"), d0305, QStringLiteral("2"))).stan, W::Zapisany);
    QCOMPARE(k.zapiszRaport(k.szkic(QStringLiteral("2"), d0405, QStringLiteral("3"))).stan, W::Zapisany);
    const QStringList przed = k.linki();
    const QStringList raportyPrzed = k.raporty();
    RaportKasowy r = k.szkic(QStringLiteral("3"), d0505, QStringLiteral("4"));
    if (przypadek == QLatin1String("bez numeru")) {
        r.numer = QStringLiteral("  ");
    } else if (przypadek == QLatin1String("bez daty")) {
        r.data = QDate();
    } else if (przypadek == QLatin1String("bez dokumentow")) {
        r = k.szkic(QStringLiteral("3"), d0505, QString());
        r.numerDo.clear();
        r.liczba = 0;
    } else if (przypadek == QLatin1String("zamkniety")) {
        k.db().execute(QStringLiteral("UPDATE karap SET wskzam = 1 WHERE Numer = '1'"));
        r = k.szkic(QStringLiteral("1"), d0305, QStringLiteral("2"), QStringLiteral("1"));
    } else if (przypadek == QLatin1String("blokada")) {
        k.rejestr.blokPopraw = true;
        r = k.szkic(QStringLiteral("1"), d0305, QStringLiteral("2"), QStringLiteral("1"));
    } else if (przypadek == QLatin1String("zakres")) {
        r = k.szkic(QStringLiteral("1"), d0305, QStringLiteral("1"), QStringLiteral("1"));
    } else if (przypadek == QLatin1String("numer innego")) {
        r = k.szkic(QStringLiteral("2"), d0305, QStringLiteral("2"), QStringLiteral("1"));
    }
    const W w = k.zapiszRaport(r);
    QCOMPARE(w.stan, W::Odrzucony);
    QCOMPARE(int(w.fokus), fokus);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{komunikat});
    QCOMPARE(k.linki(), przed);
    QCOMPARE(k.raporty(), raportyPrzed);
}

// The last document changed, went or joined another report after the
// editor read the documents: the save refuses and the editor reads again.
void TestRaportKasowy::dokumentyZmienioneWMiedzyczasie()
{
    KasaRaporty k;
    RaportKasowy r = k.szkic(QStringLiteral("1"), d0505, QStringLiteral("3"));
    // Another user deletes the last chosen document.
    k.db().execute(QStringLiteral("DELETE FROM kadok WHERE Numer = '3'"));
    W w = k.zapiszRaport(r);
    QCOMPARE(w.stan, W::Odrzucony);
    QVERIFY(w.odswiez);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::kRaportDokumentyZmienione});
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM karap")), 0);

    // An amount changed within the range.
    r = k.szkic(QStringLiteral("1"), d0505, QStringLiteral("2"));
    k.db().execute(QStringLiteral("UPDATE kadok SET Wn = 310000 WHERE Numer = '2'"));
    QCOMPARE(k.zapiszRaport(r).stan, W::Odrzucony);
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Numrap IS NOT NULL AND Numrap <> ''")), 0);
}

// A new report dated before the last report: the question defaults to No
// and keeps everything; Yes saves it and the reports follow their
// documents again.
void TestRaportKasowy::wczesniejszaData()
{
    KasaRaporty k;
    QCOMPARE(k.zapiszRaport(k.szkic(QStringLiteral("1"), d1005, QStringLiteral("2"))).stan, W::Zapisany);
    k.rozmowa.tak = {false};
    W w = k.zapiszRaport(k.szkic(QStringLiteral("2"), d0505, QStringLiteral("4")));
    QCOMPARE(w.stan, W::Rezygnacja);
    QCOMPARE(w.fokus, W::PoleData);
    QCOMPARE(k.rozmowa.pytania, QStringList{cash::PytanieRaportWczesniejszaData(d1005)});
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM karap")), 1);
    k.rozmowa.tak = {true};
    w = k.zapiszRaport(k.szkic(QStringLiteral("2"), d0505, QStringLiteral("4")));
    QCOMPARE(w.stan, W::Zapisany);
    QCOMPARE(k.linki(), (QStringList{"1:1", "2:1", "3:2", "4:2"}));
    QCOMPARE(k.db().scalar(QStringLiteral("SELECT SaldoPocz FROM karap WHERE Numer = '2'")).toLongLong(),
             zl(120).raw());
}

// Only the register's last report (latest year, month and number) may be
// deleted; its documents become free. An earlier one offers its editing.
void TestRaportKasowy::usuniecie()
{
    KasaRaporty k(QStringLiteral("Numer/Miesiąc/Rok[4]"));
    k.db().execute(QStringLiteral("UPDATE swrka SET NumMiesieczna = 1"));
    QCOMPARE(k.zapiszRaport(k.szkic(QStringLiteral("1/05/2024"), d0405, QStringLiteral("2"))).stan, W::Zapisany);
    // The next one in June: the last of its month and of the register.
    QCOMPARE(k.zapiszRaport(k.szkic(QStringLiteral("1/06/2024"), QDate(2024, 6, 1), QStringLiteral("4"))).stan,
             W::Zapisany);

    // "1/05/2024" is the last of May's numbering but not the register's last.
    k.rozmowa.tak = {false};
    U u = cash::RaportKasowyUsun(k.db(), k.rejestr, QStringLiteral("1/05/2024"), false, k.rozmowa);
    QCOMPARE(u.stan, U::Rezygnacja);
    QCOMPARE(k.rozmowa.pytania, QStringList{cash::PytanieTylkoOstatni(QStringLiteral("1/06/2024"))});
    k.rozmowa.tak = {true};
    QCOMPARE(cash::RaportKasowyUsun(k.db(), k.rejestr, QStringLiteral("1/05/2024"), false, k.rozmowa).stan,
             U::Popraw);
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM karap")), 2);

    // A view-only user and a closed month are refused.
    QCOMPARE(cash::RaportKasowyUsun(k.db(), k.rejestr, QStringLiteral("1/06/2024"), true, k.rozmowa).stan,
             U::Odrzucony);
    k.db().execute(QStringLiteral("UPDATE karap SET wskzam = 1 WHERE Numer = '1/06/2024'"));
    QCOMPARE(cash::RaportKasowyUsun(k.db(), k.rejestr, QStringLiteral("1/06/2024"), false, k.rozmowa).stan,
             U::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty.last(), cash::kUsunZamkniety);
    k.db().execute(QStringLiteral("UPDATE karap SET wskzam = 0"));

    k.rozmowa.pytania.clear();
    u = cash::RaportKasowyUsun(k.db(), k.rejestr, QStringLiteral("1/06/2024"), false, k.rozmowa);
    QCOMPARE(u.stan, U::Usuniety);
    QCOMPARE(k.rozmowa.pytania, QStringList{cash::PytanieUsunRaport(QStringLiteral("1/06/2024"))});
    QCOMPARE(k.linki(), (QStringList{"1:1/05/2024", "2:1/05/2024", "3:null", "4:null"}));
    QCOMPARE(k.raporty(), QStringList{"1/05/2024 1-2 50.00 +100.00 -30.00 120.00"});
    k.zgodne();
    // Gone meanwhile: told, nothing else.
    QCOMPARE(cash::RaportKasowyUsun(k.db(), k.rejestr, QStringLiteral("1/06/2024"), false, k.rozmowa).stan, U::Brak);
}

QTEST_GUILESS_MAIN(TestRaportKasowy)
#include "tst_raportkasowy.moc"
