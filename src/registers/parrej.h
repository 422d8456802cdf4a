#pragma once

// Rules of the register parameter dialogs (cash, bank statements,
// transfers): a register's parameters as the dialogs hold them (read from
// its row, written back as a row), the monthly-numbering check, the own
// account's check digits, the payer completion of a transfer register, the
// register's first cash document and the save of a register with its
// database parameter and its opening balance in one transaction.
//
// Questions and messages go through core::Rozmowa, asked before the write
// transaction opens; failures inside the save are reported under the
// dialog's caption followed by ":Zapisz".

#include "core/rachunki.h"
#include "core/record.h"
#include "numbering/numbering.h"
#include "platform/db/database.h"
#include "platform/values/money.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace core { class Rozmowa; }

namespace registers {

enum class RodzajRejestru { Kasa, Bank, Pbk };

// The tables of a register kind and the caption of its dialog.
struct TabeleRejestru {
    QString rejestr;     // "swrka", "swrba", "swrpb"
    QString dokumenty;   // "kadok", "badok", "bapbk"
    QString klucz;       // "indrka", "indrba", "indrpb"
    QString podpis;      // "Parametry rejestru kasowego", ...
};
const TabeleRejestru &tabeleRejestru(RodzajRejestru rodzaj);

// ---- numbering ----

extern const QString kKomunikatMiesieczna;
// False when monthly continuity is chosen and neither date component is the
// month.
bool NumeracjaMiesiecznaPoprawna(bool miesieczna, const TemplateParts &parts);

// ---- own bank account ----

// The one account check of the program (core/rachunki.h).
using core::NrbCyfry;
using core::NrbPoprawny;
// The number of an own account as its box shows it: RachLk, a blank,
// RachBank, a blank, Rachunek (empty parts keep their place). nullopt when
// there is no such account. Throws DbError.
std::optional<QString> RachunekWlasny(platform::db::Database &db, const QVariant &indrch);
extern const QString kKomunikatNrb;   // %1: the account's name, %2: the number

// ---- payer of a transfer register ----

// The payer address line from the company's address parts (core::AdresLinia),
// the blanks of an empty part kept as in a transfer's payee:
// ("00-950", "Warszawa", "Polna", "5", "12") -> "00-950 Warszawa Polna 5/12",
// ("00-950", "Warszawa", "", "5", "") -> "00-950 Warszawa  5".
inline QString ZleceniodawcaAdres(const QString &kod, const QString &miejscowosc, const QString &ulica,
                                  const QString &nrdomu, const QString &nrlokalu)
{
    return core::AdresLinia(kod, miejscowosc, ulica, nrdomu, nrlokalu, core::PustaCzesc::Zostaw);
}

struct Zleceniodawca {
    QString rachunek;   // the own account's number box
    QString nazwa;      // payer name box
    QString adres;      // payer address box
};
// The payer completion for the own account `indrch` (Null: none): no account
// empties the number and stops; otherwise the number of the account (kept
// when the account is missing), then an empty name takes the company's name
// and an empty address the company's address. A box holding text keeps it.
// A step that fails is skipped.
void ZleceniodawcaUzupelnij(platform::db::Database &db, const QVariant &indrch, Zleceniodawca &z);

// ---- opening balance of a cash register ----

struct PierwszyDokument {
    QString numer;
    std::optional<platform::Money> saldo;   // SaldoPocz; nullopt when empty
};
// The register's first cash document (year, month, leading number).
// nullopt when it has none. Throws DbError.
std::optional<PierwszyDokument> PierwszyDokumentKasy(platform::db::Database &db, qint32 indrka);

// What a change of the opening balance would rewrite that a user must be
// told of: the closed months and the cash reports whose documents change.
// Empty when there are none. Throws DbError.
QString SaldoZmianaSkutki(platform::db::Database &db, qint32 indrka);

// ---- the parameters of one register ----

// A register's parameters as its dialog holds them. The load reads the row
// into a draft and the dialog shows the draft; the save gathers the
// controls into a draft and writes it back as the row. A member the kind
// of register does not have keeps its default and is not written.
struct RejestrDraft {
    QString nazwa;
    QVariant rodzaj;            // cash "S"/"R", bank "D"/"O"; Null: none chosen
    QVariant waluta;            // cash, bank
    QVariant indrch;            // bank, transfer: the own account; Null: none
    bool autoRaport = false;    // cash
    bool blokPopraw = false;    // cash
    bool numAuto = false;
    bool numEdycja = false;
    bool numMiesieczna = false;
    // The numbering after its leading "Numer": the date components (a
    // component the stored template does not hold has no value) and the text.
    TemplateParts szablon{QString(QLatin1String("")), QString(QLatin1String("")), QString()};
    QVariant startDok;          // cash: "KP", "KW"; Null: none
    QVariant startOper;         // cash: the operation (swopk) of a new document
    QVariant startOperP;        // bank: the operation (swopb) of a new inflow line
    QVariant startOperR;        // bank: ... of a new outflow line
    int startDotLinie = 0;      // cash, bank: the number of title hints
    QVariant startRodz;         // transfer: "S", "P", "Z"; Null: none
    QString zleNazwa;           // transfer: the payer's name, stored as typed
    QString zleAdres;           // transfer: the payer's address, stored as typed
    qint32 startKon = 0;        // cash: the initial contractor group (dbpar), 0 none
};

// The register `id` of `rodzaj` as a draft; nullopt when there is no such
// register. A column that cannot be read leaves its member at its default.
// For a cash register the initial contractor group is read too (its
// database parameter is created with "0" when it is missing). Throws DbError
// when the row cannot be read.
std::optional<RejestrDraft> RejestrOdczyt(platform::db::Database &db, RodzajRejestru rodzaj, qint32 id);

// The register row's columns of `rodzaj` from the draft, in their order,
// after the storage rules (an empty name or choice is Null; the payer boxes
// of a transfer register are stored as typed, an empty one as the empty
// text).
core::Record RejestrRekord(RodzajRejestru rodzaj, const RejestrDraft &d);

// ---- saving ----

struct ZapisRejestru {
    RodzajRejestru rodzaj = RodzajRejestru::Kasa;
    qint32 id = 0;                  // NumRejestr
    RejestrDraft szkic;             // what the dialog shows
    // Cash registers only.
    std::optional<platform::Money> saldo;         // the balance box; nullopt when empty
    std::optional<platform::Money> saldoOdczytane;   // the balance as last read
    // Bank and transfer registers: the own account whose number is checked
    // (Null: no check).
    QVariant rachunekSprawdz;
};

enum class WynikZapisu {
    Zapisany,      // everything written
    Odmowa,        // refused before anything was written (a message said why)
    Blad,          // nothing written: the register is missing or a write failed (reported)
};

// Saves a register: the monthly check, the user's right to change the
// register, the table's field rules, the own account's check digits (may be
// kept), the confirmation of a balance change that rewrites closed months or
// cash reports; then, in one transaction, the register row, the initial
// contractor group, the first document's opening balance, the balance chain
// and the cash reports' balances. When the register row does not exist
// nothing is written.
WynikZapisu ZapiszRejestr(platform::db::Database &db, const ZapisRejestru &zapis, core::Rozmowa &ask);

} // namespace registers
