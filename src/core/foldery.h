#pragma once

// Where an installation keeps the files it shares with every user.

#include <QStringList>

namespace core {

// The folders an installation keeps its shared files in (the error
// descriptions, the manual), first found first: "pelikor" in $XDG_DATA_HOME
// and in each of $XDG_DATA_DIRS, then the "share/pelikor" of the prefix the
// program runs from.
QStringList FolderyDanych();

} // namespace core
