#pragma once

// The bank statement list (karBADOK) and its lines grid without their
// window: the list query of the current bank register and period with the
// quick filters as bound conditions, their description for printing, the
// sum row's aggregates, and the query of the current statement's lines.
// The window only gathers its controls into BadokFiltry.

#include "forms_common/query/listquery.h"

#include <QDate>
#include <QString>
#include <QVariant>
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
    QString uwagi;               // the remarks begin with this text
    int miesiac = 0;             // period; both 0: every period of the register
    int rok = 0;
};

// The list: 12 columns (Rejestr … Zamknięty); column 3 is "Data wyc." in a
// daily register and "Od dnia" otherwise, column 4 "Do dnia" is hidden in a
// daily register. Every typed text is a bound value: the number compares
// whole; the remarks are a prefix of the database's LIKE (the text as typed
// followed by "*"), so the user's own *, ?, # and [...] keep their meaning
// as in the other lists, while quotes, "%" and SQL words are plain text.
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

// The bank operations list (karBAPOZ): every line of the register, newest
// statement first. Its quick filters as the window's controls hold them.
struct BapozFiltry {
    qint32 rejestr = 0;          // current bank register; 0 lists nothing
    QVariant operacja;           // swopb.Indopb; Null for all
    QString operacjaNazwa;       // the operation as the combo shows it
    QString numer;               // the statement number begins with it
    QString dotyczy;             // the title begins with it
    QString nazkon;              // the contractor's name begins with it
    QString uwagi;               // the remarks begin with it
    int miesiac = 0;             // period; both 0: every period
    int rok = 0;
};

inline const QString kTytulOperacji = QStringLiteral("Operacje bankowe");
inline const QString kPorzadekOperacji =
    QStringLiteral("bapoz.rok DESC, bapoz.miesiac DESC, Val(bapoz.numer) DESC, bapoz.Pozycja ");

enum KolumnaBapoz {
    KolPozRejestr = 0, KolPozNumer, KolPozPozycja, KolPozData, KolPozDataopb, KolPozOperacja, KolPozMa, KolPozWn,
    KolPozDotyczy, KolPozNazkon, KolPozUwagi, KolPozIndwks, KolumnBapoz
};

// The list: 12 columns (Rejestr … Wyróżnik); a line whose bank operation
// was deleted from the dictionary stays listed with an empty name. The
// texts are prefixes of the database's LIKE, bound.
forms::grid::ListQuery BapozZapytanie(const BapozFiltry &f);
// "Numer = …; Dotyczy = …; Nazwa kontrahenta = …; Operacja = …; Uwagi = …;
// Okres obliczeniowy = 3.2016; " for the filters in force, in this order.
QString BapozOpisWyboru(const BapozFiltry &f);
// The count under "Numer", the sums under "Przychód (Ma)" and "Rozchód (Wn)".
std::vector<QString> BapozSumaKolumny();

} // namespace bank
