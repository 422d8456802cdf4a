/*
 * Turns clicks on column headers into sort-order texts and reads such a text back into the column
 * and direction of the header's arrow. The functions keep no state: the caller stores the returned
 * text and passes it in with the next click. Columns count from zero in the arguments and from one
 * in the text, so column 2 is written "3 ASC".
 */
#include "forms_common/grid/gridsortorder.h"
#include "forms_common/query/listquery.h"

namespace forms::grid {

namespace {

// Where the whole item "n <direction>" stands in the text: at its start or
// right after ", ". -1 when it does not.
qsizetype itemAt(const QString &order, int n, const QString &direction)
{
    const QString item = QString::number(n) + QLatin1Char(' ') + direction;
    if (order.startsWith(item))
        return 0;
    // The leading ", " keeps column 1 from being found inside column 11: in "11 ASC, 1 ASC" the
    // item "1 ASC" is matched at 6 and reported at 8, past the separator.
    const qsizetype at = order.indexOf(QLatin1String(", ") + item);
    return at < 0 ? -1 : at + 2;
}

} // namespace

QString GridSortOrder(const QString &order, int column, int selectionFirst, int selectionLast,
                      int standardColumn, const QString &standardOrder, bool ctrl)
{
    if (column != selectionFirst || column != selectionLast || column < 0)
        return order;
    const int n = column + 1;
    const QString asc = QStringLiteral("ASC");
    const QString desc = QStringLiteral("DESC");
    const QString twin = ascendingTwin(standardOrder);
    const bool isStandard = column == standardColumn;

    if (!ctrl) {
        if (isStandard)
            return order.contains(desc) ? twin : standardOrder;
        const bool holdsItem = itemAt(order, n, asc) >= 0 || itemAt(order, n, desc) >= 0;
        const QString item = QString::number(n) + QLatin1Char(' ');
        // For column 2, "3 ASC" becomes "3 DESC", while "3 ASC, 1 DESC" becomes "3 ASC", because a
        // DESC on another item counts as well.
        return item + (holdsItem && !order.contains(desc) ? desc : asc);
    }

    QString result = order;
    if (isStandard) {
        // An empty text counts as contained in every string, so it is ruled out before the
        // replacement.
        if (!standardOrder.isEmpty() && result.contains(standardOrder))
            return result.replace(standardOrder, twin);
        if (!twin.isEmpty() && result.contains(twin))
            return result.replace(twin, standardOrder);
        return result + QLatin1String(", ") + standardOrder;
    }
    const QString number = QString::number(n) + QLatin1Char(' ');
    // Replacing in place keeps the item's rank: Ctrl on column 2 turns "3 DESC, 1 ASC" into "3
    // ASC, 1 ASC".
    if (const qsizetype at = itemAt(result, n, desc); at >= 0)
        return result.replace(at, number.size() + desc.size(), number + asc);
    if (const qsizetype at = itemAt(result, n, asc); at >= 0)
        return result.replace(at, number.size() + asc.size(), number + desc);
    return result + QLatin1String(", ") + number + asc;
}

SortArrow GridSortArrow(const QString &order, int standardColumn, const QString &standardOrder)
{
    const QString text = order.trimmed();
    const QString standard = standardOrder.trimmed();
    if (standardColumn >= 0 && !standard.isEmpty()) {
        const QString twin = ascendingTwin(standardOrder).trimmed();
        const bool isStandard = text.startsWith(standard);
        if (isStandard || (!twin.isEmpty() && text.startsWith(twin))) {
            const QString first = standard.section(QLatin1Char(','), 0, 0);
            // Only the standard order itself can give a descending arrow; a match on the twin
            // shows ascending.
            const bool desc = isStandard && first.contains(QLatin1String("DESC"), Qt::CaseInsensitive);
            return {standardColumn, desc ? Qt::DescendingOrder : Qt::AscendingOrder};
        }
    }
    const QString first = text.section(QLatin1Char(','), 0, 0).trimmed();
    const QStringList parts = first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const int n = parts.isEmpty() ? 0 : parts.first().toInt(&ok);
    if (!ok || n < 1 || parts.size() > 2)
        return {};
    const bool desc = parts.size() == 2 && parts.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    return {n - 1, desc ? Qt::DescendingOrder : Qt::AscendingOrder};
}

} // namespace forms::grid
