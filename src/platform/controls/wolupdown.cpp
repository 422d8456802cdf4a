/*
 * Keeps edits by the user apart from values set by code: typing and steps call markEdited(), while
 * setDataValue() does not.
 */
#include "platform/controls/wolupdown.h"

#include <QLineEdit>

namespace platform::controls {

WolUpDown::WolUpDown(QWidget *parent)
    : QSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { markEdited(); });
}

void WolUpDown::setMaxDigits(int digits)
{
    lineEdit()->setMaxLength(digits > 0 ? digits : 32767);
}

void WolUpDown::setDataValue(const QVariant &v)
{
    bool ok = false;
    const int n = v.isNull() ? minimum() : v.toString().trimmed().toInt(&ok);
    setValue(v.isNull() || ok ? n : minimum());
}

void WolUpDown::stepBy(int steps)
{
    const int before = value();
    QSpinBox::stepBy(steps);
    // A step at a limit leaves the value as it was, so no edit is reported.
    if (value() != before)
        markEdited();
}

} // namespace platform::controls
