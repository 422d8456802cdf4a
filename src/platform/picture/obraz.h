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
// draws it in a process of its own and hands back the pixels. The helper
// gets no environment of the program and none of its open files beyond its
// pipes and its lifeline, gets the picture only on its standard input
// (no file of it is written), runs in a session of its own without the
// program's terminal, ends with the program (its lifeline closes),
// may use kCzasProcesoraS of processor time and a bounded address space,
// and draws in a sandbox the kernel holds it in (it can open only what
// drawing needs, for reading, and call only what drawing needs:
// rysownik/klatka.h). From the first helper on
// the program cannot be traced, nor its memory or files taken, by its
// user's other processes. A helper that cannot shut itself in draws nothing
// (BezKlatki). A picture that makes the
// helper fail or crash is no picture; one that takes it more processor time
// asks more work than a picture may (ZaDuzoPracy). Both are the bytes' own
// doing; a helper killed from outside before its processor time was up
// (the out-of-memory killer, kill -9, the session's end) is not
// (Przerwany). A whole answer counts however the helper ended after it
// was written. The wall time the helper takes does not count, so a busy machine
// does not refuse an ordinary picture: only a helper that waits instead of
// working is stopped by the clock, after kCzekanieMs (ZaDlugo), which says
// nothing of the bytes. While the program waits its windows are painted
// and its timers run; what the user types or clicks meanwhile waits until
// the picture is there.
//
// A metafile is drawn on white, its longer side kWmfBok pixels, so that
// a logo prints sharp at 600 dpi in a box of about two inches; a larger
// picture of another format comes back with its longer side 2400 pixels,
// and one with transparent parts comes back laid on white, as it prints.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QObject;

namespace platform {

inline constexpr int kWmfBok = 1200;
// The most pixels a raster picture may have, in megapixels of 2^20 pixels
// (8000 x 8000 fits): 256 MB in 32 bits, the helper's bound whatever the
// file's format. A picture with more is not drawn (ZaDuzoPikseli).
inline constexpr int kNajwiecejMegapikseli = 64;
// The processor time the helper may use for one picture (its start
// included), in whole seconds. The costliest ordinary logos the readers
// take (a detailed progressive JPEG of 60 megapixels in nearly 20 MB, a
// 16-bit RGBA PNG of 8000 x 4000 pixels, the readers' 256 MB, 60-megapixel
// palette PNG) took up to 7.6 s at load 20-35 and 4.8 s at load 40 on 8
// cores, and up to 10.2 s where the program was timed at load 40: the
// processor time grows with the machine's load (shared caches and cores),
// and the bound is twice the most seen.
inline constexpr int kCzasProcesoraS = 20;
// The longest wall-clock wait for the helper's answer, in milliseconds:
// long enough for the helper to use its whole processor time on a machine
// whose every core is shared six ways, so that a picture refused for its
// work is told apart from one the machine had no time for.
inline constexpr int kCzekanieMs = 120000;

// Why a picture was not drawn.
enum class Odmowa {
    Brak,           // drawn
    NieObraz,       // the bytes hold no picture the helper can draw, or it failed on them
    ZaDlugo,        // the helper did not answer within its wall-clock wait: the machine's doing, not the bytes'
    BrakProgramu,   // the helper program is missing or does not start
    ZaDuzy,         // longer than the picture may be: not read, not drawn
    ZaDuzoPracy,    // the helper used up its processor time on the bytes
    Przerwany,      // the helper was killed from outside (out of memory, kill -9, the session's end): not the bytes'
    BezKlatki,      // the helper could not shut itself in its sandbox (the kernel's or libseccomp's doing): nothing drawn
    ZaDuzoPikseli,  // a picture of more pixels than kNajwiecejMegapikseli: not drawn
};

// The helper's exit code when it cannot shut itself in (it reads nothing).
inline constexpr int kKodBezKlatki = 4;
// The helper's exit code when its lifeline closed: the program is gone.
inline constexpr int kKodBezProgramu = 5;
// The helper's exit code for a picture of more pixels than it may have.
inline constexpr int kKodZaDuzoPikseli = 6;
// In the helper: the descriptor of its lifeline, the reading end of a pipe
// whose other end only the program holds while it waits for the picture
// (rysownik/klatka.h); -1 when it was started without one.
int LinaPomocnika();

struct Rysunek {
    QImage obraz;                        // null unless drawn
    Odmowa odmowa = Odmowa::NieObraz;
    int sygnal = 0;                      // the signal that ended the helper; 0 when none did
};

// The helper's bounds: kCzasProcesoraS and kCzekanieMs, or others for a
// test's stand-in helper.
struct Limity {
    int czasProcesoraS = 0;   // 0: the default bound (kCzasProcesoraS, see CzasProcesoraWTestach)
    int czekanieMs = 0;   // 0: the default wait (kCzekanieMs, see CzekanieWTestach)
};

// The picture held in `bytes`, drawn by the helper (see above).
Rysunek Narysuj(const QByteArray &bytes, const Limity &limity = {});
// The picture held in `bytes`; null when they hold none that can be drawn.
QImage ObrazZDanych(const QByteArray &bytes);
// The picture of a file; null when it cannot be read or holds no picture.
QImage ObrazZPliku(const QString &path);

// The drawing of `bytes` remembered for `wlasciciel` (a database's path):
// drawn at the first call and handed back from memory while the same bytes
// are asked for, a refusal that the bytes earn included; each owner keeps
// its latest picture. A refusal for the processor time the bytes ask
// (ZaDuzoPracy), which grows with the machine's load, is remembered only
// when it is the second for the same bytes: after the first the next call
// draws again, so that a quieter moment can draw them. One for bytes that
// hold no picture, or one of too many pixels, is remembered at once; a picture not drawn within the
// wall-clock wait (ZaDlugo: the machine, not
// the bytes), one whose helper was killed from outside (Przerwany) or one
// not drawn for want of the helper or of its sandbox is not: the next call
// draws again.
// `zPamieci` tells whether it came from memory.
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

// The helper program: "pelikor-obraz" beside the running program; empty
// when there is none. In the tests (ProgramRysujacyZeSrodowiska) the
// program $PELIKOR_OBRAZ names when it is an executable file.
QString ProgramRysujacy();
// For the tests only, which draw with the helper of their build folder or a
// stand-in for it: lets $PELIKOR_OBRAZ name the helper. The program never
// calls it, so no environment it is started with chooses what draws.
void ProgramRysujacyZeSrodowiska(bool tak = true);
// For the tests only, whose stand-in helpers may never answer: the
// wall-clock wait of drawings that name none in their Limity, in
// milliseconds (0: kCzekanieMs again). Hands back the wait it replaces.
// The program never calls it.
int CzekanieWTestach(int ms);
// For the tests only, whose stand-in helpers work on until their processor
// time is up: the processor bound of drawings that name none in their
// Limity, in seconds (0: kCzasProcesoraS again), so that such a stand-in
// needs a second, not the program's bound. Hands back the bound it
// replaces. The program never calls it.
int CzasProcesoraWTestach(int s);

// The length in bytes of the Windows metafile that `bytes` begin with, as
// its headers give it (the placeable header and the metafile's size in
// 16-bit words); 0 when `bytes` do not begin with a metafile header.
qint64 WmfDlugosc(const QByteArray &bytes);

} // namespace platform
