#pragma once

// The pages of encrypted database files: the keys of one file and the
// check, decryption and encryption of its pages as they are stored.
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
//
// The cipher layer (pagecipher.h) reads and writes the engine's files this
// way; a reader of the stored pages (a repair) uses PageKeys directly.

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::db {

class KeyedContexts;

inline constexpr int kCipherSaltSize = 16;
inline constexpr int kCipherReserve = 48;      // IV 16, HMAC 20, 12 random bytes
inline constexpr int kCipherKdfRounds = 64000;

// The keys of one encrypted file: derived from its password and salt, and
// set into OpenSSL contexts of their own (ciphercontexts.h), wiped when the
// object goes. Also the way in for a reader of pages as they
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
    // `out` as it was) when the HMAC does not hold: a wrong password, a
    // wrong page size, or a page damaged or written for another place; or
    // when OpenSSL failed.
    bool openPage(const unsigned char *stored, unsigned char *out, int pageSize, std::uint32_t pageNumber) const;
    // The check alone: whether page `pageNumber` as `stored` passes its
    // HMAC (it then decrypts), without decrypting it.
    bool checkPage(const unsigned char *stored, int pageSize, std::uint32_t pageNumber) const;

    // The same keys in contexts of their own, without a new key
    // derivation: another thread checks pages with them while this object's
    // contexts serve others (one set of contexts serves one thread at a
    // time). Null when OpenSSL failed.
    std::unique_ptr<PageKeys> twin() const;

    // The reverse: `plain` (pageSize bytes, the engine's page) encrypted
    // under a fresh random IV into `out` (may be `plain`) as it is stored.
    // False when OpenSSL failed (or had no random bytes to give).
    bool sealPage(const unsigned char *plain, unsigned char *out, int pageSize, std::uint32_t pageNumber) const;

    // A rollback journal's page image as this program writes it: `stored`
    // (sealed by sealPage) takes, in place of its 12 random bytes, which
    // every reader passes over, the first 8 bytes of an HMAC of its IV
    // under the MAC key, so that the program knows its own journals (their
    // commit counts page 1's change counter on from the one before) from
    // those of another writer, and then `counter`, the change counter of
    // the file's page 1 the journal's change began from, masked by the
    // HMAC's next 4 bytes. Without the key the bytes look as random as
    // before. False when OpenSSL failed.
    bool tagJournalImage(unsigned char *stored, int pageSize, std::uint32_t counter) const;
    // Whether a stored (or opened: the reserve is kept) image bears that tag.
    bool journalImageTagged(const unsigned char *stored, int pageSize) const;
    // The change counter a tagged image carries; 0 when it bears no tag or
    // its writer recorded none (a journal of the program's earlier
    // versions, whose tag ran on where the counter now stands).
    std::uint32_t journalImageCounter(const unsigned char *stored, int pageSize) const;

private:
    PageKeys() = default;
    bool journalTag(const unsigned char *stored, int pageSize, unsigned char *tag) const;

    std::unique_ptr<KeyedContexts> m_contexts;
    unsigned char m_salt[kCipherSaltSize];
    bool m_valid = false;
};

} // namespace platform::db
