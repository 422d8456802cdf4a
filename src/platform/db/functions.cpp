#include "platform/db/functions.h"
#include "platform/values/dates.h"

#include <sqlcipher/sqlite3.h>

#include <QChar>
#include <QDate>
#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform::db {

// ---------------------------------------------------------------------------
// The PLCI order.
//
// Every character gets a 32-bit weight; two texts compare weight by weight,
// and when one is a prefix of the other the shorter comes first. There is no
// tie-break on case: texts that differ only in case are equal, which unique
// keys and '=' rely on. The weights fall into four bands:
//
//   0x000000 + code point    blanks, punctuation, symbols, control characters
//                            and everything else that is neither a letter nor
//                            a number (in code point order)
//   0x110000 + 0..9          the digits 0-9
//   0x110100 + 0..34         the Polish alphabet, case folded:
//                            a ą b c ć d e ę f g h i j k l ł m n ń o ó p q r s
//                            ś t u v w x y z ź ż
//   0x120000 + folded point  every other letter or number (é, ü, ß, Greek,
//                            Cyrillic, ...), case folded, in code point order
//                            after the whole Polish alphabet. They are not
//                            mapped to a base letter: "é" is not "e", so a
//                            unique key never confuses two foreign spellings.
//
// Indexes store rows in this order, so the weights must never change: the
// bands, the Polish ranks and the rule "fold, then look up" are fixed. A
// character is first case folded; a folded character that is a Polish letter
// takes that letter's rank (so e.g. the Kelvin sign sorts as 'k').
// ---------------------------------------------------------------------------

namespace {

// Above every code point, so the first band never reaches the others.
constexpr std::uint32_t kDigitBand = 0x110000;
constexpr std::uint32_t kPolishBand = 0x110100;
constexpr std::uint32_t kOtherBand = 0x120000;

// Rank of a lower-case Polish letter, -1 for anything else.
int polishRank(char32_t c)
{
    static constexpr char32_t order[] = {
        U'a', U'ą', U'b', U'c', U'ć', U'd', U'e', U'ę', U'f', U'g', U'h', U'i',
        U'j', U'k', U'l', U'ł', U'm', U'n', U'ń', U'o', U'ó', U'p', U'q', U'r',
        U's', U'ś', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'ź', U'ż'};
    for (int i = 0; i < int(std::size(order)); ++i)
        if (order[i] == c)
            return i;
    return -1;
}

std::uint32_t computeWeight(char32_t cp)
{
    if (cp >= U'0' && cp <= U'9')
        return kDigitBand + (cp - U'0');
    const char32_t folded = QChar::toCaseFolded(cp);
    const int rank = polishRank(folded);
    if (rank >= 0)
        return kPolishBand + std::uint32_t(rank);
    if (QChar::isLetterOrNumber(cp))
        return kOtherBand + folded;
    return cp;
}

struct WeightTable {
    std::array<std::uint32_t, 65536> w;
    WeightTable()
    {
        for (char32_t cp = 0; cp < 65536; ++cp)
            w[cp] = computeWeight(cp);
    }
};

const std::uint32_t *weights()
{
    static const WeightTable table;
    return table.w.data();
}

inline std::uint32_t weightOf(const std::uint32_t *table, char32_t cp)
{
    return cp < 65536 ? table[cp] : computeWeight(cp);
}

// Decodes one UTF-8 character at s[i] (i < n) and advances i. A malformed
// byte stands for itself, mapped into the surrogate area (U+DC80..U+DCFF) so
// that it can never equal a real character and always sorts the same way.
inline char32_t decodeUtf8(const unsigned char *s, int n, int &i)
{
    const unsigned char b0 = s[i];
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else { ++i; return 0xDC00 + b0; }
    if (i + len > n) { ++i; return 0xDC00 + b0; }
    for (int k = 1; k < len; ++k) {
        const unsigned char b = s[i + k];
        if ((b & 0xC0) != 0x80) { ++i; return 0xDC00 + b0; }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF) { ++i; return 0xDC00 + b0; }
    i += len;
    return cp;
}

inline char32_t decodeUtf16(QStringView s, qsizetype &i)
{
    const char16_t c = s[i].unicode();
    ++i;
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode())) {
        const char32_t cp = QChar::surrogateToUcs4(c, s[i].unicode());
        ++i;
        return cp;
    }
    return c;
}

int collationCallback(void *, int aLen, const void *a, int bLen, const void *b)
{
    return polishCompareUtf8(static_cast<const char *>(a), aLen, static_cast<const char *>(b), bLen);
}

// ---------------------------------------------------------------------------
// Val
// ---------------------------------------------------------------------------

inline bool isValBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the leading number from a sequence of code units (UTF-16 or UTF-8:
// everything that can take part in the number is ASCII).
template <typename Unit>
QVariant parseVal(const Unit *s, qsizetype n)
{
    QVarLengthArray<char, 64> buf;
    // Reads a run of digits from `pos`, blanks skipped, handing each to
    // `take`; returns how many there were.
    auto digits = [&](qsizetype &pos, auto &&take) {
        int count = 0;
        for (; pos < n; ++pos) {
            const char32_t c = char32_t(s[pos]);
            if (isValBlank(c))
                continue;
            if (c < '0' || c > '9')
                break;
            ++count;
            take(char(c));
        }
        return count;
    };
    auto isSign = [&](qsizetype pos) { return pos < n && (s[pos] == Unit('-') || s[pos] == Unit('+')); };

    qsizetype i = 0;
    while (i < n && isValBlank(char32_t(s[i])))
        ++i;
    const bool negative = isSign(i) && s[i] == Unit('-');
    if (isSign(i))
        ++i;
    buf.append(negative ? '-' : '+');

    bool overflow = false;
    std::int64_t whole = 0;
    const bool anyDigit = digits(i, [&](char c) {
        buf.append(c);
        const int d = c - '0';
        if (whole > (std::numeric_limits<std::int64_t>::max() - d) / 10)
            overflow = true;
        else
            whole = whole * 10 + d;
    }) > 0;
    bool fraction = false;
    if (i < n && s[i] == Unit('.')) {
        ++i;
        buf.append('.');
        fraction = digits(i, [&](char c) { buf.append(c); }) > 0;
    }
    if (!anyDigit && !fraction)
        return QVariant(qlonglong(0));
    // An exponent continues the number ("1e3" is 1000, "2D-1" 0.2 as the
    // original read it); a letter not followed by digits ends it ("12e" is 12).
    bool exponent = false;
    if (i < n && (s[i] == Unit('e') || s[i] == Unit('E') || s[i] == Unit('d') || s[i] == Unit('D'))) {
        qsizetype j = i + 1;
        QVarLengthArray<char, 16> exp;
        exp.append('e');
        while (j < n && isValBlank(char32_t(s[j])))
            ++j;
        if (isSign(j))
            exp.append(char(s[j++]));
        exponent = digits(j, [&](char c) { exp.append(c); }) > 0;
        if (exponent)
            buf.append(exp.constData(), exp.size());
    }
    if (!fraction && !overflow && !exponent)
        return QVariant(qlonglong(negative ? -whole : whole));
    double value = 0;
    // from_chars does not take a leading '+'; it is locale independent,
    // unlike strtod under a Polish LC_NUMERIC.
    const char *begin = buf.constData() + (buf[0] == '+' ? 1 : 0);
    if (std::from_chars(begin, buf.constData() + buf.size(), value).ec == std::errc::result_out_of_range) {
        // Too large: infinity; too small: zero. from_chars leaves the value alone.
        const bool tiny = buf.indexOf('-', 1) > 0;   // a negative exponent
        value = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    if (exponent && !fraction && value == std::trunc(value) && std::fabs(value) < 9.0e18)
        return QVariant(qlonglong(value));
    return QVariant(value);
}

void valFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_int64(ctx, 0);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    default:
        break;
    }
    const auto *text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    const QVariant v = parseVal(text, bytes);
    if (v.typeId() == QMetaType::Double)
        sqlite3_result_double(ctx, v.toDouble());
    else
        sqlite3_result_int64(ctx, v.toLongLong());
}

// ---------------------------------------------------------------------------
// DateValue
// ---------------------------------------------------------------------------

void dateValueFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QString iso = dateValue(s);
    if (iso.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = iso.toLatin1();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// ---------------------------------------------------------------------------
// LIKE with the original wildcards
// ---------------------------------------------------------------------------

enum class Tok : std::uint8_t { Literal, AnyRun, One, Digit, Set };

struct Token {
    Tok kind;
    bool negated;
    std::uint32_t weight;   // Literal
    int first, count;       // Set: ranges[first .. first+count)
};

struct Range {
    std::uint32_t lo, hi;   // weights, inclusive
};

using CodePoints = QVarLengthArray<char32_t, 128>;

struct Pattern {
    QVarLengthArray<Token, 64> tokens;
    QVarLengthArray<Range, 32> ranges;
};

// Compiles a pattern. Letters are compared by their PLCI weight, so case is
// ignored (for Polish letters too), and a range [a-z] covers the letters
// between its ends in Polish alphabetical order (ą, ł, ... included). A '['
// without its ']' stands for itself. (So [a-z] holds ą ... ś but not ź and ż,
// which come after z, as in the Polish sort order of the original engine.) `escape` (0 for none) makes the next
// character literal, for the ESCAPE form of LIKE.
void compile(const CodePoints &p, char32_t escape, Pattern &out)
{
    const std::uint32_t *w = weights();
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = p[i];
        if (escape && c == escape && i + 1 < n) {
            ++i;
            out.tokens.append({Tok::Literal, false, weightOf(w, p[i]), 0, 0});
            continue;
        }
        if (c == U'*') {
            if (out.tokens.isEmpty() || out.tokens.last().kind != Tok::AnyRun)
                out.tokens.append({Tok::AnyRun, false, 0, 0, 0});
            continue;
        }
        if (c == U'?') { out.tokens.append({Tok::One, false, 0, 0, 0}); continue; }
        if (c == U'#') { out.tokens.append({Tok::Digit, false, 0, 0, 0}); continue; }
        if (c == U'[') {
            qsizetype j = i + 1;
            bool negated = false;
            if (j < n && p[j] == U'!') { negated = true; ++j; }
            qsizetype close = j;
            while (close < n && p[close] != U']')
                ++close;
            if (close < n) {
                Token t{Tok::Set, negated, 0, int(out.ranges.size()), 0};
                for (qsizetype k = j; k < close; ++k) {
                    const std::uint32_t lo = weightOf(w, p[k]);
                    // '-' between two characters makes a range; at the
                    // start or the end of the set it is itself.
                    if (k + 2 < close && p[k + 1] == U'-') {
                        std::uint32_t hi = weightOf(w, p[k + 2]);
                        out.ranges.append({std::min(lo, hi), std::max(lo, hi)});
                        k += 2;
                    } else {
                        out.ranges.append({lo, lo});
                    }
                    ++t.count;
                }
                out.tokens.append(t);
                i = close;
                continue;
            }
        }
        out.tokens.append({Tok::Literal, false, weightOf(w, c), 0, 0});
    }
}

inline bool matchOne(const Pattern &p, const Token &t, char32_t c, std::uint32_t wc)
{
    switch (t.kind) {
    case Tok::Literal: return t.weight == wc;
    case Tok::One: return true;
    case Tok::Digit: return c >= U'0' && c <= U'9';
    case Tok::Set: {
        bool in = false;
        for (int k = t.first; k < t.first + t.count && !in; ++k)
            in = wc >= p.ranges[k].lo && wc <= p.ranges[k].hi;
        return in != t.negated;
    }
    case Tok::AnyRun: break;
    }
    return false;
}

bool matchCompiled(const Pattern &p, const CodePoints &text)
{
    const std::uint32_t *w = weights();
    const auto &tok = p.tokens;
    const qsizetype m = tok.size();
    const qsizetype n = text.size();
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    // Every token but '*' takes exactly one character, so going back to the
    // last '*' and letting it take one more character is enough.
    while (ti < n) {
        if (pi < m && tok[pi].kind == Tok::AnyRun) {
            starP = pi++;
            starT = ti;
            continue;
        }
        if (pi < m && matchOne(p, tok[pi], text[ti], weightOf(w, text[ti]))) {
            ++pi;
            ++ti;
            continue;
        }
        if (starP >= 0) {
            pi = starP + 1;
            ti = ++starT;
            continue;
        }
        return false;
    }
    while (pi < m && tok[pi].kind == Tok::AnyRun)
        ++pi;
    return pi == m;
}

void decodeAll(const unsigned char *s, int n, CodePoints &out)
{
    out.reserve(n);
    for (int i = 0; i < n;)
        out.append(decodeUtf8(s, n, i));
}

void decodeAll(QStringView s, CodePoints &out)
{
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();)
        out.append(decodeUtf16(s, i));
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int k = 0; k < argc; ++k) {
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    char32_t escape = 0;
    if (argc == 3) {
        CodePoints e;
        decodeAll(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]), e);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    CodePoints pat, text;
    decodeAll(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), pat);
    decodeAll(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]), text);
    Pattern p;
    compile(pat, escape, p);
    sqlite3_result_int(ctx, matchCompiled(p, text) ? 1 : 0);
}

} // namespace

int polishCompareUtf8(const char *a, int aLen, const char *b, int bLen)
{
    const std::uint32_t *w = weights();
    const auto *sa = reinterpret_cast<const unsigned char *>(a);
    const auto *sb = reinterpret_cast<const unsigned char *>(b);
    int i = 0, j = 0;
    while (i < aLen && j < bLen) {
        const unsigned char ca = sa[i];
        const unsigned char cb = sb[j];
        if ((ca | cb) < 0x80) {
            // Both ASCII: the common case, no decoding.
            ++i;
            ++j;
            if (ca == cb)
                continue;
            const std::uint32_t wa = w[ca], wb = w[cb];
            if (wa != wb)
                return wa < wb ? -1 : 1;
            continue;
        }
        const std::uint32_t wa = weightOf(w, decodeUtf8(sa, aLen, i));
        const std::uint32_t wb = weightOf(w, decodeUtf8(sb, bLen, j));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (i < aLen)
        return 1;
    if (j < bLen)
        return -1;
    return 0;
}

int polishCompare(QStringView a, QStringView b)
{
    const std::uint32_t *w = weights();
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::uint32_t wa = weightOf(w, decodeUtf16(a, i));
        const std::uint32_t wb = weightOf(w, decodeUtf16(b, j));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

QVariant val(QStringView text)
{
    return parseVal(text.utf16(), text.size());
}

QString dateValue(QStringView text)
{
    // One reading of dates for the program and its SQL.
    return platform::shortDateToIso(text);
}

bool likeMatch(QStringView pattern, QStringView text)
{
    CodePoints pat, txt;
    decodeAll(pattern, pat);
    decodeAll(text, txt);
    Pattern p;
    compile(pat, 0, p);
    return matchCompiled(p, txt);
}

void registerFunctions(sqlite3 *db)
{
    registerFunctions(db, true);
}

void registerFunctions(sqlite3 *db, bool overrideLike)
{
    weights();   // build the table now, not inside the first query
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collationCallback, nullptr);
    sqlite3_create_function_v2(db, "Val", 1, det, nullptr, valFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "DateValue", 1, det, nullptr, dateValueFunction, nullptr,
                               nullptr, nullptr);
    if (overrideLike) {
        sqlite3_create_function_v2(db, "like", 2, det, nullptr, likeFunction, nullptr, nullptr,
                                   nullptr);
        sqlite3_create_function_v2(db, "like", 3, det, nullptr, likeFunction, nullptr, nullptr,
                                   nullptr);
    }
}

} // namespace platform::db
