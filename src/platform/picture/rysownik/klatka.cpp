#include "platform/picture/rysownik/klatka.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/futex.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::rysownik {

namespace {

// The helper's exit code when its lifeline closed (platform::kKodBezProgramu).
constexpr int kKodBezProgramu = 5;

// The folders drawing needs after the helper has shut itself in (Qt's
// plugins and the libraries are loaded before): the fonts a metafile's
// text is drawn in, fontconfig's configuration and caches, the locale.
constexpr const char *kDoCzytania[] = {
    "/usr/share/fonts", "/usr/local/share/fonts", "/usr/share/X11/fonts", "/etc/fonts", "/usr/share/fontconfig",
    "/var/cache/fontconfig", "/usr/lib/fontconfig", "/usr/lib/locale", "/usr/share/locale",
};

// ---- Landlock (the kernel's own headers may be older than the kernel) --------

constexpr std::uint64_t kLlCzytajPlik = 1ULL << 2;
constexpr std::uint64_t kLlCzytajFolder = 1ULL << 3;
constexpr std::uint32_t kLlWersja = 1U << 0;      // LANDLOCK_CREATE_RULESET_VERSION
constexpr int kLlPodFolderem = 1;                 // LANDLOCK_RULE_PATH_BENEATH

struct LlZbior {
    std::uint64_t plikom = 0;      // handled_access_fs
    std::uint64_t siec = 0;        // handled_access_net (version 4)
    std::uint64_t zasieg = 0;      // scoped (version 6)
};

struct [[gnu::packed]] LlPodFolderem {
    std::uint64_t wolno;
    std::int32_t folder;
};

// Every right on files the kernel's version knows: what is not allowed
// below is refused.
std::uint64_t prawaPlikow(int wersja)
{
    std::uint64_t prawa = (1ULL << 13) - 1;   // version 1: execute to make a symbolic link
    if (wersja >= 2)
        prawa |= 1ULL << 13;   // moving a file to another folder (refer)
    if (wersja >= 3)
        prawa |= 1ULL << 14;   // cutting a file
    if (wersja >= 5)
        prawa |= 1ULL << 15;   // a device's ioctl
    return prawa;
}

class Deskryptor {
public:
    explicit Deskryptor(int fd = -1) : m_fd(fd) {}
    ~Deskryptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Deskryptor(const Deskryptor &) = delete;
    Deskryptor &operator=(const Deskryptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The kernel's version of Landlock; 0 without it (too old, or not enabled).
int wersjaLandlocka()
{
    const long v = syscall(SYS_landlock_create_ruleset, nullptr, 0, kLlWersja);
    return v > 0 ? int(v) : 0;
}

// Reading only under kDoCzytania; nothing else opened, made, removed or
// run, no TCP port bound or connected, no signal to a process outside
// (Landlock's own versions decide which of these the kernel holds).
bool landlock(int wersja)
{
    LlZbior zbior;
    zbior.plikom = prawaPlikow(wersja);
    size_t rozmiar = sizeof zbior.plikom;
    if (wersja >= 4) {
        zbior.siec = (1ULL << 0) | (1ULL << 1);   // binding and connecting TCP
        rozmiar += sizeof zbior.siec;
    }
    if (wersja >= 6) {
        zbior.zasieg = (1ULL << 0) | (1ULL << 1);   // abstract sockets and signals outside
        rozmiar += sizeof zbior.zasieg;
    }
    const Deskryptor reguly(int(syscall(SYS_landlock_create_ruleset, &zbior, rozmiar, 0)));
    if (reguly.get() < 0)
        return false;
    for (const char *sciezka : kDoCzytania) {
        const Deskryptor folder(open(sciezka, O_PATH | O_CLOEXEC));
        struct stat st {};
        if (folder.get() < 0 || fstat(folder.get(), &st) != 0)
            continue;   // not on this machine
        LlPodFolderem regula{S_ISDIR(st.st_mode) ? kLlCzytajPlik | kLlCzytajFolder : kLlCzytajPlik, folder.get()};
        if (syscall(SYS_landlock_add_rule, reguly.get(), kLlPodFolderem, &regula, 0) != 0)
            return false;
    }
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, reguly.get(), 0) == 0;
}

// ---- A root of its own (without Landlock) --------------------------------

bool zapisz(const char *plik, const std::string &tresc)
{
    const Deskryptor fd(open(plik, O_WRONLY | O_CLOEXEC));
    return fd.get() >= 0 && write(fd.get(), tresc.data(), tresc.size()) == ssize_t(tresc.size());
}

// `sciezka` made under `korzen`, its folders included: a folder, or an
// empty file for a file to be bound on.
bool utworz(const std::string &korzen, const std::string &sciezka, bool folder)
{
    std::string biezaca = korzen;
    size_t od = 1;
    while (od <= sciezka.size()) {
        const size_t do_ = sciezka.find('/', od);
        const bool ostatni = do_ == std::string::npos;
        biezaca += '/';
        biezaca.append(sciezka, od, ostatni ? std::string::npos : do_ - od);
        if (ostatni && !folder) {
            const int fd = open(biezaca.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0444);
            if (fd < 0)
                return false;
            close(fd);
            return true;
        }
        if (mkdir(biezaca.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (ostatni)
            break;
        od = do_ + 1;
    }
    return true;
}

// A new user and mount namespace whose root is an empty, read-only file
// system holding only kDoCzytania, bound read-only: nothing else can be
// named, /proc and /dev included. Only a process of one thread may enter a
// new user namespace.
bool przestrzen()
{
    const uid_t uzytkownik = getuid();
    const gid_t grupa = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    if (!zapisz("/proc/self/setgroups", "deny")
        || !zapisz("/proc/self/uid_map", std::to_string(uzytkownik) + " " + std::to_string(uzytkownik) + " 1")
        || !zapisz("/proc/self/gid_map", std::to_string(grupa) + " " + std::to_string(grupa) + " 1"))
        return false;
    // Nothing done here reaches the mounts of the system.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const std::string korzen = "/tmp";
    if (mount("pelikor-obraz", korzen.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k,mode=0755") != 0)
        return false;
    for (const char *sciezka : kDoCzytania) {
        struct stat st {};
        if (stat(sciezka, &st) != 0)
            continue;
        const std::string cel = korzen + sciezka;
        if (!utworz(korzen, sciezka, S_ISDIR(st.st_mode)) || mount(sciezka, cel.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0
            || mount(nullptr, cel.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC,
                     nullptr)
                != 0)
            return false;
    }
    if (chdir(korzen.c_str()) != 0 || syscall(SYS_pivot_root, ".", ".") != 0 || umount2(".", MNT_DETACH) != 0
        || chdir("/") != 0)
        return false;
    return mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
}

// The number of the process's threads (1 when it runs alone).
int watki()
{
    DIR *d = opendir("/proc/self/task");
    if (!d)
        return -1;
    int n = 0;
    while (const dirent *e = readdir(d))
        n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

// A thread that ends the helper when its lifeline closes: the program is
// gone.
void pilnujLiny(int fd)
{
    std::thread([fd] {
        char bajt;
        for (;;) {
            const ssize_t n = read(fd, &bajt, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(kKodBezProgramu);
        }
    }).detach();
}

// An open's flags that write, create or cut a file (O_TMPFILE holds
// __O_TMPFILE, not in every libc's headers).
constexpr scmp_datum_t kTmpfile = 020000000;

// Capabilities a process of root's has and a helper needs none of: without
// them the kernel's checks on tracing (the program is kept from it) and on
// files' permissions hold for it as for any user's process.
bool bezUprawnien()
{
    __user_cap_header_struct naglowek{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct dane[_LINUX_CAPABILITY_U32S_3]{};
    return syscall(SYS_capset, &naglowek, dane) == 0;
}

class Filtr {
public:
    Filtr() : m_ctx(seccomp_init(SCMP_ACT_KILL_PROCESS)) {}
    ~Filtr()
    {
        if (m_ctx)
            seccomp_release(m_ctx);
    }
    Filtr(const Filtr &) = delete;
    Filtr &operator=(const Filtr &) = delete;

    // A rule: `akcja` for the call when every condition holds. A call the
    // machine does not have (libseccomp's negative numbers) needs none.
    void regula(uint32_t akcja, int wywolanie, std::initializer_list<scmp_arg_cmp> warunki = {})
    {
        if (wywolanie < 0 || !m_ok)
            return;
        m_ok = seccomp_rule_add_array(m_ctx, akcja, wywolanie, unsigned(warunki.size()),
                                      warunki.size() ? warunki.begin() : nullptr)
            == 0;
    }
    void wolno(std::initializer_list<int> wywolania)
    {
        for (const int w : wywolania)
            regula(SCMP_ACT_ALLOW, w);
    }
    bool zaladuj()
    {
        // Every thread; a call of another machine's table (i386 through
        // int 0x80) ends the process like an unknown one.
        m_ok = m_ok && seccomp_attr_set(m_ctx, SCMP_FLTATR_CTL_TSYNC, 1) == 0
            && seccomp_attr_set(m_ctx, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0;
        return m_ok && seccomp_load(m_ctx) == 0;
    }
    bool gotowy() const { return m_ctx != nullptr; }

private:
    scmp_filter_ctx m_ctx;
    bool m_ok = true;
};

// The seccomp filter (2 in klatka.h).
bool filtr()
{
    // What is not allowed below ends the process (SIGSYS, not to be
    // caught): a library refused a call it cannot go on without would
    // otherwise fail on in ways nobody tried, or wait for good.
    Filtr f;
    if (!f.gotowy())
        return false;
    const uint32_t wolno = SCMP_ACT_ALLOW;
    const uint32_t odmowa = SCMP_ACT_ERRNO(EPERM);

    // Reading: the picture on the standard input, Qt's image plugins and
    // its offscreen display's, fontconfig's files and fonts, the locale.
    // Qt looks plugins up by folder (getdents64) and file (statx,
    // readlink, access); fontconfig checks the file system of its cache
    // (fstatfs) and reads fonts ahead (fadvise64).
    f.wolno({SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(fstat),
             SCMP_SYS(newfstatat), SCMP_SYS(statx), SCMP_SYS(fstatfs), SCMP_SYS(getdents64), SCMP_SYS(readlink),
             SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(fadvise64)});
    // Opening for reading only. An open that writes, creates or cuts (a
    // font cache fontconfig would renew) is refused with an error.
    f.regula(wolno, SCMP_SYS(openat), {SCMP_A2(SCMP_CMP_MASKED_EQ, O_ACCMODE | O_CREAT | O_TRUNC | kTmpfile, 0)});
    for (const scmp_datum_t tryb : {scmp_datum_t(O_WRONLY), scmp_datum_t(O_RDWR), scmp_datum_t(O_ACCMODE)})
        f.regula(odmowa, SCMP_SYS(openat), {SCMP_A2(SCMP_CMP_MASKED_EQ, O_ACCMODE, tryb)});
    for (const scmp_datum_t flaga : {scmp_datum_t(O_CREAT), scmp_datum_t(O_TRUNC), kTmpfile})
        f.regula(odmowa, SCMP_SYS(openat), {SCMP_A2(SCMP_CMP_MASKED_EQ, flaga, flaga)});
    // Writing: the pixels to the standard output, a library's message to
    // the standard error. Nothing else is written (a wake-up of Qt's event
    // loop, which never runs here, is refused with an error).
    for (const int wywolanie : {SCMP_SYS(write), SCMP_SYS(writev)}) {
        f.regula(wolno, wywolanie, {SCMP_A0(SCMP_CMP_EQ, STDOUT_FILENO)});
        f.regula(wolno, wywolanie, {SCMP_A0(SCMP_CMP_EQ, STDERR_FILENO)});
        f.regula(odmowa, wywolanie, {SCMP_A0(SCMP_CMP_EQ, STDIN_FILENO)});
        f.regula(odmowa, wywolanie, {SCMP_A0(SCMP_CMP_GT, STDERR_FILENO)});
    }
    // Memory: the allocator (brk, mmap, munmap, mremap, madvise). Every
    // plugin and library is loaded before (rysownik/main.cpp): no mapping is
    // made executable any more, of memory or of a file, and no new code
    // runs.
    f.wolno({SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise)});
    f.regula(wolno, SCMP_SYS(mmap), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
    f.regula(wolno, SCMP_SYS(mprotect), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
    // Threads of this process (Qt's pool converts and scales a picture in
    // parts): clone with the flags of a thread, never of a process or a
    // namespace. clone3 hides its flags from the filter: refused as by a
    // kernel without it, glibc then uses clone. Each new thread registers
    // its restartable sequences (rseq) as the first did; glibc ends the
    // process when that fails.
    constexpr scmp_datum_t watek = CLONE_THREAD | CLONE_VM | CLONE_SIGHAND;
    constexpr scmp_datum_t niewatek = watek | CLONE_PARENT | CLONE_VFORK | CLONE_PIDFD | CLONE_PTRACE | CLONE_NEWNS
        | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;
    f.regula(wolno, SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, niewatek, watek)});
    f.regula(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    // Futexes: every operation marked private (glibc's and Qt's locks and
    // conditions), which the kernel keeps to the process's own memory. A
    // shared one (on a mapping another process shares) only as a wait,
    // which can stop none but the helper: glibc waits so for a thread's
    // end. No futex call of the helper wakes, requeues or locks another
    // process's waiters. What the filter cannot stop is the kernel's own
    // wake as a thread ends, a shared wake of one waiter: on the thread's
    // id word (CLONE_CHILD_CLEARTID, which pthread_create needs for its
    // join) and on a word of its robust list (set_robust_list). A robust
    // entry whose word holds the thread's id is written before its wake,
    // so that wake reaches only memory the helper may write: its private
    // pages, keyed to its own process, as it maps no writable shared
    // memory (nothing opens for writing). The id word's wake, and the wake
    // of the entry a thread was about to take when it ended (its word
    // holding no owner, woken without a write since Linux 5.6), come even
    // where the word cannot be written: a word in memory made in the cage
    // (glibc's thread descriptor) reaches the helper alone; a word a helper
    // taken over by a picture named in a page of a file mapped before the
    // cage (a library, a font cache) could wake one waiter of another
    // process waiting on the same place of that file: a spurious wake-up,
    // which every futex waiter must bear, with no value written and
    // nothing handed over.
    constexpr scmp_datum_t bezZegara = 0xFFFFFFFFu & ~scmp_datum_t(FUTEX_CLOCK_REALTIME);
    f.regula(wolno, SCMP_SYS(futex), {SCMP_A1(SCMP_CMP_MASKED_EQ, FUTEX_PRIVATE_FLAG, FUTEX_PRIVATE_FLAG)});
    f.regula(wolno, SCMP_SYS(futex), {SCMP_A1(SCMP_CMP_MASKED_EQ, bezZegara, FUTEX_WAIT)});
    f.regula(wolno, SCMP_SYS(futex), {SCMP_A1(SCMP_CMP_MASKED_EQ, bezZegara, FUTEX_WAIT_BITSET)});
    f.wolno({SCMP_SYS(rseq), SCMP_SYS(set_robust_list), SCMP_SYS(sched_getaffinity), SCMP_SYS(sched_yield),
             SCMP_SYS(gettid), SCMP_SYS(getpid), SCMP_SYS(getuid), SCMP_SYS(geteuid), SCMP_SYS(getgid),
             SCMP_SYS(getegid), SCMP_SYS(sysinfo), SCMP_SYS(eventfd2)});
    // A thread's name (Qt's pool names its threads).
    f.regula(wolno, SCMP_SYS(prctl), {SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME)});
    // A descriptor's own flags; no locks (on the company's files).
    for (const scmp_datum_t polecenie : {F_GETFD, F_SETFD, F_GETFL, F_SETFL})
        f.regula(wolno, SCMP_SYS(fcntl), {SCMP_A1(SCMP_CMP_EQ, polecenie)});
    // Its own limits, read only.
    f.regula(wolno, SCMP_SYS(prlimit64), {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A2(SCMP_CMP_EQ, 0)});
    // Signals: its own handlers and masks, and a signal to itself only
    // (abort raises SIGABRT with tgkill).
    f.wolno({SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack),
             SCMP_SYS(restart_syscall)});
    f.regula(wolno, SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(getpid()))});
    // Time, random bytes (Qt's hash seed), the end.
    f.wolno({SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(time),
             SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(getrandom), SCMP_SYS(exit),
             SCMP_SYS(exit_group)});
    // Refused with an error, as calls the helper's libraries make and go on
    // without: Qt's display asks for a local socket (the session bus) and
    // makes a runtime folder, and a library may ask whether a descriptor is
    // a terminal.
    f.regula(odmowa, SCMP_SYS(socket));
    f.regula(odmowa, SCMP_SYS(mkdir));
    f.regula(odmowa, SCMP_SYS(mkdirat));
    f.regula(SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl));
    return f.zaladuj();
}

bool zamknij(Sposob sposob, int fdLiny)
{
    // Landlock holds the thread that shuts itself in and those it starts
    // later, not others already running; only a process of one thread may
    // enter a new user namespace.
    if (watki() != 1)
        return false;
    // The root of its own first, where the kernel lets the user make one:
    // a path outside it is not there at all, so no call of any kind (stat,
    // access, readlink, open with O_PATH included) learns of it. Then
    // Landlock within it, where the kernel has Landlock: of what the root
    // holds, only the folders drawing needs, for reading.
    const bool korzen = sposob != Sposob::Landlock && przestrzen();
    const int wersja = sposob != Sposob::Przestrzen ? wersjaLandlocka() : 0;
    const bool landlockTak = wersja > 0 && landlock(wersja);
    const bool dosc = sposob == Sposob::Oba ? korzen || landlockTak
        : sposob == Sposob::Landlock        ? landlockTak
                                            : korzen;
    if (!dosc)
        return false;
    if (!bezUprawnien() || !filtr())
        return false;
    if (fdLiny >= 0)
        pilnujLiny(fdLiny);
    return true;
}

} // namespace

bool Zamknij(int lina, Sposob sposob)
{
    return zamknij(sposob, lina);
}

} // namespace platform::rysownik
