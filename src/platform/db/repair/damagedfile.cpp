#include "platform/db/repair/damagedfile.h"

#include "platform/db/database.h"
#include "platform/db/mappedread.h"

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

// Copies the first `size` bytes of the file at `path` as stored into `copy`.
void copyWholePages(const QString &path, qint64 size, TempCopy &copy)
{
    const auto unreadable = [&](int e) {
        return DbError(err::General, QStringLiteral("Nie można odczytać pliku bazy danych „%1”.").arg(shown(path)),
                       QString::fromLocal8Bit(std::strerror(e)));
    };
    // Read through the engine: a connection of this process may hold the
    // file's locks.
    EngineFile stored;
    if (const int e = stored.open(QFile::encodeName(path).constData()); e != 0)
        throw unreadable(e);
    qint64 at = stored.descriptor() >= 0 ? copy.copyFrom(stored.descriptor(), size) : 0;
    std::vector<char> buffer(1 << 20);
    while (at < size) {
        const qint64 n = stored.read(buffer.data(), std::min<qint64>(qint64(buffer.size()), size - at), at);
        if (n <= 0)
            throw unreadable(n < 0 ? errno : EIO);
        copy.write(buffer.data(), n);
        at += n;
    }
}

} // namespace

void rollBackCrashedChange(const QString &path, const QString &password)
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
        settle.open(path, o);
    } catch (const DbError &e) {
        if (e.engineCode() == SQLITE_READONLY_ROLLBACK)
            throw;
    }
}

void openDamaged(DamagedFile &file, const QString &path, const QString &password, const QString &targetPath,
                 QStringList &notes)
{
    StoredPages &pages = file.pages;
    file.pagesRead = pages.open(path, password, knownCipherPageSize(path));
    // A file shorter than its header says is read through a copy padded
    // with empty pages to that length (the engine refuses a file that
    // lacks pages): every page that is there is read, the missing ones are
    // damage like any other. The damaged file itself is never written.
    file.readPath = path;
    // A header that claims far more pages than the file holds (garbage, or
    // a file that is mostly gone) is not padded: the engine's check would
    // go through every page it claims.
    // The copy holds the pages as stored (an encrypted file's stay
    // encrypted, and are read under its password), empty ones only where
    // pages are missing: nothing of an encrypted file reaches the disk in
    // the clear.
    if (file.pagesRead && pages.cutShort() && pages.pageCount() <= pages.pagesPresent() * 64 + 262144) {
        file.padded.emplace(targetPath, path);
        copyWholePages(path, pages.pagesPresent() * pages.pageSize(), *file.padded);
        file.padded->extendTo(pages.pageCount() * pages.pageSize());
        file.readPath = file.padded->path();
        notes << QStringLiteral("Plik bazy danych jest krótszy, niż podaje jego nagłówek: brakuje stron: %1 z %2. "
                                "Odczytano strony, które są w pliku.")
                     .arg(pages.pageCount() - pages.pagesPresent())
                     .arg(pages.pageCount());
    }
    OpenOptions sourceOptions = maintenanceOptions(password, true, false);
    if (pages.encrypted())
        sourceOptions.cipherPageSize = pages.pageSize();
    file.source.open(file.readPath, sourceOptions);
}

} // namespace platform::db::repair
