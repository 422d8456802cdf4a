/*
 * Wraps one stream of bytes in an OLE2 compound file. The sector counts are settled first, because
 * the header has to name sector numbers before the sectors themselves are written. The parts are
 * then joined in the order of those numbers: header, stream, directory, FAT, DIFAT.
 */
#include "platform/report/eksport.h"
#include "platform/report/eksportzapis.h"

namespace platform::report {

QByteArray Cfb(const QString &nazwa, QByteArray dane)
{
    constexpr quint32 kKoniec = 0xFFFFFFFEu, kWolny = 0xFFFFFFFFu, kFat = 0xFFFFFFFDu, kDifat = 0xFFFFFFFCu;
    if (dane.size() < 4096)
        dane.append(QByteArray(4096 - dane.size(), '\0'));
    // Taken after the padding to 4096 and before the padding to whole sectors; the directory entry
    // records this length.
    const quint32 rozmiar = quint32(dane.size());
    const int strumien = int((dane.size() + 511) / 512);
    dane.append(QByteArray(strumien * 512 - dane.size(), '\0'));
    // Sectors: the stream, one directory sector, the FAT, the DIFAT.
    int fat = 1, difat = 0;
    // The FAT also lists its own sectors and those of the DIFAT, so the counts are repeated until
    // they hold. A stream of 127 sectors needs 129 entries with one FAT sector, so fat becomes 2;
    // 130 entries still fit in 2 and the loop ends.
    for (;;) {
        const int razem = strumien + 1 + fat + difat;
        const int f = (razem + 127) / 128;
        const int d = f > 109 ? (f - 109 + 126) / 127 : 0;
        if (f == fat && d == difat)
            break;
        fat = f;
        difat = d;
    }
    const int katalog = strumien;
    const int fatOd = katalog + 1;
    const int difatOd = fatOd + fat;
    std::vector<quint32> tablica(size_t(fat) * 128, kWolny);
    for (int i = 0; i < strumien; ++i)
        tablica[size_t(i)] = i + 1 < strumien ? quint32(i + 1) : kKoniec;
    tablica[size_t(katalog)] = kKoniec;
    for (int i = 0; i < fat; ++i)
        tablica[size_t(fatOd + i)] = kFat;
    for (int i = 0; i < difat; ++i)
        tablica[size_t(difatOd + i)] = kDifat;

    Bajty h;
    h.bajty(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    h.bajty(QByteArray(16, '\0'));
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);
    h.u16(6);
    h.bajty(QByteArray(6, '\0'));
    h.u32(0);
    h.u32(quint32(fat));
    h.u32(quint32(katalog));
    h.u32(0);
    h.u32(4096);
    h.u32(kKoniec);
    h.u32(0);
    h.u32(difat > 0 ? quint32(difatOd) : kKoniec);
    h.u32(quint32(difat));
    // The header has room for 109 FAT sector numbers; the DIFAT sectors written last carry the
    // rest.
    for (int i = 0; i < 109; ++i)
        h.u32(i < fat ? quint32(fatOd + i) : kWolny);

    Bajty k;
    auto wpis = [&](const QString &n, int typ, quint32 dziecko, quint32 start, quint32 dl) {
        Bajty e;
        const QString nn = n.left(31);
        for (const QChar c : nn)
            e.u16(c.unicode());
        e.bajty(QByteArray(64 - nn.size() * 2, '\0'));
        // Length in bytes with the closing zero: "Book" gives 10.
        e.u16(n.isEmpty() ? 0 : int(nn.size() + 1) * 2);
        e.u8(typ);
        e.u8(1);
        e.u32(kWolny);
        e.u32(kWolny);
        e.u32(dziecko);
        e.bajty(QByteArray(16 + 4 + 16, '\0'));
        e.u32(start);
        e.u32(dl);
        e.u32(0);
        k.bajty(e.b);
    };
    wpis(QStringLiteral("Root Entry"), 5, 1, kKoniec, 0);
    wpis(nazwa, 2, kWolny, 0, rozmiar);
    // Two blank entries fill the directory sector: 4 entries of 128 bytes make 512.
    wpis(QString(), 0, kWolny, 0, 0);
    wpis(QString(), 0, kWolny, 0, 0);

    QByteArray out = h.b + dane + k.b;
    Bajty f;
    for (quint32 x : tablica)
        f.u32(x);
    out += f.b;
    for (int i = 0; i < difat; ++i) {
        Bajty d;
        for (int j = 0; j < 127; ++j) {
            const int n = 109 + i * 127 + j;
            d.u32(n < fat ? quint32(fatOd + n) : kWolny);
        }
        // The last of the 128 numbers links to the next DIFAT sector.
        d.u32(i + 1 < difat ? quint32(difatOd + i + 1) : kKoniec);
        out += d.b;
    }
    return out;
}

} // namespace platform::report
