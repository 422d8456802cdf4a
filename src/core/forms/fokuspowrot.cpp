/*
 * Remembers the focused widget and its window when constructed and gives the focus back when
 * destroyed, so the object's lifetime must span whatever takes the focus.
 */
#include "core/forms/fokuspowrot.h"

#include <QApplication>

namespace core {

FokusPowrot::FokusPowrot(QWidget *wlasciciel) : m_widget(QApplication::focusWidget())
{
    if (m_widget)
        m_okno = m_widget->window();
    else if (QApplication::activeWindow())
        m_okno = QApplication::activeWindow();
    else if (wlasciciel)
        m_okno = wlasciciel->window();
}

FokusPowrot::~FokusPowrot()
{
    // Without a visible widget only the window is brought forward, and not while a modal dialog is
    // open.
    if (!m_widget || !m_widget->isVisible()) {
        if (m_okno && m_okno->isVisible() && !QApplication::activeModalWidget()
            && QApplication::activeWindow() != m_okno) {
            m_okno->raise();
            m_okno->activateWindow();
        }
        return;
    }
    QWidget *okno = m_widget->window();
    if (QApplication::activeWindow() != okno)
        okno->activateWindow();
    m_widget->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace core
