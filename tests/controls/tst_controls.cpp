/*
 * Exercises the window controls with Qt Test, some through a real database table and others
 * standing alone. initTestCase() builds one shared environment, and init() puts the table swgko
 * back to a known content before a test runs, so ids have to be looked up again in each test. A
 * change is made either through the setters, as a program would do it, or through simulated keys
 * and mouse clicks, as a user would; the tests then compare signal counts, values, shown texts and
 * the change flag, which is where the two ways differ. The last test treats the controls together
 * through their common interface.
 */
#include "fixtures/testenv.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcolor.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wollist.h"
#include "platform/controls/wollistcheck.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"
#include "platform/controls/wolparam.h"
#include "platform/controls/wolupdown.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTableView>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>
#include <memory>
#include <tuple>

using namespace platform::controls;
using platform::Money;
using platform::db::DbError;

namespace {

// The first column becomes the entry's value or key and the second its text. The list indexes used
// below rest on this ordering: Hurt 0, Lucyna 1, Łódź 2, Zakłady 3.
constexpr auto kGroups = "SELECT indgko, nazwa FROM swgko ORDER BY nazwa";

// Contractor groups as the dictionary holds them; ORDER BY nazwa puts them
// in Polish order: Hurt, Lucyna, Łódź, Zakłady.
void fillGroups(platform::db::Database &db)
{
    // The names go in unsorted on purpose for the checks: a control that showed them in the order
    // of insertion would begin with Zakłady and fail the comparisons that expect Hurt first.
    for (const char *name : {"Zakłady", "Łódź", "Hurt", "Lucyna"})
        db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES (?)"), {QString::fromUtf8(name)});
}

// Finds the id by name because init() deletes and inserts the rows again, so a number written into
// a test could belong to no row the next time. Call it while the row still has that name.
qlonglong groupId(platform::db::Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT indgko FROM swgko WHERE nazwa = ?"), {name}).toLongLong();
}

// What a form does when the user leaves a box.
void leave(QWidget *w)
{
    // sendEvent() delivers the event synchronously, so the box has finished its leaving work when
    // the helper returns. It also reaches boxes that were not shown and do not hold the keyboard
    // focus, which is how the number and date tests use it.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Sets the three fields the single-purpose rows have in common and leaves the others at the
// defaults of RowSpec. Callers fill in value, type and source afterwards, before they hand the row
// to addRow().
WolParam::RowSpec paramRow(const QString &caption, const QString &key, const QString &kind)
{
    WolParam::RowSpec wiersz;
    wiersz.caption = caption;
    wiersz.key = key;
    wiersz.kind = kind;
    return wiersz;
}

// Walks entryCount() and not count(), so the entry for no value, which a combo with setAllowNull()
// has, is left out of the result.
QStringList entryTexts(const WolCombo &combo)
{
    QStringList out;
    for (int i = 0; i < combo.entryCount(); ++i)
        out << combo.entryText(i);
    return out;
}

} // namespace

// The private slots are the test functions; Qt Test runs them in the order of declaration. A slot
// whose name ends in _data fills the table for the slot of the same name, which then runs once for
// each row.
class TstControls : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, while init() runs again before each test function and each
    // of its data rows. cleanupTestCase() runs once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void comboSqlSource();
    void comboListSource_data();
    void comboListSource();
    void comboEntriesAndBlockClick();
    void comboClickAndChangeRules_data();
    void comboClickAndChangeRules();
    void comboNoValue();
    void comboFailedQueryKeepsEntries();

    void listRowsKeysAndEvents();
    void listCheckTicks();

    void numberTyping_data();
    void numberTyping();
    void numberByProgram();
    void dateTyping_data();
    void dateTyping();
    void dateByProgram();
    void clickBox();
    void multiTextAndUpDown();
    void colorNumbers_data();
    void colorNumbers();
    void colorPicker();

    void paramGrid();
    void paramComboRefresh();

    void formServices();

private:
    // Owns the environment with the database that the tests share. Rows a test writes outlive that
    // test, so what init() does not reset carries over to the next one.
    std::unique_ptr<TestEnv> m_env;
};

void TstControls::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // A failure here makes Qt Test skip the test functions, which is why they can use m_env->db()
    // without checking it again.
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
}

// Every test starts from the same four groups.
void TstControls::init()
{
    // The delete comes first because earlier tests insert, rename and remove groups in the same
    // database. Only swgko is reset; a test that writes to another table has to clean up after
    // itself.
    m_env->db().execute(QStringLiteral("DELETE FROM swgko"));
    fillGroups(m_env->db());
}

void TstControls::cleanupTestCase()
{
    // Destroys the environment at a fixed point after the last test and does not leave it to the
    // destructor of the test object.
    m_env.reset();
}

// Follows an SQL-backed combo through its ways of choosing: by value, by text and by index. The
// three must stay in step, so after a choice made one way the result is read back by another.
void TstControls::comboSqlSource()
{
    auto &db = m_env->db();
    WolCombo combo;
    combo.setDatabase(&db);
    combo.setSource(QString::fromLatin1(kGroups));
    // setSource() only records the query; the rows are read here, so database and source have to
    // be set before this call.
    combo.requery();

    // The order of the query, not sorted by the combo; nothing chosen yet.
    QCOMPARE(entryTexts(combo), QStringList({"Hurt", "Lucyna", "Łódź", "Zakłady"}));
    QCOMPARE(combo.listIndex(), -1);
    QVERIFY(combo.value().isNull());

    const qlonglong lodz = groupId(db, QStringLiteral("Łódź"));
    QVERIFY(combo.exists(lodz));
    QVERIFY(combo.exists(QString::number(lodz)));   // an id read from the settings as text
    // An id that no row has and Null both count as not present, so exists() can be asked about a
    // stored setting before it is applied.
    QVERIFY(!combo.exists(999));
    QVERIFY(!combo.exists(QVariant()));

    combo.setValue(lodz);
    QCOMPARE(combo.text(), QStringLiteral("Łódź"));
    // The index counts from zero in the order of the query: Hurt 0, Lucyna 1, Łódź 2.
    QCOMPARE(combo.listIndex(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("Łódź"));   // what the user sees

    combo.setText(QStringLiteral("Hurt"));
    QCOMPARE(combo.value().toLongLong(), groupId(db, QStringLiteral("Hurt")));
    combo.setText(QStringLiteral("Nie ma takiej"));   // unknown text: the choice stays
    QCOMPARE(combo.text(), QStringLiteral("Hurt"));

    combo.setValue(999);                              // unknown value: nothing chosen
    QCOMPARE(combo.listIndex(), -1);
    QVERIFY(combo.value().isNull());
    QCOMPARE(combo.text(), QString());

    // Index 3 is the last of the four entries, and -1 takes the choice away again.
    combo.setListIndex(3);
    QCOMPARE(combo.text(), QStringLiteral("Zakłady"));
    combo.setListIndex(-1);
    QVERIFY(combo.value().isNull());

    // Without an open database an SQL source gives no entries, without error.
    WolCombo unbound;
    unbound.setSource(QString::fromLatin1(kGroups));
    unbound.requery();
    QCOMPARE(unbound.entryCount(), 0);
}

// The rows spell out the format of a fixed list: after the prefix LIST come pairs split by "|",
// and in a pair the first ";" parts the value from the text.
void TstControls::comboListSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("kinds") << "LIST S;Standard|P;Podatek|Z;ZUS"
                           << QStringList{"S", "P", "Z"} << QStringList{"Standard", "Podatek", "ZUS"};
    // The blank after the second semicolon stays in the text, so "52; 52 Ub.zdrowotne" gives the
    // value "52" and a text that begins with a blank. Trimming here would change what the user
    // sees.
    QTest::newRow("texts kept as written") << "LIST 51;51 Ub.społeczne|52; 52 Ub.zdrowotne"
                                           << QStringList{"51", "52"}
                                           << QStringList{"51 Ub.społeczne", " 52 Ub.zdrowotne"};
    // A pair without a semicolon serves as both value and text, so "NIP" and "Regon;Regon" give
    // entries of the same form.
    QTest::newRow("value is its own text") << "LIST NIP|Regon;Regon"
                                           << QStringList{"NIP", "Regon"} << QStringList{"NIP", "Regon"};
    // Splitting "a;A||b;B|" at "|" yields four parts, two of them empty; the empty ones give no
    // entry and two remain.
    QTest::newRow("empty pairs skipped") << "LIST a;A||b;B|" << QStringList{"a", "b"} << QStringList{"A", "B"};
    // Only the first semicolon separates: "k;x;y" becomes value "k" and text "x;y", so a text may
    // hold semicolons but a value may not.
    QTest::newRow("semicolon in text") << "LIST k;x;y" << QStringList{"k"} << QStringList{"x;y"};
    QTest::newRow("prefix in any case") << "list e;Edycja" << QStringList{"e"} << QStringList{"Edycja"};
    QTest::newRow("nothing after prefix") << "LIST " << QStringList{} << QStringList{};
}

void TstControls::comboListSource()
{
    QFETCH(QString, source);
    QFETCH(QStringList, values);
    QFETCH(QStringList, texts);

    WolCombo combo;   // no database needed
    combo.setSource(source);
    combo.requery();
    // Values are read as text because the entries of a fixed list come from a string. entryTexts()
    // supplies the matching texts in the same order.
    QStringList gotValues;
    for (int i = 0; i < combo.entryCount(); ++i)
        gotValues << combo.entryValue(i).toString();
    QCOMPARE(gotValues, values);
    QCOMPARE(entryTexts(combo), texts);
}

void TstControls::comboEntriesAndBlockClick()
{
    // The database combo's way: entries added one by one, selection by path
    // with the click blocked, the list index pointing into a parallel list.
    WolCombo combo;
    // The spy is attached before the first entry goes in, so a click sent by addEntry() would be
    // counted as well.
    QSignalSpy clicks(&combo, &WolCombo::clicked);
    combo.addEntry(QStringLiteral("Zeta"), QStringLiteral("/dane/Zeta.mdb"));
    combo.addEntry(QStringLiteral("Alfa"), QStringLiteral("/dane/Alfa.mdb"));
    QCOMPARE(entryTexts(combo), QStringList({"Zeta", "Alfa"}));
    QCOMPARE(combo.listIndex(), -1);   // adding chooses nothing
    QCOMPARE(clicks.count(), 0);

    QVERIFY(combo.exists(QStringLiteral("/dane/Alfa.mdb")));
    // While the block is on, a choice takes effect but sends no clicked signal. It has to be
    // switched off afterwards, or the setText() below would stay silent too and the count would
    // not reach 1.
    combo.setBlockClick(true);
    combo.setValue(QStringLiteral("/dane/Alfa.mdb"));
    combo.setBlockClick(false);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(combo.listIndex(), 1);
    QCOMPARE(combo.text(), QStringLiteral("Alfa"));

    combo.setText(QStringLiteral("Zeta"));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(combo.value().toString(), QStringLiteral("/dane/Zeta.mdb"));

    // The guard blocks while it lives, nested or left by an exception, and
    // gives back the block the combo had.
    try {
        platform::controls::BezKlikniecia zewnetrzny(&combo);
        {
            platform::controls::BezKlikniecia wewnetrzny(&combo);
            combo.setText(QStringLiteral("Alfa"));
        }
        // The inner guard has just ended, yet the block must still be on, because it was on when
        // that guard began. Had the guard simply switched it off, the next setText() would send a
        // click.
        QVERIFY(combo.blockClick());
        combo.setText(QStringLiteral("Zeta"));
        throw std::runtime_error("przerwane");
    } catch (const std::runtime_error &) {
    }
    // Two changes, Zeta to Alfa and back, took place under the guards, so the count is still the 1
    // from the earlier setText(). The exception ended the outer guard before the handler was
    // entered, and the combo is unblocked again.
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!combo.blockClick());
    QCOMPARE(combo.text(), QStringLiteral("Zeta"));

    combo.clear();
    QCOMPARE(combo.entryCount(), 0);
    QVERIFY(combo.value().isNull());
    QCOMPARE(clicks.count(), 2);   // the chosen entry went away
    QVERIFY(!combo.isDataChanged());
}

// Every way the chosen entry can change, and what it does to the click
// event and to the change flag.
void TstControls::comboClickAndChangeRules_data()
{
    // The action is a command word with an optional argument after the first blank. The column
    // "changed" serves twice: it is the expected change flag and also decides whether one
    // userEdited signal or none is expected.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("textAfter");

    // The combo starts on "Lucyna".
    QTest::newRow("program sets another value") << "setValue Hurt" << false << 1 << false << "Hurt";
    // Setting the entry that is already chosen is no change and sends no click, so a form can set
    // the same value again without setting off its handlers.
    QTest::newRow("program sets the same value") << "setValue Lucyna" << false << 0 << false << "Lucyna";
    QTest::newRow("program sets a value, blocked") << "setValue Hurt" << true << 0 << false << "Hurt";
    // An unknown value clears the choice, which is a change and gives one click. Two rows further
    // down an unknown text leaves "Lucyna" chosen and gives none: the two setters treat unknown
    // input differently.
    QTest::newRow("program sets an unknown value") << "setValue 999" << false << 1 << false << "";
    QTest::newRow("program sets a text") << "setText Zakłady" << false << 1 << false << "Zakłady";
    QTest::newRow("program sets an unknown text") << "setText Nikt" << false << 0 << false << "Lucyna";
    QTest::newRow("program sets the list index") << "setListIndex 0" << false << 1 << false << "Hurt";
    QTest::newRow("user picks the next entry") << "key Down" << false << 1 << true << "Łódź";
    // The block holds back clicked but not the change flag: what the user picked still counts as
    // an edit, and userEdited is still sent.
    QTest::newRow("user picks, blocked") << "key Down" << true << 0 << true << "Łódź";
    QTest::newRow("user presses Up") << "key Up" << false << 1 << true << "Hurt";
    QTest::newRow("requery keeps the entry") << "requery" << false << 0 << false << "Lucyna";
    // A requery finds the chosen entry again by its value, the id, not by its text. The new name
    // therefore appears without a click.
    QTest::newRow("requery after a rename") << "rename requery" << false << 0 << false << "Lucja";
    // With its row deleted the choice cannot be restored, so the combo ends with nothing chosen.
    // That is a change of the entry and sends a click, but no user made it and the flag stays
    // clear.
    QTest::newRow("requery after the entry was deleted") << "delete requery" << false << 1 << false << "";
    QTest::newRow("requery after deletion, blocked") << "delete requery" << true << 0 << false << "";
    QTest::newRow("clear") << "clear" << false << 1 << false << "";
}

// Builds a fresh combo for each data row, carries out the one action named there and then compares
// signals, flag and both texts.
void TstControls::comboClickAndChangeRules()
{
    QFETCH(QString, action);
    QFETCH(bool, blocked);
    QFETCH(int, clicks);
    QFETCH(bool, changed);
    QFETCH(QString, textAfter);

    auto &db = m_env->db();
    QWidget window;
    // The window owns the combo and deletes it when it goes out of scope at the end of the test.
    auto *combo = new WolCombo(&window);
    combo->setDatabase(&db);
    combo->setSource(QString::fromLatin1(kGroups));
    combo->requery();
    combo->setText(QStringLiteral("Lucyna"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The spies are attached after "Lucyna" has been chosen, so the starting choice is not among
    // the counted signals.
    QSignalSpy clickSpy(combo, &WolCombo::clicked);
    QSignalSpy editSpy(combo, &WolCombo::userEdited);
    combo->setBlockClick(blocked);
    // The id is taken before the action runs, because after the rename or the delete the name no
    // longer leads to it.
    const qlonglong lucyna = groupId(db, QStringLiteral("Lucyna"));
    // Takes what follows the first blank: "setValue Hurt" gives "Hurt", and "requery" gives an
    // empty text. The argument 999 is passed on as a number; other setValue arguments are names
    // whose id is looked up.
    const QString arg = action.section(QLatin1Char(' '), 1);
    if (action.startsWith(QLatin1String("setValue")))
        combo->setValue(arg == QLatin1String("999") ? QVariant(999) : QVariant(groupId(db, arg)));
    else if (action.startsWith(QLatin1String("setText")))
        combo->setText(arg);
    else if (action.startsWith(QLatin1String("setListIndex")))
        combo->setListIndex(arg.toInt());
    else if (action == QLatin1String("key Down"))
        QTest::keyClick(combo, Qt::Key_Down);
    else if (action == QLatin1String("key Up"))
        QTest::keyClick(combo, Qt::Key_Up);
    else if (action == QLatin1String("requery"))
        combo->requery();
    else if (action == QLatin1String("rename requery")) {
        db.execute(QStringLiteral("UPDATE swgko SET nazwa = 'Lucja' WHERE indgko = ?"), {lucyna});
        combo->requery();
    } else if (action == QLatin1String("delete requery")) {
        db.execute(QStringLiteral("DELETE FROM swgko WHERE indgko = ?"), {lucyna});
        combo->requery();
    } else if (action == QLatin1String("clear"))
        combo->clear();
    else
        QFAIL("unknown action");

    QCOMPARE(clickSpy.count(), clicks);
    QCOMPARE(combo->isDataChanged(), changed);
    // Every row checks that userEdited goes hand in hand with the change flag: one signal for a
    // key press that changed the entry, none for a change by the program.
    QCOMPARE(editSpy.count(), changed ? 1 : 0);
    QCOMPARE(combo->text(), textAfter);
    // No text for an empty choice is set on this combo, so the line the user sees and text() agree
    // even when nothing is chosen.
    QCOMPARE(combo->currentText(), textAfter);
}

// Compares two combos in one window: one that may be empty and therefore has an extra first entry,
// and one that must hold a value and has none.
void TstControls::comboNoValue()
{
    auto &db = m_env->db();
    QWidget window;

    // A combo that may stay empty: its first entry shows "(brak)" and means Null.
    auto *optional = new WolCombo(&window);
    optional->setNullText(QStringLiteral("(brak)"));
    optional->setAllowNull(true);
    optional->setDatabase(&db);
    optional->setSource(QString::fromLatin1(kGroups));
    optional->requery();
    // count() comes from QComboBox and includes the entry for no value: 1 + 4 = 5. entryCount()
    // covers only the rows of the query.
    QCOMPARE(optional->count(), 5);
    QCOMPARE(optional->entryCount(), 4);
    QCOMPARE(optional->itemText(0), QStringLiteral("(brak)"));
    QCOMPARE(optional->currentText(), QStringLiteral("(brak)"));
    QVERIFY(optional->value().isNull());
    QCOMPARE(optional->text(), QString());   // the no-value entry has no text of its own
    QCOMPARE(optional->listIndex(), -1);

    optional->setText(QStringLiteral("Hurt"));
    // The index ignores the entry for no value: "Hurt" is item 1 of the Qt combo but list index 0.
    // Code that mixes currentIndex() with listIndex() would be off by one here.
    QCOMPARE(optional->listIndex(), 0);
    // Even with an entry that means Null on offer, exists() answers no for Null.
    QVERIFY(!optional->exists(QVariant()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The user empties it with Delete or by picking "(brak)".
    QSignalSpy clicks(optional, &WolCombo::clicked);
    QTest::keyClick(optional, Qt::Key_Delete);
    QVERIFY(optional->value().isNull());
    QCOMPARE(optional->currentText(), QStringLiteral("(brak)"));
    QCOMPARE(clicks.count(), 1);
    QVERIFY(optional->isDataChanged());
    // The arrow keys pass over the boundary in both directions: Down goes from "(brak)" to "Hurt",
    // and Up comes back to Null.
    QTest::keyClick(optional, Qt::Key_Down);
    QCOMPARE(optional->text(), QStringLiteral("Hurt"));
    QTest::keyClick(optional, Qt::Key_Up);
    QVERIFY(optional->value().isNull());

    optional->setValue(12345);   // not in the list: the no-value entry
    QCOMPARE(optional->currentText(), QStringLiteral("(brak)"));
    optional->clearData();
    QVERIFY(optional->value().isNull());

    // A combo that must hold a value offers no empty entry; with nothing
    // chosen it shows its text for no choice.
    auto *required = new WolCombo(&window);
    required->setNullText(QStringLiteral("(wybierz)"));
    required->setDatabase(&db);
    required->setSource(QString::fromLatin1(kGroups));
    required->requery();
    QCOMPARE(required->count(), 4);
    // With index -1 Qt paints the placeholder, which is where the text for no choice goes when
    // there is no entry to carry it.
    QCOMPARE(required->currentIndex(), -1);
    QCOMPARE(required->placeholderText(), QStringLiteral("(wybierz)"));
    QTest::keyClick(required, Qt::Key_Delete);   // nothing to empty it with
    QCOMPARE(required->currentIndex(), -1);
    // The key had no effect, so it must not leave a change mark either.
    QVERIFY(!required->isDataChanged());

    // Insert asks the window for the dictionary.
    QSignalSpy insert(required, &WolCombo::insertPressed);
    QTest::keyClick(required, Qt::Key_Insert);
    QCOMPARE(insert.count(), 1);
}

// Checks that a failing query costs the combo nothing: it goes from a good source to one that
// names a table the database does not have.
void TstControls::comboFailedQueryKeepsEntries()
{
    WolCombo combo;
    combo.setDatabase(&m_env->db());
    combo.setSource(QString::fromLatin1(kGroups));
    combo.requery();
    combo.setText(QStringLiteral("Hurt"));
    combo.setSource(QStringLiteral("SELECT indgko, nazwa FROM brak_tabeli"));
    // The bad source was accepted by setSource() and fails only here. Because the four entries and
    // the choice survive, requery() must not drop the old entries before the new query has
    // succeeded.
    QVERIFY_THROWS_EXCEPTION(DbError, combo.requery());
    QCOMPARE(combo.entryCount(), 4);
    QCOMPARE(combo.text(), QStringLiteral("Hurt"));
}

// Takes the list through keys, refreshes, mouse and keyboard, then through rows added by hand. The
// order matters, since later row positions depend on the groups inserted and deleted on the way.
void TstControls::listRowsKeysAndEvents()
{
    auto &db = m_env->db();
    QWidget window;
    auto *list = new WolList(&window);
    list->resize(200, 200);
    list->setDatabase(&db);
    list->setSource(QString::fromLatin1(kGroups));
    QSignalSpy rowChanged(list, &WolList::rowChanged);
    // Unlike the combo, which stays at -1 after its first requery, the list moves to its first row
    // and sends one rowChanged for it. The spy is attached before, so this signal is counted.
    list->refresh();
    QCOMPARE(list->rowCount(), 4);
    QCOMPARE(list->textAt(2), QStringLiteral("Łódź"));
    QCOMPARE(list->text(), QStringLiteral("Hurt"));   // a refresh chooses a row
    QCOMPARE(rowChanged.count(), 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const qlonglong lodz = groupId(db, QStringLiteral("Łódź"));
    list->setKey(lodz);
    QCOMPARE(list->text(), QStringLiteral("Łódź"));
    QCOMPARE(rowChanged.count(), 2);
    list->setText(QStringLiteral("Zakłady"));
    QCOMPARE(list->listIndex(), 3);
    // An unknown key leaves the list without a current row and does not keep the previous one.
    // None of the moves so far came from the user, so the flag is still clear.
    list->setKey(999);
    QVERIFY(!list->hasRow());
    QVERIFY(list->key().isNull());
    QVERIFY(!list->isDataChanged());

    // A refresh stays on the same key; when that row is gone, on the first.
    list->setKey(lodz);
    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Abc')"));
    // "Abc" sorts in front, so Łódź moves from index 2 to index 3. The key stays the same, which
    // shows that the list goes back to the key and not to the position.
    list->refresh();
    QCOMPARE(list->rowCount(), 5);
    QCOMPARE(list->key().toLongLong(), lodz);
    db.execute(QStringLiteral("DELETE FROM swgko WHERE indgko = ?"), {lodz});
    list->refresh();
    QCOMPARE(list->text(), QStringLiteral("Abc"));

    // The user's click chooses a row and marks the change; a double click
    // activates it.
    rowChanged.clear();
    QSignalSpy activated(list, &WolList::rowActivated);
    // The rectangle is in viewport coordinates, so the mouse events below go to the viewport and
    // not to the list. Row 1 is "Hurt" now, because "Abc" has become row 0.
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(list->text(), QStringLiteral("Hurt"));
    QCOMPARE(rowChanged.count(), 1);
    QVERIFY(list->isDataChanged());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(activated.count(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->text(), QStringLiteral("Lucyna"));

    // Rows added by the program; keys and texts of a tabbed display.
    WolList filters;
    filters.addRow(QStringLiteral("3.2026\tMarzec"), QStringLiteral("3.2026"));
    filters.addRow(QStringLiteral("2.2026\tLuty"), QStringLiteral("2.2026"));
    // Adding rows by hand chooses none, in contrast to refresh(). A window that fills the list
    // this way has to choose the row itself.
    QVERIFY(!filters.hasRow());
    // The text is compared whole, tab included; "Luty" alone is not the text of the row.
    filters.setText(QStringLiteral("2.2026\tLuty"));
    QCOMPARE(filters.key().toString(), QStringLiteral("2.2026"));
    filters.removeRow(0);
    QCOMPARE(filters.rowCount(), 1);
}

// Checks where ticks come from and how long they last: first from the query, then from the user,
// and after a refresh from both, row by row.
void TstControls::listCheckTicks()
{
    auto &db = m_env->db();
    QWidget window;
    auto *list = new WolListCheck(&window);
    list->resize(200, 200);
    list->setDatabase(&db);
    // The third column gives the first ticks.
    list->setSource(QStringLiteral("SELECT indgko, nazwa, nazwa IN ('Lucyna', 'Łódź', 'Lato') FROM swgko ORDER BY nazwa"));
    // The query also ticks 'Lato', a group that does not exist yet. It makes no difference now,
    // but decides the tick of the row inserted further down.
    list->refresh();
    QCOMPARE(list->rowCount(), 4);
    // The ids come back in the order of the rows, so Lucyna stands before Łódź. Ticks taken from
    // the query are not edits and leave the flag clear.
    QCOMPARE(list->checkedValues(),
             QVariantList({groupId(db, QStringLiteral("Lucyna")), groupId(db, QStringLiteral("Łódź"))}));
    QVERIFY(!list->isDataChanged());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The user ticks "Hurt" with the space bar and unticks "Lucyna".
    QSignalSpy changes(list, &WolListCheck::checkChanged);
    // The space bar acts on the current row, so the row is chosen first. Hurt goes from unticked
    // to ticked and Lucyna the other way, which makes two checkChanged signals.
    list->setListIndex(0);
    QTest::keyClick(list->viewport(), Qt::Key_Space);
    QVERIFY(list->isChecked(0));
    QVERIFY(list->isDataChanged());
    list->setListIndex(1);
    QTest::keyClick(list->viewport(), Qt::Key_Space);
    QVERIFY(!list->isChecked(1));
    QCOMPARE(changes.count(), 2);

    // A refresh keeps the user's ticks of the rows still there; a new row
    // takes its tick from the query.
    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Lato')"));
    list->refresh();
    QCOMPARE(list->rowCount(), 5);
    QStringList ticked;
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->isChecked(i))
            ticked << list->textAt(i);
    // The query alone would give Lato, Lucyna and Łódź. Hurt is here and Lucyna is not because the
    // user's ticks win for rows that were already shown; Lato is new and follows the query.
    QCOMPARE(ticked, QStringList({"Hurt", "Lato", "Łódź"}));

    list->setDataChanged(false);
    // Row 4 is Zakłady, the last of the five. The flag was cleared just before, since the user's
    // ticks had set it.
    list->setChecked(4, true);   // by the program: no change mark
    QVERIFY(!list->isDataChanged());
}

// Keys typed into an empty number box and what the box then holds.
void TstControls::numberTyping_data()
{
    // With 0 decimals the box holds a whole number, otherwise a Money; the test picks its
    // comparison by this column. A minimum of 1 with a maximum of 0 means that no range is set.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("minimum");   // units; the range is used when minimum <= maximum
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("valueText");   // "" for Null, else toPlainString(4) / integer
    QTest::addColumn<QString>("shown");       // after leaving the box
    QTest::addColumn<bool>("grouping");

    QTest::newRow("comma") << 2 << 1LL << 0LL << "1234,5" << "1234.5000" << "1 234,50" << true;
    QTest::newRow("point") << 2 << 1LL << 0LL << "1234.56" << "1234.5600" << "1 234,56" << true;
    QTest::newRow("groups typed") << 2 << 1LL << 0LL << "1 234 567,89" << "1234567.8900" << "1 234 567,89" << true;
    // The surplus digit is refused as a key and not rounded: "12,345" leaves 12,34.
    QTest::newRow("third decimal refused") << 2 << 1LL << 0LL << "12,345" << "12.3400" << "12,34" << true;
    QTest::newRow("letters refused") << 2 << 1LL << 0LL << "a1b2" << "12.0000" << "12,00" << true;
    QTest::newRow("negative") << 2 << 1LL << 0LL << "-0,5" << "-0.5000" << "-0,50" << true;
    // A minus alone is no number yet, so the box holds Null and is emptied on leaving.
    QTest::newRow("lone minus") << 2 << 1LL << 0LL << "-" << "" << "" << true;
    QTest::newRow("lone comma") << 2 << 1LL << 0LL << "," << "" << "" << true;
    QTest::newRow("leading comma") << 2 << 1LL << 0LL << ",5" << "0.5000" << "0,50" << true;
    QTest::newRow("whole numbers grouped") << 0 << 1LL << 0LL << "12345" << "12345" << "12 345" << true;
    // Without decimals the comma is refused but the digit after it is still taken, so "12,5"
    // becomes 125 and not 12 or 13.
    QTest::newRow("whole numbers") << 0 << 1LL << 0LL << "12,5" << "125" << "125" << true;
    // In this format the shown text drops the trailing zero: "2,50" is shown as "2,5".
    QTest::newRow("general format") << WolNumber::kGeneral << 1LL << 0LL << "2,50" << "2.5000" << "2,5" << true;
    // 13 would exceed the maximum of 12, so the 3 is refused as it is typed and 1 remains.
    QTest::newRow("month above range") << 0 << 1LL << 12LL << "13" << "1" << "1" << true;
    QTest::newRow("no minus when min is 0") << 0 << 0LL << 99LL << "-7" << "7" << "7" << true;
    // 19 lies below 1900 but could still grow into a year, so the keys are accepted. Until it
    // does, the value is Null, and leaving the box removes the unfinished text.
    QTest::newRow("year half typed") << 0 << 1900LL << 9999LL << "19" << "" << "" << false;
    QTest::newRow("year") << 0 << 1900LL << 9999LL << "2026" << "2026" << "2026" << false;
}

void TstControls::numberTyping()
{
    QFETCH(int, decimals);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(QString, typed);
    QFETCH(QString, valueText);
    QFETCH(QString, shown);
    QFETCH(bool, grouping);

    WolNumber box;
    box.setDecimals(decimals);
    box.setGrouping(grouping);
    // The range is set before typing starts, because it decides key by key what the box accepts.
    if (minimum <= maximum)
        box.setRange(minimum, maximum);
    QSignalSpy changed(&box, &WolNumber::valueChanged);
    QTest::keyClicks(&box, typed);
    leave(&box);

    const QVariant v = box.value();
    if (valueText.isEmpty()) {
        QVERIFY(v.isNull());
    } else if (decimals == 0) {
        // The exact type matters here: toLongLong() would also convert other types and hide a
        // wrong one.
        QCOMPARE(v.typeId(), QMetaType::LongLong);
        QCOMPARE(QString::number(v.toLongLong()), valueText);
    } else {
        QVERIFY(v.canConvert<Money>());
        QCOMPARE(v.value<Money>().toPlainString(4), valueText);
    }
    QCOMPARE(box.text(), shown);
    // The mark is expected in every row, even where the box ends up empty: the user typed
    // something, and that counts.
    QVERIFY(box.isDataChanged());
    // Checks only whether valueChanged was sent, not how often, since the value can change several
    // times while a number is being typed.
    QCOMPARE(changed.isEmpty(), valueText.isEmpty());
}

void TstControls::numberByProgram()
{
    WolNumber box;
    QSignalSpy changed(&box, &WolNumber::valueChanged);
    box.setValue(QVariant::fromValue(Money::fromGrosze(123456)));
    QCOMPARE(box.text(), QStringLiteral("1 234,56"));
    QCOMPARE(changed.count(), 1);
    box.setValue(QStringLiteral("1 234,56"));   // the same value: no event
    QCOMPARE(changed.count(), 1);
    box.setValue(0.1);                          // read to four places, not as a float
    // raw() counts ten-thousandths, so 0.1 must be exactly 1000.
    QCOMPARE(box.money()->raw(), 1000);
    box.setValue(7);
    QCOMPARE(box.text(), QStringLiteral("7,00"));
    box.setValue(QStringLiteral("abc"));
    // A text that is no number gives Null and empties the box; the 7 from before is not kept.
    QVERIFY(box.value().isNull());
    QCOMPARE(box.text(), QString());
    QVERIFY(!box.isDataChanged());

    // A value beyond the shown places is held as it is shown, an exact half
    // to the even place: what is read back and saved is the figure on the
    // screen.
    using Wiersz = std::tuple<qint64, const char *, qint64>;
    // Raw 2501250 is 250.1250, an exact half between 250.12 and 250.13, and goes to the even
    // 250.12; 2501350 goes to 250.14. 12345, or 1.2345, lies below the half and becomes 1.23, and
    // -100.0050 becomes -100.00.
    for (const auto &[raw, tekst, trzymana] : {Wiersz{12345, "1,23", 12300}, Wiersz{2501250, "250,12", 2501200},
                                               Wiersz{2501350, "250,14", 2501400},
                                               Wiersz{-1000050, "-100,00", -1000000}}) {
        box.setMoney(Money::fromRaw(raw));
        QCOMPARE(box.text(), QString::fromLatin1(tekst));
        QCOMPARE(box.value().value<Money>().raw(), trzymana);
    }

    // A value longer than the box holds shows "#".
    box.setMaxLength(8);
    // "1 234 567,00" takes 12 characters and the box allows 8. Only the display gives way: the
    // value read back below is still the full amount, so it cannot be taken from the text.
    box.setValue(QVariant::fromValue(Money::fromUnits(1234567)));
    QVERIFY(box.text().contains(QLatin1Char('#')));
    QCOMPARE(box.value().value<Money>(), Money::fromUnits(1234567));

    // The user empties the box: Null. The program clears it: Null, no mark.
    box.setMaxLength(32767);
    box.setValue(5);
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QVERIFY(box.value().isNull());
    QVERIFY(box.isDataChanged());
    // The user's Delete has set the mark, so it is cleared first; otherwise the last check could
    // not show that clearData() leaves it alone.
    box.setDataChanged(false);
    box.setValue(5);
    box.clearData();
    QVERIFY(box.value().isNull());
    QVERIFY(!box.isDataChanged());

    // A half-typed text goes back to the last good value on leaving.
    box.setValue(5);
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("-"));
    // The minus has replaced the selected text, yet the value is still 5, because an unfinished
    // text does not replace the last good one. In an empty box the same key gives Null, as the row
    // "lone minus" shows.
    QCOMPARE(box.value().value<Money>(), Money::fromUnits(5));
    leave(&box);
    QCOMPARE(box.text(), QStringLiteral("5,00"));
}

void TstControls::dateTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("wrong");

    // The date the box starts with. It is the expected value where no complete date came up at any
    // moment of the typing.
    const QDate before(2026, 10, 5);
    QTest::newRow("short date") << "14.12.2026" << QDate(2026, 12, 14) << "14.12.2026" << false;
    QTest::newRow("one-digit parts") << "1.2.2026" << QDate(2026, 2, 1) << "01.02.2026" << false;
    QTest::newRow("two-digit year") << "1.2.26" << QDate(2026, 2, 1) << "01.02.2026" << false;
    QTest::newRow("dashes") << "01-02-2026" << QDate(2026, 2, 1) << "01.02.2026" << false;
    QTest::newRow("ISO") << "2026-12-14" << QDate(2026, 12, 14) << "14.12.2026" << false;
    QTest::newRow("digits DDMMYYYY") << "15122026" << QDate(2026, 12, 15) << "15.12.2026" << false;
    QTest::newRow("digits DDMMYY") << "151226" << QDate(2026, 12, 15) << "15.12.2026" << false;
    QTest::newRow("letters refused") << "1a.2b.2026" << QDate(2026, 2, 1) << "01.02.2026" << false;
    QTest::newRow("emptied") << "" << QDate() << "" << false;
    // A text that is no date stays as typed and shows as wrong; the value
    // is still the last good one (the windows refuse to use it).
    QTest::newRow("digits no such day") << "31022026" << before << "31022026" << true;
    QTest::newRow("no such day") << "31.02.2026" << before << "31.02.2026" << true;
    QTest::newRow("no such day 32") << "32.01.2026" << before << "32.01.2026" << true;
    QTest::newRow("no such month") << "01.13.2026" << before << "01.13.2026" << true;
    // The text passes through "29.02.20", which reads as 29 February 2020, a real day in a leap
    // year, and the value moves there. The full year 2027 makes the text wrong, so the value stays
    // at 2020.
    QTest::newRow("29 February of a common year") << "29.02.2027" << QDate(2020, 2, 29) << "29.02.2027" << true;
    QTest::newRow("half typed") << "14.12" << before << "14.12" << true;
    // In the same way "1.1.20" is read as 1 January 2020 before the last digit arrives and spoils
    // the text.
    QTest::newRow("three-digit year") << "1.1.202" << QDate(2020, 1, 1) << "1.1.202" << true;
    QTest::newRow("separators only") << "..-" << before << "..-" << true;
}

// Types a text over a set date and checks the box twice, before and after leaving it. Rows with a
// wrong text go on to two ways out: a correction by the user and a new value from the program.
void TstControls::dateTyping()
{
    QFETCH(QString, typed);
    QFETCH(QDate, value);
    QFETCH(QString, shown);
    QFETCH(bool, wrong);

    // The box starts on 5.10.2026; the user selects its text and types.
    WolDate box;
    box.setDate(QDate(2026, 10, 5));
    // The normal background is remembered first, to compare against when the box is marked and
    // again when the mark has gone.
    const QColor base = box.palette().color(QPalette::Active, QPalette::Base);
    QVERIFY(!box.isDataChanged());
    QSignalSpy changed(&box, &WolDate::valueChanged);
    box.selectAll();
    if (typed.isEmpty())
        QTest::keyClick(&box, Qt::Key_Delete);
    else
        QTest::keyClicks(&box, typed);   // types over the selection
    // The box knows that the text is wrong while it still has the focus, but marks it only on
    // leaving; hasInvalidText() and isMarkedInvalid() differ in between.
    QCOMPARE(box.hasInvalidText(), wrong);
    QVERIFY(!box.isMarkedInvalid());   // nothing shown as wrong while typing
    leave(&box);
    QCOMPARE(box.date(), value);
    QCOMPARE(box.value().isNull(), !value.isValid());
    QCOMPARE(box.text(), shown);
    QVERIFY(box.isDataChanged());
    QCOMPARE(box.hasInvalidText(), wrong);
    QCOMPARE(box.isMarkedInvalid(), wrong);
    QCOMPARE(box.palette().color(QPalette::Active, QPalette::Base) != base, wrong);
    QCOMPARE(box.toolTip(), wrong ? QStringLiteral("Nieprawidłowa data: %1.").arg(typed.trimmed()) : QString());
    // No event while the value stays; a whole date typed on the way (the
    // "20" of "2027") moved it.
    QCOMPARE(changed.isEmpty(), value == QDate(2026, 10, 5));
    // Rows with a good date end here; the rest of the function needs a box that is marked.
    if (!wrong)
        return;
    QCOMPARE(box.invalidMessage(), QStringLiteral("Nieprawidłowa data: %1.").arg(typed));

    // Corrected: the value follows, the mark and its colours go.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("28.02.2026"));
    // The mark is gone as soon as the text is a good date again, before the box is left, unlike
    // its appearance, which waits for leaving.
    QVERIFY(!box.isMarkedInvalid());
    QCOMPARE(box.palette().color(QPalette::Active, QPalette::Base), base);
    leave(&box);
    QCOMPARE(box.date(), QDate(2026, 2, 28));
    QCOMPARE(box.text(), QStringLiteral("28.02.2026"));
    QVERIFY(!box.hasInvalidText());

    // A wrong text again, then a value set by the program: the mark goes.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("31.04.2026"));
    leave(&box);
    QVERIFY(box.isMarkedInvalid());
    // A date from the program replaces the wrong text together with its mark, so loading a record
    // does not carry an old error along.
    box.setDate(QDate(2026, 4, 30));
    QVERIFY(!box.isMarkedInvalid());
    QVERIFY(!box.hasInvalidText());
    QCOMPARE(box.text(), QStringLiteral("30.04.2026"));
    QCOMPARE(box.palette().color(QPalette::Active, QPalette::Base), base);
}

void TstControls::dateByProgram()
{
    WolDate box;
    QSignalSpy changed(&box, &WolDate::valueChanged);
    box.setValue(QStringLiteral("2026-01-31"));
    QCOMPARE(box.text(), QStringLiteral("31.01.2026"));
    QCOMPARE(box.value(), QVariant(QDate(2026, 1, 31)));
    box.setDataText(QStringLiteral("31.01.2026"));   // same date: no event
    QCOMPARE(changed.count(), 1);
    // The time of day is dropped, and only the date is kept and shown.
    box.setValue(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    QCOMPARE(box.dateText(), QStringLiteral("01.03.2026"));
    box.clearData();
    QVERIFY(box.value().isNull());
    QCOMPARE(box.text(), QString());
    // The three signals are for 31 January, 1 March and the clearing. Setting the same date as
    // text added none.
    QCOMPARE(changed.count(), 3);
    QVERIFY(!box.isDataChanged());

    // The user picks the next day in the calendar (F4, arrow, Enter).
    box.setDate(QDate(2026, 12, 31));
    QTest::keyClick(&box, Qt::Key_F4);
    // The calendar is a child of the box, so findChild() reaches it. The keys below go to the
    // table of days inside it, which is what handles the arrow and Enter.
    auto *calendar = box.findChild<QCalendarWidget *>();
    QVERIFY(calendar && calendar->isVisible());
    auto *days = calendar->findChild<QTableView *>();
    QVERIFY(days);
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QVERIFY(!calendar->isVisible());
    // Starting on the last day of the year also proves that the step carries into the next month
    // and year.
    QCOMPARE(box.date(), QDate(2027, 1, 1));
    QCOMPARE(box.text(), QStringLiteral("01.01.2027"));
    QVERIFY(box.isDataChanged());
}

void TstControls::clickBox()
{
    WolClick box;
    box.setButtonText(QStringLiteral("Przeglądaj..."));
    QCOMPARE(box.button()->text(), QStringLiteral("Przeglądaj..."));
    QSignalSpy pressed(&box, &WolClick::buttonClicked);
    QTest::mouseClick(box.button(), Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
    // The button only sends a signal; the window has to do the choosing. Pressing it is not yet an
    // edit.
    QVERIFY(!box.isDataChanged());

    box.setValue(17);
    box.setText(QStringLiteral("KOWAL"));
    QVERIFY(!box.isDataChanged());
    QTest::keyClicks(box.lineEdit(), QStringLiteral("SKI"));
    QCOMPARE(box.text(), QStringLiteral("KOWALSKI"));
    QVERIFY(box.isDataChanged());
    // Value and text are held apart: the user has changed the text to KOWALSKI, but the value is
    // still 17. The box does not connect the two by itself.
    QCOMPARE(box.value().toInt(), 17);

    box.clearData();
    QVERIFY(box.value().isNull());
    QCOMPARE(box.text(), QString());

    box.setTextEditable(false);   // filled only through the button
    QTest::keyClicks(box.lineEdit(), QStringLiteral("x"));
    QCOMPARE(box.text(), QString());
}

void TstControls::multiTextAndUpDown()
{
    WolMultiText text;
    text.setMaxLength(10);
    text.setText(QStringLiteral("Uwagi"));
    QVERIFY(!text.isDataChanged());
    // The cursor goes to the end first, so that the keys add to the text and are not inserted
    // before it.
    text.moveCursor(QTextCursor::End);
    QTest::keyClicks(&text, QStringLiteral(" do zaplaty"));
    // "Uwagi" has 5 characters, which leaves room for 5 of the 11 typed: " do z".
    QCOMPARE(text.text(), QStringLiteral("Uwagi do z"));   // cut at the limit
    QVERIFY(text.isDataChanged());
    text.setDataChanged(false);
    text.clearData();
    QCOMPARE(text.text(), QString());
    QVERIFY(!text.isDataChanged());

    WolUpDown year;
    year.setRange(2000, 3000);
    year.setMaxDigits(4);
    year.setValue(2000);
    QVERIFY(!year.isDataChanged());
    QTest::keyClick(&year, Qt::Key_Up);
    QCOMPARE(year.dataValue().toInt(), 2001);
    QVERIFY(year.isDataChanged());
    year.setDataChanged(false);
    QTest::keyClick(&year, Qt::Key_Down);
    // The first Down goes from 2001 to 2000; the second has no effect at the limit and does not
    // wrap round to 3000.
    QTest::keyClick(&year, Qt::Key_Down);   // stops at the lower limit
    QCOMPARE(year.value(), 2000);
    QVERIFY(year.isDataChanged());
    // The box has no empty state, so after Null it still gives a number, here the lower limit of
    // 2000. A caller cannot tell that apart from a real 2000.
    year.setDataValue(QVariant());
    QCOMPARE(year.value(), 2000);
    year.setDataValue(QStringLiteral("2026"));
    QCOMPARE(year.dataText(), QStringLiteral("2026"));
}

void TstControls::colorNumbers_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QColor>("color");

    const QPalette p = QApplication::palette();
    QTest::newRow("black") << qint64(0) << QColor(0, 0, 0);
    QTest::newRow("white") << qint64(16777215) << QColor(255, 255, 255);
    QTest::newRow("red is the low byte") << qint64(255) << QColor(255, 0, 0);
    // The bytes run blue, green, red from high to low, the reverse of the usual RRGGBB: 0xFF0000
    // is blue here.
    QTest::newRow("blue is the high byte") << qint64(0xFF0000) << QColor(0, 0, 255);
    // As 32 bits this is 0x80000018: the top bit marks a system colour and the rest, 24, picks it.
    // Such a number is looked up in the palette and not read as red, green and blue.
    QTest::newRow("info background") << qint64(-2147483624) << p.color(QPalette::ToolTipBase);
    QTest::newRow("window frame") << qint64(-2147483642) << p.color(QPalette::WindowText);
    // The same kind of number, but positive, since 0x80000008 fits into 64 bits without a sign.
    // Both ways of writing it must be recognised.
    QTest::newRow("window text as unsigned") << qint64(0x80000008) << p.color(QPalette::Text);
}

void TstControls::colorNumbers()
{
    QFETCH(qint64, number);
    QFETCH(QColor, color);
    QCOMPARE(colorFromNumber(number, QApplication::palette()), color);
    // The way back is checked only for plain colours: a colour from the palette does not tell
    // which system number it came from.
    if (!isSystemColorNumber(number))
        QCOMPARE(numberFromColor(color), number);
}

void TstControls::colorPicker()
{
    WolColor picker;
    picker.setAutomaticAllowed(true);
    QVERIFY(picker.menu());
    QStringList captions;
    // Separators are actions too and would add empty captions to the list.
    for (QAction *a : picker.menu()->actions())
        if (!a->isSeparator())
            captions << a->text();
    QCOMPARE(captions.first(), QStringLiteral("Automatyczny"));
    QVERIFY(captions.contains(QStringLiteral("Czerwony")));
    QCOMPARE(captions.last(), QStringLiteral("Inny kolor..."));

    picker.setColorNumber(255);
    QVERIFY(!picker.isDataChanged());
    QCOMPARE(picker.color(), QColor(255, 0, 0));
    QSignalSpy changed(&picker, &WolColor::colorChanged);
    // The entry is found by its caption, so the test does not depend on its place in the menu.
    // Triggering the action stands for the user's choice.
    for (QAction *a : picker.menu()->actions())
        if (a->text() == QLatin1String("Niebieski"))
            a->trigger();
    QCOMPARE(picker.colorNumber(), 0xFF0000);
    QVERIFY(picker.isDataChanged());
    picker.menu()->actions().first()->trigger();
    QCOMPARE(picker.colorNumber(), WolColor::kAutomatic);
    // The automatic choice is handed out as the number 1, so this is what a record holds for it.
    // The two signals counted below come from the two menu choices; setColorNumber() ran before
    // the spy was attached.
    QCOMPARE(picker.dataValue().toLongLong(), 1);
    QCOMPARE(changed.count(), 2);
}

// Fills one grid with rows of every kind the test needs, reads them back, edits them as a user and
// then as the program. Row 0 is the header, so the first added row has number 1.
void TstControls::paramGrid()
{
    // The register-rights editor's grid: one row per register, a choice from
    // a fixed list, "(wg uprawnień)" for no choice.
    WolParam grid;
    grid.resize(420, 240);
    grid.setColumnTitles(QStringLiteral("Rodzaj: Nazwa rejestru"), QStringLiteral("Dostęp"));
    grid.setCaptionColumnWidth(240);
    const QString rights = QStringLiteral("LIST p;Podgląd|e;Edycja|x;Brak");
    const struct { const char *caption; const char *key; const char *group; const char *value; } regs[] = {
        {"Dokumenty kasowe / Kasa 1", "1", "swrka", "e"},
        {"Dokumenty kasowe / Kasa 2", "2", "swrka", ""},
        {"Dokumenty bankowe / PKO", "1", "swrba", "x"},
        {"Dokumenty bankowe / ING", "4", "swrba", "q"},
    };
    for (const auto &r : regs) {
        WolParam::RowSpec wiersz;
        wiersz.caption = QString::fromUtf8(r.caption);
        wiersz.key = QString::fromLatin1(r.key);
        wiersz.group = QString::fromLatin1(r.group);
        wiersz.kind = QStringLiteral("COMBO");
        // An empty string in the table stands for no stored right and is turned into Null. The "q"
        // of the last register is passed on as it is, although the list has no such value.
        wiersz.value = *r.value ? QVariant(QString::fromLatin1(r.value)) : QVariant();
        wiersz.valueType = QStringLiteral("TEXT");
        wiersz.source = rights;
        wiersz.nullText = QStringLiteral("(wg uprawnień)");
        grid.addRow(wiersz);
    }
    // Further kinds: a number, a date, a text, a contractor chosen by button,
    // a sort column from a fixed list handed out as a number.
    WolParam::RowSpec number = paramRow(QStringLiteral("Kwota od"), QStringLiteral("kwota"), QStringLiteral("NUMBER"));
    number.value = 100;
    number.valueType = QStringLiteral("NUMBER");
    number.decimals = 2;
    grid.addRow(number);
    WolParam::RowSpec date = paramRow(QStringLiteral("Od daty"), QStringLiteral("od"), QStringLiteral("DATE"));
    date.value = QStringLiteral("2026-01-01");
    date.valueType = QStringLiteral("DATE");
    grid.addRow(date);
    WolParam::RowSpec ident = paramRow(QStringLiteral("Identyfikator"), QStringLiteral("rapKADOK1"), QStringLiteral("TEXT"));
    ident.maxLength = 20;
    // addRow() returns the number of the new row. It is kept here because the rows below are
    // addressed by it: 7 for this one, then 8 and 9.
    const int identRow = grid.addRow(ident);
    WolParam::RowSpec kon = paramRow(QStringLiteral("Kontrahent"), QStringLiteral("kon"), QStringLiteral("CLICK"));
    const int konRow = grid.addRow(kon);
    WolParam::RowSpec order = paramRow(QStringLiteral("Sortuj wg kolumny"), QStringLiteral("sort"), QStringLiteral("COMBO"));
    order.valueType = QStringLiteral("NUMBER");
    order.source = QStringLiteral("LIST 3;Numer|4;Data");
    order.value = 4;
    const int orderRow = grid.addRow(order);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(grid.rows(), 10);   // the header and nine rows
    QCOMPARE(grid.horizontalHeaderItem(0)->text(), QStringLiteral("Rodzaj: Nazwa rejestru"));
    QCOMPARE(grid.columnWidth(0), 240);
    QCOMPARE(grid.rowGroup(3), QStringLiteral("swrba"));
    // Key "1" belongs to row 1 as well, in the group swrka. A register is identified by group and
    // key together, not by the key alone.
    QCOMPARE(grid.rowKey(3), QStringLiteral("1"));
    QCOMPARE(grid.rowValue(1).toString(), QStringLiteral("e"));
    QCOMPARE(grid.rowText(1), QStringLiteral("Edycja"));
    QVERIFY(grid.rowValue(2).isNull());
    QVERIFY(grid.rowValue(4).isNull());   // a stored value the list lacks: no choice
    auto *cell2 = qobject_cast<WolCombo *>(grid.rowEditor(2));
    QVERIFY(cell2);
    QCOMPARE(cell2->currentText(), QStringLiteral("(wg uprawnień)"));
    QCOMPARE(grid.rowValue(5).value<Money>(), Money::fromUnits(100));
    QCOMPARE(grid.rowText(5), QStringLiteral("100,00"));
    QCOMPARE(grid.rowValue(6), QVariant(QDate(2026, 1, 1)));
    QCOMPARE(grid.rowText(6), QStringLiteral("01.01.2026"));
    QVERIFY(grid.rowValue(identRow).isNull());
    // The list holds "4" as text, but the row's type is NUMBER, so the value comes out as a
    // number. The comparison with a qlonglong checks that.
    QCOMPARE(grid.rowValue(orderRow), QVariant(qlonglong(4)));
    QCOMPARE(grid.rowText(orderRow), QStringLiteral("Data"));
    // The key was stored as "rapKADOK1"; the search ignores upper and lower case.
    QCOMPARE(grid.findRow(QStringLiteral("RAPKADOK1")), identRow);
    QCOMPARE(grid.rowValue(0), QVariant());   // the header holds nothing
    // A row number beyond the end gives an empty value and does not fail.
    QCOMPARE(grid.rowValue(99), QVariant());
    QVERIFY(!grid.isDataChanged());

    // The user picks "Podgląd" for Kasa 2 with the keyboard.
    QSignalSpy edited(&grid, &WolParam::rowEdited);
    // The cell stands on "(wg uprawnień)", so one step down reaches the first entry of the list,
    // "p".
    QTest::keyClick(cell2, Qt::Key_Down);
    QCOMPARE(grid.rowValue(2).toString(), QStringLiteral("p"));
    QVERIFY(grid.isDataChanged());
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first().toInt(), 2);

    // Clicking into a cell makes its row current; typing there is an edit.
    auto *identEdit = qobject_cast<QLineEdit *>(grid.rowEditor(identRow));
    QVERIFY(identEdit);
    QTest::mouseClick(identEdit, Qt::LeftButton);
    QCOMPARE(grid.row(), identRow);
    QTest::keyClicks(identEdit, QStringLiteral("KP-%1"));
    // The "%1" has to come back unchanged: the grid must not treat a typed text as a pattern to be
    // filled in.
    QCOMPARE(grid.rowValue(identRow).toString(), QStringLiteral("KP-%1"));
    QCOMPARE(grid.rowText(identRow), QStringLiteral("KP-%1"));

    // The button of a CLICK row asks the window, which fills value and text.
    QSignalSpy button(&grid, &WolParam::buttonClicked);
    auto *konBox = qobject_cast<WolClick *>(grid.rowEditor(konRow));
    QVERIFY(konBox);
    QTest::mouseClick(konBox->button(), Qt::LeftButton);
    QCOMPARE(button.count(), 1);
    QCOMPARE(button.first().first().toInt(), konRow);
    QCOMPARE(grid.row(), konRow);
    // The window sets both parts, since a CLICK row keeps the id and the shown name separately and
    // neither follows from the other.
    grid.setRowValue(konRow, 42);
    grid.setRowText(konRow, QStringLiteral("KOWAL"));
    QCOMPARE(grid.rowValue(konRow).toInt(), 42);
    QCOMPARE(grid.rowText(konRow), QStringLiteral("KOWAL"));

    // Values set by the program are no edits.
    grid.setDataChanged(false);
    // The flag was cleared just before, because the edits above had set it. The value alone is
    // enough here: the combo finds the text "Brak" itself.
    grid.setRowValue(1, QStringLiteral("x"));
    QCOMPARE(grid.rowText(1), QStringLiteral("Brak"));
    // The text is read as an amount and shown again with the row's two decimals, so "12,5" turns
    // into "12,50".
    grid.setRowValue(5, QStringLiteral("12,5"));
    QCOMPARE(grid.rowText(5), QStringLiteral("12,50"));
    QVERIFY(!grid.isDataChanged());

    grid.setRow(0);
    QCOMPARE(grid.row(), 0);
    grid.clearRows();
    // clearRows() keeps the header, so an empty grid has one row.
    QCOMPARE(grid.rows(), 1);
}

void TstControls::paramComboRefresh()
{
    auto &db = m_env->db();
    WolParam grid;
    grid.setDatabase(&db);
    WolParam::RowSpec group = paramRow(QStringLiteral("Grupa kontrahentów"), QStringLiteral("indgrk"), QStringLiteral("COMBO"));
    group.valueType = QStringLiteral("NUMBER");
    group.source = QString::fromLatin1(kGroups);
    group.value = groupId(db, QStringLiteral("Lucyna"));
    grid.addRow(group);
    auto *cell = qobject_cast<WolCombo *>(grid.rowEditor(1));
    QCOMPARE(cell->entryCount(), 4);

    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Detal')"));
    // Runs the queries of the combo rows again inside the existing cells: the pointer taken before
    // is still used afterwards. The choice is found again by its id and is not marked as an edit.
    grid.cmbRefresh();
    QCOMPARE(cell->entryCount(), 5);
    QCOMPARE(grid.rowText(1), QStringLiteral("Lucyna"));
    QVERIFY(!grid.isDataChanged());

    // A failing query is reported to the caller and adds no row.
    WolParam::RowSpec bad = group;
    bad.source = QStringLiteral("SELECT x FROM brak_tabeli");
    QVERIFY_THROWS_EXCEPTION(DbError, grid.addRow(bad));
    // The header and the first row remain. The failed addRow() left no half-built row behind.
    QCOMPARE(grid.rows(), 2);
}

// The form services see every data control of a window the same way.
void TstControls::formServices()
{
    // Builds a form by hand with controls at two depths, then treats them through DataControl and
    // DictionaryControl, without regard to their classes.
    auto &db = m_env->db();
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *frame = new QGroupBox(QStringLiteral("Dane"), &form);
    auto *frameLayout = new QVBoxLayout(frame);
    auto *amount = new WolNumber(frame);
    auto *date = new WolDate(frame);
    auto *email = new WolClick(frame);
    frameLayout->addWidget(amount);
    frameLayout->addWidget(date);
    frameLayout->addWidget(email);
    layout->addWidget(frame);
    auto *group = new WolCombo(&form);
    group->setSlownik(QStringLiteral("SWGKO"));
    group->setDatabase(&db);
    group->setSource(QString::fromLatin1(kGroups));
    auto *list = new WolList(&form);
    list->setSlownik(QStringLiteral("SWGKO"));
    list->setDatabase(&db);
    list->setSource(QString::fromLatin1(kGroups));
    auto *notes = new WolMultiText(&form);
    auto *param = new WolParam(&form);
    // Written in lower case, unlike the names given to the combo and the list, to show that the
    // binding ignores case.
    param->setSlownik(QStringLiteral("swgko"));
    param->setDatabase(&db);
    WolParam::RowSpec row = paramRow(QStringLiteral("Grupa"), QStringLiteral("g"), QStringLiteral("COMBO"));
    row.source = QString::fromLatin1(kGroups);
    param->addRow(row);
    auto *other = new WolCombo(&form);
    other->setSlownik(QStringLiteral("SWFPL"));
    for (QWidget *w : std::initializer_list<QWidget *>{group, list, notes, param, other})
        layout->addWidget(w);
    auto *dialog = new QDialog(&form);   // a window of its own: not part of the form
    new WolNumber(dialog);

    const QList<DataControl *> controls = dataControls(&form);
    QList<DataControl::Kind> kinds;
    for (DataControl *c : controls)
        kinds << c->controlKind();
    using K = DataControl::Kind;
    // The grid appears as one control; the combo inside its row is not listed separately, and
    // neither is the number box in the dialog. The controls in the group box come first.
    QCOMPARE(kinds, QList<K>({K::Number, K::Date, K::Click, K::Combo, K::List, K::MultiText, K::Param, K::Combo}));

    // The dictionary refresh finds the bound controls, the name's case aside.
    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Nowa')"));
    int refreshed = 0;
    for (DictionaryControl *c : dictionaryControls(&form)) {
        if (c->isBoundTo(u"swgko")) {
            c->refreshDictionary();
            ++refreshed;
        }
    }
    // The three are the combo, the list and the grid. The second combo is bound to another
    // dictionary and is passed over.
    QCOMPARE(refreshed, 3);
    QCOMPARE(group->entryCount(), 5);
    QCOMPARE(list->rowCount(), 5);
    QCOMPARE(qobject_cast<WolCombo *>(param->rowEditor(1))->entryCount(), 5);
    QVERIFY(!other->isBoundTo(u"SWGKO"));
    QVERIFY(!WolCombo().isBoundTo(u""));

    // Loading a record: values by the program leave every change flag clear.
    amount->setDataValue(QVariant::fromValue(Money::fromGrosze(5000)));
    date->setDataValue(QDate(2026, 12, 14));
    email->setDataText(QStringLiteral("biuro@firma.pl"));
    group->setDataValue(groupId(db, QStringLiteral("Hurt")));
    list->setDataValue(groupId(db, QStringLiteral("Hurt")));
    notes->setDataText(QStringLiteral("Uwagi"));
    // Collects the controls anew on each call, so it sees the form as it is at that moment and
    // stops at the first control that was changed.
    auto anyChanged = [&] {
        for (DataControl *c : dataControls(&form))
            if (c->isDataChanged())
                return true;
        return false;
    };
    QVERIFY(!anyChanged());
    QCOMPARE(amount->dataText(), QStringLiteral("50,00"));
    QCOMPARE(date->dataText(), QStringLiteral("14.12.2026"));
    QCOMPARE(group->dataText(), QStringLiteral("Hurt"));

    // One edit by the user is enough; the program can clear the flags again.
    QTest::keyClicks(notes, QStringLiteral("!"));
    QVERIFY(anyChanged());
    for (DataControl *c : dataControls(&form))
        c->setDataChanged(false);
    QVERIFY(!anyChanged());
    for (DataControl *c : dataControls(&form))
        c->setDataChanged(true);
    // Setting the flag from outside works for a plain box and for the grid alike, so a form can
    // mark a record as changed as a whole.
    QVERIFY(amount->isDataChanged() && param->isDataChanged());

    // Clearing the form: no values, empty texts; the list keeps its row.
    for (DataControl *c : dataControls(&form))
        c->clearData();
    QVERIFY(amount->dataValue().isNull());
    QCOMPARE(date->dataText(), QString());
    QVERIFY(date->dataValue().isNull());
    QVERIFY(email->dataValue().isNull());
    QCOMPARE(email->dataText(), QString());
    QVERIFY(group->dataValue().isNull());
    QCOMPARE(notes->dataText(), QString());
    // The other controls are empty now, but the list still stands on "Hurt". Code that clears a
    // form must not expect the list to lose its row.
    QCOMPARE(list->dataText(), QStringLiteral("Hurt"));
}

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstControls)
#include "tst_controls.moc"
