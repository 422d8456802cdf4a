// Record and form services, and the header-keyed flex grid.

#include "core/coretest.h"
#include "core/msgbox.h"
#include "core/programsettings.h"
#include "fixtures/testenv.h"
#include "forms_common/flexgrid.h"
#include "forms_common/formservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace forms_common;
using platform::Money;

// Stand-ins with the data-bound controls' class names and properties.
class WolNumber : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ value WRITE setValue)
public:
    using QLineEdit::QLineEdit;
    QVariant value() const { return m_value; }
    void setValue(const QVariant &v) { m_value = v; setText(v.toString()); }
private:
    QVariant m_value = 5;
};

class WolClick : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ value WRITE setValue)
    Q_PROPERTY(QString Text READ text WRITE setText)
public:
    explicit WolClick(QWidget *parent = nullptr) : QWidget(parent), edit(new QLineEdit(this)) {}
    QVariant value() const { return m_value; }
    void setValue(const QVariant &v) { m_value = v; }
    QString text() const { return edit->text(); }
    void setText(const QString &t) { edit->setText(t); }
    QLineEdit *edit;
private:
    QVariant m_value = 7;
};

namespace {

struct Messages {
    QStringList shown;
    Messages()
    {
        core::MsgPresenterSet([this](core::MsgIcon icon, const QString &title, const QString &text) {
            QCOMPARE(icon, core::MsgIcon::Information);
            QCOMPARE(title, QStringLiteral("Pelikor"));
            shown << text;
        });
    }
    ~Messages() { core::MsgPresenterSet({}); }
};

// An edit form with one control of each kind.
struct Form {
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
        combo->addItems({"Gotówka", "Przelew"});
        list->addItems({"a", "b"});
    }
};

} // namespace

class TstFormsCommon : public QObject {
    Q_OBJECT
private slots:
    void rstToText_data();
    void rstToText();
    void textToRst();
    void rstCheck_data();
    void rstCheck();
    void rstCheckFailures();
    void formClear();
    void changeFlags();
    void controlEnable_data();
    void controlEnable();
    void neighbourValue();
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

void TstFormsCommon::rstToText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("null") << "Dotyczy" << QVariant() << QVariant();
    QTest::newRow("text unchanged") << "Dotyczy" << QVariant(" 12,5 ") << QVariant(" 12,5 ");
    QTest::newRow("yes") << "wskzam" << QVariant(1) << QVariant(1);
    QTest::newRow("no") << "wskzam" << QVariant(0) << QVariant(0);
    QTest::newRow("currency") << "Ma" << QVariant(qint64(12345000)) << QVariant("1234,5");
    QTest::newRow("currency, four places") << "Ma" << QVariant(qint64(-5)) << QVariant("-0,0005");
    QTest::newRow("whole currency") << "Ma" << QVariant(qint64(20000)) << QVariant("2");
    QTest::newRow("date") << "Data" << QVariant("2026-03-07") << QVariant("07.03.2026");
    QTest::newRow("moment") << "Datazap" << QVariant("2026-03-07 14:05:09") << QVariant("07.03.2026 14:05:09");
    QTest::newRow("long") << "Indkon" << QVariant(42) << QVariant("42");
}

void TstFormsCommon::rstToText()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, shown);
    env.db().execute("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, "
                     "SaldoKonc, Indoso, Datazap, wskzam) VALUES (1, '1', '2026-03-07', 3, 2026, 'KP', 1, 0, 0, "
                     "'AD', '2026-03-07 14:05:09', 0)");
    env.db().execute(QStringLiteral("UPDATE kadok SET %1 = ?").arg(field), {stored});
    const auto rs = env.db().snapshot("SELECT * FROM kadok");
    ErrorCapture errors;
    const QVariant result = RstToText(env.db(), "kadok", rs, field);
    QCOMPARE(result.isValid(), shown.isValid());
    if (shown.isValid()) {
        QCOMPARE(result.toString(), shown.toString());
        QCOMPARE(result.typeId() == QMetaType::Int, shown.typeId() == QMetaType::Int);
    }
    QVERIFY(errors.shown.empty());
}

void TstFormsCommon::textToRst()
{
    QVERIFY(!TextToRst(QString(QLatin1String(""))).isValid());
    QVERIFY(!TextToRst(QVariant()).isValid());
    QCOMPARE(TextToRst(QStringLiteral(" ")), QVariant(QStringLiteral(" ")));
    QCOMPARE(TextToRst(0), QVariant(0));
    QCOMPARE(TextToRst(QStringLiteral("0")), QVariant(QStringLiteral("0")));
}

void TstFormsCommon::rstCheck_data()
{
    QTest::addColumn<QVariant>("numer");
    QTest::addColumn<QVariant>("inddok");
    QTest::addColumn<QVariant>("uwagi");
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
    // Numer comes before Inddok: only the first failure is shown.
    QTest::newRow("two failures")
        << QVariant() << QVariant("") << QVariant() << ""
        << "Wymagane jest wprowadzenie danych do pola [NUMER]. Wprowadź dane i spróbuj ponownie.";
}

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
        env.db().clearPropertyCache();
    }
    Messages messages;
    ErrorCapture errors;
    const Record record{{"Indrka", 1}, {"Numer", numer}, {"Inddok", inddok}, {"Indkon", QVariant()},
                        {"Uwagi", uwagi}};
    QCOMPARE(RstCheck(env.db(), record, "KADOK"), message.isEmpty());
    QCOMPARE(messages.shown, message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(errors.shown.empty());
}

void TstFormsCommon::rstCheckFailures()
{
    TestEnv env;
    Messages messages;
    ErrorCapture errors;
    QVERIFY(!RstCheck(env.db(), Record{{"Numer", "1"}, {"Brak", 1}}, "KADOK"));
    QVERIFY(!RstCheck(env.db(), Record{{"Numer", "1"}}, "NIEMA"));
    QCOMPARE(errors.procedures(), (QStringList{"RstCheck", "RstCheck"}));
    QVERIFY(messages.shown.isEmpty());
    // The current row of a record set.
    env.db().execute("INSERT INTO swgko (nazwa) VALUES ('Odbiorcy')");
    const auto rs = env.db().snapshot("SELECT * FROM swgko");
    QVERIFY(RstCheck(env.db(), rs, "SWGKO"));
}

void TstFormsCommon::formClear()
{
    Form f;
    f.text->setText("abc");
    f.check->setChecked(true);
    f.combo->setCurrentIndex(1);
    f.list->setCurrentRow(1);
    f.memo->setPlainText("uwagi");
    f.click->setText("Kowalski");
    FormClear(&f.w);
    QCOMPARE(f.text->text(), QString());
    QVERIFY(!f.check->isChecked());
    QCOMPARE(f.combo->currentText(), QString());
    QCOMPARE(f.list->currentRow(), -1);
    QCOMPARE(f.memo->toPlainText(), QString());
    QVERIFY(!f.number->value().isValid());
    QVERIFY(!f.click->value().isValid());
    QCOMPARE(f.click->text(), QString());
}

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
    QTest::mouseClick(f.check, Qt::LeftButton, {}, QPoint(8, f.check->height() / 2));
    QVERIFY(FormDataChanged(&f.w));
    FormDataChangedSet(&f.w, false);
    f.memo->setFocus();
    QTest::keyClicks(f.memo, "y");
    QVERIFY(FormDataChanged(&f.w));
    // A list box takes no part; a data-bound control keeps its own flag.
    FormDataChangedSet(&f.w, false);
    f.list->setProperty("DataChanged", true);
    QVERIFY(!FormDataChanged(&f.w));
    f.number->setProperty("DataChanged", true);
    QVERIFY(FormDataChanged(&f.w));
    FormDataChangedSet(&f.w, true);
    QVERIFY(f.click->property("DataChanged").toBool());
    QVERIFY(!f.click->edit->property("DataChanged").toBool());   // a part, not a control
}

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
    QCOMPARE(middle->palette().color(QPalette::Disabled, QPalette::Base), expected);
    QCOMPARE(middle->palette().color(QPalette::Disabled, QPalette::Text), app.color(QPalette::Active, QPalette::Text));
    QVERIFY(!check->isEnabled());
    QCOMPARE(check->focusPolicy(), w.style() ? check->focusPolicy() : Qt::NoFocus);
    QVERIFY(check->focusPolicy() != Qt::NoFocus);   // a check box keeps its tab stop
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), last);

    ControlEnable(middle, true);
    QVERIFY(middle->isEnabled());
    QCOMPARE(middle->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(middle->palette().color(QPalette::Active, QPalette::Base), app.color(QPalette::Active, QPalette::Base));
    core::KolorTla = QStringLiteral("-2147483624");
}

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

void TstFormsCommon::okresSplit_data()
{
    QTest::addColumn<QVariant>("okres");
    QTest::addColumn<int>("miesiac");
    QTest::addColumn<int>("rok");
    QTest::newRow("December") << QVariant("12.2005") << 12 << 2005;
    QTest::newRow("March") << QVariant("3.2005") << 3 << 2005;
    QTest::newRow("Null") << QVariant() << 0 << 0;
    QTest::newRow("empty") << QVariant("") << 0 << 0;
    QTest::newRow("no point") << QVariant("2005") << 0 << 0;
    QTest::newRow("no month") << QVariant(".2005") << 0 << 0;
    QTest::newRow("leading numbers") << QVariant(" 4x.2026 r.") << 4 << 2026;
    QTest::newRow("month too large") << QVariant("300.2005") << 9 << 2005;    // month kept
    QTest::newRow("year too large") << QVariant("5.40000") << 5 << 1999;      // year kept
    QTest::newRow("letters") << QVariant("a.b") << 0 << 0;
}

void TstFormsCommon::okresSplit()
{
    QFETCH(QVariant, okres);
    QFETCH(int, miesiac);
    QFETCH(int, rok);
    quint8 m = 9;
    qint16 r = 1999;
    OkresSplit(okres, m, r);
    QCOMPARE(int(m), miesiac);
    QCOMPARE(int(r), rok);
}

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
    QString f = "x", n = "y";
    PathSplit(path, f, n);
    QCOMPARE(f, folder);
    QCOMPARE(n, file);
}

void TstFormsCommon::flexColumns()
{
    FlexGrid grid;
    grid.setCols(2);   // two columns without headers
    FlexColumnAdd(grid, "Numer", 1200, kFlexLewo);
    FlexColumnAdd(grid, "Kwota", 1500, kFlexPrawo);
    QCOMPARE(grid.cols(), 2);
    FlexColumnAdd(grid, "Indkon", 0, kFlexLewo);
    FlexColumnAdd(grid, "Kwota", 900, kFlexSrodek);
    QCOMPARE(grid.cols(), 4);
    QStringList headers;
    for (int c = 0; c < grid.cols(); ++c)
        headers << grid.horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"Numer", "Kwota", "Indkon", "Kwota"}));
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
    grid.setRow(2);
    FlexCellSet(grid, "Kwota", "12,50");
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
    grid.setRow(1);
    FlexCellSet(grid, "Numer", "KP 1");
    const QRect cell = grid.visualItemRect(grid.item(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid.row(), 2);
    QCOMPARE(FlexCellGet(grid, "Kwota"), QStringLiteral("12,50"));
}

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
    grid.setRows(int(cells.size()) + 1);
    for (int i = 0; i < cells.size(); ++i) {
        grid.setRow(i + 1);
        FlexCellSet(grid, "Kwota", cells[i]);
    }
    QCOMPARE(FlexColumnSum(grid, "Kwota"), Money::fromGrosze(grosze));
    QCOMPARE(FlexColumnSum(grid, "Brak"), Money());
}

void TstFormsCommon::flexClear()
{
    FlexGrid grid;
    FlexColumnAdd(grid, "Numer", 1200, kFlexLewo);
    FlexColumnAdd(grid, "Kwota", 1500, kFlexPrawo);
    grid.setRows(11);
    for (int r = 1; r <= 10; ++r) {
        grid.setRow(r);
        FlexCellSet(grid, "Numer", QString::number(r));
    }
    FlexClear(grid);
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.textMatrix(1, 0), QString());
    QCOMPARE(grid.textMatrix(0, 0), QStringLiteral("Numer"));
    QCOMPARE(grid.cols(), 2);
}

QTEST_MAIN(TstFormsCommon)
#include "tst_forms_common.moc"
