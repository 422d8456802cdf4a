// The transfer record's rules: titles, account numbers, the social-insurance
// accounts, identifiers, the payer and payee fillers and the source
// documents.

#include "przelewytest.h"
#include "cash/kasa.h"
#include "cash/rozliczenie.h"
#include "cash/rozrachunki.h"
#include "core/rachunki.h"
#include "transfers/zrodlo.h"

using namespace transfers;

// Qt Test pairs each slot with the one of the same name ending in _data and repeats it for every
// row there. Tests that need a database build their own PrzelewyEnv and do not depend on the order
// of the slots.
class TestPrzelew : public QObject {
    Q_OBJECT
private slots:
    void tytulPodatek_data();
    void tytulPodatek();
    void tytulZus_data();
    void tytulZus();
    void rachunekRozbij_data();
    void rachunekRozbij();
    void identyfikatory_data();
    void identyfikatory();
    void rodzaje();
    void zusKontoZRachunku();
    void zusKontoUtrzymywane();
    void zleceniodawca();
    void odbiorcaAdres();
    void zrodloRodzaje();
    void zrodloOgraniczenieOdbiorcy();
    void zrodloDokumenty();
    void groszeWKazdejLiscie_data();
    void groszeWKazdejLiscie();
};

// The title is the form, a blank, then year, period type and number without separators. With no
// type, "06" and "3" simply meet as "063"; with nothing filled in, the single blank remains.
void TestPrzelew::tytulPodatek_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("rok");
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("tytul");
    QTest::newRow("VAT-7 miesiąc") << "VAT-7" << "05" << "M" << "12" << "VAT-7 05M12";
    QTest::newRow("bez typu okresu") << "PIT-4" << "06" << "" << "3" << "PIT-4 063";
    QTest::newRow("puste") << "" << "" << "" << "" << " ";
}

void TestPrzelew::tytulPodatek()
{
    QFETCH(QString, form);
    QFETCH(QString, rok);
    QFETCH(QString, typ);
    QFETCH(QString, num);
    QFETCH(QString, tytul);
    QCOMPARE(TytulPodatek(form, rok, typ, num), tytul);
    Przelew p;
    p.rodzaj = kPodatek;
    p.podForm = form;
    p.podRok = rok;
    p.podTyp = typ;
    p.podNum = num;
    // A tax transfer's title is composed from its parts, so a text left in the title field must
    // not win.
    p.tytul = "nie ten";
    QCOMPARE(Tytul(p), tytul);
}

// The period is 2005, month 01, number 01 in each row and gives "2005M01-01". The payment type's
// code becomes its text. An empty type leaves a leading blank and an empty account kind leaves
// "[]", so the other parts keep their form.
void TestPrzelew::tytulZus_data()
{
    QTest::addColumn<QString>("typWp");
    QTest::addColumn<QString>("konto");
    QTest::addColumn<QString>("tytul");
    QTest::newRow("składka 51") << "S" << "51" << "Składka za 1 m-c 2005M01-01 [51]";
    QTest::newRow("bez konta") << "S" << "" << "Składka za 1 m-c 2005M01-01 []";
    QTest::newRow("układ ratalny 53") << "U" << "53" << "Układ ratalny 2005M01-01 [53]";
    QTest::newRow("bez typu wpłaty") << "" << "52" << " 2005M01-01 [52]";
}

void TestPrzelew::tytulZus()
{
    QFETCH(QString, typWp);
    QFETCH(QString, konto);
    QFETCH(QString, tytul);
    QCOMPARE(TytulZus(typWp, "2005", "01", "01", konto), tytul);
}

// A whole number is split 2 + 8 + 16: check digits, bank, account. Blanks, hyphens, dots and a PL
// prefix in either case are dropped first. What is left must have exactly 26 digits and correct
// check digits, otherwise no parts are returned.
void TestPrzelew::rachunekRozbij_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QString>("czesci");   // "lk|bank|rachunek", "" when refused
    QTest::newRow("26 cyfr z odstępami") << "61 1090 1014 0000 0712 1981 2874" << "61|10901014|0000071219812874";
    QTest::newRow("z kreskami") << "61-1090-1014-0000-0712-1981-2874" << "61|10901014|0000071219812874";
    QTest::newRow("prefiks PL") << "PL61109010140000071219812874" << "61|10901014|0000071219812874";
    QTest::newRow("prefiks pl z odstępem") << "pl 61 1090 1014 0000 0712 1981 2874" << "61|10901014|0000071219812874";
    QTest::newRow("kropki") << "61.1090.1014.0000.0712.1981.2874" << "61|10901014|0000071219812874";
    QTest::newRow("dłuższy") << "61 1090 1014 0000 0712 1981 2874 5" << "";
    QTest::newRow("krótszy") << "61 1090 1014 0000 0712 1981 287" << "";
    QTest::newRow("złe cyfry kontrolne") << "62 1090 1014 0000 0712 1981 2874" << "";
    // The last two digits are swapped, 74 to 47, so the length is right and the check digits alone
    // reveal the error.
    QTest::newRow("przestawione cyfry") << "61 1090 1014 0000 0712 1981 2847" << "";
    QTest::newRow("pusty") << "" << "";
    // The old short form is no whole account number and is refused here, although
    // ZusKontoZRachunku below recognises it.
    QTest::newRow("stary ZUS") << "26-139-51" << "";
}

void TestPrzelew::rachunekRozbij()
{
    QFETCH(QString, numer);
    QFETCH(QString, czesci);
    const std::optional<Rachunek3> r = RachunekRozbij(numer);
    // A refused number gives a null string, which QCOMPARE treats as equal to the empty text in
    // the table.
    QCOMPARE(r ? r->lk + '|' + r->bank + '|' + r->rachunek : QString(), czesci);
    if (r) {
        QVERIFY(RachunekPoprawny(*r));
        // The parts as typed into the three boxes are checked the same way.
        QVERIFY(RachunekPoprawny({r->lk, r->bank.left(4) + ' ' + r->bank.mid(4), r->rachunek}));
    }
}

// Separators and a PL prefix are ignored, then length and check digit decide. For NIP 5260001298
// the weighted sum is 30+10+42+5+12+63 = 162, and 162 mod 11 = 8, the last digit; ending in 7 it
// fails.
void TestPrzelew::identyfikatory_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("wartosc");
    QTest::addColumn<bool>("poprawny");
    QTest::newRow("NIP z kreskami") << "NIP" << "526-000-12-98" << true;
    QTest::newRow("NIP z PL") << "NIP" << "PL5260001298" << true;
    QTest::newRow("NIP zła cyfra") << "NIP" << "5260001297" << false;
    QTest::newRow("NIP za krótki") << "NIP" << "526000129" << false;
    QTest::newRow("NIP z literą") << "NIP" << "52600012A8" << false;
    QTest::newRow("REGON 9") << "REGON" << "123456785" << true;
    QTest::newRow("REGON 9 zły") << "REGON" << "123456784" << false;
    QTest::newRow("REGON 14") << "REGON" << "12345678512347" << true;
    // The weighted sum of the first ten digits is 101, so the check digit is 10 - 1 = 9; the next
    // row ends in 8 and fails.
    QTest::newRow("PESEL") << "PESEL" << "44051401359" << true;
    QTest::newRow("PESEL zły") << "PESEL" << "44051401358" << false;
}

void TestPrzelew::identyfikatory()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, wartosc);
    QFETCH(bool, poprawny);
    // A kind other than NIP or REGON falls through to the PESEL check, so a misspelt kind in the
    // table would be tested as a PESEL.
    const bool wynik = rodzaj == "NIP" ? core::NipPoprawny(wartosc) : rodzaj == "REGON" ? core::RegonPoprawny(wartosc)
                                                                                        : core::PeselPoprawny(wartosc);
    QCOMPARE(wynik, poprawny);
}

// Code and text are translated both ways, and an unknown value on either side gives an empty
// string rather than a default kind.
void TestPrzelew::rodzaje()
{
    QCOMPARE(RodzajTekst("S"), QString("Standard"));
    QCOMPARE(RodzajTekst("S").size(), 8);
    QCOMPARE(RodzajTekst("P"), QString("Podatek"));
    QCOMPARE(RodzajTekst("Z"), QString("ZUS"));
    QCOMPARE(RodzajTekst("X"), QString());
    QCOMPARE(RodzajKod("ZUS"), QString("Z"));
    QCOMPARE(RodzajKod("Inny"), QString());
    // The account kinds' texts begin with their number, no blank before it.
    for (const char *konto : {"51", "52", "53"})
        QVERIFY(ListaTekst(kListaZusKonto, konto).startsWith(QLatin1String(konto)));
    QCOMPARE(ListaTekst(kListaZusKonto, "52"), QString("52 Ub.zdrowotne"));
    QCOMPARE(ListaTekst(kListaZusTypWp, "K"), QString("Przypisy pokontrolne"));
}

// Finds the account kind from a payee's account. The full number is compared without its blanks,
// and the old short form is accepted in the account part whatever the bank part holds.
void TestPrzelew::zusKontoZRachunku()
{
    PrzelewyEnv e;
    struct Przypadek {
        Rachunek3 r;
        QString konto;
    };
    const std::vector<Przypadek> przypadki = {
        {{"83", "10101023", "0000261395100000"}, "51"},
        {{"78", "1010 1023", "0000 2613 9520 0000"}, "52"},
        {{"", "", "26-139-53"}, "53"},          // a number written in the old short form
        {{"", "10101023", "26-139-52"}, "52"},
        {{"", "10101023", "26-139-54"}, ""},
        {{"", "10101023", "26-139-51x"}, ""},
        {*RachunekRozbij(kRachunekOdbiorcy), ""},
        {{}, ""},
    };
    for (const Przypadek &p : przypadki)
        QCOMPARE(ZusKontoZRachunku(e.db(), p.r), p.konto);

    // A stored social-insurance transfer shows its account kind again.
    Przelew p = e.przelew("1", QDate(2024, 3, 1));
    p.rodzaj = kZus;
    p.zusKonto = "52";
    // The account is looked up for the same kind that was set above, so number and kind agree when
    // the record is saved and read back.
    p.konRachunek = *ZusKontoRachunek(e.db(), "52");
    p.zusTypWp = "S";
    QVERIFY(e.zapisz(p).ok());
    QCOMPARE(e.wczytaj("1").zusKonto, QString("52"));
    // The record read back carries no title of its own for this kind; its text is composed from
    // the period, payment type and account kind.
    QCOMPARE(e.wczytaj("1").tytul, QString());
}

void TestPrzelew::zusKontoUtrzymywane()
{
    PrzelewyEnv e;
    // With no setting in dbpar the standard number applies. Kind 54 has none, so the result is
    // empty and must be tested before it is dereferenced.
    QCOMPARE(ZusKontoRachunek(e.db(), "51")->tekst(), QString("83 10101023 0000261395100000"));
    QVERIFY(!ZusKontoRachunek(e.db(), "54"));
    // The company's own number replaces the standard one; a number with
    // wrong check digits gives no account at all.
    e.db().execute("INSERT INTO dbpar (Indpar, wartosc) VALUES ('ZUS konto 51', ?)", {kRachunekInny});
    QCOMPARE(ZusKontoRachunek(e.db(), "51")->lk, QString("19"));
    // The lookup in the other direction follows the setting as well: the company's own number is
    // now recognised as kind 51.
    QCOMPARE(ZusKontoZRachunku(e.db(), *RachunekRozbij(kRachunekInny)), QString("51"));
    // This is the standard number of kind 51 with its check digits 83 replaced by 10. It must not
    // fall back to the standard number, or the wrong setting would go unnoticed.
    e.db().execute("UPDATE dbpar SET wartosc = '10 1010 1023 0000 2613 9510 0000' WHERE Indpar = 'ZUS konto 51'");
    QVERIFY(!ZusKontoRachunek(e.db(), "51"));
}

void TestPrzelew::zleceniodawca()
{
    PrzelewyEnv e;
    // Name and address are passed through as given; the account is looked up by the row id, handed
    // over as text.
    Zleceniodawca z = ZleceniodawcaRejestru(e.db(), QString::number(e.indrch), "Firma", "Adres");
    QCOMPARE(z.nazwa, QString("Firma"));
    QCOMPARE(z.adres, QString("Adres"));
    QCOMPARE(z.rachunek.tekst(), QString("61 10901014 0000071219812874"));
    // No account, an account that names no row, or a number that is not a
    // whole account: the payer's account stays empty.
    for (const QString &id : {QString(), QString("0"), QString("999")})
        QVERIFY(ZleceniodawcaRejestru(e.db(), id, "", "").rachunek.pusty());
    // One digit more makes 27, so the number cannot be split and no shortened account is taken
    // from it.
    e.db().execute("UPDATE swrch SET Rachunek = '61 1090 1014 0000 0712 1981 28745'");
    QVERIFY(ZleceniodawcaRejestru(e.db(), QString::number(e.indrch), "", "").rachunek.pusty());
    // The NIP is read as it is kept, separators included; NipBezKresek gives the bare ten digits.
    QCOMPARE(OdczytNIP(e.db()), kNipFirmy);
    QCOMPARE(NipBezKresek(kNipFirmy), QString("5260001298"));
}

void TestPrzelew::odbiorcaAdres()
{
    PrzelewyEnv e;
    e.db().execute("INSERT INTO swgko (nazwa) VALUES ('Grupa')");
    e.db().execute("INSERT INTO swkon (Symbol, Aktywny, Indgko, Nazwa, Kod, Miejscowosc, Ulica, Nrdomu, RachLk, "
                   "RachBank, Rachunek, Indoso, Datazap) VALUES ('K', 1, 1, 'Kontrahent', '00-001', 'Kraków', NULL, "
                   "'7', '60', '10201026', '0000042270201111', 'JK', '2024-01-01 00:00:00')");
    const Odbiorca k = OdbiorcaKontrahent(e.db().snapshot("SELECT * FROM swkon"));
    QCOMPARE(k.nazwa, QString("Kontrahent"));
    QCOMPARE(k.adres, QString("00-001 Kraków  7"));   // the missing street keeps its blank
    QCOMPARE(k.rachunek.tekst(), QString("60 10201026 0000042270201111"));
    e.db().execute("INSERT INTO swbio (Nazwisko, Imie, Kod, Miejscowosc, Ulica, Nrdomu, Nrlokalu, Indoso, Datazap) "
                   "VALUES ('Nowak', 'Jan', '00-002', 'Łódź', 'Polna', '12', ?, 'JK', '2024-01-01 00:00:00')",
                   {"4"});
    Odbiorca b = OdbiorcaPracownik(e.db().snapshot("SELECT * FROM swbio"));
    QCOMPARE(b.nazwa, QString("Nowak Jan"));
    QCOMPARE(b.adres, QString("00-002 Łódź Polna 12/4"));
    // An empty flat number also drops its slash, so the address ends in 12 and not in 12/.
    e.db().execute("UPDATE swbio SET Nrlokalu = ''");
    b = OdbiorcaPracownik(e.db().snapshot("SELECT * FROM swbio"));
    QCOMPARE(b.adres, QString("00-002 Łódź Polna 12"));
    // Every empty part keeps its place between the blanks.
    e.db().execute("UPDATE swbio SET Kod = NULL, Ulica = '', Nrlokalu = '3'");
    b = OdbiorcaPracownik(e.db().snapshot("SELECT * FROM swbio"));
    // Reads as empty code, blank, Łódź, blank, empty street, blank, 12/3. NULL and an empty string
    // count the same.
    QCOMPARE(b.adres, QString(" Łódź  12/3"));
}

// The fourth flag brings in contracts; the second flag, or the first together with the third,
// brings in sales and purchases. With no flag set nothing is offered.
void TestPrzelew::zrodloRodzaje()
{
    // Joins code and caption into one text, so a comparison covers the order of the entries as
    // well as both their halves.
    auto wartosci = [](const QList<QPair<QString, QString>> &l) {
        QStringList s;
        for (const auto &[w, t] : l)
            s << w + '=' + t;
        return s.join(',');
    };
    QCOMPARE(wartosci(ZrodloRodzaje(false, false, false, true)), QString("RUM=Umowy"));
    QCOMPARE(wartosci(ZrodloRodzaje(false, true, false, false)), QString("SPR=Sprzedaż,ZAK=Zakupy"));
    QCOMPARE(wartosci(ZrodloRodzaje(true, false, true, false)), QString("SPR=Sprzedaż,ZAK=Zakupy"));
    QCOMPARE(wartosci(ZrodloRodzaje(false, false, false, false)), QString());
}

void TestPrzelew::zrodloOgraniczenieOdbiorcy()
{
    // A fixed contractor restricts sales and purchases, a fixed person the
    // contract bills, always through a bound value.
    ZapytanieZrodla z = ZrodloDokumentySql("ZAK", 3, false, 17, 5);
    QVERIFY(z.sql.contains("AND swkon.Indkon = ?"));
    QVERIFY(!z.sql.contains("swbio"));
    // The values stand in the order of the placeholders: the register first, then the payee.
    QCOMPARE(z.params, QVariantList({qint64(3), 17}));
    QVERIFY(z.sql.indexOf("swkon.Indkon = ?") < z.sql.indexOf("ORDER BY"));
    z = ZrodloDokumentySql("RUM", 2, false, 17, 5);
    QVERIFY(z.sql.contains("AND swbio.Indbio = ?"));
    QCOMPARE(z.params, QVariantList({qint64(2), 5}));
    // Id 0 means that no payee is fixed, so the register is the one bound value left.
    z = ZrodloDokumentySql("SPR", 1, false, 0, 0);
    QVERIFY(!z.sql.contains("= ? ORDER") || z.params.size() == 1);
    QCOMPARE(z.params, QVariantList({qint64(1)}));
    // An unknown document kind gives an empty statement instead of one that would fail when run.
    QVERIFY(ZrodloDokumentySql("XYZ", 1, false, 1, 1).sql.isEmpty());
}

// Covers the offered documents and the amount each one fills. For sales only corrections count,
// and the refund due is the amount paid less the document's value: document 5 gives -10 - (-40) =
// 30, document 2 gives -50 - (-50) = 0.
void TestPrzelew::zrodloDokumenty()
{
    PrzelewyEnv e(QStringLiteral("E+W"), {"XH", "YQ"});
    auto &db = e.db();
    db.execute("INSERT INTO swgko (nazwa) VALUES ('Grupa')");
    // The two contractors get ids 1 and 2 in this order, which the documents below refer to.
    for (const char *s : {"ALFA", "BETA"})
        db.execute("INSERT INTO swkon (Symbol, Aktywny, Indgko, Nazwa, Kod, Miejscowosc, Ulica, Nrdomu, RachLk, "
                   "RachBank, Rachunek, Indoso, Datazap) VALUES (?, 1, 1, ?, '00-001', 'Kraków', 'Długa', '1', "
                   "'60', '10201026', '0000042270201111', 'JK', '2024-01-01 00:00:00')",
                   {s, QString(s) + " sp. z o.o."});
    db.execute("INSERT INTO swrsp (Nazwa, Dokumenty) VALUES ('Sprzedaż', 'FV;')");
    db.execute("INSERT INTO swrza (Nazwa) VALUES ('Zakupy')");
    // The gross value is given in whole units and multiplied by 10000, while the paid amount is
    // already in ten-thousandths: -500000 is -50,00.
    auto fadok = [&](const char *nr, qint32 indkon, qint64 brutto, const QVariant &zaplacono) {
        db.execute("INSERT INTO fadok (Indrsp, Numer, Inddok, Datawyst, Indkon, Nazkon, Adrkon, WartBrutto, "
                   "Zaplacono, rok, miesiac) VALUES (1, ?, 'FK', '2024-03-05', ?, 'Na dokumencie', 'Adres dok', ?, "
                   "?, 2024, 3)",
                   {nr, indkon, brutto * 10000, zaplacono});
    };
    fadok("1", 1, -100, QVariant());          // a correction, nothing paid back yet
    fadok("2", 1, -50, qint64(-500000));       // refunded in full
    fadok("3", 2, -30, qint64(0));             // paid amount written back as 0: 30 still due
    fadok("4", 1, 200, QVariant());            // an invoice: never a transfer's source
    fadok("5", 2, -40, qint64(-100000));       // refunded in part: 30 still due
    // Lists the offered numbers of register 1. Person 0 leaves that restriction out, as no
    // contract bills are read here.
    auto numery = [&](const QString &rodzaj, bool poprawa, qint32 indkon) {
        QStringList n;
        for (const ZrodloWpis &w : ZrodloDokumenty(db, rodzaj, 1, poprawa, indkon, 0))
            n << w.numer;
        return n.join(',');
    };
    QCOMPARE(numery("SPR", false, 0), QString("1,3,5"));
    // When a transfer is corrected, document 2 is offered too although nothing is due on it, since
    // the transfer may be what settled it. Invoice 4 stays out in both cases.
    QCOMPARE(numery("SPR", true, 0), QString("1,2,3,5"));
    QCOMPARE(numery("SPR", false, 2), QString("3,5"));
    // Document 2 belongs to contractor 1, so correction mode does not bring it back when
    // contractor 2 is fixed.
    QCOMPARE(numery("SPR", true, 2), QString("3,5"));
    // Number, amount due and contractor symbol, with two blanks between them; the amount is shown
    // positive.
    QCOMPARE(ZrodloDokumenty(db, "SPR", 1, false, 0, 0).front().tekst, QString("1  100,00  [ALFA]"));
    QCOMPARE(ZrodloDokumenty(db, "SPR", 1, true, 0, 0).back().tekst, QString("5  30,00  [BETA]"));

    // A sales correction gives the refund still due as a positive amount
    // (paid back less the value), the contractor's current record as the
    // payee, and the document as title.
    std::optional<ZrodloDokument> d = ZrodloDokumentOdczyt(db, "SPR", 1, "1");
    QVERIFY(d);
    QCOMPARE(d->kwota, Money::fromUnits(100));
    QCOMPARE(ZrodloDokumentOdczyt(db, "SPR", 1, "5")->kwota, Money::fromUnits(30));
    // Reading a settled document directly still succeeds and gives a zero amount, unlike an
    // unknown number, which gives no result at all.
    QCOMPARE(ZrodloDokumentOdczyt(db, "SPR", 1, "2")->kwota, Money());
    QCOMPARE(d->indkon, 1);
    // The name comes from the contractor's record and not from the text "Na dokumencie" stored
    // with the document.
    QCOMPARE(d->nazwa, QString("ALFA sp. z o.o."));
    QCOMPARE(d->adres, QString("00-001 Kraków Długa 1"));
    QCOMPARE(d->rachunek->tekst(), QString("60 10201026 0000042270201111"));
    QCOMPARE(d->tytul, QString("FK Nr 1 z dnia 05.03.2024"));

    // A purchase without a paid amount is due whole; its list shows the
    // supplier's number; a contractor record that is gone keeps the
    // document's name and address and gives no account.
    db.execute("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Data, Indkon, Nazkon, Adrkon, WartBrutto, "
               "Zaplacono, rok, miesiac) VALUES (1, '7', 'F/99', 'FZ', '2024-04-02', 9, 'Dawny', 'Stary adres', "
               "1234567, NULL, 2024, 4)");
    // The contractor exists while the list is read, for its symbol, and is deleted before the
    // document itself is read. Its id 9 matches the purchase inserted above.
    db.execute("INSERT INTO swkon (Indkon, Symbol, Aktywny, Indgko, Nazwa, Indoso, Datazap) VALUES (9, 'X', 1, 1, "
               "'Dostawca', 'JK', '2024-01-01 00:00:00')");
    QCOMPARE(ZrodloDokumenty(db, "ZAK", 1, false, 0, 0).front().tekst, QString("F/99  123,46  [X]"));
    db.execute("DELETE FROM swkon WHERE Indkon = 9");
    // The document is found by its register number 7, while list and title show the supplier's
    // number F/99.
    d = ZrodloDokumentOdczyt(db, "ZAK", 1, "7");
    // 1234567 is 123,4567, which becomes 123,46, so the transfer carries the amount the user saw
    // in the list.
    QCOMPARE(d->kwota, Money::fromRaw(1234600));   // in grosze, as listed
    QCOMPARE(d->nazwa, QString("Dawny"));
    QCOMPARE(d->adres, QString("Stary adres"));
    QVERIFY(!d->rachunek);
    QCOMPARE(d->tytul, QString("FZ Nr F/99 z dnia 02.04.2024"));
    QVERIFY(!ZrodloDokumentOdczyt(db, "ZAK", 1, "8"));
}

// A document's value rounded to grosze the same way, halves to the even
// digit, in every list that offers it for settling and in the amount its
// choice fills: the payout's list (cash documents and statement lines),
// the transfer's list, the settlements window's unpaid state. `due` is the
// amount due shown and filled, empty when no list offers the document.
void TestPrzelew::groszeWKazdejLiscie_data()
{
    QTest::addColumn<qint64>("wartosc");
    QTest::addColumn<QVariant>("zaplacono");
    QTest::addColumn<QString>("due");
    // Raw 100 is one grosz. 1000050 is 100,005 and goes to the even 100,00, leaving nothing due
    // once 1000000 is paid.
    QTest::newRow("pół grosza do parzystej w dół, zapłacono") << qint64(1000050) << QVariant(qint64(1000000)) << "";
    QTest::newRow("pół grosza do parzystej w dół, nic") << qint64(1000050) << QVariant() << "100,00";
    // 1000150 is 100,015 and goes to the even 100,02; with 100,01 paid, 0,01 is due. The next row
    // has 100,02 paid, so nothing is left.
    QTest::newRow("pół grosza do parzystej w górę") << qint64(1000150) << QVariant(qint64(1000100)) << "0,01";
    QTest::newRow("pół grosza w górę, zapłacono") << qint64(1000150) << QVariant(qint64(1000200)) << "";
    // 1000051 lies just above the half and goes up to 100,01, whatever the parity of the digit
    // below.
    QTest::newRow("ponad pół grosza") << qint64(1000051) << QVariant(qint64(1000000)) << "0,01";
    QTest::newRow("poniżej pół grosza") << qint64(1000049) << QVariant() << "100,00";
    QTest::newRow("zapłacono w całości") << qint64(1000000) << QVariant(qint64(1000000)) << "";
}

void TestPrzelew::groszeWKazdejLiscie()
{
    QFETCH(qint64, wartosc);
    QFETCH(QVariant, zaplacono);
    QFETCH(QString, due);
    PrzelewyEnv e(QStringLiteral("E+W"), {"XH"});
    auto &db = e.db();
    db.execute("INSERT INTO swgko (nazwa) VALUES ('Grupa')");
    db.execute("INSERT INTO swkon (Indkon, Symbol, Aktywny, Indgko, Nazwa, Indoso, Datazap) VALUES (1, 'ALFA', 1, 1, "
               "'Alfa', 'JK', '2024-01-01 00:00:00')");
    db.execute("INSERT INTO swrza (Indrza, Nazwa) VALUES (1, 'Zakupy')");
    db.execute("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Data, Datawyst, TerPlat, Indkon, Nazkon, Adrkon, "
               "WartBrutto, Zaplacono, rok, miesiac) VALUES (1, '7', 'F/7', 'FZ', '2024-03-05', '2024-03-05', "
               "'2024-03-19', 1, 'Alfa', 'Kraków', ?, ?, 2024, 3)",
               {wartosc, zaplacono});
    // Both lists must show this very text, blanks included. An empty value stands for a list that
    // does not offer the document.
    const QString wpis = due.isEmpty() ? QString() : QStringLiteral("F/7  ") + due + QStringLiteral("  [ALFA]");

    const std::vector<cash::PozycjaListy> kasa = cash::RozliczenieDokumenty(db, "ZAK", 1, cash::kKW, true, 0);
    // front is read only after the check for an empty list; with nothing due the list is empty and
    // compares equal to the empty text.
    QCOMPARE(kasa.empty() ? QString() : kasa.front().tekst, wpis);
    const std::vector<ZrodloWpis> przelew = ZrodloDokumenty(db, "ZAK", 1, false, 0, 0);
    QCOMPARE(przelew.empty() ? QString() : przelew.front().tekst, wpis);

    cash::RozrachunkiFiltry f;
    f.programy = {false, true, false, false};
    // The day after the payment date of 19 March, fixed so that the outcome does not depend on the
    // day the test runs.
    f.dzis = QDate(2024, 3, 20);
    f.stan = QStringLiteral("NW");
    // Has to come before the count, which reads the table temp.karoz_lista with the conditions of
    // the same filters.
    cash::RozrachunkiWypelnij(db, f);
    const forms::grid::ListQuery q = cash::RozrachunkiZapytanie(f);
    const qint64 niezaplacone =
        db.scalar(QStringLiteral("SELECT count(*) FROM temp.karoz_lista") + q.whereClause(), q.whereParams())
            .toLongLong();
    // The purchase is the single document in the database, so the count is 1 while something is
    // due and 0 once it is settled.
    QCOMPARE(niezaplacone, qint64(due.isEmpty() ? 0 : 1));

    // The amount a choice fills: what the list showed.
    if (!due.isEmpty()) {
        const Money kwota = *Money::parse(due);
        // The payout and the transfer must fill the same amount, or settling by one route would
        // leave a grosz open in the other.
        QCOMPARE(cash::RozliczenieOdczyt(db, "ZAK", 1, "7")->doZaplaty, kwota);
        QCOMPARE(ZrodloDokumentOdczyt(db, "ZAK", 1, "7")->kwota, kwota);
    }
    // Halves to the even digit.
    QCOMPARE(Money::fromRaw(wartosc).roundHalfEven2() - Money::fromRaw(zaplacono.toLongLong()) > Money(),
             !due.isEmpty());
}

QTEST_MAIN(TestPrzelew)
#include "tst_przelew.moc"
