#pragma once

#include <QString>
#include <QStringView>
#include <QList>
#include <QVariant>

struct sqlite3;

namespace platform::db {

// Name of the Polish case-insensitive collation declared on text columns.
inline constexpr const char *kCollation = "PLCI";
// The revision of the order the indexes keep. Indexes hold rows in the PLCI
// order and, where they are built on Val(...), in the order of the numbers
// Val reads; a database keeps the revision its indexes were built with in its
// user_version, and the wizard brings a database whose revision is older up
// to the current one (0: built before the order had revisions):
//   1  the PLCI order compares texts in NFC, foreign accents with their base
//   2  indexes on Val(Numer) (the next number, the document order)
//   3  indexes of the transfer lists (bapbk by kind and by payee name)
//   4  the transfers' index on Val(Numer) (their next and last number)
//   5  indexes of the closed-month check (kadok and bapbk by wskzam)
inline constexpr int kCollationRevision = 5;
// The revision in which the PLCI order last changed: indexes on text columns
// of an older database are rebuilt.
inline constexpr int kPlciRevision = 1;
// The revision in which Val last changed what it reads from a text: indexes
// on Val(...) of an older database are rebuilt. Every program that writes
// the tables must register the same Val (registerFunctions).
inline constexpr int kValRevision = 2;

// Registers Val, DateValue, Grosze (an amount of ten-thousandths rounded to
// whole grosze by Money::roundHalfEven2; NULL stays NULL), Pozostalo (what
// is left to pay, platform::pozostaloDoZaplaty; NULL counts as 0; the third
// argument says whether a negative value is paid back), LIKE (with the
// wildcards * ? # [...]) and the PLCI collation on a connection. Database::open does it; the wizard calls it too.
void registerFunctions(sqlite3 *db);
// The same, with a choice about LIKE. The maintenance connections run only
// the engine's own copying SQL (VACUUM INTO, schema rebuild), which is
// written for SQLite's LIKE with '%' and '_'; they pass false and get every
// function and the collation but keep SQLite's LIKE.
void registerFunctions(sqlite3 *db, bool overrideLike);

// Compares two texts without regard to case in Polish alphabetical order
// (a ą b c ć d e ę f g h i j k l ł m n ń o ó p q r s ś t u v w x y z ź ż).
// Texts are compared in their composed form (NFC). A foreign accented letter
// sorts with its base letter, its accent breaking ties only (é after e,
// before ę and f), and is not equal to it. Returns <0, 0 or >0.
int polishCompare(QStringView a, QStringView b);
// The same over UTF-8 bytes (the collation's own entry point).
int polishCompareUtf8(const char *a, int aLen, const char *b, int bLen);

// The leading number of a text: blanks are skipped, reading stops at the
// first character that cannot continue a number; 0 when there is none.
// "12/2026" -> 12, " 7a" -> 7, "1.5x" -> 1.5. A whole number is returned as
// qlonglong, a fraction as double. Blanks are space, tab, CR and LF, skipped
// anywhere (" 1 2" -> 12); one sign may lead; an exponent (E or D) continues
// the number ("1e3" -> 1000); there is no &H form. A number too large for a
// double gives plus or minus infinity. In SQL, Val(NULL) is 0 and a number
// is returned as it is. Indexes are built on Val: a change to what it
// returns needs a new kValRevision.
QVariant val(QStringView text);

// A typed date, read as platform::parseDate reads it (ISO or the Polish
// short date, a two-digit year in 1930-2029), to 'YYYY-MM-DD'; a null string
// when the text is not a valid date.
QString dateValue(QStringView text);

// LIKE with the wildcards * any run, ? one character, # one digit,
// [abc] [a-z] [!abc] a set; case ignored for Polish letters too, accents
// not; both texts compared in their composed form (NFC).
bool likeMatch(QStringView pattern, QStringView text);

// Looks for a text inside others without regard to case, Polish letters
// included: characters match as in LIKE (so "ł" finds "Ł", "ab" finds "aB";
// "e" finds neither "ę" nor "é"), but wildcards mean nothing here. Build it
// once per search; an empty text is found in every text, also in an empty one.
class TextSearch {
public:
    explicit TextSearch(QStringView needle);
    bool isEmpty() const { return m_keys.isEmpty(); }
    bool foundIn(QStringView text) const;
    bool foundInUtf8(const char *text, int bytes) const;
    // Whether the text holds a character outside `alphabet` (compared the
    // same way): then it cannot be found in a text made only of those.
    bool needsOtherThan(QStringView alphabet) const;

private:
    QList<quint64> m_keys;
};

} // namespace platform::db
