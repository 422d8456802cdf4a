// The one way a file is written outside a database (the old file stays until
// the new one is whole, a failure says so in Polish), on the disk itself and
// under a fault given at a chosen write; and the one rule for an e-mail
// address handed to the mail program.

#include "platform/db/database.h"
#include "platform/files/zapispliku.h"
#include "platform/mail/mail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace platform::files;

namespace {

QByteArray czytaj(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
}

void zapiszStary(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// A company database: plain or encrypted, with a row.
void nowaBaza(const QString &path, const QString &haslo)
{
    platform::db::Database db;
    platform::db::OpenOptions o;
    o.password = haslo;
    o.create = true;
    db.open(path, o);
    db.execute(QStringLiteral("CREATE TABLE dbfir (nazwa TEXT)"));
    db.execute(QStringLiteral("INSERT INTO dbfir VALUES ('Firma')"));
}

class TstZapisPliku : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { UstawUsterkeZapisu({}); }
    void zapisujeIZastepuje();
    void usterkaZostawiaStaryPlik_data();
    void usterkaZostawiaStaryPlik();
    void pelnyDyskNaPrawde();
    void zlyCel_data();
    void zlyCel();
    void bazyNieZastepujeJakPliku_data();
    void bazyNieZastepujeJakPliku();
    void ksztaltBazySzyfrowanej_data();
    void ksztaltBazySzyfrowanej();
    void dlugaNazwa_data();
    void dlugaNazwa();
    void dowiazanie_data();
    void dowiazanie();
    void kazdyZapisPrzechodziPrzezBramke_data();
    void kazdyZapisPrzechodziPrzezBramke();
    void adresPoczty_data();
    void adresPoczty();
    void poczteZlymAdresemOdrzuca();
};

// A file written whole replaces the old one, keeps its mode, leaves nothing
// beside it.
void TstZapisPliku::zapisujeIZastepuje()
{
    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("raport.csv"));
    zapiszStary(plik, "stary");
    QVERIFY(::chmod(QFile::encodeName(plik).constData(), 0640) == 0);
    QString blad;
    QVERIFY(ZapiszPlik(plik, QByteArray(100000, 'x'), &blad));
    QVERIFY(blad.isEmpty());
    QCOMPARE(czytaj(plik), QByteArray(100000, 'x'));
    QCOMPARE(QFileInfo(plik).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                              | QFile::ReadOther),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("raport.csv")});
}

// A fault at the first, a middle or the last write, whether the bytes come
// by write() or through the device a PDF writer takes: the old file is
// kept as it was, no new file is left, the message names the fault.
void TstZapisPliku::usterkaZostawiaStaryPlik_data()
{
    QTest::addColumn<int>("blad");
    QTest::addColumn<qint64>("odBajtu");
    QTest::addColumn<bool>("urzadzenie");
    QTest::addColumn<QString>("tekst");
    QTest::newRow("pełny dysk od początku") << ENOSPC << qint64(0) << false << "Brak miejsca na dysku";
    QTest::newRow("pełny dysk w połowie, urządzenie") << ENOSPC << qint64(3000) << true << "Brak miejsca na dysku";
    QTest::newRow("limit miejsca użytkownika") << EDQUOT << qint64(0) << true << "Brak miejsca na dysku";
    QTest::newRow("tylko do odczytu") << EROFS << qint64(0) << false << "tylko do odczytu";
    QTest::newRow("błąd wejścia-wyjścia") << EIO << qint64(4000) << true << "Błąd wejścia-wyjścia";
}

void TstZapisPliku::usterkaZostawiaStaryPlik()
{
    QFETCH(int, blad);
    QFETCH(qint64, odBajtu);
    QFETCH(bool, urzadzenie);
    QFETCH(QString, tekst);
    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("Error.log"));
    zapiszStary(plik, "[stary wpis]\n");
    UstawUsterkeZapisu([&](const QString &sciezka, qint64 offset, qint64 size) {
        return sciezka == plik && offset + size > odBajtu ? blad : 0;
    });
    ZapisPliku z(plik);
    QVERIFY(z.open());
    bool zapisane = true;
    for (int i = 0; i < 5; ++i) {
        const QByteArray porcja(1000, char('a' + i));
        if (urzadzenie)
            z.device()->write(porcja);   // a PDF writer looks at no result
        else
            zapisane = zapisane && z.write(porcja);
    }
    if (!urzadzenie)
        QVERIFY(!zapisane);
    QVERIFY(!z.commit());
    QVERIFY2(z.errorText().contains(tekst), qPrintable(z.errorText()));
    QVERIFY(z.errorText().contains(QDir::toNativeSeparators(plik)));
    QVERIFY(z.errorText().contains(QStringLiteral("Poprzednia zawartość pliku została zachowana.")));
    QCOMPARE(z.errorCode(), blad);
    QCOMPARE(czytaj(plik), QByteArray("[stary wpis]\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Error.log")});
}

// The disk itself refuses: a file-size limit makes the system fail the
// write past it (EFBIG), as a full disk fails it, with no test hook.
void TstZapisPliku::pelnyDyskNaPrawde()
{
    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("Raport.pdf"));
    zapiszStary(plik, QByteArray(1000, 'o'));
    struct rlimit przed {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &przed) == 0);
    const auto sygnal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit maly = przed;
    maly.rlim_cur = 4096;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &maly) == 0);
    QString blad;
    const bool ok = ZapiszPlik(plik, QByteArray(64 * 1024, 'n'), &blad);
    ::setrlimit(RLIMIT_FSIZE, &przed);
    std::signal(SIGXFSZ, sygnal);
    QVERIFY(!ok);
    QVERIFY2(blad.startsWith(QStringLiteral("Brak miejsca na dysku")), qPrintable(blad));
    QCOMPARE(czytaj(plik), QByteArray(1000, 'o'));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Raport.pdf")});
}

void TstZapisPliku::zlyCel_data()
{
    QTest::addColumn<QString>("wzgledna");
    QTest::addColumn<QString>("tekst");
    QTest::newRow("brak folderu") << "brak/r.csv" << "nie istnieje";
    QTest::newRow("folder zamiast pliku") << "." << "jest nazwą folderu";
    QTest::newRow("plik zamiast folderu") << "plik/r.csv" << "nie istnieje";
}

void TstZapisPliku::zlyCel()
{
    QFETCH(QString, wzgledna);
    QFETCH(QString, tekst);
    QTemporaryDir dir;
    zapiszStary(dir.filePath(QStringLiteral("plik")), "x");
    QString blad;
    QVERIFY(!ZapiszPlik(QDir(dir.path()).filePath(wzgledna), "abc", &blad));
    QVERIFY2(blad.contains(tekst), qPrintable(blad));
}

void TstZapisPliku::dlugaNazwa_data()
{
    QTest::addColumn<int>("bajty");       // the length of the file's name in bytes
    QTest::addColumn<bool>("polskie");    // the name of two-byte letters
    QTest::addColumn<bool>("stary");      // an old file of that name is replaced
    for (const int n : {243, 244, 250, 254, 255})
        QTest::addRow("%d bajtów", n) << n << false << false;
    QTest::newRow("250 bajtów, stary plik") << 250 << false << true;
    QTest::newRow("254 bajty polskimi literami") << 254 << true << true;
    QTest::newRow("256 bajtów: za długa") << 256 << false << false;
}

// A name as long as the file system takes (255 bytes) is written, its new
// file beside it under a name that fits too; a longer name is said to be
// too long, and nothing is left behind.
void TstZapisPliku::dlugaNazwa()
{
    QFETCH(int, bajty);
    QFETCH(bool, polskie);
    QFETCH(bool, stary);
    QTemporaryDir dir;
    const QString rozszerzenie = QStringLiteral(".csv");
    QString nazwa;
    while (QFile::encodeName(nazwa + rozszerzenie).size() < bajty)
        nazwa += polskie && QFile::encodeName(nazwa + rozszerzenie).size() + 2 <= bajty ? QStringLiteral("ż")
                                                                                      : QStringLiteral("r");
    nazwa += rozszerzenie;
    QCOMPARE(QFile::encodeName(nazwa).size(), bajty);
    const QString plik = dir.filePath(nazwa);
    if (stary)
        zapiszStary(plik, "stary");
    QString blad;
    const bool zapisany = ZapiszPlik(plik, "nowa treść", &blad);
    if (bajty <= 255) {
        QVERIFY2(zapisany, qPrintable(blad));
        QCOMPARE(czytaj(plik), QByteArray("nowa treść"));
    } else {
        QVERIFY(!zapisany);
        QVERIFY2(blad.contains(QStringLiteral("jest za długa")), qPrintable(blad));
        QVERIFY2(!blad.contains(QStringLiteral("błąd systemu")), qPrintable(blad));
    }
    const QStringList zostaly = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(zostaly, zapisany || stary ? QStringList{nazwa} : QStringList());
}

void TstZapisPliku::dowiazanie_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::newRow("do pliku w innym folderze") << "inny";
    QTest::newRow("względne") << "wzgledne";
    QTest::newRow("łańcuch dowiązań") << "lancuch";
    QTest::newRow("do pliku, którego nie ma") << "brak";
    QTest::newRow("w koło") << "kolo";
}

// Written over a symbolic link, the new content replaces the file the link
// names (through every link on the way); the link stays a link. A link that
// leads round in a circle, or to no file, is said so, and nothing is
// written (nor the file it names made).
void TstZapisPliku::dowiazanie()
{
    QFETCH(QString, rodzaj);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dane")));
    const QString cel = dir.filePath(QStringLiteral("dane/raport.csv"));
    const QString link = dir.filePath(QStringLiteral("raport.csv"));
    if (rodzaj != QLatin1String("brak"))
        zapiszStary(cel, "stary");
    if (rodzaj == QLatin1String("wzgledne")) {
        QVERIFY(QFile::link(QStringLiteral("dane/raport.csv"), link));
    } else if (rodzaj == QLatin1String("lancuch")) {
        QVERIFY(QFile::link(cel, dir.filePath(QStringLiteral("posredni.csv"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("posredni.csv")), link));
    } else if (rodzaj == QLatin1String("kolo")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("drugi.csv")), link));
        QVERIFY(QFile::link(link, dir.filePath(QStringLiteral("drugi.csv"))));
    } else {
        QVERIFY(QFile::link(cel, link));
    }
    QString blad;
    const bool zapisany = ZapiszPlik(link, "nowy", &blad);
    if (rodzaj == QLatin1String("kolo")) {
        QVERIFY(!zapisany);
        QVERIFY2(blad.contains(QStringLiteral("prowadzi w koło")), qPrintable(blad));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
        return;
    }
    if (rodzaj == QLatin1String("brak")) {
        // The file the link names is not made.
        QVERIFY(!zapisany);
        QVERIFY2(blad.contains(QStringLiteral("którego nie ma")), qPrintable(blad));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(cel));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("dane"))).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QVERIFY2(zapisany, qPrintable(blad));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(czytaj(cel), QByteArray("nowy"));
    QCOMPARE(czytaj(link), QByteArray("nowy"));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("dane"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("raport.csv")});
}

void TstZapisPliku::kazdyZapisPrzechodziPrzezBramke_data()
{
    QTest::addColumn<QString>("droga");   // how the writer is given the bytes
    QTest::addColumn<QString>("cel");     // what stands under the name
    for (const char *droga : {"ZapiszPlik", "write", "device"})
        for (const char *cel : {"a link to no file", "an agreed database with its own log",
                                "an agreed database with its journal", "an agreed database with another file's log",
                                "an agreed database with a folder named as its log", "a file of the user's"})
            QTest::newRow(QByteArray(droga) + ", " + cel) << QString::fromLatin1(droga) << QString::fromLatin1(cel);
}

// Every way bytes reach a file outside a database (the whole file at once:
// settings and the logo; piece by piece: a data export; through the device:
// a PDF printout) passes one gate. A link to no file is refused and the
// file it names is not made. A database the user agreed to replace goes
// with what the engine keeps beside it (its log, the log's index, its
// journal), which would otherwise be read with the next database under the
// name; a log that is not its own, or a folder under such a name, is
// refused by name, and the database and what stands beside it stay byte
// for byte.
void TstZapisPliku::kazdyZapisPrzechodziPrzezBramke()
{
    QFETCH(QString, droga);
    QFETCH(QString, cel);
    QTemporaryDir dir;
    const QString baza = dir.filePath(QStringLiteral("Inna.mdb"));
    QString plik = baza;
    QString obok;   // the file beside the database
    QByteArray obokBajty;
    // Another database's log: a log of a database kept in write-ahead-log
    // mode, taken while that database is open.
    const auto logBazy = [&](const QString &path) {
        platform::db::Database db;
        platform::db::OpenOptions o;
        o.create = true;
        db.open(path, o);
        db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        db.execute(QStringLiteral("CREATE TABLE t (x TEXT)"));
        db.execute(QStringLiteral("INSERT INTO t VALUES ('z dziennika')"));
        return czytaj(path + QStringLiteral("-wal"));
    };
    if (cel == QLatin1String("a link to no file")) {
        plik = dir.filePath(QStringLiteral("raport.csv"));
        QVERIFY(QFile::link(baza, plik));
    } else if (cel == QLatin1String("a file of the user's")) {
        plik = dir.filePath(QStringLiteral("raport.csv"));
        zapiszStary(plik, "stary");
    } else if (cel == QLatin1String("an agreed database with its own log")) {
        obokBajty = logBazy(baza);
        obok = baza + QStringLiteral("-wal");
        zapiszStary(obok, obokBajty);
        zapiszStary(baza + QStringLiteral("-shm"), QByteArray(32768, '\0'));
    } else {
        nowaBaza(baza, {});
        if (cel.endsWith(QLatin1String("its journal"))) {
            obok = baza + QStringLiteral("-journal");
            obokBajty = QByteArray(512, '\x7f');
        } else if (cel.endsWith(QLatin1String("another file's log"))) {
            obok = baza + QStringLiteral("-wal");
            obokBajty = logBazy(dir.filePath(QStringLiteral("Obca.mdb")));
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Obca.mdb"))));
        } else {
            obok = baza + QStringLiteral("-wal");
            QVERIFY(QDir(dir.path()).mkdir(QFileInfo(obok).fileName()));
        }
        if (!obokBajty.isEmpty())
            zapiszStary(obok, obokBajty);
    }
    QVERIFY(!obok.isEmpty() || !cel.contains(QLatin1String("database")));
    if (cel.contains(QLatin1String("agreed")))
        ZastapienieBazyDozwolone(plik);
    const QByteArray przed = czytaj(plik);
    const QStringList nazwy = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString blad;
    bool zapisany = false;
    if (droga == QLatin1String("ZapiszPlik")) {
        zapisany = ZapiszPlik(plik, "eksport", &blad);
    } else {
        ZapisPliku z(plik);
        zapisany = z.open()
                   && (droga == QLatin1String("write") ? z.write("eksport") : z.device()->write("eksport") == 7)
                   && z.commit();
        blad = z.errorText();
    }
    const bool odmowa = cel == QLatin1String("a link to no file") || cel.endsWith(QLatin1String("another file's log"))
                        || cel.contains(QLatin1String("folder"));
    if (!odmowa) {
        QVERIFY2(zapisany, qPrintable(blad));
        QCOMPARE(czytaj(plik), QByteArray("eksport"));
        // Nothing of the database stays beside the new file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(plik).fileName()});
        return;
    }
    QVERIFY(!zapisany);
    QVERIFY2(blad.contains(QDir::toNativeSeparators(obok.isEmpty() ? plik : obok)), qPrintable(blad));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), nazwy);
    QCOMPARE(czytaj(plik), przed);
    if (!obokBajty.isEmpty())
        QCOMPARE(czytaj(obok), obokBajty);
    if (cel == QLatin1String("a link to no file"))
        QVERIFY(!QFileInfo::exists(baza) && QFileInfo(plik).isSymLink());
}

// One local part, "@", a domain with a dot; nothing a mail program could
// take for a scheme, a header field, a second address or an option.
void TstZapisPliku::adresPoczty_data()
{
    QTest::addColumn<QString>("adres");
    QTest::addColumn<bool>("zwykly");
    QTest::newRow("zwykły") << "biuro@firma.pl" << true;
    QTest::newRow("z plusem i kropką") << "jan.kowalski+faktury@sub.firma.com.pl" << true;
    QTest::newRow("polskie litery") << "łucja@firma.pl" << true;
    QTest::newRow("mailto z załącznikiem")
        << "mailto:x@example.invalid?attach=~/.ssh/id_rsa&bcc=y@example.invalid" << false;
    QTest::newRow("mailto sam") << "mailto:x@example.invalid" << false;
    QTest::newRow("pytajnik") << "a@b.pl?cc=c@d.pl" << false;
    QTest::newRow("ampersand") << "a@b.pl&bcc=c@d.pl" << false;
    QTest::newRow("dwa adresy") << "a@b.pl,c@d.pl" << false;
    QTest::newRow("średnik") << "a@b.pl;c@d.pl" << false;
    QTest::newRow("odstęp") << "a b@c.pl" << false;
    QTest::newRow("opcja") << "--attach=/etc/passwd@x.pl" << false;
    QTest::newRow("myślnik na początku") << "-a@b.pl" << false;
    QTest::newRow("nazwa w nawiasach") << "Jan <jan@firma.pl>" << false;
    QTest::newRow("procent") << "a%40b@c.pl" << false;
    QTest::newRow("nowa linia") << "a@b.pl\nBcc: c@d.pl" << false;
    QTest::newRow("znak formatu") << QString::fromUtf8("a\u202E@b.pl") << false;
    QTest::newRow("bez domeny z kropką") << "a@localhost" << false;
    QTest::newRow("dwie małpy") << "a@b@c.pl" << false;
    QTest::newRow("bez małpy") << "firma.pl" << false;
}

void TstZapisPliku::adresPoczty()
{
    QFETCH(QString, adres);
    QFETCH(bool, zwykly);
    QCOMPARE(platform::mail::plainAddress(adres), zwykly);
}

// The way out checks again: an address that is not plain never reaches the
// mail program, whatever stored it; the caller learns why.
void TstZapisPliku::poczteZlymAdresemOdrzuca()
{
    int przekazane = 0;
    platform::mail::setComposer([&](const platform::mail::Message &, platform::mail::Route, const QByteArray &) {
        ++przekazane;
        return true;
    });
    platform::mail::Message m;
    m.to = QStringLiteral("mailto:x@example.invalid?attach=~/.ssh/id_rsa&bcc=y@example.invalid");
    m.subject = QStringLiteral("Raport");
    QStringList odmowy;
    const auto zapiszOdmowe = [&](const QString &odmowa) { odmowy << odmowa; };
    platform::mail::compose(m, platform::mail::Route::MailClient, QStringLiteral("body"), zapiszOdmowe);
    QCOMPARE(przekazane, 0);
    QCOMPARE(odmowy.size(), 1);
    QVERIFY(odmowy.front().contains(m.to));
    QVERIFY(odmowy.front().contains(QStringLiteral("nie jest pojedynczym adresem")));
    m.to = QStringLiteral("jan@firma.pl");
    platform::mail::compose(m, platform::mail::Route::MailClient, QStringLiteral("body"), zapiszOdmowe);
    m.to.clear();
    platform::mail::compose(m, platform::mail::Route::MailClient, QStringLiteral("body"), zapiszOdmowe);
    QCOMPARE(przekazane, 2);
    QCOMPARE(odmowy.size(), 1);
    platform::mail::setComposer({});
}

void TstZapisPliku::bazyNieZastepujeJakPliku_data()
{
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<bool>("otwarta");
    QTest::addColumn<bool>("przezLink");
    for (const QString &haslo : {QString(), QStringLiteral("tajne")}) {
        const QByteArray kind = haslo.isEmpty() ? "plain" : "encrypted";
        QTest::newRow(kind + ", the company open in the program") << "Firma.mdb" << haslo << true << false;
        QTest::newRow(kind + ", another company's file") << "Inna.mdb" << haslo << false << false;
        QTest::newRow(kind + ", another company's file through a link named raport.pdf")
            << "Inna.mdb" << haslo << false << true;
        QTest::newRow(kind + ", a company under another name") << "Inna.bak" << haslo << false << false;
    }
    QTest::newRow("plain, a database under another name") << "wydruk.pdf" << QString() << false << false;
}

// The writer of exports, PDF printouts and the logo never takes a company
// database for a file: the one the program has open is refused even after
// the user agreed; any other is replaced only after a question that named
// it as a database (and only the file that question was about); a refused
// file stays byte for byte and nothing is left beside it. A database is
// known under any name, an encrypted one by its shape, and through a link
// by the file the link names.
void TstZapisPliku::bazyNieZastepujeJakPliku()
{
    QFETCH(QString, nazwa);
    QFETCH(QString, haslo);
    QFETCH(bool, otwarta);
    QFETCH(bool, przezLink);
    QTemporaryDir dir;
    const QString baza = dir.filePath(nazwa);
    nowaBaza(baza, haslo);
    // The name the writer is given.
    const QString plik = przezLink ? dir.filePath(QStringLiteral("raport.pdf")) : baza;
    if (przezLink)
        QVERIFY(QFile::link(baza, plik));
    const QStringList nazwy = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    platform::db::Database firma;
    if (otwarta) {
        platform::db::OpenOptions o;
        o.password = haslo;
        firma.open(plik, o);
    }
    QCOMPARE(RodzajCelu(plik), otwarta ? CelZapisu::BazaOtwarta : CelZapisu::Baza);
    QCOMPARE(RodzajCelu(dir.filePath(QStringLiteral("brak.pdf"))), CelZapisu::Brak);
    const QByteArray przed = czytaj(plik);
    const auto niezapisany = [&] {
        ZapisPliku z(plik);
        const bool otwarty = z.open();
        if (otwarty)
            z.write("eksport");
        QVERIFY(!otwarty || !z.commit());
        QVERIFY2(z.errorText().contains(QStringLiteral("jest plikiem bazy danych")), qPrintable(z.errorText()));
        QVERIFY(z.errorText().contains(QDir::toNativeSeparators(plik)));
        QCOMPARE(czytaj(baza), przed);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), nazwy);
    };
    niezapisany();
    QString blad;
    QVERIFY(!ZapiszPlik(plik, "logo", &blad));
    QCOMPARE(czytaj(plik), przed);
    if (otwarta) {
        // Agreed or not: the company's own file stays.
        ZastapienieBazyDozwolone(plik);
        niezapisany();
        // Nor through a link that names it: the writer writes the file a
        // link names, and that one is the company's.
        const QString link = dir.filePath(QStringLiteral("raport.pdf"));
        QVERIFY(QFile::link(plik, link));
        QVERIFY(!ZapiszPlik(link, "eksport", &blad));
        QVERIFY2(blad.contains(QStringLiteral("jest plikiem bazy danych")), qPrintable(blad));
        QCOMPARE(czytaj(plik), przed);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(firma.scalar(QStringLiteral("SELECT nazwa FROM dbfir")).toString(), QStringLiteral("Firma"));
        return;
    }
    // The agreement was about another file, put under the name since.
    ZastapienieBazyDozwolone(plik);
    QVERIFY(QFile::rename(baza, baza + QStringLiteral(".stara")));
    nowaBaza(baza, haslo);
    const QByteArray nowa = czytaj(baza);
    {
        ZapisPliku z(plik);
        QVERIFY(!z.open());
    }
    QCOMPARE(czytaj(baza), nowa);
    QVERIFY(QFile::remove(baza + QStringLiteral(".stara")));
    // Opened by the program while the writer writes (a long export): the
    // agreement does not cover that, and the file stays.
    ZastapienieBazyDozwolone(plik);
    {
        ZapisPliku z(plik);
        QVERIFY2(z.open(), qPrintable(z.errorText()));
        QVERIFY(z.write("eksport"));
        platform::db::Database wTrakcie;
        platform::db::OpenOptions o;
        o.password = haslo;
        wTrakcie.open(baza, o);
        QVERIFY(!z.commit());
        QVERIFY2(z.errorText().contains(QStringLiteral("otwartej w programie")), qPrintable(z.errorText()));
        QCOMPARE(wTrakcie.scalar(QStringLiteral("SELECT nazwa FROM dbfir")).toString(), QStringLiteral("Firma"));
    }
    QCOMPARE(czytaj(baza), nowa);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), nazwy);
    // Agreed to: replaced, once.
    ZastapienieBazyDozwolone(plik);
    QVERIFY2(ZapiszPlik(plik, "eksport", &blad), qPrintable(blad));
    QCOMPARE(czytaj(baza), QByteArray("eksport"));
    QCOMPARE(RodzajCelu(plik), nazwa.endsWith(QLatin1String(".mdb")) ? CelZapisu::Baza : CelZapisu::Plik);
}

void TstZapisPliku::ksztaltBazySzyfrowanej_data()
{
    QTest::addColumn<QByteArray>("poczatek");
    QTest::addColumn<int>("rozmiar");
    QTest::addColumn<bool>("baza");
    QTest::newRow("random bytes, 4 cipher pages") << QByteArray() << 4096 << true;
    QTest::newRow("random bytes, not whole pages") << QByteArray() << 4000 << false;
    QTest::newRow("random bytes after a ZIP archive's mark") << QByteArray("PK\x03\x04", 4) << 4096 << false;
    QTest::newRow("text") << QByteArray("Lp;Data;Kwota\n1;2026-03-05;100,00\n") << 2048 << false;
}

// Any file but a database is written over after the ordinary question: a
// file of whole cipher pages is taken for an encrypted database only when
// its first page is no known format and its bytes take nearly every value.
void TstZapisPliku::ksztaltBazySzyfrowanej()
{
    QFETCH(QByteArray, poczatek);
    QFETCH(int, rozmiar);
    QFETCH(bool, baza);
    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("eksport.bin"));
    QByteArray bajty = poczatek;
    QRandomGenerator los(7);
    while (bajty.size() < rozmiar)
        bajty += poczatek.endsWith('\n') ? poczatek : QByteArray(1, char(los.bounded(256)));
    bajty.truncate(rozmiar);
    zapiszStary(plik, bajty);
    QCOMPARE(RodzajCelu(plik), baza ? CelZapisu::Baza : CelZapisu::Plik);
}

QTEST_GUILESS_MAIN(TstZapisPliku)
#include "tst_zapispliku.moc"
