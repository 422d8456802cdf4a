#pragma once

// What the dictionary windows do apart from their widgets: the refresh of
// combos bound to a dictionary (the database, the view-only rule and the
// questions come from the window context, core/kontekst.h), writing and deleting
// one dictionary row, the use of a row by other tables, the period proposal
// and the month names.

#include "forms_common/formservices.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace platform::db { class Database; }

namespace dictionaries {

// ---- Services of the running program ------------------------------------

// Refreshes every open combo and list bound to the dictionary name
// ("SWGKO"), in every window of the program.
void SlownikComboRefresh(const QString &slownik);
void SlownikComboRefreshSet(std::function<void(const QString &)> refresh);

// ---- One dictionary row -------------------------------------------------

// A dictionary table as the windows write it.
struct SlownikTabela {
    QString tabela;            // "swgko"
    QStringList klucz;         // key columns: {"Indgko"} or {"miesiac", "rok"}
    bool licznik = false;      // the key is a counter the database gives
};

// Writes one row in one transaction: a new row (the key values in `klucz`
// for a typed key, none for a counter) or the row with the key `klucz`,
// setting the fields of `rekord`. Returns the key of the row written (for a
// counter, the new value). Throws DbError: err::DuplicateKey for a key that
// exists, err::NoCurrentRecord when the row to change is gone.
QVariantList WierszZapisz(platform::db::Database &db, const SlownikTabela &t, bool nowy,
                          const QVariantList &klucz, const core::Record &rekord);

// Outcome of a delete.
struct WynikUsuniecia {
    bool usuniety = false;     // the row is gone
    QStringList uzycia;        // when refused: what still uses the row
};

// Deletes the row with the key `klucz` in one transaction, unless other
// rows of the database still use it (see UzyciaWiersza): then nothing is
// deleted and the uses are returned. Throws DbError on a database failure.
WynikUsuniecia WierszUsun(platform::db::Database &db, const SlownikTabela &t, const QString &slownik,
                          const QVariantList &klucz);

// What still uses a dictionary row, as texts for the user ("kontrahenci (3)").
// The dictionary name chooses the rules; the payment terms are free to go
// (contractors keep the number of days itself). Tables or columns that the
// database lacks are skipped.
QStringList UzyciaWiersza(platform::db::Database &db, const QString &slownik, const QVariantList &klucz);

// The message shown when a delete is refused.
QString KomunikatUzycia(const QString &opis, const QStringList &uzycia);

// ---- Periods and payment terms ------------------------------------------

// The Polish name of a month 1 to 12 ("Styczeń"); empty for other numbers.
QString MiesiacNazwa(int miesiac);

struct Okres {
    int miesiac = 0;
    int rok = 0;
};
// The period after the latest one in dboko (by year, then month); nothing
// when the table is empty or its latest month is not above 0.
std::optional<Okres> OkresNastepny(platform::db::Database &db);

// A typed number of days: a whole number, blanks around it allowed, within
// the range of a long integer. Nothing for any other text.
std::optional<qint32> DniZTekstu(const QString &text);

} // namespace dictionaries
