#include "core/okres.h"

#include "core/baza.h"
#include "core/errorreport.h"
#include "core/foldery.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "platform/files/zapispliku.h"
#include "platform/picture/obraz.h"
#include "platform/values/dates.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

#include <unistd.h>

namespace core {

using platform::db::Database;

namespace {

constexpr qsizetype kBlok = 16384;

// The stored length of a picture of `picture` bytes (LogoPostac).
qint64 LogoPostacDlugosc(qint64 picture)
{
    return picture + 1 + picture / kBlok;
}

enum class Koniec { Pelny, Niepelny, Nieznany };

// Whether the first `n` bytes of `data` end a picture where its format
// says a picture ends.
Koniec koniecObrazu(const QByteArray &data, qsizetype n)
{
    if (n <= 0 || n > data.size())
        return Koniec::Niepelny;
    const auto bytes = [&](qsizetype at, const char *what, qsizetype len) {
        return at >= 0 && at + len <= n && data.mid(at, len) == QByteArray(what, len);
    };
    if (bytes(0, "\x89PNG\r\n\x1a\n", 8))
        return bytes(n - 12, "\0\0\0\0IEND\xAE\x42\x60\x82", 12) ? Koniec::Pelny : Koniec::Niepelny;
    if (bytes(0, "\xFF\xD8", 2))
        return bytes(n - 2, "\xFF\xD9", 2) ? Koniec::Pelny : Koniec::Niepelny;
    if (bytes(0, "GIF8", 4))
        return data[n - 1] == '\x3B' ? Koniec::Pelny : Koniec::Niepelny;
    if (bytes(0, "BM", 2) && n >= 6)
        return qFromLittleEndian<quint32>(data.constData() + 2) == quint32(n) ? Koniec::Pelny : Koniec::Niepelny;
    if (bytes(0, "\0\0\1\0", 4) || bytes(0, "\0\0\2\0", 4)) {
        // An icon or cursor ends with the last of the images its directory
        // lists (each entry: size at 8, offset at 12).
        const qsizetype ile = n >= 6 ? qFromLittleEndian<quint16>(data.constData() + 4) : 0;
        if (ile == 0 || 6 + 16 * ile > n)
            return Koniec::Nieznany;
        qint64 koniec = 0;
        for (qsizetype i = 0; i < ile; ++i) {
            const char *wpis = data.constData() + 6 + 16 * i;
            koniec = std::max(koniec, qint64(qFromLittleEndian<quint32>(wpis + 8))
                                          + qint64(qFromLittleEndian<quint32>(wpis + 12)));
        }
        return koniec == n ? Koniec::Pelny : Koniec::Niepelny;
    }
    // A Windows metafile ends where its headers say (its size in words).
    if (const qint64 wmf = platform::WmfDlugosc(data.left(n)); wmf > 0)
        return wmf == n ? Koniec::Pelny : Koniec::Niepelny;
    return Koniec::Nieznany;
}

QDate dataDokumentu(const QVariant &date)
{
    if (date.metaType().id() == QMetaType::QDate)
        return date.toDate();
    if (date.metaType().id() == QMetaType::QDateTime)
        return date.toDateTime().date();
    if (date.metaType().id() == QMetaType::QString)
        return platform::parseDate(date.toString().trimmed());
    return QDate();
}

} // namespace

bool OkresSprawdz(const QVariant &date, int &rok, int &miesiac, Rozmowa &ask)
{
    return OkresSprawdz(BazaDb, date, rok, miesiac, ask);
}

bool OkresSprawdz(Database &db, const QVariant &date, int &rok, int &miesiac, Rozmowa &ask)
{
    const QDate d = dataDokumentu(date);
    if (!d.isValid()) {
        ask.komunikat(MessageBox::Warning, ProgramTytul(),
                      QStringLiteral("Data dokumentu jest nieprawidłowa. Popraw datę i spróbuj ponownie."));
        return false;
    }
    rok = d.year();
    miesiac = d.month();
    bool jest = false;
    try {
        jest = !db.scalar(QStringLiteral("SELECT 1 FROM dboko WHERE Rok = ? AND Miesiac = ?"),
                          {rok, miesiac}).isNull();
    } catch (...) {
        jest = false;   // a failed lookup counts as a missing period
    }
    if (!jest)
        ask.komunikat(MessageBox::Warning, ProgramTytul(),
                      QStringLiteral("Data dokumentu nie należy do zdefiniowanych okresów obliczeniowych bazy. "
                                     "Zmień datę lub zdefiniuj okres obliczeniowy dla podanej daty. Definicja "
                                     "okresów obliczeniowych - patrz: menu Słownik polecenie Okresy obliczeniowe."));
    return jest;
}

bool OkresSprawdz(const QVariant &date, int &rok, int &miesiac)
{
    return OkresSprawdz(date, rok, miesiac, RozmowaOkna());
}

QByteArray LogoObraz(const QByteArray &stored)
{
    const qsizetype s = stored.size();
    if (s <= 1)
        return QByteArray();   // no logo
    const Koniec calosc = koniecObrazu(stored, s);
    if (calosc != Koniec::Niepelny)
        return stored;
    // Filler form: L bytes of the picture, then 1 + L div 16384 bytes.
    for (qsizetype l = (s - 1) - (s - 1) / (kBlok + 1) - 1; l <= s - 1; ++l) {
        if (l > 0 && l + 1 + l / kBlok == s && koniecObrazu(stored, l) == Koniec::Pelny)
            return stored.left(l);
    }
    // The picture followed by one byte alone, as a writer of the other form
    // stores a picture of 16384 bytes or more.
    if (koniecObrazu(stored, s - 1) == Koniec::Pelny)
        return stored.left(s - 1);
    return stored;
}

QString LogoRozmiar(qint64 bytes)
{
    // Tenths of a megabyte rounded up, so that a length over the limit
    // never reads as the limit itself.
    const qint64 dziesiate = (std::max<qint64>(bytes, 0) * 10 + (qint64(1) << 20) - 1) >> 20;
    QString tekst = QString::number(dziesiate / 10);
    if (dziesiate % 10 != 0)
        tekst += QLatin1Char(',') + QString::number(dziesiate % 10);
    return tekst + QStringLiteral(" MB");
}

LogoWartosc LogoOdczyt(Database &db)
{
    LogoWartosc w;
    // length() of a blob reads none of its pages beyond the row's own, and
    // the value itself is read only when it is not too long.
    const platform::db::RecordSet rs =
        db.snapshot(QStringLiteral("SELECT length(Logo), CASE WHEN length(Logo) <= ? THEN Logo END FROM dbfir LIMIT 1"),
                    {kLogoWartoscNajwiecej});
    if (rs.isEmpty())
        return w;
    w.dlugosc = rs.value(0).toLongLong();
    w.zaDuze = w.dlugosc > kLogoWartoscNajwiecej;
    w.wartosc = rs.value(1).toByteArray();
    return w;
}

QString LogoPlikTymczasowy()
{
    return QDir(FolderRoboczyBiezacy()).filePath(QStringLiteral("~logo.tmp"));
}

void LogoDoPliku(const QByteArray &picture, const QString &file)
{
    QString blad;
    if (!platform::files::ZapiszPlik(file, picture, &blad))
        throw ProgramError(blad::NieprawidlowyArgument, blad);
}

int LogoKopieUsunStare(const QDateTime &granica)
{
    int usuniete = 0;
    // Regular files only: no link (not even a dangling one), folder, pipe
    // or socket is listed without QDir::System.
    const QDir roboczy(FolderRoboczyBiezacy());
    for (const QFileInfo &kopia :
         roboczy.entryInfoList({QStringLiteral("~logo-??????.tmp")}, QDir::Files | QDir::NoSymLinks))
        if (kopia.ownerId() == getuid() && kopia.lastModified() < granica && QFile::remove(kopia.filePath()))
            ++usuniete;
    return usuniete;
}

void LogoRead(Database &db, QString &path)
{
    try {
        const LogoWartosc w = LogoOdczyt(db);
        const QByteArray picture = LogoObraz(w.wartosc);
        if (picture.isEmpty())
            return;
        const QString file = LogoPlikTymczasowy();
        LogoDoPliku(picture, file);
        path = file;
    } catch (...) {
        path.clear();
        ErrorReport(QStringLiteral("LogoRead"));
    }
}

QByteArray LogoPostac(const QByteArray &picture)
{
    if (picture.isEmpty())
        return QByteArray();
    return picture + QByteArray(LogoPostacDlugosc(picture.size()) - picture.size(), '\0');
}

void LogoZapisz(Database &db, const QByteArray &picture)
{
    const QVariant value = picture.isEmpty() ? QVariant() : QVariant(LogoPostac(picture));
    if (db.execute(QStringLiteral("UPDATE dbfir SET Logo = ?"), {value}) == 0 && value.isValid())
        db.execute(QStringLiteral("INSERT INTO dbfir (OsobaFizyczna, Logo) VALUES (0, ?)"), {value});
}

} // namespace core
