#include "platform/db/pagememory.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform::db {

namespace {

// A page of 1 KB or 4 KB with SQLite's cache header (a few hundred bytes)
// is rounded up to one of these sizes; each size has its own part of the
// range, so the size of a chunk follows from its address.
struct Size {
    std::size_t from;      // requests above this size …
    std::size_t chunk;     // … up to this one get a chunk of this size
    std::size_t part;      // bytes of the range for this size
};
constexpr Size kSizes[] = {
    {4096, 4608, std::size_t(768) << 20},
    {1024, 1536, std::size_t(256) << 20},
};
constexpr std::size_t kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);
constexpr std::size_t kHugePage = std::size_t(2) << 20;

struct Part {
    char *begin = nullptr;
    char *next = nullptr;      // the first chunk never handed out
    char *end = nullptr;
    void *free = nullptr;      // freed chunks, each holding the next one's address
    std::size_t inUse = 0;
};

struct State {
    sqlite3_mem_methods fallback{};
    Part parts[kSizeCount];
    char *begin = nullptr;
    char *end = nullptr;
    std::mutex mutex;
    bool installed = false;
};

State &state()
{
    static State s;
    return s;
}

// The part a request of `n` bytes is served from, or -1.
int partFor(std::size_t n)
{
    for (std::size_t i = 0; i < kSizeCount; ++i)
        if (n > kSizes[i].from && n <= kSizes[i].chunk)
            return int(i);
    return -1;
}

// The part that holds `p`, or -1 for memory of the fallback allocator.
int partOf(const void *p)
{
    const State &s = state();
    const char *c = static_cast<const char *>(p);
    if (c < s.begin || c >= s.end)
        return -1;
    for (std::size_t i = 0; i < kSizeCount; ++i)
        if (c >= s.parts[i].begin && c < s.parts[i].end)
            return int(i);
    return -1;
}

void *take(int k)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Part &part = s.parts[k];
    void *p = part.free;
    if (p) {
        std::memcpy(&part.free, p, sizeof(void *));
    } else if (part.end - part.next >= std::ptrdiff_t(kSizes[k].chunk)) {
        p = part.next;
        part.next += kSizes[k].chunk;
    } else {
        return nullptr;
    }
    ++part.inUse;
    return p;
}

// Zeroes memory that is given back, in a way the compiler keeps.
void wipe(void *p, std::size_t n)
{
    explicit_bzero(p, n);
}

void give(int k, void *p)
{
    // A page held the file's rows decrypted: nothing of it stays behind.
    wipe(p, kSizes[k].chunk);
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Part &part = s.parts[k];
    std::memcpy(p, &part.free, sizeof(void *));
    part.free = p;
    --part.inUse;
}

void *pageMalloc(int n)
{
    const int k = n > 0 ? partFor(std::size_t(n)) : -1;
    if (k >= 0) {
        if (void *p = take(k))
            return p;
    }
    return state().fallback.xMalloc(n);
}

// Whatever the library frees may have held decrypted data (rows being
// sorted or returned, the page buffers beyond the range), so the library's
// own allocations are wiped on free as well.
void fallbackFree(void *p)
{
    if (!p)
        return;
    const State &s = state();
    wipe(p, std::size_t(s.fallback.xSize(p)));
    s.fallback.xFree(p);
}

void pageFree(void *p)
{
    const int k = partOf(p);
    if (k >= 0)
        give(k, p);
    else
        fallbackFree(p);
}

int pageSize(void *p)
{
    const int k = partOf(p);
    return k >= 0 ? int(kSizes[k].chunk) : state().fallback.xSize(p);
}

int pageRoundup(int n)
{
    const int k = n > 0 ? partFor(std::size_t(n)) : -1;
    return k >= 0 ? int(kSizes[k].chunk) : state().fallback.xRoundup(n);
}

void *pageRealloc(void *p, int n)
{
    const int k = partOf(p);
    if (k < 0) {
        // A new block and the old one wiped: the library's realloc would
        // leave the old contents behind when it moves them.
        const State &s = state();
        const int old = s.fallback.xSize(p);
        if (n <= old && n > old / 2)
            return p;
        void *q = pageMalloc(n);
        if (!q)
            return nullptr;
        std::memcpy(q, p, std::size_t(std::min(old, n)));
        fallbackFree(p);
        return q;
    }
    if (n > 0 && partFor(std::size_t(n)) == k)
        return p;
    void *q = pageMalloc(n);
    if (!q)
        return nullptr;
    std::memcpy(q, p, std::min<std::size_t>(kSizes[k].chunk, std::size_t(n)));
    give(k, p);
    return q;
}

int pageInit(void *app)
{
    return state().fallback.xInit(app);
}

void pageShutdown(void *app)
{
    state().fallback.xShutdown(app);
}

} // namespace

bool installPageMemory()
{
#if defined(__linux__)
    State &s = state();
    if (s.installed)
        return true;
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &s.fallback) != SQLITE_OK)
        return false;
    std::size_t total = 0;
    for (const Size &z : kSizes)
        total += z.part;
    // Address space only: nothing is backed until it is touched, and a
    // system that refuses the reservation keeps the default allocator.
    void *range = mmap(nullptr, total + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED)
        return false;
    char *begin = reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(range) + kHugePage - 1)
                                           & ~std::uintptr_t(kHugePage - 1));
    madvise(begin, total, MADV_HUGEPAGE);

    sqlite3_mem_methods m = s.fallback;
    m.xMalloc = pageMalloc;
    m.xFree = pageFree;
    m.xRealloc = pageRealloc;
    m.xSize = pageSize;
    m.xRoundup = pageRoundup;
    m.xInit = pageInit;
    m.xShutdown = pageShutdown;
    char *at = begin;
    for (std::size_t i = 0; i < kSizeCount; ++i) {
        s.parts[i].begin = s.parts[i].next = at;
        at += kSizes[i].part;
        s.parts[i].end = at;
    }
    s.begin = begin;
    s.end = at;
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &m) != SQLITE_OK) {
        // SQLite runs already: it keeps its allocator.
        s.begin = s.end = nullptr;
        for (Part &p : s.parts)
            p = Part{};
        munmap(range, total + kHugePage);
        return false;
    }
    s.installed = true;
    return true;
#else
    return false;
#endif
}

PageMemoryStats pageMemoryStats()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    PageMemoryStats r;
    r.installed = s.installed;
    for (const Part &p : s.parts) {
        r.chunksInUse += p.inUse;
        r.bytesTouched += std::size_t(p.next - p.begin);
    }
    return r;
}

bool pageMemoryFreedWiped()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (std::size_t k = 0; k < kSizeCount; ++k)
        for (void *p = s.parts[k].free; p;) {
            const unsigned char *c = static_cast<const unsigned char *>(p);
            for (std::size_t i = sizeof(void *); i < kSizes[k].chunk; ++i)
                if (c[i] != 0)
                    return false;
            std::memcpy(&p, p, sizeof(void *));
        }
    return true;
}

} // namespace platform::db
