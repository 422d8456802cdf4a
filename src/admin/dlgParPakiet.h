#pragma once

// "Parametry programu": the settings of this program on this computer, kept
// under the program key (the folders also under the suite key): folders,
// the look of the list grids and of disabled fields, the main window's size,
// the start window, several copies, the double click, the automatic
// refresh, the mail channel, saving at exit and the user proposed at login.
//
// The dialog shows the current values (the settings the program keeps in
// memory from memory, the others from the key), checks the folders before
// anything is written, writes every value, updates the in-memory copies and
// puts at once into effect what the program allows: the help file, the
// refresh timer, the main window's size and the grid fonts of the open list
// windows and pickers.

#include "platform/controls/wolcombo.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace platform::db { class Database; }
namespace platform::controls {
class WolClick;
class WolColor;
class WolUpDown;
} // namespace platform::controls

namespace admin {

// What the main window does when the settings change: the help file from
// FolderPomoc and the refresh timer (minutes, 0 stops it). Either may be empty.
struct ParPakietSkutki {
    std::function<void()> helpFileSet;
    std::function<void(int)> autoRefreshSet;
};

// Fills a combo with the start windows: "(brak)" "", "Dokumenty kasowe"
// "Kasa", "Dokumenty bankowe" "Bank", "Przelewy", "Kontrahenci".
void OknoStartLista(platform::controls::WolCombo &combo);

// The program users of a database (active, and administrators or with a
// level for this program), "(brak)" first; refilled when the users table
// changes ("DBOSO"). A stored user whom this database does not know stays
// on the list as the choice, so saving the dialog does not lose it.
class UzytkownikCombo : public platform::controls::WolCombo {
    Q_OBJECT
public:
    explicit UzytkownikCombo(QWidget *parent = nullptr);
    void wypelnij(platform::db::Database *db);
    // Chooses the user; one missing from the list is added as its symbol.
    void ustaw(const QString &id);
    // The chosen user's symbol, "" for none.
    QString wybrany() const;
    void refreshDictionary() override;

private:
    platform::db::Database *m_baza = nullptr;
    QString m_obcy;   // the stored user that the list lacks
};

class dlgParPakiet : public QDialog {
    Q_OBJECT

public:
    explicit dlgParPakiet(platform::db::Database *db, ParPakietSkutki skutki = {}, QWidget *parent = nullptr);

    // Checks the folders, writes every setting and puts them into effect.
    // True when everything was saved. A folder that does not exist stops it
    // before anything is written.
    bool Zapisz();
    // True when the text names an existing, readable folder; the empty text
    // passes (it stands for each folder's fallback).
    static bool FolderIstnieje(const QString &folder);

    QTabWidget *tabParametry;
    // "&Ogólne"
    QCheckBox *chkZapiszPrzyWyjsciu;
    UzytkownikCombo *cmbUzytkownik;
    // "Bez okna logowania": off unless ticked; it never admits an
    // administrator without a password (core::LogowanieBezOkna).
    QCheckBox *chkBezLogowania;
    // "&Foldery"
    platform::controls::WolClick *txtFolderPakiet;
    platform::controls::WolClick *txtFolderBaza;
    platform::controls::WolClick *txtFolderArchiwum;
    platform::controls::WolClick *txtFolderRoboczy;
    platform::controls::WolClick *txtFolderDokumenty;
    platform::controls::WolClick *txtFolderPomoc;
    // "&Wygląd"
    platform::controls::WolColor *clrKolorTla;
    QPlainTextEdit *txtPodglad;
    platform::controls::WolCombo *cmbCzcionkaKartoteki;
    platform::controls::WolCombo *cmbCzcionkaSlownika;
    platform::controls::WolCombo *cmbRozmiarMdi;
    // "&Aplikacja"
    platform::controls::WolCombo *cmbOknoStart;
    QCheckBox *chkInstancje;
    QCheckBox *chkPopraw2Click;
    QCheckBox *chkNieZamykaj;
    QCheckBox *chkAutoRefresh;
    platform::controls::WolUpDown *updAutoRefresh;
    platform::controls::WolCombo *cmbBezMapi;

    QPushButton *cmdOK;
    QPushButton *cmdAnuluj;
    QPushButton *cmdZastosuj;

private:
    void wczytaj();
    void zmiana();
    void przegladaj(platform::controls::WolClick *pole, const QString &tytul);
    void autoRefreshUstaw(bool wlaczone);
    void podgladUstaw();

    platform::db::Database *m_baza;
    ParPakietSkutki m_skutki;
    bool m_ladowanie = true;
    // Values shown at load, kept for a combo that could not show them.
    QString m_czcionkaKartoteki, m_czcionkaSlownika, m_rozmiarMdi, m_oknoStart;
};

} // namespace admin
