#pragma once

// The save of a transfer order (the transfer editor's "&Zapisz"): the
// checks, the questions, and then one transaction that inserts the bapbk
// row, or replaces the row a correction was loaded from. Saving changes no
// other table.
//
// Every question is asked before the transaction begins; what the questions
// were asked on is checked again inside it, and a refusal met there is shown
// after the roll-back. A correction saves only the row it loaded: when
// another user changed or closed that row meanwhile, nothing is written.

#include "transfers/przelew.h"

#include <QString>
#include <optional>

namespace core { class Rozmowa; }
namespace platform::db { class Database; }

namespace transfers {

// The settings of the current transfer register that the save follows.
struct RejestrPrzelewow {
    qint32 id = 0;
    bool numAuto = false;     // numbers are proposed automatically
    bool numEdycja = false;   // the user may edit the numbers
    QString rachunek;         // the register's own account id (Indrch) as text; "" or "0" for none
    QString zleNazwa;         // the payer's name and address the register gives its transfers
    QString zleAdres;
};

// The current transfer register of the program context.
RejestrPrzelewow RejestrPbkBiezacy();

inline const QString kWprowadzNumer = QStringLiteral("Wprowadź numer dokumentu i spróbuj ponownie.");
inline const QString kWprowadzDate = QStringLiteral("Wprowadź datę edycji przelewu i spróbuj ponownie.");
inline const QString kZamknietyMiesiac = QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");
inline const QString kWybierzRodzaj = QStringLiteral("Wybierz rodzaj przelewu i spróbuj ponownie.");
inline const QString kKwotaDodatnia =
    QStringLiteral("Kwota przelewu musi być większa od zera. Wprowadź kwotę i spróbuj ponownie.");
inline const QString kKwotaGrosze = QStringLiteral(
    "Kwota przelewu może zawierać najwyżej dwa miejsca po przecinku (pełne grosze). Popraw kwotę i spróbuj "
    "ponownie.");
inline const QString kBrakPrawa = QStringLiteral(
    "Nie posiadasz uprawnień do zmiany przelewów tego rejestru. Zapis zabroniony.");
inline const QString kBrakRachunkuZleceniodawcy = QStringLiteral(
    "Rejestr przelewów nie ma poprawnego rachunku zleceniodawcy (26 cyfr z poprawnymi cyframi kontrolnymi). "
    "Wskaż rachunek własny rejestru w jego parametrach (menu Narzędzia, polecenie Parametry rejestru) i spróbuj "
    "ponownie.");

// An amount above the largest one a transfer may carry (the cash desk's
// bound, cash::kKwotaMaks): "Kwota przelewu musi mieścić się w granicach ...".
QString KomunikatKwotaPrzelewuZaDuza();
// "Numer rachunku odbiorcy ... jest nieprawidłowy ..." for the number as typed.
QString KomunikatRachunekOdbiorcy(const Rachunek3 &r);
// The question on a payee account of 26 digits whose check digits are wrong.
QString PytanieRachunekOdbiorcy(const Rachunek3 &r);
// The earlier-date question.
QString PytanieWczesniejszaData(const QDate &ostatnia);
// The earlier-date refusal, when another transfer with a later date was
// saved between the question and the save.
QString KomunikatWczesniejszaData(const QDate &ostatnia);
QString KomunikatZamknietyDokument(const QString &numer);
QString PytanieZapiszAktualna(const QString &numer);
QString KomunikatNumerZajety(const QString &numer);
QString KomunikatZmienionyWMiedzyczasie(const QString &numer);
QString KomunikatInnyRejestr(const QString &numer);
// The warning about an identifier with wrong check digits; `nazwa` names it
// ("NIP", "REGON", "PESEL").
QString PytanieIdentyfikator(const QString &nazwa, const QString &wartosc);

struct ZapisPrzelewuWynik {
    enum Stan {
        Zapisany,     // stored
        Odrzucony,    // a check refused it (its message was shown)
        Rezygnacja,   // the user declined a question
        Blad,         // a failure, reported through the error reporter
    };
    // The field the editor gives the focus to after a refusal.
    enum Pole { BrakPola, PoleNumer, PoleData, PoleKwota, PoleRodzaj, PoleRachunekOdbiorcy, PoleIdentyfikator };

    Stan stan = Blad;
    Pole fokus = BrakPola;
    QString tryb;     // "Nowy" (inserted) or "Popraw" (replaced)
    QString numer;    // the number stored

    bool ok() const { return stan == Zapisany; }
};

// Saves `p` into register `rejestr` for the user `uzytkownik`. Messages and
// questions go through `rozmowa`; a failure is reported under `tytulOkna` +
// ":ZapiszDokument" after the roll-back. The user's right to change the
// register's transfers is checked first; any doubt refuses. The row gets
// only the columns of the transfer's kind, and both accounts in their
// 2/8/16-digit parts.
void ZapiszPrzelew(platform::db::Database &db, const Przelew &p, const RejestrPrzelewow &rejestr,
                   const QString &uzytkownik, core::Rozmowa &rozmowa, ZapisPrzelewuWynik &wynik,
                   const QString &tytulOkna = QStringLiteral("Przelew"));

// The print kind and caption of a saved transfer's print: "BAPBS" and
// "Drukuj - Przelew [Standard]" for S, "BAPBP" ... [Podatek], "BAPBZ" ...
// [ZUS]; empty for another kind.
QString WydrukRodzaj(const QString &rodzaj);
QString WydrukTytul(const QString &rodzaj);

} // namespace transfers
