// Record and form services, and the header-keyed flex grid.

#include "core/coretest.h"
#include "core/record.h"
#include "platform/db/dberror.h"
#include "core/rozmowa.h"
#include "core/programsettings.h"
#include "fixtures/testenv.h"
#include "forms_common/flexgrid.h"
#include "forms_common/editor/polaszkicu.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wollist.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"
#include "platform/controls/wolupdown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace forms_common;
using core::Record;
using core::RstCheck;
using core::TextToRst;
using platform::Money;

using platform::controls::DataControl;
using platform::controls::WolClick;
using platform::controls::WolCombo;
using platform::controls::WolDate;
using platform::controls::WolList;
using platform::controls::WolMultiText;
using platform::controls::WolNumber;
using platform::controls::WolUpDown;

namespace {

// Stands in for the message box while it is alive and collects the text of each message in shown.
// Make it before the code under test runs. The presenter installed in the constructor captures
// this, so an object of this type must stay where it was built and must not be copied.
struct Messages {
    QStringList shown;
    Messages()
    {
        core::KomunikatPresenterSet([this](core::MessageBox::Icon icon, const QString &title, const QString &text,
                                           core::MessageBox::StandardButtons buttons, core::MessageBox::StandardButton) {
            // QCOMPARE leaves the enclosing function with a plain return when it fails, which
            // would not compile in a lambda that has to return a button. The inner void lambda
            // takes that return, so after a mismatch the text is still recorded and Ok is still
            // answered.
            [&] {
                QCOMPARE(icon, core::MessageBox::Information);
                QCOMPARE(buttons, core::MessageBox::StandardButtons(core::MessageBox::Ok));
                QCOMPARE(title, QStringLiteral("Pelikor"));
            }();
            shown << text;
            return core::MessageBox::Ok;
        });
    }
    // An empty presenter replaces the one that captured this; left installed, it would write into
    // a destroyed list at the next message.
    ~Messages() { core::KomunikatPresenterSet({}); }
};

// An edit form with one control of each kind.
struct Form {
    // The window is declared first because the controls below are built with it as their parent.
    // It owns them and deletes them, so the raw pointers need no delete and are valid just as long
    // as the form is.
    QWidget w;
    QLineEdit *text = new QLineEdit(&w);
    QCheckBox *check = new QCheckBox(QStringLiteral("Aktywny"), &w);
    QComboBox *combo = new QComboBox(&w);
    QListWidget *list = new QListWidget(&w);
    QPlainTextEdit *memo = new QPlainTextEdit(&w);
    WolNumber *number = new WolNumber(&w);
    WolClick *click = new WolClick(&w);
    Form()
    {
        auto *layout = new QVBoxLayout(&w);
        for (QWidget *c : std::initializer_list<QWidget *>{text, check, combo, list, memo, number, click})
            layout->addWidget(c);
        // Both lists get two entries so that a test can choose the second one, a state that
        // differs from the first entry and from no choice.
        combo->addItems({"Gotówka", "Przelew"});
        list->addItems({"a", "b"});
    }
};

// An edit form of data-bound controls as the editors build it, over the
// cash registers "Kasa" (1) and "Bank" (2) for its key combo.
struct DataForm {
    // Declared first, since every control below takes it as parent and is deleted by it. The key
    // combo is also handed the address of the database, so the tests declare their TestEnv before
    // this form and it is destroyed after it.
    QWidget w;
    WolNumber *amount = new WolNumber(&w);
    WolNumber *whole = new WolNumber(&w);
    WolDate *date = new WolDate(&w);
    WolCombo *combo = new WolCombo(&w);
    WolClick *click = new WolClick(&w);
    WolMultiText *memo = new WolMultiText(&w);
    WolList *list = new WolList(&w);
    WolUpDown *updown = new WolUpDown(&w);
    explicit DataForm(platform::db::Database &db)
    {
        db.execute("INSERT INTO swrka (Indrka, nazwa) VALUES (1, 'Kasa'), (2, 'Bank')");
        auto *layout = new QVBoxLayout(&w);
        for (QWidget *c : std::initializer_list<QWidget *>{amount, whole, date, combo, click, memo, list, updown})
            layout->addWidget(c);
        // Without decimals this box shows 4200 as "4 200", while the amount box beside it keeps
        // its two places.
        whole->setDecimals(0);
        combo->setDatabase(&db);
        combo->setSource("SELECT Indrka, nazwa FROM swrka ORDER BY Indrka");
        // The entries are read here, so the database, the source and the two inserted registers
        // must all be in place before this call.
        combo->requery();
        list->addRow("Pierwszy", 1);
        list->addRow("Drugi", 2);
        updown->setRange(1, 12);
    }
    // Finds a control by the name used in the data tables. An unknown name gives nullptr, and the
    // callers use the result without testing it, so a new data row must use one of the names
    // listed here.
    DataControl *control(const QString &name)
    {
        const std::pair<const char *, DataControl *> all[] = {
            {"amount", amount}, {"whole", whole}, {"date", date}, {"combo", combo},
            {"click", click},   {"memo", memo},   {"list", list}, {"updown", updown},
        };
        for (const auto &[n, c] : all)
            if (name == QLatin1String(n))
                return c;
        return nullptr;
    }
    // Values as an editor loads them from a record.
    void load()
    {
        // 123456 grosze is 1234,56. The combo and the list below are both set to key 2, their
        // second entry, so that pressing the Up arrow has an entry to move to and is seen as a
        // change.
        amount->setMoney(Money::fromGrosze(123456));
        whole->setValue(42);
        date->setDate(QDate(2026, 3, 7));
        combo->setValue(2);
        click->setValue(17);
        click->setText("Jan Kowalski");
        memo->setText("Zaliczka");
        list->setKey(2);
        updown->setValue(5);
    }
};

} // namespace

// Qt Test runs the private slots as test functions in the order they are declared. A slot named
// with the ending _data is not a test of its own: it fills the table for the slot of the same
// name, which then runs once per row and takes its values with QFETCH. The tests that need a
// database build a new TestEnv inside the function, so each row starts from its own one.
class TstFormsCommon : public QObject {
    Q_OBJECT
private slots:
    void rstToText_data();
    void rstToText();
    void textToRst();
    void rstCheck_data();
    void rstCheck();
    void rstCheckFailures();
    void recordWrite();
    void recordWriteNames_data();
    void recordWriteNames();
    void recordWriteCleansText_data();
    void recordWriteCleansText();
    void recordWriteRefusesOnlyControls();
    void companyFileNameRule_data();
    void companyFileNameRule();
    void formClear();
    void changeFlags();
    void recordIntoDataControls_data();
    void recordIntoDataControls();
    void userEditsDataControls_data();
    void userEditsDataControls();
    void formClearDataControls();
    void controlEnable_data();
    void controlEnable();
    void neighbourValue();
    void datyPoprawne();
    void polaSzkicu();
    void konceLinii_data();
    void konceLinii();
    void przyciskiOknaDialogu_data();
    void przyciskiOknaDialogu();
    void okresSplit_data();
    void okresSplit();
    void pathSplit_data();
    void pathSplit();

    void flexColumns();
    void flexCells();
    void flexSum_data();
    void flexSum();
    void flexClear();
};

// Each row names a column of kadok, the value put into it and what RstToText has to return. Text
// and Null come back as they are, the yes/no column stays a number, and currency, dates and long
// numbers become text in Polish form.
void TstFormsCommon::rstToText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("null") << "Dotyczy" << QVariant() << QVariant();
    QTest::newRow("text unchanged") << "Dotyczy" << QVariant(" 12,5 ") << QVariant(" 12,5 ");
    QTest::newRow("yes") << "wskzam" << QVariant(1) << QVariant(1);
    QTest::newRow("no") << "wskzam" << QVariant(0) << QVariant(0);
    // Currency is stored as a whole number of ten-thousandths: 12345000 / 10000 = 1234,5. Zeros at
    // the end are dropped, so 20000 gives "2" and not "2,00", while -5 keeps all four places as
    // "-0,0005".
    QTest::newRow("currency") << "Ma" << QVariant(qint64(12345000)) << QVariant("1234,5");
    QTest::newRow("currency, four places") << "Ma" << QVariant(qint64(-5)) << QVariant("-0,0005");
    QTest::newRow("whole currency") << "Ma" << QVariant(qint64(20000)) << QVariant("2");
    QTest::newRow("date") << "Data" << QVariant("2026-03-07") << QVariant("07.03.2026");
    QTest::newRow("moment") << "Datazap" << QVariant("2026-03-07 14:05:09") << QVariant("07.03.2026 14:05:09");
    // Unlike the yes/no column, a long number comes back as text. The test compares the type as
    // well, so an integer 42 would fail here.
    QTest::newRow("long") << "Indkon" << QVariant(42) << QVariant("42");
}

void TstFormsCommon::rstToText()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, shown);
    // The row is first inserted with plain values in its columns, then the one field under test is
    // overwritten. That way each data row needs to name just its own field.
    env.db().execute("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, "
                     "SaldoKonc, Indoso, Datazap, wskzam) VALUES (1, '1', '2026-03-07', 3, 2026, 'KP', 1, 0, 0, "
                     "'AD', '2026-03-07 14:05:09', 0)");
    // A column name cannot be a bound parameter, so it is put into the statement's text; the value
    // itself is bound and keeps its type.
    env.db().execute(QStringLiteral("UPDATE kadok SET %1 = ?").arg(field), {stored});
    const auto rs = env.db().snapshot("SELECT * FROM kadok");
    ErrorCapture errors;
    const QVariant result = RstToText(env.db(), "kadok", rs, field);
    // Validity is compared first because an invalid variant and an empty text both give an empty
    // string from toString, and the Null row would otherwise pass with either.
    QCOMPARE(result.isValid(), shown.isValid());
    if (shown.isValid()) {
        QCOMPARE(result.toString(), shown.toString());
        // Comparing strings cannot tell 1 from "1". This line requires an integer exactly where
        // the table expects one, as in the yes/no rows, and refuses it elsewhere.
        QCOMPARE(result.typeId() == QMetaType::Int, shown.typeId() == QMetaType::Int);
    }
    QVERIFY(errors.shown.empty());
}

// TextToRst neither trims nor tests for a false value: a single blank, the number 0 and the text
// "0" all come back as they went in, so none of them is saved as Null by mistake.
void TstFormsCommon::textToRst()
{
    QVERIFY(!TextToRst(QString(QLatin1String(""))).isValid());
    QVERIFY(!TextToRst(QVariant()).isValid());
    QCOMPARE(TextToRst(QStringLiteral(" ")), QVariant(QStringLiteral(" ")));
    QCOMPARE(TextToRst(0), QVariant(0));
    QCOMPARE(TextToRst(QStringLiteral("0")), QVariant(QStringLiteral("0")));
}

// Each row gives three fields of a kadok record and the one message expected for it. The rows
// cover a required field, a forbidden empty text, the length limit and the order in which the
// fields are checked.
void TstFormsCommon::rstCheck_data()
{
    QTest::addColumn<QVariant>("numer");
    QTest::addColumn<QVariant>("inddok");
    QTest::addColumn<QVariant>("uwagi");
    // An empty label leaves dbkol as it stands, and the message then names the column itself in
    // capitals, as [NUMER]. A label replaces that name and is put in capitals too.
    QTest::addColumn<QString>("label");      // dbkol's label for Numer
    QTest::addColumn<QString>("message");    // empty: passes
    QTest::newRow("all filled") << QVariant("1") << QVariant("KP") << QVariant() << "" << "";
    QTest::newRow("empty text where allowed") << QVariant("1") << QVariant("KP") << QVariant("") << "" << "";
    QTest::newRow("required Null")
        << QVariant() << QVariant("KP") << QVariant() << ""
        << "Wymagane jest wprowadzenie danych do pola [NUMER]. Wprowadź dane i spróbuj ponownie.";
    QTest::newRow("empty text forbidden")
        << QVariant("") << QVariant("KP") << QVariant() << ""
        << "Pole [NUMER] nie może być puste. Wprowadź dane i spróbuj ponownie.";
    QTest::newRow("named by its label")
        << QVariant() << QVariant("KP") << QVariant() << "Numer dokumentu"
        << "Wymagane jest wprowadzenie danych do pola [NUMER DOKUMENTU]. Wprowadź dane i spróbuj ponownie.";
    // A text longer than its column is refused before the table's own check
    // fails on it; the length counts characters, as the table does.
    QTest::newRow("text too long")
        << QVariant("123456789012345678901") << QVariant("KP") << QVariant() << ""
        << "Pole [NUMER] może zawierać najwyżej 20 znaków. Skróć tekst i spróbuj ponownie.";
    // Twenty such letters take forty bytes in UTF-8, so this row passes just when the limit of 20
    // is counted in characters and not in bytes.
    QTest::newRow("Polish letters up to the size") << QVariant(QString(20, u'ż')) << QVariant("KP") << QVariant()
                                                   << "" << "";
    QString emoji;
    // Each pass adds one character that takes four bytes in UTF-8 and two units in a QString.
    // After 255 passes the string's size() is 510, so a check built on size() would refuse a text
    // that fits its column of 255 characters.
    for (int i = 0; i < 255; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("a character outside the basic plane counts once")
        << QVariant("1") << QVariant("KP") << QVariant(emoji) << "" << "";
    // One plain letter more makes 256 characters, the smallest text over the limit.
    QTest::newRow("one character over")
        << QVariant("1") << QVariant("KP") << QVariant(emoji + u'x') << ""
        << "Pole [UWAGI] może zawierać najwyżej 255 znaków. Skróć tekst i spróbuj ponownie.";
    // Numer comes before Inddok: only the first failure is shown.
    QTest::newRow("two failures")
        << QVariant() << QVariant("") << QVariant() << ""
        << "Wymagane jest wprowadzenie danych do pola [NUMER]. Wprowadź dane i spróbuj ponownie.";
}

// Runs the record check on one built record and compares both its answer and what the user was
// shown.
void TstFormsCommon::rstCheck()
{
    TestEnv env;
    QFETCH(QVariant, numer);
    QFETCH(QVariant, inddok);
    QFETCH(QVariant, uwagi);
    QFETCH(QString, label);
    QFETCH(QString, message);
    if (!label.isEmpty()) {
        env.db().execute("UPDATE dbkol SET Opis = ? WHERE Tabela = 'kadok' AND Kolumna = 'Numer'", {label});
        // The label was changed directly in the table, so the cache of properties is emptied to
        // make the check read the new label and not one kept from before.
        env.db().clearPropertyCache();
    }
    Messages messages;
    ErrorCapture errors;
    // Indkon is Null in every row, so the passing rows also show that a column allowing Null is
    // not reported. The table is named in capitals below while dbkol is updated under 'kadok', so
    // the check has to match names without regard to case.
    const Record record{{"Indrka", 1}, {"Numer", numer}, {"Inddok", inddok}, {"Indkon", QVariant()},
                        {"Uwagi", uwagi}};
    // The check returns true exactly when it had nothing to say. The next line then requires a
    // single message, so a record with two faults must stop at the first one.
    QCOMPARE(RstCheck(env.db(), record, "KADOK", core::RozmowaOkna()), message.isEmpty());
    QCOMPARE(messages.shown, message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(errors.shown.empty());
}

// A field or a table that does not exist is a mistake of the program and not of the user. The
// check returns false, but reports through the error path under its own name and shows no message.
void TstFormsCommon::rstCheckFailures()
{
    TestEnv env;
    Messages messages;
    ErrorCapture errors;
    QVERIFY(!RstCheck(env.db(), Record{{"Numer", "1"}, {"Brak", 1}}, "KADOK", core::RozmowaOkna()));
    QVERIFY(!RstCheck(env.db(), Record{{"Numer", "1"}}, "NIEMA", core::RozmowaOkna()));
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    QCOMPARE(errors.procedures(), (QStringList{"RstCheck", "RstCheck"}));
    QVERIFY(messages.shown.isEmpty());
    // The current row of a record set.
    env.db().execute("INSERT INTO swgko (nazwa) VALUES ('Odbiorcy')");
    const auto rs = env.db().snapshot("SELECT * FROM swgko");
    // The same check takes a record set in place of a Record and reads its current row, which
    // right after the snapshot is the row just inserted.
    QVERIFY(RstCheck(env.db(), rs, "SWGKO", core::RozmowaOkna()));
}

// Follows one table through the write functions: a single insert, a prepared insert used for
// several records, and updates. The rows pile up from step to step, so the counts further down
// depend on all the inserts above them.
void TstFormsCommon::recordWrite()
{
    TestEnv env;
    auto &db = env.db();
    // Values travel as parameters: a text that looks like SQL is stored as
    // typed, Null stays Null.
    const QString tekst = QStringLiteral("Łódź'); DROP dboko");
    // The insert returns the new row's rowid, which the next line uses to read back that very row.
    const qint64 id = core::RecordInsert(db, "dboko", Record{{"rok", 2026}, {"miesiac", 3}, {"nazwa", tekst}});
    QCOMPARE(db.scalar("SELECT nazwa FROM dboko WHERE rowid = ?", {id}).toString(), tekst);
    core::RecordInsert(db, "DBOKO", Record{{"rok", 2026}, {"miesiac", 4}, {"nazwa", QVariant()}});
    QVERIFY(db.scalar("SELECT nazwa IS NULL FROM dboko WHERE miesiac = 4").toBool());

    // One statement run for many records of the same fields.
    auto insert = db.prepare(core::RecordInsertSql("dboko", Record{{"rok", 0}, {"miesiac", 0}}));
    for (int m = 5; m <= 7; ++m)
        core::RecordInsert(insert, "dboko", Record{{"rok", 2026}, {"miesiac", m}});
    // Two single inserts for months 3 and 4 and three prepared ones for months 5 to 7 make five
    // rows.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM dboko").toInt(), 5);

    // An update sets the record's fields in the rows its condition picks,
    // the condition's values bound after the record's.
    QCOMPARE(core::RecordUpdate(db, "dboko", Record{{"nazwa", "marzec"}, {"rok", 2025}},
                                "rok = ? AND miesiac = ?", {2026, 3}),
             1);
    // The values are bound as marzec, 2025, 2026, 3. The update changes the same column its
    // condition tests, so binding the condition's values first would look for the wrong row and
    // leave March as it was.
    QCOMPARE(db.scalar("SELECT nazwa || rok FROM dboko WHERE miesiac = 3").toString(), QStringLiteral("marzec2025"));
    QCOMPARE(core::RecordUpdate(db, "dboko", Record{{"nazwa", "lato"}}, "miesiac >= ?", {5}), 3);
    // A condition that matches no row is not an error; the update returns 0.
    QCOMPARE(core::RecordUpdate(db, "dboko", Record{{"nazwa", "brak"}}, "miesiac = ?", {12}), 0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM dboko WHERE nazwa = 'lato'").toInt(), 3);
}

// Each row names a table and a field, because the cleaning depends on them: some fields hold one
// line, others keep their line ends.
void TstFormsCommon::recordWriteCleansText_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // One-line fields: a tab or a line end becomes a blank, every other
    // control character (C0, DEL, C1) and format character goes.
    const QString z = QStringLiteral("Za\tusługę\x1b nr\x07 7\x7f/\u0085A\u009B\u202Eb");
    const QString zc = QStringLiteral("Za usługę nr 7/ Ab");
    QTest::newRow("cash title") << "kadok" << "Dotyczy" << z << zc;
    QTest::newRow("statement line title") << "bapoz" << "Dotyczy" << z << zc;
    QTest::newRow("register name") << "swrka" << "nazwa" << QStringLiteral("Kasa\t1\x1b") << QStringLiteral("Kasa 1");
    QTest::newRow("user's first name") << "dboso" << "Imie" << QStringLiteral("Ka\x07rol\x1b") << QStringLiteral("Karol");
    // CR and LF are replaced one by one, so a Windows line end leaves two blanks and not one.
    QTest::newRow("contractor group") << "swgko" << "nazwa" << QStringLiteral("Hurt\r\nB\x07") << QStringLiteral("Hurt  B");
    // The control characters go, but the printable rest of an escape sequence stays: "[31m" is
    // ordinary text once the escape before it is gone.
    QTest::newRow("period name") << "dboko" << "nazwa" << QStringLiteral("maj\x08\x1b[31m") << QStringLiteral("maj[31m");
    // The literal is split after \x1b because a hex escape takes in every hex digit that follows
    // it; written in one piece, the 1811 would become part of the escape.
    QTest::newRow("company's account") << "swrch" << "Rachunek"
                                       << QStringLiteral("16 1020\x1b""1811\t0000\x07")
                                       << QStringLiteral("16 10201811 0000");
    // In a multi-line field the line end is kept but a tab still becomes a blank and the bell is
    // still dropped.
    QTest::newRow("contractor's name keeps its lines") << "swkon" << "Nazwa" << QStringLiteral("Alfa\nsp.\tz o.o.\x07")
                                                       << QStringLiteral("Alfa\nsp. z o.o.");
    // The table is given in capitals, so finding the multi-line fields must not depend on case. CR
    // LF stays as it is here, while U+0085 is not kept as a line end and turns into a blank.
    QTest::newRow("payer in a cash document keeps its lines") << "KADOK" << "nazkon"
                                                             << QStringLiteral("Jan\r\nKowalski\u0085")
                                                             << QStringLiteral("Jan\r\nKowalski ");
    QTest::newRow("transfer title keeps its lines") << "bapbk" << "Tytulem" << QStringLiteral("FV 1\nFV 2\x1b")
                                                    << QStringLiteral("FV 1\nFV 2");
    QTest::newRow("plain text as typed") << "kadok" << "Dotyczy" << QStringLiteral("Łódź 1/2") << QStringLiteral("Łódź 1/2");
}

// Every record write passes its texts through one cleaning: what a user
// pastes with control characters is stored without them, whichever window
// and table it came through.
void TstFormsCommon::recordWriteCleansText()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // The cleaning is asked directly for the row's own table and field. The writes below go to
    // three fixed one-line fields instead, whatever table the row names.
    QCOMPARE(core::WartoscDoZapisu(table, field, typed).toString(), stored);
    TestEnv env;
    auto &db = env.db();
    // Written and read back through the one insert and update.
    db.execute("INSERT INTO dboko (rok, miesiac) VALUES (2026, 1)");
    QCOMPARE(core::RecordUpdate(db, "dboko", Record{{"nazwa", typed}}, "rok = ?", {2026}), 1);
    // For a multi-line row the expected text keeps its line ends, which dboko.nazwa, a one-line
    // field, would turn into blanks. The stored value is therefore compared for one-line rows
    // alone.
    if (!core::PoleWielowierszowe(table, field))
        QCOMPARE(db.scalar("SELECT nazwa FROM dboko").toString(), stored);
    // The text is sent through the prepared insert as well as the direct one below, so a cleaning
    // done in just one of the two paths would be noticed.
    auto insert = db.prepare(core::RecordInsertSql("swgko", Record{{"nazwa", QString()}}));
    core::RecordInsert(insert, "swgko", Record{{"nazwa", typed}});
    core::RecordInsert(db, "dboso", Record{{"Indoso", "AB"}, {"Imie", typed}, {"Aktywny", 1}, {"Admin", 0}});
    // An empty text here means that the row is a multi-line one and the two comparisons are
    // skipped; the inserts themselves have run by then for every row.
    const QString jedna = core::PoleWielowierszowe(table, field) ? QString() : stored;
    if (!jedna.isEmpty()) {
        // Taking the highest rowid picks the row inserted above even if the table already held
        // groups.
        QCOMPARE(db.scalar("SELECT nazwa FROM swgko ORDER BY rowid DESC LIMIT 1").toString(), jedna);
        QCOMPARE(db.scalar("SELECT Imie FROM dboso WHERE Indoso = 'AB'").toString(), jedna);
    }
}

// A text of control characters alone is refused by the record check with
// one sentence, as an empty one is, before anything is written.
void TstFormsCommon::recordWriteRefusesOnlyControls()
{
    TestEnv env;
    // RstCheckOpis returns the sentence as a text, empty when the record passes. The three
    // characters are neither Null nor of length zero, so the sentence appears just because the
    // check looks at the text after cleaning. The second call keeps "Hurt" after the same cleaning
    // and passes.
    const QString opis = core::RstCheckOpis(env.db(), Record{{"nazwa", QStringLiteral("\x07\x1b\u202E")}}, "swgko");
    QVERIFY2(opis.contains(QStringLiteral("nie może być puste")), qPrintable(opis));
    QVERIFY(core::RstCheckOpis(env.db(), Record{{"nazwa", QStringLiteral("\x07Hurt")}}, "swgko").isEmpty());
}

// A file name is judged and not repaired: where a record write would drop a control character or
// turn a tab into a blank, these names are refused as they stand.
void TstFormsCommon::companyFileNameRule_data()
{
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<bool>("dobra");
    QTest::newRow("plain") << QStringLiteral("Biuro 2026 Łódź") << true;
    QTest::newRow("tab") << QStringLiteral("Tab\tX") << false;
    QTest::newRow("escape") << QStringLiteral("X\x1bY") << false;
    QTest::newRow("delete") << QStringLiteral("X\x7fY") << false;
    QTest::newRow("next line (C1)") << QStringLiteral("X\u0085Y") << false;
    QTest::newRow("CSI (C1)") << QStringLiteral("X\u009BY") << false;
    // The mark makes the characters after it display from right to left, so this name would be
    // shown as "Fakturaexe.pdf" although it ends in ".exe".
    QTest::newRow("right-to-left override") << QStringLiteral("Faktura\u202Efdp.exe") << false;
    QTest::newRow("slash") << QStringLiteral("a/b") << false;
    QTest::newRow("trailing blank") << QStringLiteral("Biuro ") << false;
}

// The one rule of a company file's name, which the rename, "Zapisz jako",
// "Otwórz" and the handy list's "Dodaj" all ask.
void TstFormsCommon::companyFileNameRule()
{
    QFETCH(QString, nazwa);
    QFETCH(bool, dobra);
    // The rule returns a description of the fault, so an empty text means that the name is
    // accepted.
    QCOMPARE(core::NazwaBazyBlad(nazwa).isEmpty(), dobra);
}

// Names of tables and fields become part of the statement's text, since SQL takes parameters for
// values alone. The rows list what has to be refused there, including a quoted name and a Polish
// letter that the database itself might take.
void TstFormsCommon::recordWriteNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::newRow("table with a statement") << "dboko; DELETE FROM dboko" << "nazwa";
    QTest::newRow("field with a second assignment") << "dboko" << "nazwa = nazwa, rok";
    QTest::newRow("field with a comment") << "dboko" << "nazwa--";
    QTest::newRow("quoted field") << "dboko" << "\"nazwa\"";
    QTest::newRow("empty field") << "dboko" << "";
    QTest::newRow("leading digit") << "1dboko" << "nazwa";
    QTest::newRow("letter outside ASCII") << "dboko" << "nazwą";
    // The dash is a marker read by the test, which then builds a record with no fields at all. The
    // "empty field" row differs: it has one field whose name is empty.
    QTest::newRow("no fields") << "dboko" << "-";
}

void TstFormsCommon::recordWriteNames()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    TestEnv env;
    auto &db = env.db();
    db.execute("INSERT INTO dboko (rok, miesiac, nazwa) VALUES (2026, 1, 'styczeń')");
    const Record record = field == "-" ? Record{} : Record{{field, "x"}};
    // The name check is tried at all three entry points, the building of the statement, the insert
    // and the update, because each takes its names straight from the caller.
    QVERIFY_THROWS_EXCEPTION(platform::db::DbError, core::RecordInsertSql(table, record));
    QVERIFY_THROWS_EXCEPTION(platform::db::DbError, core::RecordInsert(db, table, record));
    QVERIFY_THROWS_EXCEPTION(platform::db::DbError, core::RecordUpdate(db, table, record, "rok = ?", {2026}));
    // One text proves two things: the count of 1 shows that no row was added or deleted, and the
    // name shows that the existing row was not changed.
    QCOMPARE(db.scalar("SELECT COUNT(*) || nazwa FROM dboko").toString(), QStringLiteral("1styczeń"));
}

// Every control is first given a value other than its empty state, so each check after FormClear
// shows a real change. The plain combo must end with no entry chosen, since going back to its
// first entry would show "Gotówka".
void TstFormsCommon::formClear()
{
    Form f;
    f.text->setText("abc");
    f.check->setChecked(true);
    f.combo->setCurrentIndex(1);
    f.list->setCurrentRow(1);
    f.memo->setPlainText("uwagi");
    f.number->setValue(5);
    f.click->setValue(7);
    f.click->setText("Kowalski");
    FormClear(&f.w);
    QCOMPARE(f.text->text(), QString());
    QVERIFY(!f.check->isChecked());
    QCOMPARE(f.combo->currentText(), QString());
    QCOMPARE(f.list->currentRow(), -1);
    QCOMPARE(f.memo->toPlainText(), QString());
    QVERIFY(!f.number->value().isValid());
    QCOMPARE(f.number->text(), QString());
    QVERIFY(!f.click->value().isValid());
    QCOMPARE(f.click->text(), QString());
}

// Works on one form in sequence: flags are cleared, one action is made and the form is asked
// again. Each step needs the clearing before it, as a flag left from the previous control would
// hide a missing one.
void TstFormsCommon::changeFlags()
{
    Form f;
    f.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w));
    FormDataChangedSet(&f.w, false);
    // What the program writes is not a change.
    f.text->setText("wczytane");
    f.memo->setPlainText("wczytane");
    f.check->setChecked(true);
    QVERIFY(!FormDataChanged(&f.w));
    // The user's typing is.
    QTest::keyClicks(f.text, "x");
    QVERIFY(FormDataChanged(&f.w));
    FormDataChangedSet(&f.w, false);
    QVERIFY(!FormDataChanged(&f.w));
    // The layout stretches the check box across the window, while it reacts to clicks just on its
    // box and label. The click is therefore aimed at the left edge, 8 pixels in, and not at the
    // middle.
    QTest::mouseClick(f.check, Qt::LeftButton, {}, QPoint(8, f.check->height() / 2));
    QVERIFY(FormDataChanged(&f.w));
    FormDataChangedSet(&f.w, false);
    f.memo->setFocus();
    QTest::keyClicks(f.memo, "y");
    QVERIFY(FormDataChanged(&f.w));
    // A list box takes no part; a data-bound control keeps its own flag.
    FormDataChangedSet(&f.w, false);
    // The property is set by hand to show that the form does not read it from a list box, even
    // when it is there.
    f.list->setProperty("DataChanged", true);
    QVERIFY(!FormDataChanged(&f.w));
    f.number->setDataChanged(true);
    QVERIFY(FormDataChanged(&f.w));
    FormDataChangedSet(&f.w, true);
    // Marking the whole form reaches the button box through its own flag. Its inner line edit must
    // stay unmarked, or the same control would be counted a second time as an ordinary text box.
    QVERIFY(f.click->isDataChanged());
    QVERIFY(!f.click->lineEdit()->property("DataChanged").toBool());   // a part, not a control
}

// Rows run from the stored value to the text in the control. With ten-thousandths in storage,
// 12345000 is 1234,50 and -20000 is -2,00; a Null leaves the control empty.
void TstFormsCommon::recordIntoDataControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("amount") << "amount" << "Ma" << QVariant(qint64(12345000)) << "1 234,50";
    // 12345 stands for 1,2345 and is shown as 1,23. On saving, the test expects the value of the
    // shown text, 12300, and not the 12345 that was loaded.
    QTest::newRow("amount, four places held as shown") << "amount" << "Ma" << QVariant(qint64(12345)) << "1,23";
    QTest::newRow("negative amount") << "amount" << "Ma" << QVariant(qint64(-20000)) << "-2,00";
    QTest::newRow("amount Null") << "amount" << "Ma" << QVariant() << "";
    QTest::newRow("whole number") << "whole" << "Indkon" << QVariant(qint64(4200)) << "4 200";
    QTest::newRow("whole number Null") << "whole" << "Indkon" << QVariant() << "";
    QTest::newRow("date") << "date" << "Data" << QVariant("2026-03-07") << "07.03.2026";
    QTest::newRow("key combo") << "combo" << "ZRejestr" << QVariant(qint64(2)) << "Bank";
    QTest::newRow("key combo Null") << "combo" << "ZRejestr" << QVariant() << "";
    QTest::newRow("button box") << "click" << "Nazkon" << QVariant("Jan Kowalski") << "Jan Kowalski";
    QTest::newRow("button box Null") << "click" << "Nazkon" << QVariant() << "";
    QTest::newRow("multi-line") << "memo" << "Uwagi" << QVariant("Zaliczka\nna paliwo") << "Zaliczka\nna paliwo";
    // An empty text is stored here, but an empty box is saved as Null, so this row does not come
    // back as it went in.
    QTest::newRow("multi-line empty text") << "memo" << "Uwagi" << QVariant("") << "";
}

// An editor loads a field into its control (number, date and key controls
// take the value, text controls the text), and saves the control back; the
// field then holds what it held, with Null for an empty control.
void TstFormsCommon::recordIntoDataControls()
{
    QFETCH(QString, control);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    auto &db = env.db();
    db.execute("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, SaldoKonc, "
               "Indoso, Datazap, wskzam) VALUES (1, '1', '2026-03-07', 3, 2026, 'KP', 1, 0, 0, 'AD', "
               "'2026-03-07 14:05:09', 0)");
    db.execute(QStringLiteral("UPDATE kadok SET %1 = ?").arg(field), {stored});
    DataForm f(db);
    // The controls are first filled with other values, so a row with Null has to remove something
    // and cannot pass merely because the control began empty.
    f.load();
    f.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w));
    // Clears whatever is flagged up to here, so that the later question about changes concerns the
    // loading of this one field.
    FormDataChangedSet(&f.w, false);
    DataControl *c = f.control(control);
    // Button boxes and multi-line boxes are read and written as text; the other controls go
    // through their value. The same choice is made again when the control is saved.
    const bool byText = c->controlKind() == DataControl::Kind::Click
                        || c->controlKind() == DataControl::Kind::MultiText;

    ErrorCapture errors;
    const QVariant text = RstToText(db, "kadok", db.snapshot("SELECT * FROM kadok"), field);
    if (byText)
        c->setDataText(text.toString());
    else
        c->setDataValue(text);
    QCOMPARE(c->dataText(), shown);
    if (!byText)
        QCOMPARE(c->dataValue().isNull(), shown.isEmpty());
    QVERIFY(!FormDataChanged(&f.w));   // loading is no edit

    // The save goes through TextToRst, which turns the empty text of a text control into Null. A
    // value control already gives a null value when it is empty.
    const QVariant back = TextToRst(byText ? QVariant(c->dataText()) : c->dataValue());
    QCOMPARE(back.isNull(), stored.isNull() || shown.isEmpty());
    db.execute(QStringLiteral("UPDATE kadok SET %1 = ?").arg(field), {back});
    // Reads the column directly and not through RstToText, so the comparison below sees the stored
    // number or text itself.
    const QVariant saved = db.snapshot(QStringLiteral("SELECT %1 FROM kadok").arg(field)).value(0);
    // Three outcomes are possible: an empty control must have saved Null, an amount must equal the
    // value of its shown text, and every other field must hold exactly what it held before the
    // round trip.
    if (shown.isEmpty())
        QVERIFY(saved.isNull());
    else if (control == QLatin1String("amount"))
        // An amount box holds what it shows: places it does not show are
        // rounded away as shown, never saved unseen.
        QCOMPARE(saved.toLongLong(), platform::Money::parse(shown)->raw());
    else
        QCOMPARE(saved.toString(), stored.toString());
    QVERIFY(errors.shown.empty());
}

// Each row names a control and the key action made on it. The last column tells whether the form
// as a whole then counts as changed, which is false just for the up-down.
void TstFormsCommon::userEditsDataControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("keys");   // typed; "Down" and "Up" are the arrow keys
    QTest::addColumn<bool>("changed");
    QTest::newRow("amount") << "amount" << "5" << true;
    QTest::newRow("amount emptied") << "amount" << "Backspace" << true;
    QTest::newRow("whole number") << "whole" << "7" << true;
    QTest::newRow("date emptied") << "date" << "Backspace" << true;
    QTest::newRow("key combo") << "combo" << "Up" << true;
    QTest::newRow("button box") << "click" << "x" << true;
    QTest::newRow("multi-line") << "memo" << "y" << true;
    QTest::newRow("data list") << "list" << "Up" << true;
    QTest::newRow("up-down takes no part") << "updown" << "Up" << false;
}

void TstFormsCommon::userEditsDataControls()
{
    QFETCH(QString, control);
    QFETCH(QString, keys);
    QFETCH(bool, changed);
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    DataForm f(env.db());
    f.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w));
    FormDataChangedSet(&f.w, false);
    f.load();   // what the program writes is no change
    QVERIFY(!FormDataChanged(&f.w));

    DataControl *c = f.control(control);
    // A button box is made of parts, and typing has to go to its line edit; the other controls
    // take the keys themselves.
    QWidget *target = c->controlKind() == DataControl::Kind::Click ? f.click->lineEdit() : c->widget();
    target->setFocus();
    if (keys == QLatin1String("Up"))
        QTest::keyClick(target, Qt::Key_Up);
    else if (keys == QLatin1String("Backspace")) {
        QTest::keyClick(target, Qt::Key_End);
        // Ten presses are enough for the longest text emptied this way, the date "07.03.2026" with
        // its ten characters; "1 234,56" needs eight. Further presses on an empty box do nothing.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(target, Qt::Key_Backspace);
        QVERIFY(c->dataValue().isNull());
    } else {
        // Home drops any selection and puts the cursor at the start, so the typed character is
        // added to the loaded text and does not replace it.
        QTest::keyClick(target, Qt::Key_Home);
        QTest::keyClicks(target, keys);
    }
    // The control's own flag is set in every row, also for the up-down. The next line shows the
    // difference: the form leaves the up-down out of its answer.
    QVERIFY(c->isDataChanged());
    QCOMPARE(FormDataChanged(&f.w), changed);

    FormDataChangedSet(&f.w, false);
    QVERIFY(!FormDataChanged(&f.w));
    // Clearing through the form does not reach the up-down, so its flag from the key press is
    // still set, while a tracked control is now clean.
    QCOMPARE(c->isDataChanged(), !changed);   // a control taking no part keeps its own flag
    // A value handed in from elsewhere marks every tracked control.
    f.updown->setDataChanged(false);
    FormDataChangedSet(&f.w, true);
    for (DataControl *d : platform::controls::dataControls(&f.w))
        QCOMPARE(d->isDataChanged(), d != static_cast<DataControl *>(f.updown));
}

// Number boxes and the key combo lose their value, date and text boxes
// their text, the button box its value and text; lists and up-downs keep
// theirs, and clearing is no edit.
void TstFormsCommon::formClearDataControls()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    DataForm f(env.db());
    // A second combo that allows Null and has a text for it. Clearing must bring back "(brak)"
    // here, where the form's own key combo ends with no entry chosen.
    auto *optional = new WolCombo(&f.w);
    optional->setAllowNull(true);
    optional->setNullText("(brak)");
    optional->addEntry("Gotówka", "G");
    optional->setValue("G");
    f.load();
    // The flags are cleared after loading, so the question near the end would show any flag that
    // FormClear itself had set.
    FormDataChangedSet(&f.w, false);
    ErrorCapture errors;
    FormClear(&f.w);
    for (WolNumber *n : {f.amount, f.whole}) {
        QVERIFY(n->value().isNull());
        QCOMPARE(n->text(), QString());
    }
    QVERIFY(!f.date->date().isValid());
    QCOMPARE(f.date->text(), QString());
    QVERIFY(f.combo->value().isNull());
    QCOMPARE(f.combo->listIndex(), -1);
    QVERIFY(optional->value().isNull());
    QCOMPARE(optional->currentText(), QStringLiteral("(brak)"));
    QVERIFY(f.click->value().isNull());
    QCOMPARE(f.click->text(), QString());
    QCOMPARE(f.memo->text(), QString());
    // The key 2 and the value 5 are those set by load(), which shows that FormClear passed over
    // the list and the up-down.
    QCOMPARE(f.list->key().toInt(), 2);
    QCOMPARE(f.updown->value(), 5);
    QVERIFY(!FormDataChanged(&f.w));
    QVERIFY(errors.shown.empty());
}

// The background of a disabled field comes from a setting kept as text. The default value gives
// the tooltip background of the palette; the other number and a text that is no number both give
// the ordinary field background.
void TstFormsCommon::controlEnable_data()
{
    QTest::addColumn<QString>("kolorTla");
    QTest::addColumn<bool>("infoBackground");
    QTest::newRow("default") << "-2147483624" << true;
    QTest::newRow("window background") << "1" << false;
    QTest::newRow("not a number") << "abc" << false;
}

void TstFormsCommon::controlEnable()
{
    QFETCH(QString, kolorTla);
    QFETCH(bool, infoBackground);
    // The setting is a global variable, so it is put back to the default at the end for the tests
    // that run later.
    core::KolorTla = kolorTla;
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *first = new QLineEdit(&w);
    auto *middle = new QLineEdit(&w);
    auto *check = new QCheckBox("x", &w);
    auto *last = new QLineEdit(&w);
    for (QWidget *c : std::initializer_list<QWidget *>{first, middle, check, last})
        layout->addWidget(c);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPalette app = QApplication::palette();
    const QColor expected = infoBackground ? app.color(QPalette::ToolTipBase) : app.color(QPalette::Base);

    ControlEnable(middle, false);
    ControlEnable(check, false);
    QVERIFY(!middle->isEnabled());
    // The colours are read from the Disabled group because the widget is disabled. Its text must
    // have the colour of an active field, so that the content stays readable and is not greyed.
    QCOMPARE(middle->palette().color(QPalette::Disabled, QPalette::Base), expected);
    QCOMPARE(middle->palette().color(QPalette::Disabled, QPalette::Text), app.color(QPalette::Active, QPalette::Text));
    QVERIFY(!check->isEnabled());
    QCOMPARE(check->focusPolicy(), w.style() ? check->focusPolicy() : Qt::NoFocus);
    QVERIFY(check->focusPolicy() != Qt::NoFocus);   // a check box keeps its tab stop
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    // Tab starts at the first field and passes over the disabled field and the disabled check box.
    // A check box needs no change of its focus policy for this, since Qt skips disabled widgets.
    QCOMPARE(QApplication::focusWidget(), last);

    // A list that only chooses takes the same background on its face.
    auto *lista = new QComboBox(&w);
    lista->addItem("Kasa");
    layout->addWidget(lista);
    ControlEnable(lista, false);
    QCOMPARE(lista->palette().color(QPalette::Disabled, QPalette::Button), expected);
    QCOMPARE(lista->palette().color(QPalette::Disabled, QPalette::ButtonText),
             app.color(QPalette::Active, QPalette::ButtonText));
    ControlEnable(lista, true);
    QCOMPARE(lista->palette().color(QPalette::Active, QPalette::Button), app.color(QPalette::Active, QPalette::Button));

    ControlEnable(middle, true);
    QVERIFY(middle->isEnabled());
    // After enabling, the field has to be reachable both by Tab and by a click, and its colour is
    // that of the application's palette again.
    QCOMPARE(middle->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(middle->palette().color(QPalette::Active, QPalette::Base), app.color(QPalette::Active, QPalette::Base));
    core::KolorTla = QStringLiteral("-2147483624");
}

// The neighbour is the next row where there is one, and otherwise the previous one. From the last
// of three rows that gives "2", from the middle one "3", and a single row has no neighbour. The
// position is checked after each call because the caller's current row must not move.
void TstFormsCommon::neighbourValue()
{
    platform::db::RecordSet rs({"Numer"}, {{QVariant("1")}, {QVariant("2")}, {QVariant("3")}});
    rs.moveLast();
    QCOMPARE(RstNeighbourValue(rs, "Numer"), QVariant("2"));
    QCOMPARE(rs.position(), 2);
    rs.move(1);
    QCOMPARE(RstNeighbourValue(rs, "Numer"), QVariant("3"));
    QCOMPARE(rs.position(), 1);
    platform::db::RecordSet one({"Numer"}, {{QVariant("1")}});
    QVERIFY(!RstNeighbourValue(one, "Numer").isValid());
    QCOMPARE(one.position(), 0);
}

// An editor's fields said once: a stored row goes into the controls and the
// controls come back into the draft, each kind of control with its kind of
// member; Null shows as empty, as none chosen, as no date, and a number
// member counts none as 0.
// The date boxes of a window before a save: the first one with a text that
// is no date is reported by its field's name, made visible (its tab page)
// and given the focus; boxes the user cannot reach and separate windows
// are left alone.
void TstFormsCommon::datyPoprawne()
{
    // Collects the messages in a list in place of showing them, so that the call under test is not
    // held up by a dialog waiting for an answer.
    struct Rozmowa : core::Rozmowa {
        QStringList teksty;
        void komunikat(core::MessageBox::Icon, const QString &, const QString &tekst) override { teksty << tekst; }
    } r;
    QWidget okno;
    auto *uklad = new QVBoxLayout(&okno);
    // This box gets its name from the label made for it, while the one on the second tab page has
    // no label and is named by its accessible name. Both ways of finding a field's name are used
    // in the messages below.
    auto *dobra = new WolDate;
    uklad->addWidget(etykieta(QStringLiteral("&Data:"), dobra));
    uklad->addWidget(dobra);
    auto *ukryta = new WolDate;     // hidden by the window
    uklad->addWidget(ukryta);
    auto *wylaczona = new WolDate;  // disabled by the window
    uklad->addWidget(wylaczona);
    auto *zakladki = new QTabWidget;
    uklad->addWidget(zakladki);
    zakladki->addTab(new QWidget, QStringLiteral("Pierwsza"));
    auto *strona = new QWidget;
    auto *nastronie = new WolDate(strona);
    nastronie->setAccessibleName(QStringLiteral("Data złożenia przelewu"));
    zakladki->addTab(strona, QStringLiteral("Druga"));
    // The dialog is a child of the window, so a plain search through the children would find its
    // date box too. It is a window of its own and has to be left out.
    auto *inneOkno = new QDialog(&okno);
    auto *wInnym = new WolDate(inneOkno);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));

    dobra->setDate(QDate(2026, 3, 1));
    // All three boxes hold a day that does not exist, so the passing call below shows that each
    // was skipped and not that its text was accepted.
    for (WolDate *d : {ukryta, wylaczona, wInnym})
        d->setText(QStringLiteral("31.02.2026"));
    // Hiding this box by itself takes it out of the check. A box on a tab page that is not in
    // front is invisible as well, yet must be found, since the user can reach it by changing the
    // page.
    ukryta->hide();
    wylaczona->setEnabled(false);
    QVERIFY(DatyPoprawne(&okno, r));
    QVERIFY(r.teksty.isEmpty());

    nastronie->setText(QStringLiteral("30.02.2026"));
    QCOMPARE(DataBledna(&okno), nastronie);
    QCOMPARE(zakladki->currentIndex(), 0);   // DataBledna changes nothing
    QVERIFY(!DatyPoprawne(&okno, r));
    QCOMPARE(r.teksty, QStringList{QStringLiteral("Nieprawidłowa data w polu „Data złożenia przelewu”: 30.02.2026.")});
    QCOMPARE(zakladki->currentIndex(), 1);
    QCOMPARE(zakladki->currentWidget(), strona);
    QVERIFY(nastronie->isMarkedInvalid());
    // Asks the window and not the application for its focus widget, so the answer does not depend
    // on the window being the active one on the desktop.
    QCOMPARE(okno.focusWidget(), nastronie);

    // The first box in the window's order is the one reported; the name is
    // its label's without the access letter and the colon.
    dobra->setText(QStringLiteral("1.13.2026"));
    // The box on the tab page still holds its wrong date, so there are two faults now. One message
    // is added, for the box that comes first in the window.
    QVERIFY(!DatyPoprawne(&okno, r));
    QCOMPARE(r.teksty.last(), QStringLiteral("Nieprawidłowa data w polu „Data”: 1.13.2026."));
    QCOMPARE(NazwaPola(ukryta), QString());
    dobra->setText(QString());   // the empty text is no date, and no fault
    nastronie->setDate(QDate(2026, 2, 28));
    QVERIFY(DatyPoprawne(&okno, r));
    // Two messages stand for the two refused calls; the last call passed and added nothing.
    QCOMPARE(r.teksty.size(), 2);
}

// Binds seven controls to the members of a draft, loads a stored row into the controls and
// collects them back. Uwagi and Indusk are Null in that row to show how a text member and a number
// member take a missing value.
void TstFormsCommon::polaSzkicu()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    auto &db = env.db();
    db.execute("INSERT INTO swgzb (nazwa) VALUES ('Stali')");
    db.execute("INSERT INTO swbio (Nazwisko, Indoso, Datazap, NIP, Indgzb, Dataur, Aktywny, Wojewodztwo, Uwagi, "
               "Indusk) VALUES ('Nowak', 'AD', '2026-01-02 10:00:00', '526-000-12-98', 1, '1980-05-17', 1, "
               "'mazowieckie', NULL, NULL)");
    struct Szkic {
        QString nip;
        QVariant grupa;
        QVariant data;
        bool aktywny = false;
        QString wojewodztwo;
        QString uwagi;
        // Begins at -1, a value that neither the list nor the rule for a missing number gives, so
        // the 0 expected later must have been written by zbierz.
        int urzad = -1;
    };
    QWidget w;
    auto *nip = new QLineEdit(&w);
    auto *grupa = new WolCombo(&w);
    grupa->setDatabase(&db);
    grupa->setAllowNull(true);
    grupa->setSource("SELECT indgzb, nazwa FROM swgzb");
    grupa->requery();
    auto *data = new WolDate(&w);
    auto *aktywny = new QCheckBox(&w);
    auto *wojewodztwo = new QComboBox(&w);
    wojewodztwo->setEditable(true);
    auto *uwagi = new WolMultiText(&w);
    auto *urzad = new WolCombo(&w);
    urzad->setAllowNull(true);
    // A fixed list needs no database: entries are separated by a bar, and each is a key and its
    // text separated by a semicolon. Key 0 stands for "Żaden".
    urzad->setSource("LIST 0;Żaden|1;Pierwszy");
    urzad->requery();
    PolaSzkicu<Szkic> pola;
    // Each call ties together a control, a member of the draft and a column of the table. The
    // kinds of control and member go in pairs: text with QString, a key or a date with QVariant, a
    // check box with bool, and a key also with int.
    pola.pole(nip, &Szkic::nip, "NIP");
    pola.pole(grupa, &Szkic::grupa, "Indgzb");
    pola.pole(data, &Szkic::data, "Dataur");
    pola.pole(aktywny, &Szkic::aktywny, "Aktywny");
    pola.pole(wojewodztwo, &Szkic::wojewodztwo, "Wojewodztwo");
    pola.pole(uwagi, &Szkic::uwagi, "Uwagi");
    pola.pole(urzad, &Szkic::urzad, "Indusk");
    // Put in before loading so that the Null in Uwagi has an old text to remove; otherwise a
    // skipped field would look the same.
    uwagi->setText("stare");

    pola.wczytaj(db, "swbio", db.snapshot("SELECT * FROM swbio"));
    QCOMPARE(nip->text(), QString("526-000-12-98"));
    QCOMPARE(grupa->text(), QString("Stali"));
    QCOMPARE(data->date(), QDate(1980, 5, 17));
    QVERIFY(aktywny->isChecked());
    QCOMPARE(wojewodztwo->currentText(), QString("mazowieckie"));
    QCOMPARE(uwagi->text(), QString());
    // The stored Null reaches this combo as 0, the number member's value for none, and so shows
    // the entry with key 0 and not an empty box.
    QCOMPARE(urzad->text(), QString("Żaden"));
    Szkic s;
    pola.zbierz(s);
    QCOMPARE(s.nip, QString("526-000-12-98"));
    QCOMPARE(s.grupa.toLongLong(), 1);
    QCOMPARE(s.data.toDate(), QDate(1980, 5, 17));
    QVERIFY(s.aktywny);
    QCOMPARE(s.wojewodztwo, QString("mazowieckie"));
    QCOMPARE(s.uwagi, QString());
    QCOMPARE(s.urzad, 0);

    // What the user changed is what the draft takes.
    grupa->setValue(QVariant());
    data->setValue(QVariant());
    aktywny->setChecked(false);
    wojewodztwo->setEditText("małopolskie");
    urzad->setValue(1);
    pola.zbierz(s);
    QVERIFY(s.grupa.isNull());
    QVERIFY(s.data.isNull());
    QVERIFY(!s.aktywny);
    QCOMPARE(s.wojewodztwo, QString("małopolskie"));
    QCOMPARE(s.urzad, 1);
    // No choice at all gives 0 in the number member, where the variant member above became Null. A
    // number member therefore cannot tell "Żaden" from nothing chosen.
    urzad->setValue(QVariant());
    pola.zbierz(s);
    QCOMPARE(s.urzad, 0);
}

// The expected 9 and 1999 are the values the test puts into the outputs beforehand, so they mean
// that an output was left alone. Null differs from a text without a month: it sets both outputs to
// 0.
void TstFormsCommon::okresSplit_data()
{
    QTest::addColumn<QVariant>("okres");
    QTest::addColumn<int>("miesiac");
    QTest::addColumn<int>("rok");
    QTest::newRow("December") << QVariant("12.2005") << 12 << 2005;
    QTest::newRow("March") << QVariant("3.2005") << 3 << 2005;
    QTest::newRow("Null") << QVariant() << 0 << 0;
    // No month before a point: both outputs keep what they held.
    QTest::newRow("empty") << QVariant("") << 9 << 1999;
    QTest::newRow("no point") << QVariant("2005") << 9 << 1999;
    QTest::newRow("no month") << QVariant(".2005") << 9 << 1999;
    // Each side of the point gives the number it begins with, after any blanks: " 4x" gives 4 and
    // "2026 r." gives 2026.
    QTest::newRow("leading numbers") << QVariant(" 4x.2026 r.") << 4 << 2026;
    // The month is held in eight bits, up to 255, so 300 does not fit and the old month stays,
    // while the year is still taken. In the next row 40000 is above the 32767 of a 16-bit year,
    // and there the month alone is taken.
    QTest::newRow("month too large") << QVariant("300.2005") << 9 << 2005;    // month kept
    QTest::newRow("year too large") << QVariant("5.40000") << 5 << 1999;      // year kept
    QTest::newRow("letters") << QVariant("a.b") << 0 << 0;
}

void TstFormsCommon::okresSplit()
{
    QFETCH(QVariant, okres);
    QFETCH(int, miesiac);
    QFETCH(int, rok);
    // Start values other than 0, so that an output set to 0 can be told from one that was not
    // touched.
    quint8 m = 9;
    qint16 r = 1999;
    OkresSplit(okres, m, r);
    QCOMPARE(int(m), miesiac);
    QCOMPARE(int(r), rok);
}

// The path is cut at its last separator, which may be of either kind and belongs to neither part.
// A bare name has an empty folder, and a path that ends in a separator has an empty file name.
void TstFormsCommon::pathSplit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::newRow("drive and folders") << "C:\\Dane\\Firma\\Firma.mdb" << "C:\\Dane\\Firma" << "Firma.mdb";
    QTest::newRow("unix") << "/home/ala/Bazy/Firma.mdb" << "/home/ala/Bazy" << "Firma.mdb";
    QTest::newRow("bare name") << "Firma.mdb" << "" << "Firma.mdb";
    QTest::newRow("trailing separator") << "C:\\Dane\\" << "C:\\Dane" << "";
}

void TstFormsCommon::pathSplit()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    // The outputs begin with a text so that the rows expecting an empty part show it was really
    // written.
    QString f = "x", n = "y";
    PathSplit(path, f, n);
    QCOMPARE(f, folder);
    QCOMPARE(n, file);
}

void TstFormsCommon::flexColumns()
{
    FlexGrid grid;
    // Columns without a header are used up first: the two additions that follow leave the count at
    // 2, and just the third one makes the grid wider.
    grid.setCols(2);   // two columns without headers
    FlexColumnAdd(grid, "Numer", 1200, kFlexLewo);
    FlexColumnAdd(grid, "Kwota", 1500, kFlexPrawo);
    QCOMPARE(grid.cols(), 2);
    FlexColumnAdd(grid, "Indkon", 0, kFlexLewo);
    // A header already in use does not stop the addition; the grid gets a second column with the
    // same name.
    FlexColumnAdd(grid, "Kwota", 900, kFlexSrodek);
    QCOMPARE(grid.cols(), 4);
    QStringList headers;
    for (int c = 0; c < grid.cols(); ++c)
        headers << grid.horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"Numer", "Kwota", "Indkon", "Kwota"}));
    // The width is not given in pixels: 1200 units make 80 pixels, 15 units to one. A width of 0
    // hides the column, which still holds its place in the order.
    QCOMPARE(grid.columnWidth(0), 80);
    QVERIFY(grid.isColumnHidden(2));
    QVERIFY(!grid.isColumnHidden(1));
}

void TstFormsCommon::flexCells()
{
    FlexGrid grid;
    FlexColumnAdd(grid, "Numer", 1200, kFlexLewo);
    FlexColumnAdd(grid, "Kwota", 1500, kFlexPrawo);
    FlexColumnAdd(grid, "Kwota", 1500, kFlexLewo);
    grid.setRows(3);
    // The grid counts its header as row 0, while Qt's item() leaves the header out. Current row 2
    // is therefore item row 1, and setRows(3) means two rows of data.
    grid.setRow(2);
    FlexCellSet(grid, "Kwota", "12,50");
    // A header that does not exist is passed over without an error, and reading it below gives an
    // empty text.
    FlexCellSet(grid, "Brak", "x");
    QCOMPARE(grid.item(1, 1)->text(), QStringLiteral("12,50"));   // the left "Kwota"
    QVERIFY(!grid.item(1, 2));
    QCOMPARE(grid.item(1, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(FlexCellGet(grid, "Kwota"), QStringLiteral("12,50"));
    QCOMPARE(FlexCellGet(grid, "Brak"), QString());
    QCOMPARE(FlexCellGet(grid, "kwota"), QString());   // keys are case-sensitive
    // The user's choice of a row moves the current row.
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The current row is moved away first, so that the click has something to change. The clicked
    // item is in item row 1, which is row 2 in the grid's own count.
    grid.setRow(1);
    FlexCellSet(grid, "Numer", "KP 1");
    const QRect cell = grid.visualItemRect(grid.item(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid.row(), 2);
    QCOMPARE(FlexCellGet(grid, "Kwota"), QStringLiteral("12,50"));
}

// Sums are given in grosze: 12,50 + 1000,00 = 1012,50, so 101250. Cells that are empty or hold no
// amount add nothing and do not stop the sum.
void TstFormsCommon::flexSum_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<qint64>("grosze");
    QTest::newRow("Polish amounts and an empty cell") << QStringList{"12,50", "1 000,00", ""} << qint64(101250);
    QTest::newRow("letters left out") << QStringList{"12,50", "abc", "1 000,00"} << qint64(101250);
    QTest::newRow("negative") << QStringList{"-2,25", "0,25"} << qint64(-200);
}

void TstFormsCommon::flexSum()
{
    QFETCH(QStringList, cells);
    QFETCH(qint64, grosze);
    FlexGrid grid;
    FlexColumnAdd(grid, "Kwota", 1500, kFlexPrawo);
    // One row more than the cells, for the header; cell i then goes into row i + 1.
    grid.setRows(int(cells.size()) + 1);
    for (int i = 0; i < cells.size(); ++i) {
        grid.setRow(i + 1);
        FlexCellSet(grid, "Kwota", cells[i]);
    }
    QCOMPARE(FlexColumnSum(grid, "Kwota"), Money::fromGrosze(grosze));
    // A column that does not exist sums to zero and not to an error.
    QCOMPARE(FlexColumnSum(grid, "Brak"), Money());
}

void TstFormsCommon::flexClear()
{
    FlexGrid grid;
    FlexColumnAdd(grid, "Numer", 1200, kFlexLewo);
    FlexColumnAdd(grid, "Kwota", 1500, kFlexPrawo);
    // Eleven rows are the header and ten rows of data, which the loop fills from row 1.
    grid.setRows(11);
    for (int r = 1; r <= 10; ++r) {
        grid.setRow(r);
        FlexCellSet(grid, "Numer", QString::number(r));
    }
    FlexClear(grid);
    // Clearing leaves the header and one empty row of data, which is 2 in the grid's count and 1
    // in Qt's. The columns and their headers stay.
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.textMatrix(1, 0), QString());
    QCOMPARE(grid.textMatrix(0, 0), QStringLiteral("Numer"));
    QCOMPARE(grid.cols(), 2);
}

void TstFormsCommon::konceLinii_data()
{
    QTest::addColumn<QString>("pole");       // as the box holds it
    QTest::addColumn<QString>("zapisany");   // naCrLf(pole)
    QTest::addColumn<QString>("pokazany");   // zCrLf(zapisany)
    QTest::newRow("pusty") << "" << "" << "";
    QTest::newRow("jedna linia") << "Firma" << "Firma" << "Firma";
    QTest::newRow("LF") << "Firma\nul. Długa 1" << "Firma\r\nul. Długa 1" << "Firma\nul. Długa 1";
    // The LF already has its CR, so it is stored as it is; adding another CR would give CR CR LF.
    QTest::newRow("CR LF zostaje jedno") << "Firma\r\nul. Długa 1" << "Firma\r\nul. Długa 1" << "Firma\nul. Długa 1";
    QTest::newRow("puste linie i LF na końcu") << "\nA\n\n" << "\r\nA\r\n\r\n" << "\nA\n\n";
    QTest::newRow("samotny CR to tekst") << "A\rB" << "A\rB" << "A\rB";
    // The first CR is a character of the text and the second belongs to the line end. Showing
    // removes just the second, which leaves a CR LF in the box; storing that again would give one
    // CR fewer than before.
    QTest::newRow("CR przed CR LF") << "A\r\r\nB" << "A\r\r\nB" << "A\r\nB";
    QTest::newRow("LF CR") << "A\n\rB" << "A\r\n\rB" << "A\n\rB";
}

// Multi-line text is stored with CR LF and shown with LF: every line end of
// the box is stored once as CR LF, a lone CR is left as it is, and a text
// without CR comes back from storing unchanged.
void TstFormsCommon::konceLinii()
{
    QFETCH(QString, pole);
    QFETCH(QString, zapisany);
    QFETCH(QString, pokazany);
    QCOMPARE(forms_common::naCrLf(pole), zapisany);
    QCOMPARE(forms_common::zCrLf(zapisany), pokazany);
    // The way back is checked for texts without CR alone. A CR LF in the box is shown as LF, so a
    // text that had one does not come back unchanged.
    if (!pole.contains(QLatin1Char('\r'))) {
        QCOMPARE(pokazany, pole);
        QCOMPARE(forms_common::naCrLf(pokazany), zapisany);
    }
}

// The rows are the three ways Enter can behave in a dialog. An empty name in the last column means
// that no button is pressed.
void TstFormsCommon::przyciskiOknaDialogu_data()
{
    QTest::addColumn<bool>("enterNaPrzycisku");
    QTest::addColumn<bool>("domyslny");
    QTest::addColumn<bool>("zLewej");
    QTest::addColumn<QString>("poEnterNaAnuluj");   // the button Enter presses while "Anuluj" has the focus
    QTest::newRow("Enter tylko domyślnego") << false << true << false << "cmdOK";
    QTest::newRow("Enter na przycisku z fokusem") << true << true << false << "cmdAnuluj";
    QTest::newRow("bez domyślnego, pole z lewej") << false << false << true << "";
}

// A dialog's closing buttons: made in the order given, which is their tab
// order after the rest of the dialog, at the least width, on the right or
// after the widget on the left; Enter presses the default alone, or the
// focused button where the dialog wants it so, or none without a default.
void TstFormsCommon::przyciskiOknaDialogu()
{
    QFETCH(bool, enterNaPrzycisku);
    QFETCH(bool, domyslny);
    QFETCH(bool, zLewej);
    QFETCH(QString, poEnterNaAnuluj);
    QDialog okno;
    auto *v = new QVBoxLayout(&okno);
    auto *pole = new QLineEdit(&okno);
    // It has no object name, so if Enter pressed it by mistake, an empty entry would appear in the
    // list of clicks and the last comparison would fail.
    auto *inny = new QPushButton(QStringLiteral("Inny"), &okno);   // the dialog's own button
    v->addWidget(pole);
    v->addWidget(inny);
    auto *lewy = zLewej ? new QCheckBox(QStringLiteral("Opcja"), &okno) : nullptr;
    QPushButton *ok = nullptr;
    QPushButton *anuluj = nullptr;
    // The function makes the buttons, gives each its object name and text, and hands the pointers
    // back through the addresses in the list. It returns the row without adding it to the dialog,
    // which is done on the next line.
    QHBoxLayout *rzad = przyciskiOkna(&okno,
                                      {{"cmdOK", QStringLiteral("OK"), &ok}, {"cmdAnuluj", QStringLiteral("Anuluj"), &anuluj}},
                                      {.domyslny = domyslny, .enterNaPrzycisku = enterNaPrzycisku, .zLewej = lewy});
    v->addLayout(rzad);
    QVERIFY(ok && anuluj);
    QCOMPARE(ok->objectName(), QStringLiteral("cmdOK"));
    QCOMPARE(anuluj->text(), QStringLiteral("Anuluj"));
    QCOMPARE(ok->isDefault(), domyslny);
    QVERIFY(!anuluj->isDefault());
    QCOMPARE(anuluj->autoDefault(), enterNaPrzycisku);
    // In a QDialog a push button is autoDefault unless told otherwise, and a focused one then
    // takes Enter from the default button. Where Enter belongs to the default alone, this has to
    // be switched off for the dialog's own buttons too.
    QCOMPARE(inny->autoDefault(), enterNaPrzycisku);   // left to the dialog where Enter is on the focused button
    QCOMPARE(rzad->indexOf(ok) + 1, rzad->indexOf(anuluj));
    if (lewy)
        QCOMPARE(rzad->indexOf(lewy), 0);
    else
        QVERIFY(rzad->itemAt(0)->spacerItem());
    okno.resize(400, 150);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QVERIFY(ok->width() >= 80);
    // Without a widget on the left the row begins with a stretch, and in both layouts the closing
    // buttons have to end up in the right half of the window.
    QVERIFY(ok->x() > okno.width() / 2);
    QCOMPARE(inny->nextInFocusChain(), lewy ? static_cast<QWidget *>(lewy) : static_cast<QWidget *>(ok));
    QCOMPARE(ok->nextInFocusChain(), static_cast<QWidget *>(anuluj));

    QStringList klikniete;
    // The button is captured by value because the loop variable is gone when the click comes; the
    // list is captured by reference so that the test sees the entries.
    for (QPushButton *b : {ok, anuluj, inny})
        connect(b, &QPushButton::clicked, &okno, [&klikniete, b] { klikniete << b->objectName(); });
    QApplication::setActiveWindow(&okno);
    anuluj->setFocus();
    // Activating a window can take a moment, so the focus is polled until it arrives. Pressing the
    // key before that would test the wrong state.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(anuluj));
    QTest::keyClick(anuluj, Qt::Key_Return);
    // Comparing the whole list also catches a key press that clicked two buttons.
    QCOMPARE(klikniete, poEnterNaAnuluj.isEmpty() ? QStringList() : QStringList{poEnterNaAnuluj});
}

// Makes a main() with an application object, which the widgets here need before any of them is
// built. The generated file after it is included because the test class with Q_OBJECT is declared
// in a source file and not in a header.
QTEST_MAIN(TstFormsCommon)
#include "tst_forms_common.moc"
