/*
 * Hands a password, page size and read limit to code that runs while SQLite opens a file. Each
 * object enters itself in a per-thread list while it lives, and is found there by the full path
 * the engine uses. It must therefore be made on the opening thread and outlive the lookups.
 */
#include "platform/db/keyforopen.h"

#include "platform/db/pagekeys.h"
#include "platform/db/pagememory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::db {

namespace {

thread_local std::vector<KeyForOpen *> t_keys;
thread_local std::vector<const ReadLimitForOpen *> t_limits;

// The newest of `all` made for the file the engine names `name`.
template <typename T>
T *newestNamed(const std::vector<T *> &all, const char *name, const std::string std::remove_const_t<T>::*member)
{
    if (!name)
        return nullptr;
    // Searches from the back, so with two live objects for one file the later one wins until it is
    // destroyed.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->*member == name)
            return *it;
    return nullptr;
}

} // namespace

std::string engineName(const char *path)
{
    sqlite3_vfs *vfs = startEngine() == SQLITE_OK ? sqlite3_vfs_find(nullptr) : nullptr;
    if (vfs && path) {
        // The extra byte holds the terminating null. The mask keeps the primary result code:
        // SQLITE_OK_SYMLINK is 0x200, and 0x200 & 0xFF is 0, SQLITE_OK.
        std::vector<char> full(std::size_t(vfs->mxPathname) + 1, '\0');
        // (SQLITE_OK_SYMLINK: a link was resolved on the way)
        if ((vfs->xFullPathname(vfs, path, vfs->mxPathname + 1, full.data()) & 0xFF) == SQLITE_OK)
            return std::string(full.data());
    }
    return {};
}

KeyForOpen::KeyForOpen(const char *path, std::string_view password, int pageSize)
    : m_name(engineName(path)), m_password(password), m_pageSize(pageSize)
{
    t_keys.push_back(this);
}

KeyForOpen::~KeyForOpen()
{
    // Removes by address rather than popping the last entry, so objects may die in any order.
    t_keys.erase(std::remove(t_keys.begin(), t_keys.end(), this), t_keys.end());
}

KeyForOpen *KeyForOpen::named(const char *name)
{
    return newestNamed(t_keys, name, &KeyForOpen::m_name);
}

ReadLimitForOpen::ReadLimitForOpen(const char *path, long long bytes) : m_name(engineName(path)), m_bytes(bytes)
{
    t_limits.push_back(this);
}

ReadLimitForOpen::~ReadLimitForOpen()
{
    t_limits.erase(std::remove(t_limits.begin(), t_limits.end(), this), t_limits.end());
}

const ReadLimitForOpen *ReadLimitForOpen::named(const char *name)
{
    return newestNamed(t_limits, name, &ReadLimitForOpen::m_name);
}

std::shared_ptr<const PageKeys> KeyForOpen::keysFor(const unsigned char *salt)
{
    if (!valid())
        return nullptr;
    // Derives keys again only when the salt changes; a failed derivation leaves the earlier keys
    // in place.
    if (!m_keys || std::memcmp(m_keys->salt(), salt, kCipherSaltSize) != 0) {
        const MaskedPassword::Clear password = m_password.clear();
        auto keys = std::make_shared<const PageKeys>(password.text(), salt);
        if (!keys->valid())
            return nullptr;
        m_keys = std::move(keys);
    }
    return m_keys;
}

} // namespace platform::db
