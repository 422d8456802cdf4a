#pragma once

// The deletion of a bank statement (the statement list's "&Usuń"): the
// checks and questions, then one transaction that deletes the statement's
// lines and header, writes back the paid amount of every document its
// lines settled (counting none of the deleted lines) and keeps the
// register's balance chain: a statement that is not the register's last
// leaves the chain recomputed from the statement before it, and the
// register's opening balance moves to the next statement when the first
// one goes. Nothing of it stays unless all of it succeeds.
//
// Only the register's last statement in the chain order is deleted without
// more ado. Another one, while the register does not let the user edit
// numbers, is refused with the offer to correct it instead; with editable
// numbers a second question lets the user delete it.

#include "bank/wyciag.h"
#include "core/krokpracy.h"

#include <QString>

namespace core { class Rozmowa; }
namespace platform::db { class Database; }

namespace bank {

// The title of the deletion's messages.
inline const QString kTytulUsun = QStringLiteral("Komunikat");
inline const QString kZamknietyUsun = QStringLiteral(
    "Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie miesiąca) i "
    "spróbuj ponownie.");
inline const QString kTylkoOstatni = QStringLiteral(
    "Usunięty może zostać tylko ostatni dokument. Możesz poprawić dokument z niezamkniętego miesiąca. Chcesz "
    "poprawić dokument teraz?");
inline const QString kEdycjaNumeruUsun = QStringLiteral(
    "Ustawiona jest opcja edycji numeru przez użytkownika. Program nie może stwierdzić czy usuwany dokument jest "
    "ostatnim dokumentem w rejestrze. Usunąć dokument?");
inline const QString kSaldaPoUsunieciuPozaZakresem = QStringLiteral(
    "Po usunięciu wyciągu salda następnych wyciągów rejestru wyszłyby poza dopuszczalny zakres kwot. Usunięcie "
    "zabronione.");
inline const QString kBrakUprawnienUsun = QStringLiteral(
    "Nie posiadasz uprawnień do zmiany wyciągów tego rejestru bankowego. Usunięcie zabronione.");

QString PytanieUsunWyciag(const QString &numer);
QString KomunikatBrakWyciagu(const QString &numer);

struct UsuniecieWyciaguWynik {
    enum Stan {
        Usuniety,      // committed
        Odrzucony,     // a check refused it (its message was shown)
        Rezygnacja,    // the user declined a question
        Blad,          // a failure, reported through the error reporter
    };
    Stan stan = Blad;
    bool poprawic = false;   // the user wants to correct the statement instead

    bool ok() const { return stan == Usuniety; }
};

// Deletes statement `numer` of register `rejestr`. Messages and questions
// go through `rozmowa`; a failure is reported under `tytulOkna` +
// ":UsunClick" (or "PrzeliczWyciagi") after the roll-back. `krok`, when
// given, is called once the questions are answered and at each stage and
// every core::kWierszeNaKrok documents whose paid amounts are written back
// (the deletion is one transaction: it cannot stop halfway).
void UsunWyciag(platform::db::Database &db, const RejestrBanku &rejestr, const QString &numer,
                core::Rozmowa &rozmowa, UsuniecieWyciaguWynik &wynik,
                const QString &tytulOkna = QStringLiteral("Dokumenty bankowe (wyciągi)"),
                const core::KrokPracy &krok = {});

} // namespace bank
