#pragma once

// Importing contractors from a delimited text file: one contractor per
// record, seventeen fields by position (A name … Q external number).
//
//   - the file's encoding: UTF-8 when it says so (a byte-order mark) or
//     when its bytes are valid UTF-8 holding non-ASCII letters; otherwise
//     Windows-1250, or the encoding the user chose;
//   - records end at LF, CRLF or CR; a field in double quotes may hold the
//     separator, line ends and doubled quotes (RFC 4180); a record without
//     the separator (an empty line among them) is skipped;
//   - fields beyond the seventeenth are ignored; each field is trimmed and
//     cut to its column's length; an empty field is stored as Null;
//   - the term (column M) is its leading number of days, 0 without one;
//   - the simulation rejects, with the line and the reason, a record
//     without a name or whose external number (cleaned) another record of
//     the file already has; with "only differences" a record whose external number a stored
//     contractor has is skipped;
//   - the import stores every accepted record in one transaction, through
//     the contractor storage rules: a failure midway stores nothing;
//     "delete all first" is refused for an empty file and while documents
//     refer to contractors.
// User text reaches SQL only as bound values.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

namespace platform::db { class Database; }

namespace admin {

inline constexpr int kPolImportu = 17;

struct KolumnaImportu {
    QString naglowek;    // "A.Nazwa kontrahenta* [255]"
    int dlugosc;
};
const std::array<KolumnaImportu, kPolImportu> &KolumnyImportu();

enum class Kodowanie { Wykryj, Cp1250, Utf8 };
// The encoding of a file's bytes (Wykryj is never returned).
Kodowanie KodowanieWykryj(const QByteArray &bytes);
QString TekstPliku(const QByteArray &bytes, Kodowanie kodowanie);

struct RekordPliku {
    int linia = 0;         // the line the record starts on, from 1
    QStringList pola;
};
// The records of a text; the separator must not be empty.
std::vector<RekordPliku> RekordyPliku(const QString &tekst, const QString &separator);

// A row accepted for the import: its seventeen fields (trimmed and cut)
// kept one after another in one UTF-8 text, since a file's every row is
// held until the import (100,000 rows of seventeen texts each took 100 MB).
class WierszImportu {
public:
    int linia = 0;

    WierszImportu() = default;
    // At most 65,535 bytes in all (cut fields hold at most 4,335 letters).
    WierszImportu(int wiersz, const std::array<QString, kPolImportu> &pola);
    QString pole(int i) const;

private:
    QByteArray m_tekst;
    std::array<quint16, kPolImportu> m_koniec{};   // where each field ends
};
struct OdrzuconyWiersz {
    int linia = 0;
    QString powod;
};
struct Symulacja {
    std::vector<WierszImportu> wiersze;
    std::vector<OdrzuconyWiersz> odrzucone;
    int pominiete = 0;     // stored external numbers ("only differences")
    bool przerwana = false;
};
// Reads the records of a text (as RekordyPliku) and checks them against the
// rules above, one record at a time; `postep` is called now and then with
// the number of records done and may answer false to stop.
Symulacja SymulacjaImportu(platform::db::Database &db, const QString &tekst, const QString &separator, bool roznice,
                           const std::function<bool(int)> &postep = {});

struct ParametryImportu {
    QVariant grupa;          // Indgko, required
    QVariant forma;          // Indfpl or Null
    QVariant symIde;         // "NIP", "Regon", "PESEL" or Null
    QString uzytkownik;      // Indoso
    bool usunWszystkie = false;
};
// Stores the rows in one transaction; returns how many. Throws
// ImportOdmowa (a Polish sentence) for a refusal and DbError for a failure;
// nothing is stored then. `postep` as above; false stops and stores
// nothing (ImportOdmowa "Import przerwany...").
int ImportKontrahentow(platform::db::Database &db, const std::vector<WierszImportu> &wiersze,
                       const ParametryImportu &p, const std::function<bool(int)> &postep = {});

struct ImportOdmowa {
    QString komunikat;
};

// The closing message: stored, rejected and skipped counts and the first
// rejected lines with their reasons.
QString ImportPodsumowanie(int zapisane, const Symulacja &s);

} // namespace admin
