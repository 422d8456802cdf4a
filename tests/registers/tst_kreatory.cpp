// The register wizards: the roads through their pages, the page checks,
// the sample numbers, creating each kind of register (a name taken in
// another letter case refused), handing a register to its parameters, and
// deleting a register with everything it holds, or nothing.
#include "core/parametrtest.h"
#include "fixtures/wejsciewpracy.h"
#include "registers/forms/kreRejBank.h"
#include "registers/forms/kreRejKasa.h"
#include "registers/forms/kreRejPbk.h"
#include "platform/controls/wollist.h"
#include "registers/kreatorrej.h"
#include "registersfixture.h"
#include "regformsfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace registers;

namespace {

// Builds the wizard for one kind of register and hands it over through the common base, so a test
// can drive all three alike. The caller owns it, and the window goes away with the pointer. Tests
// that need a kind's own fields cast the result back to kreRejKasa, kreRejBank or kreRejPbk.
std::unique_ptr<kreRej> otworz(RegFormsEnv &f, RodzajRejestru r)
{
    std::unique_ptr<kreRej> w;
    switch (r) {
    case RodzajRejestru::Kasa: w = std::make_unique<kreRejKasa>(f.db()); break;
    case RodzajRejestru::Bank: w = std::make_unique<kreRejBank>(f.db()); break;
    case RodzajRejestru::Pbk: w = std::make_unique<kreRejPbk>(f.db()); break;
    }
    // The wizard's "today" is pinned, since the sample numbers are made from it: with 10 March
    // 2024 sampleNumbers can expect 1/03/24 and 3/04/24 on whatever day the test runs.
    w->setDzis(QDate(2024, 3, 10));
    w->show();
    return w;
}

// Adds an own bank account and returns its key, which the tests then use as Indrch and as the
// value to choose in the account combo. The key is read straight after the insert, because a later
// insert on the same connection would replace it.
qint32 addAccount(platform::db::Database &db, const QString &name, const QString &number)
{
    db.execute("INSERT INTO swrch (nazwa, Bank, Rachunek, RachLk, RachBank) VALUES (?, 'Bank', ?, '', '')",
               {name, number});
    return qint32(db.lastInsertId());
}

// Adds a bank statement as one badok header and the asked number of bapoz lines, tied to it by
// Indrba and Numer. Positions run from 1, so lines = 2 gives positions 1 and 2, and 0 gives a bare
// header. Each line carries 10000 in Ma, which deleteWritesBackPaidAmounts overwrites with its own
// amounts.
void addStatement(platform::db::Database &db, qint32 rejestr, const QString &numer, int lines, bool closed = false)
{
    db.execute("INSERT INTO badok (Indrba, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, Indoso, Datazap, wskzam) "
               "VALUES (?, ?, '2024-01-10', 1, 2024, 0, 0, 'AD', '2024-01-10 10:00:00', ?)",
               {rejestr, numer, closed});
    for (int i = 1; i <= lines; ++i)
        db.execute("INSERT INTO bapoz (Indrba, Numer, Pozycja, Data, Indopb, Ma, miesiac, rok) "
                   "VALUES (?, ?, ?, '2024-01-10', 1, 10000, 1, 2024)",
                   {rejestr, numer, i});
}

// Adds only the report header, with no cash document behind it. deleteAsks relies on that to get a
// register holding a report and nothing else. The pair of register and Numer tells reports apart,
// so two registers may both have a report "1".
void addReport(platform::db::Database &db, qint32 rejestr, const QString &numer)
{
    db.execute("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, Indoso, Datazap) "
               "VALUES (?, ?, '2024-01-31', 1, 2024, 0, 0, 'AD', '2024-01-31 10:00:00')",
               {rejestr, numer});
}

// Reads a single number from the first value of a query. Besides counting rows it also fetches a
// key, as createCash does for the operation of kind KW.
qint64 count(RegFormsEnv &f, const QString &sql, const platform::db::Params &p = {})
{
    return f.scalar(sql, p).toLongLong();
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared; initTestCase runs once before
// them, and a slot ending in _data fills the table of rows for the test of the same name. Each
// test builds its own RegFormsEnv and puts in the rows it needs, so no test depends on what
// another left, and the expected keys 1 and 2 hold in each of them.
class TstKreatory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void roads_data();
    void roads();
    void numberChecks_data();
    void numberChecks();
    void sampleNumbers();
    void createCash();
    void continuityByKeyboard();
    void createBank();
    void createTransfer();
    void duplicateName_data();
    void duplicateName();
    void directionMarkInName_data();
    void directionMarkInName();
    void cancelWritesNothing();
    void modifyHandsOver();
    void deleteCash();
    void inputDuringTheDeletion();
    void deleteAsks_data();
    void deleteAsks();
    void deleteRollsBack();
    void deleteNeedsEditRight_data();
    void deleteNeedsEditRight();
    void deleteChecksLevelAndAccess_data();
    void deleteChecksLevelAndAccess();
    void createNeedsRight_data();
    void createNeedsRight();
    void deleteWritesBackPaidAmounts_data();
    void deleteWritesBackPaidAmounts();
    void deleteClosedMonthsAsksAgain();
    void deleteBank();
    void listsNamesWithKind();
    void listLeavesHiddenOut_data();
    void listLeavesHiddenOut();
    void listTexts();
};

void TstKreatory::initTestCase()
{
    // The application font is what widgets made later start from, so it is set here, before the
    // first wizard is built, and the layouts and pictures do not follow the desktop's own font.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

// Each row: the wizard, the start option, the buttons pressed ("D" Dalej,
// "W" Wstecz) and the page after each press; then the captions that end it.
void TstKreatory::roads_data()
{
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<QString>("opcja");
    QTest::addColumn<QString>("klawisze");
    QTest::addColumn<QStringList>("plansze");
    QTest::addColumn<QString>("dalej");
    QTest::addColumn<bool>("wstecz");
    QTest::addColumn<QString>("tytul");
    // The full road of a new register, shared by the cash and transfer rows. A row must name
    // exactly one page for each letter of its buttons, because roads reads both lists with the
    // same index: six times D goes with these six pages. The bank rows spell out their own list,
    // as that wizard goes from NumSklad straight to Sprawdz.
    const QStringList nowa{"Nowy", "Dokumenty", "NumCiaglosc", "NumSklad", "Poczatkowe", "Sprawdz"};
    QTest::newRow("kasa: nowy") << int(RodzajRejestru::Kasa) << "opNowy" << "DDDDDD" << nowa << "Utwórz" << true
                                << "Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr "
                                   "kasowy.";
    // Twelve presses, six forward and six back. The way back passes the same pages in reverse and
    // ends on Start, where Wstecz is hidden, the forward button reads Dalej again instead of
    // Utwórz, and the start title returns.
    QTest::newRow("kasa: nowy i z powrotem")
        << int(RodzajRejestru::Kasa) << "opNowy" << "DDDDDDWWWWWW"
        << nowa + QStringList{"Poczatkowe", "NumSklad", "NumCiaglosc", "Dokumenty", "Nowy", "Start"} << "Dalej >"
        << false << QString(kreRej::kTytulStart);
    QTest::newRow("kasa: rodzaj wstecz")
        << int(RodzajRejestru::Kasa) << "opNowy" << "DDDW" << QStringList{"Nowy", "Dokumenty", "NumCiaglosc", "Dokumenty"}
        << "Dalej >" << true << "Wybierz rodzaj rejstru. Kliknij Dalej > aby przejść do następnej planszy.";
    // Five presses are enough here: the page Poczatkowe is left out, so the fifth one already
    // lands on Sprawdz and turns the button into Utwórz.
    QTest::newRow("bank: nowy bez ustawień początkowych")
        << int(RodzajRejestru::Bank) << "opNowy" << "DDDDD"
        << QStringList{"Nowy", "Dokumenty", "NumCiaglosc", "NumSklad", "Sprawdz"} << "Utwórz" << true
        << "Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr wyciągów bankowych.";
    QTest::newRow("bank: wstecz ze sprawdzenia")
        << int(RodzajRejestru::Bank) << "opNowy" << "DDDDDW"
        << QStringList{"Nowy", "Dokumenty", "NumCiaglosc", "NumSklad", "Sprawdz", "NumSklad"} << "Dalej >" << true
        << "Określ budowę numeru dokumentu. Kliknij Dalej > aby przejść do następnej planszy.";
    QTest::newRow("przelewy: nowy") << int(RodzajRejestru::Pbk) << "opNowy" << "DDDDDD" << nowa << "Utwórz" << true
                                    << "Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy "
                                       "rejestr przelewów.";
    QTest::newRow("przelewy: nazwa wstecz")
        << int(RodzajRejestru::Pbk) << "opNowy" << "DDW" << QStringList{"Nowy", "Dokumenty", "Nowy"} << "Dalej >"
        << true
        << "Ten kreator pomoże Ci utworzyć nowy rejestr przelewów. Wprowadź nazwę rejestru. Kliknij Dalej > aby "
           "przejść do następnej planszy.";
    // Deleting and modifying take the same road in all three wizards, so the rows are made in a
    // loop; the kind's number is added to the name to keep the row names apart.
    for (int r : {int(RodzajRejestru::Kasa), int(RodzajRejestru::Bank), int(RodzajRejestru::Pbk)}) {
        const QByteArray n = QByteArray::number(r);
        // The title is left empty, which makes roads skip that comparison: the sentence names the
        // kind of register and so differs between the three wizards.
        QTest::newRow("usuń " + n) << r << "opUsun" << "DD" << QStringList{"Usun", "SprawdzUsun"} << "Usuń" << true
                                   << QString();
        QTest::newRow("usuń i wstecz " + n)
            << r << "opUsun" << "DDWW" << QStringList{"Usun", "SprawdzUsun", "Usun", "Start"} << "Dalej >" << false
            << QString(kreRej::kTytulStart);
        // Only one step forward is taken here, because a second Dalej with a register chosen
        // closes the wizard and hands the register over, as modifyHandsOver shows.
        QTest::newRow("modyfikuj i wstecz " + n)
            << r << "opModyfikuj" << "DW" << QStringList{"Modyfikuj", "Start"} << "Dalej >" << false
            << QString(kreRej::kTytulStart);
    }
}

void TstKreatory::roads()
{
    QFETCH(int, rodzaj);
    QFETCH(QString, opcja);
    QFETCH(QString, klawisze);
    QFETCH(QStringList, plansze);
    QFETCH(QString, dalej);
    QFETCH(bool, wstecz);
    QFETCH(QString, tytul);
    RegFormsEnv f;
    KontekstTest k;
    // One account and one register of each kind are there before the wizard opens: the bank wizard
    // does not leave Dokumenty without an account, and the deletion rows need a register with key
    // 1 to choose. These registers are empty, so no question about lost documents comes between
    // Usun and SprawdzUsun.
    const qint32 konto = addAccount(f.db(), "Główny", "");
    f.db().execute("INSERT INTO swrka (nazwa, NumAuto, NumSzablon) VALUES ('Kasa', 1, 'Numer')");
    f.db().execute("INSERT INTO swrba (nazwa, rodzaj, Indrch, NumAuto, NumSzablon) VALUES ('Bank', 'D', ?, 1, 'Numer')",
                   {konto});
    f.db().execute("INSERT INTO swrpb (nazwa, NumAuto, NumSzablon) VALUES ('Przelewy', 1, 'Numer')");
    auto w = otworz(f, RodzajRejestru(rodzaj));
    QCOMPARE(w->Plansza, QString("Start"));
    QVERIFY(!w->cmdWstecz->isVisible());
    // The column opcja holds the object name of the radio button, so these names in the form and
    // in the table have to change together.
    w->findChild<QRadioButton *>(opcja)->setChecked(true);
    // All that the pages ask for is filled in while Start is still shown. The loop below can then
    // be nothing but button presses, whichever road the row takes.
    w->txtNazwa->setText("Nowy rejestr");
    ComboUstaw(w->cmbRejestrUsun, 1);
    // The cast gives null for the other two wizards, so only the bank one has its account chosen.
    // The transfer wizard has an account combo as well, but goes on without a choice.
    if (auto *bank = qobject_cast<kreRejBank *>(w.get()))
        ComboUstaw(bank->cmbIndrch, konto);
    f.ask.odpowiedzi = {false};   // the bank wizard's number has no year: go on
    for (int i = 0; i < klawisze.size(); ++i) {
        QTest::mouseClick(klawisze[i] == 'D' ? w->cmdDalej : w->cmdWstecz, Qt::LeftButton);
        QCOMPARE(w->Plansza, plansze[i]);
        // Exactly the page's panel is shown.
        int shown = 0;
        // Panels are found by the prefix pbox of their object names. isVisible is true only when
        // the window itself is shown, so this count depends on otworz having called show. A page
        // whose panel lacks the prefix would give 0 here, and a panel left behind from the
        // previous page would give 2.
        for (QWidget *p : w->findChildren<QWidget *>(QRegularExpression("^pbox")))
            shown += p->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);
    }
    QCOMPARE(w->cmdDalej->text(), dalej);
    QCOMPARE(w->cmdWstecz->isVisible(), wstecz);
    if (!tytul.isEmpty())
        QCOMPARE(w->labTytul->text(), tytul);
    // The bank road may have asked about the missing year, so the list of messages cannot be
    // required to be empty. It is only searched for the refusal of a taken name.
    QVERIFY(f.boxes.shown.empty());
    QVERIFY(f.ask.texts().filter("istnieje").isEmpty());
}

void TstKreatory::numberChecks_data()
{
    QTest::addColumn<bool>("miesieczna");
    QTest::addColumn<QString>("s2");
    QTest::addColumn<QString>("s3");
    QTest::addColumn<bool>("zmienic");       // the answer to the year question
    QTest::addColumn<QStringList>("pokazane");
    QTest::addColumn<QString>("plansza");
    const QString mies = "Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać miesiąc. "
                         "Zmień postać numeru lub ciągłość numeracji i spróbuj ponownie.";
    const QString rok = "Numer nie zawiera roku. Jeżeli chcesz przechowywać w bazie dane z wielu lat wymagane jest, aby "
                        "w numerze dokumentu zawarty był rok. Chcesz zmienić postać numeru?";
    // The number has a year but no month, so monthly numbering refuses it. In the next row both
    // are missing, and still only the month message is expected: the month is checked first and
    // its refusal ends the step before the year question.
    QTest::newRow("miesięczna bez miesiąca") << true << "/Rok[2]" << "" << true << QStringList{mies} << "NumSklad";
    QTest::newRow("miesięczna bez niczego: tylko miesiąc") << true << "" << "" << true << QStringList{mies} << "NumSklad";
    // This row and the next differ only in the answer. With yes the user wants to change the
    // number and stays on NumSklad; with no the number without a year is accepted and Poczatkowe
    // follows.
    QTest::newRow("bez roku: zmienić") << false << "" << "" << true << QStringList{rok} << "NumSklad";
    QTest::newRow("bez roku: dalej") << false << "" << "" << false << QStringList{rok} << "Poczatkowe";
    QTest::newRow("miesiąc i rok") << true << "/Miesiąc" << "/Rok[4]" << true << QStringList{} << "Poczatkowe";
}

// Walks the cash wizard to the page where the number is composed, sets its second and third part,
// and presses Dalej once more to run the checks. The messages and the page reached then tell
// whether the number was refused, questioned or accepted.
void TstKreatory::numberChecks()
{
    QFETCH(bool, miesieczna);
    QFETCH(QString, s2);
    QFETCH(QString, s3);
    QFETCH(bool, zmienic);
    QFETCH(QStringList, pokazane);
    QFETCH(QString, plansza);
    RegFormsEnv f;
    auto w = otworz(f, RodzajRejestru::Kasa);
    w->txtNazwa->setText("Kasa");
    // Three steps lead from Start through Nowy and Dokumenty to NumCiaglosc. The choice of monthly
    // or yearly is made there, the fourth step opens NumSklad, and the fifth is the one under
    // test.
    for (int i = 0; i < 3; ++i)
        w->cmdDalej_Click();
    (miesieczna ? w->obNumMiesieczna : w->obNumRoczna)->setChecked(true);
    w->cmdDalej_Click();
    ComboUstaw(w->cmbNumS2, s2);
    ComboUstaw(w->cmbNumS3, s3);
    w->txtNumPo->setText("Rok");   // the free text never counts
    // The answer has to be waiting before the press, since the question is put and answered inside
    // that call. The rows with the month message or no message at all do not use it.
    f.ask.odpowiedzi = {zmienic};
    w->cmdDalej_Click();
    // The whole list is compared, so an extra message fails the row as well as a missing one.
    QCOMPARE(f.ask.texts(), pokazane);
    QCOMPARE(w->Plansza, plansza);
}

// Checks the samples first as a plain function, then in the label of the wizard. Two numbers are
// made for the given day and two for 28 days later: from 10 March the second date is 7 April,
// hence 03, 03, 04, 04. Yearly numbering counts on as 1, 2, 3, 4, while monthly numbering starts
// the second pair from 1 again.
void TstKreatory::sampleNumbers()
{
    const QDate d(2024, 3, 10);
    QCOMPARE(PrzykladoweNumery("Numer/Miesiąc/Rok[2]", false, d), QString("1/03/24; 2/03/24; 3/04/24; 4/04/24"));
    QCOMPARE(PrzykladoweNumery("Numer/Miesiąc/Rok[2]", true, d), QString("1/03/24; 2/03/24; 1/04/24; 2/04/24"));
    QCOMPARE(PrzykladoweNumery("Numer", false, d), QString("1; 2; 3; 4"));
    // 28 days after the 1st of a 31-day month is the same month.
    QCOMPARE(PrzykladoweNumery("Numer/Miesiąc", true, QDate(2024, 1, 1)), QString("1/01; 2/01; 1/01; 2/01"));

    RegFormsEnv f;
    // From here the same samples are read from the wizard's label. Before the page NumSklad has
    // been reached it holds only its heading, and the fourth Dalej fills it from the cash wizard's
    // preset number of month and two-digit year.
    auto w = otworz(f, RodzajRejestru::Kasa);
    w->txtNazwa->setText("Kasa");
    QCOMPARE(w->labPrzykNum->text(), QString("Przykład numeracji: "));
    for (int i = 0; i < 4; ++i)
        w->cmdDalej_Click();
    QCOMPARE(w->labPrzykNum->text(), QString("Przykładowe numery:\n1/03/24; 2/03/24; 3/04/24; 4/04/24"));
    // Each component and the text change the samples at once.
    QTest::keyClicks(w->txtNumPo, "K");
    // The typed letter is joined with a slash of its own: K gives 1/03/24/K.
    QCOMPARE(w->labPrzykNum->text(), QString("Przykładowe numery:\n1/03/24/K; 2/03/24/K; 3/04/24/K; 4/04/24/K"));
    // The second part changes from the month to the long year while the third stays the short
    // year, so March gives 1/2024/24/K. With the month gone, all four samples differ only in their
    // counter.
    ComboUstaw(w->cmbNumS2, "/Rok[4]");
    QCOMPARE(w->labPrzykNum->text(),
             QString("Przykładowe numery:\n1/2024/24/K; 2/2024/24/K; 3/2024/24/K; 4/2024/24/K"));
}

// Takes a cash register through the whole wizard with choices that differ from the presets, then
// compares three views of it: the summary before creating, the stored row, and the next number
// given out for the new register. Display names belong to the summary and codes to the row, for
// example "Kasa wyda" against KW.
void TstKreatory::createCash()
{
    RegFormsEnv f;
    KontekstTest k;
    // One operation of each kind is added, so that the filter on the start page has something to
    // leave out. The key of the KW one is looked up rather than assumed.
    f.db().execute("INSERT INTO swopk (nazwa, rodzaj) VALUES ('Wpłata', 'KP'), ('Wypłata zaliczki', 'KW')");
    const qint64 kw = count(f, "SELECT indopk FROM swopk WHERE rodzaj = 'KW'");
    auto w = otworz(f, RodzajRejestru::Kasa);
    auto *kasa = static_cast<kreRejKasa *>(w.get());
    w->txtNazwa->setText("Kasa główna");
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    // Never without a kind and a currency: the first kind and PLN preselected.
    QCOMPARE(ComboWartosc(kasa->cmbRodzaj).toString(), QString("S"));
    QCOMPARE(ComboWartosc(kasa->cmbWaluta).toString(), QString("PLN"));
    ComboUstaw(kasa->cmbRodzaj, "S");
    ComboUstaw(kasa->cmbWaluta, "EUR");
    w->cmdDalej_Click();
    // In the cash wizard both numbering boxes are locked. Their values still go into the summary
    // as Tak and Nie and into the row as 1 and 0; the bank wizard below leaves the editing box
    // open.
    QVERIFY(!w->cbNumAuto->isEnabled());
    QVERIFY(!w->cbNumEdycja->isEnabled());
    w->obNumMiesieczna->setChecked(true);
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    QCOMPARE(w->Plansza, QString("Poczatkowe"));
    // The document kind is chosen before the operation, because it decides which operations the
    // second combo offers. With KW the combo has two entries: the one at index 0 and the single
    // payout operation at index 1.
    ComboUstaw(kasa->cmbStartDok, "KW");
    // Only operations of the chosen kind.
    QCOMPARE(kasa->cmbStartOper->count(), 2);
    QCOMPARE(kasa->cmbStartOper->itemText(1), QString("Wypłata zaliczki"));
    ComboUstaw(kasa->cmbStartOper, kw);
    w->cmdDalej_Click();
    QCOMPARE(w->txtParam->toPlainText(),
             QString("Nazwa rejestru: Kasa główna\nRodzaj: Standardowy\nWaluta: EUR - Euro\n"
                     "Ciągłość numeracji: Miesięczna\nNumeruj automatycznie: Tak\nEdycja numeru: Nie\n"
                     "Postać numeru: Numer/Miesiąc/Rok [2]\nPoczątkowy dokument: Kasa wyda\n"
                     "Początkowa operacja: Wypłata zaliczki"));
    // On Sprawdz the same button creates the register. Up to this press the wizard has only
    // collected values.
    QTest::mouseClick(w->cmdDalej, Qt::LeftButton);

    const auto rs = f.db().snapshot("SELECT * FROM swrka");
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("nazwa"), QString("Kasa główna"));
    QCOMPARE(rs.text("rodzaj"), QString("S"));
    QCOMPARE(rs.text("waluta"), QString("EUR"));
    QCOMPARE(rs.text("StartDok"), QString("KW"));
    QCOMPARE(rs.integer("StartOper"), kw);
    // No step of this test sets this value or AutoRaport, so 10 and 0 come with the creation
    // itself.
    QCOMPARE(rs.integer("StartDotLinie"), 10);
    QCOMPARE(rs.integer("NumAuto"), 1);
    QCOMPARE(rs.integer("NumEdycja"), 0);
    QCOMPARE(rs.integer("NumMiesieczna"), 1);
    // The template is stored without the space that the summary shows before the bracket. The
    // number expected just below, 1/04/24 for 2 April, is built from this template for a register
    // that has no documents yet.
    QCOMPARE(rs.text("NumSzablon"), QString("Numer/Miesiąc/Rok[2]"));
    QCOMPARE(rs.integer("AutoRaport"), 0);
    // Its numbers follow the monthly rule.
    QCOMPARE(NumerNastepny(f.db(), "kadok", "swrka", "Data", qint32(rs.integer("Indrka")), QDate(2024, 4, 2)),
             QString("1/04/24"));

    // The end page; the header's combo refreshed and the register broadcast.
    QVERIFY(w->koniec());
    QVERIFY(!w->cmdDalej->isVisible());
    QVERIFY(!w->cmdWstecz->isVisible());
    QCOMPARE(w->cmdAnuluj->text(), QString("Zamknij"));
    QCOMPARE(w->labTytul->text(), QString("Kliknij Zamknij aby zakończyć pracę kreatora."));
    QVERIFY(w->txtKoniec->toPlainText().startsWith("Rejestr o nazwie: Kasa główna "));
    // Exactly one refresh and one broadcast are expected. The broadcast carries a letter for the
    // kind: K here and P for transfers, while createBank expects none at all.
    QCOMPARE(k.odswiezone, QStringList{"swrka"});
    QCOMPARE(k.zmiany, QStringList{"K"});
    shot(w.get(), "kreRejKasa-koniec");
}

// The numbering continuity by keyboard: the options' access letters, and
// Up/Down move between the two options and choose them.
void TstKreatory::continuityByKeyboard()
{
    RegFormsEnv f;
    auto w = otworz(f, RodzajRejestru::Kasa);
    w->txtNazwa->setText("Kasa");
    // The page is looked for by name instead of counting presses. If a press leaves the page as it
    // was, the check inside ends the test, so a refused step cannot turn this into an endless
    // loop.
    while (w->Plansza != QLatin1String("NumCiaglosc") && w->cmdDalej->isEnabled()) {
        const QString bylo = w->Plansza;
        w->cmdDalej_Click();
        QVERIFY2(w->Plansza != bylo, qPrintable(bylo));
    }
    // Access letters are handled as shortcuts, which Qt delivers only in the active window.
    // Without this wait Alt+M could be sent too early and do nothing.
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(w->obNumMiesieczna->isChecked());
    // The access letter has to move the focus as well as tick the option, because the arrow key
    // sent next starts from the option that holds it.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->obNumMiesieczna));
    QTest::keyClick(w->obNumMiesieczna, Qt::Key_Down);
    QVERIFY(w->obNumRoczna->isChecked());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->obNumRoczna));
    QTest::keyClick(w->obNumRoczna, Qt::Key_Up);
    QVERIFY(w->obNumMiesieczna->isChecked());
    QTest::keyClick(w.get(), Qt::Key_R, Qt::AltModifier);
    QTRY_VERIFY(w->obNumRoczna->isChecked());
}

// Two wizards in turn: one over a database without own accounts, which gets no further than
// Dokumenty, and one opened after an account was added, which goes through to the stored row.
void TstKreatory::createBank()
{
    RegFormsEnv f;
    KontekstTest k;
    {
        auto w = otworz(f, RodzajRejestru::Bank);
        w->txtNazwa->setText("Rachunek firmy");
        w->cmdDalej_Click();
        w->cmdDalej_Click();
        // Without own bank accounts the register cannot be made.
        w->cmdDalej_Click();
        QCOMPARE(w->Plansza, QString("Dokumenty"));
        QCOMPARE(f.ask.texts(), QStringList{"Przed utworzeniem rejestru zdefiniuj rachunki bankowe. Menu Słownik, "
                                            "polecenie Rachunki bankowe."});
    }
    // Both records are emptied so that the size of 1 checked later counts only the question about
    // the year and not the message of the first wizard.
    f.ask.shown.clear();
    f.ask.pytania.clear();
    const qint32 konto = addAccount(f.db(), "Konto firmowe", "61 1090 1014 0000 0712 1981 2874");
    auto w = otworz(f, RodzajRejestru::Bank);
    auto *bank = static_cast<kreRejBank *>(w.get());
    QCOMPARE(ComboWartosc(bank->cmbWaluta).toString(), QString("PLN"));
    // A fixed number of currencies: when one is added to or taken from the list, this has to
    // follow.
    QCOMPARE(bank->cmbWaluta->count(), 18);
    w->txtNazwa->setText("Rachunek firmy");
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    ComboUstaw(bank->cmbRodzaj, "O");
    ComboUstaw(bank->cmbIndrch, konto);
    w->cmdDalej_Click();
    // Unlike in the cash wizard this box can be changed. It is ticked here to see the choice
    // arrive as Edycja numeru: Tak and as 1 in the row.
    QVERIFY(w->cbNumEdycja->isEnabled());
    w->cbNumEdycja->setChecked(true);
    w->cmdDalej_Click();
    // The presets hold no year: the question, and "No" goes on.
    f.ask.odpowiedzi = {false};
    w->cmdDalej_Click();
    QCOMPARE(f.ask.pytania.size(), 1);
    QCOMPARE(w->Plansza, QString("Sprawdz"));
    QCOMPARE(w->txtParam->toPlainText(),
             QString("Nazwa rejestru: Rachunek firmy\nRodzaj rejestru: Wyciągi za okres\n"
                     "Rachunek bankowy: Konto firmowe\nWaluta: PLN - Złoty polski\nCiągłość numeracji: Roczna\n"
                     "Numeruj automatycznie: Tak\nEdycja numeru: Tak\nPostać numeru: Numer"));
    w->cmdDalej_Click();
    QVERIFY(w->koniec());
    const auto rs = f.db().snapshot("SELECT * FROM swrba");
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("rodzaj"), QString("O"));
    QCOMPARE(rs.integer("Indrch"), konto);
    QCOMPARE(rs.text("waluta"), QString("PLN"));
    QCOMPARE(rs.integer("NumEdycja"), 1);
    QCOMPARE(rs.text("NumSzablon"), QString("Numer"));
    // This road has no page for starting values, so the column stays null rather than 0 or an
    // empty text.
    QVERIFY(rs.isNull("startOperP"));
    QCOMPARE(k.odswiezone, QStringList{"swrba"});
    // For a bank register only the combo is refreshed; no change is broadcast, in contrast to the
    // cash and transfer registers.
    QVERIFY(k.zmiany.isEmpty());
}

// Creates two transfer registers in one database. The first takes whatever the wizard presets, to
// show what is stored when nothing is chosen; the second fills in the account, the payer, the
// numbering and the starting kind.
void TstKreatory::createTransfer()
{
    RegFormsEnv f;
    KontekstTest k;
    // The payer's name and address come from this row. The address is put together as postcode,
    // town, street, then house and flat joined by a slash: 00-950 Warszawa Polna 5/12.
    f.db().execute("INSERT INTO dbfir (nazwa, Kod, Miejscowosc, Ulica, Nrdomu, Nrlokalu) "
                   "VALUES ('Firma Sp. z o.o.', '00-950', 'Warszawa', 'Polna', '5', '12')");
    const qint32 a1 = addAccount(f.db(), "Konto A", "111");
    const qint32 a2 = addAccount(f.db(), "Konto B", "222");
    {
        // Without an account, the payer boxes empty and no kind.
        auto w = otworz(f, RodzajRejestru::Pbk);
        w->txtNazwa->setText("Przelewy");
        // Six presses cover the whole road from Start to Sprawdz; on none of these pages does this
        // wizard insist on a choice beyond the name entered above.
        for (int i = 0; i < 6; ++i)
            w->cmdDalej_Click();
        QCOMPARE(w->Plansza, QString("Sprawdz"));
        const QStringList lines = w->txtParam->toPlainText().split('\n');
        // The first four lines, the name and the three numbering settings, are skipped; the check
        // begins with the form of the number.
        QCOMPARE(lines.mid(4), (QStringList{"Postać numeru: Numer/Miesiąc/Rok [2]", "Rachunek bankowy: ",
                                            "Numer rachunku: ", "Nazwa zleceniodawcy: ", "Adres zleceniodawcy: ",
                                            "Początkowy rodzaj rejestru: (brak)"}));
        w->cmdDalej_Click();
        const auto rs = f.db().snapshot("SELECT * FROM swrpb");
        // An account or a kind not chosen is stored as null, while the payer's name left blank is
        // stored as an empty text. Code that reads the table has to expect both.
        QVERIFY(rs.isNull("Indrch"));
        QVERIFY(rs.isNull("StartRodz"));
        QCOMPARE(rs.value("ZleNazwa"), QVariant(QString("")));
        QCOMPARE(rs.text("NumSzablon"), QString("Numer/Miesiąc/Rok[2]"));
        // Compared inside the block, while only one register has been made, since the second one
        // would add to the list.
        QCOMPARE(k.zmiany, QStringList{"P"});
    }
    auto w = otworz(f, RodzajRejestru::Pbk);
    auto *pbk = static_cast<kreRejPbk *>(w.get());
    w->txtNazwa->setText("Bank ABC");
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    QCOMPARE(w->Plansza, QString("Dokumenty"));
    // The payer's account number cannot be typed here; it follows the account chosen in the combo.
    QVERIFY(!pbk->txtRchzle->isEnabled());
    // The first account fills the empty payer boxes; the second one only
    // changes the number.
    pbk->cmbIndrch->setCurrentIndex(pbk->cmbIndrch->findData(a1));
    // Setting the index from code does not raise activated, which Qt sends only for a choice by
    // the user. The signal is therefore sent by hand, or the payer boxes would not be filled.
    emit pbk->cmbIndrch->activated(pbk->cmbIndrch->currentIndex());
    QCOMPARE(pbk->txtNazzle->text(), QString("Firma Sp. z o.o."));
    QCOMPARE(pbk->txtAdrzle->text(), QString("00-950 Warszawa Polna 5/12"));
    // The number appears with two spaces in front of the three digits stored, and the comparison
    // includes them.
    QCOMPARE(pbk->txtRchzle->text(), QString("  111"));
    // The name is replaced as a user would, before the second account is chosen. A box that
    // already holds text must survive that choice, while the account number changes from 111 to
    // 222.
    pbk->txtNazzle->setText("Moja nazwa");
    pbk->cmbIndrch->setCurrentIndex(pbk->cmbIndrch->findData(a2));
    emit pbk->cmbIndrch->activated(pbk->cmbIndrch->currentIndex());
    QCOMPARE(pbk->txtNazzle->text(), QString("Moja nazwa"));
    QCOMPARE(pbk->txtRchzle->text(), QString("  222"));
    w->cmdDalej_Click();
    // All three numbering settings are turned away from the values summed up for cash or bank by
    // default, so that the row can show 1 for monthly, 0 for automatic and 1 for editing.
    w->obNumMiesieczna->setChecked(true);
    w->cbNumAuto->setChecked(false);
    w->cbNumEdycja->setChecked(true);
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    ComboUstaw(pbk->cmbRodzaj, "Z");
    w->cmdDalej_Click();
    QCOMPARE(w->txtParam->toPlainText().split('\n').mid(1, 3),
             (QStringList{"Ciągłość numeracji: Miesięczna", "Numeruj automatycznie: Nie", "Edycja numeru: Tak"}));
    w->cmdDalej_Click();
    // Picked by name, because the table already holds the register made in the first block.
    const auto rs = f.db().snapshot("SELECT * FROM swrpb WHERE nazwa = 'Bank ABC'");
    QCOMPARE(rs.integer("Indrch"), a2);
    QCOMPARE(rs.text("ZleNazwa"), QString("Moja nazwa"));
    QCOMPARE(rs.text("ZleAdres"), QString("00-950 Warszawa Polna 5/12"));
    QCOMPARE(rs.text("StartRodz"), QString("Z"));
    QCOMPARE(rs.integer("NumAuto"), 0);
    QCOMPARE(rs.integer("NumEdycja"), 1);
    QCOMPARE(rs.integer("NumMiesieczna"), 1);
}

// The stored name is "Kasa 1" in every row, and the typed one differs from it in letter case
// alone.
void TstKreatory::duplicateName_data()
{
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<QString>("nazwa");
    QTest::newRow("kasa") << int(RodzajRejestru::Kasa) << "kasa 1";
    QTest::newRow("kasa, polskie litery") << int(RodzajRejestru::Kasa) << "KASA 1";
    QTest::newRow("bank") << int(RodzajRejestru::Bank) << "kasa 1";
    QTest::newRow("przelewy") << int(RodzajRejestru::Pbk) << "KaSa 1";
}

// The name is accepted while the pages are walked and refused only at the last press, when the
// register is to be written. The wizard then stays on Sprawdz with the button still reading
// Utwórz, so the user can go back and change the name, and the table keeps its one row.
void TstKreatory::duplicateName()
{
    QFETCH(int, rodzaj);
    QFETCH(QString, nazwa);
    RegFormsEnv f;
    KontekstTest k;
    const qint32 konto = addAccount(f.db(), "Konto", "");
    // The table name comes from the program's own description of the kind, so one insert serves
    // all three; it uses only columns that the three tables share.
    const TabeleRejestru &t = tabeleRejestru(RodzajRejestru(rodzaj));
    f.db().execute(QString("INSERT INTO %1 (nazwa, NumAuto, NumSzablon) VALUES ('Kasa 1', 1, 'Numer')").arg(t.rejestr));
    auto w = otworz(f, RodzajRejestru(rodzaj));
    w->txtNazwa->setText(nazwa);
    if (auto *bank = qobject_cast<kreRejBank *>(w.get()))
        ComboUstaw(bank->cmbIndrch, konto);
    f.ask.odpowiedzi = {false};
    // Walks until the page is reached instead of counting, since the bank road is one page shorter
    // than the other two.
    while (w->Plansza != "Sprawdz")
        w->cmdDalej_Click();
    w->cmdDalej_Click();
    // Only the last message is compared, because the bank row has been asked about the missing
    // year before it.
    QCOMPARE(f.ask.texts().last(), "Rejestr o nazwie: " + nazwa + " istnieje w bazie. Zmień nazwę rejestru i spróbuj "
                                                                 "ponownie.");
    QCOMPARE(w->Plansza, QString("Sprawdz"));
    QVERIFY(!w->koniec());
    QCOMPARE(w->cmdDalej->text(), QString("Utwórz"));
    QCOMPARE(count(f, "SELECT count(*) FROM " + t.rejestr), 1);
    QVERIFY(k.odswiezone.isEmpty());
}

// A name typed with a direction mark (U+202E, which would turn the rest of
// a sentence round) is repeated as it is stored, in the real message box
// of a name already taken and on the summary and the end page.
void TstKreatory::directionMarkInName_data()
{
    QTest::addColumn<bool>("zajeta");
    QTest::newRow("name taken: the message") << true;
    QTest::newRow("new name: summary and end page") << false;
}

void TstKreatory::directionMarkInName()
{
    QFETCH(bool, zajeta);
    RegFormsEnv f;
    KontekstTest k;
    // The boxes the user sees, not the test's recorder.
    core::Rozmowa okna;
    core::KontekstProgramu kontekst{&okna};
    core::KontekstZakres zakres{kontekst};
    core::KomunikatPresenterSet({});
    f.db().execute("INSERT INTO swrka (nazwa, NumAuto, NumSzablon) VALUES ('Kasa 1', 1, 'Numer')");
    auto w = otworz(f, RodzajRejestru::Kasa);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->txtNazwa->setFocus();
    QTest::keyClicks(w->txtNazwa, "Kasa ");
    // The mark has no key of its own, so the event is sent with an unknown key and the character
    // as its text. keyClicks serves for the ordinary letters before and after it.
    QTest::sendKeyEvent(QTest::Click, w->txtNazwa, Qt::Key_unknown, QString(QChar(0x202E)), Qt::NoModifier);
    QTest::keyClicks(w->txtNazwa, zajeta ? "1" : "nowa");
    // The box still holds the mark as typed. It disappears on the way to the summary and the
    // database, which is what the comparisons without it below depend on.
    QCOMPARE(w->txtNazwa->text(), zajeta ? QStringLiteral("Kasa \u202E1") : QStringLiteral("Kasa \u202Enowa"));
    while (w->Plansza != "Sprawdz")
        QTest::mouseClick(w->cmdDalej, Qt::LeftButton);
    if (!zajeta) {
        QVERIFY(w->txtParam->toPlainText().startsWith("Nazwa rejestru: Kasa nowa\n"));
        QTest::mouseClick(w->cmdDalej, Qt::LeftButton);
        QVERIFY(w->koniec());
        QVERIFY(w->txtKoniec->toPlainText().startsWith("Rejestr o nazwie: Kasa nowa "));
        // The new row is found as the one that is not "Kasa 1", so the comparison itself shows
        // that the stored name has lost the mark.
        QCOMPARE(f.scalar("SELECT nazwa FROM swrka WHERE nazwa <> 'Kasa 1'").toString(), QString("Kasa nowa"));
        return;
    }
    // Kept outside the inner block so that the text can be compared after the box has closed.
    QString widziany;
    {
        // The handler must exist before the press: the click does not return while the modal box
        // is open, so nothing after it could close the box. Return closes it, and the press then
        // comes back to the test.
        NaModalnym<QMessageBox> komunikat([&](QMessageBox *box) {
            widziany = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(w->cmdDalej, Qt::LeftButton);
    }
    QCOMPARE(widziany, QString("Rejestr o nazwie: Kasa 1 istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."));
    QCOMPARE(w->Plansza, QString("Sprawdz"));
    QCOMPARE(count(f, "SELECT count(*) FROM swrka"), 1);
}

// Gives up at the last moment, on the summary page with everything filled in. Escape must close
// the dialog as rejected and leave the table empty, which holds only as long as no earlier page
// writes anything.
void TstKreatory::cancelWritesNothing()
{
    RegFormsEnv f;
    auto w = otworz(f, RodzajRejestru::Kasa);
    w->txtNazwa->setText("Kasa");
    while (w->Plansza != "Sprawdz")
        w->cmdDalej_Click();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QCOMPARE(count(f, "SELECT count(*) FROM swrka"), 0);
}

void TstKreatory::modifyHandsOver()
{
    RegFormsEnv f;
    // Two registers are added so that choosing the second one, with key 2, cannot be mistaken for
    // taking the first on the list.
    f.db().execute("INSERT INTO swrpb (nazwa, NumAuto, NumSzablon) VALUES ('A', 1, 'Numer'), ('B', 1, 'Numer')");
    auto w = otworz(f, RodzajRejestru::Pbk);
    w->opModyfikuj->setChecked(true);
    w->cmdDalej_Click();
    QCOMPARE(w->labTytul->text(), QString("Wybierz rejestr, którego parametry chcesz zmienić. Kliknij Dalej > aby "
                                          "przejść do następnej planszy."));
    QCOMPARE(w->cmbRejestrMod->itemText(0), QString("(brak)"));
    // With (brak) still chosen the step is refused with a message and the page stays.
    w->cmdDalej_Click();
    QCOMPARE(f.ask.texts(), QStringList{"Wybierz rejestr i spróbuj ponownie."});
    QCOMPARE(w->Plansza, QString("Modyfikuj"));
    ComboUstaw(w->cmbRejestrMod, 2);
    // Changing a register is not done in the wizard: it closes as accepted, and whoever opened it
    // reads the chosen key from rejestrDoZmiany.
    w->cmdDalej_Click();
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(w->rejestrDoZmiany(), 2);
}

namespace {

// Two cash registers: 1 keeps its rows, 2 has two documents and a report,
// its items in two users' rights and hidden lists and its start group.
void dwieKasy(RegFormsEnv &f)
{
    auto &db = f.db();
    // The first call gives register 1 and the second register 2; the documents, reports and
    // parameters below refer to those keys, so the order matters.
    fixture::addCashRegister(db, "Numer");
    fixture::addCashRegister(db, "Numer");
    fixture::addCashDoc(db, 1, "1", QDate(2024, 1, 5), 100);
    fixture::addCashDoc(db, 2, "1", QDate(2024, 1, 5), 100);
    fixture::addCashDoc(db, 2, "2", QDate(2024, 1, 6), QVariant(), 50);
    addReport(db, 1, "1");
    addReport(db, 2, "1");
    // The lists are chosen to catch careless removal. Taking 2 out of '1e,2e,12e,' must leave 12e
    // whole, and out of '2,22,' must leave 22. The 2e under swrpb belongs to a transfer register
    // with the same key and has to stay, as has the starting group of register 1.
    db.execute("INSERT INTO dbpar (Indpar, wartosc) VALUES ('UPRJKswrka', '1e,2e,12e,'), ('UPRABswrka', '2p,'), "
               "('WYKABswrka', '2,22,'), ('UPRJKswrpb', '2e,'), ('Rej2StartKon', '3'), ('Rej1StartKon', '4')");
}

// Takes a wizard from Start to the summary of a deletion: choose Usuń, open the list, pick the
// register, go on. The last press makes the checks, so after a refusal or an answer of no the
// wizard is still on Usun. With no answer prepared in the fixture the question counts as answered
// yes. Nothing has been deleted when it returns.
void usunDoSprawdzenia(kreRej *w, qint32 id)
{
    w->opUsun->setChecked(true);
    w->cmdDalej_Click();
    ComboUstaw(w->cmbRejestrUsun, id);
    w->cmdDalej_Click();
}

} // namespace

void TstKreatory::deleteCash()
{
    RegFormsEnv f;
    KontekstTest k;
    dwieKasy(f);
    auto w = otworz(f, RodzajRejestru::Kasa);
    usunDoSprawdzenia(w.get(), 2);
    // The question comes when the list page is left, before the summary is shown, and it is put
    // once.
    QCOMPARE(f.ask.pytania, QStringList{"Rejestr zawiera dokumenty. Usunięcie rejestru spowoduje utratę dokumentów "
                                        "należących do rejestru. Operacja jest nieodwracalna. Usunąć rejestr wraz z "
                                        "dokumentami?."});
    QCOMPARE(w->Plansza, QString("SprawdzUsun"));
    // The counts cover register 2 alone: two documents and one report, without the document and
    // report that register 1 also has.
    QCOMPARE(w->txtParam->toPlainText(), QString("Rejestr: Kasa 2\nLiczba dokumentów: 2\nLiczba raportów kasowych: 1\n"
                                                 "Operacja: Usunięcie rejestru."));
    QCOMPARE(w->labTytul->text(),
             QString("Sprawdź ustawione parametry kreatora. Kliknij Usuń aby usunąć rejestr kasowy."));
    w->cmdDalej_Click();
    QVERIFY(w->koniec());
    QCOMPARE(w->txtKoniec->toPlainText(), QString("Rejestr o nazwie: Kasa 2 został poprawnie usunięty. "));
    QCOMPARE(count(f, "SELECT count(*) FROM kadok WHERE Indrka = 2"), 0);
    QCOMPARE(count(f, "SELECT count(*) FROM karap WHERE Indrka = 2"), 0);
    QCOMPARE(count(f, "SELECT count(*) FROM swrka WHERE Indrka = 2"), 0);
    // Register 1 keeps everything.
    QCOMPARE(count(f, "SELECT count(*) FROM kadok WHERE Indrka = 1"), 1);
    QCOMPARE(count(f, "SELECT count(*) FROM karap WHERE Indrka = 1"), 1);
    // Its traces are gone from the named parameters, the others stay.
    QCOMPARE(f.scalar("SELECT wartosc FROM dbpar WHERE Indpar = 'UPRJKswrka'").toString(), QString("1e,12e,"));
    // The only entry was that of the deleted register, so the list reads as empty text.
    QCOMPARE(f.scalar("SELECT wartosc FROM dbpar WHERE Indpar = 'UPRABswrka'").toString(), QString(""));
    QCOMPARE(f.scalar("SELECT wartosc FROM dbpar WHERE Indpar = 'WYKABswrka'").toString(), QString("22,"));
    QCOMPARE(f.scalar("SELECT wartosc FROM dbpar WHERE Indpar = 'UPRJKswrpb'").toString(), QString("2e,"));
    QCOMPARE(count(f, "SELECT count(*) FROM dbpar WHERE Indpar = 'Rej2StartKon'"), 0);
    QCOMPARE(count(f, "SELECT count(*) FROM dbpar WHERE Indpar = 'Rej1StartKon'"), 1);
    // The register lists and the current register are read again.
    QCOMPARE(k.odswiezone, QStringList{"swrka"});
    // The wizard's own list is read again too, so the deleted register cannot be chosen a second
    // time.
    QCOMPARE(w->cmbRejestrUsun->findData(2), -1);
}

// Dalej again, the close box and Esc given while the register's rows go
// are dropped: the deletion runs once, the wizard stays on its last page.
void TstKreatory::inputDuringTheDeletion()
{
    RegFormsEnv f;
    KontekstTest k;
    dwieKasy(f);
    auto w = otworz(f, RodzajRejestru::Kasa);
    // The input below is sent through the window, which has to be on the screen to receive it.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    usunDoSprawdzenia(w.get(), 2);
    // Prepared before the deletion starts, as the callback has to press, close and type while that
    // call is still running. It is tied to the work named Usuwanie rejestru.
    fixture::WejscieWPracy wejscie(QStringLiteral("Usuwanie rejestru"), 2, [&] {
        fixture::kliknijOknem(w->cmdDalej);
        fixture::zamknijOknem(w.get());
        fixture::klawiszOknem(w.get(), Qt::Key_Escape);
    });
    w->cmdDalej_Click();
    // Lets waiting events through before the checks. Input that had only been put off would act
    // now, and would show as a closed window or a second piece of work.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // A step at each stage: the settlements read, each table, the rights.
    QVERIFY2(wejscie.kroki >= 4, qPrintable(QString::number(wejscie.kroki)));
    // A second deletion set off by the extra press would add another entry here.
    QCOMPARE(wejscie.prace.size(), 1);
    QVERIFY(w->isVisible());
    QVERIFY(w->koniec());
    // The one question is that of usunDoSprawdzenia; the input given during the work has brought
    // up no other.
    QCOMPARE(f.ask.pytania.size(), 1);
    QVERIFY(f.errors.shown.empty());
    QCOMPARE(count(f, "SELECT count(*) FROM kadok WHERE Indrka = 2"), 0);
    QCOMPARE(count(f, "SELECT count(*) FROM swrka"), 1);
    QCOMPARE(count(f, "SELECT count(*) FROM kadok WHERE Indrka = 1"), 1);
}

void TstKreatory::deleteAsks_data()
{
    QTest::addColumn<int>("dokumenty");
    QTest::addColumn<int>("raporty");
    QTest::addColumn<bool>("pyta");
    // An empty register goes without a question. A report alone is enough to cause one, even
    // though the summary then gives the number of documents as 0.
    QTest::newRow("pusty") << 0 << 0 << false;
    QTest::newRow("same raporty") << 0 << 1 << true;
    QTest::newRow("dokumenty") << 1 << 0 << true;
}

// The column dokumenty serves both as a switch and as the number expected in the summary, so only
// 0 and 1 work in it: any other value would still add one document.
void TstKreatory::deleteAsks()
{
    QFETCH(int, dokumenty);
    QFETCH(int, raporty);
    QFETCH(bool, pyta);
    RegFormsEnv f;
    fixture::addCashRegister(f.db(), "Numer");
    if (dokumenty)
        fixture::addCashDoc(f.db(), 1, "1", QDate(2024, 1, 5), 100);
    if (raporty)
        addReport(f.db(), 1, "1");
    auto w = otworz(f, RodzajRejestru::Kasa);
    // The first answer is no, to see the question hold the wizard back. For the empty register it
    // is not used, as nothing is asked.
    f.ask.odpowiedzi = {false};
    usunDoSprawdzenia(w.get(), 1);
    QCOMPARE(f.ask.pytania.size(), pyta ? 1 : 0);
    if (pyta) {
        // "No" keeps the page with the register chosen.
        QCOMPARE(w->Plansza, QString("Usun"));
        QCOMPARE(ComboWartosc(w->cmbRejestrUsun).toInt(), 1);
        // The same page is then left again with yes. The choice of register did not have to be
        // repeated.
        f.ask.odpowiedzi = {true};
        w->cmdDalej_Click();
    }
    QCOMPARE(w->Plansza, QString("SprawdzUsun"));
    QVERIFY(w->txtParam->toPlainText().contains(QString("Liczba dokumentów: %1\n").arg(dokumenty)));
    w->cmdDalej_Click();
    QVERIFY(w->koniec());
    // The three counts are added up, so 0 means that documents, reports and the register have all
    // gone.
    QCOMPARE(count(f, "SELECT (SELECT count(*) FROM kadok) + (SELECT count(*) FROM karap) "
                      "+ (SELECT count(*) FROM swrka)"),
             0);
}

// Makes the deletion fail at the register's own row and expects nothing to have changed: the
// documents, the report, the rights list and the starting group are all as before. That works only
// if every step of the deletion belongs to one transaction.
void TstKreatory::deleteRollsBack()
{
    RegFormsEnv f;
    KontekstTest k;
    dwieKasy(f);
    auto w = otworz(f, RodzajRejestru::Kasa);
    // The wizard is brought to its summary first, so that the failure falls in the deletion itself
    // and not in the checks before it.
    usunDoSprawdzenia(w.get(), 2);
    // The register row refuses to go after its documents went.
    f.db().execute("CREATE TEMP TRIGGER nie_usuwaj BEFORE DELETE ON swrka BEGIN SELECT RAISE(ABORT, 'zablokowany'); END");
    w->cmdDalej_Click();
    QCOMPARE(f.errors.procedures(), QStringList{"Kreator rejestrów kasowych:UsunRejestr"});
    // After a failure the wizard stays where it was with the button still reading Usuń, and no
    // list is refreshed, since nothing was deleted.
    QCOMPARE(w->Plansza, QString("SprawdzUsun"));
    QVERIFY(!w->koniec());
    QCOMPARE(w->cmdDalej->text(), QString("Usuń"));
    QCOMPARE(count(f, "SELECT count(*) FROM kadok WHERE Indrka = 2"), 2);
    QCOMPARE(count(f, "SELECT count(*) FROM karap WHERE Indrka = 2"), 1);
    QCOMPARE(count(f, "SELECT count(*) FROM swrka"), 2);
    QCOMPARE(f.scalar("SELECT wartosc FROM dbpar WHERE Indpar = 'UPRJKswrka'").toString(), QString("1e,2e,12e,"));
    QCOMPARE(count(f, "SELECT count(*) FROM dbpar WHERE Indpar = 'Rej2StartKon'"), 1);
    QVERIFY(k.odswiezone.isEmpty());
}

void TstKreatory::deleteNeedsEditRight_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<QString>("prawa");
    QTest::addColumn<bool>("wolno");
    // The entry for the register outweighs the general level in both directions: level E with 2p
    // may not delete register 2, level P with 2e may. Without an entry the level decides.
    QTest::newRow("tylko podgląd") << "P" << "" << false;
    QTest::newRow("rejestr tylko do podglądu") << "E" << "2p," << false;
    QTest::newRow("podgląd, ale rejestr do edycji") << "P" << "2e," << true;
    QTest::newRow("pełne") << "E+W" << "" << true;
}

// Register 2 is tried in two ways: through the wizard, which is left on Usun or on the summary and
// never pressed further, and then by calling the deletion rule directly.
void TstKreatory::deleteNeedsEditRight()
{
    QFETCH(QString, poziom);
    QFETCH(QString, prawa);
    QFETCH(bool, wolno);
    RegFormsEnv f(poziom);
    fixture::addCashRegister(f.db(), "Numer");
    fixture::addCashRegister(f.db(), "Numer");
    f.db().execute("INSERT INTO dbpar (Indpar, wartosc) VALUES ('UPRJKswrka', ?)", {prawa});
    auto w = otworz(f, RodzajRejestru::Kasa);
    usunDoSprawdzenia(w.get(), 2);
    QCOMPARE(w->Plansza, wolno ? QString("SprawdzUsun") : QString("Usun"));
    QCOMPARE(f.ask.texts().contains(kBrakPrawaUsun), !wolno);
    // The rule refuses too, whoever calls it.
    QCOMPARE(UsunRejestr(f.db(), RodzajRejestru::Kasa, 2, "Kreator", f.ask) == WynikKreatora::Gotowe, wolno);
    // The wizard stopped short of deleting, so a count of 1 comes from the direct call alone.
    QCOMPARE(count(f, "SELECT count(*) FROM swrka"), wolno ? 1 : 2);
}

// The wizard checks the user's level and the register's access itself, on
// every road, whoever opened it; so does the deletion rule.
void TstKreatory::deleteChecksLevelAndAccess_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<QString>("dostep");     // "x" hidden, "e" edit, "?" the rights list cannot be read
    QTest::addColumn<bool>("naLiscie");      // offered in the wizard's register list
    QTest::addColumn<QString>("odmowa");     // the rule's refusal; empty when it deletes
    // Level EDW is turned away although the register itself is marked for editing, so the entry
    // does not lift this limit.
    QTest::newRow("dokumenty i wydruk") << "EDW" << "e" << true << kBrakPrawaUsun;
    QTest::newRow("rejestr ukryty") << "E+W" << "x" << false << kBrakPrawaUsun;
    // With the rights unreadable the register is still offered in the list, but deleting it is
    // refused with a message of its own, not with the one for a missing right.
    QTest::newRow("prawa nieczytelne") << "E+W" << "?" << true << core::KomunikatPrawaNieodczytane();
    QTest::newRow("edycja") << "E+W" << "e" << true << QString();
}

void TstKreatory::deleteChecksLevelAndAccess()
{
    QFETCH(QString, poziom);
    QFETCH(QString, dostep);
    QFETCH(bool, naLiscie);
    QFETCH(QString, odmowa);
    RegFormsEnv f(poziom);
    fixture::addCashRegister(f.db(), "Numer");
    fixture::addCashRegister(f.db(), "Numer");
    fixture::addCashDoc(f.db(), 2, "1", QDate(2024, 1, 5), 100);
    // The two lists are written differently: hiding takes the bare key, 2, and rights take the key
    // with a letter, 2e. For the unreadable case a proper entry granting editing is stored first
    // and then spoilt, so the refusal comes from the failed reading and not from a missing right.
    f.db().execute("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?)",
                   {dostep == "x" ? "WYKJKswrka" : "UPRJKswrka", dostep == "x" ? "2," : "2e,"});
    if (dostep == "?")
        ParametrNieczytelny(f.db(), "UPRJKswrka");
    auto w = otworz(f, RodzajRejestru::Kasa);
    w->opUsun->setChecked(true);
    w->cmdDalej_Click();
    // A level with D is stopped at the first step, before any list is seen, and with a more
    // general message than the deletion rule gives below.
    if (poziom.contains('D')) {
        QCOMPARE(w->Plansza, QString("Start"));
        QCOMPARE(f.ask.texts(), QStringList{kBrakPrawaKreatora});
    } else {
        QCOMPARE(w->Plansza, QString("Usun"));
        QCOMPARE(w->cmbRejestrUsun->findData(2) >= 0, naLiscie);
        // Register 1 has no entry in any row and must stay on offer, which shows that a hidden
        // register 2 does not empty the list.
        QVERIFY(w->cmbRejestrUsun->findData(1) >= 0);
    }
    // Clears what the wizard has said, so that the next comparison sees the messages of the rule
    // alone.
    f.ask.shown.clear();
    QCOMPARE(UsunRejestr(f.db(), RodzajRejestru::Kasa, 2, "Kreator", f.ask) == WynikKreatora::Gotowe,
             odmowa.isEmpty());
    // When the rule deletes, it asks nothing here, although register 2 holds a document: the
    // question about losing documents belongs to the wizard's page.
    QCOMPARE(f.ask.texts(), odmowa.isEmpty() ? QStringList() : QStringList{odmowa});
    QCOMPARE(count(f, "SELECT count(*) FROM kadok"), odmowa.isEmpty() ? 0 : 1);
    QVERIFY(f.errors.shown.empty());
}

void TstKreatory::createNeedsRight_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<QString>("odmowa");
    QTest::newRow("tylko podgląd") << "P+W" << kBrakPrawaTworzenia;
    QTest::newRow("dokumenty") << "EDW" << kBrakPrawaKreatora;
    QTest::newRow("edycja") << "E+W" << QString();
}

// Tries the right to create twice: by the first step of the wizard, where a new register is the
// option already chosen, and by calling the creating rule directly with a finished row.
void TstKreatory::createNeedsRight()
{
    QFETCH(QString, poziom);
    QFETCH(QString, odmowa);
    RegFormsEnv f(poziom);
    auto w = otworz(f, RodzajRejestru::Kasa);
    w->cmdDalej_Click();
    QCOMPARE(w->Plansza, odmowa.isEmpty() ? QString("Nowy") : QString("Start"));
    QCOMPARE(f.ask.texts(), odmowa.isEmpty() ? QStringList() : QStringList{odmowa});
    f.ask.shown.clear();
    // The row holds codes and numbers as the wizard would store them, so a refusal below can only
    // come from the user's level.
    const core::Record wiersz{{"nazwa", "Kasa X"}, {"rodzaj", "S"}, {"waluta", "PLN"}, {"NumAuto", 1},
                              {"NumEdycja", 0}, {"NumMiesieczna", 0}, {"NumSzablon", "Numer"}, {"StartDotLinie", 10}};
    QCOMPARE(UtworzRejestr(f.db(), RodzajRejestru::Kasa, wiersz, "Kreator", f.ask) == WynikKreatora::Gotowe,
             odmowa.isEmpty());
    QCOMPARE(count(f, "SELECT count(*) FROM swrka"), odmowa.isEmpty() ? 1 : 0);
    // The rule gives the same message for both refused levels, while the wizard has a separate one
    // for level EDW.
    if (!odmowa.isEmpty())
        QCOMPARE(f.ask.texts(), QStringList{kBrakPrawaTworzenia});
}

// The documents that the deleted register's cash documents or statement
// lines settled get their paid amounts written back in the same
// transaction; what other registers pay stays counted.
void TstKreatory::deleteWritesBackPaidAmounts_data()
{
    QTest::addColumn<int>("rodzaj");
    QTest::newRow("kasa") << int(RodzajRejestru::Kasa);
    QTest::newRow("bank") << int(RodzajRejestru::Bank);
}

// Amounts are kept in ten-thousandths, so 200,00 is 2000000. The invoice starts as paid in full,
// 12000000, made up of 2000000 from register 1 and 10000000 from register 2. Once register 2 is
// deleted, 2000000 must remain on the invoice, and 0 of the 700000 on the purchase document.
void TstKreatory::deleteWritesBackPaidAmounts()
{
    QFETCH(int, rodzaj);
    const auto r = RodzajRejestru(rodzaj);
    RegFormsEnv f;
    auto &db = f.db();
    db.execute("INSERT INTO fadok (Indrsp, Numer, WartBrutto, Zaplacono) VALUES (3, 'FV 12/12/2026', 12000000, "
               "12000000)");
    db.execute("INSERT INTO zadok (Indrza, Numer, WartBrutto, Zaplacono) VALUES (4, 'ZK 1', 5000000, 700000)");
    // Register 1 of the kind pays 200,00 of the invoice; register 2 pays
    // 1 000,00 of it and 70,00 of the purchase document.
    if (r == RodzajRejestru::Kasa) {
        fixture::addCashRegister(db, "Numer");
        fixture::addCashRegister(db, "Numer");
        fixture::addCashDoc(db, 1, "1", QDate(2024, 1, 5), 2000000);
        fixture::addCashDoc(db, 2, "1", QDate(2024, 1, 5), 6000000);
        fixture::addCashDoc(db, 2, "2", QDate(2024, 1, 6), 4000000);
        fixture::addCashDoc(db, 2, "3", QDate(2024, 1, 7), QVariant(), 700000);
        // Receipts, with an amount in Ma, are tied to the invoice and payouts, with one in Wn, to
        // the purchase document. The links are set after all documents exist, so two statements
        // cover them all.
        db.execute("UPDATE kadok SET ZRodzaj = 'SPR', ZRejestr = 3, ZNumer = 'FV 12/12/2026' WHERE Ma IS NOT NULL");
        db.execute("UPDATE kadok SET ZRodzaj = 'ZAK', ZRejestr = 4, ZNumer = 'ZK 1' WHERE Wn IS NOT NULL");
    } else {
        db.execute("INSERT INTO swrba (nazwa, rodzaj, NumAuto, NumSzablon) VALUES ('A', 'D', 1, 'Numer'), "
                   "('B', 'D', 1, 'Numer')");
        addStatement(db, 1, "1", 1);
        addStatement(db, 2, "1", 2);
        addStatement(db, 2, "2", 1);
        db.execute("UPDATE bapoz SET Ma = 2000000 WHERE Indrba = 1");
        // The amount goes into both lines of this statement, 2 x 5000000 = 10000000, the same
        // total as the two cash receipts of register 2 in the other branch.
        db.execute("UPDATE bapoz SET Ma = 5000000 WHERE Indrba = 2 AND Numer = '1'");
        // Ma is set to null together with the new Wn, because addStatement filled it. Left in
        // place, the line would be taken for a payment of the invoice by the update that follows.
        db.execute("UPDATE bapoz SET Ma = NULL, Wn = 700000 WHERE Indrba = 2 AND Numer = '2'");
        db.execute("UPDATE bapoz SET ZRodzaj = 'SPR', ZRejestr = 3, ZNumer = 'FV 12/12/2026' WHERE Ma IS NOT NULL");
        db.execute("UPDATE bapoz SET ZRodzaj = 'ZAK', ZRejestr = 4, ZNumer = 'ZK 1' WHERE Wn IS NOT NULL");
    }
    auto w = otworz(f, r);
    usunDoSprawdzenia(w.get(), 2);
    w->cmdDalej_Click();
    QVERIFY(w->koniec());
    QCOMPARE(f.scalar("SELECT Zaplacono FROM fadok").toLongLong(), 2000000);
    QCOMPARE(f.scalar("SELECT Zaplacono FROM zadok").toLongLong(), 0);
    // The documents get a new saving date along with the amount. It is the system's day, not the
    // one given to the wizard with setDzis.
    QCOMPARE(f.scalar("SELECT datazap FROM fadok").toDate(), QDate::currentDate());
    QVERIFY(f.errors.shown.empty());
}

// A register with one document in a closed month and one in an open month brings two questions at
// different moments: the usual one when the list page is left, and a second one at the final
// press. No to the second leaves both documents in place and the wizard on its summary, from which
// it can be tried again.
void TstKreatory::deleteClosedMonthsAsksAgain()
{
    RegFormsEnv f;
    fixture::addCashRegister(f.db(), "Numer");
    // The last argument closes this January document; the February one is left open, and so the
    // second question speaks of (1).
    fixture::addCashDoc(f.db(), 1, "1", QDate(2024, 1, 5), 100, QVariant(), 0, 100, true);
    fixture::addCashDoc(f.db(), 1, "2", QDate(2024, 2, 5), 100, QVariant(), 100, 200);
    auto w = otworz(f, RodzajRejestru::Kasa);
    usunDoSprawdzenia(w.get(), 1);
    QCOMPARE(f.ask.pytania.size(), 1);
    f.ask.odpowiedzi = {false};
    w->cmdDalej_Click();
    QCOMPARE(f.ask.pytania.size(), 2);
    QVERIFY(f.ask.pytania.last().startsWith("Rejestr zawiera dokumenty zamkniętych miesięcy (1)."));
    QCOMPARE(w->Plansza, QString("SprawdzUsun"));
    QCOMPARE(count(f, "SELECT count(*) FROM kadok"), 2);
    f.ask.odpowiedzi = {true};
    w->cmdDalej_Click();
    QVERIFY(w->koniec());
    QCOMPARE(count(f, "SELECT count(*) FROM kadok"), 0);
}

// Deletes a register with 2 statements of 5 lines and keeps one with a single statement of 2
// lines, so 2 rows of bapoz and 1 of badok must be left. Lines are tied to the register by its
// key: statement "1" exists in both registers, and only that of register 1 may go.
void TstKreatory::deleteBank()
{
    RegFormsEnv f;
    KontekstTest k;
    f.db().execute("INSERT INTO swrba (nazwa, rodzaj, NumAuto, NumSzablon) VALUES ('A', 'D', 1, 'Numer'), "
                   "('B', 'D', 1, 'Numer')");
    addStatement(f.db(), 1, "1", 5);
    addStatement(f.db(), 1, "2", 5);
    addStatement(f.db(), 2, "1", 2);
    auto w = otworz(f, RodzajRejestru::Bank);
    usunDoSprawdzenia(w.get(), 1);
    // The summary counts statements, not their lines, so it says 2 and not 10, and it has no line
    // for cash reports.
    QCOMPARE(w->txtParam->toPlainText(), QString("Rejestr: A\nLiczba dokumentów: 2\nOperacja: Usunięcie rejestru."));
    w->cmdDalej_Click();
    QVERIFY(w->koniec());
    QCOMPARE(count(f, "SELECT count(*) FROM bapoz"), 2);
    QCOMPARE(count(f, "SELECT count(*) FROM badok"), 1);
    QCOMPARE(count(f, "SELECT count(*) FROM swrba"), 1);
}

// Bank registers are listed with their kind code in brackets after the name, which is how
// listLeavesHiddenOut expects them too.
void TstKreatory::listsNamesWithKind()
{
    RegFormsEnv f;
    f.db().execute("INSERT INTO swrba (nazwa, rodzaj, NumAuto, NumSzablon) VALUES ('Bank X', 'D', 1, 'Numer')");
    auto w = otworz(f, RodzajRejestru::Bank);
    QCOMPARE(w->lstRejestry->rowCount(), 1);
    QCOMPARE(w->lstRejestry->textAt(0), QString("Bank X [D]"));
}

// The page of a new register lists the registers the user may see: those
// hidden from him are left out, and when his list of hidden registers
// cannot be read, none is listed.
void TstKreatory::listLeavesHiddenOut_data()
{
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<QString>("ukryte");   // the "WYK" list; "?" cannot be read
    QTest::addColumn<QStringList>("lista");
    // Both registers of a kind are added in one insert, so 2 hides the second name of the pair and
    // 1,2 hides both.
    QTest::newRow("kasa") << int(RodzajRejestru::Kasa) << "2," << QStringList{"Kasa główna"};
    QTest::newRow("kasa: wszystkie ukryte") << int(RodzajRejestru::Kasa) << "1,2," << QStringList();
    QTest::newRow("kasa: lista nieczytelna") << int(RodzajRejestru::Kasa) << "?" << QStringList();
    QTest::newRow("bank") << int(RodzajRejestru::Bank) << "2," << QStringList{"Bank A [D]"};
    QTest::newRow("bank: lista nieczytelna") << int(RodzajRejestru::Bank) << "?" << QStringList();
    QTest::newRow("przelewy") << int(RodzajRejestru::Pbk) << "2," << QStringList{"Przelewy"};
    QTest::newRow("przelewy: lista nieczytelna") << int(RodzajRejestru::Pbk) << "?" << QStringList();
    QTest::newRow("nic ukrytego") << int(RodzajRejestru::Pbk) << "" << QStringList{"Przelewy", "Przelewy ZUS"};
}

// Adds two registers of all three kinds, hides some of the tested kind and reads the list on the
// page Nowy row by row. The names are compared in order, so a change in sorting fails as well.
void TstKreatory::listLeavesHiddenOut()
{
    QFETCH(int, rodzaj);
    QFETCH(QString, ukryte);
    QFETCH(QStringList, lista);
    RegFormsEnv f;
    f.db().execute("INSERT INTO swrka (nazwa, NumAuto, NumSzablon) VALUES ('Kasa główna', 1, 'Numer'), "
                   "('Kasa pomocnicza', 1, 'Numer')");
    f.db().execute("INSERT INTO swrba (nazwa, rodzaj, NumAuto, NumSzablon) VALUES ('Bank A', 'D', 1, 'Numer'), "
                   "('Bank B', 'O', 1, 'Numer')");
    f.db().execute("INSERT INTO swrpb (nazwa, NumAuto, NumSzablon) VALUES ('Przelewy', 1, 'Numer'), "
                   "('Przelewy ZUS', 1, 'Numer')");
    const QString tabela = tabeleRejestru(RodzajRejestru(rodzaj)).rejestr;
    // For the unreadable case a valid list hiding register 2 is stored and then spoilt. If the
    // failed reading were passed over, at least one name would still be shown, and the expected
    // empty list would catch it.
    f.db().execute("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?)",
                   {"WYKJK" + tabela, ukryte == "?" ? "2," : ukryte});
    if (ukryte == "?")
        ParametrNieczytelny(f.db(), "WYKJK" + tabela);
    auto w = otworz(f, RodzajRejestru(rodzaj));
    QTest::mouseClick(w->cmdDalej, Qt::LeftButton);
    QCOMPARE(w->Plansza, QString("Nowy"));
    QStringList shown;
    for (int i = 0; i < w->lstRejestry->rowCount(); ++i)
        shown << w->lstRejestry->textAt(i);
    QCOMPARE(shown, lista);
    QVERIFY(f.boxes.shown.empty());
    // The row's name goes into the name of the picture, so the rows of one wizard do not overwrite
    // each other.
    shot(w.get(), w->objectName() + "-nowy-" + QString::fromUtf8(QTest::currentDataTag()));
}

void TstKreatory::listTexts()
{
    // The three wizards over an empty database, as the user sees them.
    RegFormsEnv f;
    for (int r : {0, 1, 2}) {
        auto w = otworz(f, RodzajRejestru(r));
        QCOMPARE(w->labTytul->text(), QString(kreRej::kTytulStart));
        QVERIFY(w->opNowy->isChecked());
        shot(w.get(), w->objectName() + "-start");
        w->txtNazwa->setText("Nazwa");
        w->cmdDalej_Click();
        w->cmdDalej_Click();
        shot(w.get(), w->objectName() + "-dokumenty");
        // Only the first kind is followed to its last page. With no accounts in this database the
        // bank wizard could not leave Dokumenty, as createBank shows.
        if (r != 0)
            continue;
        // The names stand for the four pages after Dokumenty in the order the wizard passes them,
        // one press for each. They only name the pictures, so they have to be kept in step with
        // the road by hand.
        for (const char *page : {"ciaglosc", "sklad", "poczatkowe", "sprawdz"}) {
            w->cmdDalej_Click();
            shot(w.get(), w->objectName() + "-" + page);
        }
    }
}

// Supplies main with an application object and runs the class. The generated file included after
// it is needed because a class with Q_OBJECT is declared here in a source file and not in a
// header.
QTEST_MAIN(TstKreatory)
#include "tst_kreatory.moc"
