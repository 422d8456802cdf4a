// The rows of the contractor list and picker: the quick filters with their
// description, contractors outside every group, and the deletion with its
// refusals and the row shown next.

#include "dictionaries/kontrahencilista.h"
#include "fixtures/testenv.h"
#include "forms_common/grid/gridmodel.h"
#include "platform/db/database.h"

#include <QtTest>

using namespace dictionaries;
using forms::grid::ListQuery;

namespace {

// Returns the key the database gave the group. The tests keep it instead of assuming a number.
qint64 grupa(platform::db::Database &db, const QString &nazwa)
{
    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES (?)"), {nazwa});
    return db.lastInsertId();
}

// Filled by position in braces, so the order of the fields is part of how it is used: name,
// symbol, NIP, town, street.
struct Kon {
    QString nazwa, symbol, numIde, miejscowosc, ulica;
};

qint64 kontrahent(platform::db::Database &db, qint64 indgko, const Kon &k)
{
    // An empty text is stored as NULL, which is how the filters meet a contractor without a NIP or
    // a street. The name is stored as it is.
    auto val = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    db.execute(QStringLiteral("INSERT INTO swkon (Symbol, Aktywny, Indgko, NumIde, Nazwa, Miejscowosc, Ulica, "
                              "Indoso, Datazap) VALUES (?, 1, ?, ?, ?, ?, ?, 'AD', '2026-12-14 10:00:00')"),
               {val(k.symbol), indgko, val(k.numIde), k.nazwa, val(k.miejscowosc), val(k.ulica)});
    return db.lastInsertId();
}

// The names the list shows for the filters, in list order.
QStringList nazwy(platform::db::Database &db, const ListQuery &q)
{
    QStringList out;
    // The same query object gives the SQL and its values, so the placeholders and the bound values
    // stay in step whatever filters are set. No sort key is passed.
    const auto rs = db.snapshot(q.listSql({}), q.whereParams());
    const int col = 6;   // "Nazwa kontrahenta" of the list window
    for (const auto &row : rs.rows())
        out << row[col].toString();
    return out;
}

} // namespace

// The tests work on the queries and functions behind the windows, without any window. init() gives
// each test a new database with two groups and six contractors, whose names and symbols are chosen
// so that a wrong match shows.
class TestKontrahenciLista : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filtry_data();
    void filtry();
    void bezGrupy();
    void zakresNieGubiWierszy();
    void szerokiZakresTylkoDoLiczenia();
    void kolumnyObuOkien();
    void sasiedni_data();
    void sasiedni();
    void usuwanie();
    void usuwanieOdmowa_data();
    void usuwanieOdmowa();

private:
    std::unique_ptr<TestEnv> m_env;
    qint64 m_hurt = 0, m_det = 0;
};

void TestKontrahenciLista::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    auto &db = m_env->db();
    m_hurt = grupa(db, QStringLiteral("Hurtownie"));
    m_det = grupa(db, QStringLiteral("Detal"));
    // KOW is a symbol here, NKOW holds it inside, and "kowal" is the symbol of a contractor named
    // Nowak. Searching by symbol and searching by name therefore give different rows for the same
    // text. The two spellings of Łódź differ in the capital alone.
    kontrahent(db, m_hurt, {"Kowalski Jan", "KOW", "5260001122", "Łódź", "Piotrkowska"});
    kontrahent(db, m_det, {"Nowak-Kowalska Anna", "NKOW", "1234567890", "łódź", "Zielona"});
    kontrahent(db, m_hurt, {"Nowak Sp. z o.o.", "kowal", "1234000000", "Warszawa", "Marszałkowska"});
    // The apostrophe is there to show that a name may hold one without disturbing the SQL.
    kontrahent(db, m_det, {"O'Brien Ltd", "OBR", "", "Kraków", ""});
    kontrahent(db, m_hurt, {"1 Maja Spółdzielnia", "MAJ", "5261111111", "Kielce", "1 Maja"});
    kontrahent(db, m_det, {"Dąbrowski", "DAB", "", "Gdańsk", ""});
}

void TestKontrahenciLista::cleanup()
{
    m_env.reset();
}

void TestKontrahenciLista::filtry_data()
{
    // Qt Test calls the data function before init(), when the groups have no keys yet. The table
    // therefore holds a letter, which filtry() replaces with the key.
    QTest::addColumn<QString>("grupa");   // "H" for Hurtownie
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("miejscowosc");
    QTest::addColumn<QString>("ulica");
    QTest::addColumn<QStringList>("oczekiwane");
    QTest::addColumn<QString>("opis");

    const QString e;
    QTest::newRow("nothing") << e << e << e << e << e
                             << QStringList{"Kowalski Jan", "Nowak-Kowalska Anna", "Nowak Sp. z o.o.", "O'Brien Ltd",
                                            "1 Maja Spółdzielnia", "Dąbrowski"}
                             << e;
    // KOW and kowal begin with the text when case is ignored; NKOW has it from the second letter
    // and is left out.
    QTest::newRow("symbol prefix, any case") << e << "Kow" << e << e << e << QStringList{"Kowalski Jan", "Nowak Sp. z o.o."}
                                             << "Symbol = Kow; ";
    QTest::newRow("name prefix") << e << e << "Nowak" << e << e
                                 << QStringList{"Nowak-Kowalska Anna", "Nowak Sp. z o.o."} << "Nazwa = Nowak; ";
    // Nowak-Kowalska contains the text after the hyphen and is not found, since a star is added at
    // the end alone.
    QTest::newRow("a prefix, not inside") << e << e << "Kow" << e << e << QStringList{"Kowalski Jan"}
                                          << "Nazwa = Kow; ";
    // 5260001122 and 5261111111 begin with 526. The contractors stored without a NIP cannot match.
    QTest::newRow("digits search the NIP") << e << e << "526" << e << e
                                           << QStringList{"Kowalski Jan", "1 Maja Spółdzielnia"} << "NIP = 526; ";
    // The first character decides for the whole text. "1 Maja" is looked for among the NIPs and
    // finds nothing, although a contractor's name begins with exactly these words.
    QTest::newRow("a name beginning with a digit searches the NIP")
        << e << e << "1 Maja" << e << e << QStringList{} << "NIP = 1 Maja; ";
    // The typed star stays and another is added, so the pattern becomes *kowal* and also finds
    // Nowak-Kowalska.
    QTest::newRow("typed star: anywhere") << e << e << "*kowal" << e << e
                                          << QStringList{"Kowalski Jan", "Nowak-Kowalska Anna"} << "Nazwa = *kowal; ";
    // The question mark stands for one character. The blank and the S after it rule out
    // Nowak-Kowalska, which has a hyphen in that place.
    QTest::newRow("typed question mark") << e << e << "N?wak S" << e << e << QStringList{"Nowak Sp. z o.o."}
                                         << "Nazwa = N?wak S; ";
    QTest::newRow("apostrophe") << e << e << "O'Brien" << e << e << QStringList{"O'Brien Ltd"}
                                << "Nazwa = O'Brien; ";
    QTest::newRow("apostrophe cannot end the literal")
        << e << e << "x' OR '1'='1" << e << e << QStringList{} << "Nazwa = x' OR '1'='1; ";
    QTest::newRow("Polish capitals: Łódź") << e << e << e << "Łódź" << e
                                           << QStringList{"Kowalski Jan", "Nowak-Kowalska Anna"}
                                           << "Miejscowość = Łódź; ";
    QTest::newRow("Polish capitals: łódź") << e << e << e << "łódź" << e
                                           << QStringList{"Kowalski Jan", "Nowak-Kowalska Anna"}
                                           << "Miejscowość = łódź; ";
    // Capitals are ignored but accents are not: Dąbrowski is not found by Dab.
    QTest::newRow("ą is not a") << e << e << "Dab" << e << e << QStringList{} << "Nazwa = Dab; ";
    QTest::newRow("street") << e << e << e << e << "marsz" << QStringList{"Nowak Sp. z o.o."} << "Ulica = marsz; ";
    // 1234567890 and 1234000000 both begin with 1234; the first belongs to Detal, so the group
    // leaves the second.
    QTest::newRow("group and NIP") << "H" << e << "1234" << e << e << QStringList{"Nowak Sp. z o.o."}
                                   << "Grupa = Hurtownie; NIP = 1234; ";
    // The conditions are joined with And. Two symbols in Hurtownie begin with K, KOW and kowal,
    // but the name of the second begins with N. The description lists the filters in the order in
    // which the boxes are named here.
    QTest::newRow("every filter in order")
        << "H" << "K" << "K" << "Ł" << "P" << QStringList{"Kowalski Jan"}
        << "Grupa = Hurtownie; Symbol = K; Nazwa = K; Miejscowość = Ł; Ulica = P; ";
}

void TestKontrahenciLista::filtry()
{
    QFETCH(QString, grupa);
    QFETCH(QString, symbol);
    QFETCH(QString, nazwa);
    QFETCH(QString, miejscowosc);
    QFETCH(QString, ulica);
    QFETCH(QStringList, oczekiwane);
    QFETCH(QString, opis);

    SzybkieFiltry f;
    if (grupa == QLatin1String("H")) {
        f.grupa = m_hurt;
        // The name is used for the description alone; the rows are chosen by the key.
        f.grupaNazwa = QStringLiteral("Hurtownie");
    }
    f.symbol = symbol;
    f.nazwa = nazwa;
    f.miejscowosc = miejscowosc;
    f.ulica = ulica;
    // Called without a database here, and with one in the tests of the index range further down,
    // where a range may be added before the LIKE.
    const FiltrySzybkie w = KontrahenciFiltry(f);
    QCOMPARE(w.opis, opis);
    // The typed texts travel only as bound values: no literal in the
    // conditions, one value per placeholder.
    ListQuery q = KontrahenciZapytanie(WidokKontrahentow::Lista);
    q.conditions = w.warunki;
    for (const auto &c : w.warunki) {
        // A quotation mark in the SQL would mean that a text had been written into it. The count
        // of placeholders then shows that no value is missing or left over.
        QVERIFY2(!c.sql.contains(QLatin1Char('\'')), qPrintable(c.sql));
        QCOMPARE(c.params.size(), c.sql.count(QLatin1Char('?')));
    }
    // Whether the text is sought in the name or in the NIP, the bound value is the same: what was
    // typed with a star after it, for example "526*".
    if (!nazwa.isEmpty())
        QVERIFY(q.whereParams().contains(nazwa + QLatin1Char('*')));
    QCOMPARE(nazwy(m_env->db(), q), oczekiwane);
}

void TestKontrahenciLista::bezGrupy()
{
    // A group deleted from under its contractors, and a contractor written
    // by another program with a group that never existed.
    auto &db = m_env->db();
    const qint64 g = grupa(db, QStringLiteral("Usunięta"));
    const qint64 a = kontrahent(db, g, {"Sierota", "SIE", "", "", ""});
    db.execute(QStringLiteral("DELETE FROM swgko WHERE Indgko = ?"), {g});
    const qint64 b = kontrahent(db, 9999, {"Bez grupy", "BEZ", "", "", ""});

    forms::grid::GridModel model(db);
    model.setQuery(KontrahenciZapytanie(WidokKontrahentow::Lista));
    // Set after the query and before refresh(), which is what reads the rows.
    model.setSortOrder(QStringLiteral("1"));
    model.refresh();
    // Six from init() and the two added here; fewer would mean that the missing group had dropped
    // a contractor.
    QCOMPARE(model.rowCount(), 8);
    for (qint64 id : {a, b}) {
        const int row = model.rowOf(id);
        QVERIFY(row >= 0);
        // Column 2 is the group's name. It comes out as an empty text and the row is kept.
        QCOMPARE(model.data(model.index(row, 2)).toString(), QString());
    }
    // ... and found by the name filter, whatever the group.
    SzybkieFiltry f;
    f.nazwa = QStringLiteral("sier");
    // The picker's query takes the same conditions as the list's: both read from the same tables,
    // so a filter built once fits either.
    ListQuery q = KontrahenciZapytanie(WidokKontrahentow::Wybor);
    q.conditions = KontrahenciFiltry(f).warunki;
    model.setQuery(q);
    model.refresh();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.rowId(0), a);
}

void TestKontrahenciLista::zakresNieGubiWierszy()
{
    // The index range that narrows a prefix must hold every row the LIKE
    // finds: capitals, Polish and foreign letters, decomposed accents,
    // ligatures, digits and blanks at the edges of the range.
    auto &db = m_env->db();
    // Chosen to lie close to the edges of a range: the same letters with another ending, accents
    // as one character or as two, letters that sort as a pair, and texts beginning with a digit, a
    // blank or a sign.
    const QStringList nazwy{
        "Hurt", "hurtownia", "HURTOWNIA Łódź", "Hurtz", "Huru", "Hurś", "Hurţ", "Hurt\u0301a", "Hurt\u0301",
        "Ab", "Ąb", "abc", "Æon", "Aeon", "Zebra", "Źrebak", "żuk", "Z", "zz", "zź", "ZŹ", "9a", "90", "9",
        "a9", "Ob", " spacja", "  dwie", "!wykrzyknik", "Straße", "Strasse", "STRASSE", "éclair", "eclair",
        "Éclair", "1 Maja", "1", "10", "Łukasz", "Lucyna", "łza", "Ltd", "y", "Y-grek", "Ýves"};
    // The same text goes into the name, the symbol (first 10 characters) and the NIP (first 20),
    // so each prefix meets this data in whichever column is searched.
    for (const QString &n : nazwy)
        kontrahent(db, m_hurt, {n, n.left(10), n.left(20), {}, {}});
    const QStringList prefiksy{"hurt", "Hur", "HURTOWNIA ", "Hurt", "a", "A", "ą", "ab", "z", "Z", "zz",
                               "ź", "9", "90", "1", "1 ", " ", "  ", "Stra", "STRASS", "e", "é", "E", "Ł",
                               "l", "L", "Lu", "y", "Y", "ý", "hurtz", "Hurt\u0301"};
    // Counts the filters that really got a range. Without it the test would also pass if no range
    // were ever built, because the LIKE would then be compared with itself.
    int zakresow = 0;
    for (const QString &p : prefiksy) {
        for (bool symbol : {false, true}) {
            SzybkieFiltry f;
            (symbol ? f.symbol : f.nazwa) = p;
            ListQuery q = KontrahenciZapytanie(WidokKontrahentow::Lista);
            q.conditions = KontrahenciFiltry(f, &db).warunki;
            // Two conditions mean a range and a LIKE; one means the LIKE alone. The comparison
            // adds 1 or 0.
            zakresow += q.conditions.size() == 2;
            const auto zZakresem = db.snapshot(q.listSql({}), q.whereParams()).rows();
            // The LIKE alone, as the reference.
            const char *kolumna = symbol ? "swkon.Symbol" : (p.front().isDigit() ? "swkon.NumIde" : "swkon.Nazwa");
            // Replaces the conditions in the same query, so the two results differ in nothing but
            // the range. The column is picked as the filter picks it: a prefix beginning with a
            // digit goes to the NIP unless the symbol is searched.
            q.conditions = {{QString::fromLatin1(kolumna) + QStringLiteral(" LIKE ?"), {p + QLatin1Char('*')}}};
            const auto wzorcem = db.snapshot(q.listSql({}), q.whereParams()).rows();
            // Whole rows are compared, in order, so a row lost, added or moved by the range fails
            // the check and the message names the prefix.
            QVERIFY2(zZakresem == wzorcem, qPrintable(p + (symbol ? " (symbol)" : " (nazwa)")));
        }
    }
    // 32 prefixes in two columns make 64 filters. Not each of them has to get a range, but most
    // do.
    QVERIFY(zakresow > 40);
}

void TestKontrahenciLista::szerokiZakresTylkoDoLiczenia()
{
    // A prefix that thousands of names have: the count finds them through
    // the name's index range, the pages still read the list in key order,
    // and the list holds the rows the LIKE alone finds.
    auto &db = m_env->db();
    // Names are dealt out by i % 3. Two of the three kinds begin with hurt, so 3200 of the 4800
    // rows match; the 1600 with Hurś are near neighbours that must stay out.
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4800) "
                   "INSERT INTO swkon (Symbol, Aktywny, Indgko, Nazwa, Indoso, Datazap) "
                   "SELECT 'S' || i, 1, ?, CASE i % 3 WHEN 0 THEN 'Hurtownia ' WHEN 1 THEN 'hurt ' ELSE 'Hurś ' END || i, "
                   "'AD', '2026-12-14 10:00:00' FROM n"),
               {m_hurt});
    SzybkieFiltry f;
    f.nazwa = QStringLiteral("hurt");
    ListQuery q = KontrahenciZapytanie(WidokKontrahentow::Lista);
    q.conditions = KontrahenciFiltry(f, &db).warunki;
    QCOMPARE(int(q.conditions.size()), 2);
    // A range that covers so many rows helps the count but not the pages, which would have to be
    // sorted again after being read by name. The condition is therefore marked for the count
    // alone.
    QVERIFY(q.conditions[0].countOnly);
    QVERIFY(!q.listSql({}).contains(QStringLiteral(">=")));
    // The two clauses differ, so their values differ too: countWhereParams() belongs with this one
    // and whereParams() with listSql().
    QVERIFY(q.countWhereClause().contains(QStringLiteral(">=")));

    // The reference is counted with a plain LIKE that owes nothing to the filter under test.
    const int wzorcem = db.scalar(QStringLiteral("SELECT count(*) FROM swkon WHERE Nazwa LIKE 'hurt*'")).toInt();
    QVERIFY(wzorcem > 3000);
    forms::grid::GridModel model(db);
    model.setQuery(q);
    model.setSortOrder(QStringLiteral("1"));
    model.refresh();
    QCOMPARE(model.rowCount(), wzorcem);
    const auto rows = db.snapshot(q.listSql({}), q.whereParams()).rows();
    QCOMPARE(int(rows.size()), wzorcem);

    // Joins the steps of SQLite's query plan into one line. The readable description is the last
    // column of each row.
    const auto plan = [&](const QString &sql, const platform::db::Params &params) {
        QStringList steps;
        auto rs = db.snapshot(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
        for (const auto &row : rs.rows())
            steps << row.last().toString();
        return steps.join(QStringLiteral(" | "));
    };
    const QString liczenie = plan(QStringLiteral("SELECT count(*) FROM swkon") + q.countWhereClause(),
                                  q.countWhereParams());
    // The index appears by name in the plan when it is used. The result would be right without it,
    // so no other check here would notice its loss.
    QVERIFY2(liczenie.contains(QStringLiteral("ix_swkon_Nazwa")), qPrintable(liczenie));
    const QString strona = plan(q.listSql({{QStringLiteral("swkon.Indkon"), false}}), q.whereParams());
    // A TEMP B-TREE step would mean that SQLite collects the matching rows and sorts them before
    // the first page can be shown. Reading in key order makes that step needless.
    QVERIFY2(!strona.contains(QStringLiteral("TEMP B-TREE")), qPrintable(strona));
}

void TestKontrahenciLista::kolumnyObuOkien()
{
    // Both windows read the same row; only the columns' order differs, and
    // the key stays the first column.
    const ListQuery lista = KontrahenciZapytanie(WidokKontrahentow::Lista);
    const ListQuery wybor = KontrahenciZapytanie(WidokKontrahentow::Wybor);
    // The counts pin the column numbers used below: the account number is the last column in both,
    // 17 in the list and 16 in the picker.
    QCOMPARE(lista.fieldCount(), 18);
    QCOMPARE(wybor.fieldCount(), 17);
    auto &db = m_env->db();
    // KOW was added first and is row 0 of both results. The two account fields are shown as one
    // column, joined by two blanks.
    db.execute(QStringLiteral("UPDATE swkon SET RachLk = '12', Rachunek = '3456' WHERE Symbol = 'KOW'"));
    const auto l = db.snapshot(lista.listSql({}) + QString(), {});
    const auto w = db.snapshot(wybor.listSql({}), {});
    QCOMPARE(l.rows()[0][0], w.rows()[0][0]);
    QCOMPARE(l.rows()[0][17].toString(), QStringLiteral("12  3456"));
    QCOMPARE(w.rows()[0][16].toString(), QStringLiteral("12  3456"));
    QCOMPARE(l.rows()[0][2].toString(), QStringLiteral("Hurtownie"));
    // The name is column 4 in the picker and column 6 in the list, so code that reads a row by
    // number has to know which window it serves.
    QCOMPARE(w.rows()[0][4].toString(), QStringLiteral("Kowalski Jan"));
    QCOMPARE(lista.fields[4].caption, QStringLiteral("Nr identyfikac."));
    QCOMPARE(wybor.fields[6].caption, QStringLiteral("Nr identyfikacji"));
}

void TestKontrahenciLista::sasiedni_data()
{
    QTest::addColumn<int>("wiersz");
    QTest::addColumn<int>("wierszy");
    QTest::addColumn<int>("sasiedni");
    // Rows are numbered as before the deletion: from row 1 of 3 the answer is 2, the row that
    // takes its place once it is gone. From the last row, 2, it is 1.
    QTest::newRow("middle: the next") << 1 << 3 << 2;
    QTest::newRow("first: the next") << 0 << 3 << 1;
    QTest::newRow("last: the one before") << 2 << 3 << 1;
    QTest::newRow("only row: none") << 0 << 1 << -1;
    // Row 0 does not exist in an empty list; the answer is -1 as for the only row, so a caller has
    // one value to test for.
    QTest::newRow("empty list") << 0 << 0 << -1;
}

void TestKontrahenciLista::sasiedni()
{
    QFETCH(int, wiersz);
    QFETCH(int, wierszy);
    QFETCH(int, sasiedni);
    QCOMPARE(WierszSasiedni(wiersz, wierszy), sasiedni);
}

void TestKontrahenciLista::usuwanie()
{
    auto &db = m_env->db();
    const qint64 id = db.scalar(QStringLiteral("SELECT Indkon FROM swkon WHERE Symbol = 'OBR'")).toLongLong();
    const qint64 other = db.scalar(QStringLiteral("SELECT Indkon FROM swkon WHERE Symbol = 'DAB'")).toLongLong();
    // Two representatives for the contractor to be deleted and one for another, to show that all
    // of the first go and the second stays.
    for (qint64 k : {id, id, other})
        db.execute(QStringLiteral("INSERT INTO swpko (Indkon, Nazwisko, Indoso, Datazap) "
                                  "VALUES (?, 'Smith', 'AD', '2026-12-14 10:00:00')"),
                   {k});
    // A cash document that settles a contract bill holds a person whose
    // number happens to be the contractor's: it does not refer to it.
    db.execute(QStringLiteral("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Indkon, "
                              "SaldoPocz, SaldoKonc, Indoso, Datazap, ZRodzaj) VALUES (1, '1', '2026-03-07', 3, "
                              "2026, 'KW', 1, ?, 0, 0, 'AD', '2026-03-07 14:05:09', 'RUM')"),
               {id});
    // The kind RUM makes the difference: the cash document in usuwanieOdmowa_data() has the same
    // key in the same column, but no such kind, and it does stop the deletion.
    QVERIFY(KontrahentOdwolania(db, id).isEmpty());

    // The result has two parts, a flag and a refusal text. Deleted is true with an empty text,
    // refused is false with a text, and already gone is false with an empty text, as the second
    // call below shows.
    const UsuniecieKontrahenta w = KontrahentUsun(db, id);
    QVERIFY(w.usuniety);
    QVERIFY(w.odmowa.isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM swkon WHERE Indkon = ?"), {id}).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM swpko WHERE Indkon = ?"), {id}).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM swpko WHERE Indkon = ?"), {other}).toInt(), 1);

    // Gone meanwhile: nothing to delete, nothing to refuse.
    const UsuniecieKontrahenta again = KontrahentUsun(db, id);
    QVERIFY(!again.usuniety);
    QVERIFY(again.odmowa.isEmpty());
}

void TestKontrahenciLista::usuwanieOdmowa_data()
{
    // Each statement has one placeholder, which takes the contractor's key, and adds one row that
    // refers to it; hence the (1) in the expected texts.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("opis");
    QTest::newRow("cash document")
        << "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Indkon, SaldoPocz, SaldoKonc, "
           "Indoso, Datazap) VALUES (1, '1', '2026-03-07', 3, 2026, 'KP', 1, ?, 0, 0, 'AD', '2026-03-07 14:05:09')"
        << "dokumenty kasowe (1)";
    QTest::newRow("statement line")
        << "INSERT INTO bapoz (Indrba, Numer, Pozycja, Data, Indopb, Dotyczy, Indkon, Nazkon, Uwagi, Indwks, "
           "ZRodzaj, miesiac, rok) VALUES (1, '1', 1, '2026-03-07', 1, '', ?, '', '', '', '', 3, 2026)"
        << "pozycje wyciągów bankowych (1)";
    QTest::newRow("transfer")
        << "INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, Kwota, Indkon, Indoso, Datazap, wskzam) "
           "VALUES (1, '1', '2024-01-05', 1, 2024, 'Standard', 0, ?, 'AD', '2024-01-05 10:00:00', 0)"
        << "przelewy (1)";
}

void TestKontrahenciLista::usuwanieOdmowa()
{
    QFETCH(QString, sql);
    QFETCH(QString, opis);
    auto &db = m_env->db();
    const qint64 id = db.scalar(QStringLiteral("SELECT Indkon FROM swkon WHERE Symbol = 'OBR'")).toLongLong();
    // The representative is there to show that a refusal comes before anything is removed, or
    // leaves no trace if it does not.
    db.execute(QStringLiteral("INSERT INTO swpko (Indkon, Nazwisko, Indoso, Datazap) "
                              "VALUES (?, 'Smith', 'AD', '2026-12-14 10:00:00')"),
               {id});
    db.execute(sql, {id});

    const UsuniecieKontrahenta w = KontrahentUsun(db, id);
    QVERIFY(!w.usuniety);
    // The message has to name the contractor as well as the reason, so that the user knows which
    // one was kept.
    QVERIFY2(w.odmowa.contains(QStringLiteral("O'Brien Ltd")), qPrintable(w.odmowa));
    QVERIFY2(w.odmowa.contains(opis), qPrintable(w.odmowa));
    // Nothing changed: the contractor and its representative stay.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM swkon WHERE Indkon = ?"), {id}).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM swpko WHERE Indkon = ?"), {id}).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestKontrahenciLista)
#include "tst_kontrahencilista.moc"
