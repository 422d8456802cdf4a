/*
 * Sizes the columns of a Qt file dialog's detail view, when it has one.
 */
#include "core/forms/plikdialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace core {

void PlikDialogKolumny(QFileDialog &dialog)
{
    auto *widok = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!widok)
        return;
    QHeaderView *naglowek = widok->header();
    // Otherwise the last column would stretch too and share the spare width.
    naglowek->setStretchLastSection(false);
    naglowek->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i < naglowek->count(); ++i)
        naglowek->setSectionResizeMode(i, QHeaderView::ResizeToContents);
}

} // namespace core
