#pragma once

// What the statement line editor reads before the user types a line: the
// register's start operations for an inflow and an outflow, its currency,
// the title hints (the register's most frequent line titles) and the
// default accounting marker of a bank operation. The line editor only
// shows them.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::db { class Database; }

namespace bank {

struct StartPozycji {
    QVariant operacjaPrzychodu;   // swrba.StartOperP; Null for none
    QVariant operacjaRozchodu;    // swrba.StartOperR; Null for none
    int dotLinie = 0;             // swrba.StartDotLinie: how many title hints (Null: 0)
    QString waluta;               // swrba.waluta; "PLN" when none
};

// The start values of a new line of register `indrba`; the defaults when
// the register does not exist. Throws DbError on a database failure.
StartPozycji PozycjaStart(platform::db::Database &db, qint32 indrba);

// The register's most frequent titles of its statement lines, most frequent
// first (equal counts in title order), `linie` of them and those tied with
// the last one; none when `linie` is 0 or less. Empty titles are left out.
QStringList TytulyCzeste(platform::db::Database &db, qint32 indrba, int linie);

// The default accounting marker of bank operation `indopb` (swopb.Indwks);
// empty when the operation has none or does not exist.
QString WyroznikOperacji(platform::db::Database &db, const QVariant &indopb);

} // namespace bank
