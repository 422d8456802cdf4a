#include "platform/picture/rysownik/rysuj.h"

#include "platform/picture/obraz.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace platform::rysownik {

namespace {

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

// A picture Qt's readers know, read with their allocation limit and,
// when larger than kNajdluzszyBok, scaled down to it.
QImage rasterNarysuj(const QByteArray &bytes)
{
    QByteArray dane = bytes;
    QBuffer bufor(&dane);
    bufor.open(QIODevice::ReadOnly);
    QImageReader czytnik(&bufor);
    czytnik.setAutoTransform(true);
    const QSize rozmiar = czytnik.size();
    if (rozmiar.isValid() && std::max(rozmiar.width(), rozmiar.height()) > kNajdluzszyBok
        && czytnik.supportsOption(QImageIOHandler::ScaledSize))
        czytnik.setScaledSize(rozmiar.scaled(kNajdluzszyBok, kNajdluzszyBok, Qt::KeepAspectRatio));
    QImage obraz = czytnik.read();
    if (obraz.isNull())
        return {};
    if (std::max(obraz.width(), obraz.height()) > kNajdluzszyBok)
        obraz = obraz.scaled(kNajdluzszyBok, kNajdluzszyBok, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return obraz;
}

} // namespace

QImage Narysuj(const QByteArray &bytes)
{
    QImageReader::setAllocationLimit(kLimitCzytnikaMb);
    if (bytes.isEmpty())
        return {};
    if (WmfDlugosc(bytes) > 0)
        return wmfNarysuj(bytes);
    return rasterNarysuj(bytes);
}

} // namespace platform::rysownik
