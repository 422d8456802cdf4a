#pragma once

#include "platform/controls/datacontrol.h"
#include "platform/values/money.h"

#include <QLineEdit>
#include <optional>

namespace platform::controls {

// A number box: a value or none (Null), shown in Polish form ("1 234,56")
// with a fixed number of decimal places, typed with a comma or a point.
// The value is held exactly (ten-thousandths, as Money), never as a float.
//
// While the user types, the value follows every text that reads as a number
// within the limits, and the empty text gives Null; on leaving the box the
// text is shown again from the value (a half-typed or out-of-range text goes
// back to the last good value). A value whose text is longer than the box's
// maximum length shows as "#". valueChanged() is raised whenever the value
// changes, by the user or by the program; the change flag only by the user.
class WolNumber : public QLineEdit, public DataControl {
    Q_OBJECT
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)

public:
    // Shown decimal places: 0 to 4, or kGeneral for as many as the value has.
    static constexpr int kGeneral = -1;

    explicit WolNumber(QWidget *parent = nullptr);

    int decimals() const { return m_decimals; }
    // 0 makes a whole-number box: no decimals may be typed and value() is an
    // integer. Other settings give a Money value.
    void setDecimals(int decimals);
    // Limits of a typed value (none by default). A negative sign can be
    // typed only when the lower limit allows it.
    void setMinimum(std::optional<Money> minimum);
    void setMaximum(std::optional<Money> maximum);
    void setRange(qint64 minimum, qint64 maximum);
    // Blanks between thousands in the shown text (on by default; a year or
    // a month number goes without).
    void setGrouping(bool grouping);
    bool grouping() const { return m_grouping; }
    std::optional<Money> minimum() const { return m_min; }
    std::optional<Money> maximum() const { return m_max; }

    // Null, a qlonglong (decimals 0) or a platform::Money.
    QVariant value() const;
    // Accepts Null, integers, Money, a number text ("1 234,56", "12.5") and
    // doubles (read to four decimal places); anything unreadable gives Null.
    void setValue(const QVariant &value);
    std::optional<Money> money() const { return m_value; }
    // A value with more decimal places than the box shows is held as shown
    // (Money::format's rounding): 250,1250 in a box of two places shows and
    // holds 250,12.
    void setMoney(std::optional<Money> value);
    bool isNull() const { return !m_value.has_value(); }

    // The text as shown for a value (the box's own formatting).
    QString formatted(const Money &value) const;

    Kind controlKind() const override { return Kind::Number; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return value(); }
    void setDataValue(const QVariant &v) override { setValue(v); }
    QString dataText() const override { return text(); }
    void setDataText(const QString &t) override { setValue(t); }
    void clearData() override { setValue(QVariant()); }

signals:
    void valueChanged();
    void userEdited();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void notifyUserEdit() override { emit userEdited(); }

private:
    bool acceptable(const Money &value) const;
    void assign(std::optional<Money> value, bool fromUser);
    void showValue();
    void onTextEdited(const QString &text);
    std::optional<Money> parse(const QString &text) const;

    std::optional<Money> m_value;
    std::optional<Money> m_min;
    std::optional<Money> m_max;
    int m_decimals = 2;
    bool m_grouping = true;
    int m_showing = 0;
};

} // namespace platform::controls
