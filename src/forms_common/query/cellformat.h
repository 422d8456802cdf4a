#pragma once

// Texts of grid cells. The grid shows a value in its column's format
// (displayText); copying rows and finding text use its plain text
// (plainText): the value as it is stored, turned into text the Polish way
// without the grid's formatting (money "1234,50", dates "14.12.2026",
// Yes/No "Tak"/"Nie", a Null an empty text).

#include "forms_common/query/listquery.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform::db { class Statement; }

namespace forms::grid {

// One value as SQLite holds it, without a copy.
struct CellValue {
    enum Type { Null, Integer, Real, Text } type = Null;
    qint64 integer = 0;
    double real = 0;
    const char *text = nullptr;   // UTF-8, `bytes` long
    int bytes = 0;

    // A column of the statement's current row; valid until its next step.
    static CellValue fromColumn(const platform::db::Statement &stmt, int index);
};

// Appends the plain text of a value as UTF-8.
void appendPlainText(ColumnFormat format, const CellValue &value, QByteArray &out);
// Appends the plain text cleaned for a copied cell: CR LF, then LF CR, then
// a full point before CR (the point too), then every tab become one blank,
// each replacement over the text the one before left ("x.\r\ny" gives
// "x. y"); a lone CR or LF stays.
void appendCleanText(ColumnFormat format, const CellValue &value, QByteArray &out);

QString plainText(ColumnFormat format, const QVariant &value);
QString displayText(ColumnFormat format, const QVariant &value);
// Right-aligned formats (numbers and money).
bool isNumeric(ColumnFormat format);

// The characters a plain text of this format can hold; empty when any.
QString plainAlphabet(ColumnFormat format);

// Cleans a copied cell's text (see appendCleanText).
QString cleanCellText(const QString &text);

} // namespace forms::grid
