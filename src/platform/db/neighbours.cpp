#include "platform/db/neighbours.h"

#include "platform/db/engineformat.h"
#include "platform/db/mappedread.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::db {

namespace {

constexpr int kLogHeader = 32;

// The first `n` bytes of the regular file `name` (never through a link),
// read through a descriptor of its own: no lock of this process lies on a
// log or a journal.
int readNeighbour(const std::string &name, unsigned char *to, int n)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return 0;
    const ssize_t got = ::pread(fd, to, std::size_t(n), 0);
    ::close(fd);
    return got > 0 ? int(got) : 0;
}

} // namespace

bool FileHeader::plain() const
{
    return length >= 16 && std::memcmp(bytes, kPlainHeader, sizeof kPlainHeader) == 0;
}

bool FileHeader::keepsLog() const
{
    return plain() && length >= 20 && bytes[18] == 2 && bytes[19] == 2;
}

int FileHeader::pageSize() const
{
    return plain() && length >= 18 ? plainPageSize(bytes) : 0;
}

std::uint32_t FileHeader::statedPageCount() const
{
    return plain() && length >= kSize && get32be(bytes + 24) == get32be(bytes + 92) ? get32be(bytes + 28) : 0;
}

FileHeader fileHeader(const char *path)
{
    FileHeader h;
    EngineFile f;
    if (f.open(path) != 0)
        return h;
    h.fileSize = f.size();
    const long long n = f.read(h.bytes, FileHeader::kSize, 0);
    h.length = n > 0 ? int(n) : 0;
    return h;
}

FileHeader fileHeader(sqlite3_file *file)
{
    FileHeader h;
    sqlite3_int64 size = 0;
    if (!file || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return h;
    h.fileSize = size;
    const int n = int(std::min<sqlite3_int64>(size, FileHeader::kSize));
    if (n > 0 && file->pMethods->xRead(file, h.bytes, n, 0) == SQLITE_OK)
        h.length = n;
    return h;
}

FileHeader fileHeader(const void *bytes, long long length, long long fileSize)
{
    FileHeader h;
    h.fileSize = fileSize;
    h.length = int(std::clamp<long long>(length, 0, FileHeader::kSize));
    if (h.length > 0)
        std::memcpy(h.bytes, bytes, std::size_t(h.length));
    return h;
}

bool logFitsFile(const FileHeader &file, const unsigned char *log, int length, long long logSize)
{
    if (logSize == 0)
        return true;
    if (!file.keepsLog())
        return false;
    // A log too short for its header holds nothing the engine plays.
    if (length < kLogHeader)
        return logSize < kLogHeader;
    const std::uint32_t magic = get32be(log);
    return (magic == 0x377f0682 || magic == 0x377f0683) && get32be(log + 8) == std::uint32_t(file.pageSize());
}

StrayNeighbour strayNeighbourOf(const std::string &name)
{
    const FileHeader file = fileHeader(name.c_str());
    // No file under the name, or one with nothing in it yet.
    const bool none = file.fileSize <= 0;
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const std::string neighbour = name + suffix;
        struct stat st {};
        if (::lstat(neighbour.c_str(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode))
            return {neighbour, false};
        if (st.st_size == 0)
            continue;
        if (suffix[1] == 'w') {
            unsigned char log[kLogHeader] = {};
            const int n = readNeighbour(neighbour, log, kLogHeader);
            if (!logFitsFile(file, log, n, st.st_size))
                return {neighbour, !none && !file.plain()};
        } else if (suffix[1] == 's') {
            // The engine reads an index only with its log; beside a file
            // it rebuilds a stale one. Beside no file, someone may hold a
            // removed file under it.
            if (none)
                return {neighbour, false};
        } else if (file.fileSize < 0) {
            // A journal whose header is cleared (kept in PERSIST mode) is
            // no change to roll back.
            unsigned char first = 0;
            if (readNeighbour(neighbour, &first, 1) == 1 && first != 0)
                return {neighbour, false};
        }
    }
    return {};
}

} // namespace platform::db
