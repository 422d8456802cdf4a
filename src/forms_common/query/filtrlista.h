#pragma once

// The saved filters over a list window's structured list query: the columns
// the filter dialogs offer, and the condition an applied filter adds.

#include "forms_common/query/filtry.h"
#include "forms_common/query/listquery.h"

#include <optional>

namespace forms_common {

// The fields of a list query as filter columns, in grid order: caption,
// expression and the kind that follows from the column's format.
QList<KolumnaFiltra> KolumnyFiltraListy(const forms::grid::ListQuery &query);

// The condition a kept filter text (" And ( ... )", as UtworzFiltr makes it)
// adds to the list query; nullopt for an empty text. The text carries no
// parameters: UtworzFiltr has quoted every value.
std::optional<forms::grid::Condition> FiltrWarunekListy(const QString &query);

} // namespace forms_common
