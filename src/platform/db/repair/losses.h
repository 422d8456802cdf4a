#pragma once

// How many rows a table lost: the rows the walk took against its indexes
// and the integrity check.

#include "platform/db/database.h"
#include "platform/db/repair/findings.h"
#include "platform/db/repair/indexes.h"
#include "platform/db/repair/rowwalk.h"

#include <QString>
#include <QStringList>

namespace platform::db::repair {

// What a table lost, counted apart from the copying.
struct Losses {
    qint64 rows = 0;
    bool atLeast = false;   // `rows` is the least number (0: not known)
    bool damaged = false;
    QStringList indexes;    // indexes found damaged in a table read whole
    QString doubting;       // a damaged index naming `doubted` rowids no row has,
    qint64 doubted = 0;     // where no whole index tells whether they were rows
};

// The rows of a table that the walk did not take. Rows the file showed
// but does not vouch for (`doubt`, sorted) are not lost: they count as
// read, and the check's lines on them are accounted for.
//  - A file the integrity check found sound, read without damage: none.
//  - The table read whole (the walk met no damage, the integrity check
//    names no page of it, as far as the pages of the indexes tell, and its
//    own count is the rows taken): none. A rowid an index lists and no read
//    returned is then a damaged entry of the index (which the new file
//    builds anew), not a row.
//  - Against an index that is whole, exactly: each rowid it lists that was
//    not taken (so even rows that no read missed, as those of a page whose
//    cell count was lowered). Whole: it reads to its end, lists every row
//    taken and each once, and the integrity check names no page of it and
//    no row of its table it lacks.
//  - Against an index that reads to its end and lists every row taken but
//    is not whole otherwise: at least the rowids it lists that were not
//    taken (it may have lost entries of rows lost too).
//  - Where these witnesses disagree, the most any of them lists, at least:
//    an index that agrees with the rows taken may be the stale one (its
//    write lost with the table's leaves), as may one that lists more.
//  - Without such an index, where the walk met no damage and the table's
//    own count equals the rows taken: none. Otherwise the least number the
//    file shows: the rowids a scan of the table's pages lists and the walk
//    did not take, when the scan reads to its end in increasing rowids
//    through every row taken (so that a page of another table or a
//    repeated page is not counted); 0 when nothing shows how many (a rowid
//    whose read failed may never have been given: failed reads count no
//    rows).
Losses countLosses(Database &source, const QString &table, const RowsFound &found, ListedRowids &listed,
                   const Findings &findings, const std::vector<qint64> &doubt);

} // namespace platform::db::repair
