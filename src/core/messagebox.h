#pragma once

// The icon and the buttons of a message or question (core::Komunikat,
// core::Rozmowa). Core links no widgets: the window layer shows them as the
// message box's own (core/forms/rozmowaokna.cpp), whose names and values
// these keep.

#include <QFlags>

namespace core {

struct MessageBox {
    enum Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4 };
    enum StandardButton {
        NoButton = 0x00000000,
        Ok = 0x00000400,
        Yes = 0x00004000,
        No = 0x00010000,
        Cancel = 0x00400000,
    };
    Q_DECLARE_FLAGS(StandardButtons, StandardButton)
};

} // namespace core

Q_DECLARE_OPERATORS_FOR_FLAGS(core::MessageBox::StandardButtons)
