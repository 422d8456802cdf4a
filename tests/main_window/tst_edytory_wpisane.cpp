// What is typed into an editor opened from a list window stays until the
// user lets it go, over the demo company in a real main window: a list's
// New brings its open editor back with what it holds, shown or put aside
// by the opening of another list; a fresh editor counts the first thing
// typed into any of its fields, so its save or its Esc answers instead of
// closing without a word.

#include "cash/forms/dokKADOK.h"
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
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/windowregistry.h"
#include "klawiaturatest.h"
#include "main_window/mdiMenu.h"
#include "cash/rozrachunki.h"
#include "transfers/forms/dokBAPBK.h"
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
    void poprawOdlozonego_data();
    void poprawOdlozonego();
    void pytanieOdlozonegoPokazujeGo_data();
    void pytanieOdlozonegoPokazujeGo();

private:
    // Opens a list window by its menu command (or brings it to the front).
    KarOkno *lista(const QString &polecenie, const QString &nazwa);
    // The list's "&Nowy" pressed; the editor it shows, active.
    DokOkno *nowy(KarOkno *lista, const QString &edytor);
    // Types `tekst` into the editor's field `pole`.
    void wpisz(DokOkno *edytor, const QString &pole, const QString &tekst);
    // The window manager's Alt+Tab, then another list: the editor is put
    // aside.
    void odloz(DokOkno *edytor, const QString &inna);
    // The list's first row current and its "&Popraw" pressed by Alt+P (the
// button's click follows a moment later).
    void popraw(KarOkno *lista);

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

void TstEdytoryWpisane::odloz(DokOkno *edytor, const QString &inna)
{
    QApplication::setActiveWindow(m_mdi);
    QVERIFY(QTest::qWaitForWindowActive(m_mdi));
    m_mdi->runCommand(inna);
    QTRY_VERIFY(!edytor->isVisible());
}

void TstEdytoryWpisane::popraw(KarOkno *lista)
{
    QTRY_COMPARE(QApplication::focusWidget(), lista->grid());
    klawisz(Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(lista->grid()->currentIndex().isValid());
    alt(Qt::Key_P);
}

// What happens to an editor while it is put aside.
enum class Wtrakcie {
    Nic,
    // Its register switched to the next one and back by keys in its list
    // (Alt+J, Down, Up, Enter): both broadcasts reach the hidden editor.
    Rejestr,
    // The window manager reports the window it withdrew as no longer
    // minimised.
    StanOkna,
};
Q_DECLARE_METATYPE(Wtrakcie)

// Every list whose New reuses its open editor, the editor shown or put
// aside (hidden, minimised) by the opening of another list: New brings it
// back, active, with every field as the user left it and no question, also
// after the register's broadcasts reached it while it was put aside.
void TstEdytoryWpisane::nowyPrzywracaEdytor_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("edytor");
    QTest::addColumn<QStringList>("pola");
    QTest::addColumn<QStringList>("teksty");
    QTest::addColumn<QString>("inna");   // the command of another list
    QTest::addColumn<Wtrakcie>("wtrakcie");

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
                << w.pola << w.teksty << (ukryty ? QString::fromLatin1(w.inna) : QString()) << Wtrakcie::Nic;
        }
    }
    const QStringList przelew{"txtKwota", "txtTytul", "txtKonNazwa"};
    const QStringList przelewTeksty{"55,00", "UKRYTY", "Alfa sp. z o.o."};
    QTest::newRow("przelew, odłożony, rejestr zmieniony i przywrócony")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << przelew << przelewTeksty << "mnuSloKontrah"
        << Wtrakcie::Rejestr;
    QTest::newRow("dokument kasowy, odłożony, rejestr zmieniony i przywrócony")
        << "mnuKarKasaDok" << "karKADOK" << "dokKADOK" << QStringList{"txtKwota", "txtDotyczy", "txtUwagi"}
        << QStringList{"12,50", "Zaliczka na paliwo", "Do rozliczenia"} << "mnuSloKontrah" << Wtrakcie::Rejestr;
    QTest::newRow("przelew, odłożony, stan okna od menedżera okien")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << przelew << przelewTeksty << "mnuSloKontrah"
        << Wtrakcie::StanOkna;
}

void TstEdytoryWpisane::nowyPrzywracaEdytor()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, lista);
    QFETCH(QString, edytor);
    QFETCH(QStringList, pola);
    QFETCH(QStringList, teksty);
    QFETCH(QString, inna);
    QFETCH(Wtrakcie, wtrakcie);

    const bool przelew = edytor == QLatin1String("dokBAPBK");
    if (wtrakcie == Wtrakcie::Rejestr && przelew) {
        // A second transfer register, as its wizard adds it.
        core::BazaDb.execute(QStringLiteral(
            "INSERT INTO swrpb (nazwa, Indrch, ZleNazwa, ZleAdres, StartRodz, NumAuto, NumEdycja, NumMiesieczna, "
            "NumSzablon) SELECT 'Przelewy walutowe', Indrch, ZleNazwa, ZleAdres, StartRodz, NumAuto, NumEdycja, "
            "NumMiesieczna, NumSzablon FROM swrpb WHERE nazwa = 'Przelewy'"));
        forms_common::ComboRefreshBySlownik(QStringLiteral("SWRPB"));
    }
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

    if (!inna.isEmpty())
        odloz(e, inna);
    else
        QVERIFY(e->isVisible());
    if (QTest::currentTestFailed())
        return;
    if (wtrakcie == Wtrakcie::StanOkna) {
        e->setWindowState(e->windowState() & ~Qt::WindowMinimized);
        QVERIFY(!e->isVisible());
    }
    // The list again (its command, when the editor was put aside), then New.
    if (!inna.isEmpty())
        l = this->lista(polecenie, lista);
    QVERIFY(l);
    if (wtrakcie == Wtrakcie::Rejestr) {
        const auto rejestr = [przelew] { return przelew ? core::RejestrPbkId : core::RejestrKasaId; };
        const qint32 przed = rejestr();
        QTRY_COMPARE(QApplication::focusWidget(), l->grid());
        alt(Qt::Key_J);
        klawisz(Qt::Key_Down);
        QVERIFY(rejestr() != przed);
        klawisz(Qt::Key_Up);
        QCOMPARE(rejestr(), przed);
        klawisz(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), l->grid());
        QVERIFY(!e->isVisible());
    }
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

// A list's Edit over a document being typed and put aside asks first, with
// the editor shown: kept, it stays in front as the user left it; let go,
// the chosen document opens in it.
void TstEdytoryWpisane::poprawOdlozonego_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("edytor");
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("pytanie");   // empty: the editor's own unsaved-changes question
    QTest::addColumn<int>("zostaw");   // the answer that keeps what was typed
    QTest::addColumn<int>("porzuc");   // the answer that lets it go
    QTest::addColumn<QString>("zapisany");   // the field as the stored document has it
    QTest::addColumn<QString>("wybor");   // a list moved by Up as well (the report's last document)

    // The cash editor closes without asking: its own question (Tak: let go),
    // as the settlements window's hand-over has it.
    QTest::newRow("dokument kasowy") << "mnuKarKasaDok" << "karKADOK" << "dokKADOK" << "txtUwagi" << "Do rozliczenia"
                                     << cash::kZastapienieDokumentu << int(core::MessageBox::No)
                                     << int(core::MessageBox::Yes) << QString() << QString();
    QTest::newRow("raport kasowy") << "mnuKarKasaRap" << "karKARAP" << "dokKARAP" << "txtUwagi" << "Raport zmiany"
                                   << QString() << int(core::MessageBox::Cancel)
                                   << int(core::MessageBox::No) << "Raport dzienny" << "cmbNumerdo";
}

void TstEdytoryWpisane::poprawOdlozonego()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, lista);
    QFETCH(QString, edytor);
    QFETCH(QString, pole);
    QFETCH(QString, tekst);
    QFETCH(QString, pytanie);
    QFETCH(int, zostaw);
    QFETCH(int, porzuc);
    QFETCH(QString, zapisany);
    QFETCH(QString, wybor);

    // A stored report of the first cash register, today's.
    const QDate dzis = QDate::currentDate();
    core::BazaDb.execute(QStringLiteral("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, "
                                        "Uwagi, Indoso, Datazap, wskzam) VALUES (?, 'R 1', ?, ?, ?, 0, 0, "
                                        "'Raport dzienny', 'AD', ?, 0)"),
                         {core::RejestrKasaId, dzis, dzis.month(), dzis.year(), QDateTime::currentDateTime()});
    KarOkno *l = this->lista(polecenie, lista);
    QVERIFY(l);
    QPointer<DokOkno> e = nowy(l, edytor);
    QVERIFY(e);
    const QString tytul = e->windowTitle();
    wpisz(e, pole, tekst);
    if (!wybor.isEmpty()) {
        auto *w = e->findChild<QWidget *>(wybor);
        QVERIFY(w);
        w->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w->hasFocus());
        klawisz(Qt::Key_Up);
    }
    QVERIFY(e->DaneZmienione());
    if (pytanie.isEmpty())
        pytanie = e->PytanieZmian();
    odloz(e, QStringLiteral("mnuSloKontrah"));
    l = this->lista(polecenie, lista);
    QVERIFY(l);
    QStringList widoczny;
    m_boxes->przy = [&](const Pokazany &) { widoczny << (e && e->isVisible() ? "widoczny" : "ukryty"); };

    m_boxes->odpowiedz = core::MessageBox::StandardButton(zostaw);
    popraw(l);
    QTRY_COMPARE(m_boxes->texts(), QStringList{pytanie});
    QCOMPARE(widoczny, QStringList{"widoczny"});
    QTRY_VERIFY(e && e->isActiveWindow());
    QCOMPARE(e->windowTitle(), tytul);
    QCOMPARE(e->tag(), forms_common::kTrybNowy);
    QCOMPARE(tekstPola(e->findChild<QWidget *>(pole)), tekst);

    m_boxes->odpowiedz = core::MessageBox::StandardButton(porzuc);
    l = this->lista(polecenie, lista);
    QVERIFY(l);
    popraw(l);
    QTRY_COMPARE(m_boxes->texts(), (QStringList{pytanie, pytanie}));
    QTRY_VERIFY(e && e->isVisible());
    QCOMPARE(e->tag(), forms_common::kTrybPopraw);
    QCOMPARE(tekstPola(e->findChild<QWidget *>(pole)), zapisany);
}

// A question about an editor put aside comes with the editor shown, and an
// editor kept ("Anuluj", "Nie") or refused at its save ("Tak") stays shown,
// active, with the keys in the field the message names (or where they
// were), and with what was typed.
void TstEdytoryWpisane::pytanieOdlozonegoPokazujeGo_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("edytor");
    QTest::addColumn<QStringList>("pola");
    QTest::addColumn<QStringList>("teksty");
    QTest::addColumn<QString>("przekazanie");   // the settlements window's hand-over; the list's Edit when empty
    QTest::addColumn<QString>("rejestr");   // the register chosen in its submenu
    QTest::addColumn<int>("odpowiedz");
    QTest::addColumn<QStringList>("komunikaty");
    QTest::addColumn<QString>("fokus");

    const QStringList przelew{"txtKwota", "txtTytul"};
    const QStringList przelewTeksty{"55,00", "UKRYTY"};
    QTest::newRow("Popraw listy przelewów, Anuluj")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << przelew << przelewTeksty << QString() << QString()
        << int(core::MessageBox::Cancel) << QStringList{forms_common::kPytanieZmiany} << "txtTytul";
    QTest::newRow("przekazanie do przelewu, Tak bez rachunku odbiorcy")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << przelew << przelewTeksty << "Utwórz przelew..."
        << "Przelewy" << int(core::MessageBox::Yes)
        << QStringList{forms_common::kPytanieZmiany,
                       QStringLiteral("Wprowadź numer rachunku odbiorcy i spróbuj ponownie.")}
        << "txtKonRachunek";
    QTest::newRow("przekazanie do kasy, Nie")
        << "mnuKarKasaDok" << "karKADOK" << "dokKADOK" << QStringList{"txtKwota", "txtUwagi"}
        << QStringList{"12,50", "Do rozliczenia"} << "Wypłać z kasy..." << "Kasa główna" << int(core::MessageBox::No)
        << QStringList{QStringLiteral("Okno dokumentu kasowego zawiera niezapisane zmiany. Zamknąć je bez "
                                      "zapisywania i przygotować nowy dokument rozliczający wybrany dokument?")}
        << "txtUwagi";
}

void TstEdytoryWpisane::pytanieOdlozonegoPokazujeGo()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, lista);
    QFETCH(QString, edytor);
    QFETCH(QStringList, pola);
    QFETCH(QStringList, teksty);
    QFETCH(QString, przekazanie);
    QFETCH(QString, rejestr);
    QFETCH(int, odpowiedz);
    QFETCH(QStringList, komunikaty);
    QFETCH(QString, fokus);

    // A stored transfer of this month for the list's Edit.
    const QDate dzis = QDate::currentDate();
    core::BazaDb.execute(QStringLiteral("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, Kwota, "
                                        "KonNazwa, Tytulem, Indoso, Datazap, wskzam) VALUES (?, 'P 1', ?, ?, ?, 'S', "
                                        "1000000, 'Beta', 'Zapisany', 'AD', ?, 0)"),
                         {core::RejestrPbkId, dzis, dzis.month(), dzis.year(), QDateTime::currentDateTime()});
    KarOkno *l = this->lista(polecenie, lista);
    QVERIFY(l);
    QPointer<DokOkno> e = nowy(l, edytor);
    QVERIFY(e);
    const QString tytul = e->windowTitle();
    for (qsizetype i = 0; i < pola.size(); ++i)
        wpisz(e, pola[i], teksty[i]);
    odloz(e, QStringLiteral("mnuSloKontrah"));
    if (QTest::currentTestFailed())
        return;
    QStringList widoczny;
    m_boxes->przy = [&](const Pokazany &) { widoczny << (e && e->isVisible() ? "widoczny" : "ukryty"); };
    m_boxes->odpowiedz = core::MessageBox::StandardButton(odpowiedz);

    if (!przekazanie.isEmpty()) {
        // The demo's unpaid purchase invoice, handed over from the
        // settlements window's menu.
        KarOkno *r = this->lista(QStringLiteral("mnuKarRoz"), QStringLiteral("karKAROZ"));
        QVERIFY(r);
        QTableView *g = r->grid();
        QTRY_COMPARE(QApplication::focusWidget(), g);
        const QString zakup =
            QStringLiteral("ZAK 2/%1/%2").arg(dzis.month(), 2, 10, QLatin1Char('0')).arg(dzis.year());
        auto biezacy = [g] {
            return g->currentIndex().siblingAtColumn(cash::KolRozRodzaj).data().toString() + u' '
                + g->currentIndex().siblingAtColumn(cash::KolRozNumer).data().toString();
        };
        klawisz(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < g->model()->rowCount() && biezacy() != zakup; ++i)
            klawisz(Qt::Key_Down);
        QCOMPARE(biezacy(), zakup);
        NaMenu menu([&](QMenu *m) { zPodmenu(m, przekazanie, rejestr); });
        klawisz(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu.zrobione());
    } else {
        l = this->lista(polecenie, lista);
        QVERIFY(l);
        popraw(l);
    }
    QTRY_COMPARE(m_boxes->texts(), komunikaty);
    QCOMPARE(widoczny, QStringList(komunikaty.size(), QStringLiteral("widoczny")));
    QTRY_VERIFY(e && e->isActiveWindow());
    QCOMPARE(e->windowTitle(), tytul);
    for (qsizetype i = 0; i < pola.size(); ++i)
        QCOMPARE(tekstPola(e->findChild<QWidget *>(pola[i])), teksty[i]);
    QTRY_COMPARE(QApplication::focusWidget(), e->findChild<QWidget *>(fokus));
}

QTEST_MAIN(TstEdytoryWpisane)
#include "tst_edytory_wpisane.moc"
