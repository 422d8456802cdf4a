/*
 * Paints the tool bar and program icons at run time. A requested name is checked against a fixed
 * list, then rendered at several sizes in a normal and a disabled form, and the pixmaps are
 * gathered in one icon. The pictures are laid out on a 32 by 32 grid and the painter's scale fits
 * them to the wanted size, so the coordinates stay the same for any size. The shape helpers share
 * one painter and leave their pen and brush set on it.
 */
#include "main_window/toolicons.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace main_window {

namespace {

// Side of the grid that the coordinates in draw() refer to. Raising it alone would shrink the
// pictures towards the top left corner.
constexpr int kSize = 32;

const QColor kInk(0x30, 0x30, 0x38);
const QColor kPaper(0xfb, 0xfb, 0xf6);
const QColor kGreen(0x2e, 0x8b, 0x57);
const QColor kBlue(0x2f, 0x5f, 0xa8);
const QColor kGold(0xd9, 0xa4, 0x1e);
const QColor kRed(0xb8, 0x3b, 0x3b);

// The width is in grid units, so 1.6 becomes 0.8 pixels in the 16 pixel icon. Round caps let
// strokes that share an end point, as in the arrow heads, meet without a notch.
QPen pen(const QColor &c, qreal w = 1.6)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Replaces the painter's pen and brush, so a branch that goes on drawing in other colours must set
// them again afterwards.
void paper(QPainter &p, const QRectF &r)
{
    p.setPen(pen(kInk, 1.3));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// Row i lies at y + i * step: y 8, n 3 and step 4 give rows at 8, 12 and 16.
void lines(QPainter &p, qreal x0, qreal x1, qreal y, int n, qreal step)
{
    p.setPen(pen(QColor(0x80, 0x80, 0x88), 1.2));
    for (int i = 0; i < n; ++i)
        p.drawLine(QPointF(x0, y + i * step), QPointF(x1, y + i * step));
}

// Both ellipses are filled, so the inner ring has to come second or the outer disc would cover it.
void coin(QPainter &p, const QPointF &c, qreal r)
{
    p.setPen(pen(QColor(0x8a, 0x64, 0x10), 1.2));
    p.setBrush(kGold);
    p.drawEllipse(c, r, r);
    p.drawEllipse(c, r * 0.55, r * 0.55);
}

// Later shapes cover earlier ones, so the order of calls inside a branch is part of the picture. A
// new name needs both a branch here and an entry in the list of ToolIcon().
void draw(QPainter &p, const QString &name)
{
    if (name == QLatin1String("kasa")) {
        // A cash box with a banknote and coins.
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0x9e, 0xc9, 0xa8));
        p.drawRoundedRect(QRectF(3, 9, 26, 14), 2, 2);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(16, 16), 4, 4);
        coin(p, {8, 25}, 4.5);
        coin(p, {15, 26}, 4.5);
    } else if (name == QLatin1String("raporty")) {
        paper(p, QRectF(6, 3, 20, 26));
        lines(p, 9, 23, 8, 3, 4);
        p.setPen(pen(kGreen, 2));
        p.drawLine(QPointF(9, 24), QPointF(23, 24));
        coin(p, {23, 24}, 4);
    } else if (name == QLatin1String("drukuj")) {
        paper(p, QRectF(9, 3, 14, 10));
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0xb8, 0xbc, 0xc4));
        // The body starts at y 12 and hides the lower edge of the first sheet, which ends at 13;
        // the second sheet is then laid over the body.
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        paper(p, QRectF(8, 19, 16, 10));
        lines(p, 10, 22, 23, 2, 3);
        p.setBrush(kGreen);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(25, 16), 1.4, 1.4);
    } else if (name == QLatin1String("bank")) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0xc9, 0xd6, 0xea));
        QPainterPath roof;
        roof.moveTo(3, 11);
        roof.lineTo(16, 3);
        roof.lineTo(29, 11);
        roof.closeSubpath();
        p.drawPath(roof);
        p.setBrush(kPaper);
        // Columns start at x 6, 12, 18 and 24, so the last ends at 27, inside the roof's 3 to 29.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(6 + i * 6, 13, 3, 11));
        p.setBrush(kBlue);
        p.drawRect(QRectF(3, 25, 26, 4));
    } else if (name == QLatin1String("operacje")) {
        paper(p, QRectF(4, 3, 18, 24));
        lines(p, 7, 19, 8, 4, 4);
        p.setPen(pen(kBlue, 2.2));
        p.drawLine(QPointF(15, 22), QPointF(28, 22));
        p.drawLine(QPointF(24, 18), QPointF(28, 22));
        p.drawLine(QPointF(24, 26), QPointF(28, 22));
    } else if (name == QLatin1String("przelewy")) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 8, 22, 16));
        p.drawLine(QPointF(3, 8), QPointF(14, 17));
        p.drawLine(QPointF(25, 8), QPointF(14, 17));
        p.setPen(pen(kGreen, 2.4));
        p.drawLine(QPointF(18, 27), QPointF(29, 27));
        p.drawLine(QPointF(25, 23), QPointF(29, 27));
        p.drawLine(QPointF(25, 31), QPointF(29, 27));
    } else if (name == QLatin1String("rozrachunki")) {
        // Scales.
        p.setPen(pen(kInk, 1.6));
        p.drawLine(QPointF(16, 5), QPointF(16, 27));
        p.drawLine(QPointF(5, 9), QPointF(27, 9));
        p.drawLine(QPointF(10, 28), QPointF(22, 28));
        p.setBrush(kGold);
        QPainterPath left;
        left.moveTo(2, 18);
        // Starts at the left point (2, 18) and sweeps through the bottom to (12, 18); closing the
        // path gives a bowl with a flat top. The copy shifted by 18 spans 20 to 30, where the
        // right cords end.
        left.arcTo(QRectF(2, 13, 10, 10), 180, 180);
        left.closeSubpath();
        QPainterPath right = left.translated(18, 0);
        p.drawPath(left);
        p.drawPath(right);
        p.drawLine(QPointF(5, 9), QPointF(2, 18));
        p.drawLine(QPointF(5, 9), QPointF(12, 18));
        p.drawLine(QPointF(27, 9), QPointF(20, 18));
        p.drawLine(QPointF(27, 9), QPointF(30, 18));
    } else if (name == QLatin1String("kontrahenci")) {
        p.setPen(pen(kInk, 1.2));
        p.setBrush(QColor(0x9c, 0xb4, 0xd8));
        // The blue figure comes first so that the one in front overlaps it.
        p.drawEllipse(QPointF(20, 10), 5, 5);
        p.drawRoundedRect(QRectF(12, 16, 16, 12), 6, 6);
        p.setBrush(QColor(0xe3, 0xb0, 0x7a));
        p.drawEllipse(QPointF(11, 12), 5, 5);
        p.drawRoundedRect(QRectF(3, 18, 16, 12), 6, 6);
    } else if (name == QLatin1String("sumuj")) {
        paper(p, QRectF(4, 3, 24, 26));
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kBlue);
        p.drawText(QRectF(4, 3, 24, 26), Qt::AlignCenter, QString(QChar(0x03A3)));
    } else if (name == QLatin1String("filtr")) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0x7d, 0xa7, 0xd9));
        QPainterPath funnel;
        funnel.moveTo(3, 5);
        funnel.lineTo(29, 5);
        funnel.lineTo(19, 17);
        funnel.lineTo(19, 27);
        funnel.lineTo(13, 30);
        funnel.lineTo(13, 17);
        funnel.closeSubpath();
        p.drawPath(funnel);
    } else if (name == QLatin1String("program")) {
        p.setPen(pen(kInk, 1.2));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
        coin(p, {16, 16}, 9);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x5a, 0x40, 0x05));
        p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("P"));
    } else {
        // Reached only by a name that is in ToolIcon()'s list but has no branch above.
        p.setPen(pen(kRed));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
    }
}

QPixmap render(const QString &name, int size, bool disabled)
{
    // Alpha is not premultiplied in this format, so the loop below can change grey and alpha
    // independently.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are edited and the image is
        // converted.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / qreal(kSize), size / qreal(kSize));
        draw(p, name);
    }
    if (disabled) {
        // A disabled button's picture is grey and faint as a whole, so that
        // the grey pictures (printer, sum, filter) do not look enabled.
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = QColor::fromRgba(line[x]);
                // Maps brightness 0 to 255 onto 150 to 255: kInk has grey 49, giving 150 + 20 =
                // 170. Alpha falls to three fifths, so an opaque 255 becomes 153.
                const int grey = 150 + qGray(c.rgb()) * 105 / 255;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 3 / 5);
            }
        }
    }
    return QPixmap::fromImage(img);
}

} // namespace

QIcon ToolIcon(const QString &name)
{
    static const QStringList known{QStringLiteral("kasa"), QStringLiteral("raporty"), QStringLiteral("drukuj"),
                                   QStringLiteral("bank"), QStringLiteral("operacje"), QStringLiteral("przelewy"),
                                   QStringLiteral("rozrachunki"), QStringLiteral("kontrahenci"),
                                   QStringLiteral("sumuj"), QStringLiteral("filtr"), QStringLiteral("program")};
    if (!known.contains(name))
        return {};
    QIcon icon;
    // Disabled pixmaps are supplied explicitly so that Qt does not derive its own from the normal
    // ones.
    for (int size : {16, 24, 32, 48}) {
        icon.addPixmap(render(name, size, false), QIcon::Normal);
        icon.addPixmap(render(name, size, true), QIcon::Disabled);
    }
    return icon;
}

QIcon ProgramIcon() { return ToolIcon(QStringLiteral("program")); }

} // namespace main_window
