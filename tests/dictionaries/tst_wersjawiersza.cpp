// An edit saves only the row it loaded: the contractor, person and company
// saves compare the stored row with the version the editor read, inside
// their transaction, and refuse (writing nothing) when another user changed
// or deleted it meanwhile. The version each save hands back lets the same
// editor save again.

#include "admin/firma.h"
#include "core/rozmowatest.h"
#include "core/wersjawiersza.h"
#include "dictionaries/kontrahent.h"
#include "dictionaries/pracownik.h"
#include "fixtures/testenv.h"
#include "platform/db/database.h"

#include <QtTest>

using core::WersjaWiersza;
using platform::db::Database;

namespace {

enum Usluga { Kontrahent, Pracownik, Firma };
enum Zmiana {
    BezZmian,        // nobody touched the row
    InnyZapisal,     // another user saved it through the same service
    InnaKolumna,     // another program changed one column, Datazap untouched
    Usuniety,        // another user deleted it
};

const char *tabela(Usluga u)
{
    return u == Kontrahent ? "swkon" : u == Pracownik ? "swbio" : "dbfir";
}

const char *kolumnaNazwy(Usluga u)
{
    return u == Kontrahent ? "Nazwa" : u == Pracownik ? "Nazwisko" : "nazwa";
}

// What the editor of the service reads when it opens the row.
WersjaWiersza wersja(Usluga u, Database &db, qint64 klucz)
{
    switch (u) {
    case Kontrahent: return WersjaWiersza::Odczytaj(db, QStringLiteral("swkon"), QStringLiteral("Indkon = ?"), {klucz});
    case Pracownik: return WersjaWiersza::Odczytaj(db, QStringLiteral("swbio"), QStringLiteral("Indbio = ?"), {klucz});
    case Firma: break;
    }
    return admin::FirmaWersja(db);
}

struct Wynik {
    bool zapisany = false;
    qint64 klucz = 0;
    WersjaWiersza wersja;
    QString komunikatZmiany;   // the refusal the service shows for this draft
};

// Saves `nazwa` through the service: a new row when `wersja` is empty and
// `klucz` 0, else an edit of `klucz` over `wersja`.
Wynik zapisz(Usluga u, Database &db, qint64 grupa, qint64 klucz, const WersjaWiersza &wersja, const QString &nazwa,
             core::Rozmowa &r)
{
    Wynik w;
    switch (u) {
    case Kontrahent: {
        dictionaries::KontrahentDraft d;
        d.indkon = klucz;
        d.indgko = grupa;
        d.symbol = QStringLiteral("SYM");
        d.nazwa = nazwa;
        d.wersja = wersja;
        dictionaries::KontrahentWynik k;
        dictionaries::KontrahentZapisz(db, d, QStringLiteral("AD"), r, k);
        w = {k.stan == dictionaries::KontrahentWynik::Zapisany, k.indkon, k.wersja,
             dictionaries::KomunikatKontrahentZmieniony(d)};
        break;
    }
    case Pracownik: {
        dictionaries::PracownikDraft d;
        d.indbio = klucz;
        d.nazwisko = nazwa;
        d.imie = QStringLiteral("Jan");
        d.wersja = wersja;
        dictionaries::PracownikWynik p;
        dictionaries::PracownikZapisz(db, d, QStringLiteral("AD"), r, p);
        w = {p.stan == dictionaries::PracownikWynik::Zapisany, p.indbio, p.wersja,
             dictionaries::KomunikatPracownikZmieniony(d)};
        break;
    }
    case Firma: {
        admin::FirmaDraft d;
        d.nazwa = nazwa;
        d.wersja = wersja;
        WersjaWiersza po;
        const admin::FirmaWynik f = admin::FirmaZapisz(db, d, admin::LogoZmiana{}, false, r, &po);
        w = {f == admin::FirmaWynik::Zapisany, 0, po, admin::kFirmaZmieniona};
        break;
    }
    }
    return w;
}

QString nazwaWBazie(Usluga u, Database &db, qint64 klucz)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(kolumnaNazwy(u)), QLatin1String(tabela(u)));
    if (u == Firma)
        return db.scalar(sql + QStringLiteral(" ORDER BY rowid LIMIT 1")).toString();
    sql += u == Kontrahent ? QStringLiteral(" WHERE Indkon = ?") : QStringLiteral(" WHERE Indbio = ?");
    return db.scalar(sql, {klucz}).toString();
}

} // namespace

class TstWersjaWiersza : public QObject {
    Q_OBJECT
private slots:
    void zapisTylkoWczytanegoWiersza_data();
    void zapisTylkoWczytanegoWiersza();
    void firmaDodanaWMiedzyczasie();
};

void TstWersjaWiersza::zapisTylkoWczytanegoWiersza_data()
{
    QTest::addColumn<int>("usluga");
    QTest::addColumn<int>("zmiana");
    const std::pair<Usluga, const char *> uslugi[] = {
        {Kontrahent, "kontrahent"}, {Pracownik, "pracownik"}, {Firma, "firma"}};
    const std::pair<Zmiana, const char *> zmiany[] = {{BezZmian, "bez zmian"},
                                                      {InnyZapisal, "inny zapisał"},
                                                      {InnaKolumna, "inna kolumna"},
                                                      {Usuniety, "usunięty"}};
    for (const auto &[u, un] : uslugi)
        for (const auto &[z, zn] : zmiany)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromUtf8(un), QString::fromUtf8(zn))))
                << int(u) << int(z);
}

void TstWersjaWiersza::zapisTylkoWczytanegoWiersza()
{
    QFETCH(int, usluga);
    QFETCH(int, zmiana);
    const auto u = Usluga(usluga);
    TestEnv env;
    QVERIFY(env.isValid());
    Database &db = env.db();
    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Odbiorcy')"));
    const qint64 grupa = db.lastInsertId();
    RozmowaTest ask;
    ask.odpowiedzi = {true, true};

    const Wynik nowy = zapisz(u, db, grupa, 0, {}, QStringLiteral("Pierwsza"), ask);
    QVERIFY(nowy.zapisany);
    const qint64 klucz = nowy.klucz;
    // The editor opens the row.
    const WersjaWiersza otwarty = wersja(u, db, klucz);
    QVERIFY(!otwarty.pusta());

    // Another user, on a connection of their own.
    Database inny;
    inny.open(env.databasePath());
    const QString gdzie = u == Firma ? QString() : u == Kontrahent ? QStringLiteral(" WHERE Indkon = ?")
                                                                    : QStringLiteral(" WHERE Indbio = ?");
    const QVariantList k = u == Firma ? QVariantList{} : QVariantList{klucz};
    switch (Zmiana(zmiana)) {
    case BezZmian: break;
    case InnyZapisal: QVERIFY(zapisz(u, inny, grupa, klucz, wersja(u, inny, klucz), QStringLiteral("Obca"), ask).zapisany); break;
    case InnaKolumna:
        inny.execute(QStringLiteral("UPDATE %1 SET %2 = 'Obca'").arg(QLatin1String(tabela(u)), QLatin1String(kolumnaNazwy(u)))
                         + gdzie,
                     k);
        break;
    case Usuniety: inny.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela(u))) + gdzie, k); break;
    }
    const QString przed = nazwaWBazie(u, db, klucz);

    ask.shown.clear();
    const Wynik edycja = zapisz(u, db, grupa, klucz, otwarty, QStringLiteral("Moja"), ask);
    QVERIFY(!db.inTransaction());
    if (zmiana != BezZmian) {
        QVERIFY(!edycja.zapisany);
        QCOMPARE(ask.texts(), QStringList{edycja.komunikatZmiany});
        QVERIFY(edycja.komunikatZmiany.contains(
            QStringLiteral(" został w międzyczasie zmieniony przez innego użytkownika. Zamknij okno i otwórz ")));
        QCOMPARE(ask.shown.front().icon, core::MessageBox::Warning);
        QCOMPARE(nazwaWBazie(u, db, klucz), przed);
        return;
    }
    QVERIFY(edycja.zapisany);
    QVERIFY(ask.texts().isEmpty());
    QCOMPARE(nazwaWBazie(u, db, klucz), QStringLiteral("Moja"));
    // The version handed back lets the same editor save again; the one read
    // before its own save no longer does.
    QVERIFY(zapisz(u, db, grupa, klucz, edycja.wersja, QStringLiteral("Moja 2"), ask).zapisany);
    QCOMPARE(nazwaWBazie(u, db, klucz), QStringLiteral("Moja 2"));
    QVERIFY(!zapisz(u, db, grupa, klucz, otwarty, QStringLiteral("Stara"), ask).zapisany);
    QCOMPARE(nazwaWBazie(u, db, klucz), QStringLiteral("Moja 2"));
}

void TstWersjaWiersza::firmaDodanaWMiedzyczasie()
{
    // The company table was empty when the dialog opened; another user added
    // the row since: the save must not overwrite it.
    TestEnv env;
    QVERIFY(env.isValid());
    RozmowaTest ask;
    const WersjaWiersza pusta = admin::FirmaWersja(env.db());
    QVERIFY(!pusta.pusta());
    Database inny;
    inny.open(env.databasePath());
    QVERIFY(zapisz(Firma, inny, 0, 0, {}, QStringLiteral("Obca"), ask).zapisany);
    QVERIFY(!zapisz(Firma, env.db(), 0, 0, pusta, QStringLiteral("Moja"), ask).zapisany);
    QCOMPARE(ask.texts(), QStringList{admin::kFirmaZmieniona});
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM dbfir")).toInt(), 1);
    QCOMPARE(nazwaWBazie(Firma, env.db(), 0), QStringLiteral("Obca"));
}

QTEST_MAIN(TstWersjaWiersza)
#include "tst_wersjawiersza.moc"
