/*
 * Encrypts, checks and decrypts single database pages with keys derived from a password and the
 * file's salt. A page is sealed by encrypting it under a fresh random IV and then taking a MAC
 * over ciphertext, IV and page number; opening goes the other way and decrypts only after the MAC
 * matched. Journal images can also carry a tag and a commit counter in the last bytes of the page,
 * which the page's MAC does not cover. If key setup fails the object stays invalid, and its
 * operations then report failure instead of touching a page.
 */
#include "platform/db/pagekeys.h"

#include "platform/db/ciphercontexts.h"
#include "platform/db/engineformat.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

namespace platform::db {

namespace {

constexpr int kKeySize = kCipherKeySize;
constexpr int kBlockSize = kCipherBlockSize;
constexpr int kMacSize = kCipherMacSize;
// All three offsets count back from the page's end. With a reserve of 48, a block of 16 and a MAC
// of 20 bytes, the IV starts 48 bytes before the end, the MAC 32 and the padding 12.
constexpr int kIvAt = kCipherReserve;              // from the page's end
constexpr int kMacAt = kCipherReserve - kBlockSize;
constexpr int kPadAt = kMacAt - kMacSize;

bool pageFits(int pageSize, std::uint32_t pageNumber)
{
    // CBC runs over whole blocks here, so a page size that is no multiple of the block is refused,
    // as is page number 0, since pages count from 1.
    return pageNumber != 0 && pageSize >= 512 && pageSize <= 65536 && pageSize % kBlockSize == 0;
}

void putNumber(unsigned char *to, std::uint32_t pageNumber)
{
    // Lowest byte first, whatever the machine's byte order: page 258 becomes 02 01 00 00. Another
    // order would change every page's MAC.
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<unsigned char>(pageNumber >> (8 * i));
}

// A page's decrypted bytes before they are known good: a buffer of the
// thread, wiped after each page.
std::vector<unsigned char> &scratch(std::size_t size)
{
    thread_local std::vector<unsigned char> buffer;
    // The buffer only grows, so it may be longer than the page in hand; callers go by their own
    // size, not the buffer's.
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer;
}

} // namespace

PageKeys::PageKeys(std::string_view password, const unsigned char *salt)
{
    std::memcpy(m_salt, salt, kCipherSaltSize);
    unsigned char macSalt[kCipherSaltSize];
    // The MAC key is derived from the encryption key with this altered salt, so the two keys
    // differ though they come from one password.
    for (int i = 0; i < kCipherSaltSize; ++i)
        macSalt[i] = static_cast<unsigned char>(salt[i] ^ 0x3A);
    unsigned char key[kKeySize];
    unsigned char macKey[kKeySize];
    const bool derived = PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), m_salt, kCipherSaltSize,
                                           kCipherKdfRounds, EVP_sha1(), kKeySize, key)
                             == 1
                         && PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(key), kKeySize, macSalt,
                                              kCipherSaltSize, 2, EVP_sha1(), kKeySize, macKey)
                                == 1;
    // The keys live on only inside the contexts.
    if (derived)
        m_contexts = std::make_unique<KeyedContexts>(key, macKey);
    // Wiped whether or not the derivation worked, as a failed one may have left part of a key.
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(macKey, sizeof macKey);
    m_valid = m_contexts && m_contexts->valid();
}

PageKeys::~PageKeys() = default;

bool PageKeys::checkPage(const unsigned char *stored, int pageSize, std::uint32_t pageNumber) const
{
    if (!m_valid || !pageFits(pageSize, pageNumber))
        return false;
    // Page 1 starts with the salt in place of ciphertext, so the MAC skips those bytes.
    const int from = pageNumber == 1 ? kCipherSaltSize : 0;
    const int size = pageSize - kCipherReserve - from;
    unsigned char number[4];
    putNumber(number, pageNumber);
    unsigned char computed[kMacSize];
    // The MAC's input runs on through the IV, which directly follows the ciphertext, and ends with
    // the page number, so a page copied to another position fails.
    return m_contexts->mac(stored + from, size + kBlockSize, number, 4, computed)
           && CRYPTO_memcmp(computed, stored + pageSize - kMacAt, kMacSize) == 0;
}

// Makes a second object with contexts of its own from the existing ones, without repeating the
// slow password derivation. Null when either side is not valid.
std::unique_ptr<PageKeys> PageKeys::twin() const
{
    if (!m_valid)
        return nullptr;
    std::unique_ptr<PageKeys> other(new PageKeys);
    std::memcpy(other->m_salt, m_salt, kCipherSaltSize);
    other->m_contexts = m_contexts->twin();
    other->m_valid = other->m_contexts && other->m_contexts->valid();
    // The move is needed: a conditional expression does not move a local by itself, and a
    // unique_ptr cannot be copied.
    return other->m_valid ? std::move(other) : nullptr;
}

bool PageKeys::openPage(const unsigned char *stored, unsigned char *out, int pageSize, std::uint32_t pageNumber) const
{
    if (!checkPage(stored, pageSize, pageNumber))
        return false;
    const int from = pageNumber == 1 ? kCipherSaltSize : 0;
    const int size = pageSize - kCipherReserve - from;
    // Decrypted apart and copied once whole: `out` holds the page or stays
    // as it was.
    std::vector<unsigned char> &plain = scratch(std::size_t(size));
    const bool ok = m_contexts->cbc(false, stored + pageSize - kIvAt, stored + from, size, plain.data());
    if (ok) {
        // `out` may be `stored` itself; the reserve is then already in place, and memcpy must not
        // be given overlapping ranges.
        if (out != stored)
            std::memcpy(out + pageSize - kCipherReserve, stored + pageSize - kCipherReserve, kCipherReserve);
        std::memcpy(out + from, plain.data(), std::size_t(size));
        if (pageNumber == 1)
            std::memcpy(out, kPlainHeader, kCipherSaltSize);
    }
    // Also reached when decryption failed, since part of the page may be in the buffer by then.
    OPENSSL_cleanse(plain.data(), std::size_t(size));
    return ok;
}

// Unlike openPage, this writes straight into `out`, so after a false return its contents are not a
// usable page.
bool PageKeys::sealPage(const unsigned char *plain, unsigned char *out, int pageSize, std::uint32_t pageNumber) const
{
    if (!m_valid || !pageFits(pageSize, pageNumber))
        return false;
    const int from = pageNumber == 1 ? kCipherSaltSize : 0;
    const int size = pageSize - kCipherReserve - from;
    // The IV and the 12 bytes after the HMAC, random.
    unsigned char random[kBlockSize + kPadAt];
    if (!m_contexts->random(random, int(sizeof random)))
        return false;
    unsigned char *iv = out + pageSize - kIvAt;
    std::memcpy(iv, random, kBlockSize);
    if (!m_contexts->cbc(true, iv, plain + from, size, out + from))
        return false;
    unsigned char number[4];
    putNumber(number, pageNumber);
    // Must follow the encryption, because it covers the ciphertext and IV as they now stand in
    // `out`.
    if (!m_contexts->mac(out + from, size + kBlockSize, number, 4, out + pageSize - kMacAt))
        return false;
    std::memcpy(out + pageSize - kPadAt, random + kBlockSize, kPadAt);
    // The plain header of page 1 is not stored; the salt takes its place, and openPage puts the
    // header back.
    if (pageNumber == 1)
        std::memcpy(out, m_salt, kCipherSaltSize);
    return true;
}

// The tag is a MAC over the page's IV alone, with four fixed bytes where a page's MAC has the page
// number. It therefore changes with each sealing.
bool PageKeys::journalTag(const unsigned char *stored, int pageSize, unsigned char *tag) const
{
    static constexpr unsigned char kWhat[4] = {'P', 'L', 'K', 'J'};
    return m_valid && pageFits(pageSize, 1)
           && m_contexts->mac(stored + pageSize - kIvAt, kBlockSize, kWhat, int(sizeof kWhat), tag);
}

namespace {
constexpr int kTagAt = 8;   // the tag's own bytes; the counter after them
} // namespace

// Call it after sealPage, which draws a new IV and refills the padding. The page still passes
// checkPage, as its MAC ends before these bytes.
bool PageKeys::tagJournalImage(unsigned char *stored, int pageSize, std::uint32_t counter) const
{
    unsigned char tag[kMacSize];
    if (!journalTag(stored, pageSize, tag))
        return false;
    unsigned char *pad = stored + pageSize - kPadAt;
    std::memcpy(pad, tag, kTagAt);
    // The counter goes in highest byte first, masked with the tag bytes that follow the stored
    // ones.
    for (int i = 0; i < 4; ++i)
        pad[kTagAt + i] = static_cast<unsigned char>(tag[kTagAt + i] ^ (counter >> (24 - 8 * i)));
    return true;
}

bool PageKeys::journalImageTagged(const unsigned char *stored, int pageSize) const
{
    unsigned char tag[kMacSize];
    return journalTag(stored, pageSize, tag) && CRYPTO_memcmp(tag, stored + pageSize - kPadAt, kTagAt) == 0;
}

// Returns 0 for an untagged image, which looks the same as a stored counter of 0;
// journalImageTagged tells the two apart.
std::uint32_t PageKeys::journalImageCounter(const unsigned char *stored, int pageSize) const
{
    unsigned char tag[kMacSize];
    if (!journalTag(stored, pageSize, tag) || CRYPTO_memcmp(tag, stored + pageSize - kPadAt, kTagAt) != 0)
        return 0;
    const unsigned char *pad = stored + pageSize - kPadAt;
    std::uint32_t counter = 0;
    for (int i = 0; i < 4; ++i)
        counter = (counter << 8) | std::uint32_t(pad[kTagAt + i] ^ tag[kTagAt + i]);
    return counter;
}

} // namespace platform::db
