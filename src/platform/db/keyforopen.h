#pragma once

// The keys handed to an open of an encrypted file. The cipher layer
// (pagecipher.h) asks, for each main file the engine opens on a thread,
// whether a KeyForOpen of that thread names it.

#include "platform/db/maskedpassword.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::db {

class PageKeys;

// The name the engine opens `path` under: made by the engine's own file
// layer (absolute, links resolved; empty when it cannot be).
std::string engineName(const char *path);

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
    // False when the password could not be held (no random bytes to mask
    // it with): the open fails.
    bool valid() const { return m_password.valid(); }
    void setPageSize(int pageSize) { m_pageSize = pageSize; }
    int pageSize() const { return m_pageSize; }

    // The latest object of this thread that names the file the engine
    // calls `name`; null when none does.
    static KeyForOpen *named(const char *name);

    const MaskedPassword &password() const { return m_password; }
    // The keys of the file whose first 16 bytes are `salt`: the last ones
    // derived when the salt is theirs, else derived now. Null when OpenSSL
    // failed.
    std::shared_ptr<const PageKeys> keysFor(const unsigned char *salt);

private:
    std::string m_name;     // as the engine names the main file
    MaskedPassword m_password;
    int m_pageSize = 0;
    std::shared_ptr<const PageKeys> m_keys;   // the last derived
};

// While it stands, a main database file that the engine opens on this
// thread through the cipher layer under the name `path` leads to reads only
// its first `bytes` bytes: a read of anything past them fails as a page
// that fails its check does ("database disk image is malformed", that read
// alone). A copy of a file cut short, padded with empty pages to the length
// its header gives, is read so: the pages the file lacks never reach a row
// as content, plain or encrypted.
class ReadLimitForOpen {
public:
    ReadLimitForOpen(const char *path, long long bytes);
    ~ReadLimitForOpen();
    ReadLimitForOpen(const ReadLimitForOpen &) = delete;
    ReadLimitForOpen &operator=(const ReadLimitForOpen &) = delete;

    long long bytes() const { return m_bytes; }
    // The latest object of this thread that names the file the engine
    // calls `name`; null when none does.
    static const ReadLimitForOpen *named(const char *name);

private:
    std::string m_name;
    long long m_bytes;
};

} // namespace platform::db
