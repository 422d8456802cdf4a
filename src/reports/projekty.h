#pragma once

// The report designs: which design lays out each template key
// (RepDesignerGet) and the designs themselves, written as data for the
// report engine (src/platform/report). List and report designs are one
// column table each; a shared frame gives every design the company header
// ("nagRap1" … "nagRap3" beside "picLogo", framed by "boxNaglowek", in the
// page header "Section2"), the title, the filter line "rapFiltr", the
// identifier "rapIdent", the column headings, the totals under their
// columns and the footer "rapPakiet" with the page number.
//
// Sections of a list design: Section1 report header, Section2 page header,
// Section3 rows, Section4 report footer (totals), Section5 page footer.
// Documents with a header and lines (a cash report, a bank statement) put
// the document's own data into the page header and its totals into the
// report footer; single-record forms (a cash document, a card, an
// envelope, a transfer slip) print one record per detail band.

#include "platform/report/reportdesign.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace reports {

// The design's name for a template key ("rapRPOPB1" → "rapBAPOZ1"); empty
// for a key without one ("rapDOKWE", another letter case).
QString ProjektSzablonu(const QString &klucz);

// RepDesignerGet: a fresh copy of the key's design; nullopt when none.
std::optional<platform::report::ReportDesign> RepDesignerGet(const QString &klucz);

// Every design's name, for tests and the designs' pictures.
QStringList ProjektyWszystkie();

} // namespace reports
