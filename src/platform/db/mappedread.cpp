#include "platform/db/mappedread.h"

#include "platform/db/pagecipher.h"
#include "platform/db/vfsshim.h"
#include "platform/db/pagememory.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::db {

namespace {

constexpr const char *kVfsName = "pelikor-mapped";

ShimVfs g_shim;

// Our handle, followed in the same allocation by the engine's own.
struct MappedFile {
    sqlite3_file base;
    sqlite3_file *real;
    const char *map;
    sqlite3_int64 size;
    bool shortened;     // a read of the map found the file cut short
    bool main;          // the main file of a connection (not a journal)
};

// Where this thread's reads of main files are noted (PagesRead).
thread_local PagesRead *t_pagesRead = nullptr;
constexpr int kHead = int((sizeof(MappedFile) + 7) & ~std::size_t(7));

MappedFile *mf(sqlite3_file *f) { return reinterpret_cast<MappedFile *>(f); }
sqlite3_file *real(sqlite3_file *f) { return mf(f)->real; }

void unmap(MappedFile *f)
{
    if (f->map)
        ::munmap(const_cast<char *>(f->map), std::size_t(f->size));
    f->map = nullptr;
    f->size = 0;
}

int xClose(sqlite3_file *f)
{
    unmap(mf(f));
    return real(f)->pMethods->xClose(real(f));
}

// A copy out of a map in progress on this thread: where the map lies, and
// where to go back to when the kernel reports a page of it gone.
struct MapCopy {
    const char *begin;
    const char *end;
    sigjmp_buf back;
};
thread_local MapCopy *volatile t_copy = nullptr;
struct sigaction g_previousBus {};

// A page of a mapped file that was shortened after it was mapped cannot be
// read: the kernel raises SIGBUS at the reading instruction. Inside a copy
// out of one of our maps that ends the copy with a failure; any other
// SIGBUS goes where it went before.
void onBus(int signal, siginfo_t *info, void *context)
{
    MapCopy *copy = t_copy;
    const char *at = static_cast<const char *>(info->si_addr);
    if (copy && at >= copy->begin && at < copy->end) {
        t_copy = nullptr;
        siglongjmp(copy->back, 1);
    }
    if ((g_previousBus.sa_flags & SA_SIGINFO) && g_previousBus.sa_sigaction) {
        g_previousBus.sa_sigaction(signal, info, context);
    } else if (!(g_previousBus.sa_flags & SA_SIGINFO) && g_previousBus.sa_handler != SIG_DFL
               && g_previousBus.sa_handler != SIG_IGN) {
        g_previousBus.sa_handler(signal);
    } else {
        // The default: the instruction runs again and ends the program,
        // as it would have without this handler.
        struct sigaction def {};
        def.sa_handler = SIG_DFL;
        sigemptyset(&def.sa_mask);
        ::sigaction(SIGBUS, &def, nullptr);
    }
}

bool catchBus()
{
    struct sigaction ours {};
    ours.sa_sigaction = onBus;
    // Not blocked while the handler runs: it leaves by a jump that keeps
    // the thread's signal mask as it is.
    ours.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&ours.sa_mask);
    return ::sigaction(SIGBUS, &ours, &g_previousBus) == 0;
}

// Copies `n` bytes at `from` out of the map of `m`; false when the file was
// cut short under the map.
bool copyOutOfMap(const MappedFile &m, void *to, const char *from, std::size_t n)
{
    MapCopy copy;
    copy.begin = m.map;
    copy.end = m.map + m.size;
    if (sigsetjmp(copy.back, 0) != 0)
        return false;
    t_copy = &copy;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, from, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_copy = nullptr;
    return true;
}

int xRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    MappedFile *m = mf(f);
    if (t_pagesRead && m->main)
        t_pagesRead->add(offset, amount);
    // A file shortened while it was read is not what the connection opened:
    // every later read of it fails too, rather than reading the missing
    // pages as empty ones.
    if (m->shortened)
        return SQLITE_IOERR_READ;
    if (m->map && offset >= 0 && amount >= 0 && offset + amount <= m->size) {
        if (copyOutOfMap(*m, buffer, m->map + offset, std::size_t(amount)))
            return SQLITE_OK;
        unmap(m);
        m->shortened = true;
        return SQLITE_IOERR_READ;
    }
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}

// A file written to or shortened is read through the engine from then on.
int xWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    unmap(mf(f));
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}

int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    unmap(mf(f));
    return real(f)->pMethods->xTruncate(real(f), size);
}

int xSync(sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file *f, int lock) { return real(f)->pMethods->xLock(real(f), lock); }
int xUnlock(sqlite3_file *f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); }
int xCheckReservedLock(sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *page)
{
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

const sqlite3_io_methods kMethods = {
    3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch,
};

int xOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    MappedFile *m = mf(file);
    m->base.pMethods = nullptr;
    m->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + kHead);
    m->map = nullptr;
    m->size = 0;
    m->shortened = false;
    m->main = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    sqlite3_vfs *lower = shimLower(vfs);
    const int rc = lower->xOpen(lower, name, m->real, flags, outFlags);
    if (rc != SQLITE_OK || !m->real->pMethods)
        return rc;
    if (m->real->pMethods->iVersion < 3) {
        // Not the layer this was written for: closed again, and refused.
        m->real->pMethods->xClose(m->real);
        return SQLITE_CANTOPEN;
    }
    m->base.pMethods = &kMethods;
    // The main file of a read-only connection is mapped whole; without a
    // map (an empty file, no address space) every read goes through the
    // engine.
    if (name && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READONLY)) {
        const int fd = unixDescriptor(m->real, name);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void *p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                m->map = static_cast<const char *>(p);
                m->size = st.st_size;
            }
        }
    }
    return SQLITE_OK;
}

bool registerVfs()
{
    sqlite3_vfs *def = sqlite3_vfs_find(nullptr);
    if (!def || !def->zName || std::strncmp(def->zName, "unix", 4) != 0 || def->iVersion < 1)
        return false;
    return catchBus() && registerShim(g_shim, kVfsName, def, kHead, xOpen, nullptr);
}

} // namespace

const char *mappedReadVfs()
{
    static const bool registered = startEngine() == SQLITE_OK && registerVfs();
    return registered ? kVfsName : nullptr;
}

PagesRead::PagesRead(int pageSize) : m_outer(t_pagesRead), m_pageSize(pageSize > 0 ? pageSize : 4096)
{
    t_pagesRead = this;
}

PagesRead::~PagesRead()
{
    t_pagesRead = m_outer;
}

void PagesRead::add(long long offset, int amount)
{
    if (offset < 0 || amount <= 0)
        return;
    for (long long page = offset / m_pageSize; page <= (offset + amount - 1) / m_pageSize; ++page)
        m_pages.insert(page + 1);
}

int unixDescriptor(sqlite3_file *file, const char *path)
{
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!file || !path || !vfs || !vfs->zName || std::strncmp(vfs->zName, "unix", 4) != 0)
        return -1;
    struct UnixFileHead {
        const sqlite3_io_methods *methods;
        sqlite3_vfs *vfs;
        void *inode;
        int fd;
    };
    // Under the page cipher, the file as stored; under this layer, the
    // engine's own handle that follows ours.
    file = storedFile(file);
    if (file->pMethods == &kMethods)
        file = real(file);
    // The layout is the engine's private one: what stands there counts only
    // when it is a descriptor of the very file (device and inode).
    const int fd = reinterpret_cast<const UnixFileHead *>(file)->fd;
    struct stat held {}, named {};
    if (fd < 0 || ::fstat(fd, &held) != 0 || ::stat(path, &named) != 0 || held.st_dev != named.st_dev
        || held.st_ino != named.st_ino)
        return -1;
    return fd;
}

int EngineFile::open(const char *path, bool writable)
{
    close();
    sqlite3_vfs *vfs = startEngine() == SQLITE_OK ? sqlite3_vfs_find(nullptr) : nullptr;
    if (!vfs || !vfs->xOpen)
        return EIO;
    // Looked at before it is opened: the engine's open of a named pipe
    // would wait for a writer.
    struct stat st {};
    if (::stat(path, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    // The layer keeps the name for as long as the file is open: a name of a
    // main file as the engine makes it (its links resolved: the layer opens
    // no symbolic link).
    std::vector<char> full(std::size_t(vfs->mxPathname) + 1, '\0');
    // (SQLITE_OK_SYMLINK: a link was resolved on the way)
    if ((vfs->xFullPathname(vfs, path, vfs->mxPathname + 1, full.data()) & 0xFF) != SQLITE_OK)
        return ::access(path, F_OK) == 0 ? EACCES : errno;
    m_name = sqlite3_create_filename(full.data(), "", "", 0, nullptr);
    auto *file = static_cast<sqlite3_file *>(std::calloc(1, std::size_t(vfs->szOsFile)));
    if (!m_name || !file) {
        std::free(file);
        sqlite3_free_filename(m_name);
        m_name = nullptr;
        return ENOMEM;
    }
    errno = 0;
    int outFlags = 0;
    const int rc = vfs->xOpen(vfs, m_name, file,
                              SQLITE_OPEN_MAIN_DB | (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY),
                              &outFlags);
    if (rc != SQLITE_OK) {
        const int e = errno ? errno : EACCES;
        if (file->pMethods)
            file->pMethods->xClose(file);
        std::free(file);
        sqlite3_free_filename(m_name);
        m_name = nullptr;
        return e;
    }
    m_file = file;
    m_fd = unixDescriptor(m_file, path);
    if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close();
        return EINVAL;
    }
    return 0;
}

int EngineFile::lockForWriting()
{
    if (!m_file || !m_file->pMethods)
        return SQLITE_MISUSE;
    int rc = m_file->pMethods->xLock(m_file, SQLITE_LOCK_SHARED);
    if (rc == SQLITE_OK)
        rc = m_file->pMethods->xLock(m_file, SQLITE_LOCK_RESERVED);
    if (rc != SQLITE_OK)
        m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
    return rc;
}

int EngineFile::lockExclusively()
{
    int rc = lockForWriting();
    if (rc == SQLITE_OK)
        rc = m_file->pMethods->xLock(m_file, SQLITE_LOCK_EXCLUSIVE);
    if (rc != SQLITE_OK && m_file && m_file->pMethods)
        m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
    return rc;
}

void EngineFile::close()
{
    if (m_file) {
        // The engine closes its descriptor now, or once this process's
        // connections have given up their locks of the file.
        if (m_file->pMethods)
            m_file->pMethods->xClose(m_file);
        std::free(m_file);
    }
    sqlite3_free_filename(m_name);
    m_name = nullptr;
    m_file = nullptr;
    m_fd = -1;
}

int EngineFile::lastErrno(int otherwise)
{
    int e = 0;
    if (m_file && m_file->pMethods
        && m_file->pMethods->xFileControl(m_file, SQLITE_FCNTL_LAST_ERRNO, &e) == SQLITE_OK && e != 0)
        return e;
    return otherwise;
}

long long EngineFile::size()
{
    sqlite3_int64 n = 0;
    if (!m_file || m_file->pMethods->xFileSize(m_file, &n) != SQLITE_OK) {
        errno = m_file ? lastErrno(EIO) : EBADF;
        return -1;
    }
    return n;
}

long long EngineFile::read(void *to, long long n, long long offset)
{
    const long long total = size();
    if (total < 0)
        return -1;
    const long long length = std::min(n, std::max(0LL, total - offset));
    // The layer reads whole amounts (an int each).
    long long done = 0;
    while (done < length) {
        const int amount = int(std::min(length - done, 1LL << 30));
        const int rc = m_file->pMethods->xRead(m_file, static_cast<char *>(to) + done, amount, offset + done);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            // Shortened meanwhile: what is there now counts.
            const long long now = size();
            return now < 0 ? -1 : std::min(length, std::max(done, now - offset));
        }
        if (rc != SQLITE_OK) {
            errno = lastErrno(EIO);
            return -1;
        }
        done += amount;
    }
    return done;
}

bool EngineFile::readWhole(void *to, int n, long long offset)
{
    // A short read is the layer's own answer (SQLITE_IOERR_SHORT_READ).
    return m_file && n >= 0 && offset >= 0 && m_file->pMethods->xRead(m_file, to, n, offset) == SQLITE_OK;
}

int EngineFile::sync()
{
    if (!m_file)
        return EBADF;
    if (m_fd >= 0)
        return ::fdatasync(m_fd) == 0 ? 0 : errno;
    return m_file->pMethods->xSync(m_file, SQLITE_SYNC_NORMAL) == SQLITE_OK ? 0 : lastErrno(EIO);
}

} // namespace platform::db
