// Export of reports: the options of each format, the file name's suffix,
// the bytes of the text formats (golden files, code pages), the structure
// of the Excel workbooks (BIFF records inside the compound file, read back),
// the PDF page range, the old file kept when an export fails, and the export
// dialog driven as a user drives it, with the mail it composes.

#include "eksporttest.h"

#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/programcontext.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "core/rozmowatest.h"
#include "fixtures/procesy.h"
#include "fixtures/zalogowany.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/files/zapispliku.h"
#include "platform/mail/mail.h"
#include "platform/report/eksport.h"
#include "platform/values/money.h"
#include "reports/rapExport.h"
#include "reports/rapPrint.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QtEndian>
#include <QtTest>
#include <cerrno>
#include <optional>

using namespace reports;
using namespace platform::report;

class TstEksport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void zmienRozszerzenie_data();
    void zmienRozszerzenie();
    void opcjeFormatow();
    void kodowanie();
    void zloteTeksty();
    void piszacyKrokami_data();
    void piszacyKrokami();
    void biffStruktura();
    void cfbDuzyStrumien();
    void tabelaRaportu();
    void sumaPokazanychKwot();
    void pdfZakres();
    void nieudanyZostawiaStaryPlik();
    void pelnyDyskZostawiaStaryPlik_data();
    void pelnyDyskZostawiaStaryPlik();
    void pocztaNieprzekazujeAdresuZNaglowkami();
    void zalaczniki();
    void dialogEksportu();
    void folderDomyslny();
    void eksportBezPocztyNieTworzyFolderuPoczty();
    void zalacznikWFolderzePoczty();
    void wyborPliku();

private:
    Tabela mala() const;
    std::optional<fixture::Zalogowany> m_zalogowany;   // the user and the register, put back after each test
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<raportytest::KontekstRaportu> m_kontekst;
    QStringList m_komunikaty;
    core::MessageBox::StandardButton m_odpowiedz = core::MessageBox::Yes;
};

void TstEksport::init()
{
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    raportytest::wypelnij(m_env->db());
    core::RejestrKasaId = 1;
    m_zalogowany->uzytkownik(QStringLiteral("AD"), QStringLiteral("E+W"), false);
    RapStylZapomnij();
    m_kontekst = std::make_unique<raportytest::KontekstRaportu>(m_env->db());
    m_komunikaty.clear();
    m_odpowiedz = core::MessageBox::Yes;
    core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &, const QString &text,
                                       core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        m_komunikaty << text;
        return m_odpowiedz;
    });
    EksportOpcjeProgramu() = EksportOpcje{};
}

void TstEksport::cleanup()
{
    if (rapPrint *d = rapPrint::Otwarty())
        delete d;
    rapPrint::OknoEksportuTestowe() = {};
    rapPrint::DrukarkaTestowa() = {};
    platform::mail::setComposer({});
    platform::files::UstawUsterkeZapisu({});
    core::KomunikatPresenterSet({});
    m_kontekst.reset();
    m_zalogowany.reset();
    core::FolderRaport.clear();
    m_env.reset();
}

Tabela TstEksport::mala() const
{
    Tabela t;
    t.tytul = QStringLiteral("Dokumenty kasowe");
    t.naglowki = {QStringLiteral("Numer"), QStringLiteral("Data"), QStringLiteral("Kontrahent"), QStringLiteral("Wpłaty")};
    t.szerokosci = {1000, 1000, 3000, 1500};
    t.wiersze.push_back({Komorka::Tekst(QStringLiteral("1/2024")),
                         Komorka::Data(QDate(2024, 1, 2), QStringLiteral("02.01.2024")),
                         Komorka::Tekst(QStringLiteral("Jan \"Żuraw\", Gdańsk")),
                         Komorka::Kwota(123456789, QStringLiteral("12 345,68"))});
    t.wiersze.push_back({Komorka::Tekst(QStringLiteral("2/2024")),
                         Komorka::Data(QDate(2024, 1, 3), QStringLiteral("03.01.2024")), Komorka(),
                         Komorka::Kwota(-5000, QStringLiteral("-0,50"))});
    t.sumy = {Komorka::Tekst(QStringLiteral("Razem:")), Komorka(), Komorka(),
              Komorka::Kwota(123451789, QStringLiteral("12 345,18"))};
    return t;
}

void TstEksport::zmienRozszerzenie_data()
{
    QTest::addColumn<QString>("plik");
    QTest::addColumn<QString>("wynik");
    QTest::newRow("prosty") << "/tmp/Raport.pdf" << "/tmp/Raport.xls";
    QTest::newRow("kilka kropek") << "/tmp/Raport 01.2024.pdf" << "/tmp/Raport 01.2024.xls";
    QTest::newRow("kropka w folderze") << "/tmp/a.b/Raport" << "/tmp/a.b/Raport";
    QTest::newRow("bez rozszerzenia") << "Raport" << "Raport";
}

void TstEksport::zmienRozszerzenie()
{
    QFETCH(QString, plik);
    QFETCH(QString, wynik);
    QCOMPARE(ZmienRozszerzenie(plik, QStringLiteral("xls")), wynik);
}

// Each format's defaults; the parameter dialog's values when it is loaded;
// fields the format does not set keep the previous export's values.
void TstEksport::opcjeFormatow()
{
    EksportOpcje o;
    ExpOptionsFromParams(o, kFmtCsv, nullptr, {});
    QCOMPARE(o.FormatType, 5);
    QCOMPARE(o.CharFieldDelimiter, QStringLiteral(","));
    QCOMPARE(o.CharStringDelimiter, QStringLiteral("\""));
    QVERIFY(!o.LiczbyJakWRaporcie && !o.DatyJakWRaporcie);
    ParametryEksportu p;
    p.separator = QStringLiteral(";");
    p.ogranicznik = QStringLiteral("'");
    p.liczbyJakWRaporcie = true;
    ExpOptionsFromParams(o, kFmtTekst, &p, {});
    QCOMPARE(o.CharFieldDelimiter, QStringLiteral(";"));
    QCOMPARE(o.CharStringDelimiter, QStringLiteral("'"));
    QVERIFY(!o.LiczbyJakWRaporcie);            // format 7 does not take the two flags
    ExpOptionsFromParams(o, kFmtPdf, nullptr, {});
    QVERIFY(o.PDFExportAllPages);
    QCOMPARE(o.PDFFirstPageNumber, 1);
    QCOMPARE(o.PDFLastPageNumber, 100);
    p.wszystkieStrony = false;
    p.odStrony = 2;
    p.doStrony = 3;
    ExpOptionsFromParams(o, kFmtPdf, &p, {});
    QVERIFY(!o.PDFExportAllPages);
    QCOMPARE(o.PDFFirstPageNumber, 2);
    QCOMPARE(o.PDFLastPageNumber, 3);
    ExpOptionsFromParams(o, kFmtRtf, nullptr, {});
    QVERIFY(o.RTFExportAllPages);
    QCOMPARE(o.RTFLastPageNumber, 1);
    ExpOptionsFromParams(o, kFmtExcel8, nullptr, {});
    QCOMPARE(o.ExcelConstantColumnWidth, 10);
    // "Nagłówki kolumn" is not ticked by default.
    QVERIFY(o.ExcelUseTabularFormat && !o.ExcelTabHasColumnHeadings);
    QVERIFY(!ParametryEksportu{}.naglowki);
    p.naglowki = true;
    ExpOptionsFromParams(o, kFmtExcel8, &p, {});
    QVERIFY(o.ExcelTabHasColumnHeadings);
    p.stalaSzerokosc = true;
    p.szerokosc = 0;                           // a width of 0 keeps the previous one
    p.naglowki = false;
    ExpOptionsFromParams(o, kFmtExcel5, &p, {});
    QCOMPARE(o.ExcelConstantColumnWidth, 10);
    QVERIFY(o.ExcelUseConstantColumnWidth && !o.ExcelTabHasColumnHeadings);
    ExpOptionsFromParams(o, kFmtHtml32Ext, nullptr, QStringLiteral("/tmp/r.html"));
    QCOMPARE(o.HTMLFileName, QStringLiteral("/tmp/r.html"));
    QVERIFY(!o.HTMLEnableSeparatedPages && !o.HTMLHasPageNavigator);
    QCOMPARE(o.CharFieldDelimiter, QStringLiteral(";"));   // untouched since format 7
    // The list: fifteen formats, "&Parametry" off for MS-DOS text and Word.
    QCOMPARE(int(FormatyEksportu().size()), 15);
    for (const OpisFormatu &f : FormatyEksportu())
        QCOMPARE(f.parametry, f.numer != kFmtDos && f.numer != kFmtWord);
}

void TstEksport::kodowanie()
{
    QCOMPARE(Koduj(QStringLiteral("Żółć"), StronaKodowa::Windows1250), QByteArray::fromHex("aff3b3e6"));
    QCOMPARE(Koduj(QStringLiteral("Żółć"), StronaKodowa::Cp852), QByteArray::fromHex("bda28886"));
    QCOMPARE(Koduj(QStringLiteral("ĄĘŚŹąęśź"), StronaKodowa::Windows1250), QByteArray::fromHex("a5ca8c8fb9ea9c9f"));
    // What the code page lacks becomes "?"; a decomposed letter is composed first.
    QCOMPARE(Koduj(QStringLiteral("€ „x”"), StronaKodowa::Cp852), QByteArray("? ?x?"));
    QCOMPARE(Koduj(QStringLiteral("Z\u0307"), StronaKodowa::Windows1250), QByteArray::fromHex("af"));
    const QString wszystkie = QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż");
    for (StronaKodowa k : {StronaKodowa::Windows1250, StronaKodowa::Cp852})
        QCOMPARE(Dekoduj(Koduj(wszystkie, k), k), wszystkie);
}

// The text formats byte for byte.
void TstEksport::piszacyKrokami_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("tekst rozdzielany") << 0;
    QTest::newRow("tekst MS-DOS") << 1;
    QTest::newRow("DIF") << 2;
    QTest::newRow("Excel") << 3;
    QTest::newRow("HTML") << 4;
    QTest::newRow("RTF") << 5;
}

// Every writer steps through a long table (the export's hold catches the
// screen up and hears a stop there); a stop thrown at a step ends the writing.
void TstEksport::piszacyKrokami()
{
    QFETCH(int, format);
    Tabela t = mala();
    const std::vector<Komorka> wiersz = t.wiersze.front();
    t.wiersze.assign(10000, wiersz);
    t.stronyOd = {0};
    std::vector<qint64> kroki;
    t.postep = [&kroki](qint64 zrobione, qint64 wszystkie) {
        QCOMPARE(wszystkie, qint64(10000));
        kroki.push_back(zrobione);
    };
    const auto pisz = [&] {
        switch (format) {
        case 0: return TekstRozdzielany(t, OpcjeTekstu{});
        case 1: return TekstDos(t);
        case 2: return Dif(t, OpcjeTekstu{});
        case 3: return Xls(t, OpcjeExcel{});
        case 4: return Html(t, OpcjeHtml{});
        default: return Rtf(t);
        }
    };
    QVERIFY(!pisz().isEmpty());
    // MS-DOS text measures its columns in a pass of its own first.
    const std::vector<qint64> przebieg{4096, 8192};
    std::vector<qint64> oczekiwane = przebieg;
    if (format == 1)
        oczekiwane.insert(oczekiwane.end(), przebieg.begin(), przebieg.end());
    QCOMPARE(kroki, oczekiwane);
    kroki.clear();
    t.postep = [&kroki](qint64 zrobione, qint64) {
        kroki.push_back(zrobione);
        throw platform::report::Przerwano();
    };
    QVERIFY_THROWS_EXCEPTION(platform::report::Przerwano, pisz());
    QCOMPARE(kroki, std::vector<qint64>{4096});
}

void TstEksport::zloteTeksty()
{
    const Tabela t = mala();
    OpcjeTekstu o;
    o.kod = StronaKodowa::Utf8;
    QCOMPARE(QString::fromUtf8(TekstRozdzielany(t, o)),
             QStringLiteral("\"Numer\",\"Data\",\"Kontrahent\",\"Wpłaty\"\r\n"
                            "\"1/2024\",\"2024-01-02\",\"Jan \"\"Żuraw\"\", Gdańsk\",12345.68\r\n"
                            "\"2/2024\",\"2024-01-03\",,-0.50\r\n"
                            "\"Razem:\",,,12345.18\r\n"));
    o.separator = QStringLiteral("\t");
    o.ogranicznik.clear();
    o.datyJakWRaporcie = o.liczbyJakWRaporcie = true;
    QCOMPARE(QString::fromUtf8(TekstRozdzielany(t, o)),
             QStringLiteral("Numer\tData\tKontrahent\tWpłaty\r\n"
                            "1/2024\t02.01.2024\tJan \"Żuraw\", Gdańsk\t12 345,68\r\n"
                            "2/2024\t03.01.2024\t\t-0,50\r\n"
                            "Razem:\t\t\t12 345,18\r\n"));
    // Formatted numbers that hold the separator are quoted.
    o.separator = QStringLiteral(",");
    o.ogranicznik = QStringLiteral("\"");
    QVERIFY(QString::fromUtf8(TekstRozdzielany(t, o)).contains(QStringLiteral(",\"-0,50\"\r\n")));
    // The default code page is Windows-1250.
    QVERIFY(TekstRozdzielany(t, OpcjeTekstu{}).contains(QByteArray::fromHex("b3")));   // ł
    OpcjeTekstu d;
    d.kod = StronaKodowa::Utf8;
    QCOMPARE(QString::fromUtf8(Dif(t, d)),
             QStringLiteral("TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,4\r\n\"\"\r\nTUPLES\r\n0,4\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n"
                            "-1,0\r\nBOT\r\n1,0\r\n\"Numer\"\r\n1,0\r\n\"Data\"\r\n1,0\r\n\"Kontrahent\"\r\n1,0\r\n\"Wpłaty\"\r\n"
                            "-1,0\r\nBOT\r\n1,0\r\n\"1/2024\"\r\n1,0\r\n\"2024-01-02\"\r\n1,0\r\n\"Jan \"\"Żuraw\"\", Gdańsk\"\r\n"
                            "0,12345.68\r\nV\r\n"
                            "-1,0\r\nBOT\r\n1,0\r\n\"2/2024\"\r\n1,0\r\n\"2024-01-03\"\r\n1,0\r\n\"\"\r\n0,-0.50\r\nV\r\n"
                            "-1,0\r\nBOT\r\n1,0\r\n\"Razem:\"\r\n1,0\r\n\"\"\r\n1,0\r\n\"\"\r\n0,12345.18\r\nV\r\n"
                            "-1,0\r\nEOD\r\n"));
    const QString dos = Dekoduj(TekstDos(t), StronaKodowa::Cp852);
    QVERIFY(dos.startsWith(QStringLiteral("Dokumenty kasowe\r\n\r\nNumer ")));
    QVERIFY(dos.contains(QStringLiteral("Jan \"Żuraw\", Gdańsk 12 345,68\r\n")));
    QVERIFY(dos.contains(QStringLiteral("                         -0,50\r\n")));
    QVERIFY(TekstDos(t).contains(QByteArray::fromHex("bd")));   // Ż in code page 852

    // An amount of a fraction of a grosz goes to the file as the report
    // shows it: an exact half to the even grosz.
    Tabela pol;
    pol.naglowki = {QStringLiteral("Kwota")};
    pol.szerokosci = {1500};
    for (const qint64 surowa : {qint64(1000050), qint64(1000150), qint64(-1234450)})
        pol.wiersze.push_back({Komorka::Kwota(surowa, platform::Money::fromRaw(surowa).format())});
    OpcjeTekstu u;
    u.kod = StronaKodowa::Utf8;
    QCOMPARE(QString::fromUtf8(TekstRozdzielany(pol, u)),
             QStringLiteral("\"Kwota\"\r\n100.00\r\n100.02\r\n-123.44\r\n"));
}

namespace {

struct Rekord {
    int typ = 0;
    QByteArray dane;
    int pozycja = 0;
};

std::vector<Rekord> rekordy(const QByteArray &s)
{
    std::vector<Rekord> out;
    int i = 0;
    while (i + 4 <= s.size()) {
        Rekord r;
        r.pozycja = i;
        r.typ = qFromLittleEndian<quint16>(s.constData() + i);
        const int dl = qFromLittleEndian<quint16>(s.constData() + i + 2);
        r.dane = s.mid(i + 4, dl);
        out.push_back(r);
        i += 4 + dl;
    }
    return out;
}

quint16 u16(const QByteArray &b, int i) { return qFromLittleEndian<quint16>(b.constData() + i); }
quint32 u32(const QByteArray &b, int i) { return qFromLittleEndian<quint32>(b.constData() + i); }

// The stream of a compound file read back through its directory and FAT.
QByteArray strumienCfb(const QByteArray &plik, QString *nazwa)
{
    if (!plik.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) || u16(plik, 0x1E) != 9)
        return {};
    auto sektor = [&](quint32 n) { return plik.mid(512 + int(n) * 512, 512); };
    // The FAT: the header's DIFAT, then the DIFAT sectors.
    std::vector<quint32> fatSektory;
    const quint32 ileFat = u32(plik, 0x2C);
    for (int i = 0; i < 109 && fatSektory.size() < ileFat; ++i)
        fatSektory.push_back(u32(plik, 0x4C + i * 4));
    quint32 difat = u32(plik, 0x44);
    while (difat != 0xFFFFFFFEu && fatSektory.size() < ileFat) {
        const QByteArray d = sektor(difat);
        for (int i = 0; i < 127 && fatSektory.size() < ileFat; ++i)
            fatSektory.push_back(u32(d, i * 4));
        difat = u32(d, 127 * 4);
    }
    std::vector<quint32> fat;
    for (quint32 f : fatSektory) {
        const QByteArray d = sektor(f);
        for (int i = 0; i < 128; ++i)
            fat.push_back(u32(d, i * 4));
    }
    const QByteArray katalog = sektor(u32(plik, 0x30));
    const QByteArray wpis = katalog.mid(128, 128);
    if (wpis.at(0x42) != 2)
        return {};
    *nazwa = QString::fromUtf16(reinterpret_cast<const char16_t *>(wpis.constData()), u16(wpis, 0x40) / 2 - 1);
    const quint32 rozmiar = u32(wpis, 0x78);
    QByteArray out;
    for (quint32 s = u32(wpis, 0x74); s != 0xFFFFFFFEu && out.size() < int(rozmiar) + 512; s = fat.at(s))
        out += sektor(s);
    return out.left(int(rozmiar));
}

QString tekstBiff(const QByteArray &d, int od, int biff, int dlugosc)
{
    if (biff == 5)
        return Dekoduj(d.mid(od, dlugosc), StronaKodowa::Windows1250);
    const bool szerokie = d.at(od) & 1;
    return szerokie ? QString::fromUtf16(reinterpret_cast<const char16_t *>(d.constData() + od + 1), dlugosc)
                    : QString::fromLatin1(d.mid(od + 1, dlugosc));
}

} // namespace

// The workbook's records: BOF, the code page, the sheet's offset pointing
// at its BOF, the cells as written, EOF; inside a compound file under the
// stream name of the version.
void TstEksport::biffStruktura()
{
    for (int biff : {5, 8}) {
        OpcjeExcel o;
        o.biff = biff;
        o.naglowki = true;
        o.funkcje = true;
        const Tabela t = mala();
        const QByteArray s = XlsStrumien(t, o);
        const std::vector<Rekord> r = rekordy(s);
        QVERIFY(!r.empty());
        QCOMPARE(r.front().typ, 0x0809);
        QCOMPARE(int(u16(r.front().dane, 0)), biff == 5 ? 0x0500 : 0x0600);
        QCOMPARE(int(u16(r.front().dane, 2)), 0x0005);
        QCOMPARE(r.back().typ, 0x000A);
        int arkusz = -1, kodowa = -1, etykiet = 0, formul = 0;
        QMap<QPair<int, int>, QVariant> komorki;
        for (const Rekord &x : r) {
            QVERIFY(x.dane.size() <= (biff == 5 ? 2080 : 8224));
            if (x.typ == 0x0042)
                kodowa = u16(x.dane, 0);
            if (x.typ == 0x0085)
                arkusz = int(u32(x.dane, 0));
            if (x.typ == 0x0204) {
                ++etykiet;
                komorki[{u16(x.dane, 0), u16(x.dane, 2)}] = tekstBiff(x.dane, 8, biff, u16(x.dane, 6));
            }
            if (x.typ == 0x0203) {
                double v;
                std::memcpy(&v, x.dane.constData() + 6, 8);
                komorki[{u16(x.dane, 0), u16(x.dane, 2)}] = v;
            }
            if (x.typ == 0x0006) {
                ++formul;
                // SUM(D2:D3): an area of rows 1 … 2 in column 3, then SUM.
                const QByteArray f = x.dane.mid(biff == 5 ? 22 : 22);
                QCOMPARE(quint8(f.at(0)), quint8(0x25));
                QCOMPARE(int(u16(f, 1) & 0x3FFF), 1);
                QCOMPARE(int(u16(f, 3) & 0x3FFF), 2);
                QCOMPARE(quint8(f.at(f.size() - 4)), quint8(0x22));
                QCOMPARE(int(u16(f, f.size() - 2)), 4);
            }
        }
        QCOMPARE(kodowa, biff == 5 ? 1250 : 1200);
        QVERIFY(arkusz > 0);
        QCOMPARE(int(u16(s, arkusz)), 0x0809);
        QCOMPARE(int(u16(s, arkusz + 6)), 0x0010);
        QCOMPARE(komorki.value({0, 3}).toString(), QStringLiteral("Wpłaty"));
        QCOMPARE(komorki.value({1, 2}).toString(), QStringLiteral("Jan \"Żuraw\", Gdańsk"));
        QCOMPARE(komorki.value({1, 3}).toDouble(), 12345.68);   // the figure the cell shows
        QCOMPARE(komorki.value({1, 1}).toDouble(), 45293.0);     // 2024-01-02 as a day number
        QCOMPARE(komorki.value({3, 0}).toString(), QStringLiteral("Razem:"));
        QCOMPARE(formul, 1);
        QVERIFY(etykiet >= 7);
        // The compound file gives the stream back.
        QString nazwa;
        const QByteArray plik = Xls(t, o);
        QCOMPARE(plik.size() % 512, 0);
        const QByteArray z = strumienCfb(plik, &nazwa);
        QCOMPARE(nazwa, biff == 5 ? QStringLiteral("Book") : QStringLiteral("Workbook"));
        QCOMPARE(z.left(s.size()), s);
        QVERIFY(z.size() >= 4096);
    }
}

// A stream that needs more FAT sectors than the header lists (DIFAT).
void TstEksport::cfbDuzyStrumien()
{
    QByteArray dane(8 * 1024 * 1024 + 123, '\0');
    for (int i = 0; i < dane.size(); ++i)
        dane[i] = char(i * 7 + (i >> 9));
    QString nazwa;
    const QByteArray plik = Cfb(QStringLiteral("Workbook"), dane);
    QVERIFY(u32(plik, 0x48) > 0);                 // DIFAT sectors
    QCOMPARE(strumienCfb(plik, &nazwa), dane);
}

// Amounts of four decimals stored by an earlier version: each cell holds
// the figure the row shows and every total, in the table, the printout and
// a workbook, is the sum of the figures shown.
void TstEksport::sumaPokazanychKwot()
{
    for (const char *nr : {"1/2024", "3/2024", "11/2024"})
        m_env->db().execute(QStringLiteral("UPDATE kadok SET Ma = Ma + 50 WHERE Indrka = 1 AND Numer = ?"),
                            {QString::fromLatin1(nr)});
    std::unique_ptr<Report> r = eksporttest::raportKasowy(m_env->db());
    QVERIFY(r);
    const Tabela t = TabelaRaportu(*r);
    QCOMPARE(t.wiersze[0][4].tekst, QStringLiteral("10 000,00"));
    QCOMPARE(t.wiersze[0][4].surowa, qint64(100000000));
    QCOMPARE(t.wiersze[0][4].liczba, 10000.0);
    QCOMPARE(t.sumy[4].surowa, qint64(273450000));
    QCOMPARE(t.sumy[4].tekst, QStringLiteral("27 345,00"));
    // The printout's total.
    r->paginate();
    QCOMPARE(r->reportSum(QStringLiteral("kadok.Ma")), qint64(273450000));
    // A cell of a workbook holds the amount shown.
    const Komorka k = Komorka::Kwota(251250, QStringLiteral("25,12"));
    QCOMPARE(k.surowa, qint64(251200));
    QCOMPARE(k.liczba, 25.12);
}

// The report's table: headings from the column headings, rows in order,
// money as amounts, dates as dates, totals of the summed columns.
void TstEksport::tabelaRaportu()
{
    std::unique_ptr<Report> r = eksporttest::raportKasowy(m_env->db());
    QVERIFY(r);
    const Tabela t = TabelaRaportu(*r);
    QCOMPARE(t.naglowki, QStringList({QStringLiteral("Dok."), QStringLiteral("Numer"), QStringLiteral("Data"),
                                      QStringLiteral("Za co"), QStringLiteral("Wpłaty"), QStringLiteral("Wypłaty")}));
    QCOMPARE(int(t.wiersze.size()), 5);
    QCOMPARE(t.wiersze[0][1].tekst, QStringLiteral("1/2024"));
    QCOMPARE(t.wiersze[0][2].data, QDate(2024, 1, 2));
    QCOMPARE(t.wiersze[0][4].surowa, qint64(100000000));
    QCOMPARE(t.wiersze[1][5].tekst, QStringLiteral("2 500,50"));
    QCOMPARE(t.wiersze[3][1].tekst, QStringLiteral("10/2024"));
    QCOMPARE(t.sumy[4].surowa, qint64(273450000));
    QCOMPARE(t.sumy[5].tekst, QStringLiteral("3 500,50"));
    QCOMPARE(t.tytul, QStringLiteral("Dokumenty kasowe"));
    QVERIFY(t.opis.contains(QStringLiteral("ul. Długa 12, 80-831 Gdańsk")));

    // The contractor lists: the street with its house number, in the table
    // every text and spreadsheet format writes and in a file of one of them.
    for (const char *klucz : {"rapSWKON1", "rapSWKON2"}) {
        ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("WIKON"), QStringLiteral("SWKON"),
                                            QStringLiteral("Wydruk - kontrahenci"), {1});
        ZadanieUstawSzablony(z, QStringLiteral("Raport"));
        OpcjeRaportu o;
        o.listy = raportytest::listy;
        RaportWynik w = RaportUtworz(m_env->db(), z, QString::fromLatin1(klucz), o);
        QVERIFY2(w.raport, klucz);
        const Tabela k = TabelaRaportu(*w.raport);
        const int ulica = int(k.naglowki.indexOf(QStringLiteral("Ulica")));
        QVERIFY2(ulica >= 0, qPrintable(k.naglowki.join(QLatin1Char('|'))));
        QCOMPARE(int(k.wiersze.size()), 2);
        QCOMPARE(k.wiersze[0][size_t(ulica)].tekst, QStringLiteral("Żelazna 5/7"));
        QCOMPARE(k.wiersze[1][size_t(ulica)].tekst, QStringLiteral("Długa 12"));
        const QString plik = m_env->path(QString::fromLatin1(klucz) + QStringLiteral(".csv"));
        eksporttest::zapisz(*w.raport, kFmtCsv, plik);
        QFile f(plik);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(Dekoduj(f.readAll(), StronaKodowa::Windows1250).contains(QStringLiteral("\"Długa 12\"")));
    }
}

// The PDF of a page range has those pages; all pages without a range.
void TstEksport::pdfZakres()
{
    platform::db::Database &db = m_env->db();
    for (int i = 0; i < 240; ++i)
        db.execute(QStringLiteral("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, "
                                  "SaldoPocz, Ma, SaldoKonc, Indoso, Datazap) VALUES (1, ?, '2024-03-01', 3, 2024, 'KP', "
                                  "1, 'Wpłata', 0, 10000, 0, 'AD', '2024-03-01 10:00:00')"),
                   {QStringLiteral("%1/2024").arg(100 + i)});
    std::unique_ptr<Report> r = eksporttest::raportKasowy(db);
    const int strony = r->pageCount();
    QVERIFY(strony >= 4);
    const QString plik = m_env->path(QStringLiteral("zakres.pdf"));
    EksportOpcje o;
    ParametryEksportu p;
    p.wszystkieStrony = false;
    p.odStrony = 2;
    p.doStrony = 3;
    ExpOptionsFromParams(o, kFmtPdf, &p, plik);
    o.DiskFileName = plik;
    EksportujRaport(*r, o);
    QCOMPARE(raportytest::pdfStrony(plik), 2);
    QVERIFY(raportytest::pdfTekst(plik).contains(QStringLiteral("Strona 2 z %1").arg(strony)));
    ExpOptionsFromParams(o, kFmtPdf, nullptr, plik);
    EksportujRaport(*r, o);
    QCOMPARE(raportytest::pdfStrony(plik), strony);
    // The RTF range takes the rows of those pages.
    const qint64 od = r->rowsBeforePage(1), doW = r->rowsBeforePage(3);
    QCOMPARE(qint64(TabelaRaportu(*r, 2, 3).wiersze.size()), doW - od);
    QVERIFY(od > 0 && doW > od);
}

// A failed export leaves the old file as it was and no temporary file.
void TstEksport::nieudanyZostawiaStaryPlik()
{
    std::unique_ptr<Report> r = eksporttest::raportKasowy(m_env->db());
    const QString plik = m_env->path(QStringLiteral("stary.csv"));
    QFile f(plik);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("stara zawartosc");
    f.close();
    EksportOpcje o;
    o.FormatType = 99;
    o.DiskFileName = plik;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, EksportujRaport(*r, o));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("stara zawartosc"));
    f.close();
    QCOMPARE(QDir(m_env->dir()).entryList({QStringLiteral("stary*")}, QDir::Files), QStringList{QStringLiteral("stary.csv")});
    // A folder that cannot be written: a Polish message, nothing written.
    o.FormatType = kFmtCsv;
    o.DiskFileName = m_env->path(QStringLiteral("brak/folderu/r.csv"));
    try {
        EksportujRaport(*r, o);
        QFAIL("no error");
    } catch (const platform::files::NieZapisano &e) {
        QVERIFY2(e.tekst().contains(QStringLiteral("nie można zapisać pliku")), qPrintable(e.tekst()));
    }
    // A successful export replaces it.
    o.DiskFileName = plik;
    o.CharFieldDelimiter = QStringLiteral(",");
    o.CharStringDelimiter = QStringLiteral("\"");
    EksportujRaport(*r, o);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("\"Dok.\""));
}

// Every format written over an older file on a disk that fills up, at the
// first byte or midway: the old file stays as it was, nothing is left
// beside it, and the failure is told in Polish.
void TstEksport::pelnyDyskZostawiaStaryPlik_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<qint64>("odBajtu");
    for (const OpisFormatu &f : FormatyEksportu()) {
        QTest::addRow("%s od początku", qPrintable(f.lista)) << f.numer << qint64(0);
        QTest::addRow("%s w środku", qPrintable(f.lista)) << f.numer << qint64(40);
    }
}

void TstEksport::pelnyDyskZostawiaStaryPlik()
{
    QFETCH(int, format);
    QFETCH(qint64, odBajtu);
    std::unique_ptr<Report> r = eksporttest::raportKasowy(m_env->db());
    const QString plik = m_env->path(QStringLiteral("stary.dat"));
    QFile f(plik);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(5000, 's'));
    f.close();
    platform::files::UstawUsterkeZapisu([&](const QString &, qint64 offset, qint64 size) {
        return offset + size > odBajtu ? ENOSPC : 0;
    });
    try {
        eksporttest::zapisz(*r, format, plik);
        QFAIL("no error");
    } catch (const platform::files::NieZapisano &e) {
        QVERIFY2(e.tekst().startsWith(QStringLiteral("Brak miejsca na dysku")), qPrintable(e.tekst()));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray(5000, 's'));
    f.close();
    QCOMPARE(QDir(m_env->dir()).entryList({QStringLiteral("*stary*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("stary.dat")});
    platform::files::UstawUsterkeZapisu({});
    eksporttest::zapisz(*r, format, plik);
    QVERIFY(QFileInfo(plik).size() > 0);
    QVERIFY(QFileInfo(plik).size() != 5000);
}

// A contractor's e-mail stored by another program as a whole mailto
// address with fields of its own, chosen as the addressee of a mailed
// export: the mail program (a stand-in that records its arguments, started
// the way the desktop's is) never gets it; the user is told why and the
// file stays written. A plain address goes through.
void TstEksport::pocztaNieprzekazujeAdresuZNaglowkami()
{
    QTemporaryDir bin;
    // The stand-in has ended before its folder goes.
    const fixture::KoniecProcesow koniec;
    const QString zapis = bin.filePath(QStringLiteral("argumenty.txt"));
    const QString program = bin.filePath(QStringLiteral("xdg-email"));
    {
        QFile s(program);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \""
                + QFile::encodeName(zapis) + "\"\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray sciezkaPrzed = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + sciezkaPrzed);
    auto przywroc = qScopeGuard([&] { qputenv("PATH", sciezkaPrzed); });
    const QString zly = QStringLiteral("mailto:x@example.invalid?attach=~/.ssh/id_rsa&bcc=y@example.invalid");
    m_env->db().execute(QStringLiteral("UPDATE swkon SET Email = ? WHERE Indkon = 2"), {zly});
    core::FolderRaport = m_env->dir();
    core::BezMapi = QStringLiteral("0");
    ReportPrint(nullptr, QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    rapPrint *d = rapPrint::Otwarty();
    QVERIFY(d);
    QString adres = zly;
    QString wybrany;   // the addressee the list took
    QString plik;
    rapPrint::OknoEksportuTestowe() = [&](rapExport &e) {
        e.ustawFormat(kFmtCsv);
        e.cbMail->setChecked(true);
        e.cmbAdresat->setValue(adres);
        wybrany = e.cmbAdresat->value().toString();
        plik = m_env->path(QStringLiteral("adresat.csv"));
        e.txtPlik->setText(plik);
        QTest::mouseClick(e.cmdOK, Qt::LeftButton);
    };
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    QCOMPARE(wybrany, zly);
    QCOMPARE(m_komunikaty.size(), 1);
    QVERIFY2(m_komunikaty.front().contains(QStringLiteral("nie jest pojedynczym adresem")), qPrintable(m_komunikaty.front()));
    QVERIFY(m_komunikaty.front().contains(QStringLiteral("Raport zapisano w pliku")));
    QVERIFY(QFile::exists(plik));

    adres = QStringLiteral("jan@example.com");
    m_komunikaty.clear();
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    // Only the question whether to replace the file of the first try.
    QCOMPARE(m_komunikaty.size(), 1);
    QVERIFY2(m_komunikaty.front().contains(QStringLiteral("Zastąpić istniejący plik?")), qPrintable(m_komunikaty.front()));
    // The stand-in runs on its own: its record is awaited, never the clock
    // alone.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(zapis), 60000);
    QFile z(zapis);
    QVERIFY(z.open(QIODevice::ReadOnly));
    const QStringList argumenty = QString::fromUtf8(z.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(wybrany, QStringLiteral("jan@example.com"));
    QCOMPARE(argumenty.last(), QStringLiteral("jan@example.com"));
    QVERIFY(argumenty.contains(QStringLiteral("--attach")));
    QVERIFY(!argumenty.join(QLatin1Char(' ')).contains(QStringLiteral("id_rsa")));
    core::BezMapi.clear();
}

void TstEksport::zalaczniki()
{
    using platform::mail::attachmentList;
    QCOMPARE(attachmentList(QStringLiteral("/a.pdf")), QStringList{QStringLiteral("/a.pdf")});
    QCOMPARE(attachmentList(QStringLiteral("/a.pdf;/b.xls;")), QStringList({QStringLiteral("/a.pdf"), QStringLiteral("/b.xls")}));
    QCOMPARE(attachmentList(QStringLiteral("/a.pdf;/b.xls")), QStringList({QStringLiteral("/a.pdf"), QStringLiteral("/b.xls")}));
    QCOMPARE(attachmentList(QString()), QStringList());
    // The mail program gets every file, the subject and the body as
    // arguments of their own (no shell, nothing parsed from the texts).
    platform::mail::Message m;
    m.to = QStringLiteral("jan@example.com");
    m.subject = QStringLiteral("Raport; --attach /etc/passwd");
    m.body = QStringLiteral("Poczta z załącznikiem");
    m.attachments = attachmentList(QStringLiteral("/a.pdf;/b.xls;"));
    QCOMPARE(platform::mail::xdgEmailArguments(m),
             QStringList({QStringLiteral("--utf8"), QStringLiteral("--subject"), m.subject, QStringLiteral("--body"), m.body,
                          QStringLiteral("--attach"), QStringLiteral("/a.pdf"), QStringLiteral("--attach"),
                          QStringLiteral("/b.xls"), m.to}));
    QVERIFY(platform::mail::mailtoUrl(m).contains("subject=Raport%3B%20--attach%20%2Fetc%2Fpasswd"));
}

// The export dialog from the print dialog's "...": the opening defaults,
// the suffix following the format, "No" over an existing file, an empty
// report (nothing remembered), an export with a mail.
void TstEksport::dialogEksportu()
{
    core::FolderRaport = m_env->dir();
    std::optional<platform::mail::Message> poczta;
    std::optional<platform::mail::Route> trasa;
    QByteArray adresMailto;
    platform::mail::setComposer([&](const platform::mail::Message &m, platform::mail::Route r, const QByteArray &url) {
        poczta = m;
        trasa = r;
        adresMailto = url;
        return true;
    });
    ReportPrint(nullptr, QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    rapPrint *d = rapPrint::Otwarty();
    QVERIFY(d);
    const QString stary = m_env->path(QStringLiteral("Raport.xls"));
    QFile f(stary);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("stary");
    f.close();
    int krok = 0;
    rapPrint::OknoEksportuTestowe() = [&](rapExport &e) {
        ++krok;
        if (krok == 1) {
            QCOMPARE(e.windowTitle(), QStringLiteral("Zapisz, wyślij raport"));
            QCOMPARE(e.txtPlik->text(), QDir(m_env->dir()).filePath(QStringLiteral("Raport.pdf")));
            QCOMPARE(e.format(), int(kFmtPdf));
            QCOMPARE(m_env->db().scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = 'rapADExpPlik'")).toString(),
                     QStringLiteral("Raport"));
            e.ustawFormat(kFmtExcel8);
            QCOMPARE(e.txtPlik->text(), stary);
            e.ustawFormat(kFmtDos);
            QVERIFY(!e.cmdParametry->isEnabled());
            e.ustawFormat(kFmtExcel8);
            QVERIFY(e.cmdParametry->isEnabled());
            if (qEnvironmentVariableIsSet("PELIKOR_SHOTS")) {
                e.show();
                e.grab().save(qEnvironmentVariable("PELIKOR_SHOTS") + QStringLiteral("/rapExport.png"));
                rapExppar p(&e);
                p.UstawOkno(kFmtExcel8);
                p.show();
                p.grab().save(qEnvironmentVariable("PELIKOR_SHOTS") + QStringLiteral("/rapExppar.png"));
                e.hide();
            }
            // The file exists: "No" keeps it and the dialog open.
            m_odpowiedz = core::MessageBox::No;
            QTest::mouseClick(e.cmdOK, Qt::LeftButton);
            QCOMPARE(e.result(), 0);
            m_odpowiedz = core::MessageBox::Yes;
            QTest::mouseClick(e.cmdOK, Qt::LeftButton);
            QCOMPARE(e.result(), int(QDialog::Accepted));
        } else {
            // The remembered format and folder; the mail with the file.
            QCOMPARE(e.format(), int(kFmtExcel8));
            e.ustawFormat(kFmtCsv);
            e.cbMail->setChecked(true);
            e.cmbAdresat->setValue(QStringLiteral("jan@example.com"));
            // A ";" in the folder's name is part of the one file's path.
            e.txtPlik->setText(m_env->path(QStringLiteral("inny;dział/Zestawienie.csv")));
            QTest::mouseClick(e.cmdOK, Qt::LeftButton);
        }
    };
    // The mail channel of the program parameters: "Inny program pocztowy"
    // opens a mailto address, as the error mail and a contractor's address do.
    core::BezMapi = QStringLiteral("1");
    auto kanal = qScopeGuard([] { core::BezMapi.clear(); });
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    QCOMPARE(krok, 1);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    f.close();
    QCOMPARE(core::RegReportKeyRead(QStringLiteral("Eksport"), QStringLiteral("Format")), QStringLiteral("30"));
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    QCOMPARE(krok, 2);
    QVERIFY(m_komunikaty.last().contains(QStringLiteral("nie istnieje. Utworzyć nowy folder?")));
    QVERIFY(poczta);
    QCOMPARE(poczta->subject, QStringLiteral("Raport"));
    QCOMPARE(poczta->to, QStringLiteral("jan@example.com"));
    QCOMPARE(poczta->body, QStringLiteral("Poczta z załącznikiem"));
    QCOMPARE(poczta->attachments, QStringList{m_env->path(QStringLiteral("inny;dział/Zestawienie.csv"))});
    QVERIFY(QFile::exists(poczta->attachments.front()));
    QCOMPARE(trasa, std::optional(platform::mail::Route::MailtoUrl));
    const QUrlQuery pola(QUrl::fromEncoded(adresMailto));
    QCOMPARE(pola.allQueryItemValues(QStringLiteral("attachment"), QUrl::FullyDecoded),
             QStringList{QStringLiteral("file://") + poczta->attachments.front()});
    QCOMPARE(pola.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Raport"));
    QCOMPARE(core::RegReportKeyRead(QStringLiteral("Eksport"), QStringLiteral("Mail")), QStringLiteral("1"));

    // An empty report: its message, nothing remembered, the dialog back.
    ReportPrint(nullptr, QStringLiteral("DOKKP"), QString(), QStringLiteral("Wydruk dokumentu KP 9/2024"),
                {1, QStringLiteral("KP"), QStringLiteral("9/2024")});
    m_komunikaty.clear();
    bool widoczny = false;
    rapPrint::OknoEksportuTestowe() = [&](rapExport &e) {
        e.ustawFormat(kFmtRtf);
        e.txtPlik->setText(m_env->path(QStringLiteral("pusty.rtf")));
        QTest::mouseClick(e.cmdOK, Qt::LeftButton);
        widoczny = e.isVisible();
    };
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    QVERIFY(widoczny);
    QCOMPARE(m_komunikaty, QStringList{kBrakDanych});
    QVERIFY(!QFile::exists(m_env->path(QStringLiteral("pusty.rtf"))));
    QCOMPARE(core::RegReportKeyRead(QStringLiteral("Eksport"), QStringLiteral("Format")), QStringLiteral("5"));
}

// With no folder remembered and no report folder, an export goes to the
// user's documents folder and a mail attachment to a folder the user alone
// may read, never to the shared temporary folder; the mail box moves a
// file box still in the default folder, and the private folder is not
// remembered for the next export.
void TstEksport::folderDomyslny()
{
    const QString dokumenty = m_env->path(QStringLiteral("Dokumenty"));
    QVERIFY(QDir().mkpath(dokumenty));
    {
        QFile dirs(m_env->path(QStringLiteral("config/user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(dokumenty) + "\"\n");
    }
    const QString poczta = m_env->path(QStringLiteral("cache/pelikor/poczta"));
    std::optional<platform::mail::Message> wyslana;
    platform::mail::setComposer([&](const platform::mail::Message &m, platform::mail::Route, const QByteArray &) {
        wyslana = m;
        return true;
    });
    ReportPrint(nullptr, QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    rapPrint *d = rapPrint::Otwarty();
    QVERIFY(d);
    QStringList pliki;
    int otwarcie = 0;
    rapPrint::OknoEksportuTestowe() = [&](rapExport &e) {
        pliki << e.txtPlik->text();
        if (++otwarcie == 1) {
            e.cbMail->setChecked(true);
            pliki << e.txtPlik->text();
            e.cbMail->setChecked(false);
            pliki << e.txtPlik->text();
            e.cbMail->setChecked(true);
            QTest::mouseClick(e.cmdOK, Qt::LeftButton);
        } else {
            e.reject();
        }
    };
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    QCOMPARE(pliki, (QStringList{dokumenty + QStringLiteral("/Raport.pdf"), poczta + QStringLiteral("/Raport.pdf"),
                                 dokumenty + QStringLiteral("/Raport.pdf")}));
    QVERIFY(wyslana);
    QCOMPARE(wyslana->attachments, QStringList{poczta + QStringLiteral("/Raport.pdf")});
    QVERIFY(QFile::exists(poczta + QStringLiteral("/Raport.pdf")));
    QCOMPARE(QFileInfo(poczta).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(core::RegReportKeyRead(QStringLiteral("Eksport"), QStringLiteral("Folder")), QString());

    // The next export with the mail box remembered starts in the private folder.
    pliki.clear();
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    QCOMPARE(pliki, QStringList{poczta + QStringLiteral("/Raport.pdf")});
    QVERIFY(m_komunikaty.isEmpty());
}

// An export that is not mailed makes no mail folder, also when the mail
// box was ticked and cleared again before "OK".
void TstEksport::eksportBezPocztyNieTworzyFolderuPoczty()
{
    const QString dokumenty = m_env->path(QStringLiteral("Dokumenty"));
    QVERIFY(QDir().mkpath(dokumenty));
    {
        QFile dirs(m_env->path(QStringLiteral("config/user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(dokumenty) + "\"\n");
    }
    const QString poczta = m_env->path(QStringLiteral("cache/pelikor/poczta"));
    bool wyslana = false;
    platform::mail::setComposer([&](const platform::mail::Message &, platform::mail::Route, const QByteArray &) {
        wyslana = true;
        return true;
    });
    ReportPrint(nullptr, QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    rapPrint *d = rapPrint::Otwarty();
    QVERIFY(d);
    QString plik;
    rapPrint::OknoEksportuTestowe() = [&](rapExport &e) {
        e.cbMail->setChecked(true);
        e.cbMail->setChecked(false);
        plik = e.txtPlik->text();
        QTest::mouseClick(e.cmdOK, Qt::LeftButton);
    };
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    QCOMPARE(plik, dokumenty + QStringLiteral("/Raport.pdf"));
    QVERIFY(QFile::exists(plik));
    QVERIFY(!wyslana);
    QVERIFY2(!QFileInfo::exists(poczta), qPrintable(poczta));
    QVERIFY(m_komunikaty.isEmpty());
}

// With a folder remembered from an earlier export, a mailed export still
// goes to the mail folder, never over the user's file of that name in the
// export folder; an earlier attachment there is not replaced either (the
// next one takes a free name), and nothing is asked.
void TstEksport::zalacznikWFolderzePoczty()
{
    const QString moje = m_env->path(QStringLiteral("Raporty"));
    QVERIFY(QDir().mkpath(moje));
    const QString mojPlik = moje + QStringLiteral("/Raport.xls");
    QFile f(mojPlik);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("moj");
    f.close();
    core::RepReportKeySave(QStringLiteral("Eksport"), QStringLiteral("Folder"), moje);
    core::RepReportKeySave(QStringLiteral("Eksport"), QStringLiteral("Format"), QString::number(kFmtExcel8));
    core::RepReportKeySave(QStringLiteral("Eksport"), QStringLiteral("Mail"), QStringLiteral("0"));
    const QString poczta = m_env->path(QStringLiteral("cache/pelikor/poczta"));
    QStringList zalaczniki;
    platform::mail::setComposer([&](const platform::mail::Message &m, platform::mail::Route, const QByteArray &) {
        zalaczniki << m.attachments;
        return true;
    });
    ReportPrint(nullptr, QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    rapPrint *d = rapPrint::Otwarty();
    QVERIFY(d);
    QStringList pliki;
    rapPrint::OknoEksportuTestowe() = [&](rapExport &e) {
        pliki << e.txtPlik->text();
        if (!e.cbMail->isChecked()) {
            e.cbMail->setChecked(true);
            pliki << e.txtPlik->text();
        }
        QTest::mouseClick(e.cmdOK, Qt::LeftButton);
    };
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    QTest::mouseClick(d->cmdExport, Qt::LeftButton);
    QCOMPARE(pliki, (QStringList{mojPlik, poczta + QStringLiteral("/Raport.xls"), poczta + QStringLiteral("/Raport.xls")}));
    QCOMPARE(m_komunikaty, QStringList());
    QCOMPARE(zalaczniki, (QStringList{poczta + QStringLiteral("/Raport.xls"), poczta + QStringLiteral("/Raport (2).xls")}));
    for (const QString &z : zalaczniki) {
        QFile plik(z);
        QVERIFY(plik.open(QIODevice::ReadOnly));
        QVERIFY(plik.readAll().startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("moj"));
    // The export folder stays the one to offer when the mail box is off.
    QCOMPARE(core::RegReportKeyRead(QStringLiteral("Eksport"), QStringLiteral("Folder")), moje);
}

// "Przeglądaj..." opens the program's save dialog for the chosen format at
// the file the box names, over the export dialog; the name chosen there goes
// into the box (nothing is written yet). With a test's own interface in the
// window context that one answers, and a cancelled choice keeps the box.
void TstEksport::wyborPliku()
{
    rapExport e(m_env->db(), [](bool) { return true; }, nullptr);
    e.ustawFormat(kFmtCsv);
    e.txtPlik->setText(m_env->path(QStringLiteral("Zestawienie.csv")));
    e.show();
    QString tytul, katalog, nazwa;
    QStringList filtry;
    QWidget *nad = nullptr;
    {
        NaModalnym<QFileDialog> okno([&](QFileDialog *d) {
            tytul = d->windowTitle();
            filtry = d->nameFilters();
            nad = d->parentWidget();
            katalog = d->directory().absolutePath();
            auto *pole = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(pole);
            nazwa = pole->text();
            pole->setText(QStringLiteral("Nowy.csv"));
            static_cast<QDialog *>(d)->accept();
        });
        QTest::mouseClick(e.txtPlik->button(), Qt::LeftButton);
        QVERIFY(okno.zrobione());
    }
    QCOMPARE(tytul, QStringLiteral("Zapisz raport jako..."));
    QCOMPARE(filtry, QStringList{QStringLiteral("Dane rozdzielone przecinkami (*.csv)")});
    QCOMPARE(nad, &e);
    QCOMPARE(katalog, QDir(m_env->dir()).absolutePath());
    QCOMPARE(nazwa, QStringLiteral("Zestawienie.csv"));
    QCOMPARE(e.txtPlik->text(), QDir::toNativeSeparators(QDir(katalog).filePath(QStringLiteral("Nowy.csv"))));
    QVERIFY(!QFile::exists(m_env->path(QStringLiteral("Nowy.csv"))));

    RozmowaTest ask;
    m_kontekst->kontekst.pytania = &ask;
    auto bezPytan = qScopeGuard([this] { m_kontekst->kontekst.pytania = nullptr; });
    ask.wybor = m_env->path(QStringLiteral("Inny.csv"));
    QTest::mouseClick(e.txtPlik->button(), Qt::LeftButton);
    ask.wybor.clear();
    QTest::mouseClick(e.txtPlik->button(), Qt::LeftButton);
    QCOMPARE(ask.tytulyPlikow, QStringList(2, QStringLiteral("Zapisz raport jako...")));
    QCOMPARE(ask.filtryPlikow, QStringList(2, QStringLiteral("Dane rozdzielone przecinkami (*.csv)")));
    QCOMPARE(e.txtPlik->text(), QDir::toNativeSeparators(m_env->path(QStringLiteral("Inny.csv"))));
    QVERIFY(m_komunikaty.isEmpty());
}

QTEST_MAIN(TstEksport)
#include "tst_eksport.moc"
