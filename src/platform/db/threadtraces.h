#pragma once

// What work on a company's rows leaves behind on the thread that did it,
// once that work has returned, and its wipe.
//
// The C library's copy routines move data through the vector registers and
// leave the last bytes they copied in them; on processors with AVX-512 its
// EVEX routines use registers (ymm16-ymm31) that other code seldom touches,
// so those bytes stay there long after the copy. Whatever saves the
// registers on the stack later writes them into a frame that stays in the
// dead part of the stack once it has returned: a signal's frame, or the
// dynamic linker binding a function at its first call (the project's
// programs are linked with immediate binding, cmake/hardening.cmake, but a
// library of the system may not be). The engine's own frames leave pieces
// of the pages it read there too.

namespace platform::db {

// Overwrites the calling thread's stack below the caller's frame (as far
// as the engine's deepest work reaches, never past the thread's stack) and
// clears its vector registers, as cryptographic libraries burn the stack a
// routine used. Database::close calls it once the engine has let the
// connection go, so a closed company leaves no piece of a row in the
// registers or the dead frames of the thread that closed it.
void burnThreadTraces();

} // namespace platform::db
