// The band report engine: sections, groups and sums, page breaks and page
// numbers, growing texts, pictures; PDF read back with pdftotext and pages
// drawn alone equal to the pages of a whole run.

#include "platform/report/report.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::report;

namespace {

// Extracts the text of a PDF with the external pdftotext: -layout keeps the columns of a line
// together, and the final "-" sends the text to standard output. If the tool cannot be started the
// result is an empty string, and the callers' checks for expected words fail on it.
QString pdfTekst(const QString &plik)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), plik, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// 120 rows in three groups (A: 50, B: 60, C: 10); amount i × 1.25 PLN.
RowSourceFactory wiersze(int n = 120)
{
    // Returns a factory, not rows. Each call builds the same list anew, so moving it into
    // VectorRows leaves nothing half-used for a later call, and two reports fed by wiersze() see
    // equal data.
    return [n]() -> std::unique_ptr<RowSource> {
        std::vector<QVariantList> rows;
        for (int i = 1; i <= n; ++i) {
            const QString g = i <= 50 ? QStringLiteral("A") : i <= 110 ? QStringLiteral("B") : QStringLiteral("C");
            // Money is an integer of ten-thousandths: row 1 has 12500, which is 1.25. The day 1 +
            // i % 28 stays within 01..28, so each date exists in January; row 1 gets 2024-01-02.
            // Row 7 has a null date to take an empty field through the run.
            rows.push_back({g, QStringLiteral("Pozycja %1").arg(i), qlonglong(i) * 12500,
                            i == 7 ? QVariant() : QVariant(QStringLiteral("2024-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')))});
        }
        return std::make_unique<VectorRows>(QStringList{"t.Grupa", "t.Nazwa", "t.Kwota", "t.Data"}, std::move(rows));
    };
}

// One design that has each band kind the tests look at. Each Section reference is filled before
// the next addSection() call, so nothing here depends on a reference staying good while sections
// are added.
ReportDesign projekt()
{
    ReportDesign d;
    d.name = QStringLiteral("test");
    d.groups = {QStringLiteral("Grupa")};
    d.addSection(SectionKind::ReportHeader, 400).add(ReportObject::label("tytRaport", 0, 0, 6000, 300, "Zestawienie testowe"));
    d.addSection(SectionKind::PageHeader, 300).add(ReportObject::label("kolNazwa", 0, 0, 3000, 250, "Nazwa"));
    Section &gh = d.addSection(SectionKind::GroupHeader, 300);
    gh.group = 1;
    gh.add(ReportObject::label("txtGrupaOpis", 0, 0, 1000, 250, "Grupa:"));
    // The design says "Grupa" while the rows call the column "t.Grupa"; the unqualified name finds
    // it by the rules checked in wiazanieKolumn().
    gh.add(ReportObject::field("txtGrupa", 1000, 0, 1000, 250, "Grupa"));
    Section &det = d.addSection(SectionKind::Detail, 250);
    det.add(ReportObject::field("txtNazwa", 0, 0, 3000, 250, "Nazwa"));
    det.add(ReportObject::field("datData", 3000, 0, 1500, 250, "Data", FieldFormat::Date));
    det.add(ReportObject::field("numKwota", 4500, 0, 2000, 250, "Kwota", FieldFormat::Money));
    Section &gf = d.addSection(SectionKind::GroupFooter, 300);
    gf.group = 1;
    gf.add(ReportObject::field("txtGrupaKoniec", 0, 0, 2000, 250, "Grupa"));
    gf.add(ReportObject::label("txtRazemGrupa", 2000, 0, 2500, 250, "razem grupa"));
    // The last argument 1 limits the sum to one group of level 1. The report footer's sumRazem
    // gives no level and totals the whole report.
    gf.add(ReportObject::sum("sumGrupa", 4500, 0, 2000, 250, "Kwota", 1));
    // special() is given no level here, so the count's level is set on the object before it is
    // copied or moved into the section.
    ReportObject ile = ReportObject::special("numIle", 6500, 0, 1000, 250, FieldSource::Count);
    ile.level = 1;
    gf.add(ile);
    Section &rf = d.addSection(SectionKind::ReportFooter, 300);
    rf.add(ReportObject::label("txtRazem", 0, 0, 2000, 250, "Razem wszystko"));
    rf.add(ReportObject::sum("sumRazem", 4500, 0, 2000, 250, "Kwota"));
    d.addSection(SectionKind::PageFooter, 300)
        .add(ReportObject::special("rapStrona", 6000, 0, 3000, 250, FieldSource::PageNofM));
    return d;
}

} // namespace

// Qt Test runs each private slot as a test. Each one builds its own Report, so their order does
// not matter.
class TstReport : public QObject {
    Q_OBJECT
private slots:
    void grupySumyStrony();
    void stronaOsobnoJakWCalosci();
    void tekstRosnie();
    void tekstSciesniony();
    void bezWierszy();
    void wiazanieKolumn();
};

void TstReport::grupySumyStrony()
{
    Report r(projekt());
    r.setRows(wiersze());
    // Page body: 297 mm − 2 × 10 mm margins − headers and footer.
    const int strony = r.paginate();
    QVERIFY(strony >= 3);
    // The rows sum to 120 × 121 / 2 = 7260, times 12500 = 90 750 000, which the footer prints as 9
    // 075,00.
    QCOMPARE(r.reportSum(QStringLiteral("t.Kwota")), qint64(120 * 121 / 2) * 12500);
    QTemporaryDir dir;
    const QString plik = dir.filePath("r.pdf");
    QVERIFY(r.writePdf(plik));
    const QString t = pdfTekst(plik);
    // One arg() fills both %1 marks, so this looks for the last page, such as "Strona 4 z 4".
    QVERIFY2(t.contains(QStringLiteral("Strona %1 z %1").arg(strony)), qPrintable(t));
    QVERIFY(t.contains(QLatin1String("Strona 1 z ")));
    // Group sums: A 1..50 → 1275 × 1.25; B 51..110 → 4830 × 1.25; C 111..120 → 1155 × 1.25.
    QVERIFY(t.contains(QLatin1String("1 593,75")));
    QVERIFY(t.contains(QLatin1String("6 037,50")));
    QVERIFY(t.contains(QLatin1String("1 443,75")));
    QVERIFY(t.contains(QLatin1String("9 075,00")));   // the report total
    QCOMPARE(t.count(QLatin1String("razem grupa")), 3);
    QCOMPARE(t.count(QLatin1String("Zestawienie testowe")), 1);   // the report header once
    // No other label or row text has the word "Nazwa", so its count is the number of page headers.
    QCOMPARE(t.count(QLatin1String("Nazwa")), strony);           // the page header on every page
    QVERIFY(t.contains(QLatin1String("Pozycja 120")));
    // Row 1's date, given as the text 2024-01-02 and printed day first.
    QVERIFY(t.contains(QLatin1String("02.01.2024")));
    // Every row once, none split or lost at a page break.
    for (int i : {1, 49, 50, 51, 99, 110, 111, 120})
        QCOMPARE(t.count(QRegularExpression(QStringLiteral("Pozycja %1\\b").arg(i))), 1);
    QVERIFY(t.indexOf(QLatin1String("Razem wszystko")) > t.indexOf(QLatin1String("Pozycja 120")));
}

// A page drawn on its own (the preview) is the page of the whole run.
void TstReport::stronaOsobnoJakWCalosci()
{
    Report r(projekt());
    r.setRows(wiersze());
    const int strony = r.paginate();
    const QImage trzecia = r.pageImage(strony - 1, 50);
    const QImage pierwsza = r.pageImage(0, 50);
    QVERIFY(pierwsza != trzecia);
    // The second report is never paginated by the test and draws its last page first, so a page
    // may not depend on earlier pages having been drawn.
    Report s(projekt());
    s.setRows(wiersze());
    QCOMPARE(s.pageImage(strony - 1, 50), trzecia);
    QCOMPARE(s.pageImage(0, 50), pierwsza);
    // Something is drawn: not a white page.
    bool ciemny = false;
    // Every second pixel both ways is looked at, until the first dark one.
    for (int y = 0; y < pierwsza.height() && !ciemny; y += 2)
        for (int x = 0; x < pierwsza.width() && !ciemny; x += 2)
            ciemny = qGray(pierwsza.pixel(x, y)) < 128;
    QVERIFY(ciemny);
}

void TstReport::tekstRosnie()
{
    ReportDesign d;
    Section &det = d.addSection(SectionKind::Detail, 250);
    det.add(ReportObject::field("txtDlugi", 0, 0, 1500, 250, "Opis").grow());
    det.add(ReportObject::field("txtKrotki", 2000, 0, 1500, 250, "Opis"));
    Report r(d);
    const QString dlugi = QStringLiteral("Bardzo długi opis pozycji, który nie mieści się w jednym wierszu kolumny "
                                         "i musi zostać zawinięty w kilka wierszy");
    // The factory holds dlugi by reference, so it may run only while this function's locals live.
    r.setRows([&] {
        std::vector<QVariantList> rows(200, QVariantList{dlugi});
        return std::make_unique<VectorRows>(QStringList{"Opis"}, std::move(rows));
    });
    // The bound below is integer arithmetic: 200 × 250 / 15000 = 3, plus 2, so at least 6 pages
    // are needed.
    const int strony = r.paginate();
    // 200 rows of several lines each need many more pages than 200 single lines.
    QVERIFY2(strony > 200 * 250 / 15000 + 2, qPrintable(QString::number(strony)));
    QTemporaryDir dir;
    QVERIFY(r.writePdf(dir.filePath("g.pdf")));
    const QString t = pdfTekst(dir.filePath("g.pdf"));
    QVERIFY(t.contains(QStringLiteral("zawinięty")));
    QVERIFY(t.contains(QStringLiteral("Bardzo długi…")) || t.contains(QStringLiteral("Bardzo długi")));
}

// A line a little too long for its box is printed whole, condensed; a line
// far too long is cut with an ellipsis.
void TstReport::tekstSciesniony()
{
    ReportDesign d;
    Section &det = d.addSection(SectionKind::Detail, 300);
    const QString nazwa = QStringLiteral("Przedsiębiorstwo Handlowe \"Bursztyn\" Sp. z o.o.");
    // The width 100 is a stand-by until the text has been measured with this object's font.
    ReportObject o = ReportObject::label("nagRap1", 0, 0, 100, 280, nazwa).font(9, true);
    // 9 points × 20 gives 180 pixels, so one measured pixel equals one unit of the design and the
    // result can be used as a width.
    const QFont f = [&] {
        QFont font(o.fontFamily);
        font.setPixelSize(9 * 20);
        font.setBold(true);
        return font;
    }();
    const qreal pelna = QFontMetricsF(f).horizontalAdvance(nazwa);
    o.width = int(pelna * 0.9);                   // a tenth too narrow
    det.add(o);
    ReportObject dlugi = ReportObject::label("txtDlugi", 0, 0, int(pelna / 2), 280,
                                             QStringLiteral("Zupełnie inny bardzo długi tekst, dwa razy za szeroki na pole"));
    dlugi.top = 0;
    dlugi.left = o.width + 200;
    dlugi.font(9, true);
    det.add(dlugi);
    Report r(d);
    // Neither label reads a column; the single row makes the Detail section print once.
    r.setRows([] { return std::make_unique<VectorRows>(QStringList{"x"}, std::vector<QVariantList>{{1}}); });
    QCOMPARE(r.paginate(), 1);
    QTemporaryDir dir;
    QVERIFY(r.writePdf(dir.filePath("s.pdf")));
    const QString t = pdfTekst(dir.filePath("s.pdf"));
    // The end of the name is what a cut would lose.
    QVERIFY2(t.contains(QStringLiteral("Sp. z o.o.")), qPrintable(t));
    QVERIFY2(!t.contains(QStringLiteral("dwa razy za szeroki na pole")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("…")), qPrintable(t));
}

// Without rows no group opens, yet the report footer and the page number still print on one page.
void TstReport::bezWierszy()
{
    Report r(projekt());
    r.setRows(wiersze(0));
    QCOMPARE(r.paginate(), 1);
    QTemporaryDir dir;
    QVERIFY(r.writePdf(dir.filePath("p.pdf")));
    const QString t = pdfTekst(dir.filePath("p.pdf"));
    QVERIFY(t.contains(QLatin1String("Razem wszystko")));
    QVERIFY(!t.contains(QLatin1String("razem grupa")));
    QVERIFY(t.contains(QLatin1String("Strona 1 z 1")));
}

void TstReport::wiazanieKolumn()
{
    VectorRows v({"karap.Numer", "kadok.Numer", "Nazwa", "swgko.nazwa"}, {});
    QCOMPARE(v.find("Numer"), 0);            // the first "….Numer"
    QCOMPARE(v.find("kadok.numer"), 1);      // exact, case ignored
    // No column has this qualified name, so the plain "Nazwa" wins over "swgko.nazwa" of another
    // table.
    QCOMPARE(v.find("swopk.Nazwa"), 2);      // "Nazwa" for a qualified name
    QCOMPARE(v.find("swgko.Nazwa"), 3);
    QCOMPARE(v.find("Brak"), -1);
}

// The macro supplies main() with the application object that QFontMetricsF needs.
QTEST_MAIN(TstReport)
#include "tst_report.moc"
