#include "platform/report/eksport.h"

#include "platform/values/cp1250.h"

#include <QDataStream>
#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace platform::report {

// ---- cells -------------------------------------------------------------------------

Komorka Komorka::Tekst(const QString &t)
{
    Komorka k;
    k.rodzaj = t.isEmpty() ? Rodzaj::Pusta : Rodzaj::Tekst;
    k.tekst = t;
    return k;
}

Komorka Komorka::Kwota(qint64 v, const QString &tekst)
{
    Komorka k;
    k.rodzaj = Rodzaj::Kwota;
    k.surowa = v;
    k.liczba = double(v) / 10000.0;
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
    k.rodzaj = d.isValid() ? Rodzaj::Data : Rodzaj::Tekst;
    k.data = d;
    k.tekst = tekst;
    return k;
}

// ---- code pages ---------------------------------------------------------------------

namespace {

// Bytes 0x80 … 0xFF of code page 852 as Unicode (Windows-1250 has its own
// table in platform/values).
const char16_t kCp852[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179,
    0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A, 0x015B, 0x00D6, 0x00DC, 0x0164,
    0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E, 0x0118, 0x0119,
    0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x0102, 0x0103, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB,
    0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580, 0x00D3, 0x00DF,
    0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, 0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159,
    0x25A0, 0x00A0};

// The byte of a character in code page 852; '?' when it has none.
char cp852Bajt(QChar c)
{
    static const QHash<char16_t, char> odwrotna = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 128; ++i)
            h.insert(kCp852[i], char(0x80 + i));
        return h;
    }();
    const char16_t u = c.unicode();
    return u < 0x80 ? char(u) : odwrotna.value(u, '?');
}

} // namespace

QByteArray Koduj(const QString &tekst, StronaKodowa kod)
{
    if (kod == StronaKodowa::Utf8)
        return tekst.toUtf8();
    const QString n = tekst.normalized(QString::NormalizationForm_C);
    QByteArray out;
    out.reserve(n.size());
    for (const QChar c : n)
        out += kod == StronaKodowa::Cp852 ? cp852Bajt(c) : char(platform::Cp1250Code(c));
    return out;
}

QString Dekoduj(const QByteArray &bajty, StronaKodowa kod)
{
    if (kod == StronaKodowa::Utf8)
        return QString::fromUtf8(bajty);
    if (kod == StronaKodowa::Windows1250)
        return platform::FromCp1250(bajty);
    QString out;
    out.reserve(bajty.size());
    for (const char b : bajty) {
        const unsigned char u = static_cast<unsigned char>(b);
        out += u < 0x80 ? QChar(u) : QChar(kCp852[u - 0x80]);
    }
    return out;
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
        {
            const qint64 grosze = k.surowa >= 0 ? (k.surowa + 50) / 100 : -((-k.surowa + 50) / 100);
            const qint64 a = grosze < 0 ? -grosze : grosze;
            return QStringLiteral("%1%2.%3").arg(grosze < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(
                a % 100, 2, 10, QLatin1Char('0'));
        }
    case Komorka::Rodzaj::Liczba:
        return liczbyJakWRaporcie ? k.tekst : QString::number(k.liczba, 'g', 15);
    case Komorka::Rodzaj::Data:
        return datyJakWRaporcie ? k.tekst : k.data.toString(Qt::ISODate);
    case Komorka::Rodzaj::Tekst: return k.tekst;
    case Komorka::Rodzaj::Pusta: break;
    }
    return {};
}

bool liczbowa(const Komorka &k)
{
    return k.rodzaj == Komorka::Rodzaj::Kwota || k.rodzaj == Komorka::Rodzaj::Liczba;
}

QString jednaLinia(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

} // namespace

QByteArray TekstRozdzielany(const Tabela &t, const OpcjeTekstu &o)
{
    QString out;
    auto pole = [&](const Komorka &k) {
        QString v = surowy(k, o.datyJakWRaporcie, o.liczbyJakWRaporcie);
        if (k.rodzaj == Komorka::Rodzaj::Pusta)
            return QString();
        // Numbers go unquoted unless their text holds the separator or the quote.
        const bool trzeba = (!o.separator.isEmpty() && v.contains(o.separator))
                            || (!o.ogranicznik.isEmpty() && v.contains(o.ogranicznik));
        if (liczbowa(k) && !trzeba)
            return v;
        if (o.ogranicznik.isEmpty()) {
            v = jednaLinia(v);
            if (!o.separator.isEmpty())
                v.replace(o.separator, QStringLiteral(" "));
            return v;
        }
        v.replace(o.ogranicznik, o.ogranicznik + o.ogranicznik);
        return o.ogranicznik + v + o.ogranicznik;
    };
    auto wiersz = [&](const std::vector<Komorka> &w) {
        QStringList pola;
        for (const Komorka &k : w)
            pola << pole(k);
        out += pola.join(o.separator) + QStringLiteral("\r\n");
    };
    if (o.naglowki && !t.naglowki.isEmpty()) {
        std::vector<Komorka> n;
        for (const QString &h : t.naglowki)
            n.push_back(Komorka::Tekst(h));
        wiersz(n);
    }
    for (const auto &w : t.wiersze)
        wiersz(w);
    return Koduj(out, o.kod);
}

QByteArray TekstDos(const Tabela &t)
{
    const int n = t.kolumn();
    std::vector<int> szer(size_t(n), 0);
    auto mierz = [&](const std::vector<Komorka> &w) {
        for (int i = 0; i < n && i < int(w.size()); ++i)
            szer[size_t(i)] = std::max(szer[size_t(i)], int(jednaLinia(w[size_t(i)].tekst).size()));
    };
    for (int i = 0; i < n; ++i)
        szer[size_t(i)] = int(t.naglowki[i].size());
    for (const auto &w : t.wiersze)
        mierz(w);
    mierz(t.sumy);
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
            const Komorka k = i < int(w.size()) ? w[size_t(i)] : Komorka();
            QString v = jednaLinia(naglowek ? t.naglowki[i] : k.tekst).left(szer[size_t(i)]);
            pola << (liczbowa(k) ? v.rightJustified(szer[size_t(i)]) : v.leftJustified(szer[size_t(i)]));
        }
        QString l = pola.join(QLatin1Char(' '));
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        linia(l);
    };
    int calosc = n > 0 ? n - 1 : 0;
    for (int s : szer)
        calosc += s;
    wiersz({}, true);
    linia(QString(calosc, QLatin1Char('-')));
    for (const auto &w : t.wiersze)
        wiersz(w, false);
    if (!t.sumy.empty()) {
        linia(QString(calosc, QLatin1Char('-')));
        wiersz(t.sumy, false);
    }
    return Koduj(out, StronaKodowa::Cp852);
}

QByteArray Dif(const Tabela &t, const OpcjeTekstu &o)
{
    QString out;
    auto dwie = [&](const QString &a, const QString &b) { out += a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n"); };
    const int wierszy = int(t.wiersze.size()) + (o.naglowki ? 1 : 0);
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
        for (int i = 0; i < t.kolumn(); ++i) {
            const Komorka k = i < int(w.size()) ? w[size_t(i)] : Komorka();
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
    for (const auto &w : t.wiersze)
        wiersz(w);
    dwie(QStringLiteral("-1,0"), QStringLiteral("EOD"));
    return Koduj(out, o.kod);
}

// ---- BIFF ------------------------------------------------------------------------------

namespace {

class Bajty {
public:
    QByteArray b;
    void u8(int v) { b += char(v & 0xFF); }
    void u16(int v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
    void bajty(const QByteArray &x) { b += x; }
};

class Biff {
public:
    explicit Biff(int wersja) : m_wersja(wersja) {}
    QByteArray out;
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
    return double(QDate(1899, 12, 30).daysTo(d));
}

} // namespace

QByteArray XlsStrumien(const Tabela &t, const OpcjeExcel &o)
{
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
    for (int i = 0; i < 4; ++i)
        czcionka(false);
    czcionka(true);                 // font 5 (there is no font 4)
    auto format = [&](int indeks, const QString &f) {
        Bajty r;
        r.u16(indeks);
        r.bajty(w.tekst(f, v == 5 ? 1 : 2));
        w.rekord(0x041E, r.b);
    };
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
    const quint32 arkusz = quint32(w.out.size());
    qToLittleEndian<quint32>(arkusz, w.out.data() + boundsheat + 4);

    // The sheet.
    const int kolumn = t.kolumn();
    const int pierwszy = o.naglowki ? 1 : 0;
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
        for (int c = 0; c < kolumn && c < int(wiersz.size()); ++c)
            komorka(r0, c, wiersz[size_t(c)], false);
        ++r0;
    }
    if (!t.sumy.empty()) {
        const int ostatni = r0 - 1;
        for (int c = 0; c < kolumn && c < int(t.sumy.size()); ++c) {
            const Komorka &k = t.sumy[size_t(c)];
            if (o.funkcje && liczbowa(k) && ostatni >= pierwszy) {
                // SUM over the column's rows: an area reference and the
                // function SUM (4) of one argument.
                Bajty f;
                f.u8(0x25);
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

QByteArray Cfb(const QString &nazwa, QByteArray dane)
{
    constexpr quint32 kKoniec = 0xFFFFFFFEu, kWolny = 0xFFFFFFFFu, kFat = 0xFFFFFFFDu, kDifat = 0xFFFFFFFCu;
    if (dane.size() < 4096)
        dane.append(QByteArray(4096 - dane.size(), '\0'));
    const quint32 rozmiar = quint32(dane.size());
    const int strumien = int((dane.size() + 511) / 512);
    dane.append(QByteArray(strumien * 512 - dane.size(), '\0'));
    // Sectors: the stream, one directory sector, the FAT, the DIFAT.
    int fat = 1, difat = 0;
    for (;;) {
        const int razem = strumien + 1 + fat + difat;
        const int f = (razem + 127) / 128;
        const int d = f > 109 ? (f - 109 + 126) / 127 : 0;
        if (f == fat && d == difat)
            break;
        fat = f;
        difat = d;
    }
    const int katalog = strumien;
    const int fatOd = katalog + 1;
    const int difatOd = fatOd + fat;
    std::vector<quint32> tablica(size_t(fat) * 128, kWolny);
    for (int i = 0; i < strumien; ++i)
        tablica[size_t(i)] = i + 1 < strumien ? quint32(i + 1) : kKoniec;
    tablica[size_t(katalog)] = kKoniec;
    for (int i = 0; i < fat; ++i)
        tablica[size_t(fatOd + i)] = kFat;
    for (int i = 0; i < difat; ++i)
        tablica[size_t(difatOd + i)] = kDifat;

    Bajty h;
    h.bajty(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    h.bajty(QByteArray(16, '\0'));
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);
    h.u16(6);
    h.bajty(QByteArray(6, '\0'));
    h.u32(0);
    h.u32(quint32(fat));
    h.u32(quint32(katalog));
    h.u32(0);
    h.u32(4096);
    h.u32(kKoniec);
    h.u32(0);
    h.u32(difat > 0 ? quint32(difatOd) : kKoniec);
    h.u32(quint32(difat));
    for (int i = 0; i < 109; ++i)
        h.u32(i < fat ? quint32(fatOd + i) : kWolny);

    Bajty k;
    auto wpis = [&](const QString &n, int typ, quint32 dziecko, quint32 start, quint32 dl) {
        Bajty e;
        const QString nn = n.left(31);
        for (const QChar c : nn)
            e.u16(c.unicode());
        e.bajty(QByteArray(64 - nn.size() * 2, '\0'));
        e.u16(n.isEmpty() ? 0 : int(nn.size() + 1) * 2);
        e.u8(typ);
        e.u8(1);
        e.u32(kWolny);
        e.u32(kWolny);
        e.u32(dziecko);
        e.bajty(QByteArray(16 + 4 + 16, '\0'));
        e.u32(start);
        e.u32(dl);
        e.u32(0);
        k.bajty(e.b);
    };
    wpis(QStringLiteral("Root Entry"), 5, 1, kKoniec, 0);
    wpis(nazwa, 2, kWolny, 0, rozmiar);
    wpis(QString(), 0, kWolny, 0, 0);
    wpis(QString(), 0, kWolny, 0, 0);

    QByteArray out = h.b + dane + k.b;
    Bajty f;
    for (quint32 x : tablica)
        f.u32(x);
    out += f.b;
    for (int i = 0; i < difat; ++i) {
        Bajty d;
        for (int j = 0; j < 127; ++j) {
            const int n = 109 + i * 127 + j;
            d.u32(n < fat ? quint32(fatOd + n) : kWolny);
        }
        d.u32(i + 1 < difat ? quint32(difatOd + i + 1) : kKoniec);
        out += d.b;
    }
    return out;
}

// ---- HTML, RTF ---------------------------------------------------------------------------

QByteArray Html(const Tabela &t, const OpcjeHtml &o)
{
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
    const std::vector<size_t> strony = o.strony && !t.stronyOd.empty() ? t.stronyOd : std::vector<size_t>{0};
    const size_t ile = strony.size();
    for (size_t s = 0; s < ile; ++s) {
        const size_t od = strony[s];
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
        for (size_t i = od; i < doW && i < t.wiersze.size(); ++i)
            wiersz(t.wiersze[i], false);
        if (!t.sumy.empty() && s + 1 == ile)
            wiersz(t.sumy, true);
        out += QStringLiteral("</table>\n");
        if (ile > 1 && o.nawigator) {
            auto link = [&](size_t n, const QString &tekst) {
                return QStringLiteral("<a href=\"#strona%1\">%2</a>").arg(n + 1).arg(tekst);
            };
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
    int suma = 0;
    for (int c = 0; c < n; ++c)
        suma += c < int(t.szerokosci.size()) ? std::max(1, t.szerokosci[size_t(c)]) : 1000;
    const int szerokosc = 10205;
    auto wiersz = [&](const std::vector<Komorka> &w, const QStringList *naglowki, bool gruby) {
        out += "\\trowd\\trgaph60";
        int x = 0;
        for (int c = 0; c < n; ++c) {
            const int s = c < int(t.szerokosci.size()) ? std::max(1, t.szerokosci[size_t(c)]) : 1000;
            x += s * szerokosc / std::max(1, suma);
            out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx"
                   + QByteArray::number(x);
        }
        out += "\n";
        for (int c = 0; c < n; ++c) {
            const Komorka k = naglowki ? Komorka::Tekst(naglowki->value(c))
                                       : (c < int(w.size()) ? w[size_t(c)] : Komorka());
            out += "\\pard\\intbl\\fs18";
            if (liczbowa(k))
                out += "\\qr";
            if (gruby)
                out += "\\b";
            out += " " + esc(k.tekst) + (gruby ? "\\b0" : "") + "\\cell\n";
        }
        out += "\\row\n";
    };
    wiersz({}, &t.naglowki, true);
    for (const auto &w : t.wiersze)
        wiersz(w, nullptr, false);
    if (!t.sumy.empty())
        wiersz(t.sumy, nullptr, true);
    out += "\\pard\\par\n}\n";
    return out;
}

} // namespace platform::report
