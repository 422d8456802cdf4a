#pragma once

// The amount of a cash document in Polish words, as a receipt or a payout
// prints it under the figures: "jeden  tysiąc  dwieście  trzydzieści
// cztery 56/100 PLN". Pure functions: no state, no database, nothing shown.
//
// Every number word is kept with one blank before and one after it and the
// words are joined as they stand, so that neighbouring words stand two blanks
// apart; the printed forms rely on that spacing.

#include "platform/values/money.h"

#include <QString>
#include <QStringView>

namespace reports {

// The amount in words, the hundredths as a fraction of 100 and the currency
// text: "minus  piętnaście 0/100 PLN". The amount is first rounded to whole
// hundredths as every printed figure is (Money::format: halves away from
// zero), so the words always name the grosze printed above them; below one
// złoty the whole part reads "zero" ("zero 50/100 PLN", "minus  zero 1/100
// PLN"). Every amount that Money holds is spelt out (up to biliony),
// negative ones with "minus".
QString KwotaSlownie(platform::Money kwota, const QString &waluta);

// The words of one group of three digits (hundreds, tens or teens, units)
// put in front of `ogon`. Each digit is a text of one character or the empty
// text (a position to the left of the number's first digit).
QString KwotaSlownieGrupa(QStringView jednosci, QStringView dziesiatki, QStringView setki,
                          const QString &ogon);

// The word of one digit, put in front of `ogon`: units ("jeden" … "dziewięć"),
// teens after a tens digit 1 ("dziesięć" … "dziewiętnaście"), tens
// ("dwadzieścia" … "dziewięćdziesiąt") and hundreds ("sto" … "dziewięćset").
// A digit without a word in that column (0 where it has none, the empty text,
// anything other than one digit "0" to "9") gives `ogon` unchanged.
QString SlownieJednosci(QStringView cyfra, const QString &ogon);
QString SlownieNascie(QStringView cyfra, const QString &ogon);
QString SlownieDziesiatki(QStringView cyfra, const QString &ogon);
QString SlownieSetki(QStringView cyfra, const QString &ogon);

} // namespace reports
