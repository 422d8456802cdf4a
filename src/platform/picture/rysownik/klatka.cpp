#include "platform/picture/rysownik/klatka.h"

#include <cerrno>
#include <initializer_list>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::rysownik {

namespace {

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

} // namespace

bool Zamknij()
{
    if (!bezUprawnien())
        return false;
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
    // Memory: the allocator (brk, mmap, munmap, mremap, madvise), and the
    // dynamic loader, which maps a plugin's code from its file. No new
    // code: a mapping is executable only when it comes from a file and is
    // not writable, and no mapping becomes executable later.
    f.wolno({SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise)});
    f.regula(wolno, SCMP_SYS(mmap), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
    f.regula(wolno, SCMP_SYS(mmap),
             {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC | PROT_WRITE, PROT_EXEC), SCMP_A3(SCMP_CMP_MASKED_EQ, MAP_ANONYMOUS, 0)});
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
    f.wolno({SCMP_SYS(rseq), SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(sched_getaffinity), SCMP_SYS(sched_yield),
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

} // namespace platform::rysownik
