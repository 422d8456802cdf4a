// Pictures read from their bytes: Windows metafiles (placeable WMF files of
// the kinds logos are made of: polygons, text, an embedded bitmap) drawn
// through libwmf, the formats Qt reads, and bytes that hold no picture.

#include "platform/picture/obraz.h"

#include "fixtures/pomocnikzastepczy.h"
#include "fixtures/wrogieobrazy.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString plikWmf(const QString &name)
{
    return QStringLiteral(PELIKOR_FIXTURES_DIR "/wmf/") + name;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// The share of the picture's pixels within 40 of `c` in every channel.
double share(const QImage &img, const QColor &c)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (std::abs(qRed(line[x]) - c.red()) <= 40 && std::abs(qGreen(line[x]) - c.green()) <= 40
                && std::abs(qBlue(line[x]) - c.blue()) <= 40)
                ++n;
    }
    return double(n) / double(std::max<qint64>(1, qint64(rgb.width()) * rgb.height()));
}

struct Barwa {
    QColor kolor;
    double od, doo;   // the share expected, from … to
};

} // namespace

Q_DECLARE_METATYPE(QList<Barwa>)

class TstObraz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wmf_data();
    void wmf();
    void bezObrazu_data();
    void bezObrazu();
    void formatyQt();
    void ksztalty_data();
    void ksztalty();
    void proporcje_data();
    void proporcje();
    void wrogie_data();
    void wrogie();
    void pomocnikZawodzi_data();
    void pomocnikZawodzi();
    void pamiec();
    void pamiecBezOdmowyCzasu();
};

void TstObraz::initTestCase()
{
    // The helper of this build; the program looks beside itself.
    if (qEnvironmentVariableIsEmpty("PELIKOR_OBRAZ"))
        qputenv("PELIKOR_OBRAZ", PELIKOR_TEST_OBRAZ);
}

void TstObraz::wmf_data()
{
    QTest::addColumn<QString>("plik");
    QTest::addColumn<QList<Barwa>>("barwy");
    // Red triangle (half of the left half) and blue arrow-tailed box.
    QTest::newRow("wieloboki") << "wieloboki.wmf"
                               << QList<Barwa>{{QColor(200, 30, 30), 0.18, 0.32}, {QColor(30, 30, 200), 0.30, 0.48},
                                               {QColor(Qt::white), 0.25, 0.50}};
    // Black letters on a yellow field.
    QTest::newRow("tekst") << "tekst.wmf"
                           << QList<Barwa>{{QColor(0, 0, 0), 0.08, 0.40}, {QColor(255, 230, 0), 0.50, 0.92}};
    // The bitmap stretched over the whole picture.
    QTest::newRow("bitmapa") << "bitmapa.wmf" << QList<Barwa>{{QColor(30, 200, 30), 0.97, 1.0}};
}

void TstObraz::wmf()
{
    QFETCH(QString, plik);
    QFETCH(QList<Barwa>, barwy);
    const QByteArray bytes = readAll(plikWmf(plik));
    QCOMPARE(platform::WmfDlugosc(bytes), qint64(bytes.size()));
    for (const QImage &img : {platform::ObrazZPliku(plikWmf(plik)), platform::ObrazZDanych(bytes),
                              // as a logo is stored: followed by filler bytes of 0
                              platform::ObrazZDanych(bytes + QByteArray(2, '\0'))}) {
        QVERIFY(!img.isNull());
        // The 2:1 shape of the file's frame, its longer side kWmfBok.
        QCOMPARE(img.width(), platform::kWmfBok);
        QVERIFY2(std::abs(img.height() - platform::kWmfBok / 2) <= 1, qPrintable(QString::number(img.height())));
        for (const Barwa &b : barwy) {
            const double s = share(img, b.kolor);
            QVERIFY2(s >= b.od && s <= b.doo, qPrintable(QStringLiteral("%1: %2 of %3").arg(plik).arg(s).arg(b.kolor.name())));
        }
    }
}

void TstObraz::bezObrazu_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray wmf = readAll(plikWmf(QStringLiteral("wieloboki.wmf")));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("to nie jest obraz");
    QTest::newRow("placeable header alone") << wmf.left(22);
    QTest::newRow("cut in the metafile header") << wmf.left(30);
    QTest::newRow("cut in the records") << wmf.left(wmf.size() / 2);
    QByteArray zlyNaglowek = wmf;
    zlyNaglowek[22 + 2] = 7;   // a header size that is not 9 words
    QTest::newRow("bad header") << zlyNaglowek;
}

// Bytes that hold no whole picture give none, without a crash.
void TstObraz::bezObrazu()
{
    QFETCH(QByteArray, bytes);
    const QImage img = platform::ObrazZDanych(bytes);
    if (!img.isNull()) {
        // A metafile cut in its records may still be drawn up to the cut:
        // never larger than its frame.
        QVERIFY(img.width() <= platform::kWmfBok && img.height() <= platform::kWmfBok);
    }
    if (bytes.size() < 40)
        QVERIFY(img.isNull());
}

void TstObraz::formatyQt()
{
    for (const char *format : {"PNG", "BMP", "JPG", "ICO"}) {
        QImage src(64, 32, QImage::Format_RGB32);
        src.fill(QColor(200, 30, 30));
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QVERIFY(src.save(&buf, format));
        QCOMPARE(platform::WmfDlugosc(bytes), qint64(0));
        const QImage img = platform::ObrazZDanych(bytes);
        QVERIFY2(!img.isNull(), format);
        QCOMPARE(img.size(), QSize(64, 32));
        QVERIFY2(share(img, QColor(200, 30, 30)) > 0.9, format);
    }
    QVERIFY(platform::ObrazZPliku(QStringLiteral("/nie/ma/takiego/pliku.wmf")).isNull());
}

// The colour of the picture at (fx, fy), given as parts of its width and height.
QColor barwaW(const QImage &img, double fx, double fy)
{
    return img.pixelColor(std::clamp(int(fx * img.width()), 0, img.width() - 1),
                          std::clamp(int(fy * img.height()), 0, img.height() - 1));
}

bool blisko(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40
        && std::abs(a.blue() - b.blue()) <= 40;
}

// Filled shapes drawn as the file says: the brush's colour inside each
// shape, white where the shape does not reach (a rounded rectangle's
// corner, the half of the ellipse a chord cuts off); a bitmap upright.
void TstObraz::ksztalty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPointF>("wewnatrz");
    QTest::addColumn<QPointF>("obok");
    const QColor zielony(30, 150, 30);
    const quint32 c = fixture::Metafile::rgb(30, 150, 30);
    const QRect r(240, 120, 2400, 1200);   // of the picture's 2880 x 1440
    const auto m = [&] {
        fixture::Metafile f(2880, 1440);
        f.okno(0, 0, 2880, 1440).kolor(c);
        return f;
    };
    // A corner of the box, just inside it.
    const QPointF naroznik(300.0 / 2880, 180.0 / 1440);
    QTest::newRow("ellipse") << m().elipsa(r).bajty() << QPointF(0.5, 0.5) << naroznik;
    QTest::newRow("rounded rectangle") << m().zaokraglony(r, 800, 800).bajty() << QPointF(0.5, 0.5) << naroznik;
    // From the left end of the ellipse counter-clockwise to its right end:
    // the lower half.
    QTest::newRow("chord") << m().cieciwa(r, QPoint(240, 720), QPoint(2640, 720)).bajty() << QPointF(0.5, 0.75)
                           << QPointF(0.5, 0.25);
    QTest::newRow("rectangle") << m().prostokat(r).bajty() << QPointF(0.5, 0.5) << QPointF(0.05, 0.05);
    // A bitmap of two lines, green above white (stored bottom line first).
    QByteArray bity;
    for (const QColor &k : {QColor(Qt::white), zielony}) {
        for (int x = 0; x < 2; ++x)
            bity += QByteArray(1, char(k.blue())) + char(k.green()) + char(k.red());
        bity += QByteArray(2, '\0');
    }
    fixture::Metafile b(2880, 1440);
    b.okno(0, 0, 2880, 1440).bitmapa(fixture::Metafile::dib(2, 2, 24, 0, bity), 2, 2);
    QTest::newRow("bitmap") << b.bajty() << QPointF(0.5, 0.2) << QPointF(0.5, 0.8);
}

void TstObraz::ksztalty()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QPointF, wewnatrz);
    QFETCH(QPointF, obok);
    const QImage img = platform::ObrazZDanych(bytes);
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(1200, 600));
    const QColor w = barwaW(img, wewnatrz.x(), wewnatrz.y());
    const QColor o = barwaW(img, obok.x(), obok.y());
    QVERIFY2(blisko(w, QColor(30, 150, 30)), qPrintable(w.name()));
    QVERIFY2(blisko(o, Qt::white), qPrintable(o.name()));
}

// A metafile without the placeable header keeps the shape of its window in
// the isotropic and anisotropic mapping modes: 2000 x 1000 units are a
// picture twice as wide as high, filled by a rectangle over the window.
void TstObraz::proporcje_data()
{
    QTest::addColumn<int>("tryb");
    QTest::addColumn<bool>("widok");   // the viewport's extent set as the window's
    QTest::newRow("isotropic") << 7 << true;
    QTest::newRow("anisotropic") << 8 << true;
    QTest::newRow("isotropic, no viewport") << 7 << false;
    QTest::newRow("anisotropic, no viewport") << 8 << false;
}

void TstObraz::proporcje()
{
    QFETCH(int, tryb);
    QFETCH(bool, widok);
    fixture::Metafile m(2000, 1000, false);
    m.trybMapowania(tryb).okno(0, 0, 2000, 1000);
    if (widok)
        m.widok(2000, 1000);
    m.kolor(fixture::Metafile::rgb(30, 150, 30));
    m.prostokat(QRect(0, 0, 2000, 1000));
    const QImage img = platform::ObrazZDanych(m.bajty());
    QVERIFY(!img.isNull());
    QCOMPARE(img.width(), platform::kWmfBok);
    QVERIFY2(std::abs(img.height() - platform::kWmfBok / 2) <= 1, qPrintable(QString::number(img.height())));
    QVERIFY(share(img, QColor(30, 150, 30)) > 0.95);
}

void TstObraz::wrogie_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("odmowa");
    for (const fixture::WrogiObraz &w : fixture::wrogieObrazy())
        QTest::newRow(qPrintable(w.nazwa)) << w.bajty << w.zawszeOdmowa;
}

// Pictures that make a picture library loop, allocate without end or read
// past its records: each is drawn or refused within the bound, and the
// window stays painted and its timers run meanwhile.
void TstObraz::wrogie()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, odmowa);
    QLabel okno(QStringLiteral("Okno"));
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    int takty = 0;
    QTimer zegar;
    connect(&zegar, &QTimer::timeout, [&] { ++takty; });
    zegar.start(10);
    QElapsedTimer czas;
    czas.start();
    const platform::Rysunek r = platform::Narysuj(bytes);
    const qint64 ms = czas.elapsed();
    zegar.stop();
    qInfo("%s: %s in %lld ms", QTest::currentDataTag(),
          r.obraz.isNull() ? "refused" : qPrintable(QStringLiteral("%1 x %2").arg(r.obraz.width()).arg(r.obraz.height())),
          ms);
    // The helper is stopped at the bound (the loose figure only names a hang).
    QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
    QCOMPARE(r.obraz.isNull(), r.odmowa != platform::Odmowa::Brak);
    QVERIFY(r.odmowa != platform::Odmowa::BrakProgramu);
    if (odmowa)
        QVERIFY(r.obraz.isNull());
    if (!r.obraz.isNull())
        QVERIFY(r.obraz.width() <= 2400 && r.obraz.height() <= 2400);
    if (r.odmowa == platform::Odmowa::ZaDlugo)
        QVERIFY2(takty > 0, "the event loop did not run while the picture was drawn");
}

// A helper that hands back something else than a picture, fails, or never
// ends: no picture, and the wait ends at the bound with the timers running.
void TstObraz::pomocnikZawodzi_data()
{
    QTest::addColumn<QString>("skrypt");
    QTest::addColumn<int>("odmowa");
    QTest::newRow("echoes its input") << "exec cat" << int(platform::Odmowa::NieObraz);
    QTest::newRow("claims a huge picture") << "printf 'PKOB\\377\\377\\0\\0\\377\\377\\0\\0'"
                                           << int(platform::Odmowa::NieObraz);
    QTest::newRow("crashes") << "kill -SEGV $$" << int(platform::Odmowa::NieObraz);
    QTest::newRow("never ends") << "exec sleep 60" << int(platform::Odmowa::ZaDlugo);
}

void TstObraz::pomocnikZawodzi()
{
    QFETCH(QString, skrypt);
    QFETCH(int, odmowa);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("pelikor-obraz"));
    QFile f(program);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + skrypt.toUtf8() + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray bylo = qgetenv("PELIKOR_OBRAZ");
    qputenv("PELIKOR_OBRAZ", QFile::encodeName(program));
    int takty = 0;
    QTimer zegar;
    connect(&zegar, &QTimer::timeout, [&] { ++takty; });
    zegar.start(10);
    const platform::Rysunek r = platform::Narysuj(readAll(plikWmf(QStringLiteral("wieloboki.wmf"))));
    zegar.stop();
    qputenv("PELIKOR_OBRAZ", bylo);
    QVERIFY(r.obraz.isNull());
    QCOMPARE(int(r.odmowa), odmowa);
    if (r.odmowa == platform::Odmowa::ZaDlugo)
        QVERIFY(takty > 0);

    // No helper at all.
    qputenv("PELIKOR_OBRAZ", QFile::encodeName(dir.filePath(QStringLiteral("brak"))));
    const bool obok = QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/pelikor-obraz"));
    if (!obok)
        QCOMPARE(platform::Narysuj(QByteArray("GIF89a")).odmowa, platform::Odmowa::BrakProgramu);
    qputenv("PELIKOR_OBRAZ", bylo);
}

// A picture is drawn once per owner and bytes; other bytes are drawn anew.
void TstObraz::pamiec()
{
    const QByteArray wmf = readAll(plikWmf(QStringLiteral("wieloboki.wmf")));
    const QString baza = QStringLiteral("/baza/pamiec.mdb");
    bool zPamieci = true;
    const platform::Rysunek a = platform::NarysujZapamietany(baza, wmf, &zPamieci);
    QVERIFY(!zPamieci);
    QVERIFY(!a.obraz.isNull());
    const platform::Rysunek b = platform::NarysujZapamietany(baza, wmf, &zPamieci);
    QVERIFY(zPamieci);
    QCOMPARE(b.obraz, a.obraz);
    platform::NarysujZapamietany(QStringLiteral("/baza/inna.mdb"), wmf, &zPamieci);
    QVERIFY(!zPamieci);
    const platform::Rysunek c = platform::NarysujZapamietany(baza, QByteArray("to nie jest obraz"), &zPamieci);
    QVERIFY(!zPamieci);
    QVERIFY(c.obraz.isNull());
    platform::NarysujZapamietany(baza, QByteArray("to nie jest obraz"), &zPamieci);
    QVERIFY(zPamieci);   // a refusal is remembered too
    platform::NarysujZapamietany(baza, wmf, &zPamieci);
    QVERIFY(!zPamieci);  // one picture per owner: the latest
}

// A picture not drawn in time says nothing of its bytes: it is not
// remembered, and the next call draws it again.
void TstObraz::pamiecBezOdmowyCzasu()
{
    const QByteArray wmf = readAll(plikWmf(QStringLiteral("wieloboki.wmf")));
    const QString baza = QStringLiteral("/baza/czas.mdb");
    bool zPamieci = true;
    {
        fixture::PomocnikZastepczy nieOdpowiada("cat >/dev/null\nexec sleep 60");
        const platform::Rysunek r = platform::NarysujZapamietany(baza, wmf, &zPamieci);
        QCOMPARE(int(r.odmowa), int(platform::Odmowa::ZaDlugo));
        QVERIFY(!zPamieci);
    }
    const platform::Rysunek r = platform::NarysujZapamietany(baza, wmf, &zPamieci);
    QVERIFY(!zPamieci);
    QVERIFY(!r.obraz.isNull());
    platform::NarysujZapamietany(baza, wmf, &zPamieci);
    QVERIFY(zPamieci);
}

QTEST_MAIN(TstObraz)
#include "tst_obraz.moc"
