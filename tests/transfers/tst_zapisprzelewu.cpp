// The save of a transfer: its checks and questions, the numbering, the
// correction that replaces only the row it loaded, and the columns each
// kind writes.

#include "cash/kasa.h"
#include "core/parametrtest.h"
#include "core/uprawnienia.h"
#include "przelewytest.h"
#include "transfers/zrodlo.h"

#include <limits>

#include "numbering/numbering.h"

using namespace transfers;
using Wynik = ZapisPrzelewuWynik;

// Qt Test runs the private slots one after another, and the slots build their own PrzelewyEnv
// inside, so rows, rights and answers do not carry over from one to the next. A case changes a
// ready transfer or the register, saves it, then checks three things: the result (stan, fokus,
// tryb, numer), what e.ask recorded (questions in pytania, messages in shown) and the rows in
// bapbk. Checking the table matters as much as the result, since a refused save must leave it as
// it was.
class TestZapisPrzelewu : public QObject {
    Q_OBJECT
private slots:
    void nowyPrzelew();
    // Qt Test pairs this slot with odmowy by the _data suffix and does not run it as a test
    // itself; renaming one of the two without the other breaks the link.
    void odmowy_data();
    void odmowy();
    void kwotaNaGranicy();
    void identyfikatorOstrzezenie();
    void wczesniejszaData();
    void zamknietyMiesiac();
    void numerZajety();
    void numerAutomatycznyPrzyZapisie();
    void poprawa();
    void poprawaZmienionegoNumeru();
    void poprawaZmienionaPrzezInnego();
    void poprawaUsunietegoWMiedzyczasie();
    void poprawaInnegoRejestru();
    void kolumnyRodzaju();
    void brakPrawa();
};

void TestZapisPrzelewu::nowyPrzelew()
{
    PrzelewyEnv e;
    Przelew p = e.przelew("1", QDate(2024, 3, 4));
    p.dataPbk = QDate(2024, 3, 5);
    // A contractor index of 0 means none and has to reach the table as Null, which is checked
    // below.
    p.indkon = 0;
    // The spaces inside the account parts are deliberate: the save has to strip them, so "1020
    // 1026" is stored as 10201026.
    p.konRachunek = {"60", "1020 1026", "0000 0422 7020 1111"};
    p.zRodzaj = "ZAK";
    p.zRejestr = 2;
    p.zNumer = "7";
    const Wynik w = e.zapisz(p);
    QVERIFY2(w.ok(), qPrintable(e.ask.texts().join('|')));
    QCOMPARE(w.tryb, QString("Nowy"));
    QCOMPARE(w.numer, QString("1"));
    const platform::db::RecordSet rs = e.db().snapshot("SELECT * FROM bapbk");
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("Rodzaj"), QString("Standard"));
    QCOMPARE(rs.text("Data"), QString("2024-03-04"));
    QCOMPARE(rs.text("Datapbk"), QString("2024-03-05"));
    QCOMPARE(rs.integer("miesiac"), 3);
    QCOMPARE(rs.integer("rok"), 2024);
    QVERIFY(rs.isNull("Indkon"));
    // Kwota holds ten-thousandths of a unit: the 100 units the fixture puts in by default become
    // 100 * 10000 = 1000000.
    QCOMPARE(rs.integer("Kwota"), 1000000);
    QCOMPARE(rs.integer("Indrch"), e.indrch);
    // Both accounts are stored as their 2/8/16 digits.
    QCOMPARE(rs.text("KonRachBank") + '|' + rs.text("KonRachunek"), QString("10201026|0000042270201111"));
    QCOMPARE(rs.text("RachLk") + '|' + rs.text("RachBank") + '|' + rs.text("Rachunek"),
             QString("61|10901014|0000071219812874"));
    QCOMPARE(rs.text("Nazwa"), QString("Firma"));
    QCOMPARE(rs.text("Tytulem"), QString("Faktura 1/2024"));
    QCOMPARE(rs.text("Indoso"), QString("JK"));
    QCOMPARE(rs.text("ZRodzaj") + '|' + rs.text("ZRejestr") + '|' + rs.text("ZNumer"), QString("ZAK|2|7"));
    QVERIFY(rs.isNull("Uwagi"));
    // A new row starts open; zamknietyMiesiac sets this flag to 1 to close one.
    QCOMPARE(rs.integer("wskzam"), 0);
    // A correct first transfer is saved without a single question or error, so a new check that
    // asks here would fail this test.
    QVERIFY(e.ask.pytania.isEmpty());
    QVERIFY(e.bledy.shown.empty());
}

void TestZapisPrzelewu::odmowy_data()
{
    // The first column is the key that odmowy matches in its chain of conditions, while the row
    // name only labels the output. A key with no matching branch leaves the transfer valid, so the
    // save succeeds and the row fails on the expected Odrzucony.
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("komunikat");
    QTest::addColumn<int>("pole");
    QTest::newRow("brak numeru") << "numer" << kWprowadzNumer << int(Wynik::PoleNumer);
    QTest::newRow("brak daty") << "data" << kWprowadzDate << int(Wynik::PoleData);
    // The fixture defines no period that holds 2 January 2025, the date odmowy sets for this key.
    // The date itself is valid, so the refusal differs from that of a missing one.
    QTest::newRow("data poza okresami")
        << "okres" << "Data dokumentu nie należy do zdefiniowanych okresów" << int(Wynik::PoleData);
    QTest::newRow("bez rodzaju") << "rodzaj" << kWybierzRodzaj << int(Wynik::PoleRodzaj);
    QTest::newRow("bez kwoty") << "brak kwoty" << kKwotaDodatnia << int(Wynik::PoleKwota);
    QTest::newRow("kwota zero") << "kwota 0" << kKwotaDodatnia << int(Wynik::PoleKwota);
    QTest::newRow("kwota ujemna") << "kwota -1" << kKwotaDodatnia << int(Wynik::PoleKwota);
    // Just a fragment of the message is given here, which is why odmowy also accepts the text in
    // the middle of what was shown.
    QTest::newRow("rachunek odbiorcy krótki")
        << "odbiorca krótki" << "jest nieprawidłowy" << int(Wynik::PoleRachunekOdbiorcy);
    QTest::newRow("bez rachunku odbiorcy")
        << "odbiorca pusty" << "Wprowadź numer rachunku odbiorcy" << int(Wynik::PoleRachunekOdbiorcy);
    QTest::newRow("bez rachunku zleceniodawcy") << "płatnik pusty" << kBrakRachunkuZleceniodawcy
                                                << int(Wynik::BrakPola);
    // The transfer is built before the register loses its account, so the register handed to the
    // save is checked as well as the transfer's own payer account. Both cases end in the same
    // message and name no field.
    QTest::newRow("rejestr bez rachunku") << "rejestr bez rachunku" << kBrakRachunkuZleceniodawcy
                                          << int(Wynik::BrakPola);
    // Amounts are bounded as cash amounts are, and move whole grosze.
    QTest::newRow("kwota bilion") << "kwota 1e12" << KomunikatKwotaPrzelewuZaDuza() << int(Wynik::PoleKwota);
    // One grosz over the limit pins the bound exactly; kwotaNaGranicy covers the other side, where
    // the limit itself is accepted.
    QTest::newRow("kwota ponad granicę o grosz")
        << "kwota maks+0,01" << KomunikatKwotaPrzelewuZaDuza() << int(Wynik::PoleKwota);
    // The largest raw value that fits in 64 bits has to be refused by the bound too, so the checks
    // must not do arithmetic on it that could overflow first.
    QTest::newRow("kwota największa możliwa")
        << "kwota money max" << KomunikatKwotaPrzelewuZaDuza() << int(Wynik::PoleKwota);
    // One raw unit is above zero, so it passes the check for a positive amount and has to be
    // caught by the one for whole grosze.
    QTest::newRow("kwota 0,0001") << "kwota 0,0001" << kKwotaGrosze << int(Wynik::PoleKwota);
    // A grosz is 100 raw units. 12,345 is 123450 raw, which leaves a remainder of 50 and so is not
    // a whole number of grosze.
    QTest::newRow("kwota 12,345") << "kwota 12,345" << kKwotaGrosze << int(Wynik::PoleKwota);
    // Texts too long for their columns are named as the editor names them.
    QTest::newRow("tytuł za długi")
        << "tytuł 256" << "Pole „Tytułem” może zawierać najwyżej 255 znaków. Skróć tekst i spróbuj ponownie."
        << int(Wynik::BrakPola);
    QTest::newRow("rok okresu za długi")
        << "podrok 3" << "Pole „Rok okresu” może zawierać najwyżej 2 znaków. Skróć tekst i spróbuj ponownie."
        << int(Wynik::BrakPola);
    QTest::newRow("nr okresu za długi")
        << "podnum 5" << "Pole „Nr okresu” może zawierać najwyżej 4 znaków. Skróć tekst i spróbuj ponownie."
        << int(Wynik::BrakPola);
    // The register may only be viewed ("p"), but the list cannot be read.
    QTest::newRow("prawa nieczytelne") << "prawa nieczytelne" << core::KomunikatPrawaNieodczytane()
                                       << int(Wynik::BrakPola);
}

void TestZapisPrzelewu::odmowy()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, komunikat);
    QFETCH(int, pole);
    PrzelewyEnv e;
    Przelew p = e.przelew("1", QDate(2024, 3, 4));
    // A single thing is spoiled per key, so the refusal can be traced to one check. The order of
    // the branches matters just for the prefix test on "pod", which would swallow a later key that
    // begins the same way.
    if (przypadek == "numer")
        p.numer.clear();
    else if (przypadek == "data")
        p.data = QDate();
    else if (przypadek == "okres")
        p.data = QDate(2025, 1, 2);
    else if (przypadek == "rodzaj")
        p.rodzaj.clear();
    else if (przypadek == "brak kwoty")
        p.kwota.reset();
    else if (przypadek == "kwota 0")
        p.kwota = Money();
    else if (przypadek == "kwota -1")
        p.kwota = Money::fromUnits(-1);
    else if (przypadek == "odbiorca krótki")
        p.konRachunek.rachunek.chop(1);
    else if (przypadek == "odbiorca pusty")
        p.konRachunek = {};
    else if (przypadek == "płatnik pusty")
        p.rachunek = {};
    else if (przypadek == "rejestr bez rachunku")
        e.rejestr.rachunek.clear();
    else if (przypadek == "kwota 1e12")
        p.kwota = Money::fromUnits(1'000'000'000'000);
    else if (przypadek == "kwota maks+0,01")
        p.kwota = cash::kKwotaMaks + Money::fromGrosze(1);
    else if (przypadek == "kwota money max")
        p.kwota = Money::fromRaw(std::numeric_limits<qint64>::max());
    else if (przypadek == "kwota 0,0001")
        p.kwota = Money::fromRaw(1);
    else if (przypadek == "kwota 12,345")
        p.kwota = Money::parse(u"12,345");
    else if (przypadek == "tytuł 256")
        p.tytul = QString(256, u'ż');
    else if (przypadek.startsWith("pod")) {
        // The period fields count for the tax kind, so the kind is switched first. One branch
        // serves two keys and makes a single field too long: "podrok 3" gives the year "245" with
        // number "03", "podnum 5" gives the year "24" with number "12345".
        p.rodzaj = kPodatek;
        p.podRok = przypadek == "podrok 3" ? "245" : "24";
        p.podTyp = "M";
        p.podNum = przypadek == "podnum 5" ? "12345" : "03";
    } else if (przypadek == "prawa nieczytelne") {
        // An entry is the register's id, a letter for the right and a comma, so register 1 open
        // for viewing would be "1p,".
        e.db().execute("INSERT OR REPLACE INTO dbpar (Indpar, wartosc) VALUES ('UPRJKswrpb', ?)",
                       {QString::number(e.rejestr.id) + "p,"});
        ParametrNieczytelny(e.db(), "UPRJKswrpb");
    }
    const Wynik w = e.zapisz(p);
    QCOMPARE(w.stan, Wynik::Odrzucony);
    QCOMPARE(int(w.fokus), pole);
    // Exactly one message: the save stops at the first failed check and does not pile up further
    // ones.
    QCOMPARE(e.ask.shown.size(), size_t(1));
    QVERIFY2(e.ask.shown.front().text.startsWith(komunikat) || e.ask.shown.front().text.contains(komunikat),
             qPrintable(e.ask.shown.front().text));
    // A refusal must come before anything is written.
    QCOMPARE(e.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);
}

// The largest amount and a single grosz are stored; a month of the largest
// amounts still sums within the range.
void TestZapisPrzelewu::kwotaNaGranicy()
{
    PrzelewyEnv e;
    int nr = 0;
    // The numbers 1, 2 and 3 come from the counter, so the three transfers do not collide, and
    // they share a date so that no question about an earlier date arises.
    for (const Money kwota : {cash::kKwotaMaks, Money::fromGrosze(1), cash::kKwotaMaks}) {
        Przelew p = e.przelew(QString::number(++nr), QDate(2024, 3, 4));
        p.kwota = kwota;
        const Wynik w = e.zapisz(p);
        QVERIFY2(w.ok(), qPrintable(e.ask.texts().join(u'|')));
    }
    // The sum is compared in raw units, as stored. The single grosz adds 100, so losing it to
    // rounding next to two huge amounts would show.
    QCOMPARE(e.db().scalar("SELECT sum(Kwota) FROM bapbk WHERE rok = 2024 AND miesiac = 3").toLongLong(),
             2 * cash::kKwotaMaks.raw() + Money::fromGrosze(1).raw());
}

void TestZapisPrzelewu::identyfikatorOstrzezenie()
{
    PrzelewyEnv e;
    Przelew p = e.przelew("1", QDate(2024, 3, 4));
    p.rodzaj = kPodatek;
    // The check digit is wrong on purpose. With the NIP weights 6, 5, 7, 2, 3, 4, 5, 6, 7 the
    // first nine digits give 162, and 162 mod 11 is 8, so the number should end in 8, not 7.
    p.nip = "526-000-12-97";
    p.podTypId = "N";
    // No: nothing saved, back to the identifier.
    e.ask.odpowiedzi = {false};
    Wynik w = e.zapisz(p);
    QCOMPARE(w.stan, Wynik::Rezygnacja);
    QCOMPARE(w.fokus, Wynik::PoleIdentyfikator);
    QVERIFY(e.ask.pytania.front().startsWith("NIP (526-000-12-97) ma nieprawidłowe cyfry kontrolne"));
    QCOMPARE(e.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);
    // Yes: saved as it stands.
    e.ask.pytania.clear();
    // The one false answer was used up by the first save; the same question now gets a yes, and
    // the same transfer goes through.
    QVERIFY(e.zapisz(p).ok());
    // The number is stored as typed, dashes included.
    QCOMPARE(e.db().scalar("SELECT NIP FROM bapbk").toString(), QString("526-000-12-97"));
    // Right identifiers of a social-insurance transfer ask nothing; a wrong
    // PESEL as the supplementary identifier is questioned.
    Przelew z = e.przelew("2", QDate(2024, 3, 4));
    z.rodzaj = kZus;
    z.zusNip = "5260001298";
    z.zusTypId = "P";
    // A correct PESEL: the weights 1, 3, 7, 9, repeated over the first ten digits, give 101, and
    // 10 - 101 mod 10 is 9, the last digit. The variant below ends in 8 and so fails.
    z.zusIdent = "44051401359";
    e.ask.pytania.clear();
    QVERIFY(e.zapisz(z).ok());
    QVERIFY(e.ask.pytania.isEmpty());
    z.numer = "3";
    z.zusIdent = "44051401358";
    e.ask.odpowiedzi = {false};
    QCOMPARE(e.zapisz(z).stan, Wynik::Rezygnacja);
    // The list was empty after the previous save, so its front is the question this save asked.
    QVERIFY(e.ask.pytania.front().startsWith("PESEL (44051401358)"));
}

void TestZapisPrzelewu::wczesniejszaData()
{
    PrzelewyEnv e;
    QVERIFY(e.zapisz(e.przelew("1", QDate(2024, 5, 10))).ok());
    // Earlier in the same year: asked, No leaves nothing and the date.
    e.ask.odpowiedzi = {false};
    Wynik w = e.zapisz(e.przelew("2", QDate(2024, 5, 9)));
    QCOMPARE(w.stan, Wynik::Rezygnacja);
    QCOMPARE(w.fokus, Wynik::PoleData);
    // The whole list is compared, so this also proves that nothing else was asked. The date in the
    // text is that of the latest stored transfer, 10 May, not of the one being saved.
    QCOMPARE(e.ask.pytania, QStringList({"Data dokumentu jest wcześniejsza od daty ostatnio zarejestrowanego "
                                         "dokumentu. Ostatni dokument zapisano w dniu: 10.05.2024. Zapisać "
                                         "dokument?"}));
    QCOMPARE(e.numery(), QStringList({"1"}));
    // Yes saves; the same date asks nothing.
    QVERIFY(e.zapisz(e.przelew("2", QDate(2024, 5, 9))).ok());
    e.ask.pytania.clear();
    QVERIFY(e.zapisz(e.przelew("3", QDate(2024, 5, 10))).ok());
    QVERIFY(e.ask.pytania.isEmpty());
    // A correction is never asked about its date.
    Przelew p = e.wczytaj("3");
    p.data = QDate(2024, 1, 2);
    e.ask.pytania.clear();
    QVERIFY(e.zapisz(p).ok());
    // The single question is the one about overwriting a changed transfer. Moving the date from
    // May back to January would add a second one if corrections went through the date check.
    QCOMPARE(e.ask.pytania.size(), 1);
    QVERIFY(e.ask.pytania.front().contains("został zmieniony"));
}

void TestZapisPrzelewu::zamknietyMiesiac()
{
    PrzelewyEnv e;
    QVERIFY(e.zapisz(e.przelew("1", QDate(2024, 2, 10))).ok());
    // This gives the register a transfer in April that stays open, so the later move to 11 April
    // is into an open month and its refusal can come only from the row's own closed flag.
    QVERIFY(e.zapisz(e.przelew("2", QDate(2024, 4, 10))).ok());
    // The flag on one row closes its whole month: the new transfer of 11 February below carries no
    // flag, yet is refused because number 1 in February has it.
    e.db().execute("UPDATE bapbk SET wskzam = 1 WHERE Numer = '1'");
    // A new transfer dated in the closed month.
    Wynik w = e.zapisz(e.przelew("3", QDate(2024, 2, 11)));
    QCOMPARE(w.stan, Wynik::Odrzucony);
    QCOMPARE(e.ask.shown.back().text, kZamknietyMiesiac);
    // A closed transfer moved to an open month is refused with its number.
    Przelew p = e.wczytaj("1");
    p.data = QDate(2024, 4, 11);
    w = e.zapisz(p);
    QCOMPARE(w.stan, Wynik::Odrzucony);
    QCOMPARE(e.ask.shown.back().text, KomunikatZamknietyDokument("1"));
    QCOMPARE(e.db().scalar("SELECT Data FROM bapbk WHERE Numer = '1'").toString(), QString("2024-02-10"));
}

void TestZapisPrzelewu::numerZajety()
{
    PrzelewyEnv e;
    // Without automatic numbering the typed number has to be used as it is, so a clash cannot be
    // solved by taking the next free one.
    e.rejestr.numAuto = false;
    QVERIFY(e.zapisz(e.przelew("5", QDate(2024, 3, 1), 10)).ok());
    // A new transfer under a number that is taken never replaces it.
    const Wynik w = e.zapisz(e.przelew("5", QDate(2024, 3, 2), 20));
    QCOMPARE(w.stan, Wynik::Odrzucony);
    QCOMPARE(w.fokus, Wynik::PoleNumer);
    QCOMPARE(e.ask.shown.back().text, KomunikatNumerZajety("5"));
    // The first transfer was for 10 units, stored as 100000; an overwrite by the second would show
    // as 200000.
    QCOMPARE(e.db().scalar("SELECT Kwota FROM bapbk WHERE Numer = '5'").toLongLong(), 100000);
    // Another number is free.
    QVERIFY(e.zapisz(e.przelew("5a", QDate(2024, 3, 2), 20)).ok());
}

void TestZapisPrzelewu::numerAutomatycznyPrzyZapisie()
{
    PrzelewyEnv e;
    // Automatic numbers the user cannot edit: the number shown when the
    // editor opened gives way to the next free one at the save.
    Przelew p = e.przelew("1", QDate(2024, 3, 1));
    p.numerTylkoDoOdczytu = true;
    QVERIFY(e.zapisz(p).ok());
    // The same transfer is saved again while its number 1 is already taken, so it becomes number
    // 2. The number really given comes back in w.numer, and a caller has to show that one rather
    // than the one it sent.
    const Wynik w = e.zapisz(p);
    QVERIFY(w.ok());
    QCOMPARE(w.numer, QString("2"));
    QCOMPARE(e.numery(), QStringList({"1", "2"}));
    // Editable numbers: the typed number stands.
    e.rejestr.numEdycja = true;
    Przelew q = e.przelew("10", QDate(2024, 3, 2));
    QCOMPARE(e.zapisz(q).numer, QString("10"));
    // After 1, 2 and 10 the next number is 11, so numbers are compared by value. Compared as text,
    // "2" would come after "10" and the answer would be 3.
    QCOMPARE(registers::NumerNastepny(e.db(), "bapbk", "swrpb", "data", e.rejestr.id, QDate(2024, 3, 3)),
             QString("11"));
}

void TestZapisPrzelewu::poprawa()
{
    PrzelewyEnv e;
    Przelew p = e.przelew("1", QDate(2024, 3, 1));
    QVERIFY(e.zapisz(p).ok());
    // The remark is written straight to the table, because the transfer has no field for it; it
    // serves to show below that a correction replaces the row instead of updating some of its
    // columns.
    e.db().execute("UPDATE bapbk SET Uwagi = 'uwaga'");
    Przelew q = e.wczytaj("1");
    QCOMPARE(q.tytul, QString("Faktura 1/2024"));
    QCOMPARE(q.kwota, Money::fromUnits(100));
    q.kwota = Money::fromUnits(250);
    // No: the stored row stays.
    e.ask.odpowiedzi = {false};
    // Saying no leaves both the row and q usable: the same q is saved again below without being
    // loaded anew.
    QCOMPARE(e.zapisz(q).stan, Wynik::Rezygnacja);
    QCOMPARE(e.ask.pytania, QStringList({PytanieZapiszAktualna("1")}));
    QCOMPARE(e.db().scalar("SELECT Kwota FROM bapbk").toLongLong(), 1000000);
    // Yes: the whole row is replaced (remarks the editor does not hold go).
    const Wynik w = e.zapisz(q);
    QVERIFY(w.ok());
    QCOMPARE(w.tryb, QString("Popraw"));
    QCOMPARE(e.db().scalar("SELECT Kwota FROM bapbk").toLongLong(), 2500000);
    QVERIFY(e.db().scalar("SELECT Uwagi FROM bapbk").isNull());
    // A correction that keeps its number must not leave a second row behind.
    QCOMPARE(e.numery(), QStringList({"1"}));
}

void TestZapisPrzelewu::poprawaZmienionegoNumeru()
{
    PrzelewyEnv e;
    // Editable numbers are needed here, so that the changed number stands and is not replaced by
    // the next free one.
    e.rejestr.numEdycja = true;
    QVERIFY(e.zapisz(e.przelew("1", QDate(2024, 3, 1))).ok());
    QVERIFY(e.zapisz(e.przelew("2", QDate(2024, 3, 1))).ok());
    // Renumbered onto a taken number: refused, both stay.
    Przelew q = e.wczytaj("1");
    q.numer = "2";
    QCOMPARE(e.zapisz(q).stan, Wynik::Odrzucony);
    QCOMPARE(e.ask.shown.back().text, KomunikatNumerZajety("2"));
    QCOMPARE(e.numery(), QStringList({"1", "2"}));
    // Renumbered onto a free number: the old row goes, the new one comes.
    q.numer = "7";
    const Wynik w = e.zapisz(q);
    QVERIFY(w.ok());
    QCOMPARE(w.tryb, QString("Popraw"));
    QCOMPARE(w.numer, QString("7"));
    QCOMPARE(e.numery(), QStringList({"2", "7"}));
}

void TestZapisPrzelewu::poprawaZmienionaPrzezInnego()
{
    PrzelewyEnv e;
    QVERIFY(e.zapisz(e.przelew("1", QDate(2024, 3, 1))).ok());
    Przelew q = e.wczytaj("1");
    // Another user saved the transfer after it was loaded here.
    e.db().execute("UPDATE bapbk SET Kwota = 70000, Datazap = '2099-01-01 00:00:00'");
    q.kwota = Money::fromUnits(300);
    const Wynik w = e.zapisz(q);
    QCOMPARE(w.stan, Wynik::Odrzucony);
    QCOMPARE(e.ask.shown.back().text, KomunikatZmienionyWMiedzyczasie("1"));
    // The other user's 7 units (70000) stay; the 300 units typed here would have been stored as
    // 3000000.
    QCOMPARE(e.db().scalar("SELECT Kwota FROM bapbk").toLongLong(), 70000);
}

void TestZapisPrzelewu::poprawaUsunietegoWMiedzyczasie()
{
    PrzelewyEnv e;
    QVERIFY(e.zapisz(e.przelew("1", QDate(2024, 3, 1))).ok());
    QVERIFY(e.zapisz(e.przelew("2", QDate(2024, 3, 1))).ok());
    Przelew q = e.wczytaj("1");
    e.db().execute("DELETE FROM bapbk WHERE Numer = '1'");
    // Automatic numbers: it comes back as a new transfer with the next number.
    const Wynik w = e.zapisz(q);
    QVERIFY(w.ok());
    // The mode follows what is in the table at the save, not how the transfer was opened: it was
    // loaded for correction, but its row is gone.
    QCOMPARE(w.tryb, QString("Nowy"));
    // The freed number 1 is not handed out again; the numbering goes on from the highest one left,
    // 2.
    QCOMPARE(w.numer, QString("3"));
    QCOMPARE(e.numery(), QStringList({"2", "3"}));
}

void TestZapisPrzelewu::poprawaInnegoRejestru()
{
    PrzelewyEnv e;
    QVERIFY(e.zapisz(e.przelew("1", QDate(2024, 3, 1))).ok());
    Przelew q = e.wczytaj("1");
    // The current register changed while the correction was open.
    const qint32 inny = e.dodajRejestr("Drugi", true, false);
    // A copy that differs in the id alone: its account and numbering settings match, so the
    // refusal can come only from the register not being the one the transfer was loaded from.
    RejestrPrzelewow r = e.rejestr;
    r.id = inny;
    Wynik w;
    // Called directly in order to pass a register other than the fixture's own.
    ZapiszPrzelew(e.db(), q, r, "JK", e.ask, w);
    QCOMPARE(w.stan, Wynik::Odrzucony);
    QCOMPARE(e.ask.shown.back().text, KomunikatInnyRejestr("1"));
    QCOMPARE(e.db().scalar("SELECT count(*) FROM bapbk WHERE Indrpb = ?", {inny}).toInt(), 0);
}

void TestZapisPrzelewu::kolumnyRodzaju()
{
    PrzelewyEnv e;
    // NIP is in neither list, because the tax and the social-insurance kinds both store it.
    const QStringList podatkowe = {"PodTypId", "PodRok", "PodTyp", "PodNum", "PodForm", "PodDecyzja"};
    const QStringList zusowe = {"ZUSTypId", "ZUSIdent", "ZUSTypWp", "ZUSRok", "ZUSMies", "ZUSNumDek"};
    // Fills the fields of both kinds at once, so a Null column afterwards means that the save left
    // it out for this kind, not that there was nothing to store.
    auto wypelnij = [](Przelew &p) {
        p.nip = "5260001298";
        p.podTypId = "N";
        p.podRok = "24";
        p.podTyp = "M";
        p.podNum = "03";
        p.podForm = "VAT-7";
        p.podDecyzja = "D/1";
        p.zusNip = "5260001298";
        p.zusTypId = "R";
        p.zusIdent = "123456785";
        p.zusTypWp = "S";
        p.zusRok = "2024";
        p.zusMies = "02";
        p.zusNumDek = "01";
        p.zusKonto = "51";
    };
    // Returns the names of the Null columns in the order they were given. Comparing the result
    // with one of the lists therefore proves two things: those columns are Null and the others
    // asked about are not.
    auto nulle = [&](const QString &numer, const QStringList &kolumny) {
        const platform::db::RecordSet rs = e.db().snapshot("SELECT * FROM bapbk WHERE Numer = ?", {numer});
        QStringList n;
        for (const QString &k : kolumny)
            if (rs.isNull(k))
                n << k;
        return n;
    };
    // A standard transfer with an empty title: Tytulem Null, and no tax or
    // social-insurance column, whatever the other boxes still hold.
    Przelew s = e.przelew("1", QDate(2024, 3, 1));
    wypelnij(s);
    s.tytul.clear();
    QVERIFY(e.zapisz(s).ok());
    const QStringList wszystkie = podatkowe + zusowe + QStringList({"NIP", "Tytulem"});
    QCOMPARE(nulle("1", wszystkie), wszystkie);

    Przelew p = e.przelew("2", QDate(2024, 3, 1));
    wypelnij(p);
    p.rodzaj = kPodatek;
    QVERIFY(e.zapisz(p).ok());
    QCOMPARE(nulle("2", podatkowe + zusowe), zusowe);
    // The typed title is replaced by one built from the form, year, period type and period number:
    // "VAT-7", "24", "M" and "03" give "VAT-7 24M03".
    QCOMPARE(e.db().scalar("SELECT Tytulem FROM bapbk WHERE Numer = '2'").toString(), QString("VAT-7 24M03"));
    QCOMPARE(e.db().scalar("SELECT Rodzaj FROM bapbk WHERE Numer = '2'").toString(), QString("Podatek"));

    Przelew z = e.przelew("3", QDate(2024, 3, 1));
    wypelnij(z);
    z.rodzaj = kZus;
    // The lookup is dereferenced without a check, so the fixture's database has to know account
    // 51.
    z.konRachunek = *ZusKontoRachunek(e.db(), "51");
    z.konNazwa = kZusNazwa;
    QVERIFY(e.zapisz(z).ok());
    QCOMPARE(nulle("3", podatkowe + zusowe), podatkowe);
    // The title is built from the year 2024, month 02, declaration number 01 and account 51.
    QCOMPARE(e.db().scalar("SELECT Tytulem FROM bapbk WHERE Numer = '3'").toString(),
             QString("Składka za 1 m-c 2024M02-01 [51]"));
    QCOMPARE(e.db().scalar("SELECT NIP FROM bapbk WHERE Numer = '3'").toString(), QString("5260001298"));
    QCOMPARE(e.db().scalar("SELECT KonRachunek FROM bapbk WHERE Numer = '3'").toString(),
             QString("0000261395100000"));
    // An empty identifier kind is stored as Null, not as an empty text.
    Przelew z2 = z;
    // The copy keeps everything else from a transfer that was saved, so the empty identifier kind
    // is the one difference being tested besides the number.
    z2.numer = "4";
    z2.zusTypId.clear();
    QVERIFY(e.zapisz(z2).ok());
    // The test for Null is made in SQL, since a Null read as a string would look the same as an
    // empty text.
    QVERIFY(e.db().scalar("SELECT ZUSTypId IS NULL FROM bapbk WHERE Numer = '4'").toBool());
}

void TestZapisPrzelewu::brakPrawa()
{
    // A register the user may only view, and a user who may only view.
    {
        // Separate blocks with environments of their own keep the rights written in one from
        // reaching the next. The parameter name joins UPR, the user JK and the register table
        // swrpb.
        PrzelewyEnv e;
        e.db().execute("INSERT OR REPLACE INTO dbpar (Indpar, wartosc) VALUES ('UPRJKswrpb', ?)",
                       {QString::number(e.rejestr.id) + "p,"});
        QCOMPARE(e.zapisz(e.przelew("1", QDate(2024, 3, 1))).stan, Wynik::Odrzucony);
        QCOMPARE(e.ask.shown.back().text, kBrakPrawa);
        QCOMPARE(e.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);
    }
    {
        PrzelewyEnv e(QStringLiteral("P"));
        // No entry for the register exists yet, so the user's level "P" alone decides.
        QCOMPARE(e.zapisz(e.przelew("1", QDate(2024, 3, 1))).stan, Wynik::Odrzucony);
        QCOMPARE(e.ask.shown.back().text, kBrakPrawa);
        // The register's own edit right overrides the view-only level.
        e.db().execute("INSERT OR REPLACE INTO dbpar (Indpar, wartosc) VALUES ('UPRJKswrpb', ?)",
                       {QString::number(e.rejestr.id) + "e,"});
        QVERIFY(e.zapisz(e.przelew("1", QDate(2024, 3, 1))).ok());
    }
    {
        // A register hidden from the user ("Brak") is not written, not even
        // over an edit item of his.
        PrzelewyEnv e;
        const QString id = QString::number(e.rejestr.id);
        e.db().execute("INSERT OR REPLACE INTO dbpar (Indpar, wartosc) VALUES ('UPRJKswrpb', ?)", {id + "e,"});
        // The hidden registers are a plain list of ids with commas, without a letter for the
        // right. The edit entry just written would allow the save, so the refusal shows that
        // hiding is the stronger of the two.
        e.db().execute("INSERT OR REPLACE INTO dbpar (Indpar, wartosc) VALUES ('WYKJKswrpb', ?)", {id + ","});
        QCOMPARE(e.zapisz(e.przelew("1", QDate(2024, 3, 1))).stan, Wynik::Odrzucony);
        QCOMPARE(e.ask.shown.back().text, kBrakPrawa);
        QCOMPARE(e.db().scalar("SELECT count(*) FROM bapbk").toInt(), 0);
    }
}

// Supplies main for the test program. The .moc include has to stay after the class, because the
// class with Q_OBJECT is defined in a source file and its generated code is compiled from there.
QTEST_MAIN(TestZapisPrzelewu)
#include "tst_zapisprzelewu.moc"
