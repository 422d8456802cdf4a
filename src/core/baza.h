#pragma once

// The open database and the list of databases offered in the main window's
// database combo.
//
// One database is open at a time: BazaDb, opened by BaseConnect with its
// password (the file's key) and read-only flag. Every window works on it.
// BazaLista holds one BazaWpis per entry of the database combo, in the
// combo's order, so the combo's list index indexes it; entries are only
// appended while the program runs (and changed in place by the rename and
// properties commands).

#include "platform/db/database.h"
#include "core/haslobazy.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace platform::controls { class WolCombo; }

namespace core {

class Rozmowa;

struct BazaWpis {
    QString Nazwa;            // file name without ".mdb" ("Replika …" for a replica)
    QString Folder;           // full path of the file; the combo entry's value
    HasloBazy Haslo;          // the password that opened it (empty for none)
    bool TylkoOdczyt = false; // opened read-only ("BaseReadOnly" = "1")
    QString Uzytkownik;       // id of the user who logged into it
};

inline platform::db::Database BazaDb;   // the open database
inline bool BazaPolaczona = false;      // a database is open
inline HasloBazy BazaHaslo;             // the password BazaDb was opened with
inline bool BazaTylkoOdczyt = false;    // BazaDb was opened read-only
inline std::vector<BazaWpis> BazaLista; // exactly the combo's entries, no spare slot
// Subkey names of "Bazy danych" as RegKeyEnum gave them (with its spare slot).
inline QStringList BazyKlucze;
// The file the last database opened was, under the name it was opened by;
// kept when it closes, so that maintenance after BaseDisconnect works only
// on that very file (and the program opens again only the file maintenance
// left under the name).
inline platform::db::FileIdentity BazaPlik;
inline QString BazaPlikNazwa;
// BazaPlik is a file that a maintenance step which finished put or left
// under BazaPlikNazwa since the database was opened (admin's
// PlikPoKonserwacji): a name that leads elsewhere then was replaced after
// the step, which was done all the same.
inline bool BazaPlikPoKonserwacji = false;

// The file that was open under `path` (invalid when another name was open).
platform::db::FileIdentity BazaPlikDla(const QString &path);

// Makes `path` the open database; false (reported as "BaseConnect") when it
// cannot be opened, and then no database is open.
bool BaseConnect(const QString &path, const QString &password, bool readOnly, bool exclusive);
// Closes the open database.
void BaseDisconnect();
// Opens `path` again after maintenance, but only the file meant
// (platform::db::isFileMeant: `expected`, no check when it is invalid);
// otherwise nothing stays open and `error` says why: the name leads to
// another file now, after a maintenance step that finished or not.
bool BaseConnectSame(const QString &path, const QString &password, bool readOnly,
                     const platform::db::FileIdentity &expected, QString &error);

// The entry of the database the combo shows (null when the combo points at
// no entry of the list).
BazaWpis *BazaBiezaca();

} // namespace core
