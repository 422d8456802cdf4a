// Loaded into another program (LD_PRELOAD), ends it at an exact I/O event,
// as a killed process ends: every write, cut and deletion it makes
// (pwrite64, ftruncate, unlink) is an event; the program ends just before
// event number PELIKOR_KILL_AT, or, without it, runs to its end and appends
// each event to the file PELIKOR_KILL_LOG as a line "<what> <J|F> <size>
// <at>" (w write, t cut, u deletion; J: a file whose name ends in
// "-journal").
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace {

long g_events = 0;

bool endsInJournal(const char *name)
{
    const size_t n = strlen(name);
    return n >= 8 && strcmp(name + n - 8, "-journal") == 0;
}

bool isJournal(int fd)
{
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return endsInJournal(target);
}

void event(char what, bool journal, long long size, long long at)
{
    const int saved = errno;
    const char *end = getenv("PELIKOR_KILL_AT");
    if (end && *end && atol(end) == g_events)
        _exit(0);
    ++g_events;
    const char *log = getenv("PELIKOR_KILL_LOG");
    if (log && *log) {
        const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char line[96];
            const int n = snprintf(line, sizeof line, "%c %c %lld %lld\n", what, journal ? 'J' : 'F', size, at);
            if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0)
                _exit(3);
            close(fd);
        }
    }
    errno = saved;
}

} // namespace

extern "C" {

ssize_t pwrite64(int fd, const void *buffer, size_t count, off64_t offset)
{
    static auto real = reinterpret_cast<ssize_t (*)(int, const void *, size_t, off64_t)>(dlsym(RTLD_NEXT, "pwrite64"));
    event('w', isJournal(fd), static_cast<long long>(count), static_cast<long long>(offset));
    return real(fd, buffer, count, offset);
}

int ftruncate64(int fd, off64_t size) noexcept
{
    static auto real = reinterpret_cast<int (*)(int, off64_t)>(dlsym(RTLD_NEXT, "ftruncate64"));
    event('t', isJournal(fd), static_cast<long long>(size), 0);
    return real(fd, size);
}

int ftruncate(int fd, off_t size) noexcept
{
    static auto real = reinterpret_cast<int (*)(int, off_t)>(dlsym(RTLD_NEXT, "ftruncate"));
    event('t', isJournal(fd), static_cast<long long>(size), 0);
    return real(fd, size);
}

int unlink(const char *name) noexcept
{
    static auto real = reinterpret_cast<int (*)(const char *)>(dlsym(RTLD_NEXT, "unlink"));
    event('u', endsInJournal(name), 0, 0);
    return real(name);
}

} // extern "C"
