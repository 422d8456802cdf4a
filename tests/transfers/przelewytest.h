/*
 * Builds a ready database for one test and gives short helpers to make, store, reread and list
 * transfers. The constructor fills the file in dependency order: periods, own account, register,
 * company. The helpers then work through core::BazaDb on the register kept in rejestr. A typical
 * test takes a record from przelew(), passes it to zapisz(), and checks the result with wczytaj()
 * or numery().
 */
#pragma once

// The transfer tests' fixture: a fresh database opened as the program's
// database with a user logged in, the periods of 2024, an own account, a
// transfer register paying from it, the company's NIP, and recorders of the
// questions, messages and error reports.

#include "core/baza.h"
#include "core/coretest.h"
#include "core/logowanie.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "platform/db/database.h"
#include "transfers/przelew.h"
#include "transfers/zapisprzelewu.h"

#include <QtTest>

using platform::Money;

// Valid account numbers and identifiers.
inline const QString kRachunekFirmy = QStringLiteral("PL 61 1090 1014 0000 0712 1981 2874");
// Split by the bank's layout this gives check digits 60, bank 10201026 and account
// 0000042270201111.
inline const QString kRachunekOdbiorcy = QStringLiteral("60 1020 1026 0000 0422 7020 1111");
inline const QString kRachunekInny = QStringLiteral("19114020040000350230599137");
inline const QString kNipFirmy = QStringLiteral("526-000-12-98");

// The connection and the database list are program-wide, so two of these alive at once would work
// on the same core::BazaDb.
class PrzelewyEnv {
public:
    explicit PrzelewyEnv(const QString &level = QStringLiteral("E+W"), const QStringList &siblings = {})
        : env(TestEnv::Options{QString(), siblings})
    {
        if (!env.isValid())
            qFatal("%s", qPrintable(env.error()));
        // The file is released here and opened again by path, so that core::BazaDb, not env's own
        // connection, is what the tests use.
        env.close();
        core::BaseConnect(env.databasePath(), QString(), false, false);
        core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), false, QStringLiteral("JK")}};
        zalogowany.uzytkownik(QStringLiteral("JK"), level);
        okno.indeks = 0;
        // Periods exist for January to December 2024 alone; a date in 2025 has no row in dboko.
        for (int m = 1; m <= 12; ++m)
            db().execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, 2024)"), {m});
        db().execute(QStringLiteral("INSERT INTO swrch (nazwa, Rachunek) VALUES ('Firmowy', ?)"), {kRachunekFirmy});
        // Read before the next insert, since dodajRejestr writes indrch into the register's row.
        indrch = qint32(db().lastInsertId());
        rejestr.id = dodajRejestr(QStringLiteral("Przelewy"), true, false);
        rejestr.numAuto = true;
        // The register refers to its account by row id as text, such as "1", not by the account
        // number.
        rejestr.rachunek = QString::number(indrch);
        db().execute(QStringLiteral("INSERT INTO dbfir (OsobaFizyczna, nazwa, NIP) VALUES (0, 'Firma', ?)"),
                     {kNipFirmy});
    }
    ~PrzelewyEnv()
    {
        // Runs before the members are destroyed, so the connection is closed while env still
        // exists.
        core::BaseDisconnect();
        core::BazaLista.clear();
    }
    platform::db::Database &db() { return core::BazaDb; }

    qint32 dodajRejestr(const QString &nazwa, bool numAuto, bool numEdycja, const QString &szablon = "Numer")
    {
        db().execute(QStringLiteral("INSERT INTO swrpb (nazwa, Indrch, ZleNazwa, ZleAdres, NumAuto, NumEdycja, "
                                    "NumMiesieczna, NumSzablon, DuzeLitery) VALUES (?, ?, 'Firma', "
                                    "'00-950 Warszawa Polna 5', ?, ?, 0, ?, 0)"),
                     {nazwa, indrch, numAuto, numEdycja, szablon});
        return qint32(db().lastInsertId());
    }

    // A standard transfer as the editor hands it over.
    transfers::Przelew przelew(const QString &numer, const QDate &data, qint64 zlote = 100)
    {
        transfers::Przelew p;
        p.numer = numer;
        p.data = data;
        p.rodzaj = transfers::kStandard;
        p.kwota = Money::fromUnits(zlote);
        p.konNazwa = QStringLiteral("Odbiorca sp. z o.o.");
        p.konAdres = QStringLiteral("00-001 Kraków Długa 1");
        p.konRachunek = *transfers::RachunekRozbij(kRachunekOdbiorcy);
        const transfers::Zleceniodawca z = transfers::ZleceniodawcaRejestru(
            db(), rejestr.rachunek, QStringLiteral("Firma"), QStringLiteral("00-950 Warszawa Polna 5"));
        p.nazwa = z.nazwa;
        p.adres = z.adres;
        p.rachunek = z.rachunek;
        p.tytul = QStringLiteral("Faktura 1/2024");
        return p;
    }

    transfers::ZapisPrzelewuWynik zapisz(const transfers::Przelew &p)
    {
        transfers::ZapisPrzelewuWynik w;
        transfers::ZapiszPrzelew(db(), p, rejestr, QStringLiteral("JK"), ask, w);
        return w;
    }

    // A missing number ends the test run. The payer's name and account are taken from the register
    // again, while the address stays as read.
    transfers::Przelew wczytaj(const QString &numer)
    {
        std::optional<transfers::Przelew> p = transfers::PrzelewOdczyt(db(), rejestr.id, numer);
        if (!p)
            qFatal("no transfer %s", qPrintable(numer));
        const transfers::Zleceniodawca z = transfers::ZleceniodawcaRejestru(db(), rejestr.rachunek, "Firma", "");
        p->nazwa = z.nazwa;
        p->rachunek = z.rachunek;
        p->zmieniony = true;
        return *p;
    }

    QStringList numery()
    {
        QStringList n;
        // Val orders numbers by value within a month, so "2" comes before "10", which a text sort
        // would reverse.
        const platform::db::RecordSet rs = db().snapshot(
            QStringLiteral("SELECT Numer FROM bapbk WHERE Indrpb = ? ORDER BY rok, miesiac, Val(Numer)"), {rejestr.id});
        for (const QVariantList &row : rs.rows())
            n << row.at(0).toString();
        return n;
    }

    // Declared first, so destroyed last, after env and the recorders.
    fixture::Zalogowany zalogowany;   // the user put back at the end
    TestEnv env;
    OknoTest okno;
    RozmowaTest ask;
    ErrorCapture bledy;
    qint32 indrch = 0;
    transfers::RejestrPrzelewow rejestr;
};
