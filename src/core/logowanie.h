#pragma once

// Logging a user into a database and the logged-in user of the program.
//
// Users live in dboso of each database, their level for this program in
// dbupr (program code "PE"). BaseLogin admits a user to a database through
// the login list and the password prompt, or without them only when the
// program setting "Bez okna logowania" is on and the default user is no
// administrator and has no password; it hands back the id. BaseSetUser loads
// the user of the open database into the globals below, which the menus, the
// rights and the saved rows read.

#include "core/haslobazy.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::db { class Database; }

namespace core {

class Rozmowa;

// The logged-in user, written only by BaseSetUser.
inline QString UzytkownikId;        // dboso.Indoso
inline QString UzytkownikNazwa;     // first name, a blank, surname
inline bool UzytkownikAdmin = false;
inline QString UzytkownikPoziom;    // level for this program: "E+W", "EDW", "P+W", "P"
// False when the user has no active row in the database: such a user may
// only view, whatever the register lists say.
inline bool UzytkownikAktywny = false;

// The built-in administrator.
inline const QString kAdministratorId = QStringLiteral("AD");

// The program setting (in the program's key) that lets a database open
// without the login window: "1" on; anything else, or missing, off.
inline const QString kBezOknaLogowania = QStringLiteral("Bez okna logowania");
bool BezOknaLogowania();
// Whether `db` opens for `userId` without the login window: the setting is
// on and the user is offered by the login list, has no password and is no
// administrator (an administrator without a password always sees the
// window). Throws DbError.
bool LogowanieBezOkna(platform::db::Database &db, const QString &userId);

// Admits a user to `db`. `userId`: in, the default user (may be empty); out,
// the id of the user who logged in. With `closeWindows` every window but the
// main one is closed once a user was chosen in the list. False when the
// login was cancelled or failed (errors reported as "BaseLogin").
bool BaseLogin(platform::db::Database &db, QString &userId, bool closeWindows, Rozmowa &ask);
bool BaseLogin(platform::db::Database &db, QString &userId, bool closeWindows);

// Loads `userId` of `db` into the logged-in user and tells the main window.
void BaseSetUser(platform::db::Database &db, const QString &userId);

// A user that the login list offers: active, and an administrator or with a
// level row for this program.
struct UzytkownikLogowania {
    QString id;
    QString nazwisko;
    QString imie;
    bool admin = false;
    HasloBazy haslo;      // the stored password unscrambled, held masked (empty for none)
    QString tekst() const;   // id, a tab, surname, a blank, first name
};
// Every such user ordered by surname and first name, or only the one with
// `id` (none when that user is not offered). Throws DbError.
std::vector<UzytkownikLogowania> UzytkownicyLogowania(platform::db::Database &db,
                                                      const std::optional<QString> &id = std::nullopt);

// Stores a user's new password (Null for the empty text). Throws DbError;
// the text must pass HasloBlad.
void UzytkownikHasloZapisz(platform::db::Database &db, const QString &userId, const QString &password);

// What the menus allow the logged-in user; `bazaTekst` is the text of the
// database combo (a replica keeps the administration commands off).
struct MenuUzytkownika {
    bool administracja = false;   // "&Właściwości", copies, repair, users, handy list, import
    bool edycja = false;          // "&Nowy", "&Popraw", "&Usuń" of the grid menu
    bool wydruk = false;          // "&Raport" and the print commands
};
MenuUzytkownika MenuUzytkownikaStan(const QString &bazaTekst);

} // namespace core
