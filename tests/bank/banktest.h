#pragma once

// The bank tests' fixture: a fresh database opened as the program's
// database (core::BazaDb) with a user logged in, the periods of 2016 and
// 2017, one bank operation, a bank register with monthly numbering, sales,
// purchase and contract documents to settle, a conversation that answers
// from queues (Odpowiedzi of the cash tests) and recorders of the error
// dialog and of what the registers' routines report.

#include "bank/usunwyciag.h"
#include "bank/wyciag.h"
#include "bank/zapiswyciagu.h"
#include "cash/kasatest.h"
#include "core/baza.h"
#include "core/logowanie.h"
#include "core/rozmowatest.h"
#include "fixtures/zalogowany.h"
#include "spojnoscbanku.h"

struct Bank {
    fixture::Zalogowany zalogowany;   // the user, register and month put back at the end
    TestEnv env{[] {
        TestEnv::Options o;
        o.open = false;
        return o;
    }()};
    OknoTest okno;
    ReportRecorder notifier;
    ErrorCapture bledy;
    Odpowiedzi rozmowa;
    bank::RejestrBanku rejestr;

    explicit Bank(const QString &szablon = QStringLiteral("Numer/Miesiąc/Rok[4]"), bool miesieczna = true,
                  bool automatyczna = true, bool edycja = false, const QString &poziom = QStringLiteral("E+W"))
    {
        core::BaseConnect(env.databasePath(), QString(), false, false);
        core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), false, QStringLiteral("AD")}};
        zalogowany.uzytkownik(QStringLiteral("AD"), poziom);
        okno.indeks = 0;
        for (int rok : {2016, 2017})
            for (int m = 1; m <= 12; ++m)
                db().execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, ?)"), {m, rok});
        db().execute(QStringLiteral("INSERT INTO swopb (Indopb, nazwa, rodzaj) VALUES (1, 'Wpłata', 'P'), "
                                    "(2, 'Przelew', 'R')"));
        rejestr.id = dodajRejestr(szablon, miesieczna, automatyczna, edycja);
        rejestr.numAuto = automatyczna;
        rejestr.numEdycja = edycja;
        rejestr.rodzaj = QStringLiteral("D");
        // Documents to settle: sales FV/1..FV/3 (register 3), purchase ZK/1
        // (register 4), contract bill R/1 (register 5).
        for (const char *nr : {"FV/1", "FV/2", "FV/3"})
            db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto) VALUES (3, ?, 5000000)"),
                         {QString::fromLatin1(nr)});
        db().execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, WartBrutto) VALUES (4, 'ZK/1', 5000000)"));
        db().execute(QStringLiteral("INSERT INTO umrch (Indrum, Numer, WartNetto) VALUES (5, 'R/1', 5000000)"));
    }
    ~Bank()
    {
        core::BaseDisconnect();
        core::BazaLista.clear();
    }
    platform::db::Database &db() { return core::BazaDb; }

    qint32 dodajRejestr(const QString &szablon, bool miesieczna, bool automatyczna, bool edycja)
    {
        db().execute(QStringLiteral("INSERT INTO swrba (nazwa, rodzaj, NumAuto, NumEdycja, NumMiesieczna, NumSzablon) "
                                    "VALUES ('Bank ' || (SELECT count(*) + 1 FROM swrba), 'D', ?, ?, ?, ?)"),
                     {automatyczna, edycja, miesieczna, szablon});
        return qint32(db().lastInsertId());
    }

    // A line: an inflow (kwota > 0 in złote) or outflow, optionally settling
    // a document.
    static bank::PozycjaWyciagu linia(bool wplyw, std::optional<Money> kwota, const QString &rodzaj = QString(),
                                      const QVariant &rejestr = QVariant(), const QString &numer = QString())
    {
        bank::PozycjaWyciagu p;
        p.indopb = wplyw ? 1 : 2;
        p.wplyw = wplyw;
        p.kwota = kwota;
        p.dotyczy = QStringLiteral("Zapłata");
        p.zRodzaj = rodzaj;
        p.zRejestr = rejestr;
        p.zNumer = numer;
        return p;
    }
    static bank::PozycjaWyciagu ma(qint64 zlote, const QString &faktura = QString())
    {
        return linia(true, zl(zlote), faktura.isEmpty() ? QString() : cash::kSprzedaz,
                     faktura.isEmpty() ? QVariant() : QVariant(3), faktura);
    }
    static bank::PozycjaWyciagu wn(qint64 zlote, const QString &rodzaj = QString(), const QVariant &rejestr = QVariant(),
                                   const QString &numer = QString())
    {
        return linia(false, zl(zlote), rodzaj, rejestr, numer);
    }

    // A new statement as the editor hands it over, with a typed number.
    static bank::WyciagBankowy wyciag(const QString &numer, const QDate &data,
                                      std::vector<bank::PozycjaWyciagu> pozycje, std::optional<Money> saldoPocz = {})
    {
        bank::WyciagBankowy w;
        w.numer = numer;
        w.data = data;
        w.datawyc = data;
        w.saldoPocz = saldoPocz;
        w.pozycje = std::move(pozycje);
        return w;
    }

    bank::ZapisWyciaguWynik zapisz(const bank::WyciagBankowy &w)
    {
        bank::ZapisWyciaguWynik wynik;
        bank::ZapiszDokument(db(), w, rejestr, QStringLiteral("AD"), rozmowa, wynik);
        return wynik;
    }

    // Saves a new statement and checks it was stored.
    void dodaj(const QString &numer, const QDate &data, std::vector<bank::PozycjaWyciagu> pozycje,
               std::optional<Money> saldoPocz = {})
    {
        const bank::ZapisWyciaguWynik w = zapisz(wyciag(numer, data, std::move(pozycje), saldoPocz));
        QVERIFY2(w.ok(), qPrintable(rozmowa.komunikaty.join(u'|')));
    }

    bank::WyciagBankowy wczytaj(const QString &numer, qint32 indrba = 0)
    {
        std::optional<bank::WyciagBankowy> w = bank::WyciagOdczyt(db(), indrba ? indrba : rejestr.id, numer);
        if (!w)
            qFatal("no statement %s", qPrintable(numer));
        return *w;
    }

    bank::UsuniecieWyciaguWynik usun(const QString &numer)
    {
        bank::UsuniecieWyciaguWynik wynik;
        bank::UsunWyciag(db(), rejestr, numer, rozmowa, wynik);
        return wynik;
    }

    // The register's statements in the chain order: "number opening/closing".
    QStringList salda(qint32 indrba = 0)
    {
        QStringList out;
        const platform::db::RecordSet rs = db().snapshot(
            QStringLiteral("SELECT Numer, SaldoPocz, SaldoKonc FROM badok WHERE Indrba = ? "
                           "ORDER BY rok, miesiac, Val(Numer), Numer"),
            {indrba ? indrba : rejestr.id});
        for (const QVariantList &r : rs.rows())
            out << r.at(0).toString() + u' ' + Money::fromRaw(r.at(1).toLongLong()).toPlainString() + u'/'
                    + Money::fromRaw(r.at(2).toLongLong()).toPlainString();
        return out;
    }

    // The paid amount of a settled document ("-" when never written).
    QString zaplacono(const QString &tabela, const QString &numer)
    {
        const QVariant v = db().scalar(QStringLiteral("SELECT Zaplacono FROM %1 WHERE Numer = ?").arg(tabela), {numer});
        return v.isNull() ? QStringLiteral("-") : Money::fromRaw(v.toLongLong()).toPlainString();
    }

    int ile(const QString &sql, const QVariantList &p = {}) { return db().scalar(sql, p).toInt(); }

    // Everything the services keep, checked in plain SQL.
    void spojny()
    {
        const QStringList b = spojnosc::Bledy(db());
        QVERIFY2(b.isEmpty(), qPrintable(b.join(u'\n')));
    }
};
