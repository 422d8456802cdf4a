#pragma once

// The OpenSSL primitives of the page cipher (pagekeys.h) and of the cipher
// layer's temporary files (pagecipher.h): AES-256-CBC of whole blocks,
// HMAC-SHA1 and AES-256-CTR.
//
// Speed: the algorithms are fetched from OpenSSL once, and each thread
// keeps its cipher and MAC contexts between pages (OpenSSL 3 would look
// each algorithm up by name for every new context). The contexts hold key
// material of open files only: wipeCipherContexts() wipes every thread's
// (the cipher layer calls it whenever an encrypted file closes); a thread's
// own go when it ends.

#include <cstddef>
#include <cstdint>

namespace platform::db {

inline constexpr int kCipherKeySize = 32;     // AES-256
inline constexpr int kCipherBlockSize = 16;
inline constexpr int kCipherMacSize = 20;     // SHA-1

// AES-256-CBC without padding of `size` bytes (whole blocks) of `in` into
// `out` (may be `in`) under `key` and `iv`; `encrypt` 1 or 0. False when
// OpenSSL failed or the size is not whole blocks.
bool cipherCbc(int encrypt, const unsigned char *key, const unsigned char *iv, const unsigned char *in, int size,
               unsigned char *out);

// HMAC-SHA1 of `in` followed by `in2` (size2 may be 0) under `key` into
// `out` (20 bytes).
bool cipherMac(const unsigned char *key, int keySize, const unsigned char *in, int size, const unsigned char *in2,
               int size2, unsigned char *out);

// AES-256-CTR of `n` bytes at `offset` of a stream under `key` and `nonce`
// (the counter of the block at offset 0), in place.
bool cipherCtr(const unsigned char *key, const unsigned char *nonce, std::int64_t offset, unsigned char *data, int n);

// Wipes the key material of every thread's contexts.
void wipeCipherContexts();

// How many threads' contexts hold key material now (tests).
std::size_t pageCipherContextsHoldingKeys();

} // namespace platform::db
