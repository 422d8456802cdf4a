#pragma once

// FokusPowrot remembers the widget that has the focus when it is made and,
// when it ends, gives the focus back to it with its window active: a modal
// box or dialog returns the user to where they were, not to the window
// that owns the box. When no widget has the focus (a dialog over a window
// just shown, as the login at start-up), the active window, or else the
// owner's window, is made active again: the window manager may leave no
// window active when a dialog closes, and the keys would go nowhere.
// Message boxes, the error dialog and the conversation's dialogs use it:
//
//     const FokusPowrot fokus(owner);
//     box.exec();

#include <QPointer>
#include <QWidget>

namespace core {

class FokusPowrot {
public:
    explicit FokusPowrot(QWidget *wlasciciel = nullptr);
    ~FokusPowrot();
    FokusPowrot(const FokusPowrot &) = delete;
    FokusPowrot &operator=(const FokusPowrot &) = delete;

private:
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_okno;
};

} // namespace core
