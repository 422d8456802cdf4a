/*
 * Writes a table as an Excel workbook in BIFF5 or BIFF8. The stream is a run of records, first the
 * workbook globals (fonts, formats, cell formats, the sheet's entry) and then the sheet with its
 * cells and totals. Cells name their format by its position among the globals, so the order in
 * which those are written matters. The finished stream is then packed into a container under the
 * name its version calls for.
 */
#include "platform/report/eksport.h"
#include "platform/report/eksportzapis.h"

#include <QDate>
#include <QtEndian>

#include <algorithm>

namespace platform::report {

// ---- BIFF ------------------------------------------------------------------------------

namespace {

class Biff {
public:
    explicit Biff(int wersja) : m_wersja(wersja) {}
    QByteArray out;
    // Each record is its type, the length of its data and the data, with type and length in 16
    // bits each.
    void rekord(int typ, const QByteArray &dane)
    {
        Bajty r;
        r.u16(typ);
        r.u16(int(dane.size()));
        out += r.b + dane;
    }
    // A string: BIFF5 bytes of the code page after a length of `dl` bytes;
    // BIFF8 UTF-16 after the length and the option byte.
    QByteArray tekst(const QString &s, int dl) const
    {
        // 255 is the most a one-byte length can hold, and the cut applies to two-byte lengths as
        // well. In BIFF8 the length counts UTF-16 units, not bytes.
        const QString t = s.left(255);
        Bajty r;
        if (m_wersja == 5) {
            const QByteArray k = Koduj(t, StronaKodowa::Windows1250);
            dl == 1 ? r.u8(int(k.size())) : r.u16(int(k.size()));
            r.bajty(k);
        } else {
            dl == 1 ? r.u8(int(t.size())) : r.u16(int(t.size()));
            r.u8(1);
            for (const QChar c : t)
                r.u16(c.unicode());
        }
        return r.b;
    }
    int wersja() const { return m_wersja; }
private:
    int m_wersja;
};

// Days since 1899-12-30, as spreadsheets count dates.
double dzienSeryjny(const QDate &d)
{
    // 2000-01-01 gives 36526.
    return double(QDate(1899, 12, 30).daysTo(d));
}

} // namespace

QByteArray XlsStrumien(const Tabela &t, const OpcjeExcel &o)
{
    // Any value other than 5 means BIFF8; Xls picks the stream name by the same test, so the two
    // agree.
    const int v = o.biff == 5 ? 5 : 8;
    Biff w(v);
    auto bof = [&](int typ) {
        Bajty r;
        r.u16(v == 5 ? 0x0500 : 0x0600);
        r.u16(typ);
        r.u16(v == 5 ? 0x0DBB : 0x0DBB);
        r.u16(v == 5 ? 0x07CC : 0x07CC);
        if (v == 8) {
            r.u32(0);
            r.u32(0x06);
        }
        w.rekord(0x0809, r.b);
    };
    // Workbook globals.
    bof(0x0005);
    {
        Bajty r;
        // The code page must match what tekst writes: Windows-1250 bytes or UTF-16.
        r.u16(v == 5 ? 1250 : 1200);
        w.rekord(0x0042, r.b);
    }
    {
        Bajty r;
        r.u16(0);
        r.u16(0);
        r.u16(0x3A5C);
        r.u16(0x2328);
        r.u16(0x0038);
        r.u16(0);
        r.u16(0);
        r.u16(1);
        r.u16(0x0258);
        w.rekord(0x003D, r.b);
    }
    auto czcionka = [&](bool gruba) {
        Bajty r;
        r.u16(200);                 // 10 points
        r.u16(0);
        r.u16(0x7FFF);
        r.u16(gruba ? 700 : 400);
        r.u16(0);
        r.u8(0);
        r.u8(0);
        r.u8(238);                  // East European
        r.u8(0);
        r.bajty(w.tekst(QStringLiteral("Arial"), 1));
        w.rekord(0x0031, r.b);
    };
    // These take the indexes 0 to 3. The format skips index 4, so the fifth font written is
    // addressed as 5.
    for (int i = 0; i < 4; ++i)
        czcionka(false);
    czcionka(true);                 // font 5 (there is no font 4)
    auto format = [&](int indeks, const QString &f) {
        Bajty r;
        r.u16(indeks);
        r.bajty(w.tekst(f, v == 5 ? 1 : 2));
        w.rekord(0x041E, r.b);
    };
    // Numbers from 164 up are free for custom formats; cell format 17 refers to this one.
    format(164, QStringLiteral("DD.MM.YYYY"));
    // The used-attribute flags: a style's 0 (Normal) or "ignored" bits, a
    // cell's own attributes all taken.
    auto xf = [&](int czc, int fmt, bool styl, int uzyte = -1) {
        const int flagi = uzyte >= 0 ? uzyte : (styl ? 0xF4 : 0xFC);
        Bajty r;
        r.u16(czc);
        r.u16(fmt);
        r.u16(styl ? 0xFFF5 : 0x0001);
        if (v == 5) {
            r.u8(0x20);
            r.u8(flagi);
            r.u32(0x000020C0);
            r.u32(0);
        } else {
            r.u8(0x20);
            r.u8(0);
            r.u8(0);
            r.u8(flagi);
            r.u32(0);
            r.u32(0);
            r.u16(0x20C0);
        }
        w.rekord(0x00E0, r.b);
    };
    // Positions 0 to 14 are style formats, 15 to 19 cell formats. The cell writers below use these
    // numbers directly, so a record inserted here would shift them all.
    xf(0, 0, true, 0);
    for (int i = 1; i < 15; ++i)
        xf(0, 0, true);
    xf(0, 0, false);                // 15: general
    xf(0, 4, false);                // 16: #,##0.00
    xf(0, 164, false);              // 17: DD.MM.YYYY
    xf(5, 0, false);                // 18: bold text
    xf(5, 4, false);                // 19: bold #,##0.00
    {
        Bajty r;
        r.u16(0x8000);
        r.u8(0);
        r.u8(0xFF);
        w.rekord(0x0293, r.b);
    }
    const int boundsheat = int(w.out.size());
    {
        Bajty r;
        r.u32(0);                   // the sheet's offset, set below
        r.u16(0);
        r.bajty(w.tekst(QStringLiteral("Raport"), 1));
        w.rekord(0x0085, r.b);
    }
    w.rekord(0x000A, {});
    // The sheet starts right after the end record of the globals. Its offset is known only now, so
    // it is patched into the sheet's entry, 4 bytes in, past that record's type and length.
    const quint32 arkusz = quint32(w.out.size());
    qToLittleEndian<quint32>(arkusz, w.out.data() + boundsheat + 4);

    // The sheet.
    const int kolumn = t.kolumn();
    const int pierwszy = o.naglowki ? 1 : 0;
    // Headings, 10 rows and totals make 12. The size record wants the index after the last row,
    // which equals this count.
    const int wierszy = pierwszy + int(t.wiersze.size()) + (t.sumy.empty() ? 0 : 1);
    bof(0x0010);
    {
        Bajty r;
        if (v == 5) {
            r.u16(0);
            r.u16(wierszy);
        } else {
            r.u32(0);
            r.u32(quint32(wierszy));
        }
        r.u16(0);
        r.u16(kolumn);
        r.u16(0);
        w.rekord(0x0200, r.b);
    }
    for (int c = 0; c < kolumn; ++c) {
        Bajty r;
        r.u16(c);
        r.u16(c);
        int szer = o.szerokosc;
        // A design width of 2100 gives 2100 / 105 = 20 characters, stored as 20 * 256 = 5120. The
        // clamp to 255 keeps the product within 16 bits. Columns without a design width use the
        // fixed one.
        if (!o.stalaSzerokosc && c < int(t.szerokosci.size()))
            szer = std::max(4, t.szerokosci[size_t(c)] / 105);
        r.u16(std::clamp(szer, 1, 255) * 256);
        r.u16(15);
        r.u16(0);
        r.u16(0);
        w.rekord(0x007D, r.b);
    }
    auto etykieta = [&](int wiersz, int kol, const QString &s, int xfi) {
        Bajty r;
        r.u16(wiersz);
        r.u16(kol);
        r.u16(xfi);
        r.bajty(w.tekst(s, 2));
        w.rekord(0x0204, r.b);
    };
    auto liczba = [&](int wiersz, int kol, double x, int xfi) {
        Bajty r;
        r.u16(wiersz);
        r.u16(kol);
        r.u16(xfi);
        r.f64(x);
        w.rekord(0x0203, r.b);
    };
    auto komorka = [&](int wiersz, int kol, const Komorka &k, bool gruba) {
        // Bold changes only amounts and texts; numbers and dates keep their plain format. An empty
        // cell writes no record.
        switch (k.rodzaj) {
        case Komorka::Rodzaj::Kwota: liczba(wiersz, kol, k.liczba, gruba ? 19 : 16); break;
        case Komorka::Rodzaj::Liczba: liczba(wiersz, kol, k.liczba, 15); break;
        case Komorka::Rodzaj::Data: liczba(wiersz, kol, dzienSeryjny(k.data), 17); break;
        case Komorka::Rodzaj::Tekst: etykieta(wiersz, kol, k.tekst, gruba ? 18 : 15); break;
        case Komorka::Rodzaj::Pusta: break;
        }
    };
    if (o.naglowki)
        for (int c = 0; c < kolumn; ++c)
            etykieta(0, c, t.naglowki[c], 18);
    int r0 = pierwszy;
    for (const auto &wiersz : t.wiersze) {
        t.krok(wiersz);
        for (int c = 0; c < kolumn && c < int(wiersz.size()); ++c)
            komorka(r0, c, wiersz[size_t(c)], false);
        ++r0;
    }
    if (!t.sumy.empty()) {
        // With headings and 10 rows, the data occupy rows 1 to 10 and the totals row is 11.
        const int ostatni = r0 - 1;
        for (int c = 0; c < kolumn && c < int(t.sumy.size()); ++c) {
            const Komorka &k = t.sumy[size_t(c)];
            // Without data rows the last row would precede the first, so the ready total is
            // written instead of a formula.
            if (o.funkcje && liczbowa(k) && ostatni >= pierwszy) {
                // SUM over the column's rows: an area reference and the
                // function SUM (4) of one argument.
                Bajty f;
                f.u8(0x25);
                // The flags marking the reference as relative sit in the row words in BIFF5 and in
                // the column words in BIFF8.
                if (v == 5) {
                    f.u16(0xC000 | pierwszy);
                    f.u16(0xC000 | ostatni);
                    f.u8(c);
                    f.u8(c);
                } else {
                    f.u16(pierwszy);
                    f.u16(ostatni);
                    f.u16(0xC000 | c);
                    f.u16(0xC000 | c);
                }
                f.u8(0x22);
                f.u8(1);
                f.u16(4);
                Bajty r;
                r.u16(r0);
                r.u16(c);
                r.u16(k.rodzaj == Komorka::Rodzaj::Kwota ? 19 : 15);
                // The stored result, for readers that do not recalculate.
                r.f64(k.liczba);
                r.u16(0x0002);      // calculate on load
                r.u32(0);
                r.u16(int(f.b.size()));
                r.bajty(f.b);
                w.rekord(0x0006, r.b);
            } else {
                komorka(r0, c, k, true);
            }
        }
    }
    {
        // The sheet's window settings, 10 bytes in BIFF5 and 18 in BIFF8.
        Bajty r;
        if (v == 5) {
            r.u16(0x06B6);
            r.u16(0);
            r.u16(0);
            r.u32(0);
        } else {
            r.u16(0x06B6);
            r.u16(0);
            r.u16(0);
            r.u16(64);
            r.u16(0);
            r.u16(0);
            r.u16(0);
            r.u32(0);
        }
        w.rekord(0x023E, r.b);
    }
    w.rekord(0x000A, {});
    return w.out;
}

QByteArray Xls(const Tabela &t, const OpcjeExcel &o)
{
    return Cfb(o.biff == 5 ? QStringLiteral("Book") : QStringLiteral("Workbook"), XlsStrumien(t, o));
}

} // namespace platform::report
