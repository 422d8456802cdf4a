#pragma once

// The bands of a list window's strip (KarPasek) laid out from a table, and
// the buttons that the list windows, pickers and dialogs share.
//
// A filter band holds one quick-filter control and its label, whose access
// letter moves the focus to the control: the label over the control (the
// list windows) or beside it (pickers, one line a band). A button band holds
// the window's buttons side by side. A window describes its strip once:
//
//   PasmaListy pasma(pasek(), {.kontrolkaMinimum = 600});
//   pasma.filtry({
//       // band name, label, control, least and designed width in twips
//       {"pboxNumer", QStringLiteral("Nu&mer"), txtNumer, 900, 1200},
//       {"pboxData", QStringLiteral("&Data"), txtData, 1005},
//   });
//   pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
//                    {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}},
//                   {.minimum = 2100, .szerokosc = 2100});
//   pasma.ustawSzerokosci();
//
// Bands are added to the strip in the order given, so band numbers (the
// saved widths' keys) count filters first, then the buttons. A designed
// width is applied by ustawSzerokosci() once every band is in, never below
// the band's least width; a band without one keeps the width the strip gives
// it. The window's own code connects the controls and buttons afterwards.
//
// Every button made here is never an automatic default: Enter in a filter
// box is handled by the window, never taken as a click on a nearby button.
//
// A dialog's closing buttons (OK, Anuluj, Zastosuj) stand in one row made
// by przyciskiOkna():
//
//   root->addLayout(przyciskiOkna(this, {{"cmdZapisz", QStringLiteral("OK"), &cmdZapisz},
//                                        {"cmdZamknij", QStringLiteral("Anuluj"), &cmdZamknij}}));

#include <QMargins>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace forms_common {

class KarPasek;

// Button sizes in twips: a list window's, and an editor's of the bank
// statement and its lines.
inline constexpr QSize kPrzyciskListy{945, 345};
inline constexpr QSize kPrzyciskEdytora{1095, 375};

// A button named `nazwa` that never becomes the default on its own; of the
// fixed size `twips` when one is given (an empty size: the button's own).
QPushButton *przycisk(QWidget *parent, const QString &nazwa, const QString &tekst, QSize twips = {});

// One button of a button band or a dialog's button row: made by
// przyciski() or przyciskiOkna() and stored in `*cel`.
struct PrzyciskPasma {
    const char *nazwa;
    QString tekst;
    QPushButton **cel;
};

// How a dialog's button row looks and takes Enter.
struct RzadPrzyciskow {
    int minimum = 80;              // each button's least width, pixels; 0: its own
    bool domyslny = true;          // the first button is the default: Enter presses it
    // Enter on a focused button presses that button (a dialog's own way).
    // Otherwise Enter is the default's alone: every push button the dialog
    // has made by then is set never to become the default on its own.
    bool enterNaPrzycisku = false;
    // Stands on the left and takes the spare width (a check box); none:
    // the buttons stand on the right.
    QWidget *zLewej = nullptr;
};

// The dialog `okno`'s row of closing buttons, made as its children in the
// order given (their tab order) and right-aligned; the caller adds the row
// to its layout, after the rest of the dialog is built.
QHBoxLayout *przyciskiOkna(QWidget *okno, std::initializer_list<PrzyciskPasma> przyciski,
                           const RzadPrzyciskow &rzad = {});

// `etykieta` over `kontrolka` in a box of their own, one pixel between them.
QWidget *etykietaNadPolem(QLabel *etykieta, QWidget *kontrolka, const QMargins &marginesy = {});

// How a window's bands look.
struct StylPasm {
    // Label over the control in a band named as its row of the table
    // ("pboxNumer"); otherwise the label beside the control, which takes
    // what width the band has to spare.
    bool etykietaNad = true;
    // The least width of a filter control, twips (0: the control's own).
    int kontrolkaMinimum = 0;
    // A band is at least as wide as its label and control want, so that
    // the label shows whole; otherwise as narrow as they allow, or its
    // given least width alone.
    bool calaTresc = true;
    // List buttons: kPrzyciskListy each, close
    // together in the band "pboxButtons", any spare width after them;
    // otherwise buttons of their own size in a plain row.
    bool przyciskiListy = true;
};

// One filter band.
struct PasmoFiltra {
    const char *nazwa = nullptr;   // the band's object name (none when null)
    QString etykieta;              // with its access letter
    QWidget *kontrolka = nullptr;
    int minimum = 0;               // twips; 0: as the style says
    int szerokosc = 0;             // designed width, twips; 0: none
    int wiersz = 0;                // the strip's row (0-based)
    int kontrolkaMinimum = -1;     // twips; -1: the style's, 0: the control's own
};

// Where a button band goes and how wide it is.
struct PasmoPrzyciskow {
    int wiersz = 0;
    int minimum = 0;               // twips; 0: what the buttons need
    int szerokosc = 0;             // designed width, twips; 0: none
};

class PasmaListy {
public:
    PasmaListy(KarPasek *pasek, const StylPasm &styl);

    // Adds a filter band; returns the band's content (the box of label and
    // control).
    QWidget *filtr(const PasmoFiltra &pasmo);
    void filtry(std::initializer_list<PasmoFiltra> pasma);
    void filtry(const std::vector<PasmoFiltra> &pasma);
    // Makes the buttons and adds their band; returns the band's content.
    QWidget *przyciski(std::initializer_list<PrzyciskPasma> przyciski, const PasmoPrzyciskow &pasmo = {});
    QWidget *przyciski(const std::vector<PrzyciskPasma> &przyciski, const PasmoPrzyciskow &pasmo = {});
    // Gives each band with a designed width that width (at least its least one).
    void ustawSzerokosci();

private:
    KarPasek *m_pasek;
    StylPasm m_styl;
    std::vector<int> m_szerokosci;   // twips, one a band added here
    int m_pierwsze;                  // the strip's band count before these
};

} // namespace forms_common
