// What is typed into an editor opened from a list window stays until the
// user lets it go, over the demo company in a real main window: a list's
// New brings its open editor back with what it holds, shown or put aside
// by the opening of another list; a fresh editor counts the first thing
// typed into any of its fields, so its save or its Esc answers instead of
// closing without a word.

#include "bank/forms/rsbank.h"
#include "cash/forms/dokKADOK.h"
#include "cash/zaplacono.h"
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

// How an editor gets its document: the list's New, the list's Edit on the
// row showing `wiersz`, or the settlements window's hand-over of its row
// `wiersz` by the menu's `polecenie` to the register `rejestr`.
struct Otwarcie {
    enum Jak { Nowy, Popraw, Przekazanie } jak = Nowy;
    QString wiersz;
    QString polecenie;
    QString rejestr;
};
Q_DECLARE_METATYPE(Otwarcie)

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
    void nadplataPytaPrzedZapisem();
    void zakonczeniePytaOOdlozonym_data();
    void zakonczeniePytaOOdlozonym();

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
    // The list's row showing `numer` current (from the first row down).
    void naWiersz(KarOkno *lista, const QString &numer);
    // The settlements window's row `dokument` ("ZAK 2/12/2026") handed over
    // by its menu's `polecenie` to the register `rejestr`.
    void przekaz(const QString &dokument, const QString &polecenie, const QString &rejestr);
    // The editor as the row opens it (see Otwarcie), shown and active.
    DokOkno *otworz(KarOkno *lista, const QString &edytor, const Otwarcie &o);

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
    return otworzListe(m_mdi, polecenie, nazwa);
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
    // What the field holds (a stored document's value) is typed over.
    klawisz(Qt::Key_A, Qt::ControlModifier);
    pisz(tekst);
}

void TstEdytoryWpisane::odloz(DokOkno *edytor, const QString &inna)
{
    odlozEdytor(m_mdi, edytor, inna);
}

void TstEdytoryWpisane::popraw(KarOkno *lista)
{
    QTRY_COMPARE(QApplication::focusWidget(), lista->grid());
    klawisz(Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(lista->grid()->currentIndex().isValid());
    alt(Qt::Key_P);
}

void TstEdytoryWpisane::naWiersz(KarOkno *lista, const QString &numer)
{
    QTableView *g = lista->grid();
    QTRY_COMPARE(QApplication::focusWidget(), g);
    auto pokazuje = [g, &numer] {
        for (int k = 0; k < g->model()->columnCount(); ++k)
            if (g->currentIndex().siblingAtColumn(k).data().toString() == numer)
                return true;
        return false;
    };
    klawisz(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < g->model()->rowCount() && !pokazuje(); ++i)
        klawisz(Qt::Key_Down);
    QVERIFY2(pokazuje(), qPrintable(numer));
}

void TstEdytoryWpisane::przekaz(const QString &dokument, const QString &polecenie, const QString &rejestr)
{
    przekazZRozrachunkow(m_mdi, dokument, polecenie, rejestr);
}

DokOkno *TstEdytoryWpisane::otworz(KarOkno *lista, const QString &edytor, const Otwarcie &o)
{
    if (o.jak == Otwarcie::Nowy)
        return nowy(lista, edytor);
    if (o.jak == Otwarcie::Popraw) {
        naWiersz(lista, o.wiersz);
        if (QTest::currentTestFailed())
            return nullptr;
        alt(Qt::Key_P);
    } else {
        przekaz(o.wiersz, o.polecenie, o.rejestr);
        if (QTest::currentTestFailed())
            return nullptr;
    }
    DokOkno *w = nullptr;
    (void)QTest::qWaitFor([&] {
        w = DokOkno::Zaladowany<DokOkno>(edytor);
        return w && w->isVisible() && w->isActiveWindow();
    });
    return w && w->isActiveWindow() ? w : nullptr;
}

// This month's number in the demo's registers: "3/12/2026", with `przyrostek`.
static QString numerMiesiaca(int nr, const QString &przyrostek = QString())
{
    const QDate dzis = QDate::currentDate();
    return QStringLiteral("%1/%2/%3").arg(nr).arg(dzis.month(), 2, 10, QLatin1Char('0')).arg(dzis.year())
        + przyrostek;
}

// The stored transfer "1/<month>/<year>/PB" of 321,00 to ZATOKA, this month's.
static void przelewZapisany()
{
    const QDate dzis = QDate::currentDate();
    core::BazaDb.execute(
        QStringLiteral("INSERT INTO bapbk (Indrpb, Numer, Data, Datapbk, miesiac, rok, Rodzaj, Kwota, KonNazwa, "
                       "KonAdres, KonRachLk, KonRachBank, KonRachunek, RachLk, RachBank, Rachunek, Nazwa, Adres, "
                       "Tytulem, Indoso, Datazap, wskzam) SELECT ?, ?, ?, ?, ?, ?, 'Standard', 3210000, 'ZATOKA', "
                       "'Gdynia', '61', '10901014', '0000 0712 1981 2874', '16', '10201811', "
                       "'0000 0102 0304 0506', ZleNazwa, ZleAdres, 'Czynsz', 'AD', ?, 0 FROM swrpb "
                       "WHERE Indrpb = ?"),
        {core::RejestrPbkId, numerMiesiaca(1, QStringLiteral("/PB")), dzis, dzis, dzis.month(), dzis.year(),
         QDateTime::currentDateTime(), core::RejestrPbkId});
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
    QTest::addColumn<Otwarcie>("otwarcie");
    // Saved at the end by Ctrl+Enter: the table that holds as many rows as
    // before, and a query with what it then reads.
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("zapytanie");
    QTest::addColumn<QVariant>("zapisano");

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
                << w.pola << w.teksty << (ukryty ? QString::fromLatin1(w.inna) : QString()) << Wtrakcie::Nic
                << Otwarcie{} << QString() << QString() << QVariant();
        }
    }
    const QStringList przelew{"txtKwota", "txtTytul", "txtKonNazwa"};
    const QStringList przelewTeksty{"55,00", "UKRYTY", "Alfa sp. z o.o."};
    QTest::newRow("przelew, odłożony, rejestr zmieniony i przywrócony")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << przelew << przelewTeksty << "mnuSloKontrah"
        << Wtrakcie::Rejestr << Otwarcie{} << QString() << QString() << QVariant();
    QTest::newRow("dokument kasowy, odłożony, rejestr zmieniony i przywrócony")
        << "mnuKarKasaDok" << "karKADOK" << "dokKADOK" << QStringList{"txtKwota", "txtDotyczy", "txtUwagi"}
        << QStringList{"12,50", "Zaliczka na paliwo", "Do rozliczenia"} << "mnuSloKontrah" << Wtrakcie::Rejestr
        << Otwarcie{} << QString() << QString() << QVariant();
    QTest::newRow("przelew, odłożony, stan okna od menedżera okien")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << przelew << przelewTeksty << "mnuSloKontrah"
        << Wtrakcie::StanOkna << Otwarcie{} << QString() << QString() << QVariant();

    // A correction stays the stored document over its register switched
    // and back; its save replaces it, with no second row.
    const QString pb = numerMiesiaca(1, QStringLiteral("/PB"));
    QTest::newRow("przelew poprawiany, odłożony, rejestr zmieniony i przywrócony, zapisany")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << QStringList{"txtKwota", "txtTytul"}
        << QStringList{"333,00", "Czynsz za grudzień"} << "mnuSloKontrah" << Wtrakcie::Rejestr
        << Otwarcie{Otwarcie::Popraw, pb, {}, {}} << "bapbk"
        << QStringLiteral("SELECT Kwota || ' ' || Tytulem FROM bapbk WHERE Numer = '%1'").arg(pb)
        << QVariant(QStringLiteral("3330000 Czynsz za grudzień"));
    // The demo's third cash document: a KP of 1 230,00 settling FV 2.
    const QString kp = numerMiesiaca(3);
    QTest::newRow("KP poprawiany, odłożony, rejestr zmieniony i przywrócony, zapisany")
        << "mnuKarKasaDok" << "karKADOK" << "dokKADOK" << QStringList{"txtKwota", "txtUwagi"}
        << QStringList{"999,00", "Korekta"} << "mnuSloKontrah" << Wtrakcie::Rejestr
        << Otwarcie{Otwarcie::Popraw, kp, {}, {}} << "kadok"
        << QStringLiteral("SELECT k.Ma || ' ' || k.Uwagi || ' ' || f.Zaplacono FROM kadok k, fadok f WHERE k.Numer "
                          "= '%1' AND f.Numer = '%2'")
               .arg(kp, numerMiesiaca(2))
        << QVariant(QStringLiteral("9990000 Korekta 9990000"));
    const QString wb = QStringLiteral("1/%1/WB").arg(QDate::currentDate().year());
    QTest::newRow("wyciąg poprawiany, odłożony, rejestr zmieniony i przywrócony, zapisany")
        << "mnuKarBankDok" << "karBADOK" << "dokBADOK" << QStringList{"txtUwagi"} << QStringList{"Korekta wyciągu"}
        << "mnuSloKontrah" << Wtrakcie::Rejestr << Otwarcie{Otwarcie::Popraw, wb, {}, {}} << "badok"
        << QStringLiteral("SELECT Uwagi FROM badok WHERE Numer = '%1'").arg(wb) << QVariant(QStringLiteral("Korekta wyciągu"));
    // What a hand-over filled in, untouched, stays as it came.
    QTest::newRow("przelew z rozrachunków, odłożony, rejestr zmieniony i przywrócony")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << QStringList{"txtKwota", "txtKonNazwa", "txtTytul"}
        << QStringList() << "mnuSloKontrah" << Wtrakcie::Rejestr
        << Otwarcie{Otwarcie::Przekazanie, QStringLiteral("ZAK ") + numerMiesiaca(2),
                    QStringLiteral("Utwórz przelew..."), QStringLiteral("Przelewy")}
        << QString() << QString() << QVariant();
    QTest::newRow("KP z rozrachunków, odłożony, rejestr zmieniony i przywrócony")
        << "mnuKarKasaDok" << "karKADOK" << "dokKADOK" << QStringList{"cmbDok", "txtKwota", "txtDotyczy", "cmbZNumer"}
        << QStringList() << "mnuSloKontrah" << Wtrakcie::Rejestr
        << Otwarcie{Otwarcie::Przekazanie, QStringLiteral("SPR ") + numerMiesiaca(2),
                    QStringLiteral("Przyjmij gotówkę..."), QStringLiteral("Kasa główna")}
        << QString() << QString() << QVariant();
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
    QFETCH(Otwarcie, otwarcie);
    QFETCH(QString, tabela);
    QFETCH(QString, zapytanie);
    QFETCH(QVariant, zapisano);

    const bool przelew = edytor == QLatin1String("dokBAPBK");
    const bool wyciag = edytor == QLatin1String("dokBADOK");
    if (wtrakcie == Wtrakcie::Rejestr && przelew) {
        // A second transfer register, as its wizard adds it.
        core::BazaDb.execute(QStringLiteral(
            "INSERT INTO swrpb (nazwa, Indrch, ZleNazwa, ZleAdres, StartRodz, NumAuto, NumEdycja, NumMiesieczna, "
            "NumSzablon) SELECT 'Przelewy walutowe', Indrch, ZleNazwa, ZleAdres, StartRodz, NumAuto, NumEdycja, "
            "NumMiesieczna, NumSzablon FROM swrpb WHERE nazwa = 'Przelewy'"));
        forms_common::ComboRefreshBySlownik(QStringLiteral("SWRPB"));
    }
    if (wtrakcie == Wtrakcie::Rejestr && wyciag) {
        core::BazaDb.execute(QStringLiteral(
            "INSERT INTO swrba (nazwa, rodzaj, Indrch, waluta, NumAuto, NumEdycja, NumMiesieczna, NumSzablon) "
            "SELECT 'Rachunek walutowy', rodzaj, Indrch, waluta, NumAuto, NumEdycja, NumMiesieczna, NumSzablon "
            "FROM swrba WHERE nazwa = 'Rachunek bieżący'"));
        forms_common::ComboRefreshBySlownik(QStringLiteral("SWRBA"));
    }
    if (przelew && otwarcie.jak == Otwarcie::Popraw)
        przelewZapisany();
    KarOkno *l = this->lista(polecenie, lista);
    QVERIFY(l);
    QPointer<DokOkno> e = otworz(l, edytor, otwarcie);
    QVERIFY(e);
    const QString tytul = e->windowTitle();
    const QString tryb = e->tag();
    for (qsizetype i = 0; i < teksty.size(); ++i)
        wpisz(e, pola[i], teksty[i]);
    if (QTest::currentTestFailed())
        return;
    QStringList pokazane;
    for (const QString &pole : pola)
        pokazane << tekstPola(e->findChild<QWidget *>(pole));
    if (teksty.isEmpty()) {
        // A hand-over's fields as the program filled them.
        teksty = pokazane;
        QVERIFY(!teksty.contains(QString()));
    }
    QCOMPARE(pokazane, teksty);
    const int wierszy = tabela.isEmpty() ? 0 : core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM ") + tabela).toInt();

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
        const auto rejestr = [przelew, wyciag] {
            return przelew ? core::RejestrPbkId : wyciag ? core::RejestrBankId : core::RejestrKasaId;
        };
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
    const QString tytulPotem = e->windowTitle();
    const QString trybPotem = e->tag();
    pokazane.clear();
    for (const QString &pole : pola)
        pokazane << tekstPola(e->findChild<QWidget *>(pole));
    QCOMPARE(m_boxes->texts(), QStringList());
    if (!tabela.isEmpty()) {
        // Saved with every question agreed to: the stored document changes,
        // no second one appears.
        m_boxes->odpowiedz = core::MessageBox::Yes;
        klawisz(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!e || !e->isVisible());
        QCOMPARE(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM ") + tabela).toInt(), wierszy);
        QCOMPARE(core::BazaDb.scalar(zapytanie).toString(), zapisano.toString());
    }
    QCOMPARE(tytulPotem, tytul);
    QCOMPARE(trybPotem, tryb);
    QCOMPARE(pokazane, teksty);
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
    QTest::addColumn<QString>("pytanie");   // empty: the register editor's replacement question
    QTest::addColumn<int>("zostaw");   // the answer that keeps what was typed
    QTest::addColumn<int>("porzuc");   // the answer that lets it go
    QTest::addColumn<QString>("zapisany");   // the field as the stored document has it
    QTest::addColumn<QString>("wybor");   // a list moved by Up as well (the report's last document)
    QTest::addColumn<Otwarcie>("otwarcie");   // with `tekst` empty: a hand-over's field as it came

    // The cash editor closes without asking, but asks the register
    // editors' replacement question as the others do.
    QTest::newRow("dokument kasowy") << "mnuKarKasaDok" << "karKADOK" << "dokKADOK" << "txtUwagi" << "Do rozliczenia"
                                     << QString() << int(core::MessageBox::Cancel)
                                     << int(core::MessageBox::No) << QString() << QString() << Otwarcie{};
    QTest::newRow("raport kasowy") << "mnuKarKasaRap" << "karKARAP" << "dokKARAP" << "txtUwagi" << "Raport zmiany"
                                   << QString() << int(core::MessageBox::Cancel)
                                   << int(core::MessageBox::No) << "Raport dzienny" << "cmbNumerdo" << Otwarcie{};
    QTest::newRow("przelew z rozrachunków")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << "txtKonNazwa" << QString() << QString()
        << int(core::MessageBox::Cancel) << int(core::MessageBox::No) << "ZATOKA" << QString()
        << Otwarcie{Otwarcie::Przekazanie, QStringLiteral("ZAK ") + numerMiesiaca(2),
                    QStringLiteral("Utwórz przelew..."), QStringLiteral("Przelewy")};
    // A new statement with only its remarks typed holds input too.
    QTest::newRow("wyciąg, tylko uwagi") << "mnuKarBankDok" << "karBADOK" << "dokBADOK" << "txtUwagi"
                                         << "Wyciąg z oddziału" << QString() << int(core::MessageBox::Cancel)
                                         << int(core::MessageBox::No) << QString() << QString() << Otwarcie{};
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
    QFETCH(Otwarcie, otwarcie);

    if (edytor == QLatin1String("dokBAPBK"))
        przelewZapisany();
    // A stored report of the first cash register, today's.
    const QDate dzis = QDate::currentDate();
    core::BazaDb.execute(QStringLiteral("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, "
                                        "Uwagi, Indoso, Datazap, wskzam) VALUES (?, 'R 1', ?, ?, ?, 0, 0, "
                                        "'Raport dzienny', 'AD', ?, 0)"),
                         {core::RejestrKasaId, dzis, dzis.month(), dzis.year(), QDateTime::currentDateTime()});
    KarOkno *l = this->lista(polecenie, lista);
    QVERIFY(l);
    QPointer<DokOkno> e = otworz(l, edytor, otwarcie);
    QVERIFY(e);
    const QString tytul = e->windowTitle();
    if (tekst.isEmpty())
        tekst = tekstPola(e->findChild<QWidget *>(pole));
    else
        wpisz(e, pole, tekst);
    QVERIFY(!tekst.isEmpty());
    if (!wybor.isEmpty()) {
        auto *w = e->findChild<QWidget *>(wybor);
        QVERIFY(w);
        w->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w->hasFocus());
        klawisz(Qt::Key_Up);
    }
    QVERIFY(e->DaneZmienione());
    if (pytanie.isEmpty())
        pytanie = qobject_cast<forms_common::DokRejestru *>(e.data())->PytanieZastapieniaTekst();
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
    QTest::addColumn<bool>("poprawiany");   // the list's first document corrected, not a new one

    const QStringList przelew{"txtKwota", "txtTytul"};
    const QStringList przelewTeksty{"55,00", "UKRYTY"};
    const QString nowyPrzelew = QStringLiteral("Zapisać nowy dokument rejestru „Przelewy”?");
    QTest::newRow("Popraw listy przelewów, Anuluj")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << przelew << przelewTeksty << QString() << QString()
        << int(core::MessageBox::Cancel) << QStringList{nowyPrzelew} << "txtTytul" << false;
    QTest::newRow("przekazanie do przelewu, Tak bez rachunku odbiorcy")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK" << przelew << przelewTeksty << "Utwórz przelew..."
        << "Przelewy" << int(core::MessageBox::Yes)
        << QStringList{nowyPrzelew, QStringLiteral("Wprowadź numer rachunku odbiorcy i spróbuj ponownie.")}
        << "txtKonRachunek" << false;
    QTest::newRow("przekazanie do kasy, Anuluj")
        << "mnuKarKasaDok" << "karKADOK" << "dokKADOK" << QStringList{"txtKwota", "txtUwagi"}
        << QStringList{"12,50", "Do rozliczenia"} << "Wypłać z kasy..." << "Kasa główna"
        << int(core::MessageBox::Cancel) << QStringList{QStringLiteral("Zapisać nowy dokument rejestru „Kasa główna”?")}
        << "txtUwagi" << false;
    // The bank hand-over to a new statement over a corrected one put aside
    // (the hand-over's own question first, answered Tak).
    const int rok = QDate::currentDate().year();
    QTest::newRow("przekazanie do banku, wyciąg poprawiany, Anuluj")
        << "mnuKarBankDok" << "karBADOK" << "dokBADOK" << QStringList{"txtUwagi"} << QStringList{"Korekta"}
        << "Uznaj wypłatę z rachunku..." << "Rachunek bieżący" << int(core::MessageBox::Cancel)
        << QStringList{bank::kNowyWyciagPytanie,
                       QStringLiteral("Zapisać zmiany w dokumencie Nr 1/%1/WB rejestru „Rachunek bieżący”?").arg(rok)}
        << "txtUwagi" << true;
    QTest::newRow("Popraw listy wyciągów, nowy wyciąg z uwagami, Anuluj")
        << "mnuKarBankDok" << "karBADOK" << "dokBADOK" << QStringList{"txtUwagi"} << QStringList{"Z oddziału"}
        << QString() << QString() << int(core::MessageBox::Cancel)
        << QStringList{QStringLiteral("Zapisać nowy dokument rejestru „Rachunek bieżący”?")} << "txtUwagi" << false;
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
    QFETCH(bool, poprawiany);

    // A stored transfer of this month for the list's Edit.
    const QDate dzis = QDate::currentDate();
    core::BazaDb.execute(QStringLiteral("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, Kwota, "
                                        "KonNazwa, Tytulem, Indoso, Datazap, wskzam) VALUES (?, 'P 1', ?, ?, ?, 'S', "
                                        "1000000, 'Beta', 'Zapisany', 'AD', ?, 0)"),
                         {core::RejestrPbkId, dzis, dzis.month(), dzis.year(), QDateTime::currentDateTime()});
    KarOkno *l = this->lista(polecenie, lista);
    QVERIFY(l);
    QPointer<DokOkno> e;
    if (poprawiany) {
        popraw(l);
        QTRY_VERIFY((e = DokOkno::Zaladowany<DokOkno>(edytor)) && e->isActiveWindow());
        QCOMPARE(e->tag(), forms_common::kTrybPopraw);
    } else {
        e = nowy(l, edytor);
    }
    QVERIFY(e);
    const QString tytul = e->windowTitle();
    for (qsizetype i = 0; i < pola.size(); ++i)
        wpisz(e, pola[i], teksty[i]);
    odloz(e, QStringLiteral("mnuSloKontrah"));
    if (QTest::currentTestFailed())
        return;
    // The bank hand-over's own question (new statement or the last one)
    // comes before the editor is asked about: answered Tak, not about it.
    QStringList widoczny;
    m_boxes->przy = [&](const Pokazany &p) {
        const bool przekazania = p.text == bank::kNowyWyciagPytanie;
        widoczny << (przekazania ? "-" : e && e->isVisible() ? "widoczny" : "ukryty");
        m_boxes->odpowiedz = przekazania ? core::MessageBox::Yes : core::MessageBox::StandardButton(odpowiedz);
    };
    m_boxes->odpowiedz = core::MessageBox::StandardButton(odpowiedz);

    if (!przekazanie.isEmpty()) {
        // The demo's unpaid purchase invoice, handed over from the
        // settlements window's menu.
        przekaz(QStringLiteral("ZAK ") + numerMiesiaca(2), przekazanie, rejestr);
    } else {
        l = this->lista(polecenie, lista);
        QVERIFY(l);
        popraw(l);
    }
    QTRY_COMPARE(m_boxes->texts(), komunikaty);
    QStringList oczekiwane;
    for (const QString &k : komunikaty)
        oczekiwane << (k == bank::kNowyWyciagPytanie ? QStringLiteral("-") : QStringLiteral("widoczny"));
    QCOMPARE(widoczny, oczekiwane);
    QTRY_VERIFY(e && e->isActiveWindow());
    QCOMPARE(e->windowTitle(), tytul);
    for (qsizetype i = 0; i < pola.size(); ++i)
        QCOMPARE(tekstPola(e->findChild<QWidget *>(pola[i])), teksty[i]);
    QTRY_COMPARE(QApplication::focusWidget(), e->findChild<QWidget *>(fokus));
}

// A cash document's save that would pay its settled invoice more than is
// left to pay asks first, with the figures: Nie keeps the editor with the
// keys in the amount and writes nothing; Tak saves.
void TstEdytoryWpisane::nadplataPytaPrzedZapisem()
{
    const QString kp = numerMiesiaca(3);
    const QString fv = numerMiesiaca(2);
    const QString stan = QStringLiteral("SELECT (SELECT count(*) FROM kadok) || ' ' || k.Ma || ' ' || f.Zaplacono "
                                        "FROM kadok k, fadok f WHERE k.Numer = '%1' AND f.Numer = '%2'")
                             .arg(kp, fv);
    const QString przed = core::BazaDb.scalar(stan).toString();
    KarOkno *l = this->lista(QStringLiteral("mnuKarKasaDok"), QStringLiteral("karKADOK"));
    QVERIFY(l);
    QPointer<DokOkno> e = otworz(l, QStringLiteral("dokKADOK"), Otwarcie{Otwarcie::Popraw, kp, {}, {}});
    QVERIFY(e);
    wpisz(e, QStringLiteral("txtKwota"), QStringLiteral("2461,00"));
    wpisz(e, QStringLiteral("txtUwagi"), QStringLiteral("Dopłata"));
    // The invoice's other payments: none; its value 2 460,00. Each figure
    // stays whole on one line of the box.
    const QString pytanie = QStringLiteral("Kwota 2\u00a0461,00 przekracza kwotę pozostałą do zapłaty za dokument FV "
                                           "%1: 2\u00a0460,00 (wartość 2\u00a0460,00, zapłacono 0,00). Zapisać mimo to?")
                                .arg(fv);
    m_boxes->przy = [&](const Pokazany &p) {
        m_boxes->odpowiedz = p.text == pytanie ? core::MessageBox::No : core::MessageBox::Yes;
    };
    klawisz(Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(m_boxes->texts(), QStringList{pytanie});
    QCOMPARE(core::BazaDb.scalar(stan).toString(), przed);
    QVERIFY(e && e->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), e->findChild<QWidget *>(QStringLiteral("txtKwota")));

    m_boxes->przy = {};
    m_boxes->odpowiedz = core::MessageBox::Yes;
    klawisz(Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(!e || !e->isVisible());
    QCOMPARE(m_boxes->texts().mid(0, 2), (QStringList{pytanie, pytanie}));
    QCOMPARE(core::BazaDb.scalar(stan).toString(), QStringLiteral("6 24610000 24610000"));
}

// "Zakończ" over an editor put aside that holds what a hand-over filled in
// or what was typed: asked with the editor shown, under its caption; kept,
// the program goes on and the editor is in front with the keys and all it
// held.
void TstEdytoryWpisane::zakonczeniePytaOOdlozonym_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("edytor");
    QTest::addColumn<Otwarcie>("otwarcie");
    QTest::addColumn<QStringList>("pola");
    QTest::addColumn<QStringList>("teksty");   // typed; empty: as the hand-over filled them
    QTest::addColumn<QString>("pytanie");
    QTest::addColumn<int>("zostaw");

    QTest::newRow("przelew z rozrachunków")
        << "mnuKarPrzelewy" << "karBAPBK" << "dokBAPBK"
        << Otwarcie{Otwarcie::Przekazanie, QStringLiteral("ZAK ") + numerMiesiaca(2),
                    QStringLiteral("Utwórz przelew..."), QStringLiteral("Przelewy")}
        << QStringList{"txtKwota", "txtKonNazwa", "txtTytul"} << QStringList() << forms_common::kPytanieZmiany
        << int(core::MessageBox::Cancel);
    QTest::newRow("KP z rozrachunków")
        << "mnuKarKasaDok" << "karKADOK" << "dokKADOK"
        << Otwarcie{Otwarcie::Przekazanie, QStringLiteral("SPR ") + numerMiesiaca(2),
                    QStringLiteral("Przyjmij gotówkę..."), QStringLiteral("Kasa główna")}
        << QStringList{"txtKwota", "txtDotyczy", "cmbZNumer"} << QStringList() << cash::kZamkniecieDokumentu
        << int(core::MessageBox::No);
    QTest::newRow("wyciąg, tylko uwagi")
        << "mnuKarBankDok" << "karBADOK" << "dokBADOK" << Otwarcie{} << QStringList{"txtUwagi"}
        << QStringList{"Z oddziału"}
        << QStringLiteral("Zapisać zmiany w dokumencie Nr 2/%1/WB?").arg(QDate::currentDate().year())
        << int(core::MessageBox::Cancel);
}

void TstEdytoryWpisane::zakonczeniePytaOOdlozonym()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, lista);
    QFETCH(QString, edytor);
    QFETCH(Otwarcie, otwarcie);
    QFETCH(QStringList, pola);
    QFETCH(QStringList, teksty);
    QFETCH(QString, pytanie);
    QFETCH(int, zostaw);

    KarOkno *l = this->lista(polecenie, lista);
    QVERIFY(l);
    QPointer<DokOkno> e = otworz(l, edytor, otwarcie);
    QVERIFY(e);
    const QString tytul = e->windowTitle();
    for (qsizetype i = 0; i < teksty.size(); ++i)
        wpisz(e, pola[i], teksty[i]);
    QStringList pokazane;
    for (const QString &pole : pola)
        pokazane << tekstPola(e->findChild<QWidget *>(pole));
    QVERIFY(!pokazane.contains(QString()));
    odloz(e, QStringLiteral("mnuSloKontrah"));
    if (QTest::currentTestFailed())
        return;

    QStringList widoczny;
    QStringList tytuly;
    m_boxes->przy = [&](const Pokazany &p) {
        widoczny << (e && e->isVisible() ? "widoczny" : "ukryty");
        tytuly << p.title;
    };
    m_boxes->odpowiedz = core::MessageBox::StandardButton(zostaw);
    QApplication::setActiveWindow(m_mdi);
    QVERIFY(QTest::qWaitForWindowActive(m_mdi));
    m_mdi->menuCommand(QStringLiteral("mnuZakoncz"))->trigger();
    QCOMPARE(m_boxes->texts(), QStringList{pytanie});
    QCOMPARE(widoczny, QStringList{"widoczny"});
    QCOMPARE(tytuly, QStringList{tytul});
    QVERIFY(m_mdi && m_mdi->isVisible());
    QTRY_VERIFY(e && e->isActiveWindow());
    QVERIFY(e->isAncestorOf(QApplication::focusWidget()));
    QStringList potem;
    for (const QString &pole : pola)
        potem << tekstPola(e->findChild<QWidget *>(pole));
    QCOMPARE(potem, pokazane);
}

QTEST_MAIN(TstEdytoryWpisane)
#include "tst_edytory_wpisane.moc"
