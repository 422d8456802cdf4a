/*
 * Builds the SQL text of a list from its fields, lookups and conditions, and turns sort-order
 * texts back into order keys. Condition values travel apart from the text as parameters, so each
 * WHERE builder has a parameter builder that must walk the conditions in the same way. Stored sort
 * orders are matched against the query's own orders and column numbers before they are used.
 * WarunkiSzybkie gathers conditions together with a readable description of them.
 */
#include "forms_common/query/listquery.h"

#include "platform/db/sqltext.h"

namespace forms::grid {

QString Lookup::name() const
{
    // The last word is the alias if there is one: "kadry AS k" and "kadry k" both give "k", a bare
    // "kadry" gives itself.
    const QStringList words = table.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last();
}

namespace {

QString joinOf(const Lookup &l)
{
    return QLatin1String(" LEFT JOIN ") + l.table + QLatin1String(" ON ") + l.on;
}

// Whether `text` names `name` as a table: "name." not preceded by a letter,
// digit or underscore.
bool mentions(const QString &text, const QString &name)
{
    // For the name "k", "k.Ma" matches but "kadok.Ma" does not, because its "k." follows an "o";
    // the search then goes on from the next character. This is a plain text search, so a match
    // inside a quoted literal counts too.
    const QString needle = name + QLatin1Char('.');
    for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
        if (at == 0)
            return true;
        const QChar before = text[at - 1];
        if (!before.isLetterOrNumber() && before != QLatin1Char('_'))
            return true;
    }
    return false;
}

} // namespace

QString ListQuery::fromSql() const
{
    QString sql = from;
    for (const Lookup &l : lookups)
        sql += joinOf(l);
    return sql;
}

QString ListQuery::fromSqlFor(const QStringList &alsoNamedIn) const
{
    // Marks the lookups named in a condition or in the caller's texts; the others are left out of
    // the FROM. Count-only conditions are looked at as well, so the result also serves a counting
    // query.
    std::vector<bool> needed(lookups.size(), false);
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        const QString name = lookups[i].name();
        for (const Condition &c : conditions)
            needed[i] = needed[i] || mentions(c.sql, name);
        for (const QString &t : alsoNamedIn)
            needed[i] = needed[i] || mentions(t, name);
    }
    // A lookup that a needed lookup joins through is needed too.
    for (bool changed = true; changed;) {
        // Repeats until a pass marks nothing new, since chains can be longer than one step: if C
        // joins through B and B through A, needing C marks B first and A through B. Each further
        // pass needs a new mark, so the loop ends.
        changed = false;
        for (std::size_t i = 0; i < lookups.size(); ++i)
            for (std::size_t j = 0; j < lookups.size(); ++j)
                if (!needed[i] && needed[j] && i != j && mentions(lookups[j].on, lookups[i].name()))
                    needed[i] = changed = true;
    }
    // Joins keep the order of `lookups`, so a lookup must be listed after the ones its ON text
    // refers to.
    QString sql = from;
    for (std::size_t i = 0; i < lookups.size(); ++i)
        if (needed[i])
            sql += joinOf(lookups[i]);
    return sql;
}

namespace {

// Each condition gets its own parentheses, so an OR inside one cannot swallow its neighbours: "a =
// 1 OR b = 2" and "c = 3" become "(a = 1 OR b = 2) AND (c = 3)".
QString conditionsSql(const std::vector<Condition> &conditions, bool counting)
{
    QStringList parts;
    for (const Condition &c : conditions)
        if (!c.sql.trimmed().isEmpty() && (counting || !c.countOnly))
            parts << QLatin1Char('(') + c.sql + QLatin1Char(')');
    return parts.join(QLatin1String(" AND "));
}

platform::db::Params conditionsParams(const std::vector<Condition> &conditions, bool counting)
{
    platform::db::Params params;
    // The test must stay identical to the one in conditionsSql; if one skipped a condition that
    // the other kept, the later values would be bound to the wrong placeholders.
    for (const Condition &c : conditions)
        if (!c.sql.trimmed().isEmpty() && (counting || !c.countOnly))
            params += c.params;
    return params;
}

} // namespace

QString ListQuery::whereSql() const
{
    return conditionsSql(conditions, false);
}

platform::db::Params ListQuery::whereParams() const
{
    return conditionsParams(conditions, false);
}

// Includes the count-only conditions, so it goes with countWhereParams, not with whereParams.
QString ListQuery::countWhereClause() const
{
    const QString where = conditionsSql(conditions, true);
    return where.isEmpty() ? QString() : QLatin1String(" WHERE ") + where;
}

platform::db::Params ListQuery::countWhereParams() const
{
    return conditionsParams(conditions, true);
}

QString ListQuery::whereClause() const
{
    const QString where = whereSql();
    return where.isEmpty() ? QString() : QLatin1String(" WHERE ") + where;
}

QString ListQuery::selectList() const
{
    QStringList items;
    items.reserve(int(fields.size()));
    for (const ListField &f : fields)
        items << f.expr;
    return items.join(QLatin1String(", "));
}

QString ListQuery::listSql(const std::vector<OrderKey> &order) const
{
    // Takes every lookup, unlike fromSqlFor; the caller has to bind whereParams to the finished
    // text.
    QString sql = QLatin1String("SELECT ") + selectList() + QLatin1String(" FROM ") + fromSql()
                  + whereClause();
    QStringList items;
    for (const OrderKey &k : order)
        items << k.expr + (k.descending ? QLatin1String(" DESC") : QLatin1String(" ASC"));
    // The row id comes last, as a tie-breaker between rows whose other keys are equal.
    if (!rowId.isEmpty())
        items << rowId;
    if (!items.isEmpty())
        sql += QLatin1String(" ORDER BY ") + items.join(QLatin1String(", "));
    return sql;
}

QStringList splitOrderItems(const QString &text)
{
    QStringList items;
    for (const QString &item : platform::db::splitTopLevel(text)) {
        // Blank items are dropped, so a trailing comma adds no key.
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items << trimmed;
    }
    return items;
}

namespace {

// "expr DESC" -> {expr, true}; "expr ASC" and "expr" -> ascending.
OrderKey orderKeyOf(const QString &item)
{
    const QString t = item.trimmed();
    // The space is part of the suffix, so a name that merely ends in "DESC" is not cut.
    if (t.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive))
        return {t.left(t.size() - 5).trimmed(), true};
    if (t.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive))
        return {t.left(t.size() - 4).trimmed(), false};
    return {t, false};
}

// A column item: digits, then nothing, " ASC" or " DESC". The number must
// name a column of the query.
std::optional<OrderKey> columnItem(const QString &item, const ListQuery &query)
{
    const QStringList words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.size() > 2)
        return std::nullopt;
    const QString &number = words[0];
    // At most four digits, which keeps toInt far from overflow; leading zeros pass, so "0003"
    // means column 3.
    if (number.size() > 4)
        return std::nullopt;
    for (const QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int n = number.toInt();
    if (n < 1 || n > query.fieldCount())
        return std::nullopt;
    bool descending = false;
    if (words.size() == 2) {
        if (words[1] == QLatin1String("DESC"))
            descending = true;
        else if (words[1] != QLatin1String("ASC"))
            return std::nullopt;
    }
    // Column numbers start at 1: "3 DESC" gives the expression of fields[2], descending. The
    // expression comes from the query and not from the text.
    return OrderKey{query.fields[std::size_t(n - 1)].expr, descending};
}

} // namespace

// Takes the expressions as they stand without checking them against a query; parseSortOrder is the
// one that checks.
std::vector<OrderKey> parseOrderExpressions(const QString &text)
{
    std::vector<OrderKey> keys;
    for (const QString &item : splitOrderItems(text))
        keys.push_back(orderKeyOf(item));
    return keys;
}

// Turns "Data DESC, Nr ASC" into "Data ASC, Nr ASC"; the replacement is case-sensitive, and an
// item without a direction stays as it is.
QString ascendingTwin(const QString &standardOrder)
{
    QString twin = standardOrder;
    return twin.replace(QLatin1String("DESC"), QLatin1String("ASC"));
}

// Reads the text from left to right, at each place trying the known orders first and then a single
// column number. One item that fits neither refuses the whole text, while an empty text gives an
// empty list of keys, not a refusal.
std::optional<std::vector<OrderKey>> parseSortOrder(const QString &text, const ListQuery &query)
{
    const QStringList items = splitOrderItems(text);
    // The window's own orders, matched item by item as whole blocks.
    std::vector<QStringList> blocks;
    for (const QString &own : {query.standardOrder, ascendingTwin(query.standardOrder),
                               query.defaultOrder}) {
        const QStringList b = splitOrderItems(own);
        // An empty block would match everywhere without moving `i`, and the loop below would never
        // end.
        if (!b.isEmpty())
            blocks.push_back(b);
    }
    std::vector<OrderKey> keys;
    qsizetype i = 0;
    while (i < items.size()) {
        bool matched = false;
        for (const QStringList &b : blocks) {
            // The items must equal the block exactly, letter case included; the length check comes
            // first because mid would return a shorter list near the end.
            if (i + b.size() <= items.size() && items.mid(i, b.size()) == b) {
                // A block of the program's own text: its keys as written.
                // (A default order of column numbers is read as columns.)
                for (const QString &item : b) {
                    if (auto col = columnItem(item, query))
                        keys.push_back(*col);
                    else
                        keys.push_back(orderKeyOf(item));
                }
                i += b.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        auto col = columnItem(items[i], query);
        if (!col)
            return std::nullopt;
        keys.push_back(*col);
        ++i;
    }
    return keys;
}

QString checkedSortOrder(const QString &stored, const ListQuery &query)
{
    // An empty stored order parses, so it is returned empty and does not fall back to the initial
    // order.
    return parseSortOrder(stored, query) ? stored : query.initialOrder();
}

// Adds a condition that leaves no trace in `opis`, unlike dodaj.
void WarunkiSzybkie::stale(const QString &sql, const platform::db::Params &params)
{
    warunki.push_back(Condition{sql, params});
}

void WarunkiSzybkie::dodaj(const QString &sql, const platform::db::Params &params, const QString &nazwa,
                           const QString &tekst)
{
    warunki.push_back(Condition{sql, params});
    opis += nazwa + QStringLiteral(" = ") + tekst + QStringLiteral("; ");
}

void WarunkiSzybkie::poczatek(const QString &kolumna, const QString &tekst, const QString &nazwa)
{
    // Typing "Kow" binds "Kow*" but describes it as "Kow"; an empty text adds no condition.
    if (!tekst.isEmpty())
        dodaj(kolumna + QStringLiteral(" LIKE ?"), {tekst + QLatin1Char('*')}, nazwa, tekst);
}

void WarunkiSzybkie::okres(const QString &tabela, int miesiac, int rok)
{
    // Both parts are needed, so a month without a year adds nothing. Month 5 of 2024 is described
    // as "Okres obliczeniowy = 5.2024; ", and the values are listed in the order of the two
    // placeholders.
    if (miesiac > 0 && rok > 0)
        dodaj(tabela + QStringLiteral(".miesiac = ? AND ") + tabela + QStringLiteral(".rok = ?"), {miesiac, rok},
              QStringLiteral("Okres obliczeniowy"), QStringLiteral("%1.%2").arg(miesiac).arg(rok));
}

} // namespace forms::grid
