// Month closing: the period lists of a group, closing the earliest open
// month and reopening the latest closed one over documents and cash
// reports, a register without documents in a closed month (open for it),
// rights, confirmation and a failed write.
#include "registers/forms/dlgZamMies.h"
#include "cash/kasa.h"
#include "cash/zapisdokumentu.h"
#include "fixtures/wejsciewpracy.h"
#include "numbering/numbering.h"
#include "registersfixture.h"
#include "regformsfixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace registers;

namespace {

QStringList items(const QListWidget *l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

void addPeriod(platform::db::Database &db, int month, int year, const QString &name)
{
    db.execute("INSERT INTO dboko (miesiac, rok, nazwa) VALUES (?, ?, ?)", {month, year, name});
}

void addReport(platform::db::Database &db, qint32 id, const QString &number, const QDate &date)
{
    db.execute("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, Indoso, Datazap, wskzam) "
               "VALUES (?, ?, ?, ?, ?, 0, 0, 'AD', '2024-01-01 10:00:00', 0)",
               {id, number, date, date.month(), date.year()});
}

qint32 addBankWithStatement(platform::db::Database &db, const QDate &date)
{
    db.execute("INSERT INTO swrba (nazwa, rodzaj, NumAuto, NumEdycja, NumMiesieczna, NumSzablon) "
               "VALUES ('Bank', 'D', 1, 0, 0, 'Numer')");
    const qint32 id = qint32(db.lastInsertId());
    db.execute("INSERT INTO badok (Indrba, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, Indoso, Datazap, wskzam) "
               "VALUES (?, '1', ?, ?, ?, 0, 0, 'AD', '2024-01-01 10:00:00', 0)",
               {id, date, date.month(), date.year()});
    return id;
}

// Two cash registers with documents in January and February 2024 (the
// second register only in January), a report in January, a bank statement
// in January, periods for January and February only, and a cash document
// in March, which has no period.
struct Company {
    qint32 k1 = 0, k2 = 0, k3 = 0, bank = 0;
    explicit Company(platform::db::Database &db)
    {
        addPeriod(db, 1, 2024, "Styczeń 2024");
        addPeriod(db, 2, 2024, "Luty 2024");
        k1 = fixture::addCashRegister(db, "Numer");
        k2 = fixture::addCashRegister(db, "Numer");
        k3 = fixture::addCashRegister(db, "Numer");   // no documents at all
        fixture::addCashDoc(db, k1, "1", QDate(2024, 1, 3), 10 * 10000);
        fixture::addCashDoc(db, k1, "2", QDate(2024, 1, 9), 10 * 10000);
        fixture::addCashDoc(db, k2, "1", QDate(2024, 1, 4), 10 * 10000);
        fixture::addCashDoc(db, k1, "3", QDate(2024, 2, 1), 10 * 10000);
        fixture::addCashDoc(db, k1, "4", QDate(2024, 3, 1), 10 * 10000);
        addReport(db, k1, "RK 1", QDate(2024, 1, 31));
        bank = addBankWithStatement(db, QDate(2024, 1, 10));
    }
};

std::unique_ptr<dlgZamMies> openDialog(RegFormsEnv &f)
{
    auto dlg = std::make_unique<dlgZamMies>(f.db());
    dlg->show();
    return dlg;
}

} // namespace

class TstMonthClose : public QObject {
    Q_OBJECT
private slots:
    void emptyGroup();
    void closeAndReopen();
    void inputDuringTheClosing();
    void closedMonthWithoutDocuments();
    void partlyFlagged();
    void refusals_data();
    void refusals();
    void failedWriteRollsBack();
};

void TstMonthClose::emptyGroup()
{
    RegFormsEnv f;
    QVERIFY(f.env.isValid());
    auto dlg = openDialog(f);
    QCOMPARE(dlg->windowTitle(), QString("Zamknięcie miesiąca"));
    QCOMPARE(dlg->cmbRejestry->currentText(), QString("Kasa"));
    QCOMPARE(dlg->cmbRejestry->count(), 3);
    QCOMPARE(dlg->lstOtwMies->count(), 0);
    QCOMPARE(dlg->lstZamMies->count(), 0);
    QVERIFY(!dlg->cmdZamknij->isEnabled());
    QVERIFY(!dlg->cmdOtworz->isEnabled());
    QCOMPARE(dlg->cmdZamknij->text(), QString("&Zamknij"));
    QCOMPARE(dlg->cmdOtworz->text(), QString("&Otwórz"));
    QVERIFY(!dlg->Zamknij());
    QVERIFY(f.ask.shown.empty());
}

void TstMonthClose::closeAndReopen()
{
    RegFormsEnv f;
    KontekstTest ctx;
    auto &db = f.db();
    Company c(db);
    auto dlg = openDialog(f);
    // Counts are cash documents only; March has no period and is not listed.
    QCOMPARE(items(dlg->lstOtwMies), QStringList({"1.2024 - Styczeń 2024 [3]", "2.2024 - Luty 2024 [1]"}));
    QCOMPARE(dlg->cmdZamknij->text(), QString("&Zamknij 1.2024 ->"));
    shot(dlg.get(), "dlgZamMies");

    // A row chosen further down changes nothing.
    dlg->lstOtwMies->setCurrentRow(1);
    QTest::mouseClick(dlg->cmdZamknij, Qt::LeftButton);
    QCOMPARE(f.ask.pytania.size(), 1);
    QVERIFY(f.ask.pytania[0].contains("1.2024"));
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE miesiac = 1 AND wskzam <> 0").toInt(), 3);
    QCOMPARE(db.scalar("SELECT count(*) FROM karap WHERE miesiac = 1 AND wskzam <> 0").toInt(), 1);
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE miesiac <> 1 AND wskzam <> 0").toInt(), 0);
    QCOMPARE(db.scalar("SELECT count(*) FROM badok WHERE wskzam <> 0").toInt(), 0);
    QCOMPARE(items(dlg->lstOtwMies), QStringList({"2.2024 - Luty 2024 [1]"}));
    QCOMPARE(items(dlg->lstZamMies), QStringList({"1.2024 - Styczeń 2024 [3]"}));
    QCOMPARE(dlg->cmdZamknij->text(), QString("&Zamknij 2.2024 ->"));
    QCOMPARE(dlg->cmdOtworz->text(), QString("<- &Otwórz 1.2024"));
    QCOMPARE(ctx.zmiany, QStringList({"K"}));

    QVERIFY(dlg->Zamknij());
    QCOMPARE(items(dlg->lstZamMies), QStringList({"2.2024 - Luty 2024 [1]", "1.2024 - Styczeń 2024 [3]"}));
    // Reopening takes the latest closed month, whatever row is chosen.
    dlg->lstZamMies->setCurrentRow(1);
    QTest::mouseClick(dlg->cmdOtworz, Qt::LeftButton);
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE miesiac = 2 AND wskzam <> 0").toInt(), 0);
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE miesiac = 1 AND wskzam <> 0").toInt(), 3);
    QCOMPARE(dlg->cmdOtworz->text(), QString("<- &Otwórz 1.2024"));

    // The bank group has its own lists.
    dlg->cmbRejestry->setCurrentIndex(1);
    dlg->OkresyOdswiez();
    QCOMPARE(items(dlg->lstOtwMies), QStringList({"1.2024 - Styczeń 2024 [1]"}));
    QCOMPARE(items(dlg->lstZamMies), QStringList());
}

// "Zamknij" again, the close box and Esc given while the month's rows are
// flagged are dropped: January closes once, February stays open.
void TstMonthClose::inputDuringTheClosing()
{
    RegFormsEnv f;
    auto &db = f.db();
    Company c(db);
    auto dlg = openDialog(f);
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    fixture::WejscieWPracy wejscie(QStringLiteral("Zamknięcie miesiąca"), 1, [&] {
        fixture::kliknijOknem(dlg->cmdZamknij);
        fixture::zamknijOknem(dlg.get());
        fixture::klawiszOknem(dlg.get(), Qt::Key_Escape);
    });
    fixture::kliknijOknem(dlg->cmdZamknij);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // A step at each table flagged (documents, reports).
    QVERIFY2(wejscie.kroki >= 2, qPrintable(QString::number(wejscie.kroki)));
    QCOMPARE(wejscie.prace.size(), 1);
    QCOMPARE(f.ask.pytania.size(), 1);
    QVERIFY(dlg->isVisible());
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE miesiac = 1 AND wskzam <> 0").toInt(), 3);
    QCOMPARE(db.scalar("SELECT count(*) FROM karap WHERE miesiac = 1 AND wskzam <> 0").toInt(), 1);
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE miesiac = 2 AND wskzam <> 0").toInt(), 0);
    QCOMPARE(items(dlg->lstOtwMies), QStringList({"2.2024 - Luty 2024 [1]"}));
}

void TstMonthClose::closedMonthWithoutDocuments()
{
    RegFormsEnv f;
    auto &db = f.db();
    Company c(db);
    auto dlg = openDialog(f);
    QVERIFY(dlg->Zamknij());
    // Closed where the register has documents of the month; a register
    // without one in it keeps the month open, also one that never had any.
    QVERIFY(ZamknietyRejestr(db, "kadok", "swrka", c.k2, 1, 2024));
    QVERIFY(!ZamknietyRejestr(db, "kadok", "swrka", c.k3, 1, 2024));
    QVERIFY(!ZamknietyRejestr(db, "kadok", "swrka", c.k2, 2, 2024));
    QVERIFY(!ZamknietyRejestr(db, "badok", "swrba", c.bank, 1, 2024));

    // A KP of that month in the empty register is saved, unflagged, and the
    // month shows among the open ones again; closing it flags the new row.
    cash::RejestrKasy rejestr;
    rejestr.id = c.k3;
    rejestr.numAuto = true;
    cash::DokumentKasowy kp;
    kp.numer = QStringLiteral("1");
    kp.data = QDate(2024, 1, 20);
    kp.rodzaj = cash::kKP;
    kp.indopk = 1;
    kp.kwota = platform::Money::fromRaw(50 * 10000);
    kp.dotyczy = QStringLiteral("Wpłata");
    cash::ZapisDokumentuWynik w;
    f.ask.shown.clear();
    cash::ZapiszDokument(db, kp, rejestr, QStringLiteral("JK"), f.ask, w);
    QStringList pokazane;
    for (const auto &k : f.ask.shown)
        pokazane << k.text;
    QVERIFY2(pokazane.isEmpty(), qPrintable(pokazane.join(u'|')));
    QCOMPARE(int(w.stan), int(cash::ZapisDokumentuWynik::Zapisany));
    QCOMPARE(db.scalar("SELECT wskzam FROM kadok WHERE Indrka = ? AND rok = 2024 AND miesiac = 1", {c.k3}).toInt(),
             0);
    dlg->OkresyOdswiez();
    QCOMPARE(items(dlg->lstOtwMies), QStringList({"1.2024 - Styczeń 2024 [1]", "2.2024 - Luty 2024 [1]"}));
    QCOMPARE(items(dlg->lstZamMies), QStringList({"1.2024 - Styczeń 2024 [3]"}));
    QVERIFY(dlg->Zamknij());
    QVERIFY(ZamknietyRejestr(db, "kadok", "swrka", c.k3, 1, 2024));
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE miesiac = 1 AND wskzam = 0").toInt(), 0);
}

void TstMonthClose::partlyFlagged()
{
    RegFormsEnv f;
    auto &db = f.db();
    Company c(db);
    auto dlg = openDialog(f);
    QVERIFY(dlg->Zamknij());
    // A document entered later into the closed month (by another program).
    fixture::addCashDoc(db, c.k3, "1", QDate(2024, 1, 20), 10 * 10000);
    dlg->OkresyOdswiez();
    QCOMPARE(items(dlg->lstOtwMies), QStringList({"1.2024 - Styczeń 2024 [1]", "2.2024 - Luty 2024 [1]"}));
    QCOMPARE(items(dlg->lstZamMies), QStringList({"1.2024 - Styczeń 2024 [3]"}));
    QVERIFY(dlg->Zamknij());
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE miesiac = 1 AND wskzam = 0").toInt(), 0);
}

void TstMonthClose::refusals_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("par");     // the user's list of the cash registers
    QTest::addColumn<QString>("upr");     // what it holds of the first cash register
    QTest::addColumn<bool>("answer");     // the confirmation
    QTest::addColumn<QString>("message"); // the start of what the user is told ("" for the question only)
    QTest::newRow("view-only level") << "P" << "UPRJKswrka" << "" << true << "Nie posiadasz uprawnień do zamykania";
    QTest::newRow("view-only register") << "E+W" << "UPRJKswrka" << "%1p," << true
                                        << "Nie posiadasz uprawnień do zmiany rejestrów: Kasa 1";
    // He locks nothing he cannot see, and is not told its name.
    QTest::newRow("hidden register") << "E+W" << "WYKJKswrka" << "%1," << true
                                     << "Grupa Kasa obejmuje rejestry ukryte przed Tobą, w których są dokumenty "
                                        "miesiąca 1.2024. Miesiąc nie może zostać zamknięty.";
    QTest::newRow("not confirmed") << "E+W" << "UPRJKswrka" << "" << false << "";
}

void TstMonthClose::refusals()
{
    QFETCH(QString, level);
    QFETCH(QString, par);
    QFETCH(QString, upr);
    QFETCH(bool, answer);
    QFETCH(QString, message);
    RegFormsEnv f(level);
    auto &db = f.db();
    Company c(db);
    if (!upr.isEmpty())
        db.execute("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?)", {par, upr.arg(c.k1)});
    f.ask.odpowiedzi = {answer};
    auto dlg = openDialog(f);
    QVERIFY(!dlg->Zamknij());
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE wskzam <> 0").toInt(), 0);
    QCOMPARE(db.scalar("SELECT count(*) FROM dbpar WHERE Indpar LIKE 'ZamMies*'").toInt(), 0);
    if (message.isEmpty()) {
        QCOMPARE(f.ask.pytania.size(), 1);
    } else {
        QVERIFY(f.ask.pytania.isEmpty());
        QCOMPARE(f.ask.shown.size(), std::size_t(1));
        QVERIFY2(f.ask.shown[0].text.startsWith(message), qPrintable(f.ask.shown[0].text));
    }
    QCOMPARE(dlg->lstOtwMies->count(), 2);
}

void TstMonthClose::failedWriteRollsBack()
{
    RegFormsEnv f;
    auto &db = f.db();
    Company c(db);
    db.execute("CREATE TRIGGER tst_karap BEFORE UPDATE ON karap BEGIN SELECT RAISE(ABORT, 'zablokowane'); END");
    auto dlg = openDialog(f);
    QVERIFY(!dlg->Zamknij());
    QCOMPARE(f.errors.procedures(), QStringList({"Zamknięcie miesiąca:Zamknij"}));
    QCOMPARE(db.scalar("SELECT count(*) FROM kadok WHERE wskzam <> 0").toInt(), 0);
    QVERIFY(!ZamknietyRejestr(db, "kadok", "swrka", c.k3, 1, 2024));
    QCOMPARE(dlg->lstZamMies->count(), 0);
}

QTEST_MAIN(TstMonthClose)
#include "tst_monthclose.moc"
