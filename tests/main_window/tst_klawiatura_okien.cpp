// The program's windows by keyboard alone, over the demo company: the
// header's register and month combos have their letters and give the keys
// back to the list, the grid's context menu opens on Shift+F10 and the
// context-menu key (once, whatever the desktop sends with the key) and its
// hand-overs give the keys to their editors, F10 opens the menu bar as Alt
// alone does, the list window's letters win over the menu bar from
// the header too, a picker's letters are its own and the focus after a
// picker or a closing dialog lands on the next field to fill, each
// letter of a window belongs to one control and reaches it, every window's
// letters reach their controls while an Alt+letter types nothing into a
// field, a list brought forward by its command has the keys in its grid,
// and the print dialog a save opens has the keys until it closes.

#include "admin/dlgBazaFirma.h"
#include "admin/dlgBazaRejestr.h"
#include "admin/dlgBazaUzyt.h"
#include "admin/dlgBazaWlas.h"
#include "admin/dlgImport.h"
#include "bank/forms/dokBADOK.h"
#include "bank/forms/dokBAPOZ.h"
#include "cash/forms/dokKADOK.h"
#include "cash/forms/dokKARAP.h"
#include "cash/forms/karKAROZ.h"
#include "cash/rozrachunki.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/forms/dlgBazaHaslo.h"
#include "core/forms/dlgUserHaslo.h"
#include "core/forms/dlgUserLista.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowatest.h"
#include "dictionaries/dajSWBIO.h"
#include "dictionaries/dajSWKON.h"
#include "dictionaries/dokSWBIO.h"
#include "dictionaries/dokSWKON.h"
#include "dictionaries/sloDBOKO.h"
#include "dictionaries/sloSWDNI.h"
#include "dictionaries/sloSWFPL.h"
#include "dictionaries/sloSWGKO.h"
#include "dictionaries/sloSWOPB.h"
#include "dictionaries/sloSWOPK.h"
#include "dictionaries/sloSWRCH.h"
#include "dictionaries/sloSWUSK.h"
#include "dictionaries/sloSWWKS.h"
#include "fixtures/zalogowany.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/filters/dlgFiltrEdycja.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/frmInput.h"
#include "forms_common/windows/literydostepu.h"
#include "forms_common/windows/windowregistry.h"
#include "klawiaturatest.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolnumber.h"
#include "registers/forms/dlgParRejBank.h"
#include "registers/forms/dlgParRejKasa.h"
#include "registers/forms/dlgParRejPbk.h"
#include "registers/forms/dlgTestSpojnosci.h"
#include "registers/forms/dlgZamMies.h"
#include "registers/forms/kreRejBank.h"
#include "registers/forms/kreRejKasa.h"
#include "registers/forms/kreRejPbk.h"
#include "reports/rapExport.h"
#include "reports/rapIdent.h"
#include "reports/rapParMargin.h"
#include "reports/rapParStyl.h"
#include "reports/rapPrint.h"
#include "transfers/forms/dajBAPBK.h"
#include "transfers/forms/dokBAPBK.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QAbstractButton>
#include <QtTest>
#include <functional>
#include <optional>

using forms_common::FormFind;
using forms_common::KarOkno;
using main_window::mdiMenu;
using platform::controls::WolCombo;
using namespace klawiatura;

namespace {

enum class Edytor { Wyciag, DokumentKasowy, RaportKasowy };
// Where the editor is opened: its list's New, or the settlements window's
// hand-over (a statement: a new one, or the register's last one).
enum class Skad { Lista, Przekazanie, PrzekazanieOstatni };

} // namespace

namespace {
QStringList stanPol(const QWidget *okno);
QString stanPola(const QWidget *w);
} // namespace

Q_DECLARE_METATYPE(Edytor)
Q_DECLARE_METATYPE(Skad)
Q_DECLARE_METATYPE(std::function<QWidget *(QWidget *, platform::db::Database &)>)

class TstKlawiaturaOkien : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void naglowekKlawiszami();
    void menuKontekstoweKlawiszem_data();
    void menuKontekstoweKlawiszem();
    void przekazanieKlawiszem_data();
    void przekazanieKlawiszem();
    void f10PasekMenu_data();
    void f10PasekMenu();
    void listaPonownieZKlawiszamiWSiatce_data();
    void listaPonownieZKlawiszamiWSiatce();
    void literaListyZNaglowka_data();
    void literaListyZNaglowka();
    void literaFiltraIMenu_data();
    void literaFiltraIMenu();
    void escapeZamykaOperacje();
    void literyWyboruKontrahenta_data();
    void literyWyboruKontrahenta();
    void literyRaportuKasowego();
    void fokusPoOknieOperacji();
    void rodzajPrzelewuAltDown();
    void literyOkien_data();
    void literyOkien();
    void literaJednejKontrolki_data();
    void literaJednejKontrolki();
    void literaNieWpisuje_data();
    void literaNieWpisuje();
    void zapisZDrukiem_data();
    void zapisZDrukiem();
    void klawiszeTamGdziePole_data();
    void klawiszeTamGdziePole();

private:
    // Opens a list window by its menu command; the keys are in its grid.
    KarOkno *lista(const char *polecenie, const char *nazwa);
    // The window that became active (an editor opened by a key).
    template <class T>
    T *aktywne(const char *nazwa);
    // An editor or picker of the keyboard tests opened by keys from its
    // list, active.
    QWidget *otworzOkno(const QString &okno);

    Program m_program;
    std::unique_ptr<TestEnv> &m_env = m_program.env;
    std::unique_ptr<Komunikaty> &m_boxes = m_program.boxes;
    QPointer<mdiMenu> &m_mdi = m_program.mdi;
};

void TstKlawiaturaOkien::init()
{
    otworzProgram(m_program);
}

void TstKlawiaturaOkien::cleanup()
{
    zamknijProgram(m_program);
}

KarOkno *TstKlawiaturaOkien::lista(const char *polecenie, const char *nazwa)
{
    m_mdi->runCommand(QString::fromLatin1(polecenie));
    auto *w = qobject_cast<KarOkno *>(FormFind(QString::fromLatin1(nazwa)));
    if (!w)
        return nullptr;
    QApplication::setActiveWindow(m_mdi);
    if (!QTest::qWaitForWindowActive(m_mdi))
        return nullptr;
    if (!QTest::qWaitFor([w] { return QApplication::focusWidget() == w->grid(); }))
        return nullptr;
    return w;
}

template <class T>
T *TstKlawiaturaOkien::aktywne(const char *nazwa)
{
    T *w = nullptr;
    (void)QTest::qWaitFor([&] {
        w = qobject_cast<T *>(FormFind(QString::fromLatin1(nazwa)));
        return w && w->isActiveWindow();
    });
    return w && w->isActiveWindow() ? w : nullptr;
}

QWidget *TstKlawiaturaOkien::otworzOkno(const QString &okno)
{
    if (okno == QLatin1String("dokKADOK") || okno == QLatin1String("dajSWKON")) {
        if (!lista("mnuKarKasaDok", "karKADOK"))
            return nullptr;
        alt(Qt::Key_N);
        auto *e = aktywne<cash::dokKADOK>("dokKADOK");
        if (!e || okno == QLatin1String("dokKADOK"))
            return e;
        e->cmdWpiszKon->setFocus();
        klawisz(Qt::Key_Space);
        return aktywne<dictionaries::dajSWKON>("dajSWKON");
    }
    if (okno == QLatin1String("dokKARAP")) {
        if (!lista("mnuKarKasaRap", "karKARAP"))
            return nullptr;
        alt(Qt::Key_N);
        return aktywne<cash::dokKARAP>("dokKARAP");
    }
    if (okno == QLatin1String("dokBADOK") || okno == QLatin1String("dokBAPOZ")) {
        if (!lista("mnuKarBankDok", "karBADOK"))
            return nullptr;
        alt(Qt::Key_N);
        auto *w = aktywne<bank::dokBADOK>("dokBADOK");
        if (!w || okno == QLatin1String("dokBADOK"))
            return w;
        alt(Qt::Key_N);
        return aktywne<bank::dokBAPOZ>("dokBAPOZ");
    }
    if (!lista("mnuKarPrzelewy", "karBAPBK"))
        return nullptr;
    alt(Qt::Key_N);
    auto *e = aktywne<transfers::dokBAPBK>("dokBAPBK");
    if (!e || okno == QLatin1String("dokBAPBK"))
        return e;
    if (okno == QLatin1String("dajBAPBK")) {
        alt(Qt::Key_W);
        return aktywne<KarOkno>("dajBAPBK");
    }
    e->cmbZRodzaj->setValue(QStringLiteral("RUM"));
    e->cmdWpiszKon->setFocus();
    klawisz(Qt::Key_Space);
    return aktywne<KarOkno>("dajSWBIO");
}

// Alt+J and Alt+I reach the register and month combos from the list; an
// arrow in the closed combo switches and keeps the focus there for the next
// arrow, Enter or Esc give the keys back to the list's grid (Ctrl+S works at
// once), and so does a choice made in the opened list.
void TstKlawiaturaOkien::naglowekKlawiszami()
{
    KarOkno *w = lista("mnuKarKasaDok", "karKADOK");
    QVERIFY(w);
    QWidget *grid = w->grid();
    QCOMPARE(m_mdi->findChild<QLabel *>(QStringLiteral("labRejestr"))->text(), QStringLiteral("Re&jestr"));
    QCOMPARE(m_mdi->findChild<QLabel *>(QStringLiteral("labMiesiac"))->text(), QStringLiteral("M&iesiąc"));

    alt(Qt::Key_J);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_mdi->cmbKasaRejestr));
    klawisz(Qt::Key_Down);
    QCOMPARE(m_mdi->cmbKasaRejestr->text(), QStringLiteral("Kasa pomocnicza"));
    QCOMPARE(core::RejestrKasaNazwa, QStringLiteral("Kasa pomocnicza"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_mdi->cmbKasaRejestr));
    klawisz(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    klawisz(Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(w->SumaWidoczna());

    const int miesiac = core::OkresMiesiac;
    alt(Qt::Key_I);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_mdi->cmbOkres));
    klawisz(Qt::Key_Down);
    QVERIFY(core::OkresMiesiac != miesiac);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_mdi->cmbOkres));
    klawisz(Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), grid);

    // The opened list: the entry chosen with Enter.
    alt(Qt::Key_J);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_mdi->cmbKasaRejestr));
    klawisz(Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *lista = m_mdi->cmbKasaRejestr->view();
    QTRY_VERIFY(lista->isVisible());
    QTest::keyClick(lista, Qt::Key_Up);
    QTest::keyClick(lista, Qt::Key_Return);
    QTRY_VERIFY(!lista->isVisible());
    QCOMPARE(core::RejestrKasaNazwa, QStringLiteral("Kasa główna"));
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    QVERIFY(!m_mdi->menuBar()->activeAction());
    QCOMPARE(m_boxes->texts(), QStringList());
}

void TstKlawiaturaOkien::menuKontekstoweKlawiszem_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mod");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("klawisz menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
}

// The settlements window's menu, with its hand-overs, opens over the
// current row by keyboard.
void TstKlawiaturaOkien::menuKontekstoweKlawiszem()
{
    QFETCH(int, key);
    QFETCH(int, mod);
    KarOkno *w = lista("mnuKarRoz", "karKAROZ");
    QVERIFY(w);
    QVERIFY(w->biezacyWiersz() >= 0);
    QStringList widziane;
    QPoint gdzie;
    {
        NaMenu menu([&](QMenu *m) {
            widziane = pozycje(m);
            gdzie = m->pos();
            QTest::keyClick(m, Qt::Key_Escape);
        });
        klawisz(Qt::Key(key), Qt::KeyboardModifiers(mod));
        QTRY_VERIFY(menu.zrobione());
    }
    QVERIFY2(widziane.contains(QStringLiteral("Przyjmij gotówkę...")), qPrintable(widziane.join(u'|')));
    QVERIFY(widziane.contains(QStringLiteral("Uznaj wpłatę na rachunek...")));
    // Over the current row of the grid.
    QTableView *g = w->grid();
    const QRect wiersz = g->visualRect(g->currentIndex());
    const QPoint srodek = g->viewport()->mapToGlobal(wiersz.center());
    QCOMPARE(gdzie.y(), srodek.y());
}

void TstKlawiaturaOkien::przekazanieKlawiszem_data()
{
    QTest::addColumn<QString>("wiersz");    // the settled row: kind and number
    QTest::addColumn<QString>("pozycja");   // the hand-over's item
    QTest::addColumn<QString>("rejestr");   // the register chosen in its submenu
    QTest::addColumn<QString>("edytor");    // the window that takes the keys
    QTest::addColumn<bool>("shiftF10");     // else the context-menu key
    QTest::addColumn<int>("zdarzenie");     // ZdarzenieMenu beside the context-menu key
    struct Przekazanie {
        const char *nazwa;
        QString wiersz;
        const char *pozycja;
        const char *rejestr;
        const char *edytor;
    };
    // The invoice of the fixture, and the demo's purchase invoice still unpaid.
    const QDate dzis = QDate::currentDate();
    const QString zakup = QStringLiteral("ZAK 2/%1/%2").arg(dzis.month(), 2, 10, QLatin1Char('0')).arg(dzis.year());
    for (const Przekazanie &p :
         {Przekazanie{"gotówka", QStringLiteral("SPR FV 1"), "Przyjmij gotówkę...", "Kasa główna", "dokKADOK"},
          Przekazanie{"przelew", zakup, "Utwórz przelew...", "Przelewy", "dokBAPBK"},
          Przekazanie{"rachunek", QStringLiteral("SPR FV 1"), "Uznaj wpłatę na rachunek...", "Rachunek bieżący",
                      "dokBAPOZ"}}) {
        auto wiersz = [&p](const char *klawisz) -> QTestData & {
            return QTest::addRow("%s, %s", p.nazwa, klawisz) << p.wiersz << QString::fromUtf8(p.pozycja)
                                                             << QString::fromUtf8(p.rejestr)
                                                             << QString::fromLatin1(p.edytor);
        };
        wiersz("Shift+F10") << true << int(ZdarzenieMenu::Brak);
        wiersz("klawisz menu") << false << int(ZdarzenieMenu::Brak);
        wiersz("klawisz menu po zdarzeniu menu") << false << int(ZdarzenieMenu::Przed);
        wiersz("klawisz menu przed zdarzeniem menu") << false << int(ZdarzenieMenu::Po);
    }
}

// A hand-over chosen by keys from the settlements window's menu, opened by
// Shift+F10 or by the context-menu key (with the context-menu event the
// desktop sends beside it): its editor opens with the keys, and no second
// menu pops up over it.
void TstKlawiaturaOkien::przekazanieKlawiszem()
{
    QFETCH(QString, wiersz);
    QFETCH(QString, pozycja);
    QFETCH(QString, rejestr);
    QFETCH(QString, edytor);
    QFETCH(bool, shiftF10);
    QFETCH(int, zdarzenie);
    // The bank's question: "Tak", a new statement.
    m_boxes->odpowiedz = core::MessageBox::Yes;
    KarOkno *w = lista("mnuKarRoz", "karKAROZ");
    QVERIFY(w);
    QTableView *g = w->grid();
    klawisz(Qt::Key_Home, Qt::ControlModifier);
    auto biezacy = [g] {
        return g->currentIndex().siblingAtColumn(cash::KolRozRodzaj).data().toString() + u' '
            + g->currentIndex().siblingAtColumn(cash::KolRozNumer).data().toString();
    };
    for (int i = 0; i < g->model()->rowCount() && biezacy() != wiersz; ++i)
        klawisz(Qt::Key_Down);
    QCOMPARE(biezacy(), wiersz);

    bool wybrano = false;
    ObceMenu obce(wybrano);
    {
        NaMenu menu([&](QMenu *m) { zPodmenu(m, pozycja, rejestr, &wybrano); });
        if (shiftF10)
            klawisz(Qt::Key_F10, Qt::ShiftModifier);
        else
            klawiszMenu(ZdarzenieMenu(zdarzenie));
        QTRY_VERIFY(menu.zrobione());
    }
    QTRY_VERIFY(wybrano);
    QPointer<QWidget> e;
    QTRY_VERIFY((e = FormFind(edytor)) && e->isVisible());
    // A second menu would have come up (and been closed) before the keys
    // returned here.
    QCOMPARE(obce.widziane(), QStringList());
    QVERIFY(!QApplication::activePopupWidget());
    QTRY_VERIFY(e->isActiveWindow());
    QTRY_VERIFY(QApplication::focusWidget() && e->isAncestorOf(QApplication::focusWidget()));
    QVERIFY2(m_boxes->shown.size() == (edytor == QLatin1String("dokBAPOZ") ? 1u : 0u),
             qPrintable(m_boxes->texts().join(u'|')));
}

void TstKlawiaturaOkien::f10PasekMenu_data()
{
    QTest::addColumn<QString>("gdzie");   // where the focus is before F10
    QTest::newRow("bez listy") << "";
    QTest::newRow("siatka listy") << "siatka";
    QTest::newRow("nagłówek") << "naglowek";
}

namespace {

// Whether the menu bar shows the title `tytul` highlighted: most of its
// place painted in the highlight colour.
bool podswietlony(QMenuBar *pasek, const QString &tytul)
{
    QAction *akcja = nullptr;
    for (QAction *a : pasek->actions())
        if (a->text() == tytul)
            akcja = a;
    if (!akcja)
        return false;
    const QRect r = pasek->actionGeometry(akcja);
    const QImage obraz = pasek->grab(r).toImage();
    const QRgb kolor = pasek->palette().color(QPalette::Highlight).rgb();
    qsizetype ile = 0;
    for (int y = 0; y < obraz.height(); ++y)
        for (int x = 0; x < obraz.width(); ++x)
            ile += (obraz.pixel(x, y) & 0xffffff) == (kolor & 0xffffff);
    return ile * 2 > qsizetype(obraz.width()) * obraz.height();
}

} // namespace

// F10 does what Alt alone does, wherever the keys are in the main window:
// the menu bar takes them with its first menu highlighted (as the user sees
// it) and none opened;
// the arrows move along the bar and open the menu, Esc closes it and Esc
// again gives the keys back where they were, as F10 pressed again does.
void TstKlawiaturaOkien::f10PasekMenu()
{
    QFETCH(QString, gdzie);
    if (!gdzie.isEmpty()) {
        KarOkno *w = lista("mnuKarKasaDok", "karKADOK");
        QVERIFY(w);
        if (gdzie == QLatin1String("naglowek")) {
            alt(Qt::Key_I);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_mdi->cmbOkres));
        }
    }
    QWidget *przed = QApplication::focusWidget();
    QMenuBar *pasek = m_mdi->menuBar();
    QVERIFY(!pasek->activeAction());
    QVERIFY(!podswietlony(pasek, QStringLiteral("&Baza")));

    klawisz(Qt::Key_F10);
    QTRY_VERIFY(pasek->activeAction());
    QCOMPARE(pasek->activeAction()->text(), QStringLiteral("&Baza"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pasek));
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(podswietlony(pasek, QStringLiteral("&Baza")));
    klawisz(Qt::Key_Right);
    QCOMPARE(pasek->activeAction()->text(), QStringLiteral("&Edycja"));
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(podswietlony(pasek, QStringLiteral("&Edycja")));
    QVERIFY(!podswietlony(pasek, QStringLiteral("&Baza")));
    klawisz(Qt::Key_Left);
    klawisz(Qt::Key_Down);
    QMenu *m = nullptr;
    QTRY_VERIFY((m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) && m->isVisible());
    QCOMPARE(m->title(), QStringLiteral("&Baza"));
    QTest::keyClick(m, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    if (!QApplication::focusWidget())
        QApplication::setActiveWindow(m_mdi);
    klawisz(Qt::Key_Escape);
    QTRY_VERIFY(!pasek->activeAction());
    QVERIFY(!podswietlony(pasek, QStringLiteral("&Baza")));
    if (przed)
        QTRY_COMPARE(QApplication::focusWidget(), przed);

    klawisz(Qt::Key_F10);
    QTRY_VERIFY(pasek->activeAction());
    klawisz(Qt::Key_F10);
    QTRY_VERIFY(!pasek->activeAction());
    if (przed)
        QTRY_COMPARE(QApplication::focusWidget(), przed);
    QCOMPARE(m_boxes->texts(), QStringList());
}

void TstKlawiaturaOkien::listaPonownieZKlawiszamiWSiatce_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("okno");
    QTest::addColumn<int>("key");      // the key that takes the keys out of the grid
    QTest::addColumn<int>("mod");
    QTest::addColumn<QString>("pole");   // the control it takes them to
    QTest::newRow("Rozrachunki, Dokumenty") << "mnuKarRoz" << "karKAROZ" << int(Qt::Key_D) << int(Qt::AltModifier)
                                            << "cmbRodzaj";
    QTest::newRow("Rozrachunki, Nazwa kontrahenta")
        << "mnuKarRoz" << "karKAROZ" << int(Qt::Key_K) << int(Qt::AltModifier) << "txtNazkon";
    QTest::newRow("Dokumenty kasowe, pierwszy filtr")
        << "mnuKarKasaDok" << "karKADOK" << int(Qt::Key_Left) << int(Qt::AltModifier) << "";
}

// A list left with the keys in one of its filters and brought forward again
// by its command (Ctrl+R, the menu) after another list was opened (Ctrl+K)
// has the keys in its grid: the context-menu key opens the grid's menu and
// the arrows change nothing in the filters.
void TstKlawiaturaOkien::listaPonownieZKlawiszamiWSiatce()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, okno);
    QFETCH(int, key);
    QFETCH(int, mod);
    QFETCH(QString, pole);
    KarOkno *w = lista(qPrintable(polecenie), qPrintable(okno));
    QVERIFY(w);
    klawisz(Qt::Key(key), Qt::KeyboardModifiers(mod));
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != w->grid()
                && w->isAncestorOf(QApplication::focusWidget()));
    if (!pole.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), pole);
    const QStringList filtry = stanPol(w);

    klawisz(Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(FormFind(QStringLiteral("karSWKON")));
    QTRY_COMPARE(m_mdi->mdiArea()->activeSubWindow()->widget(), FormFind(QStringLiteral("karSWKON")));
    if (okno == QLatin1String("karKAROZ"))
        klawisz(Qt::Key_R, Qt::ControlModifier);
    else
        m_mdi->runCommand(polecenie);
    QTRY_COMPARE(m_mdi->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget *>(w));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->grid()));

    QStringList widziane;
    {
        NaMenu menu([&](QMenu *m) {
            widziane = pozycje(m);
            QTest::keyClick(m, Qt::Key_Escape);
        });
        klawiszMenu(ZdarzenieMenu::Brak);
        QTRY_VERIFY(menu.zrobione());
    }
    if (okno == QLatin1String("karKAROZ"))
        QVERIFY2(widziane.contains(QStringLiteral("Przyjmij gotówkę...")), qPrintable(widziane.join(u'|')));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    klawisz(Qt::Key_Down);
    klawisz(Qt::Key_Up);
    QCOMPARE(stanPol(w).filter(QRegularExpression(QStringLiteral("[#=]"))),
             filtry.filter(QRegularExpression(QStringLiteral("[#=]"))));
    QCOMPARE(m_boxes->texts(), QStringList());
}

void TstKlawiaturaOkien::literaListyZNaglowka_data()
{
    QTest::addColumn<bool>("zNaglowka");
    QTest::newRow("z siatki") << false;
    QTest::newRow("z nagłówka") << true;
}

// Alt+N presses the list's "&Nowy", not the menu bar's "&Narzędzia",
// wherever the focus is in the main window.
void TstKlawiaturaOkien::literaListyZNaglowka()
{
    QFETCH(bool, zNaglowka);
    QVERIFY(lista("mnuKarKasaDok", "karKADOK"));
    if (zNaglowka) {
        alt(Qt::Key_I);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_mdi->cmbOkres));
    }
    alt(Qt::Key_N);
    auto *e = aktywne<cash::dokKADOK>("dokKADOK");
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("Dokument kasowy [Nowy]"));
    QVERIFY(!m_mdi->menuBar()->activeAction());
}

void TstKlawiaturaOkien::literaFiltraIMenu_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("okno");
    QTest::newRow("Operacje bankowe") << "mnuKarBankOper" << "karBAPOZ";
    QTest::newRow("Rozrachunki") << "mnuKarRoz" << "karKAROZ";
}

// A list whose filter "Nazwa &kontrahenta" shares its letter with the menu
// "&Kartoteka": Alt+K leads to the filter box, and pressed again there opens
// the menu, from which another list is chosen.
void TstKlawiaturaOkien::literaFiltraIMenu()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, okno);
    QVERIFY(lista(qPrintable(polecenie), qPrintable(okno)));
    alt(Qt::Key_K);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtNazkon"));
    QString tytul;
    {
        NaMenu menu([&](QMenu *m) {
            tytul = m->title();
            QVERIFY(doPozycji(m, QStringLiteral("Dokumenty kasowe (KP,KW)")));
            QTest::keyClick(m, Qt::Key_Return);
        });
        alt(Qt::Key_K);
        QTRY_VERIFY(menu.zrobione());
    }
    QCOMPARE(tytul, QStringLiteral("&Kartoteka"));
    QTRY_VERIFY(qobject_cast<KarOkno *>(FormFind(QStringLiteral("karKADOK"))));
    QCOMPARE(m_boxes->texts(), QStringList());
}

// Escape in the grid of "Operacje bankowe" closes the list and nothing
// else: the database stays open with its header.
void TstKlawiaturaOkien::escapeZamykaOperacje()
{
    QVERIFY(lista("mnuKarBankOper", "karBAPOZ"));
    klawisz(Qt::Key_Escape);
    QTRY_VERIFY(!FormFind(QStringLiteral("karBAPOZ")));
    QApplication::processEvents();
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(m_mdi->cmbBaza->text(), QStringLiteral("Firma"));
    QVERIFY(m_mdi->cmbBankRejestr->isEnabled());
    QCOMPARE(m_boxes->texts(), QStringList());
}

void TstKlawiaturaOkien::literyWyboruKontrahenta_data()
{
    QTest::addColumn<QString>("edytor");
    QTest::addColumn<QString>("nastepne");   // the field the focus lands on after the choice
    QTest::addColumn<QString>("nazwa");      // where the contractor's name is written
    QTest::newRow("dokument kasowy") << "dokKADOK" << "txtUwagi" << "txtNazkon";
    QTest::newRow("pozycja wyciągu") << "dokBAPOZ" << "txtKwota" << "txtNazkon";
    // Past the payer's hidden page and the page of the details (whose tab
    // is no field) to "Tytułem".
    QTest::newRow("przelew") << "dokBAPBK" << "txtTytul" << "txtKonNazwa";
}

// In the picker opened from an editor, Alt+Z reaches "Na&zwa, nip" and
// Alt+W hands over the contractor typed there (not the first one of the
// list); the editor's focus then lands on its next field.
void TstKlawiaturaOkien::literyWyboruKontrahenta()
{
    QFETCH(QString, edytor);
    QFETCH(QString, nastepne);
    QFETCH(QString, nazwa);
    QWidget *okno = nullptr;
    if (edytor == QLatin1String("dokKADOK")) {
        QVERIFY(lista("mnuKarKasaDok", "karKADOK"));
        alt(Qt::Key_N);
        okno = aktywne<cash::dokKADOK>("dokKADOK");
        QVERIFY(okno);
        alt(Qt::Key_K);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtNazkon"));
        klawisz(Qt::Key_Tab);
    } else if (edytor == QLatin1String("dokBAPBK")) {
        QVERIFY(lista("mnuKarPrzelewy", "karBAPBK"));
        alt(Qt::Key_N);
        okno = aktywne<transfers::dokBAPBK>("dokBAPBK");
        QVERIFY(okno);
        // From "Kwota" on by Tab: the date, the payee's page tab, name,
        // address and account, then "...".
        alt(Qt::Key_K);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtKwota"));
        for (int i = 0; i < 8; ++i)
            klawisz(Qt::Key_Tab);
    } else {
        QVERIFY(lista("mnuKarBankDok", "karBADOK"));
        alt(Qt::Key_N);
        QVERIFY(aktywne<bank::dokBADOK>("dokBADOK"));
        alt(Qt::Key_N);
        okno = aktywne<bank::dokBAPOZ>("dokBAPOZ");
        QVERIFY(okno);
        alt(Qt::Key_K);
        // The label's letter leads to the button without pressing it.
        QVERIFY(!okno->findChild<QAbstractButton *>(QStringLiteral("cmdWpiszKon"))->isDown());
        const QWidget *wybor = FormFind(QStringLiteral("dajSWKON"));
        QVERIFY(!wybor || !wybor->isVisible());
    }
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdWpiszKon"));
    klawisz(Qt::Key_Space);
    auto *wybor = aktywne<dictionaries::dajSWKON>("dajSWKON");
    QVERIFY(wybor);
    const int wszystkich = wybor->DataSource()->rowCount();
    QVERIFY(wszystkich > 1);

    alt(Qt::Key_Z);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wybor->txtNazwa));
    pisz(QStringLiteral("Usł"));
    klawisz(Qt::Key_Return);
    QTRY_COMPARE(wybor->DataSource()->rowCount(), 1);
    QVERIFY(okno->isVisible());
    alt(Qt::Key_W);
    QTRY_VERIFY(!wybor->isVisible());
    auto *pole = okno->findChild<QWidget *>(nazwa);
    QVERIFY(pole);
    const QString wpisana = qobject_cast<QLineEdit *>(pole) ? qobject_cast<QLineEdit *>(pole)->text()
                                                            : qobject_cast<QPlainTextEdit *>(pole)->toPlainText();
    QVERIFY2(wpisana.startsWith(QStringLiteral("Usługi Remontowe Tomasz Nowakowski")), qPrintable(wpisana));
    QTRY_VERIFY(okno->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), okno->findChild<QWidget *>(nastepne));
    QCOMPARE(m_boxes->texts(), QStringList());
}

// "&Data raportu", "&Dokumenty kasowe należące do raportu" and "&Drukuj"
// keep their letter: each Alt+D goes on to the next of them in the tab
// order from the focus, so "Drukuj" is ticked with Alt+D and Space; the
// letters only one control has reach it at once.
void TstKlawiaturaOkien::literyRaportuKasowego()
{
    QVERIFY(lista("mnuKarKasaRap", "karKARAP"));
    alt(Qt::Key_N);
    auto *e = aktywne<cash::dokKARAP>("dokKARAP");
    QVERIFY(e);
    alt(Qt::Key_M);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtNumer"));
    // "&Data raportu", "D&okumenty kasowe należące do raportu", "Druku&j":
    // each letter reaches its one control; the check box's letter ticks it.
    alt(Qt::Key_D);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtData"));
    alt(Qt::Key_O);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("gridPoz"));
    alt(Qt::Key_D);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtData"));
    alt(Qt::Key_G);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtUwagi"));
    QVERIFY(!e->cbDrukuj->isChecked());
    alt(Qt::Key_J);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cbDrukuj"));
    QTRY_VERIFY(e->cbDrukuj->isChecked());
    alt(Qt::Key_D);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtData"));
    QVERIFY(e->cbDrukuj->isChecked());
    QVERIFY(e->isVisible());
}

// The statement line editor closed with Esc leaves the statement's focus
// on its remarks, the field to fill after the lines, never in a total.
void TstKlawiaturaOkien::fokusPoOknieOperacji()
{
    QVERIFY(lista("mnuKarBankDok", "karBADOK"));
    alt(Qt::Key_N);
    auto *wyciag = aktywne<bank::dokBADOK>("dokBADOK");
    QVERIFY(wyciag);
    alt(Qt::Key_N);
    QPointer<bank::dokBAPOZ> pozycja = aktywne<bank::dokBAPOZ>("dokBAPOZ");
    QVERIFY(pozycja);
    klawisz(Qt::Key_Escape);
    QTRY_VERIFY(!pozycja);
    QTRY_VERIFY(wyciag->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wyciag->txtUwagi));
    // Tab never stops in a total the user cannot change.
    for (int i = 0; i < 20; ++i) {
        klawisz(Qt::Key_Tab);
        for (QWidget *suma : {static_cast<QWidget *>(wyciag->txtRazemMa), static_cast<QWidget *>(wyciag->txtRazemWn),
                              static_cast<QWidget *>(wyciag->txtStanKonc)})
            QVERIFY(QApplication::focusWidget() != suma);
    }
}

// The transfer's kind opens its list with Alt+Down as every combo does.
void TstKlawiaturaOkien::rodzajPrzelewuAltDown()
{
    QVERIFY(lista("mnuKarPrzelewy", "karBAPBK"));
    alt(Qt::Key_N);
    auto *e = aktywne<transfers::dokBAPBK>("dokBAPBK");
    QVERIFY(e);
    e->cmbRodzaj->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->cmbRodzaj));
    klawisz(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(e->cmbRodzaj->view()->isVisible());
    QTest::keyClick(e->cmbRodzaj->view(), Qt::Key_Down);
    QTest::keyClick(e->cmbRodzaj->view(), Qt::Key_Return);
    QTRY_VERIFY(!e->cmbRodzaj->view()->isVisible());
    QCOMPARE(e->cmbRodzaj->value().toString(), QStringLiteral("P"));
}

namespace {

// Records the access-letter events a button gets and keeps them from it,
// so that checking "&Zapisz" or "Z&amknij" neither saves nor closes.
class ZapisLiter : public QObject {
public:
    QList<QObject *> wcisniete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            wcisniete << watched;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TstKlawiaturaOkien::literyOkien_data()
{
    QTest::addColumn<QString>("okno");
    for (const char *okno :
         {"dokKADOK", "dokKARAP", "dokBADOK", "dokBAPOZ", "dokBAPBK", "dajSWKON", "dajSWBIO", "dajBAPBK"})
        QTest::newRow(okno) << QString::fromLatin1(okno);
}

// Every access letter of a window reaches its control by real keys: a
// button or check box gets the letter (held back here, so nothing is
// saved or closed), a label's letter puts the focus in its box, a tab's
// letter shows its page; and no two controls share a letter.
void TstKlawiaturaOkien::literyOkien()
{
    QFETCH(QString, okno);
    QWidget *w = otworzOkno(okno);
    QVERIFY(w);
    QVERIFY(w->isActiveWindow());

    ZapisLiter zapis;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        b->installEventFilter(&zapis);
    QStringList zle;
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) {
        const QKeySequence litera(Qt::ALT | Qt::Key(k));
        const QList<QWidget *> cele = forms_common::CeleLitery(w, litera);
        const QString znak = QString(QChar(char16_t(u'A' + (k - Qt::Key_A))));
        if (cele.size() > 1) {
            QStringList nazwy;
            for (QWidget *c : cele)
                nazwy << c->objectName();
            zle << znak + QStringLiteral(": ") + nazwy.join(u',');
        }
        QList<QWidget *> osiagniete;
        for (qsizetype i = 0; i < cele.size(); ++i) {
            zapis.wcisniete.clear();
            alt(Qt::Key(k));
            QWidget *cel = nullptr;
            if (!zapis.wcisniete.isEmpty())
                cel = qobject_cast<QWidget *>(zapis.wcisniete.first());
            else
                cel = QApplication::focusWidget();
            for (QWidget *c : cele) {
                auto *tabs = qobject_cast<QTabBar *>(c);
                if ((cel && (cel == c || c->isAncestorOf(cel)))
                    || (tabs && QKeySequence::mnemonic(tabs->tabText(tabs->currentIndex())) == litera))
                    osiagniete << c;
            }
        }
        for (QWidget *c : cele)
            if (!osiagniete.contains(c))
                zle << znak + QStringLiteral(" nie sięga ") + c->objectName();
        QVERIFY2(w->isVisible(), qPrintable(znak));
    }
    QVERIFY2(zle.isEmpty(), qPrintable(zle.join(u'\n')));
}

namespace {

using Fabryka = std::function<QWidget *(QWidget *mdi, platform::db::Database &db)>;

// A control with an access letter, and the pages it stands on: a page of a
// stack (a wizard's step, a tab's page) is all that shows of its stack.
struct Litera {
    QString opis;
    QList<QPair<const QStackedWidget *, const QWidget *>> strony;
};

// Two controls whose letters can work at the same time: no stack shows one
// of them on another page than the other.
bool razem(const Litera &a, const Litera &b)
{
    for (const auto &[stos, strona] : a.strony)
        for (const auto &[stosB, stronaB] : b.strony)
            if (stos == stosB && strona != stronaB)
                return false;
    return true;
}

// The controls an access letter works on in a window, whatever is shown or
// enabled now (a frame or a tab the data hides now shows with other data):
// buttons and check boxes, the buddies of labels, frames, tab pages and the
// menus of a window's own menu bar, each with the letter it has.
QMultiMap<QKeySequence, Litera> literyKontrolek(QWidget *okno)
{
    QMultiMap<QKeySequence, Litera> out;
    auto dodaj = [&](const QString &tekst, const QWidget *w) {
        const QKeySequence k = QKeySequence::mnemonic(tekst);
        if (k.isEmpty())
            return;
        Litera l{w->objectName() + QStringLiteral(" „") + tekst + QStringLiteral("”"), {}};
        for (const QWidget *p = w; p && p != okno; p = p->parentWidget())
            if (auto *stos = qobject_cast<const QStackedWidget *>(p->parentWidget()))
                l.strony.append({stos, p});
        out.insert(k, l);
    };
    for (QWidget *w : okno->findChildren<QWidget *>()) {
        if (w->window() != okno)
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            dodaj(b->text(), b);
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            dodaj(l->text(), l);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            dodaj(g->title(), g);
        else if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                dodaj(t->tabText(i), t);
        else if (auto *m = qobject_cast<QMenuBar *>(w))
            for (const QAction *a : m->actions())
                dodaj(a->text(), m);
    }
    return out;
}

} // namespace

void TstKlawiaturaOkien::literaJednejKontrolki_data()
{
    using namespace dictionaries;
    QTest::addColumn<Fabryka>("fabryka");
    auto okno = [](const char *nazwa, Fabryka f) { QTest::newRow(nazwa) << f; };
    okno("dokKADOK", [](QWidget *m, auto &) { return new cash::dokKADOK(m); });
    okno("dokKARAP", [](QWidget *m, auto &) { return new cash::dokKARAP(m); });
    okno("dokBADOK", [](QWidget *m, auto &) { return new bank::dokBADOK(m); });
    okno("dokBAPOZ", [](QWidget *m, auto &) { return new bank::dokBAPOZ(new bank::dokBADOK(m)); });
    okno("dokBAPBK", [](QWidget *m, auto &) { return new transfers::dokBAPBK(m); });
    okno("dajBAPBK", [](QWidget *m, auto &) { return new transfers::dajBAPBK(m); });
    okno("dokSWKON", [](QWidget *m, auto &) { return new dokSWKON(m); });
    okno("dokSWBIO", [](QWidget *m, auto &) { return new dokSWBIO(m); });
    okno("dajSWKON", [](QWidget *m, auto &) { return new dajSWKON(m); });
    okno("dajSWBIO", [](QWidget *m, auto &) { return new dajSWBIO(m); });
    okno("sloDBOKO", [](QWidget *m, auto &) { return new sloDBOKO(m); });
    okno("sloSWDNI", [](QWidget *m, auto &) { return new sloSWDNI(m); });
    okno("sloSWFPL", [](QWidget *m, auto &) { return new sloSWFPL(m); });
    okno("sloSWGKO", [](QWidget *m, auto &) { return new sloSWGKO(m); });
    okno("sloSWOPB", [](QWidget *m, auto &) { return new sloSWOPB(m); });
    okno("sloSWOPK", [](QWidget *m, auto &) { return new sloSWOPK(m); });
    okno("sloSWRCH", [](QWidget *m, auto &) { return new sloSWRCH(m); });
    okno("sloSWUSK", [](QWidget *m, auto &) { return new sloSWUSK(m); });
    okno("sloSWWKS", [](QWidget *m, auto &) { return new sloSWWKS(m); });
    okno("dlgBazaFirma", [](QWidget *m, auto &) { return new admin::dlgBazaFirma(m); });
    okno("dlgBazaRejestr", [](QWidget *m, auto &) { return new admin::dlgBazaRejestr(m); });
    okno("dlgBazaUzyt", [](QWidget *m, auto &) { return new admin::dlgBazaUzyt(m); });
    okno("dlgBazaWlas", [](QWidget *m, auto &) { return new admin::dlgBazaWlas(m); });
    okno("dlgImport", [](QWidget *m, auto &) { return new admin::dlgImport(m); });
    okno("dlgBazaHaslo", [](QWidget *m, auto &) { return new core::dlgBazaHaslo(m); });
    okno("dlgUserHaslo", [](QWidget *m, auto &) { return new core::dlgUserHaslo(m); });
    okno("dlgUserLista", [](QWidget *m, auto &) { return new core::dlgUserLista(m); });
    okno("dlgFiltrEdycja", [](QWidget *m, auto &) { return new forms_common::dlgFiltrEdycja(m); });
    okno("frmInput", [](QWidget *m, auto &) { return new forms_common::frmInput(m); });
    okno("dlgParRejKasa", [](QWidget *m, auto &) { return new registers::dlgParRejKasa(m); });
    okno("dlgParRejBank", [](QWidget *m, auto &) { return new registers::dlgParRejBank(m); });
    okno("dlgParRejPbk", [](QWidget *m, auto &) { return new registers::dlgParRejPbk(m); });
    okno("dlgTestSpojnosci", [](QWidget *m, auto &db) { return new registers::dlgTestSpojnosci(db, m); });
    okno("dlgZamMies", [](QWidget *m, auto &db) { return new registers::dlgZamMies(db, m); });
    okno("kreRejKasa", [](QWidget *m, auto &db) { return new registers::kreRejKasa(db, m); });
    okno("kreRejBank", [](QWidget *m, auto &db) { return new registers::kreRejBank(db, m); });
    okno("kreRejPbk", [](QWidget *m, auto &db) { return new registers::kreRejPbk(db, m); });
    okno("rapPrint", [](QWidget *m, auto &) {
        reports::ZadanieWydruku z;
        z.caption = QStringLiteral("Wydruk dokumentu");
        z.masSzabDok = QStringLiteral("DOKKP");
        return reports::rapPrint::Otworz(m, z, true);
    });
    okno("rapExport", [](QWidget *m, auto &db) { return new reports::rapExport(db, [](bool) { return false; }, m); });
    okno("rapExppar", [](QWidget *m, auto &) { return new reports::rapExppar(m); });
    okno("rapIdent", [](QWidget *m, auto &db) { return new reports::rapIdent(db, m); });
    okno("rapParMargin", [](QWidget *m, auto &) { return new reports::rapParMargin(m); });
    okno("rapParStyl", [](QWidget *m, auto &db) { return new reports::rapParStyl(db, m); });
}

// Each access letter of an editor or a dialog belongs to one control, so
// that Alt and the letter never sends the keys where the user did not aim.
void TstKlawiaturaOkien::literaJednejKontrolki()
{
    QFETCH(Fabryka, fabryka);
    QPointer<QWidget> okno = fabryka(m_mdi, m_env->db());
    QVERIFY(okno);
    okno->setAttribute(Qt::WA_DeleteOnClose, false);
    // The line editor goes with the statement editor it belongs to.
    auto usun = qScopeGuard([&] {
        if (okno)
            delete (okno->parentWidget() != m_mdi.data() ? okno->parentWidget() : okno.data());
    });
    const QMultiMap<QKeySequence, Litera> litery = literyKontrolek(okno);
    QStringList zle;
    for (const QKeySequence &k : litery.uniqueKeys()) {
        const QList<Litera> kontrolki = litery.values(k);
        for (qsizetype i = 0; i < kontrolki.size(); ++i)
            for (qsizetype j = i + 1; j < kontrolki.size(); ++j)
                if (razem(kontrolki[i], kontrolki[j]))
                    zle << k.toString() + QStringLiteral(": ") + kontrolki[i].opis + QStringLiteral(", ")
                            + kontrolki[j].opis;
    }
    QVERIFY2(zle.isEmpty(), qPrintable(zle.join(u'\n')));
}

void TstKlawiaturaOkien::literaNieWpisuje_data()
{
    QTest::addColumn<QString>("okno");
    for (const char *okno :
         {"dokKADOK", "dokKARAP", "dokBADOK", "dokBAPOZ", "dokBAPBK", "dajSWKON", "dajSWBIO", "dajBAPBK"})
        QTest::newRow(okno) << QString::fromLatin1(okno);
}

namespace {

// Keeps the access letters from the labels that press a button (a
// picker's "..."), as ZapisLiter keeps them from the buttons.
class LiteryEtykiet : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *l = qobject_cast<QLabel *>(watched);
        return event->type() == QEvent::Shortcut && l && qobject_cast<QAbstractButton *>(l->buddy());
    }
};

// What a control shows: a box's text, a list's choice, a grid's current row.
QString stanPola(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return u'=' + e->text();
    if (const auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return u'=' + t->toPlainText();
    if (const auto *c = qobject_cast<const QComboBox *>(w))
        return u'#' + QString::number(c->currentIndex()) + u'=' + c->currentText();
    if (const auto *v = qobject_cast<const QAbstractItemView *>(w))
        return u'@' + QString::number(v->currentIndex().row());
    return QString();
}

// What the window's fields show, each by its name.
QStringList stanPol(const QWidget *okno)
{
    QStringList out;
    for (const QWidget *w : okno->findChildren<QWidget *>()) {
        const QString s = stanPola(w);
        if (!s.isEmpty())
            out << (w->parentWidget() ? w->parentWidget()->objectName() : QString()) + u'/' + w->objectName() + s;
    }
    return out;
}

// The window's controls that take typed keys: boxes open for typing, lists
// and grids, shown and enabled.
QList<QWidget *> polaPisane(QWidget *okno)
{
    QList<QWidget *> out;
    for (QWidget *w : okno->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(okno) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus || w->window() != okno)
            continue;
        auto *e = qobject_cast<QLineEdit *>(w);
        auto *t = qobject_cast<QPlainTextEdit *>(w);
        auto *c = qobject_cast<QComboBox *>(w);
        if ((e && !e->isReadOnly()) || (t && !t->isReadOnly()) || (c && !c->isEditable())
            || (qobject_cast<QAbstractItemView *>(w) && !qobject_cast<QComboBox *>(w->parentWidget())))
            out << w;
    }
    return out;
}

} // namespace

// An Alt+letter types nothing into the field that has the focus, whether a
// control of the window has that letter (the focus goes there) or none
// has; a title selected in "Tytułem" stays as it was. No list chooses by
// the letter either.
void TstKlawiaturaOkien::literaNieWpisuje()
{
    QFETCH(QString, okno);
    QWidget *w = otworzOkno(okno);
    QVERIFY(w);
    QVERIFY(w->isActiveWindow());
    if (auto *p = qobject_cast<bank::dokBAPOZ *>(w)) {
        // "&Tytułem (za co)" and "&Wyróżnik księgowy" lead to their boxes,
        // the title typed there stays as it was.
        const QString tytul = QStringLiteral("Opłata za prowadzenie rachunku");
        p->txtDotyczy->setEditText(tytul);
        p->txtUwagi->setFocus();
        alt(Qt::Key_T);
        QTRY_VERIFY(p->txtDotyczy->isAncestorOf(QApplication::focusWidget())
                    || QApplication::focusWidget() == p->txtDotyczy);
        alt(Qt::Key_T);
        QCOMPARE(p->txtDotyczy->currentText(), tytul);
        alt(Qt::Key_W);
        QTRY_VERIFY(p->cmbIndwks->isAncestorOf(QApplication::focusWidget())
                    || QApplication::focusWidget() == p->cmbIndwks);
        QCOMPARE(p->txtDotyczy->currentText(), tytul);
    }
    ZapisLiter przyciski;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        b->installEventFilter(&przyciski);
    LiteryEtykiet etykiety;
    for (QLabel *l : w->findChildren<QLabel *>())
        l->installEventFilter(&etykiety);
    const QList<QWidget *> pola = polaPisane(w);
    QVERIFY(!pola.isEmpty());
    QStringList zle;
    for (QWidget *pole : pola) {
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) {
            pole->setFocus(Qt::OtherFocusReason);
            if (auto *e = qobject_cast<QLineEdit *>(pole))
                e->selectAll();
            const QString przed = stanPola(pole);
            QTest::keyClick(pole, Qt::Key(k), Qt::AltModifier);
            if (stanPola(pole) != przed) {
                zle << pole->parentWidget()->objectName() + u'/' + pole->objectName() + QStringLiteral(": Alt+")
                        + QChar(char16_t(u'A' + (k - Qt::Key_A))) + QStringLiteral(": ") + przed
                        + QStringLiteral(" -> ") + stanPola(pole);
                break;
            }
        }
        QVERIFY2(w->isVisible(), qPrintable(pole->objectName()));
    }
    QVERIFY2(zle.isEmpty(), qPrintable(zle.join(u'\n')));
    QCOMPARE(m_boxes->texts(), QStringList());
}

// Saving with "Drukuj": the statement, the cash document and the cash
// report, each opened from its list and, where the settlements window hands
// documents over, from there (invoice "FV 1"; a statement: a new one, or
// the register's last one). While the print dialog the save opened shows,
// it is the active window and the keys are its own (Tab moves in it, Esc
// closes it); once it has closed, the main window is active with the window
// the save returns to in front and the keys in its grid: the document's
// list, or the settlements window on the settled row.
void TstKlawiaturaOkien::zapisZDrukiem_data()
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

void TstKlawiaturaOkien::zapisZDrukiem()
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
            QVERIFY(aktywne<bank::dokBADOK>("dokBADOK"));
            alt(Qt::Key_N);
        }
        // The hand-over has opened the line editor beside the statement.
        QPointer<bank::dokBAPOZ> p = aktywne<bank::dokBAPOZ>("dokBAPOZ");
        QVERIFY2(p, qPrintable(m_boxes->texts().join(u'|')));
        QPointer<bank::dokBADOK> w = forms_common::DokOkno::Zaladowany<bank::dokBADOK>(QStringLiteral("dokBADOK"));
        QVERIFY(w);
        const int pozycje = w->LiczbaPozycji();
        if (skad == Skad::Lista) {
            // A new line has no kind: the first one, with its operation.
            p->cmbRodzaj->setFocus();
            klawisz(Qt::Key_Down);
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
        QPointer<cash::dokKADOK> e = aktywne<cash::dokKADOK>("dokKADOK");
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
        // A KP typed in the cash document list and saved without printing,
        // for the report to list.
        QVERIFY(lista("mnuKarKasaDok", "karKADOK"));
        alt(Qt::Key_N);
        QPointer<cash::dokKADOK> kp = aktywne<cash::dokKADOK>("dokKADOK");
        QVERIFY(kp);
        kp->cmbOperacja->setValue(db.scalar(QStringLiteral("SELECT min(Indopk) FROM swopk WHERE rodzaj = 'KP'")));
        kp->txtKwota->setFocus();
        pisz(QStringLiteral("10,00"));
        klawisz(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY2(!kp || !kp->isVisible(), qPrintable(m_boxes->texts().join(u'|')));
        QVERIFY(!reports::rapPrint::Otwarty());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM kadok WHERE Ma = 100000")).toLongLong(), 1);
        QVERIFY(lista("mnuKarKasaRap", "karKARAP"));
        alt(Qt::Key_N);
        QPointer<cash::dokKARAP> r = aktywne<cash::dokKARAP>("dokKARAP");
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
    // Behind it the document's own list: the settlements window of a
    // hand-over comes back after the printout.
    const QString wlasna = dokument == Edytor::Wyciag           ? QStringLiteral("karBADOK")
        : dokument == Edytor::DokumentKasowy                    ? QStringLiteral("karKADOK")
                                                                : QStringLiteral("karKARAP");
    QCOMPARE(m_mdi->mdiArea()->activeSubWindow()->widget(), FormFind(wlasna));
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

// The keys of the transfer editor are where the user sees them: a refused
// save puts them in the field its message names, its tab shown, also when
// the payer's tab was in front; Alt+O shows the payee's tab with the keys
// in its first field. What is typed next lands there and nowhere else: no
// hidden field holds the keys, and "Kwota" and "Data złożenia przelewu"
// keep their values.
void TstKlawiaturaOkien::klawiszeTamGdziePole_data()
{
    QTest::addColumn<bool>("zapis");   // Ctrl+Enter with the payer's tab in front; Alt+O otherwise
    QTest::addColumn<QString>("pole");   // the field with the keys afterwards
    QTest::addColumn<QString>("tekst");   // typed next
    QTest::newRow("odmowa zapisu przy karcie zleceniodawcy") << true << "txtKonRachunek" << "61";
    QTest::newRow("Alt+O z pola Kwota") << false << "txtKonNazwa" << "Alfa";
}

void TstKlawiaturaOkien::klawiszeTamGdziePole()
{
    QFETCH(bool, zapis);
    QFETCH(QString, pole);
    QFETCH(QString, tekst);
    QPointer<transfers::dokBAPBK> e = qobject_cast<transfers::dokBAPBK *>(otworzOkno(QStringLiteral("dokBAPBK")));
    QVERIFY(e);
    e->txtKwota->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(e->txtKwota->hasFocus());
    pisz(QStringLiteral("800,00"));
    if (zapis) {
        QTabBar *karty = e->SSTab1->tabBar();
        QTest::mouseClick(karty, Qt::LeftButton, {}, karty->tabRect(1).center());
        QCOMPARE(e->SSTab1->currentIndex(), 1);
        klawisz(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Wprowadź numer rachunku odbiorcy i spróbuj ponownie.")});
    } else {
        alt(Qt::Key_O);
    }
    QCOMPARE(e->SSTab1->currentIndex(), 0);
    auto *cel = e->findChild<QWidget *>(pole);
    QTRY_COMPARE(QApplication::focusWidget(), cel);
    QVERIFY(cel->isVisible());
    const QString kwota = e->txtKwota->text();
    const QString dataprz = e->txtDataprz->text();
    QCOMPARE(kwota, QStringLiteral("800,00"));
    pisz(tekst);
    QCOMPARE(qobject_cast<QLineEdit *>(cel)->text(), tekst);
    QCOMPARE(e->txtKwota->text(), kwota);
    QCOMPARE(e->txtDataprz->text(), dataprz);
}

QTEST_MAIN(TstKlawiaturaOkien)
#include "tst_klawiatura_okien.moc"
