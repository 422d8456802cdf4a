#pragma once

// The cash tests' fixture: a fresh database with the periods of 2024, one
// cash register, a conversation that answers the save's questions from
// queues and records every message, and recorders of the error dialog and
// of what the registers' routines report.

#include "cash/kasa.h"
#include "cash/zapisdokumentu.h"
#include "core/coretest.h"
#include "core/rozmowa.h"
#include "fixtures/testenv.h"
#include "platform/db/database.h"
#include "registers/registersfixture.h"

#include <QtTest>
#include <deque>

using platform::Money;

struct Odpowiedzi : core::Rozmowa {
    QStringList komunikaty;                           // every message shown
    QStringList pytania;                              // every question asked
    std::deque<bool> tak;                             // answers of Yes/No questions; Yes when empty
    std::deque<core::MessageBox::StandardButton> trzy;     // answers of Yes/No/Cancel and Yes/Cancel; Yes when empty

    void komunikat(core::MessageBox::Icon, const QString &, const QString &text) override { komunikaty << text; }
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &text, bool) override
    {
        pytania << text;
        if (tak.empty())
            return true;
        const bool t = tak.front();
        tak.pop_front();
        return t;
    }
    core::MessageBox::StandardButton pytanieTakNieAnuluj(core::MessageBox::Icon, const QString &, const QString &text,
                                                    core::MessageBox::StandardButton) override
    {
        pytania << text;
        if (trzy.empty())
            return core::MessageBox::Yes;
        const auto b = trzy.front();
        trzy.pop_front();
        return b;
    }
    bool pytanieTakAnuluj(core::MessageBox::Icon icon, const QString &title, const QString &text) override
    {
        return pytanieTakNieAnuluj(icon, title, text, core::MessageBox::Cancel) == core::MessageBox::Yes;
    }
};

inline Money zl(qint64 zlote) { return Money::fromUnits(zlote); }

struct Kasa {
    TestEnv env;
    ReportRecorder notifier;
    ErrorCapture bledy;
    Odpowiedzi rozmowa;
    cash::RejestrKasy rejestr;

    explicit Kasa(const QString &szablon = QStringLiteral("Numer"))
    {
        for (int m = 1; m <= 12; ++m)
            db().execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, 2024)"), {m});
        rejestr.id = fixture::addCashRegister(db(), szablon, false, true, false);
        rejestr.numAuto = true;
    }
    platform::db::Database &db() { return env.db(); }

    // A new document as the editor hands it over: a KP or KW with an
    // operation, its opening balance and a typed number.
    static cash::DokumentKasowy dokument(const QString &numer, const QDate &data, Money kwota,
                                         Money saldoPocz = Money(), const QString &rodzaj = cash::kKP)
    {
        cash::DokumentKasowy d;
        d.numer = numer;
        d.data = data;
        d.rodzaj = rodzaj;
        d.indopk = 1;
        d.kwota = kwota;
        d.saldoPocz = saldoPocz;
        d.dotyczy = QStringLiteral("Zaliczka");
        return d;
    }

    cash::ZapisDokumentuWynik zapisz(const cash::DokumentKasowy &d)
    {
        cash::ZapisDokumentuWynik w;
        cash::ZapiszDokument(db(), d, rejestr, QStringLiteral("AD"), rozmowa, w);
        return w;
    }

    // Saves a new document and checks that it was stored.
    void dodaj(const QString &numer, const QDate &data, Money kwota, Money saldoPocz = Money(),
               const QString &rodzaj = cash::kKP)
    {
        const cash::ZapisDokumentuWynik w = zapisz(dokument(numer, data, kwota, saldoPocz, rodzaj));
        QVERIFY2(w.stan == cash::ZapisDokumentuWynik::Zapisany, qPrintable(rozmowa.komunikaty.join(u'|')));
    }

    // The stored document loaded for a correction.
    cash::DokumentKasowy wczytaj(const QString &numer)
    {
        std::optional<cash::DokumentKasowy> d = cash::DokumentKasowyOdczyt(db(), rejestr.id, numer);
        if (!d)
            qFatal("no document %s", qPrintable(numer));
        d->zmieniony = true;
        return *d;
    }

    // "opening/closing" of a stored document, in whole złote and grosze.
    QString saldo(const QString &numer)
    {
        const platform::db::RecordSet rs = db().snapshot(
            QStringLiteral("SELECT SaldoPocz, SaldoKonc FROM kadok WHERE Indrka = ? AND Numer = ?"),
            {rejestr.id, numer});
        if (rs.isEmpty())
            return QStringLiteral("brak");
        return Money::fromRaw(rs.integer(QStringLiteral("SaldoPocz"))).toPlainString() + u'/'
            + Money::fromRaw(rs.integer(QStringLiteral("SaldoKonc"))).toPlainString();
    }

    // The register's documents, "number opening/closing" in the document order.
    QStringList salda()
    {
        QStringList out;
        const platform::db::RecordSet rs = db().snapshot(
            QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ? ORDER BY rok, miesiac, Val(Numer), Numer"),
            {rejestr.id});
        for (const QVariantList &row : rs.rows())
            out << row.at(0).toString() + u' ' + saldo(row.at(0).toString());
        return out;
    }

    qint64 ile(const QString &sql, const QVariantList &p = {}) { return db().scalar(sql, p).toLongLong(); }
};
