#pragma once

// The person editor: one person of swbio.
//
// The person picker opens it: it points KarParent at itself, sets the mode
// ("Nowy" or "Popraw"), writes the key box ("" for a new person, else the
// key) and shows the window; writing the key box loads the form. Save and
// Anuluj hide the window and set the key box to "0"; only the close box,
// the picker's closing or a database switch unload it.
//
// An editor on DokOkno (forms_common/editor/dokokno.h): the form gathers
// its controls into a PracownikDraft through its table of fields
// (PolaSzkicu, which also loads the row) and hands it to PracownikZapisz;
// a failed save keeps every value. A save reaches only the database the
// shown person was read from, and only over the row as it was read.

#include "dictionaries/pracownik.h"
#include "core/wersjawiersza.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/editor/polaszkicu.h"

#include <functional>

namespace dictionaries {

inline const QString &kTrybNowaOsoba = forms_common::kTrybNowy;
inline const QString &kTrybPoprawOsoby = forms_common::kTrybPopraw;

class dokSWBIO : public forms_common::DokOkno {
    Q_OBJECT
public:
    explicit dokSWBIO(QWidget *parent = nullptr);
    ~dokSWBIO() override;

    // Opens a dictionary window ("sloSWUSK") modally over the editor.
    static std::function<void(const QString &nazwa, QWidget *owner)> slownikPokaz;

    // The loaded editor, or nullptr.
    static dokSWBIO *zaladowany();
    // What the picker does: reuse `w` (or the loaded editor, or a new one
    // owned by `owner`), point KarParent at `opener`, set the mode, write
    // the key box ("" for a new person) and show the window; a new person
    // starts cleared, active, with the focus in the NIP.
    static dokSWBIO *Otworz(dokSWBIO *w, QWidget *opener, QWidget *owner, const QString &tryb, qint64 klucz = 0);

    // ---- Members ------------------------------------------------------
    void KarOdczyt(const QString &opcja);
    // DokOkno: the save; a key box without a stored person saves a new one.
    bool Zapisz() override;

    // Shows the stored person `klucz` without the close question (the
    // picker moving along its rows).
    void pokazOsobe(qint64 klucz);
    // The stored row as the load read it (empty for a new person).
    const core::WersjaWiersza &wersja() const { return m_wersja; }

    void txtEmail_Click();

    // ---- Controls -----------------------------------------------------
    QTabWidget *tabSWBIO = nullptr;
    QLineEdit *txtIndbio = nullptr;
    QLineEdit *txtNIP = nullptr;
    platform::controls::WolCombo *cmbGrupa = nullptr;
    QLineEdit *txtNazwisko = nullptr;
    QLineEdit *txtImie = nullptr;
    platform::controls::WolCombo *cmbRodzaj = nullptr;
    platform::controls::WolCombo *cmbDokRodzaj = nullptr;
    QLineEdit *txtDokNumer = nullptr;
    QLineEdit *txtPESEL = nullptr;
    QLineEdit *txtZawod = nullptr;
    QLineEdit *txtImieOjca = nullptr;
    QLineEdit *txtImieMatki = nullptr;
    platform::controls::WolDate *txtDataur = nullptr;
    QLineEdit *txtMiesjsceur = nullptr;

    QLineEdit *txtKraj = nullptr;
    QComboBox *txtWojew = nullptr;
    QLineEdit *txtPowiat = nullptr;
    QLineEdit *txtKod = nullptr;
    QLineEdit *txtMiejscowosc = nullptr;
    QLineEdit *txtGmina = nullptr;
    QLineEdit *txtUlica = nullptr;
    QLineEdit *txtNrdomu = nullptr;
    QLineEdit *txtNrLokalu = nullptr;
    QLineEdit *txtPoczta = nullptr;
    platform::controls::WolCombo *cmbUrzad = nullptr;

    QLineEdit *txtBank = nullptr;
    QLineEdit *txtRachLk = nullptr;
    QLineEdit *txtRachBank = nullptr;
    QLineEdit *txtRachunek = nullptr;
    QLineEdit *txtTelefon = nullptr;
    QLineEdit *txtFaks = nullptr;
    platform::controls::WolClick *txtEmail = nullptr;

    platform::controls::WolMultiText *txtUwagi = nullptr;

    QCheckBox *cbAktywny = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void Ukryte() override;

private:
    void zbuduj();
    // The tabs of zbuduj, one function each.
    void zbudujIdentyfikacyjne();
    void zbudujAdres();
    void zbudujBank();
    void zaladuj();
    PracownikDraft szkic() const;
    void ustawKlucz(const QString &tekst);   // writes the key box without reloading
    void dataZPesel();

    int m_blokada = 0;             // the editor writes its own key box
    core::WersjaWiersza m_wersja;  // the row as read
    forms_common::PolaSzkicu<PracownikDraft> m_pola;   // controls <-> draft <-> columns
};

} // namespace dictionaries
