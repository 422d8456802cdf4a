// Shows the list commands' windows over a small list in the main window, for
// looking at them:
//   podglad_listy znajdz            the find dialog
//   podglad_listy menu KIND [NAME]  the grid context menu of a list of that
//                                   kind, the list named NAME ("karKAROZ"
//                                   shows the settlement items)

#include "core/baza.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "fixtures/testenv.h"
#include "forms_common/windows/dlgZnajdz.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/mdiMenu.h"
#include "testlista.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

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
    fillLista(core::BazaDb);
    core::UzytkownikId = QStringLiteral("AD");
    core::UzytkownikPoziom = QStringLiteral("E+W");
    core::UzytkownikAktywny = true;

    main_window::mdiMenu mdi;
    mdi.setComboDatabase(&core::BazaDb);
    mdi.resize(900, 600);
    mdi.show();
    const QString name = args.value(3, QStringLiteral("karTEST"));
    auto *list = static_cast<TestList *>(
        forms_common::FormOpen(name, [&] { return new TestList(name, core::BazaDb); }));
    list->setWindowTitle(QStringLiteral("Lista próbna"));

    if (args.value(1) == QLatin1String("znajdz")) {
        QTimer::singleShot(300, &mdi, [&] {
            forms_common::dlgZnajdz *dlg = forms_common::ZnajdzPolecenie();
            dlg->move(mdi.geometry().center() - dlg->rect().center());
        });
    } else if (args.value(1) == QLatin1String("menu")) {
        const QString kind = args.value(2, QStringLiteral("kardok"));
        QTimer::singleShot(300, &mdi, [&, kind] {
            QCursor::setPos(mdi.mapToGlobal(QPoint(300, 250)));
            forms_common::GridPopupMenuHook(kind, 2, list->view->rowViewportPosition(1) + 2, list, list->view,
                                            false, true);
        });
    }
    return app.exec();
}
