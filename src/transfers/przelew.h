#pragma once

// A bank transfer order (bapbk) as the transfer editor holds it, and the
// rules of its three kinds: the stored kind texts and their value lists, the
// title each kind composes, the account numbers in three parts with their
// check, the fixed payee of a social-insurance transfer and its accounts,
// the payer taken from the transfer register, the payee taken from a
// contractor, a person or a stored transfer.
//
// Account numbers are Polish account numbers (NRB): 26 digits, the first two
// the check digits, the next eight the bank number, the rest the account.
// A number is accepted only whole and with right check digits (the one
// check of the program, core::NrbPoprawny).

#include "core/wersjawiersza.h"
#include "platform/values/money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

namespace platform::db {
class Database;
class RecordSet;
} // namespace platform::db

namespace transfers {

using platform::Money;

// ---- kinds ----

inline const QString kStandard = QStringLiteral("S");
inline const QString kPodatek = QStringLiteral("P");
inline const QString kZus = QStringLiteral("Z");

// The kind list ("S;Standard|P;Podatek|Z;ZUS"): the code is the value, the
// text is what bapbk.Rodzaj stores and what the list filters on.
inline const QString kListaRodzaj = QStringLiteral("LIST S;Standard|P;Podatek|Z;ZUS");
// The stored text of a kind code ("" for an unknown code) and back ("" for
// an unknown text).
QString RodzajTekst(const QString &kod);
QString RodzajKod(const QString &tekst);

// Value lists of the tax and social-insurance fields, as combo list texts.
inline const QString kListaPodTypId = QStringLiteral("LIST N;NIP|R;Regon|P;Pesel|1;Dowód osobisty|2;Paszport");
inline const QString kListaPodTyp = QStringLiteral("LIST M;Miesiąc|P;Półrocze|R;Rok|K;Kwartał|D;Dekada");
inline const QStringList kPodFormy = {QStringLiteral("PIT-5"), QStringLiteral("VAT-7"), QStringLiteral("PIT-4")};
inline const QString kListaZusTypId = QStringLiteral("LIST R;REGON|P;PESEL|1;Dowód osobisty|2;Paszport");
inline const QString kListaZusTypWp = QStringLiteral(
    "LIST S;Składka za 1 m-c|M;Składka dłuższa niż 1 m-c|U;Układ ratalny|T;Odroczenie terminu|D;Opłata "
    "dodatkowa|E;egzekucja|K;Przypisy pokontrolne");
inline const QString kListaZusKonto = QStringLiteral("LIST 51;51 Ub.społeczne|52;52 Ub.zdrowotne|53;53 FP i FGŚP");
inline constexpr int kZusRokOd = 2000;
inline constexpr int kZusRokDo = 3000;

// The entries of a "LIST v;t|v;t" text as (value, text).
QList<QPair<QString, QString>> ListaWpisy(const QString &lista);
// The text of `wartosc` in a list text; "" when the list does not hold it.
QString ListaTekst(const QString &lista, const QString &wartosc);

// The fixed payee of a social-insurance transfer.
inline const QString kZusNazwa = QStringLiteral("Zakład Ubezpieczeń Społecznych");
inline const QString kZusAdres = QStringLiteral("Należności z tytułu składek");

// ---- account numbers ----

struct Rachunek3 {
    QString lk;         // check digits (2)
    QString bank;       // bank number (8)
    QString rachunek;   // the rest (16)
    bool operator==(const Rachunek3 &) const = default;
    bool pusty() const { return lk.isEmpty() && bank.isEmpty() && rachunek.isEmpty(); }
    // The three parts joined with blanks, as a number is shown in messages.
    QString tekst() const;
};

// The three parts of an account number typed in any form (blanks, dashes,
// a "PL" prefix); nullopt unless it holds exactly 26 digits with right
// check digits.
std::optional<Rachunek3> RachunekRozbij(const QString &numer);
// The same whatever the check digits: nullopt unless exactly 26 digits.
std::optional<Rachunek3> RachunekCyfry(const QString &numer);
// True when the three parts together form a valid account number.
bool RachunekPoprawny(const Rachunek3 &r);

// ---- social-insurance accounts ----

// The account kinds of a social-insurance transfer ("51", "52", "53").
inline const QStringList kZusKonta = {QStringLiteral("51"), QStringLiteral("52"), QStringLiteral("53")};
// The database parameter (dbpar) that holds the full account number of a
// kind: "ZUS konto 51". The company keeps them up to date there.
QString ZusKontoParametr(const QString &konto);
// The account number of the kind as stored, or its standard value when the
// database holds none; nothing for an unknown kind.
QString ZusKontoNumer(platform::db::Database &db, const QString &konto);
// The three parts of the kind's account; nullopt when the kind is unknown or
// its number is not a valid account number.
std::optional<Rachunek3> ZusKontoRachunek(platform::db::Database &db, const QString &konto);
// The kind a stored payee account belongs to: the kind whose account it is,
// or the kind of an account number written as "...-51", "...-52", "...-53";
// "" for any other.
QString ZusKontoZRachunku(platform::db::Database &db, const Rachunek3 &r);

// ---- the transfer ----

struct Przelew {
    // What the editor loaded: the number and register of the stored transfer
    // being corrected (empty / 0 for a new one) and that row as read, by
    // which the save knows nobody changed it meanwhile.
    QString numerPoprawiany;
    qint32 rejestrPoprawiany = 0;
    core::WersjaWiersza wersja;
    bool zmieniony = true;
    // The user has already said to save it, answering the editor's
    // replacement question Tak: a correction's own question is not asked
    // again.
    bool zapisUzgodniony = false;

    QString numer;                  // txtNumer
    bool numerTylkoDoOdczytu = false;   // the number box shows a proposal the user cannot edit
    QDate data;                     // txtData (record date); null when empty
    QDate dataPbk;                  // txtDataprz; null when empty
    QString rodzaj;                 // kind code S, P or Z
    std::optional<Money> kwota;     // txtKwota; empty when empty

    qint32 indkon = 0;              // OdbiorcaIndkon
    qint32 indbio = 0;              // OdbiorcaIndbio (never stored)
    QString konNazwa, konAdres;
    Rachunek3 konRachunek;          // payee account as its three boxes hold it

    QString nazwa, adres;           // payer (from the register)
    Rachunek3 rachunek;             // payer account

    QString tytul;                  // txtTytul (standard kind)

    // Tax kind.
    QString nip;                    // txtNIP
    QString podTypId;               // cmbPodTypId value; "" none
    QString podRok;
    QString podTyp;                 // cmbPodTyp value; "" none
    QString podNum;
    QString podForm;                // cmbPodForm text
    QString podDecyzja;

    // Social-insurance kind.
    QString zusNip;                 // txtZUSNIP
    QString zusTypId;               // "" none
    QString zusIdent;
    QString zusTypWp;               // "" none
    QString zusRok;
    QString zusMies;
    QString zusNumDek;
    QString zusKonto;               // cmbZUSKonto value; "" none

    // Source document (ZRodzaj "" for none).
    QString zRodzaj;
    QVariant zRejestr;
    QString zNumer;

    bool nowy() const { return numerPoprawiany.isEmpty(); }
};

// The title the kind composes (a standard transfer: its title box).
//   tax:    PodForm + " " + PodRok + PodTyp + PodNum        ("VAT-7 05M12")
//   social: text of ZUSTypWp + " " + ZUSRok + "M" + ZUSMies + "-" + ZUSNumDek + " [" + account kind + "]"
QString TytulPodatek(const QString &form, const QString &rok, const QString &typ, const QString &num);
QString TytulZus(const QString &typWp, const QString &rok, const QString &mies, const QString &numDek,
                 const QString &konto);
QString Tytul(const Przelew &p);

// ---- filling ----

// The payer of the current transfer register: its payer name and address,
// and its own account in three parts (empty unless the register names an
// own account holding a valid account number). Throws DbError.
struct Zleceniodawca {
    QString nazwa;
    QString adres;
    Rachunek3 rachunek;
};
Zleceniodawca ZleceniodawcaRejestru(platform::db::Database &db, const QString &indrch, const QString &zleNazwa,
                                    const QString &zleAdres);

// The company's tax number (dbfir.NIP of the first row), "" without a row.
// Throws DbError.
QString OdczytNIP(platform::db::Database &db);
// The same without dashes (a social-insurance transfer's box).
QString NipBezKresek(const QString &nip);

// The payee of a transfer taken from a contractor (swkon row) or a person
// (swbio row): name, address ("kod miejscowość ulica nrdomu", each blank
// kept where a part is empty, with "/" and the flat number of a person
// that has one) and account.
struct Odbiorca {
    QString nazwa;
    QString adres;
    Rachunek3 rachunek;
};
Odbiorca OdbiorcaKontrahent(const platform::db::RecordSet &swkon);
Odbiorca OdbiorcaPracownik(const platform::db::RecordSet &swbio);

// The stored transfer `numer` of register `indrpb` as the editor loads it
// for a correction (payer left empty: it always comes from the register);
// nullopt when the register does not hold it. Throws DbError.
std::optional<Przelew> PrzelewOdczyt(platform::db::Database &db, qint32 indrpb, const QString &numer);
// The fields of a transfer row (payee, kind fields, title of a standard
// transfer, transfer date, amount) into `p`; the payer, number and record
// date are left alone. For a social-insurance transfer the account kind is
// recovered from the stored payee account.
void PrzelewPola(platform::db::Database &db, const platform::db::RecordSet &bapbk, Przelew &p);

} // namespace transfers
