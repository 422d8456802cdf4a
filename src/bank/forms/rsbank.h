#pragma once

// The settlements window's hand-over to a bank statement (RSBank): the
// current settlements row, a sales document, purchase document or contract
// bill, becomes a new line of a new statement or of the register's last
// statement, preset to settle it. The settlements window lives below the
// bank in the layers; the main window installs this procedure as its bank
// hand-over.
//
// It asks "Utworzyć nowy wyciąg bankowy?" with what each answer does (Yes:
// a new statement; No: the register's last statement in the chain order;
// Cancel, the default: nothing), makes the register current in the main
// window, opens the statement list, and opens the statement editor (New, or the last statement for a correction;
// an editor already open with unsaved input asks first), then the line
// editor for a new line: an inflow for a sales document, an outflow
// otherwise, dated today, settling the document. A document no longer
// offered (paid in full, deleted) is reported and the line settles none.
// Without the right to change the register's statements nothing opens.
// After the save the statement editor refreshes the settlements window on
// the row (RozRodzaj, RozRejestr, RozDokument).

#include "cash/rozrachunki.h"

#include <QString>

namespace bank {

inline const QString kNowyWyciagPytanie = QStringLiteral(
    "Utworzyć nowy wyciąg bankowy?\n\n"
    "[Tak] - utworzony zostanie nowy wyciąg bankowy\n"
    "[Nie] - operacja zostanie dodana do ostatniego wyciągu bankowego\n"
    "[Anuluj] - rezygnacja z rozliczenia dokumentu");
inline const QString kBrakWyciagow = QStringLiteral(
    "Rejestr bankowy nie zawiera dokumentów (wyciągów). Operacja nie może być kontynuowana.");

// The hand-over of the settlements row `w` (kind "SPR", "ZAK" or "RUM",
// register, number) to bank register `indrba`. Failures are reported as
// "karKAROZ.RSBank".
void RSBank(qint32 indrba, const cash::RozliczanyWiersz &w);

} // namespace bank
