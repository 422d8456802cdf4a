/*
 * Adapts a loaded report design to one print job before it is printed. RepFormat picks a branch by
 * the report's key and changes the design's named objects in place: it fills in register, person,
 * currency and total texts, or hands over to the cash document, transfer form or envelope code for
 * layout work. Content that depends on the current row is set by handlers registered with
 * onFormat. The small database lookups log an error and give back what they have, so a printout
 * can go ahead without that text. Two cases stop printing with false: the user declining a
 * doubtful account number, and cash report totals that can't be calculated.
 */
#include "reports/formatowanie.h"

#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/rachunki.h"
#include "core/programcontext.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"
#include "reports/kwotaslownie.h"
#include "reports/projekty.h"
#include "reports/zapytania.h"

#include <QLocale>

#include <cmath>

namespace reports {

using namespace platform::report;
using platform::Money;

namespace {

// Exact, case-sensitive comparison of a report key with a list of keys.
bool jest(const QString &k, std::initializer_list<const char *> klucze)
{
    for (const char *x : klucze)
        if (k == QLatin1String(x))
            return true;
    return false;
}

// Sets the text of every object of the name (a missing one is skipped).
void tekst(Report &r, const QString &nazwa, const QString &t)
{
    for (Section &s : r.design().sections)
        for (ReportObject &o : s.objects)
            if (o.name == nazwa)
                o.text = t;
}

// The width of the A4 documents' body: 185 mm in twips.
constexpr int kSzerokoscA4 = 10489;

// Every object of the name and of the name with the suffix of a form's
// second slip ("K").
void kazdy(Report &r, const QString &nazwa, const std::function<void(ReportObject &)> &f)
{
    for (Section &s : r.design().sections)
        for (ReportObject &o : s.objects)
            if (o.name == nazwa || o.name == nazwa + QLatin1Char('K'))
                f(o);
}

// A statement of a daily register has one date and no end of a period:
// its header shows no "do:" beside the statement date.
void wyciagBezDoDnia(Report &r)
{
    // Registers one handler, on the first section that contains datDo, and stops there; a design
    // without that object is left alone.
    for (Section &s : r.design().sections) {
        if (!s.object(QStringLiteral("datDo")))
            continue;
        r.onFormat(s.name, [](Report &, Section &sek, const CurrentRow &w) {
            // The flag is assigned in both directions, so a row that does have an end date shows
            // the two objects again after one that had none. No valid row counts as no date.
            const bool brak = !w.isValid() || w.value(QStringLiteral("badok.Datado")).toString().isEmpty();
            for (const char *nazwa : {"opiDo", "datDo"})
                if (ReportObject *o = sek.object(QString::fromLatin1(nazwa)))
                    o->suppress = brak;
        });
        return;
    }
}

// A parameter's shown text, else its value as text.
QString parTekst(const ZadanieWydruku &z, int n)
{
    const ParametrRaportu *p = z.parametry.nr(n);
    if (!p)
        return {};
    if (!p->tekst.isEmpty())
        return p->tekst;
    return p->wartosc.isNull() ? QString() : p->wartosc.toString();
}

// Unlike parTekst, this ignores the shown text and reads only the stored value, trimmed. It suits
// codes such as "K" or "R" that the program compares, where the shown text may be a longer
// description.
QString parWartosc(const ZadanieWydruku &z, int n)
{
    const ParametrRaportu *p = z.parametry.nr(n);
    return p && !p->wartosc.isNull() ? p->wartosc.toString().trimmed() : QString();
}

// Prefers the stored value and falls back to the shown text. A decimal comma is accepted, so "2,5"
// gives 2.5. Missing or unreadable input gives 0, which callers can't tell from a real zero;
// przelew therefore tests parTekst for emptiness first.
double parLiczba(const ZadanieWydruku &z, int n)
{
    QString t = parWartosc(z, n);
    if (t.isEmpty())
        t = parTekst(z, n);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// A stored QDate is used directly. Otherwise the shown text is parsed, then the value's text; if
// neither is a date the result is an invalid QDate.
QDate parData(const ZadanieWydruku &z, int n)
{
    const ParametrRaportu *p = z.parametry.nr(n);
    if (!p)
        return {};
    if (p->wartosc.typeId() == QMetaType::QDate)
        return p->wartosc.toDate();
    QDate d = platform::parseDate(p->tekst);
    if (!d.isValid())
        d = platform::parseDate(p->wartosc.toString());
    return d;
}

// A print value as an amount (ten-thousandths); nullopt when it is none.
std::optional<Money> kwota(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    // A floating-point value is in whole currency units and has to be scaled: 12.34 becomes
    // 123400.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return Money::fromRaw(qint64(std::llround(v.toDouble() * 10000.0)));
    if (v.typeId() == QMetaType::QString)
        return Money::parse(v.toString());
    // An integer is taken as already being in ten-thousandths: 123400 means 12.34. The variant's
    // type thus decides the scale, so changing a parameter from integer to double changes the
    // amount it stands for.
    bool ok = false;
    const qint64 raw = v.toLongLong(&ok);
    return ok ? std::optional<Money>(Money::fromRaw(raw)) : std::nullopt;
}

// "#0.00": two decimals, no thousands separator, a decimal comma.
QString kwotaProsta(const Money &m)
{
    // Takes out the blanks between thousands, so "1 234,50" becomes "1234,50".
    return m.format().remove(QLatin1Char(' '));
}

// ---- the cash document ---------------------------------------------------------

void dokumentKasowy(platform::db::Database &db, const ZadanieWydruku &z, const QString &klucz, Report &r)
{
    // The register is read once and used for both halves of a two-part document. The first half is
    // filled before the header lines are copied to the second, and the check for an empty header
    // comes last because it looks at the final texts.
    const RejestrWydruku rejestr = RejestrDokumentu(db, QStringLiteral("swrka"), z);
    // Fills one half of the document. The suffix is added to each object name: empty for the first
    // half, "2" for the second, so "ptyRejestr" becomes "ptyRejestr2".
    auto polowa = [&](const QString &sufiks) {
        auto n = [&sufiks](const char *nazwa) { return QString::fromLatin1(nazwa) + sufiks; };
        tekst(r, n("ptyRejestr"), rejestr.nazwa);
        // Any code other than "KP" is handled as a payment out. The same flag picks the wording
        // and the parameter that holds the amount.
        const bool kp = z.par(2).toString() == QLatin1String("KP");
        tekst(r, n("tytDokument"), kp ? QStringLiteral("Dowód wpłaty") : QStringLiteral("Dowód wypłaty"));
        tekst(r, n("kolNabywca"), kp ? QStringLiteral("Od kogo:") : QStringLiteral("Dla kogo:"));
        tekst(r, n("opiPokwitowanie"), kp ? QStringLiteral("Wpłacił(a):") : QStringLiteral("Kwotę powyższą otrzymałem(am):"));
        // When the parameter holds no amount, the words line keeps the text it has in the design.
        if (const std::optional<Money> m = kwota(z.par(kp ? 5 : 6)))
            tekst(r, n("txtSlownie"), KwotaSlownie(*m, rejestr.waluta));
        tekst(r, n("rapWystawil"), OsobaNazwa(db, z.par(7).toString()));
        tekst(r, n("ptyWaluta"), rejestr.waluta);
        tekst(r, n("txtNumrap"), NumerRaportuPozycja(db, z.par(1).toLongLong(), z.par(3).toString()));
    };
    polowa({});
    // The A5 sheet is the A4 document drawn smaller: the company header
    // lines shrink with it, so a long company name is narrowed as on A4
    // rather than cut.
    const double skala = double(r.design().bodyWidth()) / kSzerokoscA4;
    // A body 7342 twips wide gives a scale of about 0.7, so a 10 point header line becomes 7
    // points. A body as wide as A4 or wider is not enlarged. The size is multiplied in place, so a
    // second run on the same design would shrink it again.
    if (skala < 1)
        for (const char *n : {"nagRap1", "nagRap2", "nagRap3"})
            kazdy(r, QString::fromLatin1(n), [skala](ReportObject &o) { o.fontSize *= skala; });
    // The header lines of the second half are named nagRap21 to nagRap23, with the 2 before the
    // line number. The suffix rule in polowa doesn't fit them, so they are copied here.
    if (klucz == QLatin1String("rapDOKKP2")) {
        polowa(QStringLiteral("2"));
        for (int i = 1; i <= 3; ++i)
            if (const ReportObject *o = r.object(QStringLiteral("nagRap%1").arg(i)))
                tekst(r, QStringLiteral("nagRap2%1").arg(i), o->text);
    }
    // The company header stands in each half of the document, not in a
    // header section of its own: with all three header lines empty no half
    // prints its frame, logo or lines, as other printouts leave out their
    // header section.
    bool bezNaglowka = true;
    // A header line that the design doesn't contain counts as empty.
    for (int i = 1; i <= 3; ++i)
        if (const ReportObject *o = r.object(QStringLiteral("nagRap%1").arg(i)))
            bezNaglowka = bezNaglowka && o->text.isEmpty();
    // Matching by the start of the name also catches the second half's objects, such as nagRap21.
    if (bezNaglowka)
        for (Section &s : r.design().sections)
            for (ReportObject &o : s.objects)
                if (o.name.startsWith(QLatin1String("boxNaglowek")) || o.name.startsWith(QLatin1String("picLogo"))
                    || o.name.startsWith(QLatin1String("nagRap")))
                    o.suppress = true;
}

// ---- the transfer forms ----------------------------------------------------------

bool przelew(platform::db::Database &, const ZadanieWydruku &z, const QString &klucz, Report &r, QString &komunikat)
{
    // An account whose check digits are wrong goes on a bank's form only
    // when the user says so.
    QString konto;
    // Only the first row's account is wanted. The remaining rows are still passed to the callback,
    // which returns at once for them.
    bool jeden = false;
    r.forEachRow([&](const CurrentRow &w) {
        if (jeden)
            return;
        jeden = true;
        konto = w.value(QStringLiteral("KonNrb")).toString();
    });
    if (!core::NrbPoprawny(konto)) {
        const QString pytanie = QStringLiteral("Numer rachunku odbiorcy \"") + konto.simplified()
                                + QStringLiteral("\" jest nieprawidłowy (cyfry kontrolne się nie zgadzają). "
                                                 "Bank może odrzucić taki przelew.\n\nCzy mimo to wydrukować przelew?");
        if (!core::KontekstOkien().rozmowa().pytanie(core::MessageBox::Warning, QStringLiteral("Wydruk przelewu"),
                                                     pytanie, false)) {
            // False with an empty message tells the caller that the user declined, as opposed to
            // an error that has to be shown.
            komunikat.clear();
            return false;
        }
    }
    // From here on the design is changed. The account question comes first, so a refusal leaves
    // the design untouched.
    ReportDesign &d = r.design();
    // An empty parameter gives a zero margin, not the design's own. A value of 2,5 gives 64 * 2.5
    // = 160.
    d.marginLeft = !parTekst(z, 3).isEmpty() ? int(std::lround(64 * parLiczba(z, 3))) : 0;
    d.marginRight = 0;
    d.marginTop = !parTekst(z, 4).isEmpty() ? int(std::lround(64 * parLiczba(z, 4))) : 0;
    // The new height is the parameter times 64 plus the section height in the stored rapBAPBKS3
    // design, not the current one. A value of 3 adds 192 to that base. If the section or the
    // stored design is missing, the height stays as it is.
    if (!parTekst(z, 5).isEmpty())
        if (Section *s = r.section(QStringLiteral("Section3")))
            if (const std::optional<ReportDesign> wzor = RepDesignerGet(QStringLiteral("rapBAPBKS3")))
                if (const Section *w = wzor->section(QStringLiteral("Section3")))
                    s->height = int(std::lround(64 * parLiczba(z, 5))) + w->height;
    // An empty choice, "(brak)" and "B" all keep the design's font. Any other name is applied at
    // 12 points to the name, address and title lines, including their "K" copies on the second
    // slip.
    const QString czcionka = parTekst(z, 6);
    if (!czcionka.isEmpty() && czcionka != QLatin1String("(brak)") && czcionka != QLatin1String("B"))
        for (const char *n : {"txtKonNazwa", "txtKonAdres", "txtNazwa", "txtAdres", "txtTytulem"})
            kazdy(r, QString::fromLatin1(n), [&](ReportObject &o) {
                o.fontFamily = czcionka;
                o.fontSize = 12;
            });
    if (parTekst(z, 7) == QLatin1String("Tak"))
        kazdy(r, QStringLiteral("datDatapbk"), [](ReportObject &o) { o.suppress = false; });
    d.marginBottom = 0;
    // The amount is read through z.par, whereas the layout settings above and below are read from
    // z.parametry. Without an amount, both amount fields are blanked.
    const std::optional<Money> k = kwota(z.par(3));
    const QString t = k ? kwotaProsta(*k) : QString();
    kazdy(r, QStringLiteral("txtKwota"), [&](ReportObject &o) { o.text = t; });
    kazdy(r, QStringLiteral("txtKwota2"), [&](ReportObject &o) { o.text = t; });
    // The digits of txtKwota are spread to the form's boxes, using the object's own pitch where it
    // has one and 290 otherwise. txtKwota2 keeps its own spacing.
    kazdy(r, QStringLiteral("txtKwota"), [](ReportObject &o) { o.characterSpacing = o.boxPitch > 0 ? o.boxPitch : 290; });
    // With "R" the texts are printed unspaced. Three name and address objects are affected on
    // every form, and the form code in masSzab adds the others.
    if (parWartosc(z, 2) == QLatin1String("R")) {
        QStringList bez{QStringLiteral("txtKonNazwa"), QStringLiteral("txtKonAdres"), QStringLiteral("txtNazwa")};
        if (z.masSzab == QLatin1String("BAPBS")) {
            bez << QStringLiteral("txtAdres") << QStringLiteral("txtTytulem");
            // The title's second line is not needed: the whole title stands unspaced.
            kazdy(r, QStringLiteral("txtTytulem2"), [](ReportObject &o) { o.suppress = true; });
        } else if (z.masSzab == QLatin1String("BAPBP")) {
            // This form adds the payer's address and the txtDecyzja line to the unspaced texts;
            // nothing is hidden or split.
            bez << QStringLiteral("txtAdres") << QStringLiteral("txtDecyzja");
        } else if (z.masSzab == QLatin1String("BAPBZ")) {
            // The payer's name unspaced holds its first 45 characters; the
            // row below goes on from the 46th, in the form's boxes.
            kazdy(r, QStringLiteral("txtNazwa"), [](ReportObject &o) { o.textLength = 45; });
            kazdy(r, QStringLiteral("txtNazwa2"), [](ReportObject &o) { o.textFrom = 45; });
        }
        // Growing is switched off together with the spacing, so a long text can't stretch its
        // object beyond the place the form gives it.
        for (const QString &n : bez)
            kazdy(r, n, [](ReportObject &o) {
                o.characterSpacing = 0;
                o.canGrow = false;
            });
    }
    // "K", "S" and "C" each select a background picture object to show. Any other code, "B"
    // included, leaves the pictures as the design has them.
    const QString podklad = parWartosc(z, 1);
    const char *obraz = podklad == QLatin1String("K")   ? "picPodKolor"
                        : podklad == QLatin1String("S") ? "picPodSzary"
                        : podklad == QLatin1String("C") ? "picPodBialy"
                                                        : nullptr;
    if (obraz)
        kazdy(r, QString::fromLatin1(obraz), [&](ReportObject &o) {
            o.suppress = false;
            // A picture already in the design is kept. Otherwise one is made to the object's size,
            // with the last letter of masSzab naming the form: "BAPBS" gives "S".
            if (o.picture.isNull())
                o.picture = PrzelewPodklad(podklad, z.masSzab.right(1), o.width, o.height);
        });
    // The form's fixed captions have names starting with "opi". Background "B" hides them, "S" and
    // "C" turn the text captions black, and "K" leaves them as designed.
    if (Section *s = r.section(QStringLiteral("Section3")))
        for (ReportObject &o : s->objects) {
            if (!o.name.startsWith(QLatin1String("opi")))
                continue;
            if (podklad == QLatin1String("B") && (o.kind == ObjectKind::Field || o.kind == ObjectKind::Text))
                o.suppress = true;
            if ((podklad == QLatin1String("S") || podklad == QLatin1String("C")) && o.kind == ObjectKind::Text)
                o.textColor = Qt::black;
        }
    (void)klucz;
    return true;
}

// ---- the envelope -----------------------------------------------------------------

void koperta(const ZadanieWydruku &z, const QString &opcja, Report &r)
{
    // The address: the name, the street and house, the post code and town.
    r.onFormat(QStringLiteral("Section3"), [](Report &, Section &s, const CurrentRow &w) {
        // Runs when the section is formatted, since the address comes from the current row.
        // Without a valid row the text is left alone.
        ReportObject *a = s.object(QStringLiteral("adrAdres"));
        if (!a || !w.isValid())
            return;
        auto t = [&w](const char *kol) { return w.value(QString::fromLatin1(kol)).toString().trimmed(); };
        // The name line and the town line are always included, while an empty street line is
        // skipped so that it leaves no gap.
        QStringList linie{t("swkon.Nazwa")};
        const QString ulica = (t("swkon.Ulica") + QLatin1Char(' ') + t("swkon.NrDomu")).trimmed();
        if (!ulica.isEmpty())
            linie << ulica;
        linie << (t("swkon.Kod") + QLatin1Char(' ') + t("swkon.Miejscowosc")).trimmed();
        a->text = linie.join(QLatin1Char('\n'));
    });
    // The envelope is sized and its address placed first; then the feed position gives a downward
    // shift v and the side setting a rightward shift D, which are added to the address and the
    // sender lines. These shifts change positions in place, so the function needs a freshly loaded
    // design each time.
    ReportDesign &d = r.design();
    d.marginLeft = d.marginRight = d.marginTop = d.marginBottom = 0;
    ReportObject *box = r.object(QStringLiteral("Box1"));
    ReportObject *adres = r.object(QStringLiteral("adrAdres"));
    // The envelope's outline is visible only in the preview, never on paper, but the hidden box
    // still supplies the measurements below.
    if (box && opcja != QLatin1String("Podglad"))
        box->suppress = true;
    if (adres)
        adres->textColor = Qt::black;
    // P: 209 mm less the top and bottom margins (both 0).
    const double P = 209.0 / 25.4 * 1440.0 - d.marginTop - d.marginBottom;
    const int szerSekcji = d.bodyWidth();
    const QString fmt = parWartosc(z, 2);
    // An unknown format code keeps the box and font from the design. A size of 0 stands for the
    // full page: the height then becomes P and the width that of the section.
    if (const std::optional<FormatKoperty> f = KopertaFormat(fmt); f && box) {
        box->height = f->wys > 0 ? f->wys : int(std::lround(P));
        box->width = f->szer > 0 ? f->szer : szerSekcji;
        if (adres)
            adres->fontSize = f->czcionka;
    }
    // Every position below is derived from the box, so without it there is nothing to calculate.
    if (!box)
        return;
    // The bottom and right edges of the envelope, including the box's own offset. For C6 with the
    // box at 0,0 they are 6466 and 9173, which puts the address at top 3233 and left 3057 with a
    // width of 5396.
    const int H = box->top + box->height, W = box->left + box->width;
    if (adres) {
        adres->top = H / 2;
        adres->left = W / 3;
        adres->width = int(std::lround(2.0 * W / 3.4));
    }
    double V = 0;
    const QString podawanie = parWartosc(z, 3);
    // "C" centres the envelope in the height P and "P" moves it to the far end; any other code
    // leaves it at the start. For the C6 example P is about 11849, so the shifts are 2691 and
    // 5383.
    if (podawanie == QLatin1String("C"))
        V = (P - H) / 2;
    else if (podawanie == QLatin1String("P"))
        V = P - H;
    // An envelope taller than P would give a negative shift and push the text above the page edge.
    if (V < 0)
        V = 0;
    const int v = int(std::lround(V));
    if (adres && (podawanie == QLatin1String("C") || podawanie == QLatin1String("P")))
        adres->top += v;
    int D = 0;
    // "K" moves everything right until the envelope's right edge meets the edge of the section.
    if (parWartosc(z, 4) == QLatin1String("K")) {
        D = szerSekcji - W;
        if (adres)
            adres->left += D;
    }
    // Converts millimetres to twips (1440 / 25.4 is about 56.69), so 10 gives 567.
    const double S = parLiczba(z, 6) * 56.69;
    const int s = int(std::lround(S));
    // "N" prints the sender's lines without the logo, "L" prints them with it, and any other code
    // prints neither.
    const QString nadawca = parWartosc(z, 5);
    ReportObject *logo = r.object(QStringLiteral("picLogo"));
    std::vector<ReportObject *> naglowek;
    for (const char *n : {"nagRap1", "nagRap2", "nagRap3"})
        if (ReportObject *o = r.object(QString::fromLatin1(n)))
            naglowek.push_back(o);
    if (nadawca == QLatin1String("N")) {
        for (ReportObject *o : naglowek) {
            o->top += v;
            // The lines take the logo's place; lines the style already put
            // at the left edge (no logo) stay there, never off the page.
            if (logo && o->left >= logo->left + logo->width)
                o->left -= logo->width;
            // The limit at the left edge applies to the logo and envelope shifts; the user's own
            // offset s is added afterwards. A line at 1500 beside a logo ending at 1200 moves to
            // 300 when the logo starts at 0 and D is 0.
            o->left = std::max(0, o->left + D);
            if (parLiczba(z, 6) != 0)
                o->left += s;
        }
        if (logo)
            logo->suppress = true;
    } else if (nadawca == QLatin1String("L")) {
        // Logo and lines get the same shifts, so their distance from each other doesn't change.
        std::vector<ReportObject *> blok = naglowek;
        if (logo)
            blok.push_back(logo);
        for (ReportObject *o : blok) {
            o->top += v;
            o->left += D;
            if (parLiczba(z, 6) != 0)
                o->left += s;
        }
    } else {
        if (logo)
            logo->suppress = true;
        for (ReportObject *o : naglowek)
            o->suppress = true;
    }
    // The outline follows the shifts so that the preview shows where the envelope will lie among
    // the moved texts.
    if (opcja == QLatin1String("Podglad")) {
        box->top += v;
        box->left += D;
    }
    r.invalidate();
}

} // namespace

// Gives height, width and font size for an envelope code, with inches converted to twips: "#10" is
// 5940 by 13680 at 13 points. The zeros for A4 tell koperta to use the page's own size. An unknown
// code gives nullopt.
std::optional<FormatKoperty> KopertaFormat(const QString &w)
{
    auto cal = [](double c) { return int(std::lround(c * 1440.0)); };
    if (w == QLatin1String("#10")) return FormatKoperty{cal(4.125), cal(9.5), 13};
    if (w == QLatin1String("DL")) return FormatKoperty{cal(4.33), cal(8.66), 12};
    if (w == QLatin1String("B5")) return FormatKoperty{cal(6.93), cal(9.84), 14};
    if (w == QLatin1String("C5")) return FormatKoperty{cal(6.37), cal(8.98), 14};
    if (w == QLatin1String("C6")) return FormatKoperty{cal(4.49), cal(6.37), 12};
    if (w == QLatin1String("B0")) return FormatKoperty{cal(5.19), cal(8.66), 14};
    if (w == QLatin1String("A4")) return FormatKoperty{0, 0, 16};
    return std::nullopt;
}

// A null first or last name counts as empty text. A database error is logged and gives an empty
// name, so the document can still be printed.
QString OsobaNazwa(platform::db::Database &db, const QString &indoso)
{
    try {
        // A user without a first name (the administrator) prints as the
        // last name alone, without a blank in front.
        return db.scalar(QStringLiteral("SELECT trim(ifnull(imie, '') || ' ' || ifnull(nazwisko, '')) FROM dboso "
                                        "WHERE indoso = ?"),
                         {indoso})
            .toString();
    } catch (...) {
        core::ErrorLog(QStringLiteral("OsobaNazwa"));
        return {};
    }
}

// Returns empty text after logging when the query fails; callers print the result as it is.
QString RejestrWaluta(platform::db::Database &db, qint64 indrka)
{
    try {
        return db.scalar(QStringLiteral("SELECT waluta FROM swrka WHERE indrka = ?"), {indrka}).toString();
    } catch (...) {
        core::ErrorLog(QStringLiteral("RejestrWaluta"));
        return {};
    }
}

// Without parameter 1, or when no row is found, the result keeps its default fields. Errors are
// logged and not passed on.
RejestrWydruku RejestrDokumentu(platform::db::Database &db, const QString &tabela, const ZadanieWydruku &z)
{
    RejestrWydruku w;
    if (!z.maPar(1))
        return w;
    // Cash and bank registers share the columns read here but for the
    // daily reports (cash registers only); the table is the caller's own
    // name, its key "Ind" and the name's last three letters.
    const bool kasa = tabela == QLatin1String("swrka");
    // The key column comes from the table name without its first two letters: "swrka" gives
    // "Indrka" and "swrba" gives "Indrba". For tables other than swrka a literal 0 takes the place
    // of AutoRaport, so the flag reads false. The table name goes into the SQL text itself, so
    // pass only fixed names from the code; the identifier is bound as a parameter.
    const QString sql = QStringLiteral("SELECT nazwa, waluta, %1 FROM %2 WHERE Ind%3 = ?")
                            .arg(kasa ? QStringLiteral("AutoRaport") : QStringLiteral("0"), tabela, tabela.mid(2));
    try {
        platform::db::Cursor c = db.cursor(sql, {z.par(1).toLongLong()});
        if (c.next()) {
            w.nazwa = c.value(0).toString();
            w.waluta = c.value(1).toString();
            w.autoRaport = c.value(2).toLongLong() != 0;
        }
    } catch (...) {
        core::ErrorLog(QStringLiteral("RejestrDokumentu"));
    }
    return w;
}

// Finds the report a cash document belongs to, then counts through that report's documents until
// it meets the same number. A document that comes third in report 7 gives "Nr raportu:  7 poz.3".
QString NumerRaportuPozycja(platform::db::Database &db, qint64 indrka, const QString &numer)
{
    QString wynik;
    try {
        const QString m = db.scalar(QStringLiteral("SELECT Numrap FROM kadok WHERE indrka = ? AND Numer = ?"),
                                    {indrka, numer})
                              .toString();
        // A document not yet in any report gets an empty text, without the label.
        if (m.isEmpty())
            return {};
        // Set before the second query, so the report number is still printed if counting fails or
        // the document isn't met.
        wynik = m;
        platform::db::Cursor c = db.cursor(QStringLiteral("SELECT Numer FROM kadok WHERE indrka = ? AND Numrap = ? "
                                                          "ORDER BY rok, miesiac, Val(numer)"),
                                           {indrka, m});
        int poz = 0;
        while (c.next()) {
            ++poz;
            if (c.value(0).toString() == numer) {
                wynik = m + QStringLiteral(" poz.") + QString::number(poz);
                break;
            }
        }
    } catch (...) {
        core::ErrorLog(QStringLiteral("NumerRaportuPozycja"));
    }
    return wynik.isEmpty() ? QString() : QStringLiteral("Nr raportu:  ") + wynik;
}

// Has no handler of its own: a database error goes to the caller, which must stop the printout. An
// invalid date means no limit on that side. The opening balance is that of the first report in
// order, while receipts and payments are summed over the same selection.
PodsumowanieRaportow ZestawienieSumy(platform::db::Database &db, qint64 indrka, const QDate &od, const QDate &doDnia)
{
    PodsumowanieRaportow p;
    // The condition and the parameter list grow together and serve both queries, so the values
    // must be added in the order in which their question marks appear.
    QString warunek;
    platform::db::Params w{indrka};
    if (od.isValid()) {
        warunek += QStringLiteral(" AND karap.data >= ?");
        w << platform::toIsoDate(od);
    }
    if (doDnia.isValid()) {
        warunek += QStringLiteral(" AND karap.data <= ?");
        w << platform::toIsoDate(doDnia);
    }
    p.od = od;
    p.do_ = doDnia;
    {
        // The block ends the first cursor's life before the second query is opened.
        platform::db::Cursor c = db.cursor(QStringLiteral("SELECT SaldoPocz, data FROM karap WHERE indrka = ?") + warunek
                                               + QStringLiteral(" ORDER BY karap.Rok, karap.Miesiac, Val(karap.numer)"),
                                           w);
        QString ostatnia;
        bool pierwszy = true;
        while (c.next()) {
            // The first report supplies the opening balance and, when no start date was given, the
            // start of the period.
            if (pierwszy) {
                p.stanPocz = c.value(0).toLongLong();
                if (!od.isValid())
                    p.od = QDate::fromString(c.value(1).toString().left(10), Qt::ISODate);
                pierwszy = false;
            }
            ostatnia = c.value(1).toString();
        }
        // Without an end date the period ends at the last report read. With no reports at all, a
        // missing limit stays an invalid date.
        if (!pierwszy && !doDnia.isValid())
            p.do_ = QDate::fromString(ostatnia.left(10), Qt::ISODate);
    }
    platform::db::Cursor s = db.cursor(
        QStringLiteral("SELECT ifnull(sum(SumaMa), 0), ifnull(sum(SumaWn), 0) FROM karap WHERE indrka = ?") + warunek, w);
    if (s.next()) {
        p.wplaty = s.value(0).toLongLong();
        p.wyplaty = s.value(1).toLongLong();
    }
    return p;
}

// True means the printout may go ahead, also for keys without a branch here. False means stop,
// with the reason in komunikat, or with komunikat empty when the user declined. Run it once on a
// freshly loaded design, because some branches scale or shift objects from their current values.
bool RepFormat(platform::db::Database &db, const ZadanieWydruku &z, const QString &k, const QString &opcja, Report &r,
               QString &komunikat)
{
    komunikat.clear();
    try {
        if (jest(k, {"rapDOKWB1", "rapDOKWB2"})) {
            tekst(r, QStringLiteral("ptyRejestr"), RejestrDokumentu(db, QStringLiteral("swrba"), z).nazwa);
            tekst(r, QStringLiteral("rapWystawil"), OsobaNazwa(db, z.par(4).toString()));
            wyciagBezDoDnia(r);
        } else if (jest(k, {"rapBAPOZ1", "rapBAPOZ2"})) {
            // This heading comes from the register name held by the program, not from the print
            // job's parameters.
            tekst(r, QStringLiteral("ptyRejestr"), core::RejestrBankNazwa);
        } else if (jest(k, {"rapDOKKP1", "rapDOKKP2", "rapDOKKP3"})) {
            dokumentKasowy(db, z, k, r);
        } else if (jest(k, {"rapKADOK1", "rapKADOK2", "rapKARAP1"})) {
            tekst(r, QStringLiteral("ptyRejestr"), core::RejestrKasaNazwa);
        } else if (jest(k, {"rapRPDOK1", "rapRPDOK2", "rapRPDOK3", "rapRPDOK4"})) {
            tekst(r, QStringLiteral("ptyRejestr"),
                  QStringLiteral("Waluta: ") + RejestrWaluta(db, parWartosc(z, 1).toLongLong()));
        } else if (k == QLatin1String("rapKAZRK1")) {
            tekst(r, QStringLiteral("ptyRejestr"), parTekst(z, 1).isEmpty() ? core::RejestrKasaNazwa : parTekst(z, 1));
            // Text that isn't a number turns into 0 here, so the queries below would look for
            // register 0.
            const qint64 rejestr = parWartosc(z, 1).toLongLong();
            tekst(r, QStringLiteral("ptyWaluta"), RejestrWaluta(db, rejestr));
            PodsumowanieRaportow p;
            // This inner handler is needed because the outer one only logs and then lets the
            // printout continue, which would leave the design's placeholder amounts on paper.
            try {
                // An empty shown text means no limit on that side, even if the parameter holds a
                // stored value.
                p = ZestawienieSumy(db, rejestr, parTekst(z, 2).isEmpty() ? QDate() : parData(z, 2),
                                    parTekst(z, 3).isEmpty() ? QDate() : parData(z, 3));
            } catch (...) {
                // Wrong totals must never print as valid ones.
                core::ErrorLog(QStringLiteral("ZestawienieSumy"));
                komunikat = QStringLiteral("Nie można obliczyć podsumowania raportów kasowych. Zestawienie nie "
                                           "zostanie wydrukowane.");
                return false;
            }
            const QString f = QStringLiteral("dd.MM.yyyy");
            tekst(r, QStringLiteral("ptyZaokres"), QStringLiteral("Za okres:  ") + p.od.toString(f)
                                                         + QStringLiteral("  -  ") + p.do_.toString(f));
            tekst(r, QStringLiteral("txtStanPocz"), Money::fromRaw(p.stanPocz).format());
            tekst(r, QStringLiteral("txtWplaty"), Money::fromRaw(p.wplaty).format());
            tekst(r, QStringLiteral("txtWyplaty"), Money::fromRaw(p.wyplaty).format());
            tekst(r, QStringLiteral("txtStanKonc"), Money::fromRaw(p.stanKonc()).format());
        } else if (jest(k, {"rapDOKRK1", "rapDOKRK2", "rapDOKRK3", "rapDOKRK4"})) {
            const RejestrWydruku rejestr = RejestrDokumentu(db, QStringLiteral("swrka"), z);
            tekst(r, QStringLiteral("ptyRejestr"), rejestr.nazwa);
            // For a register with automatic reports the issuer is the program's current user name;
            // otherwise it is the person identified by parameter 4.
            tekst(r, QStringLiteral("rapWystawil"),
                  rejestr.autoRaport ? core::UzytkownikNazwa : OsobaNazwa(db, z.par(4).toString()));
            tekst(r, QStringLiteral("ptyWaluta"), rejestr.waluta);
        } else if (k == QLatin1String("rapBAPBK1")) {
            tekst(r, QStringLiteral("ptyRejestr"), core::RejestrPbkNazwa);
        } else if (k == QLatin1String("rapWIKON1")) {
            for (const char *n : {"Section8", "Section10"})
                if (Section *s = r.section(QString::fromLatin1(n)))
                    s->suppress = true;
        } else if (k == QLatin1String("rapKOKON1")) {
            koperta(z, opcja, r);
        } else if (jest(k, {"rapBAPBKS1", "rapBAPBKS2", "rapBAPBKS3", "rapBAPBKP1", "rapBAPBKP2", "rapBAPBKZ1",
                            "rapBAPBKZ2"})) {
            // A refusal is passed straight on, and komunikat has already been cleared by przelew.
            if (!przelew(db, z, k, r, komunikat))
                return false;
        }
    } catch (...) {
        // A step that fails leaves the design's own text.
        core::ErrorLog(QStringLiteral("RepFormat"));
    }
    // Reached after a logged error too, since some objects may have been changed before the
    // failing step.
    r.invalidate();
    return true;
}

} // namespace reports
