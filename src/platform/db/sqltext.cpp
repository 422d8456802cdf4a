/*
 * Cuts a list at its top-level commas; the rest after the last comma is always an item, so empty
 * text gives one.
 */
#include "platform/db/sqltext.h"

namespace platform::db {

QStringList splitTopLevel(const QString &text)
{
    QStringList items;
    qsizetype start = 0;
    scanTopLevel(text, [&](qsizetype i) {
        if (text[i] == u',') {
            items << text.mid(start, i - start);
            start = i + 1;
        }
        return false;
    });
    items << text.mid(start);
    return items;
}

} // namespace platform::db
