#include "platform/db/functions.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"

#include <sqlite3.h>

#include <QChar>
#include <QDate>
#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace platform::db {

// ---------------------------------------------------------------------------
// The PLCI order.
//
// Texts are compared in their canonical composed form (NFC), so a letter
// typed as a base letter and a combining accent equals the same letter
// typed precomposed. Every character of that form gives one or two units of
// two weights each:
//
//   primary    what the character is in the alphabet
//   secondary  the accent of a letter the alphabet does not have
//
// Two texts compare by their primary weights first (a text whose primaries
// run out first comes first); only when all of them agree do the secondary
// weights decide, in the same way. Case is ignored: texts that differ only
// in case are equal, which unique keys and '=' rely on. Accents are not:
// "Muller" and "Müller" sort next to each other but are not equal.
//
// The primary weights fall into four bands:
//
//   1 + code point           blanks, punctuation, symbols, control characters
//                            and everything else that is neither a letter nor
//                            a number (in code point order)
//   0x110000 + 0..9          the digits 0-9
//   0x110100 + 0..34         the Polish alphabet, case folded:
//                            a ą b c ć d e ę f g h i j k l ł m n ń o ó p q r s
//                            ś t u v w x y z ź ż
//   0x120000 + folded point  every other letter or number (Greek, Cyrillic,
//                            ...), case folded, in code point order after the
//                            whole Polish alphabet.
//
// A Latin letter with an accent that is not a Polish letter (é, ö, š, ø, ...)
// takes the primary weight of its base letter, and its own folded code point
// as the secondary weight: é sorts with e, after every plain e and before ę
// and f. A few letters without a decomposition count as their base (ø, đ, ð,
// ħ, ı, ŧ) or as two letters (ß as ss, æ as ae, œ as oe). A combining mark
// that stays after composition has no primary weight; its code point is its
// secondary weight. Plain letters, Polish letters, digits and symbols have
// secondary weight 0.
//
// Indexes store rows in this order, so the weights must never change without
// a new kCollationRevision, which makes the wizard rebuild the indexes of
// older databases.
// ---------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kIgnorable = 0;
constexpr std::uint32_t kDigitBand = 0x110000;
constexpr std::uint32_t kPolishBand = 0x110100;
constexpr std::uint32_t kOtherBand = 0x120000;

struct Weight {
    std::uint32_t primary;
    std::uint32_t secondary;
};

// Per code point properties that decide how a text is read.
enum : std::uint8_t {
    JoinsPrevious = 1,   // may combine with the character before it (NFC)
    NotComposed = 2,     // not in NFC on its own (a singleton, an excluded composite)
    Expands = 4,         // counts as two letters (ß, æ, œ)
};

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

QVarLengthArray<char32_t, 4> toUcs4(const QString &s)
{
    QVarLengthArray<char32_t, 4> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
            out.append(QChar::surrogateToUcs4(c, s[++i].unicode()));
        else
            out.append(c);
    }
    return out;
}

// The letter a (case folded) letter is written on: the first character of
// its canonical decomposition, followed to the end.
char32_t baseLetter(char32_t c)
{
    for (int depth = 0; depth < 8; ++depth) {
        if (QChar::decompositionTag(c) != QChar::Canonical)
            break;
        const auto d = toUcs4(QChar::decomposition(c));
        if (d.isEmpty() || d[0] == c)
            break;
        c = QChar::toCaseFolded(d[0]);
    }
    switch (c) {
    case U'ø': return U'o';
    case U'đ': case U'ð': return U'd';
    case U'ħ': return U'h';
    case U'ı': return U'i';
    case U'ŧ': return U't';
    default: return c;
    }
}

// The two letters a ligature letter counts as; {0, 0} for any other.
std::pair<char32_t, char32_t> expansionOf(char32_t base)
{
    switch (base) {
    case U'ß': return {U's', U's'};
    case U'æ': return {U'a', U'e'};
    case U'œ': return {U'o', U'e'};
    default: return {0, 0};
    }
}

std::uint32_t letterPrimary(char32_t folded)
{
    const int rank = polishRank(folded);
    return rank >= 0 ? kPolishBand + std::uint32_t(rank) : kOtherBand + folded;
}

bool isMark(char32_t cp)
{
    const QChar::Category cat = QChar::category(cp);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining
        || cat == QChar::Mark_Enclosing;
}

// The weight of one character of a composed text (the first unit of a
// ligature letter).
Weight computeWeight(char32_t cp)
{
    if (cp >= U'0' && cp <= U'9')
        return {kDigitBand + (cp - U'0'), 0};
    const char32_t folded = QChar::toCaseFolded(cp);
    const int rank = polishRank(folded);
    if (rank >= 0)
        return {kPolishBand + std::uint32_t(rank), 0};
    if (QChar::combiningClass(cp) != 0 || isMark(cp))
        return {kIgnorable, cp};
    if (QChar::isLetter(cp)) {
        // Only Latin letters go with their base: in other alphabets a letter
        // with a mark can be a letter of its own (Cyrillic й after и).
        const char32_t base = baseLetter(folded);
        const auto [first, second] = expansionOf(base);
        if (first)
            return {letterPrimary(first), folded};
        if (base != folded && base >= U'a' && base <= U'z')
            return {letterPrimary(base), folded};
        return {kOtherBand + folded, 0};
    }
    if (QChar::isLetterOrNumber(cp))
        return {kOtherBand + folded, 0};
    return {cp + 1, 0};
}

// The second unit of a ligature letter.
Weight secondUnit(char32_t cp)
{
    const auto [first, second] = expansionOf(baseLetter(QChar::toCaseFolded(cp)));
    return {letterPrimary(second), 0};
}

struct Tables {
    std::array<Weight, 65536> weight;
    std::array<std::uint8_t, 65536> flags{};
    // Beyond the BMP: the characters that may join the one before them.
    QVarLengthArray<char32_t, 64> joinersBeyondBmp;

    Tables()
    {
        for (char32_t cp = 0; cp < 65536; ++cp) {
            weight[cp] = computeWeight(cp);
            if (QChar::combiningClass(cp) != 0)
                flags[cp] |= JoinsPrevious;
            if (QChar::isLetter(cp) && expansionOf(baseLetter(QChar::toCaseFolded(cp))).first)
                flags[cp] |= Expands;
        }
        // Hangul trailing consonants join a syllable.
        for (char32_t cp = 0x11A8; cp <= 0x11C2; ++cp)
            flags[cp] |= JoinsPrevious;
        auto markJoiner = [&](char32_t cp) {
            if (cp < 65536)
                flags[cp] |= JoinsPrevious;
            else if (!joinersBeyondBmp.contains(cp))
                joinersBeyondBmp.append(cp);
        };
        // Canonical decompositions lie below U+30000.
        for (char32_t cp = 0; cp < 0x30000; ++cp) {
            if (QChar::decompositionTag(cp) != QChar::Canonical)
                continue;
            const auto d = toUcs4(QChar::decomposition(cp));
            if (d.isEmpty())
                continue;
            // The second of a pair may compose with the first; a character
            // that decomposes into a combining mark first joins like one.
            if (d.size() == 2)
                markJoiner(d[1]);
            if (QChar::combiningClass(d[0]) != 0)
                markJoiner(cp);
            if (cp < 65536) {
                const auto nfc = toUcs4(QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_C));
                if (nfc.size() != 1 || nfc[0] != cp)
                    flags[cp] |= NotComposed;
            }
        }
    }

    std::uint8_t flagsOf(char32_t cp) const
    {
        if (cp < 65536)
            return flags[cp];
        std::uint8_t f = 0;
        if (QChar::combiningClass(cp) != 0 || joinersBeyondBmp.contains(cp))
            f |= JoinsPrevious;
        if (QChar::decompositionTag(cp) == QChar::Canonical)
            f |= NotComposed;
        return f;
    }

    Weight weightOf(char32_t cp) const { return cp < 65536 ? weight[cp] : computeWeight(cp); }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

// Decodes one UTF-8 character at s[i] (i < n) and advances i. A malformed
// byte stands for itself, mapped into the surrogate area (U+DC80..U+DCFF) so
// that it can never equal a real character and always sorts the same way.
inline char32_t decodeUtf8(const unsigned char *s, qsizetype n, qsizetype &i)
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

struct Utf8Text {
    const unsigned char *s;
    qsizetype n;
    char32_t decode(qsizetype &i) const { return decodeUtf8(s, n, i); }
    // True when the character at i is certainly ASCII (no decoding needed).
    bool asciiAt(qsizetype i) const { return s[i] < 0x80; }
};

struct Utf16Text {
    const char16_t *s;
    qsizetype n;
    char32_t decode(qsizetype &i) const
    {
        const char16_t c = s[i++];
        if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(s[i]))
            return QChar::surrogateToUcs4(c, s[i++]);
        return c;
    }
    bool asciiAt(qsizetype i) const { return s[i] < 0x80; }
};

// Appends the units of one character of a composed text.
template <typename Out>
void appendUnits(const Tables &t, char32_t cp, Out &out)
{
    out.append(t.weightOf(cp));
    if (t.flagsOf(cp) & Expands)
        out.append(secondUnit(cp));
}

// Reads the units of a text from position `i` on, composing as it goes.
template <typename Text>
class UnitReader {
public:
    UnitReader(const Tables &t, Text text, qsizetype from) : m_t(t), m_text(text), m_i(from) {}

    bool next(Weight &u)
    {
        if (m_pos < m_pending.size()) {
            u = m_pending[m_pos++];
            return true;
        }
        if (m_i >= m_text.n)
            return false;
        m_pending.clear();
        m_pos = 0;
        const char32_t cp = m_text.decode(m_i);
        bool joined = false;
        if (m_i < m_text.n && !m_text.asciiAt(m_i)) {
            qsizetype k = m_i;
            joined = m_t.flagsOf(m_text.decode(k)) & JoinsPrevious;
        }
        const std::uint8_t f = m_t.flagsOf(cp);
        if (!joined && !(f & (NotComposed | Expands))) {
            u = m_t.weightOf(cp);
            return true;
        }
        if (!joined && !(f & NotComposed)) {
            appendUnits(m_t, cp, m_pending);
        } else {
            // A character with the marks that follow it: compose them.
            QVarLengthArray<char32_t, 8> segment;
            segment.append(cp);
            while (m_i < m_text.n) {
                qsizetype k = m_i;
                const char32_t next = m_text.decode(k);
                if (!(m_t.flagsOf(next) & JoinsPrevious))
                    break;
                segment.append(next);
                m_i = k;
            }
            const QString composed = QString::fromUcs4(segment.constData(), segment.size())
                                         .normalized(QString::NormalizationForm_C);
            for (char32_t c : toUcs4(composed))
                appendUnits(m_t, c, m_pending);
        }
        u = m_pending[m_pos++];
        return true;
    }

private:
    const Tables &m_t;
    Text m_text;
    qsizetype m_i;
    QVarLengthArray<Weight, 8> m_pending;
    qsizetype m_pos = 0;
};

template <typename Text>
int compareFrom(const Tables &t, Text a, Text b, qsizetype from)
{
    {
        UnitReader<Text> ra(t, a, from), rb(t, b, from);
        Weight ua{}, ub{};
        for (;;) {
            bool ha, hb;
            while ((ha = ra.next(ua)) && ua.primary == kIgnorable) {}
            while ((hb = rb.next(ub)) && ub.primary == kIgnorable) {}
            if (!ha || !hb) {
                if (ha) return 1;
                if (hb) return -1;
                break;
            }
            if (ua.primary != ub.primary)
                return ua.primary < ub.primary ? -1 : 1;
        }
    }
    UnitReader<Text> ra(t, a, from), rb(t, b, from);
    Weight ua{}, ub{};
    for (;;) {
        const bool ha = ra.next(ua);
        const bool hb = rb.next(ub);
        if (!ha || !hb)
            return ha ? 1 : (hb ? -1 : 0);
        if (ua.secondary != ub.secondary)
            return ua.secondary < ub.secondary ? -1 : 1;
    }
}

// Both texts share a prefix of ASCII characters of equal weight; only the
// character that ends it can be changed by what follows (a combining accent
// composes with it), so the full reading starts there.
template <typename Text>
int compareTexts(Text a, Text b)
{
    const Tables &t = tables();
    const qsizetype common = std::min(a.n, b.n);
    qsizetype i = 0;
    while (i < common && a.asciiAt(i) && b.asciiAt(i)) {
        const auto ca = a.s[i], cb = b.s[i];
        if (ca != cb) {
            const std::uint32_t wa = t.weight[ca].primary, wb = t.weight[cb].primary;
            if (wa != wb) {
                // Decided here unless an accent follows either character.
                const bool plainA = i + 1 >= a.n || a.asciiAt(i + 1);
                const bool plainB = i + 1 >= b.n || b.asciiAt(i + 1);
                if (plainA && plainB)
                    return wa < wb ? -1 : 1;
                break;
            }
        }
        ++i;
    }
    if (i == a.n && i == b.n)
        return 0;
    // The same text (a name with Polish letters repeated in an index) needs
    // no reading.
    if (a.n == b.n && std::memcmp(a.s + i, b.s + i, size_t(a.n - i) * sizeof(*a.s)) == 0)
        return 0;
    return compareFrom(t, a, b, i > 0 ? i - 1 : 0);
}

// The key a single character of a composed text is matched by in LIKE:
// primary then secondary weight.
inline std::uint64_t likeKey(const Tables &t, char32_t cp)
{
    const Weight w = t.weightOf(cp);
    return (std::uint64_t(w.primary) << 32) | w.secondary;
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

    // The magnitude in unsigned arithmetic, up to what the sign allows
    // (2^63 for a negative number); beyond that the result is a double.
    bool overflow = false;
    const std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t whole = 0;
    const bool anyDigit = digits(i, [&](char c) {
        buf.append(c);
        const unsigned d = unsigned(c - '0');
        if (overflow || whole > (limit - d) / 10)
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
    // An exponent continues the number ("1e3" is 1000, "2D-1" is 0.2: E and D
    // both mark it); a letter not followed by digits ends it ("12e" is 12).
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
        return QVariant(qlonglong(negative ? std::int64_t(0 - whole) : std::int64_t(whole)));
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

// Grosze(x): an amount of ten-thousandths rounded to whole grosze by
// Money::roundHalfEven2, so that SQL and C++ share one rule. NULL stays
// NULL; a value that is not an integer is given back as it is.
void groszeFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    sqlite3_result_int64(ctx, platform::Money::fromRaw(sqlite3_value_int64(argv[0])).roundHalfEven2().raw());
}

// Pozostalo(value, paid, paid back): platform::pozostaloDoZaplaty of two
// amounts of ten-thousandths, NULL counting as 0, and whether a negative
// value is paid back (true when the third is a non-zero number), so that
// the lists and the editors work out what is due by one routine. A value
// that is not an integer (a damaged row) gives NULL.
void pozostaloFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const bool zwrot = sqlite3_value_int64(argv[2]) != 0;
    platform::Money m[2];
    for (int i = 0; i < 2; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL)
            continue;
        if (type != SQLITE_INTEGER) {
            sqlite3_result_null(ctx);
            return;
        }
        m[i] = platform::Money::fromRaw(sqlite3_value_int64(argv[i]));
    }
    try {
        sqlite3_result_int64(ctx, platform::pozostaloDoZaplaty(m[0], m[1], zwrot).raw());
    } catch (const platform::MoneyRangeError &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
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
// LIKE with the wildcards * ? # [...]
// ---------------------------------------------------------------------------

enum class Tok : std::uint8_t { Literal, AnyRun, One, Digit, Set };

struct Token {
    Tok kind;
    bool negated;
    std::uint64_t key;      // Literal
    int first, count;       // Set: ranges[first .. first+count)
};

struct Range {
    std::uint64_t lo, hi;   // keys, inclusive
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
// which come after z in the Polish alphabetical order.) `escape` (0 for none)
// makes the next character literal, for the ESCAPE form of LIKE.
void compile(const CodePoints &p, char32_t escape, Pattern &out)
{
    const Tables &w = tables();
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = p[i];
        if (escape && c == escape && i + 1 < n) {
            ++i;
            out.tokens.append({Tok::Literal, false, likeKey(w, p[i]), 0, 0});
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
                    const std::uint64_t lo = likeKey(w, p[k]);
                    // '-' between two characters makes a range; at the
                    // start or the end of the set it is itself.
                    if (k + 2 < close && p[k + 1] == U'-') {
                        // A plain letter as an end takes its accented
                        // forms with it: [a-e] holds é.
                        std::uint64_t hi = likeKey(w, p[k + 2]);
                        auto upper = [](std::uint64_t key) {
                            return (key & 0xFFFFFFFFu) == 0 ? key | 0xFFFFFFFFu : key;
                        };
                        out.ranges.append({std::min(lo, hi), upper(std::max(lo, hi))});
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
        out.tokens.append({Tok::Literal, false, likeKey(w, c), 0, 0});
    }
}

inline bool matchOne(const Pattern &p, const Token &t, char32_t c, std::uint64_t wc)
{
    switch (t.kind) {
    case Tok::Literal: return t.key == wc;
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
    const Tables &w = tables();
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
        if (pi < m && matchOne(p, tok[pi], text[ti], likeKey(w, text[ti]))) {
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

// Brings decoded text to its composed form (NFC) when it is not in it.
void compose(CodePoints &cps)
{
    const Tables &t = tables();
    bool needed = false;
    for (char32_t c : cps)
        if (c >= 0x300 && (t.flagsOf(c) & (JoinsPrevious | NotComposed))) {
            needed = true;
            break;
        }
    if (!needed)
        return;
    const QString composed = QString::fromUcs4(cps.constData(), cps.size())
                                 .normalized(QString::NormalizationForm_C);
    cps.clear();
    for (char32_t c : toUcs4(composed))
        cps.append(c);
}

void decodeAll(const unsigned char *s, int n, CodePoints &out)
{
    out.reserve(n);
    for (qsizetype i = 0; i < n;)
        out.append(decodeUtf8(s, n, i));
    compose(out);
}

void decodeAll(QStringView s, CodePoints &out)
{
    out.reserve(s.size());
    const Utf16Text text{s.utf16(), s.size()};
    for (qsizetype i = 0; i < s.size();)
        out.append(text.decode(i));
    compose(out);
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
    return compareTexts(Utf8Text{reinterpret_cast<const unsigned char *>(a), aLen},
                        Utf8Text{reinterpret_cast<const unsigned char *>(b), bLen});
}

int polishCompare(QStringView a, QStringView b)
{
    return compareTexts(Utf16Text{a.utf16(), a.size()}, Utf16Text{b.utf16(), b.size()});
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

// A text is looked for character by character of its composed form, each
// character matched as LIKE matches a literal one (likeKey).
TextSearch::TextSearch(QStringView needle)
{
    const Tables &t = tables();
    CodePoints cps;
    decodeAll(needle, cps);
    for (char32_t c : cps)
        m_keys.append(likeKey(t, c));
}

bool TextSearch::foundIn(QStringView text) const
{
    const QByteArray utf8 = text.toUtf8();
    return foundInUtf8(utf8.constData(), int(utf8.size()));
}

namespace {

template <typename KeyAt>
bool containsKeys(const QList<quint64> &needle, qsizetype n, KeyAt keyAt)
{
    const qsizetype m = needle.size();
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (keyAt(i) != needle[0])
            continue;
        qsizetype k = 1;
        while (k < m && keyAt(i + k) == needle[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

} // namespace

bool TextSearch::foundInUtf8(const char *text, int bytes) const
{
    if (m_keys.isEmpty())
        return true;
    const Tables &t = tables();
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    bool ascii = true;
    for (int i = 0; i < bytes && ascii; ++i)
        ascii = s[i] < 0x80;
    if (ascii)
        return containsKeys(m_keys, bytes, [&](qsizetype i) { return likeKey(t, s[i]); });
    CodePoints cps;
    decodeAll(s, bytes, cps);
    return containsKeys(m_keys, cps.size(), [&](qsizetype i) { return likeKey(t, cps[i]); });
}

bool TextSearch::needsOtherThan(QStringView alphabet) const
{
    const TextSearch allowed(alphabet);
    for (const std::uint64_t k : m_keys)
        if (!allowed.m_keys.contains(k))
            return true;
    return false;
}

void registerFunctions(sqlite3 *db)
{
    registerFunctions(db, true);
}

void registerFunctions(sqlite3 *db, bool overrideLike)
{
    tables();   // build the tables now, not inside the first query
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collationCallback, nullptr);
    sqlite3_create_function_v2(db, "Val", 1, det, nullptr, valFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "DateValue", 1, det, nullptr, dateValueFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "Grosze", 1, det, nullptr, groszeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Pozostalo", 3, det, nullptr, pozostaloFunction, nullptr, nullptr, nullptr);
    if (overrideLike) {
        sqlite3_create_function_v2(db, "like", 2, det, nullptr, likeFunction, nullptr, nullptr,
                                   nullptr);
        sqlite3_create_function_v2(db, "like", 3, det, nullptr, likeFunction, nullptr, nullptr,
                                   nullptr);
    }
}

} // namespace platform::db
