#include "platform/values/dates.h"

#include <QDateTime>
#include <QTime>

namespace platform {

namespace {

bool allDigits(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return !s.isEmpty();
}

int toInt(QStringView s)
{
    int v = 0;
    for (const QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

// A time after a date: "HH:MM", "HH:MM:SS", optionally with milliseconds.
bool isTime(QStringView s)
{
    const QString t = s.toString();
    for (const char *f : {"H:mm", "H:mm:ss", "H:mm:ss.zzz"})
        if (QTime::fromString(t, QLatin1String(f)).isValid())
            return true;
    return false;
}

// Splits "date[ time]" (or "dateTtime"), checking the time; false when the
// text after the date is not a time.
bool splitOffTime(QStringView text, QStringView &date)
{
    text = text.trimmed();
    qsizetype cut = text.indexOf(QLatin1Char(' '));
    if (cut < 0)
        cut = text.indexOf(QLatin1Char('T'));
    if (cut < 0) {
        date = text;
        return true;
    }
    date = text.left(cut);
    return isTime(text.mid(cut + 1).trimmed());
}

// Three runs of digits separated by one and the same separator.
bool splitThree(QStringView s, QChar sep, QStringView (&parts)[3])
{
    const qsizetype a = s.indexOf(sep);
    if (a < 0)
        return false;
    const qsizetype b = s.indexOf(sep, a + 1);
    if (b < 0 || s.indexOf(sep, b + 1) >= 0)
        return false;
    parts[0] = s.left(a);
    parts[1] = s.mid(a + 1, b - a - 1);
    parts[2] = s.mid(b + 1);
    return allDigits(parts[0]) && allDigits(parts[1]) && allDigits(parts[2]);
}

int fullYear(QStringView digits)
{
    int year = toInt(digits);
    if (digits.size() == 2)
        year += year < 30 ? 2000 : 1900;
    return year;
}

// Polish short date: day and month of one or two digits, year of four, or of
// two read in the window 1930-2029 (as the system's short date was read:
// "26" is 2026, "85" is 1985). Typed without separators it is the digits
// alone, two for the day, two for the month and the year of four or two
// ("15122026", "151226").
QDate fromShortDate(QStringView s)
{
    if ((s.size() == 8 || s.size() == 6) && allDigits(s))
        return QDate(fullYear(s.mid(4)), toInt(s.mid(2, 2)), toInt(s.left(2)));
    for (const QChar sep : {QLatin1Char('.'), QLatin1Char('-'), QLatin1Char('/')}) {
        QStringView p[3];
        if (!splitThree(s, sep, p))
            continue;
        if (p[0].size() > 2 || p[1].size() > 2 || (p[2].size() != 2 && p[2].size() != 4))
            return {};
        return QDate(fullYear(p[2]), toInt(p[1]), toInt(p[0]));
    }
    return {};
}

} // namespace

QString toIsoDate(const QDate &date)
{
    return date.isValid() ? date.toString(QLatin1String(kIsoDateFormat)) : QString();
}

QString toIsoDateTime(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(QLatin1String(kIsoDateTimeFormat)) : QString();
}

QDate fromIsoDate(QStringView iso)
{
    QStringView date;
    if (!splitOffTime(iso, date))
        return {};
    QStringView p[3];
    if (!splitThree(date, QLatin1Char('-'), p) || p[0].size() != 4 || p[1].size() != 2
        || p[2].size() != 2)
        return {};
    return QDate(toInt(p[0]), toInt(p[1]), toInt(p[2]));
}

QString isoToShortDate(QStringView iso)
{
    const QDate d = fromIsoDate(iso);
    return d.isValid() ? d.toString(QLatin1String(kShortDateFormat)) : QString();
}

QDate parseDate(QStringView text)
{
    QStringView date;
    if (!splitOffTime(text, date))
        return {};
    // Four digits first means the ISO order (typed, so month and day may
    // have one digit); anything else is the Polish one.
    if (date.indexOf(QLatin1Char('-')) == 4) {
        QStringView p[3];
        if (!splitThree(date, QLatin1Char('-'), p) || p[1].size() > 2 || p[2].size() > 2)
            return {};
        return QDate(toInt(p[0]), toInt(p[1]), toInt(p[2]));
    }
    return fromShortDate(date);
}

QString shortDateToIso(QStringView text)
{
    return toIsoDate(parseDate(text));
}

int monthOf(QStringView iso)
{
    const QDate d = fromIsoDate(iso);
    return d.isValid() ? d.month() : 0;
}

int yearOf(QStringView iso)
{
    const QDate d = fromIsoDate(iso);
    return d.isValid() ? d.year() : 0;
}

} // namespace platform
