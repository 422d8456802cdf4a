/*
 * Builds a modal message box, swaps the captions of its standard buttons for Polish ones and
 * returns the button that closed it.
 */
#include "forms_common/filters/komunikat.h"

#include <QAbstractButton>

namespace forms_common {

QMessageBox::StandardButton FiltrKomunikat(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {
        {QMessageBox::Yes, "Tak"}, {QMessageBox::No, "Nie"},
        {QMessageBox::Cancel, "Anuluj"}, {QMessageBox::Ok, "OK"}};
    // button() gives null for a button the caller did not ask for, so only those present are
    // renamed; a standard button outside these four keeps Qt's caption.
    for (const auto &[button, caption] : captions)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(caption));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace forms_common
