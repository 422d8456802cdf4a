/*
 * Loads and saves the look of reports as named database parameters and applies it to a report's
 * design before it is drawn. RepStyleRead() and RepStyleSave() move a RapStylRekord to and from
 * the database, and RapStyl() holds one such record for the whole program. RepSetStyle() does the
 * applying: page orientation and margins, then header texts, then fonts, lines and colours, then
 * the logo. A RapStandard of "0" turns the user's own style on; otherwise the design keeps its own
 * look apart from the logo handling. LogoFirmy() supplies the logo picture, and a null image from
 * it means a printout without one. Design objects are found by their names, so these are part of
 * the contract with the report designs.
 */
#include "reports/styl.h"

#include "core/basepar.h"
#include "core/errorreport.h"
#include "core/okres.h"
#include "core/registry.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "platform/picture/obraz.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QGuiApplication>
#include <QSet>
#include <QPalette>

namespace reports {

using namespace platform::report;

// The parameter names under which the element styles are stored. The order has to match both enum
// Element and RapStylRekord::elementy, because one index serves all three; changing a name would
// cut off the values already stored under it.
const std::array<QString, 13> &RapElementyNazwy()
{
    static const std::array<QString, 13> n{
        QStringLiteral("RapEleNaglowek"), QStringLiteral("RapEleIdentRap"), QStringLiteral("RapEleTytulRap"),
        QStringLiteral("RapElePodtytul"), QStringLiteral("RapEleFiltrRap"), QStringLiteral("RapEleNagKolum"),
        QStringLiteral("RapElePoleText"), QStringLiteral("RapElePoleNume"), QStringLiteral("RapElePoleData"),
        QStringLiteral("RapElePoleSuma"), QStringLiteral("RapElePoleUwag"), QStringLiteral("RapElePoleOpis"),
        QStringLiteral("RapElePoleInne")};
    return n;
}

namespace {

// Reads one whole-number parameter into pole. Text that is not an integer, or one outside the
// range of T, leaves pole as it was: for a 32-bit T, "3000000000" changes nothing. A record that
// is read into twice can therefore keep an earlier number.
template <class T>
void liczba(platform::db::Database &db, const char *nazwa, const char *domyslna, T &pole)
{
    const QString t = core::BaseParRead(db, QString::fromLatin1(nazwa), QString::fromLatin1(domyslna));
    bool ok = false;
    const qlonglong v = t.trimmed().toLongLong(&ok);
    if (ok && v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max())
        pole = T(v);
}

// Used as indexes into RapStylRekord::elementy, so a new value needs its place in
// RapElementyNazwy() at the same position.
enum Element { Naglowek, IdentRap, TytulRap, Podtytul, FiltrRap, NagKolum, PoleText, PoleNume, PoleData, PoleSuma,
               PoleUwag, PoleOpis, PoleInne };

// Picks the style class of a text or field from its object name, with case significant. The two
// full names are tested first, since their "rap" prefix would otherwise end in PoleInne; after
// that the first three letters decide, so "numKwota" gives PoleNume.
Element klasa(const QString &name)
{
    if (name == QLatin1String("rapFiltr"))
        return FiltrRap;
    if (name == QLatin1String("rapIdent"))
        return IdentRap;
    const QStringView p = QStringView(name).left(3);
    if (p == QLatin1String("nag")) return Naglowek;
    if (p == QLatin1String("kol")) return NagKolum;
    if (p == QLatin1String("txt")) return PoleText;
    if (p == QLatin1String("num")) return PoleNume;
    if (p == QLatin1String("dat")) return PoleData;
    if (p == QLatin1String("sum")) return PoleSuma;
    if (p == QLatin1String("uwa")) return PoleUwag;
    if (p == QLatin1String("opi")) return PoleOpis;
    if (p == QLatin1String("tyt")) return TytulRap;
    if (p == QLatin1String("pty")) return Podtytul;
    return PoleInne;
}

// The number a part begins with, rounded; 0 when none.
qint64 czesc(const QString &t)
{
    QString s = t.trimmed();
    int end = 0;
    // Takes digits and points, and a sign in the first place only, up to the first other
    // character. "12.5abc" yields 12.5, rounded to 13; "1.2.3" is taken whole, fails to convert
    // and gives 0.
    while (end < s.size() && (s[end].isDigit() || (end == 0 && (s[end] == QLatin1Char('-') || s[end] == QLatin1Char('+')))
                              || s[end] == QLatin1Char('.')))
        ++end;
    bool ok = false;
    const double v = s.left(end).toDouble(&ok);
    return ok ? qint64(std::llround(v)) : 0;
}

} // namespace

// Fills the record with every setting, even when RapStandard says the user's own style is off. An
// empty RapStandard counts as "1", and an element style without a stored value is read with an
// empty default, which RapSetFont() treats as no change.
void RepStyleRead(platform::db::Database &db, RapStylRekord &s)
{
    const QString standard = core::BaseParRead(db, QStringLiteral("RapStandard"), QStringLiteral("1"));
    s.RapStandard = standard.isEmpty() ? QStringLiteral("1") : standard;
    liczba(db, "RapRamStyl", "1", s.RapRamStyl);
    liczba(db, "RapRamGrub", "0", s.RapRamGrub);
    liczba(db, "RapRamKolLini", "0", s.RapRamKolLini);
    liczba(db, "RapRamKolTla", "16777215", s.RapRamKolTla);
    liczba(db, "RapRamCien", "0", s.RapRamCien);
    s.RapLogoMiejsce = core::BaseParRead(db, QStringLiteral("RapLogoMiejsce"), QStringLiteral("Lewy"));
    liczba(db, "RapLogoRamka", "0", s.RapLogoRamka);
    liczba(db, "RapLogoCien", "0", s.RapLogoCien);
    liczba(db, "RapLogoKolRamki", "0", s.RapLogoKolRamki);
    liczba(db, "RapLinieStyl", "1", s.RapLinieStyl);
    liczba(db, "RapLinieKolor", "0", s.RapLinieKolor);
    for (size_t i = 0; i < s.elementy.size(); ++i)
        s.elementy[i] = core::BaseParRead(db, RapElementyNazwy()[i], QString());
}

// Writes RapStandard first and stops there when it is a number other than 0, so the user's own
// settings stay in the database and are found again when that style is turned back on. Text that
// is not a number converts to 0 and saves the full set.
void RepStyleSave(platform::db::Database &db, const RapStylRekord &s)
{
    core::BaseParSave(db, QStringLiteral("RapStandard"), s.RapStandard);
    if (s.RapStandard.trimmed().toInt() != 0)
        return;
    auto n = [&db](const char *nazwa, qint64 v) { core::BaseParSave(db, QString::fromLatin1(nazwa), QString::number(v)); };
    n("RapRamStyl", s.RapRamStyl);
    n("RapRamGrub", s.RapRamGrub);
    n("RapRamKolLini", s.RapRamKolLini);
    n("RapRamKolTla", s.RapRamKolTla);
    n("RapRamCien", s.RapRamCien);
    core::BaseParSave(db, QStringLiteral("RapLogoMiejsce"), s.RapLogoMiejsce);
    n("RapLogoRamka", s.RapLogoRamka);
    n("RapLogoCien", s.RapLogoCien);
    n("RapLogoKolRamki", s.RapLogoKolRamki);
    n("RapLinieStyl", s.RapLinieStyl);
    n("RapLinieKolor", s.RapLinieKolor);
    for (size_t i = 0; i < s.elementy.size(); ++i)
        core::BaseParSave(db, RapElementyNazwy()[i], s.elementy[i]);
}

// One record shared by its callers: a change made through the reference is seen by the others
// until RapStylZapomnij(). It starts with default values; filling it is the job of RepStyleRead().
RapStylRekord &RapStyl()
{
    static RapStylRekord styl;
    return styl;
}

// Assigns default values into the same object, so references taken from RapStyl() stay valid.
// Nothing is read from the database here.
void RapStylZapomnij()
{
    RapStyl() = RapStylRekord{};
}

// Turns a stored colour number into a QColor. The value 1 means no colour, and callers then leave
// the object's own colour alone. Otherwise the lowest byte is red, then green, then blue: 255 is
// pure red, 16711680 (0xFF0000) is blue and 16777215 is white.
std::optional<QColor> RapKolor(qint64 value)
{
    if (value == 1)
        return std::nullopt;
    // Cutting to 32 bits keeps the top bit of a system colour stored as a negative number:
    // -2147483640 becomes 0x80000008, index 8, which gives black.
    const quint32 v = quint32(value);
    if (v & 0x80000000u) {
        // A system colour: the window frame and the window text are dark.
        const quint32 index = v & 0xFFu;
        if (index == 6 || index == 8)
            return QColor(Qt::black);
        return QColor(Qt::gray);
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Applies a style text of the form "bold,italic,underline,colour". "1,0,0,255" gives bold red
// text. An empty text leaves the object as designed; any other sets all three attributes, and just
// the value 1 turns one on.
void RapSetFont(ReportObject &o, const QString &styl)
{
    if (styl.isEmpty())
        return;
    QString rest = styl;
    auto take = [&rest]() {
        const qsizetype c = rest.indexOf(QLatin1Char(','));
        if (c < 0) {
            // The part whose comma is missing reads as 0 and leaves the text to the next part.
            return qint64(0);
        }
        const qint64 v = czesc(rest.left(c));
        rest = rest.mid(c + 1);
        return v;
    };
    // The order of these calls matters, as each cuts its part off rest. With a short text such as
    // "1,255", bold takes the 1, the next two find no comma and give 0, and the colour reads 255.
    const qint64 bold = take();
    const qint64 italic = take();
    const qint64 underline = take();
    const qint64 colour = czesc(rest);
    if (const std::optional<QColor> c = RapKolor(colour))
        o.textColor = *c;
    o.bold = bold == 1;
    o.italic = italic == 1;
    o.underline = underline == 1;
}

// Moves the header texts, whose names begin with "nag", to 120 twips (about 2 mm) from the left,
// over the place a logo at the left would take. Their widths stay as they are.
void RapWithoutLogo(Report &report)
{
    for (Section &s : report.design().sections)
        for (ReportObject &o : s.objects)
            if ((o.kind == ObjectKind::Field || o.kind == ObjectKind::Text) && o.name.startsWith(QLatin1String("nag")))
                o.left = 120;
}

// Applies the user's own style to every section. Lines and boxes take the line settings, with the
// header box having its own frame, fill and shadow; texts and fields take the font of their class
// from klasa() and the line colour for their borders.
void RapSetElement(Report &report, const RapStylRekord &st, bool bezLogo)
{
    for (Section &s : report.design().sections)
        for (ReportObject &o : s.objects) {
            if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Box) {
                if (o.name == QLatin1String("boxNaglowek")) {
                    o.lineStyle = st.RapRamStyl;
                    o.dropShadow = st.RapRamCien != 0;
                    if (auto c = RapKolor(st.RapRamKolLini))
                        o.lineColor = *c;
                    // The thickness is applied to a single line only; with another style the box
                    // keeps the thickness from the design.
                    if (o.lineStyle == LineSingle)
                        o.lineThickness = st.RapRamGrub;
                    if (auto c = RapKolor(st.RapRamKolTla))
                        o.fillColor = *c;
                } else {
                    if (auto c = RapKolor(st.RapLinieKolor))
                        o.lineColor = *c;
                    // A line style of 0 or less means no lines: the object is hidden rather than
                    // given that style.
                    if (st.RapLinieStyl > 0)
                        o.lineStyle = st.RapLinieStyl;
                    else
                        o.suppress = true;
                }
            } else if (o.kind == ObjectKind::Field || o.kind == ObjectKind::Text) {
                const Element e = klasa(o.name);
                RapSetFont(o, st.elementy[size_t(e)]);
                // Header texts go to the left edge when no logo will stand there: it is placed at
                // the right, has no place, or is left out. With the logo at the left they keep
                // their designed position.
                if (e == Naglowek && (st.RapLogoMiejsce == QLatin1String("Prawy") || st.RapLogoMiejsce.isEmpty() || bezLogo))
                    o.left = 120;
                if (auto c = RapKolor(st.RapLinieKolor))
                    o.borderColor = *c;
                // Restyles just the borders the design already has, so a field without a border
                // does not gain one.
                for (int *b : {&o.borderBottom, &o.borderTop, &o.borderLeft, &o.borderRight})
                    if (*b != LineNone)
                        *b = st.RapLinieStyl;
            }
        }
}

// Replaces the design's margins with those kept for this printer and paper class, in millimetres.
// Returns false with the margins untouched when standard is still non-zero after the read, which
// is also its starting value.
bool RapMarginesy(ReportDesign &d, const QString &drukarka, const QString &papier)
{
    const QString klasaSzer = papier.contains(QLatin1String("<->")) ? QStringLiteral("15") : QStringLiteral("A4");
    int standard = 1, gora = 15, dol = 15, lewy = 20;
    core::RegPrintKeyRead(drukarka, klasaSzer, standard, gora, dol, lewy);
    if (standard != 0)
        return false;
    const QSize page = d.pageTwips();
    const int szer = d.bodyWidth();
    // The body keeps its width, so the left margin may take at most what the page has left over.
    // On a page 11906 twips wide with a body of 10206, 20 mm is 1134 and leaves 566 at the right;
    // 40 mm would be 2268 and is cut to 1700, leaving 0.
    const int l = std::clamp(int(std::lround(std::max(0, lewy) * kTwipsPerMm)), 0, std::max(0, page.width() - szer));
    d.marginLeft = l;
    d.marginRight = page.width() - szer - l;
    // In spite of its name this is a quarter of the page height; as the limit for each of the two
    // margins, it keeps at least half of the page for printing.
    const int polowa = page.height() / 4;
    d.marginTop = std::clamp(int(std::lround(std::max(0, gora) * kTwipsPerMm)), 0, polowa);
    d.marginBottom = std::clamp(int(std::lround(std::max(0, dol) * kTwipsPerMm)), 0, polowa);
    return true;
}

// Builds the message for a logo that could not be drawn. Causes that may pass promise another try,
// faults of the stored picture add the advice to remove or replace it, and those of the
// installation or system do without that advice. The length is used for ZaDuzy alone.
QString LogoBezObrazu(platform::Odmowa odmowa, qint64 dlugosc)
{
    const QString wydruk = QStringLiteral("Wydruk będzie bez logo firmy: ");
    const QString rada = QStringLiteral(" Usuń je albo wczytaj inne w oknie \"Dane firmy\" (menu Baza).");
    switch (odmowa) {
    case platform::Odmowa::ZaDlugo:
        return wydruk + QStringLiteral("logo nie zostało narysowane w wyznaczonym czasie. "
                                       "Następny wydruk spróbuje narysować je ponownie.");
    case platform::Odmowa::Przerwany:
        return wydruk + QStringLiteral("rysowanie logo zostało przerwane. "
                                       "Następny wydruk spróbuje narysować je ponownie.");
    case platform::Odmowa::ZaDuzoPracy:
        return wydruk + QStringLiteral("logo zapisane w bazie jest zbyt złożone (jego rysowanie przerwano po %1 s "
                                       "pracy procesora).")
                            .arg(platform::kCzasProcesoraS)
            + rada;
    case platform::Odmowa::BrakProgramu:
        return wydruk + QStringLiteral("w folderze programu brak programu rysującego obrazy (pelikor-obraz).");
    case platform::Odmowa::BezKlatki:
        return wydruk + QStringLiteral("system nie pozwala odizolować programu rysującego obrazy (pelikor-obraz), "
                                       "a bez tego program nie rysuje obrazów z zewnątrz.");
    case platform::Odmowa::ZaDuzoPikseli:
        return wydruk + QStringLiteral("logo zapisane w bazie ma za dużo pikseli (najwyżej %1 megapiksele, np. 8000 × "
                                       "8000 pikseli).")
                            .arg(platform::kNajwiecejMegapikseli)
            + rada;
    case platform::Odmowa::ZaDuzy:
        return wydruk + QStringLiteral("logo zapisane w bazie jest za duże (%1, najwyżej %2).")
                            .arg(core::LogoRozmiar(dlugosc), core::LogoRozmiar(core::kLogoNajwiecej))
            + rada;
    default:
        return wydruk + QStringLiteral("logo zapisane w bazie nie jest obrazem, który program umie narysować.") + rada;
    }
}

// Returns the company's logo, or a null image when there is none, it cannot be drawn or reading
// fails. With powiedz set, a failure to draw is also told to the user.
QImage LogoFirmy(platform::db::Database &db, bool powiedz)
{
    try {
        const core::LogoWartosc w = core::LogoOdczyt(db);
        // A stored length of 0 or 1 counts as having no logo, so nothing is drawn and no message
        // appears.
        if (w.dlugosc <= 1)
            return {};
        // Starts out as the refusal for a logo that is too large; when w.zaDuze skips the drawing
        // below, this is the reason the message gives.
        platform::Rysunek r{QImage(), platform::Odmowa::ZaDuzy};
        if (!w.zaDuze) {
            // Taking the filler off, hashing and handing the picture to the
            // helper run beside the windows, which are painted meanwhile.
            r = platform::RysujIZaczekaj([wlasciciel = db.path(), wartosc = w.wartosc] {
                // Works on copies of the path and the stored value, so the database object itself
                // is not used while this runs beside the windows.
                return platform::NarysujZapamietany(wlasciciel, core::LogoObraz(wartosc));
            });
        }
        if (r.obraz.isNull() && powiedz) {
            // Said once per database and stored logo; later printouts of
            // the same logo go without it silently (one not drawn in time
            // is drawn again by each of them).
            static QSet<QByteArray> powiedziane;
            // Path, length and hash are joined with zero bytes between them. Storing a different
            // logo or opening another database gives a new key, and the message can appear again.
            const QByteArray klucz = db.path().toUtf8() + '\0' + QByteArray::number(w.dlugosc) + '\0'
                + QCryptographicHash::hash(w.wartosc, QCryptographicHash::Sha256);
            if (!powiedziane.contains(klucz)) {
                // Noted before the message opens, so a printout started while it is on screen does
                // not repeat it.
                powiedziane.insert(klucz);
                core::Komunikat(nullptr, core::MessageBox::Warning, core::ProgramTytul(),
                                LogoBezObrazu(r.odmowa, w.dlugosc));
            }
        }
        return r.obraz;
    } catch (...) {
        // The failure is logged and not passed on, so the printout goes ahead without a logo.
        core::ErrorLog(QStringLiteral("LogoFirmy"));
        return {};
    }
}

// Prepares a report for printing. Note that styl is changed too: unless RapStandard is "0", its
// logo place is set to "Lewy", and that remains in the caller's record.
void RepSetStyle(Report &report, RapStylRekord &styl, const UstawieniaStylu &u)
{
    ReportDesign &d = report.design();
    // Set before RapMarginesy(), which measures the page to limit the margins.
    d.orientation = u.papier.contains(QLatin1String("<->")) ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (!u.drukarka.isEmpty())
        RapMarginesy(d, u.drukarka, u.papier);
    // Every object of these names, in either half of a two-part document
    // (the copy's names end in "2", a form's second slip's in "K").
    auto each = [&d](const QString &name, const std::function<void(ReportObject &)> &f) {
        for (Section &s : d.sections)
            for (ReportObject &o : s.objects)
                if (o.name == name || o.name == name + QLatin1Char('K') || o.name == name + QLatin1Char('2'))
                    f(o);
    };
    each(QStringLiteral("rapPakiet"), [&](ReportObject &o) { o.text = u.pakiet; });
    // Header lines are taken from index 1 up; index 0 is not used here. A list of 3 entries fills
    // nagRap1 and nagRap2, and nagRap3 keeps the text of the design.
    for (int i = 1; i <= 3; ++i)
        if (i < u.naglowek.size())
            each(QStringLiteral("nagRap") + QString::number(i), [&](ReportObject &o) { o.text = u.naglowek[i]; });
    bool puste = true;
    for (int i = 1; i <= 3 && i < u.naglowek.size(); ++i)
        puste = puste && u.naglowek[i].isEmpty();
    // With no header line to show, whether the list is short or its lines are empty, the section
    // is hidden so that it leaves no blank band.
    if (puste)
        if (Section *s = d.section(QStringLiteral("Section2")))
            s->suppress = true;
    if (styl.RapStandard == QLatin1String("0")) {
        RapSetElement(report, styl, u.bezLogo);
    } else {
        styl.RapLogoMiejsce = QStringLiteral("Lewy");
        if (u.bezLogo)
            RapWithoutLogo(report);
    }
    if (styl.RapLogoMiejsce.isEmpty() || u.bezLogo || u.logo.isNull()) {
        // The other two cases have already moved the header texts above, in RapSetElement() or
        // RapWithoutLogo(). What remains is a logo that has a place but no picture.
        if (!styl.RapLogoMiejsce.isEmpty() && !u.bezLogo)
            RapWithoutLogo(report);
        each(QStringLiteral("picLogo"), [](ReportObject &o) { o.suppress = true; });
        report.setLogo({});
    } else {
        report.setLogo(u.logo);
        report.logoObjects = {QStringLiteral("picLogo"), QStringLiteral("picLogoK"), QStringLiteral("picLogo2")};
        for (Section &s : d.sections)
            for (ReportObject &o : s.objects) {
                if (o.name != QLatin1String("picLogo") && o.name != QLatin1String("picLogoK")
                    && o.name != QLatin1String("picLogo2"))
                    continue;
                if (auto c = RapKolor(styl.RapLogoKolRamki))
                    o.borderColor = *c;
                o.dropShadow = styl.RapLogoCien != 0;
                o.borderLeft = o.borderTop = o.borderRight = o.borderBottom = styl.RapLogoRamka;
                if (styl.RapLogoMiejsce != QLatin1String("Prawy"))
                    continue;
                // At the right of the company's own header box (the stamp
                // of a cash document is its left part, the title beside
                // it), else of the page; 115 twips inside its right edge.
                int prawa = d.bodyWidth();
                // "picLogo" has 7 letters, so mid(7) leaves the suffix: picLogoK looks for
                // boxNaglowekK and picLogo2 for boxNaglowek2, each in its own section.
                const QString ramka = QStringLiteral("boxNaglowek") + o.name.mid(7);
                for (const ReportObject &b : s.objects)
                    if (b.name == ramka)
                        prawa = std::min(prawa, b.left + b.width);
                // With a body 10000 twips wide, a header box from 0 to 5000 and a logo 1500 wide,
                // the right edge is 5000 and the logo starts at 3385. Without such a box the
                // body's width is used.
                o.left = prawa - o.width - 115;
            }
    }
    d.comments = u.opis;
    // An empty filter or identifier leaves the text that the design itself holds.
    if (!u.filtr.isEmpty())
        each(QStringLiteral("rapFiltr"), [&](ReportObject &o) { o.text = u.filtr; });
    if (!u.identyfikator.isEmpty())
        each(QStringLiteral("rapIdent"), [&](ReportObject &o) { o.text = u.identyfikator; });
    // Comes last, once the design, the texts and the logo have their final values.
    report.invalidate();
}

} // namespace reports
