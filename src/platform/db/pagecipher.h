#pragma once

// The cipher of encrypted database files: a file layer of the program's own
// between the engine and the disk, which encrypts every page the engine
// writes and checks and decrypts every page it reads. The engine itself
// (the distribution's SQLite) knows nothing of encryption: it sees plain
// pages whose last 48 bytes it keeps free ("reserved" in the file's header).
//
// The file format (the one encrypted files of the program have always had):
//  - the first 16 bytes of the file are a random salt, in place of the
//    header text "SQLite format 3\0" of a plain file;
//  - the key is PBKDF2-HMAC-SHA1 of the password (UTF-8) with that salt over
//    64,000 rounds, 32 bytes; the MAC key PBKDF2-HMAC-SHA1 of the key with
//    the salt whose every byte is XOR-ed with 0x3A, over 2 rounds, 32 bytes;
//  - every page (1024 or 4096 bytes; the file does not tell which) ends in
//    48 bytes: a fresh random IV (16), the HMAC-SHA1 (20) and 12 random
//    bytes. The page's bytes before them are AES-256-CBC without padding
//    under that IV; the HMAC, under the MAC key, covers those encrypted
//    bytes and the IV, followed by the page's number (from 1) as 4 bytes,
//    least significant first. Page 1 is handled from its byte 16 on (the
//    salt stands before it); its decrypted bytes 0–15 read as the header
//    text again.
// A page whose HMAC fails is never decrypted: the engine gets "database
// disk image is malformed" (SQLITE_CORRUPT) for that read alone (the read
// transaction and every other page read on; the same stored bytes asked for
// again fail without a new check), and page 1 reads as
// zeros, which the engine calls "not a database": a wrong password, or a
// wrong page size, looks that way (see Database::open).
//
// What else reaches the disk for an encrypted file:
//  - the rollback journal: each page image the engine writes there (after
//    its 4-byte number) is encrypted as that page is in the file, and the
//    checksum after it covers the encrypted bytes, so a journal is the same
//    as the one the program's earlier engine wrote: a journal left by
//    either is rolled back by the other;
//  - a write-ahead log is refused (PRAGMA journal_mode=WAL fails);
//  - temporary files (statement journals, sorts, temporary tables; the
//    connections keep them in memory with PRAGMA temp_store=MEMORY, so only
//    a connection that asks otherwise has them) are encrypted with
//    AES-256-CTR under a random key of their own that dies with them. That
//    holds for every connection of the layer, encrypted or not.
// Nothing of a page is ever written in plain text for an encrypted file.
//
// Which file gets which key: a main file opened through the layer is
// encrypted when a KeyForOpen names it on the opening thread (the name as
// the engine makes it from the path), else it is plain and every byte
// passes as it is. Its journal takes the main file's keys.
//
// Speed: the algorithms are fetched from OpenSSL once, and each thread
// keeps its cipher and MAC contexts between pages (OpenSSL 3 would look
// each algorithm up by name for every new context). The contexts hold key
// material of open files only: whenever an encrypted file closes, every
// thread's contexts are wiped; a thread's own go when it ends.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::db {

inline constexpr int kCipherSaltSize = 16;
inline constexpr int kCipherReserve = 48;      // IV 16, HMAC 20, 12 random bytes
inline constexpr int kCipherKdfRounds = 64000;

// The keys of one encrypted file: derived from its password and salt,
// wiped when the object goes. Also the way in for a reader of pages as they
// are stored (a repair): read the file's first 16 bytes (the salt), make
// the keys, then check and decrypt any page read whole from the file with
// openPage. Thread-safe: one object may serve several threads at once.
class PageKeys {
public:
    // Runs the key derivation (tens of milliseconds). valid() is false when
    // OpenSSL failed.
    PageKeys(std::string_view password, const unsigned char *salt);
    ~PageKeys();
    PageKeys(const PageKeys &) = delete;
    PageKeys &operator=(const PageKeys &) = delete;

    bool valid() const { return m_valid; }
    const unsigned char *salt() const { return m_salt; }

    // Page `pageNumber` (from 1) of a file of `pageSize` (1024 or 4096)
    // bytes, `stored` as it lies in the file: checks its HMAC and, when it
    // holds, writes the decrypted page to `out` (pageSize bytes; may be
    // `stored` itself) and returns true. The last 48 bytes of `out` are the
    // stored ones; page 1 begins with "SQLite format 3\0". False (and
    // `out` untouched) when the HMAC does not hold: a wrong password, a
    // wrong page size, or a page damaged or written for another place.
    bool openPage(const unsigned char *stored, unsigned char *out, int pageSize, std::uint32_t pageNumber) const;

    // The reverse: `plain` (pageSize bytes, the engine's page) encrypted
    // under a fresh random IV into `out` (may be `plain`) as it is stored.
    // False when OpenSSL failed.
    bool sealPage(const unsigned char *plain, unsigned char *out, int pageSize, std::uint32_t pageNumber) const;

private:
    unsigned char m_key[32];
    unsigned char m_macKey[32];
    unsigned char m_salt[kCipherSaltSize];
    bool m_valid = false;
};

// While it stands, a main database file that the engine opens on this
// thread through the cipher layer under the name `path` leads to (the full
// name the engine makes of it) is encrypted with `password` (UTF-8) on
// pages of `pageSize`. The keys are derived at the first such open and kept
// for the next while the salt is the same (Database::open tries two page
// sizes with one derivation). Also names the new file of VACUUM INTO. The
// password is held masked, and wiped when the object goes.
class KeyForOpen {
public:
    KeyForOpen(const char *path, std::string_view password, int pageSize);
    ~KeyForOpen();
    KeyForOpen(const KeyForOpen &) = delete;
    KeyForOpen &operator=(const KeyForOpen &) = delete;
    void setPageSize(int pageSize);
    int pageSize() const;

    struct Entry;
private:
    std::unique_ptr<Entry> m_entry;
};

// The cipher layer's names: over the engine's own unix layer, and over the
// mapped reads of read-only opens (mappedread.h; the same as the first
// where those are not available). Registered at the first call.
const char *cipherVfs();
const char *cipherMappedVfs();

// Opens the file at `path` with the engine through the cipher layer:
// encrypted with `password` on pages of `pageSize` when the password is not
// empty, else plain. Temporary storage of the connection is kept in memory,
// and a new (empty) encrypted file gets its page size and reserve before
// its first page is written. The engine's result code; *db is set as by
// sqlite3_open_v2 (close it also on failure). Database::open opens this
// way; so may a test or a benchmark that needs the engine alone.
int openEngine(const char *path, sqlite3 **db, int flags, std::string_view password, int pageSize,
               bool mappedReads = false);
// The same with a key that stands already (null: plain), for opens that
// try more than one page size with one key derivation.
int openEngine(const char *path, sqlite3 **db, int flags, KeyForOpen *key, bool mappedReads);

// The page size of a connection's main file as the cipher layer encrypts
// it; 0 for a plain file (or one the layer does not serve).
int cipherPageSizeOf(sqlite3 *db);

// The file under a handle of the cipher layer (its bytes as they are
// stored); any other handle as it is.
sqlite3_file *storedFile(sqlite3_file *file);

// How many threads' contexts hold key material now (tests).
std::size_t pageCipherContextsHoldingKeys();

} // namespace platform::db
