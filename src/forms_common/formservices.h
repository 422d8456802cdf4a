#pragma once

// Moving data between records (core/record.h) and controls, clearing a
// form, its change flags, and enabling controls in the program's one style.
//
// Controls. The routines know the standard Qt controls (QLineEdit,
// QComboBox, QListWidget, QCheckBox, QPlainTextEdit, QTextEdit, a QLabel
// named "img…" as an image) and the data-bound controls of
// platform::controls through their DataControl interface. A form's controls
// are its child widgets in creation order, nested ones included; the parts
// of a control and separate windows owned by the form are not among them.
//
// The data-bound controls keep their own change flag (isDataChanged), set
// when the user edits them. A standard control carries it as the boolean
// property "DataChanged": the routines below connect its user-edit signals
// the first time they meet it (FormDataTrack meets them all; an image's flag
// is only set by the program).
// The flag is kept by every standard control but the list box, and by the
// number, date, key combo, data list, button box and multi-line data
// controls; the other data controls take no part.

#include "core/record.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class QColor;
class QTabWidget;
class QWidget;

namespace core { class Rozmowa; }
namespace platform::controls { class WolDate; }

namespace platform::db {
class Database;
class RecordSet;
} // namespace platform::db

namespace forms_common {

// A field value for a control: Null -> an invalid QVariant (the empty text in
// a control); text types unchanged; yes/no -> 1 or 0; other types -> Polish
// text (date "14.12.2026", amount "1234,5", number "2,75"). Field types come
// from the table's properties. A failure is reported under
// "RstToText(<table>.<field>)" and gives an invalid QVariant.
QVariant RstToText(platform::db::Database &db, const QString &table,
                   const platform::db::RecordSet &rs, const QString &field);
// The same for a value of a known type (Counter, Long, Integer, Byte,
// Currency, Double, Date, DateTime, YesNo, Text, Memo, Binary).
QVariant ValueToText(const QVariant &value, const QString &type);

// Clears every data control of the form, in the form's control order: text
// boxes, combo boxes and multi-line boxes get the empty text, a list box no
// current row, a check box is unchecked; each data-bound control is cleared
// its own way (clearData); images are left alone.
void FormClear(QWidget *form);
// Sets the change flag of every data control of the form.
void FormDataChangedSet(QWidget *form, bool changed);
// Makes every standard control of the form follow the user's edits from
// now on (each is connected once), leaving the flags as they are: a form
// calls it before the user can type, so that the first edit counts.
void FormDataTrack(QWidget *form);
// True when any data control of the form has its change flag set.
bool FormDataChanged(QWidget *form);

// Enables or disables one control: a check box only changes its enabled
// state; other controls get the window or the "Kolor tla" background, the
// window-text colour and a tab stop only while enabled.
void ControlEnable(QWidget *control, bool enable);
// The focus to the first control after `po` in its window's tab order that
// Tab stops at (shown, enabled, a tab stop): the next field to fill after a
// picker opened from `po` has handed its choice over.
void FokusNastepny(QWidget *po);
// The keys to the field `pole`: the pages holding it made current (its tab
// shown), then the focus in it, or in the first field Tab stops at inside
// it (a page, a frame); nothing when it holds none. The field a message
// names gets the keys this way, so they never stay in a field the user
// cannot see.
void FokusPola(QWidget *pole);
// Alt and a tab's access letter show its page with the keys in its first
// field (FokusPola), or in the tab bar when the page has no field to type
// in: what is typed next never lands in a field of another page.
void ZakladkiZKlawiszami(QTabWidget *zakladki);
// A picker button that Tab stops at between two fields (a "..." beside a
// name) passes typing on: a printable key pressed on it (not Space, which
// presses it) moves the focus to the next field (FokusNastepny) and is typed
// there, so nothing typed after Tab is lost on the button.
void PiszDalej(QWidget *przycisk);
// The date boxes before a save or a filter: the first box of `okno` (in
// its window: the cells of a parameter grid included, separate windows
// owned by it not) whose text is no date is shown as wrong, brought into
// view (its tab page made current) and given the focus, and the user is
// told through `rozmowa`: "Nieprawidłowa data w polu „Data”: 31.02.2026."
// (the field as its label or accessible name calls it). False then: nothing
// may be saved or filtered on the box's old value. A box the window hides
// or disables is not checked (the user could not correct it; the window
// does not use it then).
bool DatyPoprawne(QWidget *okno, core::Rozmowa &rozmowa);
// The box of `okno` DatyPoprawne would report (null when none); changes
// nothing.
platform::controls::WolDate *DataBledna(QWidget *okno);
// The field name a message uses for `pole`: its accessible name, else the
// text of the label of the same window whose buddy it is (without the
// access-letter marker and a closing colon); "" when neither.
QString NazwaPola(QWidget *pole);

// The colour a colour value names (a system colour when the top bit is set,
// else 0x00BBGGRR).
QColor SystemColor(qint64 value);

// The value of `field` in the row after the current one, or, on the last
// row, in the row before it; invalid for a record set of one row. The
// current row stays the same.
QVariant RstNeighbourValue(platform::db::RecordSet &rs, const QString &field);

// Splits a period "3.2005" (month, point, year) into month and year. Null
// gives 0 and 0; a text without a month before a point (no point, or one
// at its start) leaves both outputs as they were, as does a month above 255
// or a year outside the 16-bit range its own output.
void OkresSplit(const QVariant &okres, quint8 &miesiac, qint16 &rok);

// Splits a path at its last separator ('/' or '\') into the folder without
// that separator and the file name.
void PathSplit(const QString &path, QString &folder, QString &file);

} // namespace forms_common
