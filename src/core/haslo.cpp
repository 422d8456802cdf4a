/*
 * Scrambles user passwords for storage and turns stored values back into text. The encode and
 * decode helpers take the same path: reset the generator, seed it from the key's hash, then draw
 * one shift per character, so both must draw in step. HasloDoZapisu writes and HasloOdczyt reads
 * with the installation's key; a change to the arithmetic, the key or the reset value makes values
 * already stored decode to other text.
 */
#include "core/haslo.h"

#include "core/registry.h"
#include "platform/values/cp1250.h"

#include <bit>

namespace core {

namespace {

constexpr std::uint32_t kMask24 = 0xFFFFFF;

// Space to tilde, 95 codes: shifting modulo 95 stays within this range, so scrambled characters
// never equal the marker.
bool scrambled(int code) { return code >= 32 && code <= 126; }

// The password's characters as Windows-1250 codes, one per character.
QByteArray codes(const QString &text) { return platform::ToCp1250(text); }

} // namespace

void HasloGenerator::reset(float v)
{
    // The old state is dropped, so equal values start equal sequences: -1.0f has the bits BF800000
    // and gives 8000BF before the step.
    const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
    m_s = (b + (b >> 24)) & kMask24;
    step();
}

void HasloGenerator::seed(double x)
{
    const std::uint32_t h = std::uint32_t(std::bit_cast<std::uint64_t>(x) >> 32);
    // Replaces bits 8 to 23 and keeps the low byte, so the sequence repeats only if reset ran
    // first.
    m_s = (m_s & 0xFF0000FFu) | (((h ^ (h >> 16)) & 0xFFFFu) << 8);
}

double HasloGenerator::step()
{
    // Wrapping at 32 bits leaves the low 24 bits exact.
    m_s = (m_s * 1140671485u + 12820163u) & kMask24;
    return double(m_s) / double(1u << 24);
}

int HasloGenerator::shift()
{
    step();
    return int((std::uint64_t(96) * m_s) >> 24);
}

int HasloGenerator::padding()
{
    step();
    return 32 + int((std::uint64_t(95) * m_s) >> 24);
}

QString HasloKlucz()
{
    return RegRead(kKluczPakiet, QStringLiteral("HasloKlucz"), kHasloKluczDomyslny);
}

float HasloReset()
{
    bool ok = false;
    const float v = RegRead(kKluczPakiet, QStringLiteral("HasloReset"), QString::number(kHasloResetDomyslny))
                        .toFloat(&ok);
    // Text that is no number, or a value not below zero, gives the default.
    return ok && v < 0 ? v : kHasloResetDomyslny;
}

std::int32_t HasloKeyHash(const QString &key)
{
    std::uint32_t h = 0;
    int a = 0;
    int b = 0;
    for (char c : codes(key)) {
        const std::uint32_t code = static_cast<unsigned char>(c);
        h = h ^ (code << a) ^ (code << b);
        a = (a + 7) % 15;
        b = (b + 13) % 11;
    }
    return std::int32_t(h);
}

namespace {

QString encode(float reset, const QString &key, const QString &password, int padding)
{
    HasloGenerator g;
    const std::int32_t hash = HasloKeyHash(key);
    g.reset(reset);
    g.seed(double(hash));
    QByteArray chars = codes(password);
    const int n = int(chars.size());
    int last = hash;
    QString out;
    for (char c : chars) {
        const int code = static_cast<unsigned char>(c);
        if (!scrambled(code))
            continue;
        const int r = g.shift();
        // Code 65 with shift 90 gives (33 + 90) % 95 + 32 = 60; decode gets 28 - 90 = -62, adds 95
        // and is back at 65.
        out += QChar(char16_t(((code - 32) + r) % 95 + 32));
        last = r;
    }
    g.seed(double(last));
    if (n > 0)
        out += kHasloZnacznik;
    // Five characters get 16 of padding, 22 in all with the marker; from 21 characters on there is
    // none.
    for (int i = n; i <= padding; ++i)
        out += QChar(char16_t(g.padding()));
    platform::db::MaskedPassword::cleanse(chars.data(), std::size_t(chars.size()));
    return out;
}

QString decode(float reset, const QString &key, const QString &stored)
{
    HasloGenerator g;
    g.reset(reset);
    g.seed(double(HasloKeyHash(key)));
    const qsizetype k = stored.indexOf(kHasloZnacznik);   // -1 when none
    // One buffer for the clear text, wiped once the result is made of it.
    QString out;
    // Room for the whole text at once: growing would move it and leave unwiped pieces behind.
    out.reserve(stored.size());
    for (char c : codes(stored)) {
        const int code = static_cast<unsigned char>(c);
        if (!scrambled(code))
            continue;
        const int r = g.shift();
        int d = ((code - 32) - r) % 95;
        if (d < 0)
            d += 95;
        out += QChar(char16_t(d + 32));
    }
    if (k < 0)
        return out;
    // The padding was unscrambled along with the password; the marker's position in the stored
    // text cuts it off.
    QString wynik = out.left(k) + kHasloZnacznik;
    TekstWytrzyj(out);
    return wynik;
}

} // namespace

QString HasloEncode(const QString &key, const QString &password, int padding)
{
    return encode(HasloReset(), key, password, padding);
}

QString HasloDecode(const QString &key, const QString &stored)
{
    return decode(HasloReset(), key, stored);
}

HasloJawne HasloOdczyt(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    HasloJawne text(HasloDecode(HasloKlucz(), stored.toString()));
    const qsizetype k = text.tekst().indexOf(kHasloZnacznik);
    return k >= 0 ? HasloJawne(text.tekst().left(k)) : std::move(text);
}

QString HasloBlad(const QString &password)
{
    if (password.size() > kHasloMaksDlugosc)
        return QStringLiteral("Hasło może mieć najwyżej %1 znaków. Skróć hasło i spróbuj ponownie.")
            .arg(kHasloMaksDlugosc);
    for (QChar ch : password) {
        const int code = platform::Cp1250Code(ch);
        // A '?' code from any other character is a replacement and is refused; a typed question
        // mark passes.
        if (!scrambled(code) || (code == '?' && ch != QLatin1Char('?')))
            return QStringLiteral("Hasło może zawierać tylko litery bez polskich znaków, cyfry, spację "
                                  "i znaki interpunkcyjne. Znak „%1” nie może wystąpić w haśle. "
                                  "Zmień hasło i spróbuj ponownie.")
                .arg(ch);
    }
    return {};
}

QVariant HasloDoZapisu(const QString &password)
{
    if (password.isEmpty())
        return QVariant();
    return HasloEncode(HasloKlucz(), password);
}

} // namespace core
