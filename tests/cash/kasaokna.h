#pragma once

// What the tests of the cash windows share: a fresh database with the
// periods of 2024 and one cash register, opened as the program's database
// with a user logged in at a chosen level and that register and a month
// current; message boxes recorded and answered, error reports recorded.

#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/coretest.h"
#include "core/logowanie.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "registers/registersfixture.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QWidget>

class KasaOknaEnv {
public:
    explicit KasaOknaEnv(const QString &level = QStringLiteral("E+W"), const QStringList &siblings = {})
        : env(TestEnv::Options{QString(), siblings})
    {
        if (!env.isValid())
            return;
        core::BaseConnect(env.databasePath(), QString(), false, false);
        core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), false, QStringLiteral("JK")}};
        zalogowany.uzytkownik(QStringLiteral("JK"), level).okres(5, 2024);
        okno.indeks = 0;
        for (int m = 1; m <= 12; ++m)
            db().execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, 2024)"), {m});
        db().execute(QStringLiteral("INSERT INTO swopk (nazwa, rodzaj) VALUES ('Wpłata', 'KP'), ('Wypłata', 'KW')"));
        rejestr = fixture::addCashRegister(db(), QStringLiteral("Numer"), false, true, false);
        db().execute(QStringLiteral("UPDATE swrka SET waluta = 'PLN', StartDok = 'KP', StartOper = 1"));
        core::RejestrKasaDefaults();
        core::RejestrKasaId = rejestr;
        core::RejestrKasaNazwa = QStringLiteral("Kasa 1");
        core::RejestrKasaWaluta = QStringLiteral("PLN");
        core::RejestrKasaNumAuto = true;
    }
    ~KasaOknaEnv()
    {
        core::BaseDisconnect();
        core::BazaLista.clear();
    }
    platform::db::Database &db() { return core::BazaDb; }
    qint64 ile(const QString &sql, const platform::db::Params &params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }
    // A document with the operation of its kind; amounts in whole złote.
    void dokument(const QString &numer, const QDate &data, qint64 kwota, bool wplata, qint64 pocz,
                  const QString &nazkon = QString(), const QString &dotyczy = QString())
    {
        const qint64 k = kwota * 10000;
        db().execute(QStringLiteral(
                         "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, Ma, Wn, "
                         "SaldoKonc, Nazkon, Dotyczy, Indoso, Datazap, wskzam) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'JK', '2024-01-01 12:00:00', 0)"),
                     {rejestr, numer, data, data.month(), data.year(), wplata ? "KP" : "KW", wplata ? 1 : 2,
                      pocz * 10000, wplata ? QVariant(k) : QVariant(), wplata ? QVariant() : QVariant(k),
                      pocz * 10000 + (wplata ? k : -k), nazkon, dotyczy});
    }

    fixture::Zalogowany zalogowany;   // the user, register and month put back at the end
    TestEnv env;
    OknoTest okno;
    Komunikaty boxes;
    ErrorCapture errors;
    qint32 rejestr = 0;
};

// Saves a picture of `w` as <PELIKOR_SHOTS>/<name>.png when that is set.
inline void zdjecie(QWidget *w, const QString &name, QSize size = {})
{
    const QString dir = qEnvironmentVariable("PELIKOR_SHOTS");
    if (dir.isEmpty())
        return;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    if (size.isValid())
        w->resize(size);
    QApplication::processEvents();
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
