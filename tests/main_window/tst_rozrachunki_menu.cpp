// The settlements window from the main window: "Rozrachunki" opens it, the
// cash report command opens the report editor, and the transfer hand-over
// the main window installs makes the chosen transfer register current and
// prepares a transfer paying the settled document (a sales document is
// never paid by a transfer; a paid one is reported).

#include "bank/forms/dokBADOK.h"
#include "bank/forms/dokBAPOZ.h"
#include "cash/forms/dokKADOK.h"
#include "cash/forms/dokKARAP.h"
#include "cash/forms/karKAROZ.h"
#include "cash/rozrachunkitest.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "klawiaturatest.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolnumber.h"
#include "reports/wydruk.h"
#include "transfers/forms/dokBAPBK.h"
#include "transfers/forms/karBAPBK.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <optional>

using main_window::mdiMenu;

namespace {

int wiersz(cash::karKAROZ &w, const QString &numer)
{
    forms::grid::GridModel *m = w.DataSource();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, cash::KolRozNumer)).toString() == numer)
            return r;
    return -1;
}

} // namespace

class TstRozrachunkiMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void polecenia();
    void przelewZRozrachunku();
    void przelewZKorekty();
    void drukowanie();
    void menuNaWierszuIPodWierszami();
    void zapisPrzywracaRozrachunki_data();
    void zapisPrzywracaRozrachunki();

private:
    std::optional<fixture::Zalogowany> m_zalogowany;   // the user and the context, put back after each test
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Komunikaty> m_boxes;
    QPointer<mdiMenu> m_mdi;
    qint32 m_przelewy = 0;
};

void TstRozrachunkiMenu::init()
{
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    m_boxes = std::make_unique<Komunikaty>();
    auto &db = m_env->db();
    for (int m = 1; m <= 12; ++m)
        db.execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, 2024)"), {m});
    rozrachunkiDokumenty(db);
    db.execute(QStringLiteral("INSERT INTO swrch (nazwa, Rachunek) VALUES ('Firmowy', '61 1090 1014 0000 0712 1981 "
                              "2874')"));
    db.execute(QStringLiteral("INSERT INTO swrpb (Indrpb, nazwa, Indrch, ZleNazwa, ZleAdres, NumAuto, NumEdycja, "
                              "NumMiesieczna, NumSzablon, DuzeLitery) VALUES (1, 'A przelewy', 1, 'Firma', "
                              "'Warszawa', 1, 0, 0, 'Numer', 0), (2, 'B przelewy', 1, 'Firma', 'Warszawa', 1, 0, 0, "
                              "'Numer', 0)"));
    db.execute(QStringLiteral("INSERT INTO dbfir (OsobaFizyczna, nazwa, NIP) VALUES (0, 'Firma', '526-000-12-98')"));
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, waluta, NumAuto, NumSzablon) VALUES ('Kasa', 'PLN', 1, "
                              "'Numer')"));
    m_przelewy = 2;
    core::RegPakietKeyCreate();
    QVERIFY(core::BaseConnect(m_env->databasePath(), QString(), false, false));
    core::BazaLista = {{QStringLiteral("Firma"), m_env->databasePath(), QString(), false, QStringLiteral("JK")}};
    m_zalogowany->uzytkownik(QStringLiteral("JK"), QStringLiteral("E+W"));
    m_mdi = new mdiMenu;
    m_mdi->show();
    m_mdi->ProgramBaseInit();
    m_mdi->cmbBaza->setBlockClick(true);
    m_mdi->cmbBaza->addEntry(QStringLiteral("Firma"), m_env->databasePath());
    m_mdi->cmbBaza->setListIndex(0);
    m_mdi->cmbBaza->setBlockClick(false);
    m_mdi->cmbKasaRejestr->setListIndex(0);
    m_mdi->cmbPbkRejestr->setListIndex(0);
    core::PrgSprzedaz = true;
    core::PrgUmowy = true;
    m_zalogowany->okres(0, 0);
}

void TstRozrachunkiMenu::cleanup()
{
    reports::ReportPrintDialogSet({});
    for (QWidget *w : forms_common::LoadedForms())
        if (w != m_mdi)
            delete forms_common::FormFrame(w);
    delete m_mdi;
    m_boxes.reset();
    core::BaseDisconnect();
    core::BazaLista.clear();
    m_zalogowany.reset();
    m_env.reset();
}

// "Rozrachunki" opens the settlements window; "Utwórz raport kasowy..."
// the cash report editor for a new report.
void TstRozrachunkiMenu::polecenia()
{
    m_mdi->runCommand(QStringLiteral("mnuKarRoz"));
    QVERIFY(qobject_cast<cash::karKAROZ *>(forms_common::FormFind(QStringLiteral("karKAROZ"))));
    m_mdi->runCommand(QStringLiteral("mnuRSRaport"));
    auto *raport = qobject_cast<cash::dokKARAP *>(forms_common::FormFind(QStringLiteral("dokKARAP")));
    QVERIFY(raport);
    QCOMPARE(raport->windowTitle(), QStringLiteral("Raport kasowy [Nowy]"));
}

void TstRozrachunkiMenu::przelewZRozrachunku()
{
    m_mdi->runCommand(QStringLiteral("mnuKarRoz"));
    auto *okno = qobject_cast<cash::karKAROZ *>(forms_common::FormFind(QStringLiteral("karKAROZ")));
    QVERIFY(okno);
    QVERIFY(core::RejestrPbkId != m_przelewy);

    // A contract bill: register B becomes current, a standard transfer pays
    // what is still due on the bill.
    okno->setBiezacyWiersz(wiersz(*okno, QStringLiteral("R1")));
    okno->RSPrzelew(m_przelewy);
    QCOMPARE(core::RejestrPbkId, m_przelewy);
    QVERIFY(transfers::karBAPBK::Zaladowany());
    auto *e = forms_common::DokOkno::Zaladowany<transfers::dokBAPBK>(QStringLiteral("dokBAPBK"));
    QVERIFY2(e, qPrintable(m_boxes->texts().join(u'|')));
    QCOMPARE(e->cmbZRodzaj->value().toString(), QStringLiteral("RUM"));
    QCOMPARE(e->cmbZNumer->value().toString(), QStringLiteral("R1"));
    QCOMPARE(e->txtKwota->money(), std::optional<platform::Money>(platform::Money::fromUnits(300)));
    QVERIFY(m_boxes->shown.empty());

    // A sales document is not paid by a transfer: the user is told why and
    // the open transfer stays as it was.
    okno->setBiezacyWiersz(wiersz(*okno, QStringLiteral("F1")));
    okno->RSPrzelew(m_przelewy);
    QCOMPARE(e->cmbZNumer->value().toString(), QStringLiteral("R1"));
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    QVERIFY(m_boxes->texts().front().startsWith(QStringLiteral("Dokument SPR nr F1 nie jest płacony przelewem")));
    m_boxes->shown.clear();

    // The open transfer holds unsaved input: asked first; Cancel keeps it.
    e->txtKwota->setMoney(platform::Money::fromUnits(250));
    e->txtKwota->setDataChanged(true);
    okno->setBiezacyWiersz(wiersz(*okno, QStringLiteral("Z1")));
    m_boxes->odpowiedz = core::MessageBox::Cancel;
    okno->RSPrzelew(m_przelewy);
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    QCOMPARE(e->cmbZNumer->value().toString(), QStringLiteral("R1"));
    QCOMPARE(e->txtKwota->money(), std::optional<platform::Money>(platform::Money::fromUnits(250)));
    // No drops it: the purchase's remaining 300 is prepared.
    m_boxes->odpowiedz = core::MessageBox::No;
    okno->RSPrzelew(m_przelewy);
    QCOMPARE(e->cmbZNumer->value().toString(), QStringLiteral("Z1"));
    QCOMPARE(e->txtKwota->money(), std::optional<platform::Money>(platform::Money::fromUnits(300)));
}

// "Utwórz przelew..." over a sales correction never paid back: the transfer
// pays the refund still due, above zero, and is saved with it.
void TstRozrachunkiMenu::przelewZKorekty()
{
    auto &db = m_env->db();
    db.execute(QStringLiteral("UPDATE swrsp SET Dokumenty = 'FV;FK;' WHERE Indrsp = 3"));
    m_mdi->runCommand(QStringLiteral("mnuKarRoz"));
    auto *okno = qobject_cast<cash::karKAROZ *>(forms_common::FormFind(QStringLiteral("karKAROZ")));
    QVERIFY(okno);
    // Over the correction's row the menu offers the transfer, into the
    // register chosen in its submenu.
    okno->setBiezacyWiersz(wiersz(*okno, QStringLiteral("K1")));
    QTableView *grid = okno->grid();
    {
        klawiatura::NaMenu menu([](QMenu *m) {
            klawiatura::zPodmenu(m, QStringLiteral("Utwórz przelew..."), QStringLiteral("B przelewy"));
            if (QTest::currentTestFailed())
                m->close();   // not offered: the menu goes, the test ends
        });
        const QRect komorka = grid->visualRect(grid->currentIndex());
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, komorka.center());
        QTRY_VERIFY(menu.zrobione());
    }
    QTRY_VERIFY(forms_common::DokOkno::Zaladowany<transfers::dokBAPBK>(QStringLiteral("dokBAPBK")));
    QCOMPARE(core::RejestrPbkId, m_przelewy);
    QPointer<transfers::dokBAPBK> e =
        forms_common::DokOkno::Zaladowany<transfers::dokBAPBK>(QStringLiteral("dokBAPBK"));
    QVERIFY2(e, qPrintable(m_boxes->texts().join(u'|')));
    QVERIFY2(m_boxes->shown.empty(), qPrintable(m_boxes->texts().join(u'|')));
    QCOMPARE(e->cmbZRodzaj->value().toString(), QStringLiteral("SPR"));
    QCOMPARE(e->cmbZNumer->value().toString(), QStringLiteral("K1"));
    QCOMPARE(e->txtKwota->money(), std::optional<platform::Money>(platform::Money::fromUnits(200)));
    // The contractor's record keeps no account: it is typed.
    e->txtKonRachLk->setText(QStringLiteral("60"));
    e->txtKonRachBank->setText(QStringLiteral("10201026"));
    e->txtKonRachunek->setText(QStringLiteral("0000042270201111"));
    e->txtData->setDate(QDate(2024, 3, 20));
    QTest::mouseClick(e->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY2(!e || !e->isVisible(), qPrintable(m_boxes->texts().join(u'|')));
    const platform::db::RecordSet rs = db.snapshot(QStringLiteral("SELECT * FROM bapbk"));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.integer(QStringLiteral("Indrpb")), qint64(m_przelewy));
    QCOMPARE(rs.integer(QStringLiteral("Kwota")), qint64(2000000));
    QCOMPARE(rs.text(QStringLiteral("ZRodzaj")) + u'/' + rs.text(QStringLiteral("ZRejestr")) + u'/'
                 + rs.text(QStringLiteral("ZNumer")),
             QStringLiteral("SPR/3/K1"));
}

// "&Drukuj..." over the settlements window: the reminder and list print
// kinds with the current row's kind, register, number and date.
void TstRozrachunkiMenu::drukowanie()
{
    std::vector<reports::ZadanieWydruku> wydruki;
    reports::ReportPrintDialogSet(
        [&wydruki](QWidget *, reports::ZadanieWydruku z, bool) { wydruki.push_back(std::move(z)); });
    m_mdi->runCommand(QStringLiteral("mnuKarRoz"));
    auto *okno = qobject_cast<cash::karKAROZ *>(forms_common::FormFind(QStringLiteral("karKAROZ")));
    QVERIFY(okno);
    struct Przypadek {
        const char *numer;
        const char *rodzaj;
        int rejestr;
        const char *data;
    };
    for (const Przypadek &p : {Przypadek{"Z1", "ZAK", 4, "2024-03-03"}, Przypadek{"R1", "RUM", 5, "2024-03-01"},
                               Przypadek{"F1", "SPR", 3, "2024-03-01"}}) {
        okno->setBiezacyWiersz(wiersz(*okno, QString::fromLatin1(p.numer)));
        wydruki.clear();
        m_mdi->runCommand(QStringLiteral("mnuBazaDrukuj"));
        QCOMPARE(int(wydruki.size()), 1);
        const reports::ZadanieWydruku &z = wydruki.front();
        QCOMPARE(z.caption, QStringLiteral("Wydruk - Rozrachunki"));
        QCOMPARE(z.masSzabDok, QStringLiteral("DOKWE"));
        QCOMPARE(z.masSzabRap, QStringLiteral("KAROZ"));
        QCOMPARE(z.par(1).toString(), QString::fromLatin1(p.rodzaj));
        QCOMPARE(z.par(2).toInt(), p.rejestr);
        QCOMPARE(z.par(3).toString(), QString::fromLatin1(p.numer));
        QCOMPARE(z.par(4).toString(), QString::fromLatin1(p.data));
        QVERIFY(!z.maPar(5));
    }
    reports::ReportPrintDialogSet({});
}

// A right click on a row opens the menu with the hand-over of that row; a
// right click below the last row opens it for the current row, with the
// list's own commands.
void TstRozrachunkiMenu::menuNaWierszuIPodWierszami()
{
    m_mdi->runCommand(QStringLiteral("mnuKarRoz"));
    auto *okno = qobject_cast<cash::karKAROZ *>(forms_common::FormFind(QStringLiteral("karKAROZ")));
    QVERIFY(okno);
    QTableView *grid = okno->grid();
    QTRY_VERIFY(grid->isVisible());
    const int wiersze = okno->DataSource()->rowCount();
    QVERIFY(wiersze > 1);
    const int ostatni = grid->rowViewportPosition(wiersze - 1) + grid->rowHeight(wiersze - 1);
    QVERIFY2(ostatni + 10 < grid->viewport()->height(), "the rows fill the grid");

    // Closes the menu once it is up and says which settlement items it offered.
    QStringList pokazane;
    QTimer zamknij;
    zamknij.setInterval(20);
    connect(&zamknij, &QTimer::timeout, this, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    pokazane << a->text();
            menu->close();
        }
    });
    zamknij.start();
    okno->setBiezacyWiersz(0);
    const int y = grid->rowViewportPosition(1) + grid->rowHeight(1) / 2;
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(20, y));
    QTRY_VERIFY(!pokazane.isEmpty());
    QCOMPARE(okno->biezacyWiersz(), 1);
    QVERIFY2(pokazane.join(u'|').contains(QStringLiteral("Uznaj")), qPrintable(pokazane.join(u'|')));

    // Below the rows, with a purchase current: its pay-out items and the
    // list's commands; the current row stays.
    const int zakup = wiersz(*okno, QStringLiteral("Z1"));
    QVERIFY(zakup >= 0);
    okno->setBiezacyWiersz(zakup);
    pokazane.clear();
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(20, ostatni + 5));
    QTRY_VERIFY(!pokazane.isEmpty());
    zamknij.stop();
    for (const char *polecenie : {"Wypłać z kasy...", "Utwórz przelew...", "Uznaj wypłatę z rachunku...",
                                  "&Drukuj...", "&Znajdź...", "&Kopiuj wiersze", "Zapisz ustawienia..."})
        QVERIFY2(pokazane.contains(QString::fromUtf8(polecenie)), qPrintable(pokazane.join(u'|')));
    QVERIFY(!pokazane.contains(QStringLiteral("Przyjmij gotówkę...")));
    QCOMPARE(okno->biezacyWiersz(), zakup);
}

// The cash document or the bank statement a hand-over prepared, saved with
// its own "&Zapisz": the settlements window comes back to the front, on the
// settled row, with the keys in its grid.
void TstRozrachunkiMenu::zapisPrzywracaRozrachunki_data()
{
    QTest::addColumn<bool>("bank");
    QTest::newRow("kasa") << false;
    QTest::newRow("bank") << true;
}

void TstRozrachunkiMenu::zapisPrzywracaRozrachunki()
{
    QFETCH(bool, bank);
    auto &db = m_env->db();
    db.execute(QStringLiteral("INSERT INTO swopk (nazwa, rodzaj) VALUES ('Wpłata', 'KP'), ('Wypłata', 'KW')"));
    db.execute(QStringLiteral("INSERT INTO swopb (Indopb, nazwa, rodzaj) VALUES (1, 'Wpłata', 'P'), "
                              "(2, 'Zapłata', 'R')"));
    db.execute(QStringLiteral("INSERT INTO swrba (nazwa, rodzaj, waluta, NumAuto, NumEdycja, NumMiesieczna, "
                              "NumSzablon) VALUES ('Bank', 'D', 'PLN', 1, 0, 0, 'Numer')"));
    const qint32 rachunek = qint32(db.lastInsertId());
    m_mdi->ProgramBaseInit();   // the header's combos offer the bank register
    m_mdi->cmbKasaRejestr->setListIndex(0);
    core::PrgSprzedaz = true;
    core::PrgUmowy = true;
    m_zalogowany->okres(0, 0);

    m_mdi->runCommand(QStringLiteral("mnuKarRoz"));
    auto *okno = qobject_cast<cash::karKAROZ *>(forms_common::FormFind(QStringLiteral("karKAROZ")));
    QVERIFY(okno);
    okno->setBiezacyWiersz(wiersz(*okno, QStringLiteral("Z1")));
    const QDate dzien(2024, 3, 21);
    if (bank) {
        m_boxes->odpowiedz = core::MessageBox::Yes;   // a new statement
        okno->RSBank(rachunek);
        auto *w = forms_common::DokOkno::Zaladowany<bank::dokBADOK>(QStringLiteral("dokBADOK"));
        QVERIFY2(w, qPrintable(m_boxes->texts().join(u'|')));
        bank::dokBAPOZ *p = w->EdytorPozycji();
        QVERIFY(p);
        QCOMPARE(p->cmbZNumer->value().toString(), QStringLiteral("Z1"));
        p->cmbIndopb->setValue(2);
        p->cmdDodaj->click();
        QCOMPARE(w->LiczbaPozycji(), 1);
        w->txtData->setDate(dzien);
        w->cmdZapisz->click();
        QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    } else {
        okno->RSKasa(core::RejestrKasaId);
        auto *e = forms_common::DokOkno::Zaladowany<cash::dokKADOK>(QStringLiteral("dokKADOK"));
        QVERIFY2(e, qPrintable(m_boxes->texts().join(u'|')));
        QCOMPARE(e->cmbZNumer->value().toString(), QStringLiteral("Z1"));
        e->txtData->setDate(dzien);
        e->cmbOperacja->setValue(2);
        e->cmdZapisz->click();
        QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKADOK")));
    }
    // Paid is what the other program recorded (200,00) and what the saved
    // document paid (the 300,00 due): nothing is left due.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Numer = 'Z1'")).toLongLong(), 5000000);
    QTRY_COMPARE(m_mdi->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget *>(okno));
    QCOMPARE(okno->Biezacy().numer, QStringLiteral("Z1"));
    QTRY_VERIFY(okno->grid()->hasFocus());
    // The list the document went into stays open behind it.
    QVERIFY(forms_common::FormFind(bank ? QStringLiteral("karBADOK") : QStringLiteral("karKADOK")));
}

QTEST_MAIN(TstRozrachunkiMenu)
#include "tst_rozrachunki_menu.moc"
