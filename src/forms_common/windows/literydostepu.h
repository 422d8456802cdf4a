#pragma once

// Each window gives an access letter to one control only. Should a letter
// still reach several controls of one window (a page added beside a field
// of the same letter), each press of the letter moves the focus to the
// next of them in the window's tab order, from the control that has the
// focus, and presses none (a button or check box is then pressed with Space, a tab
// page shown). A letter only one control has works as Qt makes it work: a
// button is pressed, a label gives the focus to its buddy.
//
// An Alt+letter that no control of the window has types nothing into the
// focused box (nor chooses in a list by that letter).
//
// The main window is left to its own rule (the active list window's letter
// wins over the menu bar's).

#include <QKeySequence>
#include <QList>

class QWidget;

namespace forms_common {

// Turns the rule on for the whole program (once; later calls do nothing).
// The window registry calls it for every window that joins it.
void LiteryDostepuWlacz();

// The controls of `okno` that the access letter `klawisz` (Alt+letter)
// reaches, in the window's tab order from its first control: buttons and
// check boxes with that letter, the buddies of labels with it, and tab bars
// with a page of that letter. Only the ones shown and enabled.
QList<QWidget *> CeleLitery(QWidget *okno, const QKeySequence &klawisz);

} // namespace forms_common
