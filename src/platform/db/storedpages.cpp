/*
 * Reads a database file page by page, deciphering it where it is encrypted, and decodes the trees,
 * records and free list stored in those pages. open() settles the page size, the usable size and
 * the keys; after that page() is the one way the functions below get page bytes. They turn bytes
 * into a PageHeader with cell offsets, cells into payloads that may run on through overflow pages,
 * and payloads into fields. The file's content is taken as possibly damaged, so offsets are
 * checked against the usable size and page chains are guarded against loops.
 */
#include "platform/db/storedpages.h"

#include "platform/db/engineformat.h"
#include "platform/db/mappedread.h"
#include "platform/db/neighbours.h"
#include "platform/db/pagecipher.h"
#include "platform/db/pagekeys.h"

#include <QFile>

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>

namespace platform::db {

namespace {

// Reads four bytes, highest first, with no bounds check: the caller must have made sure that `at +
// 3` lies inside. Each byte goes through quint8 because a plain char may be negative, and is
// widened before the shift so that a top bit moved up by 24 stays in range.
quint32 be32(const QByteArray &b, qsizetype at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
           | quint32(quint8(b[at + 3]));
}

quint16 be16(const QByteArray &b, qsizetype at)
{
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

} // namespace

StoredPages::StoredPages() = default;
StoredPages::~StoredPages() = default;

// Works in a fixed order: header bytes, then keys if the header is not plain, then the sizes, then
// the counts that depend on the sizes. Only a return of true means that the sizes and counts
// belong to this file.
bool StoredPages::open(const QString &path, const QString &password, int cipherPageSize)
{
    // Keys and cached page sets belong to the file opened before; left in place, page() would
    // decipher with the wrong keys and reachedPages() would answer for the old file.
    m_keys.reset();
    m_reachedFrom.clear();
    m_file = std::make_unique<EngineFile>();
    if (m_file->open(QFile::encodeName(path).constData()) != 0)
        return false;
    FileHeader header = fileHeader(m_file->handle());
    if (header.length < FileHeader::kSize)
        return false;
    if (!header.plain()) {
        // An encrypted file: its first bytes are the salt of its keys, and
        // its page size is the one whose first page passes its check.
        if (password.isEmpty())
            return false;
        // The password in the clear only until its keys are made.
        QByteArray utf8 = password.toUtf8();
        auto keys = std::make_unique<PageKeys>(std::string_view(utf8.constData(), std::size_t(utf8.size())),
                                               header.bytes);
        // Wiped before the validity check so that the early return below does not leave the
        // password in memory. A plain memset on a buffer about to be freed could be optimised
        // away.
        OPENSSL_cleanse(utf8.data(), std::size_t(utf8.size()));
        if (!keys->valid())
            return false;
        bool opened = false;
        // The caller's size goes first, then the two accepted ones; any other value is skipped.
        // With 1024 passed in, the order is 1024, 4096, 1024, and the repeat costs only another
        // attempt.
        for (const int size : {cipherPageSize, 4096, 1024}) {
            if (size != 1024 && size != 4096)
                continue;
            // A fresh buffer and a fresh read for each size, because openPage() writes over the
            // bytes it deciphers.
            QByteArray first(size, '\0');
            if (m_file->read(first.data(), size, 0) != size)
                continue;
            if (!keys->openPage(reinterpret_cast<const unsigned char *>(first.constData()),
                                reinterpret_cast<unsigned char *>(first.data()), size, 1))
                continue;
            const FileHeader clear = fileHeader(first.constData(), size);
            // Deciphering is not enough: the page size stated in the clear header must be the one
            // just tried, since all later page offsets are computed from it.
            if (clear.pageSize() == size) {
                // From here on the fields are read from the deciphered header, not from the bytes
                // on disk.
                header = clear;
                opened = true;
                break;
            }
        }
        if (!opened)
            return false;
        // Keys are kept only once a page has opened with them. A non-null m_keys is what tells
        // page() to decipher.
        m_keys = std::move(keys);
    }
    const int size = header.pageSize();
    // A power of two has a single bit set, so 4096 & 4095 is 0, while 5000 & 4999 is not.
    if (size < 512 || size > 65536 || (size & (size - 1)) != 0)
        return false;
    // Byte 20 is the number of bytes set aside at the end of each page; tree content must stop
    // before them, which is why the parsing below is bounded by the usable size and not by the
    // page size.
    const int reserve = header.bytes[20];
    // The floor also keeps the arithmetic of localSize() positive: with 480 usable bytes its lower
    // bound is 468 * 32 / 255 - 23 = 35.
    if (size - reserve < 480)
        return false;
    m_pageSize = size;
    m_usable = size - reserve;
    const long long bytes = m_file->size();
    if (bytes < 0)
        return false;
    // Whole pages only: 10000 bytes at 4096 a page give 2, and the cut-off tail is not counted.
    m_present = bytes / size;
    // The header's count where it holds; older writers left it behind.
    const quint32 counted = header.statedPageCount();
    // This may be larger than m_present when the file is cut short, so code that goes by page
    // numbers has to respect both, as page() does.
    m_pageCount = counted != 0 ? qint64(counted) : m_present;
    m_freeTrunk = get32be(header.bytes + 32);
    m_autoVacuum = get32be(header.bytes + 52) != 0;
    m_encoding = int(get32be(header.bytes + 56));
    return true;
}

// Returns the full page, reserved tail included, deciphered if the file has keys. Nothing is
// returned for a number out of range, a short read or a page that openPage() refuses, so callers
// cannot tell these apart.
std::optional<QByteArray> StoredPages::page(qint64 n) const
{
    // Page numbers start at 1. Checking the range first also keeps the offset below within the
    // file: page 3 at 4096 a page starts at 8192.
    if (!m_file || n < 1 || n > m_present || n > m_pageCount)
        return std::nullopt;
    QByteArray bytes(m_pageSize, Qt::Uninitialized);
    if (!m_file->readWhole(bytes.data(), m_pageSize, (n - 1) * qint64(m_pageSize)))
        return std::nullopt;
    // Deciphers in place. The page number is part of the call, so a page has to be opened under
    // its own number.
    if (m_keys
        && !m_keys->openPage(reinterpret_cast<const unsigned char *>(bytes.constData()),
                             reinterpret_cast<unsigned char *>(bytes.data()), m_pageSize, quint32(n)))
        return std::nullopt;
    return bytes;
}

namespace stored {

// Gives the value and the number of bytes it took. Seven bits come from each byte, highest first,
// and a set top bit means that another follows: 0x81 0x01 gives (1 << 7) | 1 = 129 in 2 bytes.
// Nothing is returned if the number runs past `end`, which is itself cut to the size of the bytes.
std::optional<std::pair<quint64, int>> varint(const QByteArray &bytes, qsizetype at, qsizetype end)
{
    end = std::min(end, bytes.size());
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end || at + i < 0)
            return std::nullopt;
        const quint8 b = quint8(bytes[at + i]);
        // The ninth byte gives all its eight bits, as 8 * 7 + 8 fills the 64; its top bit is data
        // here, not a sign of more.
        if (i == 8)
            return std::pair{(v << 8) | b, 9};
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return std::pair{v, i + 1};
    }
    return std::nullopt;
}

// Two cursors move together: `at` through the type codes in the record's header, `body` through
// the values after it. A record is taken whole or not at all.
std::optional<std::vector<Field>> decodeRecord(const QByteArray &payload)
{
    const auto headerSize = varint(payload, 0, payload.size());
    // The stated header size includes the bytes of that number itself, so a smaller value cannot
    // be right.
    if (!headerSize || headerSize->first < quint64(headerSize->second) || headerSize->first > quint64(payload.size()))
        return std::nullopt;
    const qsizetype headerEnd = qsizetype(headerSize->first);
    qsizetype at = headerSize->second;
    qsizetype body = headerEnd;
    std::vector<Field> fields;
    while (at < headerEnd) {
        const auto type = varint(payload, at, headerEnd);
        if (!type)
            return std::nullopt;
        at += type->second;
        const quint64 t = type->first;
        Field f;
        qsizetype size = 0;
        switch (t) {
        case 0: f.kind = Field::Null; break;
        case 1: size = 1; break;
        case 2: size = 2; break;
        case 3: size = 3; break;
        case 4: size = 4; break;
        case 5: size = 6; break;
        case 6: size = 8; break;
        case 7: size = 8; f.kind = Field::Real; break;
        case 8: f.kind = Field::Integer; f.integer = 0; break;
        case 9: f.kind = Field::Integer; f.integer = 1; break;
        case 10:
        case 11: return std::nullopt;
        default:
            // The largest code that can fit is a text as long as the whole payload, 2 * size + 13.
            // Refusing more here keeps the conversion to a signed size in range.
            if (t > quint64(payload.size()) * 2 + 13)
                return std::nullopt;
            // Even codes are blobs and odd ones text, with the same division for both: 18 is a
            // blob of 3 bytes, 25 a text of 6, and 12 and 13 are empty values.
            size = qsizetype((t - 12) / 2);
            f.kind = t % 2 == 0 ? Field::Blob : Field::Text;
        }
        // Written as a subtraction so that it cannot overflow; `body` never passes the end of the
        // payload, so the difference is not negative. The reads below rely on this check.
        if (size > payload.size() - body)
            return std::nullopt;
        if (t >= 1 && t <= 6) {
            f.kind = Field::Integer;
            qint64 v = qint8(payload[body]);   // the sign comes from the first byte
            // The shift is done unsigned because `v` may be negative. The bytes FF FE start at -1
            // and end at -2.
            for (qsizetype i = 1; i < size; ++i)
                v = qint64(quint64(v) << 8) | quint8(payload[body + i]);
            f.integer = v;
        } else if (t == 7) {
            quint64 bits = 0;
            for (qsizetype i = 0; i < 8; ++i)
                bits = (bits << 8) | quint8(payload[body + i]);
            // The bits are put together as a number first, so the byte order of the machine does
            // not matter, and then copied unchanged into the real.
            std::memcpy(&f.real, &bits, sizeof bits);
        } else if (t >= 12) {
            f.bytes = payload.mid(body, size);
        }
        body += size;
        fields.push_back(std::move(f));
    }
    // Both cursors must end exactly at their limits; bytes left over mean that the header and the
    // values do not belong together.
    if (at != headerEnd || body != payload.size())
        return std::nullopt;
    return fields;
}

// Checks the page kind and every cell offset once, so that later code can use h.cells without
// checking where a cell starts. One bad offset rejects the page.
std::optional<PageHeader> readHeader(const QByteArray &page, qint64 number, int usable)
{
    PageHeader h;
    // The first page carries the 100 bytes of the file header before its own. Cell offsets still
    // count from the start of the page.
    h.headerAt = number == 1 ? 100 : 0;
    // Twelve bytes is the longer of the two header forms, so the right child can be read below
    // without another check.
    if (page.size() < h.headerAt + 12 || usable > page.size())
        return std::nullopt;
    const quint8 kind = quint8(page[h.headerAt]);
    if (kind != IndexInterior && kind != TableInterior && kind != IndexLeaf && kind != TableLeaf)
        return std::nullopt;
    h.kind = PageKind(kind);
    const bool interior = kind == IndexInterior || kind == TableInterior;
    const int headerSize = interior ? 12 : 8;
    const int cells = be16(page, h.headerAt + 3);
    const int pointers = h.headerAt + headerSize;
    if (pointers + 2 * cells > usable)
        return std::nullopt;
    if (interior)
        h.rightChild = be32(page, h.headerAt + 8);
    h.cells.reserve(cells);
    for (int i = 0; i < cells; ++i) {
        const int at = be16(page, pointers + 2 * i);
        // A cell lies past the pointers and leaves room for its first bytes.
        if (at < pointers + 2 * cells || at + 4 > usable)
            return std::nullopt;
        h.cells.push_back(at);
    }
    return h;
}

namespace {

// How much of a payload of `size` bytes lies on the page itself.
qsizetype localSize(quint64 size, int usable, bool tableLeaf)
{
    const qint64 u = usable;
    const qint64 most = tableLeaf ? u - 35 : ((u - 12) * 64 / 255) - 23;
    const qint64 least = ((u - 12) * 32 / 255) - 23;
    // Compared unsigned, so that a huge size from a damaged cell does not turn negative and pass
    // as small.
    if (size <= quint64(most))
        return qsizetype(size);
    // The local part is chosen so that the rest fills its overflow pages exactly, if that fits.
    // With 4096 usable bytes, a table row of 5000 keeps 489 + 4511 % 4092 = 908 and leaves 4092,
    // one full overflow page. A row of 4062 would need 4062 local bytes, over the limit of 4061,
    // so it falls back to 489.
    const qint64 k = least + qint64((size - quint64(least)) % quint64(u - 4));
    return qsizetype(k <= most ? k : least);
}

// A payload of `size` bytes whose first `local` lie at `at` of the page,
// the rest on the overflow chain whose first page follows them.
std::optional<QByteArray> payloadOf(const StoredPages &pages, const QByteArray &page, qsizetype at, quint64 size,
                                    qsizetype local, int usable, std::vector<qint64> *overflow)
{
    // No payload larger than the file could hold.
    if (size > quint64(pages.pageCount()) * quint64(usable) || at + local > usable)
        return std::nullopt;
    QByteArray payload = page.mid(at, local);
    if (quint64(local) == size)
        return payload;
    // The number of the first overflow page takes the four bytes right after the local part.
    if (at + local + 4 > usable)
        return std::nullopt;
    quint32 next = be32(page, at + local);
    std::set<qint64> seen;
    while (quint64(payload.size()) < size) {
        // A chain that ends early gives 0, and page 1 cannot be part of one. A page met twice
        // would be a loop.
        if (next < 2 || !seen.insert(next).second)
            return std::nullopt;
        const std::optional<QByteArray> more = pages.page(next);
        if (!more)
            return std::nullopt;
        // Added as the chain is followed, so the list may hold pages even when the payload fails
        // further on.
        if (overflow)
            overflow->push_back(next);
        // Each overflow page starts with the number of the next one, which leaves usable - 4 bytes
        // for payload; the last page is taken only as far as needed.
        const qsizetype take = qsizetype(std::min<quint64>(size - quint64(payload.size()), quint64(usable - 4)));
        payload += more->mid(4, take);
        next = be32(*more, 0);
    }
    return payload;
}

} // namespace

// Reads just the two numbers at the start of each cell, so no overflow page is touched. The header
// must be that of a table leaf, as the kind is not checked here. One unreadable cell gives up the
// whole page instead of returning a shorter list that no longer matches h.cells.
std::optional<std::vector<qint64>> leafRowids(const QByteArray &page, const PageHeader &h, int usable)
{
    std::vector<qint64> rowids;
    rowids.reserve(h.cells.size());
    for (const int cell : h.cells) {
        const auto size = varint(page, cell, usable);
        const auto rowid = size ? varint(page, cell + size->second, usable) : std::nullopt;
        if (!rowid)
            return std::nullopt;
        rowids.push_back(qint64(rowid->first));
    }
    return rowids;
}

// The cell is its payload size, its rowid, then the payload, in that order. `cellAt` should come
// from readHeader() for the same page, and that page must be a table leaf. Passing null for
// `overflow` leaves the chain's pages unreported.
std::optional<LeafRow> readLeafCell(const StoredPages &pages, const QByteArray &page, int cellAt,
                                    std::vector<qint64> *overflow)
{
    const int usable = pages.usableSize();
    const auto size = varint(page, cellAt, usable);
    if (!size)
        return std::nullopt;
    const auto rowid = varint(page, cellAt + size->second, usable);
    if (!rowid)
        return std::nullopt;
    const qsizetype at = cellAt + size->second + rowid->second;
    const std::optional<QByteArray> payload =
        payloadOf(pages, page, at, size->first, localSize(size->first, usable, true), usable, overflow);
    if (!payload)
        return std::nullopt;
    return LeafRow{qint64(rowid->first), *payload};
}

// Goes down from the root by comparing keys and reads only the matching row's payload. An empty
// result means either that the row is not there or that a page or cell on the way could not be
// read.
std::optional<LeafRow> treeRow(const StoredPages &pages, qint64 root, qint64 rowid, std::vector<qint64> *overflow)
{
    const int usable = pages.usableSize();
    qint64 n = root;
    // A tree is never deeper than this; a loop of pages ends here too.
    for (int depth = 0; depth < 40; ++depth) {
        const std::optional<QByteArray> page = pages.page(n);
        const std::optional<PageHeader> header = page ? readHeader(*page, n, usable) : std::nullopt;
        if (!header)
            return std::nullopt;
        if (header->kind == TableLeaf) {
            for (const int cell : header->cells) {
                const auto size = varint(*page, cell, usable);
                const auto key = size ? varint(*page, cell + size->second, usable) : std::nullopt;
                // A cell whose numbers cannot be read is passed over here, so damage to one cell
                // does not hide the others on the leaf.
                if (key && qint64(key->first) == rowid)
                    return readLeafCell(pages, *page, cell, overflow);
            }
            return std::nullopt;
        }
        if (header->kind != TableInterior)
            return std::nullopt;
        qint64 child = header->rightChild;
        for (const int cell : header->cells) {
            const auto key = varint(*page, cell + 4, usable);
            if (!key || cell + 4 > usable)
                return std::nullopt;
            // A cell's key is the largest rowid below its child, so the first key not smaller than
            // the rowid decides. With keys 10 and 20, rowid 10 goes to the first child, 11 to the
            // second and 21 to the right child.
            if (rowid <= qint64(key->first)) {
                child = be32(*page, cell);
                break;
            }
        }
        n = child;
    }
    return std::nullopt;
}

namespace {

// `reached` is both the result and the record of what was visited. A page is entered before it is
// read, so an unreadable one still counts as reached, though nothing below it can be followed. The
// special pages and the free list come first, and the tree walk then does not enter them.
std::set<qint64> walkReached(const StoredPages &pages, const std::vector<qint64> &roots)
{
    std::set<qint64> reached;
    // Pages past the file's end are read by nobody: only those there count.
    const qint64 count = std::min(pages.pageCount(), pages.pagesPresent());
    const int usable = pages.usableSize();
    auto inFile = [&](qint64 n) { return n >= 1 && n <= count; };
    const qint64 lockPage = lockBytePage(pages.pageSize());
    if (inFile(lockPage))
        reached.insert(lockPage);
    if (pages.autoVacuum()) {
        // Pointer-map pages: page 2, then one after every run of the pages
        // it maps.
        const qint64 mapped = usable / 5;
        for (qint64 n = 2; inFile(n); n += mapped + 1)
            reached.insert(n);
    }
    // The list of free pages: trunk pages, each listing leaves.
    {
        qint64 trunk = pages.freeListTrunk();
        while (inFile(trunk) && reached.insert(trunk).second) {
            const std::optional<QByteArray> page = pages.page(trunk);
            if (!page)
                break;
            const quint32 leaves = be32(*page, 4);
            // The count comes from the page and may be anything, so the loop also stops where the
            // usable part ends.
            for (quint32 i = 0; i < leaves && 8 + 4 * qint64(i) + 4 <= usable; ++i) {
                const qint64 leaf = be32(*page, 8 + 4 * qsizetype(i));
                if (inFile(leaf))
                    reached.insert(leaf);
            }
            trunk = be32(*page, 0);
        }
    }
    // Page 1 is walked whether or not the caller names it.
    std::deque<qint64> queue{1};
    for (const qint64 root : roots)
        queue.push_back(root);
    while (!queue.empty()) {
        const qint64 n = queue.front();
        queue.pop_front();
        if (!inFile(n) || !reached.insert(n).second)
            continue;
        const std::optional<QByteArray> page = pages.page(n);
        if (!page)
            continue;
        const std::optional<PageHeader> h = readHeader(*page, n, usable);
        if (!h)
            continue;
        const bool interior = h->kind == IndexInterior || h->kind == TableInterior;
        if (interior)
            queue.push_back(h->rightChild);
        for (const int cell : h->cells) {
            if (interior)
                queue.push_back(be32(*page, cell));
            // Interior table cells hold only a child and a key, so they have no payload that could
            // overflow.
            if (h->kind == TableInterior)
                continue;
            // The cell's overflow pages.
            qsizetype at = cell + (interior ? 4 : 0);
            const auto size = varint(*page, at, usable);
            if (!size)
                continue;
            at += size->second;
            // Only table leaves have a rowid between the payload size and the payload; missing it
            // out would put the overflow link in the wrong place.
            if (h->kind == TableLeaf) {
                const auto rowid = varint(*page, at, usable);
                if (!rowid)
                    continue;
                at += rowid->second;
            }
            const qsizetype local = localSize(size->first, usable, h->kind == TableLeaf);
            if (quint64(local) == size->first || at + local + 4 > usable)
                continue;
            qint64 next = be32(*page, at + local);
            quint64 left = size->first - quint64(local);
            // `left` ends the chain when the payload is complete, so the link in the last page is
            // not followed. A page already reached ends it too, which stops loops.
            while (left > 0 && inFile(next) && reached.insert(next).second) {
                const std::optional<QByteArray> more = pages.page(next);
                if (!more)
                    break;
                // The smaller of the two is taken off because `left` is unsigned and would wrap on
                // the last, partly filled page.
                left -= std::min<quint64>(left, quint64(usable - 4));
                next = be32(*more, 0);
            }
        }
    }
    return reached;
}

} // namespace

std::set<qint64> reachedPages(const StoredPages &pages, const std::vector<qint64> &roots)
{
    if (roots.size() > 1)
        return walkReached(pages, roots);
    // A single tree's pages are asked for again by later steps.
    const qint64 root = roots.empty() ? 0 : roots.front();
    // An empty list is kept under 0, which is no page number. The cache is written even though
    // `pages` is const, so calls on one object must not run at the same time. open() empties it.
    auto known = pages.m_reachedFrom.find(root);
    if (known == pages.m_reachedFrom.end())
        known = pages.m_reachedFrom.emplace(root, walkReached(pages, roots)).first;
    return known->second;
}

// Gives the pages the free list names if the list contradicts itself or the header, and an empty
// set if it agrees. The set is also empty when page 1 cannot be read or no trunk could be taken,
// so empty alone does not prove agreement. Leaf numbers are kept as found and may lie outside the
// file.
std::set<qint64> disagreeingFreeList(const StoredPages &pages)
{
    const std::optional<QByteArray> first = pages.page(1);
    if (!first || first->size() < 40)
        return {};
    const qint64 count = std::min(pages.pageCount(), pages.pagesPresent());
    const int usable = pages.usableSize();
    // Every page the list names, each trunk read once; whether it names
    // each once, only pages the file holds, and as many as the header counts.
    std::vector<qint64> named;
    std::set<qint64> once;
    std::set<qint64> trunks;
    bool agrees = true;
    for (qint64 trunk = pages.freeListTrunk(); trunk != 0;) {
        if (trunk < 2 || trunk > count || !trunks.insert(trunk).second) {
            agrees = false;
            break;
        }
        named.push_back(trunk);
        agrees = agrees && once.insert(trunk).second;
        const std::optional<QByteArray> page = pages.page(trunk);
        if (!page || page->size() < usable) {
            agrees = false;
            break;
        }
        const quint32 leaves = be32(*page, 4);
        agrees = agrees && leaves <= quint32(usable - 8) / 4;
        // Bounded by what a trunk can hold, 1022 leaves with 4096 usable bytes, even if the page
        // claims more; the claim itself has already counted as a disagreement.
        for (quint32 i = 0; i < std::min<quint32>(leaves, quint32(usable - 8) / 4); ++i) {
            const qint64 leaf = be32(*page, 8 + 4 * qsizetype(i));
            named.push_back(leaf);
            agrees = agrees && leaf >= 2 && leaf <= count && once.insert(leaf).second;
        }
        trunk = be32(*page, 0);
    }
    // Trunks and leaves both count towards the header's number.
    agrees = agrees && qint64(named.size()) == qint64(be32(*first, 36));
    if (agrees)
        return {};
    return std::set<qint64>(named.begin(), named.end());
}

namespace {

// Each page of the tree at `root` once, breadth first, from the queue that
// `visit` fills with the pages below: its number, its bytes and its header
// (none where the page cannot be read or is no tree page).
void walkTree(const StoredPages &pages, qint64 root,
              const std::function<void(qint64 n, const std::optional<QByteArray> &page,
                                       const std::optional<PageHeader> &h, std::deque<qint64> &below)> &visit)
{
    std::set<qint64> seen;
    std::deque<qint64> queue{root};
    while (!queue.empty()) {
        const qint64 n = queue.front();
        queue.pop_front();
        // The page number is copied and popped before `visit` runs, since the callback adds to
        // this same queue.
        if (n < 1 || n > pages.pageCount() || !seen.insert(n).second)
            continue;
        const std::optional<QByteArray> page = pages.page(n);
        const std::optional<PageHeader> h = page ? readHeader(*page, n, pages.usableSize()) : std::nullopt;
        visit(n, page, h, queue);
    }
}

} // namespace

// Hands over every page with a readable header, whatever its kind, but goes down only from
// interior table pages; callers check h.kind themselves. Unreadable pages are passed over. The
// page and header live only for the duration of the call.
void walkTableTree(const StoredPages &pages, qint64 root,
                   const std::function<void(qint64 n, const QByteArray &page, const PageHeader &h)> &visit)
{
    walkTree(pages, root, [&](qint64 n, const std::optional<QByteArray> &page, const std::optional<PageHeader> &h,
                              std::deque<qint64> &below) {
        if (!h)
            return;
        visit(n, *page, *h);
        if (h->kind != TableInterior)
            return;
        for (const int cell : h->cells)
            below.push_back(be32(*page, cell));
        // The right child holds the highest keys, so it is queued last to keep each level in key
        // order.
        below.push_back(h->rightChild);
    });
}

// Entries sit in interior pages as well as leaves, so cells of both are decoded. They arrive page
// by page, not in key order. `whole`, if given, becomes false when a visited page is no index page
// or an entry cannot be used; the walk goes on with the rest.
void walkIndexTree(const StoredPages &pages, qint64 root, const std::function<void(const std::vector<Field> &entry)> &visit,
                   bool *whole)
{
    const int usable = pages.usableSize();
    bool read = true;
    walkTree(pages, root, [&](qint64, const std::optional<QByteArray> &page, const std::optional<PageHeader> &h,
                              std::deque<qint64> &below) {
        if (!h || (h->kind != IndexInterior && h->kind != IndexLeaf)) {
            read = false;
            return;
        }
        const bool interior = h->kind == IndexInterior;
        if (interior)
            below.push_back(h->rightChild);
        for (const int cell : h->cells) {
            if (interior)
                below.push_back(be32(*page, cell));
            const qsizetype at = cell + (interior ? 4 : 0);
            const auto size = varint(*page, at, usable);
            const std::optional<QByteArray> payload =
                size ? payloadOf(pages, *page, at + size->second, size->first, localSize(size->first, usable, false),
                                 usable, nullptr)
                     : std::nullopt;
            const std::optional<std::vector<Field>> entry = payload ? decodeRecord(*payload) : std::nullopt;
            // An entry has to end in an integer to be passed on, so `visit` can rely on back()
            // being one.
            if (!entry || entry->empty() || entry->back().kind != Field::Integer) {
                read = false;
                continue;
            }
            visit(*entry);
        }
    });
    if (whole)
        *whole = read;
}

// Where one child ends at key k, the next can start at k + 1: keys 10 and 20 give 11 and 21. The
// lowest child gets no entry, and a tree of a single leaf gives an empty list.
std::vector<qint64> childStarts(const StoredPages &pages, qint64 root)
{
    std::vector<qint64> starts;
    walkTableTree(pages, root, [&](qint64, const QByteArray &page, const PageHeader &h) {
        if (h.kind != TableInterior)
            return;
        for (const int cell : h.cells) {
            const auto key = varint(page, cell + 4, pages.usableSize());
            // The largest possible key has no successor; adding 1 would overflow.
            if (key && qint64(key->first) != std::numeric_limits<qint64>::max())
                starts.push_back(qint64(key->first) + 1);
        }
    });
    // The walk goes level by level, so keys of upper and lower pages come mixed and have to be
    // sorted before duplicates can be dropped.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

// The walk takes children from left to right, so the leaves come out in key order as long as they
// all lie at the same depth.
std::vector<qint64> tableLeaves(const StoredPages &pages, qint64 root)
{
    std::vector<qint64> leaves;
    walkTableTree(pages, root, [&](qint64 n, const QByteArray &, const PageHeader &h) {
        if (h.kind == TableLeaf)
            leaves.push_back(n);
    });
    return leaves;
}

} // namespace stored

} // namespace platform::db
