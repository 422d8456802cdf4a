#pragma once

// The drawing itself, done only in the helper program pelikor-obraz (never
// in the program, whose pictures come from others): Qt's image readers for
// PNG, JPEG, GIF, BMP, ICO and the like, and libwmf for Windows metafiles
// (with or without the 22-byte placeable header), drawn into a picture of
// their own shape, its longer side kWmfBok pixels, on white. A picture
// with transparent parts is laid on white too.

#include "platform/picture/obraz.h"

#include <QByteArray>
#include <QImage>

namespace platform::rysownik {

// The longest side of a picture handed back: a larger raster picture is
// scaled down to it (a logo prints in a box of about two inches).
inline constexpr int kNajdluzszyBok = 2400;
// The pixel limit of a raster picture, in megabytes: no more pixels than
// this holds in 32 bits (platform::kNajwiecejMegapikseli), whatever its
// format. A reader may decode it in its own depth, up to twice this (a
// 16-bit picture's 8 bytes a pixel).
inline constexpr int kLimitCzytnikaMb = platform::kNajwiecejMegapikseli * 4;

// The picture held in `bytes`; null when they hold none that can be drawn,
// and then `zaDuzo` (when given) tells whether they hold a picture of more
// pixels than the limit.
QImage Narysuj(const QByteArray &bytes, bool *zaDuzo = nullptr);

} // namespace platform::rysownik
