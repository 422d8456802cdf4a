#pragma once

// rapParMargin: "Marginesy", the print margins of reports per printer and
// template width ("A4": the 185 mm template, "15": the 305 mm one), stored
// in the settings under "Drukarki\<printer>\<width>", or "Standard" (the
// templates' own margins). A sketch of the printer's page shows its
// unprintable edges and the report area within the margins.
//
// The dialog opens on the program's current printer; a printer chosen in it
// becomes the current printer only on "OK", which also stores the margins
// of the printer and width then chosen. "Anuluj" changes nothing.

#include <QDialog>
#include <QRect>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace platform::controls { class WolCombo; class WolUpDown; }

namespace reports {

// A printer as the dialog sees it: its page and its unprintable edges, in
// twips.
struct StronaDrukarki {
    QString nazwa;
    int szer = 0, wys = 0;
    int lewy = 0, gorny = 0, prawy = 0, dolny = 0;
};

// The printers the dialog lists; the default asks the system's printers
// (a printer whose page cannot be read is left out). Tests set their own.
std::function<std::vector<StronaDrukarki>()> &DrukarkiMarginesow();

// The sketch of a page W × H fitted into `obszar`: the full height when the
// width that gives fits, centred across; else the full width, centred down.
QRect SzkicDopasuj(const QRect &obszar, int W, int H);
// The right margin (mm) the page leaves beside a report `szerRaportu` twips
// wide from a left margin of `lewy` mm, kept within 0 … 999.
int MarginesPrawy(int W, int szerRaportu, int lewy);
// The report width of a template width: "A4" 185 mm, "15" 305 mm (twips).
int SzerokoscSzablonu(const QString &szerokosc);

class SzkicStrony;

class rapParMargin : public QDialog {
    Q_OBJECT
public:
    explicit rapParMargin(QWidget *parent);

    // "OK": the entry of the chosen printer and width stored, the printer
    // made the current one.
    void cmdZapisz_Click();

    QComboBox *cmbPrinter = nullptr;
    platform::controls::WolCombo *cmbSzerSzab = nullptr;
    platform::controls::WolUpDown *upGorny = nullptr;
    platform::controls::WolUpDown *upDolny = nullptr;
    platform::controls::WolUpDown *upLewy = nullptr;
    platform::controls::WolUpDown *upPrawy = nullptr;
    QCheckBox *cbStandard = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    SzkicStrony *picPapier = nullptr;

private:
    void MarginesyPokaz();
    void MarginesyStandard();
    void obszarRaportu();
    void zmianaPola();
    const StronaDrukarki *drukarka() const;

    std::vector<StronaDrukarki> m_drukarki;
    bool m_laduje = false;
};

// The page sketch: the page, its shadow, the four edge lines and the
// hatched report area (pixels of the widget).
class SzkicStrony : public QWidget {
    Q_OBJECT
public:
    explicit SzkicStrony(QWidget *parent);
    QSize sizeHint() const override { return {180, 154}; }
    QRect obszar() const { return {2, 2, 174, 148}; }

    bool rysuj = false;
    QRect strona;                       // the fitted page
    double lewa = 0, prawa = 0, gora = 0, dol = 0;   // edge lines, from the page's corner
    QRectF raport;                      // the report area, from the page's corner
protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace reports
