#pragma once

// The paid amount of a document of another program of the suite that cash
// documents and bank statement lines settle: a sales document (fadok,
// "SPR"), a purchase document (zadok, "ZAK") or a contract bill (umrch,
// "RUM"). After every save and delete of a linked row its paid amount
// (Zaplacono) changes by what the rows linked to it, in every cash and bank
// register, changed by, and is written back with the day of the change
// (datazap).

#include "core/krokpracy.h"
#include "platform/values/money.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::db { class Database; }
namespace core { class Rozmowa; }

namespace cash {

// The one paid figure of a settled document. Two witnesses record what was
// paid on it: the paid amount stored on the document (Zaplacono), which the
// other program keeps and may have recorded itself with no row of ours
// linked, and what the cash documents and statement lines linked to it pay.
// The stored amount is the paid figure: the settlements list shows it, the
// lists and the fills take what is due from it, the overpay question
// compares with it; the part of it that the linked rows do not account for
// (what the other program recorded, `obce`) is kept by every write-back,
// which changes the stored amount by exactly what the linked rows changed
// by. A document whose stored amount is the sum of its linked rows (every
// document this program alone settles) has none.
struct ZaplataDokumentu {
    QString rodzaj;              // the kind as the links name it
    QString tabela;              // "fadok", "zadok", "umrch"
    QString kolumnaRejestru;     // "Indrsp", "Indrza", "Indrum"
    qint64 rejestr = 0;
    QString numer;               // as the document stores it
    bool wplaty = true;          // paid by receipts less payouts (a sale), else by payouts
    QString dokument;            // as its program shows it: "FV 2/12/2026", a purchase by the supplier's number
    platform::Money wartosc;     // its value (gross; net for a contract bill), rounded to grosze
    platform::Money zapisano;    // the stored paid amount as stored; nothing recorded counts as 0
    platform::Money powiazane;   // what every linked row pays now, each as it is shown (in grosze)
    platform::Money zastepowane; // of which the rows a save replaces pay (WierszeZastepowane)

    // What the stored amount, as the list shows it (rounded to grosze),
    // holds beyond the linked rows.
    platform::Money obce() const;
    // The paid amount once the linked rows pay `powiazanePo`, rounded to
    // grosze: what the write-back stores.
    platform::Money zaplaconoPrzy(platform::Money powiazanePo) const;
    // The paid amount as the settlements list shows it.
    platform::Money zaplacono() const { return zaplaconoPrzy(powiazane); }
    // What the list shows as due, the fills take and the offers test.
    platform::Money pozostalo() const;
    // What the rows a save leaves in place pay, with the other program's
    // part: the paid amount without the replaced rows.
    platform::Money zaplaconoBezZastepowanych() const { return zaplaconoPrzy(powiazane - zastepowane); }
};

// The rows of one document that a save replaces (the stored version of a
// cash document, the lines of a statement): `tabela` "kadok" or "bapoz",
// `kolumna` its register column, `rejestr` and `numer` the document's key.
struct WierszeZastepowane {
    const char *tabela = "kadok";
    const char *kolumna = "Indrka";
    qint64 rejestr = 0;
    QString numer;
};

// The paid figure of the document the link (`rodzaj`, `rejestr`, `numer`)
// names, read now; nothing for an empty or unknown kind, a link without a
// register or number, or a document that no longer exists. Throws DbError.
std::optional<ZaplataDokumentu> Zaplata(platform::db::Database &db, const QVariant &rodzaj, const QVariant &rejestr,
                                        const QVariant &numer, const WierszeZastepowane *zastepowane = nullptr);

// The paid-amount write-back around a change of linked rows (a cash
// document's save or delete, a statement's save or delete, a register
// removed): `przed` reads each settled document's paid figure before the
// rows change (once per document, however many links name it), and
// `AktualizujZaplacono`, after they changed, writes each one's paid amount:
// its stored amount changed by what its linked rows' payments changed by
// (for "SPR" receipts less payouts of the linked cash documents and
// statement lines of every register, for "ZAK" and "RUM" their payouts),
// rounded to two places, halves to the even digit, with the day of the
// change (datazap). Both run inside the caller's transaction and trap
// nothing: a database failure is thrown to the caller, who rolls back.
class ZmianaZaplat {
public:
    void przed(platform::db::Database &db, const QVariant &rodzaj, const QVariant &rejestr, const QVariant &numer);
    // Writes the paid amounts back; `krok`, when given, is told the stage
    // as it begins and every core::kWierszeNaKrok documents.
    void AktualizujZaplacono(platform::db::Database &db, const core::KrokPracy &krok = {}) const;

private:
    std::vector<ZaplataDokumentu> m_dokumenty;
    QSet<QString> m_linki;   // the links read already (the database compares them without regard to case)
};

// The one rounding of a settled document's amounts to grosze: halves to
// the even digit (10,0050 gives 10,00, 10,0150 gives 10,02, -0,0050 gives
// 0,00), Money::roundHalfEven2, by which every shown figure rounds too. The
// other programs of the suite may store four decimals in a value or a paid
// amount; both are rounded before anything is taken from them.
platform::Money Grosze(platform::Money kwota);
// The same in SQL over an integer column or expression of ten-thousandths
// (as every amount is stored): the connection's function Grosze, which
// rounds by Money::roundHalfEven2. NULL stays NULL.
QString GroszeSql(const QString &kolumna);

// Which of this program's documents pay a settled document: receipts (a
// KP, an inflow statement line) or payouts (a KW, an outflow line, a
// transfer); or none.
enum class Kierunek { Brak, Wplaty, Wyplaty };

// The one rule of direction, by the document's kind and the sign of its
// value rounded to grosze: a sales document of a positive value is paid by
// receipts, one of a negative value (a correction) is paid back by payouts;
// a purchase document or a contract bill of a positive value is paid by
// payouts, one of a negative value (a supplier's credit note, a bill
// reversed) is money to receive that none of ours pays; nor is a document
// whose value rounds to 0,00. Every list of documents to settle offers only
// those of its editor's direction, in a new document and a corrected one
// alike, and a save refuses a payout of money to receive (ZgodaNaRozliczenie).
Kierunek KierunekZaplaty(const QString &rodzaj, platform::Money wartosc);
// The direction of a cash document or a statement line of kind `rodzaj`
// (kKP a receipt, else a payout).
Kierunek KierunekDokumentu(const QString &rodzaj);
// The same rule in SQL: whether a document of kind `rodzaj` whose value is
// the expression `wartosc` (ten-thousandths) is paid in direction `k`.
QString KierunekSql(const QString &rodzaj, const QString &wartosc, Kierunek k);

// What is left to pay on a settled document of kind `rodzaj` and value
// `wartosc` with `zaplacono` paid (nothing recorded counts as 0), each
// rounded to grosze first, told in the document's own direction: the value
// less the paid amount; for a sales correction (a negative value, paid back
// by payouts, so its paid amount goes below zero) the paid amount less the
// value (platform::pozostaloDoZaplaty). Above 0 while something is due, 0
// when it is paid, below 0 when overpaid or, for a purchase or a bill of a
// negative value, while money is to be received. What the settlements list
// shows as due, what a hand-over fills, what the overpay question names and
// what decides whether a document is still offered for settling.
platform::Money Pozostalo(const QString &rodzaj, platform::Money wartosc, platform::Money zaplacono);
// The same in SQL, by the same routine (the connection's function
// Pozostalo): `rodzaj` an SQL expression of the kind (a column, or a kind
// quoted by platform::db::sqlQuote), the others expressions of
// ten-thousandths, NULL counting as 0.
QString PozostaloSql(const QString &rodzaj, const QString &wartosc, const QString &zaplacono);
// The one rule of "due": a document is unpaid, listed under "Niezapłacone"
// and offered for settling, while something is left to pay on it; paid
// ("Zapłacone") when nothing is. A document whose value rounds to 0,00 is
// paid, never offered.
inline bool DoZaplaty(platform::Money pozostalo) { return pozostalo > platform::Money(); }
// The same in SQL over the expression of what is left.
QString DoZaplatySql(const QString &pozostalo);

// What a save asks or refuses before it writes rows that pay `ma` in
// receipts and `wn` in payouts to the document the link names (the rows
// `zastepowane` replaced), counted as the write-back counts them (a sales
// document by receipts less payouts, the others by payouts):
// - money to receive (a purchase or a bill of a negative value) that the
//   rows would pay otherwise than the replaced rows did: refused, with a
//   message naming its figures;
// - a paid amount left beyond the value (below it for a sales correction):
//   asked, "Kwota 1 231,00 przekracza kwotę pozostałą do zapłaty za
//   dokument FV 2/12/2026: 0,00 (wartość 2 460,00, zapłacono 2 460,00).
//   Zapisać mimo to?".
// Every figure of the document is told with its sign, as the settlements
// list shows it; the amount the rows pay without one. Throws DbError.
enum class ZgodaRozliczenia { Tak, Rezygnacja, Odmowa };
ZgodaRozliczenia ZgodaNaRozliczenie(platform::db::Database &db, const QVariant &rodzaj, const QVariant &rejestr,
                                    const QVariant &numer, platform::Money ma, platform::Money wn,
                                    const WierszeZastepowane &zastepowane, core::Rozmowa &rozmowa,
                                    const QString &tytul);

} // namespace cash
