#include "platform/db/ciphercontexts.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace platform::db {

namespace {

constexpr int kBlockSize = kCipherBlockSize;
constexpr int kMacSize = kCipherMacSize;
constexpr int kMaxMacKey = 64;

struct Algorithms {
    EVP_CIPHER *cbc = nullptr;
    EVP_CIPHER *ctr = nullptr;
    EVP_MAC *hmac = nullptr;
};

// Fetched once for the process: OpenSSL 3 looks an algorithm up by name at
// every fetch.
const Algorithms &algorithms()
{
    static const Algorithms a = [] {
        Algorithms r;
        r.cbc = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
        r.ctr = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
        r.hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        return r;
    }();
    return a;
}

// ---------------------------------------------------------------------------
// Contexts kept per thread
// ---------------------------------------------------------------------------

// A thread's contexts. The cipher context keeps the fetched cipher between
// pages (only the key and IV are set for each); each MAC context keeps a
// key, since a connection reads one file's pages with one key and a copy
// alternates between two files.
struct MacSlot {
    EVP_MAC_CTX *ctx = nullptr;
    int keySize = 0;
    unsigned char key[kMaxMacKey];
    unsigned long lastUse = 0;
};

struct ThreadContexts {
    std::mutex lock;
    EVP_CIPHER_CTX *cipher = nullptr;
    bool cipherReady = false;        // holds the cipher with padding off
    std::array<MacSlot, 2> macs;
    unsigned long uses = 0;

    // Drops everything holding key material; the contexts are set up again
    // on their next use. Called with `lock` held.
    void wipe()
    {
        if (cipher)
            EVP_CIPHER_CTX_reset(cipher);
        cipherReady = false;
        for (MacSlot &m : macs) {
            EVP_MAC_CTX_free(m.ctx);
            m.ctx = nullptr;
            OPENSSL_cleanse(m.key, sizeof m.key);
            m.keySize = 0;
        }
    }
    bool holdsKeys() const
    {
        return cipherReady || std::any_of(macs.begin(), macs.end(), [](const MacSlot &m) { return m.ctx != nullptr; });
    }
    ~ThreadContexts()
    {
        wipe();
        EVP_CIPHER_CTX_free(cipher);
    }
};

// Every thread's contexts. Never destroyed: a connection may still close
// while the program's static objects go.
struct Threads {
    std::mutex lock;
    std::vector<ThreadContexts *> list;
};
Threads &threads()
{
    static Threads *const t = new Threads;
    return *t;
}

thread_local ThreadContexts *t_contexts = nullptr;
thread_local bool t_ended = false;

// Frees the thread's contexts when the thread ends.
struct ThreadEnd {
    bool armed = false;
    ~ThreadEnd()
    {
        if (ThreadContexts *c = t_contexts) {
            {
                Threads &all = threads();
                const std::lock_guard<std::mutex> g(all.lock);
                all.list.erase(std::remove(all.list.begin(), all.list.end(), c), all.list.end());
            }
            delete c;
        }
        t_contexts = nullptr;
        t_ended = true;
    }
};
thread_local ThreadEnd t_end;

// The calling thread's contexts; null when they cannot be had (the thread
// is ending, no memory): contexts of one use then serve.
ThreadContexts *threadContexts()
{
    if (t_contexts)
        return t_contexts;
    if (t_ended)
        return nullptr;
    auto *c = new (std::nothrow) ThreadContexts;
    if (!c)
        return nullptr;
    try {
        Threads &all = threads();
        const std::lock_guard<std::mutex> g(all.lock);
        all.list.push_back(c);
    } catch (...) {
        delete c;
        return nullptr;
    }
    t_contexts = c;
    t_end.armed = true;
    return c;
}

} // namespace

void wipeCipherContexts()
{
    Threads &all = threads();
    const std::lock_guard<std::mutex> g(all.lock);
    for (ThreadContexts *c : all.list) {
        const std::lock_guard<std::mutex> l(c->lock);
        c->wipe();
    }
}

namespace {

// AES-256-CBC of whole blocks without padding in `ctx` (set up with the
// cipher when `ready`); false when anything failed or did not come out at
// the length given.
bool runCbc(EVP_CIPHER_CTX *ctx, bool &ready, int encrypt, const unsigned char *key, const unsigned char *iv,
            const unsigned char *in, int size, unsigned char *out)
{
    bool ok;
    if (ready) {
        ok = EVP_CipherInit_ex(ctx, nullptr, nullptr, key, iv, encrypt) == 1;
    } else {
        ok = algorithms().cbc && EVP_CipherInit_ex(ctx, algorithms().cbc, nullptr, key, iv, encrypt) == 1
             && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
        ready = ok;
    }
    // Whatever the final step gives goes to a buffer of its own.
    unsigned char tail[2 * kBlockSize];
    int written = 0;
    int last = 0;
    ok = ok && EVP_CipherUpdate(ctx, out, &written, in, size) == 1 && written == size
         && EVP_CipherFinal_ex(ctx, tail, &last) == 1 && last == 0;
    if (!ok) {
        OPENSSL_cleanse(tail, sizeof tail);
        EVP_CIPHER_CTX_reset(ctx);
        ready = false;
    }
    return ok;
}

} // namespace

bool cipherCbc(int encrypt, const unsigned char *key, const unsigned char *iv, const unsigned char *in, int size,
               unsigned char *out)
{
    if (size <= 0 || size % kBlockSize != 0)
        return false;
    if (ThreadContexts *t = threadContexts()) {
        const std::lock_guard<std::mutex> g(t->lock);
        if (!t->cipher && !(t->cipher = EVP_CIPHER_CTX_new()))
            return false;
        return runCbc(t->cipher, t->cipherReady, encrypt, key, iv, in, size, out);
    }
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    bool ready = false;
    const bool ok = ctx && runCbc(ctx, ready, encrypt, key, iv, in, size, out);
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

namespace {

EVP_MAC_CTX *newMac()
{
    if (!algorithms().hmac)
        return nullptr;
    EVP_MAC_CTX *m = EVP_MAC_CTX_new(algorithms().hmac);
    if (!m)
        return nullptr;
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (EVP_MAC_CTX_set_params(m, params) != 1) {
        EVP_MAC_CTX_free(m);
        return nullptr;
    }
    return m;
}

// HMAC-SHA1 of `in` followed by `in2` under `key` in `ctx` (keyed already
// when `keyed`).
bool runMac(EVP_MAC_CTX *ctx, bool keyed, const unsigned char *key, int keySize, const unsigned char *in, int size,
            const unsigned char *in2, int size2, unsigned char *out)
{
    std::size_t length = 0;
    return (keyed ? EVP_MAC_init(ctx, nullptr, 0, nullptr) == 1
                  : EVP_MAC_init(ctx, key, std::size_t(keySize), nullptr) == 1)
           && EVP_MAC_update(ctx, in, std::size_t(size)) == 1
           && (size2 == 0 || EVP_MAC_update(ctx, in2, std::size_t(size2)) == 1)
           && EVP_MAC_final(ctx, out, &length, kMacSize) == 1 && length == std::size_t(kMacSize);
}

} // namespace

bool cipherMac(const unsigned char *key, int keySize, const unsigned char *in, int size, const unsigned char *in2,
               int size2, unsigned char *out)
{
    if (keySize <= 0 || keySize > kMaxMacKey || size < 0 || size2 < 0)
        return false;
    ThreadContexts *t = threadContexts();
    if (!t) {
        EVP_MAC_CTX *ctx = newMac();
        const bool ok = ctx && runMac(ctx, false, key, keySize, in, size, in2, size2, out);
        EVP_MAC_CTX_free(ctx);
        return ok;
    }
    const std::lock_guard<std::mutex> g(t->lock);
    ++t->uses;
    MacSlot *slot = nullptr;
    for (MacSlot &m : t->macs)
        if (m.ctx && m.keySize == keySize && CRYPTO_memcmp(m.key, key, std::size_t(keySize)) == 0)
            slot = &m;
    bool keyed = slot != nullptr;
    if (!slot) {
        slot = &t->macs[0];
        for (MacSlot &m : t->macs)
            if (m.lastUse < slot->lastUse)
                slot = &m;
        slot->keySize = 0;
        if (!slot->ctx)
            slot->ctx = newMac();
    }
    bool ok = slot->ctx && runMac(slot->ctx, keyed, key, keySize, in, size, in2, size2, out);
    if (ok && !keyed) {
        std::memcpy(slot->key, key, std::size_t(keySize));
        slot->keySize = keySize;
    }
    slot->lastUse = t->uses;
    if (!ok) {
        EVP_MAC_CTX_free(slot->ctx);
        slot->ctx = nullptr;
        OPENSSL_cleanse(slot->key, sizeof slot->key);
        slot->keySize = 0;
    }
    return ok;
}

bool cipherCtr(const unsigned char *key, const unsigned char *nonce, std::int64_t offset, unsigned char *data, int n)
{
    if (n <= 0)
        return true;
    unsigned char iv[kBlockSize];
    std::memcpy(iv, nonce, kBlockSize);
    // The counter of the block `offset` lies in, added to the nonce as a
    // 128-bit big-endian number.
    std::uint64_t add = std::uint64_t(offset) / kBlockSize;
    for (int i = kBlockSize - 1; i >= 0 && add; --i) {
        const unsigned sum = unsigned(iv[i]) + unsigned(add & 0xFF);
        iv[i] = static_cast<unsigned char>(sum);
        add = (add >> 8) + (sum >> 8);
    }
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    unsigned char skip[kBlockSize] = {};
    const int skipped = int(std::uint64_t(offset) % kBlockSize);
    const bool ok = ctx && algorithms().ctr && EVP_EncryptInit_ex(ctx, algorithms().ctr, nullptr, key, iv) == 1
                    && (skipped == 0 || EVP_EncryptUpdate(ctx, skip, &len, skip, skipped) == 1)
                    && EVP_EncryptUpdate(ctx, data, &len, data, n) == 1 && len == n;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(iv, sizeof iv);
    return ok;
}

std::size_t pageCipherContextsHoldingKeys()
{
    Threads &all = threads();
    const std::lock_guard<std::mutex> g(all.lock);
    std::size_t n = 0;
    for (ThreadContexts *c : all.list) {
        const std::lock_guard<std::mutex> l(c->lock);
        n += c->holdsKeys() ? 1 : 0;
    }
    return n;
}

} // namespace platform::db
