// Every export format opened by the programs its users open it with: the
// spreadsheet formats by LibreOffice Calc and the text documents by
// LibreOffice Writer (headless), converted to UTF-8 text, in which a cell or
// a line of the report is found; the PDF read by pdftotext.

#include "eksporttest.h"

#include "core/logowanie.h"
#include "core/programcontext.h"
#include "fixtures/zalogowany.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>
#include <vector>

using namespace reports;

class TstEksportLo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void kazdyFormatOtwiera();

private:
    struct Konwersja {
        QStringList pliki;
        QString cel;
        QString filtrWejscia;
        QString katalog;
    };
    // Converts every group of files with soffice, all at once: each run has a
    // profile of its own (two instances cannot share one), so the starts of
    // LibreOffice, the slow part, overlap. False (and a message) when any
    // run fails.
    bool konwertuj(const std::vector<Konwersja> &konwersje);
    QString tekst(const QString &plik);
    QString m_soffice;
    QTemporaryDir m_profil;
};

void TstEksportLo::initTestCase()
{
    m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (m_soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: scripts/deps.sh installs libreoffice-calc-nogui and "
              "libreoffice-writer-nogui");
    QVERIFY(m_profil.isValid());
}

bool TstEksportLo::konwertuj(const std::vector<Konwersja> &konwersje)
{
    const auto uruchom = [&](size_t i, const QString &profil) {
        const Konwersja &k = konwersje[i];
        QStringList args{QStringLiteral("-env:UserInstallation=file://") + m_profil.path() + QStringLiteral("/")
                             + profil,
                         QStringLiteral("--headless"), QStringLiteral("--norestore")};
        if (!k.filtrWejscia.isEmpty())
            args << QStringLiteral("--infilter=") + k.filtrWejscia;
        args << QStringLiteral("--convert-to") << k.cel << QStringLiteral("--outdir") << k.katalog;
        args << k.pliki;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(m_soffice, args);
        return p;
    };
    // What a finished run says of itself: empty when it converted its files.
    const auto blad = [&](size_t i, QProcess &p) -> QString {
        if (!p.waitForFinished(600000)) {
            p.kill();
            p.waitForFinished();
            return QStringLiteral("soffice did not finish: ") + konwersje[i].pliki.join(QLatin1Char(' '));
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("soffice failed on %1: %2")
                .arg(konwersje[i].pliki.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
        return {};
    };
    std::vector<std::unique_ptr<QProcess>> procesy;
    for (size_t i = 0; i < konwersje.size(); ++i)
        procesy.push_back(uruchom(i, QString::number(i)));
    bool dobrze = true;
    for (size_t i = 0; i < procesy.size(); ++i) {
        const QString pierwszy = blad(i, *procesy[i]);
        if (pierwszy.isEmpty())
            continue;
        // LibreOffice's first start on a fresh machine, several at once, now
        // and then aborts while it sets itself up (an uncaught exception, no
        // file touched); the same conversion alone, with a new profile, is
        // what tells an export the office cannot read.
        qWarning("%s; converting again alone", qPrintable(pierwszy));
        auto ponownie = uruchom(i, QString::number(i) + QStringLiteral("-ponownie"));
        const QString drugi = blad(i, *ponownie);
        if (!drugi.isEmpty()) {
            qWarning("%s", qPrintable(drugi));
            dobrze = false;
        }
    }
    return dobrze;
}

QString TstEksportLo::tekst(const QString &plik)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<brak pliku %1>").arg(plik);
    QString s = QString::fromUtf8(f.readAll());
    if (s.startsWith(QChar(0xFEFF)))
        s.remove(0, 1);
    return s;
}

void TstEksportLo::kazdyFormatOtwiera()
{
    TestEnv env;
    QVERIFY2(env.isValid(), qPrintable(env.error()));
    raportytest::wypelnij(env.db());
    fixture::Zalogowany zalogowany;
    zalogowany.poziom(QStringLiteral("E+W"));
    core::RejestrKasaId = 1;
    RapStylZapomnij();
    std::unique_ptr<platform::report::Report> r = eksporttest::raportKasowy(env.db());
    QVERIFY(r);
    const QString we = env.path(QStringLiteral("we"));
    const QString wy = env.path(QStringLiteral("wy"));
    QDir().mkpath(we);
    QDir().mkpath(wy);
    auto plik = [&](const char *nazwa) { return QDir(we).filePath(QString::fromLatin1(nazwa)); };
    const std::vector<std::pair<int, const char *>> formaty{
        {kFmtPdf, "r31.pdf"},  {kFmtTsv, "r06.tsv"},    {kFmtCsv, "r05.csv"},    {kFmtDif, "r02.dif"},
        {kFmtExcel5, "r22.xls"}, {kFmtExcel7, "r28.xls"}, {kFmtExcel8, "r30.xls"}, {kFmtHtml32, "r24.html"},
        {kFmtHtml32Ext, "r25.html"}, {kFmtDhtml, "r32.html"}, {kFmtDos, "r08.txt"}, {kFmtWord, "r14.doc"},
        {kFmtRtf, "r35.rtf"}, {kFmtTekst, "r07.txt"}, {kFmtTtx, "r09.ttx"}};
    QCOMPARE(formaty.size(), FormatyEksportu().size());
    for (const auto &[f, n] : formaty)
        eksporttest::zapisz(*r, f, plik(n), true);

    // PDF: its text.
    const QString pdf = raportytest::pdfTekst(plik("r31.pdf"));
    QVERIFY(pdf.contains(QStringLiteral("Utarg dzienny")));

    const QString csvUtf8 = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76");
    const QString txtUtf8 = QStringLiteral("txt:Text (encoded):UTF8");
    const QString wyDos = QDir(wy).filePath(QStringLiteral("dos"));
    QDir().mkpath(wyDos);
    QVERIFY(konwertuj({
        // Spreadsheets: Excel 5.0, 7.0 and 8.0 as they are.
        {{plik("r22.xls"), plik("r28.xls"), plik("r30.xls")}, csvUtf8, {}, wy},
        // Delimited texts in Windows-1250 (code 33): comma and tab separated.
        {{plik("r05.csv"), plik("r07.txt")}, csvUtf8, QStringLiteral("Text - txt - csv (StarCalc):44,34,33"), wy},
        {{plik("r06.tsv"), plik("r09.ttx")}, csvUtf8, QStringLiteral("Text - txt - csv (StarCalc):9,34,33"), wy},
        {{plik("r02.dif")}, csvUtf8, QStringLiteral("DIF:33"), wy},
        {{plik("r24.html"), plik("r25.html"), plik("r32.html")}, csvUtf8, QStringLiteral("HTML (StarCalc)"), wy},
        // Word processing: RTF, and the Word file (RTF under .doc); the MS-DOS
        // text in code page 852.
        {{plik("r35.rtf"), plik("r14.doc")}, txtUtf8, {}, wy},
        {{plik("r08.txt")}, txtUtf8, QStringLiteral("Text (encoded):IBM_852,CRLF,,"), wyDos},
    }));

    auto wynik = [&](const char *nazwa) { return tekst(QDir(wy).filePath(QString::fromLatin1(nazwa))); };
    // A row of the report in each: its number, its title, its amount.
    for (const char *n : {"r22.csv", "r28.csv", "r30.csv"}) {
        const QString t = wynik(n);
        QVERIFY2(t.contains(QStringLiteral("KP,1/2024,02.01.2024,Utarg dzienny,")), qPrintable(n + QStringLiteral(": ") + t));
        QVERIFY2(t.contains(QStringLiteral("\"10,000.00\"")) || t.contains(QStringLiteral("10000")), qPrintable(t));
    }
    {
        const QString t = wynik("r05.csv");
        QVERIFY2(t.startsWith(QStringLiteral("Dok.,Numer,Data,Za co,Wpłaty,Wypłaty")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("KP,1/2024,")) && t.contains(QStringLiteral("Utarg dzienny,10000")), qPrintable(t));
    }
    for (const char *n : {"r07.csv", "r09.csv"}) {
        const QString t = wynik(n);
        QVERIFY2(t.contains(QStringLiteral("Wpłaty")) && t.contains(QStringLiteral("Utarg dzienny")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("10 000,00")) || t.contains(QStringLiteral("10000")), qPrintable(t));
    }
    {
        const QString t = wynik("r06.csv");
        QVERIFY2(t.contains(QStringLiteral("KP,1/2024,")) && t.contains(QStringLiteral("Papier do drukarki")), qPrintable(t));
    }
    {
        const QString t = wynik("r02.csv");
        QVERIFY2(t.startsWith(QStringLiteral("Dok.,Numer,Data,Za co,Wpłaty,Wypłaty")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("Utarg dzienny,10000")), qPrintable(t));
    }
    for (const char *n : {"r24.csv", "r25.csv", "r32.csv"}) {
        const QString t = wynik(n);
        QVERIFY2(t.contains(QStringLiteral("Utarg dzienny")) && t.contains(QStringLiteral("Wpłaty")), qPrintable(n + QStringLiteral(": ") + t));
    }
    for (const char *n : {"r35.txt", "r14.txt"}) {
        const QString t = wynik(n);
        QVERIFY2(t.contains(QStringLiteral("Dokumenty kasowe")) && t.contains(QStringLiteral("Utarg dzienny"))
                     && t.contains(QStringLiteral("Wpłaty")),
                 qPrintable(n + QStringLiteral(": ") + t));
    }
    {
        const QString t = tekst(QDir(wyDos).filePath(QStringLiteral("r08.txt")));
        QVERIFY2(t.contains(QStringLiteral("Gdańsk")) && t.contains(QStringLiteral("Utarg dzienny")), qPrintable(t));
    }

    // One set of rows in every table format (a workbook with "Nagłówki
    // kolumn" ticked): the column headings first, the documents, the totals
    // row last.
    const QString naglowki = QStringLiteral("Dok.,Numer,Data,Za co,Wpłaty,Wypłaty");
    for (const char *n : {"r22.csv", "r28.csv", "r30.csv", "r05.csv", "r06.csv", "r07.csv", "r09.csv", "r02.csv"}) {
        const QStringList wiersze = wynik(n).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString opis = n + QStringLiteral(": ") + wiersze.join(QLatin1Char('|'));
        QVERIFY2(wiersze.size() > 2, qPrintable(opis));
        QVERIFY2(wiersze.first().startsWith(naglowki), qPrintable(opis));
        QVERIFY2(wiersze.last().contains(QStringLiteral("Razem:")), qPrintable(opis));
        QCOMPARE(wiersze.filter(QStringLiteral("Razem:")).size(), 1);
    }
    for (const char *n : {"r24.csv", "r25.csv", "r32.csv", "r35.txt", "r14.txt"}) {
        const QString t = wynik(n);
        QVERIFY2(t.contains(QStringLiteral("Razem:")), qPrintable(n + QStringLiteral(": ") + t));
    }
    QVERIFY(tekst(QDir(wyDos).filePath(QStringLiteral("r08.txt"))).contains(QStringLiteral("Razem:")));
}

QTEST_MAIN(TstEksportLo)
#include "tst_eksport_lo.moc"
