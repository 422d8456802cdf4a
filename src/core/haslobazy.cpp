/*
 * Holds passwords so that clear text is overwritten before its buffer is let go: HasloBazy keeps a
 * masked form and hands out a self-wiping HasloJawne.
 */
#include "core/haslobazy.h"

#include <QByteArray>

namespace core {

void TekstWytrzyj(QString &text)
{
    // Calling data() on a shared string would detach it, and only the fresh copy would be wiped.
    if (text.isDetached() && text.capacity() > 0)
        platform::db::MaskedPassword::cleanse(text.data(), std::size_t(text.capacity()) * sizeof(QChar));
    text = QString();
}

HasloJawne &HasloJawne::operator=(HasloJawne &&other) noexcept
{
    if (this != &other) {
        // Wiped first, or the old buffer could be freed with the characters still in it.
        TekstWytrzyj(m_tekst);
        m_tekst = std::exchange(other.m_tekst, QString());
    }
    return *this;
}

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

HasloJawne HasloBazy::tekst() const
{
    const platform::db::MaskedPassword::Clear jawne = m_haslo.clear();
    return HasloJawne(QString::fromUtf8(jawne.text().data(), qsizetype(jawne.text().size())));
}

bool HasloBazy::operator==(const QString &haslo) const
{
    return tekst().tekst() == haslo;
}

} // namespace core
