// Shows the person picker over a stand-in main window of a demo company,
// for looking at it:
//   podglad_wyboru_pracownika [1: open the editor on the current person]

#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "dictionaries/dajSWBIO.h"
#include "dictionaries/dokSWBIO.h"
#include "fixtures/testenv.h"

#include <QApplication>
#include <QFont>
#include <QMainWindow>

namespace {
// Gives the person picker a plain window to stand over, handed to the core through an adapter that
// returns it as the main window. The adapter is registered before the picker opens and withdrawn
// after the event loop ends.
struct Glowne : core::OknoGlowne {
    QWidget *w = nullptr;
    QWidget *okno() override { return w; }
};
} // namespace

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
    core::KontekstStaly kontekst(&env.db());
    core::KontekstZakres zakres(kontekst);
    core::UzytkownikId = QStringLiteral("AD");

    QMainWindow glowne;
    glowne.setWindowTitle(QStringLiteral("Pelikor"));
    glowne.setGeometry(0, 0, 1360, 760);
    glowne.show();
    Glowne g;
    g.w = &glowne;
    core::OknoGlowneSet(&g);
    dictionaries::dajSWBIO *w = dictionaries::dajSWBIO::Otworz(&glowne, 0);
    // Calls the handler directly, so the editor is requested before the event loop starts.
    if (args.value(1) == QLatin1String("1"))
        w->cmdPopraw_Click();
    const int rc = app.exec();
    // The core was given the address of a local object, so it is cleared before g and glowne are
    // destroyed on return.
    core::OknoGlowneSet(nullptr);
    return rc;
}
