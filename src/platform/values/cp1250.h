#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace platform {

// The Windows-1250 (Central European) code page, which the suite's files
// ("Errormsg.txt", an "Error.log" of older versions), its stored passwords,
// imported text files and the exports in that code page use. Written out here once, so the
// result never depends on which converters the Qt build carries.

// Code of a character in Windows-1250; 63 ('?') when the code page has none.
int Cp1250Code(QChar ch);
// The character of a Windows-1250 code (0 to 255); U+FFFD for the five codes
// the code page leaves undefined.
QChar Cp1250Char(int code);

QByteArray ToCp1250(const QString &text);        // unrepresentable characters -> '?'
QString FromCp1250(const QByteArray &bytes);

} // namespace platform
