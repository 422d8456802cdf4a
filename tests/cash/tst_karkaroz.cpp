// The settlements window karKAROZ over fixture tables of the other
// programs: its states and kinds as the user chooses them, the sum row
// against the parts summed in plain SQL, and the hand-over into the cash
// document editor (presets, the paid document, the editor with unsaved
// input, the save bringing the window back to the settled row), and the
// bank and transfer hand-overs before their editors are installed.

#include "cash/forms/dokKADOK.h"
#include "cash/forms/karKADOK.h"
#include "cash/forms/karKAROZ.h"
#include "fixtures/mainbridges.h"
#include "forms_common/formservices.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowregistry.h"
#include "kasaokna.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"
#include "rozrachunkitest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using cash::karKAROZ;

namespace {

QStringList numery(karKAROZ &w)
{
    QStringList n;
    forms::grid::GridModel *m = w.DataSource();
    for (int r = 0; r < m->rowCount(); ++r)
        n << m->data(m->index(r, cash::KolRozNumer)).toString();
    return n;
}

int wiersz(karKAROZ &w, const QString &numer)
{
    return int(numery(w).indexOf(numer));
}

struct Rozrachunki {
    KasaOknaEnv e;
    std::unique_ptr<karKAROZ> okno;

    // The database serves the sales and the contracts programs.
    Rozrachunki()
    {
        core::PrgSprzedaz = true;
        core::PrgUmowy = true;
        rozrachunkiDokumenty(e.db());
        e.zalogowany.okres(0, 0);
        okno = std::make_unique<karKAROZ>();
        okno->resize(1366, 500);
        okno->show();
    }
};

} // namespace

class TestKarKaroz : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void stanyIRodzaje();
    void stanBezPonownegoOdczytu();
    void sumy();
    void przekazanieDoKasy();
    void przekazanieZaplaconego();
    void edytorZNiezapisanymi();
    void bankIPrzelewBezOkien();
};

void TestKarKaroz::cleanup()
{
    for (QWidget *w : forms_common::LoadedForms())
        if (w->objectName() == QLatin1String("dokKADOK") || w->objectName() == QLatin1String("karKADOK")
            || w->objectName() == QLatin1String("karKAROZ"))
            delete w;
}

// The user's choices of state and kind refresh at once; the text boxes
// with "Wybierz"; the description follows.
void TestKarKaroz::stanyIRodzaje()
{
    Rozrachunki r;
    karKAROZ &w = *r.okno;
    QCOMPARE(w.windowTitle(), QStringLiteral("Rozrachunki"));
    // Sorted by the document number (the supplier's for purchases).
    QCOMPARE(numery(w), (QStringList{"F1", "F2", "F3", "F4", "Z1", "K1", "R1"}));
    QCOMPARE(w.cmbRodzaj->currentText(), QStringLiteral("..."));
    zdjecie(&w, QStringLiteral("karKAROZ_wszystkie"));
    w.cmbStan->setValue(QStringLiteral("NW"));
    QCOMPARE(numery(w), (QStringList{"F1", "Z1", "K1", "R1"}));
    QCOMPARE(w.FiltrOpis(), QStringLiteral("Stan = Niezapłacone; "));
    zdjecie(&w, QStringLiteral("karKAROZ_niezaplacone"));
    w.cmbStan->setValue(QStringLiteral("ZA"));
    QCOMPARE(numery(w), (QStringList{"F2", "F3"}));
    zdjecie(&w, QStringLiteral("karKAROZ_zaplacone"));
    w.cmbStan->setValue(QStringLiteral("NP"));
    // Due dates of March 2024 are all past today.
    QCOMPARE(numery(w), (QStringList{"F1", "Z1", "K1", "R1"}));
    w.cmbRodzaj->setValue(QStringLiteral("ZOB"));
    QCOMPARE(numery(w), (QStringList{"Z1", "R1"}));
    QCOMPARE(w.FiltrOpis(), QStringLiteral("Stan = Przeterminowane; Rodzaj = Zobowiązania; "));
    zdjecie(&w, QStringLiteral("karKAROZ_przeterminowane"));
    w.cmbStan->setValue(QVariant());
    w.cmbRodzaj->setValue(QVariant());
    w.txtNazkon->setText(QStringLiteral("kowalski"));
    QTest::keyClick(w.txtNazkon, Qt::Key_Return);
    QCOMPARE(numery(w), QStringList{"R1"});
    forms::grid::GridModel *m = w.DataSource();
    QCOMPARE(m->data(m->index(0, cash::KolRozNazkon)).toString(), QStringLiteral("Kowalski Jan"));
    QCOMPARE(m->data(m->index(0, cash::KolRozTermin)).toString(), QStringLiteral("15.03.2024"));
    QCOMPARE(m->data(m->index(0, cash::KolRozDoZaplaty)).toString(), QStringLiteral("300,00"));
    // The period narrows the list by the documents' own period.
    w.txtNazkon->clear();
    r.e.zalogowany.okres(2, 2024);
    w.MonthChange();
    QCOMPARE(numery(w), QStringList{"F2"});
    QVERIFY(r.e.errors.shown.empty());
}

// A state switch filters the documents read at the last refresh; text typed
// but not applied makes it a whole refresh; "Wybierz" reads the documents
// again; closing the window drops what it read.
void TestKarKaroz::stanBezPonownegoOdczytu()
{
    Rozrachunki r;
    karKAROZ &w = *r.okno;
    w.cmbStan->setValue(QStringLiteral("NW"));
    QCOMPARE(numery(w), (QStringList{"F1", "Z1", "K1", "R1"}));
    // Paid meanwhile by another user: the switch still shows what was read.
    r.e.db().execute(QStringLiteral("UPDATE fadok SET Zaplacono = WartBrutto WHERE Numer = 'F1'"));
    w.cmbStan->setValue(QStringLiteral("ZA"));
    QCOMPARE(numery(w), (QStringList{"F2", "F3"}));
    w.cmbStan->setValue(QStringLiteral("NW"));
    QCOMPARE(numery(w), (QStringList{"F1", "Z1", "K1", "R1"}));
    w.cmdWybierz->click();
    QCOMPARE(numery(w), (QStringList{"Z1", "K1", "R1"}));
    // A number typed, not applied: the switch applies it with a new read.
    r.e.db().execute(QStringLiteral("UPDATE fadok SET Zaplacono = NULL WHERE Numer = 'F1'"));
    w.txtNumer->setText(QStringLiteral("F"));
    w.cmbStan->setValue(QStringLiteral("ZA"));
    QCOMPARE(numery(w), (QStringList{"F2", "F3"}));
    w.cmbStan->setValue(QStringLiteral("NW"));
    QCOMPARE(numery(w), (QStringList{"F1", "Z1"}));   // Z1 is the supplier's "FV/O'Brien/1"
    QCOMPARE(w.FiltrOpis(), QStringLiteral("Numer = F; Stan = Niezapłacone; "));
    // Closed: the rows read go with the window, and the index of the
    // list's order that finding a row's place made.
    const QString tabela =
        QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE substr(name, 1, 6) = 'karoz_'");
    QCOMPARE(r.e.ile(tabela), 2);
    QCOMPARE(w.DataSource()->rowOf(w.DataSource()->rowId(1)), 1);
    QCOMPARE(r.e.ile(tabela), 3);
    r.okno.reset();
    QCOMPARE(r.e.ile(tabela), 0);
    QVERIFY(r.e.errors.shown.empty());
}

// The sum row: receivables and liabilities of the listed documents' amounts
// due, as the parts summed in plain SQL give them.
void TestKarKaroz::sumy()
{
    Rozrachunki r;
    karKAROZ &w = *r.okno;
    w.KarSumuj(true);
    QTableWidget *s = w.gridSuma();
    auto komorka = [s](int c) { return s->item(0, c + 1) ? s->item(0, c + 1)->text() : QString(); };
    auto kwota = [&r](const QString &sql) {
        return platform::Money::fromRaw(r.e.db().scalar(sql).toLongLong()).format();
    };
    const QString sprzedaz = kwota(QStringLiteral(
        "SELECT sum(Grosze(fadok.WartBrutto)) FROM fadok, fapoz, swkon, swfpl WHERE fadok.Indrsp = fapoz.indrsp AND "
        "fadok.numer = fapoz.Numer AND fapoz.Pozycja = 1 AND fapoz.wskkor = 0 AND fadok.Indkon = swkon.Indkon AND "
        "fadok.Indfpl = swfpl.Indfpl AND fadok.Inddok <> 'FPRO'"));
    const QString zobowiazania = kwota(QStringLiteral(
        "SELECT (SELECT sum(WartBrutto) FROM zadok JOIN swkon USING (Indkon)) + (SELECT sum(umrch.WartNetto) FROM "
        "umrch, umumo, swbio, swfpl WHERE umrch.Indrum = umumo.Indrum AND umrch.Numumo = umumo.Numer AND "
        "umumo.Indbio = swbio.Indbio AND umrch.Indfpl = swfpl.Indfpl)"));
    QCOMPARE(komorka(cash::KolRozPrzychod), sprzedaz);
    // The sum of the figures shown: 10,005 counts as the 10,00 its row shows.
    QCOMPARE(sprzedaz, QStringLiteral("1 190,00"));
    QCOMPARE(komorka(cash::KolRozRozchod), zobowiazania);
    w.cmbRodzaj->setValue(QStringLiteral("ZAK"));
    QCOMPARE(komorka(cash::KolRozPrzychod), QStringLiteral("0,00"));
    QCOMPARE(komorka(cash::KolRozRozchod), QStringLiteral("500,00"));
    zdjecie(&w, QStringLiteral("karKAROZ_suma"));
}

// "Wypłać z kasy..." on the purchase: a new KW settling it, its remaining
// amount, contractor and title filled; saved, the window comes back on the
// row with the new paid amount.
void TestKarKaroz::przekazanieDoKasy()
{
    Rozrachunki r;
    r.e.dokument(QStringLiteral("1"), QDate(2024, 3, 1), 1000, true, 0);
    karKAROZ &w = *r.okno;
    w.setBiezacyWiersz(wiersz(w, QStringLiteral("Z1")));
    w.RSKasa(r.e.rejestr);
    auto *e = forms_common::DokOkno::Zaladowany<cash::dokKADOK>(QStringLiteral("dokKADOK"));
    QVERIFY(e);
    QVERIFY(forms_common::FormFind(QStringLiteral("karKADOK")));
    QCOMPARE(e->cmbDok->value().toString(), QStringLiteral("KW"));
    // The register's start operation is a receipt's: a payout has none.
    QVERIFY(e->cmbOperacja->value().isNull());
    QCOMPARE(e->cmbZRodzaj->value().toString(), QStringLiteral("ZAK"));
    QCOMPARE(e->cmbZRejestr->value().toLongLong(), 4);
    QCOMPARE(e->cmbZNumer->value().toString(), QStringLiteral("Z1"));
    QCOMPARE(e->txtKwota->money(), std::optional<platform::Money>(platform::Money::fromUnits(300)));
    QVERIFY(e->txtNazkon->text().startsWith(QStringLiteral("Alfa sp. z o.o.")));
    QCOMPARE(e->RozRodzaj, QStringLiteral("ZAK"));
    QCOMPARE(e->RozRejestr, 4);
    QCOMPARE(e->RozDokument, QStringLiteral("Z1"));
    zdjecie(e, QStringLiteral("karKAROZ_do_kasy"));

    // Another row becomes current meanwhile; the save finds the settled one.
    w.setBiezacyWiersz(0);
    e->txtData->setDate(QDate(2024, 3, 21));
    e->cmbOperacja->setValue(2);
    QVERIFY2(e->Zapisz(), qPrintable(r.e.boxes.texts().join(u'|')));
    // The paid amount keeps what the other program recorded (200,00) and
    // adds what the cash document paid: the 300,00 the list showed as due,
    // once paid, leaves nothing due.
    QCOMPARE(r.e.ile(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Numer = 'Z1'")), 5000000);
    QCOMPARE(w.Biezacy().numer, QStringLiteral("Z1"));
    forms::grid::GridModel *m = w.DataSource();
    QCOMPARE(m->data(m->index(w.biezacyWiersz(), cash::KolRozDoZaplaty)).toString(), QStringLiteral("0,00"));
    QVERIFY(e->RozRodzaj.isEmpty());
    QCOMPARE(e->RozRejestr, 0);
    QVERIFY(r.e.errors.shown.empty());
}

// A document paid in full: the new document opens with the kind and the
// register chosen, no number, and the user is told.
void TestKarKaroz::przekazanieZaplaconego()
{
    Rozrachunki r;
    r.e.boxes.odpowiedz = core::MessageBox::Yes;
    karKAROZ &w = *r.okno;
    w.setBiezacyWiersz(wiersz(w, QStringLiteral("F2")));
    w.RSKasa(r.e.rejestr);
    auto *e = forms_common::DokOkno::Zaladowany<cash::dokKADOK>(QStringLiteral("dokKADOK"));
    QVERIFY(e);
    QCOMPARE(e->cmbDok->value().toString(), QStringLiteral("KP"));
    // A receipt takes the register's start operation, as a new one does.
    QCOMPARE(e->cmbOperacja->value().toLongLong(), 1);
    QCOMPARE(e->cmbZRodzaj->value().toString(), QStringLiteral("SPR"));
    QCOMPARE(e->cmbZRejestr->value().toLongLong(), 3);
    QVERIFY(e->cmbZNumer->value().isNull());
    QCOMPARE(r.e.boxes.texts(), QStringList{cash::KomunikatNieRozliczony({QStringLiteral("SPR"), 3, QStringLiteral("F2")})});

    // A correction of a sales document is not what a receipt settles.
    w.setBiezacyWiersz(wiersz(w, QStringLiteral("K1")));
    w.RSKasa(r.e.rejestr);
    e = forms_common::DokOkno::Zaladowany<cash::dokKADOK>(QStringLiteral("dokKADOK"));
    QVERIFY(e->cmbZNumer->value().isNull());
    QCOMPARE(r.e.boxes.texts().last(),
             cash::KomunikatNieRozliczony({QStringLiteral("SPR"), 3, QStringLiteral("K1")}));
}

// An editor holding unsaved input is asked about before it is closed:
// Anuluj keeps it as it was, Nie lets the input go.
void TestKarKaroz::edytorZNiezapisanymi()
{
    Rozrachunki r;
    karKAROZ &w = *r.okno;
    cash::dokKADOK *e = cash::DokumentKasowyOtworz(nullptr, QString());
    QTest::keyClicks(e->txtKwota, QStringLiteral("77"));
    QVERIFY(forms_common::FormDataChanged(e));
    w.setBiezacyWiersz(wiersz(w, QStringLiteral("R1")));
    r.e.boxes.odpowiedz = core::MessageBox::Cancel;
    w.RSKasa(r.e.rejestr);
    QCOMPARE(r.e.boxes.shown.size(), std::size_t(1));
    QCOMPARE(forms_common::DokOkno::Zaladowany<cash::dokKADOK>(QStringLiteral("dokKADOK")), e);
    QCOMPARE(e->txtKwota->money(), std::optional<platform::Money>(platform::Money::fromUnits(77)));
    QVERIFY(e->cmbZNumer->value().isNull());

    r.e.boxes.odpowiedz = core::MessageBox::No;
    w.RSKasa(r.e.rejestr);
    e = forms_common::DokOkno::Zaladowany<cash::dokKADOK>(QStringLiteral("dokKADOK"));
    QCOMPARE(e->cmbZNumer->value().toString(), QStringLiteral("R1"));
    QCOMPARE(e->txtKwota->money(), std::optional<platform::Money>(platform::Money::fromUnits(300)));
}

// Without a main window to take them, the bank and transfer hand-overs say
// so; one that takes them gets the register and the row.
void TestKarKaroz::bankIPrzelewBezOkien()
{
    Rozrachunki r;
    karKAROZ &w = *r.okno;
    w.setBiezacyWiersz(wiersz(w, QStringLiteral("R1")));
    w.RSBank(2);
    w.RSPrzelew(2);
    QCOMPARE(r.e.boxes.shown.size(), std::size_t(2));
    QVERIFY(r.e.boxes.texts().at(0).contains(QStringLiteral("wyciągu bankowym")));
    QVERIFY(r.e.boxes.texts().at(1).contains(QStringLiteral("przelewu")));
    struct Przekazania : forms_common::MainBridges {
        QStringList wywolania;
        bool RozrachunekDoBanku(qint32 rejestr, const cash::RozliczanyWiersz &x) override
        {
            wywolania << QStringLiteral("bank %1 %2 %3 %4").arg(rejestr).arg(x.rodzaj).arg(x.rejestr).arg(x.numer);
            return true;
        }
        bool RozrachunekDoPrzelewu(qint32 rejestr, const cash::RozliczanyWiersz &x) override
        {
            wywolania << QStringLiteral("przelew %1 %2").arg(rejestr).arg(x.numer);
            return true;
        }
    } przekazania;
    const fixture::MainBridgesScope zakres(przekazania);
    w.RSBank(2);
    w.RSPrzelew(6);
    // A sales document is never paid by a transfer, nor a supplier's credit
    // note (money the firm receives): the user is told why, nothing opens.
    w.setBiezacyWiersz(wiersz(w, QStringLiteral("F1")));
    w.RSPrzelew(6);
    r.e.db().execute(QStringLiteral(
        "INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, Zaplacono, rok, "
        "miesiac, Data, Datawyst, Indoso, Wskzam) VALUES (4, 'ZK1', 'KOR/1', 'FKZ', 1, 'Alfa sp. z o.o.', 'Kraków', "
        "-300000, NULL, 2024, 3, '2024-03-04', '2024-03-04', 'AD', 0)"));
    w.KarRefresh();
    QVERIFY(wiersz(w, QStringLiteral("ZK1")) >= 0);
    // The credit note is due to the firm: its figure keeps its sign.
    forms::grid::GridModel *m = w.DataSource();
    QCOMPARE(m->data(m->index(wiersz(w, QStringLiteral("ZK1")), cash::KolRozDoZaplaty)).toString(),
             QStringLiteral("-30,00"));
    w.setBiezacyWiersz(wiersz(w, QStringLiteral("ZK1")));
    QVERIFY(!w.Biezacy().przelewem());
    w.RSPrzelew(6);
    QCOMPARE(przekazania.wywolania, (QStringList{"bank 2 RUM 5 R1", "przelew 6 R1"}));
    QCOMPARE(r.e.boxes.shown.size(), std::size_t(4));
    QCOMPARE(r.e.boxes.texts().at(2), QStringLiteral("Dokument SPR nr F1 nie jest płacony przelewem: jego kwotę firma "
                                                     "otrzymuje, a nie wypłaca. Przelew nie został utworzony."));
    QCOMPARE(r.e.boxes.texts().at(3), QStringLiteral("Dokument ZAK nr ZK1 nie jest płacony przelewem: jego kwotę firma "
                                                     "otrzymuje, a nie wypłaca. Przelew nie został utworzony."));
}

QTEST_MAIN(TestKarKaroz)
#include "tst_karkaroz.moc"
