#pragma once

#include <QPointer>
#include <QWidget>

namespace forms_common {

// Holds a widget's painting while several of its children change at once
// and lets it paint again (and repaints it) at the end of the scope.
// Painting held already by the widget itself stays held; held by an
// ancestor, it comes back with the ancestor's. (Restoring a saved "updates
// enabled" instead would hold a widget for good when the save was taken
// inside an ancestor's hold.)
class Bezodswiezania {
public:
    explicit Bezodswiezania(QWidget *widget)
        : m_widget(widget && !widget->testAttribute(Qt::WA_ForceUpdatesDisabled) ? widget : nullptr)
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(false);
    }
    ~Bezodswiezania()
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(true);
    }
    Bezodswiezania(const Bezodswiezania &) = delete;
    Bezodswiezania &operator=(const Bezodswiezania &) = delete;

private:
    QPointer<QWidget> m_widget;
};

} // namespace forms_common
