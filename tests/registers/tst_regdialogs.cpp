// The register parameter dialogs: round trips of the three dialogs, the
// numbering lock and its unlock, the monthly-numbering check, the opening
// balance with the balance chain and the cash reports, the payer
// completion, the own account's check digits, rights, unsaved changes and a
// register that does not exist.
#include "dictionaries/sloSWOPB.h"
#include "dictionaries/sloSWRCH.h"
#include "forms_common/windows/windowregistry.h"
#include "registers/forms/dlgParRejBank.h"
#include "registers/forms/dlgParRejKasa.h"
#include "registers/forms/dlgParRejPbk.h"
#include "registers/forms/kreRejBank.h"
#include "registers/forms/kreRejPbk.h"
#include "registers/parrej.h"
#include "registersfixture.h"
#include "regformsfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace registers;
using platform::Money;

namespace {

// Money columns hold whole numbers in this unit, so 100 * zl is stored as 1000000, and a raw
// 2505000 in an expected value means 250,50.
constexpr qint64 zl = 10000;   // one złoty in ten-thousandths

// Collects the entries in row order, so comparing the result with a list checks the sorting as
// well as the contents.
QStringList comboTexts(const QComboBox *c)
{
    QStringList t;
    for (int i = 0; i < c->count(); ++i)
        t << c->itemText(i);
    return t;
}

// Selects by the entry's stored value through the dialogs' own helper, not by row or shown text.
// The tests pass an invalid QVariant to get the "(brak)" entry.
void choose(QComboBox *c, const QVariant &value)
{
    ComboUstaw(c, value);
}

// Inserts a bank register straight into the table, with automatic numbering on and number editing
// and monthly numbering off. The returned id is the connection's last insert id, so it has to be
// read before another row is inserted.
qint32 addBankRegister(platform::db::Database &db, const QVariant &indrch, const QString &tmpl = "Numer/Rok[4]")
{
    db.execute("INSERT INTO swrba (nazwa, rodzaj, Indrch, waluta, NumAuto, NumEdycja, NumMiesieczna, NumSzablon) "
               "VALUES ('Bank', 'D', ?, 'PLN', 1, 0, 0, ?)",
               {indrch, tmpl});
    return qint32(db.lastInsertId());
}

// Inserts a transfer register with a payer already filled in. Tests of the payer completion must
// empty those boxes first, because a stored payer is kept. An invalid QVariant as indrch gives a
// register without an own account.
qint32 addTransferRegister(platform::db::Database &db, const QVariant &indrch, const QString &tmpl = "Numer")
{
    db.execute("INSERT INTO swrpb (nazwa, Indrch, ZleNazwa, ZleAdres, NumAuto, NumEdycja, NumMiesieczna, NumSzablon, "
               "DuzeLitery) VALUES ('Przelewy', ?, 'Firma zapisana', 'Adres zapisany', 1, 0, 0, ?, 0)",
               {indrch, tmpl});
    return qint32(db.lastInsertId());
}

// Puts the whole number into Rachunek and leaves the check digits and bank part empty.
// transferRoundTripAndPayer() inserts its own row, because it needs the number split over the
// three columns.
qint32 addAccount(platform::db::Database &db, const QString &name, const QString &number)
{
    db.execute("INSERT INTO swrch (nazwa, Bank, Rachunek, RachLk, RachBank) VALUES (?, 'Bank', ?, '', '')",
               {name, number});
    return qint32(db.lastInsertId());
}

// A valid and a wrong NRB (one digit changed).
const QString kNrbDobry = "61 1090 1014 0000 0712 1981 2874";
// The last digit is 5 instead of 4. In the modulo 97 test six more digits follow it (2521 for PL
// and the check digits 61), so the change adds 1000000, which leaves 27. The remainder becomes 28
// instead of the required 1.
const QString kNrbZly = "61 1090 1014 0000 0712 1981 2875";

// Builds a dialog the way the tests need it: the register id is set first, because RejestrChange()
// reads the register it names, and the window is shown with its data already loaded. The unnamed
// parameter makes callers have a RegFormsEnv before they open a dialog. The caller owns the
// result, and since the environment is declared earlier in the test, the dialog is destroyed
// before it.
template <class D>
std::unique_ptr<D> open(RegFormsEnv &, qint32 id)
{
    auto dlg = std::make_unique<D>();
    dlg->NumRejestr = id;
    dlg->RejestrChange();
    dlg->show();
    return dlg;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and calls a test once for each row of
// its "_data" partner. The dialog tests share no state: each creates its own RegFormsEnv and fills
// the tables before opening a dialog. Questions and messages are then read back from f.ask,
// closing questions from f.boxes and failures from f.errors, while KontekstTest collects what a
// dialog reports to the rest of the program.
class TstRegDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cashRoundTrip();
    void bankRoundTrip();
    void bankStartOperationsFollowDictionary();
    void transferRoundTripAndPayer();
    void ownAccountOfferedAtOnce_data();
    void ownAccountOfferedAtOnce();
    void payerAddress_data();
    void payerAddress();
    void lock_data();
    void lock();
    void suffixException();
    void unlockChord();
    void monthlyCheck_data();
    void monthlyCheck();
    void applyButton();
    void openingBalance();
    void openingBalanceDeclined();
    void openingBalanceRollback();
    void openingBalanceWithoutDocuments();
    void nrb_data();
    void nrb();
    void wrongAccountNumber();
    void accountNameWithDirectionMark();
    void rights_data();
    void rights();
    void unsavedChanges();
    void registerChangeAsks();
    void missingRegister();
};

// Runs once before the tests. The font is set on the application, so dialogs created afterwards
// take it over and their pictures from shot() share one font.
void TstRegDialogs::initTestCase()
{
    QFont font(QStringLiteral("Liberation Sans"));
    // The size is fractional, so it needs the floating-point setter; setPointSize() takes an int
    // and would drop the quarter.
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

// Follows one set of edits the whole way: widgets, "OK", the raw columns, then a second dialog
// that reads them back. Checking the columns in between keeps a mistake made alike in writing and
// reading from cancelling itself out.
void TstRegDialogs::cashRoundTrip()
{
    RegFormsEnv f;
    QVERIFY(f.env.isValid());
    KontekstTest ctx;
    auto &db = f.db();
    const qint32 id = fixture::addCashRegister(db, "Numer/Rok[4]");
    // One receipt and two payout operations, so that filtering by the start document KW has
    // something to leave out and more than one entry to keep.
    db.execute("INSERT INTO swopk (nazwa, rodzaj) VALUES ('Wpłata', 'KP'), ('Wypłata', 'KW'), ('Zaliczka', 'KW')");
    db.execute("INSERT INTO swgko (nazwa) VALUES ('Odbiorcy'), ('Dostawcy')");
    const qint64 dostawcy = db.scalar("SELECT indgko FROM swgko WHERE nazwa = 'Dostawcy'").toLongLong();
    // Makes this register the current one of the context. The change notice checked after saving
    // belongs to that situation.
    ctx.kasa = id;

    auto dlg = open<dlgParRejKasa>(f, id);
    QCOMPARE(dlg->windowTitle(), QString("Parametry rejestru kasowego"));
    QCOMPARE(dlg->tabRej->currentIndex(), 0);
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
    // In the cash dialog automatic numbering is shown ticked but cannot be switched off. The bank
    // dialog leaves the same box enabled.
    QVERIFY(!dlg->cbNumAuto->isEnabled());
    QVERIFY(dlg->cbNumAuto->isChecked());
    // The template "Numer/Rok[4]" is split at the slash, and its second part selects this entry.
    // The shown text has a blank before the bracket, while the entry's value is "/Rok[4]".
    QCOMPARE(dlg->cmbNumS2->currentText(), QString("Rok [4]"));
    // A component the template lacks shows its empty entry.
    QCOMPARE(dlg->cmbNumS3->currentText(), QString("(brak)"));
    // Reading created the contractor group parameter.
    QCOMPARE(f.scalar("SELECT wartosc FROM dbpar WHERE Indpar = ?", {QString("Rej%1StartKon").arg(id)}).toString(),
             QString("0"));
    QCOMPARE(dlg->cmbWaluta->count(), 21);
    QCOMPARE(dlg->cmbWaluta->itemText(11), QString(" HUF - Forint węgierski"));
    shot(dlg.get(), "dlgParRejKasa");

    dlg->txtNazdzial->setText("Kasa główna");
    choose(dlg->cmbRodzaj, "R");
    choose(dlg->cmbWaluta, "EUR");
    dlg->cbAutoRaport->setChecked(true);
    dlg->cbNumEdycja->setChecked(true);
    // Monthly numbering needs a month among the components, otherwise saving is refused, as
    // monthlyCheck() shows. The next choice supplies it.
    dlg->obNumMiesieczna->setChecked(true);
    choose(dlg->cmbNumS2, "/Miesiąc");
    // The entry values carry their own leading slash, so the template is built by joining them:
    // "Numer", "/Miesiąc", "/Rok[2]" and then "/KASA1" from the suffix box.
    choose(dlg->cmbNumS3, "/Rok[2]");
    // The suffix box holds five characters, so the sixth key, the 2, is lost. The cut text is what
    // must appear at the end of the saved template.
    QTest::keyClicks(dlg->txtNumPo, "KASA12");
    QCOMPARE(dlg->txtNumPo->text(), QString("KASA1"));
    // The start document decides which operations the next combo offers, so it has to be chosen
    // before the operation; choosing it refills that list.
    choose(dlg->cmbStartDok, "KW");
    QCOMPARE(comboTexts(dlg->cmbStartOper), QStringList({"(brak)", "Wypłata", "Zaliczka"}));
    // Row 0 is "(brak)" and row 1 "Wypłata", so row 2 is "Zaliczka". The saved id is compared with
    // that operation below.
    dlg->cmbStartOper->setCurrentIndex(2);
    // The contractor group is not a column of swrka. It is kept in dbpar under a key made from the
    // register id, such as "Rej1StartKon" for register 1, so it is checked there after saving.
    choose(dlg->cmbStartKontrah, dostawcy);
    dlg->txtStartDotLinie->setValue(15);
    QVERIFY(dlg->cmdZastosuj->isEnabled());
    QTest::mouseClick(dlg->cmdZapisz, Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Accepted));

    const platform::db::RecordSet rs = db.snapshot("SELECT * FROM swrka WHERE indrka = ?", {id});
    QCOMPARE(rs.text("nazwa"), QString("Kasa główna"));
    QCOMPARE(rs.text("rodzaj"), QString("R"));
    QCOMPARE(rs.text("waluta"), QString("EUR"));
    QCOMPARE(rs.integer("AutoRaport"), 1);
    // This box was not touched, so its column must still hold 0 after a save that wrote its
    // neighbours.
    QCOMPARE(rs.integer("BlokPopraw"), 0);
    QCOMPARE(rs.integer("NumAuto"), 1);
    QCOMPARE(rs.integer("NumEdycja"), 1);
    QCOMPARE(rs.integer("NumMiesieczna"), 1);
    QCOMPARE(rs.text("NumSzablon"), QString("Numer/Miesiąc/Rok[2]/KASA1"));
    QCOMPARE(rs.text("StartDok"), QString("KW"));
    QCOMPARE(rs.text("StartOper"), f.scalar("SELECT indopk FROM swopk WHERE nazwa = 'Zaliczka'").toString());
    QCOMPARE(rs.integer("StartDotLinie"), 15);
    QCOMPARE(f.scalar("SELECT wartosc FROM dbpar WHERE Indpar = ?", {QString("Rej%1StartKon").arg(id)}).toString(),
             QString::number(dostawcy));
    // One save gives exactly one list refresh and one change notice. A second entry in either list
    // would mean that the dialog reported the same save twice.
    QCOMPARE(ctx.odswiezone, QStringList({"swrka"}));
    QCOMPARE(ctx.zmiany, QStringList({"K"}));

    // Read back into a fresh dialog.
    auto again = open<dlgParRejKasa>(f, id);
    QCOMPARE(again->txtNazdzial->text(), QString("Kasa główna"));
    QCOMPARE(ComboWartosc(again->cmbStartOper).toLongLong(),
             f.scalar("SELECT indopk FROM swopk WHERE nazwa = 'Zaliczka'").toLongLong());
    QCOMPARE(ComboWartosc(again->cmbStartKontrah).toLongLong(), dostawcy);
    QCOMPARE(again->cmbNumS2->currentText(), QString("Miesiąc"));
    QCOMPARE(again->txtNumPo->text(), QString("KASA1"));
    QVERIFY(again->obNumMiesieczna->isChecked());
    // Loading a register sets the same widgets that a user edits. The button staying off shows
    // that filling them does not count as a change.
    QVERIFY(!again->cmdZastosuj->isEnabled());
    // "(brak)" as the start document empties the operation list.
    choose(again->cmbStartDok, QVariant());
    QCOMPARE(comboTexts(again->cmbStartOper), QStringList({"(brak)"}));
    // Errors caught inside the dialogs are collected rather than thrown into the test, so they
    // have to be looked for explicitly.
    QVERIFY(f.errors.shown.empty());
}

// Checks what the bank dialog does differently from the cash one: a shorter currency list, two
// start operations split by kind, and an apply button that ignores some of the fields.
void TstRegDialogs::bankRoundTrip()
{
    RegFormsEnv f;
    KontekstTest ctx;
    auto &db = f.db();
    const qint32 a1 = addAccount(db, "Główny", kNrbDobry);
    // Both accounts carry the same valid number. The check digits raise no question on saving, and
    // only the stored id can tell which account was chosen.
    const qint32 a2 = addAccount(db, "Pomocniczy", kNrbDobry);
    db.execute("INSERT INTO swopb (Nazwa, Rodzaj) VALUES ('Wpływ', 'P'), ('Przelew', 'R'), ('Prowizja', 'R')");
    const qint32 id = addBankRegister(db, a1);

    auto dlg = open<dlgParRejBank>(f, id);
    QCOMPARE(dlg->cmbWaluta->count(), 18);
    QVERIFY(dlg->cmbWaluta->findData("BGN") < 0 && dlg->cmbWaluta->findData("HRK") < 0
            && dlg->cmbWaluta->findData("RSD") < 0);
    // Kind P fills the first combo and kind R the second. "Przelew" was inserted before "Prowizja"
    // but is listed after it, so the entries are sorted by name and not by id.
    QCOMPARE(comboTexts(dlg->cmbStartOperP), QStringList({"(brak)", "Wpływ"}));
    QCOMPARE(comboTexts(dlg->cmbStartOperR), QStringList({"(brak)", "Prowizja", "Przelew"}));
    QVERIFY(dlg->cbNumAuto->isEnabled());
    shot(dlg.get(), "dlgParRejBank");

    // Kind, account and currency alone leave "&Zastosuj" off; OK saves them.
    choose(dlg->cmbRodzaj, "O");
    choose(dlg->cmbIndrch, a2);
    choose(dlg->cmbWaluta, "CHF");
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
    // Automatic numbering is one of the fields that switch the button on. Once it is on, applying
    // also writes the kind, account and currency chosen before it.
    dlg->cbNumAuto->setChecked(false);
    QVERIFY(dlg->cmdZastosuj->isEnabled());
    choose(dlg->cmbStartOperR, db.scalar("SELECT Indopb FROM swopb WHERE Nazwa = 'Prowizja'"));
    // Applying saves without closing and turns the button off again, since nothing is left to
    // write.
    QTest::mouseClick(dlg->cmdZastosuj, Qt::LeftButton);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
    const platform::db::RecordSet rs = db.snapshot("SELECT * FROM swrba WHERE indrba = ?", {id});
    QCOMPARE(rs.text("rodzaj"), QString("O"));
    QCOMPARE(rs.integer("Indrch"), a2);
    QCOMPARE(rs.text("waluta"), QString("CHF"));
    QCOMPARE(rs.integer("NumAuto"), 0);
    // A start operation left at "(brak)" is stored as NULL, not as 0 or an empty text.
    QVERIFY(rs.isNull("startOperP"));
    QCOMPARE(rs.integer("startOperR"), db.scalar("SELECT Indopb FROM swopb WHERE Nazwa = 'Prowizja'").toLongLong());
    // The bank dialog refreshes no list and tells no one of another register.
    QVERIFY(ctx.odswiezone.isEmpty());
    QVERIFY(ctx.zmiany.isEmpty());
}

// A bank operation saved in "Operacje bankowe" while the bank register's
// dialog is open is offered at once by its start operation of that kind;
// the refresh is no edit: the choice and the change flag stay.
void TstRegDialogs::bankStartOperationsFollowDictionary()
{
    RegFormsEnv f;
    KontekstTest ctx;
    auto &db = f.db();
    const qint32 a1 = addAccount(db, "Główny", kNrbDobry);
    db.execute("INSERT INTO swopb (Nazwa, Rodzaj) VALUES ('Wpływ', 'P'), ('Prowizja', 'R')");
    const qint32 id = addBankRegister(db, a1);
    // The start operation is stored before the dialog opens, so there is a loaded choice that the
    // later refresh could lose.
    db.execute("UPDATE swrba SET startOperR = (SELECT Indopb FROM swopb WHERE Nazwa = 'Prowizja') WHERE indrba = ?",
               {id});
    auto dlg = open<dlgParRejBank>(f, id);
    QCOMPARE(comboTexts(dlg->cmbStartOperP), QStringList({"(brak)", "Wpływ"}));
    QCOMPARE(dlg->cmbStartOperR->currentText(), QString("Prowizja"));

    // The dictionary is an ordinary window beside the open dialog, created and deleted by the
    // test. It changes the table through its own save, so the dialog can learn of the new row only
    // by being told.
    auto *slownik = new dictionaries::sloSWOPB;
    slownik->show();
    QTest::mouseClick(slownik->cmdNowy, Qt::LeftButton);
    QTest::keyClicks(slownik->txtNazwa, "Odsetki");
    choose(slownik->cmbRodzaj, "P");
    QTest::mouseClick(slownik->cmdZapisz, Qt::LeftButton);
    // Confirms that the dictionary really stored the row. Without this, a failed save there would
    // look like a missing refresh in the register dialog.
    QCOMPARE(db.scalar("SELECT count(*) FROM swopb").toInt(), 3);

    // "Odsetki" takes its sorted place between the old entries, which moves "Wpływ" from row 1 to
    // row 2. A choice remembered by row number would not survive such a refresh.
    QCOMPARE(comboTexts(dlg->cmbStartOperP), QStringList({"(brak)", "Odsetki", "Wpływ"}));
    QCOMPARE(comboTexts(dlg->cmbStartOperR), QStringList({"(brak)", "Prowizja"}));
    QCOMPARE(dlg->cmbStartOperR->currentText(), QString("Prowizja"));
    // Refilling a combo box sends the same change signals as a user's choice, so both the button
    // and the change flag are checked.
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
    QVERIFY(!dlg->zmieniony());
    delete slownik;
    QVERIFY(f.errors.shown.empty());
}

// Covers the rule for the payer boxes: choosing an account fills them from the company data when
// they are empty, and otherwise leaves their text alone.
void TstRegDialogs::transferRoundTripAndPayer()
{
    RegFormsEnv f;
    KontekstTest ctx;
    auto &db = f.db();
    // The company's name and address differ from the payer that addTransferRegister() stores, so
    // the source of a shown text can be recognised.
    db.execute("INSERT INTO dbfir (OsobaFizyczna, nazwa, Kod, Miejscowosc, Ulica, Nrdomu, Nrlokalu) "
               "VALUES (0, 'Firma Sp. z o.o.', '00-950', 'Warszawa', 'Polna', '5', '12')");
    // The number is spread over three columns here. The dialog joins check digits, bank part and
    // account with blanks, giving "61 10901014 0000 0712 1981 2874".
    db.execute("INSERT INTO swrch (nazwa, Rachunek, RachLk, RachBank) VALUES ('Konto', '0000 0712 1981 2874', '61', '10901014')");
    const qint32 acc = qint32(db.lastInsertId());
    const qint32 id = addTransferRegister(db, acc);
    ctx.pbk = id;

    auto dlg = open<dlgParRejPbk>(f, id);
    // The stored payer stays although the company data differ.
    QCOMPARE(dlg->txtRchzle->text(), QString("61 10901014 0000 0712 1981 2874"));
    QCOMPARE(dlg->txtNazzle->text(), QString("Firma zapisana"));
    QCOMPARE(dlg->txtAdrzle->text(), QString("Adres zapisany"));
    // The number follows from the chosen account, so its box only displays it and cannot be
    // edited.
    QVERIFY(!dlg->txtRchzle->isEnabled());
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
    shot(dlg.get(), "dlgParRejPbk");

    // "(brak)" empties the number and keeps the payer.
    choose(dlg->cmbIndrch, QVariant());
    QCOMPARE(dlg->txtRchzle->text(), QString());
    QCOMPARE(dlg->txtNazzle->text(), QString("Firma zapisana"));
    QVERIFY(dlg->cmdZastosuj->isEnabled());
    // Empty payer boxes take the company's name and address.
    dlg->txtNazzle->clear();
    // Both boxes have to be empty before the account is chosen, because the filling happens at the
    // moment of the choice.
    dlg->txtAdrzle->clear();
    choose(dlg->cmbIndrch, acc);
    QCOMPARE(dlg->txtNazzle->text(), QString("Firma Sp. z o.o."));
    QCOMPARE(dlg->txtAdrzle->text(), QString("00-950 Warszawa Polna 5/12"));
    choose(dlg->cmbStartRodz, "Z");
    QTest::mouseClick(dlg->cmdZapisz, Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    const platform::db::RecordSet rs = db.snapshot("SELECT * FROM swrpb WHERE indrpb = ?", {id});
    QCOMPARE(rs.integer("Indrch"), acc);
    QCOMPARE(rs.text("ZleNazwa"), QString("Firma Sp. z o.o."));
    QCOMPARE(rs.text("ZleAdres"), QString("00-950 Warszawa Polna 5/12"));
    QCOMPARE(rs.text("StartRodz"), QString("Z"));
    QCOMPARE(ctx.odswiezone, QStringList({"swrpb"}));
    QCOMPARE(ctx.zmiany, QStringList({"P"}));

    // "(brak)" kind and no account are stored empty; empty payer boxes as empty texts.
    auto again = open<dlgParRejPbk>(f, id);
    choose(again->cmbIndrch, QVariant());
    choose(again->cmbStartRodz, QVariant());
    again->txtNazzle->clear();
    // Saves by a direct call, which takes the same path to the table as the buttons but lets the
    // test see the returned result.
    QVERIFY(again->Zapisz());
    const platform::db::RecordSet rs2 = db.snapshot("SELECT * FROM swrpb WHERE indrpb = ?", {id});
    QVERIFY(rs2.isNull("Indrch"));
    QVERIFY(rs2.isNull("StartRodz"));
    // An empty payer is an empty text and not NULL, unlike the account and the kind above. Queries
    // on these columns have to allow for both forms.
    QVERIFY(!rs2.isNull("ZleNazwa"));
    QCOMPARE(rs2.text("ZleNazwa"), QString());
}

// An account saved in "Rachunki bankowe [własne]" is offered at once by
// the own-account combo of every open register dialog and wizard; the
// refresh is no edit: the choice, the payer and the change flag stay.
void TstRegDialogs::ownAccountOfferedAtOnce_data()
{
    // The number selects the window in the switch of the test: 0 and 1 are dialogs with a loaded
    // register, 2 and 3 are wizards that start without one.
    QTest::addColumn<int>("okno");
    QTest::newRow("Parametry rejestru przelewów") << 0;
    QTest::newRow("Parametry rejestru bankowego") << 1;
    QTest::newRow("Kreator rejestrów przelewów") << 2;
    QTest::newRow("Kreator rejestrów bankowych") << 3;
}

void TstRegDialogs::ownAccountOfferedAtOnce()
{
    QFETCH(int, okno);
    RegFormsEnv f;
    KontekstTest ctx;
    auto &db = f.db();
    const qint32 konto = addAccount(db, "Konto", kNrbDobry);
    // w owns whichever window is built, while combo and dlg merely point into it. Moving the
    // unique_ptr leaves the window where it is, so both pointers stay valid. dlg remains null for
    // the wizards.
    std::unique_ptr<QWidget> w;
    platform::controls::WolCombo *combo = nullptr;
    dlgParRej *dlg = nullptr;
    switch (okno) {
    case 0: {
        auto d = open<dlgParRejPbk>(f, addTransferRegister(db, konto));
        combo = d->cmbIndrch;
        dlg = d.get();
        w = std::move(d);
        break;
    }
    case 1: {
        auto d = open<dlgParRejBank>(f, addBankRegister(db, konto));
        combo = d->cmbIndrch;
        dlg = d.get();
        w = std::move(d);
        break;
    }
    case 2: {
        auto k = std::make_unique<kreRejPbk>(db);
        combo = k->cmbIndrch;
        w = std::move(k);
        break;
    }
    default: {
        auto k = std::make_unique<kreRejBank>(db);
        combo = k->cmbIndrch;
        w = std::move(k);
        break;
    }
    }
    forms_common::FormLoaded(w.get());
    // open() has already shown the dialogs, so this makes a difference for the wizards.
    w->show();
    // The dialogs took the account from their register. A wizard has none yet, so one is chosen
    // here to give the refresh a choice to keep.
    if (!dlg)
        choose(combo, konto);
    // The list is remembered as it is, so the later comparison demands exactly one more entry and
    // no other difference, whatever empty entry a window offers.
    const QStringList przed = comboTexts(combo);
    QVERIFY(przed.contains("Konto") && !przed.contains("Nowe konto"));

    auto *slownik = new dictionaries::sloSWRCH;
    slownik->show();
    QTest::mouseClick(slownik->cmdNowy, Qt::LeftButton);
    QTest::keyClicks(slownik->txtNazwa, "Nowe konto");
    QTest::keyClicks(slownik->txtBank, "Bank Pomocniczy");
    // The number is a valid one, so the dictionary has no wrong check digits to ask about.
    QTest::keyClicks(slownik->txtRachunek, kNrbDobry);
    QTest::mouseClick(slownik->cmdZapisz, Qt::LeftButton);
    QCOMPARE(db.scalar("SELECT count(*) FROM swrch").toInt(), 2);

    QCOMPARE(comboTexts(combo), przed + QStringList{"Nowe konto"});
    // Compares the chosen value, not the row, since a refresh may rebuild the list.
    QCOMPARE(combo->value().toInt(), konto);
    // qobject_cast gives null for the bank dialog and also for a null pointer, so the payer is
    // checked for the transfer dialog alone and the wizards pass through.
    if (auto *pbk = qobject_cast<dlgParRejPbk *>(dlg)) {
        QCOMPARE(pbk->txtNazzle->text(), QString("Firma zapisana"));
        QCOMPARE(pbk->txtAdrzle->text(), QString("Adres zapisany"));
    }
    if (dlg) {
        QVERIFY(!dlg->cmdZastosuj->isEnabled());
        QVERIFY(!dlg->zmieniony());
    }
    delete slownik;
    QVERIFY(f.errors.shown.empty());
}

// Postal code, city and house number 5 are the same in all rows; street and flat vary. The flat
// adds "/12" after the house number, and an empty flat adds no slash.
void TstRegDialogs::payerAddress_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("line");
    QTest::newRow("with a flat") << "Polna" << "12" << "00-950 Warszawa Polna 5/12";
    QTest::newRow("without a flat") << "Polna" << "" << "00-950 Warszawa Polna 5";
    // The line is joined as city, blank, street, blank, house number. With an empty street the two
    // blanks meet, and the expected text keeps both.
    QTest::newRow("without a street: both blanks stay") << "" << "" << "00-950 Warszawa  5";
    QTest::newRow("without a street, with a flat") << "" << "3" << "00-950 Warszawa  5/3";
}

// The payer address an own account's choice fills from the company data.
void TstRegDialogs::payerAddress()
{
    QFETCH(QString, street);
    QFETCH(QString, flat);
    QFETCH(QString, line);
    // Checks the formatting alone first. The rest of the test reaches the same text through the
    // dialog, so a failure shows which of the two is at fault.
    QCOMPARE(ZleceniodawcaAdres("00-950", "Warszawa", street, "5", flat), line);
    RegFormsEnv f;
    KontekstTest ctx;
    auto &db = f.db();
    db.execute("INSERT INTO dbfir (OsobaFizyczna, nazwa, Kod, Miejscowosc, Ulica, Nrdomu, Nrlokalu) "
               "VALUES (0, 'Firma', '00-950', 'Warszawa', ?, '5', ?)",
               {street, flat});
    const qint32 konto = addAccount(db, "Konto", kNrbDobry);
    // The register starts without an account, so that choosing one below is a real change and sets
    // off the filling.
    auto dlg = open<dlgParRejPbk>(f, addTransferRegister(db, QVariant()));
    dlg->txtNazzle->clear();
    dlg->txtAdrzle->clear();
    choose(dlg->cmbIndrch, konto);
    QCOMPARE(dlg->txtAdrzle->text(), line);
}

// Three kinds of register, each without and with a document, give six rows. The number is the
// index into the names and also selects the branch in lock().
void TstRegDialogs::lock_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withDocuments");
    for (int k = 0; k < 3; ++k) {
        const char *names[] = {"cash", "bank", "transfer"};
        QTest::newRow(qPrintable(QString("%1, empty").arg(names[k]))) << k << false;
        QTest::newRow(qPrintable(QString("%1, with documents").arg(names[k]))) << k << true;
    }
}

// A single document is enough to lock the numbering, because changing the template would no longer
// fit the numbers already given out. The test builds one of three dialogs, then runs the same
// checks on all of them through the shared base class.
void TstRegDialogs::lock()
{
    QFETCH(int, kind);
    QFETCH(bool, withDocuments);
    RegFormsEnv f;
    auto &db = f.db();
    const qint32 acc = addAccount(db, "Konto", kNrbDobry);
    std::unique_ptr<dlgParRej> dlg;
    // The one field outside the numbering that documents also lock: the kind for cash and bank
    // registers, the own account for transfers. The list after it holds fields that must stay
    // editable either way.
    QWidget *locked = nullptr;
    QList<QWidget *> free;
    if (kind == 0) {
        const qint32 id = fixture::addCashRegister(db, "Numer/Rok[4]");
        if (withDocuments)
            fixture::addCashDoc(db, id, "1/2024", QDate(2024, 1, 5), 100 * zl);
        auto d = open<dlgParRejKasa>(f, id);
        locked = d->cmbRodzaj;
        free = {d->cmbWaluta, d->cbAutoRaport, d->txtSaldoPocz};
        dlg = std::move(d);
    } else if (kind == 1) {
        const qint32 id = addBankRegister(db, acc);
        if (withDocuments)
            db.execute("INSERT INTO badok (Indrba, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, Indoso, Datazap, "
                       "wskzam) VALUES (?, '1/2024', '2024-01-05', 1, 2024, 0, 0, 'AD', '2024-01-05 10:00:00', 0)",
                       {id});
        auto d = open<dlgParRejBank>(f, id);
        locked = d->cmbRodzaj;
        free = {d->cmbIndrch, d->cmbWaluta, d->cbNumAuto};
        dlg = std::move(d);
    } else {
        const qint32 id = addTransferRegister(db, acc);
        if (withDocuments)
            db.execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, Kwota, Indoso, Datazap, wskzam) "
                       "VALUES (?, '1', '2024-01-05', 1, 2024, 'Standard', 0, 'AD', '2024-01-05 10:00:00', 0)",
                       {id});
        auto d = open<dlgParRejPbk>(f, id);
        locked = d->cmbIndrch;
        free = {d->txtNazzle, d->txtAdrzle, d->cmbStartRodz, d->cbNumAuto};
        dlg = std::move(d);
    }
    // Each of these must be enabled exactly when there are no documents, so the same loop checks
    // both the locked and the open state.
    for (QWidget *w : QList<QWidget *>{dlg->obNumMiesieczna, dlg->obNumRoczna, dlg->cmbNumS2, dlg->cmbNumS3,
                                       dlg->txtNumPo, locked})
        QVERIFY2(w->isEnabled() == !withDocuments, qPrintable(w->objectName()));
    // The first component cannot be changed even in an empty register.
    QVERIFY(!dlg->cmbNumS1->isEnabled());
    for (QWidget *w : free)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(dlg->cbNumEdycja->isEnabled());
    QVERIFY(dlg->txtNazdzial->isEnabled());
}

// A template may have more components than the dialog has combos. The fourth one lands in the
// suffix box, which stays editable despite the document, while the combos are locked as usual.
void TstRegDialogs::suffixException()
{
    RegFormsEnv f;
    auto &db = f.db();
    const qint32 id = fixture::addCashRegister(db, "Numer/Miesiąc/Rok[2]/Rok[4]");
    fixture::addCashDoc(db, id, "1/01/24", QDate(2024, 1, 5), 100 * zl);
    auto dlg = open<dlgParRejKasa>(f, id);
    // "Rok[4]" has six characters and the box holds five, so the closing bracket is cut off.
    QCOMPARE(dlg->txtNumPo->text(), QString("Rok[4"));
    QVERIFY(dlg->txtNumPo->isEnabled());
    QVERIFY(!dlg->cmbNumS2->isEnabled());
}

// Ctrl+O on the tab bar lifts the numbering lock. It needs an administrator, the numbering tab in
// front, exactly that modifier and a "yes" to the question. The test breaks these conditions one
// after another and then meets them all.
void TstRegDialogs::unlockChord()
{
    RegFormsEnv f;
    auto &db = f.db();
    const qint32 acc = addAccount(db, "Konto", kNrbDobry);
    const qint32 kasa = fixture::addCashRegister(db, "Numer");
    fixture::addCashDoc(db, kasa, "1", QDate(2024, 1, 5), 100 * zl);
    const qint32 pbk = addTransferRegister(db, acc);
    db.execute("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, Kwota, Indoso, Datazap, wskzam) "
               "VALUES (?, '1', '2024-01-05', 1, 2024, 'Standard', 0, 'AD', '2024-01-05 10:00:00', 0)",
               {pbk});

    auto dlg = open<dlgParRejKasa>(f, kasa);
    QTabBar *bar = dlg->tabRej->tabBar();
    // Not an administrator: nothing, no question.
    dlg->tabRej->setCurrentIndex(1);
    QTest::keyClick(bar, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(!dlg->cmbNumS2->isEnabled());
    QVERIFY(f.ask.pytania.isEmpty());

    // Changes the signed-in user while the dialog is open. The key press has to look at the
    // present user and not at the rights found when the dialog was opened.
    f.zalogowany.uzytkownik(QStringLiteral("JK"), QStringLiteral("E+W"), true, true);
    // On tab "Ogólne" nothing happens.
    dlg->tabRej->setCurrentIndex(0);
    QTest::keyClick(bar, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(f.ask.pytania.isEmpty());
    // Declined: still locked.
    dlg->tabRej->setCurrentIndex(1);
    // Prepares the answer to the next question. It is used up by that question; the later key
    // press has no answer prepared and is taken as agreed.
    f.ask.odpowiedzi = {false};
    QTest::keyClick(bar, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.ask.pytania.size(), 1);
    QVERIFY(!dlg->cmbNumS2->isEnabled());
    // Another modifier with it does nothing.
    QTest::keyClick(bar, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    // The count is still 1, so the key press with Shift was ignored before any question was asked.
    QCOMPARE(f.ask.pytania.size(), 1);
    QTest::keyClick(bar, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.ask.pytania.size(), 2);
    for (QWidget *w : QList<QWidget *>{dlg->cmbNumS2, dlg->cmbNumS3, dlg->txtNumPo, dlg->obNumMiesieczna, dlg->cmbRodzaj})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    // The next reading locks again.
    dlg->RejestrChange();
    QVERIFY(!dlg->cmbNumS2->isEnabled());

    // The transfer dialog's own account stays locked.
    auto p = open<dlgParRejPbk>(f, pbk);
    p->tabRej->setCurrentIndex(1);
    QTest::keyClick(p->tabRej->tabBar(), Qt::Key_O, Qt::ControlModifier);
    // The numbering opens here too, which shows that the chord worked and that the account's lock
    // is a separate one.
    QVERIFY(p->cmbNumS2->isEnabled());
    QVERIFY(!p->cmbIndrch->isEnabled());
}

void TstRegDialogs::monthlyCheck_data()
{
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<QVariant>("third");
    QTest::addColumn<bool>("saved");
    // An invalid QVariant stands for a combo with nothing selected. This is a different state from
    // "(brak)", whose value is an empty text, and both have to be treated as no month.
    const QVariant none;   // no value shown
    QTest::newRow("no values") << none << none << false;
    QTest::newRow("(brak) twice") << QVariant("") << QVariant("") << false;
    QTest::newRow("years only") << QVariant("/Rok[2]") << QVariant("/Rok[4]") << false;
    QTest::newRow("month second") << QVariant("/Miesiąc") << none << true;
    QTest::newRow("month third") << QVariant("/Rok[4]") << QVariant("/Miesiąc") << true;
}

// Monthly numbering starts again each month, so the number has to contain the month, in either the
// second or the third place. The check runs on saving; a refusal keeps the dialog open, writes
// nothing and brings the numbering tab forward.
void TstRegDialogs::monthlyCheck()
{
    QFETCH(QVariant, second);
    QFETCH(QVariant, third);
    QFETCH(bool, saved);
    RegFormsEnv f;
    auto &db = f.db();
    const qint32 id = addTransferRegister(db, QVariant(), "Numer");
    auto dlg = open<dlgParRejPbk>(f, id);
    QCOMPARE(dlg->cmbNumS2->currentText(), QString("(brak)"));
    dlg->obNumMiesieczna->setChecked(true);
    // Sets the row directly, because index -1, a combo showing no value at all, has to be
    // reachable as well as the listed entries.
    const auto set = [](QComboBox *c, const QVariant &v) { c->setCurrentIndex(v.isValid() ? c->findData(v) : -1); };
    set(dlg->cmbNumS2, second);
    set(dlg->cmbNumS3, third);
    QTest::mouseClick(dlg->cmdZapisz, Qt::LeftButton);
    QCOMPARE(dlg->isVisible(), !saved);
    // The register was inserted with 0, so a 0 here proves that the refused save did not reach the
    // table.
    QCOMPARE(db.scalar("SELECT NumMiesieczna FROM swrpb WHERE indrpb = ?", {id}).toInt(), saved ? 1 : 0);
    if (!saved) {
        QCOMPARE(f.ask.texts(), QStringList({kKomunikatMiesieczna}));
        QCOMPARE(dlg->tabRej->currentIndex(), 1);
    }
}

// A change of the name alone leaves the apply button off but still sets the change flag, so "OK"
// stores it and closing would ask about it. The two signs of a change are therefore not
// interchangeable.
void TstRegDialogs::applyButton()
{
    RegFormsEnv f;
    auto &db = f.db();
    const qint32 id = addTransferRegister(db, QVariant());
    auto dlg = open<dlgParRejPbk>(f, id);
    // The keys are typed behind the loaded text, so "Przelewy" becomes "Przelewy 2".
    QTest::keyClicks(dlg->txtNazdzial, " 2");
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
    QVERIFY(dlg->zmieniony());
    QTest::mouseClick(dlg->cmdZapisz, Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(db.scalar("SELECT nazwa FROM swrpb WHERE indrpb = ?", {id}).toString(), QString("Przelewy 2"));
}

namespace {

// A cash register with documents over three months (the first with an
// opening balance of 100), the first month closed and two documents gathered
// into a cash report.
struct BalanceFixture {
    qint32 id = 0;
    // A second cash register with its own document. A recalculation that forgot to filter by
    // register would change its balance.
    qint32 other = 0;
    explicit BalanceFixture(platform::db::Database &db)
    {
        id = fixture::addCashRegister(db, "Numer/Miesiąc");
        other = fixture::addCashRegister(db, "Numer");
        // The last four values are receipt, payout, opening and closing balance. The documents
        // form an unbroken chain: 100 + 50 = 150, 150 - 30 = 120, 120 + 10 = 130, 130 - 5 = 125,
        // 125 + 1 = 126. The final true marks the two January documents as closed.
        fixture::addCashDoc(db, id, "1/01", QDate(2024, 1, 3), 50 * zl, QVariant(), 100 * zl, 150 * zl, true);
        fixture::addCashDoc(db, id, "2/01", QDate(2024, 1, 9), QVariant(), 30 * zl, 150 * zl, 120 * zl, true);
        fixture::addCashDoc(db, id, "1/02", QDate(2024, 2, 1), 10 * zl, QVariant(), 120 * zl, 130 * zl);
        fixture::addCashDoc(db, id, "10/02", QDate(2024, 2, 20), QVariant(), 5 * zl, 130 * zl, 125 * zl);
        fixture::addCashDoc(db, id, "1/03", QDate(2024, 3, 2), 1 * zl, QVariant(), 125 * zl, 126 * zl);
        fixture::addCashDoc(db, other, "1", QDate(2024, 1, 3), 7 * zl, QVariant(), 0, 7 * zl);
        // Ties both February documents to the report by its number; the report row itself follows.
        db.execute("UPDATE kadok SET Numrap = 'RK 1/02' WHERE Indrka = ? AND miesiac = 2", {id});
        // The report repeats the figures of its documents: it opens at 120, takes in 10, pays out
        // 5 and closes at 125. These balances have to move together with the chain.
        db.execute("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, Numerod, Numerdo, SaldoPocz, SumaMa, SumaWn, "
                   "SaldoKonc, Indoso, Datazap, wskzam) VALUES (?, 'RK 1/02', '2024-02-29', 2, 2024, '1/02', '10/02', "
                   "?, ?, ?, ?, 'AD', '2024-02-29 10:00:00', 0)",
                   {id, 120 * zl, 10 * zl, 5 * zl, 125 * zl});
    }
};

// The chain recomputed in plain SQL: the opening balance of the first
// document plus the receipts minus the payouts of every document up to each
// one; empty when every document agrees with it.
QStringList chainFaults(platform::db::Database &db, qint32 id)
{
    // Documents are ordered by year, month and the number at the front of Numer, so "10/02" counts
    // as 10. The expected closing balance is the first opening plus all movements up to and
    // including the document; ruch is the document's own movement.
    const platform::db::RecordSet rs = db.snapshot(
        "SELECT d.Numer, d.SaldoPocz, d.SaldoKonc, "
        "(SELECT f.SaldoPocz FROM kadok f WHERE f.Indrka = d.Indrka ORDER BY f.rok, f.miesiac, Val(f.Numer) LIMIT 1) "
        "+ (SELECT ifnull(sum(ifnull(p.Ma, 0) - ifnull(p.Wn, 0)), 0) FROM kadok p WHERE p.Indrka = d.Indrka AND "
        "(p.rok * 100 + p.miesiac < d.rok * 100 + d.miesiac OR (p.rok = d.rok AND p.miesiac = d.miesiac AND "
        "Val(p.Numer) <= Val(d.Numer)))) AS oczekiwane, ifnull(d.Ma, 0) - ifnull(d.Wn, 0) AS ruch "
        "FROM kadok d WHERE d.Indrka = ?",
        {id});
    QStringList faults;
    for (const auto &row : rs.rows()) {
        // The expected opening is the closing balance without the document's own movement. For
        // "2/01" that is 100 + 50 - 30 = 120 at the end, the movement is -30, so it must open at
        // 150. The first opening balance is taken as given, so callers have to check that value
        // themselves.
        const qint64 closing = row[3].toLongLong();
        if (row[2].toLongLong() != closing || row[1].toLongLong() != closing - row[4].toLongLong())
            faults << row[0].toString();
    }
    return faults;
}

} // namespace

// Raising the first opening balance from 100 to 250,50 must shift every later balance of the
// register by 150,50, in the documents as well as in the report. This touches a closed month and a
// finished report, so the dialog asks first.
void TstRegDialogs::openingBalance()
{
    RegFormsEnv f;
    KontekstTest ctx;
    auto &db = f.db();
    BalanceFixture b(db);
    auto dlg = open<dlgParRejKasa>(f, b.id);
    QCOMPARE(dlg->txtSaldoPocz->text(), Money::fromRaw(100 * zl).format());
    QCOMPARE(dlg->PierwszyNumer, QString("1/01"));
    // The box already shows the old balance. Selecting it lets the typed amount replace it instead
    // of being added to it.
    dlg->txtSaldoPocz->selectAll();
    QTest::keyClicks(dlg->txtSaldoPocz, "250,50");
    QVERIFY(dlg->cmdZastosuj->isEnabled());
    f.ask.odpowiedzi = {true};
    QTest::mouseClick(dlg->cmdZastosuj, Qt::LeftButton);
    QVERIFY(f.errors.shown.empty());
    // The question named the closed month and the report.
    QCOMPARE(f.ask.pytania.size(), 1);
    QVERIFY(f.ask.pytania[0].contains("1.2024 [2]"));
    QVERIFY(f.ask.pytania[0].contains("RK 1/02"));
    QCOMPARE(db.scalar("SELECT SaldoPocz FROM kadok WHERE Indrka = ? AND Numer = '1/01'", {b.id}).toLongLong(),
             2505000);
    QCOMPARE(chainFaults(db, b.id), QStringList());
    // The last document closed at 126, and 126 + 150,50 = 276,50. For the report below, 120
    // becomes 270,50 and 125 becomes 275,50.
    QCOMPARE(db.scalar("SELECT SaldoKonc FROM kadok WHERE Indrka = ? AND Numer = '1/03'", {b.id}).toLongLong(),
             2765000);
    // The report opens with its first document and closes with its last one.
    QCOMPARE(db.scalar("SELECT SaldoPocz FROM karap WHERE Indrka = ?", {b.id}).toLongLong(), 2705000);
    QCOMPARE(db.scalar("SELECT SaldoKonc FROM karap WHERE Indrka = ?", {b.id}).toLongLong(), 2755000);
    // The other register is untouched.
    QCOMPARE(db.scalar("SELECT SaldoKonc FROM kadok WHERE Indrka = ?", {b.other}).toLongLong(), 7 * zl);
    // Applied once: a second "&Zastosuj" asks nothing more.
    QCOMPARE(dlg->SaldoPoczatkowe, Money::fromRaw(2505000));
}

// Refusing the question stops the whole save and not just the balance: the new name entered along
// with it must not be stored either.
void TstRegDialogs::openingBalanceDeclined()
{
    RegFormsEnv f;
    auto &db = f.db();
    BalanceFixture b(db);
    auto dlg = open<dlgParRejKasa>(f, b.id);
    dlg->txtNazdzial->setText("Nowa nazwa");
    dlg->txtSaldoPocz->setText("300");
    f.ask.odpowiedzi = {false};
    QVERIFY(!dlg->Zapisz());
    QCOMPARE(db.scalar("SELECT SaldoPocz FROM kadok WHERE Indrka = ? AND Numer = '1/01'", {b.id}).toLongLong(), 100 * zl);
    QCOMPARE(db.scalar("SELECT nazwa FROM swrka WHERE indrka = ?", {b.id}).toString(), QString("Kasa 1"));
}

void TstRegDialogs::openingBalanceRollback()
{
    RegFormsEnv f;
    auto &db = f.db();
    BalanceFixture b(db);
    // The report's balances cannot be written: the whole save goes back.
    db.execute("CREATE TRIGGER tst_karap BEFORE UPDATE ON karap BEGIN SELECT RAISE(ABORT, 'zablokowane'); END");
    // The dialog is opened after the trigger exists, but the trigger fires on UPDATE, so reading
    // still works and the failure comes in the middle of saving.
    auto dlg = open<dlgParRejKasa>(f, b.id);
    dlg->txtNazdzial->setText("Nowa nazwa");
    dlg->cbAutoRaport->setChecked(true);
    dlg->txtSaldoPocz->setText("300");
    // No answer is prepared, so the question about the balance counts as agreed and the save goes
    // on to the blocked table.
    QVERIFY(!dlg->Zapisz());
    QCOMPARE(f.errors.procedures(), QStringList({"Parametry rejestru kasowego:Zapisz"}));
    QVERIFY(dlg->isVisible());
    // Checks every table the save touches: the register's own row, the first and last document and
    // the report. All must hold their old values, which requires the writes to share one
    // transaction.
    QCOMPARE(db.scalar("SELECT nazwa FROM swrka WHERE indrka = ?", {b.id}).toString(), QString("Kasa 1"));
    QCOMPARE(db.scalar("SELECT SaldoPocz FROM kadok WHERE Indrka = ? AND Numer = '1/01'", {b.id}).toLongLong(), 100 * zl);
    QCOMPARE(db.scalar("SELECT SaldoKonc FROM kadok WHERE Indrka = ? AND Numer = '1/03'", {b.id}).toLongLong(), 126 * zl);
    QCOMPARE(db.scalar("SELECT SaldoPocz FROM karap WHERE Indrka = ?", {b.id}).toLongLong(), 120 * zl);
}

// The opening balance lives in the first document, so without documents there is nowhere to store
// it. The dialog says so once, still saves the other fields and closes.
void TstRegDialogs::openingBalanceWithoutDocuments()
{
    RegFormsEnv f;
    auto &db = f.db();
    const qint32 id = fixture::addCashRegister(db, "Numer");
    auto dlg = open<dlgParRejKasa>(f, id);
    QCOMPARE(dlg->txtSaldoPocz->text(), QString());
    // A second, ordinary change, which shows that the rest of the save is carried out despite the
    // message.
    dlg->cbBlokPopraw->setChecked(true);
    QTest::keyClicks(dlg->txtSaldoPocz, "50");
    QTest::mouseClick(dlg->cmdZapisz, Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(f.ask.shown.size(), std::size_t(1));
    QVERIFY(f.ask.shown[0].text.startsWith("Zmiana salda początkowego wymaga istnienia"));
    QCOMPARE(db.scalar("SELECT BlokPopraw FROM swrka WHERE indrka = ?", {id}).toInt(), 1);
}

void TstRegDialogs::nrb_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid with blanks") << kNrbDobry << true;
    // The country prefix and the separators are dropped before the digits are counted and tested.
    QTest::newRow("valid, PL and dashes") << "PL61-1090-1014-0000-0712-1981-2874" << true;
    QTest::newRow("one digit wrong") << kNrbZly << false;
    // The last two digits 74 became 47. A changed digit and a swapped pair are the usual typing
    // mistakes, and the remainder catches both.
    QTest::newRow("two digits swapped") << "61 1090 1014 0000 0712 1981 2847" << false;
    QTest::newRow("too short") << "61 1090 1014 0000 0712 1981 287" << false;
    QTest::newRow("a letter") << "61 1090 1014 0000 0712 1981 287A" << false;
    // Check digits are 02 to 98: 00, 01 and 99 pass the remainder test
    // (they stand for 97, 98 and 02) but no bank gives them.
    QTest::newRow("check digits 97") << "97778913601899926050948687" << true;
    // Same account as in the row before. The check digits are the last two digits of the tested
    // number, so 97 and 00, being 97 apart, leave the same remainder, and only the range 02 to 98
    // tells them apart.
    QTest::newRow("check digits 00") << "00778913601899926050948687" << false;
    QTest::newRow("check digits 98") << "98851803305847755790782569" << true;
    QTest::newRow("check digits 01") << "01851803305847755790782569" << false;
    QTest::newRow("check digits 02") << "02918341941646125615351751" << true;
    QTest::newRow("check digits 99") << "99918341941646125615351751" << false;
}

void TstRegDialogs::nrb()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(NrbPoprawny(number), valid);
}

// A wrong number is questioned and not forbidden: the user may keep it. Once agreed to, the same
// account is accepted by later saves of this dialog without asking.
void TstRegDialogs::wrongAccountNumber()
{
    RegFormsEnv f;
    auto &db = f.db();
    const qint32 good = addAccount(db, "Dobry", kNrbDobry);
    const qint32 bad = addAccount(db, "Zły", kNrbZly);
    // The register starts with the valid account, so the stored id shows whether a save went
    // through.
    const qint32 id = addBankRegister(db, good);
    auto dlg = open<dlgParRejBank>(f, id);
    choose(dlg->cmbIndrch, bad);
    // "Nie": back to correct it, nothing written.
    f.ask.odpowiedzi = {false};
    QTest::mouseClick(dlg->cmdZapisz, Qt::LeftButton);
    QVERIFY(dlg->isVisible());
    QCOMPARE(f.ask.pytania.size(), 1);
    QVERIFY(f.ask.pytania[0].contains("Zły"));
    QCOMPARE(db.scalar("SELECT Indrch FROM swrba WHERE indrba = ?", {id}).toInt(), good);
    // "Tak": kept; the same account is not questioned again.
    f.ask.odpowiedzi = {true};
    QVERIFY(dlg->Zapisz());
    QCOMPARE(db.scalar("SELECT Indrch FROM swrba WHERE indrba = ?", {id}).toInt(), bad);
    QVERIFY(dlg->Zapisz());
    // One question was declined and one agreed to; the third save added none.
    QCOMPARE(f.ask.pytania.size(), 2);
}

// An account named in an older file with a direction mark (U+202E) is
// named in the real question as the name is stored now: the sentence reads
// as written.
void TstRegDialogs::accountNameWithDirectionMark()
{
    RegFormsEnv f;
    core::Rozmowa okna;
    core::KontekstProgramu kontekst{&okna};
    core::KontekstZakres zakres{kontekst};
    // With no presenter set, the question opens as a real message box instead of being recorded,
    // so its shown text can be read.
    core::KomunikatPresenterSet({});
    auto &db = f.db();
    const qint32 good = addAccount(db, "Dobry", kNrbDobry);
    const qint32 bad = addAccount(db, "Zły", kNrbZly);
    // Written directly to the table, so the marks get into the name without passing through any
    // input field: U+202E turns the direction of the text round and U+202C ends that.
    db.execute("UPDATE swrch SET nazwa = ? WHERE indrch = ?", {QStringLiteral("Zły \u202Erachunek\u202C"), bad});
    const qint32 id = addBankRegister(db, good);
    auto dlg = open<dlgParRejBank>(f, id);
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    choose(dlg->cmbIndrch, bad);
    QString widziany;
    {
        // The helper has to exist before the click, because the click does not return until the
        // modal box is closed. It reads the text and presses "No"; otherwise the test would wait
        // for ever.
        NaModalnym<QMessageBox> pytanie([&](QMessageBox *box) {
            widziany = box->text();
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        QTest::mouseClick(dlg->cmdZapisz, Qt::LeftButton);
    }
    // Both marks are gone, and the rest of the name is unchanged.
    QVERIFY(widziany.startsWith("Numer rachunku bankowego \"Zły rachunek\" (" + kNrbZly + ") ma nieprawidłowe"));
    QCOMPARE(db.scalar("SELECT Indrch FROM swrba WHERE indrba = ?", {id}).toInt(), good);
}

// Three separate reasons for a read-only dialog: the user's level, an entry for this very
// register, and a database opened for reading. The place marker takes the register id, so for id 1
// the entry reads "1p,".
void TstRegDialogs::rights_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("upr");
    QTest::addColumn<bool>("readOnlyEntry");
    QTest::newRow("view-only level") << "P" << "" << false;
    QTest::newRow("p item") << "E+W" << "%1p," << false;
    QTest::newRow("read-only database") << "E+W" << "%1e," << true;
}

void TstRegDialogs::rights()
{
    QFETCH(QString, level);
    QFETCH(QString, upr);
    QFETCH(bool, readOnlyEntry);
    RegFormsEnv f(level, readOnlyEntry);
    auto &db = f.db();
    const qint32 id = fixture::addCashRegister(db, "Numer");
    // The entry must be there before the dialog opens, because the rights are read with the
    // register. The empty text is passed as it is, since arg() warns when a string has no place
    // marker.
    db.execute("INSERT INTO dbpar (Indpar, wartosc) VALUES ('UPRJKswrka', ?)", {upr.isEmpty() ? upr : upr.arg(id)});
    auto dlg = open<dlgParRejKasa>(f, id);
    QVERIFY(dlg->tylkoOdczyt());
    QVERIFY(!dlg->cmdZapisz->isEnabled());
    for (QWidget *w : QList<QWidget *>{dlg->txtNazdzial, dlg->cmbRodzaj, dlg->cmbWaluta, dlg->cmbNumS2, dlg->txtSaldoPocz})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // The disabled button is not the only barrier. Saving checks the right itself and refuses with
    // a message, so a direct call writes nothing either.
    QVERIFY(!dlg->Zapisz());
    QCOMPARE(f.ask.texts(), QStringList({"Nie posiadasz uprawnień do zmiany parametrów tego rejestru."}));
    // Closing asks nothing: there is nothing the user could have changed.
    dlg->reject();
    QVERIFY(!dlg->isVisible());
    QVERIFY(f.boxes.shown.empty());
}

// Goes through the three answers to the closing question and three ways to close: Escape, the
// close button and the window's own close. All must lead to the same question, otherwise edits
// would be lost without a word.
void TstRegDialogs::unsavedChanges()
{
    RegFormsEnv f;
    auto &db = f.db();
    const qint32 id = addTransferRegister(db, QVariant());
    auto dlg = open<dlgParRejPbk>(f, id);
    dlg->txtNazzle->setText("Zmieniona");
    // Anuluj: stays open.
    f.boxes.odpowiedz = core::MessageBox::Cancel;
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QVERIFY(dlg->isVisible());
    QCOMPARE(f.boxes.shown.size(), std::size_t(1));
    // Tak: saved and closed.
    f.boxes.odpowiedz = core::MessageBox::Yes;
    QTest::mouseClick(dlg->cmdZamknij, Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(db.scalar("SELECT ZleNazwa FROM swrpb WHERE indrpb = ?", {id}).toString(), QString("Zmieniona"));
    // Nie: closed, nothing written.
    auto again = open<dlgParRejPbk>(f, id);
    again->txtNazzle->setText("Porzucona");
    f.boxes.odpowiedz = core::MessageBox::No;
    again->close();
    QVERIFY(!again->isVisible());
    // Still the text from the earlier "Tak", so the abandoned edit did not reach the table.
    QCOMPARE(db.scalar("SELECT ZleNazwa FROM swrpb WHERE indrpb = ?", {id}).toString(), QString("Zmieniona"));
}

// One dialog stays open while the current register changes. Pending edits must be saved to the old
// register before the new one is read, and the lock, texts and flags must then follow the new one.
void TstRegDialogs::registerChangeAsks()
{
    RegFormsEnv f;
    KontekstTest ctx;
    auto &db = f.db();
    const qint32 a = fixture::addCashRegister(db, "Numer/Rok[4]");
    const qint32 b = fixture::addCashRegister(db, "Numer");
    // The document gives register a both a lock and an opening balance, two things that must be
    // gone when b is shown.
    fixture::addCashDoc(db, a, "1/2024", QDate(2024, 1, 5), 100 * zl, QVariant(), 10 * zl, 110 * zl);
    ctx.kasa = a;
    auto dlg = open<dlgParRejKasa>(f, a);
    QVERIFY(!dlg->cmbRodzaj->isEnabled());
    dlg->cbAutoRaport->setChecked(true);
    // The main window switches to register b: the edits of a are saved on "Tak".
    f.boxes.odpowiedz = core::MessageBox::Yes;
    ctx.kasa = b;
    // The new id is already set when the question about the old edits appears. The dialog has to
    // remember which register it loaded, or the edits of a would be written to b.
    dlg->NumRejestr = b;
    dlg->RejestrChange();
    QCOMPARE(f.boxes.shown.size(), std::size_t(1));
    QCOMPARE(db.scalar("SELECT AutoRaport FROM swrka WHERE indrka = ?", {a}).toInt(), 1);
    // b is shown, unlocked, nothing of a left behind.
    QCOMPARE(dlg->NumRejestr, b);
    QCOMPARE(dlg->txtNazdzial->text(), QString("Kasa 2"));
    QVERIFY(dlg->cmbRodzaj->isEnabled());
    QVERIFY(!dlg->cbAutoRaport->isChecked());
    QCOMPARE(dlg->txtSaldoPocz->text(), QString());
    QCOMPARE(dlg->cmbNumS2->currentText(), QString("(brak)"));
    QCOMPARE(dlg->txtNumPo->text(), QString());
    QVERIFY(!dlg->zmieniony());
}

// Covers a register id with no row behind it. A loaded register with distinct values comes first,
// so that anything left over from it would be noticed.
void TstRegDialogs::missingRegister()
{
    RegFormsEnv f;
    auto &db = f.db();
    const qint32 id = fixture::addCashRegister(db, "Numer/Miesiąc/Rok[2]");
    db.execute("UPDATE swrka SET waluta = 'EUR', AutoRaport = 1 WHERE indrka = ?", {id});
    auto dlg = open<dlgParRejKasa>(f, id);
    QVERIFY(dlg->cbAutoRaport->isChecked());
    dlg->NumRejestr = 999;
    dlg->RejestrChange();
    // Nothing of the register shown before stays, and nothing can be saved:
    // the record check names the empty name, and nothing is asked.
    QVERIFY(!dlg->cbAutoRaport->isChecked());
    QCOMPARE(dlg->cmbWaluta->currentIndex(), -1);
    QVERIFY(!dlg->cmbWaluta->isEnabled());
    QVERIFY(!dlg->Zapisz());
    QCOMPARE(f.ask.texts(), QStringList{QStringLiteral("Wymagane jest wprowadzenie danych do pola [NAZWA]. "
                                                       "Wprowadź dane i spróbuj ponownie.")});
    QVERIFY(f.ask.pytania.isEmpty());
    // Reading an existing register creates this parameter, as cashRoundTrip() shows. For a missing
    // one it must not leave a stray row behind.
    QCOMPARE(db.scalar("SELECT count(*) FROM dbpar WHERE Indpar = 'Rej999StartKon'").toInt(), 0);
}

// Provides main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstRegDialogs)
#include "tst_regdialogs.moc"
