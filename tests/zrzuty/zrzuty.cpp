// pelikor-zrzuty: the command line, the list of pictures and the saving of
// their files.

#include "zrzuty.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace zrzuty {

// An empty folder is what selects the interactive mode; zapisuje() tests nothing else.
Zrzuty::Zrzuty(const QString &obraz, const QStringList &argumenty, const QString &folder)
    : m_obraz(obraz), m_argumenty(argumenty), m_folder(folder)
{
}

QString Zrzuty::arg(int i, const QString &domyslny) const
{
    // The default replaces only an argument that is absent. One given as an empty string stays
    // empty.
    return m_argumenty.value(i, domyslny);
}

void Zrzuty::zapisz(QWidget *w, const QString &nazwa)
{
    if (!zapisuje())
        return;
    // Pending layout and paint events run first, so the picture shows the window's current state.
    QCoreApplication::processEvents();
    zapisz(w->grab().toImage(), nazwa);
}

void Zrzuty::zapisz(const QImage &obraz, const QString &nazwa)
{
    if (!zapisuje())
        return;
    const QString plik = QDir(m_folder).filePath(nazwa + QStringLiteral(".png"));
    // A null image counts as a failed save, which lets callers report a picture they could not
    // make. The flag is never cleared, so one failure decides the exit code while later pictures
    // are still written.
    if (obraz.isNull() || !obraz.save(plik)) {
        std::fprintf(stderr, "pelikor-zrzuty: nie można zapisać %s\n", qPrintable(plik));
        m_blad = true;
    }
}

int Zrzuty::pokaz(QWidget *okno)
{
    // Here the event loop ends when the user closes the windows, and its result becomes the exit
    // code.
    if (!zapisuje())
        return QApplication::exec();
    // The pictures that open a menu or a dialog do it a moment after the
    // start; the windows are saved once they are up.
    QTimer::singleShot(1000, okno, [this, okno] {
        // For example "slownik sloSWGKO nowy" is saved as slownik-sloSWGKO-nowy.png.
        const QString plik = QStringList(QStringList{m_obraz} + m_argumenty).join(QLatin1Char('-'));
        zapisz(okno, plik);
        // Every other window shown (a picker, a dialog, a menu) under the
        // name of its class.
        QMap<QString, int> ile;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Keeps the part after the last colon, so dictionaries::dajSWBIO becomes dajSWBIO and
            // no colon gets into a file name.
            const QString klasa = QString::fromLatin1(w->metaObject()->className()).section(QLatin1Char(':'), -1);
            // The main window is already saved. Plain QWidget windows are helpers, such as the
            // owner made in slownik().
            if (w == okno || !w->isVisible() || klasa == QLatin1String("QWidget"))
                continue;
            // The first window of a class gets no number and the second gets 2: "-QMenu", then
            // "-QMenu2". Without the count the second would overwrite the first.
            const int n = ++ile[klasa];
            zapisz(w, plik + QLatin1Char('-') + klasa + (n > 1 ? QString::number(n) : QString()));
        }
        // This value is what exec() below returns, so a failed save reaches the shell as exit code
        // 1.
        QApplication::exit(wynik());
    });
    return QApplication::exec();
}

namespace {

// One row of the table of pictures: the name typed on the command line, two texts that --lista
// prints, and the function to run.
struct Obraz {
    const char *nazwa;
    const char *argumenty;
    const char *opis;
    int (*zrob)(Zrzuty &);
};

// Both --lista and the lookup in main() read this table, so a new picture needs a row here as well
// as its function.
const Obraz kObrazy[] = {
    {"slownik", "[NAZWA] [nowy] [tab]",
     "okno słownika (domyślnie sloSWGKO); \"nowy\" zaczyna nową pozycję, \"tab\" pokazuje drugą zakładkę", slownik},
    {"kontrahent", "[zakładka] [klucz]", "okno kontrahenta", kontrahent},
    {"kontrahenci", "[lista|wybor]", "lista kontrahentów w oknie głównym albo okno wyboru kontrahenta", kontrahenci},
    {"pracownik", "[zakładka] [klucz, 0: nowa osoba]", "okno osoby", pracownik},
    {"wybor-pracownika", "[1: z oknem osoby]", "okno wyboru osoby", wyborPracownika},
    {"karokno", "[suma] [dajTEST]", "lista próbna w oknie głównym; \"suma\" z wierszem sumy, \"dajTEST\" jako okno wyboru",
     karokno},
    {"listy", "znajdz | menu RODZAJ [NAZWA]", "okno wyszukiwania albo menu podręczne listy danego rodzaju", listy},
    {"uzytkownicy", "[zakładka]", "okno użytkowników bazy (z folderem: każda zakładka)", uzytkownicy},
    {"wlasciwosci-bazy", "[zakładka]", "właściwości bazy (z folderem: każda zakładka i lista baz)", wlasciwosciBazy},
    {"wydruki", "", "pierwsze strony wydruków dokumentów kasowych, przelewów i koperty (tylko z folderem)", wydruki},
};

void uzycie(std::FILE *f)
{
    std::fputs("użycie: pelikor-zrzuty [--do FOLDER] OBRAZ [argumenty]\n"
               "       pelikor-zrzuty --lista\n"
               "Bez folderu okno zostaje otwarte do zamknięcia; z folderem obrazy zapisują się\n"
               "w nim jako pliki PNG i program kończy pracę.\n",
               f);
}

} // namespace

} // namespace zrzuty

int main(int argc, char *argv[])
{
    using namespace zrzuty;
    // Built before the arguments are read, because Qt takes its own options, such as -platform,
    // out of the list.
    QApplication app(argc, argv);
    // A fixed font and size replace the desktop's default, so text does not change with the
    // settings of the machine.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    QStringList args = QApplication::arguments().mid(1);

    if (args.value(0) == QLatin1String("--lista")) {
        for (const Obraz &o : kObrazy)
            std::printf("%s %s\n    %s\n", o.nazwa, o.argumenty, o.opis);
        return 0;
    }
    // Help that was asked for goes to stdout with code 0; a call with no arguments is an error, so
    // the same text goes to stderr with code 2.
    if (args.isEmpty() || args.value(0) == QLatin1String("--help")) {
        uzycie(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    QString folder;
    if (args.value(0) == QLatin1String("--do")) {
        folder = args.value(1);
        args = args.mid(2);
        // Catches "--do" alone and "--do FOLDER" with no picture. It also guarantees that
        // takeFirst() below has an element to take.
        if (folder.isEmpty() || args.isEmpty()) {
            uzycie(stderr);
            return 2;
        }
        // mkpath also succeeds when the folder already exists, so repeated runs can share one.
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "pelikor-zrzuty: nie można utworzyć folderu %s\n", qPrintable(folder));
            return 1;
        }
    }
    // What remains in args belongs to the picture, which is why its argument 0 is the word after
    // the name.
    const QString nazwa = args.takeFirst();
    for (const Obraz &o : kObrazy) {
        if (nazwa == QLatin1String(o.nazwa)) {
            Zrzuty z(nazwa, args, folder);
            return o.zrob(z);
        }
    }
    std::fprintf(stderr, "pelikor-zrzuty: nie ma obrazu %s (pelikor-zrzuty --lista)\n", qPrintable(nazwa));
    return 2;
}
