#pragma once

// What the logged-in user may change and print.
//
// The access level (UzytkownikPoziom) holds letters tested one by one: "P"
// view only, "W" may print, "D" documents only; "E" is not tested. Per user
// and register table (swrka cash, swrba bank statements, swrpb transfers)
// two lists in dbpar refine it: "UPR" + user + table, items of a register id
// and "e," (may edit) or "p," (view only), e.g. "3e,7p,"; and "WYK" + user +
// table, ids of registers hidden from the user, e.g. "4,9,".

#include <QString>
#include <vector>

namespace platform::db { class Database; }
namespace platform::controls { class WolCombo; }

namespace core {

class Rozmowa;

// True when the user may only view: everything (empty `table`) or the
// register `id` of `table`. Any doubt (no database entry chosen, an unknown
// user, a failure) answers true; a read-only database is always read-only.
bool UserReadOnly(const QString &table, int id);
// True when the level contains "W".
bool UserCanPrint();

// One item of a "UPR" list.
struct PrawoRejestru {
    int id = 0;
    QChar prawo;   // 'e' or 'p'
};
// The items of a "UPR" list; anything that is not a whole number followed by
// "e" or "p" is left out.
std::vector<PrawoRejestru> UprLista(const QString &list);
// The ids of a "WYK" list; anything that is not a whole number is left out.
std::vector<int> WykLista(const QString &list);

// The register combo's SQL with the user's hidden registers of `table` left
// out: an exclusion added earlier (from the first "WHERE" to the first
// "ORDER") is removed, then "WHERE key NOT IN (ids) " goes before "ORDER".
QString ComboWykFilterSql(const QString &sql, const QString &wyk, const QString &keyColumn);
// The logged-in user's "WYK" list of `table` in the open database (the
// registers hidden from the user). A failed read throws DbError: it never
// passes for "nothing hidden".
QString UserWykLista(const QString &table);
// The same read from `db`, where a failed read throws DbError rather than
// passing for "nothing hidden": a caller that cannot tell which registers
// are hidden from the user shows none.
QString UserWykListaChecked(platform::db::Database &db, const QString &table);
// The same applied to a register combo of the main window: reads the user's
// "WYK" list of `table` from the open database and requeries the combo.
// When the list cannot be read the combo is left empty (no register offered)
// and the failure passes to the caller.
void ComboWykFilter(platform::controls::WolCombo &combo, const QString &table, const QString &keyColumn);

// A row of the register-access editor.
struct DostepWiersz {
    QString table;   // "swrka", "swrba", "swrpb"
    int id = 0;
    QChar wybor;     // 'e' edit, 'p' view, 'x' hidden, null: by the level
};
// The two lists of each table, in the order of the rows (rows of one table
// follow each other).
struct DostepListy {
    QString table;
    QString upr;
    QString wyk;
};
// The title of a register table in the editor ("Dokumenty kasowe", …).
QString DostepTytul(const QString &table);
std::vector<DostepListy> DostepListyBuduj(const std::vector<DostepWiersz> &rows);
// Stores the lists of `userId` (empty lists too). A list longer than 255
// characters is refused with a message before anything is stored. False when
// refused or when a write failed (reported).
bool DostepZapisz(platform::db::Database &db, const QString &userId, const std::vector<DostepWiersz> &rows,
                  Rozmowa &ask);

} // namespace core
