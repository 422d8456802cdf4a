#pragma once

// "Import danych słownikowych": contractors from a delimited text file
// (importkontrahentow.h). The user chooses the file, its separator and
// encoding, sets the values every imported contractor gets (group, payment
// method, kind of identifier), runs the simulation, which reads the whole
// file and shows the rows as they will be stored with every line that will
// not be, and why, below them, and then imports them in one transaction, optionally after
// deleting every contractor. "Importuj" is enabled only by a simulation
// that read the whole file. The simulation and the import are long work:
// input given meanwhile is dropped; "Przerwij" and Esc stop them, and so do
// "Anuluj" and the close box, which then close the dialog (an import
// stopped stores nothing). A dialog of kind Dialog on DokOkno, modal over
// the main window.

#include "admin/importkontrahentow.h"
#include "forms_common/editor/dokokno.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace forms_common {
class DlugaPraca;
}

namespace admin {

class dlgImport : public forms_common::DokOkno {
    Q_OBJECT
public:
    explicit dlgImport(QWidget *parent = nullptr);

    void SymulacjaImportu();
    void Importuj();
    QString separator() const;
    bool Zapisz() override { return true; }
    bool DaneZmienione() const override { return false; }
    // The last simulation.
    const Symulacja &symulacja() const { return m_symulacja; }
    bool trwa() const { return m_trwa; }

    QComboBox *cmbSlownik = nullptr;
    QLineEdit *txtPlik = nullptr;
    QPushButton *cmdPrzegladaj = nullptr;
    QRadioButton *rbPrzecinek = nullptr;
    QRadioButton *rbSrednik = nullptr;
    QRadioButton *rbTabulator = nullptr;
    QRadioButton *rbInny = nullptr;
    QLineEdit *txtSeparator = nullptr;
    QComboBox *cmbKodowanie = nullptr;
    QTabWidget *SSTab1 = nullptr;
    QComboBox *cmbGrupa = nullptr;
    QComboBox *cmbForma = nullptr;
    QComboBox *cmbIdentyfikator = nullptr;
    QCheckBox *cbRoznice = nullptr;
    QTableWidget *gridSym = nullptr;
    // Every line of the simulated file that will not be imported, with the
    // reason; hidden while there is none.
    QLabel *labOdrzucone = nullptr;
    QListView *lstOdrzucone = nullptr;
    QLabel *labLicznik = nullptr;
    QPushButton *cmdStop = nullptr;
    QPushButton *cmdSymulacja = nullptr;
    QCheckBox *cbUsun = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdAnuluj = nullptr;

    // Rows the grid shows at most; the import takes every row.
    static constexpr int kPodglad = 1000;

protected:
    void reject() override;

private:
    void zbuduj();
    // The parts of zbuduj: the file and its format, the three tabs.
    void zbudujPlik(QVBoxLayout *root);
    void zbudujUwagi();
    void zbudujParametry();
    void zbudujSymulacja();
    void slowniki();
    void roznice();
    void odrzucone();
    void pracuj(const QString &opis, const std::function<void(forms_common::DlugaPraca &)> &praca);
    bool postep(forms_common::DlugaPraca &praca, const QString &co, int ile, int wszystkie);

    Symulacja m_symulacja;
    bool m_trwa = false;
};

} // namespace admin
