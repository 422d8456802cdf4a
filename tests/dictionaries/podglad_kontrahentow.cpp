// Shows the contractor list inside the main window, or the contractor
// picker over it, on a demo company, for looking at them:
//   podglad_kontrahentow [lista|wybor]

#include "core/kontekst.h"
#include "core/baza.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "dictionaries/dajSWKON.h"
#include "dictionaries/karSWKON.h"
#include "fixtures/testenv.h"
#include "main_window/mdiMenu.h"

#include <QApplication>
#include <QFont>

// Creates a demo database, connects the program to it by path and password, and shows the main
// window at a fixed size. The argument then decides whether the picker opens over that window or
// the window runs its own list command. A failed environment or connection returns 1 before any
// window exists.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    const QStringList args = QApplication::arguments();

    TestEnv::Options options;
    options.demo = true;
    TestEnv env(options);
    if (!env.isValid())
        return 1;
    core::RegPakietKeyCreate();
    if (!core::BaseConnect(env.databasePath(), env.password(), false, false))
        return 1;
    core::KontekstProgramu program;
    // Built after BaseConnect, as it takes the database that the program context reports.
    core::KontekstStaly kontekst(program.baza());
    core::KontekstZakres zakres(kontekst);
    core::UzytkownikId = QStringLiteral("AD");
    auto *mdi = new main_window::mdiMenu;
    mdi->resize(1200, 720);
    mdi->move(0, 0);
    mdi->show();
    // Without an argument, args.value(1) is an empty string, so the list is shown.
    if (args.value(1) == QLatin1String("wybor"))
        dictionaries::dajSWKON::Pokaz(mdi);
    else
        mdi->runCommand(QStringLiteral("mnuSloKontrah"));
    return app.exec();
}
