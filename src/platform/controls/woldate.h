#pragma once

#include "platform/controls/datacontrol.h"

#include <QDate>
#include <QLineEdit>
#include <QPalette>

class QCalendarWidget;

namespace platform::controls {

// A date box: a date or none, shown as the Polish short date (14.12.2026).
// It reads what the date helpers read: one-digit day and month, "-" or "/"
// between them, a two-digit year, the digits alone ("15122026", "151226"),
// or an ISO date. Alt+Down, F4 or the
// button at its right open a calendar.
//
// While the user types, the value follows every text that is a whole date,
// and the empty text gives none; on leaving the box a date is shown again in
// the short form. A text that is no date ("31.02.2026", "14.12") is never
// replaced: it stays as typed, so the user can correct it, and the box shows
// it as wrong (the colours of an invalid entry and a tool tip) until it
// reads as a date or the program sets a value. Meanwhile value() is the last
// good date and must not be used: the windows check hasInvalidText() before
// saving or filtering and tell the user (invalidMessage()).
// valueChanged() is raised whenever the value changes; the change flag only
// by the user.
class WolDate : public QLineEdit, public DataControl {
    Q_OBJECT

public:
    explicit WolDate(QWidget *parent = nullptr);

    // The date; a null QDate for none.
    QDate date() const { return m_date; }
    void setDate(const QDate &date);
    // A QDate, or Null for none.
    QVariant value() const { return m_date.isValid() ? QVariant(m_date) : QVariant(); }
    // Accepts Null, a QDate or QDateTime, or a text in either form.
    void setValue(const QVariant &value);
    // The short date of the value ("" for none).
    QString dateText() const;
    // "" clears; a text that is no date clears too.
    void setDateText(const QString &text);

    // True when the box holds a text that is no date (typed, left or not).
    bool hasInvalidText() const;
    // True while the box shows its text as wrong (after the user left it,
    // or after markInvalidText()).
    bool isMarkedInvalid() const { return m_marked; }
    // Shows a text that is no date as wrong now (a check before a save,
    // while the focus may still be in the box); nothing for a good text.
    void markInvalidText();
    // "Nieprawidłowa data: 31.02.2026." for the text as it stands.
    QString invalidMessage() const;

    Kind controlKind() const override { return Kind::Date; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return value(); }
    void setDataValue(const QVariant &v) override { setValue(v); }
    QString dataText() const override { return dateText(); }
    void setDataText(const QString &t) override { setDateText(t); }
    void clearData() override { setDateText(QString()); }

    // Opens the calendar under the box (the user's way to pick a date).
    void showCalendar();

signals:
    void valueChanged();
    void userEdited();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void notifyUserEdit() override { emit userEdited(); }

private:
    void assign(const QDate &date, bool fromUser);
    void showValue();
    void setMarked(bool marked);

    QDate m_date;
    bool m_marked = false;
    QPalette m_paletteBefore;   // the palette the mark replaced
    int m_showing = 0;
    QCalendarWidget *m_calendar = nullptr;
};

} // namespace platform::controls
