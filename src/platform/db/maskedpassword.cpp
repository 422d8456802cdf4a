/*
 * Keeps a password as a random mask and the bytes XOR-ed with it, joined again only inside a Clear
 * object, which overwrites its text when destroyed.
 */
#include "platform/db/maskedpassword.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace platform::db {

MaskedPassword::MaskedPassword(std::string_view password) : m_masked(password.size()), m_mask(password.size())
{
    // An empty password needs no random bytes and stays valid; a failure also leaves empty() true,
    // so only valid() tells them apart.
    if (!password.empty() && RAND_bytes(m_mask.data(), int(password.size())) != 1) {
        m_masked.clear();
        m_mask.clear();
        m_valid = false;
        return;
    }
    for (std::size_t i = 0; i < password.size(); ++i)
        m_masked[i] = static_cast<unsigned char>(password[i]) ^ m_mask[i];
}

MaskedPassword &MaskedPassword::operator=(const MaskedPassword &other)
{
    if (this != &other) {
        // Vector assignment may free the old storage without overwriting it; on self-assignment
        // this wipe would destroy the source.
        wipe();
        m_masked = other.m_masked;
        m_mask = other.m_mask;
        m_valid = other.m_valid;
    }
    return *this;
}

void MaskedPassword::cleanse(void *data, std::size_t size)
{
    if (data && size > 0)
        OPENSSL_cleanse(data, size);
}

void MaskedPassword::wipe()
{
    if (!m_masked.empty())
        OPENSSL_cleanse(m_masked.data(), m_masked.size());
    if (!m_mask.empty())
        OPENSSL_cleanse(m_mask.data(), m_mask.size());
    m_masked.clear();
    m_mask.clear();
}

MaskedPassword::Clear MaskedPassword::clear() const
{
    return Clear(*this);
}

MaskedPassword::Clear::Clear(const MaskedPassword &password) : m_text(password.m_masked.size(), '\0')
{
    // XOR undoes itself: 0x41 under mask 0x5A is stored as 0x1B, and 0x1B ^ 0x5A gives 0x41.
    for (std::size_t i = 0; i < m_text.size(); ++i)
        m_text[i] = char(password.m_masked[i] ^ password.m_mask[i]);
}

MaskedPassword::Clear::~Clear()
{
    if (!m_text.empty())
        OPENSSL_cleanse(m_text.data(), m_text.size());
}

} // namespace platform::db
