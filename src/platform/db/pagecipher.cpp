#include "platform/db/pagecipher.h"

#include "platform/db/ciphercontexts.h"
#include "platform/db/mappedread.h"
#include "platform/db/neighbours.h"
#include "platform/db/pagememory.h"
#include "platform/db/vfsshim.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace platform::db {

std::int64_t lockBytePage(int pageSize)
{
    // The engine's pending byte: its locks lie there, never data.
    return std::int64_t(0x40000000) / pageSize + 1;
}

namespace {

constexpr int kKeySize = kCipherKeySize;
constexpr int kBlockSize = kCipherBlockSize;

// File controls of this layer: the page size of an encrypted main file;
// whether a main file's last look at a hot journal kept it.
constexpr int kFcntlCipherPageSize = 0x70656c01;
constexpr int kFcntlJournalKept = 0x70656c02;
// What a plain file's page 1 begins with.
constexpr unsigned char kPlainHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
// Where page 1's header holds the file's mark (the engine's application
// id; see Database::markFile).
constexpr int kMarkAt = 68;

std::uint32_t get32be(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void put32be(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// The bytes of a page the engine's journal checksum takes (one every 200
// from the end), summed.
std::uint32_t journalSum(const unsigned char *page, int pageSize)
{
    std::uint32_t sum = 0;
    for (int i = pageSize - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

// Plain: passed as it is. Main, Journal: an encrypted main file and its
// rollback journal. Kept: a hot journal the keys do not vouch for, which
// the engine must neither play back nor write over: it reads as empty.
enum class Kind : unsigned char { Plain, Main, Journal, Kept, Temp };

struct FileState {
    Kind kind = Kind::Plain;
    int pageSize = 0;
    std::shared_ptr<const PageKeys> keys;
    // A main file (plain or encrypted) beside which the last look at a hot
    // journal found one the file cannot vouch for, and why.
    KeptJournal journalKept = KeptJournal::None;
    // A main file that was empty when opened: its salt is not in the file
    // yet, and the password stays (masked) until its first page is, in
    // case another connection writes that page first with a salt of its own.
    MaskedPassword pending;
    // A main file: the last page that failed its check, as stored. The
    // engine asks again for a damaged page at every read that passes it (a
    // repair reads past one thousands of times); the same bytes fail again
    // without a new check.
    std::uint32_t failedNumber = 0;
    std::vector<unsigned char> failedBytes;
    // A main file read only up to here (ReadLimitForOpen); -1: to its end.
    sqlite3_int64 readableEnd = -1;
    // An encrypted main file: the change counter of page 1 as last read or
    // written. A journal of it: its main file's state, and the counter of
    // page 1 when its change began (written into its images' tags).
    std::uint32_t firstPageCounter = 0;
    const FileState *mainState = nullptr;
    std::uint32_t changeFrom = 0;
    // A journal: the last page number written or read (its offset), and the
    // last page image (where, and its checksum's difference between the
    // stored and the engine's bytes).
    sqlite3_int64 numberAt = -1;
    std::uint32_t number = 0;
    sqlite3_int64 imageAt = -1;
    std::uint32_t sumDelta = 0;
    // A temporary file: its random key and nonce, and for each piece of
    // kTempUnit bytes the write that last wrote it (0: none yet).
    unsigned char tempKey[kKeySize];
    unsigned char tempNonce[kBlockSize];
    std::vector<std::uint32_t> tempWrittenBy;
    std::uint32_t tempWrites = 0;

    ~FileState()
    {
        pending.wipe();
        OPENSSL_cleanse(tempKey, sizeof tempKey);
        OPENSSL_cleanse(tempNonce, sizeof tempNonce);
    }
};

struct Handle {
    sqlite3_file base;
    sqlite3_file *lower;
    FileState *state;
};
constexpr int kHead = int((sizeof(Handle) + 15) & ~std::size_t(15));


// The system's error of the last failure of this thread that the engine
// asks the system's error of (xGetLastError: an I/O error, a file that
// cannot be opened), taken at once: the engine asks only when it reports
// the error, after other calls may have changed errno. A failure of the
// layer's own (a page it refuses to write, a cipher that failed) has none:
// 0, never the errno of an earlier failure.
thread_local int t_lastErrno = 0;

// The file beside a database's name that the layer's last open of a main
// file on this thread refused (xOpen, before the file was opened), or the
// log the engine was refused since.
thread_local StrayNeighbour t_refused;

bool carriesErrno(int rc)
{
    return ((rc & 0xFF) == SQLITE_IOERR && rc != SQLITE_IOERR_SHORT_READ) || (rc & 0xFF) == SQLITE_CANTOPEN;
}

// A result of the layer below.
int noted(int rc)
{
    if (carriesErrno(rc))
        t_lastErrno = errno;
    return rc;
}

// A failure of the layer's own.
int refused(int rc)
{
    if (carriesErrno(rc))
        t_lastErrno = 0;
    return rc;
}

Handle *handle(sqlite3_file *f) { return reinterpret_cast<Handle *>(f); }
sqlite3_file *lowerOf(sqlite3_file *f) { return handle(f)->lower; }
FileState &stateOf(sqlite3_file *f) { return *handle(f)->state; }

// A buffer of the thread for a page or a temporary file's bytes.
std::vector<unsigned char> &scratch(std::size_t size)
{
    thread_local std::vector<unsigned char> buffer;
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer;
}

bool isPendingPage(std::uint32_t number, int pageSize)
{
    return std::int64_t(number) == lockBytePage(pageSize);
}

// The file's size as the layer below tells it; -1 on failure.
sqlite3_int64 lowerSize(sqlite3_file *lower)
{
    sqlite3_int64 size = 0;
    return lower->pMethods->xFileSize(lower, &size) == SQLITE_OK ? size : -1;
}

// A main file whose salt was not in it when it was opened: once page 1
// is there, the keys are those of its salt.
void settleSalt(FileState &s, const unsigned char *storedPage1)
{
    if (s.pending.empty() || !s.keys)
        return;
    if (std::memcmp(storedPage1, s.keys->salt(), kCipherSaltSize) != 0) {
        const MaskedPassword::Clear password = s.pending.clear();
        s.keys = std::make_shared<const PageKeys>(password.text(), storedPage1);
    }
    s.pending.wipe();
}

// Reads page `number` of an encrypted main file into `out`, checked and
// decrypted. SQLITE_OK; SQLITE_IOERR_SHORT_READ (zeros) for a page past
// the file's end; SQLITE_CORRUPT for a page that fails its check or is
// cut short (page 1 then reads as zeros: the engine finds no database
// there); or the layer's error.
int readPage(sqlite3_file *f, std::uint32_t number, unsigned char *out)
{
    FileState &s = stateOf(f);
    sqlite3_file *lower = lowerOf(f);
    const int ps = s.pageSize;
    const sqlite3_int64 at = sqlite3_int64(number - 1) * ps;
    int rc = noted(lower->pMethods->xRead(lower, out, ps, at));
    if (rc == SQLITE_IOERR_SHORT_READ) {
        const sqlite3_int64 size = lowerSize(lower);
        if (size >= 0 && size <= at)
            return SQLITE_IOERR_SHORT_READ;   // zeros: nothing there
        rc = SQLITE_CORRUPT;
    } else if (rc != SQLITE_OK) {
        return rc;
    } else {
        if (number == 1)
            settleSalt(s, out);
        if (number != 1 && number == s.failedNumber && s.failedBytes.size() == std::size_t(ps)
            && std::memcmp(out, s.failedBytes.data(), std::size_t(ps)) == 0)
            return SQLITE_CORRUPT;
        rc = s.keys && s.keys->openPage(out, out, ps, number) ? SQLITE_OK : SQLITE_CORRUPT;
        if (rc == SQLITE_OK && number == 1)
            s.firstPageCounter = get32be(out + 24);
        if (rc == SQLITE_CORRUPT && number != 1 && s.keys) {
            // openPage leaves a page that fails untouched.
            s.failedNumber = number;
            s.failedBytes.assign(out, out + ps);
        }
    }
    if (rc == SQLITE_CORRUPT && number == 1) {
        std::memset(out, 0, std::size_t(ps));
        return SQLITE_OK;
    }
    return rc;
}

int mainRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    FileState &s = stateOf(f);
    const int ps = s.pageSize;
    auto *to = static_cast<unsigned char *>(buffer);
    if (offset >= 0 && offset % ps == 0 && amount == ps)
        return readPage(f, std::uint32_t(offset / ps + 1), to);
    // Part of a page or more than one (the header at the file's start):
    // each page read whole into a buffer of the thread, then copied.
    if (offset < 0 || amount < 0)
        return refused(SQLITE_IOERR_READ);
    std::vector<unsigned char> &page = scratch(std::size_t(ps));
    int result = SQLITE_OK;
    sqlite3_int64 at = offset;
    const sqlite3_int64 end = offset + amount;
    while (at < end) {
        const std::uint32_t number = std::uint32_t(at / ps + 1);
        const sqlite3_int64 pageStart = sqlite3_int64(number - 1) * ps;
        const int from = int(at - pageStart);
        const int n = int(std::min<sqlite3_int64>(end - at, ps - from));
        int rc = readPage(f, number, page.data());
        if (rc == SQLITE_CORRUPT) {
            // A read of another size than the cipher's pages comes before
            // the engine learnt the page size from page 1 (the size it
            // tries first), or finds page 1 unreadable: a page that fails
            // its check reads as zeros here, and the engine reads again
            // with the size page 1 states.
            std::memset(page.data(), 0, std::size_t(ps));
            rc = SQLITE_OK;
        }
        if (rc == SQLITE_IOERR_SHORT_READ) {
            std::memset(to + (at - offset), 0, std::size_t(end - at));
            result = rc;
            break;
        }
        if (rc != SQLITE_OK) {
            OPENSSL_cleanse(page.data(), std::size_t(ps));
            return rc;
        }
        std::memcpy(to + (at - offset), page.data() + from, std::size_t(n));
        at += n;
    }
    OPENSSL_cleanse(page.data(), std::size_t(ps));
    return result;
}

// The engine's page 1 as it is about to be written: of the layer's page
// size, with the reserve the cipher needs.
bool headerFits(const unsigned char *page, int pageSize)
{
    const int stated = (page[16] << 8) | (page[17] << 16);
    return stated == pageSize && page[20] == kCipherReserve;
}

int mainWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    FileState &s = stateOf(f);
    const int ps = s.pageSize;
    // Whole pages only: anything else would be written in plain text.
    if (amount != ps || offset < 0 || offset % ps != 0 || !s.keys)
        return refused(SQLITE_IOERR_WRITE);
    const auto number = std::uint32_t(offset / ps + 1);
    const auto *plain = static_cast<const unsigned char *>(buffer);
    if (number == 1 && !headerFits(plain, ps))
        return refused(SQLITE_IOERR_WRITE);
    std::vector<unsigned char> &page = scratch(std::size_t(ps));
    if (!s.keys->sealPage(plain, page.data(), ps, number))
        return refused(SQLITE_IOERR_WRITE);
    sqlite3_file *lower = lowerOf(f);
    const int rc = noted(lower->pMethods->xWrite(lower, page.data(), ps, offset));
    if (rc == SQLITE_OK && number == 1) {
        s.pending.wipe();
        s.firstPageCounter = get32be(plain + 24);
    }
    return rc;
}

// A rollback journal, as the engine writes it and reads it back: a header
// at its start (kJournalMagic, then the number of records, the checksum's
// seed, the file's size in pages before the transaction, the sector size
// and the page size, each 4 bytes, most significant first), padded to the
// sector size it states; then the records, each the page's number (4
// bytes), the page, and a checksum (4 bytes) of some of the page's bytes.
// The engine writes and reads each record as three calls of exactly these
// sizes, the number first (the header in pieces of other sizes, and a
// super-journal's name after a record of the number of the page that
// holds no data): that is how the layer knows a page image and its number.
// For an encrypted file the page is stored encrypted as it would be in the
// file, the checksum as one of the stored bytes: what the program's earlier
// engine wrote; the 12 bytes after the HMAC, which every reader passes
// over, bear the program's tag (PageKeys::tagJournalImage).
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr int kJournalHeader = 28;

bool isImage(const FileState &s, int amount, sqlite3_int64 offset)
{
    return amount == s.pageSize && s.numberAt >= 0 && offset == s.numberAt + 4 && s.number != 0
           && !isPendingPage(s.number, s.pageSize);
}

int journalWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    FileState &s = stateOf(f);
    sqlite3_file *lower = lowerOf(f);
    const int ps = s.pageSize;
    if (isImage(s, amount, offset)) {
        const auto *plain = static_cast<const unsigned char *>(buffer);
        std::vector<unsigned char> &page = scratch(std::size_t(ps));
        if (!s.keys->sealPage(plain, page.data(), ps, s.number)
            || !s.keys->tagJournalImage(page.data(), ps, s.changeFrom))
            return refused(SQLITE_IOERR_WRITE);
        s.imageAt = offset;
        s.sumDelta = journalSum(page.data(), ps) - journalSum(plain, ps);
        s.numberAt = -1;
        return noted(lower->pMethods->xWrite(lower, page.data(), ps, offset));
    }
    if (amount == 4 && s.imageAt >= 0 && offset == s.imageAt + ps) {
        unsigned char sum[4];
        put32be(sum, get32be(static_cast<const unsigned char *>(buffer)) + s.sumDelta);
        s.imageAt = -1;
        s.numberAt = -1;
        return noted(lower->pMethods->xWrite(lower, sum, 4, offset));
    }
    if (amount == 4) {
        s.numberAt = offset;
        s.number = get32be(static_cast<const unsigned char *>(buffer));
    } else {
        s.numberAt = -1;
        // The journal's first header, written as its change begins (its
        // magic still zeros where the journal is synced): the state of
        // page 1 the change begins from.
        if (offset == 0 && amount >= kJournalHeader && s.mainState)
            s.changeFrom = s.mainState->firstPageCounter;
    }
    s.imageAt = -1;
    return noted(lower->pMethods->xWrite(lower, buffer, amount, offset));
}

int journalRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    FileState &s = stateOf(f);
    sqlite3_file *lower = lowerOf(f);
    const int ps = s.pageSize;
    auto *to = static_cast<unsigned char *>(buffer);
    if (amount == 4 && s.imageAt >= 0 && offset == s.imageAt + ps) {
        // The checksum after an image the layer opened.
        const int rc = noted(lower->pMethods->xRead(lower, to, 4, offset));
        if (rc == SQLITE_OK)
            put32be(to, get32be(to) - s.sumDelta);
        s.imageAt = -1;
        s.numberAt = -1;
        return rc;
    }
    s.imageAt = -1;
    const int rc = noted(lower->pMethods->xRead(lower, to, amount, offset));
    if (amount == 4) {
        // Perhaps a record's page number: the image, if one follows, is of
        // that page.
        s.numberAt = rc == SQLITE_OK ? offset : -1;
        s.number = rc == SQLITE_OK ? get32be(to) : 0;
        return rc;
    }
    const bool image = isImage(s, amount, offset);
    s.numberAt = -1;
    if (amount != ps || (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ))
        return rc;
    // Every read of a page's size is a page image. One whose number the
    // engine did not just read, or that does not open under the keys (cut
    // short by a crash, or of another file), reads as zeros: its checksum
    // fails and the engine stops there, never taking the stored bytes for
    // the page.
    const std::uint32_t storedSum = journalSum(to, ps);
    if (rc != SQLITE_OK || !image || !s.keys->openPage(to, to, ps, s.number)) {
        std::memset(to, 0, std::size_t(ps));
        return rc;
    }
    s.imageAt = offset;
    s.sumDelta = storedSum - journalSum(to, ps);
    return rc;
}

// A temporary file: every byte through AES-256-CTR under the file's own
// key. The file is seen as pieces of kTempUnit bytes, and every write gets
// a number of its own, which goes into the counter of each block it
// encrypts: a part of the file written again is never under the key
// stream it had before (two versions XOR-ed would give the XOR of the two
// plain texts). A write that covers a piece only in part, of a piece an
// earlier write wrote, takes the rest of that piece along (read back,
// decrypted), so that each piece stays under one write's number.
constexpr int kTempUnit = 512;

// The counter of the block at `offset` in write `write`: the file's nonce
// plus the write's number times 2^64 plus the block's number, as 128-bit
// big-endian numbers.
void tempCounter(const FileState &s, std::uint32_t write, sqlite3_int64 offset, unsigned char *counter)
{
    unsigned char add[kBlockSize] = {};
    put32be(add + 4, write);
    const auto block = std::uint64_t(offset) / kBlockSize;
    put32be(add + 8, std::uint32_t(block >> 32));
    put32be(add + 12, std::uint32_t(block));
    unsigned carry = 0;
    for (int i = kBlockSize - 1; i >= 0; --i) {
        const unsigned sum = unsigned(s.tempNonce[i]) + add[i] + carry;
        counter[i] = static_cast<unsigned char>(sum);
        carry = sum >> 8;
    }
}

bool tempCipher(const FileState &s, std::uint32_t write, sqlite3_int64 offset, unsigned char *data, int n)
{
    unsigned char counter[kBlockSize];
    tempCounter(s, write, offset, counter);
    return cipherCtr(s.tempKey, counter, int(offset % kBlockSize), data, n);
}

std::uint32_t tempWrittenBy(const FileState &s, sqlite3_int64 offset)
{
    const auto piece = std::size_t(offset / kTempUnit);
    return piece < s.tempWrittenBy.size() ? s.tempWrittenBy[piece] : 0;
}

// Decrypts `n` bytes read at `offset`, piece by piece; bytes no write
// wrote stay as they are (zeros).
bool tempDecrypt(const FileState &s, sqlite3_int64 offset, unsigned char *data, int n)
{
    int done = 0;
    while (done < n) {
        const sqlite3_int64 at = offset + done;
        const std::uint32_t write = tempWrittenBy(s, at);
        // As far as the pieces of the same write go.
        sqlite3_int64 end = (at / kTempUnit + 1) * kTempUnit;
        while (end < offset + n && tempWrittenBy(s, end) == write)
            end += kTempUnit;
        const int size = int(std::min<sqlite3_int64>(end, offset + n) - at);
        if (write != 0 && !tempCipher(s, write, at, data + done, size))
            return false;
        done += size;
    }
    return true;
}

int tempRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    FileState &s = stateOf(f);
    sqlite3_file *lower = lowerOf(f);
    if (offset < 0 || amount < 0)
        return refused(SQLITE_IOERR_READ);
    const int rc = noted(lower->pMethods->xRead(lower, buffer, amount, offset));
    int valid = amount;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        const sqlite3_int64 size = lowerSize(lower);
        valid = size < 0 ? 0 : int(std::clamp<sqlite3_int64>(size - offset, 0, amount));
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    if (!tempDecrypt(s, offset, static_cast<unsigned char *>(buffer), valid))
        return refused(SQLITE_IOERR_READ);
    return rc;
}

int tempWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    FileState &s = stateOf(f);
    sqlite3_file *lower = lowerOf(f);
    if (amount <= 0 || offset < 0)
        return noted(lower->pMethods->xWrite(lower, buffer, amount, offset));
    if (s.tempWrites == std::numeric_limits<std::uint32_t>::max())
        return refused(SQLITE_IOERR_WRITE);
    const std::uint32_t write = s.tempWrites + 1;
    const sqlite3_int64 end = offset + amount;
    // The span written: the write's bytes, and the rest of a piece at
    // either end that an earlier write wrote.
    sqlite3_int64 from = offset;
    sqlite3_int64 to = end;
    const std::uint32_t firstBy = tempWrittenBy(s, offset);
    const std::uint32_t lastBy = tempWrittenBy(s, end - 1);
    if (offset % kTempUnit != 0 && firstBy != 0)
        from = offset / kTempUnit * kTempUnit;
    if (end % kTempUnit != 0 && lastBy != 0) {
        const sqlite3_int64 size = lowerSize(lower);
        if (size < 0)
            return noted(SQLITE_IOERR_FSTAT);
        to = std::max(end, std::min((end / kTempUnit + 1) * kTempUnit, size));
    }
    std::vector<unsigned char> &bytes = scratch(std::size_t(to - from));
    const auto readBack = [&](sqlite3_int64 at, sqlite3_int64 until, std::uint32_t by) {
        if (at >= until)
            return SQLITE_OK;
        unsigned char *into = bytes.data() + (at - from);
        const int n = int(until - at);
        const int rc = noted(lower->pMethods->xRead(lower, into, n, at));
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return rc;
        return tempCipher(s, by, at, into, n) ? SQLITE_OK : refused(SQLITE_IOERR_WRITE);
    };
    int rc = readBack(from, offset, firstBy);
    if (rc == SQLITE_OK)
        rc = readBack(end, to, lastBy);
    if (rc != SQLITE_OK)
        return rc;
    std::memcpy(bytes.data() + (offset - from), buffer, std::size_t(amount));
    if (!tempCipher(s, write, from, bytes.data(), int(to - from)))
        return refused(SQLITE_IOERR_WRITE);
    s.tempWrites = write;
    rc = noted(lower->pMethods->xWrite(lower, bytes.data(), int(to - from), from));
    if (rc == SQLITE_OK) {
        const auto last = std::size_t((to - 1) / kTempUnit);
        if (s.tempWrittenBy.size() <= last)
            s.tempWrittenBy.resize(last + 1, 0);
        std::fill(s.tempWrittenBy.begin() + std::ptrdiff_t(from / kTempUnit),
                  s.tempWrittenBy.begin() + std::ptrdiff_t(last + 1), write);
    }
    return rc;
}

int xClose(sqlite3_file *f)
{
    // The file's keys go with the last file that holds them (a main file
    // and its journal).
    delete handle(f)->state;
    handle(f)->state = nullptr;
    sqlite3_file *lower = lowerOf(f);
    return noted(lower->pMethods ? lower->pMethods->xClose(lower) : SQLITE_OK);
}

int xRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    const FileState &s = stateOf(f);
    if (s.readableEnd >= 0 && offset + amount > s.readableEnd) {
        std::memset(buffer, 0, std::size_t(std::max(amount, 0)));
        return refused(SQLITE_CORRUPT);
    }
    switch (s.kind) {
    case Kind::Main:
        return mainRead(f, buffer, amount, offset);
    case Kind::Journal:
        return journalRead(f, buffer, amount, offset);
    case Kind::Temp:
        return tempRead(f, buffer, amount, offset);
    case Kind::Kept:
        std::memset(buffer, 0, std::size_t(std::max(amount, 0)));
        return SQLITE_IOERR_SHORT_READ;
    case Kind::Plain:
        break;
    }
    return noted(lowerOf(f)->pMethods->xRead(lowerOf(f), buffer, amount, offset));
}

int xWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    switch (stateOf(f).kind) {
    case Kind::Main:
        return mainWrite(f, buffer, amount, offset);
    case Kind::Journal:
        return journalWrite(f, buffer, amount, offset);
    case Kind::Temp:
        return tempWrite(f, buffer, amount, offset);
    case Kind::Kept:
        return SQLITE_READONLY;
    case Kind::Plain:
        break;
    }
    return noted(lowerOf(f)->pMethods->xWrite(lowerOf(f), buffer, amount, offset));
}

int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    FileState &s = stateOf(f);
    if (s.kind == Kind::Kept)
        return SQLITE_READONLY;
    if (s.kind == Kind::Journal)
        s.numberAt = s.imageAt = -1;
    if (s.kind == Kind::Temp && size >= 0)
        // Pieces cut off were written by no write any more.
        s.tempWrittenBy.resize(std::min(s.tempWrittenBy.size(), std::size_t((size + kTempUnit - 1) / kTempUnit)));
    return noted(lowerOf(f)->pMethods->xTruncate(lowerOf(f), size));
}

int xSync(sqlite3_file *f, int flags) { return noted(lowerOf(f)->pMethods->xSync(lowerOf(f), flags)); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    if (stateOf(f).kind == Kind::Kept) {
        *size = 0;
        return SQLITE_OK;
    }
    return noted(lowerOf(f)->pMethods->xFileSize(lowerOf(f), size));
}
int xLock(sqlite3_file *f, int lock) { return noted(lowerOf(f)->pMethods->xLock(lowerOf(f), lock)); }
int xUnlock(sqlite3_file *f, int lock) { return noted(lowerOf(f)->pMethods->xUnlock(lowerOf(f), lock)); }
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return noted(lowerOf(f)->pMethods->xCheckReservedLock(lowerOf(f), out));
}

int xFileControl(sqlite3_file *f, int op, void *arg)
{
    const FileState &s = stateOf(f);
    if (op == kFcntlCipherPageSize) {
        if (s.kind != Kind::Main)
            return SQLITE_NOTFOUND;
        *static_cast<int *>(arg) = s.pageSize;
        return SQLITE_OK;
    }
    if (op == kFcntlJournalKept) {
        *static_cast<KeptJournal *>(arg) = s.journalKept;
        return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_PRAGMA && s.kind == Kind::Main) {
        // An encrypted file keeps its rollback journal: a write-ahead log
        // would hold its pages outside the cipher.
        char **words = static_cast<char **>(arg);
        if (words[1] && words[2] && sqlite3_stricmp(words[1], "journal_mode") == 0
            && sqlite3_stricmp(words[2], "wal") == 0) {
            words[0] = sqlite3_mprintf("an encrypted database does not use a write-ahead log");
            return SQLITE_ERROR;
        }
    }
    if (op == SQLITE_FCNTL_MMAP_SIZE && (s.kind != Kind::Plain || s.readableEnd >= 0)) {
        // The engine's own memory map would read the stored bytes (all of
        // them).
        *static_cast<sqlite3_int64 *>(arg) = 0;
        return SQLITE_OK;
    }
    return noted(lowerOf(f)->pMethods->xFileControl(lowerOf(f), op, arg));
}

int xSectorSize(sqlite3_file *f) { return lowerOf(f)->pMethods->xSectorSize(lowerOf(f)); }

int xDeviceCharacteristics(sqlite3_file *f)
{
    const int lower = lowerOf(f)->pMethods->xDeviceCharacteristics(lowerOf(f));
    if (stateOf(f).kind == Kind::Plain)
        return lower;
    // Never a journal kept in memory until it is large (atomic writes): its
    // bytes would reach the disk in pieces of another shape.
    return lower
           & (SQLITE_IOCAP_SAFE_APPEND | SQLITE_IOCAP_SEQUENTIAL | SQLITE_IOCAP_UNDELETABLE_WHEN_OPEN
              | SQLITE_IOCAP_POWERSAFE_OVERWRITE | SQLITE_IOCAP_IMMUTABLE);
}

int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return noted(lowerOf(f)->pMethods->xShmMap(lowerOf(f), region, size, extend, out));
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return noted(lowerOf(f)->pMethods->xShmLock(lowerOf(f), offset, n, flags));
}
void xShmBarrier(sqlite3_file *f) { lowerOf(f)->pMethods->xShmBarrier(lowerOf(f)); }
int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return noted(lowerOf(f)->pMethods->xShmUnmap(lowerOf(f), deleteFlag));
}

int xFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    if (stateOf(f).kind != Kind::Plain || stateOf(f).readableEnd >= 0) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return noted(lowerOf(f)->pMethods->xFetch(lowerOf(f), offset, amount, out));
}

int xUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *page)
{
    if (stateOf(f).kind != Kind::Plain || stateOf(f).readableEnd >= 0)
        return SQLITE_OK;
    return noted(lowerOf(f)->pMethods->xUnfetch(lowerOf(f), offset, page));
}

const sqlite3_io_methods kMethods = {
    3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch,
};

// The page size a plain file's header states.
int plainPageSize(const unsigned char *header)
{
    const int raw = (header[16] << 8) | header[17];
    return raw == 1 ? 65536 : raw;
}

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
// file is encrypted, then wiped) is a page of the main file of state `m`
// (of `pageCount` pages, before the transaction or now).
bool vouchedFor(const FileState &m, unsigned char *image, std::uint32_t number, int pageSize, std::int64_t pageCount)
{
    if (m.kind != Kind::Main)
        return plainImage(image, number, pageSize, pageCount);
    const bool opens = m.keys && m.keys->openPage(image, image, pageSize, number);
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

// NotHot: no journal to play (its first byte is 0). Own: the file vouches
// for it. NotOwn: another file's, or written under other keys. Damaged:
// a header and no record to judge. Creating: the journal of a file's first
// change (it had no page before), which holds nothing to play. Unjudged:
// a plain journal that holds an image of page 1 beside a plain file whose
// header is torn off and which holds nothing to judge it by; TornNotOwn:
// such a journal that what the tear left of the header tells is another's.
// MayBeOwn: a journal the rule cannot tie to the file as it stands but
// that may be the file's own: an encrypted file's that opens under its
// keys, or a plain file's whose page 1 follows but for the mark.
enum class Verdict { NotHot, Own, NotOwn, Damaged, Creating, Unjudged, TornNotOwn, MayBeOwn };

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

// What the engine would play back from the journal `journal` (the layer
// below's handle) of the main file of state `m` whose stored bytes `file`
// reads. One rule for both kinds of file, on the pages in the clear (an
// encrypted file's decrypted under its keys): the header is a journal's
// (of the cipher's page size for an encrypted file; a plain file's takes
// the page size the journal states, which a change of the page size left
// different from the file's); its first record's page image is a page of
// the file (opens under the file's keys; a plain page of the journal's
// page size); and its image of page 1, where it holds one (the record the
// engine would play back), fits page 1 as it stands (firstPageFollows):
// the only page that tells one file from another, since an encrypted
// file's keys are its salt's, which every journal the file ever had, and
// every copy of it, shares. A plain file whose header is torn off is
// mended only by a journal that fits what the tear left; an encrypted
// file whose page 1 does not open is mended by a journal that opens under
// its keys. The records are counted as the engine counts them (0xffffffff:
// as many whole records as follow the header). A journal with no record to
// play: the engine's to delete when it would neither play a page nor cut
// the file; a file's first change when the file had no page before; else
// damaged. The engine must not even read the header of what is kept, which
// would cut the file to the size it states. `rc` gets an error of the
// layer below.
Verdict judgeJournal(const FileState &m, sqlite3_file *file, sqlite3_file *journal, int &rc)
{
    unsigned char header[kJournalHeader] = {};
    rc = journal->pMethods->xRead(journal, header, kJournalHeader, 0);
    if (rc == SQLITE_IOERR_SHORT_READ)
        rc = SQLITE_OK;
    if (rc != SQLITE_OK || header[0] == 0)
        return Verdict::NotHot;
    const bool plain = m.kind != Kind::Main;
    const std::uint32_t stated = get32be(header + 24);
    const std::uint32_t sector = get32be(header + 20);
    if (std::memcmp(header, kJournalMagic, sizeof kJournalMagic) != 0 || !isPageSize(stated)
        || (!plain && stated != std::uint32_t(m.pageSize)) || sector < 32 || sector > 65536
        || (sector & (sector - 1)) != 0)
        return Verdict::NotOwn;
    const int pageSize = int(stated);
    const sqlite3_int64 fileSize = lowerSize(file);
    const sqlite3_int64 journalSize = lowerSize(journal);
    if (fileSize < 0 || journalSize < 0) {
        rc = SQLITE_IOERR_FSTAT;
        return Verdict::NotHot;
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
            return Verdict::NotHot;
        if (plain) {
            torn = fileSize < 100 || std::memcmp(now.data(), kPlainHeader, sizeof kPlainHeader) != 0;
            if (!torn)
                filePageSize = plainPageSize(now.data());
        } else {
            storedCounter = get32be(now.data() + 24);
            torn = !whole || !m.keys || !m.keys->openPage(now.data(), now.data(), pageSize, 1);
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
        return Verdict::NotHot;
    }
    const std::uint32_t number = whole ? get32be(record.data()) : 0;
    // The state of page 1 the program's own journal was written for (its
    // first image's tag; 0: not the program's, or not recorded), read
    // before the image is opened and wiped.
    const std::uint32_t from = whole && !plain && m.keys ? m.keys->journalImageCounter(record.data() + 4, pageSize) : 0;
    if (number == 0 || isPendingPage(number, pageSize)) {
        wipeNow();
        if (pagesBefore == 0)
            return Verdict::Creating;
        const bool nothingToDo =
            !torn && wholeRecords == 0 && fileSize == sqlite3_int64(pagesBefore) * pageSize;
        return nothingToDo ? Verdict::Own : Verdict::Damaged;
    }
    if ((!plain || !torn)
        && !vouchedFor(m, record.data() + 4, number, pageSize,
                       std::max<std::int64_t>(fileSize / pageSize, pagesBefore))) {
        wipeNow();
        return Verdict::NotOwn;
    }
    std::vector<unsigned char> image;
    const bool found = firstPageImage(journal, sector, pageSize, image, rc);
    Verdict verdict = Verdict::NotOwn;
    if (rc != SQLITE_OK) {
        verdict = Verdict::NotHot;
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
        verdict = fits ? Verdict::Own : plain ? Verdict::NotOwn : Verdict::MayBeOwn;
    } else if (!plain) {
        // The image keeps its stored reserve, and so the program's tag.
        const bool opens = m.keys && m.keys->openPage(image.data(), image.data(), pageSize, 1);
        verdict = opens
                && (torn
                    || encryptedFirstPageFollows(now.data(), storedCounter, image.data(),
                                                 m.keys->journalImageTagged(image.data(), pageSize)))
            ? Verdict::Own
            : Verdict::MayBeOwn;
    } else if (firstPageFollows(now.data(), image.data(), pageSize, torn)) {
        verdict = Verdict::Own;
    } else if (!torn && plainImage(image.data(), 1, pageSize, 0)
               && headerFollows(now.data(), image.data(), 0, false)) {
        // Page 1 follows but for the mark: the commit of a change that set
        // or cleared the mark, or another company's file made alike, one
        // commit ahead. The file's own, when it still holds one of the
        // journal's pages as it was (that commit had not yet written every
        // page), which the other file does not; else either may be.
        const bool holds = holdsARecordAsItWas(file, journal, sector, pageSize, fileSize, rc);
        verdict = rc != SQLITE_OK ? Verdict::NotHot : holds ? Verdict::Own : Verdict::MayBeOwn;
    } else if (!torn && plainHeaderTornAt20(now.data(), image.data())) {
        // Its header's first bytes are whole, but a torn write took the
        // fields the rule weighs: nothing tells whose the journal is.
        verdict = Verdict::Unjudged;
    } else if (torn && plainImage(image.data(), 1, pageSize, 0) && holdsPlainPages(file, pageSize, fileSize)) {
        // A plain file whose header is torn off, beside a plain journal
        // that does not mend it: where the tear left the header's fields,
        // they tell the journal is another's; else nothing tells whose.
        verdict = headerFieldsReadable(now.data()) ? Verdict::TornNotOwn : Verdict::Unjudged;
    }
    OPENSSL_cleanse(image.data(), image.size());
    wipeNow();
    return verdict;
}

// The keys of an encrypted main file being opened: its salt read from the
// file (a new one, random, for an empty file); the key's last ones when
// the salt is theirs.
int keyMain(sqlite3_file *lower, KeyForOpen &key, FileState &s)
{
    unsigned char salt[kCipherSaltSize];
    const int rc = noted(lower->pMethods->xRead(lower, salt, kCipherSaltSize, 0));
    const bool fresh = rc == SQLITE_IOERR_SHORT_READ;
    if (rc != SQLITE_OK && !fresh)
        return rc;
    if (fresh && RAND_bytes(salt, kCipherSaltSize) != 1)
        return refused(SQLITE_CANTOPEN);
    std::shared_ptr<const PageKeys> keys = key.keysFor(salt);
    if (!keys)
        return refused(SQLITE_CANTOPEN);
    s.kind = Kind::Main;
    s.pageSize = key.pageSize();
    s.keys = std::move(keys);
    if (fresh)
        s.pending = key.password();
    return SQLITE_OK;
}

// The log open as `log` (the layer below's handle) is one the file open as
// `file` keeps.
bool logBesideFits(sqlite3_file *file, sqlite3_file *log)
{
    unsigned char head[32] = {};
    sqlite3_int64 size = 0;
    if (log->pMethods->xFileSize(log, &size) != SQLITE_OK)
        return false;
    const int n = int(std::min<sqlite3_int64>(size, sizeof head));
    if (n > 0 && log->pMethods->xRead(log, head, n, 0) != SQLITE_OK)
        return false;
    return logFitsFile(fileHeader(file), head, n, size);
}

int xOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *below = shimLower(vfs);
    Handle *h = handle(file);
    h->base.pMethods = nullptr;
    h->lower = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + kHead);
    h->state = nullptr;
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        // What stands beside the name is weighed before the file is opened
        // (neighbours.h), let alone read: the engine plays a log and rolls
        // a journal back the moment it first reads the file.
        t_refused = strayNeighbourOf(name);
        if (t_refused)
            return refused(SQLITE_CANTOPEN);
    }
    auto *state = new (std::nothrow) FileState;
    if (!state)
        return SQLITE_NOMEM;
    int rc = noted(below->xOpen(below, name, h->lower, flags, outFlags));
    if (rc != SQLITE_OK) {
        delete state;
        return rc;
    }
    if (flags & SQLITE_OPEN_MAIN_DB) {
        if (const ReadLimitForOpen *limit = ReadLimitForOpen::named(name))
            state->readableEnd = limit->bytes();
        if (KeyForOpen *key = KeyForOpen::named(name)) {
            rc = (key->pageSize() == 1024 || key->pageSize() == 4096) ? keyMain(h->lower, *key, *state)
                                                                      : refused(SQLITE_CANTOPEN);
        }
    } else if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
        sqlite3_file *main = name ? sqlite3_database_file_object(name) : nullptr;
        if (main && main->pMethods == &kMethods) {
            FileState &m = stateOf(main);
            if (flags & SQLITE_OPEN_WAL) {
                // The engine opens a log it found beside the file at every
                // read that begins, whatever the file's header says: a log
                // the file does not keep is refused as the open refuses it
                // (neighbours.h). An encrypted file keeps a rollback
                // journal (see xFileControl): no log of it is read.
                if (m.kind == Kind::Main || !logBesideFits(lowerOf(main), h->lower)) {
                    t_refused = {name, m.kind == Kind::Main};
                    rc = refused(SQLITE_CANTOPEN);
                }
            } else {
                // Asked as the engine looks for a hot journal, as it opens
                // one to play back and as it opens its own to write, always
                // under the file's lock.
                const Verdict verdict = judgeJournal(m, lowerOf(main), h->lower, rc);
                m.journalKept = rc != SQLITE_OK ? KeptJournal::None
                    : verdict == Verdict::NotOwn || verdict == Verdict::TornNotOwn ? KeptJournal::NotTheFiles
                    : verdict == Verdict::MayBeOwn ? KeptJournal::MayBeOwn
                    : verdict == Verdict::Damaged ? KeptJournal::Damaged
                    : verdict == Verdict::Creating ? KeptJournal::Creating
                    : verdict == Verdict::Unjudged ? KeptJournal::Unjudged
                                                  : KeptJournal::None;
                if (m.journalKept != KeptJournal::None) {
                    // Kept as it is: the engine finds it empty when it looks,
                    // and may not write over it.
                    if (flags & SQLITE_OPEN_READONLY)
                        state->kind = Kind::Kept;
                    else
                        rc = refused(SQLITE_CANTOPEN);
                } else if (rc == SQLITE_OK && m.kind == Kind::Main) {
                    state->kind = Kind::Journal;
                    state->pageSize = m.pageSize;
                    state->keys = m.keys;
                    state->mainState = &m;
                    if (!state->keys)
                        rc = refused(SQLITE_CANTOPEN);
                }
            }
        }
    } else if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL
                        | SQLITE_OPEN_TRANSIENT_DB)) {
        state->kind = Kind::Temp;
        if (RAND_bytes(state->tempKey, kKeySize) != 1 || RAND_bytes(state->tempNonce, kBlockSize) != 1)
            rc = refused(SQLITE_CANTOPEN);
    }
    if (rc != SQLITE_OK) {
        delete state;
        if (h->lower->pMethods)
            h->lower->pMethods->xClose(h->lower);
        return rc;
    }
    h->state = state;
    h->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int xGetLastError(sqlite3_vfs *, int, char *)
{
    return t_lastErrno;
}

// Calls of the layer itself that may fail for a system reason: passed
// down, their errno noted.
int xDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    sqlite3_vfs *below = shimLower(vfs);
    return noted(below->xDelete(below, name, syncDir));
}
int xAccess(sqlite3_vfs *vfs, const char *name, int flags, int *out)
{
    sqlite3_vfs *below = shimLower(vfs);
    return noted(below->xAccess(below, name, flags, out));
}
int xFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    sqlite3_vfs *below = shimLower(vfs);
    return noted(below->xFullPathname(below, name, size, out));
}

// Registers the layer `name` over `lower`; null when it cannot be.
const char *registerLayer(ShimVfs &layer, const char *name, sqlite3_vfs *lower)
{
    if (!registerShim(layer, name, lower, kHead, xOpen, nullptr))
        return nullptr;
    layer.vfs.xDelete = xDelete;
    layer.vfs.xAccess = xAccess;
    layer.vfs.xFullPathname = xFullPathname;
    layer.vfs.xGetLastError = xGetLastError;
    return name;
}

} // namespace

const char *cipherVfs()
{
    static ShimVfs layer;
    static const char *const name =
        startEngine() == SQLITE_OK ? registerLayer(layer, "pelikor-szyfr", sqlite3_vfs_find(nullptr)) : nullptr;
    return name;
}

const char *cipherMappedVfs()
{
    static ShimVfs layer;
    static const char *const name = [] {
        const char *mapped = mappedReadVfs();
        const char *r = mapped ? registerLayer(layer, "pelikor-szyfr-mapa", sqlite3_vfs_find(mapped)) : nullptr;
        return r ? r : cipherVfs();
    }();
    return name;
}

int openEngine(const char *path, sqlite3 **db, int flags, std::string_view password, int pageSize, bool mappedReads)
{
    *db = nullptr;
    const int rc = startEngine();
    if (rc != SQLITE_OK)
        return rc;
    std::optional<KeyForOpen> key;
    if (!password.empty())
        key.emplace(path, password, pageSize);
    return openEngine(path, db, flags, key ? &*key : nullptr, mappedReads);
}

int openEngine(const char *path, sqlite3 **db, int flags, KeyForOpen *key, bool mappedReads)
{
    *db = nullptr;
    int rc = startEngine();
    if (rc != SQLITE_OK)
        return rc;
    const char *vfs = mappedReads ? cipherMappedVfs() : cipherVfs();
    if (!vfs)
        return SQLITE_ERROR;
    rc = sqlite3_open_v2(path, db, flags, vfs);
    if (rc != SQLITE_OK)
        return rc;
    // Statement journals, sorts and temporary tables stay in memory.
    rc = sqlite3_exec(*db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !key)
        return rc;
    const int pageSize = key->pageSize();
    if (cipherPageSizeOf(*db) != pageSize)
        return SQLITE_CANTOPEN;
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(*db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file)
        return SQLITE_CANTOPEN;
    if (lowerSize(storedFile(file)) == 0) {
        // A new file: its pages of the cipher's size, with the reserve the
        // cipher writes its IV and HMAC into. The page size first: setting
        // it asks for no reserve.
        const std::string pragma = "PRAGMA page_size = " + std::to_string(pageSize);
        rc = sqlite3_exec(*db, pragma.c_str(), nullptr, nullptr, nullptr);
        int reserve = kCipherReserve;
        if (rc == SQLITE_OK)
            rc = sqlite3_file_control(*db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    }
    return rc;
}

const StrayNeighbour &refusedNeighbour()
{
    return t_refused;
}

int cipherPageSizeOf(sqlite3 *db)
{
    int size = 0;
    return db && sqlite3_file_control(db, "main", kFcntlCipherPageSize, &size) == SQLITE_OK ? size : 0;
}

KeptJournal journalKept(sqlite3 *db)
{
    KeptJournal kept = KeptJournal::None;
    return db && sqlite3_file_control(db, "main", kFcntlJournalKept, &kept) == SQLITE_OK ? kept : KeptJournal::None;
}

TornHeaderJournal journalBesideTornHeader(sqlite3_file *file, const char *journal)
{
    EngineFile log;
    if (!file || log.open(journal) != 0)
        return TornHeaderJournal::None;
    int rc = SQLITE_OK;
    const Verdict verdict = judgeJournal(FileState{}, file, log.handle(), rc);
    if (rc != SQLITE_OK)
        return TornHeaderJournal::None;
    switch (verdict) {
    case Verdict::Own:
        return TornHeaderJournal::Mends;
    case Verdict::Unjudged:
        return TornHeaderJournal::MayMend;
    case Verdict::TornNotOwn:
        return TornHeaderJournal::NotItsOwn;
    case Verdict::Creating:
        return TornHeaderJournal::Creating;
    default:
        return TornHeaderJournal::None;
    }
}

sqlite3_file *storedFile(sqlite3_file *file)
{
    return file && file->pMethods == &kMethods ? lowerOf(file) : file;
}

} // namespace platform::db
