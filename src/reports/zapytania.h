#pragma once

// The data of each template: the query a design reads (SQL of the program's
// own with bound values), the company header lines and the filter
// description printed on the report. Three families:
//   - list templates print what a list window shows: its structured list
//     query (conditions with their values, its order) and its FiltrOpis;
//   - document templates print one document named by the print values
//     ParRap1 … ParRap8 (bound, never pasted);
//   - report templates build their condition and order from the report
//     parameters (RepParamWhere).

#include "forms_common/query/listquery.h"
#include "reports/katalog.h"
#include "reports/parametry.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace platform::db { class Database; }

namespace reports {

// One print as the print dialog holds it: the caller's caption, the two
// print kinds and the print values, the kind listed now, its templates and
// its parameters.
struct ZadanieWydruku {
    QString caption;
    QString masSzabDok;                           // document kind (may be empty)
    QString masSzabRap;                           // list or report kind (may be empty)
    QString masSzab;                              // the kind listed now
    std::array<std::optional<QVariant>, 8> parRap;  // ParRap1 … ParRap8; nullopt when not passed
    std::vector<SzablonRaportu> szablony;
    ParametryRaportu parametry;

    // ParRapn (n from 1); a null QVariant when absent.
    QVariant par(int n) const;
    bool maPar(int n) const;
    // The template of a key in the list; nullptr when not listed.
    const SzablonRaportu *szablon(const QString &klucz) const;
};

// What a list window shows, as printing needs it.
struct ZrodloListy {
    forms::grid::ListQuery zapytanie;             // fields, FROM, lookups, conditions with values
    std::vector<forms::grid::OrderKey> porzadek;  // its current order
    QString filtrOpis;                            // FiltrOpis
};

// Finds a list window by name ("karSWKON", "karKADOK", …). The default
// looks the window up in the window registry (a KarOkno).
using ZrodlaList = std::function<std::optional<ZrodloListy>(const QString &okno)>;
std::optional<ZrodloListy> ZrodloListyOkna(const QString &okno);

struct ZapytanieRaportu {
    QString sql;                                  // empty: the key has no query
    platform::db::Params wartosci;
    QStringList naglowek;                         // slots 0 … 3, lines 1 … 3 of the company header
    QString opis;                                 // the filter description
    QString odmowa;                               // why the report cannot run (shown, then stop)
};

// RepSqlGet. A key it does not know gives the empty SQL. A report whose
// parameters fail gives odmowa ("Nieprawidłowa wartość parametru…"); a
// document or card print without the row it needs gives odmowa too.
ZapytanieRaportu RepSqlGet(platform::db::Database &db, const ZadanieWydruku &zadanie, const QString &klucz,
                           const ZrodlaList &listy = ZrodloListyOkna);

// The SELECT of a list query with every column named after its expression
// ("kadok.Numer"), so a design binds its fields by name; money columns may
// be given as 0 where they are Null (the settlements list).
QString ListaSql(const forms::grid::ListQuery &q, const std::vector<forms::grid::OrderKey> &porzadek,
                 bool zeraZamiastNull = false);

// The list window whose rows a list template prints ("karKADOK" for
// "rapKADOK1"); empty for other keys.
QString OknoListy(const QString &klucz);

} // namespace reports
