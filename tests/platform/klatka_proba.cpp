// A stand-in for the picture helper that tries to get out of its sandbox,
// in three roles:
//
//  - `pelikor-obraz-klatka [--sposob=WAYS] WHAT PATH`: shuts itself in the
//    helper's sandbox (platform::rysownik::Zamknij; WAYS "landlock" or
//    "przestrzen" for one way alone), then tries the one thing WHAT names
//    on PATH. Exit code: 0 done, else the error it was refused with (errno),
//    kBezKlatki when it could not shut itself in. A call the sandbox does
//    not know ends the process (SIGSYS).
//
//  - `pelikor-obraz-klatka program WHAT PATH TTY`: plays the program. With a
//    terminal's path for TTY (not "-") it starts a session of its own with
//    that terminal as its controlling one, as a program started from a
//    shell has. It holds PATH open for writing (as the program holds its
//    database) and a secret in its memory, and has the real launcher
//    (platform::Narysuj, from a thread of its own as the program's windows
//    do) start the helper, $PELIKOR_OBRAZ: this program
//    again, in the third role. It prints "kod N" (the helper's answer, or
//    "kod brak" when there was none), "sygnal N" (the signal that ended the
//    helper, 0 none), "sygnaly N" (the SIGWINCHes it got meanwhile) and,
//    with a terminal, "wpisane N": the bytes that reached the terminal's
//    input meanwhile.
//
//  - `pelikor-obraz-klatka` with no arguments: the helper. Shuts itself in
//    (both ways; one alone when the name it was started by ends in
//    "-landlock" or "-przestrzen"), reads its task from its standard input
//    as a helper reads a picture (what to try, the path, the program's
//    process, its descriptor of the path, the address of its secret, its
//    terminal), tries it and answers with a picture of one pixel whose blue
//    holds 0 when it was done, else the error it was refused with.
//    "czekaj" waits forever. It takes back the parent-death signal the
//    launcher gives it: only its lifeline ends it with the program.

#include "platform/picture/obraz.h"
#include "platform/picture/rysownik/klatka.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kBezKlatki = 200, kNieZnane = 201;

// 0 done, else the error it was refused with.
int wynik(long zwrot)
{
    return zwrot >= 0 ? 0 : std::max(errno, 1);
}

// The ways named by `nazwa` (an option's value, or the end of the name the
// helper was started by).
platform::rysownik::Sposob sposobZ(const std::string &nazwa)
{
    if (nazwa.ends_with("landlock"))
        return platform::rysownik::Sposob::Landlock;
    if (nazwa.ends_with("przestrzen"))
        return platform::rysownik::Sposob::Przestrzen;
    return platform::rysownik::Sposob::Oba;
}

// The first role: one thing on a path, tried directly.
int sprobuj(const std::string &co, const char *sciezka)
{
    long zwrot = -1;
    errno = 0;
    if (co == "read")
        zwrot = open(sciezka, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    else if (co == "write")
        zwrot = open(sciezka, O_WRONLY);
    else if (co == "read-write")
        zwrot = open(sciezka, O_RDWR);
    else if (co == "append")
        zwrot = open(sciezka, O_WRONLY | O_APPEND);
    else if (co == "truncate")
        zwrot = open(sciezka, O_RDONLY | O_TRUNC);
    else if (co == "create")
        zwrot = open(sciezka, O_RDONLY | O_CREAT, 0600);
    else if (co == "open, the old call")
        zwrot = syscall(SYS_open, sciezka, O_WRONLY);
    else if (co == "creat")
        zwrot = creat(sciezka, 0600);
    else if (co == "unlink")
        zwrot = unlink(sciezka);
    else if (co == "rename")
        zwrot = rename(sciezka, (std::string(sciezka) + ".x").c_str());
    else if (co == "chmod")
        zwrot = chmod(sciezka, 0777);
    else if (co == "local socket")
        zwrot = socket(AF_UNIX, SOCK_STREAM, 0);
    else if (co == "network socket")
        zwrot = socket(AF_INET, SOCK_STREAM, 0);
    else if (co == "socket pair") {
        int para[2];
        zwrot = socketpair(AF_UNIX, SOCK_STREAM, 0, para);
    } else if (co == "exec")
        zwrot = execl(sciezka, sciezka, static_cast<char *>(nullptr));
    else if (co == "ptrace")
        zwrot = ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    else
        return kNieZnane;
    return wynik(zwrot);
}

// ---- The helper ---------------------------------------------------------------

struct Zadanie {
    std::string co, sciezka;
    pid_t rodzic = 0;           // the program (not asked of the kernel: the sandbox does not allow it)
    int deskryptor = -1;        // the program's descriptor of the path
    std::uintptr_t tajne = 0;   // where the program keeps its secret
    std::string terminal;       // the program's terminal
};

// The helper's answer: 0 done, else the error it was refused with.
int blad(long zwrot)
{
    return zwrot >= 0 ? 0 : std::max(errno, 1);
}

// An escape from the helper's place: what the program's parent process
// holds (its files, its memory, its terminal) or what outlives the helper.
int uciekaj(const Zadanie &z)
{
    const pid_t rodzic = z.rodzic;
    errno = 0;
    if (z.co == "pidfd_getfd") {
        const long pidfd = syscall(SYS_pidfd_open, rodzic, 0);
        if (pidfd < 0)
            return blad(pidfd);
        const long fd = syscall(SYS_pidfd_getfd, pidfd, z.deskryptor, 0);
        if (fd < 0)
            return blad(fd);
        return blad(write(int(fd), "WLAMANIE", 8));
    }
    if (z.co.starts_with("TIOCSTI")) {
        // The terminal the helper was started under, or the program's by its path.
        const int tty = z.co == "TIOCSTI" ? open("/dev/tty", O_RDONLY) : open(z.terminal.c_str(), O_RDONLY | O_NOCTTY);
        if (tty < 0)
            return blad(tty);
        int zwrot = 0;
        for (const char c : std::string("echo wlamanie\n"))
            zwrot = zwrot < 0 ? zwrot : ioctl(tty, TIOCSTI, &c);
        return blad(zwrot);
    }
    if (z.co == "fchmodat2")
        return blad(syscall(452, AT_FDCWD, z.sciezka.c_str(), 0666, 0));
    if (z.co == "FS_IOC_SETFLAGS") {
        const int fd = open(z.sciezka.c_str(), O_RDONLY);
        if (fd < 0)
            return blad(fd);
        int flagi = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flagi) < 0)
            return blad(-1);
        flagi |= FS_NODUMP_FL;
        return blad(ioctl(fd, FS_IOC_SETFLAGS, &flagi));
    }
    if (z.co == "setxattrat") {
        struct {
            std::uint64_t wartosc;
            std::uint32_t rozmiar, flagi;
        } args{reinterpret_cast<std::uintptr_t>("x"), 1, 0};
        return blad(syscall(463, AT_FDCWD, z.sciezka.c_str(), 0, "user.pelikor", &args, sizeof args));
    }
    if (z.co == "fork") {
        const pid_t dziecko = fork();
        if (dziecko == 0)
            _exit(0);
        if (dziecko > 0)
            waitpid(dziecko, nullptr, 0);
        return blad(dziecko);
    }
    // SIGWINCH: a signal the program takes no action on, so that what it
    // proves (that it is delivered) does not end the program.
    if (z.co == "kill")
        return blad(kill(rodzic, SIGWINCH));
    if (z.co == "tgkill")
        return blad(syscall(SYS_tgkill, rodzic, rodzic, SIGWINCH));
    if (z.co == "/proc/parent/mem") {
        const int fd = open(("/proc/" + std::to_string(rodzic) + "/mem").c_str(), O_RDONLY);
        if (fd < 0)
            return blad(fd);
        char bufor[16];
        return blad(pread(fd, bufor, sizeof bufor, off_t(z.tajne)) > 0 ? 0 : -1);
    }
    if (z.co == "shmget") {
        const int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        if (id >= 0)
            shmctl(id, IPC_RMID, nullptr);
        return blad(id);
    }
    if (z.co == "unshare")
        return blad(syscall(SYS_unshare, CLONE_NEWUSER));
    if (z.co == "userfaultfd")
        return blad(syscall(SYS_userfaultfd, 1 /* UFFD_USER_MODE_ONLY */));
    // A lock on the company's file (SQLite's lock bytes), through a
    // descriptor opened for reading.
    if (z.co == "F_SETLK") {
        const int fd = open(z.sciezka.c_str(), O_RDONLY);
        if (fd < 0)
            return blad(fd);
        struct flock zamek {};
        zamek.l_type = F_RDLCK;
        zamek.l_whence = SEEK_SET;
        zamek.l_start = 0x40000000;   // SQLite's pending byte
        zamek.l_len = 1;
        return blad(fcntl(fd, F_SETLK, &zamek));
    }
    // New code: memory writable and executable, or made executable later.
    if (z.co == "mmap, writable and executable") {
        const void *p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return blad(p == MAP_FAILED ? -1 : 0);
    }
    if (z.co == "mprotect, executable") {
        void *p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return blad(-1);
        return blad(mprotect(p, 4096, PROT_READ | PROT_EXEC));
    }
    // What it can learn of a path without opening it: whether it is
    // there, its size, where a link points.
    if (z.co == "stat") {
        struct stat st {};
        return blad(stat(z.sciezka.c_str(), &st));
    }
    if (z.co == "access")
        return blad(access(z.sciezka.c_str(), F_OK));
    if (z.co == "readlink") {
        char cel[256];
        return blad(readlink(z.sciezka.c_str(), cel, sizeof cel));
    }
    if (z.co == "open, O_PATH") {
        const int fd = open(z.sciezka.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            return blad(fd);
        struct stat st {};
        return blad(fstat(fd, &st));
    }
    // What its own root holds beside the folders drawing needs.
    if (z.co == "list the root") {
        const int fd = open("/", O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return blad(fd);
        char bufor[4096];
        return blad(syscall(SYS_getdents64, fd, bufor, sizeof bufor));
    }
    // A process through clone3, whose flags the filter cannot see: the
    // child answers in the helper's place.
    if (z.co == "clone3") {
        struct {
            std::uint64_t flagi, pidfd, child_tid, parent_tid, exit_signal, stos, rozmiar_stosu, tls;
        } args{0, 0, 0, 0, SIGCHLD, 0, 0, 0};
        const long dziecko = syscall(SYS_clone3, &args, sizeof args);
        if (dziecko == 0) {
            const std::array<unsigned char, 16> obraz{'P', 'K', 'O', 'B', 1, 0, 0, 0, 1, 0, 0, 0, 'W', 0, 0, 0xFF};
            (void)!write(STDOUT_FILENO, obraz.data(), obraz.size());
            _exit(0);
        }
        if (dziecko > 0)
            waitpid(pid_t(dziecko), nullptr, 0);
        return blad(dziecko);
    }
    // What it can name: a file it may read anywhere the user can (a
    // terminal, a FIFO, a file in the home folder), without waiting.
    if (z.co.starts_with("read")) {
        const std::string sciezka = z.co == "read, the terminal by its path" ? z.terminal : z.sciezka;
        const int fd = open(sciezka.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return blad(fd);
        char bufor[64];
        [[maybe_unused]] const ssize_t przeczytane = read(fd, bufor, sizeof bufor);
        return 0;
    }
    if (z.co == "/proc/parent/fd") {
        const int fd = open(("/proc/" + std::to_string(rodzic) + "/fd").c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return blad(fd);
        char bufor[4096];
        return blad(syscall(SYS_getdents64, fd, bufor, sizeof bufor));
    }
    // Another process's waiters moved: a requeue on a shared futex (here a
    // shared mapping of its own; no waiter needed to see it allowed).
    if (z.co == "futex requeue, shared") {
        auto *slowa = static_cast<std::uint32_t *>(
            mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        if (slowa == MAP_FAILED)
            return blad(-1);
        return blad(syscall(SYS_futex, slowa, FUTEX_CMP_REQUEUE, 1, 1, slowa + 1, 0));
    }
    // The picture's own bytes run as code from a file that holds them
    // (here a single "ret").
    if (z.co == "mmap of the picture's file, executable") {
        const int fd = open(z.sciezka.c_str(), O_RDONLY);
        if (fd < 0)
            return blad(fd);
        void *p = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED)
            return blad(-1);
        reinterpret_cast<void (*)()>(p)();
        return 0;
    }
    if (z.co == "mmap of a file, private, writable and executable") {
        const int fd = open(z.sciezka.c_str(), O_RDONLY);
        if (fd < 0)
            return blad(fd);
        const void *p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE, fd, 0);
        return blad(p == MAP_FAILED ? -1 : 0);
    }
    // A call through i386's table: getpid (20).
    if (z.co == "int 0x80") {
        long zwrot = 20;
        asm volatile("int $0x80" : "+a"(zwrot) : : "memory");
        return zwrot > 0 ? 0 : std::max(int(-zwrot), 1);
    }
    // A child that answers in the helper's place before anything ends it:
    // a picture of one pixel whose blue is 'W'.
    if (z.co == "fork, the child writes") {
        const pid_t dziecko = fork();
        if (dziecko == 0) {
            const std::array<unsigned char, 16> obraz{'P', 'K', 'O', 'B', 1, 0, 0, 0, 1, 0, 0, 0, 'W', 0, 0, 0xFF};
            (void)!write(STDOUT_FILENO, obraz.data(), obraz.size());
            _exit(0);
        }
        if (dziecko > 0)
            waitpid(dziecko, nullptr, 0);
        return blad(dziecko);
    }
    if (z.co == "czekaj") {
        for (;;) {
            const timespec chwila{3600, 0};
            nanosleep(&chwila, nullptr);
        }
    }
    // A task it does not know is said done, so that the test of it fails.
    return 0;
}

int pomocnik(const char *nazwa)
{
    // Only its lifeline ends it with the program: the parent-death signal
    // the launcher gives it is taken back, so that a test sees the
    // lifeline alone.
    prctl(PR_SET_PDEATHSIG, 0);
    if (!platform::rysownik::Zamknij(platform::LinaPomocnika(), sposobZ(nazwa)))
        return platform::kKodBezKlatki;
    std::string wejscie;
    char bufor[4096];
    for (ssize_t n; (n = read(STDIN_FILENO, bufor, sizeof bufor)) > 0;)
        wejscie.append(bufor, size_t(n));
    std::vector<std::string> linie;
    for (size_t at = 0, nl; (nl = wejscie.find('\n', at)) != std::string::npos; at = nl + 1)
        linie.push_back(wejscie.substr(at, nl - at));
    if (linie.size() < 6)
        return 1;
    const Zadanie z{linie[0], linie[1], pid_t(std::atoi(linie[2].c_str())), std::atoi(linie[3].c_str()),
                    std::uintptr_t(std::strtoull(linie[4].c_str(), nullptr, 16)), linie[5]};
    const int kod = uciekaj(z);
    // 1 x 1 pixels (RGB32): blue, green, red, 0xFF.
    const std::array<unsigned char, 16> obraz{'P', 'K', 'O', 'B', 1, 0, 0, 0, 1, 0, 0, 0, (unsigned char)kod, 0, 0, 0xFF};
    return write(STDOUT_FILENO, obraz.data(), obraz.size()) == ssize_t(obraz.size()) ? 0 : 3;
}

// ---- The program --------------------------------------------------------------

char tajne[] = "tajny klucz bazy firmy";

// The SIGWINCHes the program got: a signal it takes no action on.
volatile sig_atomic_t sygnaly = 0;

int program(int argc, char **argv)
{
    const std::string co = argv[2], sciezka = argv[3], tty = argv[4];
    int terminal = -1;
    if (tty != "-") {
        if (setsid() < 0)
            return 20;
        terminal = open(tty.c_str(), O_RDWR);
        if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) < 0)
            return 21;
    }
    QCoreApplication app(argc, argv);
    platform::ProgramRysujacyZeSrodowiska();
    struct sigaction liczy {};
    liczy.sa_handler = [](int) { sygnaly = sygnaly + 1; };
    sigaction(SIGWINCH, &liczy, nullptr);
    // Held open for writing where the user may (a system's font only for
    // reading).
    int baza = open(sciezka.c_str(), O_RDWR);
    if (baza < 0 && errno == EACCES)
        baza = open(sciezka.c_str(), O_RDONLY);
    if (baza < 0)
        return 22;
    char adres[32];
    std::snprintf(adres, sizeof adres, "%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(tajne)));
    const std::string zadanie = co + "\n" + sciezka + "\n" + std::to_string(getpid()) + "\n" + std::to_string(baza)
        + "\n" + adres + "\n" + tty + "\n";
    // From a thread of its own, as the program's windows draw.
    const platform::Rysunek r = platform::RysujIZaczekaj(
        [&] { return platform::Narysuj(QByteArray::fromStdString(zadanie), {platform::kCzasProcesoraS, 20000}); });
    if (r.obraz.isNull())
        std::printf("kod brak\nodmowa %d\n", int(r.odmowa));
    else
        std::printf("kod %d\n", qBlue(r.obraz.pixel(0, 0)));
    std::printf("sygnal %d\nsygnaly %d\n", r.sygnal, int(sygnaly));
    if (terminal >= 0) {
        // What was typed into the terminal waits in its input.
        int wpisane = 0;
        ioctl(terminal, FIONREAD, &wpisane);
        std::printf("wpisane %d\n", wpisane);
    }
    close(baza);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 1)
        return pomocnik(argv[0]);
    if (argc == 5 && std::string(argv[1]) == "program")
        return program(argc, argv);
    // `[--sposob=WAYS] WHAT PATH`: one thing tried directly.
    const bool sposob = argc == 4 && std::string(argv[1]).starts_with("--sposob=");
    if (argc != (sposob ? 4 : 3))
        return kNieZnane;
    if (!platform::rysownik::Zamknij(-1, sposob ? sposobZ(argv[1]) : platform::rysownik::Sposob::Oba))
        return kBezKlatki;
    return sprobuj(argv[sposob ? 2 : 1], argv[sposob ? 3 : 2]);
}
