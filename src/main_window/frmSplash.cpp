/*
 * Puts up a fixed-size, frameless window in the middle of the primary screen and draws its picture
 * by hand. The constructor sets the size first, because the centring depends on it, and leaves the
 * version text to a child label. paintEvent draws the band, names, icon and frame beneath that
 * label. Both place things in twips turned into pixels, so a change of layout in one has to be
 * matched in the other.
 */
#include "main_window/frmSplash.h"

#include "core/programsettings.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/toolicons.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace main_window {

using forms_common::TwipsToPixels;

frmSplash::frmSplash(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing deletes the object, so it must be created with new, and a plain pointer kept to it
    // dangles once a click has closed it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsToPixels(6705), TwipsToPixels(3615));
    lblWersja = new QLabel(this);
    lblWersja->setObjectName(QStringLiteral("lblWersja"));
    lblWersja->setGeometry(TwipsToPixels(4260) - 20, TwipsToPixels(300), TwipsToPixels(2160) + 10, TwipsToPixels(225) + 4);
    lblWersja->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = font();
    f.setPointSizeF(9.75);
    f.setBold(true);
    lblWersja->setFont(f);
    lblWersja->setAttribute(Qt::WA_TranslucentBackground);
    lblWersja->setText(QStringLiteral("Wersja ") + core::ProgramWersja());
    // The window's own centre is subtracted from the screen's, which gives the top left corner.
    // Without a primary screen the position is left to the window system.
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    forms_common::FormLoaded(this);
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    // The suite's band on the left, the program's mark and name.
    const QRect band(TwipsToPixels(240), TwipsToPixels(180), TwipsToPixels(3150), TwipsToPixels(1485));
    QLinearGradient g(band.topLeft(), band.bottomRight());
    g.setColorAt(0, QColor(0x2f, 0x5f, 0xa8));
    g.setColorAt(1, QColor(0x1d, 0x3c, 0x6e));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(band, 8, 8);
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // Cutting 18 pixels off the bottom lifts the vertically centred title by 9, which leaves room
    // for the smaller line below it.
    p.drawText(band.adjusted(16, 0, 0, -18), Qt::AlignLeft | Qt::AlignVCenter, core::ProgramTytul());
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.drawText(band.adjusted(18, 0, 0, -10), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Kasa i bank"));
    const QRect logo(TwipsToPixels(3420) + 30, TwipsToPixels(390) + 25, 120, 120);
    p.drawPixmap(logo, ProgramIcon().pixmap(128, 128));
    const QRect line(TwipsToPixels(240), TwipsToPixels(1560) + 50, TwipsToPixels(6705) - 2 * TwipsToPixels(240), 2);
    p.fillRect(line, QColor(0xd9, 0xa4, 0x1e));
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(TwipsToPixels(240), TwipsToPixels(2850) - 6, 300, 34), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Wolvar Software\nProgram dla małej firmy"));
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(Qt::NoBrush);
    // An outline reaches one pixel past the rectangle's width and height, so without the -1 its
    // right and bottom edges would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmSplash::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

} // namespace main_window
