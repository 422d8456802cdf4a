#pragma once

// The cash report list (karKARAP) without its window: the list query of the
// current cash register and period with the quick filters as bound
// conditions, their description for printing, and the sum row's
// aggregates. The window only gathers its controls into KarapFiltry.

#include "forms_common/query/listquery.h"
#include "platform/values/money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace cash {

// Newest first: year, month and the leading number, all descending.
inline const QString kPorzadekRaportow = QStringLiteral("karap.rok DESC, karap.miesiac DESC, Val(karap.numer) DESC ");

// Grid columns the other windows and the print command rely on.
enum KolumnaKarap {
    KolRapRejestr = 0, KolRapNumer, KolRapData, KolRapDataod, KolRapDatado, KolRapSaldoPocz, KolRapSumaMa,
    KolRapSumaWn, KolRapSaldoKonc, KolRapWaluta, KolRapNumery, KolRapUwagi, KolRapWskzam, KolRapIndoso,
    KolumnKarap
};

// The quick filters as the window's controls hold them.
struct KarapFiltry {
    qint32 rejestr = 0;           // current cash register; 0 lists nothing
    QString numer;                // the number begins with it
    QDate data;                   // the report's date; null for any
    QString dataTekst;            // the date as typed, for the description
    QString kwota;                // any of the four amounts equals it (a number with "." or ",")
    QString uwagi;                // the remarks begin with it
    int miesiac = 0;              // period; both 0: every period
    int rok = 0;
};

// The amount filter's text with every "," made a "."; nothing when it is
// no number (then it filters nothing).
std::optional<platform::Money> KarapKwota(const QString &tekst);
QString KarapKwotaTekst(const QString &tekst);

forms::grid::ListQuery KarapZapytanie(const KarapFiltry &f);

// "Kwota = …; Data = …; Uwagi = …; Numer = …; Okres obliczeniowy = 5.2024; "
// for the filters in force, in this order.
QString KarapOpisWyboru(const KarapFiltry &f);

// The count under "Numer", the sums of receipts and payouts under
// "Wpłaty" and "Wypłaty".
std::vector<QString> KarapSumaKolumny();

} // namespace cash
