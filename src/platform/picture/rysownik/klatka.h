#pragma once

// The sandbox the picture helper draws in. The picture's bytes come from
// others, and a fault in a picture library they reach (Qt's image readers,
// libwmf) could run their code with the user's rights: before the helper
// reads a byte it shuts itself in, and the kernel holds it there. As built:
//
//  1. What it can name. Only the folders drawing needs can be opened, and
//     only for reading: the fonts (/usr/share/fonts, /usr/local/share/fonts,
//     X11's), fontconfig's configuration and caches (/etc/fonts,
//     /var/cache/fontconfig, /usr/lib/fontconfig) and the locale
//     (/usr/lib/locale, /usr/share/locale). Nothing else opens: no
//     terminal (/dev/pts, /dev/tty), no /proc (the program's or another
//     process's memory, descriptors or environment), no home folder, no
//     work or company folder, no FIFO, no library or program. Two ways
//     hold it there, both where the kernel allows them. The helper sees a
//     root of its own (a new user and mount namespace: an empty, read-only
//     file system with only those folders bound into it, read-only, and
//     no /proc or /dev), so that no other path can even be named: stat,
//     access, readlink and open with O_PATH of the user's files answer
//     ENOENT, and nothing tells it which of them exist, how large they are
//     or where a link of theirs points. Within that root the kernel's
//     Landlock (5.13 and later) lets it open only those folders, for
//     reading (not the root's own folder). Either way alone still keeps it
//     from every file but those folders; Landlock alone, where the user
//     may make no namespace, does not keep the names of other files from
//     it (the kernel does not govern stat and the like). A helper that can
//     build neither draws nothing (platform::Odmowa::BezKlatki).
//     Qt's plugins and the libraries they need are loaded before the
//     helper shuts itself in (rysownik/main.cpp), so nothing is loaded,
//     and no code mapped, after.
//  2. What it may call. It drops every capability it has (a helper of a
//     program run as root keeps root's user but loses its powers), and
//     loads a seccomp filter, kept by every thread, that allows only what
//     the helper needs to read a picture and write its pixels (klatka.cpp
//     lists each call and why): reading, writing to its standard output and
//     error, memory that is never executable (no mapping is made or made
//     executable once it is shut in: no new code, not even a file's),
//     threads of its own process, futexes of its own process only (private
//     ones; a wait, which can only stop the helper, also on a thread's
//     end; the kernel's own wake as a thread ends, which no filter stops,
//     is told in klatka.cpp: at most a spurious wake-up of another
//     process's waiter on a file page mapped before the cage, never a
//     value written or a lock moved), opening files for reading only, time, random bytes, ending. A
//     few calls its libraries make and go on without are refused with an
//     error: opening for writing, making a folder, a socket, an ioctl,
//     clone3 (threads come through clone). Any other call, and a call
//     through another machine's table (i386's int 0x80, x32), ends the
//     process at once (SIGSYS), so that a library refused something it
//     waits on cannot hang. Out of reach thereby: writing, changing or
//     removing a file; sockets; starting a program or a process; signals to
//     another process; another process's files (pidfd), memory, futexes or
//     limits; terminals; locks; shared memory and message queues;
//     namespaces; keyrings; perf events.
//  3. Its lifeline. The program hands it the reading end of a pipe whose
//     other end only the program holds (platform::LinaPomocnika); a
//     thread of the helper waits on it and ends the helper
//     (platform::kKodBezProgramu) the moment it closes, that is when the
//     program ends, however it ends (kill -9 included).
//
// The program starts the helper in a session of its own, while the program
// itself cannot be traced or read by its user's other processes
// (platform::Narysuj).

namespace platform::rysownik {

// The ways that hold the helper to its folders (1 above).
enum class Sposob {
    Oba,          // the root of its own and Landlock, each where the kernel allows it; one at least
    Landlock,     // Landlock alone (the tests: as where the user may make no namespace)
    Przestrzen,   // the root of its own alone (the tests: as on a kernel without Landlock)
};

// Shuts the calling process in (1 to 3 above), `lina` its lifeline's
// descriptor (-1: none, a helper started by hand); false when the ways
// `sposob` asks for cannot be built (Oba: neither of them), nor the
// filter (the helper then draws nothing), or when it already runs more
// than one thread (Landlock would not hold the others). The helper
// shuts itself in both ways; the tests' stand-ins for it call it alike,
// and also with one way alone, so that a machine that has both tries
// each.
bool Zamknij(int lina, Sposob sposob = Sposob::Oba);

} // namespace platform::rysownik
