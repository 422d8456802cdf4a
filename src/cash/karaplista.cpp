#include "cash/karaplista.h"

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

std::optional<Money> KarapKwota(const QString &tekst)
{
    const QString t = KarapKwotaTekst(tekst).trimmed();
    if (t.isEmpty() || t.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    return Money::parse(t);
}

ListQuery KarapZapytanie(const KarapFiltry &f)
{
    ListQuery q;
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
    q.standardOrder = kPorzadekRaportow;
    q.standardColumn = KolRapNumer;

    q.conditions.push_back({QStringLiteral("karap.Indrka = ?"), {f.rejestr}});
    if (const std::optional<Money> k = KarapKwota(f.kwota)) {
        const QVariant v = QVariant::fromValue(*k);
        q.conditions.push_back({QStringLiteral("karap.SaldoPocz = ? OR karap.SaldoKonc = ? OR karap.SumaMa = ? OR "
                                               "karap.SumaWn = ?"),
                                {v, v, v, v}});
    }
    if (f.data.isValid())
        q.conditions.push_back({QStringLiteral("karap.Data = ?"), {f.data}});
    if (!f.uwagi.isEmpty())
        q.conditions.push_back({QStringLiteral("karap.Uwagi LIKE ?"), {f.uwagi + QLatin1Char('*')}});
    if (!f.numer.isEmpty())
        q.conditions.push_back({QStringLiteral("karap.Numer LIKE ?"), {f.numer + QLatin1Char('*')}});
    if (f.miesiac > 0 && f.rok > 0)
        q.conditions.push_back({QStringLiteral("karap.miesiac = ? AND karap.rok = ?"), {f.miesiac, f.rok}});
    return q;
}

QString KarapOpisWyboru(const KarapFiltry &f)
{
    QString opis;
    if (KarapKwota(f.kwota))
        opis += QStringLiteral("Kwota = ") + KarapKwotaTekst(f.kwota).trimmed() + QStringLiteral("; ");
    if (f.data.isValid())
        opis += QStringLiteral("Data = ") + f.dataTekst + QStringLiteral("; ");
    if (!f.uwagi.isEmpty())
        opis += QStringLiteral("Uwagi = ") + f.uwagi + QStringLiteral("; ");
    if (!f.numer.isEmpty())
        opis += QStringLiteral("Numer = ") + f.numer + QStringLiteral("; ");
    if (f.miesiac > 0 && f.rok > 0)
        opis += QStringLiteral("Okres obliczeniowy = %1.%2; ").arg(f.miesiac).arg(f.rok);
    return opis;
}

std::vector<QString> KarapSumaKolumny()
{
    std::vector<QString> s(KolumnKarap);
    s[KolRapNumer] = QStringLiteral("count(*)");
    s[KolRapSumaMa] = QStringLiteral("sum(karap.SumaMa)");
    s[KolRapSumaWn] = QStringLiteral("sum(karap.SumaWn)");
    return s;
}

} // namespace cash
