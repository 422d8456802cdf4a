/*
 * Writes and deletes single dictionary rows through SQL text built from table and column names,
 * with the values bound as parameters. A write and a delete each run in a transaction of their
 * own; a delete first collects the uses of the row and goes on only when that list is empty. The
 * uses come from rules picked by the dictionary name and counted one after another. Beside this
 * stand the combo refresh, which goes through one replaceable function held for the whole program,
 * and small helpers for the refusal message, month names, the next period and typed days.
 */
#include "dictionaries/slownikusluga.h"

#include "core/record.h"
#include "forms_common/windows/comboservices.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"

#include <limits>

using platform::db::Database;
using platform::db::DbError;
using platform::db::Transaction;
namespace err = platform::db::err;

namespace dictionaries {

namespace {

// Shared by the whole program; while it is empty, SlownikComboRefresh falls back to
// ComboRefreshBySlownik.
std::function<void(const QString &)> g_comboRefresh;

// Joins the key columns into a WHERE condition: {"miesiac", "rok"} gives "miesiac = ? AND rok =
// ?". The caller must bind the key values in the order of t.klucz, and t.klucz must name at least
// one column.
QString warunekKlucza(const SlownikTabela &t)
{
    QStringList w;
    for (const QString &k : t.klucz)
        w << k + QStringLiteral(" = ?");
    return w.join(QStringLiteral(" AND "));
}

// One rule of use: rows of `tabela` whose `kolumny` equal `wartosci`,
// described to the user as `opis`.
struct Uzycie {
    // kolumny and wartosci pair up by position, one value for each column's placeholder.
    QString tabela;
    QStringList kolumny;
    QVariantList wartosci;
    QString opis;
};

// Tells whether a rule can be counted in this database. A DbError while the table's description is
// read gives the same answer as a missing column.
bool maKolumny(Database &db, const QString &tabela, const QStringList &kolumny)
{
    if (!db.tableExists(tabela))
        return false;
    try {
        const platform::db::TableInfo &info = db.tableInfo(tabela);
        for (const QString &k : kolumny)
            if (!info.field(k))
                return false;
    } catch (const DbError &) {
        return false;
    }
    return true;
}

} // namespace

void SlownikComboRefresh(const QString &slownik)
{
    if (g_comboRefresh)
        g_comboRefresh(slownik);
    else
        forms_common::ComboRefreshBySlownik(slownik);
}

void SlownikComboRefreshSet(std::function<void(const QString &)> refresh)
{
    // Replaces the function set before; an empty one brings the default refresh back.
    g_comboRefresh = std::move(refresh);
}

QVariantList WierszZapisz(Database &db, const SlownikTabela &t, bool nowy, const QVariantList &klucz,
                          const core::Record &rekord)
{
    Transaction tx(db);
    QVariantList wynik = klucz;
    if (nowy) {
        core::Record wiersz;
        // A typed key goes into the row ahead of the fields, its values taken from klucz by
        // position. For a counter the key columns stay out of the row, and the id that
        // RecordInsert returns becomes the result.
        if (!t.licznik) {
            for (int i = 0; i < t.klucz.size(); ++i)
                wiersz.emplace_back(t.klucz.at(i), klucz.value(i));
        }
        wiersz.insert(wiersz.end(), rekord.begin(), rekord.end());
        const qint64 id = core::RecordInsert(db, t.tabela, wiersz);
        if (t.licznik)
            wynik = {id};
    } else {
        // No changed row means that the key matches nothing any more. The throw leaves the method
        // before commit, so the caller never takes the edit for a stored one.
        const int zmienione = core::RecordUpdate(db, t.tabela, rekord, warunekKlucza(t), klucz);
        if (zmienione == 0)
            throw DbError(err::NoCurrentRecord,
                          QStringLiteral("Wiersz nie istnieje: inny użytkownik mógł go usunąć."));
    }
    tx.commit();
    return wynik;
}

WynikUsuniecia WierszUsun(Database &db, const SlownikTabela &t, const QString &slownik,
                          const QVariantList &klucz)
{
    WynikUsuniecia wynik;
    Transaction tx(db);
    // The uses are counted inside the same transaction as the DELETE, so the check and the removal
    // belong to one unit of work. A single use is enough to refuse.
    wynik.uzycia = UzyciaWiersza(db, slownik, klucz);
    if (!wynik.uzycia.isEmpty()) {
        tx.rollback();
        return wynik;
    }
    // The number of deleted rows is not looked at: a key that matches no row also ends with
    // usuniety set, since the row is gone either way.
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(t.tabela, warunekKlucza(t)), klucz);
    tx.commit();
    wynik.usuniety = true;
    return wynik;
}

QStringList UzyciaWiersza(Database &db, const QString &slownik, const QVariantList &klucz)
{
    // The dictionary name is matched without regard to case. A name with no branch below adds no
    // rule, so its rows count as unused.
    const QString s = slownik.toUpper();
    std::vector<Uzycie> reguly;
    const QVariantList id{klucz.value(0)};
    // Adds a rule that compares one column with the first key value.
    const auto wg = [&](const char *tabela, const char *kolumna, const char *opis) {
        reguly.push_back({QString::fromLatin1(tabela), {QString::fromLatin1(kolumna)}, id, QString::fromUtf8(opis)});
    };
    if (s == QLatin1String("SWGKO")) {
        wg("swkon", "Indgko", "kontrahenci");
    } else if (s == QLatin1String("DBOKO")) {
        // The period is a key of two columns, so the values must come in the same order: month
        // first, then year.
        const QStringList mr{QStringLiteral("miesiac"), QStringLiteral("rok")};
        const QVariantList okres{klucz.value(0), klucz.value(1)};
        const std::pair<const char *, const char *> dokumenty[] = {
            {"kadok", "dokumenty kasowe"}, {"karap", "raporty kasowe"}, {"badok", "wyciągi bankowe"},
            {"bapbk", "przelewy"},         {"fadok", "dokumenty sprzedaży"}, {"zadok", "dokumenty zakupu"},
            {"umrch", "rachunki do umów"}};
        for (const auto &[tabela, opis] : dokumenty)
            reguly.push_back({QString::fromLatin1(tabela), mr, okres, QString::fromUtf8(opis)});
    } else if (s == QLatin1String("SWRCH")) {
        wg("swrba", "Indrch", "rejestry wyciągów bankowych");
        wg("swrpb", "Indrch", "rejestry przelewów");
        wg("bapbk", "Indrch", "przelewy");
    } else if (s == QLatin1String("SWOPK")) {
        wg("kadok", "Indopk", "dokumenty kasowe");
        wg("swrka", "StartOper", "rejestry kasowe");
    } else if (s == QLatin1String("SWOPB")) {
        wg("bapoz", "Indopb", "pozycje wyciągów bankowych");
        // Two start operations are held in separate columns and counted separately, so one
        // register using the operation in both adds the same description twice to the list.
        wg("swrba", "startOperP", "rejestry wyciągów bankowych");
        wg("swrba", "startOperR", "rejestry wyciągów bankowych");
    } else if (s == QLatin1String("SWUSK")) {
        wg("swbio", "Indusk", "osoby");
        wg("dbfir", "Indusk", "dane firmy");
    } else if (s == QLatin1String("SWFPL")) {
        wg("swkon", "Indfpl", "kontrahenci");
        wg("fadok", "Indfpl", "dokumenty sprzedaży");
        wg("zadok", "Indfpl", "dokumenty zakupu");
        wg("umrch", "Indfpl", "rachunki do umów");
    } else if (s == QLatin1String("SWWKS")) {
        // Key: program code, symbol. Cash documents and operations carry the
        // markers of "QX", statement lines and bank operations those of "BA".
        const QString kod = klucz.value(0).toString().toUpper();
        // Only the symbol is compared with the rows; the program code just picks the tables. A
        // code other than "QX" or "BA" adds no rule.
        const QVariantList symbol{klucz.value(1)};
        const auto wgSymbolu = [&](const char *tabela, const char *opis) {
            reguly.push_back({QString::fromLatin1(tabela), {QStringLiteral("Indwks")}, symbol, QString::fromUtf8(opis)});
        };
        if (kod == QLatin1String("QX")) {
            wgSymbolu("kadok", "dokumenty kasowe");
            wgSymbolu("swopk", "operacje kasowe");
        } else if (kod == QLatin1String("BA")) {
            wgSymbolu("bapoz", "pozycje wyciągów bankowych");
            wgSymbolu("swopb", "operacje bankowe");
        }
    }
    // Payment terms (SWDNI) have no rule: contractors keep the number of days itself.

    QStringList uzycia;
    for (const Uzycie &u : reguly) {
        // Skipped before the query is built, because a SELECT on a missing table or column would
        // throw and stop the whole delete.
        if (!maKolumny(db, u.tabela, u.kolumny))
            continue;
        QStringList w;
        for (const QString &k : u.kolumny)
            w << k + QStringLiteral(" = ?");
        // Names come from the rules above and go into the text; the values are bound. For "DBOKO"
        // the condition reads "miesiac = ? AND rok = ?".
        const qint64 n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                       .arg(u.tabela, w.join(QStringLiteral(" AND "))),
                                   u.wartosci).toLongLong();
        // Zero counts leave no text, which is what lets WierszUsun treat an empty list as
        // permission to delete.
        if (n > 0)
            uzycia << QStringLiteral("%1 (%2)").arg(u.opis).arg(n);
    }
    // A cash register's start contractor group lives among the database
    // parameters as "Rej" + register id + "StartKon".
    if (s == QLatin1String("SWGKO") && maKolumny(db, QStringLiteral("dbpar"), {QStringLiteral("Indpar")})
        && maKolumny(db, QStringLiteral("swrka"), {QStringLiteral("Indrka")})) {
        // The parameter name is put together for each register: Indrka 7 looks for "Rej7StartKon".
        // Val makes the comparison with the group's id numeric.
        const qint64 n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM swrka r JOIN dbpar p "
                                                  "ON p.Indpar = 'Rej' || r.Indrka || 'StartKon' "
                                                  "WHERE Val(p.wartosc) = ?"),
                                   id).toLongLong();
        if (n > 0)
            uzycia << QStringLiteral("rejestry kasowe (%1)").arg(n);
    }
    return uzycia;
}

QString KomunikatUzycia(const QString &opis, const QStringList &uzycia)
{
    // Both texts go into one arg call, so a "%2" inside opis is not taken for a placeholder. Uses
    // "osoby (2)" and "dane firmy (1)" are shown as "osoby (2), dane firmy (1)".
    return QStringLiteral("Nie można usunąć wpisu „%1”, ponieważ jest używany: %2. "
                          "Zmień najpierw te dane i spróbuj ponownie.")
        .arg(opis, uzycia.join(QStringLiteral(", ")));
}

QString MiesiacNazwa(int miesiac)
{
    static const char *const nazwy[] = {"Styczeń", "Luty", "Marzec", "Kwiecień", "Maj", "Czerwiec",
                                        "Lipiec", "Sierpień", "Wrzesień", "Październik", "Listopad",
                                        "Grudzień"};
    // Checked before the table is indexed, as month 1 sits at index 0 and month 12 at index 11.
    if (miesiac < 1 || miesiac > 12)
        return {};
    return QString::fromUtf8(nazwy[miesiac - 1]);
}

std::optional<Okres> OkresNastepny(Database &db)
{
    const platform::db::RecordSet rs =
        db.snapshot(QStringLiteral("SELECT Miesiac, Rok FROM dboko ORDER BY rok DESC, Miesiac DESC LIMIT 1"));
    if (rs.isEmpty())
        return std::nullopt;
    const int m = int(rs.integer(QStringLiteral("Miesiac")));
    const int r = int(rs.integer(QStringLiteral("Rok")));
    // A month of 0 or less gives no base for a proposal.
    if (m <= 0)
        return std::nullopt;
    if (m < 12)
        return Okres{m + 1, r};
    // December rolls over: 12/2024 gives 1/2025. A stored month above 12 takes this way too.
    return Okres{1, r + 1};
}

std::optional<qint32> DniZTekstu(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    // Parsed as 64 bits first, so that "2147483648" is read correctly and then refused by the
    // range instead of wrapping. Negative numbers pass; "14 dni" does not, as the whole text must
    // be a number.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}

} // namespace dictionaries
