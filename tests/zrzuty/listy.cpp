// The list windows' frame: the fixture list window karTEST in the main
// window, the find dialog and the grid's context menu.

#include "zrzuty.h"

#include "core/baza.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/karTEST.h"
#include "forms_common/windows/dlgZnajdz.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/mdiMenu.h"
#include "main_window/testlista.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

namespace zrzuty {

int karokno(Zrzuty &z)
{
    TestEnv env;
    if (!env.isValid())
        return 1;
    fixture::createFx(env.db(), 500);
    core::RegPakietKeyCreate();
    core::KontekstStaly kontekst(&env.db());
    core::KontekstZakres zakres(kontekst);

    main_window::mdiMenu mdi;
    mdi.setComboDatabase(&env.db());
    mdi.setGeometry(0, 0, 1300, 700);
    mdi.show();
    if (z.ma(QStringLiteral("dajTEST"))) {
        auto *picker = new fixture::karTEST(forms_common::KarOkno::Rodzaj::Wybor, QStringLiteral("dajTEST"), false, &mdi);
        picker->move(200, 150);
        picker->show();
    } else {
        // The cast is unchecked: it relies on FormOpen() handing back the window made by this
        // lambda, so the type in the cast and the type created here must change together.
        auto *w = static_cast<fixture::karTEST *>(forms_common::FormOpen(QStringLiteral("karTEST"), [] {
            return new fixture::karTEST;
        }));
        // The rows are marked before the optional summing, so the marks are already in place when
        // KarSumuj() is called.
        w->DataSource()->markRow(2);
        w->DataSource()->markRow(4);
        if (z.ma(QStringLiteral("suma")))
            w->KarSumuj(true);
    }
    return z.pokaz(&mdi);
}

int listy(Zrzuty &z)
{
    TestEnv::Options options;
    options.demo = true;
    TestEnv env(options);
    if (!env.isValid())
        return 1;
    core::RegPakietKeyCreate();
    if (!core::BaseConnect(env.databasePath(), env.password(), false, false))
        return 1;
    fillLista(core::BazaDb);
    // Declared before the main window, so it is destroyed after it and the login lasts for the
    // window's whole life.
    const fixture::Zalogowany zalogowany(QStringLiteral("AD"), QStringLiteral("E+W"));

    main_window::mdiMenu mdi;
    mdi.setComboDatabase(&core::BazaDb);
    mdi.resize(900, 600);
    mdi.show();
    // The arguments are positional: 0 selects the scene, 1 the kind of menu and 2 the window name.
    // To give a name, the first two must be given as well.
    const QString name = z.arg(2, QStringLiteral("karTEST"));
    auto *list = static_cast<TestList *>(
        forms_common::FormOpen(name, [&] { return new TestList(name, core::BazaDb); }));
    list->setWindowTitle(QStringLiteral("Lista próbna"));

    if (z.arg(0) == QLatin1String("znajdz")) {
        // The timer can fire only while events are being processed, so the dialog opens after the
        // main window is up, not at this line.
        QTimer::singleShot(300, &mdi, [&] {
            forms_common::dlgZnajdz *dlg = forms_common::ZnajdzPolecenie();
            // Centres the dialog by subtracting its own middle. With the main window at 0,0 and
            // 900 by 600, the centre is 449,299; a 200 by 100 dialog has its middle at 99,49 and
            // lands at 350,250.
            dlg->move(mdi.geometry().center() - dlg->rect().center());
        });
    } else if (z.arg(0) == QLatin1String("menu")) {
        const QString kind = z.arg(1, QStringLiteral("kardok"));
        // kind is captured by value because it is local to this branch and gone when the timer
        // fires; mdi and list live until the function returns, so references to them will do.
        QTimer::singleShot(300, &mdi, [&, kind] {
            QCursor::setPos(mdi.mapToGlobal(QPoint(300, 250)));
            // Row index 1 is the second row, and the added 2 puts the point two pixels below its
            // top edge, inside the row.
            forms_common::MainBridgesGet().GridPopupMenu(kind, 2, list->view->rowViewportPosition(1) + 2, list,
                                                         list->view, false, true);
        });
    }
    return z.pokaz(&mdi);
}

} // namespace zrzuty
