#pragma once

// The documents of other programs of the suite that statement lines settle
// (a sales document "SPR", a purchase document "ZAK" or a contract bill
// "RUM", each named by its register and number), and the write-back of
// their paid amounts after a save or a deletion has written the lines.

#include "cash/zaplacono.h"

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

// Reads the paid figure of each document the links name, once per document
// however many links name it (cash::ZmianaZaplat::przed): before the lines
// concerned are written or deleted; `zaplaty.AktualizujZaplacono` after
// them. Runs in the caller's transaction; a failure is thrown to the
// caller, who rolls back.
void ZaplatyRozliczen(platform::db::Database &db, const std::vector<Rozliczenie> &rozliczenia,
                      cash::ZmianaZaplat &zaplaty);

} // namespace bank
