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
// Secrecy: the pages of an encrypted file are held decrypted. Whatever the
// library frees, a page kept for reuse or a block given back to its own
// allocator, is zeroed first, so that what a closed list or a closed
// database showed does not linger in the process's memory. The encryption
// library of the build does not wipe the page cache's memory itself, and
// the page cache's own configuration (one fixed buffer) would keep freed
// pages as they were too.

#include <cstddef>

namespace platform::db {

// Installs the page memory; called once before the first connection opens
// (the database layer does it). Returns false when SQLite was already
// initialised or the address range could not be reserved: the default
// allocator then serves every allocation.
bool installPageMemory();

// What the page memory holds, for tests and benchmarks.
struct PageMemoryStats {
    bool installed = false;
    std::size_t chunksInUse = 0;      // page-sized allocations served from the range
    std::size_t bytesTouched = 0;     // the part of the range handed out so far
};
PageMemoryStats pageMemoryStats();

// Whether every page kept for reuse is zeroed (past the link to the next
// one), for tests.
bool pageMemoryFreedWiped();

} // namespace platform::db
