#pragma once

// User passwords in dboso.haslo, scrambled in the form the other programs of
// the suite read and write: each character of codes 32 to 126 shifted by a
// value of the suite's random generator seeded from a key, then the marker
// (en dash) and padding, 22 characters for a password of 1 to 21.
//
// The key and the generator's reset value are installation settings, the
// same for every program that shares a database: the values "HasloKlucz"
// and "HasloReset" of the suite key, with the built-in defaults below.

#include "core/haslobazy.h"

#include <QString>
#include <QVariant>
#include <cstdint>

namespace core {

inline constexpr QChar kHasloZnacznik = QChar(0x2013);   // the marker after the password
inline constexpr int kHasloDopelnienie = 20;             // padding length every caller passes
// A password longer than 21 characters is stored with one character more;
// dboso.haslo holds 50.
inline constexpr int kHasloMaksDlugosc = 49;

inline const QString kHasloKluczDomyslny = QStringLiteral("k4w9zenkor2p7m");
inline constexpr float kHasloResetDomyslny = -1957.0f;

// The installation's key and reset value.
QString HasloKlucz();
float HasloReset();

std::int32_t HasloKeyHash(const QString &key);
QString HasloEncode(const QString &key, const QString &password, int padding = kHasloDopelnienie);
// The unscrambled text; it ends with the marker when the stored text holds one.
QString HasloDecode(const QString &key, const QString &stored);

// What the user typed, read back from a stored value: the text before the
// marker (the whole text when there is none); empty for Null. In the clear
// for the moment of its use, wiped when it goes, as is every text made on
// the way.
HasloJawne HasloOdczyt(const QVariant &stored);

// Why a password cannot be stored (a Polish sentence), empty when it can.
// Only the characters of codes 32 to 126 survive scrambling, so a password
// with others (Polish letters) is refused rather than cut.
QString HasloBlad(const QString &password);
// The value to store in dboso.haslo: Null for the empty password, otherwise
// its scrambled form. Check HasloBlad first.
QVariant HasloDoZapisu(const QString &password);

// The suite's random generator (exposed for tests of the stored format).
class HasloGenerator {
public:
    void reset(float v);           // v < 0
    void seed(double x);
    double step();                 // next value in [0, 1)
    int shift();                   // a step, then floor(96 * value)
    int padding();                 // a step, then 32 + floor(95 * value)
    std::uint32_t state() const { return m_s; }
private:
    std::uint32_t m_s = 0x50000;
};

} // namespace core
