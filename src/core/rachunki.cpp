/*
 * Checks Polish account, tax, registry and personal numbers by their check digits, and builds
 * one-line addresses. Each check first reduces the typed text to bare digits, then tests the
 * length and only then computes, because the arithmetic indexes digits by position. Wrong input of
 * any kind gives false, never an exception or a message.
 */
#include "core/rachunki.h"

#include <QStringList>
#include <initializer_list>

namespace core {

QString NrbCyfry(const QString &number)
{
    QString s;
    // Separators go before the "PL" test, so a prefix typed after a blank is still found. Other
    // characters stay in the result, which is why NrbPoprawny tests for digits itself.
    for (const QChar c : number)
        if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QChar(0xA0))
            s += c;
    if (s.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        s.remove(0, 2);
    return s;
}

bool NrbPoprawny(const QString &number)
{
    const QString d = NrbCyfry(number);
    if (d.size() != 26)
        return false;
    for (const QChar c : d)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Check digits run from 02 to 98; 00, 01 and 99 would pass the
    // remainder test below in place of 97, 98 and 02.
    const int kontrolne = d.left(2).toInt();
    if (kontrolne < 2 || kontrolne > 98)
        return false;
    // IBAN order: the account, the country "PL" as 25 21, the check digits.
    const QString s = d.mid(2) + QStringLiteral("2521") + d.left(2);
    // The 30 digits do not fit an integer type, so the remainder is carried from digit to digit;
    // the intermediate value never exceeds 96 * 10 + 9 = 969.
    int rest = 0;
    for (const QChar c : s)
        rest = (rest * 10 + (c.unicode() - '0')) % 97;
    return rest == 1;
}

namespace {

// The digits of an identifier, or "" when it holds anything but digits,
// blanks and dashes (after a "PL" when allowed).
QString cyfry(const QString &s, bool prefiksPL)
{
    QString t = s.trimmed();
    if (prefiksPL && t.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        t.remove(0, 2);
    QString d;
    for (const QChar c : t) {
        if (c == QLatin1Char('-') || c == QLatin1Char(' '))
            continue;
        // The empty result fails every caller's length test, so a stray letter makes the number
        // invalid instead of being skipped.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        d += c;
    }
    return d;
}

int sumaWag(const QString &d, std::initializer_list<int> wagi)
{
    int suma = 0;
    int i = 0;
    // `d` must have at least as many digits as there are weights; callers check the length first.
    // The check digit has no weight.
    for (const int w : wagi)
        suma += w * (d.at(i++).unicode() - '0');
    return suma;
}

int ostatnia(const QString &d)
{
    return d.back().unicode() - '0';
}

} // namespace

bool NipPoprawny(const QString &nip)
{
    const QString d = cyfry(nip, true);
    if (d.size() != 10)
        return false;
    // For 1234563218 the sum is 118 and 118 % 11 = 8, the last digit. A remainder of 10 cannot be
    // a single digit, so such a number is refused.
    const int s = sumaWag(d, {6, 5, 7, 2, 3, 4, 5, 6, 7}) % 11;
    return s != 10 && s == ostatnia(d);
}

bool RegonPoprawny(const QString &regon)
{
    const QString d = cyfry(regon, false);
    // Unlike in a NIP, a remainder of 10 counts as check digit 0, hence the second modulo.
    if (d.size() == 9)
        return sumaWag(d, {8, 9, 2, 3, 4, 5, 6, 7}) % 11 % 10 == ostatnia(d);
    if (d.size() == 14)
        return sumaWag(d, {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8}) % 11 % 10 == ostatnia(d);
    return false;
}

bool PeselPoprawny(const QString &pesel)
{
    const QString d = cyfry(pesel, false);
    if (d.size() != 11)
        return false;
    // A sum of 101 needs check digit 9; a sum of 100 gives 10, which the outer modulo turns into
    // 0.
    return (10 - sumaWag(d, {1, 3, 7, 9, 1, 3, 7, 9, 1, 3}) % 10) % 10 == ostatnia(d);
}

QString AdresLinia(const QString &kod, const QString &miejscowosc, const QString &ulica, const QString &nrdomu,
                   const QString &nrlokalu, PustaCzesc puste)
{
    // With Zostaw all four parts are joined even when empty, so there are always three blanks
    // between them.
    QStringList czesci;
    for (const QString &c : {kod, miejscowosc, ulica, nrdomu})
        if (puste == PustaCzesc::Zostaw || !c.trimmed().isEmpty())
            czesci << c.trimmed();
    QString a = czesci.join(QLatin1Char(' '));
    if (!nrlokalu.trimmed().isEmpty())
        a += QLatin1Char('/') + nrlokalu.trimmed();
    return a;
}

} // namespace core
