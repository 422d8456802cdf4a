/*
 * Joins a line edit and a button into one control and turns their signals into its own. Typing
 * runs markEdited, which sets the change flag and emits userEdited, while textChanged reports
 * typed and programmed changes alike. Neither touches the stored value.
 */
#include "platform/controls/wolclick.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace platform::controls {

WolClick::WolClick(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QPushButton(QStringLiteral("..."), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // In a dialog, an auto-default button could be pressed by Enter typed in the text box.
    m_button->setAutoDefault(false);
    // Sets the same text again so that the width is computed for the initial caption too.
    setButtonText(m_button->text());
    m_button->setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_edit);
    setFocusPolicy(m_edit->focusPolicy());
    connect(m_button, &QPushButton::clicked, this, &WolClick::buttonClicked);
    // textEdited is not emitted by setText, which keeps programmed changes out of the flag.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { markEdited(); });
    connect(m_edit, &QLineEdit::textChanged, this, &WolClick::textChanged);
}

QString WolClick::text() const { return m_edit->text(); }
void WolClick::setText(const QString &text) { m_edit->setText(text); }
QString WolClick::buttonText() const { return m_button->text(); }

void WolClick::setButtonText(const QString &text)
{
    m_button->setText(text);
    // As wide as its text ("..." stays a small button).
    const int width = m_button->fontMetrics().horizontalAdvance(text) + 16;
    // The edit's height is the lower limit, so a short caption still gives a roughly square
    // button.
    m_button->setFixedWidth(qMax(width, m_edit->sizeHint().height()));
}

void WolClick::setTextEditable(bool editable) { m_edit->setReadOnly(!editable); }
bool WolClick::textEditable() const { return !m_edit->isReadOnly(); }
void WolClick::setMaxLength(int length) { m_edit->setMaxLength(length); }

} // namespace platform::controls
