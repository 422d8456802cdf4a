#include "bank/badoklista.h"

#include "platform/values/dates.h"

namespace bank {

using forms::grid::ColumnFormat;
using forms::grid::ListQuery;

ListQuery BadokZapytanie(const BadokFiltry &f)
{
    ListQuery q;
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
    q.standardOrder = kPorzadekWyciagow;
    q.standardColumn = KolNumer;

    q.conditions.push_back({QStringLiteral("badok.Indrba = ?"), {f.rejestr}});
    if (!f.numer.isEmpty())
        q.conditions.push_back({QStringLiteral("badok.Numer = ?"), {f.numer}});
    if (f.dataOd.isValid())
        q.conditions.push_back({QStringLiteral("badok.Data >= ?"), {f.dataOd}});
    if (f.dataDo.isValid())
        q.conditions.push_back({QStringLiteral("badok.Data <= ?"), {f.dataDo}});
    if (!f.uwagi.isEmpty())
        q.conditions.push_back({QStringLiteral("badok.Uwagi LIKE ?"), {f.uwagi + u'*'}});
    if (f.miesiac > 0 && f.rok > 0)
        q.conditions.push_back({QStringLiteral("badok.miesiac = ? AND badok.rok = ?"), {f.miesiac, f.rok}});
    return q;
}

QString BadokOpisWyboru(const BadokFiltry &f)
{
    QString opis;
    if (!f.numer.isEmpty())
        opis += QStringLiteral("Numer = ") + f.numer + QStringLiteral("; ");
    if (f.dataOd.isValid())
        opis += QStringLiteral("Od daty = ") + f.dataOd.toString(QLatin1StringView(platform::kShortDateFormat))
            + QStringLiteral("; ");
    if (f.dataDo.isValid())
        opis += QStringLiteral("Do daty = ") + f.dataDo.toString(QLatin1StringView(platform::kShortDateFormat))
            + QStringLiteral("; ");
    if (!f.uwagi.isEmpty())
        opis += QStringLiteral("Uwagi = ") + f.uwagi + QStringLiteral("; ");
    if (f.miesiac > 0 && f.rok > 0)
        opis += QStringLiteral("Okres obliczeniowy = %1.%2; ").arg(f.miesiac).arg(f.rok);
    return opis;
}

std::vector<QString> BadokSumaKolumny()
{
    std::vector<QString> s(KolumnBadok);
    s[KolNumer] = QStringLiteral("count(*)");
    s[KolSumaMa] = QStringLiteral("sum(badok.SumaMa)");
    s[KolSumaWn] = QStringLiteral("sum(badok.SumaWn)");
    return s;
}

ListQuery BapozWyciaguZapytanie(qint32 indrba, const QString &numer)
{
    ListQuery q;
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
    q.lookups = {{QStringLiteral("swopb"), QStringLiteral("bapoz.Indopb = swopb.Indopb")}};
    q.rowId = QStringLiteral("bapoz.rowid");
    q.standardOrder = QStringLiteral("bapoz.Pozycja ");
    q.standardColumn = 0;
    q.conditions.push_back({QStringLiteral("bapoz.Indrba = ? AND bapoz.Numer = ?"),
                            {indrba, numer.isEmpty() ? QVariant() : QVariant(numer)}});
    return q;
}

ListQuery BapozZapytanie(const BapozFiltry &f)
{
    ListQuery q;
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
    q.from = QStringLiteral("bapoz");
    q.lookups = {{QStringLiteral("swopb"), QStringLiteral("bapoz.Indopb = swopb.Indopb")}};
    q.rowId = QStringLiteral("bapoz.rowid");
    q.standardOrder = kPorzadekOperacji;
    q.standardColumn = KolPozNumer;

    q.conditions.push_back({QStringLiteral("bapoz.Indrba = ?"), {f.rejestr}});
    if (!f.numer.isEmpty())
        q.conditions.push_back({QStringLiteral("bapoz.Numer LIKE ?"), {f.numer + u'*'}});
    if (!f.dotyczy.isEmpty())
        q.conditions.push_back({QStringLiteral("bapoz.Dotyczy LIKE ?"), {f.dotyczy + u'*'}});
    if (!f.nazkon.isEmpty())
        q.conditions.push_back({QStringLiteral("bapoz.Nazkon LIKE ?"), {f.nazkon + u'*'}});
    bool ok = false;
    const qint64 operacja = f.operacja.toLongLong(&ok);
    if (!f.operacja.isNull() && ok)
        q.conditions.push_back({QStringLiteral("bapoz.Indopb = ?"), {operacja}});
    if (!f.uwagi.isEmpty())
        q.conditions.push_back({QStringLiteral("bapoz.Uwagi LIKE ?"), {f.uwagi + u'*'}});
    if (f.miesiac > 0 && f.rok > 0)
        q.conditions.push_back({QStringLiteral("bapoz.miesiac = ? AND bapoz.rok = ?"), {f.miesiac, f.rok}});
    return q;
}

QString BapozOpisWyboru(const BapozFiltry &f)
{
    QString opis;
    if (!f.numer.isEmpty())
        opis += QStringLiteral("Numer = ") + f.numer + QStringLiteral("; ");
    if (!f.dotyczy.isEmpty())
        opis += QStringLiteral("Dotyczy = ") + f.dotyczy + QStringLiteral("; ");
    if (!f.nazkon.isEmpty())
        opis += QStringLiteral("Nazwa kontrahenta = ") + f.nazkon + QStringLiteral("; ");
    if (!f.operacja.isNull() && !f.operacja.toString().isEmpty())
        opis += QStringLiteral("Operacja = ") + f.operacjaNazwa + QStringLiteral("; ");
    if (!f.uwagi.isEmpty())
        opis += QStringLiteral("Uwagi = ") + f.uwagi + QStringLiteral("; ");
    if (f.miesiac > 0 && f.rok > 0)
        opis += QStringLiteral("Okres obliczeniowy = %1.%2; ").arg(f.miesiac).arg(f.rok);
    return opis;
}

std::vector<QString> BapozSumaKolumny()
{
    std::vector<QString> s(KolumnBapoz);
    s[KolPozNumer] = QStringLiteral("count(*)");
    s[KolPozMa] = QStringLiteral("sum(bapoz.Ma)");
    s[KolPozWn] = QStringLiteral("sum(bapoz.Wn)");
    return s;
}

} // namespace bank
