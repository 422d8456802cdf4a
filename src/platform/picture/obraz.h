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
// A picture comes from others (the company database, a file the user picks),
// so it is never drawn in the program: the helper program pelikor-obraz
// draws it in a process of its own, with limits on its processor time and
// memory, and hands back the pixels. A picture the helper has not drawn
// within kRysowanieMs, or that makes it fail or crash, is no picture. While
// the program waits its windows are painted and its timers run; what the
// user types or clicks meanwhile waits until the picture is there.
//
// A metafile is drawn on white, its longer side kWmfBok pixels, so that
// a logo prints sharp at 600 dpi in a box of about two inches; a larger
// picture of another format comes back with its longer side 2400 pixels.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QObject;

namespace platform {

inline constexpr int kWmfBok = 1200;
// The longest wait for the helper's picture, in milliseconds.
inline constexpr int kRysowanieMs = 2000;

// Why a picture was not drawn.
enum class Odmowa {
    Brak,           // drawn
    NieObraz,       // the bytes hold no picture the helper can draw, or it failed on them
    ZaDlugo,        // not drawn within kRysowanieMs (the helper was stopped)
    BrakProgramu,   // the helper program is missing or does not start
    ZaDuzy,         // longer than the picture may be: not read, not drawn
};

struct Rysunek {
    QImage obraz;                        // null unless drawn
    Odmowa odmowa = Odmowa::NieObraz;
};

// The picture held in `bytes`, drawn by the helper (see above).
Rysunek Narysuj(const QByteArray &bytes);
// The picture held in `bytes`; null when they hold none that can be drawn.
QImage ObrazZDanych(const QByteArray &bytes);
// The picture of a file; null when it cannot be read or holds no picture.
QImage ObrazZPliku(const QString &path);

// The drawing of `bytes` remembered for `wlasciciel` (a database's path):
// drawn at the first call and handed back from memory while the same bytes
// are asked for, a refusal that the bytes earn included; each owner keeps
// its latest picture. A picture not drawn in time (ZaDlugo: a busy
// machine, not the bytes) or for want of the helper is not remembered: the
// next call draws again. `zPamieci` tells whether it came from memory.
// Safe to call from any thread.
Rysunek NarysujZapamietany(const QString &wlasciciel, const QByteArray &bytes, bool *zPamieci = nullptr);

// Runs `rysuj` (the reading, copying and drawing of a picture) in a thread
// of its own and hands its picture to `gotowe` in the thread of `odbiorca`,
// through that thread's event loop; nothing is handed over once `odbiorca`
// is gone. The window that waits stays live meanwhile:
//
//     platform::RysujWTle(this, [bytes] { return platform::Narysuj(bytes); },
//                         [this](const platform::Rysunek &r) { pokaz(r); });
void RysujWTle(QObject *odbiorca, std::function<Rysunek()> rysuj, std::function<void(const Rysunek &)> gotowe);
// The same, waited for: in the program's main thread its windows are
// painted and its timers run meanwhile, and what the user types or clicks
// waits until the picture is there; in another thread `rysuj` simply runs.
Rysunek RysujIZaczekaj(const std::function<Rysunek()> &rysuj);

// The helper program: $PELIKOR_OBRAZ when it names an executable file (the
// tests' build folder), else "pelikor-obraz" beside the running program;
// empty when there is none.
QString ProgramRysujacy();

// The length in bytes of the Windows metafile that `bytes` begin with, as
// its headers give it (the placeable header and the metafile's size in
// 16-bit words); 0 when `bytes` do not begin with a metafile header.
qint64 WmfDlugosc(const QByteArray &bytes);

} // namespace platform
