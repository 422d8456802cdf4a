#include "cash/kadoklista.h"

namespace cash {

using forms::grid::ColumnFormat;
using forms::grid::ListQuery;

ListQuery KadokZapytanie(const KadokFiltry &f)
{
    ListQuery q;
    q.fields = {
        {QStringLiteral("kadok.Indrka"), QStringLiteral("Rejestr"), ColumnFormat::Number, false, 800},
        {QStringLiteral("kadok.Inddok"), QStringLiteral("Dokument"), ColumnFormat::Text, false, 1000},
        {QStringLiteral("swopk.Nazwa"), QStringLiteral("Operacja"), ColumnFormat::Text, false, 1800},
        {QStringLiteral("kadok.Numer"), QStringLiteral("Numer"), ColumnFormat::Text, false, 1200},
        {QStringLiteral("kadok.Data"), QStringLiteral("Data"), ColumnFormat::Date, false, 1300},
        {QStringLiteral("kadok.Numrap"), QStringLiteral("Nr raportu"), ColumnFormat::Text, false, 1200},
        {QStringLiteral("kadok.indkon"), QStringLiteral("Nr kontrahenta"), ColumnFormat::Number, false, 1400},
        {QStringLiteral("kadok.Nazkon"), QStringLiteral("Nazwa kontrahenta"), ColumnFormat::Text, false, 3000},
        {QStringLiteral("kadok.SaldoPocz"), QStringLiteral("Saldo początkowe"), ColumnFormat::Money, false, 1700},
        {QStringLiteral("kadok.Ma"), QStringLiteral("Wpłata"), ColumnFormat::Money, false, 1300},
        {QStringLiteral("kadok.Wn"), QStringLiteral("Wypłata"), ColumnFormat::Money, false, 1300},
        {QStringLiteral("kadok.SaldoKonc"), QStringLiteral("Stan końcowy"), ColumnFormat::Money, false, 1500},
        {QStringLiteral("swrka.Waluta"), QStringLiteral("Waluta"), ColumnFormat::Text, false, 700},
        {QStringLiteral("kadok.Dotyczy"), QStringLiteral("Dotyczy"), ColumnFormat::Text, false, 3000},
        {QStringLiteral("kadok.Uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, false, 2000},
        {QStringLiteral("kadok.indwks"), QStringLiteral("Wyróżnik"), ColumnFormat::Text, false, 900},
        {QStringLiteral("kadok.wskzam"), QStringLiteral("Zamknięty"), ColumnFormat::YesNo, false, 1100},
        {QStringLiteral("kadok.indoso"), QStringLiteral("Wprowadził"), ColumnFormat::Text, false, 1100},
    };
    q.from = QStringLiteral("kadok");
    q.lookups = {{QStringLiteral("swopk"), QStringLiteral("kadok.Indopk = swopk.Indopk")},
                 {QStringLiteral("swrka"), QStringLiteral("kadok.Indrka = swrka.Indrka")}};
    q.rowId = QStringLiteral("kadok.rowid");
    q.standardOrder = kPorzadekDokumentow;
    q.standardColumn = KolNumer;

    q.conditions.push_back({QStringLiteral("kadok.Indrka = ?"), {f.rejestr}});
    bool ok = false;
    const qint64 operacja = f.operacja.toLongLong(&ok);
    if (!f.operacja.isNull() && ok)
        q.conditions.push_back({QStringLiteral("kadok.Indopk = ?"), {operacja}});
    if (!f.nazkon.isEmpty())
        q.conditions.push_back({QStringLiteral("kadok.Nazkon LIKE ?"), {f.nazkon + QLatin1Char('*')}});
    if (!f.dotyczy.isEmpty())
        q.conditions.push_back({QStringLiteral("kadok.Dotyczy LIKE ?"), {f.dotyczy + QLatin1Char('*')}});
    if (!f.dokument.isEmpty())
        q.conditions.push_back({QStringLiteral("kadok.Inddok = ?"), {f.dokument}});
    if (f.miesiac > 0 && f.rok > 0)
        q.conditions.push_back({QStringLiteral("kadok.miesiac = ? AND kadok.rok = ?"), {f.miesiac, f.rok}});
    return q;
}

QString KadokOpisWyboru(const KadokFiltry &f)
{
    QString opis;
    if (!f.operacja.isNull() && !f.operacja.toString().isEmpty())
        opis += QStringLiteral("Operacja = ") + f.operacjaNazwa + QStringLiteral("; ");
    if (!f.nazkon.isEmpty())
        opis += QStringLiteral("Kontrahent = ") + f.nazkon + QStringLiteral("; ");
    if (!f.dotyczy.isEmpty())
        opis += QStringLiteral("Tytułem = ") + f.dotyczy + QStringLiteral("; ");
    if (!f.dokument.isEmpty())
        opis += QStringLiteral("Dokument = ") + f.dokument + QStringLiteral("; ");
    if (f.miesiac > 0 && f.rok > 0)
        opis += QStringLiteral("Okres obliczeniowy = %1.%2; ").arg(f.miesiac).arg(f.rok);
    return opis;
}

std::vector<QString> KadokSumaKolumny()
{
    std::vector<QString> s(KolumnKadok);
    s[KolNumer] = QStringLiteral("count(*)");
    s[KolMa] = QStringLiteral("sum(kadok.Ma)");
    s[KolWn] = QStringLiteral("sum(kadok.Wn)");
    return s;
}

} // namespace cash
