#pragma once

// The record check (RstCheckOpis, core/record.h) for a form that names its
// fields by its own labels.

#include "core/record.h"

#include <QHash>
#include <QString>

namespace core {

// The message RstCheckOpis gives for the record, with each field that
// `etykiety` names (keyed by column name in lower case) called by that label,
// as the form shows it: "Pole „Tytułem” może zawierać najwyżej 255 znaków.
// ..." instead of the table's label in capitals.
QString RstCheckOpisEtykiety(platform::db::Database &db, const Record &record, const QString &table,
                             const QHash<QString, QString> &etykiety);

} // namespace core
