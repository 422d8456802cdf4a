// Saving with "Drukuj" over the demo company: the statement, the cash
// document and the cash report, each opened from its list and, where the
// settlements window hands documents over, from there. While the print
// dialog the save opened shows, it is the active window and the keys are
// its own (Tab moves in it, Esc closes it); once it has closed, the main
// window is active with the window the save returns to in front and the
// keys in its grid: the document's list, or the settlements window on the
// settled row.

#include "bank/forms/dokBADOK.h"
#include "bank/forms/dokBAPOZ.h"
#include "cash/forms/dokKADOK.h"
#include "cash/forms/dokKARAP.h"
#include "cash/forms/karKAROZ.h"
#include "cash/rozrachunki.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowatest.h"
#include "fixtures/zalogowany.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowregistry.h"
#include "klawiaturatest.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolnumber.h"
#include "reports/rapPrint.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <optional>

using forms_common::FormFind;
using forms_common::KarOkno;
using main_window::mdiMenu;
using namespace klawiatura;

namespace {

enum class Edytor { Wyciag, DokumentKasowy, RaportKasowy };
// Where the editor is opened: its list's New, or the settlements window's
// hand-over of invoice "FV 1" (a statement: a new one, or the register's
// last one).
enum class Skad { Lista, Przekazanie, PrzekazanieOstatni };

} // namespace

Q_DECLARE_METATYPE(Edytor)
Q_DECLARE_METATYPE(Skad)

class TstPrzekazaniaDruk : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void zapisZDrukiem_data();
    void zapisZDrukiem();

private:
    KarOkno *lista(const char *polecenie, const char *nazwa);
    // The editor that is now shown and active.
    template <class T>
    T *edytor(const char *nazwa);
    // A new KP of 10,00 typed in the cash document list and saved without
    // printing (a cash report needs a document to list).
    void dokumentBezDruku();

    std::optional<fixture::Zalogowany> m_zalogowany;   // the user and the context, put back after each test
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Komunikaty> m_boxes;
    QPointer<mdiMenu> m_mdi;
};

void TstPrzekazaniaDruk::init()
{
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>(opcje());
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    uzupelnij(m_env->db());
    m_boxes = std::make_unique<Komunikaty>();
    core::RegPakietKeyCreate();
    QVERIFY(core::BaseConnect(m_env->databasePath(), QString(), false, false));
    core::BazaLista = {{QStringLiteral("Firma"), m_env->databasePath(), QString(), false, QStringLiteral("AD")}};
    m_zalogowany->uzytkownik(QStringLiteral("AD"), QStringLiteral("E+W"), true, true);
    m_mdi = new mdiMenu;
    m_mdi->resize(1000, 700);
    m_mdi->show();
    m_mdi->ProgramBaseInit();
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->addEntry(QStringLiteral("Firma"), m_env->databasePath());
    m_mdi->cmbBaza->setListIndex(0);
    m_mdi->cmbBaza->setBlockClick(false);
    m_mdi->cmbKasaRejestr->setListIndex(0);
    m_mdi->cmbBankRejestr->setListIndex(0);
    const QDate dzis = QDate::currentDate();
    m_mdi->cmbOkres->setValue(QStringLiteral("%1.%2").arg(dzis.month()).arg(dzis.year()));
    QApplication::setActiveWindow(m_mdi);
    QVERIFY(QTest::qWaitForWindowActive(m_mdi));
}

void TstPrzekazaniaDruk::cleanup()
{
    if (reports::rapPrint *d = reports::rapPrint::Otwarty())
        delete d;
    klawiatura::zamknijOkna(m_mdi);
    delete m_mdi;
    m_boxes.reset();
    m_zalogowany.reset();
    core::BaseDisconnect();
    core::BazaLista.clear();
    m_env.reset();
}

KarOkno *TstPrzekazaniaDruk::lista(const char *polecenie, const char *nazwa)
{
    m_mdi->runCommand(QString::fromLatin1(polecenie));
    auto *w = qobject_cast<KarOkno *>(FormFind(QString::fromLatin1(nazwa)));
    if (!w || !QTest::qWaitForWindowActive(m_mdi))
        return nullptr;
    if (!QTest::qWaitFor([w] { return QApplication::focusWidget() == w->grid(); }))
        return nullptr;
    return w;
}

template <class T>
T *TstPrzekazaniaDruk::edytor(const char *nazwa)
{
    T *w = nullptr;
    (void)QTest::qWaitFor([&] {
        w = qobject_cast<T *>(FormFind(QString::fromLatin1(nazwa)));
        return w && w->isVisible() && w->isActiveWindow();
    });
    return w && w->isActiveWindow() ? w : nullptr;
}

void TstPrzekazaniaDruk::dokumentBezDruku()
{
    QVERIFY(lista("mnuKarKasaDok", "karKADOK"));
    alt(Qt::Key_N);
    QPointer<cash::dokKADOK> e = edytor<cash::dokKADOK>("dokKADOK");
    QVERIFY(e);
    e->cmbOperacja->setValue(
        m_env->db().scalar(QStringLiteral("SELECT min(Indopk) FROM swopk WHERE rodzaj = 'KP'")));
    e->txtKwota->setFocus();
    pisz(QStringLiteral("10,00"));
    QVERIFY(!e->cbDrukuj->isChecked());
    klawisz(Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY2(!e || !e->isVisible(), qPrintable(m_boxes->texts().join(u'|')));
    QVERIFY(!reports::rapPrint::Otwarty());
    QCOMPARE(m_env->db().scalar(QStringLiteral("SELECT count(*) FROM kadok WHERE Ma = 100000")).toLongLong(), 1);
}

void TstPrzekazaniaDruk::zapisZDrukiem_data()
{
    QTest::addColumn<Edytor>("dokument");
    QTest::addColumn<Skad>("skad");
    QTest::addColumn<QString>("powrot");   // the window in front after the printout
    QTest::newRow("wyciąg z listy") << Edytor::Wyciag << Skad::Lista << "karBADOK";
    QTest::newRow("wyciąg z rozrachunków, nowy") << Edytor::Wyciag << Skad::Przekazanie << "karKAROZ";
    QTest::newRow("wyciąg z rozrachunków, ostatni") << Edytor::Wyciag << Skad::PrzekazanieOstatni << "karKAROZ";
    QTest::newRow("dokument kasowy z listy") << Edytor::DokumentKasowy << Skad::Lista << "karKADOK";
    QTest::newRow("dokument kasowy z rozrachunków") << Edytor::DokumentKasowy << Skad::Przekazanie << "karKAROZ";
    QTest::newRow("raport kasowy z listy") << Edytor::RaportKasowy << Skad::Lista << "karKARAP";
}

void TstPrzekazaniaDruk::zapisZDrukiem()
{
    QFETCH(Edytor, dokument);
    QFETCH(Skad, skad);
    QFETCH(QString, powrot);
    platform::db::Database &db = m_env->db();

    QPointer<cash::karKAROZ> rozrachunki;
    if (skad != Skad::Lista) {
        rozrachunki = qobject_cast<cash::karKAROZ *>(lista("mnuKarRoz", "karKAROZ"));
        QVERIFY(rozrachunki);
        for (int r = 0; r < rozrachunki->DataSource()->rowCount(); ++r) {
            rozrachunki->setBiezacyWiersz(r);
            if (rozrachunki->Biezacy().numer == QLatin1String("FV 1"))
                break;
        }
        QCOMPARE(rozrachunki->Biezacy().numer, QStringLiteral("FV 1"));
    }

    // The document, typed and marked "Drukuj"; its editor is active.
    QPointer<QWidget> okno;
    QCheckBox *drukuj = nullptr;
    if (dokument == Edytor::Wyciag) {
        if (skad == Skad::Lista) {
            QVERIFY(lista("mnuKarBankDok", "karBADOK"));
            alt(Qt::Key_N);
        } else {
            m_boxes->odpowiedz = skad == Skad::Przekazanie ? core::MessageBox::Yes : core::MessageBox::No;
            rozrachunki->RSBank(core::RejestrBankId);
            m_boxes->odpowiedz = core::MessageBox::Ok;
            // Only the question "Utworzyć nowy wyciąg bankowy?" was asked.
            QCOMPARE(m_boxes->texts().size(), 1);
            m_boxes->shown.clear();
        }
        if (skad == Skad::Lista) {
            QVERIFY(edytor<bank::dokBADOK>("dokBADOK"));
            alt(Qt::Key_N);
        }
        // The hand-over has opened the line editor beside the statement.
        QPointer<bank::dokBAPOZ> p = edytor<bank::dokBAPOZ>("dokBAPOZ");
        QVERIFY2(p, qPrintable(m_boxes->texts().join(u'|')));
        QPointer<bank::dokBADOK> w = forms_common::DokOkno::Zaladowany<bank::dokBADOK>(QStringLiteral("dokBADOK"));
        QVERIFY(w);
        const int pozycje = w->LiczbaPozycji();
        if (skad == Skad::Lista) {
            p->txtKwota->setFocus();
            pisz(QStringLiteral("20,00"));
        } else
            QCOMPARE(p->cmbZNumer->value().toString(), QStringLiteral("FV 1"));
        p->cmdDodaj->click();
        QVERIFY2(w->LiczbaPozycji() == pozycje + 1, qPrintable(m_boxes->texts().join(u'|')));
        QTest::keyClick(p, Qt::Key_Escape);
        QTRY_VERIFY(!p || !p->isVisible());
        QTRY_VERIFY(w->isActiveWindow());
        okno = w.data();
        drukuj = w->cbDrukuj;
    } else if (dokument == Edytor::DokumentKasowy) {
        if (skad == Skad::Lista) {
            QVERIFY(lista("mnuKarKasaDok", "karKADOK"));
            alt(Qt::Key_N);
        } else {
            rozrachunki->RSKasa(core::RejestrKasaId);
        }
        QPointer<cash::dokKADOK> e = edytor<cash::dokKADOK>("dokKADOK");
        QVERIFY2(e, qPrintable(m_boxes->texts().join(u'|')));
        e->cmbOperacja->setValue(db.scalar(QStringLiteral("SELECT min(Indopk) FROM swopk WHERE rodzaj = 'KP'")));
        if (skad == Skad::Lista) {
            e->txtKwota->setFocus();
            pisz(QStringLiteral("10,00"));
        } else {
            QCOMPARE(e->cmbZNumer->value().toString(), QStringLiteral("FV 1"));
        }
        okno = e.data();
        drukuj = e->cbDrukuj;
    } else {
        dokumentBezDruku();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(lista("mnuKarKasaRap", "karKARAP"));
        alt(Qt::Key_N);
        QPointer<cash::dokKARAP> r = edytor<cash::dokKARAP>("dokKARAP");
        QVERIFY(r);
        okno = r.data();
        drukuj = r->cbDrukuj;
    }
    drukuj->setFocus();
    klawisz(Qt::Key_Space);
    QVERIFY(drukuj->isChecked());

    // Ctrl+Enter saves (the last statement, corrected, after "Tak"); every
    // activation the save asked for is delivered before the print dialog
    // is looked at.
    if (skad == Skad::PrzekazanieOstatni)
        m_boxes->odpowiedz = core::MessageBox::Yes;
    klawisz(Qt::Key_Return, Qt::ControlModifier);
    m_boxes->odpowiedz = core::MessageBox::Ok;
    QPointer<reports::rapPrint> druk = reports::rapPrint::Otwarty();
    QVERIFY2(druk && druk->isVisible(), qPrintable(m_boxes->texts().join(u'|')));
    QVERIFY(!okno || !okno->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(druk.data()));
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(druk.data()));
    // The keys are the dialog's: Tab moves in it, Esc closes it.
    QWidget *przed = QApplication::focusWidget();
    QVERIFY(przed && przed->window() == druk);
    klawisz(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != przed);
    QCOMPARE(QApplication::focusWidget()->window(), static_cast<QWidget *>(druk.data()));
    klawisz(Qt::Key_Escape);
    QTRY_VERIFY(!druk);

    // The window the save returns to is in front, with the keys in its grid.
    auto *cel = qobject_cast<KarOkno *>(FormFind(powrot));
    QVERIFY(cel);
    QTRY_VERIFY(m_mdi->isActiveWindow());
    QTRY_COMPARE(m_mdi->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget *>(cel));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cel->grid()));
    if (rozrachunki) {
        QCOMPARE(rozrachunki->Biezacy().numer, QStringLiteral("FV 1"));
        QVERIFY(db.scalar(QStringLiteral("SELECT Zaplacono FROM fadok WHERE Indrsp = 3 AND Numer = 'FV 1'"))
                    .toLongLong()
                > 0);
    }
    if (skad == Skad::PrzekazanieOstatni) {
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY2(m_boxes->texts().first().endsWith(QStringLiteral("Zapisać aktualną wersję wyciągu?")),
                 qPrintable(m_boxes->texts().first()));
    } else {
        QCOMPARE(m_boxes->texts(), QStringList());
    }
}

QTEST_MAIN(TstPrzekazaniaDruk)
#include "tst_przekazania_druk.moc"
