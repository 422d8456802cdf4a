/*
 * Wraps a plain text editor so that text over the limit is cut and user edits set the change flag,
 * while setText() raises m_program to stay out of both.
 */
#include "platform/controls/wolmultitext.h"

#include <QTextCursor>

namespace platform::controls {

WolMultiText::WolMultiText(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_program)
            return;
        // Inserting X after "ab" in "abcde" with limit 5 gives "abXcd", cursor still at 3;
        // setPlainText alone would move it to the start.
        if (m_maxLength > 0 && toPlainText().size() > m_maxLength) {
            ++m_program;
            QTextCursor cursor = textCursor();
            const int pos = qMin(cursor.position(), m_maxLength);
            setPlainText(toPlainText().left(m_maxLength));
            cursor = textCursor();
            cursor.setPosition(pos);
            setTextCursor(cursor);
            --m_program;
        }
        markEdited();
    });
}

void WolMultiText::setText(const QString &text)
{
    ++m_program;
    setPlainText(m_maxLength > 0 ? text.left(m_maxLength) : text);
    --m_program;
}

} // namespace platform::controls
