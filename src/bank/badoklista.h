#pragma once

// The bank statement list (karBADOK) and its lines grid without their
// window: the list query of the current bank register and period with the
// quick filters as bound conditions, their description for printing, the
// sum row's aggregates, and the query of the current statement's lines.
// The window only gathers its controls into BadokFiltry.

#include "forms_common/grid/listquery.h"

#include <QDate>
#include <QString>
#include <vector>

namespace bank {

inline const QString kTytulWyciagow = QStringLiteral("Dokumenty bankowe (wyciągi)");
// Newest first: year, month and the leading number, all descending.
inline const QString kPorzadekWyciagow =
    QStringLiteral("badok.rok DESC, badok.miesiac DESC, Val(badok.numer) DESC ");

// Grid columns the other windows rely on (the print command reads the
// number, the registration date and the user by position).
enum KolumnaBadok {
    KolRejestr = 0, KolNumer, KolData, KolDatawyc, KolDatado, KolSaldoPocz, KolSumaMa, KolSumaWn, KolSaldoKonc,
    KolUwagi, KolIndoso, KolWskzam, KolumnBadok
};

// The quick filters as the window's controls hold them.
struct BadokFiltry {
    qint32 rejestr = 0;          // current bank register; 0 lists nothing
    bool dzienny = true;         // a register of daily statements (kind "D")
    QString numer;               // the whole number, exactly
    QDate dataOd;                // registration date from (null: none)
    QDate dataDo;                // registration date to (null: none)
    QString uwagi;               // the remarks begin with this text, taken literally
    int miesiac = 0;             // period; both 0: every period of the register
    int rok = 0;
};

// The list: 12 columns (Rejestr … Zamknięty); column 3 is "Data wyc." in a
// daily register and "Od dnia" otherwise, column 4 "Do dnia" is hidden in a
// daily register. Every typed text is a bound value: the number compares
// whole, the remarks as a prefix in which the typed wildcard characters
// mean themselves.
forms::grid::ListQuery BadokZapytanie(const BadokFiltry &f);

// "Numer = …; Od daty = …; Do daty = …; Uwagi = …; Okres obliczeniowy =
// 3.2016; " for the filters in force, in this order.
QString BadokOpisWyboru(const BadokFiltry &f);

// One aggregate per grid column: the count under "Numer", the sums of
// inflows and outflows under "Przychód (Ma)" and "Rozchód (Wn)".
std::vector<QString> BadokSumaKolumny();

// The lines of statement `numer` of register `indrba` in line order:
// "Pozycja", "Nazwa operacji bankowej", "Przychód (Ma)", "Rozchód (Wn)",
// "Dotyczy", "Data oper.", "Nazwa kontrahenta", "Uwagi". A line whose bank
// operation was deleted from the dictionary is listed with an empty name.
// An empty number lists nothing.
forms::grid::ListQuery BapozWyciaguZapytanie(qint32 indrba, const QString &numer);

// A typed text as a LIKE pattern that matches it literally: the wildcard
// characters * ? # [ stand for themselves.
QString WzorzecDoslowny(const QString &tekst);

} // namespace bank
