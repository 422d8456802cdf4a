/*
 * Builds printable report designs from a list of column descriptions: relative column widths
 * become positions in twips, and headings, data cells and totals are placed from those same
 * positions so that they line up. lista() runs the whole sequence from page setup to footer, and
 * zestawienie() extends a finished list with a cash balance. The column list and its layout travel
 * as parallel arrays, so a layout is valid only for the list rozmiesc() computed it from. The
 * order of bands in lista() matters, because zestawienie() finds its bands by the names Section3
 * and Section5.
 */
#include "reports/projekty_rama.h"

#include <cmath>

namespace reports {

using namespace platform::report;

namespace projekt {

namespace {

// The prefix wiersze() puts before a field name: a Money column bound to "kadok.Kwota" becomes the
// object "numKwota". A format without a case of its own counts as text.
QString przedrostek(FieldFormat f)
{
    switch (f) {
    case FieldFormat::Money:
    case FieldFormat::Number: return QStringLiteral("num");
    case FieldFormat::Date: return QStringLiteral("dat");
    default: return QStringLiteral("txt");
    }
}

} // namespace

Kol tekst(const char *naglowek, const char *pole, int szer, int linie)
{
    return {QString::fromUtf8(naglowek), QString::fromUtf8(pole), szer, FieldFormat::Text, false, linie};
}
Kol kwota(const char *naglowek, const char *pole, int szer, bool suma)
{
    return {QString::fromUtf8(naglowek), QString::fromUtf8(pole), szer, FieldFormat::Money, suma, 1};
}
Kol data(const char *naglowek, const char *pole, int szer)
{
    return {QString::fromUtf8(naglowek), QString::fromUtf8(pole), szer, FieldFormat::Date, false, 1};
}

// "kadok.Numer" → "Numer".
QString bezTabeli(const QString &pole)
{
    // Cuts at the last dot, so "a.b.Numer" also gives "Numer"; a name without a dot comes back
    // whole.
    const qsizetype dot = pole.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? pole : pole.mid(dot + 1);
}

ReportDesign strona(const QString &nazwa, const QString &papier)
{
    ReportDesign d;
    d.name = nazwa;
    // Only the exact text "A5" selects A5, and any other string gives A4. "<->" anywhere in the
    // string turns the page to landscape.
    d.paper = papier == QLatin1String("A5") ? QPageSize::A5 : QPageSize::A4;
    d.orientation = papier.contains(QLatin1String("<->")) ? QPageLayout::Landscape : QPageLayout::Portrait;
    // A4 portrait prints 185 mm wide from 20 mm at the left.
    d.marginLeft = d.paper == QPageSize::A5 ? 567 : 1134;
    d.marginRight = 283;
    d.marginTop = 567;
    d.marginBottom = 567;
    return d;
}

// The company header band: logo, three header lines, the frame, the
// identifier.
void naglowekFirmy(Section &s, int w)
{
    ReportObject &box = s.add(ReportObject::box(QStringLiteral("boxNaglowek"), 0, 0, w, kNaglowekWys));
    box.lineStyle = LineSingle;
    s.add(ReportObject::image(QStringLiteral("picLogo"), 60, 60, kLogoSzer, kNaglowekWys - 120));
    const int x = kLogoSzer + 200;
    // The header lines end at x + szer = w - 2300, 100 twips before rapIdent begins.
    const int szer = w - x - 2300;
    s.add(ReportObject::label(QStringLiteral("nagRap1"), x, 60, szer, 300, {}).font(10, true));
    s.add(ReportObject::label(QStringLiteral("nagRap2"), x, 370, szer, 260, {}));
    s.add(ReportObject::label(QStringLiteral("nagRap3"), x, 630, szer, 260, {}));
    s.add(ReportObject::label(QStringLiteral("rapIdent"), w - 2200, 60, 2100, 240, {})
              .aligned(Qt::AlignRight)
              .font(7));
}

// The page footer: a line, the program's line "rapPakiet" and the page.
void stopka(ReportDesign &d, int w)
{
    Section &pf = d.addSection(SectionKind::PageFooter, 420);
    pf.add(ReportObject::line(QStringLiteral("linStopka"), 0, 60, w, 0));
    // The three footer texts share one row with gaps of 100 twips: this one ends at w - 4200, the
    // print date runs from w - 4100 to w - 2300, and the page number from w - 2200 to the right
    // edge.
    pf.add(ReportObject::label(QStringLiteral("rapPakiet"), 0, 120, w - 4200, 240, {}).font(7));
    ReportObject data = ReportObject::special(QStringLiteral("datWydruku"), w - 4100, 120, 1800, 240,
                                              FieldSource::PrintDate);
    pf.add(data.font(7));
    ReportObject nr = ReportObject::special(QStringLiteral("rapStrona"), w - 2200, 120, 2200, 240,
                                            FieldSource::PageNofM);
    pf.add(nr.aligned(Qt::AlignRight).font(7));
}

// Scales the relative widths to the body width w. Integer division drops fractions, so the last
// column takes whatever is left and the row ends exactly at w: three columns of width 1 in w =
// 1000 get 333, 333 and 334. An empty list gives an empty layout.
Kolumny rozmiesc(const std::vector<Kol> &kol, int w)
{
    int suma = 0;
    for (const Kol &k : kol)
        suma += k.szer;
    Kolumny r;
    int x = 0;
    for (size_t i = 0; i < kol.size(); ++i) {
        // The lower bound of 1 keeps the division defined when the widths add up to zero.
        const int s = i + 1 == kol.size() ? w - x : kol[i].szer * w / std::max(1, suma);
        r.x.push_back(x);
        r.szer.push_back(s);
        x += s;
    }
    return r;
}

void naglowkiKolumn(Section &s, const std::vector<Kol> &kol, const Kolumny &k, int top, int w)
{
    s.add(ReportObject::line(QStringLiteral("linKolumnyGora"), 0, top, w, 0));
    for (size_t i = 0; i < kol.size(); ++i) {
        // The column number at the end keeps heading names apart when two columns are bound to the
        // same field. The inset of 40 twips on each side matches the cells in wiersze().
        ReportObject h = ReportObject::label(QStringLiteral("kol") + bezTabeli(kol[i].pole) + QString::number(i + 1),
                                            k.x[i] + 40, top + 30, k.szer[i] - 80, 260, kol[i].naglowek);
        h.font(8, true);
        if (kol[i].fmt == FieldFormat::Money)
            h.aligned(Qt::AlignRight);
        s.add(h);
    }
    s.add(ReportObject::line(QStringLiteral("linKolumnyDol"), 0, top + 320, w, 0));
}

void wiersze(Section &s, const std::vector<Kol> &kol, const Kolumny &k)
{
    for (size_t i = 0; i < kol.size(); ++i) {
        ReportObject f = ReportObject::field(przedrostek(kol[i].fmt) + bezTabeli(kol[i].pole), k.x[i] + 40, 0,
                                             k.szer[i] - 80, kWiersz, kol[i].pole, kol[i].fmt);
        if (kol[i].linie > 1)
            f.grow(kol[i].linie);
        // Keeps the horizontal alignment and pins the text to the top, so that a one-line cell
        // stays level with the first line of a neighbour that grows.
        f.alignment = (f.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        s.add(f);
    }
}

void sumy(Section &s, const std::vector<Kol> &kol, const Kolumny &k, int w, const QString &etykieta, int top)
{
    s.add(ReportObject::line(QStringLiteral("linSumy"), 0, top + 40, w, 0));
    int pierwsza = -1;
    for (size_t i = 0; i < kol.size(); ++i)
        if (kol[i].suma) {
            if (pierwsza < 0)
                pierwsza = int(i);
            s.add(ReportObject::sum(QStringLiteral("sum") + bezTabeli(kol[i].pole), k.x[i] + 40, top + 80,
                                    k.szer[i] - 80, kWiersz, kol[i].pole)
                      .font(8, true));
        }
    // The caption stops short of the first total: with that column at x = 5000 it is 4920 wide and
    // ends at 4960, while the total starts at 5040. With no total, or a total in the very first
    // column, the width is 3000.
    const int szerEtykiety = pierwsza > 0 ? k.x[size_t(pierwsza)] - 80 : 3000;
    s.add(ReportObject::label(QStringLiteral("txtRazem"), 40, top + 80, std::max(1200, szerEtykiety), kWiersz,
                             etykieta)
              .font(8, true));
    ReportObject licz = ReportObject::special(QStringLiteral("numLiczba"), 40, top + 80 + kWiersz, 3000, kWiersz,
                                              FieldSource::Count);
    licz.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    s.add(ReportObject::label(QStringLiteral("txtLiczba"), 40, top + 80 + kWiersz, 1500, kWiersz,
                             QStringLiteral("Liczba pozycji:")));
    // Moves the count right of its label, which ends at 40 + 1500 = 1540.
    licz.left = 1560;
    s.add(licz);
}

// The title band: title, the register line under it (the register, or
// the currency of a report), filter line, column headings.
Section &tytul(ReportDesign &d, const QString &tytulTekst, const std::vector<Kol> &kol, const Kolumny &k, int w)
{
    Section &t = d.addSection(SectionKind::PageHeader, 1450);
    t.add(ReportObject::label(QStringLiteral("tytRaport"), 0, 60, w, 360, tytulTekst)
              .aligned(Qt::AlignHCenter)
              .font(12, true));
    t.add(ReportObject::label(QStringLiteral("ptyRejestr"), 0, 430, w, 260, {}).aligned(Qt::AlignHCenter));
    t.add(ReportObject::label(QStringLiteral("rapFiltr"), 0, 700, w, 240, {}).font(7, false, true));
    naglowkiKolumn(t, kol, k, 1000, w);
    return t;
}

// A list or a report: one row per record, totals at the end.
ReportDesign lista(const QString &nazwa, const QString &papier, const QString &tytulTekst, const std::vector<Kol> &kol)
{
    ReportDesign d = strona(nazwa, papier);
    const int w = d.bodyWidth();
    const Kolumny k = rozmiesc(kol, w);
    d.addSection(SectionKind::ReportHeader, 0);                                   // Section1
    naglowekFirmy(d.addSection(SectionKind::PageHeader, kNaglowekWys + 60), w);   // Section2
    tytul(d, tytulTekst, kol, k, w);                                             // Section3
    wiersze(d.addSection(SectionKind::Detail, kWiersz), kol, k);                  // Section4
    // 700 is enough for sumy() at top 0, whose last row ends at 80 + 250 + 250 = 580.
    sumy(d.addSection(SectionKind::ReportFooter, 700), kol, k, w, QStringLiteral("Razem:"));   // Section5
    stopka(d, w);                                                                 // Section6
    d.comments = tytulTekst;
    return d;
}

// A label and a field beside it.
void etykieta(Section &s, const QString &nazwa, int x, int y, int szer, const QString &tekst)
{
    // Adds the label alone, named "opi" plus nazwa; the field is not created here.
    s.add(ReportObject::label(QStringLiteral("opi") + nazwa, x, y, szer, kWiersz, tekst));
}

void podpisy(Section &s, int w, int top, const QString &lewy, const QString &prawy)
{
    // Both lines are 3200 wide and 400 from their edge of the page (w - 3600 + 3200 = w - 400).
    // The 600 twips above them leave room for the signatures.
    s.add(ReportObject::line(QStringLiteral("linPodpisLewy"), 400, top + 600, 3200, 0));
    s.add(ReportObject::label(QStringLiteral("opiPodpisLewy"), 400, top + 640, 3200, kWiersz, lewy)
              .aligned(Qt::AlignHCenter)
              .font(7));
    s.add(ReportObject::line(QStringLiteral("linPodpisPrawy"), w - 3600, top + 600, 3200, 0));
    s.add(ReportObject::label(QStringLiteral("opiPodpisPrawy"), w - 3600, top + 640, 3200, kWiersz, prawy)
              .aligned(Qt::AlignHCenter)
              .font(7));
}

// The summary of cash reports: the register and its currency under the
// title, and under the totals the period, the opening balance, receipts,
// payouts and closing balance (filled by the formatting).
ReportDesign zestawienie(ReportDesign d)
{
    const int w = d.bodyWidth();
    // A design without this band or without the register line is passed over silently; without
    // Section5 it is returned with no balance rows.
    if (Section *t = d.section(QStringLiteral("Section3"))) {
        if (ReportObject *r = t->object(QStringLiteral("ptyRejestr"))) {
            // The register gives up the right half of its row to the currency label added below at
            // the same height, 430.
            r->width = w / 2;
            r->aligned(Qt::AlignLeft);
        }
        t->add(ReportObject::label(QStringLiteral("ptyWaluta"), w / 2, 430, w / 2, 260, {}).aligned(Qt::AlignRight));
    }
    Section *f = d.section(QStringLiteral("Section5"));
    if (!f)
        return d;
    int y = 800;
    f->add(ReportObject::label(QStringLiteral("ptyZaokres"), 40, y, w - 80, kWiersz, {}).font(8, true));
    y += kWiersz + 80;
    const char *opisy[] = {"Stan początkowy:", "Wpłaty:", "Wypłaty:", "Stan końcowy:"};
    const char *pola[] = {"txtStanPocz", "txtWplaty", "txtWyplaty", "txtStanKonc"};
    for (int i = 0; i < 4; ++i) {
        f->add(ReportObject::label(QStringLiteral("opiZest%1").arg(i + 1), 40, y, 3000, kWiersz, QString::fromUtf8(opisy[i])));
        f->add(ReportObject::label(QString::fromLatin1(pola[i]), 3100, y, 2200, kWiersz, QStringLiteral("0,00"))
                   .aligned(Qt::AlignRight)
                   .font(8, i == 3));
        y += kWiersz;
    }
    // y is already past the last row: the rows start at 1130, 1380, 1630 and 1880, and y is now
    // 2130. The line therefore lands at 1860, just above the closing balance, and runs to 5300,
    // the right edge of the amounts.
    f->add(ReportObject::line(QStringLiteral("linZestawienie"), 40, y - kWiersz - 20, 5260, 0));
    // The band must grow past the height it was created with to hold the added rows, here to 2250.
    f->height = y + 120;
    return d;
}

} // namespace projekt
} // namespace reports
