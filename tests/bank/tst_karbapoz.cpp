// The bank operations list karBAPOZ over a real database: every line of the
// current register's statements, newest statement first; its quick filters
// as prefixes whose typed text is only ever a value; the period; the sum row
// against plain SQL; a register switch.

#include "bank/badoklista.h"
#include "bank/forms/karBAPOZ.h"
#include "bankokna.h"
#include "forms_common/grid/gridmodel.h"
#include "platform/controls/wolcombo.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using bank::karBAPOZ;

namespace {

// "statement/line" of the listed rows, top to bottom.
QStringList wiersze(karBAPOZ &w)
{
    QStringList n;
    forms::grid::GridModel *m = w.DataSource();
    for (int r = 0; r < m->rowCount(); ++r)
        n << m->data(m->index(r, bank::KolPozNumer)).toString() + u'/'
                + m->data(m->index(r, bank::KolPozPozycja)).toString();
    return n;
}

bank::PozycjaWyciagu linia(bool wplyw, qint64 zlote, const char *dotyczy, const char *nazkon, const char *uwagi = "")
{
    bank::PozycjaWyciagu p = Bank::linia(wplyw, zl(zlote));
    p.dotyczy = QString::fromUtf8(dotyczy);
    p.nazkon = QString::fromUtf8(nazkon);
    p.uwagi = QString::fromUtf8(uwagi);
    return p;
}

// Statements 12 and 120 of March, 2 of April, and one of another register.
void wyciagi(BankOkna &b)
{
    b.dodaj(QStringLiteral("12"), QDate(2016, 3, 1),
            {linia(true, 100, "Faktura 1", "O'Brien", "100% zaliczki"), linia(false, 30, "Czynsz", "Lokal")}, zl(0));
    b.dodaj(QStringLiteral("120"), QDate(2016, 3, 9),
            {linia(false, 5, "ORDER BY 1", "Bank"), linia(true, 7, "Faktura 2", "Alfa")});
    b.dodaj(QStringLiteral("2"), QDate(2016, 4, 2), {linia(true, 1, "Faktura 3", "Alfa")});
}

std::unique_ptr<karBAPOZ> otworz()
{
    auto w = std::make_unique<karBAPOZ>();
    w->resize(1300, 600);
    w->show();
    return w;
}

} // namespace

class TestKarBapoz : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { zamknijOkna(); }
    void lista();
    void filtry_data();
    void filtry();
    void sumy();
    void bezOperacji();
    void escape_data();
    void escape();
};

// The lines of March, the newest statement first and its lines in order;
// no period lists every month; another register's lines are never listed.
void TestKarBapoz::lista()
{
    BankOkna b;
    wyciagi(b);
    const qint32 inny = b.dodajRejestr(QStringLiteral("Numer"), false, true, false);
    b.rejestr.id = inny;
    b.dodaj(QStringLiteral("12"), QDate(2016, 3, 3), {linia(true, 9, "Obcy", "Obcy")}, zl(0));
    auto w = otworz();
    QCOMPARE(w->windowTitle(), QStringLiteral("Operacje bankowe"));
    QCOMPARE(wiersze(*w), (QStringList{"120/1", "120/2", "12/1", "12/2"}));
    QCOMPARE(w->FiltrOpis(), QStringLiteral("Okres obliczeniowy = 3.2016; "));
    forms::grid::GridModel *m = w->DataSource();
    QCOMPARE(m->data(m->index(0, bank::KolPozOperacja)).toString(), QStringLiteral("Przelew"));
    QCOMPARE(m->data(m->index(0, bank::KolPozWn)).toString(), QStringLiteral("5,00"));
    QCOMPARE(m->data(m->index(0, bank::KolPozData)).toString(), QStringLiteral("09.03.2016"));
    zdjecie(w.get(), QStringLiteral("karBAPOZ"), QSize(1100, 400));
    b.zalogowany.okres(0, 0);
    w->MonthChange();
    QCOMPARE(wiersze(*w), (QStringList{"2/1", "120/1", "120/2", "12/1", "12/2"}));
    QCOMPARE(w->FiltrOpis(), QString());
    // The other register, switched to.
    b.biezacy(inny);
    w->RejestrChange();
    QCOMPARE(wiersze(*w), QStringList{"12/1"});
    // No register: nothing.
    b.biezacy(0);
    w->RejestrChange();
    QVERIFY(wiersze(*w).isEmpty());
}

// Prefixes of the database's LIKE with the typed text bound: apostrophes,
// "%" and SQL words are plain text, the user's "*" a wildcard.
void TestKarBapoz::filtry_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<QString>("opis");
    const QString okres = QStringLiteral("Okres obliczeniowy = 3.2016; ");
    QTest::newRow("numer przedrostek") << "txtNumer" << "12" << QStringList{"120/1", "120/2", "12/1", "12/2"}
                                       << "Numer = 12; " + okres;
    QTest::newRow("numer dłuższy") << "txtNumer" << "120" << QStringList{"120/1", "120/2"} << "Numer = 120; " + okres;
    QTest::newRow("dotyczy") << "txtDotyczy" << "fakt" << QStringList{"120/2", "12/1"} << "Dotyczy = fakt; " + okres;
    QTest::newRow("kontrahent z apostrofem") << "txtNazkon" << "O'B" << QStringList{"12/1"}
                                             << "Nazwa kontrahenta = O'B; " + okres;
    QTest::newRow("uwagi z procentem") << "txtUwagi" << "100%" << QStringList{"12/1"} << "Uwagi = 100%; " + okres;
    QTest::newRow("procent nie jest wzorcem") << "txtUwagi" << "%" << QStringList{} << "Uwagi = %; " + okres;
    QTest::newRow("gwiazdka użytkownika") << "txtDotyczy" << "*2" << QStringList{"120/2"} << "Dotyczy = *2; " + okres;
    QTest::newRow("ORDER jako tekst") << "txtDotyczy" << "ORDER BY" << QStringList{"120/1"}
                                      << "Dotyczy = ORDER BY; " + okres;
    QTest::newRow("UNION jako tekst") << "txtNazkon" << "' UNION SELECT" << QStringList{}
                                      << "Nazwa kontrahenta = ' UNION SELECT; " + okres;
}

void TestKarBapoz::filtry()
{
    QFETCH(QString, pole);
    QFETCH(QString, tekst);
    QFETCH(QStringList, lista);
    QFETCH(QString, opis);
    BankOkna b;
    wyciagi(b);
    auto w = otworz();
    auto *box = w->findChild<QLineEdit *>(pole);
    QVERIFY(box);
    QTest::keyClicks(box, tekst);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(wiersze(*w), lista);
    QCOMPARE(w->FiltrOpis(), opis);
    QVERIFY(b.bledy.shown.empty());
    QCOMPARE(b.ile(QStringLiteral("SELECT count(*) FROM bapoz")), 5);
}

// The sum row counts and sums exactly the listed lines, also after the
// operation combo narrows them.
void TestKarBapoz::sumy()
{
    BankOkna b;
    wyciagi(b);
    auto w = otworz();
    w->KarSumuj(true);
    QVERIFY(w->SumaWidoczna());
    auto suma = [&](int kolumna) { return w->gridSuma()->item(0, kolumna + 1)->text(); };
    const QString warunek = QStringLiteral(" FROM bapoz WHERE Indrba = ? AND miesiac = 3 AND rok = 2016");
    QCOMPARE(suma(bank::KolPozNumer), b.db().scalar(QStringLiteral("SELECT count(*)") + warunek, {b.rejestr.id}).toString());
    QCOMPARE(suma(bank::KolPozMa),
             Money::fromRaw(b.db().scalar(QStringLiteral("SELECT sum(Ma)") + warunek, {b.rejestr.id}).toLongLong()).format());
    QCOMPARE(suma(bank::KolPozWn), QStringLiteral("35,00"));
    w->cmbOperacja->setValue(2);   // "Przelew": the outflows
    QCOMPARE(wiersze(*w), (QStringList{"120/1", "12/2"}));
    QCOMPARE(w->FiltrOpis(), QStringLiteral("Operacja = Przelew; Okres obliczeniowy = 3.2016; "));
    QCOMPARE(suma(bank::KolPozNumer), QStringLiteral("2"));
    QCOMPARE(suma(bank::KolPozWn), QStringLiteral("35,00"));
    QVERIFY(suma(bank::KolPozMa).isEmpty());
}

// A line whose bank operation is gone from the dictionary is neither listed
// nor counted or summed.
void TestKarBapoz::bezOperacji()
{
    BankOkna b;
    wyciagi(b);
    b.db().execute(QStringLiteral("UPDATE bapoz SET Indopb = 999 WHERE Numer = '12' AND Pozycja = 2"));
    auto w = otworz();
    QCOMPARE(wiersze(*w), (QStringList{"120/1", "120/2", "12/1"}));
    w->KarSumuj(true);
    auto suma = [&](int kolumna) { return w->gridSuma()->item(0, kolumna + 1)->text(); };
    QCOMPARE(suma(bank::KolPozNumer), QStringLiteral("3"));
    QCOMPARE(suma(bank::KolPozWn), QStringLiteral("5,00"));
    QCOMPARE(suma(bank::KolPozMa), QStringLiteral("107,00"));
}

// Escape closes the list from the grid and from every filter, keeping its
// sort order as "Zamknij" does.
void TestKarBapoz::escape_data()
{
    QTest::addColumn<QString>("kontrolka");
    for (const char *nazwa : {"gridBAPOZ", "cmbOperacja", "txtNumer", "txtDotyczy", "txtNazkon", "txtUwagi"})
        QTest::newRow(nazwa) << QString::fromLatin1(nazwa);
}

void TestKarBapoz::escape()
{
    QFETCH(QString, kontrolka);
    BankOkna b;
    wyciagi(b);
    auto *w = bank::OperacjeBankoweOtworz();
    QVERIFY(w);
    QPointer<karBAPOZ> okno(w);
    w->show();
    QWidget *c = kontrolka == QLatin1String("gridBAPOZ") ? w->grid() : w->findChild<QWidget *>(kontrolka);
    QVERIFY(c);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Escape);
    QApplication::processEvents();
    QVERIFY(okno.isNull() || !okno->isVisible());
    QVERIFY(!forms_common::FormFind(QStringLiteral("karBAPOZ")));
}

QTEST_MAIN(TestKarBapoz)
#include "tst_karbapoz.moc"
