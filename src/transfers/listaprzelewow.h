#pragma once

// The lists of transfers: the transfer list karBAPBK (one register, the
// current month) and the transfer picker dajBAPBK (one register, every
// month), their quick filters as bound conditions with their description,
// the sum row, and the deletion of a transfer with its questions.
//
// Typed filter texts match the values that begin with them (the database's
// LIKE with "*" after the text) and reach SQL only as bound values.

#include "forms_common/query/listquery.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace core { class Rozmowa; }
namespace platform::db { class Database; }

namespace transfers {

inline const QString kKartotekaPrzelewow = QStringLiteral("Kartoteka przelewów");
inline const QString kWczytajPrzelew = QStringLiteral("Wczytaj przelew");
// The order of the number column (the standard order of both lists).
inline const QString kPorzadekStandardowy =
    QStringLiteral("bapbk.rok DESC, bapbk.miesiac DESC, Val(bapbk.numer) DESC ");

// The quick filters as they stand.
struct FiltryPrzelewow {
    qint32 rejestr = 0;       // the register listed
    QString rodzaj;           // kind code S, P, Z; "" for every kind
    QString numer;            // number prefix
    QString nazwa;            // payee-name prefix
    QString tytul;            // title prefix
    int miesiac = 0;          // the period (list only); 0 and 0: every period
    int rok = 0;
};

enum class WidokPrzelewow { Lista, Wybor };

// The list query of the window, without conditions.
forms::grid::ListQuery PrzelewyZapytanie(WidokPrzelewow widok);
// The conditions of the quick filters and their description ("Numer = 12; ").
struct WarunkiPrzelewow {
    std::vector<forms::grid::Condition> warunki;
    QString opis;
};
WarunkiPrzelewow PrzelewyWarunki(const FiltryPrzelewow &f, WidokPrzelewow widok);
// The sum row of the list: the count under "Rodzaj", the total under "Kwota".
std::vector<QString> PrzelewySumy();

// ---- deleting -------------------------------------------------------------

inline const QString kUsunZamkniety = QStringLiteral(
    "Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie miesiąca) i "
    "spróbuj ponownie.");
inline const QString kUsunEdycjaNumeru = QStringLiteral(
    "Ustawiona jest opcja edycji numeru przez użytkownika. Program nie może stwierdzić czy usuwany dokument jest "
    "ostatnim dokumentem w rejestrze. Usunąć dokument?");
QString PytanieUsunTylkoOstatni(const QString &ostatni);
QString PytanieUsunPrzelew(const QString &numer);

struct UsunPrzelewWynik {
    enum Stan { Usuniety, Odrzucony, Rezygnacja, Popraw, Blad };
    Stan stan = Blad;
};
// Deletes transfer `numer` of register `rejestr` (numbers editable or not
// as `numEdycja`): refuses a closed month and a register the user may only
// view, asks the questions (a transfer that is not the register's last:
// "Popraw" when the user wants to correct it instead), then deletes it in
// one transaction. Messages carry the title "Komunikat"; a failure is
// reported under `tytulOkna` + ":UsunClick".
UsunPrzelewWynik UsunPrzelew(platform::db::Database &db, qint32 rejestr, bool numEdycja, const QString &numer,
                             core::Rozmowa &rozmowa, const QString &tytulOkna = kKartotekaPrzelewow);

} // namespace transfers
