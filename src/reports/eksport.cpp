/*
 * Turns a finished report into a file in whichever format the options name. PDF is drawn page by
 * page from the report itself, while the other formats go through TabelaRaportu, which reduces the
 * design and its rows to one table that a format writer turns into bytes. Options reach the export
 * through one program-wide EksportOpcje: ExpOptionsFromParams fills the fields of the chosen
 * format, the caller adds the target file name, and EksportujRaport reads them. Each write error
 * becomes an exception, so the final commit is reached only after complete output.
 */
#include "reports/eksport.h"

#include "platform/files/zapispliku.h"
#include "platform/report/report.h"
#include "platform/values/money.h"

#include <QFileInfo>
#include <QPdfWriter>

#include <cmath>
#include <map>
#include <stdexcept>

namespace reports {

using namespace platform::report;

// The list is built on the first call and lives until the program ends, so references and pointers
// into it stay valid. Several entries share a suffix (three have *.xls, three *.html), so a format
// must be identified by its number and not by its extension.
const std::vector<OpisFormatu> &FormatyEksportu()
{
    static const std::vector<OpisFormatu> f{
        {kFmtPdf, QStringLiteral("Acrobat Portable Document Format (PDF)"), QStringLiteral("*.pdf"),
         QStringLiteral("Acrobat Portable Document (*.pdf)"), true},
        {kFmtTsv, QStringLiteral("Dane formatowane znakami tabulacji (TSV)"), QStringLiteral("*.tsv"),
         QStringLiteral("Dane formatowane znakami tabulacji (*.tsv)"), true},
        {kFmtCsv, QStringLiteral("Dane rozdzielone przecinkami (CSV)"), QStringLiteral("*.csv"),
         QStringLiteral("Dane rozdzielone przecinkami (*.csv)"), true},
        {kFmtDif, QStringLiteral("Data Interchange Format (DIF)"), QStringLiteral("*.dif"),
         QStringLiteral("Data Interchange Format (*.dif)"), true},
        {kFmtExcel5, QStringLiteral("Excel 5.0 (XLS)"), QStringLiteral("*.xls"), QStringLiteral("Microsoft Excel 5.0  (*.xls)"), true},
        {kFmtExcel7, QStringLiteral("Excel 7.0 (XLS)"), QStringLiteral("*.xls"), QStringLiteral("Microsoft Excel 7.0  (*.xls)"), true},
        {kFmtExcel8, QStringLiteral("Excel 8.0 (XLS)"), QStringLiteral("*.xls"), QStringLiteral("Microsoft Excel 8.0  (*.xls)"), true},
        {kFmtHtml32, QStringLiteral("HTML 3.2 Standard (HTM)"), QStringLiteral("*.html"), QStringLiteral("HTML 3.2 Standard  (*.html)"), true},
        {kFmtHtml32Ext, QStringLiteral("HTML 3.2 Extend (HTM)"), QStringLiteral("*.html"), QStringLiteral("HTML 3.2 Extend  (*.html)"), true},
        {kFmtDhtml, QStringLiteral("DHTML 4.0 (HTM)"), QStringLiteral("*.html"), QStringLiteral("DHTML 4.0  (*.html)"), true},
        {kFmtDos, QStringLiteral("MS-DOS Text (TXT)"), QStringLiteral("*.txt"), QStringLiteral("MS DOS Tekst (*.txt)"), false},
        {kFmtWord, QStringLiteral("MS Word (DOC)"), QStringLiteral("*.doc"), QStringLiteral("Microsoft Word  (*.doc)"), false},
        {kFmtRtf, QStringLiteral("Rich Text Format (RTF)"), QStringLiteral("*.rtf"), QStringLiteral("Rich Text Format (*.rtf)"), true},
        {kFmtTekst, QStringLiteral("Tekst formatowany rozdzielony znakiem (TXT)"), QStringLiteral("*.txt"),
         QStringLiteral("Tekst formatowany rozdzielony znakiem (*.txt)"), true},
        {kFmtTtx, QStringLiteral("Tekst formatowany znakami tabulacji (TTX)"), QStringLiteral("*.ttx"),
         QStringLiteral("Tekst formatowany znakami tabulacji (*.ttx)"), true},
    };
    return f;
}

// Returns a pointer into the static list, which the caller must not delete, or nullptr when no
// entry has the number. Callers have to test for that before using the description.
const OpisFormatu *FormatEksportuNr(int numer)
{
    for (const OpisFormatu &f : FormatyEksportu())
        if (f.numer == numer)
            return &f;
    return nullptr;
}

// A single mutable instance shared by all callers. Values written for one export are still there
// at the next one unless ExpOptionsFromParams or the caller overwrites them.
EksportOpcje &EksportOpcjeProgramu()
{
    static EksportOpcje o;
    return o;
}

// Writes only the fields belonging to the format's family, from the dialog values or, when p is
// null, from fixed defaults. Formats without a case here, such as TTX, DOS text and Word, change
// nothing but FormatType.
void ExpOptionsFromParams(EksportOpcje &o, int format, const ParametryEksportu *p, const QString &plik)
{
    o.FormatType = format;
    switch (format) {
    case kFmtDif:
    case kFmtCsv:
    case kFmtTsv:
        o.CharFieldDelimiter = p ? p->separator : QStringLiteral(",");
        o.CharStringDelimiter = p ? p->ogranicznik : QStringLiteral("\"");
        o.LiczbyJakWRaporcie = p ? p->liczbyJakWRaporcie : false;
        o.DatyJakWRaporcie = p ? p->datyJakWRaporcie : false;
        break;
    // The two "as in the report" flags are not set for this format, because EksportujRaport turns
    // both on for it anyway.
    case kFmtTekst:
        o.CharFieldDelimiter = p ? p->separator : QStringLiteral(",");
        o.CharStringDelimiter = p ? p->ogranicznik : QStringLiteral("\"");
        break;
    case kFmtExcel5:
    case kFmtExcel7:
    case kFmtExcel8:
        if (p) {
            // A width of zero or less keeps the previous setting. A positive one is rounded, so
            // 12.6 gives 13; 0.3 gives 0, which EksportujRaport later replaces with 10.
            if (p->szerokosc > 0)
                o.ExcelConstantColumnWidth = int(std::lround(p->szerokosc));
            o.ExcelTabHasColumnHeadings = p->naglowki;
            o.ExcelUseWorksheetFunctions = p->funkcje;
            o.ExcelUseConstantColumnWidth = p->stalaSzerokosc;
            o.ExcelUseTabularFormat = p->tabularny;
        } else {
            o.ExcelConstantColumnWidth = 10;
            o.ExcelTabHasColumnHeadings = false;
            o.ExcelUseConstantColumnWidth = false;
            o.ExcelUseTabularFormat = true;
            o.ExcelUseWorksheetFunctions = false;
        }
        break;
    case kFmtHtml32:
    case kFmtHtml32Ext:
    case kFmtDhtml:
        o.HTMLFileName = plik;
        o.HTMLEnableSeparatedPages = p ? p->htmlStrony : false;
        o.HTMLHasPageNavigator = p ? p->htmlNawigator : false;
        break;
    case kFmtPdf:
        // With the defaults the range 1 to 100 has no effect, since PDFExportAllPages is true and
        // EksportujRaport then prints without a range.
        o.PDFFirstPageNumber = p ? p->odStrony : 1;
        o.PDFLastPageNumber = p ? p->doStrony : 100;
        o.PDFExportAllPages = p ? p->wszystkieStrony : true;
        break;
    case kFmtRtf:
        o.RTFFirstPageNumber = p ? p->odStrony : 1;
        o.RTFLastPageNumber = p ? p->doStrony : 1;
        o.RTFExportAllPages = p ? p->wszystkieStrony : true;
        break;
    default: break;
    }
}

// Works on the file name alone, so a point in a folder name is never taken for the start of a
// suffix: "a.b/plik" comes back unchanged. The path in front is copied as it was given. The new
// suffix is passed without its point, because the old point is kept.
QString ZmienRozszerzenie(const QString &plik, const QString &rozszerzenie)
{
    const QFileInfo fi(plik);
    const QString nazwa = fi.fileName();
    const qsizetype kropka = nazwa.lastIndexOf(QLatin1Char('.'));
    if (nazwa.isEmpty() || kropka < 0)
        return plik;
    const QString nowa = nazwa.left(kropka + 1) + rozszerzenie;
    return plik.left(plik.size() - nazwa.size()) + nowa;
}

namespace {

// Decides where column headings and the title may be looked for. Text in the detail band and in
// footers is left out.
bool wNaglowku(const Section &s)
{
    return s.kind == SectionKind::PageHeader || s.kind == SectionKind::ReportHeader || s.kind == SectionKind::GroupHeader;
}

// Drops the qualifier in front of a column name: "swkon.Nazwa" gives "Nazwa", and a name without a
// point is returned whole.
QString bezTabeli(const QString &pole)
{
    const qsizetype dot = pole.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? pole : pole.mid(dot + 1);
}

} // namespace

// Columns are chosen first, and every later list (headings, widths, total flags, cells) is indexed
// in that same order. Rows are then read in one pass and kept when their number falls within the
// requested pages. The table's progress callback holds a reference to r, so the table must not be
// used after the report is gone.
Tabela TabelaRaportu(Report &r, int odStrony, int doStrony)
{
    const ReportDesign &d = r.design();
    Tabela t;
    const Section *detal = nullptr;
    // Only the first visible detail section supplies columns. Without one, pola stays empty and
    // the rows have no cells.
    for (const Section &s : d.sections)
        if (s.kind == SectionKind::Detail && !s.suppress) {
            detal = &s;
            break;
        }
    // The columns: the detail band's fields bound to columns, left to right.
    std::vector<const ReportObject *> pola;
    if (detal)
        for (const ReportObject &o : detal->objects)
            if (o.kind == ObjectKind::Field && o.source == FieldSource::Column && !o.suppress && !o.column.isEmpty())
                pola.push_back(&o);
    // Fields are grouped into horizontal strips 200 units high, then ordered from left to right
    // within a strip. Tops of 210 and 390 both fall in strip 1, so a small vertical offset does
    // not upset the column order there.
    std::stable_sort(pola.begin(), pola.end(), [](const ReportObject *a, const ReportObject *b) {
        return a->top / 200 != b->top / 200 ? a->top < b->top : a->left < b->left;
    });
    // Headings: the column heading ("kol…") above each field, else the
    // caption ("opi…") beside it, else the column's name.
    for (const ReportObject *f : pola) {
        QString naglowek;
        int najlepsza = 0;
        for (const Section &s : d.sections) {
            if (!wNaglowku(s))
                continue;
            for (const ReportObject &o : s.objects) {
                if (o.kind != ObjectKind::Text || !o.name.startsWith(QLatin1String("kol")))
                    continue;
                // Width shared by the heading and the field. A heading from 100 to 500 over a
                // field from 300 to 700 shares 500 - 300 = 200. Objects that don't overlap give
                // zero or less and can't beat the starting value of 0; on a tie the first heading
                // found stays.
                const int wspolna = std::min(o.left + o.width, f->left + f->width) - std::max(o.left, f->left);
                if (wspolna > najlepsza) {
                    najlepsza = wspolna;
                    naglowek = o.text;
                }
            }
        }
        if (naglowek.isEmpty() && detal)
            for (const ReportObject &o : detal->objects)
                if (o.kind == ObjectKind::Text && o.name.startsWith(QLatin1String("opi")) && std::abs(o.top - f->top) < 150
                    && o.left < f->left && (naglowek.isEmpty() || o.left > 0))
                    naglowek = o.text;
        if (naglowek.isEmpty())
            naglowek = bezTabeli(f->column);
        // Captions often end in a colon that has no place in a table heading, so "Kwota:" becomes
        // "Kwota".
        naglowek.remove(QLatin1Char(':'));
        t.naglowki << naglowek.trimmed();
        t.szerokosci.push_back(f->width);
    }
    // Title and the lines above the table.
    for (const Section &s : d.sections) {
        if (!wNaglowku(s) || s.suppress)
            continue;
        for (const ReportObject &o : s.objects)
            if (o.kind == ObjectKind::Text && o.name.startsWith(QLatin1String("tyt")) && t.tytul.isEmpty())
                t.tytul = o.text;
    }
    // The first non-empty "tyt" text in a visible header wins; the design's comments serve only
    // when there was none.
    if (t.tytul.isEmpty())
        t.tytul = d.comments;
    for (const char *n : {"nagRap1", "nagRap2", "nagRap3", "ptyRejestr", "rapFiltr"})
        if (const ReportObject *o = d.object(QString::fromLatin1(n)); o && !o->suppress && !o->text.isEmpty())
            t.opis << o->text;

    // Which fields have a total in a footer.
    std::vector<bool> sumowane(pola.size(), false);
    // A column is totalled only when a report footer already sums it and the detail field is a
    // money field. Sums in group or page footers don't count. Column names are compared without
    // regard to case.
    for (const Section &s : d.sections) {
        if (s.kind != SectionKind::ReportFooter)
            continue;
        for (const ReportObject &o : s.objects)
            if (o.kind == ObjectKind::Field && o.source == FieldSource::Sum)
                for (size_t i = 0; i < pola.size(); ++i)
                    if (pola[i]->column.compare(o.column, Qt::CaseInsensitive) == 0
                        && pola[i]->format == FieldFormat::Money)
                        sumowane[i] = true;
    }
    // Pages become a half-open range of row numbers. For pages 3 to 5, od is the number of rows
    // before page index 2, and doW the number before page index 5, which is the first row no
    // longer taken. Zero for either limit leaves that side open.
    const qint64 od = odStrony > 0 ? r.rowsBeforePage(odStrony - 1) : 0;
    const qint64 doW = doStrony > 0 ? r.rowsBeforePage(doStrony) : std::numeric_limits<qint64>::max();
    // Where each report page begins among the rows (HTML split by pages).
    const int strony = r.pageCount();
    for (int p = std::max(0, odStrony - 1); p < strony && (doStrony <= 0 || p < doStrony); ++p) {
        // Page starts are counted from the first exported row. If pages begin at rows 0, 40 and 80
        // and the export starts with page 2, the starts are 0 and 40. A page beginning at the same
        // row as the one before it adds no entry.
        const qint64 pierwszy = std::max<qint64>(0, r.rowsBeforePage(p) - od);
        if (t.stronyOd.empty() || qint64(t.stronyOd.back()) != pierwszy)
            t.stronyOd.push_back(size_t(pierwszy));
    }
    std::vector<qint64> sumy(pola.size(), 0);
    std::vector<int> kolumny;
    qint64 nr = 0;
    r.forEachRow([&](const CurrentRow &row) {
        // Column positions are looked up once, on the first row, and reused for the rest.
        if (kolumny.empty())
            for (const ReportObject *f : pola)
                kolumny.push_back(row.find(f->column));
        // The counter must advance before the range test, since the limits refer to the whole
        // report. Skipped rows add nothing to sumy either, so totals cover just the exported
        // pages.
        const qint64 ten = nr++;
        if (ten < od || ten >= doW)
            return;
        std::vector<Komorka> w;
        w.reserve(pola.size());
        for (size_t i = 0; i < pola.size(); ++i) {
            const ReportObject &f = *pola[i];
            const QVariant v = row.at(kolumny[i]);
            const QString tekst = formatFieldValue(f, v);
            // An empty cell is still pushed, which keeps the following cells under their own
            // headings. A null adds nothing to the total.
            if (v.isNull()) {
                w.push_back(Komorka());
                continue;
            }
            switch (f.format) {
            case FieldFormat::Money:
                if (v.typeId() == QMetaType::Double) {
                    w.push_back(Komorka::Liczba(v.toDouble(), tekst));
                } else {
                    // The total adds the figures shown (the cell rounds
                    // to the grosz as the text does).
                    const Komorka k = Komorka::Kwota(v.toLongLong(), tekst);
                    sumy[i] += k.surowa;
                    w.push_back(k);
                }
                break;
            case FieldFormat::Number: w.push_back(Komorka::Liczba(v.toDouble(), tekst)); break;
            // Only the first ten characters are parsed, the yyyy-MM-dd part, so a time after the
            // date does no harm.
            case FieldFormat::Date: w.push_back(Komorka::Data(QDate::fromString(v.toString().left(10), Qt::ISODate), tekst)); break;
            default: w.push_back(Komorka::Tekst(tekst)); break;
            }
        }
        t.wiersze.push_back(std::move(w));
    });
    if (std::find(sumowane.begin(), sumowane.end(), true) != sumowane.end()) {
        t.sumy.resize(pola.size());
        bool etykieta = false;
        for (size_t i = 0; i < pola.size(); ++i) {
            // The "Razem:" label is placed once. If the first column has no total, it goes there;
            // otherwise it goes to the first column without a total that stands directly before
            // one with a total. With totals in columns 0 and 2 the label lands in column 1.
            if (sumowane[i])
                t.sumy[i] = Komorka::Kwota(sumy[i], platform::Money::fromRaw(sumy[i]).format());
            else if (!etykieta && (i + 1 < pola.size() && sumowane[i + 1] ? true : i == 0)) {
                t.sumy[i] = Komorka::Tekst(QStringLiteral("Razem:"));
                etykieta = true;
            }
        }
    }
    // The writers step through the rows as the report's passes do.
    t.postep = [&r](qint64 zrobione, qint64 wszystkie) { r.krok(platform::report::Etap::Wiersze, zrobione, wszystkie); };
    return t;
}

// The target is opened before any format work starts, and commit is the last step. An exception
// from a writer, from zapisz or from the unknown format branch leaves the function before that
// step.
void EksportujRaport(Report &r, const EksportOpcje &o)
{
    const QString plik = o.DiskFileName;
    if (plik.isEmpty())
        throw platform::files::NieZapisano(QStringLiteral("Nie podano nazwy pliku. Wskaż plik i spróbuj ponownie."));
    // Into a new file beside the old one, put in its place only when whole.
    platform::files::ZapisPliku f(plik);
    if (!f.open())
        throw platform::files::NieZapisano(f.errorText());
    // Turns a failed write into an exception, so a partly written file cannot go on to commit.
    auto zapisz = [&](const QByteArray &b) {
        if (!f.write(b))
            throw platform::files::NieZapisano(f.errorText());
    };
    const int fmt = o.FormatType;
    OpcjeTekstu t;
    t.separator = o.CharFieldDelimiter;
    t.ogranicznik = o.CharStringDelimiter;
    t.datyJakWRaporcie = o.DatyJakWRaporcie;
    t.liczbyJakWRaporcie = o.LiczbyJakWRaporcie;
    switch (fmt) {
    // The writer draws straight into the file's device and does not use zapisz. Its block ends
    // before commit, so it has been destroyed by then.
    case kFmtPdf: {
        r.paginate();
        QPdfWriter w(f.device());
        // 1440 dots per inch makes one device unit equal to one twip.
        w.setResolution(1440);
        w.setCreator(QStringLiteral("Pelikor"));
        w.setTitle(r.design().comments);
        // Options count pages from 1 and print counts from 0, so pages 3 to 5 are passed as 2 and
        // 4. A number below 1 is treated as page 1.
        if (o.PDFExportAllPages)
            r.print(w);
        else
            r.print(w, std::max(1, o.PDFFirstPageNumber) - 1, std::max(1, o.PDFLastPageNumber) - 1);
        break;
    }
    case kFmtCsv:
        zapisz(TekstRozdzielany(TabelaRaportu(r), t));
        break;
    case kFmtTsv:
        // The tab replaces whatever separator the options hold; the string delimiter and the date
        // and number flags still apply.
        t.separator = QStringLiteral("\t");
        zapisz(TekstRozdzielany(TabelaRaportu(r), t));
        break;
    case kFmtTekst:
        // Character-separated text: the values as the report prints them.
        t.datyJakWRaporcie = t.liczbyJakWRaporcie = true;
        zapisz(TekstRozdzielany(TabelaRaportu(r), t));
        break;
    case kFmtTtx:
        // Here the string delimiter is dropped as well, and values appear as the report shows
        // them, whatever the options say.
        t.separator = QStringLiteral("\t");
        t.ogranicznik.clear();
        t.datyJakWRaporcie = t.liczbyJakWRaporcie = true;
        zapisz(TekstRozdzielany(TabelaRaportu(r), t));
        break;
    case kFmtDos:
        zapisz(TekstDos(TabelaRaportu(r)));
        break;
    case kFmtDif:
        zapisz(Dif(TabelaRaportu(r), t));
        break;
    case kFmtExcel5:
    case kFmtExcel7:
    case kFmtExcel8: {
        OpcjeExcel e;
        // Excel 5 and 7 are written with the same setting, 5; only Excel 8 gets 8.
        e.biff = fmt == kFmtExcel8 ? 8 : 5;
        e.naglowki = o.ExcelTabHasColumnHeadings;
        e.stalaSzerokosc = o.ExcelUseConstantColumnWidth;
        // The option starts at 0 and can also be rounded to 0, so 10 stands in for a missing
        // width.
        e.szerokosc = o.ExcelConstantColumnWidth > 0 ? o.ExcelConstantColumnWidth : 10;
        e.funkcje = o.ExcelUseWorksheetFunctions;
        zapisz(Xls(TabelaRaportu(r), e));
        break;
    }
    case kFmtHtml32:
    case kFmtHtml32Ext:
    case kFmtDhtml: {
        OpcjeHtml h;
        h.format = fmt;
        // DHTML is never split into pages, even if the option is set.
        h.strony = fmt != kFmtDhtml && o.HTMLEnableSeparatedPages;
        h.nawigator = o.HTMLHasPageNavigator;
        zapisz(Html(TabelaRaportu(r), h));
        break;
    }
    case kFmtRtf:
    case kFmtWord:
        // Only RTF respects a page range; Word receives the same RTF content for the whole report.
        // The limits are raised to at least 1 because TabelaRaportu reads 0 as "no limit".
        if (fmt == kFmtRtf && !o.RTFExportAllPages)
            zapisz(Rtf(TabelaRaportu(r, std::max(1, o.RTFFirstPageNumber), std::max(1, o.RTFLastPageNumber))));
        else
            zapisz(Rtf(TabelaRaportu(r)));
        break;
    default:
        throw std::runtime_error(QStringLiteral("Nieznany format eksportu: %1").arg(fmt).toStdString());
    }
    if (!f.commit())
        throw platform::files::NieZapisano(f.errorText());
}

} // namespace reports
