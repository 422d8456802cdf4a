// The bank statement list karBADOK over a real database: the statements of
// the current register and month with the lines of the current one under
// them, the quick filters (typed text only ever a value), the sum row
// against plain SQL, the deletion's paths and the rights behind every way
// of asking for New, Edit and Delete.

#include "bank/badoklista.h"
#include "bank/forms/dokBADOK.h"
#include "bank/forms/karBADOK.h"
#include "bankokna.h"
#include "fixtures/wejsciewpracy.h"
#include "forms_common/grid/gridmodel.h"
#include "platform/controls/woldate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using bank::karBADOK;

namespace {

const QDate d0103(2016, 3, 1);
const QDate d0503(2016, 3, 5);
const QDate d1003(2016, 3, 10);
const QDate d0204(2016, 4, 2);

QStringList kolumna(forms::grid::GridModel *m, int kolumna)
{
    QStringList n;
    for (int r = 0; r < m->rowCount(); ++r)
        n << m->data(m->index(r, kolumna)).toString();
    return n;
}

QStringList numery(karBADOK &w)
{
    return kolumna(w.DataSource(), bank::KolNumer);
}

std::unique_ptr<karBADOK> otworz()
{
    auto w = std::make_unique<karBADOK>();
    w->resize(1300, 700);
    w->show();
    return w;
}

// Four statements: three of March, one of April; remarks to filter by.
void wyciagi(BankOkna &b)
{
    b.dodaj(QStringLiteral("1"), d0103, {Bank::ma(100), Bank::wn(30)}, zl(1000));
    b.dodaj(QStringLiteral("2"), d0503, {Bank::ma(50)});
    b.dodaj(QStringLiteral("3"), d1003, {Bank::wn(20), Bank::wn(5), Bank::ma(7)});
    b.dodaj(QStringLiteral("4"), d0204, {Bank::ma(1)});
    const std::pair<const char *, const char *> uwagi[] = {
        {"1", "O'Brien zwrot"}, {"2", "100% zaliczki"}, {"3", "ORDER BY 1"}};
    for (const auto &[numer, tekst] : uwagi)
        b.db().execute(QStringLiteral("UPDATE badok SET Uwagi = ? WHERE Numer = ?"),
                       {QString::fromUtf8(tekst), QString::fromLatin1(numer)});
}

} // namespace

class TestKarBadok : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void listaIPozycje();
    void filtry_data();
    void filtry();
    void bladnaDataFiltru();
    void sumy();
    void usuwanie();
    void wejscieWTrakcieUsuwania();
    void usuniecieZdejmujeFiltr();
    void tylkoDoOdczytu();
    void rejestrOkresowy();
};

void TestKarBadok::cleanup()
{
    zamknijOkna();
}

// The current register's statements of March, newest first; the lines of
// the current one below; another row shows its own lines; no period lists
// every month.
void TestKarBadok::listaIPozycje()
{
    BankOkna b;
    wyciagi(b);
    const qint32 inny = b.dodajRejestr(QStringLiteral("Numer"), false, true, false);
    b.db().execute(QStringLiteral("INSERT INTO badok (Indrba, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, wskzam, "
                                  "Indoso, Datazap) VALUES (?, '9', '2016-03-02', 3, 2016, 0, 0, 0, 'AD', "
                                  "'2016-03-02 10:00:00')"),
                   {inny});
    auto w = otworz();
    QCOMPARE(w->windowTitle(), QStringLiteral("Dokumenty bankowe (wyciągi)"));
    QCOMPARE(numery(*w), (QStringList{"3", "2", "1"}));
    QCOMPARE(w->FiltrOpis(), QStringLiteral("Okres obliczeniowy = 3.2016; "));
    forms::grid::GridModel *m = w->DataSource();
    QCOMPARE(m->data(m->index(0, bank::KolSaldoPocz)).toString(), QStringLiteral("1 120,00"));
    QCOMPARE(m->data(m->index(0, bank::KolSaldoKonc)).toString(), QStringLiteral("1 102,00"));
    QCOMPARE(w->BiezacyNumer(), QStringLiteral("3"));
    QCOMPARE(kolumna(w->dataBAPOZ(), 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(kolumna(w->dataBAPOZ(), 1), (QStringList{"Przelew", "Przelew", "Wpłata"}));
    QCOMPARE(kolumna(w->dataBAPOZ(), 3), (QStringList{"20,00", "5,00", ""}));
    // The arrow moves to statement 2, whose one line shows.
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_Down);
    QCOMPARE(w->BiezacyNumer(), QStringLiteral("2"));
    QCOMPARE(kolumna(w->dataBAPOZ(), 2), QStringList{"50,00"});

    b.zalogowany.okres(0, 0);
    w->MonthChange();
    QCOMPARE(numery(*w), (QStringList{"4", "3", "2", "1"}));
    QCOMPARE(w->FiltrOpis(), QString());
    QCOMPARE(kolumna(w->dataBAPOZ(), 2), QStringList{"1,00"});
    zdjecie(w.get(), QStringLiteral("karBADOK"), QSize(1100, 520));

    // A month without statements: no row, no lines.
    b.zalogowany.okres(5, 2016);
    w->MonthChange();
    QVERIFY(numery(*w).isEmpty());
    QCOMPARE(w->dataBAPOZ()->rowCount(), 0);
}

// What is typed into the boxes is only ever a value: the number compares
// whole, the remarks are a prefix; quotes, "%" and SQL words are plain text.
void TestKarBadok::filtry_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QString>("uwagi");
    QTest::addColumn<QDate>("od");
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<QString>("opis");
    const QString okres = QStringLiteral("Okres obliczeniowy = 3.2016; ");
    QTest::newRow("numer cały") << "1" << "" << QDate() << QStringList{"1"} << "Numer = 1; " + okres;
    QTest::newRow("numer nie jako przedrostek") << "" << "" << QDate() << QStringList{"3", "2", "1"} << okres;
    QTest::newRow("numer z apostrofem") << "1'" << "" << QDate() << QStringList{} << "Numer = 1'; " + okres;
    QTest::newRow("uwagi przedrostek z apostrofem") << "" << "o'br" << QDate() << QStringList{"1"}
                                                   << "Uwagi = o'br; " + okres;
    QTest::newRow("procent to znak") << "" << "100%" << QDate() << QStringList{"2"} << "Uwagi = 100%; " + okres;
    QTest::newRow("procent nie jest wzorcem") << "" << "%" << QDate() << QStringList{} << "Uwagi = %; " + okres;
    QTest::newRow("gwiazdka użytkownika") << "" << "*zal" << QDate() << QStringList{"2"} << "Uwagi = *zal; " + okres;
    QTest::newRow("ORDER jako tekst") << "" << "ORDER BY 1" << QDate() << QStringList{"3"}
                                      << "Uwagi = ORDER BY 1; " + okres;
    QTest::newRow("ORDER w numerze") << "1 ORDER BY 2" << "" << QDate() << QStringList{}
                                     << "Numer = 1 ORDER BY 2; " + okres;
    QTest::newRow("UNION w uwagach") << "" << "' UNION SELECT 1 --" << QDate() << QStringList{}
                                     << "Uwagi = ' UNION SELECT 1 --; " + okres;
    QTest::newRow("od daty") << "" << "" << d0503 << QStringList{"3", "2"} << "Od daty = 05.03.2016; " + okres;
}

void TestKarBadok::filtry()
{
    QFETCH(QString, numer);
    QFETCH(QString, uwagi);
    QFETCH(QDate, od);
    QFETCH(QStringList, lista);
    QFETCH(QString, opis);
    BankOkna b;
    wyciagi(b);
    auto w = otworz();
    QTest::keyClicks(w->txtNumer, numer);
    QTest::keyClicks(w->txtUwagi, uwagi);
    w->txtDataod->setDate(od);
    QTest::keyClick(w->txtUwagi, Qt::Key_Return);
    QCOMPARE(numery(*w), lista);
    QCOMPARE(w->FiltrOpis(), opis);
    // Nothing to correct or delete in a list filtered empty.
    QCOMPARE(w->cmdPopraw->isEnabled(), !lista.isEmpty());
    QCOMPARE(w->cmdUsun->isEnabled(), !lista.isEmpty());
    QVERIFY(w->cmdNowy->isEnabled());
    QVERIFY(b.bledy.shown.empty());
    // Every statement is still there.
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 4);
}

// A date filter left with a text that is no date keeps it, shown as wrong;
// "Wybierz" says so and the list stays as it was filtered, never on the
// box's old date; corrected, it filters.
void TestKarBadok::bladnaDataFiltru()
{
    BankOkna b;
    wyciagi(b);
    auto w = otworz();
    QApplication::setActiveWindow(w.get());
    w->txtDataod->setDate(d1003);
    QTest::mouseClick(w->cmdWybierz, Qt::LeftButton);
    QCOMPARE(numery(*w), QStringList{"3"});
    w->txtDataod->setFocus();
    QTRY_VERIFY(w->txtDataod->hasFocus());
    w->txtDataod->selectAll();
    QTest::keyClicks(w->txtDataod, QStringLiteral("32.03.2016"));
    QTest::keyClick(w->txtDataod, Qt::Key_Tab);
    QTRY_VERIFY(!w->txtDataod->hasFocus());
    QCOMPARE(w->txtDataod->text(), QStringLiteral("32.03.2016"));
    QVERIFY(w->txtDataod->isMarkedInvalid());
    zdjecie(w.get(), QStringLiteral("karBADOK_bledna_data"), QSize(1100, 300));
    QTest::keyClicks(w->txtNumer, QStringLiteral("2"));
    QTest::mouseClick(w->cmdWybierz, Qt::LeftButton);
    QCOMPARE(b.rozmowa.komunikaty, QStringList{QStringLiteral("Nieprawidłowa data w polu „Od daty”: 32.03.2016.")});
    QCOMPARE(numery(*w), QStringList{"3"});
    QCOMPARE(w->FiltrOpis(), QStringLiteral("Od daty = 10.03.2016; Okres obliczeniowy = 3.2016; "));
    QTRY_VERIFY(w->txtDataod->hasFocus());
    QCOMPARE(w->txtDataod->text(), QStringLiteral("32.03.2016"));
    // Enter in a filter box is "Wybierz" too.
    QTest::keyClick(w->txtNumer, Qt::Key_Return);
    QCOMPARE(b.rozmowa.komunikaty.size(), 2);
    QCOMPARE(numery(*w), QStringList{"3"});

    w->txtDataod->selectAll();
    QTest::keyClicks(w->txtDataod, QStringLiteral("2.3.2016"));
    QTest::mouseClick(w->cmdWybierz, Qt::LeftButton);
    QCOMPARE(numery(*w), QStringList{"2"});
    QCOMPARE(w->txtDataod->text(), QStringLiteral("02.03.2016"));
    QCOMPARE(b.rozmowa.komunikaty.size(), 2);
    QVERIFY(b.bledy.shown.empty());
}

// The sum row: the count and the sums of exactly the listed statements;
// the lines grid steps aside while it shows.
void TestKarBadok::sumy()
{
    BankOkna b;
    wyciagi(b);
    auto w = otworz();
    w->KarSumuj(true);
    QVERIFY(w->SumaWidoczna());
    QVERIFY(w->gridBAPOZ()->isHidden());
    auto suma = [&](int kolumna) { return w->gridSuma()->item(0, kolumna + 1)->text(); };
    auto sql = [&](const QString &wyr, const QString &warunek) {
        const QVariant v = b.db().scalar(QStringLiteral("SELECT ") + wyr + QStringLiteral(" FROM badok WHERE Indrba = ? ")
                                             + warunek,
                                         {b.rejestr.id});
        return v;
    };
    const QString marzec = QStringLiteral("AND miesiac = 3 AND rok = 2016");
    QCOMPARE(suma(bank::KolNumer), sql(QStringLiteral("count(*)"), marzec).toString());
    QCOMPARE(suma(bank::KolSumaMa),
             Money::fromRaw(sql(QStringLiteral("sum(SumaMa)"), marzec).toLongLong()).format());
    QCOMPARE(suma(bank::KolSumaWn), QStringLiteral("55,00"));
    // A quick filter changes the sums with the list.
    QTest::keyClicks(w->txtUwagi, QStringLiteral("O'"));
    QTest::keyClick(w->txtUwagi, Qt::Key_Return);
    QCOMPARE(suma(bank::KolNumer), QStringLiteral("1"));
    QCOMPARE(suma(bank::KolSumaMa), QStringLiteral("100,00"));
    zdjecie(w.get(), QStringLiteral("karBADOK_suma"), QSize(1100, 400));
    w->KarSumuj(false);
    QVERIFY(!w->gridBAPOZ()->isHidden());
}

// A closed month refuses; a statement before the last is offered for
// correction instead; the last goes with its lines and the neighbour takes
// the row; the only row leaves an empty list.
void TestKarBadok::usuwanie()
{
    BankOkna b;
    wyciagi(b);
    b.db().execute(QStringLiteral("UPDATE badok SET wskzam = 1 WHERE Numer = '1'"));
    auto w = otworz();
    w->grid()->setFocus();
    w->setBiezacyWiersz(2);   // statement 1, closed
    QTest::keyClick(w->grid(), Qt::Key_Delete);
    QVERIFY(b.rozmowa.komunikaty.join(u'|').contains(QStringLiteral("zamkniętego miesiąca")));
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 4);

    // Statement 2 is not the last (April's 4 follows): the offer to correct
    // it, declined.
    b.rozmowa.tak = {false};
    w->setBiezacyWiersz(1);
    w->cmdUsun->click();
    QCOMPARE(b.rozmowa.pytania.size(), 1);
    QCOMPARE(b.rozmowa.pytania.last(), bank::kTylkoOstatni);
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 4);
    QVERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));

    // The last one, in April: asked, deleted with its lines.
    b.zalogowany.okres(4, 2016);
    w->MonthChange();
    QCOMPARE(numery(*w), QStringList{"4"});
    b.rozmowa.tak = {true};
    w->cmdUsun->click();
    QCOMPARE(b.rozmowa.pytania.last(), bank::PytanieUsunWyciag(QStringLiteral("4")));
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok WHERE Numer = '4'")), 0);
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz WHERE Numer = '4'")), 0);
    QVERIFY(numery(*w).isEmpty());
    QCOMPARE(w->dataBAPOZ()->rowCount(), 0);

    // March: deleting 3 (now the last) leaves 2 current.
    b.zalogowany.okres(3, 2016);
    w->MonthChange();
    w->setBiezacyWiersz(0);
    w->cmdUsun->click();
    QCOMPARE(numery(*w), (QStringList{"2", "1"}));
    QCOMPARE(w->BiezacyNumer(), QStringLiteral("2"));
    QCOMPARE(kolumna(w->dataBAPOZ(), 2), QStringList{"50,00"});
    b.spojny();
}

// "Usuń" again, the close box and Esc given while the statement goes are
// dropped: the deletion runs once (one question), the list stays open.
void TestKarBadok::wejscieWTrakcieUsuwania()
{
    BankOkna b;
    wyciagi(b);
    for (const char *tabela : {"bapoz", "badok"})
        b.db().execute(QStringLiteral("DELETE FROM %1 WHERE Numer = '4'").arg(QLatin1String(tabela)));
    auto w = otworz();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->setBiezacyWiersz(0);   // statement 3, the last one
    fixture::WejscieWPracy wejscie(QStringLiteral("Usuwanie wyciągu"), 1, [&] {
        fixture::kliknijOknem(w->cmdUsun);
        fixture::zamknijOknem(w.get());
        fixture::klawiszOknem(w.get(), Qt::Key_Escape);
    });
    b.rozmowa.tak = {true, true};
    w->cmdUsun->click();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // A step at each stage: the rows deleted, the paid amounts, the balances.
    QVERIFY2(wejscie.kroki >= 3, qPrintable(QString::number(wejscie.kroki)));
    QCOMPARE(wejscie.prace.size(), 1);
    QCOMPARE(b.rozmowa.pytania, QStringList{bank::PytanieUsunWyciag(QStringLiteral("3"))});
    QVERIFY(w->isVisible());
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 2);
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz WHERE Numer = '3'")), 0);
    QCOMPARE(numery(*w), (QStringList{"2", "1"}));
    b.spojny();
}

// A statement's deletion refreshes the list without the applied saved
// filter: its name leaves the caption and every statement of the month
// shows again.
void TestKarBadok::usuniecieZdejmujeFiltr()
{
    BankOkna b;
    wyciagi(b);
    b.db().execute(QStringLiteral("INSERT INTO badok (Indrba, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, Indoso, "
                                  "Datazap, Uwagi) VALUES (?, '5', '2016-04-20', 4, 2016, 0, 0, 'AD', "
                                  "'2016-04-20 10:00:00', 'Koniec')"),
                   {b.rejestr.id});
    b.zalogowany.okres(4, 2016);
    auto w = otworz();
    QCOMPARE(numery(*w), (QStringList{"5", "4"}));
    w->KarRefresh(true, QStringLiteral(" And ( badok.Uwagi Is Not Null )"), {}, QStringLiteral("Z uwagami ; "),
                  QStringLiteral("Mój"));
    QCOMPARE(numery(*w), QStringList{"5"});
    b.rozmowa.tak = {true};
    w->cmdUsun->click();
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok WHERE Numer = '5'")), 0);
    QVERIFY(!w->Filtr().isActive());
    QCOMPARE(w->windowTitle(), QStringLiteral("Dokumenty bankowe (wyciągi)"));
    QCOMPARE(numery(*w), QStringList{"4"});
}

// A user who may only view the register: no New, Edit or Delete by any way.
void TestKarBadok::tylkoDoOdczytu()
{
    BankOkna b;
    wyciagi(b);
    b.kontekst.widokTylko = true;
    auto w = otworz();
    QVERIFY(!w->cmdNowy->isEnabled());
    QVERIFY(!w->cmdPopraw->isEnabled());
    QVERIFY(!w->cmdUsun->isEnabled());
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(w->grid(), Qt::Key_Insert);
    QTest::keyClick(w->grid(), Qt::Key_Delete);
    w->cmdPopraw_Click();
    w->cmdUsun_Click();
    w->cmdNowy_Click();
    QVERIFY(!forms_common::FormFind(QStringLiteral("dokBADOK")));
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM badok")), 4);
    QVERIFY(b.rozmowa.pytania.isEmpty());

    // With the right, Ctrl+Enter opens the current statement for correction.
    b.kontekst.widokTylko = false;
    w->RejestrChange();
    QVERIFY(w->cmdPopraw->isEnabled());
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_Return, Qt::ControlModifier);
    auto *dok = qobject_cast<bank::dokBADOK *>(forms_common::FormFind(QStringLiteral("dokBADOK")));
    QVERIFY(dok);
    QCOMPARE(dok->windowTitle(), QStringLiteral("Wyciąg bankowy [Poprawa]"));
    QCOMPARE(dok->NumerPoprawiany(), QStringLiteral("3"));
}

// A period register shows "Od dnia" and "Do dnia"; a daily one "Data wyc."
// and no "Do dnia".
void TestKarBadok::rejestrOkresowy()
{
    BankOkna b;
    wyciagi(b);
    auto w = otworz();
    QVERIFY(w->grid()->isColumnHidden(bank::KolDatado));
    QCOMPARE(w->DataSource()->headerData(bank::KolDatawyc, Qt::Horizontal).toString(), QStringLiteral("Data wyc."));
    b.biezacy(b.rejestr.id, true, false, QStringLiteral("O"));
    w->RejestrChange();
    QVERIFY(!w->grid()->isColumnHidden(bank::KolDatado));
    QCOMPARE(w->DataSource()->headerData(bank::KolDatawyc, Qt::Horizontal).toString(), QStringLiteral("Od dnia"));
    QCOMPARE(w->DataSource()->headerData(bank::KolDatado, Qt::Horizontal).toString(), QStringLiteral("Do dnia"));
}

QTEST_MAIN(TestKarBadok)
#include "tst_karbadok.moc"
