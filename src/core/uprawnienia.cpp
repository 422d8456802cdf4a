/*
 * Decides what the logged-in user may view, change, open or create, from the letters of the access
 * level and two text lists stored per user and register table. Reading runs from stored text
 * through the list parsers to one rights question, which the refusal texts and the creation check
 * then ask. The same hidden list also becomes an SQL condition, so combos and lists leave those
 * registers out. In the other direction the access editor's rows are turned back into list text
 * and saved under the names that reading uses. User, level and open database are shared session
 * state, read afresh on each call.
 */
#include "core/uprawnienia.h"

#include "core/basepar.h"
#include "core/baza.h"
#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "core/programsettings.h"
#include "platform/db/database.h"

#include <QRegularExpression>

#include <algorithm>

namespace core {

namespace {

// Counted in characters of the finished list, commas included: items such as "12e," take 4 each,
// so 63 of them (252) fit and a 64th does not.
constexpr int kListaMaks = 255;

// Takes ASCII digits only, so a sign, a space or an empty text fails and leaves `value` as it was.
// Nine digits at most keep the number (up to 999999999) within int.
bool liczba(const QString &text, int &value)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    value = text.toInt();
    return true;
}

// Reading and saving both build the name here; a change on one side only would lose the stored
// lists.
QString uprNazwa(const QString &user, const QString &table)
{
    return QStringLiteral("UPR") + user + table;
}

QString wykNazwa(const QString &user, const QString &table)
{
    return QStringLiteral("WYK") + user + table;
}

bool wykZawiera(const QString &wyk, int id)
{
    const std::vector<int> ukryte = WykLista(wyk);
    return std::find(ukryte.begin(), ukryte.end(), id) != ukryte.end();
}

} // namespace

QString DostepTytul(const QString &table)
{
    if (table == QLatin1String("swrka"))
        return QStringLiteral("Dokumenty kasowe");
    if (table == QLatin1String("swrba"))
        return QStringLiteral("Dokumenty bankowe");
    if (table == QLatin1String("swrpb"))
        return QStringLiteral("Przelewy bankowe");
    return table;
}

// "3e,7p," gives {3, e} and {7, p}; the empty part after the last comma is skipped, so back() has
// a character to take. A bare "e" leaves no digits and is dropped.
std::vector<PrawoRejestru> UprLista(const QString &list)
{
    std::vector<PrawoRejestru> items;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QChar last = item.back();
        int id = 0;
        if ((last == QLatin1Char('e') || last == QLatin1Char('p')) && liczba(item.chopped(1), id))
            items.push_back({id, last});
    }
    return items;
}

std::vector<int> WykLista(const QString &list)
{
    std::vector<int> ids;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int id = 0;
        if (liczba(item, id))
            ids.push_back(id);
    }
    return ids;
}

// The checks run from the strictest down: session state, read-only database, level, hidden list,
// then the register's own item. An exception from either list read ends in the catch as Nieznane.
Prawo UserPrawo(const QString &table, int id)
{
    try {
        const BazaWpis *wpis = BazaBiezaca();
        if (!wpis || !BazaPolaczona || !UzytkownikAktywny)
            return Prawo::Podglad;
        // A database opened read-only stays so, whatever the lists say.
        if (wpis->TylkoOdczyt || BazaTylkoOdczyt || BazaDb.isReadOnly())
            return Prawo::Podglad;
        // The level gives only the starting answer. With "P" in the level and the list "3e,",
        // register 3 is editable and register 7 stays view only.
        bool ro = UzytkownikPoziom.contains(QLatin1Char('P'));
        if (!table.isEmpty()) {
            // Zero stands for no register chosen, so with a table named there is nothing to grant.
            if (id == 0)
                return Prawo::Podglad;
            // A register hidden from the user ("Brak") is never written by
            // him, whatever else the lists say: every path that asks here
            // (lists, editors, saves, hand-overs, month closing, wizards)
            // refuses it alike.
            if (wykZawiera(UserWykListaChecked(BazaDb, table), id))
                return Prawo::Podglad;
            // A list that cannot be read never leaves the level to decide:
            // it may hold the "p" item that takes the edit right away.
            const std::vector<PrawoRejestru> upr =
                UprLista(BaseParReadChecked(BazaDb, uprNazwa(UzytkownikId, table), QString()));
            const auto has = [&](QChar prawo) {
                return std::any_of(upr.begin(), upr.end(),
                                   [&](const PrawoRejestru &p) { return p.id == id && p.prawo == prawo; });
            };
            // "e" is tested first and wins when a list holds both items for one id; with neither,
            // the level's answer stands.
            if (has(QLatin1Char('e')))
                ro = false;
            else if (has(QLatin1Char('p')))
                ro = true;
        }
        return ro ? Prawo::Podglad : Prawo::Edycja;
    } catch (...) {
        ErrorLog(QStringLiteral("UserReadOnly"));
        return Prawo::Nieznane;
    }
}

bool UserReadOnly(const QString &table, int id)
{
    return UserPrawo(table, id) != Prawo::Edycja;
}

QString KomunikatPrawaNieodczytane()
{
    return QStringLiteral("Nie można odczytać uprawnień użytkownika (baza danych jest zajęta przez innego "
                          "użytkownika lub uszkodzona). Zmiana zabroniona. Spróbuj ponownie za chwilę.");
}

QString OdmowaPrawa(Prawo prawo, const QString &brakPrawa)
{
    return prawo == Prawo::Nieznane ? KomunikatPrawaNieodczytane() : brakPrawa;
}

bool PrawaNieodczytane(const QString &table, int id)
{
    return UserPrawo(table, id) == Prawo::Nieznane;
}

// Asks for the rights again instead of taking the earlier answer, so the text reflects the state
// at the time of this call.
QString OdmowaZmiany(const QString &table, int id, const QString &brakPrawa)
{
    return PrawaNieodczytane(table, id) ? KomunikatPrawaNieodczytane() : brakPrawa;
}

bool UserCanPrint()
{
    return UzytkownikPoziom.contains(QLatin1Char('W'));
}

bool PoziomSlownikDostepny(const QString &poziom, const QString &slownik)
{
    if (!poziom.contains(QLatin1Char('D')))
        return true;
    // Names are kept in upper case because the argument is upper-cased before the lookup, so
    // "swgko" matches too.
    static const QStringList zamkniete{QStringLiteral("SWGKO"), QStringLiteral("SWRCH"), QStringLiteral("SWFPL"),
                                       QStringLiteral("SWDNI")};
    return !zamkniete.contains(slownik.toUpper());
}

bool UserSlownikDostepny(const QString &slownik)
{
    return PoziomSlownikDostepny(UzytkownikPoziom, slownik);
}

QString OdmowaSlownika()
{
    return QStringLiteral("Nie posiadasz uprawnień do zmiany tego słownika. Wybierz pozycję z listy.");
}

bool UserKreatorRejestrow()
{
    return UzytkownikAktywny && !UzytkownikPoziom.contains(QLatin1Char('D'));
}

bool UserTworzyRejestry()
{
    // The empty table name skips both lists and the zero-id refusal, leaving the session, the
    // read-only checks and the level to decide.
    return UserKreatorRejestrow() && UserPrawo(QString(), 0) == Prawo::Edycja;
}

bool UserRejestrUkryty(const QString &table, int id)
{
    try {
        return wykZawiera(UserWykLista(table), id);
    } catch (...) {
        ErrorLog(QStringLiteral("UserRejestrUkryty"));
        return true;
    }
}

// Removing the old condition first lets the function run again on its own result without piling up
// conditions. Keywords are matched in upper case, and the new condition goes in at ORDER, so the
// SQL needs that word.
QString ComboWykFilterSql(const QString &sql, const QString &wyk, const QString &keyColumn)
{
    QString text = sql;
    const qsizetype where = text.indexOf(QLatin1String("WHERE"));
    if (where >= 0) {
        const qsizetype order = text.indexOf(QLatin1String("ORDER"));
        text.remove(where, order > where ? order - where : text.size() - where);
    }
    const QString bez = WarunekBezUkrytych(wyk, keyColumn);
    if (bez.isEmpty())
        return text;
    return text.replace(QLatin1String("ORDER"), QStringLiteral("WHERE %1 ORDER").arg(bez));
}

QString WarunekBezUkrytych(const QString &wyk, const QString &keyColumn)
{
    // The column name goes into the SQL as text, so only letters, digits, underscores and dots
    // pass. The ids are printed from parsed ints, so raw list text never reaches the query.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    const std::vector<int> ids = WykLista(wyk);
    if (ids.empty() || !identifier.match(keyColumn).hasMatch())
        return {};
    QStringList numbers;
    for (int id : ids)
        numbers << QString::number(id);
    return QStringLiteral("%1 NOT IN (%2)").arg(keyColumn, numbers.join(QLatin1Char(',')));
}

QString UserWykLista(const QString &table)
{
    return UserWykListaChecked(BazaDb, table);
}

QString UserWykListaChecked(platform::db::Database &db, const QString &table)
{
    return BaseParReadChecked(db, wykNazwa(UzytkownikId, table), QString());
}

std::vector<DostepListy> DostepListyBuduj(const std::vector<DostepWiersz> &rows)
{
    std::vector<DostepListy> lists;
    for (const DostepWiersz &row : rows) {
        // A new entry starts whenever the table name changes. Were a table's rows split up, it
        // would get two entries saved under the same names.
        if (lists.empty() || lists.back().table != row.table)
            lists.push_back({row.table, QString(), QString()});
        // Rows 3 e, 7 p and 9 x give upr "3e,7p," and wyk "9,". A null choice adds no text, but
        // its table still has an entry, so clearing the last choice saves empty lists.
        DostepListy &l = lists.back();
        if (row.wybor == QLatin1Char('e') || row.wybor == QLatin1Char('p'))
            l.upr += QString::number(row.id) + row.wybor + QLatin1Char(',');
        else if (row.wybor == QLatin1Char('x'))
            l.wyk += QString::number(row.id) + QLatin1Char(',');
    }
    return lists;
}

bool DostepZapisz(platform::db::Database &db, const QString &userId, const std::vector<DostepWiersz> &rows,
                  Rozmowa &ask)
{
    const std::vector<DostepListy> lists = DostepListyBuduj(rows);
    // All tables are measured before the first save, so one list that is too long does not leave
    // the others already written.
    for (const DostepListy &l : lists) {
        if (l.upr.size() > kListaMaks || l.wyk.size() > kListaMaks) {
            ask.komunikat(MessageBox::Warning, ProgramTytul(),
                          QStringLiteral("Zbyt wiele rejestrów z ustalonym dostępem: %1. Zapisana lista "
                                         "dostępu może liczyć najwyżej %2 znaków. Ustaw część rejestrów na "
                                         "\"(wg uprawnień)\" i spróbuj ponownie.")
                              .arg(DostepTytul(l.table)).arg(kListaMaks));
            return false;
        }
    }
    for (const DostepListy &l : lists) {
        if (!BaseParSave(db, uprNazwa(userId, l.table), l.upr))
            return false;
        if (!BaseParSave(db, wykNazwa(userId, l.table), l.wyk))
            return false;
    }
    return true;
}

} // namespace core
