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

#include <sqlcipher/sqlite3.h>

namespace platform::db {

// The name of the file layer to open such a connection with (registered at
// the first call; nullptr when the engine's default layer is not the unix
// one it was written for, and the connection then reads as usual).
const char *mappedReadVfs();

// The descriptor under a file handle of the engine's unix file layer
// (whose handle begins with the methods, the layer, the inode record and
// the descriptor), or of this file layer (over the engine's), or -1 when the default layer is not that one or what
// stands there is not a descriptor of the file at `path` (the same device
// and inode). Only to read from: a descriptor of a locked file closed by
// anyone else would drop the engine's locks.
int unixDescriptor(sqlite3_file *file, const char *path);

} // namespace platform::db
