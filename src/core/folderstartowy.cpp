/*
 * Picks the folder a dialog opens in by trying candidates in order: the current value, the folder
 * of the requested kind, the home folder. The helpers return an empty string for a candidate they
 * refuse, and that empty string is what moves the search on to the next one. Nothing here creates
 * a folder.
 */
#include "core/folderstartowy.h"

#include "core/programsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace core {

namespace {

// The existing folder a path names: itself, or the folder of a file in it.
QString istniejacy(const QString &sciezka)
{
    if (sciezka.trimmed().isEmpty())
        return QString();
    const QString czysta = QDir::cleanPath(QDir::fromNativeSeparators(sciezka.trimmed()));
    const QFileInfo fi(czysta);
    // A relative path would be resolved against the process's current folder, so it is refused.
    if (!fi.isAbsolute())
        return QString();
    if (fi.isDir())
        return fi.absoluteFilePath();
    // One step up and no further: for /home/u/dane/nowa.mdb the file may be missing, but
    // /home/u/dane must exist. A file directly under the root gives an empty string.
    const QFileInfo folder(fi.absolutePath());
    return folder.isDir() && folder.absoluteFilePath() != QDir::rootPath() ? folder.absoluteFilePath() : QString();
}

QString systemowy(QStandardPaths::StandardLocation miejsce)
{
    const QString sciezka = QStandardPaths::writableLocation(miejsce);
    return !sciezka.isEmpty() && QFileInfo(sciezka).isDir() && sciezka != QDir::homePath() ? sciezka : QString();
}

} // namespace

QString FolderBazDomowy()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Wolvar Software/Bazy"));
}

QString FolderStartowy(RodzajFolderu rodzaj, const QString &biezacy)
{
    if (const QString f = istniejacy(biezacy); !f.isEmpty())
        return f;
    QString folder;
    switch (rodzaj) {
    case RodzajFolderu::Bazy:
        if (const QFileInfo baza(QDir::fromNativeSeparators(FolderBaza)); baza.isAbsolute() && baza.isDir())
            folder = baza.absoluteFilePath();
        else if (QFileInfo(FolderBazDomowy()).isDir())
            folder = FolderBazDomowy();
        break;
    case RodzajFolderu::Obrazy:
        folder = systemowy(QStandardPaths::PicturesLocation);
        break;
    case RodzajFolderu::Dokumenty:
        folder = systemowy(QStandardPaths::DocumentsLocation);
        break;
    case RodzajFolderu::Folder:
        break;
    }
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace core
