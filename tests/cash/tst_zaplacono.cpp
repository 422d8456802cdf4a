// The paid-amount write-back into the documents of the other programs:
// what each kind counts, rows of every cash and bank register, rounding,
// and the links that write nothing.

#include "cash/zaplacono.h"
#include "kasatest.h"

namespace {

// A cash row of another register linked to a document; amounts in
// ten-thousandths.
void kasa(platform::db::Database &db, qint32 indrka, const QString &numer, const QVariant &ma, const QVariant &wn,
          const QString &rodzaj, qint64 rejestr, const QString &dokument)
{
    fixture::addCashDoc(db, indrka, numer, QDate(2024, 3, 1), ma, wn);
    db.execute(QStringLiteral("UPDATE kadok SET ZRodzaj = ?, ZRejestr = ?, ZNumer = ? WHERE Indrka = ? AND Numer = ?"),
               {rodzaj, rejestr, dokument, indrka, numer});
}

void bank(platform::db::Database &db, int pozycja, const QVariant &ma, const QVariant &wn, const QString &rodzaj,
          qint64 rejestr, const QString &dokument)
{
    db.execute(QStringLiteral("INSERT INTO bapoz (Indrba, Numer, Pozycja, Data, Indopb, Ma, Wn, Dotyczy, Nazkon, "
                              "ZRodzaj, ZRejestr, ZNumer, miesiac, rok) "
                              "VALUES (1, 'W/1', ?, '2024-03-02', 1, ?, ?, '', '', ?, ?, ?, 3, 2024)"),
               {pozycja, ma, wn, rodzaj, rejestr, dokument});
}

} // namespace

class TestZaplacono : public QObject {
    Q_OBJECT
private slots:
    void zaplacono_data();
    void zaplacono();
    void bezZapisu_data();
    void bezZapisu();
};

// Each case: the linked rows, the call, and the paid amount of each of the
// three documents afterwards ("-" for Null: untouched).
void TestZaplacono::zaplacono_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("opcja");
    QTest::addColumn<qint64>("korekta");
    QTest::addColumn<QStringList>("zaplacono");   // fadok, zadok, umrch
    QTest::newRow("KP za sprzedaz") << "kp" << "SPR" << "zapisz" << qint64(0) << QStringList{"100.0000", "-", "-"};
    // A payout pays a sales document back: a correction invoice of a
    // negative value is settled by a KW.
    QTest::newRow("KW oddaje za sprzedaz") << "kw" << "SPR" << "zapisz" << qint64(0)
                                           << QStringList{"-100.0000", "-", "-"};
    // Receipts less payouts; the bank's lines count too.
    QTest::newRow("sprzedaz z kasy i banku") << "mieszane" << "SPR" << "zapisz" << qint64(0)
                                             << QStringList{"115.0000", "-", "-"};
    QTest::newRow("zakup z dwoch kas i banku") << "mieszane" << "ZAK" << "zapisz" << qint64(0)
                                               << QStringList{"-", "45.0000", "-"};
    QTest::newRow("umowa") << "mieszane" << "RUM" << "zapisz" << qint64(0) << QStringList{"-", "-", "45.0000"};
    // The bank statement delete takes its line out before deleting it;
    // "zapisz" ignores the correction.
    QTest::newRow("usun z korekta") << "mieszane" << "ZAK" << "usun" << qint64(-250000)
                                    << QStringList{"-", "20.0000", "-"};
    QTest::newRow("zapisz bez korekty") << "mieszane" << "ZAK" << "zapisz" << qint64(-250000)
                                        << QStringList{"-", "45.0000", "-"};
    QTest::newRow("polowka w dol do parzystej") << "0.125" << "SPR" << "zapisz" << qint64(0)
                                                << QStringList{"0.1200", "-", "-"};
    QTest::newRow("polowka w gore do parzystej") << "0.135" << "SPR" << "zapisz" << qint64(0)
                                                 << QStringList{"0.1400", "-", "-"};
    QTest::newRow("nic nie powiazane") << "brak" << "ZAK" << "zapisz" << qint64(0)
                                       << QStringList{"-", "0.0000", "-"};
}

void TestZaplacono::zaplacono()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, rodzaj);
    QFETCH(QString, opcja);
    QFETCH(qint64, korekta);
    QFETCH(QStringList, zaplacono);
    Kasa k;
    platform::db::Database &db = k.db();
    const QString nr = QStringLiteral("D'1");   // numbers enter as values, quotes and all
    db.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto) VALUES (3, ?, 2000000)"), {nr});
    db.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, WartBrutto) VALUES (3, ?, 2000000)"), {nr});
    db.execute(QStringLiteral("INSERT INTO umrch (Indrum, Numer, WartNetto) VALUES (3, ?, 2000000)"), {nr});
    // A document of the same number in another register is never touched.
    db.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, WartBrutto) VALUES (4, ?, 2000000)"), {nr});
    const qint32 druga = fixture::addCashRegister(db, QStringLiteral("Numer"));
    const qint32 r = k.rejestr.id;
    if (przypadek == "kp")
        kasa(db, r, "1", 1000000, {}, rodzaj, 3, nr);
    else if (przypadek == "kw")
        kasa(db, r, "1", {}, 1000000, rodzaj, 3, nr);
    else if (przypadek == "mieszane") {
        kasa(db, r, "1", 1000000, 100000, rodzaj, 3, nr);
        kasa(db, druga, "1", 500000, 100000, rodzaj, 3, nr);
        bank(db, 1, 100000, 250000, rodzaj, 3, nr);
        kasa(db, r, "2", 9990000, 9990000, rodzaj, 4, nr);   // another register's document
        kasa(db, r, "3", 9990000, 9990000, QStringLiteral("ZAK"), 3, QStringLiteral("D'2"));
    } else if (przypadek == "0.125")
        kasa(db, r, "1", 1250, {}, rodzaj, 3, nr);
    else if (przypadek == "0.135")
        kasa(db, r, "1", 1350, {}, rodzaj, 3, nr);

    QVERIFY(cash::AktualizujZaplacono(db, opcja, rodzaj, 3, nr, Money::fromRaw(korekta)));

    QStringList stan;
    for (const char *t : {"fadok", "zadok", "umrch"}) {
        const QString tabela = QString::fromLatin1(t);
        const platform::db::RecordSet rs = db.snapshot(
            QStringLiteral("SELECT Zaplacono, datazap FROM %1 WHERE Numer = ? AND %2 = 3")
                .arg(tabela, tabela == QLatin1String("fadok") ? QStringLiteral("Indrsp")
                                 : tabela == QLatin1String("zadok") ? QStringLiteral("Indrza")
                                                                    : QStringLiteral("Indrum")),
            {nr});
        if (rs.isNull(QStringLiteral("Zaplacono"))) {
            stan << QStringLiteral("-");
            QVERIFY(rs.isNull(QStringLiteral("datazap")));
        } else {
            stan << Money::fromRaw(rs.integer(QStringLiteral("Zaplacono"))).toPlainString(4);
            QCOMPARE(rs.text(QStringLiteral("datazap")), QDate::currentDate().toString(Qt::ISODate));
        }
    }
    QCOMPARE(stan, zaplacono);
    QVERIFY(db.scalar(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Indrza = 4")).isNull());
}

// Links that settle nothing: nothing is written and the call succeeds.
void TestZaplacono::bezZapisu_data()
{
    QTest::addColumn<QVariant>("rodzaj");
    QTest::addColumn<QVariant>("rejestr");
    QTest::addColumn<QVariant>("numer");
    QTest::newRow("bez rodzaju") << QVariant() << QVariant(3) << QVariant(QStringLiteral("D1"));
    QTest::newRow("pusty rodzaj") << QVariant(QString("")) << QVariant(3) << QVariant(QStringLiteral("D1"));
    QTest::newRow("rodzaj bez rejestru") << QVariant(QStringLiteral("SPR")) << QVariant() << QVariant(QStringLiteral("D1"));
    QTest::newRow("rodzaj bez numeru") << QVariant(QStringLiteral("SPR")) << QVariant(3) << QVariant();
    QTest::newRow("nieznany rodzaj") << QVariant(QStringLiteral("XYZ")) << QVariant(3) << QVariant(QStringLiteral("D1"));
    QTest::newRow("dokument usuniety") << QVariant(QStringLiteral("SPR")) << QVariant(3)
                                       << QVariant(QStringLiteral("D9"));
}

void TestZaplacono::bezZapisu()
{
    QFETCH(QVariant, rodzaj);
    QFETCH(QVariant, rejestr);
    QFETCH(QVariant, numer);
    Kasa k;
    k.db().execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto) VALUES (3, 'D1', 1000)"));
    QVERIFY(cash::AktualizujZaplacono(k.db(), cash::kOpcjaZapisz, rodzaj, rejestr, numer));
    QVERIFY(k.db().scalar(QStringLiteral("SELECT Zaplacono FROM fadok")).isNull());
    QVERIFY(k.db().scalar(QStringLiteral("SELECT datazap FROM fadok")).isNull());
}

QTEST_MAIN(TestZaplacono)
#include "tst_zaplacono.moc"
