#include "platform/picture/rysownik/rysuj.h"

#include "platform/picture/obraz.h"

#include <QBuffer>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <optional>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

namespace platform::rysownik {

namespace {

// ---- Metafiles: libwmf's player, drawn with QPainter -------------------------
//
// libwmf reads the records and keeps the device context; the drawing layer
// below paints each shape it hands over into a QImage: shapes filled with
// the brush and outlined with the pen as the file says (ellipses, chords,
// pies and rounded rectangles included), text in Qt's fonts, bitmaps
// through libwmf's bitmap reader. Coordinates come in the player's device
// units; the painter maps the file's frame (ramkaPliku) to the picture.

struct Plotno {
    QImage obraz;
    QPainter malarz;
    QTransform naObraz;   // device units to pixels
    double skala = 1.0;   // pixels per device unit (the smaller of the two)
};

Plotno *plotno(wmfAPI *api)
{
    return static_cast<Plotno *>(api->device_data);
}

QColor kolor(const wmfRGB *c)
{
    return QColor(c->r, c->g, c->b);
}

QPointF punkt(const wmfD_Coord &c)
{
    return QPointF(c.x, c.y);
}

// A bitmap of libwmf's reader, the part `x`, `y`, `w` × `h` of it, as a
// QImage (its first line at the top); null when it holds none or is too
// large to draw.
QImage bitmapa(wmfAPI *api, wmfBMP *bmp, unsigned x, unsigned y, unsigned w, unsigned h)
{
    if (!bmp->data || w == 0 || h == 0 || qint64(w) * h > qint64(kNajdluzszyBok) * kNajdluzszyBok * 4)
        return {};
    QImage obraz(int(w), int(h), QImage::Format_ARGB32);   // not premultiplied: qRgba as read
    if (obraz.isNull())
        return {};
    for (unsigned j = 0; j < h; ++j) {
        // libwmf counts the lines from the bottom, as the bitmap stores them.
        QRgb *wiersz = reinterpret_cast<QRgb *>(obraz.scanLine(int(h - 1 - j)));
        for (unsigned i = 0; i < w; ++i) {
            wmfRGB c{};
            // The reader's answer is the pixel's opacity (-1 outside the bitmap).
            const int krycie = wmf_ipa_bmp_color(api, bmp, &c, x + i, y + j);
            wiersz[i] = qRgba(c.r, c.g, c.b, std::clamp(krycie, 0, 255));
        }
    }
    return obraz;
}

QPen pioro(wmfAPI *api, wmfDC *dc)
{
    const wmfPen *p = WMF_DC_PEN(dc);
    if (!p || WMF_PEN_STYLE(p) == PS_NULL)
        return Qt::NoPen;
    QPen pen(kolor(WMF_PEN_COLOR(p)));
    const double szer = WMF_PEN_WIDTH(p);
    // A pen of no width is one pixel wide at any scale.
    if (szer * plotno(api)->skala >= 1.0)
        pen.setWidthF(szer);
    else
        pen.setCosmetic(true), pen.setWidthF(1.0);
    switch (WMF_PEN_STYLE(p)) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    switch (WMF_PEN_ENDCAP(p)) {
    case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (WMF_PEN_JOIN(p)) {
    case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    return pen;
}

QBrush pedzel(wmfAPI *api, wmfDC *dc)
{
    wmfBrush *b = WMF_DC_BRUSH(dc);
    if (!b || WMF_BRUSH_STYLE(b) == BS_NULL)
        return Qt::NoBrush;
    const QColor c = kolor(WMF_BRUSH_COLOR(b));
    switch (WMF_BRUSH_STYLE(b)) {
    case BS_HATCHED: {
        static const Qt::BrushStyle kreski[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(c, WMF_BRUSH_HATCH(b) < 6 ? kreski[WMF_BRUSH_HATCH(b)] : Qt::SolidPattern);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN8X8: {
        wmfBMP *bmp = WMF_BRUSH_BITMAP(b);
        const QImage wzor = bitmapa(api, bmp, 0, 0, bmp->width, bmp->height);
        if (!wzor.isNull() && qint64(wzor.width()) * wzor.height() <= 256 * 256)
            return QBrush(wzor);
        return QBrush(c);
    }
    default:
        return QBrush(c);
    }
}

// The painter set to the shape's pen and brush (and the background of
// dashes and hatches when the context is opaque).
QPainter &malarz(wmfAPI *api, wmfDC *dc, bool wypelnij = true)
{
    QPainter &m = plotno(api)->malarz;
    m.setPen(pioro(api, dc));
    m.setBrush(wypelnij ? pedzel(api, dc) : QBrush(Qt::NoBrush));
    m.setBackgroundMode(WMF_DC_OPAQUE(dc) ? Qt::OpaqueMode : Qt::TransparentMode);
    m.setBackground(kolor(WMF_DC_BACKGROUND(dc)));
    return m;
}

QRectF prostokat(const wmfD_Coord &tl, const wmfD_Coord &br)
{
    return QRectF(punkt(tl), punkt(br)).normalized();
}

// The angle (degrees, counter-clockwise on the picture) of a point given
// relative to the ellipse's centre.
double kat(const wmfD_Coord &p)
{
    return std::atan2(-double(p.y), double(p.x)) * 180.0 / M_PI;
}

enum class Luk { Otwarty, Cieciwa, Wycinek };

void luk(wmfAPI *api, wmfDrawArc_t *a, Luk rodzaj)
{
    const QRectF r = prostokat(a->TL, a->BR);
    // The player hands the ends over so that the arc runs from `end` to
    // `start` counter-clockwise on the picture (the file's counter-clockwise
    // from its first radial to its second).
    const double od = kat(a->end);
    double zakres = kat(a->start) - od;
    while (zakres <= 0)
        zakres += 360.0;
    QPainterPath droga;
    if (rodzaj == Luk::Wycinek)
        droga.moveTo(r.center());
    else
        droga.arcMoveTo(r, od);
    droga.arcTo(r, od, zakres);
    if (rodzaj != Luk::Otwarty)
        droga.closeSubpath();
    malarz(api, a->dc, rodzaj != Luk::Otwarty).drawPath(droga);
}

void ipaOtworz(wmfAPI *) {}
void ipaZamknij(wmfAPI *) {}
void ipaPoczatek(wmfAPI *api)
{
    plotno(api)->obraz.fill(Qt::white);
}
void ipaKoniec(wmfAPI *) {}
void ipaZalew(wmfAPI *, wmfFlood_t *) {}

void ipaPiksel(wmfAPI *api, wmfDrawPixel_t *p)
{
    QPainter &m = plotno(api)->malarz;
    m.save();
    m.setPen(Qt::NoPen);
    m.setBrush(kolor(&p->color));
    m.drawRect(QRectF(punkt(p->pt), QSizeF(p->pixel_width, p->pixel_height)));
    m.restore();
}

void ipaWycinek(wmfAPI *api, wmfDrawArc_t *a) { luk(api, a, Luk::Wycinek); }
void ipaCieciwa(wmfAPI *api, wmfDrawArc_t *a) { luk(api, a, Luk::Cieciwa); }
void ipaLuk(wmfAPI *api, wmfDrawArc_t *a) { luk(api, a, Luk::Otwarty); }

void ipaElipsa(wmfAPI *api, wmfDrawArc_t *a)
{
    malarz(api, a->dc).drawEllipse(prostokat(a->TL, a->BR));
}

void ipaLinia(wmfAPI *api, wmfDrawLine_t *l)
{
    malarz(api, l->dc, false).drawLine(punkt(l->from), punkt(l->to));
}

QPolygonF wielokat(const wmfD_Coord *p, unsigned n)
{
    QPolygonF w;
    w.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        w.append(punkt(p[i]));
    return w;
}

void ipaLamana(wmfAPI *api, wmfPolyLine_t *l)
{
    if (l->pt && l->count > 1)
        malarz(api, l->dc, false).drawPolyline(wielokat(l->pt, l->count));
}

Qt::FillRule regula(wmfDC *dc)
{
    return WMF_DC_POLYFILL(dc) == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

void ipaWielokat(wmfAPI *api, wmfPolyLine_t *l)
{
    if (l->pt && l->count > 1)
        malarz(api, l->dc).drawPolygon(wielokat(l->pt, l->count), regula(l->dc));
}

void ipaWielokaty(wmfAPI *api, wmfPolyPoly_t *l)
{
    if (!l->pt || !l->count)
        return;
    QPainterPath droga;
    droga.setFillRule(regula(l->dc));
    for (unsigned i = 0; i < l->npoly; ++i)
        if (l->pt[i] && l->count[i] > 1)
            droga.addPolygon(wielokat(l->pt[i], l->count[i])), droga.closeSubpath();
    malarz(api, l->dc).drawPath(droga);
}

void ipaProstokat(wmfAPI *api, wmfDrawRectangle_t *r)
{
    const QRectF p = prostokat(r->TL, r->BR);
    QPainter &m = malarz(api, r->dc);
    // The corners' ellipses are width × height: their radii are halves.
    if (r->width > 0 && r->height > 0)
        m.drawRoundedRect(p, r->width / 2.0, r->height / 2.0);
    else
        m.drawRect(p);
}

void ipaRop(wmfAPI *api, wmfROP_Draw_t *r)
{
    QPainter &m = plotno(api)->malarz;
    const QRectF p = prostokat(r->TL, r->BR);
    switch (r->ROP) {
    case 0x00000042: m.fillRect(p, Qt::black); break;   // BLACKNESS
    case 0x00FF0062: m.fillRect(p, Qt::white); break;   // WHITENESS
    case 0x00AA0029: break;                            // the destination as it is
    default: m.fillRect(p, pedzel(api, r->dc)); break;  // PATCOPY and the like
    }
}

void ipaBitmapa(wmfAPI *api, wmfBMP_Draw_t *b)
{
    const QImage obraz = bitmapa(api, &b->bmp, b->crop.x, b->crop.y, b->crop.w, b->crop.h);
    if (obraz.isNull())
        return;
    const QRectF cel(punkt(b->pt), QSizeF(b->crop.w * b->pixel_width, b->crop.h * b->pixel_height));
    QPainter &m = plotno(api)->malarz;
    m.save();
    m.setRenderHint(QPainter::SmoothPixmapTransform);
    m.drawImage(cel.normalized(), obraz);
    m.restore();
}

void ipaBitmapaCzytaj(wmfAPI *api, wmfBMP_Read_t *b)
{
    wmf_ipa_bmp_read(api, b);
}

void ipaBitmapaZwolnij(wmfAPI *api, wmfBMP *b)
{
    wmf_ipa_bmp_free(api, b);
}

// The text of a record in the code page of its font's character set.
QString tekstWmf(const char *s, const wmfFont *f)
{
    const QByteArray bajty(s);
    const char *strona = "windows-1252";
    switch (f ? WMF_FONT_CHARSET(f) : 0) {
    case 238: strona = "windows-1250"; break;   // EASTEUROPE_CHARSET
    case 204: strona = "windows-1251"; break;   // RUSSIAN_CHARSET
    case 161: strona = "windows-1253"; break;   // GREEK_CHARSET
    case 162: strona = "windows-1254"; break;   // TURKISH_CHARSET
    case 186: strona = "windows-1257"; break;   // BALTIC_CHARSET
    default: break;
    }
    QStringDecoder dekoder(strona);
    if (!dekoder.isValid())
        return QString::fromLatin1(bajty);
    return dekoder.decode(bajty);
}

void ipaTekst(wmfAPI *api, wmfDrawText_t *t)
{
    if (!t->str || !*t->str)
        return;
    Plotno *p = plotno(api);
    QPainter &m = p->malarz;
    const wmfFont *f = WMF_DC_FONT(t->dc);
    const double wysokosc = std::abs(t->font_height) * std::abs(p->naObraz.m22());
    if (!(wysokosc >= 1.0) || wysokosc > 10000)
        return;
    m.save();
    // The background box of opaque text is Qt's, around the letters Qt
    // draws (the box libwmf measures with its own fonts is narrower); the
    // mode is the text's own, not that of the shape drawn before.
    m.setBackgroundMode(WMF_DC_OPAQUE(t->dc) ? Qt::OpaqueMode : Qt::TransparentMode);
    m.setBackground(kolor(WMF_DC_BACKGROUND(t->dc)));
    // The text in pixels: its font of the device's size, turned by the
    // font's escapement about its start on the base line.
    const QPointF start = p->naObraz.map(punkt(t->pt));
    m.resetTransform();
    QFont font(f && WMF_FONT_NAME(f) ? QString::fromLatin1(WMF_FONT_NAME(f)) : QStringLiteral("Liberation Sans"));
    font.setPixelSize(std::max(1, int(std::lround(wysokosc))));
    if (f) {
        font.setWeight(QFont::Weight(std::clamp(int(WMF_FONT_WEIGHT(f)), 1, 1000)));
        font.setItalic(WMF_FONT_ITALIC(f));
        font.setUnderline(WMF_TEXT_UNDERLINE(f));
        font.setStrikeOut(WMF_TEXT_STRIKEOUT(f));
    }
    m.setFont(font);
    m.setPen(kolor(WMF_DC_TEXTCOLOR(t->dc)));
    m.translate(start);
    if (f && WMF_FONT_ESCAPEMENT(f))
        m.rotate(-WMF_FONT_ESCAPEMENT(f) / 10.0);
    m.drawText(QPointF(0, 0), tekstWmf(t->str, f));
    m.restore();
}

void ipaDane(wmfAPI *, wmfUserData_t *) {}

void ipaRegionRamka(wmfAPI *api, wmfPolyRectangle_t *r)
{
    QPainter &m = plotno(api)->malarz;
    const QBrush b = pedzel(api, r->dc);
    for (unsigned i = 0; i < r->count; ++i) {
        const QRectF p = prostokat(r->TL[i], r->BR[i]);
        m.fillRect(QRectF(p.left(), p.top(), p.width(), r->height), b);
        m.fillRect(QRectF(p.left(), p.bottom() - r->height, p.width(), r->height), b);
        m.fillRect(QRectF(p.left(), p.top(), r->width, p.height()), b);
        m.fillRect(QRectF(p.right() - r->width, p.top(), r->width, p.height()), b);
    }
}

void ipaRegionMaluj(wmfAPI *api, wmfPolyRectangle_t *r)
{
    QPainter &m = plotno(api)->malarz;
    const QBrush b = pedzel(api, r->dc);
    for (unsigned i = 0; i < r->count; ++i)
        m.fillRect(prostokat(r->TL[i], r->BR[i]), b);
}

void ipaRegionObetnij(wmfAPI *api, wmfPolyRectangle_t *r)
{
    QPainter &m = plotno(api)->malarz;
    if (r->count == 0) {
        m.setClipping(false);
        return;
    }
    QPainterPath obszar;
    for (unsigned i = 0; i < r->count; ++i)
        obszar.addRect(prostokat(r->TL[i], r->BR[i]));
    m.setClipPath(obszar);
}

// The drawing layer handed to libwmf (WMF_OPT_FUNCTION).
void warstwaQt(wmfAPI *api)
{
    auto *f = static_cast<wmfFunctionReference *>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    if (!f) {
        api->err = wmf_E_InsMem;
        return;
    }
    *f = wmfFunctionReference{};
    f->device_open = ipaOtworz;
    f->device_close = ipaZamknij;
    f->device_begin = ipaPoczatek;
    f->device_end = ipaKoniec;
    f->flood_interior = ipaZalew;
    f->flood_exterior = ipaZalew;
    f->draw_pixel = ipaPiksel;
    f->draw_pie = ipaWycinek;
    f->draw_chord = ipaCieciwa;
    f->draw_arc = ipaLuk;
    f->draw_ellipse = ipaElipsa;
    f->draw_line = ipaLinia;
    f->poly_line = ipaLamana;
    f->draw_polygon = ipaWielokat;
    f->draw_polypolygon = ipaWielokaty;
    f->draw_rectangle = ipaProstokat;
    f->rop_draw = ipaRop;
    f->bmp_draw = ipaBitmapa;
    f->bmp_read = ipaBitmapaCzytaj;
    f->bmp_free = ipaBitmapaZwolnij;
    f->draw_text = ipaTekst;
    f->udata_init = ipaDane;
    f->udata_copy = ipaDane;
    f->udata_set = ipaDane;
    f->udata_free = ipaDane;
    f->region_frame = ipaRegionRamka;
    f->region_paint = ipaRegionMaluj;
    f->region_clip = ipaRegionObetnij;
    api->function_reference = f;
}

// The frame of a metafile: where its picture lies in the player's device
// units, and the picture's shape.
struct Ramka {
    QRectF urzadzenie;
    QSizeF ksztalt;
};

// A placeable file's frame is its bounding box (the player counts points
// from its corner). In a file without that header it is the window its
// first records set: in MM_TEXT one device unit to a unit of the window,
// from the window's origin; in the isotropic and anisotropic modes the
// viewport's extent, or without one the player's square of 1024 units,
// while the picture keeps the window's shape (the isotropic mode's one
// scale). None when the records set no window before they draw, or map
// it in another mode: the picture is then what they draw.
std::optional<Ramka> ramkaPliku(const QByteArray &b)
{
    const auto slowo = [&b](qsizetype at) { return qFromLittleEndian<qint16>(b.constData() + at); };
    if (b.size() >= 22 && qFromLittleEndian<quint32>(b.constData()) == 0x9AC6CDD7) {
        const double cal = qFromLittleEndian<quint16>(b.constData() + 14);
        if (cal <= 0)
            return std::nullopt;
        const double w = std::abs(double(slowo(10)) - slowo(6)) * 72.0 / cal;
        const double h = std::abs(double(slowo(12)) - slowo(8)) * 72.0 / cal;
        return Ramka{QRectF(0, 0, w, h), QSizeF(w, h)};
    }
    int tryb = 1;   // MM_TEXT
    double ow = 0, oh = 0, ww = 0, wh = 0;
    qsizetype at = 18;
    for (int n = 0; n < 64 && at + 6 <= b.size(); ++n) {
        const qint64 rozmiar = qint64(qFromLittleEndian<quint32>(b.constData() + at)) * 2;
        const quint16 funkcja = qFromLittleEndian<quint16>(b.constData() + at + 4);
        if (rozmiar < 6 || at + rozmiar > b.size() || funkcja == 0)
            break;
        if (funkcja == 0x0103 && rozmiar >= 8)            // SETMAPMODE
            tryb = slowo(at + 6);
        else if (funkcja == 0x020C && rozmiar >= 10)      // SETWINDOWEXT y, x
            oh = slowo(at + 6), ow = slowo(at + 8);
        else if (funkcja == 0x020E && rozmiar >= 10)      // SETVIEWPORTEXT y, x
            wh = slowo(at + 6), ww = slowo(at + 8);
        else if (funkcja != 0x020B && funkcja != 0x020D && funkcja != 0x0104 && funkcja != 0x0102
                 && funkcja != 0x0106 && funkcja != 0x0107)
            break;   // the first record that is not a setting of the context
        at += rozmiar;
    }
    if (ow == 0 || oh == 0)
        return std::nullopt;
    const auto prostokat = [](double w, double h) { return QRectF(QPointF(0, 0), QPointF(w, h)).normalized(); };
    if (tryb == 1)
        return Ramka{prostokat(ow, oh), QSizeF(std::abs(ow), std::abs(oh))};
    if (tryb != 7 && tryb != 8)
        return std::nullopt;
    QSizeF ksztalt(std::abs(ow), std::abs(oh));
    if (ww == 0 || wh == 0)
        return Ramka{prostokat(ow < 0 ? -1024 : 1024, oh < 0 ? -1024 : 1024), ksztalt};
    if (tryb == 8)
        ksztalt = QSizeF(std::abs(ww), std::abs(wh));
    return Ramka{prostokat(ww, wh), ksztalt};
}

// The metafile drawn into a picture whose longer side is kWmfBok pixels,
// on white; null when libwmf cannot read it. The picture has the shape of
// the file's frame (ramkaPliku), or of what its records draw when they
// set none.
QImage wmfNarysuj(const QByteArray &bytes)
{
    wmfAPI *api = nullptr;
    wmfAPI_Options opcje{};
    opcje.function = warstwaQt;
    // Damaged records are skipped as far as the library can; its own
    // messages stay off the standard error stream.
    const unsigned long flagi = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flagi, &opcje) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    Plotno plotno;
    api->device_data = &plotno;
    QImage obraz;
    QByteArray dane = bytes;   // libwmf reads from memory it may not change, but takes no const pointer
    wmfD_Rect ramka{};
    if (wmf_mem_open(api, reinterpret_cast<unsigned char *>(dane.data()), long(dane.size())) == wmf_E_None) {
        if (wmf_scan(api, 0, &ramka) == wmf_E_None) {
            const std::optional<Ramka> f = ramkaPliku(bytes);
            const QRectF r = f && !f->urzadzenie.isEmpty()
                ? f->urzadzenie
                : QRectF(QPointF(ramka.TL.x, ramka.TL.y), QPointF(ramka.BR.x, ramka.BR.y));
            const double fw = r.width(), fh = r.height();
            const double w = f ? f->ksztalt.width() : fw, h = f ? f->ksztalt.height() : fh;
            if (std::isfinite(fw) && std::isfinite(fh) && fw > 0 && fh > 0 && w > 0 && h > 0) {
                const double skala = double(kWmfBok) / std::max(w, h);
                const int pw = std::max(1, int(std::lround(w * skala)));
                const int ph = std::max(1, int(std::lround(h * skala)));
                plotno.obraz = QImage(pw, ph, QImage::Format_RGB32);
                plotno.obraz.fill(Qt::white);
                plotno.naObraz = QTransform::fromTranslate(-r.left(), -r.top()) * QTransform::fromScale(pw / fw, ph / fh);
                plotno.skala = std::min(pw / fw, ph / fh);
                plotno.malarz.begin(&plotno.obraz);
                plotno.malarz.setRenderHint(QPainter::Antialiasing);
                plotno.malarz.setTransform(plotno.naObraz);
                const bool gra = wmf_play(api, 0, &ramka) == wmf_E_None;
                plotno.malarz.end();
                if (gra)
                    obraz = plotno.obraz;
            }
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return obraz;
}

// A picture Qt's readers know, read within the pixel limit and, when
// larger than kNajdluzszyBok, scaled down to it. The reader's allocation
// limit is the limit's pixels in the picture's own depth as the reader
// decodes it: a 16-bit picture (8 bytes a pixel) of 36 megapixels is read
// whole, as one of 8 bits is. Only a reader that
// scales while it decodes (JPEG: a fraction of the blocks' coefficients)
// is asked for the smaller size, which also spares it the work; every
// other picture is read whole and made 32-bit before it is scaled, so that
// neither a palette picture (scaled, it would come back in another
// palette) nor a 16-bit one (scaled in 64-bit pixels) is scaled as read.
QImage rasterNarysuj(const QByteArray &bytes, bool *zaDuzo)
{
    QByteArray dane = bytes;
    QBuffer bufor(&dane);
    bufor.open(QIODevice::ReadOnly);
    QImageReader czytnik(&bufor);
    czytnik.setAutoTransform(true);
    const QSize rozmiar = czytnik.size();
    // No more pixels than the reader's limit holds in 32 bits, however the
    // file packs them (a palette, a JPEG decoded smaller): the picture is
    // made 32-bit whole below, and a file that claims more is not a logo.
    if (rozmiar.isValid() && qint64(rozmiar.width()) * rozmiar.height() * 4 > qint64(kLimitCzytnikaMb) << 20) {
        *zaDuzo = true;
        return {};
    }
    if (rozmiar.isValid()) {
        const QImage::Format format = czytnik.imageFormat();
        const int bajty = format == QImage::Format_Invalid ? 4 : std::max(4, QImage::toPixelFormat(format).bitsPerPixel() / 8);
        const qint64 mb = ((qint64(rozmiar.width()) * rozmiar.height() * bajty) >> 20) + 1;
        QImageReader::setAllocationLimit(int(std::clamp<qint64>(mb, kLimitCzytnikaMb, qint64(kLimitCzytnikaMb) * 2)));
    }
    if (rozmiar.isValid() && std::max(rozmiar.width(), rozmiar.height()) > kNajdluzszyBok
        && czytnik.format() == "jpeg" && czytnik.supportsOption(QImageIOHandler::ScaledSize))
        czytnik.setScaledSize(rozmiar.scaled(kNajdluzszyBok, kNajdluzszyBok, Qt::KeepAspectRatio));
    QImage obraz = czytnik.read();
    if (obraz.isNull())
        return {};
    const bool przezroczysty = obraz.hasAlphaChannel();
    obraz.convertTo(przezroczysty ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (obraz.isNull())
        return {};
    if (std::max(obraz.width(), obraz.height()) > kNajdluzszyBok)
        obraz = obraz.scaled(kNajdluzszyBok, kNajdluzszyBok, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!przezroczysty)
        return obraz;
    // A transparent logo lies on white, as on the page it is printed on.
    QImage naBialym(obraz.size(), QImage::Format_RGB32);
    if (naBialym.isNull())
        return {};
    naBialym.fill(Qt::white);
    QPainter(&naBialym).drawImage(0, 0, obraz);
    return naBialym;
}

} // namespace

QImage Narysuj(const QByteArray &bytes, bool *zaDuzo)
{
    bool wiecej = false;
    if (!zaDuzo)
        zaDuzo = &wiecej;
    *zaDuzo = false;
    QImageReader::setAllocationLimit(kLimitCzytnikaMb);
    if (bytes.isEmpty())
        return {};
    if (WmfDlugosc(bytes) > 0)
        return wmfNarysuj(bytes);
    return rasterNarysuj(bytes, zaDuzo);
}

} // namespace platform::rysownik
