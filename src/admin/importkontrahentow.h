#pragma once

// Importing contractors from a delimited text file: one contractor per
// record, seventeen fields by position (A name … Q external number).
//
//   - the file's encoding: UTF-8 or UTF-16 (LE, BE) when a byte-order mark
//     says so; UTF-16 without one when its zero bytes follow UTF-16's
//     pattern (whatever the user chose: no Windows-1250 or UTF-8 text holds
//     them); otherwise the encoding the user chose, or UTF-8 when the bytes
//     are valid UTF-8 holding non-ASCII letters and Windows-1250 when not.
//     UTF-32, zero bytes of no pattern and bytes the encoding does not have
//     are refused, naming the encoding;
//   - records end at LF, CRLF or CR; a field wholly in double quotes (only
//     blanks after its closing quote) may hold the separator, line ends and
//     doubled quotes (RFC 4180); a field with text after its closing quote
//     on the same line is taken as written, quotes and all; an empty line is
//     skipped; a line without the separator and a line whose quote is never
//     closed are named with the reason, and reading goes on on the next
//     line (a quote "closed" by the opening quote of a later line, text
//     right after it, counts as never closed);
//   - fields beyond the seventeenth are ignored; each field is trimmed and
//     cut to its column's length; an empty field is stored as Null;
//   - the term (column M) is its leading number of days, 0 without one;
//   - the simulation rejects, with the line and the reason, a record
//     without a name or whose external number (cleaned) another record of
//     the file already has; with "only differences" a record whose external
//     number a stored contractor has is skipped, and its line kept too;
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
    bool wiersze = false;   // may hold several lines (the name, the notes)
};
const std::array<KolumnaImportu, kPolImportu> &KolumnyImportu();

enum class Kodowanie { Wykryj, Cp1250, Utf8, Utf16LE, Utf16BE };
// The encoding of a file's bytes (Wykryj is never returned). Throws
// ImportOdmowa naming the encoding for a file that is none of these.
Kodowanie KodowanieWykryj(const QByteArray &bytes);
// The text of a file's bytes: `kodowanie` (Wykryj, Cp1250 or Utf8) is the
// user's choice for a file without a byte-order mark or zero bytes. Throws
// ImportOdmowa ("Plik importu nie może zostać odczytany: …") naming the
// encoding for bytes that cannot be read as text.
QString TekstPliku(const QByteArray &bytes, Kodowanie kodowanie);

struct RekordPliku {
    int linia = 0;         // the line the record starts on, from 1
    QStringList pola;
    QString blad;          // why the line cannot be read; empty for a record
};
// The records of a text, the unreadable lines among them; the separator
// must not be empty.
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
    std::vector<int> pominiete;   // lines of stored external numbers ("only differences")
    bool przerwana = false;
};
// Every line the simulation does not take, with the reason, in line order:
// the rejected ones and those skipped for a stored external number.
std::vector<OdrzuconyWiersz> NiezaimportowaneWiersze(const Symulacja &s);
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

// The closing message: stored, rejected and skipped counts, then every line
// not imported, grouped by reason ("Wiersze 3, 5-7: brak nazwy
// kontrahenta"); a reason with very many lines ends its list with a
// pointer to the simulation's list.
QString ImportPodsumowanie(int zapisane, const Symulacja &s);

} // namespace admin
