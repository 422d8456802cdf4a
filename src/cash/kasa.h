#pragma once

// The cash desk's records: a cash document (kadok) as the cash document
// editor holds it, the way back from a stored row to that draft, and what
// the cash routines share: the refusal a routine hands to its caller to be
// shown after the roll-back, and a failure that keeps the name of the
// routine that trapped it.
//
// Documents of a register are walked, listed and compared in the document
// order of registers::kDocumentOrder (year, month, leading number, number).
// A document belongs to no cash report when its Numrap is Null or the empty
// text; every query for such documents tests both.

#include "core/errorreport.h"
#include "core/messagebox.h"
#include "platform/values/money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <exception>
#include <optional>

namespace platform::db { class Database; }

namespace cash {

using platform::Money;

inline const QString kKP = QStringLiteral("KP");   // cash receipt: the amount in Ma
inline const QString kKW = QStringLiteral("KW");   // cash payout: the amount in Wn

// Kinds of the settlement link.
inline const QString kSprzedaz = QStringLiteral("SPR");   // sales document (fadok)
inline const QString kZakup = QStringLiteral("ZAK");      // purchase document (zadok)
inline const QString kUmowa = QStringLiteral("RUM");      // contract bill (umrch)

// A message a routine running inside a write transaction does not show
// itself: its caller rolls back first and then shows it.
struct Odmowa {
    core::MessageBox::Icon ikona = core::MessageBox::Information;
    QString tekst;
};

// A failure trapped by a routine that runs inside its caller's transaction:
// the caller rolls back and then reports `blad` under `procedura`.
class BladProcedury : public std::exception {
public:
    BladProcedury(QString procedura, core::ErrorInfo blad)
        : m_procedura(std::move(procedura)), m_blad(std::move(blad)),
          m_what(m_procedura.toStdString() + ": " + m_blad.description.toStdString())
    {
    }
    const QString &procedura() const noexcept { return m_procedura; }
    const core::ErrorInfo &blad() const noexcept { return m_blad; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_procedura;
    core::ErrorInfo m_blad;
    std::string m_what;
};

// Inside a catch block: the failure being handled, as BladProcedury under
// `procedura` (one that already is a BladProcedury keeps its own name).
[[noreturn]] void RzucBladProcedury(const QString &procedura);

// The largest amount, opening balance and cash balance a cash register
// carries: 99 999 999 999,99 either way. Far above any cash desk, and low
// enough that no balance, sum or report figure built from such values can
// leave the range of Money.
inline constexpr Money kKwotaMaks = Money::fromRaw(999'999'999'999'900);

// A cash document as the editor's controls hold it.
struct DokumentKasowy {
    // The state the editor loaded: the stored number (empty for a new
    // document), its cash report (empty for a new one) and the stored row's
    // own columns as they were read (StanDokumentu). A correction is saved
    // only over that very row: when another user changed, renumbered or
    // deleted it meanwhile, the save is refused. A draft for a correction
    // therefore keeps dokWiersz from DokumentKasowyOdczyt.
    QString dokNumer;
    QString dokNumrap;
    QVariantList dokWiersz;
    bool zmieniony = true;          // a field changed since the last load or reset
    // The user has already said to save it, answering the editor's
    // replacement question Tak: a correction's own question is not asked
    // again.
    bool zapisUzgodniony = false;

    QString numer;                  // txtNumer
    bool numerTylkoDoOdczytu = false;   // txtNumer shows a proposed number the user cannot edit
    QDate data;                     // txtData; null when empty
    QString rodzaj;                 // cmbDok: kKP or kKW
    QVariant indopk;                // cmbOperacja; Null when empty
    std::optional<Money> kwota;     // txtKwota; empty when empty
    QString dotyczy;                // txtDotyczy
    QString nazkon;                 // txtNazkon: name, CR LF, address
    qint64 indkon = 0;              // dokIndkon: contractor (or person) key, 0 for none
    std::optional<Money> saldoPocz; // txtSaldoPocz; empty counts as 0
    QVariant indwks;                // cmbIndwks; Null for the empty choice
    QString uwagi;                  // txtUwagi
    QVariant zRodzaj;               // cmbZRodzaj: "SPR", "ZAK", "RUM"; Null or "" for none
    QVariant zRejestr;              // cmbZRejestr
    QVariant zNumer;                // cmbZNumer

    bool nowy() const { return dokNumer.isEmpty(); }
    Money saldoPoczatkowe() const { return saldoPocz.value_or(Money()); }
    // The cash after the document: the opening balance plus a receipt or
    // minus a payout.
    Money saldoKoncowe() const;
};

// The stored document `numer` of register `indrka` as the editor loads it
// for a correction; nothing when the register does not hold it. Throws
// DbError on a database failure.
std::optional<DokumentKasowy> DokumentKasowyOdczyt(platform::db::Database &db, qint32 indrka,
                                                   const QString &numer);

// The stored document's own columns, as a correction compares them: what
// its save writes from the editor and the stamp of that save (Indoso,
// Datazap), with its opening balance last. Balances rewritten by the
// running-balance chain, the cash report number and the closing flag are
// not among them: other routines keep those, and the save takes them from
// the stored row. Nothing when the register does not hold the number.
// Throws DbError.
std::optional<QVariantList> StanDokumentu(platform::db::Database &db, qint32 indrka, const QString &numer);

// True when the register holds a document that belongs to no cash report.
bool DokumentyBezRaportu(platform::db::Database &db, qint32 indrka);

// The number of the register's document right before `numer` of `rok` and
// `miesiac` in the document order; empty when none is before it. Reads
// only the month it is found in, so a register of a million documents
// costs what one month costs.
QString DokumentPoprzedni(platform::db::Database &db, qint32 indrka, int rok, int miesiac, const QString &numer);

} // namespace cash
