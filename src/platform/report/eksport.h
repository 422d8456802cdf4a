#pragma once

// The band report engine, part 3: a report's table written in the file
// formats of other programs.
//
// A report's rows, as its detail band shows them, make a table (Tabela):
// column headings, one row of cells per record, the totals. The writers
// below turn the table into the bytes of a file:
//
//   - delimited text (comma, tab or any separator, with a text quote),
//     tab-formatted text and the fixed-column MS-DOS text, in the Polish
//     single-byte code pages (Windows-1250; MS-DOS text in code page 852);
//   - DIF (Data Interchange Format);
//   - Excel workbooks in BIFF5 (Excel 5.0 and 7.0, stream "Book") and BIFF8
//     (Excel 97 and later, stream "Workbook"), each inside an OLE2 compound
//     file, written by the small writers here (Xls, Cfb);
//   - HTML (3.2 tables, or a styled page) and RTF (which word processors
//     also open under the name .doc).
//
// PDF is the engine's own drawing (Report::writePdf).

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform::report {

struct Komorka {
    enum class Rodzaj { Pusta, Tekst, Liczba, Kwota, Data };
    Rodzaj rodzaj = Rodzaj::Pusta;
    QString tekst;          // as the report prints it
    double liczba = 0;      // Liczba; Kwota: the amount in units
    qint64 surowa = 0;      // Kwota: ten-thousandths, rounded to the grosz as the text shows it
    QDate data;             // Data
    bool pogrubiona = false;

    static Komorka Tekst(const QString &t);
    static Komorka Kwota(qint64 dziesiecioTysieczne, const QString &tekst);
    static Komorka Liczba(double v, const QString &tekst);
    static Komorka Data(const QDate &d, const QString &tekst);
};

struct Tabela {
    QString tytul;
    QStringList opis;                         // lines above the table: header lines, filter
    QStringList naglowki;                     // one per column
    std::vector<int> szerokosci;              // twips per column (the report's widths)
    std::vector<std::vector<Komorka>> wiersze;
    std::vector<Komorka> sumy;                // empty: no totals row
    std::vector<size_t> stronyOd;             // the first row of each report page (HTML pages)
    // The writers' progress through the rows (empty: none): called at every
    // 4096th row with the rows done of all; it may throw to stop the writing
    // (the file is then not written).
    std::function<void(qint64 zrobione, qint64 wszystkie)> postep;
    int kolumn() const { return int(naglowki.size()); }
    // A writer at row `w` of `wiersze`: a step now and then.
    void krok(const std::vector<Komorka> &w) const
    {
        const auto i = qint64(&w - wiersze.data());
        if (postep && i > 0 && i % 4096 == 0)
            postep(i, qint64(wiersze.size()));
    }
};

// Single-byte code pages of the text formats.
enum class StronaKodowa { Utf8, Windows1250, Cp852 };
// Characters the code page lacks become "?".
QByteArray Koduj(const QString &tekst, StronaKodowa kod);
QString Dekoduj(const QByteArray &bajty, StronaKodowa kod);

struct OpcjeTekstu {
    QString separator = QStringLiteral(",");
    QString ogranicznik = QStringLiteral("\"");
    bool datyJakWRaporcie = false;            // off: dates as 2024-01-31
    bool liczbyJakWRaporcie = false;          // off: numbers as 1234.50
    bool naglowki = true;                     // the headings as the first line
    StronaKodowa kod = StronaKodowa::Windows1250;
};

// Every table format writes the same rows: the column headings, one row per
// record, then the totals row when the table has one. A workbook has its
// headings row when "Nagłówki kolumn" is ticked (it is not by default).
//
// Delimited text: one line per row (CR LF), the separator between fields,
// texts inside the quote (a quote inside doubled); a text without a quote
// character loses its separators and line breaks to blanks. Numbers are
// written unquoted.
QByteArray TekstRozdzielany(const Tabela &t, const OpcjeTekstu &o);
// MS-DOS text: the report's title and lines, then fixed-width columns
// (numbers aligned right), code page 852, CR LF.
QByteArray TekstDos(const Tabela &t);
// DIF: headings then rows as tuples; numbers as values, texts quoted.
QByteArray Dif(const Tabela &t, const OpcjeTekstu &o);

struct OpcjeExcel {
    int biff = 8;                             // 5: Excel 5.0 / 7.0; 8: Excel 97 and later
    bool naglowki = false;                    // the column headings as the first row
    bool stalaSzerokosc = false;              // every column `szerokosc` characters wide
    int szerokosc = 10;
    bool funkcje = false;                     // the totals as SUM formulas
};
// An Excel workbook of one sheet "Raport": the BIFF stream in a compound file.
QByteArray Xls(const Tabela &t, const OpcjeExcel &o);
// The BIFF stream alone (tests read its records).
QByteArray XlsStrumien(const Tabela &t, const OpcjeExcel &o);
// An OLE2 compound file (version 3, 512-byte sectors) holding one stream.
// A stream shorter than 4096 bytes is padded with zeros to that size, so it
// lies in ordinary sectors.
QByteArray Cfb(const QString &nazwaStrumienia, QByteArray dane);

struct OpcjeHtml {
    int format = 24;                          // 24 HTML 3.2, 25 HTML 3.2 extended, 32 DHTML 4.0
    bool strony = false;                      // split at the report's pages
    bool nawigator = false;                   // links to the other pages under each page
};
QByteArray Html(const Tabela &t, const OpcjeHtml &o);
// RTF (Windows-1250 with Unicode escapes): title, lines, a table.
QByteArray Rtf(const Tabela &t);

} // namespace platform::report
