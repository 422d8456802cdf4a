// The cash document editor dokKADOK over a real database: its start
// values, the amount and change reactions, the number box, the settlement
// combos driven in hand-over order, the save with the list following it,
// a correction, the switched register, and a keyboard-only week at the
// cash desk with the list beside it.

#include "cash/forms/dokKADOK.h"
#include "cash/forms/karKADOK.h"
#include "cash/kadoklista.h"
#include "cash/usuniecie.h"
#include "cash/zapisdokumentu.h"
#include "core/logowanie.h"
#include "forms_common/grid/gridmodel.h"
#include "kasaokna.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"
#include "reports/rapPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QClipboard>
#include <QtTest>
#include <memory>

using cash::dokKADOK;
using cash::karKADOK;

namespace {

const QDate d0305(2024, 5, 3);
const QDate d0405(2024, 5, 4);

QString kwota(platform::controls::WolNumber *n)
{
    return n->money() ? n->money()->toPlainString() : QStringLiteral("-");
}

dokKADOK *nowyEdytor(QWidget *lista = nullptr)
{
    return cash::DokumentKasowyOtworz(lista, QString());
}

// Sales register 3 with one positive and one negative document of
// contractor 1.
// Sales register 3: an invoice F1 and a correction K1 of contractor 1,
// none paid; a correction K2 paid back in full, which is not due; an invoice
// F3 and a correction K3 of contractor 99, whose row is gone.
void sprzedaz(platform::db::Database &db)
{
    db.execute(QStringLiteral("INSERT INTO swkon (Indkon, Indgko, Symbol, Nazwa, Indoso, Datazap) "
                              "VALUES (1, 1, 'ALFA', 'Alfa', 'AD', '2024-01-01 12:00:00')"));
    db.execute(QStringLiteral("INSERT INTO swrsp (Indrsp, Nazwa) VALUES (3, 'Sprzedaż')"));
    db.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, rok, "
                              "miesiac, Datawyst) VALUES (3, 'F1', 'FV', 1, 'Alfa sp. z o.o.', 'Kraków', 1230000, 2024, "
                              "5, '2024-05-02'), (3, 'K1', 'FK', 1, 'Alfa sp. z o.o.', 'Kraków', -200000, 2024, 5, "
                              "'2024-05-02'), (3, 'F3', 'FV', 99, 'Dawny', '', 200000, 2024, 5, '2024-05-03'), "
                              "(3, 'K3', 'FK', 99, 'Dawny', '', -200000, 2024, 5, '2024-05-03')"));
    db.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, Zaplacono, "
                              "rok, miesiac, Datawyst) VALUES (3, 'K2', 'FK', 1, 'Alfa sp. z o.o.', 'Kraków', -500000, -500000, "
                              "2024, 5, '2024-05-02')"));
}

} // namespace

class TestDokKadok : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void pierwszyDokumentRejestru();
    void dostepneSrodki();
    void reakcjeKwoty();
    void numerGdyRejestrNieNumeruje();
    void numeracjaZablokowanaOtwieraNumer();
    void bladOdczytuSaldaBlokujeNowy();
    void ramkaRozliczen();
    void rozliczenieWKolejnosciPrzekazania();
    void rozliczanyZniknal();
    void zaplataInnegoProgramu();
    void kierunekWPoprawie_data();
    void kierunekWPoprawie();
    void zapisNowegoILista();
    void wklejoneZnakiSterujace();
    void bladnaData();
    void poprawaZostajeNaWierszu();
    void zmianaRejestru();
    void tylkoDoOdczytu_data();
    void tylkoDoOdczytu();
    void tygodnieKlawiatura();
};

void TestDokKadok::cleanup()
{
    for (QWidget *w : forms_common::LoadedForms())
        if (w->objectName() == QLatin1String("dokKADOK") || w->objectName() == QLatin1String("karKADOK"))
            delete w;
}

// A register without documents: the opening balance and the first number
// are typed.
void TestDokKadok::pierwszyDokumentRejestru()
{
    KasaOknaEnv e;
    dokKADOK *w = nowyEdytor();
    QCOMPARE(w->windowTitle(), QStringLiteral("Dokument kasowy [Nowy]"));
    QCOMPARE(w->labSaldoPocz->text(), QStringLiteral("Saldo początkowe"));
    QVERIFY(w->txtSaldoPocz->isEnabled());
    QVERIFY(!w->txtNumer->isReadOnly());
    QCOMPARE(w->txtNumer->text(), QStringLiteral("1"));
    QCOMPARE(w->cmbDok->value().toString(), QStringLiteral("KP"));
    QCOMPARE(w->cmbOperacja->text(), QStringLiteral("Wpłata"));
    QCOMPARE(w->labKwota->text(), QStringLiteral("Wpłata"));
    QVERIFY(!w->fraRozlicz->isVisible());
    QVERIFY(w->height() <= 4425 / 15);
    // No empty band under the last row of fields.
    const int dol = w->cmbIndwks->mapTo(w, QPoint(0, w->cmbIndwks->height())).y();
    QVERIFY2(w->height() - dol <= 12, qPrintable(QString::number(w->height() - dol)));
}

// "10" follows "9": the cash after the last document, display-only.
void TestDokKadok::dostepneSrodki()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("9"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("10"), d0405, 30, false, 100);
    dokKADOK *w = nowyEdytor();
    QCOMPARE(w->labSaldoPocz->text(), QStringLiteral("Dostępne środki"));
    QCOMPARE(kwota(w->txtSaldoPocz), QStringLiteral("70.00"));
    QVERIFY(!w->txtSaldoPocz->isEnabled());
    QVERIFY(w->txtNumer->isReadOnly());
    // Leaving the date proposes the number of its numbering period again.
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->txtData->setFocus();
    w->txtData->setDate(d0405);
    w->txtKwota->setFocus();
    QTRY_COMPARE(w->txtNumer->text(), QStringLiteral("11"));
}

void TestDokKadok::reakcjeKwoty()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    dokKADOK *w = nowyEdytor();
    QCOMPARE(kwota(w->txtSaldoKonc), QStringLiteral("100.00"));   // an empty amount: the cash before
    QTest::keyClicks(w->txtKwota, QStringLiteral("50"));
    QCOMPARE(kwota(w->txtSaldoKonc), QStringLiteral("150.00"));
    QCOMPARE(kwota(w->txtReszta), QStringLiteral("-"));           // nothing handed over: no change
    QTest::keyClicks(w->txtBanknot, QStringLiteral("200"));
    QCOMPARE(kwota(w->txtReszta), QStringLiteral("150.00"));
    zdjecie(w, QStringLiteral("dokKADOK_KP"));
    w->cmbDok->setValue(QStringLiteral("KW"));
    QCOMPARE(kwota(w->txtSaldoKonc), QStringLiteral("50.00"));
    QCOMPARE(w->labKwota->text(), QStringLiteral("Do wypłaty"));
    QCOMPARE(w->labKontrahent->text(), QStringLiteral("Dla kogo (&kontrahent)"));
    QCOMPARE(w->labBanknot->text(), QStringLiteral("Wypłacono kwotę"));
    QCOMPARE(w->cmbOperacja->entryCount(), 1);
    QCOMPARE(w->cmbOperacja->entryText(0), QStringLiteral("Wypłata"));
}

// Without automatic numbering, and with a template that gives no number,
// the cashier types the number; the box says why.
void TestDokKadok::numerGdyRejestrNieNumeruje()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.db().execute(QStringLiteral("UPDATE swrka SET NumAuto = 0"));
    dokKADOK *w = nowyEdytor();
    QVERIFY(w->txtNumer->text().isEmpty());
    QVERIFY(!w->txtNumer->isReadOnly());
    w->close();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKADOK")));

    e.db().execute(QStringLiteral("UPDATE swrka SET NumAuto = 1, NumSzablon = NULL"));
    w = nowyEdytor();
    QVERIFY(w->txtNumer->text().isEmpty());
    QVERIFY(!w->txtNumer->isReadOnly());
    QVERIFY(w->txtNumer->toolTip().contains(QStringLiteral("sposobu numeracji")));
}

// Another user stored a number that leaves the register no next number:
// the save says which one, the number box opens with the reason, the
// cashier types a number and the document is stored under it.
void TestDokKadok::numeracjaZablokowanaOtwieraNumer()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    dokKADOK *w = nowyEdytor();
    w->txtData->setDate(d0405);
    QVERIFY(w->txtNumer->isReadOnly());
    QCOMPARE(w->txtNumer->text(), QStringLiteral("2"));
    e.dokument(QStringLiteral("99999999999"), d0305, 1, true, 100);
    QTest::keyClicks(w->txtKwota, QStringLiteral("5"));
    QVERIFY(!w->Zapisz());
    QCOMPARE(e.boxes.texts(), QStringList{cash::KomunikatNumeracjaZablokowana(QStringLiteral("99999999999"))});
    QVERIFY(!w->txtNumer->isReadOnly());
    QVERIFY(w->txtNumer->isEnabled());
    const QString tooltip = w->txtNumer->toolTip();
    QVERIFY(tooltip.contains(QStringLiteral("Wpisz numer dokumentu")));
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok")), 2);
    w->txtNumer->clear();
    QTest::keyClicks(w->txtNumer, QStringLiteral("7"));
    QVERIFY2(w->Zapisz(), qPrintable(e.boxes.texts().join(u'|')));
    QCOMPARE(e.ile(QStringLiteral("SELECT Ma FROM kadok WHERE Numer = '7'")), 50000);
    // The next new document finds the numbering still blocked: the box
    // stays open and says why.
    QVERIFY(w->nowy());
    QVERIFY(!w->txtNumer->isReadOnly());
    QCOMPARE(w->txtNumer->toolTip(), tooltip);
}

// A failed read of the cash before is never the register's first document:
// the error is reported and a new document is refused until it can be read.
void TestDokKadok::bladOdczytuSaldaBlokujeNowy()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.db().execute(QStringLiteral("ALTER TABLE kadok RENAME TO kadok_x"));
    dokKADOK *w = nowyEdytor();
    e.db().execute(QStringLiteral("ALTER TABLE kadok_x RENAME TO kadok"));
    QCOMPARE(int(e.errors.shown.size()), 1);
    QCOMPARE(w->labSaldoPocz->text(), QStringLiteral("Dostępne środki"));
    QVERIFY(!w->txtSaldoPocz->isEnabled());
    w->txtData->setDate(d0405);
    QTest::keyClicks(w->txtKwota, QStringLiteral("5"));
    // The numbering could not be read either: the number is typed.
    QVERIFY(!w->txtNumer->isReadOnly());
    QTest::keyClicks(w->txtNumer, QStringLiteral("2"));
    // Readable again: the save reads it and goes on.
    QVERIFY2(w->Zapisz(), qPrintable(e.boxes.texts().join(u'|')));
    QCOMPARE(e.ile(QStringLiteral("SELECT SaldoPocz FROM kadok WHERE Numer = '2'")), 1000000);
}

void TestDokKadok::ramkaRozliczen()
{
    KasaOknaEnv e(QStringLiteral("E+W"), {QStringLiteral("YQ")});
    core::PrgUmowy = true;
    dokKADOK *w = nowyEdytor();
    QVERIFY(w->fraRozlicz->isVisibleTo(w));
    QVERIFY(w->height() <= 5760 / 15);
    // The frame ends the window: no empty band under "Rozlicz dokument".
    QTRY_VERIFY(w->fraRozlicz->mapTo(w, QPoint()).y() > w->cmbIndwks->mapTo(w, QPoint()).y());
    const int dol = w->fraRozlicz->mapTo(w, QPoint(0, w->fraRozlicz->height())).y();
    QVERIFY2(w->height() - dol <= 12, qPrintable(QString::number(w->height() - dol)));
    // Only contracts served: a receipt offers no kind but the empty one.
    QCOMPARE(w->cmbZRodzaj->entryCount(), 0);
    w->cmbDok->setValue(QStringLiteral("KW"));
    QCOMPARE(w->cmbZRodzaj->entryCount(), 1);
    QCOMPARE(w->cmbZRodzaj->entryText(0), QStringLiteral("Umowy"));
}

// The hand-over's order: kind, register, document; the payout lists only
// the correction still due (not the one paid back in full, nor the one whose
// contractor is gone); the negative sales document is paid out with its
// amount without the sign, and its paid amount after the save is signed.
void TestDokKadok::rozliczenieWKolejnosciPrzekazania()
{
    KasaOknaEnv e(QStringLiteral("E+W"), {QStringLiteral("XH")});
    core::PrgSprzedaz = true;
    sprzedaz(e.db());
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    dokKADOK *w = nowyEdytor();
    w->txtData->setDate(d0405);
    w->cmbDok->setValue(QStringLiteral("KW"));
    w->cmbOperacja->setValue(2);
    w->cmbZRodzaj->setValue(QStringLiteral("SPR"));
    w->cmbZRejestr->setValue(3);
    QCOMPARE(w->cmbZNumer->entryCount(), 1);
    QCOMPARE(w->cmbZNumer->entryText(0), QStringLiteral("K1  20,00  [ALFA]"));
    w->cmbZNumer->setValue(QStringLiteral("K1"));
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("20.00"));
    QCOMPARE(w->txtNazkon->text(), QStringLiteral("Alfa sp. z o.o.\nKraków"));
    QCOMPARE(w->txtDotyczy->currentText(), QStringLiteral("FK Nr K1 z dnia 02.05.2024"));
    QCOMPARE(kwota(w->txtSaldoKonc), QStringLiteral("80.00"));
    zdjecie(w, QStringLiteral("dokKADOK_KW_rozliczenie"));
    QVERIFY2(w->Zapisz(), qPrintable(e.boxes.texts().join(u'|')));
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT ZRodzaj || '/' || ZRejestr || '/' || ZNumer FROM kadok WHERE Numer = '2'"))
                 .toString(),
             QStringLiteral("SPR/3/K1"));
    QCOMPARE(e.ile(QStringLiteral("SELECT Zaplacono FROM fadok WHERE Numer = 'K1'")), -200000);
    QCOMPARE(e.ile(QStringLiteral("SELECT Indkon FROM kadok WHERE Numer = '2'")), 1);
}

// A document chosen from a list read before another user settled it: it
// is not taken, the user is told, the list is read again.
void TestDokKadok::rozliczanyZniknal()
{
    KasaOknaEnv e(QStringLiteral("E+W"), {QStringLiteral("XH")});
    core::PrgSprzedaz = true;
    sprzedaz(e.db());
    dokKADOK *w = nowyEdytor();
    w->cmbZRodzaj->setValue(QStringLiteral("SPR"));
    w->cmbZRejestr->setValue(3);
    QCOMPARE(w->cmbZNumer->entryCount(), 1);   // F3's contractor is gone
    e.db().execute(QStringLiteral("UPDATE fadok SET Zaplacono = WartBrutto WHERE Numer = 'F1'"));
    w->cmbZNumer->setValue(QStringLiteral("F1"));
    QCOMPARE(e.boxes.shown.size(), size_t(1));
    QVERIFY(w->cmbZNumer->value().isNull());
    QCOMPARE(w->cmbZNumer->entryCount(), 0);
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("-"));
}

// Documents on which the other program recorded payments of its own: the
// editor offers and fills what the settlements list shows as due; saved
// with it through "&Zapisz", nothing is asked and nothing is left due; a
// payout above the due asks, naming the list's figures.
void TestDokKadok::zaplataInnegoProgramu()
{
    KasaOknaEnv e(QStringLiteral("E+W"), {QStringLiteral("XH")});
    core::PrgSprzedaz = true;
    sprzedaz(e.db());
    e.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, "
                                  "Zaplacono, rok, miesiac, Datawyst) VALUES (3, 'F9', 'FV', 1, 'Alfa', '', 2000250, "
                                  "150, 2024, 5, '2024-05-02'), (3, 'K9', 'FK', 1, 'Alfa', '', -500000, -200000, "
                                  "2024, 5, '2024-05-02')"));
    e.dokument(QStringLiteral("1"), d0305, 1000, true, 0);
    QStringList wpisy;
    const auto wybierz = [&](const QString &rodzaj, int operacja, const QString &numer) {
        dokKADOK *w = nowyEdytor();
        w->txtData->setDate(d0405);
        w->cmbDok->setValue(rodzaj);
        w->cmbOperacja->setValue(operacja);
        w->cmbZRodzaj->setValue(QStringLiteral("SPR"));
        w->cmbZRejestr->setValue(3);
        wpisy.clear();
        for (int i = 0; i < w->cmbZNumer->entryCount(); ++i)
            wpisy << w->cmbZNumer->entryText(i);
        if (!numer.isEmpty())
            w->cmbZNumer->setValue(numer);
        return w;
    };

    // An invoice on which -10,00 is recorded: the figures of the question
    // are the list's, each with its sign.
    e.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, "
                                  "Zaplacono, rok, miesiac, Datawyst) VALUES (3, 'F8', 'FV', 1, 'Alfa', '', 1000000, "
                                  "-100000, 2024, 5, '2024-05-02')"));
    dokKADOK *w = wybierz(QStringLiteral("KP"), 1, QStringLiteral("F8"));
    QVERIFY2(wpisy.contains(QStringLiteral("F8  110,00  [ALFA]")), qPrintable(wpisy.join(u'|')));
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("110.00"));
    w->txtKwota->selectAll();
    QTest::keyClicks(w->txtKwota, QStringLiteral("110,01"));
    e.boxes.odpowiedz = core::MessageBox::No;
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(e.boxes.texts(),
             QStringList{QStringLiteral("Kwota 110,01 przekracza kwotę pozostałą do zapłaty za dokument FV F8: 110,00 "
                                        "(wartość 100,00, zapłacono -10,00). Zapisać mimo to?")});
    QCOMPARE(e.ile(QStringLiteral("SELECT Zaplacono FROM fadok WHERE Numer = 'F8'")), -100000);
    w->close();
    e.boxes.shown.clear();
    e.boxes.odpowiedz = core::MessageBox::Ok;

    w = wybierz(QStringLiteral("KP"), 1, QStringLiteral("F9"));
    QVERIFY2(wpisy.contains(QStringLiteral("F9  200,00  [ALFA]")), qPrintable(wpisy.join(u'|')));
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("200.00"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKADOK")));
    QCOMPARE(e.boxes.texts(), QStringList());
    QCOMPARE(e.ile(QStringLiteral("SELECT Zaplacono FROM fadok WHERE Numer = 'F9'")), 2000200);

    // A payout of 50,00 on the correction with 30,00 due asks; No keeps
    // the editor open with nothing stored.
    w = wybierz(QStringLiteral("KW"), 2, QStringLiteral("K9"));
    QVERIFY2(wpisy.contains(QStringLiteral("K9  30,00  [ALFA]")), qPrintable(wpisy.join(u'|')));
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("30.00"));
    w->txtKwota->selectAll();
    QTest::keyClicks(w->txtKwota, QStringLiteral("50"));
    e.boxes.odpowiedz = core::MessageBox::No;
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(e.boxes.texts(),
             QStringList{QStringLiteral("Kwota 50,00 przekracza kwotę pozostałą do zapłaty za dokument FK K9: 30,00 "
                                        "(wartość -50,00, zapłacono -20,00). Zapisać mimo to?")});
    QVERIFY(forms_common::FormFind(QStringLiteral("dokKADOK")));
    QCOMPARE(e.ile(QStringLiteral("SELECT Zaplacono FROM fadok WHERE Numer = 'K9'")), -200000);
    // The due itself: saved without a question, nothing left due.
    e.boxes.shown.clear();
    e.boxes.odpowiedz = core::MessageBox::Ok;
    w->txtKwota->selectAll();
    QTest::keyClicks(w->txtKwota, QStringLiteral("30"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKADOK")));
    QCOMPARE(e.boxes.texts(), QStringList());
    QCOMPARE(e.ile(QStringLiteral("SELECT Zaplacono FROM fadok WHERE Numer = 'K9'")), -500000);
    w = wybierz(QStringLiteral("KW"), 2, QString());
    QCOMPARE(wpisy, QStringList{QStringLiteral("K1  20,00  [ALFA]")});   // K9 is paid back
    w->close();
}

// Money to receive (a supplier's credit note, a contract bill of a negative
// value) is paid out by no KW, new or corrected: correcting a KW lists the
// register's documents to pay, never it, and saves what it chose; a KW an
// older version linked to it keeps its paid figure when saved unchanged, a
// changed payout is refused with the list's figures, and the link taken
// away takes back only what the KW paid. The figures of the refusal are
// the document's without the KW corrected, as the overpay question's are.
void TestDokKadok::kierunekWPoprawie_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<int>("rejestr");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("dokument");   // as the question names it
    QTest::addColumn<QString>("wpis");       // the document to pay, as listed
    QTest::newRow("faktura korygująca zakupu") << "ZAK" << 4 << "zadok" << "FKZ ZK-981" << "Z1  30,00  [ALFA]";
    QTest::newRow("ujemny rachunek umowy") << "RUM" << 5 << "umrch" << "RU RB1" << "Z1  30,00  [Nowak]";
}

void TestDokKadok::kierunekWPoprawie()
{
    QFETCH(QString, rodzaj);
    QFETCH(int, rejestr);
    QFETCH(QString, tabela);
    QFETCH(QString, dokument);
    QFETCH(QString, wpis);
    KasaOknaEnv e(QStringLiteral("E+W"), {QStringLiteral("XH"), QStringLiteral("YQ")});
    core::PrgSprzedaz = true;
    core::PrgUmowy = true;
    sprzedaz(e.db());
    e.db().execute(QStringLiteral("INSERT INTO swrza (Indrza, Nazwa) VALUES (4, 'Zakupy')"));
    e.db().execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Indkon, Nazkon, Adrkon, "
                                  "WartBrutto, Zaplacono, rok, miesiac, Data) VALUES (4, 'ZK981', 'ZK-981', 'FKZ', 1, "
                                  "'Alfa', '', -500000, NULL, 2024, 5, '2024-05-02'), (4, 'Z1', 'Z1', 'FZ', 1, "
                                  "'Alfa', '', 300000, NULL, 2024, 5, '2024-05-02')"));
    e.db().execute(QStringLiteral("INSERT INTO swrum (Indrum, Nazwa) VALUES (5, 'Umowy')"));
    e.db().execute(QStringLiteral("INSERT INTO swbio (Indbio, Nazwisko, Imie, Indgzb, Aktywny, Indoso, Datazap) "
                                  "VALUES (8, 'Nowak', 'Jan', 1, 1, 'AD', '2024-01-01 12:00:00')"));
    e.db().execute(QStringLiteral("INSERT INTO umumo (Indrum, Numer, Indbio, Przedmiot) VALUES (5, 'U1', 8, 'Praca')"));
    e.db().execute(QStringLiteral("INSERT INTO umrch (Indrum, Numer, Numumo, Inddok, WartNetto, Zaplacono, rok, "
                                  "miesiac, Data) VALUES (5, 'RB1', 'U1', 'RU', -500000, NULL, 2024, 5, "
                                  "'2024-05-04'), (5, 'Z1', 'U1', 'RU', 300000, NULL, 2024, 5, '2024-05-04')"));
    const QString credyt = rodzaj == QLatin1String("ZAK") ? QStringLiteral("ZK981") : QStringLiteral("RB1");
    const auto zaplacono = [&](const QString &numer) {
        const QVariant v =
            e.db().scalar(QStringLiteral("SELECT Zaplacono FROM %1 WHERE Numer = ?").arg(tabela), {numer});
        return v.isNull() ? QStringLiteral("-") : platform::Money::fromRaw(v.toLongLong()).toPlainString();
    };
    e.dokument(QStringLiteral("1"), d0305, 1000, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 30, false, 1000);
    // As an older version saved it: a payout of 50,00 linked to the credit,
    // written into its paid amount.
    e.dokument(QStringLiteral("3"), d0405, 50, false, 970);
    e.db().execute(QStringLiteral("UPDATE kadok SET ZRodzaj = ?, ZRejestr = ?, ZNumer = ? WHERE Numer = '3'"),
                   {rodzaj, rejestr, credyt});
    e.db().execute(QStringLiteral("UPDATE %1 SET Zaplacono = 500000 WHERE Numer = ?").arg(tabela), {credyt});

    e.boxes.odpowiedz = core::MessageBox::Yes;
    dokKADOK *w = cash::DokumentKasowyOtworz(nullptr, QStringLiteral("2"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Dokument kasowy [Poprawa]"));
    w->cmbZRodzaj->setValue(rodzaj);
    w->cmbZRejestr->setValue(rejestr);
    QStringList wpisy;
    for (int i = 0; i < w->cmbZNumer->entryCount(); ++i)
        wpisy << w->cmbZNumer->entryText(i);
    QCOMPARE(wpisy, QStringList{wpis});
    w->cmbZNumer->setValue(QStringLiteral("Z1"));
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("30.00"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY2(!forms_common::FormFind(QStringLiteral("dokKADOK")), qPrintable(e.boxes.texts().join(u'|')));
    QCOMPARE(zaplacono(QStringLiteral("Z1")), QStringLiteral("30.00"));
    QCOMPARE(zaplacono(credyt), QStringLiteral("50.00"));

    // The older payout re-saved with its amount as it is (its title typed
    // only): its link stays and nothing is refused, the credit's figure as it
    // was.
    w = cash::DokumentKasowyOtworz(nullptr, QStringLiteral("3"));
    QCOMPARE(w->cmbZNumer->value().toString(), credyt);
    e.boxes.shown.clear();
    w->txtDotyczy->lineEdit()->setFocus();
    QTest::keyClicks(w->txtDotyczy->lineEdit(), QStringLiteral("Zwrot"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY2(!forms_common::FormFind(QStringLiteral("dokKADOK")), qPrintable(e.boxes.texts().join(u'|')));
    // Only the correction's own question, no refusal.
    QCOMPARE(e.boxes.texts(), QStringList{QStringLiteral("Dokument nr 3 został zmieniony. Zapisać zmiany?")});
    QCOMPARE(zaplacono(credyt), QStringLiteral("50.00"));
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT ifnull(ZNumer, '-') || '/' || ifnull(Dotyczy, '-') FROM kadok "
                                          "WHERE Numer = '3'")).toString(),
             credyt + QStringLiteral("/Zwrot"));

    // Again: its link stays; a changed amount is refused.
    w = cash::DokumentKasowyOtworz(nullptr, QStringLiteral("3"));
    QCOMPARE(w->cmbZNumer->value().toString(), credyt);
    e.boxes.shown.clear();
    w->txtKwota->selectAll();
    QTest::keyClicks(w->txtKwota, QStringLiteral("60"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(e.boxes.texts(),
             QStringList{QStringLiteral("Dokumentu %1 nie rozlicza się wypłatą: do zapłaty -50,00 (wartość -50,00, "
                                        "zapłacono 0,00) to kwota do otrzymania. Wybierz inny dokument albo usuń "
                                        "rozliczenie.")
                             .arg(dokument)});
    QCOMPARE(forms_common::FormFind(QStringLiteral("dokKADOK")), w);
    QCOMPARE(zaplacono(credyt), QStringLiteral("50.00"));
    QCOMPARE(e.ile(QStringLiteral("SELECT Wn FROM kadok WHERE Numer = '3'")), 500000);
    // Settling nothing, it is saved and the credit's figure loses what it paid.
    e.boxes.shown.clear();
    w->cmbZRodzaj->setValue(QVariant());
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKADOK")));
    QCOMPARE(zaplacono(credyt), QStringLiteral("0.00"));
    QCOMPARE(e.ile(QStringLiteral("SELECT Wn FROM kadok WHERE Numer = '3'")), 600000);
}

// A new document saved: stored with its balances, the list shows it as
// the current row, the editor is gone.
void TestDokKadok::zapisNowegoILista()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 30, false, 100);
    auto own = std::make_unique<karKADOK>();
    own->show();
    own->setBiezacyWiersz(1);
    dokKADOK *w = nowyEdytor(own.get());
    w->txtData->setDate(d0405);
    QTest::keyClicks(w->txtKwota, QStringLiteral("12,5"));
    w->txtDotyczy->setEditText(QStringLiteral("Sprzedaż drobna"));
    // "&Drukuj" ticked: after the save the print dialog opens for the
    // document, the amount as receipt and payout, the user as issuer.
    w->cbDrukuj->setChecked(true);
    {
        fixture::Zalogowany drukujacy;
        drukujacy.poziom(QStringLiteral("E+W"));
        QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    }
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKADOK")));
    QCOMPARE(e.ile(QStringLiteral("SELECT SaldoKonc FROM kadok WHERE Numer = '3'")), 825000);
    QCOMPARE(own->BiezacyNumer(), QStringLiteral("3"));
    reports::rapPrint *druk = reports::rapPrint::Otwarty();
    QVERIFY(druk);
    QCOMPARE(druk->windowTitle(), QStringLiteral("Wydruk dokumentu KP 3"));
    QCOMPARE(druk->zadanie().masSzab, QStringLiteral("DOKKP"));
    QCOMPARE(druk->zadanie().par(2).toString(), QStringLiteral("KP"));
    QCOMPARE(druk->zadanie().par(3).toString(), QStringLiteral("3"));
    QCOMPARE(druk->zadanie().par(5).toLongLong(), 125000);
    QCOMPARE(druk->zadanie().par(6).toLongLong(), 125000);
    QCOMPARE(druk->zadanie().par(7).toString(), QStringLiteral("JK"));
    QVERIFY(!druk->zadanie().maPar(8));
    delete druk;
}

// Text pasted into the editor with control characters (a tab, ESC, BEL, a
// C1 control, a direction mark) is stored without them: the title's tab
// becomes a blank; the payer's box of several lines keeps its line end.
void TestDokKadok::wklejoneZnakiSterujace()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    dokKADOK *w = nowyEdytor();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->txtData->setDate(d0405);
    QTest::keyClicks(w->txtKwota, QStringLiteral("5"));
    const auto wklej = [](QWidget *pole, const QString &tekst) {
        QApplication::clipboard()->setText(tekst);
        pole->setFocus();
        QTest::keyClick(pole, Qt::Key_V, Qt::ControlModifier);
    };
    wklej(w->txtDotyczy->lineEdit(), QStringLiteral("Za\tczynsz\x1b\x07 maj\u009B\u202E"));
    QCOMPARE(w->txtDotyczy->currentText(), QStringLiteral("Za\tczynsz\x1b\x07 maj\u009B\u202E"));
    wklej(w->txtNazkon, QStringLiteral("Jan Nowak\nKraków\x07"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKADOK")));
    const auto rs = e.db().snapshot(QStringLiteral("SELECT Dotyczy, Nazkon FROM kadok WHERE Numer = '2'"));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(QStringLiteral("Dotyczy")), QStringLiteral("Za czynsz maj"));
    QCOMPARE(rs.text(QStringLiteral("Nazkon")), QStringLiteral("Jan Nowak\r\nKraków"));
}

// The date left with a text that is no date: the text stays, shown as
// wrong; Save refuses with a message naming the field and writes nothing;
// corrected, the document is saved on it.
void TestDokKadok::bladnaData()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    dokKADOK *w = nowyEdytor();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->txtData->setDate(d0405);
    QTest::keyClicks(w->txtKwota, QStringLiteral("12,5"));
    w->txtData->setFocus();
    QTRY_VERIFY(w->txtData->hasFocus());
    w->txtData->selectAll();
    QTest::keyClicks(w->txtData, QStringLiteral("31.04.2024"));
    QTest::keyClick(w->txtData, Qt::Key_Tab);
    QTRY_VERIFY(!w->txtData->hasFocus());
    QCOMPARE(w->txtData->text(), QStringLiteral("31.04.2024"));
    QVERIFY(w->txtData->isMarkedInvalid());
    QVERIFY(e.boxes.shown.empty());
    zdjecie(w, QStringLiteral("dokKADOK_bledna_data"));

    const QString blad = QStringLiteral("Nieprawidłowa data w polu „Data”: 31.04.2024.");
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(e.boxes.texts(), QStringList{blad});
    QCOMPARE(forms_common::FormFind(QStringLiteral("dokKADOK")), w);
    QTRY_VERIFY(w->txtData->hasFocus());
    QCOMPARE(w->txtData->text(), QStringLiteral("31.04.2024"));
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok")), 1);

    w->txtData->selectAll();
    QTest::keyClicks(w->txtData, QStringLiteral("4.5.2024"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKADOK")));
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT Data FROM kadok WHERE Numer = '2'")).toDate(), d0405);
    QCOMPARE(e.boxes.shown.size(), size_t(1));
}

// A corrected document stays the current row, on its screen line.
void TestDokKadok::poprawaZostajeNaWierszu()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 30, false, 100);
    e.dokument(QStringLiteral("3"), d0405, 5, true, 70);
    auto lista = std::make_unique<karKADOK>();
    lista->show();
    lista->setBiezacyWiersz(1);   // document 2
    dokKADOK *w = cash::DokumentKasowyOtworz(lista.get(), lista->BiezacyNumer());
    QCOMPARE(w->windowTitle(), QStringLiteral("Dokument kasowy [Poprawa]"));
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("30.00"));
    w->txtKwota->clear();
    QTest::keyClicks(w->txtKwota, QStringLiteral("40"));
    e.boxes.odpowiedz = core::MessageBox::Yes;
    QVERIFY(w->Zapisz());
    QCOMPARE(lista->BiezacyNumer(), QStringLiteral("2"));
    QCOMPARE(lista->biezacyWiersz(), 1);
    QCOMPARE(e.ile(QStringLiteral("SELECT SaldoKonc FROM kadok WHERE Numer = '3'")), 650000);
}

// A document loaded from register A stays that document when register B
// becomes current: its save replaces it in A and writes nothing in B. A new
// document's save after a switch the window did not see is refused and the
// window becomes a new document of B.
void TestDokKadok::zmianaRejestru()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    const qint32 b = fixture::addCashRegister(e.db(), QStringLiteral("Numer"));
    dokKADOK *w = cash::DokumentKasowyOtworz(nullptr, QStringLiteral("1"));
    QVERIFY(!w->nowy());
    w->txtKwota->clear();
    QTest::keyClicks(w->txtKwota, QStringLiteral("7"));
    const qint32 a = core::RejestrKasaId;
    core::RejestrKasaId = b;
    w->RejestrChange();
    QVERIFY(!w->nowy());
    QCOMPARE(w->windowTitle(), QStringLiteral("Dokument kasowy [Poprawa]"));
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("7.00"));
    e.boxes.odpowiedz = core::MessageBox::Yes;
    QVERIFY(w->Zapisz());
    QCOMPARE(e.boxes.texts(), QStringList{cash::PytanieZapiszZmiany(QStringLiteral("1"))});
    QCOMPARE(e.ile(QStringLiteral("SELECT Ma FROM kadok WHERE Indrka = ? AND Numer = '1'"), {a}), 70000);
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Indrka = ?"), {a}), 1);
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Indrka = ?"), {b}), 0);

    // The window holds a new document of A now; B became current unseen.
    QVERIFY(w->nowy());
    QTest::keyClicks(w->txtKwota, QStringLiteral("5"));
    QVERIFY(!w->Zapisz());
    QVERIFY(e.boxes.texts().last().startsWith(QStringLiteral("Zmienił się bieżący rejestr kasowy.")));
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("5.00"));   // what was typed stays
    QVERIFY(w->Zapisz());
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Indrka = ?"), {b}), 1);
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok WHERE Indrka = ?"), {a}), 1);
}

// A document that no save may change opens locked, saying why, before
// anything is typed; the next document opened in the same window is
// editable again.
void TestDokKadok::tylkoDoOdczytu_data()
{
    QTest::addColumn<QString>("psuj");
    QTest::addColumn<bool>("dzienne");
    QTest::addColumn<QString>("powod");
    QTest::addColumn<QString>("poziom");   // the user's level
    QTest::newRow("użytkownik tylko przegląda") << "" << false << cash::kTylkoPodgladDokumentu << "P+W";
    QTest::newRow("dokument zamknięty") << "UPDATE kadok SET wskzam = 1 WHERE Numer = '1'" << false
                                        << "Dokument kasowy nr 1 należy do zamkniętego miesiąca i nie może zostać "
                                           "zmieniony." << "E+W";
    QTest::newRow("miesiąc zamknięty") << "UPDATE kadok SET wskzam = 1 WHERE Numer = '2'" << false
                                       << "Dokument kasowy nr 1 należy do zamkniętego miesiąca i nie może zostać "
                                          "zmieniony." << "E+W";
    QTest::newRow("raport kasowy") << "UPDATE kadok SET Numrap = '1' WHERE Numer = '1'" << false
                                   << "Dokument należy do raportu kasowego nr 1 i nie może zostać zmieniony. Jeżeli "
                                      "chcesz poprawić dokument musisz wcześniej usunąć raport kasowy." << "E+W";
    QTest::newRow("raport dzienny przed ostatnim")
        << "UPDATE kadok SET Numrap = Numer WHERE Numer IN ('1', '2')" << true
        << "Dokument należy do raportu kasowego nr 1 i nie może zostać zmieniony: przy automatycznym tworzeniu "
           "dziennych raportów kasowych zmieniać można tylko dokumenty ostatniego raportu kasowego." << "E+W";
}

void TestDokKadok::tylkoDoOdczytu()
{
    QFETCH(QString, psuj);
    QFETCH(bool, dzienne);
    QFETCH(QString, powod);
    QFETCH(QString, poziom);
    KasaOknaEnv e(poziom);
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 30, false, 100);
    e.dokument(QStringLiteral("3"), QDate(2024, 6, 1), 5, true, 70);
    for (const QDate &d : {d0305, d0405})
        e.db().execute(QStringLiteral("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, "
                                      "Indoso, Datazap) VALUES (?, ?, ?, 5, 2024, 0, 0, 'JK', '2024-05-31 10:00:00')"),
                       {e.rejestr, QString::number(d.day() - 2), d});
    if (!psuj.isEmpty())
        e.db().execute(psuj);
    if (dzienne) {
        e.db().execute(QStringLiteral("UPDATE swrka SET AutoRaport = 1"));
        core::RejestrKasaAutoRaport = true;
    }
    auto lista = std::make_unique<karKADOK>();
    lista->show();
    dokKADOK *w = cash::DokumentKasowyOtworz(lista.get(), QStringLiteral("1"));
    QVERIFY(w->tylkoDoOdczytu());
    QCOMPARE(w->windowTitle(), QStringLiteral("Dokument kasowy [Podgląd]"));
    QVERIFY(w->labTylkoOdczyt->isVisible());
    QCOMPARE(w->labTylkoOdczyt->text(), powod);
    QVERIFY(!w->cmdZapisz->isEnabled());
    QVERIFY(!w->txtKwota->isEnabled() && !w->txtData->isEnabled() && !w->cmbDok->isEnabled());
    QTest::keyClicks(w->txtKwota, QStringLiteral("5"));
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(kwota(w->txtKwota), QStringLiteral("100.00"));
    QVERIFY(e.boxes.texts().isEmpty());
    zdjecie(w, QStringLiteral("dokKADOK-tylko-do-odczytu"));
    if (poziom == QLatin1String("P+W"))
        return;

    w = cash::DokumentKasowyOtworz(lista.get(), QStringLiteral("3"));
    QVERIFY(!w->tylkoDoOdczytu());
    QCOMPARE(w->windowTitle(), QStringLiteral("Dokument kasowy [Poprawa]"));
    QVERIFY(!w->labTylkoOdczyt->isVisible());
    QVERIFY(w->cmdZapisz->isEnabled());
    QVERIFY(w->txtKwota->isEnabled());
    core::RejestrKasaAutoRaport = false;
    QVERIFY(e.errors.shown.empty());
}

// With the keyboard alone: the list, Alt+N for a new document, the fields
// typed, Ctrl+Enter; a week of receipts and payouts, one corrected (Enter
// on its row), one deleted (Delete), and the balance follows.
void TestDokKadok::tygodnieKlawiatura()
{
    KasaOknaEnv e;
    auto lista = std::make_unique<karKADOK>();
    lista->show();
    QApplication::setActiveWindow(lista.get());
    QVERIFY(QTest::qWaitForWindowActive(lista.get()));
    e.boxes.odpowiedz = core::MessageBox::Yes;
    const int kwoty[] = {500, -120, 80, -40, 300, -60, 25};
    for (int i = 0; i < 7; ++i) {
        QApplication::setActiveWindow(lista.get());
        QVERIFY(QTest::qWaitForWindowActive(lista.get()));
        QTest::keyClick(lista->grid(), Qt::Key_N, Qt::AltModifier);
        dokKADOK *w = nullptr;
        QTRY_VERIFY((w = qobject_cast<dokKADOK *>(forms_common::FormFind(QStringLiteral("dokKADOK")))));
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        if (kwoty[i] < 0) {
            w->cmbDok->setValue(QStringLiteral("KW"));
            w->cmbOperacja->setFocus();
            QTest::keyClick(w->cmbOperacja, Qt::Key_Down);
        }
        w->txtData->setDate(QDate(2024, 5, 6 + i));
        if (i == 0)
            QTest::keyClicks(w->txtSaldoPocz, QStringLiteral("1000"));
        QTest::keyClicks(w->txtKwota, QString::number(std::abs(kwoty[i])));
        QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokKADOK")));
    }
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok")), 7);
    QCOMPARE(e.ile(QStringLiteral("SELECT SaldoKonc FROM kadok WHERE Numer = '7'")), 16850000);
    // Correct the payout of 40 (document 4) to 45.
    lista->setBiezacyWiersz(3);
    QCOMPARE(lista->BiezacyNumer(), QStringLiteral("4"));
    QTest::keyClick(lista->grid(), Qt::Key_Return);
    dokKADOK *w = nullptr;
    QTRY_VERIFY((w = qobject_cast<dokKADOK *>(forms_common::FormFind(QStringLiteral("dokKADOK")))));
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->txtKwota->selectAll();
    QTest::keyClicks(w->txtKwota, QStringLiteral("45"));
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY2(!forms_common::FormFind(QStringLiteral("dokKADOK")), qPrintable(e.boxes.texts().join(u'|')));
    QCOMPARE(e.ile(QStringLiteral("SELECT SaldoKonc FROM kadok WHERE Numer = '7'")), 16800000);
    // Delete the last one (the receipt of 25): the balance is 1,655.
    QApplication::setActiveWindow(lista.get());
    QVERIFY(QTest::qWaitForWindowActive(lista.get()));
    lista->setBiezacyWiersz(0);
    QTest::keyClick(lista->grid(), Qt::Key_Delete);
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok")), 6);
    QCOMPARE(lista->DataSource()->data(lista->DataSource()->index(0, cash::KolSaldoKonc)).toString(),
             QStringLiteral("1 655,00"));
    QVERIFY(e.errors.shown.empty());
}

QTEST_MAIN(TestDokKadok)
#include "tst_dokkadok.moc"
