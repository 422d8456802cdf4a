#pragma once

// A password kept in memory for later opens, never in the clear: XOR-ed
// with random bytes held apart from it, both wiped when it goes. Without
// random bytes (OpenSSL has none to give) nothing is kept and valid() is
// false: a password is never masked by a pattern anyone could undo.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

class MaskedPassword {
public:
    MaskedPassword() = default;
    explicit MaskedPassword(std::string_view password);
    MaskedPassword(const MaskedPassword &other) = default;
    MaskedPassword &operator=(const MaskedPassword &other);
    ~MaskedPassword() { wipe(); }

    // Overwrites `size` bytes at `data` so that no optimiser drops it.
    static void cleanse(void *data, std::size_t size);

    bool valid() const { return m_valid; }
    bool empty() const { return m_masked.empty(); }
    void wipe();

    // The password in the clear while the object stands; wiped as it goes.
    class Clear {
    public:
        explicit Clear(const MaskedPassword &password);
        ~Clear();
        Clear(const Clear &) = delete;
        Clear &operator=(const Clear &) = delete;
        std::string_view text() const { return m_text; }

    private:
        std::string m_text;
    };
    Clear clear() const;

private:
    std::vector<unsigned char> m_masked;
    std::vector<unsigned char> m_mask;
    bool m_valid = true;
};

} // namespace platform::db
