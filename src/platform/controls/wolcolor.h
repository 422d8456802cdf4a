#pragma once

#include "platform/controls/datacontrol.h"

#include <QColor>
#include <QToolButton>

class QPalette;

namespace platform::controls {

// Colour numbers as settings and report styles keep them: RGB as 0x00BBGGRR
// (0 black, 16777215 white); a number with the top bit set (negative as a
// 32-bit integer, e.g. -2147483624 = 0x80000018) names a system colour by
// the index in its low byte, taken from the palette given.
QColor colorFromNumber(qint64 number, const QPalette &palette);
qint64 numberFromColor(const QColor &color);
bool isSystemColorNumber(qint64 number);

// A colour picker button: shows the chosen colour and drops down a menu of
// standard colours, "Inny kolor..." (any colour) and, where allowed, an
// automatic entry whose value is 1. Its value is the colour number.
// The change flag is set when the user picks a colour.
class WolColor : public QToolButton, public DataControl {
    Q_OBJECT

public:
    static constexpr qint64 kAutomatic = 1;

    explicit WolColor(QWidget *parent = nullptr);

    qint64 colorNumber() const { return m_number; }
    void setColorNumber(qint64 number);
    // The colour shown (a system colour resolved from the palette; the
    // automatic entry as the window-text colour).
    QColor color() const;

    void setAutomaticAllowed(bool allowed);
    bool automaticAllowed() const { return m_automaticAllowed; }

    Kind controlKind() const override { return Kind::Color; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return m_number; }
    void setDataValue(const QVariant &v) override;
    QString dataText() const override { return QString::number(m_number); }
    void setDataText(const QString &t) override { setDataValue(t); }
    void clearData() override {}

    // Picks a colour as the user does from the menu.
    void choose(qint64 number);

signals:
    void colorChanged();
    void userEdited();

protected:
    void notifyUserEdit() override { emit userEdited(); }
    void changeEvent(QEvent *event) override;

private:
    void buildMenu();
    void updateIcon();

    qint64 m_number = 0;
    bool m_automaticAllowed = false;
};

} // namespace platform::controls
