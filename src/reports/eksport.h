#pragma once

// Exporting a report to a file: the fifteen formats the export dialog
// offers, the export options of one program run (EksportOpcje), the options
// a format takes from the parameter dialog or its defaults
// (ExpOptionsFromParams), the report's table and the writing itself.
//
// A file is written to a temporary file beside the target and put in its
// place only when everything was written, so a failed export leaves the old
// file as it was.

#include "platform/report/eksport.h"

#include <QString>
#include <vector>

namespace platform::report { class Report; }

namespace reports {

// Export format numbers (they are also what the settings remember).
enum FormatEksportu {
    kFmtDif = 2, kFmtCsv = 5, kFmtTsv = 6, kFmtTekst = 7, kFmtDos = 8, kFmtTtx = 9, kFmtWord = 14,
    kFmtExcel5 = 22, kFmtHtml32 = 24, kFmtHtml32Ext = 25, kFmtExcel7 = 28, kFmtExcel8 = 30, kFmtPdf = 31,
    kFmtDhtml = 32, kFmtRtf = 35
};

struct OpisFormatu {
    int numer;
    QString lista;        // the text in the format list
    QString wzor;         // "*.pdf"
    QString filtr;        // the file dialog's filter description
    bool parametry;       // "&Parametry" enabled
    QString rozszerzenie() const { return wzor.mid(2); }
};
// The formats in the order of the list.
const std::vector<OpisFormatu> &FormatyEksportu();
const OpisFormatu *FormatEksportuNr(int numer);

// The export options (one set for the whole run, never stored). A field
// the current export does not set keeps its value from the previous one.
struct EksportOpcje {
    QString CharFieldDelimiter;
    QString CharStringDelimiter;
    int DestinationType = 0;
    QString DiskFileName;
    int ExcelConstantColumnWidth = 0;
    bool ExcelTabHasColumnHeadings = false;
    bool ExcelUseConstantColumnWidth = false;
    bool ExcelUseTabularFormat = false;
    bool ExcelUseWorksheetFunctions = false;
    int FormatType = 0;
    bool HTMLEnableSeparatedPages = false;
    QString HTMLFileName;
    bool HTMLHasPageNavigator = false;
    int NumberOfLinesPerPage = 0;
    bool PDFExportAllPages = false;
    int PDFFirstPageNumber = 0;
    int PDFLastPageNumber = 0;
    bool RTFExportAllPages = false;
    int RTFFirstPageNumber = 0;
    int RTFLastPageNumber = 0;
    bool DatyJakWRaporcie = false;
    bool LiczbyJakWRaporcie = false;
};
EksportOpcje &EksportOpcjeProgramu();

// What the parameter dialog holds (rapExppar), or nothing when it is not
// loaded (then each format's defaults apply).
struct ParametryEksportu {
    bool wszystkieStrony = true;
    int odStrony = 1, doStrony = 1;
    QString separator = QStringLiteral(",");
    QString ogranicznik = QStringLiteral("\"");
    bool liczbyJakWRaporcie = false, datyJakWRaporcie = false;
    bool naglowki = false, funkcje = false;
    bool stalaSzerokosc = false;
    double szerokosc = 10;
    bool tabularny = true;
    bool htmlStrony = false, htmlNawigator = false;
};

// ExpOptionsFromParams: fills `o` for the format (the export dialog then
// sets the destination and the file).
void ExpOptionsFromParams(EksportOpcje &o, int format, const ParametryEksportu *parametry, const QString &plik);

// The file name with its last suffix replaced ("Raport 01.2024.pdf" →
// "Raport 01.2024.xls"); a name without a point stays as it is.
QString ZmienRozszerzenie(const QString &plik, const QString &rozszerzenie);

// The report's table: the fields of its detail band (in their order
// across), the headings above them, the rows, the totals; pages od … do
// (from 1; 0 for all).
platform::report::Tabela TabelaRaportu(platform::report::Report &raport, int odStrony = 0, int doStrony = 0);

// Writes the report in the options' format to DiskFileName (a temporary
// file beside it replaces it on success). Throws std::runtime_error with a
// Polish message when the file cannot be written; the old file stays.
void EksportujRaport(platform::report::Report &raport, const EksportOpcje &o);

} // namespace reports
