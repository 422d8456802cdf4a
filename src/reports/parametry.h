#pragma once

// Report parameters: the values the user sets before a report is produced
// (register, date range, document kind, operation, contractor, accounting
// marker, sort column and direction, or values for a template's formatting
// only), kept in the order the catalogue declared them, remembered per print
// caption in the settings store, and turned into the report's condition,
// its order and the filter description printed on it.
//
// The condition is built from the parameters' parts: the column and the
// operator are the catalogue's own texts (checked against a list of
// operators and the shape of a column name), values are bound ('?'), never
// written into the SQL text; a sort column or direction is taken only when
// it is an entry of the parameter's list.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::controls { class WolParam; }

namespace reports {

// One parameter, its fields in the catalogue's order.
struct ParametrRaportu {
    bool zapamietany = true;      // restored from and saved to the settings store
    QString opis;                 // caption: grid row, settings value name, description
    QString klauzula;             // "WHERE", "ORDER", "SORT", "PARAM"
    QString kontrolka;            // "COMBO", "DATE", "NUMBER", "CLICK"
    QString tekst;                // the value as the grid shows it
    QVariant wartosc;             // null: absent (no value)
    QString typ;                  // "NUMBER", "TEXT", "DATE" (others only reach the grid)
    int szerokosc = 0;
    QString pole;                 // "kadok.Indrka"
    QString operat;               // "=", ">=", "<="; empty means "="
    QString zrodlo;               // SQL of two columns or "LIST v;t|v;t"
    QString przycisk;             // "..." or empty
    float minimum = 0;
    float maksimum = 0;
    // "WHERE": a condition of the catalogue's own that a set value brings
    // with it (the contractor's: the document's party is no person).
    QString warunekDodatkowy;
    // "WHERE": a condition of the catalogue's own that holds whether a value
    // is set or not (the registers hidden from the user left out).
    QString warunekStaly;
};

// The parameter table of one print: parameters 1 … n (index 0 is the first).
class ParametryRaportu {
public:
    // RepParamAdd.
    void dodaj(const ParametrRaportu &p) { m_lista.push_back(p); }
    void dodaj(bool zapamietany, const QString &opis, const QString &klauzula, const QString &kontrolka,
               const QVariant &wartosc, const QString &typ, int szerokosc, const QString &pole,
               const QString &operat, const QString &zrodlo, const QString &przycisk, float minimum,
               float maksimum);
    // RepParamExist.
    bool istnieja() const { return !m_lista.empty(); }
    int liczba() const { return int(m_lista.size()); }
    // Parameter n, counted from 1 as the formatting reads them; nullptr
    // outside 1 … liczba().
    const ParametrRaportu *nr(int n) const;
    ParametrRaportu *nr(int n);
    // The first parameter of that caption; nullptr when none.
    ParametrRaportu *wgOpisu(const QString &opis);
    void wyczysc() { m_lista.clear(); }
    std::vector<ParametrRaportu> &lista() { return m_lista; }
    const std::vector<ParametrRaportu> &lista() const { return m_lista; }

    // RepParamRead without the grid: the remembered values of the caption
    // replace the catalogue's. A NUMBER value is read with a decimal comma
    // or point ("2,5" is 2.5); a text that begins with no number gives 0;
    // an empty stored text keeps the catalogue's value.
    void odczytaj(const QString &caption);
    // Fills the print dialog's parameter grid, one row per parameter.
    void wypelnij(platform::controls::WolParam &grid) const;
    // RepParamGet: every row's value and shown text into its parameter.
    void pobierz(const platform::controls::WolParam &grid);
    // RepParamSave: pobierz, then each remembered value as text (empty for
    // none) under the caption; the others are neither written nor cleared.
    void zapisz(const QString &caption, const platform::controls::WolParam &grid);
    // The same without the grid (the values as they stand).
    void zapisz(const QString &caption) const;

private:
    std::vector<ParametrRaportu> m_lista;
};

// What RepParamWhere builds.
struct WarunekRaportu {
    QString warunek;              // "kadok.Indrka = ? And kadok.data >= ?" (no WHERE word)
    platform::db::Params wartosci;  // its bound values, in order
    int sortKolumna = 0;          // the chosen sort column; 0 for none
    QString sortKierunek;         // "ASC", "DESC" or empty
    QString opis;                 // "Rejestr = Kasa główna; Od daty >= 01.01.2024"
    bool blad = false;            // a parameter failed: no condition, opis names it

    // "ORDER BY 4 DESC", or empty.
    QString sortuj() const;
};

// The condition, order and description of the parameters (RepParamWhere).
// In order: an empty operator counts as "="; a value that is absent, null
// or an empty text adds nothing; "WHERE" parameters of type NUMBER, TEXT
// and DATE add "pole operator ?" with the value bound (a number read with a
// decimal comma or point, a date as an ISO day) and the parameter's
// warunekDodatkowy in brackets, other types nothing, and
// each adds "caption operator shown-text; " to the description; "ORDER"
// replaces the sort column with its value; "SORT" adds "ASC" or "DESC" when
// a sort column is set (a SORT before any ORDER is skipped); both only when
// the value is an entry of the parameter's list. A value that does not read
// as its type, an operator not on the list or a column name of another
// shape fails: blad is set, the condition is empty and the description is
// "błąd parametru: " followed by the caption.
WarunekRaportu RepParamWhere(const ParametryRaportu &parametry);

// The entries of a "LIST v;t|v;t" source: value and text.
std::vector<std::pair<QString, QString>> ListaWpisy(const QString &zrodlo);

} // namespace reports
