/*
 * Works out where the program writes its files and prepares those places. The work folder is
 * chosen afresh on each call from the setting, the cache folder and the temporary folder; the mail
 * folder is a path below it, so both follow a changed setting at once. FolderPrywatny creates and
 * checks the folders that must belong to one user, while PocztaUsunStare clears old mail entries.
 */
#include "core/foldery.h"

#include "core/programsettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

const QString kNazwa = QStringLiteral("pelikor");

QString pokaz(const QString &folder)
{
    return QDir::toNativeSeparators(folder);
}

// True when `sciezka` and, for a folder (never followed through a link),
// everything in it was last changed before `granica`.
bool starszeNiz(const QString &sciezka, const QDateTime &granica)
{
    const QFileInfo info(sciezka);
    // An entry changed exactly at the limit counts as new: with a limit of 12:00:00, a file of
    // 12:00:00 stays and one of 11:59:59 may go.
    if (info.lastModified() >= granica)
        return false;
    if (!info.isDir() || info.isSymLink())
        return true;
    QDirIterator it(sciezka, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // One recent entry at any depth keeps the whole folder, so a mail's attachments are removed
    // together or not at all.
    while (it.hasNext())
        if (QFileInfo(it.next()).lastModified() >= granica)
            return false;
    return true;
}

bool usun(const QString &sciezka)
{
    const QFileInfo info(sciezka);
    // removeRecursively is kept for real folders. A link to a folder goes to QFile::remove, which
    // drops the link and leaves the files it points to.
    if (info.isDir() && !info.isSymLink())
        return QDir(sciezka).removeRecursively();
    return QFile::remove(sciezka);
}

} // namespace

bool FolderPrywatny(const QString &folder, QString *blad)
{
    auto odmowa = [&](const QString &tekst) {
        if (blad)
            *blad = tekst;
        return false;
    };
    if (folder.isEmpty() || !QFileInfo(folder).isAbsolute())
        return odmowa(QStringLiteral("Nieprawidłowa nazwa folderu: %1.").arg(pokaz(folder)));
    const QByteArray nazwa = QFile::encodeName(folder);
    const QFileInfo info(folder);
    // exists() is false for a link whose target is missing, hence the second test: such a link
    // skips creation and is refused by the lstat check below.
    if (!info.exists() && !info.isSymLink()) {
        QDir().mkpath(info.absolutePath());
        // EEXIST is not a failure: another process may have made the folder since the test above.
        // Whoever made it, the checks below decide whether it is accepted.
        if (::mkdir(nazwa.constData(), 0700) != 0 && errno != EEXIST)
            return odmowa(QStringLiteral("Nie można utworzyć folderu %1: %2.")
                              .arg(pokaz(folder), QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat st {};
    // Only a real folder of this user, never a link someone else laid there.
    if (::lstat(nazwa.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return odmowa(QStringLiteral("Folder %1 nie należy do bieżącego użytkownika lub nie jest folderem.")
                          .arg(pokaz(folder)));
    // chmod follows links, so it must come after lstat has shown a real folder of this user. A
    // folder found with mode 0755 differs from 0700 and is narrowed; one already at 0700 is not
    // touched.
    if ((st.st_mode & 07777) != 0700 && ::chmod(nazwa.constData(), 0700) != 0)
        return odmowa(QStringLiteral("Nie można ograniczyć dostępu do folderu %1: %2.")
                          .arg(pokaz(folder), QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

bool FolderZapisywalny(const QString &folder)
{
    // Making a file in a folder takes both write and search permission, so W_OK alone would not
    // do.
    return !folder.isEmpty() && QFileInfo(folder).isDir()
        && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString FolderRoboczyBiezacy()
{
    const QString ustawiony = QDir::fromNativeSeparators(FolderRoboczy.trimmed());
    // A folder set by the user is taken as it is, without FolderPrywatny, so its permissions are
    // not changed.
    if (!ustawiony.isEmpty() && QFileInfo(ustawiony).isAbsolute() && QFileInfo(ustawiony).isDir())
        return QDir::cleanPath(ustawiony);

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString domyslny = cache.isEmpty() ? QString() : QDir(cache).filePath(kNazwa);
    if (!domyslny.isEmpty() && FolderPrywatny(domyslny))
        return domyslny;
    // No usable cache folder: a folder of this user's id in the system's
    // temporary folder (a user name may be missing or shared; the id is not).
    const QString tymczasowy =
        QDir(QDir::tempPath()).filePath(kNazwa + QLatin1Char('-') + QString::number(::getuid()));
    if (FolderPrywatny(tymczasowy))
        return tymczasowy;
    // Neither folder could be prepared, yet callers still get a path that is not empty: the cache
    // one if it could be named, else the temporary one.
    return domyslny.isEmpty() ? tymczasowy : domyslny;
}

QString FolderPoczty()
{
    return QDir(FolderRoboczyBiezacy()).filePath(QStringLiteral("poczta"));
}

int PocztaUsunStare(const QDateTime &granica)
{
    int usuniete = 0;
    const QDir::Filters filtr = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QDir poczta(FolderPoczty());
    const QFileInfo folderPoczty(poczta.path());
    // If the mail folder itself is a link it is not cleaned, since that would delete files in
    // whatever place it points to.
    if (folderPoczty.isDir() && !folderPoczty.isSymLink())
        for (const QFileInfo &wpis : poczta.entryInfoList(filtr))
            if (starszeNiz(wpis.filePath(), granica) && usun(wpis.filePath()))
                ++usuniete;
    const QDir roboczy(FolderRoboczyBiezacy());
    for (const QFileInfo &wpis : roboczy.entryInfoList({QStringLiteral("pelikor-poczta-*")}, QDir::Dirs | QDir::Hidden))
        if (!wpis.isSymLink() && starszeNiz(wpis.filePath(), granica) && usun(wpis.filePath()))
            ++usuniete;
    return usuniete;
}

QString ErrorLogPath()
{
    const QString folder = FolderZapisywalny(FolderPakiet) ? FolderPakiet : FolderDanychProgramu();
    return QDir(folder).filePath(QStringLiteral("Error.log"));
}

QString FolderDanychProgramu()
{
    const QString dane = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QDir(dane.isEmpty() ? QDir::homePath() : dane).filePath(kNazwa);
    // The result is not examined; the path is returned either way, and a later write shows whether
    // the folder is there.
    QDir().mkpath(folder);
    return folder;
}

} // namespace core
