// The cash document list karKADOK: the list query and its description as
// pure functions, and the window over a real database: what it lists for
// the current register and month, its quick filters and sum row, the
// delete with the row that is current afterwards, and the rights.

#include "cash/forms/dokKADOK.h"
#include "cash/forms/karKADOK.h"
#include "cash/kadoklista.h"
#include "cash/usuniecie.h"
#include "core/basepar.h"
#include "core/parametrtest.h"
#include "core/programsettings.h"
#include "core/uprawnienia.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowregistry.h"
#include "kasaokna.h"
#include "platform/controls/wolcombo.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using cash::karKADOK;

namespace {

const QDate d0305(2024, 5, 3);
const QDate d0405(2024, 5, 4);
const QDate d0505(2024, 5, 5);
const QDate d0106(2024, 6, 1);

// The numbers the list shows, top to bottom.
QStringList numery(karKADOK &w)
{
    QStringList n;
    forms::grid::GridModel *m = w.DataSource();
    for (int r = 0; r < m->rowCount(); ++r)
        n << m->data(m->index(r, cash::KolNumer)).toString();
    return n;
}

std::unique_ptr<karKADOK> otworz()
{
    auto w = std::make_unique<karKADOK>();
    w->resize(1300, 600);
    w->show();
    return w;
}

} // namespace

class TestKarKadok : public QObject {
    Q_OBJECT
private slots:
    void zapytanie_data();
    void zapytanie();
    void listaRejestruIMiesiaca();
    void filtrySzybkie_data();
    void filtrySzybkie();
    void sumy();
    void usuniecie();
    void usuniecieOstatniegoWiersza();
    void tylkoDoOdczytu();
    void podgladKlawiszem_data();
    void podgladKlawiszem();
    void prawaNieczytelne();
    void bezRejestru();
    void pustaLista();
    void numerZApostrofem();
};

// The query's conditions and values and the description, from the filters.
void TestKarKadok::zapytanie_data()
{
    QTest::addColumn<QString>("nazkon");
    QTest::addColumn<QString>("dokument");
    QTest::addColumn<int>("miesiac");
    QTest::addColumn<QString>("warunki");
    QTest::addColumn<QVariantList>("wartosci");
    QTest::addColumn<QString>("opis");
    QTest::newRow("rejestr") << "" << "" << 0 << "(kadok.Indrka = ?)" << QVariantList{7} << "";
    QTest::newRow("apostrof i gwiazdka")
        << "O'Brien*" << "KW" << 5
        << "(kadok.Indrka = ?) AND (kadok.Nazkon LIKE ?) AND (kadok.Inddok = ?) AND (kadok.miesiac = ? AND kadok.rok = ?)"
        << QVariantList{7, "O'Brien**", "KW", 5, 2024}
        << "Kontrahent = O'Brien*; Dokument = KW; Okres obliczeniowy = 5.2024; ";
}

void TestKarKadok::zapytanie()
{
    QFETCH(QString, nazkon);
    QFETCH(QString, dokument);
    QFETCH(int, miesiac);
    QFETCH(QString, warunki);
    QFETCH(QVariantList, wartosci);
    QFETCH(QString, opis);
    cash::KadokFiltry f;
    f.rejestr = 7;
    f.nazkon = nazkon;
    f.dokument = dokument;
    f.miesiac = miesiac;
    f.rok = miesiac ? 2024 : 0;
    const forms::grid::ListQuery q = cash::KadokZapytanie(f);
    QCOMPARE(q.whereSql(), warunki);
    QVariantList v;
    for (const QVariant &p : q.whereParams())
        v << p;
    QCOMPARE(v, wartosci);
    QCOMPARE(cash::KadokOpisWyboru(f), opis);
    QCOMPARE(q.fieldCount(), int(cash::KolumnKadok));
    QCOMPARE(q.fields[cash::KolNumer].caption, QStringLiteral("Numer"));
    // The operation comes first in the description, the period last.
    f.operacja = 3;
    f.operacjaNazwa = QStringLiteral("Zaliczka");
    f.dotyczy = QStringLiteral("Czynsz");
    QVERIFY(cash::KadokOpisWyboru(f).startsWith(QStringLiteral("Operacja = Zaliczka; ")));
    QVERIFY(cash::KadokOpisWyboru(f).contains(QStringLiteral("Tytułem = Czynsz; ")));
}

// The current register's documents of the current month, newest first;
// another register's and another month's are not listed; no period lists all.
void TestKarKadok::listaRejestruIMiesiaca()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("9"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("10"), d0405, 30, false, 100);
    e.dokument(QStringLiteral("1"), d0106, 5, true, 70);
    const qint32 inny = fixture::addCashRegister(e.db(), QStringLiteral("Numer"));
    fixture::addCashDoc(e.db(), inny, QStringLiteral("5"), d0305, 10000, {}, 0, 10000);
    auto w = otworz();
    QCOMPARE(numery(*w), (QStringList{"10", "9"}));
    QCOMPARE(w->windowTitle(), QStringLiteral("Dokumenty kasowe"));
    QCOMPARE(w->FiltrOpis(), QStringLiteral("Okres obliczeniowy = 5.2024; "));
    forms::grid::GridModel *m = w->DataSource();
    QCOMPARE(m->data(m->index(0, cash::KolOperacja)).toString(), QStringLiteral("Wypłata"));
    QCOMPARE(m->data(m->index(0, cash::KolWn)).toString(), QStringLiteral("30,00"));
    QCOMPARE(m->data(m->index(0, cash::KolWaluta)).toString(), QStringLiteral("PLN"));

    e.zalogowany.okres(0, 0);
    w->MonthChange();
    QCOMPARE(numery(*w), (QStringList{"1", "10", "9"}));
    QCOMPARE(w->FiltrOpis(), QString());
}

// Prefix filters with apostrophes and wildcards; the kind combo; each
// drops a saved filter.
void TestKarKadok::filtrySzybkie_data()
{
    QTest::addColumn<QString>("nazkon");
    QTest::addColumn<QString>("dotyczy");
    QTest::addColumn<QString>("dokument");
    QTest::addColumn<QStringList>("lista");
    QTest::newRow("apostrof") << "o'b" << "" << "" << QStringList{"2"};
    QTest::newRow("gwiazdka uzytkownika") << "*sp" << "" << "" << QStringList{"3", "1"};
    QTest::newRow("tytul") << "" << "czy" << "" << QStringList{"3"};
    QTest::newRow("rodzaj") << "" << "" << "KW" << QStringList{"2"};
}

void TestKarKadok::filtrySzybkie()
{
    QFETCH(QString, nazkon);
    QFETCH(QString, dotyczy);
    QFETCH(QString, dokument);
    QFETCH(QStringList, lista);
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0, QStringLiteral("Zakład Spółka\r\nKraków"), QStringLiteral("Zaliczka"));
    e.dokument(QStringLiteral("2"), d0305, 30, false, 100, QStringLiteral("O'Brien Ltd"), QStringLiteral("Paliwo"));
    e.dokument(QStringLiteral("3"), d0405, 5, true, 70, QStringLiteral("Nowa sp. j."), QStringLiteral("Czynsz"));
    auto w = otworz();
    w->KarRefresh(true, QStringLiteral(" And ( kadok.Uwagi Is Null  )"), {}, QStringLiteral("F"), QStringLiteral("Mój"));
    QCOMPARE(w->Filtr().nazwa, QStringLiteral("Mój"));
    w->txtNazkon->setText(nazkon);
    w->txtDotyczy->setText(dotyczy);
    if (!dokument.isEmpty())
        w->cmbDokument->setValue(dokument);
    else
        QTest::mouseClick(w->cmdWybierz, Qt::LeftButton);
    QCOMPARE(numery(*w), lista);
    QVERIFY(w->Filtr().nazwa.isEmpty());
    QVERIFY(e.errors.shown.empty());
}

void TestKarKadok::sumy()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 30, false, 100);
    e.dokument(QStringLiteral("3"), d0505, 5, true, 70);
    auto w = otworz();
    w->KarSumuj(true);
    QTableWidget *s = w->gridSuma();
    // The sum row's first column stands under the record selector.
    auto komorka = [s](int c) { return s->item(0, c + 1) ? s->item(0, c + 1)->text() : QString(); };
    QCOMPARE(komorka(cash::KolNumer), QStringLiteral("3"));
    QCOMPARE(komorka(cash::KolMa), QStringLiteral("105,00"));
    QCOMPARE(komorka(cash::KolWn), QStringLiteral("30,00"));
    w->cmbDokument->setValue(QStringLiteral("KW"));
    QCOMPARE(komorka(cash::KolNumer), QStringLiteral("1"));
    QCOMPARE(komorka(cash::KolMa), QString());
    zdjecie(w.get(), QStringLiteral("karKADOK_suma"), QSize(1366, 600));
}

// "&Usuń" on the last document, answered Yes: gone from the list and the
// table, and the next row (here the one below) is current.
void TestKarKadok::usuniecie()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 30, false, 100);
    auto w = otworz();
    w->setBiezacyWiersz(0);
    e.boxes.odpowiedz = core::MessageBox::Yes;
    QTest::mouseClick(w->cmdUsun, Qt::LeftButton);
    QCOMPARE(e.boxes.texts(), QStringList{cash::PytanieUsunDokument(QStringLiteral("KW"), QStringLiteral("2"))});
    QCOMPARE(numery(*w), QStringList{"1"});
    QCOMPARE(w->BiezacyNumer(), QStringLiteral("1"));
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok")), 1);
}

void TestKarKadok::usuniecieOstatniegoWiersza()
{
    KasaOknaEnv e;
    core::RejestrKasaNumEdycja = true;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 30, false, 100);
    e.dokument(QStringLiteral("3"), d0505, 5, true, 70);
    auto w = otworz();
    w->setBiezacyWiersz(2);   // the oldest, the list's last row
    e.boxes.odpowiedz = core::MessageBox::Yes;
    w->cmdUsun_Click();
    QCOMPARE(numery(*w), (QStringList{"3", "2"}));
    QCOMPARE(w->BiezacyNumer(), QStringLiteral("2"));
    // The chain follows in the same transaction.
    QCOMPARE(e.ile(QStringLiteral("SELECT SaldoKonc FROM kadok WHERE Numer = '3'")), -250000);
}

// A user who may only view: the buttons are off, and the delete reached
// through the context menu (the same member) is refused.
void TestKarKadok::tylkoDoOdczytu()
{
    KasaOknaEnv e(QStringLiteral("P"));
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    auto w = otworz();
    QVERIFY(!w->cmdNowy->isEnabled());
    QVERIFY(!w->cmdPopraw->isEnabled());
    QVERIFY(!w->cmdUsun->isEnabled());
    w->cmdUsun_Click();
    QCOMPARE(e.boxes.texts(), QStringList{cash::kBrakPrawaKasa});
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok")), 1);
}

// Where the document cannot be changed (a view-only user, a database opened
// read-only) Enter on a row opens it to be looked at, as a double click
// does, with "Popraw" off; the editor cannot save it.
void TestKarKadok::podgladKlawiszem_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<bool>("bazaTylkoDoOdczytu");
    QTest::addColumn<bool>("dwuklik");
    QTest::newRow("użytkownik P, Enter") << "P" << false << false;
    QTest::newRow("baza tylko do odczytu, Enter") << "E+W" << true << false;
    QTest::newRow("użytkownik P, dwuklik") << "P" << false << true;
}

void TestKarKadok::podgladKlawiszem()
{
    QFETCH(QString, poziom);
    QFETCH(bool, bazaTylkoDoOdczytu);
    QFETCH(bool, dwuklik);
    KasaOknaEnv e(poziom);
    // The program's default: a double click corrects.
    const QString dwuklikByl = std::exchange(core::PoprawDwuklik, QStringLiteral("1"));
    const auto przywroc = qScopeGuard([&] { core::PoprawDwuklik = dwuklikByl; });
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 40, false, 100);
    if (bazaTylkoDoOdczytu) {
        core::BaseDisconnect();
        core::BazaLista[0].TylkoOdczyt = true;
        QVERIFY(core::BaseConnect(e.env.databasePath(), QString(), true, false));
    }
    auto w = otworz();
    QVERIFY(!w->cmdPopraw->isEnabled());
    QTableView *grid = w->grid();
    grid->setFocus();
    w->setBiezacyWiersz(1);
    QCOMPARE(w->BiezacyNumer(), QStringLiteral("1"));
    if (dwuklik) {
        const QPoint wiersz = grid->visualRect(grid->currentIndex()).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, wiersz);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, wiersz);
    } else
        QTest::keyClick(grid, Qt::Key_Return);
    auto *edytor = qobject_cast<cash::dokKADOK *>(forms_common::FormFind(QStringLiteral("dokKADOK")));
    QVERIFY(edytor);
    QTRY_VERIFY(edytor->isVisible());
    QCOMPARE(edytor->txtNumer->text(), QStringLiteral("1"));
    QVERIFY(!edytor->cmdZapisz->isEnabled());
    QVERIFY(e.boxes.texts().isEmpty());
    QVERIFY(e.errors.shown.empty());
    delete edytor;
}

// An editing level, but the register's rights list cannot be read (another
// user's lock): the list offers no change, and the delete reached anyway
// says why it refuses.
void TestKarKadok::prawaNieczytelne()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    core::BaseParSave(e.db(), QStringLiteral("UPRJKswrka"), QString::number(e.rejestr) + QStringLiteral("p,"));
    ParametrNieczytelny(e.db(), QStringLiteral("UPRJKswrka"));
    auto w = otworz();
    QVERIFY(!w->cmdNowy->isEnabled());
    QVERIFY(!w->cmdPopraw->isEnabled());
    QVERIFY(!w->cmdUsun->isEnabled());
    w->setBiezacyWiersz(0);
    e.boxes.odpowiedz = core::MessageBox::Yes;
    w->cmdUsun_Click();
    QCOMPARE(e.boxes.texts(), QStringList{core::KomunikatPrawaNieodczytane()});
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok")), 1);
    QVERIFY(e.errors.shown.empty());
}

void TestKarKadok::bezRejestru()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    core::RejestrKasaDefaults();
    auto w = otworz();
    QCOMPARE(w->DataSource()->rowCount(), 0);
    QVERIFY(w->cmdNowy->isEnabled());
    QVERIFY(!w->cmdPopraw->isEnabled());
    QVERIFY(!w->cmdUsun->isEnabled());
}

// A register without documents offers New only; the first document brings
// Edit and Delete, and deleting the last one takes them away again.
void TestKarKadok::pustaLista()
{
    KasaOknaEnv e;
    auto w = otworz();
    QCOMPARE(w->DataSource()->rowCount(), 0);
    QVERIFY(w->cmdNowy->isEnabled());
    QVERIFY(!w->cmdPopraw->isEnabled());
    QVERIFY(!w->cmdUsun->isEnabled());

    e.dokument(QStringLiteral("1"), d0305, 100, true, 0);
    w->KarRefresh(false);
    QVERIFY(w->cmdPopraw->isEnabled());
    QVERIFY(w->cmdUsun->isEnabled());

    w->setBiezacyWiersz(0);
    e.boxes.odpowiedz = core::MessageBox::Yes;
    QTest::mouseClick(w->cmdUsun, Qt::LeftButton);
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok")), 0);
    QVERIFY(!w->cmdPopraw->isEnabled());
    QVERIFY(!w->cmdUsun->isEnabled());
    QVERIFY(w->cmdNowy->isEnabled());
}

// A number with an apostrophe is found again after a save and deleted.
void TestKarKadok::numerZApostrofem()
{
    KasaOknaEnv e;
    e.dokument(QStringLiteral("1'A"), d0305, 100, true, 0);
    e.dokument(QStringLiteral("2"), d0405, 30, false, 100);
    auto w = otworz();
    w->setBiezacyWiersz(0);
    w->KarRefreshRow(QStringLiteral("Popraw"), QStringLiteral("1'A"));
    QCOMPARE(w->BiezacyNumer(), QStringLiteral("1'A"));
    e.db().execute(QStringLiteral("DELETE FROM kadok WHERE Numer = '2'"));
    e.boxes.odpowiedz = core::MessageBox::Yes;
    w->cmdUsun_Click();
    QCOMPARE(e.ile(QStringLiteral("SELECT count(*) FROM kadok")), 0);
    QVERIFY(e.errors.shown.empty());
}

QTEST_MAIN(TestKarKadok)
#include "tst_karkadok.moc"
