#include "platform/picture/rysownik/klatka.h"

#include <cerrno>
#include <initializer_list>

#include <fcntl.h>
#include <seccomp.h>

namespace platform::rysownik {

namespace {

// A rule of the filter; a call the machine does not have (libseccomp's
// negative numbers for them) needs none.
bool zabron(scmp_filter_ctx filtr, int wywolanie, std::initializer_list<scmp_arg_cmp> warunki = {})
{
    if (wywolanie < 0)
        return true;
    return seccomp_rule_add_array(filtr, SCMP_ACT_ERRNO(EPERM), wywolanie, unsigned(warunki.size()),
                                  warunki.size() ? warunki.begin() : nullptr)
        == 0;
}

// Opening for writing: a mode other than read-only, or creating or
// truncating; `arg` is the call's argument that holds the flags.
bool zabronZapisu(scmp_filter_ctx filtr, int wywolanie, unsigned arg)
{
    bool ok = true;
    for (const scmp_datum_t tryb : {scmp_datum_t(O_WRONLY), scmp_datum_t(O_RDWR), scmp_datum_t(O_ACCMODE)})
        ok = ok && zabron(filtr, wywolanie, {SCMP_CMP(arg, SCMP_CMP_MASKED_EQ, O_ACCMODE, tryb)});
    for (const scmp_datum_t flaga : {scmp_datum_t(O_CREAT), scmp_datum_t(O_TRUNC)})
        ok = ok && zabron(filtr, wywolanie, {SCMP_CMP(arg, SCMP_CMP_MASKED_EQ, flaga, flaga)});
    return ok;
}

} // namespace

bool Zamknij()
{
    scmp_filter_ctx filtr = seccomp_init(SCMP_ACT_ALLOW);
    if (!filtr)
        return false;
    // Every thread, and no gaining of rights through a program's set-id bits
    // (seccomp_init asks for the latter by itself).
    bool ok = seccomp_attr_set(filtr, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    ok = ok && zabronZapisu(filtr, SCMP_SYS(open), 1) && zabronZapisu(filtr, SCMP_SYS(openat), 2);
    // openat2 passes its flags in a structure the filter cannot read.
    for (const int wywolanie :
         {SCMP_SYS(openat2), SCMP_SYS(creat), SCMP_SYS(open_by_handle_at), SCMP_SYS(truncate),
          SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rmdir), SCMP_SYS(rename), SCMP_SYS(renameat),
          SCMP_SYS(renameat2), SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(mknod), SCMP_SYS(mknodat),
          SCMP_SYS(link), SCMP_SYS(linkat), SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(chmod),
          SCMP_SYS(fchmod), SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(fchown), SCMP_SYS(lchown),
          SCMP_SYS(fchownat), SCMP_SYS(utime), SCMP_SYS(utimes), SCMP_SYS(utimensat), SCMP_SYS(futimesat),
          SCMP_SYS(setxattr), SCMP_SYS(lsetxattr), SCMP_SYS(fsetxattr), SCMP_SYS(removexattr),
          SCMP_SYS(lremovexattr), SCMP_SYS(fremovexattr), SCMP_SYS(socket), SCMP_SYS(socketpair),
          SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv),
          SCMP_SYS(process_vm_writev), SCMP_SYS(io_uring_setup)})
        ok = ok && zabron(filtr, wywolanie);
    ok = ok && seccomp_load(filtr) == 0;
    seccomp_release(filtr);
    return ok;
}

} // namespace platform::rysownik
