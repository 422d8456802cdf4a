#pragma once

// A contractor (swkon) with its representatives (swpko) as the contractor
// editor hands them over, the rules by which their rows are written, and
// the save itself: the checks and questions first, then the contractor and
// every representative waiting with it in one transaction.

#include "core/wersjawiersza.h"
#include "forms_common/formservices.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::db { class Database; }
namespace core { class Rozmowa; }

namespace dictionaries {

// One representative as typed in the editor's panel.
struct PrzedstawicielDraft {
    QVariant indpko;   // the stored row's key; Null for a new entry
    QString imie;
    QString nazwisko;
    QString stanowisko;
    QString telefon;
    QString email;

    // A representative needs a first or a last name to be stored.
    bool bezNazwiska() const { return imie.isEmpty() && nazwisko.isEmpty(); }
    // How the list shows it: the last name, a blank and the first name.
    QString opis() const { return nazwisko + QLatin1Char(' ') + imie; }
};

// The contractor as the editor's controls hold it.
struct KontrahentDraft {
    qint64 indkon = 0;        // the key; 0 (or below) for a new contractor
    QString symbol;
    bool aktywny = true;
    QVariant indgko;          // Null: no group chosen
    int poziom = 0;           // price level 0 to 3
    QVariant indfpl;          // Null: no payment method
    QVariant symIde;          // Null for "(brak)"
    QString numIde;
    QString nazwa;
    QString skrot;
    QString kod;
    QString miejscowosc;
    QString ulica;
    QString nrdomu;
    QString bank;
    QString rachLk;
    QString rachBank;
    QString rachunek;
    QString terDni;           // the term box's text, "14 dni"
    QString terPlat;
    QString numZew;
    QString telefon;
    QString faks;
    QString www;
    QString email;
    QString uwagi;

    // Representatives stored with the contractor, in this order: the new
    // entries that waited for the contractor's key, then the one in the
    // panel's frame (new or shown). Entries without a name are dropped.
    std::vector<PrzedstawicielDraft> przedstawiciele;

    // The stored contractor's row as the editor read it; an edit is refused
    // when the row changed since (empty: no check).
    core::WersjaWiersza wersja;

    bool nowy() const { return indkon <= 0; }
};

// ---- Storage rules ---------------------------------------------------------

// The number of days of a term box's text: its leading number ("14 dni" ->
// 14, " 7" -> 7, "" and "abc" -> 0), a fraction rounded to whole days.
// Nothing when the number does not fit the column (a whole number from
// -32768 to 32767).
std::optional<int> TerDniZTekstu(const QString &text);
// The term-counting text as stored: its first 30 characters, "" kept.
QString TerPlatDoZapisu(const QString &text);

// The contractor's columns in the order they are written, values after the
// storage rules (empty texts as Null), without the key, Indoso and Datazap.
// Throws core::ProgramError for a term that does not fit the column.
core::Record KontrahentRekord(const KontrahentDraft &d);
// The representative's own columns (Imie … Email), empty texts as Null.
core::Record PrzedstawicielRekord(const PrzedstawicielDraft &p);

// ---- Questions -------------------------------------------------------------

// The questions of a save, asked through core::Rozmowa before its
// transaction (Yes/No under the program's title).
inline const QString kPytanieBrakGrupy = QStringLiteral(
    "Brak danych w polu Grupa kontrahenta. Dane te pochodzą ze słownika. Chcesz teraz edytować słownik?");
// Told instead to a user who may not change the contractor groups.
inline const QString kBrakGrupy =
    QStringLiteral("Brak danych w polu Grupa kontrahenta. Wybierz grupę kontrahenta z listy.");
QString PytanieDuplikatNumeru(const QString &numer);
QString PytanieDuplikatNazwy(const QString &nazwa);

// ---- The save ----------------------------------------------------------------

struct KontrahentWynik {
    enum Stan {
        Zapisany,     // stored
        BrakGrupy,    // no group: asked, nothing stored
        Rezygnacja,   // a duplicate question answered No
        Odrzucony,    // a row failed the record check (its message was shown)
        Zmieniony,    // another user changed or deleted the contractor meanwhile (message shown)
    };
    enum Etap { Kontrahent, Przedstawiciel };

    Stan stan = Odrzucony;
    bool otworzGrupy = false;        // BrakGrupy answered Yes: open the group dictionary
    bool nowy = false;               // the save inserted the contractor
    qint64 indkon = 0;               // the stored contractor's key
    // The key of each entry of the draft's list, Null for one dropped
    // (no name); in the draft's order.
    QVariantList kluczePrzedstawicieli;
    bool dodanoPrzedstawiciela = false;   // a new representative was stored
    // Where a failure happened (meaningful when the save threw).
    Etap etap = Kontrahent;
    core::WersjaWiersza wersja;      // the contractor's row as stored by this save
};

// The refusal of an edit over a contractor changed meanwhile.
QString KomunikatKontrahentZmieniony(const KontrahentDraft &d);

// Saves the contractor and its waiting representatives for the user
// `uzytkownik`:
//  1. no group: asks kPytanieBrakGrupy (tells kBrakGrupy to a user who may
//     not open the groups) and ends (BrakGrupy);
//  2. a new contractor: a number, then a name, that another contractor
//     already has is asked about (No the default); No ends (Rezygnacja);
//  3. every row is checked against the table's properties (RstCheck shows
//     its own message; Odrzucony);
//  4. one transaction writes the contractor (inserted, or updated by its
//     key) and then each representative with a name (new ones under the
//     contractor's key, stored ones updated keeping their contractor). An
//     edit whose stored row no longer matches draft.wersja (changed or
//     deleted by another user) writes nothing and shows
//     KomunikatKontrahentZmieniony after the roll-back (Zmieniony); without
//     a version a contractor deleted meanwhile fails with
//     err::NoCurrentRecord.
// A database failure rolls everything back and throws DbError, with
// `wynik.etap` naming the row that failed.
void KontrahentZapisz(platform::db::Database &db, const KontrahentDraft &draft, const QString &uzytkownik,
                      core::Rozmowa &rozmowa, KontrahentWynik &wynik);

// Stores one representative of the stored contractor `indkon` on its own
// (the panel's "&Nowy" while a contractor is shown). Returns its key, or
// nothing when it has no name or failed the record check (told through
// `rozmowa`). Throws DbError on a database failure; nothing is then written.
std::optional<qint64> PrzedstawicielZapisz(platform::db::Database &db, qint64 indkon,
                                           const PrzedstawicielDraft &p, const QString &uzytkownik,
                                           core::Rozmowa &rozmowa);

// Deletes one representative; false when no row had that key.
bool PrzedstawicielUsun(platform::db::Database &db, qint64 indpko);

// The panel list's source for a contractor: key and "last name first name".
QString PrzedstawicieleZrodlo(qint64 indkon);

// ---- Web and mail addresses --------------------------------------------------

// The address of the web button as it will be opened: "http://" is put in
// front of an address without a scheme; nothing for an empty text, a
// scheme other than http or https, or an address without a host.
std::optional<QString> AdresStrony(const QString &text);

} // namespace dictionaries
