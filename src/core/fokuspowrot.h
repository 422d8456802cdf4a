#pragma once

// FokusPowrot remembers the widget that has the focus when it is made and,
// when it ends, gives the focus back to it with its window active: a modal
// box or dialog returns the user to where they were, not to the window
// that owns the box. Message boxes and the error dialog use it:
//
//     const FokusPowrot fokus;
//     box.exec();

#include <QPointer>
#include <QWidget>

namespace core {

class FokusPowrot {
public:
    FokusPowrot();
    ~FokusPowrot();
    FokusPowrot(const FokusPowrot &) = delete;
    FokusPowrot &operator=(const FokusPowrot &) = delete;

private:
    QPointer<QWidget> m_widget;
};

} // namespace core
