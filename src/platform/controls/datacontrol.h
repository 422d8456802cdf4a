#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

class QWidget;

namespace platform::controls {

// What every data control of a form offers, so the form services (record to
// control and back, clearing a form, the change flag) treat them alike.
//
// The change flag is set when the user edits the control and never by a
// change the program makes; the program sets and clears it at will (after
// loading or saving a record, or after handing a value in from elsewhere).
class DataControl {
public:
    enum class Kind { Combo, List, ListCheck, Param, Number, Date, Click, UpDown, MultiText, Color };

    virtual ~DataControl() = default;

    virtual Kind controlKind() const = 0;
    virtual QWidget *widget() = 0;

    // The control's value; a null QVariant when it holds none.
    virtual QVariant dataValue() const = 0;
    virtual void setDataValue(const QVariant &value) = 0;
    // The text the control shows for its value ("" for none).
    virtual QString dataText() const = 0;
    virtual void setDataText(const QString &text) = 0;
    // Empties the control the way clearing a form does: number boxes and
    // combos get no value, date and text boxes the empty text, a box with a
    // button no value and then the empty text; lists and the other controls
    // keep what they hold.
    virtual void clearData() = 0;

    bool isDataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }

protected:
    // A user's edit: sets the change flag and tells the control's listeners.
    void markEdited()
    {
        m_dataChanged = true;
        notifyUserEdit();
    }
    virtual void notifyUserEdit() = 0;

private:
    bool m_dataChanged = false;
};

// A control bound to a dictionary table by name ("SWGKO" for swgko), so the
// dictionary refresh reloads it after the table changed. An empty name binds
// the control to no dictionary.
class DictionaryControl {
public:
    virtual ~DictionaryControl() = default;

    const QString &slownik() const { return m_slownik; }
    void setSlownik(const QString &name) { m_slownik = name; }
    // True when the control carries this dictionary name (case ignored).
    bool isBoundTo(QStringView name) const;
    // Reloads what the control shows from its source: rows of a list or combo,
    // the combo cells of a parameter grid. Throws db::DbError when the query
    // fails; the control then keeps what it showed.
    virtual void refreshDictionary() = 0;

private:
    QString m_slownik;
};

// The data controls of a window in the order they were created, nested
// ones (inside frames, tabs, panels) included; controls inside another data
// control (the cell editors of a parameter grid) and separate windows owned
// by this one are not.
QList<DataControl *> dataControls(QWidget *window);
// The dictionary-bound controls of a window, in the same order.
QList<DictionaryControl *> dictionaryControls(QWidget *window);

// Whether two values are the same entry value: equal as values, or the same
// text (a register id read from the settings as "3" finds the entry 3).
// Null equals only Null.
bool sameValue(const QVariant &a, const QVariant &b);

} // namespace platform::controls
