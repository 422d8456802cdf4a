// The settlement link's lists and presets: the kinds by the programs the
// database serves, the documents still due by kind, mode and contractor,
// what choosing one presets, and a negative sales document paid out.

#include "cash/rozliczenie.h"
#include "cash/rozrachunki.h"
#include "cash/usuniecie.h"
#include "cash/zaplacono.h"
#include "kasatest.h"
#include "transfers/zrodlo.h"

namespace {

QStringList teksty(const std::vector<cash::PozycjaListy> &l)
{
    QStringList t;
    for (const cash::PozycjaListy &p : l)
        t << p.tekst;
    return t;
}

// Sales register 3 with contractors 1 (symbol "ALFA") and 2 ("BETA"),
// purchase register 4, contract register 5 with a person; one document of
// each kind whose contractor, contract or person row is gone.
void dokumentyInnychProgramow(platform::db::Database &db)
{
    db.execute(QStringLiteral("INSERT INTO swkon (Indkon, Indgko, Symbol, Nazwa, Indoso, Datazap) VALUES "
                              "(1, 1, 'ALFA', 'Alfa', 'AD', '2024-01-01 12:00:00'), (2, 1, 'BETA', 'Beta', 'AD', '2024-01-01 12:00:00')"));
    db.execute(QStringLiteral("INSERT INTO swrsp (Indrsp, Nazwa, Dokumenty) VALUES (3, 'Sprzedaż', 'FV;'), "
                              "(6, 'Pro forma', 'FPRO;')"));
    const char *fadok[] = {
        // number, contractor, gross, paid, year, month
        "('F/10', 1, 1234567, NULL, 2024, 5)", "('F/9', 2, 500000, 500000, 2024, 5)",
        "('F/2', 1, 1000000, 400000, 2024, 4)", "('K/1', 1, -300000, NULL, 2024, 5)",
        "('K/2', 2, -500000, 0, 2024, 5)", "('F/11', 99, 200000, NULL, 2024, 5)", "('K/3', 99, -200000, NULL, 2024, 5)",
    };
    for (const char *f : fadok)
        db.execute(QStringLiteral("INSERT INTO fadok (Numer, Indkon, WartBrutto, Zaplacono, rok, miesiac, Indrsp, "
                                  "Inddok, Nazkon, Adrkon, Datawyst) VALUES %1").arg(QLatin1String(f))
                       .replace(QStringLiteral(", 5)"), QStringLiteral(", 5, 3, 'FV', 'Alfa sp. z o.o.', "
                                                                         "'00-001 Warszawa', '2024-05-03')"))
                       .replace(QStringLiteral(", 4)"), QStringLiteral(", 4, 3, 'FV', 'Alfa', '', '2024-04-03')")));
    db.execute(QStringLiteral("INSERT INTO fapoz (Indrsp, Numer, Pozycja, Nazwa) VALUES (3, 'F/10', 1, 'Usługa')"));
    db.execute(QStringLiteral("INSERT INTO swrza (Indrza, Nazwa) VALUES (4, 'Zakupy')"));
    db.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Numdok, Indkon, WartBrutto, rok, miesiac, Inddok, "
                              "Data, Dotyczy) VALUES (4, 'Z1', 'FA/77/24', 2, 200000, 2024, 5, 'FZ', '2024-05-02', "
                              "'Materiały'), (4, 'Z2', 'FA/78/24', 99, 300000, 2024, 5, 'FZ', '2024-05-03', '')"));
    db.execute(QStringLiteral("INSERT INTO swrum (Indrum, Nazwa) VALUES (5, 'Umowy')"));
    db.execute(QStringLiteral("INSERT INTO swbio (Indbio, Nazwisko, Imie, Kod, Miejscowosc, ulica, Nrdomu, Indgzb, Aktywny, "
                              "Indoso, Datazap) VALUES (8, 'Nowak', 'Jan', '30-001', 'Kraków', 'Długa', '5', 1, 1, 'AD', "
                              "'2024-01-01 12:00:00')"));
    db.execute(QStringLiteral("INSERT INTO umumo (Indrum, Numer, Indbio, Przedmiot) VALUES (5, 'U1', 8, '%1')")
                   .arg(QString(250, QLatin1Char('x'))));
    db.execute(QStringLiteral("INSERT INTO umumo (Indrum, Numer, Indbio, Przedmiot) VALUES (5, 'U2', 9, 'Bez osoby')"));
    db.execute(QStringLiteral("INSERT INTO umrch (Indrum, Numer, Numumo, WartNetto, rok, miesiac, Data) "
                              "VALUES (5, 'R1', 'U1', 100050, 2024, 5, '2024-05-04'), "
                              "(5, 'R2', 'U2', 100000, 2024, 5, '2024-05-05'), (5, 'R3', 'U9', 100000, 2024, 5, "
                              "'2024-05-06')"));
}

// One document of another program stored as it stands (a value and a paid
// amount of ten-thousandths, four decimals as the other programs keep
// them), with what the settlements list joins it to: a first item and a
// payment method for a sales document, a contract and a person for a bill.
void dokumentCzterechMiejsc(platform::db::Database &db, const QString &rodzaj, const QString &numer, qint64 wartosc,
                            const QVariant &zaplacono)
{
    db.execute(QStringLiteral("INSERT OR IGNORE INTO swfpl (Indfpl, Nazwa) VALUES (1, 'Gotówka')"));
    const QVariant zap = zaplacono.isValid() ? zaplacono : QVariant();
    if (rodzaj == cash::kSprzedaz) {
        db.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, "
                                  "Zaplacono, rok, miesiac, Datawyst, Terdni, Indfpl, Indoso, Wskzam) VALUES (3, ?, "
                                  "'FV', 1, 'Alfa', '', ?, ?, 2024, 5, '2024-05-03', 7, 1, 'AD', 0)"),
                   {numer, wartosc, zap});
        db.execute(QStringLiteral("INSERT INTO fapoz (Indrsp, Numer, Pozycja, Nazwa, wskkor) VALUES (3, ?, 1, "
                                  "'Towar', 0)"),
                   {numer});
    } else if (rodzaj == cash::kZakup) {
        db.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Indkon, Nazkon, WartBrutto, "
                                  "Zaplacono, rok, miesiac, Data, Datawyst, TerPlat, Dotyczy, Indoso, Wskzam) VALUES "
                                  "(4, ?, ?, 'FZ', 2, 'Beta', ?, ?, 2024, 5, '2024-05-02', '2024-05-02', '2024-05-09', "
                                  "'Materiały', 'AD', 0)"),
                   {numer, numer, wartosc, zap});
    } else {
        db.execute(QStringLiteral("INSERT INTO umrch (Indrum, Numer, Numumo, Inddok, WartNetto, Zaplacono, rok, "
                                  "miesiac, Data, Dniplat, Indfpl, Indoso, wskzam) VALUES (5, ?, 'U1', 'RU', ?, ?, "
                                  "2024, 5, '2024-05-04', 7, 1, 'AD', 0)"),
                   {numer, wartosc, zap});
    }
}

// The row of the settlements list over every period: the due as the list
// shows it and the state it is listed under ("NW" unpaid, "ZA" paid, ""
// neither).
QString wierszListy(platform::db::Database &db, const QString &rodzaj, const QString &numer)
{
    cash::RozrachunkiFiltry f;
    f.programy = {true, true, true, true};
    f.dzis = QDate(2024, 5, 20);
    cash::RozrachunkiWypelnij(db, f);
    QString stan;
    for (const char *s : {"NW", "ZA"}) {
        f.stan = QString::fromLatin1(s);
        const forms::grid::ListQuery q = cash::RozrachunkiZapytanie(f);
        QVariantList p = q.whereParams();
        p << rodzaj << numer;
        if (db.scalar(QStringLiteral("SELECT count(*) FROM temp.karoz_lista") + q.whereClause()
                          + QStringLiteral(" AND Rodzaj = ? AND Numer = ?"),
                      p)
                .toLongLong()
            > 0)
            stan = f.stan;
    }
    const QVariant due =
        db.scalar(QStringLiteral("SELECT DoZaplaty FROM temp.karoz_lista WHERE Rodzaj = ? AND Numer = ?"), {rodzaj, numer});
    return Money::fromRaw(due.toLongLong()).format() + u' ' + stan;
}

} // namespace

class TestRozliczenie : public QObject {
    Q_OBJECT
private slots:
    void rodzaje_data();
    void rodzaje();
    void rejestrySprzedazyBezProForma();
    void dokumenty_data();
    void dokumenty();
    void odczyt();
    void ujemnaSprzedazWyplacona();
    void jedenGrosz_data();
    void jedenGrosz();
    void ulamekGroszaOdrzucony();
    void jednaZaplata_data();
    void jednaZaplata();
    void zeroDoZaplaty_data();
    void zeroDoZaplaty();
    void usunietyUlamekGrosza();
    void tenSamNumerDwaRejestry();
};

void TestRozliczenie::rodzaje_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("programy");
    QTest::addColumn<QStringList>("lista");
    QTest::newRow("KP, faktury") << "KP" << "WJ" << QStringList{"Sprzedaż"};
    QTest::newRow("KP, tylko umowy") << "KP" << "YQ" << QStringList{};
    QTest::newRow("KW, sprzedaz") << "KW" << "XH" << QStringList{"Sprzedaż", "Zakupy"};
    QTest::newRow("KW, wszystkie") << "KW" << "WJ QD YQ" << QStringList{"Sprzedaż", "Zakupy", "Umowy"};
    QTest::newRow("KW, zakupy") << "KW" << "QD" << QStringList{"Zakupy"};
}

void TestRozliczenie::rodzaje()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, programy);
    QFETCH(QStringList, lista);
    cash::ProgramySiostrzane p;
    p.faktury = programy.contains(QLatin1String("WJ"));
    p.sprzedaz = programy.contains(QLatin1String("XH"));
    p.zakupy = programy.contains(QLatin1String("QD"));
    p.umowy = programy.contains(QLatin1String("YQ"));
    QCOMPARE(teksty(cash::RozliczenieRodzaje(rodzaj, p)), lista);
}

void TestRozliczenie::rejestrySprzedazyBezProForma()
{
    Kasa k;
    dokumentyInnychProgramow(k.db());
    const platform::db::RecordSet rs = k.db().snapshot(cash::RozliczenieRejestrySql(cash::kSprzedaz));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(QStringLiteral("Nazwa")), QStringLiteral("Sprzedaż"));
    QVERIFY(cash::RozliczenieRejestrySql(QString()).isEmpty());
}

void TestRozliczenie::dokumenty_data()
{
    QTest::addColumn<QString>("zRodzaj");
    QTest::addColumn<qint64>("zRejestr");
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<bool>("nowy");
    QTest::addColumn<qint64>("indkon");
    QTest::addColumn<QStringList>("lista");
    // In the document order (numbers beginning with a letter by their text),
    // unpaid only, the value rounded to grosze less the paid amount, shown
    // as money is shown everywhere (two decimals). A document whose
    // contractor, contract or person is gone is never listed.
    QTest::newRow("nowy KP") << "SPR" << qint64(3) << "KP" << true << qint64(0)
                             << QStringList{"F/2  60,00  [ALFA]", "F/10  123,46  [ALFA]"};
    QTest::newRow("poprawiany KP") << "SPR" << qint64(3) << "KP" << false << qint64(0)
                                   << QStringList{"F/2  60,00  [ALFA]", "F/10  123,46  [ALFA]", "F/9  0,00  [BETA]"};
    QTest::newRow("kontrahent") << "SPR" << qint64(3) << "KP" << false << qint64(2) << QStringList{"F/9  0,00  [BETA]"};
    // A correction is due by its absolute value, as the settlements list
    // shows it: with no paid amount recorded, and with 0,00 paid back.
    QTest::newRow("KW: ujemna sprzedaz") << "SPR" << qint64(3) << "KW" << true << qint64(0)
                                         << QStringList{"K/1  30,00  [ALFA]", "K/2  50,00  [BETA]"};
    QTest::newRow("poprawiany KW: ujemna sprzedaz") << "SPR" << qint64(3) << "KW" << false << qint64(0)
                                                    << QStringList{"K/1  30,00  [ALFA]", "K/2  50,00  [BETA]"};
    QTest::newRow("zakup: numer dostawcy") << "ZAK" << qint64(4) << "KW" << true << qint64(0)
                                           << QStringList{"FA/77/24  20,00  [BETA]"};
    QTest::newRow("poprawiany zakup") << "ZAK" << qint64(4) << "KW" << false << qint64(0)
                                      << QStringList{"FA/77/24  20,00  [BETA]"};
    QTest::newRow("umowa bez kontrahenta") << "RUM" << qint64(5) << "KW" << true << qint64(1)
                                           << QStringList{"R1  10,00  [Nowak]"};
    QTest::newRow("poprawiana umowa") << "RUM" << qint64(5) << "KW" << false << qint64(0)
                                      << QStringList{"R1  10,00  [Nowak]"};
}

void TestRozliczenie::dokumenty()
{
    QFETCH(QString, zRodzaj);
    QFETCH(qint64, zRejestr);
    QFETCH(QString, rodzaj);
    QFETCH(bool, nowy);
    QFETCH(qint64, indkon);
    QFETCH(QStringList, lista);
    Kasa k;
    dokumentyInnychProgramow(k.db());
    QCOMPARE(teksty(cash::RozliczenieDokumenty(k.db(), zRodzaj, zRejestr, rodzaj, nowy, indkon)), lista);
}

void TestRozliczenie::odczyt()
{
    Kasa k;
    dokumentyInnychProgramow(k.db());
    std::optional<cash::RozliczanyDokument> f = cash::RozliczenieOdczyt(k.db(), cash::kSprzedaz, 3, QStringLiteral("F/10"));
    QVERIFY(f);
    QCOMPARE(f->doZaplaty, Money::fromRaw(1234600));   // 123,4567 rounded to grosze
    QCOMPARE(f->indkon, 1);
    QCOMPARE(f->nazkon, QStringLiteral("Alfa sp. z o.o.\r\n00-001 Warszawa"));
    QCOMPARE(f->dotyczy, QStringLiteral("FV Nr F/10 z dnia 03.05.2024 - Usługa"));

    std::optional<cash::RozliczanyDokument> z = cash::RozliczenieOdczyt(k.db(), cash::kZakup, 4, QStringLiteral("Z1"));
    QVERIFY(z);
    QCOMPARE(z->dotyczy, QStringLiteral("FZ Nr FA/77/24 z dnia 02.05.2024 - Materiały"));

    // A contract bill: the person's key, name and address; 10,005 rounds to
    // the even grosz; the title cut to 255 characters.
    std::optional<cash::RozliczanyDokument> u = cash::RozliczenieOdczyt(k.db(), cash::kUmowa, 5, QStringLiteral("R1"));
    QVERIFY(u);
    QCOMPARE(u->doZaplaty, Money::fromRaw(100000));
    QCOMPARE(u->indkon, 8);
    QCOMPARE(u->nazkon, QStringLiteral("Nowak Jan\r\n30-001 Kraków Długa 5"));
    QCOMPARE(u->dotyczy.size(), 255);
    QVERIFY(u->dotyczy.startsWith(QStringLiteral("Rachunek Nr R1 z dnia 04.05.2024 - xxx")));
    QVERIFY(u->dotyczy.endsWith(QStringLiteral("...")));
    // A person known only by the town: no blanks left over from the parts
    // that are missing.
    k.db().execute(QStringLiteral("UPDATE swbio SET Kod = NULL, ulica = '', Nrdomu = NULL, Miejscowosc = 'Gdańsk'"));
    u = cash::RozliczenieOdczyt(k.db(), cash::kUmowa, 5, QStringLiteral("R1"));
    QVERIFY(u);
    QCOMPARE(u->nazkon, QStringLiteral("Nowak Jan\r\nGdańsk"));

    QVERIFY(!cash::RozliczenieOdczyt(k.db(), cash::kSprzedaz, 3, QStringLiteral("brak")));
}

// A correction of -300 paid out by a KW of 300: its paid amount is -300
// and it is no longer offered.
void TestRozliczenie::ujemnaSprzedazWyplacona()
{
    Kasa k;
    dokumentyInnychProgramow(k.db());
    std::optional<cash::RozliczanyDokument> d = cash::RozliczenieOdczyt(k.db(), cash::kSprzedaz, 3, QStringLiteral("K/1"));
    QVERIFY(d);
    QCOMPARE(d->doZaplaty, zl(30));
    k.dodaj(QStringLiteral("1"), QDate(2024, 5, 1), zl(100));
    cash::DokumentKasowy kw = Kasa::dokument(QStringLiteral("2"), QDate(2024, 5, 2), d->doZaplaty, zl(100), cash::kKW);
    kw.zRodzaj = cash::kSprzedaz;
    kw.zRejestr = 3;
    kw.zNumer = QStringLiteral("K/1");
    QCOMPARE(k.zapisz(kw).stan, cash::ZapisDokumentuWynik::Zapisany);
    QCOMPARE(k.ile(QStringLiteral("SELECT Zaplacono FROM fadok WHERE Numer = 'K/1'")), -300000);
    QCOMPARE(teksty(cash::RozliczenieDokumenty(k.db(), cash::kSprzedaz, 3, cash::kKW, true, 0)),
             QStringList{"K/2  50,00  [BETA]"});
}

// One rule of whole grosze (halves to the even grosz) from an amount stored
// with four decimals to every figure taken from it: what the settlements
// list shows as due, what each hand-over fills (the cash document's and the
// statement line's settlement, the transfer's source document) and what
// their combo entries show are one figure; the cash document saved with it
// holds whole grosze, and afterwards the row shows nothing due and is paid.
void TestRozliczenie::jedenGrosz_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<qint64>("wartosc");
    QTest::addColumn<QVariant>("zaplacono");  // as another program recorded it
    QTest::addColumn<qint64>("czesc");        // paid before by a cash document settling it
    QTest::addColumn<QString>("kasowy");      // KP or KW
    QTest::addColumn<bool>("przelewem");      // a transfer's source document too
    QTest::addColumn<QString>("pokazane");    // the due, shown and filled
    const QVariant brak;
    QTest::newRow("sprzedaż 100,0050") << "SPR" << "H/1" << qint64(1000050) << brak << qint64(0) << "KP" << false
                                       << "100,00";
    QTest::newRow("sprzedaż 100,0150") << "SPR" << "H/2" << qint64(1000150) << brak << qint64(0) << "KP" << false
                                       << "100,02";
    QTest::newRow("korekta -123,4450") << "SPR" << "H/3" << qint64(-1234450) << brak << qint64(0) << "KW" << true
                                       << "123,44";
    QTest::newRow("zakup 55,5450") << "ZAK" << "HZ1" << qint64(555450) << brak << qint64(0) << "KW" << true << "55,54";
    QTest::newRow("umowa 77,7750") << "RUM" << "HR1" << qint64(777750) << brak << qint64(0) << "KW" << true << "77,78";
    QTest::newRow("zakup 100,0250, zapłacono 0,0050")
        << "ZAK" << "HZ2" << qint64(1000250) << QVariant(qint64(50)) << qint64(0) << "KW" << true << "100,02";
    QTest::newRow("umowa 100,0050 zapłacona w części") << "RUM" << "HR2" << qint64(1000050) << brak
                                                       << qint64(400000) << "KW" << true << "60,00";
    QTest::newRow("korekta -50,00 zwrócona w części") << "SPR" << "H/5" << qint64(-500000) << brak << qint64(200000)
                                                      << "KW" << true << "30,00";
    QTest::newRow("korekta z zapisanym zerem") << "SPR" << "H/6" << qint64(-500000) << QVariant(qint64(0))
                                               << qint64(0) << "KW" << true << "50,00";
}

void TestRozliczenie::jedenGrosz()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, numer);
    QFETCH(qint64, wartosc);
    QFETCH(QVariant, zaplacono);
    QFETCH(qint64, czesc);
    QFETCH(QString, kasowy);
    QFETCH(bool, przelewem);
    QFETCH(QString, pokazane);
    Kasa k;
    dokumentyInnychProgramow(k.db());
    dokumentCzterechMiejsc(k.db(), rodzaj, numer, wartosc, zaplacono);
    const qint64 rejestr = rodzaj == cash::kSprzedaz ? 3 : rodzaj == cash::kZakup ? 4 : 5;
    const auto rozliczajacy = [&](const QString &nr, Money kwota) {
        cash::DokumentKasowy kd = Kasa::dokument(nr, QDate(2024, 5, 6), kwota, zl(1000), kasowy);
        kd.zRodzaj = rodzaj;
        kd.zRejestr = rejestr;
        kd.zNumer = numer;
        return k.zapisz(kd).stan;
    };
    k.dodaj(QStringLiteral("1"), QDate(2024, 5, 1), zl(1000));
    if (czesc)
        QCOMPARE(rozliczajacy(QStringLiteral("2"), Money::fromRaw(czesc)), cash::ZapisDokumentuWynik::Zapisany);

    QCOMPARE(wierszListy(k.db(), rodzaj, numer), pokazane + QStringLiteral(" NW"));
    // The cash document's and the statement line's hand-over, and its entry.
    const std::optional<cash::RozliczanyDokument> d = cash::RozliczenieOdczyt(k.db(), rodzaj, rejestr, numer, true);
    QVERIFY(d);
    QCOMPARE(d->doZaplaty.format(), pokazane);
    QStringList wpisyKasy;
    for (const QString &t : teksty(cash::RozliczenieDokumenty(k.db(), rodzaj, rejestr, kasowy, true, 0)))
        if (t.startsWith(numer + QStringLiteral("  ")))
            wpisyKasy << t.section(QStringLiteral("  "), 1, 1);
    QCOMPARE(wpisyKasy, QStringList{pokazane});
    // The transfer's.
    if (przelewem) {
        const std::optional<transfers::ZrodloDokument> z =
            transfers::ZrodloDokumentOdczyt(k.db(), rodzaj, rejestr, numer);
        QVERIFY(z);
        QCOMPARE(z->kwota.format(), pokazane);
        QStringList wpisy;
        for (const transfers::ZrodloWpis &w : transfers::ZrodloDokumenty(k.db(), rodzaj, rejestr, false, 0, 0))
            if (w.numer == numer)
                wpisy << w.tekst.section(QStringLiteral("  "), 1, 1);
        QCOMPARE(wpisy, QStringList{pokazane});
    }

    // Saved as filled: whole grosze stored, the row paid with nothing due.
    QCOMPARE(rozliczajacy(QStringLiteral("3"), d->doZaplaty), cash::ZapisDokumentuWynik::Zapisany);
    const platform::db::RecordSet zapisany = k.db().snapshot(
        QStringLiteral("SELECT ifnull(Ma, Wn), SaldoKonc FROM kadok WHERE Indrka = ? AND Numer = '3'"), {k.rejestr.id});
    QCOMPARE(Money::fromRaw(zapisany.value(0).toLongLong()).format(), pokazane);
    QCOMPARE(zapisany.value(0).toLongLong() % 100, 0);
    QCOMPARE(zapisany.value(1).toLongLong() % 100, 0);
    QCOMPARE(wierszListy(k.db(), rodzaj, numer), QStringLiteral("0,00 ZA"));
    QVERIFY(!cash::RozliczenieOdczyt(k.db(), rodzaj, rejestr, numer, true));
}

// A cash document never holds a fraction of a grosz: a save handed one
// refuses it and writes nothing.
void TestRozliczenie::ulamekGroszaOdrzucony()
{
    Kasa k;
    QCOMPARE(k.zapisz(Kasa::dokument(QStringLiteral("1"), QDate(2024, 5, 1), Money::fromRaw(1000050))).stan,
             cash::ZapisDokumentuWynik::Odrzucony);
    QCOMPARE(k.rozmowa.komunikaty, QStringList{cash::kKwotaPelneGrosze});
    QCOMPARE(k.ile(QStringLiteral("SELECT count(*) FROM kadok")), 0);
}


// One paid figure: a document on which the other program recorded a
// payment of its own, with no cash document of ours linked. What the list
// shows as due is what every fill takes and what the overpay question
// names; paying exactly that leaves 0,00 due and asks nothing, a grosz
// more asks; deleting the payment gives the document back what the other
// program recorded.
void TestRozliczenie::jednaZaplata_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<qint64>("wartosc");
    QTest::addColumn<qint64>("zaplacono");   // recorded by the other program
    QTest::addColumn<QString>("kasowy");
    QTest::addColumn<bool>("przelewem");
    QTest::addColumn<QString>("doZaplaty");  // listed, filled
    QTest::addColumn<QString>("wNawiasie");  // the question's "(wartość …, zapłacono …)"
    QTest::addColumn<QString>("poZapisie");  // Zaplacono stored after the payment
    QTest::newRow("FV 200,0250, zapłacono 0,0150")
        << "SPR" << "H/7" << qint64(2000250) << qint64(150) << "KP" << false << "200,00"
        << "(wartość 200,02, zapłacono 0,02)" << "200.0200";
    QTest::newRow("KF -50,00, zapłacono -20,00")
        << "SPR" << "H/8" << qint64(-500000) << qint64(-200000) << "KW" << true << "30,00"
        << "(wartość -50,00, zapłacono -20,00)" << "-50.0000";
    QTest::newRow("FV 100,00, zapłacono -10,00")
        << "SPR" << "H/9" << qint64(1000000) << qint64(-100000) << "KP" << false << "110,00"
        << "(wartość 100,00, zapłacono -10,00)" << "100.0000";
    QTest::newRow("zakup 100,00, zapłacono 40,00")
        << "ZAK" << "HZ3" << qint64(1000000) << qint64(400000) << "KW" << true << "60,00"
        << "(wartość 100,00, zapłacono 40,00)" << "100.0000";
    QTest::newRow("umowa 77,7750, zapłacono 0,0050")
        << "RUM" << "HR3" << qint64(777750) << qint64(50) << "KW" << true << "77,78"
        << "(wartość 77,78, zapłacono 0,00)" << "77.7800";
}

void TestRozliczenie::jednaZaplata()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, numer);
    QFETCH(qint64, wartosc);
    QFETCH(qint64, zaplacono);
    QFETCH(QString, kasowy);
    QFETCH(bool, przelewem);
    QFETCH(QString, doZaplaty);
    QFETCH(QString, wNawiasie);
    QFETCH(QString, poZapisie);
    Kasa k;
    dokumentyInnychProgramow(k.db());
    dokumentCzterechMiejsc(k.db(), rodzaj, numer, wartosc, zaplacono);
    const qint64 rejestr = rodzaj == cash::kSprzedaz ? 3 : rodzaj == cash::kZakup ? 4 : 5;
    const QString tabela = rodzaj == cash::kSprzedaz ? QStringLiteral("fadok")
        : rodzaj == cash::kZakup                     ? QStringLiteral("zadok")
                                                     : QStringLiteral("umrch");
    const auto zapisane = [&] {
        return Money::fromRaw(k.db().scalar(QStringLiteral("SELECT Zaplacono FROM %1 WHERE Numer = ?").arg(tabela),
                                            {numer})
                                  .toLongLong())
            .toPlainString(4);
    };
    const auto rozliczajacy = [&](const QString &nr, Money kwota) {
        cash::DokumentKasowy kd = Kasa::dokument(nr, QDate(2024, 5, 6), kwota, zl(1000), kasowy);
        kd.zRodzaj = rodzaj;
        kd.zRejestr = rejestr;
        kd.zNumer = numer;
        return k.zapisz(kd).stan;
    };
    k.dodaj(QStringLiteral("1"), QDate(2024, 5, 1), zl(1000));

    QCOMPARE(wierszListy(k.db(), rodzaj, numer), doZaplaty + QStringLiteral(" NW"));
    const std::optional<cash::RozliczanyDokument> d = cash::RozliczenieOdczyt(k.db(), rodzaj, rejestr, numer, true);
    QVERIFY(d);
    QCOMPARE(d->doZaplaty.format(), doZaplaty);
    if (przelewem) {
        const std::optional<transfers::ZrodloDokument> z =
            transfers::ZrodloDokumentOdczyt(k.db(), rodzaj, rejestr, numer);
        QVERIFY(z);
        QCOMPARE(z->kwota.format(), doZaplaty);
    }

    // A grosz above the list's due asks, naming the list's figures.
    k.rozmowa.tak = {false};
    QCOMPARE(rozliczajacy(QStringLiteral("2"), d->doZaplaty + Money::fromGrosze(1)),
             cash::ZapisDokumentuWynik::Rezygnacja);
    QCOMPARE(k.rozmowa.pytania.size(), 1);
    QVERIFY2(k.rozmowa.pytania.front().contains(QStringLiteral(": ") + doZaplaty + QLatin1Char(' ') + wNawiasie),
             qPrintable(k.rozmowa.pytania.front()));

    // Exactly the due: no question, nothing left due, not offered again.
    k.rozmowa.pytania.clear();
    QCOMPARE(rozliczajacy(QStringLiteral("2"), d->doZaplaty), cash::ZapisDokumentuWynik::Zapisany);
    QCOMPARE(k.rozmowa.pytania, QStringList());
    QCOMPARE(zapisane(), poZapisie);
    QCOMPARE(wierszListy(k.db(), rodzaj, numer), QStringLiteral("0,00 ZA"));
    QVERIFY(!cash::RozliczenieOdczyt(k.db(), rodzaj, rejestr, numer, true));

    // Deleted, the payment leaves what the other program recorded (to the grosz).
    QCOMPARE(cash::UsunDokumentKasowy(k.db(), k.rejestr, QStringLiteral("2"), QStringLiteral("AD"), false, k.rozmowa)
                 .stan,
             cash::UsuniecieDokumentu::Usuniety);
    QCOMPARE(zapisane(), Money::fromRaw(zaplacono).roundHalfEven2().toPlainString(4));
    QCOMPARE(wierszListy(k.db(), rodzaj, numer), doZaplaty + QStringLiteral(" NW"));
}

// One rule of "due" for the list's states and every editor's offer: a
// document whose value rounds to 0,00, nothing paid, is paid in the list
// and offered by no list; one with something due is both unpaid and
// offered. The sign of a sales document is that of its rounded value in the
// cash, statement line and transfer lists alike, new or corrected.
void TestRozliczenie::zeroDoZaplaty_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<qint64>("wartosc");
    QTest::addColumn<QString>("kasowy");
    QTest::addColumn<QString>("lista");      // the settlements list's due and state
    QTest::addColumn<bool>("oferowany");     // by a new document's lists
    QTest::newRow("FV 0,0050") << "SPR" << "Z/1" << qint64(50) << "KP" << "0,00 ZA" << false;
    QTest::newRow("KF -0,0050") << "SPR" << "Z/2" << qint64(-50) << "KW" << "0,00 ZA" << false;
    QTest::newRow("zakup 0,0050") << "ZAK" << "ZZ1" << qint64(50) << "KW" << "0,00 ZA" << false;
    QTest::newRow("umowa 0,0050") << "RUM" << "ZR1" << qint64(50) << "KW" << "0,00 ZA" << false;
    QTest::newRow("FV 0,0150") << "SPR" << "Z/3" << qint64(150) << "KP" << "0,02 NW" << true;
    QTest::newRow("KF -0,0150") << "SPR" << "Z/4" << qint64(-150) << "KW" << "0,02 NW" << true;
}

void TestRozliczenie::zeroDoZaplaty()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, numer);
    QFETCH(qint64, wartosc);
    QFETCH(QString, kasowy);
    QFETCH(QString, lista);
    QFETCH(bool, oferowany);
    Kasa k;
    dokumentyInnychProgramow(k.db());
    dokumentCzterechMiejsc(k.db(), rodzaj, numer, wartosc, QVariant());
    const qint64 rejestr = rodzaj == cash::kSprzedaz ? 3 : rodzaj == cash::kZakup ? 4 : 5;
    QCOMPARE(wierszListy(k.db(), rodzaj, numer), lista);

    const auto wKasie = [&](bool nowy) {
        for (const cash::PozycjaListy &p : cash::RozliczenieDokumenty(k.db(), rodzaj, rejestr, kasowy, nowy, 0))
            if (p.wartosc.toString() == numer)
                return true;
        return false;
    };
    const auto wPrzelewie = [&](bool poprawa) {
        for (const transfers::ZrodloWpis &w : transfers::ZrodloDokumenty(k.db(), rodzaj, rejestr, poprawa, 0, 0))
            if (w.numer == numer)
                return true;
        return false;
    };
    QCOMPARE(wKasie(true), oferowany);
    QCOMPARE(bool(cash::RozliczenieOdczyt(k.db(), rodzaj, rejestr, numer, true)), oferowany);
    if (kasowy == cash::kKW && (rodzaj != cash::kSprzedaz || wartosc < 0))
        QCOMPARE(wPrzelewie(false), oferowany);
    // A corrected document lists every document of its sign: a value of
    // -0,0050 has none, in the cash and the transfer lists alike.
    if (rodzaj == cash::kSprzedaz) {
        QCOMPARE(wKasie(false), oferowany);
        if (wartosc < 0)
            QCOMPARE(wPrzelewie(true), oferowany);
    }
}

// The paid amount is the sum of the linked rows as they are shown: an
// older KP stored with a fraction of a grosz (45,5050, shown 45,50) deleted
// while a statement line of 54,51 stays linked leaves 54,51 paid and 45,50
// due, what the line and the value show.
void TestRozliczenie::usunietyUlamekGrosza()
{
    Kasa k;
    dokumentyInnychProgramow(k.db());
    dokumentCzterechMiejsc(k.db(), cash::kSprzedaz, QStringLiteral("U/1"), 1000100, qint64(1000100));
    fixture::addCashDoc(k.db(), k.rejestr.id, QStringLiteral("1"), QDate(2024, 5, 6), qint64(455050), QVariant(), 0,
                        455050);
    k.db().execute(QStringLiteral("UPDATE kadok SET ZRodzaj = 'SPR', ZRejestr = 3, ZNumer = 'U/1'"));
    k.db().execute(QStringLiteral("INSERT INTO bapoz (Indrba, Numer, Pozycja, Data, Indopb, Ma, Dotyczy, Nazkon, "
                                  "ZRodzaj, ZRejestr, ZNumer, miesiac, rok) VALUES (1, 'W/1', 1, '2024-05-07', 1, "
                                  "545100, '', '', 'SPR', 3, 'U/1', 5, 2024)"));
    QCOMPARE(wierszListy(k.db(), cash::kSprzedaz, QStringLiteral("U/1")), QStringLiteral("0,00 ZA"));
    QCOMPARE(cash::UsunDokumentKasowy(k.db(), k.rejestr, QStringLiteral("1"), QStringLiteral("AD"), false, k.rozmowa)
                 .stan,
             cash::UsuniecieDokumentu::Usuniety);
    QCOMPARE(k.ile(QStringLiteral("SELECT Zaplacono FROM fadok WHERE Numer = 'U/1'")), 545100);
    QCOMPARE(wierszListy(k.db(), cash::kSprzedaz, QStringLiteral("U/1")), QStringLiteral("45,50 NW"));
}

// Two documents of one number in two registers of one kind: a corrected KW
// moving its link from the one to the other writes back both paid figures.
void TestRozliczenie::tenSamNumerDwaRejestry()
{
    Kasa k;
    dokumentyInnychProgramow(k.db());
    k.db().execute(QStringLiteral("INSERT INTO swrza (Indrza, Nazwa) VALUES (7, 'Zakupy 2')"));
    k.db().execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Numdok, Indkon, WartBrutto, rok, miesiac, "
                                  "Inddok, Data) VALUES (7, 'Z1', 'FA/90/24', 2, 500000, 2024, 5, 'FZ', "
                                  "'2024-05-02')"));
    k.dodaj(QStringLiteral("1"), QDate(2024, 5, 1), zl(1000));
    cash::DokumentKasowy kw = Kasa::dokument(QStringLiteral("2"), QDate(2024, 5, 2), zl(20), zl(1000), cash::kKW);
    kw.zRodzaj = cash::kZakup;
    kw.zRejestr = 4;
    kw.zNumer = QStringLiteral("Z1");
    QCOMPARE(k.zapisz(kw).stan, cash::ZapisDokumentuWynik::Zapisany);
    const auto zaplacone = [&] {
        return k.db().snapshot(QStringLiteral("SELECT group_concat(Indrza || ':' || ifnull(Zaplacono, '-'), ' ') "
                                              "FROM (SELECT Indrza, Zaplacono FROM zadok WHERE Numer = 'Z1' "
                                              "ORDER BY Indrza)")).value(0).toString();
    };
    QCOMPARE(zaplacone(), QStringLiteral("4:200000 7:-"));
    kw = k.wczytaj(QStringLiteral("2"));
    kw.zRejestr = 7;
    QCOMPARE(k.zapisz(kw).stan, cash::ZapisDokumentuWynik::Zapisany);
    QCOMPARE(zaplacone(), QStringLiteral("4:0 7:200000"));
}

QTEST_GUILESS_MAIN(TestRozliczenie)
#include "tst_rozliczenie.moc"
