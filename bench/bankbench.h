#pragma once

// What bench_bank and soak_bank share: the program's state the bank
// services need (the open database and a logged-in user who may edit), a
// conversation that answers every question with Yes, and the filling of a
// wizard-made database with bank registers, statements and lines, sales
// and purchase documents to settle, and the periods.

#include "bazomir/wizard.h"
#include "core/baza.h"
#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>

#include <cstdio>

namespace bankbench {

inline constexpr const char *kHaslo = "tajne";

class Okno : public core::OknoGlowne {
public:
    int bazaIndeks() override { return 0; }
};

// Yes to every question; messages go to standard error.
class Tak : public core::Rozmowa {
public:
    int komunikaty = 0;
    void komunikat(core::MessageBox::Icon, const QString &, const QString &text) override
    {
        ++komunikaty;
        if (gadatliwy)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &, bool) override { return true; }
    core::MessageBox::StandardButton pytanieTakNieAnuluj(core::MessageBox::Icon, const QString &, const QString &,
                                                    core::MessageBox::StandardButton) override
    {
        return core::MessageBox::Yes;
    }
    bool pytanieTakAnuluj(core::MessageBox::Icon, const QString &, const QString &) override { return true; }
    bool gadatliwy = true;
};

// Opens `path` as the program's database with the user AD logged in.
inline void Zaloguj(Okno &okno, const QString &path, const QString &haslo)
{
    core::OknoGlowneSet(&okno);
    if (!core::BaseConnect(path, haslo, false, false))
        qFatal("cannot open %s", qPrintable(path));
    core::BazaLista = {{QStringLiteral("Firma"), path, haslo, false, QStringLiteral("AD")}};
    core::UzytkownikId = QStringLiteral("AD");
    core::UzytkownikPoziom = QStringLiteral("E+W");
    core::UzytkownikAktywny = true;
    // A failure is printed and its dialog closed at once.
    core::ErrorPresenterSet([](core::dlgError &) {});
}

// Periods of `odRoku`..`doRoku`, the bank operations 1 (inflow) and 2
// (outflow), sales documents FV/1..`faktur` (register 3) and purchase
// documents ZK/1..`faktur` (register 4).
inline void Slowniki(platform::db::Database &db, int odRoku, int doRoku, int faktur)
{
    for (int rok = odRoku; rok <= doRoku; ++rok)
        for (int m = 1; m <= 12; ++m)
            db.execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, ?)"), {m, rok});
    db.execute(QStringLiteral("INSERT INTO swopb (Indopb, nazwa, rodzaj) VALUES (1, 'Wpłata', 'P'), (2, 'Przelew', 'R')"));
    for (int i = 1; i <= faktur; ++i) {
        db.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto) VALUES (3, ?, 100000000)"),
                   {QStringLiteral("FV/%1").arg(i)});
        db.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, WartBrutto) VALUES (4, ?, 100000000)"),
                   {QStringLiteral("ZK/%1").arg(i)});
    }
}

// A bank register with monthly numbering "Numer/Miesiąc/Rok[4]".
inline void Rejestr(platform::db::Database &db, qint32 indrba, bool automatyczna, bool edycja)
{
    db.execute(QStringLiteral("INSERT INTO swrba (Indrba, nazwa, rodzaj, NumAuto, NumEdycja, NumMiesieczna, NumSzablon) "
                              "VALUES (?, ?, 'D', ?, ?, 1, 'Numer/Miesiąc/Rok[4]')"),
               {indrba, QStringLiteral("Bank %1").arg(indrba), automatyczna, edycja});
}

// `wyciagow` statements of register `indrba` spread evenly over the years
// from `odRoku` on, `pozycji` lines each (inflows and outflows by turns,
// every fourth settling a sales or purchase document of `faktur`), a
// consistent chain, and the paid amounts written back.
inline void Wyciagi(platform::db::Database &db, qint32 indrba, int odRoku, int lat, int wyciagow, int pozycji,
                    int faktur)
{
    auto naglowek = db.prepare(QStringLiteral(
        "INSERT INTO badok (Indrba, Numer, Data, Datawyc, SaldoPocz, SumaMa, SumaWn, SaldoKonc, miesiac, rok, Indoso, "
        "Datazap, wskzam) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'AD', '2026-12-14 12:00:00', 0)"));
    auto linia = db.prepare(QStringLiteral(
        "INSERT INTO bapoz (Indrba, Numer, Pozycja, Data, Dataopb, Indopb, Ma, Wn, Dotyczy, Indkon, Nazkon, Uwagi, "
        "Indwks, ZRodzaj, ZRejestr, ZNumer, miesiac, rok) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Zapłata za fakturę', 0, "
        "'Hurtownia Łódź', '', '', ?, ?, ?, ?, ?)"));
    const int miesiecy = lat * 12;
    const int naMiesiac = (wyciagow + miesiecy - 1) / miesiecy;
    qint64 saldo = 0;
    for (int i = 0; i < wyciagow; ++i) {
        const QDate dzien = QDate(odRoku, 1, 1).addMonths(i / naMiesiac).addDays(i % naMiesiac % 28);
        const QString numer =
            QStringLiteral("%1/%2/%3").arg(i % naMiesiac + 1).arg(dzien.month(), 2, 10, QLatin1Char('0')).arg(dzien.year());
        const QString data = dzien.toString(Qt::ISODate);
        qint64 ma = 0;
        qint64 wn = 0;
        for (int p = 1; p <= pozycji; ++p) {
            const bool wplyw = (i + p) % 2 == 0;
            const qint64 kwota = qint64((i * 7 + p * 13) % 9973 + 1) * 100;
            (wplyw ? ma : wn) += kwota;
            linia.reset();
            linia.bindInt(1, indrba);
            linia.bindText(2, numer);
            linia.bindInt(3, p);
            linia.bindText(4, data);
            linia.bindText(5, data);
            linia.bindInt(6, wplyw ? 1 : 2);
            if (wplyw) {
                linia.bindInt(7, kwota);
                linia.bindNull(8);
            } else {
                linia.bindNull(7);
                linia.bindInt(8, kwota);
            }
            if (p % 4 == 0) {
                linia.bindText(9, wplyw ? QStringLiteral("SPR") : QStringLiteral("ZAK"));
                linia.bindInt(10, wplyw ? 3 : 4);
                linia.bindText(11, QStringLiteral("%1/%2").arg(wplyw ? "FV" : "ZK").arg((i + p) % faktur + 1));
            } else {
                linia.bindText(9, QStringLiteral(""));
                linia.bindNull(10);
                linia.bindNull(11);
            }
            linia.bindInt(12, dzien.month());
            linia.bindInt(13, dzien.year());
            linia.exec();
        }
        naglowek.reset();
        naglowek.bindInt(1, indrba);
        naglowek.bindText(2, numer);
        naglowek.bindText(3, data);
        naglowek.bindText(4, data);
        naglowek.bindInt(5, saldo);
        ma ? naglowek.bindInt(6, ma) : naglowek.bindNull(6);
        wn ? naglowek.bindInt(7, wn) : naglowek.bindNull(7);
        saldo += ma - wn;
        naglowek.bindInt(8, saldo);
        naglowek.bindInt(9, dzien.month());
        naglowek.bindInt(10, dzien.year());
        naglowek.exec();
    }
    db.execute(QStringLiteral(
        "UPDATE fadok SET datazap = '2026-12-14', Zaplacono = (SELECT sum(ifnull(Ma, 0) - ifnull(Wn, 0)) FROM bapoz x "
        "WHERE x.ZRodzaj = 'SPR' AND x.ZRejestr = fadok.Indrsp AND x.ZNumer = fadok.Numer) "
        "WHERE EXISTS (SELECT 1 FROM bapoz x WHERE x.ZRodzaj = 'SPR' AND x.ZRejestr = fadok.Indrsp "
        "AND x.ZNumer = fadok.Numer)"));
    db.execute(QStringLiteral(
        "UPDATE zadok SET datazap = '2026-12-14', Zaplacono = (SELECT sum(ifnull(Wn, 0)) FROM bapoz x "
        "WHERE x.ZRodzaj = 'ZAK' AND x.ZRejestr = zadok.Indrza AND x.ZNumer = zadok.Numer) "
        "WHERE EXISTS (SELECT 1 FROM bapoz x WHERE x.ZRodzaj = 'ZAK' AND x.ZRejestr = zadok.Indrza "
        "AND x.ZNumer = zadok.Numer)"));
}

} // namespace bankbench
