// pelikor-obraz: draws one picture for the program, so that a picture
// library that loops or fails on a damaged or hostile picture can only end
// this process. The picture's bytes come on the standard input; on success
// the standard output gets "PKOB", the width and the height (32-bit, in the
// machine's order) and the pixels (QImage::Format_RGB32, line after line)
// and the exit code is 0; a picture that cannot be drawn ends with 1 and
// no output. The program (platform::Narysuj) starts it with limits on its
// time and memory and stops it after a short wait.

#include "platform/picture/rysownik/rysuj.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Text of a metafile is drawn with Qt's fonts, which need the
    // application of a display; none is needed for a picture in memory.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile wejscie;
    if (!wejscie.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray bajty = wejscie.readAll();
    QImage obraz = platform::rysownik::Narysuj(bajty);
    if (obraz.isNull())
        return 1;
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
