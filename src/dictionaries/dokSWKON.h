#pragma once

// The contractor editor: one contractor of swkon with its representatives.
//
// One window serves the contractor list and the picker. An opener points
// KarParent at itself, sets the mode ("Nowy" or "Popraw"), writes the key
// box ("" for a new contractor, else the key) and shows the window; writing
// the key box loads the form. Save and Cancel hide the window; only the
// close box, the main window's closing or a database switch unload it.
//
// An editor on DokOkno (forms_common/editor/dokokno.h): the form gathers
// its controls into a KontrahentDraft through its table of fields
// (PolaSzkicu, which also loads the row) and hands it to KontrahentZapisz;
// a failed save keeps every value and says why. A save reaches only the
// database the contractor was read from, and only over the row as it was
// read.
//
// Representatives typed for a contractor that has no key yet wait in the
// window and are stored with the contractor, never without it.

#include "dictionaries/kontrahent.h"
#include "core/wersjawiersza.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/editor/polaszkicu.h"

#include <QUrl>
#include <functional>
#include <vector>

namespace dictionaries {

inline const QString &kTrybNowyKontrahent = forms_common::kTrybNowy;
inline const QString &kTrybPopraw = forms_common::kTrybPopraw;
inline const QString kRamkaDane = QStringLiteral("Dane przedstawiciela");
inline const QString kRamkaNowy = QStringLiteral("Nowy wpis");

class dokSWKON : public forms_common::DokOkno {
    Q_OBJECT
public:
    explicit dokSWKON(QWidget *parent = nullptr);
    ~dokSWKON() override;

    // ---- Services of the running program (tests replace them) ----------
    // Opens a dictionary window ("sloSWGKO", "sloSWFPL", "sloSWDNI")
    // modally over the editor.
    static std::function<void(const QString &nazwa, QWidget *owner)> slownikPokaz;

    // The loaded editor, or nullptr.
    static dokSWKON *zaladowany();
    // What the openers do: reuse the loaded editor (or load one owned by
    // `owner`), point KarParent at `opener`, set the mode, write the key
    // box ("" for a new contractor), preset the group of a new contractor
    // when its name is still empty, show the window, and for a new
    // contractor put the focus into the symbol.
    static dokSWKON *Otworz(QWidget *opener, QWidget *owner, const QString &tryb, qint64 klucz = 0,
                            qint64 grupa = 0);

    // ---- Members ------------------------------------------------------
    void KarOdczyt(const QString &opcja);
    // DokOkno: the save in the mode of the tag.
    bool Zapisz() override;
    bool KarZapisz(const QString &opcja);
    // DokOkno: the controls' change flags, the representatives' list apart.
    bool DaneZmienione() const override;

    // The stored row as the load read it (empty for a new contractor).
    const core::WersjaWiersza &wersja() const { return m_wersja; }

    // Buttons of the window.
    void cmdPNowy_Click();
    void cmdPUsun_Click();
    void txtEmail_Click();
    void txtPEmail_Click();
    void txtWww_Click();

    // ---- Controls -----------------------------------------------------
    QTabWidget *tabs = nullptr;
    QLineEdit *txtIndkon = nullptr;
    QLineEdit *txtSymbol = nullptr;
    platform::controls::WolCombo *cmbGrupa = nullptr;
    platform::controls::WolMultiText *txtNazwa = nullptr;
    QLineEdit *txtSkrot = nullptr;
    platform::controls::WolCombo *cmbSymIde = nullptr;
    QLineEdit *txtNumIde = nullptr;
    QLineEdit *txtKod = nullptr;
    QLineEdit *txtMiejscowosc = nullptr;
    QLineEdit *txtUlica = nullptr;
    QLineEdit *txtNrdomu = nullptr;

    QLineEdit *txtTelefon = nullptr;
    QLineEdit *txtFaks = nullptr;
    platform::controls::WolClick *txtWww = nullptr;
    platform::controls::WolClick *txtEmail = nullptr;
    platform::controls::WolList *lstSWPKO = nullptr;
    QPushButton *cmdPNowy = nullptr;
    QPushButton *cmdPUsun = nullptr;
    QGroupBox *fraPrzed = nullptr;
    QLineEdit *txtPImie = nullptr;
    QLineEdit *txtPNazwisko = nullptr;
    QLineEdit *txtPStanowisko = nullptr;
    QLineEdit *txtPTelefon = nullptr;
    platform::controls::WolClick *txtPEmail = nullptr;

    QLineEdit *txtBank = nullptr;
    QLineEdit *txtRachLk = nullptr;
    QLineEdit *txtRachBank = nullptr;
    QLineEdit *txtRachunek = nullptr;
    platform::controls::WolCombo *cmbForma = nullptr;
    QComboBox *cmbTerDni = nullptr;
    QComboBox *cmbTerPlat = nullptr;
    platform::controls::WolCombo *cmbPoziom = nullptr;
    QLineEdit *txtNumZew = nullptr;

    platform::controls::WolMultiText *txtUwagi = nullptr;

    QCheckBox *cbAktywny = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void Ukryte() override;

private:
    void zbuduj();
    // The tabs of zbuduj, one function each.
    void zbudujNazwa();
    void zbudujKontakt();
    void zbudujBank();
    void zaladuj();
    KontrahentDraft szkic() const;
    void wypelnijTerminy(const QString &tekst);
    void otworzSlownik(const QString &nazwa);

    // Representatives panel.
    QList<QWidget *> polaPrzed() const;
    void pokazPrzedstawiciela();
    void przedZmiany(bool zmienione);
    PrzedstawicielDraft przedZRamki() const;
    void listaPrzedstawicieli(qint64 indkon);
    void dopiszOczekujace();
    bool zapiszPrzed();
    int oczekujacyIndeks(const QVariant &klucz) const;

    int m_blokada = 0;             // the editor writes its own key box
    core::WersjaWiersza m_wersja;  // the row as read
    std::vector<PrzedstawicielDraft> m_oczekujace;   // waiting for the contractor's key
    int m_pokazywanie = 0;         // the program moves the list
    forms_common::PolaSzkicu<KontrahentDraft> m_pola;   // controls <-> draft <-> columns
};

} // namespace dictionaries
