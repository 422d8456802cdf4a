#pragma once

// Producing a report and the report entry.
//
// ReportPrint is the one entry of every print: the caller names its document
// print kind, its list or report print kind (either may be empty), a caption
// and up to eight print values, e.g. the cash document editor after a save:
//
//     reports::ReportPrint(mainWindow, "DOKKP", {}, "Wydruk dokumentu KP 12/2026",
//                          {registerId, "KP", number, date, amount, amount, userId});
//
// It checks the print right once (a user without it, or any doubt, prints
// nothing), prepares the print (ZadanieWydruku: the kind listed, its
// templates and parameters, the remembered template and option) and hands it
// to the print dialog (rapPrint), which is in this library too; a test may
// take the prepared print in the dialog's place (ReportPrintDialogSet).
//
// RaportUtworz does what every output shares: the template's query, the
// check that it has rows, the identifier, the design, the style, the
// per-template formatting. The outputs then print it (QPrinter), write it
// (PDF) or show its pages (the preview).

#include "core/messagebox.h"
#include "platform/report/report.h"
#include "reports/styl.h"
#include "reports/zapytania.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
namespace platform::db { class Database; }

namespace reports {

// The messages of producing a report.
inline const QString kBrakSql = QStringLiteral("Nieokreślona komenda SQL raportu dla szablonu: ");
inline const QString kBrakDanych = QStringLiteral("Brak danych  - nie można utworzyć raportu.");
inline const QString kBrakDanychTytul = QStringLiteral("Błąd tworzenia raportu");
inline const QString kBrakProjektu =
    QStringLiteral("Szablon raportu nie został załadowany. Operacja wydruku zostanie przerwana.");
inline const QString kBrakUprawnien = QStringLiteral("Nie masz uprawnień do drukowania.");

// Prepares a print as the entry does (steps without the window): the kind
// listed first (the document kind, else the report kind; the remembered
// option "Raport" or "Kartoteka" switches to the report kind when its
// button would be shown), its templates and its parameters.
ZadanieWydruku ZadaniePrzygotuj(const QString &masSzabDok, const QString &masSzabRap, const QString &caption,
                                const std::vector<QVariant> &parRap);
// UstawPrintSzablony: lists the document ("Dokument") or the report kind.
void ZadanieUstawSzablony(ZadanieWydruku &zadanie, const QString &opcja);
// The template to select: the remembered "Szablon" when listed, none when
// the remembered one is not listed, the first when none is remembered.
QString ZadanieSzablonDomyslny(const ZadanieWydruku &zadanie);

// What producing a report gives: the report, or the message to show.
struct RaportWynik {
    std::unique_ptr<platform::report::Report> raport;
    QString komunikat;                          // empty on success, or when the user chose to stop
    QString tytul;
    core::MessageBox::Icon ikona = core::MessageBox::Information;
    QString papier;
};

// The per-template formatting step (RepFormat, formatowanie.h): it runs
// after the style, before the output; false stops the output with its
// message (none when the user chose to stop). RepFormatSet replaces it
// (an empty function restores RepFormat).
using FormatSzablonu = std::function<bool(platform::db::Database &, const ZadanieWydruku &, const QString &klucz,
                                          const QString &opcja, platform::report::Report &, QString &komunikat)>;
void RepFormatSet(FormatSzablonu format);

struct OpcjeRaportu {
    QString opcja;                              // "Podglad", "Drukuj" or "Export" (the envelope's outline)
    bool bezLogo = false;
    QString drukarka;                           // the printer whose stored margins apply
    ZrodlaList listy = ZrodloListyOkna;
    // Told how far the report has come, in per cent: 1 at the start, 5
    // after the style, 10 after the query, 20 once it has rows, 30 after
    // the identifier, 50 with the design found, 55 loaded, 60 with its
    // rows, 80 after the style step, 100 after the formatting (the print
    // dialog's progress bar). A failure ends without a further step.
    std::function<void(int)> postep;
};

// RepPrint up to the output: the query, no rows → message, identifier,
// design, rows bound, style, per-template formatting.
RaportWynik RaportUtworz(platform::db::Database &db, const ZadanieWydruku &zadanie, const QString &klucz,
                         const OpcjeRaportu &opcje = {});

// The same and then a PDF file; on failure the message is shown
// (core::Komunikat) and false returned.
bool RaportDoPdf(platform::db::Database &db, const ZadanieWydruku &zadanie, const QString &klucz,
                 const QString &plik, const OpcjeRaportu &opcje = {});

// What takes the prepared print, with the owner and noShow, in place of the
// print dialog: a test's catcher. Empty, the default, opens the dialog.
using ReportPrintDialog = std::function<void(QWidget *owner, ZadanieWydruku zadanie, bool noShow)>;
void ReportPrintDialogSet(ReportPrintDialog dialog);

// The entry. Print values not passed stay absent (pass fewer than eight).
void ReportPrint(QWidget *owner, const QString &masSzabDok, const QString &masSzabRap, const QString &caption,
                 const std::vector<QVariant> &parRap = {}, bool noShow = false);

// The name proposed for the PDF file a printout is written to: a
// document by its kind and number ("KP 1-2024.pdf", "Raport kasowy RK
// 3-2024.pdf", "Przelew 7-2024.pdf"), a list or report by what its caption
// names ("Dokumenty kasowe.pdf", "Raport - dokumenty kasowe.pdf");
// characters a file name cannot hold ("/", "\", ":") become "-".
QString ReportNazwaPdf(const ZadanieWydruku &zadanie);

} // namespace reports
