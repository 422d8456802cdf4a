// A month's work in the demo company by keyboard alone, from the login to
// the settlements window's hand-overs and an exit called off: every step is
// a key the user presses where the focus is, and the rows each step writes
// are checked in the database. Nothing typed is dropped on the way: a cash
// document with only its title typed is refused until its amount is in,
// and a transfer put aside by another list comes back with its list's New.

#include "bank/forms/dokBADOK.h"
#include "bank/forms/dokBAPOZ.h"
#include "cash/forms/dokKADOK.h"
#include "cash/forms/dokKARAP.h"
#include "cash/rozrachunki.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/forms/dlgUserHaslo.h"
#include "core/forms/dlgUserLista.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "dictionaries/dajSWKON.h"
#include "fixtures/zalogowany.h"
#include "forms_common/flexgrid.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "klawiaturatest.h"
#include "main_window/mdiMenu.h"
#include "main_window/startup.h"
#include "platform/controls/wolcombo.h"
#include "reports/rapPrint.h"
#include "reports/rapView.h"
#include "reports/wydruk.h"
#include "transfers/forms/dokBAPBK.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTableView>
#include <QtTest>

using forms_common::FormFind;
using forms_common::KarOkno;
using main_window::mdiMenu;
using platform::controls::WolCombo;
using namespace klawiatura;

namespace {

// The offscreen platform leaves the window of a closed popup (a menu) the
// active one; a window manager gives the keys back to the window under
// it, as this does.
void poPopupie(QWidget *okno)
{
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCoreApplication::processEvents();
    if (!okno->isActiveWindow())
        QApplication::setActiveWindow(okno);
    QTRY_VERIFY(okno->isActiveWindow());
}

// Opens the menu bar's menu with Alt+letter and chooses its item `pozycja`
// with the arrows and Enter.
void zMenu(Qt::Key litera, const QString &pozycja)
{
    alt(litera);
    QMenu *m = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return m && m->isVisible();
    }));
    QVERIFY2(doPozycji(m, pozycja), qPrintable(pozycja));
    QTest::keyClick(m, Qt::Key_Return);
    poPopupie(forms_common::MdiMenuWidget());
}

// In the focused combo, Home and the arrows go to the first entry
// beginning with `tekst` (each step a choice, as the user makes it).
void zListy(const QString &tekst)
{
    auto *c = qobject_cast<QComboBox *>(QApplication::focusWidget());
    QVERIFY2(c, qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
    QTest::keyClick(c, Qt::Key_Home);
    for (int i = 0; i <= c->count() && !c->currentText().startsWith(tekst); ++i)
        QTest::keyClick(c, Qt::Key_Down);
    QVERIFY2(c->currentText().startsWith(tekst), qPrintable(tekst + QStringLiteral(" / ") + c->currentText()));
}

void fokus(const char *nazwa)
{
    QTRY_VERIFY(QApplication::focusWidget());
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(nazwa));
}

template <class T>
T *aktywne(const char *nazwa)
{
    T *w = nullptr;
    (void)QTest::qWaitFor([&] {
        w = qobject_cast<T *>(FormFind(QString::fromLatin1(nazwa)));
        return w && w->isVisible() && w->isActiveWindow();
    });
    return w && w->isActiveWindow() ? w : nullptr;
}

KarOkno *lista(const char *nazwa)
{
    KarOkno *w = nullptr;
    (void)QTest::qWaitFor([&] {
        w = qobject_cast<KarOkno *>(FormFind(QString::fromLatin1(nazwa)));
        return w && QApplication::focusWidget() == w->grid();
    });
    return w && QApplication::focusWidget() == w->grid() ? w : nullptr;
}

// Replaces what the focused box holds with `tekst`.
void wpisz(const QString &tekst)
{
    klawisz(Qt::Key_A, Qt::ControlModifier);
    klawisz(Qt::Key_Delete);
    pisz(tekst);
}

} // namespace

// A step whose check failed ends the walk there: the steps after it would
// only fail for the same reason.
#define KROK(...)                                                                                                      \
    do {                                                                                                               \
        __VA_ARGS__;                                                                                                   \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

class TstMiesiacKlawiatura : public QObject {
    Q_OBJECT
private slots:
    void miesiacBezMyszy();
};

void TstMiesiacKlawiatura::miesiacBezMyszy()
{
    TestEnv env(opcje());
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    platform::db::Database &db = env.db();
    uzupelnij(db);
    // Named apart from the demo's own sales register.
    db.execute(QStringLiteral("UPDATE swrsp SET Nazwa = 'Sprzedaż detaliczna' WHERE Indrsp = 3"));
    // A second invoice for the settlements window's hand-over.
    db.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, rok, "
                              "miesiac, Datawyst, Terdni, Indfpl, Indoso, Wskzam) SELECT Indrsp, 'FV 2', Inddok, "
                              "Indkon, Nazkon, Adrkon, 3000000, rok, miesiac, Datawyst, Terdni, Indfpl, Indoso, 0 "
                              "FROM fadok WHERE Indrsp = 3 AND Numer = 'FV 1'"));
    db.execute(QStringLiteral("INSERT INTO fapoz (Indrsp, Numer, Pozycja, Nazwa, wskkor) VALUES (3, 'FV 2', 1, "
                              "'Przegląd', 0)"));
    auto ile = [&db](const char *sql) { return db.scalar(QString::fromUtf8(sql)).toLongLong(); };
    const qint64 kadok = ile("SELECT count(*) FROM kadok");
    const qint64 badok = ile("SELECT count(*) FROM badok");
    const qint64 bapoz = ile("SELECT count(*) FROM bapoz");
    const qint64 nowakowski = ile("SELECT Indkon FROM swkon WHERE Symbol = 'NOWAKOWSKI'");
    core::RegBaseKeySave(QStringLiteral("Firma"), env.databasePath());
    Komunikaty boxes;
    // The print a save asks for reaches the print dialog's place (the
    // dialog itself is driven in the reports' tests).
    std::vector<reports::ZadanieWydruku> wydruki;
    // The windows shown minimised while the print dialog is up: a window
    // manager minimises an owned window together with its owner, the
    // program's main window.
    QStringList zminimalizowane;
    reports::ReportPrintDialogSet([&](QWidget *, reports::ZadanieWydruku z, bool) {
        wydruki.push_back(z);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isMinimized())
                zminimalizowane << w->objectName();
        if (!forms_common::MdiMenuWidget()->isVisible())
            zminimalizowane << QStringLiteral("program ukryty");
    });

    // ---- login: the user from the list with the arrows, the password typed
    NaModalnym<core::dlgUserLista> uzytkownik([](core::dlgUserLista *d) {
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    NaModalnym<core::dlgUserHaslo> haslo([](core::dlgUserHaslo *d) {
        QTest::keyClicks(d->txtHaslo, QStringLiteral("demo"));
        QTest::keyClick(d->txtHaslo, Qt::Key_Return);
    });
    fixture::Zalogowany zalogowany;   // whoever logs in below, and the context, put back at the end
    QPointer<mdiMenu> mdi = main_window::Main();
    auto sprzatnij = qScopeGuard([&] {
        reports::ReportPrintDialogSet({});
        klawiatura::zamknijOkna(mdi);
        delete mdi;
        core::BaseDisconnect();
        core::BazaLista.clear();
    });
    QVERIFY(mdi);
    QVERIFY(uzytkownik.zrobione());
    QVERIFY(haslo.zrobione());
    QCOMPARE(core::UzytkownikId, QStringLiteral("AD"));
    // What the start-up itself may have told the user is not the walk's.
    boxes.shown.clear();
    QApplication::setActiveWindow(mdi);
    QVERIFY(QTest::qWaitForWindowActive(mdi));

    // ---- the cash documents, the register and the month from the header
    KROK(zMenu(Qt::Key_K, QStringLiteral("Dokumenty kasowe (KP,KW)")));
    KarOkno *dokumenty = lista("karKADOK");
    QVERIFY(dokumenty);
    KROK(alt(Qt::Key_J));
    KROK(fokus("cmbKasaRejestr"));
    KROK(zListy(QStringLiteral("Kasa główna")));
    KROK(klawisz(Qt::Key_Return));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dokumenty->grid()));
    const qint32 kasa = core::RejestrKasaId;
    QCOMPARE(kasa, qint32(ile("SELECT indrka FROM swrka WHERE nazwa = 'Kasa główna'")));
    const QDate dzis = QDate::currentDate();
    KROK(alt(Qt::Key_I));
    KROK(fokus("cmbOkres"));
    KROK(zListy(dzis.toString(QStringLiteral("MM.yyyy"))));
    KROK(klawisz(Qt::Key_Return));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dokumenty->grid()));
    QCOMPARE(core::OkresMiesiac, dzis.month());
    QCOMPARE(core::OkresRok, dzis.year());

    // ---- KP: the contractor from the picker
    KROK(alt(Qt::Key_N));
    QPointer<cash::dokKADOK> kp = aktywne<cash::dokKADOK>("dokKADOK");
    QVERIFY(kp);
    QCOMPARE(kp->cmbDok->value().toString(), QStringLiteral("KP"));
    KROK(fokus("cmbDok"));
    // Only the title typed and saved: the save asks for the amount, and the
    // title stays where it was typed.
    KROK(alt(Qt::Key_T));
    KROK(pisz(QStringLiteral("Wpłata za remont")));
    KROK(klawisz(Qt::Key_Return, Qt::ControlModifier));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Wprowadź kwotę i spróbuj ponownie.")});
    boxes.shown.clear();
    QVERIFY(kp && kp->isVisible());
    QCOMPARE(kp->txtDotyczy->currentText(), QStringLiteral("Wpłata za remont"));
    QCOMPARE(ile("SELECT count(*) FROM kadok"), kadok);
    KROK(fokus("txtKwota"));
    KROK(pisz(QStringLiteral("150,00")));
    // Back to "Operacja" by Shift+Tab.
    for (int i = 0; i < 6 && QApplication::focusWidget()->objectName() != QLatin1String("cmbOperacja"); ++i)
        KROK(klawisz(Qt::Key_Backtab, Qt::ShiftModifier));
    KROK(fokus("cmbOperacja"));
    KROK(zListy(QStringLiteral("Wpłata od odbiorcy")));
    KROK(alt(Qt::Key_K));
    KROK(fokus("txtNazkon"));
    KROK(klawisz(Qt::Key_Tab));
    KROK(fokus("cmdWpiszKon"));
    KROK(klawisz(Qt::Key_Space));
    auto *wybor = aktywne<dictionaries::dajSWKON>("dajSWKON");
    QVERIFY(wybor);
    KROK(alt(Qt::Key_Z));
    KROK(fokus("txtNazwa"));
    KROK(pisz(QStringLiteral("Usł")));
    KROK(klawisz(Qt::Key_Return));
    QTRY_COMPARE(wybor->DataSource()->rowCount(), 1);
    KROK(alt(Qt::Key_W));
    QTRY_VERIFY(kp->isActiveWindow());
    KROK(fokus("txtUwagi"));
    KROK(klawisz(Qt::Key_Return, Qt::ControlModifier));
    QTRY_VERIFY2(!kp || !kp->isVisible(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(ile("SELECT count(*) FROM kadok"), kadok + 1);
    QCOMPARE(ile("SELECT Ma FROM kadok WHERE Inddok = 'KP' AND Dotyczy = 'Wpłata za remont'"), 1500000);
    QCOMPARE(ile("SELECT Indkon FROM kadok WHERE Dotyczy = 'Wpłata za remont'"), nowakowski);
    QCOMPARE(boxes.texts(), QStringList());

    // ---- KW, then its correction
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dokumenty->grid()));
    KROK(alt(Qt::Key_N));
    QPointer<cash::dokKADOK> kw = aktywne<cash::dokKADOK>("dokKADOK");
    QVERIFY(kw);
    KROK(fokus("cmbDok"));
    KROK(klawisz(Qt::Key_Down));
    QCOMPARE(kw->cmbDok->value().toString(), QStringLiteral("KW"));
    KROK(klawisz(Qt::Key_Tab));
    KROK(zListy(QStringLiteral("Zakup drobny")));
    KROK(alt(Qt::Key_T));
    KROK(pisz(QStringLiteral("Zakup papieru")));
    KROK(klawisz(Qt::Key_Tab));
    KROK(fokus("txtKwota"));
    KROK(pisz(QStringLiteral("40,00")));
    KROK(klawisz(Qt::Key_Return, Qt::ControlModifier));
    QTRY_VERIFY2(!kw || !kw->isVisible(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(ile("SELECT Wn FROM kadok WHERE Inddok = 'KW' AND Dotyczy = 'Zakup papieru'"), 400000);

    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dokumenty->grid()));
    KROK(alt(Qt::Key_P));
    QPointer<cash::dokKADOK> popraw = aktywne<cash::dokKADOK>("dokKADOK");
    QVERIFY(popraw);
    QCOMPARE(popraw->windowTitle(), QStringLiteral("Dokument kasowy [Poprawa]"));
    QCOMPARE(popraw->txtDotyczy->currentText(), QStringLiteral("Zakup papieru"));
    KROK(alt(Qt::Key_T));
    KROK(klawisz(Qt::Key_Tab));
    KROK(fokus("txtKwota"));
    KROK(wpisz(QStringLiteral("45,00")));
    // The save asks before it replaces the stored document: "Tak".
    boxes.odpowiedz = core::MessageBox::Yes;
    KROK(klawisz(Qt::Key_Return, Qt::ControlModifier));
    QTRY_VERIFY2(!popraw || !popraw->isVisible(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(ile("SELECT count(*) FROM kadok"), kadok + 2);
    QCOMPARE(ile("SELECT Wn FROM kadok WHERE Inddok = 'KW' AND Dotyczy = 'Zakup papieru'"), 450000);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().endsWith(QStringLiteral("został zmieniony. Zapisać zmiany?")),
             qPrintable(boxes.texts().first()));
    boxes.shown.clear();
    boxes.odpowiedz = core::MessageBox::Ok;
    QTRY_VERIFY(mdi->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dokumenty->grid()));

    // ---- the cash report, printed after the save
    KROK(zMenu(Qt::Key_K, QStringLiteral("Raporty kasowe")));
    QVERIFY(lista("karKARAP"));
    const qint64 karap = ile("SELECT count(*) FROM karap");
    KROK(alt(Qt::Key_N));
    QPointer<cash::dokKARAP> raport = aktywne<cash::dokKARAP>("dokKARAP");
    QVERIFY(raport);
    KROK(alt(Qt::Key_G));
    KROK(fokus("txtUwagi"));
    KROK(alt(Qt::Key_J));
    KROK(fokus("cbDrukuj"));
    QTRY_VERIFY(raport->cbDrukuj->isChecked());
    KROK(klawisz(Qt::Key_Return, Qt::ControlModifier));
    QTRY_VERIFY2(!raport || !raport->isVisible(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(ile("SELECT count(*) FROM karap"), karap + 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM kadok WHERE Indrka = ? AND ifnull(Numrap, '') = ''"),
                       {kasa})
                 .toLongLong(),
             0);
    QCOMPARE(int(wydruki.size()), 1);
    QCOMPARE(zminimalizowane, QStringList());
    QCOMPARE(boxes.texts(), QStringList());
    QTRY_VERIFY(mdi->isActiveWindow());

    // ---- a statement: a line settling the invoice, a plain line
    KROK(zMenu(Qt::Key_K, QStringLiteral("Wyciągi bankowe")));
    KarOkno *wyciagi = lista("karBADOK");
    QVERIFY(wyciagi);
    KROK(alt(Qt::Key_J));
    KROK(fokus("cmbBankRejestr"));
    KROK(zListy(QStringLiteral("Rachunek bieżący")));
    KROK(klawisz(Qt::Key_Return));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wyciagi->grid()));
    KROK(alt(Qt::Key_N));
    QPointer<bank::dokBADOK> wyciag = aktywne<bank::dokBADOK>("dokBADOK");
    QVERIFY(wyciag);
    KROK(alt(Qt::Key_N));
    QPointer<bank::dokBAPOZ> linia = aktywne<bank::dokBAPOZ>("dokBAPOZ");
    QVERIFY(linia);
    // "&Rodzaj" of the line and " Rodza&j" of the document it settles.
    KROK(fokus("cmbRodzaj"));
    KROK(alt(Qt::Key_R));
    KROK(fokus("cmbRodzaj"));
    // A new line has no kind until one is chosen.
    QVERIFY(linia->cmbRodzaj->value().isNull());
    KROK(zListy(QStringLiteral("Przychód")));
    KROK(alt(Qt::Key_J));
    KROK(fokus("cmbZRodzaj"));
    KROK(zListy(QStringLiteral("Sprzedaż")));
    KROK(klawisz(Qt::Key_Tab));
    KROK(fokus("cmbZRejestr"));
    KROK(zListy(QStringLiteral("Sprzedaż detaliczna")));
    KROK(klawisz(Qt::Key_Tab));
    KROK(fokus("cmbZNumer"));
    KROK(zListy(QStringLiteral("FV 1")));
    QCOMPARE(linia->txtKwota->text(), QStringLiteral("1 230,00"));
    // The button's click comes a moment after its letter (an empty grid
    // already shows one blank row): the line is in when it is counted.
    KROK(alt(Qt::Key_D));
    QTRY_COMPARE(wyciag->LiczbaPozycji(), 1);
    QCOMPARE(wyciag->Wiersz(1).ma(), platform::Money::fromUnits(1230));
    // The second line: "Nazwa kontrahenta" leads to the picker's button,
    // Space opens the picker, whose choice leaves the keys on "Kwota".
    KROK(alt(Qt::Key_K));
    KROK(fokus("cmdWpiszKon"));
    KROK(klawisz(Qt::Key_Space));
    wybor = aktywne<dictionaries::dajSWKON>("dajSWKON");
    QVERIFY(wybor);
    KROK(alt(Qt::Key_Z));
    KROK(fokus("txtNazwa"));
    KROK(wpisz(QStringLiteral("Usł")));
    KROK(klawisz(Qt::Key_Return));
    QTRY_COMPARE(wybor->DataSource()->rowCount(), 1);
    KROK(alt(Qt::Key_W));
    QTRY_VERIFY(linia->isActiveWindow());
    KROK(fokus("txtKwota"));
    // Back to "Data operacji": Tab from there stops on "...", and the
    // amount typed on it goes on into "Kwota".
    KROK(klawisz(Qt::Key_Backtab, Qt::ShiftModifier));
    KROK(fokus("cmdWpiszKon"));
    KROK(klawisz(Qt::Key_Backtab, Qt::ShiftModifier));
    KROK(fokus("txtDataopb"));
    KROK(klawisz(Qt::Key_Tab));
    KROK(fokus("cmdWpiszKon"));
    KROK(pisz(QStringLiteral("20,00")));
    KROK(fokus("txtKwota"));
    QCOMPARE(linia->txtKwota->money(), platform::Money::fromUnits(20));
    KROK(alt(Qt::Key_D));
    QTRY_COMPARE(wyciag->LiczbaPozycji(), 2);
    QCOMPARE(wyciag->Wiersz(2).ma(), platform::Money::fromUnits(20));
    QCOMPARE(wyciag->Wiersz(2).indkon, nowakowski);
    QVERIFY(wyciag->Wiersz(2).zNumer.isEmpty());
    KROK(klawisz(Qt::Key_Escape));
    QTRY_VERIFY(!linia || !linia->isVisible());
    QTRY_VERIFY(wyciag->isActiveWindow());
    KROK(fokus("txtUwagi"));
    // Printed after the save, past "Zapisz" to "Drukuj".
    KROK(klawisz(Qt::Key_Tab));
    KROK(klawisz(Qt::Key_Tab));
    KROK(fokus("cbDrukuj"));
    KROK(klawisz(Qt::Key_Space));
    QVERIFY(wyciag->cbDrukuj->isChecked());
    KROK(klawisz(Qt::Key_Return, Qt::ControlModifier));
    QTRY_VERIFY2(!wyciag || !wyciag->isVisible(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(int(wydruki.size()), 2);
    QCOMPARE(zminimalizowane, QStringList());
    QTRY_VERIFY(mdi->isActiveWindow());
    QCOMPARE(ile("SELECT count(*) FROM badok"), badok + 1);
    QCOMPARE(ile("SELECT count(*) FROM bapoz"), bapoz + 2);
    QCOMPARE(ile("SELECT Ma FROM bapoz WHERE ZRodzaj = 'SPR' AND ZNumer = 'FV 1'"), 12300000);
    QCOMPARE(ile("SELECT Zaplacono FROM fadok WHERE Indrsp = 3 AND Numer = 'FV 1'"), 12300000);
    QCOMPARE(boxes.texts(), QStringList());

    // ---- a transfer to a contractor from the picker
    QTRY_VERIFY(mdi->isActiveWindow());
    KROK(zMenu(Qt::Key_K, QStringLiteral("Przelewy &bankowe")));
    KarOkno *przelewy = lista("karBAPBK");
    QVERIFY(przelewy);
    KROK(alt(Qt::Key_J));
    KROK(fokus("cmbPbkRejestr"));
    KROK(zListy(QStringLiteral("Przelewy")));
    KROK(klawisz(Qt::Key_Return));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(przelewy->grid()));
    const qint64 bapbk = ile("SELECT count(*) FROM bapbk");
    KROK(alt(Qt::Key_N));
    QPointer<transfers::dokBAPBK> przelew = aktywne<transfers::dokBAPBK>("dokBAPBK");
    QVERIFY(przelew);
    KROK(alt(Qt::Key_K));
    KROK(fokus("txtKwota"));
    KROK(pisz(QStringLiteral("99,00")));
    // From "Kwota" past the date and the payee's fields to "...".
    for (int i = 0; i < 8; ++i)
        KROK(klawisz(Qt::Key_Tab));
    KROK(fokus("cmdWpiszKon"));
    KROK(klawisz(Qt::Key_Space));
    wybor = aktywne<dictionaries::dajSWKON>("dajSWKON");
    QVERIFY(wybor);
    KROK(alt(Qt::Key_Z));
    KROK(fokus("txtNazwa"));
    KROK(wpisz(QStringLiteral("Przeds")));
    KROK(klawisz(Qt::Key_Return));
    QTRY_COMPARE(wybor->DataSource()->rowCount(), 1);
    KROK(alt(Qt::Key_W));
    QTRY_VERIFY(przelew->isActiveWindow());
    KROK(fokus("txtTytul"));
    KROK(pisz(QStringLiteral("Energia")));
    KROK(klawisz(Qt::Key_Return, Qt::ControlModifier));
    QTRY_VERIFY2(!przelew || !przelew->isVisible(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(ile("SELECT count(*) FROM bapbk"), bapbk + 1);
    QCOMPARE(ile("SELECT Kwota FROM bapbk WHERE Tytulem = 'Energia'"), 990000);
    QCOMPARE(boxes.texts(), QStringList());
    // The next transfer starts at its first field, not at "Tytułem" where
    // the last one ended.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(przelewy->grid()));
    KROK(alt(Qt::Key_N));
    przelew = aktywne<transfers::dokBAPBK>("dokBAPBK");
    QVERIFY(przelew);
    KROK(fokus("txtNumer"));
    // Amount and title typed; the contractors (Ctrl+K after the window
    // manager's Alt+Tab) put the transfer aside; the transfers' New brings
    // it back as it was.
    KROK(alt(Qt::Key_K));
    KROK(fokus("txtKwota"));
    KROK(pisz(QStringLiteral("321")));
    KROK(alt(Qt::Key_T));
    KROK(fokus("txtTytul"));
    KROK(pisz(QStringLiteral("Czynsz")));
    QApplication::setActiveWindow(mdi);
    QTRY_VERIFY(mdi->isActiveWindow());
    KROK(klawisz(Qt::Key_K, Qt::ControlModifier));
    QVERIFY(lista("karSWKON"));
    QTRY_VERIFY(!przelew || !przelew->isVisible());
    KROK(zMenu(Qt::Key_K, QStringLiteral("Przelewy &bankowe")));
    QTRY_VERIFY(przelewy->isAncestorOf(QApplication::focusWidget()));
    KROK(alt(Qt::Key_Right));
    QCOMPARE(lista("karBAPBK"), przelewy);
    KROK(alt(Qt::Key_N));
    QCOMPARE(aktywne<transfers::dokBAPBK>("dokBAPBK"), przelew.data());
    QCOMPARE(przelew->windowTitle(), QStringLiteral("Przelew [Nowy]"));
    QCOMPARE(przelew->txtKwota->money(), platform::Money::fromUnits(321));
    QCOMPARE(przelew->txtTytul->toPlainText(), QStringLiteral("Czynsz"));
    QCOMPARE(boxes.texts(), QStringList());
    // Let go with Esc, answered "Nie".
    boxes.odpowiedz = core::MessageBox::No;
    KROK(klawisz(Qt::Key_Escape));
    QTRY_VERIFY(!przelew || !przelew->isVisible());
    QCOMPARE(boxes.texts(), QStringList{forms_common::kPytanieZmiany});
    boxes.shown.clear();
    boxes.odpowiedz = core::MessageBox::Ok;
    QCOMPARE(ile("SELECT count(*) FROM bapbk"), bapbk + 1);

    // ---- the settlements window: cash taken for the second invoice
    QTRY_VERIFY(mdi->isActiveWindow());
    KROK(klawisz(Qt::Key_R, Qt::ControlModifier));
    KarOkno *rozrachunki = lista("karKAROZ");
    QVERIFY(rozrachunki);
    QTableView *g = rozrachunki->grid();
    KROK(klawisz(Qt::Key_Home, Qt::ControlModifier));
    auto numer = [g] { return g->currentIndex().siblingAtColumn(cash::KolRozNumer).data().toString(); };
    for (int i = 0; i < g->model()->rowCount() && numer() != QLatin1String("FV 2"); ++i)
        KROK(klawisz(Qt::Key_Down));
    QCOMPARE(numer(), QStringLiteral("FV 2"));
    {
        NaMenu menu([](QMenu *m) {
            zPodmenu(m, QStringLiteral("Przyjmij gotówkę..."), QStringLiteral("Kasa główna"));
        });
        KROK(klawisz(Qt::Key_F10, Qt::ShiftModifier));
        QTRY_VERIFY(menu.zrobione());
    }
    QTRY_VERIFY(FormFind(QStringLiteral("dokKADOK")));
    KROK(poPopupie(FormFind(QStringLiteral("dokKADOK"))));
    QPointer<cash::dokKADOK> gotowka = aktywne<cash::dokKADOK>("dokKADOK");
    QVERIFY(gotowka);
    QCOMPARE(gotowka->cmbZNumer->value().toString(), QStringLiteral("FV 2"));
    // The amount and the contractor come from the invoice; the operation
    // is the user's.
    QCOMPARE(gotowka->txtKwota->money(), platform::Money::fromUnits(300));
    KROK(fokus("cmbDok"));
    KROK(klawisz(Qt::Key_Tab));
    KROK(fokus("cmbOperacja"));
    KROK(zListy(QStringLiteral("Wpłata od odbiorcy")));
    KROK(klawisz(Qt::Key_Return, Qt::ControlModifier));
    QTRY_VERIFY2(!gotowka || !gotowka->isVisible(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(ile("SELECT Ma FROM kadok WHERE ZRodzaj = 'SPR' AND ZNumer = 'FV 2'"), 3000000);
    QCOMPARE(ile("SELECT Zaplacono FROM fadok WHERE Indrsp = 3 AND Numer = 'FV 2'"), 3000000);
    QCOMPARE(boxes.texts(), QStringList());

    // ---- the month's cash documents in the print dialog and its preview:
    // the pages, the platform's print dialog and closing, by keys alone
    reports::ReportPrintDialogSet({});
    QTRY_VERIFY(mdi->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rozrachunki->grid()));
    // In the settlements window Alt+K leads to the filter "Nazwa kontrahenta"
    // first; pressed again there it opens "Kartoteka".
    KROK(alt(Qt::Key_K));
    KROK(fokus("txtNazkon"));
    KROK(zMenu(Qt::Key_K, QStringLiteral("Dokumenty kasowe (KP,KW)")));
    QVERIFY(lista("karKADOK"));
    KROK(klawisz(Qt::Key_P, Qt::ControlModifier));
    QTRY_VERIFY(reports::rapPrint::Otwarty() && reports::rapPrint::Otwarty()->isActiveWindow());
    QPointer<reports::rapPrint> druk = reports::rapPrint::Otwarty();
    int stronPodgladu = 0;
    {
        NaModalnym<reports::rapView> podglad([&](reports::rapView *v) {
            stronPodgladu = v->stron();
            KROK(klawisz(Qt::Key_End));
            QCOMPARE(v->strona(), v->stron() - 1);
            KROK(klawisz(Qt::Key_Home));
            QCOMPARE(v->strona(), 0);
            KROK(klawisz(Qt::Key_PageDown));
            QCOMPARE(v->strona(), std::min(1, v->stron() - 1));
            KROK(klawisz(Qt::Key_PageUp));
            QCOMPARE(v->strona(), 0);
            {
                NaModalnym<QPrintDialog> drukowanie([](QPrintDialog *p) { QTest::keyClick(p, Qt::Key_Escape); });
                KROK(klawisz(Qt::Key_P, Qt::ControlModifier));
                QVERIFY(drukowanie.zrobione());
            }
            KROK(poPopupie(v));
            KROK(klawisz(Qt::Key_Escape));
        });
        KROK(alt(Qt::Key_O));
        QTRY_VERIFY(podglad.zrobione());
    }
    QVERIFY(stronPodgladu > 0);
    QTRY_VERIFY(druk && druk->isVisible());
    KROK(poPopupie(druk));
    KROK(klawisz(Qt::Key_Escape));
    QTRY_VERIFY(!druk);
    QCOMPARE(boxes.texts(), QStringList());

    // ---- a purchase invoice paid by a transfer, chosen with the
    // context-menu key (the desktop sends its context-menu event too): the
    // transfer opens with the keys, and no other menu comes up over it
    // (the window manager gives the keys back to the window under the
    // closed dialog)
    KROK(poPopupie(mdi));
    KROK(klawisz(Qt::Key_R, Qt::ControlModifier));
    // Back with its keys in a filter box: Alt+Right leads to the list.
    QTRY_VERIFY(rozrachunki->isAncestorOf(QApplication::focusWidget()));
    KROK(alt(Qt::Key_Right));
    QCOMPARE(lista("karKAROZ"), rozrachunki);
    const QString zakup = QStringLiteral("2/%1/%2").arg(dzis.month(), 2, 10, QLatin1Char('0')).arg(dzis.year());
    auto wiersz = [g] {
        return g->currentIndex().siblingAtColumn(cash::KolRozRodzaj).data().toString() + u' '
            + g->currentIndex().siblingAtColumn(cash::KolRozNumer).data().toString();
    };
    KROK(klawisz(Qt::Key_Home, Qt::ControlModifier));
    for (int i = 0; i < g->model()->rowCount() && wiersz() != QStringLiteral("ZAK ") + zakup; ++i)
        KROK(klawisz(Qt::Key_Down));
    QCOMPARE(wiersz(), QStringLiteral("ZAK ") + zakup);
    bool wybrano = false;
    ObceMenu obce(wybrano);
    {
        NaMenu menu([&](QMenu *m) {
            zPodmenu(m, QStringLiteral("Utwórz przelew..."), QStringLiteral("Przelewy"), &wybrano);
        });
        KROK(klawiszMenu(ZdarzenieMenu::Przed));
        QTRY_VERIFY(menu.zrobione());
    }
    QTRY_VERIFY(wybrano);
    przelew = aktywne<transfers::dokBAPBK>("dokBAPBK");
    QVERIFY(przelew);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(obce.widziane(), QStringList());
    QVERIFY(przelew->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(przelew->cmbZNumer->value().toString(), zakup);
    // Part of the invoice now.
    KROK(alt(Qt::Key_K));
    KROK(fokus("txtKwota"));
    KROK(wpisz(QStringLiteral("500,00")));
    QCOMPARE(przelew->txtKwota->money(), platform::Money::fromUnits(500));

    // ---- "Zakończ" from the menu bar reached with F10, answered "Anuluj":
    // the program and every window stay as they were
    QStringList okna;
    for (QWidget *w : forms_common::LoadedForms())
        okna << w->objectName();
    // The window manager's Alt+Tab.
    QApplication::setActiveWindow(mdi);
    QTRY_VERIFY(mdi->isActiveWindow());
    KROK(klawisz(Qt::Key_F10));
    QTRY_VERIFY(mdi->menuBar()->activeAction());
    QCOMPARE(mdi->menuBar()->activeAction()->text(), QStringLiteral("&Baza"));
    KROK(klawisz(Qt::Key_Down));
    QMenu *baza = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        baza = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return baza && baza->isVisible();
    }));
    QVERIFY(doPozycji(baza, QStringLiteral("&Zakończ")));
    boxes.odpowiedz = core::MessageBox::Cancel;
    QTest::keyClick(baza, Qt::Key_Return);
    QTRY_COMPARE(boxes.texts(), QStringList{forms_common::kPytanieZmiany});
    QVERIFY(mdi->isVisible());
    QStringList zostaly;
    for (QWidget *w : forms_common::LoadedForms())
        zostaly << w->objectName();
    QCOMPARE(zostaly, okna);
    QVERIFY(przelew && przelew->isVisible());
    QCOMPARE(przelew->txtKwota->money(), platform::Money::fromUnits(500));
    QCOMPARE(ile("SELECT count(*) FROM bapbk"), bapbk + 1);
}

QTEST_MAIN(TstMiesiacKlawiatura)
#include "tst_miesiac_klawiatura.moc"
