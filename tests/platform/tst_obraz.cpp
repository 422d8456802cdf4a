// Pictures read from their bytes: Windows metafiles (placeable WMF files of
// the kinds logos are made of: polygons, text, an embedded bitmap) drawn
// through libwmf, the formats Qt reads, and bytes that hold no picture.

#include "platform/picture/obraz.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

namespace {

QString fixture(const QString &name)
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
    void wmf_data();
    void wmf();
    void bezObrazu_data();
    void bezObrazu();
    void formatyQt();
};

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
    const QByteArray bytes = readAll(fixture(plik));
    QCOMPARE(platform::WmfDlugosc(bytes), qint64(bytes.size()));
    for (const QImage &img : {platform::ObrazZPliku(fixture(plik)), platform::ObrazZDanych(bytes),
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
    const QByteArray wmf = readAll(fixture(QStringLiteral("wieloboki.wmf")));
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

QTEST_MAIN(TstObraz)
#include "tst_obraz.moc"
