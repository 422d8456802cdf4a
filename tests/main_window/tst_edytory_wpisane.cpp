// What is typed into an editor opened from a list window stays until the
// user lets it go, over the demo company in a real main window: a list's
// New brings its open editor back with what it holds, shown or put aside
// by the opening of another list; a fresh editor counts the first thing
// typed into any of its fields, so its save or its Esc answers instead of
// closing without a word.

#include "cash/zapisdokumentu.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowatest.h"
#include "fixtures/zalogowany.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowregistry.h"
#include "klawiaturatest.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <optional>

using forms_common::DokOkno;
using forms_common::FormFind;
using forms_common::KarOkno;
using main_window::mdiMenu;
using namespace klawiatura;

namespace {

// The text a field shows, whatever kind of box it is.
QString tekstPola(QWidget *pole)
{
    if (auto *e = qobject_cast<QLineEdit *>(pole))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(pole))
        return c->currentText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(pole))
        return t->toPlainText();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(pole->metaObject()->className()));
}

} // namespace

class TstEdytoryWpisane : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nowyPrzywracaEdytor_data();
    void nowyPrzywracaEdytor();
    void jednoPoleNowegoEdytora_data();
    void jednoPoleNowegoEdytora();

private:
    // Opens a list window by its menu command (or brings it to the front).
    KarOkno *lista(const QString &polecenie, const QString &nazwa);
    // The list's "&Nowy" pressed; the editor it shows, active.
    DokOkno *nowy(KarOkno *lista, const QString &edytor);
    // Types `tekst` into the editor's field `pole`.
    void wpisz(DokOkno *edytor, const QString &pole, const QString &tekst);

    Program m_program;
    std::unique_ptr<Komunikaty> &m_boxes = m_program.boxes;
    QPointer<mdiMenu> &m_mdi = m_program.mdi;
};

void TstEdytoryWpisane::init()
{
    otworzProgram(m_program);
}

void TstEdytoryWpisane::cleanup()
{
    zamknijProgram(m_program);
}

KarOkno *TstEdytoryWpisane::lista(const QString &polecenie, const QString &nazwa)
{
    QApplication::setActiveWindow(m_mdi);
    if (!QTest::qWaitForWindowActive(m_mdi))
        return nullptr;
    m_mdi->runCommand(polecenie);
    auto *w = qobject_cast<KarOkno *>(FormFind(nazwa));
    QMdiArea *area = m_mdi->mdiArea();
    if (!w || !QTest::qWaitFor([w, area] {
            return area->activeSubWindow() && area->activeSubWindow()->widget() == w;
        }))
        return nullptr;
    return w;
}

DokOkno *TstEdytoryWpisane::nowy(KarOkno *lista, const QString &edytor)
{
    auto *przycisk = lista->findChild<QPushButton *>(QStringLiteral("cmdNowy"));
    if (!przycisk || !przycisk->isEnabled())
        return nullptr;
    przycisk->click();
    DokOkno *w = nullptr;
    (void)QTest::qWaitFor([&] {
        w = DokOkno::Zaladowany<DokOkno>(edytor);
        return w && w->isVisible() && w->isActiveWindow();
    });
    return w && w->isActiveWindow() ? w : nullptr;
}

void TstEdytoryWpisane::wpisz(DokOkno *edytor, const QString &pole, const QString &tekst)
{
    auto *p = edytor->findChild<QWidget *>(pole);
    QVERIFY2(p, qPrintable(pole));
    p->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(p->hasFocus() || p->isAncestorOf(QApplication::focusWidget()));
    pisz(tekst);
}

// Every list whose New reuses its open editor, the editor shown or put
// aside (hidden, minimised) by the opening of another list: New brings it
// back, active, with every field as the user left it and no question.
void TstEdytoryWpisane::nowyPrzywracaEdytor_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("edytor");
    QTest::addColumn<QStringList>("pola");
    QTest::addColumn<QStringList>("teksty");
    QTest::addColumn<QString>("inna");   // the command of another list

    struct Wiersz {
        const char *nazwa, *polecenie, *lista, *edytor;
        QStringList pola, teksty;
        const char *inna;
    };
    const QList<Wiersz> wiersze{
        {"dokument kasowy", "mnuKarKasaDok", "karKADOK", "dokKADOK", {"txtKwota", "txtDotyczy", "txtUwagi"},
         {"12,50", "Zaliczka na paliwo", "Do rozliczenia"}, "mnuSloKontrah"},
        {"przelew", "mnuKarPrzelewy", "karBAPBK", "dokBAPBK", {"txtKwota", "txtTytul"},
         {"321,00", "Czynsz za grudzień"}, "mnuSloKontrah"},
        {"wyciąg", "mnuKarBankDok", "karBADOK", "dokBADOK", {"txtUwagi"}, {"Wyciąg z oddziału"}, "mnuSloKontrah"},
        {"raport kasowy", "mnuKarKasaRap", "karKARAP", "dokKARAP", {"txtUwagi"}, {"Raport zmiany"},
         "mnuSloKontrah"},
        {"kontrahent", "mnuSloKontrah", "karSWKON", "dokSWKON", {"txtSymbol", "txtNazwa"},
         {"ŻURAW", "Żuraw i Syn"}, "mnuKarKasaDok"},
    };
    for (const Wiersz &w : wiersze) {
        for (const bool ukryty : {false, true}) {
            QTest::addRow("%s, %s", w.nazwa, ukryty ? "odłożony" : "widoczny")
                << QString::fromLatin1(w.polecenie) << QString::fromLatin1(w.lista) << QString::fromLatin1(w.edytor)
                << w.pola << w.teksty << (ukryty ? QString::fromLatin1(w.inna) : QString());
        }
    }
}

void TstEdytoryWpisane::nowyPrzywracaEdytor()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, lista);
    QFETCH(QString, edytor);
    QFETCH(QStringList, pola);
    QFETCH(QStringList, teksty);
    QFETCH(QString, inna);

    KarOkno *l = this->lista(polecenie, lista);
    QVERIFY(l);
    QPointer<DokOkno> e = nowy(l, edytor);
    QVERIFY(e);
    const QString tytul = e->windowTitle();
    for (qsizetype i = 0; i < pola.size(); ++i)
        wpisz(e, pola[i], teksty[i]);
    if (QTest::currentTestFailed())
        return;
    QStringList pokazane;
    for (const QString &pole : pola)
        pokazane << tekstPola(e->findChild<QWidget *>(pole));
    QCOMPARE(pokazane, teksty);

    if (!inna.isEmpty()) {
        // The window manager's Alt+Tab, then another list: the editor is
        // put aside.
        QApplication::setActiveWindow(m_mdi);
        QVERIFY(QTest::qWaitForWindowActive(m_mdi));
        m_mdi->runCommand(inna);
        QTRY_VERIFY(e && !e->isVisible());
    } else {
        QVERIFY(e->isVisible());
    }
    // The list again (its command, when the editor was put aside), then New.
    if (!inna.isEmpty())
        l = this->lista(polecenie, lista);
    QVERIFY(l);
    QCOMPARE(nowy(l, edytor), e.data());
    QCOMPARE(e->windowTitle(), tytul);
    for (qsizetype i = 0; i < pola.size(); ++i)
        QCOMPARE(tekstPola(e->findChild<QWidget *>(pola[i])), teksty[i]);
    QCOMPARE(m_boxes->texts(), QStringList());
}

// A fresh editor with one field typed, nothing else: the save's checks or
// the unsaved-changes question answer (Anuluj keeps the window), and the
// text is still there.
void TstEdytoryWpisane::jednoPoleNowegoEdytora_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("edytor");
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("zapis");   // Ctrl+Enter; Esc otherwise
    QTest::addColumn<QString>("odpowiedz");

    const QString kasa = QStringLiteral("mnuKarKasaDok");
    const QString przelewy = QStringLiteral("mnuKarPrzelewy");
    const QString kontrahenci = QStringLiteral("mnuSloKontrah");
    QTest::newRow("dokument kasowy, Tytułem")
        << kasa << "karKADOK" << "dokKADOK" << "txtDotyczy" << "Zaliczka" << true << cash::kWprowadzKwote;
    QTest::newRow("dokument kasowy, Uwagi")
        << kasa << "karKADOK" << "dokKADOK" << "txtUwagi" << "Pilne" << true << cash::kWprowadzKwote;
    QTest::newRow("przelew, Tytułem") << przelewy << "karBAPBK" << "dokBAPBK" << "txtTytul" << "Czynsz" << false
                                      << forms_common::kPytanieZmiany;
    QTest::newRow("przelew, Nazwa odbiorcy") << przelewy << "karBAPBK" << "dokBAPBK" << "txtKonNazwa" << "Alfa"
                                             << false << forms_common::kPytanieZmiany;
    QTest::newRow("kontrahent, Symbol") << kontrahenci << "karSWKON" << "dokSWKON" << "txtSymbol" << "ALFA"
                                        << false << forms_common::kPytanieZmiany;
    QTest::newRow("kontrahent, Nazwa") << kontrahenci << "karSWKON" << "dokSWKON" << "txtNazwa" << "Alfa"
                                       << false << forms_common::kPytanieZmiany;
}

void TstEdytoryWpisane::jednoPoleNowegoEdytora()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, lista);
    QFETCH(QString, edytor);
    QFETCH(QString, pole);
    QFETCH(QString, tekst);
    QFETCH(bool, zapis);
    QFETCH(QString, odpowiedz);

    KarOkno *l = this->lista(polecenie, lista);
    QVERIFY(l);
    QPointer<DokOkno> e = nowy(l, edytor);
    QVERIFY(e);
    wpisz(e, pole, tekst);
    if (QTest::currentTestFailed())
        return;
    m_boxes->odpowiedz = core::MessageBox::Cancel;
    if (zapis)
        klawisz(Qt::Key_Return, Qt::ControlModifier);
    else
        klawisz(Qt::Key_Escape);
    QCOMPARE(m_boxes->texts(), QStringList{odpowiedz});
    QVERIFY(e && e->isVisible());
    QCOMPARE(tekstPola(e->findChild<QWidget *>(pole)), tekst);
}

QTEST_MAIN(TstEdytoryWpisane)
#include "tst_edytory_wpisane.moc"
