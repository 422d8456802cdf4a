#pragma once

// "Właściwości bazy": the properties of the database open in the main
// window (the entry of core::BazaLista the database combo shows): its name,
// size, the free space of its disk, the programs whose structures it holds,
// its path, its password and its archive (read-only) mode, and its
// compaction and copy settings. It renames the database and compacts or
// copies it at once through the maintenance routines (konserwacja.h).
//
// A dialog of kind Dialog on DokOkno, modal over the main window. "OK"
// writes the maintenance settings (never the replica values, which the
// dialog does not show) and then applies the archive mode; the dialog stays
// open when the mode could not be applied. "Anuluj", Esc and the close box
// write nothing; what the buttons did at once stays done.
//
// The archive mode: "BaseReadOnly" = "1" is stored only once the database
// has been reopened read-only; a switch back stores "0" once it is
// writable again. A reopening that fails brings the previous mode back and
// stores nothing.
//
// The password: set on a database without one (typed twice), removed from
// one that has it. The file is rewritten with the new key and swapped in
// one step (platform::db::changePassword, which refuses while another
// connection has the file open); the change is reported only after the
// database reopened with the new password. A failure leaves the file with
// its old password, and the database is reopened with it.

#include "forms_common/editor/dokokno.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace platform::controls {
class WolClick;
class WolNumber;
} // namespace platform::controls

namespace admin {

// Asked when "Kopiuj bazę..." finds the folder typed on the tab "Kopia bazy"
// not yet stored.
QString PytanieFolderKopiiNiezapisany(const QString &folder);

class dlgBazaWlas : public forms_common::DokOkno {
    Q_OBJECT
public:
    explicit dlgBazaWlas(QWidget *parent = nullptr);

    // ---- Members --------------------------------------------------------
    void RozmiarBazyPokaz();
    // Free bytes of the volume holding `path` (-1 when unknown).
    static qint64 WolneMiejsceDysku(const QString &path);
    void OdczytProgramy();
    void HasloStanPokaz();
    void HasloZmiana();
    // Applies the archive box; false keeps the dialog open.
    bool TrybDostepuZmiana();
    void UstawieniaOdczyt();
    void UstawieniaZapis();
    void cmdZmienNazwe_Click();
    void cmbDefrag_Click();
    void cmdKopiuj_Click();
    // DokOkno: "OK".
    bool Zapisz() override;
    bool DaneZmienione() const override { return false; }

    // ---- Controls -----------------------------------------------------------
    QTabWidget *tabBazaWlas = nullptr;
    QLineEdit *txtNazwaBazy = nullptr;
    QPushButton *cmdZmienNazwe = nullptr;
    QListWidget *lstProgramy = nullptr;
    platform::controls::WolNumber *txtRozBazy = nullptr;
    platform::controls::WolNumber *txtRozWolne = nullptr;
    QLineEdit *txtSciezkaBazy = nullptr;
    QCheckBox *cbTylkoOdczyt = nullptr;
    QLabel *labHasloBrak = nullptr;
    QLabel *labHasloJest = nullptr;
    QPushButton *cmdHaslo = nullptr;
    QCheckBox *cbKopia = nullptr;
    QLineEdit *txtKopiadni = nullptr;
    QCheckBox *cbKopiaPot = nullptr;
    platform::controls::WolClick *txtKopiaFolder = nullptr;
    QCheckBox *cbKopiadzien = nullptr;
    QLineEdit *txtKopiaData = nullptr;
    QPushButton *cmdKopiuj = nullptr;
    QCheckBox *cbDefrag = nullptr;
    QLineEdit *txtDefragDni = nullptr;
    QCheckBox *cbDejragPot = nullptr;
    QLineEdit *txtDefragData = nullptr;
    QPushButton *cmbDefrag = nullptr;
    QPushButton *cmbOk = nullptr;
    QPushButton *cbAnuluj = nullptr;

private:
    void zbuduj();
    // The tabs of zbuduj, one function each.
    void zbudujOgolne();
    void zbudujZabezpieczenia();
    void zbudujKopia();
    void zbudujDefragmentacja();
    QString sciezka() const;
    // Reopens the database after a button's maintenance run; on failure
    // closes every window, this one too.
    void otworzPonownie(const QString &blad);

    bool m_loaded = false;
};

} // namespace admin
