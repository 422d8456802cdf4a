#pragma once

// Pictures from their bytes, as the program's logo and every other stored
// picture are read: the format is recognised by the content, not by a file
// name. Qt's image readers take PNG, JPEG, GIF, BMP, ICO and the like;
// Windows metafiles (WMF, with or without the 22-byte placeable header) are
// drawn by libwmf into a picture of their own shape:
//
//     const QImage logo = platform::ObrazZDanych(bytes);      // null: not a picture
//     const QImage plik = platform::ObrazZPliku(path);
//
// A metafile is drawn on white, its longer side kWmfBok pixels, so that
// a logo prints sharp at 600 dpi in a box of about two inches.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

inline constexpr int kWmfBok = 1200;

// The picture held in `bytes`; null when they hold none that can be read.
QImage ObrazZDanych(const QByteArray &bytes);
// The picture of a file; null when it cannot be read or holds no picture.
QImage ObrazZPliku(const QString &path);

// The length in bytes of the Windows metafile that `bytes` begin with, as
// its headers give it (the placeable header and the metafile's size in
// 16-bit words); 0 when `bytes` do not begin with a metafile header.
qint64 WmfDlugosc(const QByteArray &bytes);

} // namespace platform
