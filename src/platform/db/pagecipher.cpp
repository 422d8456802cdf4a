#include "platform/db/pagecipher.h"

#include "platform/db/ciphercontexts.h"
#include "platform/db/engineformat.h"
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
void put32be(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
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
    return plainPageSize(page) == pageSize && page[20] == kCipherReserve;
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
                const bool encrypted = m.kind == Kind::Main;
                const JournalVerdict verdict = judgeJournal(encrypted ? m.keys.get() : nullptr,
                                                            encrypted ? m.pageSize : 0, lowerOf(main), h->lower, rc);
                m.journalKept = rc != SQLITE_OK ? KeptJournal::None
                    : verdict == JournalVerdict::NotOwn || verdict == JournalVerdict::TornNotOwn
                        ? KeptJournal::NotTheFiles
                    : verdict == JournalVerdict::MayBeOwn ? KeptJournal::MayBeOwn
                    : verdict == JournalVerdict::Damaged  ? KeptJournal::Damaged
                    : verdict == JournalVerdict::Creating ? KeptJournal::Creating
                    : verdict == JournalVerdict::Unjudged ? KeptJournal::Unjudged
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
    const JournalVerdict verdict = judgeJournal(nullptr, 0, file, log.handle(), rc);
    if (rc != SQLITE_OK)
        return TornHeaderJournal::None;
    switch (verdict) {
    case JournalVerdict::Own:
        return TornHeaderJournal::Mends;
    case JournalVerdict::Unjudged:
        return TornHeaderJournal::MayMend;
    case JournalVerdict::TornNotOwn:
        return TornHeaderJournal::NotItsOwn;
    case JournalVerdict::Creating:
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
