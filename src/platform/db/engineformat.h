#pragma once

// The engine's file formats as the page cipher and the weighing of what
// stands beside a database file read them: fields most significant byte
// first, a plain file's first bytes, the rollback journal's header and
// checksum, the page the engine keeps its locks on.

#include "platform/db/pagecipher.h"

#include <sqlite3.h>

#include <cstdint>

namespace platform::db {

// What a plain file's page 1 begins with.
inline constexpr unsigned char kPlainHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                   'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
// A rollback journal's header: its first bytes, and its length (the magic,
// then the number of records, the checksum's seed, the file's size in pages
// before the transaction, the sector size and the page size, 4 bytes each).
inline constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
inline constexpr int kJournalHeader = 28;

// The page size a plain file's header states (bytes 16-17; 1 for 65536).
inline int plainPageSize(const unsigned char *header)
{
    const int raw = (header[16] << 8) | header[17];
    return raw == 1 ? 65536 : raw;
}

inline std::uint32_t get32be(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The bytes of a page the engine's journal checksum takes (one every 200
// from the end), summed.
inline std::uint32_t journalSum(const unsigned char *page, int pageSize)
{
    std::uint32_t sum = 0;
    for (int i = pageSize - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

// The page that holds the engine's locks (lockBytePage): never data.
inline bool isPendingPage(std::uint32_t number, int pageSize)
{
    return std::int64_t(number) == lockBytePage(pageSize);
}

// The file's size as the file layer `file` tells it; -1 on failure.
inline sqlite3_int64 lowerSize(sqlite3_file *file)
{
    sqlite3_int64 size = 0;
    return file->pMethods->xFileSize(file, &size) == SQLITE_OK ? size : -1;
}

} // namespace platform::db
