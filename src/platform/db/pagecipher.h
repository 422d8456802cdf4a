#pragma once

// The cipher of encrypted database files: a file layer of the program's own
// between the engine and the disk, which encrypts every page the engine
// writes and checks and decrypts every page it reads. The engine itself
// (the distribution's SQLite) knows nothing of encryption: it sees plain
// pages whose last 48 bytes it keeps free ("reserved" in the file's header).
// The pages are stored as pagekeys.h describes.
//
// A page whose HMAC fails is never decrypted: the engine gets "database
// disk image is malformed" (SQLITE_CORRUPT) for that read alone (the read
// transaction and every other page read on; the same stored bytes asked for
// again fail without a new check), and page 1 reads as
// zeros, which the engine calls "not a database": a wrong password, or a
// wrong page size, looks that way (see Database::open).
//
// What else reaches the disk for an encrypted file:
//  - the rollback journal: each page image the engine writes there (after
//    its 4-byte number) is encrypted as that page is in the file, and the
//    checksum after it covers the encrypted bytes, so a journal is the same
//    as the one the program's earlier engine (and the sqlcipher tool)
//    writes. A hot journal is played back only when the file vouches for
//    it, by one rule for both kinds of file (judgeJournal, neighbours.h,
//    asked as the engine opens the journal), on the pages in the clear: its
//    first page image is a page of the file (opens under the file's keys;
//    a plain page of the journal's page size), and its image of page 1,
//    where it holds one, fits the file's page 1 as it stands: the same
//    header, or the next change counter with the same mark (the page size
//    and version bytes, which a VACUUM or a switch to a write-ahead log
//    rewrites, left out; a plain file whose mark that change set or
//    cleared, where the file still holds one of the journal's pages as it
//    was; an encrypted file's mark is not weighed, its keys tie the
//    journal to the file's copies); for an encrypted page 1 another engine
//    wrote last (its counter does not follow), the fields such a writer
//    keeps (first bytes, reserve, encoding, a schema cookie no smaller),
//    unless the journal's page 1 follows from the file's (an older copy)
//    or the journal is the program's own (the tag its images bear: its
//    commit counts on).
//    A journal without an image of page 1 fits a page 1 that still shows
//    the page count its header records. The keys alone vouch for nothing:
//    every journal the file ever had opens under them. A plain file whose
//    header is torn off takes the journal's page size and is mended only
//    by such an image that fits what the tear left; an encrypted page 1
//    that does not open is mended by a journal that opens under the keys.
//    Any other (another file's, another version's, or one looked at
//    without the key) is kept untouched: the engine finds no journal and
//    reads the file as it stands. A journal with a header and no record to
//    judge is kept as damaged, or as a file's first change where it says
//    the file had no page before;
//  - a write-ahead log is refused (PRAGMA journal_mode=WAL fails);
//  - temporary files (statement journals, sorts, temporary tables; the
//    connections keep them in memory with PRAGMA temp_store=MEMORY, so only
//    a connection that asks otherwise has them) are encrypted with
//    AES-256-CTR under a random key of their own that dies with them, each
//    write under a counter of its own, so that a part written again never
//    reuses a key stream. That holds for every connection of the layer,
//    encrypted or not.
// Nothing of a page is ever written in plain text for an encrypted file.
//
// Which file gets which key: a main file opened through the layer is
// encrypted when a KeyForOpen names it on the opening thread (the name as
// the engine makes it from the path), else it is plain and every byte
// passes as it is. Its journal takes the main file's keys.
//
// The layer is a shim as the engine's own are: each method it does not
// change goes to the layer below. The keys of an open come from KeyForOpen
// (keyforopen.h), the pages' cipher from PageKeys (pagekeys.h).

#include "platform/db/keyforopen.h"
#include "platform/db/neighbours.h"
#include "platform/db/pagekeys.h"

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

namespace platform::db {

// The cipher layer's names: over the engine's own unix layer, and over the
// mapped reads of read-only opens (mappedread.h; the same as the first
// where those are not available). Registered at the first call.
const char *cipherVfs();
const char *cipherMappedVfs();

// Opens the file at `path` with the engine through the cipher layer, which
// opens a main file only once what stands beside its name passed the
// weighing of neighbours.h (SQLITE_CANTOPEN, and refusedNeighbour() names
// it, otherwise):
// encrypted with `password` on pages of `pageSize` when the password is not
// empty, else plain. Temporary storage of the connection is kept in memory,
// and a new (empty) encrypted file gets its page size and reserve before
// its first page is written. The engine's result code; *db is set as by
// sqlite3_open_v2 (close it also on failure). Database::open opens this
// way; so may a test or a benchmark that needs the engine alone.
int openEngine(const char *path, sqlite3 **db, int flags, std::string_view password, int pageSize,
               bool mappedReads = false);
// The same with a key that stands already (null: plain), for opens that
// try more than one page size with one key derivation.
int openEngine(const char *path, sqlite3 **db, int flags, KeyForOpen *key, bool mappedReads);

// The file beside a database's name that the layer refused as the last
// main file of this thread was opened, or whose log it refused since (a
// log put beside the file while it was open); empty after an open that
// passed.
const StrayNeighbour &refusedNeighbour();

// The page size of a connection's main file as the cipher layer encrypts
// it; 0 for a plain file (or one the layer does not serve).
int cipherPageSizeOf(sqlite3 *db);

// Whether the engine, as it last looked for a hot journal of the
// connection's main file, found one that the file does not vouch for (see
// above), and why: the journal is kept as it is, never played back, and
// the file read as it stands.
enum class KeptJournal : unsigned char {
    None,
    NotTheFiles,   // another file's, or one written under other keys
    Damaged,       // a journal's header, no record to judge
    Creating,      // the first change of a file that had no page: nothing committed
    Unjudged,      // a plain journal beside a plain file whose header is torn off
                   // and holds nothing to judge it by: it may be the file's own
    MayBeOwn,      // a journal that may be the file's own but does not fit page 1
                   // as it stands: an encrypted file's that opens under its keys,
                   // or a plain file's whose page 1 follows but for the mark
};
KeptJournal journalKept(sqlite3 *db);

// What the hot journal at `journal` is to the file open as `file` (an
// EngineFile's handle) whose first bytes are no plain header: the same
// judgement as when the engine finds it, made before the engine opens the
// file, to know a plain file whose header a torn write took. Mends: its
// own journal, which rolls it back; MayMend: a plain journal with an image
// of page 1 beside a file that holds plain pages, but nothing to tell
// whose it is; NotItsOwn: such a journal that what the tear left of the
// file's header tells is another file's; Creating: the journal of a file's
// first change; None: no journal, or none of these.
enum class TornHeaderJournal : unsigned char { None, Mends, MayMend, NotItsOwn, Creating };
TornHeaderJournal journalBesideTornHeader(sqlite3_file *file, const char *journal);

// The file under a handle of the cipher layer (its bytes as they are
// stored); any other handle as it is.
sqlite3_file *storedFile(sqlite3_file *file);

// The page that holds the engine's lock byte (at 1 GiB) in a file of
// `pageSize`-byte pages. The engine never writes it: in a larger file it
// holds no data and, in an encrypted one, no sealed page.
std::int64_t lockBytePage(int pageSize);

} // namespace platform::db
