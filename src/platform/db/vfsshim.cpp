/*
 * Builds a file layer for the engine that hands its calls down to another layer, except for
 * opening a file, which the caller's own function does. The engine passes the shim's `vfs` to a
 * forwarder, shimLower casts that pointer back to the ShimVfs around it, and the call goes on with
 * the lower layer's pointer; the result comes back unchanged. Reads and writes of an open file
 * don't pass through here: they use the methods that the `open` function sets on the handle.
 */
#include "platform/db/vfsshim.h"

#include <algorithm>

namespace platform::db {

namespace {

int shimDelete(sqlite3_vfs *v, const char *name, int syncDir)
{
    return shimLower(v)->xDelete(shimLower(v), name, syncDir);
}
int shimAccess(sqlite3_vfs *v, const char *name, int flags, int *out)
{
    return shimLower(v)->xAccess(shimLower(v), name, flags, out);
}
int shimFullPathname(sqlite3_vfs *v, const char *name, int size, char *out)
{
    return shimLower(v)->xFullPathname(shimLower(v), name, size, out);
}
void *shimDlOpen(sqlite3_vfs *v, const char *name) { return shimLower(v)->xDlOpen(shimLower(v), name); }
void shimDlError(sqlite3_vfs *v, int size, char *out) { shimLower(v)->xDlError(shimLower(v), size, out); }
void (*shimDlSym(sqlite3_vfs *v, void *library, const char *symbol))(void)
{
    return shimLower(v)->xDlSym(shimLower(v), library, symbol);
}
void shimDlClose(sqlite3_vfs *v, void *library) { shimLower(v)->xDlClose(shimLower(v), library); }
int shimRandomness(sqlite3_vfs *v, int size, char *out) { return shimLower(v)->xRandomness(shimLower(v), size, out); }
int shimSleep(sqlite3_vfs *v, int microseconds) { return shimLower(v)->xSleep(shimLower(v), microseconds); }
int shimCurrentTime(sqlite3_vfs *v, double *now) { return shimLower(v)->xCurrentTime(shimLower(v), now); }
int shimGetLastError(sqlite3_vfs *v, int size, char *out)
{
    // The slot is filled even when the lower layer has no such method, so the check is made at the
    // call and 0 is the answer then.
    return shimLower(v)->xGetLastError ? shimLower(v)->xGetLastError(shimLower(v), size, out) : 0;
}
int shimCurrentTimeInt64(sqlite3_vfs *v, sqlite3_int64 *now)
{
    return shimLower(v)->xCurrentTimeInt64(shimLower(v), now);
}
int shimSetSystemCall(sqlite3_vfs *v, const char *name, sqlite3_syscall_ptr call)
{
    return shimLower(v)->xSetSystemCall(shimLower(v), name, call);
}
sqlite3_syscall_ptr shimGetSystemCall(sqlite3_vfs *v, const char *name)
{
    return shimLower(v)->xGetSystemCall(shimLower(v), name);
}
const char *shimNextSystemCall(sqlite3_vfs *v, const char *name)
{
    return shimLower(v)->xNextSystemCall(shimLower(v), name);
}

} // namespace

bool registerShim(ShimVfs &shim, const char *name, sqlite3_vfs *lower, int headSize,
                  int (*open)(sqlite3_vfs *, sqlite3_filename, sqlite3_file *, int, int *), void *appData)
{
    if (!lower || lower->iVersion < 1)
        return false;
    // Set before registration: every forwarder reads it.
    shim.lower = lower;
    sqlite3_vfs &v = shim.vfs;
    v = sqlite3_vfs{};
    // A lower version 2 stays 2, a 4 becomes 3: slots past version 3 are not filled here.
    v.iVersion = std::min(lower->iVersion, 3);
    // The engine allocates this many bytes per handle: a head of 16 over a lower 120 gives 136.
    v.szOsFile = headSize + lower->szOsFile;
    v.mxPathname = lower->mxPathname;
    // Only the pointer is kept, so the text must outlive the registration.
    v.zName = name;
    v.pAppData = appData;
    v.xOpen = open;
    v.xDelete = shimDelete;
    v.xAccess = shimAccess;
    v.xFullPathname = shimFullPathname;
    v.xDlOpen = lower->xDlOpen ? shimDlOpen : nullptr;
    v.xDlError = lower->xDlError ? shimDlError : nullptr;
    v.xDlSym = lower->xDlSym ? shimDlSym : nullptr;
    v.xDlClose = lower->xDlClose ? shimDlClose : nullptr;
    v.xRandomness = shimRandomness;
    v.xSleep = shimSleep;
    v.xCurrentTime = shimCurrentTime;
    v.xGetLastError = shimGetLastError;
    // A version 1 layer may end before this field, so the version is checked before the field is
    // read.
    if (v.iVersion >= 2)
        v.xCurrentTimeInt64 = lower->xCurrentTimeInt64 ? shimCurrentTimeInt64 : nullptr;
    if (v.iVersion >= 3) {
        v.xSetSystemCall = lower->xSetSystemCall ? shimSetSystemCall : nullptr;
        v.xGetSystemCall = lower->xGetSystemCall ? shimGetSystemCall : nullptr;
        v.xNextSystemCall = lower->xNextSystemCall ? shimNextSystemCall : nullptr;
    }
    // The engine links this very object into its list: `shim` must neither move nor be destroyed
    // while registered.
    return sqlite3_vfs_register(&v, 0) == SQLITE_OK;
}

} // namespace platform::db
