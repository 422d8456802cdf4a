#pragma once

#include "platform/db/maskedpassword.h"

#include <QString>

namespace core {

// A database password kept for later opens: masked in memory
// (platform::db::MaskedPassword), never a plain QString that a core or a
// look at the process's memory would show. tekst() gives it in the clear
// for the moment of an open.
class HasloBazy {
public:
    HasloBazy() = default;
    HasloBazy(const QString &haslo);   // NOLINT: a typed password is masked as it is kept
    HasloBazy &operator=(const QString &haslo);
    QString tekst() const;
    bool isEmpty() const { return m_haslo.empty(); }
    void clear() { m_haslo.wipe(); }

private:
    platform::db::MaskedPassword m_haslo;
};

} // namespace core
