#pragma once

// Documents of the other programs of the suite for the settlements tests:
// sales register 3, purchase register 4, contract-bill register 5, one
// contractor, one payment method and one person. Amounts in
// ten-thousandths.
//
//   sales  F1  1 230,00, never paid, issued 1.03.2024 + 14 days
//          F2    100,00, paid in full, issued 20.02.2024 + 14 days (leap year)
//          K1   -200,00, a correction, never paid, issued 18.03.2024 + 14 days
//          F3     10,005, paid 10,00 (paid: 10,005 is 10,00 in whole grosze)
//          F4     50,00, paid 60,00 (overpaid)
//          PF   a pro-forma; KR a document whose first item is a correction (never listed)
//  purchase Z1   500,00, paid 200,00, due 10.03.2024, supplier's number "FV/O'Brien/1", no payment method
//  bill     R1   300,00, never paid, dated 1.03.2024 + 14 days, person Kowalski Jan
// All in March 2024 but F2 (February).

#include "platform/db/database.h"

inline void rozrachunkiDokumenty(platform::db::Database &db)
{
    db.execute(QStringLiteral("INSERT INTO swkon (Indkon, Indgko, Symbol, Nazwa, Kod, Miejscowosc, Ulica, Nrdomu, "
                              "Indoso, Datazap) VALUES (1, 1, 'ALFA', 'Alfa', '30-001', 'Kraków', 'Długa', '1', 'AD', "
                              "'2024-01-01 12:00:00')"));
    db.execute(QStringLiteral("INSERT INTO swfpl (Indfpl, Nazwa) VALUES (1, 'Przelew')"));
    db.execute(QStringLiteral("INSERT INTO swrsp (Indrsp, Nazwa) VALUES (3, 'Sprzedaż')"));
    db.execute(QStringLiteral("INSERT INTO swrza (Indrza, Nazwa) VALUES (4, 'Zakupy')"));
    db.execute(QStringLiteral("INSERT INTO swrum (Indrum, Nazwa) VALUES (5, 'Umowy')"));
    db.execute(QStringLiteral(
        "INSERT INTO fadok (Indrsp, Numer, Inddok, Indkon, Nazkon, Adrkon, WartBrutto, Zaplacono, rok, miesiac, "
        "Datawyst, Terdni, Indfpl, Uwagi, Indoso, Wskzam) VALUES "
        "(3, 'F1', 'FV', 1, 'Alfa sp. z o.o.', 'Kraków', 12300000, NULL, 2024, 3, '2024-03-01', 14, 1, NULL, 'AD', 0), "
        "(3, 'F2', 'FV', 1, 'Alfa sp. z o.o.', 'Kraków', 1000000, 1000000, 2024, 2, '2024-02-20', 14, 1, NULL, 'AD', 0), "
        "(3, 'K1', 'FK', 1, 'Alfa sp. z o.o.', 'Kraków', -2000000, NULL, 2024, 3, '2024-03-18', 14, 1, NULL, 'AD', 0), "
        "(3, 'F3', 'FV', 1, 'Alfa sp. z o.o.', 'Kraków', 100050, 100000, 2024, 3, '2024-03-02', 7, 1, NULL, 'AD', 0), "
        "(3, 'F4', 'FV', 1, 'Alfa sp. z o.o.', 'Kraków', 500000, 600000, 2024, 3, '2024-03-02', 7, 1, NULL, 'AD', 0), "
        "(3, 'PF', 'FPRO', 1, 'Alfa sp. z o.o.', 'Kraków', 500000, NULL, 2024, 3, '2024-03-02', 7, 1, NULL, 'AD', 0), "
        "(3, 'KR', 'FV', 1, 'Alfa sp. z o.o.', 'Kraków', 500000, NULL, 2024, 3, '2024-03-02', 7, 1, NULL, 'AD', 0)"));
    db.execute(QStringLiteral(
        "INSERT INTO fapoz (Indrsp, Numer, Pozycja, Nazwa, wskkor) VALUES (3, 'F1', 1, 'Towar A', 0), "
        "(3, 'F1', 2, 'Towar B', 0), (3, 'F2', 1, 'Usługa', 0), (3, 'K1', 1, 'Korekta ceny', 0), "
        "(3, 'F3', 1, 'Drobne', 0), (3, 'F4', 1, 'Nadpłata', 0), (3, 'PF', 1, 'Oferta', 0), (3, 'KR', 1, 'Korekta', 1)"));
    db.execute(QStringLiteral(
        "INSERT INTO zadok (Indrza, Numer, Numdok, Inddok, Indkon, Nazkon, Adrkon, Dotyczy, WartBrutto, Zaplacono, "
        "rok, miesiac, Data, Datawyst, TerPlat, Indfpl, Indoso, Wskzam) VALUES (4, 'Z1', 'FV/O''Brien/1', 'FZ', 1, "
        "'Alfa sp. z o.o.', 'Kraków', 'Materiały', 5000000, 2000000, 2024, 3, '2024-03-03', '2024-03-03', '2024-03-10', "
        "NULL, 'AD', 0)"));
    db.execute(QStringLiteral("INSERT INTO swbio (Indbio, Nazwisko, Imie, Indoso, Datazap) VALUES (7, 'Kowalski', "
                              "'Jan', 'AD', '2024-01-01 12:00:00')"));
    db.execute(QStringLiteral("INSERT INTO umumo (Indrum, Numer, Indbio, Przedmiot) VALUES (5, 'U1', 7, 'Projekt')"));
    db.execute(QStringLiteral(
        "INSERT INTO umrch (Indrum, Numer, Numumo, Inddok, Data, Dniplat, WartNetto, Zaplacono, rok, miesiac, Indfpl, "
        "Indoso, wskzam) VALUES (5, 'R1', 'U1', 'RU', '2024-03-01', 14, 3000000, NULL, 2024, 3, 1, 'AD', 0)"));
}
