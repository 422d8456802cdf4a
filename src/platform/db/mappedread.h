#pragma once

// Reads of a whole file from memory instead of one system call per page.
//
// The engine reads a file page by page, each page with its own pread(); an
// encrypted file cannot use the engine's own memory map (each page is
// decrypted into a buffer of its own). A check that reads every page of a
// 325 MB file makes some 80,000 such calls, which on a virtual machine cost
// about as much as checking the pages' HMAC. Connections opened read-only
// with OpenOptions::mappedReads go through a file layer of their own: it
// maps the main file into memory as it is opened and serves each page read
// by copying from the map; everything else (locks, journals, the rest of a
// file that grew after it was mapped) goes to the engine's own layer.
//
// Meant for files nobody changes while they are open: the maintenance
// checks use it for the copies they have just written (private until they
// take their final name). A file shortened by someone else under its map
// is not the end of the program: the read that meets a page cut off fails
// (SQLITE_IOERR_READ, which the check reports), and so does every later
// read of that connection. The file layer handles SIGBUS for that (a
// handler installed when the layer is registered, passing every other
// SIGBUS on to the one before it).

#include <sqlite3.h>

#include <set>
#include <string>

namespace platform::db {

// The name of the file layer to open such a connection with (registered at
// the first call; nullptr when the engine's default layer is not the unix
// one it was written for, and the connection then reads as usual).
const char *mappedReadVfs();

// The descriptor under a file handle of the engine's unix file layer
// (whose handle begins with the methods, the layer, the inode record and
// the descriptor), or of this file layer or the page cipher's (over the
// engine's), or -1 when the default layer is not that one or what
// stands there is not a descriptor of the file at `path` (the same device
// and inode). Only to read from: a descriptor of a locked file closed by
// anyone else would drop the engine's locks.
int unixDescriptor(sqlite3_file *file, const char *path);

// The pages that connections of this file layer read from their main files
// on this thread while an object of this class stands: numbered from 1 as
// the engine numbers them, each page read whole (a page the connection's
// cache already holds is not read again). The repair learns this way which
// pages a tree of the file (an index) occupies, to tell whose page a
// problem the integrity check names lies on.
class PagesRead {
public:
    explicit PagesRead(int pageSize);
    ~PagesRead();
    PagesRead(const PagesRead &) = delete;
    PagesRead &operator=(const PagesRead &) = delete;

    const std::set<long long> &pages() const { return m_pages; }
    void add(long long offset, int amount);

private:
    PagesRead *m_outer;
    long long m_pageSize;
    std::set<long long> m_pages;
};

// A database file read (and written to the disk) by the program itself:
// for a look at its header, a copy of it, a flush. The engine's locks are
// the kernel's record locks, which belong to the process and the file: the
// close of ANY descriptor of the file gives up every one of them that this
// process holds, and another process may then write the file under a
// transaction of ours. So such a file is opened through the engine's own
// file layer, which keeps a descriptor of a file whose locks a connection
// of this process holds open until they are given up. Never a named pipe
// or a device: only a regular file is opened (a pipe would wait for a
// writer for ever).
class EngineFile {
public:
    EngineFile() = default;
    ~EngineFile() { close(); }
    EngineFile(const EngineFile &) = delete;
    EngineFile &operator=(const EngineFile &) = delete;

    // Opens the file at `path` to read (and write, when `writable`): 0, or
    // the errno of the failure (EINVAL for what is no regular file).
    int open(const char *path, bool writable = false);
    // Takes the engine's write lock of the file opened writable, as a
    // connection that has begun to write holds it (its reserved lock):
    // others go on reading, nobody else may begin to write until close().
    // SQLITE_OK, or SQLITE_BUSY while another connection writes.
    int lockForWriting();
    // Takes the file's exclusive lock, which nobody else holds while any
    // other connection has the file open in write-ahead-log mode (each
    // holds its shared lock): nobody else may read it or begin to write
    // until close(). SQLITE_OK, or SQLITE_BUSY.
    int lockExclusively();
    void close();
    bool isOpen() const { return m_file != nullptr; }
    // The size in bytes, or -1 (errno set).
    long long size();
    // Reads up to `n` bytes at `offset`: how many (fewer at the end of the
    // file), or -1 (errno set).
    long long read(void *to, long long n, long long offset);
    // Reads exactly `n` bytes at `offset` (at most 1 GB): false when the
    // file ends before them or the read fails. One call of the layer, no
    // look at the file's size first: for reading page after page.
    bool readWhole(void *to, int n, long long offset);
    // What the file holds is on the disk: 0 or errno.
    int sync();
    // The descriptor under it, or -1 (another file layer): only to read,
    // never to close.
    int descriptor() const { return m_fd; }
    // The engine's handle of the file, to be read through the engine's own
    // methods; null when closed.
    sqlite3_file *handle() const { return m_file; }

private:
    int lastErrno(int otherwise);

    sqlite3_file *m_file = nullptr;
    sqlite3_filename m_name = nullptr;
    int m_fd = -1;
};

} // namespace platform::db
