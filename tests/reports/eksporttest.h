#pragma once

// The report the export tests write: the cash documents list of the test
// company (rapKADOK1), and each export format written from it.

#include "raportytest.h"

#include "reports/eksport.h"
#include "reports/wydruk.h"

namespace eksporttest {

inline std::unique_ptr<platform::report::Report> raportKasowy(platform::db::Database &db)
{
    reports::ZadanieWydruku z = reports::ZadaniePrzygotuj(QStringLiteral("DOKKP"), QStringLiteral("KADOK"),
                                                          QStringLiteral("Wydruk - Dokumenty kasowe"), {1});
    reports::ZadanieUstawSzablony(z, QStringLiteral("Raport"));
    reports::OpcjeRaportu o;
    o.listy = raportytest::listy;
    reports::RaportWynik w = reports::RaportUtworz(db, z, QStringLiteral("rapKADOK1"), o);
    return std::move(w.raport);
}

// Writes the report in `format` to `plik` with the format's defaults; a
// workbook with "Nagłówki kolumn" ticked when `naglowkiArkusza`.
inline void zapisz(platform::report::Report &r, int format, const QString &plik, bool naglowkiArkusza = false)
{
    reports::EksportOpcje o;
    reports::ExpOptionsFromParams(o, format, nullptr, plik);
    if (naglowkiArkusza)
        o.ExcelTabHasColumnHeadings = true;
    o.DestinationType = 1;
    o.DiskFileName = plik;
    reports::EksportujRaport(r, o);
}

} // namespace eksporttest
