/*
 * Turns the active list window into a print order. The window's caption selects the print kinds
 * and the set of values; the values come from the current row, found by field name, and from
 * register ids in the program context. They are handed on by position, so their order in each list
 * is part of the agreement with the report. A window that is not a KarOkno, or whose caption is
 * not listed, yields no order and nothing is printed.
 */
#include "main_window/drukowanie.h"

#include "core/programcontext.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/karokno.h"
#include "reports/wydruk.h"

namespace main_window {

namespace {

// The current row's value of the column showing `pole`; absent (nullopt)
// when the window has no such column or no current row.
std::optional<QVariant> wartosc(forms_common::KarOkno *okno, const char *pole)
{
    forms::grid::GridModel *m = okno->DataSource();
    const int wiersz = okno->biezacyWiersz();
    if (!m || wiersz < 0)
        return std::nullopt;
    const forms::grid::ListQuery &q = m->query();
    // The whole field expression is compared, ignoring case: "kadok.Numer" finds "KADOK.NUMER" but
    // not a bare "Numer". The field's index is also used in the row's values, so both must keep
    // the same order.
    for (int i = 0; i < q.fieldCount(); ++i)
        if (q.fields[size_t(i)].expr.compare(QLatin1String(pole), Qt::CaseInsensitive) == 0) {
            const QVariantList v = m->rowValues(wiersz);
            if (i < v.size())
                return v[i];
        }
    return std::nullopt;
}

// ParRap values: given values in order; the first missing one ends the list
// (the rest stay absent).
std::vector<QVariant> wartosci(std::initializer_list<std::optional<QVariant>> lista)
{
    // A missing value in the middle stays as a null so that later ones keep their positions; only
    // nulls at the end are cut. For example 5, absent, 7, absent gives 5, null, 7.
    std::vector<QVariant> out;
    for (const std::optional<QVariant> &v : lista)
        out.push_back(v ? *v : QVariant());
    while (!out.empty() && out.back().isNull())
        out.pop_back();
    return out;
}

} // namespace

std::optional<WydrukOkna> WydrukDlaOkna(QWidget *okno)
{
    // The cast gives null for a null window as well as for one of another class.
    auto *kar = qobject_cast<forms_common::KarOkno *>(okno);
    if (!kar)
        return std::nullopt;
    const QString c = kar->Caption();
    const QString prefiks = QStringLiteral("Wydruk - ");
    // Captions are matched whole and with case, so a changed window caption must be changed here
    // too.
    if (c == QLatin1String("Kontrahenci"))
        return WydrukOkna{QStringLiteral("WIKON"), QStringLiteral("SWKON"), QStringLiteral("Wydruk - kontrahenci"),
                          wartosci({wartosc(kar, "swkon.Indkon")})};
    // The register id comes from the context, not the row. With no current row the list shrinks to
    // that id alone.
    if (c == QLatin1String("Dokumenty kasowe"))
        return WydrukOkna{QStringLiteral("DOKKP"), QStringLiteral("KADOK"), prefiks + c,
                          wartosci({QVariant(core::RejestrKasaId), wartosc(kar, "kadok.Inddok"),
                                    wartosc(kar, "kadok.Numer"), wartosc(kar, "kadok.Data"), wartosc(kar, "kadok.Ma"),
                                    wartosc(kar, "kadok.Wn"), wartosc(kar, "kadok.Indoso")})};
    if (c == QLatin1String("Raporty kasowe"))
        return WydrukOkna{QStringLiteral("DOKRK"), QStringLiteral("KARAP"), prefiks + c,
                          wartosci({QVariant(core::RejestrKasaId), wartosc(kar, "karap.Numer"),
                                    wartosc(kar, "karap.Data"), wartosc(kar, "karap.Indoso")})};
    // This window has a list print only: the document kind is empty and no row values are passed.
    if (c == QLatin1String("Operacje bankowe"))
        return WydrukOkna{QString(), QStringLiteral("BAPOZ"), prefiks + c, {}};
    if (c == QStringLiteral("Dokumenty bankowe (wyciągi)"))
        return WydrukOkna{QStringLiteral("DOKWB"), QStringLiteral("BADOK"), prefiks + c,
                          wartosci({QVariant(core::RejestrBankId), wartosc(kar, "badok.Numer"),
                                    wartosc(kar, "badok.Data"), wartosc(kar, "badok.Indoso")})};
    if (c == QLatin1String("Rozrachunki"))
        return WydrukOkna{QStringLiteral("DOKWE"), QStringLiteral("KAROZ"), prefiks + c,
                          wartosci({wartosc(kar, "Rodzaj"), wartosc(kar, "Rejestr"), wartosc(kar, "Numer"),
                                    wartosc(kar, "Data")})};
    if (c == QStringLiteral("Kartoteka przelewów")) {
        // Without a current row the kind is an empty text, which matches no branch below, so
        // nothing is printed. The other windows still give an order then, with fewer values.
        const QString rodzaj = wartosc(kar, "bapbk.Rodzaj").value_or(QVariant()).toString();
        QString dok;
        if (rodzaj == QLatin1String("Standard"))
            dok = QStringLiteral("BAPBS");
        else if (rodzaj == QLatin1String("Podatek"))
            dok = QStringLiteral("BAPBP");
        else if (rodzaj == QLatin1String("ZUS"))
            dok = QStringLiteral("BAPBZ");
        else
            return std::nullopt;
        return WydrukOkna{dok, QStringLiteral("BAPBK"), prefiks + c,
                          wartosci({QVariant(core::RejestrPbkId), wartosc(kar, "bapbk.Numer"),
                                    wartosc(kar, "bapbk.Kwota")})};
    }
    return std::nullopt;
}

// A window without a print order ends the command silently.
void DrukujPolecenie(QWidget *mdi, QWidget *aktywne)
{
    const std::optional<WydrukOkna> w = WydrukDlaOkna(aktywne);
    if (w)
        reports::ReportPrint(mdi, w->dok, w->rap, w->caption, w->par);
}

} // namespace main_window
