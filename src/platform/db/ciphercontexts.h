#pragma once

// The OpenSSL contexts of the page cipher (pagekeys.h) and the stream
// cipher of the cipher layer's temporary files (pagecipher.h).
//
// Speed: the algorithms are fetched from OpenSSL once (OpenSSL 3 looks an
// algorithm up by name at every fetch), and the keys of one file are set
// into its contexts once: a page only changes the IV of the cipher and
// starts the MAC again from its keyed state, instead of a key schedule and
// an HMAC key set-up for every page.
//
// Key material: the contexts belong to the keys of one file (PageKeys) and
// go with them, wiped by OpenSSL as they are freed. Nothing keyed is kept
// per thread or beyond the file's use.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

struct evp_cipher_ctx_st;
struct evp_mac_ctx_st;

namespace platform::db {

inline constexpr int kCipherKeySize = 32;     // AES-256
inline constexpr int kCipherBlockSize = 16;
inline constexpr int kCipherMacSize = 20;     // SHA-1

// AES-256-CBC contexts (both ways, without padding) and an HMAC-SHA1
// context keyed with one file's keys. Used by one thread at a time (a
// second waits).
class KeyedContexts {
public:
    KeyedContexts(const unsigned char *key, const unsigned char *macKey);
    ~KeyedContexts();
    KeyedContexts(const KeyedContexts &) = delete;
    KeyedContexts &operator=(const KeyedContexts &) = delete;

    // False when OpenSSL failed to set the contexts up.
    bool valid() const { return m_valid; }
    // Contexts of their own keyed as these (copied, not derived again),
    // for another thread; null when OpenSSL failed.
    std::unique_ptr<KeyedContexts> twin();

    // `size` bytes (whole blocks) of `in` into `out` under `iv`. `out` may
    // be `in` when encrypting; a decryption writes to `out` also when it
    // fails, so it is given a buffer of its own.
    bool cbc(bool encrypt, const unsigned char *iv, const unsigned char *in, int size, unsigned char *out);
    // HMAC-SHA1 of `in` followed by `in2` (size2 may be 0) into `out` (20
    // bytes).
    bool mac(const unsigned char *in, int size, const unsigned char *in2, int size2, unsigned char *out);
    // `n` random bytes (IVs), taken from OpenSSL some pages' worth at a
    // time. False when OpenSSL has none to give.
    bool random(unsigned char *out, int n);

private:
    KeyedContexts(evp_cipher_ctx_st *encrypt, evp_cipher_ctx_st *decrypt, evp_mac_ctx_st *mac);

    std::mutex m_lock;
    evp_cipher_ctx_st *m_encrypt = nullptr;
    evp_cipher_ctx_st *m_decrypt = nullptr;
    evp_mac_ctx_st *m_mac = nullptr;
    unsigned char m_random[1024];
    int m_randomLeft = 0;
    bool m_valid = false;
};

// AES-256-CTR of `n` bytes in place, the first of them at byte `skip`
// (0-15) of the block whose counter is `counter` (16 bytes, big-endian).
bool cipherCtr(const unsigned char *key, const unsigned char *counter, int skip, unsigned char *data, int n);

// How many sets of keyed contexts exist now (tests).
std::size_t pageCipherContextsHoldingKeys();

// Tests: the next `count` decryptions fail after their bytes were written,
// as when OpenSSL's final step fails.
void failNextDecryptionsForTests(int count);

} // namespace platform::db
