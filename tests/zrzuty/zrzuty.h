#pragma once

// pelikor-zrzuty: the program's windows and printouts over a demo company or
// a small fixture, for looking at them as a user would. Each picture is
// named on the command line:
//
//   pelikor-zrzuty OBRAZ [argumenty]              the window stays open until
//                                                 closed (run it under a
//                                                 virtual display and take
//                                                 the screen's picture)
//   pelikor-zrzuty --do FOLDER OBRAZ [argumenty]  its pictures are saved in
//                                                 FOLDER as PNG files and the
//                                                 tool ends
//   pelikor-zrzuty --lista                        the pictures there are

#include <QString>
#include <QStringList>

class QImage;
class QWidget;

namespace zrzuty {

// What one picture is asked for: its arguments and where its files go.
class Zrzuty {
public:
    Zrzuty(const QString &obraz, const QStringList &argumenty, const QString &folder);

    // The argument at `i` (0 the first after the picture's name), or
    // `domyslny` when not given.
    QString arg(int i, const QString &domyslny = {}) const;
    bool ma(const QString &slowo) const { return m_argumenty.contains(slowo); }
    // True when the pictures are saved in a folder.
    bool zapisuje() const { return !m_folder.isEmpty(); }

    // With a folder, saves `w` (once the pending events ran) or `obraz` as
    // <folder>/<nazwa>.png; without one, does nothing.
    void zapisz(QWidget *w, const QString &nazwa);
    void zapisz(const QImage &obraz, const QString &nazwa);

    // The end of a picture of windows: without a folder they stay until the
    // user closes them; with one, once they settled, `okno` is saved under
    // the picture's name and arguments joined by "-" (every other window
    // shown, a picker, dialog or menu, with its class name added) and the
    // tool ends.
    int pokaz(QWidget *okno);

    // The exit code: 1 once a picture could not be saved.
    int wynik() const { return m_blad ? 1 : 0; }

private:
    QString m_obraz;
    QStringList m_argumenty;
    QString m_folder;
    bool m_blad = false;
};

// The pictures; each returns the tool's exit code.
int slownik(Zrzuty &z);
int kontrahent(Zrzuty &z);
int kontrahenci(Zrzuty &z);
int pracownik(Zrzuty &z);
int wyborPracownika(Zrzuty &z);
int karokno(Zrzuty &z);
int listy(Zrzuty &z);
int uzytkownicy(Zrzuty &z);
int wlasciwosciBazy(Zrzuty &z);
int wydruki(Zrzuty &z);

} // namespace zrzuty
