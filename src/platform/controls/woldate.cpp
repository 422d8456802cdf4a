/*
 * Holds the date in m_date apart from the text in the box, since a half-typed text may not read as
 * a date. Typing, the calendar and the setters pass through assign(), which stores the date and
 * raises the signals; showValue() writes the text back from m_date where the short form is wanted.
 * setMarked() swaps palette and tool tip for a text that is no date, and m_showing keeps the text
 * showValue() writes from being read back as new input.
 */
#include "platform/controls/woldate.h"

#include "platform/values/dates.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QPainter>
#include <QPixmap>

namespace platform::controls {

namespace {

// A small calendar page for the button that opens the calendar.
QIcon calendarIcon(const QPalette &palette)
{
    QPixmap pix(14, 14);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    const QColor ink = palette.color(QPalette::Text);
    p.setPen(ink);
    p.setBrush(palette.color(QPalette::Base));
    p.drawRect(1, 2, 12, 11);
    p.fillRect(1, 2, 13, 3, palette.color(QPalette::Highlight));
    // Gives y 7, 9, 11 and x 3, 6, 9: three rows of three dashes.
    for (int y = 7; y <= 11; y += 2)
        for (int x = 3; x <= 11; x += 3)
            p.fillRect(x, y, 2, 1, ink);
    return QIcon(pix);
}

} // namespace

WolDate::WolDate(QWidget *parent)
    : QLineEdit(parent)
{
    // Ten characters fit the full short form, as in 14.12.2026; the validator below limits which
    // characters are typed, not their order.
    setMaxLength(10);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-/]*")), this));
    QAction *pick = addAction(calendarIcon(palette()), QLineEdit::TrailingPosition);
    pick->setToolTip(tr("Kalendarz"));
    connect(pick, &QAction::triggered, this, &WolDate::showCalendar);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.trimmed().isEmpty()) {
            setMarked(false);
            assign(QDate(), true);
            return;
        }
        const QDate d = parseDate(text.trimmed());
        if (d.isValid()) {
            setMarked(false);
            assign(d, true);
        } else {
            markEdited();   // half-typed: the value waits for the rest
        }
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        // isModified() leaves typed text to the handler above, and m_showing leaves out the text
        // showValue() writes.
        if (!m_showing && !isModified()) {   // a text set through QLineEdit itself
            setMarked(false);
            assign(parseDate(text.trimmed()), false);
        }
    });
}

void WolDate::assign(const QDate &date, bool fromUser)
{
    // An invalid date is stored as the null one, so going from none to none is no change.
    const QDate d = date.isValid() ? date : QDate();
    const bool changed = d != m_date;
    m_date = d;
    // The edit is marked even when the date stays the same, and before valueChanged() reaches its
    // listeners.
    if (fromUser)
        markEdited();
    if (changed)
        emit valueChanged();
}

void WolDate::showValue()
{
    ++m_showing;
    setText(dateText());
    --m_showing;
    setMarked(false);
}

bool WolDate::hasInvalidText() const
{
    const QString t = text().trimmed();
    return !t.isEmpty() && !parseDate(t).isValid();
}

void WolDate::markInvalidText()
{
    if (hasInvalidText())
        setMarked(true);
}

QString WolDate::invalidMessage() const
{
    return tr("Nieprawidłowa data: %1.").arg(text().trimmed());
}

// The colours of an invalid entry: dark red on light red, the palette the
// box had before given back when the mark goes.
void WolDate::setMarked(bool marked)
{
    // When the mark is already on, m_paletteBefore must not be overwritten with the red palette,
    // so only the tool tip follows the new text.
    if (marked == m_marked) {
        if (marked)
            setToolTip(invalidMessage());
        return;
    }
    m_marked = marked;
    if (marked) {
        m_paletteBefore = palette();
        QPalette p = m_paletteBefore;
        // The Disabled group keeps its own colours.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(g, QPalette::Base, QColor(0xFF, 0xD6, 0xD6));
            p.setColor(g, QPalette::Text, QColor(0x9C, 0x00, 0x06));
        }
        setPalette(p);
        setToolTip(invalidMessage());
    } else {
        setPalette(m_paletteBefore);
        setToolTip(QString());
    }
}

void WolDate::setDate(const QDate &date)
{
    // valueChanged() goes out before the text is rewritten, so a listener should read date(), not
    // text(). Setting the same date raises nothing but still rewrites the text and drops a mark.
    assign(date, false);
    showValue();
}

void WolDate::setValue(const QVariant &value)
{
    if (value.isNull())
        setDate(QDate());
    else if (value.typeId() == QMetaType::QDate)
        setDate(value.toDate());
    else if (value.typeId() == QMetaType::QDateTime)
        setDate(value.toDateTime().date());
    else
        setDate(parseDate(value.toString().trimmed()));
}

QString WolDate::dateText() const
{
    return m_date.isValid() ? m_date.toString(QLatin1String(kShortDateFormat)) : QString();
}

void WolDate::setDateText(const QString &text)
{
    setDate(parseDate(text.trimmed()));
}

void WolDate::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Opening a popup such as the calendar is not leaving the box, so a half-typed text is not
    // judged yet.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // A text that is no date stays for the user to correct.
    if (hasInvalidText())
        setMarked(true);
    else
        showValue();
}

void WolDate::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void WolDate::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) {
            m_calendar->hide();
            // assign() leaves the text alone, so showValue() must follow; it also drops the mark
            // of a wrong text the pick replaces.
            assign(d, true);
            showValue();
            setFocus(Qt::PopupFocusReason);
        });
        // activated() alone needs a double click or Enter; forwarding clicked() lets one click
        // pick a day.
        connect(m_calendar, &QCalendarWidget::clicked, m_calendar, &QCalendarWidget::activated);
    }
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

} // namespace platform::controls
