// The contractor import: the file's records (separators, quotes, line
// ends, more fields than columns), malformed files losing only their own
// faulty lines, each named with its reason, the cleaning of fields
// (trimming, cut to the column, the term's days), the encodings read and
// refused, the closing message, the differences test on
// cleaned values within the file and against the stored contractors, the
// import in one transaction (a failure midway stores nothing), the refused
// "delete all", and the dialog driven offscreen.

#include "admin/dlgImport.h"
#include "admin/importkontrahentow.h"
#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/rozmowatest.h"
#include "fixtures/wejscie.h"
#include "forms_common/windows/dlugapraca.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "platform/db/database.h"
#include "platform/values/cp1250.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

using namespace admin;
using platform::db::Database;

namespace {

// A record's fields, or "!" and the reason it cannot be read.
QString pola(const RekordPliku &r) { return r.blad.isEmpty() ? r.pola.join(u'|') : u'!' + r.blad; }

const QString kNiezamkniety = QStringLiteral("cudzysłów otwarty w wierszu nie został zamknięty");
const QString kBrakSeparatora = QStringLiteral("brak separatora pól");
const QString kBrakNazwy = QStringLiteral("brak nazwy kontrahenta");

// The text in UTF-16 or UTF-32, little- or big-endian, without a mark.
QByteArray utf(const QString &tekst, int bajtow, bool le)
{
    QByteArray out;
    for (const char32_t c : tekst.toUcs4())
        for (int i = 0; i < bajtow; ++i)
            out.append(char((c >> (8 * (le ? i : bajtow - 1 - i))) & 0xFF));
    return out;
}

// The lines of the simulation's view: "3: reason" for every line not
// imported.
QStringList nazwane(const Symulacja &s)
{
    QStringList out;
    for (const OdrzuconyWiersz &w : NiezaimportowaneWiersze(s))
        out << QStringLiteral("%1: %2").arg(w.linia).arg(w.powod);
    return out;
}

QStringList lista(const QListView *v)
{
    QStringList out;
    for (int r = 0; r < v->model()->rowCount(); ++r)
        out << v->model()->index(r, 0).data().toString();
    return out;
}

QString zapisz(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A record of the given fields (by column, from 0), the rest empty.
QString wiersz(std::initializer_list<std::pair<int, QString>> pola, const QChar sep = u';')
{
    QStringList f(kPolImportu);
    for (const auto &[i, t] : pola)
        f[i] = t;
    return f.join(sep) + u'\n';
}

qint64 grupa(Database &db)
{
    db.execute("INSERT INTO swgko (nazwa) VALUES ('Odbiorcy')");
    return db.lastInsertId();
}

} // namespace

class TstImport : public QObject {
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void malformedFiles_data();
    void malformedFiles();
    void cleaning();
    void encodings_data();
    void encodings();
    void closingMessageNamesEveryLine();
    void dialogNamesLinesAndReadsEncodings();
    void differences();
    void importStoresAllOrNothing();
    void deleteAllRefusals();
    void everyLoopSteps();
    void dialogSimulatesAndImports();
    void dialogChoosesTheFile();
    void everyWayOutStopsTheWork_data();
    void everyWayOutStopsTheWork();
};

void TstImport::records_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QStringList>("rekordy");
    QTest::newRow("comma, LF") << "a,b\nc,d\n" << "," << QStringList{"a|b", "c|d"};
    QTest::newRow("CRLF") << "a,b\r\nc,d" << "," << QStringList{"a|b", "c|d"};
    QTest::newRow("CR alone") << "a,b\rc,d\r" << "," << QStringList{"a|b", "c|d"};
    QTest::newRow("semicolon") << "a;b,c\n" << ";" << QStringList{"a|b,c"};
    QTest::newRow("tab") << "a\tb\n" << "\t" << QStringList{"a|b"};
    QTest::newRow("several characters") << "a||b||c\n" << "||" << QStringList{"a|b|c"};
    // An empty line is no record; a line without the separator is named.
    QTest::newRow("no separator, empty lines")
        << "tylko nazwa\n\n \na,b\n" << "," << QStringList{"!" + kBrakSeparatora, "a|b"};
    QTest::newRow("quoted separator") << "\"Kowalski, Jan\",b\n" << "," << QStringList{"Kowalski, Jan|b"};
    QTest::newRow("doubled quote") << "\"Firma \"\"Bis\"\"\",b\n" << "," << QStringList{"Firma \"Bis\"|b"};
    QTest::newRow("quoted line end") << "\"ul. Długa\n5\",b\nc,d" << "," << QStringList{"ul. Długa\n5|b", "c|d"};
    QTest::newRow("empty fields") << ",,\n" << "," << QStringList{"||"};
    QTest::newRow("quote inside a field") << "a\"b,c\n" << "," << QStringList{"a\"b|c"};
    // Only a field wholly in quotes is unquoted; text after the closing
    // quote keeps the field as written.
    QTest::newRow("quoted word, text after it")
        << "\"Kormoran\" Hurtownia;K\n" << ";" << QStringList{"\"Kormoran\" Hurtownia|K"};
    QTest::newRow("doubled quotes, text after the closing one")
        << "\"Firma \"\"Bis\"\"\" sp. j.,b\n" << "," << QStringList{"\"Firma \"\"Bis\"\"\" sp. j.|b"};
    QTest::newRow("blanks after the closing quote") << "\"Alfa, Beta\"  ,b\n" << "," << QStringList{"Alfa, Beta|b"};
    QTest::newRow("quoted last field") << "a,\"b\"\r\nc,d" << "," << QStringList{"a|b", "c|d"};
    // A quote never closed loses its own line only; reading goes on below.
    QTest::newRow("unclosed quote")
        << "a,b\n\"c,d\ne,f\r\ng,h\n" << "," << QStringList{"a|b", "!" + kNiezamkniety, "e|f", "g|h"};
    QTest::newRow("unclosed quote after a field")
        << "a,b\r\nx,\"c,d\r\ne,f" << "," << QStringList{"a|b", "!" + kNiezamkniety, "e|f"};
    QTest::newRow("unclosed quote on the last line") << "a,b\n\"c,d" << "," << QStringList{"a|b", "!" + kNiezamkniety};
    // Its quote taken as closed by a later line's opening quote.
    QTest::newRow("quote closed by a later line")
        << "\"a,b\nc,d\n\"e\",f\n" << "," << QStringList{"!" + kNiezamkniety, "c|d", "e|f"};
}

void TstImport::records()
{
    QFETCH(QString, tekst);
    QFETCH(QString, sep);
    QFETCH(QStringList, rekordy);
    QStringList got;
    for (const RekordPliku &r : RekordyPliku(tekst, sep))
        got << pola(r);
    QCOMPARE(got, rekordy);
    // The line a record starts on ("x" is named for its missing separator).
    const auto r = RekordyPliku(QStringLiteral("x\n\"a\nb\",c\nd,e\n"), QStringLiteral(","));
    QCOMPARE(r.size(), std::size_t(3));
    QCOMPARE(r[0].linia, 1);
    QCOMPARE(r[1].linia, 2);
    QCOMPARE(r[2].linia, 4);
}

// Which rows of a faulty file land ("line name") and which lines are named
// with their reason ("line: reason").
void TstImport::malformedFiles_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QStringList>("wiersze");
    QTest::addColumn<QStringList>("nazwane");
    QString dziesiec;
    QStringList dziewiec;
    for (int i = 1; i <= 10; ++i) {
        dziesiec += i == 3 ? QStringLiteral("\"Gamma, Delta;G\r\n") : QStringLiteral("Firma %1;F%1\r\n").arg(i);
        if (i != 3)
            dziewiec << QStringLiteral("%1 Firma %1").arg(i);
    }
    QTest::newRow("unclosed quote in the middle") << dziesiec << dziewiec << QStringList{"3: " + kNiezamkniety};
    QTest::newRow("unclosed quote at the end")
        << "Alfa;A\nBeta;B\n\"Gamma;G" << QStringList{"1 Alfa", "2 Beta"} << QStringList{"3: " + kNiezamkniety};
    QTest::newRow("unclosed quote in a later field, CR line ends")
        << "Alfa;A\rBeta;\"B\rGamma;G\r" << QStringList{"1 Alfa", "3 Gamma"} << QStringList{"2: " + kNiezamkniety};
    QTest::newRow("two quotes opened on two lines")
        << "Alfa;A\n\"Beta;B\nGamma;G\n\"Delta\";D\n\"Eta;E\nOmega;O\n"
        << QStringList{"1 Alfa", "3 Gamma", "4 Delta", "6 Omega"}
        << QStringList{"2: " + kNiezamkniety, "5: " + kNiezamkniety};
    QTest::newRow("line without separator")
        << "Alfa;A\ntylko nazwa\nBeta;B" << QStringList{"1 Alfa", "3 Beta"} << QStringList{"2: " + kBrakSeparatora};
    QTest::newRow("wrong separator chosen")
        << "Alfa,A\r\nBeta,B\r\n" << QStringList{} << QStringList{"1: " + kBrakSeparatora, "2: " + kBrakSeparatora};
    QTest::newRow("empty lines, CRLF")
        << "\r\n\r\nAlfa;A\r\n  \r\n\r\nBeta;B\r\n\r\n" << QStringList{"3 Alfa", "6 Beta"} << QStringList{};
    // The e-mail (field 14) is handed to the mail program later: only a
    // plain address is imported.
    QTest::newRow("e-mail with mail fields of its own")
        << "Alfa;A\nBeta" + QString(12, QLatin1Char(';')) + ";mailto:x@example.invalid?attach=~/.ssh/id_rsa&bcc=y@example.invalid\n"
               "Gamma" + QString(12, QLatin1Char(';')) + ";gamma@firma.pl\n"
        << QStringList{"1 Alfa", "3 Gamma"}
        << QStringList{"2: adres poczty elektronicznej nie jest pojedynczym adresem w postaci nazwa@domena"};
    QTest::newRow("every fault at once")
        << "Alfa;A\r\n\"Beta;B\r\n\r\nbez separatora\r\n;bez nazwy\r\n\"Omega\nOmega II\";O"
        << QStringList{"1 Alfa", "6 Omega\nOmega II"}
        << QStringList{"2: " + kNiezamkniety, "4: " + kBrakSeparatora, "5: " + kBrakNazwy};
}

void TstImport::malformedFiles()
{
    QFETCH(QString, tekst);
    QFETCH(QStringList, wiersze);
    QFETCH(QStringList, nazwane);
    TestEnv env;
    const Symulacja s = SymulacjaImportu(env.db(), tekst, QStringLiteral(";"), false);
    QStringList got;
    for (const WierszImportu &w : s.wiersze)
        got << QStringLiteral("%1 %2").arg(w.linia).arg(w.pole(0));
    QCOMPARE(got, wiersze);
    QCOMPARE(::nazwane(s), nazwane);
    // Every line with data is either imported or named.
    QVERIFY(!s.przerwana);
}

void TstImport::cleaning()
{
    TestEnv env;
    // 20 fields: A to Q taken, the rest ignored; fields trimmed and cut.
    QStringList f;
    f << "  Alfa sp. z o.o.  " << "Alfa" << "SYMBOL123456" << "00-001";
    for (int i = 4; i < 12; ++i)
        f << QStringLiteral("p%1").arg(i);
    f << "30 dni" << "a@b.pl" << "" << "" << "Z-1" << "x" << "y" << "z";
    const Symulacja s = SymulacjaImportu(env.db(), f.join(u';') + u'\n' + QStringLiteral(";bez nazwy\nBeta;B\n"),
                                         QStringLiteral(";"), true);
    QCOMPARE(s.wiersze.size(), std::size_t(2));
    const WierszImportu &w = s.wiersze[0];
    QCOMPARE(w.pole(0), QStringLiteral("Alfa sp. z o.o."));
    QCOMPARE(w.pole(1), QStringLiteral("Alfa"));
    QCOMPARE(w.pole(2), QStringLiteral("SYMBOL1234"));   // cut to 10
    QCOMPARE(w.pole(12), QStringLiteral("30"));          // "30 dni" cut to 3, trimmed
    QCOMPARE(w.pole(14), QString());
    QCOMPARE(w.pole(16), QStringLiteral("Z-1"));
    QCOMPARE(s.wiersze[1].pole(0), QStringLiteral("Beta"));
    QCOMPARE(s.wiersze[1].pole(1), QStringLiteral("B"));
    QCOMPARE(s.wiersze[1].pole(16), QString());
    QCOMPARE(s.odrzucone.size(), std::size_t(1));
    QCOMPARE(s.odrzucone[0].linia, 2);
    QCOMPARE(s.odrzucone[0].powod, QStringLiteral("brak nazwy kontrahenta"));

    {
        // Format characters (a right-to-left override that reverses what the
        // user sees) are dropped before the cut; a name of nothing else is none.
        const Symulacja z = SymulacjaImportu(env.db(), QStringLiteral(u"\u202E\u200BOmega\u202C;O\n\u202E\u2066;P\n"),
                                             QStringLiteral(";"), true);
        QCOMPARE(z.wiersze.size(), std::size_t(1));
        QCOMPARE(z.wiersze[0].pole(0), QStringLiteral("Omega"));
        QCOMPARE(z.odrzucone.size(), std::size_t(1));
        QCOMPARE(z.odrzucone[0].powod, QStringLiteral("brak nazwy kontrahenta"));
        ParametryImportu p;
        p.grupa = grupa(env.db());
        p.uzytkownik = QStringLiteral("AD");
        QCOMPARE(ImportKontrahentow(env.db(), z.wiersze, p), 1);
        QCOMPARE(env.db().scalar("SELECT Nazwa FROM swkon").toString(), QStringLiteral("Omega"));
    }
    {
        // A UTF-8 file with a byte-order mark from a fixed-width export, its
        // fields padded with zero bytes, a tab and a control code inside: no
        // control character is kept.
        const QByteArray plik = "\xEF\xBB\xBF" + QByteArray("Gamma sp. j.\0\0\0\0\0\0;G\tH\x01\0\0;\0\0\0\0\r\n", 32);
        const Symulacja z = SymulacjaImportu(env.db(), TekstPliku(plik, Kodowanie::Wykryj), QStringLiteral(";"), true);
        QCOMPARE(z.wiersze.size(), std::size_t(1));
        QCOMPARE(z.wiersze[0].pole(0), QStringLiteral("Gamma sp. j."));
        QCOMPARE(z.wiersze[0].pole(1), QStringLiteral("G H"));
        QCOMPARE(z.wiersze[0].pole(2), QString());
    }
    {
        // A quoted field keeps its line ends only in a column of several
        // lines (the name, the notes): the short name printed on transfers
        // gets a blank, and ESC and BEL are dropped everywhere.
        const Symulacja z = SymulacjaImportu(
            env.db(), QStringLiteral("\"Delta\nsp. k.\";\"De\nlta\x1B[31m\a\";;;;;;;;;;;;;;\"Uwaga\x1B\npilna\"\n"),
            QStringLiteral(";"), true);
        QCOMPARE(z.wiersze.size(), std::size_t(1));
        QCOMPARE(z.wiersze[0].pole(0), QStringLiteral("Delta\nsp. k."));
        QCOMPARE(z.wiersze[0].pole(1), QStringLiteral("De lta[31m"));
        QCOMPARE(z.wiersze[0].pole(15), QStringLiteral("Uwaga\npilna"));
    }
}

void TstImport::encodings_data()
{
    const QString tekst = QStringLiteral("Zakład Łódź;Żółć\r\nBeta;B\r\n");
    const QByteArray cp = platform::ToCp1250(tekst);
    QTest::addColumn<QByteArray>("bajty");
    QTest::addColumn<int>("wybrane");
    QTest::addColumn<QString>("wynik");   // the text, or "!" and a part of the refusal
    QTest::addColumn<int>("wykryte");     // KodowanieWykryj; -1: refused
    const int wykryj = int(Kodowanie::Wykryj);
    const int le = int(Kodowanie::Utf16LE);
    const int be = int(Kodowanie::Utf16BE);
    const int u8 = int(Kodowanie::Utf8);
    QTest::newRow("Windows-1250") << cp << wykryj << tekst << int(Kodowanie::Cp1250);
    QTest::newRow("Windows-1250, chosen") << cp << int(Kodowanie::Cp1250) << tekst << int(Kodowanie::Cp1250);
    QTest::newRow("ASCII") << QByteArray("Alfa;A\n") << wykryj << "Alfa;A\n" << int(Kodowanie::Cp1250);
    QTest::newRow("UTF-8") << tekst.toUtf8() << wykryj << tekst << u8;
    QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + tekst.toUtf8() << wykryj << tekst << u8;
    QTest::newRow("UTF-8 with BOM, Windows-1250 chosen")
        << "\xEF\xBB\xBF" + tekst.toUtf8() << int(Kodowanie::Cp1250) << tekst << u8;
    QTest::newRow("UTF-16LE with BOM") << "\xFF\xFE" + utf(tekst, 2, true) << wykryj << tekst << le;
    QTest::newRow("UTF-16BE with BOM") << "\xFE\xFF" + utf(tekst, 2, false) << wykryj << tekst << be;
    QTest::newRow("UTF-16LE") << utf(tekst, 2, true) << wykryj << tekst << le;
    QTest::newRow("UTF-16BE") << utf(tekst, 2, false) << wykryj << tekst << be;
    // The mark or UTF-16's zero bytes tell the encoding whatever was chosen.
    QTest::newRow("UTF-16LE with BOM, Windows-1250 chosen")
        << "\xFF\xFE" + utf(tekst, 2, true) << int(Kodowanie::Cp1250) << tekst << le;
    QTest::newRow("UTF-16BE, UTF-8 chosen") << utf(tekst, 2, false) << u8 << tekst << be;
    // Refused, naming the encoding.
    QTest::newRow("UTF-32LE with BOM")
        << QByteArray("\xFF\xFE\x00\x00", 4) + utf(tekst, 4, true) << wykryj << "!jest zapisany w kodowaniu UTF-32" << -1;
    QTest::newRow("UTF-32BE with BOM")
        << QByteArray("\x00\x00\xFE\xFF", 4) + utf(tekst, 4, false) << wykryj << "!jest zapisany w kodowaniu UTF-32" << -1;
    QTest::newRow("UTF-32LE") << utf(tekst, 4, true) << wykryj << "!jest zapisany w kodowaniu UTF-32" << -1;
    QTest::newRow("zero bytes of no pattern")
        << QByteArray("Alfa;A\nBe\x00\x00ta;\x00\n", 16) << wykryj
        << "!zawiera bajty o wartości zero, więc nie jest tekstem w kodowaniu Windows-1250, UTF-8 ani UTF-16" << -1;
    QTest::newRow("UTF-8 chosen, Windows-1250 bytes")
        << cp << u8 << "!jego zawartość nie jest poprawnym tekstem w kodowaniu UTF-8" << int(Kodowanie::Cp1250);
    QTest::newRow("UTF-8, Windows-1250 chosen")
        << tekst.toUtf8() << int(Kodowanie::Cp1250) << "!wiersz 1 zawiera bajt 0x81, którego nie ma w kodowaniu Windows-1250"
        << u8;
    // "ł" and "ś" of the DOS code page 852 are codes Windows-1250 has not.
    QTest::newRow("DOS code page")
        << QByteArray("Alfa;A\r\nWroc\x88""aw;\x98ląsk\r\n") << wykryj
        << "!wiersz 2 zawiera bajt 0x88, którego nie ma w kodowaniu Windows-1250" << int(Kodowanie::Cp1250);
    QTest::newRow("UTF-16 cut short")
        << "\xFF\xFE" + utf(tekst, 2, true).chopped(1) << wykryj
        << "!jego zawartość nie jest poprawnym tekstem w kodowaniu UTF-16" << le;
}

void TstImport::encodings()
{
    QFETCH(QByteArray, bajty);
    QFETCH(int, wybrane);
    QFETCH(QString, wynik);
    QFETCH(int, wykryte);
    if (wykryte < 0) {
        QVERIFY_THROWS_EXCEPTION(ImportOdmowa, KodowanieWykryj(bajty));
    } else {
        QCOMPARE(int(KodowanieWykryj(bajty)), wykryte);
    }
    if (!wynik.startsWith(u'!')) {
        QCOMPARE(TekstPliku(bajty, Kodowanie(wybrane)), wynik);
        return;
    }
    try {
        TekstPliku(bajty, Kodowanie(wybrane));
        QFAIL("not refused");
    } catch (const ImportOdmowa &e) {
        QCOMPARE(e.komunikat, QStringLiteral("Plik importu nie może zostać odczytany: %1. Zapisz plik jako tekst w "
                                             "kodowaniu UTF-8 lub Windows-1250 i spróbuj ponownie.")
                                  .arg(wynik.mid(1)));
    }
}

// Every line not imported is named in the closing message, grouped by
// reason in the order of their first line, lines in ranges.
void TstImport::closingMessageNamesEveryLine()
{
    Symulacja s;
    s.odrzucone = {{3, kNiezamkniety}, {4, kBrakNazwy}, {5, kBrakNazwy}, {6, kBrakNazwy}, {9, kBrakNazwy},
                   {12, kNiezamkniety}};
    s.pominiete = {7, 8};
    QCOMPARE(ImportPodsumowanie(3, s),
             "Zaimportowano kontrahentów: 3. Pominięto (oznaczenie zewnętrzne już w słowniku): 2. Odrzucono "
             "wierszy: 6.\nWiersze 3, 12: " + kNiezamkniety + "\nWiersze 4-6, 9: " + kBrakNazwy
                 + "\nWiersze 7-8: oznaczenie zewnętrzne jest już w słowniku");
    QCOMPARE(ImportPodsumowanie(5, {}), QStringLiteral("Zaimportowano kontrahentów: 5."));
    // Very many lines of one reason: the first ranges and a pointer to the
    // simulation's list, which holds them all.
    Symulacja wiele;
    for (int i = 1; i <= 200; i += 2)
        wiele.odrzucone.push_back({i, kBrakSeparatora});
    const QString t = ImportPodsumowanie(0, wiele);
    QVERIFY2(t.startsWith(QStringLiteral("Zaimportowano kontrahentów: 0. Odrzucono wierszy: 100.\nWiersze 1, 3, 5, ")),
             qPrintable(t));
    QVERIFY(t.contains(QStringLiteral(", 37, 39 i dalsze (wszystkie na karcie Symulacja - Import): ") + kBrakSeparatora));
    QCOMPARE(t.count(u'\n'), 1);
    QCOMPARE(NiezaimportowaneWiersze(wiele).size(), std::size_t(100));
}

// The file through the dialog, on real files: ten contractors whose
// line 3 opens a quote it never closes. The simulation's list names line 3
// and why, the other nine are imported, and the closing message names the
// line too. A UTF-16 file with Polish letters imports as written; a UTF-32
// one is refused by name with nothing offered for import.
void TstImport::dialogNamesLinesAndReadsEncodings()
{
    TestEnv env;
    const qint64 g = grupa(env.db());
    RozmowaTest ask;
    ErrorCapture errors;
    core::KontekstStaly kontekst(&env.db(), false, &ask);
    core::KontekstZakres zakres(kontekst);
    const fixture::Zalogowany zalogowany(QStringLiteral("AD"), QString(), false);
    QString tresc;
    for (int i = 1; i <= 10; ++i)
        tresc += i == 3 ? QStringLiteral("\"Gamma, Delta;G\r\n") : QStringLiteral("Firma %1;F%1\r\n").arg(i);
    dlgImport dlg;
    dlg.show();
    QVERIFY(dlg.lstOdrzucone->isHidden());
    dlg.txtPlik->setText(zapisz(env.path("kontrahenci.csv"), platform::ToCp1250(tresc)));
    dlg.rbSrednik->setChecked(true);
    dlg.cmbGrupa->setCurrentIndex(dlg.cmbGrupa->findData(g));
    QTest::mouseClick(dlg.cmdSymulacja, Qt::LeftButton);
    QCOMPARE(dlg.gridSym->rowCount(), 9);
    // Rows numbered 1 to n over the rows taken; the file's line is the tip.
    QCOMPARE(dlg.gridSym->item(2, 0)->text(), QStringLiteral("3"));
    QCOMPARE(dlg.gridSym->item(2, 0)->toolTip(), QStringLiteral("Wiersz pliku: 4"));
    QVERIFY(!dlg.lstOdrzucone->isHidden());
    QVERIFY(!dlg.labOdrzucone->isHidden());
    QCOMPARE(lista(dlg.lstOdrzucone), QStringList{"Wiersz 3: " + kNiezamkniety});
    QCOMPARE(dlg.labLicznik->text(), QStringLiteral("Wierszy do importu: 9, odrzuconych: 1"));
    if (const QString dir = qEnvironmentVariable("PELIKOR_ZRZUTY"); !dir.isEmpty()) {
        dlg.SSTab1->setCurrentIndex(2);
        QCoreApplication::processEvents();
        dlg.grab().save(QDir(dir).filePath(QStringLiteral("dlgImport-odrzucone.png")));
    }
    QTest::mouseClick(dlg.cmdImport, Qt::LeftButton);
    QCOMPARE(ask.texts().last(), "Zaimportowano kontrahentów: 9. Odrzucono wierszy: 1.\nWiersz 3: " + kNiezamkniety);
    QCOMPARE(env.db().scalar("SELECT group_concat(Nazwa, '|') FROM (SELECT Nazwa FROM swkon ORDER BY Indkon)").toString(),
             QStringLiteral("Firma 1|Firma 2|Firma 4|Firma 5|Firma 6|Firma 7|Firma 8|Firma 9|Firma 10"));

    // UTF-16 big-endian without a mark, the default encoding chosen.
    QCOMPARE(dlg.cmbKodowanie->currentData().toInt(), int(Kodowanie::Wykryj));
    dlg.txtPlik->setText(zapisz(env.path("utf16.csv"), utf(QStringLiteral("Zakład Łódź;ŻŁ\r\n"), 2, false)));
    QTest::mouseClick(dlg.cmdSymulacja, Qt::LeftButton);
    QCOMPARE(dlg.gridSym->rowCount(), 1);
    QCOMPARE(dlg.gridSym->item(0, 1)->text(), QStringLiteral("Zakład Łódź"));
    QVERIFY(dlg.lstOdrzucone->isHidden());
    QVERIFY(dlg.labOdrzucone->isHidden());
    QTest::mouseClick(dlg.cmdImport, Qt::LeftButton);
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon WHERE Nazwa = 'Zakład Łódź' AND Skrot = 'ŻŁ'").toInt(), 1);

    // UTF-32: refused by name, the grid emptied and nothing to import.
    dlg.txtPlik->setText(zapisz(env.path("utf32.csv"), QByteArray("\xFF\xFE\x00\x00", 4)
                                                           + utf(QStringLiteral("Omega;O\r\n"), 4, true)));
    QTest::mouseClick(dlg.cmdSymulacja, Qt::LeftButton);
    QCOMPARE(ask.texts().last(),
             QStringLiteral("Plik importu nie może zostać odczytany: jest zapisany w kodowaniu UTF-32. Zapisz plik jako "
                            "tekst w kodowaniu UTF-8 lub Windows-1250 i spróbuj ponownie."));
    QCOMPARE(dlg.gridSym->rowCount(), 0);
    QVERIFY(!dlg.cmdImport->isEnabled());
    QVERIFY(dlg.cmdSymulacja->isEnabled());
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 10);
    QVERIFY(errors.shown.empty());
}

void TstImport::differences()
{
    TestEnv env;
    const qint64 g = grupa(env.db());
    env.db().execute("INSERT INTO swkon (Nazwa, Indgko, NumZew, Indoso, Aktywny, Datazap) "
                     "VALUES ('Stary', ?, 'K-7', 'AD', 1, '2026-01-01 00:00:00')",
                     {g});
    const QString plik = wiersz({{0, "Nowy"}, {16, " k-7 "}}) + wiersz({{0, "Drugi"}, {16, "N-1"}})
                         + wiersz({{0, "Trzeci"}, {16, " n-1"}}) + QStringLiteral("Czwarty;x\n");
    // Only differences: the stored number (cleaned, any case) is skipped,
    // the repeated one within the file rejected, a line without one taken.
    Symulacja s = SymulacjaImportu(env.db(), plik, QStringLiteral(";"), true);
    QCOMPARE(s.pominiete, std::vector<int>{1});
    QCOMPARE(s.wiersze.size(), std::size_t(2));
    QCOMPARE(s.wiersze[0].pole(0), QStringLiteral("Drugi"));
    QCOMPARE(s.odrzucone.size(), std::size_t(1));
    QCOMPARE(s.odrzucone[0].linia, 3);
    // Without: the stored number is taken, the repetition still rejected.
    s = SymulacjaImportu(env.db(), plik, QStringLiteral(";"), false);
    QVERIFY(s.pominiete.empty());
    QCOMPARE(s.wiersze.size(), std::size_t(3));
    QCOMPARE(s.odrzucone.size(), std::size_t(1));
}

void TstImport::importStoresAllOrNothing()
{
    TestEnv env;
    const qint64 g = grupa(env.db());
    Symulacja s = SymulacjaImportu(env.db(),
                                   wiersz({{0, "Alfa"}, {1, "A"}, {2, "S1"}, {12, "14"}, {16, "Z1"}})
                                       + wiersz({{0, "\"Beta, Bis\""}, {12, "x"}}),
                                   QStringLiteral(";"), true);
    ParametryImportu p;
    p.grupa = g;
    p.symIde = QStringLiteral("NIP");
    p.uzytkownik = QStringLiteral("AD");
    const QVariant bufor = env.db().scalar("PRAGMA cache_size");
    QCOMPARE(ImportKontrahentow(env.db(), s.wiersze, p), 2);
    // The import's small page cache is the connection's own again.
    QCOMPARE(env.db().scalar("PRAGMA cache_size"), bufor);
    const auto rs = env.db().snapshot("SELECT * FROM swkon ORDER BY Nazwa");
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.text("Nazwa"), QStringLiteral("Alfa"));
    QCOMPARE(rs.integer("TerDni"), 14);
    QCOMPARE(rs.text("SymIde"), QStringLiteral("NIP"));
    QCOMPARE(rs.text("TerPlat"), QStringLiteral("[data]"));
    QCOMPARE(rs.integer("Indgko"), g);
    QVERIFY(rs.isNull("Kod"));          // an empty cell is Null
    QVERIFY(rs.isNull("Indfpl"));
    QCOMPARE(rs.text("Indoso"), QStringLiteral("AD"));
    env.db().snapshot("SELECT 1");
    const auto beta = env.db().snapshot("SELECT TerDni, Skrot FROM swkon WHERE Nazwa = 'Beta, Bis'");
    QCOMPARE(beta.integer("TerDni"), 0);   // "x": no number
    QVERIFY(beta.isNull("Skrot"));

    // No group: refused, nothing stored.
    ParametryImportu bez = p;
    bez.grupa = QVariant();
    QVERIFY_THROWS_EXCEPTION(ImportOdmowa, ImportKontrahentow(env.db(), s.wiersze, bez));

    // A failure midway (the 3rd row is refused by the database): nothing
    // of the 5 rows is stored.
    std::vector<WierszImportu> piec;
    for (int i = 1; i <= 5; ++i)
        piec.push_back(WierszImportu(i, {QStringLiteral("Nowy %1").arg(i)}));
    env.db().execute("CREATE TRIGGER odmowa BEFORE INSERT ON swkon WHEN new.Nazwa = 'Nowy 3' "
                     "BEGIN SELECT RAISE(ABORT, 'odmowa'); END");
    QVERIFY_THROWS_EXCEPTION(platform::db::DbError, ImportKontrahentow(env.db(), piec, p));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 2);
    QCOMPARE(env.db().scalar("PRAGMA cache_size"), bufor);
    // Stopped midway (the progress answers false): nothing stored either.
    env.db().execute("DROP TRIGGER odmowa");
    std::vector<WierszImportu> wiele(1200, piec[0]);
    QVERIFY_THROWS_EXCEPTION(ImportOdmowa, ImportKontrahentow(env.db(), wiele, p, [](int ile) { return ile < 1000; }));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 2);
    // The closing message names the counts and the first rejected lines.
    Symulacja z;
    z.odrzucone = {{4, QStringLiteral("brak nazwy kontrahenta")}};
    z.pominiete = {5, 6};
    QCOMPARE(ImportPodsumowanie(7, z),
             QStringLiteral("Zaimportowano kontrahentów: 7. Pominięto (oznaczenie zewnętrzne już w słowniku): 2. "
                            "Odrzucono wierszy: 1.\nWiersz 4: brak nazwy kontrahenta\nWiersze 5-6: oznaczenie "
                            "zewnętrzne jest już w słowniku"));
}

void TstImport::deleteAllRefusals()
{
    TestEnv::Options demo;
    demo.demo = true;
    TestEnv env(demo);
    ParametryImportu p;
    p.grupa = env.db().scalar("SELECT min(Indgko) FROM swgko");
    p.uzytkownik = QStringLiteral("AD");
    p.usunWszystkie = true;
    const qlonglong przed = env.db().scalar("SELECT count(*) FROM swkon").toLongLong();
    QVERIFY(przed > 0);
    // An empty file never deletes.
    try {
        ImportKontrahentow(env.db(), {}, p);
        QFAIL("not refused");
    } catch (const ImportOdmowa &e) {
        QVERIFY(e.komunikat.contains(QStringLiteral("nie zostaną usunięte")));
    }
    // Contractors that documents refer to: refused, nothing changes.
    const WierszImportu w(1, {QStringLiteral("Nowy")});
    try {
        ImportKontrahentow(env.db(), {w}, p);
        QFAIL("not refused");
    } catch (const ImportOdmowa &e) {
        QVERIFY2(e.komunikat.contains(QStringLiteral("odwołują się")), qPrintable(e.komunikat));
    }
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toLongLong(), przed);
}

// Every loop of the simulation and the import steps, whatever it reads: a
// file of blank lines, the stored numbers compared with, the stored
// contractors checked before all go. A stop at the first step ends each
// with nothing taken or stored.
void TstImport::everyLoopSteps()
{
    TestEnv env;
    const qint64 g = grupa(env.db());
    env.db().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                     "INSERT INTO swkon (Nazwa, Indgko, NumZew, Indoso, Aktywny, Datazap) "
                     "SELECT 'Stary ' || i, ?, 'K-' || i, 'AD', 1, '2026-01-01 00:00:00' FROM n",
                     {g});
    int kroki = 0;
    const auto stop = [&kroki](int) { return ++kroki < 2; };
    // 2000 blank lines: no record, yet steps, and the stop is heard.
    Symulacja s = SymulacjaImportu(env.db(), QString(2000, u'\n'), QStringLiteral(";"), false, stop);
    QCOMPARE(kroki, 2);
    QVERIFY(s.przerwana);
    // The stored numbers read for "only differences".
    kroki = 0;
    s = SymulacjaImportu(env.db(), wiersz({{0, "Nowy"}, {16, "N-1"}}), QStringLiteral(";"), true, stop);
    QCOMPARE(kroki, 2);
    QVERIFY(s.przerwana);
    QVERIFY(s.wiersze.empty());
    // The stored contractors checked before the dictionary is emptied.
    ParametryImportu p;
    p.grupa = g;
    p.uzytkownik = QStringLiteral("AD");
    p.usunWszystkie = true;
    kroki = 0;
    QVERIFY_THROWS_EXCEPTION(ImportOdmowa, ImportKontrahentow(env.db(), {WierszImportu(1, {QStringLiteral("Nowy")})},
                                                              p, stop));
    QCOMPARE(kroki, 2);
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 1000);
}

void TstImport::dialogSimulatesAndImports()
{
    TestEnv env;
    const qint64 g = grupa(env.db());
    RozmowaTest ask;
    ErrorCapture errors;
    core::KontekstStaly kontekst(&env.db(), false, &ask);
    core::KontekstZakres zakres(kontekst);
    const fixture::Zalogowany zalogowany(QStringLiteral("AD"), QString(), false);
    const QString plik = zapisz(env.path("kontrahenci.csv"),
                                QStringLiteral("Alfa;A\r\n;bez nazwy\r\n\"Beta; Bis\";B\r\n\"Kormoran\" Hurtownia;K\r\n")
                                    .toUtf8());
    dlgImport dlg;
    dlg.show();
    QVERIFY(!dlg.cmdImport->isEnabled());
    QVERIFY(!dlg.cbUsun->isEnabled());
    // No file: the message, nothing else.
    QTest::mouseClick(dlg.cmdSymulacja, Qt::LeftButton);
    QCOMPARE(ask.texts().last(), QStringLiteral("Brak pliku importu. Wskaż plik z danymi do importu i spróbuj ponownie"));
    ask.wybor = plik;
    QTest::mouseClick(dlg.cmdPrzegladaj, Qt::LeftButton);
    QCOMPARE(dlg.txtPlik->text(), plik);
    QCOMPARE(ask.tytulyPlikow, QStringList{QStringLiteral("Wskaż plik importowanych danych")});
    // "Inny:" without a separator.
    dlg.rbInny->setChecked(true);
    QTest::mouseClick(dlg.cmdSymulacja, Qt::LeftButton);
    QVERIFY(ask.texts().last().startsWith(QStringLiteral("Nieokreślany separator")));
    dlg.rbSrednik->setChecked(true);
    QTest::mouseClick(dlg.cmdSymulacja, Qt::LeftButton);
    QCOMPARE(dlg.gridSym->rowCount(), 3);
    QCOMPARE(dlg.gridSym->item(1, 1)->text(), QStringLiteral("Beta; Bis"));
    QCOMPARE(dlg.gridSym->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(dlg.gridSym->item(1, 0)->toolTip(), QStringLiteral("Wiersz pliku: 3"));
    QCOMPARE(dlg.gridSym->item(2, 1)->text(), QStringLiteral("\"Kormoran\" Hurtownia"));
    QVERIFY(dlg.labLicznik->text().contains(QStringLiteral("odrzuconych: 1")));
    QCOMPARE(lista(dlg.lstOdrzucone), QStringList{"Wiersz 2: " + kBrakNazwy});
    QVERIFY(dlg.cmdImport->isEnabled());
    // No group: the message, nothing stored.
    QTest::mouseClick(dlg.cmdImport, Qt::LeftButton);
    QVERIFY(ask.texts().last().startsWith(QStringLiteral("Ustaw parametry importu")));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 0);
    dlg.cmbGrupa->setCurrentIndex(dlg.cmbGrupa->findData(g));
    QTest::mouseClick(dlg.cmdImport, Qt::LeftButton);
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 3);
    QCOMPARE(env.db().scalar("SELECT Nazwa FROM swkon WHERE Skrot = 'K'").toString(),
             QStringLiteral("\"Kormoran\" Hurtownia"));
    QVERIFY(ask.texts().last().startsWith(QStringLiteral("Zaimportowano kontrahentów: 3. Odrzucono wierszy: 1.\nWiersz 2")));
    QVERIFY(errors.shown.empty());

    const QString dir = qEnvironmentVariable("PELIKOR_ZRZUTY");
    if (!dir.isEmpty()) {
        dlg.SSTab1->setCurrentIndex(2);
        QCoreApplication::processEvents();
        dlg.grab().save(QDir(dir).filePath(QStringLiteral("dlgImport.png")));
        dlg.SSTab1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        dlg.grab().save(QDir(dir).filePath(QStringLiteral("dlgImport-param.png")));
    }
}

// "Przeglądaj..." opens the program's file dialog for text files over the
// import dialog; a file chosen there becomes the file to import, and a
// cancelled choice keeps the one before.
void TstImport::dialogChoosesTheFile()
{
    TestEnv env;
    ErrorCapture errors;
    core::KontekstStaly kontekst(&env.db());   // the program's own dialogs
    core::KontekstZakres zakres(kontekst);
    const QString plik = zapisz(env.path("kontrahenci.csv"), QByteArray("Alfa;A\r\n"));
    dlgImport dlg;
    dlg.show();
    QString tytul;
    QStringList filtry;
    QWidget *nad = nullptr;
    {
        NaModalnym<QFileDialog> okno([&](QFileDialog *d) {
            tytul = d->windowTitle();
            filtry = d->nameFilters();
            nad = d->parentWidget();
            d->setDirectory(env.dir());
            auto *nazwa = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(nazwa);
            nazwa->setText(QStringLiteral("kontrahenci.csv"));
            static_cast<QDialog *>(d)->accept();
        });
        QTest::mouseClick(dlg.cmdPrzegladaj, Qt::LeftButton);
        QVERIFY(okno.zrobione());
    }
    QCOMPARE(tytul, QStringLiteral("Wskaż plik importowanych danych"));
    QCOMPARE(filtry, (QStringList{QStringLiteral("Pliki csv (*.csv)"), QStringLiteral("Pliki tekstowe (*.txt)"),
                                  QStringLiteral("Wszystkie pliki (*)")}));
    QCOMPARE(nad, &dlg);
    QCOMPARE(QFileInfo(dlg.txtPlik->text()).canonicalFilePath(), QFileInfo(plik).canonicalFilePath());
    {
        NaModalnym<QFileDialog> okno([](QFileDialog *d) { d->reject(); });
        QTest::mouseClick(dlg.cmdPrzegladaj, Qt::LeftButton);
        QVERIFY(okno.zrobione());
    }
    QCOMPARE(QFileInfo(dlg.txtPlik->text()).canonicalFilePath(), QFileInfo(plik).canonicalFilePath());
    QVERIFY(errors.shown.empty());
}

void TstImport::everyWayOutStopsTheWork_data()
{
    QTest::addColumn<QString>("etap");      // "symulacja" or "import"
    QTest::addColumn<QString>("sposob");    // how the user says stop at the first step
    QTest::addColumn<bool>("zamkniety");    // the dialog goes once the work has stopped
    QTest::newRow("import, Anuluj") << "import" << "Anuluj" << true;
    QTest::newRow("import, zamknięcie okna") << "import" << "zamknij" << true;
    QTest::newRow("import, Esc") << "import" << "Esc" << false;
    QTest::newRow("import, Przerwij okna") << "import" << "Przerwij" << false;
    QTest::newRow("symulacja, Anuluj") << "symulacja" << "Anuluj" << true;
    QTest::newRow("symulacja, zamknięcie okna") << "symulacja" << "zamknij" << true;
}

// The simulation and the import of a file of 1,200 contractors are long
// work: at the first step the user leaves the dialog ("Anuluj", its close
// box), or stops the work (Esc, its "Przerwij"), through the window system
// as a user's input arrives. The work stops there: no contractor is stored,
// "Importuj" is not offered after a stopped simulation; a way out closes the
// dialog, a stop leaves it open for another try. A click on "Importuj"
// given during the work is dropped, not run afterwards; a window the user
// closes meanwhile stays, one the program closes itself goes.
void TstImport::everyWayOutStopsTheWork()
{
    QFETCH(QString, etap);
    QFETCH(QString, sposob);
    QFETCH(bool, zamkniety);
    TestEnv env;
    const qint64 g = grupa(env.db());
    RozmowaTest ask;
    ErrorCapture errors;
    core::KontekstStaly kontekst(&env.db(), false, &ask);
    core::KontekstZakres zakres(kontekst);
    const fixture::Zalogowany zalogowany(QStringLiteral("AD"), QString(), false);
    QByteArray tresc;
    for (int i = 1; i <= 1200; ++i)
        tresc += "Firma " + QByteArray::number(i) + ";F" + QByteArray::number(i) + "\r\n";
    dlgImport dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.txtPlik->setText(zapisz(env.path("duzy.csv"), tresc));
    dlg.rbSrednik->setChecked(true);
    dlg.cmbGrupa->setCurrentIndex(dlg.cmbGrupa->findData(g));
    dlg.SSTab1->setCurrentIndex(2);
    if (etap == QLatin1String("import")) {
        QVERIFY(fixture::kliknijOknem(dlg.cmdSymulacja));
        QVERIFY(dlg.cmdImport->isEnabled());
    }
    // Two other windows: the user closes one through the window system, the
    // program closes the other itself, both during the work.
    QWidget uzytkownika, programu;
    for (QWidget *w : {&uzytkownika, &programu}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    int kroki = 0;
    forms_common::DlugaPraca::KrokTestowy() = [&](forms_common::DlugaPraca &) {
        if (++kroki != 1)
            return;
        programu.close();
        // The user's input, as the window system hands it over while the
        // work lets the screen catch up.
        QTimer::singleShot(0, &dlg, [&] {
            fixture::zamknijOknem(&uzytkownika);
            fixture::kliknijOknem(dlg.cmdImport);
            if (sposob == QLatin1String("Anuluj"))
                fixture::kliknijOknem(dlg.cmdAnuluj);
            else if (sposob == QLatin1String("Przerwij"))
                fixture::kliknijOknem(dlg.cmdStop);
            else if (sposob == QLatin1String("Esc"))
                fixture::klawiszOknem(&dlg, Qt::Key_Escape);
            else
                fixture::zamknijOknem(&dlg);
        });
    };
    const auto porzadek = qScopeGuard([] { forms_common::DlugaPraca::KrokTestowy() = {}; });
    const int pytaniaPrzed = int(ask.pytania.size());
    QVERIFY(fixture::kliknijOknem(etap == QLatin1String("import") ? dlg.cmdImport : dlg.cmdSymulacja));
    QVERIFY(kroki >= 1);
    QCoreApplication::processEvents();
    QVERIFY(uzytkownika.isVisible());
    QVERIFY(!programu.isVisible());
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 0);
    QCOMPARE(dlg.isVisible(), !zamkniety);
    QVERIFY(!dlg.trwa());
    if (etap == QLatin1String("symulacja"))
        QVERIFY(!dlg.cmdImport->isEnabled());
    // The import asked its one question; the click on "Importuj" given
    // during the work asked nothing more.
    QCOMPARE(int(ask.pytania.size()) - pytaniaPrzed, etap == QLatin1String("import") ? 1 : 0);
    QVERIFY(errors.shown.empty());
    if (!zamkniety) {
        // The dialog takes a click again: the import runs to its end.
        forms_common::DlugaPraca::KrokTestowy() = {};
        QVERIFY(fixture::kliknijOknem(dlg.cmdImport));
        QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 1200);
    }
}

QTEST_MAIN(TstImport)
#include "tst_import.moc"
