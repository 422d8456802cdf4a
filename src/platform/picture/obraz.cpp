#include "platform/picture/obraz.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace platform {

namespace {

constexpr quint32 kKluczPlaceable = 0x9AC6CDD7;
constexpr qsizetype kPlaceable = 22;        // the placeable header's bytes
constexpr qsizetype kNaglowekWmf = 18;      // the metafile header's bytes

quint16 slowo(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 podwojne(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Where the metafile header begins (0, or 22 after a placeable header);
// -1 when `bytes` hold no metafile header there.
qsizetype poczatekWmf(const QByteArray &bytes)
{
    qsizetype at = 0;
    if (bytes.size() >= 4 && podwojne(bytes, 0) == kKluczPlaceable)
        at = kPlaceable;
    if (bytes.size() < at + kNaglowekWmf)
        return -1;
    const quint16 typ = slowo(bytes, at);            // 1 in memory, 2 on disk
    const quint16 rozmiar = slowo(bytes, at + 2);    // the header's size in words: 9
    const quint16 wersja = slowo(bytes, at + 4);     // 0x0100 or 0x0300
    if ((typ != 1 && typ != 2) || rozmiar != 9 || (wersja != 0x0100 && wersja != 0x0300))
        return -1;
    return at;
}

// The metafile drawn by libwmf's GD layer into a picture whose longer side
// is kWmfBok pixels, on white; null when libwmf cannot read it.
QImage wmfNarysuj(const QByteArray &bytes)
{
    wmfAPI *api = nullptr;
    wmfAPI_Options opcje{};
    opcje.function = wmf_gd_function;
    // Damaged records are skipped as far as the library can; its own
    // messages stay off the standard error stream.
    const unsigned long flagi = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flagi, &opcje) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QImage obraz;
    QByteArray dane = bytes;   // libwmf reads from memory it may not change, but takes no const pointer
    wmf_gd_t *gd = WMF_GD_GetData(api);
    gd->type = wmf_gd_image;
    wmfD_Rect ramka{};
    unsigned int szer = 0, wys = 0;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char *>(dane.data()), long(dane.size())) == wmf_E_None) {
        if (wmf_scan(api, 0, &ramka) == wmf_E_None
            && wmf_display_size(api, &szer, &wys, 96, 96) == wmf_E_None && szer > 0 && wys > 0) {
            const double skala = double(kWmfBok) / double(std::max(szer, wys));
            gd->bbox = ramka;
            gd->width = std::max(1u, unsigned(std::lround(szer * skala)));
            gd->height = std::max(1u, unsigned(std::lround(wys * skala)));
            if (wmf_play(api, 0, &ramka) == wmf_E_None && gd->gd_image) {
                if (const int *piksele = wmf_gd_image_pixels(gd->gd_image)) {
                    // GD's true colour: 7 bits of transparency (0 opaque),
                    // then red, green and blue; laid on white, as the
                    // metafile's page would be printed.
                    obraz = QImage(int(gd->width), int(gd->height), QImage::Format_RGB32);
                    for (int y = 0; y < obraz.height(); ++y) {
                        QRgb *wiersz = reinterpret_cast<QRgb *>(obraz.scanLine(y));
                        for (int x = 0; x < obraz.width(); ++x) {
                            const quint32 p = quint32(*piksele++);
                            const int a = 255 - int((p >> 24) & 0x7F) * 255 / 127;
                            auto kanal = [a](quint32 c) { return (int(c & 0xFF) * a + 255 * (255 - a)) / 255; };
                            wiersz[x] = qRgb(kanal(p >> 16), kanal(p >> 8), kanal(p));
                        }
                    }
                }
            }
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return obraz;
}

} // namespace

qint64 WmfDlugosc(const QByteArray &bytes)
{
    const qsizetype at = poczatekWmf(bytes);
    if (at < 0)
        return 0;
    return qint64(at) + qint64(podwojne(bytes, at + 6)) * 2;
}

QImage ObrazZDanych(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    if (poczatekWmf(bytes) >= 0)
        return wmfNarysuj(bytes);
    return QImage::fromData(bytes);
}

QImage ObrazZPliku(const QString &path)
{
    QFile plik(path);
    if (path.isEmpty() || !plik.open(QIODevice::ReadOnly))
        return {};
    return ObrazZDanych(plik.readAll());
}

} // namespace platform
