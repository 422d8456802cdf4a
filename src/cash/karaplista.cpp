/*
 * Builds the cash report list's query, filter description and sum aggregates from one KarapFiltry.
 * karapWarunki is the common source: a filter adds its condition and its description in the same
 * call, and KarapZapytanie and KarapOpisWyboru each pick their half of the result. The typed
 * amount passes through KarapKwotaTekst and KarapKwota first, so text that is no amount leaves
 * both halves untouched.
 */
#include "cash/karaplista.h"

#include "forms_common/query/gridsum.h"

namespace cash {

using forms::grid::ColumnFormat;
using forms::grid::ListQuery;
using platform::Money;

QString KarapKwotaTekst(const QString &tekst)
{
    QString t = tekst;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

// Surrounding spaces do not matter and a comma is a decimal point: " 12,5 " is parsed as 12.5.
// Blank text gives nothing.
std::optional<Money> KarapKwota(const QString &tekst)
{
    const QString t = KarapKwotaTekst(tekst).trimmed();
    // Grouped input such as 1.234,50 has become 1.234.50 by now; two points make it no amount, so
    // it is dropped before parsing.
    if (t.isEmpty() || t.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    return Money::parse(t);
}

namespace {

forms::grid::WarunkiSzybkie karapWarunki(const KarapFiltry &f)
{
    forms::grid::WarunkiSzybkie w;
    w.stale(QStringLiteral("karap.Indrka = ?"), {f.rejestr});
    if (const std::optional<Money> k = KarapKwota(f.kwota)) {
        const QVariant v = QVariant::fromValue(*k);
        // The one value is bound four times, once for each placeholder.
        w.dodaj(QStringLiteral("karap.SaldoPocz = ? OR karap.SaldoKonc = ? OR karap.SumaMa = ? OR karap.SumaWn = ?"),
                {v, v, v, v}, QStringLiteral("Kwota"), KarapKwotaTekst(f.kwota).trimmed());
    }
    // The parsed date decides whether the filter applies and is the value bound; dataTekst only
    // words the description.
    if (f.data.isValid())
        w.dodaj(QStringLiteral("karap.Data = ?"), {f.data}, QStringLiteral("Data"), f.dataTekst);
    w.poczatek(QStringLiteral("karap.Uwagi"), f.uwagi, QStringLiteral("Uwagi"));
    w.poczatek(QStringLiteral("karap.Numer"), f.numer, QStringLiteral("Numer"));
    w.okres(QStringLiteral("karap"), f.miesiac, f.rok);
    return w;
}

} // namespace

ListQuery KarapZapytanie(const KarapFiltry &f)
{
    ListQuery q;
    // Positions follow KolumnaKarap: karap.SumaMa, the seventh field, is KolRapSumaMa = 6. In the
    // joined document numbers ifnull is needed because || with a NULL operand gives NULL: a
    // missing Numerdo after 3 shows "3 - " instead of nothing.
    q.fields = {
        {QStringLiteral("karap.Indrka"), QStringLiteral("Rejestr"), ColumnFormat::Number, false, 800},
        {QStringLiteral("karap.Numer"), QStringLiteral("Numer"), ColumnFormat::Text, false, 1200},
        {QStringLiteral("karap.Data"), QStringLiteral("Data"), ColumnFormat::Date, false, 1200},
        {QStringLiteral("karap.Dataod"), QStringLiteral("Od dnia"), ColumnFormat::Date, false, 1200},
        {QStringLiteral("karap.Datado"), QStringLiteral("Do dnia"), ColumnFormat::Date, false, 1200},
        {QStringLiteral("karap.SaldoPocz"), QStringLiteral("Saldo początkowe"), ColumnFormat::Money, false, 1700},
        {QStringLiteral("karap.SumaMa"), QStringLiteral("Wpłaty"), ColumnFormat::Money, false, 1400},
        {QStringLiteral("karap.SumaWn"), QStringLiteral("Wypłaty"), ColumnFormat::Money, false, 1400},
        {QStringLiteral("karap.SaldoKonc"), QStringLiteral("Saldo końcowe"), ColumnFormat::Money, false, 1700},
        {QStringLiteral("swrka.Waluta"), QStringLiteral("Waluta"), ColumnFormat::Text, false, 700},
        {QStringLiteral("ifnull(karap.Numerod, '') || ' - ' || ifnull(karap.Numerdo, '')"),
         QStringLiteral("Numery dokumentów"), ColumnFormat::Text, false, 2200},
        {QStringLiteral("karap.Uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, false, 2500},
        {QStringLiteral("karap.wskzam"), QStringLiteral("Zamknięty"), ColumnFormat::YesNo, false, 1100},
        {QStringLiteral("karap.indoso"), QStringLiteral("Wprowadził"), ColumnFormat::Text, false, 1100},
    };
    q.from = QStringLiteral("karap");
    q.lookups = {{QStringLiteral("swrka"), QStringLiteral("karap.Indrka = swrka.Indrka")}};
    q.rowId = QStringLiteral("karap.rowid");
    // Val compares numbers; plain text order would put 9 above 10 in a descending list.
    q.standardOrder = kPorzadekRaportow;
    q.standardColumn = KolRapNumer;

    q.conditions = karapWarunki(f).warunki;
    return q;
}

QString KarapOpisWyboru(const KarapFiltry &f)
{
    return karapWarunki(f).opis;
}

std::vector<QString> KarapSumaKolumny()
{
    return forms::grid::SumyKolumn(KolumnKarap, {{KolRapNumer, QStringLiteral("count(*)")},
                                                 {KolRapSumaMa, QStringLiteral("sum(Grosze(karap.SumaMa))")},
                                                 {KolRapSumaWn, QStringLiteral("sum(Grosze(karap.SumaWn))")}});
}

} // namespace cash
