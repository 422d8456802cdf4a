/*
 * Turns the quick filters of the two bank lists into queries, printed descriptions and sum
 * columns, without touching a window or the database. For each list one private function builds
 * the conditions and their captions together, and the query and the description both start from
 * it, so what is printed matches what is listed. The fields of the two main lists stand in the
 * order of the column enums, by which the sums are placed too. The lines of a single statement
 * have their own query with no quick filters.
 */
#include "bank/badoklista.h"

#include "forms_common/query/gridsum.h"
#include "platform/values/dates.h"

namespace bank {

using forms::grid::ColumnFormat;
using forms::grid::ListQuery;
using forms::grid::WarunkiSzybkie;

namespace {

// This text serves the description; the conditions bind the QDate itself.
QString dataTekst(const QDate &d)
{
    return d.toString(QLatin1StringView(platform::kShortDateFormat));
}

// The order of the calls here is the order of the parts in the text BadokOpisWyboru returns.
WarunkiSzybkie badokWarunki(const BadokFiltry &f)
{
    WarunkiSzybkie w;
    // The register is a fixed condition passed without a caption, unlike the filters the user
    // chooses.
    w.stale(QStringLiteral("badok.Indrba = ?"), {f.rejestr});
    if (!f.numer.isEmpty())
        w.dodaj(QStringLiteral("badok.Numer = ?"), {f.numer}, QStringLiteral("Numer"), f.numer);
    // Either date works alone and both bounds are inclusive: from 1 March to 31 March lists the
    // statements of both days.
    if (f.dataOd.isValid())
        w.dodaj(QStringLiteral("badok.Data >= ?"), {f.dataOd}, QStringLiteral("Od daty"), dataTekst(f.dataOd));
    if (f.dataDo.isValid())
        w.dodaj(QStringLiteral("badok.Data <= ?"), {f.dataDo}, QStringLiteral("Do daty"), dataTekst(f.dataDo));
    w.poczatek(QStringLiteral("badok.Uwagi"), f.uwagi, QStringLiteral("Uwagi"));
    w.okres(QStringLiteral("badok"), f.miesiac, f.rok);
    return w;
}

// As in badokWarunki, the order of the calls sets the order of the description. The number is
// matched by its beginning here, while the statement list compares it whole.
WarunkiSzybkie bapozWarunki(const BapozFiltry &f)
{
    WarunkiSzybkie w;
    w.stale(QStringLiteral("bapoz.Indrba = ?"), {f.rejestr});
    w.poczatek(QStringLiteral("bapoz.Numer"), f.numer, QStringLiteral("Numer"));
    w.poczatek(QStringLiteral("bapoz.Dotyczy"), f.dotyczy, QStringLiteral("Dotyczy"));
    w.poczatek(QStringLiteral("bapoz.Nazkon"), f.nazkon, QStringLiteral("Nazwa kontrahenta"));
    bool ok = false;
    const qint64 operacja = f.operacja.toLongLong(&ok);
    // A null variant and one that holds no number both mean no filter. The key goes into the
    // condition and the combo's text into the description.
    if (!f.operacja.isNull() && ok)
        w.dodaj(QStringLiteral("bapoz.Indopb = ?"), {operacja}, QStringLiteral("Operacja"), f.operacjaNazwa);
    w.poczatek(QStringLiteral("bapoz.Uwagi"), f.uwagi, QStringLiteral("Uwagi"));
    w.okres(QStringLiteral("bapoz"), f.miesiac, f.rok);
    return w;
}

} // namespace

ListQuery BadokZapytanie(const BadokFiltry &f)
{
    ListQuery q;
    // The order must follow KolumnaBadok, because the sums and other windows address columns by
    // position: KolSumaMa is 6, the seventh field. For the same reason "Do dnia" is hidden in a
    // daily register and not left out, which would shift the columns after it.
    q.fields = {
        {QStringLiteral("badok.Indrba"), QStringLiteral("Rejestr"), ColumnFormat::Number, false, 800},
        {QStringLiteral("badok.Numer"), QStringLiteral("Numer"), ColumnFormat::Text, false, 1300},
        {QStringLiteral("badok.Data"), QStringLiteral("Data rejest."), ColumnFormat::Date, false, 1200},
        {QStringLiteral("badok.Datawyc"), f.dzienny ? QStringLiteral("Data wyc.") : QStringLiteral("Od dnia"),
         ColumnFormat::Date, false, 1200},
        {QStringLiteral("badok.Datado"), QStringLiteral("Do dnia"), ColumnFormat::Date, f.dzienny, 1200},
        {QStringLiteral("badok.SaldoPocz"), QStringLiteral("Stan początkowy"), ColumnFormat::Money, false, 1500},
        {QStringLiteral("badok.SumaMa"), QStringLiteral("Przychód (Ma)"), ColumnFormat::Money, false, 1400},
        {QStringLiteral("badok.SumaWn"), QStringLiteral("Rozchód (Wn)"), ColumnFormat::Money, false, 1400},
        {QStringLiteral("badok.SaldoKonc"), QStringLiteral("Stan końcowy"), ColumnFormat::Money, false, 1500},
        {QStringLiteral("badok.Uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, false, 2500},
        {QStringLiteral("badok.Indoso"), QStringLiteral("Wprowadził"), ColumnFormat::Text, false, 1100},
        {QStringLiteral("badok.Wskzam"), QStringLiteral("Zamknięty"), ColumnFormat::YesNo, false, 1000},
    };
    q.from = QStringLiteral("badok");
    q.rowId = QStringLiteral("badok.rowid");
    // The order compares the number by its value, so 10 stands above 9; compared as text,
    // descending, "9" would come first.
    q.standardOrder = kPorzadekWyciagow;
    q.standardColumn = KolNumer;

    q.conditions = badokWarunki(f).warunki;
    return q;
}

QString BadokOpisWyboru(const BadokFiltry &f)
{
    // The filters are built afresh for their text, so the description can be asked for without a
    // query.
    return badokWarunki(f).opis;
}

std::vector<QString> BadokSumaKolumny()
{
    // The enum's last name, KolumnBadok, is the number of columns, 12, and the positions named
    // here carry an aggregate.
    return forms::grid::SumyKolumn(KolumnBadok, {{KolNumer, QStringLiteral("count(*)")},
                                                 {KolSumaMa, QStringLiteral("sum(Grosze(badok.SumaMa))")},
                                                 {KolSumaWn, QStringLiteral("sum(Grosze(badok.SumaWn))")}});
}

ListQuery BapozWyciaguZapytanie(qint32 indrba, const QString &numer)
{
    ListQuery q;
    // No enum names these positions, so whoever reads this grid by position depends on the order
    // written here.
    q.fields = {
        {QStringLiteral("bapoz.Pozycja"), QStringLiteral("Pozycja"), ColumnFormat::Number, false, 800},
        {QStringLiteral("swopb.Nazwa"), QStringLiteral("Nazwa operacji bankowej"), ColumnFormat::Text, false, 2400},
        {QStringLiteral("bapoz.Ma"), QStringLiteral("Przychód (Ma)"), ColumnFormat::Money, false, 1300},
        {QStringLiteral("bapoz.Wn"), QStringLiteral("Rozchód (Wn)"), ColumnFormat::Money, false, 1300},
        {QStringLiteral("bapoz.Dotyczy"), QStringLiteral("Dotyczy"), ColumnFormat::Text, false, 3000},
        {QStringLiteral("bapoz.Dataopb"), QStringLiteral("Data oper."), ColumnFormat::Date, false, 1200},
        {QStringLiteral("bapoz.Nazkon"), QStringLiteral("Nazwa kontrahenta"), ColumnFormat::Text, false, 3000},
        {QStringLiteral("bapoz.Uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, false, 2500},
    };
    q.from = QStringLiteral("bapoz");
    // The dictionary is a lookup and not part of `from`, unlike in BapozZapytanie, where the join
    // drops a line that has no operation.
    q.lookups = {{QStringLiteral("swopb"), QStringLiteral("bapoz.Indopb = swopb.Indopb")}};
    q.rowId = QStringLiteral("bapoz.rowid");
    q.standardOrder = QStringLiteral("bapoz.Pozycja ");
    q.standardColumn = 0;
    // An empty number is bound as Null, and in SQL nothing equals Null, so no row matches. An
    // empty string could match a line stored with an empty number.
    q.conditions.push_back({QStringLiteral("bapoz.Indrba = ? AND bapoz.Numer = ?"),
                            {indrba, numer.isEmpty() ? QVariant() : QVariant(numer)}});
    return q;
}

ListQuery BapozZapytanie(const BapozFiltry &f)
{
    ListQuery q;
    // The order must follow KolumnaBapoz: the operation's name, KolPozOperacja, is position 5
    // although it comes from swopb.
    q.fields = {
        {QStringLiteral("bapoz.Indrba"), QStringLiteral("Rejestr"), ColumnFormat::Number, false, 800},
        {QStringLiteral("bapoz.Numer"), QStringLiteral("Numer"), ColumnFormat::Text, false, 1300},
        {QStringLiteral("bapoz.Pozycja"), QStringLiteral("Pozycja"), ColumnFormat::Number, false, 800},
        {QStringLiteral("bapoz.Data"), QStringLiteral("Data wyc."), ColumnFormat::Date, false, 1200},
        {QStringLiteral("bapoz.Dataopb"), QStringLiteral("Data oper."), ColumnFormat::Date, false, 1200},
        {QStringLiteral("swopb.Nazwa"), QStringLiteral("Nazwa operacji bankowej"), ColumnFormat::Text, false, 2400},
        {QStringLiteral("bapoz.Ma"), QStringLiteral("Przychód (Ma)"), ColumnFormat::Money, false, 1300},
        {QStringLiteral("bapoz.Wn"), QStringLiteral("Rozchód (Wn)"), ColumnFormat::Money, false, 1300},
        {QStringLiteral("bapoz.Dotyczy"), QStringLiteral("Dotyczy"), ColumnFormat::Text, false, 3000},
        {QStringLiteral("bapoz.Nazkon"), QStringLiteral("Nazwa kontrahenta"), ColumnFormat::Text, false, 3000},
        {QStringLiteral("bapoz.Uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, false, 2500},
        {QStringLiteral("bapoz.Indwks"), QStringLiteral("Wyróżnik"), ColumnFormat::Text, false, 900},
    };
    // A line whose bank operation is gone is not listed, nor counted. The
    // lines stay the outer loop, so the plan keeps the list's order.
    q.from = QStringLiteral("bapoz CROSS JOIN swopb ON bapoz.Indopb = swopb.Indopb");
    // The rowid is named with its table because the join brings in a second table with a rowid of
    // its own.
    q.rowId = QStringLiteral("bapoz.rowid");
    // The statements run from the newest, while the lines within one statement go up by Pozycja.
    q.standardOrder = kPorzadekOperacji;
    q.standardColumn = KolPozNumer;

    q.conditions = bapozWarunki(f).warunki;
    return q;
}

QString BapozOpisWyboru(const BapozFiltry &f)
{
    return bapozWarunki(f).opis;
}

std::vector<QString> BapozSumaKolumny()
{
    // Each aggregate is tied to its column by the enum, so moving a field means moving its name in
    // KolumnaBapoz as well.
    return forms::grid::SumyKolumn(KolumnBapoz, {{KolPozNumer, QStringLiteral("count(*)")},
                                                 {KolPozMa, QStringLiteral("sum(Grosze(bapoz.Ma))")},
                                                 {KolPozWn, QStringLiteral("sum(Grosze(bapoz.Wn))")}});
}

} // namespace bank
