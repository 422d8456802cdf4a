#pragma once

// The report style: one per database, either the standard style (every
// design prints as drawn) or the user's own (header frame, logo place and
// frame, lines, the font emphasis and colour of thirteen classes of report
// objects, chosen by the first three letters of an object's name). Kept in
// dbpar under the fields' names; applied to each loaded report before its
// output together with the orientation, the margins, the company header,
// the footer, the logo, the filter description and the identifier.

#include "platform/picture/obraz.h"
#include "platform/report/report.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>

namespace platform::db { class Database; }

namespace reports {

struct RapStylRekord {
    QString RapStandard;            // "1" standard, "0" the user's; empty until read
    qint16 RapRamStyl = 1;
    qint16 RapRamGrub = 0;
    qint32 RapRamKolLini = 0;
    qint32 RapRamKolTla = 16777215;
    qint16 RapRamCien = 0;
    QString RapLogoMiejsce = QStringLiteral("Lewy");   // "Lewy", "Prawy", empty: no logo
    qint16 RapLogoRamka = 0;
    qint16 RapLogoCien = 0;
    qint32 RapLogoKolRamki = 0;
    qint16 RapLinieStyl = 1;
    qint32 RapLinieKolor = 0;
    // RapEleNaglowek … RapElePoleInne, in that order.
    std::array<QString, 13> elementy;
};

// The element styles' names, in the record's order.
const std::array<QString, 13> &RapElementyNazwy();

// RepStyleRead: each of the 25 keys from dbpar, its default inserted when
// missing (not in a read-only database); a value that does not convert
// leaves the field as it was.
void RepStyleRead(platform::db::Database &db, RapStylRekord &styl);
// RepStyleSave: RapStandard; the other 24 only when it is "0".
void RepStyleSave(platform::db::Database &db, const RapStylRekord &styl);

// The program's one style record. It is read again after another database
// is opened (RapStylZapomnij, called by the database switch).
RapStylRekord &RapStyl();
void RapStylZapomnij();

// A colour of the style: 0x00BBGGRR, or a system colour (high bit set);
// nullopt for 1 (keep the design's colour).
std::optional<QColor> RapKolor(qint64 value);

// RapSetFont: "bold,italic,underline,colour"; an empty text changes nothing.
void RapSetFont(platform::report::ReportObject &object, const QString &styl);
// RapSetElement: the user's style on every object.
void RapSetElement(platform::report::Report &report, const RapStylRekord &styl, bool bezLogo);
// RapWithoutLogo: the header texts ("nag…") move to the left edge.
void RapWithoutLogo(platform::report::Report &report);

// Margins stored for a printer, looked up by the template's width class
// ("A4" for portrait A4 and A5 templates, "15" for landscape ones) and
// clamped to the page; the right margin is what the page leaves beside
// the design's width. False when the printer's stored setting is the
// standard (the design's margins stay).
bool RapMarginesy(platform::report::ReportDesign &design, const QString &drukarka, const QString &papier);

struct UstawieniaStylu {
    QStringList naglowek;           // slots 1 … 3: the company header lines
    QString filtr;                  // the filter description
    QString opis;                   // the template's description
    QString papier;                 // "A4", "A4<->", "A5"
    QString identyfikator;          // the template's identifier
    bool bezLogo = false;
    QString drukarka;               // the current printer's name (its margins)
    QImage logo;                    // the company logo; null for none
    QString pakiet;                 // the footer line "rapPakiet"
};

// RepSetStyle: orientation, margins, footer, header lines (the header
// section "Section2" hidden when all three are empty), the element styles
// or the standard style, the logo, comments, filter and identifier.
void RepSetStyle(platform::report::Report &report, RapStylRekord &styl, const UstawieniaStylu &u);

// The company logo of the database, drawn by the picture helper once per
// database and stored logo (platform::NarysujZapamietany) in a thread of
// its own while the windows are painted; null when the company has none,
// it is no picture, or its stored value is longer than a logo may be
// (core::LogoOdczyt: not read). With `powiedz` a logo not drawn is
// reported (LogoBezObrazu) once per stored logo: the printout goes
// without it.
QImage LogoFirmy(platform::db::Database &db, bool powiedz = false);
// The message of a printout without the logo, by why it was not drawn;
// `dlugosc`: the stored value's length (for ZaDuzy).
QString LogoBezObrazu(platform::Odmowa odmowa, qint64 dlugosc = 0);

} // namespace reports
