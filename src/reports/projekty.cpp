#include "reports/projekty.h"

#include <QPainter>

#include <cmath>
#include <map>

namespace reports {

using namespace platform::report;

namespace {

// Twips of the frame.
constexpr int kWiersz = 250;         // a row of 8-point text
constexpr int kLogoSzer = 1600;
constexpr int kNaglowekWys = 960;    // the company header band

struct Kol {
    QString naglowek;                 // column heading
    QString pole;                     // bound column
    int szer;                         // relative width
    FieldFormat fmt = FieldFormat::Text;
    bool suma = false;                // a total under the column
    int linie = 1;                    // more than 1: grows up to that many lines
};

Kol tekst(const char *naglowek, const char *pole, int szer, int linie = 1)
{
    return {QString::fromUtf8(naglowek), QString::fromUtf8(pole), szer, FieldFormat::Text, false, linie};
}
Kol kwota(const char *naglowek, const char *pole, int szer, bool suma = true)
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
    const qsizetype dot = pole.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? pole : pole.mid(dot + 1);
}

QString przedrostek(FieldFormat f)
{
    switch (f) {
    case FieldFormat::Money:
    case FieldFormat::Number: return QStringLiteral("num");
    case FieldFormat::Date: return QStringLiteral("dat");
    default: return QStringLiteral("txt");
    }
}

ReportDesign strona(const QString &nazwa, const QString &papier)
{
    ReportDesign d;
    d.name = nazwa;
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
    pf.add(ReportObject::label(QStringLiteral("rapPakiet"), 0, 120, w - 4200, 240, {}).font(7));
    ReportObject data = ReportObject::special(QStringLiteral("datWydruku"), w - 4100, 120, 1800, 240,
                                              FieldSource::PrintDate);
    pf.add(data.font(7));
    ReportObject nr = ReportObject::special(QStringLiteral("rapStrona"), w - 2200, 120, 2200, 240,
                                            FieldSource::PageNofM);
    pf.add(nr.aligned(Qt::AlignRight).font(7));
}

struct Kolumny {
    std::vector<int> x, szer;
};

Kolumny rozmiesc(const std::vector<Kol> &kol, int w)
{
    int suma = 0;
    for (const Kol &k : kol)
        suma += k.szer;
    Kolumny r;
    int x = 0;
    for (size_t i = 0; i < kol.size(); ++i) {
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
        f.alignment = (f.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        s.add(f);
    }
}

void sumy(Section &s, const std::vector<Kol> &kol, const Kolumny &k, int w, const QString &etykieta, int top = 0)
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
    const int szerEtykiety = pierwsza > 0 ? k.x[size_t(pierwsza)] - 80 : 3000;
    s.add(ReportObject::label(QStringLiteral("txtRazem"), 40, top + 80, std::max(1200, szerEtykiety), kWiersz,
                             etykieta)
              .font(8, true));
    ReportObject licz = ReportObject::special(QStringLiteral("numLiczba"), 40, top + 80 + kWiersz, 3000, kWiersz,
                                              FieldSource::Count);
    licz.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    s.add(ReportObject::label(QStringLiteral("txtLiczba"), 40, top + 80 + kWiersz, 1500, kWiersz,
                             QStringLiteral("Liczba pozycji:")));
    licz.left = 1560;
    s.add(licz);
}

// The title band: title, subtitle, filter line, column headings.
Section &tytul(ReportDesign &d, const QString &tytulTekst, const std::vector<Kol> &kol, const Kolumny &k, int w)
{
    Section &t = d.addSection(SectionKind::PageHeader, 1450);
    t.add(ReportObject::label(QStringLiteral("tytRaport"), 0, 60, w, 360, tytulTekst)
              .aligned(Qt::AlignHCenter)
              .font(12, true));
    t.add(ReportObject::label(QStringLiteral("ptyPodtytul"), 0, 430, w, 260, {}).aligned(Qt::AlignHCenter));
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
    sumy(d.addSection(SectionKind::ReportFooter, 700), kol, k, w, QStringLiteral("Razem:"));   // Section5
    stopka(d, w);                                                                 // Section6
    d.comments = tytulTekst;
    return d;
}

// A label and a field beside it.
void etykieta(Section &s, const QString &nazwa, int x, int y, int szer, const QString &tekst)
{
    s.add(ReportObject::label(QStringLiteral("opi") + nazwa, x, y, szer, kWiersz, tekst));
}

void podpisy(Section &s, int w, int top, const QString &lewy, const QString &prawy)
{
    s.add(ReportObject::line(QStringLiteral("linPodpisLewy"), 400, top + 600, 3200, 0));
    s.add(ReportObject::label(QStringLiteral("opiPodpisLewy"), 400, top + 640, 3200, kWiersz, lewy)
              .aligned(Qt::AlignHCenter)
              .font(7));
    s.add(ReportObject::line(QStringLiteral("linPodpisPrawy"), w - 3600, top + 600, 3200, 0));
    s.add(ReportObject::label(QStringLiteral("opiPodpisPrawy"), w - 3600, top + 640, 3200, kWiersz, prawy)
              .aligned(Qt::AlignHCenter)
              .font(7));
}

// A document with its lines: the cash report or the bank statement.
ReportDesign dokumentZPozycjami(const QString &nazwa, const QString &papier, bool bank, const std::vector<Kol> &kol)
{
    ReportDesign d = strona(nazwa, papier);
    const int w = d.bodyWidth();
    const Kolumny k = rozmiesc(kol, w);
    const QString t = bank ? QStringLiteral("badok.") : QStringLiteral("karap.");
    d.addSection(SectionKind::ReportHeader, 0);
    naglowekFirmy(d.addSection(SectionKind::PageHeader, kNaglowekWys + 60), w);
    Section &g = d.addSection(SectionKind::PageHeader, 1900);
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
    g.add(ReportObject::field(QStringLiteral("datOd"), 5050, 720, 1300, kWiersz,
                              bank ? t + "Datawyc" : t + "Dataod", FieldFormat::Date));
    etykieta(g, QStringLiteral("Do"), 6400, 720, 500, QStringLiteral("do:"));
    g.add(ReportObject::field(QStringLiteral("datDo"), 6950, 720, 1300, kWiersz, t + "Datado", FieldFormat::Date));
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
    g.height = 1950;
    wiersze(d.addSection(SectionKind::Detail, kWiersz), kol, k);
    Section &rf = d.addSection(SectionKind::ReportFooter, 2000);
    sumy(rf, kol, k, w, bank ? QStringLiteral("Razem obroty:") : QStringLiteral("Razem obroty:"));
    etykieta(rf, QStringLiteral("SaldoKonc"), 40, 720, 3000,
             bank ? QStringLiteral("Saldo końcowe:") : QStringLiteral("Stan kasy na koniec:"));
    rf.add(ReportObject::field(QStringLiteral("numSaldoKonc"), 3050, 720, 2000, kWiersz, t + "SaldoKonc",
                               FieldFormat::Money)
               .font(8, true));
    podpisy(rf, w, 1000, QStringLiteral("Sporządził"), QStringLiteral("Sprawdził"));
    stopka(d, w);
    d.comments = bank ? QStringLiteral("Wyciąg bankowy") : QStringLiteral("Raport kasowy");
    return d;
}

// One half (or the whole) of a cash document, ready to sign: the company's
// stamp, the title with the number and date, from/for whom, what for, the
// amount in figures and in words, the cash report, and the signatures. The
// copy half's objects carry the suffix "2" ("nagRap21" … for the header
// lines). Laid out for the 185 mm width and scaled to `w`.
void dokumentKasowy(Section &s, int w, int top, const QString &przyrostek, const QString &egzemplarz)
{
    const bool kopia = !przyrostek.isEmpty();
    auto n = [&](const char *name) { return QString::fromUtf8(name) + przyrostek; };
    auto sx = [w](int v) { return v * w / 10489; };
    ReportObject &box = s.add(ReportObject::box(n("boxNaglowek"), 0, top, sx(6000), kNaglowekWys));
    box.lineStyle = LineSingle;
    s.add(ReportObject::image(n("picLogo"), 60, top + 60, sx(kLogoSzer), kNaglowekWys - 120));
    const int x = sx(kLogoSzer) + 160;
    const int szer = sx(6000) - x - 60;
    for (int i = 1; i <= 3; ++i) {
        const QString nazwa = kopia ? QStringLiteral("nagRap2%1").arg(i) : QStringLiteral("nagRap%1").arg(i);
        ReportObject o = ReportObject::label(nazwa, x, top + 60 + (i - 1) * 290, szer, 280, {});
        o.grow(1);
        o.canGrow = false;
        if (i == 1)
            o.font(9, true);
        else
            o.font(7.5);
        s.add(o);
    }
    // The title box: kind, title, number, date.
    const int tx = sx(6200);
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
    s.add(ReportObject::field(n("numMa"), kx + 80, y + 300, w - kx - 160, 400, QStringLiteral("kadok.Ma"), FieldFormat::Money)
              .blankZero()
              .aligned(Qt::AlignRight)
              .font(13, true));
    s.add(ReportObject::field(n("numWn"), kx + 80, y + 300, w - kx - 160, 400, QStringLiteral("kadok.Wn"), FieldFormat::Money)
              .blankZero()
              .aligned(Qt::AlignRight)
              .font(13, true));
    const int lx = sx(1500), lw = kx - lx - 120;
    s.add(ReportObject::label(n("kolNabywca"), 0, y, lx - 60, kWiersz, {}).font(8, true));
    s.add(ReportObject::field(n("txtNazkon"), lx, y, lw, kWiersz, QStringLiteral("kadok.Nazkon")).grow(3));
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
    const char *podpisy[] = {"Wystawił", "Sprawdził", "Zatwierdził", "Kasjer"};
    for (int i = 0; i < 4; ++i) {
        const QString nr = QString::number(i + 1);
        s.add(ReportObject::line(n("linPodpis") + nr, i * kol + 80, y + 300, kol - 240, 0)).lineStyle = LineDot;
        s.add(ReportObject::label(n("opiPodpis") + nr, i * kol + 80, y + 340, kol - 240, 200, QString::fromUtf8(podpisy[i]))
                  .aligned(Qt::AlignHCenter)
                  .font(7));
    }
    s.add(ReportObject::label(n("rapWystawil"), 80, y + 60, kol - 240, 220, {}).aligned(Qt::AlignHCenter).font(7));
    s.add(ReportObject::label(n("opiPokwitowanie"), 4 * kol + 80, y - 200, w - 4 * kol - 80, 200, {}).font(7));
    s.add(ReportObject::line(n("linPokwitowanie"), 4 * kol + 80, y + 300, w - 4 * kol - 80, 0)).lineStyle = LineDot;
    s.add(ReportObject::label(n("opiPodpis5"), 4 * kol + 80, y + 340, w - 4 * kol - 80, 200, QStringLiteral("data i podpis"))
              .aligned(Qt::AlignHCenter)
              .font(7));
}

ReportDesign dokumentKasowyProjekt(const QString &nazwa, const QString &papier, bool dwaEgzemplarze)
{
    ReportDesign d = strona(nazwa, papier);
    const int w = d.bodyWidth();
    d.addSection(SectionKind::ReportHeader, 0);
    d.addSection(SectionKind::PageHeader, 0);    // Section2: the header sits in each half
    Section &s3 = d.addSection(SectionKind::Detail, 7500);
    dokumentKasowy(s3, w, 0, {}, dwaEgzemplarze ? QStringLiteral("Oryginał") : QString());
    s3.newPageAfter = !dwaEgzemplarze;
    if (dwaEgzemplarze) {
        s3.add(ReportObject::line(QStringLiteral("linCiecie"), 0, 7400, w, 0)).lineStyle = LineDash;
        Section &kopia = d.addSection(SectionKind::Detail, 7500, QStringLiteral("Section18"));
        dokumentKasowy(kopia, w, 100, QStringLiteral("2"), QStringLiteral("Kopia"));
        kopia.newPageAfter = true;
    }
    stopka(d, w);
    d.comments = QStringLiteral("Dokument kasowy");
    return d;
}

// The contractor's card: the contractor's data and its representatives.
ReportDesign karta()
{
    ReportDesign d = strona(QStringLiteral("rapWIKON1"), QStringLiteral("A4"));
    const int w = d.bodyWidth();
    d.groups = {QStringLiteral("swkon.indkon")};
    d.addSection(SectionKind::ReportHeader, 0);
    naglowekFirmy(d.addSection(SectionKind::PageHeader, kNaglowekWys + 60), w);
    Section &t = d.addSection(SectionKind::PageHeader, 720);
    t.add(ReportObject::label(QStringLiteral("tytRaport"), 0, 60, w, 360, QStringLiteral("Wizytówka kontrahenta"))
              .aligned(Qt::AlignHCenter)
              .font(12, true));
    t.add(ReportObject::label(QStringLiteral("rapFiltr"), 0, 440, w, 240, {}).font(7, false, true));
    Section &g = d.addSection(SectionKind::GroupHeader, 3900);
    g.group = 1;
    int y = 100;
    auto wiersz = [&](const char *opis, const char *pole, bool gruby = false) {
        g.add(ReportObject::label(QStringLiteral("opi") + bezTabeli(QString::fromUtf8(pole)), 0, y, 2400, kWiersz,
                                 QString::fromUtf8(opis)));
        ReportObject f = ReportObject::field(QStringLiteral("txt") + bezTabeli(QString::fromUtf8(pole)), 2450, y,
                                             w - 2450, kWiersz, QString::fromUtf8(pole));
        if (gruby)
            f.font(9, true);
        g.add(f);
        y += kWiersz + 20;
    };
    g.add(ReportObject::line(QStringLiteral("linKarta"), 0, 40, w, 0));
    wiersz("Symbol:", "swkon.Symbol", true);
    wiersz("Nazwa:", "swkon.Nazwa", true);
    wiersz("Grupa:", "swgko.nazwa");
    wiersz("NIP / identyfikator:", "swkon.NumIde");
    wiersz("Kod pocztowy:", "swkon.Kod");
    wiersz("Miejscowość:", "swkon.Miejscowosc");
    wiersz("Ulica:", "swkon.Ulica");
    wiersz("Nr domu:", "swkon.NrDomu");
    wiersz("Telefon:", "swkon.Telefon");
    wiersz("Faks:", "swkon.Faks");
    wiersz("E-mail:", "swkon.Email");
    wiersz("Strona www:", "swkon.Www");
    wiersz("Bank:", "swkon.Bank");
    wiersz("Rachunek:", "Rachunek");
    g.height = y + 60;
    Section &uw = d.addSection(SectionKind::GroupHeader, 400);
    uw.group = 1;
    uw.add(ReportObject::label(QStringLiteral("opiUwagi"), 0, 60, 2400, kWiersz, QStringLiteral("Notatki:")));
    uw.add(ReportObject::field(QStringLiteral("uwaUwagi"), 2450, 60, w - 2450, kWiersz, QStringLiteral("swkon.Uwagi"))
               .grow(20));
    // The extended data: the representatives' heading (Section8) and the
    // representatives (Section10); the basic card leaves both out.
    Section &ph = d.addSection(SectionKind::GroupHeader, 400);
    ph.group = 1;
    ph.add(ReportObject::label(QStringLiteral("kolPrzedstawiciele"), 0, 100, w, kWiersz,
                              QStringLiteral("Przedstawiciele (stanowisko, imię i nazwisko, telefon, e-mail):"))
               .font(8, true));
    Section &det = d.addSection(SectionKind::Detail, kWiersz);
    const std::vector<Kol> kol{tekst("Stanowisko", "swpko.Stanowisko", 25), tekst("Imię", "swpko.Imie", 15),
                               tekst("Nazwisko", "swpko.Nazwisko", 20), tekst("Telefon", "swpko.Telefon", 20),
                               tekst("E-mail", "swpko.Email", 20)};
    wiersze(det, kol, rozmiesc(kol, w));
    for (ReportObject &o : det.objects)
        o.name += QStringLiteral("Osoby");
    Section &gf = d.addSection(SectionKind::GroupFooter, 200);
    gf.group = 1;
    gf.add(ReportObject::line(QStringLiteral("linKoniecKarty"), 0, 100, w, 0));
    stopka(d, w);
    const char *nazwy[] = {"Section1", "Section2", "Section3", "Section4", "Section5",
                           "Section8", "Section10", "Section11", "Section12"};
    for (size_t i = 0; i < d.sections.size() && i < std::size(nazwy); ++i)
        d.sections[i].name = QString::fromLatin1(nazwy[i]);
    d.comments = QStringLiteral("Wizytówka kontrahenta");
    return d;
}

// The envelope: its outline "Box1" (the format's size, set by the
// formatting), the addressee's block "adrAdres" (filled for each
// contractor), and the sender: the logo and the company header lines. One
// envelope per page.
ReportDesign koperta()
{
    ReportDesign d = strona(QStringLiteral("rapKOKON1"), QStringLiteral("A4<->"));
    d.addSection(SectionKind::ReportHeader, 0);
    d.addSection(SectionKind::PageHeader, 0);
    Section &s = d.addSection(SectionKind::Detail, 11800);   // Section3: the envelope
    ReportObject &box = s.add(ReportObject::box(QStringLiteral("Box1"), 0, 0, 13680, 5940));
    box.lineStyle = LineDash;
    box.lineColor = QColor(128, 128, 128);
    s.add(ReportObject::image(QStringLiteral("picLogo"), 300, 300, kLogoSzer, 800));
    s.add(ReportObject::label(QStringLiteral("nagRap1"), 300 + kLogoSzer + 120, 300, 6000, 280, {}).font(9, true));
    s.add(ReportObject::label(QStringLiteral("nagRap2"), 300 + kLogoSzer + 120, 580, 6000, 260, {}).font(8));
    s.add(ReportObject::label(QStringLiteral("nagRap3"), 300 + kLogoSzer + 120, 840, 6000, 260, {}).font(8));
    s.add(ReportObject::label(QStringLiteral("adrAdres"), 4560, 2970, 8047, 300, {}).font(13).grow());
    s.newPageAfter = true;
    d.comments = QStringLiteral("Adres na kopercie");
    return d;
}

} // namespace

std::vector<PolePrzelewu> UkladPrzelewu(const QString &rodzaj)
{
    auto p = [](const char *nazwa, const char *opis, int wiersz, int kolumna, int znaki, const char *dane, int od = 0,
                bool doPrawej = false) {
        return PolePrzelewu{QString::fromLatin1(nazwa), QString::fromUtf8(opis), wiersz, kolumna, znaki,
                            QString::fromLatin1(dane), od, doPrawej};
    };
    std::vector<PolePrzelewu> u{
        p("txtKonNazwa", rodzaj == QLatin1String("P") ? "nazwa urzędu skarbowego" : "nazwa odbiorcy", 0, 0, 27, "KonNazwa"),
        p("txtKonAdres", "nazwa odbiorcy cd.", 1, 0, 27, "KonAdres"),
        p("txtKonNrb", rodzaj == QLatin1String("P") ? "nr rachunku urzędu skarbowego" : "nr rachunku odbiorcy", 2, 0, 26,
          "KonNrb"),
        p("txtWaluta", "waluta", 3, 0, 3, ""),
        p("txtKwota", "kwota", 3, 4, 12, "", 0, true),
        p("txtNrb", "nr rachunku zleceniodawcy (przelew) / kwota słownie (wpłata)", 4, 0, 26, "Nrb"),
    };
    if (rodzaj == QLatin1String("Z")) {
        u.push_back(p("txtNazwa", "nazwa skrócona płatnika", 5, 0, 27, "Nazwa"));
        u.push_back(p("txtAdres", "nazwa płatnika cd. (adres)", 6, 0, 27, "Adres"));
        u.push_back(p("txtNIP", "NIP płatnika", 7, 0, 10, "NIP"));
        u.push_back(p("txtZUSTypId", "typ id.", 7, 11, 1, "ZUSTypId"));
        u.push_back(p("txtZUSIdent", "identyfikator uzupełniający", 7, 13, 14, "ZUSIdent"));
        u.push_back(p("txtZUSTypWp", "typ wpłaty", 8, 0, 1, "ZUSTypWp"));
        u.push_back(p("txtZUSOkres", "deklaracja (rok, miesiąc)", 8, 3, 6, "ZUSOkres"));
        u.push_back(p("txtZUSNumDek", "nr deklaracji", 8, 10, 2, "ZUSNumDek"));
    } else {
        u.push_back(p("txtNazwa", "nazwa zleceniodawcy", 5, 0, 27, "Nazwa"));
        u.push_back(p("txtAdres", "nazwa zleceniodawcy cd.", 6, 0, 27, "Adres"));
        if (rodzaj == QLatin1String("P")) {
            u.push_back(p("txtNIP", "NIP / identyfikator zobowiązanego", 7, 0, 14, "NIP"));
            u.push_back(p("txtPodTypId", "typ id.", 7, 15, 1, "PodTypId"));
            u.push_back(p("txtPodOkres", "okres", 8, 0, 7, "PodOkres"));
            u.push_back(p("txtPodForm", "symbol formularza", 8, 8, 6, "PodForm"));
            u.push_back(p("txtDecyzja", "identyfikacja zobowiązania", 9, 0, 21, "PodDecyzja"));
        } else {
            u.push_back(p("txtTytulem", "tytułem", 7, 0, 27, "Tytulem"));
            u.push_back(p("txtTytulem2", "tytułem cd.", 8, 0, 27, "Tytulem", 27));
        }
    }
    return u;
}

QImage PrzelewPodklad(const QString &podklad, const QString &rodzaj, int w, int h)
{
    // 150 dots per inch: sharp on paper, small in memory.
    const double dpi = 150.0;
    const double skala = dpi / 1440.0;
    QImage img(std::max(1, int(w * skala)), std::max(1, int(h * skala)), QImage::Format_RGB32);
    img.fill(Qt::white);
    QColor linia, tlo;
    if (podklad == QLatin1String("K")) {
        linia = QColor(210, 40, 90);
        tlo = QColor(255, 228, 236);
    } else if (podklad == QLatin1String("S")) {
        linia = QColor(100, 100, 100);
        tlo = QColor(228, 228, 228);
    } else {
        linia = Qt::black;
        tlo = Qt::white;
    }
    QPainter p(&img);
    p.scale(skala * w / kPrzelewSzer, skala);
    p.setPen(QPen(linia, 12));
    p.drawRect(QRectF(20, 20, kPrzelewSzer - 40, h - 40));
    p.fillRect(QRectF(60, 60, kPrzelewLewy - 120, h - 120), tlo);
    for (const PolePrzelewu &f : UkladPrzelewu(rodzaj)) {
        const double x = kPrzelewLewy + f.kolumna * kPrzelewKratka;
        const double y = kPrzelewGora + f.wiersz * kPrzelewWiersz + 160;
        p.fillRect(QRectF(x, y, f.znaki * kPrzelewKratka, 300), tlo);
        p.setPen(QPen(linia, 10));
        p.drawRect(QRectF(x, y, f.znaki * kPrzelewKratka, 300));
        p.setPen(QPen(linia, 6));
        for (int i = 1; i < f.znaki; ++i)
            p.drawLine(QLineF(x + i * kPrzelewKratka, y + 180, x + i * kPrzelewKratka, y + 300));
    }
    const double px = kPrzelewPrawa;
    const double pw = kPrzelewSzer - px - 60;
    p.setPen(QPen(linia, 10));
    for (int r : {0, 1, 3})
        p.drawRect(QRectF(px, kPrzelewGora + r * kPrzelewWiersz + 160, pw, 300));
    p.drawRect(QRectF(px, kPrzelewGora + 6 * kPrzelewWiersz + 160, pw, 3 * kPrzelewWiersz - 100));
    p.end();
    return img;
}

namespace {

// A transfer order slip laid over the bank's form: each datum in its row
// of character boxes (290 twips a box on the full-width slip), the form's
// captions ("opi…"), the background pictures of the form (shown by the
// formatting), the amount, the issue date and the field for the stamp and
// signatures. Laid out for the full width of an A4 sheet and scaled to `w`
// (half a sheet on the two-pair sheet); objects of the second slip of a
// pair end in "K".
void przelew(Section &s, int x0, int w, int top, const QString &rodzaj, const QString &przyrostek)
{
    const double sk = double(w) / kPrzelewSzer;
    auto sx = [sk](int v) { return int(std::lround(v * sk)); };
    const double czcionka = sk < 1 ? 6 : 9;
    auto n = [&](const QString &name) { return name + przyrostek; };
    const int h = kPrzelewWys;
    for (const char *obraz : {"picPodKolor", "picPodSzary", "picPodBialy"})
        s.add(ReportObject::image(n(QString::fromLatin1(obraz)), x0, top, w, h)).suppress = true;
    const QColor kolorForm(200, 30, 80);
    auto opis = [&](const QString &name, int x, int y, int szer, const QString &t) {
        ReportObject o = ReportObject::label(n(name), x, y, szer, 160, t);
        o.font(sk < 1 ? 4.5 : 6);
        o.textColor = kolorForm;
        s.add(o);
    };
    const QString tytul = rodzaj == QLatin1String("P")   ? QStringLiteral("Polecenie przelewu / wpłata gotówkowa - do urzędu skarbowego")
                          : rodzaj == QLatin1String("Z") ? QStringLiteral("Polecenie przelewu / wpłata gotówkowa - do ZUS")
                                                         : QStringLiteral("Polecenie przelewu / wpłata gotówkowa");
    opis(QStringLiteral("opiFormularz"), x0 + sx(200), top + 40, sx(8000), tytul);
    for (const PolePrzelewu &p : UkladPrzelewu(rodzaj)) {
        const int x = x0 + sx(kPrzelewLewy + p.kolumna * kPrzelewKratka);
        const int y = top + kPrzelewGora + p.wiersz * kPrzelewWiersz;
        if (!p.opis.isEmpty())
            opis(QStringLiteral("opi") + p.nazwa.mid(3), x, y, sx(std::max(p.znaki, 3) * kPrzelewKratka + 200), p.opis);
        ReportObject o = p.kolumnaDanych.isEmpty()
                             ? ReportObject::label(n(p.nazwa), x, y + 160, sx(p.znaki * kPrzelewKratka), 300,
                                                   p.nazwa == QLatin1String("txtWaluta") ? QStringLiteral("PLN") : QString())
                             : ReportObject::field(n(p.nazwa), x, y + 160, sx(p.znaki * kPrzelewKratka), 300,
                                                   p.kolumnaDanych);
        o.fontFamily = QStringLiteral("Liberation Mono");
        o.font(czcionka);
        o.boxPitch = sx(kPrzelewKratka);
        o.characterSpacing = o.boxPitch;
        o.textFrom = p.od;
        if (p.doPrawej)
            o.aligned(Qt::AlignRight);
        s.add(o);
    }
    // The right column: issue date, the amount for the bank's stub, the
    // fee and the stamp and signatures.
    const int px = x0 + sx(kPrzelewPrawa);
    const int pw = x0 + w - px - sx(60);
    opis(QStringLiteral("opiDatapbk"), px, top + kPrzelewGora, pw, QStringLiteral("data wystawienia"));
    s.add(ReportObject::field(n(QStringLiteral("datDatapbk")), px, top + kPrzelewGora + 160, pw, 300,
                              QStringLiteral("Datapbk"), FieldFormat::Date)
              .font(czcionka))
        .suppress = true;
    opis(QStringLiteral("opiKwota2"), px, top + kPrzelewGora + kPrzelewWiersz, pw, QStringLiteral("kwota"));
    s.add(ReportObject::label(n(QStringLiteral("txtKwota2")), px, top + kPrzelewGora + kPrzelewWiersz + 160, pw, 300, {})
              .aligned(Qt::AlignRight)
              .font(czcionka, true));
    opis(QStringLiteral("opiOplata"), px, top + kPrzelewGora + 3 * kPrzelewWiersz, pw, QStringLiteral("opłata"));
    opis(QStringLiteral("opiPodpis"), px, top + kPrzelewGora + 6 * kPrzelewWiersz, pw,
         QStringLiteral("pieczęć, data i podpis(y) zleceniodawcy"));
    ReportObject &ramka = s.add(ReportObject::box(n(QStringLiteral("boxPodpis")), px, top + kPrzelewGora + 6 * kPrzelewWiersz + 170,
                                                  pw, 3 * kPrzelewWiersz - 100));
    ramka.lineStyle = LineDot;
    ramka.suppress = true;
}

// One slip per record ("1 x", and "2 x" with the record twice), or on the
// two-pair sheet two slips side by side per record.
ReportDesign przelewProjekt(const QString &nazwa, const QString &rodzaj, bool dwaObok)
{
    ReportDesign d = strona(nazwa, QStringLiteral("A4"));
    d.marginTop = 283;
    d.marginBottom = 283;
    d.marginLeft = 700;
    d.marginRight = 11906 - 700 - kPrzelewSzer;
    const int w = d.bodyWidth();
    d.addSection(SectionKind::ReportHeader, 0);
    d.addSection(SectionKind::PageHeader, 0);
    Section &s = d.addSection(SectionKind::Detail, kPrzelewWys + 200);   // Section3: the slip
    s.add(ReportObject::image(QStringLiteral("picLogo"), 0, 0, 1, 1)).suppress = true;
    if (dwaObok) {
        const int pol = (w - 120) / 2;
        przelew(s, 0, pol, 0, rodzaj, {});
        przelew(s, pol + 120, pol, 0, rodzaj, QStringLiteral("K"));
    } else {
        przelew(s, 0, w, 0, rodzaj, {});
    }
    s.add(ReportObject::line(QStringLiteral("linCiecie"), 0, kPrzelewWys + 100, w, 0)).lineStyle = LineDash;
    d.comments = QStringLiteral("Polecenie przelewu");
    return d;
}

// The summary of cash reports: the register and its currency under the
// title, and under the totals the period, the opening balance, receipts,
// payouts and closing balance (filled by the formatting).
ReportDesign zestawienie(ReportDesign d)
{
    const int w = d.bodyWidth();
    if (Section *t = d.section(QStringLiteral("Section3"))) {
        t->add(ReportObject::label(QStringLiteral("ptyRejestr"), 0, 430, w / 2, 260, {}));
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
    f->add(ReportObject::line(QStringLiteral("linZestawienie"), 40, y - kWiersz - 20, 5260, 0));
    f->height = y + 120;
    return d;
}

ReportDesign zbuduj(const QString &p)
{
    if (p == QLatin1String("rapKADOK1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Dokumenty kasowe"),
                     {tekst("Dok.", "kadok.Inddok", 7), tekst("Numer", "kadok.Numer", 14), data("Data", "kadok.Data", 12),
                      tekst("Za co", "kadok.Dotyczy", 37, 2), kwota("Wpłaty", "kadok.Ma", 15),
                      kwota("Wypłaty", "kadok.Wn", 15)});
    if (p == QLatin1String("rapKADOK2"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Dokumenty kasowe"),
                     {tekst("Dok.", "kadok.Inddok", 5), tekst("Numer", "kadok.Numer", 10), data("Data", "kadok.Data", 9),
                      tekst("Kontrahent", "kadok.Nazkon", 28, 2), kwota("Wpłaty", "kadok.Ma", 11),
                      kwota("Wypłaty", "kadok.Wn", 11), tekst("Za co", "kadok.Dotyczy", 26, 2)});
    if (p == QLatin1String("rapKADOK3"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Dokumenty kasowe"),
                     {tekst("Dok.", "kadok.Inddok", 5), tekst("Numer", "kadok.Numer", 9), data("Data", "kadok.Data", 8),
                      tekst("Kontrahent", "kadok.Nazkon", 24, 2), kwota("Wpłaty", "kadok.Ma", 10),
                      kwota("Wypłaty", "kadok.Wn", 10), kwota("Saldo", "kadok.SaldoKonc", 10, false),
                      tekst("Za co", "kadok.Dotyczy", 24, 2)});
    if (p == QLatin1String("rapKADOK4"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Dokumenty kasowe"),
                     {tekst("Dok.", "kadok.Inddok", 6), tekst("Numer", "kadok.Numer", 11),
                      tekst("Kontrahent", "kadok.Nazkon", 28, 2), kwota("Wpłaty", "kadok.Ma", 14),
                      kwota("Wypłaty", "kadok.Wn", 14), tekst("Za co", "kadok.Dotyczy", 27, 2)});
    if (p == QLatin1String("rapKARAP1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Raporty kasowe"),
                     {tekst("Numer", "karap.Numer", 14), data("Data", "karap.Data", 12),
                      tekst("Od dok.", "karap.Numerod", 11), tekst("Do dok.", "karap.Numerdo", 11),
                      kwota("Wpłaty", "karap.SumaMa", 17),
                      kwota("Wypłaty", "karap.SumaWn", 17), kwota("Stan końcowy", "karap.SaldoKonc", 18, false)});
    if (p == QLatin1String("rapKAZRK1"))
        return zestawienie(lista(p, QStringLiteral("A4"), QStringLiteral("Zestawienie raportów kasowych"),
                                 {tekst("Numer", "karap.Numer", 12), data("Data", "karap.Data", 11),
                                  kwota("Stan pocz.", "karap.SaldoPocz", 17, false), kwota("Wpłaty", "karap.SumaMa", 17),
                                  kwota("Wypłaty", "karap.SumaWn", 17),
                                  kwota("Stan końcowy", "karap.SaldoKonc", 18, false)}));
    if (p == QLatin1String("rapBADOK1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Dokumenty bankowe (wyciągi)"),
                     {tekst("Numer", "badok.Numer", 15), data("Data", "badok.Data", 13),
                      data("Data wyciągu", "badok.Datawyc", 13), kwota("Wpłaty", "badok.SumaMa", 19),
                      kwota("Wypłaty", "badok.SumaWn", 19), kwota("Stan końcowy", "badok.SaldoKonc", 19, false)});
    if (p == QLatin1String("rapBAPOZ1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Operacje bankowe"),
                     {tekst("Operacja", "swopb.Nazwa", 16), tekst("Wyciąg", "bapoz.Numer", 10),
                      tekst("Poz.", "bapoz.Pozycja", 5), data("Data", "bapoz.Data", 11),
                      tekst("Za co", "bapoz.Dotyczy", 28, 2), kwota("Przychody", "bapoz.Ma", 15),
                      kwota("Rozchody", "bapoz.Wn", 15)});
    if (p == QLatin1String("rapBAPOZ2"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Operacje bankowe"),
                     {tekst("Operacja", "swopb.Nazwa", 12), tekst("Wyciąg", "bapoz.Numer", 8),
                      tekst("Poz.", "bapoz.Pozycja", 4), data("Data", "bapoz.Data", 8),
                      tekst("Kontrahent", "bapoz.Nazkon", 24, 2), kwota("Przychody", "bapoz.Ma", 11),
                      kwota("Rozchody", "bapoz.Wn", 11), tekst("Za co", "bapoz.Dotyczy", 22, 2)});
    if (p == QLatin1String("rapKAROZ1"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Rozrachunki"),
                     {tekst("Dok.", "Dokum", 5), tekst("Numer", "Numdok", 11), data("Data", "Data", 8),
                      data("Termin", "Termin", 8), tekst("Kontrahent", "Nazkon", 26, 2),
                      kwota("Należności", "Przychod", 11), kwota("Zobowiązania", "Rozchod", 11),
                      kwota("Zapłacono", "Zaplacono", 10), kwota("Do zapłaty", "DoZaplaty", 10)});
    if (p == QLatin1String("rapSWKON1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Kontrahenci"),
                     {tekst("Symbol", "swkon.Symbol", 14), tekst("NIP", "swkon.NumIde", 15),
                      tekst("Nazwa", "swkon.Nazwa", 38, 2), tekst("Kod", "swkon.Kod", 8),
                      tekst("Miejscowość", "swkon.Miejscowosc", 16), tekst("Ulica", "UlicaNrDomu", 16)});
    if (p == QLatin1String("rapSWKON2"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Kontrahenci"),
                     {tekst("Symbol", "swkon.Symbol", 11), tekst("NIP", "swkon.NumIde", 11),
                      tekst("Nazwa", "swkon.Nazwa", 28, 2), tekst("Kod", "swkon.Kod", 6),
                      tekst("Miejscowość", "swkon.Miejscowosc", 12), tekst("Ulica", "UlicaNrDomu", 12),
                      tekst("Telefon", "swkon.Telefon", 11), tekst("Faks", "swkon.Faks", 10)});
    if (p == QLatin1String("rapSWKON3"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Kontrahenci"),
                     {tekst("NIP", "swkon.NumIde", 13), tekst("Nazwa", "swkon.Nazwa", 30, 2),
                      tekst("Kod", "swkon.Kod", 7), tekst("Miejscowość", "swkon.Miejscowosc", 14),
                      tekst("Telefon", "swkon.Telefon", 16), tekst("E-mail", "swkon.Email", 20)});
    if (p == QLatin1String("rapSWKON4"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Kontrahenci"),
                     {tekst("NIP", "swkon.NumIde", 10), tekst("Nazwa", "swkon.Nazwa", 22, 2),
                      tekst("Kod", "swkon.Kod", 5), tekst("Miejscowość", "swkon.Miejscowosc", 10),
                      tekst("Telefon", "swkon.Telefon", 9), tekst("E-mail", "swkon.Email", 13),
                      tekst("Bank", "swkon.Bank", 10), tekst("Rachunek", "swkon.Rachunek", 21)});
    if (p == QLatin1String("rapBAPBK1"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Kartoteka przelewów"),
                     {tekst("Rodzaj", "bapbk.Rodzaj", 8), tekst("Numer", "bapbk.Numer", 8),
                      data("Data", "bapbk.Data", 8), tekst("Kontrahent", "bapbk.KonNazwa", 30, 2),
                      kwota("Wartość", "bapbk.Kwota", 12), tekst("Tytułem", "bapbk.Tytulem", 34, 2)});
    if (p == QLatin1String("rapDOKRK1"))
        return dokumentZPozycjami(p, QStringLiteral("A4"), false,
                                  {tekst("Dok.", "kadok.Inddok", 6), tekst("Numer", "kadok.Numer", 12),
                                   data("Data", "kadok.Data", 11), tekst("Za co", "kadok.Dotyczy", 41, 2),
                                   kwota("Wpłaty", "kadok.Ma", 15), kwota("Wypłaty", "kadok.Wn", 15)});
    if (p == QLatin1String("rapDOKRK3"))
        return dokumentZPozycjami(p, QStringLiteral("A4"), false,
                                  {tekst("Dok.", "kadok.Inddok", 6), tekst("Numer", "kadok.Numer", 12),
                                   data("Data", "kadok.Data", 11), tekst("Kontrahent", "kadok.Nazkon", 41, 2),
                                   kwota("Wpłaty", "kadok.Ma", 15), kwota("Wypłaty", "kadok.Wn", 15)});
    if (p == QLatin1String("rapDOKRK2"))
        return dokumentZPozycjami(p, QStringLiteral("A4<->"), false,
                                  {tekst("Dok.", "kadok.Inddok", 5), tekst("Numer", "kadok.Numer", 9),
                                   data("Data", "kadok.Data", 8), tekst("Kontrahent", "kadok.Nazkon", 28, 2),
                                   kwota("Wpłaty", "kadok.Ma", 11), kwota("Wypłaty", "kadok.Wn", 11),
                                   tekst("Za co", "kadok.Dotyczy", 28, 2)});
    if (p == QLatin1String("rapDOKRK4"))
        return dokumentZPozycjami(p, QStringLiteral("A4<->"), false,
                                  {tekst("Dok.", "kadok.Inddok", 5), tekst("Numer", "kadok.Numer", 8),
                                   data("Data", "kadok.Data", 8), tekst("Kontrahent", "kadok.Nazkon", 24, 2),
                                   kwota("Wpłaty", "kadok.Ma", 10), kwota("Wypłaty", "kadok.Wn", 10),
                                   kwota("Saldo po", "kadok.SaldoKonc", 10, false),
                                   tekst("Za co", "kadok.Dotyczy", 25, 2)});
    if (p == QLatin1String("rapDOKWB1"))
        return dokumentZPozycjami(p, QStringLiteral("A4"), true,
                                  {tekst("Poz.", "bapoz.Pozycja", 6), tekst("Operacja", "swopb.Nazwa", 18),
                                   data("Data oper.", "bapoz.dataopb", 11), tekst("Za co", "bapoz.Dotyczy", 35, 2),
                                   kwota("Wpłaty", "bapoz.Ma", 15), kwota("Wypłaty", "bapoz.Wn", 15)});
    if (p == QLatin1String("rapDOKWB2"))
        return dokumentZPozycjami(p, QStringLiteral("A4<->"), true,
                                  {tekst("Poz.", "bapoz.Pozycja", 4), tekst("Operacja", "swopb.Nazwa", 13),
                                   data("Data oper.", "bapoz.dataopb", 8), tekst("Kontrahent", "bapoz.Nazkon", 25, 2),
                                   kwota("Wpłaty", "bapoz.Ma", 11), kwota("Wypłaty", "bapoz.Wn", 11),
                                   tekst("Za co", "bapoz.Dotyczy", 28, 2)});
    if (p == QLatin1String("rapDOKKP1"))
        return dokumentKasowyProjekt(p, QStringLiteral("A4"), false);
    if (p == QLatin1String("rapDOKKP2"))
        return dokumentKasowyProjekt(p, QStringLiteral("A4"), true);
    if (p == QLatin1String("rapDOKKP3"))
        return dokumentKasowyProjekt(p, QStringLiteral("A5"), false);
    if (p == QLatin1String("rapWIKON1"))
        return karta();
    if (p == QLatin1String("rapKOKON1"))
        return koperta();
    if (p == QLatin1String("rapBAPBKS1"))
        return przelewProjekt(p, QStringLiteral("S"), false);
    if (p == QLatin1String("rapBAPBKS2"))
        return przelewProjekt(p, QStringLiteral("S"), true);
    if (p == QLatin1String("rapBAPBKP1"))
        return przelewProjekt(p, QStringLiteral("P"), false);
    if (p == QLatin1String("rapBAPBKZ1"))
        return przelewProjekt(p, QStringLiteral("Z"), false);
    return {};
}

const std::map<QString, QString> &projektKlucza()
{
    static const std::map<QString, QString> m{
        {"rapKADOK1", "rapKADOK1"}, {"rapRPDOK1", "rapKADOK1"}, {"rapKADOK2", "rapKADOK2"},
        {"rapRPDOK2", "rapKADOK2"}, {"rapRPDOK3", "rapKADOK3"}, {"rapRPDOK4", "rapKADOK4"},
        {"rapKARAP1", "rapKARAP1"}, {"rapKAZRK1", "rapKAZRK1"}, {"rapDOKKP1", "rapDOKKP1"},
        {"rapDOKKP2", "rapDOKKP2"}, {"rapDOKKP3", "rapDOKKP3"}, {"rapDOKRK1", "rapDOKRK1"},
        {"rapDOKRK2", "rapDOKRK2"}, {"rapDOKRK3", "rapDOKRK3"}, {"rapDOKRK4", "rapDOKRK4"},
        {"rapBADOK1", "rapBADOK1"}, {"rapRPDOB1", "rapBADOK1"}, {"rapDOKWB1", "rapDOKWB1"},
        {"rapDOKWB2", "rapDOKWB2"}, {"rapBAPOZ1", "rapBAPOZ1"}, {"rapRPOPB1", "rapBAPOZ1"},
        {"rapBAPOZ2", "rapBAPOZ2"}, {"rapRPOPB2", "rapBAPOZ2"}, {"rapKAROZ1", "rapKAROZ1"},
        {"rapSWKON1", "rapSWKON1"}, {"rapSWKON2", "rapSWKON2"}, {"rapSWKON3", "rapSWKON3"},
        {"rapSWKON4", "rapSWKON4"}, {"rapWIKON1", "rapWIKON1"}, {"rapWIKON2", "rapWIKON1"},
        {"rapKOKON1", "rapKOKON1"}, {"rapBAPBK1", "rapBAPBK1"}, {"rapBAPBKS1", "rapBAPBKS1"},
        {"rapBAPBKS2", "rapBAPBKS1"}, {"rapBAPBKS3", "rapBAPBKS2"}, {"rapBAPBKP1", "rapBAPBKP1"},
        {"rapBAPBKP2", "rapBAPBKP1"}, {"rapBAPBKZ1", "rapBAPBKZ1"}, {"rapBAPBKZ2", "rapBAPBKZ1"},
    };
    return m;
}

} // namespace

QString ProjektSzablonu(const QString &klucz)
{
    const auto it = projektKlucza().find(klucz);
    return it == projektKlucza().end() ? QString() : it->second;
}

std::optional<ReportDesign> RepDesignerGet(const QString &klucz)
{
    const QString p = ProjektSzablonu(klucz);
    if (p.isEmpty())
        return std::nullopt;
    ReportDesign d = zbuduj(p);
    if (d.sections.empty())
        return std::nullopt;
    return d;
}

QStringList ProjektyWszystkie()
{
    QStringList out;
    for (const auto &[k, p] : projektKlucza())
        if (!out.contains(p))
            out << p;
    return out;
}

} // namespace reports
