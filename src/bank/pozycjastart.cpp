/*
 * Three independent reads that prepare a new statement line: the register's start values, its
 * frequent titles, and an operation's marker. Nothing is written or kept between calls, and a row
 * not found gives defaults or an empty text instead of an error.
 */
#include "bank/pozycjastart.h"

#include "platform/db/database.h"

namespace bank {

StartPozycji PozycjaStart(platform::db::Database &db, qint32 indrba)
{
    StartPozycji s;
    s.waluta = QStringLiteral("PLN");
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT StartOperP, StartOperR, StartDotLinie, waluta FROM swrba WHERE Indrba = ?"), {indrba});
    if (rs.isEmpty())
        return s;
    s.operacjaPrzychodu = rs.value(QStringLiteral("StartOperP"));
    s.operacjaRozchodu = rs.value(QStringLiteral("StartOperR"));
    s.dotLinie = int(rs.integer(QStringLiteral("StartDotLinie")));
    // A Null or empty currency leaves the "PLN" set above.
    if (!rs.text(QStringLiteral("waluta")).isEmpty())
        s.waluta = rs.text(QStringLiteral("waluta"));
    return s;
}

QStringList TytulyCzeste(platform::db::Database &db, qint32 indrba, int linie)
{
    QStringList t;
    if (linie <= 0)
        return t;
    platform::db::Cursor c = db.cursor(
        QStringLiteral("SELECT Dotyczy, count(*) FROM bapoz WHERE Indrba = ? AND Dotyczy IS NOT NULL AND Dotyczy <> '' "
                       "GROUP BY Dotyczy ORDER BY 2 DESC, 1"),
        {indrba});
    qint64 ostatnia = -1;
    while (c.next()) {
        const qint64 ile = c.value(1).toLongLong();
        // The limit gives way to ties: with linie 2 and counts 5, 3, 3, 1 the third title still
        // enters, because its count equals the last one taken, and the 1 ends the loop.
        if (t.size() >= linie && ile != ostatnia)
            break;
        t << c.value(0).toString();
        ostatnia = ile;
    }
    return t;
}

QString WyroznikOperacji(platform::db::Database &db, const QVariant &indopb)
{
    if (indopb.isNull())
        return QString();
    return db.scalar(QStringLiteral("SELECT Indwks FROM swopb WHERE Indopb = ?"), {indopb}).toString();
}

} // namespace bank
