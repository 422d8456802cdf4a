/*
 * Turns the quick filter values of the cash document list into a list query, a printable
 * description and the sum row's aggregates, without touching the database itself. kadokWarunki
 * goes over the filters once and collects conditions and description together; KadokZapytanie
 * takes the one and KadokOpisWyboru the other, so the printed text cannot drift from what is
 * filtered. No state is kept between calls, so the caller must pass the same KadokFiltry for the
 * list and its description.
 */
#include "cash/kadoklista.h"

#include "forms_common/query/gridsum.h"

namespace cash {

using forms::grid::ColumnFormat;
using forms::grid::ListQuery;
using forms::grid::WarunkiSzybkie;

namespace {

WarunkiSzybkie kadokWarunki(const KadokFiltry &f)
{
    WarunkiSzybkie w;
    // The register is a fixed condition without a caption, unlike the user's choices below.
    w.stale(QStringLiteral("kadok.Indrka = ?"), {f.rejestr});
    bool ok = false;
    const qint64 operacja = f.operacja.toLongLong(&ok);
    // Both tests are needed: a null variant of a number type still converts, to 0 with ok true,
    // and would filter on operation 0.
    if (!f.operacja.isNull() && ok)
        w.dodaj(QStringLiteral("kadok.Indopk = ?"), {operacja}, QStringLiteral("Operacja"), f.operacjaNazwa);
    w.poczatek(QStringLiteral("kadok.Nazkon"), f.nazkon, QStringLiteral("Kontrahent"));
    w.poczatek(QStringLiteral("kadok.Dotyczy"), f.dotyczy, QStringLiteral("Tytułem"));
    if (!f.dokument.isEmpty())
        w.dodaj(QStringLiteral("kadok.Inddok = ?"), {f.dokument}, QStringLiteral("Dokument"), f.dokument);
    w.okres(QStringLiteral("kadok"), f.miesiac, f.rok);
    return w;
}

} // namespace

ListQuery KadokZapytanie(const KadokFiltry &f)
{
    ListQuery q;
    // The order must match KolumnaKadok, since the standard column and the sums are given by
    // index: kadok.Ma is the tenth field and KolMa is 9.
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

    q.conditions = kadokWarunki(f).warunki;
    return q;
}

QString KadokOpisWyboru(const KadokFiltry &f)
{
    return kadokWarunki(f).opis;
}

std::vector<QString> KadokSumaKolumny()
{
    // Only the movements are summed, as balances carry over from one document to the next. From an
    // opening 100, receipts of 50 and 20 close at 150 and 170; adding those up would count the
    // same money twice.
    return forms::grid::SumyKolumn(KolumnKadok, {{KolNumer, QStringLiteral("count(*)")},
                                                 {KolMa, QStringLiteral("sum(Grosze(kadok.Ma))")},
                                                 {KolWn, QStringLiteral("sum(Grosze(kadok.Wn))")}});
}

} // namespace cash
