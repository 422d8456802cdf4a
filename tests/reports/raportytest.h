/*
 * Fills a test database with linked sample rows and supplies what report tests need around them: a
 * window context, list queries and readers for finished PDF files. wypelnij inserts the rows;
 * listaKasowa and listy only build query descriptions over those tables, so the rows must be in
 * place before a report runs them. listy has the shape of a callback: the report options take it
 * and it is asked for a list by window name. Some row values are repeated in the queries as
 * literals, such as register 1 and its name, so the two must be changed together. pdfTekst and
 * pdfStrony do not touch the database; they run command-line tools on a file.
 */
#pragma once

// A small company for the report tests: one cash register with five cash
// documents in one cash report, one bank register with a statement of three
// lines, two contractors (one with two representatives), three transfers,
// the company header. Amounts are chosen so that the totals are easy to read.

#include "core/kontekst.h"
#include "dictionaries/kontrahencilista.h"
#include "fixtures/testenv.h"
#include "forms_common/query/listquery.h"
#include "reports/zapytania.h"

#include <QProcess>
#include <QString>

namespace raportytest {

// The window context of a report test while it lives: the test's database,
// a user who may change it, the program's own dialogs. Set
// `kontekst.widokTylko` for a user who may only view.
struct KontekstRaportu {
    // Members are built in declaration order, so kontekst must stay declared above zakres, which
    // is constructed from it; on destruction zakres goes first.
    explicit KontekstRaportu(platform::db::Database &db) : kontekst(&db), zakres(kontekst) {}
    core::KontekstStaly kontekst;
    core::KontekstZakres zakres;
};

// Only inserts and clears nothing first, so it expects tables without these rows. Ids are written
// out because later rows refer to them by number: Indkon 1 in a cash document is contractor 1 in
// swkon. The tests' expected totals rest on the amounts, so changing one means recalculating the
// balances that follow it.
inline void wypelnij(platform::db::Database &db)
{
    db.execute(QStringLiteral("INSERT INTO dbfir (OsobaFizyczna, Naglowek1, Naglowek2, Naglowek3) VALUES "
                              "(0, 'Hurtownia „Żuraw” Sp. z o.o.', 'ul. Długa 12, 80-831 Gdańsk', 'NIP 583-000-11-22')"));
    db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, waluta) VALUES (1, 'Kasa główna', 'PLN'), "
                              "(2, 'Kasa walutowa', 'EUR')"));
    db.execute(QStringLiteral("INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (1, 'Wpłata utargu', 'KP'), "
                              "(2, 'Zakup materiałów', 'KW')"));
    // Within a register each row opens with the previous closing balance, and SaldoKonc =
    // SaldoPocz + Ma - Wn: 100000000 - 25005000 = 74995000 for 2/2024. KP rows fill Ma and KW rows
    // fill Wn, the other being NULL. Number 1/2024 exists in both registers, so a document is
    // identified only together with Indrka. Nazkon of contractor 2 is shorter than its Nazwa in
    // swkon, which shows which of the two a report printed.
    const char *kadok =
        "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, Indkon, Nazkon, SaldoPocz, "
        "Ma, Wn, SaldoKonc, Numrap, Indwks, Uwagi, Indoso, Datazap) VALUES "
        "(1, '1/2024', '2024-01-02', 1, 2024, 'KP', 1, 'Utarg dzienny', 1, 'Jan O''Brien', 0, 100000000, NULL, 100000000, "
        "'1/2024', 'A1', '', 'AD', '2024-01-02 10:00:00'),"
        "(1, '2/2024', '2024-01-03', 1, 2024, 'KW', 2, 'Papier do drukarki', 2, 'Biuro Ąę', 100000000, NULL, 25005000, "
        "74995000, '1/2024', NULL, '', 'AD', '2024-01-03 10:00:00'),"
        "(1, '3/2024', '2024-01-15', 1, 2024, 'KP', 1, 'Zwrot zaliczki', 1, 'Jan O''Brien', 74995000, 123450000, NULL, "
        "198445000, '1/2024', NULL, '', 'AD', '2024-01-15 10:00:00'),"
        "(1, '10/2024', '2024-01-31', 1, 2024, 'KW', 2, 'Tusz', 2, 'Biuro Ąę', 198445000, NULL, 10000000, 188445000, "
        "'1/2024', NULL, '', 'AD', '2024-01-31 10:00:00'),"
        "(1, '11/2024', '2024-02-01', 2, 2024, 'KP', 1, 'Utarg', 1, 'Jan O''Brien', 188445000, 50000000, NULL, 238445000, "
        "NULL, NULL, '', 'AD', '2024-02-01 10:00:00'),"
        "(2, '1/2024', '2024-01-05', 1, 2024, 'KP', 1, 'Wpłata w euro', 1, 'Jan O''Brien', 0, 30000, NULL, 30000, "
        "NULL, NULL, '', 'AD', '2024-01-05 10:00:00')";
    db.execute(QString::fromUtf8(kadok));
    // Covers documents 1/2024 to 10/2024 of register 1, the four whose Numrap is 1/2024. SumaMa is
    // 100000000 + 123450000 = 223450000, SumaWn is 25005000 + 10000000 = 35005000, and the
    // difference is the closing balance of 10/2024. Document 11/2024 is from February and has no
    // report number.
    db.execute(QStringLiteral("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, Numerod, Numerdo, Dataod, "
                              "Datado, SaldoPocz, SumaMa, SumaWn, SaldoKonc, Indoso, Datazap) VALUES "
                              "(1, '1/2024', '2024-01-31', 1, 2024, '1/2024', '10/2024', '2024-01-01', '2024-01-31', "
                              "0, 223450000, 35005000, 188445000, 'AD', '2024-01-31 12:00:00')"));
    db.execute(QStringLiteral("INSERT INTO swrba (Indrba, nazwa) VALUES (1, 'Rachunek bieżący')"));
    db.execute(QStringLiteral("INSERT INTO swopb (Indopb, nazwa, rodzaj) VALUES (1, 'Wpływ od odbiorcy', 'P'), "
                              "(2, 'Zapłata dostawcy', 'R')"));
    // The sums must agree with the lines in bapoz: statement 1 has 200000000 + 100000000 in and
    // 125000000 out, so 500000000 becomes 675000000, which opens statement 2. Statement 2 has no
    // receipts, and its SumaMa is NULL rather than 0.
    db.execute(QStringLiteral("INSERT INTO badok (Indrba, Numer, Data, Datawyc, miesiac, rok, SaldoPocz, SumaMa, "
                              "SumaWn, SaldoKonc, Indoso, Datazap) VALUES "
                              "(1, '1', '2024-01-10', '2024-01-10', 1, 2024, 500000000, 300000000, 125000000, 675000000, 'AD', "
                              "'2024-01-10 09:00:00'),"
                              "(1, '2', '2024-02-10', '2024-02-10', 2, 2024, 675000000, NULL, 75000000, 600000000, 'AD', "
                              "'2024-02-10 09:00:00')"));
    // A line belongs to its statement through Indrba and Numer, and Pozycja starts again at 1 in
    // each statement. The first two lines have an operation date one day before the statement
    // date.
    db.execute(QString::fromUtf8(
        "INSERT INTO bapoz (Indrba, Numer, Pozycja, Data, Dataopb, Indopb, Ma, Wn, Dotyczy, Indkon, Nazkon, Uwagi, "
        "Indwks, ZRodzaj, miesiac, rok) VALUES "
        "(1, '1', 1, '2024-01-10', '2024-01-09', 1, 200000000, NULL, 'Faktura 12/2023', 1, 'Jan O''Brien', '', 'A1', '', 1, 2024),"
        "(1, '1', 2, '2024-01-10', '2024-01-09', 2, NULL, 125000000, 'Faktura zakupu FZ/7', 2, 'Biuro Ąę', '', '', '', 1, 2024),"
        "(1, '1', 3, '2024-01-10', '2024-01-10', 1, 100000000, NULL, 'Faktura 1/2024', 1, 'Jan O''Brien', '', '', '', 1, 2024),"
        "(1, '2', 1, '2024-02-10', '2024-02-10', 2, NULL, 75000000, 'Czynsz', 2, 'Biuro Ąę', '', '', '', 2, 2024)"));
    db.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Odbiorcy')"));
    // Contractor 1 has group, contact and account details filled in. Contractor 2 has Indgko 0,
    // which matches no row of swgko, and NULL account numbers, so it covers the empty cases.
    db.execute(QString::fromUtf8(
        "INSERT INTO swkon (Indkon, Indgko, Aktywny, Symbol, Nazwa, SymIde, NumIde, Kod, Miejscowosc, Ulica, NrDomu, "
        "Telefon, Email, Bank, RachLk, RachBank, Rachunek, Indoso, Datazap) VALUES "
        "(1, 1, 1, 'OBRIEN', 'Jan O''Brien', 'NIP', '5830001122', '80-831', 'Gdańsk', 'Długa', '12', '58 111 22 33', "
        "'jan@example.com', 'Bank Gdański', '12', '10201026', '0000111122223333', 'AD', '2024-01-01 00:00:00'),"
        "(2, 0, 1, 'BIURO', 'Biuro Ąę Sp. j.', 'NIP', '5250003344', '00-950', 'Warszawa', 'Żelazna', '5/7', '', '', "
        "'', NULL, NULL, NULL, 'AD', '2024-01-01 00:00:00')"));
    // Both representatives belong to contractor 1; contractor 2 has none.
    db.execute(QString::fromUtf8(
        "INSERT INTO swpko (Indkon, Stanowisko, Imie, Nazwisko, Telefon, Email, Indoso, Datazap) VALUES "
        "(1, 'Prezes', 'Jan', 'O''Brien', '600 100 200', 'prezes@example.com', 'AD', '2024-01-01 00:00:00'),"
        "(1, 'Księgowa', 'Łucja', 'Źrebiec', '600 300 400', 'ksiegowa@example.com', 'AD', '2024-01-01 00:00:00')"));
    db.execute(QStringLiteral("INSERT INTO swrpb (Indrpb, nazwa) VALUES (1, 'Przelewy PKO')"));
    // One transfer of each Rodzaj, each filling its own columns: the standard one has a contractor
    // and a title, the tax one the Pod fields, the ZUS one the ZUS fields, with the unused ones
    // NULL. Only the first has Datapbk set.
    db.execute(QString::fromUtf8(
        "INSERT INTO bapbk (Indrpb, Numer, Data, Datapbk, miesiac, rok, Rodzaj, Indkon, KonNazwa, KonAdres, KonRachLk, "
        "KonRachBank, KonRachunek, Kwota, RachLk, RachBank, Rachunek, Nazwa, Adres, Tytulem, NIP, PodTypId, PodRok, "
        "PodTyp, PodNum, PodForm, ZUSTypId, ZUSIdent, ZUSTypWp, ZUSRok, ZUSMies, ZUSNumDek, Indoso, Datazap) VALUES "
        "(1, '1', '2024-01-20', '2024-01-21', 1, 2024, 'Standard', 1, 'Jan O''Brien', 'ul. Długa 12, Gdańsk', '38', "
        "'10201026', '0000111122223333', 150000000, '44', '10901014', '0000000012345678', 'Hurtownia Żuraw', "
        "'ul. Długa 12', 'Zapłata za fakturę 12/2023', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, 'AD', '2024-01-20 10:00:00'),"
        "(1, '2', '2024-01-25', NULL, 1, 2024, 'Podatek', NULL, 'Urząd Skarbowy Gdańsk', 'ul. Długa 1', '21', "
        "'10100071', '2222000000000000', 32100000, '44', '10901014', '0000000012345678', 'Hurtownia Żuraw', "
        "'ul. Długa 12', NULL, '5830001122', 'N', '24', 'M', '01', 'VAT-7', NULL, NULL, NULL, NULL, NULL, NULL, 'AD', "
        "'2024-01-25 10:00:00'),"
        "(1, '3', '2024-01-26', NULL, 1, 2024, 'ZUS', NULL, 'ZUS', '', '91', '10100071', '2222000000000001', 9876500, "
        "'44', '10901014', '0000000012345678', 'Hurtownia Żuraw', 'ul. Długa 12', NULL, '5830001122', NULL, NULL, NULL, "
        "NULL, NULL, 'R', '123456789', 'S', '2024', '01', '01', 'AD', '2024-01-26 10:00:00')"));
}

// A cash document list as a list window describes it.
inline forms::grid::ListQuery listaKasowa(int rejestr)
{
    using forms::grid::ColumnFormat;
    forms::grid::ListQuery q;
    q.fields = {{"kadok.Inddok", "Dokument"}, {"kadok.Numer", "Numer"},
                {"kadok.Data", "Data", ColumnFormat::Date}, {"kadok.Dotyczy", "Za co"},
                {"kadok.Nazkon", "Kontrahent"}, {"kadok.Ma", "Wpłata", ColumnFormat::Money},
                {"kadok.Wn", "Wypłata", ColumnFormat::Money}, {"kadok.SaldoKonc", "Saldo", ColumnFormat::Money},
                {"swopk.Nazwa", "Operacja"}};
    q.from = QStringLiteral("kadok");
    // Needed by the swopk.Nazwa column above, which is not in kadok.
    q.lookups = {{QStringLiteral("swopk"), QStringLiteral("kadok.Indopk = swopk.Indopk")}};
    // The register is bound as a parameter. With the rows of wypelnij, register 1 gives five
    // documents and register 2 gives one.
    q.conditions = {{QStringLiteral("kadok.Indrka = ?"), {rejestr}}};
    // Qualified with the table name because the joined swopk has a rowid too. No order is set
    // here; listy adds it.
    q.rowId = QStringLiteral("kadok.rowid");
    return q;
}

// The list windows as the tests have them: the contractor list over its own
// query, the cash document list of register 1, and the other lists over a
// query of their table.
inline std::optional<reports::ZrodloListy> listy(const QString &okno)
{
    using forms::grid::ColumnFormat;
    reports::ZrodloListy z;
    if (okno == QLatin1String("karSWKON")) {
        z.zapytanie = dictionaries::KontrahenciZapytanie(dictionaries::WidokKontrahentow::Lista);
        z.porzadek = {{QStringLiteral("swkon.Symbol"), false}};
        // Descriptive text only; this branch adds no group condition to the query.
        z.filtrOpis = QStringLiteral("Grupa = Odbiorcy; ");
        return z;
    }
    if (okno == QLatin1String("karKADOK")) {
        z.zapytanie = listaKasowa(1);
        // Year and month come first, then the number through Val, because as text 10/2024 would
        // sort before 2/2024.
        z.porzadek = {{QStringLiteral("kadok.rok"), false}, {QStringLiteral("kadok.miesiac"), false},
                      {QStringLiteral("Val(kadok.Numer)"), false}};
        // Repeats by hand the name wypelnij gives register 1, the one passed to listaKasowa above.
        z.filtrOpis = QStringLiteral("Rejestr = Kasa główna");
        return z;
    }
    // This list and those below set no order and no filter description, and their queries have no
    // conditions, so they take in every row of their table.
    if (okno == QLatin1String("karKARAP")) {
        z.zapytanie.fields = {{"karap.Numer", "Numer"}, {"karap.Data", "Data", ColumnFormat::Date},
                              {"karap.Numerod", "Od"}, {"karap.Numerdo", "Do"},
                              {"karap.SumaMa", "Wpłaty", ColumnFormat::Money},
                              {"karap.SumaWn", "Wypłaty", ColumnFormat::Money},
                              {"karap.SaldoKonc", "Stan", ColumnFormat::Money}};
        z.zapytanie.from = QStringLiteral("karap");
        z.zapytanie.rowId = QStringLiteral("karap.rowid");
        return z;
    }
    if (okno == QLatin1String("karBADOK")) {
        z.zapytanie.fields = {{"badok.Numer", "Numer"}, {"badok.Data", "Data", ColumnFormat::Date},
                              {"badok.Datawyc", "Data wyciągu", ColumnFormat::Date},
                              {"badok.SumaMa", "Wpłaty", ColumnFormat::Money},
                              {"badok.SumaWn", "Wypłaty", ColumnFormat::Money},
                              {"badok.SaldoKonc", "Saldo", ColumnFormat::Money}};
        z.zapytanie.from = QStringLiteral("badok");
        z.zapytanie.rowId = QStringLiteral("badok.rowid");
        return z;
    }
    // Without a condition on Numer this returns the lines of both statements, four in all.
    if (okno == QLatin1String("karBAPOZ")) {
        z.zapytanie.fields = {{"bapoz.Numer", "Wyciąg"}, {"bapoz.Pozycja", "Poz.", ColumnFormat::Number},
                              {"bapoz.Data", "Data", ColumnFormat::Date}, {"swopb.Nazwa", "Operacja"},
                              {"bapoz.Ma", "Wpływ", ColumnFormat::Money}, {"bapoz.Wn", "Wypływ", ColumnFormat::Money},
                              {"bapoz.Dotyczy", "Dotyczy"}, {"bapoz.Nazkon", "Kontrahent"}};
        z.zapytanie.from = QStringLiteral("bapoz");
        z.zapytanie.lookups = {{QStringLiteral("swopb"), QStringLiteral("bapoz.Indopb = swopb.Indopb")}};
        z.zapytanie.rowId = QStringLiteral("bapoz.rowid");
        return z;
    }
    if (okno == QLatin1String("karBAPBK")) {
        z.zapytanie.fields = {{"bapbk.Rodzaj", "Rodzaj"}, {"bapbk.Numer", "Numer"},
                              {"bapbk.Data", "Data", ColumnFormat::Date}, {"bapbk.KonNazwa", "Kontrahent"},
                              {"bapbk.Kwota", "Kwota", ColumnFormat::Money}, {"bapbk.Tytulem", "Tytułem"}};
        z.zapytanie.from = QStringLiteral("bapbk");
        z.zapytanie.rowId = QStringLiteral("bapbk.rowid");
        return z;
    }
    if (okno == QLatin1String("karKAROZ")) {
        // The settlements list reads a union of other programs' documents;
        // here one branch over the cash documents, with an empty amount.
        z.zapytanie.fields = {{"r.Dokum", "Dok."}, {"r.Numdok", "Numer"}, {"r.Data", "Data", ColumnFormat::Date},
                              {"r.Nazkon", "Kontrahent"}, {"r.Przychod", "Należności", ColumnFormat::Money},
                              {"r.Rozchod", "Zobowiązania", ColumnFormat::Money},
                              {"r.Zaplacono", "Zapłacono", ColumnFormat::Money}};
        // The inner query takes both cash registers, six documents in all. It passes rowid out as
        // id because the outer query sees only the columns selected here.
        z.zapytanie.from = QStringLiteral("(SELECT 'SPR' AS Dokum, Numer AS Numdok, Data, Nazkon, Ma AS Przychod, "
                                          "Wn AS Rozchod, NULL AS Zaplacono, rowid AS id FROM kadok) AS r");
        z.zapytanie.rowId = QStringLiteral("r.id");
        return z;
    }
    // An unknown window name gives no list at all, as opposed to an empty one. Names are compared
    // exactly, including case.
    return std::nullopt;
}

// The text of a PDF file as pdftotext lays it out.
inline QString pdfTekst(const QString &plik)
{
    QProcess p;
    // The final "-" sends the text to standard output, where it is read below, instead of to a
    // file beside the PDF.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), plik, QStringLiteral("-")});
    // Blocks for up to 60 seconds. The result is not checked: if the tool cannot be started, the
    // function returns an empty string, which a test sees as missing text.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages of a PDF file (pdfinfo).
inline int pdfStrony(const QString &plik)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {plik});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Takes the number after the "Pages:" label, whose length is the 6 skipped by mid; trimmed
    // drops the padding, so "Pages:   3" gives 3.
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    // Reached when the output has no such line, for example when pdfinfo did not start or could
    // not read the file; -1 cannot be mistaken for a page count.
    return -1;
}

} // namespace raportytest
