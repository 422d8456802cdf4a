#pragma once

// The transfer register wizard: creates a transfer register (the payer's own
// account, name and address, numbering, the initial transfer kind), hands
// one to its parameters, or deletes one with its transfers.

#include "registers/forms/kreRej.h"

namespace registers {

class kreRejPbk : public kreRej {
    Q_OBJECT

public:
    explicit kreRejPbk(platform::db::Database &db, QWidget *parent = nullptr);

    platform::controls::WolCombo *cmbIndrch = nullptr;
    QLineEdit *txtRchzle = nullptr;
    QLineEdit *txtNazzle = nullptr;
    QLineEdit *txtAdrzle = nullptr;
    platform::controls::WolCombo *cmbRodzaj = nullptr;

protected:
    void DokumentyBuduj(QVBoxLayout *page) override;
    void PoczatkoweBuduj(QVBoxLayout *page) override;
    void ListyWypelnij() override;
    QString tytulNowy(bool zeStartu) const override;
    QString tytulDokumenty(bool naprzod) const override;
    QString tytulSprawdz() const override;
    QString tytulSprawdzUsun() const override;
    QString pytanieUsun() const override;
    QString etykietaNazwy() const override;
    QStringList PodsumowanieNowyLinie() const override;
    core::Record KolumnyNowe() const override;

private:
    void ZleceniodawcaUzupelnij();
};

} // namespace registers
