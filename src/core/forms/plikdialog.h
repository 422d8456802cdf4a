#pragma once

// The file dialogs of the program (start folders: core/folderstartowy.h).

class QFileDialog;

namespace core {

// The detail columns of a file dialog (size, kind, date) wide enough for
// their texts; the name column takes the rest.
void PlikDialogKolumny(QFileDialog &dialog);

} // namespace core
