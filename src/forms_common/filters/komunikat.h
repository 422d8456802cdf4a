#pragma once

#include <QMessageBox>
#include <QString>

namespace forms_common {

// A message box of the filter dialogs with Polish button texts.
QMessageBox::StandardButton FiltrKomunikat(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

} // namespace forms_common
