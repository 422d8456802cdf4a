#include "platform/db/pagecipher.h"
#include "platform/db/pagememory.h"

#include <sqlcipher/sqlite3.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

// The provider interface of SQLCipher 3.4 (sqlcipher.h, not installed with
// the library): twenty functions in this order. The layout was checked
// against the installed library's sqlcipher_openssl_setup; at run time the
// library's version, the room its set-up writes into and the self-test below
// check it again before any function is called through it.
extern "C" {
struct sqlcipher_provider {
    int (*activate)(void *ctx);
    int (*deactivate)(void *ctx);
    const char *(*get_provider_name)(void *ctx);
    int (*add_random)(void *ctx, void *buffer, int length);
    int (*random)(void *ctx, void *buffer, int length);
    int (*hmac)(void *ctx, unsigned char *hmac_key, int key_sz, unsigned char *in, int in_sz, unsigned char *in2,
                int in2_sz, unsigned char *out);
    int (*kdf)(void *ctx, const unsigned char *pass, int pass_sz, unsigned char *salt, int salt_sz, int workfactor,
               int key_sz, unsigned char *key);
    int (*cipher)(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv, unsigned char *in, int in_sz,
                  unsigned char *out);
    int (*set_cipher)(void *ctx, const char *cipher_name);
    const char *(*get_cipher)(void *ctx);
    int (*get_key_sz)(void *ctx);
    int (*get_iv_sz)(void *ctx);
    int (*get_block_sz)(void *ctx);
    int (*get_hmac_sz)(void *ctx);
    int (*ctx_copy)(void *target_ctx, void *source_ctx);
    int (*ctx_cmp)(void *c1, void *c2);
    int (*ctx_init)(void **ctx);
    int (*ctx_free)(void **ctx);
    int (*fips_status)(void *ctx);
    const char *(*get_provider_version)(void *ctx);
};

int sqlcipher_openssl_setup(sqlcipher_provider *p);
int sqlcipher_register_provider(sqlcipher_provider *p);
sqlcipher_provider *sqlcipher_get_provider(void);
void sqlcipher_activate(void);
void *sqlcipher_malloc(int size);
}

namespace platform::db {

namespace {

// The library frees a provider it replaces with this size.
static_assert(sizeof(sqlcipher_provider) == 160);

constexpr int kEncrypt = 1;          // the library's modes, passed to OpenSSL as they are
constexpr int kDecrypt = 0;
constexpr int kKeySize = 32;         // AES-256
constexpr int kBlockSize = 16;
constexpr int kMacSize = 20;         // SHA-1
constexpr int kMaxMacKey = 64;       // keys up to one SHA-1 block are kept as they are
constexpr const char *kCipherName = "AES-256-CBC";

// The library's own functions: the fall-back of ours, and the ones that stay.
sqlcipher_provider g_library{};
EVP_CIPHER *g_aes = nullptr;
EVP_MAC *g_hmac = nullptr;
bool g_installed = false;

// A thread's contexts. The cipher context keeps the fetched cipher between
// pages (only the key and IV are set for each); each MAC context keeps a
// key, since a connection reads one file's pages with one key and an export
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
// is ending, no memory): the library's functions then serve.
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

// Wipes every thread's contexts.
void wipeAll()
{
    Threads &all = threads();
    const std::lock_guard<std::mutex> g(all.lock);
    for (ThreadContexts *c : all.list) {
        const std::lock_guard<std::mutex> l(c->lock);
        c->wipe();
    }
}

// One page through AES-256-CBC without padding; false when anything failed
// or did not come out at the page's length.
bool cipherPage(ThreadContexts &t, int mode, const unsigned char *key, const unsigned char *iv,
                const unsigned char *in, int size, unsigned char *out)
{
    if (!t.cipher && !(t.cipher = EVP_CIPHER_CTX_new()))
        return false;
    bool ok;
    if (t.cipherReady) {
        ok = EVP_CipherInit_ex(t.cipher, nullptr, nullptr, key, iv, mode) == 1;
    } else {
        ok = EVP_CipherInit_ex(t.cipher, g_aes, nullptr, key, iv, mode) == 1
             && EVP_CIPHER_CTX_set_padding(t.cipher, 0) == 1;
        t.cipherReady = ok;
    }
    // Whatever the final step gives goes to a buffer of its own: with
    // padding it would be a block past the page.
    unsigned char tail[2 * kBlockSize];
    int written = 0;
    int last = 0;
    ok = ok && EVP_CipherUpdate(t.cipher, out, &written, in, size) == 1 && written == size
         && EVP_CipherFinal_ex(t.cipher, tail, &last) == 1 && last == 0;
    if (!ok) {
        OPENSSL_cleanse(tail, sizeof tail);
        EVP_CIPHER_CTX_reset(t.cipher);
        t.cipherReady = false;
    }
    return ok;
}

EVP_MAC_CTX *newMac()
{
    EVP_MAC_CTX *m = EVP_MAC_CTX_new(g_hmac);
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

// HMAC-SHA1 of `in` followed by `in2` under `key`; false on any failure.
bool macPage(ThreadContexts &t, const unsigned char *key, int keySize, const unsigned char *in, int size,
             const unsigned char *in2, int size2, unsigned char *out)
{
    if (keySize <= 0 || keySize > kMaxMacKey || size < 0 || size2 < 0)
        return false;
    ++t.uses;
    MacSlot *slot = nullptr;
    for (MacSlot &m : t.macs)
        if (m.ctx && m.keySize == keySize && CRYPTO_memcmp(m.key, key, std::size_t(keySize)) == 0)
            slot = &m;
    bool ok;
    if (slot) {
        // The key is set: only the state it gives is taken again.
        ok = EVP_MAC_init(slot->ctx, nullptr, 0, nullptr) == 1;
    } else {
        slot = &t.macs[0];
        for (MacSlot &m : t.macs)
            if (m.lastUse < slot->lastUse)
                slot = &m;
        slot->keySize = 0;
        if (!slot->ctx)
            slot->ctx = newMac();
        ok = slot->ctx && EVP_MAC_init(slot->ctx, key, std::size_t(keySize), nullptr) == 1;
        if (ok) {
            std::memcpy(slot->key, key, std::size_t(keySize));
            slot->keySize = keySize;
        }
    }
    slot->lastUse = t.uses;
    std::size_t length = 0;
    ok = ok && EVP_MAC_update(slot->ctx, in, std::size_t(size)) == 1
         && (size2 == 0 || EVP_MAC_update(slot->ctx, in2, std::size_t(size2)) == 1)
         && EVP_MAC_final(slot->ctx, out, &length, kMacSize) == 1 && length == std::size_t(kMacSize);
    if (!ok) {
        EVP_MAC_CTX_free(slot->ctx);
        slot->ctx = nullptr;
        OPENSSL_cleanse(slot->key, sizeof slot->key);
        slot->keySize = 0;
    }
    return ok;
}

bool isOurCipher(void *ctx, int keySize)
{
    if (keySize != kKeySize)
        return false;
    const char *name = g_library.get_cipher(ctx);
    return name && ::strcasecmp(name, kCipherName) == 0;
}

// The page cipher: ours for AES-256-CBC on whole blocks, else (or when ours
// fails) the library's.
bool fastCipher(void *ctx, int mode, unsigned char *key, int keySize, unsigned char *iv, unsigned char *in,
                int size, unsigned char *out)
{
    if ((mode != kEncrypt && mode != kDecrypt) || size <= 0 || size % kBlockSize != 0 || !isOurCipher(ctx, keySize))
        return false;
    ThreadContexts *t = threadContexts();
    if (!t)
        return false;
    const std::lock_guard<std::mutex> g(t->lock);
    return cipherPage(*t, mode, key, iv, in, size, out);
}

int pageCipher(void *ctx, int mode, unsigned char *key, int keySize, unsigned char *iv, unsigned char *in, int size,
               unsigned char *out)
{
    if (fastCipher(ctx, mode, key, keySize, iv, in, size, out))
        return SQLITE_OK;
    return g_library.cipher(ctx, mode, key, keySize, iv, in, size, out);
}

bool fastMac(unsigned char *key, int keySize, unsigned char *in, int size, unsigned char *in2, int size2,
             unsigned char *out)
{
    ThreadContexts *t = threadContexts();
    if (!t)
        return false;
    const std::lock_guard<std::mutex> g(t->lock);
    return macPage(*t, key, keySize, in, size, in2, size2, out);
}

int pageMac(void *ctx, unsigned char *key, int keySize, unsigned char *in, int size, unsigned char *in2, int size2,
            unsigned char *out)
{
    if (fastMac(key, keySize, in, size, in2, size2, out))
        return SQLITE_OK;
    return g_library.hmac(ctx, key, keySize, in, size, in2, size2, out);
}

int contextFree(void **ctx)
{
    wipeAll();
    return g_library.ctx_free(ctx);
}

// Our two functions against the library's own, on pages of both sizes,
// both ways, with a key used again and a new one.
bool selfTest()
{
    void *ctx = nullptr;
    if (g_library.ctx_init(&ctx) != SQLITE_OK || !ctx)
        return false;
    bool ok = g_library.set_cipher(ctx, "aes-256-cbc") == SQLITE_OK && g_library.get_key_sz(ctx) == kKeySize
              && g_library.get_iv_sz(ctx) == kBlockSize && g_library.get_block_sz(ctx) == kBlockSize
              && g_library.get_hmac_sz(ctx) == kMacSize && isOurCipher(ctx, kKeySize);
    constexpr int kPage = 4096 - 48;
    struct Buffers {
        unsigned char key[kKeySize], macKey[kKeySize], iv[kBlockSize], pgno[4];
        unsigned char page[kPage], theirs[kPage], ours[kPage], back[kPage];
        unsigned char theirMac[kMacSize], ourMac[kMacSize];
    };
    auto *b = new (std::nothrow) Buffers;
    ok = ok && b;
    for (int round = 0; ok && round < 4; ++round) {
        const int size = round % 2 ? 1024 - 48 : kPage;
        if (round != 2)   // round 2 keeps the keys of round 1
            ok = g_library.random(ctx, b->key, kKeySize) == SQLITE_OK
                 && g_library.random(ctx, b->macKey, kKeySize) == SQLITE_OK;
        ok = ok && g_library.random(ctx, b->iv, kBlockSize) == SQLITE_OK
             && g_library.random(ctx, b->pgno, 4) == SQLITE_OK && g_library.random(ctx, b->page, size) == SQLITE_OK;
        ok = ok && g_library.cipher(ctx, kEncrypt, b->key, kKeySize, b->iv, b->page, size, b->theirs) == SQLITE_OK
             && fastCipher(ctx, kEncrypt, b->key, kKeySize, b->iv, b->page, size, b->ours)
             && std::memcmp(b->theirs, b->ours, std::size_t(size)) == 0
             && std::memcmp(b->theirs, b->page, std::size_t(size)) != 0
             && fastCipher(ctx, kDecrypt, b->key, kKeySize, b->iv, b->theirs, size, b->back)
             && std::memcmp(b->back, b->page, std::size_t(size)) == 0;
        for (int twice = 0; ok && twice < 2; ++twice)
            ok = g_library.hmac(ctx, b->macKey, kKeySize, b->theirs, size, b->pgno, 4, b->theirMac) == SQLITE_OK
                 && fastMac(b->macKey, kKeySize, b->theirs, size, b->pgno, 4, b->ourMac)
                 && std::memcmp(b->theirMac, b->ourMac, kMacSize) == 0;
    }
    if (b) {
        OPENSSL_cleanse(b, sizeof *b);
        delete b;
    }
    g_library.ctx_free(&ctx);
    wipeAll();
    return ok;
}

// The library's cipher version as it reports it (PRAGMA cipher_version on
// a connection of its own); empty when it reports none.
std::string libraryCipherVersion()
{
    sqlite3 *db = nullptr;
    std::string version;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
            version = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return version;
}

// Runs the library's set-up of a provider on a buffer larger than the
// provider as declared here, twice (the room past it zero, then all ones);
// true, with the provider in `out`, when it succeeded both times, wrote the
// same functions and left every byte past the declared size as it was.
bool setUpWithin(ProviderSetup setup, sqlcipher_provider &out)
{
    constexpr std::size_t kRoom = 4 * sizeof(sqlcipher_provider);
    alignas(sqlcipher_provider) unsigned char runs[2][kRoom];
    for (int run = 0; run < 2; ++run) {
        unsigned char *b = runs[run];
        const unsigned char fill = run == 0 ? 0x00 : 0xff;
        std::memset(b, 0, sizeof(sqlcipher_provider));
        std::memset(b + sizeof(sqlcipher_provider), fill, kRoom - sizeof(sqlcipher_provider));
        if (setup(b) != SQLITE_OK)
            return false;
        for (std::size_t i = sizeof(sqlcipher_provider); i < kRoom; ++i)
            if (b[i] != fill)
                return false;
    }
    if (std::memcmp(runs[0], runs[1], sizeof(sqlcipher_provider)) != 0)
        return false;
    std::memcpy(&out, runs[0], sizeof out);
    return true;
}

int openSslSetup(void *provider)
{
    return sqlcipher_openssl_setup(static_cast<sqlcipher_provider *>(provider));
}

// The library the install reads: its own unless tests put another in place.
CipherVersionSource g_versionSource = libraryCipherVersion;
ProviderSetup g_setupSource = openSslSetup;

bool install()
{
    if (startEngine() != SQLITE_OK)
        return false;
    // Kept off on request: the library's own provider serves.
    if (const char *off = std::getenv(kLibraryCipherVariable); off && std::strcmp(off, "1") == 0)
        return false;
    // The library this was written for, before anything is written or
    // called through its provider's layout.
    if (!pageCipherWrittenFor(g_versionSource().c_str()))
        return false;
    sqlcipher_provider library{};
    if (!setUpWithin(g_setupSource, library))
        return false;
    // Every function filled, and the provider the one this was written for.
    const auto *slots = reinterpret_cast<void *const *>(&library);
    for (std::size_t i = 0; i < sizeof library / sizeof(void *); ++i)
        if (!slots[i])
            return false;
    const char *name = library.get_provider_name(nullptr);
    if (!name || std::strcmp(name, "openssl") != 0)
        return false;
    g_library = library;
    g_aes = EVP_CIPHER_fetch(nullptr, kCipherName, nullptr);
    g_hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    const bool ready = g_aes && g_hmac && EVP_CIPHER_get_key_length(g_aes) == kKeySize
                       && EVP_CIPHER_get_iv_length(g_aes) == kBlockSize
                       && EVP_CIPHER_get_block_size(g_aes) == kBlockSize && selfTest();
    auto *ours = ready ? static_cast<sqlcipher_provider *>(sqlcipher_malloc(int(sizeof(sqlcipher_provider))))
                       : nullptr;
    if (!ours) {
        EVP_CIPHER_free(g_aes);
        EVP_MAC_free(g_hmac);
        g_aes = nullptr;
        g_hmac = nullptr;
        return false;
    }
    *ours = library;
    ours->cipher = pageCipher;
    ours->hmac = pageMac;
    ours->ctx_free = contextFree;
    // The library drops its provider when its last connection closes and
    // makes its default one again at the next: one activation held for the
    // program's life keeps ours.
    sqlcipher_register_provider(ours);
    sqlcipher_activate();
    return sqlcipher_get_provider() == ours;
}

} // namespace

bool pageCipherWrittenFor(const char *version)
{
    // "3.4." and a digit: 3.40 or 3.4 alone is not it.
    return version && std::strncmp(version, "3.4.", 4) == 0 && version[4] >= '0' && version[4] <= '9';
}

bool providerSetupStaysWithin(ProviderSetup setup)
{
    sqlcipher_provider filled{};
    return setup && setUpWithin(setup, filled);
}

void pageCipherLibrarySet(CipherVersionSource version, ProviderSetup setup)
{
    g_versionSource = version ? version : libraryCipherVersion;
    g_setupSource = setup ? setup : openSslSetup;
}

bool installPageCipher()
{
    static const bool installed = g_installed = install();
    return installed;
}

bool pageCipherInstalled()
{
    return g_installed;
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
