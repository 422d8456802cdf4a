#pragma once

// Month closing ("Zamknięcie miesiąca"): the open and closed months of a
// register group with their document counts; closes the earliest open month
// or reopens the latest closed one.

#include "registers/zammies.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace core { class Rozmowa; }

namespace registers {

class dlgZamMies : public QDialog {
    Q_OBJECT

public:
    explicit dlgZamMies(platform::db::Database &db, QWidget *parent = nullptr);

    QComboBox *cmbRejestry = nullptr;
    QListWidget *lstOtwMies = nullptr;
    QListWidget *lstZamMies = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdOtworz = nullptr;
    QPushButton *cmdOk = nullptr;

    // The targets of the two buttons (0 and 0 when the list is empty).
    int zamknijMiesiac = 0, zamknijRok = 0;
    int otworzMiesiac = 0, otworzRok = 0;

    // Reloads both lists for the chosen group and retargets the buttons.
    void OkresyOdswiez();
    bool Zamknij();
    bool Otworz();

private:
    const GrupaRejestrow *grupa() const;
    bool zmien(bool zamknij);
    void RejestryOdswiez();

    platform::db::Database &m_db;
};

} // namespace registers
