#include "core/haslobazy.h"

#include <QByteArray>

namespace core {

HasloBazy::HasloBazy(const QString &haslo)
{
    *this = haslo;
}

HasloBazy &HasloBazy::operator=(const QString &haslo)
{
    QByteArray utf8 = haslo.toUtf8();
    m_haslo = platform::db::MaskedPassword(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    platform::db::MaskedPassword::cleanse(utf8.data(), std::size_t(utf8.size()));
    return *this;
}

QString HasloBazy::tekst() const
{
    const platform::db::MaskedPassword::Clear jawne = m_haslo.clear();
    return QString::fromUtf8(jawne.text().data(), qsizetype(jawne.text().size()));
}

} // namespace core
