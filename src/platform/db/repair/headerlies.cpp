/*
 * Tests the header of a database file against its first page. The page size it gives is tried
 * first; only when the page does not fill exactly at that size are the powers of two from 512 to
 * 65536 tried, and the first that fits is reported. The page count is judged last, because the
 * pages present are counted at the size settled before. A file that cannot be read, or whose
 * header is short or not plain, yields an empty answer.
 */
#include "platform/db/repair/headerlies.h"

#include "platform/db/mappedread.h"
#include "platform/db/neighbours.h"
#include "platform/db/storedpages.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace platform::db::repair {

namespace {

// The highest byte comes first: 0x10 0x00 gives 4096. The caller keeps the bytes read within the
// array.
quint32 be(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Whether the first page, read as `size` bytes with `reserve` unused at
// its end, is a b-tree page whose cells, free blocks and fragments fill
// its content area exactly.
bool firstPageFits(const QByteArray &first, int size, int reserve)
{
    const int usable = size - reserve;
    constexpr int at = 100;
    // The reads below stay under `usable`, so the buffer must hold the whole page at the size
    // tried.
    if (first.size() < size || usable < 480)
        return false;
    const quint8 kind = quint8(first[at]);
    const bool interior = kind == 5 || kind == 2;
    if (kind != 13 && kind != 5 && kind != 10 && kind != 2)
        return false;
    const int cells = int(be(first, at + 3, 2));
    const int pointers = at + (interior ? 12 : 8);
    int content = int(be(first, at + 5, 2));
    // Two bytes cannot hold 65536, so the format writes it as 0. The next check then passes only
    // for a page of 65536 bytes without reserve.
    if (content == 0)
        content = 65536;
    if (pointers + 2 * cells > content || content > usable)
        return false;
    qint64 used = quint8(first[at + 7]);   // fragmented bytes
    for (int i = 0; i < cells; ++i) {
        const int cell = int(be(first, pointers + 2 * i, 2));
        if (cell < content || cell >= usable)
            return false;
        qsizetype p = cell + (interior ? 4 : 0);
        if (kind == 5) {   // a child and a key
            const auto key = stored::varint(first, p, usable);
            if (!key)
                return false;
            used += 4 + key->second;
            continue;
        }
        const auto payload = stored::varint(first, p, usable);
        if (!payload)
            return false;
        p += payload->second;
        if (kind == 13) {
            const auto rowid = stored::varint(first, p, usable);
            if (!rowid)
                return false;
            p += rowid->second;
        }
        const qint64 u = usable;
        const qint64 most = kind == 13 ? u - 35 : ((u - 12) * 64 / 255) - 23;
        const qint64 least = ((u - 12) * 32 / 255) - 23;
        qint64 local = qint64(payload->first);
        // A payload above `most` keeps only a part here, with 4 bytes for the number of its first
        // overflow page. On a table leaf with 4096 usable bytes, most is 4061 and least 489: a
        // payload of 5000 gives k = 489 + 4511 % 4092 = 908, so 912 bytes count.
        if (payload->first > quint64(most)) {
            const qint64 k = least + qint64((payload->first - quint64(least)) % quint64(u - 4));
            local = (k <= most ? k : least) + 4;
        }
        used += (p - cell) + local;
    }
    // The free blocks: each names the next and its own size.
    int block = int(be(first, at + 1, 2));
    // A free block takes at least 4 bytes, so a sound chain has fewer than usable / 4 of them. A
    // chain that loops ends at the guard with `block` still set, and the page is refused.
    for (int guard = 0; block != 0 && guard < usable / 4; ++guard) {
        if (block < content || block + 4 > usable)
            return false;
        used += be(first, block + 2, 2);
        block = int(be(first, block, 2));
    }
    return block == 0 && used == usable - content;
}

} // namespace

HeaderLies readHeaderLies(const QString &path)
{
    HeaderLies lies;
    // Through the engine's file layer: a descriptor of its own, closed,
    // would drop the locks the repair holds on the file.
    EngineFile f;
    if (f.open(QFile::encodeName(path).constData()) != 0)
        return lies;
    const qint64 bytes = f.size();
    QByteArray first(int(std::clamp<qint64>(bytes, 0, 65536)), '\0');
    if (f.read(first.data(), first.size(), 0) != first.size())
        return lies;
    const FileHeader header = fileHeader(first.constData(), first.size(), bytes);
    if (header.length < FileHeader::kSize || !header.plain())
        return lies;
    const int said = header.pageSize();
    const int reserve = header.bytes[20];
    int size = said;
    if (!firstPageFits(first, said, reserve)) {
        for (int candidate = 512; candidate <= 65536; candidate *= 2)
            if (firstPageFits(first, candidate, reserve)) {
                lies.pageSize = candidate;
                lies.headerPageSize = said;
                size = candidate;
                break;
            }
    }
    const qint64 present = bytes / size;
    const quint32 counted = header.statedPageCount();
    if (counted != 0 && qint64(counted) > present * 64 + 262144) {
        lies.pageCount = present;
        lies.headerPageCount = counted;
    }
    return lies;
}

} // namespace platform::db::repair
