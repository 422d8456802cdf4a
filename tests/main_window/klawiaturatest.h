#pragma once

// What the keyboard tests of the program's windows share: the demo company
// with the sales and contracts programs beside it (so the editors show
// their "Rozlicz dokument" frames), an unpaid sales invoice of this month
// to settle, a second cash register, and helpers that press keys where the
// user's focus is and answer a popup menu once it is up.

#include "cash/rozrachunki.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/programcontext.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

namespace klawiatura {

// Deletes every loaded window but `zostaw` (the main window) through its
// frame; a window that went with an earlier one is passed over.
inline void zamknijOkna(QWidget *zostaw)
{
    QList<QPointer<QWidget>> okna;
    for (QWidget *w : forms_common::LoadedForms())
        okna << w;
    for (const QPointer<QWidget> &w : okna)
        if (w && w != zostaw)
            delete forms_common::FormFrame(w);
}

inline TestEnv::Options opcje()
{
    TestEnv::Options o;
    o.demo = true;
    o.siblings = {QStringLiteral("XH"), QStringLiteral("YQ")};
    return o;
}

// Sales register 3 with invoice "FV 1" of 1 230,00 to "Usługi Remontowe
// Tomasz Nowakowski", issued today, never paid; the bank account of
// "ZATOKA"; a second cash register "Kasa pomocnicza".
inline void uzupelnij(platform::db::Database &db)
{
    const QDate dzis = QDate::currentDate();
    const qint64 indkon =
        db.scalar(QStringLiteral("SELECT Indkon FROM swkon WHERE Symbol = 'NOWAKOWSKI'")).toLongLong();
    db.execute(QStringLiteral("INSERT INTO swrsp (Indrsp, Nazwa) VALUES (3, 'Sprzedaż')"));
    db.execute(QStringLiteral(
                   "INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, Zaplacono, rok, "
                   "miesiac, Datawyst, Terdni, Indfpl, Indoso, Wskzam) VALUES (3, 'FV 1', 'FV', ?, 'Usługi Remontowe "
                   "Tomasz Nowakowski', 'Gdańsk', 12300000, NULL, ?, ?, ?, 14, (SELECT min(Indfpl) FROM swfpl), 'AD', "
                   "0)"),
               {indkon, dzis.year(), dzis.month(), dzis});
    db.execute(QStringLiteral("INSERT INTO fapoz (Indrsp, Numer, Pozycja, Nazwa, wskkor) VALUES (3, 'FV 1', 1, "
                              "'Remont biura', 0)"));
    db.execute(QStringLiteral("UPDATE swkon SET RachLk = '61', RachBank = '10901014', Rachunek = '0000 0712 1981 "
                              "2874' WHERE Symbol = 'ZATOKA'"));
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, rodzaj, waluta, NumAuto, NumEdycja, NumMiesieczna, "
                              "NumSzablon, StartDok) SELECT 'Kasa pomocnicza', rodzaj, waluta, NumAuto, NumEdycja, "
                              "NumMiesieczna, NumSzablon, 'KW' FROM swrka WHERE nazwa = 'Kasa główna'"));
}

// The program's main window over the demo company of opcje() filled by
// uzupelnij(), AD logged in as "E+W", the first registers and this month
// chosen, the window active: where the keyboard tests of the windows start.
// zamknijProgram() puts everything back.
struct Program {
    std::optional<fixture::Zalogowany> zalogowany;   // the user and the context, put back after each test
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Komunikaty> boxes;
    QPointer<main_window::mdiMenu> mdi;
};

inline void otworzProgram(Program &p)
{
    p.zalogowany.emplace();
    p.env = std::make_unique<TestEnv>(opcje());
    QVERIFY2(p.env->isValid(), qPrintable(p.env->error()));
    uzupelnij(p.env->db());
    p.boxes = std::make_unique<Komunikaty>();
    core::RegPakietKeyCreate();
    QVERIFY(core::BaseConnect(p.env->databasePath(), QString(), false, false));
    core::BazaLista = {{QStringLiteral("Firma"), p.env->databasePath(), QString(), false, QStringLiteral("AD")}};
    p.zalogowany->uzytkownik(QStringLiteral("AD"), QStringLiteral("E+W"), true, true);
    p.mdi = new main_window::mdiMenu;
    p.mdi->resize(1000, 700);
    p.mdi->show();
    p.mdi->ProgramBaseInit();
    p.mdi->cmbBaza->setBlockClick(true);
    p.mdi->cmbBaza->addEntry(QStringLiteral("Firma"), p.env->databasePath());
    p.mdi->cmbBaza->setListIndex(0);
    p.mdi->cmbBaza->setBlockClick(false);
    p.mdi->cmbKasaRejestr->setListIndex(0);
    p.mdi->cmbBankRejestr->setListIndex(0);
    p.mdi->cmbPbkRejestr->setListIndex(0);
    const QDate dzis = QDate::currentDate();
    p.mdi->cmbOkres->setValue(QStringLiteral("%1.%2").arg(dzis.month()).arg(dzis.year()));
    QCOMPARE(core::OkresMiesiac, dzis.month());
    QApplication::setActiveWindow(p.mdi);
    QVERIFY(QTest::qWaitForWindowActive(p.mdi));
}

inline void zamknijProgram(Program &p)
{
    zamknijOkna(p.mdi);
    delete p.mdi;
    p.boxes.reset();
    p.zalogowany.reset();
    core::BaseDisconnect();
    core::BazaLista.clear();
    p.env.reset();
}

// Presses a key where the user's focus is now (the active window when no
// control has it).
inline void klawisz(Qt::Key k, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QWidget *cel = QApplication::focusWidget();
    if (!cel)
        cel = QApplication::activeWindow();
    QVERIFY2(cel, "no window has the keys");
    QTest::keyClick(cel, k, mod);
}

inline void alt(Qt::Key k) { klawisz(k, Qt::AltModifier); }

// The context-menu key pressed where the focus is, as the desktop delivers
// it: an X11 desktop sends the focused widget a keyboard context-menu event
// beside the key press itself, both queued at once (Przed: the event first,
// Po: the key press first); other platforms send the key alone (Brak).
enum class ZdarzenieMenu { Brak, Przed, Po };
inline void klawiszMenu(ZdarzenieMenu zdarzenie)
{
    QWidget *cel = QApplication::focusWidget();
    QVERIFY2(cel, "no control has the focus");
    auto menuKontekstowe = [cel] {
        const QPoint srodek = cel->rect().center();
        QCoreApplication::postEvent(
            cel, new QContextMenuEvent(QContextMenuEvent::Keyboard, srodek, cel->mapToGlobal(srodek)));
    };
    if (zdarzenie == ZdarzenieMenu::Przed) {
        // Both run when the test next lets events run.
        menuKontekstowe();
        QCoreApplication::postEvent(cel, new QKeyEvent(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier));
        QCoreApplication::postEvent(cel, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier));
        return;
    }
    if (zdarzenie == ZdarzenieMenu::Po)
        menuKontekstowe();
    QTest::keyClick(cel, Qt::Key_Menu);
}

// Types a text into the focused control, Polish letters too.
inline void pisz(const QString &tekst)
{
    QWidget *cel = QApplication::focusWidget();
    QVERIFY2(cel, "no control has the focus");
    for (const QChar c : tekst) {
        if (c.unicode() < 128)
            QTest::keyClick(cel, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, cel, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Runs `drive` on the first popup menu that comes up while the guard lives
// (QMenu::exec() returns only when it closes). The guard's end fails the
// test when no menu came up.
class NaMenu {
public:
    explicit NaMenu(std::function<void(QMenu *)> drive) : m_drive(std::move(drive))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!m || !m->isVisible())
                return;
            m_timer.stop();
            m_zrobione = true;
            m_drive(m);
        });
        m_timer.start();
    }
    ~NaMenu()
    {
        m_timer.stop();
        if (!m_zrobione && !QTest::currentTestFailed())
            QTest::qFail("the context menu never came up", __FILE__, __LINE__);
    }
    bool zrobione() const { return m_zrobione; }

private:
    std::function<void(QMenu *)> m_drive;
    QTimer m_timer;
    bool m_zrobione = false;
};

// The shown, enabled items of a menu, by their text.
inline QStringList pozycje(const QMenu *m)
{
    QStringList out;
    for (QAction *a : m->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a->text();
    return out;
}

// Closes with Esc every popup menu that comes up once `wybrano` is true
// (the menu the user drove has done its work), keeping its items: menus
// nobody asked for.
class ObceMenu {
public:
    explicit ObceMenu(const bool &wybrano) : m_wybrano(wybrano)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!m_wybrano || !m || !m->isVisible())
                return;
            m_widziane << pozycje(m).join(u'|');
            QTest::keyClick(m, Qt::Key_Escape);
        });
        m_timer.start();
    }
    const QStringList &widziane() const { return m_widziane; }

private:
    const bool &m_wybrano;
    QTimer m_timer;
    QStringList m_widziane;
};

// Moves through the menu with Down until the item `tekst` is active (at
// most once round the menu); false when it never became active.
inline bool doPozycji(QMenu *m, const QString &tekst)
{
    for (int i = 0; i <= m->actions().size(); ++i) {
        if (m->activeAction() && m->activeAction()->text() == tekst)
            return true;
        QTest::keyClick(m, Qt::Key_Down);
    }
    return m->activeAction() && m->activeAction()->text() == tekst;
}

// In the menu, the item `pozycja` with Down, its submenu with Right, and
// there the item `podpozycja` chosen with Enter; `wybrano` (when given) is
// set just before the Enter.
inline void zPodmenu(QMenu *m, const QString &pozycja, const QString &podpozycja, bool *wybrano = nullptr)
{
    QVERIFY2(doPozycji(m, pozycja), qPrintable(pozycje(m).join(u'|')));
    QTest::keyClick(m, Qt::Key_Right);
    QMenu *podmenu = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        podmenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return podmenu && podmenu != m && podmenu->isVisible();
    }));
    QVERIFY2(doPozycji(podmenu, podpozycja), qPrintable(pozycje(podmenu).join(u'|')));
    if (wybrano)
        *wybrano = true;
    QTest::keyClick(podmenu, Qt::Key_Return);
}

// The text a field shows, whatever kind of box it is.
inline QString tekstPola(QWidget *pole)
{
    if (auto *e = qobject_cast<QLineEdit *>(pole))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(pole))
        return c->currentText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(pole))
        return t->toPlainText();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(pole->metaObject()->className()));
}

// Opens a list window by its menu command (or brings it to the front): the
// window once it is the active one of the main window's area, else null.
inline forms_common::KarOkno *otworzListe(main_window::mdiMenu *mdi, const QString &polecenie, const QString &nazwa)
{
    QApplication::setActiveWindow(mdi);
    if (!QTest::qWaitForWindowActive(mdi))
        return nullptr;
    mdi->runCommand(polecenie);
    auto *w = qobject_cast<forms_common::KarOkno *>(forms_common::FormFind(nazwa));
    QMdiArea *area = mdi->mdiArea();
    if (!w || !QTest::qWaitFor([w, area] {
            return area->activeSubWindow() && area->activeSubWindow()->widget() == w;
        }))
        return nullptr;
    return w;
}

// Another list opened by its command (`inna`) from the main window: the
// editor shown is put aside.
inline void odlozEdytor(main_window::mdiMenu *mdi, QWidget *edytor, const QString &inna)
{
    QApplication::setActiveWindow(mdi);
    QVERIFY(QTest::qWaitForWindowActive(mdi));
    mdi->runCommand(inna);
    QTRY_VERIFY(!edytor->isVisible());
}

// The settlements window's row `dokument` ("ZAK 2/12/2026") handed over by
// its menu's `polecenie` to the register `rejestr`.
inline void przekazZRozrachunkow(main_window::mdiMenu *mdi, const QString &dokument, const QString &polecenie,
                                 const QString &rejestr)
{
    forms_common::KarOkno *r = otworzListe(mdi, QStringLiteral("mnuKarRoz"), QStringLiteral("karKAROZ"));
    QVERIFY(r);
    QTableView *g = r->grid();
    QTRY_COMPARE(QApplication::focusWidget(), g);
    auto biezacy = [g] {
        return g->currentIndex().siblingAtColumn(cash::KolRozRodzaj).data().toString() + u' '
            + g->currentIndex().siblingAtColumn(cash::KolRozNumer).data().toString();
    };
    klawisz(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < g->model()->rowCount() && biezacy() != dokument; ++i)
        klawisz(Qt::Key_Down);
    QCOMPARE(biezacy(), dokument);
    NaMenu menu([&](QMenu *m) { zPodmenu(m, polecenie, rejestr); });
    klawisz(Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu.zrobione());
}

} // namespace klawiatura
