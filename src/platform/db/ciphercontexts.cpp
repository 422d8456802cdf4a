/*
 * Does the AES-256 and HMAC-SHA1 work on top of algorithm objects fetched once and shared by the
 * process. A KeyedContexts is keyed at construction, or copied from a keyed one by twin(); cbc()
 * and mac() then restart those contexts for every call, under the object's mutex because a call
 * changes their state. The same mutex guards the buffer that random() serves from. cipherCtr()
 * shares no keyed state: it builds and frees a context per call.
 */
#include "platform/db/ciphercontexts.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstring>

namespace platform::db {

namespace {

struct Algorithms {
    EVP_CIPHER *cbc = nullptr;
    EVP_CIPHER *ctr = nullptr;
    EVP_MAC *hmac = nullptr;
};

// Fetched once for the process.
const Algorithms &algorithms()
{
    // A function-local static is initialised once even when threads race here. A failed fetch
    // leaves its pointer null, which the users of the struct test before making a context.
    static const Algorithms a = [] {
        Algorithms r;
        r.cbc = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
        r.ctr = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
        r.hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        return r;
    }();
    return a;
}

std::atomic<std::size_t> g_keyed{0};
std::atomic<int> g_failDecryptions{0};

bool injectedFailure(bool encrypt)
{
    if (encrypt || g_failDecryptions.load() <= 0)
        return false;
    // Two threads may both pass the load with a count of 1: fetch_sub gives the first 1 (fail) and
    // the second 0 (no failure). The count is then -1, which the test above treats as none left.
    return g_failDecryptions.fetch_sub(1) > 0;
}

EVP_CIPHER_CTX *keyedCbc(bool encrypt, const unsigned char *key)
{
    EVP_CIPHER_CTX *ctx = algorithms().cbc ? EVP_CIPHER_CTX_new() : nullptr;
    // Padding must be off: otherwise encrypting whole blocks would add one more of 16 bytes, and
    // the last == 0 test in cbc() would fail.
    if (ctx
        && (EVP_CipherInit_ex(ctx, algorithms().cbc, nullptr, key, nullptr, encrypt ? 1 : 0) != 1
            || EVP_CIPHER_CTX_set_padding(ctx, 0) != 1)) {
        EVP_CIPHER_CTX_free(ctx);
        ctx = nullptr;
    }
    return ctx;
}

EVP_MAC_CTX *keyedMac(const unsigned char *key)
{
    EVP_MAC_CTX *m = algorithms().hmac ? EVP_MAC_CTX_new(algorithms().hmac) : nullptr;
    if (!m)
        return nullptr;
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    // HMAC needs its digest before it can take the key, so the parameters go first.
    if (EVP_MAC_CTX_set_params(m, params) != 1 || EVP_MAC_init(m, key, std::size_t(kCipherKeySize), nullptr) != 1) {
        EVP_MAC_CTX_free(m);
        return nullptr;
    }
    return m;
}

} // namespace

KeyedContexts::KeyedContexts(const unsigned char *key, const unsigned char *macKey)
    : m_encrypt(keyedCbc(true, key)), m_decrypt(keyedCbc(false, key)), m_mac(keyedMac(macKey))
{
    m_valid = m_encrypt && m_decrypt && m_mac;
    // Counted even when the set-up failed, because the destructor takes one off in either case.
    ++g_keyed;
}

KeyedContexts::KeyedContexts(EVP_CIPHER_CTX *encrypt, EVP_CIPHER_CTX *decrypt, EVP_MAC_CTX *mac)
    : m_encrypt(encrypt), m_decrypt(decrypt), m_mac(mac)
{
    m_valid = m_encrypt && m_decrypt && m_mac;
    ++g_keyed;
}

std::unique_ptr<KeyedContexts> KeyedContexts::twin()
{
    if (!m_valid)
        return nullptr;
    // Held while copying, since cbc() or mac() on another thread would change the contexts
    // halfway.
    const std::lock_guard<std::mutex> g(m_lock);
    const auto copied = [](EVP_CIPHER_CTX *from) {
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        if (ctx && EVP_CIPHER_CTX_copy(ctx, from) != 1) {
            EVP_CIPHER_CTX_free(ctx);
            ctx = nullptr;
        }
        return ctx;
    };
    // The random buffer is not copied: the twin starts with none left and draws its own, so the
    // two never hand out the same buffered bytes.
    std::unique_ptr<KeyedContexts> other(
        new KeyedContexts(copied(m_encrypt), copied(m_decrypt), EVP_MAC_CTX_dup(m_mac)));
    return other->valid() ? std::move(other) : nullptr;
}

KeyedContexts::~KeyedContexts()
{
    // OpenSSL wipes a context's key schedule and keyed state as it frees it.
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
    EVP_MAC_CTX_free(m_mac);
    OPENSSL_cleanse(m_random, sizeof m_random);
    --g_keyed;
}

bool KeyedContexts::cbc(bool encrypt, const unsigned char *iv, const unsigned char *in, int size, unsigned char *out)
{
    if (!m_valid || size <= 0 || size % kCipherBlockSize != 0)
        return false;
    const std::lock_guard<std::mutex> g(m_lock);
    EVP_CIPHER_CTX *ctx = encrypt ? m_encrypt : m_decrypt;
    // Whatever the final step gives goes to a buffer of its own.
    unsigned char tail[2 * kCipherBlockSize];
    int written = 0;
    int last = 0;
    // The null cipher and key keep the key schedule and replace just the IV. With whole blocks and
    // no padding, the update writes all the bytes and the final step none; other counts are a
    // failure.
    const bool ok = EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, iv, encrypt ? 1 : 0) == 1
                    && EVP_CipherUpdate(ctx, out, &written, in, size) == 1 && written == size
                    && !injectedFailure(encrypt) && EVP_CipherFinal_ex(ctx, tail, &last) == 1 && last == 0;
    if (!ok)
        OPENSSL_cleanse(tail, sizeof tail);
    return ok;
}

bool KeyedContexts::mac(const unsigned char *in, int size, const unsigned char *in2, int size2, unsigned char *out)
{
    if (!m_valid || size < 0 || size2 < 0)
        return false;
    const std::lock_guard<std::mutex> g(m_lock);
    std::size_t length = 0;
    // A null key starts the MAC again from its keyed state.
    return EVP_MAC_init(m_mac, nullptr, 0, nullptr) == 1 && EVP_MAC_update(m_mac, in, std::size_t(size)) == 1
           && (size2 == 0 || EVP_MAC_update(m_mac, in2, std::size_t(size2)) == 1)
           && EVP_MAC_final(m_mac, out, &length, kCipherMacSize) == 1 && length == std::size_t(kCipherMacSize);
}

bool KeyedContexts::random(unsigned char *out, int n)
{
    if (n <= 0 || n > int(sizeof m_random))
        return n == 0;
    const std::lock_guard<std::mutex> g(m_lock);
    // Too short a remainder is dropped, not joined to new bytes: with 8 left and n = 16, all 1024
    // are drawn again.
    if (m_randomLeft < n) {
        if (RAND_bytes(m_random, int(sizeof m_random)) != 1) {
            m_randomLeft = 0;
            return false;
        }
        m_randomLeft = int(sizeof m_random);
    }
    // Bytes are taken front to back: with 1008 of 1024 left, the next start at offset 16.
    unsigned char *from = m_random + (int(sizeof m_random) - m_randomLeft);
    std::memcpy(out, from, std::size_t(n));
    // Bytes handed out are not kept.
    OPENSSL_cleanse(from, std::size_t(n));
    m_randomLeft -= n;
    return true;
}

bool cipherCtr(const unsigned char *key, const unsigned char *counter, int skip, unsigned char *data, int n)
{
    if (n <= 0)
        return true;
    if (skip < 0 || skip >= kCipherBlockSize)
        return false;
    EVP_CIPHER_CTX *ctx = algorithms().ctr ? EVP_CIPHER_CTX_new() : nullptr;
    int len = 0;
    unsigned char skipped[kCipherBlockSize] = {};
    // Encrypting `skip` throwaway bytes first moves the keystream on: with skip = 5, data[0] meets
    // byte 5 of the block's keystream. The zeros in `skipped` turn into that keystream, hence the
    // wipe below.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx, algorithms().ctr, nullptr, key, counter) == 1
                    && (skip == 0 || EVP_EncryptUpdate(ctx, skipped, &len, skipped, skip) == 1)
                    && EVP_EncryptUpdate(ctx, data, &len, data, n) == 1 && len == n;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(skipped, sizeof skipped);
    return ok;
}

std::size_t pageCipherContextsHoldingKeys()
{
    return g_keyed.load();
}

void failNextDecryptionsForTests(int count)
{
    g_failDecryptions = count;
}

} // namespace platform::db
