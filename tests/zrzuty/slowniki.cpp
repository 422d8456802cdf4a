// The dictionary windows over a demo company: a dictionary, the contractor
// and person editors, the contractor list and pickers.

#include "zrzuty.h"

#include "core/baza.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "dictionaries/dajSWBIO.h"
#include "dictionaries/dajSWKON.h"
#include "dictionaries/dokSWBIO.h"
#include "dictionaries/dokSWKON.h"
#include "dictionaries/karSWKON.h"
#include "dictionaries/slowniki.h"
#include "dictionaries/sloSWWKS.h"
#include "dictionaries/slownikokno.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "main_window/mdiMenu.h"

#include <QMainWindow>
#include <QTabWidget>

namespace zrzuty {

namespace {

// Only the demo flag differs from the default options. Demo and kontrahenci() both build their
// test environment from this.
TestEnv::Options demo()
{
    TestEnv::Options options;
    options.demo = true;
    return options;
}

// The demo company as the windows' database, the administrator's id on the
// rows they would save.
struct Demo {
    // Members are built in the order declared and destroyed in reverse, so the order matters:
    // kontekst reads env, and zakres refers to kontekst. Moving env below them would read an
    // object not yet built.
    fixture::Zalogowany zalogowany{QStringLiteral("AD"), QString(), false};
    TestEnv env{demo()};
    // A failed environment gives a null database here, so each function that makes a Demo tests
    // env.isValid() before it uses the database.
    core::KontekstStaly kontekst{env.isValid() ? &env.db() : nullptr};
    core::KontekstZakres zakres{kontekst};
};

// A stand-in main window that the pickers open over.
struct Glowne : core::OknoGlowne {
    // Null until wyborPracownika() sets it; okno() hands out whatever is stored here.
    QWidget *w = nullptr;
    QWidget *okno() override { return w; }
};

} // namespace

// The first argument is the dictionary's name, so it has to come before the words "nowy" and
// "tab". Returns 1 without a database and 2 when no window could be made for the name.
int slownik(Zrzuty &z)
{
    Demo d;
    if (!d.env.isValid())
        return 1;

    QWidget owner;
    owner.setGeometry(600, 400, 200, 100);
    owner.show();
    dictionaries::SlownikOkno *w = dictionaries::SlownikUtworz(z.arg(0, QStringLiteral("sloSWGKO")), &owner);
    if (!w)
        return 2;
    // Only this dictionary gets a program code and a title; for the others the cast gives null and
    // the step is skipped.
    if (auto *m = qobject_cast<dictionaries::sloSWWKS *>(w))
        m->UstawProgram(QStringLiteral("QX"), QStringLiteral("Wyróżniki księgowe dokumentów kasowych"));
    w->move(10, 10);
    w->show();
    if (z.ma(QStringLiteral("nowy")))
        w->cmdNowy_Click();
    // Tabs count from 0, so 1 is the second one. A window without a tab widget stays as it is.
    if (z.ma(QStringLiteral("tab")))
        if (auto *t = w->findChild<QTabWidget *>())
            t->setCurrentIndex(1);
    return z.pokaz(w);
}

int kontrahent(Zrzuty &z)
{
    Demo d;
    if (!d.env.isValid())
        return 1;
    platform::db::Database &db = d.env.db();
    // A missing, zero, negative or non-numeric key falls back to the lowest Indkon in the table.
    // For example "kontrahent 0 7" opens key 7 on the first tab.
    const qint64 key = z.arg(1, QStringLiteral("0")).toLongLong() > 0
        ? z.arg(1).toLongLong()
        : db.scalar(QStringLiteral("SELECT MIN(Indkon) FROM swkon")).toLongLong();
    dictionaries::dokSWKON *w = dictionaries::dokSWKON::Otworz(nullptr, nullptr, dictionaries::kTrybPopraw, key);
    w->move(10, 10);
    w->tabs->setCurrentIndex(z.arg(0, QStringLiteral("0")).toInt());
    return z.pokaz(w);
}

// Unlike the functions that use Demo, this one opens the test file again through
// core::BaseConnect, and the context stands on the program's own connection, not on env.db().
int kontrahenci(Zrzuty &z)
{
    TestEnv env(demo());
    if (!env.isValid())
        return 1;
    core::RegPakietKeyCreate();
    if (!core::BaseConnect(env.databasePath(), env.password(), false, false))
        return 1;
    core::KontekstProgramu program;
    core::KontekstStaly kontekst(program.baza());
    core::KontekstZakres zakres(kontekst);
    const fixture::Zalogowany zalogowany(QStringLiteral("AD"), QString(), false);
    auto *mdi = new main_window::mdiMenu;
    mdi->resize(1200, 720);
    mdi->move(0, 0);
    mdi->show();
    // Only "wybor" opens the picker; other text, or no argument, runs the menu command for the
    // list.
    if (z.arg(0) == QLatin1String("wybor"))
        dictionaries::dajSWKON::Pokaz(mdi);
    else
        mdi->runCommand(QStringLiteral("mnuSloKontrah"));
    return z.pokaz(mdi);
}

int pracownik(Zrzuty &z)
{
    Demo d;
    if (!d.env.isValid())
        return 1;
    platform::db::Database &db = d.env.db();
    // Three cases: a positive key opens that person, 0 starts a new one, and the default -1 picks
    // the lowest Indbio. Text that is not a number converts to 0 and so also starts a new person.
    const qint64 key = z.arg(1, QStringLiteral("-1")).toLongLong();
    dictionaries::dokSWBIO *w = nullptr;
    if (key == 0) {
        w = dictionaries::dokSWBIO::Otworz(nullptr, nullptr, nullptr, dictionaries::kTrybNowaOsoba);
    } else {
        const qint64 k = key > 0 ? key : db.scalar(QStringLiteral("SELECT MIN(Indbio) FROM swbio")).toLongLong();
        w = dictionaries::dokSWBIO::Otworz(nullptr, nullptr, nullptr, dictionaries::kTrybPoprawOsoby, k);
    }
    w->move(10, 10);
    w->tabSWBIO->setCurrentIndex(z.arg(0, QStringLiteral("0")).toInt());
    return z.pokaz(w);
}

int wyborPracownika(Zrzuty &z)
{
    Demo d;
    if (!d.env.isValid())
        return 1;

    QMainWindow glowne;
    glowne.setWindowTitle(QStringLiteral("Pelikor"));
    glowne.setGeometry(0, 0, 1360, 760);
    glowne.show();
    Glowne g;
    g.w = &glowne;
    // The registered object lives on this function's stack, so it must stay registered while
    // pokaz() runs the event loop and be taken back before the function returns.
    core::OknoGlowneSet(&g);
    dictionaries::dajSWBIO *w = dictionaries::dajSWBIO::Otworz(&glowne, 0);
    if (z.arg(0) == QLatin1String("1"))
        w->cmdPopraw_Click();
    // The result is kept so that the registration can be cleared before returning.
    const int wynik = z.pokaz(&glowne);
    core::OknoGlowneSet(nullptr);
    return wynik;
}

} // namespace zrzuty
