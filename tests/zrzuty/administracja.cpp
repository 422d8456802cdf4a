// The database administration dialogs: the users of a database and its
// properties with the list of databases.

#include "zrzuty.h"

#include "admin/dlgBazaRejestr.h"
#include "admin/dlgBazaUzyt.h"
#include "admin/dlgBazaWlas.h"
#include "core/basepar.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"

#include <QDir>
#include <QTabWidget>

namespace zrzuty {

namespace {

// Shows `dlg` on the tab the first argument names; with a folder saves every
// tab as <nazwa>-<tab>.png instead.
int zakladki(Zrzuty &z, QWidget *dlg, QTabWidget *tabs, const QString &nazwa)
{
    // Shown before either branch, so the saving loop switches tabs on a visible window.
    dlg->show();
    if (!z.zapisuje()) {
        // A missing argument means tab 0, and so does one that is not a number, because toInt()
        // then returns 0.
        tabs->setCurrentIndex(z.arg(0, QStringLiteral("0")).toInt());
        return z.pokaz(dlg);
    }
    // The tab index goes into the file name, so for dlgBazaUzyt the first picture is named
    // dlgBazaUzyt-0. Reordering the tabs therefore changes which picture carries which name.
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        z.zapisz(dlg, QStringLiteral("%1-%2").arg(nazwa).arg(i));
    }
    return z.wynik();
}

} // namespace

int uzytkownicy(Zrzuty &z)
{
    TestEnv env;
    if (!env.isValid())
        return 1;
    OknoTest okno;
    RozmowaTest ask;
    core::KontekstStaly kontekst{&env.db(), false, &ask};
    core::KontekstZakres zakres{kontekst};
    platform::db::Database &db = env.db();
    // The four users cover the distinct cases: AD is the one administrator, ZZ the one inactive
    // user, JK and AN ordinary active ones. The rights below refer to JK and AN by these codes.
    db.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) VALUES "
                              "('AD', 'Administrator', 'Programu', 1, 1), ('JK', 'Kowalski', 'Jan', 0, 1), "
                              "('AN', 'Nowak', 'Anna', 0, 1), ('ZZ', 'Zieliński', 'Zenon', 0, 0)"));
    db.execute(QStringLiteral("INSERT INTO dbupr (Indprg, Indoso, Poziom) VALUES ('PE', 'JK', 'EDW'), "
                              "('WJ', 'JK', 'E+W')"));
    // The user's code is embedded in the parameter name, JK in UPRJKswrka and AN in UPRANswrka, so
    // renaming a user above means renaming these keys too. All of it is written before the dialog
    // is constructed.
    core::BaseParSave(db, QStringLiteral("UPRJKswrka"), QStringLiteral("1e,"));
    core::BaseParSave(db, QStringLiteral("WYKJKswrba"), QStringLiteral("2,"));
    core::BaseParSave(db, QStringLiteral("UPRANswrka"), QStringLiteral("1p,"));
    admin::dlgBazaUzyt dlg;
    return zakladki(z, &dlg, dlg.tabUzyt, QStringLiteral("dlgBazaUzyt"));
}

int wlasciwosciBazy(Zrzuty &z)
{
    fixture::Zalogowany zalogowany;   // the administrator logged in below
    TestEnv env;
    if (!env.isValid())
        return 1;
    OknoTest okno;
    RozmowaTest ask;
    core::KontekstProgramu kontekst{&ask};
    core::KontekstZakres zakres{kontekst};
    env.db().execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) "
                                    "VALUES ('AD', 'Administrator', 'Programu', 1, 1)"));
    // The fixture's own connection has done its work once the user is inserted. It is closed here,
    // and the same file is then opened through BaseConnect() as the program's global database.
    env.close();
    core::FolderRoboczy = env.path(QStringLiteral("robocze"));
    core::FolderArchiwum = env.path(QStringLiteral("kopie"));
    QDir().mkpath(core::FolderRoboczy);
    core::RegBaseKeySave(QStringLiteral("Firma"), env.databasePath());
    core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), false, QStringLiteral("AD")}};
    okno.indeks = 0;
    if (!core::BaseConnect(env.databasePath(), QString(), false, false))
        return 1;
    core::BaseSetUser(core::BazaDb, QStringLiteral("AD"));

    int wynik = 0;
    {
        // The inner block destroys this dialog before the second one is made and before the
        // database is disconnected.
        admin::dlgBazaWlas wlas;
        wynik = zakladki(z, &wlas, wlas.tabBazaWlas, QStringLiteral("dlgBazaWlas"));
    }
    // The database list appears only when pictures are saved. The result is read again afterwards,
    // so that it also takes in this last picture.
    if (z.zapisuje()) {
        admin::dlgBazaRejestr lista;
        lista.show();
        z.zapisz(&lista, QStringLiteral("dlgBazaRejestr"));
        wynik = z.wynik();
    }
    // Reached with both dialogs already destroyed. The connection and the list are globals, so
    // they are reset before returning.
    core::BaseDisconnect();
    core::BazaLista.clear();
    return wynik;
}

} // namespace zrzuty
