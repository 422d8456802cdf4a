#pragma once

// rapParStyl: "Styl raportów", the report style of the open database: the
// frame round the report header, the company logo's place, frame and
// shadow, the lines of the report's table, and the emphasis and colour of
// thirteen kinds of report text; or "Standard", under which every template
// keeps its own look. A sample page beside the settings ("Podgląd >>")
// follows every change.
//
// The dialog edits a copy of the stored style: its controls always show the
// stored values (also while "Standard" is on), "OK" stores the copy and
// makes it the style printing uses, "Anuluj" forgets it. In a read-only
// database, or for a user who may only view, the style is shown and cannot
// be stored.

#include "reports/styl.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace platform::controls { class WolColor; class WolCombo; }
namespace platform::db { class Database; }

namespace reports {

// An element style text split into its four parts: bold, italic,
// underline, colour. The empty text, and a text without a comma, give all
// four 0; otherwise the parts in order, each read from its leading digits
// (0 when it has none), the ones missing 0 ("1,1" is bold and italic).
struct ElementStyl {
    int bold = 0, italic = 0, underline = 0;
    qint32 kolor = 0;
    bool operator==(const ElementStyl &) const = default;
};
ElementStyl ElementRozbij(const QString &tekst);
// The style text of the four parts: "1,0,1,255".
QString ElementZloz(const ElementStyl &e);

// The header frame's border width in the sample, in pixels: the thickness
// (twips) / 10 rounded, at least 1.
int StylGruboscPiksele(int grubosc);

// The style text the "Standard" switch gives each element (1,0,0,0 for the
// identifier, the title and the column headings; 0,0,0,0 for the rest).
QString StylStandardElementu(size_t element);

// The window-frame colour that the automatic entry of the frame, fill,
// logo frame and line colours stores.
inline constexpr qint32 kKolorRamkiOkna = qint32(0x80000006u);

class PrzykladStylu;

class rapParStyl : public QDialog {
    Q_OBJECT
public:
    rapParStyl(platform::db::Database &db, QWidget *parent);
    ~rapParStyl() override;

    // The record being edited (a copy of the stored style).
    const RapStylRekord &styl() const { return m_styl; }
    bool standard() const;

    // "OK": RapStandard from the box, the record stored (only RapStandard
    // under the standard style) and made the style printing uses.
    void cmdZapisz_Click();
    // "Podgląd >>" / "<< Podgląd".
    void cmdPodglad_Click();
    // The "Standard" switch as the user presses it.
    void PrzelaczStandard();
    bool podgladWidoczny() const;

    QTabWidget *tab = nullptr;
    platform::controls::WolCombo *cmbObraStylLini = nullptr;
    platform::controls::WolCombo *cmbObraBrubLini = nullptr;
    QCheckBox *cbObraCien = nullptr;
    platform::controls::WolColor *colObraKolLini = nullptr;
    platform::controls::WolColor *colObraKolTla = nullptr;
    platform::controls::WolCombo *cmbLogoMiejsce = nullptr;
    QCheckBox *cbLogoRamka = nullptr;
    platform::controls::WolColor *colLogoKolRamki = nullptr;
    QCheckBox *cbLogoCien = nullptr;
    QListWidget *listElementy = nullptr;
    QLineEdit *txtWlasWidok = nullptr;
    QToolButton *cbWlasBold = nullptr;
    QToolButton *cbWlasItalic = nullptr;
    QToolButton *cbWlasUnder = nullptr;
    platform::controls::WolColor *colWlasKolor = nullptr;
    platform::controls::WolCombo *cmbLinieStyl = nullptr;
    platform::controls::WolColor *colLinie = nullptr;
    QCheckBox *cbStandard = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QPushButton *cmdPodglad = nullptr;
    PrzykladStylu *picStrona = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zbuduj();
    // The parts of zbuduj: a colour control, the two tabs.
    platform::controls::WolColor *kolorKontrolka(const char *nazwa, bool automat);
    void zbudujNaglowek();
    void zbudujElementy();
    void StylPokaz();
    void StylStandard();
    void ElementPokaz();
    void ElementUstaw();
    void zmiana();

    platform::db::Database &m_db;
    RapStylRekord m_styl;
    bool m_pokazuje = false;     // controls being set by the program
};

// The sample page: drawn from the record being edited.
class PrzykladStylu : public QWidget {
    Q_OBJECT
public:
    PrzykladStylu(const RapStylRekord &styl, QWidget *parent);
    void setLogo(const QImage &logo) { m_logo = logo; update(); }
    QSize sizeHint() const override;
    // Where the logo and the company texts stand (twips), for the checks.
    int logoX() const;
    int tekstyX() const;
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    const RapStylRekord &m_styl;
    QImage m_logo;
};

} // namespace reports
