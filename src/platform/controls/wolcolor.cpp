/*
 * Shows a colour as a swatch on a tool button and lets the user pick another from a popup menu or
 * the colour dialog. The state is one number: a packed colour, a system colour index or the
 * automatic marker, resolved against the palette when it is drawn. User picks go through choose,
 * which stores the number and then marks the control edited; setColorNumber alone serves
 * programmed changes and leaves the flag as it was.
 */
#include "platform/controls/wolcolor.h"

#include <QColorDialog>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace platform::controls {

namespace {

// The system colour indices that settings use, as palette roles.
QColor systemColor(int index, const QPalette &p)
{
    // Several indices share a role (12 and 16 both give Dark), so a resolved colour cannot be
    // traced back to its index. Unlisted indices fall back to the window colour.
    switch (index) {
    case 4:  return p.color(QPalette::Window);            // menu
    case 5:  return p.color(QPalette::Base);              // window background
    case 6:  return p.color(QPalette::WindowText);        // window frame
    case 7:  return p.color(QPalette::WindowText);        // menu text
    case 8:  return p.color(QPalette::Text);              // window text
    case 12: return p.color(QPalette::Dark);              // application workspace
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);            // button face
    case 16: return p.color(QPalette::Dark);              // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text);   // grey text
    case 18: return p.color(QPalette::ButtonText);
    case 20: return p.color(QPalette::Light);
    case 21: return p.color(QPalette::Shadow);
    case 22: return p.color(QPalette::Midlight);
    case 23: return p.color(QPalette::ToolTipText);       // info text
    case 24: return p.color(QPalette::ToolTipBase);       // info background
    default: return p.color(QPalette::Window);
    }
}

struct NamedColor {
    const char *name;
    qint64 number;
};

// Standard colours, as colour numbers (0x00BBGGRR).
constexpr NamedColor kColors[] = {
    {"Czarny", 0x000000},      {"Biały", 0xFFFFFF},      {"Czerwony", 0x0000FF},
    {"Zielony", 0x008000},     {"Niebieski", 0xFF0000},  {"Żółty", 0x00FFFF},
    {"Granatowy", 0x800000},   {"Bordowy", 0x000080},    {"Oliwkowy", 0x008080},
    {"Fioletowy", 0x800080},   {"Morski", 0x808000},     {"Szary", 0x808080},
    {"Srebrny", 0xC0C0C0},     {"Limonkowy", 0x00FF00},  {"Purpurowy", 0xFF00FF},
    {"Turkusowy", 0xFFFF00},
};

QIcon swatch(const QColor &color)
{
    QPixmap pix(16, 12);
    pix.fill(color);
    QPainter painter(&pix);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel beyond the given size, hence the minus one: on 16 by
    // 12 it runs from 0 to 15 and 0 to 11. It also keeps a white swatch visible on a white menu.
    painter.drawRect(0, 0, pix.width() - 1, pix.height() - 1);
    return QIcon(pix);
}

} // namespace

bool isSystemColorNumber(qint64 number)
{
    // The top bit of the low 32 bits marks a system colour. The cast drops the upper half, so a
    // negative number works too: -2147483643 is 0x80000005, index 5.
    return (quint32(number) & 0x80000000u) != 0;
}

QColor colorFromNumber(qint64 number, const QPalette &palette)
{
    const quint32 n = quint32(number);
    if (n & 0x80000000u)
        return systemColor(int(n & 0xFFu), palette);
    // Red sits in the lowest byte, the reverse of the usual RRGGBB order: 0x0000FF gives pure red
    // and 0xFF0000 pure blue.
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

qint64 numberFromColor(const QColor &color)
{
    // Alpha is dropped and only the low 24 bits are filled, so the result can never be taken for a
    // system colour.
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

WolColor::WolColor(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(28, 12));
    buildMenu();
    updateIcon();
}

void WolColor::buildMenu()
{
    auto *menu = new QMenu(this);
    if (m_automaticAllowed) {
        QAction *a = menu->addAction(tr("Automatyczny"));
        connect(a, &QAction::triggered, this, [this] { choose(kAutomatic); });
        menu->addSeparator();
    }
    for (const NamedColor &c : kColors) {
        QAction *a = menu->addAction(swatch(colorFromNumber(c.number, palette())), QString::fromUtf8(c.name));
        const qint64 number = c.number;
        connect(a, &QAction::triggered, this, [this, number] { choose(number); });
    }
    menu->addSeparator();
    QAction *other = menu->addAction(tr("Inny kolor..."));
    connect(other, &QAction::triggered, this, [this] {
        const QColor c = QColorDialog::getColor(color(), this, tr("Kolor"));
        // A cancelled dialog returns an invalid colour; then the number and the change flag stay
        // as they were.
        if (c.isValid())
            choose(numberFromColor(c));
    });
    // The new menu is installed before the old one is deleted, so the button never holds a deleted
    // menu.
    QMenu *old = this->menu();
    setMenu(menu);
    delete old;
}

void WolColor::setAutomaticAllowed(bool allowed)
{
    if (allowed == m_automaticAllowed)
        return;
    m_automaticAllowed = allowed;
    buildMenu();
}

QColor WolColor::color() const
{
    // The marker means the text colour only while automatic is allowed; otherwise it is decoded
    // like any other number.
    if (m_number == kAutomatic && m_automaticAllowed)
        return palette().color(QPalette::Text);
    return colorFromNumber(m_number, palette());
}

void WolColor::setColorNumber(qint64 number)
{
    // An unchanged number stops here, so colorChanged is emitted only for a real change.
    if (number == m_number)
        return;
    m_number = number;
    updateIcon();
    emit colorChanged();
}

void WolColor::setDataValue(const QVariant &v)
{
    bool ok = false;
    // Reading through text accepts numbers and padded strings alike: " 255 " gives red. Null or
    // unreadable input becomes 0, black.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    setColorNumber(ok ? n : 0);
}

void WolColor::choose(qint64 number)
{
    // Picking the colour already set emits no colorChanged but still marks the control as edited.
    setColorNumber(number);
    markEdited();
}

void WolColor::updateIcon()
{
    setIcon(swatch(color()));
    setToolTip(m_number == kAutomatic && m_automaticAllowed ? tr("Automatyczny") : color().name());
}

void WolColor::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // System and automatic colours depend on the palette, so the swatch is redrawn while the
    // stored number stays the same.
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
}

} // namespace platform::controls
