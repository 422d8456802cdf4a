// The register wizards and the consistency test reached from the main
// window's "Narzędzia" menu on the demo company: a wizard opens modal and
// fresh, a new register reaches the header's combo (the first of its kind
// becomes the current one, with a month; a later one does not), the change
// road hands the register to its parameter dialog
// after the wizard has closed, and the consistency test opens modeless over
// the main window and follows the current cash register.

#include "core/baza.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "registers/forms/dlgParRejPbk.h"
#include "registers/forms/dlgTestSpojnosci.h"
#include "registers/forms/kreRejKasa.h"
#include "registers/forms/kreRejPbk.h"
#include "registers/kreatorrej.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <optional>

using namespace forms_common;
using main_window::mdiMenu;

namespace {

// A cash list window that records its refreshes.
class Lista : public QWidget, public WndKarRefresh {
public:
    explicit Lista(const QString &name) { setObjectName(name); }
    QStringList odswiezenia;
    void KarRefresh(bool useFilter, const QString &, const QString &, const QString &, const QString &) override
    {
        odswiezenia << QStringLiteral("%1 %2").arg(objectName()).arg(core::RejestrKasaId);
        (void)useFilter;
    }
};

// Runs "Kreator rejestrów kasowych" from the main window's menu and makes
// the cash register `nazwa` through its pages with what they propose;
// `naStarcie` looks at the wizard first. False when it did not end.
bool kasaZKreatora(mdiMenu *mdi, const QString &nazwa,
                   const std::function<void(registers::kreRejKasa *)> &naStarcie = {})
{
    bool koniec = false;
    NaModalnym<registers::kreRejKasa> done([&](registers::kreRejKasa *w) {
        if (naStarcie)
            naStarcie(w);
        w->txtNazwa->setText(nazwa);
        while (w->Plansza != QLatin1String("Sprawdz"))
            w->cmdDalej_Click();
        w->cmdDalej_Click();
        koniec = w->koniec();
        QTest::mouseClick(w->cmdAnuluj, Qt::LeftButton);
    });
    mdi->runCommand(QStringLiteral("mnuNarzKreRejKasa"));
    return done.zrobione() && koniec;
}

} // namespace

class TstRejestryMenu : public QObject {
    Q_OBJECT
private slots:
    void init() { m_zalogowany.emplace(); }
    void cleanup();
    void wizardCreatesRegister();
    void firstRegisterBecomesCurrent();
    void wizardHandsOverForChanges();
    void consistencyTestFollowsRegister();
    void deletingCurrentRegister();
    void restrictedUserNeverReachesTheWizard();

private:
    mdiMenu *otworz(TestEnv &env);
    void zaloguj(TestEnv &env, const QString &poziom);
    QPointer<mdiMenu> m_mdi;
    std::optional<fixture::Zalogowany> m_zalogowany;   // the user and the context, put back after each test
};

mdiMenu *TstRejestryMenu::otworz(TestEnv &env)
{
    core::RegPakietKeyCreate();
    if (!core::BaseConnect(env.databasePath(), env.password(), false, false))
        qFatal("the test database does not open");
    m_mdi = new mdiMenu;
    m_mdi->show();
    m_mdi->ProgramBaseInit();
    m_mdi->cmbKasaRejestr->setListIndex(0);
    m_mdi->cmbPbkRejestr->setListIndex(0);
    return m_mdi;
}

// A user of `poziom` logged in to the database chosen in the header.
void TstRejestryMenu::zaloguj(TestEnv &env, const QString &poziom)
{
    core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), false, QStringLiteral("JK")}};
    m_zalogowany->uzytkownik(QStringLiteral("JK"), poziom);
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->addEntry(QStringLiteral("Firma"), env.databasePath());
    m_mdi->cmbBaza->setListIndex(0);
    m_mdi->cmbBaza->setBlockClick(false);
}

void TstRejestryMenu::cleanup()
{
    core::KomunikatPresenterSet({});
    for (QWidget *w : LoadedForms())
        if (w != m_mdi)
            delete FormFrame(w);
    delete m_mdi;
    m_zalogowany.reset();
    core::BaseDisconnect();
    core::BazaLista.clear();
}

void TstRejestryMenu::wizardCreatesRegister()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    otworz(env);
    zaloguj(env, QStringLiteral("E+W"));
    const qint32 biezacy = core::RejestrKasaId;
    QVERIFY(biezacy > 0);
    QPointer<registers::kreRejKasa> pierwszy;
    QVERIFY(kasaZKreatora(m_mdi, QStringLiteral("Kasa zapasowa"), [&](registers::kreRejKasa *w) {
        pierwszy = w;
        QCOMPARE(w->parentWidget(), m_mdi.data());
        QCOMPARE(w->windowTitle(), QStringLiteral("Kreator rejestrów kasowych"));
    }));
    // The window is released when it closes.
    QVERIFY(pierwszy.isNull());
    QVERIFY(!FormIsLoaded(QStringLiteral("kreRejKasa")));
    QVERIFY(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM swrka WHERE nazwa = 'Kasa zapasowa'")).toInt() == 1);
    // In the header's list, but not the current register.
    bool naLiscie = false;
    for (int i = 0; i < m_mdi->cmbKasaRejestr->entryCount(); ++i)
        naLiscie |= m_mdi->cmbKasaRejestr->entryText(i) == QLatin1String("Kasa zapasowa");
    QVERIFY(naLiscie);
    QCOMPARE(core::RejestrKasaId, biezacy);
}

// The first day: a company without cash registers and without a month
// chosen. The register the wizard makes is current when it ends, with the
// newest period, as if the user had chosen them, and an operation that
// needs a cash register goes on without a question.
void TstRejestryMenu::firstRegisterBecomesCurrent()
{
    TestEnv env;
    env.db().execute(QStringLiteral("INSERT INTO dboko (miesiac, rok, nazwa) VALUES (1, 2024, 'Styczeń'), "
                                    "(2, 2024, 'Luty')"));
    otworz(env);
    zaloguj(env, QStringLiteral("E+W"));
    QCOMPARE(core::RejestrKasaId, 0);
    QVERIFY(m_mdi->cmbOkres->value().isNull());
    QVERIFY(kasaZKreatora(m_mdi, QStringLiteral("Kasa główna")));
    const qint32 id = core::BazaDb.scalar(QStringLiteral("SELECT Indrka FROM swrka WHERE nazwa = 'Kasa główna'")).toInt();
    QVERIFY(id > 0);
    QCOMPARE(core::RejestrKasaId, id);
    QCOMPARE(m_mdi->cmbKasaRejestr->text(), QStringLiteral("Kasa główna"));
    QCOMPARE(m_mdi->cmbOkres->text(), QStringLiteral("02.2024"));
    QCOMPARE(int(core::OkresMiesiac), 2);
    QCOMPARE(int(core::OkresRok), 2024);
    Komunikaty boxes;
    QVERIFY(KasaRejestrWymagany());
    QVERIFY(boxes.texts().isEmpty());

    // A second register leaves the current one as it is.
    QVERIFY(kasaZKreatora(m_mdi, QStringLiteral("Kasa walutowa")));
    QCOMPARE(core::RejestrKasaId, id);
}

void TstRejestryMenu::wizardHandsOverForChanges()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    otworz(env);
    zaloguj(env, QStringLiteral("E+W"));
    const qint32 id = core::BazaDb.scalar(QStringLiteral("SELECT min(Indrpb) FROM swrpb")).toInt();
    QVERIFY(id > 0);
    NaModalnym<registers::kreRejPbk> wizard([&](registers::kreRejPbk *w) {
        w->opModyfikuj->setChecked(true);
        w->cmdDalej_Click();
        registers::ComboUstaw(w->cmbRejestrMod, id);
        w->cmdDalej_Click();
    });
    qint32 pokazany = -1;
    bool kreatorZamkniety = false;
    NaModalnym<registers::dlgParRejPbk> dialog([&](registers::dlgParRejPbk *d) {
        kreatorZamkniety = !FormIsLoaded(QStringLiteral("kreRejPbk"));
        pokazany = d->NumRejestr;
        QVERIFY(d->isModal());
        QTest::mouseClick(d->cmdZamknij, Qt::LeftButton);
    });
    m_mdi->runCommand(QStringLiteral("mnuNarzKreRejPrzel"));
    QVERIFY(wizard.zrobione());
    QVERIFY(dialog.zrobione());
    QVERIFY(kreatorZamkniety);
    QCOMPARE(pokazany, id);
}

void TstRejestryMenu::consistencyTestFollowsRegister()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    otworz(env);
    const qint32 biezacy = core::RejestrKasaId;
    m_mdi->runCommand(QStringLiteral("mnuParTestSpojnosci"));
    auto *dlg = qobject_cast<registers::dlgTestSpojnosci *>(FormFind(QStringLiteral("dlgTestSpojnosci")));
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->isModal());
    QCOMPARE(dlg->parentWidget(), m_mdi.data());
    m_mdi->runCommand(QStringLiteral("mnuParTestSpojnosci"));
    QCOMPARE(FormFind(QStringLiteral("dlgTestSpojnosci")), dlg);

    // A spoilt balance in the demo register is found and may be repaired...
    core::BazaDb.execute(QStringLiteral("UPDATE kadok SET SaldoKonc = SaldoKonc + 1 WHERE Indrka = ? AND Numer = "
                                        "(SELECT min(Numer) FROM kadok WHERE Indrka = ?)"),
                         {biezacy, biezacy});
    QTest::mouseClick(dlg->cmdSprawdz, Qt::LeftButton);
    QVERIFY(dlg->cmdNapraw->isEnabled());
    // ...until another cash register becomes the current one.
    core::BazaDb.execute(QStringLiteral("INSERT INTO swrka (nazwa, NumAuto, NumSzablon) VALUES ('Druga', 1, 'Numer')"));
    m_mdi->cmbKasaRejestr->refresh();
    m_mdi->cmbKasaRejestr->setText(QStringLiteral("Druga"));
    QVERIFY(core::RejestrKasaId != biezacy);
    QVERIFY(!dlg->cmdNapraw->isEnabled());
}

void TstRejestryMenu::deletingCurrentRegister()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    otworz(env);
    // A user who may edit, logged in to the database chosen in the header.
    zaloguj(env, QStringLiteral("E+W"));
    const qint32 biezacy = core::RejestrKasaId;
    QVERIFY(biezacy > 0);
    QVERIFY(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM kadok WHERE Indrka = ?"), {biezacy}).toInt() > 0);
    Lista dokumenty(QStringLiteral("karKADOK")), raporty(QStringLiteral("karKARAP"));
    FormLoaded(&dokumenty);
    FormLoaded(&raporty);
    core::KomunikatPresenterSet([](core::MessageBox::Icon, const QString &, const QString &, core::MessageBox::StandardButtons,
                                   core::MessageBox::StandardButton) { return core::MessageBox::Yes; });
    NaModalnym<registers::kreRejKasa> done([&](registers::kreRejKasa *w) {
        w->opUsun->setChecked(true);
        w->cmdDalej_Click();
        registers::ComboUstaw(w->cmbRejestrUsun, biezacy);
        w->cmdDalej_Click();
        w->cmdDalej_Click();
        QVERIFY(w->koniec());
        w->reject();
    });
    m_mdi->runCommand(QStringLiteral("mnuNarzKreRejKasa"));
    QVERIFY(done.zrobione());
    QCOMPARE(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM kadok WHERE Indrka = ?"), {biezacy}).toInt(), 0);
    // The current register is read again from the header's combo, which no
    // longer offers it, and the open cash lists are refreshed after that.
    QVERIFY(core::RejestrKasaId != biezacy);
    QCOMPARE(m_mdi->cmbKasaRejestr->exists(biezacy), false);
    QCOMPARE(dokumenty.odswiezenia, QStringList{QStringLiteral("karKADOK %1").arg(core::RejestrKasaId)});
    QCOMPARE(raporty.odswiezenia, QStringList{QStringLiteral("karKARAP %1").arg(core::RejestrKasaId)});
}

// A documents-only user ("Edycja dokumentów + Wydruk") to whom the bank
// register is hidden: New in the statement list offers no wizard, and the
// wizard's command, though reached, refuses; the register keeps its
// statements.
void TstRejestryMenu::restrictedUserNeverReachesTheWizard()
{
    TestEnv::Options o;
    o.demo = true;
    TestEnv env(o);
    otworz(env);
    const qint32 bank = core::BazaDb.scalar(QStringLiteral("SELECT min(Indrba) FROM swrba")).toInt();
    QVERIFY(bank > 0);
    core::BazaDb.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('WYKJKswrba', ?)"),
                         {QString::number(bank) + QLatin1Char(',')});
    zaloguj(env, QStringLiteral("EDW"));
    m_mdi->ProgramBaseInit();
    QCOMPARE(core::RejestrBankId, 0);
    const int wyciagi = core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM badok")).toInt();
    QVERIFY(wyciagi > 0);

    Komunikaty boxes;
    boxes.odpowiedz = core::MessageBox::Yes;
    NaModalnym<registers::kreRej> kreator([](registers::kreRej *w) { w->reject(); }, Otwarcia::Kazde);
    QVERIFY(!BankRejestrWymagany());
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Dla wykonania operacji niezbędne jest zdefiniowanie przynajmniej jednego "
                                        "rejestru wyciągów bankowych. Nie posiadasz uprawnień do definiowania "
                                        "rejestrów: zwróć się do administratora programu.")});
    m_mdi->runCommand(QStringLiteral("mnuNarzKreRejBank"));
    QCOMPARE(boxes.texts().last(), registers::kBrakPrawaKreatora);
    QCOMPARE(kreator.ile(), 0);
    QCOMPARE(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM badok")).toInt(), wyciagi);
    QCOMPARE(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM swrba")).toInt(), 1);
}

QTEST_MAIN(TstRejestryMenu)
#include "tst_rejestry_menu.moc"
