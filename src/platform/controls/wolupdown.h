#pragma once

#include "platform/controls/datacontrol.h"

#include <QSpinBox>

namespace platform::controls {

// A whole number between limits with up and down arrows (a year, a number
// of copies, a margin in millimetres). It always holds a number; setting
// Null gives the lower limit. The change flag is set when the user types or
// steps.
class WolUpDown : public QSpinBox, public DataControl {
    Q_OBJECT

public:
    explicit WolUpDown(QWidget *parent = nullptr);

    // At most this many characters may be typed (0: no limit).
    void setMaxDigits(int digits);

    Kind controlKind() const override { return Kind::UpDown; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return value(); }
    void setDataValue(const QVariant &v) override;
    QString dataText() const override { return text(); }
    void setDataText(const QString &t) override { setDataValue(t); }
    void clearData() override {}

    void stepBy(int steps) override;

signals:
    void userEdited();

protected:
    void notifyUserEdit() override { emit userEdited(); }
};

} // namespace platform::controls
