// Shows the person editor over a demo company, for looking at it:
//   podglad_pracownika [tab number] [person key, 0 for a new person]

#include "core/kontekst.h"
#include "core/logowanie.h"
#include "dictionaries/dokSWBIO.h"
#include "fixtures/testenv.h"

#include <QApplication>
#include <QFont>
#include <QTabWidget>

// Opens the person editor on a demo database, either for a new person or to correct an existing
// one, then selects the tab and enters the event loop.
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
    // The default of -1 keeps a missing key apart from an explicit 0, which asks for a new person.
    // Text that is not a number also converts to 0 and so starts a new person.
    const qint64 key = args.value(2, QStringLiteral("-1")).toLongLong();
    dictionaries::dokSWBIO *w = nullptr;
    if (key == 0) {
        w = dictionaries::dokSWBIO::Otworz(nullptr, nullptr, nullptr, dictionaries::kTrybNowaOsoba);
    } else {
        // A negative key, the default included, falls back to the lowest Indbio.
        const qint64 k = key > 0 ? key : env.db().scalar(QStringLiteral("SELECT MIN(Indbio) FROM swbio")).toLongLong();
        w = dictionaries::dokSWBIO::Otworz(nullptr, nullptr, nullptr, dictionaries::kTrybPoprawOsoby, k);
    }
    w->move(10, 10);
    w->tabSWBIO->setCurrentIndex(args.value(1, QStringLiteral("0")).toInt());
    return app.exec();
}
