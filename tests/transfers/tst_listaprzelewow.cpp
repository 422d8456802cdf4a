// The transfer lists' rules: the quick filters as bound conditions with
// their description, the columns and orders, the sum row and the deletion
// of a transfer with its questions.

#include "przelewytest.h"
#include "transfers/listaprzelewow.h"

using namespace transfers;
using forms::grid::ListQuery;

namespace {

// The numbers a query lists, in its standard order.
QStringList lista(platform::db::Database &db, const FiltryPrzelewow &f, WidokPrzelewow widok)
{
    // The view sets the columns and PrzelewyWarunki sets the conditions separately. SQL text and
    // values must come from this same q, because whereParams fills the placeholders that listSql
    // writes, in their order.
    ListQuery q = PrzelewyZapytanie(widok);
    q.conditions = PrzelewyWarunki(f, widok).warunki;
    const platform::db::RecordSet rs =
        db.snapshot(q.listSql(forms::grid::parseOrderExpressions(kPorzadekStandardowy)), q.whereParams());
    QStringList n;
    // The number is read by position, so field 2 has to stay the transfer's number in both views.
    for (const QVariantList &row : rs.rows())
        n << row.at(2).toString();
    return n;
}

// Writes the row straight into the table, without the checks of a save. Month and year are derived
// from data so that the period filter and the standard order agree with it; the amount is fixed at
// 1000000 ten-thousandths, that is 100,00.
void dodaj(platform::db::Database &db, qint32 rejestr, const QString &numer, const QDate &data, const QString &rodzaj,
           const QString &nazwa, const QString &tytul, bool zamkniety = false)
{
    db.execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, KonNazwa, Kwota, Tytulem, Indoso, "
               "Datazap, wskzam) VALUES (?, ?, ?, ?, ?, ?, ?, 1000000, ?, 'JK', '2024-01-01 00:00:00', ?)",
               {rejestr, numer, data, data.month(), data.year(), rodzaj, nazwa, tytul, zamkniety});
}

} // namespace

// Qt Test runs the private slots in the order declared, and filtry once for each row of
// filtry_data. Each test builds its own PrzelewyEnv, so no rows carry over from one to the next.
class TestListaPrzelewow : public QObject {
    Q_OBJECT
private slots:
    void filtry_data();
    void filtry();
    void opis();
    void zapytanie();
    void usuwanie();
    void usuwanieBezPrawa();
};

// The expected lists follow year, month and then the numeric value of the number, all descending.
// In March that gives 120, 12, 3; sorted as text, 3 would come first.
void TestListaPrzelewow::filtry_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("tytul");
    QTest::addColumn<int>("miesiac");
    QTest::addColumn<QString>("lista");   // list view
    QTest::addColumn<QString>("wybor");   // picker
    QTest::newRow("wszystko, każdy okres") << "" << "" << "" << "" << 0 << "120,12,3,2,1" << "120,12,3,2,1";
    // The month narrows the list view but not the picker, which still offers January and February
    // for copying an older transfer.
    QTest::newRow("miesiąc marzec") << "" << "" << "" << "" << 3 << "120,12,3" << "120,12,3,2,1";
    QTest::newRow("podatek") << "P" << "" << "" << "" << 0 << "2" << "2";
    QTest::newRow("ZUS") << "Z" << "" << "" << "" << 0 << "3" << "3";
    // The number filter matches a beginning: 12 finds 12 and 120, but not 1 or 2.
    QTest::newRow("numer od 12") << "" << "12" << "" << "" << 0 << "120,12" << "120,12";
    QTest::newRow("nazwa z apostrofem") << "" << "" << "O'Brien" << "" << 0 << "12" << "12";
    // Case is ignored for Polish letters too: "łódzk" finds "Łódzka Spółka".
    QTest::newRow("nazwa małymi literami") << "" << "" << "łódzk" << "" << 0 << "1" << "1";
    QTest::newRow("tytuł") << "" << "" << "" << "Czynsz" << 0 << "120,1" << "120,1";
    // "sz" stands inside "Czynsz", yet nothing is found, because the title is matched from its
    // beginning.
    QTest::newRow("tytuł w środku nie") << "" << "" << "" << "sz" << 0 << "" << "";
}

void TestListaPrzelewow::filtry()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, numer);
    QFETCH(QString, nazwa);
    QFETCH(QString, tytul);
    QFETCH(int, miesiac);
    QFETCH(QString, lista);
    QFETCH(QString, wybor);
    PrzelewyEnv e;
    auto &db = e.db();
    const qint32 r = e.rejestr.id;
    const qint32 inny = e.dodajRejestr("Inny", true, false);
    dodaj(db, r, "1", QDate(2024, 1, 5), "Standard", "Łódzka Spółka", "Czynsz styczeń");
    dodaj(db, r, "2", QDate(2024, 2, 5), "Podatek", "Urząd Skarbowy", "VAT-7 24M01");
    dodaj(db, r, "3", QDate(2024, 3, 5), "ZUS", "Zakład Ubezpieczeń Społecznych", "Składka");
    dodaj(db, r, "12", QDate(2024, 3, 6), "Standard", "O'Brien", "Usługa");
    dodaj(db, r, "120", QDate(2024, 3, 7), "Standard", "Beta", "Czynsz marzec");
    // Same number, date and payee as the row before last, but in another register. Were the
    // register condition lost, 12 would appear twice in the results.
    dodaj(db, inny, "12", QDate(2024, 3, 6), "Standard", "O'Brien", "Czynsz");
    // The fields are filled by position. Month 0 goes with year 0, which together mean no period.
    FiltryPrzelewow f{r, rodzaj, numer, nazwa, tytul, miesiac, miesiac ? 2024 : 0};
    // The global qualifier is needed, since the fetched column lista hides the function of that
    // name here.
    QCOMPARE(::lista(db, f, WidokPrzelewow::Lista).join(','), lista);
    QCOMPARE(::lista(db, f, WidokPrzelewow::Wybor).join(','), wybor);
}

void TestListaPrzelewow::opis()
{
    const FiltryPrzelewow f{1, "P", "12", "Alfa", "VAT", 3, 2024};
    const WarunkiPrzelewow w = PrzelewyWarunki(f, WidokPrzelewow::Lista);
    QCOMPARE(w.opis, QString("Numer = 12; Odbiorca = Alfa; Tytułem = VAT; Rodzaj = Podatek; Okres obliczeniowy = "
                             "3.2024; "));
    // Every typed text is a bound value, never part of the SQL.
    for (const forms::grid::Condition &c : w.warunki)
        QVERIFY(!c.sql.contains("Alfa") && !c.sql.contains("12") && !c.sql.contains("Podatek"));
    // The wildcard travels in the bound value, so 12 becomes "12*". Index 1 is the number, after
    // the one condition that remains when no quick filter is set.
    QCOMPARE(w.warunki.at(1).params, QVariantList({"12*"}));
    // A month without a year (no period) adds nothing.
    QCOMPARE(PrzelewyWarunki({1, "", "", "", "", 3, 0}, WidokPrzelewow::Lista).warunki.size(), size_t(1));
}

void TestListaPrzelewow::zapytanie()
{
    const ListQuery l = PrzelewyZapytanie(WidokPrzelewow::Lista);
    QCOMPARE(l.fieldCount(), 32);
    // The print dispatcher reads the kind, number and amount by position.
    QCOMPARE(l.fields.at(0).caption, QString("Rodzaj"));
    QCOMPARE(l.fields.at(2).caption, QString("Lp. rejestru"));
    QCOMPARE(l.fields.at(11).caption, QString("Kwota"));
    QCOMPARE(l.fields.at(31).caption, QString("Zamknięty"));
    QCOMPARE(l.defaultOrder, QString("1"));
    QCOMPARE(l.standardColumn, 2);
    // Val makes the order numeric. The closing blank is part of the compared text.
    QCOMPARE(l.standardOrder, QString("bapbk.rok DESC, bapbk.miesiac DESC, Val(bapbk.numer) DESC "));
    // The sums run parallel to the 32 fields of the list view: entry 0 is the count under
    // "Rodzaj", entry 11 the total under "Kwota". Adding or moving a field means moving its sum
    // too.
    const std::vector<QString> s = PrzelewySumy();
    QCOMPARE(s.size(), size_t(32));
    QCOMPARE(s[0], QString("count(*)"));
    QCOMPARE(s[11], QString("sum(Grosze(bapbk.Kwota))"));
    const ListQuery w = PrzelewyZapytanie(WidokPrzelewow::Wybor);
    QCOMPARE(w.fieldCount(), 21);
    QCOMPARE(w.fields.at(14).caption, QString("Za okres"));
    QVERIFY(forms::grid::parseSortOrder("2", w));
}

// The steps build on one another: transfer 3 is closed at first, then opened, and the numbers left
// after each deletion decide which transfer counts as the last.
void TestListaPrzelewow::usuwanie()
{
    PrzelewyEnv e;
    auto &db = e.db();
    const qint32 r = e.rejestr.id;
    dodaj(db, r, "1", QDate(2024, 1, 5), "Standard", "A", "");
    dodaj(db, r, "2", QDate(2024, 2, 5), "Standard", "B", "");
    dodaj(db, r, "3", QDate(2024, 2, 6), "Standard", "C", "", true);
    // Closed month: refused.
    UsunPrzelewWynik w = UsunPrzelew(db, r, false, "3", e.ask);
    QCOMPARE(w.stan, UsunPrzelewWynik::Odrzucony);
    QCOMPARE(e.ask.shown.back().text, kUsunZamkniety);
    db.execute("UPDATE bapbk SET wskzam = 0");
    // Not the last, numbers not editable: the question names the last
    // number; Yes means a correction instead.
    e.ask.odpowiedzi = {true};
    w = UsunPrzelew(db, r, false, "1", e.ask);
    QCOMPARE(w.stan, UsunPrzelewWynik::Popraw);
    QCOMPARE(e.ask.pytania.back(), PytanieUsunTylkoOstatni("3"));
    QCOMPARE(e.ask.shown.back().title, QString("Komunikat"));
    // Editable numbers: asked, then confirmed.
    e.ask.odpowiedzi = {true, true};
    w = UsunPrzelew(db, r, true, "1", e.ask);
    QCOMPARE(w.stan, UsunPrzelewWynik::Usuniety);
    // The questions pile up over the whole test, so the last two are taken: first the one about
    // editable numbers, then the confirmation.
    QCOMPARE(e.ask.pytania.mid(e.ask.pytania.size() - 2), QStringList({kUsunEdycjaNumeru, PytanieUsunPrzelew("1")}));
    // The last one: only the confirmation; No keeps it.
    e.ask.odpowiedzi = {false};
    QCOMPARE(UsunPrzelew(db, r, false, "3", e.ask).stan, UsunPrzelewWynik::Rezygnacja);
    QCOMPARE(e.numery(), QStringList({"2", "3"}));
    // No answer is queued here; the single No was used up above, and the test helper then answers
    // Yes.
    QCOMPARE(UsunPrzelew(db, r, false, "3", e.ask).stan, UsunPrzelewWynik::Usuniety);
    QCOMPARE(e.numery(), QStringList({"2"}));
}

// In both halves the transfer is the sole one of its register and its month is open, so the
// refusal can come from the rights alone.
void TestListaPrzelewow::usuwanieBezPrawa()
{
    PrzelewyEnv e(QStringLiteral("P"));
    dodaj(e.db(), e.rejestr.id, "1", QDate(2024, 1, 5), "Standard", "A", "");
    QCOMPARE(UsunPrzelew(e.db(), e.rejestr.id, false, "1", e.ask).stan, UsunPrzelewWynik::Odrzucony);
    QCOMPARE(e.numery(), QStringList({"1"}));
    // A register hidden from the user ("Brak") refuses an editing user too.
    PrzelewyEnv h;
    dodaj(h.db(), h.rejestr.id, "1", QDate(2024, 1, 5), "Standard", "A", "");
    // The hidden registers are stored as a list of ids, each closed by a comma, so register 1 is
    // written "1,".
    h.db().execute("INSERT INTO dbpar (Indpar, wartosc) VALUES ('WYKJKswrpb', ?)", {QString::number(h.rejestr.id) + ","});
    QCOMPARE(UsunPrzelew(h.db(), h.rejestr.id, false, "1", h.ask).stan, UsunPrzelewWynik::Odrzucony);
    QCOMPARE(h.numery(), QStringList({"1"}));
}

// The class with Q_OBJECT is declared in this source, so its moc output has to be included after
// it.
QTEST_MAIN(TestListaPrzelewow)
#include "tst_listaprzelewow.moc"
