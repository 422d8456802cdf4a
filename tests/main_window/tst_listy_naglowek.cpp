// The list windows inside the main window on the demo company, as the user
// sees them: "Sumuj" shows and hides the sum row at once (the row is painted
// without anything else repainting the window), the bank statement list
// keeps painting with its sum row on, and a month change broadcast to every
// open list leaves the active list's register combo in the header.

#include "core/baza.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/list/karokno.h"
#include "forms_common/list/karpasek.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QtTest>
#include <optional>

using namespace forms_common;
using main_window::mdiMenu;

namespace {

// Counts the paint events of the sum row's grid and of a list's band.
class Malowania : public QObject {
public:
    Malowania() { qApp->installEventFilter(this); }
    ~Malowania() override { qApp->removeEventFilter(this); }
    int sumy = 0;
    int pasek = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->parent()) {
            if (o->parent()->objectName() == QLatin1String("gridSuma"))
                ++sumy;
            if (qobject_cast<KarPasek *>(o))
                ++pasek;
        }
        return false;
    }
};

} // namespace

class TstListyNaglowek : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void sumujMalujeOdRazu_data();
    void sumujMalujeOdRazu();
    void rejestrWNaglowkuAktywnejListy();

private:
    KarOkno *open(const QString &command, const QString &name);

    std::optional<fixture::Zalogowany> m_zalogowany;   // the user and the context, put back at the end
    std::unique_ptr<TestEnv> m_env;
    QPointer<mdiMenu> m_mdi;
};

void TstListyNaglowek::initTestCase()
{
    TestEnv::Options o;
    o.demo = true;
    m_env = std::make_unique<TestEnv>(o);
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    core::RegPakietKeyCreate();
    QVERIFY(core::BaseConnect(m_env->databasePath(), m_env->password(), false, false));
    m_zalogowany.emplace(QStringLiteral("AD"), QStringLiteral("E+W"));
    m_mdi = new mdiMenu;
    m_mdi->resize(1200, 720);
    m_mdi->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi));
    m_mdi->ProgramBaseInit();
    QVERIFY(core::RejestrKasaId > 0 && core::RejestrBankId > 0);
}

void TstListyNaglowek::cleanup()
{
    for (QWidget *w : LoadedForms())
        if (w != m_mdi)
            delete FormFrame(w);
}

void TstListyNaglowek::cleanupTestCase()
{
    delete m_mdi;
    m_zalogowany.reset();
    core::BaseDisconnect();
    m_env.reset();
}

KarOkno *TstListyNaglowek::open(const QString &command, const QString &name)
{
    m_mdi->runCommand(command);
    auto *w = qobject_cast<KarOkno *>(FormFind(name));
    if (w && !QTest::qWaitFor([w] { return w->isVisible(); }, 10000))
        return nullptr;
    return w;
}

void TstListyNaglowek::sumujMalujeOdRazu_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("cash documents") << "mnuKarKasaDok" << "karKADOK";
    QTest::newRow("bank statements") << "mnuKarBankDok" << "karBADOK";
    QTest::newRow("transfers") << "mnuKarPrzelewy" << "karBAPBK";
}

// The main window's "&Sumuj" (menu, Ctrl+S and the tool bar run the same
// command) paints the sum row at once, and the list keeps painting: its
// quick-filter band repaints after the row is shown and after it is hidden.
void TstListyNaglowek::sumujMalujeOdRazu()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    KarOkno *w = open(command, name);
    QVERIFY(w);
    QTRY_VERIFY(w->updatesEnabled());
    for (int i = 0; i < 3; ++i) {
        const bool pokaz = !w->SumaWidoczna();
        Malowania malowania;
        m_mdi->runCommand(QStringLiteral("mnuKarSumuj"));
        QCOMPARE(w->SumaWidoczna(), pokaz);
        QCOMPARE(m_mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isChecked(), pokaz);
        QVERIFY(w->updatesEnabled());
        if (pokaz)
            QTRY_VERIFY(malowania.sumy > 0);
        // The list goes on painting as the user works in it.
        w->pasek()->update();
        QTRY_VERIFY(malowania.pasek > 0);
    }
}

// A month change refreshes every open list; only the active list's
// register combo stands in the header afterwards.
void TstListyNaglowek::rejestrWNaglowkuAktywnejListy()
{
    // The cash list opened first, the statement list after it (so a
    // broadcast reaches the statement list last), the cash list active.
    KarOkno *kasa = open(QStringLiteral("mnuKarKasaDok"), QStringLiteral("karKADOK"));
    QVERIFY(kasa);
    KarOkno *bank = open(QStringLiteral("mnuKarBankDok"), QStringLiteral("karBADOK"));
    QVERIFY(bank);
    QTRY_VERIFY(m_mdi->cmbBankRejestr->isVisible());
    m_mdi->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormFrame(kasa)));
    QTRY_VERIFY(m_mdi->cmbKasaRejestr->isVisible());
    QVERIFY(!m_mdi->cmbBankRejestr->isVisible());

    // The user picks another month in the header.
    const int wiersz = m_mdi->cmbOkres->listIndex() == 1 ? 2 : 1;
    m_mdi->cmbOkres->setListIndex(wiersz);
    QVERIFY(m_mdi->cmbKasaRejestr->isVisible());
    QVERIFY(!m_mdi->cmbBankRejestr->isVisible());
    QVERIFY(!m_mdi->cmbPbkRejestr->isVisible());
    // Back to the statement list: its combo comes forward.
    m_mdi->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormFrame(bank)));
    QTRY_VERIFY(m_mdi->cmbBankRejestr->isVisible());
    QVERIFY(!m_mdi->cmbKasaRejestr->isVisible());
}

QTEST_MAIN(TstListyNaglowek)
#include "tst_listy_naglowek.moc"
