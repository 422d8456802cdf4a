#pragma once

// The sandbox the picture helper draws in. The picture's bytes come from
// others, and a fault in a picture library they reach would run with the
// user's rights over the company's files: before the helper reads them it
// shuts itself in, and the kernel holds it there (a seccomp filter, kept
// across fork and by every thread). From then on each of these calls fails
// with EPERM:
//  - opening a file for writing, creating or truncating one (reading stays
//    allowed: Qt loads its image plugins and fonts when first needed), and
//    changing the file system otherwise (remove, rename, link, make a
//    folder or a node, change a file's mode, owner, times or attributes);
//  - making a socket;
//  - starting a program (execve, execveat);
//  - reaching into another process (ptrace, process_vm_readv/writev), and
//    io_uring, whose requests the filter would not see.
// Writing to what is already open (the helper's output pipe) stays allowed.

namespace platform::rysownik {

// Shuts the calling process in; false when the kernel refuses the filter
// (the helper then draws nothing).
bool Zamknij();

} // namespace platform::rysownik
