#pragma once

// What the integrity check of the damaged file names, and which index each
// page it names belongs to.

#include "platform/db/database.h"
#include "platform/db/repair/indexes.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace platform::db::repair {

// What the integrity check of the damaged file found, sorted by where it
// lies: on a page of a tree (a table's or an index's: which, the pages of
// the indexes tell), in an index that lacks or repeats an entry of a row
// its table holds, in the list of free pages.
struct Findings {
    QStringList lines;
    bool clean = false;    // the check ran to its end and found nothing
    bool listed = false;   // every problem on a page is among the lines
    std::vector<std::pair<qint64, QString>> onPages;   // a page and its problem
    QSet<QString> indexesLacking;     // "row … missing from index", "non-unique entry in index"
    QSet<QString> indexesRepeating;   // "non-unique entry in index"
    std::map<QString, qint64> rowsLacking;   // "row … missing from index": how many, by index (the
                                             // check numbers the rows as it reads them, not by rowid)
    QSet<QString> indexesMiscounted;  // "wrong # of entries in index"
    bool freeList = false;            // the list of free pages, or pages nothing uses alone
    bool freeListNamed = false;       // a line names the list of free pages ("Main freelist: …")
    bool pagesUnused = false;         // "Page … is never used"
    bool other = false;               // a problem of no page (NULL in a NOT NULL column)
    QSet<QString> kindsMisplaced;     // "NUMERIC value in t.c": tables holding values of a kind their column refuses
    std::map<qint64, QString> pageIndex;   // a page of onPages that an index occupies: its name
    bool pagesKnown = false;               // pageIndex holds every such page
};

// The integrity check of the damaged file, its lines sorted by what they
// name; `failure` says why a check that could not run did not.
Findings readFindings(Database &source, QString &failure);

// Which index each page that a problem names belongs to: every index of
// the file is read once through a connection whose reads are noted
// (mappedread.h). Page 1 (the file's header and the structure's root) is
// nobody's.
void findIndexPages(Database &reader, const std::vector<QString> &tables, Findings &f);

// Whether the check names a page of the index (any page at all where the
// pages of the indexes could not be told).
bool indexPagesDamaged(const Findings &f, const QString &index);

// Whether the check names the index for more rows it lacks than those of
// `accounted` (rows the table's tree showed that the repair did not take,
// sorted) it does not list, or for an entry it repeats.
bool indexLacksRows(const Findings &f, const IndexRows &index, const std::vector<qint64> &accounted);

} // namespace platform::db::repair
