#include "platform/db/repair/damagedfile.h"

#include "platform/db/database.h"

namespace platform::db::repair {

using namespace maint;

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
    if (file.pagesRead && pages.cutShort() && pages.pageCount() <= pages.pagesPresent() * 64 + 262144) {
        file.padded.emplace(targetPath, path);
        for (qint64 n = 1; n <= pages.pagesPresent(); ++n) {
            const std::optional<QByteArray> page = pages.page(n);
            file.padded->write(page ? page->constData() : QByteArray(pages.pageSize(), '\0').constData(),
                               pages.pageSize());
        }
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
