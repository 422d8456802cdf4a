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
//  - a journal beside a file is weighed as the engine finds it, by the
//    file's pages (judgeJournal below; the page cipher asks it as the
//    engine opens the journal): that rule needs the file's keys.
// A neighbour refused is named and left as it is: nothing is played,
// nothing deleted.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::db {

// The first bytes of a database file as they stand: the one reader of a
// file's header, for every weighing and every look at one (an encrypted
// file's page 1 once it is opened reads as a plain header too).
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
    // The number of pages a plain header states where it holds (its change
    // counter and the version field's counter agree: the writer that
    // changed the file last kept it up to date); 0 when it does not tell.
    std::uint32_t statedPageCount() const;
};

// Read through the engine's own file layer (a connection of this process
// may hold the file's locks, which another descriptor's close would drop).
FileHeader fileHeader(const char *path);
// Read through an engine's handle of the file (the layer below a shim).
FileHeader fileHeader(sqlite3_file *file);
// Of the first `length` bytes of a file already read into `bytes` (a page
// 1 in the clear, a look at a file's first bytes); `fileSize` the file's.
FileHeader fileHeader(const void *bytes, long long length, long long fileSize = -1);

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

class PageKeys;

// NotHot: no journal to play (its first byte is 0). Own: the file vouches
// for it. NotOwn: another file's, or written under other keys. Damaged:
// a header and no record to judge. Creating: the journal of a file's first
// change (it had no page before), which holds nothing to play. Unjudged:
// a plain journal that holds an image of page 1 beside a plain file whose
// header is torn off and which holds nothing to judge it by; TornNotOwn:
// such a journal that what the tear left of the header tells is another's.
// MayBeOwn: a journal the rule cannot tie to the file as it stands but
// that may be the file's own: an encrypted file's that opens under its
// keys, or a plain file's whose page 1 follows but for the mark.
enum class JournalVerdict { NotHot, Own, NotOwn, Damaged, Creating, Unjudged, TornNotOwn, MayBeOwn };

// What the engine would play back from the journal `journal` (a file
// layer's handle) of the main file whose stored bytes `file` reads: an
// encrypted file's (`cipherPageSize` not 0) under its `keys`. One rule
// for both kinds of file, on the pages in the clear (an encrypted file's
// decrypted under its keys): the header is a journal's
// (of the cipher's page size for an encrypted file; a plain file's takes
// the page size the journal states, which a change of the page size left
// different from the file's); its first record's page image is a page of
// the file (opens under the file's keys; a plain page of the journal's
// page size); and its image of page 1, where it holds one (the record the
// engine would play back), fits page 1 as it stands (firstPageFollows):
// the only page that tells one file from another, since an encrypted
// file's keys are its salt's, which every journal the file ever had, and
// every copy of it, shares. A plain file whose header is torn off is
// mended only by a journal that fits what the tear left; an encrypted
// file whose page 1 does not open is mended by a journal that opens under
// its keys. The records are counted as the engine counts them (0xffffffff:
// as many whole records as follow the header). A journal with no record to
// play: the engine's to delete when it would neither play a page nor cut
// the file; a file's first change when the file had no page before; else
// damaged. The engine must not even read the header of what is kept, which
// would cut the file to the size it states. `rc` gets an error of the
// layer below.
JournalVerdict judgeJournal(const PageKeys *keys, int cipherPageSize, sqlite3_file *file, sqlite3_file *journal,
                            int &rc);

} // namespace platform::db
