/*
 * Exercises list filters from stored conditions to filtered rows, and the two dialogs that choose
 * and edit them. The data-driven cases encode what a user types, write it to the settings store,
 * read it back, build SQL from it and run that SQL through a fake list window over a six-row
 * table. The dialog tests click and type into the real widgets while a timer answers the modal
 * windows that would otherwise block them. The store and the table are shared by the whole run, so
 * saved filters are wiped and a new list is built before each test. Expected results are mostly
 * lists of row ids, so changing a fixture row can affect many cases at once.
 */
#include "fixtures/testenv.h"
#include "forms_common/filters/dlgFiltrEdycja.h"
#include "forms_common/filters/dlgFiltrUstaw.h"
#include "forms_common/filters/filtrcel.h"
#include "forms_common/query/filtrlista.h"
#include "forms_common/query/filtry.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "platform/settings/settingsstore.h"
#include "platform/values/dates.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <stdexcept>

using namespace forms_common;
using platform::settings::SettingsStore;

namespace {

// FakeList reports this section and writeFilter writes under it, which is how a dialog opened on
// the fake list finds the filters a test has stored.
const QString kSekcja = QStringLiteral("Dokumenty testowe");

// A list window over the fixture table fx, as a list window plugs into the
// filters: its list query's fields give the columns, and KarRefresh keeps
// the filter and adds it to the query's conditions.
class FakeList : public QWidget, public FiltrCel {
public:
    explicit FakeList(platform::db::Database &db) : m_db(db)
    {
        setObjectName(QStringLiteral("karTEST"));
        using forms::grid::ColumnFormat;
        // Cond::column is an index into this list, so the order is fixed: 1 is the name, 2 the
        // amount, 3 the date, 6 the computed text. Inserting a field in the middle would silently
        // point the test cases at other columns.
        m_query.fields = {
            {"fx.id", "Id", ColumnFormat::Number},
            {"fx.nazkon", "Nazwa kontrahenta", ColumnFormat::Text},
            {"fx.ma", "Wpłata", ColumnFormat::Money},
            {"fx.data", "Data", ColumnFormat::Date},
            {"fx.zamkniety", "Zamknięty", ColumnFormat::YesNo},
            {"fx.ilosc", "Ilość", ColumnFormat::Number},
            {"ifnull(fx.nazkon,'') || ', ' || ifnull(fx.numer,'')", "Opis", ColumnFormat::Text},
        };
        m_query.from = "fx";
        m_query.rowId = "fx.id";
        requery();
    }
    QString RegSection() const override { return kSekcja; }
    QList<KolumnaFiltra> KolumnyFiltra() const override { return KolumnyFiltraListy(m_query); }
    void KarRefresh(bool UseFilter, const QString &Query = QString(),
                    const QString &QueryHaving = QString(), const QString &opisFiltr = QString(),
                    const QString &nazwaFiltr = QString()) override
    {
        // Recorded before the possible throw, so a refused attempt shows up in `calls` as well.
        calls << UseFilter;
        // One refusal per request: the flag drops before the throw, so the refresh without a
        // filter that follows can succeed.
        if (failNext) {
            failNext = false;
            throw std::runtime_error("odmowa");
        }
        // The filter has to be kept first, because requery() takes its condition from
        // `filtr.query`.
        filtr.KarRefresh(UseFilter, Query, QueryHaving, opisFiltr, nazwaFiltr);
        requery();
    }
    // Rebuilds the conditions from scratch on each call, so a replaced or cleared filter leaves
    // nothing behind. The window's own condition holds for all six fixture rows; it is there so
    // that the filter gets combined with a condition that has a bound parameter.
    void requery()
    {
        // The window's own condition, with a bound value, and the filter's.
        m_query.conditions = {{"fx.id > ?", {0}}};
        // With no filter in force there is no condition to add and the query returns all the rows.
        if (auto c = FiltrWarunekListy(filtr.query))
            m_query.conditions.push_back(*c);
        ids.clear();
        // The SQL and its parameters come from the same query object, so the placeholder for the
        // bound 0 and its value stay in step.
        auto rs = m_db.snapshot(m_query.listSql({}), m_query.whereParams());
        for (const auto &row : rs.rows())
            ids << row[0].toInt();
    }

    FiltrZastosowany filtr;
    // Ids of the rows the last requery returned; the tests compare this list to see what a filter
    // let through.
    QList<int> ids;
    // The UseFilter argument of each KarRefresh call, in call order.
    QList<bool> calls;
    bool failNext = false;

private:
    // Held by reference, so the list must not outlive the test environment; cleanup() drops it
    // after each test, before cleanupTestCase() closes the database.
    platform::db::Database &m_db;
    forms::grid::ListQuery m_query;
};

// Answers the modal windows that open while a test runs: message boxes get
// the next queued answer (OK or Yes when none is queued) and are recorded;
// any other modal dialog goes to `onDialog`.
class ModalDriver : public QObject {
public:
    // A copy of what the box showed, because the box itself is normally gone by the time the test
    // looks.
    struct Message {
        QString title, text;
        QMessageBox::Icon icon;
    };
    // A modal exec() runs its own event loop, and timers still fire in it. That lets poll() act
    // while the click that opened the window has not yet returned to the test.
    ModalDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(15);
    }
    // Looks at the active modal window on each tick and schedules at most one reaction to it. The
    // reaction runs from the event loop after poll() has returned.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // The timer can tick again before a window has closed; without this check the same box
        // would be recorded twice and use up two answers.
        if (!modal || modal == m_handled)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages.append({box->windowTitle(), box->text(), box->icon()});
            // Queued answers are used in order and by message boxes alone. A queued answer must be
            // a button the box really has, since button() returns null for any other.
            QMessageBox::StandardButton answer =
                answers.isEmpty() ? (box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)
                                  : answers.takeFirst();
            m_handled = box;
            // The box is the context object of the call, so a box destroyed in the meantime
            // cancels its pending click.
            QTimer::singleShot(0, box, [box, answer] { box->button(answer)->click(); });
        } else if (onDialog) {
            m_handled = modal;
            // Copied, so the pending call keeps its handler even if the test assigns another one
            // to `onDialog` first.
            auto handler = onDialog;
            QTimer::singleShot(0, modal, [handler, modal] { handler(modal); });
        }
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &m : messages)
            t << m.text;
        return t;
    }
    QList<Message> messages;
    // Fill this before the click that opens the box. Once it runs out, the default answer applies,
    // which several tests rely on for the Yes after a queued No.
    QList<QMessageBox::StandardButton> answers;
    std::function<void(QWidget *)> onDialog;

private:
    QTimer m_timer;
    // Becomes null when the window is destroyed, so a later window that happens to get the same
    // address is not mistaken for one already handled.
    QPointer<QWidget> m_handled;
};

// A condition as the editor stores it from what the user chose and typed.
struct Cond {
    // Index into the columns of the target list, from 0.
    int column;
    QString op;
    // Text as it goes into the value field, with a decimal comma or a dd.mm.yyyy date; a yes/no
    // column takes True or False.
    QString typed;
    // Joins this condition to the one before it, so on the first condition it has no effect.
    QString logic = QStringLiteral("And");
};

// Builds the stored form through the same coding functions the feature offers, instead of spelling
// it out. For example {1, "LIKE", "abc"} becomes column "Nazwa kontrahenta", field "fx.nazkon",
// label "podobna do" and value "'*abc*'".
WarunekFiltra stored(const FiltrCel &target, const Cond &c)
{
    const KolumnaFiltra k = target.KolumnyFiltra().at(c.column);
    WarunekFiltra w;
    w.Kolumna = k.caption;
    w.Pole = PoleZPozycji(k.wyrazenie);
    w.OperatorPorownania = c.op;
    w.OperatorOpisowy = OperatorOpis(c.op);
    // Both the kind of column and the operator decide the coding: "abc" gets stars with LIKE but
    // none with "=".
    w.Wartosc = WartoscKoduj(k.rodzaj, c.op, c.typed);
    w.OperatorLogiczny = c.logic;
    return w;
}

// Writes a filter the way the store holds it, creating the condition keys
// last to first, so that reading them back in order is the reader's work.
void writeFilter(const QString &name, const QList<WarunekFiltra> &warunki)
{
    SettingsStore &store = SettingsStore::instance();
    // Keys run from 1 to the number of conditions, and an empty list writes nothing at all. Keys
    // already stored beyond that number are not removed, so a test that rewrites a filter with
    // fewer conditions would keep the old tail.
    for (qsizetype k = warunki.size(); k >= 1; --k) {
        const WarunekFiltra &w = warunki[k - 1];
        const QString path = FiltrKlucz(kSekcja, name) + u'\\' + QString::number(k);
        store.writeText(path, "Kolumna", w.Kolumna);
        store.writeText(path, "Operator porownania", w.OperatorPorownania);
        store.writeText(path, "Operator opisowy", w.OperatorOpisowy);
        store.writeText(path, "Wartosc", w.Wartosc);
        store.writeText(path, "Pole", w.Pole);
        store.writeText(path, "Operator logiczny", w.OperatorLogiczny);
    }
}

void chooseIn(QComboBox *combo, const QString &text)
{
    // As the user does with the keyboard: the combo raises `activated`.
    combo->setFocus();
    // Starting from the first entry means that moving down is enough to reach any other one.
    QTest::keyClick(combo, Qt::Key_Home);
    // The guard ends the search after as many steps as there are entries, so a missing text fails
    // the comparison below instead of looping forever.
    for (int guard = 0; combo->currentText() != text && guard < combo->count(); ++guard)
        QTest::keyClick(combo, Qt::Key_Down);
    // A failed QCOMPARE returns from this helper only; the test is marked as failed but its next
    // statements still run.
    QCOMPARE(combo->currentText(), text);
}

// Sends key events instead of calling setText(), so the field reports an edit by the user and the
// dialog reacts as it would to real typing.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // Clearing first also makes an empty `text` meaningful: the field is then left empty.
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        // The char overload of keyClick covers ASCII. A letter such as "Ż" in "DUŻY" is sent as an
        // event that carries its text and no known key code.
        if (c.unicode() < 128)
            QTest::keyClick(edit, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QStringList lines(QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

// Shows which numbered condition keys really exist in the store, so leftovers are visible even
// when the filter reads back correctly.
QStringList conditionKeys(const QString &name)
{
    return SettingsStore::instance().subkeys(FiltrKlucz(kSekcja, name));
}

} // namespace

// QtTest passes data columns as QVariant, which needs this type registered. The macro specializes
// a template and so has to stand outside any namespace, after Cond is defined.
Q_DECLARE_METATYPE(QList<Cond>)

class TstFilters : public QObject {
    Q_OBJECT
private slots:
    // QtTest finds these four slots by name: the first two run once around the whole run, init()
    // and cleanup() around each test and each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills a table, and the slot of the same name without the ending then
    // runs once per row.
    void sqlAndDescription_data();
    void sqlAndDescription();
    void conditionsOnSums();
    void tamperedFiltersRefused_data();
    void tamperedFiltersRefused();
    void selectList();
    void valueRoundTrip();

    void chooserAppliesListsAndDeletes();
    void chooserRefusesTamperedFilterAndFallsBack();
    void chooserNewFilterThroughEditor();
    void targetChoice();
    void mainWindowFilterCommand();

    void editorNewFilter();
    void editorConditionRules();
    void editorRenameAndDeleteConditions();
    void editorOverwriteAsksAndReplacesWhole();
    void editorRefusesEmptyAndBadNames();
    void editorCancelAsks();

private:
    // Declared before m_list and therefore destroyed after it, since the list refers to the
    // database owned here.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<FakeList> m_list;
};

// One database for the whole run (the fixture rows are only read); every
// test starts with no saved filters.
void TstFilters::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    auto &db = m_env->db();
    // Amounts are integers in ten-thousandths, so 12.5 is stored as 125000. The PLCI collation on
    // the text columns makes "=" ignore case; it is not built into SQLite, so the connection must
    // provide it.
    db.executeScript(QStringLiteral(
        "CREATE TABLE fx (id INTEGER PRIMARY KEY, nazkon TEXT COLLATE PLCI, ma INTEGER, "
        "data TEXT, zamkniety INTEGER NOT NULL DEFAULT 0, ilosc REAL, numer TEXT COLLATE PLCI);"));
    // Row 5 gets the day of the run, which gives the "= today" case a row to find.
    const QString today = platform::toIsoDate(QDate::currentDate());
    // The rows carry the edge cases: an apostrophe in row 2, nulls in row 3, literal stars in row
    // 4, and in row 6 a zero amount and quantity that must not be confused with null. Rows 1 and 3
    // hold "abc" in different case.
    const QVariantList rows[] = {
        {1, "Firma ABC", 1000000, "2026-01-10", 1, 12.5, "1/2026"},
        {2, "O'Brien sp.", 250000, "2026-02-01", 0, 3.0, "2/2026"},
        {3, "abc hurt", QVariant(), QVariant(), 0, QVariant(), "3/2026"},
        {4, "Zakład *Gwiazda*", 125000, "2026-03-15", 1, 12.5, "4/2026"},
        {5, "Abd", 5000000, today, 0, 7.0, "5/2026"},
        {6, "Łódź Sp", 0, "2026-12-31", 0, 0.0, QVariant()},
    };
    for (const auto &row : rows)
        db.execute(QStringLiteral("INSERT INTO fx VALUES (?, ?, ?, ?, ?, ?, ?)"), row);
}

void TstFilters::cleanupTestCase()
{
    m_env.reset();
}

void TstFilters::init()
{
    // Removes the filters of all sections. Without it a name saved by one test could trigger the
    // overwrite question in another.
    SettingsStore::instance().deleteTree(FiltryKlucz());
    m_list = std::make_unique<FakeList>(m_env->db());
}

void TstFilters::cleanup()
{
    m_list.reset();
}

// Each case is stored as the editor stores it, read back from the store,
// turned into SQL and run against the fixture.
void TstFilters::sqlAndDescription_data()
{
    // The column names and types here must match the QFETCH lines of the test, which looks them up
    // by name at run time.
    QTest::addColumn<QList<Cond>>("conds");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("opis");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("one condition, LIKE with stars added")
        << QList<Cond>{{1, "LIKE", "abc"}} << " And ( fx.nazkon LIKE '*abc*' )"
        << "Nazwa kontrahenta podobna do '*abc*'; " << QList<int>{1, 3};
    // The amount 100 becomes 1000000. Row 1 holds exactly that and fails ">", so it is in the
    // result for its name; row 5, with 5000000, is there for its amount.
    QTest::newRow("Or with an amount")
        << QList<Cond>{{1, "LIKE", "abc"}, {2, ">", "100", "Or"}}
        << " And ( fx.nazkon LIKE '*abc*' Or fx.ma > 1000000 )"
        << "Nazwa kontrahenta podobna do '*abc*'; Wpłata > 100; " << QList<int>{1, 3, 5};
    // The operator is followed by a blank and then the value. An empty value leaves two blanks
    // before the bracket in SQL and one before the semicolon in the description.
    QTest::newRow("Is Null keeps its blank")
        << QList<Cond>{{3, "Is Null", ""}} << " And ( fx.data Is Null  )" << "Data pusta ; "
        << QList<int>{3};
    // Row 6 has quantity 0.0 and is found, row 3 has null and is not.
    QTest::newRow("Is Not Null") << QList<Cond>{{5, "Is Not Null", ""}}
                                 << " And ( fx.ilosc Is Not Null  )" << "Ilość niepusta ; "
                                 << QList<int>{1, 2, 4, 5, 6};
    // Closed rows are 1 and 4; amount above 100 together with quantity 7 adds row 5. If Or were
    // bound first, the quantity would apply to everything and row 5 alone would remain.
    QTest::newRow("And binds before Or, first logic unused")
        << QList<Cond>{{4, "=", "True", "Or"}, {2, ">", "100", "Or"}, {5, "=", "7"}}
        << " And ( fx.zamkniety = 1 Or fx.ma > 1000000 And fx.ilosc = 7 )"
        << "Zamknięty = Tak; Wpłata > 100; Ilość = 7; " << QList<int>{1, 4, 5};
    QTest::newRow("yes/no false") << QList<Cond>{{4, "=", "False"}}
                                  << " And ( fx.zamkniety = 0 )" << "Zamknięty = Nie; "
                                  << QList<int>{2, 3, 5, 6};
    QList<Cond> eleven;
    QString where11 = " And ( ";
    QString opis11;
    // The conditions exclude ids 1 to 11, so no row can match and the real check is the SQL text.
    // Reading the keys in text order would place 10 and 11 before 2.
    for (int k = 1; k <= 11; ++k) {
        eleven << Cond{0, "<>", QString::number(k)};
        where11 += (k > 1 ? " And " : "") + QStringLiteral("fx.id <> %1").arg(k);
        opis11 += QStringLiteral("Id <> %1; ").arg(k);
    }
    QTest::newRow("eleven conditions in numeric order")
        << eleven << where11 + " )" << opis11 << QList<int>{};
    QTest::newRow("apostrophe stays inside one literal")
        << QList<Cond>{{1, "=", "O'Brien sp."}} << " And ( fx.nazkon = 'O''Brien sp.' )"
        << "Nazwa kontrahenta = 'O''Brien sp.'; " << QList<int>{2};
    QTest::newRow("apostrophe in a LIKE") << QList<Cond>{{1, "LIKE", "'B"}}
                                          << " And ( fx.nazkon LIKE '*''B*' )"
                                          << "Nazwa kontrahenta podobna do '*''B*'; " << QList<int>{2};
    // The wildcard stands for one character anywhere inside the added stars: "Abd" matches as a
    // whole, "Gwiazda" through "azd".
    QTest::newRow("? typed is one character")
        << QList<Cond>{{1, "LIKE", "a?d"}} << " And ( fx.nazkon LIKE '*a?d*' )"
        << "Nazwa kontrahenta podobna do '*a?d*'; " << QList<int>{4, 5};
    // A star typed by the user turns off the automatic ones, so the pattern is tied to the start
    // of the name.
    QTest::newRow("* typed at the end: no stars added")
        << QList<Cond>{{1, "LIKE", "Firma*"}} << " And ( fx.nazkon LIKE 'Firma*' )"
        << "Nazwa kontrahenta podobna do 'Firma*'; " << QList<int>{1};
    QTest::newRow("NOT LIKE, Polish letters without case")
        << QList<Cond>{{1, "NOT LIKE", "ŁÓD"}} << " And ( fx.nazkon NOT LIKE '*ŁÓD*' )"
        << "Nazwa kontrahenta niepodobna do '*ŁÓD*'; " << QList<int>{1, 2, 3, 4, 5};
    // Without LIKE the stars are compared literally, and row 4 is found despite its capitals
    // because of the column's collation.
    QTest::newRow("* with = is a plain character")
        << QList<Cond>{{1, "=", "zakład *gwiazda*"}} << " And ( fx.nazkon = 'zakład *gwiazda*' )"
        << "Nazwa kontrahenta = 'zakład *gwiazda*'; " << QList<int>{4};
    // The same value has two forms: scaled to 125000 in the SQL, left as 12.5 in the description.
    QTest::newRow("decimal comma on an amount") << QList<Cond>{{2, "=", "12,5"}}
                                                << " And ( fx.ma = 125000 )" << "Wpłata = 12.5; "
                                                << QList<int>{4};
    // The quantity column is a plain number, so it keeps its value and is not scaled as an amount
    // is.
    QTest::newRow("decimal comma on a number") << QList<Cond>{{5, ">=", "12,5"}}
                                               << " And ( fx.ilosc >= 12.5 )" << "Ilość >= 12.5; "
                                               << QList<int>{1, 4};
    // Zero finds row 6 but not row 3, whose amount is null and equals nothing.
    QTest::newRow("empty number is 0") << QList<Cond>{{2, "=", ""}} << " And ( fx.ma = 0 )"
                                       << "Wpłata = 0; " << QList<int>{6};
    // Dates become ISO text, which sorts in calendar order. Row 2 lies on the inclusive lower
    // bound and is kept; row 4 lies on the exclusive upper bound and drops out.
    QTest::newRow("dates")
        << QList<Cond>{{3, ">=", "1.2.2026"}, {3, "<", "15.03.2026"}}
        << " And ( fx.data >= '2026-02-01' And fx.data < '2026-03-15' )"
        << "Data >= DateValue('01.02.2026'); Data < DateValue('15.03.2026'); " << QList<int>{2};
    QTest::newRow("= today") << QList<Cond>{{3, "= Date()", ""}}
                             << " And ( fx.data = date('now','localtime')  )" << "Data = dzisiaj ; "
                             << QList<int>{5};
    // The whole expression serves as the field. Row 2 gives "O'Brien sp., 2/2026", so the pattern
    // matches across the joint between the two columns.
    QTest::newRow("condition on a computed column")
        << QList<Cond>{{6, "LIKE", "sp., 2"}}
        << " And ( ifnull(fx.nazkon,'') || ', ' || ifnull(fx.numer,'') LIKE '*sp., 2*' )"
        << "Opis podobna do '*sp., 2*'; " << QList<int>{2};
}

void TstFilters::sqlAndDescription()
{
    QFETCH(QList<Cond>, conds);
    QFETCH(QString, where);
    QFETCH(QString, opis);
    QFETCH(QList<int>, ids);

    // Store, read, build and run in one pass, so a failure shows which stage broke: the stored
    // form, the SQL text, the description or the rows.
    QList<WarunekFiltra> warunki;
    for (const Cond &c : conds)
        warunki << stored(*m_list, c);
    writeFilter(QStringLiteral("Przypadek"), warunki);
    const QList<WarunekFiltra> read = FiltrOdczyt(kSekcja, QStringLiteral("Przypadek"));
    // Compared before any SQL is built; this is where a wrong key order or a field lost in the
    // store comes out.
    QCOMPARE(read, warunki);

    FiltrSql sql;
    QString error;
    QVERIFY2(UtworzFiltr(read, m_list->KolumnyFiltra(), sql, &error), qPrintable(error));
    QCOMPARE(sql.where, where);
    QCOMPARE(sql.having, QString());
    QCOMPARE(sql.opis, opis);
    m_list->KarRefresh(true, sql.where, sql.having, sql.opis, QStringLiteral("Przypadek"));
    QCOMPARE(m_list->ids, ids);
}

void TstFilters::conditionsOnSums()
{
    const QList<KolumnaFiltra> kolumny = {
        {"Liczba", "count(*)", RodzajPola::Liczba},
        {"Suma", "Sum(kadok.Ma) AS [Suma]", RodzajPola::Kwota},
        {"Nazwa", "kadok.nazkon", RodzajPola::Tekst},
    };
    // The field matches its column although the column is written "Sum(kadok.Ma) AS [Suma]": the
    // alias and the letter case do not count. A condition on an aggregate cannot stand in WHERE,
    // so it goes to HAVING, with 10 scaled to 100000.
    WarunekFiltra sum{"Suma", "sum(kadok.ma)", ">", ">", "10", "And"};
    FiltrSql sql;
    QVERIFY(UtworzFiltr({sum}, kolumny, sql));
    QCOMPARE(sql.where, QString());
    QCOMPARE(sql.having, QString(" And ( sum(kadok.ma) > 100000 )"));
    QCOMPARE(sql.opis, QString("Suma > 10; "));

    // The name is second in the list but first within WHERE, so its Or is dropped. The description
    // also puts the WHERE conditions ahead of those on sums.
    WarunekFiltra name{"Nazwa", "kadok.nazkon", "=", "=", "'X'", "Or"};
    QVERIFY(UtworzFiltr({sum, name}, kolumny, sql));
    QCOMPARE(sql.where, QString(" And ( kadok.nazkon = 'X' )"));
    QCOMPARE(sql.opis, QString("Nazwa = 'X'; Suma > 10; "));

    // `sql` still holds the previous result here, so this also checks that a call without
    // conditions clears it.
    QVERIFY(!UtworzFiltr({}, kolumny, sql));
    QVERIFY(sql.where.isEmpty() && sql.opis.isEmpty());
}

void TstFilters::tamperedFiltersRefused_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("wartosc");
    QTest::addColumn<QString>("logic");
    // A fragment of the error message, which proves that the intended check refused the filter and
    // not an earlier one.
    QTest::addColumn<QString>("why");

    QTest::newRow("field not in the list") << "fx.haslo" << "=" << "'x'" << "And" << "pole";
    QTest::newRow("field carrying SQL") << "fx.nazkon = '' or 1 = 1 or fx.nazkon" << "=" << "'x'"
                                        << "And" << "pole";
    QTest::newRow("operator outside the table") << "fx.nazkon" << "= '' Or 1 = 1 Or fx.nazkon ="
                                                << "'x'" << "And" << "operator";
    // LIKE is valid for text columns; the allowed operators depend on the kind of the field.
    QTest::newRow("operator of another kind") << "fx.ma" << "LIKE" << "'1*'" << "And" << "operator";
    QTest::newRow("text value with SQL after it") << "fx.nazkon" << "=" << "'x' Or 1 = 1" << "And"
                                                  << "wartość";
    // The value starts and ends with an apostrophe, so looking at its two ends is not enough: each
    // apostrophe inside has to be doubled.
    QTest::newRow("text value with a single apostrophe inside")
        << "fx.nazkon" << "=" << "'x' Or 'a'='a'" << "And" << "wartość";
    QTest::newRow("number with SQL") << "fx.ma" << ">" << "0 Or 1 = 1" << "And" << "wartość";
    // Amounts keep four decimal places; 0.00001 would be a tenth of the smallest unit.
    QTest::newRow("number with more than four places on an amount")
        << "fx.ma" << ">" << "0.00001" << "And" << "wartość";
    QTest::newRow("date with SQL") << "fx.data" << ">" << "DateValue('01.01.2026') Or 1 = 1"
                                   << "And" << "wartość";
    // The form is right but February has no 31st, so the date has to be checked against the
    // calendar too.
    QTest::newRow("not a date") << "fx.data" << ">" << "DateValue('31.02.2026')" << "And" << "wartość";
    QTest::newRow("yes/no with SQL") << "fx.zamkniety" << "=" << "True Or 1 = 1" << "And" << "wartość";
    // This operator takes no value, so anything stored beside it is refused, not ignored.
    QTest::newRow("value after Is Null") << "fx.data" << "Is Null" << "Or 1 = 1" << "And"
                                         << "nie przyjmuje";
    QTest::newRow("logical operator with SQL") << "fx.nazkon" << "=" << "'x'" << "Or 1 = 1 Or"
                                               << "logiczny";
}

void TstFilters::tamperedFiltersRefused()
{
    QFETCH(QString, pole);
    QFETCH(QString, op);
    QFETCH(QString, wartosc);
    QFETCH(QString, logic);
    QFETCH(QString, why);

    // A valid condition comes first so that the message must name number 2, counting from 1.
    const WarunekFiltra first{"Id", "fx.id", ">", ">", "0", "And"};
    const WarunekFiltra bad{"Kolumna", pole, op, op, wartosc, logic};
    FiltrSql sql;
    QString error;
    QVERIFY(!UtworzFiltr({first, bad}, m_list->KolumnyFiltra(), sql, &error));
    QVERIFY2(error.startsWith("Warunek 2: ") && error.contains(why), qPrintable(error));
    // The good first condition must not survive in the output, otherwise a caller could apply half
    // a filter.
    QVERIFY(sql.where.isEmpty() && sql.having.isEmpty() && sql.opis.isEmpty());

    // A text that only looks like SQL is a text: doubled apostrophes keep it one literal.
    const WarunekFiltra looks{"Nazwa kontrahenta", "fx.nazkon", "=", "=", "'x'' Or ''a''=''a'",
                              "And"};
    // Decoded, the value is the text x' Or 'a'='a, which no row holds. Had the literal ended
    // early, the comparison 'a'='a' would have let all six rows through.
    QVERIFY(UtworzFiltr({looks}, m_list->KolumnyFiltra(), sql, &error));
    m_list->KarRefresh(true, sql.where);
    QCOMPARE(m_list->ids, QList<int>{});
}

void TstFilters::selectList()
{
    // The list is split at its commas, lower-cased and stripped of aliases, which is the form that
    // stored fields are compared in.
    QCOMPARE(SelectListaPola("SELECT swkon.Indkon, swkon.Aktywny, Sum(kadok.Ma) As [Suma], "
                             "swkon.RachLK & ' ' & swkon.RachBank As [Rachunek] FROM swkon WHERE 1"),
             QStringList({"swkon.indkon", "swkon.aktywny", "sum(kadok.ma)",
                          "swkon.rachlk & ' ' & swkon.rachbank"}));
    // Commas inside quotes or brackets do not split, the "as" inside cast() is not an alias, and
    // "from" at the start of "fromage" does not end the list.
    QCOMPARE(SelectListaPola("select ifnull(a.x, ',') || b.y AS opis, cast(a.z as integer), "
                             "a.fromage from a"),
             QStringList({"ifnull(a.x, ',') || b.y", "cast(a.z as integer)", "a.fromage"}));
    // Without FROM the end of the list is unknown, so the result is empty and not a guess.
    QCOMPARE(SelectListaPola("SELECT a, b"), QStringList());
}

void TstFilters::valueRoundTrip()
{
    // What the editor shows again for what it stored.
    QCOMPARE(WartoscDoEdycji(RodzajPola::Tekst, "LIKE", WartoscKoduj(RodzajPola::Tekst, "LIKE", "abc")),
             QString("abc"));
    // A star the user typed is stored and shown again as it is, whereas stars added around "abc"
    // are taken off again.
    QCOMPARE(WartoscKoduj(RodzajPola::Tekst, "LIKE", "abc*"), QString("'abc*'"));
    QCOMPARE(WartoscDoEdycji(RodzajPola::Tekst, "LIKE", "'abc*'"), QString("abc*"));
    // With "=" the stars are part of the text, so they stay; the doubled apostrophe becomes single
    // again.
    QCOMPARE(WartoscDoEdycji(RodzajPola::Tekst, "=", WartoscKoduj(RodzajPola::Tekst, "=", "*O'B*")),
             QString("*O'B*"));
    QCOMPARE(WartoscDoEdycji(RodzajPola::Kwota, "=", "12.5"), QString("12,5"));
    QCOMPARE(WartoscDoEdycji(RodzajPola::Data, "= Date()", ""), QString());
    QCOMPARE(WartoscDoEdycji(RodzajPola::Data, ">", "DateValue('01.02.2026')"), QString("01.02.2026"));
    // What a list line shows.
    QCOMPARE(WartoscOpis("'*abc*'"), QString("'abc'"));
    QCOMPARE(WartoscOpis("DateValue('01.02.2026')"), QString("01.02.2026"));
    QCOMPARE(WartoscOpis("True"), QString("Tak"));
    QCOMPARE(WartoscOpis("12.5"), QString("12.5"));
    QCOMPARE(FiltrStatusTekst("Kontrahenci Warszawa"), QString("Filtr: Kontrahenci Warszawa"));
    // Without a filter name there is no status text at all, not even the prefix.
    QCOMPARE(FiltrStatusTekst(""), QString());
}

void TstFilters::chooserAppliesListsAndDeletes()
{
    // Written out of alphabetical order, so the order seen in the list below comes from sorting.
    writeFilter("Żółte", {stored(*m_list, {1, "LIKE", "abc"})});
    writeFilter("abc", {stored(*m_list, {4, "=", "True"})});
    writeFilter("Łódź", {stored(*m_list, {1, "LIKE", "Łódź"})});

    dlgFiltrUstaw dlg(m_list.get());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QString("Wybierz filtr"));
    QCOMPARE(lines(dlg.lstFiltr), QStringList({"abc", "Łódź", "Żółte"}));
    QCOMPARE(dlg.lstFiltr->currentRow(), 0);

    // "Zastosuj" applies and stays open.
    QTest::mouseClick(dlg.cmdZastosuj, Qt::LeftButton);
    QCOMPARE(m_list->ids, QList<int>({1, 4}));
    QCOMPARE(m_list->filtr.nazwa, QString("abc"));
    QCOMPARE(m_list->filtr.opis, QString("Zamknięty = Tak; "));
    QVERIFY(dlg.isVisible());

    // A double click acts as OK: applies and closes.
    dlg.lstFiltr->setCurrentRow(2);
    // The item rectangle is in viewport coordinates, which is why the clicks go to the viewport
    // and not to the list widget.
    const QRect rect = dlg.lstFiltr->visualItemRect(dlg.lstFiltr->item(2));
    // A real double click begins with an ordinary one, so both are sent.
    QTest::mouseClick(dlg.lstFiltr->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(dlg.lstFiltr->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(m_list->ids, QList<int>({1, 3}));
    QCOMPARE(m_list->filtr.nazwa, QString("Żółte"));
    QVERIFY(!dlg.isVisible());

    // Delete asks; No keeps, Yes deletes the key with its conditions.
    dlg.show();
    // Needed from here on: the delete button opens a question, and nothing else would answer it.
    ModalDriver driver;
    dlg.lstFiltr->setCurrentRow(1);
    // One No is queued, so the three clicks in the loop below get the default Yes.
    driver.answers = {QMessageBox::No};
    QTest::mouseClick(dlg.cmdUsun, Qt::LeftButton);
    QCOMPARE(driver.messages.size(), 1);
    QCOMPARE(driver.messages[0].text, QString("Filtr: Łódź zostanie usunięty z listy. Usunąć filtr?"));
    QCOMPARE(driver.messages[0].icon, QMessageBox::Question);
    QVERIFY(FiltrIstnieje(kSekcja, "Łódź"));
    // Three clicks empty the list without selecting anything in between, so a row must stay
    // current after each deletion.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(dlg.cmdUsun, Qt::LeftButton);
    QVERIFY(SettingsStore::instance().subkeys(FiltrSekcjaKlucz(kSekcja)).isEmpty());
    QCOMPARE(dlg.lstFiltr->count(), 0);
    QVERIFY(!dlg.cmdOK->isEnabled() && !dlg.cmdPopraw->isEnabled() && !dlg.cmdUsun->isEnabled());
    // Applying stays enabled with no filters to apply, which is why the click below has to be
    // checked.
    QVERIFY(dlg.cmdZastosuj->isEnabled() && dlg.cmdNowy->isEnabled());

    // "Zastosuj" on the empty list applies nothing.
    const int calls = int(m_list->calls.size());
    QTest::mouseClick(dlg.cmdZastosuj, Qt::LeftButton);
    QCOMPARE(m_list->calls.size(), calls);
}

void TstFilters::chooserRefusesTamperedFilterAndFallsBack()
{
    WarunekFiltra bad = stored(*m_list, {1, "=", "x"});
    // The column and the operator stay valid, so the value alone causes the refusal.
    bad.Wartosc = "'x' Or 1 = 1";
    writeFilter("Zły", {bad});
    writeFilter("Dobry", {stored(*m_list, {0, "=", "2"})});

    dlgFiltrUstaw dlg(m_list.get());
    dlg.show();
    ModalDriver driver;
    dlg.lstFiltr->setCurrentRow(1);
    QCOMPARE(dlg.lstFiltr->currentItem()->text(), QString("Zły"));
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    QCOMPARE(driver.messages.size(), 1);
    QCOMPARE(driver.messages[0].title, QString("Wybierz filtr"));
    QVERIFY(driver.messages[0].text.startsWith("Filtr: Zły nie może zostać zastosowany.\nWarunek 1: "));
    // The filter is checked before the target is touched, so the window keeps whatever it was
    // showing.
    QVERIFY(m_list->calls.isEmpty());
    QVERIFY(dlg.isVisible());

    // A target that refuses the filter is refreshed without one; the chooser stays open.
    dlg.lstFiltr->setCurrentRow(0);
    // An older filter is put in force first; otherwise the checks below could not tell clearing a
    // filter from never having had one.
    m_list->KarRefresh(true, " And ( fx.id = 1 )", {}, "stary", "Stary");
    m_list->calls.clear();
    m_list->failNext = true;
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    // The first entry is the attempt that threw, the second the fallback without a filter, which
    // brings back all six rows.
    QCOMPARE(m_list->calls, QList<bool>({true, false}));
    QVERIFY(!m_list->filtr.isActive());
    QCOMPARE(m_list->ids.size(), 6);
    QVERIFY(dlg.isVisible());

    // A target closed under the chooser is not called.
    m_list.reset();
    // The list no longer exists, so the chooser has to notice that before using its target. The
    // unchanged count after the click shows that the dialog itself is still usable.
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    QCOMPARE(dlg.lstFiltr->count(), 2);
    m_list = std::make_unique<FakeList>(m_env->db());
}

void TstFilters::chooserNewFilterThroughEditor()
{
    writeFilter("Stary", {stored(*m_list, {0, ">", "4"})});
    dlgFiltrUstaw dlg(m_list.get());
    dlg.show();
    ModalDriver driver;
    // Runs inside the event loop of the editor, while the click on "Nowy" further down is still
    // waiting to return.
    driver.onDialog = [](QWidget *w) {
        auto *editor = qobject_cast<dlgFiltrEdycja *>(w);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QString("Definicja filtra"));
        typeInto(editor->txtNazwa, "Nowy filtr");
        QTest::mouseClick(editor->cmdNowy, Qt::LeftButton);
        chooseIn(editor->cmbKolumna, "Ilość");
        chooseIn(editor->cmbOperpor, ">");
        typeInto(editor->numWartosc, "3,5");
        QTest::mouseClick(editor->cmdZapisz, Qt::LeftButton);
    };
    // Returns after the handler has saved and the editor has closed, so the chooser's list can be
    // checked straight away.
    QTest::mouseClick(dlg.cmdNowy, Qt::LeftButton);
    QCOMPARE(lines(dlg.lstFiltr), QStringList({"Nowy filtr", "Stary"}));
    QCOMPARE(dlg.lstFiltr->currentItem()->text(), QString("Nowy filtr"));
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    // Quantities above 3.5 are 12.5, 12.5 and 7; row 2 with 3.0 stays out.
    QCOMPARE(m_list->ids, QList<int>({1, 4, 5}));
    QVERIFY(driver.messages.isEmpty());
}

void TstFilters::targetChoice()
{
    // A widget that is not a filter target; it must be passed over in the list and give null when
    // it is the active window.
    QWidget plain;
    FakeList active(m_env->db());
    FakeList picker(m_env->db());
    picker.setObjectName("dajTEST");
    // The picker is still hidden here, so the active window wins. Once shown, the picker is
    // preferred although it is not the active one.
    QCOMPARE(FiltrCelWybierz({&plain, &picker, &active}, &active), static_cast<QWidget *>(&active));
    picker.show();
    QCOMPARE(FiltrCelWybierz({&plain, &picker, &active}, &active), static_cast<QWidget *>(&picker));
    QCOMPARE(FiltrCelWybierz({}, &plain), nullptr);

    // The command shows the chooser for the picker, modal over the main window.
    writeFilter("Jeden", {stored(*m_list, {0, "=", "1"})});
    QWidget mainWindow;
    ModalDriver driver;
    QString shownFor;
    // Captures locals by reference, which works because FiltrPolecenie does not return until the
    // chooser has closed.
    driver.onDialog = [&](QWidget *w) {
        auto *chooser = qobject_cast<dlgFiltrUstaw *>(w);
        QVERIFY(chooser);
        QCOMPARE(chooser->parentWidget(), &mainWindow);
        shownFor = chooser->target()->objectName();
        QTest::mouseClick(chooser->cmdOK, Qt::LeftButton);
    };
    FiltrPolecenie(&mainWindow, {&plain, &picker, &active}, &active);
    QCOMPARE(shownFor, QString("dajTEST"));
    QCOMPARE(picker.ids, QList<int>({1}));
    // The active list keeps its six rows: the filter reached the picker alone.
    QCOMPARE(active.ids.size(), 6);
    // An override cursor set during the command and left behind would affect the whole
    // application.
    QVERIFY(!QApplication::overrideCursor());
}

void TstFilters::mainWindowFilterCommand()
{
    writeFilter("Jeden", {stored(*m_list, {0, "=", "1"})});
    main_window::mdiMenu mdi;
    mdi.show();
    // addSubWindow() makes the list a child of the sub-window, so it is deleted along with the
    // main window.
    auto *list = new FakeList(m_env->db());
    forms_common::FormLoaded(list);
    QMdiSubWindow *sub = mdi.mdiArea()->addSubWindow(list);
    sub->show();
    // Activated explicitly, so the test does not depend on when the window system hands over the
    // focus.
    mdi.mdiArea()->setActiveSubWindow(sub);

    ModalDriver driver;
    QWidget *shownFor = nullptr;
    driver.onDialog = [&](QWidget *w) {
        auto *chooser = qobject_cast<dlgFiltrUstaw *>(w);
        QVERIFY(chooser);
        shownFor = chooser->target();
        QTest::mouseClick(chooser->cmdOK, Qt::LeftButton);
    };
    // Disabled until a list window enables it: nothing happens.
    mdi.menuCommand("mnuKarFiltr")->setEnabled(false);
    // The command run here has another name than the one disabled, so this also checks that the
    // two share one enabled state.
    mdi.runCommand("mnuRSFiltr");
    // The command runs at once: a chooser it opened would have been shown
    // and answered before it returned; whatever it posted runs here.
    QCoreApplication::processEvents();
    QVERIFY(!shownFor);
    mdi.menuCommand("mnuKarFiltr")->setEnabled(true);
    mdi.runCommand("mnuRSFiltr");
    QCOMPARE(shownFor, static_cast<QWidget *>(list));
    QCOMPARE(list->ids, QList<int>({1}));
    QCOMPARE(list->filtr.nazwa, QString("Jeden"));
}

void TstFilters::editorNewFilter()
{
    dlgFiltrEdycja ed;
    // An empty name starts a new filter; the "Popraw" mode in other tests loads an existing one.
    ed.Odczyt("Nowy", m_list.get(), QString());
    ed.show();
    ModalDriver driver;

    // Nothing to edit until "Nowy"; OK comes with a typed name.
    QVERIFY(!ed.cmbKolumna->isEnabled() && !ed.cmbOperpor->isEnabled() && !ed.txtWartosc->isEnabled());
    QVERIFY(!ed.cmdUsun->isEnabled() && !ed.cmdDodaj->isEnabled() && !ed.cmdZapisz->isEnabled());
    QTest::keyClicks(ed.txtNazwa, "Kasa");
    QVERIFY(ed.cmdZapisz->isEnabled());

    QTest::mouseClick(ed.cmdNowy, Qt::LeftButton);
    QVERIFY(ed.cmbKolumna->isEnabled() && ed.cmdUsun->isEnabled() && ed.cmdDodaj->isEnabled());
    QCOMPARE(lines(ed.lstWarunek), QStringList({"1.\tNowy warunek..."}));
    QCOMPARE(ed.cmbOperlog->currentText(), QString("i (iloczyn)"));
    QStringList etykiety;
    // Mnemonic marks are stripped so that the comparison sees the text as the user reads it.
    for (const QLabel *l : ed.findChildren<QLabel *>())
        etykiety << l->text().remove(u'&');
    QVERIFY(etykiety.contains(QString("Operator porówniania")));

    // "Nowy" while the edited condition has no column: the message, and the
    // next condition is appended anyway.
    QTest::mouseClick(ed.cmdNowy, Qt::LeftButton);
    QCOMPARE(driver.texts(), QStringList({"Wybierz kolumnę warunku filtru."}));
    QCOMPARE(driver.messages[0].title, QString("Błąd definicji warunku filtra"));
    QCOMPARE(driver.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(lines(ed.lstWarunek), QStringList({"1.\tNowy warunek...", "2.\tNowy warunek..."}));

    chooseIn(ed.cmbKolumna, "Nazwa kontrahenta");
    // The operators offered depend on the kind of the chosen column, so the column has to be
    // chosen first.
    QCOMPARE(ed.cmbOperpor->count(), 5);
    chooseIn(ed.cmbOperpor, "podobna do");
    typeInto(ed.txtWartosc, "abc");
    QTest::mouseClick(ed.cmdDodaj, Qt::LeftButton);
    // A line shows its number, the joining word, the column and the value without the added stars;
    // the first line has no joining word.
    QCOMPARE(ed.lstWarunek->item(1)->text(), QString("2.\ti Kolumna[Nazwa kontrahenta] podobna do 'abc'"));
    QVERIFY(!ed.cmdDodaj->isEnabled());

    // The first condition was never stored: OK refuses rather than write it empty.
    QTest::mouseClick(ed.cmdZapisz, Qt::LeftButton);
    QCOMPARE(driver.messages.size(), 2);
    QCOMPARE(driver.messages[1].title, QString("Błąd Zapisu filtra"));
    QVERIFY(driver.messages[1].text.startsWith("Warunek 1 nie jest określony."));
    QVERIFY(ed.isVisible());
    QVERIFY(!FiltrIstnieje(kSekcja, "Kasa"));
    // The refusal moves the selection to the faulty condition, so the delete that follows removes
    // the right one.
    QCOMPARE(ed.lstWarunek->currentRow(), 0);
    QTest::mouseClick(ed.cmdUsun, Qt::LeftButton);
    // The remaining condition moves up to number 1 and loses its joining word.
    QCOMPARE(lines(ed.lstWarunek),
             QStringList({"1.\tKolumna[Nazwa kontrahenta] podobna do 'abc'"}));
    // From here the test expects no messages, so the earlier ones must not count.
    driver.messages.clear();

    // A yes/no column offers "=" alone, chosen at once, and the Tak/Nie combo.
    QTest::mouseClick(ed.cmdNowy, Qt::LeftButton);
    chooseIn(ed.cmbOperlog, "lub (suma)");
    chooseIn(ed.cmbKolumna, "Zamknięty");
    QCOMPARE(ed.cmbOperpor->count(), 1);
    QCOMPARE(ed.cmbOperpor->currentText(), QString("="));
    // isVisibleTo() asks whether the widget would show with the dialog, so the check does not
    // depend on the window being on screen.
    QVERIFY(ed.cmbWartosc->isVisibleTo(&ed) && !ed.txtWartosc->isVisibleTo(&ed));
    chooseIn(ed.cmbWartosc, "Tak");

    // Storing a date "= dzisiaj" never asks for a date; OK stores the edited condition first.
    QTest::mouseClick(ed.cmdNowy, Qt::LeftButton);
    chooseIn(ed.cmbKolumna, "Data");
    chooseIn(ed.cmbOperpor, "= dzisiaj");
    QVERIFY(!ed.datWartosc->isEnabled());
    // Enter presses OK.
    QVERIFY(ed.cmdZapisz->isDefault());
    QTest::keyClick(&ed, Qt::Key_Return);
    QVERIFY2(driver.messages.isEmpty(), qPrintable(driver.texts().join('|')));
    QVERIFY(!ed.isVisible());

    const auto read = FiltrOdczyt(kSekcja, "Kasa");
    QCOMPARE(conditionKeys("Kasa"), QStringList({"1", "2", "3"}));
    QCOMPARE(read.size(), 3);
    // The outer parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(read[0], (WarunekFiltra{"Nazwa kontrahenta", "fx.nazkon", "LIKE", "podobna do", "'*abc*'", "And"}));
    QCOMPARE(read[1], (WarunekFiltra{"Zamknięty", "fx.zamkniety", "=", "=", "True", "Or"}));
    // The third condition was never given a joining word, yet reads Or: a new condition takes over
    // what the controls showed, here the "lub" of the second.
    QCOMPARE(read[2], (WarunekFiltra{"Data", "fx.data", "= Date()", "= dzisiaj", "", "Or"}));
    FiltrSql sql;
    QVERIFY(UtworzFiltr(read, m_list->KolumnyFiltra(), sql));
    m_list->KarRefresh(true, sql.where);
    // Rows 1 and 3 match by name, 1 and 4 are closed, and row 5 carries today's date.
    QCOMPARE(m_list->ids, QList<int>({1, 3, 4, 5}));
}

void TstFilters::editorConditionRules()
{
    writeFilter("Reguły", {stored(*m_list, {1, "=", "O'Brien"}), stored(*m_list, {1, "LIKE", "abc"}),
                           stored(*m_list, {2, ">", "12,5"})});
    dlgFiltrEdycja ed;
    ed.Odczyt("Popraw", m_list.get(), "Reguły");
    ed.show();
    ModalDriver driver;
    QCOMPARE(ed.txtNazwa->text(), QString("Reguły"));
    QVERIFY(!ed.cmdZapisz->isEnabled() && !ed.cmdDodaj->isEnabled());

    // The first line joins nothing; an amount shows its decimal comma.
    QCOMPARE(lines(ed.lstWarunek), QStringList({"1.\tKolumna[Nazwa kontrahenta] = 'O''Brien'",
                                                "2.\ti Kolumna[Nazwa kontrahenta] podobna do 'abc'",
                                                "3.\ti Kolumna[Wpłata] > 12.5"}));
    // Showing a stored condition gives back what was typed, and is not an edit.
    QCOMPARE(ed.txtWartosc->text(), QString("O'Brien"));
    // Selecting a line fills the controls from code. That must not count as an edit, or browsing
    // alone would enable the buttons and raise the save question on closing.
    ed.lstWarunek->setCurrentRow(1);
    QCOMPARE(ed.cmbOperpor->currentText(), QString("podobna do"));
    QCOMPARE(ed.txtWartosc->text(), QString("abc"));
    ed.lstWarunek->setCurrentRow(2);
    QVERIFY(ed.numWartosc->isVisibleTo(&ed));
    QCOMPARE(ed.numWartosc->text(), QString("12,5"));
    QVERIFY(!ed.cmdZapisz->isEnabled() && !ed.cmdDodaj->isEnabled());

    // "pusta" empties and disables the value editor; the line ends with the label and a blank.
    chooseIn(ed.cmbOperpor, "pusta");
    QVERIFY(!ed.numWartosc->isEnabled() && ed.numWartosc->text().isEmpty());
    QTest::mouseClick(ed.cmdDodaj, Qt::LeftButton);
    QCOMPARE(ed.lstWarunek->item(2)->text(), QString("3.\ti Kolumna[Wpłata] pusta "));

    // A new condition starts from what the controls show.
    QTest::mouseClick(ed.cmdNowy, Qt::LeftButton);
    // The pending condition was stored before, so "Nowy" adds a line without any message.
    QCOMPARE(ed.lstWarunek->count(), 4);

    // A date condition needs a date; a yes/no condition needs Tak or Nie; a text, some text.
    chooseIn(ed.cmbKolumna, "Data");
    chooseIn(ed.cmbOperpor, ">");
    QTest::mouseClick(ed.cmdDodaj, Qt::LeftButton);
    QCOMPARE(driver.texts(), QStringList({"Wprowadź dane do pola wartość."}));
    // focusWidget() is the dialog's own record of the focus, so this holds even if the test window
    // is not active on the desktop.
    QCOMPARE(ed.focusWidget(), ed.datWartosc);
    chooseIn(ed.cmbKolumna, "Zamknięty");
    QTest::mouseClick(ed.cmdDodaj, Qt::LeftButton);
    QCOMPARE(driver.messages.size(), 2);
    QCOMPARE(driver.messages.last().text, QString("Wprowadź dane do pola wartość."));
    chooseIn(ed.cmbKolumna, "Nazwa kontrahenta");
    chooseIn(ed.cmbOperpor, "=");
    typeInto(ed.txtWartosc, "");
    QTest::mouseClick(ed.cmdDodaj, Qt::LeftButton);
    QCOMPARE(driver.messages.size(), 3);
    // Three conditions are still in the store: adding changes the editor's list, and nothing is
    // written until OK.
    QCOMPARE(FiltrOdczyt(kSekcja, "Reguły").size(), 3);

    typeInto(ed.txtWartosc, "X");
    QTest::mouseClick(ed.cmdZapisz, Qt::LeftButton);
    // The last condition was not added with its own button; OK takes it over from the controls
    // without complaint.
    QCOMPARE(driver.messages.size(), 3);
    QVERIFY(!ed.isVisible());
    const auto read = FiltrOdczyt(kSekcja, "Reguły");
    QCOMPARE(read.size(), 4);
    QCOMPARE(read[0].Wartosc, QString("'O''Brien'"));
    // The earlier 12.5 must be gone, because a value beside "Is Null" would make the filter
    // invalid when applied.
    QCOMPARE(read[2].Wartosc, QString());
    QCOMPARE(read[2].OperatorPorownania, QString("Is Null"));
    QCOMPARE(read[3].Wartosc, QString("'X'"));
}

void TstFilters::editorRenameAndDeleteConditions()
{
    writeFilter("Trzy", {stored(*m_list, {0, "<>", "1"}), stored(*m_list, {0, "<>", "2", "Or"}),
                         stored(*m_list, {0, "<>", "3"})});
    dlgFiltrEdycja ed;
    ed.Odczyt("Popraw", m_list.get(), "Trzy");
    ed.show();
    ModalDriver driver;

    ed.lstWarunek->setCurrentRow(1);
    QTest::mouseClick(ed.cmdUsun, Qt::LeftButton);
    // The former third condition moves into the gap, so the numbers, and later the keys, stay
    // without holes.
    QCOMPARE(lines(ed.lstWarunek), QStringList({"1.\tKolumna[Id] <> 1", "2.\ti Kolumna[Id] <> 3"}));
    QCOMPARE(ed.lstWarunek->currentRow(), 0);
    QVERIFY(ed.cmdZapisz->isEnabled());

    typeInto(ed.txtNazwa, "Dwa");
    QTest::mouseClick(ed.cmdZapisz, Qt::LeftButton);
    QVERIFY(driver.messages.isEmpty());
    // Saving under a new name moves the filter: the old key has to go, or both names would appear
    // in the chooser.
    QVERIFY(!FiltrIstnieje(kSekcja, "Trzy"));
    QCOMPARE(conditionKeys("Dwa"), QStringList({"1", "2"}));
    const auto read = FiltrOdczyt(kSekcja, "Dwa");
    QCOMPARE(read[1].Wartosc, QString("3"));

    // Deleting every condition and pressing OK keeps the stored filter.
    dlgFiltrEdycja again;
    again.Odczyt("Popraw", m_list.get(), "Dwa");
    again.show();
    QTest::mouseClick(again.cmdUsun, Qt::LeftButton);
    QTest::mouseClick(again.cmdUsun, Qt::LeftButton);
    QVERIFY(!again.cmdUsun->isEnabled() && !again.cmbKolumna->isEnabled());
    QTest::mouseClick(again.cmdZapisz, Qt::LeftButton);
    // The driver was created before this second editor, and the first save raised nothing, so this
    // is the first message of the test.
    QCOMPARE(driver.messages.size(), 1);
    QCOMPARE(driver.messages[0].title, QString("Błąd Zapisu filtra"));
    QVERIFY(again.isVisible());
    QCOMPARE(FiltrOdczyt(kSekcja, "Dwa"), read);
}

void TstFilters::editorOverwriteAsksAndReplacesWhole()
{
    writeFilter("Duży", {stored(*m_list, {0, ">", "1"}), stored(*m_list, {0, ">", "2"}),
                         stored(*m_list, {0, ">", "3"})});
    dlgFiltrEdycja ed;
    ed.Odczyt("Nowy", m_list.get(), QString());
    ed.show();
    ModalDriver driver;
    // Differs from the stored name in letter case alone, including the Polish Ż, and must still
    // count as the same filter.
    typeInto(ed.txtNazwa, "DUŻY");
    QTest::mouseClick(ed.cmdNowy, Qt::LeftButton);
    chooseIn(ed.cmbKolumna, "Id");
    chooseIn(ed.cmbOperpor, "=");
    typeInto(ed.numWartosc, "6");

    // The second save finds the queue empty and gets the default Yes.
    driver.answers = {QMessageBox::No};
    QTest::mouseClick(ed.cmdZapisz, Qt::LeftButton);
    QCOMPARE(driver.messages.size(), 1);
    QCOMPARE(driver.messages[0].text, QString("Filtr: DUŻY już istnieje. Zastąpić go?"));
    QVERIFY(ed.isVisible());
    QCOMPARE(conditionKeys("Duży").size(), 3);

    QTest::mouseClick(ed.cmdZapisz, Qt::LeftButton);
    QCOMPARE(driver.messages.size(), 2);
    QVERIFY(!ed.isVisible());
    QCOMPARE(FiltryLista(kSekcja), QStringList({"DUŻY"}));
    // The keys have to be checked directly. Old conditions 2 and 3 left behind would ask for ids
    // above 2 and above 3, which row 6 also meets, so the rows alone would not reveal them.
    QCOMPARE(conditionKeys("DUŻY"), QStringList({"1"}));
    FiltrSql sql;
    QVERIFY(UtworzFiltr(FiltrOdczyt(kSekcja, "DUŻY"), m_list->KolumnyFiltra(), sql));
    m_list->KarRefresh(true, sql.where);
    QCOMPARE(m_list->ids, QList<int>({6}));
}

void TstFilters::editorRefusesEmptyAndBadNames()
{
    dlgFiltrEdycja ed;
    ed.Odczyt("Nowy", m_list.get(), QString());
    ed.show();
    ModalDriver driver;
    // Blanks are typed text and enable OK, so the refusal has to come when the filter is saved.
    QTest::keyClicks(ed.txtNazwa, "   ");
    QTest::mouseClick(ed.cmdZapisz, Qt::LeftButton);
    QCOMPARE(driver.messages.size(), 1);
    QCOMPARE(driver.messages[0].text, QString("Wprowadź nazwę filtra."));
    QCOMPARE(driver.messages[0].title, QString("Błąd Zapisu filtra"));
    QCOMPARE(driver.messages[0].icon, QMessageBox::Information);

    // A backslash separates levels in the store, so "a\b" would create a key "b" under "a"; the
    // last check of the test makes sure no key "a" came into being.
    for (const QString name : {"a\\b", "a/b"}) {
        typeInto(ed.txtNazwa, name);
        QTest::mouseClick(ed.cmdZapisz, Qt::LeftButton);
        QCOMPARE(driver.messages.last().text, QString("Nazwa filtra nie może zawierać znaków \\ ani /."));
    }
    // A name with no condition is not written.
    typeInto(ed.txtNazwa, "Pusty");
    QTest::mouseClick(ed.cmdZapisz, Qt::LeftButton);
    // One message for the blank name, two for the bad ones and one for the missing condition.
    QCOMPARE(driver.messages.size(), 4);
    QVERIFY(ed.isVisible());
    QVERIFY(SettingsStore::instance().subkeys(FiltrSekcjaKlucz(kSekcja)).isEmpty());
    QVERIFY(!SettingsStore::instance().keyExists(FiltryKlucz() + "\\" + kSekcja + "\\a"));
}

void TstFilters::editorCancelAsks()
{
    writeFilter("Stały", {stored(*m_list, {0, "=", "1"})});
    dlgFiltrEdycja ed;
    ed.Odczyt("Popraw", m_list.get(), "Stały");
    ed.show();
    ModalDriver driver;

    // Without changes Esc closes at once.
    QTest::keyClick(&ed, Qt::Key_Escape);
    QVERIFY(driver.messages.isEmpty());
    QVERIFY(!ed.isVisible());

    // The closed editor keeps its loaded state, so it can be shown again without another Odczyt.
    ed.show();
    typeInto(ed.numWartosc, "2");
    // Cancel answers the first question and keeps the editor open; No answers the second and
    // closes it without writing.
    driver.answers = {QMessageBox::Cancel, QMessageBox::No};
    QTest::mouseClick(ed.cmdAnuluj, Qt::LeftButton);
    QCOMPARE(driver.messages.size(), 1);
    QCOMPARE(driver.messages[0].title, QString("Filtr"));
    QCOMPARE(driver.messages[0].text, QString("Dane filtra: Stały zostały zmienione. Zapisać zmiany?"));
    QVERIFY(ed.isVisible());
    QTest::mouseClick(ed.cmdAnuluj, Qt::LeftButton);
    QVERIFY(!ed.isVisible());
    QCOMPARE(FiltrOdczyt(kSekcja, "Stały")[0].Wartosc, QString("1"));

    // Yes saves, the edited condition too.
    ed.show();
    // The typed 2 is still in the editor after the No, so this Yes has something to save although
    // "Dodaj" was never pressed.
    driver.answers = {QMessageBox::Yes};
    QTest::mouseClick(ed.cmdAnuluj, Qt::LeftButton);
    QVERIFY(!ed.isVisible());
    QCOMPARE(FiltrOdczyt(kSekcja, "Stały")[0].Wartosc, QString("2"));
}

// Supplies main() with a QApplication, which the widgets need. The generated moc code is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TstFilters)
#include "tst_filters.moc"
