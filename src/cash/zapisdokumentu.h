#pragma once

// The save of a cash document (the cash document editor's "&Zapisz"): the
// checks, the questions, and then one transaction that stores the document
// (an edited one replaces its stored row), recomputes the register's
// running balance, writes back the paid amount of the documents the old and
// the new version settle and, for a register with automatic daily cash
// reports, puts the document into its day's report. Nothing of it stays in
// the database unless all of it succeeds.
//
// Every question is asked before the transaction begins; a refusal met
// inside it is shown after the roll-back.

#include "cash/kasa.h"

#include <QString>

namespace core { class Rozmowa; }
namespace platform::db { class Database; }

namespace cash {

// The settings of the current cash register that the save follows.
struct RejestrKasy {
    qint32 id = 0;
    bool numAuto = false;       // numbers are proposed automatically
    bool numEdycja = false;     // the user may edit the numbers
    bool autoRaport = false;    // one cash report per day, made automatically
    bool blokPopraw = false;    // only the register's last document may be corrected
};

// The current cash register of the program context.
RejestrKasy RejestrKasyBiezacy();

inline const QString kWprowadzNumer = QStringLiteral("Wprowadź numer dokumentu i spróbuj ponownie.");
inline const QString kWprowadzDate = QStringLiteral("Wprowadź datę wystawienia dokumentu i spróbuj ponownie.");
inline const QString kWprowadzKwote = QStringLiteral("Wprowadź kwotę i spróbuj ponownie.");
// A cash document moves whole grosze: an amount with a fraction of a grosz
// (which the editor never gives) is refused, never stored.
inline const QString kKwotaPelneGrosze = QStringLiteral(
    "Kwota dokumentu może zawierać najwyżej dwa miejsca po przecinku (pełne grosze). Popraw kwotę i spróbuj "
    "ponownie.");
inline const QString kZamknietyMiesiac = QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");
inline const QString kBrakOperacji =
    QStringLiteral("Brak operacji dokumentu kasowego. Chcesz zdefiniować teraz operacje kasowe?");
inline const QString kNieWybranoOperacji =
    QStringLiteral("Nie wybrano operacji dokumentu kasowego. Wybierz operację i spróbuj ponownie.");
inline const QString kDokumentyBezRaportu = QStringLiteral(
    "Ustawiona jest opcja automatycznego tworzenia dziennych raportów kasowych. Aby zapisać dokument konieczne "
    "jest utworzenie raportu kasowego dla wszystkich dokumentów kasowych. Utwórz raport kasowy i spróbuj "
    "ponownie. Zapis zabroniony.");
inline const QString kPrzeliczycPytanie = QStringLiteral(
    "Wartość dokumentu kasowego została zmieniona. Ponieważ poprawiany dokument nie jest ostatnim dokumentem "
    "wymagane jest przeliczenie wartości początkowych i końcowych dokumentów następujących po poprawianym "
    "dokumencie. Przeliczyć wartości dokumentów?");
// Shown after a save while the register lets the user edit numbers.
inline const QString kOstrzezenieEdycjaNumeru = QStringLiteral(
    "Ustawiona jest opcja edycji numeru dokumentu. Ustawienie to nie jest zalecane z uwagi na możliwość zmiany "
    "stanów początkowych i końcowych dokumentów wcześniej wprowadzonych. Wyłącz opcję umożliwiającą zmianę "
    "numeru (Zezwól na zmianę numeru przez użytkownika) >> menu Narzędzia, polecenie Parametry rejestru, "
    "zakładka Numeracja.");

// Why a stored document opens for viewing only for a user whose rights to
// the register allow only viewing.
inline const QString kTylkoPodgladDokumentu = QStringLiteral(
    "Twoje uprawnienia pozwalają tylko na podgląd dokumentów tego rejestru: dokument nie może zostać zmieniony.");

// Why the stored document `numer` of `rejestr` may not change at all, as
// the editor shows it when it opens the document for viewing only: it
// belongs to a closed month, or to a cash report that the register keeps
// (any report without automatic daily reports, with them a report other
// than the last). Empty when it may change (or is not stored).
QString PowodTylkoDoOdczytu(platform::db::Database &db, const RejestrKasy &rejestr, const QString &numer);
QString KomunikatRaportBlokuje(const QString &numrap);
QString KomunikatZamknietyDokument(const QString &numer);
QString KomunikatNieOstatni(const QString &numer);
QString PytanieZapiszZmiany(const QString &numer);
QString KomunikatBlednaData(const QDate &ostatnia);
// A stored document changed by another user between the questions and the
// save.
QString KomunikatZmienionyWMiedzyczasie(const QString &numer);
// A typed number whose leading counter leaves the register's automatic
// numbering no next number (above 2147483646).
QString KomunikatLicznikZaDuzy();
// The register cannot give the next number automatically because the
// period holds the document `numer` with such a counter.
QString KomunikatNumeracjaZablokowana(const QString &numer);
// An amount or an opening balance beyond kKwotaMaks, and a save after
// which a balance of the register would be.
QString KomunikatKwotaZaDuza();
QString KomunikatSaldoPoczZaDuze();
QString KomunikatSaldoKasyZaDuze();
// The caption of the document's printout: "Wydruk dokumentu KP 12/2024".
QString TytulWydruku(const QString &rodzaj, const QString &numer);

struct ZapisDokumentuWynik {
    enum Stan {
        Zapisany,      // stored
        NicDoZapisu,   // nothing changed: nothing written
        Odrzucony,     // a check refused it (its message was shown)
        Rezygnacja,    // the user declined a question
        Blad,          // a failure, reported through the error reporter
    };
    // The field the editor gives the focus to after a refusal.
    enum Pole { BrakPola, PoleNumer, PoleData, PoleKwota, PoleOperacja };

    Stan stan = Blad;
    Pole fokus = BrakPola;
    bool otworzOperacje = false;   // no operation: the user wants the cash-operation dictionary
    bool numerDoWpisania = false;  // the register could not number the document: the editor lets the
                                   // user type the number (txtNumer no longer display-only)
    QString tryb;                  // "Nowy" (inserted) or "Popraw" (replaced)
    QString numer;                 // the number stored
    QString numrap;                // the cash report holding the stored document ("" for none)

    // True when the editor may close: stored, or nothing to store.
    bool ok() const { return stan == Zapisany || stan == NicDoZapisu; }
};

// Saves the document `d` into register `rejestr` for the user `uzytkownik`.
// Messages and questions go through `rozmowa`; a failure is reported under
// `tytulOkna` + ":ZapiszDokument" (or the name of the routine that trapped
// it) after the roll-back.
void ZapiszDokument(platform::db::Database &db, const DokumentKasowy &d, const RejestrKasy &rejestr,
                    const QString &uzytkownik, core::Rozmowa &rozmowa, ZapisDokumentuWynik &wynik,
                    const QString &tytulOkna = QStringLiteral("Dokument kasowy"));

} // namespace cash
