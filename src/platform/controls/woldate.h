#pragma once

#include "platform/controls/datacontrol.h"

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace platform::controls {

// A date box: a date or none, shown as the Polish short date (14.12.2026).
// It reads what the date helpers read: one-digit day and month, "-" or "/"
// between them, a two-digit year, the digits alone ("15122026", "151226"),
// or an ISO date. Alt+Down, F4 or the
// button at its right open a calendar.
//
// While the user types, the value follows every text that is a whole date,
// and the empty text gives none; on leaving the box the text is shown again
// from the value (a half-typed date goes back to the last good one).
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

    QDate m_date;
    int m_showing = 0;
    QCalendarWidget *m_calendar = nullptr;
};

} // namespace platform::controls
