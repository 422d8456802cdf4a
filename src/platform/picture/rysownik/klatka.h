#pragma once

// The sandbox the picture helper draws in. The picture's bytes come from
// others, and a fault in a picture library they reach (Qt's image readers,
// libwmf) could run their code with the user's rights: before the helper
// reads a byte it shuts itself in, and the kernel holds it there.
//
// It drops every capability it has (a helper of a program run as root keeps
// root's user but loses its powers: it cannot reach into a process the
// kernel keeps from tracing, nor pass a file's permissions), and then loads
// a seccomp filter, kept by every thread, that allows only what the helper
// needs to read a picture and write its pixels (klatka.cpp lists each call
// and why): reading, writing to its standard output and error, memory
// (no new code but a library's file mapped read-only), threads of its own
// process, opening files for reading only, time, random bytes, ending. A
// few calls its libraries make and go on without are refused with an
// error: opening for writing, making a folder, a socket, an ioctl, clone3
// (threads come through clone). Any other call ends the process at once
// (SIGSYS), so that a library refused something it waits on cannot hang.
// Out of reach thereby: writing, changing or removing a file; sockets;
// starting a program or a process; signals to another process; another
// process's files (pidfd), memory or limits; terminals; locks; shared
// memory and message queues; namespaces; keyrings; perf events.
//
// The program starts the helper in a session of its own, ending with the
// program, while the program itself cannot be traced or read by its user's
// other processes (platform::Narysuj): so a read-only open of
// /proc/<program>/mem or /fd is refused too.

namespace platform::rysownik {

// Shuts the calling process in; false when the kernel or libseccomp cannot
// build or load the filter (the helper then draws nothing). The helper and
// the tests' stand-ins for it call it alike.
bool Zamknij();

} // namespace platform::rysownik
