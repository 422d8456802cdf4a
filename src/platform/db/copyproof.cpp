#include "platform/db/copyproof.h"

#include "platform/db/mappedread.h"
#include "platform/db/neighbours.h"
#include "platform/db/pagecipher.h"
#include "platform/db/pagekeys.h"

#include <sqlite3.h>

#include <openssl/crypto.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::db::maint {

DbError verificationFailed(const QString &what)
{
    return DbError(err::General,
                   QStringLiteral("Kopia bazy danych nie przeszła sprawdzenia (%1).").arg(what));
}

DbError damagedFile(const QString &path, const QString &problem)
{
    return DbError(err::Corrupt,
                   QStringLiteral("Sprawdzenie spójności kopii znalazło uszkodzenie bazy danych „%1” (%2). Napraw "
                                  "bazę danych poleceniem Napraw w menu Baza, a potem wykonaj kopię.")
                       .arg(shown(path), problem));
}

namespace {

// The check of a copy (the engine's quick check) reads the pages of every
// table twice: once for the structure, once more for the rows of each
// table. A cache that holds the whole file serves the second pass from
// memory, each page read (and decrypted) once. It is capped at an eighth of
// the machine's memory (256 MB to 1 GB); a larger file is read twice where
// it does not fit. The pages go back to the system as the copy's
// connection closes.
void cacheForCheck(Database &copy)
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    const qint64 memory = pages > 0 && pageBytes > 0 ? qint64(pages) * pageBytes : 0;
    const qint64 capKiB = std::clamp<qint64>(memory / 8 / 1024, 256 * 1024, 1024 * 1024);
    const qint64 bytes = QFileInfo(copy.path()).size();
    // Each page in the cache takes a little more than the page itself.
    const qint64 kib = std::clamp<qint64>(bytes / 1024 + bytes / 8192 + 256, 2000, capKiB);
    copy.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
}

} // namespace

void openCopyForCheck(Database &copy, const QString &copyPath, const QString &password, int pageSize,
                      bool wholeCache)
{
    OpenOptions options = maintenanceOptions(password, true, false);
    options.cipherPageSize = pageSize;
    options.mappedReads = true;
    copy.open(copyPath, options);
    if (wholeCache)
        cacheForCheck(copy);
}

void checkCopyIntegrity(Database &copy)
{
    QStringList problems;
    try {
        problems = integrityLines(copy, true);
    } catch (const DbError &e) {
        if (e.number() == err::Interrupted)
            throw;
        throw verificationFailed(e.detail().isEmpty() ? e.message() : e.detail());
    }
    if (!problems.isEmpty())
        throw verificationFailed(problems.first());
}

namespace {

// The piece of the file one step of the proof reads from both files: a
// multiple of every page size, so that no page is split between two.
constexpr qint64 kPiece = qint64(1) << 20;
// At most so many threads prove one copy (each reads both files and, for
// an encrypted file, checks the HMAC of its pages).
constexpr unsigned kMostThreads = 4;

// What the proof found first in the file (the lowest offset): the copy
// differs there, the file's page there fails its check, or a read failed.
struct Finding {
    enum Kind { None, Differs, Damaged, SourceUnread, CopyUnread, Unfinished };
    Kind kind = None;
    qint64 at = std::numeric_limits<qint64>::max();
    QString detail;
};

// The file of `source` as stored (an encrypted page as it lies on the
// disk), through the engine's own handle.
sqlite3_file *storedFileOf(Database &source)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(source.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK)
        file = storedFile(file);
    if (!file || !file->pMethods)
        throw DbError(err::General, QStringLiteral("Nie można odczytać pliku bazy danych „%1”.")
                                        .arg(shown(source.path())));
    return file;
}

// Reads `n` bytes at `at` of the file open as `fd`: how many it read (fewer
// only at its end), or -1 with errno.
qint64 readAt(int fd, char *to, qint64 n, qint64 at)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, to + done, size_t(n - done), off_t(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// One run of the proof: the pieces of the file handed out to its threads
// one at a time, and the first finding.
class Run {
public:
    Run(sqlite3_file *source, int sourceFd, int copyFd, qint64 size, int pageSize, bool encrypted)
        : m_source(source), m_sourceFd(sourceFd), m_copyFd(copyFd), m_size(size), m_pageSize(pageSize),
          m_encrypted(encrypted)
    {
    }

    // Proves pieces until none is left or something was found; `keys`
    // checks the pages of an encrypted file (one thread's own).
    void work(const PageKeys *keys)
    {
        std::vector<char> file(static_cast<std::size_t>(kPiece));
        std::vector<char> copy(static_cast<std::size_t>(kPiece));
        for (;;) {
            const qint64 at = m_next.fetch_add(kPiece);
            if (at >= m_size || m_found.load())
                return;
            const qint64 n = std::min(kPiece, m_size - at);
            if (!readSource(file.data(), n, at))
                return;
            const qint64 got = readAt(m_copyFd, copy.data(), n, at);
            if (got < 0) {
                note({Finding::CopyUnread, at, QString::fromLocal8Bit(std::strerror(errno))});
                return;
            }
            if (got < n || std::memcmp(file.data(), copy.data(), std::size_t(n)) != 0) {
                const auto differ = std::mismatch(file.begin(), file.begin() + got, copy.begin());
                note({Finding::Differs, at + (differ.first - file.begin()), {}});
                return;
            }
            if (!m_encrypted)
                continue;
            // Page 1 is opened whole (its header read) once the rest holds;
            // the page of the engine's lock byte holds nothing to check.
            for (qint64 page = at / m_pageSize + 1, offset = 0; offset < n; ++page, offset += m_pageSize) {
                if (page == 1 || page == lockBytePage(m_pageSize))
                    continue;
                if (!keys->checkPage(reinterpret_cast<const unsigned char *>(copy.data() + offset), m_pageSize,
                                     std::uint32_t(page))) {
                    note({Finding::Damaged, at + offset, {}});
                    return;
                }
            }
        }
    }

    // A thread that could not go on (no memory for its pieces).
    void unfinished() { note({Finding::Unfinished, 0, {}}); }

    const Finding &found() const { return m_first; }

private:
    bool readSource(char *to, qint64 n, qint64 at)
    {
        if (m_sourceFd >= 0) {
            const qint64 got = readAt(m_sourceFd, to, n, at);
            if (got == n)
                return true;
            note({Finding::SourceUnread, at,
                  got < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("plik się skrócił")});
            return false;
        }
        // Through the engine's handle (another file layer): one thread only.
        const int rc = m_source->pMethods->xRead(m_source, to, int(n), at);
        if (rc == SQLITE_OK)
            return true;
        note({Finding::SourceUnread, at, QString::fromUtf8(sqlite3_errstr(rc))});
        return false;
    }

    void note(Finding f)
    {
        const std::lock_guard<std::mutex> g(m_lock);
        if (f.at < m_first.at)
            m_first = std::move(f);
        m_found = true;
    }

    sqlite3_file *m_source;
    int m_sourceFd;
    int m_copyFd;
    qint64 m_size;
    int m_pageSize;
    bool m_encrypted;
    std::atomic<qint64> m_next{0};
    std::atomic<bool> m_found{false};
    std::mutex m_lock;
    Finding m_first;
};

// The keys of the encrypted file `file` as the engine makes them: the
// password and the salt the file begins with. Derived on a thread of their
// own (tens of milliseconds) while the caller copies the file.
std::future<std::unique_ptr<PageKeys>> keysOf(sqlite3_file *file, const QString &password, const QString &path)
{
    std::array<unsigned char, kCipherSaltSize> salt {};
    if (file->pMethods->xRead(file, salt.data(), kCipherSaltSize, 0) != SQLITE_OK)
        throw DbError(err::General, QStringLiteral("Błąd odczytu pliku bazy danych „%1”.").arg(shown(path)));
    // The password's bytes held once, wherever the task is copied, and
    // wiped once the keys are made.
    const auto utf8 = std::make_shared<QByteArray>(password.toUtf8());
    const auto derive = [salt, utf8] {
        auto keys = std::make_unique<PageKeys>(std::string_view(utf8->constData(), std::size_t(utf8->size())),
                                               salt.data());
        OPENSSL_cleanse(utf8->data(), std::size_t(utf8->size()));
        return keys;
    };
    try {
        return std::async(std::launch::async, derive);
    } catch (const std::system_error &) {
        // No thread to be had: derived when they are asked for.
        return std::async(std::launch::deferred, derive);
    }
}

} // namespace

PageCopy::PageCopy(Database &source, TempCopy &copy, const QString &password)
    : m_copy(copy), m_password(password), m_encrypted(source.cipherPageSize() != 0),
      m_pageSize(source.cipherPageSize()), m_source(source.path())
{
    sqlite3_file *file = storedFileOf(source);
    const qint64 pages = source.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size <= 0)
        throw DbError(err::General, QStringLiteral("Nie można odczytać pliku bazy danych „%1”.")
                                        .arg(shown(source.path())));
    std::future<std::unique_ptr<PageKeys>> derived;
    if (m_encrypted)
        derived = keysOf(file, password, source.path());
    // The engine's own descriptor of the file (-1 under another file layer,
    // whose file is read only through its handle, by this thread).
    const int sourceFd = unixDescriptor(file, QFile::encodeName(source.path()).constData());

    // The kernel copies between the two files without a pass through this
    // process where it can.
    qint64 at = sourceFd >= 0 ? copy.copyFrom(sourceFd, size) : 0;
    {
        std::vector<char> buffer(static_cast<std::size_t>(kPiece));
        while (at < size) {
            const int n = int(std::min<qint64>(kPiece, size - at));
            const int rc = file->pMethods->xRead(file, buffer.data(), n, at);
            if (rc != SQLITE_OK)
                throw DbError(err::General,
                              QStringLiteral("Błąd odczytu pliku bazy danych „%1”.").arg(shown(source.path())),
                              QString::fromUtf8(sqlite3_errstr(rc)), rc);
            copy.write(buffer.data(), n);
            at += n;
        }
    }
    m_pages = pages;
    if (copyWritten)
        copyWritten(copy.path());
    copy.startWriting();

    struct stat st {};
    if (::fstat(copy.descriptor(), &st) != 0)
        throw DbError(err::General,
                      QStringLiteral("Nie można odczytać kopii bazy danych „%1”.").arg(shown(copy.path())),
                      QString::fromLocal8Bit(std::strerror(errno)));
    if (qint64(st.st_size) != size)
        throw verificationFailed(QStringLiteral("kopia ma %1 bajtów, plik bazy danych %2").arg(st.st_size).arg(size));
    const int pageSize = m_encrypted ? source.cipherPageSize()
                                     : int(source.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
    if (pageSize <= 0 || kPiece % pageSize != 0)
        throw verificationFailed(QStringLiteral("rozmiar strony %1").arg(pageSize));
    // The engine's pages in use all lie in the file; an encrypted file holds
    // whole pages only (one cut within a page is damaged).
    if (size < pages * pageSize)
        throw verificationFailed(QStringLiteral("plik bazy danych ma mniej stron, niż podaje jego nagłówek"));
    if (m_encrypted && size % pageSize != 0)
        throw verificationFailed(QStringLiteral("plik bazy danych kończy się w połowie strony"));
    const std::unique_ptr<PageKeys> keys = m_encrypted ? derived.get() : nullptr;
    if (m_encrypted && !keys->valid())
        throw verificationFailed(QStringLiteral("klucze szyfru"));

    Run run(file, sourceFd, copy.descriptor(), size, pageSize, m_encrypted);
    unsigned threads = sourceFd >= 0 ? std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads) : 1u;
    threads = unsigned(std::min<qint64>(threads, (size + kPiece - 1) / kPiece));
    std::vector<std::unique_ptr<PageKeys>> twins;
    while (m_encrypted && twins.size() + 1 < threads) {
        std::unique_ptr<PageKeys> twin = keys->twin();
        if (!twin)
            break;
        twins.push_back(std::move(twin));
    }
    if (m_encrypted)
        threads = unsigned(twins.size() + 1);
    const auto work = [&run](const PageKeys *own) {
        try {
            run.work(own);
        } catch (...) {
            run.unfinished();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    try {
        for (unsigned i = 1; i < threads; ++i)
            helpers.emplace_back(work, m_encrypted ? twins[i - 1].get() : nullptr);
    } catch (const std::system_error &) {
        // Fewer threads: the pieces are handed out as they are asked for.
    }
    work(keys.get());
    for (std::thread &t : helpers)
        t.join();

    const Finding &found = run.found();
    const qint64 page = found.at / pageSize + 1;
    switch (found.kind) {
    case Finding::None:
        break;
    case Finding::Differs:
        throw verificationFailed(QStringLiteral("strona %1 kopii różni się od pliku bazy danych").arg(page));
    case Finding::Damaged:
        throw verificationFailed(
            QStringLiteral("strona %1 pliku bazy danych jest uszkodzona: napraw bazę danych, zanim wykonasz jej kopię")
                .arg(page));
    case Finding::SourceUnread:
        throw DbError(err::General,
                      QStringLiteral("Błąd odczytu pliku bazy danych „%1”.").arg(shown(source.path())),
                      found.detail);
    case Finding::CopyUnread:
        throw DbError(err::General,
                      QStringLiteral("Nie można odczytać kopii bazy danych „%1”.").arg(shown(copy.path())),
                      found.detail);
    case Finding::Unfinished:
        throw DbError(err::General, QStringLiteral("Za mało pamięci, by sprawdzić kopię bazy danych."));
    }

    if (m_encrypted) {
        // Page 1 opens with the password into the header of a database of
        // this page size, with the room for the cipher's data on each page.
        std::vector<unsigned char> first(static_cast<std::size_t>(pageSize));
        if (readAt(copy.descriptor(), reinterpret_cast<char *>(first.data()), pageSize, 0) != pageSize)
            throw verificationFailed(QStringLiteral("strona 1 kopii różni się od pliku bazy danych"));
        const bool opened = keys->openPage(first.data(), first.data(), pageSize, 1);
        const bool sound = opened && fileHeader(first.data(), pageSize).pageSize() == pageSize
                           && first[20] == kCipherReserve;
        OPENSSL_cleanse(first.data(), first.size());
        if (!sound)
            throw verificationFailed(QStringLiteral("strona 1 pliku bazy danych jest uszkodzona"));
    }
}

void PageCopy::finish(bool full)
{
    if (!m_encrypted || full) {
        Database check;
        // The full check gains nothing from a cache of the whole file:
        // its pages (hundreds of megabytes, taken from the system, zeroed
        // and filled) cost half as much again as the check itself, and
        // more on a machine whose memory other programs keep busy.
        openCopyForCheck(check, m_copy.path(), m_password, m_pageSize, !full);
        if (check.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() != m_pages)
            throw verificationFailed(QStringLiteral("liczba stron"));
        if (full) {
            // The copy is the file byte for byte: what the check finds is
            // the file's.
            QStringList problems;
            try {
                problems = integrityLines(check, false, 1);
            } catch (const DbError &e) {
                if (e.number() == err::Interrupted)
                    throw;
                problems << (e.detail().isEmpty() ? e.message() : e.detail());
            }
            if (!problems.isEmpty())
                throw damagedFile(m_source, problems.first());
        } else {
            checkCopyIntegrity(check);
        }
        check.close();
    }
    m_copy.finishWriting();
}

} // namespace platform::db::maint
