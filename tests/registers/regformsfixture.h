#pragma once

// What the tests of the register windows share: a fresh database opened as
// the program's database with a user logged in at a chosen level, recorders
// of questions, message boxes and error reports, and pictures of the
// windows on request (PELIKOR_SHOTS=folder).

#include "core/baza.h"
#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "registers/forms/dlgParRej.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QWidget>
#include <memory>

class RegFormsEnv {
public:
    explicit RegFormsEnv(const QString &level = QStringLiteral("E+W"), bool readOnlyEntry = false)
    {
        if (!env.isValid())
            return;
        core::BaseConnect(env.databasePath(), QString(), false, false);
        core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), readOnlyEntry, QStringLiteral("JK")}};
        zalogowany.uzytkownik(QStringLiteral("JK"), level);
        okno.indeks = 0;
    }
    ~RegFormsEnv()
    {
        registers::ParRejKontekstSet(nullptr);
        core::BaseDisconnect();
        core::BazaLista.clear();
    }
    platform::db::Database &db() { return core::BazaDb; }
    QVariant scalar(const QString &sql, const platform::db::Params &params = {}) { return db().scalar(sql, params); }

    fixture::Zalogowany zalogowany;   // the user put back at the end
    TestEnv env;
    OknoTest okno;
    RozmowaTest ask;
    // The windows ask through the context: the program's database and
    // rights, this test's conversation.
    core::KontekstProgramu kontekst{&ask};
    core::KontekstZakres zakres{kontekst};
    Komunikaty boxes;
    ErrorCapture errors;
};

// The program context as the dialogs see it: the current register of each
// kind and the broadcasts they sent.
class KontekstTest : public registers::ParRejKontekst {
public:
    qint32 kasa = 0, bank = 0, pbk = 0;
    QStringList zmiany;       // kinds told of a change: "K", "B", "P"
    QStringList odswiezone;   // register tables whose lists were refreshed
    std::function<void(registers::RodzajRejestru)> onChange;

    KontekstTest() { registers::ParRejKontekstSet(this); }
    ~KontekstTest() override { registers::ParRejKontekstSet(nullptr); }
    qint32 biezacyId(registers::RodzajRejestru r) override
    {
        return r == registers::RodzajRejestru::Kasa ? kasa : r == registers::RodzajRejestru::Bank ? bank : pbk;
    }
    QString biezacaNazwa(registers::RodzajRejestru) override { return QStringLiteral("Bieżący"); }
    void rejestrZmieniony(registers::RodzajRejestru r) override
    {
        zmiany << (r == registers::RodzajRejestru::Kasa ? "K" : r == registers::RodzajRejestru::Bank ? "B" : "P");
        if (onChange)
            onChange(r);
    }
    void listyOdswiez(const QString &tabela) override { odswiezone << tabela; }
};

// Saves a picture of `w` as <PELIKOR_SHOTS>/<name>.png when that is set.
inline void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("PELIKOR_SHOTS");
    if (dir.isEmpty())
        return;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    w->adjustSize();
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
