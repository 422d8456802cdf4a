#pragma once

// "Dane firmy": the company's own data (the one row of dbfir) with the
// printout header lines and the company logo.
//
// An editor of kind Dialog on DokOkno (forms_common/editor/dokokno.h),
// modal over the main window. The dialog reads the row once when it opens. "OK" saves and closes,
// "&Zastosuj" saves and stays; "Anuluj", Esc and the close box close
// without saving and without a question. "&Zastosuj" is enabled exactly
// while there are unsaved changes. A user who may only view, or a database
// open read-only, gets a view-only dialog: "OK", "&Wczytaj..." and "&Usuń"
// are disabled and nothing enables "&Zastosuj".
//
// The logo: "&Wczytaj..." previews a chosen picture file (a file longer
// than a logo may be, core::kLogoNajwiecej, is refused with a message
// naming its size) and "&Usuń" empties the preview; the save then stores what the preview shows (the
// file as it is at the time of the save, or no logo). The choice is kept
// until the dialog closes, so a second save repeats it. The stored logo is
// drawn while the dialog is already open and usable ("Rysowanie logo…" in
// the preview until it is there); a stored value too long for a logo is
// not read, and the preview says so.
//
// A save writes only over the row the dialog read (or its own last save);
// a row changed meanwhile by another user is refused (FirmaZapisz).

#include "admin/firma.h"
#include "forms_common/editor/dokokno.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace platform::db { class Database; }
namespace platform { struct Rysunek; }
namespace platform::controls {
class WolCombo;
class WolDate;
class WolMultiText;
} // namespace platform::controls
namespace admin {

class dlgBazaFirma : public forms_common::DokOkno {
    Q_OBJECT
public:
    explicit dlgBazaFirma(QWidget *parent = nullptr);
    ~dlgBazaFirma() override;

    // ---- Members ------------------------------------------------------
    // Loads the row and the stored logo into the controls.
    void DaneFirmyOdczyt();
    // Captions and personal fields after the chosen payer kind.
    void RodzajPlatnikaPokaz();
    // DokOkno: saves the row and the logo choice; false after a reported
    // failure or a refused check.
    bool Zapisz() override;
    // "&Wczytaj...": chooses a picture file and previews it.
    void LogoWczytaj();
    // "&Usuń": empties the preview; the save removes the logo.
    void cmdLogoUsun_Click();

    // The pending logo choice: "" none, a file path, or kLogoUsuniety.
    QString LogoPlik;
    // True while the preview shows a picture.
    bool logoPokazane() const { return m_logo; }
    // True while the stored logo is being drawn (the preview says so).
    bool logoRysowane() const { return m_rysowanie; }
    bool widokTylko() const { return tylkoOdczyt(); }

    // ---- Controls -----------------------------------------------------
    QTabWidget *tabDane = nullptr;
    QRadioButton *obFirma = nullptr;
    QRadioButton *obOsoba = nullptr;
    QLineEdit *txtNIP = nullptr;
    QLineEdit *txtNIPU = nullptr;
    QLineEdit *txtRegon = nullptr;
    QLabel *labNazwa = nullptr;
    platform::controls::WolMultiText *txtNazwa = nullptr;
    QLineEdit *txtSkrot = nullptr;
    platform::controls::WolDate *txtDataur = nullptr;
    QLineEdit *txtPESEL = nullptr;
    platform::controls::WolCombo *cmbDokRodzaj = nullptr;
    QLineEdit *txtDokNumer = nullptr;

    QLineEdit *txtKraj = nullptr;
    QLineEdit *txtWojewodztwo = nullptr;
    QLineEdit *txtGmina = nullptr;
    QLineEdit *txtPowiat = nullptr;
    QLineEdit *txtUlica = nullptr;
    QLineEdit *txtNrdomu = nullptr;
    QLineEdit *txtNrlokalu = nullptr;
    QLineEdit *txtKod = nullptr;
    QLineEdit *txtMiejscowosc = nullptr;
    QLineEdit *txtPoczta = nullptr;
    platform::controls::WolCombo *cmbIndusk = nullptr;

    QLineEdit *txtTelefon = nullptr;
    QLineEdit *txtFaks = nullptr;
    QLineEdit *txtWww = nullptr;
    QLineEdit *txtEmail = nullptr;

    QLineEdit *txtNaglowek1 = nullptr;
    QLineEdit *txtNaglowek2 = nullptr;
    QLineEdit *txtNaglowek3 = nullptr;
    QLabel *picLogo = nullptr;
    QLabel *labLogo = nullptr;
    QPushButton *cmdLogo = nullptr;
    QPushButton *cmdLogoUsun = nullptr;

    // cmdZapisz ("OK") is the base's.
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZastosuj = nullptr;

private:
    void zbuduj();
    // The tabs of zbuduj, one function each.
    void zbudujIdentyfikacja();
    void zbudujAdres();
    void zbudujKontakt();
    void zbudujNaglowek();
    void zmiana();
    FirmaDraft szkic() const;
    void pokaz(const FirmaDraft &d);
    // Previews the drawing `r` (no picture: an empty preview); `zapisane`:
    // the stored logo, whose preview says why it is not shown.
    bool logoPokaz(const platform::Rysunek &r, bool zapisane = false);
    // A sentence in the preview instead of the logo, read whole in its
    // small box: a long one in a smaller type, never cut off.
    void logoNapis(const QString &tekst);
    // Draws the stored logo in a thread of its own: the dialog is usable
    // meanwhile and its preview says that the logo is being drawn.
    void logoZapisanePokaz();

    core::WersjaWiersza m_wersja;   // the row as read, then as saved
    bool m_logo = false;
    bool m_rysowanie = false;       // the stored logo is being drawn
    // The number of the latest preview asked for: a drawing that ends
    // after another choice or "&Usuń" is not shown.
    int m_podglad = 0;
    int m_ladowanie = 0;
};

// "Dane &firmy" of the main window: the dialog, modal over the main window.
void DaneFirmyPokaz();

using FirmaPolecenieBind = std::function<void(const QString &name, std::function<void()> handler)>;
// Binds "mnuBazaNazwa" into the main window's command table.
void FirmaPolecenieUstaw(const FirmaPolecenieBind &bind);

} // namespace admin
