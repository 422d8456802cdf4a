// The keyboard of the program over the main window with a list window
// open: the program's commands own their shortcuts over the child window's
// own, the list window's access letters win over the menu bar's, a list
// opened by its command has the focus in its grid, every modal box gives
// the focus back to where the user was, and every list window and picker of
// the program routes Alt+Right, Alt+Left and Enter in its filters the same
// way and shows its register combo.

#include "core/forms/dlgBazaHaslo.h"
#include "core/forms/dlgError.h"
#include "core/forms/dlgUserHaslo.h"
#include "core/forms/dlgUserLista.h"
#include "core/baza.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "core/logowanie.h"
#include "bank/forms/karBADOK.h"
#include "bank/forms/karBAPOZ.h"
#include "cash/forms/karKADOK.h"
#include "cash/forms/karKARAP.h"
#include "cash/forms/karKAROZ.h"
#include "dictionaries/dajSWBIO.h"
#include "dictionaries/dokSWBIO.h"
#include "dictionaries/dajSWKON.h"
#include "dictionaries/karSWKON.h"
#include "fixtures/zalogowany.h"
#include "transfers/forms/dajBAPBK.h"
#include "transfers/forms/karBAPBK.h"
#include "fixtures/testenv.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "karTEST.h"
#include "main_window/frmAbout.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "platform/settings/settingsstore.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QtTest>

using namespace forms_common;
using fixture::karTEST;
using main_window::mdiMenu;
using platform::controls::WolCombo;

class TstKlawiatura : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void skrotyProgramuWygrywajaZOknemPotomnym();
    void literyDostepuOknaListy_data();
    void literyDostepuOknaListy();
    void fokusPoOknieModalnym_data();
    void fokusPoOknieModalnym();
    void tytulPytaniaCaly_data();
    void tytulPytaniaCaly();
    void polecenieListyZaAktywnymOknem_data();
    void polecenieListyZaAktywnymOknem();
    void oknoBezFokusuAktywnePoDialogu();
    void ramkiDialogow_data();
    void ramkiDialogow();
    void trasyKlawiszyOkienList_data();
    void trasyKlawiszyOkienList();

private:
    karTEST *otworz(const QString &nazwa = QStringLiteral("karTEST"));

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<core::KontekstStaly> m_kontekst;
    std::unique_ptr<core::KontekstZakres> m_zakres;
    QPointer<mdiMenu> m_mdi;
};

void TstKlawiatura::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    fixture::createFx(m_env->db(), 20);
    m_kontekst = std::make_unique<core::KontekstStaly>(&m_env->db());
    m_zakres = std::make_unique<core::KontekstZakres>(*m_kontekst);
}

void TstKlawiatura::cleanupTestCase()
{
    m_zakres.reset();
    m_kontekst.reset();
    m_env.reset();
}

void TstKlawiatura::init()
{
    platform::settings::SettingsStore::instance().deleteTree(core::ProgramKluczBiezacy());
    core::RegPakietKeyCreate();
    m_mdi = new mdiMenu;
    m_mdi->setComboDatabase(&m_env->db());
    m_mdi->resize(1000, 700);
    m_mdi->show();
    QApplication::setActiveWindow(m_mdi);
    QVERIFY(QTest::qWaitForWindowActive(m_mdi));
}

void TstKlawiatura::cleanup()
{
    core::ErrorPresenterSet({});
    for (QWidget *w : LoadedForms())
        if (w != m_mdi)
            delete FormFrame(w);
    delete m_mdi;
}

// The list window as its menu command opens it: the keys go to its grid at
// once.
karTEST *TstKlawiatura::otworz(const QString &nazwa)
{
    auto *w = static_cast<karTEST *>(
        FormOpen(nazwa, [nazwa] { return new karTEST(KarOkno::Rodzaj::Kartoteka, nazwa); }));
    if (!w)
        return nullptr;
    QApplication::setActiveWindow(m_mdi);
    if (!QTest::qWaitForWindowActive(m_mdi))
        return nullptr;
    return w;
}

// Ctrl+W is "Kopiuj wiersze", not the child window's Close; the child
// closes with Ctrl+F4.
void TstKlawiatura::skrotyProgramuWygrywajaZOknemPotomnym()
{
    karTEST *w = otworz();
    QVERIFY(w);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->grid()));
    QAction *kopiuj = m_mdi->menuCommand(QStringLiteral("mnuEdycjaKopiujWiersze"));
    QVERIFY(kopiuj->isEnabled());
    QSignalSpy uruchomione(kopiuj, &QAction::triggered);
    QTest::keyClick(w->grid(), Qt::Key_W, Qt::ControlModifier);
    QTRY_COMPARE(uruchomione.count(), 1);
    QVERIFY(FormFind(QStringLiteral("karTEST")));

    QPointer<QMdiSubWindow> ramka = qobject_cast<QMdiSubWindow *>(FormFrame(w));
    QVERIFY(ramka);
    QTest::keyClick(w->grid(), Qt::Key_F4, Qt::ControlModifier);
    QTRY_VERIFY(!ramka);
    QVERIFY(!FormFind(QStringLiteral("karTEST")));
}

void TstKlawiatura::literyDostepuOknaListy_data()
{
    QTest::addColumn<int>("klawisz");
    QTest::addColumn<QString>("przycisk");
    // "&Narzędzia" and "&Pomoc" of the menu bar share these letters.
    QTest::newRow("Alt+N Nowy") << int(Qt::Key_N) << QStringLiteral("cmdNowy");
    QTest::newRow("Alt+P Popraw") << int(Qt::Key_P) << QStringLiteral("cmdPopraw");
    QTest::newRow("Alt+U Usuń") << int(Qt::Key_U) << QStringLiteral("cmdUsun");
}

// The active list window's button with the access letter is pressed, also
// when the menu bar has a title with the same letter.
void TstKlawiatura::literyDostepuOknaListy()
{
    QFETCH(int, klawisz);
    QFETCH(QString, przycisk);
    karTEST *w = otworz();
    QVERIFY(w);
    auto *b = w->findChild<QPushButton *>(przycisk);
    QVERIFY(b);
    QSignalSpy klik(b, &QPushButton::clicked);
    QTest::keyClick(w->grid(), Qt::Key(klawisz), Qt::AltModifier);
    QTRY_COMPARE(klik.count(), 1);
    QVERIFY(!m_mdi->menuBar()->activeAction());
}

void TstKlawiatura::fokusPoOknieModalnym_data()
{
    QTest::addColumn<bool>("blad");
    QTest::addColumn<bool>("osobneOkno");
    QTest::newRow("komunikat, okno listy") << false << false;
    QTest::newRow("Błąd programu, okno listy") << true << false;
    QTest::newRow("komunikat, okno nad głównym") << false << true;
    QTest::newRow("Błąd programu, okno nad głównym") << true << true;
}

// After a message box or the error dialog (both owned by the main window)
// the focus is back in the window and control the user was in, so Esc,
// Enter and the access letters work without a click: a field of a list
// window, or of a window of its own over the main window (an editor, the
// find dialog).
void TstKlawiatura::fokusPoOknieModalnym()
{
    QFETCH(bool, blad);
    QFETCH(bool, osobneOkno);
    karTEST *w = otworz();
    QVERIFY(w);
    QWidget okno(m_mdi, Qt::Window);
    auto *pole = new QLineEdit(&okno);
    QWidget *cel = w->txtNazwa;
    if (osobneOkno) {
        okno.show();
        QApplication::setActiveWindow(&okno);
        QVERIFY(QTest::qWaitForWindowActive(&okno));
        cel = pole;
    }
    cel->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), cel);
    QString tytul;
    QStringList przyciski;
    // Answers the box as the user does, once it is up.
    QTimer zamknij;
    zamknij.setInterval(20);
    connect(&zamknij, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            tytul = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                przyciski << b->text();
            box->button(QMessageBox::No)->click();
        } else if (auto *dlg = qobject_cast<core::dlgError *>(QApplication::activeModalWidget())) {
            tytul = dlg->windowTitle();
            dlg->cmdOK_Click();
        }
    });
    zamknij.start();
    if (blad)
        core::ErrorReport(core::ErrorInfo{5, core::ProgramTytul(), QStringLiteral("Próba")}, QStringLiteral("test"));
    else
        core::RozmowaOkna().pytanieTakNieAnuluj(core::MessageBox::Question, core::ProgramTytul(),
                                                QStringLiteral("Pytanie?"), core::MessageBox::Yes);
    zamknij.stop();
    QCOMPARE(tytul, blad ? QStringLiteral("Błąd programu") : core::ProgramTytul());
    if (!blad) {
        przyciski.sort();
        QCOMPARE(przyciski, (QStringList{"&Anuluj", "&Nie", "&Tak"}));
    }
    QTRY_COMPARE(QApplication::activeWindow(), cel->window());
    QTRY_COMPARE(QApplication::focusWidget(), cel);
}

void TstKlawiatura::tytulPytaniaCaly_data()
{
    QTest::addColumn<QString>("tytul");
    QTest::addColumn<QString>("pytanie");
    QTest::newRow("zamknięcie danych kontrahenta") << "Dane kontrahenta: NOWAKOWSKI"
                                                   << "Dane zostały zmienione. Zapisać zmiany?";
    QTest::newRow("długi symbol, krótkie pytanie") << "Dane kontrahenta: PRZEDSIĘBIORSTWO HANDLOWE NOWAKOWSKI"
                                                   << "Zapisać zmiany?";
    QTest::newRow("krótkie pytanie") << "Wyciąg bankowy [Poprawa]" << "Zapisać zmiany w dokumencie Nr 5?";
    QTest::newRow("krótki tytuł") << "Pelikor" << "Dane zostały zmienione. Zapisać zmiany?";
}

// A question whose title is longer than its text shows the title whole: the
// box is as wide as the title in the frame's bold font, with room beside it
// for the frame's icon and its three buttons.
void TstKlawiatura::tytulPytaniaCaly()
{
    QFETCH(QString, tytul);
    QFETCH(QString, pytanie);
    QString widziany;
    int szerokosc = 0;
    QTimer odpowiedz;
    odpowiedz.setInterval(20);
    connect(&odpowiedz, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        widziany = box->windowTitle();
        szerokosc = box->width();
        box->button(QMessageBox::Cancel)->click();
    });
    odpowiedz.start();
    const auto odp = core::RozmowaOkna().pytanieTakNieAnuluj(core::MessageBox::Question, tytul, pytanie,
                                                              core::MessageBox::Yes);
    odpowiedz.stop();
    QCOMPARE(odp, core::MessageBox::Cancel);
    QCOMPARE(widziany, tytul);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // The frame's icon and its buttons for minimising, maximising and closing.
    const int ramka = 4 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QVERIFY2(szerokosc >= QFontMetrics(font).horizontalAdvance(tytul) + ramka,
             qPrintable(QStringLiteral("%1 < %2 + %3").arg(szerokosc).arg(QFontMetrics(font).horizontalAdvance(tytul)).arg(ramka)));
}

void TstKlawiatura::polecenieListyZaAktywnymOknem_data()
{
    QTest::addColumn<int>("okien");
    QTest::addColumn<bool>("zmaksymalizowane");
    QTest::addColumn<QString>("polecenie");
    for (int okien : {1, 2})
        for (bool max : {true, false})
            for (const char *polecenie : {"mnuOknoKaskada", "mnuOknoPoziomo", "mnuOknoPionowo"})
                QTest::addRow("%d okno/a, %s, %s", okien, max ? "zmaksymalizowane" : "normalne", polecenie)
                    << okien << max << QString::fromLatin1(polecenie);
}

// The list commands (menu and tool bar) follow the active child window
// through "Okno > Kaskada" and the tiling, maximised or not, and through a
// switch between list windows in either order: on while a list window is
// active, off while another child window is.
void TstKlawiatura::polecenieListyZaAktywnymOknem()
{
    QFETCH(int, okien);
    QFETCH(bool, zmaksymalizowane);
    QFETCH(QString, polecenie);
    // A user who may print, logged in to a writable database: the print
    // commands follow the list too.
    fixture::Zalogowany drukujacy(QStringLiteral("JK"), QStringLiteral("W"));
    QVERIFY(core::BaseConnect(m_env->databasePath(), m_env->password(), false, false));
    auto rozlacz = qScopeGuard([] {
        core::BaseDisconnect();
        core::BazaLista.clear();
    });
    core::BazaLista = {{QStringLiteral("Firma"), m_env->databasePath(), m_env->password(), false, QStringLiteral("JK")}};
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->addEntry(QStringLiteral("Firma"), m_env->databasePath());
    m_mdi->cmbBaza->setListIndex(0);
    m_mdi->cmbBaza->setBlockClick(false);
    QList<QPointer<karTEST>> listy;
    for (int i = 0; i < okien; ++i) {
        listy << otworz(i == 0 ? QStringLiteral("karTEST") : QStringLiteral("karTEST%1").arg(i + 1));
        QVERIFY(listy.last());
    }
    QMdiArea *area = m_mdi->mdiArea();
    for (QMdiSubWindow *s : area->subWindowList())
        zmaksymalizowane ? s->showMaximized() : s->showNormal();
    const QStringList menu{"mnuKarZnajdz", "mnuKarFiltr", "mnuEdycjaZaznaczWiersze", "mnuEdycjaKopiujWiersze",
                           "mnuBazaDrukuj", "mnuRSFiltr", "mnuRSDrukuj"};
    auto stan = [&](bool wlaczone) {
        QStringList zle;
        for (const QString &n : menu)
            if (m_mdi->menuCommand(n)->isEnabled() != wlaczone)
                zle << n;
        for (QAction *b : m_mdi->toolButtons())
            if ((b->toolTip() == QLatin1String("Filtr...") || b->toolTip() == QLatin1String("Drukuj..."))
                && b->isEnabled() != wlaczone)
                zle << b->toolTip();
        return zle;
    };
    QTRY_COMPARE(stan(true), QStringList());

    m_mdi->runCommand(polecenie);
    QTRY_VERIFY(area->activeSubWindow());
    QTRY_COMPARE(stan(true), QStringList());
    // Each list window in turn, back and forth.
    for (int runda = 0; runda < 2; ++runda)
        for (const QPointer<karTEST> &w : std::as_const(listy)) {
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormFrame(w)));
            QTRY_COMPARE(stan(true), QStringList());
        }

    // Another kind of child window takes the commands away; a list window
    // brought back gives them back.
    auto *inne = FormOpen(QStringLiteral("frmInne"), [] { return new QWidget; });
    QVERIFY(inne);
    QTRY_COMPARE(area->activeSubWindow(), qobject_cast<QMdiSubWindow *>(FormFrame(inne)));
    QTRY_COMPARE(stan(false), QStringList());
    m_mdi->runCommand(polecenie);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(FormFrame(listy.first())));
    QTRY_COMPARE(stan(true), QStringList());
}

// A dialog over a window that has no focused control (the login over the
// main window just shown) leaves that window active when it closes, so the
// keys reach it without a click.
void TstKlawiatura::oknoBezFokusuAktywnePoDialogu()
{
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    QVERIFY(!QApplication::focusWidget());
    QTimer anuluj;
    anuluj.setInterval(20);
    connect(&anuluj, &QTimer::timeout, this, [] {
        if (auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget()))
            dlg->reject();
    });
    anuluj.start();
    QVERIFY(!core::Rozmowa(m_mdi).tekst(QStringLiteral("Tytuł"), QStringLiteral("Tekst:"), QString()));
    anuluj.stop();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(m_mdi));
}

void TstKlawiatura::ramkiDialogow_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *d : {"dlgUserLista", "dlgUserHaslo", "dlgBazaHaslo", "frmAbout", "dlgError"})
        QTest::newRow(d) << QString::fromLatin1(d);
}

// The fixed-frame dialogs ask the window manager for a dialog frame with
// only a close button and keep their size: neither resized nor maximised.
void TstKlawiatura::ramkiDialogow()
{
    QFETCH(QString, dialog);
    std::unique_ptr<QDialog> d;
    if (dialog == QLatin1String("dlgUserLista"))
        d = std::make_unique<core::dlgUserLista>(m_mdi);
    else if (dialog == QLatin1String("dlgUserHaslo"))
        d = std::make_unique<core::dlgUserHaslo>(m_mdi);
    else if (dialog == QLatin1String("dlgBazaHaslo"))
        d = std::make_unique<core::dlgBazaHaslo>(m_mdi);
    else if (dialog == QLatin1String("frmAbout"))
        d = std::make_unique<main_window::frmAbout>(m_mdi);
    else
        d = std::make_unique<core::dlgError>(m_mdi);
    d->setModal(false);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    const Qt::WindowFlags flags = d->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(d->minimumSize(), d->maximumSize());
    d->hide();
}

void TstKlawiatura::trasyKlawiszyOkienList_data()
{
    QTest::addColumn<QString>("okno");
    QTest::addColumn<QString>("pierwszyFiltr");   // empty: Alt+Left leaves the focus
    QTest::addColumn<QString>("poleWybierz");     // a filter box where Enter is "Wybierz"
    QTest::addColumn<QString>("rejestr");         // the main window's combo; empty: unchanged
    QTest::newRow("karKADOK") << "karKADOK" << "cmbDokument" << "txtNazkon" << "cmbKasaRejestr";
    QTest::newRow("karKARAP") << "karKARAP" << "txtNumer" << "txtUwagi" << "cmbKasaRejestr";
    QTest::newRow("karBADOK") << "karBADOK" << "txtNumer" << "txtUwagi" << "cmbBankRejestr";
    QTest::newRow("karBAPOZ") << "karBAPOZ" << "cmbOperacja" << "txtNazkon" << "cmbBankRejestr";
    QTest::newRow("karBAPBK") << "karBAPBK" << "cmbRodzaj" << "txtDotyczy" << "cmbPbkRejestr";
    QTest::newRow("karKAROZ") << "karKAROZ" << "" << "txtNazkon" << "";
    QTest::newRow("karSWKON") << "karSWKON" << "cmbGrupa" << "txtNazwa" << "";
    QTest::newRow("dajSWKON") << "dajSWKON" << "cmbGrupa" << "txtUlica" << "";
    QTest::newRow("dajSWBIO") << "dajSWBIO" << "cmbGrupa" << "txtNIP" << "";
    QTest::newRow("dajBAPBK") << "dajBAPBK" << "cmbRejestr" << "txtTytulem" << "";
}

// Every list window and picker, driven by real keys: Alt+Right from a
// filter box puts the focus in the grid, Alt+Left from the grid on the
// first filter, Enter in a filter box presses "Wybierz"; a list window
// shows its register combo in the main window; a picker goes to its grid
// with Ctrl+Alt+Down and closes with Esc.
void TstKlawiatura::trasyKlawiszyOkienList()
{
    QFETCH(QString, okno);
    QFETCH(QString, pierwszyFiltr);
    QFETCH(QString, poleWybierz);
    QFETCH(QString, rejestr);
    QStringList komunikaty;
    core::KomunikatPresenterSet([&](core::MessageBox::Icon, const QString &, const QString &text,
                                    core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        komunikaty << text;
        return core::MessageBox::Ok;
    });
    auto bezKomunikatow = qScopeGuard([] { core::KomunikatPresenterSet({}); });
    // Another register combo shows first: the window's own must replace it.
    const QString inny = rejestr == QLatin1String("cmbBankRejestr") ? QStringLiteral("cmbKasaRejestr")
                                                                     : QStringLiteral("cmbBankRejestr");
    m_mdi->RejestrComboShow(inny);

    QWidget wywolujacy;
    KarOkno *w = nullptr;
    if (okno == QLatin1String("karKADOK"))
        w = cash::DokumentyKasoweOtworz();
    else if (okno == QLatin1String("karKARAP"))
        w = cash::RaportyKasoweOtworz();
    else if (okno == QLatin1String("karBADOK"))
        w = bank::WyciagiBankoweOtworz();
    else if (okno == QLatin1String("karBAPOZ"))
        w = bank::OperacjeBankoweOtworz();
    else if (okno == QLatin1String("karBAPBK"))
        w = transfers::karBAPBK::Otworz();
    else if (okno == QLatin1String("karKAROZ"))
        w = cash::RozrachunkiOtworz();
    else if (okno == QLatin1String("karSWKON"))
        w = dictionaries::KontrahenciOtworz();
    else if (okno == QLatin1String("dajSWKON"))
        w = dictionaries::dajSWKON::Pokaz(&wywolujacy);
    else if (okno == QLatin1String("dajSWBIO"))
        w = dictionaries::dajSWBIO::Otworz(&wywolujacy);
    else
        w = transfers::dajBAPBK::Otworz(&wywolujacy, 0);
    QVERIFY(w);
    QPointer<KarOkno> okienko = w;
    auto zamknij = qScopeGuard([okienko] {
        if (okienko && okienko->rodzaj() == KarOkno::Rodzaj::Wybor)
            delete okienko;
    });
    QWidget *okna = w->window();
    okna->show();
    QApplication::setActiveWindow(okna);
    QVERIFY(QTest::qWaitForWindowActive(okna));

    if (!rejestr.isEmpty())
        QTRY_VERIFY(!m_mdi->findChild<WolCombo *>(rejestr)->isHidden());
    for (const char *c : {"cmbKasaRejestr", "cmbBankRejestr", "cmbPbkRejestr"}) {
        const QString nazwa = QString::fromLatin1(c);
        const QString widoczny = rejestr.isEmpty() ? inny : rejestr;
        QCOMPARE(m_mdi->findChild<WolCombo *>(nazwa)->isHidden(), nazwa != widoczny);
    }

    auto *pole = w->findChild<QLineEdit *>(poleWybierz);
    QVERIFY(pole);
    auto *wybierz = w->findChild<QPushButton *>(QStringLiteral("cmdWybierz"));
    QVERIFY(wybierz);
    QSignalSpy klik(wybierz, &QPushButton::clicked);
    pole->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pole));
    QTest::keyClick(pole, Qt::Key_Return);
    QTRY_COMPARE(klik.count(), 1);

    QTest::keyClick(pole, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->grid()));
    QTest::keyClick(w->grid(), Qt::Key_Left, Qt::AltModifier);
    if (pierwszyFiltr.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->grid()));
    } else {
        QWidget *filtr = w->findChild<QWidget *>(pierwszyFiltr);
        QVERIFY(filtr);
        QTRY_COMPARE(QApplication::focusWidget(), filtr);
        QTest::keyClick(filtr, Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->grid()));
    }
    if (w->rodzaj() == KarOkno::Rodzaj::Wybor) {
        pole->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pole));
        QTest::keyClick(pole, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->grid()));
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QTRY_VERIFY(!okienko || !okienko->isVisible());
    }
    QCOMPARE(komunikaty, QStringList());
}

QTEST_MAIN(TstKlawiatura)
#include "tst_klawiatura.moc"
