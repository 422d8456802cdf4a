#pragma once

// What the tests of the transfer windows share: a database with the periods
// of 2024, an own account, a transfer register paying from it (current in
// the program context), a contractor and the company's NIP, on which the
// windows work through a fixed window context; the editor shown; pictures
// of the windows for the look checks.

#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "core/programcontext.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/formservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolnumber.h"
#include "platform/controls/wolupdown.h"
#include "transfers/forms/dokBAPBK.h"
#include "transfers/zapisprzelewu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace transfers;
using platform::Money;


inline const QString kRachunekFirmy = QStringLiteral("61 1090 1014 0000 0712 1981 2874");

// A database with the periods of 2024, an own account, a transfer register
// paying from it (current in the program context), a contractor and the
// company's NIP; the windows work on it through a fixed context.
struct Srodowisko {
    fixture::Zalogowany zalogowany;   // the user and the register put back at the end
    TestEnv env;
    RozmowaTest ask;
    Komunikaty boxes;   // three-way questions and message boxes, recorded and answered
    ErrorCapture bledy;
    core::KontekstStaly kontekst{env.isOpen() ? &env.db() : nullptr, false, &ask};
    core::KontekstZakres zakres{kontekst};

    explicit Srodowisko(const QStringList &siblings = {}, const QString &poziom = QStringLiteral("E+W"))
        : env(TestEnv::Options{QString(), siblings})
    {
        zalogowany.uzytkownik(QStringLiteral("JK"), poziom, false);
        auto &db = env.db();
        for (int m = 1; m <= 12; ++m)
            db.execute("INSERT INTO dboko (miesiac, rok) VALUES (?, 2024)", {m});
        db.execute("INSERT INTO swrch (nazwa, Rachunek) VALUES ('Firmowy', ?)", {kRachunekFirmy});
        db.execute("INSERT INTO swrpb (nazwa, Indrch, ZleNazwa, ZleAdres, NumAuto, NumEdycja, NumMiesieczna, "
                   "NumSzablon, DuzeLitery) VALUES ('Przelewy', 1, 'Firma Sp. z o.o.', '00-950 Warszawa Polna 5', 1, "
                   "0, 0, 'Numer', 0)");
        db.execute("INSERT INTO dbfir (OsobaFizyczna, nazwa, NIP) VALUES (0, 'Firma', '526-000-12-98')");
        db.execute("INSERT INTO swgko (nazwa) VALUES ('Dostawcy')");
        db.execute("INSERT INTO swkon (Symbol, Aktywny, Indgko, Nazwa, Kod, Miejscowosc, Ulica, Nrdomu, RachLk, "
                   "RachBank, Rachunek, Indoso, Datazap) VALUES ('ALFA', 1, 1, 'Alfa sp. z o.o.', '00-001', 'Kraków', "
                   "'Długa', '1', '60', '10201026', '0000042270201111', 'JK', '2024-01-01 00:00:00')");
        using namespace core;
        RejestrPbkId = 1;
        RejestrPbkNazwa = "Przelewy";
        RejestrPbkRachunek = "1";
        RejestrPbkZleNazwa = "Firma Sp. z o.o.";
        RejestrPbkZleAdres = "00-950 Warszawa Polna 5";
        RejestrPbkNumAuto = true;
        RejestrPbkNumEdycja = false;
        PrgSprzedaz = siblings.contains("XH");
        PrgUmowy = siblings.contains("YQ");
    }
    platform::db::Database &db() { return env.db(); }
};

struct Okno {
    std::unique_ptr<dokBAPBK> w;
    Okno() : w(std::make_unique<dokBAPBK>())
    {
        w->Pokaz();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    dokBAPBK *operator->() { return w.get(); }
};

// A picture of the window for the look checks (PELIKOR_SHOTS=folder).
inline void zdjecie(QWidget *w, const QString &nazwa)
{
    const QByteArray folder = qgetenv("PELIKOR_SHOTS");
    if (!folder.isEmpty())
        w->grab().save(QString::fromLocal8Bit(folder) + '/' + nazwa + ".png");
}

// Types `t` into `w` key by key; letters beyond ASCII (ą, ł, ś) arrive as
// key events carrying their text, as a Polish keyboard sends them.
inline void pisz(QWidget *w, const QString &t)
{
    for (const QChar c : t) {
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline void wpisz(QLineEdit *e, const QString &t)
{
    e->clear();
    pisz(e, t);
}

