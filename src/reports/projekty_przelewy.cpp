/*
 * Produces bank transfer slips in two matching layers: a picture of the blank form and the report
 * objects that print data over it. Both read the same table of fields from UkladPrzelewu and use
 * the same row and box constants, which is what makes characters fall into their boxes. Vertical
 * measures are fixed, while horizontal ones shrink with the slip's width, so a half-width slip
 * keeps its row heights. przelewProjekt sets the page and places one or two slips in the detail
 * section.
 */
#include "reports/projekty.h"
#include "reports/projekty_rama.h"

#include <QPainter>

#include <cmath>

namespace reports {

using namespace platform::report;

// Rows 0 to 4 are common to all kinds apart from two captions, and the rest depends on the kind. A
// kind other than "P" or "Z" gets the ordinary form. A row holds at most 27 boxes, which end at
// 320 + 27 * 290 = 8150, short of the right column at 8300.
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
        // Continues the previous row: that one has 27 boxes for characters 0 to 26, so this one
        // starts at 27. A name of 40 characters puts 13 here. The offset must equal the first
        // row's box count.
        u.push_back(p("txtNazwa2", "nazwa płatnika cd.", 6, 0, 27, "Nazwa", 27));
        // Fields sharing a row must not overlap. Here boxes 0-9, 11 and 13-26 leave one empty box
        // between neighbours and fill the row's 27.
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
            // Row 9 is used by this kind alone and is the lowest: its boxes end at 260 + 9 * 500 +
            // 160 + 300 = 5220, within the slip's 5500.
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
    // A slip of 10489 × 5500 twips gives 1092 × 572 pixels. The lower limit of 1 avoids a null
    // image, which could not be painted on.
    QImage img(std::max(1, int(w * skala)), std::max(1, int(h * skala)), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it has to be filled before drawing.
    img.fill(Qt::white);
    QColor linia, tlo;
    if (podklad == QLatin1String("K")) {
        linia = QColor(210, 40, 90);
        tlo = QColor(255, 228, 236);
    } else if (podklad == QLatin1String("S")) {
        linia = QColor(100, 100, 100);
        tlo = QColor(228, 228, 228);
    } else {
        // Also taken by an unknown value. The fields are then filled white on white and only their
        // outlines show.
        linia = Qt::black;
        tlo = Qt::white;
    }
    QPainter p(&img);
    // From here on coordinates are twips of the full-width slip. The extra factor w / kPrzelewSzer
    // narrows only the x axis, as the data objects do.
    p.scale(skala * w / kPrzelewSzer, skala);
    p.setPen(QPen(linia, 12));
    p.drawRect(QRectF(20, 20, kPrzelewSzer - 40, h - 40));
    p.fillRect(QRectF(60, 60, kPrzelewLewy - 120, h - 120), tlo);
    for (const PolePrzelewu &f : UkladPrzelewu(rodzaj)) {
        const double x = kPrzelewLewy + f.kolumna * kPrzelewKratka;
        // The boxes start 160 twips below the row's top, leaving that strip for the caption. The
        // przelew function uses the same offset, and the two must stay equal.
        const double y = kPrzelewGora + f.wiersz * kPrzelewWiersz + 160;
        p.fillRect(QRectF(x, y, f.znaki * kPrzelewKratka, 300), tlo);
        p.setPen(QPen(linia, 10));
        p.drawRect(QRectF(x, y, f.znaki * kPrzelewKratka, 300));
        p.setPen(QPen(linia, 6));
        // Dividers cover only the lower 120 of the 300 twips. They start at 1 because the frame
        // already draws the outer edges, so a one-box field gets none.
        for (int i = 1; i < f.znaki; ++i)
            p.drawLine(QLineF(x + i * kPrzelewKratka, y + 180, x + i * kPrzelewKratka, y + 300));
    }
    const double px = kPrzelewPrawa;
    const double pw = kPrzelewSzer - px - 60;
    p.setPen(QPen(linia, 10));
    // Frames in the right column for the date, the amount and the fee; the tall one for signatures
    // follows from row 6.
    for (int r : {0, 1, 3})
        p.drawRect(QRectF(px, kPrzelewGora + r * kPrzelewWiersz + 160, pw, 300));
    p.drawRect(QRectF(px, kPrzelewGora + 6 * kPrzelewWiersz + 160, pw, 3 * kPrzelewWiersz - 100));
    // Ends painting before the image is returned, so that it is not handed over with an active
    // painter.
    p.end();
    return img;
}

namespace projekt {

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
    // All three pictures cover the whole slip and start suppressed; showing one selects the form's
    // colour. They are added ahead of the captions and data that lie over them.
    for (const char *obraz : {"picPodKolor", "picPodSzary", "picPodBialy"})
        s.add(ReportObject::image(n(QString::fromLatin1(obraz)), x0, top, w, h)).suppress = true;
    const QColor kolorForm(200, 30, 80);
    // Adds the suffix itself, so callers pass the bare name. The height of 160 fills the strip
    // above the boxes.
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
        // The caption's name replaces the three-letter prefix: "txtKonNrb" gives "opiKonNrb". Its
        // width counts at least three boxes, so a one-box field gets 1070 twips before scaling
        // instead of 490.
        if (!p.opis.isEmpty())
            opis(QStringLiteral("opi") + p.nazwa.mid(3), x, y, sx(std::max(p.znaki, 3) * kPrzelewKratka + 200), p.opis);
        // A datum without a column becomes a label whose text has to be set later; the currency
        // starts as "PLN".
        ReportObject o = p.kolumnaDanych.isEmpty()
                             ? ReportObject::label(n(p.nazwa), x, y + 160, sx(p.znaki * kPrzelewKratka), 300,
                                                   p.nazwa == QLatin1String("txtWaluta") ? QStringLiteral("PLN") : QString())
                             : ReportObject::field(n(p.nazwa), x, y + 160, sx(p.znaki * kPrzelewKratka), 300,
                                                   p.kolumnaDanych);
        o.fontFamily = QStringLiteral("Liberation Mono");
        o.font(czcionka);
        // The spacing equals the box width, so each character of the monospaced font advances by
        // one box. It is rounded once: at a slip width of 5184, 290 becomes 143.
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
    // px already contains x0, so x0 is added back to obtain a width. At full width this is 10489 -
    // 8300 - 60 = 2129, the same as in the picture.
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

} // namespace

// One slip per record ("1 x", and "2 x" with the record twice), or on the
// two-pair sheet two slips side by side per record.
ReportDesign przelewProjekt(const QString &nazwa, const QString &rodzaj, bool dwaObok)
{
    ReportDesign d = strona(nazwa, QStringLiteral("A4"));
    d.marginTop = 283;
    d.marginBottom = 283;
    d.marginLeft = 700;
    // Leaves exactly the slip's width between the margins: 11906 - 700 - 10489 = 717. The slip is
    // then printed unscaled.
    d.marginRight = 11906 - 700 - kPrzelewSzer;
    const int w = d.bodyWidth();
    d.addSection(SectionKind::ReportHeader, 0);
    d.addSection(SectionKind::PageHeader, 0);
    // The extra 200 twips hold the cut line in their middle. At 5700 per record, two slips fit on
    // an A4 page between these margins and a third does not.
    Section &s = d.addSection(SectionKind::Detail, kPrzelewWys + 200);   // Section3: the slip
    // A suppressed 1 × 1 object that keeps the logo's usual name present in this design without
    // printing anything.
    s.add(ReportObject::image(QStringLiteral("picLogo"), 0, 0, 1, 1)).suppress = true;
    if (dwaObok) {
        // With w = 10489 each slip is 5184 wide and the second starts at 5304. The suffix "K"
        // keeps its object names distinct from the first slip's.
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

} // namespace projekt
} // namespace reports
