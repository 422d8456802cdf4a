#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

struct sqlite3;

namespace platform::db {

// Name of the Polish case-insensitive collation declared on text columns.
inline constexpr const char *kCollation = "PLCI";

// Registers Val, DateValue, LIKE (with the original wildcards) and the PLCI
// collation on a connection. Database::open does it; the wizard calls it too.
void registerFunctions(sqlite3 *db);

// Compares two texts without regard to case in Polish alphabetical order
// (a ą b c ć d e ę f g h i j k l ł m n ń o ó p q r s ś t u v w x y z ź ż).
// Returns <0, 0 or >0.
int polishCompare(QStringView a, QStringView b);

// The leading number of a text: blanks are skipped, reading stops at the
// first character that cannot continue a number; 0 when there is none.
// "12/2026" -> 12, " 7a" -> 7, "1.5x" -> 1.5. A whole number is returned as
// qlonglong, a fraction as double.
QVariant val(QStringView text);

// ISO ('YYYY-MM-DD', optionally followed by a time) or the Polish short date
// ('DD.MM.YYYY', also with '-' or '/') to 'YYYY-MM-DD'; a null string when
// the text is not a valid date.
QString dateValue(QStringView text);

// LIKE with the original wildcards: * any run, ? one character, # one digit,
// [abc] [a-z] [!abc] a set; case ignored for Polish letters too.
bool likeMatch(QStringView pattern, QStringView text);

} // namespace platform::db
