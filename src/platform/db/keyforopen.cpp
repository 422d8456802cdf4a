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

} // namespace

KeyForOpen::KeyForOpen(const char *path, std::string_view password, int pageSize)
    : m_password(password), m_pageSize(pageSize)
{
    // The name the engine opens: made by the engine's own file layer.
    sqlite3_vfs *vfs = startEngine() == SQLITE_OK ? sqlite3_vfs_find(nullptr) : nullptr;
    if (vfs && path) {
        std::vector<char> full(std::size_t(vfs->mxPathname) + 1, '\0');
        // (SQLITE_OK_SYMLINK: a link was resolved on the way)
        if ((vfs->xFullPathname(vfs, path, vfs->mxPathname + 1, full.data()) & 0xFF) == SQLITE_OK)
            m_name.assign(full.data());
    }
    t_keys.push_back(this);
}

KeyForOpen::~KeyForOpen()
{
    t_keys.erase(std::remove(t_keys.begin(), t_keys.end(), this), t_keys.end());
}

KeyForOpen *KeyForOpen::named(const char *name)
{
    if (!name)
        return nullptr;
    for (auto it = t_keys.rbegin(); it != t_keys.rend(); ++it)
        if ((*it)->m_name == name)
            return *it;
    return nullptr;
}

std::shared_ptr<const PageKeys> KeyForOpen::keysFor(const unsigned char *salt)
{
    if (!valid())
        return nullptr;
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
