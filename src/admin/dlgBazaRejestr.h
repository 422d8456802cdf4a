#pragma once

// "Podręczna lista baz": the databases of the handy list (the subkeys of
// "Bazy danych"), each with its tick for "Aktywna" and its maintenance
// settings; adding a database chosen in a file dialog (checked first),
// removing an entry (the file stays), the programs whose structures the
// selected database holds.
//
// A dialog of kind Dialog on DokOkno, modal over the main window. Its
// changes go to the settings only; the main window's database combo and
// the open database stay as they are until the next start.
//   - a tick is written at once; the settings shown are written for the
//     entry being left when the selection moves, and for the selected entry
//     on "&OK"; "Anuluj" drops only the unsaved edits of the entry shown;
//   - each entry's replica values are read with it and written back only
//     for an entry whose "&Replika bazy" tab was shown (databases of the
//     suite's program "Dravonik"); no other entry's replica values change;
//   - adding a database whose name another entry has, for another file, is
//     refused: that entry keeps its path and settings;
//   - "Zmień &nazwę..." renames a database not open in the program, its
//     file and its entry together (WpisZmienNazwe); a name another entry
//     has is refused, so no entry is ever overwritten;
//   - "Otwieraj tę bazę jako pierwszą..." names the entry the program opens
//     first at start-up (the program setting "Baza startowa"); it is saved
//     with the entry's other settings, and the list shows that entry bold;
//   - listing the programs of a database never logs a user in: a protected
//     database asks only for its password (remembered while the dialog is
//     open), and the program's logged-in user stays as it is.

#include "admin/ustawieniabazy.h"
#include "forms_common/editor/dokokno.h"

#include "core/haslobazy.h"

#include <QHash>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace platform::controls { class WolClick; }

namespace admin {

class dlgBazaRejestr : public forms_common::DokOkno {
    Q_OBJECT
public:
    explicit dlgBazaRejestr(QWidget *parent = nullptr);

    // ---- Members ------------------------------------------------------------
    void ListaBazWypelnij();
    void UstawieniaOdczyt();
    void UstawieniaZapis();
    // The path of a database chosen and checked, or "".
    QString BazaWskaz();
    void ProgramyBazyPokaz(const QString &path);
    void cmdDodaj_Click();
    void cmdUsun_Click();
    void cmdZmienNazwe_Click();
    // DokOkno: "&OK".
    bool Zapisz() override;
    bool DaneZmienione() const override { return false; }
    // The enabling rule of the replica controls.
    void ReplikaUstaw();
    // The key of the entry whose settings are shown ("" for none).
    QString pokazany() const { return m_pokazany; }

    // ---- Controls -----------------------------------------------------------
    QListWidget *lbBazy = nullptr;
    QListWidget *lstProgramy = nullptr;
    QPushButton *cmdDodaj = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZmienNazwe = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QTabWidget *tabWlas = nullptr;
    QLineEdit *txtFolderBazy = nullptr;
    QCheckBox *cbStartowa = nullptr;
    QCheckBox *cbDefrag = nullptr;
    QLineEdit *txtDefragDni = nullptr;
    QCheckBox *cbDejragPot = nullptr;
    QLineEdit *txtDefragData = nullptr;
    QCheckBox *cbKopia = nullptr;
    QLineEdit *txtKopiadni = nullptr;
    QCheckBox *cbKopiaPot = nullptr;
    QLineEdit *txtKopiaData = nullptr;
    platform::controls::WolClick *txtKopiaFolder = nullptr;
    QCheckBox *cbReplika = nullptr;
    platform::controls::WolClick *txtReplikaFolder = nullptr;
    QCheckBox *cbRepAutoOtworz = nullptr;
    QCheckBox *cbRepAutoZapis = nullptr;
    QCheckBox *cbRepAutoZapisPot = nullptr;
    QCheckBox *cbRepAutoAktual = nullptr;
    QCheckBox *cbRepAutoAktualPot = nullptr;
    QLabel *labNieAktywna = nullptr;

private:
    void zbuduj();
    // The parts of zbuduj: the list of databases, the two tabs.
    void zbudujListe(QHBoxLayout *root);
    void zbudujOgolne();
    void zbudujReplika();
    void wybrany(QListWidgetItem *item);
    void zaznaczony(QListWidgetItem *item);
    void replikaZakladka(bool widoczna);
    bool replikaWidoczna() const;
    QListWidgetItem *biezacy() const;
    // Refills the list and selects the entry `klucz` as the user would,
    // nothing saved for the entry shown before.
    void pokazWpis(const QString &klucz);
    // The entry opened first shown bold.
    void startowaOznacz();

    bool m_wstrzymaj = false;           // the fill's own selecting and ticking
    QString m_pokazany;                 // key of the entry shown
    bool m_replikaPokazana = false;     // its replica tab was shown
    QWidget *m_replikaStrona = nullptr;
    QHash<QString, core::HasloBazy> m_hasla;   // passwords typed, by path (masked)
};

} // namespace admin
