#pragma once

// Reading SQL text the program composes or keeps (select lists, sort
// orders, saved filters): where a list item ends and where a word stands
// outside quotes and brackets.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform::db {

// Walks `text` and calls `atTopLevel(i)` at each character outside quotes
// ('…', "…") and brackets ((…), […]) that neither opens nor closes one;
// stops at the first position where it returns true and returns that
// position, -1 when it never does. A closing bracket with none open counts
// as a character at the top level.
template <typename F>
qsizetype scanTopLevel(QStringView text, F atTopLevel)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(' || c == u'[') {
            ++depth;
        } else if ((c == u')' || c == u']') && depth > 0) {
            --depth;
        } else if (depth == 0 && atTopLevel(i)) {
            return i;
        }
    }
    return -1;
}

// Splits a list at the commas outside quotes and brackets. The items stand
// as written (blanks kept, an empty item kept), so "a, b" gives "a" and " b".
QStringList splitTopLevel(const QString &text);

} // namespace platform::db
