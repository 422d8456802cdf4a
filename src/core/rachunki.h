#pragma once

// The identifiers of firms and persons that the program checks, and the
// one-line address it writes for them: Polish account numbers (NRB, the one
// account check of the program), NIP, REGON and PESEL, and the address
// line made of postal code, town, street, house and flat number.

#include <QString>

namespace core {

// The account number without blanks, dashes and a leading "PL".
QString NrbCyfry(const QString &number);
// True when the number is a Polish account number (26 digits) whose check
// digits (02 to 98) are right (mod 97 as in IBAN, country PL).
bool NrbPoprawny(const QString &number);

// Check digits of the tax and registry identifiers; blanks and dashes (and
// a NIP's "PL") are passed over.
bool NipPoprawny(const QString &nip);
bool RegonPoprawny(const QString &regon);     // 9 or 14 digits
bool PeselPoprawny(const QString &pesel);

// How an address line treats an empty part.
enum class PustaCzesc {
    Pomin,     // left out with its blank: ("", "Gdańsk", "", "", "") -> "Gdańsk"
    Zostaw,    // its blanks stay in place: ("00-001", "Kraków", "", "7", "") -> "00-001 Kraków  7"
};

// The address line from its parts, each trimmed, joined by single blanks,
// then "/" and the flat number when there is one:
// ("00-950", "Warszawa", "Polna", "5", "12") -> "00-950 Warszawa Polna 5/12".
// Documents store their addresses without the blanks of empty parts; the
// payee of a transfer filled from a contractor or a person keeps all three.
QString AdresLinia(const QString &kod, const QString &miejscowosc, const QString &ulica, const QString &nrdomu,
                   const QString &nrlokalu, PustaCzesc puste = PustaCzesc::Pomin);

} // namespace core
