// The report style dialog and the printer margins dialog, driven as a user
// drives them: what they show on opening, what "OK" stores and what
// "Anuluj" leaves as it was.

#include "raportytest.h"

#include "core/baza.h"
#include "core/logowanie.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "fixtures/zalogowany.h"
#include "platform/controls/wolcolor.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolupdown.h"
#include "reports/rapExport.h"
#include "reports/rapIdent.h"
#include "reports/rapParMargin.h"
#include "reports/rapParStyl.h"
#include "reports/rapPrint.h"
#include "reports/wydruk.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <optional>

using namespace reports;

// The tests share program-wide settings: the list of printers, the current printer and the style
// that RapStyl() returns. init() sets them up and cleanup() clears them, so a test may change them
// freely.
class TstRapDialogi : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void elementRozbij_data();
    void elementRozbij();
    void stylOtwarcie();
    void stylZmianaIZapis();
    void stylAnulujIStandard();
    void stylTylkoOdczyt();
    void tylkoOdczytZKontekstu_data();
    void tylkoOdczytZKontekstu();
    void szkicIMarginesPrawy();
    void marginesyDialog();
    void marginesyBezDrukarek();

private:
    QString par(const char *klucz);
    void kliknijStandard(rapParStyl &d);
    std::optional<fixture::Zalogowany> m_zalogowany;   // the level and the registers, put back after each test
    // Owns the database on which m_kontekst is built, so it has to live longer than the context.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<raportytest::KontekstRaportu> m_kontekst;
};

// Order matters: the database must exist and be filled before the context is made from it, and the
// user's level is set before a window can ask for it. If the database cannot be made, the check
// ends init() and Qt Test skips the test itself.
void TstRapDialogi::init()
{
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    raportytest::wypelnij(m_env->db());
    m_zalogowany->poziom(QStringLiteral("E+W"));
    m_kontekst = std::make_unique<raportytest::KontekstRaportu>(m_env->db());
    RapStylZapomnij();
    // Replaces the source of printers, so the tests do not depend on those installed. One page is
    // upright with its last four values zero, the other lies on its side with them above zero;
    // marginesyDialog tells the two apart by the shape of the sheet and by picPapier->lewa.
    DrukarkiMarginesow() = [] {
        return std::vector<StronaDrukarki>{{QStringLiteral("Biuro"), 11906, 16838, 0, 0, 0, 0},
                                           {QStringLiteral("Kopiarka"), 16838, 11906, 300, 200, 300, 200}};
    };
    rapPrint::DrukarkaBiezaca() = QStringLiteral("Biuro");
}

// The context goes before the database it was built on. The replaced printer source is emptied as
// well, so that nothing set here reaches the next test.
void TstRapDialogi::cleanup()
{
    DrukarkiMarginesow() = {};
    rapPrint::DrukarkaBiezaca().clear();
    RapStylZapomnij();
    m_kontekst.reset();
    m_zalogowany.reset();
    m_env.reset();
}

// A null result is turned into "<brak>", which keeps it apart from a stored empty text. A test
// expecting an empty string therefore proves that the key really holds one.
QString TstRapDialogi::par(const char *klucz)
{
    const QVariant v = m_env->db().scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"),
                                          {QString::fromLatin1(klucz)});
    return v.isNull() ? QStringLiteral("<brak>") : v.toString();
}

// Clicks near the left edge, where the box itself is drawn. The default target is the middle of
// the widget, and a check box wider than its label ignores a click there.
void TstRapDialogi::kliknijStandard(rapParStyl &d)
{
    QTest::mouseClick(d.cbStandard, Qt::LeftButton, {}, QPoint(8, d.cbStandard->height() / 2));
}

// The text holds bold, italic, underline and colour in that order, and the parts that are absent
// come out as 0.
void TstRapDialogi::elementRozbij_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("kolor");
    QTest::newRow("pusty") << "" << 0 << 0 << 0 << 0;
    // One part without a comma is not taken as bold: the whole text counts as empty.
    QTest::newRow("bez przecinka") << "1" << 0 << 0 << 0 << 0;
    QTest::newRow("dwie czesci") << "1,1" << 1 << 1 << 0 << 0;
    QTest::newRow("trzy czesci") << "1,0,1" << 1 << 0 << 1 << 0;
    QTest::newRow("pelny") << "1,0,1,255" << 1 << 0 << 1 << 255;
    // Colours may be negative, so the sign has to survive the reading; this is the number stored
    // for the automatic frame colour in stylZmianaIZapis.
    QTest::newRow("kolor systemowy") << "0,0,0,-2147483642" << 0 << 0 << 0 << -2147483642;
    // Each part is read as far as its digits go: "x" gives 0, "2y" gives 2, " 1 " gives 1 despite
    // the blanks, and "12ab" gives 12.
    QTest::newRow("smieci") << "x,2y, 1 ,12ab" << 0 << 2 << 1 << 12;
}

void TstRapDialogi::elementRozbij()
{
    QFETCH(QString, tekst);
    const ElementStyl e = ElementRozbij(tekst);
    QCOMPARE(e.bold, QTest::currentDataTag() == QByteArray("smieci") ? 0 : e.bold);
    QFETCH(int, b);
    QFETCH(int, i);
    QFETCH(int, u);
    QFETCH(int, kolor);
    QCOMPARE(e.bold, b);
    QCOMPARE(e.italic, i);
    QCOMPARE(e.underline, u);
    QCOMPARE(e.kolor, kolor);
    // Only complete texts starting with a digit are put together and split again, here "pelny" and
    // "kolor systemowy". The emptiness test comes first because at(0) needs a character.
    if (!tekst.isEmpty() && tekst.count(QLatin1Char(',')) == 3 && tekst.at(0).isDigit())
        QCOMPARE(ElementRozbij(ElementZloz(e)), e);
    // The three values fit a tenth of the thickness with a lower limit of one pixel: 70 gives 7,
    // and 0 still gives a visible line.
    QCOMPARE(StylGruboscPiksele(0), 1);
    QCOMPARE(StylGruboscPiksele(10), 1);
    QCOMPARE(StylGruboscPiksele(70), 7);
}

// A database whose style was never saved: "Standard" on, the stored
// defaults shown, the keys inserted with their defaults.
void TstRapDialogi::stylOtwarcie()
{
    rapParStyl d(m_env->db(), nullptr);
    d.show();
    // The window has to be on screen before mouse clicks are sent to its controls.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.cbStandard->isChecked());
    // value() is the code behind the chosen entry and text() the label the user sees; the tests
    // use both.
    QCOMPARE(d.cmbObraStylLini->value().toInt(), 1);
    QCOMPARE(d.cmbLogoMiejsce->text(), QStringLiteral("W lewym rogu"));
    QCOMPARE(d.cmbObraBrubLini->text(), QStringLiteral("Włos"));
    QCOMPARE(par("RapStandard"), QStringLiteral("1"));
    QCOMPARE(par("RapRamKolTla"), QStringLiteral("16777215"));
    QCOMPARE(d.listElementy->count(), 13);
    QCOMPARE(d.listElementy->currentItem()->text(), QStringLiteral("Nagłówek raportu"));
    // Choosing elements one after another changes nothing.
    for (int i = 0; i < 13; ++i)
        d.listElementy->setCurrentRow(i);
    // Selecting an element loads its properties into the controls. That loading must not count as
    // a change by the user, or browsing the list would clear "Standard" and write texts into the
    // elements.
    QVERIFY(d.cbStandard->isChecked());
    for (const QString &e : d.styl().elementy)
        QCOMPARE(e, QString());
    // The sample page shows and hides.
    QVERIFY(!d.podgladWidoczny());
    QTest::mouseClick(d.cmdPodglad, Qt::LeftButton);
    QVERIFY(d.podgladWidoczny());
    QCOMPARE(d.cmdPodglad->text(), QStringLiteral("<< Podgląd"));
    // Pictures of both tabs are saved only when the variable names a folder. The result of saving
    // is not checked, so a failed picture does not fail the test.
    if (qEnvironmentVariableIsSet("PELIKOR_SHOTS")) {
        d.tab->setCurrentIndex(0);
        d.grab().save(qEnvironmentVariable("PELIKOR_SHOTS") + QStringLiteral("/rapParStyl1.png"));
        d.tab->setCurrentIndex(1);
        d.grab().save(qEnvironmentVariable("PELIKOR_SHOTS") + QStringLiteral("/rapParStyl2.png"));
    }
    QTest::mouseClick(d.cmdPodglad, Qt::LeftButton);
    QVERIFY(!d.podgladWidoczny());
    QCOMPARE(d.cmdPodglad->text(), QStringLiteral("Podgląd >>"));
}

// A change clears "Standard"; "OK" stores "0" and the whole record; the
// automatic frame colour is the window-frame code, an automatic element
// colour 1; the logo place moves the sample's texts.
void TstRapDialogi::stylZmianaIZapis()
{
    rapParStyl d(m_env->db(), nullptr);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.colObraKolLini->choose(platform::controls::WolColor::kAutomatic);
    QVERIFY(!d.cbStandard->isChecked());
    QCOMPARE(d.styl().RapRamKolLini, kKolorRamkiOkna);
    d.cmbObraBrubLini->setValue(70);
    QCOMPARE(d.styl().RapRamGrub, 70);
    d.cmbLogoMiejsce->setValue(QStringLiteral("Prawy"));
    QCOMPARE(d.picStrona->logoX(), 1500);
    QCOMPARE(d.picStrona->tekstyX(), 150);
    d.cmbLogoMiejsce->setValue(QString());
    QCOMPARE(d.styl().RapLogoMiejsce, QString());
    // The row in the list is also the index in elementy: row 3 is later found under RapElePodtytul
    // and row 2 under RapEleTytulRap.
    d.listElementy->setCurrentRow(3);
    d.colWlasKolor->choose(platform::controls::WolColor::kAutomatic);
    // Setting one property writes all four parts, so the untouched ones appear as zeros.
    QCOMPARE(d.styl().elementy[3], QStringLiteral("0,0,0,1"));
    d.listElementy->setCurrentRow(2);
    QTest::mouseClick(d.cbWlasBold, Qt::LeftButton);
    QTest::mouseClick(d.cbWlasUnder, Qt::LeftButton);
    d.colWlasKolor->choose(255);
    QCOMPARE(d.styl().elementy[2], QStringLiteral("1,0,1,255"));
    QVERIFY(d.txtWlasWidok->font().bold() && d.txtWlasWidok->font().underline());
    QTest::mouseClick(d.cmdZapisz, Qt::LeftButton);
    // "OK" must also close the dialog as accepted, which is how its caller learns that something
    // was stored.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(par("RapStandard"), QStringLiteral("0"));
    QCOMPARE(par("RapRamKolLini"), QStringLiteral("-2147483642"));
    QCOMPARE(par("RapRamGrub"), QStringLiteral("70"));
    QCOMPARE(par("RapLogoMiejsce"), QString());
    QCOMPARE(par("RapElePodtytul"), QStringLiteral("0,0,0,1"));
    QCOMPARE(par("RapEleTytulRap"), QStringLiteral("1,0,1,255"));
    // An element nobody touched stays an empty text and is not filled in as "0,0,0,0".
    QCOMPARE(par("RapEleNaglowek"), QString());
    // The next opening shows what was stored.
    rapParStyl e(m_env->db(), nullptr);
    // This dialog is never shown: its controls are already filled when the constructor returns.
    QVERIFY(!e.cbStandard->isChecked());
    // The stored 70 appears as 3.5 points, twenty units to the point.
    QCOMPARE(e.cmbObraBrubLini->text(), QStringLiteral("3.5 pkt"));
    QCOMPARE(e.cmbLogoMiejsce->text(), QStringLiteral("(brak)"));
}

// "Anuluj" stores nothing and leaves the style printing uses; "Standard"
// on and "OK" stores only RapStandard, and turning it off shows the stored
// values again.
void TstRapDialogi::stylAnulujIStandard()
{
    platform::db::Database &db = m_env->db();
    // The first read puts the keys into the table, because an UPDATE finds no row to change
    // without them. The second read, after the loop, brings the changed values into RapStyl().
    RepStyleRead(db, RapStyl());
    for (const char *k : {"RapStandard", "RapLinieStyl"})
        db.execute(QStringLiteral("UPDATE dbpar SET wartosc = ? WHERE Indpar = ?"),
                   {QString::fromLatin1(k) == QLatin1String("RapStandard") ? QStringLiteral("0") : QStringLiteral("3"),
                    QString::fromLatin1(k)});
    RepStyleRead(db, RapStyl());
    {
        rapParStyl d(db, nullptr);
        QVERIFY(!d.cbStandard->isChecked());
        QCOMPARE(d.cmbLinieStyl->text(), QStringLiteral("Przerywana"));
        // These changes go to the dialog's own copy of the style. After "Anuluj" both the table
        // and RapStyl() must still have line style 3, and RapStyl() the colour 0.
        d.cmbLinieStyl->setValue(4);
        d.colLinie->choose(255);
        QTest::mouseClick(d.cmdAnuluj, Qt::LeftButton);
    }
    QCOMPARE(par("RapLinieStyl"), QStringLiteral("3"));
    QCOMPARE(RapStyl().RapLinieStyl, 3);
    QCOMPARE(RapStyl().RapLinieKolor, 0);
    {
        rapParStyl d(db, nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Turning "Standard" on replaces what the controls show with the built-in style, a solid
        // line here, while the table keeps its 3.
        kliknijStandard(d);
        QVERIFY(d.cbStandard->isChecked());
        QCOMPARE(d.cmbLinieStyl->text(), QStringLiteral("Ciągła"));
        QCOMPARE(d.styl().elementy[1], QStringLiteral("1,0,0,0"));
        QTest::mouseClick(d.cmdZapisz, Qt::LeftButton);
    }
    QCOMPARE(par("RapStandard"), QStringLiteral("1"));
    QCOMPARE(par("RapLinieStyl"), QStringLiteral("3"));
    QCOMPARE(par("RapEleIdentRap"), QString());
    {
        rapParStyl d(db, nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.cbStandard->isChecked());
        // Reopened with "Standard" already on, the dialog shows the stored line style and not the
        // built-in one; the built-in values appear only when the switch is turned on by hand.
        QCOMPARE(d.cmbLinieStyl->text(), QStringLiteral("Przerywana"));
        kliknijStandard(d);
        QVERIFY(!d.cbStandard->isChecked());
        QCOMPARE(d.cmbLinieStyl->text(), QStringLiteral("Przerywana"));
        // The space bar works the switch too.
        d.cbStandard->setFocus();
        QTest::keyClick(d.cbStandard, Qt::Key_Space);
        QVERIFY(d.cbStandard->isChecked());
    }
}

void TstRapDialogi::stylTylkoOdczyt()
{
    // Set before the dialog is built, since the state of the button is checked straight after
    // construction.
    m_kontekst->kontekst.widokTylko = true;
    rapParStyl d(m_env->db(), nullptr);
    QVERIFY(!d.cmdZapisz->isEnabled());
    // The handler is called directly because a disabled button would swallow a click.
    d.cmdZapisz_Click();
    QCOMPARE(par("RapStandard"), QStringLiteral("1"));
}

// Whether the print windows may change what they keep in the database (the
// style, the templates' identifiers, the export's file name) is the window
// context's answer, the one every window gets: a user of level "P", a
// database marked read-only in the list of databases and a user who may no
// longer log in all only view.
void TstRapDialogi::tylkoOdczytZKontekstu_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<bool>("wpisTylkoOdczyt");
    QTest::addColumn<bool>("aktywny");
    QTest::addColumn<bool>("zmiany");

    // Changes are allowed only in this row; each of the others alters one condition, which alone
    // is enough to forbid them.
    QTest::newRow("może zmieniać") << "E+W" << false << true << true;
    QTest::newRow("poziom P") << "P" << false << true << false;
    QTest::newRow("baza tylko do odczytu na liście") << "E+W" << true << true << false;
    QTest::newRow("użytkownik nieaktywny") << "E+W" << false << false << false;
}

void TstRapDialogi::tylkoOdczytZKontekstu()
{
    QFETCH(QString, poziom);
    QFETCH(bool, wpisTylkoOdczyt);
    QFETCH(bool, aktywny);
    QFETCH(bool, zmiany);
    // The running program's own context, logged in as the case says.
    m_kontekst.reset();
    OknoTest okno;
    // Opens the same database file a second time, as the program does. m_env keeps its own
    // connection, through which the results are read afterwards.
    QVERIFY(core::BaseConnect(m_env->databasePath(), QString(), false, false));
    // A failed QCOMPARE leaves the function by return, so the disconnecting is tied to the scope
    // and happens on that path too.
    const auto wyloguj = qScopeGuard([] {
        core::BaseDisconnect();
        core::BazaLista.clear();
    });
    core::BazaLista = {{QStringLiteral("Firma"), m_env->databasePath(), QString(), wpisTylkoOdczyt,
                        QStringLiteral("JK")}};
    m_zalogowany->uzytkownik(QStringLiteral("JK"), poziom, aktywny);
    platform::db::Database &db = core::BazaOkien();
    // Compares addresses: the windows must be given the program's own database object, not merely
    // one with the same content.
    QCOMPARE(&db, &core::BazaDb);
    // Counts the rows of a key through the connection of m_env, so it sees what has reached the
    // database and not what a window only remembers.
    const auto zapisane = [this](const char *klucz) {
        return m_env->db()
            .scalar(QStringLiteral("SELECT count(*) FROM dbpar WHERE Indpar = ?"), {QString::fromLatin1(klucz)})
            .toInt();
    };

    {
        rapParStyl d(db, nullptr);
        QCOMPARE(d.cmdZapisz->isEnabled(), zmiany);
    }
    {
        rapIdent d(db, nullptr);
        // Reading an identifier already inserts its key when changes are allowed, so the count is
        // 1 without any click on "OK".
        d.OdczytIdent(QStringLiteral("Dokument kasowy"), QStringLiteral("rapDOKKP1"));
        QCOMPARE(d.cmdZapisz->isEnabled(), zmiany);
        QCOMPARE(zapisane("rapDOKKP1"), zmiany ? 1 : 0);
    }
    {
        rapExport e(db, [](bool) { return true; }, nullptr);
        // The name is offered in every case; only the storing of it depends on the right to
        // change. The key contains the user's login, JK.
        QCOMPARE(e.bazowaNazwa(), QStringLiteral("Raport"));
        QCOMPARE(zapisane("rapJKExpPlik"), zmiany ? 1 : 0);
    }
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    const ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("DOKRK"), {}, QStringLiteral("x"),
                                              {1, QStringLiteral("1/2024")});
    // The report must be created for a user who only views, too; what is held back is the entry
    // for its template.
    QVERIFY(RaportUtworz(db, z, QStringLiteral("rapDOKRK1"), o).raport);
    QCOMPARE(zapisane("rapDOKRK1"), zmiany ? 1 : 0);
}

void TstRapDialogi::szkicIMarginesPrawy()
{
    // The page is scaled to the side that limits it, then centred. Upright: 1815 * 11906 / 16838
    // gives a width of 1283, and (2115 - 1283) / 2 leaves 416 on the left. On its side: 2115 *
    // 11906 / 16838 gives a height of 1495, and (1815 - 1495) / 2 leaves 160 at the top.
    const QRect obszar(0, 0, 2115, 1815);
    // Portrait: the full height, centred across.
    QCOMPARE(SzkicDopasuj(obszar, 11906, 16838), QRect(416, 0, 1283, 1815));
    // Landscape: the full width, centred down.
    QCOMPARE(SzkicDopasuj(obszar, 16838, 11906), QRect(0, 160, 2115, 1495));
    QCOMPARE(SzerokoscSzablonu(QStringLiteral("A4")), 10490);
    // The right margin is what the paper leaves beside the template and the left margin, cut to a
    // whole number: 20 leaves 4 and 15 leaves 9, both adding up to 24. Too wide a left margin
    // gives 0 and not a negative number, and the result stops at 999.
    QCOMPARE(MarginesPrawy(11906, 10490, 20), 4);
    QCOMPARE(MarginesPrawy(11906, 10490, 15), 9);
    QCOMPARE(MarginesPrawy(11906, 10490, 300), 0);
    QCOMPARE(MarginesPrawy(200000, 0, 0), 999);
}

void TstRapDialogi::marginesyDialog()
{
    {
        // No stored entry: "Standard" on, 15/15/15, "OK" unavailable.
        rapParMargin d(nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.cmbPrinter->currentText(), QStringLiteral("Biuro"));
        QVERIFY(d.cbStandard->isChecked());
        QCOMPARE(d.upGorny->value(), 15);
        QCOMPARE(d.upLewy->value(), 15);
        // Calculated, not stored: the same 9 that MarginesPrawy gives for this paper width, the A4
        // template and a left margin of 15.
        QCOMPARE(d.upPrawy->value(), 9);
        QVERIFY(!d.cmdZapisz->isEnabled());
        QVERIFY(d.picPapier->strona.height() > d.picPapier->strona.width());
        QCOMPARE(d.picPapier->lewa, 0.0);
        // Another printer chosen, then "Anuluj": nothing stored, the
        // program's printer stays.
        d.cmbPrinter->setCurrentIndex(1);
        QVERIFY(d.picPapier->strona.width() > d.picPapier->strona.height());
        QVERIFY(d.picPapier->lewa > 0);
        // Choosing another printer is a change in itself and is enough to make "OK" available.
        QVERIFY(d.cmdZapisz->isEnabled());
        d.upLewy->setValue(30);
        QTest::mouseClick(d.cmdAnuluj, Qt::LeftButton);
        QCOMPARE(rapPrint::DrukarkaBiezaca(), QStringLiteral("Biuro"));
        int st = -1, g = 0, dl = 0, l = 0;
        // The read returns false when the printer has no entry for this width, which shows that
        // "Anuluj" did not create one.
        QVERIFY(!core::RegPrintKeyRead(QStringLiteral("Kopiarka"), QStringLiteral("A4"), st, g, dl, l));
    }
    // After the printer and the width come the "Standard" flag, then the top, bottom and left
    // margins; the right one is not stored.
    core::RegPrintKeySave(QStringLiteral("Kopiarka"), QStringLiteral("A4"), 0, 10, 12, 25);
    {
        rapParMargin d(nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Selecting the printer loads its own entry, so 10, 12 and 25 replace the default
        // fifteens.
        d.cmbPrinter->setCurrentIndex(1);
        QVERIFY(!d.cbStandard->isChecked());
        QCOMPARE(d.upGorny->value(), 10);
        QCOMPARE(d.upDolny->value(), 12);
        QCOMPARE(d.upLewy->value(), 25);
        // "Standard" gives 15/15/15; a changed margin clears it again.
        QTest::mouseClick(d.cbStandard, Qt::LeftButton, {}, QPoint(8, d.cbStandard->height() / 2));
        QVERIFY(d.cbStandard->isChecked());
        QCOMPARE(d.upLewy->value(), 15);
        d.upGorny->setValue(20);
        QVERIFY(!d.cbStandard->isChecked());
        if (qEnvironmentVariableIsSet("PELIKOR_SHOTS"))
            d.grab().save(qEnvironmentVariable("PELIKOR_SHOTS") + QStringLiteral("/rapParMargin.png"));
        QTest::mouseClick(d.cmdZapisz, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // "OK" also makes the chosen printer the current one of the program, which "Anuluj" above
        // did not.
        QCOMPARE(rapPrint::DrukarkaBiezaca(), QStringLiteral("Kopiarka"));
    }
    int st = -1, g = 0, dl = 0, l = 0;
    core::RegPrintKeyRead(QStringLiteral("Kopiarka"), QStringLiteral("A4"), st, g, dl, l);
    // The switch had set all margins to 15 and only the top one was changed afterwards, so 20, 15
    // and 15 are stored with the flag at 0; nothing of the earlier 10, 12 and 25 remains.
    QCOMPARE(QList<int>({st, g, dl, l}), QList<int>({0, 20, 15, 15}));
    // The width "15" is an entry of its own.
    rapParMargin d(nullptr);
    // Entries are kept per printer and template width, so the margins saved for A4 do not apply
    // here and "Standard" comes on again.
    d.cmbSzerSzab->setValue(QStringLiteral("15"));
    QVERIFY(d.cbStandard->isChecked());
}

void TstRapDialogi::marginesyBezDrukarek()
{
    // Replaces the two printers from init() before the dialog is built. With none to choose, the
    // dialog must still open, with its margin fields and "OK" disabled and no sheet drawn.
    DrukarkiMarginesow() = [] { return std::vector<StronaDrukarki>{}; };
    rapParMargin d(nullptr);
    QCOMPARE(d.cmbPrinter->count(), 0);
    QVERIFY(!d.upGorny->isEnabled() && !d.upLewy->isEnabled());
    QVERIFY(!d.picPapier->rysuj);
    QVERIFY(!d.cmdZapisz->isEnabled());
}

// Creates a full QApplication, which the widgets need.
QTEST_MAIN(TstRapDialogi)
#include "tst_rapdialogi.moc"
