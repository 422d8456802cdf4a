// Shows the fixture list window karTEST inside the main window, for looking
// at it under a virtual display:
//   podglad_karokno [suma] [dajTEST]
// "suma" shows the sum row, "dajTEST" opens the picker instead.

#include "core/kontekst.h"
#include "core/programsettings.h"
#include "fixtures/testenv.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowservices.h"
#include "karTEST.h"
#include "main_window/mdiMenu.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    const QStringList args = QApplication::arguments();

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
    if (args.contains(QStringLiteral("dajTEST"))) {
        auto *picker = new fixture::karTEST(forms_common::KarOkno::Rodzaj::Wybor, QStringLiteral("dajTEST"), false, &mdi);
        picker->move(200, 150);
        picker->show();
    } else {
        auto *w = static_cast<fixture::karTEST *>(forms_common::FormOpen(QStringLiteral("karTEST"), [] {
            return new fixture::karTEST;
        }));
        w->DataSource()->markRow(2);
        w->DataSource()->markRow(4);
        if (args.contains(QStringLiteral("suma")))
            w->KarSumuj(true);
    }
    return app.exec();
}
