#pragma once

// The program's process closed to a look from outside.

namespace platform {

// Makes the process not dumpable and its core limit zero, for good: no
// process of the same user may trace it or read its memory (/proc/PID/mem,
// where passwords and keys are while they are used), and a crash leaves no
// core file. The program calls it first thing, before anything holds a
// secret. False when the system refused either.
bool ProcesBezZrzutow();

} // namespace platform
