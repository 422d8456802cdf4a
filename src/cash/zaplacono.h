#pragma once

// The paid amount of a document of another program of the suite that cash
// documents and bank statement lines settle: a sales document (fadok,
// "SPR"), a purchase document (zadok, "ZAK") or a contract bill (umrch,
// "RUM"). After every save and delete of a linked row its paid amount
// (Zaplacono) is recomputed from every row linked to it at that moment, in
// every cash and bank register, and written back with the day of the change
// (datazap).

#include "platform/values/money.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace platform::db { class Database; }

namespace cash {

inline const QString kOpcjaZapisz = QStringLiteral("zapisz");
inline const QString kOpcjaUsun = QStringLiteral("usun");

// Recomputes and writes the paid amount of the document the link (`rodzaj`,
// `rejestr`, `numer`) names: for "SPR" the receipts (Ma) less the payouts
// (Wn) of the linked cash documents and statement lines, whatever the
// document's value (a correction of a negative value paid out gets a paid
// amount below zero; money paid back on an invoice lowers its paid amount),
// for "ZAK" and "RUM" their payouts (Wn);
// plus `kwota` unless `opcja` is "zapisz" (the bank statement delete takes
// its lines out of the sums this way before it deletes them); rounded to
// two places, halves to the even digit.
//
// Writes nothing for an empty kind, an unknown kind, a link without a
// register or number, or a document that no longer exists. Runs inside the
// caller's transaction and traps nothing: a database failure is thrown to
// the caller, who rolls back. Always true when it returns.
bool AktualizujZaplacono(platform::db::Database &db, const QString &opcja, const QVariant &rodzaj,
                         const QVariant &rejestr, const QVariant &numer,
                         platform::Money kwota = platform::Money());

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

// What is left to pay on a settled document of value `wartosc` with
// `zaplacono` paid (nothing recorded counts as 0), each rounded to grosze
// first: the value less the paid amount; for a document of a negative value
// (a sales correction, paid back by payouts) the paid amount less the
// value. Above 0 while something is due, 0 when it is paid, below 0 when
// overpaid. What the settlements list shows as due, what a hand-over fills
// and what decides whether a document is still offered for settling.
platform::Money Pozostalo(platform::Money wartosc, platform::Money zaplacono);
// The same in SQL over two expressions already in whole grosze (GroszeSql of
// a column, or a column filled from it); NULL counts as 0.
QString PozostaloSql(const QString &wartoscGrosze, const QString &zaplaconoGrosze);

// A save about to pay a settled document more than is left to pay on it.
struct Nadplata {
    QString dokument;            // as its program shows it: "FV 2/12/2026", a purchase by the supplier's number
    platform::Money wartosc;     // its value (gross; net for a contract bill), rounded to grosze
    platform::Money zaplacono;   // what the rows the save leaves in place pay
    platform::Money kwota;       // what the saved rows pay
    platform::Money pozostalo() const { return wartosc - zaplacono; }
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

// Whether the rows a save writes, paying `ma` in receipts and `wn` in
// payouts to the document the link names, pay more than is left to pay on
// it: its value less what every other linked row pays (the rows
// `zastepowane` left out, being replaced). Counted as AktualizujZaplacono
// counts: a sales document by receipts less payouts, the others by
// payouts; a document of a negative value (a sales correction) is paid
// below zero. Nothing when they pay no more than is left, pay nothing in
// the document's direction, or the link names no existing document.
std::optional<Nadplata> NadplataRozliczenia(platform::db::Database &db, const QVariant &rodzaj,
                                            const QVariant &rejestr, const QVariant &numer, platform::Money ma,
                                            platform::Money wn, const WierszeZastepowane &zastepowane);
// "Kwota 1 231,00 przekracza kwotę pozostałą do zapłaty za dokument
// FV 2/12/2026: 0,00 (wartość 2 460,00, zapłacono 2 460,00). Zapisać mimo
// to?", amounts without their sign, each kept on one line (its thousands
// grouped by a non-breaking space).
QString PytanieNadplata(const Nadplata &n);

} // namespace cash
