#pragma once

// The automatic daily cash report of a register that keeps one cash report
// per day (swrka.AutoRaport): each saved cash document goes into the report
// of its day in the transaction of its save, and that report's figures are
// rebuilt from all of the register's documents of the day. Cash reports
// (karap) are numbered by the register's numbering template in a sequence
// of their own, separate from the documents'.
//
// Both routines run inside their caller's transaction and show nothing: a
// refusal comes back as an Odmowa for the caller to show after it rolled
// back, and a failure is thrown as a BladProcedury named after the routine
// that trapped it.

#include "cash/kasa.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace platform::db { class Database; }

namespace cash {

inline const QString kRaportInnaData = QStringLiteral(
    "Ustawione jest automatyczne tworzenie dziennego raportu kasowego. Istniejący raport kasowy zawiera "
    "dokumeny z datą inną niz data dokumentu. Usuń lub zmień datę ostatniego raportu kasowego. Zapis "
    "zabroniony.");
inline const QString kRaportWczesniejszaData = QStringLiteral(
    "Ustawione jest automatyczne tworzenie dziennego raportu kasowego. W tym trybie mogą być modyfikowane "
    "tylko dokumenty o dacie zgodnej z datą raportu kasowego oraz należące do ostatniego raportu kasowego. "
    "Zapis zabroniony.");
inline const QString kRaportDniaIstnieje = QStringLiteral(
    "Ustawione jest automatyczne tworzenie dziennego raportu kasowego. W tym trybie mogą być modyfikowane "
    "tylko dokumenty należące do ostatniego raportu kasowego. Zapis zabroniony.");
// A document moved to a later day keeps its number, so it stays before the
// documents of the day it left; unless it is the register's last document
// the reports' running balance would then break.
inline const QString kRaportyRozerwane = QStringLiteral(
    "Ustawione jest automatyczne tworzenie dziennego raportu kasowego. Po zmianie daty dokument pozostałby w "
    "kolejności numerów przed dokumentami z wcześniejszą datą i salda raportów kasowych przestałyby się zgadzać. "
    "Na późniejszy dzień można przenieść tylko ostatni dokument rejestru; inny dokument usuń i wprowadź ponownie "
    "z nową datą. Zapis zabroniony.");
// A new day's report needs a number that the register's numbering gives.
inline const QString kRaportBezNumeru = QStringLiteral(
    "Ustawione jest automatyczne tworzenie dziennego raportu kasowego, a rejestr nie nadaje numerów "
    "automatycznie. Włącz automatyczną numerację i zdefiniuj sposób numeracji - menu Narzędzia polecenie "
    "Parametry rejestru. Zapis zabroniony.");

// Puts the saved document (`rodzaj`, `numer`) of register `indrka`, dated
// `data`, into the report of its day and rebuilds that report. A corrected
// document passes `numrapZapisany`, the report its stored row belonged to.
//  - dated before the day of the register's last report:
//    kRaportWczesniejszaData;
//  - a corrected document of a report other than the last one (only
//    documents of the last report may change, their date too):
//    kRaportDniaIstnieje;
//  - dated on the day of the register's last report: it joins that report,
//    unless the report holds a document of another day (kRaportInnaData);
//  - dated after it, or the register has no report: a new report of the
//    day under the next report number, unless the register already has a
//    report of that day (kRaportDniaIstnieje) or the register gives no
//    number (kRaportBezNumeru). A corrected document that was the only one
//    of the last report takes that report's place: the report is deleted
//    before the new number is drawn, so report numbers keep no gap.
// Nothing on success, otherwise the refusal. Failures: BladProcedury under
// "ZapiszRaportKasowy" (or "AktualizujRaportKasowy").
std::optional<Odmowa> ZapiszRaportKasowy(platform::db::Database &db, qint32 indrka, const QString &rodzaj,
                                         const QString &numer, const QDate &data, const QString &uzytkownik,
                                         const QString &numrapZapisany = QString());

// Builds the report `numer` of register `indrka` from the register's
// documents dated `dzien`: first and last number, opening balance of the
// first, sums of receipts and payouts (Null for a sum of 0), closing
// balance. A new report is inserted with its day, month and year; an
// existing one keeps them and its remarks. Nothing on success; the record
// check's message when the row fails it. Failures, a day without documents
// among them: BladProcedury under "AktualizujRaportKasowy".
std::optional<Odmowa> AktualizujRaportKasowy(platform::db::Database &db, qint32 indrka, const QString &numer,
                                             const QDate &dzien, const QString &uzytkownik);

// What a register's cash report becomes after a document left it (moved to
// another day's report, or deleted): deleted when no document holds it any
// more, rebuilt when its documents are all of one day, otherwise left as it
// is (a report made by hand over several days). The same refusals and
// failures as AktualizujRaportKasowy.
std::optional<Odmowa> RaportPoOdejsciuDokumentu(platform::db::Database &db, qint32 indrka,
                                                const QString &numrap, const QString &uzytkownik);

// Whether the register's cash reports still form one running balance from
// the earliest of the reports `numery` on (the reports a save rebuilt): each
// opens at the opening balance of its first document (in the document
// order) and at the closing balance of the report before it. Nothing when
// they do, or when none of `numery` is a report of the register; otherwise
// kRaportyRozerwane. Throws BladProcedury under "AktualizujRaportKasowy".
std::optional<Odmowa> RaportyWCiagu(platform::db::Database &db, qint32 indrka, const QStringList &numery);

} // namespace cash
