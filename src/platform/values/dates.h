#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

namespace platform {

// Dates are stored as ISO text 'YYYY-MM-DD' (with ' HH:MM:SS' for a moment)
// and shown as the Polish short date 'DD.MM.YYYY'.
inline constexpr const char *kIsoDateFormat = "yyyy-MM-dd";
inline constexpr const char *kIsoDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
inline constexpr const char *kShortDateFormat = "dd.MM.yyyy";

QString toIsoDate(const QDate &date);               // null date -> ""
QString toIsoDateTime(const QDateTime &moment);     // null -> ""
QDate fromIsoDate(QStringView iso);                 // also accepts a trailing time; invalid -> null date
QString isoToShortDate(QStringView iso);            // "2026-12-14" -> "14.12.2026"; invalid -> ""
// Polish short date (DD.MM.YYYY, also '-' or '/', one-digit day and month,
// two-digit year in 1930-2029; or the digits alone, DDMMYYYY or DDMMYY)
// or ISO -> ISO; invalid -> "".
QString shortDateToIso(QStringView text);
QDate parseDate(QStringView text);                  // either form; invalid -> null date

int monthOf(QStringView iso);                       // 0 when invalid
int yearOf(QStringView iso);                        // 0 when invalid

} // namespace platform
