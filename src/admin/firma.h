#pragma once

// The company's own data: the one row of dbfir as the company-data dialog
// hands it over, the logo choice that goes with it, the checks, and the
// save that writes both in one transaction.
//
// The row. Readers everywhere take the first row of dbfir; the save edits
// that row or adds it when the table is empty, so the table never gets a
// second row. Empty texts are stored as Null, except the identity document
// kind, which stores the chosen entry's value ("" for "(brak)").
//
// The logo is kept in its stored form by core::LogoZapisz and read back by
// core::LogoOdczyt (core/okres.h), which never reads a value longer than a
// logo may be; the dialog only decides what a save does with it
// (LogoZmiana). Neither the row's read nor its version reads such a value.

#include "core/wersjawiersza.h"
#include "forms_common/formservices.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

class QFile;

namespace platform::db { class Database; }
namespace core { class Rozmowa; }

namespace admin {

// The company as the dialog's controls hold it.
struct FirmaDraft {
    bool osobaFizyczna = false;   // the payer is a natural person
    QString nazwa;                // may hold line breaks
    QString skrot;
    QString nip;
    QString nipu;
    QString regon;
    QString pesel;
    QVariant dataur;              // QDate; Null: none
    QVariant dokRodzaj;           // "", "Dowód", "Paszport" (stored as it is); Null: none chosen
    QString dokNumer;
    QString kraj;
    QString wojewodztwo;
    QString powiat;
    QString gmina;
    QString ulica;
    QString nrdomu;
    QString nrlokalu;
    QString kod;
    QString miejscowosc;
    QString poczta;
    QVariant indusk;              // tax office (swusk); Null for "(brak)"
    QString telefon;
    QString faks;
    QString www;
    QString email;
    QString naglowek1;
    QString naglowek2;
    QString naglowek3;
    // The stored row as the dialog read it (FirmaWersja); a save is refused
    // when the row changed since (empty: no check).
    core::WersjaWiersza wersja;
};

// The entries of the identity-document list: shown text and stored value.
const std::vector<std::pair<QString, QString>> &DokRodzajeFirmy();

// The first row of dbfir; nothing when the table has no row. A column the
// table lacks leaves its member as it is in `start`. Throws on a failure
// of the query.
std::optional<FirmaDraft> FirmaOdczyt(platform::db::Database &db, const FirmaDraft &start = {});

// The version of the company row (its first row, or none) for a later save.
core::WersjaWiersza FirmaWersja(platform::db::Database &db);

// The row's columns in the order they are written (the logo apart), after
// the storage rules.
core::Record FirmaRekord(const FirmaDraft &d);

// The caption of a column as the dialog labels it ("Nazwa skrócona" for
// Skrot); the column's name when it has none.
QString FirmaPole(const QString &column);

// ---- The logo ----------------------------------------------------------------

// What a save does with the stored logo.
struct LogoZmiana {
    enum Rodzaj {
        Bez,      // leaves it as it is
        Usun,     // removes it (Null)
        Zapisz,   // stores `obraz`
    };
    Rodzaj rodzaj = Bez;
    QByteArray obraz;
};

// The pending choice that the "&Usuń" button leaves.
inline const QString kLogoUsuniety = QStringLiteral("Usuniety");

// How a chosen logo file was opened (LogoPlikOtworz).
enum class PlikLogoStan {
    Otwarty,     // a regular file, open for reading
    NieOtwarty,  // gone, or it cannot be opened
    NieZwykly,   // a named pipe, a device, a folder or a socket: not opened
};

// Opens the logo file `path` for reading into `plik` without ever waiting:
// only a regular file is opened (it is opened so that a named pipe put in
// its place meanwhile neither blocks nor is read), because a read from a
// pipe or a device may wait for ever and its size says nothing. `dlaczego`
// gets the reason of a file not opened.
PlikLogoStan LogoPlikOtworz(const QString &path, QFile &plik, QString *dlaczego = nullptr);

// The change that the pending choice `logoPlik` asks for, with the preview
// deciding: no choice ("") leaves the logo; an empty preview removes it
// whatever the choice; otherwise the chosen file's bytes as they are now
// are stored, and an empty file leaves the logo as it is. Throws
// core::ProgramError (Polish description) for a file that is gone, cannot
// be read, is not a regular file or is longer than a logo may be
// (core::kLogoNajwiecej).
LogoZmiana LogoZmianaUstal(const QString &logoPlik, bool podgladMaObraz);

// ---- Checks and the save -------------------------------------------------------

inline const QString kFirmaBrakPrawa = QStringLiteral("Nie posiadasz uprawnień do zmiany danych firmy.");
inline const QString kFirmaBazaTylkoOdczyt = QStringLiteral(
    "Baza danych jest otwarta tylko do odczytu. Dane firmy nie mogą zostać zapisane.");
// A text longer than its column allows.
QString FirmaZaDlugi(const QString &column, int size);

enum class FirmaWynik {
    Zapisany,      // the row (and the logo change) are stored
    BrakPrawa,     // the user may only view (message shown)
    TylkoOdczyt,   // the database is open read-only (message shown)
    Odrzucony,     // a check failed (its message was shown)
    Zmieniony,     // another user changed the row meanwhile (message shown)
};

inline const QString kFirmaZmieniona =
    core::KomunikatZmienionyWMiedzyczasie(QStringLiteral("Rekord danych firmy"), QStringLiteral("je"));

// Saves the row and the logo change:
//  1. refuses a database open read-only, then a user who may only view
//     (`tylkoOdczyt`);
//  2. checks every text against its column's length and the row against
//     the table's properties (RstCheck shows its own message);
//  3. one transaction edits the first row, or adds the row when the table
//     is empty, and applies the logo change; when the row is no longer the
//     one draft.wersja holds (another user saved, added or removed it),
//     nothing is written and kFirmaZmieniona is shown after the roll-back.
//     `wersjaPoZapisie` (when given) receives the row as this save stored it.
// Messages go through `ask`, none while the transaction is open. A database
// failure rolls everything back and throws DbError.
FirmaWynik FirmaZapisz(platform::db::Database &db, const FirmaDraft &draft, const LogoZmiana &logo,
                       bool tylkoOdczyt, core::Rozmowa &ask, core::WersjaWiersza *wersjaPoZapisie = nullptr);

} // namespace admin
