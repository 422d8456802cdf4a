// The transfer list and the transfer picker driven offscreen: the list of
// the current register and month with its quick filters and sum row, the
// row refresh after a save that keeps an applied filter, the deletion, the
// rights that gate New and Delete, and the picker's hand-over to the
// editor.

#include "oknaprzelewow.h"
#include "forms_common/grid/gridmodel.h"
#include "transfers/forms/dajBAPBK.h"
#include "transfers/forms/karBAPBK.h"
#include "dictionaries/dajSWKON.h"

#include <QTableView>
#include <QTableWidget>

using namespace transfers;
using forms_common::KarOkno;

namespace {

void dodaj(platform::db::Database &db, const QString &numer, const QDate &data, const QString &rodzaj,
           const QString &nazwa, qint64 zlote)
{
    db.execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, KonRachLk, KonRachBank, "
               "KonRachunek, Kwota, Indrch, Tytulem, Indoso, Datazap) VALUES (1, ?, ?, ?, ?, ?, ?, '60', '10201026', "
               "'0000042270201111', ?, 1, 'Tytuł', 'JK', '2024-01-01 00:00:00')",
               {numer, data, data.month(), data.year(), rodzaj, nazwa, zlote * 10000});
}

QStringList numery(KarOkno *w)
{
    QStringList n;
    for (int r = 0; r < w->DataSource()->rowCount(); ++r)
        n << w->DataSource()->rowValues(r).at(2).toString();
    return n;
}

struct Lista {
    Srodowisko s;
    std::unique_ptr<karBAPBK> w;
    explicit Lista(const QString &poziom = QStringLiteral("E+W")) : s({}, poziom)
    {
        auto &db = s.db();
        dodaj(db, "1", QDate(2024, 3, 1), "Standard", "Alfa", 100);
        dodaj(db, "2", QDate(2024, 3, 2), "Podatek", "Urząd Skarbowy", 200);
        dodaj(db, "3", QDate(2024, 3, 3), "Standard", "Beta", 300);
        dodaj(db, "4", QDate(2024, 4, 1), "Standard", "Alfa", 400);
        s.zalogowany.okres(3, 2024);
        w = std::make_unique<karBAPBK>();
        w->show();
    }
};

// The rights by register: the transfer register 1 may only be viewed.
class KontekstPodgladuRejestru : public core::KontekstStaly {
public:
    using KontekstStaly::KontekstStaly;
    bool tylkoOdczyt(const QString &tabela, int id) override
    {
        return tabela == QLatin1String("swrpb") && id == 1;
    }
};

} // namespace

class TestKarBapbk : public QObject {
    Q_OBJECT
private slots:
    void lista();
    void nowyPrzelewZKlawiatury();
    void odbiorcaZWyboruKontrahenta();
    void przekazanieZRozrachunkow();
    void odswiezenieWierszaZachowujeFiltr();
    void usuwanie();
    void prawa();
    void podgladRejestruTylkoDoOdczytu();
    void wybor();
    void wyborTylkoDostepneRejestry();
};

void TestKarBapbk::lista()
{
    Lista l;
    QCOMPARE(l.w->windowTitle(), QString("Kartoteka przelewów"));
    // The default order "1" is the kind's text.
    QCOMPARE(l.w->SortOrder(), QString("1"));
    QCOMPARE(numery(l.w.get()), QStringList({"2", "1", "3"}));
    QCOMPARE(l.w->grid()->model()->headerData(11, Qt::Horizontal).toString(), QString("Kwota"));
    zdjecie(l.w.get(), "karBAPBK");
    // Choosing a kind lists it at once.
    l.w->cmbRodzaj->setValue(kPodatek);
    emit l.w->cmbRodzaj->userEdited();
    QCOMPARE(numery(l.w.get()), QStringList({"2"}));
    QCOMPARE(l.w->FiltrOpis(), QString("Rodzaj = Podatek; Okres obliczeniowy = 3.2024; "));
    l.w->cmbRodzaj->setValue(QVariant());
    wpisz(l.w->txtNazkon, "alf");
    QTest::keyClick(l.w->txtNazkon, Qt::Key_Return);
    QCOMPARE(numery(l.w.get()), QStringList({"1"}));
    // No period: every month.
    l.w->txtNazkon->clear();
    l.s.zalogowany.okres(0, 0);
    l.w->MonthChange();
    QCOMPARE(l.w->DataSource()->rowCount(), 4);
    // The sum row: the count under "Rodzaj", the total under "Kwota".
    l.w->KarSumuj(true);
    QTRY_COMPARE(l.w->gridSuma()->item(0, 1) ? l.w->gridSuma()->item(0, 1)->text() : QString(), QString("4"));
    QCOMPARE(l.w->gridSuma()->item(0, 12)->text(), QString("1 000,00"));
}

void TestKarBapbk::nowyPrzelewZKlawiatury()
{
    Lista l;
    QTest::mouseClick(l.w->cmdNowy, Qt::LeftButton);
    dokBAPBK *e = l.w->edytor();
    QVERIFY(e);
    QTRY_VERIFY(e->isVisible());
    QCOMPARE(e->windowTitle(), kTytulNowy);
    QCOMPARE(e->txtNumer->text(), QString("5"));
    e->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(e));
    // The record date typed over the proposal; leaving it gives the transfer
    // date too.
    e->txtData->setFocus();
    QTest::keyClick(e->txtData, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e->txtData, "20.03.2024");
    QTest::keyClick(e->txtData, Qt::Key_Tab);
    QTRY_COMPARE(e->txtDataprz->date(), QDate(2024, 3, 20));
    e->txtKwota->setFocus();
    QTest::keyClicks(e->txtKwota, "1250,40");
    e->txtKonNazwa->setFocus();
    QTest::keyClicks(e->txtKonNazwa, "Gamma S.A.");
    e->txtKonAdres->setFocus();
    pisz(e->txtKonAdres, "31-000 Kraków Rynek 1");
    e->txtKonRachLk->setFocus();
    QTest::keyClicks(e->txtKonRachLk, "60");
    e->txtKonRachBank->setFocus();
    QTest::keyClicks(e->txtKonRachBank, "10201026");
    e->txtKonRachunek->setFocus();
    QTest::keyClicks(e->txtKonRachunek, "0000 0422 7020 1111");
    e->txtTytul->setFocus();
    QTest::keyClicks(e->txtTytul, "FV 7/2024");
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!e->isVisible(), 10000);
    // Transfer 4 of April is later: the date question, answered Yes.
    QCOMPARE(l.s.ask.pytania, QStringList({PytanieWczesniejszaData(QDate(2024, 4, 1))}));
    const platform::db::RecordSet rs = l.s.db().snapshot("SELECT * FROM bapbk WHERE Numer = '5'");
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("Rodzaj"), QString("Standard"));
    QCOMPARE(rs.integer("Kwota"), 12504000);
    QCOMPARE(rs.text("KonNazwa"), QString("Gamma S.A."));
    QCOMPARE(rs.text("KonRachLk") + rs.text("KonRachBank") + rs.text("KonRachunek"),
             QString("60102010260000042270201111"));
    QCOMPARE(rs.text("Rachunek"), QString("0000071219812874"));
    QCOMPARE(rs.text("Tytulem"), QString("FV 7/2024"));
    QCOMPARE(rs.value("Data").toDate(), QDate(2024, 3, 20));
    // The list shows it and stands on it.
    QTRY_VERIFY(numery(l.w.get()).contains("5"));
    QCOMPARE(l.w->DataSource()->rowValues(l.w->biezacyWiersz()).at(2).toString(), QString("5"));
}

void TestKarBapbk::odbiorcaZWyboruKontrahenta()
{
    Srodowisko s;
    Okno o;
    QTest::mouseClick(o->cmdWpiszKon, Qt::LeftButton);
    dictionaries::dajSWKON *k = dictionaries::dajSWKON::Zaladowany();
    QVERIFY(k);
    QTRY_VERIFY(k->isVisible());
    k->KarSetRow(1);
    QTest::mouseClick(k->cmdWpisz, Qt::LeftButton);
    QTRY_VERIFY(!k->isVisible());
    QCOMPARE(o->txtKonNazwa->text(), QString("Alfa sp. z o.o."));
    QCOMPARE(o->txtKonAdres->text(), QString("00-001 Kraków Długa 1"));
    QCOMPARE(o->txtKonRachLk->text() + '|' + o->txtKonRachBank->text() + '|' + o->txtKonRachunek->text(),
             QString("60|10201026|0000042270201111"));
    QCOMPARE(o->odbiorcaIndkon(), 1);
    // Without the source-document frame the payee stays free to edit.
    QVERIFY(!o->odbiorcaStaly());
    QVERIFY(o->txtKonAdres->isEnabled());
    k->close();
}

void TestKarBapbk::przekazanieZRozrachunkow()
{
    Srodowisko s({"XH"});
    auto &db = s.db();
    db.execute("INSERT INTO swrza (Nazwa) VALUES ('Zakupy')");
    db.execute("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Data, Indkon, Nazkon, Adrkon, WartBrutto, rok, "
               "miesiac) VALUES (1, '7', 'F/77', 'FZ', '2024-03-05', 1, 'Alfa', 'Adres', 2460000, 2024, 3)");
    s.zalogowany.okres(3, 2024);
    dokBAPBK *e = karBAPBK::NowyPrzelewZDokumentu("ZAK", 1, "7");
    QVERIFY(e);
    QTRY_VERIFY(e->isVisible());
    QCOMPARE(e->cmbRodzaj->text(), QString("Standard"));
    QCOMPARE(e->cmbZNumer->value().toString(), QString("7"));
    QCOMPARE(e->txtKwota->money(), Money::fromUnits(246));
    QCOMPARE(e->txtKonNazwa->text(), QString("Alfa sp. z o.o."));
    QCOMPARE(e->txtTytul->toPlainText(), QString("FZ Nr F/77 z dnia 05.03.2024"));
    // A document that is not offered leaves no document and no amount.
    QVERIFY(!e->NowyZDokumentu("ZAK", 1, "8"));
    QVERIFY(e->cmbZNumer->value().isNull());
    QVERIFY(!e->txtKwota->money());
    delete e;
    delete karBAPBK::Zaladowany();
}

void TestKarBapbk::odswiezenieWierszaZachowujeFiltr()
{
    Lista l;
    l.w->KarRefresh(true, QStringLiteral(" And ( bapbk.KonNazwa Like 'Alfa*' )"), {}, QStringLiteral("Alfa ; "),
                    QStringLiteral("Tylko Alfa"));
    QCOMPARE(numery(l.w.get()), QStringList({"1"}));
    // A correction saved in the editor refreshes the list with the filter kept.
    QTest::mouseClick(l.w->cmdPopraw, Qt::LeftButton);
    dokBAPBK *e = l.w->edytor();
    QVERIFY(e);
    QTRY_VERIFY(e->isVisible());
    QCOMPARE(e->txtNumer->text(), QString("1"));
    e->txtKwota->setMoney(platform::Money::fromUnits(150));
    QTest::mouseClick(e->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(!e->isVisible(), qPrintable(l.s.ask.texts().join('|') + l.s.bledy.procedures().join('|')),
                              10000);
    QCOMPARE(l.w->Filtr().nazwa, QString("Tylko Alfa"));
    QCOMPARE(numery(l.w.get()), QStringList({"1"}));
    QCOMPARE(l.w->biezacyWiersz(), 0);
    QCOMPARE(l.s.db().scalar("SELECT Kwota FROM bapbk WHERE Numer = '1'").toLongLong(), 1500000);
}

void TestKarBapbk::usuwanie()
{
    Lista l;
    l.w->setBiezacyWiersz(1);   // transfer 1, not the last of the year
    l.s.ask.odpowiedzi = {false};
    QTest::mouseClick(l.w->cmdUsun, Qt::LeftButton);
    QCOMPARE(l.s.ask.pytania.back(), PytanieUsunTylkoOstatni("4"));
    QCOMPARE(l.w->DataSource()->rowCount(), 3);
    l.s.db().execute("DELETE FROM bapbk WHERE Numer = '4'");
    l.w->KarRefresh(false);
    l.w->setBiezacyWiersz(2);   // transfer 3, now the last
    l.s.ask.odpowiedzi = {true};
    QTest::mouseClick(l.w->cmdUsun, Qt::LeftButton);
    QCOMPARE(l.s.ask.pytania.back(), PytanieUsunPrzelew("3"));
    QCOMPARE(numery(l.w.get()), QStringList({"2", "1"}));
}

void TestKarBapbk::prawa()
{
    Lista l;
    l.s.kontekst.widokTylko = true;
    l.w->RejestrChange();
    QVERIFY(!l.w->cmdNowy->isEnabled());
    QVERIFY(!l.w->cmdUsun->isEnabled());
    l.w->cmdNowy_Click();
    l.w->cmdUsun_Click();
    QVERIFY(!l.w->edytor());
    QCOMPARE(l.w->DataSource()->rowCount(), 3);
    // A transfer still opens to be looked at, without a save.
    l.w->cmdPopraw_Click();
    QVERIFY(l.w->edytor());
    QTRY_VERIFY(l.w->edytor()->isVisible());
    QVERIFY(!l.w->edytor()->cmdZapisz->isEnabled());
}

// A register the user may only view (the right of that register, not of
// everything): its transfer opens for viewing, its caption saying so, every
// field and "Zapisz" disabled; New and Delete are not offered.
void TestKarBapbk::podgladRejestruTylkoDoOdczytu()
{
    Lista l;
    KontekstPodgladuRejestru kontekst(&l.s.db(), false, &l.s.ask);
    core::KontekstZakres zakres(kontekst);
    l.w->RejestrChange();
    QVERIFY(!l.w->cmdNowy->isEnabled());
    QVERIFY(!l.w->cmdUsun->isEnabled());
    l.w->setBiezacyWiersz(numery(l.w.get()).indexOf("3"));
    QTest::mouseClick(l.w->cmdPopraw, Qt::LeftButton);
    dokBAPBK *e = l.w->edytor();
    QVERIFY(e);
    QTRY_VERIFY(e->isVisible());
    QCOMPARE(e->windowTitle(), kTytulPodglad);
    QCOMPARE(e->txtKonNazwa->text(), QString("Beta"));
    QVERIFY(!e->cmdZapisz->isEnabled());
    QVERIFY(!e->txtKwota->isEnabled());
    // Ctrl+Enter saves nothing either.
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(l.s.db().scalar("SELECT count(*) FROM bapbk").toInt(), 4);
    QVERIFY(l.s.ask.shown.empty());
}

void TestKarBapbk::wybor()
{
    Srodowisko s;
    auto &db = s.db();
    dodaj(db, "1", QDate(2024, 1, 10), "Standard", "Alfa", 100);
    dodaj(db, "2", QDate(2024, 2, 10), "Standard", "Beta", 250);
    db.execute("INSERT INTO swrpb (nazwa, NumAuto, NumEdycja, NumMiesieczna, NumSzablon, DuzeLitery) VALUES "
               "('Ukryty', 1, 0, 0, 'Numer', 0)");
    Okno o;
    o->txtData->setDate(QDate(2024, 3, 1));
    QTest::mouseClick(o->cmdWczytaj, Qt::LeftButton);
    dajBAPBK *p = dajBAPBK::Zaladowany();
    QVERIFY(p);
    QTRY_VERIFY(p->isVisible());
    QCOMPARE(p->windowTitle(), QString("Wczytaj przelew"));
    QCOMPARE(p->cmbRejestr->value().toInt(), 1);
    QCOMPARE(p->DataSource()->rowCount(), 2);
    zdjecie(p, "dajBAPBK");
    // A transfer another user deleted meanwhile is not taken: the picker
    // stays open with the reason and lists what is left.
    p->setBiezacyWiersz(numery(p).indexOf("1"));
    db.execute("DELETE FROM bapbk WHERE Numer = '1'");
    QTest::mouseClick(p->cmdWpisz, Qt::LeftButton);
    QVERIFY(p->isVisible());
    QVERIFY(s.ask.texts().last().startsWith("Wybranego przelewu nie ma już w bazie danych"));
    QCOMPARE(p->DataSource()->rowCount(), 1);
    QVERIFY(o->txtKonNazwa->text().isEmpty());
    wpisz(p->txtNazwa, "Bet");
    QTest::keyClick(p->txtNazwa, Qt::Key_Return);
    QCOMPARE(p->DataSource()->rowCount(), 1);
    p->setBiezacyWiersz(0);
    QTest::mouseClick(p->cmdWpisz, Qt::LeftButton);
    QTRY_VERIFY(!p->isVisible());
    QCOMPARE(o->txtKonNazwa->text(), QString("Beta"));
    QCOMPARE(o->txtKwota->money(), platform::Money::fromUnits(250));
    QCOMPARE(o->txtNumer->text(), QString("3"));
    // The next "Wczytaj" finds the picker as it was.
    QTest::mouseClick(o->cmdWczytaj, Qt::LeftButton);
    QTRY_VERIFY(p->isVisible());
    QCOMPARE(p->txtNazwa->text(), QString("Bet"));
    p->close();
}

// The picker offers only the registers the user may see; when the hidden
// ones cannot be read it offers none and lists no transfer, and says why.
void TestKarBapbk::wyborTylkoDostepneRejestry()
{
    Srodowisko s;
    auto &db = s.db();
    dodaj(db, "1", QDate(2024, 1, 10), "Standard", "Alfa", 100);
    db.execute("INSERT INTO swrpb (nazwa, NumAuto, NumEdycja, NumMiesieczna, NumSzablon, DuzeLitery) VALUES "
               "('Ukryty', 1, 0, 0, 'Numer', 0)");
    db.execute("INSERT INTO dbpar (Indpar, wartosc) VALUES ('WYKJKswrpb', '2,')");
    {
        dajBAPBK p;
        QVERIFY(p.cmbRejestr->exists(1));
        QVERIFY(!p.cmbRejestr->exists(2));
        p.cmbRejestr->setValue(1);
        p.cmdWybierz_Click();
        QCOMPARE(p.DataSource()->rowCount(), 1);
    }
    QVERIFY(s.ask.shown.empty());

    db.execute("DROP TABLE dbpar");
    dajBAPBK p;
    QCOMPARE(p.cmbRejestr->count(), 0);
    p.cmbRejestr->setValue(1);
    p.cmdWybierz_Click();
    QCOMPARE(p.DataSource()->rowCount(), 0);
    QCOMPARE(s.ask.shown.size(), size_t(1));
    QCOMPARE(s.ask.shown.front().title, QString("Wczytaj przelew"));
    QVERIFY(s.ask.shown.front().text.startsWith("Nie udało się odczytać listy rejestrów przelewów"));
    // Reading the database again (another database chosen) asks again.
    p.BaseChange();
    QCOMPARE(p.cmbRejestr->count(), 0);
    QCOMPARE(s.ask.shown.size(), size_t(2));
}

QTEST_MAIN(TestKarBapbk)
#include "tst_karbapbk.moc"
