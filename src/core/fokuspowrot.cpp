/*
 * Holds the focused widget through a guarded pointer, so a widget deleted or hidden in the
 * meantime is left alone at the end.
 */
#include "core/fokuspowrot.h"

#include <QApplication>

namespace core {

FokusPowrot::FokusPowrot() : m_widget(QApplication::focusWidget()) {}

FokusPowrot::~FokusPowrot()
{
    if (!m_widget || !m_widget->isVisible())
        return;
    QWidget *okno = m_widget->window();
    if (QApplication::activeWindow() != okno)
        okno->activateWindow();
    m_widget->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace core
