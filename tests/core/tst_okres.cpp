// The accounting-period check of a document date and the company logo file.

#include "core/baza.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/coretest.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"

#include <QtEndian>
#include <QtTest>

using namespace core;

namespace {

// Bytes that never end a picture by chance.
QByteArray body(qsizetype size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char(0x20 + (i * 7) % 90);
    return b;
}

// A picture file of exactly `size` bytes in `format`.
QByteArray picture(const QString &format, qsizetype size)
{
    if (format == "png") {
        const QByteArray head("\x89PNG\r\n\x1a\n", 8);
        const QByteArray tail("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
        return head + body(size - 20) + tail;
    }
    if (format == "jpeg")
        return QByteArray("\xFF\xD8", 2) + body(size - 4) + QByteArray("\xFF\xD9", 2);
    if (format == "gif")
        return QByteArray("GIF89a") + body(size - 7) + QByteArray(";");
    if (format == "bmp") {
        QByteArray b = QByteArray("BM") + QByteArray(4, 0) + body(size - 6);
        qToLittleEndian<quint32>(quint32(size), b.data() + 2);
        return b;
    }
    if (format == "ico") {   // one image after the directory's one entry
        QByteArray b = QByteArray("\0\0\1\0\1\0", 6) + QByteArray(16, 0) + body(size - 22);
        qToLittleEndian<quint32>(quint32(size - 22), b.data() + 6 + 8);
        qToLittleEndian<quint32>(22u, b.data() + 6 + 12);
        return b;
    }
    return body(size);   // a format the reader does not know
}

// The stored form other programs of the suite write: the picture, then one
// filler byte and one more for each full 16384 bytes, of any value.
QByteArray withFiller(const QByteArray &p)
{
    return p + QByteArray(1 + p.size() / 16384, '\xA5');
}

} // namespace

class TstOkres : public QObject {
    Q_OBJECT
private slots:
    void okresSprawdz_data();
    void okresSprawdz();
    void logo_data();
    void logo();
    void logoNone();
    void logoFailure();
    void logoKopieUsunStare();
};

void TstOkres::okresSprawdz_data()
{
    QTest::addColumn<QVariant>("date");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("year");       // outputs afterwards (they start as -1)
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("message");
    const QString outside = "Data dokumentu nie należy do zdefiniowanych okresów obliczeniowych bazy. Zmień datę "
                            "lub zdefiniuj okres obliczeniowy dla podanej daty. Definicja okresów obliczeniowych - "
                            "patrz: menu Słownik polecenie Okresy obliczeniowe.";
    const QString unreadable = "Data dokumentu jest nieprawidłowa. Popraw datę i spróbuj ponownie.";
    QTest::newRow("defined period") << QVariant(QDate(2026, 12, 14)) << true << 2026 << 12 << "";
    QTest::newRow("typed short date") << QVariant(QStringLiteral("1.12.2026")) << true << 2026 << 12 << "";
    QTest::newRow("month not defined") << QVariant(QDate(2026, 11, 30)) << false << 2026 << 11 << outside;
    QTest::newRow("other year") << QVariant(QDate(2025, 12, 14)) << false << 2025 << 12 << outside;
    QTest::newRow("unreadable text") << QVariant(QStringLiteral("31.02.2026")) << false << -1 << -1 << unreadable;
    QTest::newRow("no date") << QVariant() << false << -1 << -1 << unreadable;
}

void TstOkres::okresSprawdz()
{
    QFETCH(QVariant, date);
    QFETCH(bool, result);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, message);
    TestEnv env;
    env.db().execute("INSERT INTO dboko (rok, miesiac, nazwa) VALUES (2026, 12, 'Grudzień')");
    QVERIFY(BaseConnect(env.databasePath(), QString(), false, false));
    RozmowaTest ask;
    int rok = -1, miesiac = -1;
    QCOMPARE(OkresSprawdz(date, rok, miesiac, ask), result);
    QCOMPARE(rok, year);
    QCOMPARE(miesiac, month);
    QCOMPARE(ask.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(ask.shown[0].icon, core::MessageBox::Warning);
    BaseDisconnect();
}

// format, picture size, how the value came to be stored ("program": this
// program's save; "suite": another program's, with filler bytes of its
// own; "bare": the picture's exact bytes, as earlier versions of this
// program stored it) → the stored size and the logo file's size, which is
// the picture's own (a format the reader does not know keeps every byte).
void TstOkres::logo_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("storedSize");
    QTest::addColumn<int>("fileSize");
    QTest::newRow("png 10000") << "png" << 10000 << "program" << 10001 << 10000;
    QTest::newRow("jpeg 16383") << "jpeg" << 16383 << "program" << 16384 << 16383;
    QTest::newRow("jpeg 16384") << "jpeg" << 16384 << "program" << 16386 << 16384;
    QTest::newRow("jpeg 40000") << "jpeg" << 40000 << "program" << 40003 << 40000;
    QTest::newRow("gif 33000") << "gif" << 33000 << "program" << 33003 << 33000;
    QTest::newRow("bmp 70000") << "bmp" << 70000 << "program" << 70005 << 70000;
    QTest::newRow("ico 40000") << "ico" << 40000 << "program" << 40003 << 40000;
    QTest::newRow("unknown format 40000, filler kept") << "other" << 40000 << "program" << 40003 << 40003;
    QTest::newRow("png 10000, suite") << "png" << 10000 << "suite" << 10001 << 10000;
    QTest::newRow("jpeg 40000, suite") << "jpeg" << 40000 << "suite" << 40003 << 40000;
    QTest::newRow("gif 33000, suite") << "gif" << 33000 << "suite" << 33003 << 33000;
    QTest::newRow("bmp 70000, suite") << "bmp" << 70000 << "suite" << 70005 << 70000;
    QTest::newRow("ico 40000, suite") << "ico" << 40000 << "suite" << 40003 << 40000;
    QTest::newRow("png 5000, bare") << "png" << 5000 << "bare" << 5000 << 5000;
    QTest::newRow("jpeg 40000, bare") << "jpeg" << 40000 << "bare" << 40000 << 40000;
    QTest::newRow("bmp 70000, bare") << "bmp" << 70000 << "bare" << 70000 << 70000;
    QTest::newRow("ico 40000, bare") << "ico" << 40000 << "bare" << 40000 << 40000;
    QTest::newRow("unknown format 40000, bare") << "other" << 40000 << "bare" << 40000 << 40000;
}

void TstOkres::logo()
{
    QFETCH(QString, format);
    QFETCH(int, size);
    QFETCH(QString, written);
    QFETCH(int, storedSize);
    QFETCH(int, fileSize);
    TestEnv env;
    ErrorCapture errors;
    FolderRoboczy = env.dir();
    // A larger logo first: the file must end up with the smaller one.
    LogoZapisz(env.db(), picture("png", 90000));
    QString path;
    LogoRead(env.db(), path);
    QCOMPARE(QFileInfo(path).size(), 90000);

    const QByteArray p = picture(format, size);
    if (written == "program")
        LogoZapisz(env.db(), p);
    else
        env.db().execute("UPDATE dbfir SET Logo = ?", {written == "suite" ? withFiller(p) : p});
    const QByteArray stored = env.db().scalar("SELECT Logo FROM dbfir").toByteArray();
    QCOMPARE(stored.size(), storedSize);
    QVERIFY(stored.startsWith(p));
    if (written == "program")   // a reader taking all but the last stored byte gets the whole picture
        QVERIFY(stored.left(stored.size() - 1).startsWith(p));
    path.clear();
    LogoRead(env.db(), path);
    QCOMPARE(path, env.path("~logo.tmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    QCOMPARE(onDisk.size(), fileSize);
    QVERIFY(onDisk.startsWith(p));
    QVERIFY(errors.shown.empty());
    FolderRoboczy.clear();
}

void TstOkres::logoNone()
{
    TestEnv env;
    ErrorCapture errors;
    FolderRoboczy = env.dir();
    QString path;
    LogoRead(env.db(), path);   // no company row
    QVERIFY(path.isEmpty());
    LogoZapisz(env.db(), picture("png", 3000));
    LogoZapisz(env.db(), QByteArray());
    QVERIFY(env.db().scalar("SELECT Logo FROM dbfir").isNull());
    QFile::remove(env.path("~logo.tmp"));
    LogoRead(env.db(), path);
    QVERIFY(path.isEmpty());
    QVERIFY(!QFile::exists(env.path("~logo.tmp")));
    // A stored value of one byte holds no picture.
    env.db().execute("UPDATE dbfir SET Logo = ?", {QByteArray(1, '\0')});
    LogoRead(env.db(), path);
    QVERIFY(path.isEmpty());
    QVERIFY(!QFile::exists(env.path("~logo.tmp")));
    QVERIFY(errors.shown.empty());
    FolderRoboczy.clear();
}

void TstOkres::logoFailure()
{
    TestEnv env;
    ErrorCapture errors;
    FolderRoboczy = env.dir();
    QVERIFY(QDir().mkdir(env.path("~logo.tmp")));   // a folder where the file should go
    LogoZapisz(env.db(), picture("png", 3000));
    QString path = "poprzedni";
    LogoRead(env.db(), path);
    QVERIFY(path.isEmpty());
    QCOMPARE(errors.procedures(), QStringList{"LogoRead"});
    FolderRoboczy.clear();
}

// The start removes the logo copies a killed drawing of an earlier
// version left in the work folder: those written before the bound, and only
// regular files of the user named as such copies; a newer copy (a version
// beside may still read it), the shared "~logo.tmp", other names and a
// link to another file stay.
void TstOkres::logoKopieUsunStare()
{
    TestEnv env;
    FolderRoboczy = env.dir();
    const QDateTime teraz = QDateTime::currentDateTime();
    const auto pisz = [&](const QString &nazwa, const QDateTime &kiedy) {
        QFile f(env.path(nazwa));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("obraz") == 5 && f.flush());
        QVERIFY(f.setFileTime(kiedy, QFileDevice::FileModificationTime));
    };
    pisz("~logo-Ab12Cd.tmp", teraz.addSecs(-3600));
    pisz("~logo-Xy34Zw.tmp", teraz.addDays(-30));
    pisz("~logo-Nowa01.tmp", teraz);
    pisz("~logo.tmp", teraz.addDays(-30));
    pisz("~logo-dluzsza-nazwa.tmp", teraz.addDays(-30));
    pisz("obcy", teraz.addDays(-30));
    QVERIFY(QFile::link(env.path("obcy"), env.path("~logo-Link00.tmp")));
    QCOMPARE(LogoKopieUsunStare(teraz.addSecs(-60)), 2);
    QStringList zostaly = QDir(env.dir()).entryList({QStringLiteral("~logo*"), QStringLiteral("obcy")},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    zostaly.sort();
    QCOMPARE(zostaly, (QStringList{"obcy", "~logo-Link00.tmp", "~logo-Nowa01.tmp", "~logo-dluzsza-nazwa.tmp",
                                   "~logo.tmp"}));
    QCOMPARE(LogoKopieUsunStare(teraz.addSecs(-60)), 0);
    FolderRoboczy.clear();
}

QTEST_MAIN(TstOkres)
#include "tst_okres.moc"
