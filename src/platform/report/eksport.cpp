/*
 * Builds table cells and writes a whole table as delimited text, MS-DOS text, DIF, HTML or RTF. A
 * cell keeps both its printed text and its typed value; the delimited and DIF writers choose
 * between them through surowy, while the others use the printed text. Each writer goes through
 * headings, rows and totals, builds the result in memory and reports progress through
 * Tabela::krok. The text formats pass through Koduj at the end, so separators, quotes and padding
 * are handled as Unicode before that.
 */
#include "platform/report/eksport.h"
#include "platform/report/eksportzapis.h"
#include "platform/values/money.h"

#include <algorithm>

namespace platform::report {

// ---- cells -------------------------------------------------------------------------

Komorka Komorka::Tekst(const QString &t)
{
    Komorka k;
    // An empty text makes a blank cell, which the delimited and DIF writers treat differently from
    // a text.
    k.rodzaj = t.isEmpty() ? Rodzaj::Pusta : Rodzaj::Tekst;
    k.tekst = t;
    return k;
}

Komorka Komorka::Kwota(qint64 v, const QString &tekst)
{
    Komorka k;
    k.rodzaj = Rodzaj::Kwota;
    // The figure shown, to the grosz: a cell never holds the fraction of a
    // grosz an amount of four decimals carries.
    k.surowa = Money::fromRaw(v).roundHalfEven2().raw();
    // Derived from the rounded amount, so both fields agree: 123456 becomes 123500 and then 12.35.
    k.liczba = double(k.surowa) / 10000.0;
    k.tekst = tekst;
    return k;
}

Komorka Komorka::Liczba(double v, const QString &tekst)
{
    Komorka k;
    k.rodzaj = Rodzaj::Liczba;
    k.liczba = v;
    k.tekst = tekst;
    return k;
}

Komorka Komorka::Data(const QDate &d, const QString &tekst)
{
    Komorka k;
    // An invalid date becomes a text cell; as a date, surowy would turn it into an empty string
    // and lose the text.
    k.rodzaj = d.isValid() ? Rodzaj::Data : Rodzaj::Tekst;
    k.data = d;
    k.tekst = tekst;
    return k;
}

// ---- delimited text, MS-DOS text, DIF -------------------------------------------------

namespace {

// A value as the unformatted text formats write it.
QString surowy(const Komorka &k, bool datyJakWRaporcie, bool liczbyJakWRaporcie)
{
    switch (k.rodzaj) {
    case Komorka::Rodzaj::Kwota:
        if (liczbyJakWRaporcie)
            return k.tekst;
        // The whole grosze the figure shows, by the one rounding of amounts.
        return Money::fromRaw(k.surowa).toPlainString(2);
    case Komorka::Rodzaj::Liczba:
        // Fifteen significant digits hide the binary remainder of a double: 0.1 + 0.2 is written
        // as 0.3.
        return liczbyJakWRaporcie ? k.tekst : QString::number(k.liczba, 'g', 15);
    case Komorka::Rodzaj::Data:
        return datyJakWRaporcie ? k.tekst : k.data.toString(Qt::ISODate);
    case Komorka::Rodzaj::Tekst: return k.tekst;
    case Komorka::Rodzaj::Pusta: break;
    }
    return {};
}

QString jednaLinia(QString s)
{
    // The pair goes first, so that a CR LF becomes one blank and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

} // namespace

bool liczbowa(const Komorka &k)
{
    return k.rodzaj == Komorka::Rodzaj::Kwota || k.rodzaj == Komorka::Rodzaj::Liczba;
}

QByteArray TekstRozdzielany(const Tabela &t, const OpcjeTekstu &o)
{
    QString out;
    // Turns one cell into its field. A blank cell gives an empty field without quotes, so it can
    // be told from a quoted text.
    auto pole = [&](const Komorka &k) {
        QString v = surowy(k, o.datyJakWRaporcie, o.liczbyJakWRaporcie);
        if (k.rodzaj == Komorka::Rodzaj::Pusta)
            return QString();
        // Numbers go unquoted unless their text holds the separator or the quote.
        const bool trzeba = (!o.separator.isEmpty() && v.contains(o.separator))
                            || (!o.ogranicznik.isEmpty() && v.contains(o.ogranicznik));
        if (liczbowa(k) && !trzeba)
            return v;
        // With no quote character nothing can protect a separator or a line break inside the
        // value, so both become blanks; otherwise one row would split into more fields or lines.
        if (o.ogranicznik.isEmpty()) {
            v = jednaLinia(v);
            if (!o.separator.isEmpty())
                v.replace(o.separator, QStringLiteral(" "));
            return v;
        }
        // Inner quotes are doubled before the outer ones are added: 5" rura becomes "5"" rura".
        v.replace(o.ogranicznik, o.ogranicznik + o.ogranicznik);
        return o.ogranicznik + v + o.ogranicznik;
    };
    auto wiersz = [&](const std::vector<Komorka> &w) {
        QStringList pola;
        for (const Komorka &k : w)
            pola << pole(k);
        // The number of fields follows the cells the row holds; missing cells are not filled up to
        // the column count here.
        out += pola.join(o.separator) + QStringLiteral("\r\n");
    };
    if (o.naglowki && !t.naglowki.isEmpty()) {
        std::vector<Komorka> n;
        for (const QString &h : t.naglowki)
            n.push_back(Komorka::Tekst(h));
        wiersz(n);
    }
    for (const auto &w : t.wiersze) {
        // krok works out the row's index from its address, so it must get the element of t.wiersze
        // itself and not a copy.
        t.krok(w);
        wiersz(w);
    }
    if (!t.sumy.empty())
        wiersz(t.sumy);
    return Koduj(out, o.kod);
}

QByteArray TekstDos(const Tabela &t)
{
    // Column widths depend on all rows, so the rows are read twice, first to measure and then to
    // write. Progress therefore runs from start to end twice.
    const int n = t.kolumn();
    std::vector<int> szer(size_t(n), 0);
    auto mierz = [&](const std::vector<Komorka> &w) {
        // Measures the text as it will be written, with its line breaks already turned into
        // blanks.
        for (int i = 0; i < n && i < int(w.size()); ++i)
            szer[size_t(i)] = std::max(szer[size_t(i)], int(jednaLinia(w[size_t(i)].tekst).size()));
    };
    for (int i = 0; i < n; ++i)
        szer[size_t(i)] = int(t.naglowki[i].size());
    for (const auto &w : t.wiersze) {
        t.krok(w);
        mierz(w);
    }
    mierz(t.sumy);
    // No column is wider than 60 characters; longer texts and headings are cut to the width when
    // written.
    for (int &s : szer)
        s = std::min(s, 60);
    QString out;
    auto linia = [&](const QString &s) { out += s + QStringLiteral("\r\n"); };
    if (!t.tytul.isEmpty())
        linia(t.tytul);
    for (const QString &l : t.opis)
        if (!l.isEmpty())
            linia(l);
    if (!t.tytul.isEmpty() || !t.opis.isEmpty())
        linia({});
    auto wiersz = [&](const std::vector<Komorka> &w, bool naglowek) {
        QStringList pola;
        for (int i = 0; i < n; ++i) {
            // A row shorter than the table is filled up with blank cells, so the later columns
            // keep their place. The heading row passes no cells at all, which is why its texts are
            // aligned left.
            const Komorka k = i < int(w.size()) ? w[size_t(i)] : Komorka();
            QString v = jednaLinia(naglowek ? t.naglowki[i] : k.tekst).left(szer[size_t(i)]);
            pola << (liczbowa(k) ? v.rightJustified(szer[size_t(i)]) : v.leftJustified(szer[size_t(i)]));
        }
        QString l = pola.join(QLatin1Char(' '));
        // Padding at the end of a line is dropped; blanks between columns stay.
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        linia(l);
    };
    // Length of the rule: the widths plus one blank between neighbours. Widths 5, 10 and 8 give 23
    // + 2 = 25.
    int calosc = n > 0 ? n - 1 : 0;
    for (int s : szer)
        calosc += s;
    wiersz({}, true);
    linia(QString(calosc, QLatin1Char('-')));
    for (const auto &w : t.wiersze) {
        t.krok(w);
        wiersz(w, false);
    }
    if (!t.sumy.empty()) {
        linia(QString(calosc, QLatin1Char('-')));
        wiersz(t.sumy, false);
    }
    return Koduj(out, StronaKodowa::Cp852);
}

QByteArray Dif(const Tabela &t, const OpcjeTekstu &o)
{
    QString out;
    // DIF data come in pairs of lines: the type and number first, then the text or keyword.
    auto dwie = [&](const QString &a, const QString &b) { out += a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n"); };
    // The row count is written before the data, so it must match the calls of wiersz below: 10
    // records with headings and totals give 12.
    const int wierszy = int(t.wiersze.size()) + (o.naglowki ? 1 : 0) + (t.sumy.empty() ? 0 : 1);
    auto cytat = [](QString s) { return QLatin1Char('"') + jednaLinia(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    dwie(QStringLiteral("TABLE"), QStringLiteral("0,1"));
    out += QStringLiteral("\"\"\r\n");
    dwie(QStringLiteral("VECTORS"), QStringLiteral("0,%1").arg(t.kolumn()));
    out += QStringLiteral("\"\"\r\n");
    dwie(QStringLiteral("TUPLES"), QStringLiteral("0,%1").arg(wierszy));
    out += QStringLiteral("\"\"\r\n");
    dwie(QStringLiteral("DATA"), QStringLiteral("0,0"));
    out += QStringLiteral("\"\"\r\n");
    auto wiersz = [&](const std::vector<Komorka> &w) {
        dwie(QStringLiteral("-1,0"), QStringLiteral("BOT"));
        // Each tuple gets exactly kolumn() cells, as promised under VECTORS, with blanks for the
        // missing ones.
        for (int i = 0; i < t.kolumn(); ++i) {
            const Komorka k = i < int(w.size()) ? w[size_t(i)] : Komorka();
            // A number goes out as a value with a decimal point. When numbers are wanted as in the
            // report, it falls through to the quoted text, since the printed form need not be a
            // valid DIF number.
            if (liczbowa(k) && !o.liczbyJakWRaporcie)
                dwie(QStringLiteral("0,") + surowy(k, false, false), QStringLiteral("V"));
            else if (k.rodzaj == Komorka::Rodzaj::Pusta)
                dwie(QStringLiteral("1,0"), QStringLiteral("\"\""));
            else
                dwie(QStringLiteral("1,0"), cytat(surowy(k, o.datyJakWRaporcie, o.liczbyJakWRaporcie)));
        }
    };
    if (o.naglowki) {
        std::vector<Komorka> n;
        for (const QString &h : t.naglowki)
            n.push_back(Komorka::Tekst(h));
        wiersz(n);
    }
    for (const auto &w : t.wiersze) {
        t.krok(w);
        wiersz(w);
    }
    if (!t.sumy.empty())
        wiersz(t.sumy);
    dwie(QStringLiteral("-1,0"), QStringLiteral("EOD"));
    return Koduj(out, o.kod);
}

// ---- HTML, RTF ---------------------------------------------------------------------------

QByteArray Html(const Tabela &t, const OpcjeHtml &o)
{
    // Escaping comes before the line breaks are replaced; the other way round the <br> tags would
    // be escaped too and show as text.
    auto esc = [](const QString &s) { return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); };
    const bool dhtml = o.format == 32;
    const bool rozszerzony = o.format == 25;
    QString out = dhtml ? QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n")
                        : QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n");
    out += QStringLiteral("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>")
           + esc(t.tytul) + QStringLiteral("</title>\n");
    if (dhtml)
        out += QStringLiteral("<style type=\"text/css\">\nbody{font-family:Arial,sans-serif;font-size:10pt}\n"
                              "table{border-collapse:collapse}\ntd,th{border:1px solid #808080;padding:2px 4px}\n"
                              "th{background:#E0E0E0}\ntd.n{text-align:right}\ntr.suma td{font-weight:bold}\n"
                              ".opis{font-size:8pt}\n</style>\n");
    out += QStringLiteral("</head>\n<body>\n");
    // Without a split by pages the table is one part that starts at row 0.
    const std::vector<size_t> strony = o.strony && !t.stronyOd.empty() ? t.stronyOd : std::vector<size_t>{0};
    const size_t ile = strony.size();
    for (size_t s = 0; s < ile; ++s) {
        const size_t od = strony[s];
        // A part ends where the next one starts, and the last at the end of the rows: starts 0, 40
        // and 85 with 100 rows give 0-39, 40-84 and 85-99.
        const size_t doW = s + 1 < ile ? strony[s + 1] : t.wiersze.size();
        if (ile > 1)
            out += QStringLiteral("<a name=\"strona%1\"></a>\n").arg(s + 1);
        if (s == 0 || ile > 1) {
            out += QStringLiteral("<h2>") + esc(t.tytul) + QStringLiteral("</h2>\n");
            for (const QString &l : t.opis)
                if (!l.isEmpty())
                    out += (dhtml ? QStringLiteral("<p class=\"opis\">") : QStringLiteral("<p>")) + esc(l)
                           + QStringLiteral("</p>\n");
        }
        out += dhtml ? QStringLiteral("<table>\n") : QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
        out += rozszerzony ? QStringLiteral("<tr bgcolor=\"#E0E0E0\">") : QStringLiteral("<tr>");
        for (const QString &n : t.naglowki)
            out += QStringLiteral("<th>") + (rozszerzony ? QStringLiteral("<font face=\"Arial\">") : QString()) + esc(n)
                   + (rozszerzony ? QStringLiteral("</font>") : QString()) + QStringLiteral("</th>");
        out += QStringLiteral("</tr>\n");
        auto wiersz = [&](const std::vector<Komorka> &w, bool suma) {
            out += suma ? (dhtml ? QStringLiteral("<tr class=\"suma\">") : QStringLiteral("<tr>")) : QStringLiteral("<tr>");
            for (int c = 0; c < t.kolumn(); ++c) {
                const Komorka k = c < int(w.size()) ? w[size_t(c)] : Komorka();
                const bool n = liczbowa(k);
                // A non-breaking space stands in an empty cell because older browsers draw no
                // border around a cell without content.
                QString v = k.tekst.isEmpty() ? QStringLiteral("&nbsp;") : esc(k.tekst);
                if (suma && !dhtml && !k.tekst.isEmpty())
                    v = QStringLiteral("<b>") + v + QStringLiteral("</b>");
                if (dhtml)
                    out += (n ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) + v + QStringLiteral("</td>");
                else
                    out += (n ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + v + QStringLiteral("</td>");
            }
            out += QStringLiteral("</tr>\n");
        };
        // The second condition keeps a page start beyond the last row from reading past the rows;
        // such a part has headings only.
        for (size_t i = od; i < doW && i < t.wiersze.size(); ++i) {
            t.krok(t.wiersze[i]);
            wiersz(t.wiersze[i], false);
        }
        // The totals cover the whole table, so they stand under the last part only.
        if (!t.sumy.empty() && s + 1 == ile)
            wiersz(t.sumy, true);
        out += QStringLiteral("</table>\n");
        if (ile > 1 && o.nawigator) {
            // Takes an index from 0, while the anchors are numbered from 1.
            auto link = [&](size_t n, const QString &tekst) {
                return QStringLiteral("<a href=\"#strona%1\">%2</a>").arg(n + 1).arg(tekst);
            };
            // At either end the link to the previous or next page points to the page itself, so
            // all four links are present on each page.
            out += QStringLiteral("<p>") + link(0, QStringLiteral("Pierwsza")) + QStringLiteral(" | ")
                   + link(s > 0 ? s - 1 : 0, QStringLiteral("Poprzednia")) + QStringLiteral(" | ")
                   + link(s + 1 < ile ? s + 1 : s, QStringLiteral("Następna")) + QStringLiteral(" | ")
                   + link(ile - 1, QStringLiteral("Ostatnia")) + QStringLiteral("</p>\n");
        }
        if (s + 1 < ile)
            out += QStringLiteral("<hr>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray Rtf(const Tabela &t)
{
    // Escapes text for RTF, where a backslash and braces are syntax. Control characters other than
    // line feed and tab are left out.
    auto esc = [](const QString &s) {
        QByteArray out;
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\n') {
                out += "\\line ";
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u < 0x80) {
                if (u >= 0x20)
                    out += char(u);
            } else {
                // A Unicode escape, then the character in the code page for
                // readers without Unicode.
                const QByteArray k = Koduj(QString(c), StronaKodowa::Windows1250);
                out += "\\u" + QByteArray::number(qint16(u)) + "\\'" + k.toHex();
            }
        }
        return out;
    };
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\n"
                     "\\paperw11906\\paperh16838\\margl1134\\margr567\\margt567\\margb567\n";
    out += "{\\pard\\b\\fs28 " + esc(t.tytul) + "\\par}\n";
    for (const QString &l : t.opis)
        if (!l.isEmpty())
            out += "{\\pard\\fs18 " + esc(l) + "\\par}\n";
    out += "{\\pard\\par}\n";
    const int n = t.kolumn();
    // The report's widths serve as proportions. A width below 1 counts as 1 and a missing one as
    // 1000, the same rule as in the row writer below; the two must agree for the table to fill the
    // page.
    int suma = 0;
    for (int c = 0; c < n; ++c)
        suma += c < int(t.szerokosci.size()) ? std::max(1, t.szerokosci[size_t(c)]) : 1000;
    // The width between the margins set in the header: 11906 - 1134 - 567 twips.
    const int szerokosc = 10205;
    auto wiersz = [&](const std::vector<Komorka> &w, const QStringList *naglowki, bool gruby) {
        out += "\\trowd\\trgaph60";
        int x = 0;
        for (int c = 0; c < n; ++c) {
            const int s = c < int(t.szerokosci.size()) ? std::max(1, t.szerokosci[size_t(c)]) : 1000;
            // \cellx wants the right edge measured from the table's start, so the widths add up.
            // Widths 1000 and 3000 give edges 2551 and 10204, each share being rounded down.
            x += s * szerokosc / std::max(1, suma);
            out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx"
                   + QByteArray::number(x);
        }
        out += "\n";
        for (int c = 0; c < n; ++c) {
            // For the heading row the texts come from the list and w is empty. value(c) gives an
            // empty string past the list's end.
            const Komorka k = naglowki ? Komorka::Tekst(naglowki->value(c))
                                       : (c < int(w.size()) ? w[size_t(c)] : Komorka());
            out += "\\pard\\intbl\\fs18";
            if (liczbowa(k))
                out += "\\qr";
            if (gruby)
                out += "\\b";
            // The blank ends the control word before it and is not printed; without it the text's
            // first letters would join the control word.
            out += " " + esc(k.tekst) + (gruby ? "\\b0" : "") + "\\cell\n";
        }
        out += "\\row\n";
    };
    wiersz({}, &t.naglowki, true);
    for (const auto &w : t.wiersze) {
        t.krok(w);
        wiersz(w, nullptr, false);
    }
    if (!t.sumy.empty())
        wiersz(t.sumy, nullptr, true);
    out += "\\pard\\par\n}\n";
    return out;
}

} // namespace platform::report
