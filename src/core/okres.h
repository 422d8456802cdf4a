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

// The stored form of a logo, the one every program of the suite reads:
// the picture's bytes followed by filler bytes of 0, one plus one more for
// each full 16384 bytes of the picture (a picture of 40000 bytes is stored
// as 40003), so that a reader taking all but the last stored byte gets the
// whole picture. Empty for no picture.
QByteArray LogoPostac(const QByteArray &picture);

// Stores `picture` as the logo in its stored form (Null for none).
void LogoZapisz(platform::db::Database &db, const QByteArray &picture);

// The picture held in a stored logo value: none for a value of at most one
// byte; the picture without its filler bytes when its format (PNG, JPEG,
// GIF, BMP, ICO, WMF) shows where it ends there; otherwise the whole value, as
// the bare pictures stored by earlier versions of this program are, so no
// byte of a picture is ever cut.
QByteArray LogoObraz(const QByteArray &stored);

} // namespace core
