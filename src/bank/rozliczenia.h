#pragma once

// The documents of other programs of the suite that statement lines settle
// (a sales document "SPR", a purchase document "ZAK" or a contract bill
// "RUM", each named by its register and number), and the write-back of
// their paid amounts after a save or a deletion has written the lines.

#include <QString>
#include <QVariant>
#include <vector>

namespace platform::db { class Database; }

namespace bank {

struct Rozliczenie {
    QString rodzaj;
    QVariant rejestr;
    QString numer;
};

// True for "SPR", "ZAK" and "RUM".
bool RodzajRozliczenia(const QString &rodzaj);

// The links of the stored lines of statement `numer` that settle a document.
// Throws DbError on a database failure.
std::vector<Rozliczenie> RozliczeniaWyciagu(platform::db::Database &db, qint32 indrba, const QString &numer);

// Recomputes the paid amount of each document the links name, once per
// document however many links name it, through cash::AktualizujZaplacono:
// from every cash document and statement line linked to it at that moment.
// Runs in the caller's transaction, after the lines concerned are written
// or deleted; a failure is thrown to the caller, who rolls back.
void ZaplaconoRozliczen(platform::db::Database &db, const std::vector<Rozliczenie> &rozliczenia);

} // namespace bank
