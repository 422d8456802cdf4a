#pragma once

// The bank statements' records: a statement (badok) with its lines (bapoz)
// as the statement editor holds it, the way back from the stored rows to
// that draft, the settings of a bank-statement register the save follows,
// and the start values of a new statement.
//
// Statements of a register form one balance chain in the chain order of
// registers::kDocumentOrder (year, month, leading number, number): each
// statement opens with the closing balance of the one before it, and only
// the register's first statement carries an opening balance of its own
// (the register's opening balance, typed by the user). A statement closes
// at its opening balance plus its inflows (SumaMa) less its outflows
// (SumaWn); a sum of zero is stored as Null.
//
// A line is one inflow (Ma) or one outflow (Wn) of an amount above zero;
// lines are numbered 1..n without gaps and carry the statement's date,
// month and year, and always an operation date (see DataOperacji). A line may settle one document of another program of
// the suite (ZRodzaj "SPR", "ZAK" or "RUM" with its register and number);
// the texts of a line are stored as the line holds them (an empty text,
// never Null), while the header stores an empty number or remarks as Null.

#include "platform/values/money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::db { class Database; }

namespace bank {

using platform::Money;

inline const QString kBadok = QStringLiteral("badok");
inline const QString kBapoz = QStringLiteral("bapoz");
inline const QString kSwrba = QStringLiteral("swrba");

// The register kind of daily statements ("Wyciągi dzienne"); any other kind
// keeps statements for a period.
inline const QString kRejestrDzienny = QStringLiteral("D");

// One line of a statement as the line editor hands it over.
struct PozycjaWyciagu {
    QDate dataopb;                  // operation date; null when none
    QVariant indopb;                // bank operation (swopb); Null when none chosen
    bool wplyw = true;              // inflow (Ma) or outflow (Wn)
    std::optional<Money> kwota;     // empty when not typed
    QString dotyczy;
    qint64 indkon = 0;              // contractor, or the person of a contract bill; 0 for none
    QString nazkon;
    QString uwagi;
    QString indwks;                 // accounting marker under the program code "BA"
    QString zRodzaj;                // "SPR", "ZAK", "RUM"; empty when the line settles nothing
    QVariant zRejestr;              // register of the settled document
    QString zNumer;                 // number of the settled document

    bool rozlicza() const { return !zRodzaj.isEmpty(); }
    Money ma() const { return wplyw ? kwota.value_or(Money()) : Money(); }
    Money wn() const { return wplyw ? Money() : kwota.value_or(Money()); }
};

// A statement as the statement editor holds it.
struct WyciagBankowy {
    // What the editor loaded for a correction: the register and the number
    // it was loaded under and the stored header's stamp (see Stempel); all
    // empty for a new statement.
    qint32 dokIndrba = 0;
    QString dokNumer;
    QVariantList dokStempel;
    bool zmieniony = false;         // a line was copied into the line editor for a correction
    // The user has already said to save it, answering the editor's
    // replacement question Tak: a correction's own question is not asked
    // again.
    bool zapisUzgodniony = false;

    QString numer;                  // txtNumer
    bool numerTylkoDoOdczytu = false;   // txtNumer shows a proposed number the user cannot edit
    QDate data;                     // registration date; gives the accounting period
    QDate datawyc;                  // statement date, or the first day of the period; null allowed
    QDate datado;                   // last day of the period; null allowed (always in a daily register)
    std::optional<Money> saldoPocz; // opening balance as the editor shows it
    QString uwagi;
    std::vector<PozycjaWyciagu> pozycje;

    bool nowy() const { return dokNumer.isEmpty(); }
    // The totals of the lines (throw platform::MoneyRangeError beyond the
    // money range) and the closing balance they give.
    Money sumaMa() const;
    Money sumaWn() const;
    Money saldoKoncowe() const { return saldoPocz.value_or(Money()) + sumaMa() - sumaWn(); }
};

// The operation date a line is stored with: its own; for a line typed
// without one, the statement's date (the first day of a period), else the
// registration date.
inline QDate DataOperacji(const WyciagBankowy &w, const PozycjaWyciagu &p)
{
    if (p.dataopb.isValid())
        return p.dataopb;
    return w.datawyc.isValid() ? w.datawyc : w.data;
}

// What tells whether another user saved the statement since it was loaded:
// the stored header's user and time of the last save, dates, sums and
// remarks, and every column of every stored line (a save within the same
// second by the same user that changed only a line's title or settled
// document leaves the header as it was). A correction is saved only while
// the stamp read again is the one read with it; it is read before the
// statement itself, so a save between the two reads refuses the correction
// rather than passing unseen.
QVariantList Stempel(platform::db::Database &db, qint32 indrba, const QString &numer);

// The stored statement `numer` of register `indrba` with its lines in line
// order, as the editor loads it for a correction; nothing when the register
// does not hold it. Throws DbError on a database failure.
std::optional<WyciagBankowy> WyciagOdczyt(platform::db::Database &db, qint32 indrba, const QString &numer);

// The settings of a bank-statement register that the save and the deletion
// follow.
struct RejestrBanku {
    qint32 id = 0;
    QString rodzaj;             // kRejestrDzienny, else statements for a period
    bool numAuto = false;       // numbers are proposed automatically
    bool numEdycja = false;     // the user may edit the numbers
};

// The register `indrba` as swrba holds it now; nothing when there is no
// such register. Throws DbError on a database failure.
std::optional<RejestrBanku> RejestrBankuOdczyt(platform::db::Database &db, qint32 indrba);

// A statement of a register named by its number, with one of its balances.
struct WyciagSaldo {
    QString numer;
    Money saldo;
};

// A place in the chain order: the year and month of a registration date
// and a statement number.
struct MiejsceWyciagu {
    int rok = 0;
    int miesiac = 0;
    QString numer;
};

// Each throws DbError on a database failure; `pomin` names a statement left
// out of the search (empty: none).
// The register's last statement in the chain order with its closing
// balance; nothing for a register without statements.
std::optional<WyciagSaldo> WyciagOstatni(platform::db::Database &db, qint32 indrba);
// The register's first statement with its opening balance (Null as 0).
std::optional<WyciagSaldo> WyciagPierwszy(platform::db::Database &db, qint32 indrba);
// The statement right before the place, with its closing balance.
std::optional<WyciagSaldo> WyciagPoprzedni(platform::db::Database &db, qint32 indrba, const MiejsceWyciagu &m,
                                           const QString &pomin = QString());
// Whether a statement follows the place.
bool WyciagNastepnyIstnieje(platform::db::Database &db, qint32 indrba, const MiejsceWyciagu &m,
                            const QString &pomin = QString());
// Of the register's statements `a` and `b`, the one earlier in the chain
// order (`a` when neither is stored).
QString WczesniejszyWyciag(platform::db::Database &db, qint32 indrba, const QString &a, const QString &b);

// What a new statement starts with: the number the register proposes for
// `data` (empty without automatic numbering, "?" when the numbering cannot
// be read) and the opening balance, the closing balance of the register's
// last statement whatever its period. Only a register without statements
// lets the user type the opening balance (`saldoPoczEdycja`, with an empty
// `saldoPocz`). Throws DbError on a database failure.
struct StartWyciagu {
    QString numer;
    std::optional<Money> saldoPocz;
    bool saldoPoczEdycja = false;
};
StartWyciagu WyciagStart(platform::db::Database &db, const RejestrBanku &rejestr, const QDate &data);

} // namespace bank
