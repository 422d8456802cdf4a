// The contractor import: the file's records (separators, quotes, line
// ends, more fields than columns), the cleaning of fields (trimming, cut to
// the column, the term's days), the encodings, the differences test on
// cleaned values within the file and against the stored contractors, the
// import in one transaction (a failure midway stores nothing), the refused
// "delete all", and the dialog driven offscreen.

#include "admin/dlgImport.h"
#include "admin/importkontrahentow.h"
#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "platform/db/database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace admin;
using platform::db::Database;

namespace {

QString pola(const RekordPliku &r) { return r.pola.join(u'|'); }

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
    void cleaning();
    void encodings();
    void differences();
    void importStoresAllOrNothing();
    void deleteAllRefusals();
    void dialogSimulatesAndImports();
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
    QTest::newRow("no separator, empty lines") << "tylko nazwa\n\n\na,b\n" << "," << QStringList{"a|b"};
    QTest::newRow("quoted separator") << "\"Kowalski, Jan\",b\n" << "," << QStringList{"Kowalski, Jan|b"};
    QTest::newRow("doubled quote") << "\"Firma \"\"Bis\"\"\",b\n" << "," << QStringList{"Firma \"Bis\"|b"};
    QTest::newRow("quoted line end") << "\"ul. Długa\n5\",b\nc,d" << "," << QStringList{"ul. Długa\n5|b", "c|d"};
    QTest::newRow("empty fields") << ",,\n" << "," << QStringList{"||"};
    QTest::newRow("quote inside a field") << "a\"b,c\n" << "," << QStringList{"a\"b|c"};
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
    // The line a record starts on.
    const auto r = RekordyPliku(QStringLiteral("x\n\"a\nb\",c\nd,e\n"), QStringLiteral(","));
    QCOMPARE(r.size(), std::size_t(2));
    QCOMPARE(r[0].linia, 2);
    QCOMPARE(r[1].linia, 4);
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
}

void TstImport::encodings()
{
    const QString tekst = QStringLiteral("Zakład Łódź;Żółć\n");
    const QByteArray cp = QByteArray("Zak\xB3" "ad \xA3\xF3" "d\x9F;\xAF\xF3\xB3\xE6\n");
    QCOMPARE(KodowanieWykryj(cp), Kodowanie::Cp1250);
    QCOMPARE(TekstPliku(cp, Kodowanie::Wykryj), tekst);
    QCOMPARE(KodowanieWykryj(tekst.toUtf8()), Kodowanie::Utf8);
    QCOMPARE(TekstPliku(tekst.toUtf8(), Kodowanie::Wykryj), tekst);
    QCOMPARE(TekstPliku("\xEF\xBB\xBF" + tekst.toUtf8(), Kodowanie::Wykryj), tekst);
    // The user's choice wins.
    QCOMPARE(TekstPliku(tekst.toUtf8(), Kodowanie::Cp1250) == tekst, false);
    QCOMPARE(KodowanieWykryj("plain ascii;x\n"), Kodowanie::Cp1250);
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
    QCOMPARE(s.pominiete, 1);
    QCOMPARE(s.wiersze.size(), std::size_t(2));
    QCOMPARE(s.wiersze[0].pole(0), QStringLiteral("Drugi"));
    QCOMPARE(s.odrzucone.size(), std::size_t(1));
    QCOMPARE(s.odrzucone[0].linia, 3);
    // Without: the stored number is taken, the repetition still rejected.
    s = SymulacjaImportu(env.db(), plik, QStringLiteral(";"), false);
    QCOMPARE(s.pominiete, 0);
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
    z.pominiete = 2;
    QCOMPARE(ImportPodsumowanie(7, z),
             QStringLiteral("Zaimportowano kontrahentów: 7. Pominięto (oznaczenie zewnętrzne już w słowniku): 2. "
                            "Odrzucono wierszy: 1.\nWiersz 4: brak nazwy kontrahenta"));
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

void TstImport::dialogSimulatesAndImports()
{
    TestEnv env;
    const qint64 g = grupa(env.db());
    RozmowaTest ask;
    ErrorCapture errors;
    core::KontekstStaly kontekst(&env.db(), false, &ask);
    core::KontekstZakres zakres(kontekst);
    core::UzytkownikId = QStringLiteral("AD");
    const QString plik = zapisz(env.path("kontrahenci.csv"),
                                QStringLiteral("Alfa;A\r\n;bez nazwy\r\n\"Beta; Bis\";B\r\n").toUtf8());
    dlgImport dlg;
    dlg.show();
    QVERIFY(!dlg.cmdImport->isEnabled());
    QVERIFY(!dlg.cbUsun->isEnabled());
    // No file: the message, nothing else.
    QTest::mouseClick(dlg.cmdSymulacja, Qt::LeftButton);
    QCOMPARE(ask.texts().last(), QStringLiteral("Brak pliku importu. Wskaż plik z danymi do importu i spróbuj ponownie"));
    dlgImport::plikImportu = [&](QWidget *) { return plik; };
    QTest::mouseClick(dlg.cmdPrzegladaj, Qt::LeftButton);
    QCOMPARE(dlg.txtPlik->text(), plik);
    // "Inny:" without a separator.
    dlg.rbInny->setChecked(true);
    QTest::mouseClick(dlg.cmdSymulacja, Qt::LeftButton);
    QVERIFY(ask.texts().last().startsWith(QStringLiteral("Nieokreślany separator")));
    dlg.rbSrednik->setChecked(true);
    QTest::mouseClick(dlg.cmdSymulacja, Qt::LeftButton);
    QCOMPARE(dlg.gridSym->rowCount(), 2);
    QCOMPARE(dlg.gridSym->item(1, 1)->text(), QStringLiteral("Beta; Bis"));
    QCOMPARE(dlg.gridSym->item(1, 0)->text(), QStringLiteral("3"));
    QVERIFY(dlg.labLicznik->text().contains(QStringLiteral("odrzuconych: 1")));
    QVERIFY(dlg.cmdImport->isEnabled());
    // No group: the message, nothing stored.
    QTest::mouseClick(dlg.cmdImport, Qt::LeftButton);
    QVERIFY(ask.texts().last().startsWith(QStringLiteral("Ustaw parametry importu")));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 0);
    dlg.cmbGrupa->setCurrentIndex(dlg.cmbGrupa->findData(g));
    QTest::mouseClick(dlg.cmdImport, Qt::LeftButton);
    QCOMPARE(env.db().scalar("SELECT count(*) FROM swkon").toInt(), 2);
    QVERIFY(ask.texts().last().startsWith(QStringLiteral("Zaimportowano kontrahentów: 2. Odrzucono wierszy: 1.\nWiersz 2")));
    QVERIFY(errors.shown.empty());
    core::UzytkownikId.clear();

    const QString dir = qEnvironmentVariable("PELIKOR_ZRZUTY");
    if (!dir.isEmpty()) {
        dlg.SSTab1->setCurrentIndex(2);
        QCoreApplication::processEvents();
        dlg.grab().save(QDir(dir).filePath(QStringLiteral("dlgImport.png")));
        dlg.SSTab1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        dlg.grab().save(QDir(dir).filePath(QStringLiteral("dlgImport-param.png")));
    }
    dlgImport::plikImportu = {};
}

QTEST_MAIN(TstImport)
#include "tst_import.moc"
