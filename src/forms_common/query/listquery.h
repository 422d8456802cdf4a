#pragma once

// The list query of a list window or picker, kept in parts so that the grid
// can page through it, sum it, search it and copy it without pasting user
// text into SQL.
//
//   ListQuery q;
//   q.fields = {{"kadok.Inddok", "Dokument"}, {"kadok.Numer", "Numer"},
//               {"kadok.Data", "Data", ColumnFormat::Date},
//               {"kadok.Ma", "Wpłata", ColumnFormat::Money}, ...};
//   q.from = "kadok";
//   q.lookups = {{"swopk", "kadok.Indopk = swopk.Indopk"}};
//   q.conditions = {{"kadok.Indrka = ?", {registerId}},
//                   {"kadok.rok = ? AND kadok.miesiac = ?", {year, month}}};
//   q.rowId = "kadok.rowid";
//   q.standardOrder = "kadok.rok DESC, kadok.miesiac DESC, Val(kadok.numer) DESC ";
//   q.standardColumn = 1;
//
// Grid column i shows field i. Every text here is the program's own; values
// typed by the user travel only as bound parameters of a condition.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace forms::grid {

// How a column shows its value. Money columns hold ten-thousandths (INTEGER),
// dates ISO texts, Yes/No 0 and 1.
enum class ColumnFormat { Text, Number, Money, Date, DateTime, YesNo };

struct ListField {
    QString expr;                          // SQL expression of the select list
    QString caption;                       // column caption
    ColumnFormat format = ColumnFormat::Text;
    bool hidden = false;                   // hidden as designed (key columns)
    int widthTwips = 1200;                 // designed width
    // The column's name in a printout's record source when `expr` is
    // worked out from other columns; empty: named after the column it reads.
    QString name = {};
};

// One condition of the WHERE clause with its bound values ('?' in order).
struct Condition {
    QString sql;
    platform::db::Params params;
    // A condition every row of the other conditions meets already (the
    // index range of a LIKE prefix): it only lets the count find the rows
    // through an index. Statements that read rows leave it out, so that
    // their plan keeps the list order.
    bool countOnly = false;
};

// A table joined only to show a name: LEFT JOIN on its unique key, so it
// never adds or drops a row of the list (a document whose operation was
// deleted from the dictionary stays in the list, with an empty name).
// Counting and summing leave it out unless a condition or a total names it.
struct Lookup {
    QString table;                         // table name, optionally "table AS alias"
    QString on;                            // join condition on its unique key
    QString name() const;                  // the alias, or the table name
};

// One key of an ORDER BY: an expression and its direction.
struct OrderKey {
    QString expr;
    bool descending = false;
    bool operator==(const OrderKey &) const = default;
};

struct ListQuery {
    std::vector<ListField> fields;
    QString from;                          // main table and joins that narrow the rows
    std::vector<Lookup> lookups;           // name joins (LEFT JOIN), see Lookup
    std::vector<Condition> conditions;     // joined with AND; may be empty
    // An integer expression that is unique per row and stays the same while
    // the window lives (the main table's rowid or counter key). It marks rows
    // and ends every order, so that the order is total.
    QString rowId;
    // The window's standard order as GridSortOrder gets it (trailing blank
    // included); empty when the window has none (standardColumn -1).
    QString standardOrder;
    int standardColumn = -1;
    // The order the window starts from and restores ("Order " + caption's
    // default); the standard order when empty.
    QString defaultOrder;

    // Called before the grid reads the list past the first page of an
    // order (a page further on, the place of a row, a copy or find going
    // on from a row), with the database and the order: a list over a
    // table of its own that it fills at every refresh indexes an order
    // there, only once the user goes further than its first page. Empty
    // for a list over the company's tables, whose indexes are there.
    std::function<void(platform::db::Database &, const std::vector<OrderKey> &)> indexOnDemand;

    int fieldCount() const { return int(fields.size()); }
    QString initialOrder() const { return defaultOrder.isEmpty() ? standardOrder : defaultOrder; }

    // FROM text with every lookup (for reading rows), or with only the
    // lookups that the conditions or `alsoNamedIn` mention (for counting and
    // summing).
    QString fromSql() const;
    QString fromSqlFor(const QStringList &alsoNamedIn) const;
    // "(c1) AND (c2)", empty when there are no conditions; and its values.
    QString whereSql() const;
    platform::db::Params whereParams() const;
    // The same with the count-only conditions (Condition::countOnly) too,
    // for counting the list's rows.
    QString countWhereClause() const;
    platform::db::Params countWhereParams() const;
    // " WHERE ..." or "" — ready to append after FROM.
    QString whereClause() const;
    // The select list: "expr1, expr2, ...".
    QString selectList() const;
    // The whole list query in the given order (the record source that prints
    // and exports read), with whereParams() as its values.
    QString listSql(const std::vector<OrderKey> &order) const;
};

// The quick filters of a list as conditions with bound values and, built in
// the same pass, their description for printing ("Numer = 12; Okres
// obliczeniowy = 5.2024; "), so that the two always speak of the same
// filters:
//
//   WarunkiSzybkie w;
//   w.stale("kadok.Indrka = ?", {rejestr});
//   w.poczatek("kadok.Nazkon", nazkon, "Kontrahent");
//   w.okres("kadok", miesiac, rok);
//   q.conditions = w.warunki;          // and w.opis for the printout
struct WarunkiSzybkie {
    std::vector<Condition> warunki;
    QString opis;

    // A condition that always applies (the current register); not described.
    void stale(const QString &sql, const platform::db::Params &params);
    // `sql` with its values, described as "<nazwa> = <tekst>; ".
    void dodaj(const QString &sql, const platform::db::Params &params, const QString &nazwa, const QString &tekst);
    // The rows whose `kolumna` begins with `tekst` as typed: "<kolumna> LIKE
    // ?" with the text followed by "*", so the user's own wildcards keep
    // their meaning and letter case does not matter. Nothing for no text.
    void poczatek(const QString &kolumna, const QString &tekst, const QString &nazwa);
    // The period "<tabela>.miesiac = ? AND <tabela>.rok = ?", described as
    // "Okres obliczeniowy = 5.2024; "; nothing unless both are above 0.
    void okres(const QString &tabela, int miesiac, int rok);
};

// Splits an ORDER BY text into its items at the commas outside quotes and
// brackets; items are trimmed, empty ones dropped.
QStringList splitOrderItems(const QString &text);

// Reads an ORDER BY text of the program's own (a standard order) into keys:
// "expr [ASC|DESC]" per item.
std::vector<OrderKey> parseOrderExpressions(const QString &text);

// Reads a sort-order text of a list window into the keys of its query. An
// item is a one-based column number (1 .. field count) with ASC, DESC or no
// direction, or the window's standard order or its ascending twin as a
// whole, in any mix. Anything else gives nullopt: such a text must not reach
// SQL.
std::optional<std::vector<OrderKey>> parseSortOrder(const QString &text, const ListQuery &query);

// The sort-order text a window may use: `stored` when parseSortOrder accepts
// it, otherwise the window's initial order.
QString checkedSortOrder(const QString &stored, const ListQuery &query);

// The ascending twin of an order text: every "DESC" replaced by "ASC".
QString ascendingTwin(const QString &standardOrder);

} // namespace forms::grid
