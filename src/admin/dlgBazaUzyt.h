#pragma once

// "Użytkownicy": the users of the open database and their access to this
// program. The tab "Użytkownicy &bazy" lists every user and edits one
// (symbol, names, contacts, "Aktywny", "Administrator", the password); the
// tab "Użytkownicy &programu" gives and withdraws access to this program,
// sets its level and opens the register-rights editor. The rules are those
// of uzytkownicy.h (the last active administrator stays, a deleted user's
// levels and rights go with him in one transaction).
//
// A dialog of kind Dialog on DokOkno, modal over the main window; it opens
// on its second tab. "&Zapisz" is enabled while the user form holds
// unsaved changes; closing ("OK", Esc, the close box) then asks "Dane
// zostały zmienione. Zapisać zmiany?". Access and level changes are
// written at once. Deleting asks first.

#include "forms_common/editor/dokokno.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace admin {

class dlgBazaUzyt : public forms_common::DokOkno {
    Q_OBJECT
public:
    explicit dlgBazaUzyt(QWidget *parent = nullptr);

    void ListyUzytkownikowWypelnij();
    void OdczytUzytBazy();
    // Saves the user form; false when refused or failed (the form keeps
    // what was typed).
    bool DodajUzytBazy();
    void UsunUzytBazy();
    void NowyUzytkownik();
    void HasloUstaw();
    void WpiszUzytProg();
    void UsunUzytProg();
    void UprawnieniaPokaz();
    void ZapiszUpraw();
    void DostepDoRejestrow();

    bool Zapisz() override { return DodajUzytBazy(); }
    bool DaneZmienione() const override;
    // True while the symbol box is open (a new user).
    bool nowy() const;

    QTabWidget *tabUzyt = nullptr;
    QListWidget *lstUzytBazy = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZapiszUzyt = nullptr;
    QLineEdit *txtSymbol = nullptr;
    QCheckBox *cbAktywny = nullptr;
    QLineEdit *txtImie = nullptr;
    QLineEdit *txtNazwisko = nullptr;
    QCheckBox *cbAdmin = nullptr;
    QPushButton *cmdHaslo = nullptr;
    QLineEdit *txtTelefon = nullptr;
    QLineEdit *txtEmail = nullptr;
    QListWidget *lstUzytBazy2 = nullptr;
    QPushButton *cmdDodajProg = nullptr;
    QPushButton *cmdUsunProg = nullptr;
    QListWidget *lstUzytProg = nullptr;
    QComboBox *cmbPoziom = nullptr;
    QPushButton *cmdDostep = nullptr;
    QPushButton *cmdOK = nullptr;

private:
    void zbuduj();
    // The tabs of zbuduj, one function each.
    void zbudujUzytkownicyBazy();
    void zbudujUzytkownicyProgramu();
    void zmiana();
    void wypelnij(QListWidget *list, const QString &wybierz, int which);
    QString wybrany(QListWidget *list) const;
    void blad(const QString &procedura);

    bool m_zajety = false;
};

} // namespace admin
