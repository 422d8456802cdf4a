#pragma once

#include "dictionaries/slownikokno.h"

class QLineEdit;
class QTabWidget;

namespace dictionaries {

// Tax offices (swusk) with their two bank accounts and their address, on
// the tabs "&Ogólne" and "A&dres"; the mode is not shown.
class sloSWUSK : public SlownikOkno {
    Q_OBJECT
public:
    explicit sloSWUSK(QWidget *parent = nullptr);

    QTabWidget *SSTab1 = nullptr;
    QLineEdit *txtIndusk = nullptr;
    QLineEdit *txtNazwa = nullptr;
    QLineEdit *txtDRachLk = nullptr;
    QLineEdit *txtDRachBank = nullptr;
    QLineEdit *txtDRachunek = nullptr;
    QLineEdit *txtVRachLk = nullptr;
    QLineEdit *txtVRachBank = nullptr;
    QLineEdit *txtVRachunek = nullptr;
    QLineEdit *txtKod = nullptr;
    QLineEdit *txtMiejscowosc = nullptr;
    QLineEdit *txtUlica = nullptr;
    QLineEdit *txtNrdomu = nullptr;
    QLineEdit *txtNrLokalu = nullptr;

protected:
    QString zrodloListy() const override;
    void pokazWiersz(const platform::db::RecordSet &rs) override;
    core::Record rekord() const override;

private:
    // The fields with their columns, in the order they are written.
    QList<QPair<QLineEdit *, QString>> m_kolumny;
};

} // namespace dictionaries
