#pragma once

// The band report engine, part 1: what a report design is made of.
//
// A design is plain data: a page (paper, orientation, margins), a list of
// sections (bands) and in each section its objects, every position and size
// in twips (1440 per inch; 56.7 per millimetre where the program's settings
// speak millimetres). Objects are addressed by name, so the program styles
// and fills a loaded design without knowing its layout:
//
//     ReportDesign d;
//     d.name = "rapKADOK1";
//     Section &ph = d.addSection(SectionKind::PageHeader, 1400);
//     ph.add(ReportObject::label("nagRap1", 120, 0, 6000, 240, {}));
//     ph.add(ReportObject::label("kolNumer", 2000, 1150, 1200, 240, "Numer"));
//     Section &det = d.addSection(SectionKind::Detail, 240);
//     det.add(ReportObject::field("txtNumer", 2000, 0, 1200, 240, "Numer"));
//     det.add(ReportObject::field("numMa", 7000, 0, 1500, 240, "Ma", FieldFormat::Money)
//                 .aligned(Qt::AlignRight));
//     Section &rf = d.addSection(SectionKind::ReportFooter, 300);
//     rf.add(ReportObject::sum("sumMa", 7000, 0, 1500, 240, "Ma"));
//
// Sections print as in every band report: the report header once, the page
// header at the top of each page, group headers and footers around the rows
// of each group (groups by column value, outermost first; the data must come
// in that order), one detail band per row, the report footer after the last
// row and the page footer at the bottom of every page. Sections are named
// "Section1", "Section2", … in the order they were added unless given a name.
//
// A field object shows a data column bound by name (case ignored; a name
// without a table also matches "table.name"), a sum or count over the
// detail rows of its level (0 the whole report, n the group n), or a page
// value. Texts and fields can grow downwards when `canGrow` is set (word
// wrap); the section then grows with them.

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform::report {

class Report;

// Object kinds; the numbers are those the style step tests.
enum class ObjectKind { Field = 1, Text = 2, Line = 3, Box = 4, Picture = 5 };

// What a field object shows.
enum class FieldSource {
    Column,       // the value of a data column (`column`)
    Sum,          // the sum of `column` over the detail rows of `level`
    Count,        // the number of detail rows of `level`
    PageNumber,   // "3"
    PageCount,    // "7"
    PageNofM,     // "Strona 3 z 7"
    PrintDate,    // the day of printing, short date
};

// How a value is written. Money columns hold ten-thousandths (INTEGER),
// dates ISO texts, Yes/No 0 and 1.
enum class FieldFormat { Text, Money, Number, Date, YesNo };

// Line styles: 0 none, 1 single, 2 double, 3 dashed, 4 dotted.
enum LineStyle { LineNone = 0, LineSingle = 1, LineDouble = 2, LineDash = 3, LineDot = 4 };

struct ReportObject {
    QString name;
    ObjectKind kind = ObjectKind::Text;
    int left = 0, top = 0, width = 0, height = 0;    // twips, within the section
    bool suppress = false;

    // Text: the text shown. Field: the column (Column, Sum).
    QString text;
    QString column;
    FieldSource source = FieldSource::Column;
    FieldFormat format = FieldFormat::Text;
    int level = 0;                                  // Sum, Count: 0 report, n group n
    bool blankWhenZero = false;                     // Money, Number: nothing for 0 and Null

    // Font and text.
    QString fontFamily = QStringLiteral("Liberation Sans");
    double fontSize = 8;                            // points
    bool bold = false, italic = false, underline = false;
    QColor textColor = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool canGrow = false;                           // word wrap, the section grows
    int maxLines = 0;                               // canGrow: 0 no limit
    // Bank forms: each character centred in a box this wide (twips), as
    // many characters as boxes fit; 0 draws the text as usual.
    int characterSpacing = 0;
    int boxPitch = 0;                               // the form's box width the spacing is set back to
    int textFrom = 0;                               // shows the text from this character on (0: all)
    int textLength = 0;                             // shows at most this many characters of it (0: all)

    // Borders of a text or field (line styles), their colour.
    int borderLeft = LineNone, borderTop = LineNone, borderRight = LineNone, borderBottom = LineNone;
    QColor borderColor = Qt::black;

    // Line (width or height 0) and box.
    int lineStyle = LineSingle;
    QColor lineColor = Qt::black;
    int lineThickness = 0;                          // twips; 0 a hairline (half a point)
    QColor fillColor;                               // box fill; invalid: none
    bool dropShadow = false;

    // Picture: drawn into its rectangle keeping its proportions.
    QImage picture;

    // Builders.
    static ReportObject label(const QString &name, int left, int top, int width, int height,
                             const QString &text);
    static ReportObject field(const QString &name, int left, int top, int width, int height,
                              const QString &column, FieldFormat format = FieldFormat::Text);
    static ReportObject sum(const QString &name, int left, int top, int width, int height,
                            const QString &column, int level = 0);
    static ReportObject special(const QString &name, int left, int top, int width, int height,
                                FieldSource source);
    static ReportObject line(const QString &name, int left, int top, int width, int height);
    static ReportObject box(const QString &name, int left, int top, int width, int height);
    static ReportObject image(const QString &name, int left, int top, int width, int height,
                              const QImage &picture = {});

    // Chained setters for designs written as data.
    ReportObject &aligned(Qt::Alignment a) { alignment = a | (alignment & Qt::AlignVertical_Mask); return *this; }
    ReportObject &font(double size, bool isBold = false, bool isItalic = false)
    { fontSize = size; bold = isBold; italic = isItalic; return *this; }
    ReportObject &grow(int lines = 0) { canGrow = true; maxLines = lines; return *this; }
    ReportObject &borders(int style) { borderLeft = borderTop = borderRight = borderBottom = style; return *this; }
    ReportObject &blankZero() { blankWhenZero = true; return *this; }
};

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, ReportFooter, PageFooter };

struct Section {
    QString name;
    SectionKind kind = SectionKind::Detail;
    int group = 0;                 // GroupHeader, GroupFooter: 1 = outermost group
    int height = 0;                // twips
    bool suppress = false;
    bool newPageAfter = false;     // a page break after this section
    bool keepTogether = true;      // never split over pages (sections are never split)
    std::vector<ReportObject> objects;

    ReportObject &add(const ReportObject &object);
    ReportObject *object(const QString &name);
};

struct ReportDesign {
    QString name;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Margins in twips.
    int marginLeft = 1134, marginRight = 567, marginTop = 567, marginBottom = 567;
    // Group columns, outermost first (group n is groups[n-1]).
    QStringList groups;
    std::vector<Section> sections;
    QString comments;              // the report's description (document properties)

    Section &addSection(SectionKind kind, int height, const QString &name = {});
    Section *section(const QString &name);
    const Section *section(const QString &name) const;
    // The first object of that name in any section; nullptr when none.
    ReportObject *object(const QString &name);
    const ReportObject *object(const QString &name) const;
    // The page size in twips for the paper and orientation.
    QSize pageTwips() const;
    // The width between the margins, in twips.
    int bodyWidth() const { return pageTwips().width() - marginLeft - marginRight; }
};

// Twips per millimetre, as the program's margin settings convert them.
inline constexpr double kTwipsPerMm = 56.7;

} // namespace platform::report
