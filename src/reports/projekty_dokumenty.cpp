/*
 * Lays out the documents that carry a header and lines (cash report, bank statement) and the cash
 * document that is printed for signing. Each builder takes a page from strona, reads its body
 * width once and adds sections from top to bottom, with stopka coming last. The cash document is
 * drawn by one routine that runs once for a single slip, or twice for an original and a copy, with
 * a name suffix keeping the two sets of objects apart. Nothing is kept between calls: the returned
 * design is the whole result.
 */
#include "reports/projekty_rama.h"

#include <cmath>

namespace reports {

using namespace platform::report;

namespace projekt {

// A document with its lines: the cash report or the bank statement.
ReportDesign dokumentZPozycjami(const QString &nazwa, const QString &papier, bool bank, const std::vector<Kol> &kol)
{
    ReportDesign d = strona(nazwa, papier);
    const int w = d.bodyWidth();
    // One placement serves the headings, rows and totals, so a total stands under its own column.
    // Placing one of them with another width would break that.
    const Kolumny k = rozmiesc(kol, w);
    // The prefix picks the table for columns both kinds have: t + "Numer" gives "badok.Numer" for
    // a statement and "karap.Numer" for a cash report. Objects built for both kinds keep one name,
    // so a lookup by name works for either.
    const QString t = bank ? QStringLiteral("badok.") : QStringLiteral("karap.");
    d.addSection(SectionKind::ReportHeader, 0);
    naglowekFirmy(d.addSection(SectionKind::PageHeader, kNaglowekWys + 60), w);
    Section &g = d.addSection(SectionKind::PageHeader, 1900);
    // The title is right-aligned and ends at w / 2 + 400, and the number starts 100 twips further
    // on, so the two read as one line. Moving one means moving the other.
    g.add(ReportObject::label(QStringLiteral("tytDokument"), 0, 60, w / 2 + 400, 360,
                             bank ? QStringLiteral("Wyciąg bankowy nr") : QStringLiteral("Raport kasowy nr"))
              .aligned(Qt::AlignRight)
              .font(12, true));
    g.add(ReportObject::field(QStringLiteral("txtNumerDokumentu"), w / 2 + 500, 60, w / 2 - 500, 360, t + "Numer")
              .font(12, true));
    g.add(ReportObject::label(QStringLiteral("ptyRejestr"), 0, 430, w, 260, {}).aligned(Qt::AlignHCenter));
    etykieta(g, QStringLiteral("Data"), 0, 720, 1800, bank ? QStringLiteral("Data rejestracji:") : QStringLiteral("Data raportu:"));
    g.add(ReportObject::field(QStringLiteral("datData"), 1850, 720, 1400, kWiersz, t + "Data", FieldFormat::Date));
    etykieta(g, QStringLiteral("Okres"), 3400, 720, 1600, bank ? QStringLiteral("Data wyciągu:") : QStringLiteral("Za okres od:"));
    // The same object shows the statement's date for a bank and the start of the period for a cash
    // report, so its caption and column must be switched together.
    g.add(ReportObject::field(QStringLiteral("datOd"), 5050, 720, 1300, kWiersz,
                              bank ? t + "Datawyc" : t + "Dataod", FieldFormat::Date));
    etykieta(g, QStringLiteral("Do"), 6400, 720, 500, QStringLiteral("do:"));
    g.add(ReportObject::field(QStringLiteral("datDo"), 6950, 720, 1300, kWiersz, t + "Datado", FieldFormat::Date));
    // Only a cash report fills the row at 1000. The rows below have fixed tops, so a statement
    // leaves this strip blank rather than closing up.
    if (!bank) {
        etykieta(g, QStringLiteral("Dokumenty"), 0, 1000, 1800, QStringLiteral("Dokumenty:"));
        g.add(ReportObject::field(QStringLiteral("txtNumery"), 1850, 1000, 4000, kWiersz, QStringLiteral("Numery")));
        g.add(ReportObject::label(QStringLiteral("ptyWaluta"), w - 2500, 1000, 2500, kWiersz, {}).aligned(Qt::AlignRight));
    }
    etykieta(g, QStringLiteral("SaldoPocz"), 0, 1280, 3000,
             bank ? QStringLiteral("Saldo początkowe:") : QStringLiteral("Stan kasy z przeniesienia:"));
    g.add(ReportObject::field(QStringLiteral("numSaldoPocz"), 3050, 1280, 2000, kWiersz, t + "SaldoPocz",
                              FieldFormat::Money)
              .font(8, true));
    naglowkiKolumn(g, kol, k, 1560, w);
    // Replaces the 1900 given when the section was added. The headings start at 1560, which leaves
    // them 390 twips.
    g.height = 1950;
    wiersze(d.addSection(SectionKind::Detail, kWiersz), kol, k);
    Section &rf = d.addSection(SectionKind::ReportFooter, 2000);
    sumy(rf, kol, k, w, bank ? QStringLiteral("Razem obroty:") : QStringLiteral("Razem obroty:"));
    // Uses the same left edge (3050) and width (2000) for the figure as the opening balance in the
    // page header, so both balances line up.
    etykieta(rf, QStringLiteral("SaldoKonc"), 40, 720, 3000,
             bank ? QStringLiteral("Saldo końcowe:") : QStringLiteral("Stan kasy na koniec:"));
    rf.add(ReportObject::field(QStringLiteral("numSaldoKonc"), 3050, 720, 2000, kWiersz, t + "SaldoKonc",
                               FieldFormat::Money)
               .font(8, true));
    podpisy(rf, w, 1000, QStringLiteral("Sporządził"), QStringLiteral("Sprawdził"));
    // The issuer's name over the line of who drew the document up.
    rf.add(ReportObject::label(QStringLiteral("rapWystawil"), 400, 1340, 3200, kWiersz, {}).aligned(Qt::AlignHCenter));
    stopka(d, w);
    d.comments = bank ? QStringLiteral("Wyciąg bankowy") : QStringLiteral("Raport kasowy");
    return d;
}

namespace {

// One half (or the whole) of a cash document, ready to sign: the company's
// stamp, the title with the number and date, from/for whom, what for, the
// amount in figures and in words, the cash report, and the signatures. The
// copy half's objects carry the suffix "2" ("nagRap21" … for the header
// lines). Laid out for the 185 mm width and scaled to `w`.
void dokumentKasowy(Section &s, int w, int top, const QString &przyrostek, const QString &egzemplarz)
{
    const bool kopia = !przyrostek.isEmpty();
    auto n = [&](const char *name) { return QString::fromUtf8(name) + przyrostek; };
    // Scales horizontal measures only; heights stay as written. The division truncates: at w =
    // 10489 sx(6000) stays 6000, at w = 5000 it gives 2860. Multiplying first matters, since v /
    // 10489 alone would be 0 for the values used here.
    auto sx = [w](int v) { return v * w / 10489; };
    ReportObject &box = s.add(ReportObject::box(n("boxNaglowek"), 0, top, sx(6000), kNaglowekWys));
    box.lineStyle = LineSingle;
    s.add(ReportObject::image(n("picLogo"), 60, top + 60, sx(kLogoSzer), kNaglowekWys - 120));
    const int x = sx(kLogoSzer) + 160;
    const int szer = sx(6000) - x - 60;
    for (int i = 1; i <= 3; ++i) {
        // The copy's header lines do not go through n(), which would put the suffix after the line
        // number: "nagRap12" instead of "nagRap21".
        const QString nazwa = kopia ? QStringLiteral("nagRap2%1").arg(i) : QStringLiteral("nagRap%1").arg(i);
        ReportObject o = ReportObject::label(nazwa, x, top + 60 + (i - 1) * 290, szer, 280, {});
        o.grow(1);
        // Set after grow(1) so that false is the final value: the three lines are stacked 290
        // twips apart and have no room to lengthen.
        o.canGrow = false;
        if (i == 1)
            o.font(9, true);
        else
            o.font(7.5);
        s.add(o);
    }
    // The title box: kind, title, number, date.
    const int tx = sx(6200);
    // The width is what remains up to w, not a scaled constant, so the right edge meets the page
    // width exactly whatever sx rounded away.
    ReportObject &tytBox = s.add(ReportObject::box(n("boxTytul"), tx, top, w - tx, kNaglowekWys));
    tytBox.lineStyle = LineSingle;
    s.add(ReportObject::field(n("txtInddok"), tx + 80, top + 60, sx(1000), 380, QStringLiteral("Inddok")).font(16, true));
    s.add(ReportObject::label(n("tytDokument"), tx + sx(1100), top + 110, w - tx - sx(1100) - 80, 320, {})
              .font(12, true));
    s.add(ReportObject::label(n("opiNumer"), tx + 80, top + 500, sx(450), kWiersz, QStringLiteral("Nr:")));
    s.add(ReportObject::field(n("txtNumer"), tx + 80 + sx(450), top + 480, sx(1650), 280, QStringLiteral("kadok.Numer"))
              .font(10, true));
    s.add(ReportObject::label(n("opiData"), tx + sx(2200), top + 500, sx(550), kWiersz, QStringLiteral("Data:")));
    s.add(ReportObject::field(n("datData"), tx + sx(2750), top + 480, w - tx - sx(2750) - 60, 280,
                              QStringLiteral("kadok.Data"), FieldFormat::Date)
              .font(10, true));
    s.add(ReportObject::label(n("rapIdent"), tx + 80, top + 770, sx(1800), 170, {}).font(6));
    s.add(ReportObject::label(n("txtEgzemplarz"), w - sx(1900), top + 770, sx(1840), 170, egzemplarz)
              .aligned(Qt::AlignRight)
              .font(7, false, true));
    int y = top + kNaglowekWys + 100;
    s.add(ReportObject::label(n("ptyRejestr"), 0, y, sx(6000), kWiersz, {}).font(8, true));
    s.add(ReportObject::label(n("opiWaluta"), sx(6200), y, sx(900), kWiersz, QStringLiteral("Waluta:")));
    s.add(ReportObject::label(n("ptyWaluta"), sx(7100), y, sx(900), kWiersz, {}).font(8, true));
    y += kWiersz + 120;
    // The amount, framed, at the right.
    const int kx = w - sx(2900);
    ReportObject &kwBox = s.add(ReportObject::box(n("boxKwota"), kx, y, w - kx, 820));
    kwBox.lineStyle = LineSingle;
    s.add(ReportObject::label(n("opiKwota"), kx + 80, y + 40, w - kx - 160, 200, QStringLiteral("Kwota")).font(7));
    // numMa and numWn occupy the same rectangle and both blank a zero, so the one that holds an
    // amount shows. This relies on one of them being zero; two amounts would print over each
    // other.
    s.add(ReportObject::field(n("numMa"), kx + 80, y + 300, w - kx - 160, 400, QStringLiteral("kadok.Ma"), FieldFormat::Money)
              .blankZero()
              .aligned(Qt::AlignRight)
              .font(13, true));
    s.add(ReportObject::field(n("numWn"), kx + 80, y + 300, w - kx - 160, 400, QStringLiteral("kadok.Wn"), FieldFormat::Money)
              .blankZero()
              .aligned(Qt::AlignRight)
              .font(13, true));
    // The text column stops 120 twips short of the amount box: at w = 10489, kx is 7589, lx is
    // 1500 and lw is 5969.
    const int lx = sx(1500), lw = kx - lx - 120;
    s.add(ReportObject::label(n("kolNabywca"), 0, y, lx - 60, kWiersz, {}).font(8, true));
    s.add(ReportObject::field(n("txtNazkon"), lx, y, lw, kWiersz, QStringLiteral("kadok.Nazkon")).grow(3));
    // The step down reserves three rows to match grow(3) above. Changing one without the other
    // lets a long name run into the next block or leaves a gap.
    y += 3 * kWiersz + 120;
    s.add(ReportObject::label(n("opiDotyczy"), 0, y, lx - 60, kWiersz, QStringLiteral("Za co:")).font(8, true));
    s.add(ReportObject::field(n("txtDotyczy"), lx, y, w - lx, kWiersz, QStringLiteral("kadok.Dotyczy")).grow(3));
    y += 3 * kWiersz + 120;
    s.add(ReportObject::label(n("opiSlownie"), 0, y, lx - 60, kWiersz, QStringLiteral("Słownie:")).font(8, true));
    s.add(ReportObject::label(n("txtSlownie"), lx, y, w - lx, kWiersz, {}).grow(2).font(8, false, true));
    y += 2 * kWiersz + 120;
    s.add(ReportObject::label(n("txtNumrap"), 0, y, w / 2, kWiersz, {}));
    y += kWiersz + 500;
    // The signatures: issued, checked, approved, cashier, and who paid in
    // or received the amount.
    const int kol = w / 5;
    // Four signatures take a fifth of the width each, and the receipt signature takes the rest. At
    // w = 10489 a column is 2097 wide with a line of 1857, while the last line gets 2021,
    // including the remainder of the division.
    const char *podpisy[] = {"Wystawił", "Sprawdził", "Zatwierdził", "Kasjer"};
    for (int i = 0; i < 4; ++i) {
        const QString nr = QString::number(i + 1);
        s.add(ReportObject::line(n("linPodpis") + nr, i * kol + 80, y + 300, kol - 240, 0)).lineStyle = LineDot;
        s.add(ReportObject::label(n("opiPodpis") + nr, i * kol + 80, y + 340, kol - 240, 200, QString::fromUtf8(podpisy[i]))
                  .aligned(Qt::AlignHCenter)
                  .font(7));
    }
    // Ends at y + 280, just above the first signature line at y + 300.
    s.add(ReportObject::label(n("rapWystawil"), 80, y + 60, kol - 240, 220, {}).aligned(Qt::AlignHCenter).font(7));
    s.add(ReportObject::label(n("opiPokwitowanie"), 4 * kol + 80, y - 200, w - 4 * kol - 80, 200, {}).font(7));
    s.add(ReportObject::line(n("linPokwitowanie"), 4 * kol + 80, y + 300, w - 4 * kol - 80, 0)).lineStyle = LineDot;
    s.add(ReportObject::label(n("opiPodpis5"), 4 * kol + 80, y + 340, w - 4 * kol - 80, 200, QStringLiteral("data i podpis"))
              .aligned(Qt::AlignHCenter)
              .font(7));
}

} // namespace

ReportDesign dokumentKasowyProjekt(const QString &nazwa, const QString &papier, bool dwaEgzemplarze)
{
    ReportDesign d = strona(nazwa, papier);
    const int w = d.bodyWidth();
    d.addSection(SectionKind::ReportHeader, 0);
    d.addSection(SectionKind::PageHeader, 0);    // Section2: the header sits in each half
    Section &s3 = d.addSection(SectionKind::Detail, 7500);
    dokumentKasowy(s3, w, 0, {}, dwaEgzemplarze ? QStringLiteral("Oryginał") : QString());
    // With two copies the page break moves to the second section; breaking here would push the
    // copy onto the next sheet.
    s3.newPageAfter = !dwaEgzemplarze;
    if (dwaEgzemplarze) {
        // The cut line lies 100 twips above the end of this section and the copy starts 100 below
        // the top of its own, so 200 twips separate the line from the copy.
        s3.add(ReportObject::line(QStringLiteral("linCiecie"), 0, 7400, w, 0)).lineStyle = LineDash;
        Section &kopia = d.addSection(SectionKind::Detail, 7500, QStringLiteral("Section18"));
        dokumentKasowy(kopia, w, 100, QStringLiteral("2"), QStringLiteral("Kopia"));
        kopia.newPageAfter = true;
    }
    stopka(d, w);
    d.comments = QStringLiteral("Dokument kasowy");
    return d;
}

} // namespace projekt
} // namespace reports
