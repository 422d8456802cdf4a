/*
 * Links a structured list query with the saved filters in both directions. The query's fields go
 * out as filter columns whose kind settles which operators and values suit them, and an applied
 * filter's text comes back as a condition for the query.
 */
#include "forms_common/query/filtrlista.h"

namespace forms_common {

using forms::grid::ColumnFormat;

QList<KolumnaFiltra> KolumnyFiltraListy(const forms::grid::ListQuery &query)
{
    QList<KolumnaFiltra> result;
    for (const forms::grid::ListField &f : query.fields) {
        RodzajPola rodzaj = RodzajPola::Tekst;
        switch (f.format) {
        case ColumnFormat::Text:
            rodzaj = RodzajPola::Tekst;
            break;
        case ColumnFormat::Number:
            rodzaj = RodzajPola::Liczba;
            break;
        case ColumnFormat::Money:
            rodzaj = RodzajPola::Kwota;
            break;
        case ColumnFormat::Date:
        // Filters know one date kind, so a column with a time is filtered by day literals too.
        case ColumnFormat::DateTime:
            rodzaj = RodzajPola::Data;
            break;
        case ColumnFormat::YesNo:
            rodzaj = RodzajPola::TakNie;
            break;
        }
        result << KolumnaFiltra{f.caption, f.expr, rodzaj};
    }
    return result;
}

std::optional<forms::grid::Condition> FiltrWarunekListy(const QString &query)
{
    QString text = query.trimmed();
    // " And ( a = 1 Or b = 2 )" becomes "( a = 1 Or b = 2 )". The brackets stay, so that an Or
    // inside cannot mix with the query's other conditions.
    if (text.startsWith(QLatin1String("And "), Qt::CaseInsensitive))
        text = text.mid(4).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return forms::grid::Condition{text, {}};
}

} // namespace forms_common
