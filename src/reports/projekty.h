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

#include <QImage>
#include <vector>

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

// The transfer slip over the bank's form (twips of the full-width slip):
// rows of character boxes, one box 290 twips wide.
inline constexpr int kPrzelewSzer = 10489;     // the slip's width
inline constexpr int kPrzelewWys = 5500;       // its height
inline constexpr int kPrzelewKratka = 290;     // one character box
inline constexpr int kPrzelewLewy = 320;       // the first box from the slip's left
inline constexpr int kPrzelewGora = 260;       // the first row's caption from the top
inline constexpr int kPrzelewWiersz = 500;     // one row: caption and boxes
inline constexpr int kPrzelewPrawa = 8300;     // the right column (date, amount, signatures)

// One datum of the form: its object, caption, row, first box, number of
// boxes, the column it shows (empty: a text the formatting fills), from
// which character (a continuation line), aligned to the right.
struct PolePrzelewu {
    QString nazwa;
    QString opis;
    int wiersz = 0, kolumna = 0, znaki = 0;
    QString kolumnaDanych;
    int od = 0;
    bool doPrawej = false;
};
// The data of a transfer kind's form ("S", "P", "Z").
std::vector<PolePrzelewu> UkladPrzelewu(const QString &rodzaj);
// The form's picture behind the data: its fields and character boxes in
// pink ("K"), grey ("S") or black on white ("C"), for a slip w × h twips.
QImage PrzelewPodklad(const QString &podklad, const QString &rodzaj, int w, int h);

} // namespace reports
