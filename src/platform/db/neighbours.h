#pragma once

// What stands beside a database file's name, weighed before the engine
// sees the name. The engine reads more than the file under a name: a
// write-ahead log ("-wal") beside it is played into the file's pages (and
// removed at the last close) whatever the file's header says, the log's
// index ("-shm") is mapped and written, and a crash journal ("-journal")
// is rolled back over the file. A file beside the name that is not the
// file's own would put another database's pages into it. One rule weighs
// them, for every open, copy, rename and creation of a database file:
//  - a log is the file's own only beside a plain file whose header says
//    it keeps one (the switch to the mode writes that into the header),
//    with the log's page size the file's; an empty log holds nothing to
//    play. Beside an encrypted file the program reads no log at all;
//  - beside a name no file (or an empty one) stands under, a log, its
//    index or a journal that holds anything belongs to no file there;
//  - a link or a folder under any of these names is never the file's own
//    (the engine would follow the link, or fail on the folder);
//  - a journal beside a file is the engine's to weigh as it finds it, by
//    the file's pages (pagecipher.h): that rule needs the file's keys.
// A neighbour refused is named and left as it is: nothing is played,
// nothing deleted.

#include <sqlite3.h>

#include <cstddef>
#include <string>

namespace platform::db {

// The first bytes of a database file as they stand: the one reader of a
// file's header for every weighing of it.
struct FileHeader {
    static constexpr int kSize = 100;
    unsigned char bytes[kSize] = {};
    int length = 0;             // bytes read (fewer than kSize: a short file)
    long long fileSize = -1;    // -1: no regular file

    // The header of a plain (unencrypted) database.
    bool plain() const;
    // A plain database in write-ahead-log mode (read and write versions 2).
    bool keepsLog() const;
    // A plain database's page size (0: none read).
    int pageSize() const;
};

// Read through the engine's own file layer (a connection of this process
// may hold the file's locks, which another descriptor's close would drop).
FileHeader fileHeader(const char *path);
// Read through an engine's handle of the file (the layer below a shim).
FileHeader fileHeader(sqlite3_file *file);

// The write-ahead log whose first bytes are `log` (`length` of them read;
// `logSize` the log's size) is one the file of header `file` keeps.
bool logFitsFile(const FileHeader &file, const unsigned char *log, int length, long long logSize);

// What stands beside a name, weighed.
struct StrayNeighbour {
    std::string name;           // the file beside the name; empty: none
    bool besideEncrypted = false;  // a log beside an encrypted file
    explicit operator bool() const { return !name.empty(); }
};

// The first file beside the database name `name` (the name as the engine
// makes it, links followed) that the rule above refuses.
StrayNeighbour strayNeighbourOf(const std::string &name);

} // namespace platform::db
