/*
 * Turns report objects into painter calls at twip coordinates. Fonts, pens and text flags are
 * derived from an object's fields by small helpers, and the drawing functions share them. A box is
 * painted in two steps, first its shadow and fill and later its frame, so that other objects can
 * lie between the two. The functions keep no state of their own, but they leave the pen, brush and
 * font they set on the painter, so each sets what it needs before it strokes or writes.
 */
#include "platform/report/reportpaint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// How far a line of text that does not fit its box is condensed before it is
// cut (its width times this at the least).
constexpr qreal kSciesnienie = 0.8;

Qt::PenStyle penStyle(int style)
{
    // A double line has no pen style of its own: it falls to the solid pen, and drawShape adds the
    // second stroke beside the first.
    switch (style) {
    case LineDash: return Qt::DashLine;
    case LineDot: return Qt::DotLine;
    case LineNone: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

} // namespace

// An 8-point font gets a pixel size of 8 * 20 = 160. The lower bound of 1 is needed because Qt
// refuses a pixel size of zero or less.
QFont fontOf(const ReportObject &o)
{
    QFont f(o.fontFamily);
    // Positions are twips, so the font's pixel is a twip: 20 per point.
    f.setPixelSize(std::max(1, int(std::lround(o.fontSize * 20.0))));
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The key must cover every attribute fontOf reads, or two different fonts would share one cached
// entry. Bold 8-point text gives "Liberation Sans|8|b--".
QString fontKey(const ReportObject &o)
{
    return o.fontFamily + QLatin1Char('|') + QString::number(o.fontSize) + QLatin1Char('|')
           + QLatin1Char(o.bold ? 'b' : '-') + QLatin1Char(o.italic ? 'i' : '-')
           + QLatin1Char(o.underline ? 'u' : '-');
}

QPen penOf(int style, const QColor &color, int thickness)
{
    QPen pen(color);
    pen.setStyle(penStyle(style));
    // A thickness of 0 becomes 10 twips, half a point. Passing 0 on would give Qt's cosmetic pen,
    // one device pixel wide at any scale.
    pen.setWidthF(thickness > 0 ? thickness : 10.0);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Measuring and drawing must use the same flags, otherwise wrapped text could break into other
// lines than the height was computed for.
int textFlags(const ReportObject &o)
{
    int f = int(o.alignment);
    if (o.canGrow)
        f |= Qt::TextWordWrap;
    return f;
}

void drawBoxFill(QPainter *painter, const ReportObject &o, const QRectF &rect, int grown)
{
    if (o.kind != ObjectKind::Box)
        return;
    QRectF r = rect;
    r.setHeight(r.height() + grown);
    // The shadow goes first, shifted 60 twips right and down, so an opaque fill leaves only a
    // strip of it at those two edges.
    if (o.dropShadow)
        painter->fillRect(r.translated(60, 60), QColor(128, 128, 128));
    if (o.fillColor.isValid())
        painter->fillRect(r, o.fillColor);
}

// The result tells whether the kind was handled here, not whether anything was painted: a line
// without style or an empty picture still returns true.
bool drawShape(QPainter *painter, const ReportObject &o, const QRectF &rect, int grown, const QImage &logo,
               const QStringList &logoObjects)
{
    switch (o.kind) {
    case ObjectKind::Line: {
        if (o.lineStyle == LineNone)
            return true;
        painter->setPen(penOf(o.lineStyle, o.lineColor, o.lineThickness));
        // Width 0 alone makes a line vertical. Only a vertical line uses the height and lengthens
        // with the section; a horizontal one stays at the top of its rectangle.
        const bool vertical = o.width == 0;
        const QLineF l = vertical ? QLineF(rect.left(), rect.top(), rect.left(), rect.top() + o.height + grown)
                                  : QLineF(rect.left(), rect.top(), rect.right(), rect.top());
        painter->drawLine(l);
        if (o.lineStyle == LineDouble)
            painter->drawLine(vertical ? l.translated(30, 0) : l.translated(0, 30));
        return true;
    }
    case ObjectKind::Box: {
        QRectF r = rect;
        r.setHeight(r.height() + grown);
        if (o.lineStyle != LineNone) {
            painter->setPen(penOf(o.lineStyle, o.lineColor, o.lineThickness));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
            // The second frame lies 30 twips inside the first, so a double box never exceeds its
            // designed outline.
            if (o.lineStyle == LineDouble)
                painter->drawRect(r.adjusted(30, 30, -30, -30));
        }
        return true;
    }
    case ObjectKind::Picture: {
        QImage img = (!logo.isNull() && logoObjects.contains(o.name)) ? logo : o.picture;
        if (img.isNull() || o.width <= 0 || o.height <= 0)
            return true;
        // The picture keeps its proportions and sits in the top left corner: 400 by 200 pixels in
        // a square of 2000 twips is drawn 2000 by 1000.
        QSizeF sz = QSizeF(img.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        painter->drawImage(QRectF(rect.topLeft(), sz), img);
        // A picture has one frame for all four sides, in the highest style number set on any side,
        // and it follows the scaled picture, not the designed rectangle.
        const int frame = std::max({o.borderLeft, o.borderTop, o.borderRight, o.borderBottom});
        if (frame != LineNone) {
            painter->setPen(penOf(frame, o.borderColor, 0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(rect.topLeft(), sz));
        }
        return true;
    }
    case ObjectKind::Text:
    case ObjectKind::Field: break;
    }
    return false;
}

void drawText(QPainter *painter, const ReportObject &o, QRectF r, const QString &t, const QFont &font,
              const QFontMetricsF &fm)
{
        // A framed text keeps off its frame.
        const QRectF r0 = r;
        if (o.borderLeft != LineNone || o.borderRight != LineNone)
            r.adjust(40, 0, -40, 0);
        painter->setFont(font);
        painter->setPen(o.textColor);
        // Character boxes take precedence over canGrow, and both over the single condensed line.
        // The boxes are measured on r0, because the inset for a frame would shift them off the
        // printed form.
        if (o.characterSpacing > 0) {
            // One character in each box of the form, centred in it; the
            // right-aligned text fills the last boxes.
            const QString line = t.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
            // A width of 1200 with a spacing of 240 gives 5 boxes. Right-aligned "123" then starts
            // at box 2 and fills boxes 2 to 4; characters beyond the last box are dropped.
            const int boxes = std::max(1, int(r0.width() / o.characterSpacing));
            const int n = std::min(int(line.size()), boxes);
            const int first = (o.alignment & Qt::AlignRight) ? boxes - n : 0;
            const qreal base = r0.top() + (r0.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
            for (int k = 0; k < n; ++k) {
                const QString ch(line.at(k));
                const qreal x = r0.left() + (first + k) * o.characterSpacing
                                + (o.characterSpacing - fm.horizontalAdvance(ch)) / 2;
                painter->drawText(QPointF(x, base), ch);
            }
        } else if (o.canGrow) {
            painter->drawText(r, textFlags(o), t);
        } else {
            QString line = t;
            const qsizetype nl = line.indexOf(QLatin1Char('\n'));
            if (nl >= 0)
                line = line.left(nl).remove(QLatin1Char('\r'));
            qreal advance = fm.horizontalAdvance(line);
            // A line a little too long for its box is drawn condensed
            // (down to kSciesnienie of its width) rather than cut; a
            // longer one is condensed that much and cut.
            qreal scale = 1;
            // In a box 1000 wide, a line of 1100 is scaled by 0.91 and stays whole. One of 1500
            // stops at 0.8, still needs 1200, and is elided to 1250 so that it fits once scaled.
            if (advance > r.width()) {
                scale = std::max(kSciesnienie, r.width() / advance);
                // The half twip absorbs rounding, so a line scaled exactly to the box width is not
                // elided.
                if (advance * scale > r.width() + 0.5) {
                    line = fm.elidedText(line, Qt::ElideRight, r.width() / scale);
                    advance = fm.horizontalAdvance(line);
                }
                // From here on this is the width as drawn, which the right and centre alignment
                // below rely on.
                advance *= scale;
            }
            // A line of text stays within its box, placed by its
            // alignment and drawn at its base line (no layout pass).
            qreal x = r.left();
            if (o.alignment & Qt::AlignRight)
                x = r.right() - advance;
            else if (o.alignment & Qt::AlignHCenter)
                x = r.left() + (r.width() - advance) / 2;
            qreal base = r.top() + fm.ascent();
            if (o.alignment & Qt::AlignBottom)
                base = r.bottom() - fm.descent();
            else if (o.alignment & Qt::AlignVCenter)
                base = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
            // The origin moves to the start of the base line before scaling, so only the glyphs
            // shrink horizontally and the position holds. The restore keeps the scale from
            // reaching later objects.
            if (scale < 1) {
                painter->save();
                painter->translate(x, base);
                painter->scale(scale, 1);
                painter->drawText(QPointF(0, 0), line);
                painter->restore();
            } else {
                painter->drawText(QPointF(x, base), line);
            }
        }
        r = r0;
}

void drawBorders(QPainter *painter, const ReportObject &o, const QRectF &r)
{
    // Each side has its own style, while the colour and the default pen width are common to all
    // four.
    auto border = [&](int style, QLineF l) {
        if (style == LineNone)
            return;
        painter->setPen(penOf(style, o.borderColor, 0));
        painter->drawLine(l);
    };
    border(o.borderTop, QLineF(r.topLeft(), r.topRight()));
    border(o.borderBottom, QLineF(r.bottomLeft(), r.bottomRight()));
    border(o.borderLeft, QLineF(r.topLeft(), r.bottomLeft()));
    border(o.borderRight, QLineF(r.topRight(), r.bottomRight()));
}

} // namespace platform::report
