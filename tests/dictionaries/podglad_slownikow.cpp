// Shows one dictionary window over a demo company, for looking at it:
//   podglad_slownikow sloSWGKO [nowy] [tab]
// "nowy" starts a new entry, "tab" shows the second tab of the tax offices.

#include "core/kontekst.h"
#include "dictionaries/slownikokno.h"
#include "dictionaries/slowniki.h"
#include "dictionaries/sloSWWKS.h"
#include "fixtures/testenv.h"

#include <QApplication>
#include <QFont>
#include <QTabWidget>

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

    QWidget owner;
    owner.setGeometry(600, 400, 200, 100);
    owner.show();
    dictionaries::SlownikOkno *w = dictionaries::SlownikUtworz(args.value(1, QStringLiteral("sloSWGKO")), &owner);
    if (!w)
        return 2;
    if (auto *m = qobject_cast<dictionaries::sloSWWKS *>(w))
        m->UstawProgram(QStringLiteral("QX"), QStringLiteral("Wyróżniki księgowe dokumentów kasowych"));
    w->move(10, 10);
    w->show();
    if (args.contains(QStringLiteral("nowy")))
        w->cmdNowy_Click();
    if (args.contains(QStringLiteral("tab")))
        if (auto *t = w->findChild<QTabWidget *>())
            t->setCurrentIndex(1);
    return app.exec();
}
