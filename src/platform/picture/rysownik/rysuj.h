#pragma once

// The drawing itself, done only in the helper program pelikor-obraz (never
// in the program, whose pictures come from others): Qt's image readers for
// PNG, JPEG, GIF, BMP, ICO and the like, and libwmf for Windows metafiles
// (with or without the 22-byte placeable header), drawn into a picture of
// their own shape, its longer side kWmfBok pixels, on white. A picture
// with transparent parts is laid on white too.

#include <QByteArray>
#include <QImage>

namespace platform::rysownik {

// The longest side of a picture handed back: a larger raster picture is
// scaled down to it (a logo prints in a box of about two inches).
inline constexpr int kNajdluzszyBok = 2400;
// The pixel limit of a raster picture, in megabytes: no more pixels than
// this holds in 32 bits (64 megapixels, 8000 x 8000), whatever its format.
// A reader may decode it in its own depth, up to twice this (a 16-bit
// picture's 8 bytes a pixel).
inline constexpr int kLimitCzytnikaMb = 256;

// The picture held in `bytes`; null when they hold none that can be drawn.
QImage Narysuj(const QByteArray &bytes);

} // namespace platform::rysownik
