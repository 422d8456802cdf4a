#pragma once

// Saved filters of the list windows and pickers.
//
// A filter is a named, ordered list of conditions kept in the settings store
// under "SOFTWARE\Wolvar Software\Zenkor\Filtry\<section>\<name>", one subkey
// per condition ("1", "2", ...) with six text values:
//   "Kolumna"             caption of the grid column
//   "Pole"                the SQL expression of that column, lower case, no alias
//   "Operator porownania" "=", ">", ..., "LIKE", "NOT LIKE", "Is Null",
//                         "Is Not Null", "> Date()", "= Date()", "< Date()"
//   "Operator opisowy"    the Polish label of that operator
//   "Wartosc"             the value as a literal: True/False, DateValue('dd.mm.rrrr'),
//                         'text' (apostrophes doubled), a number with a point
//   "Operator logiczny"   "And" or "Or", joining the condition to the one before
//
// The stored texts are never pasted into SQL. UtworzFiltr parses every
// condition, finds its field among the target window's columns, checks the
// operator against the operators of that column's kind and reads the value
// literal; the SQL it gives is rebuilt from what was parsed, with the text
// values quoted by sqlQuote. A condition that does not check out refuses the
// whole filter.

#include <QList>
#include <QString>
#include <QStringList>

namespace forms_common {

// What a column holds, as far as filters care.
enum class RodzajPola {
    TakNie,   // Yes/No, stored 0/1
    Data,     // a day (or a moment) as ISO text
    Tekst,    // Text and Memo
    Liczba,   // whole and floating-point numbers
    Kwota,    // Currency, stored as ten-thousandths
};

// One grid column of a target window: its caption, the item of the list
// query's select list behind it (as written, alias and all) and its kind.
struct KolumnaFiltra {
    QString caption;
    QString wyrazenie;
    RodzajPola rodzaj = RodzajPola::Tekst;
};

// One stored condition, the six texts as stored.
struct WarunekFiltra {
    QString Kolumna;
    QString Pole;
    QString OperatorPorownania;
    QString OperatorOpisowy;
    QString Wartosc;
    QString OperatorLogiczny;
    bool operator==(const WarunekFiltra &) const = default;
};

// A comparison operator: as stored, its Polish label, whether it takes a value.
struct OperatorFiltra {
    QString op;
    QString opis;
    bool zWartoscia = true;
};

// Every operator a filter may store.
const QList<OperatorFiltra> &OperatoryFiltra();
// The operators offered for a kind of column, in the order they are offered.
QList<OperatorFiltra> OperatoryDlaRodzaju(RodzajPola rodzaj);
// The operator stored as `op` (exact), or nullptr.
const OperatorFiltra *OperatorZnajdz(const QString &op);
// The label of an operator; an operator without one gives itself.
QString OperatorOpis(const QString &op);

// ---- the settings store ---------------------------------------------------

QString FiltryKlucz();                                   // "SOFTWARE\...\Filtry"
QString FiltrSekcjaKlucz(const QString &section);        // ... + "\" + section
QString FiltrKlucz(const QString &section, const QString &name);

// The filter names of a section, sorted as a user expects (Polish order).
QStringList FiltryLista(const QString &section);
bool FiltrIstnieje(const QString &section, const QString &name);
// The conditions of a filter in the numeric order of their subkeys ("1", "2",
// ..., "10"); subkeys whose names are not numbers are passed over. A value
// missing from a condition is read as empty.
QList<WarunekFiltra> FiltrOdczyt(const QString &section, const QString &name);
// Deletes the filter's key with its conditions; false when it was not there.
bool FiltrUsun(const QString &section, const QString &name);
// Writes the conditions under the name as subkeys "1", "2", ... into a key
// that the caller has emptied first. "Operator opisowy" is taken from the
// operator. False when the store could not be written.
bool FiltrZapisz(const QString &section, const QString &name, const QList<WarunekFiltra> &warunki);

// A name the store can keep as one key: not blank, no "\" or "/".
bool NazwaFiltraPoprawna(const QString &name);

// ---- values -----------------------------------------------------------------

// The stored literal for what the user gave in the editor of a column of this
// kind: "True"/"False" for Yes/No; the date as shown for a date; the typed
// text for a text (with LIKE and NOT LIKE a text that does not end in "*"
// gets a "*" at both ends); the number as shown (a comma or a point, empty
// counts as 0) for numbers. Operators that take no value give "".
QString WartoscKoduj(RodzajPola rodzaj, const QString &op, const QString &input);
// Whether a stored literal is one the editor writes for a column of this kind
// (operators that take no value want an empty literal).
bool WartoscPoprawna(RodzajPola rodzaj, const QString &op, const QString &literal);
// What a list line shows of a stored literal: "Tak", "Nie", the bare date,
// otherwise the literal as stored (a number with its point) without the
// stars the editor put round a LIKE text.
QString WartoscOpis(const QString &literal);
// What the editor of the column shows again for a stored literal: the typed
// text, the date text, the number with a decimal comma, "True"/"False".
QString WartoscDoEdycji(RodzajPola rodzaj, const QString &op, const QString &literal);

// ---- select list ----------------------------------------------------------

// The column expression of one select-list item: lower case, trimmed, with an
// alias ("... AS name", "... as [name]") cut off.
QString PoleZPozycji(const QString &selectItem);
// The column expressions of a SELECT text, one per item of its select list,
// in order; empty when the text has no FROM.
QStringList SelectListaPola(const QString &recordSource);

// ---- applying ---------------------------------------------------------------

struct FiltrSql {
    QString where;    // " And ( ... )" for the WHERE clause, or empty
    QString having;   // the same for conditions on sums, or empty
    QString opis;     // the Polish description of the conditions
};

// Turns a stored filter into the texts a target's KarRefresh takes. False with
// empty texts for a filter without conditions (error stays empty) or for one
// whose condition does not check out against the target's columns (error
// says which condition and why, in Polish).
bool UtworzFiltr(const QList<WarunekFiltra> &warunki, const QList<KolumnaFiltra> &kolumny,
                 FiltrSql &wynik, QString *error = nullptr);

// Panel 1 of the main window's status bar for an applied filter's name:
// "Filtr: " + name, or "" when no filter applies.
QString FiltrStatusTekst(const QString &nazwaFiltr);

// What a list window keeps of its applied saved filter, with the rules of
// KarRefresh: UseFilter true keeps every non-empty text given (an empty one
// leaves the kept text as it was); UseFilter false forgets them all.
struct FiltrZastosowany {
    QString query;
    QString having;
    QString opis;
    QString nazwa;
    void KarRefresh(bool UseFilter, const QString &Query, const QString &QueryHaving,
                    const QString &opisFiltr, const QString &nazwaFiltr);
    bool isActive() const { return !query.isEmpty() || !having.isEmpty(); }
};

} // namespace forms_common
