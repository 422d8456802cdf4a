#pragma once

// The save of a bank statement (the statement editor's "Zapisz"): the
// checks, the questions, and then one transaction that stores the header
// and its lines (a corrected statement replaces its stored version), keeps
// the register's balance chain, and writes back the paid amount of every
// document that an old or a new line settles. Nothing of it stays in the
// database unless all of it succeeds.
//
// Every question is asked before the transaction begins; a refusal met
// inside it is shown after the roll-back. The rules it keeps:
// - the user must be allowed to change the register's statements;
// - a correction is saved only into the register it was loaded from, only
//   while its stored header is as it was loaded (another user's save or
//   delete meanwhile refuses it), and never over another statement's
//   number; a new statement never replaces a stored one: it takes the
//   next free number when the number is the register's own, else it is
//   refused;
// - neither the stored statement's month nor the month of the
//   registration date may be closed;
// - every line has a bank operation and an amount above zero; a line that
//   names a settlement kind names its document too, and an inflow settles
//   only a sales document;
// - a statement that has a statement before it in the chain order opens
//   with that statement's closing balance; only the register's first
//   statement keeps a typed opening balance (the register's own, which
//   moves to whichever statement becomes first);
// - the chain is recomputed from the earlier of the statement's old and
//   new places whenever a statement follows it. A correction that changes
//   the closing balance or the place while statements follow asks first,
//   offering only Yes and Cancel: Cancel keeps the editor open, so the
//   chain is never left broken.

#include "bank/wyciag.h"

#include <QString>

namespace core { class Rozmowa; }
namespace platform::db { class Database; }

namespace bank {

inline const QString kWprowadzNumer = QStringLiteral("Wprowadź numer wyciągu i spróbuj ponownie.");
inline const QString kWprowadzDate = QStringLiteral("Wprowadź datę wyciągu bankowego i spróbuj ponownie.");
inline const QString kWprowadzPozycje = QStringLiteral("Wprowadź pozycje wyciągu i spróbuj ponownie.");
inline const QString kZamknietyMiesiac = QStringLiteral(
    "Data rejestracji wyciągu należy do zamkniętego miesiąca. Zmień datę albo otwórz miesiąc (menu Narzędzia, "
    "polecenie Zamknięcie miesiąca) i spróbuj ponownie.");
inline const QString kPrzeliczycPytanie = QStringLiteral(
    "Wartość końcowa wyciągu została zmieniona. Ponieważ poprawiany wyciąg nie jest ostatnim dokumentem wymagane "
    "jest przeliczenie wartości początkowych i końcowych wyciągów następujących po poprawianym dokumencie. "
    "Przeliczyć sumy wyciągów?");
inline const QString kBrakUprawnien = QStringLiteral(
    "Nie posiadasz uprawnień do zmiany wyciągów tego rejestru bankowego. Zapis zabroniony.");
inline const QString kInnyRejestr = QStringLiteral(
    "Wyciąg bankowy został wczytany z innego rejestru bankowego. Zamknij okno i otwórz wyciąg ponownie.");
inline const QString kKwotyPozaZakresem = QStringLiteral(
    "Kwoty wyciągu przekraczają dopuszczalny zakres. Popraw kwoty i spróbuj ponownie.");
inline const QString kSaldaPozaZakresem = QStringLiteral(
    "Po zapisaniu wyciągu salda wyciągów rejestru wyszłyby poza dopuszczalny zakres kwot. Popraw kwoty i spróbuj "
    "ponownie.");
inline const QString kBrakNumeracji = QStringLiteral(
    "Nie można nadać numeru wyciągu. Sprawdź sposób numeracji rejestru (menu Narzędzia, polecenie Parametry "
    "rejestru) i spróbuj ponownie.");

QString KomunikatZamknietyWyciag(const QString &numer);
QString PytanieZapiszWyciag(const QString &numer);
QString KomunikatNumerZajety(const QString &numer);
QString KomunikatZmienionyWMiedzyczasie(const QString &numer);
QString KomunikatUsunietyWMiedzyczasie(const QString &numer);
// Refusals of one line, numbered from 1.
QString KomunikatKwotaPozycji(int pozycja);
QString KomunikatKwotaPozycjiGrosze(int pozycja);
QString KomunikatOperacjaPozycji(int pozycja);
QString KomunikatRodzajPozycji(int pozycja);
QString KomunikatDokumentPozycji(int pozycja);
QString KomunikatWplywRozlicza(int pozycja);

struct ZapisWyciaguWynik {
    enum Stan {
        Zapisany,      // committed
        Odrzucony,     // a check refused it (its message was shown)
        Rezygnacja,    // the user declined a question
        Blad,          // a failure, reported through the error reporter
    };
    // The field the editor gives the focus to after a refusal.
    enum Pole { BrakPola, PoleNumer, PoleData, PolePozycje };

    Stan stan = Blad;
    Pole fokus = BrakPola;
    int pozycja = 0;               // the refused line (from 1), 0 for none
    QString tryb;                  // "Nowy" (inserted) or "Popraw" (replaced)
    QString numer;                 // the number stored

    bool ok() const { return stan == Zapisany; }
};

// Saves the statement `w` into register `rejestr` for the user
// `uzytkownik`. Messages and questions go through `rozmowa`; a failure is
// reported under `tytulOkna` + ":ZapiszDokument" (or the name of the
// routine that trapped it, "PrzeliczWyciagi") after the roll-back.
void ZapiszDokument(platform::db::Database &db, const WyciagBankowy &w, const RejestrBanku &rejestr,
                    const QString &uzytkownik, core::Rozmowa &rozmowa, ZapisWyciaguWynik &wynik,
                    const QString &tytulOkna = QStringLiteral("Wyciąg bankowy"));

} // namespace bank
