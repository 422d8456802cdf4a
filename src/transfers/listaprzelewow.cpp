/*
 * Builds the query parts for the two transfer lists and carries out the deletion of a transfer. A
 * window takes the columns and order from PrzelewyZapytanie and adds the conditions that
 * PrzelewyWarunki makes from its filters; PrzelewySumy supplies the matching sum row. These pieces
 * are tied by column position, so a change in the Lista columns has to be followed in the sums and
 * in callers that read a cell by index. UsunPrzelew stands apart: it checks, asks and deletes in a
 * fixed order and reports the outcome as a state, leaving the refresh to its caller.
 */
#include "transfers/listaprzelewow.h"

#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "core/kontekst.h"
#include "core/uprawnienia.h"
#include "forms_common/query/gridsum.h"
#include "platform/db/database.h"
#include "numbering/numbering.h"
#include "transfers/przelew.h"

namespace transfers {

using forms::grid::ColumnFormat;
using forms::grid::Condition;
using forms::grid::ListField;
using forms::grid::ListQuery;
using platform::db::Database;

namespace {

// The expression goes into the query as SQL text, so it may be a plain column or a computed value
// such as kPodOkres. Captions hold Polish letters and are therefore read as UTF-8.
ListField pole(const char *expr, const char *caption, int twips, ColumnFormat format = ColumnFormat::Text)
{
    return ListField{QString::fromUtf8(expr), QString::fromUtf8(caption), format, false, twips};
}

// In SQL, joining anything with NULL gives NULL, so each part is replaced by an empty text first.
// With PodRok "24", PodTyp "M" and PodNum NULL the result is "24M" rather than NULL.
const char *const kPodOkres = "ifnull(bapbk.PodRok,'') || ifnull(bapbk.PodTyp,'') || ifnull(bapbk.PodNum,'')";
const char *const kZusOkres = "ifnull(bapbk.ZUSRok,'') || ifnull(bapbk.ZUSMies,'')";

} // namespace

// The two views differ in their columns alone; the table, row id and ordering set at the end are
// common to both.
ListQuery PrzelewyZapytanie(WidokPrzelewow widok)
{
    ListQuery q;
    if (widok == WidokPrzelewow::Lista) {
        // Positions count from 0 and are relied on elsewhere: Rodzaj at 0 and Kwota at 11 carry
        // the sums, and Numer at 2 is the standard column and the cell karBAPBK reads. New columns
        // are least disruptive at the end, but the total of 32 in PrzelewySumy must still grow
        // with them.
        q.fields = {
            pole("bapbk.Rodzaj", "Rodzaj", 1100),
            pole("bapbk.Indrpb", "Nr rejestru", 1150, ColumnFormat::Number),
            pole("bapbk.Numer", "Lp. rejestru", 1300),
            pole("bapbk.Data", "Data zapisu", 1300, ColumnFormat::Date),
            pole("bapbk.Datapbk", "Data przelewu", 1450, ColumnFormat::Date),
            pole("bapbk.Indkon", "Nr kontrahenta", 1450, ColumnFormat::Number),
            pole("bapbk.KonNazwa", "Nazwa odbiorcy (kontrahent)", 3500),
            pole("bapbk.KonAdres", "Adres odbiorcy", 3000),
            pole("bapbk.KonRachLk", "L.k. rachunku odbiorcy", 2300),
            pole("bapbk.KonRachBank", "Bank rachunku odbiorcy", 2400),
            pole("bapbk.KonRachunek", "Nr rachunku odbiorcy", 2600),
            pole("bapbk.Kwota", "Kwota", 1400, ColumnFormat::Money),
            pole("bapbk.Tytulem", "Tytułem", 3500),
            pole("bapbk.NIP", "NIP", 1400),
            pole("bapbk.PodTypId", "Podatek - Identyfikator", 2100),
            pole(kPodOkres, "Podatek - okres", 1500),
            pole("bapbk.PodForm", "Podatek - Formularz", 1800),
            pole("bapbk.PodDecyzja", "Podatek - decyzja", 1700),
            pole("bapbk.ZUSTypId", "ZUS Typ Identyf.", 1500),
            pole("bapbk.ZUSIdent", "ZUS Identyfikator", 1600),
            pole("bapbk.ZUSTypWp", "ZUS Typ wpłaty", 1400),
            pole(kZusOkres, "ZUS Okres", 1100),
            pole("bapbk.ZUSNumDek", "ZUS Nr deklaracji", 1600),
            pole("bapbk.Indrch", "Nr rachunku", 1200, ColumnFormat::Number),
            pole("bapbk.RachLk", "L.k. rachunku", 1300),
            pole("bapbk.RachBank", "Bank rachunku", 1300),
            pole("bapbk.Rachunek", "Nr rachunek", 2600),
            pole("bapbk.Nazwa", "Nazwa zleceniodawcy", 3000),
            pole("bapbk.Adres", "Adres zleceniodawcy", 3000),
            pole("bapbk.Uwagi", "Uwagi", 3000),
            pole("bapbk.Indoso", "Wprowadził", 1100),
            pole("bapbk.wskzam", "Zamknięty", 1000, ColumnFormat::YesNo),
        };
    } else {
        // The picker has 21 columns. The first fourteen, up to NIP, match the list, so Numer stays
        // at position 2 for the shared standardColumn; after that the positions differ, because
        // the tax identifier is left out.
        q.fields = {
            pole("bapbk.Rodzaj", "Rodzaj", 1100),
            pole("bapbk.Indrpb", "Nr rejestru", 1150, ColumnFormat::Number),
            pole("bapbk.Numer", "Lp. rejestru", 1300),
            pole("bapbk.Data", "Data zapisu", 1300, ColumnFormat::Date),
            pole("bapbk.Datapbk", "Data przelewu", 1450, ColumnFormat::Date),
            pole("bapbk.Indkon", "Nr kontrahenta", 1450, ColumnFormat::Number),
            pole("bapbk.KonNazwa", "Nazwa odbiorcy (kontrahent)", 3500),
            pole("bapbk.KonAdres", "Adres odbiorcy", 3000),
            pole("bapbk.KonRachLk", "L.k. rachunku odbiorcy", 2300),
            pole("bapbk.KonRachBank", "Bank rachunku odbiorcy", 2400),
            pole("bapbk.KonRachunek", "Nr rachunku odbiorcy", 2600),
            pole("bapbk.Kwota", "Kwota", 1400, ColumnFormat::Money),
            pole("bapbk.Tytulem", "Tytułem", 3500),
            pole("bapbk.NIP", "NIP", 1400),
            pole(kPodOkres, "Za okres", 1000),
            pole("bapbk.PodForm", "Formularz podatkowy", 1800),
            pole("bapbk.PodDecyzja", "Decyzja", 1500),
            pole("bapbk.ZUSTypId", "ZUS Typ identyf.", 1500),
            pole("bapbk.ZUSIdent", "ZUS Identyfikator", 1600),
            pole("bapbk.ZUSTypWp", "ZUS Typ Wpłaty", 1400),
            pole(kZusOkres, "ZUS Okres", 1100),
        };
    }
    q.from = QStringLiteral("bapbk");
    q.rowId = QStringLiteral("bapbk.rowid");
    // The number is ordered through Val, as a number and not as text: in descending order 10 comes
    // before 9, while as text "9" would come before "10". Year and month go first, so numbers are
    // compared within one month.
    q.standardOrder = kPorzadekStandardowy;
    q.standardColumn = 2;
    q.defaultOrder = QStringLiteral("1");
    return q;
}

// Collects the conditions and their description side by side in one helper, so that the text shown
// to the user follows the filters applied. Values are passed apart from the SQL text, with a ?
// standing in for them.
WarunkiPrzelewow PrzelewyWarunki(const FiltryPrzelewow &f, WidokPrzelewow widok)
{
    forms::grid::WarunkiSzybkie s;
    // The register condition is added with no caption, unlike the filters below, because it is a
    // fixed limit of the list and not a choice made in the filter boxes.
    s.stale(QStringLiteral("bapbk.Indrpb = ?"), {f.rejestr});
    s.poczatek(QStringLiteral("bapbk.Numer"), f.numer, QStringLiteral("Numer"));
    s.poczatek(QStringLiteral("bapbk.KonNazwa"), f.nazwa, QStringLiteral("Odbiorca"));
    s.poczatek(QStringLiteral("bapbk.Tytulem"), f.tytul, QStringLiteral("Tytułem"));
    // The test is made on the text returned by RodzajTekst, not on the raw filter. When it is
    // empty no condition is added, since comparing with an empty kind would hide the transfers
    // that have one.
    const QString rodzaj = RodzajTekst(f.rodzaj);
    if (!rodzaj.isEmpty())
        s.dodaj(QStringLiteral("bapbk.Rodzaj = ?"), {rodzaj}, QStringLiteral("Rodzaj"), rodzaj);
    // The picker gets no period condition, so it offers the register's transfers from every month
    // even when the filters carry a month and year.
    if (widok == WidokPrzelewow::Lista)
        s.okres(QStringLiteral("bapbk"), f.miesiac, f.rok);
    WarunkiPrzelewow w;
    // Only the vector of conditions is moved out of the helper; its description is a separate
    // member and can still be read below.
    w.warunki = std::move(s.warunki);
    // The picker's choice is described by nothing.
    if (widok == WidokPrzelewow::Lista)
        w.opis = s.opis;
    return w;
}

std::vector<QString> PrzelewySumy()
{
    // The arguments are the number of Lista columns and the positions that get a sum. If a column
    // were inserted before Kwota, the total would become 33 and the amount's position 12;
    // otherwise the sum would land under the wrong heading.
    return forms::grid::SumyKolumn(32, {{0, QStringLiteral("count(*)")}, {11, QStringLiteral("sum(Grosze(bapbk.Kwota))")}});
}

// The text ends with an offer to correct the document, so a yes here leads to the state Popraw and
// not to a deletion.
QString PytanieUsunTylkoOstatni(const QString &ostatni)
{
    return QStringLiteral("Usunięty może zostać tylko ostatni dokument (") + ostatni
        + QStringLiteral("). Możesz poprawić dokument z niezamkniętego miesiąca. Chcesz poprawić dokument teraz?");
}

QString PytanieUsunPrzelew(const QString &numer)
{
    return QStringLiteral("Dokument: ") + numer + QStringLiteral(" zostanie usunięty. Usunąć dokument?");
}

// The checks run in the order right, existence, closed month, last number, confirmation, and each
// failure returns at once with its own state. Nothing is changed in the database before the final
// confirmation.
UsunPrzelewWynik UsunPrzelew(Database &db, qint32 rejestr, bool numEdycja, const QString &numer,
                             core::Rozmowa &rozmowa, const QString &tytulOkna)
{
    const QString tytul = QStringLiteral("Komunikat");
    UsunPrzelewWynik w;
    try {
        // The register number is tested first, so the rights are not asked about when no register
        // is set. This check is made here as well as in karBAPBK, which keeps the rule in force
        // for other callers.
        if (rejestr <= 0 || core::KontekstOkien().tylkoOdczyt(QStringLiteral("swrpb"), rejestr)) {
            rozmowa.komunikat(core::MessageBox::Warning, tytul,
                              core::OdmowaZmiany(QStringLiteral("swrpb"), rejestr,
                                                 QStringLiteral("Nie posiadasz uprawnień do zmiany przelewów tego "
                                                                "rejestru.")));
            w.stan = UsunPrzelewWynik::Odrzucony;
            return w;
        }
        // The closed flag decides the next check, and the date is needed further down to find the
        // last number. When the row no longer exists the deletion is rejected without a message.
        const platform::db::RecordSet rs = db.snapshot(
            QStringLiteral("SELECT Data, wskzam FROM bapbk WHERE Indrpb = ? AND Numer = ?"), {rejestr, numer});
        if (rs.isEmpty()) {
            w.stan = UsunPrzelewWynik::Odrzucony;
            return w;
        }
        if (rs.integer(QStringLiteral("wskzam")) != 0) {
            rozmowa.komunikat(core::MessageBox::Warning, tytul, kUsunZamkniety);
            w.stan = UsunPrzelewWynik::Odrzucony;
            return w;
        }
        qint32 licznik = 0;
        QDate ostatniaData;
        // The last number is looked up for the date of the transfer being deleted. Of what the
        // call yields, just the returned number is used below.
        const QString ostatni = registers::NumerOstatni(db, QStringLiteral("bapbk"), QStringLiteral("swrpb"),
                                                        QStringLiteral("data"), rejestr,
                                                        rs.value(QStringLiteral("Data")).toDate(), licznik,
                                                        ostatniaData, rozmowa);
        // The numbers are compared as texts. Say 14 is to be deleted and the last is 15: with
        // fixed numbering the user may correct 14 or resign, and in neither case is it deleted.
        if (ostatni != numer) {
            if (!numEdycja) {
                w.stan = rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieUsunTylkoOstatni(ostatni), false)
                    ? UsunPrzelewWynik::Popraw
                    : UsunPrzelewWynik::Rezygnacja;
                return w;
            }
            // With editable numbers the last one cannot be told for certain, so the user may go
            // on. A yes here does not delete yet; the ordinary confirmation below still follows.
            if (!rozmowa.pytanie(core::MessageBox::Information, tytul, kUsunEdycjaNumeru, false)) {
                w.stan = UsunPrzelewWynik::Rezygnacja;
                return w;
            }
        }
        if (!rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieUsunPrzelew(numer), true)) {
            w.stan = UsunPrzelewWynik::Rezygnacja;
            return w;
        }
        // The transaction starts after the last question, so none is held open while the user is
        // deciding. Because time has passed since the row was read, the DELETE tests the closed
        // flag again.
        platform::db::Transaction tx(db);
        // A transfer closed meanwhile by month closing stays.
        if (db.execute(QStringLiteral("DELETE FROM bapbk WHERE Indrpb = ? AND Numer = ? AND wskzam = 0"),
                       {rejestr, numer})
            == 0) {
            // No row deleted means the transfer was closed or had already been removed in the
            // meantime; both end as a rejection.
            tx.rollback();
            w.stan = UsunPrzelewWynik::Odrzucony;
            return w;
        }
        // The state changes to Usuniety after the commit, so an exception thrown by the commit is
        // reported as Blad and the caller does not drop the row from its list.
        tx.commit();
        w.stan = UsunPrzelewWynik::Usuniety;
    } catch (...) {
        // The report is made inside the handler, where the current exception is still available.
        // The caller then receives Blad instead of an exception.
        core::ErrorReport(tytulOkna + QStringLiteral(":UsunClick"));
        w.stan = UsunPrzelewWynik::Blad;
    }
    return w;
}

} // namespace transfers
