// The contractor: the rules its rows are written by, the save with its
// questions and its single transaction, the representatives, and the
// editor window driven as a user drives it.

#include "core/coretest.h"
#include "core/msgbox.h"
#include "dictionaries/kontrahent.h"
#include "fixtures/testenv.h"
#include "platform/db/database.h"

#include <QtTest>

using namespace dictionaries;
using platform::db::DbError;

namespace {

// Answers the save's questions from a queue (No when it is empty) and
// records what was asked.
struct Odpowiedzi : KontrahentPytania {
    QList<bool> tak;
    QStringList zadane;
    QList<bool> domyslne;
    bool pytanie(const QString &tekst, bool domyslnieTak) override
    {
        zadane << tekst;
        domyslne << domyslnieTak;
        return tak.isEmpty() ? false : tak.takeFirst();
    }
};

struct Komunikaty {
    QStringList pokazane;
    Komunikaty()
    {
        core::MsgPresenterSet([this](core::MsgIcon, const QString &, const QString &t) { pokazane << t; });
    }
    ~Komunikaty() { core::MsgPresenterSet({}); }
};

qint64 grupa(platform::db::Database &db, const QString &nazwa = QStringLiteral("Odbiorcy"))
{
    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES (?)"), {nazwa});
    return db.lastInsertId();
}

KontrahentDraft szkic(qint64 indgko, const QString &nazwa = QStringLiteral("Firma Testowa"))
{
    KontrahentDraft d;
    d.indgko = indgko;
    d.symbol = QStringLiteral("TEST");
    d.nazwa = nazwa;
    d.terPlat = QStringLiteral("[data]");
    return d;
}

qint64 ile(platform::db::Database &db, const QString &sql, const QVariantList &p = {})
{
    return db.scalar(sql, p).toLongLong();
}

} // namespace

class TestKontrahent : public QObject {
    Q_OBJECT

private slots:
    // ---- Storage rules -------------------------------------------------
    void regulyZapisu_data();
    void regulyZapisu();
    void zapisTerPlatISymIde();

    // ---- The save service --------------------------------------------------
    void pytaniaWKolejnosci_data();
    void pytaniaWKolejnosci();
    void brakGrupyNicNieZapisuje();
    void poprawaBezPytanIZApostrofem();
    void usunietyWMiedzyczasie();
    void przedstawicieleZKontrahentem();
    void bladPrzedstawicielaCofaWszystko();
};

// ---- Storage rules ---------------------------------------------------------

void TestKontrahent::regulyZapisu_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("dni");
    QTest::newRow("liczba i słowo") << QStringLiteral("14 dni") << 14;
    QTest::newRow("puste") << QString() << 0;
    QTest::newRow("litery") << QStringLiteral("abc") << 0;
    QTest::newRow("spacje") << QStringLiteral(" 3 0") << 30;
    QTest::newRow("ułamek z kropką") << QStringLiteral("7.5 dnia") << 8;
    QTest::newRow("przecinek kończy") << QStringLiteral("21,5") << 21;
}

void TestKontrahent::regulyZapisu()
{
    QFETCH(QString, tekst);
    QFETCH(int, dni);
    TestEnv env;
    QVERIFY(env.isValid());
    KontrahentDraft d = szkic(grupa(env.db()));
    d.terDni = tekst;
    Odpowiedzi o;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Zapisany);
    const QVariant stored = env.db().scalar(QStringLiteral("SELECT TerDni FROM swkon WHERE Indkon = ?"), {w.indkon});
    QVERIFY(!stored.isNull());
    QCOMPARE(stored.toInt(), dni);
}

void TestKontrahent::zapisTerPlatISymIde()
{
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 g = grupa(env.db());
    Odpowiedzi o;

    // Empty texts as Null, "(brak)" as Null, an empty counting text kept.
    KontrahentDraft d = szkic(g);
    d.terPlat = QString();
    d.symIde = QVariant();
    d.aktywny = false;
    d.poziom = 3;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Zapisany);
    platform::db::RecordSet rs = env.db().snapshot(QStringLiteral("SELECT * FROM swkon WHERE Indkon = ?"), {w.indkon});
    QVERIFY(rs.isNull(QStringLiteral("SymIde")));
    QVERIFY(rs.isNull(QStringLiteral("Kod")));
    QVERIFY(!rs.isNull(QStringLiteral("TerPlat")));
    QCOMPARE(rs.text(QStringLiteral("TerPlat")), QString());
    QCOMPARE(rs.integer(QStringLiteral("Aktywny")), 0);
    QCOMPARE(rs.integer(QStringLiteral("Poziom")), 3);
    QCOMPARE(rs.text(QStringLiteral("Indoso")), QStringLiteral("AD"));
    QVERIFY(!rs.isNull(QStringLiteral("Datazap")));

    // A counting text of 35 characters keeps its first 30.
    d = szkic(g, QStringLiteral("Druga"));
    d.terPlat = QStringLiteral("od daty otrzymania faktury VAT xyz");
    d.terPlat += QStringLiteral("1");
    QCOMPARE(d.terPlat.size(), 35);
    d.symIde = QStringLiteral("NIP");
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    rs = env.db().snapshot(QStringLiteral("SELECT TerPlat, SymIde FROM swkon WHERE Indkon = ?"), {w.indkon});
    QCOMPARE(rs.text(QStringLiteral("TerPlat")), d.terPlat.left(30));
    QCOMPARE(rs.text(QStringLiteral("SymIde")), QStringLiteral("NIP"));

    // A term beyond the column is refused before anything is written.
    d = szkic(g, QStringLiteral("Trzecia"));
    d.terDni = QStringLiteral("99999");
    const qint64 przed = ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon"));
    QVERIFY_THROWS_EXCEPTION(core::ProgramError, KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w));
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon")), przed);
}

// ---- The save service ------------------------------------------------------

void TestKontrahent::pytaniaWKolejnosci_data()
{
    QTest::addColumn<QList<bool>>("odpowiedzi");
    QTest::addColumn<int>("pytan");
    QTest::addColumn<bool>("zapisany");
    QTest::newRow("nie na numer") << QList<bool>{false} << 1 << false;
    QTest::newRow("tak, nie") << QList<bool>{true, false} << 2 << false;
    QTest::newRow("tak, tak") << QList<bool>{true, true} << 2 << true;
}

void TestKontrahent::pytaniaWKolejnosci()
{
    QFETCH(QList<bool>, odpowiedzi);
    QFETCH(int, pytan);
    QFETCH(bool, zapisany);
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 g = grupa(env.db());
    // Texts with an apostrophe are looked up like any other.
    KontrahentDraft d = szkic(g, QStringLiteral("O'Brien i S-ka"));
    d.numIde = QStringLiteral("123'45");
    Odpowiedzi o;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Zapisany);
    QVERIFY(o.zadane.isEmpty());

    o.tak = odpowiedzi;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(o.zadane.size(), pytan);
    QCOMPARE(o.zadane.first(), PytanieDuplikatNumeru(QStringLiteral("123'45")));
    QCOMPARE(o.domyslne.first(), false);
    if (pytan > 1) {
        QCOMPARE(o.zadane.at(1), PytanieDuplikatNazwy(QStringLiteral("O'Brien i S-ka")));
        QCOMPARE(o.domyslne.at(1), false);
    }
    QCOMPARE(w.stan, zapisany ? KontrahentWynik::Zapisany : KontrahentWynik::Rezygnacja);
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Nazwa = ?"), {d.nazwa}),
             zapisany ? 2 : 1);
}

void TestKontrahent::brakGrupyNicNieZapisuje()
{
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 przed = ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon"));
    for (const bool tak : {true, false}) {
        KontrahentDraft d = szkic(0);
        d.indgko = QVariant();
        Odpowiedzi o;
        o.tak = {tak};
        KontrahentWynik w;
        KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
        QCOMPARE(w.stan, KontrahentWynik::BrakGrupy);
        QCOMPARE(w.otworzGrupy, tak);
        QCOMPARE(o.zadane, QStringList{kPytanieBrakGrupy});
        QCOMPARE(o.domyslne, QList<bool>{true});
    }
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon")), przed);
}

void TestKontrahent::poprawaBezPytanIZApostrofem()
{
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 g = grupa(env.db());
    Odpowiedzi o;
    KontrahentWynik w1, w2;
    KontrahentZapisz(env.db(), szkic(g, QStringLiteral("Pierwsza")), QStringLiteral("AD"), o, w1);
    KontrahentZapisz(env.db(), szkic(g, QStringLiteral("Druga")), QStringLiteral("AD"), o, w2);
    QVERIFY(w1.nowy && w2.nowy && w1.indkon != w2.indkon);

    // A correction to another contractor's name asks nothing.
    KontrahentDraft d = szkic(g, QStringLiteral("Pierwsza"));
    d.indkon = w2.indkon;
    KontrahentZapisz(env.db(), d, QStringLiteral("XY"), o, w2);
    QCOMPARE(w2.stan, KontrahentWynik::Zapisany);
    QVERIFY(!w2.nowy);
    QVERIFY(o.zadane.isEmpty());
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Nazwa = 'Pierwsza'")), 2);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT Indoso FROM swkon WHERE Indkon = ?"), {w2.indkon}).toString(),
             QStringLiteral("XY"));
}

void TestKontrahent::usunietyWMiedzyczasie()
{
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 g = grupa(env.db());
    Odpowiedzi o;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), szkic(g), QStringLiteral("AD"), o, w);
    env.db().execute(QStringLiteral("DELETE FROM swkon WHERE Indkon = ?"), {w.indkon});
    KontrahentDraft d = szkic(g);
    d.indkon = w.indkon;
    try {
        KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
        QFAIL("the save of a deleted contractor succeeded");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), platform::db::err::NoCurrentRecord);
    }
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Indkon = ?"), {d.indkon}), 0);
}

void TestKontrahent::przedstawicieleZKontrahentem()
{
    TestEnv env;
    QVERIFY(env.isValid());
    KontrahentDraft d = szkic(grupa(env.db()));
    PrzedstawicielDraft a;
    a.nazwisko = QStringLiteral("Kowalski");
    PrzedstawicielDraft bez;
    bez.stanowisko = QStringLiteral("Kierownik");
    bez.telefon = QStringLiteral("123");
    PrzedstawicielDraft b;
    b.imie = QStringLiteral("Anna");
    b.email = QStringLiteral("anna@firma.pl");
    d.przedstawiciele = {a, bez, b};
    Odpowiedzi o;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Zapisany);
    QVERIFY(w.dodanoPrzedstawiciela);
    QCOMPARE(w.kluczePrzedstawicieli.size(), 3);
    QVERIFY(w.kluczePrzedstawicieli.at(1).isNull());
    // Both named ones belong to the new contractor; the nameless one is dropped.
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swpko WHERE Indkon = ?"), {w.indkon}), 2);
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swpko")), 2);
    platform::db::RecordSet rs = env.db().snapshot(
        QStringLiteral("SELECT * FROM swpko WHERE Indpko = ?"), {w.kluczePrzedstawicieli.at(0)});
    QVERIFY(rs.isNull(QStringLiteral("Imie")));
    QCOMPARE(rs.text(QStringLiteral("Indoso")), QStringLiteral("AD"));

    // A stored one shown again is written again with its contractor kept.
    env.db().execute(QStringLiteral("UPDATE swpko SET Datazap = '2000-01-01 00:00:00', Indoso = 'QQ'"));
    a.indpko = w.kluczePrzedstawicieli.at(0);
    d.indkon = w.indkon;
    d.przedstawiciele = {a};
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QVERIFY(!w.dodanoPrzedstawiciela);
    rs = env.db().snapshot(QStringLiteral("SELECT * FROM swpko WHERE Indpko = ?"), {a.indpko});
    QCOMPARE(rs.integer(QStringLiteral("Indkon")), d.indkon);
    QCOMPARE(rs.text(QStringLiteral("Indoso")), QStringLiteral("AD"));
    QVERIFY(rs.text(QStringLiteral("Datazap")) > QStringLiteral("2000-01-01 00:00:00"));
}

void TestKontrahent::bladPrzedstawicielaCofaWszystko()
{
    TestEnv env;
    QVERIFY(env.isValid());
    KontrahentDraft d = szkic(grupa(env.db()));
    PrzedstawicielDraft p;
    p.nazwisko = QStringLiteral("Nazwisko dłuższe niż trzydzieści znaków");
    d.przedstawiciele = {p};
    Odpowiedzi o;
    KontrahentWynik w;
    const qint64 przed = ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon"));
    QVERIFY_THROWS_EXCEPTION(DbError, KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w));
    QCOMPARE(w.etap, KontrahentWynik::Przedstawiciel);
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon")), przed);
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swpko")), 0);
    QVERIFY(!env.db().inTransaction());
}

QTEST_MAIN(TestKontrahent)
#include "tst_kontrahent.moc"
