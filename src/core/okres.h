#pragma once

// The accounting-period check of a document's date and the company logo
// written to a file for the windows and printouts.

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform::db { class Database; }

namespace core {

class Rozmowa;

// True when the period (year and month) of `date` exists in dboko of the
// open database; otherwise warns and answers false. `rok` and `miesiac` get
// the date's year and month; a date that cannot be read leaves them as they
// were and fails the check.
bool OkresSprawdz(const QVariant &date, int &rok, int &miesiac, Rozmowa &ask);
bool OkresSprawdz(const QVariant &date, int &rok, int &miesiac);
// The same over a database given by the caller.
bool OkresSprawdz(platform::db::Database &db, const QVariant &date, int &rok, int &miesiac, Rozmowa &ask);

// Writes the company logo of `db` to "~logo.tmp" in the work folder
// (FolderRoboczyBiezacy) and puts its path into `path`. With
// no logo `path` stays as it was; on a failure (reported) it becomes "".
void LogoRead(platform::db::Database &db, QString &path);

// Stores `picture` as the logo, exactly its bytes (Null for none).
void LogoZapisz(platform::db::Database &db, const QByteArray &picture);

// The picture held in a stored logo value: the value itself, or, for a
// value written with filler bytes after the picture (one, plus one per full
// 16384 bytes of the picture), the picture without them when its format
// shows where it ends.
QByteArray LogoObraz(const QByteArray &stored);

} // namespace core
