#pragma once

// Who uses a database file. Every connection of the program holds a shared
// lock on a small companion file beside the database (".<file name>.uzycie")
// for as long as it is open; maintenance that copies, replaces, renames or
// deletes the file takes the exclusive lock first. So an operation on the
// file refuses while any other connection has it open (another copy of the
// program, another user on a shared folder, or this program's own other
// connection), and a connection cannot open the file while it is being
// replaced. The locks are open-file-description locks (F_OFD_SETLK) on the
// companion file: they conflict between two descriptors of one process too,
// and they never touch the locks SQLite keeps on the database file itself.
// The last user of a database removes the companion file, so none stays
// beside a database nobody uses. The companion file gets the database
// file's own permission bits (and, made by root, its owner and group), so
// that every user of a shared database can use its lock; the shared lock
// needs only read access to it. A companion file that exists but cannot be
// opened is another user's lock: the database counts as in use. A folder
// where the companion file is missing and cannot be created (read-only
// media) gets no lock: nothing there can be replaced either. Only this
// layer creates and removes the companion file.

#include <QString>

namespace platform::db {

// The companion file of `path`.
QString useLockPath(const QString &path);

// A shared lock held while a connection is open. Throws DbError
// (err::Exclusive) when maintenance holds the file, or when another user's
// companion file may not be opened.
class SharedUse {
public:
    SharedUse() = default;
    ~SharedUse();
    SharedUse(const SharedUse &) = delete;
    SharedUse &operator=(const SharedUse &) = delete;
    void acquire(const QString &path);
    void release();

private:
    int m_fd = -1;
    QString m_lockPath;
};

// The exclusive lock of maintenance: throws DbError (err::Exclusive, with a
// Polish message naming the file) when any other connection has the file
// open. Nested guards of one process on the same file share the lock.
class ExclusiveUse {
public:
    explicit ExclusiveUse(const QString &path);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse &) = delete;
    ExclusiveUse &operator=(const ExclusiveUse &) = delete;

private:
    QString m_key;
};

// True when this process holds the exclusive lock of `path`.
bool holdsExclusiveUse(const QString &path);

} // namespace platform::db
