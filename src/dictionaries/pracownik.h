#pragma once

// A person of swbio (an employee or an outside contract worker) as the
// person editor hands it over, the rules by which its row is written, the
// birth date that a PESEL number carries, and the save itself: the
// duplicate-NIP question for a new person first, then the row in one
// transaction.

#include "core/wersjawiersza.h"
#include "forms_common/formservices.h"
#include "forms_common/query/listquery.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace platform::db { class Database; }
namespace core { class Rozmowa; }

namespace dictionaries {

// The person as the editor's controls hold it.
struct PracownikDraft {
    qint64 indbio = 0;        // the key; 0 (or below) for a new person
    QString nip;
    QVariant indgzb;          // group; Null: none chosen
    QString nazwisko;
    QString imie;
    QVariant rodzaj;          // "O" / "W"; Null: none
    QVariant dokRodzaj;       // "1" / "2"; Null for "(brak)"
    QString dokNumer;
    QString pesel;
    QString zawod;
    QString imieOjca;
    QString imieMatki;
    QVariant dataur;          // QDate; Null: no date
    QString miejsceur;
    QString kraj;
    QString wojewodztwo;      // stored as the box's text, "" included
    QString powiat;
    QString kod;
    QString miejscowosc;
    QString gmina;
    QString ulica;
    QString nrdomu;
    QString nrlokalu;
    QString poczta;
    QVariant indusk;          // tax office; Null for "(brak)"
    QString bank;
    QString rachLk;
    QString rachBank;
    QString rachunek;
    QString telefon;
    QString faks;
    QString email;            // stored as the box's text, "" included
    QString uwagi;
    bool aktywny = true;

    // The stored row as the editor read it; an edit is refused when the row
    // changed since (empty: no check).
    core::WersjaWiersza wersja;

    bool nowy() const { return indbio <= 0; }
};

// The voivodeships the editor offers, in the order shown.
QStringList Wojewodztwa();

// The birth date that the first six characters of a PESEL number carry:
// YYMMDD, the month telling the century (1–12 1900s, 21–32 2000s, 41–52
// 2100s, 61–72 2200s, 81–92 1800s). Each pair is trimmed and read as the
// number its leading digits form (0 when none). Nothing for a text shorter
// than six characters, a month outside those ranges or a day that the month
// does not have: an impossible date is never moved to a neighbouring one.
std::optional<QDate> DataUrodzeniaZPesel(const QString &pesel);

// The person's columns in the order they are written, values after the
// storage rules (empty texts as Null, the voivodeship and e-mail as typed),
// without the key, Indoso and Datazap.
core::Record PracownikRekord(const PracownikDraft &d);

// The question asked when a new person's NIP is already in swbio.
QString PytanieDuplikatNip(const QString &nip);

struct PracownikWynik {
    enum Stan {
        Zapisany,     // stored
        Rezygnacja,   // the duplicate-NIP question answered No
        Odrzucony,    // the row failed the record check (its message was shown)
        Zmieniony,    // another user changed or deleted the row meanwhile (message shown)
    };
    Stan stan = Odrzucony;
    bool nowy = false;        // the save inserted the person
    qint64 indbio = 0;        // the stored person's key
    core::WersjaWiersza wersja;   // the row as stored by this save
};

// The refusal of an edit over a row changed meanwhile.
QString KomunikatPracownikZmieniony(const PracownikDraft &d);

// Saves the person for the user `uzytkownik`:
//  1. a new person whose NIP another row already holds: the question
//     PytanieDuplikatNip (No the default); No ends with nothing written.
//     Stored persons are never searched, and PESEL never;
//  2. the row is checked against the table's properties (RstCheck shows
//     its own message);
//  3. one transaction inserts the row or updates it by its key; an edit
//     whose stored row no longer matches draft.wersja (changed or deleted
//     by another user) writes nothing and shows KomunikatPracownikZmieniony
//     after the roll-back (Zmieniony); without a version a person deleted
//     meanwhile fails with err::NoCurrentRecord.
// A database failure rolls back and throws DbError.
void PracownikZapisz(platform::db::Database &db, const PracownikDraft &draft, const QString &uzytkownik,
                     core::Rozmowa &rozmowa, PracownikWynik &wynik);

// ---- The person picker's list ------------------------------------------------

// The picker's quick filters as the user left them.
struct PracownicyFiltry {
    QString nip;          // NIP beginning with this text
    QString nazwa;        // surname immediately followed by the first name, beginning with this
    QString miejscowosc;  // town beginning with this text
    QVariant grupa;       // a group key; Null: every group
};

// The picker's list: every person whose group is in swgzb (a person with no
// such group is never listed), active or not, with the quick filters'
// conditions. A filter text is matched as typed (LIKE, its wildcards
// included) at the start of the column, case ignored, and reaches the
// statement only as a bound value. The first column is the key, the row
// identity; the order starts from the first column ascending.
forms::grid::ListQuery PracownicyZapytanie(const PracownicyFiltry &filtry);

} // namespace dictionaries
