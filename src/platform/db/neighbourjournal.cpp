#include "platform/db/neighbours.h"

#include "platform/db/engineformat.h"
#include "platform/db/pagekeys.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// The last part of the rule of what stands beside a database file's name
// (neighbours.h): a rollback journal beside a file, weighed by the file's
// pages as the engine would play it back.

namespace platform::db {

namespace {

// Where page 1's header holds the file's mark (the engine's application
// id; see Database::markFile).
constexpr int kMarkAt = 68;

// Whether an image of page `number` from a plain file's journal is a plain
// page of that file (of `pageSize` bytes, `pageCount` pages): page 1 with
// the header of that page size; any other as the engine's pages begin (a
// b-tree page whose header fits the page; an overflow or free-list page
// led by the number of a page of the file; a pointer map whose first
// entry names one). Random bytes, as an encrypted page is, pass for none
// of them but by a chance of about one in 100,000.
bool plainImage(const unsigned char *image, std::uint32_t number, int pageSize, std::int64_t pageCount)
{
    if (number == 1)
        return std::memcmp(image, kPlainHeader, sizeof kPlainHeader) == 0 && plainPageSize(image) == pageSize;
    const int kind = image[0];
    if (kind == 0)
        return get32be(image) <= pageCount;
    if (kind <= 5 && get32be(image + 1) <= pageCount)
        return true;
    if (kind != 2 && kind != 5 && kind != 10 && kind != 13)
        return false;
    const int header = kind == 2 || kind == 5 ? 12 : 8;
    const int cells = (image[3] << 8) | image[4];
    const int content = ((image[5] << 8) | image[6]) == 0 ? 65536 : (image[5] << 8) | image[6];
    return image[7] <= 60 && content <= pageSize && header + 2 * cells <= content;
}

// Whether a journal's image of page `number` (decrypted in place when the
// file is encrypted, then wiped) is a page of the main file (encrypted
// under `keys` when `encrypted`; of `pageCount` pages, before the
// transaction or now).
bool vouchedFor(bool encrypted, const PageKeys *keys, unsigned char *image, std::uint32_t number, int pageSize,
                std::int64_t pageCount)
{
    if (!encrypted)
        return plainImage(image, number, pageSize, pageCount);
    const bool opens = keys && keys->openPage(image, image, pageSize, number);
    OPENSSL_cleanse(image, std::size_t(pageSize));
    return opens;
}

bool isPageSize(std::uint32_t size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// A read of the layer below that may end at the file's end: SQLITE_OK and
// whether it was whole.
int readWhole(sqlite3_file *file, unsigned char *to, int amount, sqlite3_int64 at, bool &whole)
{
    const int rc = file->pMethods->xRead(file, to, amount, at);
    whole = rc == SQLITE_OK;
    return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc;
}

// The records of a journal (`sector`, `pageSize`: as its first header
// states) as the engine would play them back: read header by header (the
// number of records each states; all that follows for 0xffffffff), up to
// the first record it would stop at (a page number of 0, a checksum that
// fails under the header's seed). `take` gets each record's page number
// and image (as stored) and returns true to stop there; so does this
// function then. `rc` gets an error of the layer below.
bool walkRecords(sqlite3_file *journal, std::uint32_t sector, int pageSize,
                 const std::function<bool(std::uint32_t, const unsigned char *)> &take, int &rc)
{
    const sqlite3_int64 size = lowerSize(journal);
    if (size < 0) {
        rc = SQLITE_IOERR_FSTAT;
        return false;
    }
    const sqlite3_int64 recordSize = sqlite3_int64(pageSize) + 8;
    std::vector<unsigned char> record(static_cast<std::size_t>(recordSize));
    sqlite3_int64 at = 0;
    bool taken = false;
    while (!taken && at + kJournalHeader <= size) {
        unsigned char header[kJournalHeader];
        bool whole = false;
        rc = readWhole(journal, header, kJournalHeader, at, whole);
        if (rc != SQLITE_OK || !whole || std::memcmp(header, kJournalMagic, sizeof kJournalMagic) != 0)
            break;
        const std::uint32_t seed = get32be(header + 12);
        sqlite3_int64 records = get32be(header + 8);
        at += sector;
        if (records == 0xffffffff)
            records = std::max<sqlite3_int64>(0, (size - at) / recordSize);
        bool stop = false;
        for (; records > 0 && !stop; --records, at += recordSize) {
            if (at + recordSize > size)
                stop = true;
            else if ((rc = readWhole(journal, record.data(), int(recordSize), at, whole)) != SQLITE_OK || !whole)
                stop = true;
            else if (const std::uint32_t number = get32be(record.data());
                     number == 0 || isPendingPage(number, pageSize)
                     || seed + journalSum(record.data() + 4, pageSize) != get32be(record.data() + 4 + pageSize))
                stop = true;
            else
                stop = taken = take(number, record.data() + 4);
        }
        if (stop)
            break;
        // The next header begins at the next whole sector.
        at = (at + sector - 1) / sector * sector;
    }
    OPENSSL_cleanse(record.data(), record.size());
    return taken;
}

// The image of page 1 in a journal as the engine would play it back (see
// walkRecords). Found: `image` holds it (as stored); false when the
// journal has none.
bool firstPageImage(sqlite3_file *journal, std::uint32_t sector, int pageSize, std::vector<unsigned char> &image,
                    int &rc)
{
    return walkRecords(
        journal, sector, pageSize,
        [&](std::uint32_t number, const unsigned char *stored) {
            if (number == 1)
                image.assign(stored, stored + pageSize);
            return number == 1;
        },
        rc);
}

// Whether a plain file still holds, byte for byte as a journal's record
// has it, a page other than page 1 of the change the journal was written
// for (one with content: not all zeros): a page of that change its commit
// had not yet written over, which the file of another company does not
// hold but by a chance of the same bytes.
bool holdsARecordAsItWas(sqlite3_file *file, sqlite3_file *journal, std::uint32_t sector, int pageSize,
                         sqlite3_int64 fileSize, int &rc)
{
    std::vector<unsigned char> page(std::size_t(pageSize), 0);
    return walkRecords(
        journal, sector, pageSize,
        [&](std::uint32_t number, const unsigned char *image) {
            const sqlite3_int64 at = sqlite3_int64(number - 1) * pageSize;
            bool whole = false;
            return number != 1 && at + pageSize <= fileSize
                   && readWhole(file, page.data(), pageSize, at, whole) == SQLITE_OK && whole
                   && std::memcmp(page.data(), image, std::size_t(pageSize)) == 0
                   && std::any_of(image, image + pageSize, [](unsigned char b) { return b != 0; });
        },
        rc);
}

// Whether the header of a file's page 1 as it stands, `now` (in the
// clear), follows from `image`, its page 1 before the change a journal was
// written for, from byte `from` on (0; 20 where a torn write took the
// first bytes): unchanged (the same change counter and the same header),
// or written by that change (the counter one ahead, as the engine counts
// every change once from the page in the clear, the same reserve and text
// encoding, a schema cookie no smaller). `markTies`: the file's mark must
// be the image's too (or the change was the one that gave an unmarked file
// its mark, which changes no other field). Never compared: the page size
// (bytes 16-17, which a VACUUM or a backup of another page size rewrites)
// and the read and write versions (bytes 18-19, which a switch to a
// write-ahead log and back rewrites).
bool headerFollows(const unsigned char *now, const unsigned char *image, int from, bool markTies = true)
{
    const auto same = [&](int a, int b) {
        a = std::max(a, from);
        return a >= b || std::memcmp(now + a, image + a, std::size_t(b - a)) == 0;
    };
    const std::uint32_t before = get32be(image + 24);
    const std::uint32_t after = get32be(now + 24);
    if (after == before)
        return same(0, 16) && same(20, 100);
    const bool marked = !markTies || same(kMarkAt, kMarkAt + 4)
                        || (get32be(image + kMarkAt) == 0 && same(28, kMarkAt) && same(kMarkAt + 4, 92));
    return after == before + 1 && marked && same(0, 16) && same(20, 24) && get32be(now + 40) >= get32be(image + 40)
           && get32be(now + 56) == get32be(image + 56);
}

// Whether page 1 (in the clear) was last written by the engine the
// program links.
bool lastWrittenByThisEngine(const unsigned char *page)
{
    return get32be(page + 96) == std::uint32_t(sqlite3_libversion_number());
}

// Whether an encrypted file's page 1 as it stands, `now`, was last written
// by another engine than the one the program links (the version field,
// bytes 96-99, names the last writer) and may follow from `image`, the
// journal's image of it, by what such a writer leaves: the engine that
// wrote encrypted files before (and the sqlcipher tool, its engine) counts
// its change counter from page 1's stored, encrypted bytes, so the
// counter after its commit is unrelated to the one before. What still
// ties them: the same first 16 bytes, the same bytes 20-23 (reserve and
// payload fractions), the same text encoding and a schema cookie no
// smaller. The mark is not weighed: the keys tie the journal to this
// file's copies, which all keep one mark, and a change may set it.
bool writtenByAnotherEngineAfter(const unsigned char *now, const unsigned char *image)
{
    const auto same = [&](int a, int b) { return std::memcmp(now + a, image + a, std::size_t(b - a)) == 0; };
    return !lastWrittenByThisEngine(now) && same(0, 16) && same(20, 24) && get32be(now + 40) >= get32be(image + 40)
           && get32be(now + 56) == get32be(image + 56);
}

// How many commits of the engine the program links the chain of change
// counters is followed over (chainLeadsFrom). A page 1 the sqlcipher tool
// wrote holds a counter that is, to this rule, a random 32-bit number, so
// the tool's own journal of a change that began from a page 1 of this
// engine is taken for an older copy's at a chance of about
// 2 * kChainReach in 2^32: one in half a million.
constexpr std::uint32_t kChainReach = 4096;

// Whether the chain of change counters leads from an encrypted file's
// page 1 as it stands, `now` (in the clear; `storedCounter`: its stored,
// encrypted bytes 24-27), to `image`, the journal's image of page 1 (in
// the clear): `now` is then an older copy. Each writer counts on from the
// page 1 before its commit: the sqlcipher tool one ahead of the stored
// bytes, the engine the program links one ahead of the counter in the
// clear. So the image follows the copy by one commit of the tool (its
// counter the stored bytes one ahead, whoever wrote the image), or, where
// the engine the program links wrote the image, by up to kChainReach
// commits of it, right after the copy (the counter in the clear that many
// ahead) or after one commit of the tool (the stored bytes one more
// ahead). A commit of the tool after one of the program's breaks the
// chain: nothing ties the copy then.
bool chainLeadsFrom(const unsigned char *now, std::uint32_t storedCounter, const unsigned char *image)
{
    const std::uint32_t counter = get32be(image + 24);
    if (counter == storedCounter + 1)
        return true;
    return lastWrittenByThisEngine(image)
           && (counter - get32be(now + 24) - 1 < kChainReach || counter - storedCounter - 2 < kChainReach);
}

// Whether an encrypted file's page 1 as it stands, `now` (in the clear;
// `storedCounter`: its stored, encrypted bytes 24-27), is the page 1 the
// change of a journal began from, or the one that change's commit wrote,
// `image` being the journal's image of it (in the clear) and `programs`
// whether the program wrote the journal (its tag). Weighed in turn:
//  - the same page (the same counter and header): not yet written;
//  - the counter one ahead, counted from the page in the clear (this
//    program's engine), the fields following: its commit. The mark is not
//    weighed: the keys tie the journal to this file's copies, which share
//    it, and the change may have set it;
//  - the journal's page 1 follows from this one (the chain of counters
//    leads from it, chainLeadsFrom, or its header follows this one's):
//    the journal was written after this page 1, which is an older copy:
//    never;
//  - the program's own journal: its commit writes page 1 as above, so any
//    other page 1 is another version: never;
//  - else a page 1 another engine wrote (the sqlcipher tool) with the
//    fields that writer keeps (writtenByAnotherEngineAfter). Where the
//    chain does not reach back to this page 1 (two or more commits of the
//    tool since, or one after one of the program's, or more than
//    kChainReach of the program's), nothing in the files tells that
//    writer's commit from an older copy whose fields agree: a stated
//    limit.
bool encryptedFirstPageFollows(const unsigned char *now, std::uint32_t storedCounter, const unsigned char *image,
                               bool programs)
{
    if (headerFollows(now, image, 0, false))
        return true;
    if (chainLeadsFrom(now, storedCounter, image) || headerFollows(image, now, 0, false))
        return false;
    return !programs && writtenByAnotherEngineAfter(now, image);
}

// Whether page 1 as it stands, `now`, may show the page count a journal
// without an image of page 1 says the file had before its change
// (`pagesBefore`): page 1 is then unchanged since that change began, so
// where its header keeps a valid page count (its counter and the version
// field's counter agree), that count is the journal's.
bool pageCountFits(const unsigned char *now, std::uint32_t pagesBefore)
{
    return get32be(now + 92) != get32be(now + 24) || get32be(now + 28) == pagesBefore;
}

// Whether a plain header whose first 16 bytes are whole lost its fields
// at bytes 20-27 to a torn write: the reserve (byte 20), which no change
// of the file in place alters, is not the journal's; the payload
// fractions every engine writes at bytes 21-23 are gone; or the change
// counter no longer agrees with the version field's counter while the
// journal's image agreed.
bool plainHeaderTornAt20(const unsigned char *now, const unsigned char *image)
{
    return now[20] != image[20] || now[21] != 64 || now[22] != 32 || now[23] != 32
           || (get32be(now + 24) != get32be(now + 92) && get32be(image + 24) == get32be(image + 92));
}

// Whether a torn header still holds its fields from byte 20 on: the three
// fixed payload fractions the engine always writes at bytes 21-23 are
// there, so the change counter beside them (bytes 24-27) was not torn off.
bool headerFieldsReadable(const unsigned char *now)
{
    return now[21] == 64 && now[22] == 32 && now[23] == 32;
}

// Whether a plain file's page 1 as it stands, `now` (`pageSize` bytes),
// follows from `image`, the journal's image of it (headerFollows). Where
// the file's header cannot be read (its first bytes torn): its fields from
// byte 20 on where the tear left them; else what lies past the first
// 512-byte sector must be the image's, and not all zeros.
bool firstPageFollows(const unsigned char *now, const unsigned char *image, int pageSize, bool torn)
{
    if (!plainImage(image, 1, pageSize, 0))
        return false;
    if (!torn)
        return headerFollows(now, image, 0);
    if (headerFieldsReadable(now))
        return headerFollows(now, image, 20);
    constexpr int kSector = 512;
    const unsigned char *left = now + kSector;
    const auto length = std::size_t(std::max(0, pageSize - kSector));
    return std::memcmp(left, image + kSector, length) == 0
           && std::any_of(left, left + length, [](unsigned char b) { return b != 0; });
}

// Whether page 2 of the file, of `pageSize` bytes, is a plain page: the
// file is a plain one whatever its first bytes now hold.
bool holdsPlainPages(sqlite3_file *file, int pageSize, sqlite3_int64 fileSize)
{
    if (fileSize < 2 * sqlite3_int64(pageSize))
        return false;
    std::vector<unsigned char> page(std::size_t(pageSize), 0);
    bool whole = false;
    return readWhole(file, page.data(), pageSize, pageSize, whole) == SQLITE_OK && whole
           && plainImage(page.data(), 2, pageSize, fileSize / pageSize);
}

} // namespace

JournalVerdict judgeJournal(const PageKeys *keys, int cipherPageSize, sqlite3_file *file, sqlite3_file *journal,
                            int &rc)
{
    unsigned char header[kJournalHeader] = {};
    rc = journal->pMethods->xRead(journal, header, kJournalHeader, 0);
    if (rc == SQLITE_IOERR_SHORT_READ)
        rc = SQLITE_OK;
    if (rc != SQLITE_OK || header[0] == 0)
        return JournalVerdict::NotHot;
    const bool plain = cipherPageSize == 0;
    const std::uint32_t stated = get32be(header + 24);
    const std::uint32_t sector = get32be(header + 20);
    if (std::memcmp(header, kJournalMagic, sizeof kJournalMagic) != 0 || !isPageSize(stated)
        || (!plain && stated != std::uint32_t(cipherPageSize)) || sector < 32 || sector > 65536
        || (sector & (sector - 1)) != 0)
        return JournalVerdict::NotOwn;
    const int pageSize = int(stated);
    const sqlite3_int64 fileSize = lowerSize(file);
    const sqlite3_int64 journalSize = lowerSize(journal);
    if (fileSize < 0 || journalSize < 0) {
        rc = SQLITE_IOERR_FSTAT;
        return JournalVerdict::NotHot;
    }

    // Page 1 as it stands, in the clear; torn: its header cannot be read
    // (a plain file), or it does not open (an encrypted one).
    std::vector<unsigned char> now(std::size_t(pageSize), 0);
    bool torn = false;
    int filePageSize = pageSize;
    std::uint32_t storedCounter = 0;
    {
        bool whole = false;
        rc = readWhole(file, now.data(), pageSize, 0, whole);
        if (rc != SQLITE_OK)
            return JournalVerdict::NotHot;
        if (plain) {
            const FileHeader stands = fileHeader(now.data(), pageSize, fileSize);
            torn = fileSize < FileHeader::kSize || !stands.plain();
            if (!torn)
                filePageSize = stands.pageSize();
        } else {
            storedCounter = get32be(now.data() + 24);
            torn = !whole || !keys || !keys->openPage(now.data(), now.data(), pageSize, 1);
        }
    }
    const auto wipeNow = [&] { OPENSSL_cleanse(now.data(), now.size()); };

    const std::uint32_t pagesBefore = get32be(header + 16);
    const std::uint32_t records = get32be(header + 8);
    const sqlite3_int64 recordSize = sqlite3_int64(pageSize) + 8;
    const sqlite3_int64 wholeRecords =
        records == 0xffffffff ? std::max<sqlite3_int64>(0, (journalSize - sector) / recordSize) : records;
    std::vector<unsigned char> record(std::size_t(pageSize) + 4);
    bool whole = false;
    rc = wholeRecords > 0 ? readWhole(journal, record.data(), int(record.size()), sector, whole) : SQLITE_OK;
    if (rc != SQLITE_OK) {
        wipeNow();
        return JournalVerdict::NotHot;
    }
    const std::uint32_t number = whole ? get32be(record.data()) : 0;
    // The state of page 1 the program's own journal was written for (its
    // first image's tag; 0: not the program's, or not recorded), read
    // before the image is opened and wiped.
    const std::uint32_t from = whole && !plain && keys ? keys->journalImageCounter(record.data() + 4, pageSize) : 0;
    if (number == 0 || isPendingPage(number, pageSize)) {
        wipeNow();
        if (pagesBefore == 0)
            return JournalVerdict::Creating;
        const bool nothingToDo =
            !torn && wholeRecords == 0 && fileSize == sqlite3_int64(pagesBefore) * pageSize;
        return nothingToDo ? JournalVerdict::Own : JournalVerdict::Damaged;
    }
    if ((!plain || !torn)
        && !vouchedFor(!plain, keys, record.data() + 4, number, pageSize,
                       std::max<std::int64_t>(fileSize / pageSize, pagesBefore))) {
        wipeNow();
        return JournalVerdict::NotOwn;
    }
    std::vector<unsigned char> image;
    const bool found = firstPageImage(journal, sector, pageSize, image, rc);
    JournalVerdict verdict = JournalVerdict::NotOwn;
    if (rc != SQLITE_OK) {
        verdict = JournalVerdict::NotHot;
    } else if (!found) {
        // No image of page 1: the file's own journal left page 1 as it was
        // when the change began, with the page count the journal's header
        // records; a change of the page size journals page 1 before the
        // file's page 1 states the new size.
        // The program's own journal also says which page 1 its change began
        // from (its tag's counter): another state's (an older copy's)
        // page 1 of the same page count is not it.
        const bool fits = !torn && filePageSize == pageSize && pageCountFits(now.data(), pagesBefore)
                          && (from == 0 || from == get32be(now.data() + 24));
        verdict = fits ? JournalVerdict::Own : plain ? JournalVerdict::NotOwn : JournalVerdict::MayBeOwn;
    } else if (!plain) {
        // The image keeps its stored reserve, and so the program's tag.
        const bool opens = keys && keys->openPage(image.data(), image.data(), pageSize, 1);
        verdict = opens
                && (torn
                    || encryptedFirstPageFollows(now.data(), storedCounter, image.data(),
                                                 keys->journalImageTagged(image.data(), pageSize)))
            ? JournalVerdict::Own
            : JournalVerdict::MayBeOwn;
    } else if (firstPageFollows(now.data(), image.data(), pageSize, torn)) {
        verdict = JournalVerdict::Own;
    } else if (!torn && plainImage(image.data(), 1, pageSize, 0)
               && headerFollows(now.data(), image.data(), 0, false)) {
        // Page 1 follows but for the mark: the commit of a change that set
        // or cleared the mark, or another company's file made alike, one
        // commit ahead. The file's own, when it still holds one of the
        // journal's pages as it was (that commit had not yet written every
        // page), which the other file does not; else either may be.
        const bool holds = holdsARecordAsItWas(file, journal, sector, pageSize, fileSize, rc);
        verdict = rc != SQLITE_OK ? JournalVerdict::NotHot : holds ? JournalVerdict::Own : JournalVerdict::MayBeOwn;
    } else if (!torn && plainHeaderTornAt20(now.data(), image.data())) {
        // Its header's first bytes are whole, but a torn write took the
        // fields the rule weighs: nothing tells whose the journal is.
        verdict = JournalVerdict::Unjudged;
    } else if (torn && plainImage(image.data(), 1, pageSize, 0) && holdsPlainPages(file, pageSize, fileSize)) {
        // A plain file whose header is torn off, beside a plain journal
        // that does not mend it: where the tear left the header's fields,
        // they tell the journal is another's; else nothing tells whose.
        verdict = headerFieldsReadable(now.data()) ? JournalVerdict::TornNotOwn : JournalVerdict::Unjudged;
    }
    OPENSSL_cleanse(image.data(), image.size());
    wipeNow();
    return verdict;
}

} // namespace platform::db
