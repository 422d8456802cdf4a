#include "platform/db/repair/damagedfile.h"

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/mappedread.h"
#include "platform/db/repair/headerlies.h"
#include "platform/db/repair/reading.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::db::repair {

using namespace maint;

namespace {

DbError unreadable(const QString &path, int e)
{
    return DbError(err::General, QStringLiteral("Nie można odczytać pliku bazy danych „%1”.").arg(shown(path)),
                   QString::fromLocal8Bit(std::strerror(e)));
}

// Opens the file at `path` through the engine's file layer: a descriptor
// of its own, closed, would drop the locks this process's connections and
// the repair hold on the file.
void openStored(EngineFile &stored, const QString &path)
{
    if (const int e = stored.open(QFile::encodeName(path).constData()); e != 0)
        throw unreadable(path, e);
}

// Copies the file at `path` as stored into `copy`, from where the copy
// stands up to its first `size` bytes.
void copyWholePages(const QString &path, qint64 size, TempCopy &copy)
{
    EngineFile stored;
    openStored(stored, path);
    qint64 at = stored.descriptor() >= 0 ? copy.copyFrom(stored.descriptor(), size) : copy.written();
    std::vector<char> buffer(1 << 20);
    while (at < size) {
        const qint64 n = stored.read(buffer.data(), std::min<qint64>(qint64(buffer.size()), size - at), at);
        if (n <= 0)
            throw unreadable(path, n < 0 ? errno : EIO);
        copy.write(buffer.data(), n);
        at += n;
    }
}

// Copies the plain file at `path` into `copy` as stored, its header saying
// the page size and count its pages show.
void copyMended(const QString &path, const HeaderLies &lies, TempCopy &copy)
{
    qint64 size = 0;
    QByteArray header(100, '\0');
    {
        EngineFile stored;
        openStored(stored, path);
        size = stored.size();
        if (size < header.size() || stored.read(header.data(), header.size(), 0) != header.size())
            throw unreadable(path, size < 0 ? errno : EIO);
    }
    auto put = [&](int at, quint32 value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            header[at + i] = char(value & 0xFF);
    };
    if (lies.pageSize)
        put(16, lies.pageSize == 65536 ? 1 : quint32(lies.pageSize), 2);
    if (lies.pageCount)
        put(28, quint32(lies.pageCount), 4);
    copy.write(header.constData(), header.size());
    copyWholePages(path, size, copy);
}

// Whether the header and page 1 read sound and page 1 leads on to further
// pages of the list of tables and indexes: where the engine refuses such a
// file, the damage lies on one of those.
bool schemaBeyondFirstPage(const StoredPages &pages)
{
    if (pages.pageCount() < 1)
        return false;
    const std::optional<QByteArray> first = pages.page(1);
    if (!first)
        return false;
    const std::optional<stored::PageHeader> h = stored::readHeader(*first, 1, pages.usableSize());
    return h && h->kind == stored::TableInterior;
}

} // namespace

void rollBackCrashedChange(const QString &path, const QString &password, const FileIdentity &expected)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty() || !QFileInfo::exists(real + QStringLiteral("-journal")))
        return;
    // A read-only open rolls such a journal back (Database::open); a file
    // it cannot open is the repair's to read as it is.
    try {
        Database settle;
        OpenOptions o = maintenanceOptions(password, true, false);
        o.cipherPageSize = knownCipherPageSize(path);
        o.file = expected;
        settle.open(path, o);
    } catch (const DbError &e) {
        if (e.engineCode() == SQLITE_READONLY_ROLLBACK || (expected.valid() && !isFileMeant(path, identityOfName(path), expected)))
            throw;
    }
}

bool playLogToRead(const QString &name, const QString &password, const FileIdentity &expected)
{
    try {
        leaveWriteAheadLog(name, password, expected);
        return false;
    } catch (const DbError &e) {
        if (e.number() != err::Corrupt)
            throw;
        const QString log = name + QStringLiteral("-wal");
        if (QFileInfo(log).size() > 0)
            throw DbError(err::Corrupt,
                          QStringLiteral("Ta naprawa nie może odczytać pliku bazy danych „%1”: plik jest uszkodzony, a "
                                         "obok niego leży dziennik zapisu z wyprzedzeniem „%2” z jego ostatnimi "
                                         "zmianami, których do uszkodzonego pliku nie da się przenieść. Plik i dziennik "
                                         "pozostały bez zmian. Odtwórz bazę danych z kopii zapasowej.")
                              .arg(shown(name), shown(log)),
                          e.detail(), e.engineCode());
        return true;
    }
}

void openDamaged(DamagedFile &file, const QString &path, const QString &password, const QString &targetPath,
                 QStringList &notes)
{
    StoredPages &pages = file.pages;
    file.readPath = path;
    // A plain file whose header says a page size its pages do not parse
    // at, or far more pages than it holds, is read through a copy whose
    // header says what the pages show (the engine would read the pages
    // wrong, or refuse the file). The damaged file itself is never written.
    if (password.isEmpty() || hasPlainHeader(path)) {
        const HeaderLies lies = readHeaderLies(path);
        if (lies.any()) {
            file.corrected.emplace(targetPath, path);
            copyMended(path, lies, *file.corrected);
            file.readPath = file.corrected->path();
            if (lies.pageSize)
                notes << QStringLiteral("Nagłówek pliku bazy danych podaje rozmiar strony %1 B, a strony pliku mają "
                                        "po %2 B; odczytano je jako strony po %2 B.")
                             .arg(lies.headerPageSize)
                             .arg(lies.pageSize);
            if (lies.pageCount)
                notes << QStringLiteral("Nagłówek pliku bazy danych podaje stron: %1, a plik zawiera ich %2 "
                                        "(plik jest krótszy albo nagłówek uszkodzony); odczytano strony, które są "
                                        "w pliku.")
                             .arg(lies.headerPageCount)
                             .arg(lies.pageCount);
        }
    }
    file.pagesRead = pages.open(file.readPath, password, knownCipherPageSize(path));
    // A file shorter than its header says is read through a copy padded
    // with empty pages to that length (the engine refuses a file that
    // lacks pages): every page that is there is read, the missing ones are
    // damage like any other. The damaged file itself is never written.
    // A header that claims far more pages than the file holds (garbage, or
    // a file that is mostly gone) is not padded: the engine's check would
    // go through every page it claims.
    // The copy holds the pages as stored (an encrypted file's stay
    // encrypted, and are read under its password), empty ones only where
    // pages are missing: nothing of an encrypted file reaches the disk in
    // the clear. The engine never reads those empty pages: a read of one
    // fails as a damaged page's does (`held`), so a row whose overflow
    // chain runs into them is lost, not read with zeros.
    if (file.pagesRead && pages.cutShort() && pages.pageCount() <= pages.pagesPresent() * 64 + 262144) {
        file.padded.emplace(targetPath, path);
        copyWholePages(file.readPath, pages.pagesPresent() * pages.pageSize(), *file.padded);
        file.padded->extendTo(pages.pageCount() * pages.pageSize());
        file.readPath = file.padded->path();
        file.held.emplace(QFile::encodeName(file.readPath).constData(), pages.pagesPresent() * pages.pageSize());
        notes << QStringLiteral("Plik bazy danych jest krótszy, niż podaje jego nagłówek: brakuje stron: %1 z %2. "
                                "Odczytano strony, które są w pliku.")
                     .arg(pages.pageCount() - pages.pagesPresent())
                     .arg(pages.pageCount());
    }
    OpenOptions sourceOptions = maintenanceOptions(password, true, false);
    if (pages.encrypted())
        sourceOptions.cipherPageSize = pages.pageSize();
    try {
        file.source.open(file.readPath, sourceOptions);
        useRepairCache(file.source);
    } catch (const DbError &e) {
        // The engine refuses the file as damaged (an encrypted file's
        // header, sealed with its check, may say a page size or count its
        // pages belie, which no copy can mend without the pages' keys): the
        // message of an open sends the user to the repair, which this is.
        if (e.number() != err::Corrupt)
            throw;
        if (file.pagesRead && !file.corrected && schemaBeyondFirstPage(pages))
            throw DbError(err::Corrupt,
                          QStringLiteral("Ta naprawa nie może odczytać pliku bazy danych „%1”: uszkodzony jest spis "
                                         "jego tabel i indeksów (nagłówek i pierwsza strona są w porządku, ale strona, "
                                         "do której prowadzą, nie), więc nie wiadomo, gdzie leżą dane tabel. Plik "
                                         "pozostał bez zmian. Odtwórz bazę danych z kopii zapasowej.")
                              .arg(shown(path)),
                          e.detail(), e.engineCode());
        throw DbError(err::Corrupt,
                      QStringLiteral("Ta naprawa nie może odczytać pliku bazy danych „%1”: jego nagłówek albo "
                                     "pierwsza strona nie zgadzają się z resztą pliku. Plik pozostał bez zmian. "
                                     "Odtwórz bazę danych z kopii zapasowej.")
                          .arg(shown(path)),
                      e.detail(), e.engineCode());
    }
}

} // namespace platform::db::repair
