#pragma once

// Where a file or folder dialog starts: where the user's files are, never
// the root folder or the folder the program was started from.

#include <QString>

namespace core {

enum class RodzajFolderu {
    Bazy,       // databases: "Folder baza", else the databases folder beside the demo company's
    Obrazy,     // pictures: the home folder's pictures
    Dokumenty,  // other files: the home folder's documents
    Folder,     // a folder being chosen: the home folder
};

// The folder of `biezacy` (the field's value: a folder, or a file whose
// folder exists) when it is an absolute path that exists; else the folder
// of the kind that exists; else the home folder.
QString FolderStartowy(RodzajFolderu rodzaj, const QString &biezacy = QString());

// The databases folder beside the demo company's: "Wolvar Software/Bazy" in
// the user's data folder ($XDG_DATA_HOME, by default ~/.local/share).
QString FolderBazDomowy();

} // namespace core
