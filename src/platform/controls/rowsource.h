#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <vector>

namespace platform::db { class Database; }

namespace platform::controls {

// One entry of a combo or list: the value it stands for and the text shown.
struct SourceRow {
    QVariant value;
    QString text;
    QVariant extra;   // a third column of an SQL source, when it has one
};

// A source is either an SQL text whose first two columns give the value and
// the shown text, or a fixed list: "LIST " followed by value;text pairs
// joined by "|" ("LIST S;Standard|P;Podatek|Z;ZUS").
bool isListSource(QStringView source);
// The entries of a fixed list, values as texts. A pair without ";" is both
// value and text; empty pairs are skipped.
std::vector<SourceRow> parseListSource(QStringView source);
// The entries of any source. An SQL source needs an open database: without
// one it gives no entries. A query of one column uses it as value and text;
// a Null text shows as ""; a third column lands in `extra`. Throws db::DbError when the query fails.
std::vector<SourceRow> loadSource(db::Database *db, const QString &source);

} // namespace platform::controls
