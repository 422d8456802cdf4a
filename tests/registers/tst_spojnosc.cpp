// The consistency test of a cash register and its repair: each kind of
// irregularity found and repaired (the result checked by recomputing the
// rules in plain SQL), the repair in one transaction, its rights and
// questions, the boxes that choose its steps, and a register switched
// between the test and the repair.
#include "cash/kasa.h"
#include "cash/zapisdokumentu.h"
#include "fixtures/wejsciewpracy.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/dlugapraca.h"
#include "registers/forms/dlgTestSpojnosci.h"
#include "registers/spojnosc.h"
#include "registersfixture.h"
#include "regformsfixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace registers;
using platform::Money;

namespace {

constexpr qint64 zl = 10000;

// A consistent register: five documents from an opening balance of 50 in
// three reports.
//   KP 1 (Jan) +100: 50 -> 150    report 1
//   KW 2 (Jan)  -30: 150 -> 120   report 1   (report 1: 50, Wn 30, Ma 100, 120)
//   KP 3 (Jan) +200: 120 -> 320   report 2   (report 2: 120, Ma 200, 320)
//   KW 4 (Feb)  -20: 320 -> 300   report 3
//   KP 5 (Feb)  +10: 300 -> 310   report 3   (report 3: 320, Wn 20, Ma 10, 310)
void rejestr(platform::db::Database &db, qint32 id)
{
    db.execute("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumSzablon) VALUES (?, 'Kasa ' || ?, 1, 'Numer')", {id, id});
    fixture::addCashDoc(db, id, "1", QDate(2024, 1, 5), 100 * zl, QVariant(), 50 * zl, 150 * zl);
    fixture::addCashDoc(db, id, "2", QDate(2024, 1, 6), QVariant(), 30 * zl, 150 * zl, 120 * zl);
    fixture::addCashDoc(db, id, "3", QDate(2024, 1, 20), 200 * zl, QVariant(), 120 * zl, 320 * zl);
    fixture::addCashDoc(db, id, "4", QDate(2024, 2, 3), QVariant(), 20 * zl, 320 * zl, 300 * zl);
    fixture::addCashDoc(db, id, "5", QDate(2024, 2, 10), 10 * zl, QVariant(), 300 * zl, 310 * zl);
    db.execute("UPDATE kadok SET Numrap = CASE WHEN Numer IN ('1', '2') THEN '1' WHEN Numer = '3' THEN '2' ELSE '3' END "
               "WHERE Indrka = ?",
               {id});
    const auto report = [&](const QString &n, int month, qint64 p, const QVariant &wn, const QVariant &ma, qint64 k) {
        db.execute("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SumaWn, SumaMa, SaldoKonc, Indoso, "
                   "Datazap) VALUES (?, ?, ?, ?, 2024, ?, ?, ?, ?, 'AD', '2024-02-28 10:00:00')",
                   {id, n, QDate(2024, month, 28), month, p * zl, wn, ma, k * zl});
    };
    report("1", 1, 50, 30 * zl, 100 * zl, 120);
    report("2", 1, 120, QVariant(), 200 * zl, 320);
    report("3", 2, 320, 20 * zl, 10 * zl, 310);
}

// The rules recomputed in plain SQL; the names of those the register breaks.
QStringList niezgodnosci(platform::db::Database &db, qint32 id)
{
    const QString poprzedni = QStringLiteral(
        "(SELECT p.SaldoKonc FROM %1 p WHERE p.Indrka = x.Indrka AND (p.rok < x.rok OR (p.rok = x.rok AND "
        "(p.miesiac < x.miesiac OR (p.miesiac = x.miesiac AND Val(p.Numer) < Val(x.Numer))))) "
        "ORDER BY p.rok DESC, p.miesiac DESC, Val(p.Numer) DESC LIMIT 1)");
    const QList<QPair<QString, QString>> rules{
        {"saldo dokumentu", "SELECT count(*) FROM kadok x WHERE Indrka = ? AND (SaldoKonc IS NULL OR SaldoKonc <> "
                            "ifnull(SaldoPocz, 0) - ifnull(Wn, 0) + ifnull(Ma, 0))"},
        {"łańcuch dokumentów", "SELECT count(*) FROM kadok x WHERE Indrka = ? AND " + poprzedni.arg("kadok")
                                   + " IS NOT NULL AND SaldoPocz <> " + poprzedni.arg("kadok")},
        {"sumy raportów", "SELECT count(*) FROM karap x WHERE Indrka = ? AND (ifnull(SumaWn, 0) <> (SELECT "
                          "ifnull(sum(Wn), 0) FROM kadok k WHERE k.Indrka = x.Indrka AND k.Numrap = x.Numer) OR "
                          "ifnull(SumaMa, 0) <> (SELECT ifnull(sum(Ma), 0) FROM kadok k WHERE k.Indrka = x.Indrka "
                          "AND k.Numrap = x.Numer))"},
        {"saldo raportu", "SELECT count(*) FROM karap x WHERE Indrka = ? AND ifnull(SaldoKonc, 0) <> SaldoPocz - "
                          "ifnull(SumaWn, 0) + ifnull(SumaMa, 0)"},
        {"łańcuch raportów", "SELECT count(*) FROM karap x WHERE Indrka = ? AND " + poprzedni.arg("karap")
                                 + " IS NOT NULL AND SaldoPocz <> " + poprzedni.arg("karap")},
        {"numery raportów", "SELECT count(*) FROM kadok x WHERE Indrka = ? AND ifnull(Numrap, '') <> '' AND NOT "
                            "EXISTS (SELECT 1 FROM karap r WHERE r.Indrka = x.Indrka AND r.Numer = x.Numrap)"},
        {"raport a dokumenty", "SELECT count(*) FROM karap x WHERE Indrka = ? AND SaldoPocz <> (SELECT k.SaldoPocz "
                               "FROM kadok k WHERE k.Indrka = x.Indrka AND k.Numrap = x.Numer ORDER BY k.rok, "
                               "k.miesiac, Val(k.Numer), k.Numer LIMIT 1)"}};
    QStringList broken;
    for (const auto &[name, sql] : rules)
        if (db.scalar(sql, {id}).toLongLong() != 0)
            broken << name;
    return broken;
}

// The register's rows as text, to see that nothing changed.
QString zrzut(platform::db::Database &db, qint32 id)
{
    QString s;
    for (const char *sql : {"SELECT Numer, SaldoPocz, SaldoKonc, Numrap FROM kadok WHERE Indrka = ? ORDER BY Numer",
                            "SELECT Numer, SaldoPocz, SumaWn, SumaMa, SaldoKonc FROM karap WHERE Indrka = ? ORDER BY "
                            "Numer"}) {
        const auto rs = db.snapshot(QString::fromUtf8(sql), {id});
        for (const auto &row : rs.rows())
            for (const QVariant &v : row)
                s += v.toString() + QLatin1Char(';');
    }
    return s;
}

// A register with automatic daily reports, one report a day, from an
// opening balance of 50:
//   KP 1 (5 Jan)  +100: 50 -> 150    report 1
//   KP 2 (6 Jan)   +30: 150 -> 180   report 2
//   KP 3 (6 Jan)   +20: 180 -> 200   report 2   (report 2: 150, Ma 50, 200)
//   KP 4 (20 Jan)  +10: 200 -> 210   report 3
void rejestrDzienny(platform::db::Database &db, qint32 id)
{
    db.execute("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumSzablon, AutoRaport) VALUES (?, 'Kasa dzienna', 1, "
               "'Numer', 1)",
               {id});
    fixture::addCashDoc(db, id, "1", QDate(2024, 1, 5), 100 * zl, QVariant(), 50 * zl, 150 * zl);
    fixture::addCashDoc(db, id, "2", QDate(2024, 1, 6), 30 * zl, QVariant(), 150 * zl, 180 * zl);
    fixture::addCashDoc(db, id, "3", QDate(2024, 1, 6), 20 * zl, QVariant(), 180 * zl, 200 * zl);
    fixture::addCashDoc(db, id, "4", QDate(2024, 1, 20), 10 * zl, QVariant(), 200 * zl, 210 * zl);
    db.execute("UPDATE kadok SET Numrap = CASE Numer WHEN '1' THEN '1' WHEN '4' THEN '3' ELSE '2' END WHERE Indrka = ?",
               {id});
    const auto report = [&](const QString &n, int day, qint64 p, qint64 ma, qint64 k) {
        db.execute("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, Dataod, Datado, SaldoPocz, SumaMa, SaldoKonc, "
                   "Indoso, Datazap) VALUES (?, ?, ?, 1, 2024, ?, ?, ?, ?, ?, 'AD', '2024-01-31 10:00:00')",
                   {id, n, QDate(2024, 1, day), QDate(2024, 1, day), QDate(2024, 1, day), p * zl, ma * zl, k * zl});
    };
    report("1", 5, 50, 100, 150);
    report("2", 6, 150, 50, 200);
    report("3", 20, 200, 10, 210);
}

// "document:report:day of the report" of each document.
QStringList raportyDokumentow(platform::db::Database &db, qint32 id)
{
    QStringList out;
    const auto rs = db.snapshot("SELECT k.Numer, ifnull(k.Numrap, 'null'), ifnull(r.Data, 'brak') FROM kadok k "
                                "LEFT JOIN karap r ON r.Indrka = k.Indrka AND r.Numer = k.Numrap WHERE k.Indrka = ? "
                                "ORDER BY k.Numer",
                                {id});
    for (const auto &row : rs.rows())
        out << row.at(0).toString() + u':' + row.at(1).toString() + u':' + row.at(2).toString();
    return out;
}

// The cash register `id` current for a scope.
struct Biezacy : fixture::Zalogowany {
    explicit Biezacy(qint32 id) { core::RejestrKasaId = id; }
};

} // namespace

class TstSpojnosc : public QObject {
    Q_OBJECT
private slots:
    void irregularities_data();
    void irregularities();
    void emptyAndCleanRegister();
    void progressBarFollowsTheTest();
    void reportWithoutDocuments();
    void uncheckedBoxSkipsItsStep();
    void registerSwitchedBeforeRepair();
    void repairNeedsEditRight();
    void closedMonthsAskFirst();
    void repairIsAllOrNothing();
    void failedTestIsNotClean();
    void dailyReportsTakeTheirDocumentsBack_data();
    void dailyReportsTakeTheirDocumentsBack();
    void dailyReportBackInItsDay_data();
    void dailyReportBackInItsDay();
    void dialogShot();
    void inputDuringTheTest_data();
    void inputDuringTheTest();
    void lastStretchSteps();
    void inputDuringTheLastStretch();
    void inputDuringTheRepair();
};

void TstSpojnosc::irregularities_data()
{
    QTest::addColumn<QString>("psuj");
    QTest::addColumn<QStringList>("uwagi");
    QTest::addColumn<QStringList>("zlamane");
    QTest::newRow("saldo końcowe dokumentu")
        << "UPDATE kadok SET SaldoKonc = SaldoKonc + 10000 WHERE Numer = '2'"
        << QStringList{"KW 2 - błąd sald dokumentu (Pocz + Ma - Wn <> Konc)"}
        << QStringList{"saldo dokumentu", "łańcuch dokumentów"};
    QTest::newRow("saldo początkowe dokumentu")
        << "UPDATE kadok SET SaldoPocz = SaldoPocz + 50000 WHERE Numer = '3'"
        << QStringList{"KP 3 - błąd salda początkowego", "KP 3 - błąd sald dokumentu (Pocz + Ma - Wn <> Konc)",
                       "KW 4 - błąd salda początkowego",
                       "RK 2 - błąd salda początkowego raportu (Pocz <> Pocz pierwszego dokumentu)"}
        << QStringList{"saldo dokumentu", "łańcuch dokumentów", "raport a dokumenty"};
    QTest::newRow("sumy raportu")
        << "UPDATE karap SET SumaMa = SumaMa + 10000 WHERE Numer = '2'"
        << QStringList{"RK 2 - błąd sum Wn, Ma dokumentów w raporcie kasowym", "RK 2 - błąd sald raportu kasowego",
                       "RK 3 - błąd salda początkowego raportu"}
        << QStringList{"sumy raportów", "saldo raportu"};
    QTest::newRow("tylko saldo końcowe raportu")
        << "UPDATE karap SET SaldoKonc = SaldoKonc + 10000 WHERE Numer = '1'"
        << QStringList{"RK 1 - błąd sald raportu kasowego"} << QStringList{"saldo raportu", "łańcuch raportów"};
    QTest::newRow("saldo początkowe raportu")
        << "UPDATE karap SET SaldoPocz = 0 WHERE Numer = '3'"
        << QStringList{"RK 3 - błąd salda początkowego raportu",
                       "RK 3 - błąd salda początkowego raportu (Pocz <> Pocz pierwszego dokumentu)",
                       "RK 3 - błąd sald raportu kasowego"}
        << QStringList{"saldo raportu", "łańcuch raportów", "raport a dokumenty"};
    // A report whose balances agree with its sums and the report before it
    // carries on, but not with its documents: the repair rebuilds the
    // reports' balances from the documents instead of carrying the wrong
    // balance on to every later report.
    QTest::newRow("saldo raportu inne niż dokumentów")
        << "UPDATE karap SET SaldoPocz = SaldoPocz + 10000, SaldoKonc = SaldoKonc + 10000 WHERE Numer = '1'"
        << QStringList{"RK 1 - błąd salda początkowego raportu (Pocz <> Pocz pierwszego dokumentu)",
                       "RK 2 - błąd salda początkowego raportu"}
        << QStringList{"łańcuch raportów", "raport a dokumenty"};
    QTest::newRow("numer nieistniejącego raportu")
        << "UPDATE kadok SET Numrap = '9' WHERE Numer = '5'"
        << QStringList{"RK 3 - błąd sum Wn, Ma dokumentów w raporcie kasowym",
                       "KP 5 - wskazanie do nieistniejącego raportu nr 9"}
        << QStringList{"sumy raportów", "numery raportów"};
}

void TstSpojnosc::irregularities()
{
    QFETCH(QString, psuj);
    QFETCH(QStringList, uwagi);
    QFETCH(QStringList, zlamane);
    RegFormsEnv f;
    rejestr(f.db(), 1);
    rejestr(f.db(), 2);
    QVERIFY(niezgodnosci(f.db(), 1).isEmpty());
    f.db().execute(psuj + " AND Indrka = 1");
    const QString drugi = zrzut(f.db(), 2);
    QCOMPARE(niezgodnosci(f.db(), 1), zlamane);

    const SpojnoscWynik test = TestWykonaj(f.db(), 1, {});
    QVERIFY(test.wykonany);
    QCOMPARE(test.uwagi, uwagi);

    QCOMPARE(Napraw(f.db(), test, {}, f.ask), WynikNaprawy::Naprawiono);
    QCOMPARE(f.ask.pytania, QStringList{kPytanieNaprawa});
    QCOMPARE(niezgodnosci(f.db(), 1), QStringList());
    QCOMPARE(fixture::cashReportFindings(f.db(), 1), QStringList());
    QVERIFY(TestWykonaj(f.db(), 1, {}).czysty());
    // The first document keeps its opening balance; the other register is untouched.
    QCOMPARE(f.scalar("SELECT SaldoPocz FROM kadok WHERE Indrka = 1 AND Numer = '1'").toLongLong(), 50 * zl);
    QCOMPARE(zrzut(f.db(), 2), drugi);
    QVERIFY(f.errors.shown.empty());
}

void TstSpojnosc::emptyAndCleanRegister()
{
    RegFormsEnv f;
    f.db().execute("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumSzablon) VALUES (1, 'Pusta', 1, 'Numer')");
    rejestr(f.db(), 2);
    for (qint32 id : {1, 2}) {
        Biezacy b(id);
        dlgTestSpojnosci dlg(f.db());
        dlg.show();
        QVERIFY(dlg.cbsaldakasy->isChecked() && dlg.cbsaldaraportow->isChecked() && dlg.cbraporty->isChecked());
        QVERIFY(!dlg.cmdNapraw->isEnabled());
        QTest::mouseClick(dlg.cmdSprawdz, Qt::LeftButton);
        QCOMPARE(dlg.txtOpis->toPlainText(), QString("Nie znaleziono nieprawidłowości."));
        QVERIFY(!dlg.cmdNapraw->isEnabled());
        QCOMPARE(dlg.pBar->value(), 0);
    }
}

namespace {
// The values a progress bar showed on the screen, in order.
class PaintedValues : public QObject {
public:
    explicit PaintedValues(QProgressBar *bar) : m_bar(bar) { bar->installEventFilter(this); }
    QList<int> values;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_bar && e->type() == QEvent::Paint && (values.isEmpty() || values.last() != m_bar->value()))
            values << m_bar->value();
        return false;
    }

private:
    QProgressBar *m_bar;
};
} // namespace

// Seen once as a bar that jumped from empty to full: the test of a register
// of 400 documents shows its progress as it goes.
void TstSpojnosc::progressBarFollowsTheTest()
{
    RegFormsEnv f;
    Biezacy b(1);
    f.db().execute("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumSzablon) VALUES (1, 'Kasa', 1, 'Numer')");
    qint64 saldo = 0;
    platform::db::Transaction t(f.db());
    for (int i = 1; i <= 400; ++i) {
        fixture::addCashDoc(f.db(), 1, QString::number(i), QDate(2024, 1, 1 + i % 28), 10 * zl, QVariant(), saldo,
                            saldo + 10 * zl);
        saldo += 10 * zl;
    }
    t.commit();
    dlgTestSpojnosci dlg(f.db());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    PaintedValues painted(dlg.pBar);
    QTest::mouseClick(dlg.cmdSprawdz, Qt::LeftButton);
    // The bar climbs through the test in many visible steps and is empty
    // again at its end.
    QVERIFY2(painted.values.size() > 20, qPrintable(QString::number(painted.values.size())));
    QCOMPARE(painted.values.last(), 0);
    QVERIFY(std::is_sorted(painted.values.begin(), painted.values.end() - 1));
    QVERIFY(painted.values.at(painted.values.size() - 2) > dlg.pBar->maximum() * 9 / 10);
}

void TstSpojnosc::reportWithoutDocuments()
{
    RegFormsEnv f;
    rejestr(f.db(), 1);
    // Report 3 loses its documents: its sums go, stored as missing values.
    f.db().execute("UPDATE kadok SET Numrap = NULL WHERE Numer IN ('4', '5')");
    const SpojnoscWynik test = TestWykonaj(f.db(), 1, {});
    QCOMPARE(test.uwagi, QStringList{"RK 3 - błąd sum Wn, Ma dokumentów w raporcie kasowym"});
    QCOMPARE(Napraw(f.db(), test, {}, f.ask), WynikNaprawy::Naprawiono);
    const auto rs = f.db().snapshot("SELECT SumaWn, SumaMa, SaldoKonc FROM karap WHERE Numer = '3'");
    QVERIFY(rs.isNull("SumaWn"));
    QVERIFY(rs.isNull("SumaMa"));
    QCOMPARE(rs.integer("SaldoKonc"), 320 * zl);
    QVERIFY(TestWykonaj(f.db(), 1, {}).czysty());
}

void TstSpojnosc::uncheckedBoxSkipsItsStep()
{
    RegFormsEnv f;
    Biezacy b(1);
    rejestr(f.db(), 1);
    f.db().execute("UPDATE kadok SET SaldoKonc = 0 WHERE Numer = '2'");
    f.db().execute("UPDATE karap SET SumaWn = 0 WHERE Numer = '1'");
    dlgTestSpojnosci dlg(f.db());
    dlg.show();
    dlg.cmdSprawdz_Click();
    QVERIFY(dlg.cmdNapraw->isEnabled());
    dlg.cbsaldaraportow->setChecked(false);
    QTest::mouseClick(dlg.cmdNapraw, Qt::LeftButton);
    QCOMPARE(niezgodnosci(f.db(), 1), (QStringList{"sumy raportów", "saldo raportu"}));
    // The test after the repair lists what is left, with its box unticked: nothing.
    QCOMPARE(dlg.txtOpis->toPlainText(), QString("Nie znaleziono nieprawidłowości."));
    dlg.cbsaldaraportow->setChecked(true);
    dlg.cmdSprawdz_Click();
    QCOMPARE(dlg.txtOpis->toPlainText(), QString("RK 1 - błąd sum Wn, Ma dokumentów w raporcie kasowym\n"
                                                 "RK 1 - błąd sald raportu kasowego\n"
                                                 "RK 2 - błąd salda początkowego raportu\n"));
}

void TstSpojnosc::registerSwitchedBeforeRepair()
{
    RegFormsEnv f;
    rejestr(f.db(), 1);
    rejestr(f.db(), 2);
    f.db().execute("UPDATE kadok SET SaldoKonc = 0 WHERE Numer = '3'");   // both registers
    Biezacy b(1);
    dlgTestSpojnosci dlg(f.db());
    dlg.show();
    dlg.cmdSprawdz_Click();
    QVERIFY(dlg.cmdNapraw->isEnabled());
    QCOMPARE(dlg.ostatniTest().rejestr, 1);
    // The user picks another cash register in the main window.
    core::RejestrKasaId = 2;
    dlg.RejestrChange();
    QVERIFY(!dlg.cmdNapraw->isEnabled());
    const QString przed1 = zrzut(f.db(), 1), przed2 = zrzut(f.db(), 2);
    dlg.cmdNapraw_Click();
    QCOMPARE(f.ask.texts(), QStringList{"Bieżący rejestr kasowy zmienił się od ostatniego testu. Sprawdź rejestr "
                                        "ponownie i spróbuj ponownie."});
    QCOMPARE(zrzut(f.db(), 1), przed1);
    QCOMPARE(zrzut(f.db(), 2), przed2);
    // Back on the tested register the repair is offered again after a test,
    // and repairs that register alone.
    core::RejestrKasaId = 1;
    dlg.cmdSprawdz_Click();
    dlg.cmdNapraw_Click();
    QVERIFY(niezgodnosci(f.db(), 1).isEmpty());
    QCOMPARE(zrzut(f.db(), 2), przed2);
}

void TstSpojnosc::repairNeedsEditRight()
{
    RegFormsEnv f(QStringLiteral("P"));
    rejestr(f.db(), 1);
    f.db().execute("UPDATE kadok SET SaldoKonc = 0 WHERE Numer = '3'");
    const QString przed = zrzut(f.db(), 1);
    const SpojnoscWynik test = TestWykonaj(f.db(), 1, {});
    QCOMPARE(Napraw(f.db(), test, {}, f.ask), WynikNaprawy::Odmowa);
    QVERIFY(f.ask.pytania.isEmpty());
    QCOMPARE(f.ask.texts().size(), 1);
    QCOMPARE(zrzut(f.db(), 1), przed);
}

void TstSpojnosc::closedMonthsAskFirst()
{
    RegFormsEnv f;
    rejestr(f.db(), 1);
    f.db().execute("UPDATE kadok SET wskzam = 1 WHERE miesiac = 1");
    f.db().execute("UPDATE kadok SET SaldoKonc = 0 WHERE Numer = '2'");
    const QString przed = zrzut(f.db(), 1);
    const SpojnoscWynik test = TestWykonaj(f.db(), 1, {});
    f.ask.odpowiedzi = {true, false};
    QCOMPARE(Napraw(f.db(), test, {}, f.ask), WynikNaprawy::Odmowa);
    QCOMPARE(f.ask.pytania.size(), 2);
    QVERIFY(f.ask.pytania[1].startsWith("Naprawa zmieni dokumenty lub raporty kasowe zamkniętych miesięcy (1)."));
    QCOMPARE(zrzut(f.db(), 1), przed);
    f.ask.odpowiedzi = {true, true};
    QCOMPARE(Napraw(f.db(), test, {}, f.ask), WynikNaprawy::Naprawiono);
    QVERIFY(niezgodnosci(f.db(), 1).isEmpty());
    // Rows of open months alone: no second question.
    f.db().execute("UPDATE kadok SET SaldoKonc = 0 WHERE Numer = '5'");
    f.ask.pytania.clear();
    QCOMPARE(Napraw(f.db(), TestWykonaj(f.db(), 1, {}), {}, f.ask), WynikNaprawy::Naprawiono);
    QCOMPARE(f.ask.pytania, QStringList{kPytanieNaprawa});
}

void TstSpojnosc::repairIsAllOrNothing()
{
    RegFormsEnv f;
    rejestr(f.db(), 1);
    f.db().execute("UPDATE kadok SET SaldoPocz = 0 WHERE Numer = '3'");
    f.db().execute("UPDATE karap SET SumaMa = 0 WHERE Numer = '2'");
    const QString przed = zrzut(f.db(), 1);
    const SpojnoscWynik test = TestWykonaj(f.db(), 1, {});
    QVERIFY(test.bladSaldDok && test.bladSumRap);
    // The reports refuse to change after the documents were recomputed.
    f.db().execute("CREATE TEMP TRIGGER bez_zmian BEFORE UPDATE ON karap BEGIN SELECT RAISE(ABORT, 'zablokowany'); END");
    QCOMPARE(Napraw(f.db(), test, {}, f.ask), WynikNaprawy::Blad);
    QCOMPARE(f.errors.procedures(), QStringList{"Napraw"});
    QCOMPARE(zrzut(f.db(), 1), przed);
    QVERIFY(!f.db().inTransaction());
}

void TstSpojnosc::failedTestIsNotClean()
{
    RegFormsEnv f;
    Biezacy b(1);
    rejestr(f.db(), 1);
    // An amount whose balance cannot be computed stops the test.
    f.db().execute("UPDATE kadok SET SaldoPocz = 9223372036854775000 WHERE Numer = '3'");
    dlgTestSpojnosci dlg(f.db());
    dlg.show();
    dlg.cmdSprawdz_Click();
    QCOMPARE(f.errors.procedures(), QStringList{"TestWykonaj"});
    QVERIFY(!dlg.ostatniTest().wykonany);
    const QString opis = dlg.txtOpis->toPlainText();
    QVERIFY(!opis.contains("Nie znaleziono"));
    QVERIFY2(opis.contains("Test nie został wykonany w całości"), qPrintable(opis));
    QVERIFY(!dlg.cmdNapraw->isEnabled());
}

// In a register with automatic daily reports a document outside every report
// blocks each later save, so the test finds it and the repair puts it into
// the report of its day (made when the day has none) instead of leaving it
// outside: afterwards the register is sound and the reports agree with the
// documents.
void TstSpojnosc::dailyReportsTakeTheirDocumentsBack_data()
{
    QTest::addColumn<QString>("psuj");
    QTest::addColumn<QStringList>("uwagi");
    const QString suma2 = "RK 2 - błąd sum Wn, Ma dokumentów w raporcie kasowym";
    QTest::newRow("dokument bez numeru raportu")
        << "UPDATE kadok SET Numrap = NULL WHERE Numer = '3'"
        << QStringList{suma2, "KP 3 - dokument nie należy do dziennego raportu kasowego"};
    QTest::newRow("numer nieistniejącego raportu")
        << "UPDATE kadok SET Numrap = '9' WHERE Numer = '3'"
        << QStringList{suma2, "KP 3 - wskazanie do nieistniejącego raportu nr 9"};
    QTest::newRow("raport dnia usunięty")
        << "DELETE FROM karap WHERE Numer = '3'" << QStringList{"KP 4 - wskazanie do nieistniejącego raportu nr 3"};
    QTest::newRow("dzień bez raportu i bez numeru")
        << "DELETE FROM karap WHERE Numer = '3'; UPDATE kadok SET Numrap = NULL WHERE Numer = '4'"
        << QStringList{"KP 4 - dokument nie należy do dziennego raportu kasowego"};
    QTest::newRow("dwa dni bez raportów")
        << "DELETE FROM karap WHERE Numer IN ('2', '3'); UPDATE kadok SET Numrap = NULL WHERE Numer <> '1'"
        << QStringList{"KP 2 - dokument nie należy do dziennego raportu kasowego",
                       "KP 3 - dokument nie należy do dziennego raportu kasowego",
                       "KP 4 - dokument nie należy do dziennego raportu kasowego"};
}

void TstSpojnosc::dailyReportsTakeTheirDocumentsBack()
{
    QFETCH(QString, psuj);
    QFETCH(QStringList, uwagi);
    RegFormsEnv f;
    rejestrDzienny(f.db(), 1);
    const QStringList zdrowy = raportyDokumentow(f.db(), 1);
    QCOMPARE(zdrowy, (QStringList{"1:1:2024-01-05", "2:2:2024-01-06", "3:2:2024-01-06", "4:3:2024-01-20"}));
    QVERIFY(TestWykonaj(f.db(), 1, {}).czysty());
    for (const QString &sql : psuj.split(u';'))
        f.db().execute(sql);

    const SpojnoscWynik test = TestWykonaj(f.db(), 1, {});
    QCOMPARE(test.uwagi, uwagi);
    QCOMPARE(Napraw(f.db(), test, {}, f.ask), WynikNaprawy::Naprawiono);
    QCOMPARE(raportyDokumentow(f.db(), 1), zdrowy);
    QCOMPARE(niezgodnosci(f.db(), 1), QStringList());
    QCOMPARE(fixture::cashReportFindings(f.db(), 1), QStringList());
    QVERIFY(TestWykonaj(f.db(), 1, {}).czysty());
    // The save no longer refuses every new document.
    QVERIFY(!cash::DokumentyBezRaportu(f.db(), 1));
    QCOMPARE(f.scalar("SELECT SaldoKonc FROM karap WHERE Numer = '3'").toLongLong(), 210 * zl);
    QVERIFY(f.errors.shown.empty());
}

// A day of a register with automatic daily reports loses its report and
// its documents their report number. The repair gives the day its report
// in the day's place among the reports (taking the missing number, or
// renumbering the later reports and saying so before it stores anything),
// so the register passes its test and takes the next day's document.
void TstSpojnosc::dailyReportBackInItsDay_data()
{
    QTest::addColumn<QString>("psuj");
    QTest::addColumn<QStringList>("przenumerowane");
    QTest::addColumn<QStringList>("raporty");   // "document:report:day" after the repair; empty: as before
    QTest::addColumn<QString>("nastepny");      // the next day's report
    const auto usun = [](const char *numer, const char *dokumenty) {
        return QStringLiteral("DELETE FROM karap WHERE Numer = '%1';UPDATE kadok SET Numrap = NULL WHERE Numer IN (%2)")
            .arg(QString::fromLatin1(numer), QString::fromLatin1(dokumenty));
    };
    const QString piaty = QStringLiteral("5/12/24");
    QTest::newRow("pierwszy dzień") << usun("1/12/24", "'1'") << QStringList() << QStringList() << piaty;
    QTest::newRow("środkowy dzień") << usun("3/12/24", "'3', '4'") << QStringList() << QStringList() << piaty;
    QTest::newRow("ostatni dzień") << usun("4/12/24", "'5'") << QStringList() << QStringList() << piaty;
    // No number is free between the day before and the day after.
    QTest::newRow("bez wolnego numeru")
        << usun("3/12/24", "'3', '4'")
               + ";UPDATE karap SET Numer = '3/12/24' WHERE Numer = '4/12/24'"
                 ";UPDATE kadok SET Numrap = '3/12/24' WHERE Numrap = '4/12/24'"
        << QStringList{QStringLiteral("3/12/24 → 4/12/24")} << QStringList() << piaty;
    // The day's report made under the next number, after a later day's
    // report (as an earlier repair left it): the reports change numbers.
    QTest::newRow("raport dnia po późniejszym")
        << QStringLiteral("UPDATE karap SET Numer = '5/12/24' WHERE Numer = '3/12/24';"
                          "UPDATE kadok SET Numrap = '5/12/24' WHERE Numrap = '3/12/24'")
        << QStringList{QStringLiteral("5/12/24 → 4/12/24"), QStringLiteral("4/12/24 → 5/12/24")}
        << QStringList{"1:1/12/24:2024-12-10", "2:2/12/24:2024-12-11", "3:4/12/24:2024-12-12",
                       "4:4/12/24:2024-12-12", "5:5/12/24:2024-12-14"}
        << QStringLiteral("6/12/24");
}

void TstSpojnosc::dailyReportBackInItsDay()
{
    QFETCH(QString, psuj);
    QFETCH(QStringList, przenumerowane);
    QFETCH(QStringList, raporty);
    QFETCH(QString, nastepny);
    RegFormsEnv f;
    Biezacy b(1);
    platform::db::Database &db = f.db();
    for (int m = 1; m <= 12; ++m)
        db.execute("INSERT INTO dboko (miesiac, rok) VALUES (?, 2024)", {m});
    db.execute("INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (1, 'Wpłata', 'KP'), (2, 'Wypłata', 'KW')");
    db.execute("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumSzablon, AutoRaport) VALUES (1, 'Kasa dzienna', 1, "
               "'Numer/Miesiąc/Rok[2]', 1)");
    cash::RejestrKasy rejestr;
    rejestr.id = 1;
    rejestr.numAuto = true;
    rejestr.autoRaport = true;
    Money saldo = Money::fromUnits(500);
    const auto zapisz = [&](const char *numer, int dzien, qint64 kwota) {
        cash::DokumentKasowy d;
        d.numer = QString::fromLatin1(numer);
        d.data = QDate(2024, 12, dzien);
        d.rodzaj = kwota > 0 ? cash::kKP : cash::kKW;
        d.indopk = kwota > 0 ? 1 : 2;
        d.kwota = Money::fromUnits(qAbs(kwota));
        d.saldoPocz = saldo;
        d.dotyczy = QStringLiteral("Zaliczka");
        cash::ZapisDokumentuWynik w;
        cash::ZapiszDokument(db, d, rejestr, QStringLiteral("JK"), f.ask, w);
        saldo += Money::fromUnits(kwota);
        return w.stan;
    };
    // Reports 1/12/24 (10.12), 2 (11.12), 3 (12.12, two documents), 4 (14.12).
    for (const auto &[numer, dzien, kwota] : {std::tuple("1", 10, 100), std::tuple("2", 11, 50),
                                              std::tuple("3", 12, 30), std::tuple("4", 12, -20),
                                              std::tuple("5", 14, 10)})
        QCOMPARE(zapisz(numer, dzien, kwota), cash::ZapisDokumentuWynik::Zapisany);
    const QStringList zdrowy{"1:1/12/24:2024-12-10", "2:2/12/24:2024-12-11", "3:3/12/24:2024-12-12",
                             "4:3/12/24:2024-12-12", "5:4/12/24:2024-12-14"};
    QCOMPARE(raportyDokumentow(db, 1), zdrowy);
    for (const QString &sql : psuj.split(u';'))
        db.execute(sql);

    dlgTestSpojnosci dlg(db);
    dlg.show();
    dlg.cmdSprawdz->click();
    QVERIFY(dlg.cmdNapraw->isEnabled());
    f.ask.shown.clear();
    dlg.cmdNapraw->click();
    QCOMPARE(dlg.txtOpis->toPlainText(), QStringLiteral("Nie znaleziono nieprawidłowości."));
    QCOMPARE(raportyDokumentow(db, 1), raporty.isEmpty() ? zdrowy : raporty);
    QCOMPARE(niezgodnosci(db, 1), QStringList());
    // The renumbered reports are named in the last message, before the end.
    QStringList komunikaty;
    for (const Pokazany &p : f.ask.shown)
        if (p.icon == core::MessageBox::Information)
            komunikaty << p.text;
    if (przenumerowane.isEmpty()) {
        QCOMPARE(komunikaty, QStringList());
    } else {
        QCOMPARE(komunikaty.size(), 1);
        for (const QString &z : przenumerowane)
            QVERIFY2(komunikaty.front().contains(z), qPrintable(komunikaty.front()));
    }
    // The next day's document is taken into a new report after the others.
    QCOMPARE(zapisz("6", 15, 5), cash::ZapisDokumentuWynik::Zapisany);
    QCOMPARE(raportyDokumentow(db, 1).last(), QStringLiteral("6:") + nastepny + QStringLiteral(":2024-12-15"));
    QVERIFY(TestWykonaj(db, 1, {}).czysty());
    QVERIFY(f.errors.shown.empty());
}

void TstSpojnosc::dialogShot()
{
    RegFormsEnv f;
    Biezacy b(1);
    rejestr(f.db(), 1);
    f.db().execute("UPDATE kadok SET Numrap = '7' WHERE Numer = '5'");
    dlgTestSpojnosci dlg(f.db());
    dlg.show();
    dlg.cmdSprawdz_Click();
    QVERIFY(dlg.cmdNapraw->isEnabled());
    shot(&dlg, "dlgTestSpojnosci");
}

void TstSpojnosc::inputDuringTheTest_data()
{
    QTest::addColumn<QString>("wejscie");     // what the user gives as the test starts
    QTest::addColumn<QString>("wynik");       // what the window says at the end
    QTest::addColumn<bool>("otwarte");        // the window is still open
    const QString czysty = QStringLiteral("Nie znaleziono nieprawidłowości.");
    const QString przerwany = QStringLiteral("Test został przerwany. Sprawdź rejestr ponownie.");
    QTest::newRow("Sprawdź jeszcze raz") << "Sprawdź" << czysty << true;
    QTest::newRow("Esc") << "Esc" << przerwany << true;
    QTest::newRow("Anuluj") << "Anuluj" << przerwany << false;
    QTest::newRow("zamknięcie okna") << "zamknij" << przerwany << false;
}

// The test is long work: a click or a key given while it runs, through the
// window system as a user's arrive, is not run afterwards (a second click
// on "Sprawdź" starts no second test); Esc stops it, and so do "Anuluj" and
// the close box, which then close the window. A stopped test says so and
// offers no repair.
void TstSpojnosc::inputDuringTheTest()
{
    QFETCH(QString, wejscie);
    QFETCH(QString, wynik);
    QFETCH(bool, otwarte);
    RegFormsEnv f;
    rejestr(f.db(), 1);
    f.db().execute("UPDATE kadok SET SaldoKonc = 0 WHERE Numer = '5'");
    Biezacy b(1);
    dlgTestSpojnosci dlg(f.db());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.cbsaldakasy->setChecked(false);
    int testow = 0;
    connect(dlg.txtOpis, &QPlainTextEdit::textChanged, &dlg, [&] {
        if (dlg.txtOpis->toPlainText() != QStringLiteral("Sprawdzanie sald raportów..."))
            return;
        // The user's input, given as the test shows its first step, arrives
        // as soon as the test lets the screen catch up.
        if (++testow == 1)
            QTimer::singleShot(0, &dlg, [&] {
                if (wejscie == QStringLiteral("Sprawdź"))
                    fixture::kliknijOknem(dlg.cmdSprawdz);
                else if (wejscie == QLatin1String("Anuluj"))
                    fixture::kliknijOknem(dlg.cmdZamknij);
                else if (wejscie == QLatin1String("Esc"))
                    fixture::klawiszOknem(&dlg, Qt::Key_Escape);
                else
                    fixture::zamknijOknem(&dlg);
            });
    });
    QVERIFY(fixture::kliknijOknem(dlg.cmdSprawdz));
    QCoreApplication::processEvents();
    QCOMPARE(testow, 1);
    QCOMPARE(dlg.txtOpis->toPlainText(), wynik);
    QCOMPARE(dlg.isVisible(), otwarte);
    QVERIFY(!dlg.cmdNapraw->isEnabled());
    QVERIFY(f.errors.shown.empty());
    if (otwarte) {
        // The window takes a click again: the whole test, its one finding.
        dlg.cbsaldakasy->setChecked(true);
        QVERIFY(fixture::kliknijOknem(dlg.cmdSprawdz));
        QCOMPARE(dlg.txtOpis->toPlainText(), QStringLiteral("KP 5 - błąd sald dokumentu (Pocz + Ma - Wn <> Konc)\n"));
        QVERIFY(dlg.cmdNapraw->isEnabled());
    }
}

// The report check reads every report and document of the register before
// it has a finding: the read steps, so the screen catches up and the user
// may stop it there, however long it lasts.
void TstSpojnosc::lastStretchSteps()
{
    RegFormsEnv f;
    rejestrDzienny(f.db(), 1);
    const QString raporty = QStringLiteral("Sprawdzanie raportów kasowych...");
    SpojnoscOpcje opcje;
    opcje.saldaKasy = false;
    opcje.saldaRaportow = false;
    QString etap;
    int kroki = 0;
    const SpojnoscWynik caly = TestWykonaj(f.db(), 1, opcje, [&](const QString &status, qint64 wartosc, qint64) {
        if (wartosc < 0)
            etap = status;
        else if (etap == raporty)
            ++kroki;
        return true;
    });
    QVERIFY(caly.wykonany);
    // Each report read and each document of the register met on the way.
    QVERIFY2(kroki >= 3 + 4, qPrintable(QString::number(kroki)));
    // Stopped at the first step of the stretch (the user's Esc).
    etap.clear();
    const SpojnoscWynik stop = TestWykonaj(f.db(), 1, opcje, [&](const QString &status, qint64 wartosc, qint64) {
        if (wartosc < 0)
            etap = status;
        return wartosc < 0 || etap != raporty;
    });
    QVERIFY(stop.przerwany);
    QVERIFY(!stop.wykonany);
}

// Input the window system hands over in stages (read, then delivered) while
// the last stretch of the test runs: a second click on "Sprawdź" and a close
// of the program's main window are dropped, however late in the work they
// come through, and Esc stops the test: one test ran, stopped, and every
// window stays open.
void TstSpojnosc::inputDuringTheLastStretch()
{
    RegFormsEnv f;
    rejestrDzienny(f.db(), 1);
    Biezacy b(1);
    QWidget glowne;   // the program's main window
    glowne.resize(300, 200);
    glowne.show();
    QVERIFY(QTest::qWaitForWindowExposed(&glowne));
    dlgTestSpojnosci dlg(f.db());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.cbsaldakasy->setChecked(false);
    dlg.cbsaldaraportow->setChecked(false);
    int testow = 0;
    bool esc = false;
    connect(dlg.txtOpis, &QPlainTextEdit::textChanged, &dlg, [&] {
        if (dlg.txtOpis->toPlainText() != QStringLiteral("Sprawdzanie raportów kasowych..."))
            return;
        if (++testow == 1) {
            esc = true;
            fixture::poEtapach(3, [&] {
                fixture::kliknijOknem(dlg.cmdSprawdz);
                fixture::zamknijOknem(&glowne);
            });
        }
    });
    const auto porzadek = qScopeGuard([] { forms_common::DlugaPraca::KrokTestowy() = {}; });
    // Esc as the window system hands it over, met by the hold as the step
    // lets the screen catch up (a key sent through QTest would also run the
    // event loop here, outside the work's catching up).
    forms_common::DlugaPraca::KrokTestowy() = [&](forms_common::DlugaPraca &) {
        if (!std::exchange(esc, false))
            return;
        QKeyEvent klawisz(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&klawisz);
        QApplication::instance()->notify(dlg.windowHandle(), &klawisz);
    };
    QVERIFY(fixture::kliknijOknem(dlg.cmdSprawdz));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(testow, 1);
    QVERIFY(glowne.isVisible());
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.txtOpis->toPlainText(), QStringLiteral("Test został przerwany. Sprawdź rejestr ponownie."));
    QVERIFY(f.errors.shown.empty());
}

// The repair is held work from its first step: a "Sprawdź", another
// "Napraw" and the close box given while it runs are dropped, the screen
// catches up at its stages, and it runs to its end; the test after it runs
// once.
void TstSpojnosc::inputDuringTheRepair()
{
    RegFormsEnv f;
    rejestr(f.db(), 1);
    f.db().execute("UPDATE kadok SET SaldoPocz = 0 WHERE Numer = '3'");
    f.db().execute("UPDATE karap SET SumaMa = 0 WHERE Numer = '2'");
    Biezacy b(1);
    dlgTestSpojnosci dlg(f.db());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.cmdSprawdz_Click();
    QVERIFY(dlg.cmdNapraw->isEnabled());
    int testow = 0;
    connect(dlg.txtOpis, &QPlainTextEdit::textChanged, &dlg, [&] {
        if (dlg.txtOpis->toPlainText() == QStringLiteral("Sprawdzanie sald dokumentów..."))
            ++testow;
    });
    fixture::WejscieWPracy wejscie(QStringLiteral("Naprawa rejestru"), 2, [&] {
        fixture::kliknijOknem(dlg.cmdSprawdz);
        fixture::kliknijOknem(dlg.cmdNapraw);
        fixture::zamknijOknem(&dlg);
    });
    dlg.cmdNapraw_Click();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // A step at each stage: the documents' balances, the reports' sums.
    QVERIFY2(wejscie.kroki >= 2, qPrintable(QString::number(wejscie.kroki)));
    QCOMPARE(wejscie.prace.size(), 1);
    QCOMPARE(testow, 1);
    QVERIFY(dlg.isVisible());
    QVERIFY(niezgodnosci(f.db(), 1).isEmpty());
    QCOMPARE(dlg.txtOpis->toPlainText(), QStringLiteral("Nie znaleziono nieprawidłowości."));
}

QTEST_MAIN(TstSpojnosc)
#include "tst_spojnosc.moc"
