// The cash report list karKARAP and the cash report editor dokKARAP over a
// real database: two reports made by keyboard with the list following
// them, the documents they lock, the sum row, the delete of the last
// report, the close question, the quick filters and a user who may only
// view.

#include "cash/forms/dokKARAP.h"
#include "cash/forms/karKARAP.h"
#include "cash/karaplista.h"
#include "cash/raportkasowy.h"
#include "cash/zapisdokumentu.h"
#include "forms_common/flexgrid.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowregistry.h"
#include "kasaokna.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolnumber.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using cash::dokKARAP;
using cash::karKARAP;

namespace {

const QDate d0305(2024, 5, 3);
const QDate d0405(2024, 5, 4);
const QDate d0505(2024, 5, 5);

QString kwota(platform::controls::WolNumber *n)
{
    return n->money() ? n->money()->toPlainString() : QStringLiteral("-");
}

QStringList numery(karKARAP &w)
{
    QStringList n;
    forms::grid::GridModel *m = w.DataSource();
    for (int r = 0; r < m->rowCount(); ++r)
        n << m->data(m->index(r, cash::KolRapNumer)).toString();
    return n;
}

dokKARAP *edytor()
{
    dokKARAP *w = nullptr;
    [&] { QTRY_VERIFY((w = qobject_cast<dokKARAP *>(forms_common::FormFind(QStringLiteral("dokKARAP"))))); }();
    return w;
}

void aktywuj(QWidget *w)
{
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class TestKarKarap : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void raportyKlawiatura();
    void pytanieZamkniecia();
    void filtry();
    void tylkoDoOdczytu();
};

void TestKarKarap::cleanup()
{
    for (QWidget *w : forms_common::LoadedForms())
        if (w->objectName() == QLatin1String("dokKARAP") || w->objectName() == QLatin1String("karKARAP"))
            delete w;
}

// Two reports by keyboard: the first over the documents up to an earlier
// one chosen, the next over the rest from the first one's closing balance;
// the list shows each; the documents are locked; the last report deleted
// frees its documents.
void TestKarKarap::raportyKlawiatura()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0, QStringLiteral("Alfa"), QStringLiteral("Zaliczka"));
    e.dokument(QStringLiteral("2"), d0405, 30, false, 100);
    e.dokument(QStringLiteral("3"), d0505, 5, true, 70);
    auto lista = std::make_unique<karKARAP>();
    lista->resize(1300, 500);
    lista->show();
    aktywuj(lista.get());
    QCOMPARE(numery(*lista), QStringList());

    QTest::keyClick(lista->grid(), Qt::Key_N, Qt::AltModifier);
    dokKARAP *w = edytor();
    QVERIFY(w);
    aktywuj(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Raport kasowy [Nowy]"));
    QCOMPARE(w->txtNumer->text(), QStringLiteral("1"));
    QVERIFY(!w->txtNumer->isReadOnly());   // the register's first report
    QCOMPARE(w->cmbNumerod->value().toString(), QStringLiteral("1"));
    QCOMPARE(w->cmbNumerdo->value().toString(), QStringLiteral("3"));
    QCOMPARE(w->liczbaDokumentow(), 3);
    QCOMPARE(kwota(w->txtStanPocz), QStringLiteral("0.00"));
    QCOMPARE(kwota(w->txtRazemMa), QStringLiteral("105.00"));
    QCOMPARE(kwota(w->txtStanKonc), QStringLiteral("75.00"));
    QCOMPARE(w->gridPoz->textMatrix(1, 4), QStringLiteral("Wpłata"));
    zdjecie(w, QStringLiteral("dokKARAP_nowy"));

    // The last document chosen: the grid and the totals shrink.
    w->cmbNumerdo->setValue(QStringLiteral("2"));
    QCOMPARE(w->liczbaDokumentow(), 2);
    QCOMPARE(w->txtDatado->date(), d0405);
    QCOMPARE(kwota(w->txtRazemWn), QStringLiteral("30.00"));
    QCOMPARE(kwota(w->txtStanKonc), QStringLiteral("70.00"));
    w->txtData->setFocus();
    w->txtData->setDate(QDate(2024, 5, 4));
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY2(!forms_common::FormFind(QStringLiteral("dokKARAP")), qPrintable(e.boxes.texts().join(u'|')));
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Numrap = '1'")), 2);
    QCOMPARE(e.ile(QStringLiteral("SELECT SaldoKonc FROM karap WHERE Numer = '1'")), 700000);
    QCOMPARE(numery(*lista), QStringList{"1"});

    // The next report: its number from the register, its opening balance
    // from the first one.
    aktywuj(lista.get());
    QTest::keyClick(lista->grid(), Qt::Key_N, Qt::AltModifier);
    w = edytor();
    aktywuj(w);
    QCOMPARE(w->txtNumer->text(), QStringLiteral("2"));
    QVERIFY(w->txtNumer->isReadOnly());
    QCOMPARE(kwota(w->txtStanPocz), QStringLiteral("70.00"));
    QCOMPARE(w->liczbaDokumentow(), 1);
    w->txtData->setDate(d0505);
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY2(!forms_common::FormFind(QStringLiteral("dokKARAP")), qPrintable(e.boxes.texts().join(u'|')));
    QCOMPARE(numery(*lista), (QStringList{"2", "1"}));
    QCOMPARE(lista->BiezacyNumer(), QStringLiteral("2"));
    QCOMPARE(e.ile(QStringLiteral("SELECT SaldoKonc FROM karap WHERE Numer = '2'")), 750000);

    // The sum row: count, receipts, payouts.
    lista->KarSumuj(true);
    QTableWidget *s = lista->gridSuma();
    auto komorka = [s](int c) { return s->item(0, c + 1) ? s->item(0, c + 1)->text() : QString(); };
    QCOMPARE(komorka(cash::KolRapNumer), QStringLiteral("2"));
    QCOMPARE(komorka(cash::KolRapSumaMa), QStringLiteral("105,00"));
    QCOMPARE(komorka(cash::KolRapSumaWn), QStringLiteral("30,00"));
    zdjecie(lista.get(), QStringLiteral("karKARAP"), QSize(1366, 400));

    // A document of a report cannot be corrected.
    {
        RozmowaTest rozmowa;
        cash::DokumentKasowy d = *cash::DokumentKasowyOdczyt(e.db(), e.rejestr, QStringLiteral("1"));
        d.zmieniony = true;
        cash::ZapisDokumentuWynik wynik;
        cash::ZapiszDokument(e.db(), d, cash::RejestrKasyBiezacy(), QStringLiteral("JK"), rozmowa, wynik);
        QCOMPARE(wynik.stan, cash::ZapisDokumentuWynik::Odrzucony);
        QCOMPARE(rozmowa.shown.size(), std::size_t(1));
        QCOMPARE(rozmowa.shown.front().text, cash::KomunikatRaportBlokuje(QStringLiteral("1")));
    }

    // Editing the earlier report: its range stays locked.
    lista->setBiezacyWiersz(1);
    QTest::mouseClick(lista->cmdPopraw, Qt::LeftButton);
    w = edytor();
    QCOMPARE(w->windowTitle(), QStringLiteral("Raport kasowy [Poprawa]"));
    QCOMPARE(w->liczbaDokumentow(), 2);
    QVERIFY(!w->cmbNumerdo->isEnabled());
    QCOMPARE(kwota(w->txtStanPocz), QStringLiteral("0.00"));
    w->close();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKARAP")));

    // Deleting the last report frees its document.
    e.boxes.odpowiedz = core::MessageBox::Yes;
    lista->setBiezacyWiersz(0);
    QTest::mouseClick(lista->cmdUsun, Qt::LeftButton);
    QCOMPARE(numery(*lista), QStringList{"1"});
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Numrap IS NULL OR Numrap = ''")), 1);
    QCOMPARE(komorka(cash::KolRapNumer), QStringLiteral("1"));
    QVERIFY(e.errors.shown.empty());
}

// The close question asks only after the user chose another last
// document; Cancel keeps the window, No drops the report.
void TestKarKarap::pytanieZamkniecia()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 30, false, 100);
    dokKARAP *w = cash::RaportKasowyOtworz(nullptr, QString());
    aktywuj(w);
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKARAP")));
    QVERIFY(e.boxes.shown.empty());

    w = cash::RaportKasowyOtworz(nullptr, QString());
    aktywuj(w);
    w->cmbNumerdo->setValue(QStringLiteral("1"));
    e.boxes.odpowiedz = core::MessageBox::Cancel;
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(e.boxes.texts(), QStringList{"Zapisać zmiany w dokumencie Nr 1?"});
    QVERIFY(forms_common::FormFind(QStringLiteral("dokKARAP")));
    e.boxes.odpowiedz = core::MessageBox::No;
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKARAP")));
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM karap")), 0);
}

// The amount filter is rewritten with a point and matches any of the four
// amounts; a text that is no number filters nothing; a number with an
// apostrophe is found; the period narrows the list.
void TestKarKarap::filtry()
{
    KasaOknaEnv e;
    e.db().execute(QStringLiteral(
        "INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, Numerod, Numerdo, SaldoPocz, SumaMa, SumaWn, SaldoKonc, "
        "Uwagi, Indoso, Datazap, wskzam) VALUES "
        "(?1, '1', '2024-05-03', 5, 2024, '1', '2', 0, 1205000, NULL, 1205000, 'Maj', 'JK', '2024-05-03', 0), "
        "(?1, 'O''2', '2024-05-04', 5, 2024, '3', '3', 1205000, NULL, 200000, 1005000, NULL, 'JK', '2024-05-04', 0), "
        "(?1, '3', '2024-06-01', 6, 2024, '4', '4', 1005000, 10000, NULL, 1015000, NULL, 'JK', '2024-06-01', 0)"),
        {e.rejestr});
    auto lista = std::make_unique<karKARAP>();
    lista->show();
    QCOMPARE(numery(*lista), (QStringList{"1", "O'2"}));
    lista->txtKwota->setText(QStringLiteral("120,5"));
    QTest::mouseClick(lista->cmdWybierz, Qt::LeftButton);
    QCOMPARE(lista->txtKwota->text(), QStringLiteral("120.5"));
    QCOMPARE(numery(*lista), (QStringList{"1", "O'2"}));
    QCOMPARE(lista->FiltrOpis(), QStringLiteral("Kwota = 120.5; Okres obliczeniowy = 5.2024; "));
    lista->txtKwota->setText(QStringLiteral("20"));
    QTest::mouseClick(lista->cmdWybierz, Qt::LeftButton);
    QCOMPARE(numery(*lista), QStringList{"O'2"});
    lista->txtKwota->setText(QStringLiteral("abc"));
    lista->txtNumer->setText(QStringLiteral("o'"));
    QTest::mouseClick(lista->cmdWybierz, Qt::LeftButton);
    QCOMPARE(numery(*lista), QStringList{"O'2"});
    QCOMPARE(lista->FiltrOpis(), QStringLiteral("Numer = o'; Okres obliczeniowy = 5.2024; "));
    lista->txtNumer->clear();
    e.zalogowany.okres(0, 0);
    lista->MonthChange();
    QCOMPARE(numery(*lista), (QStringList{"3", "1", "O'2"}));
    // Edit of the report with an apostrophe in its number.
    lista->setBiezacyWiersz(2);
    lista->cmdPopraw_Click();
    dokKARAP *w = edytor();
    QCOMPARE(w->txtNumer->text(), QStringLiteral("O'2"));
    QVERIFY(e.errors.shown.empty());
}

// A user who may only view: no New, Edit or Delete, and an editor opened
// otherwise cannot save.
void TestKarKarap::tylkoDoOdczytu()
{
    KasaOknaEnv e(QStringLiteral("P"));
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    auto lista = std::make_unique<karKARAP>();
    lista->show();
    QVERIFY(!lista->cmdNowy->isEnabled());
    QVERIFY(!lista->cmdPopraw->isEnabled());
    QVERIFY(!lista->cmdUsun->isEnabled());
    dokKARAP *w = cash::RaportKasowyOtworz(nullptr, QString());
    QVERIFY(!w->cmdZapisz->isEnabled());
    w->cmbNumerdo->setValue(QStringLiteral("1"));
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM karap")), 0);
    w->close();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKARAP")));
    QVERIFY(e.boxes.shown.empty());
}

QTEST_MAIN(TestKarKarap)
#include "tst_karkarap.moc"
