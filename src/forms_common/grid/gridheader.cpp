#include "forms_common/grid/gridheader.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionHeader>

#include <algorithm>

namespace forms::grid {

namespace {

// The application's style with the header arrow turned round. QHeaderView
// hands an ascending order to the style as "sort down" and a descending one
// as "sort up", and the styles draw "sort up" as an arrow pointing up.
class StylNaglowka : public QProxyStyle {
public:
    explicit StylNaglowka(QStyle *base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_IndicatorHeaderArrow) {
            if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
                QStyleOptionHeader turned(*header);
                if (header->sortIndicator == QStyleOptionHeader::SortUp)
                    turned.sortIndicator = QStyleOptionHeader::SortDown;
                else if (header->sortIndicator == QStyleOptionHeader::SortDown)
                    turned.sortIndicator = QStyleOptionHeader::SortUp;
                QProxyStyle::drawPrimitive(element, &turned, painter, widget);
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    // The title band runs on to the grid's right edge: the room right of
    // the last column is drawn as an empty title, not as a blank strip.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_HeaderEmptyArea && option) {
            QStyleOptionHeader pusty;
            pusty.rect = option->rect;
            pusty.state = option->state;
            pusty.direction = option->direction;
            pusty.palette = option->palette;
            pusty.fontMetrics = option->fontMetrics;
            pusty.orientation = (option->state & State_Horizontal) ? Qt::Horizontal : Qt::Vertical;
            pusty.position = QStyleOptionHeader::End;
            QProxyStyle::drawControl(CE_HeaderSection, &pusty, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

void StrzalkaSortowania(QHeaderView *header)
{
    if (!header)
        return;
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    auto *style = new StylNaglowka(base);   // owns base; a null base: the application's style
    style->setParent(header);
    header->setStyle(style);
}

int SzerokoscTytulu(const QHeaderView *header, int column, bool zeStrzalka)
{
    if (!header || !header->model())
        return 0;
    const QString text = header->model()->headerData(column, header->orientation(), Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.orientation = header->orientation();
    opt.section = column;
    opt.text = text;
    opt.textAlignment = header->defaultAlignment();
    opt.sortIndicator = zeStrzalka ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
    opt.fontMetrics = header->fontMetrics();
    const QSize size = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header);
    return size.width();
}

void PoszerzDoTytulu(QHeaderView *header, int column, bool zeStrzalka)
{
    if (!header || column < 0 || column >= header->count() || header->isSectionHidden(column))
        return;
    const int need = SzerokoscTytulu(header, column, zeStrzalka);
    if (need > header->sectionSize(column))
        header->resizeSection(column, need);
}

} // namespace forms::grid
