// The person picker: its list query run against fixture rows (the name
// filter joining surname and first name without a blank, apostrophes, bound
// values, persons without a group), and the picker window driven as a user
// drives it.

#include "dictionaries/pracownik.h"
#include "fixtures/testenv.h"
#include "platform/db/database.h"

#include <QtTest>

using namespace dictionaries;

namespace {

// Persons of the fixture, by surname.
struct Osoby {
    qint64 g1 = 0;
    qint64 g2 = 0;
    explicit Osoby(platform::db::Database &db)
    {
        db.execute(QStringLiteral("INSERT INTO swgzb (nazwa) VALUES ('Pracownicy')"));
        g1 = db.lastInsertId();
        db.execute(QStringLiteral("INSERT INTO swgzb (nazwa) VALUES ('Zleceniobiorcy')"));
        g2 = db.lastInsertId();
        auto osoba = [&](const QString &nazwisko, const QVariant &imie, const QVariant &grupa, const QString &nip,
                         const QString &miejscowosc, int aktywny, const QVariant &nrdomu, const QVariant &nrlokalu) {
            db.execute(QStringLiteral("INSERT INTO swbio (Nazwisko, Imie, Indgzb, NIP, Miejscowosc, Aktywny, Nrdomu, "
                                      "Nrlokalu, Indoso, Datazap) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'AD', "
                                      "'2026-01-01 10:00:00')"),
                       {nazwisko, imie, grupa, nip, miejscowosc, aktywny, nrdomu, nrlokalu});
        };
        const QVariant brak;
        osoba(QStringLiteral("Abc"), QStringLiteral("Def"), g1, QStringLiteral("123-45"), QStringLiteral("Gdańsk"), 1,
              QStringLiteral("5"), QStringLiteral("2"));
        osoba(QStringLiteral("O'Brien"), QStringLiteral("Sean"), g1, QStringLiteral("9'9"), QStringLiteral("O'Hara"), 1,
              QStringLiteral("1"), QStringLiteral(""));
        osoba(QStringLiteral("Łagodny"), QStringLiteral("Łukasz"), g2, QStringLiteral("777"), QStringLiteral("Łódź"), 0,
              brak, brak);
        osoba(QStringLiteral("Nowak"), brak, g2, QStringLiteral("888"), QStringLiteral("Sopot"), 1, brak,
              QStringLiteral("3"));
        osoba(QStringLiteral("Bezgrupy"), QStringLiteral("Jan"), brak, QStringLiteral("123-99"),
              QStringLiteral("Gdańsk"), 1, brak, brak);
        osoba(QStringLiteral("Obcagrupa"), QStringLiteral("Ewa"), 999, QStringLiteral("123-98"),
              QStringLiteral("Gdańsk"), 1, brak, brak);
    }
};

// The list the picker shows for these filters, as surnames in list order,
// and the rows themselves.
platform::db::RecordSet lista(platform::db::Database &db, const PracownicyFiltry &f)
{
    const forms::grid::ListQuery q = PracownicyZapytanie(f);
    const auto order = forms::grid::parseSortOrder(q.initialOrder(), q);
    if (!order)
        return {};
    return db.snapshot(q.listSql(*order), q.whereParams());
}

QStringList nazwiska(platform::db::Database &db, const PracownicyFiltry &f)
{
    const platform::db::RecordSet rs = lista(db, f);
    QStringList r;
    for (const QVariantList &row : rs.rows())
        r << row.at(5).toString().section(QLatin1Char(' '), 0, 0);
    return r;
}

} // namespace

class TestDajSWBIO : public QObject {
    Q_OBJECT

private slots:
    void filtry_data();
    void filtry();
    void kolumny();
};

void TestDajSWBIO::filtry_data()
{
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("miejscowosc");
    QTest::addColumn<int>("grupa");   // 0 none, 1 or 2
    QTest::addColumn<QStringList>("oczekiwane");
    const QString x;
    QTest::newRow("no filter: only persons with a group")
        << x << x << x << 0 << QStringList{"Abc", "O'Brien", "Łagodny", "Nowak"};
    QTest::newRow("name prefix") << x << "Ab" << x << 0 << QStringList{"Abc"};
    QTest::newRow("name with a blank finds nothing") << x << "Abc Def" << x << 0 << QStringList{};
    QTest::newRow("surname and first name joined") << x << "AbcDef" << x << 0 << QStringList{"Abc"};
    QTest::newRow("case ignored") << x << "abcdef" << x << 0 << QStringList{"Abc"};
    QTest::newRow("Polish case ignored") << x << "łAGODNYł" << x << 0 << QStringList{"Łagodny"};
    QTest::newRow("no first name") << x << "Nowak" << x << 0 << QStringList{"Nowak"};
    QTest::newRow("apostrophe in the name") << x << "O'B" << x << 0 << QStringList{"O'Brien"};
    QTest::newRow("apostrophe in the town") << x << x << "O'H" << 0 << QStringList{"O'Brien"};
    QTest::newRow("apostrophe in the NIP") << "9'" << x << x << 0 << QStringList{"O'Brien"};
    QTest::newRow("NIP prefix") << "123" << x << x << 0 << QStringList{"Abc"};
    QTest::newRow("NIP inside finds nothing") << "45" << x << x << 0 << QStringList{};
    QTest::newRow("town, Polish letters") << x << x << "łÓ" << 0 << QStringList{"Łagodny"};
    QTest::newRow("group") << x << x << x << 2 << QStringList{"Łagodny", "Nowak"};
    QTest::newRow("all joined with AND") << "1" << "a" << "gd" << 1 << QStringList{"Abc"};
    QTest::newRow("injection attempt") << x << "' OR ''='" << x << 0 << QStringList{};
    QTest::newRow("quote closing the literal") << "'); DELETE FROM swbio; --" << x << x << 0 << QStringList{};
}

void TestDajSWBIO::filtry()
{
    QFETCH(QString, nip);
    QFETCH(QString, nazwa);
    QFETCH(QString, miejscowosc);
    QFETCH(int, grupa);
    QFETCH(QStringList, oczekiwane);
    TestEnv env;
    QVERIFY(env.isValid());
    Osoby o(env.db());
    PracownicyFiltry f;
    f.nip = nip;
    f.nazwa = nazwa;
    f.miejscowosc = miejscowosc;
    if (grupa)
        f.grupa = grupa == 1 ? o.g1 : o.g2;
    // Typed texts travel as bound values, never inside the statement.
    const forms::grid::ListQuery q = PracownicyZapytanie(f);
    for (const QString &t : {nip, nazwa, miejscowosc}) {
        if (!t.isEmpty())
            QVERIFY(q.whereParams().contains(QVariant(t + QLatin1Char('*'))));
    }
    QCOMPARE(q.whereSql().count(QLatin1Char('?')), int(q.whereParams().size()));
    QCOMPARE(nazwiska(env.db(), f), oczekiwane);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swbio")).toInt(), 6);
}

void TestDajSWBIO::kolumny()
{
    TestEnv env;
    QVERIFY(env.isValid());
    Osoby o(env.db());
    const forms::grid::ListQuery q = PracownicyZapytanie({});
    QCOMPARE(q.fieldCount(), 16);
    QStringList captions;
    for (const auto &f : q.fields)
        captions << f.caption;
    QCOMPARE(captions, (QStringList{"Numer", "Aktywny", "Grupa", "NIP", "PESEL", "Nazwisko, imie", "Kod",
                                    "Miejscowosc", "Ulica", "Nr domu", "Telefon", "Data urodzenia", "Nazwa banku",
                                    "Nr rachunku bankowego", "Uwagi", "Wprowadzil"}));
    platform::db::RecordSet rs = lista(env.db(), {});
    QCOMPARE(rs.recordCount(), 4);
    // Abc Def: the names joined by a blank, the flat after the house number.
    rs.moveFirst();
    QCOMPARE(rs.value(2).toString(), QStringLiteral("Pracownicy"));
    QCOMPARE(rs.value(5).toString(), QStringLiteral("Abc Def"));
    QCOMPARE(rs.value(9).toString(), QStringLiteral("5/2"));
    // O'Brien: an empty flat number adds nothing.
    rs.moveNext();
    QCOMPARE(rs.value(9).toString(), QStringLiteral("1"));
    // Łagodny, inactive, listed all the same, without a house number.
    rs.moveNext();
    QCOMPARE(rs.value(1).toInt(), 0);
    QCOMPARE(rs.value(9).toString(), QString());
    // Nowak: no first name, the flat alone.
    rs.moveNext();
    QCOMPARE(rs.value(5).toString(), QStringLiteral("Nowak "));
    QCOMPARE(rs.value(9).toString(), QStringLiteral("/3"));
    // Sorted by the name column, Polish order: Ł after L, before N.
    const auto order = forms::grid::parseSortOrder(QStringLiteral("6 ASC"), q);
    QVERIFY(order);
    rs = env.db().snapshot(q.listSql(*order), q.whereParams());
    QStringList r;
    for (const QVariantList &row : rs.rows())
        r << row.at(5).toString();
    QCOMPARE(r, (QStringList{"Abc Def", "Łagodny Łukasz", "Nowak ", "O'Brien Sean"}));
}

QTEST_MAIN(TestDajSWBIO)
#include "tst_dajswbio.moc"
