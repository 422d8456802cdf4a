/*
 * Builds two designs about a contractor: a card with its data, notes and representatives, and an
 * envelope addressed to it. The card is grouped by contractor, so its data sits in group headers
 * and the representatives are the detail rows. Its section names are assigned at the very end by
 * position, which makes the order of the addSection calls part of the design. The envelope puts
 * everything into one detail section and has no page footer.
 */
#include "reports/projekty_rama.h"

namespace reports {

using namespace platform::report;

namespace projekt {

// The contractor's card: the contractor's data and its representatives.
ReportDesign karta()
{
    ReportDesign d = strona(QStringLiteral("rapWIKON1"), QStringLiteral("A4"));
    const int w = d.bodyWidth();
    // The only group, which the sections below refer to as group 1. A new value of this column
    // starts a new card.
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
    // Adds one caption and field pair at the current y and moves y down by kWiersz + 20, so the
    // order of the calls is the order on the card. Object names are built from the column name, so
    // renaming a column renames its objects too.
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
    // Fits the section to the rows added: fourteen rows from y = 100 give 440 + 14 * kWiersz. A
    // further call of wiersz is taken into account without changing this line.
    g.height = y + 60;
    // The notes have a section of their own because they can grow, while the rows above keep fixed
    // positions.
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
    // Columns such as "swpko.Telefon" and "swkon.Telefon" differ only in their table, so the
    // suffix keeps the row objects distinct from those of the card. It must run after wiersze has
    // filled the section.
    for (ReportObject &o : det.objects)
        o.name += QStringLiteral("Osoby");
    Section &gf = d.addSection(SectionKind::GroupFooter, 200);
    gf.group = 1;
    gf.add(ReportObject::line(QStringLiteral("linKoniecKarty"), 0, 100, w, 0));
    stopka(d, w);
    // Names go by position, with gaps in the numbering: the sixth section becomes "Section8" and
    // the seventh "Section10". Inserting or moving a section above shifts the names after it, so
    // this list has to change with it. The loop stops at the shorter of the two lists.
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
    // Empty, like the page header after it; together they keep the detail section in third place.
    d.addSection(SectionKind::ReportHeader, 0);
    d.addSection(SectionKind::PageHeader, 0);
    Section &s = d.addSection(SectionKind::Detail, 11800);   // Section3: the envelope
    ReportObject &box = s.add(ReportObject::box(QStringLiteral("Box1"), 0, 0, 13680, 5940));
    box.lineStyle = LineDash;
    box.lineColor = QColor(128, 128, 128);
    s.add(ReportObject::image(QStringLiteral("picLogo"), 300, 300, kLogoSzer, 800));
    // The three lines stand 120 twips right of the logo and are stacked without gaps from 300 to
    // 1100, exactly the logo's height.
    s.add(ReportObject::label(QStringLiteral("nagRap1"), 300 + kLogoSzer + 120, 300, 6000, 280, {}).font(9, true));
    s.add(ReportObject::label(QStringLiteral("nagRap2"), 300 + kLogoSzer + 120, 580, 6000, 260, {}).font(8));
    s.add(ReportObject::label(QStringLiteral("nagRap3"), 300 + kLogoSzer + 120, 840, 6000, 260, {}).font(8));
    // Starts a third of the way across the default outline (13680 / 3 = 4560) and halfway down
    // (5940 / 2 = 2970). These are fixed numbers, so they do not follow a change of Box1's size.
    s.add(ReportObject::label(QStringLiteral("adrAdres"), 4560, 2970, 8047, 300, {}).font(13).grow());
    s.newPageAfter = true;
    d.comments = QStringLiteral("Adres na kopercie");
    return d;
}

} // namespace projekt
} // namespace reports
