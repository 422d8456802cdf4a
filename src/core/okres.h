#pragma once

// The accounting-period check of a document's date and the company logo
// written to a file for the windows and printouts.

#include <QByteArray>
#include <QDateTime>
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
// no logo, or one longer than a logo may be (LogoOdczyt), `path` stays as
// it was; on a failure (reported) it becomes "". A window draws in two
// steps: LogoOdczyt in its own thread, then the picture (LogoObraz), handed
// to the drawing in memory, in another (platform::RysujWTle).
void LogoRead(platform::db::Database &db, QString &path);

// A logo is a small picture: a picture file of at most this many bytes.
// Larger files are refused when chosen, and a stored value longer than
// this picture's stored form (LogoPostac) is never read.
inline constexpr qint64 kLogoNajwiecej = qint64(20) << 20;
// The longest stored value read as a logo: that picture in its stored form.
inline constexpr qint64 kLogoWartoscNajwiecej = kLogoNajwiecej + 1 + kLogoNajwiecej / 16384;
// A length in bytes as the messages give it, in tenths of a megabyte
// rounded up: "20 MB", "47,7 MB".
QString LogoRozmiar(qint64 bytes);

// The stored logo value of the first company row, its length asked first:
// a value longer than a logo may be stored is not read (`zaDuze`, its
// length in `dlugosc`), so that no window waits for it. No row or Null:
// an empty value. Throws DbError.
struct LogoWartosc {
    QByteArray wartosc;
    qint64 dlugosc = 0;
    bool zaDuze = false;
};
LogoWartosc LogoOdczyt(platform::db::Database &db);
// The temporary file of LogoRead holding `picture`; throws ProgramError
// (Polish description) when it cannot be written. Safe in any thread.
void LogoDoPliku(const QByteArray &picture, const QString &file);
// The path of that file for the current work folder.
QString LogoPlikTymczasowy();

// Removes the logo copies "~logo-XXXXXX.tmp" that drawings of earlier
// versions left in the work folder (FolderRoboczyBiezacy) when the program
// was killed while it drew (a drawing now hands its picture over in memory
// and writes none). A copy last written after `granica` may still be read
// by such a version running beside: it stays; so do links and what is not
// the user's. The start of the program calls it with a minute before now.
// The number of files removed.
int LogoKopieUsunStare(const QDateTime &granica);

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
// GIF, BMP, ICO, WMF) shows where it ends there, whether the value holds
// 1 + L div 16384 of them or the single byte of the other form (L + 1);
// otherwise the whole value, as
// the bare pictures stored by earlier versions of this program are, so no
// byte of a picture is ever cut.
QByteArray LogoObraz(const QByteArray &stored);

} // namespace core
