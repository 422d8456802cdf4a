// The transfer editor driven as a user drives it, offscreen: the new
// transfer's set-up, the kind switch, the social-insurance accounts, the
// payee from a contractor with the source-document frame, a correction and
// a copy, and the save as the rows in the database show it.

#include "oknaprzelewow.h"
#include "reports/wydruk.h"

#include <QTabBar>

using namespace transfers;

class TestDokBapbk : public QObject {
    Q_OBJECT
private slots:
    void nowyPrzelew();
    void rodzajZus();
    void zapisStandardowego();
    void zapisOdmowaZostawiaWpisane();
    void rachunekZlymiCyframiKontrolnymi();
    void rachunekZleceniodawcyCzytanyPrzyZapisie();
    void dataZlozeniaBezOpuszczeniaDaty();
    void bladnaDataNieZapisuje_data();
    void bladnaDataNieZapisuje();
    void poprawaZus();
    void poprawaCzterechMiejsc();
    void podgladDlaPrzegladajacego();
    void odbiorcaStalyZDokumentem();
    void odbiorcaBezRachunku();
    void korektaSprzedazyZapisana();
    void kierunekWPoprawie();
    void poprawaZachowujeNieoferowanyDokument();
    void odbiorcaPrzestajeBycWybranym();
    void odbiorcaZostawiaWpisane();
    void kopiaWczesniejszego();
    void zamkniecieZeZmianami();
    void drukPoZapisie();
};

void TestDokBapbk::nowyPrzelew()
{
    Srodowisko s;
    Okno o;
    QCOMPARE(o->windowTitle(), kTytulNowy);
    QCOMPARE(o->txtNumer->text(), QString("1"));
    QVERIFY(!o->txtNumer->isEnabled());
    QCOMPARE(o->txtNazwa->text(), QString("Firma Sp. z o.o."));
    QCOMPARE(o->txtRachLk->text() + '|' + o->txtRachBank->text() + '|' + o->txtRachunek->text(),
             QString("61|10901014|0000071219812874"));
    for (QLineEdit *e : {o->txtNazwa, o->txtAdres, o->txtRachLk, o->txtRachBank, o->txtRachunek})
        QVERIFY(!e->isEnabled());
    // A register without a start kind opens a standard transfer.
    QCOMPARE(o->cmbRodzaj->text(), QString("Standard"));
    QVERIFY(o->tabRodzaj->isTabVisible(0));
    QVERIFY(!o->tabRodzaj->isTabVisible(1));
    QVERIFY(!o->cmbZUSKonto->isVisible());
    // Without a sibling program there is no source-document frame.
    QVERIFY(!o->fraRozlicz->isVisible());
    QCOMPARE(o->height(), 6195 / 15);
    QVERIFY(!o->cbDrukuj->isChecked());
    zdjecie(o.w.get(), "dokBAPBK_standard");
    // The tax kind proposes the company's NIP as stored.
    o->cmbRodzaj->setValue(kPodatek);
    QVERIFY(o->tabRodzaj->isTabVisible(1));
    QCOMPARE(o->txtNIP->text(), QString("526-000-12-98"));
    zdjecie(o.w.get(), "dokBAPBK_podatek");
}

void TestDokBapbk::rodzajZus()
{
    Srodowisko s;
    Okno o;
    wpisz(o->txtKonNazwa, "Ktoś");
    wpisz(o->txtKonRachunek, "123");
    o->cmbRodzaj->setValue(kZus);
    QCOMPARE(o->txtKonNazwa->text(), kZusNazwa);
    QCOMPARE(o->txtKonAdres->text(), kZusAdres);
    QVERIFY(!o->txtKonNazwa->isEnabled());
    QVERIFY(!o->cmdWpiszKon->isEnabled());
    QVERIFY(o->cmbZUSKonto->isVisible());
    QVERIFY(o->cmbZUSKonto->value().isNull());
    QVERIFY(o->txtKonRachunek->text().isEmpty());
    QCOMPARE(o->txtZUSNIP->text(), QString("5260001298"));
    QCOMPARE(o->txtZUSRok->value(), 2000);
    // The account kind gives the institution's whole account.
    o->cmbZUSKonto->setValue("53");
    QCOMPARE(o->txtKonRachLk->text() + '|' + o->txtKonRachBank->text() + '|' + o->txtKonRachunek->text(),
             QString("73|10101023|0000261395300000"));
    zdjecie(o.w.get(), "dokBAPBK_zus");
    o->cmbZUSKonto->setValue(QVariant());
    QVERIFY(o->txtKonRachBank->text().isEmpty());
    QVERIFY(o->txtKonRachunek->text().isEmpty());
    // Back to standard: the institution goes, the payee is free again.
    o->cmbRodzaj->setValue(kStandard);
    QVERIFY(o->txtKonNazwa->text().isEmpty());
    QVERIFY(o->txtKonNazwa->isEnabled());
    QVERIFY(!o->cmbZUSKonto->isVisible());
}

void TestDokBapbk::zapisStandardowego()
{
    Srodowisko s;
    Okno o;
    o->txtData->setDate(QDate(2024, 3, 4));
    o->txtData->setFocus();
    o->txtKwota->setFocus();   // leaving the record date fills the transfer date
    QCOMPARE(o->txtDataprz->date(), QDate(2024, 3, 4));
    QTest::keyClicks(o->txtKwota, "1234,5");
    wpisz(o->txtKonNazwa, "Odbiorca");
    wpisz(o->txtKonAdres, "Adres");
    wpisz(o->txtKonRachLk, "60");
    // A bank number has 8 digits: a ninth typed is not taken.
    wpisz(o->txtKonRachBank, "102010269");
    QCOMPARE(o->txtKonRachBank->text(), QString("10201026"));
    wpisz(o->txtKonRachunek, "0000 0422 7020 1111");
    o->txtTytul->setPlainText("Zapłata za FV 1/2024");
    QTest::keyClick(o.w.get(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    const platform::db::RecordSet rs = s.db().snapshot("SELECT * FROM bapbk");
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("Numer"), QString("1"));
    QCOMPARE(rs.integer("Kwota"), 12345000);
    QCOMPARE(rs.text("Tytulem"), QString("Zapłata za FV 1/2024"));
    QCOMPARE(rs.text("KonRachBank"), QString("10201026"));
    QCOMPARE(rs.text("KonRachunek"), QString("0000042270201111"));
    QCOMPARE(rs.text("Datapbk"), QString("2024-03-04"));
    QVERIFY(rs.isNull("ZRodzaj"));
    QVERIFY(s.ask.shown.empty());
}

// The record date never left before the save: the transfer date is the
// record date all the same.
void TestDokBapbk::dataZlozeniaBezOpuszczeniaDaty()
{
    Srodowisko s;
    Okno o;
    o->txtKwota->setFocus();
    o->txtData->setDate(QDate(2024, 3, 4));
    o->txtDataprz->setValue(QVariant());
    QTest::keyClicks(o->txtKwota, "10");
    wpisz(o->txtKonNazwa, "Odbiorca");
    wpisz(o->txtKonRachLk, "60");
    wpisz(o->txtKonRachBank, "10201026");
    wpisz(o->txtKonRachunek, "0000 0422 7020 1111");
    QVERIFY(o->txtDataprz->text().isEmpty());
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    QCOMPARE(s.db().scalar("SELECT Datapbk FROM bapbk").toString(), QString("2024-03-04"));
}

void TestDokBapbk::zapisOdmowaZostawiaWpisane()
{
    Srodowisko s;
    Okno o;
    o->txtData->setDate(QDate(2024, 3, 4));
    QTest::keyClicks(o->txtKwota, "10");
    wpisz(o->txtKonNazwa, "Odbiorca");
    wpisz(o->txtKonRachunek, "61 1090 1014 0000 0712 1981 287");
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QCOMPARE(s.ask.shown.size(), size_t(1));
    QVERIFY(s.ask.shown.front().text.startsWith("Numer rachunku odbiorcy"));
    QVERIFY(o->isVisible());
    QCOMPARE(o->txtKonNazwa->text(), QString("Odbiorca"));
    QTRY_VERIFY(o->txtKonRachunek->hasFocus());
    QCOMPARE(s.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);
}

// A payee account of 26 digits whose check digits are wrong (one digit
// typed wrong) is asked about: "Nie" goes back to it with nothing saved,
// "Tak" saves it as typed, in its 2/8/16 digits.
void TestDokBapbk::rachunekZlymiCyframiKontrolnymi()
{
    Srodowisko s;
    Okno o;
    o->txtData->setDate(QDate(2024, 3, 4));
    QTest::keyClicks(o->txtKwota, "10");
    wpisz(o->txtKonNazwa, "Odbiorca");
    wpisz(o->txtKonRachunek, "61 1090 1014 0000 0712 1981 2875");
    const QString pytanie = "Numer rachunku odbiorcy (61 1090 1014 0000 0712 1981 2875) ma nieprawidłowe cyfry "
                            "kontrolne: sprawdź, czy nie ma w nim pomyłki.\n\n"
                            "[Tak] - zapisanie przelewu\n[Nie] - powrót do poprawy";
    s.ask.odpowiedzi = {false};
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QCOMPARE(s.ask.pytania, QStringList{pytanie});
    QVERIFY(o->isVisible());
    QCOMPARE(o->txtKonRachunek->text(), QString("61 1090 1014 0000 0712 1981 2875"));
    QTRY_VERIFY(o->txtKonRachunek->hasFocus());
    QCOMPARE(s.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);

    s.ask.odpowiedzi = {true};
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QCOMPARE(s.ask.pytania, (QStringList{pytanie, pytanie}));
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    const platform::db::RecordSet rs = s.db().snapshot("SELECT * FROM bapbk");
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("KonRachLk") + '|' + rs.text("KonRachBank") + '|' + rs.text("KonRachunek"),
             QString("61|10901014|0000071219812875"));
    QCOMPARE(s.ask.shown.size(), size_t(2));
}

// The register's own account, wrong when the editor opened and corrected
// in its dictionary meanwhile, is read again at the save.
void TestDokBapbk::rachunekZleceniodawcyCzytanyPrzyZapisie()
{
    Srodowisko s;
    s.db().execute("UPDATE swrch SET Rachunek = '61 1090 1014 0000 0712 1981 2875'");
    Okno o;
    o->txtData->setDate(QDate(2024, 3, 4));
    QTest::keyClicks(o->txtKwota, "10");
    wpisz(o->txtKonNazwa, "Odbiorca");
    wpisz(o->txtKonRachunek, "60 1020 1026 0000 0422 7020 1111");
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QCOMPARE(s.ask.shown.size(), size_t(1));
    QCOMPARE(s.ask.shown.front().text, kBrakRachunkuZleceniodawcy);
    QCOMPARE(s.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);

    s.db().execute("UPDATE swrch SET Rachunek = ?", {kRachunekFirmy});
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    const platform::db::RecordSet rs = s.db().snapshot("SELECT * FROM bapbk");
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("RachLk") + '|' + rs.text("RachBank") + '|' + rs.text("Rachunek"),
             QString("61|10901014|0000071219812874"));
}

void TestDokBapbk::bladnaDataNieZapisuje_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("wpisane");
    QTest::addColumn<QString>("komunikat");   // "": the transfer is saved

    QTest::newRow("data zapisu bez takiego dnia")
        << "txtData" << "31.02.2024" << "Nieprawidłowa data w polu „Data zapisu”: 31.02.2024.";
    QTest::newRow("data złożenia bez takiego dnia")
        << "txtDataprz" << "32.03.2024" << "Nieprawidłowa data w polu „Data złożenia przelewu”: 32.03.2024.";
    QTest::newRow("data złożenia niedokończona")
        << "txtDataprz" << "5.3" << "Nieprawidłowa data w polu „Data złożenia przelewu”: 5.3.";
    QTest::newRow("data złożenia poprawna") << "txtDataprz" << "5.3.2024" << "";
}

// A date box left with a text that is no date: the save is refused with a
// message naming the field, the text stays (shown as wrong) with the focus
// in it, and no transfer is stored, neither with the old date nor without.
void TestDokBapbk::bladnaDataNieZapisuje()
{
    QFETCH(QString, pole);
    QFETCH(QString, wpisane);
    QFETCH(QString, komunikat);
    Srodowisko s;
    Okno o;
    o->txtData->setDate(QDate(2024, 3, 4));
    o->txtDataprz->setDate(QDate(2024, 3, 4));
    QTest::keyClicks(o->txtKwota, "10");
    wpisz(o->txtKonNazwa, "Odbiorca");
    wpisz(o->txtKonRachLk, "60");
    wpisz(o->txtKonRachBank, "10201026");
    wpisz(o->txtKonRachunek, "0000 0422 7020 1111");
    auto *data = o->findChild<platform::controls::WolDate *>(pole);
    QVERIFY(data);
    data->setFocus();
    QTRY_VERIFY(data->hasFocus());
    data->selectAll();
    QTest::keyClicks(data, wpisane);
    QTest::keyClick(data, Qt::Key_Tab);
    QTRY_VERIFY(!data->hasFocus());
    if (komunikat.isEmpty()) {
        QCOMPARE(data->text(), QString("05.03.2024"));
        QVERIFY(!data->isMarkedInvalid());
        QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
        QCOMPARE(s.db().scalar("SELECT Datapbk FROM bapbk").toString(), QString("2024-03-05"));
        QVERIFY(s.ask.shown.empty());
        return;
    }
    QCOMPARE(data->text(), wpisane);   // kept as typed, shown as wrong
    QVERIFY(data->isMarkedInvalid());
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QCOMPARE(s.ask.texts(), QStringList{komunikat});
    QVERIFY(o->isVisible());
    QTRY_VERIFY(data->hasFocus());
    QCOMPARE(data->text(), wpisane);
    QCOMPARE(s.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);

    // Ctrl+Enter with the focus still in the box: refused the same way.
    QTest::keyClick(o.w.get(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(s.ask.texts(), (QStringList{komunikat, komunikat}));
    QCOMPARE(s.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);
    // Closing, "Zapisać zmiany?" answered Tak: the same refusal, the window stays.
    s.boxes.odpowiedz = core::MessageBox::Yes;
    o->close();
    QVERIFY(o->isVisible());
    QCOMPARE(s.ask.texts().size(), 3);
    QCOMPARE(s.ask.texts().last(), komunikat);
    QCOMPARE(s.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);

    // Corrected, the transfer is saved with the date typed.
    data->selectAll();
    QTest::keyClicks(data, "6.3.2024");
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    QCOMPARE(s.db().scalar(pole == "txtData" ? "SELECT Data FROM bapbk" : "SELECT Datapbk FROM bapbk").toString(),
             QString("2024-03-06"));
}

// A user who may only view the register opens a stored transfer to look
// at it: captioned as a preview, nothing in it can be changed or printed,
// its tabs still turn; a new transfer in the same window is editable again
// and the payer's display-only boxes stay so.
void TestDokBapbk::podgladDlaPrzegladajacego()
{
    Srodowisko s;
    s.db().execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, KonAdres, KonRachLk, "
                   "KonRachBank, KonRachunek, Kwota, Indrch, Nazwa, Tytulem, Indoso, Datazap) VALUES (1, '4', "
                   "'2024-02-10', 2, 2024, 'S', 'Alfa sp. z o.o.', 'Kraków', '60', '10201026', '0000042270201111', "
                   "1230000, 1, 'Firma', 'FV 1', 'JK', '2024-02-10 10:00:00')");
    core::KontekstStaly przegladajacy{&s.db(), true, &s.ask};
    core::KontekstZakres zakres{przegladajacy};
    Okno o;
    platform::db::RecordSet rs = s.db().snapshot("SELECT * FROM bapbk WHERE Numer = '4'");
    o->PoprawBAPBK(rs);
    QCOMPARE(o->windowTitle(), QStringLiteral("Przelew [Podgląd]"));
    QCOMPARE(o->txtKwota->money(), platform::Money::fromUnits(123));
    for (QWidget *w : std::initializer_list<QWidget *>{o->txtData, o->cmbRodzaj, o->txtKwota, o->txtKonNazwa,
                                                       o->txtTytul, o->cmbZRodzaj, o->cmdWczytaj, o->cbDrukuj,
                                                       o->cmdZapisz})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(o->cmdZamknij->isEnabled());
    QVERIFY(o->SSTab1->tabBar()->isEnabled());
    QTest::keyClicks(o->txtKwota, "5");
    QCOMPARE(o->txtKwota->money(), platform::Money::fromUnits(123));
    zdjecie(o.w.get(), QStringLiteral("dokBAPBK-podglad"));

    o->NowyDokument();
    QCOMPARE(o->windowTitle(), kTytulNowy);
    QVERIFY(o->txtKwota->isEnabled() && o->txtKonNazwa->isEnabled() && o->txtTytul->isEnabled());
    QVERIFY(!o->txtNazwa->isEnabled());
}

void TestDokBapbk::poprawaZus()
{
    Srodowisko s;
    s.db().execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, KonAdres, KonRachLk, "
                   "KonRachBank, KonRachunek, Kwota, Indrch, Nazwa, Tytulem, NIP, ZUSTypWp, ZUSRok, ZUSMies, "
                   "ZUSNumDek, Indoso, Datazap) VALUES (1, '4', '2024-02-10', 2, 2024, 'ZUS', 'ZUS', 'Adres', '', "
                   "'10101023', '26-139-52', 5000000, 1, 'Dawna nazwa', 'stary tytuł', '5260001298', 'S', '2024', "
                   "'01', '01', 'JK', '2024-02-10 10:00:00')");
    Okno o;
    platform::db::RecordSet rs = s.db().snapshot("SELECT * FROM bapbk WHERE Numer = '4'");
    o->PoprawBAPBK(rs);
    QCOMPARE(o->windowTitle(), kTytulPoprawa);
    QCOMPARE(o->txtNumer->text(), QString("4"));
    QCOMPARE(o->cmbRodzaj->text(), QString("ZUS"));
    QVERIFY(o->tabRodzaj->isTabVisible(2));
    // The account written in the old short form is recognised as kind 52
    // and shown as the kind's whole account.
    QCOMPARE(o->cmbZUSKonto->value().toString(), QString("52"));
    QCOMPARE(o->txtKonRachunek->text(), QString("0000261395200000"));
    // The payer is the register's now, the title is composed, not loaded.
    QCOMPARE(o->txtNazwa->text(), QString("Firma Sp. z o.o."));
    QVERIFY(o->txtTytul->toPlainText().isEmpty());
    QCOMPARE(o->cmbZUSMiesiac->currentText(), QString("01"));
    QCOMPARE(o->txtZUSRok->value(), 2024);
    QVERIFY(!forms_common::FormDataChanged(o.w.get()));
    wpisz(o->txtZUSNumDek, "02");
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    QCOMPARE(s.ask.pytania, QStringList({PytanieZapiszAktualna("4")}));
    const platform::db::RecordSet r2 = s.db().snapshot("SELECT * FROM bapbk");
    QCOMPARE(r2.recordCount(), 1);
    QCOMPARE(r2.text("Tytulem"), QString("Składka za 1 m-c 2024M01-02 [52]"));
    QCOMPARE(r2.text("Nazwa"), QString("Firma Sp. z o.o."));
    QCOMPARE(r2.text("KonRachLk"), QString("78"));
}

// A transfer stored with four decimals (older files) is shown in whole
// grosze, halves to the even grosz, and its correction saves what is shown
// without the amount typed again.
void TestDokBapbk::poprawaCzterechMiejsc()
{
    Srodowisko s;
    s.db().execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, KonAdres, KonRachLk, "
                   "KonRachBank, KonRachunek, Kwota, Indrch, Nazwa, Tytulem, NIP, ZUSTypWp, ZUSRok, ZUSMies, "
                   "ZUSNumDek, Indoso, Datazap) VALUES (1, '4', '2024-02-10', 2, 2024, 'ZUS', 'ZUS', 'Adres', '', "
                   "'10101023', '26-139-52', 2501250, 1, 'Dawna nazwa', 'stary tytuł', '5260001298', 'S', '2024', "
                   "'01', '01', 'JK', '2024-02-10 10:00:00')");
    Okno o;
    platform::db::RecordSet rs = s.db().snapshot("SELECT * FROM bapbk WHERE Numer = '4'");
    o->PoprawBAPBK(rs);
    QCOMPARE(o->txtKwota->text(), QString("250,12"));
    wpisz(o->txtZUSNumDek, "02");
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    QCOMPARE(s.ask.pytania, QStringList({PytanieZapiszAktualna("4")}));
    QVERIFY2(s.boxes.shown.empty(), qPrintable(s.boxes.texts().join('|')));
    QCOMPARE(s.db().scalar("SELECT Kwota FROM bapbk WHERE Numer = '4'").toLongLong(), qint64(2501200));
}

void TestDokBapbk::odbiorcaStalyZDokumentem()
{
    Srodowisko s({"XH"});
    auto &db = s.db();
    db.execute("INSERT INTO swrsp (Nazwa, Dokumenty) VALUES ('Sprzedaż', 'FV;')");
    db.execute("INSERT INTO fadok (Indrsp, Numer, Inddok, Datawyst, Indkon, Nazkon, Adrkon, WartBrutto, Zaplacono, rok, "
               "miesiac) VALUES (1, '9', 'FK', '2024-03-05', 1, 'Alfa', 'Adres', -1230000, NULL, 2024, 3), "
               "(1, '10', 'FK', '2024-03-06', 1, 'Alfa', 'Adres', -500000, -500000, 2024, 3)");
    Okno o;
    QVERIFY(o->fraRozlicz->isVisible());
    QCOMPARE(o->height(), 7395 / 15);
    QCOMPARE(o->cmbZRodzaj->entryCount(), 2);   // "Sprzedaż", "Zakupy"
    platform::db::RecordSet k = db.snapshot("SELECT * FROM swkon WHERE Indkon = 1");
    o->WpiszSWKON(k);
    QCOMPARE(o->txtKonNazwa->text(), QString("Alfa sp. z o.o."));
    QCOMPARE(o->txtKonAdres->text(), QString("00-001 Kraków Długa 1"));
    QVERIFY(o->odbiorcaStaly());
    QVERIFY(o->txtKonNazwa->isReadOnly());
    QVERIFY(!o->txtKonAdres->isEnabled());
    // The sales correction of this contractor still due (not the one paid
    // back in full) fills amount (the refund still due, above zero), payee and
    // title.
    o->cmbZRodzaj->setValue("SPR");
    o->cmbZRejestr->setValue(1);
    QCOMPARE(o->cmbZNumer->entryCount(), 1);
    QCOMPARE(o->cmbZNumer->entryText(0), QString("9  123,00  [ALFA]"));
    o->cmbZNumer->setValue("9");
    QCOMPARE(o->txtKwota->money(), Money::fromUnits(123));
    QCOMPARE(o->txtTytul->toPlainText(), QString("FK Nr 9 z dnia 05.03.2024"));
    QCOMPARE(o->txtKonRachBank->text(), QString("10201026"));
    zdjecie(o.w.get(), "dokBAPBK_dokument");
    // Delete in the locked name releases the payee and the document.
    o->txtKonNazwa->setFocus();
    QTest::keyClick(o->txtKonNazwa, Qt::Key_Delete);
    QVERIFY(!o->odbiorcaStaly());
    QVERIFY(o->txtKonNazwa->text().isEmpty());
    QVERIFY(o->txtKonAdres->isEnabled());
    QVERIFY(o->cmbZRodzaj->value().isNull());
    QVERIFY(o->txtTytul->toPlainText().isEmpty());
    QVERIFY(!o->txtKwota->money());
}

// A payee fixed from a record without an account: the account is typed and
// saved; the kind and register chosen before stay and list the payee's
// documents.
void TestDokBapbk::odbiorcaBezRachunku()
{
    Srodowisko s({"XH"});
    auto &db = s.db();
    db.execute("INSERT INTO swrza (Nazwa) VALUES ('Zakupy')");
    db.execute("INSERT INTO swkon (Symbol, Aktywny, Indgko, Nazwa, Kod, Miejscowosc, Indoso, Datazap) VALUES "
               "('BETA', 1, 1, 'Beta', '80-001', 'Gdańsk', 'JK', '2024-01-01 00:00:00')");
    db.execute("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Data, Datawyst, Indkon, Nazkon, Adrkon, "
               "WartBrutto, rok, miesiac) VALUES (1, '7', 'FZ 7/2024', 'FZ', '2024-03-05', '2024-03-05', 2, 'Beta', "
               "'Gdańsk', 500000, 2024, 3), (1, '8', 'FZ 8/2024', 'FZ', '2024-03-06', '2024-03-06', 1, 'Alfa', "
               "'Kraków', 700000, 2024, 3)");
    Okno o;
    o->txtData->setDate(QDate(2024, 3, 8));
    o->cmbZRodzaj->setValue("ZAK");
    o->cmbZRejestr->setValue(1);
    QCOMPARE(o->cmbZNumer->entryCount(), 2);
    platform::db::RecordSet k = db.snapshot("SELECT * FROM swkon WHERE Symbol = 'BETA'");
    o->WpiszSWKON(k);
    QVERIFY(o->odbiorcaStaly());
    QCOMPARE(o->cmbZRodzaj->value().toString(), QString("ZAK"));
    QCOMPARE(o->cmbZRejestr->value().toLongLong(), 1);
    QCOMPARE(o->cmbZNumer->entryCount(), 1);
    for (QLineEdit *e : {o->txtKonRachLk, o->txtKonRachBank, o->txtKonRachunek})
        QVERIFY(e->isEnabled() && !e->isReadOnly());
    QVERIFY(!o->txtKonAdres->isEnabled());
    o->cmbZNumer->setValue("7");
    QCOMPARE(o->txtKwota->money(), Money::fromUnits(50));
    wpisz(o->txtKonRachLk, "60");
    wpisz(o->txtKonRachBank, "10201026");
    wpisz(o->txtKonRachunek, "0000 0422 7020 1111");
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    QVERIFY(s.ask.shown.empty());
    const platform::db::RecordSet rs = db.snapshot("SELECT * FROM bapbk");
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("KonNazwa"), QString("Beta"));
    QCOMPARE(rs.text("KonRachunek"), QString("0000042270201111"));
    QCOMPARE(rs.integer("Indkon"), 2);
    QCOMPARE(rs.text("ZRodzaj") + '/' + rs.text("ZNumer"), QString("ZAK/7"));
}

// A sales correction chosen as the source, by the keyboard in the frame's
// combos: the refund still due is filled above zero and the transfer is
// saved with it and its source document.
void TestDokBapbk::korektaSprzedazyZapisana()
{
    Srodowisko s({"XH"});
    auto &db = s.db();
    db.execute("INSERT INTO swrsp (Nazwa, Dokumenty) VALUES ('Sprzedaż', 'FV;FK;')");
    db.execute("INSERT INTO fadok (Indrsp, Numer, Inddok, Datawyst, Indkon, Nazkon, Adrkon, WartBrutto, Zaplacono, rok, "
               "miesiac) VALUES (1, '4', 'FK', '2024-03-05', 1, 'Alfa', 'Adres', -1000000, NULL, 2024, 3)");
    Okno o;
    o->txtData->setDate(QDate(2024, 3, 8));
    for (platform::controls::WolCombo *c : {o->cmbZRodzaj, o->cmbZRejestr, o->cmbZNumer}) {
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Down);
    }
    QCOMPARE(o->cmbZRodzaj->value().toString(), QString("SPR"));
    QCOMPARE(o->cmbZNumer->value().toString(), QString("4"));
    QCOMPARE(o->cmbZNumer->text(), QString("4  100,00  [ALFA]"));
    QCOMPARE(o->txtKwota->money(), Money::fromUnits(100));
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    QVERIFY2(s.boxes.shown.empty(), qPrintable(s.boxes.texts().join('|')));
    const platform::db::RecordSet rs = db.snapshot("SELECT * FROM bapbk");
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.integer("Kwota"), qint64(1000000));
    QCOMPARE(rs.text("ZRodzaj") + '/' + rs.text("ZRejestr") + '/' + rs.text("ZNumer"), QString("SPR/1/4"));
    QCOMPARE(rs.text("Tytulem"), QString("FK Nr 4 z dnia 05.03.2024"));
}

// Money to receive is the source of no transfer, new or corrected: a
// corrected transfer lists the purchase and contract registers' documents
// to pay, never a supplier's credit note or a bill of a negative value. The
// sales registers are the cash desk's and the statement line's: one with no
// document-kind list among them, the pro-forma one not.
void TestDokBapbk::kierunekWPoprawie()
{
    Srodowisko s({"XH", "YQ"});
    auto &db = s.db();
    db.execute("INSERT INTO swrsp (Indrsp, Nazwa, Dokumenty) VALUES (1, 'Pro forma', 'FPRO;'), (2, 'Bez listy', NULL)");
    db.execute("INSERT INTO swrza (Indrza, Nazwa) VALUES (1, 'Zakupy')");
    db.execute("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Data, Indkon, Nazkon, Adrkon, WartBrutto, rok, "
               "miesiac) VALUES (1, 'ZK981', 'ZK-981', 'FKZ', '2024-03-02', 1, 'Alfa', '', -500000, 2024, 3), "
               "(1, 'Z1', 'Z1', 'FZ', '2024-03-02', 1, 'Alfa', '', 300000, 2024, 3)");
    db.execute("INSERT INTO swrum (Indrum, Nazwa) VALUES (1, 'Umowy')");
    db.execute("INSERT INTO swbio (Indbio, Nazwisko, Imie, Indgzb, Aktywny, Indoso, Datazap) VALUES (8, 'Nowak', "
               "'Jan', 1, 1, 'JK', '2024-01-01 00:00:00')");
    db.execute("INSERT INTO umumo (Indrum, Numer, Indbio, Przedmiot) VALUES (1, 'U1', 8, 'Praca')");
    db.execute("INSERT INTO umrch (Indrum, Numer, Numumo, WartNetto, rok, miesiac, Data) VALUES (1, 'RB1', 'U1', "
               "-500000, 2024, 3, '2024-03-04'), (1, 'R2', 'U1', 300000, 2024, 3, '2024-03-04')");
    db.execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, KonRachLk, KonRachBank, "
               "KonRachunek, Kwota, Indrch, Tytulem, Indoso, Datazap) VALUES (1, '1', '2024-03-10', 3, 2024, "
               "'Standard', 'Alfa', '60', '10201026', '0000042270201111', 990000, 1, 'Czynsz', 'JK', "
               "'2024-03-10 10:00:00')");
    Okno o;
    platform::db::RecordSet rs = db.snapshot("SELECT * FROM bapbk WHERE Numer = '1'");
    o->PoprawBAPBK(rs);
    QCOMPARE(o->windowTitle(), kTytulPoprawa);
    const auto wpisy = [](platform::controls::WolCombo *c) {
        QStringList l;
        for (int i = 0; i < c->entryCount(); ++i)
            l << c->entryText(i);
        return l;
    };
    o->cmbZRodzaj->setValue("SPR");
    QCOMPARE(wpisy(o->cmbZRejestr), QStringList{"Bez listy"});
    o->cmbZRodzaj->setValue("ZAK");
    o->cmbZRejestr->setValue(1);
    QCOMPARE(wpisy(o->cmbZNumer), QStringList{"Z1  30,00  [ALFA]"});
    o->cmbZRodzaj->setValue("RUM");
    o->cmbZRejestr->setValue(1);
    QCOMPARE(wpisy(o->cmbZNumer), QStringList{"R2  30,00  [Nowak]"});
    o->cmbZNumer->setValue("R2");
    QCOMPARE(o->txtKwota->money(), Money::fromUnits(30));
}

// A transfer an older version linked to a document the list no longer
// offers (a supplier's credit note) keeps that link shown and saved when
// it is corrected: its kind, register and number, all three.
void TestDokBapbk::poprawaZachowujeNieoferowanyDokument()
{
    Srodowisko s({"XH"});
    auto &db = s.db();
    db.execute("INSERT INTO swrza (Indrza, Nazwa) VALUES (1, 'Zakupy')");
    db.execute("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Data, Indkon, Nazkon, Adrkon, WartBrutto, rok, "
               "miesiac) VALUES (1, 'ZK981', 'ZK-981', 'FKZ', '2024-03-02', 1, 'Alfa', '', -500000, 2024, 3)");
    db.execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, KonRachLk, KonRachBank, "
               "KonRachunek, Kwota, Indrch, Tytulem, Indoso, Datazap, ZRodzaj, ZRejestr, ZNumer) VALUES (1, '1', "
               "'2024-03-10', 3, 2024, 'Standard', 'Alfa', '60', '10201026', '0000042270201111', 990000, 1, "
               "'Czynsz', 'JK', '2024-03-10 10:00:00', 'ZAK', 1, 'ZK981')");
    Okno o;
    platform::db::RecordSet rs = db.snapshot("SELECT * FROM bapbk WHERE Numer = '1'");
    o->PoprawBAPBK(rs);
    QCOMPARE(o->cmbZNumer->value().toString(), QString("ZK981"));
    QCOMPARE(o->txtKwota->money(), Money::fromUnits(99));
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    QVERIFY2(s.boxes.shown.empty(), qPrintable(s.boxes.texts().join('|')));
    const platform::db::RecordSet po = db.snapshot("SELECT ZRodzaj, ZRejestr, ZNumer, Kwota FROM bapbk");
    QCOMPARE(po.recordCount(), 1);
    QCOMPARE(po.text("ZRodzaj") + '/' + po.text("ZRejestr") + '/' + po.text("ZNumer"), QString("ZAK/1/ZK981"));
    QCOMPARE(po.integer("Kwota"), qint64(990000));
}

// The contractor chosen as payee stands behind the transfer only while it
// is the payee: a name typed over it, or a change of the kind, leaves no
// contractor id behind.
void TestDokBapbk::odbiorcaPrzestajeBycWybranym()
{
    {
        // Without the source-document frame the chosen payee stays free to type over.
        Srodowisko s;
        Okno o;
        QVERIFY(!o->fraRozlicz->isVisible());
        platform::db::RecordSet k = s.db().snapshot("SELECT * FROM swkon WHERE Indkon = 1");
        o->WpiszSWKON(k);
        QCOMPARE(o->odbiorcaIndkon(), 1);
        QVERIFY(!o->odbiorcaStaly());
        wpisz(o->txtKonNazwa, "Urzad Skarbowy");
        QCOMPARE(o->odbiorcaIndkon(), 0);
        o->txtData->setDate(QDate(2024, 3, 4));
        QTest::keyClicks(o->txtKwota, "10");
        o->txtTytul->setPlainText("Podatek");
        QTest::keyClick(o.w.get(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
        const platform::db::RecordSet rs = s.db().snapshot("SELECT Indkon, KonNazwa, KonRachunek FROM bapbk");
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.text("KonNazwa"), QString("Urzad Skarbowy"));
        QCOMPARE(rs.text("KonRachunek"), QString("0000042270201111"));   // as its boxes hold it
        QVERIFY(rs.isNull("Indkon"));
    }
    // With the frame the chosen payee is fixed; the kind "Podatek" empties
    // the payee, its id with it.
    Srodowisko s({"XH"});
    Okno o;
    platform::db::RecordSet k = s.db().snapshot("SELECT * FROM swkon WHERE Indkon = 1");
    o->WpiszSWKON(k);
    QVERIFY(o->odbiorcaStaly());
    QCOMPARE(o->odbiorcaIndkon(), 1);
    o->cmbRodzaj->setValue(kPodatek);
    QVERIFY(!o->odbiorcaStaly());
    QVERIFY(o->txtKonNazwa->text().isEmpty());
    QCOMPARE(o->odbiorcaIndkon(), 0);
    wpisz(o->txtKonNazwa, "Urzad Skarbowy");
    QCOMPARE(o->draft().indkon, 0);
}

// Choosing the payee after typing the amount and the title keeps both
// while no document is chosen, with or without a register of documents
// (whose list then shows the payee's documents).
void TestDokBapbk::odbiorcaZostawiaWpisane()
{
    Srodowisko s({"XH"});
    auto &db = s.db();
    db.execute("INSERT INTO swrza (Nazwa) VALUES ('Zakupy')");
    db.execute("INSERT INTO swkon (Symbol, Aktywny, Indgko, Nazwa, Kod, Miejscowosc, Indoso, Datazap) VALUES "
               "('BETA', 1, 1, 'Beta', '80-001', 'Gdańsk', 'JK', '2024-01-01 00:00:00')");
    db.execute("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Data, Datawyst, Indkon, Nazkon, Adrkon, "
               "WartBrutto, rok, miesiac) VALUES (1, '7', 'FZ 7/2024', 'FZ', '2024-03-05', '2024-03-05', 2, 'Beta', "
               "'Gdańsk', 500000, 2024, 3), (1, '8', 'FZ 8/2024', 'FZ', '2024-03-06', '2024-03-06', 1, 'Alfa', "
               "'Kraków', 700000, 2024, 3)");
    for (const bool rejestr : {false, true}) {
        Okno o;
        QVERIFY(o->fraRozlicz->isVisible());
        if (rejestr) {
            o->cmbZRodzaj->setValue("ZAK");
            o->cmbZRejestr->setValue(1);
            QCOMPARE(o->cmbZNumer->entryCount(), 2);
        }
        QTest::keyClicks(o->txtKwota, "99,00");
        o->txtTytul->setPlainText("Energia");
        platform::db::RecordSet k = db.snapshot("SELECT * FROM swkon WHERE Symbol = 'BETA'");
        o->WpiszSWKON(k);
        QVERIFY(o->odbiorcaStaly());
        QCOMPARE(o->txtKonNazwa->text(), QString("Beta"));
        QCOMPARE(o->txtKwota->money(), Money::fromUnits(99));
        QCOMPARE(o->txtTytul->toPlainText(), QString("Energia"));
        if (rejestr) {
            QCOMPARE(o->cmbZRejestr->value().toLongLong(), 1);
            QCOMPARE(o->cmbZNumer->entryCount(), 1);
        }
    }
}

void TestDokBapbk::kopiaWczesniejszego()
{
    Srodowisko s;
    s.db().execute("INSERT INTO bapbk (Indrpb, Numer, Data, Datapbk, miesiac, rok, Rodzaj, Indkon, KonNazwa, "
                   "KonRachLk, KonRachBank, KonRachunek, Kwota, Indrch, Tytulem, Indoso, Datazap, ZRodzaj) VALUES "
                   "(1, '1', '2024-01-10', '2024-01-11', 1, 2024, 'Standard', 1, 'Alfa', '60', '10201026', "
                   "'0000042270201111', 990000, 1, 'Czynsz', 'JK', '2024-01-10 10:00:00', 'ZAK')");
    Okno o;
    o->txtData->setDate(QDate(2024, 2, 1));
    platform::db::RecordSet rs = s.db().snapshot("SELECT * FROM bapbk");
    QVERIFY(o->WpiszBAPBK(rs, "dokument"));
    QCOMPARE(o->windowTitle(), kTytulNowy);
    QCOMPARE(o->txtNumer->text(), QString("2"));
    QCOMPARE(o->txtData->date(), QDate(2024, 2, 1));
    QCOMPARE(o->txtDataprz->date(), QDate(2024, 1, 11));
    QCOMPARE(o->txtTytul->toPlainText(), QString("Czynsz"));
    QCOMPARE(o->odbiorcaIndkon(), 1);
    QVERIFY(forms_common::FormDataChanged(o.w.get()));
    QVERIFY(o->draft().zRodzaj.isEmpty());
    QVERIFY(o->draft().nowy());
}

void TestDokBapbk::zamkniecieZeZmianami()
{
    Srodowisko s;
    Okno o;
    o->txtKonNazwa->setFocus();
    QTest::keyClicks(o->txtKonNazwa, "Odbiorca");
    // Unsaved changes are not dropped without a question: Cancel stays.
    s.boxes.odpowiedz = core::MessageBox::Cancel;
    QTest::keyClick(o.w.get(), Qt::Key_Escape);
    QCOMPARE(s.boxes.shown.size(), size_t(1));
    QCOMPARE(s.boxes.shown.back().text, forms_common::kPytanieZmiany);
    QVERIFY(o->isVisible());
    QCOMPARE(o->txtKonNazwa->text(), QString("Odbiorca"));
    // No: closed, nothing saved.
    s.boxes.odpowiedz = core::MessageBox::No;
    QTest::mouseClick(o->cmdZamknij, Qt::LeftButton);
    QTRY_VERIFY(!o->isVisible());
    QCOMPARE(s.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);
}

// "&Drukuj" ticked: after the save the transfer goes to the report entry
// with its kind's form, the register, the number and the amount, and the
// editor closes.
void TestDokBapbk::drukPoZapisie()
{
    Srodowisko s;
    std::optional<reports::ZadanieWydruku> wydruk;
    reports::ReportPrintDialogSet([&](QWidget *, reports::ZadanieWydruku z, bool) { wydruk = std::move(z); });
    Okno o;
    o->txtData->setDate(QDate(2024, 3, 4));
    o->cmbRodzaj->setValue(kPodatek);
    o->txtKwota->setMoney(Money::fromUnits(50));
    wpisz(o->txtKonNazwa, "Urząd Skarbowy");
    wpisz(o->txtKonRachLk, "60");
    wpisz(o->txtKonRachBank, "10201026");
    wpisz(o->txtKonRachunek, "0000042270201111");
    o->cmbPodForm->setCurrentText("VAT-7");
    wpisz(o->txtPodRok, "24");
    o->cbDrukuj->setChecked(true);
    QTest::mouseClick(o->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!o->isVisible(), 10000);
    reports::ReportPrintDialogSet({});
    QVERIFY(wydruk);
    QCOMPARE(wydruk->masSzabDok, QString("BAPBP"));
    QCOMPARE(wydruk->caption, QString("Drukuj - Przelew [Podatek]"));
    QCOMPARE(wydruk->par(1).toInt(), 1);
    QCOMPARE(wydruk->par(2).toString(), QString("1"));
    QCOMPARE(wydruk->par(3).value<Money>(), Money::fromUnits(50));
    QCOMPARE(s.db().scalar("SELECT Tytulem FROM bapbk WHERE Numer = '1'").toString(), QString("VAT-7 24"));
}

QTEST_MAIN(TestDokBapbk)
#include "tst_dokbapbk.moc"
