#pragma once

// A file layer of the program's own over another one (a shim, as the
// engine's own test and tracing layers are): the cipher layer
// (pagecipher.h) and the mapped reads (mappedread.h). Every method of the
// layer below that the shim does not handle itself is called on that layer,
// with that layer as its first argument, never with the shim's.

#include <sqlite3.h>

namespace platform::db {

struct ShimVfs {
    sqlite3_vfs vfs{};            // what the engine is given; first member
    sqlite3_vfs *lower = nullptr;
};

// Sets `shim` up as a layer named `name` over `lower`: its file handles are
// `headSize` bytes of its own before the lower layer's handle, `open` opens
// a file, `appData` is the shim's own. Every other method passes to
// `lower`. Registers it (not as the default): false when it cannot be.
bool registerShim(ShimVfs &shim, const char *name, sqlite3_vfs *lower, int headSize,
                  int (*open)(sqlite3_vfs *, sqlite3_filename, sqlite3_file *, int, int *), void *appData);

// The layer under a shim's `vfs`.
inline sqlite3_vfs *shimLower(sqlite3_vfs *vfs)
{
    return reinterpret_cast<ShimVfs *>(vfs)->lower;
}

} // namespace platform::db
