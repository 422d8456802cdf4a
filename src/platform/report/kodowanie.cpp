/*
 * Converts text to and from the single-byte code pages and UTF-8. Code page 852 is handled by the
 * table here, read directly when decoding and through a reversed hash when encoding, so the one
 * table serves both directions. Windows-1250 is passed on to the shared functions in
 * platform/values.
 */
#include "platform/report/eksport.h"

#include "platform/values/cp1250.h"

#include <QHash>

namespace platform::report {

// ---- code pages ---------------------------------------------------------------------

namespace {

// Bytes 0x80 … 0xFF of code page 852 as Unicode (Windows-1250 has its own
// table in platform/values).
const char16_t kCp852[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179,
    0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A, 0x015B, 0x00D6, 0x00DC, 0x0164,
    0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E, 0x0118, 0x0119,
    0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x0102, 0x0103, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB,
    0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580, 0x00D3, 0x00DF,
    0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, 0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159,
    0x25A0, 0x00A0};

// The byte of a character in code page 852; '?' when it has none.
char cp852Bajt(QChar c)
{
    // Built on the first call and kept, so each character costs one lookup instead of a search
    // through 128 entries.
    static const QHash<char16_t, char> odwrotna = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 128; ++i)
            h.insert(kCp852[i], char(0x80 + i));
        return h;
    }();
    const char16_t u = c.unicode();
    return u < 0x80 ? char(u) : odwrotna.value(u, '?');
}

} // namespace

QByteArray Koduj(const QString &tekst, StronaKodowa kod)
{
    if (kod == StronaKodowa::Utf8)
        return tekst.toUtf8();
    // Composes letters first: an e followed by a combining ogonek becomes the single character ę,
    // which has a byte. Left apart, the mark would be converted as a character of its own.
    const QString n = tekst.normalized(QString::NormalizationForm_C);
    QByteArray out;
    out.reserve(n.size());
    // Works by UTF-16 units, so a character outside the basic plane, stored as two units, becomes
    // two question marks in code page 852.
    for (const QChar c : n)
        out += kod == StronaKodowa::Cp852 ? cp852Bajt(c) : char(platform::Cp1250Code(c));
    return out;
}

QString Dekoduj(const QByteArray &bajty, StronaKodowa kod)
{
    if (kod == StronaKodowa::Utf8)
        return QString::fromUtf8(bajty);
    if (kod == StronaKodowa::Windows1250)
        return platform::FromCp1250(bajty);
    QString out;
    out.reserve(bajty.size());
    for (const char b : bajty) {
        // char may be signed; without the cast a byte from 0x80 up could be negative, pass for
        // ASCII and never reach the table.
        const unsigned char u = static_cast<unsigned char>(b);
        out += u < 0x80 ? QChar(u) : QChar(kCp852[u - 0x80]);
    }
    return out;
}

} // namespace platform::report
