#pragma once

// Memory for the database pages of every connection, and why the program
// has its own.
//
// Speed: a list that reads a whole register (the settlements list reads
// ≈13 MB of documents and writes ≈10 MB of temporary rows) takes tens of
// megabytes of pages within a fraction of a second, and fresh memory is
// given by the kernel 4 KB at a time, each piece on its first touch.
// SQLite's page-sized allocations (a page with its cache header, for 1 KB
// and 4 KB pages) are therefore taken from one reserved address range that
// the kernel may back with 2 MB pages (one touch per 2 MB); a freed page is
// kept for the next one. Everything else, and every page once the range is
// used up, comes from SQLite's own allocator as before. Nothing is reserved
// until a page is first needed beyond what the range holds already.
//
// Memory given back: the range is cut into regions of 2 MB, and pages are
// taken from the lowest region that has one, so that the pages in use
// gather at its start. A region none of whose pages is in use any more (a
// list closed, a temporary table dropped, a connection closed) goes back to
// the system whole (madvise MADV_DONTNEED), apart from the two lowest such
// regions of each page size, kept for the next pages. Pages a connection's
// cache still holds stay, up to its cache size (kPageCacheKiB).
//
// Secrecy: the pages of an encrypted file are held decrypted. Whatever the
// engine frees is zeroed first: a page kept for reuse, a page of a region
// given back, and every block of its own allocator (rows being sorted or
// returned, a statement's values, the page buffers beyond the range) —
// except a block of 256 KB or more, which is a map of its own that goes
// back to the system whole when freed (munmap): its pages are gone, and
// those the engine never touched (a damaged cell may make it ask for a
// huge block it never fills) were never brought into memory. What
// the wipe covers is the engine's own memory only. Rows the program copied
// out of a statement (QString and QVariant values of record sets, grid
// rows, the texts of windows and printouts) live in the program's objects
// and are freed by the C++ heap as those objects go, without zeroing; and
// pages the cache still holds stay readable until their connection closes.
// The engine does not wipe the page cache's memory itself, and the page
// cache's own configuration (one fixed buffer) would keep freed pages as
// they were too.

#include <cstddef>

namespace platform::db {

// Starts the engine with the page memory in place: installs the page
// memory (once), then initialises SQLite. The allocator can be chosen only
// before SQLite is initialised, so every routine of the database layer that
// may be the process's first use of the engine (a connection's open, the
// program's own reads of a database file, the file layers, the page cipher)
// starts it through this rather than sqlite3_initialize(): an engine
// started any other way keeps its default allocator for the rest of the
// process, which neither gives pages back nor zeroes what it frees. Where
// the address range cannot be reserved the default allocator serves every
// allocation. SQLITE_OK, or the engine's error code.
int startEngine();

// What the page memory holds, for tests and benchmarks.
struct PageMemoryStats {
    bool installed = false;
    std::size_t chunksInUse = 0;      // page-sized allocations served from the range
    std::size_t bytesTouched = 0;     // the part of the range handed out and not given back
    std::size_t regionsReturned = 0;  // regions given back to the system so far
};
PageMemoryStats pageMemoryStats();

// How much of the range the system holds in memory now (mincore), for
// tests: what is in use, the free pages of regions in use and the regions
// kept.
std::size_t pageMemoryResidentBytes();

// Whether every page kept for reuse is zeroed (past the link to the next
// one), for tests.
bool pageMemoryFreedWiped();

} // namespace platform::db
