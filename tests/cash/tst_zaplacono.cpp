// The paid-amount write-back into the documents of the other programs:
// what each kind counts, rows of every cash and bank register, rounding,
// what the other program recorded itself kept, and the links that write
// nothing.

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

// Each case: the paid amount the other program recorded, the linked rows
// written (and a statement line deleted again) between the reading before
// and the write-back, and the paid amount of each of the three documents
// afterwards ("-" for Null: untouched).
void TestZaplacono::zaplacono_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<bool>("usunBank");
    QTest::addColumn<QVariant>("wczesniej");     // recorded before, ten-thousandths
    QTest::addColumn<QStringList>("zaplacono");   // fadok, zadok, umrch
    const QVariant brak;
    QTest::newRow("KP za sprzedaz") << "kp" << "SPR" << false << brak << QStringList{"100.0000", "-", "-"};
    // A payout pays a sales document back: a correction invoice of a
    // negative value is settled by a KW.
    QTest::newRow("KW oddaje za sprzedaz") << "kw" << "SPR" << false << brak << QStringList{"-100.0000", "-", "-"};
    // Receipts less payouts; the bank's lines count too.
    QTest::newRow("sprzedaz z kasy i banku") << "mieszane" << "SPR" << false << brak
                                             << QStringList{"115.0000", "-", "-"};
    QTest::newRow("zakup z dwoch kas i banku") << "mieszane" << "ZAK" << false << brak
                                               << QStringList{"-", "45.0000", "-"};
    QTest::newRow("umowa") << "mieszane" << "RUM" << false << brak << QStringList{"-", "-", "45.0000"};
    // A statement's delete takes its line out of the sums.
    QTest::newRow("usuniecie pozycji") << "mieszane" << "ZAK" << true << brak << QStringList{"-", "20.0000", "-"};
    QTest::newRow("polowka w dol do parzystej") << "0.125" << "SPR" << false << brak
                                                << QStringList{"0.1200", "-", "-"};
    QTest::newRow("polowka w gore do parzystej") << "0.135" << "SPR" << false << brak
                                                 << QStringList{"0.1400", "-", "-"};
    QTest::newRow("nic nie powiazane") << "brak" << "ZAK" << false << brak << QStringList{"-", "0.0000", "-"};
    // What the other program recorded without a row of ours stays: the
    // linked rows add to it.
    QTest::newRow("zapisane przez inny program") << "kp" << "SPR" << false << QVariant(qint64(150))
                                                 << QStringList{"100.0200", "-", "-"};
    QTest::newRow("ujemne zapisane przez inny program") << "kw" << "SPR" << false << QVariant(qint64(-200000))
                                                        << QStringList{"-120.0000", "-", "-"};
    QTest::newRow("zakup zapisany, pozycja usunieta") << "mieszane" << "ZAK" << true << QVariant(qint64(400000))
                                                      << QStringList{"-", "60.0000", "-"};
}

void TestZaplacono::zaplacono()
{
    QFETCH(QString, przypadek);
    QFETCH(QString, rodzaj);
    QFETCH(bool, usunBank);
    QFETCH(QVariant, wczesniej);
    QFETCH(QStringList, zaplacono);
    Kasa k;
    platform::db::Database &db = k.db();
    const QString nr = QStringLiteral("D'1");   // numbers enter as values, quotes and all
    const QVariant zap = rodzaj == QLatin1String("SPR") ? wczesniej : QVariant();
    db.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto, Zaplacono) VALUES (3, ?, 2000000, ?)"),
               {nr, zap});
    db.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, WartBrutto, Zaplacono) VALUES (3, ?, 2000000, ?)"),
               {nr, rodzaj == QLatin1String("ZAK") ? wczesniej : QVariant()});
    db.execute(QStringLiteral("INSERT INTO umrch (Indrum, Numer, WartNetto) VALUES (3, ?, 2000000)"), {nr});
    // A document of the same number in another register is never touched.
    db.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, WartBrutto) VALUES (4, ?, 2000000)"), {nr});
    const qint32 druga = fixture::addCashRegister(db, QStringLiteral("Numer"));
    const qint32 r = k.rejestr.id;

    cash::ZmianaZaplat zmiana;
    zmiana.przed(db, rodzaj, 3, nr);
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
    zmiana.AktualizujZaplacono(db);
    if (usunBank) {
        cash::ZmianaZaplat usuniecie;
        usuniecie.przed(db, rodzaj, 3, nr);
        db.execute(QStringLiteral("DELETE FROM bapoz"));
        usuniecie.AktualizujZaplacono(db);
    }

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

// Links that settle nothing: nothing is read and nothing is written.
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
    cash::ZmianaZaplat zmiana;
    zmiana.przed(k.db(), rodzaj, rejestr, numer);
    QVERIFY(!cash::Zaplata(k.db(), rodzaj, rejestr, numer));
    zmiana.AktualizujZaplacono(k.db());
    QVERIFY(k.db().scalar(QStringLiteral("SELECT Zaplacono FROM fadok")).isNull());
    QVERIFY(k.db().scalar(QStringLiteral("SELECT datazap FROM fadok")).isNull());
}

QTEST_MAIN(TestZaplacono)
#include "tst_zaplacono.moc"
