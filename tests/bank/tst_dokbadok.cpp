// The bank statement editor dokBADOK with its line editor dokBAPOZ over a
// real database: a whole statement typed with the keyboard (header, lines
// added, corrected, inserted and deleted, the running totals and the closing
// balance) and saved; a stored statement corrected; the row choice for a
// line; totals over blank cells; the daily register's date; the settlement
// combos in new and correction mode; the refusals of the line editor and
// the questions that keep typed input from being lost; a register or a
// database switch.

#include "bank/forms/dokBADOK.h"
#include "bank/forms/dokBAPOZ.h"
#include "bank/forms/karBADOK.h"
#include "bank/forms/rsbank.h"
#include "cash/forms/karKAROZ.h"
#include "bankokna.h"
#include "forms_common/flexgrid.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"
#include "reports/wydruk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

using bank::dokBADOK;
using bank::dokBAPOZ;

namespace {

const QDate d1503(2016, 3, 15);

QString kwota(platform::controls::WolNumber *n)
{
    return n->money() ? n->money()->toPlainString() : QStringLiteral("-");
}

// The grid's column `klucz`, rows 1.. .
QStringList kolumna(dokBADOK *w, const QString &klucz)
{
    QStringList l;
    int c = 0;
    while (c < w->gridPoz->cols() && w->gridPoz->textMatrix(0, c) != klucz)
        ++c;
    for (int r = 1; r < w->gridPoz->rows(); ++r)
        l << w->gridPoz->textMatrix(r, c);
    return l;
}

void aktywne(QWidget *w)
{
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

dokBAPOZ *pozycja(dokBADOK *w)
{
    dokBAPOZ *p = w->EdytorPozycji();
    if (p)
        aktywne(p);
    return p;
}

// Picks the entry of a combo by the keyboard, as the user does.
void wybierz(platform::controls::WolCombo *c, const QString &tekst)
{
    c->setFocus();
    for (int i = 0; i < 20 && c->text() != tekst; ++i)
        QTest::keyClick(c, Qt::Key_Down);
    QCOMPARE(c->text(), tekst);
}

// The line editor's line typed: amount and title; Ctrl+Enter adds it.
void linia(dokBAPOZ *p, const QString &kwota, const QString &tytul = QString())
{
    p->txtKwota->setFocus();
    p->txtKwota->selectAll();
    QTest::keyClicks(p->txtKwota, kwota);
    if (!tytul.isEmpty()) {
        p->txtDotyczy->setFocus();
        QTest::keyClicks(p->txtDotyczy->lineEdit(), tytul);
    }
    QTest::keyClick(p->txtKwota, Qt::Key_Return, Qt::ControlModifier);
}

// Sales register 3 "Sprzedaż" with documents of contractor 1, purchase
// register 4 and contract register 5 with one bill of person 7.
void dokumenty(BankOkna &b)
{
    core::PrgSprzedaz = true;
    core::PrgUmowy = true;
    b.db().execute(QStringLiteral("INSERT INTO swkon (Indkon, Indgko, Symbol, Nazwa, Indoso, Datazap) "
                                  "VALUES (1, 1, 'ALFA', 'Alfa', 'AD', '2016-01-01 12:00:00')"));
    b.db().execute(QStringLiteral("INSERT INTO swrsp (Indrsp, Nazwa) VALUES (3, 'Sprzedaż')"));
    b.db().execute(QStringLiteral("INSERT INTO swrza (Indrza, Nazwa) VALUES (4, 'Zakupy')"));
    b.db().execute(QStringLiteral("INSERT INTO swrum (Indrum, Nazwa) VALUES (5, 'Umowy')"));
    b.db().execute(QStringLiteral("DELETE FROM fadok"));
    b.db().execute(QStringLiteral(
        "INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, Zaplacono, rok, miesiac, "
        "Datawyst) VALUES (3, 'F1', 'FV', 1, 'Alfa sp. z o.o.', 'Kraków', 1230000, NULL, 2016, 3, '2016-03-02'), "
        "(3, 'F2', 'FV', 1, 'Alfa sp. z o.o.', 'Kraków', 1000000, 1000000, 2016, 3, '2016-03-03'), "
        "(3, 'K1', 'FK', 1, 'Alfa sp. z o.o.', 'Kraków', -200000, -200000, 2016, 3, '2016-03-04')"));
    b.db().execute(QStringLiteral("INSERT INTO fapoz (Indrsp, Numer, Pozycja, Nazwa) VALUES (3, 'F1', 1, ?)"),
                   {QString(250, QLatin1Char('x'))});
}

} // namespace

class TestDokBadok : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void wyciagKlawiatura();
    void poprawaWyciagu();
    void przeliczenieTakLubAnuluj();
    void wstawWiersz_data();
    void wstawWiersz();
    void usuwanieISumy();
    void datyRejestru();
    void pozycjaObokWyciagu();
    void odmowyPozycji();
    void niedodanaPozycja();
    void zamkniecieOknaPozycji();
    void zamkniecieWyciagu();
    void niedodanaPoRezygnacji_data();
    void niedodanaPoRezygnacji();
    void niedodanaPrzyWyjsciu();
    void rozliczenieNowe();
    void rozliczanyZaplaconyWMiedzyczasie();
    void rozliczeniePoprawa();
    void kierunekWPoprawie();
    void przekazanieZRozrachunkow();
    void rsBank();
    void rsBankPytanieZEnterem();
    void wyroznikIKontrahent();
    void drukPoZapisie();
    void poprawaZamiastNiezapisanego();
    void zmianaRejestru();
    void zmianaBazy();
};

void TestDokBadok::cleanup()
{
    zamknijOkna();
}

// A new statement of an empty register, typed from the list: the header,
// three lines, one corrected, one inserted and one deleted, the totals and
// the closing balance; Ctrl+Enter saves and the list stands on it.
void TestDokBadok::wyciagKlawiatura()
{
    BankOkna b;
    auto lista = std::make_unique<bank::karBADOK>();
    lista->show();
    aktywne(lista.get());
    QTest::keyClick(lista->grid(), Qt::Key_N, Qt::AltModifier);
    dokBADOK *w = nullptr;
    QTRY_VERIFY((w = qobject_cast<dokBADOK *>(forms_common::FormFind(QStringLiteral("dokBADOK")))));
    aktywne(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Wyciąg bankowy [Nowy]"));
    QCOMPARE(w->txtNumer->text(), QStringLiteral("1"));
    QVERIFY(!w->txtNumer->isEnabled());
    // The register's first statement: the opening balance is typed.
    QVERIFY(w->txtStanPocz->isEnabled());
    w->txtData->setFocus();
    w->txtData->setDate(d1503);
    w->txtStanPocz->setFocus();
    QCOMPARE(w->txtDatawyc->date(), d1503);
    QTest::keyClicks(w->txtStanPocz, QStringLiteral("250"));
    QTest::keyClicks(w->txtUwagi, QStringLiteral("Marzec"));

    QTest::keyClick(w, Qt::Key_N, Qt::AltModifier);
    dokBAPOZ *p = nullptr;
    QTRY_VERIFY((p = pozycja(w)));
    QCOMPARE(p->windowTitle(), QStringLiteral("Pozycja wyciągu"));
    QVERIFY(!p->cmdDodaj->isEnabled());
    // No kind yet, so no operation to choose and none to add the line with.
    QVERIFY(p->cmbRodzaj->value().isNull());
    QCOMPARE(p->cmbRodzaj->text(), QString());
    QCOMPARE(p->cmbIndopb->entryCount(), 0);
    QVERIFY(p->cmbIndopb->value().isNull());
    QVERIFY(!p->DodajPozycje());
    QCOMPARE(b.rozmowa.komunikaty.size(), 1);
    QVERIFY(b.rozmowa.komunikaty[0].startsWith(QStringLiteral("Pozycja wyciągu nie została przypisana")));
    b.rozmowa.komunikaty.clear();
    QCOMPARE(w->LiczbaPozycji(), 0);
    wybierz(p->cmbRodzaj, QStringLiteral("Przychód"));
    QCOMPARE(p->cmbIndopb->entryCount(), 1);
    QCOMPARE(p->txtDataopb->date(), d1503);
    wybierz(p->cmbIndopb, QStringLiteral("Wpłata"));
    linia(p, QStringLiteral("100"), QStringLiteral("Czynsz"));
    // Another line of the same kind and operation, empty.
    QCOMPARE(p->cmbIndopb->text(), QStringLiteral("Wpłata"));
    QVERIFY(p->txtKwota->isNull());
    QVERIFY(!p->cmdDodaj->isEnabled());
    wybierz(p->cmbRodzaj, QStringLiteral("Rozchód"));
    QCOMPARE(p->cmbIndopb->entryCount(), 1);
    wybierz(p->cmbIndopb, QStringLiteral("Przelew"));
    linia(p, QStringLiteral("30"), QStringLiteral("Energia"));
    linia(p, QStringLiteral("0,50"), QStringLiteral("Prowizja"));
    QVERIFY2(b.rozmowa.komunikaty.isEmpty(), qPrintable(b.rozmowa.komunikaty.join(u'|')));
    QCOMPARE(kolumna(w, bank::kLp), (QStringList{"1", "2", "3"}));
    QCOMPARE(kolumna(w, bank::kPrzychodMa), (QStringList{"100,00", "", ""}));
    QCOMPARE(kolumna(w, bank::kRozchodWn), (QStringList{"", "30,00", "0,50"}));
    QCOMPARE(kolumna(w, bank::kIndkon), (QStringList{"0", "0", "0"}));
    QCOMPARE(kwota(w->txtRazemMa), QStringLiteral("100.00"));
    QCOMPARE(kwota(w->txtRazemWn), QStringLiteral("30.50"));
    QCOMPARE(kwota(w->txtStanKonc), QStringLiteral("319.50"));

    // Line 2 corrected: a click on it loads it, the new amount rewrites row 2.
    aktywne(w);
    const QRect r2 = w->gridPoz->visualRect(w->gridPoz->model()->index(1, 3));
    QTest::mouseClick(w->gridPoz->viewport(), Qt::LeftButton, {}, r2.center());
    QCOMPARE(p->windowTitle(), QStringLiteral("Operacja bankowa [Poprawa]"));
    QCOMPARE(p->txtPozycja->text(), QStringLiteral("2"));
    QCOMPARE(p->cmbRodzaj->text(), QStringLiteral("Rozchód"));
    QCOMPARE(p->txtDotyczy->currentText(), QStringLiteral("Energia"));
    aktywne(p);
    linia(p, QStringLiteral("40"));
    QCOMPARE(kolumna(w, bank::kLp), (QStringList{"1", "2", "3"}));
    QCOMPARE(kolumna(w, bank::kRozchodWn), (QStringList{"", "40,00", "0,50"}));
    QCOMPARE(kolumna(w, bank::kDotyczy), (QStringList{"Czynsz", "Energia", "Prowizja"}));

    // Insert in the grid: a new line, appended.
    aktywne(w);
    w->gridPoz->setFocus();
    QTest::keyClick(w->gridPoz, Qt::Key_Insert);
    aktywne(p);
    QVERIFY(p->txtPozycja->text().isEmpty());
    wybierz(p->cmbRodzaj, QStringLiteral("Rozchód"));
    wybierz(p->cmbIndopb, QStringLiteral("Przelew"));
    linia(p, QStringLiteral("9,50"), QStringLiteral("Abonament"));
    QCOMPARE(kolumna(w, bank::kLp), (QStringList{"1", "2", "3", "4"}));

    // Delete on line 3: the others renumbered, the totals follow.
    aktywne(w);
    w->gridPoz->setFocus();
    w->gridPoz->setRow(3);
    QTest::keyClick(w->gridPoz, Qt::Key_Delete);
    QCOMPARE(kolumna(w, bank::kLp), (QStringList{"1", "2", "3"}));
    QCOMPARE(kolumna(w, bank::kDotyczy), (QStringList{"Czynsz", "Energia", "Abonament"}));
    QCOMPARE(kwota(w->txtRazemWn), QStringLiteral("49.50"));
    QCOMPARE(kwota(w->txtStanKonc), QStringLiteral("300.50"));
    zdjecie(w, QStringLiteral("dokBADOK"));
    zdjecie(p, QStringLiteral("dokBAPOZ"));

    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY2(!forms_common::FormFind(QStringLiteral("dokBADOK")), qPrintable(b.rozmowa.komunikaty.join(u'|')));
    QVERIFY(!forms_common::FormFind(QStringLiteral("dokBAPOZ")));
    QCOMPARE(b.salda(), QStringList{"1 250.00/300.50"});
    const platform::db::RecordSet rs = b.db().snapshot(QStringLiteral(
        "SELECT Pozycja, Indopb, Ma, Wn, Dotyczy, Dataopb, Nazkon, Indkon, ZRodzaj FROM bapoz ORDER BY Pozycja"));
    QCOMPARE(rs.recordCount(), 3);
    QCOMPARE(rs.rows()[1].at(3).toLongLong(), 400000);
    QVERIFY(rs.rows()[1].at(2).isNull());
    QCOMPARE(rs.rows()[2].at(4).toString(), QStringLiteral("Abonament"));
    QCOMPARE(rs.rows()[0].at(5).toString(), QStringLiteral("2016-03-15"));
    QCOMPARE(rs.rows()[0].at(6).toString(), QString());
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT Uwagi FROM badok")).toString(), QStringLiteral("Marzec"));
    QCOMPARE(lista->BiezacyNumer(), QStringLiteral("1"));
    b.spojny();
}

// A stored statement corrected from the list: its lines load, a changed
// line and a new one are saved after the question, the next statement's
// opening balance follows.
void TestDokBadok::poprawaWyciagu()
{
    BankOkna b;
    b.dodaj(QStringLiteral("1"), d1503, {Bank::ma(100), Bank::wn(30)}, zl(1000));
    b.dodaj(QStringLiteral("2"), QDate(2016, 3, 20), {Bank::ma(5)});
    auto lista = std::make_unique<bank::karBADOK>();
    lista->show();
    lista->setBiezacyWiersz(1);
    QCOMPARE(lista->BiezacyNumer(), QStringLiteral("1"));
    lista->cmdPopraw->click();
    auto *w = qobject_cast<dokBADOK *>(forms_common::FormFind(QStringLiteral("dokBADOK")));
    QVERIFY(w);
    aktywne(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Wyciąg bankowy [Poprawa]"));
    QCOMPARE(kolumna(w, bank::kNazwaOperacji), (QStringList{"Wpłata", "Przelew"}));
    QCOMPARE(kwota(w->txtStanPocz), QStringLiteral("1000.00"));
    QCOMPARE(kwota(w->txtStanKonc), QStringLiteral("1070.00"));
    QVERIFY(!w->txtStanPocz->isEnabled());
    // Enter on line 2 opens it in the line editor.
    w->gridPoz->setFocus();
    w->gridPoz->setRow(2);
    QTest::keyClick(w->gridPoz, Qt::Key_Return);
    dokBAPOZ *p = nullptr;
    QTRY_VERIFY((p = pozycja(w)));
    QCOMPARE(p->txtPozycja->text(), QStringLiteral("2"));
    QCOMPARE(kwota(p->txtKwota), QStringLiteral("30.00"));
    linia(p, QStringLiteral("35"));
    p->cmdNowa->click();
    wybierz(p->cmbRodzaj, QStringLiteral("Rozchód"));
    wybierz(p->cmbIndopb, QStringLiteral("Przelew"));
    linia(p, QStringLiteral("5"));
    QCOMPARE(kolumna(w, bank::kRozchodWn), (QStringList{"", "35,00", "5,00"}));
    aktywne(w);
    w->cmdZapisz->click();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QCOMPARE(b.rozmowa.pytania.first(), bank::PytanieZapiszWyciag(QStringLiteral("1")));
    QCOMPARE(b.salda(), (QStringList{"1 1000.00/1060.00", "2 1060.00/1065.00"}));
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz WHERE Numer = '1'")), 3);
    b.spojny();
}

// A correction that changes the closing balance of a statement others
// follow: the real question box offers only "Tak" and "Anuluj" (the chain
// is recomputed whatever else the user would answer). "Anuluj" keeps the
// editor open and the statements as they were; "Tak" saves and recomputes.
void TestDokBadok::przeliczenieTakLubAnuluj()
{
    BankOkna b;
    b.dodaj(QStringLiteral("1"), d1503, {Bank::ma(100)}, zl(1000));
    b.dodaj(QStringLiteral("2"), QDate(2016, 3, 20), {Bank::ma(5)});
    core::Rozmowa prawdziwa;
    b.kontekst.pytania = &prawdziwa;
    auto recorder = core::KomunikatPresenterSet({});
    auto przywroc = qScopeGuard([&recorder] { core::KomunikatPresenterSet(recorder); });
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QStringLiteral("1"));
    QVERIFY(w);
    aktywne(w);
    w->gridPoz->setFocus();
    w->gridPoz->setRow(1);
    QTest::keyClick(w->gridPoz, Qt::Key_Return);
    dokBAPOZ *p = nullptr;
    QTRY_VERIFY((p = pozycja(w)));
    linia(p, QStringLiteral("200"));
    for (const QMessageBox::StandardButton odpowiedz : {QMessageBox::Cancel, QMessageBox::Yes}) {
        QMessageBox::StandardButtons przyciski;
        NaModalnym<QMessageBox> pytania(
            [&](QMessageBox *box) {
                if (box->text() != bank::kPrzeliczycPytanie) {
                    QTest::keyClick(box, Qt::Key_Return);   // the correction's own question: Tak
                    return;
                }
                przyciski = box->standardButtons();
                zdjecie(box, QStringLiteral("przeliczenie-pytanie"));
                QTest::mouseClick(box->button(odpowiedz), Qt::LeftButton);
            },
            Otwarcia::Kazde);
        aktywne(w);
        w->cmdZapisz->click();
        QCOMPARE(przyciski, QMessageBox::Yes | QMessageBox::Cancel);
        if (odpowiedz == QMessageBox::Cancel) {
            QVERIFY(w->isVisible());
            QCOMPARE(b.salda(), (QStringList{"1 1000.00/1100.00", "2 1100.00/1105.00"}));
        }
    }
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QCOMPARE(b.salda(), (QStringList{"1 1000.00/1200.00", "2 1200.00/1205.00"}));
    b.spojny();
}

// The row for a line: a new line reuses the empty first row, then appends;
// a corrected line takes its own row.
void TestDokBadok::wstawWiersz_data()
{
    QTest::addColumn<int>("linie");
    QTest::addColumn<QString>("txtPoz");
    QTest::addColumn<int>("wiersz");
    QTest::addColumn<int>("wierszy");
    QTest::newRow("pusty: wiersz 1") << 0 << "" << 2 << 2;
    QTest::newRow("jedna: dopisana") << 1 << "" << 3 << 3;
    QTest::newRow("trzy: dopisana") << 3 << "" << 5 << 5;
    QTest::newRow("poprawa 2 z 3") << 3 << "2" << 3 << 4;
    QTest::newRow("poprawa 1 z 1") << 1 << "1" << 2 << 2;
    QTest::newRow("numer spoza: dopisana") << 2 << "7" << 4 << 4;
}

void TestDokBadok::wstawWiersz()
{
    QFETCH(int, linie);
    QFETCH(QString, txtPoz);
    QFETCH(int, wiersz);
    QFETCH(int, wierszy);
    BankOkna b;
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    std::vector<bank::PozycjaWyciagu> l;
    for (int i = 0; i < linie; ++i)
        l.push_back(Bank::ma(10 + i));
    w->WpiszBAPOZ(l);
    QCOMPARE(w->WstawWiersz(txtPoz), wiersz);
    QCOMPARE(w->gridPoz->rows(), wierszy);
    QCOMPARE(w->gridPoz->row(), wiersz - 1);
}

// Deleting renumbers; the only line leaves one blank row and zero totals;
// blank cells count as 0.
void TestDokBadok::usuwanieISumy()
{
    BankOkna b;
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->WpiszBAPOZ({Bank::ma(10), Bank::wn(4), Bank::ma(1), Bank::wn(2)});
    QCOMPARE(kwota(w->txtRazemMa), QStringLiteral("11.00"));
    QCOMPARE(kwota(w->txtRazemWn), QStringLiteral("6.00"));
    w->gridPoz->setRow(2);
    w->cmdPozUsun->click();
    QCOMPARE(kolumna(w, bank::kLp), (QStringList{"1", "2", "3"}));
    QCOMPARE(kolumna(w, bank::kRozchodWn), (QStringList{"", "", "2,00"}));
    QCOMPARE(kwota(w->txtRazemWn), QStringLiteral("2.00"));
    w->WpiszBAPOZ({Bank::wn(7)});
    w->cmdPozUsun->click();
    QCOMPARE(w->gridPoz->rows(), 2);
    QCOMPARE(kolumna(w, bank::kLp), QStringList{""});
    QCOMPARE(kwota(w->txtRazemWn), QStringLiteral("0.00"));
    QCOMPARE(kwota(w->txtRazemMa), QStringLiteral("0.00"));
    QCOMPARE(w->LiczbaPozycji(), 0);
    // Deleting in an empty grid changes nothing.
    w->cmdPozUsun->click();
    QCOMPARE(w->gridPoz->rows(), 2);
}

// A daily register: leaving the registration date fills an empty statement
// date, never a typed one; "Do dnia" hidden. A period register shows both.
void TestDokBadok::datyRejestru()
{
    BankOkna b;
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    aktywne(w);
    QVERIFY(!w->txtDatado->isVisibleTo(w));
    QCOMPARE(w->labDatawyc->text(), QStringLiteral("Data wyciągu"));
    w->txtDatawyc->setValue(QVariant());
    w->txtData->setFocus();
    w->txtData->setDate(d1503);
    w->txtUwagi->setFocus();
    QCOMPARE(w->txtDatawyc->date(), d1503);
    w->txtDatawyc->setDate(QDate(2016, 3, 14));
    w->txtData->setFocus();
    w->txtData->setDate(QDate(2016, 3, 16));
    w->txtUwagi->setFocus();
    QCOMPARE(w->txtDatawyc->date(), QDate(2016, 3, 14));
    w->close();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));

    // The registration date never left: the save copies it all the same.
    w = bank::WyciagBankowyOtworz(nullptr, QString());
    aktywne(w);
    w->txtUwagi->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w->txtUwagi);
    w->txtData->setDate(d1503);
    w->txtDatawyc->setValue(QVariant());
    QTest::keyClicks(w->txtStanPocz, QStringLiteral("10"));
    w->cmdPozNowa->click();
    dokBAPOZ *p = pozycja(w);
    p->cmbRodzaj->setValue(QStringLiteral("P"));
    p->cmbIndopb->setValue(1);
    p->txtKwota->setValue(QStringLiteral("5"));
    QVERIFY(p->DodajPozycje());
    w->cmdZapisz->click();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT Datawyc FROM badok")).toString(), QStringLiteral("2016-03-15"));
    // The line was added before the statement had a date: it takes it.
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT Dataopb FROM bapoz")).toString(), QStringLiteral("2016-03-15"));

    b.biezacy(b.rejestr.id, true, false, QStringLiteral("O"));
    w = bank::WyciagBankowyOtworz(nullptr, QString());
    QVERIFY(w->txtDatado->isVisibleTo(w));
    QCOMPARE(w->labDatawyc->text(), QStringLiteral("Od dnia"));
    QCOMPARE(w->labDatado->text(), QStringLiteral("Do dnia"));
    // A period's line typed without a date takes the period's first day.
    aktywne(w);
    w->txtData->setDate(QDate(2016, 3, 31));
    w->txtDatawyc->setDate(QDate(2016, 3, 16));
    w->txtDatado->setDate(QDate(2016, 3, 31));
    w->cmdPozNowa->click();
    p = pozycja(w);
    QVERIFY(p->txtDataopb->date().isNull());
    p->cmbRodzaj->setValue(QStringLiteral("P"));
    p->cmbIndopb->setValue(1);
    p->txtKwota->setValue(QStringLiteral("7"));
    QVERIFY(p->DodajPozycje());
    w->cmdZapisz->click();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT Dataopb FROM bapoz WHERE Ma = 70000")).toString(),
             QStringLiteral("2016-03-16"));
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT count(*) FROM bapoz WHERE Dataopb IS NULL")).toLongLong(), 0);
}

// The line editor opens beside the statement, on the screen, leaving the
// statement's buttons in sight.
void TestDokBadok::pozycjaObokWyciagu()
{
    BankOkna b;
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    aktywne(w);
    w->cmdPozNowa->click();
    dokBAPOZ *p = pozycja(w);
    QVERIFY(p);
    QTRY_VERIFY(p->isVisible());
    const QRect ekran = w->screen()->availableGeometry();
    const QRect linia = p->frameGeometry();
    QVERIFY(ekran.contains(linia));
    for (QWidget *przycisk : std::initializer_list<QWidget *>{w->cmdZapisz, w->cmdZamknij, w->cmdPozNowa,
                                                              w->cmdPozPopraw, w->cmdPozUsun}) {
        const QRect r(przycisk->mapToGlobal(QPoint()), przycisk->size());
        QVERIFY2(!linia.intersects(r), qPrintable(przycisk->objectName()));
    }
}

// The line editor refuses an amount of zero or less, a settlement kind
// without its document and an operation date that is no date; a line
// without an operation or amount is not added.
void TestDokBadok::odmowyPozycji()
{
    BankOkna b;
    dokumenty(b);
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->cmdPozNowa->click();
    dokBAPOZ *p = w->EdytorPozycji();
    QVERIFY(p->fraRozlicz->isVisibleTo(p));
    QCOMPARE(p->height(), 4680 / 15);
    // Nothing chosen: the operation is asked for first.
    QVERIFY(!p->DodajPozycje());
    QVERIFY(b.rozmowa.komunikaty.last().startsWith(QStringLiteral("Pozycja wyciągu nie została przypisana")));
    p->cmbRodzaj->setValue(QStringLiteral("P"));
    p->cmbIndopb->setValue(1);
    QVERIFY(!p->DodajPozycje());
    QCOMPARE(b.rozmowa.komunikaty.last(), QStringLiteral("Wprowadź kwotę operacji i spróbuj ponownie."));
    for (const char *zla : {"0", "-5"}) {
        p->txtKwota->setValue(QString::fromLatin1(zla));
        QVERIFY(!p->DodajPozycje());
        QVERIFY(b.rozmowa.komunikaty.last().startsWith(QStringLiteral("Kwota operacji musi być większa od zera")));
    }
    p->txtKwota->setValue(QStringLiteral("5"));
    p->cmbZRodzaj->setValue(QStringLiteral("SPR"));
    p->txtKwota->setValue(QStringLiteral("5"));
    QVERIFY(!p->DodajPozycje());
    QVERIFY(b.rozmowa.komunikaty.last().startsWith(QStringLiteral("Wybrany został rodzaj rozliczenia")));
    QCOMPARE(w->LiczbaPozycji(), 0);
    // An overflowing amount box.
    p->cmbZRodzaj->setValue(QVariant());
    p->txtKwota->setMaxLength(4);
    p->txtKwota->setValue(QStringLiteral("123456"));
    QVERIFY(p->txtKwota->text().contains(u'#'));
    QVERIFY(!p->DodajPozycje());
    QVERIFY(b.rozmowa.komunikaty.last().startsWith(QStringLiteral("Przekroczony został zakres")));
    QCOMPARE(w->LiczbaPozycji(), 0);
    // An operation date that is no date, left as typed: the line is not
    // added on the box's old date; corrected, it is.
    p->txtKwota->setMaxLength(32767);
    p->txtKwota->setValue(QStringLiteral("5"));
    p->txtDataopb->setFocus();
    p->txtDataopb->selectAll();
    QTest::keyClicks(p->txtDataopb, QStringLiteral("30.02.2016"));
    QVERIFY(!p->DodajPozycje());
    QCOMPARE(b.rozmowa.komunikaty.last(), QStringLiteral("Nieprawidłowa data w polu „Data operacji”: 30.02.2016."));
    QCOMPARE(p->txtDataopb->text(), QStringLiteral("30.02.2016"));
    QVERIFY(p->txtDataopb->isMarkedInvalid());
    QCOMPARE(w->LiczbaPozycji(), 0);
    p->txtDataopb->selectAll();
    QTest::keyClicks(p->txtDataopb, QStringLiteral("29.02.2016"));
    QVERIFY(p->DodajPozycje());
    QCOMPARE(w->LiczbaPozycji(), 1);
}

// A line typed and not added is asked about when the line editor closes:
// Cancel keeps it open, Yes adds it, No drops it.
void TestDokBadok::niedodanaPozycja()
{
    BankOkna b;
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->cmdPozNowa->click();
    dokBAPOZ *p = pozycja(w);
    wybierz(p->cmbRodzaj, QStringLiteral("Przychód"));
    wybierz(p->cmbIndopb, QStringLiteral("Wpłata"));
    p->txtKwota->setFocus();
    QTest::keyClicks(p->txtKwota, QStringLiteral("12"));
    b.rozmowa.trzy = {core::MessageBox::Cancel};
    p->cmdZamknij->click();
    QVERIFY(p->isVisible());
    QCOMPARE(b.rozmowa.pytania.size(), 1);
    b.rozmowa.trzy = {core::MessageBox::Yes};
    QTest::keyClick(p, Qt::Key_Escape);
    QTRY_VERIFY(!w->EdytorPozycji());
    QCOMPARE(kolumna(w, bank::kPrzychodMa), QStringList{"12,00"});

    // Typed again, answered No: dropped.
    w->cmdPozNowa->click();
    p = pozycja(w);
    wybierz(p->cmbRodzaj, QStringLiteral("Przychód"));
    wybierz(p->cmbIndopb, QStringLiteral("Wpłata"));
    p->txtKwota->setFocus();
    QTest::keyClicks(p->txtKwota, QStringLiteral("3"));
    b.rozmowa.trzy = {core::MessageBox::No};
    p->cmdZamknij->click();
    QTRY_VERIFY(!w->EdytorPozycji());
    QCOMPARE(w->LiczbaPozycji(), 1);

    // A line loaded for correction and left unchanged asks nothing.
    const int pytan = b.rozmowa.pytania.size();
    w->gridPoz->setRow(1);
    w->cmdPozPopraw->click();
    p = pozycja(w);
    QCOMPARE(p->txtPozycja->text(), QStringLiteral("1"));
    p->cmdZamknij->click();
    QTRY_VERIFY(!w->EdytorPozycji());
    QCOMPARE(b.rozmowa.pytania.size(), pytan);
}

// The line editor's close box and Esc: an untouched line closes without a
// question; a typed line is asked about, Anuluj keeps the window, Tak with
// a line the editor refuses keeps the window and what was typed, Nie closes
// it and drops the line. "&Dodaj" keeps the window for the next line.
void TestDokBadok::zamkniecieOknaPozycji()
{
    const QString pytanie = QStringLiteral(
        "Wprowadzona pozycja nie została dodana do wyciągu. Dodać pozycję do wyciągu?");
    BankOkna b;
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->cmdPozNowa->click();
    dokBAPOZ *p = pozycja(w);
    QTest::keyClick(p, Qt::Key_Escape);
    QTRY_VERIFY(!w->EdytorPozycji());
    QVERIFY(b.rozmowa.pytania.isEmpty());

    w->cmdPozNowa->click();
    p = pozycja(w);
    wybierz(p->cmbRodzaj, QStringLiteral("Przychód"));
    wybierz(p->cmbIndopb, QStringLiteral("Wpłata"));
    linia(p, QStringLiteral("7"));
    QCOMPARE(w->LiczbaPozycji(), 1);
    QVERIFY(p->isVisible());
    QVERIFY(b.rozmowa.pytania.isEmpty());

    p->txtKwota->setFocus();
    QTest::keyClicks(p->txtKwota, QStringLiteral("0"));
    b.rozmowa.trzy = {core::MessageBox::Cancel};
    QVERIFY(!p->close());
    QVERIFY(p->isVisible());
    QCOMPARE(b.rozmowa.pytania, QStringList{pytanie});
    b.rozmowa.trzy = {core::MessageBox::Yes};
    QVERIFY(!p->close());
    QVERIFY(p->isVisible());
    QCOMPARE(b.rozmowa.komunikaty.last(),
             QStringLiteral("Kwota operacji musi być większa od zera. Popraw kwotę i spróbuj ponownie."));
    QCOMPARE(p->txtKwota->text(), QStringLiteral("0"));
    QCOMPARE(w->LiczbaPozycji(), 1);
    b.rozmowa.trzy = {core::MessageBox::No};
    QTest::keyClick(p, Qt::Key_Escape);
    QTRY_VERIFY(!w->EdytorPozycji());
    QCOMPARE(b.rozmowa.pytania.size(), 3);
    QCOMPARE(w->LiczbaPozycji(), 1);
}

// Closing a statement whose lines are not saved asks; No drops it. The
// save with a line pending in the line editor asks about the line first.
void TestDokBadok::zamkniecieWyciagu()
{
    BankOkna b;
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    // Without lines: closes without a question.
    w->cmdZamknij->click();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QVERIFY(b.rozmowa.pytania.isEmpty());

    w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    w->cmdPozNowa->click();
    dokBAPOZ *p = w->EdytorPozycji();
    p->cmbRodzaj->setValue(QStringLiteral("P"));
    p->cmbIndopb->setValue(1);
    p->txtKwota->setValue(QStringLiteral("10"));
    QVERIFY(p->DodajPozycje());
    b.rozmowa.trzy = {core::MessageBox::Cancel};
    w->cmdZamknij->click();
    QVERIFY(w->isVisible());
    QCOMPARE(b.rozmowa.pytania.last(), QStringLiteral("Zapisać zmiany w dokumencie Nr 1?"));
    b.rozmowa.trzy = {core::MessageBox::No};
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 0);

    // A second line typed and not added when the statement is saved: Yes
    // adds it and both are stored.
    w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    w->cmdPozNowa->click();
    p = pozycja(w);
    p->cmbRodzaj->setValue(QStringLiteral("P"));
    p->cmbIndopb->setValue(1);
    p->txtKwota->setValue(QStringLiteral("10"));
    QVERIFY(p->DodajPozycje());
    p->txtKwota->setFocus();
    QTest::keyClicks(p->txtKwota, QStringLiteral("4"));
    b.rozmowa.trzy = {core::MessageBox::Yes};
    w->cmdZapisz->click();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz")), 2);
    QCOMPARE(b.ile(QStringLiteral("SELECT SumaMa FROM badok")), 140000);
}

// A line typed and not added, answered "Nie" on the way out of the
// statement and then "Anuluj" to the statement's own question: the line
// stays typed and stays pending, so the save that follows (the button with
// "Drukuj" checked, or Ctrl+Enter) asks about it again; "Tak" adds it and
// it is stored, "Nie" stores the statement without it.
void TestDokBadok::niedodanaPoRezygnacji_data()
{
    QTest::addColumn<bool>("klawisz");
    QTest::addColumn<bool>("drukuj");
    QTest::addColumn<int>("odpowiedz");
    QTest::addColumn<qint64>("pozycji");
    QTest::addColumn<qint64>("sumaMa");
    QTest::newRow("Drukuj, Tak") << false << true << int(core::MessageBox::Yes) << qint64(2) << qint64(140000);
    QTest::newRow("Ctrl+Enter, Tak") << true << false << int(core::MessageBox::Yes) << qint64(2) << qint64(140000);
    QTest::newRow("Ctrl+Enter, Nie") << true << false << int(core::MessageBox::No) << qint64(1) << qint64(100000);
}

void TestDokBadok::niedodanaPoRezygnacji()
{
    QFETCH(bool, klawisz);
    QFETCH(bool, drukuj);
    QFETCH(int, odpowiedz);
    QFETCH(qint64, pozycji);
    QFETCH(qint64, sumaMa);
    const QString pytanie = QStringLiteral(
        "Wprowadzona pozycja nie została dodana do wyciągu. Dodać pozycję do wyciągu?");
    BankOkna b;
    int wydrukow = 0;
    reports::ReportPrintDialogSet([&wydrukow](QWidget *, reports::ZadanieWydruku, bool) { ++wydrukow; });
    auto bezDruku = qScopeGuard([] { reports::ReportPrintDialogSet({}); });
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    w->cmdPozNowa->click();
    dokBAPOZ *p = pozycja(w);
    p->cmbRodzaj->setValue(QStringLiteral("P"));
    p->cmbIndopb->setValue(1);
    linia(p, QStringLiteral("10"));
    QCOMPARE(w->LiczbaPozycji(), 1);
    p->txtKwota->setFocus();
    QTest::keyClicks(p->txtKwota, QStringLiteral("4"));

    aktywne(w);
    b.rozmowa.trzy = {core::MessageBox::No, core::MessageBox::Cancel};
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(b.rozmowa.pytania, (QStringList{pytanie, QStringLiteral("Zapisać zmiany w dokumencie Nr 1?")}));
    QVERIFY(w->isVisible());
    QVERIFY(w->EdytorPozycji());
    QCOMPARE(w->EdytorPozycji()->txtKwota->money(), platform::Money::fromUnits(4));
    QCOMPARE(w->LiczbaPozycji(), 1);

    b.rozmowa.pytania.clear();
    b.rozmowa.trzy = {core::MessageBox::StandardButton(odpowiedz)};
    w->cbDrukuj->setChecked(drukuj);
    aktywne(w);
    if (klawisz)
        QTest::keyClick(w->txtUwagi, Qt::Key_Return, Qt::ControlModifier);
    else
        w->cmdZapisz->click();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QCOMPARE(b.rozmowa.pytania, QStringList{pytanie});
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 1);
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz")), pozycji);
    QCOMPARE(b.ile(QStringLiteral("SELECT SumaMa FROM badok")), sumaMa);
    QCOMPARE(wydrukow, drukuj ? 1 : 0);
}

// The program's end with a line typed and not added: the line and then
// the statement are asked about once each; "Nie" to both closes them.
void TestDokBadok::niedodanaPrzyWyjsciu()
{
    BankOkna b;
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    w->cmdPozNowa->click();
    dokBAPOZ *p = pozycja(w);
    p->cmbRodzaj->setValue(QStringLiteral("P"));
    p->cmbIndopb->setValue(1);
    linia(p, QStringLiteral("10"));
    p->txtKwota->setFocus();
    QTest::keyClicks(p->txtKwota, QStringLiteral("4"));
    b.rozmowa.trzy = {core::MessageBox::No, core::MessageBox::No};
    QVERIFY(forms_common::FormCloseAll());
    QCOMPARE(b.rozmowa.pytania,
             (QStringList{QStringLiteral("Wprowadzona pozycja nie została dodana do wyciągu. Dodać pozycję do "
                                         "wyciągu?"),
                          QStringLiteral("Zapisać zmiany w dokumencie Nr 1?")}));
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBAPOZ")));
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 0);
}

// A document chosen from a list read before another user paid it in full:
// the line tells so, keeps no figure of it and reads the list again, as
// the cash document does for a document gone.
void TestDokBadok::rozliczanyZaplaconyWMiedzyczasie()
{
    BankOkna b;
    dokumenty(b);
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    w->cmdPozNowa->click();
    dokBAPOZ *p = pozycja(w);
    wybierz(p->cmbRodzaj, QStringLiteral("Przychód"));
    wybierz(p->cmbZRodzaj, QStringLiteral("Sprzedaż"));
    wybierz(p->cmbZRejestr, QStringLiteral("Sprzedaż"));
    QCOMPARE(p->cmbZNumer->entryCount(), 1);
    b.db().execute(QStringLiteral("UPDATE fadok SET Zaplacono = WartBrutto WHERE Numer = 'F1'"));
    p->cmbZNumer->setValue(QStringLiteral("F1"));
    QCOMPARE(b.rozmowa.komunikaty.size(), 1);
    QVERIFY(b.rozmowa.komunikaty[0].contains(QStringLiteral("rozliczony")));
    QVERIFY(p->cmbZNumer->value().isNull());
    QCOMPARE(p->cmbZNumer->entryCount(), 0);
    QCOMPARE(kwota(p->txtKwota), QStringLiteral("-"));
    QCOMPARE(p->pozIndkon, 0);
    QVERIFY(p->txtNazkon->text().isEmpty());
    QVERIFY(p->txtDotyczy->currentText().isEmpty());
}

// An inflow settles only sales documents of positive value; a new line
// lists only those not paid in full, never one whose contractor is gone; a
// document without a recorded paid amount fills its whole value; the title
// is cut to 255 characters; an outflow lists the negative sales document
// without a recorded paid amount (not K1, paid back in full) with its amount
// without sign; choosing the kind "(brak)" again clears the line.
void TestDokBadok::rozliczenieNowe()
{
    BankOkna b;
    dokumenty(b);
    b.db().execute(QStringLiteral(
        "INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, Zaplacono, rok, miesiac, "
        "Datawyst) VALUES (3, 'F3', 'FV', 99, 'Dawny', '', 200000, NULL, 2016, 3, '2016-03-05'), "
        "(3, 'K2', 'FK', 1, 'Alfa sp. z o.o.', 'Kraków', -300000, NULL, 2016, 3, '2016-03-06')"));
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    w->cmdPozNowa->click();
    dokBAPOZ *p = pozycja(w);
    wybierz(p->cmbRodzaj, QStringLiteral("Przychód"));
    QCOMPARE(p->cmbZRodzaj->entryCount(), 1);
    QCOMPARE(p->cmbZRodzaj->entryText(0), QStringLiteral("Sprzedaż"));
    wybierz(p->cmbZRodzaj, QStringLiteral("Sprzedaż"));
    wybierz(p->cmbZRejestr, QStringLiteral("Sprzedaż"));
    QCOMPARE(p->cmbZNumer->entryCount(), 1);   // F2 is paid in full, K1 negative, F3's contractor gone
    QCOMPARE(p->cmbZNumer->entryText(0), QStringLiteral("F1  123,00  [ALFA]"));
    wybierz(p->cmbZNumer, QStringLiteral("F1  123,00  [ALFA]"));
    QCOMPARE(kwota(p->txtKwota), QStringLiteral("123.00"));
    QCOMPARE(p->pozIndkon, 1);
    QCOMPARE(p->txtNazkon->text(), QStringLiteral("Alfa sp. z o.o.\nKraków"));
    const QString tytul = p->txtDotyczy->currentText();
    QCOMPARE(tytul.size(), 255);
    QVERIFY(tytul.startsWith(QStringLiteral("FV Nr F1 z dnia 02.03.2016 - xxx")));
    QVERIFY(tytul.endsWith(QStringLiteral("...")));
    zdjecie(p, QStringLiteral("dokBAPOZ_rozliczenie"));
    wybierz(p->cmbIndopb, QStringLiteral("Wpłata"));
    QVERIFY(p->DodajPozycje());
    QCOMPARE(kolumna(w, bank::kZRodzaj), QStringList{"SPR"});
    QCOMPARE(kolumna(w, bank::kZRejestr), QStringList{"3"});
    QCOMPARE(kolumna(w, bank::kZNumer), QStringList{"F1"});
    QCOMPARE(kolumna(w, bank::kIndkon), QStringList{"1"});

    // An outflow: the negative sales document, purchase and contract kinds.
    wybierz(p->cmbRodzaj, QStringLiteral("Rozchód"));
    QCOMPARE(p->cmbZRodzaj->entryCount(), 3);
    wybierz(p->cmbZRodzaj, QStringLiteral("Sprzedaż"));
    wybierz(p->cmbZRejestr, QStringLiteral("Sprzedaż"));
    QCOMPARE(p->cmbZNumer->entryCount(), 1);
    QCOMPARE(p->cmbZNumer->entryText(0), QStringLiteral("K2  30,00  [ALFA]"));
    wybierz(p->cmbZNumer, p->cmbZNumer->entryText(0));
    QCOMPARE(p->cmbZNumer->value().toString(), QStringLiteral("K2"));
    QCOMPARE(kwota(p->txtKwota), QStringLiteral("30.00"));
    // Back to "(brak)": everything the document filled is cleared.
    p->cmbZRodzaj->setValue(QVariant());
    QVERIFY(p->txtKwota->isNull());
    QVERIFY(p->txtDotyczy->currentText().isEmpty());
    QCOMPARE(p->pozIndkon, 0);
    QCOMPARE(p->cmbZRejestr->entryCount(), 0);
    QCOMPARE(p->cmbZNumer->entryCount(), 0);

    // Saved: the invoice's paid amount counts the line.
    aktywne(w);
    p->close();
    QTRY_VERIFY(!w->EdytorPozycji());
    QVERIFY(w->Zapisz());
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("F1")), QStringLiteral("123.00"));
}

// A stored line that settled an invoice paid in full since: loading it for
// correction lists the invoice and keeps the line's own amount and title.
void TestDokBadok::rozliczeniePoprawa()
{
    BankOkna b;
    dokumenty(b);
    bank::PozycjaWyciagu l = Bank::ma(0, QStringLiteral("F2"));
    l.kwota = zl(40);
    l.dotyczy = QStringLiteral("Zaliczka na F2");
    l.indkon = 1;
    l.nazkon = QStringLiteral("Alfa");
    b.dodaj(QStringLiteral("1"), d1503, {l}, zl(0));
    b.db().execute(QStringLiteral("UPDATE fadok SET Zaplacono = WartBrutto WHERE Numer = 'F2'"));
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QStringLiteral("1"));
    w->gridPoz->setRow(1);
    w->cmdPozPopraw->click();
    dokBAPOZ *p = pozycja(w);
    QCOMPARE(p->cmbZRodzaj->value().toString(), QStringLiteral("SPR"));
    QCOMPARE(p->cmbZRejestr->value().toInt(), 3);
    QCOMPARE(p->cmbZNumer->value().toString(), QStringLiteral("F2"));
    QCOMPARE(kwota(p->txtKwota), QStringLiteral("40.00"));
    QCOMPARE(p->txtDotyczy->currentText(), QStringLiteral("Zaliczka na F2"));
    QCOMPARE(p->pozIndkon, 1);
    QCOMPARE(p->txtNazkon->text(), QStringLiteral("Alfa"));
    QVERIFY(!p->PozycjaNiedodana());
    // The correction mode lists the register's positive invoices, paid or not.
    QCOMPARE(p->cmbZNumer->entryCount(), 2);
}

// Money to receive is paid out by no statement line: a corrected outflow
// lists the purchase and contract registers' documents to pay, never a
// supplier's credit note or a bill of a negative value, and saves the one
// it chose, the credit's paid amount untouched. An inflow on an invoice
// with -10,00 recorded asks with the list's figures, each with its sign.
void TestDokBadok::kierunekWPoprawie()
{
    BankOkna b;
    dokumenty(b);
    b.db().execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Indkon, Nazkon, Adrkon, "
                                  "WartBrutto, Zaplacono, rok, miesiac, Data) VALUES (4, 'ZK981', 'ZK-981', 'FKZ', 1, "
                                  "'Alfa', '', -500000, NULL, 2016, 3, '2016-03-02'), (4, 'Z1', 'Z1', 'FZ', 1, "
                                  "'Alfa', '', 300000, NULL, 2016, 3, '2016-03-02')"));
    b.db().execute(QStringLiteral("INSERT INTO swbio (Indbio, Nazwisko, Imie, Indgzb, Aktywny, Indoso, Datazap) "
                                  "VALUES (8, 'Nowak', 'Jan', 1, 1, 'AD', '2016-01-01 12:00:00')"));
    b.db().execute(QStringLiteral("INSERT INTO umumo (Indrum, Numer, Indbio, Przedmiot) VALUES (5, 'U1', 8, 'Praca')"));
    b.db().execute(QStringLiteral("INSERT INTO umrch (Indrum, Numer, Numumo, Inddok, WartNetto, Zaplacono, rok, "
                                  "miesiac, Data) VALUES (5, 'RB1', 'U1', 'RU', -500000, NULL, 2016, 3, "
                                  "'2016-03-04'), (5, 'R2', 'U1', 'RU', 300000, NULL, 2016, 3, '2016-03-04')"));
    b.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, "
                                  "Zaplacono, rok, miesiac, Datawyst) VALUES (3, 'F4', 'FV', 1, 'Alfa', '', 1000000, "
                                  "-100000, 2016, 3, '2016-03-02')"));
    b.dodaj(QStringLiteral("1"), d1503, {Bank::wn(20)}, zl(100));
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QStringLiteral("1"));
    w->gridPoz->setRow(1);
    w->cmdPozPopraw->click();
    dokBAPOZ *p = pozycja(w);
    QCOMPARE(p->windowTitle(), QStringLiteral("Operacja bankowa [Poprawa]"));
    const auto wpisy = [p] {
        QStringList l;
        for (int i = 0; i < p->cmbZNumer->entryCount(); ++i)
            l << p->cmbZNumer->entryText(i);
        return l;
    };
    wybierz(p->cmbZRodzaj, QStringLiteral("Zakupy"));
    wybierz(p->cmbZRejestr, QStringLiteral("Zakupy"));
    QCOMPARE(wpisy(), QStringList{QStringLiteral("Z1  30,00  [ALFA]")});
    wybierz(p->cmbZRodzaj, QStringLiteral("Umowy"));
    wybierz(p->cmbZRejestr, QStringLiteral("Umowy"));
    QCOMPARE(wpisy(), QStringList{QStringLiteral("R2  30,00  [Nowak]")});
    wybierz(p->cmbZNumer, QStringLiteral("R2  30,00  [Nowak]"));
    QCOMPARE(kwota(p->txtKwota), QStringLiteral("30.00"));
    QVERIFY(p->DodajPozycje());
    aktywne(w);
    p->close();
    QTRY_VERIFY(!w->EdytorPozycji());
    QVERIFY(w->Zapisz());
    QCOMPARE(b.zaplacono(QStringLiteral("umrch"), QStringLiteral("R2")), QStringLiteral("30.00"));
    QCOMPARE(b.zaplacono(QStringLiteral("umrch"), QStringLiteral("RB1")), QStringLiteral("-"));
    QCOMPARE(b.zaplacono(QStringLiteral("zadok"), QStringLiteral("ZK981")), QStringLiteral("-"));

    // The invoice with -10,00 recorded: 110,01 asks; No stores nothing.
    w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    w->cmdPozNowa->click();
    p = pozycja(w);
    wybierz(p->cmbRodzaj, QStringLiteral("Przychód"));
    wybierz(p->cmbZRodzaj, QStringLiteral("Sprzedaż"));
    wybierz(p->cmbZRejestr, QStringLiteral("Sprzedaż"));
    wybierz(p->cmbZNumer, QStringLiteral("F4  110,00  [ALFA]"));
    wybierz(p->cmbIndopb, QStringLiteral("Wpłata"));
    linia(p, QStringLiteral("110,01"));
    aktywne(w);
    p->close();
    QTRY_VERIFY(!w->EdytorPozycji());
    b.rozmowa.pytania.clear();
    b.rozmowa.tak = {false};
    QVERIFY(!w->Zapisz());
    QCOMPARE(b.rozmowa.pytania,
             QStringList{QStringLiteral("Kwota 110,01 przekracza kwotę pozostałą do zapłaty za dokument FV F4: 110,00 "
                                        "(wartość 100,00, zapłacono -10,00). Zapisać mimo to?")});
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("F4")), QStringLiteral("-10.00"));
}

// The settlements window's hand-over: a new line preset for the document;
// a document not offered leaves the line settling none.
void TestDokBadok::przekazanieZRozrachunkow()
{
    BankOkna b;
    dokumenty(b);
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    QVERIFY(!w->PozycjaRozliczajaca(QStringLiteral("SPR"), 3, QStringLiteral("K1"), QStringLiteral("SPR"), 3,
                                    QStringLiteral("K1")));
    dokBAPOZ *p = w->EdytorPozycji();
    QCOMPARE(p->cmbRodzaj->value().toString(), QStringLiteral("P"));
    QVERIFY(p->cmbZNumer->value().isNull());   // K1 is no inflow's document
    QVERIFY(!w->PozycjaRozliczajaca(QStringLiteral("SPR"), 3, QStringLiteral("F2"), QString(), 0, QString()));
    QVERIFY(w->PozycjaRozliczajaca(QStringLiteral("SPR"), 3, QStringLiteral("F1"), QStringLiteral("SPR"), 3,
                                   QStringLiteral("F1")));
    QCOMPARE(p->cmbZNumer->value().toString(), QStringLiteral("F1"));
    QCOMPARE(p->txtDataopb->date(), QDate::currentDate());
    QCOMPARE(kwota(p->txtKwota), QStringLiteral("123.00"));
    QCOMPARE(w->RozRodzaj, QStringLiteral("SPR"));
    QCOMPARE(w->RozDokument, QStringLiteral("F1"));
    QVERIFY(p->PozycjaNiedodana());
}

// A correction open when the register changes stays the stored statement
// of its own register: its save replaces it there and writes nothing in the
// register now current. A new statement's save after a switch the window
// did not see is refused and says why.
void TestDokBadok::zmianaRejestru()
{
    BankOkna b;
    b.dodaj(QStringLiteral("1"), d1503, {Bank::ma(100)}, zl(0));
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QStringLiteral("1"));
    QCOMPARE(w->NumerPoprawiany(), QStringLiteral("1"));
    const qint32 drugi = b.dodajRejestr(QStringLiteral("Numer"), false, true, false);
    b.biezacy(drugi);
    w->RejestrChange();
    QCOMPARE(w->windowTitle(), QStringLiteral("Wyciąg bankowy [Poprawa]"));
    QCOMPARE(w->NumerPoprawiany(), QStringLiteral("1"));
    QCOMPARE(w->LiczbaPozycji(), 1);
    w->txtUwagi->setText(QStringLiteral("Korekta"));
    w->txtUwagi->setDataChanged(true);
    QVERIFY(w->DaneZmienione());
    QVERIFY(w->Zapisz());
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok WHERE Indrba = ?"), {b.rejestr.id}), 1);
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT Uwagi FROM badok WHERE Indrba = ?"), {b.rejestr.id}).toString(),
             QStringLiteral("Korekta"));
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok WHERE Indrba = ?"), {drugi}), 0);

    // The window holds a new statement of the first register; the second
    // stays current, unseen by it.
    QVERIFY(w->nowy());
    QVERIFY(!w->Zapisz());
    QCOMPARE(b.rozmowa.komunikaty.last().left(40), QStringLiteral("Zmienił się bieżący rejestr bankowy. Wyc"));
}

// Another database: the statement editor and its line editor close, and
// nothing typed reaches either database.
void TestDokBadok::zmianaBazy()
{
    BankOkna b;
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    w->cmdPozNowa->click();
    dokBAPOZ *p = w->EdytorPozycji();
    p->cmbRodzaj->setValue(QStringLiteral("P"));
    p->cmbIndopb->setValue(1);
    p->txtKwota->setValue(QStringLiteral("10"));
    QVERIFY(p->DodajPozycje());
    p->txtKwota->setFocus();
    QTest::keyClicks(p->txtKwota, QStringLiteral("4"));
    QPointer<dokBAPOZ> pp(p);
    for (QWidget *okno : forms_common::LoadedForms())
        if (auto *m = forms_common::FormMember<forms_common::WndBaseChange>(okno))
            m->BaseChange();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QTRY_VERIFY(!pp);
    QVERIFY(b.rozmowa.pytania.isEmpty());
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 0);
}

// The hand-over's real question box says what each answer does, and Enter
// in it (its default button) gives up: nothing opens.
void TestDokBadok::rsBankPytanieZEnterem()
{
    BankOkna b;
    dokumenty(b);
    // The real message box, not the fixture's recorder.
    core::Rozmowa prawdziwa;
    b.kontekst.pytania = &prawdziwa;
    auto recorder = core::KomunikatPresenterSet({});
    auto przywroc = qScopeGuard([&recorder] { core::KomunikatPresenterSet(recorder); });
    QString tekst;
    QMessageBox::StandardButton domyslny = QMessageBox::NoButton;
    QTimer odpowiedz;
    odpowiedz.setInterval(20);
    connect(&odpowiedz, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !tekst.isEmpty())
            return;
        tekst = box->text();
        domyslny = box->standardButton(box->defaultButton());
        QTest::keyClick(box, Qt::Key_Return);
    });
    odpowiedz.start();
    bank::RSBank(b.rejestr.id, cash::RozliczanyWiersz{QStringLiteral("SPR"), 3, QStringLiteral("F1")});
    odpowiedz.stop();
    QCOMPARE(tekst, QStringLiteral("Utworzyć nowy wyciąg bankowy?\n\n"
                                   "[Tak] - utworzony zostanie nowy wyciąg bankowy\n"
                                   "[Nie] - operacja zostanie dodana do ostatniego wyciągu bankowego\n"
                                   "[Anuluj] - rezygnacja z rozliczenia dokumentu"));
    QCOMPARE(domyslny, QMessageBox::Cancel);
    QVERIFY(!forms_common::FormFind(QStringLiteral("karBADOK")));
    QVERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
}

// The settlements window's hand-over: Cancel does nothing; the last
// statement of an empty register is refused with a message; a new statement
// gets a line preset for the document and its save pays it; the last
// statement opens for correction even when the list's month leaves it out;
// a document no longer offered is reported.
void TestDokBadok::rsBank()
{
    BankOkna b;
    dokumenty(b);
    const QString fv = QStringLiteral("SPR");
    auto rs = [&](const QString &rodzaj, qint32 rejestr, const char *numer) {
        bank::RSBank(b.rejestr.id, cash::RozliczanyWiersz{rodzaj, rejestr, QString::fromLatin1(numer)});
    };
    b.rozmowa.trzy = {core::MessageBox::Cancel};
    rs(fv, 3, "F1");
    QVERIFY(!forms_common::FormFind(QStringLiteral("karBADOK")));
    b.rozmowa.trzy = {core::MessageBox::No};
    rs(fv, 3, "F1");
    QCOMPARE(b.rozmowa.komunikaty.last(), bank::kBrakWyciagow);
    QCOMPARE(b.rozmowa.pytania.last(), bank::kNowyWyciagPytanie);
    // Told over the register's statement list, which stays open.
    QVERIFY(forms_common::FormFind(QStringLiteral("karBADOK")));
    QVERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    delete forms_common::FormFrame(forms_common::FormFind(QStringLiteral("karBADOK")));

    // The settlements window open on another row (the list joins the
    // payment method and the first item).
    b.db().execute(QStringLiteral("INSERT OR IGNORE INTO swfpl (Indfpl, Nazwa) VALUES (1, 'Przelew')"));
    b.db().execute(QStringLiteral("UPDATE fadok SET Indfpl = 1"));
    b.db().execute(QStringLiteral("INSERT INTO fapoz (Indrsp, Numer, Pozycja, Nazwa) VALUES (3, 'F2', 1, 'Usługa'), "
                                  "(3, 'E1', 1, 'Towar')"));
    // E1 comes first in the list, so a rebuild alone would stand on it.
    b.db().execute(QStringLiteral(
        "INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, Zaplacono, rok, miesiac, "
        "Datawyst, Indfpl) VALUES (3, 'E1', 'FV', 1, 'Alfa sp. z o.o.', 'Kraków', 50000, NULL, 2016, 3, '2016-03-01', 1)"));
    auto *rozrachunki = new cash::karKAROZ;
    rozrachunki->resize(1200, 400);
    rozrachunki->show();
    const auto wierszRozrachunku = [rozrachunki](const QString &numer) {
        forms::grid::GridModel *m = rozrachunki->DataSource();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->data(m->index(r, cash::KolRozNumer)).toString() == numer)
                return r;
        return -1;
    };
    QCOMPARE(wierszRozrachunku(QStringLiteral("E1")), 0);
    QVERIFY(wierszRozrachunku(QStringLiteral("F2")) >= 0);
    rozrachunki->setBiezacyWiersz(wierszRozrachunku(QStringLiteral("F2")));

    b.rozmowa.trzy = {core::MessageBox::Yes};
    rs(fv, 3, "F1");
    auto *lista = qobject_cast<bank::karBADOK *>(forms_common::FormFind(QStringLiteral("karBADOK")));
    QVERIFY(lista);
    dokBADOK *w = forms_common::DokOkno::Zaladowany<dokBADOK>(QStringLiteral("dokBADOK"));
    QVERIFY(w && w->nowy());
    dokBAPOZ *p = w->EdytorPozycji();
    QVERIFY(p);
    QCOMPARE(p->cmbZNumer->value().toString(), QStringLiteral("F1"));
    QCOMPARE(kwota(p->txtKwota), QStringLiteral("123.00"));
    QCOMPARE(w->RozRodzaj, fv);
    p->cmbRodzaj->setValue(QStringLiteral("P"));
    p->cmbIndopb->setValue(1);
    QVERIFY(p->DodajPozycje());
    w->txtData->setDate(d1503);
    w->cmdZapisz->click();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QCOMPARE(b.zaplacono(QStringLiteral("fadok"), QStringLiteral("F1")), QStringLiteral("123.00"));
    // The save brings the settlements window back to the settled row, paid.
    QCOMPARE(rozrachunki->Biezacy().numer, QStringLiteral("F1"));
    QCOMPARE(rozrachunki->Biezacy().rodzaj, fv);
    forms::grid::GridModel *m = rozrachunki->DataSource();
    QCOMPARE(m->data(m->index(rozrachunki->biezacyWiersz(), cash::KolRozDoZaplaty)).toString(), QStringLiteral("0,00"));

    // The last statement, of March, while the list shows May.
    b.zalogowany.okres(5, 2016);
    lista->MonthChange();
    b.rozmowa.trzy = {core::MessageBox::No};
    b.db().execute(QStringLiteral("UPDATE zadok SET Indkon = 1 WHERE Numer = 'ZK/1'"));   // offered with its contractor
    rs(QStringLiteral("ZAK"), 4, "ZK/1");
    w = forms_common::DokOkno::Zaladowany<dokBADOK>(QStringLiteral("dokBADOK"));
    QVERIFY(w);
    QCOMPARE(w->NumerPoprawiany(), QStringLiteral("1"));
    QCOMPARE(w->LiczbaPozycji(), 1);
    p = w->EdytorPozycji();
    QCOMPARE(p->cmbRodzaj->value().toString(), QStringLiteral("R"));
    QCOMPARE(kwota(p->txtKwota), QStringLiteral("500.00"));

    // Paid in full: reported, the line settles none.
    w->ZamknijBezPytania();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    b.rozmowa.trzy = {core::MessageBox::Yes};
    rs(fv, 3, "F2");
    QCOMPARE(b.rozmowa.komunikaty.last(), cash::KomunikatNieRozliczony(cash::RozliczanyWiersz{fv, 3, QStringLiteral("F2")}));
    QVERIFY(b.bledy.shown.empty());
}

// The list's Edit of another statement while the editor holds unsaved
// lines asks first: Cancel keeps them, No loads the statement.
void TestDokBadok::poprawaZamiastNiezapisanego()
{
    BankOkna b;
    b.dodaj(QStringLiteral("1"), d1503, {Bank::ma(100)}, zl(0));
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->WstawWiersz(QString());
    w->WpiszWiersz(Bank::ma(7), QStringLiteral("Wpłata"));
    b.rozmowa.trzy = {core::MessageBox::Cancel};
    QCOMPARE(bank::WyciagBankowyOtworz(nullptr, QStringLiteral("1")), w);
    QVERIFY(w->nowy());
    QCOMPARE(kolumna(w, bank::kPrzychodMa), QStringList{"7,00"});
    b.rozmowa.trzy = {core::MessageBox::No};
    bank::WyciagBankowyOtworz(nullptr, QStringLiteral("1"));
    QCOMPARE(w->NumerPoprawiany(), QStringLiteral("1"));
    QCOMPARE(kolumna(w, bank::kPrzychodMa), QStringList{"100,00"});
    QCOMPARE(b.rozmowa.pytania.size(), 2);
    // Edit of the statement it holds: shown as it is, no question.
    w->WstawWiersz(QString());
    w->WpiszWiersz(Bank::ma(3), QStringLiteral("Wpłata"));
    bank::WyciagBankowyOtworz(nullptr, QStringLiteral("1"));
    QCOMPARE(w->LiczbaPozycji(), 2);
    QCOMPARE(b.rozmowa.pytania.size(), 2);
}

// The operation's default accounting marker, a marker chosen by hand, and
// the contractor picker's hand-over.
void TestDokBadok::wyroznikIKontrahent()
{
    BankOkna b;
    b.db().execute(QStringLiteral("INSERT INTO swwks (Indwks, Indprg, Nazwa) VALUES ('W1', 'BA', 'Wpływy'), "
                                  "('W2', 'BA', 'Inne'), ('K1', 'QX', 'Kasa')"));
    b.db().execute(QStringLiteral("UPDATE swopb SET Indwks = 'W1' WHERE Indopb = 1"));
    b.db().execute(QStringLiteral("INSERT INTO swkon (Indkon, Indgko, Symbol, Nazwa, Indoso, Datazap) "
                                  "VALUES (5, 1, 'BETA', 'Beta S.A.', 'AD', '2016-01-01 12:00:00')"));
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->cmdPozNowa->click();
    dokBAPOZ *p = pozycja(w);
    QCOMPARE(p->cmbIndwks->entryCount(), 2);   // the bank's markers only
    wybierz(p->cmbRodzaj, QStringLiteral("Przychód"));
    wybierz(p->cmbIndopb, QStringLiteral("Wpłata"));
    QCOMPARE(p->cmbIndwks->value().toString(), QStringLiteral("W1"));
    wybierz(p->cmbIndwks, QStringLiteral("W2 - Inne"));
    QCOMPARE(p->cmbIndwks->value().toString(), QStringLiteral("W2"));
    platform::db::RecordSet rs = b.db().snapshot(QStringLiteral("SELECT * FROM swkon WHERE Indkon = 5"));
    p->WpiszSWKON(rs);
    QCOMPARE(p->pozIndkon, 5);
    QCOMPARE(p->txtNazkon->text(), QStringLiteral("Beta S.A."));
    QVERIFY(p->cmdDodaj->isEnabled());
    p->txtKwota->setValue(QStringLiteral("8"));
    QVERIFY(p->DodajPozycje());
    QCOMPARE(kolumna(w, bank::kIndkon), QStringList{"5"});
    QCOMPARE(kolumna(w, bank::kKontrahent), QStringList{"Beta S.A."});
    QCOMPARE(kolumna(w, bank::kWyroznik), QStringList{"W2"});
    // The operation Przelew has no marker: none shown.
    wybierz(p->cmbRodzaj, QStringLiteral("Rozchód"));
    wybierz(p->cmbIndopb, QStringLiteral("Przelew"));
    QVERIFY(p->cmbIndwks->value().isNull());
}

// "Drukuj" checked: after the save the print entry gets the statement
// document kind with the register and the saved number.
void TestDokBadok::drukPoZapisie()
{
    BankOkna b;
    std::vector<reports::ZadanieWydruku> wydruki;
    reports::ReportPrintDialogSet(
        [&wydruki](QWidget *, reports::ZadanieWydruku z, bool) { wydruki.push_back(std::move(z)); });
    dokBADOK *w = bank::WyciagBankowyOtworz(nullptr, QString());
    w->txtData->setDate(d1503);
    w->WstawWiersz(QString());
    w->WpiszWiersz(Bank::ma(5), QStringLiteral("Wpłata"));
    w->cbDrukuj->setChecked(true);
    w->cmdZapisz->click();
    QTRY_VERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    reports::ReportPrintDialogSet({});
    QCOMPARE(int(wydruki.size()), 1);
    QCOMPARE(wydruki[0].masSzabDok, QStringLiteral("DOKWB"));
    QCOMPARE(wydruki[0].caption, QStringLiteral("Drukuj - Wyciąg bankowy"));
    QCOMPARE(wydruki[0].par(1).toInt(), b.rejestr.id);
    QCOMPARE(wydruki[0].par(2).toString(), QStringLiteral("1"));
}

QTEST_MAIN(TestDokBadok)
#include "tst_dokbadok.moc"
