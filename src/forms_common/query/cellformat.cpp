/*
 * Turns one cell value into UTF-8 text for showing, copying and searching. A statement's column
 * and a QVariant are both first reduced to a CellValue, and appendPlainText decides the text that
 * value gives; the cleaned, QString and displayed forms build on it. The append functions add to
 * the end of the caller's buffer and keep what it already held. A text CellValue only points at
 * bytes owned elsewhere, so the statement's row or the holder array must outlive its use.
 */
#include "forms_common/query/cellformat.h"

#include "platform/values/dates.h"
#include "platform/values/money.h"

#include "platform/db/database.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace forms::grid {

CellValue CellValue::fromColumn(const platform::db::Statement &stmt, int index)
{
    using Type = platform::db::Statement::Type;
    // Starts as Null, so the Null case below has nothing to set.
    CellValue v;
    switch (stmt.type(index)) {
    case Type::Integer:
        v.type = Integer;
        v.integer = stmt.integer(index);
        break;
    case Type::Real:
        v.type = Real;
        v.real = stmt.real(index);
        break;
    case Type::Text:
    case Type::Blob: {
        v.type = Text;
        // Blob bytes are taken as text unchanged. The pointer borrows the statement's memory and
        // its length travels in `bytes`, so readers must not count on a closing zero.
        const QByteArrayView text = stmt.utf8(index);
        v.text = text.data();
        v.bytes = int(text.size());
        break;
    }
    case Type::Null:
        break;
    }
    return v;
}

namespace {

void appendInteger(qint64 n, QByteArray &out)
{
    // The longest qint64, "-9223372036854775808", takes 20 characters. to_chars writes no closing
    // zero, so the length comes from r.ptr.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr - buf);
}

// A double the Polish way: a comma before the decimals, no grouping.
void appendReal(double d, QByteArray &out)
{
    char buf[40];
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0,3". From 1e15 up
    // the exponent form appears ("1E+15"), and infinity and not-a-number give "INF" and "NAN";
    // plainAlphabet must list these letters.
    const int n = std::snprintf(buf, sizeof buf, "%.15G", d);
    for (int i = 0; i < n; ++i)
        if (buf[i] == '.')
            buf[i] = ',';
    out.append(buf, n);
}

// Money from ten-thousandths: "-1234,50"; the third and fourth decimal only
// when they are not zero.
void appendMoney(qint64 raw, QByteArray &out)
{
    const bool negative = raw < 0;
    // Negated as unsigned, because the magnitude of the lowest qint64 does not fit in a qint64.
    const quint64 mag = negative ? quint64(0) - quint64(raw) : quint64(raw);
    if (negative)
        out.append('-');
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, mag / 10000);
    out.append(buf, r.ptr - buf);
    int fraction = int(mag % 10000);
    int digits = 4;
    // At least two decimals stay. Raw 12345000 leaves 5000, cut to 50 with two digits: "1234,50";
    // raw 12345 keeps all four: "1,2345".
    while (digits > 2 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    out.append(',');
    char f[4];
    // Filled from the last digit backwards so that leading zeros survive: raw 10500 leaves
    // fraction 5 with two digits, written "05", giving "1,05".
    for (int i = digits - 1; i >= 0; --i) {
        f[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(f, digits);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "YYYY-MM-DD[ HH:MM:SS]" -> "DD.MM.YYYY[ HH:MM:SS]"; any other text as it is.
void appendDate(const char *s, int n, bool withTime, QByteArray &out)
{
    // Tests only the shape of the first ten characters, not whether the month or day exists. The
    // length comes first, so that a shorter text is not read past its end.
    const bool iso = n >= 10 && isDigit(s[0]) && isDigit(s[1]) && isDigit(s[2]) && isDigit(s[3])
                     && s[4] == '-' && isDigit(s[5]) && isDigit(s[6]) && s[7] == '-'
                     && isDigit(s[8]) && isDigit(s[9]);
    if (!iso) {
        out.append(s, n);
        return;
    }
    out.append(s + 8, 2);
    out.append('.');
    out.append(s + 5, 2);
    out.append('.');
    out.append(s, 4);
    // The time is copied as stored, together with the character that parts it from the date; the
    // Date format drops it.
    if (withTime && n > 10)
        out.append(s + 10, n - 10);
}

// A text value's bytes go into `holder` and the cell points into them, so `holder` must stay alive
// and unchanged while the cell is used.
CellValue cellOf(const QVariant &v, QByteArray &holder)
{
    CellValue c;
    if (v.isNull())
        return c;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        c.type = CellValue::Integer;
        c.integer = v.toLongLong();
        return c;
    case QMetaType::Double:
        c.type = CellValue::Real;
        c.real = v.toDouble();
        return c;
    default:
        // Money's type id is known only at run time, so it cannot be a case label. It becomes an
        // Integer of ten-thousandths, the form appendPlainText expects in a money column.
        if (v.canConvert<platform::Money>() && v.typeId() == qMetaTypeId<platform::Money>()) {
            c.type = CellValue::Integer;
            c.integer = v.value<platform::Money>().raw();
            return c;
        }
        holder = v.toString().toUtf8();
        c.type = CellValue::Text;
        c.text = holder.constData();
        c.bytes = int(holder.size());
        return c;
    }
}

// The number behind Yes/No: a real loses its fraction, so 0.5 counts as 0, and text that is not a
// whole number also counts as 0.
qint64 integerOf(const CellValue &v)
{
    switch (v.type) {
    case CellValue::Integer: return v.integer;
    case CellValue::Real: return qint64(v.real);
    case CellValue::Text: return QByteArray(v.text, v.bytes).trimmed().toLongLong();
    default: return 0;
    }
}

} // namespace

void appendPlainText(ColumnFormat format, const CellValue &value, QByteArray &out)
{
    // Comes before the formats, so a Null in a Yes/No column stays empty and does not become
    // "Nie".
    if (value.type == CellValue::Null)
        return;
    switch (format) {
    case ColumnFormat::Money:
        if (value.type == CellValue::Integer) {
            appendMoney(value.integer, out);
            return;
        }
        break;
    case ColumnFormat::YesNo:
        out.append(integerOf(value) != 0 ? "Tak" : "Nie");
        return;
    case ColumnFormat::Date:
    case ColumnFormat::DateTime:
        if (value.type == CellValue::Text) {
            appendDate(value.text, value.bytes, format == ColumnFormat::DateTime, out);
            return;
        }
        break;
    case ColumnFormat::Text:
    case ColumnFormat::Number:
        break;
    }
    // Reached by text and number columns, and by a value whose type does not suit its column's
    // format: a real 1.5 in a money column gives "1,5".
    switch (value.type) {
    case CellValue::Integer: appendInteger(value.integer, out); break;
    case CellValue::Real: appendReal(value.real, out); break;
    case CellValue::Text: out.append(value.text, value.bytes); break;
    case CellValue::Null: break;
    }
}

namespace {

// Replaces every `a` followed by `b` in s[start, end) by one blank, left to
// right without overlaps; returns the new end.
qsizetype replacePair(char *s, qsizetype start, qsizetype end, char a, char b)
{
    // `w` never overtakes `r`, since each step writes one byte for one or two read; that lets the
    // text be rewritten in place.
    qsizetype w = start;
    for (qsizetype r = start; r < end; ++r) {
        if (s[r] == a && r + 1 < end && s[r + 1] == b) {
            s[w++] = ' ';
            ++r;
        } else {
            s[w++] = s[r];
        }
    }
    return w;
}

} // namespace

void appendCleanText(ColumnFormat format, const CellValue &value, QByteArray &out)
{
    // Only the bytes this call appends are cleaned; whatever the caller's buffer held before
    // `start` is left alone.
    const qsizetype start = out.size();
    appendPlainText(format, value, out);
    if (format != ColumnFormat::Text)
        return;
    // In place: the cleaned text is never longer than the plain one. Four
    // passes in this order, each over what the one before left: CR LF, then
    // LF CR, then a point before CR, then every tab. So "x.\r\ny" copies as
    // "x. y" and "a\n\r\nb" as "a\n b"; a lone CR or LF stays.
    char *s = out.data();
    qsizetype end = out.size();
    // `end` is captured by reference, so the later search for tabs covers only the shortened text.
    // Searching by bytes works because a multi-byte UTF-8 character contains no ASCII byte.
    const auto has = [&](char c) { return std::memchr(s + start, c, std::size_t(end - start)) != nullptr; };
    // Each of the three pairs contains a CR, so one search can spare all three passes.
    if (has('\r')) {
        end = replacePair(s, start, end, '\r', '\n');
        end = replacePair(s, start, end, '\n', '\r');
        end = replacePair(s, start, end, '.', '\r');
    }
    if (has('\t'))
        std::replace(s + start, s + end, '\t', ' ');
    // Cuts off the old bytes left behind where pairs shrank to one blank.
    out.truncate(end);
}

QString plainText(ColumnFormat format, const QVariant &value)
{
    QByteArray holder, out;
    appendPlainText(format, cellOf(value, holder), out);
    return QString::fromUtf8(out);
}

QString cleanCellText(const QString &text)
{
    QByteArray holder = text.toUtf8(), out;
    CellValue v;
    v.type = CellValue::Text;
    v.text = holder.constData();
    v.bytes = int(holder.size());
    appendCleanText(ColumnFormat::Text, v, out);
    return QString::fromUtf8(out);
}

QString displayText(ColumnFormat format, const QVariant &value)
{
    if (value.isNull())
        return {};
    if (format == ColumnFormat::Money) {
        bool ok = false;
        // A string is kept out even when it reads as a number: "12345" in a money column is not
        // taken as ten-thousandths but goes on to plainText.
        const qint64 raw = value.toLongLong(&ok);
        if (ok && value.typeId() != QMetaType::QString)
            return platform::Money::fromRaw(raw).format();
    }
    return plainText(format, value);
}

bool isNumeric(ColumnFormat format)
{
    return format == ColumnFormat::Money || format == ColumnFormat::Number;
}

QString plainAlphabet(ColumnFormat format)
{
    switch (format) {
    case ColumnFormat::Money: return QStringLiteral("0123456789-,");
    // "E" and "+" come from exponents, the other letters from "INF" and "NAN"; this must follow
    // what appendReal can write.
    case ColumnFormat::Number: return QStringLiteral("0123456789-,E+INFAN");
    case ColumnFormat::Date: return QStringLiteral("0123456789.");
    case ColumnFormat::DateTime: return QStringLiteral("0123456789.: ");
    case ColumnFormat::YesNo: return QStringLiteral("TakNie");
    case ColumnFormat::Text: break;
    }
    return {};
}

} // namespace forms::grid
