// Shows the contractor editor over a demo company, for looking at it:
//   podglad_kontrahenta [tab number] [contractor key]

#include "core/kontekst.h"
#include "core/logowanie.h"
#include "dictionaries/dokSWKON.h"
#include "fixtures/testenv.h"

#include <QApplication>
#include <QFont>
#include <QTabWidget>

// Opens the editor in correction mode on one record of a demo database and runs until the event
// loop ends. The database comes first, because the context takes its address and the default key
// is read from it.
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
    // A missing, non-numeric, zero or negative key selects the lowest Indkon, while 7 is passed on
    // as 7 without a lookup here.
    const qint64 key = args.value(2, QStringLiteral("0")).toLongLong() > 0
        ? args.value(2).toLongLong()
        : env.db().scalar(QStringLiteral("SELECT MIN(Indkon) FROM swkon")).toLongLong();
    dictionaries::dokSWKON *w = dictionaries::dokSWKON::Otworz(nullptr, nullptr, dictionaries::kTrybPopraw, key);
    w->move(10, 10);
    w->tabs->setCurrentIndex(args.value(1, QStringLiteral("0")).toInt());
    return app.exec();
}
