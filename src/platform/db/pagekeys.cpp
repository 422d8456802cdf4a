#include "platform/db/pagekeys.h"

#include "platform/db/ciphercontexts.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

namespace platform::db {

namespace {

constexpr int kKeySize = kCipherKeySize;
constexpr int kBlockSize = kCipherBlockSize;
constexpr int kMacSize = kCipherMacSize;
constexpr int kIvAt = kCipherReserve;              // from the page's end
constexpr int kMacAt = kCipherReserve - kBlockSize;
constexpr int kPadAt = kMacAt - kMacSize;
constexpr unsigned char kHeaderText[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                           'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

} // namespace

PageKeys::PageKeys(std::string_view password, const unsigned char *salt)
{
    std::memcpy(m_salt, salt, kCipherSaltSize);
    unsigned char macSalt[kCipherSaltSize];
    for (int i = 0; i < kCipherSaltSize; ++i)
        macSalt[i] = static_cast<unsigned char>(salt[i] ^ 0x3A);
    m_valid = PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), m_salt, kCipherSaltSize, kCipherKdfRounds,
                                EVP_sha1(), kKeySize, m_key)
                  == 1
              && PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(m_key), kKeySize, macSalt, kCipherSaltSize, 2,
                                   EVP_sha1(), kKeySize, m_macKey)
                     == 1;
}

PageKeys::~PageKeys()
{
    OPENSSL_cleanse(m_key, sizeof m_key);
    OPENSSL_cleanse(m_macKey, sizeof m_macKey);
}

bool PageKeys::openPage(const unsigned char *stored, unsigned char *out, int pageSize, std::uint32_t pageNumber) const
{
    if (!m_valid || pageNumber == 0 || pageSize < 512 || pageSize % kBlockSize != 0)
        return false;
    const int from = pageNumber == 1 ? kCipherSaltSize : 0;
    const int size = pageSize - kCipherReserve - from;
    unsigned char number[4];
    for (int i = 0; i < 4; ++i)
        number[i] = static_cast<unsigned char>(pageNumber >> (8 * i));
    unsigned char computed[kMacSize];
    if (!cipherMac(m_macKey, kKeySize, stored + from, size + kBlockSize, number, 4, computed)
        || CRYPTO_memcmp(computed, stored + pageSize - kMacAt, kMacSize) != 0)
        return false;
    if (!cipherCbc(0, m_key, stored + pageSize - kIvAt, stored + from, size, out + from))
        return false;
    if (out != stored)
        std::memcpy(out + pageSize - kCipherReserve, stored + pageSize - kCipherReserve, kCipherReserve);
    if (pageNumber == 1)
        std::memcpy(out, kHeaderText, kCipherSaltSize);
    return true;
}

bool PageKeys::sealPage(const unsigned char *plain, unsigned char *out, int pageSize, std::uint32_t pageNumber) const
{
    if (!m_valid || pageNumber == 0 || pageSize < 512 || pageSize % kBlockSize != 0)
        return false;
    const int from = pageNumber == 1 ? kCipherSaltSize : 0;
    const int size = pageSize - kCipherReserve - from;
    // The IV and the 12 bytes after the HMAC, random.
    unsigned char random[kBlockSize + kPadAt];
    if (RAND_bytes(random, sizeof random) != 1)
        return false;
    unsigned char *iv = out + pageSize - kIvAt;
    std::memcpy(iv, random, kBlockSize);
    if (!cipherCbc(1, m_key, iv, plain + from, size, out + from))
        return false;
    unsigned char number[4];
    for (int i = 0; i < 4; ++i)
        number[i] = static_cast<unsigned char>(pageNumber >> (8 * i));
    if (!cipherMac(m_macKey, kKeySize, out + from, size + kBlockSize, number, 4, out + pageSize - kMacAt))
        return false;
    std::memcpy(out + pageSize - kPadAt, random + kBlockSize, kPadAt);
    if (pageNumber == 1)
        std::memcpy(out, m_salt, kCipherSaltSize);
    return true;
}

} // namespace platform::db
