#pragma once

// What the header of a plain database file says that its pages belie: a
// page size at which its b-tree pages do not parse, a page count beyond
// the file's end.

#include <QString>
#include <QtGlobal>

namespace platform::db::repair {

struct HeaderLies {
    int pageSize = 0;        // the size the pages parse at, where the header says another (0: none)
    int headerPageSize = 0;  // what the header says
    qint64 pageCount = 0;    // the pages the file holds, where the header claims far more (0: none)
    qint64 headerPageCount = 0;
    bool any() const { return pageSize != 0 || pageCount != 0; }
};

// Reads the header of the plain database file at `path` against its first
// page: the page size is the one at which the first page's cells, free
// blocks and fragments fill its content area exactly, as the engine keeps
// every page. A count of pages is a lie when it is more than 64 times the
// pages there are and 262,144 more (a file that short is no file cut short,
// and the engine's check would go through every page it claims).
HeaderLies readHeaderLies(const QString &path);

} // namespace platform::db::repair
