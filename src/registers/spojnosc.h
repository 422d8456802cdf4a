#pragma once

// The consistency test of a cash register and its repair.
//
// The test holds the register's documents (kadok) and cash reports (karap),
// each in the order year, month, leading number, number, to these rules:
//   - a document closes at its opening balance − Wn + Ma;
//   - each document opens at the closing balance computed for the one before;
//   - a report's SumaWn and SumaMa are the sums of Wn and Ma of the
//     documents whose Numrap is the report's number;
//   - a report closes at its opening balance − SumaWn + SumaMa;
//   - each report opens at the closing balance computed for the one before,
//     and at the opening balance of its first document;
//   - a document's non-empty Numrap names a report of the register; in a
//     register with automatic daily reports every document has one, and
//     the reports follow their days (none is dated before a report ahead
//     of it in the report order).
// A missing amount counts as 0, except a report's opening balance, which
// must be there.
//
// The repair rewrites what the last test found, in one transaction: the
// document balance chain from the first document, the report numbers that
// name no report (emptied; with automatic daily reports the reports of a
// month take its numbers in the order of their days, and the document goes
// into its day's report, made when the day has none, under a number that
// places it among the other days' reports), the reports' sums, and the
// reports' balance chain rebuilt from the documents (a report's own closing
// balance included). Reports that take new numbers are named in a message
// before the repair is stored.

#include "core/krokpracy.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace core { class Rozmowa; }

namespace registers {

// Which checks run (the dialog's three boxes).
struct SpojnoscOpcje {
    bool saldaKasy = true;        // document balances
    bool saldaRaportow = true;    // report sums and balances
    bool raporty = true;          // report numbers in the documents
};

struct SpojnoscWynik {
    qint32 rejestr = 0;           // the register tested
    bool wykonany = false;        // the test ran to its end
    bool przerwany = false;       // the user stopped it
    QString blad;                 // why it did not (reported already)
    QStringList uwagi;            // the findings, in the order found
    bool bladSaldDok = false;     // document balances
    bool bladSaldRap = false;     // report balances
    bool bladSumRap = false;      // report sums
    bool bladNumRap = false;      // report numbers
    bool czysty() const { return wykonany && uwagi.isEmpty(); }
};

// Progress of the test: the status text when a check starts (value -1),
// then the counter after each document and report, up to `maksimum`.
// False stops the test (it only reads: nothing is left half done).
using SpojnoscPostep = std::function<bool(const QString &status, qint64 wartosc, qint64 maksimum)>;

// The number of the register's documents plus its reports; -1 when the
// count failed (reported under "ObliczLiczRek").
qint64 ObliczLiczRek(platform::db::Database &db, qint32 rejestr);

// Tests the register. A failure is reported under "TestWykonaj" and ends the
// test: the result keeps what was found before it, with `wykonany` false.
SpojnoscWynik TestWykonaj(platform::db::Database &db, qint32 rejestr, const SpojnoscOpcje &opcje,
                          const SpojnoscPostep &postep = {});

enum class WynikNaprawy {
    Naprawiono,   // committed
    Odmowa,       // refused or declined; nothing written (a message said why)
    Blad,         // failed and rolled back (reported under "Napraw")
};

extern const QString kPytanieNaprawa;

// Repairs the register that the last test `test` examined, the steps chosen
// by its findings and by `opcje`: asks kPytanieNaprawa first, needs the
// edit right, asks once more when the repair would rewrite rows of closed
// months, and writes everything in one transaction. `krok`, when given, is
// called as the work begins (after the questions) with what it does, and
// again at each stage and now and then within one; the caller holds the
// user's input meanwhile (the window's long-work hold). The walk of the
// documents' balances (cash::PrzeliczDokKasy) is one step.
using KrokNaprawy = core::KrokPracy;
WynikNaprawy Napraw(platform::db::Database &db, const SpojnoscWynik &test, const SpojnoscOpcje &opcje,
                    core::Rozmowa &ask, const KrokNaprawy &krok = {});

} // namespace registers
