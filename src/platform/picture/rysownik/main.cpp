// pelikor-obraz: draws one picture for the program, so that a picture
// library that loops or fails on a damaged or hostile picture can only end
// this process. The picture's bytes come on the standard input; on success
// the standard output gets "PKOB", the width and the height (32-bit, in the
// machine's order) and the pixels (QImage::Format_RGB32, line after line)
// and the exit code is 0; a picture that cannot be drawn ends with 1 and
// no output, and 4 (platform::kKodBezKlatki) means the sandbox could not be
// set up (nothing is read then), 5 (kKodBezProgramu) that the program
// ended meanwhile, 6 (kKodZaDuzoPikseli) that the picture has more pixels
// than it may. The program (platform::Narysuj) starts it with no
// environment of its own, a lifeline, and bounds on its processor time and
// memory.

#include "platform/picture/obraz.h"
#include "platform/picture/rysownik/klatka.h"
#include "platform/picture/rysownik/rysuj.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>
#include <unistd.h>

namespace {

// Every plugin a drawing may need, loaded before the helper shuts itself
// in: once in, no code is mapped any more (rysownik/klatka.h). The
// offscreen display, whose fonts draw a metafile's text, comes with the
// application; each image reader's plugin with a reader asked for its
// format.
void zaladujWtyczki()
{
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        QBuffer pusty;
        pusty.open(QIODevice::ReadOnly);
        QImageReader czytnik(&pusty, format);
        (void)czytnik.canRead();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    zaladujWtyczki();
    // Shut in before a byte of the picture is read.
    if (!platform::rysownik::Zamknij(platform::LinaPomocnika()))
        return platform::kKodBezKlatki;
    QFile wejscie;
    if (!wejscie.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray bajty = wejscie.readAll();
    bool zaDuzo = false;
    QImage obraz = platform::rysownik::Narysuj(bajty, &zaDuzo);
    if (obraz.isNull())
        return zaDuzo ? platform::kKodZaDuzoPikseli : 1;
    obraz = obraz.convertToFormat(QImage::Format_RGB32);
    QByteArray wynik("PKOB", 4);
    const quint32 rozmiar[2] = {quint32(obraz.width()), quint32(obraz.height())};
    wynik.append(reinterpret_cast<const char *>(rozmiar), sizeof rozmiar);
    for (int y = 0; y < obraz.height(); ++y)
        wynik.append(reinterpret_cast<const char *>(obraz.constScanLine(y)), qsizetype(obraz.width()) * 4);
    const char *p = wynik.constData();
    qsizetype zostalo = wynik.size();
    while (zostalo > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(zostalo));
        if (n <= 0)
            return 3;
        p += n;
        zostalo -= n;
    }
    return 0;
}
