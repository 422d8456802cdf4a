#pragma once

// Inside the report engine: drawing a page's objects with a painter at twip
// coordinates (report.cpp lays the page out and calls these).

#include "platform/report/reportdesign.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace platform::report {

// The font of a text or field object; positions are twips, so its pixel is a twip.
QFont fontOf(const ReportObject &o);
// One key per distinct font, for the fonts and metrics a pass keeps.
QString fontKey(const ReportObject &o);
QPen penOf(int style, const QColor &color, int thickness);
// The flags a text object is drawn and measured with.
int textFlags(const ReportObject &o);

// Draws the shadow and the fill of a box object in `rect`, `grown` twips
// taller than designed; nothing for other kinds. A section draws these
// first, under its pictures, lines and texts.
void drawBoxFill(QPainter *painter, const ReportObject &o, const QRectF &rect, int grown);
// Draws a line, a box's frame or a picture object in `rect`, `grown` twips
// taller than designed; a picture named in `logoObjects` shows `logo` when
// it is set. False for a text or a field object, which drawText draws.
bool drawShape(QPainter *painter, const ReportObject &o, const QRectF &rect, int grown, const QImage &logo,
               const QStringList &logoObjects);
// Draws the text `t` of a text or field object in `r` with its font and
// that font's metrics.
void drawText(QPainter *painter, const ReportObject &o, QRectF r, const QString &t, const QFont &font,
              const QFontMetricsF &fm);
// Draws the frame lines of a text or field object around `r`.
void drawBorders(QPainter *painter, const ReportObject &o, const QRectF &r);

} // namespace platform::report
