#pragma once

// Admitting a database file: its password, the suite's structure tables,
// this program's row and structure version (an older structure is handed to
// the database wizard), and a user's login.

#include <QString>

namespace platform::db { class Database; }

namespace core {

class Rozmowa;

// Tests `path` on a connection of its own, which it closes before it
// returns; the open database and the logged-in user are left as they are.
// On success: `password` opened the file, `readOnly` is its "BaseReadOnly"
// flag and `userId` the user who logged in. On failure the outputs are "",
// false and unchanged.
//   closeWindows   after a login through the list, close the other windows
//   showNoProgram  tell the user when this program's row is missing
//   fullCheck      a missing row fails the check; the structure version is tested
//   updateAfter    given: the file is only read (opened read-only, nothing
//                  written into it, not even a missing flag); an older
//                  structure the user agrees to update sets it, for the
//                  caller to update the file it makes of this one
bool BaseCheck(const QString &path, QString &password, bool &readOnly, QString &userId,
               bool closeWindows, bool showNoProgram, bool fullCheck, Rozmowa &ask,
               bool *updateAfter = nullptr);
bool BaseCheck(const QString &path, QString &password, bool &readOnly, QString &userId,
               bool closeWindows, bool showNoProgram, bool fullCheck);

// Starts the database wizard on `path` ("A|" + path; the password, when
// there is one, on its standard input) and waits for its answer in the
// settings, keeping the windows alive. True when it answered "Ok" in time.
bool BaseStructUpdate(const QString &path, const QString &fileName, const QString &password, Rozmowa &ask);

// The longest wait for the wizard's answer (tests shorten it).
inline int BaseStructUpdateLimitMs = 30000;

// The wizard's executable: $PELIKOR_BAZOMIR, else "bazomir" in FolderPakiet,
// else beside the program; empty when none exists.
QString BazomirSciezka();
// The messages that the database wizard is in neither folder where it is
// looked for, naming the suite's programs folder: when a database's
// structure is to be updated, and when the command "&Bazomir..." starts it.
QString KomunikatBrakBazomiraAktualizacja();
QString KomunikatBrakBazomira();

// True when `db` holds the row of the program `code` in dbprg, and also
// when dbprg cannot be read (the failure is logged, not shown).
bool BaseHasPrg(platform::db::Database &db, const QString &code);

// A structure (major, minor) older than the program's.
bool StrukturaStarsza(int verMajor, int verMinor);

} // namespace core
