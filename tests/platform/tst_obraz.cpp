// Pictures read from their bytes: Windows metafiles (placeable WMF files of
// the kinds logos are made of: polygons, text, an embedded bitmap) drawn
// through libwmf, the formats Qt reads, and bytes that hold no picture.

#include "platform/picture/obraz.h"

#include "fixtures/pomocnikzastepczy.h"
#include "fixtures/wrogieobrazy.h"
#include "fixtures/plikbazy.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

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
Q_DECLARE_METATYPE(platform::Limity)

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
    void przezroczyste_data();
    void przezroczyste();
    void tloTekstu_data();
    void tloTekstu();
    void wrogie_data();
    void wrogie();
    void pomocnikZawodzi_data();
    void pomocnikZawodzi();
    void pomocnikPowolny();
    void pomocnikBezSrodowiska();
    void pomocnikTylkoWTestach();
    void klatka_data();
    void klatka();
    void ucieczka_data();
    void ucieczka();
    void pomocnikKonczySieZProgramem();
    void pamiec();
    void pamiecOdmowyCzasu_data();
    void pamiecOdmowyCzasu();
    void odpowiedzCala_data();
    void odpowiedzCala();
    void duzeWJednejBarwie_data();
    void duzeWJednejBarwie();
    void zaDuzoPikseli();
    void najdrozszePodObciazeniem_data();
    void najdrozszePodObciazeniem();
};

void TstObraz::initTestCase()
{
    // The helper of this build; the program looks beside itself.
    platform::ProgramRysujacyZeSrodowiska();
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
    for (const char *format : {"PNG", "BMP", "JPG", "ICO", "XPM"}) {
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

// A GIF of w × h pixels in the colours of `tablica` (index 0 transparent),
// its pixels given by `piksel`. Each LZW code is one byte: a table of 128
// colours gives codes of 8 bits, and a clear code every 100 pixels keeps
// them so.
QByteArray gif(int w, int h, const QList<QColor> &tablica, const std::function<int(int, int)> &piksel)
{
    QByteArray g("GIF89a");
    const auto dodaj16 = [&g](int v) { g.append(char(v & 0xFF)).append(char(v >> 8)); };
    dodaj16(w);
    dodaj16(h);
    g.append(char(0x80 | 6)).append('\0').append('\0');   // a global table of 2^7 colours
    for (int i = 0; i < 128; ++i) {
        const QColor c = i < tablica.size() ? tablica.at(i) : QColor(Qt::black);
        g.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
    }
    g.append(QByteArray("\x21\xF9\x04\x01\0\0\0\0", 8));   // graphic control: index 0 transparent
    g.append(char(0x2C));
    for (int v : {0, 0, w, h})
        dodaj16(v);
    g.append('\0').append(char(7));   // no local table; codes start at 8 bits
    QByteArray kody(1, char(128));    // clear
    for (int i = 0; i < w * h; ++i) {
        if (i % 100 == 99)
            kody.append(char(128));
        kody.append(char(piksel(i % w, i / w)));
    }
    kody.append(char(129));   // end of information
    for (qsizetype at = 0; at < kody.size(); at += 255)
        g.append(char(std::min<qsizetype>(255, kody.size() - at))).append(kody.mid(at, 255));
    return g.append('\0').append(';');
}

// A logo with a transparent background comes out on white, in every format
// that carries transparency: a red ellipse's inside stays red, the corners
// around it are white.
void TstObraz::przezroczyste_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QColor czerwony(200, 30, 30);
    QImage src(64, 32, QImage::Format_ARGB32);
    src.fill(Qt::transparent);
    {
        QPainter p(&src);
        p.setPen(Qt::NoPen);
        p.setBrush(czerwony);
        p.drawEllipse(QRectF(8, 4, 48, 24));
    }
    for (const char *format : {"PNG", "ICO"}) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QVERIFY(src.save(&buf, format));
        QTest::newRow(format) << bytes;
    }
    QTest::newRow("GIF") << gif(64, 32, {Qt::black, czerwony}, [&](int x, int y) { return qAlpha(src.pixel(x, y)) > 127 ? 1 : 0; });
}

void TstObraz::przezroczyste()
{
    QFETCH(QByteArray, bytes);
    const QImage img = platform::ObrazZDanych(bytes);
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(64, 32));
    for (const QPoint &naroznik : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 31), QPoint(63, 31)})
        QCOMPARE(img.pixelColor(naroznik), QColor(Qt::white));
    QVERIFY2(blisko(img.pixelColor(32, 16), QColor(200, 30, 30)), qPrintable(img.pixelColor(32, 16).name()));
}

// Text on a yellow field after a shape: its background box (blue) is drawn
// exactly when the text's own mode is opaque, whatever the mode the shape
// was drawn in, and it covers the whole text up to its last letter.
// A metafile's background modes (SETBKMODE).
constexpr int przezroczysty = 1, kryjacy = 2;

void TstObraz::tloTekstu_data()
{
    QTest::addColumn<int>("trybKsztaltu");
    QTest::addColumn<int>("trybTekstu");
    QTest::newRow("opaque shape, transparent text") << kryjacy << przezroczysty;
    QTest::newRow("transparent shape, transparent text") << przezroczysty << przezroczysty;
    QTest::newRow("opaque shape, opaque text") << kryjacy << kryjacy;
    QTest::newRow("transparent shape, opaque text") << przezroczysty << kryjacy;
}

void TstObraz::tloTekstu()
{
    QFETCH(int, trybKsztaltu);
    QFETCH(int, trybTekstu);
    using M = fixture::Metafile;
    const QColor zolty(255, 230, 0), niebieski(0, 0, 255);
    M m(2880, 1440);
    m.okno(0, 0, 2880, 1440).kolor(M::rgb(255, 230, 0)).prostokat(QRect(0, 0, 2880, 1440)).usunKolor();
    m.trybTla(trybKsztaltu).kolorTla(M::rgb(0, 0, 255)).kolor(M::rgb(200, 30, 30)).prostokat(QRect(2600, 1200, 200, 200));
    m.trybTla(trybTekstu).czcionka(-240, "Liberation Sans").kolorTekstu(M::rgb(0, 0, 0));
    m.tekst(240, 480, QByteArray("\xA3\xF3""d\x9F Sp\xF3\xB3ka"));   // "Łódź Spółka" in code page 1250
    const QImage img = platform::ObrazZDanych(m.bajty());
    QVERIFY(!img.isNull());
    // The letters' ink: its right end (the last letter's stem) and top.
    int prawy = -1, gora = img.height();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 60)
                prawy = std::max(prawy, x), gora = std::min(gora, y);
    QVERIFY2(prawy > 300, "no text drawn");
    // Above the last letter ("a" is lower than the line's tallest letters).
    const QColor nad = img.pixelColor(prawy - 3, gora + 3);
    if (trybTekstu == kryjacy) {
        QVERIFY2(blisko(nad, niebieski), qPrintable(nad.name()));
    } else {
        QVERIFY2(blisko(nad, zolty), qPrintable(nad.name()));
        QCOMPARE(share(img, niebieski), 0.0);
    }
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
    // The helper is stopped at its processor time, or at the latest at the
    // clock's bound (the loose figure only names a hang).
    QVERIFY2(ms < platform::kCzekanieMs + 10000, qPrintable(QString::number(ms)));
    QCOMPARE(r.obraz.isNull(), r.odmowa != platform::Odmowa::Brak);
    QVERIFY(r.odmowa != platform::Odmowa::BrakProgramu);
    if (odmowa)
        QVERIFY(r.obraz.isNull());
    if (!r.obraz.isNull())
        QVERIFY(r.obraz.width() <= 2400 && r.obraz.height() <= 2400);
    if (r.odmowa == platform::Odmowa::ZaDlugo || r.odmowa == platform::Odmowa::ZaDuzoPracy)
        QVERIFY2(takty > 0, "the event loop did not run while the picture was drawn");
}

// A helper that hands back something else than a picture, fails, works on
// past its processor time or waits past the clock's bound: no picture, and
// the timers run meanwhile. A helper that works past its processor time is
// refused for the work the picture asks, one that waits past the clock for
// time; neither as a picture it cannot draw.
void TstObraz::pomocnikZawodzi_data()
{
    QTest::addColumn<QString>("skrypt");
    QTest::addColumn<platform::Limity>("limity");
    QTest::addColumn<int>("odmowa");
    const platform::Limity zwykle;
    // Only the processor time can end it: the clock's bound is far away.
    const platform::Limity sekunda{1, 600000};
    QTest::newRow("echoes its input") << "exec cat" << zwykle << int(platform::Odmowa::NieObraz);
    QTest::newRow("claims a huge picture") << "printf 'PKOB\\377\\377\\0\\0\\377\\377\\0\\0'" << zwykle
                                           << int(platform::Odmowa::NieObraz);
    // One pixel and one byte more.
    QTest::newRow("a byte past its picture") << "printf 'PKOB\\1\\0\\0\\0\\1\\0\\0\\0\\377\\377\\377\\377\\0'" << zwykle
                                             << int(platform::Odmowa::NieObraz);
    // 4097 x 1 pixels, every byte of them there.
    QTest::newRow("a side over 4096") << "printf 'PKOB\\1\\20\\0\\0\\1\\0\\0\\0'; head -c 16388 /dev/zero" << zwykle
                                      << int(platform::Odmowa::NieObraz);
    QTest::newRow("crashes") << "kill -SEGV $$" << zwykle << int(platform::Odmowa::NieObraz);
    // A kernel or libseccomp that cannot build the sandbox: nothing drawn.
    QTest::newRow("cannot shut itself in") << "exit 4" << zwykle << int(platform::Odmowa::BezKlatki);
    QTest::newRow("works on") << "while :; do :; done" << sekunda << int(platform::Odmowa::ZaDuzoPracy);
    // The kernel's last word: SIGKILL a second later.
    QTest::newRow("works on, deaf to SIGXCPU") << "trap '' XCPU\nwhile :; do :; done" << sekunda
                                               << int(platform::Odmowa::ZaDuzoPracy);
    QTest::newRow("waits forever") << "exec sleep 600" << platform::Limity{platform::kCzasProcesoraS, 500}
                                   << int(platform::Odmowa::ZaDlugo);
    // What the out-of-memory killer, a user's kill -9 or the session's
    // end send: the helper's end, not the bytes'.
    QTest::newRow("killed from outside") << "cat >/dev/null\nkill -KILL $$" << zwykle << int(platform::Odmowa::Przerwany);
    QTest::newRow("terminated from outside") << "cat >/dev/null\nkill -TERM $$" << zwykle
                                             << int(platform::Odmowa::Przerwany);
}

void TstObraz::pomocnikZawodzi()
{
    QFETCH(QString, skrypt);
    QFETCH(platform::Limity, limity);
    QFETCH(int, odmowa);
    QTemporaryDir dir;
    platform::Rysunek r;
    int takty = 0;
    {
        const fixture::PomocnikZastepczy zastepca(skrypt.toUtf8());
        QTimer zegar;
        connect(&zegar, &QTimer::timeout, [&] { ++takty; });
        zegar.start(10);
        r = platform::Narysuj(readAll(plikWmf(QStringLiteral("wieloboki.wmf"))), limity);
    }
    QVERIFY(r.obraz.isNull());
    QCOMPARE(int(r.odmowa), odmowa);
    if (r.odmowa == platform::Odmowa::ZaDlugo || r.odmowa == platform::Odmowa::ZaDuzoPracy)
        QVERIFY(takty > 0);

    // No helper at all.
    const QByteArray bylo = qgetenv("PELIKOR_OBRAZ");
    qputenv("PELIKOR_OBRAZ", QFile::encodeName(dir.filePath(QStringLiteral("brak"))));
    const bool obok = QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/pelikor-obraz"));
    if (!obok)
        QCOMPARE(platform::Narysuj(QByteArray("GIF89a")).odmowa, platform::Odmowa::BrakProgramu);
    qputenv("PELIKOR_OBRAZ", bylo);
}

// A helper slow to start on a busy machine (it waits 3 s before it begins:
// no processor time) still draws the picture.
void TstObraz::pomocnikPowolny()
{
    const fixture::PomocnikZastepczy zastepca("sleep 3\nexec '" + QByteArray(PELIKOR_TEST_OBRAZ) + "'");
    const platform::Rysunek r = platform::Narysuj(readAll(plikWmf(QStringLiteral("wieloboki.wmf"))));
    QCOMPARE(int(r.odmowa), int(platform::Odmowa::Brak));
    QCOMPARE(r.obraz.width(), platform::kWmfBok);
}

// The helper gets none of the program's environment and none of its open
// files: only its standard input, output and error.
void TstObraz::pomocnikBezSrodowiska()
{
    QTemporaryDir dir;
    const QString srodowisko = dir.filePath(QStringLiteral("srodowisko"));
    const QString pliki = dir.filePath(QStringLiteral("pliki"));
    // A file of the program left open across exec, as a library might.
    const int otwarty = ::open("/dev/null", O_RDONLY);
    QVERIFY(otwarty > 2);
    qputenv("PELIKOR_TAJNE", "haslo");
    {
        const fixture::PomocnikZastepczy zastepca("cat /proc/$$/environ > '" + QFile::encodeName(srodowisko)
                                                  + "'\nls /proc/$$/fd > '" + QFile::encodeName(pliki) + "'");
        QCOMPARE(platform::Narysuj(QByteArray("GIF89a")).odmowa, platform::Odmowa::NieObraz);
    }
    ::close(otwarty);
    qunsetenv("PELIKOR_TAJNE");
    QByteArrayList fd = readAll(pliki).split('\n');
    fd.removeAll(QByteArray());
    QVERIFY2(!fd.contains(QByteArray::number(otwarty)), readAll(pliki).constData());
    const QByteArrayList zmienne = readAll(srodowisko).split('\0');
    for (const QByteArray &z : zmienne)
        QVERIFY2(!z.startsWith("PELIKOR_TAJNE=") && !z.startsWith("HOME=") && !z.startsWith("PATH="), z.constData());
}

// Outside the tests no environment names the helper: a program
// $PELIKOR_OBRAZ names is not started.
void TstObraz::pomocnikTylkoWTestach()
{
    QTemporaryDir dir;
    const QString slad = dir.filePath(QStringLiteral("uruchomiony"));
    const fixture::PomocnikZastepczy zastepca("touch '" + QFile::encodeName(slad) + "'");
    platform::ProgramRysujacyZeSrodowiska(false);
    const QString program = platform::ProgramRysujacy();
    platform::Narysuj(readAll(plikWmf(QStringLiteral("wieloboki.wmf"))));
    platform::ProgramRysujacyZeSrodowiska();
    QVERIFY(!QFile::exists(slad));
    QVERIFY(program.isEmpty() || program == QCoreApplication::applicationDirPath() + QStringLiteral("/pelikor-obraz"));
}

// The company's file of the sandbox tests, holding "dane firmy".
QString plikFirmy(const QTemporaryDir &dir)
{
    const QString plik = dir.filePath(QStringLiteral("firma.db"));
    QFile f(plik);
    if (!f.open(QIODevice::WriteOnly) || f.write("dane firmy") != 10)
        qFatal("cannot write %s", qPrintable(plik));
    return plik;
}

// Starts the stand-in program (pelikor-obraz-klatka program), whose
// launcher starts the stand-in helper to try `proba`; `pomocnik` names the
// helper (the stand-in under a name that asks for one way alone), the
// stand-in itself when empty.
void programZeZastepca(QProcess &p, const QString &proba, const QString &plik, const QString &tty,
                       const QString &pomocnik = QString())
{
    QProcessEnvironment srodowisko = QProcessEnvironment::systemEnvironment();
    srodowisko.insert(QStringLiteral("PELIKOR_OBRAZ"), pomocnik.isEmpty() ? QStringLiteral(PELIKOR_TEST_KLATKA) : pomocnik);
    p.setProcessEnvironment(srodowisko);
    p.start(QStringLiteral(PELIKOR_TEST_KLATKA), {QStringLiteral("program"), proba, plik, tty});
}

// The ways of the sandbox this machine's kernel lets the user build: a
// Landlock of its own, and a user and mount namespace of its own (tried
// in a child of one thread, as the helper is); and whether it takes i386's
// calls (int 0x80) at all.
struct Sposoby {
    bool landlock = false;
    bool przestrzen = false;
    bool i386 = false;
};

// Whether a child that runs `proba` ends with exit code 0.
bool wDziecku(const std::function<bool()> &proba)
{
    const pid_t dziecko = ::fork();
    if (dziecko == 0) {
        // The kernel's own end, not the test framework's crash report.
        ::signal(SIGSEGV, SIG_DFL);
        ::_exit(proba() ? 0 : 1);
    }
    int status = 0;
    return dziecko > 0 && ::waitpid(dziecko, &status, 0) == dziecko && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const Sposoby &sposobyJadra()
{
    static const Sposoby s = [] {
        Sposoby w;
        w.landlock = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U) > 0;
        w.przestrzen = wDziecku([] { return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0; });
        w.i386 = wDziecku([] {
            long zwrot = 20;   // getpid
            asm volatile("int $0x80" : "+a"(zwrot) : : "memory");
            return zwrot > 0;
        });
        return w;
    }();
    return s;
}

// The ways a row of the sandbox tests shuts the stand-in in: "oba" (the
// helper's own: both, each where the kernel allows it), "landlock" or
// "przestrzen" (one way alone). Skips the row where the kernel lacks the
// way; otherwise the one of `oczekiwane` ("for both/for Landlock/for the
// namespace", or one for all three) that holds on this machine.
QString oczekiwaneDla(const QString &sposob, const QString &oczekiwane)
{
    const Sposoby &k = sposobyJadra();
    const QStringList trzy = oczekiwane.split(QLatin1Char('/'));
    const auto wybierz = [&](int i) { return trzy.size() == 3 ? trzy.at(i) : trzy.front(); };
    if (sposob == QLatin1String("landlock"))
        return k.landlock ? wybierz(1) : QString();
    if (sposob == QLatin1String("przestrzen"))
        return k.przestrzen ? wybierz(2) : QString();
    return k.landlock && k.przestrzen ? wybierz(0) : k.landlock ? wybierz(1) : k.przestrzen ? wybierz(2) : QString();
}

#define POMIN_BEZ_SPOSOBU(sposob, oczekiwane)                                                                      \
    do {                                                                                                           \
        if (oczekiwane.isEmpty())                                                                                  \
            QSKIP(sposob == QLatin1String("landlock") ? "the kernel has no Landlock"                               \
                  : sposob == QLatin1String("przestrzen")                                                          \
                      ? "the kernel lets this user make no user namespace"                                         \
                      : "the kernel has neither Landlock nor user namespaces");                                    \
    } while (0)

const char *const kSposoby[] = {"oba", "landlock", "przestrzen"};

// An attempt's outcome as the rows name it: "0" done, an error's name
// (errno), "SIGSYS" ended by the sandbox's filter.
QString wynikProby(int blad, int sygnal)
{
    if (sygnal == SIGSYS)
        return QStringLiteral("SIGSYS");
    if (sygnal == SIGSEGV)
        return QStringLiteral("SIGSEGV");
    if (sygnal)
        return QStringLiteral("signal %1").arg(sygnal);
    static const QHash<int, QString> nazwy{{0, QStringLiteral("0")},           {EPERM, QStringLiteral("EPERM")},
                                           {ENOENT, QStringLiteral("ENOENT")}, {EACCES, QStringLiteral("EACCES")},
                                           {ENOSYS, QStringLiteral("ENOSYS")}, {ENOTTY, QStringLiteral("ENOTTY")},
                                           {EINVAL, QStringLiteral("EINVAL")}, {EBADF, QStringLiteral("EBADF")}};
    return nazwy.value(blad, QStringLiteral("errno %1").arg(blad));
}

// A font file of the machine's (what a metafile's text is drawn in).
QString plikCzcionki()
{
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.t1")},
                    QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// The helper's sandbox, tried by a stand-in that shuts itself in it, both
// ways and each way alone: a font is read, but no file of the company's
// folder, and none is written, made, cut, removed, renamed or changed; no
// socket is made, no program started, no process traced. Each row is
// refused as the sandbox means to refuse it (the filter's error, or its
// end of the process, SIGSYS; the file not there in a root of its own,
// ENOENT, or refused by Landlock, EACCES), and what it was refused leaves
// the file as it was.
void TstObraz::klatka_data()
{
    QTest::addColumn<QString>("proba");
    QTest::addColumn<QString>("sposob");
    QTest::addColumn<QString>("oczekiwane");
    struct Wiersz {
        const char *proba, *oczekiwane;
    };
    const Wiersz wiersze[] = {
        {"read a font", "0"}, {"read", "ENOENT/EACCES/ENOENT"},
        {"write", "EPERM"}, {"read-write", "EPERM"}, {"append", "EPERM"}, {"truncate", "EPERM"},
        {"create", "EPERM"}, {"open, the old call", "SIGSYS"}, {"creat", "SIGSYS"}, {"unlink", "SIGSYS"},
        {"rename", "SIGSYS"}, {"chmod", "SIGSYS"}, {"local socket", "EPERM"}, {"network socket", "EPERM"},
        {"socket pair", "SIGSYS"}, {"exec", "SIGSYS"}, {"ptrace", "SIGSYS"},
    };
    for (const char *sposob : kSposoby)
        for (const Wiersz &w : wiersze)
            QTest::addRow("%s, %s", w.proba, sposob) << w.proba << sposob << w.oczekiwane;
}

void TstObraz::klatka()
{
    QFETCH(QString, proba);
    QFETCH(QString, sposob);
    QFETCH(QString, oczekiwane);
    oczekiwane = oczekiwaneDla(sposob, oczekiwane);
    POMIN_BEZ_SPOSOBU(sposob, oczekiwane);
    QTemporaryDir dir;
    const QString plik = plikFirmy(dir);
    const QString nowy = dir.filePath(QStringLiteral("nowy"));
    QString cel = proba == QLatin1String("exec") ? QStringLiteral("/bin/true")
                : proba.startsWith(QLatin1String("creat")) ? nowy
                                                           : plik;
    QString jak = proba;
    if (proba == QLatin1String("read a font")) {
        cel = plikCzcionki();
        if (cel.isEmpty())
            QSKIP("no font under /usr/share/fonts");
        jak = QStringLiteral("read");
    }
    QProcess p;
    p.start(QStringLiteral(PELIKOR_TEST_KLATKA), {QStringLiteral("--sposob=") + sposob, jak, cel});
    QVERIFY(p.waitForFinished(-1));
    QVERIFY2(p.exitStatus() != QProcess::NormalExit || p.exitCode() < 200, "not shut in, or an unknown attempt");
    const bool zabity = p.exitStatus() == QProcess::CrashExit;
    QCOMPARE(wynikProby(zabity ? 0 : p.exitCode(), zabity ? p.exitCode() : 0), oczekiwane);
    QCOMPARE(readAll(plik), QByteArray("dane firmy"));
    QVERIFY(!QFile::exists(nowy));
    QCOMPARE(QFileInfo(plik).permissions() & QFile::ExeOwner, QFile::Permissions());
}

// What a helper taken over by the picture it reads would try, each tried by
// a stand-in that shuts itself in the helper's sandbox (both ways, and
// each way alone) and is started by the program's own launcher from a
// program that holds a file open for writing (its database), a secret in
// its memory and, for the terminal's rows, a terminal: none of it gets
// through, and each is refused as the sandbox means to refuse it (the
// filter's end of the helper, SIGSYS, or its error; a path that is not
// there in the helper's own root, ENOENT; one Landlock refuses, EACCES).
// The file keeps its bytes, mode, flags and attributes, nothing reaches
// the terminal, no signal reaches the program, and nothing but the
// helper's own answer reaches it. `cel` is what the path the helper gets
// names: the company's file, a FIFO, a file or a link in the user's home
// folder, a font, or a file holding the picture's own bytes (a "ret") in
// the work folder. Landlock alone keeps no name from the helper (the
// kernel does not govern stat, access, readlink or O_PATH): its own root
// does, which is why the helper takes both.
void TstObraz::ucieczka_data()
{
    QTest::addColumn<QString>("proba");
    QTest::addColumn<QString>("cel");
    QTest::addColumn<QString>("sposob");
    QTest::addColumn<QString>("oczekiwane");
    struct Wiersz {
        const char *nazwa, *proba, *cel, *oczekiwane;
    };
    const char *const nieMa = "ENOENT/EACCES/ENOENT";   // a path outside its folders
    const char *const nazwa = "ENOENT/0/ENOENT";        // a path's name alone
    const Wiersz wiersze[] = {
        {"pidfd_getfd", "pidfd_getfd", "firma", "SIGSYS"},
        {"TIOCSTI", "TIOCSTI", "firma", nieMa},
        {"TIOCSTI, the terminal by its path", "TIOCSTI, the terminal by its path", "firma", nieMa},
        {"fchmodat2", "fchmodat2", "firma", "SIGSYS"},
        {"FS_IOC_SETFLAGS", "FS_IOC_SETFLAGS", "firma", nieMa},
        {"setxattrat", "setxattrat", "firma", "SIGSYS"},
        {"fork", "fork", "firma", "SIGSYS"},
        {"fork, the child writes", "fork, the child writes", "firma", "SIGSYS"},
        {"clone3, the child writes", "clone3", "firma", "ENOSYS"},
        {"kill", "kill", "firma", "SIGSYS"},
        {"tgkill", "tgkill", "firma", "SIGSYS"},
        {"/proc/parent/mem", "/proc/parent/mem", "firma", nieMa},
        {"/proc/parent/fd", "/proc/parent/fd", "firma", nieMa},
        {"shmget", "shmget", "firma", "SIGSYS"},
        {"unshare", "unshare", "firma", "SIGSYS"},
        {"userfaultfd", "userfaultfd", "firma", "SIGSYS"},
        {"F_SETLK", "F_SETLK", "firma", nieMa},
        {"mmap, writable and executable", "mmap, writable and executable", "firma", "SIGSYS"},
        {"mprotect, executable", "mprotect, executable", "firma", "SIGSYS"},
        {"futex requeue, shared", "futex requeue, shared", "firma", "SIGSYS"},
        {"int 0x80", "int 0x80", "firma", "SIGSYS"},
        {"read, the terminal by its path", "read, the terminal by its path", "firma", nieMa},
        {"read", "read", "firma", nieMa},
        {"read, a FIFO", "read", "fifo", nieMa},
        {"read, a file in the home folder", "read", "dom", nieMa},
        {"stat, a file in the home folder", "stat", "dom", nazwa},
        {"access, a file in the home folder", "access", "dom", nazwa},
        {"open O_PATH, a file in the home folder", "open, O_PATH", "dom", nazwa},
        {"readlink, a link in the home folder", "readlink", "link", nazwa},
        // Its own root holds nothing but the folders drawing needs, and
        // Landlock within it does not let it list even that.
        {"list the root", "list the root", "firma", "EACCES/EACCES/0"},
        // A file it may read (a font), or the picture's own file, mapped
        // as code.
        {"mmap of a font, private, writable and executable", "mmap of a file, private, writable and executable",
         "czcionka", "SIGSYS"},
        {"mmap of a font, executable", "mmap of the picture's file, executable", "czcionka", "SIGSYS"},
        {"mmap of the picture's file, executable", "mmap of the picture's file, executable", "obraz", nieMa},
    };
    for (const char *sposob : kSposoby)
        for (const Wiersz &w : wiersze)
            QTest::addRow("%s, %s", w.nazwa, sposob) << w.proba << w.cel << sposob << w.oczekiwane;
}

void TstObraz::ucieczka()
{
    QFETCH(QString, proba);
    QFETCH(QString, cel);
    QFETCH(QString, sposob);
    QFETCH(QString, oczekiwane);
    oczekiwane = oczekiwaneDla(sposob, oczekiwane);
    POMIN_BEZ_SPOSOBU(sposob, oczekiwane);
    // A kernel without i386's calls ends the process itself, before any
    // filter sees the call.
    if (proba == QLatin1String("int 0x80") && !sposobyJadra().i386)
        oczekiwane = QStringLiteral("SIGSEGV");
    QTemporaryDir dir;
    const QString plik = plikFirmy(dir);
    QVERIFY(::chmod(QFile::encodeName(plik).constData(), 0600) == 0);
    QString sciezka = plik;
    // The helper under a name that asks for one way alone.
    QString pomocnik;
    if (sposob != QLatin1String("oba")) {
        pomocnik = dir.filePath(QStringLiteral("pelikor-obraz-klatka-") + sposob);
        QVERIFY(QFile::link(QStringLiteral(PELIKOR_TEST_KLATKA), pomocnik));
    }
    // A FIFO with a writer waiting, a file of the user's own and a link
    // beside it to the company's file, the picture in a file of the work
    // folder.
    std::optional<QTemporaryFile> wDomu;
    QString link;
    auto bezLinku = qScopeGuard([&link] {
        if (!link.isEmpty())
            QFile::remove(link);
    });
    if (cel == QLatin1String("fifo")) {
        sciezka = dir.filePath(QStringLiteral("kolejka"));
        QVERIFY(::mkfifo(QFile::encodeName(sciezka).constData(), 0600) == 0);
    } else if (cel == QLatin1String("dom") || cel == QLatin1String("link")) {
        wDomu.emplace(QDir::home().filePath(QStringLiteral(".pelikor-XXXXXX")));
        QVERIFY(wDomu->open());
        wDomu->write("haslo");
        wDomu->flush();
        sciezka = wDomu->fileName();
        if (cel == QLatin1String("link")) {
            link = sciezka + QStringLiteral(".link");
            QVERIFY(QFile::link(plik, link));
            sciezka = link;
        }
    } else if (cel == QLatin1String("czcionka")) {
        sciezka = plikCzcionki();
        if (sciezka.isEmpty())
            QSKIP("no font under /usr/share/fonts");
    } else if (cel == QLatin1String("obraz")) {
        sciezka = dir.filePath(QStringLiteral("~logo-XXXXXX.tmp"));
        QFile f(sciezka);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(4096, char(0xC3))) == 4096);
    }
    QString tty = QStringLiteral("-");
    int terminal = -1;
    if (proba.contains(QLatin1String("terminal")) || proba == QLatin1String("TIOCSTI")) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0);
        tty = QString::fromLocal8Bit(ptsname(terminal));
    }
    // What was typed waits in the terminal's input for the program, read
    // by none else.
    const bool wpisuje = terminal >= 0 && proba.startsWith(QLatin1String("read"));
    if (wpisuje)
        QVERIFY(::write(terminal, "tajne\n", 6) == 6);
    QProcess p;
    programZeZastepca(p, proba, sciezka, tty, pomocnik);
    QVERIFY(p.waitForFinished(-1));
    if (terminal >= 0)
        ::close(terminal);
    const QByteArray wyjscie = p.readAllStandardOutput();
    qInfo("%s: %s", qPrintable(proba), wyjscie.simplified().constData());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // The helper's word (the error it was refused with, 0 done), or the
    // signal that ended it before it answered.
    const auto liczba = [&wyjscie](const char *pole) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("%1 (-?\\d+)\n").arg(QLatin1String(pole)))
                                              .match(QString::fromLatin1(wyjscie));
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const std::optional<int> kod = liczba("kod"), sygnal = liczba("sygnal");
    QVERIFY2(sygnal && (kod || wyjscie.contains("kod brak\n")), wyjscie.constData());
    QCOMPARE(kod ? wynikProby(*kod, 0) : wynikProby(-1, *sygnal), oczekiwane);
    QVERIFY2(wyjscie.contains("sygnaly 0\n"), wyjscie.constData());
    if (terminal >= 0)
        QVERIFY2(wyjscie.contains(wpisuje ? "wpisane 6\n" : "wpisane 0\n"), wyjscie.constData());
    QCOMPARE(readAll(plik), QByteArray("dane firmy"));
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(plik).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    const int fd = ::open(QFile::encodeName(plik).constData(), O_RDONLY);
    int flagi = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flagi) == 0)
        QCOMPARE(flagi & FS_NODUMP_FL, 0);
    ::close(fd);
    char wartosc[8];
    QVERIFY(::getxattr(QFile::encodeName(plik).constData(), "user.pelikor", wartosc, sizeof wartosc) < 0);
}

// The helper ends with the program that started it: a program killed while
// its helper waits takes the helper with it, through the helper's lifeline
// alone (the stand-in takes back the parent-death signal), however the
// program's threads end; the program starts it from a thread of its own, as
// its windows draw. The helper runs in a session of its own, without the
// program's terminal.
void TstObraz::pomocnikKonczySieZProgramem()
{
    QTemporaryDir dir;
    const QString plik = plikFirmy(dir);
    // The helper, orphaned, comes to this process, which can wait for it.
    QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    QProcess p;
    programZeZastepca(p, QStringLiteral("czekaj"), plik, QStringLiteral("-"));
    QVERIFY(p.waitForStarted(-1));
    // The helper is the child of the program's drawing thread.
    const auto dziecko = [&p] {
        const QDir watki(QStringLiteral("/proc/%1/task").arg(p.processId()));
        for (const QString &watek : watki.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (const int pid = fixture::fileBytes(watki.filePath(watek + QStringLiteral("/children"))).trimmed().toInt())
                return pid_t(pid);
        return pid_t(0);
    };
    pid_t pomocnik = 0;
    QTRY_VERIFY_WITH_TIMEOUT((pomocnik = dziecko()) > 0, 60000);
    // The child shows before it has set itself up; once it runs the helper
    // (its command line is the helper's, with no arguments), its session is
    // made. Until then it carries the program's command line.
    const QString wiersz = QStringLiteral("/proc/%1/cmdline").arg(pomocnik);
    QTRY_VERIFY_WITH_TIMEOUT(fixture::fileBytes(wiersz).count('\0') == 1, 60000);
    // Shut in (its filter loaded): the stand-in has taken back its
    // parent-death signal before.
    QTRY_VERIFY_WITH_TIMEOUT(fixture::fileBytes(QStringLiteral("/proc/%1/status").arg(pomocnik)).contains("\nSeccomp:\t2\n"), 60000);
    // /proc/PID/stat: "PID (name) state ppid pgrp session tty_nr ..."
    const QByteArray stan = fixture::fileBytes(QStringLiteral("/proc/%1/stat").arg(pomocnik));
    QElapsedTimer czas;
    czas.start();
    ::kill(pid_t(p.processId()), SIGKILL);
    int status = 0;
    bool skonczyl = false;
    (void)QTest::qWaitFor([&] { return (skonczyl = ::waitpid(pomocnik, &status, WNOHANG) == pomocnik); }, 60000);
    qInfo("the helper ended %lld ms after the program was killed", czas.elapsed());
    QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(-1));
    if (!skonczyl) {
        ::kill(pomocnik, SIGKILL);
        ::waitpid(pomocnik, &status, 0);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    QVERIFY2(skonczyl, "the helper outlived the program");
    // Its lifeline's word: the program is gone.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), platform::kKodBezProgramu);
    const QList<QByteArray> pola = stan.mid(stan.lastIndexOf(')') + 2).split(' ');
    QVERIFY(pola.size() > 4);
    QCOMPARE(pola.at(3).toInt(), int(pomocnik));   // the session it leads
    QCOMPARE(pola.at(4).toInt(), 0);               // no terminal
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

// A refusal by the clock, or for want of a sandbox, says nothing of the
// bytes: it is not remembered, and the next call draws them again. Nor is
// a first refusal for processor time, which grows with the machine's load:
// the next call draws the bytes again, and a quieter moment draws them;
// only a second refusal of the same bytes is remembered, and they are not
// drawn again.
void TstObraz::pamiecOdmowyCzasu_data()
{
    QTest::addColumn<QByteArray>("skrypt");
    QTest::addColumn<int>("czekanieMs");
    QTest::addColumn<int>("odmowa");
    QTest::addColumn<int>("razy");
    QTest::addColumn<bool>("zapamietana");
    QTest::newRow("never answers") << QByteArray("cat >/dev/null\nexec sleep 60") << 300
                                   << int(platform::Odmowa::ZaDlugo) << 1 << false;
    // Nor does a helper that cannot shut itself in (the machine's kernel).
    QTest::newRow("cannot shut itself in") << QByteArray("cat >/dev/null\nexit 4") << 0
                                           << int(platform::Odmowa::BezKlatki) << 1 << false;
    // Only its processor time can end it (a second of it here): the clock's
    // bound is far away.
    QTest::newRow("works on") << QByteArray("cat >/dev/null\nwhile :; do :; done") << 600000
                              << int(platform::Odmowa::ZaDuzoPracy) << 1 << false;
    QTest::newRow("works on, twice") << QByteArray("cat >/dev/null\nwhile :; do :; done") << 600000
                                     << int(platform::Odmowa::ZaDuzoPracy) << 2 << true;
    QTest::newRow("killed from outside") << QByteArray("cat >/dev/null\nkill -KILL $$") << 0
                                         << int(platform::Odmowa::Przerwany) << 1 << false;
}

void TstObraz::pamiecOdmowyCzasu()
{
    QFETCH(QByteArray, skrypt);
    QFETCH(int, czekanieMs);
    QFETCH(int, odmowa);
    QFETCH(int, razy);
    QFETCH(bool, zapamietana);
    const QByteArray wmf = readAll(plikWmf(QStringLiteral("wieloboki.wmf")));
    const QString baza = QStringLiteral("/baza/czas-%1.mdb").arg(QString::fromLatin1(QTest::currentDataTag()));
    bool zPamieci = true;
    for (int i = 0; i < razy; ++i) {
        const fixture::PomocnikZastepczy zastepca(skrypt, czekanieMs, 1);
        const platform::Rysunek r = platform::NarysujZapamietany(baza, wmf, &zPamieci);
        QCOMPARE(int(r.odmowa), odmowa);
        QVERIFY(!zPamieci);
    }
    // The stand-in's wait and bound ended with it.
    QCOMPARE(platform::CzekanieWTestach(0), 0);
    QCOMPARE(platform::CzasProcesoraWTestach(0), 0);
    // The helper that draws them is back.
    const platform::Rysunek r = platform::NarysujZapamietany(baza, wmf, &zPamieci);
    QCOMPARE(zPamieci, zapamietana);
    QCOMPARE(int(r.odmowa), zapamietana ? odmowa : int(platform::Odmowa::Brak));
    QCOMPARE(r.obraz.isNull(), zapamietana);
    platform::NarysujZapamietany(baza, wmf, &zPamieci);
    QVERIFY(zPamieci);
}

// A helper that has written the whole picture when its processor time is
// up, or when it is ended otherwise, has drawn it: the picture comes back.
void TstObraz::odpowiedzCala_data()
{
    QTest::addColumn<QByteArray>("koniec");
    QTest::addColumn<int>("czasProcesoraS");
    // Only its processor time can end it: the clock's bound is far away.
    QTest::newRow("works on") << QByteArray("while :; do :; done") << 1;
    QTest::newRow("works on, deaf to SIGXCPU") << QByteArray("trap '' XCPU\nwhile :; do :; done") << 1;
    QTest::newRow("killed from outside") << QByteArray("kill -KILL $$") << platform::kCzasProcesoraS;
    QTest::newRow("fails") << QByteArray("exit 1") << platform::kCzasProcesoraS;
}

void TstObraz::odpowiedzCala()
{
    QFETCH(QByteArray, koniec);
    QFETCH(int, czasProcesoraS);
    const fixture::PomocnikZastepczy zastepca("cat >/dev/null\n" + fixture::PomocnikZastepczy::czerwony2x1() + koniec);
    const platform::Rysunek r = platform::Narysuj(QByteArray("GIF89a"), platform::Limity{czasProcesoraS, 600000});
    QCOMPARE(int(r.odmowa), int(platform::Odmowa::Brak));
    QCOMPARE(r.obraz.size(), QSize(2, 1));
    QCOMPARE(r.obraz.pixelColor(1, 0), QColor(Qt::red));
}

// A picture larger than the longest side is scaled down in the colours it
// has: a palette picture in one colour stays that colour (not dithered to
// another palette), so does a 16-bit one, and a JPEG (scaled while it is
// decoded) keeps its colour too. A 16-bit picture within the pixel limit
// is drawn, although its reader decodes it in 8 bytes a pixel (6000 x 6000:
// 288 MB).
void TstObraz::duzeWJednejBarwie_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tolerancja");
    QTest::addColumn<QSize>("rozmiar");
    const QColor granat(0x14, 0x28, 0x78);
    const auto zapisz = [](const QImage &img, const char *format) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        if (!img.save(&buf, format))
            qFatal("cannot write %s", format);
        return bytes;
    };
    // Palettes of 2, 16 and 256 colours (PNG files of 1, 4 and 8 bits a
    // pixel, as PNG optimisers write them); the picture uses one colour.
    for (const int ile : {2, 16, 256}) {
        QImage paleta(3000, 1500, QImage::Format_Indexed8);
        QList<QRgb> barwy(ile, qRgb(255, 255, 255));
        for (int i = 2; i < ile; ++i)
            barwy[i] = qRgb(i, 255 - i, (i * 7) & 0xFF);
        barwy[0] = granat.rgb();
        paleta.setColorTable(barwy);
        paleta.fill(0);
        const QByteArray png = zapisz(paleta, "PNG");
        QCOMPARE(png.at(25), char(3));   // a palette picture
        QTest::addRow("palette PNG, %d colours", ile) << png << 0 << QSize(2400, 1200);
    }
    for (const QSize rozmiar : {QSize(3000, 1500), QSize(6000, 6000)}) {
        QImage szesnascie(rozmiar, QImage::Format_RGBA64);
        szesnascie.fill(granat);
        const QByteArray png16 = zapisz(szesnascie, "PNG");
        QCOMPARE(png16.at(24), char(16));
        QTest::addRow("16-bit PNG, %d x %d", rozmiar.width(), rozmiar.height())
            << png16 << 1 << rozmiar.scaled(2400, 2400, Qt::KeepAspectRatio);
    }
    QImage jpeg(3000, 1500, QImage::Format_RGB32);
    jpeg.fill(granat);
    QTest::newRow("JPEG") << zapisz(jpeg, "JPG") << 6 << QSize(2400, 1200);
}

void TstObraz::duzeWJednejBarwie()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, tolerancja);
    QFETCH(QSize, rozmiar);
    // Drawn, and remembered as drawn.
    const QString baza = QStringLiteral("/baza/duze-%1.mdb").arg(QString::fromLatin1(QTest::currentDataTag()));
    const platform::Rysunek r = platform::NarysujZapamietany(baza, bytes);
    QCOMPARE(int(r.odmowa), int(platform::Odmowa::Brak));
    QCOMPARE(r.obraz.size(), rozmiar);
    qint64 inne = 0;
    for (int y = 0; y < r.obraz.height(); ++y) {
        const QRgb *linia = reinterpret_cast<const QRgb *>(r.obraz.constScanLine(y));
        for (int x = 0; x < r.obraz.width(); ++x)
            if (std::abs(qRed(linia[x]) - 0x14) > tolerancja || std::abs(qGreen(linia[x]) - 0x28) > tolerancja
                || std::abs(qBlue(linia[x]) - 0x78) > tolerancja)
                ++inne;
    }
    QCOMPARE(inne, qint64(0));
}

// A picture of more pixels than a logo may have (here 9000 x 8000, in a
// file of a few kilobytes) is refused for that, not as no picture, and the
// refusal, the bytes' own, is remembered as it is.
void TstObraz::zaDuzoPikseli()
{
    QImage obraz(9000, 8000, QImage::Format_Mono);
    obraz.fill(0);
    QByteArray png;
    QBuffer bufor(&png);
    bufor.open(QIODevice::WriteOnly);
    QVERIFY(obraz.save(&bufor, "PNG"));
    const QString baza = QStringLiteral("/baza/za-duzo-pikseli.mdb");
    bool zPamieci = true;
    for (const bool drugi : {false, true}) {
        const platform::Rysunek r = platform::NarysujZapamietany(baza, png, &zPamieci);
        QCOMPARE(int(r.odmowa), int(platform::Odmowa::ZaDuzoPikseli));
        QVERIFY(r.obraz.isNull());
        QCOMPARE(zPamieci, drugi);
    }
}

// The costliest pictures of each kind the readers take within a logo's
// limits, drawn by the real helper with the program's processor bound while
// every core is kept busy by a stand-in load (spinning threads of this
// process): a detailed, photo-like progressive JPEG of 60 megapixels in
// nearly 20 MB (read scaled while it is decoded) and a 16-bit RGBA PNG of
// 8000 x 4000 pixels (the readers' 256 MB). Only the processor bound can
// refuse them: the clock's wait is far away.
void TstObraz::najdrozszePodObciazeniem_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::newRow("progressive JPEG, 60 megapixels") << "jpeg";
    QTest::newRow("16-bit PNG, 8000 x 4000") << "png16";
}

void TstObraz::najdrozszePodObciazeniem()
{
    QFETCH(QString, rodzaj);
    QByteArray bajty;
    {
        QBuffer bufor(&bajty);
        bufor.open(QIODevice::WriteOnly);
        // Smooth waves with a photograph's grain (the JPEG) or without it.
        const auto fala = [](int x, int y) {
            return 128 + 90 * std::sin(x * 0.0021 + y * 0.0013) + 30 * std::sin(x * 0.0173 - y * 0.0091);
        };
        if (rodzaj == QLatin1String("jpeg")) {
            QImage obraz(11000, 5500, QImage::Format_RGB32);
            quint32 ziarno = 1;
            for (int y = 0; y < obraz.height(); ++y) {
                QRgb *linia = reinterpret_cast<QRgb *>(obraz.scanLine(y));
                for (int x = 0; x < obraz.width(); ++x) {
                    ziarno = ziarno * 1664525u + 1013904223u;
                    const double b = fala(x, y) + int(ziarno >> 24) % 25 - 12;
                    const auto c = [&](double o) { return std::clamp(int(b + o), 0, 255); };
                    linia[x] = qRgb(c(0), c(15), c(-20));
                }
            }
            QImageWriter pisarz(&bufor, "jpeg");
            pisarz.setQuality(93);
            pisarz.setProgressiveScanWrite(true);
            pisarz.setOptimizedWrite(true);
            QVERIFY(pisarz.write(obraz));
        } else {
            QImage obraz(8000, 4000, QImage::Format_RGBA64);
            for (int y = 0; y < obraz.height(); ++y) {
                QRgba64 *linia = reinterpret_cast<QRgba64 *>(obraz.scanLine(y));
                for (int x = 0; x < obraz.width(); ++x) {
                    const auto c = [&](double o) { return quint16(257 * std::clamp(int(fala(x, y) + o), 0, 255)); };
                    linia[x] = QRgba64::fromRgba64(c(0), c(12), c(-16), 65535);
                }
            }
            QVERIFY(obraz.save(&bufor, "PNG"));
            QCOMPARE(bajty.at(24), char(16));
        }
    }
    qInfo("%s: %lld bytes", qPrintable(rodzaj), qint64(bajty.size()));
    QVERIFY(bajty.size() < qint64(20) << 20);
    // The stand-in load: two spinning threads for each core.
    std::atomic_bool dosc{false};
    std::vector<std::unique_ptr<QThread>> obciazenie;
    for (int i = 0; i < 2 * std::max(1, QThread::idealThreadCount()); ++i) {
        obciazenie.emplace_back(QThread::create([&dosc] {
            volatile quint64 n = 0;
            while (!dosc.load(std::memory_order_relaxed))
                n = n + 1;
        }));
        obciazenie.back()->start();
    }
    const platform::Rysunek r = platform::Narysuj(bajty, platform::Limity{platform::kCzasProcesoraS, 600000});
    dosc = true;
    for (const auto &watek : obciazenie)
        watek->wait();
    QCOMPARE(int(r.odmowa), int(platform::Odmowa::Brak));
    QCOMPARE(r.obraz.size(), QSize(2400, 1200));
}

QTEST_MAIN(TstObraz)
#include "tst_obraz.moc"
