#include "platform/controls/wolnumber.h"

#include <QFocusEvent>
#include <QValidator>

namespace platform::controls {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// Lets through only what can become a number of the box: digits, blanks,
// one decimal separator with at most `decimals` digits after it, a leading
// minus where negatives are allowed, nothing above the upper limit.
class NumberValidator : public QValidator {
public:
    explicit NumberValidator(WolNumber *box) : QValidator(box), m_box(box) {}

    State validate(QString &input, int &) const override
    {
        if (input.trimmed().isEmpty())
            return Acceptable;
        const bool negativesAllowed = !m_box->minimum() || m_box->minimum()->raw() < 0;
        int separators = 0;
        int decimalDigits = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c.isDigit()) {
                if (separators)
                    ++decimalDigits;
            } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
                ++separators;
            } else if (c == QLatin1Char('-')) {
                if (!negativesAllowed || !input.left(i).trimmed().isEmpty())
                    return Invalid;
            } else if (!isBlank(c)) {
                return Invalid;
            }
        }
        const int maxDecimals = m_box->decimals() == WolNumber::kGeneral ? 4 : m_box->decimals();
        if (separators > 1 || decimalDigits > maxDecimals || (separators && maxDecimals == 0))
            return Invalid;
        const std::optional<Money> v = Money::parse(input);
        if (!v)
            return Intermediate;
        if (m_box->maximum() && *v > *m_box->maximum() && v->raw() > 0)
            return Invalid;
        if (m_box->minimum() && *v < *m_box->minimum())
            return Intermediate;
        return Acceptable;
    }

private:
    WolNumber *m_box;
};

} // namespace

WolNumber::WolNumber(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberValidator(this));
    connect(this, &QLineEdit::textEdited, this, &WolNumber::onTextEdited);
    // A text set by the program through QLineEdit itself is read as a value.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_showing)
            return;
        if (!isModified())   // the user's typing is read in onTextEdited
            assign(parse(text), false);
    });
}

void WolNumber::setDecimals(int decimals)
{
    m_decimals = decimals < 0 ? kGeneral : qMin(decimals, 4);
    showValue();
}

void WolNumber::setMinimum(std::optional<Money> minimum) { m_min = minimum; }
void WolNumber::setMaximum(std::optional<Money> maximum) { m_max = maximum; }

void WolNumber::setRange(qint64 minimum, qint64 maximum)
{
    m_min = Money::fromUnits(minimum);
    m_max = Money::fromUnits(maximum);
}

std::optional<Money> WolNumber::parse(const QString &text) const
{
    return Money::parse(text);
}

bool WolNumber::acceptable(const Money &value) const
{
    return !(m_min && value < *m_min) && !(m_max && value > *m_max);
}

QVariant WolNumber::value() const
{
    if (!m_value)
        return {};
    if (m_decimals == 0)
        return qlonglong(m_value->raw() / Money::kScale);
    return QVariant::fromValue(*m_value);
}

void WolNumber::setValue(const QVariant &value)
{
    std::optional<Money> v;
    if (value.isNull()) {
        v.reset();
    } else if (value.metaType() == QMetaType::fromType<Money>()) {
        v = value.value<Money>();
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            v = Money::fromUnits(value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            v = Money::parse(QString::number(value.toDouble(), 'f', 4));
            break;
        default:
            v = Money::parse(value.toString());
            break;
        }
    }
    setMoney(v);
}

void WolNumber::setMoney(std::optional<Money> value)
{
    // The box holds what it shows: a value with more places than the box
    // has is held as shown, rounded as Money::format rounds (an exact half
    // to the even neighbour), so what is read back or saved is the figure
    // on the screen.
    if (value && m_decimals != kGeneral && m_decimals < 4)
        value = Money::parse(value->format(m_decimals));
    assign(value, false);
    showValue();
}

void WolNumber::assign(std::optional<Money> value, bool fromUser)
{
    const bool changed = value != m_value;
    m_value = value;
    if (fromUser)
        markEdited();
    if (changed)
        emit valueChanged();
}

void WolNumber::setGrouping(bool grouping)
{
    m_grouping = grouping;
    showValue();
}

QString WolNumber::formatted(const Money &value) const
{
    QString text = value.format(m_decimals == kGeneral ? 4 : m_decimals);
    if (m_decimals == kGeneral && text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    if (!m_grouping)
        text.remove(QLatin1Char(' '));
    return text;
}

void WolNumber::showValue()
{
    QString text = m_value ? formatted(*m_value) : QString();
    if (text.size() > maxLength())
        text = QString(qMax(1, qMin(maxLength(), 3)), QLatin1Char('#'));   // does not fit
    ++m_showing;
    setText(text);
    --m_showing;
}

void WolNumber::onTextEdited(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        assign(std::nullopt, true);
        return;
    }
    const std::optional<Money> v = parse(text);
    if (v && acceptable(*v))
        assign(v, true);
    else
        markEdited();   // half-typed: the value waits for the rest
}

void WolNumber::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        showValue();
}

} // namespace platform::controls
