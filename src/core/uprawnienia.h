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

namespace core {

class Rozmowa;

// What the logged-in user may do with everything (empty `table`) or with
// the register `id` of `table`.
enum class Prawo {
    Edycja,      // may change
    Podglad,     // may only view
    Nieznane,    // the rights could not be read: treated as view only
};
// The right itself. Any doubt (no database entry chosen, an unknown user)
// gives Podglad; a read-only database is always Podglad; a rights list that
// cannot be read (another user's lock, a damaged file) gives Nieznane,
// logged, never the level's answer. A register hidden from the user (the
// "WYK" list, "Brak" in the access editor) is Podglad whatever its "UPR"
// item says.
Prawo UserPrawo(const QString &table, int id);
// True unless UserPrawo gives Edycja.
bool UserReadOnly(const QString &table, int id);
// The refusal shown when the rights could not be read.
QString KomunikatPrawaNieodczytane();
// The refusal of a change for `prawo` (not Edycja): `brakPrawa` for a user
// who may only view, KomunikatPrawaNieodczytane when the rights could not be
// read.
QString OdmowaPrawa(Prawo prawo, const QString &brakPrawa);
// True when the logged-in user's rights to the register `id` of `table`
// cannot be read (UserPrawo gives Nieznane).
bool PrawaNieodczytane(const QString &table, int id);
// The refusal of a change that the window context refused (tylkoOdczyt) on
// the register `id` of `table`: KomunikatPrawaNieodczytane when the rights
// could not be read, else `brakPrawa`.
QString OdmowaZmiany(const QString &table, int id, const QString &brakPrawa);
// True when the level contains "W".
bool UserCanPrint();

// True when the access level `poziom` may open the dictionary `slownik`
// ("SWGKO", …) at all. A documents-only level ("D") may not open the
// dictionaries that shape registers and contractors (contractor groups, own
// bank accounts, payment forms and terms), on any path: the menu, the Insert
// key of a combo, a question of an editor.
bool PoziomSlownikDostepny(const QString &poziom, const QString &slownik);
// The same for the logged-in user.
bool UserSlownikDostepny(const QString &slownik);
// The refusal shown to a user who may not open a dictionary.
QString OdmowaSlownika();

// True when the user may run the register wizards: an active user whose
// level holds no "D" (documents only), as the wizards' menu commands.
bool UserKreatorRejestrow();
// True when the user may also create a register: the wizards allowed and
// everything editable (UserPrawo of no table gives Edycja).
bool UserTworzyRejestry();
// True when the register `id` of `table` is hidden from the user (the
// "WYK" list); a list that cannot be read hides every register.
bool UserRejestrUkryty(const QString &table, int id);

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
// The condition that leaves the registers of the "WYK" list `wyk` out
// ("kadok.Indrka NOT IN (4,9)", no WHERE word); empty when nothing is
// hidden or `keyColumn` is no plain column name. Every register box, list
// and print of the user's registers narrows by it.
QString WarunekBezUkrytych(const QString &wyk, const QString &keyColumn);
// The logged-in user's "WYK" list of `table` in the open database (the
// registers hidden from the user). A failed read throws DbError: it never
// passes for "nothing hidden".
QString UserWykLista(const QString &table);
// The same read from `db`, where a failed read throws DbError rather than
// passing for "nothing hidden": a caller that cannot tell which registers
// are hidden from the user shows none.
QString UserWykListaChecked(platform::db::Database &db, const QString &table);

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
