// The print command by the active list window and its current row: the
// print kinds, the dialog's caption and the print values read by field; the
// contractor picker of the print dialog.

#include "../reports/raportytest.h"

#include "core/kontekst.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "dictionaries/dajSWKON.h"
#include "forms_common/windows/dlugapraca.h"
#include "fixtures/wejscie.h"
#include "fixtures/zalogowany.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/karokno.h"
#include "main_window/drukowanie.h"
#include "main_window/mdiMenu.h"
#include "platform/mail/mail.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolparam.h"
#include "reports/eksport.h"
#include "reports/rapExport.h"
#include "reports/rapPrint.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QPrinter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QToolButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <optional>

namespace {

// A list window of the given caption over a query, as the cash document and
// contractor lists describe theirs.
class Lista : public forms_common::KarOkno {
public:
    // The query is moved into m_q, so each window owns its own copy. The default nazwa serves
    // tests that only read the caption; the long-work tests pass "karSWKON" instead, the name of
    // the list the print is to read.
    Lista(const QString &caption, forms::grid::ListQuery q, const QString &nazwa = QStringLiteral("karTEST"))
        : KarOkno(nazwa, caption, Rodzaj::Kartoteka), m_q(std::move(q))
    {
        // Called in the constructor body, not earlier: by then the base is built, m_q is filled
        // and virtual calls reach this class, so a load that asks for ListaZapytanie() gets the
        // query given above.
        KarLoad();
    }
    forms::grid::ListQuery ListaZapytanie() const override { return m_q; }
    // The same section for every Lista, whatever its caption or name.
    QString RegSection() const override { return QStringLiteral("Test"); }

private:
    forms::grid::ListQuery m_q;
};

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and once
// per row where a slot of the same name ending in _data supplies rows. State therefore never
// carries over between rows: each one gets a new database and context.
class TstDrukowanie : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void kontrahenci();
    void dokumentyKasowe();
    void wyciagiIPrzelewy_data();
    void wyciagiIPrzelewy();
    void inneOkna();
    void kontrahentParametru();
    void dlugaPracaKrokami_data();
    void dlugaPracaKrokami();
    void dlugaPracaOknami_data();
    void dlugaPracaOknami();
    void wyslijPrzerwanyEsc();

private:
    std::optional<fixture::Zalogowany> m_zalogowany;   // the registers of each test, put back after it
    // Owns the test database. m_kontekst keeps the address of that database, so this object has to
    // outlive it.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<core::KontekstStaly> m_kontekst;
    // Built on a reference to *m_kontekst, so it must be released before m_kontekst is.
    std::unique_ptr<core::KontekstZakres> m_zakres;
};

// Builds the fixtures from the bottom up: environment, data, context, then the scope over the
// context. Each step uses the one before it, so the order can't be changed freely.
void TstDrukowanie::init()
{
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    // On failure the macro returns from init() at once, so nothing below touches the database of
    // an invalid environment, and Qt Test does not run the test function.
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    raportytest::wypelnij(m_env->db());
    m_kontekst = std::make_unique<core::KontekstStaly>(&m_env->db());
    m_zakres = std::make_unique<core::KontekstZakres>(*m_kontekst);
    // Matches listaKasowa(1) in dokumentyKasowe(), which expects 1 back as the first print value.
    core::RejestrKasaId = 1;
}

void TstDrukowanie::cleanup()
{
    // Taken down against the order of dependence: the scope refers to the context and the context
    // points into the database, so m_env goes last.
    m_zakres.reset();
    m_kontekst.reset();
    m_zalogowany.reset();
    m_env.reset();
}

// Finds the print by the window's caption and checks that the single print value is the id of the
// current row.
void TstDrukowanie::kontrahenci()
{
    Lista l(QStringLiteral("Kontrahenci"), raportytest::listy(QStringLiteral("karSWKON"))->zapytanie);
    // Which contractor stands in this row does not matter, as the expected value below is read
    // from the same window through biezacyId().
    l.setBiezacyWiersz(1);
    const std::optional<main_window::WydrukOkna> w = main_window::WydrukDlaOkna(&l);
    // Stops the test when no print is known for the window; the lines below dereference the
    // optional.
    QVERIFY(w);
    QCOMPARE(w->dok, QStringLiteral("WIKON"));
    QCOMPARE(w->rap, QStringLiteral("SWKON"));
    QCOMPARE(w->caption, QStringLiteral("Wydruk - kontrahenci"));
    QCOMPARE(w->par.size(), size_t(1));
    QCOMPARE(w->par[0].toLongLong(), l.biezacyId());
}

// Checks the seven print values of a cash document, one by one and in order, since their positions
// are what tells them apart.
void TstDrukowanie::dokumentyKasowe()
{
    forms::grid::ListQuery q = raportytest::listaKasowa(1);
    // The column has to be added before the window is built, because Lista takes the query in its
    // constructor and loads at once.
    q.fields.push_back({"kadok.Indoso", "Wprowadził"});
    Lista l(QStringLiteral("Dokumenty kasowe"), q);
    // The row is looked up by record id rather than written as a number, so the test does not
    // depend on how the list is sorted.
    const int wiersz = l.DataSource()->rowOf(2);   // rowid 2: KW 2/2024
    QVERIFY(wiersz >= 0);
    l.setBiezacyWiersz(wiersz);
    const std::optional<main_window::WydrukOkna> w = main_window::WydrukDlaOkna(&l);
    QVERIFY(w);
    QCOMPARE(w->caption, QStringLiteral("Wydruk - Dokumenty kasowe"));
    QCOMPARE(w->dok, QStringLiteral("DOKKP"));
    QCOMPARE(w->par.size(), size_t(7));
    QCOMPARE(w->par[0].toInt(), 1);
    QCOMPARE(w->par[1].toString(), QStringLiteral("KW"));
    QCOMPARE(w->par[2].toString(), QStringLiteral("2/2024"));
    QCOMPARE(w->par[3].toString(), QStringLiteral("2024-01-03"));
    QVERIFY(w->par[4].isNull());                       // the empty receipt cell
    // The amount is compared as the whole 64-bit number, with no formatting or rounding in
    // between.
    QCOMPARE(w->par[5].toLongLong(), qint64(25005000));
    QCOMPARE(w->par[6].toString(), QStringLiteral("AD"));
}

// The bank statement and transfer lists carry Polish letters in their
// captions: the print command must still know them.
void TstDrukowanie::wyciagiIPrzelewy_data()
{
    // The columns are filled by position in the rows below, and each value must have exactly the
    // declared type; hence the explicit qint64(...) around the numbers.
    QTest::addColumn<qint64>("rowid");
    QTest::addColumn<QString>("dok");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<qint64>("kwota");
    // Each row picks one transfer by its record id and names the document code expected for its
    // kind; number and amount prove that the values came from that record and not from a
    // neighbour.
    QTest::newRow("standard") << qint64(1) << "BAPBS" << "1" << qint64(150000000);
    QTest::newRow("podatek") << qint64(2) << "BAPBP" << "2" << qint64(32100000);
    QTest::newRow("zus") << qint64(3) << "BAPBZ" << "3" << qint64(9876500);
}

// The statement half is the same for every data row; only the transfer half uses the fetched
// values.
void TstDrukowanie::wyciagiIPrzelewy()
{
    QFETCH(qint64, rowid);
    QFETCH(QString, dok);
    QFETCH(QString, numer);
    QFETCH(qint64, kwota);

    // Set before the query is taken and the list loaded; the same 1 is expected back as the first
    // print value of the statement.
    core::RejestrBankId = 1;
    forms::grid::ListQuery wq = raportytest::listy(QStringLiteral("karBADOK"))->zapytanie;
    wq.fields.push_back({"badok.Indoso", "Wprowadził"});
    Lista wyciagi(QStringLiteral("Dokumenty bankowe (wyciągi)"), wq);
    wyciagi.setBiezacyWiersz(wyciagi.DataSource()->rowOf(2));
    const std::optional<main_window::WydrukOkna> w = main_window::WydrukDlaOkna(&wyciagi);
    QVERIFY(w);
    QCOMPARE(w->dok, QStringLiteral("DOKWB"));
    QCOMPARE(w->rap, QStringLiteral("BADOK"));
    QCOMPARE(w->caption, QStringLiteral("Wydruk - Dokumenty bankowe (wyciągi)"));
    QCOMPARE(w->par.size(), size_t(4));
    QCOMPARE(w->par[0].toInt(), 1);
    QCOMPARE(w->par[1].toString(), QStringLiteral("2"));
    QCOMPARE(w->par[2].toString(), QStringLiteral("2024-02-10"));
    QCOMPARE(w->par[3].toString(), QStringLiteral("AD"));

    // The transfer list has its own register variable, set here in the same way and expected back
    // as p->par[0].
    core::RejestrPbkId = 1;
    Lista przelewy(QStringLiteral("Kartoteka przelewów"), raportytest::listy(QStringLiteral("karBAPBK"))->zapytanie);
    // For example rowid 2 selects the transfer numbered "2" with the amount 32100000, which must
    // give the code BAPBP.
    przelewy.setBiezacyWiersz(przelewy.DataSource()->rowOf(rowid));
    const std::optional<main_window::WydrukOkna> p = main_window::WydrukDlaOkna(&przelewy);
    QVERIFY(p);
    QCOMPARE(p->dok, dok);
    QCOMPARE(p->rap, QStringLiteral("BAPBK"));
    QCOMPARE(p->caption, QStringLiteral("Wydruk - Kartoteka przelewów"));
    QCOMPARE(p->par.size(), size_t(3));
    QCOMPARE(p->par[0].toInt(), 1);
    QCOMPARE(p->par[1].toString(), numer);
    QCOMPARE(p->par[2].toLongLong(), kwota);
}

// Covers the edges of WydrukDlaOkna: a report with no document code, a record of an unknown kind,
// an unknown caption and no window at all.
void TstDrukowanie::inneOkna()
{
    // No current row is chosen here, and none is needed: this window gives only a report name,
    // with an empty document code and no print values.
    Lista op(QStringLiteral("Operacje bankowe"), raportytest::listy(QStringLiteral("karBAPOZ"))->zapytanie);
    std::optional<main_window::WydrukOkna> w = main_window::WydrukDlaOkna(&op);
    QVERIFY(w);
    QVERIFY(w->dok.isEmpty());
    QCOMPARE(w->rap, QStringLiteral("BAPOZ"));
    QVERIFY(w->par.empty());
    // A transfer of a kind none of the three prints nothing.
    m_env->db().execute(QStringLiteral("UPDATE bapbk SET Rodzaj = 'Inny'"));
    // Built after the UPDATE so that the grid loads the changed kind. The UPDATE has no WHERE, so
    // row 0 is as good as any other.
    Lista p(QStringLiteral("Kartoteka przelewów"), raportytest::listy(QStringLiteral("karBAPBK"))->zapytanie);
    p.setBiezacyWiersz(0);
    QVERIFY(!main_window::WydrukDlaOkna(&p));
    // The same query as the window above, but under a caption the print command does not know: the
    // query alone does not select a print.
    Lista x(QStringLiteral("Coś innego"), raportytest::listy(QStringLiteral("karBAPBK"))->zapytanie);
    QVERIFY(!main_window::WydrukDlaOkna(&x));
    QVERIFY(!main_window::WydrukDlaOkna(nullptr));
}

// In the program, the print dialog's "Kontrahent" button opens the contractor
// picker over the dialog, and the contractor chosen there fills the
// parameter.
void TstDrukowanie::kontrahentParametru()
{
    m_zalogowany->poziom(QStringLiteral("E+W"));
    QStringList komunikaty;
    // Messages are collected instead of shown, so no message box can hold up the test, and the
    // list can be checked for being empty at the end.
    core::KomunikatPresenterSet([&komunikaty](core::MessageBox::Icon, const QString &, const QString &text,
                                              core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        komunikaty << text;
        return core::MessageBox::Ok;
    });
    // The presenter refers to the local komunikaty, so it must be removed before that list dies.
    // The guard is declared after the list and therefore runs first, also when a check returns
    // early.
    const auto bezKomunikatow = qScopeGuard([] { core::KomunikatPresenterSet({}); });
    main_window::mdiMenu mdi;
    mdi.setComboDatabase(&m_env->db());
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    reports::ReportPrint(&mdi, QString(), QStringLiteral("RPDOK"), QStringLiteral("Raport - dokumenty kasowe"));
    // A QPointer turns null when the dialog is destroyed, so the checks and the delete at the end
    // never see a dangling pointer.
    QPointer<reports::rapPrint> d = reports::rapPrint::Otwarty();
    QVERIFY(d);
    // The parameter row is found by its caption, so the order of the report's parameters may
    // change without breaking the test.
    int wiersz = -1;
    for (int r = 0; r < d->parParam->rows(); ++r)
        if (d->parParam->rowCaption(r) == QLatin1String("Kontrahent"))
            wiersz = r;
    // The cast gives null when the row's editor is of another type, and the check then ends the
    // test before the editor's button is used.
    auto *pole = qobject_cast<platform::controls::WolClick *>(d->parParam->rowEditor(wiersz));
    QVERIFY(pole);
    d->tabPrint->setCurrentIndex(1);
    QTest::mouseClick(pole->button(), Qt::LeftButton);

    // The click has already returned here and the picker is still open, so the picker must not
    // block its caller until a choice is made.
    QPointer<dictionaries::dajSWKON> wybor = dictionaries::dajSWKON::Zaladowany();
    QVERIFY(wybor);
    QVERIFY(wybor->isVisible());
    // The picker has to belong to the print dialog, not to the main window.
    QCOMPARE(wybor->oknoParent(), static_cast<QWidget *>(d));
    // Record 2 is chosen; afterwards the parameter shows the text "BIURO" while its value is the
    // id 2, so both sides of the field are checked.
    wybor->setBiezacyWiersz(wybor->DataSource()->rowOf(2));
    QTest::mouseClick(wybor->cmdWpisz, Qt::LeftButton);
    QCOMPARE(d->parParam->rowText(wiersz), QStringLiteral("BIURO"));
    QCOMPARE(d->parParam->rowValue(wiersz).toLongLong(), 2);
    QCOMPARE(komunikaty, QStringList());
    // The picker goes before the dialog it was opened over, and both go before mdi leaves scope.
    // Deleting through a QPointer that is already null does nothing.
    delete wybor;
    delete d;
}

void TstDrukowanie::dlugaPracaKrokami_data()
{
    QTest::addColumn<QString>("opcja");     // "Drukuj", "Export" or "Podglad"
    QTest::addColumn<QString>("stop");      // "" (to the end), "Esc" or "Przerwij" at the second step
    QTest::addColumn<QString>("koniec");    // the status text at the end begins so
    // Each of the three outputs runs once to its end and once to a stop. Only the beginning of the
    // closing text is given, because what follows it is not fixed here.
    QTest::newRow("druk do PDF do końca") << "Drukuj" << "" << "Wydruk zakończony: zapisano plik";
    QTest::newRow("druk do PDF, Esc") << "Drukuj" << "Esc" << "Przerwano wydruk";
    QTest::newRow("eksport do końca") << "Export" << "" << "Eksport zakończony: zapisano plik";
    QTest::newRow("eksport, Przerwij") << "Export" << "Przerwij" << "Przerwano eksport raportu";
    QTest::newRow("podgląd do końca") << "Podglad" << "" << "Podgląd raportu:";
    QTest::newRow("podgląd, Esc") << "Podglad" << "Esc" << "Przerwano podgląd";
}

// A long list printed to a PDF file, exported or previewed, stepped by the
// work's own seam: each step shows in the main window's progress bar and
// status text; clicks and keys given meanwhile start nothing, then or
// afterwards; Esc or "Przerwij" stop it with the old file kept; the end is
// said in the status bar.
void TstDrukowanie::dlugaPracaKrokami()
{
    QFETCH(QString, opcja);
    QFETCH(QString, stop);
    QFETCH(QString, koniec);
    m_zalogowany->poziom(QStringLiteral("E+W"));
    platform::db::Database &db = m_env->db();
    // Adds the ids 100 to 1099, which makes 1000 contractors ('K100' to 'K1099'): enough for the
    // output to take several steps, and the reason why the CSV must have more than 1000 lines.
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1099) "
                              "INSERT INTO swkon (Indkon, Indgko, Aktywny, Symbol, Nazwa, NumIde, Miejscowosc, Indoso, "
                              "Datazap) SELECT i, 1, 1, 'K' || i, 'Kontrahent numer ' || i, '58300' || i, 'Gdańsk', "
                              "'AD', '2024-01-01 00:00:00' FROM n"));
    QStringList komunikaty;
    // Answers Yes to every question, so the one about replacing the existing file lets the work go
    // on. The texts are kept and checked at the end.
    core::KomunikatPresenterSet([&komunikaty](core::MessageBox::Icon, const QString &, const QString &text,
                                              core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        komunikaty << text;
        return core::MessageBox::Yes;
    });
    // The preview also gets the PDF name, though it must not write: its old file serves as proof
    // of that.
    const QString plik = m_env->path(opcja == QLatin1String("Export") ? QStringLiteral("lista.csv")
                                                                      : QStringLiteral("lista.pdf"));
    {
        // The inner block closes the file before the output starts. Its content is the mark by
        // which the end of the test tells whether the file was replaced.
        QFile f(plik);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("stary plik");
    }
    int wydrukow = 0, eksportow = 0, podgladow = 0;
    // Sends the print to a PDF file instead of a printer and counts the runs, so a second print
    // started by the clicks given during the work would show up.
    reports::rapPrint::DrukarkaTestowa() = [&](QPrinter &p) {
        ++wydrukow;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(plik);
    };
    // Stands in for the user in the export dialog: no mail, CSV format, the prepared file, then
    // "OK". The count rises once per dialog, so it is 1 even when the export is stopped later.
    reports::rapPrint::OknoEksportuTestowe() = [&](reports::rapExport &e) {
        ++eksportow;
        e.cbMail->setChecked(false);
        e.ustawFormat(reports::kFmtCsv);
        e.txtPlik->setText(plik);
        QTest::mouseClick(e.cmdOK, Qt::LeftButton);
    };
    reports::rapPrint::PodgladTestowy() = [&](platform::report::Report &) { ++podgladow; };
    // The hooks are reached through static functions and outlive this test, while their lambdas
    // refer to its locals. They must be emptied on every way out, early returns of the QVERIFY
    // macros included.
    const auto porzadek = qScopeGuard([] {
        core::KomunikatPresenterSet({});
        forms_common::DlugaPraca::KrokTestowy() = {};
        reports::rapPrint::DrukarkaTestowa() = {};
        reports::rapPrint::OknoEksportuTestowe() = {};
        reports::rapPrint::PodgladTestowy() = {};
    });
    main_window::mdiMenu mdi;
    mdi.setComboDatabase(&db);
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    // The contractor list the print reads its rows from.
    Lista lista(QStringLiteral("Kontrahenci"), raportytest::listy(QStringLiteral("karSWKON"))->zapytanie,
                QStringLiteral("karSWKON"));
    // Eight values: 1, six empty ones, and "Nie zamykaj okna" (do not close the window), which
    // goes with the later check that the dialog is still visible after the work.
    reports::ReportPrint(&mdi, QStringLiteral("WIKON"), QStringLiteral("SWKON"), QStringLiteral("Wydruk - kontrahenci"),
                         {1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                          QStringLiteral("Nie zamykaj okna")});
    QPointer<reports::rapPrint> d = reports::rapPrint::Otwarty();
    QVERIFY(d);
    // The template kind is set first, then the template within it; the comparison below confirms
    // that the choice was taken before anything is printed.
    d->UstawPrintSzablony(QStringLiteral("Raport"));
    d->setSzablon(QStringLiteral("rapSWKON1"));
    QCOMPARE(d->Szablon(), QStringLiteral("rapSWKON1"));
    QPushButton *przycisk = opcja == QLatin1String("Drukuj") ? d->cmdDrukuj
        : opcja == QLatin1String("Export")                   ? d->cmdExport
                                                             : d->cmdPodglad;

    int kroki = 0;          // steps of the output
    int przygotowanie = 0;  // steps of the report's making before it
    QStringList teksty;
    int pasekMax = 0;
    // Runs inside the click on the chosen button, once per step of the work. The status text tells
    // the two phases apart, and only steps of the output count towards the moment of stopping.
    forms_common::DlugaPraca::KrokTestowy() = [&](forms_common::DlugaPraca &praca) {
        teksty << mdi.statusPanel(1)->text();
        if (teksty.last().contains(QStringLiteral(": przygotowanie danych")))
            ++przygotowanie;
        else
            ++kroki;
        // The largest maximum is remembered during the work, because the bar is back at rest by
        // the time the click returns.
        pasekMax = std::max(pasekMax, mdi.progressBar()->maximum());
        // What a waiting user does: the same button again, the others, Enter.
        for (QPushButton *b : {d->cmdDrukuj, d->cmdExport, d->cmdPodglad})
            QTest::mouseClick(b, Qt::LeftButton);
        // The first round of these clicks and keys comes while the report is still being prepared,
        // so that phase is tested for ignoring input as well.
        QTest::keyClick(d, Qt::Key_Return);
        if (kroki == 2 && stop == QLatin1String("Esc"))
            QTest::keyClick(d, Qt::Key_Escape);
        if (kroki == 2 && stop == QLatin1String("Przerwij")) {
            // A failed check here leaves only the lambda, but Qt Test still records the failure
            // for the whole test.
            QVERIFY(praca.przycisk() && praca.przycisk()->isVisible());
            QTest::mouseClick(praca.przycisk(), Qt::LeftButton);
        }
    };
    // The click returns only when the work has ended or was stopped, so the results can be checked
    // right after it.
    QTest::mouseClick(przycisk, Qt::LeftButton);
    forms_common::DlugaPraca::KrokTestowy() = {};
    // Delivers whatever is still queued. If a click given during the work had merely been delayed,
    // it would start its action now and spoil the counts below.
    QCoreApplication::processEvents();

    // A full run must take at least three output steps, so that the stop at step 2 in the other
    // rows really falls in the middle of the work.
    QVERIFY2(kroki >= (stop.isEmpty() ? 3 : 2),
             qPrintable(QString::number(kroki) + QLatin1Char(' ') + komunikaty.join(QLatin1Char('|')) + QLatin1Char(' ')
                        + mdi.statusPanel(1)->text()));
    // The report is made under the same hold: input given then is dropped too.
    QVERIFY2(przygotowanie >= 2, qPrintable(teksty.join(QLatin1Char('|'))));
    // Accepts texts with ": przygotowanie danych", ": strona 3", ": układanie stron, strona 3" or
    // ": wiersz 200" in them; the pattern is not anchored, so other words may stand before and
    // after.
    static const QRegularExpression krok(
        QStringLiteral(": (przygotowanie danych|(układanie stron, )?(strona|wiersz) \\d+)"));
    for (const QString &t : teksty)
        QVERIFY2(krok.match(t).hasMatch(), qPrintable(t));
    // Pages drawn are counted against the whole.
    if (opcja == QLatin1String("Drukuj") && stop.isEmpty()) {
        // The bar must have reached the scale of 1000, and the last text must hold " z " (of),
        // that is, a page number given out of a total.
        QCOMPARE(pasekMax, 1000);
        QVERIFY2(teksty.last().contains(QStringLiteral(" z ")), qPrintable(teksty.last()));
    }
    QVERIFY2(mdi.statusPanel(1)->text().startsWith(koniec), qPrintable(mdi.statusPanel(1)->text()));
    QCOMPARE(mdi.progressBar()->value(), 0);
    QVERIFY(!forms_common::DlugaPraca::Biezaca());
    // One run of what was asked, none of what was clicked meanwhile.
    QCOMPARE(wydrukow, opcja == QLatin1String("Drukuj") ? 1 : 0);
    // Opening the export dialog is counted, so a stopped export still gives 1; the preview hook is
    // reached only by a finished preview, so a stopped one gives 0.
    QCOMPARE(eksportow, opcja == QLatin1String("Export") ? 1 : 0);
    QCOMPARE(podgladow, opcja == QLatin1String("Podglad") && stop.isEmpty() ? 1 : 0);
    // The question about replacing the file is expected and taken out; any other message fails the
    // test.
    komunikaty.removeIf([](const QString &k) { return k.contains(QStringLiteral("Zastąpić istniejący plik?")); });
    QCOMPARE(komunikaty, QStringList());
    QVERIFY(d && d->isVisible());
    QFile f(plik);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray tresc = f.readAll();
    // After a stop, and after any preview, the file must still hold its old bytes exactly.
    if (!stop.isEmpty() || opcja == QLatin1String("Podglad"))
        QCOMPARE(tresc, QByteArray("stary plik"));
    else if (opcja == QLatin1String("Export"))
        QVERIFY(tresc.count('\n') > 1000);
    else
        QVERIFY(tresc.startsWith("%PDF"));
    // No hidden file whose name starts with ".lista" may stay behind in the folder, whether the
    // work was finished or stopped.
    QCOMPARE(QDir(m_env->dir()).entryList({QStringLiteral(".lista*")}, QDir::Files | QDir::Hidden), QStringList());
    delete d;
}

void TstDrukowanie::dlugaPracaOknami_data()
{
    QTest::addColumn<QString>("opcja");   // "Drukuj" (to a PDF file), "Export" or "Podglad"
    QTest::addColumn<QString>("stop");    // "" (to the end), "Esc" or "Przerwij" at the second step
    // The only row that runs to the end is an export. The test relies on this: with an empty stop
    // it expects the status "Eksport zakończony" and CSV lines, so a finished print or preview
    // added here would fail.
    QTest::newRow("eksport do końca") << "Export" << "";
    QTest::newRow("eksport, Esc") << "Export" << "Esc";
    QTest::newRow("eksport, Przerwij") << "Export" << "Przerwij";
    QTest::newRow("druk do PDF, Esc") << "Drukuj" << "Esc";
    QTest::newRow("druk do PDF, Przerwij") << "Drukuj" << "Przerwij";
    QTest::newRow("podgląd, Esc") << "Podglad" << "Esc";
    QTest::newRow("podgląd, Przerwij") << "Podglad" << "Przerwij";
}

// The same long list, every click and key given through the window system
// as a user's arrive, the export through its own dialog as the print window
// opens it: Esc and a click on "Przerwij" stop the work, the old file stays,
// and after every ending the program takes a key and a click again (the
// export dialog shown again for another try, the print window's list, its
// "Anuluj").
void TstDrukowanie::dlugaPracaOknami()
{
    QFETCH(QString, opcja);
    QFETCH(QString, stop);
    m_zalogowany->poziom(QStringLiteral("E+W"));
    platform::db::Database &db = m_env->db();
    // The same 1000 contractors, ids 100 to 1099, as in dlugaPracaKrokami().
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1099) "
                              "INSERT INTO swkon (Indkon, Indgko, Aktywny, Symbol, Nazwa, NumIde, Miejscowosc, Indoso, "
                              "Datazap) SELECT i, 1, 1, 'K' || i, 'Kontrahent numer ' || i, '58300' || i, 'Gdańsk', "
                              "'AD', '2024-01-01 00:00:00' FROM n"));
    QStringList komunikaty;
    core::KomunikatPresenterSet([&komunikaty](core::MessageBox::Icon, const QString &, const QString &text,
                                              core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        komunikaty << text;
        return core::MessageBox::Yes;
    });
    const bool eksport = opcja == QLatin1String("Export");
    const QString plik = m_env->path(eksport ? QStringLiteral("lista.csv") : QStringLiteral("lista.pdf"));
    {
        QFile f(plik);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("stary plik");
    }
    int wydrukow = 0, podgladow = 0;
    reports::rapPrint::DrukarkaTestowa() = [&](QPrinter &p) {
        ++wydrukow;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(plik);
    };
    reports::rapPrint::PodgladTestowy() = [&](platform::report::Report &) { ++podgladow; };
    // No export hook is set in this test, so there is none to clear: the real export dialog opens
    // and is worked by the timer further down.
    const auto porzadek = qScopeGuard([] {
        core::KomunikatPresenterSet({});
        forms_common::DlugaPraca::KrokTestowy() = {};
        reports::rapPrint::DrukarkaTestowa() = {};
        reports::rapPrint::PodgladTestowy() = {};
    });
    main_window::mdiMenu mdi;
    mdi.setComboDatabase(&db);
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    Lista lista(QStringLiteral("Kontrahenci"), raportytest::listy(QStringLiteral("karSWKON"))->zapytanie,
                QStringLiteral("karSWKON"));
    reports::ReportPrint(&mdi, QStringLiteral("WIKON"), QStringLiteral("SWKON"), QStringLiteral("Wydruk - kontrahenci"),
                         {1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                          QStringLiteral("Nie zamykaj okna")});
    QPointer<reports::rapPrint> d = reports::rapPrint::Otwarty();
    QVERIFY(d);
    // Input goes through the window system here, so the dialog must really be on the screen before
    // the first click.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    d->UstawPrintSzablony(QStringLiteral("Raport"));
    d->setSzablon(QStringLiteral("rapSWKON1"));
    // At least two templates are needed, because the end of the test presses Down and expects the
    // current row to move by one.
    QVERIFY(d->lstSzablon->count() > 1);

    int kroki = 0;   // steps of the output (the report's making steps before them)
    bool przyciskOsiagalny = false;
    forms_common::DlugaPraca::KrokTestowy() = [&](forms_common::DlugaPraca &praca) {
        if (!mdi.statusPanel(1)->text().contains(QStringLiteral(": przygotowanie danych")))
            ++kroki;
        // What a waiting user does: the buttons again, Enter.
        for (QPushButton *b : {d->cmdDrukuj, d->cmdExport, d->cmdPodglad})
            fixture::kliknijOknem(b);
        fixture::klawiszOknem(d, Qt::Key_Return);
        // The repeated clicks above are given at every step, the stop only at the second output
        // step.
        if (kroki != 2)
            return;
        if (stop == QLatin1String("Esc"))
            fixture::klawiszOknem(d, Qt::Key_Escape);
        if (stop == QLatin1String("Przerwij")) {
            // Only noted here and checked after the work, so the visibility is read before the
            // click that ends the work.
            przyciskOsiagalny = praca.przycisk() && praca.przycisk()->isVisible();
            fixture::kliknijOknem(praca.przycisk());
        }
    };

    // The export dialog, as the print window shows it: the file, "OK"; after
    // a stop it is there again for another try, and closed with "Anuluj".
    int oknaEksportu = 0;
    bool znowuWidoczne = false;
    // Keeps the timer's handler from entering itself: the click on "OK" handles events while the
    // export runs, so further ticks arrive before it returns and must do nothing.
    bool wOknie = false;
    QTimer obserwator;
    obserwator.setInterval(10);
    // The modal export dialog holds up the code that opened it, so it has to be worked from a
    // timer that ticks in the dialog's own event loop.
    connect(&obserwator, &QTimer::timeout, this, [&] {
        auto *e = qobject_cast<reports::rapExport *>(QApplication::activeModalWidget());
        if (wOknie || !e || !e->isVisible())
            return;
        wOknie = true;
        // The first showing is filled in and confirmed. A second one comes only after a stop, and
        // must still be modal and still hold the chosen file name.
        if (++oknaEksportu == 1) {
            e->cbMail->setChecked(false);
            e->ustawFormat(reports::kFmtCsv);
            e->txtPlik->setText(plik);
            fixture::kliknijOknem(e->cmdOK);
        } else {
            znowuWidoczne = e->isModal() && e->txtPlik->text() == plik;
            fixture::kliknijOknem(e->cmdAnuluj);
        }
        wOknie = false;
    });
    // Started before the click, since the click does not return until the export dialog is closed
    // for good.
    obserwator.start();
    QPushButton *przycisk = opcja == QLatin1String("Drukuj") ? d->cmdDrukuj : eksport ? d->cmdExport : d->cmdPodglad;
    QVERIFY(fixture::kliknijOknem(przycisk));
    obserwator.stop();
    forms_common::DlugaPraca::KrokTestowy() = {};
    QCoreApplication::processEvents();

    QVERIFY2(kroki >= 2, qPrintable(QString::number(kroki) + QLatin1Char(' ') + komunikaty.join(QLatin1Char('|'))));
    QVERIFY(!forms_common::DlugaPraca::Biezaca());
    if (stop == QLatin1String("Przerwij"))
        QVERIFY(przyciskOsiagalny);
    if (eksport) {
        // A finished export shows its dialog once; a stopped one shows it a second time, closed by
        // the observer with "Anuluj".
        QCOMPARE(oknaEksportu, stop.isEmpty() ? 1 : 2);
        if (!stop.isEmpty())
            QVERIFY2(znowuWidoczne, "after a stop the export dialog is there for another try");
    }
    const QString status = mdi.statusPanel(1)->text();
    if (stop.isEmpty())
        QVERIFY2(status.startsWith(QStringLiteral("Eksport zakończony")), qPrintable(status));
    else
        QVERIFY2(status.startsWith(QStringLiteral("Przerwano")), qPrintable(status));
    // One run of what was asked, none of what was clicked meanwhile.
    QCOMPARE(wydrukow, opcja == QLatin1String("Drukuj") ? 1 : 0);
    // No row lets a preview run to its end, so the preview hook must never have been called.
    QCOMPARE(podgladow, 0);
    komunikaty.removeIf([](const QString &k) { return k.contains(QStringLiteral("Zastąpić istniejący plik?")); });
    QCOMPARE(komunikaty, QStringList());
    QFile f(plik);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray tresc = f.readAll();
    if (stop.isEmpty())
        QVERIFY(tresc.count('\n') > 1000);
    else
        QCOMPARE(tresc, QByteArray("stary plik"));

    // The program takes input again: a key and a click in the print window,
    // then its "Anuluj".
    QVERIFY(d && d->isVisible());
    // Either nothing is modal any more or the print dialog itself is; a leftover export dialog
    // would swallow the input below.
    QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == d);
    d->lstSzablon->setFocus();
    // Read before the key is pressed, so the check holds whichever template is current.
    const int przed = d->lstSzablon->currentRow();
    QVERIFY(fixture::klawiszOknem(d, Qt::Key_Down));
    QCOMPARE(d->lstSzablon->currentRow(), przed + 1);
    QListWidgetItem *pierwszy = d->lstSzablon->item(0);
    // The items of a list widget are drawn on its viewport, and visualItemRect() gives viewport
    // coordinates, so the click must go to the viewport and not to the list itself.
    QVERIFY(fixture::kliknijOknem(d->lstSzablon->viewport(), Qt::LeftButton,
                                  d->lstSzablon->visualItemRect(pierwszy).center()));
    QCOMPARE(d->lstSzablon->currentRow(), 0);
    QVERIFY(fixture::kliknijOknem(d->cmdAnuluj));
    // Waits for the dialog to be destroyed, not just hidden: the QPointer turns null once the
    // event loop has got round to it.
    QTRY_VERIFY(!d);
}

// "Wyślij" writes the PDF to mail into a new file: stopped by Esc at its
// second step, it says that no file was written (there was none to keep),
// and no mail is prepared.
void TstDrukowanie::wyslijPrzerwanyEsc()
{
    m_zalogowany->poziom(QStringLiteral("E+W"));
    platform::db::Database &db = m_env->db();
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1099) "
                              "INSERT INTO swkon (Indkon, Indgko, Aktywny, Symbol, Nazwa, Indoso, Datazap) "
                              "SELECT i, 1, 1, 'K' || i, 'Kontrahent numer ' || i, 'AD', '2024-01-01 00:00:00' FROM n"));
    int poczt = 0;
    // Replaces the sending of mail with a counter. The count must stay 0, as a stopped PDF must
    // not reach the mail step.
    platform::mail::setComposer([&](const platform::mail::Message &, platform::mail::Route, const QByteArray &) {
        ++poczt;
        return true;
    });
    QStringList komunikaty;
    core::KomunikatPresenterSet([&komunikaty](core::MessageBox::Icon, const QString &, const QString &text,
                                              core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        komunikaty << text;
        return core::MessageBox::Yes;
    });
    // The working folder is a global, so it is remembered, pointed at the test's own folder and
    // put back by the guard, which holds the old path by value.
    const QString roboczy = core::FolderRoboczy;
    core::FolderRoboczy = m_env->dir();
    const auto porzadek = qScopeGuard([roboczy] {
        core::KomunikatPresenterSet({});
        forms_common::DlugaPraca::KrokTestowy() = {};
        platform::mail::setComposer({});
        core::FolderRoboczy = roboczy;
    });
    main_window::mdiMenu mdi;
    mdi.setComboDatabase(&db);
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    Lista lista(QStringLiteral("Kontrahenci"), raportytest::listy(QStringLiteral("karSWKON"))->zapytanie,
                QStringLiteral("karSWKON"));
    reports::ReportPrint(&mdi, QStringLiteral("WIKON"), QStringLiteral("SWKON"), QStringLiteral("Wydruk - kontrahenci"),
                         {1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                          QStringLiteral("Nie zamykaj okna")});
    QPointer<reports::rapPrint> d = reports::rapPrint::Otwarty();
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    d->UstawPrintSzablony(QStringLiteral("Raport"));
    d->setSzablon(QStringLiteral("rapSWKON1"));
    int kroki = 0;
    // Counts every step, without telling preparation from output by the status text as the other
    // two tests do, so Esc comes at the second step of either kind.
    forms_common::DlugaPraca::KrokTestowy() = [&](forms_common::DlugaPraca &) {
        if (++kroki == 2)
            fixture::klawiszOknem(d, Qt::Key_Escape);
    };
    QVERIFY(fixture::kliknijOknem(d->cmdWyslij));
    forms_common::DlugaPraca::KrokTestowy() = {};
    QVERIFY(kroki >= 2);
    // The whole text is compared, because its second half is the point: with no earlier file it
    // must say that none was written.
    QCOMPARE(mdi.statusPanel(1)->text(), QStringLiteral("Przerwano eksport raportu; plik nie został zapisany."));
    QCOMPARE(poczt, 0);
    // Nothing is filtered out here, unlike in the other tests: the file is new, so even the
    // question about replacing it must not appear.
    QCOMPARE(komunikaty, QStringList());
    QVERIFY(fixture::kliknijOknem(d->cmdAnuluj));
    QTRY_VERIFY(!d);
}

// Creates the QApplication the windows need and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstDrukowanie)
#include "tst_drukowanie.moc"
