#pragma once

// Who uses a database file. Every connection of the program holds a shared
// lock on the database file itself for as long as it is open; maintenance
// that copies, replaces, renames or deletes the file takes the exclusive
// lock first. So an operation on the file refuses while any other
// connection has it open (another copy of the program, another user on a
// shared folder, or this program's own other connection), and a connection
// cannot open the file while it is being replaced.
//
// The lock belongs to the file, not to a name: a connection that opened it
// through a symbolic link, a hard link or another path to its folder holds
// the same lock as one that opened it by its own name, so maintenance under
// any name refuses while anyone uses the file under any other.
//
// The locks are open-file-description locks (F_OFD_SETLK) on one byte, 512
// bytes past 1 GB: just past the 512 bytes the engine locks there itself
// (its pending byte, its reserved byte and 510 shared bytes), so they never
// meet the engine's locks, and they conflict between two descriptors of one
// process too. The engine keeps the page that holds its own bytes (the page
// at 1 GB) free of data. With pages of 1 KB or more that page holds this
// byte as well, and no data lies under the lock. With 512-byte pages the
// engine's bytes fill their page and this byte is the first byte of the
// next one, a data page of any file over 1 GB: the kernel's record locks
// are advisory and never refuse a read or a write, but a file server that
// enforces byte-range locks may refuse another user's write to that page
// while the lock is held. A connection locks
// the engine's own descriptor of the file: a second descriptor of a file
// the engine has locked, once closed, would drop the engine's locks (they
// belong to the process, not to a descriptor). For the same reason the
// exclusive lock is refused, without opening the file, while a connection
// of this process holds the shared one. Nothing is written beside the
// database: whoever may read the file may hold its shared lock; the
// exclusive one needs the right to write it.
//
// When maintenance puts a new file in the place of one it holds
// (holdReplacement), the new file is locked before it takes the name, so
// nobody opens it before the maintenance ends.

#include "platform/db/dberror.h"

#include <QString>
#include <QtGlobal>

namespace platform::db {

// A file as the system knows it, whatever name leads to it: its device and
// inode. Maintenance carries the identity of the file that was opened into
// every step, so that a file put under the database's name meanwhile (by
// another program, another user) is never read, replaced or opened in its
// stead.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool valid() const { return device != 0 || inode != 0; }
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The refusal of maintenance on a file that is no longer the one that was
// open under `path`.
DbError replacedSinceOpen(const QString &path);

// A shared lock held while a connection is open. Throws DbError
// (err::Exclusive) when maintenance holds the file.
class SharedUse {
public:
    SharedUse() = default;
    ~SharedUse();
    SharedUse(const SharedUse &) = delete;
    SharedUse &operator=(const SharedUse &) = delete;
    // `fd`: the connection's own descriptor of the file at `path`, which
    // stays the connection's (the lock is given up on it, never closed);
    // -1: a descriptor of its own, held as long as the lock.
    void acquire(const QString &path, int fd = -1);
    // Gives the lock up; a connection calls it before it closes the file.
    void release();
    // True while this lock is the file's only one: no other connection,
    // process or user has the file open (so nobody holds or could take the
    // exclusive lock meanwhile).
    bool alone() const;

private:
    int m_fd = -1;
    bool m_ownFd = false;
};

// The exclusive lock of maintenance: throws DbError (err::Exclusive, with a
// Polish message naming the file) when any other connection has the file
// open. Nested guards of one process on the same file share the lock,
// whatever name each was given.
//
// It is the file held, as one object: its descriptor, its identity and its
// locks, and the name it was taken under. Every step of a maintenance run
// is given it and works on that file only; a step never takes the name
// again. A guard taken under a name this process already holds a file
// under, which now leads to another file, is refused (replacedSinceOpen):
// it never locks that other file in the held one's stead.
class ExclusiveUse {
public:
    explicit ExclusiveUse(const QString &path);
    // The same, for the file that was open as `expected`: refused
    // (replacedSinceOpen) when the name leads to another file now.
    ExclusiveUse(const QString &path, const FileIdentity &expected);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse &) = delete;
    ExclusiveUse &operator=(const ExclusiveUse &) = delete;

    // The file held under the name now: the one locked, or the last file
    // maintenance put in its place (holdReplacement).
    FileIdentity file() const;
    // The name the guard was taken under, as given.
    const QString &path() const { return m_path; }

private:
    int m_id = 0;
    QString m_path;
};

// The one check of a file's identity that every maintenance step, and every
// reopening after one, goes through ("is this the file I hold"): `file`
// (the file a step is about to lock, read, rename or open under `path`, or
// has opened) is the one meant. That is `expected` when it is valid (the
// file that was open, or ExclusiveUse::file()), and, while this process
// holds an exclusive use taken under the name `path`, a file that use
// holds (the one locked, or the one maintenance put in its place). False
// for any other file: one put under the name meanwhile.
bool isFileMeant(const QString &path, const FileIdentity &file, const FileIdentity &expected = {});
// The same check, refused with replacedSinceOpen(path).
void requireFileMeant(const QString &path, const FileIdentity &file, const FileIdentity &expected = {});

// The file open as `fd` (invalid when it cannot be read).
FileIdentity identityOfDescriptor(int fd);
// The file the name `path` leads to now (invalid when none).
FileIdentity identityOfName(const QString &path);

// True when a connection of the program has the file at `path` open, or
// its maintenance holds it: this process's (known without opening the
// file) or another's (its use lock seen on the file).
bool usedByProgram(const QString &path);

// True when this process holds the exclusive lock of the file at `path`.
bool holdsExclusiveUse(const QString &path);

// True when this process took an exclusive lock under the name `path` (as
// given, or as the system resolves it): whatever file stands there now,
// maintenance meant the file it locked. A working copy that would replace
// another file under that name is refused.
bool exclusiveUseTakenUnder(const QString &path);

// The file open as `fd` (for writing) is about to take the place of the
// file at `path`: when this process holds that file exclusively, the new
// one is locked too and the exclusive use follows it to its name (whoever
// replaces a held file checks first that it may be replaced:
// replaceableName in maintenance.h). Nothing happens when the process does
// not hold `path`.
void holdReplacement(const QString &path, int fd);
// The file open as `fd` did not take the name after all (holdReplacement
// was called for it): it is held no more.
void dropReplacement(int fd);

} // namespace platform::db
