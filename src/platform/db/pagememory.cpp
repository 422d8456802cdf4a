#include "platform/db/pagememory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include <openssl/rand.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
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

// Each part is cut into regions of one huge page, each holding as many
// whole chunks as fit (the few bytes left at a region's end stay unused),
// so that a region whose chunks are all free goes back to the system whole.
constexpr std::size_t kRegion = kHugePage;
constexpr std::size_t kMaxRegions = (std::size_t(768) << 20) / kRegion;
constexpr std::size_t kWords = (kMaxRegions + 63) / 64;
// Free regions kept backed per part, for the next pages: a list that is
// opened again, a sort that frees and takes pages at the edge of a region,
// do not fault fresh memory in each time.
constexpr std::size_t kKeptFreeRegions = 2;

static_assert(kSizes[0].part % kRegion == 0 && kSizes[1].part % kRegion == 0);
static_assert(kSizes[0].part / kRegion <= kMaxRegions && kSizes[1].part / kRegion <= kMaxRegions);

struct Region {
    void *free = nullptr;      // freed chunks, each holding the next one's address
    std::uint32_t carved = 0;  // chunks handed out from the region's start (backed)
    std::uint32_t inUse = 0;
};

// One bit per region.
struct Bits {
    std::uint64_t w[kWords] = {};
    void set(std::size_t i) { w[i / 64] |= std::uint64_t(1) << (i % 64); }
    void clear(std::size_t i) { w[i / 64] &= ~(std::uint64_t(1) << (i % 64)); }
    bool test(std::size_t i) const { return (w[i / 64] >> (i % 64)) & 1; }
    // The lowest set bit, or -1.
    long lowest() const
    {
        for (std::size_t i = 0; i < kWords; ++i)
            if (w[i])
                return long(i * 64 + std::size_t(__builtin_ctzll(w[i])));
        return -1;
    }
    long highest() const
    {
        for (std::size_t i = kWords; i-- > 0;)
            if (w[i])
                return long(i * 64 + 63 - std::size_t(__builtin_clzll(w[i])));
        return -1;
    }
};

struct Part {
    char *begin = nullptr;
    char *end = nullptr;
    std::size_t perRegion = 0;     // chunks in a region
    Region regions[kMaxRegions];
    Bits open;                     // regions that can serve a chunk
    Bits idle;                     // backed regions with no chunk in use
    std::size_t idleCount = 0;
    std::size_t inUse = 0;
    std::size_t returned = 0;      // regions given back to the system so far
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

// Whether region `r` of `part` can serve a chunk.
bool canServe(const Part &part, std::size_t r)
{
    return part.regions[r].free || part.regions[r].carved < part.perRegion;
}

void *take(int k)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Part &part = s.parts[k];
    // The lowest region first: the pages in use gather at the start of the
    // part and the regions above them fall free whole.
    const long at = part.open.lowest();
    if (at < 0)
        return nullptr;
    const std::size_t r = std::size_t(at);
    Region &region = part.regions[r];
    void *p = region.free;
    if (p) {
        std::memcpy(&region.free, p, sizeof(void *));
    } else {
        p = part.begin + r * kRegion + region.carved * kSizes[k].chunk;
        ++region.carved;
    }
    if (region.inUse++ == 0 && part.idle.test(r)) {
        part.idle.clear(r);
        --part.idleCount;
    }
    ++part.inUse;
    if (!canServe(part, r))
        part.open.clear(r);
    return p;
}

// Zeroes memory that is given back, in a way the compiler keeps.
void wipe(void *p, std::size_t n)
{
    explicit_bzero(p, n);
}

// Gives the highest free regions back to the system until no more than the
// kept number of free regions stays backed. Called with the lock held.
void returnFreeRegions(Part &part)
{
    while (part.idleCount > kKeptFreeRegions) {
        const std::size_t r = std::size_t(part.idle.highest());
        char *start = part.begin + r * kRegion;
#if defined(__linux__)
        // The kernel drops the region's pages; a later touch finds zeroes.
        if (madvise(start, kRegion, MADV_DONTNEED) != 0) {
            // Kept as it is (its chunks zeroed), and not tried again.
            part.idle.clear(r);
            --part.idleCount;
            continue;
        }
#endif
        part.regions[r] = Region{};
        part.idle.clear(r);
        --part.idleCount;
        part.open.set(r);
        ++part.returned;
    }
}

void give(int k, void *p)
{
    // A page held the file's rows decrypted: nothing of it stays behind.
    wipe(p, kSizes[k].chunk);
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Part &part = s.parts[k];
    const std::size_t r = std::size_t(static_cast<char *>(p) - part.begin) / kRegion;
    Region &region = part.regions[r];
    std::memcpy(p, &region.free, sizeof(void *));
    region.free = p;
    part.open.set(r);
    --part.inUse;
    if (--region.inUse == 0) {
        part.idle.set(r);
        ++part.idleCount;
        returnFreeRegions(part);
    }
}

// Large blocks (a sort's buffer, a long value, a block a damaged cell
// claims) are maps of their own: the system hands out only the pages
// touched, and takes them all back, unread, when the block is freed. So a
// block is never zeroed by hand, which would bring every page of it into
// memory, and nothing of it stays readable. Such a block lies at a fixed
// offset in its first page, after a random cookie and its length.
constexpr std::size_t kBigBlock = std::size_t(256) << 10;
constexpr std::size_t kBigHead = 64;

struct BigBlocks {
    std::mutex mutex;
    std::set<const void *> blocks;   // the start of each map
    std::uint64_t cookie = 0;
    std::size_t page = 4096;
};

BigBlocks &bigBlocks()
{
    static BigBlocks *const b = [] {
        auto *r = new BigBlocks;
#if defined(__linux__)
        r->page = std::size_t(sysconf(_SC_PAGESIZE));
#endif
        if (RAND_bytes(reinterpret_cast<unsigned char *>(&r->cookie), sizeof r->cookie) != 1)
            r->cookie = std::uint64_t(reinterpret_cast<std::uintptr_t>(r)) * 0x9E3779B97F4A7C15ull;
        return r;
    }();
    return *b;
}

std::size_t bigLength(std::size_t n)
{
    const std::size_t page = bigBlocks().page;
    return (n + kBigHead + page - 1) / page * page;
}

void *bigMalloc(std::size_t n)
{
#if defined(__linux__)
    BigBlocks &b = bigBlocks();
    const std::size_t length = bigLength(n);
    void *base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    auto *head = static_cast<std::uint64_t *>(base);
    head[0] = b.cookie;
    head[1] = length;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        try {
            b.blocks.insert(base);
        } catch (...) {
            munmap(base, length);
            return nullptr;
        }
    }
    return static_cast<char *>(base) + kBigHead;
#else
    (void)n;
    return nullptr;
#endif
}

// The start of the map of a large block, or null for any other memory.
// Only a block at the offset of large blocks in its page is looked at (the
// page holds the block, so its start is readable), and only one whose
// cookie matches is looked up.
void *bigBase(void *p)
{
    BigBlocks &b = bigBlocks();
    if (!p || reinterpret_cast<std::uintptr_t>(p) % b.page != kBigHead)
        return nullptr;
    void *base = static_cast<char *>(p) - kBigHead;
    if (*static_cast<const std::uint64_t *>(base) != b.cookie)
        return nullptr;
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.blocks.count(base) ? base : nullptr;
}

std::size_t bigSize(void *base)
{
    return std::size_t(static_cast<const std::uint64_t *>(base)[1]) - kBigHead;
}

void bigFree(void *base)
{
#if defined(__linux__)
    BigBlocks &b = bigBlocks();
    const std::size_t length = std::size_t(static_cast<const std::uint64_t *>(base)[1]);
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        b.blocks.erase(base);
    }
    munmap(base, length);
#else
    (void)base;
#endif
}

// A large block made larger or smaller where the system can: its pages move
// with it, none is copied or left behind.
void *bigRealloc(void *base, std::size_t n)
{
#if defined(__linux__)
    BigBlocks &b = bigBlocks();
    const std::size_t old = std::size_t(static_cast<const std::uint64_t *>(base)[1]);
    const std::size_t length = bigLength(n);
    std::lock_guard<std::mutex> lock(b.mutex);
    void *moved = mremap(base, old, length, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        return nullptr;
    b.blocks.erase(base);
    b.blocks.insert(moved);
    static_cast<std::uint64_t *>(moved)[1] = length;
    return static_cast<char *>(moved) + kBigHead;
#else
    (void)base;
    (void)n;
    return nullptr;
#endif
}

void *pageMalloc(int n)
{
    const int k = n > 0 ? partFor(std::size_t(n)) : -1;
    if (k >= 0) {
        if (void *p = take(k))
            return p;
    }
    if (n > 0 && std::size_t(n) >= kBigBlock)
        if (void *p = bigMalloc(std::size_t(n)))
            return p;
    return state().fallback.xMalloc(n);
}

// Whatever the library frees may have held decrypted data (rows being
// sorted or returned, the page buffers beyond the range), so the library's
// own allocations are wiped on free as well; a large block goes back to
// the system.
void fallbackFree(void *p)
{
    if (!p)
        return;
    if (void *base = bigBase(p)) {
        bigFree(base);
        return;
    }
    const State &s = state();
    wipe(p, std::size_t(s.fallback.xSize(p)));
    s.fallback.xFree(p);
}

// The size of a block outside the range.
std::size_t fallbackSize(void *p)
{
    if (void *base = bigBase(p))
        return bigSize(base);
    return std::size_t(state().fallback.xSize(p));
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
    return k >= 0 ? int(kSizes[k].chunk) : int(fallbackSize(p));
}

int pageRoundup(int n)
{
    const int k = n > 0 ? partFor(std::size_t(n)) : -1;
    if (k >= 0)
        return int(kSizes[k].chunk);
    if (n > 0 && std::size_t(n) >= kBigBlock)
        return int(bigLength(std::size_t(n)) - kBigHead);
    return state().fallback.xRoundup(n);
}

void *pageRealloc(void *p, int n)
{
    const int k = partOf(p);
    if (k < 0) {
        if (void *base = bigBase(p); base && n > 0 && std::size_t(n) >= kBigBlock)
            if (void *q = bigRealloc(base, std::size_t(n)))
                return q;
        // A new block and the old one wiped: the library's realloc would
        // leave the old contents behind when it moves them.
        const int old = int(fallbackSize(p));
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

// Installs the page memory; false when SQLite was already initialised or
// the address range could not be reserved.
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
        Part &part = s.parts[i];
        part.begin = at;
        at += kSizes[i].part;
        part.end = at;
        part.perRegion = kRegion / kSizes[i].chunk;
        for (std::size_t r = 0; r < kSizes[i].part / kRegion; ++r)
            part.open.set(r);
    }
    s.begin = begin;
    s.end = at;
    bigBlocks();
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &m) != SQLITE_OK) {
        // SQLite runs already: it keeps its allocator.
        s.begin = s.end = nullptr;
        for (Part &p : s.parts) {
            p.begin = p.end = nullptr;
            p.open = Bits{};
        }
        munmap(range, total + kHugePage);
        return false;
    }
    s.installed = true;
    return true;
#else
    return false;
#endif
}

} // namespace

int startEngine()
{
    [[maybe_unused]] static const bool installed = [] {
        // A file name is a name, never a URI ("file:..."), as the build
        // of the distribution would have it otherwise.
        sqlite3_config(SQLITE_CONFIG_URI, 0);
        return installPageMemory();
    }();
    return sqlite3_initialize();
}

PageMemoryStats pageMemoryStats()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    PageMemoryStats r;
    r.installed = s.installed;
    for (std::size_t k = 0; k < kSizeCount; ++k) {
        const Part &p = s.parts[k];
        r.chunksInUse += p.inUse;
        r.regionsReturned += p.returned;
        for (std::size_t i = 0; i < kSizes[k].part / kRegion && p.begin; ++i)
            r.bytesTouched += p.regions[i].carved * kSizes[k].chunk;
    }
    return r;
}

bool pageMemoryFreedWiped()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (std::size_t k = 0; k < kSizeCount; ++k) {
        const Part &part = s.parts[k];
        for (std::size_t r = 0; r < kSizes[k].part / kRegion && part.begin; ++r)
            for (void *p = part.regions[r].free; p;) {
                const unsigned char *c = static_cast<const unsigned char *>(p);
                for (std::size_t i = sizeof(void *); i < kSizes[k].chunk; ++i)
                    if (c[i] != 0)
                        return false;
                std::memcpy(&p, p, sizeof(void *));
            }
    }
    return true;
}

std::size_t pageMemoryResidentBytes()
{
#if defined(__linux__)
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.installed)
        return 0;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t length = std::size_t(s.end - s.begin);
    std::vector<unsigned char> pages((length + page - 1) / page);
    if (mincore(s.begin, length, pages.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (const unsigned char p : pages)
        resident += (p & 1) ? page : 0;
    return resident;
#else
    return 0;
#endif
}

} // namespace platform::db
